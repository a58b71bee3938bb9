// The document's pages in its window: arranging them, and dropping them for a new layout.
#include <utility>

#include "document/layout/PageArrangement.h"
#include "document/layout/Pagination.h"
#include "document/layout/TBox.h"
#include "document/layout/ViewMetrics.h"
#include "document/model/TDoc.h"
#include "document/model/TSubOperation.h"

namespace tessarin {

void TArrangementFree::operator()(TPageArrangement* arrangement) const noexcept { delete arrangement; }

void TDoc::ArrangePages() {
  if (HasState(DocState::Hidden)) return;
  TArrangeOptions options;
  options.CenterSpotlight = HasState(DocState::CenterSpotlight);
  ArrangeDocPages(*this, ViewHost(), options);
}

void TDoc::ResetPages() {
  UpdatePixelMetrics();
  CalcLargestPageSize();
  ClearPages();
  SetState(DocState::PaginationComplete, false);
  // Page setup and view changes come this way: the Draft text area is computed again.
  SetState(EditState::DraftAreaValid, false);
}

void TDoc::ClearPages() {
  FreePagesFrom(*this, 0);
  // With no pages left the pagination is no longer complete, or a later PaginateAll would lay
  // nothing out.
  SetState(DocState::PaginationComplete, false);
}

void TDoc::SetPageArrangement(TPageArrangement arrangement) {
  if (FPageArrangement) {
    *FPageArrangement = std::move(arrangement);
  } else {
    FPageArrangement.reset(new TPageArrangement(std::move(arrangement)));
  }
}

}  // namespace tessarin
