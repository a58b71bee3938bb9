// Pixel tests of the screen-only layers on small bitmaps: colours are COLORREF values (red in
// the low byte), pixels 0xRRGGBB.
#include "document/layout/SelectionLayers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "document/layout/WindowPaintRegion.h"
#include "platform/TBitmap32.h"

namespace tessarin::test {
namespace {

constexpr uint32_t WhitePixel = 0xFFFFFF;
constexpr uint32_t BlackPixel = 0x000000;

TBitmap32 Filled(int32_t width, int32_t height, uint32_t pixel) {
  TBitmap32 b = TBitmap32::Make(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) b.SetPixel(x, y, pixel);
  return b;
}

// Drops the top byte, so colour comparisons do not depend on alpha; the test of the alpha byte
// reads Pixel directly instead.
uint32_t At(const TBitmap32& b, int32_t x, int32_t y) { return b.Pixel(x, y) & 0xFFFFFF; }

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%06X", value);
  return text;
}

TEST(SelectionLayersTest, SelectionBlendsByTheSelectionColoursLightness) {
  const struct {
    const char* name;
    uint32_t selection;  // COLORREF
    uint32_t before, after;  // pixels
  } cases[] = {
      // A light colour: white becomes the colour, dark text stays dark.
      {"light on white", 0xFFCC99, WhitePixel, 0x99CCFF},
      {"light on black", 0xFFCC99, BlackPixel, 0x002255},
      {"light on grey", 0xFFCC99, 0x808080, 0x4578AB},
      // White leaves white alone and lightens black.
      {"white on white", 0xFFFFFF, WhitePixel, WhitePixel},
      {"white on black", 0xFFFFFF, BlackPixel, 0x555555},
      // A dark colour inverts towards it: white becomes the colour, black becomes white.
      {"dark on white", 0x800000, WhitePixel, 0x000080},
      {"dark on black", 0x800000, BlackPixel, WhitePixel},
      {"black on white", 0x000000, WhitePixel, BlackPixel},
      {"black on black", 0x000000, BlackPixel, WhitePixel},
      {"black on grey", 0x000000, 0x404040, 0xBFBFBF},
  };
  // The results for the light colour equal the colour less two thirds of the pixel's distance from
  // white, cut at 0. On black that distance is 255, so red is 153 - 170, cut to 0, green 204 - 170
  // = 0x22 and blue 255 - 170 = 0x55.
  for (const auto& c : cases) {
    TBitmap32 b = Filled(4, 3, c.before);
    // Right and bottom are exclusive: the region holds just (1,1) and (2,1), and the pixels to the
    // left and below serve as untouched neighbours.
    TPaintRegion region({1, 1, 3, 2});
    BlendLayer(TPixelView::Of(b), region, LayerColor(c.selection, LayerPass::Selection), LayerPass::Selection, {});
    EXPECT_EQ(Hex(At(b, 1, 1)), Hex(c.after)) << c.name;
    EXPECT_EQ(Hex(At(b, 2, 1)), Hex(c.after)) << c.name;
    EXPECT_EQ(Hex(At(b, 0, 1)), Hex(c.before)) << c.name << ": outside the region";
    EXPECT_EQ(Hex(At(b, 1, 2)), Hex(c.before)) << c.name << ": outside the region";
  }
}

TEST(SelectionLayersTest, TheAlphaByteOfAPixelIsKept) {
  TBitmap32 b = Filled(1, 1, 0xFF000000 | WhitePixel);
  BlendLayer(TPixelView::Of(b), TPaintRegion({0, 0, 1, 1}), 0xFFCC99, LayerPass::Selection, {});
  EXPECT_EQ(b.Pixel(0, 0), 0xFF99CCFFu);
}

TEST(SelectionLayersTest, PatternedPassesUseALightenedColour) {
  const struct {
    uint32_t selection, pass, expected;
  } cases[] = {
      {0xFFCC99, LayerPass::Selection, 0xFFCC99},
      {0x000000, LayerPass::TemporaryHighlight, 0xD0D0D0},  // every channel at least 208
      {0xFF4000, LayerPass::Instances, 0xFFD0D0},           // green 0x40 + 0xBF div 3 = 0x7F, lifted to 208
      {0x00E0F0, LayerPass::Instances, 0xD0EAF5},           // red 0xF0 + 5, green 0xE0 + 10, blue 208
  };
  for (const auto& c : cases)
    EXPECT_EQ(Hex(LayerColor(c.selection, int32_t(c.pass))), Hex(c.expected)) << Hex(c.selection) << " pass " << c.pass;
  // Black itself is dark and would invert the page, but its highlight version 0xD0D0D0 counts as
  // light. The greys 0x7F and 0x80 pin the limit from both sides.
  EXPECT_FALSE(IsDarkLayerColor(LayerColor(0x000000, LayerPass::TemporaryHighlight)));
  EXPECT_TRUE(IsDarkLayerColor(0x7F7F7F));
  EXPECT_FALSE(IsDarkLayerColor(0x808080));
}

// Which pixels of a white 12 x 12 square a pass changes, as a grid of '#' and '.'.
std::string PatternOf(int32_t pass, TPoint scroll, int32_t shiftX = 0, int32_t shiftY = 0) {
  // Clipping would change the grid, so the bitmap leaves room for the shifts used here: moved up
  // by 7 the square starts at 3, moved right by 2 it ends at 24, well inside 40.
  TBitmap32 b = Filled(40, 40, WhitePixel);
  const TRect square{10 + shiftX, 10 + shiftY, 22 + shiftX, 22 + shiftY};
  BlendLayer(TPixelView::Of(b), TPaintRegion(square), 0x000000, pass, scroll);
  std::string grid;
  for (int32_t y = square.Top; y < square.Bottom; ++y) {
    for (int32_t x = square.Left; x < square.Right; ++x) grid += At(b, x, y) == WhitePixel ? '.' : '#';
    grid += '\n';
  }
  return grid;
}

TEST(SelectionLayersTest, StripesAndCheckerboardStayOnThePageWhileTheViewScrolls) {
  for (const int32_t pass : {LayerPass::TemporaryHighlight, LayerPass::Instances}) {
    const std::string still = PatternOf(pass, {0, 0});
    // Scrolling by (dx, dy) moves the same document pixels to (x - dx, y - dy) in the window.
    const struct {
      int32_t dx, dy;
    } scrolls[] = {{0, 1}, {0, 5}, {3, 0}, {1, 7}, {-2, 4}};
    // The pattern follows window position plus scroll. With scroll (1,7) the square starts at
    // (9,3), and 9 + 1 + 3 + 7 is the same 20 as for the unscrolled square at (10,10).
    for (const auto& s : scrolls)
      EXPECT_EQ(PatternOf(pass, {s.dx, s.dy}, -s.dx, -s.dy), still) << "pass " << pass << " scroll " << s.dx << "," << s.dy;
    // An unmoved square under a scrolled view shows another phase of the pattern.
    EXPECT_NE(PatternOf(pass, {0, 1}), still) << "pass " << pass;
  }
}

TEST(SelectionLayersTest, StripesTakeTwoDiagonalsInSixAndTheCheckerboardEveryOtherPixel) {
  // In the first row 24, 25, 30 and 31 leave 0 or 1 when divided by 6, which marks columns 4, 5,
  // 10 and 11. The next row starts at 21, so its marks sit one column further left. A grid row is
  // 12 characters and a newline, so 26 characters are two rows.
  const std::string stripes = PatternOf(LayerPass::TemporaryHighlight, {0, 0});
  EXPECT_EQ(stripes.substr(0, 26), "....##....##\n...##....##.\n");  // x + y runs from 20, and 24, 25 mod 6 < 2
  const std::string checks = PatternOf(LayerPass::Instances, {0, 0});
  EXPECT_EQ(checks.substr(0, 26), ".#.#.#.#.#.#\n#.#.#.#.#.#.\n");
}

TEST(SelectionLayersTest, OverlappingRectanglesAreBlendedOnce) {
  TBitmap32 b = Filled(10, 10, WhitePixel);
  TPaintRegion region;
  region.Add({1, 1, 6, 6});
  region.Add({3, 3, 8, 8});
  region.Add({2, 2, 4, 4});
  BlendLayer(TPixelView::Of(b), region, 0xFFCC99, LayerPass::Selection, {});
  // (3,3) lies in all three rectangles, (4,4) and (2,3) in two, the others in one. A second blend
  // would darken a pixel further, so one equal colour shows that no overlap was blended twice.
  for (const TPoint p : {TPoint{1, 1}, TPoint{3, 3}, TPoint{4, 4}, TPoint{7, 7}, TPoint{2, 3}})
    EXPECT_EQ(Hex(At(b, p.X, p.Y)), "99CCFF") << p.X << "," << p.Y;
  EXPECT_EQ(Hex(At(b, 7, 1)), "FFFFFF");
}

TEST(SelectionLayersTest, RectanglesReachingOutsideTheBitmapAreCut) {
  TBitmap32 b = Filled(6, 4, WhitePixel);
  TPaintRegion region;
  region.Add({-5, -5, 2, 2});
  region.Add({4, 2, 100, 100});
  region.Add({50, 50, 60, 60});
  // The bitmap is 6 by 4: the first rectangle keeps its lower right corner in view, the second its
  // upper left one, and the third lies wholly outside.
  BlendLayer(TPixelView::Of(b), region, 0xFFCC99, LayerPass::Selection, {});
  FrameRegion(TPixelView::Of(b), region, 2, 2, 0x0000FF);
  EXPECT_EQ(Hex(At(b, 1, 1)), "FF0000") << "framed where the region's edge is";
  EXPECT_EQ(Hex(At(b, 5, 3)), "FF0000");
  EXPECT_EQ(Hex(At(b, 3, 3)), "FFFFFF");
}

TEST(SelectionLayersTest, RegionFrameFollowsTheOutlineOfJoinedRectangles) {
  TBitmap32 b = Filled(20, 12, WhitePixel);
  TPaintRegion region;
  region.Add({2, 2, 10, 10});
  region.Add({10, 2, 18, 10});  // continues the first to the right: no edge between them
  FrameRegion(TPixelView::Of(b), region, 2, 2, 0x0000FF);
  std::string row4;
  std::string row2;
  // Row 4 crosses only the outer vertical edges, at columns 2, 3 and 16, 17, while row 2 runs
  // along the top edge. Marks around column 10 in row 4 would mean that the shared side had been
  // framed.
  for (int32_t x = 0; x < 20; ++x) {
    row4 += At(b, x, 4) == WhitePixel ? '.' : '#';
    row2 += At(b, x, 2) == WhitePixel ? '.' : '#';
  }
  EXPECT_EQ(row4, "..##............##..");
  EXPECT_EQ(row2, "..################..");
  EXPECT_EQ(Hex(At(b, 5, 8)), "FF0000") << "bottom edge, two rows";
  EXPECT_EQ(Hex(At(b, 5, 7)), "FFFFFF");
}

TEST(SelectionLayersTest, PaintRegionKeepsItsRectanglesApart) {
  TPaintRegion region;
  region.Add({0, 0, 10, 10});
  region.Add({5, 5, 15, 15});
  region.Add({2, 2, 3, 3});
  region.Add({20, 20, 20, 30});  // empty
  int64_t area = 0;
  // The first two rectangles share a 5 by 5 corner, the third lies within the first and the fourth
  // has no width, so the sum is 175 only if Rects() covers no pixel twice.
  for (const TRect& r : region.Rects()) area += int64_t(r.Width()) * r.Height();
  EXPECT_EQ(area, 100 + 100 - 25);
  EXPECT_EQ(region.Bounds(), (TRect{0, 0, 15, 15}));
  EXPECT_TRUE(region.Contains(12, 12));
  EXPECT_FALSE(region.Contains(12, 2));
  EXPECT_TRUE(region.Touches({14, 14, 30, 30}));
  // Meets the first rectangle only along x 10 and the second along y 5, and with exclusive ends
  // that is no common pixel.
  EXPECT_FALSE(region.Touches({10, 0, 30, 5}));
}

TEST(SelectionLayersTest, SpotlightSettingsGiveDimmingLevelAndBlur) {
  const struct {
    uint16_t settings;
    int32_t level;
    bool blur;
  } cases[] = {{0, 0, false}, {0x01, 0, true}, {0x02, 1, false}, {0x04, 2, false},
               {0xC9, 3, true}, {0x10, 4, false}, {0x1E, 4, false}};
  // Bit 0 is the blur, and the highest set bit of 1 to 4 gives the level, so 0x1E gives 4. In 0xC9
  // bit 3 gives level 3, and the top two bits change nothing.
  for (const auto& c : cases) {
    EXPECT_EQ(SpotlightDimLevel(c.settings), c.level) << c.settings;
    EXPECT_EQ(SpotlightBlurs(c.settings), c.blur) << c.settings;
  }
}

TEST(SelectionLayersTest, SpotlightGreysOutsideTheBandByDimmingLevel) {
  const uint32_t colour = 0x4080C0;  // r + g + b = 384
  const struct {
    int32_t level;
    uint32_t grey;
  } cases[] = {{4, 384 / 9}, {3, 3 * 384 / 18}, {1, 5 * 384 / 18}, {0, 6 * 384 / 18}};
  // The greys follow (6 - level) * sum / 18: level 0 is the plain mean, 128, and level 4 gives 2 *
  // 384 / 18 = 42.
  for (const auto& c : cases) {
    TBitmap32 b = Filled(12, 8, colour);
    const TRect band{3, 2, 9, 5};
    ApplySpotlightGray(TPixelView::Of(b), {0, 1, 10, 7}, band, c.level, false);
    const uint32_t grey = c.grey << 16 | c.grey << 8 | c.grey;
    for (const TPoint p : {TPoint{0, 1}, TPoint{5, 1}, TPoint{2, 3}, TPoint{9, 4}, TPoint{5, 6}})
      EXPECT_EQ(Hex(At(b, p.X, p.Y)), Hex(grey)) << "level " << c.level << " at " << p.X << "," << p.Y;
    for (const TPoint p : {TPoint{3, 2}, TPoint{8, 4}, TPoint{5, 0}, TPoint{10, 3}, TPoint{5, 7}})
      EXPECT_EQ(Hex(At(b, p.X, p.Y)), Hex(colour)) << "level " << c.level << " untouched at " << p.X << "," << p.Y;
  }
}

TEST(SelectionLayersTest, SpotlightBlurAveragesElevenPixelsOfTheRowAsItWas) {
  TBitmap32 b = Filled(30, 1, WhitePixel);
  b.SetPixel(10, 0, BlackPixel);
  // The empty band spares nothing, so the whole row is processed. Averages taken from pixels
  // already written would let the dark spot spread to the right past x 15.
  ApplySpotlightGray(TPixelView::Of(b), {0, 0, 30, 1}, {}, 0, true);
  // Within five pixels of the black one the sum is ten whites: 6 x 7650 div 198 = 231.
  for (int32_t x = 0; x < 30; ++x) {
    const uint32_t expected = x >= 5 && x <= 15 ? 0xE7E7E7 : WhitePixel;
    EXPECT_EQ(Hex(At(b, x, 0)), Hex(expected)) << "x " << x;
  }
  // Beyond the row's ends counts as white, whatever the bitmap holds there.
  TBitmap32 edge = Filled(20, 1, BlackPixel);
  // The average at x 4 covers -1 to 9, five of them left of the area; at x 9 it covers 4 to 14,
  // with 14 just past the end. Level 4 brings the factor 2 in place of 6.
  ApplySpotlightGray(TPixelView::Of(edge), {4, 0, 14, 1}, {}, 4, true);
  EXPECT_EQ(Hex(At(edge, 4, 0)), "262626") << "five white of eleven: 2 x 3825 div 198";
  EXPECT_EQ(Hex(At(edge, 9, 0)), "070707") << "one white beyond the right end";
  EXPECT_EQ(Hex(At(edge, 3, 0)), "000000") << "left of the area";
}

}  // namespace
}  // namespace tessarin::test
