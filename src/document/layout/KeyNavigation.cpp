/*
 * Turns arrow, Home and End keys into caret moves and selection changes. MoveKey is the entry: it
 * settles where the move starts when there is a selection, asks one of the target functions for a
 * position and hands that to Navigate, which goes through the document and then corrects the
 * caret. Vertical moves keep a goal column between key presses, so the caret returns to its column
 * after shorter lines. Cells that continue a vertical merge are skipped or replaced by the merge's
 * top cell, and a shared memory records which continuation was passed so that the next step leaves
 * on the same row. With Shift, blocks of whole cells and selections that leave a table have their
 * own paths, tried before the character moves.
 */
#include "document/layout/KeyNavigation.h"

#include <algorithm>

#include "document/editing/TableEditing.h"
#include "document/editing/TableQueries.h"
#include "document/layout/Caret.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/layout/TPage.h"
#include "document/layout/WordBoundaries.h"
#include "document/model/ContentTags.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TDocState.h"

namespace tessarin {

namespace {

// Both ends are inclusive, so loops over a story run from First while p <= Last.
struct TStoryPars {
  int32_t First = 0;
  int32_t Last = 0;
};

// The story a paragraph belongs to, or the header or footer being edited.
TStoryPars StoryPars(TDoc& doc, int32_t par) {
  if (TField* area = doc.EditedHeaderFooter()) {
    // A range that finishes at offset 0 of a later paragraph does not hold that paragraph: from
    // paragraph 5 to {7, 0}, the last one is 6.
    const TDocRange& range = area->Range;
    return {range.Start.Par, range.Finish.Offset == 0 && range.Finish.Par > range.Start.Par ? range.Finish.Par - 1
                                                                                            : range.Finish.Par};
  }
  const int32_t story = doc.StoryOfPar(std::clamp(par, 0, doc.ParCount() - 1));
  return {doc.StoryFirstPar(story), doc.StoryLastPar(story)};
}

// The table test comes first, so the merge query is asked just for paragraphs inside a table.
bool IsContinuation(TDoc& doc, int32_t par) { return IsTablePar(doc, par) && IsVMergedCell(doc, par); }

// Uses the same reading of a range's finish as StoryPars: offset 0 of a later paragraph means the
// cell ended one paragraph earlier.
int32_t LastParOfCell(TDoc& doc, int32_t par) {
  TDocRange cell;
  GetCellRange(doc, par, cell);
  return cell.Finish.Offset == 0 && cell.Finish.Par > cell.Start.Par ? cell.Finish.Par - 1 : cell.Finish.Par;
}

int32_t FirstParOfCell(TDoc& doc, int32_t par) {
  TDocRange cell;
  GetCellRange(doc, par, cell);
  return cell.Start.Par;
}

// The length counts the closing mark, which is why plain moves stop at length - 1 while extending
// moves may reach the full length.
int32_t ParLength(const TDoc& doc, int32_t par) { return doc.Par(par).Length(); }

// Lays the paragraph out where needed and gives its line count.
int32_t LaidOutLines(TDoc& doc, int32_t par) {
  TDocPos pos{par, 0, 0, 0};
  // Called for the layout it brings about; the located position itself is dropped.
  doc.LocatePosition(pos, false);
  return doc.Par(par).LineCount();
}

bool LineEndsWithBreak(const TDoc& doc, int32_t par, const TLine& line) {
  if (line.CharCount <= 0) return false;
  const uint8_t code = doc.Par(par).Plain().Data()[line.PlainOffset + line.CharCount - 1];
  return code >= PlainCode::ParEnd && code <= PlainCode::PageBreak;
}

bool IsVerticalKey(uint8_t key) {
  return key == NavKey::Up || key == NavKey::Down || key == NavKey::PageUp || key == NavKey::PageDown;
}

// The end of one paragraph and the start of the next are one place for the caret.
bool SamePlace(const TDoc& doc, const TDocPos& a, const TDocPos& b) {
  // The order of the arguments doesn't matter. With a paragraph 3 of length 8, {3, 8} and {4, 0}
  // are the same place, but {3, 7} and {4, 0} are not.
  if (a.Par == b.Par) return a.Offset == b.Offset;
  const TDocPos& first = a.Par < b.Par ? a : b;
  const TDocPos& second = a.Par < b.Par ? b : a;
  return second.Par == first.Par + 1 && second.Offset == 0 && first.Offset == doc.Par(first.Par).Length();
}

// The header or footer area of the same kind on the page before or after the one being edited;
// false when there is no such page or it shows no such area.
bool EnterNeighbourArea(TDoc& doc, bool down) {
  TField* edited = doc.EditedHeaderFooter();
  ILayoutUpdate* layout = LayoutUpdate();
  if (!edited || !layout) return false;
  const int32_t from = doc.EditedHeaderFooterPage();
  const int32_t page = from + (down ? 1 : -1);
  if (page < 0) return false;
  // Lays out no further than the page wanted. The count is tested again afterwards, because the
  // document may have ended before that page.
  if (page >= doc.PageCount()) layout->Paginate(doc, doc.PageCount(), page + 1);
  if (page >= doc.PageCount()) return false;
  // The kind of area is found by comparison: if the edited field is the current page's footer, the
  // neighbour's footer is wanted, otherwise its header.
  const bool footer = layout->PageHeaderFooter(doc, from, true) == edited;
  TField* area = layout->PageHeaderFooter(doc, page, footer);
  if (!area) return false;
  doc.EnterHeaderFooter(area, page);
  return true;
}

}  // namespace

// X is measured inside the line's box and Origin is the screen position of that box's inner left
// edge, so the column can later be carried over to a box elsewhere. When the caret's line can't be
// found, an empty goal is returned.
TGoalColumn CaretGoalColumn(TDoc& doc) {
  TDocPos caret = doc.Caret();
  doc.LocatePosition(caret, false);
  TPar& par = doc.Par(caret.Par);
  if (caret.Line < 0 || caret.Line >= par.LineCount()) return {};
  TLine& line = *par.Lines()[size_t(caret.Line)];
  TGoalColumn goal;
  goal.X = line.CharIndexToX(caret.Offset - line.PlainOffset);
  if (line.Box) {
    goal.Origin = line.Box->GetScreenOrigin({line.Box->PixelInsetLeft, line.Box->PixelInsetTop}).X;
    TBox* cell = line.Box->FindCellBox();
    // The table is recorded just for a caret in a row-end mark. LayoutLineNear then prefers the
    // cells of that table over text beside or beyond it.
    if (cell && cell->HasFlag(BoxFlag::RowEnd))
      if (TBox* table = cell->FindTableBox(); table && table->Kind == BoxKind::Table)
        goal.TablePar = static_cast<TTableBox*>(table)->TableStartPar;
  }
  return goal;
}

// Steps by paragraph order, not by position on the page. On false, par and line are left as they
// were, and Vertical relies on that when it handles the edge of a story.
bool LineAbove(TDoc& doc, int32_t& par, int32_t& line) {
  if (line > 0) {
    --line;
    return true;
  }
  const TStoryPars story = StoryPars(doc, par);
  int32_t p = par - 1;
  while (p >= story.First && IsContinuation(doc, p)) --p;
  if (p < story.First) return false;
  // The paragraph above may not be laid out yet, so its lines are made before the last one is
  // chosen.
  const int32_t lines = LaidOutLines(doc, p);
  if (lines == 0) return false;
  par = p;
  line = lines - 1;
  return true;
}

// The mirror of LineAbove: the next line of the paragraph, else the first line of the next
// paragraph that isn't a merge continuation. Par and line change only on success.
bool LineBelow(TDoc& doc, int32_t& par, int32_t& line) {
  if (line + 1 < doc.Par(par).LineCount()) {
    ++line;
    return true;
  }
  const TStoryPars story = StoryPars(doc, par);
  int32_t p = par + 1;
  while (p <= story.Last && IsContinuation(doc, p)) ++p;
  if (p > story.Last || LaidOutLines(doc, p) == 0) return false;
  par = p;
  line = 0;
  return true;
}

namespace {

struct TBoxRect {
  int32_t Left, Top, Right, Bottom;
};

// Screen coordinates let boxes with different parents, or on different pages, be compared
// directly.
TBoxRect ViewRect(const TBox& box) {
  const TPoint origin = box.GetScreenOrigin({0, 0});
  return {origin.X, origin.Y, origin.X + box.PixelRight - box.PixelLeft, origin.Y + box.PixelBottom - box.PixelTop};
}

// Row-end marks and the cells that continue a vertical merge are never a vertical move's target.
bool HoldsNoCaret(const TBox& box) {
  // The flags may sit on the box itself or on the cell around it, so both are looked at.
  constexpr uint16_t skipped = BoxFlag::RowEnd | BoxFlag::MergedContinuation;
  if (box.HasFlag(skipped)) return true;
  const TBox* cell = const_cast<TBox&>(box).FindCellBox();
  return cell && cell->HasFlag(skipped);
}

bool InCellOfTable(TBox& box, int32_t tablePar) {
  TBox* cell = box.FindCellBox();
  TBox* table = cell ? cell->FindTableBox() : nullptr;
  return table && table->Kind == BoxKind::Table && static_cast<TTableBox*>(table)->TableStartPar == tablePar;
}

// Leaves par and index untouched when the line has no paragraph, so callers can go on to another
// candidate.
bool PlaceOfLine(const TLine* line, int32_t& par, int32_t& index) {
  if (!line || !line->Par) return false;
  par = line->Par->Index();
  index = line->IndexInPar;
  return true;
}

}  // namespace

// Needs a par and line that exist in the current layout, since the line is fetched without a
// check. Both are changed only when a target is found.
bool LayoutLineNear(TDoc& doc, int32_t& par, int32_t& line, const TGoalColumn& goal, bool down) {
  const TLine& current = *doc.Par(par).Lines()[size_t(line)];
  TBox* box = current.Box;
  if (!box) return false;
  // The next line of the same line box comes first.
  const std::vector<TLine*>& own = box->Lines;
  const auto at = std::find(own.begin(), own.end(), &current);
  if (at != own.end()) {
    if (down) {
      for (auto it = at + 1; it != own.end(); ++it)
        if (PlaceOfLine(*it, par, line)) return true;
    } else {
      for (auto it = at; it != own.begin();)
        if (PlaceOfLine(*--it, par, line)) return true;
    }
  }
  // Else the box nearest above or below, then nearest to the goal column.
  const TBoxRect from = ViewRect(*box);
  // The goal's X is unzoomed while origins are screen values, so X is scaled before the two are
  // added. At 200 percent, Origin 100 and X 50 give 200. Without a goal the box's left edge
  // serves.
  const int32_t goalX = goal.Set() ? goal.Origin + doc.View().ScaleByZoom(goal.X) : from.Left;
  const TPage* page = box->Kind == BoxKind::Page ? static_cast<TPage*>(box) : box->Page;
  if (!page) return false;
  const TBox* best = nullptr;
  int64_t bestDy = 0, bestDx = 0;
  constexpr int32_t PagesSearched = 4;
  const int32_t startPage = page->PageIndex;
  // A goal column that recorded a table looks in that table's cells first, then anywhere.
  for (int32_t pass = goal.TablePar >= 0 ? 0 : 1; pass < 2 && !best; ++pass) {
    // The search ends with the first page that yields a candidate, so a box on a nearer page wins
    // over those on pages further away.
    for (int32_t step = 0; step <= PagesSearched && !best; ++step) {
      const int32_t p = startPage + (down ? step : -step);
      // Below the last laid-out page the layout goes on for the pages still to search.
      if (ILayoutUpdate* layout = LayoutUpdate();
          layout && down && p >= doc.PageCount() && !doc.HasState(DocState::PaginationComplete))
        layout->Paginate(doc, doc.PageCount(), startPage + PagesSearched);
      if (p < 0 || p >= doc.PageCount()) break;
      for (TLine* candidate : doc.Page(p).GetLines(0xFF)) {
        TBox* other = candidate ? candidate->Box : nullptr;
        if (!other || other == box || !candidate->Par || HoldsNoCaret(*other)) continue;
        if (pass == 0 && !InCellOfTable(*other, goal.TablePar)) continue;
        const TBoxRect r = ViewRect(*other);
        // The gap between the facing edges. A neighbour in the same row overlaps vertically and
        // gives a negative value: going down from a box spanning 100 to 140, one with top 100
        // gives -40 and is passed over.
        const int64_t dy = down ? int64_t(r.Top) - from.Bottom : int64_t(from.Top) - r.Bottom;
        if (dy < 0) continue;
        // Zero while the goal column lies within the box's width, otherwise the distance to its
        // nearer side.
        const int64_t dx = goalX < r.Left ? r.Left - goalX : goalX > r.Right ? goalX - r.Right : 0;
        // Vertical distance decides first and the column settles ties, which is how the right one
        // among cells with equal tops is picked. On a full tie the first one found stays.
        if (!best || dy < bestDy || (dy == bestDy && dx < bestDx)) {
          best = other;
          bestDy = dy;
          bestDx = dx;
        }
      }
    }
  }
  if (!best) return false;
  // The target is the line facing the start of the move: the first line when going down, the last
  // when going up.
  const TLine* target = down ? best->FindFirstLine(0xFF) : best->FindLastLine(0xFF);
  return PlaceOfLine(target, par, line);
}

int32_t OffsetForGoalColumn(TDoc& doc, int32_t par, int32_t line, const TGoalColumn& goal) {
  TLine& at = *doc.Par(par).Lines()[size_t(line)];
  int32_t x = goal.X;
  if (at.Box) {
    const int32_t origin = at.Box->GetScreenOrigin({at.Box->PixelInsetLeft, at.Box->PixelInsetTop}).X;
    const int32_t zoom = std::max(1, doc.View().Zoom());
    // The goal is restated relative to this line's box, and the difference of screen origins is
    // taken back to unzoomed units. With X 50, Origin 100, a box origin of 140 and zoom 200, x
    // becomes 50 - 20 = 30.
    x += (goal.Origin - origin) * 100 / zoom;
  }
  return at.PlainOffset + at.XToCharIndex(x);
}

// Inside a paragraph this is a single step back. From offset 0 it goes to the paragraph before,
// and there the merge memory matters: a plain move that reached a merge's top cell through a
// continuation leaves it on the continuation's row, not on the top cell's. False means the story
// has nothing before.
bool CharLeftTarget(TDoc& doc, const TDocPos& from, bool extending, TDocPos& target) {
  target = from;
  target.Line = LineEndOfEarlier;
  if (from.Offset > 0) {
    target.Offset = from.Offset - 1;
    return true;
  }
  const TStoryPars story = StoryPars(doc, from.Par);
  int32_t previous = from.Par - 1;
  TCellNavMemory& memory = CellNavMemory();
  if (extending) {
    while (previous >= story.First && IsContinuation(doc, previous)) --previous;
  } else if (IsTablePar(doc, from.Par) && FirstParOfCell(doc, from.Par) == from.Par && memory.Doc == &doc &&
             memory.TopPar == from.Par && memory.ContinuationPar > story.First && memory.ContinuationPar < doc.ParCount()) {
    previous = FirstParOfCell(doc, memory.ContinuationPar) - 1;
  }
  if (previous < story.First) return false;
  if (!extending && IsContinuation(doc, previous)) {
    // A plain move into a continuation lands in the last paragraph of the merge's top cell. The
    // continuation is remembered, so the next Left at the start of that cell leaves from this row.
    const int32_t top = GetVMergeStartPar(doc, previous);
    memory = {&doc, top, previous};
    previous = LastParOfCell(doc, top);
  } else if (!extending) {
    // A way that passed no merge: the way back is the plain one.
    memory = {};
  }
  target.Par = previous;
  // Stops before the closing mark; the maximum covers a paragraph of length 0.
  target.Offset = std::max(0, ParLength(doc, previous) - 1);
  return true;
}

bool CharRightTarget(TDoc& doc, const TDocPos& from, bool extending, TDocPos& target) {
  target = from;
  target.Line = LineEndOfEarlier;
  // Extending may take in the closing mark, a plain move may not. In a paragraph of length 5,
  // plain moves reach offset 4 and extending ones reach 5 before going on to the next paragraph.
  const int32_t last = ParLength(doc, from.Par) - (extending ? 0 : 1);
  if (from.Offset < last) {
    target.Offset = from.Offset + 1;
    return true;
  }
  const TStoryPars story = StoryPars(doc, from.Par);
  int32_t next = from.Par + 1;
  TCellNavMemory& memory = CellNavMemory();
  if (extending) {
    while (next <= story.Last && IsContinuation(doc, next)) ++next;
  } else if (IsTablePar(doc, from.Par) && LastParOfCell(doc, from.Par) == from.Par && memory.Doc == &doc &&
             FirstParOfCell(doc, from.Par) == memory.TopPar && memory.ContinuationPar >= 0 &&
             memory.ContinuationPar < doc.ParCount()) {
    // Leaves the merge's top cell past the end of the remembered continuation, so the caret goes
    // on in the row it came from.
    next = LastParOfCell(doc, memory.ContinuationPar) + 1;
  }
  if (next > story.Last) return false;
  if (!extending && IsContinuation(doc, next)) {
    const int32_t top = GetVMergeStartPar(doc, next);
    // Going right enters the top cell at its first paragraph, and the stored continuation serves
    // the next crossing in either direction.
    memory = {&doc, top, next};
    next = top;
  } else if (!extending) {
    memory = {};
  }
  target.Par = next;
  // When extending, offset 0 here would be the same place as the end of the paragraph just left,
  // and the key would seem to do nothing. One character is therefore taken at once.
  target.Offset = extending ? std::min(1, ParLength(doc, next)) : 0;
  return true;
}

bool ParUpTarget(TDoc& doc, const TDocPos& from, const TDocPos& anchor, TDocPos& target) {
  const TStoryPars story = StoryPars(doc, from.Par);
  // The first step goes to the start of the caret's own paragraph; from there each further one
  // goes to the start of the paragraph before.
  target = {from.Par, 0, from.Page, 0};
  if (from.Offset > 0) return true;
  int32_t previous = from.Par - 1;
  while (previous >= story.First && IsContinuation(doc, previous)) --previous;
  if (previous < story.First) return false;
  target.Par = previous;
  // True while the target still lies after the anchor. With the anchor in paragraph 2 and the
  // caret at {6, 0}, the target {5, 0} is replaced by the end of paragraph 4.
  if (CompareDocPos(target, anchor) > 0) {
    // Going back over the anchor selects up to the end of the paragraph before instead.
    int32_t before = previous - 1;
    while (before >= story.First && IsContinuation(doc, before)) --before;
    if (before >= story.First) target = {before, ParLength(doc, before), 0, 0};
  }
  return true;
}

bool ParDownTarget(TDoc& doc, const TDocPos& from, TDocPos& target) {
  const TStoryPars story = StoryPars(doc, from.Par);
  int32_t next = from.Par + 1;
  while (next <= story.Last && IsContinuation(doc, next)) ++next;
  if (next <= story.Last) {
    target = {next, 0, 0, 0};
    return true;
  }
  // No paragraph follows, so the move goes to the end of the last one. The result is false if the
  // caret already stands there, and MoveKey then does nothing.
  target = {story.Last, ParLength(doc, story.Last), 0, LineEndOfEarlier};
  return !(from.Par == story.Last && from.Offset == target.Offset);
}

TDocPos LineStartTarget(TDoc& doc, const TDocPos& from) {
  TDocPos pos = from;
  // The line index of the incoming position may be out of date, so it is located again before its
  // line is used.
  doc.LocatePosition(pos, false);
  const TPar& par = doc.Par(pos.Par);
  if (pos.Line >= 0 && pos.Line < par.LineCount()) pos.Offset = par.Lines()[size_t(pos.Line)]->PlainOffset;
  return pos;
}

TDocPos LineEndTarget(TDoc& doc, const TDocPos& from) {
  TDocPos pos = from;
  doc.LocatePosition(pos, false);
  const TPar& par = doc.Par(pos.Par);
  if (pos.Line < 0 || pos.Line >= par.LineCount()) return pos;
  const TLine& line = *par.Lines()[size_t(pos.Line)];
  // A closing break stays to the right of the caret. On a wrapped line there is no break, and the
  // offset equals the start of the next line; that is why MoveKey passes lineEnd as true for this
  // target.
  pos.Offset = line.PlainOffset + line.CharCount - (LineEndsWithBreak(doc, pos.Par, line) ? 1 : 0);
  return pos;
}

TDocPos StoryStartTarget(TDoc& doc) { return {StoryPars(doc, doc.Caret().Par).First, 0, 0, 0}; }

TDocPos StoryEndTarget(TDoc& doc, bool extending) {
  const int32_t last = StoryPars(doc, doc.Caret().Par).Last;
  const int32_t length = ParLength(doc, last);
  // Extending takes in the last closing mark, so the final paragraph can be selected whole.
  return {last, extending ? length : std::max(0, length - 1), 0, LineEndOfEarlier};
}

void TKeyNavigation::MoveCaretTo(TDoc& doc, TDocPos pos) {
  // A range may end at the start of the paragraph after the document's last; the caret stands at
  // the end of the last one instead.
  if (pos.Par >= doc.ParCount()) pos = {doc.ParCount() - 1, ParLength(doc, doc.ParCount() - 1), 0, LineEndOfEarlier};
  // Scrolling is held off because this is a correction of the caret's place before or after the
  // real move.
  TPushedState noScroll(doc.State(), CaretState::NoCaretScroll);
  doc.LocatePosition(pos, false);
  doc.SetCaretPos(pos, 0);
}

// Mode is 0 for extending and 1 for a plain move; CellBlockMove passes 2 once it has written the
// selection itself. FAtLineEnd holds for the duration of NavigateTo alone, so it cannot leak into
// a later move.
void TKeyNavigation::Navigate(TDoc& doc, TDocPos target, int32_t mode, uint8_t key, bool lineEnd) {
  FAtLineEnd = lineEnd;
  doc.NavigateTo(target, mode, key);
  FAtLineEnd = false;
  FixCaretAtSelectionEnd(doc);
}

// A selection grown to whole cells or rows may reach past the caret; the caret belongs on the
// selection's end on its side of the anchor, where the next extending key goes on.
void TKeyNavigation::FixCaretAtSelectionEnd(TDoc& doc) {
  // A block of several ranges is left alone, as it has no single end to put the caret on.
  if (!HasSingleSelection(doc)) return;
  const TDocRange range = doc.Selection().GetRange(0);
  const TDocPos caret = doc.Caret();
  if (SamePlace(doc, caret, range.Start) || SamePlace(doc, caret, range.Finish)) return;
  MoveCaretTo(doc, CompareDocPos(caret, doc.Anchor()) >= 0 ? range.Finish : range.Start);
}

// Handles an extending key that goes back towards an anchor outside the caret's table. True means
// the key is used up, even when the story has no paragraph beyond the row and nothing moves.
bool TKeyNavigation::CaretLeavesTable(TDoc& doc, uint8_t key) {
  const TDocPos caret = doc.Caret();
  const TDocPos anchor = doc.Anchor();
  if (!IsTablePar(doc, caret.Par)) return false;
  const int32_t order = CompareDocPos(caret, anchor);
  const bool backwards = key == NavKey::Left || key == NavKey::Up;
  const bool forwards = key == NavKey::Right || key == NavKey::Down;
  // Just the shrinking direction qualifies: backwards with the caret after the anchor, or forwards
  // with the caret before it.
  if (!((backwards && order > 0) || (forwards && order < 0))) return false;
  TDocRange table;
  GetTableRange(doc, caret.Par, table);
  // With the anchor in the same table the selection is a matter of cells, so the ordinary handling
  // goes on.
  if (IsTablePar(doc, anchor.Par) && PosInRangeIncl(anchor, table)) return false;
  TDocRange row;
  GetRowRange(doc, caret.Par, row);
  const int32_t lastRowPar = row.Finish.Offset == 0 && row.Finish.Par > row.Start.Par ? row.Finish.Par - 1 : row.Finish.Par;
  const TStoryPars story = StoryPars(doc, caret.Par);
  TDocPos target;
  if (backwards) {
    const int32_t par = row.Start.Par - 1;
    if (par < story.First) return true;
    // The whole row is dropped in one step: the caret goes to the end of the paragraph before it,
    // which may be the previous row's last cell or text above the table.
    target = {par, ParLength(doc, par), 0, LineEndOfEarlier};
  } else {
    int32_t par = lastRowPar + 1;
    while (par <= story.Last && IsContinuation(doc, par)) ++par;
    if (par > story.Last) return true;
    target = {par, 0, 0, 0};
  }
  Navigate(doc, target, 0, key, false);
  return true;
}

bool TKeyNavigation::Vertical(TDoc& doc, bool down, int32_t mode) {
  TDocPos caret = doc.Caret();
  doc.LocatePosition(caret, false);
  int32_t par = caret.Par;
  int32_t line = caret.Line;
  if (line < 0 || line >= doc.Par(par).LineCount()) return true;
  // The goal is reused only if the caret still stands where the last vertical move left it; a
  // click or typing in between makes it be taken afresh.
  if (!FGoal.Set() || !SamePos(FGoalCaret, doc.Caret())) FGoal = CaretGoalColumn(doc);
  // Plain moves follow the layout (the cell below, the next column); extending follows the
  // paragraphs, as does the edge of a header or footer being edited.
  const bool layout = mode != 0 && !doc.EditedHeaderFooter();
  const bool found = layout ? LayoutLineNear(doc, par, line, FGoal, down)
                            : down ? LineBelow(doc, par, line) : LineAbove(doc, par, line);
  if (!found) {
    const TStoryPars story = StoryPars(doc, caret.Par);
    // A failed layout search, or a story with paragraphs still left in that direction, ends here
    // without a move.
    if (layout || (down ? caret.Par < story.Last : caret.Par > story.First)) return true;
    if (mode == 0) {
      // Extending past the story's first or last line takes the selection to the story's start
      // or end, so that its first or last line can be selected whole.
      const TDocPos target = down ? StoryEndTarget(doc, true) : StoryStartTarget(doc);
      if (!SamePos(target, doc.Caret())) Navigate(doc, target, mode, down ? NavKey::Down : NavKey::Up, false);
      return true;
    }
    // At the first or last line of a header or footer being edited, the caret goes on to the
    // same area of the page before or after.
    if (EnterNeighbourArea(doc, down)) FGoal = {};
    return true;
  }
  const TGoalColumn goal = FGoal;
  const TLine& target = *doc.Par(par).Lines()[size_t(line)];
  const int32_t offset = OffsetForGoalColumn(doc, par, line, goal);
  // A wrap position belongs to the line the move went to.
  const bool lineEnd = offset == target.PlainOffset + target.CharCount && !target.IsLastInPar();
  Navigate(doc, {par, offset, 0, line}, mode, down ? NavKey::Down : NavKey::Up, lineEnd);
  // The goal is put back and tied to the new caret position. A move from column 300 through a line
  // ending at 100 thus returns to 300 on the next long line.
  FGoal = goal;
  FGoalCaret = doc.Caret();
  return true;
}

// Shift with an arrow over a block of whole cells grows or shrinks the block by cells and rows;
// past the table's first or last row the selection leaves the table as characters.
bool TKeyNavigation::CellBlockMove(TDoc& doc, uint8_t key) {
  // False passes the key on to the ordinary handling; true means it was dealt with here. The block
  // is worked out anew from the selected cells at each key press, as a span of rows and a span of
  // columns around the anchor, and no state is kept between calls.
  const TCompoundFragment& selection = doc.Selection();
  const TDocPos anchor = doc.Anchor();
  if (!IsTablePar(doc, anchor.Par) || !IsCellSelection(doc, doc.Selection())) return false;
  bool holdsAnchor = false;
  // The anchor must lie in one of the selected cells, since the block grows and shrinks around it.
  for (int32_t i = 0; i < selection.Count(); ++i) holdsAnchor = holdsAnchor || PosInRangeIncl(anchor, selection.GetRange(i));
  if (!holdsAnchor) return false;
  const std::vector<TRowParSpan> rows = GetTableRowSpans(doc, anchor.Par);
  const auto rowOf = [&](int32_t par) {
    for (size_t r = 0; r < rows.size(); ++r)
      if (par >= rows[r].First && par <= rows[r].Last) return int32_t(r);
    return -1;
  };
  const int32_t anchorRow = rowOf(anchor.Par);
  if (anchorRow < 0) return false;
  int32_t minRow = anchorRow, maxRow = anchorRow, low = -1, high = -1;
  for (int32_t cell : GetSelectedCells(doc)) {
    const int32_t row = rowOf(cell);
    if (row < 0) return false;
    minRow = std::min(minRow, row);
    maxRow = std::max(maxRow, row);
    // The column span is read from the anchor's row alone, as other rows may have fewer cells.
    if (row != anchorRow) continue;
    const int32_t index = GetCellIndex(doc, cell);
    low = low < 0 ? index : std::min(low, index);
    high = std::max(high, index);
  }
  if (low < 0) return false;
  // The row that moves is the one opposite the anchor. With the anchor in row 2 and rows 2 to 4
  // selected it is 4: Down makes it 5, Up makes it 3. With one row selected it equals the anchor's
  // row, and Up or Down adds a neighbour.
  int32_t farRow = maxRow != anchorRow ? maxRow : minRow;
  const int32_t anchorColumn = GetCellIndex(doc, anchor.Par);
  const int32_t lastColumn = int32_t(GetRowCellPars(doc, rows[size_t(anchorRow)]).size()) - 1;
  // The column edge on the caret's side of the anchor decides whether Left and Right shrink or
  // widen the block.
  const int32_t active = CompareDocPos(doc.Caret(), anchor) >= 0 ? high : low;
  const bool single = low == high && farRow == anchorRow;
  switch (key) {
    case NavKey::Left:
      if (single) return false;
      // Left first gives back columns right of the anchor, then adds columns on its left, and at
      // column 0 moves the far row up instead. With the anchor in column 1 and columns 1 to 3
      // selected, the block becomes 1 to 2.
      if (active > anchorColumn) {
        --high;
      } else if (low > 0) {
        --low;
      } else {
        --farRow;
      }
      break;
    case NavKey::Right:
      if (single) return false;
      if (active < anchorColumn) {
        ++low;
      } else if (high < lastColumn) {
        ++high;
      } else {
        ++farRow;
      }
      break;
    case NavKey::Up: --farRow; break;
    case NavKey::Down: ++farRow; break;
    default: return false;
  }
  const TStoryPars story = StoryPars(doc, anchor.Par);
  if (farRow < 0 || farRow >= int32_t(rows.size())) {
    // Out of the table: a selection of characters from the anchor.
    const bool up = farRow < 0;
    const int32_t par = up ? rows.front().First - 1 : rows.back().Last + 1;
    if (par < story.First || par > story.Last) return true;
    TDocPos target{par, up ? ParLength(doc, par) : std::min(1, ParLength(doc, par)), 0, LineEndOfEarlier};
    if (key == NavKey::Up || key == NavKey::Down) {
      const int32_t lines = LaidOutLines(doc, par);
      if (lines > 0) {
        if (!FGoal.Set()) FGoal = CaretGoalColumn(doc);
        target.Offset = OffsetForGoalColumn(doc, par, up ? lines - 1 : 0, FGoal);
        // At least one character past the table is taken, because offset 0 of that paragraph is
        // the same place as the table's end.
        if (!up) target.Offset = std::max(1, target.Offset);
      }
    }
    Navigate(doc, target, 0, key, false);
    return true;
  }
  TCompoundFragment& block = doc.Selection();
  std::vector<TDocRange> cells;
  for (int32_t r = std::min(anchorRow, farRow); r <= std::max(anchorRow, farRow); ++r) {
    const std::vector<int32_t> pars = GetRowCellPars(doc, rows[size_t(r)]);
    // A row with fewer cells gives those it has, so the block may be ragged on the right.
    for (int32_t c = low; c <= high && c < int32_t(pars.size()); ++c) {
      TDocRange cell;
      GetCellRange(doc, pars[size_t(c)], cell);
      cells.push_back(cell);
    }
  }
  if (cells.empty()) return true;
  // The selection is overwritten with the new cells first, in row order, and just then does
  // Navigate move the caret to the edge the key points to.
  block.SetCount(int32_t(cells.size()));
  for (size_t i = 0; i < cells.size(); ++i) block.GetRange(int32_t(i)) = cells[i];
  UpdateCurrentFormat(doc);
  const bool forwards = key == NavKey::Right || key == NavKey::Down;
  Navigate(doc, forwards ? cells.back().Finish : cells.front().Start, 2, key, false);
  if (ILayoutUpdate* layout = LayoutUpdate()) layout->RepaintAll(doc);
  return true;
}

// True means the key was handled, including cases where nothing could move; false leaves it to the
// caller. The range tests on key depend on the numeric order of the NavKey values, with PageUp
// lowest, Down highest and the arrows from Left upwards.
bool TKeyNavigation::MoveKey(TDoc& doc, uint8_t key, bool shift, bool ctrl) {
  if (key < NavKey::PageUp || key > NavKey::Down) return false;
  if (doc.ParCount() == 0) return true;
  const int32_t mode = shift ? 0 : 1;
  // Horizontal keys and all Ctrl moves drop the goal column, so the next vertical move starts from
  // the caret's new column.
  if (!IsVerticalKey(key) || ctrl) FGoal = {};
  const bool hadSelection = HasSelection(doc);
  TDocRange range{};
  if (hadSelection) {
    const TCompoundFragment& selection = doc.Selection();
    // Among several ranges the one holding the anchor counts, and the first range if none does.
    int32_t holding = 0;
    for (int32_t i = 0; i < selection.Count(); ++i)
      if (PosInRangeIncl(doc.Anchor(), selection.GetRange(i))) holding = i;
    range = selection.GetRange(holding);
  }
  // Cell blocks come before the caret correction below, since the block's direction is read from
  // the caret as it stands.
  if (hadSelection && shift && !ctrl && key >= NavKey::Left && CellBlockMove(doc, key)) return true;
  if (hadSelection && shift) {
    // Extending goes on from the end of the range away from the anchor.
    const TDocPos& anchor = doc.Anchor();
    TDocPos from = doc.Caret();
    if (SamePos(anchor, range.Start)) {
      from = range.Finish;
    } else if (SamePos(anchor, range.Finish)) {
      from = range.Start;
    } else if (!IsTablePar(doc, anchor.Par)) {
      from = range.Start;
    }
    if (!SamePlace(doc, from, doc.Caret())) MoveCaretTo(doc, from);
  }
  if (hadSelection && !shift) {
    // The move starts from the side of the selection the key points to.
    const bool backwards = key == NavKey::PageUp || key == NavKey::Home || key == NavKey::Left || key == NavKey::Up;
    TDocPos from = backwards ? range.Start : range.Finish;
    if (!SamePos(from, doc.Caret())) {
      MoveCaretTo(doc, from);
      FGoal = {};
    }
    if (!ctrl && (key == NavKey::Left || key == NavKey::Right)) {
      // Plain Left or Right with a selection just collapses it to that side; no further character
      // is stepped over.
      from.Line = key == NavKey::Left ? LineEndOfEarlier : 0;
      Navigate(doc, from, mode, key, false);
      return true;
    }
  }
  // Without a selection an old anchor may lie elsewhere. Moving it to the caret makes the
  // comparisons below start from equal positions.
  if (!HasSelection(doc)) doc.Anchor() = doc.Caret();
  // Extending from a table towards an anchor outside it leaves the caret's row in one step.
  if (shift && !ctrl && key >= NavKey::Left && CaretLeavesTable(doc, key)) return true;
  const TDocPos caret = doc.Caret();
  TDocPos target = caret;
  switch (key) {
    case NavKey::Home:
      target = ctrl ? StoryStartTarget(doc) : LineStartTarget(doc, caret);
      break;
    case NavKey::End:
      if (ctrl) {
        target = StoryEndTarget(doc, shift);
        if (SamePos(target, caret)) return true;
        break;
      }
      target = LineEndTarget(doc, caret);
      Navigate(doc, target, mode, key, true);
      return true;
    case NavKey::Left:
    case NavKey::Right: {
      const bool moved = ctrl ? true
                              : key == NavKey::Left ? CharLeftTarget(doc, caret, shift, target)
                                                    : CharRightTarget(doc, caret, shift, target);
      // Word moves take their target from the word boundaries and bypass CharLeftTarget and
      // CharRightTarget, so the merge memory stays as it was.
      if (ctrl) target = key == NavKey::Left ? GetPrevWordStart(doc, caret) : GetNextWordStart(doc, caret);
      if (!moved) return true;
      target.Line = shift && HasSelection(doc) && CompareDocPos(target, doc.Anchor()) > 0 ? 0 : LineEndOfEarlier;
      Navigate(doc, target, mode, key, false);
      return true;
    }
    case NavKey::Up:
    case NavKey::Down:
      if (ctrl) {
        const bool moved = key == NavKey::Up ? ParUpTarget(doc, caret, doc.Anchor(), target) : ParDownTarget(doc, caret, target);
        if (!moved) return true;
        break;
      }
      return Vertical(doc, key == NavKey::Down, mode);
    default:
      return false;  // the pages are the window's
  }
  Navigate(doc, target, mode, key, false);
  return true;
}

}  // namespace tessarin
