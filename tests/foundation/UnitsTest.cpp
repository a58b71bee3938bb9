/*
 * Checks the conversions between twips and display units, layout units and pixels, and the lookup
 * tables for paper sizes, colours and underlines. Most tests run a table of cases through a
 * function that works from its arguments alone. The short forms of the measuring functions are
 * different: they read the measurement unit from the global options and the separator from the
 * global locale, so their test sets both up and takes both down again.
 */
#include "foundation/Units.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/FormatRecords.h"
#include "foundation/StringUtils.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "platform/ILocale.h"

namespace tessarin {

namespace {

// Stands in for a document being remeasured, with fields a test can set; Active decides whether
// the zoom factors count at all.
class TFakeRemeasure : public IScreenRemeasure {
public:
  bool Active = true;
  int32_t Zoom = 100;
  int32_t HorzZoom = 100;
  bool Remeasuring() const override { return Active; }
  int32_t ZoomPercent() const override { return Zoom; }
  int32_t HorizontalZoom() const override { return HorzZoom; }
};

// Red sits in the lowest byte and blue in the highest, so comparing colours as numbers ranks them
// by blue first.
constexpr int32_t Rgb(int32_t r, int32_t g, int32_t b) { return r | g << 8 | b << 16; }

}  // namespace

TEST(UnitsTest, MulDivRoundsHalfAwayFromZeroAndFailsAsMinusOne) {
  // Halves go away from zero: 3 / 2 gives 2 and -3 / 2 gives -2. The product is formed in a wider
  // type, so INT32_MAX * 2 / 2 still works, while a result that does not fit or a zero divisor
  // gives -1. As -1 is also a valid result, callers cannot tell the two apart.
  const struct { int32_t a, b, c, result; } cases[] = {
      {3, 1, 2, 2},   {-3, 1, 2, -2}, {3, -1, 2, -2}, {5, 1, 4, 1},   {7, 1, 4, 2},
      {-7, 1, 4, -2}, {1, 1, 0, -1},  {INT32_MAX, 2, 1, -1}, {INT32_MAX, 2, 2, INT32_MAX}, {INT32_MIN, 1, 1, INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << " * " << c.b << " / " << c.c;
}

TEST(UnitsTest, TwipsConvertToHundredthsOfEachUnitAndBack) {
  // Units 0 to 4 are centimetres, inches, points, picas and millimetres, and an unknown unit such
  // as 9 counts as millimetres. Points and millimetres are rounded to tenths: 25 twips are 1.25
  // pt, which becomes 130 hundredths and comes back as 26 twips. The round trip is therefore not
  // exact for them.
  const struct { int32_t twips, measurements, hundredths, back; } cases[] = {
      {1440, 0, 254, 1440},  {1440, 1, 100, 1440}, {1440, 2, 7200, 1440}, {1440, 3, 600, 1440},
      {1440, 4, 2540, 1440}, {25, 2, 130, 26},     {1440, 9, 2540, 1440}, {-1440, 0, -254, -1440},
      {567, 0, 100, 567},    {7, 4, 10, 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TwipsToUnits(c.twips, c.measurements), c.hundredths) << c.twips << " in unit " << c.measurements;
    EXPECT_EQ(UnitsToTwips(c.hundredths, c.measurements), c.back) << c.hundredths << " in unit " << c.measurements;
  }
  EXPECT_EQ(TwipsToPixels96(1440), 96);
  // A pixel is 1440 / 96 = 15 twips, so 7 rounds down and 8 rounds up.
  EXPECT_EQ(TwipsToPixels96(7), 0);
  EXPECT_EQ(TwipsToPixels96(8), 1);
}

TEST(UnitsTest, FormatMeasurementKeepsHundredthsOrRoundsHalvesToEven) {
  // Points and millimetres are shown whole, with halves going to the even number: 50 twips are 2.5
  // pt and read 2, 70 are 3.5 pt and read 4. Rounding to tenths happens first: 765 twips are about
  // 13.49 mm, which becomes 13.5 and then 14. The other units keep up to two decimals and lose
  // trailing zeros.
  const struct { int32_t twips, measurements; char separator; const char* text; } cases[] = {
      {1440, 0, '.', "2.54 cm"}, {1440, 1, '.', "1\""},     {1440, 2, '.', "72 pt"},  {1440, 3, '.', "6 pi"},
      {1440, 4, '.', "25 mm"},   {1440, 7, '.', "25 mm"},   {1440, 0, ',', "2,54 cm"}, {720, 1, ',', "0,5\""},
      {50, 2, '.', "2 pt"},      {70, 2, '.', "4 pt"},      {709, 4, '.', "12 mm"},   {765, 4, '.', "14 mm"},
      {-360, 0, '.', "-0.64 cm"}, {0, 1, '.', "0\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatMeasurement(c.twips, c.measurements, c.separator), c.text) << c.twips << " in unit " << c.measurements;
}

TEST(UnitsTest, CurrentFormsUseTheMeasurementsOptionAndTheLocale) {
  TFakeLocale comma(',');
  SetStringLocale(&comma);
  CreateOptionsHolder();
  Options().General.Measurements = 3;
  EXPECT_EQ(FormatMeasurement(1680), "7 pi");
  // A pica is 240 twips, so 1500 / 240 = 6.25.
  EXPECT_EQ(FormatMeasurement(1500), "6,25 pi");
  EXPECT_EQ(TwipsToUnits(1440), 600);
  EXPECT_EQ(UnitsToTwips(600), 1440);
  EXPECT_EQ(GetUnitSuffix(), " pi");
  Options().General.Measurements = 0;
  EXPECT_EQ(FormatMeasurement(1440), "2,54 cm");
  FreeOptionsHolder();
  // The fake locale lives on this test's stack, so the global pointer has to be cleared before the
  // test returns.
  SetStringLocale(nullptr);
}

TEST(UnitsTest, LayoutUnitsAreEighthsWithoutRemeasuring) {
  // Non-negative values are multiplied by 8, negative ones also lose 7: -1 becomes -8 - 7 = -15.
  // The way back adds the 7 again and rounds to the nearest unit: -15 + 7 = -8 gives -1. This is
  // also why a lone -1 comes back as 1, since -1 + 7 = 6 rounds up to 8.
  const struct { int32_t value, to, from; } cases[] = {
      {-1, -15, 1}, {0, 0, 0},     {1, 8, 0},       {12, 96, 2},    {-15, -127, -1},
      {4, 32, 1},   {3, 24, 0},    {-4, -39, 0},    {-5, -47, 0},   {-12, -103, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToLayoutUnitsX(c.value, nullptr), c.to) << c.value;
    EXPECT_EQ(FromLayoutUnitsX(c.value, nullptr), c.from) << c.value;
    EXPECT_EQ(ToLayoutUnitsY(c.value, nullptr), c.to) << c.value;
    EXPECT_EQ(FromLayoutUnitsY(c.value, nullptr), c.from) << c.value;
  }
  TFakeRemeasure idle;
  idle.Active = false;
  idle.Zoom = 300;
  // A document that is not remeasuring is treated like none: 2 * 8 = 16, and the zoom of 300 has
  // no effect.
  EXPECT_EQ(ToLayoutUnitsX(2, &idle), 16);
  for (int32_t v = -100; v <= 100; ++v) ASSERT_EQ(FromLayoutUnitsX(ToLayoutUnitsX(v, nullptr), nullptr), v) << v;
  EXPECT_EQ(EighthsToUnits(11), 1);
  // This conversion drops the fraction towards zero, so -15 / 8 gives -1 and not -2.
  EXPECT_EQ(EighthsToUnits(-15), -1);
}

TEST(UnitsTest, RemeasuringScalesByTheDocumentsZoomFactors) {
  TFakeRemeasure doc;
  doc.Zoom = 150;
  doc.HorzZoom = 200;
  // X values follow Zoom and Y values follow HorzZoom: 10 becomes 10 * 150 / 100 = 15 in X and 10
  // * 200 / 100 = 20 in Y. Going back divides by the same factor, so 10 gives 6.67, rounded to 7,
  // and 5.
  const struct { int32_t value, toX, fromX, toY, fromY; } cases[] = {
      {10, 15, 7, 20, 5}, {3, 5, 2, 6, 2}, {5, 8, 3, 10, 3}, {0, 0, 0, 0, 0}, {-3, -5, -2, -7, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToLayoutUnitsX(c.value, &doc), c.toX) << c.value;
    EXPECT_EQ(FromLayoutUnitsX(c.value, &doc), c.fromX) << c.value;
    EXPECT_EQ(ToLayoutUnitsY(c.value, &doc), c.toY) << c.value;
    EXPECT_EQ(FromLayoutUnitsY(c.value, &doc), c.fromY) << c.value;
  }
}

TEST(UnitsTest, PaperSizesAreFoundInEitherOrientationWithin20Twips) {
  // Both sides must lie within 20 twips. 12260 x 15820 is exactly 20 off US Letter and matches,
  // 12265 x 15865 is 25 off and gives 35, the index for a custom size. A paper code of 0 does not
  // prove a custom size: 12472 x 17575 is found as envelope 28 and still has code 0.
  const struct { int32_t width, height, paper, envelope, code; } cases[] = {
      {12240, 15840, 0, -1, 1},  {15840, 12240, 0, -1, 1}, {12260, 15820, 0, -1, 1}, {12265, 15865, 35, -1, 0},
      {11905, 16838, 9, -1, 9},  {6236, 12472, 31, 31, 27}, {12472, 17575, 28, 28, 0}, {9978, 7087, 27, 27, 35},
      {5940, 13680, 14, 14, 20}, {-1, -1, 35, -1, 0},       {100, 100, 35, -1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindPaperSize(c.width, c.height), c.paper) << c.width << " x " << c.height;
    EXPECT_EQ(FindEnvelopeSize(c.width, c.height), c.envelope) << c.width << " x " << c.height;
    EXPECT_EQ(GetPaperCode(c.width, c.height), c.code) << c.width << " x " << c.height;
  }
}

TEST(UnitsTest, PaperSizeNamesSwapTheirDimensionsForLandscape) {
  // Indices outside the table, on either side, give the custom name as well.
  const struct { int32_t index; bool swap; const char* name; } cases[] = {
      {0, false, "US Letter, 8 1/2 x 11 in"},
      {0, true, "US Letter, 11 x 8 1/2 in"},
      {31, true, "E65 (or DL) Envelope, 220 x 110 mm"},
      {18, true, "6 3/4 Envelope, 6 1/2 x 3 5/8 in"},
      {35, false, "custom"},
      {35, true, "custom"},
      {36, false, "custom"},
      {-1, true, "custom"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetPaperSizeName(c.index, c.swap), c.name) << c.index;
  ASSERT_EQ(PredefinedPageSizes().size(), size_t(PaperSizeCount));
}

TEST(UnitsTest, NearestStandardColourByChannelDistance) {
  const int32_t red = Rgb(255, 0, 0);
  // The excluded colour drops out of the search for a near match, so a near red goes to 13 instead
  // of 6. An exact match wins over the exclusion, as the row with red twice shows.
  const struct { int32_t color, exclude, index; } cases[] = {
      {Rgb(250, 5, 5), -1, 6},  {Rgb(250, 5, 5), red, 13},  {red, red, 6},          {AutoColor, -1, 0},
      {Rgb(64, 0, 0), -1, 1},   {Rgb(200, 200, 200), -1, 16}, {Rgb(0, 0, 120), -1, 9}, {Rgb(255, 255, 255), -1, 8},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NearestStdColorIndex(c.color, c.exclude), c.index) << std::hex << c.color << " excluding " << c.exclude;
  EXPECT_FALSE(IsNonStandardColor(red));
  EXPECT_FALSE(IsNonStandardColor(Rgb(192, 192, 192)));
  EXPECT_TRUE(IsNonStandardColor(Rgb(250, 5, 5)));
  // Automatic colour maps to index 0 above, yet it counts as non-standard here.
  EXPECT_TRUE(IsNonStandardColor(AutoColor));
  EXPECT_EQ(StdColor(2), Rgb(0, 0, 255));
}

TEST(UnitsTest, NamedColoursAreSortedForBinarySearch) {
  const auto colors = PredefinedColors();
  ASSERT_EQ(colors.size(), size_t(PredefinedColorCount));
  // Strictly rising values also rule out duplicates: a colour known under two names can have just
  // one entry.
  for (size_t i = 1; i < colors.size(); ++i) EXPECT_LT(colors[i - 1].Color, colors[i].Color) << colors[i].Name;
  const struct { int32_t color; const char* name; } cases[] = {
      {Rgb(0, 0, 0), "Black"},         {Rgb(255, 255, 255), "White"},   {Rgb(184, 134, 11), "Dark Golden Rod"},
      {Rgb(102, 51, 153), "Rebecca Purple"}, {Rgb(139, 0, 0), "Dark Red"}, {Rgb(0, 255, 255), "Aqua"},
      {Rgb(255, 0, 255), "Magenta"},   {Rgb(128, 128, 128), "Gray"},
  };
  for (const auto& c : cases) {
    const char* name = FindPredefinedColorName(c.color);
    ASSERT_NE(name, nullptr) << c.name;
    EXPECT_STREQ(name, c.name);
  }
  EXPECT_EQ(FindPredefinedColorName(Rgb(1, 2, 3)), nullptr);
  EXPECT_EQ(FindPredefinedColorName(AutoColor), nullptr);
}

TEST(UnitsTest, UnderlineKindsAreLookedUpByWordCode) {
  // The codes have gaps, so code and index drift apart: code 6 is at index 5 and 43 at 16. Codes
  // in a gap or past the end give -1.
  const struct { int32_t code, index; } cases[] = {{0, 0}, {1, 1}, {6, 5}, {11, 9}, {43, 16}, {55, 17}, {5, -1}, {8, -1}, {56, -1}};
  for (const auto& c : cases) EXPECT_EQ(UnderlineKindIndex(c.code), c.index) << c.code;
  EXPECT_STREQ(UnderlineKinds()[13].Name, "thick dash-dot-dot underline");
}

TEST(UnitsTest, WaveVerticesFollowTheGridStartingAtMinusPhase) {
  const TWaveLine plain = WaveLinePoints(0, 12, 1, 1, 6, 0, 10);
  EXPECT_EQ(plain.ClipTop, 6);
  EXPECT_EQ(plain.ClipBottom, 15);
  // Vertices lie half a wavelength apart, 6 / 2 = 3, alternate between 11 and 9, and run on past
  // 12.
  const std::vector<TPoint> expected = {{0, 11}, {3, 9}, {6, 11}, {9, 9}, {12, 11}, {15, 9}, {18, 11}};
  EXPECT_EQ(plain.Points, expected);

  const TWaveLine shifted = WaveLinePoints(5, 9, 1, 1, 6, 5, 10);
  ASSERT_FALSE(shifted.Points.empty());
  // With a phase of 5 the grid is -5, -2, 1, 4 and so on. The first vertex kept is 1, which is two
  // steps from the start and so is at 11 again.
  EXPECT_EQ(shifted.Points.front(), (TPoint{1, 11}));
  EXPECT_EQ(shifted.Points.back(), (TPoint{13, 11}));

  // A thick pen on a tall wave turns each vertex into a flat run pulled towards the base line.
  const TWaveLine thick = WaveLinePoints(0, 0, 3, 3, 8, 0, 20);
  // Each run is 2 wide and starts 8 / 2 = 4 after the one before; a full wave is produced even
  // though both ends are 0.
  const std::vector<TPoint> widened = {{0, 22}, {2, 22}, {4, 18}, {6, 18}, {8, 22}, {10, 22}};
  EXPECT_EQ(thick.Points, widened);
}

TEST(UnitsTest, UnderlineSamplesFillTheRectangleWidth) {
  const TRect rect{0, 0, 30, 10};
  EXPECT_EQ(UnderlineSampleShapes(rect, 0).Caption, "(None)");
  EXPECT_EQ(UnderlineSampleShapes(rect, 2).Caption, "Words only");
  EXPECT_EQ(UnderlineSampleShapes(rect, 1).Bars, (std::vector<TRect>{{0, 5, 30, 6}}));
  EXPECT_EQ(UnderlineSampleShapes(rect, 6).Bars, (std::vector<TRect>{{0, 5, 30, 7}}));
  EXPECT_EQ(UnderlineSampleShapes(rect, 3).Bars, (std::vector<TRect>{{0, 4, 30, 5}, {0, 6, 30, 7}}));
  // The pattern is a dash of 8 and two dots of 2, with gaps of 2, and repeats after 18. The last
  // mark of a pattern is cut at the right edge: the thick dash below would run from 24 to 32 but
  // stops at 30.
  EXPECT_EQ(UnderlineSampleShapes(rect, 10).Bars,
            (std::vector<TRect>{{0, 5, 8, 6}, {10, 5, 12, 6}, {14, 5, 16, 6}, {18, 5, 26, 6}, {28, 5, 30, 6}}));
  EXPECT_EQ(UnderlineSampleShapes(rect, 23).Bars, (std::vector<TRect>{{0, 5, 8, 7}, {12, 5, 20, 7}, {24, 5, 30, 7}}));
  const auto dotted = UnderlineSampleShapes(rect, 4).Bars;
  // Dots of 2 with gaps of 2 start at 0, 4 and so on up to 28, which makes 8.
  ASSERT_EQ(dotted.size(), 8u);
  EXPECT_EQ(dotted.back(), (TRect{28, 5, 30, 6}));

  const auto doubleWave = UnderlineSampleShapes(rect, 43);
  ASSERT_EQ(doubleWave.Waves.size(), 2u);
  EXPECT_EQ(doubleWave.Waves[0].Points.front(), (TPoint{0, 4}));
  EXPECT_EQ(doubleWave.Waves[1].Points.front(), (TPoint{0, 8}));
  EXPECT_EQ(UnderlineSampleShapes(rect, 27).WavePenWidth, 2);
  // An unknown code yields an empty result in all three forms instead of an error.
  const auto unknown = UnderlineSampleShapes(rect, 5);
  EXPECT_TRUE(unknown.Bars.empty() && unknown.Waves.empty() && unknown.Caption.empty());
}

}  // namespace tessarin
