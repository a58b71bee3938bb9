// The table queries' view of the laid-out cells: a paragraph placed into a merged
// continuation box belongs to the merge, whose top cell's box in the same part holds the text.
#include <cstdlib>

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

}  // namespace

ITablePlacement& LaidOutTablePlacement() { return Placement(); }

void InstallTableLayout(TTableLayout* layout) {
  SetTableLayout(layout);
  SetTablePlacement(layout ? &Placement() : nullptr);
}

}  // namespace tessarin
