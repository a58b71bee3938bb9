// Line breaking on the installed Liberation fonts, which the tests rely on.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "document/layout/LineLayoutFixture.h"
#include "document/layout/ScreenMeasure.h"
#include "platform/qt/QtFontSystem.h"
#include "platform/qt/QtTextMeasurer.h"

namespace tessarin::test {
namespace {

// Runs the line layout fixture on real Qt fonts in place of the fake measurer, so expected widths
// come from the selected font rather than from fixed numbers.
class TLineBreakingFontsTest : public TLineLayoutTest {
protected:
  void SetUp() override {
    TLineLayoutTest::SetUp();
    // The kerning manager is built on the font manager, so it is freed first and created last.
    FreeKerningManager();
    FreeFontManager();
    CreateFontManager(FQtFonts);
    CreateKerningManager(FontManager());
    LineBreakingServices().Measurer = &FQtMeasurer;
  }

  TQtFontSystem FQtFonts;
  // Declared after FQtFonts because it is constructed from it.
  TQtTextMeasurer FQtMeasurer{FQtFonts};
};

// The closing space lets copies be joined with a place to break between them.
constexpr const char* Pangram = "The quick brown fox jumps over the lazy dog. ";

TEST_F(TLineBreakingFontsTest, TextBreaksAtSpacesWithTheWidthsOfTheFont) {
  std::string text;
  for (int k = 0; k < 8; ++k) text += Pangram;
  Build("{f" + std::to_string(FontManager().TimesIndex()) + "}" + text + "{par}");
  const TPar& par = Break(0, 8640);
  ASSERT_GT(par.LineCount(), 2);
  TCharFormat format = DefCharFormat();
  format[CharValue::Font] = FontManager().TimesIndex();
  // Sizes are held in eighths of a half-point here, so 24 half-points become 192.
  format[CharValue::Size] = 24 * 8;
  const TSharedFont& font = FontManager().SelectFont(format, Doc().View().HalfPointsToFontHeight(24 * 8), false, true,
                                                     FQtMeasurer);
  for (int32_t i = 0; i < par.LineCount(); ++i) {
    const TLine& line = Line(par, i);
    int32_t expected = line.Position(0);
    for (int32_t k = 0; k < line.CharCount; ++k) {
      const uint8_t code = line.CharCode(k);
      // Adding whole table widths from the line's start shows that no rounding error builds up;
      // the paragraph mark takes the width of character 182.
      expected += font.Widths()[code == PlainCode::ParEnd ? 182 : code];
      ASSERT_EQ(line.Position(k + 1), expected) << "line " << i << " character " << k;
    }
    if (i + 1 < par.LineCount()) {
      EXPECT_EQ(line.CharCode(line.CharCount - 1), ' ') << "line " << i;
      // This is the left edge of the trailing space: the visible text has to fit, while the space
      // itself may hang over.
      EXPECT_LE(line.Position(line.CharCount - 1), line.AvailableWidth) << "line " << i;
      // The next word would not have fitted.
      const TLine& next = Line(par, i + 1);
      int32_t word = 0;
      for (int32_t k = 0; k < next.CharCount && next.CharCode(k) != ' '; ++k) word += next.Position(k + 1) - next.Position(k);
      EXPECT_GT(line.Position(line.CharCount) + word, line.AvailableWidth) << "line " << i;
    }
  }
}

TEST_F(TLineBreakingFontsTest, ScreenPositionsFollowTheBrokenLineAtEveryZoom) {
  Build(std::string("{f") + std::to_string(FontManager().ArialIndex()) + "}" + Pangram + Pangram + "{par}");
  // The line is broken once; the zoom changes below affect its screen positions only.
  TLine& line = *Break(0, 14400).Lines()[0];
  for (const int32_t zoom : {100, 75, 150, 200}) {
    Doc().View().SetZoom(Doc().ViewHost(), zoom);
    std::vector<int32_t> xs;
    for (int32_t k = 0; k <= line.CharCount; ++k) {
      // Eight layout units make a pixel at 100 %. The tolerance is 2 pixels at zoom 100 and 1.5 at
      // 200, where a screen pixel is half as large.
      xs.push_back(line.CharIndexToX(k));
      // Within a pixel at the zoom of the exact position.
      EXPECT_NEAR(xs.back(), line.Position(k) / 8.0, 1.0 + 100.0 / zoom) << "zoom " << zoom << " boundary " << k;
    }
    for (int32_t k = 1; k + 1 < line.CharCount; ++k) {
      // Rounding can put neighbouring boundaries on the same x, which cannot be turned back into
      // one index, so only boundaries distinct from both neighbours are tried.
      if (xs[size_t(k - 1)] < xs[size_t(k)] && xs[size_t(k)] < xs[size_t(k + 1)]) {
        EXPECT_EQ(line.XToCharIndex(xs[size_t(k)]), k) << "zoom " << zoom << " boundary " << k;
      }
    }
  }
}

TEST_F(TLineBreakingFontsTest, KerningPairsOfTheFaceAreApplied) {
  const std::string face = "{f" + std::to_string(FontManager().TimesIndex()) + "}";
  Build(face + "AVAVAVAV{par}");
  // Kept as a number, since the next Build replaces the paragraph.
  const int32_t plain = Extent(Line(Break(0, 8640), 0));
  Build(face + "{kern2}AVAVAVAV{par}");
  const int32_t kerned = Extent(Line(Break(0, 8640), 0));
  EXPECT_LT(kerned, plain);
}

}  // namespace
}  // namespace tessarin::test
