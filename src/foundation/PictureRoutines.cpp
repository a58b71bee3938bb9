/*
 * Lightens colours and bitmaps channel by channel and turns bitmaps by a quarter. The colour
 * functions share one adjustable amount, while the bitmap function is handed its own; both use the
 * same formula.
 */
#include "foundation/PictureRoutines.h"

#include <utility>

namespace tessarin {

namespace {

int32_t lightenAmount = 7;

// With amount 7, c = 100 gives 100 + 7 * 155 / 10 = 100 + 108 = 208; 255 stays 255 whatever the
// amount.
uint8_t Lightened(uint8_t c, int32_t amount) { return uint8_t(c + amount * (255 - c) / 10); }

}  // namespace

int32_t LightenAmount() { return lightenAmount; }
void SetLightenAmount(int32_t amount) { lightenAmount = amount; }

uint8_t LightenChannel(uint8_t c) { return Lightened(c, lightenAmount); }

uint32_t LightenColor(uint32_t color) {
  const auto channel = [&](int shift) { return uint32_t(LightenChannel(uint8_t(color >> shift))) << shift; };
  return (color & 0xFF000000) | channel(16) | channel(8) | channel(0);
}

void LightenBitmap(TBitmap32& bitmap, int32_t amount) {
  for (int32_t y = 0; y < bitmap.Height; ++y)
    for (int32_t x = 0; x < bitmap.Width; ++x) {
      const uint32_t p = bitmap.Pixel(x, y);
      const auto channel = [&](int shift) { return uint32_t(Lightened(uint8_t(p >> shift), amount)) << shift; };
      bitmap.SetPixel(x, y, (p & 0xFF000000) | channel(16) | channel(8) | channel(0));
    }
  bitmap.Opaque = true;
}

void RotateBitmap90(TBitmap32& bitmap) {
  if (bitmap.Empty()) return;
  TBitmap32 turned = TBitmap32::Make(bitmap.Height, bitmap.Width);
  turned.Opaque = bitmap.Opaque;
  // Width - 1 - x brings the right edge to the top: in a bitmap 3 wide, pixel (2, 0) goes to (0,
  // 0).
  for (int32_t y = 0; y < bitmap.Height; ++y)
    for (int32_t x = 0; x < bitmap.Width; ++x) turned.SetPixel(y, bitmap.Width - 1 - x, bitmap.Pixel(x, y));
  bitmap = std::move(turned);
}

}  // namespace tessarin
