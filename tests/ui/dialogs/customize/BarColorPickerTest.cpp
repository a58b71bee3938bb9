/*
 * Checks how a toolbar colour is picked, first on the colour choice object alone and then through
 * the radio buttons and sliders built on it. A colour change is written into the layout at once,
 * while the costlier apply step waits for a tick, so the tests count applications apart from the
 * stored colour. Time is passed in as plain milliseconds, which lets them step over the waiting
 * period without sleeping.
 */
#include "ui/dialogs/customize/BarColorPicker.h"

#include <gtest/gtest.h>

#include <QRadioButton>
#include <QSlider>

#include "ui/toolbars/BarColors.h"
#include "ui/toolbars/ToolbarLayouts.h"

namespace tessarin {
namespace {

class BarColorPickerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Hands out a pointer to the fixture's own layout, so a test can preset BackgroundColor
    // directly and read back what the choice wrote.
    Choice.Layout = [this] { return &Layout; };
    Choice.Apply = [this] { ++Applied; };
    Choice.Changed = [this] { ++Changes; };
  }
  TToolbarSettings Layout;
  TBarColorChoice Choice;
  int Applied = 0, Changes = 0;
};

TEST_F(BarColorPickerTest, PresetRowsAreLightAndDarkAndSetTheTrackRanges) {
  for (uint32_t color : LightBarSwatches) EXPECT_FALSE(IsDarkColor(color)) << std::hex << color;
  for (uint32_t color : DarkBarSwatches) EXPECT_TRUE(IsDarkColor(color)) << std::hex << color;
  // Red is the lowest byte, and a slider position is the negated channel value after clamping to
  // the range. For 0x000010 red is 16, raised to the low end 32, giving -32. For 0x0000C0 one
  // bright channel of 192 is enough for the light range, giving -192.
  const struct {
    uint32_t color;
    int32_t low, high, tick, redPosition;
  } cases[] = {{0xFFFFFF, 160, 255, 6, -255}, {0xD0D0FF, 160, 255, 6, -255}, {0x000010, 32, 80, 3, -32},
               {0x505050, 32, 80, 3, -80}, {0x0000C0, 160, 255, 6, -192}};
  for (const auto& c : cases) {
    const TChannelRange range = ChannelRange(c.color);
    EXPECT_EQ(range.Low, c.low) << std::hex << c.color;
    EXPECT_EQ(range.High, c.high) << std::hex << c.color;
    EXPECT_EQ(range.Tick, c.tick) << std::hex << c.color;
    EXPECT_EQ(ChannelPosition(c.color, 0), c.redPosition) << std::hex << c.color;
  }
}

TEST_F(BarColorPickerTest, SameSwatchChangesNothingAndAClickAppliesAtTheNextTick) {
  Layout.BackgroundColor = 0xFFFFFF;
  Choice.ChooseColor(0xFFFFFF, false, 1000);
  EXPECT_FALSE(Layout.Customized);
  EXPECT_FALSE(Choice.Tick(1010));
  EXPECT_EQ(Applied, 0);

  Choice.ChooseColor(DarkBarSwatches[1], false, 1000);
  EXPECT_EQ(Layout.BackgroundColor, DarkBarSwatches[1]);
  EXPECT_TRUE(Layout.Customized);
  EXPECT_TRUE(Choice.Tick(1010));
  EXPECT_EQ(Applied, 1);
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Choice.DarkColor(), DarkBarSwatches[1]);
}

TEST_F(BarColorPickerTest, ADraggedTrackBarIsAppliedOnceItHasRested) {
  Layout.BackgroundColor = 0xFFFFFF;
  int64_t now = 5000;
  // Twelve steps 30 ms apart, the last at 5330. Each new step restarts the wait, so the tick 10 ms
  // after it must not apply.
  for (int position = -255; position <= -200; position += 5) {
    Choice.ChooseChannel(0, position, now);
    EXPECT_FALSE(Choice.Tick(now + 10));
    now += 30;
  }
  EXPECT_EQ(Applied, 0);
  EXPECT_EQ(Layout.BackgroundColor, 0xFFFFC8u) << "red follows every step at once";
  // The rest must last longer than 200 ms: a tick exactly 200 after the last step is still too
  // early.
  EXPECT_FALSE(Choice.Tick(now - 30 + 200));
  EXPECT_TRUE(Choice.Tick(now - 30 + 201));
  EXPECT_EQ(Applied, 1);
  // Going away with a change pending applies it.
  Choice.ChooseChannel(1, -170, now + 500);
  Choice.Flush();
  EXPECT_EQ(Applied, 2);
}

TEST_F(BarColorPickerTest, LightAndDarkButtonsChooseTheirRememberedColours) {
  Layout.BackgroundColor = 0xD0FFD0;
  QWidget owner;
  TGUIColorPal pal(Choice, &owner);
  int64_t now = 0;
  // Replaces the clock with a captured variable, so setting now later moves the time the picker
  // sees.
  pal.Now = [&now] { return now; };
  EXPECT_TRUE(pal.LightBtn->isChecked());
  EXPECT_EQ(pal.Tracks[0]->minimum(), -255);
  EXPECT_EQ(pal.Tracks[0]->maximum(), -160);
  pal.DarkBtn->click();
  EXPECT_EQ(Layout.BackgroundColor, 0x000000u) << "no dark colour chosen yet: black";
  EXPECT_EQ(pal.Tracks[0]->minimum(), -80);
  EXPECT_EQ(pal.Tracks[0]->maximum(), -32);
  EXPECT_EQ(pal.Tracks[0]->tickInterval(), 3);
  EXPECT_EQ(pal.Tracks[0]->value(), -32) << "a channel below the range shows at its end";
  pal.LightBtn->click();
  EXPECT_EQ(Layout.BackgroundColor, 0xD0FFD0u) << "the light colour current when the picker was built";
  now = 100;
  // Position -200 means a channel value of 200 (0xC8), and track 2 drives the highest byte, so
  // 0xD0FFD0 becomes 0xC8FFD0.
  pal.Tracks[2]->setValue(-200);
  EXPECT_EQ(Layout.BackgroundColor, 0xC8FFD0u);
}

}  // namespace
}  // namespace tessarin
