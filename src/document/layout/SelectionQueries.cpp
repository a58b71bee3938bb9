/*
 * Answers questions about the selection, a fragment of document ranges, and joins neighbouring
 * ranges into fewer ones. The queries leave the document's selection as it is; only
 * NormalizeFragment changes the fragment it is given. Table questions are settled by paragraph
 * indexes, compared with the cell, row or table range around a paragraph. NormalizeFragment first
 * grows ranges to whole cells and then joins neighbours in two passes, with CanJoinTableRanges
 * deciding wherever a table is involved.
 */
#include "document/layout/SelectionQueries.h"

#include <algorithm>

#include "document/editing/TableQueries.h"
#include "document/model/TDoc.h"

namespace tessarin {

namespace {

bool ValidPar(const TDoc& doc, int32_t par) { return par >= 0 && par < doc.ParCount(); }

int32_t ParLength(const TDoc& doc, int32_t par) { return ValidPar(doc, par) ? doc.Par(par).Length() : 0; }

// An invalid paragraph counts as length 0 and so passes for any offset from 0 on, which is why
// NormalizeFragment checks validity separately.
bool EndsBehindMark(const TDoc& doc, const TDocPos& pos) { return pos.Offset >= ParLength(doc, pos.Par); }

// Compares paragraphs only; offsets play no part.
bool InRangePars(int32_t par, const TDocRange& range) { return range.Start.Par <= par && par <= range.Finish.Par; }

// Pass 0 joins pieces of one cell and whole cells of one row; pass 1 joins whole rows with
// whole rows and with text around the table.
bool CanJoinTableRanges(TDoc& doc, const TDocRange& a, const TDocRange& b, int pass) {
  if (pass == 0) {
    if (!IsTablePar(doc, a.Start.Par) || !IsTablePar(doc, a.Finish.Par) || !IsTablePar(doc, b.Start.Par) ||
        !IsTablePar(doc, b.Finish.Par)) {
      return false;
    }
    TDocRange startCell, endCell;
    GetCellRange(doc, a.Start.Par, startCell);
    GetCellRange(doc, a.Finish.Par, endCell);
    // Pieces of the same cell join without further conditions.
    if (InRangePars(b.Start.Par, startCell) && InRangePars(b.Finish.Par, endCell)) return true;
    TDocRange row, bCell;
    GetRowRange(doc, a.Start.Par, row);
    GetCellRange(doc, b.Finish.Par, bCell);
    // Otherwise b must end in the row where a starts, with a starting at a cell's start and b
    // ending at a cell's end, so that the joined range holds whole cells.
    return InRangePars(b.Finish.Par, row) && SamePos(a.Start, startCell.Start) && SamePos(b.Finish, bCell.Finish);
  }
  if (IsTablePar(doc, a.Finish.Par)) {
    TDocRange row;
    GetRowRange(doc, a.Finish.Par, row);
    // A range ending in a table must take in all of its last row: it ends where the row ends and
    // starts at or before the row's start.
    if (!SamePos(a.Finish, row.Finish) || CompareDocPos(a.Start, row.Start) > 0) return false;
  }
  if (!IsTablePar(doc, b.Start.Par)) return true;
  TDocRange row;
  GetRowRange(doc, b.Start.Par, row);
  // Likewise b must start with a row and reach at least to the end of that row.
  return SamePos(b.Start, row.Start) && CompareDocPos(row.Finish, b.Finish) <= 0;
}

}  // namespace

bool IsInSelection(const TDoc& doc, const TDocPos& pos) { return PosInFragment(pos, doc.Selection()); }

bool HasSelection(const TDoc& doc) { return !doc.Selection().IsSingleEmpty(); }

bool HasSingleSelection(const TDoc& doc) { return doc.Selection().Count() == 1 && HasSelection(doc); }

bool IsCurrentParInTable(const TDoc& doc) {
  if (doc.ParCount() == 0) return false;
  const auto tableValue = [&](int32_t par) {
    // The clamp needs at least one paragraph, which the check for an empty document above ensures.
    return doc.Par(std::clamp(par, 0, doc.ParCount() - 1)).Format()[ParValue::Table];
  };
  if (!HasSelection(doc)) return tableValue(doc.Caret().Par) > 0;
  const TCompoundFragment& selection = doc.Selection();
  // The first selected paragraph sets the value that all the others must share; one paragraph with
  // another value makes the answer false.
  const int32_t value = tableValue(selection.GetRange(0).Start.Par);
  if (value <= 0) return false;
  for (int32_t r = 0; r < selection.Count(); ++r) {
    const TDocRange& range = selection.GetRange(r);
    // A range that ends at the start of a paragraph does not take in that paragraph.
    int32_t last = range.Finish.Par;
    // A range from paragraph 4 to offset 0 of paragraph 6 covers 4 and 5. The second condition
    // keeps an empty range at a paragraph's start from covering nothing.
    if (range.Finish.Offset == 0 && last > range.Start.Par) --last;
    for (int32_t p = std::max(range.Start.Par, 0); p <= last && p < doc.ParCount(); ++p) {
      if (tableValue(p) != value) return false;
    }
  }
  return true;
}

bool IsSelectionInOneTable(TDoc& doc) {
  if (!IsCurrentParInTable(doc)) return false;
  if (!HasSelection(doc)) return true;
  const TCompoundFragment& selection = doc.Selection();
  const TDocPos& start = selection.GetRange(0).Start;
  const TDocPos& finish = selection.LastRange().Finish;
  if (!IsTablePar(doc, start.Par) || !IsTablePar(doc, finish.Par)) return false;
  TDocRange table;
  GetTableRange(doc, start.Par, table);
  // Equal table values alone do not settle it; the end must lie within the paragraphs of the table
  // where the selection starts.
  return InRangePars(finish.Par, table);
}

bool IsCellSelection(TDoc& doc, const TCompoundFragment& fragment) {
  if (fragment.Count() == 0 || fragment.IsSingleEmpty()) return false;
  const TDocPos& start = fragment.GetRange(0).Start;
  const TDocPos& finish = fragment.LastRange().Finish;
  if (!IsTablePar(doc, start.Par) || !IsTablePar(doc, finish.Par)) return false;
  TDocRange table;
  GetTableRange(doc, start.Par, table);
  if (!InRangePars(finish.Par, table)) return false;
  for (int32_t r = 0; r < fragment.Count(); ++r) {
    const TDocRange& range = fragment.GetRange(r);
    TDocRange cell;
    GetCellRange(doc, range.Start.Par, cell);
    // A range that stays in its cell but stops short of the cell's end is a text selection, and
    // one such range is enough to say no. A range running on into another cell passes.
    if (InRangePars(range.Finish.Par, cell) && CompareDocPos(range.Finish, cell.Finish) < 0) return false;
  }
  return true;
}

bool SelectionHasOnlyRowEnds(TDoc& doc) {
  // Without a selection the answer is false, whereas IsOnlyRowEndSelected then goes by the caret's
  // paragraph.
  if (!IsCurrentParInTable(doc) || !HasSelection(doc)) return false;
  return SplitFragmentByRows(doc, doc.Selection())->IsSingleEmpty();
}

bool IsOnlyRowEndSelected(TDoc& doc) {
  if (!IsCurrentParInTable(doc)) return false;
  if (HasSelection(doc)) return SelectionHasOnlyRowEnds(doc);
  return IsRowEndPar(doc, doc.Caret().Par);
}

bool IsSelectionContinuous(TDoc& doc) {
  // Normalizing moves starts and deletes ranges, so it is done on a copy and the user's selection
  // stays untouched.
  TFragmentPtr copy = NewCompoundFragment();
  copy->Assign(doc.Selection());
  NormalizeFragment(doc, *copy);
  return copy->Count() == 1;
}

void NormalizeFragment(TDoc& doc, TCompoundFragment& fragment) {
  for (int32_t r = 0; r < fragment.Count(); ++r) {
    TDocRange& range = fragment.GetRange(r);
    const int32_t par = range.Start.Par;
    // Only a range within one paragraph that takes in a cell's end mark grows to the whole cell.
    // In a cell of paragraphs 7 to 9, a range from offset 3 of paragraph 9 through its mark then
    // starts where paragraph 7 does.
    if (par != range.Finish.Par || !ValidPar(doc, par) || !EndsBehindMark(doc, range.Finish)) continue;
    if (!IsTablePar(doc, par) || ParEndCode(doc, par) != PlainCode::CellEnd) continue;
    TDocRange cell;
    GetCellRange(doc, par, cell);
    range.Start = cell.Start;
  }
  // This comes after the starts have moved, since a range grown to its cell's start may overlap an
  // earlier one.
  fragment.Normalize();
  // Two passes so that cells join into rows before rows join with each other and the text
  // around them; without tables the first pass joins everything it can.
  for (int pass = 0; pass < 2; ++pass) {
    // Going backwards, a range that has just absorbed its successor is the next one to be
    // absorbed, so a whole chain joins in one pass and deleting leaves the lower indexes valid.
    for (int32_t i = fragment.Count() - 1; i >= 1; --i) {
      TDocRange& a = fragment.GetRange(i - 1);
      const TDocRange& b = fragment.GetRange(i);
      // Neighbours have nothing between them: a ends behind its paragraph's mark and b starts at
      // offset 0 of the next paragraph.
      if (b.Start.Offset != 0 || b.Start.Par != a.Finish.Par + 1 || !EndsBehindMark(doc, a.Finish)) continue;
      if (!ValidPar(doc, a.Finish.Par) || !ValidPar(doc, b.Start.Par)) continue;
      // Paragraphs with consecutive indexes can belong to different stories, and a range must not
      // run across that boundary.
      if (doc.StoryOfPar(a.Finish.Par) != doc.StoryOfPar(b.Start.Par)) continue;
      const bool plain = !IsTablePar(doc, a.Finish.Par) && !IsTablePar(doc, b.Start.Par);
      if (!plain && !CanJoinTableRanges(doc, a, b, pass)) continue;
      // The end is copied before the deletion, because b refers to the element being deleted.
      a.Finish = b.Finish;
      fragment.Delete(i);
    }
  }
}

}  // namespace tessarin
