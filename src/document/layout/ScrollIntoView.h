// ScrollIntoView.h — the arithmetic of scrolling a rectangle of the view into the window, for
// each scroll mode, apart from the document so that every case can be stated with numbers.
#pragma once
#include <cstdint>

#include "document/model/TDocView.h"
#include "platform/Geometry.h"

namespace tessarin {

struct TScrollRequest {
  TRect Rect;  // view pixels
  int32_t Mode = 0;
  TPoint Origin;        // the current scroll origin
  TPixelSize TextArea;  // the window's text area
  TPixelSize Extent;    // the whole view
  bool TextWidthZoom = false;  // the zoom follows the text width
  bool Anticipatory = false;   // the move scrolls a third of the window further
  // How far the rectangle's top moves up to stay clear of a dropping tool band; 0 for none.
  int32_t BandOverlap = 0;
};

// The scroll origin that brings the rectangle into view.
TPoint CalcScrollOrigin(const TScrollRequest& request);

// The caret area of a scroll mode: the caret rectangle with its margin, widened as the mode
// says, for a text area of that height.
TRect CaretAreaForMode(TRect rect, int32_t mode, int32_t textAreaHeight, int32_t paddedBorderWidth);

}  // namespace tessarin
