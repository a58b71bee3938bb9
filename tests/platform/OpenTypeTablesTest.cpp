/*
 * Checks the rounding helper and the readers for design metrics, glyph advances and symbol
 * character maps. The tables are zero-filled strings in which a case sets just the 16-bit fields
 * it needs, by byte offset.
 */
#include "platform/OpenTypeTables.h"

#include <gtest/gtest.h>

#include <string>

namespace tessarin {

namespace {
// Each word is a byte offset and a value cut to 16 bits, high byte first, so -500 becomes 0xFE0C.
// Nothing checks the offset: at + 1 must lie below size.
std::string Table(size_t size, std::initializer_list<std::pair<size_t, int32_t>> words) {
  std::string t(size, '\0');
  for (const auto& [at, value] : words) {
    t[at] = char(uint16_t(value) >> 8);
    t[at + 1] = char(uint16_t(value) & 0xFF);
  }
  return t;
}
}  // namespace

TEST(OpenTypeTablesTest, ScaledValuesRoundHalvesAwayFromZero) {
  // 5 * -1 / 2 is -2.5 and becomes -3, whichever operand carries the sign. A zero denominator
  // yields 0.
  const struct { int64_t value, num, den; int32_t expected; } cases[] = {
      {1, 1, 2, 1},   {-1, 1, 2, -1}, {3, 1, 4, 1},  {1, 1, 4, 0},   {1933, 16, 2048, 15},
      {5, -1, 2, -3}, {5, 1, -2, -3}, {7, 3, 0, 0},  {0, 5, 7, 0},   {2047, 1, 2048, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScaleRounded(c.value, c.num, c.den), c.expected) << c.value << "*" << c.num << "/" << c.den;
}

TEST(OpenTypeTablesTest, DesignMetricsTakeTheCellFromOs2OrElseFromTheLineMetrics) {
  const std::string head = Table(54, {{18, 2048}});
  const std::string hhea = Table(36, {{4, 1900}, {6, -500}, {8, 67}, {10, 4000}, {34, 3}});
  const std::string os2 = Table(78, {{2, 1000}, {74, 1854}, {76, 434}});
  auto withOs2 = ReadDesignMetrics(TFontTableReader(head), TFontTableReader(hhea), TFontTableReader(os2));
  ASSERT_TRUE(withOs2);
  EXPECT_EQ(withOs2->CellHeight(), 1854 + 434);
  EXPECT_EQ(withOs2->AverageWidth, 1000);
  EXPECT_EQ(withOs2->HorizontalMetricCount, 3);
  auto without = ReadDesignMetrics(TFontTableReader(head), TFontTableReader(hhea), TFontTableReader());
  ASSERT_TRUE(without);
  // Without OS/2 the cell comes from hhea, whose descender of -500 turns into a positive descent.
  EXPECT_EQ(without->WinAscent, 1900);
  EXPECT_EQ(without->WinDescent, 500);
  EXPECT_EQ(without->AverageWidth, 1024) << "half an em when the font gives none";
  // An em size of zero is refused, and so is an hhea cut before the metric count at offset 34.
  EXPECT_FALSE(ReadDesignMetrics(TFontTableReader(Table(54, {{18, 0}})), TFontTableReader(hhea), TFontTableReader(os2)));
  EXPECT_FALSE(ReadDesignMetrics(TFontTableReader(head), TFontTableReader(hhea.substr(0, 20)), TFontTableReader(os2)));
}

TEST(OpenTypeTablesTest, GlyphsPastTheLongMetricsRepeatTheLastAdvance) {
  // Long metrics take four bytes, an advance and a side bearing, so 77 at offset 8 is a bearing
  // and must not come back as an advance.
  const std::string hmtx = Table(12, {{0, 500}, {4, 600}, {8, 77}});
  const TFontTableReader reader(hmtx);
  EXPECT_EQ(GlyphAdvance(reader, 2, 0), 500);
  EXPECT_EQ(GlyphAdvance(reader, 2, 1), 600);
  EXPECT_EQ(GlyphAdvance(reader, 2, 7), 600);
  EXPECT_EQ(GlyphAdvance(reader, 9, 8), 0) << "outside the table";
  EXPECT_EQ(GlyphAdvance(reader, 0, 0), 0);
}

TEST(OpenTypeTablesTest, SymbolCmapIsTheMicrosoftSymbolEncoding) {
  // Records of eight bytes start at offset 4. The match, platform 3 with encoding 0, is in the
  // second one, so the search has to go past the first.
  EXPECT_TRUE(HasSymbolCmap(TFontTableReader(Table(20, {{2, 2}, {4, 1}, {6, 0}, {12, 3}, {14, 0}}))));
  EXPECT_FALSE(HasSymbolCmap(TFontTableReader(Table(12, {{2, 1}, {4, 3}, {6, 1}}))));
  EXPECT_FALSE(HasSymbolCmap(TFontTableReader(Table(10, {{2, 5}}))) ) << "records beyond the table";
}

}  // namespace tessarin
