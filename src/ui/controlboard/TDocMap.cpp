/*
 * Shows the headings of the current document as a collapsible tree and turns mouse work on it into
 * caret moves, level changes and moved paragraph blocks. RefreshFrom builds the item list of the
 * document, UpdateItems derives the visible rows from it, and painting and hit testing go from row
 * to item index to paragraph through FRows. FLists keeps one list per document, so collapsed state
 * and scroll position survive a switch; FItems and FDoc point at the current pair and are set and
 * cleared together. A press only records where it happened, a move may turn it into a drag of rows
 * or levels, and the release carries out the drag or the click.
 */
#include "ui/controlboard/TDocMap.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

#include "document/editing/DocHeadings.h"
#include "document/editing/EditPrimitives.h"
#include "document/layout/Caret.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/TOptions.h"
#include "ui/controlboard/BoardListRows.h"
#include "ui/controlboard/ControlBoardHost.h"
#include "ui/controlboard/ControlBoardPages.h"
#include "ui/controlboard/TControlBoard.h"

namespace tessarin {

namespace {

constexpr int32_t LevelIndent = 22;
constexpr int32_t LeftMargin = 7;
constexpr int32_t TopMargin = 5;
constexpr int32_t BoxSize = 9;
constexpr int32_t DragThreshold = 5;
constexpr int32_t LeaveHeaderFooterCommand = 7200;
// Indexed by the font size option, 0 to 4; without options MapFont takes index 2, which is 11
// points.
constexpr int32_t FontPoints[] = {16, 14, 11, 9, 8};

}  // namespace

// Gives nullptr without a board, and also while the headings page has not yet been made, so
// callers must test the result.
TDocMap* BoardDocMap() {
  TControlBoard* board = ControlBoard();
  return board ? qobject_cast<TDocMap*>(board->Page(BoardPage::Headings)) : nullptr;
}

TDocMap::TDocMap(QWidget* parent, TDocMapHooks hooks) : QWidget(parent), FHooks(std::move(hooks)) {
  setObjectName("DocMap");
  // Hover previews need move events while no button is held.
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  // paintEvent fills the whole widget itself, so Qt need not erase the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  FVert = new QScrollBar(Qt::Vertical, this);
  FHorz = new QScrollBar(Qt::Horizontal, this);
  FVert->hide();
  FHorz->hide();
  // The bar writes the user's scrolling back to the list. FScrollSuppressed blocks this while the
  // code itself sets range or value, because a shrinking range also emits valueChanged and would
  // overwrite TopRow.
  connect(FVert, &QScrollBar::valueChanged, this, [this](int value) {
    if (FScrollSuppressed || !FItems) return;
    FItems->TopRow = value;
    update();
  });
  connect(FHorz, &QScrollBar::valueChanged, this, [this](int value) {
    if (FScrollSuppressed || !FItems) return;
    FItems->HorzScroll = value;
    update();
  });
  FScrollTimer = new QTimer(this);
  FScrollTimer->setInterval(200);
  // A pointer held still outside the map sends no move events, so the timer reads the cursor
  // position itself and scrolls one row every 200 ms, up when the pointer is above the map and
  // down otherwise. TopRow follows through valueChanged.
  connect(FScrollTimer, &QTimer::timeout, this, [this] {
    const QPoint at = mapFromGlobal(QCursor::pos());
    FVert->setValue(FVert->value() + (at.y() < 0 ? -1 : 1));
  });
  setFont(MapFont());
}

TDocMap::~TDocMap() = default;

// The deepest level shown, counted from 0: with 2, items of levels 0, 1 and 2 can have rows.
// Without options the limit is 8.
int32_t TDocMap::ShownLevels() { return OptionsExist() ? std::clamp(Options().View.DocMap_Lvls, 0, 8) : 8; }

QFont TDocMap::MapFont() const {
  QFont font = QApplication::font();
  const int32_t size = OptionsExist() ? std::clamp<int32_t>(Options().View.DocMap_FntSize, 0, 4) : 2;
  font.setPointSize(FontPoints[size]);
  return font;
}

void TDocMap::ForgetLists() {
  // Must come first, since ending the preview needs FDoc, which is cleared below.
  EndHover();
  FLists.clear();
  FItems = nullptr;
  FDoc = nullptr;
  FRows.clear();
  update();
}

// Keeps the lists, and with them what is collapsed, but drops their selections. Clearing FDoc
// makes the next RefreshFrom treat the document as another one and build the rows anew.
void TDocMap::LevelsChanged() {
  for (auto& [doc, list] : FLists)
    if (list)
      for (TDocMapItem& item : list->Items) item.Selected = false;
  FItems = nullptr;
  FDoc = nullptr;
  FRows.clear();
  update();
}

void TDocMap::KeepListsOf(const std::vector<TDoc*>& open) {
  std::erase_if(FLists, [&](const auto& entry) { return std::ranges::find(open, entry.first) == open.end(); });
  if (FDoc && std::ranges::find(open, FDoc) == open.end()) {
    // The flag is cleared directly, as EndHover would call into a document that is no longer among
    // the open ones.
    FHovering = false;
    FDoc = nullptr;
    FItems = nullptr;
    FRows.clear();
  }
}

void TDocMap::ForgetDoc(const TDoc& doc) {
  // The document is only compared by address here. FItems may dangle after the erase until it is
  // cleared below.
  std::erase_if(FLists, [&doc](const auto& entry) { return entry.first == &doc; });
  if (FDoc != &doc) return;
  FHovering = false;
  FDoc = nullptr;
  FItems = nullptr;
  FRows.clear();
  update();
}

// Finds the paragraph whose heading the map should mark. A caret in a header, footer or note has
// no place among the headings, so it is traced back to the text it belongs to.
int32_t DocMapCaretParagraph(TDoc& doc) {
  if (doc.ParCount() == 0) return 0;
  int32_t par = std::clamp(doc.Caret().Par, 0, doc.ParCount() - 1);
  // A header or footer stands for the first text line on the page where it is edited; if that page
  // has none, the caret's own paragraph stays.
  if (doc.EditedHeaderFooter()) {
    const int32_t page = doc.EditedHeaderFooterPage();
    const TLine* line =
        page >= 0 && page < doc.PageCount() ? doc.Page(page).FindFirstLine(StorySet::TextAndNotes) : nullptr;
    if (line && line->Par) par = line->Par->Index();
  }
  const int32_t story = doc.StoryOfPar(par);
  if (story != Story::Footnotes && story != Story::Endnotes) return par;
  // A note stands for the paragraph with its reference: with the caret in paragraph 120 of a
  // footnote referred to from paragraph 14, the result is 14. A note without a reference falls
  // through to its own paragraph.
  for (int32_t i = 0; i < doc.FieldCount(); ++i) {
    const TField& note = doc.Field(i);
    if (note.Class == FieldClass::NoteText && note.NoteRef && note.Range.Start.Par <= par && par <= note.Range.Finish.Par)
      return note.NoteRef->Range.Start.Par;
  }
  return par;
}

void TDocMap::RefreshFrom(TDoc* doc) {
  if (!doc) {
    if (FDoc) {
      FDoc = nullptr;
      FItems = nullptr;
      FRows.clear();
      UpdateScrollBars();
      update();
    }
    return;
  }
  // FPress and FDropRow are tied to the rows as they stand, so the rows must not change until the
  // button is up or the drag is cancelled.
  if (FPressed || FDrag != TDrag::None) return;
  // The preview moves the view, not the user: the map keeps its rows meanwhile.
  if (doc == FDoc && doc->Highlighting().Step() >= 2) return;
  // The preview belongs to the old document and has to end while FDoc still points at it.
  if (doc != FDoc) EndHover();
  std::unique_ptr<TDocMapItems>& slot = FLists[doc];
  bool changed = false;
  // The old list is moved in and the returned one takes its slot, so FItems must be read again
  // from the slot before it is used.
  slot = BuildDocMapItems(*doc, std::move(slot), &changed);
  const bool otherDoc = doc != FDoc;
  FDoc = doc;
  FItems = slot.get();
  const int32_t current = FItems->IndexOfParagraph(DocMapCaretParagraph(*doc), ShownLevels());
  // UpdateItems scrolls the focused row into view, so it runs only when the list, the document or
  // the focus changed. Otherwise each refresh would undo the user's scrolling.
  if (changed || otherDoc || VisibleFocus(*FItems, current) != FItems->Focused) {
    FFollowing = true;
    UpdateItems(current);
    FFollowing = false;
  }
}

// Left edge of the text, with the collapse box 11 pixels further left. Unscrolled, level 0 gives
// 22 + 7 - 11 = 18 with its box at 7, and level 1 gives 40.
int32_t TDocMap::TextX(int32_t level) const {
  return (level + 1) * LevelIndent + LeftMargin - 11 - (FItems ? FItems->HorzScroll : 0);
}

int32_t TDocMap::TextWidth(const TDocMapItem& item) const {
  return QFontMetrics(font()).horizontalAdvance(QString::fromStdU16String(item.Text));
}

// Rebuilds font, rows, scroll bars, scroll position and selection around the given item. Call it
// after any change to collapsed state, since FRows is stale until then.
void TDocMap::UpdateItems(int32_t focus) {
  setFont(MapFont());
  FRowHeight = std::max(BoxSize + 2, QFontMetrics(font()).height());
  if (!FItems) {
    FRows.clear();
    UpdateScrollBars();
    update();
    return;
  }
  const int32_t shown = ShownLevels();
  const int32_t f = VisibleFocus(*FItems, focus);
  // The wanted item may be hidden, so the focus is the item VisibleFocus gives for it; -1 means no
  // focus.
  FItems->Focused = f;
  FRows = VisibleRows(*FItems, shown);
  UpdateScrollBars();
  const int32_t rows = int32_t(FRows.size());
  const int32_t textHeight = height() - (FHorz->isVisible() ? FHorz->height() : 0) - 10;
  const int32_t page = std::max(1, textHeight / FRowHeight);
  if (f >= 0 && rows > 0) {
    // Scrolls just far enough to show the focus, relying on FRows being in rising item order. With
    // 30 rows, 10 to a page, top 0 and the focus in row 14, top stops at 5, where row 14 is the
    // last one on the page.
    int32_t& top = FItems->TopRow;
    top = std::clamp(top, 0, rows - 1);
    while (top > 0 && FRows[size_t(top)] > f) --top;
    while (top < std::max(0, rows - page) && FRows[size_t(std::min(rows - 1, top + page - 1))] < f) ++top;
  }
  const int32_t selected = FItems->SelectedCount();
  // An empty selection takes the focused item, which is how a plain click selects after
  // ClearSelection. A single selected item moves along only when RefreshFrom follows the caret;
  // larger selections are left alone.
  if (f >= 0 && (selected == 0 || (selected == 1 && FFollowing))) {
    FItems->ClearSelection();
    FItems->Items[size_t(f)].Selected = true;
  }
  FScrollSuppressed = true;
  FHorz->setValue(FItems->HorzScroll);
  FItems->TopRow = std::clamp(FItems->TopRow, 0, std::max(0, rows - page));
  FVert->setValue(FItems->TopRow);
  FScrollSuppressed = false;
  update();
}

void TDocMap::UpdateScrollBars() {
  const QFontMetrics metrics(font());
  int32_t content = 0;
  if (FItems && !FRows.empty()) {
    for (const int32_t row : FRows) {
      const TDocMapItem& item = FItems->Items[size_t(row)];
      content = std::max(content, TextWidth(item) + (item.Level + 1) * LevelIndent - 11 + 4);
    }
  } else {
    // With no rows the notice text is measured instead, so a narrow map can still scroll to read
    // it.
    content = metrics.horizontalAdvance(QString::fromStdU16String(NoHeadingText)) + 4;
  }
  FContentWidth = content + LeftMargin + 2;
  const int32_t w = width();
  const int32_t h = height();
  const int32_t barH = FHorz->sizeHint().height();
  const int32_t barW = FVert->sizeHint().width();
  const int32_t rows = int32_t(FRows.size());
  bool horz = w < FContentWidth;
  int32_t textHeight = h - (horz ? barH : 0) - 10;
  const bool vert = textHeight < rows * FRowHeight;
  // The vertical bar takes width and can thereby force the horizontal one: at width 200 with
  // content 190 and a bar of 16, only 184 remain, so both are shown and the text height shrinks
  // again.
  if (vert && !horz && w - barW < FContentWidth) {
    horz = true;
    textHeight -= barH;
  }
  const int32_t page = std::max(1, textHeight / std::max(1, FRowHeight));
  FScrollSuppressed = true;
  FHorz->setVisible(horz);
  FVert->setVisible(vert);
  const int32_t innerW = w - 4 - (vert ? barW : 0);
  if (horz) {
    FHorz->setRange(0, std::max(0, FContentWidth - (w - (vert ? barW : 0))));
    FHorz->setPageStep(std::max(1, w - (vert ? barW : 0)));
    FHorz->setSingleStep(LevelIndent);
    FHorz->setGeometry(2, h - 2 - barH, std::max(0, innerW), barH);
  } else {
    // Without the bar there would be no way to scroll back, so any leftover offset is dropped.
    FHorz->setValue(0);
    if (FItems) FItems->HorzScroll = 0;
  }
  if (vert) {
    FVert->setRange(0, std::max(0, rows - page));
    FVert->setPageStep(page);
    FVert->setGeometry(w - 2 - barW, 2, barW, std::max(0, h - 4 - (horz ? barH : 0)));
  }
  FScrollSuppressed = false;
}

// Returns a row, not an item index, or -1 above the top margin, below the last row or without
// items. With row height 15, y 37 and TopRow 4 it is (37 - 5) / 15 + 4 = 6.
int32_t TDocMap::RowAt(int32_t y) const {
  if (!FItems || FRowHeight <= 0 || y < TopMargin) return -1;
  const int32_t row = (y - TopMargin) / FRowHeight + FItems->TopRow;
  return row >= 0 && row < int32_t(FRows.size()) ? row : -1;
}

// In widget coordinates with scrolling applied, so the rectangle may lie partly or wholly outside
// the map. It is empty for a row that does not exist.
QRect TDocMap::RowTextRect(int32_t row) const {
  if (!FItems || row < 0 || row >= int32_t(FRows.size())) return {};
  const TDocMapItem& item = FItems->Items[size_t(FRows[size_t(row)])];
  return QRect(TextX(item.Level), (row - FItems->TopRow) * FRowHeight + TopMargin, TextWidth(item) + 4, FRowHeight);
}

void TDocMap::GoToHeading(int32_t item) {
  if (!FDoc || item < 0 || item >= FItems->Count()) return;
  // The click takes what the preview showed; the view stays.
  if (FHovering) {
    // Cleared before the highlight is accepted, so that a later EndHover does not take back what
    // the click has kept.
    FHovering = false;
    FDoc->Highlighting().AcceptTemporaryHighlight(false);
  }
  // Header and footer editing is left before the caret is sent to a body paragraph.
  if (FDoc->EditedHeaderFooter() && FHooks.ExecuteCommand) FHooks.ExecuteCommand(LeaveHeaderFooterCommand);
  const int32_t par = FItems->Items[size_t(item)].Paragraph;
  if (par < 0 || par >= FDoc->ParCount()) return;
  // A document without a window has no view to scroll, so caret and selection are set directly.
  if (!FDoc->Window()) {
    FDoc->Caret() = TDocPos{par, 0, 0, 0};
    FDoc->Selection().Clear();
    return;
  }
  FDoc->SetCaretAt(par, 0, CaretFlag::CollapseSelection, 0x7FFFFFFF);
  FDoc->ScrollToCaret(1);
}

void TDocMap::ClickAt(QPoint point, bool doubleClick, Qt::KeyboardModifiers modifiers) {
  if (!FDoc || !FItems) return;
  const int32_t row = RowAt(point.y());
  if (row < 0) return;
  const int32_t index = FRows[size_t(row)];
  TDocMapItem& item = FItems->Items[size_t(index)];
  const QRect text = RowTextRect(row);
  // Items are stored in document order, so a heading has children exactly when the next item lies
  // deeper.
  const bool hasChildren = index + 1 < FItems->Count() && FItems->Items[size_t(index + 1)].Level > item.Level;
  if (point.x() >= text.left() && point.x() < text.right() + 1) {
    if (doubleClick) {
      item.Collapsed = !item.Collapsed;
      UpdateItems(index);
      return;
    }
    if (modifiers & Qt::ControlModifier) {
      item.Selected = !item.Selected;
    } else if (modifiers & Qt::ShiftModifier) {
      // Shift adds every row between the focus and the click to the selection without clearing
      // what was selected. If the focused item has no row, only the clicked row is added.
      const auto focusedRow = std::ranges::find(FRows, FItems->Focused);
      const int32_t from = focusedRow == FRows.end() ? row : int32_t(focusedRow - FRows.begin());
      for (int32_t r = std::min(from, row); r <= std::max(from, row); ++r)
        FItems->Items[size_t(FRows[size_t(r)])].Selected = true;
    } else {
      FItems->ClearSelection();
    }
    UpdateItems(index);
    // The strip left of the text holds the collapse box; it toggles the branch without moving the
    // caret.
    GoToHeading(index);
  } else if (!doubleClick && point.x() >= text.left() - 11 && point.x() < text.left() - 2 && hasChildren) {
    item.Collapsed = !item.Collapsed;
    UpdateItems(index);
    // Collapsing may hide the only selected heading. Clearing the selection lets the second
    // UpdateItems select the collapsed heading, so no hidden item stays the target of commands.
    if (item.Collapsed && FItems->SelectedCount() == 1 &&
        std::ranges::none_of(FRows, [&](int32_t r) { return FItems->Items[size_t(r)].Selected; })) {
      FItems->ClearSelection();
      UpdateItems(index);
    }
  }
  if (FHooks.RequestRefresh) FHooks.RequestRefresh();
}

void TDocMap::ExpandAll(bool expand) {
  if (!FItems) return;
  for (TDocMapItem& item : FItems->Items) {
    item.Collapsed = !expand;
    // Collapsing can hide selected headings, so the selection is dropped and UpdateItems selects
    // the focused one.
    if (!expand) item.Selected = false;
  }
  UpdateItems(FItems->Focused);
}

void TDocMap::DeleteHeadings(bool withBody) {
  if (!FDoc || !FItems) return;
  TFragmentPtr fragment = NewCompoundFragment();
  SelectedFragment(*FDoc, *FItems, withBody, ShownLevels(), *fragment);
  if (fragment->Count() == 0) return;
  int32_t flags = DeleteFlag::MayRemoveLastMark;
  FDoc->PerformOperation(otDeleteFragments, {fragment.get(), nullptr, nullptr, &flags});
}

// Gives the selected headings BodyOutlineLevel, a value dragging can't reach because DropLevels
// stops one below it.
void TDocMap::ConvertHeadingsToBody() {
  if (!FDoc || !FItems) return;
  std::vector<THeadingLevel> levels;
  const std::vector<int32_t> selected = SelectedItems(*FItems);
  for (auto it = selected.rbegin(); it != selected.rend(); ++it)
    levels.push_back({FItems->Items[size_t(*it)].Paragraph, BodyOutlineLevel});
  ApplyHeadingLevels(*FDoc, levels, okFormatParagraph);
}

void TDocMap::SelectHeadings(bool withBody) {
  if (!FDoc || !FItems) return;
  TFragmentPtr fragment = NewCompoundFragment();
  SelectedFragment(*FDoc, *FItems, withBody, ShownLevels(), *fragment);
  // With nothing collected, the document's present selection and caret stay as they are.
  if (fragment->Count() == 0) return;
  FDoc->Selection().Assign(*fragment);
  FDoc->Caret() = fragment->GetRange(0).Start;
  if (FHooks.RequestRefresh) FHooks.RequestRefresh();
  FDoc->Repaint();
  UpdateCurrentFormat(*FDoc);
}

bool TDocMap::CanShift(int32_t delta) { return FItems && CanShiftLevels(*FItems, delta, ShownLevels()); }

// Applies the NewLevel already stored in the selected items. CancelDrag resets those to Level, so
// it must not run between setting and applying them.
void TDocMap::ApplyLevels() {
  if (!FDoc || !FItems) return;
  std::vector<THeadingLevel> levels;
  for (const int32_t index : SelectedItems(*FItems))
    levels.push_back({FItems->Items[size_t(index)].Paragraph, FItems->Items[size_t(index)].NewLevel});
  ApplyHeadingLevels(*FDoc, levels, okFormatParagraph);
}

std::u16string TDocMap::ClipboardText() const {
  if (!FItems) return NoHeadingText;
  return MapClipboardText(*FItems, ShownLevels());
}

// dropRow names the gap above that row. The gap after the last row has no item, so the target
// becomes the paragraph just past the main text.
bool TDocMap::DropRows(int32_t dropRow) {
  if (!FDoc || !FItems) return false;
  const int32_t shown = ShownLevels();
  std::vector<TParBlock> blocks;
  for (const int32_t index : SelectedItems(*FItems)) {
    const int32_t par = FItems->Items[size_t(index)].Paragraph;
    // A block is a start and a length: a heading at paragraph 20 whose body ends before 26 gives
    // {20, 6}.
    blocks.push_back({par, HeadingBodyEnd(*FDoc, par, shown, true) - par});
  }
  const int32_t target = dropRow >= 0 && dropRow < int32_t(FRows.size())
                             ? FItems->Items[size_t(FRows[size_t(dropRow)])].Paragraph
                             : FDoc->StoryLastPar(Story::Main) + 1;
  return MoveParBlocks(*FDoc, blocks, target);
}

// The offset counts levels, not pixels. Nothing is applied unless the focused heading is selected
// and really changes: at level 0, an offset of -1 is clamped back to 0 and the whole drop is
// refused.
bool TDocMap::DropLevels(int32_t offset) {
  if (!FDoc || !FItems || FItems->Focused < 0) return false;
  const std::vector<int32_t> selected = SelectedItems(*FItems);
  std::vector<THeadingLevel> levels;
  for (const int32_t index : selected) {
    TDocMapItem& item = FItems->Items[size_t(index)];
    item.NewLevel = std::clamp(item.Level + offset, 0, BodyOutlineLevel - 1);
    levels.push_back({item.Paragraph, item.NewLevel});
  }
  const TDocMapItem& focused = FItems->Items[size_t(FItems->Focused)];
  const bool focusedMoves = std::ranges::find(selected, FItems->Focused) != selected.end();
  if (!focusedMoves || focused.NewLevel == focused.Level) return false;
  return ApplyHeadingLevels(*FDoc, levels, okDragDrop);
}

// Puts all press and drag state back to rest and discards previewed levels. A normal release uses
// it too, after copying what it needs.
void TDocMap::CancelDrag() {
  FScrollTimer->stop();
  QToolTip::hideText();
  const bool repaint = FDrag != TDrag::None;
  FDrag = TDrag::None;
  FPressed = false;
  FDropRow = -1;
  FLevelOffset = 0;
  if (FItems)
    for (TDocMapItem& item : FItems->Items) item.NewLevel = item.Level;
  unsetCursor();
  if (repaint) update();
}

void TDocMap::HoverAt(QPoint at) {
  const int32_t row = RowAt(at.y());
  const bool onText = row >= 0 && RowTextRect(row).contains(at);
  setCursor(onText ? Qt::PointingHandCursor : Qt::ArrowCursor);
  const int32_t item = onText && FItems && row < int32_t(FRows.size()) ? FRows[size_t(row)] : -1;
  const bool previews = OptionsExist() && (Options().View.Flags & HoverPreviewsFlag) != 0;
  const bool active = !FHooks.ApplicationActive || FHooks.ApplicationActive();
  // The test for item < 0 must stay first: it also covers a null FItems, which the next test
  // dereferences. Previews also stay off while a widget grabs the mouse or the application is
  // inactive.
  if (item < 0 || item >= int32_t(FItems->Items.size()) || !FDoc || !previews || QWidget::mouseGrabber() || !active) {
    EndHover();
    return;
  }
  const int32_t par = FItems->Items[size_t(item)].Paragraph;
  if (par < 0 || par >= FDoc->ParCount()) return EndHover();
  // The range stops one short of the paragraph's length, and max keeps the end at 0 for an empty
  // paragraph.
  const TDocRange heading{{par, 0}, {par, std::max(0, FDoc->Par(par).Length() - 1)}};
  // A heading the selection already holds shows itself.
  if (SelectionHoldsStart(*FDoc, heading.Start)) return EndHover();
  BeginBoardPreview(*FDoc, heading);
  FHovering = true;
}

// The flag makes this harmless to call at any time: the highlight is ended once, and only if the
// map began it.
void TDocMap::EndHover() {
  if (!FHovering) return;
  FHovering = false;
  if (FDoc) FDoc->Highlighting().EndTemporaryHighlight();
}

void TDocMap::leaveEvent(QEvent* event) {
  EndHover();
  QWidget::leaveEvent(event);
}

void TDocMap::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    CancelDrag();
    // Another button pressed during a drag calls it off; the flag makes the left release that
    // follows do nothing.
    FCancelled = true;
    QWidget::mousePressEvent(event);
    return;
  }
  FCancelled = false;
  const QPoint at = event->position().toPoint();
  const int32_t row = RowAt(at.y());
  // Only a press on heading text can start a drag. A press on a collapse box leaves this false and
  // is still handled as a click on release.
  FPressed = row >= 0 && RowTextRect(row).contains(at);
  FPress = at;
}

void TDocMap::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (!FPressed || !(event->buttons() & Qt::LeftButton) || !FItems) {
    HoverAt(at);
    return;
  }
  const int32_t dx = at.x() - FPress.x();
  const int32_t dy = at.y() - FPress.y();
  const int32_t rows = int32_t(FRows.size());
  if (FDrag == TDrag::None) {
    const int32_t pressedRow = RowAt(FPress.y());
    // A drag carries the selection, so an unselected pressed row is clicked first, after 2 pixels
    // and before the drag starts at 5. The point one pixel inside the text makes ClickAt treat it
    // as a text hit.
    if ((std::abs(dx) >= DragThreshold / 2 || std::abs(dy) >= DragThreshold / 2) && pressedRow >= 0 &&
        !FItems->Items[size_t(FRows[size_t(pressedRow)])].Selected)
      ClickAt(QPoint(RowTextRect(pressedRow).left() + 1, FPress.y()), false, Qt::NoModifier);
    // Vertical movement is tested first and wins when both distances reach the threshold.
    if (std::abs(dy) >= DragThreshold && rows >= 2) {
      FDrag = TDrag::Rows;
      FDropRow = -1;
      setCursor(Qt::DragMoveCursor);
    } else if (std::abs(dx) >= DragThreshold && ShownLevels() > 0) {
      FDrag = TDrag::Levels;
      FLevelOffset = 0;
      const int32_t shown = ShownLevels();
      // FMinLevel and FRoom bound the shift so that no selected heading passes level 0 or, if
      // visible, the deepest shown level. With levels 1 and 2 selected and 3 shown, they are 1 and
      // 1: one step either way.
      FMinLevel = 8;
      FRoom = 8;
      int32_t visibleLevel = -1;
      FUniformLevel = true;
      for (const int32_t index : SelectedItems(*FItems)) {
        const TDocMapItem& item = FItems->Items[size_t(index)];
        FMinLevel = std::min(FMinLevel, item.Level);
        FRoom = std::min(FRoom, item.Level > shown ? 8 - item.Level : shown - item.Level);
        if (item.Level > shown) continue;
        if (visibleLevel >= 0 && visibleLevel != item.Level) FUniformLevel = false;
        visibleLevel = item.Level;
      }
      setCursor(Qt::SizeHorCursor);
    }
    return;
  }
  if (FDrag == TDrag::Rows) {
    const int32_t bottom = height() - FHorz->sizeHint().height();
    if (at.y() < 0 || at.y() > bottom) {
      if (FVert->isVisible() && !FScrollTimer->isActive()) FScrollTimer->start();
      return;
    }
    FScrollTimer->stop();
    // Rounds to the nearest gap between rows: with row height 15, y 28 gives 23 / 15 = 1.53, so
    // the drop goes above the second row below TopRow. The value may equal the row count, meaning
    // after the last row.
    const int32_t drop =
        std::clamp(int32_t(std::nearbyint(double(at.y() - TopMargin) / FRowHeight)) + FItems->TopRow, 0, rows);
    if (drop != FDropRow) {
      FDropRow = drop;
      update();
    }
    return;
  }
  // Rounds the distance to whole indents, on its absolute value so both directions behave alike:
  // dx -35 gives (35 + 11) / 22 = 2 steps, an offset of -44, while 10 pixels give 0.
  int32_t offset = (std::abs(dx) + LevelIndent / 2) / LevelIndent * LevelIndent;
  if (dx < 0) offset = -offset;
  offset = std::clamp(offset, -FMinLevel * LevelIndent, FRoom * LevelIndent);
  if (offset == FLevelOffset) return;
  FLevelOffset = offset;
  // Starts again from the real levels, so successive moves don't add up.
  for (TDocMapItem& item : FItems->Items) item.NewLevel = item.Level;
  const std::vector<int32_t> selected = SelectedItems(*FItems);
  for (const int32_t index : selected) {
    TDocMapItem& item = FItems->Items[size_t(index)];
    item.NewLevel = item.Level + offset / LevelIndent;
  }
  if (FUniformLevel && !selected.empty()) {
    const int32_t pressedRow = RowAt(FPress.y());
    const int32_t level = FItems->Items[size_t(selected.back())].NewLevel;
    const QRect text = RowTextRect(pressedRow);
    QToolTip::showText(mapToGlobal(QPoint(TextX(level), text.bottom() + 3)), QStringLiteral("Level %1").arg(level + 1),
                       this);
  }
  update();
}

void TDocMap::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (FCancelled) {
    FCancelled = false;
    return;
  }
  // Copied before CancelDrag wipes them. CancelDrag has to run before the drop, because
  // RefreshFrom ignores refreshes while a press or drag is on.
  const TDrag drag = FDrag;
  const int32_t dropRow = FDropRow;
  const int32_t offset = FLevelOffset;
  CancelDrag();
  if (drag == TDrag::Rows && dropRow >= 0) {
    DropRows(dropRow);
  } else if (drag == TDrag::Levels && offset != 0) {
    DropLevels(offset / LevelIndent);
  } else if (drag == TDrag::None) {
    ClickAt(event->position().toPoint(), false, event->modifiers());
    // ClickAt asks for the refresh itself when it handles a single click.
    return;
  }
  if (FHooks.RequestRefresh) FHooks.RequestRefresh();
}

void TDocMap::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  ClickAt(event->position().toPoint(), true, event->modifiers());
  FCancelled = true;  // the release that follows a double click is not a click
}

void TDocMap::contextMenuEvent(QContextMenuEvent* event) {
  CancelDrag();
  if (QMenu* menu = FHooks.PopupMenu ? FHooks.PopupMenu("DOCMAP") : nullptr) menu->popup(event->globalPos());
}

void TDocMap::wheelEvent(QWheelEvent* event) {
  // The scroll bar turns the wheel into a value change, which reaches TopRow through its signal.
  if (FVert->isVisible()) QApplication::sendEvent(FVert, event);
}

void TDocMap::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A new height changes the page size and the need for bars, so the layout is redone around the
  // same focus.
  UpdateItems(FItems ? FItems->Focused : -1);
}

// A heading cut off at the map's edge shows its whole text over itself.
bool TDocMap::event(QEvent* event) {
  // Left out during a drag, where hideText would remove the level tip.
  if (event->type() == QEvent::ToolTip && FDrag == TDrag::None) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int32_t row = RowAt(help->pos().y());
    const QRect text = RowTextRect(row);
    const int32_t right = width() - (FVert->isVisible() ? FVert->width() : 0) - 2;
    // The test for row >= 0 also guards FItems, as RowAt gives -1 without items.
    if (row >= 0 && text.contains(help->pos()) && (text.right() > right || text.left() < 2)) {
      const TDocMapItem& item = FItems->Items[size_t(FRows[size_t(row)])];
      QToolTip::showText(mapToGlobal(text.topLeft()), QString::fromStdU16String(item.Text), this);
    } else {
      QToolTip::hideText();
    }
    return true;
  }
  return QWidget::event(event);
}

void TDocMap::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& colors = palette();
  painter.fillRect(rect(), colors.color(QPalette::Base));
  const int32_t right = width() - 2 - (FVert->isVisible() ? FVert->width() : 0);
  const int32_t bottom = height() - 2 - (FHorz->isVisible() ? FHorz->height() : 0);
  painter.setClipRect(QRect(2, 2, std::max(0, right - 2), std::max(0, bottom - 2)));
  painter.setFont(font());
  // Also covers a null FItems, since the rows are emptied whenever it is cleared; the code below
  // relies on that.
  if (FRows.empty()) {
    painter.setPen(colors.color(QPalette::Disabled, QPalette::Text));
    painter.drawText(QRect(LeftMargin - (FItems ? FItems->HorzScroll : 0), TopMargin, 2000, FRowHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdU16String(NoHeadingText));
    return;
  }
  const int32_t shown = ShownLevels();
  const int32_t anySelected = FItems->SelectedCount();
  for (int32_t row = FItems->TopRow; row < int32_t(FRows.size()); ++row) {
    const int32_t y = (row - FItems->TopRow) * FRowHeight + TopMargin;
    if (y > bottom) break;
    const int32_t index = FRows[size_t(row)];
    const TDocMapItem& item = FItems->Items[size_t(index)];
    // A level drag is previewed by drawing each item at its NewLevel.
    const int32_t level = FDrag == TDrag::Levels ? item.NewLevel : item.Level;
    const int32_t x = TextX(level);
    // Draws the box only if some descendant is within the shown levels. With 2 shown, an item of
    // level 1 followed by levels 4 and 2 gets one: 4 is skipped and 2 decides. The upright stroke
    // makes a plus for a collapsed item.
    for (int32_t next = index + 1; next < FItems->Count(); ++next) {
      const int32_t nextLevel = FItems->Items[size_t(next)].Level;
      if (nextLevel <= item.Level) break;
      if (nextLevel > shown) continue;
      const QRect box(x - 11, y + (FRowHeight - BoxSize) / 2, BoxSize - 1, BoxSize - 1);
      painter.fillRect(box, colors.color(QPalette::Base));
      painter.setPen(colors.color(QPalette::Text));
      painter.drawRect(box);
      const int32_t cy = box.top() + BoxSize / 2;
      painter.drawLine(box.left() + 2, cy, box.left() + 6, cy);
      if (item.Collapsed) painter.drawLine(box.left() + 4, box.top() + 2, box.left() + 4, box.top() + 6);
      break;
    }
    const QRect text(x, y, TextWidth(item) + 4, FRowHeight);
    // With nothing selected, the focused item is highlighted in its place.
    const bool highlighted = item.Selected || (anySelected == 0 && index == FItems->Focused);
    painter.fillRect(text, colors.color(highlighted ? QPalette::Highlight : QPalette::Base));
    painter.setPen(colors.color(highlighted ? QPalette::HighlightedText : QPalette::Text));
    painter.drawText(text.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromStdU16String(item.Text));
    if (index == FItems->Focused && hasFocus()) {
      painter.setPen(QPen(colors.color(QPalette::Text), 1, Qt::DotLine));
      painter.drawRect(text.adjusted(0, 0, -1, -1));
    }
  }
  if (FDrag == TDrag::Rows && FDropRow >= 0) {
    // The line straddles the top edge of the row below the gap; a drop row equal to the row count
    // puts it under the last row.
    const int32_t y = (FDropRow - FItems->TopRow) * FRowHeight + TopMargin - 1;
    painter.fillRect(QRect(2, y, right - 2, 2), colors.color(QPalette::Text));
  }
}

}  // namespace tessarin
