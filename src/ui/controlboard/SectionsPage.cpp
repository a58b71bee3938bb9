/*
 * Runs the Sections page: a list of the document's sections above a box describing the highlighted
 * one. Refresh asks HighlightedSectionOf for the section, fills the list and gives the box the
 * text of BuildSectionSummary; a click in the box comes back as a link id, which RunLinkAction
 * turns into a fold, a jump or an edit. The pick and the scroll positions are kept per document. A
 * change of the document drops the pick, so actions that edit must record the new state afterwards
 * to keep their section highlighted.
 */
#include "ui/controlboard/SectionsPage.h"

#include <QCursor>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include <map>
#include <utility>

#include "controls/THyperBox.h"
#include "document/editing/HeaderFooterAreas.h"
#include "document/editing/TFieldIndex.h"
#include "document/layout/Caret.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TPar.h"
#include "document/model/TSection.h"
#include "foundation/GuiMetrics.h"
#include "foundation/TOptions.h"
#include "ui/controlboard/BoardListRows.h"
#include "ui/controlboard/ControlBoardHost.h"
#include "ui/controlboard/ControlBoardPages.h"
#include "ui/controlboard/SectionSummary.h"
#include "ui/dialogs/format/ColumnEditForm.h"
#include "ui/dialogs/fields/NoteDialogData.h"
#include "ui/dialogs/format/PageFormatForm.h"

namespace tessarin {

namespace {

// Sets a flag for the life of the guard and gives it its earlier value back.
class TFlagFor {
public:
  // The exchange reads the old value and sets the flag in one step. Restoring that value instead
  // of false lets guards nest, and copying is barred because a copy would restore a second time.
  explicit TFlagFor(bool& flag) : FFlag(flag), FBefore(std::exchange(flag, true)) {}
  ~TFlagFor() { FFlag = FBefore; }
  TFlagFor(const TFlagFor&) = delete;
  TFlagFor& operator=(const TFlagFor&) = delete;

private:
  bool& FFlag;
  bool FBefore;
};

constexpr int32_t HeaderFooterModeCommand = 7200;
constexpr int32_t ColumnsCommand = 15600;
constexpr int32_t PageNumberingCommand = 15700;

// The optional question asked before a preview of a header or footer that no page shows.
constexpr int32_t PreviewQuestionNumber = 44;

std::u16string Utf16(const QString& text) { return text.toStdU16String(); }

// The first page of the section that shows the area, as header or as footer, after the whole
// document is paginated; -1 when none does.
int32_t PageShowingArea(TDoc& doc, int32_t section, const TField& area) {
  // Areas are matched by address, so an inherited area is found as well, provided that the page
  // belongs to the given section.
  ILayoutUpdate* layout = LayoutUpdate();
  if (!layout) return -1;
  layout->PaginateAll(doc);
  for (int32_t page = 0; page < doc.PageCount(); ++page) {
    if (doc.SectionOfPage(page).Index() != section) continue;
    if (layout->PageHeaderFooter(doc, page, false) == &area || layout->PageHeaderFooter(doc, page, true) == &area)
      return page;
  }
  return -1;
}

// The area the section shows in the slot: its own, else the nearest previous section's.
TField* ShownArea(TDoc& doc, int32_t section, int32_t slot) {
  for (int32_t s = section; s >= 0; --s)
    if (TField* area = doc.Section(s).HeaderFooter[size_t(slot)]) return area;
  return nullptr;
}

bool AreaIsEmpty(TDoc& doc, const TField& area) {
  TDocRange range;
  if (!doc.FieldIndex().GetFieldRange(area, range)) return true;
  return range.Start.Par == range.Finish.Par && doc.Par(range.Start.Par).Length() <= 1;
}

// References into a std::map survive later insertions, so callers may hold a state while other
// code looks up another document's.
std::map<int32_t, TSectionsDocState>& SectionStates() {
  static std::map<int32_t, TSectionsDocState> states;
  return states;
}

// Records which version of the document the pick belongs to. The undo index is kept beside the
// operation serial, and a difference in either one counts as a change.
void KnowDocState(TDoc& doc, TSectionsDocState& state) {
  state.KnownSerial = doc.GetLastOperationSerial();
  state.KnownUndoIndex = doc.UndoIndex();
}

// Ends one position short of the last paragraph's length: with a length of 12 the finish offset is
// 11. The max keeps an empty paragraph from giving -1.
TDocRange SectionRange(TDoc& doc, int32_t section) {
  const TSection& s = doc.Section(section);
  return TDocRange{{s.FirstPar(), 0}, {s.LastPar(), std::max(0, doc.Par(s.LastPar()).Length() - 1)}};
}

}  // namespace

TSectionsDocState& SectionsStateOf(const TDoc& doc) { return SectionStates()[doc.SerialNumber()]; }

// Picks in this order: the remembered section if the document is unchanged, then the page of an
// edited header or footer, then the selection, then the caret. It updates the sections first, so
// callers can use the index directly.
int32_t HighlightedSectionOf(TDoc& doc) {
  doc.UpdateSections();
  TSectionsDocState& state = SectionsStateOf(doc);
  // A change of the document forgets the section the user picked.
  if (state.KnownSerial >= 0 && (state.KnownSerial != doc.GetLastOperationSerial() || state.KnownUndoIndex != doc.UndoIndex()))
    state.Remembered = -1;
  KnowDocState(doc, state);
  if (state.Remembered >= 0 && state.Remembered < doc.SectionCount()) return state.Remembered;
  std::vector<TSection*> sections;
  if (doc.EditedHeaderFooter()) {
    sections.push_back(&doc.SectionOfPage(doc.EditedHeaderFooterPage()));
  } else if (HasSelection(doc)) {
    for (int32_t i = 0; i < doc.Selection().Count(); ++i)
      for (TSection* s : doc.ListSectionsInRange(doc.Selection().GetRange(i)))
        if (std::find(sections.begin(), sections.end(), s) == sections.end()) sections.push_back(s);
  } else {
    const int32_t par = std::clamp(doc.Caret().Par, 0, doc.ParCount() - 1);
    // A caret outside the main story belongs to no section here, and the result is then -1.
    if (doc.StoryOfPar(par) == 0) sections.push_back(&doc.SectionOfPar(par));
  }
  // A selection that touches several sections highlights none of them; duplicates were filtered
  // out above, so several ranges in one section still count as one.
  return sections.size() == 1 ? sections.front()->Index() : -1;
}

TSectionPanel::TSectionPanel(QWidget* parent, TSectionsHooks hooks) : QWidget(parent), FHooks(std::move(hooks)) {
  FCaption = new QLabel(QStringLiteral("Sections:"), this);
  FList = new QListWidget(this);
  FProperties = new QLabel(QStringLiteral("Section properties:"), this);
  FBox = new THyperBox(this);
  for (QLabel* label : {FCaption, FProperties}) {
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
  }
  for (QWidget* child : {static_cast<QWidget*>(FCaption), static_cast<QWidget*>(FList),
                         static_cast<QWidget*>(FProperties), static_cast<QWidget*>(FBox)}) {
    QFont font = child->font();
    font.setFamily(QStringLiteral("Arial"));
    child->setFont(font);
  }
  // Qt also emits this signal for changes made in code. FFilling keeps those of Refresh from being
  // stored as a pick of the user.
  connect(FList, &QListWidget::currentRowChanged, this, [this](int row) {
    if (FFilling || !FDoc || row < 0) return;
    SectionsStateOf(*FDoc).Remembered = row;
    if (FHooks.RequestRefresh) FHooks.RequestRefresh();
  });
  // The press that starts a double-click has already made the row current, so GoToSection finds
  // this section as the remembered one.
  connect(FList, &QListWidget::itemDoubleClicked, this, [this] {
    if (FDoc) GoToSection(*FDoc, true);
  });
  // Without tracking, Qt reports mouse moves just while a button is down. An item view gets its
  // mouse events on the viewport, so the filter goes there.
  FList->setMouseTracking(true);
  FList->viewport()->installEventFilter(this);
  connect(FList->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int) {
    if (!FFilling && FDoc) SectionsStateOf(*FDoc).TopRow = ListTopRow(*FList);
  });
  FBox->OnLinkClick = [this](const THyperBoxHLink& link, QPoint, bool) { RunLinkAction(link.Id); };
  FBox->PopupMenu = [this] { return FHooks.PopupMenu ? FHooks.PopupMenu("HYPERBOX") : nullptr; };
  FBox->OnPopupCommand = [this](int32_t command) { FoldAllCommand(command); };
  FBox->OnLinkHint = [this](int32_t id, int32_t) { return LinkHint(id); };
  FBox->OnCursor = [](int32_t id) {
    // The fold marks (0 to 5) and the check boxes (11 to 14, 40 and 41) keep the arrow; other
    // links get the hand.
    const bool box = (id >= 0 && id <= 5) || (id >= 11 && id <= 14) || id == 40 || id == 41;
    return box ? Qt::ArrowCursor : Qt::PointingHandCursor;
  };
}

int32_t TSectionPanel::Highlighted() const { return FList->isEnabled() ? FList->currentRow() : -1; }

void TSectionPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

void TSectionPanel::Layout() {
  if (width() == 0) return;
  const int32_t control = GetStdControlHeight();
  FCaption->move(2, 0);
  // The list takes 40 percent of the height up to 100 pixels: 80 at a height of 200, but 100 at
  // 300, where 120 would be over the limit.
  FList->setGeometry(2, control, width() - 4, std::min(100, height() * 40 / 100));
  FProperties->move(2, FList->geometry().bottom() + 5);
  const int32_t top = FProperties->geometry().bottom() + 2;
  const int32_t lineHeight = std::max(1, FBox->LineHeight());
  // The box is sized to whole text lines. With 250 pixels left below top and a line height of 16,
  // (250 - 8) / 16 gives 15 lines and a box of 15 * 16 + 8 = 248 pixels.
  const int32_t lines = std::max(1, (height() - top - 8) / lineHeight);
  FBox->setGeometry(2, top, width() - 4, lines * lineHeight + 8);
  FBox->Layout().VisibleRows = lines;
  if (FDoc) FBox->FormatText(0, &SectionsStateOf(*FDoc).TopLine);
}

void TSectionPanel::FoldAllCommand(int32_t command) {
  constexpr uint8_t AllBlocks = 63;
  if (!OptionsExist()) return;
  // The folds live in the options and not in the document's state, so they apply to every
  // document. The value 63 sets the six bits of blocks 0 to 5; a command other than expand-all
  // clears them.
  Options().Internal.SectMan_PropCategories = command == HyperBoxExpandAll ? AllBlocks : 0;
  if (FHooks.RequestRefresh) FHooks.RequestRefresh();
}

void TSectionPanel::Refresh(TDoc* doc) {
  if (doc && doc->Highlighting().Step() >= 2) return;
  const bool switched = FDoc != doc;
  // The preview was begun in the earlier document. Keeping the flag would let a later EndHover end
  // a highlight in the new one.
  if (switched) FHovering = false;
  FDoc = doc;
  if (!doc) return;
  const int32_t highlighted = HighlightedSectionOf(*doc);
  TSectionsDocState& state = SectionsStateOf(*doc);
  // Held over all list changes below: clearing and refilling move the current row and the scroll
  // bar, whose handlers would otherwise overwrite Remembered and TopRow.
  FFilling = true;
  const bool rebuilt = FList->count() != doc->SectionCount();
  if (rebuilt) {
    FList->clear();
    for (int32_t s = 0; s < doc->SectionCount(); ++s) FList->addItem(QStringLiteral("Section %1").arg(s + 1));
  }
  const bool moved = FList->currentRow() != highlighted;
  if (moved) FList->setCurrentRow(highlighted);
  if (highlighted < 0) FList->clearSelection();
  // The scroll position is restored when the rows, the document or the highlighted row changed; at
  // other times the list stays where the user scrolled it.
  if (rebuilt || switched || moved) RestoreListTopRow(*FList, state.TopRow, highlighted);
  FFilling = false;
  // Without options every fold bit is set, so the summary shows all its blocks open.
  const uint8_t folds = OptionsExist() ? Options().Internal.SectMan_PropCategories : 255;
  std::string text = BuildSectionSummary(*doc, highlighted, folds);
  // An unchanged text is not formatted again. A switch of documents does it even for equal texts,
  // because each document has its own top line.
  if (FBox->width() > 0 && (switched || FBox->Layout().Data != text)) {
    FBox->SetData(std::move(text));
    FBox->FormatText(0, &state.TopLine);
    FBox->update();
  }
}

QString TSectionPanel::LinkHint(int32_t id) const {
  using namespace SectionLink;
  switch (id) {
    case BreakBefore:
    case BreakAfter: return QStringLiteral("Click to change break type");
    case Columns: return QStringLiteral("Click to change column settings of highlighted section");
    case Paper: return QStringLiteral("Click to change paper format of highlighted section");
    case Margins: return QStringLiteral("Click to change page margins of highlighted section");
    case PageNumbering: return QStringLiteral("Click to change page numbering options of highlighted section");
    case FootnoteOptions:
    case EndnoteOptions: return QStringLiteral("Click to change the footnote/endnote options");
    default: break;
  }
  if (id >= HeaderFooterFirst && id <= HeaderFooterLast) {
    const QString word = IsHeaderSlot(HeaderFooterLinkSlot(id)) ? QStringLiteral("header") : QStringLiteral("footer");
    static const char* const hints[] = {"Click to create %1 for highlighted section", "Click to view %1",
                                        "Click to create own %1 for highlighted section", "Click to delete %1"};
    // The order of the hints follows the action number: 0 create, 1 view, 2 create own, 3 delete.
    return QString::fromLatin1(hints[HeaderFooterLinkAction(id)]).arg(word);
  }
  // Section ids start at 44 for index 0, so id - 43 is the number shown: 46 gives Section 3.
  if (id >= SectionBase) return QStringLiteral("Click to highlight Section %1").arg(id - 43);
  return {};
}

bool TSectionPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FList->viewport()) {
    if (event->type() == QEvent::MouseMove) HoverAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    else if (event->type() == QEvent::Leave) EndHover();
  }
  // The events are just observed; passing them on leaves clicking and scrolling in the list as
  // they were.
  return QWidget::eventFilter(watched, event);
}

void TSectionPanel::HoverAt(QPoint pos) {
  const QListWidgetItem* hovered = FList->itemAt(pos);
  const int32_t section = hovered ? FList->row(hovered) : -1;
  const bool previews = OptionsExist() && (Options().View.Flags & HoverPreviewsFlag) != 0;
  const bool active = !FHooks.ApplicationActive || FHooks.ApplicationActive();
  // The row is checked against the section count because the list may lag behind the document
  // until the next Refresh. A missing ApplicationActive hook counts as active.
  if (!FDoc || section < 0 || section >= FDoc->SectionCount() || !previews || QWidget::mouseGrabber() || !active ||
      !FList->isEnabled() || FDoc->EditedHeaderFooter())
    return EndHover();
  const TDocRange range = SectionRange(*FDoc, section);
  // A section whose start the selection holds shows itself already.
  if (SelectionHoldsStart(*FDoc, range.Start)) return EndHover();
  BeginBoardPreview(*FDoc, range);
  FHovering = true;
}

void TSectionPanel::EndHover() {
  // Ends just a highlight that this panel began, so a plain mouse leave does not disturb a
  // temporary highlight set by other code.
  if (!FHovering) return;
  FHovering = false;
  if (FDoc) FDoc->Highlighting().EndTemporaryHighlight();
}

void TSectionPanel::GoToSection(TDoc& doc, bool toStart) {
  // Looked up before header/footer editing is left, because the page being edited can be what
  // decides the section.
  const int32_t section = HighlightedSectionOf(doc);
  if (section < 0) return;
  if (doc.EditedHeaderFooter() && FHooks.ExecuteCommand) FHooks.ExecuteCommand(HeaderFooterModeCommand);
  const TSection& s = doc.Section(section);
  const int32_t caret = doc.Caret().Par;
  // Without toStart a caret already inside the section stays put, so commands run afterwards act
  // on the section without losing the user's place.
  if (toStart || caret < s.FirstPar() || caret > s.LastPar()) doc.SetCaretAt(s.FirstPar(), 0, CaretFlag::CollapseSelection, -1);
  if (doc.Window()) doc.ScrollToCaret(1);
  if (FHooks.FocusDocument) FHooks.FocusDocument();
}

void TSectionPanel::SelectSection(TDoc& doc) {
  const int32_t section = HighlightedSectionOf(doc);
  if (section < 0) return;
  const TDocRange range = SectionRange(doc, section);
  // SectionRange stops one short of the paragraph's length, so 1 is added to take in the last
  // position as well.
  SetSelection(doc, range.Start.Par, range.Start.Offset, 0, range.Finish.Offset + 1, range.Finish.Par);
  if (doc.Window()) doc.ScrollToCaret(1);
}

void TSectionPanel::ApplyPageParams(TDoc& doc, int32_t section, const TPageParams& params) {
  // The operation receives addresses, so it gets local copies that live until it returns, and the
  // caller's const parameters stay untouched.
  TPageParams copy = params;
  TDocRange range = SectionRange(doc, section);
  doc.PerformOperation(otChangePageSettings, {&copy, &range});
}

void TSectionPanel::TogglePageFlag(TDoc& doc, int32_t section, int32_t id) {
  using namespace SectionLink;
  TPageParams params = doc.Section(section).PageParams;
  // The reference selects the field inside the local copy, not in the document; the document
  // changes through ApplyPageParams. An id other than the three tested falls to DifferentOddEven.
  uint8_t& flag = id == MirrorMargins        ? params.MirrorMargins
                  : id == SuppressEndnotes   ? params.SuppressEndnotes
                  : id == DifferentFirstPage ? params.DifferentFirstPage
                                             : params.DifferentOddEven;
  flag = flag ? 0 : 1;
  ApplyPageParams(doc, section, params);
}

void TSectionPanel::LeaveHeaderFooterEditing(TDoc& doc) {
  if (doc.EditedHeaderFooter() && FHooks.ExecuteCommand) FHooks.ExecuteCommand(HeaderFooterModeCommand);
}

// Delete ends at once. The other actions settle the page option first, then leave header/footer
// editing, then find or create the area, and last look for a page that shows it: with a page it is
// opened there, without one the user is told or offered a preview.
void TSectionPanel::RunHeaderFooterAction(TDoc& doc, int32_t section, int32_t slot, int32_t action) {
  using namespace SectionLink;
  const QString kind = IsHeaderSlot(slot) ? QStringLiteral("header") : QStringLiteral("footer");
  const int32_t number = section + 1;
  if (action == 3) {
    LeaveHeaderFooterEditing(doc);
    DeleteSectionHeaderFooter(doc, section, slot);
    return;
  }
  if (action == 0) {
    const TPageParams& params = doc.Section(section).PageParams;
    const bool firstPage = slot == HeaderFooterSlot::FirstHeader || slot == HeaderFooterSlot::FirstFooter;
    const bool evenPage = slot == HeaderFooterSlot::EvenHeader || slot == HeaderFooterSlot::EvenFooter;
    QString question;
    int32_t option = -1;
    // First page and even page areas are used just when their option is on, so creating one asks
    // to switch it on. Odd slots need no option.
    if (firstPage && !params.DifferentFirstPage) {
      question = QStringLiteral("You need to activate \"Different header and footer on the first page of Section %1\" "
                                "before a First Page %2 can be created.\r\rWould you like Tessarin to activate this "
                                "option for you?")
                     .arg(number)
                     .arg(kind);
      option = DifferentFirstPage;
    } else if (evenPage && !params.DifferentOddEven) {
      question = QStringLiteral("You need to activate \"All the document sections have different headers/footers on "
                                "odd and even pages\" before specific headers or footers can be created for odd or "
                                "even pages.\r\rWould you like Tessarin to activate this option for you?");
      option = DifferentOddEven;
    }
    if (option >= 0) {
      // Without a Confirm hook the answer counts as no, and nothing is created.
      if (!FHooks.Confirm || !FHooks.Confirm(Utf16(question))) return;
      TogglePageFlag(doc, section, option);
    }
  }
  TField* own = doc.Section(section).HeaderFooter[size_t(slot)];
  if (doc.EditedHeaderFooter()) {
    // Must be worked out before editing is left, since the edited area is unknown afterwards.
    // Viewing the area already being edited simply closes it.
    const bool viewingEdited = action == 1 && doc.EditedHeaderFooter() == ShownArea(doc, section, slot);
    LeaveHeaderFooterEditing(doc);
    if (viewingEdited) return;
  }
  // Create on a slot that already has an area makes nothing new and opens the existing one, which
  // is how the first section's blank areas are reached.
  const bool creating = action != 1 && !own;
  if (creating) own = CreateSectionHeaderFooter(doc, section, slot, action == 2);
  TField* area = action == 1 ? ShownArea(doc, section, slot) : own;
  if (!area) return;
  const int32_t page = PageShowingArea(doc, section, *area);
  if (page >= 0) {
    doc.ToggleHeaderFooterMode(area, page, nullptr);
    if (FHooks.FocusDocument) FHooks.FocusDocument();
    return;
  }
  if (creating) {
    // An area no page shows could be neither seen nor edited: it is not kept.
    doc.Undo(true);
    // Undoing alone would leave the creation in the redo history, from where it could be brought
    // back.
    doc.DropRedoHistory();
    QString text = QStringLiteral("This %1 cannot be created because currently no page of the required type belongs "
                                  "to Section %2.\rPlease create the required page type for Section %2, and try again.")
                       .arg(kind)
                       .arg(number);
    // Index 5 is the first letter after "This ", so the message begins "This Header" or "This
    // Footer".
    text[5] = text[5].toUpper();
    if (FHooks.Inform) FHooks.Inform(Utf16(text));
    return;
  }
  if (action != 1) return;
  const QString unused =
      QStringLiteral("Currently, none of the document pages use this %1. Accordingly, it cannot be viewed or edited in "
                     "the document window.\r\rTo view or edit this %1 in the document window, please create the "
                     "appropriate pages for Section %2, and try again. You might also need to adjust the settings at "
                     "the bottom of the \"Section properties\" box.")
          .arg(kind)
          .arg(number);
  // An empty area has nothing to preview, so the user gets the explanation without the question.
  if (AreaIsEmpty(doc, *area)) {
    if (FHooks.Inform) FHooks.Inform(Utf16(unused));
    return;
  }
  if (!FHooks.PreviewSection) {
    if (FHooks.Inform) FHooks.Inform(Utf16(unused));
    return;
  }
  // After a continuous break the section's pages are those of the section before: the preview
  // is the only way to see the area, so it is not asked for.
  const bool afterContinuous = section > 0 && doc.Section(section - 1).Format.SectionBreakKind == 0;
  const QString question = unused + QStringLiteral("\r\rWould you like to preview the contents of this %1 in a "
                                                   "separate window?")
                                        .arg(kind);
  if (afterContinuous ||
      (FHooks.ConfirmOptional && FHooks.ConfirmOptional(Utf16(question), PreviewQuestionNumber)))
    FHooks.PreviewSection(doc, section);
}

void TSectionPanel::RunLinkAction(int32_t id) {
  using namespace SectionLink;
  if (!FDoc || !OptionsExist()) return;
  TDoc& doc = *FDoc;
  const int32_t section = Highlighted();
  TSectionsDocState& state = SectionsStateOf(doc);
  const auto refresh = [this] {
    if (FHooks.RequestRefresh) FHooks.RequestRefresh();
  };
  // Flips one bit of the fold mask: id 4 toggles the value 16. Folding needs no section, so it is
  // handled before the section check, as the section links are.
  if (id >= 0 && id <= 5) {
    Options().Internal.SectMan_PropCategories ^= uint8_t(1u << id);
    return refresh();
  }
  if (id >= SectionBase) {
    // A link may outlive its section while the box shows an older text, so an index past the end
    // is ignored and just the refresh follows.
    if (id - SectionBase < doc.SectionCount()) state.Remembered = id - SectionBase;
    return refresh();
  }
  if (section < 0 || section >= doc.SectionCount()) return;
  const TSection& s = doc.Section(section);
  // Called after an edit, it records the new serial together with the pick; otherwise the next
  // HighlightedSectionOf would see a changed document and forget the section.
  const auto keepSection = [&] {
    KnowDocState(doc, state);
    state.Remembered = section;
  };
  switch (id) {
    case BreakBefore:
    case BreakAfter: {
      if (doc.EditedHeaderFooter() && FHooks.ExecuteCommand) FHooks.ExecuteCommand(HeaderFooterModeCommand);
      // A break sits at the end of the section before it: paragraph FirstPar - 1 for the break
      // before, LastPar for the break after. The first section has no paragraph before it, and the
      // -1 ends the action.
      const int32_t par = id == BreakBefore ? s.FirstPar() - 1 : s.LastPar();
      if (par < 0) return;
      doc.SetCaretAt(par, std::max(0, doc.Par(par).Length() - 1), CaretFlag::CollapseSelection, -1);
      if (doc.Window()) doc.ScrollToCaret(1);
      keepSection();
      if (QMenu* menu = FHooks.PopupMenu ? FHooks.PopupMenu("SECTBREAK") : nullptr) menu->exec(QCursor::pos());
      break;
    }
    case Columns: {
      // The command works where the caret is, so the caret is brought into the section first. That
      // also leads back to this section if the change drops the pick, as long as no selection
      // spans several.
      GoToSection(doc, false);
      const TFlagFor oneSection(TColumnEditForm::OneSection());
      if (FHooks.ExecuteCommand) FHooks.ExecuteCommand(ColumnsCommand);
      break;
    }
    case PageNumbering:
      GoToSection(doc, false);
      if (FHooks.ExecuteCommand) FHooks.ExecuteCommand(PageNumberingCommand);
      break;
    case FootnoteOptions:
    case EndnoteOptions: {
      if (!FHooks.NoteOptionsDialog) return;
      TNoteDialogData data;
      data.Footnotes = s.Footnotes;
      data.Endnotes = s.Endnotes;
      data.FootnoteMark = doc.FootnoteRefFormat();
      data.EndnoteMark = doc.EndnoteRefFormat();
      data.Kind = id == FootnoteOptions ? 1 : 2;
      data.Scope = ApplyToScope::ThisSection;
      if (FHooks.NoteOptionsDialog(doc, data) != NoteDialogResult::Apply) return;
      // With a selection the caret goes to the section's start, which collapses it; without one,
      // the caret moves just when it is outside the section.
      GoToSection(doc, HasSelection(doc));
      TSectionSettings settings;
      settings.Footnotes = data.Footnotes;
      settings.Endnotes = data.Endnotes;
      settings.FootnoteRef = data.FootnoteMark;
      settings.EndnoteRef = data.EndnoteMark;
      const TDocRange range = SectionRange(doc, section);
      doc.ApplyPageParams(ApplyToScope::ThisSection, &range, ApplyMode::NoteOptions, settings);
      keepSection();
      break;
    }
    case Paper:
    case Margins: {
      if (!FHooks.PageSettingsDialog) return;
      GoToSection(doc, false);
      TPageParams params = s.PageParams;
      bool accepted = false;
      {
        // The dialog offers this section alone and asks nothing about runs of continuous
        // sections: the change goes to the section's own range below.
        const TFlagFor oneSection(PageDialogServices().OneSection);
        accepted = FHooks.PageSettingsDialog(doc, params, id == Paper ? 1 : 0);
      }
      // The dialog edits a local copy of the settings, so cancelling leaves the document as it
      // was.
      if (accepted) ApplyPageParams(doc, section, params);
      keepSection();
      break;
    }
    case MirrorMargins:
    case SuppressEndnotes:
    case DifferentFirstPage:
    case DifferentOddEven:
      TogglePageFlag(doc, section, id);
      keepSection();
      break;
    case FootnoteSeparator:
    case EndnoteSeparator: {
      // Flips one bit and keeps the other: with both separators on (3), the footnote link gives 2,
      // which leaves the endnote separator.
      uint8_t kind = uint8_t(doc.NoteSeparators() ^ (id == FootnoteSeparator ? 1 : 2));
      doc.PerformOperation(otSetNoteSeparator, {&kind});
      keepSection();
      break;
    }
    default:
      if (id >= HeaderFooterFirst && id <= HeaderFooterLast) {
        keepSection();
        RunHeaderFooterAction(doc, section, HeaderFooterLinkSlot(id), HeaderFooterLinkAction(id));
        // Once an area is open for editing, the pick is not recorded again and no refresh is asked
        // for; the edited page's section can then decide the highlight.
        if (doc.EditedHeaderFooter()) return;
        keepSection();
      }
      break;
  }
  refresh();
}

// Makes the caret's section the pick even where a selection spans several sections. Storing the
// document's present state with it keeps the pick valid until the next change.
void RememberCaretSection(TDoc& doc) {
  doc.UpdateSections();
  if (doc.ParCount() == 0 || doc.SectionCount() == 0) return;
  TSectionsDocState& state = SectionsStateOf(doc);
  KnowDocState(doc, state);
  state.Remembered = doc.SectionOfPar(std::clamp(doc.Caret().Par, 0, doc.ParCount() - 1)).Index();
}

// Null when there is no control board, or when its Sections page is missing or is another kind of
// widget; qobject_cast passes null through.
TSectionPanel* BoardSectionsPage() {
  TControlBoard* board = ControlBoard();
  return board ? qobject_cast<TSectionPanel*>(board->Page(BoardPage::Sections)) : nullptr;
}

TBoardPageClass SectionsPageClass(TSectionsHooks hooks) {
  TBoardPageClass page;
  // The hooks are captured by value, so each panel gets its own copy and the caller's object need
  // not outlive this call. The parent widget deletes the panel.
  page.Create = [hooks](QWidget* panel) -> QWidget* { return new TSectionPanel(panel, hooks); };
  page.Refresh = [](QWidget& widget, TDoc* doc) {
    if (auto* panel = qobject_cast<TSectionPanel*>(&widget)) panel->Refresh(doc);
  };
  // Wheel turns go to the description box and not to the section list.
  page.WheelTarget = [](QWidget& widget) -> QWidget* {
    auto* panel = qobject_cast<TSectionPanel*>(&widget);
    return panel ? &panel->Box() : nullptr;
  };
  return page;
}

}  // namespace tessarin
