#include "ui/toolbars/ToolbarImages.h"

#include <gtest/gtest.h>

#include <set>

#include "foundation/Resources.h"
#include "platform/qt/QtPictureDecoder.h"
#include "support/TestPaths.h"
#include "ui/toolbars/ToolbarLayouts.h"

namespace tessarin {

namespace {

uint32_t Rgb(int32_t r, int32_t g, int32_t b) { return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }
int32_t Red(uint32_t p) { return int32_t(p >> 16 & 0xFF); }
int32_t Green(uint32_t p) { return int32_t(p >> 8 & 0xFF); }
int32_t Blue(uint32_t p) { return int32_t(p & 0xFF); }

TBitmap32 Filled(int32_t width, int32_t height, uint32_t pixel) {
  TBitmap32 b = TBitmap32::Make(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) b.SetPixel(x, y, pixel);
  return b;
}

// A strip whose image i is filled with grey level 10 × i.
TBitmap32 GreyStrip(int32_t count) {
  TBitmap32 strip = TBitmap32::Make(count * StoredImageSize, StoredImageSize);
  for (int32_t i = 0; i < count; ++i)
    for (int32_t y = 0; y < StoredImageSize; ++y)
      for (int32_t x = 0; x < StoredImageSize; ++x) strip.SetPixel(i * StoredImageSize + x, y, Rgb(10 * i, 10 * i, 10 * i));
  return strip;
}

class ToolbarImagesTest : public ::testing::Test {
protected:
  void SetUp() override { SetToolbarImageNumbers({0, 100, 120, 3640, 7410, 9300, 12000, 150200, 1000000000}); }
  void TearDown() override {
    SetToolbarImageNumbers({});
    FreeToolbarImages();
  }
};

TEST_F(ToolbarImagesTest, LookupGoesThroughAliasesAndNeverMatchesEntryZero) {
  const struct { int32_t command, index; } cases[] = {
      {0, -1},    {100, 1},  {120, 2},   {7410, 4},  {291, 4},   {8122, 4},       {4548, 4},
      {4230, 3},  {4234, 1}, {9301, 5},  {150234, 5}, {12002, 6}, {4231, 7},      {1000000000, 8},
      {101, -1},  {99, -1},  {5, -1},    {2000000000, -1}, {-1, -1}};
  for (const auto& c : cases) EXPECT_EQ(ToolbarImageIndex(c.command), c.index) << "command " << c.command;
}

TEST_F(ToolbarImagesTest, ACommandImageIsCopiedOrTheBitmapLeftAsItWas) {
  SetToolbarImageStrip(GreyStrip(9), StoredImageSize);
  TBitmap32 bitmap;
  GetCommandImage(120, bitmap);
  ASSERT_EQ(bitmap.Width, 24);
  EXPECT_EQ(bitmap.Pixel(5, 5) & 0xFFFFFF, 0x141414u);
  bitmap.SetPixel(0, 0, Rgb(1, 2, 3));
  GetCommandImage(4242, bitmap);  // no image: left as it is
  EXPECT_EQ(bitmap.Pixel(0, 0), Rgb(1, 2, 3));
  EXPECT_EQ(bitmap.Pixel(5, 5) & 0xFFFFFF, 0x141414u);
}

TEST_F(ToolbarImagesTest, SmallerImagesKeepTheWindowImagesAt24Pixels) {
  const TBitmap32 stored = GreyStrip(9);
  const TBitmap32 small = ResampleToolbarStrip(stored, ToolbarImageNumbers(), 20, 96);
  // The last image keeps its 24 pixels whole.
  EXPECT_EQ(small.Width, 8 * 20 + 24);
  EXPECT_EQ(small.Height, 24);
  // A plain grey image stays that grey at its new size; the window image spans 24 pixels from 160.
  EXPECT_EQ(small.Pixel(2 * 20 + 10, 10) & 0xFFFFFF, 0x141414u);
  EXPECT_EQ(small.Pixel(8 * 20 + 23, 23) & 0xFFFFFF, 0x505050u);
  EXPECT_EQ(small.Pixel(7 * 20 + 10, 21) & 0xFFFFFF, 0xFFFFFFu);  // below a 20-pixel image

  const TBitmap32 large = ResampleToolbarStrip(stored, ToolbarImageNumbers(), 36, 144);
  EXPECT_EQ(large.Width, 9 * 36);
  EXPECT_EQ(large.Height, 36);
  EXPECT_EQ(large.Pixel(8 * 36 + 35, 35) & 0xFFFFFF, 0x505050u);

  // Small buttons at 144 dpi: 30-pixel images, but the window image is 36 square and stays whole.
  const TBitmap32 smallHigh = ResampleToolbarStrip(stored, ToolbarImageNumbers(), 30, 144);
  EXPECT_EQ(smallHigh.Width, 8 * 30 + 36);
  EXPECT_EQ(smallHigh.Height, 36);
  EXPECT_EQ(smallHigh.Pixel(8 * 30 + 35, 35) & 0xFFFFFF, 0x505050u);

  // At 24 pixels the stored strip is used as it is.
  EXPECT_EQ(ResampleToolbarStrip(stored, ToolbarImageNumbers(), 24, 96).Pixels, stored.Pixels);
}

TEST(ToolbarResampleTest, NearWhiteBecomesWhiteAndEdgesAreSharpened) {
  EXPECT_EQ(ResampleBitmap(Filled(24, 24, Rgb(252, 253, 251)), 20, 20).Pixel(0, 0), Rgb(255, 255, 255));
  // A black square on white: the sharpening pushes the white next to it above the plain resample.
  TBitmap32 square = Filled(24, 24, Rgb(255, 255, 255));
  for (int32_t y = 8; y < 16; ++y)
    for (int32_t x = 8; x < 16; ++x) square.SetPixel(x, y, Rgb(0, 0, 0));
  const TBitmap32 sized = ResampleBitmap(square, 12, 12);
  EXPECT_EQ(sized.Pixel(5, 5), Rgb(0, 0, 0));
  EXPECT_EQ(sized.Pixel(0, 0), Rgb(255, 255, 255));
  EXPECT_EQ(sized.Pixel(11, 11), Rgb(255, 255, 255));
}

TImageFilterState State(bool enabled, uint8_t checked, uint32_t background, float darkness) {
  TImageFilterState s;
  s.Enabled = enabled;
  s.State = checked;
  s.BackgroundColor = background;
  s.BarDarkness = darkness;
  return s;
}

TEST(ToolbarImageFilterTest, DisabledImagesTurnGreyOnAWhiteBar) {
  const uint32_t pixels[] = {Rgb(0, 0, 0), Rgb(200, 100, 50), Rgb(255, 255, 255), Rgb(30, 60, 90)};
  for (uint32_t p : pixels) {
    TBitmap32 b = Filled(1, 1, p);
    FilterImage(b, {0, 0, 1, 1}, State(false, 0, 0xFFFFFF, 0));
    // Brightness 1 disabled: k = 6, then the average g, then g + (255 − g) / 3.
    const auto light = [](int32_t c) { return c + (255 - c) * 6 / 10; };
    const int32_t g = (light(Red(p)) + light(Green(p)) + light(Blue(p))) / 3;
    EXPECT_EQ(b.Pixel(0, 0), Rgb(g + (255 - g) / 3, g + (255 - g) / 3, g + (255 - g) / 3)) << std::hex << p;
  }
}

TEST(ToolbarImageFilterTest, MixedIsADitherOfCheckedAndPlainPixels) {
  TBitmap32 b = Filled(4, 4, Rgb(255, 255, 255));
  FilterImage(b, {0, 0, 4, 4}, State(true, 2, 0xFFFFFF, 0));
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) {
      // Enabled brightness 1: k = 3; white stays white, then checked white becomes (200, 223, 247).
      const uint32_t expected = (x + y) % 4 < 2 ? Rgb(200, 223, 247) : Rgb(255, 255, 255);
      EXPECT_EQ(b.Pixel(x, y), expected) << x << "," << y;
    }
}

TEST(ToolbarImageFilterTest, TheTintFollowsTheBarAndDarkBarsLightenUpTo80) {
  // White bar: only the brightness step (k = 3 at brightness 1) changes the pixel.
  TBitmap32 plain = Filled(1, 1, Rgb(100, 100, 100));
  FilterImage(plain, {0, 0, 1, 1}, State(true, 0, 0xFFFFFF, 0));
  EXPECT_EQ(plain.Pixel(0, 0), Rgb(146, 146, 146));

  const struct { uint32_t background; bool lightened; } bars[] = {{0x505050, true}, {0x505051, false}};
  for (const auto& c : bars) {
    TBitmap32 b = Filled(1, 1, Rgb(0, 0, 0));
    FilterImage(b, {0, 0, 1, 1}, State(true, 0, c.background, 0));
    // k = 3: black becomes 76; on a dark bar add = (765 / 4) × 10 / 9 = 212 more, to 255.
    EXPECT_EQ(b.Pixel(0, 0), c.lightened ? Rgb(255, 255, 255) : Rgb(76, 76, 76)) << std::hex << c.background;
  }
}

TEST(ToolbarImageFilterTest, FramelessButtonsBrightenWhenHotAndDarkenWhenPressed) {
  TImageFilterState s = State(true, 0, 0xFFFFFF, 0);
  s.DrawFrame = false;
  s.HotLook = true;
  s.IconBrightness = 4;  // k = 0: the image as it is
  TBitmap32 hot = Filled(1, 1, Rgb(90, 180, 240));
  FilterImage(hot, {0, 0, 1, 1}, s);
  EXPECT_EQ(hot.Pixel(0, 0), Rgb(100, 200, 255));
  s.Pressed = true;
  TBitmap32 pressed = Filled(1, 1, Rgb(90, 180, 240));
  FilterImage(pressed, {0, 0, 1, 1}, s);
  EXPECT_EQ(pressed.Pixel(0, 0), Rgb(8, 143, 233));
}

// The strip the build draws from the icon theme.
class ShippedToolbarImagesTest : public ::testing::Test {
protected:
  void SetUp() override { SetResourceFolder(test::CompiledResourceDir()); }
  void TearDown() override {
    SetResourceFolder({});
    SetToolbarImageNumbers({});
    FreeToolbarImages();
  }
};

TEST_F(ShippedToolbarImagesTest, TheStripHasOneImagePerAscendingNumberAndTheBarGlyphs) {
  LoadToolbarImageNumbers();
  const auto& numbers = ToolbarImageNumbers();
  ASSERT_GT(numbers.size(), 100u);
  EXPECT_EQ(numbers[0], 0u);
  for (size_t i = 1; i < numbers.size(); ++i) EXPECT_LT(numbers[i - 1], numbers[i]) << "entry " << i;
  for (int32_t glyph : {SeparatorImageNumber, RowBreakImageNumber, ScrollLeftImageNumber, ScrollRightImageNumber,
                        ScrollUpImageNumber, ScrollDownImageNumber, DropDownImageNumber})
    EXPECT_GT(ToolbarImageIndex(glyph), 0) << glyph;
  // Every command of the built-in toolbars outside the combo boxes has an image.
  for (int32_t index = 0; index < ToolbarCount; ++index)
    for (int32_t command : BuiltInToolbarCommands(index))
      if (!IsToolbarComboCommand(command)) {
        EXPECT_GT(ToolbarImageIndex(command), 0) << "command " << command;
      }

  TQtPictureDecoder decoder;
  LoadToolbarImages(24, 96, decoder);
  EXPECT_EQ(ToolbarImageStrip().Width, int32_t(numbers.size()) * 24);
  EXPECT_EQ(ToolbarImageStrip().Height, 24);
  // Drawn on white: the corners of every image are white.
  for (size_t i = 0; i < numbers.size(); ++i)
    EXPECT_EQ(ToolbarImageStrip().Pixel(int32_t(i) * 24, 0) & 0xFFFFFF, 0xFFFFFFu) << "image " << i;

  LoadToolbarImages(20, 96, decoder);
  // The last image is taken by number and keeps 24 pixels.
  ASSERT_GE(numbers.back(), FirstWindowImageNumber);
  EXPECT_EQ(ToolbarImageStrip().Width, int32_t(numbers.size() - 1) * 20 + 24);
  EXPECT_EQ(ToolbarImageSize(), 20);
}

}  // namespace

}  // namespace tessarin
