/*
 * Checks ReadTiff and WriteTiff pixel by pixel in three ways: on fixture files whose colours
 * follow a formula, on a picture written and read back, and on files put together in memory.
 * Fixture tests load a file, decode it and hand the bitmap with an expected-colour function to one
 * comparison helper. In-memory tests describe directory entries, which a small builder lays out in
 * either byte order, so a single field can be made odd or wrong. In that builder picture data goes
 * in first, because the entries need its offset, and each directory is then linked to the previous
 * one.
 */
#include "document/pictures/TiffPictures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/IPictureDecoder.h"
#include "support/TestPaths.h"

namespace tessarin {
namespace {

// A file that cannot be opened gives an empty vector, not an error, because the stream iterator
// then equals the end iterator at once.
std::vector<uint8_t> Fixture(const std::string& name) {
  std::ifstream in(test::TestDataDir() / "pictures" / name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TBitmap32 ReadFixture(const std::string& name) {
  // EXPECT is used because the ASSERT macros return without a value and cannot stand in a function
  // that returns a bitmap.
  const std::vector<uint8_t> data = Fixture(name);
  EXPECT_FALSE(data.empty()) << name;
  return ReadTiff(data.data(), data.size());
}

// The pattern make_fixtures.sh writes.
constexpr int32_t FixtureWidth = 37;
constexpr int32_t FixtureHeight = 23;
uint32_t PatternRed(int32_t x, int32_t y) { return uint32_t(7 * x + 3 * y) % 256; }
// Blue does not wrap within the fixture's width: at x = 36 it is 255 - 180 = 75. Red and green do:
// at (36, 22) red is 318 % 256 = 62 and green 792 % 256 = 24, so the pixel is 0xFF3E184B.
uint32_t PatternRgb(int32_t x, int32_t y) {
  return 0xFF000000u | PatternRed(x, y) << 16 | uint32_t(x * y) % 256 << 8 | uint32_t(255 - 5 * x) % 256;
}
// The value must lie in 0 to 255; nothing is masked, so a larger one would spill into the
// neighbouring channel.
uint32_t Grey(uint32_t v) { return 0xFF000000u | v << 16 | v << 8 | v; }

template <class Expected>
void ExpectOpaquePixels(const TBitmap32& bitmap, int32_t width, int32_t height, Expected expected, const std::string& name) {
  // A wrong size leaves this helper before a pixel is read outside the bitmap. The ASSERT ends
  // only the helper; the calling test goes on.
  ASSERT_EQ(bitmap.Width, width) << name;
  ASSERT_EQ(bitmap.Height, height) << name;
  EXPECT_TRUE(bitmap.Opaque) << name;
  // Counts differing pixels so that just the first three are reported; a wrong decoder would
  // otherwise print a line for nearly every pixel.
  int32_t wrong = 0;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      if (bitmap.Pixel(x, y) != expected(x, y) && ++wrong <= 3)
        ADD_FAILURE() << name << " at " << x << "," << y << ": " << std::hex << bitmap.Pixel(x, y) << " instead of "
                      << expected(x, y);
}

TEST(TiffPicturesTest, EveryStorageOfTheColourPictureGivesTheSamePixels) {
  for (const char* name : {"rgb-none.tif", "rgb-lzw-predictor.tif", "rgb-lzw-strips.tif", "rgb-packbits.tif",
                           "rgb-tiled.tif", "rgb-bigendian.tif", "rgb-bigendian-tiled.tif", "rgb-planar.tif",
                           "rgb-deflate.tif"})
    ExpectOpaquePixels(ReadFixture(name), FixtureWidth, FixtureHeight, PatternRgb, name);
}

TEST(TiffPicturesTest, MultiPageFileShowsItsLastPage) {
  ExpectOpaquePixels(ReadFixture("two-pages.tif"), FixtureWidth, FixtureHeight, PatternRgb, "two-pages.tif");
}

TEST(TiffPicturesTest, GreyPicturesOfEachKind) {
  ExpectOpaquePixels(ReadFixture("grey8.tif"), FixtureWidth, FixtureHeight,
               [](int32_t x, int32_t y) { return Grey(PatternRed(x, y)); }, "grey8");
  ExpectOpaquePixels(ReadFixture("grey8-white-is-zero.tif"), FixtureWidth, FixtureHeight,
               [](int32_t x, int32_t y) { return Grey(255 - PatternRed(x, y)); }, "white is zero");
  // Multiplying by 257 puts the red byte in both halves, and adding x makes the low byte differ
  // and sometimes carry. At (36, 1) red is 255, so 65535 + 36 wraps to 35 and the expected 8-bit
  // grey is 0, not 255.
  const auto sample16 = [](int32_t x, int32_t y) { return (PatternRed(x, y) * 257 + uint32_t(x)) % 65536; };
  ExpectOpaquePixels(ReadFixture("grey16.tif"), FixtureWidth, FixtureHeight,
               [&](int32_t x, int32_t y) { return Grey(sample16(x, y) >> 8); }, "grey16");
  // Here samples count as 12-bit values: they are shifted by 4 and capped. The 15970 at (36, 22)
  // gives 998 and becomes 255, while the 35 at (36, 1) gives 2.
  ExpectOpaquePixels(ReadFixture("grey16-molli.tif"), FixtureWidth, FixtureHeight,
               [&](int32_t x, int32_t y) { return Grey(std::min<uint32_t>(sample16(x, y) >> 4, 255)); }, "12 bits");
}

TEST(TiffPicturesTest, SeparatedColoursBecomeRgb) {
  ExpectOpaquePixels(ReadFixture("cmyk.tif"), FixtureWidth, FixtureHeight, [](int32_t x, int32_t y) {
    // The pattern's channels serve as ink amounts and k is the light that black lets through;
    // division truncates. At (1, 1) the inks are 10, 1 and 250 and k is 244, which gives 234, 243
    // and 4.
    const uint32_t k = 255 - uint32_t(x * 11) % 256;
    const uint32_t c = PatternRgb(x, y);
    return 0xFF000000u | (255 - (c >> 16 & 255)) * k / 255 << 16 | (255 - (c >> 8 & 255)) * k / 255 << 8 |
           (255 - (c & 255)) * k / 255;
  }, "cmyk");
}

TEST(TiffPicturesTest, PaletteFixtureShowsItsMapColours) {
  // The same picture as libtiff's own conversion tool wrote it out in RGBA.
  const TBitmap32 reference = ReadFixture("palette-rgba.tif");
  // The reference passes through ReadTiff as well, so this compares two storage forms of one
  // picture and states no colours of its own.
  ExpectOpaquePixels(ReadFixture("palette.tif"), FixtureWidth, FixtureHeight,
               [&](int32_t x, int32_t y) { return reference.Pixel(x, y); }, "palette");
}

TEST(TiffPicturesTest, FaxCodingsDecodeToTheUncompressedPicture) {
  // The uncompressed picture is first checked against the formula and only then used as the
  // expected result for the fax codings.
  const TBitmap32 plain = ReadFixture("bilevel-none.tif");
  // The dithering tool leaves out the last row.
  ExpectOpaquePixels(plain, FixtureWidth, FixtureHeight - 1, [](int32_t x, int32_t y) {
    // Blocks three pixels wide and two high alternate, and columns from 31 on are white. So (3, 0)
    // is black, but (33, 0) is white although its sum of 11 is odd.
    return (x / 3 + y / 2) % 2 == 0 || x > 30 ? 0xFFFFFFFFu : 0xFF000000u;
  }, "bilevel");
  for (const char* name : {"bilevel-g3.tif", "bilevel-g3-2d.tif", "bilevel-g4.tif", "bilevel-g4-lsb.tif"})
    ExpectOpaquePixels(ReadFixture(name), FixtureWidth, FixtureHeight - 1, [&](int32_t x, int32_t y) { return plain.Pixel(x, y); }, name);
}

TEST(TiffPicturesTest, WrittenPictureReadsBackIdentically) {
  TBitmap32 bitmap = TBitmap32::Make(53, 31);
  bitmap.Opaque = true;
  // Each channel stays within its byte: at most 52 * 4 = 208 for red, 30 * 8 = 240 for green and
  // 63 for blue.
  for (int32_t y = 0; y < 31; ++y)
    for (int32_t x = 0; x < 53; ++x) bitmap.SetPixel(x, y, 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 8) << 8 | uint32_t(x ^ y));
  const std::vector<uint8_t> file = WriteTiff(bitmap, 120);
  // Must be an ASSERT, since file[0] is read below.
  ASSERT_GT(file.size(), 8u);
  EXPECT_TRUE(LooksLikeTiff(file.data(), file.size()));
  EXPECT_EQ(file[0], 'I');
  ExpectOpaquePixels(ReadTiff(file.data(), file.size()), 53, 31, [&](int32_t x, int32_t y) { return bitmap.Pixel(x, y); }, "written");
  EXPECT_THROW(WriteTiff(TBitmap32{}), TPictureError);
}

// A TIFF file made entry by entry, for the pictures no tool writes and for damage.
class TTiffBuilder {
public:
  // Writes the eight-byte header: the order mark, 42 and a first-directory offset of 0. That
  // offset sits at byte 4, where FLink starts, so the first call of Directory fills it in.
  explicit TTiffBuilder(bool bigEndian = false) : FBig(bigEndian) {
    FOut = {uint8_t(FBig ? 'M' : 'I'), uint8_t(FBig ? 'M' : 'I')};
    Put16(42);
    Put32(0);
  }
  // Picture data, returning its offset.
  uint32_t Data(const std::vector<uint8_t>& bytes) {
    const uint32_t at = uint32_t(FOut.size());
    FOut.insert(FOut.end(), bytes.begin(), bytes.end());
    return at;
  }
  // Type 3 is written as two bytes per value and every other type as four. Values are held in 32
  // bits, so a type 3 value above 65535 loses its high bits when written.
  struct TEntry {
    uint16_t Tag, Type;
    std::vector<uint32_t> Values;
  };
  // Writes a directory and links it after the one before (or from the header); returns its offset.
  uint32_t Directory(std::vector<TEntry> entries) {
    std::vector<uint32_t> inlineValues;
    // An entry has only four bytes for its values, so longer arrays are written ahead of the
    // directory and replaced by their offset. Two shorts fit; three need six bytes and move out.
    for (TEntry& e : entries) {
      const size_t unit = e.Type == 3 ? 2 : 4;
      if (e.Values.size() * unit <= 4) continue;
      const uint32_t at = uint32_t(FOut.size());
      for (uint32_t v : e.Values) unit == 2 ? Put16(v) : Put32(v);
      e.Values = {at};
      e.Type = e.Type == 3 ? uint16_t(0x8003) : uint16_t(0x8004);  // marks an offset
    }
    // TIFF wants directories to begin at an even offset; the padding must come before the offset
    // is taken.
    if (FOut.size() % 2) FOut.push_back(0);
    const uint32_t at = uint32_t(FOut.size());
    Patch32(FLink, at);
    Put16(uint32_t(entries.size()));
    for (const TEntry& e : entries) {
      const bool offset = (e.Type & 0x8000) != 0;
      const uint16_t type = uint16_t(e.Type & 0x7FFF);
      Put16(e.Tag);
      Put16(type);
      // An array moved out has just its offset left in Values, so its true count comes from
      // FCounts by entry position. FCounts must therefore match the order of the entries, and its
      // 64 slots bound that position.
      Put32(offset ? FCounts[&e - entries.data()] : uint32_t(e.Values.size()));
      if (offset) {
        Put32(e.Values[0]);
      } else {
        // Short values sit at the front of the four-byte field in both byte orders: a big-endian 3
        // becomes 00 03 00 00. An entry without values gets count 0 and four zero bytes.
        const size_t start = FOut.size();
        for (uint32_t v : e.Values) type == 3 ? Put16(v) : Put32(v);
        while (FOut.size() < start + 4) FOut.push_back(0);
      }
    }
    // Remembers where this directory's next-offset field lies, so the next Directory or LinkLastTo
    // can overwrite the 0 that ends the chain.
    FLink = uint32_t(FOut.size());
    Put32(0);
    return at;
  }
  void LinkLastTo(uint32_t ifd) { Patch32(FLink, ifd); }
  std::vector<uint8_t>& Bytes() { return FOut; }

  // Counts of arrays stored out of line, by entry position, set by Counted before Directory.
  std::vector<uint32_t> FCounts = std::vector<uint32_t>(64, 0);

private:
  void Put16(uint32_t v) {
    if (FBig) FOut.insert(FOut.end(), {uint8_t(v >> 8), uint8_t(v)});
    else FOut.insert(FOut.end(), {uint8_t(v), uint8_t(v >> 8)});
  }
  void Put32(uint32_t v) {
    if (FBig) FOut.insert(FOut.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
    else FOut.insert(FOut.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
  }
  void Patch32(uint32_t at, uint32_t v) {
    // Overwrites four bytes that must already exist. For 0x12345678 the first byte becomes 0x12 in
    // a big-endian file and 0x78 in a little-endian one.
    for (int32_t i = 0; i < 4; ++i) FOut[at + uint32_t(i)] = uint8_t(FBig ? v >> (24 - 8 * i) : v >> (8 * i));
  }

  bool FBig;
  std::vector<uint8_t> FOut;
  uint32_t FLink = 4;
};

using TEntries = std::vector<TTiffBuilder::TEntry>;

// A picture of width × height of one sample of `bits` in the photometric interpretation.
std::vector<uint8_t> Simple(uint32_t width, uint32_t height, uint32_t bits, uint32_t photometric,
                            const std::vector<uint8_t>& pixels, TEntries extra = {}, bool bigEndian = false) {
  TTiffBuilder b(bigEndian);
  const uint32_t at = b.Data(pixels);
  // By default one uncompressed strip holds all rows. Width and height are shorts, so the
  // huge-dimensions case replaces them with type 4 entries; as a short, 100000 would be stored as
  // 34464.
  TEntries entries = {{256, 3, {width}}, {257, 3, {height}}, {258, 3, {bits}}, {259, 3, {1}}, {262, 3, {photometric}},
                      {273, 4, {at}},    {277, 3, {1}},      {278, 4, {height}}, {279, 4, {uint32_t(pixels.size())}}};
  // An extra entry replaces the default with the same tag, since a directory should hold a tag
  // once; a new tag is appended.
  for (auto& e : extra) {
    auto same = std::find_if(entries.begin(), entries.end(), [&](const auto& x) { return x.Tag == e.Tag; });
    if (same != entries.end()) *same = e;
    else entries.push_back(e);
  }
  // TIFF requires ascending tags. The counts are filled in after the sort because Directory looks
  // them up by position.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& c) { return a.Tag < c.Tag; });
  for (size_t i = 0; i < entries.size(); ++i) b.FCounts[i] = uint32_t(entries[i].Values.size());
  b.Directory(entries);
  return b.Bytes();
}

TEST(TiffPicturesTest, BigEndianShortSizesAndOddWidthPalettes) {
  // A 3 × 2 picture of 4-bit palette samples: rows of two bytes, the last nibble unused.
  std::vector<uint32_t> map(48, 0);
  // The map holds all reds, then all greens, then all blues, as 16-bit values.
  for (uint32_t i = 0; i < 16; ++i) {
    map[i] = i * 0x1111;            // red
    map[16 + i] = 0xFFFF - i * 0x1111;  // green
    map[32 + i] = 0x8000;           // blue
  }
  for (bool big : {false, true}) {
    const std::vector<uint8_t> file = Simple(3, 2, 4, 3, {0x01, 0x20, 0x34, 0x50}, {{320, 3, map}}, big);
    const TBitmap32 bitmap = ReadTiff(file.data(), file.size());
    ASSERT_EQ(bitmap.Width, 3) << big;
    ASSERT_EQ(bitmap.Height, 2) << big;
    const uint32_t indexes[2][3] = {{0, 1, 2}, {3, 4, 5}};
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < 3; ++x) {
        const uint32_t i = indexes[y][x];
        // The high byte of each map value is expected. Index 5 has red 0x5555, green 0xAAAA and
        // blue 0x8000, which gives 0xFF55AA80.
        EXPECT_EQ(bitmap.Pixel(x, y), 0xFF000000u | i * 0x11 << 16 | (255 - i * 0x11) << 8 | 0x80) << x << "," << y << " " << big;
      }
  }
}

TEST(TiffPicturesTest, SampleKindsWithoutATool) {
  // Bilevel stored as RGB is white-is-zero; 16-bit RGB keeps the high bytes; one 16-bit RGB
  // sample is 5-5-5; L*a*b* converts by its formula.
  const std::vector<uint8_t> bilevel = Simple(8, 1, 1, 2, {0xF0});
  // 0xF0 sets the first four pixels, and a set bit is black here; the last pixel's bit is clear
  // and so white.
  EXPECT_EQ(ReadTiff(bilevel.data(), bilevel.size()).Pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(ReadTiff(bilevel.data(), bilevel.size()).Pixel(7, 0), 0xFFFFFFFFu);

  const std::vector<uint8_t> rgb16 = Simple(1, 1, 16, 2, {0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A}, {{258, 3, {16, 16, 16}}, {277, 3, {3}}});
  EXPECT_EQ(ReadTiff(rgb16.data(), rgb16.size()).Pixel(0, 0), 0xFF12569Au);

  const std::vector<uint8_t> rgb555 = Simple(1, 1, 16, 2, {0x43, 0x3C});  // 0x3C43: red 15, green 2, blue 3
  // Five-bit values are multiplied by 8 without filling the low bits, so red 15 becomes 120.
  EXPECT_EQ(ReadTiff(rgb555.data(), rgb555.size()).Pixel(0, 0), 0xFF000000u | 15 * 8 << 16 | 2 * 8 << 8 | 3 * 8);

  const std::vector<uint8_t> lab = Simple(2, 1, 8, 8, {255, 0, 0, 0, 0, 0}, {{258, 3, {8, 8, 8}}, {277, 3, {3}}});
  const TBitmap32 labPixels = ReadTiff(lab.data(), lab.size());
  // The exact results for the lightest and darkest L* are pinned, not pure white and black, so a
  // change in the conversion's constants or rounding shows here.
  EXPECT_EQ(labPixels.Pixel(0, 0), 0xFFFEFFFFu);
  EXPECT_EQ(labPixels.Pixel(1, 0), 0xFF000204u);
}

TEST(TiffPicturesTest, ChainThatLoopsEnds) {
  TTiffBuilder b;
  const uint32_t at = b.Data({10, 20, 30, 40});
  // Compression, samples per pixel and rows per strip are left out, so the reader has to supply
  // their defaults.
  TEntries page = {{256, 3, {2}}, {257, 3, {2}}, {258, 3, {8}}, {262, 3, {1}}, {273, 4, {at}}, {279, 4, {4}}};
  const uint32_t first = b.Directory(page);
  b.Directory(page);
  // The second directory now leads back to the first, so a reader that merely followed offsets
  // until 0 would never finish.
  b.LinkLastTo(first);
  const std::vector<uint8_t>& file = b.Bytes();
  const TBitmap32 bitmap = ReadTiff(file.data(), file.size());
  EXPECT_EQ(bitmap.Width, 2);
  EXPECT_EQ(bitmap.Pixel(1, 1), Grey(40));
}

TEST(TiffPicturesTest, DamagedFilesAreRefused) {
  const std::vector<uint8_t> good = Fixture("rgb-lzw-predictor.tif");
  std::vector<uint8_t> badOrder = good;
  badOrder[0] = 'X';
  std::vector<uint8_t> noDirectory = good;
  // Bytes 4 to 7 hold the offset of the first directory.
  std::fill(noDirectory.begin() + 4, noDirectory.begin() + 8, 0);
  std::vector<uint8_t> directoryPastEnd = good;
  // In a little-endian file this is the offset's top byte, which puts the directory beyond
  // 0x7F000000.
  directoryPastEnd[7] = 0x7F;
  const std::vector<uint8_t> cut(good.begin(), good.begin() + 200);
  // Four-bit samples need 3 * 16 = 48 map values; 30 are too few.
  std::vector<uint32_t> shortMap(30, 0x8000);
  const std::vector<uint8_t> pixels(16, 1);

  const struct {
    const char* name;
    std::vector<uint8_t> file;
  } cases[] = {
      {"bad byte order", badOrder},
      {"first directory 0", noDirectory},
      {"directory past the end", directoryPastEnd},
      {"cut short", cut},
      {"too short for a header", {'I', 'I', 42}},
      {"strip past the end", Simple(4, 4, 8, 1, pixels, {{273, 4, {100000}}})},
      {"strip count past the end", Simple(64, 64, 8, 1, pixels, {{279, 4, {4096}}})},
      {"huge dimensions", Simple(100000, 100000, 8, 1, pixels, {{256, 4, {100000}}, {257, 4, {100000}}})},
      {"width 0", Simple(0, 4, 8, 1, pixels)},
      {"short colour map", Simple(4, 4, 4, 3, pixels, {{320, 3, shortMap}})},
      {"palette without a map", Simple(4, 4, 4, 3, pixels)},
      {"unequal bits per sample", Simple(2, 2, 8, 2, pixels, {{258, 3, {8, 8, 4}}, {277, 3, {3}}})},
      {"no strips", Simple(4, 4, 8, 1, pixels, {{273, 4, {}}, {279, 4, {}}})},
      {"tiles in planes", Simple(4, 4, 8, 2, pixels, {{277, 3, {3}}, {258, 3, {8, 8, 8}}, {284, 3, {2}}, {322, 3, {16}}, {323, 3, {16}}, {324, 4, {8, 8, 8}}, {325, 4, {4, 4, 4}}})},
  };
  for (const auto& c : cases) {
    // Each case must throw TPictureError with a message. An exception of another type is not
    // caught here and fails the test.
    try {
      ReadTiff(c.file.data(), c.file.size());
      ADD_FAILURE() << c.name << ": read without complaint";
    } catch (const TPictureError& error) {
      EXPECT_NE(std::string(error.what()), "") << c.name;
    }
  }
}

TEST(TiffPicturesTest, UnknownSampleKindsGiveAWhitePictureOfTheRightSize) {
  // Three samples for each of six pixels make 18 bytes. All are 7, so the white expected below
  // cannot come from the data.
  const std::vector<uint8_t> file = Simple(3, 2, 8, 6, std::vector<uint8_t>(18, 7), {{258, 3, {8, 8, 8}}, {277, 3, {3}}});
  const TBitmap32 bitmap = ReadTiff(file.data(), file.size());
  ASSERT_EQ(bitmap.Width, 3);
  EXPECT_EQ(bitmap.Pixel(2, 1), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace tessarin
