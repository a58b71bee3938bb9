/*
 * Checks the ruler's scale, ticks, parts, hints and tab previews against expected pixel and twip
 * values. Tests on a whole page start from LetterModel, change a few fields and compute the
 * geometry; hit testing, hints and default tab ticks then take model and geometry together. The
 * geometry is a separate value that does not follow later changes of the model, so a change that
 * moves something calls for computing it again. Model lengths are twips and ruler positions
 * pixels, 15 twips to the pixel at 96 pixels an inch, so a position in the text lies at 116 +
 * twips / 15.
 */
#include "document/layout/RulerGeometry.h"

#include <gtest/gtest.h>

#include "foundation/TTabManager.h"

namespace tessarin {
namespace {

// US Letter at 100 % on a 96-dpi screen: the page runs from x 20 to 836 of the ruler, the text
// from 116 to 740; the band lies between y 5 and 18 of a 24-pixel ruler.
TRulerModel LetterModel() {
  TRulerModel model;
  model.Page.PageWidth = 12240;
  model.Page.PageHeight = 15840;
  model.Page.LeftMargin = model.Page.RightMargin = 1440;
  model.Page.TopMargin = model.Page.BottomMargin = 1440;
  model.Page.HeaderDistance = model.Page.FooterDistance = 720;
  // Has to agree with the page size above: 12240 / 15 = 816 pixels from 20 to 836, and 15840 / 15
  // = 1056 from 10 to 1066.
  model.PageRect = {20, 10, 836, 1066};
  model.Unit = 1;
  model.Columns.ColumnCount = 1;
  model.Columns.EqualWidth = 1;
  return model;
}

TRulerGeometry Horizontal(const TRulerModel& model) { return ComputeRulerGeometry(model, false, 24, TRulerMetrics{}); }
TRulerGeometry Vertical(const TRulerModel& model) { return ComputeRulerGeometry(model, true, 24, TRulerMetrics{}); }

// Uses the same default metrics as Horizontal and Vertical; with others the hit areas would no
// longer match the geometry.
TRulerPart PartAt(const TRulerModel& model, const TRulerGeometry& g, int32_t x, int32_t y) {
  return RulerHitTest(model, g, TRulerMetrics{}, {x, y}).Part;
}

// Cuts each UTF-16 unit down to a char, which keeps the text intact only for ASCII, as in the
// hints expected here.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// For inches MajorStep counts hundredths: 100 puts a number at every inch, 200 at every second
// one. Divisions splits that step, so 200 with 2 divisions leaves one tick between two numbers, at
// the odd inch.
TEST(RulerGeometryTest, MajorStepDoublesAndMinorDivisionsShrinkWithTheZoom) {
  const struct {
    int32_t unit, ppi, major, divisions;
  } cases[] = {
      {1, 96, 100, 8},    // an inch in eighths
      {1, 14, 200, 2},    // 12..16 pixels an inch: numbers every two inches, ticks at odd inches
      {1, 12, 200, 2},
      {1, 11, 200, 1},    // half an inch below 6 pixels: no minor ticks
      {0, 96, 100, 4},
      {0, 48, 100, 2},
      {2, 96, 3600, 6},
      {3, 96, 600, 6},
      {4, 96, 2000, 10},
      {4, 10, 8000, 1},
      {9, 96, 2000, 10},  // unknown units count as millimetres
  };
  for (const auto& c : cases) {
    const TRulerScale scale = ComputeRulerScale(c.unit, c.ppi);
    EXPECT_EQ(scale.MajorStep, c.major) << "unit " << c.unit << " ppi " << c.ppi;
    EXPECT_EQ(scale.Divisions, c.divisions) << "unit " << c.unit << " ppi " << c.ppi;
  }
  EXPECT_GT(ComputeRulerScale(1, 0).MajorStep, 0);  // a zero zoom does not loop
}

TEST(RulerGeometryTest, InchTicksNumberWholeInchesAndLengthenTheHalfInch) {
  const TRulerMetrics m;
  // The scale has its zero at 100 and runs 288 pixels forward and none back. Zero gets no tick but
  // the far end does, so three inches in eighths make 24 ticks, and ticks[7] is the first number.
  const auto ticks = RulerTicks(ComputeRulerScale(1, 96), 1, 96, 100, 3 * 96, 0, m);
  ASSERT_EQ(ticks.size(), 24u);
  std::vector<int32_t> numbers;
  // A length of 0 marks a place that carries a number instead of a tick line.
  for (const TRulerTick& t : ticks)
    if (t.Length == 0) numbers.push_back(t.Number);
  EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(ticks[7].Pos, 196);  // 1"
  EXPECT_EQ(ticks[3].Pos, 148);  // ½"
  EXPECT_EQ(ticks[3].Length, m.MidTickLength);
  EXPECT_EQ(ticks[1].Length, m.MinorTickLength);
}

TEST(RulerGeometryTest, CoarseInchScaleCountsInTwosAndMarksOddInches) {
  const TRulerMetrics m;
  // Six inches of 14 pixels with a division at each inch: the odd inches get the longer tick, the
  // even ones their number.
  const auto ticks = RulerTicks(ComputeRulerScale(1, 14), 1, 14, 0, 6 * 14, 0, m);
  ASSERT_EQ(ticks.size(), 6u);
  EXPECT_EQ(ticks[0].Length, m.MidTickLength);  // 1"
  EXPECT_EQ(ticks[1].Number, 2);
  EXPECT_EQ(ticks[3].Number, 4);
  EXPECT_EQ(ticks[5].Number, 6);
  // With a single division per step only the numbered places remain, so no entry may have a
  // length.
  for (const TRulerTick& t : RulerTicks(ComputeRulerScale(1, 11), 1, 11, 0, 100, 0, m))
    EXPECT_EQ(t.Length, 0) << "no minor ticks at " << t.Pos;
}

TEST(RulerGeometryTest, ScaleRunsBackIntoTheMarginCountingUp) {
  // Nothing forward and 96 pixels back from zero at 200: the number at 200 - 96 = 104 is 1, not
  // -1, and the end of the run is included here as well.
  const auto ticks = RulerTicks(ComputeRulerScale(1, 96), 1, 96, 200, 0, 96, TRulerMetrics{});
  ASSERT_FALSE(ticks.empty());
  EXPECT_EQ(ticks.back().Pos, 104);
  EXPECT_EQ(ticks.back().Number, 1);
}

TEST(RulerGeometryTest, HorizontalPartsAndTheirPriority) {
  TRulerModel model = LetterModel();
  model.Tabs = {PackTabStop(1440, 0, 0)};
  // 720 twips are 48 pixels, so the left indent stands at 116 + 48 = 164. The first line indent is
  // relative to it and not set, so both markers share that x and only y tells them apart.
  model.Format[ParValue::LeftIndent] = 720;
  const TRulerGeometry g = Horizontal(model);
  EXPECT_EQ(g.TextPart, (TRect{116, 5, 740, 18}));
  const struct {
    int32_t x, y;
    TRulerPart part;
  } cases[] = {
      {10, 10, TRulerPart::TabSelector},   {50, 10, TRulerPart::LeftMargin},
      {112, 10, TRulerPart::LeftMargin},   {114, 10, TRulerPart::LeftMarginEdge},
      {300, 10, TRulerPart::TextPart},     {300, 21, TRulerPart::TextSpan},
      {742, 7, TRulerPart::RightMarginEdge}, {800, 10, TRulerPart::RightMargin},
      {164, 7, TRulerPart::FirstIndent},   {164, 11, TRulerPart::FirstIndent},  // overlaps the triangle
      {164, 15, TRulerPart::LeftIndent},   {164, 20, TRulerPart::LeftIndentBox},
      {741, 15, TRulerPart::RightIndent},  // over the right margin edge strip
      {214, 16, TRulerPart::TabStop},      {20, 2, TRulerPart::TabSelector},
  };
  for (const auto& c : cases) EXPECT_EQ(PartAt(model, g, c.x, c.y), c.part) << c.x << "," << c.y;
  // The stop stands at 116 + 96 = 212. Offset is how far the pointer is from it, here 214 - 212 =
  // 2.
  const TRulerHit tab = RulerHitTest(model, g, TRulerMetrics{}, {214, 16});
  EXPECT_EQ(tab.Index, 0);
  EXPECT_EQ(tab.Offset, 2);
}

TEST(RulerGeometryTest, OnlyRowEndsHideIndentsAndTabs) {
  TRulerModel model = LetterModel();
  model.Tabs = {PackTabStop(1440, 0, 0)};
  model.Format[ParValue::LeftIndent] = 720;
  model.OnlyRowEnds = true;
  const TRulerGeometry g = Horizontal(model);
  // The same points hit the first line indent and the tab stop in the test above; with the flag
  // set they fall through to the text part.
  EXPECT_EQ(PartAt(model, g, 164, 7), TRulerPart::TextPart);
  EXPECT_EQ(PartAt(model, g, 214, 16), TRulerPart::TextPart);
  EXPECT_TRUE(DefaultTabTicks(model, g, TRulerMetrics{}).size() > 0);  // the grid stays
}

TEST(RulerGeometryTest, DraftViewsHaveNoMarginAreas) {
  TRulerModel model = LetterModel();
  model.ViewMode = 1;
  model.DraftMargin = 30;
  const TRulerGeometry g = Horizontal(model);
  EXPECT_EQ(g.TextStart, 50);
  // Page start, the draft margin of 30 on both sides, and the text width of 9360 / 15 = 624.
  EXPECT_EQ(g.PageEnd, 20 + 60 + 624);
  EXPECT_EQ(PartAt(model, g, 30, 10), TRulerPart::None);
  EXPECT_EQ(g.ScaleBackward, 0);
}

// The gap runs from 116 + 4320 / 15 = 404 to 404 + 1440 / 15 = 500. Its edge strips reach outwards
// into the columns: 402 and 501 hit them, while 405 and 499 already belong to the gap. The grip
// sits in the middle, at 452.
TEST(RulerGeometryTest, ColumnGapsSplitIntoEdgesGripAndMiddle) {
  TRulerModel model = LetterModel();
  model.Columns.ColumnCount = 2;
  model.Columns.EqualWidth = 0;
  model.Columns.Columns[0].Width = 4320;  // 3"
  model.Columns.Columns[0].Spacing = 1440;
  model.Columns.Columns[1].Width = 2880;
  model.CurrentColumn = 1;
  model.Format[ParValue::LeftIndent] = 720;  // keeps the markers off the gap
  const TRulerGeometry g = Horizontal(model);
  ASSERT_EQ(g.ColumnGaps.size(), 1u);
  EXPECT_EQ(g.ColumnGaps[0].Rect.Left, 116 + 288);
  EXPECT_EQ(g.ColumnGaps[0].Rect.Right, 116 + 384);
  EXPECT_EQ(g.Zero, 116 + 384);  // the scale starts at the caret's column
  const struct {
    int32_t x;
    TRulerPart part;
  } cases[] = {{402, TRulerPart::ColumnGapLeft}, {405, TRulerPart::ColumnGap}, {452, TRulerPart::ColumnGapGrip},
               {499, TRulerPart::ColumnGap}, {501, TRulerPart::ColumnGapRight}};
  for (const auto& c : cases) {
    const TRulerHit hit = RulerHitTest(model, g, TRulerMetrics{}, {c.x, 8});
    EXPECT_EQ(hit.Part, c.part) << c.x;
    // A gap is reported under the column before it, whichever of its parts is hit.
    EXPECT_EQ(hit.Column, 0) << c.x;
  }
  // With equal widths the spacing comes from the common field, and the middle of the gap has no
  // grip.
  model.Columns.EqualWidth = 1;
  model.Columns.Spacing = 1440;
  const TRulerGeometry equal = Horizontal(model);
  const TRect gap = equal.ColumnGaps[0].Rect;
  EXPECT_EQ(PartAt(model, equal, (gap.Left + gap.Right) / 2, 8), TRulerPart::ColumnGap);
}

// Cell edges are text edges in twips from the text start. The first gap runs from 2772 to 2988,
// which rounds to pixels 185 and 199. Indents and tabs count from OriginShift: the indent at (2988
// + 720) / 15 = 247 and the stop at (2988 + 1440) / 15 = 295.
TEST(RulerGeometryTest, TableCellPlacesMarkersFromTheCellEdgeAndShadesTheGaps) {
  TRulerModel model = LetterModel();
  model.CellEdges = {{108, 2772}, {2988, 5652}, {5868, 8532}};
  model.OriginShift = 2988;
  model.Tabs = {PackTabStop(1440, 0, 0)};
  model.Format[ParValue::LeftIndent] = 720;
  const TRulerGeometry g = Horizontal(model);
  ASSERT_EQ(g.CellGaps.size(), 2u);
  EXPECT_EQ(g.CellGaps[0], (TRect{116 + 185, 5, 116 + 199, 18}));
  EXPECT_EQ(RulerIndentX(model, g, 720), 116 + 247);
  EXPECT_EQ(PartAt(model, g, 116 + 247, 15), TRulerPart::LeftIndent);
  EXPECT_EQ(PartAt(model, g, 116 + 190, 8), TRulerPart::CellGap);
  EXPECT_EQ(PartAt(model, g, 116 + 295, 16), TRulerPart::TabStop);
  // The second gap, from 5652 to 5868, covers pixels 377 to 391.
  EXPECT_EQ(RulerHitTest(model, g, TRulerMetrics{}, {116 + 380, 8}).Index, 1);
}

TEST(RulerGeometryTest, VerticalPartsFollowTheEditedHeaderOrFooter) {
  TRulerModel model = LetterModel();
  const TRulerGeometry g = Vertical(model);
  const struct {
    int32_t y;
    TRulerPart part;
  } cases[] = {{20, TRulerPart::TopMargin}, {104, TRulerPart::TopMarginEdge}, {300, TRulerPart::TextPart},
               {971, TRulerPart::BottomMarginEdge}, {1000, TRulerPart::BottomMargin}};
  for (const auto& c : cases) EXPECT_EQ(PartAt(model, g, 10, c.y), c.part) << c.y;
  model.HeaderFooter = TRulerHeaderFooter::Header;
  // While the header is edited the text begins at the header distance, 720 twips or 48 pixels
  // below the page's top, instead of at the top margin. The footer mirrors this at the bottom.
  EXPECT_EQ(Vertical(model).TextStart, 10 + 48);
  model.HeaderFooter = TRulerHeaderFooter::Footer;
  EXPECT_EQ(Vertical(model).TextEnd, 1066 - 48);
  model.HideWhiteSpace = true;
  EXPECT_EQ(PartAt(model, Vertical(model), 10, 20), TRulerPart::None);
}

TEST(RulerGeometryTest, HintsNameThePartWithItsValue) {
  TRulerModel model = LetterModel();
  model.Tabs = {PackTabStop(1440, 0, 0)};
  model.Format[ParValue::FirstIndent] = -360;
  const TRulerGeometry g = Horizontal(model);
  // Only the tab stop hint needs an index, to look up its position; the other parts pass -1.
  const auto hint = [&](TRulerPart part, int32_t index = -1) {
    return Narrow(RulerHint(model, g, {part, 0, 0, index}, std::nullopt, '.'));
  };
  EXPECT_EQ(hint(TRulerPart::TabSelector), "Tab selector switch");
  EXPECT_EQ(hint(TRulerPart::LeftMargin), "Page left margin (1\")");
  // A negative first line indent changes the wording and is shown without its sign: 360 / 1440 =
  // 0.25.
  EXPECT_EQ(hint(TRulerPart::FirstIndent), "First line outdent (0.25\")");
  EXPECT_EQ(hint(TRulerPart::TabStop, 0), "Tab position (1\")");
  EXPECT_EQ(hint(TRulerPart::TextPart), "");
  // The text part has a hint only when a preview position is passed: 2160 twips are 1.5 inches.
  EXPECT_EQ(Narrow(RulerHint(model, g, {TRulerPart::TextPart}, 2160, '.')), "Add new tab position: 1.5\"");
  EXPECT_EQ(hint(TRulerPart::ColumnGapGrip), "Resize columns");
  // g is still the geometry of the body text; the hints follow the model, so the top margin now
  // shows the header distance and the bottom margin has no text.
  model.HeaderFooter = TRulerHeaderFooter::Header;
  EXPECT_EQ(hint(TRulerPart::TopMargin), "Top margin (0.5\")");
  EXPECT_EQ(hint(TRulerPart::BottomMargin), "");
}

TEST(RulerGeometryTest, MixedIndentIsShownAtTheFirstParagraphsValueWithANote) {
  TRulerModel model = LetterModel();
  // UndefValue stands for paragraphs that differ. The marker then takes the value from
  // FirstFormat, 1440 twips, which puts it at 116 + 96 = 212.
  model.Format[ParValue::LeftIndent] = UndefValue;
  model.FirstFormat[ParValue::LeftIndent] = 1440;
  const TRulerGeometry g = Horizontal(model);
  EXPECT_TRUE(ShownIndent(model, ParValue::LeftIndent).Mixed);
  EXPECT_EQ(PartAt(model, g, 212, 15), TRulerPart::LeftIndent);
  EXPECT_EQ(Narrow(RulerHint(model, g, {TRulerPart::LeftIndent}, std::nullopt, ',')),
            "Left indent (1\") (selected paragraphs have not the same value of left indent each)");
}

TEST(RulerGeometryTest, MirroredMarginsNameInsideAndOutsideByPage) {
  TRulerModel model = LetterModel();
  model.Page.MirrorMargins = 1;
  model.Page.LeftMargin = 1800;
  // The page index counts from 0, so 1 is an even page: its sides are swapped and the left margin
  // takes the 1440 of the right one.
  model.Page = PageParamsForPage(model.Page, 1);  // page 2
  EXPECT_EQ(model.Page.LeftMargin, 1440);
  model.PageIndex = 1;
  const TRulerGeometry g = Horizontal(model);
  EXPECT_EQ(Narrow(RulerHint(model, g, {TRulerPart::LeftMargin}, std::nullopt, '.')), "Page outside margin (1\")");
  EXPECT_EQ(Narrow(RulerHint(model, g, {TRulerPart::RightMarginEdge}, std::nullopt, '.')),
            "Change page inside margin");
  // The margins stay swapped, so the value remains 1 inch; the page index alone turns "outside"
  // into "inside".
  model.PageIndex = 0;
  EXPECT_EQ(Narrow(RulerHint(model, g, {TRulerPart::LeftMargin}, std::nullopt, '.')), "Page inside margin (1\")");
}

TEST(RulerGeometryTest, TabPreviewOnlyWhereNoTabStands) {
  TRulerModel model = LetterModel();
  model.Tabs = {PackTabStop(1440, 0, 0)};
  const TRulerGeometry g = Horizontal(model);
  // Rounds to the nearest multiple of 180 twips: 50 pixels are 750 twips, and (750 + 90) / 180
  // gives 4, so 720. At 96 pixels the result is 1440, where a stop already stands.
  const auto grid = [](int32_t twips) { return (twips + 90) / 180 * 180; };
  EXPECT_EQ(RulerTabPreview(model, g, {116 + 50, 10}, grid), 720);
  EXPECT_EQ(RulerTabPreview(model, g, {116 + 96, 10}, grid), std::nullopt);  // the stop itself
  EXPECT_EQ(RulerTabPreview(model, g, {60, 10}, grid), std::nullopt);       // in the margin
  // Takes twips without rounding. The start of the text is excluded, its end at 9360 is included.
  EXPECT_EQ(RulerTabPreviewAt(model, g, 0), std::nullopt);
  EXPECT_EQ(RulerTabPreviewAt(model, g, 9360), 9360);
  EXPECT_EQ(RulerTabPreviewAt(model, g, 9361), std::nullopt);
}

TEST(RulerGeometryTest, DefaultTabTicksFollowTheLastStopAndNeedRoom) {
  TRulerModel model = LetterModel();
  model.Tabs = {PackTabStop(2000, 0, 0)};
  const TRulerGeometry g = Horizontal(model);
  const auto ticks = DefaultTabTicks(model, g, TRulerMetrics{});
  ASSERT_FALSE(ticks.empty());
  EXPECT_EQ(ticks.front(), 116 + 144);  // 2160 twips, the first multiple after 2000
  EXPECT_EQ(ticks.back(), 116 + 624);
  // At 10 pixels an inch 720 twips shrink to 5 pixels, too close together for the ticks.
  model.ZoomedPpiX = 10;
  EXPECT_TRUE(DefaultTabTicks(model, Horizontal(model), TRulerMetrics{}).empty());
}

// At 144 dpi sizes grow by half, then rounding and parity decide: the band of 13 becomes 19.5 and
// so 20, while an indent marker of 9 becomes 13.5 and has to end up odd, which gives it a middle
// pixel.
TEST(RulerGeometryTest, ScaledMetricsKeepMarkerWidthsOddOrEven) {
  const TRulerMetrics m = ScaleRulerMetrics(144);
  EXPECT_EQ(m.IndentWidth % 2, 1);
  EXPECT_EQ(m.BandHeight, 20);
  EXPECT_EQ(m.TabWidth[1] % 2, 0);
  EXPECT_EQ(m.TabStem[2], m.TabWidth[2] - 2);
  EXPECT_EQ(m.TabWidth[4], 2);
  EXPECT_EQ(ScaleRulerMetrics(96).IndentWidth, 9);
}

TEST(RulerGeometryTest, RefreshComparesOnlyWhatEachRulerShows) {
  const TRulerModel a = LetterModel();
  TRulerModel b = a;
  b.ScrollY = 400;
  EXPECT_FALSE(HorizontalRulerDiffers(a, b));
  EXPECT_TRUE(VerticalRulerDiffers(a, b));
  // Starts from a again, so that each comparison sees a single difference.
  b = a;
  b.Format[ParValue::LeftIndent] = 360;
  EXPECT_TRUE(HorizontalRulerDiffers(a, b));
  EXPECT_FALSE(VerticalRulerDiffers(a, b));
}

TEST(RulerGeometryTest, ColumnExtentIsTheWholeTextWithoutAColumn) {
  TRulerModel model = LetterModel();
  // Set to -1 so that a value the call leaves unwritten shows up.
  int32_t x = -1, rest = -1, width = -1;
  GetColumnExtent(model, Horizontal(model), x, rest, width);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(rest, 0);
  EXPECT_EQ(width, 9360);
  model.Columns.ColumnCount = 2;
  model.Columns.Spacing = 720;
  model.CurrentColumn = 0;
  GetColumnExtent(model, Horizontal(model), x, rest, width);
  EXPECT_EQ(x, 0);
  // (9360 - 720) / 2 = 4320 twips. The rest below is in pixels instead: the text's 624 less the
  // column's 288.
  EXPECT_EQ(width, 4320);
  EXPECT_EQ(rest, 624 - 288);
}

}  // namespace
}  // namespace tessarin
