/*
 * Answers the view calls of an update from the document's scroll origin, page arrangement and
 * window. Calls that need the window look it up each time through ViewWindowOf and do nothing, or
 * give -1, 0 or false, when there is none. Layout and caret calls end in NotHere, which throws,
 * because they should have been answered before coming this far.
 */
#include "document/layout/DocViewWindow.h"

#include <stdexcept>

#include "document/layout/Pagination.h"
#include "document/layout/ViewMetrics.h"
#include "document/layout/WindowPaint.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"

namespace tessarin {

IDocViewWindow* ViewWindowOf(const TDoc& doc) { return dynamic_cast<IDocViewWindow*>(doc.Window()); }

// Both functions start empty, and calling an empty std::function throws, so test them before use.
TSyncScrollHooks& SyncScrollHooks() {
  static TSyncScrollHooks hooks;
  return hooks;
}

int32_t CurrentViewPage(TDoc& doc, int32_t textAreaHeight) {
  const TPageArrangement* arrangement = doc.PageArrangement();
  if (doc.PageCount() == 0 || !arrangement) return UndefValue;
  const TVisibleWindow visible{doc.View().ScrollOrigin().Y, textAreaHeight, arrangement->LeadingEmptySlot};
  // Keeps the result within the document's pages: with 5 pages a result of 5 becomes 4.
  return std::min(GetCurrentPage(*arrangement, visible), doc.PageCount() - 1);
}

void TDocViewServices::NotHere() { throw std::logic_error("a layout call reached the view services"); }

int32_t TDocViewServices::LastVisiblePage(TDoc& doc) {
  IDocViewWindow* window = ViewWindowOf(doc);
  const TPageArrangement* arrangement = doc.PageArrangement();
  if (!window || !arrangement || doc.PageCount() == 0) return -1;
  // Passing false takes the text area without laying out the rulers and bars again.
  const TVisibleWindow visible{doc.View().ScrollOrigin().Y, window->TextAreaSize(false).Height,
                               arrangement->LeadingEmptySlot};
  return GetLastVisiblePage(*arrangement, visible);
}

void TDocViewServices::ArrangePages(TDoc& doc) { doc.ArrangePages(); }

void TDocViewServices::RepaintAll(TDoc& doc) {
  if (ViewWindowOf(doc)) doc.Repaint();
}

void TDocViewServices::RepaintRange(TDoc& doc, const TDocRange& range) {
  if (!ViewWindowOf(doc)) return;
  // Paint takes a fragment, so the range is wrapped in one made for this call.
  TFragmentPtr fragment = NewCompoundFragment();
  fragment->SetRange(range.Start.Par, range.Start.Offset, range.Finish.Par, range.Finish.Offset);
  doc.Paint(nullptr, fragment.get());
}

// The lit range is worked out at every paint, so a shown Spotlight is always painted again.
bool TDocViewServices::SpotlightRangeChanged(TDoc& doc) { return doc.View().IsSpotlightShown(); }

void TDocViewServices::InvalidateSpotlight(TDoc& doc) { doc.View().InvalidateSpotlight(doc.ViewHost()); }

void TDocViewServices::ClearHitTestCaches(TDoc& doc) {
  if (IDocViewWindow* window = ViewWindowOf(doc)) window->ClearHitTestCaches();
}

void TDocViewServices::RefreshRulers(TDoc& doc) {
  if (IDocViewWindow* window = ViewWindowOf(doc)) window->RefreshRulers();
}

uint32_t TDocViewServices::MouseState(TDoc& doc) {
  IDocViewWindow* window = ViewWindowOf(doc);
  return window ? window->MouseStates() : 0;
}

bool TDocViewServices::RulerDragging(TDoc& doc) {
  IDocViewWindow* window = ViewWindowOf(doc);
  return window && window->RulerDragging();
}

}  // namespace tessarin
