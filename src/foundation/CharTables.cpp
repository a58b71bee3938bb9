/*
 * Holds the 8-bit character classes in one shared TCharTables object and answers lookups with
 * references into it. BuildCharTables assigns a new set of values to that same object, so
 * references handed out earlier stay valid and show the new contents. Only the general left
 * separators depend on the user's language; the choice between French and general separators is
 * made per call. SpecialCharKind stands apart and uses no table.
 */
#include "foundation/CharTables.h"

#include <cstddef>
#include <initializer_list>

namespace tessarin {

namespace {

// Both ends are inclusive; a single code is written as a span with equal ends.
struct TCodeSpan {
  uint8_t First, Last;
};

TCharTable MakeTable(std::initializer_list<TCodeSpan> spans) {
  // Zeroed first, so every code outside the spans is a non-member.
  TCharTable table{};
  for (const TCodeSpan& span : spans)
    for (int32_t code = span.First; code <= span.Last; ++code) table[size_t(code)] = 1;
  return table;
}

constexpr int32_t SpanishLanguage = 10;
constexpr int32_t FrenchLanguage = 12;
constexpr int32_t FrenchCanadianLocale = 0x0C0C;

struct TCharTables {
  TCharTable Breaks = MakeTable({{9, 9}, {14, 16}, {19, 21}, {32, 32}, {'-', '-'}});
  TCharTable Digits = MakeTable({{'0', '9'}});
  TCharTable Spelling = MakeTable({{2, 5}, {10, 11}, {16, 17}});
  TCharTable Punctuation =
      MakeTable({{32, 64}, {91, 96}, {123, 127}, {132, 132}, {145, 148}, {171, 171}, {187, 187}});
  TCharTable LeftSeparators = MakeTable({{2, 9},   {12, 13},   {19, 21},   {32, 32},   {'#', '$'}, {'(', '('},
                                         {'*', '+'}, {'-', '-'}, {'/', '/'}, {'=', '='}, {64, 64},   {'[', '['},
                                         {'^', '_'}, {'{', '{'}, {'~', '~'}, {128, 128}, {132, 132}, {147, 147},
                                         {171, 171}});
  TCharTable RightSeparators =
      MakeTable({{2, 9},     {12, 13},   {17, 17},   {19, 21},   {32, 32},   {'!', '!'}, {'%', '%'},
                 {41, 47},   {':', ';'}, {'?', '?'}, {64, 64},   {93, 95},   {'}', '}'}, {'~', '~'},
                 {130, 130}, {148, 148}, {187, 187}});
  TCharTable FrenchLeftSeparators =
      MakeTable({{2, 9},     {12, 13},   {19, 21},   {32, 32},   {'#', '#'}, {'(', '('}, {'*', '+'},
                 {'-', '-'}, {'/', '/'}, {'=', '='}, {64, 64},   {'[', '['}, {'^', '_'}, {'{', '{'},
                 {'~', '~'}, {132, 132}, {147, 147}});
  TCharTable FrenchRightSeparators = MakeTable({{2, 9},   {12, 13},   {17, 17},   {19, 21},   {32, 32},
                                                {41, 47}, {';', ';'}, {'=', '='}, {64, 64},   {93, 95},
                                                {'}', '}'}, {'~', '~'}, {130, 130}, {148, 148}});
  // Starts as the identity, then moves 'A'..'Z' up by 32 (65 becomes 97). Accented capitals above
  // 127 therefore map to themselves.
  TCharTable Lower = [] {
    TCharTable table{};
    for (int32_t code = 0; code < 256; ++code) table[size_t(code)] = uint8_t(code);
    for (int32_t code = 'A'; code <= 'Z'; ++code) table[size_t(code)] = uint8_t(code + 32);
    return table;
  }();

  explicit TCharTables(bool spanish) {
    // Runs after the member initializers have filled the table, so it adds to the general set. The
    // French sets are not touched.
    if (spanish) LeftSeparators[161] = LeftSeparators[191] = 1;
  }
};

TCharTables& Tables() {
  // Created on first use with the non-Spanish set, so the accessors work before BuildCharTables
  // has run.
  static TCharTables tables(false);
  return tables;
}

}  // namespace

// The low ten bits are the primary language: 0x0C0A and 0x040A both give 10, Spanish.
void BuildCharTables(int32_t userLanguage) { Tables() = TCharTables((userLanguage & 0x3FF) == SpanishLanguage); }

const TCharTable& BreakOpportunityChars() { return Tables().Breaks; }
const TCharTable& DigitChars() { return Tables().Digits; }
const TCharTable& SpellingControlChars() { return Tables().Spelling; }
const TCharTable& AsciiPunctuationChars() { return Tables().Punctuation; }
const TCharTable& LowerCaseChars() { return Tables().Lower; }

TAutoCorrectSeparators DefaultAutoCorrectSeparators(int32_t language, int32_t systemLocale) {
  const TCharTables& t = Tables();
  // The language is compared by its primary part, but the locale as a whole: 0x040C passes the
  // first test as 12, and only the exact locale 0x0C0C turns the French sets off.
  if ((language & 0x3FF) == FrenchLanguage && systemLocale != FrenchCanadianLocale)
    return {t.FrenchLeftSeparators, t.FrenchRightSeparators};
  return {t.LeftSeparators, t.RightSeparators};
}

// Dashes are accepted both as their 1252 byte values and as Unicode characters, so 150 and 8211
// both give 15.
uint8_t SpecialCharKind(uint16_t ch) {
  switch (ch) {
    case 9: return 9;
    case 150: case 8211: return 15;
    case 151: case 8212: return 14;
    case 160: return 12;
    case 173: case 8209: return 13;
    case 8194: return 19;
    case 8195: return 20;
    case 8197: return 21;
    default: return NoSpecialChar;
  }
}

}  // namespace tessarin
