// CodePages.h — the Windows code pages of 8-bit text: which page a character or a text is written
// in, conversion between those pages and UTF-16, and the GDI character sets and code pages of
// languages. Document text is 8-bit with a code page per run; everything else is UTF-16.
#pragma once
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

class ITextMeasurer;
struct TFontRequest;

// Code page numbers with a meaning of their own besides the Windows pages.
constexpr int32_t CodePageDefault = std::numeric_limits<int32_t>::min();  // the program's default
constexpr int32_t CodePageSystemAnsi = 0;                                  // the system's ANSI page
constexpr int32_t CodePageSymbol = 42;  // bytes 32..255 are U+F020..U+F0FF, as symbol fonts map them
constexpr int32_t CodePageMacRoman = 10000;

// The program's default code page and character set, those of the user's language; set when the
// shared managers are created. Until then 1252 and ANSI_CHARSET (0).
int32_t DefaultCodePage();
void SetDefaultCodePage(int32_t codePage);
int32_t DefaultCharset();
void SetDefaultCharset(int32_t charset);

// On while the DOCX and ODT readers split their text: the no-break space and the code points
// 150 and 151 then belong to no code page, so that they become special characters.
bool KeepSpecialCharsInRun();
void SetKeepSpecialCharsInRun(bool on);

// The ANSI code page of the user's language, 1252 when that language has none.
int32_t SystemAnsiCodePage();

// The language's ANSI code page; 0 for a language written only in Unicode or not known.
int32_t GetLocaleCodePage(int32_t langId);
// The character set of the language's ANSI code page, ANSI_CHARSET (0) when there is none. With
// fallback, ANSI_CHARSET gives way to the character set of SystemAnsiCodePage.
int32_t GetLocaleCharset(int32_t langId, bool fallback);
void SetFontCharsetForLang(TFontRequest& font, int32_t langId);
// The ANSI code page of a GDI character set; DefaultCodePage for an unknown one.
int32_t CharsetToCodePage(int32_t charset);
// The GDI character set of a code page; DefaultCharset for an unknown one. The Mac character
// sets of RTF (77 Mac Roman, 78 Japanese, 79 Korean, 80 and 81 Chinese, 88 Central European, 89
// Cyrillic) go with the Mac code pages.
int32_t CodePageToCharset(int32_t codePage);
// Whether the two above know the character set or the code page, rather than answering with
// the program's default.
bool IsKnownCharset(int32_t charset);
bool IsKnownCharsetCodePage(int32_t codePage);

// The single-byte code page (1250..1257) a UTF-16 character is written in, defaultCodePage when
// none holds it. Latin-1 and the extras of 1252 give 1252.
int32_t GetCodePageOfChar(char16_t ch, int32_t defaultCodePage);

struct TDetectedCodePage {
  int32_t CodePage;
  int32_t Count;  // characters that voted for it; 0 when 1252 or the default was taken
};
// The page other than 1252 that most characters need (the lowest among equals), else 1252 when
// the text has any character of it, else defaultCodePage. One Cyrillic letter is enough to move
// a Latin text to 1251.
TDetectedCodePage DetectCodePage(std::u16string_view text, int32_t defaultCodePage);

// The conversions to 8-bit text write exactly one byte per UTF-16 unit, so that positions in the
// result are those of the text. A unit the page cannot write as one byte becomes "?"; the few
// characters GetCodePageOfChar gives a page that holds only a look-alike of them (U+0110 and the
// combining accents for 1252, for example) become that look-alike, as the system's conversion does.

// Converts in the page DetectCodePage picks with DefaultCodePage as default; returns that page.
int32_t WideToAnsiAutoCodePage(std::u16string_view text, std::string& output);

// Runs of characters of one code page. Text holds one byte per character, each run converted in
// its page; a run of characters no page holds has CodePageDefault and is converted in
// DefaultCodePage.
struct TCodePageRuns {
  std::string Text;
  std::vector<int32_t> CodePages;
  std::vector<int32_t> Ends;  // exclusive end of each run
};
TCodePageRuns SplitByCodePage(std::u16string_view text);
// The same runs in place of what the runs held: a reader that keeps them from call to call
// allocates nothing per run of a long document once the buffers have grown.
void SplitByCodePage(std::u16string_view text, TCodePageRuns& runs);

// A code page the system does not know is read as DefaultCodePage (and that, if unknown too, as
// 1252), so that text is never lost for a page named by damaged input.
std::string WideToAnsi(std::u16string_view text, int32_t codePage);
std::u16string AnsiToWide(std::string_view text, int32_t codePage);

// Mac OS Roman bytes to ISO 8859-1: a byte whose character Latin-1 has becomes its code (219,
// the currency sign of this character set, becomes 164); any other byte is left as it is.
void MacRomanToAnsi(const uint8_t* source, uint8_t* destination, int32_t count);

// A + B + C of the character in the font; the measurer stands for the device context.
int32_t GetCharWidthABC(ITextMeasurer& measurer, const TFontRequest& font, char16_t ch);
// The user's login name as 8-bit text; empty when the system cannot tell.
std::string GetWindowsUserName();

}  // namespace tessarin
