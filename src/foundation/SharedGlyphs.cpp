/*
 * Cuts single icons out of one shared strip image and fits them to a screen resolution. The strip
 * is static state that LoadSharedGlyphs or SetSharedGlyphs replaces and FreeSharedGlyphs empties.
 * GetSharedGlyph first has a glyph painted opaque on the background colour at 96 dpi and scales it
 * only then, so that resampling blends the edges with the real background and not with the
 * transparent key colour.
 */
#include "foundation/SharedGlyphs.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "foundation/Resources.h"
#include "foundation/TServiceBitmap.h"
#include "platform/ICanvas.h"

namespace tessarin {

namespace {

constexpr int32_t ScreenPixelsPerInch = 96;
constexpr int32_t NarrowGlyphCount = 21;
constexpr int32_t NarrowWidth = 16;
constexpr int32_t WideWidth = 21;

TBitmap32 sharedGlyphs;

TBitmap32 GlyphAt96(int32_t index, uint32_t backColor) {
  const TRect source = SharedGlyphRect(index);
  TBitmap32 glyph = TBitmap32::Make(source.Width(), source.Height());
  glyph.Opaque = true;
  const uint32_t back = OpaquePixelTop | PixelOfColor(backColor);
  const uint32_t transparent = PixelOfColor(SharedGlyphTransparentColor);
  const TBitmap32& strip = sharedGlyphs;
  for (int32_t y = 0; y < glyph.Height; ++y)
    for (int32_t x = 0; x < glyph.Width; ++x) {
      const int32_t sx = source.Left + x, sy = source.Top + y;
      uint32_t pixel = back;
      // Where the strip is empty or too small the pixel keeps the background colour, and nothing
      // is read outside the strip.
      if (sx < strip.Width && sy < strip.Height) {
        const uint32_t rgb = strip.Pixel(sx, sy) & 0xFFFFFF;
        if (rgb != transparent) pixel = OpaquePixelTop | rgb;
      }
      glyph.SetPixel(x, y, pixel);
    }
  return glyph;
}

}  // namespace

const TBitmap32& SharedGlyphs() { return sharedGlyphs; }
void SetSharedGlyphs(TBitmap32 strip) { sharedGlyphs = std::move(strip); }
void LoadSharedGlyphs(IPictureDecoder& decoder) { sharedGlyphs = LoadPNGResource("SHAREDGLYPHS", decoder); }
void FreeSharedGlyphs() { sharedGlyphs = TBitmap32(); }

TRect SharedGlyphRect(int32_t index) {
  if (index < 0 || index >= SharedGlyphCount) throw std::out_of_range("shared glyph index");
  if (index < NarrowGlyphCount) return {NarrowWidth * index, 0, NarrowWidth * (index + 1), SharedGlyphHeight};
  // The first 21 glyphs are 5 pixels narrower each, so 105 is taken off: glyph 21 starts at 441 -
  // 105 = 336, where glyph 20 ends, and glyph 22 at 357.
  const int32_t left = WideWidth * index - (WideWidth - NarrowWidth) * NarrowGlyphCount;
  return {left, 0, left + WideWidth, SharedGlyphHeight};
}

void GetSharedGlyph(int32_t index, TBitmap32& bitmap, uint32_t backColor, int32_t pixelsPerInch) {
  TBitmap32 glyph = GlyphAt96(index, backColor);
  if (pixelsPerInch == ScreenPixelsPerInch || pixelsPerInch <= 0) {
    bitmap = std::move(glyph);
    return;
  }
  // The division rounds down: at 144 pixels per inch a glyph 21 wide becomes 21 * 144 / 96 = 31
  // wide.
  TBitmap32 scaled = TBitmap32::Make(std::max(1, glyph.Width * pixelsPerInch / ScreenPixelsPerInch),
                                     std::max(1, glyph.Height * pixelsPerInch / ScreenPixelsPerInch));
  MakeBitmapCanvas(scaled)->DrawBitmap(glyph, {0, 0, glyph.Width, glyph.Height}, {0, 0, scaled.Width, scaled.Height});
  bitmap = std::move(scaled);
}

}  // namespace tessarin
