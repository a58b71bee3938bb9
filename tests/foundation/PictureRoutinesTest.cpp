/*
 * Checks the lightening of channels, colours and bitmaps and the quarter turn of a bitmap.
 * Lightening depends on a program-wide amount that the fixture saves and restores, while the
 * bitmap routine takes its own amount and must leave the shared one alone.
 */
#include "foundation/PictureRoutines.h"

#include <gtest/gtest.h>

namespace tessarin {

namespace {

// Leaves the program-wide amount as it found it, whatever a test does.
class PictureRoutinesTest : public ::testing::Test {
protected:
  ~PictureRoutinesTest() override { SetLightenAmount(FSaved); }

private:
  int32_t FSaved = LightenAmount();
};

}  // namespace

TEST_F(PictureRoutinesTest, LighteningGoesTenthsOfTheWayToWhiteTruncated) {
  EXPECT_EQ(LightenAmount(), 7);
  // A channel gains (255 - in) * amount / 10, cut to an integer: 100 at amount 7 gains 108. At 12,
  // zero becomes 306, which wraps to 50.
  const struct {
    int32_t amount;
    uint8_t in, out;
  } cases[] = {
      {7, 0, 178}, {7, 255, 255}, {7, 100, 208}, {7, 254, 254},  // 254 + 7 / 10
      {0, 77, 77},  {10, 3, 255},  {4, 128, 178},
      {12, 0, 50},  // 306 taken as a byte
  };
  for (const auto& c : cases) {
    SetLightenAmount(c.amount);
    EXPECT_EQ(LightenChannel(c.in), c.out) << "amount " << c.amount << " of " << int(c.in);
  }
  SetLightenAmount(7);
  EXPECT_EQ(LightenColor(0x00FF6400), 0x00FFD0B2u) << "blue 255, green 100, red 0";
}

TEST_F(PictureRoutinesTest, LightenBitmapUsesItsOwnAmountAndLeavesTheGlobalOne) {
  TBitmap32 b = TBitmap32::Make(2, 1);
  b.SetPixel(0, 0, 0xFF000000);
  b.SetPixel(1, 0, 0xFF80FF10);
  LightenBitmap(b, 4);
  // At amount 4 black gains 102, or 0x66; below, 0x10 gains 95 and becomes 0x6F.
  EXPECT_EQ(b.Pixel(0, 0), 0xFF666666u);
  EXPECT_EQ(b.Pixel(1, 0), 0xFFB2FF6Fu);
  EXPECT_TRUE(b.Opaque);
  EXPECT_EQ(LightenAmount(), 7);
}

TEST(RotateBitmap90Test, TurnsCounterClockwise) {
  // 3 x 2: 1 2 3 / 4 5 6 becomes 3 6 / 2 5 / 1 4.
  TBitmap32 b = TBitmap32::Make(3, 2);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x) b.SetPixel(x, y, uint32_t(1 + x + 3 * y));
  b.Opaque = true;
  RotateBitmap90(b);
  ASSERT_EQ(b.Width, 2);
  ASSERT_EQ(b.Height, 3);
  // Two pixels of four bytes: the stride follows the new width.
  EXPECT_EQ(b.Stride, 8);
  EXPECT_TRUE(b.Opaque);
  const uint32_t expected[3][2] = {{3, 6}, {2, 5}, {1, 4}};
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 2; ++x) EXPECT_EQ(b.Pixel(x, y), expected[y][x]) << x << "," << y;
}

}  // namespace tessarin
