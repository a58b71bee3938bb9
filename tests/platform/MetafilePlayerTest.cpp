// The metafile player on real canvases: the fixtures of tests/data/metafile (made by its
// make_metafiles.py) against golden images and at probe pixels whose colour the records fix,
// damaged and hostile metafiles, the bitmap conversions, and the metafiles of the shared corpus.
#include "platform/MetafilePlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/IPictureDecoder.h"
#include "platform/qt/QtPictureDecoder.h"
#include "support/TestPaths.h"

namespace tessarin::test {
namespace {

std::vector<uint8_t> ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::filesystem::path Fixture(const std::string& name) { return TestDataDir() / "metafile" / name; }

TBitmap32 Render(const std::vector<uint8_t>& data, int32_t width = 0, int32_t height = 0) {
  return MetafileToBitmap(data.data(), data.size(), width, height, &SystemTextMeasurer());
}

// RGB of a pixel, as 0xRRGGBB.
uint32_t Rgb(const TBitmap32& b, int32_t x, int32_t y) { return b.Pixel(x, y) & 0xFFFFFF; }

// Records of an enhanced metafile after a header whose frame is width × height pixels at 96 per
// inch, and the end record; for hostile inputs made here.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

std::vector<uint8_t> Record(uint32_t type, std::initializer_list<uint32_t> values) {
  std::vector<uint8_t> r;
  Put32(r, type);
  Put32(r, uint32_t(8 + 4 * values.size()));
  for (uint32_t v : values) Put32(r, v);
  return r;
}

std::vector<uint8_t> Emf(int32_t width, int32_t height, const std::vector<std::vector<uint8_t>>& records,
                         bool withEnd = true) {
  std::vector<uint8_t> out;
  Put32(out, 1);
  Put32(out, 108);
  for (int32_t v : {0, 0, width - 1, height - 1}) Put32(out, uint32_t(v));
  for (int32_t v : {0, 0, width * 2540 / 96 - 1, height * 2540 / 96 - 1}) Put32(out, uint32_t(v));
  Put32(out, 0x464D4520);
  Put32(out, 0x10000);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 4);  // handles
  for (int i = 0; i < 3; ++i) Put32(out, 0);
  for (uint32_t v : {9600u, 9600u, 2540u, 2540u, 0u, 0u, 0u, 2540000u, 2540000u}) Put32(out, v);
  for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
  if (withEnd) {
    const auto end = Record(14, {0, 16, 20});
    out.insert(out.end(), end.begin(), end.end());
  }
  const uint32_t size = uint32_t(out.size());
  std::memcpy(out.data() + 48, &size, 4);
  return out;
}

const std::vector<std::string>& FixtureNames() {
  static const std::vector<std::string> names = {
      "emf-shapes.emf",    "emf-paths.emf",       "emf-brushes.emf",         "emf-text.emf",
      "emf-mapping.emf",   "emf-clipping.emf",    "emf-bitmaps.emf",         "emf-rop2.emf",
      "emf-plus-unknown.emf", "emf-palette.emf",  "wmf-shapes.wmf",          "wmf-text.wmf",
      "wmf-bitmaps-regions.wmf", "wmf-nonplaceable.wmf", "wmf-clip-save.wmf"};
  return names;
}

// Each fixture at its natural size against its image in tests/data/metafile/golden/. Glyphs
// come from the Liberation faces and pictures are resampled smoothly, so a few pixels may
// differ; shapes may not. TESSARIN_UPDATE_GOLDEN=1 writes the images again after a deliberate
// change (look at each before keeping it).
TEST(MetafilePlayerTest, FixturesMatchTheirGoldenImages) {
  TQtPictureDecoder decoder;
  const bool update = std::getenv("TESSARIN_UPDATE_GOLDEN") != nullptr;
  for (const std::string& name : FixtureNames()) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> data = ReadAll(Fixture(name));
    ASSERT_FALSE(data.empty());
    TMetafilePlayResult result;
    TBitmap32 image;
    {
      const TMetafileInfo info = ReadMetafileInfo(data.data(), data.size());
      image = TBitmap32::Make(info.Width, info.Height);
      auto canvas = MakeBitmapCanvas(image);
      canvas->FillRect({0, 0, info.Width, info.Height}, 0xFFFFFF);
      result = PlayMetafile(*canvas, data.data(), data.size(), {0, 0, info.Width, info.Height}, &SystemTextMeasurer());
    }
    EXPECT_FALSE(result.Damaged);
    const std::filesystem::path golden = Fixture("golden") / (name + ".png");
    if (update) {
      std::filesystem::create_directories(golden.parent_path());
      const std::vector<uint8_t> png = decoder.EncodePng(image);
      std::ofstream(golden, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
      continue;
    }
    const std::vector<uint8_t> expectedPng = ReadAll(golden);
    ASSERT_FALSE(expectedPng.empty()) << golden << " is missing; run with TESSARIN_UPDATE_GOLDEN=1 to make it";
    const TBitmap32 expected = decoder.Decode(expectedPng.data(), expectedPng.size());
    ASSERT_EQ(expected.Width, image.Width);
    ASSERT_EQ(expected.Height, image.Height);
    int32_t differing = 0;
    for (int32_t y = 0; y < image.Height; ++y)
      for (int32_t x = 0; x < image.Width; ++x) {
        const uint32_t a = image.Pixel(x, y), b = expected.Pixel(x, y);
        for (int shift = 0; shift < 24; shift += 8)
          if (std::abs(int32_t(a >> shift & 0xFF) - int32_t(b >> shift & 0xFF)) > 48) {
            ++differing;
            break;
          }
      }
    EXPECT_LE(differing, image.Width * image.Height / 100) << "pixels that differ from " << golden;
  }
  if (update) GTEST_SKIP() << "wrote the golden images";
}

// Pixels whose colour the records decide exactly, away from any edge: they pin the mapping
// modes, transforms, clipping, raster operations and region records independently of the
// golden images.
TEST(MetafilePlayerTest, ProbePixelsShowWhereRecordsDraw) {
  constexpr uint32_t White = 0xFFFFFF, Red = 0xFF0000, Green = 0x00A000, Blue = 0x0000FF, Yellow = 0xFFFF00;
  const struct {
    const char* file;
    int32_t x, y;
    uint32_t rgb;
    const char* why;
  } cases[] = {
      {"emf-mapping.emf", 50, 30, Red, "anisotropic window onto a smaller viewport"},
      {"emf-mapping.emf", 95, 30, White, "anisotropic rectangle ends at 90"},
      {"emf-mapping.emf", 150, 150, Green, "tenths of millimetres, y upwards"},
      {"emf-mapping.emf", 125, 25, Blue, "isotropic circle centre"},
      {"emf-mapping.emf", 175, 25, White, "isotropic keeps the circle round"},
      {"emf-mapping.emf", 50, 150, 0xFFA000, "turned square centre"},
      {"emf-mapping.emf", 30, 80, 0xA000A0, "modified transform: translate, then scale"},
      {"emf-clipping.emf", 15, 15, 0x0078FF, "inside the intersected rectangle"},
      {"emf-clipping.emf", 40, 30, White, "the excluded hole"},
      {"emf-clipping.emf", 95, 5, White, "outside the intersected rectangle"},
      {"emf-clipping.emf", 150, 78, White, "outside the elliptic clip path"},
      {"emf-clipping.emf", 30, 100, Green, "inside the region clip"},
      {"emf-clipping.emf", 30, 130, White, "outside the region clip"},
      {"emf-clipping.emf", 170, 120, 0xFFC800, "after the clip is reset"},
      {"emf-paths.emf", 40, 110, White, "alternate fill leaves the inner square out"},
      {"emf-paths.emf", 140, 110, Green, "winding fill covers the inner square"},
      {"emf-paths.emf", 90, 130, Green, "a filled path"},
      {"emf-paths.emf", 187, 132, White, "a stroked path stays hollow"},
      {"emf-rop2.emf", 30, 50, Red, "copy"},
      {"emf-rop2.emf", 70, 50, 0x00FF00, "red exclusive-or yellow"},
      {"emf-rop2.emf", 105, 50, Blue, "yellow exclusive-or white"},
      {"emf-rop2.emf", 120, 50, Yellow, "blue inverted"},
      {"emf-rop2.emf", 140, 20, 0x000000, "inverted white"},
      {"emf-rop2.emf", 175, 20, White, "no-operation mix draws nothing"},
      {"emf-palette.emf", 15, 15, Red, "palette index 0"},
      {"emf-palette.emf", 90, 15, Yellow, "palette index 3"},
      {"emf-palette.emf", 15, 45, Yellow, "bitmap colour table of palette indices"},
      {"emf-plus-unknown.emf", 50, 50, 0x0080FF, "plain records of a file with richer comments"},
      {"emf-bitmaps.emf", 105, 105, Yellow, "white exclusive-or blue"},
      {"emf-bitmaps.emf", 40, 110, Yellow, "masked copy inside the mask"},
      {"emf-bitmaps.emf", 13, 83, Blue, "masked copy outside the mask"},
      {"wmf-clip-save.wmf", 20, 20, Blue, "intersected clip"},
      {"wmf-clip-save.wmf", 35, 35, White, "excluded from the clip"},
      {"wmf-clip-save.wmf", 70, 70, Blue, "yellow exclusive-or white after the clip is restored"},
      {"wmf-clip-save.wmf", 50, 50, White, "yellow exclusive-or blue"},
      {"wmf-bitmaps-regions.wmf", 130, 70, 0xFFA000, "region filled"},
      {"wmf-bitmaps-regions.wmf", 155, 70, White, "between the region's rectangles"},
      {"wmf-bitmaps-regions.wmf", 70, 70, 0x00A0A0, "pattern copy with the brush"},
      {"wmf-nonplaceable.wmf", 80, 30, 0x00C8FF, "the window of a metafile without placeable bounds"},
      {"wmf-nonplaceable.wmf", 135, 60, 0xFF0000, "the window of a metafile without placeable bounds"},
  };
  std::string last;
  TBitmap32 image;
  for (const auto& c : cases) {
    if (c.file != last) {
      image = Render(ReadAll(Fixture(c.file)));
      last = c.file;
    }
    EXPECT_EQ(Rgb(image, c.x, c.y), c.rgb) << c.file << " at " << c.x << "," << c.y << ": " << c.why;
  }
}

TEST(MetafilePlayerTest, NaturalSizesComeFromFrameOrBounds) {
  const struct {
    const char* file;
    int32_t width, height;
  } cases[] = {
      {"emf-shapes.emf", 200, 150},      // frame in hundredths of millimetres
      {"wmf-shapes.wmf", 133, 100},      // 2000 x 1500 twips of placeable bounds
      {"wmf-text.wmf", 240, 120},        // 96 units per inch
      {"wmf-nonplaceable.wmf", 200, 100},  // the window of the first records
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> data = ReadAll(Fixture(c.file));
    const TMetafileInfo info = ReadMetafileInfo(data.data(), data.size());
    EXPECT_EQ(info.Width, c.width) << c.file;
    EXPECT_EQ(info.Height, c.height) << c.file;
  }
}

TEST(MetafilePlayerTest, TextIsPlacedByItsAlignment) {
  const TBitmap32 image = Render(ReadAll(Fixture("emf-text.emf")));
  // The ink of a run anchored at x: left-aligned starts right of it, right-aligned ends left of
  // it, centred runs lie on both sides.
  const auto inkColumns = [&](int32_t top, int32_t bottom) {
    int32_t first = image.Width, last = -1;
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = 0; x < image.Width; ++x)
        if ((Rgb(image, x, y) & 0xFF) < 0x60 && (Rgb(image, x, y) >> 16) < 0x60) first = std::min(first, x), last = std::max(last, x);
    return std::pair{first, last};
  };
  const auto [leftFirst, leftLast] = inkColumns(12, 26);  // top-aligned at (10, 10)
  EXPECT_GE(leftFirst, 10);
  EXPECT_LE(leftFirst, 14);
  EXPECT_GT(leftLast, 50);
  const auto [centreFirst, centreLast] = inkColumns(33, 44);  // baseline at 45, centred on 120
  EXPECT_NEAR((centreFirst + centreLast) / 2.0, 120, 4);
  const auto [rightFirst, rightLast] = inkColumns(60, 72);  // bottom at 75, right edge at 230
  EXPECT_LE(rightLast, 230);
  EXPECT_GE(rightLast, 224);
  // The clipped run stops at its rectangle's right edge, and its opaque box fills it.
  EXPECT_EQ(Rgb(image, 78, 130), 0xC8E6FFu);
  for (int32_t y = 112; y < 134; ++y)
    for (int32_t x = 81; x < 95; ++x) ASSERT_EQ(Rgb(image, x, y), 0xFFFFFFu) << x << "," << y;
}

TEST(MetafilePlayerTest, DamageEndsThePlayAndKeepsWhatWasDrawn) {
  const std::vector<uint8_t> rect = Record(43, {10, 10, 40, 40});
  const std::vector<uint8_t> brush = Record(39, {1, 0, 0x0000FF, 0});
  const std::vector<uint8_t> select = Record(37, {1});
  std::vector<uint8_t> zeroSize = Record(43, {50, 10, 90, 40});
  zeroSize[4] = 0;  // a record of size 0 would never move on
  std::vector<uint8_t> tooLong = Record(43, {50, 10, 90, 40});
  tooLong[5] = 0x10;  // longer than the data left
  for (const auto& bad : {zeroSize, tooLong}) {
    const std::vector<uint8_t> data = Emf(100, 50, {brush, select, rect, bad, Record(43, {60, 10, 90, 40})});
    TBitmap32 image = TBitmap32::Make(100, 50);
    auto canvas = MakeBitmapCanvas(image);
    canvas->FillRect({0, 0, 100, 50}, 0xFFFFFF);
    const TMetafilePlayResult result = PlayMetafile(*canvas, data.data(), data.size(), {0, 0, 100, 50});
    EXPECT_TRUE(result.Damaged);
    EXPECT_EQ(Rgb(image, 20, 20), 0xFF0000u);
    EXPECT_EQ(Rgb(image, 75, 20), 0xFFFFFFu);
    // The canvas is given back whole: the picture's clip is gone.
    canvas->FillRect({0, 0, 100, 50}, 0x00FF00);
    EXPECT_EQ(Rgb(image, 99, 49), 0x00FF00u);
  }
  // A file cut inside a record draws the records before the cut.
  const std::vector<uint8_t> whole = Emf(100, 50, {brush, select, rect, Record(43, {60, 10, 90, 40})}, false);
  const std::vector<uint8_t> cut(whole.begin(), whole.end() - 6);
  const TBitmap32 image = Render(cut, 100, 50);
  EXPECT_EQ(Rgb(image, 20, 20), 0xFF0000u);
  EXPECT_EQ(Rgb(image, 75, 20), 0xFFFFFFu);
}

// Counts, offsets, handles and nesting taken from the data must not reach past it or grow
// without bound; each of these plays to its end.
TEST(MetafilePlayerTest, HostileFieldsAreRefused) {
  const uint32_t huge = 0xFFFFFFF0u;
  std::vector<std::vector<uint8_t>> records = {
      Record(3, {0, 0, 10, 10, huge, 1, 2}),               // polygon of more points than bytes
      Record(8, {0, 0, 10, 10, huge, huge, 1}),            // poly-polygon counts
      Record(37, {huge}),                                  // selecting a handle never made
      Record(39, {60000, 0, 0xFF, 0}),                     // an object far beyond the header's count
      Record(40, {huge}),                                  // deleting one never made
      Record(34, {uint32_t(-5)}),                          // restoring more than was saved
      Record(84, {0, 0, 0, 0, 1, 0, 0, 5, 5, huge, huge, 0, 0, 0, 0, 0, huge}),  // text offsets
      Record(81, {0, 0, 0, 0, 0, 0, 0, 0, 4, 4, huge, 40, 200, 64, 0, 0xCC0020, 10, 10}),  // bitmap offsets
      Record(75, {huge, 1, 32, 1, huge, 0, 0, 0, 10, 10}),  // region data
      Record(118, {0, 0, 0, 0, huge, huge, 0}),             // gradient vertices
      Record(36, {0x7F800000u, 0, 0, 0x7F800000u, 0, 0, 4}),  // an infinite transform
      Record(42, {0x80000000u, 0x80000000u, 0x7FFFFFFFu, 0x7FFFFFFFu}),  // extreme coordinates
  };
  for (int i = 0; i < 5000; ++i) records.push_back(Record(33, {}));  // saving without end
  records.push_back(Record(43, {10, 10, 40, 40}));
  const std::vector<uint8_t> data = Emf(100, 50, records);
  TBitmap32 image = TBitmap32::Make(100, 50);
  auto canvas = MakeBitmapCanvas(image);
  const TMetafilePlayResult result = PlayMetafile(*canvas, data.data(), data.size(), {0, 0, 100, 50});
  EXPECT_FALSE(result.Damaged);
  EXPECT_EQ(result.Records, int32_t(records.size()) + 2);
}

// A masked copy of a 2 × 2 red picture onto 10 × 10 pixels at the origin, through a 1-bit mask
// whose left column is set.
std::vector<uint8_t> MaskedCopy(int32_t xSrc, int32_t ySrc, int32_t xMask, int32_t yMask) {
  const uint32_t sourceInfo = 128, sourceBits = sourceInfo + 40, maskInfo = sourceBits + 16, maskBits = maskInfo + 48;
  std::vector<uint32_t> v = {0, 0, 9, 9, 0, 0, 10, 10, 0xAACC0020u, uint32_t(xSrc), uint32_t(ySrc)};
  for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    v.push_back(bits);
  }
  for (uint32_t x : {0u, 0u, sourceInfo, 40u, sourceBits, 16u, uint32_t(xMask), uint32_t(yMask), 0u, maskInfo, 48u,
                     maskBits, 8u})
    v.push_back(x);
  for (uint32_t x : {40u, 2u, 2u, 1u | 32u << 16, 0u, 16u, 0u, 0u, 0u, 0u}) v.push_back(x);
  for (int i = 0; i < 4; ++i) v.push_back(0xFF0000);
  for (uint32_t x : {40u, 2u, 2u, 1u | 1u << 16, 0u, 8u, 0u, 0u, 2u, 0u, 0u, 0xFFFFFFu, 0x80u, 0x80u}) v.push_back(x);
  std::vector<uint8_t> r;
  Put32(r, 78);
  Put32(r, uint32_t(8 + 4 * v.size()));
  for (uint32_t x : v) Put32(r, x);
  return Emf(20, 20, {r});
}

// The mask is found by the distance of its origin from the source's; origins at the ends of their
// range put it far outside the picture, and nothing is copied.
TEST(MetafilePlayerTest, MaskedCopiesFindTheirMaskFromBothOrigins) {
  constexpr int32_t Min = INT32_MIN, Max = INT32_MAX;
  struct TCase {
    int32_t XSrc, YSrc, XMask, YMask;
    uint32_t Left, Right;  // colours at (2, 5) and (7, 5)
  };
  const TCase cases[] = {
      {0, 0, 0, 0, 0xFF0000, 0xFFFFFF},  // the mask's left column copies the source's
      {0, 0, 1, 0, 0xFFFFFF, 0xFFFFFF},  // moved one column left, no set pixel meets the source
      {Min, Min, 1, 1, 0xFFFFFF, 0xFFFFFF},
      {Max, Max, Min, Min, 0xFFFFFF, 0xFFFFFF},
      {0, Min, Max, Max, 0xFFFFFF, 0xFFFFFF},
  };
  for (const TCase& c : cases) {
    const std::vector<uint8_t> data = MaskedCopy(c.XSrc, c.YSrc, c.XMask, c.YMask);
    TBitmap32 image = TBitmap32::Make(20, 20);
    auto canvas = MakeBitmapCanvas(image);
    canvas->FillRect({0, 0, 20, 20}, 0xFFFFFF);
    const TMetafilePlayResult result = PlayMetafile(*canvas, data.data(), data.size(), {0, 0, 20, 20});
    EXPECT_FALSE(result.Damaged) << c.XSrc << " " << c.XMask;
    EXPECT_EQ(result.Records, 3) << c.XSrc << " " << c.XMask;
    EXPECT_EQ(Rgb(image, 2, 5), c.Left) << c.XSrc << " " << c.XMask;
    EXPECT_EQ(Rgb(image, 7, 5), c.Right) << c.XSrc << " " << c.XMask;
  }
}

TEST(MetafilePlayerTest, UnknownRecordsAreSkipped) {
  const std::vector<uint8_t> data = ReadAll(Fixture("emf-plus-unknown.emf"));
  TBitmap32 image = TBitmap32::Make(100, 100);
  auto canvas = MakeBitmapCanvas(image);
  const TMetafilePlayResult result = PlayMetafile(*canvas, data.data(), data.size(), {0, 0, 100, 100});
  EXPECT_EQ(result.Skipped, 1);
  EXPECT_FALSE(result.Damaged);
}

TEST(MetafilePlayerTest, HeadersThatAreNoMetafileAreRefused) {
  const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0};
  std::vector<uint8_t> shortEmf = Emf(10, 10, {});
  shortEmf.resize(60);
  std::vector<uint8_t> badWmf = ReadAll(Fixture("wmf-nonplaceable.wmf"));
  badWmf[2] = 2;  // a header of 2 words
  for (const auto& data : {png, shortEmf, badWmf, std::vector<uint8_t>{}}) {
    EXPECT_THROW(ReadMetafileInfo(data.data(), data.size()), TPictureError);
    TBitmap32 image = TBitmap32::Make(4, 4);
    auto canvas = MakeBitmapCanvas(image);
    EXPECT_THROW(PlayMetafile(*canvas, data.data(), data.size(), {0, 0, 4, 4}), TPictureError);
  }
}

TEST(MetafilePlayerTest, BitmapBecomesAMetafileThatDrawsIt) {
  TBitmap32 bitmap = TBitmap32::Make(3, 2);
  const uint32_t pixels[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF123456, 0x00000000, 0xFFFFFFFF};
  for (int32_t i = 0; i < 6; ++i) bitmap.SetPixel(i % 3, i / 3, pixels[i]);
  const std::vector<uint8_t> emf = BitmapToEnhMetafile(bitmap);
  const TMetafileInfo info = ReadMetafileInfo(emf.data(), emf.size());
  EXPECT_EQ(info.Kind, TMetafileKind::Enhanced);
  EXPECT_EQ(info.Width, 3);
  EXPECT_EQ(info.Height, 2);
  const TBitmap32 back = Render(emf);
  for (int32_t i = 0; i < 6; ++i) {
    // The transparent pixel comes out white.
    const uint32_t expected = i == 4 ? 0xFFFFFF : pixels[i] & 0xFFFFFF;
    EXPECT_EQ(Rgb(back, i % 3, i / 3), expected) << i;
  }
}

// The hexadecimal data of every \pict group with a metafile kind in an RTF file.
std::vector<std::vector<uint8_t>> RtfMetafiles(const std::string& rtf) {
  std::vector<std::vector<uint8_t>> found;
  for (size_t at = rtf.find("\\pict"); at != std::string::npos; at = rtf.find("\\pict", at + 5)) {
    // The group ends where its braces balance.
    int depth = 1;
    size_t end = at;
    while (end < rtf.size() && depth > 0) {
      if (rtf[end] == '\\') ++end;
      else if (rtf[end] == '{') ++depth;
      else if (rtf[end] == '}') --depth;
      ++end;
    }
    const std::string group = rtf.substr(at, end - at);
    if (group.find("\\wmetafile") == std::string::npos && group.find("\\emfblip") == std::string::npos) continue;
    // The data follows the last control word of the group, outside nested groups.
    size_t data = group.rfind('}', group.size() - 2);
    data = data == std::string::npos ? 0 : data + 1;
    size_t word = group.rfind('\\');
    if (word != std::string::npos && word >= data) {
      data = word + 1;
      while (data < group.size() && (std::isalpha(uint8_t(group[data])) || std::isdigit(uint8_t(group[data])) ||
                                     group[data] == '-'))
        ++data;
    }
    std::vector<uint8_t> bytes;
    int nibble = -1;
    for (size_t i = data; i < group.size(); ++i) {
      const char c = group[i];
      int v;
      if (c >= '0' && c <= '9') v = c - '0';
      else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
      else continue;
      if (nibble < 0) nibble = v;
      else bytes.push_back(uint8_t(nibble << 4 | v)), nibble = -1;
    }
    found.push_back(std::move(bytes));
  }
  return found;
}

// Every metafile picture of the corpus's RTF files reads and plays into a bitmap, and draws
// something on the white page.
TEST(MetafilePlayerTest, CorpusMetafilesPlay) {
  const std::filesystem::path root = CorpusDir() / "rtf";
  if (!std::filesystem::exists(root)) GTEST_SKIP() << "no corpus at " << root;
  int32_t played = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".rtf") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string rtf{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (const std::vector<uint8_t>& data : RtfMetafiles(rtf)) {
      SCOPED_TRACE(entry.path().string());
      if (SniffPictureFormat(data.data(), data.size()) == TPictureFormat::Unknown) {
        // RTF may give a Windows metafile without any header but its own; those are checked
        // as the reader hands them over.
        ASSERT_NO_THROW(ReadMetafileInfo(data.data(), data.size()));
      }
      const TMetafileInfo info = ReadMetafileInfo(data.data(), data.size());
      const int32_t w = std::min(info.Width, 800), h = std::min(info.Height, 800);
      TBitmap32 image = TBitmap32::Make(w, h);
      TMetafilePlayResult result;
      {
        auto canvas = MakeBitmapCanvas(image);
        canvas->FillRect({0, 0, w, h}, 0xFFFFFF);
        result = PlayMetafile(*canvas, data.data(), data.size(), {0, 0, w, h}, &SystemTextMeasurer());
      }
      EXPECT_FALSE(result.Damaged);
      int32_t ink = 0;
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) ink += Rgb(image, x, y) != 0xFFFFFF;
      EXPECT_GT(ink, 0);
      ++played;
    }
  }
  EXPECT_GT(played, 5);
}

}  // namespace
}  // namespace tessarin::test
