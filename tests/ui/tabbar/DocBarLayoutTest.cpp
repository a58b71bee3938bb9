/*
 * Pins the geometry of the document tab bar with exact pixel values and no widgets: the layout
 * functions take plain structs and return rectangles. The Rows helper builds the input for
 * horizontal bars, while side bars fill theirs in by hand. A layout from LayoutDocBar is then
 * handed on to the paging and drop functions, so their expected values rest on the same
 * rectangles. The embedded bar takes a separate path, where tabs are split between a primary and
 * an overflow bar, each bar is laid out, and drops are looked up in the result.
 */
#include "ui/tabbar/DocBarLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace tessarin {
namespace {

// Turns a size into edges, with right and bottom exclusive. Neighbouring tabs therefore share a
// coordinate: a tab at 2 with a width of 99 ends at 101, where the next one starts.
TRect Rect(int32_t left, int32_t top, int32_t width, int32_t height) { return {left, top, left + width, top + height}; }

TDocBarLayoutInput Rows(int32_t rows, int32_t count, int32_t width) {
  TDocBarLayoutInput in;
  in.Mode = TDocBarMode::Rows;
  in.Rows = rows;
  in.Count = count;
  in.Width = width;
  // The thickness matches whole rows of 26 pixels plus 5 for the edges: 31 for one row, 57 for
  // two.
  in.Height = rows * 26 + 5;
  return in;
}

TEST(DocBarLayoutTest, TabsThatFitShareTheRowsAndAShortListSitsInTheLastRows) {
  const TDocBarSizes sizes;
  // The tabs of a row share the width less 4 pixels, up to 160 each and rounded down: 496 / 5 = 99
  // and 296 / 3 = 98. RowOffset counts the empty rows above the tabs, so a single row of tabs on a
  // two-row bar gives 1. With no tabs at all, PerRow is still 1 rather than 0.
  const struct {
    int32_t rows, count, width;
    int32_t tabLength, perRow, rowOffset;
    TRect firstTab, lastTab;
  } cases[] = {
      // Three tabs on a wide two-row bar: one row of three, in the second row.
      {2, 3, 600, 160, 3, 1, Rect(2, 29, 160, 26), Rect(322, 29, 160, 26)},
      {1, 5, 500, 99, 5, 0, Rect(2, 3, 99, 26), Rect(398, 3, 99, 26)},
      // Five tabs in two rows of three: the tabs widen to share the row.
      {2, 5, 300, 98, 3, 0, Rect(2, 3, 98, 26), Rect(100, 29, 98, 26)},
      {1, 0, 300, 160, 1, 1, {}, {}},
  };
  for (const auto& c : cases) {
    const TDocBarLayout layout = LayoutDocBar(Rows(c.rows, c.count, c.width), sizes);
    const std::string name = std::to_string(c.rows) + " rows, " + std::to_string(c.count) + " tabs";
    EXPECT_EQ(layout.BarSize, c.rows * 26 + 5) << name;
    EXPECT_FALSE(layout.Paging) << name;
    EXPECT_EQ(layout.TabLength, c.tabLength) << name;
    EXPECT_EQ(layout.PerRow, c.perRow) << name;
    EXPECT_EQ(layout.RowOffset, c.rowOffset) << name;
    // front() and back() are undefined on an empty vector, so the case without tabs ends here,
    // after its other fields are checked.
    if (c.count == 0) continue;
    EXPECT_EQ(layout.Tabs.front(), c.firstTab) << name;
    EXPECT_EQ(layout.Tabs.back(), c.lastTab) << name;
  }
}

TEST(DocBarLayoutTest, TooManyTabsPageBehindScrollButtonsWithTheActiveTabBroughtIntoView) {
  const TDocBarSizes sizes;
  TDocBarLayoutInput in = Rows(1, 20, 500);
  TDocBarLayout layout = LayoutDocBar(in, sizes);
  // The scroll button and page numbers below mean nothing on a bar that does not page, so the test
  // stops here if paging is off.
  ASSERT_TRUE(layout.Paging);
  // Twenty tabs need more than three times the room: the small unit of 60 gives seven tabs.
  EXPECT_EQ(layout.PerRow, 7);
  // The tabs lie between the scroll buttons, from 34 to 466, which is 432 pixels. At the unit of
  // 60 that gives 432 / 60 = 7 tabs, and they then widen to 432 / 7 = 61.
  EXPECT_EQ(layout.TabLength, 61);
  EXPECT_EQ(layout.Back, Rect(2, 3, 32, 26));
  EXPECT_EQ(layout.Forward, Rect(466, 3, 32, 26));
  EXPECT_FALSE(layout.BackEnabled);
  EXPECT_TRUE(layout.ForwardEnabled);
  EXPECT_EQ(layout.Tabs[0], Rect(34, 3, 61, 26));
  // A tab out of view keeps its place in Tabs as an empty rectangle, so an index into Tabs is
  // still the index of the tab.
  EXPECT_EQ(layout.Tabs[7], TRect{});

  in.Active = 15;
  in.MakeActiveVisible = true;
  layout = LayoutDocBar(in, sizes);
  // The bar scrolls just far enough to put the active tab in the last of the seven places: 15 - 7
  // + 1 = 9.
  EXPECT_EQ(layout.FirstVisible, 9);
  EXPECT_EQ(layout.Tabs[15], Rect(34 + 6 * 61, 3, 61, 26));
  EXPECT_TRUE(layout.BackEnabled);

  // A page is the visible tabs less one, never past either end.
  const struct {
    // The sign of the tag gives the direction. With seven tabs in view a page is 6, and the last
    // possible start is 20 - 7 = 13: from 9, forward would reach 15 and is held at 13, while back
    // gives 3.
    int32_t first, tag, expected;
  } pages[] = {{9, 1, 13}, {9, -1, 3}, {0, -1, 0}, {13, 1, 13}, {2, 1, 8}};
  for (const auto& p : pages) {
    // Only the start changes between cases; PerRow stays at the 7 computed above, and the page
    // size follows from it.
    layout.FirstVisible = p.first;
    EXPECT_EQ(PageDocBar(layout, 20, p.tag), p.expected) << p.first << " " << p.tag;
  }
  // Less than three times the room keeps the unit of 80.
  EXPECT_EQ(LayoutDocBar(Rows(1, 8, 500), sizes).PerRow, 5);
}

TEST(DocBarLayoutTest, SideBarsListTabsOrStackTurnedButtonsInColumns) {
  const TDocBarSizes sizes;
  TDocBarLayoutInput list;
  list.Mode = TDocBarMode::List;
  list.Width = 170;
  list.Height = 200;
  list.Count = 5;
  TDocBarLayout layout = LayoutDocBar(list, sizes);
  EXPECT_FALSE(layout.Paging);
  // Five tabs of 26 take 130 of the 200 pixels, so they need no scroll buttons. Each is as wide as
  // the bar less 2 pixels on either side.
  EXPECT_EQ(layout.Tabs[4], Rect(2, 2 + 4 * 26, 166, 26));
  list.RightOrLeftEdge = true;  // a left bar keeps a pixel for its edge line
  EXPECT_EQ(LayoutDocBar(list, sizes).Tabs[0], Rect(2, 2, 165, 26));

  list.RightOrLeftEdge = false;
  list.Count = 10;
  layout = LayoutDocBar(list, sizes);
  ASSERT_TRUE(layout.Paging);
  // Ten tabs would need 260 pixels. Between the start of the tabs at 34 and the forward button at
  // 165 there are 131, enough for 131 / 26 = 5 whole tabs.
  EXPECT_EQ(layout.PerRow, 5);
  EXPECT_EQ(layout.Back, Rect(2, 3, 166, 32));
  EXPECT_EQ(layout.Forward, Rect(2, 165, 166, 33));
  EXPECT_EQ(layout.Tabs[0], Rect(2, 34, 166, 26));
  EXPECT_EQ(layout.Tabs[5], TRect{});

  TDocBarLayoutInput columns;
  columns.Mode = TDocBarMode::Columns;
  columns.RightOrLeftEdge = true;
  columns.Rows = 1;
  columns.Width = 31;
  columns.Height = 400;
  columns.Count = 3;
  layout = LayoutDocBar(columns, sizes);
  EXPECT_EQ(layout.BarSize, 31);
  // Turned buttons run down the bar: (400 - 4) / 3 = 132 pixels long and 26 across. The edge line
  // moves them from 2 to 3 horizontally.
  EXPECT_EQ(layout.Tabs[0], Rect(3, 2, 26, 132));
  EXPECT_EQ(layout.Tabs[2], Rect(3, 266, 26, 132));

  EXPECT_EQ(DocBarModeOf(DocBarAlign::Left, 0), TDocBarMode::Columns);
  EXPECT_EQ(DocBarModeOf(DocBarAlign::Right, DocBarFlag::SideList), TDocBarMode::List);
  // The list flag matters for side bars; a bottom bar stays in rows even when it is set.
  EXPECT_EQ(DocBarModeOf(DocBarAlign::Bottom, DocBarFlag::SideList), TDocBarMode::Rows);
}

TEST(DocBarLayoutTest, ACaptionIsCutWithDotsOnlyWhenItLeavesLessThanTheLimit) {
  const TDocBarSizes sizes;
  // A fixed 7 pixels per character replaces font metrics, so the cut points do not depend on the
  // fonts installed.
  const auto width = [](const std::u16string& text) { return int32_t(text.size()) * 7; };
  // A caption stays whole while at least 35 pixels of the tab remain beside it. Otherwise the name
  // is cut to the tab length less 45, and the dots come on top of that: 120 - 45 = 75 keeps ten
  // characters of 7. For a length of 40 the limit is below zero, so nothing but the dots is left.
  const struct {
    const char16_t* name;
    int32_t length;
    const char16_t* caption;
  } cases[] = {
      {u"Chapter 12", 120, u"Chapter 12"},        // 70 pixels with 50 to spare
      {u"Chapter 12 a", 119, u"Chapter 12 a"},    // 84: exactly 35 to spare
      {u"Chapter 12 ab", 120, u"Chapter 12..."},  // 91: cut to 75 or less, ten characters
      {u"Report", 40, u"..."},
  };
  for (const auto& c : cases) EXPECT_EQ(FitDocBarCaption(c.name, c.length, sizes, width), c.caption);
}

TEST(DocBarLayoutTest, TheDropPositionIsBeforeTheFirstTabWhoseMiddleLiesBeyondThePoint) {
  const TDocBarSizes sizes;
  const TDocBarLayoutInput in = Rows(1, 5, 500);
  const TDocBarLayout layout = LayoutDocBar(in, sizes);
  // The first tab spans 2 to 101 with its middle near 51, so x = 10 gives position 0 and x = 60
  // gives position 1, marked at the shared edge 101. Position 5 is the end of the list, one past
  // the last tab. Off the bar the position is -1, and FarOutside separates a near miss at y = -5
  // from a clear exit at -11, or at 41 on a bar 31 high.
  const struct {
    TPoint point;
    int32_t tab;
    TPoint mark;
    bool far;
  } cases[] = {
      {{10, 10}, 0, {2, 3}, false},
      {{60, 10}, 1, {101, 3}, false},
      {{490, 20}, 5, {497, 3}, false},
      {{100, -5}, -1, {}, false},
      {{100, -11}, -1, {}, true},
      {{100, 31 + 10}, -1, {}, true},
  };
  for (const auto& c : cases) {
    const TDocBarDrop drop = DocBarDropAt(in, layout, sizes, c.point);
    EXPECT_EQ(drop.Tab, c.tab) << c.point.X << "," << c.point.Y;
    EXPECT_EQ(drop.Mark, c.mark) << c.point.X << "," << c.point.Y;
    EXPECT_EQ(drop.FarOutside, c.far) << c.point.X << "," << c.point.Y;
  }
  // The tab's own place and the one after it change nothing; sorted tabs accept no place.
  EXPECT_TRUE(IsRefusedDrop(2, 2, false));
  EXPECT_TRUE(IsRefusedDrop(2, 3, false));
  EXPECT_FALSE(IsRefusedDrop(2, 4, false));
  EXPECT_FALSE(IsRefusedDrop(2, 0, false));
  EXPECT_TRUE(IsRefusedDrop(2, 0, true));
  // Drop positions count the gaps while the dragged tab is still in the list. Taking it out shifts
  // the later gaps down by one, so moving tab 1 to gap 4 ends at index 3, while moving tab 3 back
  // to gap 1 needs no correction.
  EXPECT_EQ(DropIndex(1, 4), 3);
  EXPECT_EQ(DropIndex(3, 1), 1);
}

TEST(DocBarLayoutTest, AnEmbeddedBarSpillsIntoTheOverflowBarAndAMoreButtonStandsForTheRest) {
  TEmbeddedDocBarInput in;
  in.ToolbarWidth = 500;  // bar 494 wide: four tabs a row
  in.Rows = 2;
  in.ScreenWidth = 1920;
  in.ScreenHeight = 360;  // the overflow bar holds min(15, 180 / 36) = 5 rows
  // The primary bar holds 2 * 4 = 8 tabs and the overflow bar 5 * 4 = 20, so 40 tabs leave 12 for
  // the button. Docked at a side, the overflow bar has room for 5 * 8 = 40, which takes the
  // remaining 32 without a button.
  const struct {
    int32_t count;
    bool side;
    int32_t primary, secondaryPerRow, secondary;
    bool more;
  } cases[] = {
      {6, false, 6, 1, 0, false},
      {12, false, 8, 4, 4, false},
      {40, false, 8, 4, 20, true},
      {40, true, 8, 8, 32, false},  // docked at a side with many left: twice as wide
  };
  for (const auto& c : cases) {
    in.Count = c.count;
    in.SideDocked = c.side;
    const TEmbeddedDocBarSplit split = SplitEmbeddedDocBar(in);
    EXPECT_EQ(split.PrimaryPerRow, 4) << c.count;
    EXPECT_EQ(split.PrimaryTabs, c.primary) << c.count;
    EXPECT_EQ(split.SecondaryPerRow, c.secondaryPerRow) << c.count;
    EXPECT_EQ(split.SecondaryTabs, c.secondary) << c.count;
    EXPECT_EQ(split.More, c.more) << c.count;
  }

  // Rows are 36 pixels apart, a button of 32 plus a spacing of 4. Tab 5 is second in the second
  // row, hence 2 + 122 = 124 across and 2 + 36 = 38 down.
  const TEmbeddedDocBarLayout primary = LayoutEmbeddedDocBar(494, 4, 6, true, false, false, 4, 32);
  EXPECT_EQ(primary.Tabs[0], Rect(2, 2, 122, 32));
  EXPECT_EQ(primary.Tabs[5], Rect(124, 38, 122, 32));
  const TEmbeddedDocBarLayout secondary = LayoutEmbeddedDocBar(494, 4, 5, false, false, true, 4, 32);
  // The overflow bar has no spacing above its first row, so its second row starts at 36 and not at
  // 38.
  EXPECT_EQ(secondary.Tabs[4], Rect(2, 36, 122, 32));
  EXPECT_EQ(secondary.More, Rect(2, 72, 490, 32));
  EXPECT_EQ(secondary.Height, 3 * 36 - 2);
}

// Rows are whole buttons with their spacing; the primary bar's first row starts below its top
// spacing, and a point below the last row (the overflow bar's "More..." button) counts as in it.
TEST(DocBarLayoutTest, ADropOnAnEmbeddedBarTakesTheButtonRowUnderThePoint) {
  const TEmbeddedDocBarLayout primary = LayoutEmbeddedDocBar(494, 4, 6, true, false, false, 4, 32);
  const TEmbeddedDocBarLayout secondary = LayoutEmbeddedDocBar(494, 4, 5, false, false, true, 4, 32);
  // At x = 480 in the second row both tabs lie to the left, so the position is 6 and the mark sits
  // at the right edge of tab 5, 124 + 122 = 246. The point at y = 80 is on the button row and
  // counts as the row above it, giving the place after tab 4.
  const struct {
    bool primary;
    TPoint point;
    int32_t tab;
    TPoint mark;
    bool far;
  } cases[] = {
      {true, {10, 10}, 0, {2, 2}, false},
      {true, {130, 50}, 5, {124, 38}, false},
      {true, {480, 66}, 6, {246, 38}, false},
      {true, {10, -5}, -1, {}, false},
      {true, {10, -20}, -1, {}, true},
      {false, {10, 10}, 0, {2, 0}, false},
      {false, {10, 40}, 4, {2, 36}, false},
      {false, {200, 80}, 5, {124, 36}, false},
  };
  for (const auto& c : cases) {
    const TEmbeddedDocBarLayout& bar = c.primary ? primary : secondary;
    // Two rows of the primary bar end at 2 + 32 + 4 + 32 = 70.
    const int32_t height = c.primary ? 70 : secondary.Height;
    const TDocBarDrop drop = EmbeddedDocBarDropAt(bar.Tabs, int32_t(bar.Tabs.size()), 4, c.primary, 4, 32, 494, height,
                                                  c.point);
    const std::string where = (c.primary ? "primary " : "secondary ") + std::to_string(c.point.X) + "," +
                              std::to_string(c.point.Y);
    EXPECT_EQ(drop.Tab, c.tab) << where;
    EXPECT_EQ(drop.Mark, c.mark) << where;
    EXPECT_EQ(drop.FarOutside, c.far) << where;
  }
}

TEST(DocBarLayoutTest, DraggingTheSizingEdgeSnapsToWholeRowsFromOneToFive) {
  const TDocBarSizes sizes;
  // One, two and three rows measure 31, 57 and 83 pixels. A drag need not reach the full size to
  // gain a row: 43 already gives two. Sizes of 0 and 500 are held to the range of one to five.
  const struct {
    int32_t d, rows;
  } cases[] = {{0, 1}, {30, 1}, {43, 2}, {60, 2}, {83, 3}, {500, 5}};
  for (const auto& c : cases) EXPECT_EQ(DocBarRowsForSize(c.d, sizes), c.rows) << c.d;
  // 144 dpi is one and a half times 96, so the row of 26 becomes 39; the caption limit of 45 would
  // be 67.5 and loses its fraction.
  EXPECT_EQ(TDocBarSizes::Scaled(144).Row, 39);
  EXPECT_EQ(TDocBarSizes::Scaled(144).CaptionCut, 67);
}

}  // namespace
}  // namespace tessarin
