// Inserting rows, columns and cells, deleting them, and the row and column borders the mouse
// adds to a table.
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

// Adds the rows after the table's last row, with that row as the pattern, and hands on the result
// of AddRows. A table without rows, or a count of zero or less, gives -1 and changes nothing.
int32_t AppendTableRows(TDoc& doc, int32_t par, int32_t count) {
  const std::vector<TRowParSpan> rows = GetTableRowSpans(doc, par);
  if (rows.empty() || count <= 0) return -1;
  return AddRows(doc, rows.back(), -1, rows.back().Last, count);
}

void InsertRows(TDoc& doc, bool above) {
  const int32_t par = SelectionStartPar(doc);
  // The range test comes first because the queries clamp a paragraph index beyond the document, so
  // IsTablePar alone would answer for a different paragraph.
  if (par >= doc.ParCount() || !IsTablePar(doc, par)) return;
  std::vector<TRowParSpan> rows = GetTableRowSpans(doc, par);
  const std::vector<int32_t> selected = SelectedRowIndexes(doc, rows);
  if (selected.empty()) return;
  // Runs of consecutive rows, worked from the last so that earlier positions stay valid.
  std::vector<std::pair<int32_t, int32_t>> runs;
  // Selected rows 1, 2 and 4 become the runs (1,2) and (4,4). Two rows then go in next to the
  // first run and one next to the second, so separate parts of the selection are not treated as
  // one block.
  for (int32_t r : selected) {
    if (!runs.empty() && runs.back().second + 1 == r) {
      runs.back().second = r;
    } else {
      runs.push_back({r, r});
    }
  }
  const int32_t tableFirst = rows.front().First;
  int32_t caretPar = -1;
  {
    // The flag is held in an inner scope, so it is released before NormalizeTable is called below.
    // The paragraph of the first row is kept in tableFirst because the spans in rows are out of
    // date by then.
    TPushedState noNormalization(doc.State(), TableState::NoTableNormalization);
    for (size_t i = runs.size(); i-- > 0;) {
      const auto [first, last] = runs[i];
      const int32_t count = last - first + 1;
      if (above) {
        // Above a run, its first row is the pattern and the new rows go before it. Below a run,
        // its last row is the pattern and they go before the next row, or at the table end, given
        // as -1, when there is none. The topmost run is handled last, so its result is the caret
        // paragraph that remains.
        caretPar = AddRows(doc, rows[size_t(first)], rows[size_t(first)].First, rows.back().Last, count);
      } else {
        const bool atEnd = last + 1 == int32_t(rows.size());
        caretPar = AddRows(doc, rows[size_t(last)], atEnd ? -1 : rows[size_t(last + 1)].First, rows.back().Last, count);
      }
    }
  }
  NormalizeTable(doc, tableFirst);
  // The new row's paragraph was found before normalisation, which can delete rows, so the index is
  // limited to the last paragraph.
  if (caretPar >= 0) PlaceCaret(doc, TDocPos{std::min(caretPar, doc.ParCount() - 1), 0, 0, 0});
}

// Works in two phases. First it finds the number of columns, the edge, the width and an insertion
// index per row without touching the document; then it inserts the cells and records the row
// formats. With checkOnly it stops between the two, so true then means that the insertion is
// possible. False means no table or row was found, or a row would exceed the cell limit.
bool InsertColumns(TDoc& doc, bool left, const std::vector<int32_t>& cellPars, bool checkOnly) {
  // With cellPars the work is confined to the row of the first paragraph in the list, and the list
  // stands in for the selection. Without it the selection is used and the whole table is the
  // target.
  const int32_t par = cellPars.empty() ? SelectionStartPar(doc) : cellPars.front();
  if (par >= doc.ParCount() || !IsTablePar(doc, par)) return false;
  std::vector<TRowParSpan> rows = GetTableRowSpans(doc, par);
  if (rows.empty()) return false;

  // The target rows, and whether the cells go at the rows' ends.
  std::vector<int32_t> targets;
  if (!cellPars.empty()) {
    targets.push_back(RowIndexOf(rows, par));
  } else {
    for (int32_t r = 0; r < int32_t(rows.size()); ++r) targets.push_back(r);
  }
  std::vector<int32_t> selectedCells = cellPars.empty() ? GetSelectedCells(doc) : cellPars;
  // A selection that begins on a row-end paragraph asks for columns at the ends of the rows. This
  // must be read before the row ends are removed from the list, and a list that is empty after the
  // removal means the same.
  bool atRowEnd = !selectedCells.empty() && IsRowEndPar(doc, selectedCells.front());
  selectedCells.erase(std::remove_if(selectedCells.begin(), selectedCells.end(),
                                     [&](int32_t p) { return IsRowEndPar(doc, p); }),
                      selectedCells.end());
  if (selectedCells.empty()) atRowEnd = true;

  // How many columns, and at which edge.
  int32_t n = 1;
  bool haveEdge = false;
  int32_t x = 0;
  if (!atRowEnd) {
    const int32_t firstRow = RowIndexOf(rows, selectedCells.front());
    std::vector<int32_t> inFirstRow;
    for (int32_t p : selectedCells)
      if (RowIndexOf(rows, p) == firstRow) inFirstRow.push_back(p);
    // The cells in the first selected row set the number of columns: three selected cells there
    // give three new columns, however many rows the selection covers. A bare caret gives one.
    const bool wholeCells = HasSelection(doc) || !cellPars.empty();
    n = wholeCells ? int32_t(inFirstRow.size()) : 1;
    int32_t l = 0, r = 0;
    // Going left, the edge is the left side of the first of these cells; going right, it is the
    // right side of the last. NoCellEdge means the row's format has no record for that cell, and
    // the columns then go to the row ends.
    GetCellEdges(doc, left ? inFirstRow.front() : inFirstRow.back(), l, r);
    x = left ? l : r;
    haveEdge = l != NoCellEdge;
    if (!haveEdge) atRowEnd = true;
  }

  // Width: the narrowest cell that starts (left) or ends (right) at the edge.
  int32_t width = 0;
  // Edges are compared exactly here, unlike in the border functions below, which allow a small
  // slack. A row whose edge is off by one unit does not match, and the plan leaves it out.
  const auto edgeCell = [&](const TRowFormat& format) {
    for (int32_t c = 0; c < format.ValidCellCount(); ++c) {
      if (left ? CellLeftEdge(format, c) == x : format.Cells[size_t(c)].RightEdge == x) return c;
    }
    return -1;
  };
  if (!atRowEnd) {
    // If the matching cells are 2000 wide in one row and 1200 in another, the new cells are 1200
    // wide in both rows, so the new columns keep straight edges.
    for (int32_t r : targets) {
      if (r < 0 || !rows[size_t(r)].Row) continue;
      const TRowFormat& format = rows[size_t(r)].Row->Format;
      const int32_t c = edgeCell(format);
      if (c < 0) continue;
      const int32_t w = format.Cells[size_t(c)].RightEdge - CellLeftEdge(format, c);
      if (width == 0 || w < width) width = w;
    }
  }
  // Reached when the cells go at the row ends or when no usable width was found. The last cell of
  // the first row then gives the width, and 1440 is used if that row has no record or no cells.
  if (width <= 0) {
    const TRowFormat& first = rows.front().Row ? rows.front().Row->Format : TRowFormat{};
    const int32_t count = first.ValidCellCount();
    width = count > 0 ? first.Cells[size_t(count - 1)].RightEdge - CellLeftEdge(first, count - 1) : 1440;
  }

  // The insertion index of each target row; a row without an edge at x gets nothing.
  std::vector<std::pair<int32_t, int32_t>> plan;  // row, index
  for (int32_t r : targets) {
    if (r < 0 || !rows[size_t(r)].Row) continue;
    const TRowFormat& format = rows[size_t(r)].Row->Format;
    int32_t index = format.ValidCellCount();
    if (!atRowEnd) {
      const int32_t c = edgeCell(format);
      if (c < 0) continue;
      index = left ? c : c + 1;
    }
    // The limit is tested for the target rows before the first change, so a refusal leaves the
    // document as it was. Under checkOnly the message is held back, which lets InsertCells test
    // several groups and show it once.
    if (format.ValidCellCount() + n > MaxTableCells) {
      if (!checkOnly) TableEditSteps().ShowInformation(ColumnLimitText);
      return false;
    }
    plan.emplace_back(r, index);
  }
  if (checkOnly) return true;

  std::vector<TTableRow*> changedRows;
  std::vector<TRowFormat> formats;
  {
    TPushedState noNormalization(doc.State(), TableState::NoTableNormalization);
    // Rows are worked from the bottom because the spans in rows were read before the first
    // insertion. Inserting into a lower row leaves the paragraph numbers of the rows above
    // unchanged.
    for (size_t i = plan.size(); i-- > 0;) {
      const auto [r, index] = plan[i];
      const TRowParSpan& row = rows[size_t(r)];
      const std::vector<int32_t> cells = GetRowCellPars(doc, row);
      const int32_t count = row.Row->Format.ValidCellCount();
      // The neighbouring cell whose formats the new ones take.
      const int32_t neighbour = std::clamp(left && !atRowEnd ? index : index - 1, 0, std::max(count - 1, 0));
      // The formats come from the neighbour's last paragraph, the one that holds its cell end.
      // That is the paragraph before the next cell, or the one before the row end when the
      // neighbour is the last cell.
      int32_t lastOfNeighbour = row.Last - 1;
      if (neighbour + 1 < int32_t(cells.size())) lastOfNeighbour = cells[size_t(neighbour + 1)] - 1;
      if (cells.empty()) lastOfNeighbour = row.Last;
      const TPar& source = doc.Par(std::max(lastOfNeighbour, row.First));
      const TNewCell cell{CharFormatAtOffset(source, std::max(source.Length() - 1, 0)), CellParFormat(source.Format())};
      TMemory content;
      // Each new cell is one paragraph: a character format, a cell-end tag and a separator that
      // carries the paragraph format. The number passed on to InsertRowsContent must match the
      // separators written, here n.
      for (int32_t k = 0; k < n; ++k) {
        AppendCharFormat(content, cell.CharFormat);
        AppendTag(content, TagKinds::CellEnd, 0);
        AppendFragmentSeparator(content, &cell.ParFormat);
      }
      // The content goes in front of the cell now at the index, or in front of the row-end
      // paragraph when the index is past the last cell, so the row end stays last in its row.
      const int32_t at = index < int32_t(cells.size()) ? cells[size_t(index)] : row.Last;
      InsertRowsContent(doc, TDocPos{at, 0, 0, 0}, content, n, {});

      TRowFormat format = row.Row->Format;
      const int32_t edge = index == 0 ? format.LeftEdge : format.Cells[size_t(index - 1)].RightEdge;
      TCellRecord copy = count > 0 ? format.Cells[size_t(neighbour)] : TCellRecord{};
      // The merge flags are cleared because the record is copied from the neighbour. Left set,
      // they would make the new cells part of a vertical merge.
      copy.VMerged = 0;
      copy.VMergeFirst = 0;
      // Records move right starting from the last, since going upwards would overwrite cells not
      // yet moved. Right edges 1000, 2000, 3000 with index 1, n 2 and width 1000 become 1000,
      // 2000, 3000, 4000, 5000: the second and third are new, and the old cells have moved on by
      // 2000.
      for (int32_t c = count - 1; c >= index; --c) {
        format.Cells.CopyElement(size_t(c + n), size_t(c));
        format.Cells[size_t(c + n)].RightEdge += n * width;
      }
      for (int32_t k = 0; k < n; ++k) {
        format.Cells[size_t(index + k)] = copy;
        format.Cells[size_t(index + k)].RightEdge = edge + (k + 1) * width;
      }
      format.CellCount = count + n;
      // The loop runs bottom up, so inserting at the front puts both lists back in table order,
      // with the row and its format at the same position in each.
      changedRows.insert(changedRows.begin(), row.Row);
      formats.insert(formats.begin(), format);
    }
    // The formats are recorded after the cell paragraphs of the planned rows are in. Until then a
    // row has more cells in its paragraphs than in its format, which is why normalisation is held
    // off over both steps.
    RecordRowFormats(doc, changedRows, formats, rows.front().First);
  }
  NormalizeTable(doc, rows.front().First);
  // The old selection addresses paragraphs that have moved. It is cleared in the document and in
  // the pending post actions, so the operation ends with a plain caret.
  doc.Selection().Clear();
  doc.CurrentPostActions().Selection->Clear();
  doc.CurrentPostActions().Caret = doc.Caret();
  return true;
}

namespace {

constexpr int32_t BorderEdgeSlack = 3;
// A difference of 3 still counts as the same edge: 1000 matches 1003 but not 1004.
bool NearEdge(int32_t a, int32_t b) { return std::abs(a - b) <= BorderEdgeSlack; }

// The index of the cell whose right edge lies at x, -1 for the row's left edge, and -2 for
// neither.
int32_t EdgeIndexAt(const TRowFormat& format, int32_t x) {
  // The answer is chosen so that adding 1 gives the insertion index: the left edge, -1, leads to
  // index 0, and the right edge of cell 2 leads to index 3. The value -2 must be tested for before
  // it is used this way.
  if (NearEdge(format.LeftEdge, x)) return -1;
  for (int32_t c = 0; c < format.ValidCellCount(); ++c)
    if (NearEdge(format.Cells[size_t(c)].RightEdge, x)) return c;
  return -2;
}

// The group of a border drawn through whole selected columns: when the new column fits at a
// sensible width and x stands on an edge of the first row, the selected cells extended to that
// edge, provided every row has those cells with the same right edges.
struct TBorderGroup {
  bool Accepted = false;
  std::vector<int32_t> RightEdges;  // of the selected cells of the first row
  int32_t Width = 0;
};

TBorderGroup BorderGroup(TDoc& doc, const std::vector<TRowParSpan>& rows, int32_t x) {
  TBorderGroup group;
  const int32_t kind = GetTableSelectionKind(doc);
  if (kind != TableSelectionKind::WholeColumns && kind != TableSelectionKind::WholeTable) return group;
  if (!rows.front().Row) return group;
  const TRowFormat& first = rows.front().Row->Format;
  std::vector<int32_t> selected;
  for (int32_t p : GetSelectedCells(doc)) {
    // The first row stands for the selection here. The kinds accepted above cover whole columns,
    // and the lower rows are compared with this row further down.
    if (IsRowEndPar(doc, p) || RowIndexOf(rows, p) != 0) continue;
    const int32_t index = GetCellIndex(doc, p);
    if (index >= 0 && index < first.ValidCellCount()) selected.push_back(index);
  }
  std::sort(selected.begin(), selected.end());
  selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
  if (selected.empty()) return group;
  const int64_t n = int64_t(selected.size());
  int64_t narrowest = INT64_MAX, sum = 0;
  for (int32_t c : selected) {
    const int64_t w = int64_t(first.Cells[size_t(c)].RightEdge) - CellLeftEdge(first, c);
    narrowest = std::min(narrowest, w);
    sum += w;
  }
  // Each selected cell gives up one part in n + 1 of its width, and this is what remains of the
  // narrowest. With three cells, a narrowest of 240 leaves 3 * 240 / 4 = 180 and passes, while 236
  // leaves 177 and is refused.
  if (n * narrowest / (n + 1) < 180) return group;
  const int32_t edge = EdgeIndexAt(first, x);
  if (edge == -2) return group;
  // The comparison runs over the selected cells and on to the cell at the edge, so a border away
  // from the selection also needs the cells in between to agree. A row too short to have the last
  // of them refuses the group.
  const int32_t last = std::max(selected.back(), edge);
  for (size_t r = 1; r < rows.size(); ++r) {
    if (!rows[r].Row) return group;
    const TRowFormat& format = rows[r].Row->Format;
    if (format.ValidCellCount() <= last) return group;
    for (int32_t c = std::min(selected.front(), std::max(edge, 0)); c <= last; ++c)
      if (format.Cells[size_t(c)].RightEdge != first.Cells[size_t(c)].RightEdge) return group;
  }
  group.Accepted = true;
  for (int32_t c : selected) group.RightEdges.push_back(first.Cells[size_t(c)].RightEdge);
  // The new column is as wide as the shares given up together. Two cells of 1000 give 2000 / 3 =
  // 666.
  group.Width = int32_t(sum / (n + 1));
  return group;
}

// Adds a row copying the reference row before the following row, or after the table.
void ApplyAddRow(TDoc& doc, const TPendingTableEdit& edit, const std::vector<TRowParSpan>& rows) {
  // Rows are found by the identity of their row record, not by position, and the pointer kept in
  // the pending edit is compared but not followed. An edit whose row is not in this table
  // therefore does nothing.
  const auto spanOf = [&](const TTableRow* row) {
    return std::find_if(rows.begin(), rows.end(), [&](const TRowParSpan& span) { return span.Row == row; });
  };
  const auto reference = spanOf(edit.ReferenceRow);
  // The null test is needed as well as the search, because a span without a row record holds a
  // null pointer and would match a null reference row.
  if (!edit.ReferenceRow || reference == rows.end()) return;
  int32_t before = -1;
  if (edit.FollowingRow) {
    const auto following = spanOf(edit.FollowingRow);
    if (following == rows.end()) return;
    before = following->First;
  }
  int32_t caretPar = -1;
  {
    TPushedState noNormalization(doc.State(), TableState::NoTableNormalization);
    caretPar = AddRows(doc, *reference, before, rows.back().Last, 1);
  }
  NormalizeTable(doc, rows.front().First);
  if (caretPar >= 0) PlaceCaret(doc, TDocPos{std::min(caretPar, doc.ParCount() - 1), 0, 0, 0});
}

// Adds a column border at x through every row of the table.
void ApplyAddColumnBorder(TDoc& doc, int32_t x, const std::vector<TRowParSpan>& rows) {
  // A row without a record ends the edit at once, as the steps below read the format of each row
  // without testing again.
  for (const TRowParSpan& row : rows)
    if (!row.Row) return;
  const TBorderGroup group = BorderGroup(doc, rows, x);

  int32_t width = group.Width;
  if (!group.Accepted) {
    for (const TRowParSpan& row : rows) {
      const TRowFormat& format = row.Row->Format;
      if (format.ValidCellCount() == 0) continue;
      const int32_t edge = EdgeIndexAt(format, x);
      if (edge == -2) continue;
      // A border on the row's left edge has no cell to its left, so the row's first cell is
      // measured instead. The narrowest cell found over the rows gives the width.
      const int32_t c = std::max(edge, 0);
      const int32_t w = format.Cells[size_t(c)].RightEdge - CellLeftEdge(format, c);
      if (width == 0 || w < width) width = w;
    }
  }
  // Without a group, the width stays 0 when x is on no cell edge in the whole table, and nothing
  // is changed.
  if (width <= 0) return;

  // The new formats, and where each row gets a new empty cell (-1: none).
  std::vector<TRowFormat> formats;
  std::vector<int32_t> inserts;
  for (const TRowParSpan& row : rows) {
    TRowFormat format = row.Row->Format;
    const int32_t count = format.ValidCellCount();
    const int32_t edge = EdgeIndexAt(format, x);
    int32_t insertAt = -1;
    if (edge != -2) {
      // Formats are still being collected at this point, so leaving here drops them and the
      // document keeps its state.
      if (count + 1 > MaxTableCells) return;  // the window refuses such an edit before it comes here
      if (group.Accepted) {
        const TRowFormat& before = row.Row->Format;
        const int32_t parts = int32_t(group.RightEdges.size()) + 1;
        int32_t shift = 0;
        // Each selected cell shrinks by its share, and the shift grows along the row so that later
        // cells follow. Cells ending at 1000, 2000 and 3000, the first two selected, have three
        // parts: the right edges become 667, 1334 and 2334. A border at 2000 then adds a cell from
        // 1334 to 2000, and the last cell moves back to 3000, so the row keeps its width.
        for (int32_t c = 0; c < count; ++c) {
          const int32_t right = before.Cells[size_t(c)].RightEdge;
          if (std::find(group.RightEdges.begin(), group.RightEdges.end(), right) != group.RightEdges.end())
            shift += (right - CellLeftEdge(before, c)) / parts;
          format.Cells[size_t(c)].RightEdge -= shift;
        }
      }
      insertAt = edge + 1;
      // The start is read from the format after the shrinking but before the cells are moved
      // right. Taken after the move, it would not describe the gap the new cell has to fill.
      const int32_t start = CellLeftEdge(format, insertAt < count ? insertAt : count);
      const int32_t neighbour = std::max(insertAt - 1, 0);
      TCellRecord copy = count > 0 ? format.Cells[size_t(neighbour)] : TCellRecord{};
      copy.VMerged = 0;
      copy.VMergeFirst = 0;
      for (int32_t c = count - 1; c >= insertAt; --c) {
        format.Cells.CopyElement(size_t(c + 1), size_t(c));
        format.Cells[size_t(c + 1)].RightEdge += width;
      }
      copy.RightEdge = start + width;
      format.Cells[size_t(insertAt)] = copy;
      format.CellCount = count + 1;
    } else if (x < format.LeftEdge) {
      format.LeftEdge += width;
      for (int32_t c = 0; c < count; ++c) format.Cells[size_t(c)].RightEdge += width;
    } else {
      for (int32_t c = 0; c < count; ++c) {
        // Where x falls inside a cell, that cell grows and the later ones move. With x at 1500, a
        // width of 600 and a cell from 1000 to 2000, its right edge becomes 2600. A row that ends
        // before x stays unchanged.
        if (CellLeftEdge(row.Row->Format, c) < x && x < row.Row->Format.Cells[size_t(c)].RightEdge) {
          for (int32_t k = c; k < count; ++k) format.Cells[size_t(k)].RightEdge += width;
          break;
        }
      }
    }
    formats.push_back(format);
    inserts.push_back(insertAt);
  }

  std::vector<TTableRow*> changedRows;
  for (const TRowParSpan& row : rows) changedRows.push_back(row.Row);
  {
    TPushedState noNormalization(doc.State(), TableState::NoTableNormalization);
    for (size_t r = rows.size(); r-- > 0;) {
      // Rows without a new cell are skipped for the paragraphs, but their formats are still in the
      // list recorded after the loop, as they may have moved or grown.
      if (inserts[r] < 0) continue;
      const std::vector<int32_t> cells = GetRowCellPars(doc, rows[r]);
      const int32_t neighbour = cells.empty() ? -1 : std::clamp(inserts[r] - 1, 0, int32_t(cells.size()) - 1);
      const TPar& source = doc.Par(neighbour < 0 ? rows[r].Last : cells[size_t(neighbour)]);
      const TNewCell cell{CharFormatAtOffset(source, 0), CellParFormat(source.Format())};
      TMemory content;
      AppendCharFormat(content, cell.CharFormat);
      AppendTag(content, TagKinds::CellEnd, 0);
      AppendFragmentSeparator(content, &cell.ParFormat);
      const int32_t at = inserts[r] < int32_t(cells.size()) ? cells[size_t(inserts[r])] : rows[r].Last;
      InsertRowsContent(doc, TDocPos{at, 0, 0, 0}, content, 1, {});
    }
    RecordRowFormats(doc, changedRows, formats, rows.front().First);
  }
  NormalizeTable(doc, rows.front().First);
  const TDocPos caret = doc.Caret();
  doc.Selection().Clear();
  doc.CurrentPostActions().Selection->Clear();
  doc.CurrentPostActions().Caret = caret;
}

}  // namespace

void ApplyTableBorderEdit(TDoc& doc) {
  const TPendingTableEdit edit = doc.PendingTableEdit();
  // The pending edit is copied and reset before anything is checked, so an edit that turns out not
  // to apply is dropped as well and does not run again on the next call.
  doc.PendingTableEdit() = {};
  if (edit.Kind != 1 && edit.Kind != 2) return;
  if (edit.TablePar < 0 || edit.TablePar >= doc.ParCount() || !IsTablePar(doc, edit.TablePar)) return;
  const std::vector<TRowParSpan> rows = GetTableRowSpans(doc, edit.TablePar);
  if (rows.empty()) return;
  // Kind 1 adds a row and takes its place from the row records in the edit; kind 2 adds a column
  // border at X.
  if (edit.Kind == 1) {
    ApplyAddRow(doc, edit, rows);
  } else {
    ApplyAddColumnBorder(doc, edit.X, rows);
  }
}

namespace {

// Deletes the selected cells; answers the paragraph the caret goes to.
int32_t DeleteCells(TDoc& doc, int32_t mode, int32_t par, const std::vector<TRowParSpan>& rows) {
  // Both states last until the function returns. DeleteTableCells relies on this: it normalises
  // after the call, when the flags have been restored.
  TPushedState noNormalization(doc.State(), TableState::NoTableNormalization);
  TPushedState freeMarks(doc.State(), TableState::FreeCellMarkDelete);
  if (mode == DeleteCellsMode::Table) {
    DeletePars(doc, rows.front().First, rows.back().Last);
    return rows.front().First;
  }
  if (mode == DeleteCellsMode::Rows) {
    const std::vector<int32_t> selected = SelectedRowIndexes(doc, rows);
    // Deleting from the last selected row upwards keeps the spans of the remaining ones valid. It
    // also leaves the first paragraph of the topmost selected row correct as the caret position.
    for (size_t i = selected.size(); i-- > 0;) {
      const TRowParSpan& row = rows[size_t(selected[i])];
      DeletePars(doc, row.First, row.Last);
    }
    return selected.empty() ? par : rows[size_t(selected.front())].First;
  }

  // Cells, shifting the rest left or the cells below up; a whole row of cells goes as a row.
  std::vector<int32_t> cells = GetSelectedCells(doc);
  cells.erase(std::remove_if(cells.begin(), cells.end(), [&](int32_t p) { return IsRowEndPar(doc, p); }),
              cells.end());
  if (mode == DeleteCellsMode::ShiftLeft) {
    // When the top cell of a vertical merge is deleted, cells under it are added to the list,
    // since continuation cells would otherwise lose the cell they continue. The duplicates this
    // can create are removed after sorting.
    std::vector<int32_t> withMerges = cells;
    for (int32_t p : cells) {
      if (!IsVMergedCell(doc, p) || GetVMergeStartPar(doc, p) != p) continue;
      const int32_t r = RowIndexOf(rows, p);
      const int32_t index = GetCellIndex(doc, p);
      for (size_t k = 1; k <= GetVMergeContinuations(doc, p).size() && r + int32_t(k) < int32_t(rows.size()); ++k) {
        const std::vector<int32_t> below = GetRowCellPars(doc, rows[size_t(r) + k]);
        if (index < int32_t(below.size())) withMerges.push_back(below[size_t(index)]);
      }
    }
    cells = withMerges;
  }
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());

  // Group per row; a row all of whose cells are selected goes as a row.
  std::vector<std::vector<int32_t>> perRow(rows.size());
  for (int32_t p : cells) {
    const int32_t r = RowIndexOf(rows, p);
    if (r >= 0) perRow[size_t(r)].push_back(p);
  }
  const int32_t caretPar = cells.empty() ? par : cells.front();
  for (size_t r = rows.size(); r-- > 0;) {
    const std::vector<int32_t>& selected = perRow[r];
    if (selected.empty()) continue;
    // The spans are read again, but index r still fits: the loop goes upwards, so rows deleted so
    // far were below this one and the row's first paragraph has not moved.
    const TRowParSpan row = GetTableRowSpans(doc, rows[r].First)[r];
    const std::vector<int32_t> rowCells = GetRowCellPars(doc, row);
    if (selected.size() == rowCells.size()) {
      DeletePars(doc, row.First, row.Last);
      continue;
    }
    // Cells go from right to left, so the paragraph numbers of selected cells further left stay
    // correct. The row's span is read anew for each cell because the previous step may have
    // changed its length.
    for (size_t s = selected.size(); s-- > 0;) {
      const TRowParSpan current = GetTableRowSpans(doc, row.First)[r];
      const std::vector<int32_t> now = GetRowCellPars(doc, current);
      const int32_t index = GetCellIndex(doc, selected[s]);
      if (index < 0 || index >= int32_t(now.size()) || !current.Row) continue;
      const int32_t first = now[size_t(index)];
      const int32_t last = (index + 1 < int32_t(now.size()) ? now[size_t(index + 1)] : current.Last) - 1;
      if (mode == DeleteCellsMode::ShiftLeft) {
        TRowFormat format = current.Row->Format;
        const int32_t count = format.ValidCellCount();
        if (index < count) {
          const int32_t width = format.Cells[size_t(index)].RightEdge - CellLeftEdge(format, index);
          // The later cell records move one place left and their edges drop by the removed width.
          // Taking the second of the cells ending at 1000, 1500 and 2500 leaves 1000 and 2000, so
          // the row becomes 500 narrower.
          for (int32_t c = index; c + 1 < count; ++c) {
            format.Cells.CopyElement(size_t(c), size_t(c + 1));
            format.Cells[size_t(c)].RightEdge -= width;
          }
          format.Cells[size_t(count - 1)] = TCellRecord{};
          format.CellCount = count - 1;
          RecordRowFormats(doc, {current.Row}, {format}, current.First);
        }
        DeletePars(doc, first, last);
        continue;
      }
      // Shift up: the cells below with the same edges move up one row each.
      int32_t l = 0, rEdge = 0;
      GetCellEdges(doc, first, l, rEdge);
      // The list starts with the selected cell and takes at most one cell from each lower row. A
      // row with no cell on the same edges is passed over, so contents can move up across it.
      std::vector<TDocRange> column{TDocRange{{first, 0, 0, 0}, {last, ParLength(doc, last), 0, 0}}};
      const std::vector<TRowParSpan> all = GetTableRowSpans(doc, first);
      for (size_t below = r + 1; below < all.size(); ++below) {
        if (!all[below].Row) continue;
        const TRowFormat& format = all[below].Row->Format;
        const std::vector<int32_t> belowCells = GetRowCellPars(doc, all[below]);
        int32_t found = -1;
        for (int32_t c = 0; c < format.ValidCellCount() && c < int32_t(belowCells.size()); ++c) {
          if (CellLeftEdge(format, c) == l && NearlySame(format.Cells[size_t(c)].RightEdge, rEdge) &&
              !IsContinuation(format.Cells[size_t(c)]))
            found = c;
        }
        if (found < 0) continue;
        const int32_t bFirst = belowCells[size_t(found)];
        const int32_t bLast = (found + 1 < int32_t(belowCells.size()) ? belowCells[size_t(found + 1)] : all[below].Last) - 1;
        column.push_back(TDocRange{{bFirst, 0, 0, 0}, {bLast, ParLength(doc, bLast), 0, 0}});
      }
      // Bottom up: the content of each cell replaces the one above; the lowest is emptied.
      // Paragraph contents are carried as fragments, so formats and tags go along.
      std::vector<std::pair<TMemory, int32_t>> contents;
      for (const TDocRange& cell : column) {
        TMemory content;
        int32_t breaks = 0;
        for (int32_t p = cell.Start.Par; p <= cell.Finish.Par; ++p) {
          content.AppendMemory(doc.Par(p).Content());
          AppendFragmentSeparator(content, &doc.Par(p).Format());
          ++breaks;
        }
        contents.emplace_back(std::move(content), breaks);
      }
      // With cells A, B and C in the column, C is emptied first, then B gets the old content of C,
      // and last A gets that of B. Working upwards keeps the paragraph positions of the cells
      // still to come valid.
      for (size_t k = column.size(); k-- > 0;) {
        const TDocRange& cell = column[k];
        // Both formats are copied before the deletion, as the emptied cell's new paragraph is
        // built from them once the old paragraph is gone.
        const TParFormat format = doc.Par(cell.Start.Par).Format();
        const TCharFormat charFormat = CharFormatAtOffset(doc.Par(cell.Start.Par), 0);
        DeletePars(doc, cell.Start.Par, cell.Finish.Par);
        if (k + 1 < column.size()) {
          InsertRowsContent(doc, cell.Start, contents[k + 1].first, contents[k + 1].second, {});
        } else {
          TMemory empty;
          AppendCharFormat(empty, charFormat);
          AppendTag(empty, TagKinds::CellEnd, 0);
          AppendFragmentSeparator(empty, &format);
          InsertRowsContent(doc, cell.Start, empty, 1, {});
        }
      }
    }
  }
  return caretPar;
}

}  // namespace

void DeleteTableCells(TDoc& doc, int32_t mode) {
  const int32_t par = SelectionStartPar(doc);
  if (par >= doc.ParCount() || !IsTablePar(doc, par)) return;
  const std::vector<TRowParSpan> rows = GetTableRowSpans(doc, par);
  if (rows.empty()) return;
  const int32_t tableFirst = rows.front().First;
  const int32_t caretPar = std::min(DeleteCells(doc, mode, par, rows), doc.ParCount() - 1);
  // After a whole table has been deleted there is nothing to normalise. Otherwise the caret's
  // paragraph can lie behind the table, as when its last rows were deleted, and the table is then
  // found through its old first paragraph.
  if (mode != DeleteCellsMode::Table) {
    if (IsTablePar(doc, caretPar)) {
      NormalizeTable(doc, caretPar);
    } else if (tableFirst < doc.ParCount() && IsTablePar(doc, tableFirst)) {
      NormalizeTable(doc, tableFirst);
    }
  }
  // The limit is applied again because normalisation can shorten the document further.
  PlaceCaret(doc, TDocPos{std::min(caretPar, doc.ParCount() - 1), 0, 0, 0});
}

namespace {

// A cell as wide as the row's last one, put after it, with an empty paragraph; false when the
// row has no room for another cell.
bool AppendCell(TDoc& doc, const TRowParSpan& span) {
  // The span must have a row record; ColumnBelow passes over rows without one. The new paragraph
  // makes the spans held by the caller out of date, so they must be read again after a true
  // result.
  TRowFormat format = span.Row->Format;
  const int32_t count = format.ValidCellCount();
  if (count == 0 || count >= MaxTableCells || span.Last <= span.First) return false;
  const int32_t lastPar = span.Last - 1;
  TMemory empty;
  AppendCharFormat(empty, CharFormatAtOffset(doc.Par(lastPar), 0));
  AppendTag(empty, TagKinds::CellEnd, 0);
  AppendFragmentSeparator(empty, &doc.Par(lastPar).Format());
  InsertRowsContent(doc, TDocPos{span.Last, 0, 0, 0}, empty, 1, {});
  const int32_t right = format.Cells[size_t(count - 1)].RightEdge;
  const int32_t width = right - CellLeftEdge(format, count - 1);
  format.Cells.CopyElement(size_t(count), size_t(count - 1));
  TCellRecord& added = format.Cells[size_t(count)];
  // The new cell repeats the last cell's width: if that runs from 2000 to 3000, the added one ends
  // at 4000. The copied merge flags are cleared so that it stands alone.
  added.RightEdge = right + width;
  added.VMerged = 0;
  added.VMergeFirst = 0;
  format.CellCount = count + 1;
  RecordRowFormats(doc, {span.Row}, {format}, span.First);
  return true;
}

// The cells under (row, index) that share its column, one in every lower row. In each row the
// cells that earlier columns took, and those left of them, are not looked at; of the others the
// first, not a continuation, whose edges match or that overlaps the column, else the last one
// wholly left of it. A row with none gets a cell appended. Empty when a row that needs a cell
// has no room for one: the column then stays as it is.
std::vector<std::pair<int32_t, int32_t>> ColumnBelow(TDoc& doc, int32_t tableFirst, int32_t row, int32_t index,
                                                     const std::vector<std::pair<int32_t, int32_t>>& taken) {
  std::vector<TRowParSpan> rows = GetTableRowSpans(doc, tableFirst);
  const TRowFormat& top = rows[size_t(row)].Row->Format;
  // The edges are copied to plain values because rows is replaced inside the loop whenever a cell
  // is appended.
  const int32_t left = CellLeftEdge(top, index);
  const int32_t right = top.Cells[size_t(index)].RightEdge;
  std::vector<std::pair<int32_t, int32_t>> column{{row, index}};
  for (int32_t r = row + 1; r < int32_t(rows.size()); ++r) {
    if (!rows[size_t(r)].Row) continue;
    int32_t from = 0;
    // Starting after the rightmost cell already taken in the row keeps two columns from claiming
    // the same cell and keeps them in left-to-right order.
    for (const auto& [tr, tc] : taken)
      if (tr == r) from = std::max(from, tc + 1);
    const TRowFormat& format = rows[size_t(r)].Row->Format;
    const int32_t count = std::min(format.ValidCellCount(), int32_t(GetRowCellPars(doc, rows[size_t(r)]).size()));
    int32_t found = -1;
    int32_t leftOf = -1;
    for (int32_t c = from; c < count && found < 0; ++c) {
      if (IsContinuation(format.Cells[size_t(c)])) continue;
      const int32_t l = CellLeftEdge(format, c);
      const int32_t rr = format.Cells[size_t(c)].RightEdge;
      // For a column from 1000 to 2000, a cell from 1500 to 2500 overlaps and is taken. A cell
      // from 0 to 1000 ends where the column begins, so it is kept as the fallback in case no
      // other cell fits.
      if ((NearlySame(l, left) && NearlySame(rr, right)) || (l < right && rr > left)) found = c;
      else if (rr <= left) leftOf = c;
    }
    if (found < 0) found = leftOf;
    if (found < 0) {
      if (count < from || !AppendCell(doc, rows[size_t(r)])) return {};
      rows = GetTableRowSpans(doc, tableFirst);
      found = count;
    }
    column.emplace_back(r, found);
  }
  return column;
}

// Pushes each selected cell's column down by as many rows as the selection spans: that many
// rows are appended to the table to take what is pushed out, and empty cells, selected
// afterwards, stand where the selected content was. A column that needs a cell in a row that is
// full stays as it was, so nothing is lost.
void InsertCellsShiftDown(TDoc& doc, const std::vector<TRowParSpan>& rows, const std::vector<int32_t>& cells) {
  // Cells are addressed by row and index: moving contents renumbers the paragraphs only.
  std::vector<std::pair<int32_t, int32_t>> selected;
  std::vector<int32_t> selectedRows;
  for (int32_t p : cells) {
    const int32_t r = RowIndexOf(rows, p);
    const int32_t index = GetCellIndex(doc, p);
    if (r < 0 || !rows[size_t(r)].Row || index < 0 || index >= rows[size_t(r)].Row->Format.ValidCellCount() ||
        IsContinuation(rows[size_t(r)].Row->Format.Cells[size_t(index)]))
      continue;
    selected.emplace_back(r, index);
    selectedRows.push_back(r);
  }
  std::sort(selected.begin(), selected.end());
  std::sort(selectedRows.begin(), selectedRows.end());
  selectedRows.erase(std::unique(selectedRows.begin(), selectedRows.end()), selectedRows.end());
  // The distance to push is the number of different rows with usable selected cells: cells in rows
  // 1 and 2 push by two, however many columns are selected.
  const int32_t k = int32_t(selectedRows.size());
  if (k == 0) return;
  const int32_t tableFirst = rows.front().First;
  const int32_t oldRows = int32_t(rows.size());
  std::vector<std::pair<int32_t, int32_t>> emptied;
  {
    TPushedState noNormalization(doc.State(), TableState::NoTableNormalization);
    TPushedState freeMarks(doc.State(), TableState::FreeCellMarkDelete);
    // The rows are appended before the columns are looked up, so that ColumnBelow can find cells
    // in them to receive the contents pushed out at the bottom.
    if (AddRows(doc, rows.back(), -1, rows.back().Last, k) < 0) return;
    std::vector<std::pair<int32_t, int32_t>> done;
    for (const auto& [row, index] : selected) {
      // A selected cell lower in a column already moved was handled along with the top one. Moving
      // it again would push the same contents down twice.
      if (std::find(done.begin(), done.end(), std::make_pair(row, index)) != done.end()) continue;
      const std::vector<std::pair<int32_t, int32_t>> column = ColumnBelow(doc, tableFirst, row, index, done);
      if (column.empty()) continue;
      // The spans are read after ColumnBelow, which may have appended cells and so renumbered
      // paragraphs.
      const std::vector<TRowParSpan> now = GetTableRowSpans(doc, tableFirst);
      done.insert(done.end(), column.begin(), column.end());
      const int32_t n = int32_t(column.size());
      int32_t appended = 0;
      for (const auto& cell : column) appended += cell.first >= oldRows ? 1 : 0;
      // The column needs a cell in each appended row. With fewer, its last k cells would include
      // old ones, whose content would be overwritten without being moved on. Past this test the
      // column has more than k entries, so the first k can be taken as emptied.
      if (appended < k) continue;
      for (int32_t i = 0; i < k; ++i) emptied.push_back(column[size_t(i)]);
      std::vector<TDocRange> ranges;
      std::vector<std::pair<TMemory, int32_t>> contents;
      for (const auto& [r, c] : column) {
        ranges.push_back(CellParRange(doc, now[size_t(r)], c));
        TMemory content;
        int32_t breaks = 0;
        for (int32_t p = ranges.back().Start.Par; p <= ranges.back().Finish.Par; ++p) {
          content.AppendMemory(doc.Par(p).Content());
          AppendFragmentSeparator(content, &doc.Par(p).Format());
          ++breaks;
        }
        contents.emplace_back(std::move(content), breaks);
      }
      // Bottom up, so the paragraphs of the cells above keep their numbers.
      for (int32_t i = n; i-- > 0;) {
        const TDocRange& cell = ranges[size_t(i)];
        const TParFormat format = doc.Par(cell.Start.Par).Format();
        const TCharFormat charFormat = CharFormatAtOffset(doc.Par(cell.Start.Par), 0);
        DeletePars(doc, cell.Start.Par, cell.Finish.Par);
        // With k = 2 and a column over rows 1 to 5, of which 4 and 5 are appended, row 5 gets the
        // content of row 3, row 4 that of row 2 and row 3 that of row 1. Rows 1 and 2 become
        // empty.
        if (i >= k) {
          InsertRowsContent(doc, cell.Start, contents[size_t(i - k)].first, contents[size_t(i - k)].second, {});
        } else {
          TMemory empty;
          AppendCharFormat(empty, charFormat);
          AppendTag(empty, TagKinds::CellEnd, 0);
          AppendFragmentSeparator(empty, &format);
          InsertRowsContent(doc, cell.Start, empty, 1, {});
        }
      }
    }
  }
  NormalizeTable(doc, tableFirst);
  // The empty cells now standing where the content was are selected.
  const std::vector<TRowParSpan> after = GetTableRowSpans(doc, tableFirst);
  std::sort(emptied.begin(), emptied.end());
  std::vector<TDocRange> ranges;
  TDocPos caret = doc.Caret();
  const auto& [row, index] = selected.front();
  for (const auto& [r, c] : emptied) {
    // Normalisation may have removed rows or cells, so the remembered row and cell numbers are
    // tested against the table as it now stands before they are selected.
    if (r >= int32_t(after.size())) continue;
    const std::vector<int32_t> rowCells = GetRowCellPars(doc, after[size_t(r)]);
    if (c < int32_t(rowCells.size())) ranges.push_back(CellParRange(doc, after[size_t(r)], c));
  }
  if (row < int32_t(after.size())) {
    const std::vector<int32_t> rowCells = GetRowCellPars(doc, after[size_t(row)]);
    if (index < int32_t(rowCells.size())) caret = TDocPos{rowCells[size_t(index)], 0, 0, 0};
  }
  SelectRanges(doc, caret, ranges);
}

}  // namespace

void InsertCells(TDoc& doc, bool shiftDown) {
  const int32_t par = SelectionStartPar(doc);
  if (par >= doc.ParCount() || !IsTablePar(doc, par)) return;
  const std::vector<TRowParSpan> rows = GetTableRowSpans(doc, par);
  std::vector<int32_t> cells = GetSelectedCells(doc);
  cells.erase(std::remove_if(cells.begin(), cells.end(), [&](int32_t p) { return IsRowEndPar(doc, p); }),
              cells.end());
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  // Shifting down moves contents through the columns and has its own path. Otherwise the cells go
  // in to the left of the selected ones, row by row, and with nothing but row ends selected the
  // request becomes an insertion of columns.
  if (shiftDown && !cells.empty()) {
    InsertCellsShiftDown(doc, rows, cells);
    return;
  }
  if (cells.empty()) {
    InsertColumns(doc, true, {}, false);
    return;
  }
  std::vector<std::vector<int32_t>> groups;
  // The start value must differ from the row index of the first cell, so that a group exists
  // before groups.back() is used.
  int32_t lastRow = -2;
  for (int32_t p : cells) {
    const int32_t r = RowIndexOf(rows, p);
    if (r != lastRow) groups.emplace_back();
    groups.back().push_back(p);
    lastRow = r;
  }
  // Every group is tested before the first insertion, so a full row further down refuses the whole
  // command and does not leave some rows changed.
  for (const std::vector<int32_t>& group : groups) {
    if (!InsertColumns(doc, true, group, true)) {
      TableEditSteps().ShowInformation(ColumnLimitText);
      return;
    }
  }
  {
    TPushedState noNormalization(doc.State(), TableState::NoTableNormalization);
    // The groups hold paragraph numbers read before the insertions, so the lowest row goes first.
    // The outer state keeps the flag set when each InsertColumns call gives up its own, and the
    // table is normalised after the last group.
    for (size_t g = groups.size(); g-- > 0;) InsertColumns(doc, true, groups[g], false);
  }
  NormalizeTable(doc, rows.front().First);
}

}  // namespace tessarin
