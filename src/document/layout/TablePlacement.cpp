// The table queries' view of the laid-out cells: a paragraph placed into a merged
// continuation box belongs to the merge, whose top cell's box in the same part holds the text.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "document/editing/TableEditing.h"
#include "document/editing/TableQueries.h"
#include "document/layout/TLine.h"
#include "document/layout/TableLayout.h"
#include "document/model/TDoc.h"
#include "document/model/TTableRow.h"

namespace tessarin {
namespace {

bool IsPlainCellBox(const TBox& box) {
  return box.HasFlag(BoxFlag::Cell) && !box.HasFlag(BoxFlag::RowEnd | BoxFlag::MergedContinuation);
}

// The plain cell box of the part that the continuation's merge grows over: same right edge,
// starting above it and spanning down to its row.
const TCellBox* MergeTopOf(const TCellBox& continuation) {
  if (!continuation.Parent || !continuation.CellRecord) return nullptr;
  const TCellBox* top = nullptr;
  for (const TBox* child : continuation.Parent->Children) {
    if (child == &continuation) break;
    if (!IsPlainCellBox(*child)) continue;
    const auto* cell = static_cast<const TCellBox*>(child);
    if (!cell->CellRecord || cell->LastMergedRow < continuation.LastMergedRow || cell->Top > continuation.Top) continue;
    if (std::llabs(int64_t(cell->CellRecord->RightEdge) - continuation.CellRecord->RightEdge) > TableEdgeTolerance)
      continue;
    top = cell;
  }
  return top;
}

class TLaidOutTablePlacement final : public ITablePlacement {
public:
  bool PlacedCell(const TDoc& doc, int32_t par, bool& mergedIntoAbove, int32_t& mergeStartPar) override {
    if (par < 0 || par >= doc.ParCount()) return false;
    const TPar& p = doc.Par(par);
    if (p.Lines().empty() || !p.Lines().front() || !p.Lines().front()->Box) return false;
    TBox* found = p.Lines().front()->Box->FindCellBox();
    if (!found) return false;
    const auto& cell = *static_cast<const TCellBox*>(found);
    if (!cell.HasFlag(BoxFlag::MergedContinuation)) {
      mergedIntoAbove = false;
      mergeStartPar = par;
      return true;
    }
    // Without the top cell's box the row records answer.
    const TCellBox* top = MergeTopOf(cell);
    if (!top || top->CellRange.Start.Par < 0) return false;
    mergedIntoAbove = true;
    mergeStartPar = top->CellRange.Start.Par;
    return true;
  }
};

TLaidOutTablePlacement& Placement() {
  static TLaidOutTablePlacement placement;
  return placement;
}

// The twips the lines in the box take as they were placed, a table nested in it counting as its
// rows do.
int32_t LineHeights(const TDocView& view, const TBox& box) {
  int32_t height = 0;
  for (const TLine* line : box.Lines)
    if (line) height += view.PixelsToTwipsUnzoomed(line->Height);
  for (const TBox* child : box.Children)
    height += child->Kind == BoxKind::Table ? child->Height() : LineHeights(view, *child);
  return height;
}

// Adds the row's parts under the box on one page. The plain cells and the row-end box span the
// row on a page; cells merged down reach further, so they count only when nothing else does.
void AddRowOnPage(const TDocView& view, const TBox& box, const TTableRow& row, TLaidOutRow& piece, bool& found) {
  if (box.Kind == BoxKind::Table) {
    int32_t top = INT_MAX, bottom = INT_MIN;
    int32_t anyTop = INT_MAX, anyBottom = INT_MIN;
    int32_t content = 0;
    for (const TBox* child : box.Children) {
      if (child->Kind != BoxKind::Cell) continue;
      const auto& cell = static_cast<const TCellBox&>(*child);
      if (cell.Row != &row) continue;
      anyTop = std::min(anyTop, cell.Top);
      anyBottom = std::max(anyBottom, cell.Bottom);
      if (cell.CellRecord && cell.CellRecord->VMerged) continue;
      top = std::min(top, cell.Top);
      bottom = std::max(bottom, cell.Bottom);
      if (cell.HasFlag(BoxFlag::RowEnd)) continue;
      content = std::max(content, LineHeights(view, cell));
    }
    if (top == INT_MAX) top = anyTop, bottom = anyBottom;
    if (top != INT_MAX) {
      piece.Height += std::max(0, bottom - top);
      piece.ContentHeight += content;
      found = true;
    }
  }
  for (const TBox* child : box.Children) AddRowOnPage(view, *child, row, piece, found);
}

bool DistributableRowGeometry(TDoc& doc, const TTableRow& row, TRowGeometry& geometry) {
  const TLaidOutRow laidOut = LaidOutRowGeometry(doc, row);
  if (laidOut.Pages == 0) return false;
  const int32_t half = laidOut.Pages / 2;
  geometry.Height = (laidOut.Height + half) / laidOut.Pages;
  geometry.ContentHeight = (laidOut.ContentHeight + half) / laidOut.Pages;
  return true;
}

}  // namespace

ITablePlacement& LaidOutTablePlacement() { return Placement(); }

TLaidOutRow LaidOutRowGeometry(TDoc& doc, const TTableRow& row) {
  TLaidOutRow total;
  for (int32_t p = 0; p < doc.PageCount(); ++p) {
    TLaidOutRow piece;
    bool found = false;
    AddRowOnPage(doc.View(), doc.Page(p), row, piece, found);
    // Not the end of the row: a repeated header row comes back on later pages.
    if (!found) continue;
    total.Height += piece.Height;
    total.ContentHeight += piece.ContentHeight;
    ++total.Pages;
  }
  return total;
}

void InstallTableLayout(TTableLayout* layout) {
  SetTableLayout(layout);
  SetTablePlacement(layout ? &Placement() : nullptr);
  SetRowGeometrySource(layout ? TRowGeometrySource(DistributableRowGeometry) : nullptr);
}

}  // namespace tessarin
