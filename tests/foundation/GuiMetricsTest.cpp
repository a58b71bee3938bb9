#include "foundation/GuiMetrics.h"

#include <gtest/gtest.h>

namespace tessarin {

namespace {
// The font height is program-wide; every test leaves it as it found it.
class GuiMetricsTest : public ::testing::Test {
protected:
  void SetUp() override { FSaved = GUIFontHeight(); }
  void TearDown() override { SetGUIFontHeight(FSaved); }
  int32_t FSaved = 0;
};

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }
}  // namespace

TEST_F(GuiMetricsTest, ScaleUIScalesFromFontHeight14On) {
  const struct { int32_t fontHeight, value, scaled; } cases[] = {
      {0, 83, 83},   {12, 83, 83},  {13, 83, 83},     {14, 13, 14},
      {16, 83, 102}, {26, 83, 166}, {16, -83, -102}, {20, 0, 0}};
  for (const auto& c : cases) {
    SetGUIFontHeight(c.fontHeight);
    EXPECT_EQ(ScaleUI(c.value), c.scaled) << "height " << c.fontHeight << ", value " << c.value;
  }
  SetGUIFontHeight(13);
  EXPECT_EQ(GetStdControlHeight(), 17);
  SetGUIFontHeight(16);
  EXPECT_EQ(GetStdControlHeight(), 21);  // 17 x 16 / 13 = 20.9
}

TEST_F(GuiMetricsTest, PercentOfRoundsToNearest) {
  EXPECT_EQ(PercentOf(200, 50), 100);
  EXPECT_EQ(PercentOf(3, 50), 2);
  EXPECT_EQ(PercentOf(1000000, 250), 2500000);
}

TEST_F(GuiMetricsTest, ColorOnBackgroundKeepsInkOnLightAndAddsItOnDark) {
  const struct { uint32_t color, back, result; } cases[] = {
      {Rgb(0, 0, 0), Rgb(255, 255, 255), Rgb(0, 0, 0)},              // black on white stays black
      {Rgb(0, 0, 255), Rgb(255, 255, 255), Rgb(0, 0, 255)},          // any colour on white stays
      {Rgb(0, 0, 0), Rgb(0, 0, 0), Rgb(255, 255, 255)},              // black on black becomes white
      {Rgb(255, 0, 0), Rgb(0, 0, 0), Rgb(0, 255, 255)},              // red ink on black reads cyan
      {Rgb(205, 205, 205), Rgb(10, 10, 10), Rgb(135, 135, 135)},     // b < 32: ink 50 counts 2.5 times
      {Rgb(155, 155, 155), Rgb(64, 64, 64), Rgb(164, 164, 164)},     // dark: ink added as it is
      {Rgb(100, 100, 100), Rgb(240, 240, 240), Rgb(85, 85, 85)},     // light: ink taken off
      // Not dark: green's ink finds no room (b > 128) and red's overflows; the 100 left over
      // is taken off blue in the second pass.
      {Rgb(55, 0, 155), Rgb(100, 200, 200), Rgb(255, 0, 0)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ColorOnBackground(c.color, c.back), c.result) << std::hex << c.color << " on " << c.back;
}

}  // namespace tessarin
