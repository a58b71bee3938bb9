/*
 * Checks the pixel sizes of command bars for the three button sizes, with and without compact
 * spacing, at two screen resolutions, and the height that follows for a bar of several rows. It
 * also checks which command numbers count as split buttons, menu buttons or combo boxes. The
 * functions take what they need as arguments, so the tests need no widgets or set-up.
 */
#include "ui/toolbars/BarMetrics.h"

#include <gtest/gtest.h>

namespace tessarin {
namespace {

TEST(BarMetricsTest, ThreeSizesWithAndWithoutCompactSpacingAt96And144Dpi) {
  const struct {
    int32_t dpi, size;
    bool compact;
    // In these rows a button is 8 wider than its image at 96 dpi, or 6 when compact, and image,
    // button and spacing grow by exactly half at 144. The arrow does not: it goes from 10 to 16,
    // and from 12 to 19. Compact spacing leaves the glyph width as it is.
    TCommandBarMetrics expected;  // image, button, spacing, arrow, glyph
  } cases[] = {
      {96, ButtonSize::Small, false, {20, 28, 4, 10, 7}},  {96, ButtonSize::Small, true, {20, 26, 2, 9, 7}},
      {96, ButtonSize::Normal, false, {24, 32, 4, 13, 9}}, {96, ButtonSize::Normal, true, {24, 30, 2, 11, 9}},
      {96, ButtonSize::Large, false, {28, 36, 4, 15, 10}}, {96, ButtonSize::Large, true, {28, 34, 2, 12, 10}},
      {144, ButtonSize::Small, false, {30, 42, 6, 16, 11}}, {144, ButtonSize::Small, true, {30, 39, 3, 13, 11}},
      {144, ButtonSize::Normal, false, {36, 48, 6, 19, 13}}, {144, ButtonSize::Normal, true, {36, 45, 3, 16, 13}},
      {144, ButtonSize::Large, false, {42, 54, 6, 22, 15}}, {144, ButtonSize::Large, true, {42, 51, 3, 19, 15}},
  };
  for (const auto& c : cases) {
    const TCommandBarMetrics m = ComputeCommandBarMetrics(c.size, c.compact, c.dpi);
    const std::string name = "dpi " + std::to_string(c.dpi) + " size " + std::to_string(c.size) +
                             (c.compact ? " compact" : " normal");
    // Comparing field by field makes a failure name both the field and the case.
    EXPECT_EQ(m.ImageSize, c.expected.ImageSize) << name;
    EXPECT_EQ(m.ButtonWidth, c.expected.ButtonWidth) << name;
    EXPECT_EQ(m.ButtonSpacing, c.expected.ButtonSpacing) << name;
    EXPECT_EQ(m.ArrowWidth, c.expected.ArrowWidth) << name;
    EXPECT_EQ(m.GlyphWidth, c.expected.GlyphWidth) << name;
  }
}

TEST(BarMetricsTest, UnknownSizeAndMissingDpiFallBackToNormalAt96) {
  // 7 is not one of the sizes and 0 is no usable dpi; both are replaced in a single call.
  EXPECT_EQ(ComputeCommandBarMetrics(7, false, 0), ComputeCommandBarMetrics(ButtonSize::Normal, false, 96));
}

TEST(BarMetricsTest, ThreeRowToolbarAtNormalSizeIs114PixelsHigh) {
  // The metrics are those of the Normal row above (button 32, spacing 4), so a change to that row
  // can move this height as well.
  EXPECT_EQ(BandBarHeight(ComputeCommandBarMetrics(ButtonSize::Normal, false, 96), 3), 114);
}

TEST(BarMetricsTest, SplitMenuAndComboCommands) {
  for (const int32_t command : {100, 702, 704, 705, 1260, 12160, 100000, 101120}) {
    EXPECT_TRUE(IsSplitButtonCommand(command)) << command;
  }
  for (const int32_t command : {4040, 16180}) EXPECT_TRUE(IsMenuButtonCommand(command)) << command;
  for (const int32_t command : {206100, 209050, 209150, 212100, 212200}) EXPECT_TRUE(IsComboCommand(command)) << command;
  // 101 and 212201 come right after a split and a combo command, so a range one too long would be
  // caught. 4040 is a menu button and must not count as either of the others.
  for (const int32_t command : {0, 101, 4040, 150100, 212201}) {
    EXPECT_FALSE(IsSplitButtonCommand(command) || IsComboCommand(command)) << command;
  }
}

}  // namespace
}  // namespace tessarin
