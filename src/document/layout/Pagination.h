// Pagination.h — laying a document out into pages on demand, only as far as a caller needs,
// and the questions about which pages the window shows.
#pragma once
#include <cstdint>

#include "platform/Geometry.h"

namespace tessarin {

class TDoc;
class TPage;
struct TPageArrangement;

// Keeps the first keep pages, frees the others, and adds pages until the layout is complete or
// the page with index limit exists.
void Paginate(TDoc& doc, int32_t keep, int32_t limit);
void PaginateAll(TDoc& doc);
// Lays out until the end of the paragraph is placed.
void PaginateToParagraph(TDoc& doc, int32_t par);
bool IsPaginationDone(TDoc& doc);
// The paragraph has lines and its last line stands in a box.
bool IsParagraphLaidOut(TDoc& doc, int32_t par);
// Frees the pages from index first on (last first).
void FreePagesFrom(TDoc& doc, int32_t first);
// The page whose boxes hold the paragraph's first line; -1 when it is not placed.
int32_t PageOfParagraph(TDoc& doc, int32_t par);
// Drops every line and destroys every page, ignoring errors: for a document closed after a
// failure.
void DropLayoutSafely(TDoc& doc) noexcept;
void RenumberParagraphs(TDoc& doc, int32_t first);

// Visible pages, from the arrangement of the page slots and the window's scroll position and
// client height (pixels).
struct TVisibleWindow {
  int32_t ScrollY = 0;
  int32_t ClientHeight = 0;
  bool TwoPageZoom = false;  // print layout showing two pages with the first alone
};
int32_t GetFirstVisiblePage(const TPageArrangement& arrangement, const TVisibleWindow& window);
int32_t GetLastVisiblePage(const TPageArrangement& arrangement, const TVisibleWindow& window);
// The pixel rectangle of a laid-out page, else of its placeholder slot (the last one beyond).
TRect GetPageRect(const TPageArrangement& arrangement, int32_t index);
int32_t GetCurrentPage(const TPageArrangement& arrangement, const TVisibleWindow& window);

// The part of the rectangle inside the clip rectangle, widened by 2 pixels on every side when
// asked; false when nothing of it is inside.
bool UpdateRegionRect(TRect& rect, const TRect& clip, bool widen);
// Adds the rectangle (view pixels) to the region the next window paint repaints: cut to the
// service bitmap's clip rectangle, and widened while a temporary highlight shows its frame, so
// that the frame goes with it.
void AddToUpdateRegion(TDoc& doc, const TRect& rect);

}  // namespace tessarin
