#include "document/layout/TableLayout.h"

#include <algorithm>
#include <limits>

#include "document/editing/TableQueries.h"
#include "document/layout/TLine.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "document/model/TTableRow.h"
#include "foundation/UndefValue.h"

namespace tessarin {

// Defined here, where TTableRow is complete: the header only forward-declares it, and destroying
// the map's unique_ptrs needs the full type.
TTableLayout::~TTableLayout() = default;

TTableLayout& ProgramTableLayout() {
  static TTableLayout layout;
  return layout;
}

// Creates the record on the first request for this paragraph and returns the same one afterwards,
// with whatever its last use left in it; GatherRows does the resetting.
TTableRow& TTableLayout::SpareRow(const TPar* firstPar) {
  std::unique_ptr<TTableRow>& row = FSpareRows[firstPar];
  if (!row) {
    row = std::make_unique<TTableRow>();
    // Storage for every cell at once: the cell boxes of pages laid out before point at these
    // records, and a row that later has more cells must not move them by growing.
    row->Format.Cells[size_t(MaxTableCells - 1)] = TCellRecord{};
  }
  return *row;
}

std::vector<TTableRowSpan> TTableLayout::GatherRows(TDoc& doc, int32_t par, TDocRange& tableRange) {
  std::vector<TTableRowSpan> spans;
  GetTableRange(doc, par, tableRange);
  const int32_t last = std::min(tableRange.Finish.Par, doc.ParCount() - 1);
  for (int32_t p = tableRange.Start.Par; p <= last;) {
    TDocRange rowRange;
    GetRowRange(doc, p, rowRange);
    TTableRowSpan span;
    span.First = p;
    // The clamp keeps the row's end at or after p, so the walk moves on by at least one paragraph
    // even when the row range is damaged.
    span.Last = std::clamp(rowRange.Finish.Par, p, last);
    span.HasRowEnd = ParEndCode(doc, span.Last) == PlainCode::RowEnd;
    span.Row = span.HasRowEnd ? GetTableRow(doc, span.Last) : nullptr;
    MakeDocRange(span.First, 0, span.Last, doc.Par(span.Last).Length(), span.Range);
    // The row-end paragraph belongs to no cell. A row made of that paragraph alone gets cellsLast
    // = First - 1 and so no cells.
    const int32_t cellsLast = span.HasRowEnd ? span.Last - 1 : span.Last;
    for (int32_t c = span.First; c <= cellsLast;) {
      TDocRange cell;
      GetCellRange(doc, c, cell);
      if (cell.Finish.Par > cellsLast) MakeDocRange(cell.Start.Par, 0, cellsLast, doc.Par(cellsLast).Length(), cell);
      cell.Start.Par = std::max(cell.Start.Par, c);
      span.Cells.push_back(cell);
      c = cell.Finish.Par + 1;
    }
    const int32_t cellCount = int32_t(span.Cells.size());
    const int32_t recordCells = span.Row ? span.Row->Format.ValidCellCount() : 0;
    if (!span.Row || (recordCells == 0 && cellCount > 0)) {
      // No usable record: the cells share the table's width evenly.
      TTableRow& spare = SpareRow(&doc.Par(span.First));
      // Reset in place: the boxes of pages laid out before point at these cell records until
      // their pages are laid out again, so the records' storage stays where it is.
      static_cast<TRowFormatValues&>(spare.Format) = TRowFormatValues{};
      for (TCellRecord& record : spare.Format.Cells) record = TCellRecord{};
      spare.Format.CellCount = std::min(cellCount, MaxTableCells);
      // Undefined edges leave the widths to the fitting, and Refit makes FitTableRows treat the
      // rows as stale.
      for (int32_t i = 0; i < spare.Format.CellCount; ++i) spare.Format.Cells[size_t(i)].RightEdge = UndefValue;
      spare.Format.Refit = 1;
      span.Row = &spare;
    }
    const int32_t usable = span.Row->Format.ValidCellCount();
    // With 5 cells and a record for 3, the third cell's range is stretched to the end of the fifth
    // and the list cut to 3, so no text is lost and each cell index has a record.
    if (cellCount > usable && usable > 0) {
      span.Cells[size_t(usable - 1)].Finish = span.Cells.back().Finish;
      span.Cells.resize(size_t(usable));
    }
    spans.push_back(std::move(span));
    p = spans.back().Last + 1;
  }
  return spans;
}

// Call it once per part, after its boxes are placed: the shift comes from the row records but is
// added to the boxes' current position, so a second call would move them again. LayoutTable passes
// the rows of the whole table, so the edges are measured over all of them, not just this part's.
void AlignTablePart(TTableBox& table, std::span<TTableRow* const> rows) {
  TDoc& doc = *table.Doc;
  const uint8_t mode = doc.View().ViewMode();
  const bool draft = mode != ViewModes::PrintLayout;
  const int32_t alignment = rows.empty() ? 0 : rows.front()->Format.Alignment;
  if ((alignment != 0 || draft) && !rows.empty()) {
    int32_t minLeft = std::numeric_limits<int32_t>::max();
    int32_t maxRight = std::numeric_limits<int32_t>::min();
    for (const TTableRow* row : rows) {
      const TRowFormat& f = row->Format;
      minLeft = std::min(minLeft, f.LeftEdge);
      const int32_t count = f.ValidCellCount();
      maxRight = std::max(maxRight, count > 0 ? f.Cells[size_t(count - 1)].RightEdge : f.LeftEdge);
    }
    int32_t width;
    if (mode == ViewModes::Draft) {
      const TPageParams& params = doc.PageSectionOfPar(table.TableStartPar).PageParams;
      width = params.PageWidth - params.LeftMargin - params.RightMargin;
    } else if (mode == ViewModes::DraftWrapped) {
      IDocViewHost& host = doc.ViewHost();
      const int32_t zoom = std::max(1, doc.View().Zoom());
      // 1500 / zoom is 15 twips per pixel at zoom 100 and 7.5 at 200; the margin is taken off at
      // 15 whatever the zoom.
      width = int32_t(int64_t(host.ClientSize(false).Width) * 1500 / zoom) - 2 * host.DraftLeftMargin() * 15;
    } else {
      width = table.InnerWidth();
    }
    int64_t shift = 0;
    if (alignment == 1) {
      // Centres the span: with width 9000 and edges 100 to 6100 the shift is 3000 / 2 - 100 =
      // 1400, which puts the table at 1500 to 7500.
      shift = (int64_t(width) + minLeft - maxRight) / 2 - minLeft;
    } else if (alignment == 2) {
      shift = int64_t(width) - maxRight;
    } else {
      // Otherwise the table moves only when it starts left of zero, just far enough to bring that
      // edge to zero.
      shift = std::max<int64_t>(0, -int64_t(minLeft));
    }
    const auto moves = [](const TBox* child) { return !child->HasFlag(BoxFlag::MergedContinuation); };
    if (draft) {
      int64_t leftmost = std::numeric_limits<int64_t>::max();
      for (const TBox* child : table.Children)
        if (moves(child)) leftmost = std::min<int64_t>(leftmost, child->Left);
      // In the draft views no moved cell may end up left of the table's inset, so a shift that
      // would do that is replaced by one that puts the leftmost cell exactly on it.
      if (leftmost != std::numeric_limits<int64_t>::max() && leftmost + shift < table.InsetLeft)
        shift = table.InsetLeft - leftmost;
    }
    const int32_t by = int32_t(std::clamp<int64_t>(shift, -0x3FFFFFFF, 0x3FFFFFFF));
    for (TBox* child : table.Children) {
      if (!moves(child)) continue;
      child->Left += by;
      child->Right += by;
    }
  }
  table.TableRect = TableRectOf(table);
}

void TrimTablePart(TTableBox& table) {
  TDoc& doc = *table.Doc;
  // Only clears the flag, never sets it.
  if (table.HasFlag(BoxFlag::TableEnds)) {
    TDocRange range;
    GetTableRange(doc, table.TableStartPar, range);
    const int32_t last = std::min(range.Finish.Par, doc.ParCount() - 1);
    if (last >= 0 && !doc.Par(last).IsPlaced()) table.Flags &= uint16_t(~BoxFlag::TableEnds);
  }
  table.TableRect = TableRectOf(table);
}

TRect TableRectOf(const TTableBox& table) {
  TRect rect;
  bool any = false;
  for (const TBox* child : table.Children) {
    if (!child->HasFlag(BoxFlag::Cell) || child->HasFlag(BoxFlag::RowEnd | BoxFlag::MergedContinuation)) continue;
    // The first matching box seeds the rectangle; a union with the initial one would pull in its
    // edges. Without a match the initial rectangle is returned.
    if (!any) {
      rect = {child->Left, child->Top, child->Right, child->Bottom};
      any = true;
      continue;
    }
    rect.Left = std::min(rect.Left, child->Left);
    rect.Top = std::min(rect.Top, child->Top);
    rect.Right = std::max(rect.Right, child->Right);
    rect.Bottom = std::max(rect.Bottom, child->Bottom);
  }
  return rect;
}

bool AllTableCellsPlaced(TDoc& doc, const TLine& lastLine) {
  if (!lastLine.Par) return false;
  const int32_t par = lastLine.Par->Index();
  if (par < 0 || par >= doc.ParCount() || !IsTablePar(doc, par)) return false;
  TDocRange table;
  GetTableRange(doc, par, table);
  const int32_t last = std::min(table.Finish.Par, doc.ParCount() - 1);
  for (int32_t p = table.Start.Par; p <= last; ++p) {
    // Only the paragraph that closes a cell is checked; row-end paragraphs do not count.
    if (ParEndCode(doc, p) != PlainCode::CellEnd) continue;
    if (doc.Par(p).IsPlaced()) continue;
    const TTableRow* row = GetTableRow(doc, p);
    const int32_t index = GetCellIndex(doc, p);
    // Without a matching cell record a merge cannot be recognised, so the unplaced cell counts as
    // missing.
    if (row && index < row->Format.ValidCellCount()) {
      const TCellRecord& cell = row->Format.Cells[size_t(index)];
      if (cell.VMerged && !cell.VMergeFirst) continue;
    }
    return false;
  }
  return true;
}

}  // namespace tessarin
