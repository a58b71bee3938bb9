/*
 * Checks the page geometry rules in twips: the default page, the limits put on a damaged record,
 * the place of each text column and the rescaling of unequal column widths. The helpers build
 * column settings and a page with a given text width, and tables of cases compare whole results.
 * Validation and fitting change their argument in place, so each case works on a copy.
 */
#include "document/layout/TPageParams.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace tessarin {

namespace {

TColumnSettings EqualColumns(int32_t count, int32_t spacing) {
  TColumnSettings columns;
  columns.ColumnCount = count;
  columns.EqualWidth = 1;
  columns.Spacing = spacing;
  return columns;
}

// Each pair is a width and the gap after it.
TColumnSettings UnequalColumns(std::initializer_list<std::pair<int32_t, int32_t>> entries) {
  TColumnSettings columns;
  columns.EqualWidth = 0;
  for (const auto& [width, spacing] : entries) {
    // ColumnCount doubles as the next free index, so it must start at zero and grow only after
    // both fields are written.
    columns.Columns[size_t(columns.ColumnCount)].Width = width;
    columns.Columns[size_t(columns.ColumnCount)].Spacing = spacing;
    ++columns.ColumnCount;
  }
  return columns;
}

TPageParams WithTextWidth(int32_t textWidth) {
  TPageParams params;
  // The defaults set TextWidth to 8640, so the wanted width has to be written after them.
  SetDefaultPageParams(params);
  params.TextWidth = textWidth;
  return params;
}

}  // namespace

TEST(TPageParamsTest, DefaultsAreUsLetterPortraitWithEverythingElseCleared) {
  TPageParams params;
  // Stale values go in first to show that the defaults also reset fields they give no value of
  // their own.
  params.Orientation = 1;
  params.MirrorMargins = 1;
  params.PageWidthZoomed = 999;
  SetDefaultPageParams(params);
  TPageParams expected;
  expected.PageWidth = 12240;
  expected.PageHeight = 15840;
  expected.LeftMargin = expected.RightMargin = 1800;
  expected.TopMargin = expected.BottomMargin = 1440;
  expected.HeaderDistance = expected.FooterDistance = 720;
  expected.TextWidth = 8640;
  EXPECT_EQ(params, expected);
}

TEST(TPageParamsTest, ValidationClampsPageMarginsAndHeaderDistances) {
  struct TCase {
    const char* name;
    TPageParams in;
    TPageParams out;
  };
  const auto make = [](int32_t w, int32_t h, int32_t l, int32_t r, int32_t t, int32_t b, int32_t hd, int32_t fd) {
    TPageParams p;
    p.PageWidth = w;
    p.PageHeight = h;
    p.LeftMargin = l;
    p.RightMargin = r;
    p.TopMargin = t;
    p.BottomMargin = b;
    p.HeaderDistance = hd;
    p.FooterDistance = fd;
    return p;
  };
  // Page sides stay within 1440 to 31680. The left and top margins are limited first, leaving 180
  // twips: on a side of 1440 they get at most 1260, and the opposite margin is left with 1440 -
  // 1260 - 180 = 0. Header and footer distances stop at 40 percent of the height, 15840 * 0.4 =
  // 6336.
  const TCase cases[] = {
      {"valid record unchanged", make(12240, 15840, 1800, 1800, 1440, 1440, 720, 720),
       make(12240, 15840, 1800, 1800, 1440, 1440, 720, 720)},
      {"page side limits", make(500, 40000, 0, 0, 0, 0, 0, 0), make(1440, 31680, 0, 0, 0, 0, 0, 0)},
      {"margins wider than the page", make(1440, 15840, 1800, 1800, 1440, 1440, 720, 720),
       make(1440, 15840, 1260, 0, 1440, 1440, 720, 720)},
      {"negative margins", make(12240, 15840, -5, -1, -100, -7, -3, -9), make(12240, 15840, 0, 0, 0, 0, 0, 0)},
      {"margins taller than the page", make(12240, 1440, 0, 0, 2000, 500, 0, 0), make(12240, 1440, 0, 0, 1260, 0, 0, 0)},
      {"header and footer within 40 percent", make(12240, 15840, 0, 0, 0, 0, 10000, 6337),
       make(12240, 15840, 0, 0, 0, 0, 6336, 6336)},
  };
  for (const auto& c : cases) {
    TPageParams params = c.in;
    ValidatePageParams(params);
    EXPECT_EQ(params, c.out) << c.name;
  }
}

TEST(TPageParamsTest, ColumnBoundsOfEqualAndUnequalColumns) {
  const TPageParams params = WithTextWidth(8640);
  // Bounds list the left edge, width, gap, and the start and end of the zone that includes half of
  // each neighbouring gap. Three equal columns are (8640 - 2 * 720) / 3 = 2400 wide, so the middle
  // one starts at 3120 and its zone runs from 2760 to 5880. Half of an odd gap rounds down: 501
  // gives 250 on both sides, so the zones end at 3250 and start at 3251.
  const struct { const char* name; TColumnSettings columns; int32_t index; TColumnBounds bounds; } cases[] = {
      {"middle of three equal", EqualColumns(3, 720), 1, {3120, 2400, 720, 2760, 5880}},
      {"first of three equal", EqualColumns(3, 720), 0, {0, 2400, 720, 0, 2760}},
      {"last of three equal", EqualColumns(3, 720), 2, {6240, 2400, 720, 5880, 8640}},
      {"gap limited to 70 percent", EqualColumns(2, 9000), 1, {7344, 1296, 6048, 4320, 8640}},
      {"unequal first", UnequalColumns({{3000, 501}, {4000, 300}, {1000, 0}}), 0, {0, 3000, 501, 0, 3250}},
      {"unequal middle", UnequalColumns({{3000, 501}, {4000, 300}, {1000, 0}}), 1, {3501, 4000, 300, 3251, 7651}},
      {"unequal last", UnequalColumns({{3000, 501}, {4000, 300}, {1000, 0}}), 2, {7801, 1000, 0, 7651, 8801}},
      {"one equal column spans the text", EqualColumns(1, 720), 0, {0, 8640, 0, 0, 8640}},
      {"no column count spans the text", EqualColumns(0, 720), 0, {0, 8640, 0, 0, 8640}},
  };
  for (const auto& c : cases) EXPECT_EQ(GetColumnBounds(c.columns, params, c.index), c.bounds) << c.name;
}

TEST(TPageParamsTest, FittingRescalesUnequalWidthsToTheTextWidth) {
  const TPageParams params = WithTextWidth(8640);
  // The gaps between columns are taken off before scaling: 8640 - 500 = 8140 is shared over 7000,
  // so 3000 becomes 3489 and 4000 becomes 4651. Rounding is not evened out: three widths of 2453
  // fill 7359 of 7360. Widths that add up to zero give no ratio to scale by.
  const struct { const char* name; TColumnSettings columns; std::vector<int32_t> widths; } cases[] = {
      {"each width rounded on its own", UnequalColumns({{3000, 500}, {4000, 700}}), {3489, 4651}},
      {"already fitting", UnequalColumns({{4000, 640}, {4000, 0}}), {4000, 4000}},
      {"last gap not counted", UnequalColumns({{2000, 640}, {2000, 640}, {2000, 9999}}), {2453, 2453, 2453}},
      {"single column untouched", UnequalColumns({{3000, 0}}), {3000}},
      {"widths without size untouched", UnequalColumns({{0, 500}, {0, 0}}), {0, 0}},
  };
  for (const auto& c : cases) {
    TColumnSettings columns = c.columns;
    FitColumnWidths(columns, params);
    for (size_t i = 0; i < c.widths.size(); ++i) EXPECT_EQ(columns.Columns[i].Width, c.widths[i]) << c.name << " column " << i;
  }
  TColumnSettings equal = EqualColumns(2, 720);
  // Equal columns take their width from the count and gap, so a stored width is left as it is.
  equal.Columns[0].Width = 100;
  FitColumnWidths(equal, params);
  EXPECT_EQ(equal.Columns[0].Width, 100);
}

}  // namespace tessarin
