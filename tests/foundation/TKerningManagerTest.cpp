/*
 * Checks how kerning pairs are looked up and how the tables of pairs are shared between formats.
 * The pair table is tested by itself on short handmade lists. The manager is tested on fake faces
 * with a measurer that counts its pair reads, so a table served a second time shows as an
 * unchanged count. A kerning manager takes its fonts from a font manager, which therefore has to
 * be made first and freed last. The last test runs the same lookup through the Qt font system and
 * measurer.
 */
#include "foundation/TKerningManager.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/FontTestSupport.h"
#include "foundation/TFontManager.h"
#include "platform/qt/QtFontSystem.h"
#include "platform/qt/QtTextMeasurer.h"

namespace tessarin {

namespace {

TCharFormat Format(int32_t font) {
  TCharFormat format = DefCharFormat();
  format[CharValue::Font] = font;
  return format;
}

class TKerningManagerTest : public ::testing::Test {
protected:
  // The faces go into the fake system before the font manager is built on it. Members are
  // destroyed in reverse order, so Fonts goes before System.
  TKerningManagerTest() {
    System.Faces = test::StandardFaces();
    Fonts = std::make_unique<TFontManager>(System);
  }

  test::TDefaultCharsetGuard Charset;
  TFakeFontSystem System;
  test::TCountingMeasurer Measurer;
  std::unique_ptr<TFontManager> Fonts;
};

}  // namespace

TEST(TKerningPairsTest, LookupFindsThePairsOfEightBitCharacters) {
  const std::vector<TKerningPair> pairs{{'V', 'A', -3}, {'A', 'V', -2}, {'A', 'T', -1}, {'A', 0x2019, -9},
                                        {0x201C, 'A', -7}, {'A', 'W', 0},  {'L', 'T', -4}, {'A', 0xFF, 5}};
  const TKerningPairs table(DefCharFormat(), 20, pairs);
  EXPECT_EQ(table.PairCount(), 8) << "pairs beyond 255 are kept";
  // 0x1C is the low byte of 0x201C: a lookup that cut its codes to eight bits would give -7 there
  // instead of 0. Codes outside 0 to 255, such as -1 and 300, must give 0 too.
  const struct { int32_t first, second, amount; } cases[] = {
      {'A', 'V', -2}, {'A', 'T', -1}, {'V', 'A', -3}, {'L', 'T', -4}, {'A', 0xFF, 5}, {'A', 'W', 0},
      {'A', 'B', 0},  {'T', 'A', 0},  {'A', 0x2019, 0}, {0x201C, 'A', 0}, {0x1C, 'A', 0}, {-1, 'A', 0}, {300, 'A', 0}};
  for (const auto& c : cases) EXPECT_EQ(table.GetKerning(c.first, c.second), c.amount) << c.first << "," << c.second;
  // V, T, W and 0xFF follow 'A' within eight bits, which makes 4; W counts although its amount is
  // 0.
  EXPECT_EQ(table.Index('A').Count, 4) << "the pair with U+2019 is not counted";
  EXPECT_EQ(table.Index('B').Position, -1);
  EXPECT_EQ(table.Index('B').Count, 0);
  EXPECT_EQ(table.Format()[CharValue::Size], 20);
}

TEST(TKerningPairsTest, AFontWithoutPairsKernsNothing) {
  const TKerningPairs table(DefCharFormat(), 20, {});
  EXPECT_EQ(table.PairCount(), 0);
  for (int32_t a = 0; a < 256; a += 7)
    for (int32_t b = 0; b < 256; b += 5) ASSERT_EQ(table.GetKerning(a, b), 0);
}

TEST_F(TKerningManagerTest, PairsAreReadOncePerFontAndHeight) {
  Measurer.Pairs = {{'A', 'V', -2}};
  TKerningManager kerning(*Fonts);
  const TCharFormat arial = Format(Fonts->ArialIndex());
  Fonts->SelectFont(arial, 20, false, true, Measurer);
  TKerningPairs& first = kerning.SelectPairs(arial, 20, Measurer);
  EXPECT_EQ(first.GetKerning('A', 'V'), -2);
  EXPECT_EQ(Measurer.LastPairFont, Fonts->CurrentFont()->Handle());
  TCharFormat coloured = arial;
  coloured[CharValue::FontColor] = 0x00FF00;
  coloured[CharValue::Highlight] = 0x0000FF;
  EXPECT_EQ(&kerning.SelectPairs(coloured, 20, Measurer), &first) << "the key is the shared font's";
  TKerningPairs& taller = kerning.SelectPairs(arial, 26, Measurer);
  EXPECT_NE(&taller, &first);
  EXPECT_EQ(Fonts->CurrentFont()->Format()[CharValue::Size], 26) << "read from the font of that height";
  // Going back to height 20 makes the first table current again without a read, so the measurer
  // has been asked twice for the two heights.
  EXPECT_EQ(&kerning.SelectPairs(arial, 20, Measurer), &first);
  EXPECT_EQ(kerning.CurrentPairs(), &first);
  EXPECT_EQ(Measurer.PairCalls, 2);
  EXPECT_EQ(kerning.TableCount(), 2);
  const TKerningPairs& symbol = kerning.SelectPairs(Format(Fonts->SymbolIndex()), 20, Measurer);
  EXPECT_EQ(Measurer.LastCodePage, SymbolCodePage);
  EXPECT_EQ(symbol.PairCount(), 1);
}

TEST_F(TKerningManagerTest, AFontChangeFreesEveryTable) {
  // This test uses the shared managers made by the Create functions, so the fixture's own font
  // manager goes first.
  Fonts.reset();
  TFontManager& fonts = CreateFontManager(System);
  TKerningManager& kerning = CreateKerningManager(fonts);
  kerning.SelectPairs(Format(fonts.ArialIndex()), 20, Measurer);
  struct : IFontChangeClients {
    void ReformatAllDocs() override {}
    void UpdateSymbolFontList() override {}
  } clients;
  fonts.FontsChanged(clients);
  EXPECT_EQ(KerningManager().CurrentPairs(), nullptr);
  EXPECT_EQ(KerningManager().TableCount(), 0);
  kerning.SelectPairs(Format(fonts.ArialIndex()), 20, Measurer);
  EXPECT_EQ(Measurer.PairCalls, 2) << "read again";
  FreeKerningManager();
  FreeFontManager();
}

TEST(TKerningManagerRealFontTest, LiberationSansKernsAV) {
  test::TDefaultCharsetGuard charset;
  TQtFontSystem system;
  TQtTextMeasurer measurer(system);
  TFontManager fonts(system);
  TKerningManager kerning(fonts);
  TCharFormat format = Format(fonts.ArialIndex());
  const TKerningPairs& pairs = kerning.SelectPairs(format, -2048, measurer);
  // Just the sign is checked, since the amount depends on the font.
  EXPECT_LT(pairs.GetKerning('A', 'V'), 0);
  EXPECT_EQ(pairs.GetKerning('A', 'V'), pairs.GetKerning('A', 'V'));
  EXPECT_EQ(pairs.GetKerning('x', 'x'), 0);
}

}  // namespace tessarin
