/*
 * Checks integer geometry helpers against worked cases: clipping a rectangle in place, comparing
 * points and placing the vertices of a wave line.
 */
#include "platform/Geometry.h"

#include <gtest/gtest.h>

namespace tessarin {

TEST(GeometryTest, ClipRectToCutsAndTellsWhetherSomethingIsLeft) {
  const struct {
    TRect rect, bounds;
    bool left;
    TRect result;
  } cases[] = {
      {{2, 3, 8, 9}, {0, 0, 10, 10}, true, {2, 3, 8, 9}},        // inside: unchanged
      {{-5, -5, 5, 5}, {0, 0, 10, 10}, true, {0, 0, 5, 5}},      // overlapping a corner
      {{0, 0, 10, 10}, {2, 4, 6, 8}, true, {2, 4, 6, 8}},        // around the bounds
      {{0, 0, 10, 10}, {20, 0, 30, 10}, false, {20, 0, 10, 10}}, // nothing left across: top and bottom uncut
      {{0, 0, 10, 10}, {10, 0, 30, 10}, false, {10, 0, 10, 10}}, // touching edges leave nothing
      {{0, 0, 10, 10}, {0, 20, 10, 30}, false, {0, 20, 10, 10}}, // nothing left downwards: both cuts made
  };
  for (const auto& c : cases) {
    // ClipRectTo changes its argument, so each case works on a copy.
    TRect rect = c.rect;
    EXPECT_EQ(ClipRectTo(rect, c.bounds), c.left) << c.rect.Left << "," << c.rect.Top << " in " << c.bounds.Left;
    // The rectangle is compared after a false result too. It is then partly cut, with left 20
    // beyond right 10 for example, and no longer the input.
    EXPECT_EQ(rect, c.result) << rect.Left << "," << rect.Top << "," << rect.Right << "," << rect.Bottom;
  }
}

TEST(GeometryTest, PointsEqualComparesBothCoordinates) {
  EXPECT_TRUE(PointsEqual({3, 4}, {3, 4}));
  EXPECT_FALSE(PointsEqual({3, 4}, {4, 3}));
}

TEST(GeometryTest, WaveVertexDropsWhereXPlusPhaseIsAMultipleOfThePeriod) {
  const struct { int32_t x, q, y; } cases[] = {
      {0, 0, 11}, {3, 0, 9}, {6, 0, 11}, {-6, 0, 11}, {-3, 0, 9}, {4, 2, 11}, {7, 2, 9}, {-8, 2, 11}};
  // With base 10, amplitude 1 and period 6, y is 11 at multiples of the period and 9 at the other
  // vertices: 4 + 2 = 6 gives 11, 7 + 2 = 9 gives 9. Negative sums count as well: -8 + 2 = -6
  // gives 11.
  for (const auto& c : cases) EXPECT_EQ(WaveVertexY(c.x, 10, 1, 6, c.q), c.y) << "x " << c.x << " phase " << c.q;
}

}  // namespace tessarin
