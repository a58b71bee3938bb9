/*
 * Limits the cursor during a hand pan and turns its way into a scroll origin, both reckoned from
 * where the pan started.
 */
#include "document/layout/HandPanning.h"

namespace tessarin {

TRect HandPanClipRect(TPoint start, TPoint scroll, const TPanSizes& sizes) {
  // Start 100, scroll 50, text 400 and document 1000 give -450 to 151: at x 150 the view scrolls
  // to 0, at -450 to 600.
  return {start.X + scroll.X + sizes.TextWidth - sizes.DocWidth, start.Y + scroll.Y + sizes.TextHeight - sizes.DocHeight,
          start.X + scroll.X + 1, start.Y + scroll.Y + 1};
}

TPoint HandPanScrollTarget(TPoint startScroll, TPoint start, TPoint point) {
  return {startScroll.X + (start.X - point.X), startScroll.Y + (start.Y - point.Y)};
}

TRect PanOriginRect(TPoint point) { return {point.X - 15, point.Y - 15, point.X + 17, point.Y + 17}; }

}  // namespace tessarin
