#include "document/pictures/ColorReduction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "platform/qt/QtPictureDecoder.h"

namespace tessarin {
namespace {

// A 24-bit bitmap whose pixel (x, y) is color(x, y).
template <class Color>
TDibBitmap Painted(int32_t width, int32_t height, Color color) {
  TDibBitmap dib = TDibBitmap::Make24(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t v = color(x, y);
      uint8_t* p = dib.Row(y) + x * 3;
      p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16);
    }
  return dib;
}

// The picture of `count` distinct colours laid out one per pixel, row after row.
TDibBitmap WithColors(int32_t count, int32_t width = 16) {
  const int32_t height = (count + width - 1) / width;
  return Painted(width, height, [&](int32_t x, int32_t y) {
    const int32_t i = std::min(y * width + x, count - 1);
    return uint32_t(i * 0x010203 + 0x100000);
  });
}

// A photograph stand-in: smooth gradients in all three channels with a ripple.
TDibBitmap Gradient(int32_t width, int32_t height) {
  return Painted(width, height, [&](int32_t x, int32_t y) {
    const uint32_t r = uint32_t(x * 255 / (width - 1));
    const uint32_t g = uint32_t(y * 255 / (height - 1));
    const uint32_t b = uint32_t((x * 3 + y * 5) % 256);
    return r << 16 | g << 8 | b;
  });
}

TEST(ColorReductionTest, BitsPerPixelFollowTheNumberOfColours) {
  const struct {
    int32_t colors;
    bool noFourBit;
    int32_t bits;
    size_t paletteUsed;
  } cases[] = {
      {1, false, 1, 1},   {2, false, 1, 2},    {3, false, 4, 3},    {16, false, 4, 16},   {17, false, 8, 17},
      {256, false, 8, 256}, {257, false, 24, 0}, {10, true, 8, 17}, {2, true, 1, 2},     {17, true, 8, 17},
  };
  for (const auto& c : cases) {
    std::optional<TNoFourBitPaletteScope> scope;
    if (c.noFourBit) scope.emplace();
    TDibBitmap dib = WithColors(c.colors);
    const TDibBitmap original = dib;
    const bool reduced = ReduceBitmapToPalette(dib);
    EXPECT_EQ(reduced, c.bits != 24) << c.colors << " colours";
    EXPECT_EQ(dib.BitCount, c.bits) << c.colors << " colours";
    if (c.bits == 24) continue;
    EXPECT_EQ(dib.Palette.size(), size_t(1) << c.bits);
    // Ascending pixel values, and every pixel shows its own colour again.
    for (size_t i = 1; i < c.paletteUsed; ++i) EXPECT_LT(dib.Palette[i - 1], dib.Palette[i]) << c.colors;
    for (int32_t y = 0; y < dib.Height; ++y)
      for (int32_t x = 0; x < dib.Width; ++x) ASSERT_EQ(dib.PixelValue(x, y), original.PixelValue(x, y)) << c.colors;
  }
  EXPECT_FALSE(NoFourBitPalette());
}

TEST(ColorReductionTest, NoFourBitPaletteFillsTheTableFromZero) {
  TNoFourBitPaletteScope scope;
  TDibBitmap dib = Painted(5, 2, [](int32_t x, int32_t y) { return uint32_t(0x808080 + x + 10 * y); });
  ASSERT_TRUE(ReduceBitmapToPalette(dib));
  ASSERT_EQ(dib.BitCount, 8);
  // Seven fillers 0 .. 6 come before the ten colours of the picture.
  for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(dib.Palette[i], i);
  EXPECT_EQ(dib.Palette[7], 0x808080u);
  EXPECT_EQ(dib.PixelIndex(0, 0), 7);
}

TEST(ColorReductionTest, RowSizesAreRoundedToFourBytes) {
  const struct { int32_t width, colors, rowBytes; } cases[] = {{9, 2, 4}, {9, 5, 8}, {9, 20, 12}, {33, 2, 8}, {1, 300, 4}};
  for (const auto& c : cases) {
    TDibBitmap dib = Painted(c.width, std::max(1, (c.colors + c.width - 1) / c.width),
                             [&](int32_t x, int32_t y) { return uint32_t((y * c.width + x) % c.colors * 4099); });
    ReduceBitmapToPalette(dib);
    EXPECT_EQ(dib.RowBytes(), c.rowBytes) << "width " << c.width << ", " << c.colors << " colours";
    const std::vector<uint8_t> bmp = DibToBmpFile(dib);
    uint32_t imageSize;
    std::memcpy(&imageSize, bmp.data() + 34, 4);
    EXPECT_EQ(imageSize, uint32_t(c.rowBytes * dib.Height));
  }
}

TEST(ColorReductionTest, BmpFileHasHeadersTableAndBottomUpRows) {
  TDibBitmap dib = Painted(3, 2, [](int32_t, int32_t y) { return y == 0 ? 0x0000FFu : 0xFF0000u; });
  ASSERT_TRUE(ReduceBitmapToPalette(dib));
  const std::vector<uint8_t> bmp = DibToBmpFile(dib);
  ASSERT_EQ(bmp.size(), 54u + 8 + 2 * 4);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(bmp[2], bmp.size());
  EXPECT_EQ(bmp[10], 62);  // pixel data after the two-entry table
  EXPECT_EQ(bmp[14], 40);
  EXPECT_EQ(bmp[28], 1);  // bits per pixel
  // Table: blue (0x0000FF) then red (0xFF0000), as blue, green, red, 0.
  const uint8_t table[] = {0xFF, 0, 0, 0, 0, 0, 0xFF, 0};
  EXPECT_EQ(std::memcmp(bmp.data() + 54, table, 8), 0);
  // The bottom row (red, index 1) comes first.
  EXPECT_EQ(bmp[62], 0xE0);
  EXPECT_EQ(bmp[66], 0x00);
}

TEST(ColorReductionTest, TransparentColourBecomesWhite) {
  constexpr uint32_t Magenta = 0xFF00FF;
  TDibBitmap dib = Painted(4, 4, [](int32_t x, int32_t y) { return (x + y) % 2 ? Magenta : 0x102030u; });
  dib.Transparent = true;
  dib.TransparentColor = 0xFF00FF;  // a COLORREF: the same bytes either way for magenta
  ASSERT_TRUE(ReduceBitmapToPalette(dib));
  EXPECT_EQ(dib.BitCount, 4);  // the picture's two colours and white
  EXPECT_EQ(std::count(dib.Palette.begin(), dib.Palette.end(), 0xFFFFFFu), 1);
  EXPECT_EQ(dib.PixelValue(1, 0), 0xFFFFFFu);
  EXPECT_EQ(dib.PixelValue(0, 0), 0x102030u);
  EXPECT_EQ(dib.TransparentColor, 0xFFFFFFu);

  // A transparent colour given as a COLORREF is swapped into a pixel value.
  TDibBitmap red = Painted(2, 1, [](int32_t x, int32_t) { return x ? 0xFF0000u : 0u; });
  red.Transparent = true;
  red.TransparentColor = 0x0000FF;
  ReduceBitmapToPalette(red);
  EXPECT_EQ(red.PixelValue(1, 0), 0xFFFFFFu);
  EXPECT_EQ(ColorToDibPixel(0x00332211), 0x112233u);
}

TEST(ColorReductionTest, CollectingStopsAfterTheRowThatPassesTwoHundredFiftySix) {
  TDibBitmap dib = Painted(100, 10, [](int32_t x, int32_t y) { return uint32_t(y * 100 + x); });
  std::vector<uint32_t> colors;
  CollectBitmapColors(dib, colors);
  EXPECT_EQ(colors.size(), 300u);  // three rows, bottom first
  EXPECT_EQ(colors.front(), 999u);
  EXPECT_EQ(colors[1], 998u);
}

TEST(ColorReductionTest, QuantizingToTwoColoursIsBlackAndWhite) {
  // Each pixel goes to the nearer by the sum of channel differences: 127 + 127 + 128 is nearer
  // black, 128 + 128 + 127 nearer white.
  TDibBitmap dib = Painted(4, 1, [](int32_t x, int32_t) {
    const uint32_t v[] = {0x7F7F80, 0x808080, 0x80807F, 0x123456};
    return v[x];
  });
  const TDibBitmap result = QuantizeBitmap(dib, 0);
  ASSERT_EQ(result.BitCount, 8);
  ASSERT_EQ(result.Palette.size(), 2u);
  EXPECT_EQ(result.Palette[0], 0u);
  EXPECT_EQ(result.Palette[1], 0xFFFFFFu);
  EXPECT_EQ(result.PixelIndex(0, 0), 0);
  EXPECT_EQ(result.PixelIndex(1, 0), 1);
  EXPECT_EQ(result.PixelIndex(2, 0), 1);
  EXPECT_EQ(result.PixelIndex(3, 0), 0);
  // The octree path, taken when the colours cannot be counted, maps them alike.
  TDibBitmap again = dib;
  const TDibBitmap octree = OctreeQuantizeBitmap(again, 0);
  for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(octree.PixelIndex(x, 0), result.PixelIndex(x, 0)) << x;
}

TEST(ColorReductionTest, SmallPalettesTakeTheMostFrequentColours) {
  // Four colours in 40, 30, 20 and 10 pixels, and a fifth in one pixel that maps to its nearest.
  TDibBitmap dib = Painted(101, 1, [](int32_t x, int32_t) {
    if (x == 100) return 0x0000F0u;
    return x < 40 ? 0xFF0000u : x < 70 ? 0x00FF00u : x < 90 ? 0x0000FFu : 0xFFFFFFu;
  });
  const TDibBitmap result = QuantizeBitmap(dib, 1);
  ASSERT_EQ(result.Palette.size(), 4u);
  EXPECT_EQ(result.Palette[0], 0xFF0000u);
  EXPECT_EQ(result.Palette[1], 0x00FF00u);
  EXPECT_EQ(result.Palette[2], 0x0000FFu);
  EXPECT_EQ(result.Palette[3], 0xFFFFFFu);
  EXPECT_EQ(result.PixelIndex(100, 0), 2);
  EXPECT_EQ(result.PixelIndex(95, 0), 3);
}

TEST(ColorReductionTest, OctreeKeepsAtMostTheColoursAsked) {
  for (int32_t n = 1; n <= 7; ++n) {
    TColorQuantizer quantizer(2 << n);
    TDibBitmap dib = Gradient(64, 48);
    quantizer.AddPixels(dib);
    EXPECT_LE(quantizer.LeafCount(), 2 << n) << "n " << n;
    std::vector<uint32_t> table(size_t(2) << n, 0xDEADBEEF);
    EXPECT_EQ(quantizer.FillPalette(table), quantizer.LeafCount());
  }
  // Fewer colours than leaves allowed: each stays its own leaf, in tree order.
  TColorQuantizer few(16);
  few.AddColor(255, 0, 0);
  few.AddColor(0, 0, 255);
  few.AddColor(0, 0, 255);
  std::vector<uint32_t> table(16, 0);
  ASSERT_EQ(few.FillPalette(table), 2);
  EXPECT_EQ(table[0], 0x0000FFu);
  EXPECT_EQ(table[1], 0xFF0000u);
}

TEST(ColorReductionTest, GradientPaletteIsStable) {
  TDibBitmap dib = Gradient(200, 150);
  const TDibBitmap result = QuantizeBitmap(dib, 7);
  uint64_t hash = 1469598103934665603ull;
  for (uint32_t c : result.Palette) hash = (hash ^ c) * 1099511628211ull;
  for (uint8_t b : result.Bits) hash = (hash ^ b) * 1099511628211ull;
  EXPECT_EQ(result.Palette.size(), 256u);
  EXPECT_EQ(hash, 10665307092074753863ull);
}

TEST(ColorReductionTest, DitheringStartsAtSixtyFourColours) {
  // Without dithering a pixel's index depends on its colour alone (through its 15-bit cell); with
  // dithering the error carried from its neighbours sends equal colours to different entries.
  for (int32_t n : {4, 5, 7}) {
    TDibBitmap dib = Gradient(120, 90);
    const TDibBitmap source = dib;
    const TDibBitmap result = QuantizeBitmap(dib, n);
    std::map<uint32_t, std::set<int32_t>> indexesOfCell;
    for (int32_t y = 0; y < result.Height; ++y)
      for (int32_t x = 0; x < result.Width; ++x) {
        const uint32_t v = source.PixelValue(x, y);
        indexesOfCell[(v >> 3 & 31) << 10 | (v >> 11 & 31) << 5 | (v >> 19 & 31)].insert(result.PixelIndex(x, y));
      }
    size_t split = 0;
    for (const auto& [cell, indexes] : indexesOfCell) split += indexes.size() > 1;
    if (n < 5) EXPECT_EQ(split, 0u) << "n " << n;
    else EXPECT_GT(split, 50u) << "n " << n;
  }
}

TEST(ColorReductionTest, DithererScansSerpentine) {
  TColorLookup lookup({0, 0xFFFFFF});
  TDitherer ditherer(5, false, lookup);
  EXPECT_EQ(ditherer.Column(), 0);
  // Mid grey on black and white: the error carried along the row alternates the choices.
  std::vector<int32_t> row;
  for (int32_t i = 0; i < 5; ++i) row.push_back(ditherer.MapPixel(128, 128, 128));
  EXPECT_EQ(ditherer.Column(), 5);
  EXPECT_NE(std::count(row.begin(), row.end(), 0), 0);
  EXPECT_NE(std::count(row.begin(), row.end(), 1), 0);
  ditherer.EndRow();
  EXPECT_EQ(ditherer.Direction(), -1);
  EXPECT_EQ(ditherer.Column(), 4);
  ditherer.EndRow();
  EXPECT_EQ(ditherer.Direction(), 1);
  EXPECT_EQ(ditherer.Column(), 0);
}

TEST(ColorReductionTest, LookupRemembersItsCellAndPrefersTheFirstEntry) {
  TColorLookup lookup({0x000000, 0x101010, 0x101010});
  uint32_t entry = 1;
  EXPECT_EQ(lookup.NearestIndex(0x10, 0x10, 0x10, &entry), 1);
  EXPECT_EQ(entry, 0x101010u);
  // (8, 8, 8) lies as near black as the second entry, and the first of equals wins ...
  TColorLookup fresh({0x000000, 0x101010});
  EXPECT_EQ(fresh.NearestIndex(8, 8, 8), 0);
  // ... unless its 15-bit cell (8 .. 15 in each channel) was answered before.
  EXPECT_EQ(lookup.NearestIndex(12, 12, 12), 1);
  EXPECT_EQ(lookup.NearestIndex(8, 8, 8), 1);
}

TEST(ColorReductionTest, ReducedPngIsAPalettePngForFewOpaqueColours) {
  TQtPictureDecoder coder;
  TBitmap32 few = TBitmap32::Make(7, 5);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 7; ++x) few.SetPixel(x, y, (x + y) % 3 == 0 ? 0xFF123456u : 0xFFFFFFFFu);
  const std::vector<uint8_t> png = ReducedPng(few, coder);
  ASSERT_GT(png.size(), 26u);
  EXPECT_EQ(png[24], 1);  // bit depth
  EXPECT_EQ(png[25], 3);  // palette colour type
  const TBitmap32 back = coder.Decode(png.data(), png.size());
  ASSERT_EQ(back.Width, 7);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 7; ++x) EXPECT_EQ(back.Pixel(x, y) | 0xFF000000u, few.Pixel(x, y));

  // A picture with alpha keeps it; one of many colours stays true colour.
  TBitmap32 faded = few;
  faded.SetPixel(0, 0, 0x80FF0000u);
  EXPECT_NE(ReducedPng(faded, coder)[25], 3);
  TBitmap32 many = TBitmap32::Make(300, 1);
  for (int32_t x = 0; x < 300; ++x) many.SetPixel(x, 0, 0xFF000000u | uint32_t(x * 97));
  EXPECT_NE(ReducedPng(many, coder)[25], 3);
}

}  // namespace
}  // namespace tessarin
