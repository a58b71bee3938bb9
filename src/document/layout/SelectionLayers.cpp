/*
 * Recolours the pixels of a 32-bit bitmap in place. A TPixelView gives both bitmap kinds the same
 * row access, and LayerColor prepares the colour that BlendLayer turns into one lookup table per
 * channel. FrameRegion and ApplySpotlightGray work on the same kind of view, independently of the
 * blending. Each writer keeps inside the bitmap and preserves the top byte. Colours carry red in
 * their lowest byte while pixels carry it in bits 16 to 23, so channels must be swapped on the
 * way.
 */
#include "document/layout/SelectionLayers.h"

#include <algorithm>
#include <array>
#include <vector>

#include "document/layout/WindowPaintRegion.h"
#include "foundation/TServiceBitmap.h"
#include "platform/TBitmap32.h"

namespace tessarin {

namespace {

constexpr uint32_t ColorBits = 0x00FFFFFF;
// The blur spans 2 x 5 + 1 = 11 pixels, and the divisor 198 in ApplySpotlightGray is 18 x 11, so
// the two must change together.
constexpr int32_t BlurRadius = 5;
// The channel sum of a white pixel, 3 x 255.
constexpr int32_t WhiteSum = 765;

int32_t Red(uint32_t color) { return int32_t(color & 0xFF); }
int32_t Green(uint32_t color) { return int32_t(color >> 8 & 0xFF); }
int32_t Blue(uint32_t color) { return int32_t(color >> 16 & 0xFF); }

// The % operator keeps the sign of the value, so -1 modulo 6 is lifted from -1 to 5; the patterns
// then run on unbroken through negative sums.
int32_t PositiveMod(int64_t value, int32_t divisor) {
  const int64_t m = value % divisor;
  return int32_t(m < 0 ? m + divisor : m);
}

// The highlight takes two phases of six, the instances every odd one. BlendLayer hands in a phase
// already reduced modulo 6, which keeps its parity because 6 is even.
bool PassSelects(int32_t pass, int32_t phase) {
  switch (pass) {
    case LayerPass::TemporaryHighlight:
      return PositiveMod(phase, 6) < 2;
    case LayerPass::Instances:
      return PositiveMod(phase, 2) == 1;
    default:
      return true;
  }
}

// The blend of one channel as a table over the pixel's channel value.
std::array<uint8_t, 256> ChannelTable(int32_t s, bool dark) {
  // White always becomes s itself. With a light s of 208 black becomes 208 - 170 = 38, so text
  // stays dark; with a dark s of 40 black becomes min(255, 295) = 255, so text turns light.
  std::array<uint8_t, 256> table{};
  for (int32_t c = 0; c < 256; ++c)
    table[size_t(c)] = uint8_t(dark ? std::min(255, s + 255 - c) : std::max(0, s - (255 - c) * 2 / 3));
  return table;
}

// A rectangle outside the bitmap comes back with its edges crossed, so callers test for that
// before looping.
TRect CutTo(const TRect& rect, const TPixelView& pixels) {
  return {std::max(rect.Left, 0), std::max(rect.Top, 0), std::min(rect.Right, pixels.Width),
          std::min(rect.Bottom, pixels.Height)};
}

bool Inside(const TRect& r, int32_t x, int32_t y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

// The value must lie in 0..255, or it would spill into the next channel; both callers cap it.
uint32_t Grey(uint32_t pixel, int32_t value) {
  const uint32_t v = uint32_t(value);
  return (pixel & ~ColorBits) | v << 16 | v << 8 | v;
}

int32_t ChannelSum(uint32_t pixel) { return int32_t((pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF)); }

}  // namespace

TPixelView TPixelView::Of(TServiceBitmap& bitmap) {
  const TBitmap32& b = bitmap.Bitmap();
  // The stride is divided by 4 to turn bytes into pixels. The view owns nothing and must not
  // outlive the bitmap's pixels.
  return {bitmap.Bits(), b.Width, b.Height, b.Stride / 4};
}

TPixelView TPixelView::Of(TBitmap32& bitmap) {
  return {reinterpret_cast<uint32_t*>(bitmap.Pixels.data()), bitmap.Width, bitmap.Height, bitmap.Stride / 4};
}

uint32_t LayerColor(uint32_t selectionColor, int32_t pass) {
  if (pass == LayerPass::Selection) return selectionColor & ColorBits;
  // A channel of 0 gives 85 and is raised to 208, while 240 gives 245. With every channel at 208
  // or more, such a colour is never dark for BlendLayer.
  const auto lift = [](int32_t s) { return uint32_t(std::max(208, (255 - s) / 3 + s)); };
  return lift(Red(selectionColor)) | lift(Green(selectionColor)) << 8 | lift(Blue(selectionColor)) << 16;
}

bool IsDarkLayerColor(uint32_t color) { return (Red(color) + Green(color) + Blue(color)) / 3 < 128; }

void BlendLayer(const TPixelView& pixels, const TPaintRegion& region, uint32_t color, int32_t pass, TPoint scrollOrigin) {
  const bool dark = IsDarkLayerColor(color);
  // Pixels hold red in bits 16..23, the colour holds it in bits 0..7.
  const auto red = ChannelTable(Red(color), dark);
  const auto green = ChannelTable(Green(color), dark);
  const auto blue = ChannelTable(Blue(color), dark);
  // A point keeps its phase as the view scrolls: at x = 10 with origin 0 it has the same sum as at
  // x = 6 with origin 4. The sum is 64 bits wide so that large origins cannot overflow it.
  const int64_t scroll = int64_t(scrollOrigin.X) + scrollOrigin.Y;
  // Blending a pixel twice changes it twice, so the region's rectangles must not overlap.
  for (const TRect& rect : region.Rects()) {
    const TRect r = CutTo(rect, pixels);
    if (r.Left >= r.Right || r.Top >= r.Bottom) continue;
    // Runs of equal pixels (page background, text of one colour) reuse the last result.
    uint32_t previous = 0;
    uint32_t result = 0;
    // 0 is a possible pixel value, so without this flag a first pixel of 0 would match the initial
    // value and be stored unblended.
    bool havePrevious = false;
    for (int32_t y = r.Bottom - 1; y >= r.Top; --y) {
      uint32_t* row = pixels.Row(y);
      for (int32_t x = r.Left; x < r.Right; ++x) {
        if (pass != LayerPass::Selection && !PassSelects(pass, int32_t(PositiveMod(scroll + x + y, 6))))
          continue;
        const uint32_t p = row[x];
        if (!havePrevious || p != previous) {
          previous = p;
          havePrevious = true;
          result = (p & ~ColorBits) | uint32_t(red[p >> 16 & 0xFF]) << 16 | uint32_t(green[p >> 8 & 0xFF]) << 8 |
                   blue[p & 0xFF];
        }
        row[x] = result;
      }
    }
  }
}

void FrameRegion(const TPixelView& pixels, const TPaintRegion& region, int32_t width, int32_t height, uint32_t color) {
  const uint32_t value = PixelOfColor(color);
  const TRect all{0, 0, pixels.Width, pixels.Height};
  // A pixel is on the border when one within reach, straight left, right, up or down, lies outside
  // the region. Where two rectangles of the region touch, no line is drawn between them.
  const auto onBorder = [&](int32_t x, int32_t y) {
    for (int32_t k = 1; k <= width; ++k)
      if (!region.Contains(x - k, y) || !region.Contains(x + k, y)) return true;
    for (int32_t k = 1; k <= height; ++k)
      if (!region.Contains(x, y - k) || !region.Contains(x, y + k)) return true;
    return false;
  };
  for (const TRect& rect : region.Rects()) {
    // Pixels further than the frame's size from every edge of their own rectangle have all
    // their neighbours in the region; only the strips along the edges need the test.
    for (int32_t y = rect.Top; y < rect.Bottom; ++y) {
      const bool edgeRow = y < rect.Top + height || y >= rect.Bottom - height;
      for (int32_t x = rect.Left; x < rect.Right; ++x) {
        // Jumps over the inside of the rectangle. With a width of 0 the jump lands on the right
        // edge itself, which the next check catches.
        if (!edgeRow && x >= rect.Left + width && x < rect.Right - width) x = rect.Right - width;
        if (x >= rect.Right) break;
        if (!Inside(all, x, y) || !onBorder(x, y)) continue;
        uint32_t& p = pixels.Row(y)[x];
        p = (p & ~ColorBits) | value;
      }
    }
  }
}

int32_t SpotlightDimLevel(uint16_t settings) {
  // Bit 0 belongs to the blur setting, so the search ends at bit 1. Bits 1 and 3 together give
  // level 3.
  for (int32_t level = 4; level >= 1; --level)
    if (settings & (1u << level)) return level;
  return 0;
}

bool SpotlightBlurs(uint16_t settings) { return (settings & 1) != 0; }

void ApplySpotlightGray(const TPixelView& pixels, const TRect& area, const TRect& band, int32_t dimLevel, bool blur) {
  const TRect r = CutTo(area, pixels);
  if (r.Left >= r.Right || r.Top >= r.Bottom) return;
  // The factor runs from 6 down to 2: white stays 255 at level 0 and becomes 2 x 765 / 18 = 85 at
  // level 4.
  const int32_t factor = 6 - std::clamp(dimLevel, 0, 4);
  std::vector<uint8_t> plainGrey(size_t(WhiteSum) + 1);
  for (int32_t s = 0; s <= WhiteSum; ++s) plainGrey[size_t(s)] = uint8_t(std::min(255, factor * s / 18));
  std::vector<int32_t> sums;
  for (int32_t y = r.Top; y < r.Bottom; ++y) {
    const bool rowInBand = y >= band.Top && y < band.Bottom;
    // In rows outside the band the start is set to the right edge, so the jump below never skips a
    // pixel. Clamping the end to no less than the start keeps the jump from going backwards.
    const int32_t bandLeft = rowInBand ? std::clamp(band.Left, r.Left, r.Right) : r.Right;
    const int32_t bandRight = rowInBand ? std::clamp(band.Right, bandLeft, r.Right) : r.Right;
    uint32_t* row = pixels.Row(y);
    if (!blur) {
      for (int32_t x = r.Left; x < r.Right; ++x) {
        if (x == bandLeft) x = bandRight;
        if (x >= r.Right) break;
        row[x] = Grey(row[x], plainGrey[size_t(ChannelSum(row[x]))]);
      }
      continue;
    }
    // The sums come from the row as it was, before any of its pixels turned grey.
    const int32_t width = r.Right - r.Left;
    sums.assign(size_t(width), 0);
    const auto at = [&](int32_t x) { return x < r.Left || x >= r.Right ? WhiteSum : ChannelSum(row[x]); };
    int32_t sum = 0;
    for (int32_t x = r.Left - BlurRadius; x <= r.Left + BlurRadius; ++x) sum += at(x);
    for (int32_t x = r.Left; x < r.Right; ++x) {
      sums[size_t(x - r.Left)] = sum;
      // The window slides by one pixel, adding the one that enters and dropping the one that
      // leaves. Pixels inside the band are summed too, so they bleed into the grey beside it.
      sum += at(x + BlurRadius + 1) - at(x - BlurRadius);
    }
    for (int32_t x = r.Left; x < r.Right; ++x) {
      if (x == bandLeft) x = bandRight;
      if (x >= r.Right) break;
      row[x] = Grey(row[x], std::min(255, factor * sums[size_t(x - r.Left)] / 198));
    }
  }
}

}  // namespace tessarin
