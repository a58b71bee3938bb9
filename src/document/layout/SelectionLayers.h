// SelectionLayers.h — the screen-only layers the window painter writes straight into the
// pixels of the off-screen bitmap after the pages are drawn: the selection, temporary-highlight
// and instance colours, the frame of a blinking highlight, and the Spotlight grey.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/Geometry.h"

namespace tessarin {

class TPaintRegion;
class TServiceBitmap;
struct TBitmap32;

// 32-bit pixels 0x??RRGGBB, rows top first; the top byte is kept by every layer.
struct TPixelView {
  uint32_t* Bits = nullptr;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Stride = 0;  // pixels from one row to the next

  static TPixelView Of(TServiceBitmap& bitmap);
  static TPixelView Of(TBitmap32& bitmap);
  uint32_t* Row(int32_t y) const { return Bits + std::ptrdiff_t(y) * Stride; }
};

namespace LayerPass {
enum : int32_t { Selection = 0, TemporaryHighlight = 1, Instances = 2 };
}  // namespace LayerPass

// The colour (COLORREF) a pass blends with: the selection colour for the selection, each
// channel lifted to at least 208 for the patterned passes so that their text stays readable.
uint32_t LayerColor(uint32_t selectionColor, int32_t pass);
// A dark colour inverts the pixels towards it instead of darkening them.
bool IsDarkLayerColor(uint32_t color);

// Recolours the pixels of the region (cut to the bitmap) that the pass selects: every pixel for
// the selection, diagonal stripes for the temporary highlight, a checkerboard for the instances.
// The patterns are anchored to the document through the scroll origin, so they stay in place on
// the page while the view scrolls. color is the layer's colour (LayerColor).
void BlendLayer(const TPixelView& pixels, const TPaintRegion& region, uint32_t color, int32_t pass, TPoint scrollOrigin);

// Paints the border of the region, width pixels wide on its left and right edges and height
// pixels on its top and bottom, inside the region; color is a COLORREF.
void FrameRegion(const TPixelView& pixels, const TPaintRegion& region, int32_t width, int32_t height, uint32_t color);

// The Spotlight settings' dimming level: 0 none, 1 light .. 4 heavy (the highest bit set).
int32_t SpotlightDimLevel(uint16_t settings);
bool SpotlightBlurs(uint16_t settings);

// Turns every pixel of area (cut to the bitmap) that lies outside band grey. Without blurring
// the grey is (6 - dimLevel) x (r + g + b) div 18; with it, the sum of r + g + b over the pixel
// and five on each side in its row, read before the row changes and white beyond the area's
// left and right edges, makes (6 - dimLevel) x sum div 198.
void ApplySpotlightGray(const TPixelView& pixels, const TRect& area, const TRect& band, int32_t dimLevel, bool blur);

}  // namespace tessarin
