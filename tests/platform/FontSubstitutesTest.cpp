/*
 * Checks how text in Windows faces is shown with other fonts. SubstituteFaces turns a face name
 * into a list of replacements in order of preference. For symbol faces, SymbolEncoding finds a
 * table from byte to Unicode character, and SymbolEncodedChar looks a character code up in it. The
 * table pointer is null for a face without such a layout, so it has to be checked before use.
 */
#include "platform/FontSubstitutes.h"

#include <gtest/gtest.h>

#include <string>

namespace tessarin {

// Case does not matter, but the whole name has to match: "Arial Black Condensed" gets nothing
// although it begins with Arial. A face that is itself a replacement gets none either.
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
    // front() on an empty list is undefined, so a missing mapping must end the test here.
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
  // A result of 0 marks a byte without a character, as for 0x7F or 0xFF.
  const struct { uint8_t byte; char16_t ch; } cases[] = {
      {'a', u'\u03B1'}, {'W', u'\u03A9'}, {'p', u'\u03C0'}, {'"', u'\u2200'}, {'0', u'0'},
      {0xA5, u'\u221E'}, {0xB9, u'\u2260'}, {0xE5, u'\u2211'}, {0xF2, u'\u222B'}, {0xFE, u'\u23AD'},
      {0x7F, 0}, {0x85, 0}, {0xFF, 0}, {0x10, 0},
  };
  // The cast makes the message show a number; a uint8_t would be printed as a character.
  for (const auto& c : cases) EXPECT_EQ((*table)[c.byte], c.ch) << int(c.byte);
  EXPECT_EQ(SymbolEncoding("Arial"), nullptr);
}

TEST(FontSubstitutesTest, WingdingsBulletsShowTheirUnicodeTwins) {
  const auto* table = SymbolEncoding("WINGDINGS");
  ASSERT_NE(table, nullptr);
  // Codes come as 0xF000 plus the byte or as the byte itself: 0xF0D8 and 0x00D8 both look up 0xD8
  // and give U+27A2. 0xF1D8 has the same low byte but lies outside that range and gives 0, so
  // masking the low byte would not be enough.
  const struct { char32_t code; char16_t ch; } cases[] = {
      {0xF0D8, u'\u27A2'}, {0xF0A7, u'\u25AA'}, {0xF076, u'\u2756'}, {0xF0FC, u'\u2713'}, {0xF0FE, u'\u2611'},
      {0xF06C, u'\u25CF'}, {0xF06F, u'\u25A1'}, {0xF075, u'\u25C6'}, {0xF081, u'\u2460'}, {0xF095, u'\u277F'},
      {0xF0FF, 0},          {0xF070, 0},          {0xF1D8, 0},          {0x1F, 0},
      // The byte's own code, as the bullet galleries keep it.
      {0x00D8, u'\u27A2'}, {0x00A7, u'\u25AA'},
  };
  for (const auto& c : cases) EXPECT_EQ(SymbolEncodedChar(*table, c.code), c.ch) << int(c.code);
  EXPECT_EQ(SymbolEncoding("Wingdings 2"), nullptr) << "another face, another layout";
  EXPECT_EQ(SymbolEncodedChar(*SymbolEncoding("Symbol"), 0xB7), u'\u2022') << "the Symbol bullet of the galleries";
}

}  // namespace tessarin
