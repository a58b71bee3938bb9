/*
 * Checks an off-screen 32-bit pixel buffer and its drawing calls: solid fills, frames, single
 * pixels and dotted lines. SetSize only records a size, AllocBitmap creates the pixels and resets
 * the clip rectangle, and drawing needs that allocation first. The tests clear the buffer, draw in
 * red, then find the red pixels again by exact value through SetInRow, SetInColumn and CountOf.
 * The last test covers the one shared instance, which lives from CreateServiceBitmap to
 * FreeServiceBitmap.
 */
#include "foundation/TServiceBitmap.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

namespace tessarin {

namespace {

constexpr uint32_t Red = 0x0000FF;  // a COLORREF
// The same red as a stored pixel: red moves from the lowest byte to the third, and fills set the
// top byte to 0xFF. A pixel with another top byte does not count as red in the helpers below.
constexpr uint32_t RedPixel = 0xFFFF0000;

// The columns of row y (or the rows of column x) that hold the pixel value.
std::vector<int32_t> SetInRow(const TServiceBitmap& b, int32_t y, uint32_t value) {
  std::vector<int32_t> xs;
  for (int32_t x = 0; x < b.Bitmap().Width; ++x)
    if (b.Bitmap().Pixel(x, y) == value) xs.push_back(x);
  return xs;
}

std::vector<int32_t> SetInColumn(const TServiceBitmap& b, int32_t x, uint32_t value) {
  std::vector<int32_t> ys;
  for (int32_t y = 0; y < b.Bitmap().Height; ++y)
    if (b.Bitmap().Pixel(x, y) == value) ys.push_back(y);
  return ys;
}

int32_t CountOf(const TServiceBitmap& b, uint32_t value) {
  int32_t count = 0;
  for (int32_t y = 0; y < b.Bitmap().Height; ++y) count += int32_t(SetInRow(b, y, value).size());
  return count;
}

// A small bitmap: the screen size given is what the margin is added to.
class TServiceBitmapTest : public ::testing::Test {
protected:
  // Taking the margin off first makes the bitmap exactly 40 by 20, whatever the margin is. The
  // expected coordinates and the row stride of 40 in the tests rest on this.
  TServiceBitmapTest() : Bitmap(40 - TServiceBitmap::Margin, 20 - TServiceBitmap::Margin) { Bitmap.AllocBitmap(); }
  TServiceBitmap Bitmap;
};

}  // namespace

TEST_F(TServiceBitmapTest, IsTheScreenPlusTheMarginAndClipsToItselfWhenAllocated) {
  EXPECT_EQ(Bitmap.Width(), 40);
  EXPECT_EQ(Bitmap.Height(), 20);
  EXPECT_EQ(Bitmap.ClipRect(), (TRect{0, 0, 40, 20}));
  Bitmap.SetClipRect({5, 5, 10, 10});
  Bitmap.SetSize(64, 48);
  EXPECT_EQ(Bitmap.Bitmap().Width, 40) << "the size takes effect with the next allocation";
  Bitmap.AllocBitmap();
  EXPECT_EQ(Bitmap.Bitmap().Width, 64);
  EXPECT_EQ(Bitmap.Bitmap().Height, 48);
  EXPECT_EQ(Bitmap.ClipRect(), (TRect{0, 0, 64, 48}));

  TServiceBitmap unallocated(100, 100);
  EXPECT_THROW(unallocated.Canvas(), std::logic_error);
  // SetSize accepts the zero width; the refusal comes from AllocBitmap.
  unallocated.SetSize(0, 10);
  EXPECT_THROW(unallocated.AllocBitmap(), std::invalid_argument);
}

TEST_F(TServiceBitmapTest, FillWritesOnlyWhereRectAndClipOverlap) {
  // Right and bottom edges are exclusive. In the second case the overlap runs from 10 to 14 both
  // ways, which gives 5 * 5 = 25 pixels.
  const struct {
    const char* name;
    TRect clip, rect;
    int32_t filled;
  } cases[] = {
      {"inside", {0, 0, 40, 20}, {2, 3, 6, 5}, 8},
      {"overlapping the clip", {10, 10, 20, 20}, {5, 5, 15, 15}, 25},
      {"outside the clip", {10, 10, 20, 20}, {0, 0, 10, 10}, 0},
      {"empty", {0, 0, 40, 20}, {5, 5, 5, 9}, 0},
      {"clip larger than the bitmap", {-100, -100, 1000, 1000}, {-5, -5, 100, 100}, 40 * 20},
  };
  for (const auto& c : cases) {
    // Fills obey the clip, so it is opened to the whole bitmap before the white fill. Otherwise
    // red left outside the previous clip would be counted again.
    Bitmap.SetClipRect({0, 0, 40, 20});
    Bitmap.FillRect({0, 0, 40, 20}, 0xFFFFFF);
    Bitmap.SetClipRect(c.clip);
    Bitmap.FillRect(c.rect, Red);
    EXPECT_EQ(CountOf(Bitmap, RedPixel), c.filled) << c.name;
  }
  Bitmap.SetClipRect({0, 0, 40, 20});
  Bitmap.FillRect({10, 10, 20, 20}, 0xFFFFFF);
  Bitmap.SetClipRect({10, 10, 20, 20});
  Bitmap.FillRect({5, 5, 15, 15}, Red);
  EXPECT_EQ(Bitmap.Bitmap().Pixel(10, 10), RedPixel);
  EXPECT_EQ(Bitmap.Bitmap().Pixel(14, 14), RedPixel);
  EXPECT_NE(Bitmap.Bitmap().Pixel(15, 14), RedPixel);
}

TEST_F(TServiceBitmapTest, PixelsAreRgbWithBlueLowestAndFramesLieInside) {
  Bitmap.FillRect({0, 0, 40, 20}, 0);
  Bitmap.FillRect({0, 0, 1, 1}, 0x00336699);  // blue 0x33, green 0x66, red 0x99
  EXPECT_EQ(Bitmap.Bits()[0], 0xFF996633u);

  // The frame is one pixel thick and lies inside the exclusive edges, so for {2, 2, 7, 6} the last
  // column is 6 and the last row is 5. Corners are inserted twice below, which the set absorbs.
  Bitmap.FrameRect({2, 2, 7, 6}, Red);
  std::set<std::pair<int32_t, int32_t>> expected;
  for (int32_t x = 2; x < 7; ++x) expected.insert({x, 2}), expected.insert({x, 5});
  for (int32_t y = 2; y < 6; ++y) expected.insert({2, y}), expected.insert({6, y});
  std::set<std::pair<int32_t, int32_t>> framed;
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x : SetInRow(Bitmap, y, RedPixel)) framed.insert({x, y});
  EXPECT_EQ(framed, expected);
}

TEST_F(TServiceBitmapTest, SetPixelIgnoresTheClipButNotTheBitmapAndKeepsTheTopByte) {
  Bitmap.FillRect({0, 0, 40, 20}, 0);
  Bitmap.Bits()[1] = 0xAB000000;
  Bitmap.SetClipRect({10, 10, 20, 20});
  Bitmap.SetPixel(1, 0, Red);
  EXPECT_EQ(Bitmap.Bits()[1], 0xABFF0000u);
  // Column 40 of row 0 would be the first pixel of row 1 in the buffer, so coordinates must be
  // checked before they become an index. The pixel set above has 0xAB on top and is not counted,
  // hence 0.
  for (const auto& outside : {TPoint{-1, 0}, TPoint{40, 0}, TPoint{0, 20}, TPoint{0, -1}}) Bitmap.SetPixel(outside.X, outside.Y, Red);
  EXPECT_EQ(CountOf(Bitmap, RedPixel), 0);
}

TEST_F(TServiceBitmapTest, DottedLinesKeepTheirPhaseFromThePatternOrigin) {
  // Both ends of a line are inclusive. A dot falls where position plus origin, taken modulo the
  // period, is 0: the period is 2, 3 and 5 for patterns 0, 1 and 2. Pattern 3 has period 8 with
  // dots at 0 and 3. For origin -11, position 6 gives -5, which is 3 modulo 8, so the remainder
  // must not stay negative.
  const struct {
    int32_t from, to, pattern, origin;
    std::vector<int32_t> dots;
  } cases[] = {
      {10, 20, 1, 0, {12, 15, 18}},
      {10, 20, 1, 1, {11, 14, 17, 20}},
      {0, 15, 3, 0, {0, 3, 8, 11}},
      {0, 12, 2, 0, {0, 5, 10}},
      {3, 9, 0, 0, {4, 6, 8}},
      {1, 6, 3, 5, {3, 6}},
      {1, 9, 3, 0, {3, 8}},  // the second dot of the pair that begins before the start
      {30, 60, 1, 0, {30, 33, 36, 39}},  // cut at the bitmap's right edge
      {5, 15, 1, -4, {7, 10, 13}},
      {5, 19, 3, -11, {6, 11, 14, 19}},  // a phase before the start keeps the pair's second dot
  };
  for (const auto& c : cases) {
    Bitmap.FillRect({0, 0, 40, 20}, 0);
    Bitmap.SetPatternOrigin(c.origin, c.origin);
    Bitmap.DrawDottedHorzLine(c.from, c.to, c.pattern, Red, 4);
    EXPECT_EQ(SetInRow(Bitmap, 4, RedPixel), c.dots) << "horizontal " << c.from << ".." << c.to << " pattern " << c.pattern;
    EXPECT_EQ(CountOf(Bitmap, RedPixel), int32_t(c.dots.size()));
    // The bitmap has rows 0 to 19, so a vertical line ending at 20 or beyond would lose dots that
    // the horizontal one shows.
    if (c.to >= 20) continue;
    Bitmap.FillRect({0, 0, 40, 20}, 0);
    // The argument order differs from the horizontal call: the fixed column comes first and the
    // end of the line last.
    Bitmap.DrawDottedVertLine(7, c.from, c.pattern, Red, c.to);
    EXPECT_EQ(SetInColumn(Bitmap, 7, RedPixel), c.dots) << "vertical " << c.from << ".." << c.to << " pattern " << c.pattern;
  }
}

TEST_F(TServiceBitmapTest, DottedLinesStayInsideTheClipAndPiecesJoinWithoutSeam) {
  Bitmap.SetPatternOrigin(2, 0);
  Bitmap.FillRect({0, 0, 40, 20}, 0);
  Bitmap.DrawDottedHorzLine(0, 39, 3, Red, 1);
  const auto whole = SetInRow(Bitmap, 1, RedPixel);
  Bitmap.FillRect({0, 0, 40, 20}, 0);
  Bitmap.SetClipRect({0, 0, 16, 20});
  Bitmap.DrawDottedHorzLine(0, 39, 3, Red, 1);
  // The seam splits a pair. With origin 2 the dots fall at 1, 6, 9, 14, 17 and so on, and 17
  // belongs to the pair begun at 14, left of this clip. Starting the pattern afresh at 16 would
  // misplace it.
  Bitmap.SetClipRect({16, 0, 40, 20});
  Bitmap.DrawDottedHorzLine(0, 39, 3, Red, 1);
  EXPECT_EQ(SetInRow(Bitmap, 1, RedPixel), whole);

  Bitmap.SetClipRect({0, 0, 40, 20});
  Bitmap.FillRect({0, 0, 40, 20}, 0);
  Bitmap.SetClipRect({10, 5, 20, 8});
  Bitmap.DrawDottedHorzLine(0, 39, 0, Red, 4);  // above the clip
  Bitmap.DrawDottedHorzLine(0, 9, 0, Red, 6);   // left of it
  Bitmap.DrawDottedVertLine(15, 0, 0, Red, 19);
  EXPECT_EQ(SetInColumn(Bitmap, 15, RedPixel), std::vector<int32_t>{6}) << "rows 5 to 7, even ones dotted";
  EXPECT_EQ(CountOf(Bitmap, RedPixel), 1);
}

TEST_F(TServiceBitmapTest, CanvasDrawsIntoTheSamePixels) {
  Bitmap.FillRect({0, 0, 40, 20}, 0xFFFFFF);
  Bitmap.Canvas().FillRect({3, 4, 5, 6}, Red);
  // Pixels are stored row by row from the top, so the index is y * 40 + x.
  EXPECT_EQ(Bitmap.Bits()[4 * 40 + 3], RedPixel);
  EXPECT_EQ(Bitmap.Bits()[4 * 40 + 5] & 0xFFFFFF, 0xFFFFFFu);
}

TEST(ServiceBitmapAccessTest, ExistsFromCreationUntilFreed) {
  EXPECT_FALSE(ServiceBitmapExists());
  EXPECT_THROW(ServiceBitmap(), std::logic_error);
  CreateServiceBitmap(100, 50);
  // The shared bitmap gets a margin of 32 in each direction, and is already allocated.
  EXPECT_EQ(ServiceBitmap().Bitmap().Width, 132);
  EXPECT_EQ(ServiceBitmap().Bitmap().Height, 82);
  // The instance outlives a single test, so it is freed here; the first check above expects none
  // to exist.
  FreeServiceBitmap();
  EXPECT_FALSE(ServiceBitmapExists());
}

}  // namespace tessarin
