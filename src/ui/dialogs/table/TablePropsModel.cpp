/*
 * Works on copies of a table's row records, taken at construction, and answers which rows, columns
 * and cells the document's selection reaches. The rows, their paragraph spans and their records
 * are kept in parallel, so one row index serves all three. Selection queries turn paragraphs into
 * cell references, TargetCells widens or thins these for merges, and the edit methods then change
 * widths, shading or borders in the records. Cells store only right edges, so changing a width
 * means shifting the edges after it. Border work first builds neighbour lists, because two
 * touching cells each carry a border for the edge they share.
 */
#include "ui/dialogs/table/TablePropsModel.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "document/editing/TableQueries.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/ModelHelpers.h"
#include "document/model/TDoc.h"
#include "document/model/TDocView.h"
#include "document/model/TPar.h"
#include "foundation/FormatRecords.h"

namespace tessarin {

namespace {

// A vertical merge is one first cell plus continuations below it; both have VMerged set, and only
// VMergeFirst tells them apart.
bool IsContinuationCell(const TCellRecord& cell) { return cell.VMerged != 0 && cell.VMergeFirst == 0; }

// The cell of the record whose right edge is the given one, -1 when none.
int32_t CellWithRight(const TRowFormat& record, int32_t right) {
  // Rows may have different numbers of cells, so a merge is followed from row to row by its right
  // edge and not by cell index.
  for (int32_t c = 0; c < record.ValidCellCount(); ++c)
    if (SameWithinTolerance(record.Cells[size_t(c)].RightEdge, right)) return c;
  return -1;
}

// Copies width, kind and colour one by one, leaving anything else in the target record as it was.
void WriteBorderValues(TBorderRecord& target, const TBorderRecord& border) {
  target.Width = border.Width;
  target.Kind = border.Kind;
  target.Color = border.Color;
}

TBorderRecord EmptyBorder() {
  TBorderRecord border;
  border.Kind = NoBorder;
  border.Width = 0;
  border.Color = AutoColor;
  return border;
}

int32_t CellIndexIn(const std::vector<TCellRef>& cells, const TCellRef& cell) {
  const auto it = std::find(cells.begin(), cells.end(), cell);
  return it == cells.end() ? -1 : int32_t(it - cells.begin());
}

// Folds one border into a running summary: an unset summary takes the border, an equal one changes
// nothing, a different one turns it to MixedValue. Callers stop merging once it is mixed, since
// only the kind is overwritten then and the width and colour are left over from the earlier
// border.
void MergeBorderSummary(TBorderRecord& summary, const TBorderRecord& border) {
  if (summary.Kind == UnsetBorderKind) {
    summary = border;
  } else if (CompareBorders(border, summary) != 0) {
    summary.Kind = MixedValue;
  }
}

}  // namespace

// One clipboard for the whole process, created on first use, so borders copied in one run of the
// dialog can be pasted in a later one.
TBorderClipboard& BorderClipboard() {
  static TBorderClipboard clipboard;
  return clipboard;
}

// A cell's left edge is the right edge of the cell before it; the first cell starts at the row's
// own left edge.
int32_t CellLeft(const TRowFormat& record, int32_t cell) {
  return cell <= 0 ? record.LeftEdge : record.Cells[size_t(cell - 1)].RightEdge;
}

int32_t CellWidth(const TRowFormat& record, int32_t cell) { return record.Cells[size_t(cell)].RightEdge - CellLeft(record, cell); }

// Moves the right edge of the cell and of each cell after it. The given cell therefore changes
// width by d, while the later ones keep their widths and slide along.
void ShiftCellEdges(TRowFormat& record, int32_t cell, int32_t d) {
  for (int32_t c = std::max(cell, 0); c < record.ValidCellCount(); ++c) record.Cells[size_t(c)].RightEdge += d;
}

// Builds a label from zero-based indexes, shown one-based. {4} fills the first pattern with 5, {1,
// 2, 3} fills the run pattern with 2 and 4, and {0, 2} has a gap, so the last pattern gets the
// count, 2. The indexes must be ascending for a run to be recognised.
std::u16string RangeLabel(const std::vector<int32_t>& indexes, const char16_t* one, const char16_t* run,
                          const char16_t* many) {
  const auto number = [](int32_t n) {
    const std::string text = std::to_string(n);
    return std::u16string(text.begin(), text.end());
  };
  const auto fill = [&](std::u16string pattern, std::initializer_list<int32_t> values) {
    for (const int32_t value : values) {
      const size_t at = pattern.find(u"%d");
      // A translated or shortened pattern may hold fewer placeholders than there are values; the
      // surplus values are dropped.
      if (at == std::u16string::npos) break;
      pattern.replace(at, 2, number(value));
    }
    return pattern;
  };
  if (indexes.empty()) return {};
  if (indexes.size() == 1) return fill(one, {indexes[0] + 1});
  bool consecutive = true;
  for (size_t k = 1; k < indexes.size() && consecutive; ++k) consecutive = indexes[k] == indexes[k - 1] + 1;
  if (consecutive) return fill(run, {indexes.front() + 1, indexes.back() + 1});
  return fill(many, {int32_t(indexes.size())});
}

// Without a table at the selection all the lists stay empty, which the queries below must cope
// with. Otherwise each row gets exactly one span and one record, in the same order.
TTablePropsModel::TTablePropsModel(TDoc& doc) : FDoc(doc) {
  GetSelectionTableRows(doc, FRows, FTableRange);
  if (FRows.empty()) return;
  const std::vector<TRowParSpan> spans = GetTableRowSpans(doc, FTableRange.Start.Par);
  // Rows keep the order of the table; a row whose row end could not be found keeps no span.
  for (TTableRow* row : FRows) {
    const auto it = std::find_if(spans.begin(), spans.end(), [row](const TRowParSpan& s) { return s.Row == row; });
    // First -1 with Last -2 is an empty span: no paragraph can lie within it, and the negative
    // First makes CellPars and RowRange answer empty.
    FSpans.push_back(it != spans.end() ? *it : TRowParSpan{-1, -2, row});
    FRecords.push_back(row->Format);
  }
}

// The width that percentages refer to, from the best source at hand: a preset value, the laid-out
// area around the table, the page's text width, and last the table's own width. The result is at
// least 1, so it can be used as a divisor.
int32_t TTablePropsModel::AvailableWidth() const {
  if (FAvailable > 0) return FAvailable;
  if (!FSpans.empty() && FSpans[0].Last >= 0 && FSpans[0].Last < FDoc.ParCount()) {
    // Laid out, the table shares the column (or header or footer area) that holds it; the
    // draft views lay out no columns, so there the page's text width stands.
    const uint8_t view = FDoc.View().ViewMode();
    const std::vector<TLine*>& lines = FDoc.Par(FSpans[0].Last).Lines();
    if (view != 1 && view != 2 && !lines.empty() && lines.front() && lines.front()->Box) {
      TBox* table = lines.front()->Box->FindTableBox();
      const TBox* area = table ? table->FindColumnOrHeaderArea() : nullptr;
      if (area && area->InnerWidth() > 0) return area->InnerWidth();
    }
    const TPageParams& page = FDoc.PageSectionOfPar(FSpans[0].Last).PageParams;
    const int32_t width = page.PageWidth - page.LeftMargin - page.RightMargin;
    if (width > 0) return width;
  }
  return std::max(TableWidth(), 1);
}

// The leftmost edge over all rows, as rows may be indented differently; 0 when there are no rows,
// so that INT32_MAX does not escape.
int32_t TTablePropsModel::TableLeft() const {
  int32_t left = INT32_MAX;
  for (const TRowFormat& record : FRecords) left = std::min(left, record.LeftEdge);
  return FRecords.empty() ? 0 : left;
}

// Measured from the leftmost row start to the rightmost row end, which may belong to different
// rows: rows running 0 to 5000 and 200 to 5400 give 5400.
int32_t TTablePropsModel::TableWidth() const {
  const int32_t left = TableLeft();
  int32_t width = 0;
  for (const TRowFormat& record : FRecords) {
    const int32_t n = record.ValidCellCount();
    if (n > 0) width = std::max(width, record.Cells[size_t(n - 1)].RightEdge - left);
  }
  return width;
}

int32_t TTablePropsModel::RowOfPar(int32_t par) const {
  for (size_t r = 0; r < FSpans.size(); ++r)
    if (par >= FSpans[r].First && par <= FSpans[r].Last) return int32_t(r);
  return -1;
}

std::vector<int32_t> TTablePropsModel::CellPars(int32_t row) const {
  if (row < 0 || size_t(row) >= FSpans.size() || FSpans[size_t(row)].First < 0) return {};
  return GetRowCellPars(FDoc, FSpans[size_t(row)]);
}

// The range stays blank when the row has no span or the cell has no paragraph; the row and cell
// numbers are still set.
TCellRef TTablePropsModel::Ref(int32_t row, int32_t cell) const {
  TCellRef ref{row, cell, {}};
  const std::vector<int32_t> pars = CellPars(row);
  if (cell >= 0 && size_t(cell) < pars.size()) GetCellRange(FDoc, pars[size_t(cell)], ref.Range);
  return ref;
}

TDocRange TTablePropsModel::RowRange(int32_t row) const {
  TDocRange range{};
  if (row < 0 || size_t(row) >= FSpans.size() || FSpans[size_t(row)].First < 0) return range;
  GetRowRange(FDoc, FSpans[size_t(row)].First, range);
  return range;
}

// The row must be a valid index; only the cell number is checked here.
bool TTablePropsModel::IsContinuation(int32_t row, int32_t cell) const {
  const TRowFormat& record = FRecords[size_t(row)];
  return cell >= 0 && cell < record.ValidCellCount() && IsContinuationCell(record.Cells[size_t(cell)]);
}

// With no selection this is the caret's cell. Otherwise the selection is split by rows and then by
// cells, and the start paragraph of each piece names its cell. The result is empty when only row
// ends or text outside the table are covered.
std::vector<TCellRef> TTablePropsModel::SelectedCells() const {
  std::vector<TCellRef> cells;
  const auto add = [&](int32_t par) {
    const int32_t row = RowOfPar(par);
    if (row < 0 || IsRowEndPar(FDoc, par)) return;
    const int32_t cell = GetCellIndex(FDoc, par);
    // The document's cell index is checked against the copied record, since later code indexes the
    // record's cells with it unchecked.
    if (cell < 0 || cell >= FRecords[size_t(row)].ValidCellCount()) return;
    const TCellRef ref = Ref(row, cell);
    if (CellIndexIn(cells, ref) < 0) cells.push_back(ref);
  };
  if (!HasSelection(FDoc)) {
    add(FDoc.Caret().Par);
    return cells;
  }
  TFragmentPtr rows = SplitFragmentByRows(FDoc, FDoc.Selection());
  if (!rows) return cells;
  SplitFragmentByCells(FDoc, *rows);
  for (int32_t r = 0; r < rows->Count(); ++r) add(rows->GetRange(r).Start.Par);
  return cells;
}

std::vector<TCellRef> TTablePropsModel::WholeTable() const {
  std::vector<TCellRef> cells;
  for (size_t r = 0; r < FRecords.size(); ++r)
    for (int32_t c = 0; c < FRecords[r].ValidCellCount(); ++c) cells.push_back(Ref(int32_t(r), c));
  return cells;
}

// A row counts as soon as a selection range touches one of its paragraphs, and is listed once
// however many ranges touch it.
std::vector<int32_t> TTablePropsModel::EditedRows() const {
  std::vector<int32_t> rows;
  if (!HasSelection(FDoc)) {
    const int32_t row = RowOfPar(FDoc.Caret().Par);
    if (row >= 0) rows.push_back(row);
    return rows;
  }
  const TCompoundFragment& selection = FDoc.Selection();
  for (size_t r = 0; r < FSpans.size(); ++r) {
    for (int32_t k = 0; k < selection.Count(); ++k) {
      const TDocRange& range = selection.GetRange(k);
      // A range that ends before the first character of a paragraph does not include that
      // paragraph: from paragraph 8 to offset 0 of paragraph 12, the last one covered is 11.
      // Without this the row below the selection would be edited too.
      const bool endsAtStart = range.Finish.Offset == 0 && range.Finish.Par > range.Start.Par;
      const int32_t last = endsAtStart ? range.Finish.Par - 1 : range.Finish.Par;
      if (range.Start.Par <= FSpans[r].Last && last >= FSpans[r].First) {
        rows.push_back(int32_t(r));
        break;
      }
    }
  }
  return rows;
}

// Lists the distinct left and right edge pairs found in the rows, sorted by left edge and then by
// right edge. In a table whose rows do not line up, columns can overlap: cells 0-1000 and
// 1000-2000 above one cell 0-2000 give three columns, 0-1000, 0-2000 and 1000-2000.
std::vector<std::pair<int32_t, int32_t>> TTablePropsModel::Columns() const {
  std::vector<std::pair<int32_t, int32_t>> columns;
  // Goes from the bottom row up; of extents equal within the tolerance the first one met is kept,
  // so the lowest row decides the exact numbers.
  for (auto record = FRecords.rbegin(); record != FRecords.rend(); ++record) {
    for (int32_t c = 0; c < record->ValidCellCount(); ++c) {
      const std::pair<int32_t, int32_t> extent{CellLeft(*record, c), record->Cells[size_t(c)].RightEdge};
      auto at = columns.end();
      bool known = false;
      for (auto it = columns.begin(); it != columns.end(); ++it) {
        const int32_t b = ToleranceDiff(extent.first, it->first);
        const int32_t d = ToleranceDiff(extent.second, it->second);
        if (b == 0 && d == 0) {
          known = true;
          break;
        }
        if (b < 0 || (b == 0 && d < 0)) {
          at = it;
          break;
        }
      }
      if (!known) columns.insert(at, extent);
    }
  }
  return columns;
}

// Matches both edges of each selected cell against the column list; the set keeps the answer
// ascending and free of duplicates.
std::vector<int32_t> TTablePropsModel::SelectedColumns() const {
  const std::vector<std::pair<int32_t, int32_t>> columns = Columns();
  std::set<int32_t> found;
  for (const TCellRef& cell : SelectedCells()) {
    const TRowFormat& record = FRecords[size_t(cell.Row)];
    const int32_t left = CellLeft(record, cell.Cell);
    const int32_t right = record.Cells[size_t(cell.Cell)].RightEdge;
    for (int32_t k = int32_t(columns.size()) - 1; k >= 0; --k) {
      if (SameWithinTolerance(columns[size_t(k)].first, left) && SameWithinTolerance(columns[size_t(k)].second, right)) {
        found.insert(k);
        break;
      }
    }
  }
  // With no cell selected the first column stands in, so callers always get at least one index.
  if (found.empty()) return {0};
  return {found.begin(), found.end()};
}

// An empty request means the selected columns. The cells come out row by row, which SetCellWidths
// relies on.
std::vector<TCellRef> TTablePropsModel::ColumnCells(const std::vector<int32_t>& wanted) const {
  const std::vector<std::pair<int32_t, int32_t>> columns = Columns();
  const std::vector<int32_t> chosen = wanted.empty() ? SelectedColumns() : wanted;
  std::vector<TCellRef> cells;
  for (size_t r = 0; r < FRecords.size(); ++r) {
    const TRowFormat& record = FRecords[r];
    for (int32_t c = 0; c < record.ValidCellCount(); ++c) {
      const int32_t left = CellLeft(record, c);
      const int32_t right = record.Cells[size_t(c)].RightEdge;
      for (const int32_t k : chosen) {
        if (k < 0 || size_t(k) >= columns.size()) continue;
        if (SameWithinTolerance(columns[size_t(k)].first, left) && SameWithinTolerance(columns[size_t(k)].second, right)) {
          cells.push_back(Ref(int32_t(r), c));
          break;
        }
      }
    }
  }
  return cells;
}

// The cells an edit applies to, falling back to the whole table when the selection names none.
// Without merges, continuations are dropped, so each merge counts once through its first cell;
// with merges, the continuations below a chosen first cell are added.
std::vector<TCellRef> TTablePropsModel::TargetCells(bool withMerges, bool wholeTable) const {
  std::vector<TCellRef> cells = wholeTable ? WholeTable() : SelectedCells();
  if (cells.empty()) cells = WholeTable();
  if (!withMerges) {
    std::erase_if(cells, [this](const TCellRef& c) { return IsContinuation(c.Row, c.Cell); });
    return cells;
  }
  std::vector<TCellRef> added;
  for (const TCellRef& cell : cells) {
    const TCellRecord& record = FRecords[size_t(cell.Row)].Cells[size_t(cell.Cell)];
    if (!record.VMergeFirst) continue;
    for (int32_t r = cell.Row + 1; size_t(r) < FRecords.size(); ++r) {
      const int32_t below = CellWithRight(FRecords[size_t(r)], record.RightEdge);
      // A row without a matching edge, or a cell that is not a continuation, ends the merge. A new
      // merge starting right below is therefore not swallowed.
      if (below < 0 || !IsContinuation(r, below)) break;
      added.push_back(Ref(r, below));
    }
  }
  for (const TCellRef& cell : added)
    if (CellIndexIn(cells, cell) < 0) cells.push_back(cell);
  // Added continuations were appended at the end; sorting restores the row and cell order.
  std::sort(cells.begin(), cells.end(),
            [](const TCellRef& a, const TCellRef& b) { return a.Row != b.Row ? a.Row < b.Row : a.Cell < b.Cell; });
  return cells;
}

// Header rows must form one block from the top of the table, so the rows must be consecutive and
// either begin with row 0 or follow a row that is already a header.
bool TTablePropsModel::HeaderRowAllowed(const std::vector<int32_t>& rows) const {
  if (rows.empty()) return false;
  for (size_t k = 1; k < rows.size(); ++k)
    if (rows[k] != rows[k - 1] + 1) return false;
  return rows.front() == 0 || FRecords[size_t(rows.front() - 1)].HeaderRow != 0;
}

// True when there is no single cell to aim at: the whole table is selected, the selection holds
// only row ends, or the caret stands at a row end.
bool TTablePropsModel::OnlyWholeTableTarget() const {
  if (GetTableSelectionKind(FDoc) == TableSelectionKind::WholeTable) return true;
  if (HasSelection(FDoc)) return SelectionHasOnlyRowEnds(FDoc);
  return IsRowEndPar(FDoc, FDoc.Caret().Par);
}

// Stretches the table about its left edge, which stays put: with left 100 and factor 1.5 an edge
// at 1100 goes to 1600. Every edge is scaled from its own position and not from the cell before
// it, so rounding errors do not add up along a row.
void TTablePropsModel::ScaleTable(double factor) {
  const int32_t left = TableLeft();
  const float f = float(factor);
  const auto scaled = [&](int32_t x) { return int32_t(std::lround(float(x - left) * f)) + left; };
  for (TRowFormat& record : FRecords) {
    record.LeftEdge = scaled(record.LeftEdge);
    for (int32_t c = 0; c < record.ValidCellCount(); ++c) record.Cells[size_t(c)].RightEdge = scaled(record.Cells[size_t(c)].RightEdge);
  }
}

void TTablePropsModel::MoveTable(int32_t delta) {
  for (TRowFormat& record : FRecords) {
    record.LeftEdge += delta;
    ShiftCellEdges(record, 0, delta);
  }
}

// Takes the cells grouped by row, since each run with the same row is handled as one unit. An
// absolute value sets each width and lets the row grow or shrink. A percentage, in tenths, is
// shared out within the row, with the other cells giving or taking the difference.
void TTablePropsModel::SetCellWidths(const std::vector<TCellRef>& cells, int32_t value, bool percent) {
  const int32_t tableWidth = TableWidth();
  size_t start = 0;
  while (start < cells.size()) {
    size_t end = start;
    while (end < cells.size() && cells[end].Row == cells[start].Row) ++end;
    TRowFormat& record = FRecords[size_t(cells[start].Row)];
    const int32_t n = record.ValidCellCount();
    std::vector<int32_t> group;
    for (size_t k = start; k < end; ++k)
      if (cells[k].Cell < n) group.push_back(cells[k].Cell);
    const auto inGroup = [&](int32_t c) { return std::find(group.begin(), group.end(), c) != group.end(); };
    if (!percent) {
      for (auto g = group.rbegin(); g != group.rend(); ++g) ShiftCellEdges(record, *g, -(CellWidth(record, *g) - value));
    } else if (!group.empty() && n > 0) {
      const int32_t k = int32_t(group.size());
      // The value applies to each cell of the group: in a table 9000 wide, two cells at 250 (25
      // percent) share 4500, thus 2250 each. The 64-bit product keeps wide tables from
      // overflowing.
      const int64_t share = int64_t(tableWidth) * k * value / 1000;
      // The group may take at most what remains once every other cell of the row is down to
      // MinCellWidth.
      const int64_t room = int64_t(record.Cells[size_t(n - 1)].RightEdge) - record.LeftEdge - int64_t(n - k) * MinCellWidth;
      const int32_t each = int32_t(std::min(room, share) / k);
      for (const int32_t g : group) {
        int32_t d = each - CellWidth(record, g);
        ShiftCellEdges(record, g, d);
        for (int32_t j = g + 1; j < n && d != 0; ++j) {
          if (inGroup(j)) continue;
          if (d < 0) {
            // A shrinking cell hands its whole surplus to the next cell outside the group, which
            // moves the following edges back to where they were.
            ShiftCellEdges(record, j, -d);
            d = 0;
          } else {
            // A growing cell takes from the cells to its right first, each only down to
            // MinCellWidth. If 300 is needed and the neighbour can spare 200, the remaining 100 is
            // asked of the next one.
            const int32_t e = std::max(std::min(d, CellWidth(record, j) - MinCellWidth), 0);
            d -= e;
            ShiftCellEdges(record, j, -e);
          }
        }
        // What the right side could not give is taken from the left, nearest cell first; the cells
        // in between, the grown one included, slide left.
        for (int32_t j = g - 1; j >= 0 && d > 0; --j) {
          if (inGroup(j)) continue;
          const int32_t e = std::max(std::min(d, CellWidth(record, j) - MinCellWidth), 0);
          d -= e;
          ShiftCellEdges(record, j, -e);
        }
      }
    }
    start = end;
  }
}

// Row shading is first handed down to the cells that have none of their own and then cleared.
// Otherwise cells outside the selection would lose their colour with the row's, or a cell set to
// NoShading would still fall under it.
void TTablePropsModel::SetShading(const std::vector<TCellRef>& cells, int32_t color) {
  for (const TCellRef& cell : cells) {
    TRowFormat& record = FRecords[size_t(cell.Row)];
    if (record.Shading == NoShading) continue;
    for (int32_t c = 0; c < record.ValidCellCount(); ++c)
      if (record.Cells[size_t(c)].Shading == NoShading) record.Cells[size_t(c)].Shading = record.Shading;
    record.Shading = NoShading;
  }
  for (const TCellRef& cell : cells) FRecords[size_t(cell.Row)].Cells[size_t(cell.Cell)].Shading = color;
}

// The first and last row of the vertical merge the cell belongs to, or its own row twice. For a
// merge over rows 2 to 4, asking at row 3 walks up to 2 and down to 4.
std::pair<int32_t, int32_t> TTablePropsModel::CellRowSpan(int32_t row, int32_t cell) const {
  const TCellRecord& record = FRecords[size_t(row)].Cells[size_t(cell)];
  int32_t first = row, last = row;
  // Only a continuation looks upward; a first cell must not run into another merge that ends right
  // above it.
  if (IsContinuationCell(record)) {
    for (int32_t r = row - 1; r >= 0; --r) {
      const int32_t above = CellWithRight(FRecords[size_t(r)], record.RightEdge);
      if (above < 0 || !FRecords[size_t(r)].Cells[size_t(above)].VMerged) break;
      first = r;
      if (FRecords[size_t(r)].Cells[size_t(above)].VMergeFirst) break;
    }
  }
  if (record.VMerged) {
    for (int32_t r = row + 1; size_t(r) < FRecords.size(); ++r) {
      const int32_t below = CellWithRight(FRecords[size_t(r)], record.RightEdge);
      if (below < 0 || !IsContinuation(r, below)) break;
      last = r;
    }
  }
  return {first, last};
}

// For each cell, lists which others of the same vector touch it on each side. The numbers are
// positions in the vector passed in, so lists made for the target and for the whole table cannot
// be mixed. Continuations get empty lists; their merge's first cell, whose span covers all its
// rows, speaks for them.
std::vector<TCellNeighbors> TTablePropsModel::CellNeighbors(const std::vector<TCellRef>& cells) const {
  struct TInfo {
    int32_t First, Last, Left, Right;
    bool Continuation;
  };
  std::vector<TInfo> infos;
  std::map<int32_t, std::vector<int32_t>> byRow;  // every row a cell's span covers
  for (size_t i = 0; i < cells.size(); ++i) {
    const TRowFormat& record = FRecords[size_t(cells[i].Row)];
    const auto [first, last] = CellRowSpan(cells[i].Row, cells[i].Cell);
    infos.push_back({first, last, CellLeft(record, cells[i].Cell), record.Cells[size_t(cells[i].Cell)].RightEdge,
                     IsContinuation(cells[i].Row, cells[i].Cell)});
    for (int32_t r = first; r <= last; ++r) byRow[r].push_back(int32_t(i));
  }
  std::vector<TCellNeighbors> result(cells.size());
  for (size_t i = 0; i < cells.size(); ++i) {
    const TInfo& c = infos[i];
    if (c.Continuation) continue;
    std::set<int32_t> candidates;
    // One row beyond the span on either side is enough, as a neighbour either shares a row or
    // adjoins the span.
    for (int32_t r = c.First - 1; r <= c.Last + 1; ++r) {
      const auto it = byRow.find(r);
      if (it != byRow.end()) candidates.insert(it->second.begin(), it->second.end());
    }
    for (const int32_t j : candidates) {
      if (size_t(j) == i) continue;
      const TInfo& o = infos[size_t(j)];
      const bool spansOverlap = o.First <= c.Last && o.Last >= c.First;
      if (!o.Continuation && spansOverlap) {
        if (SameWithinTolerance(o.Right, c.Left)) result[i].Add(BorderSide::Left, j);
        else if (SameWithinTolerance(o.Left, c.Right)) result[i].Add(BorderSide::Right, j);
      }
      // Cells above and below need a real horizontal overlap. For a cell 1000-2000 one at
      // 1500-2500 counts, but one at 2000-3000 only meets it at the corner and does not.
      const bool extentsOverlap = (o.Left <= c.Left && o.Right >= c.Right) || (o.Left >= c.Left && o.Left < c.Right) ||
                                  (o.Right > c.Left && o.Right <= c.Right);
      if (extentsOverlap) {
        if (c.First == o.Last + 1) result[i].Add(BorderSide::Top, j);
        else if (c.Last + 1 == o.First) result[i].Add(BorderSide::Bottom, j);
      }
    }
  }
  return result;
}

// Sums up the target's borders in six slots: four outer sides and two inner directions. A side is
// inner when another target cell touches it. The neighbours for the values come from the whole
// table, since the border on an edge may be stored in a cell outside the target.
TTablePropsModel::TBorderSummary TTablePropsModel::SummarizeBorders(bool wholeTableTarget) const {
  TBorderSummary summary;
  for (TBorderRecord& border : summary.Borders) border.Kind = UnsetBorderKind;
  const std::vector<TCellRef> target = TargetCells(false, wholeTableTarget);
  const std::vector<TCellRef> whole = TargetCells(true, true);
  const std::vector<TCellNeighbors> nt = CellNeighbors(target);
  const std::vector<TCellNeighbors> nw = CellNeighbors(whole);
  for (const TCellNeighbors& n : nt) {
    if (n.Has(BorderSide::Top) || n.Has(BorderSide::Bottom)) summary.PreviewRows = 2;
    if (n.Has(BorderSide::Left) || n.Has(BorderSide::Right)) summary.PreviewColumns = 2;
  }
  for (size_t i = 0; i < target.size(); ++i) {
    const int32_t w = CellIndexIn(whole, target[i]);
    const TCellRecord& cell = FRecords[size_t(target[i].Row)].Cells[size_t(target[i].Cell)];
    for (int32_t side = 0; side < 4; ++side) {
      const bool inside = nt[i].Has(side);
      const int32_t kind = inside ? (side == BorderSide::Left || side == BorderSide::Right ? BorderKind::InsideV : BorderKind::InsideH)
                                  : side;
      TBorderRecord& into = summary.Borders[size_t(kind)];
      if (into.Kind == MixedValue) continue;
      const TBorderRecord& border = cell.Borders[size_t(side)];
      const std::vector<int32_t>* neighbors = w >= 0 && nw[size_t(w)].Has(side) ? &nw[size_t(w)].Lists[size_t(side)] : nullptr;
      if (!neighbors) {
        MergeBorderSummary(into, border);
        continue;
      }
      // Opposite sides are two apart in the numbering, so side 1 faces side 3 and side 3 faces
      // side 1.
      const int32_t facing = (side + 2) % 4;
      for (const int32_t n : *neighbors) {
        const TCellRef& other = whole[size_t(n)];
        const TBorderRecord& theirs = FRecords[size_t(other.Row)].Cells[size_t(other.Cell)].Borders[size_t(facing)];
        // Where two cells share an edge, the one that ranks higher in CompareBorders is taken; on
        // a tie the values are the same.
        MergeBorderSummary(into, CompareBorders(border, theirs) >= 0 ? border : theirs);
        if (into.Kind == MixedValue) break;
      }
    }
  }
  return summary;
}

// Updates the border that neighbour n keeps for an edge shared with a changed cell. Its side may
// also run along cells outside the target, so it is overwritten freely only if the target covers
// that side; otherwise it changes only where it would outrank the new border.
void TTablePropsModel::SetNeighborBorder(const TCellRef& n, const TCellNeighbors& neighbors, int32_t side,
                                         const TBorderRecord& border, const std::vector<TCellRef>& whole,
                                         const std::vector<TCellRef>& target, bool wholeTableTarget) {
  if (wholeTableTarget) {
    WriteBorderValues(BorderOf(n, side), border);
    return;
  }
  const std::vector<int32_t>& along = neighbors.Lists[size_t(side)];
  bool allInTarget = true;
  int32_t minLeft = INT32_MAX, maxRight = INT32_MIN;
  for (const int32_t a : along) {
    const TCellRef& cell = whole[size_t(a)];
    if (CellIndexIn(target, cell) < 0) allInTarget = false;
    const TRowFormat& record = FRecords[size_t(cell.Row)];
    minLeft = std::min(minLeft, CellLeft(record, cell.Cell));
    maxRight = std::max(maxRight, record.Cells[size_t(cell.Cell)].RightEdge);
  }
  // A first or last cell of a row can stick out past the cells along its side, and that part is
  // not the target's to change. The check for an empty list keeps the starting values of minLeft
  // and maxRight out of the comparison.
  if (allInTarget && (side == BorderSide::Top || side == BorderSide::Bottom) && !along.empty()) {
    const TRowFormat& record = FRecords[size_t(n.Row)];
    if (n.Cell == 0 && ToleranceDiff(CellLeft(record, n.Cell), minLeft) < 0) allInTarget = false;
    if (n.Cell == record.ValidCellCount() - 1 && ToleranceDiff(record.Cells[size_t(n.Cell)].RightEdge, maxRight) > 0)
      allInTarget = false;
  }
  if (allInTarget) {
    WriteBorderValues(BorderOf(n, side), border);
    return;
  }
  // A new border that ranks at least as high already prevails on the shared edge, so the
  // neighbour's own may stay.
  if (CompareBorders(border, BorderOf(n, side)) >= 0) return;
  const int32_t facing = (side + 2) % 4;
  for (const int32_t a : along)
    if (CompareBorders(border, BorderOf(whole[size_t(a)], facing)) > 0) return;
  WriteBorderValues(BorderOf(n, side), border);
}

// Each bit of remove and set stands for one of the six border slots, and remove wins when both are
// set. The neighbour lists of the target decide whether a side is outer or inner, those of the
// whole table which facing borders must follow.
void TTablePropsModel::ApplyBorders(uint32_t remove, uint32_t set, bool paste, bool wholeTableTarget,
                                    const TBorderRecord& chosen) {
  const std::vector<TCellRef> whole = TargetCells(true, true);
  const std::vector<TCellRef> target = wholeTableTarget ? whole : TargetCells(true, false);
  const std::vector<TCellNeighbors> nw = CellNeighbors(whole);
  const std::vector<TCellNeighbors> nt = wholeTableTarget ? nw : CellNeighbors(target);
  const TBorderClipboard& clipboard = BorderClipboard();
  // Both loops run downward, and where two cells write the same edge the later write stands, so
  // the order affects the result.
  for (int32_t i = int32_t(target.size()) - 1; i >= 0; --i) {
    const TCellRef& t = target[size_t(i)];
    const int32_t w = CellIndexIn(whole, t);
    const TCellNeighbors empty;
    const TCellNeighbors& mine = nt[size_t(i)];
    const TCellNeighbors& around = w >= 0 ? nw[size_t(w)] : empty;
    for (int32_t k = 5; k >= 0; --k) {
      const uint32_t bit = 1u << k;
      if (((remove | set) & bit) == 0) continue;
      TBorderRecord border = chosen;
      // Only the width and colour of the chosen border count when setting; the kind is always a
      // single line.
      border.Kind = SingleBorder;
      if ((remove & bit) != 0 || (paste && clipboard.Borders[size_t(k)].Kind == NoBorder)) {
        border = EmptyBorder();
      } else if (paste) {
        // A negative kind on the clipboard holds no definite border, so that slot is left as it
        // is.
        if (clipboard.Borders[size_t(k)].Kind < 0) continue;
        border = clipboard.Borders[size_t(k)];
      }
      // Writes the side of t and the facing sides of its whole-table neighbours there.
      const auto put = [&](int32_t side) {
        WriteBorderValues(BorderOf(t, side), border);
        const int32_t facing = (side + 2) % 4;
        for (const int32_t n : around.Lists[size_t(side)])
          SetNeighborBorder(whole[size_t(n)], nw[size_t(n)], facing, border, whole, target, wholeTableTarget);
      };
      if (k < 4) {
        // An outer slot applies only where no other target cell lies on that side; the two inner
        // slots below take the opposite case.
        if (!mine.Has(k)) put(k);
      } else if (k == BorderKind::InsideH) {
        if (mine.Has(BorderSide::Top)) put(BorderSide::Top);
        if (mine.Has(BorderSide::Bottom)) put(BorderSide::Bottom);
      } else {
        if (mine.Has(BorderSide::Left)) put(BorderSide::Left);
        if (mine.Has(BorderSide::Right)) put(BorderSide::Right);
      }
    }
  }
}

}  // namespace tessarin
