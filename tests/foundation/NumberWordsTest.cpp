/*
 * Checks the conversion of integers to list letters, Roman numerals, ordinal abbreviations such as
 * "21st", and number words in several languages. Each test walks a table of inputs and expected
 * texts; the word tests pass theirs through two shared helpers, which add the language and the
 * number to a failure message. Accented letters in the expected texts are single bytes such as
 * \xE8, so the results have to come in a one-byte encoding and not in UTF-8. Roman numerals are
 * also read back, which ties the two directions together.
 */
#include "foundation/NumberWords.h"

#include <gtest/gtest.h>

#include <string>

namespace tessarin {

namespace {
// These are primary language ids, the low ten bits of a full Windows language id. Some tests pass
// a full id instead: 0x0809 & 0x3FF is 9, so it must behave as English does.
constexpr int32_t Catalan = 3, Czech = 5, Danish = 6, German = 7, English = 9, Spanish = 10, Finnish = 11,
                  French = 12, Italian = 16, Dutch = 19, Norwegian = 20, Portuguese = 22, Swedish = 29;

struct TWordCase {
  int32_t n;
  const char* text;
};

// EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run shows each wrong
// number. The message is needed because the failures share one source line.
void ExpectCardinals(int32_t language, std::initializer_list<TWordCase> cases) {
  for (const auto& c : cases)
    EXPECT_EQ(IntToCardinalWords(c.n, language), c.text) << "language " << language << ", " << c.n;
}

void ExpectOrdinals(int32_t language, std::initializer_list<TWordCase> cases) {
  for (const auto& c : cases)
    EXPECT_EQ(IntToOrdinalWords(c.n, language), c.text) << "language " << language << ", " << c.n;
}
}  // namespace

// The letter is repeated instead of counting on as spreadsheet columns do. The letter follows from
// (n - 1) % 26 and the number of copies from (n - 1) / 26 + 1: 28 gives index 1 and two copies,
// "BB", and 53 gives index 0 and three copies, "AAA". Zero and negative numbers have no letter and
// give an empty text.
TEST(NumberWordsTest, LettersRepeatAfterZ) {
  const TWordCase cases[] = {{1, "A"},   {2, "B"},    {26, "Z"}, {27, "AA"}, {28, "BB"},
                             {52, "ZZ"}, {53, "AAA"}, {0, ""},   {-3, ""}};
  for (const auto& c : cases) EXPECT_EQ(IntToLetters(c.n), c.text) << c.n;
}

TEST(NumberWordsTest, RomanNumeralsUseSubtractivePairs) {
  // Each decimal digit is written on its own, so 1994 is M, CM, XC, IV, and 49 is XLIX, not IL. No
  // symbol above M is used, which is why 5000 becomes five Ms instead of failing. Zero and
  // negative numbers give an empty text.
  const TWordCase cases[] = {{1, "I"},     {3, "III"},   {4, "IV"},      {5, "V"},         {8, "VIII"},
                             {9, "IX"},    {14, "XIV"},  {40, "XL"},     {49, "XLIX"},     {90, "XC"},
                             {400, "CD"},  {444, "CDXLIV"}, {900, "CM"}, {1994, "MCMXCIV"}, {3999, "MMMCMXCIX"},
                             {5000, "MMMMM"}, {0, ""}, {-7, ""}};
  for (const auto& c : cases) EXPECT_EQ(IntToRoman(c.n), c.text) << c.n;
}

TEST(NumberWordsTest, RomanToIntReadsBackEveryNumeral) {
  // ASSERT stops at the first mismatch, so a broken conversion doesn't print thousands of
  // failures. The default of -1 lies outside the tested range and can't be mistaken for a number
  // that was read.
  for (int32_t n = 1; n <= 5000; ++n) ASSERT_EQ(RomanToInt(IntToRoman(n), -1), n) << IntToRoman(n);
  // Empty text is a valid zero and not an error, which matches IntToRoman(0) giving an empty text.
  EXPECT_EQ(RomanToInt("", -1), 0);
  // Reading is more lenient than writing: four equal symbols are simply added up, though
  // IntToRoman would write IV.
  EXPECT_EQ(RomanToInt("IIII", -1), 4);
}

TEST(NumberWordsTest, RomanToIntGivesDefaultForOtherCharactersAndOverflow) {
  // One character that is not a capital Roman symbol spoils the whole text, so "MCMx" does not
  // yield the 1900 in front of the x. Lower case, digits, spaces and the Unicode numeral
  // characters count as such.
  for (const char* text : {"mcm", "MCMx", "X1", "M M", "ⅩⅡ"}) EXPECT_EQ(RomanToInt(text, -99), -99) << text;
  // 2,200,000 times 1000 is 2,200,000,000, more than the 2,147,483,647 an int32_t holds, so the
  // sum must be caught before it wraps.
  EXPECT_EQ(RomanToInt(std::string(2200000, 'M'), -99), -99);
}

// Languages differ in what they look at. English and Swedish go by the last digit but except the
// teens, so 111 is "111th" while 101 is "101st", and 21 is "21:a" while 11 is "11:e". Catalan and
// French treat just the small numbers themselves as special: 21 gets the general ending there,
// although 1 has its own. Language 25 gets the English suffix.
TEST(NumberWordsTest, OrdinalSuffixesPerLanguage) {
  const struct {
    int32_t language, n;
    const char* text;
  } cases[] = {
      {English, 1, "1st"},      {English, 2, "2nd"},      {English, 3, "3rd"},      {English, 4, "4th"},
      {English, 11, "11th"},    {English, 12, "12th"},    {English, 13, "13th"},    {English, 21, "21st"},
      {English, 22, "22nd"},    {English, 101, "101st"},  {English, 111, "111th"},  {English, 112, "112th"},
      {25, 3, "3rd"},           {0x0809, 23, "23rd"},
      {Swedish, 1, "1:a"},      {Swedish, 2, "2:a"},      {Swedish, 3, "3:e"},      {Swedish, 11, "11:e"},
      {Swedish, 12, "12:e"},    {Swedish, 21, "21:a"},    {0x041D, 22, "22:a"},
      {Danish, 1, "1ste"},      {Danish, 2, "2nden"},     {Danish, 3, "3dje"},      {Danish, 4, "4rde"},
      {Danish, 5, "5te"},       {Danish, 7, "7nde"},      {Danish, 11, "11te"},     {Danish, 30, "30te"},
      {Danish, 100, "100ende"}, {Danish, 101, "101ste"},
      {Catalan, 1, "1r"},       {Catalan, 2, "2n"},       {Catalan, 3, "3r"},       {Catalan, 4, "4t"},
      {Catalan, 5, "5\xE8"},    {Catalan, 14, "14\xE8"},  {Catalan, 21, "21\xE8"},
      {German, 5, "5."},        {Czech, 5, "5."},         {Finnish, 5, "5."},       {Norwegian, 5, "5."},
      {Spanish, 5, "5\xBA"},    {Italian, 5, "5\xBA"},    {Portuguese, 5, "5\xBA"},
      {French, 1, "1er"},       {French, 2, "2e"},        {French, 21, "21e"},      {Dutch, 3, "3e"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IntToOrdinal(c.n, c.language), c.text) << "language " << c.language << ", " << c.n;
}

TEST(NumberWordsTest, GermanCardinals) {
  // "Eins" keeps its s only at the end of a number: 101 is "Hunderteins", but 101000 is
  // "Einhunderteintausend". A leading hundred has no "ein" (100 is "Hundert"), yet it gets one
  // before or after a thousand, as in 100000 and 1100. Units come before tens, so 21 is ein + und
  // + zwanzig. The result is one word with one capital, and a million comes back as digits.
  ExpectCardinals(German, {{0, "Null"},
                           {1, "Eins"},
                           {2, "Zwei"},
                           {7, "Sieben"},
                           {12, "Zw\xF6lf"},
                           {16, "Sechzehn"},
                           {17, "Siebzehn"},
                           {20, "Zwanzig"},
                           {21, "Einundzwanzig"},
                           {30, "Drei\xDFig"},
                           {35, "F\xFCnfunddrei\xDFig"},
                           {99, "Neunundneunzig"},
                           {100, "Hundert"},
                           {101, "Hunderteins"},
                           {121, "Hunderteinundzwanzig"},
                           {200, "Zweihundert"},
                           {999, "Neunhundertneunundneunzig"},
                           {1000, "Eintausend"},
                           {1001, "Eintausendeins"},
                           {1100, "Eintausendeinhundert"},
                           {2021, "Zweitausendeinundzwanzig"},
                           {21000, "Einundzwanzigtausend"},
                           {99999, "Neunundneunzigtausendneunhundertneunundneunzig"},
                           {100000, "Einhunderttausend"},
                           {101000, "Einhunderteintausend"},
                           {1000000, "1000000"}});
  // 0x0807 & 0x3FF is 7, so the regional id gets the same German words.
  EXPECT_EQ(IntToCardinalWords(21, 0x0807), "Einundzwanzig");
}

TEST(NumberWordsTest, GermanOrdinals) {
  // The ending is "te" up to 19 and "ste" from 20 on, and it depends on the last part of the
  // number, not on its size: 103 ends in "dritte" and 1007 in "siebte", while 1100 ends in
  // "hundertste". The short form "siebte" belongs to 7 only, since 17 is "Siebzehnte". A million
  // falls back to digits with the German ordinal point.
  ExpectOrdinals(German, {{0, "Nullte"},
                          {1, "Erste"},
                          {2, "Zweite"},
                          {3, "Dritte"},
                          {4, "Vierte"},
                          {7, "Siebte"},
                          {8, "Achte"},
                          {12, "Zw\xF6lfte"},
                          {17, "Siebzehnte"},
                          {19, "Neunzehnte"},
                          {20, "Zwanzigste"},
                          {21, "Einundzwanzigste"},
                          {30, "Drei\xDFigste"},
                          {100, "Hundertste"},
                          {101, "Hunderterste"},
                          {103, "Hundertdritte"},
                          {1000, "Eintausendste"},
                          {1007, "Eintausendsiebte"},
                          {1100, "Eintausendeinhundertste"},
                          {1000000, "1000000."}});
}

TEST(NumberWordsTest, EnglishCardinals) {
  // The number is read in groups of three digits, each followed by its scale word: 2147483647, the
  // largest int32_t, splits into 2, 147, 483 and 647. Groups of zero are left out, so 1000000001
  // is "One billion one". Tens and units are joined by a hyphen and no "and" is inserted.
  ExpectCardinals(English, {{0, "Zero"},
                            {1, "One"},
                            {13, "Thirteen"},
                            {21, "Twenty-one"},
                            {40, "Forty"},
                            {45, "Forty-five"},
                            {100, "One hundred"},
                            {101, "One hundred one"},
                            {110, "One hundred ten"},
                            {999, "Nine hundred ninety-nine"},
                            {1000, "One thousand"},
                            {1001, "One thousand one"},
                            {40000, "Forty thousand"},
                            {1000000, "One million"},
                            {1000000001, "One billion one"},
                            {2147483647,
                             "Two billion one hundred forty-seven million four hundred eighty-three thousand six "
                             "hundred forty-seven"}});
  // Languages without words of their own get English.
  EXPECT_EQ(IntToCardinalWords(40, Italian), "Forty");
  // Negative numbers are not put into words but come back as digits with their sign.
  EXPECT_EQ(IntToCardinalWords(-5, English), "-5");
}

TEST(NumberWordsTest, EnglishOrdinals) {
  // Only the last word changes, so 42 is "Forty-second" and 1000000001 ends in "first". Tens swap
  // their y for "ieth", and irregular forms such as "Fifth", "Ninth" and "Twelfth" need entries of
  // their own.
  ExpectOrdinals(English, {{0, "Zeroth"},
                           {1, "First"},
                           {2, "Second"},
                           {3, "Third"},
                           {4, "Fourth"},
                           {5, "Fifth"},
                           {8, "Eighth"},
                           {9, "Ninth"},
                           {11, "Eleventh"},
                           {12, "Twelfth"},
                           {20, "Twentieth"},
                           {21, "Twenty-first"},
                           {40, "Fortieth"},
                           {42, "Forty-second"},
                           {90, "Ninetieth"},
                           {100, "One hundredth"},
                           {101, "One hundred first"},
                           {1000, "One thousandth"},
                           {1000000, "One millionth"},
                           {1000000001, "One billion first"}});
}

TEST(NumberWordsTest, SpanishCardinals) {
  // A hundred is "Cien" when it stands alone or directly before "mil", and "Ciento" when smaller
  // numbers follow it. "Uno" is shortened before "mil", so 21000 is "Veintiún mil" and 31000
  // "Treinta y un mil", while 1000 is plain "Mil" without a one. 501234 combines these rules in
  // both halves. A million comes back as digits.
  ExpectCardinals(Spanish, {{0, "Cero"},
                            {1, "Uno"},
                            {15, "Quince"},
                            {16, "Diecis\xE9is"},
                            {21, "Veintiuno"},
                            {22, "Veintid\xF3s"},
                            {30, "Treinta"},
                            {31, "Treinta y uno"},
                            {99, "Noventa y nueve"},
                            {100, "Cien"},
                            {101, "Ciento uno"},
                            {115, "Ciento quince"},
                            {200, "Doscientos"},
                            {500, "Quinientos"},
                            {700, "Setecientos"},
                            {900, "Novecientos"},
                            {999, "Novecientos noventa y nueve"},
                            {1000, "Mil"},
                            {1001, "Mil uno"},
                            {1100, "Mil cien"},
                            {2000, "Dos mil"},
                            {21000, "Veinti\xFAn mil"},
                            {31000, "Treinta y un mil"},
                            {100000, "Cien mil"},
                            {101000, "Ciento un mil"},
                            {501234, "Quinientos un mil doscientos treinta y cuatro"},
                            {1000000, "1000000"}});
  // Spanish ordinals in words are the cardinal words.
  EXPECT_EQ(IntToOrdinalWords(5, Spanish), "Cinco");
}

TEST(NumberWordsTest, FrenchCardinals) {
  // The seventies and nineties count on from 60 and 80: 71 is 60 + 11 and 99 is 80 + 19. "Et"
  // joins a one or eleven up to 71 but not at 81 or 91. "Vingts" and "cents" keep their s only
  // where no number word follows: 80 has it, 81 and 80000 do not, yet 80000000 does, because
  // "millions" is a noun. For the same reason 1000 is "Mille" but 1000000 is "Un million".
  ExpectCardinals(French, {{0, "Z\xE9ro"},
                           {1, "Un"},
                           {16, "Seize"},
                           {17, "Dix-sept"},
                           {21, "Vingt et un"},
                           {22, "Vingt-deux"},
                           {31, "Trente et un"},
                           {61, "Soixante et un"},
                           {70, "Soixante-dix"},
                           {71, "Soixante et onze"},
                           {72, "Soixante-douze"},
                           {79, "Soixante-dix-neuf"},
                           {80, "Quatre-vingts"},
                           {81, "Quatre-vingt-un"},
                           {90, "Quatre-vingt-dix"},
                           {91, "Quatre-vingt-onze"},
                           {99, "Quatre-vingt-dix-neuf"},
                           {100, "Cent"},
                           {101, "Cent un"},
                           {200, "Deux cents"},
                           {201, "Deux cent un"},
                           {280, "Deux cent quatre-vingts"},
                           {1000, "Mille"},
                           {1001, "Mille un"},
                           {2000, "Deux mille"},
                           {21000, "Vingt et un mille"},
                           {80000, "Quatre-vingt mille"},
                           {200000, "Deux cent mille"},
                           {1000000, "Un million"},
                           {2000000, "Deux millions"},
                           {1999999,
                            "Un million neuf cent quatre-vingt-dix-neuf mille neuf cent quatre-vingt-dix-neuf"},
                           {80000000, "Quatre-vingts millions"},
                           {200000000, "Deux cents millions"},
                           {2000000000, "Deux milliards"}});
}

TEST(NumberWordsTest, FrenchOrdinals) {
  // The ending is attached to the last cardinal word after its final e or s is dropped: "Mille"
  // gives "Milli", "Quatre-vingts" gives "Quatre-vingti". "Cinq" gains a u and "Neuf" turns its f
  // into v. "Premier" is for 1 alone, so 21 ends in "unième", and zero keeps its cardinal form.
  ExpectOrdinals(French, {{0, "Z\xE9ro"},
                          {1, "Premier"},
                          {2, "Deuxi\xE8me"},
                          {3, "Troisi\xE8me"},
                          {4, "Quatri\xE8me"},
                          {5, "Cinqui\xE8me"},
                          {9, "Neuvi\xE8me"},
                          {11, "Onzi\xE8me"},
                          {21, "Vingt et uni\xE8me"},
                          {80, "Quatre-vingti\xE8me"},
                          {100, "Centi\xE8me"},
                          {200, "Deux centi\xE8me"},
                          {1000, "Milli\xE8me"},
                          {2000000, "Deux millioni\xE8me"}});
}

}  // namespace tessarin
