/*
 * Checks how toolbars are placed along a docking band, and the timing and placement of the
 * overflow popup and its banner. The arrangement is a pure function of its input, so scrolling
 * works by feeding the index from ScrollBandIndex into the next call of ArrangeBandBars. The hover
 * logic does keep state, in a ticks object that has to be passed to each step in order of time.
 * Captions and banner rectangles are plain calculations that need no window.
 */
#include "ui/toolbars/BandArrangement.h"

#include <gtest/gtest.h>

namespace tessarin {
namespace {

// Each pair is a toolbar index and its length. The index picks both the bit in Shown and the slot
// in Lengths, and a bar without its bit is treated as hidden.
TBandArrangeInput Horizontal(int32_t bandWidth, std::initializer_list<std::pair<int32_t, int32_t>> bars) {
  TBandArrangeInput in;
  in.BandLength = bandWidth;
  in.ScrollButtonSize = 24;
  for (const auto& [index, length] : bars) {
    in.Shown |= 1u << index;
    in.Lengths[size_t(index)] = length;
  }
  return in;
}

// Neighbours overlap by one pixel, so the space needed is 1 plus each length less 1: two bars of
// 100 take 1 + 99 + 99 = 199. A single bar that is too long has nothing to scroll to, so it is
// shortened to the band.
TEST(BandArrangementTest, BarsShareABorderPixelAndScrollOnlyWhenTwoDoNotFit) {
  struct Case {
    const char* Name;
    int32_t Band;
    std::initializer_list<std::pair<int32_t, int32_t>> Bars;
    bool Scrolling;
  } cases[] = {
      {"two bars exactly fit", 199, {{0, 100}, {1, 100}}, false},
      {"one pixel too wide", 198, {{0, 100}, {1, 100}}, true},
      {"one bar wider than the band is cut", 50, {{3, 100}}, false},
  };
  for (const Case& c : cases) {
    const TBandArrangement out = ArrangeBandBars(Horizontal(c.Band, c.Bars));
    EXPECT_EQ(out.Scrolling, c.Scrolling) << c.Name;
  }
  const TBandArrangement fit = ArrangeBandBars(Horizontal(199, {{0, 100}, {1, 100}}));
  EXPECT_EQ(fit.Bars[0].Pos, 0);
  EXPECT_EQ(fit.Bars[1].Pos, 99);
  EXPECT_TRUE(fit.Bars[1].Visible);

  const TBandArrangement cut = ArrangeBandBars(Horizontal(50, {{3, 100}}));
  EXPECT_TRUE(cut.Bars[3].Visible);
  EXPECT_EQ(cut.Bars[3].Length, 50);
}

TEST(BandArrangementTest, ScrollingShowsWholeBarsBetweenTheButtons) {
  // 300 wide less two 24-pixel buttons leaves 252: bars of 100 fit two at a time (1 + 99 + 99).
  TBandArrangeInput in = Horizontal(300, {{0, 100}, {2, 100}, {5, 100}, {6, 100}});
  TBandArrangement out = ArrangeBandBars(in);
  ASSERT_TRUE(out.Scrolling);
  EXPECT_EQ(out.FirstShownIndex, 0);
  EXPECT_FALSE(out.BackEnabled);  // the first shown toolbar is already the first visible one
  EXPECT_TRUE(out.ForwardEnabled);
  EXPECT_EQ(out.BackPos, 0);
  EXPECT_EQ(out.ForwardPos, 276);
  EXPECT_TRUE(out.Bars[0].Visible);
  EXPECT_EQ(out.Bars[0].Pos, 24);
  EXPECT_TRUE(out.Bars[2].Visible);
  // The first bar starts after the back button at 24 and the next one 99 further on. A third would
  // run from 222 to 322, past the forward button at 276.
  EXPECT_EQ(out.Bars[2].Pos, 123);
  EXPECT_FALSE(out.Bars[5].Visible);  // would pass the forward button
  EXPECT_FALSE(out.Bars[6].Visible);

  // Forward moves by one toolbar, skipping hidden indexes.
  in.FirstShownIndex = ScrollBandIndex(out.FirstShownIndex, in.Shown, true);
  EXPECT_EQ(in.FirstShownIndex, 2);
  out = ArrangeBandBars(in);
  EXPECT_TRUE(out.BackEnabled);
  EXPECT_FALSE(out.Bars[0].Visible);
  EXPECT_EQ(out.Bars[2].Pos, 24);
  EXPECT_TRUE(out.Bars[5].Visible);

  // Scrolled to the end, the band pulls earlier bars back in while they fit and stops forward.
  in.FirstShownIndex = 6;
  out = ArrangeBandBars(in);
  // Starting at 6 would show one bar and leave room unused, so 5 is pulled in as well: 1 + 99 + 99
  // = 199 of 252. Bar 2 would make it 298, so the start stops at 5.
  EXPECT_EQ(out.FirstShownIndex, 5);
  EXPECT_FALSE(out.ForwardEnabled);
  EXPECT_TRUE(out.BackEnabled);

  // Back lowers by one; the arrangement moves it down to a shown toolbar.
  in.FirstShownIndex = ScrollBandIndex(5, in.Shown, false);
  // ScrollBandIndex returns 4, which is not shown, and the arrangement settles on 2. A caller must
  // therefore keep the FirstShownIndex that comes back, not the one it passed in.
  EXPECT_EQ(ArrangeBandBars(in).FirstShownIndex, 2);
}

TEST(BandArrangementTest, HelpToolbarTakesTheRoomLeftAndTheDocumentBarFollowsIt) {
  TBandArrangeInput in = Horizontal(500, {{0, 100}, {HelpToolbarIndex, 60}, {DocumentBarIndex, 80}});
  TBandArrangement out = ArrangeBandBars(in);
  ASSERT_FALSE(out.Scrolling);
  // The total is 238, which leaves 262 spare. The Help toolbar grows from 60 to 322 and shifts its
  // items by the same 262, so the document bar after it starts at 420 and ends exactly at 500.
  const int32_t total = 1 + 99 + 59 + 79;
  EXPECT_EQ(out.Bars[HelpToolbarIndex].Pos, 99);
  EXPECT_EQ(out.Bars[HelpToolbarIndex].Length, 60 + 500 - total);
  EXPECT_EQ(out.Bars[HelpToolbarIndex].ItemShift, 500 - total);
  EXPECT_EQ(out.Bars[DocumentBarIndex].Pos + out.Bars[DocumentBarIndex].Length, 500);
  EXPECT_TRUE(out.Bars[DocumentBarIndex].SizedAtNearEdge);
  EXPECT_FALSE(out.Bars[0].SizedAtNearEdge);

  in.BandLength = 200;  // too narrow: the band scrolls and the Help toolbar keeps its own width
  out = ArrangeBandBars(in);
  ASSERT_TRUE(out.Scrolling);
  EXPECT_EQ(out.Bars[HelpToolbarIndex].ItemShift, 0);
  EXPECT_FALSE(out.Bars[DocumentBarIndex].SizedAtNearEdge);
}

TEST(BandArrangementTest, SideBandStacksBarsAndKeepsTheFrameMargin) {
  TBandArrangeInput in;
  in.Vertical = true;
  in.DockedRight = true;
  in.BandLength = 400;
  // Bits 0 and 2 are set; the lengths of 120 and 90 need 1 + 119 + 89 = 209, which fits in 400 but
  // not in 200.
  in.Shown = 0b101;
  in.Lengths[0] = 120;
  in.Lengths[2] = 90;
  TBandArrangement out = ArrangeBandBars(in);
  EXPECT_FALSE(out.Scrolling);
  EXPECT_EQ(out.Bars[2].Pos, 119);
  EXPECT_TRUE(out.Bars[0].SizedAtNearEdge);  // a right band sizes its bars from the near edge

  in.BandLength = 200;
  out = ArrangeBandBars(in);
  ASSERT_TRUE(out.Scrolling);
  // On a side band the scroll buttons keep one pixel from each end, so the first bar starts at 1 +
  // 24 = 25 and not at 24.
  EXPECT_EQ(out.BackPos, 1);
  EXPECT_EQ(out.ForwardPos, 200 - 24 - 1);
  EXPECT_EQ(out.Bars[0].Pos, 25);

  TBandArrangeInput framed = Horizontal(300, {{0, 100}});
  framed.Margin = 4;
  EXPECT_EQ(ArrangeBandBars(framed).Bars[0].Pos, 4);
}

// Resting, leaving and returning, in milliseconds from the first tick on the bar.
TEST(BandArrangementTest, PopupOpensAfterHalfASecondAndClosesAfterAFifth) {
  const auto run = [](std::initializer_list<std::pair<int64_t, bool>> steps) {
    // The ticks and the open state carry over from step to step, as each decision depends on when
    // the pointer last came or went.
    TOverflowTicks ticks;
    bool open = false;
    for (const auto& [at, inside] : steps) {
      TOverflowHoverInput in;
      in.Inside = in.InsideShrunk = inside;
      in.PopupOpen = open;
      in.Now = 10000 + at;
      const TOverflowAction action = StepOverflowHover(ticks, in);
      if (action == TOverflowAction::Open) open = true;
      if (action == TOverflowAction::Close) open = false;
    }
    return open;
  };
  EXPECT_FALSE(run({{0, true}, {400, true}}));
  EXPECT_TRUE(run({{0, true}, {600, true}}));
  // The closing delay runs from the first tick outside, not from the last one inside. At 800 the
  // pointer has been away for 150, and returning at 850 cancels that. Leaving again at 1200 starts
  // a new count, which has reached only 100 at 1300.
  EXPECT_TRUE(run({{0, true}, {600, true}, {650, false}, {800, false}, {850, true}, {1200, false}, {1300, false}}));
  EXPECT_FALSE(run({{0, true}, {600, true}, {650, false}, {900, false}}));
  // Passing over the bar and coming back later starts the wait again.
  EXPECT_FALSE(run({{0, true}, {100, false}, {550, true}, {700, true}}));
}

TEST(BandArrangementTest, PopupWaitsForMenusAndHeldMice) {
  TOverflowTicks ticks;
  TOverflowHoverInput in;
  in.Inside = in.InsideShrunk = true;
  in.Now = 10000;
  // The result does not matter here; this step starts the wait.
  StepOverflowHover(ticks, in);
  in.Now = 11000;
  in.MayOpen = false;
  EXPECT_EQ(StepOverflowHover(ticks, in), TOverflowAction::None);
  in.MayOpen = true;
  // Being barred from opening does not reset the wait, so the popup opens at the same tick once it
  // is allowed.
  EXPECT_EQ(StepOverflowHover(ticks, in), TOverflowAction::Open);

  TOverflowHoverInput away;
  away.PopupOpen = true;
  away.Hold = true;
  away.Now = 12000;
  EXPECT_EQ(StepOverflowHover(ticks, away), TOverflowAction::None);
  away.Now = 13000;
  EXPECT_EQ(StepOverflowHover(ticks, away), TOverflowAction::None);
  away.Hold = false;
  away.ForeignMenu = true;
  // The pointer has been away for a full second, and only Hold kept the popup open. A foreign menu
  // does not hold it.
  EXPECT_EQ(StepOverflowHover(ticks, away), TOverflowAction::Close);
}

TEST(BandArrangementTest, BannerCaptionsCountWhatTheSelectionHolds) {
  TBannerCounts two;
  two.Hyperlinks = 2;
  two.Pictures = 3;
  two.HorizontalLines = 2;
  two.Footnotes = 4;
  two.Endnotes = 2;
  two.OutlineList = true;
  TBannerCounts one;
  one.Hyperlinks = 1;
  one.Pictures = 1;
  struct Case {
    // A count appears from two upwards, while a count of one or no counts at all give the
    // singular. Toolbar 24 differs and shows both counts even at zero. The \r splits a caption
    // into two lines.
    int32_t Toolbar;
    std::optional<TBannerCounts> Counts;
    std::string Caption;
  } cases[] = {
      {11, two, "Hyperlinks (2)"},
      {11, one, "Hyperlink"},
      {11, std::nullopt, "Hyperlink"},
      {16, two, "Bulleted\rOutline List"},
      {17, two, "Numbered\rOutline List"},
      {20, two, "Pictures (3)"},
      {20, one, "Picture"},
      {21, two, "Horizontal\rLines (2)"},
      {22, two, "Footnotes (4)"},
      {23, two, "Endnotes (2)"},
      {24, one, "Footnotes (0) &\rEndnotes (0)"},
  };
  for (const Case& c : cases) EXPECT_EQ(BannerCaption(c.Toolbar, c.Counts), c.Caption) << c.Toolbar;
  // A toolbar without a banner gives an empty caption.
  EXPECT_EQ(BannerCaption(40, std::nullopt), "");
}

// The banner starts at the bottom of the popup, 50 + 40 = 90, and is the text height plus 8. At
// the right edge, 950 + 112 passes 1000, so it moves left to 1000 - 112 = 888. A banner of 1212 is
// wider than the whole area; the left edge wins and it stays at 0.
TEST(BandArrangementTest, BannerSitsUnderThePopupInsideTheWorkArea) {
  const QRect work(0, 0, 1000, 700);
  // Narrow text: as wide as the popup.
  EXPECT_EQ(PlaceBannerBelow(QRect(100, 50, 200, 40), QSize(60, 16), work), QRect(100, 90, 200, 24));
  // Wide text: 12 pixels more than the text.
  EXPECT_EQ(PlaceBannerBelow(QRect(100, 50, 50, 40), QSize(120, 16), work), QRect(100, 90, 132, 24));
  // Past the right edge: shifted left, never past the left edge.
  EXPECT_EQ(PlaceBannerBelow(QRect(950, 50, 40, 40), QSize(100, 16), work), QRect(888, 90, 112, 24));
  EXPECT_EQ(PlaceBannerBelow(QRect(10, 50, 40, 0), QSize(1200, 16), work).left(), 0);
}

}  // namespace
}  // namespace tessarin
