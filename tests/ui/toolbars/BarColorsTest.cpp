/*
 * Checks how the toolbar background colour of a layout turns into the colours the bars are painted
 * with. UpdateBarBackground has to run before ApplyToolbarColorScheme, as the face and text
 * colours are worked out from the background it stores. Both leave their results in what
 * BarColors() returns, which lasts from call to call, so each test sets its own background first.
 */
#include "ui/toolbars/BarColors.h"

#include <gtest/gtest.h>

#include "ui/toolbars/ToolbarLayouts.h"

namespace tessarin {

namespace {

// Equal channels make the value independent of byte order. v must stay within 0 to 255, or it
// spills into the next channel.
uint32_t Gray(uint32_t v) { return v | v << 8 | v << 16; }

TEST(BarColorsTest, TheEffectiveBackgroundLightensByTheColoursDarkness) {
  const struct { uint32_t color, expected; } cases[] = {
      {Gray(192), Gray(239)}, {Gray(80), Gray(134)}, {Gray(255), Gray(255)}, {Gray(0), Gray(0)},
      // Red 200, green 100, blue 50: darkness 1 − 350/765.
      {0x3264C8, 0x8FAAE1},
  };
  // The expected values fit v + (255 - v) * sum / 765, cut to an integer, where sum adds the three
  // channels. For red 200 with sum 350 that is 200 + 55 * 350 / 765 = 225, the low byte E1.
  for (const auto& c : cases) EXPECT_EQ(EffectiveBarBackground(c.color), c.expected) << std::hex << c.color;

  TToolbarSettings layout;
  layout.BackgroundColor = Gray(255);
  UpdateBarBackground(&layout);
  EXPECT_EQ(BarColors().BarDarkness, 0.0f);
  EXPECT_EQ(BarColors().BarBackground, Gray(255));
  // Without a layout nothing changes.
  layout.BackgroundColor = Gray(80);
  UpdateBarBackground(nullptr);
  EXPECT_EQ(BarColors().BarBackground, Gray(255));
}

TEST(BarColorsTest, DarkColoursHaveEveryChannelAtMost80) {
  const struct { uint32_t color; bool dark; } cases[] = {
      {Gray(80), true}, {0x505051, false}, {0x505150, false}, {0x515050, false}, {0, true}, {Gray(192), false}};
  // 0x50 is 80. The three cases with 0x51 raise one channel at a time to 81, so a check that
  // skipped a channel or used the average would fail.
  for (const auto& c : cases) EXPECT_EQ(IsDarkColor(c.color), c.dark) << std::hex << c.color;
}

TEST(BarColorsTest, TheSchemeTakesTheDarkColumnAndDerivesFaceAndTextColours) {
  TToolbarSettings layout;
  layout.BackgroundColor = Gray(80);
  UpdateBarBackground(&layout);
  ApplyToolbarColorScheme(&layout);
  const TBarColors& dark = BarColors();
  EXPECT_EQ(dark.PaintColors[1], Gray(0xF0));
  EXPECT_EQ(dark.PaintColors[4], 0xF7DFC8u);  // C8DFF7 as RRGGBB
  EXPECT_EQ(dark.EdgeColor, Gray(0xC0));
  // B = 134: 134 + min(48, 160) = 182.
  EXPECT_EQ(dark.FaceColor, Gray(182));
  // Text F0F0F0 against 182: s = 174, t = 591, d = 19, so 240 + 19 = 255 at most.
  EXPECT_EQ(dark.ReadableTextColor, Gray(255));

  layout.BackgroundColor = Gray(192);
  UpdateBarBackground(&layout);
  ApplyToolbarColorScheme(&layout);
  const TBarColors& light = BarColors();
  EXPECT_EQ(light.PaintColors[1], Gray(0));
  EXPECT_EQ(light.PaintColors[4], 0xFF902Au);
  EXPECT_EQ(light.FaceColor, Gray(239 * 9 / 10));
  // Black against 215: s = −645, t = −120, d = −4: stays black.
  EXPECT_EQ(light.ReadableTextColor, Gray(0));
  // B8B8B8 against 215: s = −93, t = −672, d = −22.
  EXPECT_EQ(light.DisabledTextColor, Gray(0xB8 - 22));
}

TEST(BarColorsTest, ThePreviewOfADarkColourIsItsEffectiveBackground) {
  EXPECT_EQ(PreviewBarColor(Gray(80)), Gray(134));
  EXPECT_EQ(PreviewBarColor(Gray(192)), Gray(192));
  // With no gap between the colours the push is at its largest and goes upwards: 765 / 30 gives
  // 25, so 100 becomes 125.
  EXPECT_EQ(AdjustColorFrom(Gray(100), Gray(100)), Gray(125));
}

}  // namespace

}  // namespace tessarin
