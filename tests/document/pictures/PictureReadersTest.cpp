/*
 * Tests the readers for PCX, Targa and Photo CD by building small files in memory, byte by byte,
 * and comparing the decoded bitmap with expected colours. The builders for true-colour PCX and
 * Targa files take their pixels from Pattern, which ExpectPixels then evaluates again for the same
 * positions, so a swapped channel, a mirrored row or a padding byte taken for a pixel shows up.
 * The refusal tests pass damaged or unsupported files and expect TPictureError. The last test
 * checks how the kind of a file is chosen from its content and its name. The tests share no state.
 */
#include "document/pictures/PictureReaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/IPictureDecoder.h"

namespace tessarin {
namespace {

// The channels are not masked, so a value above 255 would spill into the channel above it. Alpha
// is always 255, so a comparison with this colour also requires an opaque pixel.
uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | r << 16 | g << 8 | b; }
// The three channels change at different rates in x and y, so mirrored axes or exchanged channels
// give other colours. Pixel (1, 2) is red 22, green 60, blue 197; the masks keep larger
// coordinates within a byte.
uint32_t Pattern(int32_t x, int32_t y) { return Rgb(uint32_t(x * 20 + y) & 255, uint32_t(y * 30) & 255, uint32_t(200 - x * 3) & 255); }

// Writes the low byte first over two bytes that must already exist; 40000 (0x9C40) becomes 0x40,
// 0x9C.
void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = uint8_t(v);
  out[at + 1] = uint8_t(v >> 8);
}

// The size is asserted first, so a bitmap of the wrong size is never indexed. A failed assertion
// leaves only this function, and the calling test goes on.
template <class Expected>
void ExpectPixels(const TBitmap32& bitmap, int32_t width, int32_t height, Expected expected, const std::string& name) {
  ASSERT_EQ(bitmap.Width, width) << name;
  ASSERT_EQ(bitmap.Height, height) << name;
  // Counts mismatches so that a wholly wrong picture reports its first three pixels instead of
  // every one.
  int32_t wrong = 0;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      if (bitmap.Pixel(x, y) != expected(x, y) && ++wrong <= 3)
        ADD_FAILURE() << name << " at " << x << "," << y << ": " << std::hex << bitmap.Pixel(x, y) << " instead of "
                      << expected(x, y);
}

// PCX files: the header, then each line's planes run-length coded on their own.
struct TPcx {
  // BytesPerLine counts one plane, padding included, and is not derived from Width, so a test can
  // also give one that does not fit.
  int32_t Width = 0, Height = 0, Bits = 8, Planes = 1, BytesPerLine = 0, Version = 5;
  std::vector<std::vector<uint8_t>> Lines;  // each planes × BytesPerLine bytes, unpacked
  std::vector<uint8_t> HeaderPalette = std::vector<uint8_t>(48, 0);
  // Left empty, neither the marker byte nor a palette is written.
  std::vector<uint8_t> EndPalette;
  // Every run of equal bytes is packed; with Overlong the last run of a line takes in the next
  // line's first byte when it is the same, as some writers do.
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out(128, 0);
    out[0] = 10;
    out[1] = uint8_t(Version);
    out[2] = 1;
    out[3] = uint8_t(Bits);
    // The header holds the last column and row, not the size: a width of 11 is stored as 10. The
    // first column and row, in the four bytes before, stay 0.
    Put16(out, 8, uint32_t(Width - 1));
    Put16(out, 10, uint32_t(Height - 1));
    std::copy(HeaderPalette.begin(), HeaderPalette.end(), out.begin() + 16);
    out[65] = uint8_t(Planes);
    Put16(out, 66, uint32_t(BytesPerLine));
    // The lines are joined before packing, so a run may pass from one plane or line into the next.
    std::vector<uint8_t> all;
    for (const auto& line : Lines) all.insert(all.end(), line.begin(), line.end());
    for (size_t i = 0; i < all.size();) {
      size_t run = 1;
      while (i + run < all.size() && all[i + run] == all[i] && run < 63) ++run;
      // The two top bits mark a count byte, which leaves six bits for the count and limits a run
      // to 63. A single byte of 192 or more would itself look like a count, so it is written as a
      // run of one: 200 becomes 0xC1, 200.
      if (run > 1 || all[i] >= 192) {
        out.push_back(uint8_t(0xC0 | run));
        out.push_back(all[i]);
      } else {
        out.push_back(all[i]);
      }
      i += run;
    }
    if (!EndPalette.empty()) {
      // The marker and 256 colours of three bytes make 769 bytes, the length
      // RunCarriedIntoTheNextLine counts back from the end.
      out.push_back(12);
      out.insert(out.end(), EndPalette.begin(), EndPalette.end());
    }
    return out;
  }
};

TPcx TrueColorPcx(int32_t width, int32_t height) {
  TPcx pcx;
  // Rounds the bytes of a plane up to an even number: width 11 gives 12 with one padding byte,
  // width 8 stays 8.
  pcx.Width = width, pcx.Height = height, pcx.Planes = 3, pcx.BytesPerLine = (width + 1) / 2 * 2;
  for (int32_t y = 0; y < height; ++y) {
    std::vector<uint8_t> line(size_t(pcx.BytesPerLine) * 3, 0);
    // The planes follow one another within the line. The shifts 16, 8 and 0 pick red, green and
    // blue out of the pattern colour.
    for (int32_t x = 0; x < width; ++x)
      for (int32_t p = 0; p < 3; ++p) line[size_t(p * pcx.BytesPerLine + x)] = uint8_t(Pattern(x, y) >> (16 - 8 * p));
    pcx.Lines.push_back(line);
  }
  return pcx;
}

TEST(PcxReaderTest, TrueColourTakesRedFromTheFirstPlane) {
  // Width 8 fills its planes exactly; width 11 leaves a padding byte in each, which must not
  // appear as a pixel.
  for (int32_t width : {8, 11}) {
    const std::vector<uint8_t> file = TrueColorPcx(width, 5).Bytes();
    ExpectPixels(ReadPcx(file.data(), file.size()), width, 5, Pattern, "width " + std::to_string(width));
  }
}

TEST(PcxReaderTest, PaletteDepths) {
  // 8 bits: the palette at the end of the file.
  TPcx eight;
  eight.Width = 5, eight.Height = 2, eight.BytesPerLine = 6;
  for (int32_t i = 0; i < 256; ++i) eight.EndPalette.insert(eight.EndPalette.end(), {uint8_t(i), uint8_t(255 - i), 9});
  // The sixth byte of each line is padding. 200 and 255 go through the run-of-one form, and the
  // five sevens are packed as 0xC5, 7.
  eight.Lines = {{0, 1, 2, 200, 255, 0}, {7, 7, 7, 7, 7, 0}};
  const std::vector<uint8_t> file8 = eight.Bytes();
  const uint8_t indexes8[2][5] = {{0, 1, 2, 200, 255}, {7, 7, 7, 7, 7}};
  ExpectPixels(ReadPcx(file8.data(), file8.size()), 5, 2,
               [&](int32_t x, int32_t y) { return Rgb(indexes8[y][x], 255 - indexes8[y][x], 9); }, "8 bits");

  // 4 bits in one plane, and 1 bit in four planes: the header's 16 colours.
  std::vector<uint8_t> sixteen;
  for (int32_t i = 0; i < 16; ++i) sixteen.insert(sixteen.end(), {uint8_t(i * 16), uint8_t(i), uint8_t(255 - i)});
  const auto color = [](uint32_t i) { return Rgb(i * 16, i, 255 - i); };
  TPcx nibbles;
  nibbles.Width = 3, nibbles.Height = 1, nibbles.Bits = 4, nibbles.BytesPerLine = 2, nibbles.HeaderPalette = sixteen;
  // The high nibble is the left pixel: 0x5A gives 5 and 10, 0xF0 gives 15 and an unused nibble.
  nibbles.Lines = {{0x5A, 0xF0}};
  const std::vector<uint8_t> file4 = nibbles.Bytes();
  const uint32_t indexes4[] = {5, 10, 15};
  ExpectPixels(ReadPcx(file4.data(), file4.size()), 3, 1, [&](int32_t x, int32_t) { return color(indexes4[x]); }, "4 bits");

  // Plane k supplies bit k of the colour index, and the highest bit of a byte is the leftmost
  // pixel.
  TPcx planes;
  planes.Width = 3, planes.Height = 1, planes.Bits = 1, planes.Planes = 4, planes.BytesPerLine = 2, planes.HeaderPalette = sixteen;
  // Pixel 0 has plane 0 only (1), pixel 1 planes 1 and 3 (10), pixel 2 all four (15).
  planes.Lines = {{0xA0, 0, 0x60, 0, 0x20, 0, 0x60, 0}};
  const std::vector<uint8_t> filePlanes = planes.Bytes();
  const uint32_t indexesPlanes[] = {1, 10, 15};
  ExpectPixels(ReadPcx(filePlanes.data(), filePlanes.size()), 3, 1,
               [&](int32_t x, int32_t) { return color(indexesPlanes[x]); }, "4 planes");
}

TEST(PcxReaderTest, RunCarriedIntoTheNextLine) {
  // A run of 6 zero bytes covers the two bytes of line 1 and four of line 2 (two planes' worth).
  TPcx pcx;
  pcx.Width = 2, pcx.Height = 2, pcx.Bits = 8, pcx.BytesPerLine = 2;
  pcx.EndPalette.assign(768, 0);
  // This is the red byte of entry 1, so index 1 shows pure red and the other entries black.
  pcx.EndPalette[3] = 0xFF;
  std::vector<uint8_t> file = pcx.Bytes();
  file.erase(file.begin() + 128, file.end() - 769);
  // 0xC3 stands for three zeros: both pixels of the first line and the first of the second. The
  // literal 1 is then pixel (1, 1), which turns red only if the run is carried over the line end.
  file.insert(file.begin() + 128, {0xC3, 0, 1});
  const TBitmap32 bitmap = ReadPcx(file.data(), file.size());
  EXPECT_EQ(bitmap.Pixel(1, 1), Rgb(255, 0, 0));
  EXPECT_EQ(bitmap.Pixel(0, 1), Rgb(0, 0, 0));
}

TEST(PcxReaderTest, DamagedAndUnreadFilesAreRefused) {
  const std::vector<uint8_t> good = TrueColorPcx(9, 4).Bytes();
  // Works on a copy, so each case differs from the good file in one byte only.
  const auto changed = [&](size_t at, uint8_t v) {
    std::vector<uint8_t> f = good;
    f[at] = v;
    return f;
  };
  std::vector<uint8_t> huge = good;
  Put16(huge, 8, 40000);
  std::vector<uint8_t> shortLines = good;
  // Four bytes per plane cannot hold nine pixels of 8 bits.
  Put16(shortLines, 66, 4);
  const struct {
    const char* name;
    std::vector<uint8_t> file;
  } cases[] = {
      {"not a PCX", changed(0, 11)},
      {"version 3", changed(1, 3)},
      {"version 4", changed(1, 4)},
      {"two planes", changed(65, 2)},
      {"16 bits", changed(3, 16)},
      {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
      {"cut in the data", std::vector<uint8_t>(good.begin(), good.end() - 10)},
      {"huge width", huge},
      {"lines shorter than the width", shortLines},
      {"8 bits without a palette", [] {
         // EndPalette stays empty, so the file ends with its pixel data.
         TPcx p;
         p.Width = 2, p.Height = 1, p.BytesPerLine = 2, p.Lines = {{1, 2}};
         return p.Bytes();
       }()},
  };
  for (const auto& c : cases) EXPECT_THROW(ReadPcx(c.file.data(), c.file.size()), TPictureError) << c.name;
}

// Targa files: header, ID, colour map, rows.
std::vector<uint8_t> TargaHeader(uint8_t type, int32_t width, int32_t height, uint8_t depth, uint8_t descriptor,
                                 uint8_t mapType = 0, uint32_t mapLength = 0, uint8_t mapBits = 0, uint8_t idLength = 0) {
  // Only the fields the tests need are set; the first map entry and the picture's origin stay 0.
  // The caller appends the colour map, if there is one, and then the pixels.
  std::vector<uint8_t> out(18, 0);
  out[0] = idLength;
  out[1] = mapType;
  out[2] = type;
  Put16(out, 5, mapLength);
  out[7] = mapBits;
  Put16(out, 12, uint32_t(width));
  Put16(out, 14, uint32_t(height));
  out[16] = depth;
  out[17] = descriptor;
  out.insert(out.end(), idLength, 'x');
  return out;
}

std::vector<uint8_t> Targa24(int32_t width, int32_t height, bool topDown, bool rightToLeft) {
  // Bit 0x20 marks rows stored from the top, bit 0x10 pixels stored from the right. The three ID
  // bytes make sure the reader skips the ID before the pixels.
  std::vector<uint8_t> out = TargaHeader(2, width, height, 24, uint8_t((topDown ? 0x20 : 0) | (rightToLeft ? 0x10 : 0)), 0, 0, 0, 3);
  for (int32_t r = 0; r < height; ++r) {
    // Turns the position in the file into one in the picture: of four bottom-up rows, the first
    // written is y = 3.
    const int32_t y = topDown ? r : height - 1 - r;
    for (int32_t i = 0; i < width; ++i) {
      const int32_t x = rightToLeft ? width - 1 - i : i;
      const uint32_t c = Pattern(x, y);
      // Targa stores blue, green, red, which is the pattern colour from its low byte upwards.
      out.insert(out.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
    }
  }
  return out;
}

TEST(TargaReaderTest, EveryOrientationReadsToTheSamePicture) {
  for (bool topDown : {false, true})
    for (bool rightToLeft : {false, true}) {
      const std::vector<uint8_t> file = Targa24(7, 4, topDown, rightToLeft);
      ExpectPixels(ReadTarga(file.data(), file.size()), 7, 4, Pattern,
                   std::string(topDown ? "top-down" : "bottom-up") + (rightToLeft ? ", right to left" : ""));
    }
}

TEST(TargaReaderTest, RunLengthThirtyTwoBitsWithAlphaMatchesPlainTwentyFour) {
  const int32_t width = 6, height = 3;
  // 0x28 combines top-down rows with 8 alpha bits per pixel.
  std::vector<uint8_t> file = TargaHeader(10, width, height, 32, 0x28);
  for (int32_t y = 0; y < height; ++y) {
    // One raw packet per row, each pixel with an alpha byte.
    file.push_back(uint8_t(width - 1));
    // The alpha runs from 0 to 200, yet the result must equal the 24-bit file, whose pixels are
    // opaque, so the reader has to drop it.
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t c = Pattern(x, y);
      file.insert(file.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(x * 40)});
    }
  }
  const std::vector<uint8_t> plain = Targa24(width, height, true, false);
  ExpectPixels(ReadTarga(file.data(), file.size()), width, height,
               [&](int32_t x, int32_t y) { return ReadTarga(plain.data(), plain.size()).Pixel(x, y); }, "32-bit run-length");

  // Packets may cross rows.
  std::vector<uint8_t> crossing = TargaHeader(10, 3, 2, 24, 0x20);
  // A set top bit means a repeated pixel, and the low seven bits hold the count less one: 0x84 is
  // five times, 0x00 one raw pixel. Together they fill the 3 × 2 picture.
  crossing.insert(crossing.end(), {0x84, 1, 2, 3});        // five pixels of one colour: row 1 and two of row 2
  crossing.insert(crossing.end(), {0x00, 9, 8, 7});        // the last pixel raw
  const TBitmap32 bitmap = ReadTarga(crossing.data(), crossing.size());
  EXPECT_EQ(bitmap.Pixel(1, 1), Rgb(3, 2, 1));
  EXPECT_EQ(bitmap.Pixel(2, 1), Rgb(7, 8, 9));
}

TEST(TargaReaderTest, PalettesAndGreyHaveSixBitPrecision) {
  // Grey without a map: white shows as 252.
  std::vector<uint8_t> grey = TargaHeader(3, 2, 1, 8, 0x20);
  grey.insert(grey.end(), {255, 128});
  const TBitmap32 g = ReadTarga(grey.data(), grey.size());
  EXPECT_EQ(g.Pixel(0, 0), Rgb(252, 252, 252));
  // Cutting the two low bits would leave 128 unchanged. 124 comes from scaling to 0 .. 63 first:
  // 128 × 63 / 255 is 31, and 31 × 4 is 124.
  EXPECT_EQ(g.Pixel(1, 0), Rgb(124, 124, 124));

  // A 24-bit map from entry 0 and a 16-bit one.
  std::vector<uint8_t> mapped = TargaHeader(1, 2, 1, 8, 0x20, 1, 2, 24);
  // Entry 0 is red and entry 1 blue with some green, both stored blue first. The indexes 1, 0
  // below show them in reverse order.
  mapped.insert(mapped.end(), {0, 0, 255, 255, 128, 0});
  mapped.insert(mapped.end(), {1, 0});
  const TBitmap32 m = ReadTarga(mapped.data(), mapped.size());
  EXPECT_EQ(m.Pixel(0, 0), Rgb(0, 128, 252));
  EXPECT_EQ(m.Pixel(1, 0), Rgb(252, 0, 0));

  std::vector<uint8_t> mapped16 = TargaHeader(9, 2, 1, 8, 0x20, 1, 300, 16);
  // Entry 5 is 0x7C1F: red 31, green 0, blue 31, each shown times 8 as 248. The map has more
  // entries than an 8-bit index can reach, but all 600 bytes must be passed to find the pixels.
  for (uint32_t i = 0; i < 300; ++i) mapped16.insert(mapped16.end(), {uint8_t(i == 5 ? 0x1F : 0), uint8_t(i == 5 ? 0x7C : 0)});
  mapped16.insert(mapped16.end(), {0x81, 5});  // run-length: index 5 twice
  const TBitmap32 m16 = ReadTarga(mapped16.data(), mapped16.size());
  EXPECT_EQ(m16.Pixel(1, 0), Rgb(248, 0, 248));
}

TEST(TargaReaderTest, SixteenAndOneBitPixels) {
  std::vector<uint8_t> sixteen = TargaHeader(2, 1, 1, 16, 0x20);
  sixteen.insert(sixteen.end(), {0x43, 0xBC});  // bit 15 set and ignored: red 15, green 2, blue 3
  // The bytes form 0xBC43, whose three 5-bit channels are multiplied by 8: 15, 2, 3 become 120,
  // 16, 24.
  EXPECT_EQ(ReadTarga(sixteen.data(), sixteen.size()).Pixel(0, 0), Rgb(120, 16, 24));
  std::vector<uint8_t> bits = TargaHeader(3, 10, 1, 1, 0x20);
  // Ten pixels need two bytes, highest bit first and 1 for white. 0xA0 starts white, black; the
  // second bit of 0x40 is pixel 9.
  bits.insert(bits.end(), {0xA0, 0x40});
  const TBitmap32 b = ReadTarga(bits.data(), bits.size());
  EXPECT_EQ(b.Pixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(b.Pixel(1, 0), 0xFF000000u);
  EXPECT_EQ(b.Pixel(9, 0), 0xFFFFFFFFu);
}

TEST(TargaReaderTest, DamagedAndUnreadFilesAreRefused) {
  const std::vector<uint8_t> good = Targa24(5, 5, false, false);
  const auto changed = [&](size_t at, uint8_t v) {
    std::vector<uint8_t> f = good;
    f[at] = v;
    return f;
  };
  std::vector<uint8_t> huge = good;
  Put16(huge, 12, 60000);
  // The picture needs 16 pixels, so the data runs out even for a reader that stops once the
  // picture is full.
  std::vector<uint8_t> runPastEnd = TargaHeader(10, 4, 4, 24, 0);
  runPastEnd.insert(runPastEnd.end(), {0x7F, 1, 2, 3, 4});  // 128 raw pixels promised, one and a bit there
  const struct {
    const char* name;
    std::vector<uint8_t> file;
  } cases[] = {
      {"image type 0", changed(2, 0)},
      {"image type 32", changed(2, 32)},
      {"4 bits", changed(16, 4)},
      {"12 bits", changed(16, 12)},
      {"width 0", changed(12, 0)},
      {"huge", huge},
      {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
      {"ID past the end", changed(0, 250)},
      {"map of 8-bit entries", TargaHeader(1, 1, 1, 8, 0, 1, 2, 8)},
      {"map past the end", TargaHeader(1, 1, 1, 8, 0, 1, 60000, 24)},
      {"packets past the end", runPastEnd},
  };
  for (const auto& c : cases) EXPECT_THROW(ReadTarga(c.file.data(), c.file.size()), TPictureError) << c.name;
}

// A Photo CD file of flat colour: luminance y, chroma c1 and c2 everywhere, and at the first
// pixel of the first upper row luminance 200.
std::vector<uint8_t> PhotoCd(bool landscape, uint8_t y, uint8_t c1, uint8_t c2) {
  // Each of the 256 blocks covers two picture rows: 2 × 768 luminance bytes, then 384 of each
  // chroma, one for every 2 × 2 pixels. That is 768 × 3 bytes a block and 512 rows in all.
  std::vector<uint8_t> out(0x30000 + 256 * 768 * 3, 0);
  std::memcpy(out.data() + 0x800, "PCD_IPI", 7);
  out[72] = landscape ? 0xC8 : 0x02;  // only the low 6 bits count
  for (size_t k = 0; k < 256; ++k) {
    uint8_t* pair = out.data() + 0x30000 + k * 768 * 3;
    std::memset(pair, y, 768 * 2);
    std::memset(pair + 768 * 2, c1, 384);
    std::memset(pair + 768 * 2 + 384, c2, 384);
  }
  // Marks one corner, so that the test can tell which way a picture was turned.
  out[0x30000] = 200;
  return out;
}

TEST(PhotoCdReaderTest, SizesAndColoursOfTheBaseImage) {
  // Chroma 156 and 137 are the neutral values, so the three channels come out equal.
  const std::vector<uint8_t> landscape = PhotoCd(true, 100, 156, 137);
  ASSERT_TRUE(LooksLikePhotoCd(landscape.data(), landscape.size()));
  const TBitmap32 wide = ReadPhotoCd(landscape.data(), landscape.size());
  EXPECT_EQ(wide.Width, 768);
  EXPECT_EQ(wide.Height, 512);
  EXPECT_EQ(wide.Pixel(5, 5), Rgb(141, 141, 141));  // 1.407488 × 100
  EXPECT_EQ(wide.Pixel(0, 0), Rgb(255, 255, 255));  // 281.5 limited

  // The temporary file lives until the end of the statement, and its size equals that of the
  // landscape one, because the orientation changes only a header byte.
  const TBitmap32 tall = ReadPhotoCd(PhotoCd(false, 100, 156, 137).data(), landscape.size());
  EXPECT_EQ(tall.Width, 512);
  EXPECT_EQ(tall.Height, 768);
  // The picture is turned: the first upper row runs up the first column.
  EXPECT_EQ(tall.Pixel(0, 767), Rgb(255, 255, 255));
  // The second pixel of the row lies one above the first, which makes this a quarter turn
  // anticlockwise.
  EXPECT_EQ(tall.Pixel(0, 766), Rgb(141, 141, 141));

  // Chroma moves the channels apart: C2 above 137 adds red and takes green.
  const std::vector<uint8_t> reddish = PhotoCd(true, 100, 156, 187);
  const uint32_t p = ReadPhotoCd(reddish.data(), reddish.size()).Pixel(3, 3);
  // C2 is 50 above neutral: red rises to 207, green falls to 107, and blue keeps 141 because C1 is
  // neutral.
  EXPECT_EQ(p, Rgb(uint32_t(std::lrint(140.7488 + 1.3230336 * 50)), uint32_t(std::lrint(140.7488 - 0.67392 * 50)), 141));
}

TEST(PhotoCdReaderTest, FilesWithoutSignatureOrCutShortAreRefused) {
  std::vector<uint8_t> file = PhotoCd(true, 1, 2, 3);
  std::vector<uint8_t> unsigned_ = file;
  unsigned_[0x800] = 'X';
  EXPECT_THROW(ReadPhotoCd(unsigned_.data(), unsigned_.size()), TPictureError);
  EXPECT_FALSE(LooksLikePhotoCd(unsigned_.data(), unsigned_.size()));
  // The base image ends exactly at the end of the file, so a single missing byte is enough to
  // refuse it.
  file.resize(file.size() - 1);
  EXPECT_THROW(ReadPhotoCd(file.data(), file.size()), TPictureError);
  // 100 bytes include the orientation byte at 72 but end before the signature at 0x800.
  EXPECT_THROW(ReadPhotoCd(file.data(), 100), TPictureError);
}

TEST(PictureReadersTest, KindsByContentAndByName) {
  const uint8_t tiff[] = {'I', 'I', 42, 0, 8, 0, 0, 0};
  // These bytes begin like a PCX header, yet the answers below follow the extension, in either
  // case of letters, and an unlisted one gives None.
  const uint8_t other[] = {10, 5, 1, 8};
  EXPECT_EQ(OtherPictureKind("a.bin", tiff, sizeof tiff), TOtherPictureKind::Tiff);
  EXPECT_EQ(OtherPictureKind("a.PCX", other, sizeof other), TOtherPictureKind::Pcx);
  EXPECT_EQ(OtherPictureKind("a.tga", other, sizeof other), TOtherPictureKind::Targa);
  EXPECT_EQ(OtherPictureKind("a.pcd", other, sizeof other), TOtherPictureKind::PhotoCd);
  EXPECT_EQ(OtherPictureKind("a.png", other, sizeof other), TOtherPictureKind::None);
  // Without an extension only the signature can identify the file.
  const std::vector<uint8_t> photo = PhotoCd(true, 1, 2, 3);
  EXPECT_EQ(OtherPictureKind("photo", photo.data(), photo.size()), TOtherPictureKind::PhotoCd);
  EXPECT_THROW(ReadOtherPicture(TOtherPictureKind::None, other, sizeof other), TPictureError);
}

}  // namespace
}  // namespace tessarin
