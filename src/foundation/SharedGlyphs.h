// SharedGlyphs.h — the strip of small icons that lists, status panels and text boxes cut their
// glyphs from.
#pragma once
#include <cstdint>

#include "platform/Geometry.h"
#include "platform/TBitmap32.h"

namespace tessarin {

class IPictureDecoder;

// Glyphs 0 to 20 are 16 pixels wide, 21 to 31 are 21 wide, all 16 high, side by side.
constexpr int32_t SharedGlyphCount = 32;
constexpr int32_t SharedGlyphHeight = 16;
// Pixels of this colour (a COLORREF: red 128, green 128, blue 0) show the background.
constexpr uint32_t SharedGlyphTransparentColor = 0x008080;

// The strip, loaded at start-up from the PNG resource "SHAREDGLYPHS"; empty before and after.
const TBitmap32& SharedGlyphs();
void SetSharedGlyphs(TBitmap32 strip);
// Throws TResourceNotFound or TPictureError as LoadPNGResource does.
void LoadSharedGlyphs(IPictureDecoder& decoder);
void FreeSharedGlyphs();

// Where glyph index lies in the strip. Throws std::out_of_range for an index outside 0..31.
TRect SharedGlyphRect(int32_t index);

// Makes bitmap an opaque picture of the glyph on backColor (a COLORREF): its 96-dpi size at 96
// pixels per inch, scaled to the resolution and smoothly resampled otherwise. Parts of the glyph
// that the strip lacks show the background.
void GetSharedGlyph(int32_t index, TBitmap32& bitmap, uint32_t backColor, int32_t pixelsPerInch = 96);

}  // namespace tessarin
