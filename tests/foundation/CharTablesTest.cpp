/*
 * Compares the 256-entry character tables with written-out lists of codes, using two helpers: one
 * reads a table into a list, the other expands spans into the same form. The tables are
 * program-wide and depend on the language id last given to BuildCharTables, so tests that rely on
 * a language build them first, and the fixture goes back to 1033 after each test.
 */
#include "foundation/CharTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessarin {

namespace {

// Lists the codes with a non-zero entry in ascending order. The value of an entry is lost, so
// tests that care about it read the table directly.
std::vector<int32_t> Members(const TCharTable& table) {
  std::vector<int32_t> codes;
  for (int32_t code = 0; code < 256; ++code)
    if (table[size_t(code)]) codes.push_back(code);
  return codes;
}

// Both ends of a span count: {14, 16} gives 14, 15, 16. Spans must be ascending and must not
// overlap, or the list cannot equal one from Members.
std::vector<int32_t> Codes(std::initializer_list<std::pair<int32_t, int32_t>> spans) {
  std::vector<int32_t> codes;
  for (const auto& [first, last] : spans)
    for (int32_t code = first; code <= last; ++code) codes.push_back(code);
  return codes;
}

class CharTablesTest : public ::testing::Test {
protected:
  void TearDown() override { BuildCharTables(1033); }
};

}  // namespace

TEST_F(CharTablesTest, MembershipTables) {
  BuildCharTables(1033);
  const struct {
    const char* name;
    const TCharTable& table;
    std::vector<int32_t> members;
  } cases[] = {
      {"break opportunities", BreakOpportunityChars(), Codes({{9, 9}, {14, 16}, {19, 21}, {32, 32}, {45, 45}})},
      {"digits", DigitChars(), Codes({{'0', '9'}})},
      {"spelling", SpellingControlChars(), Codes({{2, 5}, {10, 11}, {16, 17}})},
      {"punctuation", AsciiPunctuationChars(),
       Codes({{32, 64}, {91, 96}, {123, 127}, {132, 132}, {145, 148}, {171, 171}, {187, 187}})},
  };
  for (const auto& c : cases) EXPECT_EQ(Members(c.table), c.members) << c.name;
}

TEST_F(CharTablesTest, AutoCorrectSeparatorsByLanguage) {
  BuildCharTables(1033);
  const TAutoCorrectSeparators english = DefaultAutoCorrectSeparators(1033, 1033);
  EXPECT_EQ(Members(english.Left), Codes({{2, 9}, {12, 13}, {19, 21}, {32, 32}, {35, 36}, {40, 40}, {42, 43},
                                          {45, 45}, {47, 47}, {61, 61}, {64, 64}, {91, 91}, {94, 95},
                                          {123, 123}, {126, 126}, {128, 128}, {132, 132}, {147, 147}, {171, 171}}));
  EXPECT_EQ(Members(english.Right), Codes({{2, 9}, {12, 13}, {17, 17}, {19, 21}, {32, 33}, {37, 37}, {41, 47},
                                           {58, 59}, {63, 64}, {93, 95}, {125, 126}, {130, 130}, {148, 148},
                                           {187, 187}}));
  // French sets the guillemets, "!", "?", ":" and "$" off with blanks: they are no separators.
  const struct {
    // The language decides, not the locale alone: German with a French locale stays false. A
    // Canadian French locale (0x0C0C) switches the French rules off even for language 0x040C.
    int32_t language, locale;
    bool french;
  } cases[] = {{0x040C, 0x040C, true}, {0x080C, 0x0409, true}, {0x040C, 0x0C0C, false}, {0x0407, 0x040C, false}};
  for (const auto& c : cases) {
    const TAutoCorrectSeparators s = DefaultAutoCorrectSeparators(c.language, c.locale);
    EXPECT_EQ(s.Right['!'] == 0, c.french) << std::hex << c.language << " " << c.locale;
    EXPECT_EQ(s.Left[171] == 0, c.french) << std::hex << c.language << " " << c.locale;
    EXPECT_EQ(s.Left['$'] == 0, c.french) << std::hex << c.language << " " << c.locale;
  }
  const TAutoCorrectSeparators french = DefaultAutoCorrectSeparators(0x040C, 0x040C);
  // Against the English right-hand list, 33, 37, 58, 63 and 187 are gone and 61 is added.
  EXPECT_EQ(Members(french.Right), Codes({{2, 9}, {12, 13}, {17, 17}, {19, 21}, {32, 32}, {41, 47}, {59, 59},
                                          {61, 61}, {64, 64}, {93, 95}, {125, 126}, {130, 130}, {148, 148}}));
}

TEST_F(CharTablesTest, SpanishUsersGetTheInvertedMarksAsLeftSeparators) {
  BuildCharTables(0x0C0A);
  // The arguments still say 1033, so the extra marks can only come from the language the tables
  // were built for.
  EXPECT_EQ(DefaultAutoCorrectSeparators(1033, 1033).Left[161], 1);
  EXPECT_EQ(DefaultAutoCorrectSeparators(1033, 1033).Left[191], 1);
  EXPECT_EQ(DefaultAutoCorrectSeparators(1033, 1033).Right[191], 0);
  // Building again must drop the additions of the previous language, not add to them.
  BuildCharTables(1033);
  EXPECT_EQ(DefaultAutoCorrectSeparators(1033, 1033).Left[191], 0);
}

TEST_F(CharTablesTest, LowerCaseFoldsOnlyAsciiCapitals) {
  for (int32_t code = 0; code < 256; ++code) {
    // 'A' (65) becomes 97, while accented capitals such as 192 stay as they are.
    const int32_t expected = code >= 'A' && code <= 'Z' ? code + 32 : code;
    EXPECT_EQ(LowerCaseChars()[size_t(code)], expected) << code;
  }
}

TEST_F(CharTablesTest, SpecialCharKind) {
  // A dash has the same kind under its 1252 byte and its Unicode value: 150 and 8211 both give 15.
  // Gaps count too: 8196 has no kind although 8195 and 8197 do.
  const struct {
    uint16_t ch;
    uint8_t kind;
  } cases[] = {{9, 9},       {150, 15},  {8211, 15}, {151, 14},   {8212, 14},   {160, 12},
               {173, 13},    {8209, 13}, {8194, 19}, {8195, 20},  {8197, 21},   {8196, NoSpecialChar},
               {'-', NoSpecialChar},     {0, NoSpecialChar},      {8208, NoSpecialChar}, {0xFFFF, NoSpecialChar}};
  for (const auto& c : cases) EXPECT_EQ(SpecialCharKind(c.ch), c.kind) << c.ch;
}

}  // namespace tessarin
