/*
 * Tests how UTF-16 text is assigned to code pages, converted to and from bytes, and how charsets
 * and language ids map to pages. Much of this depends on program-wide settings: the default page
 * and charset, the special-character switch, the locale info and the converter. Tests change these
 * freely and the fixture resets them afterwards. Two fakes stand in for the system's locale and
 * for the converter, so results do not depend on the machine. Most tests are tables of rows, with
 * bytes and UTF-16 units compared as hex text so that a failure is readable.
 */
#include "foundation/CodePages.h"

#include <gtest/gtest.h>

#include "support/HexText.h"

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/LangTags.h"
#include "platform/ICodePageConverter.h"
#include "platform/ILocaleInfo.h"
#include "platform/ITextMeasurer.h"

namespace tessarin {

namespace {

constexpr int32_t NoPage = -7;  // a default that no table holds

using test::Hex;
using test::Units;

// Puts the program-wide code-page state back as it was, whatever a test changed.
class CodePagesTest : public ::testing::Test {
protected:
  void TearDown() override {
    SetDefaultCodePage(FCodePage);
    SetDefaultCharset(FCharset);
    SetKeepSpecialCharsInRun(false);
    SetLocaleInfo(nullptr);
    // The recording converter refers to a vector local to its test, so it must be gone before
    // anything converts again.
    SetCodePageConverter(nullptr);
  }

private:
  // These initialisers run when the fixture is constructed, before the test body, so they hold the
  // values from before the test's own changes.
  int32_t FCodePage = DefaultCodePage();
  int32_t FCharset = DefaultCharset();
};

// Gives a fixed language tag and user name. The tag is what steers SystemAnsiCodePage in the tests
// below.
class TFakeLocaleInfo final : public ILocaleInfo {
public:
  TFakeLocaleInfo(std::string userTag, std::u16string userName)
      : FUserTag(std::move(userTag)), FUserName(std::move(userName)) {}
  std::string UserLanguageTag() const override { return FUserTag; }
  std::u16string LanguageName(std::string_view tag) const override {
    return tag == "de-DE" ? u"German (Germany)" : u"";
  }
  std::u16string UserName() const override { return FUserName; }

private:
  std::string FUserTag;
  std::u16string FUserName;
};

// Records the page each call is made with and answers as if it knew only 1250 and 1251.
class TRecordingConverter final : public ICodePageConverter {
public:
  // The caller's vector must outlive the converter. It is kept outside because the converter
  // itself is handed over in a unique_ptr and cannot be asked afterwards.
  explicit TRecordingConverter(std::vector<int32_t>& pages) : FPages(pages) {}
  bool IsSupported(int32_t codePage) override { return codePage == 1250 || codePage == 1251; }
  std::u16string ToWide(std::string_view bytes, int32_t codePage) override {
    FPages.push_back(codePage);
    // One unit per byte, and below one byte per unit, keeps the lengths a real single-byte page
    // would give.
    return std::u16string(bytes.size(), u'w');
  }
  std::string ToSingleBytes(std::u16string_view text, int32_t codePage, char) override {
    FPages.push_back(codePage);
    return std::string(text.size(), 'b');
  }

private:
  std::vector<int32_t>& FPages;
};

}  // namespace

TEST_F(CodePagesTest, CodePageOfCharFollowsTheRangesOfTheSingleBytePages) {
  // Many rows sit on the edge of a range: 1103 is in 1251 and 1104 in no page. Neighbours can
  // differ as well, with 351 in 1250 but 352 in 1252. 0xD83D is half of a surrogate pair; a single
  // unit is judged alone, so it has no page.
  const struct {
    char16_t ch;
    int32_t codePage;
  } cases[] = {
      {u'A', 1252},    {0x7F, 1252},    {0xFF, 1252},    {0x0096, 1252},  {0xA0, 1252},
      {352, 1252},     {351, 1250},     {287, 1254},     {256, 1257},     {264, NoPage},
      {272, 1252},     {273, 1250},     {371, 1257},     {372, NoPage},   {699, 1250},
      {1024, NoPage},  {1025, 1251},    {1037, NoPage},  {1103, 1251},    {1104, NoPage},
      {1169, 1251},    {899, NoPage},   {900, 1253},     {974, 1253},     {975, NoPage},
      {1488, 1255},    {1740, 1256},    {1746, 1256},    {1747, NoPage},  {8364, 1252},
      {8482, NoPage},  {8221, 1252},    {8223, NoPage},  {0x0E01, NoPage}, {0x4E00, NoPage},
      {0xD83D, NoPage}, {0xFFFF, NoPage},
  };
  for (const auto& c : cases) EXPECT_EQ(GetCodePageOfChar(c.ch, NoPage), c.codePage) << "U+" << Units({&c.ch, 1});
}

TEST_F(CodePagesTest, SpecialCharsLeaveTheirRunOnlyWhileTheSwitchIsOn) {
  for (const char16_t ch : {char16_t(150), char16_t(151), char16_t(160)}) {
    EXPECT_EQ(GetCodePageOfChar(ch, NoPage), 1252);
    SetKeepSpecialCharsInRun(true);
    EXPECT_EQ(GetCodePageOfChar(ch, NoPage), NoPage);
    // Switched off again because the next character is first checked with the switch off.
    SetKeepSpecialCharsInRun(false);
  }
  SetKeepSpecialCharsInRun(true);
  // The direct neighbours of 150 and 160 show that the switch affects single characters, not a
  // range.
  EXPECT_EQ(GetCodePageOfChar(149, NoPage), 1252);
  EXPECT_EQ(GetCodePageOfChar(161, NoPage), 1252);
}

TEST_F(CodePagesTest, DetectCodePageLetsTheRarerPageWin) {
  // Count is the number of characters that voted for the winning page, and 1252 characters do not
  // vote, so it is 0 when 1252 wins. In the last row U+015F votes for 1250 and two U+011F for
  // 1254, giving 1254 with 2. The passed default comes back only if no character has a page; a
  // single 'a' is enough for 1252.
  const struct {
    std::u16string text;
    int32_t codePage, count;
  } cases[] = {
      {u"Hello world", 1252, 0},
      {u"", NoPage, 0},
      {u"Hello w\u043Erld", 1251, 1},                 // one Cyrillic letter is enough
      {u"\u041F\u0440\u0438\u0432\u0435\u0442", 1251, 6},
      {u"\u0394\u0416", 1251, 1},                      // a tie goes to the lower page
      {u"\u0394\u0394\u0416", 1253, 2},
      {u"\u00E9\u20AC\u007F", 1252, 0},                // above 126 but still 1252
      {u"\u4E00\u4E01", NoPage, 0},
      {u"a\u4E00", 1252, 0},
      {u"\u015F\u011F\u011F", 1254, 2},
  };
  for (const auto& c : cases) {
    const TDetectedCodePage detected = DetectCodePage(c.text, NoPage);
    EXPECT_EQ(detected.CodePage, c.codePage) << Units(c.text);
    EXPECT_EQ(detected.Count, c.count) << Units(c.text);
  }
}

TEST_F(CodePagesTest, SplitByCodePageConvertsRunByRun) {
  SetDefaultCodePage(1252);
  const struct {
    std::u16string text;
    // Ends holds the position after each run, counted in UTF-16 units, and CodePages runs parallel
    // to it. In the second row the ends 1, 3, 4 mean 'a', then two characters of no page sharing
    // one run, then 'b'. Text has one byte per unit, so the same ends are valid in the bytes.
    std::vector<int32_t> ends, codePages;
    const char* bytes;
  } cases[] = {
      {u"A\u0414\u0416", {1, 3}, {1252, 1251}, "41 C4 C6"},
      {u"a\u4E00\u4E01b", {1, 3, 4}, {1252, CodePageDefault, 1252}, "61 3F 3F 62"},
      {u"\u0160\u0142\u0141", {1, 3}, {1252, 1250}, "8A B3 A3"},
      {u"\u4E00", {1}, {CodePageDefault}, "3F"},
      {u"x", {1}, {1252}, "78"},
  };
  for (const auto& c : cases) {
    const TCodePageRuns runs = SplitByCodePage(c.text);
    EXPECT_EQ(runs.Ends, c.ends) << Units(c.text);
    EXPECT_EQ(runs.CodePages, c.codePages) << Units(c.text);
    EXPECT_EQ(Hex(runs.Text), c.bytes) << Units(c.text);
  }
  // Empty text gives no run at all, not one run of length zero.
  const TCodePageRuns empty = SplitByCodePage(u"");
  EXPECT_TRUE(empty.Ends.empty() && empty.CodePages.empty() && empty.Text.empty());
}

TEST_F(CodePagesTest, CharactersOfNoPageAreWrittenInTheDefaultPage) {
  SetDefaultCodePage(1251);
  const TCodePageRuns runs = SplitByCodePage(u"\u0436\u04E9");  // U+04E9 belongs to no page
  // The second run keeps the mark CodePageDefault although the default is 1251 too, so the two
  // runs are not merged.
  EXPECT_EQ(runs.CodePages, (std::vector<int32_t>{1251, CodePageDefault}));
  EXPECT_EQ(Hex(runs.Text), "E6 3F");
  std::string out;
  // Here the whole text gets one page, which is returned. With no character to decide it, that is
  // the default page.
  EXPECT_EQ(WideToAnsiAutoCodePage(u"\u4E00\u4E01", out), 1251);
  EXPECT_EQ(out, "??");
  // The blank does not break the text up: it is written in 1253 along with the Greek letters.
  EXPECT_EQ(WideToAnsiAutoCodePage(u"\u03A9 \u03B1", out), 1253);
  EXPECT_EQ(Hex(out), "D9 20 E1");
}

TEST_F(CodePagesTest, KnownCharactersConvertBothWays) {
  const struct {
    int32_t codePage;
    std::u16string text;
    const char* bytes;
  } cases[] = {
      {1250, u"\u0141\u0159", "A3 F8"},  {1251, u"\u042F\u0451", "DF B8"},   {1252, u"\u20AC\u00FF", "80 FF"},
      {1253, u"\u03A9\u0386", "D9 A2"},  {1254, u"\u011F\u0130", "F0 DD"},   {1255, u"\u05D0\u20AA", "E0 A4"},
      {1256, u"\u0639\u06AF", "DA 90"},  {1257, u"\u0105\u017E", "E0 FE"},   {1258, u"\u20AB\u0300", "FE CC"},
      {874, u"\u0E01\u0E3F", "A1 DF"},   {932, u"A\uFF71", "41 B1"},         {1255, u"\u05BA", "CA"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(WideToAnsi(c.text, c.codePage)), c.bytes) << c.codePage;
    // The way back starts from the bytes just written, so a character lost as '?' would show up
    // here too.
    EXPECT_EQ(Units(AnsiToWide(WideToAnsi(c.text, c.codePage), c.codePage)), Units(c.text)) << c.codePage;
  }
}

TEST_F(CodePagesTest, EveryByteOfEverySupportedPageSurvivesTheRoundTrip) {
  for (const int32_t codePage : {874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258,
                                 CodePageMacRoman, CodePageSymbol}) {
    int32_t singles = 0;
    for (int b = 0; b < 256; ++b) {
      // The count-and-character constructor makes byte 0 a real one-character string; a C string
      // would end there.
      const std::string byte(1, char(b));
      const std::u16string text = AnsiToWide(byte, codePage);
      ASSERT_EQ(text.size(), 1u) << codePage << " byte " << b;
      if (text[0] == 0xFFFD) continue;  // the lead byte of a double-byte page
      ++singles;
      EXPECT_EQ(Hex(WideToAnsi(text, codePage)), Hex(byte)) << codePage << " U+" << Units(text);
    }
    // Guards the skip above: a page that read every byte as U+FFFD would otherwise pass with
    // nothing compared.
    EXPECT_GE(singles, 128) << codePage;
  }
}

TEST_F(CodePagesTest, DoubleByteCharactersAreReadButNeverWrittenAsOneByte) {
  const struct {
    int32_t codePage;
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {932, "\x93\xFA\x96\x7B", u"\u65E5\u672C"},
      {936, "\xD6\xD0\xCE\xC4", u"\u4E2D\u6587"},
      {949, "\xC7\xD1\xB1\xB9", u"\uD55C\uAD6D"},
      {950, "\xA4\xA4\xA4\xE5", u"\u4E2D\u6587"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Units(AnsiToWide("a" + c.bytes + "z", c.codePage)), Units(u"a" + c.text + u"z")) << c.codePage;
    // Each double-byte character becomes one '?', not two, so the output has one byte per UTF-16
    // unit.
    EXPECT_EQ(WideToAnsi(u"a" + c.text + u"z", c.codePage), "a??z") << c.codePage;
  }
  // A lead byte with a byte that cannot follow it, and one cut off by the end.
  EXPECT_EQ(Units(AnsiToWide("\x93 \x93", 932)), "FFFD 0020 FFFD");
}

TEST_F(CodePagesTest, VietnameseBytesAreNotComposed) {
  // The letter and its combining accent stay two units, so positions in the bytes and in the text
  // still match.
  EXPECT_EQ(Units(AnsiToWide("e\xCC", 1258)), "0065 0300");
  EXPECT_EQ(WideToAnsi(u"\u1EBF", 1258), "?");  // precomposed: two bytes in 1258
}

// Ties the range table to the converters: a page handed out by GetCodePageOfChar must be able to
// write the character, or splitting text by page would lose it.
TEST_F(CodePagesTest, EveryCharacterGivenAPageIsWrittenInItAsOneByte) {
  // The counter is wider than 16 bits because a char16_t would wrap at 0xFFFF and the loop would
  // never end. Starting at 0x80 leaves out '?' itself, which would look like a failed conversion.
  for (char32_t ch = 0x80; ch < 0x10000; ++ch) {
    if (ch == 0x03A2) continue;  // unassigned, inside the Greek range of the table
    const int32_t codePage = GetCodePageOfChar(char16_t(ch), NoPage);
    if (codePage == NoPage) continue;
    const std::u16string text(1, char16_t(ch));
    EXPECT_NE(WideToAnsi(text, codePage), "?") << "U+" << Units(text) << " in " << codePage;
  }
}

TEST_F(CodePagesTest, LookAlikesAndControlCodesOf1252) {
  // U+0110 is 272, which the range test places in 1252, so it needs a byte there although the page
  // has only the similar 0xD0. The last four rows are control codes, which keep their own number.
  const struct {
    char16_t ch;
    uint8_t byte;
  } cases[] = {{0x0110, 0xD0}, {0x0191, 0x83}, {0x0301, 0xB4}, {0x0304, 0xAF}, {0x0305, 0xAF},
               {0x0327, 0xB8}, {0x0096, 0x96}, {0x0080, 0x80}, {0x0081, 0x81}, {0x009F, 0x9F}};
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(WideToAnsi(std::u16string(1, c.ch), 1252)), Hex(std::string(1, char(c.byte)))) << Units({&c.ch, 1});
  }
  EXPECT_EQ(WideToAnsi(u"\u0100", 1252), "?");  // no look-alike beyond the table's characters
  // 1252 assigns no character to these three bytes; they read as the control codes of the same
  // number.
  EXPECT_EQ(Units(AnsiToWide("\x81\x8D\x9D", 1252)), "0081 008D 009D");
}

TEST_F(CodePagesTest, OneBytePerUnitWhateverTheText) {
  // Six units: 'a', a surrogate pair, a lone high surrogate, 'z' and U+4E00. The lone one is added
  // as a number because a literal may not name a surrogate. The 'z' after it must survive, not be
  // taken for the second half of a pair.
  const std::u16string text = u"a\U0001F600" + std::u16string{0xD800} + u"z\u4E00";
  for (const int32_t codePage : {1252, 1251, 932, CodePageMacRoman, CodePageSymbol}) {
    EXPECT_EQ(WideToAnsi(text, codePage).size(), text.size()) << codePage;
  }
  EXPECT_EQ(WideToAnsi(text, 1252), "a???z?");
}

TEST_F(CodePagesTest, MarksAndUnknownPagesResolveToARealPage) {
  std::vector<int32_t> pages;
  SetCodePageConverter(std::make_unique<TRecordingConverter>(pages));
  SetDefaultCodePage(1251);
  WideToAnsi(u"x", CodePageDefault);
  WideToAnsi(u"x", 1250);
  WideToAnsi(u"x", 12345);  // unknown: the default page
  AnsiToWide("x", 99999);
  // In call order: the default mark becomes 1251, 1250 is used as given, and both unknown numbers
  // become 1251, since the recorder supports only 1250 and 1251.
  EXPECT_EQ(pages, (std::vector<int32_t>{1251, 1250, 1251, 1251}));
  pages.clear();
  SetDefaultCodePage(CodePageSymbol);  // a page of our own needs no converter
  // 4711 is unknown, so the default applies, now the symbol page, which adds 0xF000 to the byte
  // 0x41.
  EXPECT_EQ(Units(AnsiToWide("A", 4711)), "F041");
  EXPECT_TRUE(pages.empty());
}

TEST_F(CodePagesTest, UnknownPageReadsInTheDefaultPageInsteadOfLosingText) {
  SetDefaultCodePage(1251);
  // In 1252 this byte would be U+00DF, so U+042F shows that the default page 1251 was used.
  EXPECT_EQ(Units(AnsiToWide("\xDF", 12345)), "042F");
  EXPECT_EQ(Hex(WideToAnsi(u"\u042F", 12345)), "DF");
}

TEST_F(CodePagesTest, SymbolPageMapsOntoThePrivateUseArea) {
  EXPECT_EQ(Units(AnsiToWide(std::string("\x09\x41\xFF", 3), CodePageSymbol)), "0009 F041 F0FF");
  EXPECT_EQ(Hex(WideToAnsi(u"\t\uF041\uF0FFA", CodePageSymbol)), "09 41 FF 3F");
}

TEST_F(CodePagesTest, MacRomanToAnsiKeepsWhatLatin1Lacks) {
  // Bytes without a Latin-1 counterpart pass through unchanged, so the result cannot be turned
  // back: Mac 0xCA and 0xA0 both end as 0xA0.
  const struct {
    uint8_t mac, ansi;
  } cases[] = {
      {0x41, 0x41}, {0x80, 0xC4}, {0x8E, 0xE9}, {0xA7, 0xDF}, {0xCA, 0xA0}, {0xD8, 0xFF},
      {0xDB, 0xA4},                              // the currency sign
      {0xA0, 0xA0}, {0xD0, 0xD0}, {0xF0, 0xF0}, {0xFF, 0xFF},  // dagger, en dash, logo, caron: kept
  };
  for (const auto& c : cases) {
    // No row expects 0, so a byte that was never written would fail.
    uint8_t out = 0;
    MacRomanToAnsi(&c.mac, &out, 1);
    EXPECT_EQ(out, c.ansi) << "Mac byte " << int(c.mac);
  }
  uint8_t text[] = {'M', 0x8A, 'n', 0xA7};  // in place, as the reader converts its buffer
  // Source and target may be the same buffer, as each byte is replaced by exactly one byte.
  MacRomanToAnsi(text, text, 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text), 4), "M\xE4n\xDF");
}

TEST_F(CodePagesTest, MacRomanPageConvertsThroughItsOwnTable) {
  EXPECT_EQ(Units(AnsiToWide("\xA5\xD0\xDB\xF0", CodePageMacRoman)), "2022 2013 00A4 F8FF");
  // 0xDB is the currency sign in this table, which leaves the euro without a byte, hence 3F.
  EXPECT_EQ(Hex(WideToAnsi(u"\u2022\u2013\u00A4\u20AC", CodePageMacRoman)), "A5 D0 DB 3F");
}

TEST_F(CodePagesTest, CharsetsAndCodePagesTranslate) {
  // Set to values other than 1252 and 0, so that falling back to the defaults cannot be mistaken
  // for charset 0.
  SetDefaultCodePage(1250);
  SetDefaultCharset(238);
  const struct {
    int32_t charset, codePage;
  } pairs[] = {{0, 1252},   {238, 1250}, {204, 1251}, {161, 1253}, {162, 1254}, {177, 1255},
               {178, 1256}, {186, 1257}, {163, 1258}, {222, 874},  {128, 932},  {134, 936},
               {129, 949},  {136, 950},  {130, 1361}, {2, 42},
               // The Mac character sets that RTF files name.
               {77, CodePageMacRoman}, {78, 10001}, {79, 10003}, {80, 10008}, {81, 10002}, {88, 10029},
               {89, 10007}};
  // Each pair is checked in both directions, so no two charsets here may share a page.
  for (const auto& p : pairs) {
    EXPECT_EQ(CharsetToCodePage(p.charset), p.codePage) << p.charset;
    EXPECT_EQ(CodePageToCharset(p.codePage), p.charset) << p.codePage;
    EXPECT_TRUE(IsKnownCharset(p.charset)) << p.charset;
    EXPECT_TRUE(IsKnownCharsetCodePage(p.codePage)) << p.codePage;
  }
  EXPECT_EQ(CharsetToCodePage(85), 1250);  // unknown: the defaults
  EXPECT_EQ(CharsetToCodePage(1), 1250);
  EXPECT_EQ(CodePageToCharset(65001), 238);
  EXPECT_FALSE(IsKnownCharset(1));
  EXPECT_FALSE(IsKnownCharsetCodePage(65001));
}

TEST_F(CodePagesTest, MacPagesOfRtfCharsetsConvert) {
  // The same bytes 80 E0 are read under 10007 and 10029 with different results, which shows that
  // each page has its own table. In the first row six bytes give four units: 'a', two pairs and a
  // single katakana byte.
  const struct {
    int32_t codePage;
    std::string bytes;
    const char* units;
  } cases[] = {
      // Mac Japanese: Shift-JIS pairs and half-width katakana, and the single bytes of its own.
      {10001, "a\x82\xA8\x93\xC7\xB1", "0061 304A 8AAD FF71"},
      {10001, "\x80\xA0\xFD\xFE\xFF", "005C 00A0 00A9 2122 2026"},
      {10002, "\xA4\xA4", "4E2D"},
      {10003, "\xC7\xD1", "D55C"},
      {10008, "\xD6\xD0", "4E2D"},
      {10007, "\x80\xE0", "0410 0430"},
      {10029, "\x80\xE0", "00C4 0157"},
  };
  for (const auto& c : cases) EXPECT_EQ(Units(AnsiToWide(c.bytes, c.codePage)), c.units) << c.codePage;
}

TEST_F(CodePagesTest, LanguagesHaveTheirAnsiCodePage) {
  // The whole id counts, not just its primary language: 1050, 2074 and 3098 share the low ten
  // bits, yet the first two use 1250 and the third 1251. A result of 0 means that the language has
  // no ANSI page.
  const struct {
    int32_t langId, codePage;
  } cases[] = {
      {1033, 1252}, {3082, 1252}, {1049, 1251}, {1045, 1250}, {1032, 1253}, {1055, 1254}, {1037, 1255},
      {1025, 1256}, {1061, 1257}, {1066, 1258}, {1054, 874},  {1041, 932},  {2052, 936},  {4100, 936},
      {1028, 950},  {3076, 950},  {5124, 950},  {1042, 949},  {1050, 1250}, {2074, 1250}, {3098, 1251},
      {1068, 1254}, {2092, 1251}, {1091, 1254}, {2115, 1251}, {1104, 1251}, {2128, 0},    {1081, 0},
      {1067, 0},    {1079, 0},    {1024, 0},    {0, 0},       {CodePageDefault, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(GetLocaleCodePage(c.langId), c.codePage) << c.langId;
}

TEST_F(CodePagesTest, LocaleCharsetFallsBackToTheUsersPage) {
  SetLocaleInfo(std::make_unique<TFakeLocaleInfo>("ru-RU", u""));
  EXPECT_EQ(SystemAnsiCodePage(), 1251);
  // The second argument allows the user's charset, here 204 from ru-RU, to step in. It does so
  // only where the language yields 0; Greek keeps its own 161 even with true.
  EXPECT_EQ(GetLocaleCharset(1049, false), 204);
  EXPECT_EQ(GetLocaleCharset(1032, true), 161);
  EXPECT_EQ(GetLocaleCharset(1081, false), 0);    // Hindi has no ANSI page
  EXPECT_EQ(GetLocaleCharset(1081, true), 204);
  EXPECT_EQ(GetLocaleCharset(1033, true), 204);   // ANSI_CHARSET gives way as well
  TFontRequest font;
  SetFontCharsetForLang(font, 1037);
  EXPECT_EQ(font.CharSet, 177);
  SetLocaleInfo(std::make_unique<TFakeLocaleInfo>("hi-IN", u""));
  // A user language without an ANSI page still needs a usable system page, so the answer is 1252
  // and not 0.
  EXPECT_EQ(SystemAnsiCodePage(), 1252);
}

TEST_F(CodePagesTest, SystemAnsiPageServesCodePageZero) {
  SetLocaleInfo(std::make_unique<TFakeLocaleInfo>("el-GR", u""));
  EXPECT_EQ(Hex(WideToAnsi(u"\u03A9", CodePageSystemAnsi)), "D9");
  SetDefaultCodePage(0);  // a Unicode-only language of the user leaves the default at 0
  // Resolved in two steps: the mark gives the default page 0, and 0 gives the system page, 1253
  // for el-GR.
  EXPECT_EQ(Hex(WideToAnsi(u"\u03A9", CodePageDefault)), "D9");
}

TEST_F(CodePagesTest, UserNameComesFromTheSystem) {
  SetLocaleInfo(std::make_unique<TFakeLocaleInfo>("en-US", u""));
  EXPECT_EQ(GetWindowsUserName(), "");
  SetLocaleInfo(std::make_unique<TFakeLocaleInfo>("en-US", u"j\u00F6rg"));
  // The UTF-16 name comes back as single bytes, with U+00F6 as F6.
  EXPECT_EQ(GetWindowsUserName(), "j\xF6rg");
}

TEST_F(CodePagesTest, CharWidthIsTheSumOfTheThreeParts) {
  // The measurer is passed in as an argument, so this test changes none of the state that the
  // fixture puts back.
  TFakeTextMeasurer measurer;
  TFontRequest font;
  font.Height = 20;
  EXPECT_EQ(GetCharWidthABC(measurer, font, u'W'), 10);
}

}  // namespace tessarin
