/*
 * Shows one document's styles in a list and a tree and runs the page's commands on the highlighted
 * style. The list's current row is the record of the highlight: the tree copies it, and a click in
 * the tree goes back through the list. New, modify, import, delete and re-base change a
 * TStyleListEdit, commit it to the document, rebuild both views with Refresh and then find the
 * style again by name. The picked style and the folded nodes live in a state kept per document, so
 * they survive switching documents.
 */
#include "ui/dialogs/styles/StylePanel.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

#include "controls/THyperBox.h"
#include "controls/TTreeViewEx.h"
#include "document/editing/TableQueries.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/TAutoList.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/GuiMetrics.h"
#include "foundation/TColorManager.h"
#include "foundation/TFontManager.h"
#include "foundation/TOptions.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/UndefValue.h"
#include "foundation/Utf8.h"
#include "ui/controlboard/BoardListRows.h"
#include "ui/commands/HotKeyChords.h"
#include "ui/dialogs/format/FontPreviewDocument.h"
#include "ui/dialogs/styles/EditStyleForm.h"
#include "ui/dialogs/styles/ImportStylesForm.h"
#include "ui/dialogs/styles/StyleListForm.h"
#include "ui/dialogs/styles/StyleSheetEditing.h"

namespace tessarin {

namespace {

// Palette colors carry red in the lowest byte: 0xC08040 gives red 0x40, green 0x80 and blue 0xC0.
// Without a color manager the fallback is used.
QColor StyleRowColor(TColorItem item, QColor fallback) {
  if (!ColorManagerExists()) return fallback;
  const uint32_t color = uint32_t(ColorManager().SchemePalette().Color(item));
  return QColor(int(color & 0xFF), int(color >> 8 & 0xFF), int(color >> 16 & 0xFF));
}

// Paints each row's style name as a paragraph of the style shows it: the character format (size
// kept between 4 and 14 points), the indents, tabs and list number; the text moved right by the
// style's indent, but never past 80 % of the row.
class TStyleSampleDelegate final : public QStyledItemDelegate {
public:
  // A view doesn't own its delegate; with the panel as parent, Qt deletes it together with the
  // panel.
  TStyleSampleDelegate(TStylePanel& panel) : QStyledItemDelegate(&panel), FPanel(panel) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    TDoc* doc = FPanel.Doc();
    const int32_t styleIndex = index.data(Qt::UserRole).toInt();
    // The row holds only an index, so it is checked against the sheet as it is now before the
    // style is read.
    if (!doc || styleIndex < 0 || styleIndex >= doc->Styles().Count()) return;
    const TStyle& style = doc->Styles().Style(styleIndex);
    const QColor background = StyleRowColor(TColorItem::PageBackground, Qt::white);
    const QRect r = option.rect;
    painter->save();
    painter->fillRect(r.adjusted(2, 2, -2, -2), background);
    QString label = StyleNameText(style.DisplayName);
    if (style.HotKey != 0)
      label = QStringLiteral("%1 (%2)").arg(label, QString::fromStdString(HotKeyToText(THotKeyChord(style.HotKey))));
    TStyleSampleRequest request;
    request.Text = label.toStdU16String();
    request.MinHalfPoints = 8;
    request.MaxHalfPoints = 28;
    request.IndentsOnly = true;
    // Packed the way StyleRowColor unpacks it, red in the lowest byte.
    request.Background = uint32_t(background.red()) | uint32_t(background.green()) << 8 | uint32_t(background.blue()) << 16;
    TStyleSample sample;
    try {
      sample = PaintStyleSample(*doc, styleIndex, request);
    } catch (const std::exception&) {
      // Without the painting services there is no sample; the row keeps its frame.
    }
    if (!sample.Image.isNull()) {
      // Only the part beyond 80 % of the row is taken off. In a row 200 wide the limit is 160: a
      // start of 190 moves the image 30 to the left, to left - 20, while a start of 100 leaves it
      // at left + 10.
      const int32_t textStart = sample.TextStart - sample.LabelWidth;
      const int32_t x = r.left() + 10 - std::max(0, textStart - r.width() * 8 / 10);
      const QRect inner = r.adjusted(2, 2, -2, -2);
      // An image moved left can begin outside the row; the clip keeps it off the frame and the
      // neighbouring area. It is lifted again before the frame is drawn, which lies outside the
      // clipped rectangle.
      painter->setClipRect(inner);
      painter->drawImage(QPoint(x, r.top() + (r.height() - sample.Image.height()) / 2), sample.Image);
      painter->setClipping(false);
    }
    // The fill above leaves out a border two pixels wide. The outer ring takes the background
    // color and the inner one shows the selection. drawRect covers one pixel more than the
    // rectangle's width and height, hence the extra -1 on the right and bottom.
    painter->setPen(background);
    painter->drawRect(r.adjusted(0, 0, -1, -1));
    painter->setPen((option.state & QStyle::State_Selected) ? QColor(0, 0, 255)
                                                            : StyleRowColor(TColorItem::RulerBackground, QColor(0xC0, 0xC0, 0xC0)));
    painter->drawRect(r.adjusted(1, 1, -2, -2));
    painter->restore();
  }
  // The same for each row, as setUniformItemSizes on the list requires.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {100, ScaleUI(34)}; }

private:
  TStylePanel& FPanel;
};

// Replaces the first "%s" only and doesn't scan the inserted text, so a style name that itself
// contains "%s" stays intact. A pattern without "%s" is returned unchanged.
std::string Say1(const std::string& pattern, const std::string& arg) {
  const size_t at = pattern.find("%s");
  return at == std::string::npos ? pattern : pattern.substr(0, at) + arg + pattern.substr(at + 2);
}

// The style's description for the popup hint, empty when it cannot be made.
QString StyleHint(const TDoc& doc, int32_t style) {
  if (style < 0 || style >= doc.Styles().Count()) return {};
  try {
    return StyleDescriptionText(doc.Styles().Style(style).GetDescription(true));
  } catch (const std::exception&) {
    return {};  // a description needs the font and hot-key texts; without them no hint
  }
}

}  // namespace

// One set shared by all panels. FocusDocument is empty until the program sets it, so callers test
// it before the call.
TStylesPageServices& StylesPageServices() {
  static TStylesPageServices services;
  return services;
}

// The first request for a document creates its default entry. References into a std::map stay
// valid when other entries are added, so callers may hold on to the result.
TStylesDocState& StylesStateOf(const TDoc& doc) {
  static std::map<int32_t, TStylesDocState> states;
  return states[doc.SerialNumber()];
}

// The picked style counts only while both the last operation's serial and the undo index equal
// those stored by Pick. If either differs, the pick is dropped and the current paragraph decides.
int32_t DocStyleToHighlight(TDoc& doc) {
  TStylesDocState& state = StylesStateOf(doc);
  // A change of the document (done, undone or redone) forgets the style the user picked.
  if (state.KnownSerial != doc.GetLastOperationSerial() || state.KnownUndoIndex != doc.UndoIndex()) {
    state.Picked.clear();
    state.KnownSerial = doc.GetLastOperationSerial();
    state.KnownUndoIndex = doc.UndoIndex();
  }
  if (!state.Picked.empty()) {
    // The pick is kept as a name; if the sheet no longer has it, the paragraph's style is used.
    const int32_t picked = doc.Styles().IndexOfName(state.Picked);
    if (picked >= 0) return picked;
  }
  const int32_t current = doc.CurParFormat()[ParValue::Style];
  if (current == UndefValue || current < 0 || current >= doc.Styles().Count() || IsOnlyRowEndSelected(doc)) return -1;
  return current;
}

TStylePanel::TStylePanel(QWidget* parent) : QWidget(parent) {
  Title = new QLabel(QStringLiteral("Styles:"), this);
  QFont bold = Title->font();
  bold.setBold(true);
  Title->setFont(bold);
  TreeBtn = new QRadioButton(QStringLiteral("tree"), this);
  ListBtn = new QRadioButton(QStringLiteral("list"), this);
  List = new QListWidget(this);
  List->setItemDelegate(new TStyleSampleDelegate(*this));
  List->setUniformItemSizes(true);
  QSizePolicy policy = List->sizePolicy();
  // The tree is in no layout and copies the list's rectangle; if the hidden list gave up its
  // space, there would be no right rectangle to copy.
  policy.setRetainSizeWhenHidden(true);
  List->setSizePolicy(policy);
  Tree = new TTreeViewEx(this);
  Tree->Box()->DragLinks = true;
  Descriptions = new QCheckBox(QStringLiteral("Popup descriptions"), this);
  // Set before the signal is connected, so the starting state isn't written back to the options.
  Descriptions->setChecked(!OptionsExist() || (Options().Internal.Flags & StylesPagePopupDescriptions) != 0);

  auto* top = new QHBoxLayout;
  top->addWidget(Title);
  top->addStretch(1);
  top->addWidget(TreeBtn);
  top->addWidget(ListBtn);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(2, 0, 2, 2);
  outer->addLayout(top);
  outer->addWidget(List, 1);
  outer->addWidget(Descriptions);

  // clicked comes only from the user. Layout calls setChecked, which emits toggled; connecting
  // that would lead back into ViewButtonClick and Layout.
  connect(TreeBtn, &QRadioButton::clicked, this, [this] { ViewButtonClick(false); });
  connect(ListBtn, &QRadioButton::clicked, this, [this] { ViewButtonClick(true); });
  connect(Descriptions, &QCheckBox::toggled, this, [](bool on) {
    if (!OptionsExist()) return;
    uint32_t& flags = Options().Internal.Flags;
    flags = on ? flags | StylesPagePopupDescriptions : flags & ~StylesPagePopupDescriptions;
  });
  connect(List, &QListWidget::itemDoubleClicked, this, [this] { Execute(StyleCmd::Apply); });
  // The one place where a new highlight reaches the tree, whoever caused it. While Refresh fills
  // the list FReady is false and changes are ignored; while FFollowing is true the tree is updated
  // but the style isn't stored as the user's pick.
  connect(List, &QListWidget::currentRowChanged, this, [this] {
    if (!FReady) return;
    const int32_t style = Highlighted();
    Tree->SetSelectedId(style);
    // Opens the folded ancestors, otherwise the selected node could stay hidden.
    if (TTreeNodeEx* node = style >= 0 ? Tree->Root().FindNode(style) : nullptr) node->ExpandParents();
    Tree->Rebuild();
    if (!FFollowing) Pick(style);
  });
  // The hint describes the style of the row under the mouse, not the highlighted one.
  List->viewport()->installEventFilter(this);
  Tree->Box()->OnLinkHint = [this](int32_t id, int32_t) {
    return FDoc && Descriptions->isChecked() ? StyleHint(*FDoc, id) : QString();
  };
  // Goes through the list, whose row change then selects the node and stores the pick.
  Tree->OnSelect = [this](QObject*, QPoint) { Highlight(Tree->SelectedId()); };
  Tree->OnFoldChange = [this](QObject*) { FoldChange(); };
  Tree->OnNodeDblClick = [this](QObject*, QPoint) { Execute(StyleCmd::Apply); };
  // Gives feedback only. The ids of the links are style indexes, and either link can be null
  // during a drag.
  Tree->Box()->OnLinkDrag = [this](QObject*, Qt::CursorShape& cursor) {
    const THyperBoxHLink* dragged = Tree->Box()->PressedLink();
    const THyperBoxHLink* target = Tree->Box()->HotLink();
    cursor = dragged && target && CanDrop(dragged->Id, target->Id) ? Qt::DragMoveCursor : Qt::ForbiddenCursor;
  };
  Tree->Box()->OnDragEnd = [this](QObject*) {
    const THyperBoxHLink* dragged = Tree->Box()->PressedLink();
    const THyperBoxHLink* target = Tree->Box()->HotLink();
    // Drop runs CanDrop again, so letting go over a refused target changes nothing.
    if (dragged && target) Drop(dragged->Id, target->Id);
  };
  Layout();
}

bool TStylePanel::ListView() const {
  return !OptionsExist() || (Options().Internal.Flags & StylesPageListView) != 0;
}

void TStylePanel::Layout() {
  TreeBtn->setChecked(!ListView());
  ListBtn->setChecked(ListView());
  // The tree takes the list's rectangle; the hidden list keeps holding it in the layout.
  List->setVisible(ListView());
  Tree->setVisible(!ListView());
  Tree->setGeometry(List->geometry());
  Tree->MaxHeight = std::max(1, List->height());
  Tree->raise();
  Tree->Rebuild();
  Tree->update();
}

// Qt has already applied the layout to the list when this runs, so Layout copies the new rectangle
// to the tree.
void TStylePanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

// The choice is kept only in the options bit that ListView reads; Layout sets the buttons from
// that bit again.
void TStylePanel::ViewButtonClick(bool list) {
  if (OptionsExist()) {
    uint32_t& flags = Options().Internal.Flags;
    flags = list ? flags | StylesPageListView : flags & ~StylesPageListView;
  }
  Layout();
  Refresh();
}

bool TStylePanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == List->viewport() && event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    // A text that isn't empty proves there is an item at this point, so its rectangle can be taken
    // below; the tip goes away once the mouse leaves that row. Returning true keeps the view's own
    // tip handling out.
    const QString text = HintAt(help->pos());
    if (text.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(help->globalPos(), text, List->viewport(), List->visualItemRect(List->itemAt(help->pos())));
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

QString TStylePanel::HintAt(QPoint viewportPos) const {
  const QListWidgetItem* item = List->itemAt(viewportPos);
  return item && FDoc && Descriptions->isChecked() ? StyleHint(*FDoc, item->data(Qt::UserRole).toInt()) : QString();
}

// The folds of the previous document are stored through its pointer, so that document must still
// exist here: call SetDoc(nullptr) before destroying it. Passing the same document again only
// refreshes.
void TStylePanel::SetDoc(TDoc* doc) {
  // Each document keeps which of its tree's nodes are folded.
  if (doc != FDoc) {
    if (FDoc) StylesStateOf(*FDoc).Folded = FFolded;
    FFolded = doc ? StylesStateOf(*doc).Folded : std::vector<std::string>();
  }
  FDoc = doc;
  Refresh();
}

// Stores the name together with the document's present serial and undo index. Call it after a
// change is committed; marks taken earlier would make DocStyleToHighlight drop the pick. An index
// outside the sheet clears the pick.
void TStylePanel::Pick(int32_t style) {
  if (!FDoc) return;
  TStylesDocState& state = StylesStateOf(*FDoc);
  state.Picked = style >= 0 && style < FDoc->Styles().Count() ? FDoc->Styles().Style(style).Name : std::string();
  state.KnownSerial = FDoc->GetLastOperationSerial();
  state.KnownUndoIndex = FDoc->UndoIndex();
}

// Pick is called even though a row change does so too: if the row is already current, no signal
// comes and the old marks would remain.
void TStylePanel::HighlightPicked(int32_t style) {
  Highlight(style);
  Pick(Highlighted());
}

// With -1, as for a mixed selection, the present highlight stays. FFollowing keeps this highlight
// from being stored as the user's pick.
void TStylePanel::FollowDoc() {
  if (!FDoc) return;
  const int32_t style = DocStyleToHighlight(*FDoc);
  if (style < 0 || style == Highlighted()) return;
  FFollowing = true;
  Highlight(style);
  FFollowing = false;
  if (QListWidgetItem* item = List->currentItem()) List->scrollToItem(item);
  Tree->ScrollToNode(style);
}

// The highlight is read before the list is cleared and restored by index. After a change of the
// sheet that index may belong to another style, so commands call HighlightPicked afterwards.
// FFollowing stays set throughout, so a rebuild makes no pick.
void TStylePanel::Refresh() {
  const int32_t keep = Highlighted();
  FFollowing = true;
  FReady = false;
  List->clear();
  Tree->Root().Clear();
  if (FDoc) {
    std::vector<std::pair<std::string, int32_t>> names = FDoc->Styles().GetDisplayNames();
    std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
      return StyleNameText(a.first).compare(StyleNameText(b.first), Qt::CaseInsensitive) < 0;
    });
    for (const auto& [name, index] : names) {
      auto* item = new QListWidgetItem(List);
      item->setData(Qt::UserRole, index);
      // The name goes into the accessible text rather than the display text, as the delegate
      // paints the row itself.
      item->setData(Qt::AccessibleTextRole, StyleNameText(name));
    }
    BuildStyleTreeNodes(Tree->Root(), FDoc->Styles(), false, FFolded);
  }
  FReady = true;
  Layout();
  Highlight(keep >= 0 && FDoc && keep < FDoc->Styles().Count() ? keep : -1);
  FFollowing = false;
}

int32_t TStylePanel::Highlighted() const {
  const QListWidgetItem* item = List->currentItem();
  return item ? item->data(Qt::UserRole).toInt() : -1;
}

void TStylePanel::Highlight(int32_t style) {
  for (int row = 0; row < List->count(); ++row) {
    if (List->item(row)->data(Qt::UserRole).toInt() == style) {
      List->setCurrentRow(row);
      return;
    }
  }
  // If no row was current, setCurrentRow(-1) emits nothing, so the tree's selection is cleared
  // here directly.
  List->setCurrentRow(-1);
  Tree->SetSelectedId(-1);
  Tree->Rebuild();
}

// Collects the folded styles anew from the whole tree, by name so that they still match when
// indexes change. Node ids are read as style indexes, so the tree must have been built from the
// present sheet. The root is no style and is only walked through.
void TStylePanel::FoldChange() {
  FFolded.clear();
  if (!FDoc) return;
  std::function<void(const TTreeNodeEx&)> walk = [&](const TTreeNodeEx& node) {
    for (auto it = node.Children().rbegin(); it != node.Children().rend(); ++it) {
      if ((*it)->Folded) FFolded.push_back(FDoc->Styles().Style((*it)->Id).Name);
      walk(**it);
    }
  };
  walk(Tree->Root());
  StylesStateOf(*FDoc).Folded = FFolded;
  Highlight(Tree->SelectedId());
}

// New and Import need just a document; the other commands also need a highlighted style. reason is
// written only on a refusal. For SelectPars the paragraphs are actually counted, so this test
// takes time in proportion to the document's length.
bool TStylePanel::CanRun(int32_t command, std::string* reason) {
  const auto refuse = [reason](const std::string& why) {
    if (reason) *reason = why;
    return false;
  };
  if (!FDoc) return refuse("no document is open");
  if (command == StyleCmd::New || command == StyleCmd::Import) return true;
  const int32_t style = Highlighted();
  if (style < 0) return refuse("no style is highlighted");
  const TStyle& highlighted = FDoc->Styles().Style(style);
  if (command == StyleCmd::Delete && highlighted.BuiltInId == 0)
    return refuse(Say1("the \"%s\" style is the default style and cannot be deleted", StyleNameText(highlighted.DisplayName).toStdString()));
  if (command == StyleCmd::SelectPars && SelectStyleOccurrences(true) == 0)
    return refuse(Say1("no paragraphs are formatted with the \"%s\" style, or such paragraphs are part of currently "
                       "unavailable portions of the document",
                       StyleNameText(highlighted.DisplayName).toStdString()));
  return true;
}

// CanRun has passed, so FDoc is set and, except for New and Import, Highlighted gives a valid
// index.
bool TStylePanel::Execute(int32_t command) {
  if (!CanRun(command)) return false;
  switch (command) {
    case StyleCmd::New:
    case StyleCmd::Modify:
    case StyleCmd::Import: return RunStyleCommand(command);
    case StyleCmd::Delete: return DeleteSelectedStyle();
    case StyleCmd::SelectPars: return SelectStyleOccurrences(false) > 0;
    case StyleCmd::Update: {
      int32_t style = Highlighted();
      FDoc->PerformOperation(otUpdateStyleFromSelection, {&style});
      Refresh();
      HighlightPicked(style);
      return true;
    }
    case StyleCmd::Apply: {
      int32_t style = Highlighted();
      // The operation takes pointers by position: the selection comes first and the style sixth,
      // with nulls holding the places between. style is a local variable so that its address lasts
      // for the call.
      FDoc->PerformOperation(otApplyStyle, {&FDoc->Selection(), nullptr, nullptr, nullptr, nullptr, &style});
      if (StylesPageServices().FocusDocument) StylesPageServices().FocusDocument(*FDoc);
      return true;
    }
    default: return false;
  }
}

// Import commits directly. New and Modify open the style dialog on a copy and store it in the edit
// only when the dialog is accepted.
bool TStylePanel::RunStyleCommand(int32_t command) {
  if (!FDoc) return false;
  TDoc& doc = *FDoc;
  // Taken before the dialog opens, since a cancelled dialog must give the document its lists back.
  std::vector<std::unique_ptr<TAutoList>> backups = BackUpDocLists(doc);
  TStyleListEdit edit(doc, -1);
  int32_t current = Highlighted();
  if (command == StyleCmd::Import) {
    if (!ImportStylesIntoList(edit, current, this)) return false;
    // The name is copied before Release gives the edited list away; afterwards it can no longer be
    // read from the edit.
    const std::string name = edit.List().Style(current).Name;
    CommitStyleListEdit(doc, edit.Release(), true);
    Refresh();
    HighlightPicked(doc.Styles().IndexOfName(name));
    return true;
  }
  const bool isNew = command == StyleCmd::New;
  const int32_t index = isNew ? edit.AddNewStyle() : current;
  // Catches Modify with nothing highlighted, where Highlighted returned -1.
  if (index < 0) return false;
  TStyle copy(&edit.List(), edit.List().Style(index));
  if (!ExecuteEditStyleDialog(copy, index, isNew ? EditStyleFlag::New : 0, this)) {
    RestoreDocLists(doc, backups);
    return false;
  }
  // The backups travel with the change as its EditedLists, so they must be moved in before
  // Release.
  edit.Info().EditedLists = std::move(backups);
  edit.StoreStyle(index, copy);
  // Read from the copy, as the dialog may have renamed the style.
  const std::string name = copy.Name;
  CommitStyleListEdit(doc, edit.Release(), true);
  Refresh();
  HighlightPicked(doc.Styles().IndexOfName(name));
  return true;
}

bool TStylePanel::DeleteSelectedStyle() {
  if (!FDoc) return false;
  TStyleListEdit edit(*FDoc, -1);
  int32_t current = Highlighted();
  if (!edit.DeleteStyle(current, false)) return false;
  // After the deletion current is read as an index into the shortened list; the style found there
  // gets the highlight.
  const std::string name = edit.List().Style(current).Name;
  CommitStyleListEdit(*FDoc, edit.Release(), true);
  Refresh();
  HighlightPicked(FDoc->Styles().IndexOfName(name));
  return true;
}

// Makes one range per paragraph, so five matching paragraphs return 5. The main text, footnotes
// and endnotes are searched, and end-of-row paragraphs are skipped. countOnly leaves the selection
// alone, which lets CanRun use it as a test.
int32_t TStylePanel::SelectStyleOccurrences(bool countOnly) {
  const int32_t style = Highlighted();
  if (!FDoc || style < 0) return 0;
  TDoc& doc = *FDoc;
  std::vector<TDocRange> ranges;
  for (const int32_t story : {int32_t(Story::Main), int32_t(Story::Footnotes), int32_t(Story::Endnotes)}) {
    for (int32_t par = doc.StoryFirstPar(story); par <= doc.StoryLastPar(story); ++par) {
      if (doc.Par(par).Format()[ParValue::Style] != style || IsRowEndPar(doc, par)) continue;
      // The range ends at the last position: a length of 12 gives 0 to 11, and a length of 0 gives
      // 0 to 0 instead of -1.
      ranges.push_back({{par, 0, 0, 0}, {par, std::max(0, doc.Par(par).Length() - 1), 0, 0}});
    }
  }
  if (countOnly || ranges.empty()) return int32_t(ranges.size());
  TFragmentPtr selection = NewCompoundFragment();
  for (const TDocRange& range : ranges) selection->Insert(selection->Count(), range);
  SelectAndShowRanges(doc, *selection);
  if (StylesPageServices().FocusDocument) StylesPageServices().FocusDocument(doc);
  return int32_t(ranges.size());
}

bool TStylePanel::CanDrop(int32_t dragged, int32_t target) const {
  if (!FDoc || dragged < 0 || target < 0 || dragged >= FDoc->Styles().Count()) return false;
  // Dropping a style on itself or on the base it already has would change nothing; CanBeBaseOf
  // decides the rest.
  return target != dragged && FDoc->Styles().Style(dragged).BaseIndex != target &&
         CanBeBaseOf(FDoc->Styles(), dragged, target);
}

// Each drop is committed at once as a change of its own, and the dragged style is highlighted
// under its name.
bool TStylePanel::Drop(int32_t dragged, int32_t target) {
  if (!CanDrop(dragged, target)) return false;
  TStyleListEdit edit(*FDoc, -1);
  if (!edit.Rebase(dragged, target)) return false;
  const std::string name = edit.List().Style(dragged).Name;
  CommitStyleListEdit(*FDoc, edit.Release(), true);
  Refresh();
  HighlightPicked(FDoc->Styles().IndexOfName(name));
  return true;
}

}  // namespace tessarin
