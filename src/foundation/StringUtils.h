// StringUtils.h — small text helpers shared across the program: scanning buffers, settings-value
// escapes, hexadecimal texts, accent folding and language-aware comparison.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tessarin {

class ILocale;

// The language-specific AutoCorrect option bits of a language, as the language tools keep them.
class IAutocorrectFlags {
public:
  virtual ~IAutocorrectFlags() = default;
  virtual int32_t LangSpecificFlags(int32_t langId) const = 0;
};

// The services the locale-dependent helpers consult, borrowed, not owned. The application
// installs the real ones at start-up and tests their fakes; a helper that needs one that is not
// installed throws TNotAvailable. Passing nullptr uninstalls.
void SetStringLocale(const ILocale* locale);
void SetStringAutocorrectFlags(const IAutocorrectFlags* flags);
const ILocale* InstalledStringLocale();
const IAutocorrectFlags* InstalledStringAutocorrectFlags();

// Index of the first occurrence, -1 when there is none.
int32_t ScanByte(const void* buffer, uint8_t value, int32_t length);
int32_t ScanWideChar(const char16_t* buffer, char16_t value, int32_t count);
// Index of the first byte below 32; length when there is none.
int32_t FindControlChar(const void* buffer, int32_t length);
std::string ReplaceChar(std::string_view text, char oldChar, char newChar);

// Multi-line text kept in one settings value: CR LF is stored as "||".
std::string EscapeLineBreaks(std::string_view text);
std::string UnescapeLineBreaks(std::string_view text);

// Every "," and "." becomes the locale's decimal separator.
std::string LocalizeDecimalSeparator(std::string_view text);
// The value rounded to an integer (halves away from zero) with a blank between groups of three
// digits; the same whatever the locale, which is why no locale is asked.
std::string FormatNumberGrouped(double value);
// The value as printf's "%.*g" and "%.*f" write it in the C locale. Files must not follow the
// process locale, which the toolkit sets from the environment: a German user's "%g" writes "7,5".
std::string FormatPlainGeneral(double value, int32_t precision = 6);
std::string FormatPlainFixed(double value, int32_t decimals);

// Four upper-case hexadecimal digits per UTF-16 unit, low byte first: U+00E9 gives "E900".
std::string WideToHex(std::u16string_view text);
// The inverse; trailing digits short of a group are ignored and a character that is not a
// hexadecimal digit counts as 0, so a damaged settings value still gives text of the right length.
std::u16string HexToWide(std::string_view text);
// INT32_MIN for an empty text, a character that is not a hexadecimal digit, or a value above
// INT32_MAX.
int32_t HexToInt(std::string_view text);

// Copies count characters, folding the 15 accented capitals "ÀÁÂÈÉÊÌÍÎÒÓÔÙÚÛ" to their base
// letter. 8-bit text is code page 1252.
void FoldAccents(const char* source, char* dest, int32_t count);
void FoldAccentsW(const char16_t* source, char16_t* dest, int32_t count);

// Upper case by the rules of the language; for French with the AutoCorrect option "Accept
// unaccented UPPERCASE characters" on, the accents of the capitals are folded as well.
std::string UpperCaseForLang(int32_t langId, std::string_view text);
// Texts of equal length that are equal after UpperCaseForLang.
bool SameTextForLang(int32_t langId, std::string_view a, std::string_view b);

}  // namespace tessarin
