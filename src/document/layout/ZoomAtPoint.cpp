/*
 * Works out what a zoom around a point needs: the step from the held keys, and the point moved
 * from window to document pixels, then into page pixels when pageAt finds a page there.
 */
#include "document/layout/ZoomAtPoint.h"

namespace tessarin {

int32_t ZoomStepForKeys(uint32_t keyFlags) {
  // Ctrl is tested first, so Ctrl and Shift together give 10.
  if (keyFlags & ZoomKey::Control) return 10;
  if (keyFlags & ZoomKey::Shift) return 100;
  return 25;
}

TZoomAtPointRequest MakeZoomAtPoint(TPoint windowPoint, const TRect& textArea, TPoint scroll, bool zoomIn,
                                    uint32_t keyFlags, const TPageAtPoint& pageAt) {
  if (windowPoint.X == UndefValue)
    windowPoint = {textArea.Left + textArea.Width() / 2, textArea.Top + textArea.Height() / 2};
  TZoomAtPointRequest request;
  request.ZoomIn = zoomIn;
  request.WindowPoint = windowPoint;
  request.Step = ZoomStepForKeys(keyFlags);
  request.DocPoint = {windowPoint.X - textArea.Left + scroll.X, windowPoint.Y - textArea.Top + scroll.Y};
  if (pageAt) {
    TPoint origin;
    const int32_t page = pageAt(request.DocPoint, origin);
    if (page != UndefValue && page >= 0) {
      request.Page = page;
      // With a page origin of (0, 1000), document point (50, 1200) becomes (50, 200).
      request.DocPoint = {request.DocPoint.X - origin.X, request.DocPoint.Y - origin.Y};
    }
  }
  return request;
}

}  // namespace tessarin
