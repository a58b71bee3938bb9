// The document's pages in its window: arranging them, and dropping them for a new layout.
#include <utility>

#include "document/layout/PageArrangement.h"
#include "document/layout/Pagination.h"
#include "document/layout/TBox.h"
#include "document/layout/ViewMetrics.h"
#include "document/model/TDoc.h"
#include "document/model/TSubOperation.h"
#include "foundation/Errors.h"
#include "foundation/OptionsServices.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"

namespace tessarin {

namespace {

constexpr uint16_t CentredDraftViewFlag = 0x02;            // "View" "Flags"
constexpr uint16_t SpotlightCentredVerticallyFlag = 0x40;  // the Spotlight settings

// Half a screen of room above the first line and below the last lets the Spotlight bring any
// line, the last one too, to the middle of the window. A program that has not told its screen
// leaves no such room rather than failing a paint.
int32_t ArrangementScreenHeight() {
  try {
    return OptionsHolder().Environment().ScreenHeight();
  } catch (const TNotAvailable&) {
    return 0;
  }
}

}  // namespace

void TArrangementFree::operator()(TPageArrangement* arrangement) const noexcept { delete arrangement; }

void TDoc::ArrangePages() {
  if (HasState(DocState::Hidden)) return;
  TArrangeOptions options;
  if (OptionsExist()) {
    const TViewOptions& viewOptions = Options().View;
    options.CenteredDraft = (viewOptions.Flags & CentredDraftViewFlag) != 0;
    options.CenterSpotlight =
        View().IsSpotlightShown() && (viewOptions.Spotlight & SpotlightCentredVerticallyFlag) != 0;
  }
  if (options.CenterSpotlight) options.ScreenHeight = ArrangementScreenHeight();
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
