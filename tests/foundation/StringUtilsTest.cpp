/*
 * Checks the text helpers: scans, escapes, number and hex formats, accent folding and comparison
 * by language. Most are plain functions and are tested with tables of input and result. The ones
 * that depend on language take a locale and autocorrect flags from installed services, which the
 * fixture supplies as fakes and withdraws after each test. The last test shows what they do while
 * a service is absent.
 */
#include "foundation/StringUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

#include "foundation/Errors.h"
#include "platform/ILocale.h"
#include "support/CommaProcessLocale.h"

namespace tessarin {

namespace {
// Primary language ids, the low ten bits of a full id: 0x040C gives 12.
constexpr int32_t English = 9, French = 12;

class TFakeAutocorrectFlags final : public IAutocorrectFlags {
public:
  // Looks the flags up by primary language, so one entry serves every regional variant; a language
  // without an entry has no flag set.
  int32_t LangSpecificFlags(int32_t langId) const override {
    const auto it = Flags.find(langId & 0x3FF);
    return it == Flags.end() ? 0 : it->second;
  }
  std::map<int32_t, int32_t> Flags;
};

// Installs the fakes for one test and uninstalls them afterwards.
class StringUtilsLocaleTest : public ::testing::Test {
protected:
  // The services are installed as pointers to members of the fixture, so TearDown has to withdraw
  // them before the fixture goes.
  void SetUp() override {
    SetStringLocale(&FLocale);
    SetStringAutocorrectFlags(&FAutocorrect);
  }
  void TearDown() override {
    SetStringLocale(nullptr);
    SetStringAutocorrectFlags(nullptr);
  }
  TFakeLocale FLocale{','};
  TFakeAutocorrectFlags FAutocorrect;
};
}  // namespace

TEST(StringUtilsTest, ScansFindTheFirstOccurrence) {
  const char bytes[] = "abcabc";
  EXPECT_EQ(ScanByte(bytes, 'c', 6), 2);
  EXPECT_EQ(ScanByte(bytes, 'x', 6), -1);
  // The length limits the search: the first c stands at index 2, just outside two bytes.
  EXPECT_EQ(ScanByte(bytes, 'c', 2), -1);
  EXPECT_EQ(ScanByte(bytes, 'a', 0), -1);
  const char16_t units[] = u"ab\u4E00b";
  EXPECT_EQ(ScanWideChar(units, u'\u4E00', 4), 2);
  EXPECT_EQ(ScanWideChar(units, u'b', 4), 1);
  // The low byte of U+0162 is 0x62, the code of b, so a comparison of bytes instead of whole units
  // would find a false match.
  EXPECT_EQ(ScanWideChar(units, u'\u0162', 4), -1);
  EXPECT_EQ(ScanWideChar(units, u'a', 0), -1);
}

TEST(StringUtilsTest, FindControlCharGivesLengthWhenThereIsNone) {
  EXPECT_EQ(FindControlChar("ab\tc", 4), 2);
  // 0xE9 is negative where char is signed and must still not pass for a control character.
  EXPECT_EQ(FindControlChar("abc\xE9", 4), 4);
  // The length is given, so a zero byte is found as a control character and does not end the text.
  EXPECT_EQ(FindControlChar("a\0b", 3), 1);
  EXPECT_EQ(FindControlChar("", 0), 0);
}

TEST(StringUtilsTest, ReplaceCharReplacesEveryOccurrence) {
  EXPECT_EQ(ReplaceChar("a.b.c", '.', ','), "a,b,c");
  EXPECT_EQ(ReplaceChar("", '.', ','), "");
}

TEST(StringUtilsTest, LineBreakEscapesRoundTrip) {
  const struct { const char* plain; const char* escaped; } cases[] = {
      {"one\r\ntwo", "one||two"}, {"\r\n\r\n", "||||"}, {"no breaks", "no breaks"}, {"", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeLineBreaks(c.plain), c.escaped) << c.plain;
    EXPECT_EQ(UnescapeLineBreaks(c.escaped), c.plain) << c.escaped;
  }
  // Only the pair counts: lone CR and LF stay, and a third bar is kept.
  EXPECT_EQ(EscapeLineBreaks("a\rb\nc"), "a\rb\nc");
  EXPECT_EQ(UnescapeLineBreaks("a|||b|c"), "a\r\n|b|c");
}

// Halves round away from zero, 2.5 to 3 and -1234.5 to -1 235, and a value that rounds to zero
// loses its minus sign.
TEST(StringUtilsTest, FormatNumberGroupedPutsBlanksBetweenThousands) {
  const struct { double value; const char* text; } cases[] = {
      {0, "0"},           {999, "999"},        {1000, "1 000"},       {1234567.4, "1 234 567"}, {2.5, "3"},
      {-2.5, "-3"},       {-1234.5, "-1 235"}, {-0.4, "0"},           {123456, "123 456"},
      {1e15, "1 000 000 000 000 000"}};
  for (const auto& c : cases) EXPECT_EQ(FormatNumberGrouped(c.value), c.text) << c.value;
}

// Files are the same whatever locale the process runs in.
TEST(StringUtilsTest, PlainNumbersTakeAPointInACommaLocale) {
  // Has to stand before the table, whose initialisers already call the formatters and must do so
  // under the comma locale.
  const test::TCommaProcessLocale process;
  // Without such a locale the point would appear anyway and the test would prove nothing.
  if (!process.Active()) GTEST_SKIP() << "no German or French locale installed";
  const struct {
    std::string Got;
    const char* Expected;
  } cases[] = {{FormatPlainGeneral(7.5), "7.5"},        {FormatPlainGeneral(1.0 / 3, 15), "0.333333333333333"},
               {FormatPlainGeneral(100), "100"},        {FormatPlainGeneral(-0.25), "-0.25"},
               {FormatPlainFixed(1.5, 3), "1.500"},     {FormatPlainFixed(2, 0), "2"}};
  for (const auto& c : cases) EXPECT_EQ(c.Got, c.Expected);
}

TEST(StringUtilsTest, HexOfWideTextPutsTheLowByteFirst) {
  EXPECT_EQ(WideToHex(u"\u00E9"), "E900");
  EXPECT_EQ(WideToHex(u"A\u1234"), "41003412");
  EXPECT_EQ(WideToHex(u""), "");
  // The last character is a surrogate pair and U+FFFF is not a character at all; both must pass
  // through as plain 16-bit units.
  const std::u16string text = u"Gr\u00FC\u00DFe \u4E2D\uFFFF\U0001F600";
  EXPECT_EQ(HexToWide(WideToHex(text)), text);
  EXPECT_EQ(HexToWide("e900"), u"\u00E9");
  // The length is the text length div 4; a damaged digit counts as 0.
  EXPECT_EQ(HexToWide("410042"), u"A");
  // The x counts as 0, so the low byte, which comes first, is 0x40.
  EXPECT_EQ(HexToWide("4x00"), u"\u0040");
}

// INT_MIN can serve as the failure mark because 7FFFFFFF is the largest value accepted. The value
// decides, not the number of digits: twelve digits with leading zeros give 255, while FFFFFFFF is
// refused and not read as -1. Signs, blanks and empty text fail too.
TEST(StringUtilsTest, HexToIntGivesMinIntForWhatDoesNotFit) {
  const struct { const char* text; int32_t value; } cases[] = {
      {"0", 0},         {"ff", 255},       {"FF", 255},       {"7FFFFFFF", INT_MAX}, {"0000000000FF", 255},
      {"80000000", INT_MIN}, {"100000000", INT_MIN}, {"FFFFFFFF", INT_MIN}, {"1g", INT_MIN}, {"", INT_MIN},
      {"-1", INT_MIN}, {" 1", INT_MIN}};
  for (const auto& c : cases) EXPECT_EQ(HexToInt(c.text), c.value) << c.text;
}

TEST(StringUtilsTest, FoldAccentsFoldsOnlyTheFifteenCapitals) {
  const std::string source = "\xC0\xC1\xC2\xC8\xC9\xCA\xCC\xCD\xCE\xD2\xD3\xD4\xD9\xDA\xDB\xC7\xC4\xE9x";
  // Folding writes one character for one into the caller's buffer, so dest needs the length of
  // source; a question mark left over would show a place not written.
  std::string dest(source.size(), '?');
  FoldAccents(source.data(), dest.data(), int32_t(source.size()));
  EXPECT_EQ(dest, "AAAEEEIIIOOOUUU\xC7\xC4\xE9x");
  const std::u16string wide = u"\u00C0\u00C9\u00DB\u00C7\u00E9\u0100";
  std::u16string wideDest(wide.size(), u'?');
  FoldAccentsW(wide.data(), wideDest.data(), int32_t(wide.size()));
  EXPECT_EQ(wideDest, u"AEU\u00C7\u00E9\u0100");
}

TEST_F(StringUtilsLocaleTest, LocalizeDecimalSeparatorUsesTheLocale) {
  // Points and commas alike become the separator of the locale, so the comma in 2,25 stays here
  // and turns into a point under the other locale below.
  EXPECT_EQ(LocalizeDecimalSeparator("1.5 and 2,25"), "1,5 and 2,25");
  TFakeLocale dot('.');
  SetStringLocale(&dot);
  EXPECT_EQ(LocalizeDecimalSeparator("2,25"), "2.25");
}

// Both texts are put in upper case before they are compared, so case does not matter but accents
// and length do.
TEST_F(StringUtilsLocaleTest, SameTextForLangComparesUpperCase) {
  EXPECT_TRUE(SameTextForLang(English, "\xE9t\xE9", "\xC9T\xC9"));
  EXPECT_FALSE(SameTextForLang(English, "\xC9T\xC9", "ETE"));
  EXPECT_FALSE(SameTextForLang(English, "abc", "abcd"));
  EXPECT_TRUE(SameTextForLang(English, "", ""));
}

TEST_F(StringUtilsLocaleTest, FrenchIgnoresAccentsOfCapitalsWhenTheOptionIsOn) {
  // The literal is split because d is a hex digit and would otherwise be read as part of the
  // escape.
  EXPECT_FALSE(SameTextForLang(French, "\xE9" "dition", "EDITION"));
  // Flag 4 switches the folding on: the small accented e first becomes its accented capital and
  // then a plain E. The full id 0x040C below finds this entry through its primary language.
  FAutocorrect.Flags[French] = 4;
  EXPECT_TRUE(SameTextForLang(0x040C, "\xE9" "dition", "EDITION"));
  EXPECT_EQ(UpperCaseForLang(French, "\xE9t\xE9"), "ETE");
  // The other French options leave accents alone; other languages never fold.
  FAutocorrect.Flags[French] = 3;
  EXPECT_EQ(UpperCaseForLang(French, "\xE9t\xE9"), "\xC9T\xC9");
  FAutocorrect.Flags[English] = 4;
  EXPECT_EQ(UpperCaseForLang(English, "\xE9t\xE9"), "\xC9T\xC9");
}

// Runs without the fixture, so no service is installed at the start. English then needs only the
// locale, while French also needs the autocorrect flags and still throws.
TEST(StringUtilsTest, LocaleHelpersThrowWithoutTheirServices) {
  EXPECT_THROW(LocalizeDecimalSeparator("1.5"), TNotAvailable);
  EXPECT_THROW(SameTextForLang(English, "a", "A"), TNotAvailable);
  TFakeLocale locale;
  SetStringLocale(&locale);
  EXPECT_TRUE(SameTextForLang(English, "a", "A"));
  EXPECT_THROW(UpperCaseForLang(French, "a"), TNotAvailable);
  // There is no TearDown here, so the pointer to the local object is withdrawn by hand.
  SetStringLocale(nullptr);
}

}  // namespace tessarin
