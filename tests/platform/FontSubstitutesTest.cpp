#include "platform/FontSubstitutes.h"

#include <gtest/gtest.h>

#include <string>

namespace tessarin {

TEST(FontSubstitutesTest, WindowsFacesMapToMetricCompatibleFamiliesFirst) {
  const struct { const char* face; const char* first; } cases[] = {
      {"Arial", "Liberation Sans"},          {"arial", "Liberation Sans"},
      {"Helvetica", "Liberation Sans"},      {"Times New Roman", "Liberation Serif"},
      {"TIMES", "Liberation Serif"},         {"Tms Rmn", "Liberation Serif"},
      {"Courier New", "Liberation Mono"},    {"Courier", "Liberation Mono"},
      {"Arial Narrow", "Liberation Sans Narrow"}, {"Symbol", "DejaVu Sans"},
      {"Wingdings", "DejaVu Sans"},          {"Arial Unicode MS", "DejaVu Sans"},
      {"Thorndale", "Liberation Serif"},     {"Albany", "Liberation Sans"},
      {"Cumberland", "Liberation Mono"},
  };
  for (const auto& c : cases) {
    const auto faces = SubstituteFaces(c.face);
    ASSERT_FALSE(faces.empty()) << c.face;
    EXPECT_EQ(faces.front(), c.first) << c.face;
  }
  EXPECT_TRUE(SubstituteFaces("Liberation Sans").empty());
  EXPECT_TRUE(SubstituteFaces("Arial Black Condensed").empty());
  EXPECT_TRUE(SubstituteFaces("").empty());
}

TEST(FontSubstitutesTest, SymbolBytesShowGreekLettersAndMathematicalSigns) {
  const auto* table = SymbolEncoding("symbol");
  ASSERT_NE(table, nullptr);
  const struct { uint8_t byte; char16_t ch; } cases[] = {
      {'a', u'\u03B1'}, {'W', u'\u03A9'}, {'p', u'\u03C0'}, {'"', u'\u2200'}, {'0', u'0'},
      {0xA5, u'\u221E'}, {0xB9, u'\u2260'}, {0xE5, u'\u2211'}, {0xF2, u'\u222B'}, {0xFE, u'\u23AD'},
      {0x7F, 0}, {0x85, 0}, {0xFF, 0}, {0x10, 0},
  };
  for (const auto& c : cases) EXPECT_EQ((*table)[c.byte], c.ch) << int(c.byte);
  EXPECT_EQ(SymbolEncoding("Wingdings"), nullptr);
  EXPECT_EQ(SymbolEncoding("Arial"), nullptr);
}

}  // namespace tessarin
