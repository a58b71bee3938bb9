/*
 * Checks how broken lines are turned into whole pixels at a zoom, and how those pixels serve
 * clicks, column selection and line height. The first tests feed ComputeScreenWidths directly; the
 * fixture tests break a paragraph, change the zoom and query the same line again without breaking
 * it anew. Positions are eighths of a pixel at 100 %, so a pixel position is position * zoom /
 * 800. Stored widths belong to one zoom, so a measuring call comes before they are read.
 */
#include "document/layout/ScreenMeasure.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "document/layout/LineLayoutFixture.h"

namespace tessarin::test {
namespace {

std::vector<int32_t> ScreenWidths(const std::vector<int32_t>& positions, const std::vector<uint8_t>& codes,
                                  const std::vector<int32_t>& direct, int32_t horzZoom, int32_t zoom) {
  std::vector<int32_t> widths(codes.size());
  ComputeScreenWidths(positions.data(), codes.data(), direct.data(), int32_t(codes.size()), horzZoom, zoom,
                      widths.data());
  return widths;
}

TEST(ScreenWidthsTest, HalfPixelsAreHandedOutSoThatTheLineNeverDrifts) {
  // Characters of 7.5 pixels: whole pixels alternate 7 and 8.
  const int32_t count = 12;
  std::vector<int32_t> positions;
  for (int32_t k = 0; k <= count; ++k) positions.push_back(60 * k);
  const std::vector<uint8_t> codes(count, 'a');
  const std::vector<int32_t> widths = ScreenWidths(positions, codes, std::vector<int32_t>(count, 8), 100, 100);
  EXPECT_EQ(widths, (std::vector<int32_t>{7, 8, 7, 8, 7, 8, 7, 8, 7, 8, 7, 8}));
  int32_t x = 0;
  for (int32_t k = 0; k < count; ++k) {
    x += widths[size_t(k)];
    // 8 * x brings the pixels into the unit of the positions; a tolerance of 8 is one pixel at any
    // point of the line.
    EXPECT_LE(std::abs(8 * x - positions[size_t(k + 1)]), 8) << "after " << k + 1;
  }
}

// The tab takes whatever is left up to its stop: at 150 % the stop is at 384 * 150 / 800 = 72, and
// 72 - 12 = 60. At 75 % it is at 36, which leaves 30 after a character of 6.
TEST(ScreenWidthsTest, TabsEndExactlyAtTheirStops) {
  const std::vector<int32_t> positions{0, 64, 384, 448};
  const std::vector<uint8_t> codes{'a', PlainCode::Tab, 'b'};
  EXPECT_EQ(ScreenWidths(positions, codes, {12, 0, 12}, 150, 150), (std::vector<int32_t>{12, 60, 12}));
  EXPECT_EQ(ScreenWidths(positions, codes, {5, 0, 5}, 75, 75), (std::vector<int32_t>{6, 30, 6}));
}

// 81 eighths round to 10 pixels. Against a direct measure of 8 that is two too many, so one is
// taken off; against 10 it stays.
TEST(ScreenWidthsTest, AWidthFarAboveTheDirectMeasureLosesAPixel) {
  EXPECT_EQ(ScreenWidths({0, 81}, {'a'}, {8}, 100, 100), (std::vector<int32_t>{9}));
  EXPECT_EQ(ScreenWidths({0, 81}, {'a'}, {10}, 100, 100), (std::vector<int32_t>{10}));
  EXPECT_EQ(ScreenWidths({0, 81}, {'a'}, {8}, 100, 150), (std::vector<int32_t>{10}))
      << "only where both directions share the zoom";
}

class TScreenMeasureTest : public TLineLayoutTest {
protected:
  void Zoom(int32_t percent) { Doc().View().SetZoom(Doc().ViewHost(), percent); }
  static std::vector<int32_t> Widths(const TLine& line) {
    return std::vector<int32_t>(line.ScreenWidths(), line.ScreenWidths() + line.CharCount);
  }
};

TEST_F(TScreenMeasureTest, CharactersMapToPixelsAtEveryZoom) {
  Build("ab{tab}c{par}");
  Par().Format()[ParValue::LeftIndent] = 720;
  TLine& line = *Break(0, Chars(40)).Lines()[0];
  const std::vector<int32_t> positions = Positions(line);
  const int32_t height = line.Height;

  EXPECT_EQ(line.CharIndexToX(0), 48);
  EXPECT_EQ(line.CharIndexToX(2), 64);
  EXPECT_EQ(line.CharIndexToX(3), 96) << "the tab ends at the stop at 1440 twips";
  // The tab fills the way from 64 to the stop at 96, hence 32 pixels.
  EXPECT_EQ(Widths(line), (std::vector<int32_t>{8, 8, 32, 8, 8}));
  // One zoom sits in the upper 16 bits and one in the lower, so a change of either gives a
  // different key.
  EXPECT_EQ(line.MeasureKey, (100 << 16) | 100);

  Zoom(150);
  EXPECT_EQ(line.CharIndexToX(3), 96);
  EXPECT_EQ(Widths(line), (std::vector<int32_t>{12, 12, 48, 12, 12}));
  EXPECT_EQ(line.MeasureKey, (150 << 16) | 150);
  EXPECT_EQ(line.ScreenLeft, 48);

  Zoom(100);
  // The result is not needed; the call has the line measured at the new zoom before its widths are
  // read.
  line.CharIndexToX(0);
  EXPECT_EQ(Widths(line), (std::vector<int32_t>{8, 8, 32, 8, 8}));
  EXPECT_EQ(Positions(line), positions) << "measuring never changes the breaking results";
  EXPECT_EQ(line.Height, height);
}

TEST_F(TScreenMeasureTest, ALineOfOneTabReachesTheStopAtTheZoom) {
  Build("{tab}{par}");
  TLine& line = *Break(0, Chars(40)).Lines()[0];
  Zoom(150);
  line.CharIndexToX(0);
  EXPECT_EQ(line.ScreenWidths()[0], 72);
  Zoom(33);
  line.CharIndexToX(0);
  // The stop at 384 falls on 15.84 pixels, cut down to 15 by integer division.
  EXPECT_EQ(line.ScreenWidths()[0], 384 * 33 / 800);
}

TEST_F(TScreenMeasureTest, JustifiedSpacesKeepTheirWidthOnTheScreen) {
  Build("aa bb cc dddddd{par}");
  Par().Format()[ParValue::Alignment] = 3;
  TLine& line = *Break(0, Chars(10)).Lines()[0];
  line.CharIndexToX(0);
  // The line has room for 80 pixels and its text up to "cc" takes 64. The 16 left over go to the
  // two inner spaces, 8 each; the space at the end keeps its 8.
  EXPECT_EQ(Widths(line), (std::vector<int32_t>{8, 8, 16, 8, 8, 16, 8, 8, 8}));
  Zoom(200);
  line.CharIndexToX(0);
  EXPECT_EQ(Widths(line), (std::vector<int32_t>{16, 16, 32, 16, 16, 32, 16, 16, 16}));
}

TEST_F(TScreenMeasureTest, AClickFindsTheNearestBoundary) {
  Build("aaaa bbbb{par}");
  const TPar& par = Break(0, Chars(5));
  TLine& first = *par.Lines()[0];
  TLine& last = *par.Lines()[1];
  const struct { TLine* line; int32_t x, index; } cases[] = {
      {&first, -5, 0}, {&first, 3, 0}, {&first, 4, 1}, {&first, 5, 1}, {&first, 1000, 5},
      {&last, 1000, 4},  // never behind the paragraph mark
      {&last, 36, 4},    {&last, 31, 4}, {&last, 27, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(c.line->XToCharIndex(c.x), c.index) << c.x;
}

TEST_F(TScreenMeasureTest, ColumnSelectionTakesTheBoundariesNearestToTheDrag) {
  Build("abcdef{par}");
  TLine& line = *Break(0, Chars(20)).Lines()[0];
  // The drag may run either way. Ends halfway through a character move inwards: 12 goes up to
  // boundary 2 and 20 down to 2, which selects nothing. A drag without width gives 0, 0, and the
  // paragraph mark stays out of the widest one.
  const struct { int32_t x1, x2, first, last; } cases[] = {
      {27, 10, 1, 3}, {12, 20, 2, 2}, {0, 500, 0, 6}, {15, 15, 0, 0},
  };
  for (const auto& c : cases) {
    FWindow.DragX1 = c.x1;
    FWindow.DragX2 = c.x2;
    int32_t first = -1;
    int32_t last = -1;
    line.GetBlockSelectionRange(first, last);
    EXPECT_EQ(first, c.first) << c.x1 << ".." << c.x2;
    EXPECT_EQ(last, c.last) << c.x1 << ".." << c.x2;
  }
}

TEST_F(TScreenMeasureTest, PixelHeightReachesTheNextLineOfTheBox) {
  Build("abc{par}");
  TLine& line = *Break(0, Chars(20)).Lines()[0];
  EXPECT_EQ(line.GetPixelHeight(), 16);
  Zoom(150);
  EXPECT_EQ(line.GetPixelHeight(), 24);
  TLine next;
  next.Y = 600;  // 40 pixels at 100 %, 60 at 150 %
  int box = 0;
  // The address of a local int stands in for a box; it serves as an identity to compare and is no
  // real TBox.
  line.Box = reinterpret_cast<TBox*>(&box);
  line.IndexInBox = 3;
  FBoxes.NextLines[3] = &next;
  // Up to the top of the next line, 600 twips or 60 pixels at 150 %, rather than the line's own
  // 24.
  EXPECT_EQ(line.GetPixelHeight(), 60);
  // Freeing the line must also clear its entry in the box. The list is emptied next, so that the
  // paragraph keeps no pointer to the freed line.
  FreeLine(Par().Lines()[0]);
  Par().Lines().clear();
  EXPECT_EQ(FBoxes.Cleared, (std::vector<std::pair<TBox*, int32_t>>{{reinterpret_cast<TBox*>(&box), 3}}));
}

TEST_F(TScreenMeasureTest, ASelectedObjectIsFoundOnItsLine) {
  TDocPicture picture(nullptr);
  picture.FormatParams().Width = picture.FormatParams().Height = 240;
  FBuilder.Pars().Name("p", picture);
  Build("aaaa b{pic p}c{par}");
  const TPar& par = Break(0, Chars(5));
  ASSERT_EQ(LineTexts(par), "aaaa |b<10>c<2>");
  // The picture is character 6, and the range covers exactly that one. Starting at 5 takes in the
  // b as well, and then no object counts as selected.
  Doc().Selection().SetRange(0, 6, 0, 7);
  EXPECT_FALSE(par.Lines()[0]->HoldsSelectedObject());
  EXPECT_TRUE(par.Lines()[1]->HoldsSelectedObject());
  Doc().Selection().SetRange(0, 5, 0, 7);
  EXPECT_FALSE(par.Lines()[1]->HoldsSelectedObject());
}

}  // namespace
}  // namespace tessarin::test
