// Row preparation: cell edges fitted to the available width and the borders of neighbouring
// cells collapsed, so that two cells that meet draw one border, the wider of their two.
#include <algorithm>
#include <cstdlib>

#include "document/layout/TableLayout.h"
#include "document/model/TTableRow.h"
#include "foundation/UndefValue.h"

namespace tessarin {

namespace {

bool IsContinuation(const TCellRecord& cell) { return cell.VMerged != 0 && cell.VMergeFirst == 0; }

// A border that draws no line takes no room: none, not set (kind 0, as rows read without
// border words have it), or undefined, whatever width a file gave it.
int32_t CollapsedWidth(const TBorderRecord& border) {
  return border.Kind == NoBorder || border.Kind == 0 || border.Kind == UndefValue ? 0 : std::max(border.Width, 0);
}

int32_t CellLeftEdge(const TRowFormat& row, int32_t index) {
  return index == 0 ? row.LeftEdge : row.Cells[size_t(index - 1)].RightEdge;
}

// One vertical edge of the table: the positions within the tolerance of its first position.
struct TEdge {
  int32_t Position = 0;
  int32_t Width = 0;
};

size_t EdgeAt(std::vector<TEdge>& edges, int32_t position) {
  for (size_t i = 0; i < edges.size(); ++i)
    if (std::llabs(int64_t(edges[i].Position) - position) <= TableEdgeTolerance) return i;
  edges.push_back({position, 0});
  return edges.size() - 1;
}

void CollapseVertical(std::span<TTableRow* const> rows) {
  std::vector<TEdge> edges;
  for (const TTableRow* row : rows) {
    const TRowFormat& f = row->Format;
    for (int32_t i = 0; i < f.ValidCellCount(); ++i) {
      const TCellRecord& cell = f.Cells[size_t(i)];
      const size_t left = EdgeAt(edges, CellLeftEdge(f, i));
      const size_t right = EdgeAt(edges, cell.RightEdge);
      // A cell merged into the one above draws no borders of its own.
      if (IsContinuation(cell)) continue;
      edges[left].Width = std::max(edges[left].Width, CollapsedWidth(cell.Borders[BorderSide::Left]));
      edges[right].Width = std::max(edges[right].Width, CollapsedWidth(cell.Borders[BorderSide::Right]));
    }
  }
  for (TTableRow* row : rows) {
    TRowFormat& f = row->Format;
    for (int32_t i = 0; i < f.ValidCellCount(); ++i) {
      TCellRecord& cell = f.Cells[size_t(i)];
      cell.CollapsedLeft = edges[EdgeAt(edges, CellLeftEdge(f, i))].Width;
      cell.CollapsedRight = edges[EdgeAt(edges, cell.RightEdge)].Width;
    }
  }
}

// The cell of the row whose right edge lies within the tolerance; -1 when none.
int32_t CellWithRightEdge(const TRowFormat& row, int32_t rightEdge) {
  for (int32_t i = 0; i < row.ValidCellCount(); ++i)
    if (std::llabs(int64_t(row.Cells[size_t(i)].RightEdge) - rightEdge) <= TableEdgeTolerance) return i;
  return -1;
}

void CollapseHorizontal(std::span<TTableRow* const> rows) {
  const size_t count = rows.size();
  std::vector<std::vector<int32_t>> tops(count), bottoms(count);
  for (size_t r = 0; r < count; ++r) {
    const TRowFormat& f = rows[r]->Format;
    for (int32_t i = 0; i < f.ValidCellCount(); ++i) {
      const TCellRecord& cell = f.Cells[size_t(i)];
      const bool continuation = IsContinuation(cell);
      tops[r].push_back(continuation ? 0 : CollapsedWidth(cell.Borders[BorderSide::Top]));
      bottoms[r].push_back(continuation ? 0 : CollapsedWidth(cell.Borders[BorderSide::Bottom]));
    }
  }
  // The last cell of a merge draws the bottom border of the merge's first cell.
  for (size_t r = 0; r < count; ++r) {
    const TRowFormat& f = rows[r]->Format;
    for (int32_t i = 0; i < f.ValidCellCount(); ++i) {
      const TCellRecord& first = f.Cells[size_t(i)];
      if (!first.VMergeFirst) continue;
      size_t lastRow = r;
      int32_t lastCell = -1;
      for (size_t below = r + 1; below < count; ++below) {
        const int32_t match = CellWithRightEdge(rows[below]->Format, first.RightEdge);
        if (match < 0 || !IsContinuation(rows[below]->Format.Cells[size_t(match)])) break;
        lastRow = below;
        lastCell = match;
      }
      if (lastCell >= 0) bottoms[lastRow][size_t(lastCell)] = CollapsedWidth(first.Borders[BorderSide::Bottom]);
    }
  }
  for (size_t r = 0; r < count; ++r) {
    TRowFormat& f = rows[r]->Format;
    for (int32_t i = 0; i < f.ValidCellCount(); ++i) {
      f.Cells[size_t(i)].CollapsedTop = tops[r][size_t(i)];
      f.Cells[size_t(i)].CollapsedBottom = bottoms[r][size_t(i)];
    }
  }
  for (size_t r = 0; r + 1 < count; ++r) {
    int32_t widest = 0;
    for (const int32_t w : bottoms[r]) widest = std::max(widest, w);
    for (const int32_t w : tops[r + 1]) widest = std::max(widest, w);
    TRowFormat& upper = rows[r]->Format;
    TRowFormat& lower = rows[r + 1]->Format;
    for (int32_t i = 0; i < upper.ValidCellCount(); ++i) upper.Cells[size_t(i)].CollapsedBottom = widest;
    for (int32_t i = 0; i < lower.ValidCellCount(); ++i) lower.Cells[size_t(i)].CollapsedTop = widest;
  }
}

}  // namespace

void CollapseTableBorders(std::span<TTableRow* const> rows) {
  CollapseVertical(rows);
  CollapseHorizontal(rows);
}

bool FitTableRows(std::span<TTableRow* const> rows, int32_t width, bool keepWidths) {
  bool stale = false;
  for (size_t i = 0; i < rows.size(); ++i) {
    const TTableRow* prev = i > 0 ? rows[i - 1] : nullptr;
    const TTableRow* next = i + 1 < rows.size() ? rows[i + 1] : nullptr;
    const TTableRow& row = *rows[i];
    if (row.Prev != prev || row.Next != next || row.Format.FittedWidth != width || row.Format.Refit != 0) stale = true;
  }
  if (!stale) return false;
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i]->Prev = i > 0 ? rows[i - 1] : nullptr;
    rows[i]->Next = i + 1 < rows.size() ? rows[i + 1] : nullptr;
  }
  ScaleRowCellWidths(rows, width, keepWidths);
  CollapseTableBorders(rows);
  return true;
}

}  // namespace tessarin
