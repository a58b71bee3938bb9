// Formatting table rows, spreading columns and rows evenly, merging cells, splitting cells and
// splitting a table.
#include "document/editing/TableEditing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "document/editing/EditPrimitives.h"
#include "document/editing/Sections.h"
#include "document/editing/TableEditingSupport.h"
#include "document/editing/TableQueries.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/ContentTags.h"
#include "document/model/DefaultTableFormats.h"
#include "document/model/IEditingServices.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TParFormatSubOperations.h"
#include "document/model/TRowSubOperations.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/TOptions.h"
#include "foundation/TTabManager.h"

namespace tessarin {

using namespace tableedit;

namespace {

// A cell's end mark takes up one position, so a single paragraph of length 0 or 1 holds nothing
// else. The merge and split code relies on this test to decide whether a cell can be dropped or
// replaced without losing text.
bool CellHasOnlyItsMark(const TDoc& doc, int32_t first, int32_t last) {
  return first == last && ParLength(doc, first) <= 1;
}

// The paragraphs first..last as fragment content, each with its format.
TMemory ParsContent(const TDoc& doc, int32_t first, int32_t last) {
  // One separator is written per paragraph, so the fragment holds last - first + 1 paragraph
  // breaks. MergeCells passes exactly that number to InsertRowsContent along with this content.
  TMemory content;
  for (int32_t p = first; p <= last; ++p) {
    content.AppendMemory(doc.Par(p).Content());
    AppendFragmentSeparator(content, &doc.Par(p).Format());
  }
  return content;
}

// Changes what closes a paragraph without touching its text: the last position is overwritten, or
// position 0 when the paragraph is empty. Writing ParEnd over a cell end joins the cell with what
// follows, and writing CellEnd cuts a cell there. The operation runs first and is then handed to
// the document as a sub-operation.
void ReplaceEndMark(TDoc& doc, int32_t par, uint8_t code) {
  auto op = std::make_unique<TFastReplaceTextOperation2>(doc, par, std::max(ParLength(doc, par) - 1, 0), code);
  op->Execute();
  doc.AddSubOperation(std::move(op));
}

// Builds cells of one paragraph each, so count serves both as the number of cells and as the
// number of paragraph breaks. A count of zero or less does nothing, which lets callers pass a
// computed remainder unchecked.
void InsertEmptyCells(TDoc& doc, int32_t at, const TNewCell& cell, int32_t count) {
  if (count <= 0) return;
  TMemory content;
  for (int32_t k = 0; k < count; ++k) {
    AppendCharFormat(content, cell.CharFormat);
    AppendTag(content, TagKinds::CellEnd, 0);
    AppendFragmentSeparator(content, &cell.ParFormat);
  }
  InsertRowsContent(doc, TDocPos{at, 0, 0, 0}, content, count, {});
}

// The last paragraph of cell c of the row.
int32_t CellLastPar(const TRowParSpan& row, const std::vector<int32_t>& cells, size_t c) {
  // The last cell has no next cell to measure from, so it ends just before row.Last, the row-end
  // paragraph. With cells starting at 10 and 12 and row.Last at 15, the cells end at 11 and 14.
  return (c + 1 < cells.size() ? cells[c + 1] : row.Last) - 1;
}

// Whether a cell of the new block ends left of where it starts, where the old one did not: rows
// from files may come crossed already and are left as they are, but no change may cross them.
bool CrossesEdges(const TRowFormat& block, const TRowFormat& old) {
  // A cell is crossed when its right edge lies left of the previous cell's right edge, or of the
  // row's left edge for cell 0. Right edges 100 and 80 cross at cell 1; 100 and 100 do not, since
  // a cell of no width is allowed.
  const auto crossed = [](const TRowFormat& format, int32_t c) {
    const int32_t left = c == 0 ? format.LeftEdge : format.Cells[size_t(c - 1)].RightEdge;
    return format.Cells[size_t(c)].RightEdge < left;
  };
  // Cells are compared by index. A cell beyond the old row's count has no earlier state to excuse
  // it, so any crossing there refuses the block.
  for (int32_t c = 0; c < block.ValidCellCount(); ++c)
    if (crossed(block, c) && (c >= old.ValidCellCount() || !crossed(old, c))) return true;
  return false;
}

}  // namespace

// Applies up to two recorded operations: first the alignment of the selected cells' paragraphs,
// then the new row formats. Rows and Blocks are read in pairs up to the shorter list. The blocks
// in the record are changed in place when their edges snap, so the caller sees the adjusted values
// afterwards.
void FormatTableRows(TDoc& doc, TFormatTableRowsRecord& record) {
  const size_t count = std::min(record.Rows.size(), record.Blocks.size());
  // Refused whole and before any step: an exception here would end in the emergency save of a
  // document that is still sound.
  for (size_t r = 0; r < count; ++r)
    if (record.Rows[r] && CrossesEdges(record.Blocks[r], record.Rows[r]->Format)) return;
  // A negative alignment means it is left alone. This step comes before the test for an empty row
  // list, so a record without rows can still align paragraphs.
  if (record.Alignment >= 0) {
    auto op = std::make_unique<TFormatParsOperation>(doc);
    // All other values stay undefined in this format, so that alignment is the one value the
    // operation is given to set.
    TParFormat values = UndefParFormat();
    values[ParValue::Alignment] = record.Alignment;
    bool any = false;
    for (int32_t first : GetSelectedCells(doc)) {
      if (first >= doc.ParCount() || IsRowEndPar(doc, first)) continue;
      TDocRange cell;
      GetCellRange(doc, first, cell);
      // AddPar stands on the left of || so that it runs for each paragraph; the other way round,
      // it would be skipped once any had turned true.
      for (int32_t p = cell.Start.Par; p <= cell.Finish.Par; ++p) any = op->AddPar(p, values) || any;
    }
    if (any) {
      op->Execute();
      doc.AddSubOperation(std::move(op));
    }
  }
  if (count == 0) return;
  // New edges snap to the table's column edges.
  if (record.TablePar < doc.ParCount() && IsTablePar(doc, record.TablePar)) {
    const std::vector<int32_t> edges = GetTableColumnEdges(doc, record.TablePar, true);
    // Takes the first column edge that NearlySame accepts and stops there, so one position is
    // never moved twice. A position near no edge keeps its value.
    const auto snap = [&](int32_t& x) {
      for (int32_t edge : edges) {
        if (NearlySame(edge, x)) {
          x = edge;
          return;
        }
      }
    };
    for (size_t r = 0; r < count; ++r) {
      TRowFormat& block = record.Blocks[r];
      snap(block.LeftEdge);
      for (int32_t c = 0; c < block.ValidCellCount(); ++c) snap(block.Cells[size_t(c)].RightEdge);
    }
  }
  TFormatRowsParams params;
  params.Rows.assign(record.Rows.begin(), record.Rows.begin() + ptrdiff_t(count));
  params.NewFormats.assign(record.Blocks.begin(), record.Blocks.begin() + ptrdiff_t(count));
  bool changed = false;
  // The comparison comes after the snapping, so a block that differed from its row merely by a
  // rounding distance counts as unchanged. When no row differs, no operation is made and the undo
  // record gains no empty step.
  for (size_t i = 0; i < count && !changed; ++i)
    changed = params.Rows[i]->Format != params.NewFormats[i];
  if (!changed) return;
  params.Par = record.TablePar;
  params.UndoScrollX = record.UndoX;
  params.UndoScrollY = record.UndoY;
  params.RedoScrollX = record.RedoX;
  params.RedoScrollY = record.RedoY;
  params.Pos = record.Pos;
  auto op = std::make_unique<TFormatRowsOperation>(doc, std::move(params));
  op->Execute();
  doc.AddSubOperation(std::move(op));
}

// Works on row formats alone and leaves paragraphs where they are. With a selection, each row
// spreads the stretch between its first and last selected cell; without one, whole rows are
// spread. The outer edges of a stretch stay put, so cells beside it keep their widths.
void DistributeColumnsEvenly(TDoc& doc) {
  const int32_t par = SelectionStartPar(doc);
  if (par >= doc.ParCount() || !IsTablePar(doc, par)) return;
  const std::vector<TRowParSpan> rows = GetTableRowSpans(doc, par);
  std::vector<TTableRow*> changed;
  std::vector<TRowFormat> blocks;
  const auto spread = [&](TTableRow* row, int32_t firstCell, int32_t lastCell) {
    TRowFormat format = row->Format;
    const int32_t left = CellLeftEdge(format, firstCell);
    const int32_t right = format.Cells[size_t(lastCell)].RightEdge;
    const int32_t n = lastCell - firstCell + 1;
    // Each edge is computed from the left end and not from the edge before it, so rounding does
    // not add up and the last edge lands exactly on right. From 0 to 100 with three cells the
    // edges are 33, 66 and 100. The 64-bit product keeps wide stretches from overflowing.
    for (int32_t j = firstCell; j <= lastCell; ++j)
      format.Cells[size_t(j)].RightEdge = left + int32_t(int64_t(right - left) * (j - firstCell + 1) / n);
    changed.push_back(row);
    blocks.push_back(format);
  };
  if (HasSelection(doc)) {
    TDocRange table;
    GetTableRange(doc, par, table);
    TFragmentPtr block = GetColumnSelectionCells(doc, table);
    // First and last selected cell per row.
    std::vector<std::pair<int32_t, int32_t>> span(rows.size(), {-1, -1});
    for (int32_t i = 0; i < block->Count(); ++i) {
      const TDocRange& range = block->GetRange(i);
      if (IsEmptyRange(range)) continue;
      const int32_t r = RowIndexOf(rows, range.Start.Par);
      if (r < 0) continue;
      const int32_t c = GetCellIndex(doc, range.Start.Par);
      auto& [lo, hi] = span[size_t(r)];
      lo = lo < 0 ? c : std::min(lo, c);
      hi = std::max(hi, c);
    }
    for (size_t r = 0; r < rows.size(); ++r)
      if (rows[r].Row && span[r].first >= 0 && span[r].second < rows[r].Row->Format.ValidCellCount())
        spread(rows[r].Row, span[r].first, span[r].second);
  } else {
    for (const TRowParSpan& row : rows)
      if (row.Row && row.Row->Format.ValidCellCount() > 0) spread(row.Row, 0, row.Row->Format.ValidCellCount() - 1);
  }
  RecordRowFormats(doc, changed, blocks, rows.empty() ? par : rows.front().First);
  // Normalization follows the recorded formats because it has to see the new edges.
  if (!rows.empty()) NormalizeTable(doc, rows.front().First);
}

// Checks whether the selected cells form one gapless rectangle and changes nothing in the
// document. Reason is set ahead of each group of tests, so an early return carries the reason that
// fits. A successful plan still holds CannotMerge there, so callers must read Ok first.
TMergePlan GetMergeCellsPlan(TDoc& doc) {
  TMergePlan plan;
  plan.Reason = MergeReason::NotMultipleCells;
  if (!HasSelection(doc)) return plan;
  const TDocRange outer = doc.Selection().GetRange(0);
  TDocRange last = doc.Selection().LastRange();
  // Both ends of the selection must be in a table, and the test on table.Finish below makes sure
  // that it is the same one.
  if (!IsTablePar(doc, outer.Start.Par) || !IsTablePar(doc, last.Finish.Par)) return plan;
  TDocRange table;
  GetTableRange(doc, outer.Start.Par, table);
  if (last.Finish.Par > table.Finish.Par) return plan;
  TFragmentPtr byRows = SplitFragmentByRows(doc, doc.Selection());
  if (byRows->IsSingleEmpty()) {
    plan.Reason = MergeReason::OnlyRowEnds;
    return plan;
  }
  TDocRange firstCell;
  GetCellRange(doc, byRows->GetRange(0).Start.Par, firstCell);
  // The selection counts as one cell when all its ranges lie within the cell where it begins.
  // Selecting several paragraphs of one cell therefore ends here with NotMultipleCells.
  bool oneCell = true;
  for (int32_t i = 0; i < byRows->Count() && oneCell; ++i) {
    const TDocRange& range = byRows->GetRange(i);
    oneCell = range.Start.Par >= firstCell.Start.Par && range.Finish.Par <= firstCell.Finish.Par;
  }
  if (oneCell) return plan;
  plan.Reason = MergeReason::CannotMerge;

  const std::vector<TRowParSpan> rows = GetTableRowSpans(doc, outer.Start.Par);
  // This cuts the ranges further in place: from here on byRows holds a range per cell and no
  // longer per row.
  SplitFragmentByCells(doc, *byRows);
  std::vector<std::vector<std::pair<int32_t, int32_t>>> perRow(rows.size());
  int32_t firstRow = -1, lastRow = -1;
  // Notes one cell's left and right edge under its row. It fails when the row is outside the table
  // or would leave a gap below the rows seen so far. The sort keeps the list in left-to-right
  // order, which the contiguity test further down depends on.
  const auto add = [&](int32_t r, int32_t left, int32_t right) {
    if (r < 0 || r >= int32_t(rows.size())) return false;
    if (lastRow >= 0 && r > lastRow + 1) return false;
    auto& list = perRow[size_t(r)];
    list.emplace_back(left, right);
    std::sort(list.begin(), list.end());
    firstRow = firstRow < 0 ? r : std::min(firstRow, r);
    lastRow = std::max(lastRow, r);
    return true;
  };
  for (int32_t i = 0; i < byRows->Count(); ++i) {
    const int32_t p = byRows->GetRange(i).Start.Par;
    if (IsRowEndPar(doc, p)) continue;
    const int32_t r = RowIndexOf(rows, p);
    const TTableRow* row = r >= 0 ? rows[size_t(r)].Row : nullptr;
    const int32_t c = GetCellIndex(doc, p);
    // A continuation cell is not added for itself, since the cell that starts its merge adds it.
    // If that start is not selected, the row ends up with a hole or no entry, and the tests below
    // normally turn the plan down.
    if (!row || c >= row->Format.ValidCellCount() || IsContinuation(row->Format.Cells[size_t(c)])) continue;
    int32_t left = 0, right = 0;
    GetCellEdges(doc, p, left, right);
    if (!add(r, left, right)) return plan;
    // A cell that starts a vertical merge covers the same stretch in the rows below it, so it is
    // entered there as well. A cell merged over three rows gives three entries with equal edges.
    const int32_t below = int32_t(GetVMergeContinuations(doc, p).size());
    for (int32_t k = 1; k <= below; ++k)
      if (!add(r + k, left, right)) return plan;
  }
  if (firstRow < 0) return plan;
  int32_t leftX = 0, rightX = 0;
  // Neighbours must touch exactly, and every row must begin and end where the first row does.
  // Cells 0 to 100 and 100 to 200 above a cell 0 to 200 pass with LeftX 0 and RightX 200; a lower
  // cell ending at 190 fails.
  for (int32_t r = firstRow; r <= lastRow; ++r) {
    const auto& list = perRow[size_t(r)];
    if (list.empty()) return plan;
    for (size_t k = 1; k < list.size(); ++k)
      if (list[k].first != list[k - 1].second) return plan;
    if (r == firstRow) {
      leftX = list.front().first;
      rightX = list.back().second;
    } else if (list.front().first != leftX || list.back().second != rightX) {
      return plan;
    }
  }
  plan.Ok = true;
  plan.LeftX = leftX;
  plan.RightX = rightX;
  plan.FirstRow = firstRow;
  plan.LastRow = lastRow;
  return plan;
}

namespace {

// Holds the one row measuring function shared by MergeCells and DistributeRowsEvenly. It starts
// out empty until SetRowGeometrySource fills it, so it must be tested before it is called.
TRowGeometrySource& GeometrySource() {
  static TRowGeometrySource source;
  return source;
}

}  // namespace

// Works in three stages. Cells are first joined within each row, then the new row formats are
// recorded, and last the text of the lower rows is carried up into the top cell. Normalization
// waits until all three are done, because the table is inconsistent in between.
void MergeCells(TDoc& doc) {
  const TMergePlan plan = GetMergeCellsPlan(doc);
  if (!plan.Ok) return;
  const int32_t tablePar = doc.Selection().GetRange(0).Start.Par;
  TPushedState freeMarks(doc.State(), TableState::FreeCellMarkDelete);
  TPushedState noInput(doc.State(), PrimitiveState::NoInputNormalization);
  std::vector<TRowParSpan> rows = GetTableRowSpans(doc, tablePar);
  // Edits happen at or below this paragraph, so its number stays valid and serves to find the
  // table again after each change.
  const int32_t tableFirst = rows.front().First;
  std::vector<TTableRow*> changed;
  std::vector<TRowFormat> blocks;
  std::vector<int32_t> spanFirst;
  {
    TPushedState noNormalization(doc.State(), TableState::NoTableNormalization);
    // Rows from the bottom, so that the rows above keep their paragraphs.
    for (int32_t r = plan.LastRow; r >= plan.FirstRow; --r) {
      const TRowParSpan row = GetTableRowSpans(doc, tableFirst)[size_t(r)];
      if (!row.Row) continue;
      TRowFormat format = row.Row->Format;
      const int32_t count = format.ValidCellCount();
      // The first cell is the one whose right edge passes LeftX, the last the one that ends on
      // RightX. With right edges 100, 200 and 300 and a plan from 100 to 300, cell 0 fails because
      // 100 is not beyond 100, so the span is cells 1 to 2.
      int32_t first = -1, last = count - 1;
      for (int32_t c = 0; c < count; ++c) {
        if (first < 0 && format.Cells[size_t(c)].RightEdge > plan.LeftX) first = c;
        if (first >= 0 && format.Cells[size_t(c)].RightEdge == plan.RightX) {
          last = c;
          break;
        }
      }
      if (first < 0) continue;
      // A row whose other cells are all merged already would lose its height once this
      // merge is done: it keeps the height it is laid out with.
      if (plan.LastRow > plan.FirstRow && format.Height == 0 && GeometrySource()) {
        // A span that covers the whole row leaves othersMerged true, as no cell outside it can say
        // otherwise. At least one cell inside must still be unmerged, or this merge takes nothing
        // away from the row's height. The measuring is left to the end of the condition, after the
        // cheap tests.
        bool othersMerged = true, unmergedInSpan = false;
        for (int32_t c = 0; c < count; ++c) {
          const bool merged = format.Cells[size_t(c)].VMerged != 0;
          if (c < first || c > last) othersMerged = othersMerged && merged;
          else unmergedInSpan = unmergedInSpan || !merged;
        }
        TRowGeometry geometry;
        if (othersMerged && unmergedInSpan && GeometrySource()(doc, *row.Row, geometry) && geometry.Height > 0)
          format.Height = geometry.Height;
      }
      const std::vector<int32_t> cells = GetRowCellPars(doc, row);
      if (last > first && last < int32_t(cells.size())) {
        // Goes from right to left so that the deletions leave the paragraph numbers of the cells
        // still to come unchanged. Cells holding text "A", nothing and "B" become one cell with
        // the two paragraphs A and B.
        bool keptAfter = false;
        bool lastKept = true;  // the kept cell nearest the span's end keeps its mark
        for (int32_t c = last; c >= first; --c) {
          const int32_t cFirst = cells[size_t(c)];
          const int32_t cLast = CellLastPar(row, cells, size_t(c));
          // Empty cells vanish together with their marks. The first cell is the exception when
          // nothing to its right was kept: the row must retain one cell for the span, even if all
          // of them were empty.
          if (CellHasOnlyItsMark(doc, cFirst, cLast) && (c != first || keptAfter)) {
            DeletePars(doc, cFirst, cLast);
            continue;
          }
          // Only one cell end may remain in the span, and it has to be the rightmost one. The
          // marks further left become paragraph ends, which joins their text to the cell that
          // follows.
          if (!lastKept) ReplaceEndMark(doc, cLast, PlainCode::ParEnd);
          lastKept = false;
          keptAfter = true;
        }
        format.Cells[size_t(first)].RightEdge = format.Cells[size_t(last)].RightEdge;
        if (r == plan.FirstRow) format.Cells[size_t(first)].Borders[BorderSide::Right] =
            format.Cells[size_t(last)].Borders[BorderSide::Right];
        // Closes the gap left by the joined cells. Records move left in ascending order, so each
        // one is read before anything is written over it.
        for (int32_t c = last + 1; c < count; ++c) format.Cells.CopyElement(size_t(c - (last - first)), size_t(c));
        format.CellCount = count - (last - first);
      }
      // A merge within one row is no vertical merge.
      const bool vertical = plan.LastRow > plan.FirstRow;
      format.Cells[size_t(first)].VMerged = vertical ? 1 : 0;
      // VMerged is set in all the rows of a vertical merge, VMergeFirst in the top one alone; a
      // merged cell without VMergeFirst continues the cell above.
      format.Cells[size_t(first)].VMergeFirst = vertical && r == plan.FirstRow ? 1 : 0;
      // The loop runs upward, so inserting at the front puts the three lists in top-down order.
      // They stay parallel: the same index gives a row, its new format and the index of its merged
      // cell.
      changed.insert(changed.begin(), row.Row);
      blocks.insert(blocks.begin(), format);
      spanFirst.insert(spanFirst.begin(), first);
    }
    if (!blocks.empty()) {
      // The lowest row's bottom border is the one that closes the merged area, so it is given to
      // the merged cell in all the rows.
      const TBorderRecord bottom = blocks.back().Cells[size_t(spanFirst.back())].Borders[BorderSide::Bottom];
      for (size_t i = 0; i < blocks.size(); ++i) blocks[i].Cells[size_t(spanFirst[i])].Borders[BorderSide::Bottom] = bottom;
    }
    // Recorded before any text moves, so that the cell counts in the formats match the cells that
    // the paragraphs now form.
    RecordRowFormats(doc, changed, blocks, tableFirst);

    // The lower merged cells' content goes up into the top cell.
    for (size_t i = 1; i < changed.size(); ++i) {
      // The spans are read again on each pass, because moving the previous cell's text up has
      // shifted the paragraphs below. Rows are handled from the top down, so their text is
      // appended in reading order.
      std::vector<TRowParSpan> now = GetTableRowSpans(doc, tableFirst);
      const TRowParSpan& top = now[size_t(plan.FirstRow)];
      const TRowParSpan& lower = now[size_t(plan.FirstRow) + i];
      const std::vector<int32_t> topCells = GetRowCellPars(doc, top);
      const std::vector<int32_t> lowCells = GetRowCellPars(doc, lower);
      const size_t tc = size_t(spanFirst.front()), lc = size_t(spanFirst[i]);
      if (tc >= topCells.size() || lc >= lowCells.size()) continue;
      const int32_t lFirst = lowCells[lc], lLast = CellLastPar(lower, lowCells, lc);
      if (CellHasOnlyItsMark(doc, lFirst, lLast)) continue;
      const int32_t tFirst = topCells[tc], tLast = CellLastPar(top, topCells, tc);
      // Both the text and the formats for the empty cell have to be copied before the paragraphs
      // they come from are deleted.
      const TMemory moved = ParsContent(doc, lFirst, lLast);
      const TNewCell empty{CharFormatAtOffset(doc.Par(lFirst), 0), doc.Par(lFirst).Format()};
      const bool topEmpty = CellHasOnlyItsMark(doc, tFirst, tLast);
      // The lower cell is emptied before the top cell is touched. Being further down, this edit
      // leaves tFirst and tLast correct. A new empty cell takes the place of the old one, because
      // the lower row still needs a cell there to continue the merge.
      DeletePars(doc, lFirst, lLast);
      InsertEmptyCells(doc, lFirst, empty, 1);
      // An empty top cell is replaced outright, as keeping its paragraph would put a blank line
      // before the moved text. The moved content brings its own cell end, which closes the top
      // cell.
      if (topEmpty) {
        DeletePars(doc, tFirst, tLast);
        InsertRowsContent(doc, TDocPos{tFirst, 0, 0, 0}, moved, lLast - lFirst + 1, {});
      } else {
        // The top cell's end becomes a paragraph end, and the mark at the end of the moved text
        // closes the joined cell. A top cell in paragraph 5 that receives two paragraphs then
        // covers 5 to 7.
        ReplaceEndMark(doc, tLast, PlainCode::ParEnd);
        InsertRowsContent(doc, TDocPos{tLast + 1, 0, 0, 0}, moved, lLast - lFirst + 1, {});
      }
    }
  }
  NormalizeTable(doc, tableFirst);
  rows = GetTableRowSpans(doc, tableFirst);
  // Normalizing may have changed the rows, so the row and cell indexes are checked against the
  // table as it now is before the merged cell is selected.
  if (plan.FirstRow < int32_t(rows.size()) && !spanFirst.empty()) {
    const std::vector<int32_t> cells = GetRowCellPars(doc, rows[size_t(plan.FirstRow)]);
    if (size_t(spanFirst.front()) < cells.size()) {
      TDocRange cell;
      GetCellRange(doc, cells[size_t(spanFirst.front())], cell);
      PlaceCaret(doc, cell.Start);
      doc.Selection().SetRange(cell.Start.Par, cell.Start.Offset, cell.Finish.Par, cell.Finish.Offset);
      doc.CurrentPostActions().Selection->SetRange(cell.Start.Par, cell.Start.Offset, cell.Finish.Par,
                                                   cell.Finish.Offset);
    }
  }
}

namespace {
// The content of paragraphs first..last as one cell: the last paragraph ends in a cell end.
TMemory CellContent(const TDoc& doc, int32_t first, int32_t last) {
  TMemory content;
  for (int32_t p = first; p <= last; ++p) {
    TMemory own = doc.Par(p).Content();
    if (p == last) {
      const int32_t n = own.Count();
      // The old closing tag is cut before the cell end is added, so that the piece does not end in
      // two marks. A format tag at that place is no end mark and stays.
      if (TagEndsAt(own.Data(), n) && !IsFormatKind(TagKind(own.Data() + n - TagSize))) own.SetCount(n - TagSize);
      AppendTag(own, TagKinds::CellEnd, 0);
    }
    content.AppendMemory(own);
    TParFormat format = doc.Par(p).Format();
    AppendFragmentSeparator(content, &format);
  }
  return content;
}

// The paragraphs of a cell divided among `count` pieces, the first ones taking the
// remainder; pieces past the cell's end are (-1, -1).
std::vector<std::pair<int32_t, int32_t>> CellPieces(int32_t first, int32_t last, int32_t count) {
  const int32_t pars = last - first + 1;
  std::vector<std::pair<int32_t, int32_t>> pieces;
  int32_t at = first;
  // Five paragraphs from 10 on divided into three give (10, 11), (12, 13) and (14, 14). Two
  // paragraphs divided into four give two pieces of one paragraph and then (-1, -1) twice. Callers
  // can therefore test the first number for a missing piece.
  for (int32_t a = 0; a < count; ++a) {
    if (at > last) {
      pieces.emplace_back(-1, -1);
      continue;
    }
    const int32_t take = std::max(1, pars / count + (a < pars % count ? 1 : 0));
    pieces.emplace_back(at, std::min(at + take - 1, last));
    at += take;
  }
  return pieces;
}

// Splits the cell at first into `count` stacked cells: new rows below its row, in which every
// other cell continues the cell above. Only for a cell no merge continues below.
void SplitCellIntoRows(TDoc& doc, int32_t first, int32_t count) {
  // The first piece stays in the original row and the others are copied into the new rows. Those
  // rows go in below before the originals are deleted, so the paragraph numbers of the cell hold
  // until they have been used.
  const std::vector<TRowParSpan> rows = GetTableRowSpans(doc, first);
  const int32_t r = RowIndexOf(rows, first);
  if (r < 0 || !rows[size_t(r)].Row) return;
  const TRowParSpan row = rows[size_t(r)];
  const int32_t index = GetCellIndex(doc, first);
  TDocRange cell;
  GetCellRange(doc, first, cell);
  const int32_t last = cell.Finish.Par;
  const std::vector<std::pair<int32_t, int32_t>> pieces = CellPieces(first, last, count);
  TRowFormat upper = row.Row->Format;
  TRowFormat lower = upper;
  // In a row A, B, C where B is split, A and C start merges above and continue them below, while B
  // is a plain cell in the new rows. Cells already merged keep their flags in the upper row, so
  // their merge simply grows longer.
  for (int32_t c = 0; c < upper.ValidCellCount(); ++c) {
    TCellRecord& up = upper.Cells[size_t(c)];
    TCellRecord& down = lower.Cells[size_t(c)];
    down.VMerged = c == index ? 0 : 1;
    down.VMergeFirst = 0;
    if (c != index && up.VMerged == 0) {
      up.VMerged = 1;
      up.VMergeFirst = 1;
    }
  }
  const std::vector<int32_t> cells = GetRowCellPars(doc, row);
  const TNewCell empty{CharFormatAtOffset(doc.Par(first), 0), doc.Par(first).Format()};
  TMemory content;
  std::vector<std::unique_ptr<TTagObject>> adopted;
  int32_t parBreaks = 0;
  for (int32_t a = 1; a < count; ++a) {
    for (int32_t c = 0; c < int32_t(cells.size()); ++c) {
      if (c == index && pieces[size_t(a)].first >= 0) {
        content.AppendMemory(CellContent(doc, pieces[size_t(a)].first, pieces[size_t(a)].second));
        parBreaks += pieces[size_t(a)].second - pieces[size_t(a)].first + 1;
        continue;
      }
      // Cells without text of their own take the formats of the cell they stand under, so text
      // typed there looks the same. For a piece past the end of the split cell, that is the split
      // cell's first paragraph.
      const int32_t source = c == index ? first : cells[size_t(c)];
      AppendCharFormat(content, CharFormatAtOffset(doc.Par(source), 0));
      AppendTag(content, TagKinds::CellEnd, 0);
      const TParFormat format = c == index ? empty.ParFormat : doc.Par(source).Format();
      AppendFragmentSeparator(content, &format);
      ++parBreaks;
    }
    // Each new row has an object of its own, which the row-end tag refers to. The objects are
    // collected in adopted and handed over with the content, because the tags would otherwise
    // refer to rows that are gone.
    auto newRow = std::make_unique<TTableRow>();
    newRow->Format = lower;
    AppendCharFormat(content, CharFormatAtOffset(doc.Par(row.Last), 0));
    AppendTag(content, TagKinds::RowEnd, newRow->TagRef());
    AppendFragmentSeparator(content, &doc.Par(row.Last).Format());
    // The row-end paragraph counts as a break too. The total has to agree with the separators
    // written into content.
    ++parBreaks;
    adopted.push_back(std::move(newRow));
  }
  InsertRowsContent(doc, TDocPos{row.Last + 1, 0, 0, 0}, content, parBreaks, std::move(adopted));
  // The paragraphs from the second piece on now stand in the new rows, so the originals go, and
  // the cell end goes with them. For a cell in 10 to 13 split in two, 12 to 13 are deleted and
  // paragraph 11 receives the cell end.
  if (pieces.size() > 1 && pieces[1].first >= 0) {
    DeletePars(doc, pieces[1].first, last);
    ReplaceEndMark(doc, pieces[0].second, PlainCode::CellEnd);
  }
  RecordRowFormats(doc, {row.Row}, {upper}, row.First);
}

// The index of the row's cell whose right edge matches, or -1.
int32_t CellAtRightEdge(const TRowFormat& format, int32_t right) {
  // Rows of one table can have different numbers of cells, so a column is followed by its right
  // edge and not by its index. The comparison allows a small difference, and the first match from
  // the left is taken.
  for (int32_t c = 0; c < format.ValidCellCount(); ++c)
    if (NearlySame(format.Cells[size_t(c)].RightEdge, right)) return c;
  return -1;
}

// Inserts `count` rows with empty cells below the row: copies of it in which every cell but
// the one at the right edge continues the cell above; cells of the row that were not merged
// yet start merges.
void InsertContinuingRows(TDoc& doc, const TRowParSpan& row, int32_t right, int32_t count) {
  if (!row.Row || count <= 0) return;
  TRowFormat upper = row.Row->Format;
  TRowFormat lower = upper;
  // When no cell has that right edge, keep is -1, and all cells of the new rows continue those
  // above.
  const int32_t keep = CellAtRightEdge(upper, right);
  for (int32_t c = 0; c < upper.ValidCellCount(); ++c) {
    TCellRecord& up = upper.Cells[size_t(c)];
    TCellRecord& down = lower.Cells[size_t(c)];
    down.VMerged = c == keep ? 0 : 1;
    down.VMergeFirst = 0;
    if (c != keep && up.VMerged == 0) {
      up.VMerged = 1;
      up.VMergeFirst = 1;
    }
  }
  const std::vector<int32_t> cells = GetRowCellPars(doc, row);
  TMemory content;
  std::vector<std::unique_ptr<TTagObject>> adopted;
  int32_t parBreaks = 0;
  // All the new rows are gathered into one fragment and inserted in a single step, each with its
  // own row object.
  for (int32_t n = 0; n < count; ++n) {
    for (int32_t source : cells) {
      AppendCharFormat(content, CharFormatAtOffset(doc.Par(source), 0));
      AppendTag(content, TagKinds::CellEnd, 0);
      AppendFragmentSeparator(content, &doc.Par(source).Format());
      ++parBreaks;
    }
    auto newRow = std::make_unique<TTableRow>();
    newRow->Format = lower;
    AppendCharFormat(content, CharFormatAtOffset(doc.Par(row.Last), 0));
    AppendTag(content, TagKinds::RowEnd, newRow->TagRef());
    AppendFragmentSeparator(content, &doc.Par(row.Last).Format());
    ++parBreaks;
    adopted.push_back(std::move(newRow));
  }
  // Inserting comes after the row's last paragraph, so neither the row nor anything above it
  // changes its paragraph numbers.
  InsertRowsContent(doc, TDocPos{row.Last + 1, 0, 0, 0}, content, parBreaks, std::move(adopted));
  RecordRowFormats(doc, {row.Row}, {upper}, row.First);
}

// Splits into `count` stacked cells a cell that a merge continues over `below` rows: missing
// rows go into the gaps of the merge, the first gaps taking the remainder; each piece moves
// into the merged cell of the row chosen for it, which starts a merge of its own. With more
// rows than pieces, the rows between the chosen ones go on continuing the piece above.
void SplitMergedCellIntoRows(TDoc& doc, int32_t first, int32_t count, int32_t below) {
  const int32_t tableFirst = GetTableRowSpans(doc, first).front().First;
  std::vector<TRowParSpan> rows = GetTableRowSpans(doc, first);
  const int32_t r = RowIndexOf(rows, first);
  const int32_t index = GetCellIndex(doc, first);
  if (r < 0 || r + below >= int32_t(rows.size()) || !rows[size_t(r)].Row ||
      index >= rows[size_t(r)].Row->Format.ValidCellCount())
    return;
  // The right edge identifies the merged cell in the rows below, where it may have another index.
  const int32_t right = rows[size_t(r)].Row->Format.Cells[size_t(index)].RightEdge;
  // The row below the cell (counting from 1) that takes each piece.
  std::vector<int32_t> takes(size_t(count), 0);
  // With no more rows below than there are further pieces, each of them takes the next piece, once
  // the missing rows have been put in.
  if (below <= count - 1) {
    for (int32_t j = 1; j < count; ++j) takes[size_t(j)] = j;
  } else {
    // i * w tells how many pieces fit above row i, and a piece goes to the row where this comes
    // closest to a whole number. For two pieces over four rows w is 0.5: row 1 gives 0.5 and
    // yields to row 2, which gives exactly 1. Each piece then covers two rows.
    const double w = double(count) / double(below + 1);
    int32_t j = 1;
    for (int32_t i = 1; i <= below && j < count; ++i) {
      const double x = i * w;
      if (std::lround(x) != j) continue;
      const double y = (i + 1) * w;
      if (std::lround(y) <= j && std::abs(y - double(std::lround(y))) <= std::abs(x - double(std::lround(x)))) continue;
      takes[size_t(j++)] = i;
    }
    if (j < count) return;  // cannot happen with more rows than pieces; change nothing then
  }
  if (below < count - 1) {
    const int32_t extra = count - 1 - below;
    // Goes through the gaps from the bottom, so the spans of the rows above remain usable. With
    // four pieces and one row below, two rows are missing: one goes under the lower row and one
    // under the upper, which makes four.
    for (int32_t g = below; g >= 0; --g)
      InsertContinuingRows(doc, rows[size_t(r + g)], right,
                           extra / (below + 1) + (g < extra % (below + 1) ? 1 : 0));
    rows = GetTableRowSpans(doc, tableFirst);
  }
  // Every chosen row must have the merged cell; otherwise the pieces stay together.
  std::vector<int32_t> targets(size_t(count), -1);
  for (int32_t j = 1; j < count; ++j) {
    const size_t t = size_t(r + takes[size_t(j)]);
    if (t >= rows.size() || !rows[t].Row) return;
    targets[size_t(j)] = CellAtRightEdge(rows[t].Row->Format, right);
    if (targets[size_t(j)] < 0 || targets[size_t(j)] >= int32_t(GetRowCellPars(doc, rows[t]).size())) return;
  }
  TDocRange cell;
  GetCellRange(doc, first, cell);
  const std::vector<std::pair<int32_t, int32_t>> pieces = CellPieces(first, cell.Finish.Par, count);
  // A piece starts a merge only when rows below go on continuing it; one that stands alone is
  // a plain cell, so its row is not taken for a row of merged cells.
  const int32_t spanned = std::max(below, count - 1);
  const auto continued = [&](int32_t j) {
    // The last piece has no next one and runs to the end of the merge. With two pieces in rows 0
    // and 2 of four, both give 1, since a row follows each that continues it.
    const int32_t next = j + 1 < count ? takes[size_t(j + 1)] : spanned + 1;
    return next > takes[size_t(j)] + 1 ? 1 : 0;
  };
  std::vector<TTableRow*> changed;
  std::vector<TRowFormat> formats;
  // The top cell loses its merge flags when the next row takes a piece of its own. Otherwise it
  // already starts a merge and needs no change.
  if (!continued(0)) {
    TRowFormat format = rows[size_t(r)].Row->Format;
    format.Cells[size_t(index)].VMerged = 0;
    format.Cells[size_t(index)].VMergeFirst = 0;
    changed.push_back(rows[size_t(r)].Row);
    formats.push_back(format);
  }
  // Bottom up, so the paragraphs above keep their numbers.
  for (int32_t j = count - 1; j >= 1; --j) {
    const TRowParSpan& row = rows[size_t(r + takes[size_t(j)])];
    const int32_t c = targets[size_t(j)];
    TRowFormat format = row.Row->Format;
    format.Cells[size_t(c)].VMerged = uint8_t(continued(j));
    format.Cells[size_t(c)].VMergeFirst = uint8_t(continued(j));
    changed.push_back(row.Row);
    formats.push_back(format);
    const auto [pFirst, pLast] = pieces[size_t(j)];
    // A piece without text leaves the target cell's content alone, but its merge flags have been
    // set above all the same.
    if (pFirst < 0) continue;
    const TDocRange target = CellParRange(doc, row, c);
    const bool empty = CellHasOnlyItsMark(doc, target.Start.Par, target.Finish.Par);
    const int32_t moved = pLast - pFirst + 1;
    // The piece goes in ahead of whatever the target cell holds. If that was just its mark, the
    // old paragraph, pushed down by moved, is deleted. Otherwise the piece's cell end becomes a
    // paragraph end, so that the older text follows in the same cell.
    InsertRowsContent(doc, target.Start, CellContent(doc, pFirst, pLast), moved, {});
    if (empty) {
      DeletePars(doc, target.Start.Par + moved, target.Start.Par + moved);
    } else {
      ReplaceEndMark(doc, target.Start.Par + moved - 1, PlainCode::ParEnd);
    }
  }
  if (pieces.size() > 1 && pieces[1].first >= 0) {
    DeletePars(doc, pieces[1].first, cell.Finish.Par);
    ReplaceEndMark(doc, pieces[0].second, PlainCode::CellEnd);
  }
  RecordRowFormats(doc, changed, formats, tableFirst);
}

// Splits cell `index` of the row into `columns` cells: copies of its record follow it, its width
// is divided with the first cell taking the remainder, and its paragraphs are divided among the
// new cells, empty cells making up the rest.
void SplitCellIntoColumns(TDoc& doc, const TRowParSpan& row, int32_t index, int32_t columns) {
  // Needs columns to be at least 1, as the width is divided by it, and room in the row for the
  // added records. SplitCells clamps the number and checks the cell limit before it calls this.
  if (!row.Row || index < 0 || index >= row.Row->Format.ValidCellCount()) return;
  const std::vector<int32_t> starts = GetRowCellPars(doc, row);
  if (size_t(index) >= starts.size()) return;
  const int32_t first = starts[size_t(index)];
  const int32_t last = CellLastPar(row, starts, size_t(index));
  // The cell's paragraphs divide among the new cells, the first ones taking the remainder.
  const int32_t pars = last - first + 1;
  int32_t at = first;
  int32_t pieces = 0;
  for (int32_t a = 0; a < columns && at <= last; ++a) {
    const int32_t take = std::max(1, pars / columns + (a < pars % columns ? 1 : 0));
    at += take;
    ++pieces;
    // The paragraphs stay where they are; the cell is cut by turning the last mark of each piece
    // into a cell end. The final piece is left alone because it already ends in the cell's own
    // mark.
    if (at <= last) ReplaceEndMark(doc, at - 1, PlainCode::CellEnd);
  }
  // With two paragraphs and three columns pieces is 2, so one empty cell follows. When the
  // paragraphs suffice, the count is zero and nothing is inserted.
  InsertEmptyCells(doc, last + 1, {CharFormatAtOffset(doc.Par(first), 0), doc.Par(first).Format()}, columns - pieces);

  TRowFormat format = row.Row->Format;
  const int32_t count = format.ValidCellCount();
  const int32_t right = format.Cells[size_t(index)].RightEdge;
  const int32_t width = right - CellLeftEdge(format, index);
  const int32_t d = width / columns;
  // Records move right from the last one down, so none is overwritten before it has been copied.
  for (int32_t c = count - 1; c > index; --c) format.Cells.CopyElement(size_t(c + columns - 1), size_t(c));
  for (int32_t k = 1; k < columns; ++k) format.Cells.CopyElement(size_t(index + k), size_t(index));
  // Edges are measured back from the right one, which leaves the rounding remainder in the first
  // cell. A width of 100 in three columns gives 34, 33 and 33.
  for (int32_t k = 0; k < columns; ++k) format.Cells[size_t(index + k)].RightEdge = right - (columns - 1 - k) * d;
  format.CellCount = count + columns - 1;
  RecordRowFormats(doc, {row.Row}, {format}, row.First);
}

}  // namespace

void SplitCells(TDoc& doc, int32_t columns) { SplitCells(doc, columns, 1); }

// Splits into rows first and into columns second. The two passes are linked by the selection: the
// row pass selects all the pieces, and the column pass takes its cells from there. With one row
// the first pass is skipped, with one column the second.
void SplitCells(TDoc& doc, int32_t columns, int32_t rowCount) {
  // Values below 1 count as 1, which also keeps the divisions in the helpers from dividing by
  // zero.
  columns = std::clamp(columns, 1, MaxTableCells);
  rowCount = std::clamp(rowCount, 1, MaxTableCells);
  if (rowCount > 1) {
    const int32_t par = SelectionStartPar(doc);
    if (par >= doc.ParCount() || !IsTablePar(doc, par)) return;
    std::vector<int32_t> cells = GetSelectedCells(doc);
    cells.erase(std::remove_if(cells.begin(), cells.end(), [&](int32_t p) { return IsRowEndPar(doc, p); }),
                cells.end());
    std::sort(cells.begin(), cells.end());
    // Continuation cells split with the cell that starts their merge.
    cells.erase(std::remove_if(cells.begin(), cells.end(),
                               [&](int32_t p) {
                                 const TTableRow* row = GetTableRow(doc, p);
                                 const int32_t index = GetCellIndex(doc, p);
                                 return row && index >= 0 && index < row->Format.ValidCellCount() &&
                                        IsContinuation(row->Format.Cells[size_t(index)]);
                               }),
                cells.end());
    const int32_t tableFirst = GetTableRowSpans(doc, par).front().First;
    // Paragraph numbers will shift, so the cells are remembered by the addresses of their first
    // paragraphs. These are compared later and never read through.
    std::vector<const TPar*> firstPars;
    for (int32_t cell : cells) firstPars.push_back(&doc.Par(cell));
    {
      TPushedState noNormalization(doc.State(), TableState::NoTableNormalization);
      TPushedState freeMarks(doc.State(), TableState::FreeCellMarkDelete);
      TPushedState noInput(doc.State(), PrimitiveState::NoInputNormalization);
      // Runs from the last cell to the first, so the numbers of the cells still to come hold. When
      // two cells of one row are selected, splitting the right one makes the left one start a
      // merge. The left one then takes the merged route and uses the rows already added.
      for (size_t i = cells.size(); i-- > 0;) {
        const int32_t below = int32_t(GetVMergeContinuations(doc, cells[i]).size());
        if (below > 0) {
          SplitMergedCellIntoRows(doc, cells[i], rowCount, below);
        } else {
          SplitCellIntoRows(doc, cells[i], rowCount);
        }
      }
    }
    NormalizeTable(doc, tableFirst);
    // The split cells keep their first paragraphs, wherever the rows put in above moved them.
    std::vector<TDocRange> split;
    std::vector<int32_t> splitPars;
    for (int32_t p = tableFirst; p < doc.ParCount() && split.size() < firstPars.size() && IsTablePar(doc, p); ++p) {
      if (std::find(firstPars.begin(), firstPars.end(), &doc.Par(p)) == firstPars.end()) continue;
      split.emplace_back();
      GetCellRange(doc, p, split.back());
      splitPars.push_back(p);
    }
    if (columns > 1) {
      // Each piece becomes columns as well: the pieces are the next cells of the split cell's
      // column that continue no merge, as many as there are pieces below the first.
      const std::vector<TRowParSpan> spans = GetTableRowSpans(doc, tableFirst);
      // Adding the lower pieces to split makes them part of the selection. Without them the column
      // pass would divide the top pieces alone.
      for (const int32_t p : splitPars) {
        const int32_t r = RowIndexOf(spans, p);
        const int32_t index = GetCellIndex(doc, p);
        if (r < 0 || !spans[size_t(r)].Row || index < 0 || index >= spans[size_t(r)].Row->Format.ValidCellCount())
          continue;
        const int32_t right = spans[size_t(r)].Row->Format.Cells[size_t(index)].RightEdge;
        int32_t found = 0;
        for (size_t lower = size_t(r) + 1; lower < spans.size() && found < rowCount - 1; ++lower) {
          if (!spans[lower].Row) break;
          const int32_t c = CellAtRightEdge(spans[lower].Row->Format, right);
          if (c < 0) break;
          // A continuation belongs to the piece above it and is passed over without being counted,
          // so a piece spanning several rows is found once.
          if (IsContinuation(spans[lower].Row->Format.Cells[size_t(c)])) continue;
          const std::vector<int32_t> rowCells = GetRowCellPars(doc, spans[lower]);
          if (size_t(c) >= rowCells.size()) break;
          split.emplace_back();
          GetCellRange(doc, rowCells[size_t(c)], split.back());
          ++found;
        }
      }
      // The lower pieces were appended after all the top ones, so the ranges are put back into
      // document order.
      std::sort(split.begin(), split.end(),
                [](const TDocRange& a, const TDocRange& b) { return a.Start.Par < b.Start.Par; });
    }
    // The column pass below reads its cells from this selection, so it has to be set before that
    // pass begins.
    SelectRanges(doc, TDocPos{std::min(cells.empty() ? par : cells.front(), doc.ParCount() - 1), 0, 0, 0}, split);
    if (columns == 1) return;
  }
  if (columns == 1) return;
  const int32_t par = SelectionStartPar(doc);
  if (par >= doc.ParCount() || !IsTablePar(doc, par)) return;
  std::vector<int32_t> cells = GetSelectedCells(doc);
  cells.erase(std::remove_if(cells.begin(), cells.end(),
                             [&](int32_t p) { return IsRowEndPar(doc, p) || (IsVMergedCell(doc, p) && GetVMergeStartPar(doc, p) != p); }),
              cells.end());
  std::sort(cells.begin(), cells.end());
  if (cells.empty()) return;
  const std::vector<TRowParSpan> rows = GetTableRowSpans(doc, par);
  const int32_t tableFirst = rows.front().First;
  // Every row of the table must keep within the cell limit, the rows a merge continues into too.
  std::vector<int32_t> added(rows.size(), 0);
  for (int32_t p : cells) {
    const int32_t r = RowIndexOf(rows, p);
    if (r < 0) continue;
    const int32_t below = int32_t(GetVMergeContinuations(doc, p).size());
    for (int32_t k = 0; k <= below && r + k < int32_t(rows.size()); ++k) added[size_t(r + k)] += columns - 1;
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].Row && rows[r].Row->Format.ValidCellCount() + added[r] > MaxTableCells) {
      TableEditSteps().ShowInformation(ColumnLimitText);
      return;
    }
  }
  // Where each split cell will stand: every split before it in its row adds cells.
  std::vector<std::pair<int32_t, int32_t>> splitAt;
  for (size_t i = 0; i < cells.size(); ++i) {
    const int32_t r = RowIndexOf(rows, cells[i]);
    if (r < 0) continue;
    int32_t index = GetCellIndex(doc, cells[i]);
    // Splitting cells 0 and 2 of one row into three leaves the first at index 0 and moves the
    // second to 2 + 2 = 4.
    for (size_t j = 0; j < i; ++j)
      if (RowIndexOf(rows, cells[j]) == r) index += columns - 1;
    splitAt.emplace_back(r, index);
  }
  {
    TPushedState noNormalization(doc.State(), TableState::NoTableNormalization);
    TPushedState freeMarks(doc.State(), TableState::FreeCellMarkDelete);
    for (size_t i = cells.size(); i-- > 0;) {
      // The cells split before moved the paragraphs of the rows below them.
      const std::vector<TRowParSpan> spans = GetTableRowSpans(doc, tableFirst);
      const int32_t r = RowIndexOf(spans, cells[i]);
      const int32_t index = GetCellIndex(doc, cells[i]);
      if (r < 0 || !spans[size_t(r)].Row || index >= spans[size_t(r)].Row->Format.ValidCellCount()) continue;
      // A merge start splits the cells that continue it in the same way, so that every new
      // column keeps its own merge; the rows below go first, which leaves the paragraph
      // numbers above them as they were.
      const std::vector<int32_t> below = GetVMergeContinuations(doc, cells[i]);
      // below[k] is the index of the continuing cell in the row k + 1 rows further down, which may
      // differ from the index in the row where the merge starts.
      for (size_t k = below.size(); k-- > 0;) {
        const size_t lower = size_t(r) + 1 + k;
        if (lower < spans.size()) SplitCellIntoColumns(doc, spans[lower], below[k], columns);
      }
      SplitCellIntoColumns(doc, spans[size_t(r)], index, columns);
    }
  }
  NormalizeTable(doc, tableFirst);
  // Each split cell with its new cells is selected; when rows went away, only the caret stays.
  std::vector<TDocRange> split;
  const std::vector<TRowParSpan> after = GetTableRowSpans(doc, tableFirst);
  // splitAt holds row numbers from before the split, and these still fit when the number of rows
  // is the same.
  if (after.size() == rows.size()) {
    for (const auto& [r, index] : splitAt) {
      const std::vector<int32_t> rowCells = GetRowCellPars(doc, after[size_t(r)]);
      if (index + columns > int32_t(rowCells.size())) continue;
      TDocRange first;
      TDocRange last;
      GetCellRange(doc, rowCells[size_t(index)], first);
      GetCellRange(doc, rowCells[size_t(index + columns - 1)], last);
      split.push_back(TDocRange{first.Start, last.Finish});
    }
  }
  SelectRanges(doc, TDocPos{std::min(cells.front(), doc.ParCount() - 1), 0, 0, 0}, split);
}

// The row at the start of the selection becomes the first row of the lower table. Merges that
// reach into it from above are ended there first, then a paragraph is put between the two parts.
void SplitTable(TDoc& doc) {
  const int32_t par = SelectionStartPar(doc);
  if (par >= doc.ParCount() || !IsTablePar(doc, par)) return;
  std::vector<TRowParSpan> rows = GetTableRowSpans(doc, par);
  const int32_t r = RowIndexOf(rows, par);
  if (r < 0) return;
  const TRowParSpan row = rows[size_t(r)];
  if (row.Row && r > 0) {
    // Continuation cells start merges of their own, in the format of the top cells above.
    TRowFormat format = row.Row->Format;
    bool changed = false;
    for (int32_t c = 0; c < format.ValidCellCount(); ++c) {
      TCellRecord& cell = format.Cells[size_t(c)];
      if (!IsContinuation(cell)) continue;
      // Looks upward for the cell with the same right edge that starts the merge and takes over
      // its whole record. If none is found, the cell keeps its own record and becomes a merge
      // start all the same.
      for (int32_t above = r - 1; above >= 0; --above) {
        const TTableRow* upper = rows[size_t(above)].Row;
        if (!upper) continue;
        const TRowFormat& up = upper->Format;
        int32_t match = -1;
        for (int32_t k = 0; k < up.ValidCellCount(); ++k)
          if (up.Cells[size_t(k)].RightEdge == cell.RightEdge) match = k;
        if (match >= 0 && up.Cells[size_t(match)].VMergeFirst) {
          cell = up.Cells[size_t(match)];
          changed = true;
          break;
        }
      }
      cell.VMerged = 1;
      cell.VMergeFirst = 1;
      changed = true;
    }
    if (changed) {
      // This happens while the rows are still one table, since the new paragraph will shift the
      // row down by one.
      RecordRowFormats(doc, {row.Row}, {format}, row.First);
      NormalizeTable(doc, row.First);
    }
  }
  // At the first row the new paragraph stands above the table: the way to get text before a
  // table that starts its story.
  InsertParMark(doc, TDocPos{row.First, 0, 0, 0});
  FormatAsCellPars(doc, row.First, row.First, false);
  PlaceCaret(doc, TDocPos{row.First, 0, 0, 0});
}

// Replaces the shared measuring function. With an empty one, DistributeRowsEvenly does nothing and
// MergeCells leaves row heights as they are.
void SetRowGeometrySource(TRowGeometrySource source) { GeometrySource() = std::move(source); }

// Gives the chosen rows one common height from the way they are laid out now. The selected rows
// are taken, or the whole table when that yields none. Without a measuring function it returns
// before changing anything.
void DistributeRowsEvenly(TDoc& doc) {
  const int32_t par = SelectionStartPar(doc);
  if (par >= doc.ParCount() || !IsTablePar(doc, par) || !GeometrySource()) return;
  const std::vector<TRowParSpan> rows = GetTableRowSpans(doc, par);
  std::vector<int32_t> chosen = HasSelection(doc) ? SelectedRowIndexes(doc, rows) : std::vector<int32_t>{};
  if (chosen.empty())
    for (int32_t r = 0; r < int32_t(rows.size()); ++r) chosen.push_back(r);
  int64_t sum = 0;
  int32_t counted = 0;
  int32_t big = 0;
  for (int32_t r : chosen) {
    ++counted;
    const TTableRow* row = rows[size_t(r)].Row;
    TRowGeometry geometry;
    if (!row || !GeometrySource()(doc, *row, geometry)) continue;
    sum += geometry.Height;
    big = std::max(big, geometry.ContentHeight);
  }
  if (counted == 0) return;
  // Adding half the count before dividing rounds to the nearest whole number: heights 20 and 21
  // give (41 + 1) / 2 = 21.
  const int32_t avg = int32_t((sum + counted / 2) / counted);
  // The tallest content sets the lower limit, so that no measured row gets less than its content
  // needs. An average of 300 with content of 340 gives 340.
  const int32_t height = std::max(avg, big);
  std::vector<TTableRow*> changed;
  std::vector<TRowFormat> blocks;
  for (int32_t r : chosen) {
    TTableRow* row = rows[size_t(r)].Row;
    if (!row) continue;
    TRowFormat format = row->Format;
    // The sign of a row's height is kept and just its size replaced: with a common height of 340,
    // a row at -250 becomes -340, and one at 0 becomes 340.
    format.Height = format.Height < 0 ? -height : height;
    changed.push_back(row);
    blocks.push_back(format);
  }
  RecordRowFormats(doc, changed, blocks, rows.front().First);
}

}  // namespace tessarin
