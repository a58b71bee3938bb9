/*
 * Tests the arithmetic behind the status bar, which works on plain numbers and needs no window.
 * Panel widths and a bit set, with bit p for panel p, decide which panels are dropped from a
 * narrow bar. The widths and the shown set give the rectangles, and these in turn answer which
 * panel lies under a point and where the instances message fits. The zoom slider works the same
 * way: its geometry is computed first and then used to find the part under the mouse and the zoom
 * at a position.
 */
#include "ui/statusbar/StatusBarLayout.h"

#include <gtest/gtest.h>

namespace tessarin {
namespace {

TPanelWidths MinWidths() {
  TPanelWidths widths{};
  for (int32_t p = 0; p < StatusPanel::Count; ++p) widths[size_t(p)] = StatusPanelMinWidth(p);
  return widths;
}

// Builds the set from panel numbers, so {0, 2} gives 5. A repeated number changes nothing, and
// numbers must stay below 32 because a wider shift is undefined.
uint32_t Bits(std::initializer_list<int32_t> panels) {
  uint32_t set = 0;
  for (int32_t p : panels) set |= 1u << p;
  return set;
}

TEST(StatusBarLayoutTest, DefaultSetIsTheDocumentedPanels) {
  EXPECT_EQ(DefaultStatusPanels, Bits({0, 2, 4, 5, 6, 14, 15, 16, 17, 18}));
}

// Enabled 0-18 at their minimum widths: panels 0-14 cost width + 1, the rest their width.
TEST(StatusBarLayoutTest, NarrowBarDropsFromPanelThirteenDownAndNeverTheRightGroup) {
  const TPanelWidths widths = MinWidths();
  const uint32_t all = (1u << StatusPanel::Count) - 1;
  int32_t full = 0;
  for (int32_t p = 0; p < StatusPanel::Count; ++p) full += widths[size_t(p)] + (p <= 14 ? 1 : 0);
  // Panels go one at a time from 13 down until the rest fits. Dropping 13 frees 101 pixels, so the
  // bar fits again at full - 101, and one pixel less costs panel 12 as well. Panels 14 to 18 stay
  // even at width 0.
  const struct {
    const char* name;
    int32_t width;
    uint32_t hidden;
  } cases[] = {
      {"everything fits", full, 0},
      {"one pixel short", full - 1, Bits({13})},
      {"exactly without 13", full - 101, Bits({13})},
      {"one more pixel short", full - 102, Bits({13, 12})},
      {"without 13 to 10", full - 101 - 51 - 51 - 31, Bits({13, 12, 11, 10})},
      {"zero width", 0, Bits({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13})},
  };
  for (const auto& c : cases) EXPECT_EQ(FitStatusPanels(widths, all, c.width), c.hidden) << c.name;
}

TEST(StatusBarLayoutTest, DisabledPanelsAreNeitherCountedNorDropped) {
  TPanelWidths widths = MinWidths();
  const uint32_t enabled = Bits({0, 12, 17});
  // 0: 41, 12: 51, 17: 150.
  EXPECT_EQ(FitStatusPanels(widths, enabled, 242), 0u);
  // The three need 41 + 51 + 150 = 242 pixels. At 241 panel 12 goes and 191 remain, which at 150
  // is still too much, so panel 0 follows. Panel 13 is not enabled and so does not appear in the
  // result.
  EXPECT_EQ(FitStatusPanels(widths, enabled, 241), Bits({12}));
  EXPECT_EQ(FitStatusPanels(widths, enabled, 150), Bits({0, 12}));
}

TEST(StatusBarLayoutTest, LeftGroupFromTheLeftEdgeRightGroupAgainstTheRightEdge) {
  TPanelWidths widths{};
  widths.fill(10);
  const uint32_t shown = Bits({0, 2, 14, 18});
  const TPanelRects rects = StatusPanelRects(widths, shown, 100, 20);
  // Used: 0 and 2 with separators (22), 14 and 18 (20): 58 free pixels shift the right group.
  EXPECT_EQ(rects[0], (TBarRect{0, 1, 10, 20}));
  // Panel 0 takes 10 pixels and a separator of 1, so panel 2 starts at 11 although the hidden
  // panel 1 lies between them.
  EXPECT_EQ(rects[2], (TBarRect{11, 1, 21, 20}));
  // Without the shift panel 14 would start at 22, and the 58 free pixels move it to 80.
  EXPECT_EQ(rects[14], (TBarRect{80, 1, 90, 20}));
  EXPECT_EQ(rects[18], (TBarRect{90, 1, 100, 20}));
  // A panel that is not shown gets an empty rectangle, so the array can be indexed by any panel
  // number.
  EXPECT_TRUE(rects[1].Empty());
  EXPECT_TRUE(rects[17].Empty());
  // Too narrow: no shift, and nothing moves left of its place.
  const TPanelRects tight = StatusPanelRects(widths, shown, 10, 20);
  EXPECT_EQ(tight[14].Left, 22);
}

TEST(StatusBarLayoutTest, PanelAtFindsShownPanelsOnly) {
  TPanelWidths widths{};
  widths.fill(10);
  const uint32_t shown = Bits({0, 2, 14, 18});
  const TPanelRects rects = StatusPanelRects(widths, shown, 100, 20);
  // Right and bottom edges lie outside a panel: x 9 still hits panel 0, while x 10 is its
  // separator. The top line of the bar, y 0, belongs to no panel.
  const struct {
    int32_t x, y, panel;
  } cases[] = {{0, 5, 0},   {9, 5, 0},   {10, 5, StatusPanel::None}, {11, 5, 2}, {50, 5, StatusPanel::None},
               {85, 5, 14}, {99, 19, 18}, {5, 0, StatusPanel::None},  {5, 20, StatusPanel::None}};
  for (const auto& c : cases) EXPECT_EQ(StatusPanelAt(rects, shown, c.x, c.y), c.panel) << c.x << "," << c.y;
}

TEST(StatusBarLayoutTest, ModifiedPanelIsClickableOnlyWhileSaveIsEnabled) {
  EXPECT_TRUE(StatusPanelClickable(StatusPanel::Modified, true));
  EXPECT_FALSE(StatusPanelClickable(StatusPanel::Modified, false));
  EXPECT_FALSE(StatusPanelClickable(StatusPanel::StatusIcons, true));
  EXPECT_FALSE(StatusPanelClickable(StatusPanel::WritingTime, true));
  // The save state matters to the Modified panel alone, so the writing target stays clickable with
  // false.
  EXPECT_TRUE(StatusPanelClickable(StatusPanel::WritingTarget, false));
  EXPECT_FALSE(StatusPanelClickable(StatusPanel::None, true));
}

// A 150-pixel slider panel at 96 dpi: text height 13, s = 15, margin 6.
TZoomSliderGeometry Slider(int32_t zoom) { return ZoomSliderGeometry({100, 1, 250, 20}, 20, 13, 1, 6, zoom); }

TEST(StatusBarLayoutTest, SliderPartsStandWhereTheButtonsAndTrackAre) {
  // The buttons stand 6 pixels inside the panel, at 100 + 6 and 250 - 6, with the track between
  // them and a gap of 4 pixels on both sides. At 100 % the thumb, 4 pixels wide, is centred on
  // 175.
  const TZoomSliderGeometry g = Slider(100);
  EXPECT_EQ(g.Minus, (TBarRect{106, 3, 121, 18}));
  EXPECT_EQ(g.Plus, (TBarRect{229, 3, 244, 18}));
  EXPECT_EQ(g.Track, (TBarRect{125, 6, 225, 15}));
  EXPECT_EQ(g.Half, 50);
  EXPECT_EQ(g.Thumb, (TBarRect{173, 3, 177, 18}));
  // The thumb moves a quarter of the right half per 100 % and the whole left half for 10-100 %.
  EXPECT_EQ(Slider(500).Thumb.Left + 2, 225);
  // 100 × 50 / 400 = 12.5, rounded up to 13 pixels right of the centre.
  EXPECT_EQ(Slider(200).Thumb.Left + 2, 175 + 13);
  EXPECT_EQ(Slider(10).Thumb.Left + 2, 125);
  // 55 is halfway between 10 and 100, so the thumb stands 25 pixels from the left end.
  EXPECT_EQ(Slider(55).Thumb.Left + 2, 150);
  // An even unit keeps the button size even.
  EXPECT_EQ(ZoomSliderGeometry({0, 1, 300, 40}, 40, 26, 2, 12, 100).Minus.Width(), 30);
}

TEST(StatusBarLayoutTest, SliderPartAtPrefersPlusThenThumbThenTrack) {
  const TZoomSliderGeometry g = Slider(500);  // the thumb covers the track's right end
  EXPECT_EQ(ZoomSliderPartAt(g, 110, 10), ZoomPart::Minus);
  EXPECT_EQ(ZoomSliderPartAt(g, 150, 10), ZoomPart::Track);
  // At 500 % the thumb runs from 223 to 227 and the track ends at 225, so x 224 lies in both and
  // the thumb wins.
  EXPECT_EQ(ZoomSliderPartAt(g, 224, 10), ZoomPart::Thumb);
  EXPECT_EQ(ZoomSliderPartAt(g, 230, 10), ZoomPart::Plus);
  // The track starts at y 6, so a point above it hits nothing, just like x 122 in the gap beside
  // the minus button.
  EXPECT_EQ(ZoomSliderPartAt(g, 150, 4), ZoomPart::None);
  EXPECT_EQ(ZoomSliderPartAt(g, 122, 10), ZoomPart::None);
}

TEST(StatusBarLayoutTest, ZoomAtXMapsTheHalvesOfTheTrack) {
  const TZoomSliderGeometry g = Slider(100);  // track 125..225, centre 175
  // Right of the centre one pixel is added to the distance. So 200 gives 26 × 400 / 50 + 100 =
  // 308, rounded to 310, and 224, the last pixel of the track, already reaches 500.
  const struct {
    int32_t x, zoom;
  } cases[] = {
      {175, 100}, {173, 100}, {177, 100},  // within two units of the centre
      {172, 95},                           // 47 × 90 / 50 = 84.6 → 85, + 10
      {150, 55},  {125, 10},  {100, 10},   // the left end and beyond
      {126, 10},  {128, 15},               // 3 × 90 / 50 = 5.4 → 5, + 10
      {178, 130},                          // 4 × 400 / 50 + 100 = 132, to the nearest 10
      {200, 310}, {224, 500}, {225, 500}, {300, 500},
  };
  for (const auto& c : cases) EXPECT_EQ(ZoomAtX(g, c.x), c.zoom) << "x " << c.x;
  // Sweeps past both ends of the track. The zoom must stay within 10 to 500 in steps of 5 and must
  // not fall as x grows.
  for (int32_t x = 100; x <= 300; ++x) {
    const int32_t zoom = ZoomAtX(g, x);
    EXPECT_TRUE(zoom >= 10 && zoom <= 500 && zoom % 5 == 0) << x;
    EXPECT_GE(zoom, ZoomAtX(g, x - 1)) << "monotonic at " << x;
  }
}

TEST(StatusBarLayoutTest, ZoomAtXOnADegenerateTrackIsOneHundred) {
  // A panel of 20 pixels has no room for two buttons and a track. Half becomes 0, which cannot
  // serve as a divisor, so the answer is a fixed 100 whatever zoom was passed in.
  const TZoomSliderGeometry g = ZoomSliderGeometry({0, 1, 20, 20}, 20, 13, 1, 6, 300);
  EXPECT_EQ(g.Half, 0);
  EXPECT_EQ(ZoomAtX(g, 5), 100);
}

TEST(StatusBarLayoutTest, StepsAndRepeatTiming) {
  EXPECT_EQ(SteppedZoom(100, true), 110);
  // Steps are 10 wide and stop at the limits: 495 + 10 ends at 500, and 15 - 10 ends at 10.
  EXPECT_EQ(SteppedZoom(495, true), 500);
  EXPECT_EQ(SteppedZoom(500, true), 500);
  EXPECT_EQ(SteppedZoom(15, false), 10);
  EXPECT_EQ(SteppedZoom(100, false), 90);
  // The first repeat waits for 350, and later ones follow after 50.
  EXPECT_FALSE(ZoomRepeatDue(0, 349));
  EXPECT_TRUE(ZoomRepeatDue(0, 350));
  EXPECT_FALSE(ZoomRepeatDue(1, 49));
  EXPECT_TRUE(ZoomRepeatDue(3, 50));
}

TEST(StatusBarLayoutTest, ProgressCellSizeFollowsTheBarHeight) {
  EXPECT_EQ(ProgressCellSize(20), 6);  // 57 div 10 + 1 for an even height
  // An odd height gets no extra pixel, so 21 gives the same 6 as 20.
  EXPECT_EQ(ProgressCellSize(21), 6);
  EXPECT_EQ(ProgressCellSize(30), 9);
}

}  // namespace
}  // namespace tessarin

namespace tessarin {
namespace {

// Panels 0, 2 (left group) and 14, 18 (right group), 10 pixels each in a 100-pixel bar:
// 0 at 0-10, 2 at 11-21, 14 at 80-90, 18 at 90-100; the free space runs from 22 to 80.
TEST(StatusBarLayoutTest, InstancesMessageTakesTheFreeSpaceThenCoversPanels) {
  TPanelWidths widths{};
  widths.fill(10);
  const uint32_t shown = (1u << 0) | (1u << 2) | (1u << 14) | (1u << 18);
  const TPanelRects rects = StatusPanelRects(widths, shown, 100, 20);
  // The span grows outwards from the free 58 pixels, first over the left group from its right end,
  // then over the right group from its left end. Whole panels are covered: one pixel more than 58
  // already takes all of panel 2 and offers 69.
  const struct {
    int32_t needed;
    TBarSpan span;
  } cases[] = {
      {58, {22, 80}},   // fits between the groups
      {59, {11, 80}},   // covers panel 2
      {69, {11, 80}},
      {70, {0, 80}},    // and panel 0
      {81, {0, 90}},    // then reaches over panel 14
      {91, {0, 100}},   // and 18
      {500, {0, 100}},  // the whole bar
  };
  for (const auto& c : cases) EXPECT_EQ(ContextPanelSpan(rects, shown, 100, c.needed), c.span) << c.needed;
  // With no panel shown the message gets the whole bar, even if it needs only 30 pixels.
  EXPECT_EQ(ContextPanelSpan(rects, 0, 100, 30), (TBarSpan{0, 100}));
}

}  // namespace
}  // namespace tessarin
