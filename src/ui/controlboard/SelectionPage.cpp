/*
 * Fills the Control Board's list of locked fragments or, when nothing is locked, of the fragments
 * of the current selection, and runs commands on the locked ones. Refresh collects the ranges and
 * their texts, the row delegate paints from those texts, and hovering or double-clicking a row
 * looks up its range by row number. Ranges, texts and list rows therefore have to stay in step. A
 * hover starts a temporary highlight in the document, which must end before the page turns to
 * another document or moves the caret. The locked-fragment commands map highlighted rows back to
 * lock fields and mostly work by making those fields the selection first.
 */
#include "ui/controlboard/SelectionPage.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

#include "document/editing/TFieldIndex.h"
#include "document/layout/Caret.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TextOfRanges.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TDocState.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TField.h"
#include "document/model/TOperationType.h"
#include "document/model/TPar.h"
#include "foundation/GuiMetrics.h"
#include "foundation/TOptions.h"
#include "ui/controlboard/ControlBoardPages.h"

namespace tessarin {

namespace {

constexpr int32_t SelectionHeaderFooterModeCommand = 7200;
constexpr int32_t DeleteCommand = 3220;
constexpr int32_t CopyCommand = 3340;
constexpr uint16_t HoverPreviewFlag = 0x200;
constexpr int32_t RowTextLimit = 100;
// Breaks as blanks, the other marks by name.
constexpr uint32_t RowTextFlags = TextFlags::Plain | TextFlags::MarkNames;

// Without an options object previews count as switched off.
bool HoverPreviewsOn() { return OptionsExist() && (Options().View.Flags & HoverPreviewFlag) != 0; }

// Strips blanks only; tabs and other white space stay. For "  ab " the first non-blank is at 2 and
// the last at 3, so 3 - 2 + 1 = 2 characters are kept. Text of blanks alone gives an empty string,
// which also keeps the length sum from running on npos.
std::u16string Trimmed(const std::u16string& text) {
  const size_t first = text.find_first_not_of(u' ');
  if (first == std::u16string::npos) return {};
  return text.substr(first, text.find_last_not_of(u' ') - first + 1);
}

// "n. " in the list's font, then the fragment's text in bold, cut to the row's width.
class TSelectionRowDelegate final : public QStyledItemDelegate {
public:
  explicit TSelectionRowDelegate(TSelPanel& panel) : QStyledItemDelegate(&panel), FPanel(panel) {}

  // The list items themselves are empty; number and text come from the row index and the panel's
  // texts, so a row beyond those texts is left unpainted.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int32_t row = index.row();
    if (row < 0 || row >= int32_t(FPanel.Texts().size())) return;
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QPalette& palette = FPanel.List().palette();
    painter->save();
    painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
    QColor text = selected ? palette.highlightedText().color() : palette.text().color();
    if (!FPanel.List().isEnabled()) text = Qt::gray;
    painter->setPen(text);
    const QString number = QStringLiteral("%1. ").arg(row + 1);
    QFont normal = FPanel.List().font();
    QFont bold = normal;
    bold.setBold(true);
    const QFontMetrics normalMetrics(normal);
    const QFontMetrics boldMetrics(bold);
    QRect area = option.rect.adjusted(3, 0, -3, 0);
    painter->setFont(normal);
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter, number);
    // The number's width comes off the left, so the fitting below measures the bold text against
    // the space that really remains.
    area.setLeft(area.left() + normalMetrics.horizontalAdvance(number));
    const auto width = [&boldMetrics](const std::u16string& s) {
      return int32_t(boldMetrics.horizontalAdvance(QString::fromStdU16String(s)));
    };
    const std::u16string shown = FitSelectionRowText(Trimmed(FPanel.Texts()[size_t(row)]), width, area.width());
    painter->setFont(bold);
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdU16String(shown));
    painter->restore();
  }

  // Rows are two text lines high in the list's current font. The list is set to uniform item
  // sizes, so the height must not depend on the row.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(QFontMetrics(FPanel.List().font()).height() * 2);
    return size;
  }

private:
  TSelPanel& FPanel;
};

// The fragments' ranges become the selection, built without repainting in between.
void SelectLocked(TDoc& doc, const std::vector<TField*>& fragments) {
  {
    // The pushed state lasts to the end of this block, so it covers building the selection but not
    // the caret and format update after it.
    TPushedState quiet(doc.State(), SelectionState::NoRepaint);
    TFragmentPtr ranges = NewCompoundFragment();
    ranges->SetCount(int32_t(fragments.size()));
    for (size_t i = 0; i < fragments.size(); ++i) ranges->GetRange(int32_t(i)) = fragments[i]->Range;
    doc.Selection().Assign(*ranges);
    doc.Selection().Normalize();
  }
  // Read after Normalize, so it is the start of the normalised first range, not necessarily of the
  // first fragment passed in. There must be at least one fragment; RunLockedFragmentCommandOn
  // returns early on an empty list.
  const TDocPos start = doc.Selection().GetRange(0).Start;
  doc.Caret() = start;
  doc.Anchor() = start;
  UpdateCurrentFormat(doc);
}

}  // namespace

// Accepts ranges whose ends are reversed. A range from paragraph 3, offset 10 to paragraph 5,
// offset 2 first shrinks to the end of paragraph 3; if that paragraph is 250 long, the limit then
// moves the finish from 250 to 110.
TDocRange SelectionRowRange(const TDoc& doc, const TDocRange& range) {
  TDocRange row = range;
  if (CompareDocPos(row.Finish, row.Start) < 0) std::swap(row.Start, row.Finish);
  if (row.Finish.Par > row.Start.Par) {
    row.Finish.Par = row.Start.Par;
    row.Finish.Offset = doc.Par(row.Start.Par).Length();
  }
  row.Finish.Offset = std::min(row.Finish.Offset, row.Start.Offset + RowTextLimit);
  return row;
}

std::u16string FitSelectionRowText(std::u16string text, const std::function<int32_t(const std::u16string&)>& width,
                                   int32_t available) {
  // The dots are added only when something has to go, so a text that fits exactly stays whole.
  if (width(text) <= available) return text;
  // Each turn drops one character and then any blanks this exposes, so the dots follow a visible
  // character: "ab c" becomes "ab...", not "ab ...". The loop ends at the latest with empty text,
  // and then "..." is returned even if it is too wide itself.
  while (!text.empty()) {
    text.pop_back();
    text = Trimmed(text);
    if (width(text + u"...") <= available) break;
  }
  return text + u"...";
}

TSelPanel::TSelPanel(QWidget* parent, TSelectionPageHooks hooks) : QWidget(parent), FHooks(std::move(hooks)) {
  FCaption = new QLabel(this);
  FList = new QListWidget(this);
  FList->setItemDelegate(new TSelectionRowDelegate(*this));
  FList->setUniformItemSizes(true);
  FList->setMouseTracking(true);
  // Mouse events over the rows go to the list's viewport, not to the list, so the filter has to
  // sit there. Mouse tracking makes moves arrive with no button held.
  FList->viewport()->installEventFilter(this);
  for (QWidget* child : {static_cast<QWidget*>(FCaption), static_cast<QWidget*>(FList)}) {
    QFont font = child->font();
    font.setFamily(QStringLiteral("Arial"));
    child->setFont(font);
  }
  connect(FList, &QListWidget::itemSelectionChanged, this, [this] {
    if (FHooks.RequestRefresh) FHooks.RequestRefresh();
  });
  connect(FList, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { ListDblClick(FList->row(item)); });
}

TSelPanel::~TSelPanel() = default;

void TSelPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

// The caption takes a strip of standard control height and the list the rest; the lower bounds
// keep sizes from going negative on a very small page.
void TSelPanel::Layout() {
  const int32_t margin = ScaleUI(2);
  const int32_t top = GetStdControlHeight();
  FCaption->setGeometry(margin, 0, std::max(0, width() - 2 * margin), top);
  FList->setGeometry(margin, top, std::max(0, width() - 2 * margin), std::max(0, height() - top - margin));
}

void TSelPanel::Refresh(TDoc* doc) {
  // While a preview is shown the page keeps its document, rows and ranges as they are, so the
  // hovered row still matches what is highlighted.
  if (doc && doc->Highlighting().Step() >= 2) return;
  // Must come before FDoc changes: EndHover ends the highlight on FDoc, and afterwards it would
  // reach the new document and leave the old one highlighted.
  if (doc != FDoc) EndHover();
  FDoc = doc;
  std::vector<TDocRange> ranges;
  FLocked = false;
  if (doc) {
    doc->FieldIndex().Refresh();
    // Locked fragments take precedence: while there are lock fields, the ordinary selection is not
    // listed. The index is refreshed first so that this test sees the current fields.
    if (!doc->FieldIndex().LockFields().empty()) {
      FLocked = true;
      const TCompoundFragment& locked = doc->FieldIndex().LockFragment();
      for (int32_t i = 0; i < locked.Count(); ++i) ranges.push_back(locked.GetRange(i));
    } else if (HasSelection(*doc)) {
      for (int32_t i = 0; i < doc->Selection().Count(); ++i) ranges.push_back(doc->Selection().GetRange(i));
    }
  }
  QFont font = FCaption->font();
  // Emptying the ranges along with the list also turns a later hover or double click into a no-op.
  if (ranges.empty()) {
    FCaption->setText(QStringLiteral("<No selected fragments>"));
    font.setBold(false);
    FCaption->setFont(font);
    FCaption->setStyleSheet(QStringLiteral("color: gray"));
    FList->hide();
    FRanges.clear();
    FTexts.clear();
    FList->clear();
    return;
  }
  FCaption->setText((FLocked ? QStringLiteral("Locked fragments (%1):") : QStringLiteral("Selected fragments (%1):"))
                        .arg(ranges.size()));
  font.setBold(true);
  FCaption->setFont(font);
  FCaption->setStyleSheet({});
  // Locked rows can be highlighted several at a time because the locked-fragment commands work on
  // all highlighted rows.
  FList->setSelectionMode(FLocked ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  std::vector<std::u16string> texts;
  for (const TDocRange& range : ranges) texts.push_back(GetRangeTextW(*doc, SelectionRowRange(*doc, range), RowTextFlags));
  // Taken over even when the texts are unchanged: an edit earlier in the document can move a
  // fragment without altering its text, and hover and double click need the new position.
  FRanges = ranges;
  // Rebuilding only on a difference keeps the user's highlighted rows. A change of highlight
  // itself asks for a refresh, which would otherwise wipe out the highlight just made.
  if (texts != FTexts || FList->count() != int32_t(texts.size())) {
    FTexts = std::move(texts);
    FList->clear();
    for (size_t i = 0; i < FTexts.size(); ++i) FList->addItem(QString());
  }
  FList->show();
}

void TSelPanel::ListDblClick(int32_t row) {
  if (!FDoc || row < 0 || row >= int32_t(FRanges.size())) return;
  TDoc& doc = *FDoc;
  // A shown preview goes first: the caret and selection it saved come back.
  if (FHighlighting || doc.Highlighting().Step() >= 2) {
    FHighlighting = false;
    doc.Highlighting().EndTemporaryHighlight();
  }
  // Copied, because the calls below may lead to a refresh that replaces FRanges.
  const TDocPos start = FRanges[size_t(row)].Start;
  {
    // Scrolling is held off while the caret is placed, leaving the one explicit ScrollToCaret
    // below to do it.
    TPushedState noScroll(doc.State(), DocState::NoCaretScroll);
    if (FLocked) {
      // Header or footer editing is dealt with before the caret is set, since a locked row's
      // position is used without regard to the header being edited.
      if (doc.EditedHeaderFooter() && FHooks.ExecuteCommand) FHooks.ExecuteCommand(SelectionHeaderFooterModeCommand);
      doc.SetCaretAt(start.Par, start.Offset, CaretFlag::CollapseSelection, -1);
    } else {
      // Unlike the locked case, no collapse flag is passed: the rows list the selection itself.
      doc.SetCaretAt(start.Par, start.Offset, 0, -1);
    }
  }
  if (doc.Window()) {
    doc.ScrollToCaret(1);
    doc.Repaint();
  }
  if (FHooks.FocusDocument) FHooks.FocusDocument();
}

// The events are only observed and still passed on, so the list handles them as usual.
bool TSelPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FList->viewport()) {
    if (event->type() == QEvent::MouseMove) HoverAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    else if (event->type() == QEvent::Leave) EndHover();
  }
  return QWidget::eventFilter(watched, event);
}

void TSelPanel::HoverAt(const QPoint& pos) {
  const QListWidgetItem* hovered = FList->itemAt(pos);
  const int32_t row = hovered ? FList->row(hovered) : -1;
  // Moves within one row end here, so the preview is neither restarted nor, if it was refused,
  // tried again until the mouse reaches another row.
  if (row == FHoverRow) return;
  EndHover();
  // Set after EndHover, which resets it to -1.
  FHoverRow = row;
  if (row < 0 || row >= int32_t(FRanges.size()) || !FDoc) return;
  const bool active = !FHooks.ApplicationActive || FHooks.ApplicationActive();
  // A held mouse grab, such as a drag in progress, suppresses the preview, as do an inactive
  // application and a disabled list. Without the ApplicationActive hook the program counts as
  // active.
  if (!HoverPreviewsOn() || QWidget::mouseGrabber() || !active || !FList->isEnabled()) return;
  if (FLocked && FDoc->EditedHeaderFooter()) return;
  FDoc->Highlighting().BeginTemporaryHighlight(nullptr, FRanges[size_t(row)], false);
  FHighlighting = true;
}

void TSelPanel::EndHover() {
  FHoverRow = -1;
  // Ends only a highlight this page started; one begun elsewhere is left alone.
  if (!FHighlighting) return;
  FHighlighting = false;
  if (FDoc) FDoc->Highlighting().EndTemporaryHighlight();
}

TSelPanel* BoardSelectionPage() {
  TControlBoard* board = ControlBoard();
  return board ? qobject_cast<TSelPanel*>(board->Page(BoardPage::Selection)) : nullptr;
}

std::vector<TField*> HighlightedLockedFragments(TDoc& doc) {
  TSelPanel* panel = BoardSelectionPage();
  TControlBoard* board = ControlBoard();
  if (!panel || !board || board->CurrentPage() != BoardPage::Selection || panel->Doc() != &doc || !panel->Locked())
    return {};
  // The rows stand for the lock fields in the index's order; a row the page has not caught up
  // with after an edit stands for nothing.
  const std::vector<TField*>& locks = doc.FieldIndex().LockFields();
  std::vector<TField*> fragments;
  for (int32_t row = 0; row < panel->List().count(); ++row)
    if (panel->List().item(row)->isSelected() && row < int32_t(locks.size())) fragments.push_back(locks[size_t(row)]);
  return fragments;
}

void RunLockedFragmentCommand(TDoc& doc, int32_t command, const TSelectionPageHooks& hooks) {
  RunLockedFragmentCommandOn(doc, command, HighlightedLockedFragments(doc), hooks);
}

void RunLockedFragmentCommandOn(TDoc& doc, int32_t command, std::vector<TField*> fragments,
                                const TSelectionPageHooks& hooks) {
  // Returning here keeps SelectLocked from reading the first range of an empty selection.
  if (fragments.empty()) return;
  const auto execute = [&](int32_t id) {
    if (hooks.ExecuteCommand) hooks.ExecuteCommand(id);
  };
  switch (command) {
    // The operation gets the address of this function's own vector, so the list stays alive for
    // the length of the call.
    case LockCmd::Exclude: doc.PerformOperation(otLockUnlockSelection, {&fragments}); break;
    case LockCmd::Delete:
      SelectLocked(doc, fragments);
      execute(DeleteCommand);
      break;
    // Copying works on the selection, so the fragments stand in for it briefly. Selection, caret
    // and anchor are saved before and put back after the command, and the format is updated last,
    // from the restored caret.
    case LockCmd::Copy: {
      TFragmentPtr saved = NewCompoundFragment();
      saved->Assign(doc.Selection());
      const TDocPos caret = doc.Caret();
      const TDocPos anchor = doc.Anchor();
      SelectLocked(doc, fragments);
      execute(CopyCommand);
      doc.Selection().Assign(*saved);
      doc.Caret() = caret;
      doc.Anchor() = anchor;
      UpdateCurrentFormat(doc);
      if (doc.Window()) doc.Repaint();
      return;  // the keyboard stays where it was
    }
    case LockCmd::Reselect:
      if (doc.EditedHeaderFooter()) execute(SelectionHeaderFooterModeCommand);
      SelectLocked(doc, fragments);
      if (doc.Window()) {
        doc.ScrollToCaret(1);
        doc.Repaint();
      }
      break;
    // An unknown command changes nothing, so neither refresh nor focus is requested.
    default: return;
  }
  if (hooks.RequestRefresh) hooks.RequestRefresh();
  if (hooks.FocusDocument) hooks.FocusDocument();
}

TBoardPageClass SelectionPageClass(TSelectionPageHooks hooks) {
  TBoardPageClass page;
  // The hooks are captured by value because the board creates the page later, when it is first
  // shown.
  page.Create = [hooks](QWidget* panel) -> QWidget* { return new TSelPanel(panel, hooks); };
  page.Refresh = [](QWidget& widget, TDoc* doc) {
    if (auto* panel = qobject_cast<TSelPanel*>(&widget)) panel->Refresh(doc);
  };
  page.WheelTarget = [](QWidget& widget) -> QWidget* {
    auto* panel = qobject_cast<TSelPanel*>(&widget);
    return panel ? &panel->List() : nullptr;
  };
  return page;
}

}  // namespace tessarin
