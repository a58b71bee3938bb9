/*
 * Converts between UTF-16 and 8-bit code pages and decides which page a character, text or
 * language belongs to. Every conversion first passes its page through ResolveCodePage, which turns
 * the default and system marks into real numbers. Mac Roman and the symbol page are then converted
 * here, and all other pages go to the platform's converter. Detection and splitting both rest on
 * GetCodePageOfChar, one by counting votes, the other by cutting the text where the answer
 * changes. The default page, the default character set and the special-character switch are shared
 * by the whole process, so setting them affects all later calls.
 */
#include "foundation/CodePages.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "foundation/LangTags.h"
#include "platform/ICodePageConverter.h"
#include "platform/ILocaleInfo.h"
#include "platform/ITextMeasurer.h"

namespace tessarin {

namespace {

int32_t& DefaultCodePageValue() {
  static int32_t codePage = 1252;
  return codePage;
}
int32_t& DefaultCharsetValue() {
  static int32_t charset = 0;
  return charset;
}
bool& KeepSpecialCharsValue() {
  static bool on = false;
  return on;
}

// GDI character sets and their ANSI code pages, as the system translates them; then the Mac
// character sets that files of Mac programs name, with the Mac code pages the program converts.
struct TCharsetCodePage {
  int32_t charset, codePage;
};
constexpr int32_t AnsiCharset = 0;
// Searched in both directions, with the first match taken. Each character set and each page stands
// here once, so the two directions agree; a repeated value would break that.
constexpr TCharsetCodePage CharsetCodePages[] = {
    {0, 1252},   {238, 1250}, {204, 1251}, {161, 1253}, {162, 1254}, {177, 1255},
    {178, 1256}, {186, 1257}, {163, 1258}, {222, 874},  {128, 932},  {134, 936},
    {129, 949},  {136, 950},  {130, 1361}, {2, CodePageSymbol},
    {77, CodePageMacRoman}, {78, 10001}, {79, 10003}, {80, 10008}, {81, 10002}, {88, 10029}, {89, 10007},
};
const TCharsetCodePage* FindCodePage(int32_t codePage) {
  for (const auto& entry : CharsetCodePages) {
    if (entry.codePage == codePage) return &entry;
  }
  return nullptr;
}


// Characters above 255 that a single-byte page holds; inclusive ranges sorted by first.
struct TCharRange {
  char16_t first, last;
  int16_t codePage;
};
// GetCodePageOfChar searches this by halves, so the ranges must stay sorted and must not overlap.
// A character that several pages hold is listed under one of them: 352 is given to 1252, though
// 1250 has it too.
constexpr TCharRange CharRanges[] = {
    {256, 257, 1257},   {258, 263, 1250},   {268, 271, 1250},   {272, 272, 1252},   {273, 273, 1250},
    {274, 275, 1257},   {278, 279, 1257},   {280, 283, 1250},   {286, 287, 1254},   {290, 291, 1257},
    {298, 299, 1257},   {302, 303, 1257},   {304, 305, 1254},   {310, 311, 1257},   {313, 314, 1250},
    {315, 316, 1257},   {317, 318, 1250},   {321, 324, 1250},   {325, 326, 1257},   {327, 328, 1250},
    {332, 333, 1257},   {336, 337, 1250},   {338, 339, 1252},   {340, 341, 1250},   {342, 343, 1257},
    {344, 347, 1250},   {350, 351, 1250},   {352, 353, 1252},   {354, 357, 1250},   {362, 363, 1257},
    {366, 369, 1250},   {370, 371, 1257},   {376, 376, 1252},   {377, 380, 1250},   {381, 382, 1252},
    {393, 393, 1252},   {401, 402, 1252},   {699, 699, 1250},   {710, 710, 1252},   {711, 711, 1250},
    {713, 714, 1252},   {728, 729, 1250},   {730, 730, 1252},   {731, 731, 1250},   {732, 732, 1252},
    {733, 733, 1250},   {769, 769, 1252},   {771, 771, 1254},   {772, 773, 1252},   {774, 775, 1250},
    {776, 776, 1252},   {778, 778, 1252},   {780, 780, 1250},   {781, 781, 1253},   {782, 782, 1254},
    {807, 807, 1252},   {900, 902, 1253},   {904, 906, 1253},   {908, 908, 1253},   {910, 974, 1253},
    {1025, 1036, 1251}, {1038, 1103, 1251}, {1105, 1116, 1251}, {1118, 1119, 1251}, {1168, 1169, 1251},
    {1456, 1475, 1255}, {1488, 1514, 1255}, {1520, 1524, 1255}, {1548, 1548, 1256}, {1563, 1563, 1256},
    {1567, 1567, 1256}, {1569, 1594, 1256}, {1600, 1618, 1256}, {1657, 1657, 1256}, {1662, 1662, 1256},
    {1670, 1670, 1256}, {1672, 1672, 1256}, {1681, 1681, 1256}, {1688, 1688, 1256}, {1705, 1705, 1256},
    {1711, 1711, 1256}, {1722, 1722, 1256}, {1726, 1726, 1256}, {1729, 1729, 1256}, {1740, 1740, 1256},
    {1746, 1746, 1256}, {8216, 8217, 1252}, {8220, 8222, 1252}, {8230, 8230, 1252}, {8364, 8364, 1252},
};

// The characters of the table above that their page holds only as a look-alike, with the byte
// the system's conversion writes for them; and the C1 controls, which 1252 writes as the bytes of
// the same number.
struct TLookAlike {
  int32_t codePage;
  char16_t first, last;
  uint8_t byte;  // of first; the range maps onto consecutive bytes
};
// Consulted only for the page the text was really converted in, and only where that conversion
// gave "?".
constexpr TLookAlike LookAlikes[] = {
    {1252, 0x0080, 0x009F, 0x80}, {1252, 0x0110, 0x0110, 0xD0}, {1252, 0x0189, 0x0189, 0xD0},
    {1252, 0x0191, 0x0191, 0x83}, {1252, 0x02C9, 0x02C9, 0xAF}, {1252, 0x02CA, 0x02CA, 0xB4},
    {1252, 0x02DA, 0x02DA, 0xB0}, {1252, 0x0301, 0x0301, 0xB4}, {1252, 0x0304, 0x0304, 0xAF},
    {1252, 0x0305, 0x0305, 0xAF}, {1252, 0x0308, 0x0308, 0xA8}, {1252, 0x030A, 0x030A, 0xB0},
    {1252, 0x0327, 0x0327, 0xB8}, {1250, 0x02BB, 0x02BB, 0x91}, {1250, 0x0306, 0x0306, 0xA2},
    {1250, 0x0307, 0x0307, 0xFF}, {1250, 0x030C, 0x030C, 0xA1}, {1253, 0x030D, 0x030D, 0xB4},
    {1254, 0x0303, 0x0303, 0x98}, {1254, 0x030E, 0x030E, 0x22}, {1256, 0x06CC, 0x06CC, 0xED},
};

// The upper half of Mac OS Roman. 0xDB is the currency sign, as in the character set the Mac
// used before the euro.
constexpr char16_t MacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x00A4, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// These two pages are converted in this file, so they are usable whether or not the system's
// converter knows them.
bool IsOwnTablePage(int32_t codePage) { return codePage == CodePageMacRoman || codePage == CodePageSymbol; }

bool IsUsable(int32_t codePage) {
  return IsOwnTablePage(codePage) || CodePageConverter().IsSupported(codePage);
}

// The page text is really converted in: the program's default and the system's ANSI page
// resolved, and an unknown page replaced.
int32_t ResolveCodePage(int32_t codePage) {
  // The order matters, since the program's default may itself be the system mark: with
  // CodePageDefault passed in, a default of 0 and a system page of 1250, the first line gives 0
  // and the second 1250. The second line also catches a default that was set to CodePageDefault
  // itself.
  const auto resolveMarks = [](int32_t cp) {
    if (cp == CodePageDefault) cp = DefaultCodePageValue();
    if (cp == CodePageSystemAnsi || cp == CodePageDefault) cp = SystemAnsiCodePage();
    return cp;
  };
  codePage = resolveMarks(codePage);
  if (IsUsable(codePage)) return codePage;
  const int32_t fallback = resolveMarks(DefaultCodePageValue());
  // The last resort, 1252, is returned without asking whether the converter supports it.
  return IsUsable(fallback) ? fallback : 1252;
}

// Bytes written as "?" that the page holds a look-alike for.
void ApplyLookAlikes(std::u16string_view text, int32_t codePage, std::string& bytes) {
  for (size_t i = 0; i < text.size(); ++i) {
    // A "?" that stands in the text itself is genuine and stays. The index serves both strings, so
    // bytes must hold one byte for each UTF-16 unit.
    if (bytes[i] != '?' || text[i] == u'?') continue;
    for (const TLookAlike& entry : LookAlikes) {
      if (entry.codePage == codePage && text[i] >= entry.first && text[i] <= entry.last) {
        // The offset within the range carries over to the byte: U+0085 is 5 past U+0080 and
        // becomes 0x80 + 5 = 0x85.
        bytes[i] = char(entry.byte + (text[i] - entry.first));
        break;
      }
    }
  }
}

std::string MacRomanFromWide(std::u16string_view text) {
  // Filled with "?" beforehand, so a character that is not found needs no further step.
  std::string result(text.size(), '?');
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] < 0x80) {
      result[i] = char(text[i]);
      continue;
    }
    const auto* found = std::find(std::begin(MacRomanHigh), std::end(MacRomanHigh), text[i]);
    // The position in the table is the byte's distance from 0x80: U+00E9 stands at index 14 and
    // becomes 0x8E.
    if (found != std::end(MacRomanHigh)) result[i] = char(0x80 + (found - std::begin(MacRomanHigh)));
  }
  return result;
}

std::u16string MacRomanToWide(std::string_view bytes) {
  std::u16string result(bytes.size(), u'\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = uint8_t(bytes[i]);
    result[i] = b < 0x80 ? char16_t(b) : MacRomanHigh[b - 0x80];
  }
  return result;
}

// Control codes below 0x20 pass unchanged, and U+F020..U+F0FF lose their 0xF000, so U+F041 becomes
// 0x41. Everything else gives "?", a plain "A" (U+0041) included.
std::string SymbolFromWide(std::u16string_view text) {
  std::string result(text.size(), '?');
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] < 0x20) {
      result[i] = char(text[i]);
    } else if (text[i] >= 0xF020 && text[i] <= 0xF0FF) {
      result[i] = char(text[i] - 0xF000);
    }
  }
  return result;
}

std::u16string SymbolToWide(std::string_view bytes) {
  std::u16string result(bytes.size(), u'\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = uint8_t(bytes[i]);
    // The reverse of SymbolFromWide: 0x41 becomes U+F041, and control codes keep their value.
    result[i] = b < 0x20 ? char16_t(b) : char16_t(0xF000 + b);
  }
  return result;
}

}  // namespace

int32_t DefaultCodePage() { return DefaultCodePageValue(); }
void SetDefaultCodePage(int32_t codePage) { DefaultCodePageValue() = codePage; }
int32_t DefaultCharset() { return DefaultCharsetValue(); }
void SetDefaultCharset(int32_t charset) { DefaultCharsetValue() = charset; }
bool KeepSpecialCharsInRun() { return KeepSpecialCharsValue(); }
void SetKeepSpecialCharsInRun(bool on) { KeepSpecialCharsValue() = on; }

int32_t SystemAnsiCodePage() {
  // GetLocaleCodePage answers 0 for a language without an ANSI page. Replacing it here matters,
  // because 0 is also the mark for the system page and ResolveCodePage relies on getting a real
  // number.
  const int32_t codePage = GetLocaleCodePage(GetUserDefaultLangId());
  return codePage != 0 ? codePage : 1252;
}

int32_t GetLocaleCodePage(int32_t langId) {
  // A language identifier holds the primary language in its low ten bits and the sublanguage in
  // the six above: 0x0C1A splits into primary 26 and sublanguage 3, which gives 1251 below.
  const int32_t primary = langId & 0x3FF;
  const int32_t sub = (langId >> 10) & 0x3F;
  switch (primary) {
    case 3: case 6: case 7: case 9: case 10: case 11: case 12: case 15: case 16: case 19: case 20:
    case 22: case 23: case 29: case 33: case 45: case 46: case 50: case 52: case 53: case 54:
    case 56: case 59: case 60: case 62: case 65: case 82: case 86: case 98: case 100: case 104:
    case 106: case 107: case 108: case 110: case 111: case 112: case 118: case 122: case 124:
    case 126: case 130: case 131: case 132: case 134: case 135: case 136:
      return 1252;
    case 5: case 14: case 21: case 24: case 27: case 28: case 36: case 66:
      return 1250;
    case 2: case 25: case 34: case 35: case 40: case 47: case 63: case 64: case 68: case 109: case 133:
      return 1251;
    case 8:
      return 1253;
    case 31:
      return 1254;
    case 13:
      return 1255;
    case 1: case 32: case 41: case 128: case 140:
      return 1256;
    case 37: case 38: case 39:
      return 1257;
    case 42:
      return 1258;
    case 30:
      return 874;
    case 17:
      return 932;
    case 18:
      return 949;
    case 4:  // Chinese: Taiwan, Hong Kong and Macao write Traditional characters
      // 0x0404 has sublanguage 1 and gives 950; 0x0804 has sublanguage 2 and gives 936, as does
      // any sublanguage not named here.
      return sub == 1 || sub == 3 || sub == 5 ? 950 : 936;
    case 26:  // Croatian, Serbian and Bosnian: the Cyrillic sublanguages
      return sub == 3 || sub == 7 || sub == 8 || sub == 10 || sub == 12 ? 1251 : 1250;
    case 44: case 67:  // Azeri and Uzbek: 1 Latin, 2 Cyrillic
      return sub == 2 ? 1251 : 1254;
    case 80:  // Mongolian: 1 Cyrillic, 2 the traditional script
      return sub == 2 ? 0 : 1251;
    case 89:  // Sindhi: 2 Arabic script
      return sub == 2 ? 1256 : 0;
    case 93:  // Inuktitut: 2 Latin
    case 95:  // Tamazight: 2 Latin
      return sub == 2 ? 1252 : 0;
    default:
      return 0;
  }
}

// A language with no ANSI page yields 0, which is in no table entry, so it ends as ANSI_CHARSET
// just like a Western one. The fallback cannot tell the two apart: for 0x0409 on a system whose
// page is 1251 it returns 204.
int32_t GetLocaleCharset(int32_t langId, bool fallback) {
  const TCharsetCodePage* entry = FindCodePage(GetLocaleCodePage(langId));
  int32_t charset = entry != nullptr ? entry->charset : AnsiCharset;
  if (fallback && charset == AnsiCharset) {
    const TCharsetCodePage* system = FindCodePage(SystemAnsiCodePage());
    if (system != nullptr) charset = system->charset;
  }
  return charset;
}

// Asks without fallback, so a language that has no ANSI page sets ANSI_CHARSET and not the
// system's character set.
void SetFontCharsetForLang(TFontRequest& font, int32_t langId) { font.CharSet = GetLocaleCharset(langId, false); }

int32_t CharsetToCodePage(int32_t charset) {
  for (const auto& entry : CharsetCodePages) {
    if (entry.charset == charset) return entry.codePage;
  }
  // The default is returned as it was set, so the answer may be a mark such as CodePageSystemAnsi
  // that still has to be resolved.
  return DefaultCodePageValue();
}

int32_t CodePageToCharset(int32_t codePage) {
  // Marks are not resolved here: CodePageDefault and 0 match no entry and give the default
  // character set.
  const TCharsetCodePage* entry = FindCodePage(codePage);
  return entry != nullptr ? entry->charset : DefaultCharsetValue();
}

bool IsKnownCharset(int32_t charset) {
  return std::any_of(std::begin(CharsetCodePages), std::end(CharsetCodePages),
                     [charset](const TCharsetCodePage& entry) { return entry.charset == charset; });
}

bool IsKnownCharsetCodePage(int32_t codePage) { return FindCodePage(codePage) != nullptr; }

int32_t GetCodePageOfChar(char16_t ch, int32_t defaultCodePage) {
  if (ch <= 255) {
    // With the switch on, these three get the caller's default. SplitByCodePage passes
    // CodePageDefault, so they fall into a run apart from the 1252 text around them.
    if (KeepSpecialCharsValue() && (ch == 150 || ch == 151 || ch == 160)) return defaultCodePage;
    return 1252;
  }
  // Finds the first range that starts after the character; the one before it is then the only
  // range that can hold it.
  const auto* range = std::upper_bound(std::begin(CharRanges), std::end(CharRanges), ch,
                                       [](char16_t c, const TCharRange& r) { return c < r.first; });
  // Keeps the step back below inside the table. With a first range starting at 256 and smaller
  // characters already answered, it does not apply.
  if (range == std::begin(CharRanges)) return defaultCodePage;
  --range;
  // The character may lie in a gap: 264 steps back to the range 258..263, is past its end and gets
  // the default, while 1040 falls within 1038..1103 and gets 1251.
  return ch <= range->last ? range->codePage : defaultCodePage;
}

TDetectedCodePage DetectCodePage(std::u16string_view text, int32_t defaultCodePage) {
  constexpr int32_t MaxVoted = 2048;
  // Indexed directly by page number, which is enough for all the pages GetCodePageOfChar takes
  // from its table.
  std::array<int32_t, MaxVoted + 1> votes{};
  for (const char16_t ch : text) {
    // A shortcut for most Latin text; GetCodePageOfChar would give the same page for these
    // characters.
    if (ch <= 126) {
      ++votes[1252];
    } else {
      const int32_t codePage = GetCodePageOfChar(ch, CodePageDefault);
      // CodePageDefault is the lowest negative number, so the range test keeps characters without
      // a page from voting and from indexing outside the array.
      if (codePage >= 0 && codePage <= MaxVoted) ++votes[size_t(codePage)];
    }
  }
  int32_t winner = -1;
  for (int32_t codePage = 0; codePage <= MaxVoted; ++codePage) {
    const int32_t count = votes[size_t(codePage)];
    // The strict comparison keeps the earlier page on a tie: three votes each for 1250 and 1253
    // give 1250. Votes for 1252 are left out, so a hundred Latin letters and one Cyrillic letter
    // still give 1251 with a count of 1.
    if (codePage != 1252 && count > 0 && (winner < 0 || count > votes[size_t(winner)])) winner = codePage;
  }
  if (winner >= 0) return {winner, votes[size_t(winner)]};
  // Reached when no other page got a vote. An empty text, or one whose characters have no page,
  // gets the caller's default.
  return {votes[1252] > 0 ? 1252 : defaultCodePage, 0};
}

int32_t WideToAnsiAutoCodePage(std::u16string_view text, std::string& output) {
  // The page returned is the detected one, before WideToAnsi resolves it, so a default of 0 comes
  // back to the caller as 0.
  const int32_t codePage = DetectCodePage(text, DefaultCodePageValue()).CodePage;
  output = WideToAnsi(text, codePage);
  return codePage;
}

TCodePageRuns SplitByCodePage(std::u16string_view text) {
  TCodePageRuns runs;
  SplitByCodePage(text, runs);
  return runs;
}

void SplitByCodePage(std::u16string_view text, TCodePageRuns& runs) {
  // Clearing leaves the vectors' capacity in place, which is what lets a caller reuse one object
  // without new allocations. An empty text ends with no runs at all.
  runs.Text.clear();
  runs.CodePages.clear();
  runs.Ends.clear();
  if (text.empty()) return;
  runs.Text.reserve(text.size());
  size_t start = 0;
  int32_t current = GetCodePageOfChar(text[0], CodePageDefault);
  // Plain ASCII, most of the text of most documents, is one run of the Western page, which writes
  // it as its own bytes: the converter is not asked for it.
  const bool ascii = std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
  // For ASCII text the current page is 1252. The comparison makes sure that the conversion would
  // not be done in a replacement page, in which case the text takes the general path below.
  if (ascii && ResolveCodePage(current) == current && current != CodePageSymbol && current != CodePageMacRoman) {
    runs.Text.assign(text.begin(), text.end());
    runs.Ends.push_back(int32_t(text.size()));
    runs.CodePages.push_back(current);
    return;
  }
  // Reads start and current by reference, so it has to run before either is moved on to the next
  // run.
  const auto endRun = [&](size_t end) {
    runs.Text += WideToAnsi(text.substr(start, end - start), current);
    runs.Ends.push_back(int32_t(end));
    // Records the page before it is resolved, so a run that no page holds is still marked
    // CodePageDefault although its bytes were written in the real default page.
    runs.CodePages.push_back(current);
  };
  for (size_t i = 1; i < text.size(); ++i) {
    const int32_t codePage = GetCodePageOfChar(text[i], CodePageDefault);
    // Blanks belong to 1252 and so cut runs of other scripts: a Cyrillic word of two letters, a
    // blank and a word of three give the pages 1251, 1252, 1251 with the ends 2, 3, 6.
    if (codePage != current) {
      endRun(i);
      start = i;
      current = codePage;
    }
  }
  // The last run has no change of page after it to close it.
  endRun(text.size());
}

std::string WideToAnsi(std::u16string_view text, int32_t codePage) {
  const int32_t resolved = ResolveCodePage(codePage);
  std::string result;
  if (resolved == CodePageMacRoman) {
    result = MacRomanFromWide(text);
  } else if (resolved == CodePageSymbol) {
    result = SymbolFromWide(text);
  } else {
    result = CodePageConverter().ToSingleBytes(text, resolved, '?');
  }
  // Must be given the resolved page, as the look-alike table knows real page numbers and not the
  // marks.
  ApplyLookAlikes(text, resolved, result);
  return result;
}

std::u16string AnsiToWide(std::string_view text, int32_t codePage) {
  // Look-alikes are not undone on the way back: U+0110 written in 1252 is the byte 0xD0, which
  // reads as U+00D0.
  const int32_t resolved = ResolveCodePage(codePage);
  if (resolved == CodePageMacRoman) return MacRomanToWide(text);
  if (resolved == CodePageSymbol) return SymbolToWide(text);
  return CodePageConverter().ToWide(text, resolved);
}

// Works byte for byte and reads each byte before writing it, so source and destination may be the
// same buffer.
void MacRomanToAnsi(const uint8_t* source, uint8_t* destination, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t b = source[i];
    const char16_t ch = b < 0x80 ? b : MacRomanHigh[b - 0x80];
    // 0x8E stands for U+00E9 and becomes 0xE9; 0xA0 stands for U+2020, which does not fit in
    // Latin-1, and stays 0xA0.
    destination[i] = ch <= 0xFF ? uint8_t(ch) : b;
  }
}

int32_t GetCharWidthABC(ITextMeasurer& measurer, const TFontRequest& font, char16_t ch) {
  return measurer.CharWidthABC(font, ch).Total();
}

// Written in the system's ANSI page, not the program's default; characters that page cannot hold
// come out as "?".
std::string GetWindowsUserName() { return WideToAnsi(LocaleInfo().UserName(), CodePageSystemAnsi); }

}  // namespace tessarin
