/*
 * Checks how single glyphs are cut out of one shared strip, 567 by 16 pixels: 21 glyphs of 16
 * columns followed by 11 of 21 columns. The fixture installs a generated strip before each test
 * and frees it afterwards; a test that needs another one replaces it through SetSharedGlyphs.
 * GetSharedGlyph then fills a bitmap, which is compared with the strip or with the background
 * colour.
 */
#include "foundation/SharedGlyphs.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tessarin {

namespace {

constexpr uint32_t TransparentPixel = 0xFF808000;

// A generated strip whose every pixel tells where it lies (x in red and green, y in blue), with
// one transparent pixel inside glyph 21.
TBitmap32 NumberedStrip() {
  // x reaches 566, or 0x236, and so spills from the green byte into red; no generated value equals
  // TransparentPixel.
  TBitmap32 strip = TBitmap32::Make(567, 16);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 567; ++x) strip.SetPixel(x, y, 0xFF000000 | uint32_t(x) << 8 | uint32_t(y));
  strip.SetPixel(340, 5, TransparentPixel);
  return strip;
}

class SharedGlyphsTest : public ::testing::Test {
protected:
  SharedGlyphsTest() { SetSharedGlyphs(NumberedStrip()); }
  ~SharedGlyphsTest() override { FreeSharedGlyphs(); }
};

}  // namespace

TEST_F(SharedGlyphsTest, CutsEachGlyphFromItsColumns) {
  // Glyph 21 starts at 21 * 16 = 336, and glyph 31 at 336 + 10 * 21 = 546, so that it ends with
  // the strip at 567.
  const struct {
    int32_t index, left, width;
  } cases[] = {{0, 0, 16}, {1, 16, 16}, {20, 320, 16}, {21, 336, 21}, {22, 357, 21}, {31, 546, 21}};
  TBitmap32 glyph;
  for (const auto& c : cases) {
    GetSharedGlyph(c.index, glyph, 0x00FFFFFF);
    ASSERT_EQ(glyph.Width, c.width) << "glyph " << c.index;
    ASSERT_EQ(glyph.Height, 16);
    EXPECT_TRUE(glyph.Opaque);
    EXPECT_EQ(glyph.Pixel(0, 0), SharedGlyphs().Pixel(c.left, 0)) << "glyph " << c.index;
    EXPECT_EQ(glyph.Pixel(c.width - 1, 15), SharedGlyphs().Pixel(c.left + c.width - 1, 15)) << "glyph " << c.index;
  }
  EXPECT_THROW(GetSharedGlyph(32, glyph, 0), std::out_of_range);
  EXPECT_THROW(GetSharedGlyph(-1, glyph, 0), std::out_of_range);
}

TEST_F(SharedGlyphsTest, TheTransparentColourAndMissingPixelsShowTheBackground) {
  TBitmap32 glyph;
  // The background has red in its lowest byte while the bitmap has blue there, so 0x112233 appears
  // as 0x332211 with full alpha.
  GetSharedGlyph(21, glyph, 0x00112233);  // blue 0x11, green 0x22, red 0x33
  EXPECT_EQ(glyph.Pixel(340 - 336, 5), 0xFF332211u);
  EXPECT_EQ(glyph.Pixel(340 - 336, 6), SharedGlyphs().Pixel(340, 6));

  // With no strip at all the glyph keeps its normal size and is filled with the background.
  SetSharedGlyphs(TBitmap32());
  GetSharedGlyph(3, glyph, 0x00112233);
  EXPECT_EQ(glyph.Width, 16);
  EXPECT_EQ(glyph.Pixel(7, 7), 0xFF332211u);
}

TEST_F(SharedGlyphsTest, OtherResolutionsScaleTheGlyph) {
  // One colour throughout, so that blending neighbours while scaling cannot change a pixel. At 144
  // dpi against the usual 96, 16 pixels become 24 and 21 become 31, the half of 31.5 being
  // dropped.
  TBitmap32 strip = TBitmap32::Make(567, 16);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 567; ++x) strip.SetPixel(x, y, 0xFF204060);
  SetSharedGlyphs(strip);
  TBitmap32 glyph;
  GetSharedGlyph(0, glyph, 0, 144);
  EXPECT_EQ(glyph.Width, 24);
  EXPECT_EQ(glyph.Height, 24);
  GetSharedGlyph(21, glyph, 0, 144);
  ASSERT_EQ(glyph.Width, 31);
  ASSERT_EQ(glyph.Height, 24);
  for (int32_t y = 0; y < 24; y += 5)
    for (int32_t x = 0; x < 31; x += 5) EXPECT_EQ(glyph.Pixel(x, y) & 0xFFFFFF, 0x204060u) << x << "," << y;
}

}  // namespace tessarin
