/*
 * Checks the arithmetic behind the control board's pages: mapping stored codes to page indexes,
 * keeping the mask of hidden pages usable, and sizing the toolbar and the selector grid. A set bit
 * in the mask hides the page of that index, and at least one available page has to stay shown.
 */
#include "ui/controlboard/ControlBoardPages.h"

#include <gtest/gtest.h>

namespace tessarin::test {
namespace {

TEST(ControlBoardPagesTest, StoredCodesMapBackToTheirPages) {
  for (int32_t page = 0; page < BoardPageCount; ++page)
    EXPECT_EQ(PageIndexFromSetting(BoardPages()[size_t(page)].Code), page) << "page " << page;
  EXPECT_EQ(PageIndexFromSetting(9), 6);  // Reveal formatting is stored as 9
  // 255 is the answer for a code that belongs to no page, and IsPageHidden treats that index as
  // not hidden.
  EXPECT_EQ(PageIndexFromSetting(10), 255);
  EXPECT_EQ(PageIndexFromSetting(-1), 255);
}

TEST(ControlBoardPagesTest, ToolbarWidthHoldsSevenButtons) {
  // Each button takes 32 + 4 = 36, so the width is 252 + 4 + 2 = 258.
  EXPECT_EQ(GetControlBoardToolbarWidth(32, 4), 7 * 36 + 4 + 2);
}

TEST(ControlBoardPagesTest, MaskKeepsOnePageAndIgnoresHighIndexes) {
  uint16_t mask = 0x3FF;
  KeepOneControlBoardTabEnabled(mask);
  // With all ten pages hidden, bit 0 is cleared and the first page comes back.
  EXPECT_EQ(mask, 0x3FE);
  mask = 0x3FE;
  KeepOneControlBoardTabEnabled(mask);
  EXPECT_EQ(mask, 0x3FE) << "a mask with a shown page stays";
  // Bit 15 is the last the mask has, so higher indexes count as not hidden.
  EXPECT_TRUE(IsPageHidden(0x8000, 15));
  EXPECT_FALSE(IsPageHidden(0xFFFF, 16));
  EXPECT_FALSE(IsPageHidden(0xFFFF, 255));
}

TEST(ControlBoardPagesTest, TogglingPagesMovesOffAHiddenCurrentPage) {
  const uint16_t all = 0x3FF;
  const struct {
    const char* name;
    uint16_t mask, available;
    int32_t current, page;
    uint16_t maskAfter;
    // The page to switch to, or -1 to stay. In the last case hiding page 4 turns 0x004 into 0x014,
    // which hides both available pages. Page 2 is then brought back, leaving 0x010.
    int32_t show;
  } cases[] = {
      {"hiding another page keeps the current one", 0, all, 4, 2, 0x004, -1},
      {"hiding the current page moves to the first shown", 0x001, all, 4, 4, 0x011, 1},
      {"the first shown page skips pages this version lacks", 0, 0x014, 4, 4, 0x010, 2},
      {"showing a hidden page makes it current", 0x010, all, 0, 4, 0, 4},
      {"hiding the last shown page brings the first back", 0x3FE, all, 0, 0, 0x3FE, -1},
      {"hiding the last shown page when it is not the first", 0x3EF, all, 4, 4, 0x3FE, 0},
      {"pages this version lacks do not count as shown", 0x004, 0x014, 4, 4, 0x010, 2},
  };
  for (const auto& c : cases) {
    uint16_t mask = c.mask;
    const TPageToggle toggle = TogglePageHidden(mask, c.available, c.current, c.page);
    EXPECT_EQ(mask, c.maskAfter) << c.name;
    EXPECT_EQ(toggle.ShowPage, c.show) << c.name;
  }
}

TEST(ControlBoardPagesTest, SelectorRowsAreAsEvenAsTheWidthAllows) {
  const int32_t button = 32;
  const int32_t gap = 4;
  const auto widthFor = [&](int32_t perRow) { return perRow * (button + gap) + gap + 2; };
  const struct {
    // Rows come first and the buttons are then spread over them: 10 buttons with room for 7 need 2
    // rows, so 5 go in each. Without room for even one button, there is still one per row.
    int32_t buttons, perRowRoom, perRow, rows;
  } cases[] = {{7, 3, 3, 3}, {7, 4, 4, 2}, {10, 7, 5, 2}, {1, 7, 1, 1}, {3, 0, 1, 3}};
  for (const auto& c : cases) {
    const TSelectorGrid grid = ComputeSelectorGrid(c.buttons, widthFor(c.perRowRoom), button, gap);
    EXPECT_EQ(grid.PerRow, c.perRow) << c.buttons << " buttons, room for " << c.perRowRoom;
    EXPECT_EQ(grid.Rows, c.rows) << c.buttons << " buttons, room for " << c.perRowRoom;
  }
  EXPECT_EQ(ComputeSelectorGrid(0, 300, button, gap).Rows, 0);
}

}  // namespace
}  // namespace tessarin::test
