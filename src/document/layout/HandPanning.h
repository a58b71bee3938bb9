// HandPanning.h — dragging the view with the hand: where the cursor may go so that the scroll
// origin stays inside the document, where the view scrolls to, and the square the middle-button
// pan mark covers.
#pragma once
#include <cstdint>

#include "platform/Geometry.h"

namespace tessarin {

// Sound events of grabbing and letting go of the view.
constexpr int32_t HandPanCaptureSound = 10040;
constexpr int32_t HandPanReleaseSound = 10060;

struct TPanSizes {
  int32_t TextWidth = 0;   // the text area, pixels
  int32_t TextHeight = 0;
  int32_t DocWidth = 0;    // the whole document at the current zoom, pixels
  int32_t DocHeight = 0;
};

// The client-area rectangle the cursor is clipped to while panning from start with the scroll
// origin scroll: any point in it maps to a scroll origin between 0 and the document's size less
// the text area. Right and bottom lie outside.
TRect HandPanClipRect(TPoint start, TPoint scroll, const TPanSizes& sizes);

// The scroll origin for the mouse at point: the origin at the start plus the way the mouse went
// back.
TPoint HandPanScrollTarget(TPoint startScroll, TPoint start, TPoint point);

// The pan mark is a 32 × 32 cursor image centred on the point.
TRect PanOriginRect(TPoint point);

}  // namespace tessarin
