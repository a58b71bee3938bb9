/*
 * Holds small text routines: scanning buffers, escaping line breaks, formatting numbers,
 * converting hex and changing case by language. Most work on their arguments alone.
 * LocalizeDecimalSeparator and the language-dependent functions read the borrowed locale, so
 * SetStringLocale must have been called before them, or they throw TNotAvailable. For French,
 * UpperCaseForLang also needs the AutoCorrect flags, and SameTextForLang compares through it, so
 * both follow the same accent rule.
 */
#include "foundation/StringUtils.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/Errors.h"
#include "platform/ILocale.h"

namespace tessarin {

namespace {

const ILocale* InstalledLocale = nullptr;
const IAutocorrectFlags* InstalledAutocorrectFlags = nullptr;

constexpr int32_t PrimaryLangFrench = 12;
// French: "Accept unaccented UPPERCASE characters (EDITION)".
constexpr int32_t FrenchUnaccentedCapitalsFlag = 4;

const ILocale& Locale() {
  if (!InstalledLocale) throw TNotAvailable("Regional settings");
  return *InstalledLocale;
}

// Sorted, so that a character can be found by bisection; the base letters stand at the same places.
constexpr std::array<char16_t, 15> AccentedCapitals = {0xC0, 0xC1, 0xC2, 0xC8, 0xC9, 0xCA, 0xCC, 0xCD,
                                                       0xCE, 0xD2, 0xD3, 0xD4, 0xD9, 0xDA, 0xDB};
constexpr std::array<char16_t, 15> FoldedCapitals = {'A', 'A', 'A', 'E', 'E', 'E', 'I', 'I',
                                                     'I', 'O', 'O', 'O', 'U', 'U', 'U'};

// Finds the character's place in the sorted table and takes the base letter from the same place in
// the other: 0xC9 stands at place 4, where FoldedCapitals has 'E'. Other characters, small
// accented letters among them, come back unchanged.
char16_t FoldAccent(char16_t ch) {
  const auto it = std::lower_bound(AccentedCapitals.begin(), AccentedCapitals.end(), ch);
  if (it == AccentedCapitals.end() || *it != ch) return ch;
  return FoldedCapitals[size_t(it - AccentedCapitals.begin())];
}

int HexDigitValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

constexpr char HexDigits[] = "0123456789ABCDEF";

}  // namespace

void SetStringLocale(const ILocale* locale) { InstalledLocale = locale; }
void SetStringAutocorrectFlags(const IAutocorrectFlags* flags) { InstalledAutocorrectFlags = flags; }
const ILocale* InstalledStringLocale() { return InstalledLocale; }
const IAutocorrectFlags* InstalledStringAutocorrectFlags() { return InstalledAutocorrectFlags; }

int32_t ScanByte(const void* buffer, uint8_t value, int32_t length) {
  // A negative length must not reach the cast to size_t, which would turn it into a huge count.
  if (length <= 0) return -1;
  const void* found = std::memchr(buffer, value, size_t(length));
  if (!found) return -1;
  return int32_t(static_cast<const uint8_t*>(found) - static_cast<const uint8_t*>(buffer));
}

int32_t ScanWideChar(const char16_t* buffer, char16_t value, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (buffer[i] == value) return i;
  return -1;
}

// Without a control character the result is the length itself, not -1, so it can serve as the end
// of the text; a negative length gives 0. Tabs and line breaks count as control characters.
int32_t FindControlChar(const void* buffer, int32_t length) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  for (int32_t i = 0; i < length; ++i)
    if (bytes[i] < 32) return i;
  return std::max(length, 0);
}

std::string ReplaceChar(std::string_view text, char oldChar, char newChar) {
  std::string result(text);
  std::replace(result.begin(), result.end(), oldChar, newChar);
  return result;
}

std::string EscapeLineBreaks(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only the full pair is escaped; a lone CR or LF stays as it is.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      result += "||";
      ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

std::string UnescapeLineBreaks(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Bars are paired from the left: "|||" gives a line break followed by one bar.
    if (text[i] == '|' && i + 1 < text.size() && text[i + 1] == '|') {
      result += "\r\n";
      ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

// Comma and point are both replaced, so "1.5" and "1,5" give the same result.
std::string LocalizeDecimalSeparator(std::string_view text) {
  const char separator = Locale().DecimalSeparator();
  std::string result(text);
  for (char& ch : result)
    if (ch == ',' || ch == '.') ch = separator;
  return result;
}

// std::to_chars ignores the C locale, so the decimal mark is a point whatever the regional
// settings. The clamp allows up to 17 significant digits, enough to tell any two doubles apart.
// Should the conversion fail, the text is empty.
std::string FormatPlainGeneral(double value, int32_t precision) {
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, std::clamp(precision, 1, 17));
  return std::string(text, result.ec == std::errc() ? result.ptr : text);
}

std::string FormatPlainFixed(double value, int32_t decimals) {
  // Large enough for the longest result: a sign, 309 digits before the point, the point and 20
  // decimals.
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, std::clamp(decimals, 0, 20));
  return std::string(text, result.ec == std::errc() ? result.ptr : text);
}

std::string FormatNumberGrouped(double value) {
  double rounded = std::round(value);
  if (rounded == 0) rounded = 0;  // no "-0"
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.0f", rounded);
  std::string_view digits(buffer);
  std::string result;
  if (!digits.empty() && digits.front() == '-') {
    result += '-';
    digits.remove_prefix(1);
  }
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return buffer;  // infinity or not a number
  for (size_t i = 0; i < digits.size(); ++i) {
    // A space goes in where the number of digits left is a multiple of three: 1234567 has 6 left
    // at i = 1 and 3 at i = 4, giving "1 234 567".
    if (i > 0 && (digits.size() - i) % 3 == 0) result += ' ';
    result += digits[i];
  }
  return result;
}

// Writes the low byte of each unit first, so 'A' (0x0041) becomes "4100". HexToWide relies on the
// same order.
std::string WideToHex(std::u16string_view text) {
  std::string result;
  result.reserve(text.size() * 4);
  for (const char16_t unit : text) {
    const uint8_t low = uint8_t(unit & 0xFF);
    const uint8_t high = uint8_t(unit >> 8);
    result += HexDigits[low >> 4];
    result += HexDigits[low & 15];
    result += HexDigits[high >> 4];
    result += HexDigits[high & 15];
  }
  return result;
}

// Lenient towards bad input: a character that is no hex digit counts as 0, and one to three
// characters left over at the end are dropped.
std::u16string HexToWide(std::string_view text) {
  std::u16string result;
  result.reserve(text.size() / 4);
  for (size_t i = 0; i + 4 <= text.size(); i += 4) {
    int digits[4];
    for (int j = 0; j < 4; ++j) digits[j] = std::max(HexDigitValue(text[i + size_t(j)]), 0);
    const int low = digits[0] * 16 + digits[1];
    const int high = digits[2] * 16 + digits[3];
    result += char16_t(high << 8 | low);
  }
  return result;
}

// INT32_MIN stands for failure: empty text, a character that is no hex digit, or a value above
// INT32_MAX. "1F" adds 15 * 1 and 1 * 16 to give 31; "7FFFFFFF" is the largest accepted, and
// "80000000" already fails.
int32_t HexToInt(std::string_view text) {
  if (text.empty()) return INT32_MIN;
  int64_t value = 0;
  int64_t weight = 1;
  for (size_t i = text.size(); i-- > 0;) {
    const int digit = HexDigitValue(text[i]);
    if (digit < 0) return INT32_MIN;
    if (digit != 0) {
      // Leading zeros are harmless however many there are; a non-zero digit past the eighth is
      // an overflow.
      if (weight > INT32_MAX) return INT32_MIN;
      value += digit * weight;
      if (value > INT32_MAX) return INT32_MIN;
    }
    // Stops growing at 16^8 = 4294967296, so even a long row of leading zeros cannot overflow the
    // 64-bit weight.
    if (weight <= INT32_MAX) weight *= 16;
  }
  return int32_t(value);
}

void FoldAccents(const char* source, char* dest, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    // Without the cast to unsigned, a signed char of 0xC0 would widen to 0xFFC0 and never match
    // the table.
    const auto ch = static_cast<unsigned char>(source[i]);
    dest[i] = static_cast<char>(FoldAccent(ch));
  }
}

void FoldAccentsW(const char16_t* source, char16_t* dest, int32_t count) {
  for (int32_t i = 0; i < count; ++i) dest[i] = FoldAccent(source[i]);
}

std::string UpperCaseForLang(int32_t langId, std::string_view text) {
  std::string result = Locale().UpperCase(langId, text);
  // The low ten bits of a language identifier hold the primary language, so every French variant
  // passes: 0x40C for France gives 0x0C = 12.
  if ((langId & 0x3FF) == PrimaryLangFrench) {
    if (!InstalledAutocorrectFlags) throw TNotAvailable("AutoCorrect options");
    if (InstalledAutocorrectFlags->LangSpecificFlags(langId) & FrenchUnaccentedCapitalsFlag)
      FoldAccents(result.data(), result.data(), int32_t(result.size()));
  }
  return result;
}

bool SameTextForLang(int32_t langId, std::string_view a, std::string_view b) {
  // Texts of different byte lengths are unequal at once, without asking the locale.
  if (a.size() != b.size()) return false;
  return UpperCaseForLang(langId, a) == UpperCaseForLang(langId, b);
}

}  // namespace tessarin
