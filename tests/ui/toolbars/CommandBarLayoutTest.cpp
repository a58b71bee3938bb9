/*
 * Checks the arithmetic of toolbar layout and of drag and drop without creating a widget. The
 * layout tests run a command list through LayoutBarItems and compare the slots, written as text,
 * with the expected places. The drop tests follow the steps of a drop: DropPosition turns a point
 * into a list index, DropChangesToolbar decides whether that index changes anything, and ApplyDrop
 * edits a plain vector. The pixel numbers hold only for the metrics in M.
 */
#include "ui/toolbars/CommandBarLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace tessarin {
namespace {

// Normal size and spacing at 96 dpi: a button takes 40 pixels with its spacing and moves the
// next one 36 to the right; rows are 36 apart from a top margin of 5.
const TCommandBarMetrics M = ComputeCommandBarMetrics(ButtonSize::Normal, false, 96);

TBarLayout Layout(std::vector<int32_t> commands, TBarLayoutParams params, int32_t comboWidth = 100) {
  return LayoutBarItems(commands, params, M, [&](int32_t) { return comboWidth; });
}

// Writes each slot as entry@left,top and a space, so the expected strings end in a space too.
// Widths are not part of the text and need a check of their own.
std::string Places(const TBarLayout& layout) {
  std::string text;
  for (const TBarSlot& slot : layout.Slots) {
    text += std::to_string(slot.Entry) + "@" + std::to_string(slot.Left) + "," + std::to_string(slot.Top) + " ";
  }
  return text;
}

TEST(CommandBarLayoutTest, RowsWrapWhenTheNextItemDoesNotFit) {
  // In the first case the third button would end at 77 + 32 = 109, past the width of 100, so it
  // starts the row at 41. The item after a split button sits at 5 + 32 + 13 + 4 = 54, and a
  // separator moves the next item by 13 + 4, from 41 to 58.
  const struct {
    const char* name;
    std::vector<int32_t> commands;
    TBarLayoutParams params;
    std::string places;
    int32_t rowCount, next;
    bool overflow;
  } cases[] = {
      {"wraps into unlimited rows", {10, 11, 12, 13, 14}, {.Width = 100},
       "10@5,5 11@41,5 12@5,41 13@41,41 14@5,77 ", 3, 5, false},
      {"a one-row bar without overflow never wraps", {10, 11, 12}, {.Rows = 1, .Width = 10},
       "10@5,5 11@41,5 12@77,5 ", 1, 3, false},
      {"an overflowing bar stops where its rows end", {10, 11, 12, 13}, {.Rows = 1, .Width = 100, .CanOverflow = true},
       "10@5,5 11@41,5 ", 1, 2, true},
      {"without overflow the rest is not shown", {10, 11, 12, 13, 14}, {.Rows = 2, .Width = 100},
       "10@5,5 11@41,5 12@5,41 13@41,41 ", 2, 4, false},
      {"an empty slot leaves a button-wide gap", {10, -1, 11}, {.Width = 1000}, "10@5,5 11@77,5 ", 1, 3, false},
      {"a zero ends the list", {10, 0, 11}, {.Width = 1000}, "10@5,5 ", 1, 1, false},
      {"a row break starts a row", {10, -2, 11}, {.Width = 1000}, "10@5,5 11@5,41 ", 2, 3, false},
      {"a split button is wider by its arrow", {100, 10}, {.Width = 1000}, "100@5,5 10@54,5 ", 1, 2, false},
      {"list mode has no arrow halves", {100, 10}, {.ListMode = true, .Width = 1000}, "100@5,5 10@41,5 ", 1, 2, false},
      {"a separator is as wide as an arrow", {10, 150100, 11}, {.Width = 1000},
       "10@5,5 150100@41,5 11@58,5 ", 1, 3, false},
      {"a popup bar of a top band has no top margin", {10, 11, 12}, {.Width = 100, .IsPopupBar = true},
       "10@5,0 11@41,0 12@5,36 ", 2, 3, false},
      {"the first item is placed however wide", {206100, 10}, {.Width = 50}, "206100@5,5 10@5,41 ", 2, 2, false},
      {"placing starts at first", {10, 11, 12}, {.First = 1, .Width = 1000}, "11@5,5 12@41,5 ", 1, 3, false},
      {"nothing to place", {0, 10}, {.Width = 1000}, "", 0, 0, false},
  };
  for (const auto& c : cases) {
    const TBarLayout layout = Layout(c.commands, c.params);
    EXPECT_EQ(Places(layout), c.places) << c.name;
    EXPECT_EQ(layout.RowCount, c.rowCount) << c.name;
    // Next is an index into the whole command list, not a count of placed items: with First at 1
    // two items are placed and Next is 3. Empty slots and row breaks count as well.
    EXPECT_EQ(layout.Next, c.next) << c.name;
    EXPECT_EQ(layout.Overflow, c.overflow) << c.name;
  }
}

TEST(CommandBarLayoutTest, RowBreakMarkerAlwaysFitsAndOnTheLastRowSendsTheRestToTheOverflow) {
  // Wider than the row, yet placed; the entries after it start the popup.
  TBarLayoutParams params{.Rows = 1, .Width = 60, .CanOverflow = true, .Customizable = true};
  TBarLayout layout = Layout({10, 150101, 11, 12}, params);
  EXPECT_EQ(Places(layout), "10@5,5 150101@41,5 ");
  EXPECT_TRUE(layout.Overflow);
  // Index 2 is the entry right after the marker, so the popup begins with 11 and the marker stays
  // on the bar.
  EXPECT_EQ(layout.Next, 2);
  // With a row to spare it only ends its row.
  params.Rows = 2;
  params.Width = 100;
  layout = Layout({10, 150101, 11, 12}, params);
  EXPECT_EQ(Places(layout), "10@5,5 150101@41,5 11@5,41 12@41,41 ");
  EXPECT_FALSE(layout.Overflow);
  // On a bar that is not customizable it is an ordinary item that may wrap.
  layout = Layout({10, 150101}, {.Rows = 2, .Width = 60});
  EXPECT_EQ(Places(layout), "10@5,5 150101@5,41 ");
}

TEST(CommandBarLayoutTest, ComboBoxesTakeTheirWidthPlusSpacing) {
  const TBarLayout layout = Layout({206100, 10}, {.Width = 1000}, 120);
  ASSERT_EQ(layout.Slots.size(), 2u);
  EXPECT_EQ(layout.Slots[0].Width, 120);
  EXPECT_EQ(layout.Slots[1].Left, 5 + 120 + 4);
}

TEST(CommandBarLayoutTest, HeightFollowsAllowedOrUsedRows) {
  // A bar takes 36 per row plus 6, so three rows give 114 and two give 78; the popup of a top band
  // adds only 1 and gets 73. A fixed number of rows counts in full even if only one is used.
  const struct {
    const char* name;
    TBarLayoutParams params;
    int32_t rowCount, height;
  } cases[] = {
      {"band bar of three rows", {.Rows = 3}, 1, 114},
      {"unlimited rows count the used ones", {}, 2, 78},
      {"popup bar of a top band", {.IsPopupBar = true}, 2, 73},
      {"popup bar of a side band", {.IsPopupBar = true, .BandAtSide = true}, 2, 78},
      {"empty popup bar", {.IsPopupBar = true, .BandAtSide = true}, 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(LayoutBarHeight(c.params, c.rowCount, M), c.height) << c.name;
}

// Three buttons in the first row; list indexes with a gap, as after an empty slot.
const std::vector<TDropItem> Row = {{5, 5, 37, 37, 0}, {41, 5, 73, 37, 2}, {77, 5, 109, 37, 3}};

TEST(CommandBarLayoutTest, DropPositionPicksTheNearestEdgeOfTheNearestItem) {
  const struct {
    const char* name;
    int32_t x, y;
    TDropPosition expected;
  } cases[] = {
      {"left part of an item inserts before it", 6, 20, {0, 3, 4}},
      {"right part of an item inserts before the next", 35, 20, {2, 39, 4}},
      {"between two items a tie goes to the later", 39, 20, {2, 39, 4}},
      {"right of the last item is the end", 150, 20, {DropAtEnd, 111, 4}},
      {"a row without items is the end", 20, 60, {DropAtEnd, 4, 40}},
      {"outside the bar", -1, 20, {-1, 0, 0}},
      {"below the bar", 20, 80, {-1, 0, 0}},
  };
  for (const auto& c : cases) {
    // The bar is 200 by 78 with two rows, but Row fills only the first, so y 60 finds no item and
    // y 80 is already outside. The expected point lies two pixels beside an item's edge: 41 - 2 =
    // 39, or 109 + 2 = 111 at the end. The index is the one stored in the item, which is why the
    // second item gives 2.
    EXPECT_EQ(DropPosition(Row, c.x, c.y, 200, 78, 2, M), c.expected) << c.name;
  }
}

TEST(CommandBarLayoutTest, DropOnABarWithoutRowsGoesToTheEndOfTheFirstRow) {
  EXPECT_EQ(DropPosition({}, 20, 20, 200, 42, 0, M), (TDropPosition{DropAtEnd, 4, 4}));
}

TEST(CommandBarLayoutTest, DropAtTheEndGoesBeforeThePopupsFirstItem) {
  // The last argument is the list index of the popup's first item. It takes the place of
  // DropAtEnd, which the same point gives without it, and leaves a drop before an item alone.
  EXPECT_EQ(DropPosition(Row, 150, 20, 200, 42, 1, M, 4).Index, 4);
  EXPECT_EQ(DropPosition(Row, 6, 20, 200, 42, 1, M, 4).Index, 0);
}

TEST(CommandBarLayoutTest, MovingAnItemToItsOwnPlaceIsRefused) {
  // A target counts positions before the item is taken out, so moving 2 to 2 or to 3 changes
  // nothing, while 4 puts it behind 13. For a command from the available list the source is an
  // index into that other list, so 0 to 1 is a real change.
  const struct {
    bool fromList;
    int32_t source, target;
    bool changes;
    std::vector<int32_t> after;
  } cases[] = {
      {false, 2, 2, false, {}},
      {false, 2, 3, false, {}},
      {false, 2, 4, true, {10, 11, 13, 12, 14}},
      {false, 2, 1, true, {10, 12, 11, 13, 14}},
      {false, 2, DropAtEnd, true, {10, 11, 13, 14, 12}},
      {false, 4, DropAtEnd, false, {}},
      {true, 0, 1, true, {10, 99, 11, 12, 13, 14}},
      {true, 0, DropAtEnd, true, {10, 11, 12, 13, 14, 99}},
  };
  for (const auto& c : cases) {
    const std::string name = std::to_string(c.source) + " to " + std::to_string(c.target);
    EXPECT_EQ(DropChangesToolbar(c.fromList, c.source, c.target, 5), c.changes) << name;
    if (!c.changes) continue;
    std::vector<int32_t> list{10, 11, 12, 13, 14};
    EXPECT_TRUE(ApplyDrop(list, c.fromList ? 99 : list[size_t(c.source)], c.fromList, c.source, c.target)) << name;
    EXPECT_EQ(list, c.after) << name;
  }
}

TEST(CommandBarLayoutTest, ListChangesWithIndexesOutsideTheListChangeNothing) {
  std::vector<int32_t> list{10, 11};
  EXPECT_FALSE(ApplyDrop(list, 10, false, 5, 0));
  EXPECT_FALSE(ApplyDrop(list, 10, false, 0, 7));
  EXPECT_FALSE(ApplyDrop(list, 99, true, 0, -3));
  EXPECT_FALSE(RemoveDraggedOff(list, 2));
  EXPECT_FALSE(RemoveDraggedOff(list, -1));
  EXPECT_EQ(list, (std::vector<int32_t>{10, 11}));
  EXPECT_TRUE(RemoveDraggedOff(list, 0));
  EXPECT_EQ(list, (std::vector<int32_t>{11}));
}

TEST(CommandBarLayoutTest, ResizedRowsRoundHalfToEvenAndKeepOne) {
  // The line's offset from the bar's top: spacing + rows × (button + spacing).
  const struct {
    double rows;
    int32_t expected;
  } cases[] = {{2.4, 2}, {2.5, 2}, {3.5, 4}, {2.6, 3}, {0, 1}, {-1, 1}};
  for (const auto& c : cases) {
    // The cast drops the fraction, so 2.4 rows give 90 instead of 90.4, which still rounds to 2.
    // The two ties come out whole, 94 and 130, and reach RowsAtLine as exactly 2.5 and 3.5 rows.
    const auto offset = static_cast<int32_t>(4 + c.rows * 36);
    EXPECT_EQ(RowsAtLine(offset, M), c.expected) << c.rows;
  }
}

}  // namespace
}  // namespace tessarin
