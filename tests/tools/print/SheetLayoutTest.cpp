/*
 * Checks how document pages are arranged on a printed sheet. Most tests build pages with Letter,
 * let ChooseSheetLayout pick grid and orientation, and pass that layout on to the calls that turn,
 * scale and place a page; the cut-line test fills in a layout by hand instead. Page sizes and
 * margins are in twips, while placements come back in device pixels for the given dpi.
 */
#include "tools/print/SheetLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessarin {
namespace {

constexpr int32_t LetterWidth = 12240;
constexpr int32_t LetterHeight = 15840;

// At 1440 twips to the inch the sheet is 8.5 x 11 inches and the default margin one inch.
// Landscape swaps the two sides as well as setting the flag, so the two agree.
TPrintPage Letter(bool landscape = false, int32_t margin = 1440) {
  TPrintPage page;
  page.Width = landscape ? LetterHeight : LetterWidth;
  page.Height = landscape ? LetterWidth : LetterHeight;
  page.Landscape = landscape;
  page.LeftMargin = page.RightMargin = page.TopMargin = page.BottomMargin = margin;
  return page;
}

TEST(SheetLayoutTest, GridAndSheetOrientationGiveThePagesTheLargestScale) {
  const std::vector<TPrintPage> portrait(4, Letter());
  struct {
    int32_t choice;
    int32_t columns, rows;
    bool landscapeSheet;
  } const cases[] = {
      {0, 1, 1, false},  // one page: the page's own paper
      {1, 2, 1, true},   // two portrait pages side by side on a landscape sheet
      {2, 2, 2, false},
      {3, 3, 2, true},
      {4, 4, 2, true},
      {5, 4, 4, false},
  };
  for (const auto& c : cases) {
    // The choice is an index into PagesPerSheetCounts, not a number of pages. Choice 3 puts 3 x 2
    // cells of 5280 x 6120 on a landscape sheet, a scale of 0.386; the same grid on a portrait
    // sheet has cells 4080 wide and reaches only 0.333.
    const TSheetLayout layout = ChooseSheetLayout(c.choice, portrait, nullptr);
    EXPECT_EQ(layout.Columns, c.columns) << c.choice;
    EXPECT_EQ(layout.Rows, c.rows) << c.choice;
    EXPECT_EQ(layout.LandscapeSheet, c.landscapeSheet) << c.choice;
    EXPECT_EQ(layout.PagesPerSide, PagesPerSheetCounts[size_t(c.choice)]) << c.choice;
  }
}

TEST(SheetLayoutTest, FourLetterPagesSitAtHalfSizeCentredInTheirQuarters) {
  const std::vector<TPrintPage> pages(4, Letter());
  const TSheetLayout layout = ChooseSheetLayout(2, pages, nullptr);
  EXPECT_DOUBLE_EQ(CellScale(layout, pages[0]), 0.5);
  // 100 dpi: the sheet is 850 x 1100 pixels, each page 425 x 550.
  const TSlotPlacement first = PlaceSlot(layout, pages[0], 0, 100, 100, {0, 0}, 1100);
  // Slots count from 0, so slot 3 is the last quarter, one page width and one page height from the
  // corner.
  const TSlotPlacement fourth = PlaceSlot(layout, pages[0], 3, 100, 100, {0, 0}, 1100);
  EXPECT_EQ(first.Origin, (TPoint{0, 0}));
  EXPECT_EQ(fourth.Origin, (TPoint{425, 550}));
  EXPECT_EQ(first.SideRect, (TRect{0, 0, 850, 1100}));
  EXPECT_DOUBLE_EQ(first.Scale, 0.5);
}

TEST(SheetLayoutTest, LandscapePagesAmongPortraitOnesAreTurned) {
  const std::vector<TPrintPage> mixed{Letter(), Letter(true)};
  const TSheetLayout several = ChooseSheetLayout(2, mixed, nullptr);
  EXPECT_FALSE(IsRotated(several, mixed[0]));
  EXPECT_TRUE(IsRotated(several, mixed[1]));
  EXPECT_EQ(PageExtent(several, mixed[1]).Width, LetterWidth);
  const std::vector<TPrintPage> landscape(2, Letter(true));
  // Nothing is turned when all pages share one orientation, or when each page has a side of its
  // own.
  EXPECT_FALSE(IsRotated(ChooseSheetLayout(2, landscape, nullptr), landscape[0]));
  EXPECT_FALSE(IsRotated(ChooseSheetLayout(0, mixed, nullptr), mixed[1]));
}

TEST(SheetLayoutTest, MarginsInsideTheUnprintableAreaAskForExtraScale) {
  const std::vector<TPrintPage> pages{Letter(false, 1440)};
  const TSheetLayout layout = ChooseSheetLayout(0, pages, nullptr);
  EXPECT_DOUBLE_EQ(MarginScale(layout, pages[0], {360, 360, 360, 360}), 1.0);
  // A 180-twip margin where the printer needs 360: the page shrinks by 2 x 180 on 12240.
  TPrintPage narrow = Letter(false, 1440);
  narrow.LeftMargin = 180;
  EXPECT_NEAR(MarginScale(layout, narrow, {360, 360, 360, 360}), (12240.0 - 360) / 12240, 1e-9);
}

TEST(SheetLayoutTest, ExtraScaleCentresThePageOnTheSheet) {
  const std::vector<TPrintPage> pages{Letter()};
  TSheetLayout layout = ChooseSheetLayout(0, pages, nullptr);
  layout.ExtraScale = 0.9;
  const TSlotPlacement placed = PlaceSlot(layout, pages[0], 0, 100, 100, {0, 0}, 1100);
  // Half of a tenth of 850 x 1100 on each side; how a half rounds is free.
  EXPECT_NEAR(placed.Origin.X, 42.5, 0.5);
  EXPECT_EQ(placed.Origin.Y, 55);
  EXPECT_DOUBLE_EQ(placed.Scale, 0.9);
}

TEST(SheetLayoutTest, CutLinesRunBetweenSpreadsAndRows) {
  TSheetLayout layout;
  layout.Columns = layout.Rows = 4;
  layout.PagesPerSide = 16;
  const std::vector<TCutLine> sixteen = CutLines(layout, {0, 0, 800, 1000});
  ASSERT_EQ(sixteen.size(), 4u);  // one vertical in the middle, three horizontal
  EXPECT_EQ(sixteen[0].From, (TPoint{400, 0}));
  // The vertical line comes first, then the horizontals from the top: the last is at 3 x 1000 / 4.
  EXPECT_EQ(sixteen[3].From, (TPoint{0, 750}));
  layout.Columns = 2;
  layout.Rows = 1;
  layout.PagesPerSide = 2;
  // Two pages side by side are one spread, which is not cut.
  EXPECT_TRUE(CutLines(layout, {0, 0, 800, 1000}).empty());
  layout.Rows = 2;
  layout.PagesPerSide = 4;
  layout.ActualPaper = true;
  EXPECT_EQ(CutLines(layout, {0, 0, 800, 1000}).size(), 5u);  // the middle row and the four edges
}

}  // namespace
}  // namespace tessarin
