/*
 * Turns a typed character code into the UTF-16 character to insert and decides whether it keeps
 * the typing font. The prefix picks number base and code page, the digits become a number, and the
 * number is then looked up in that page or taken as Unicode directly. The output is written once
 * the range checks pass, though a later failed lookup can leave it partly filled, so callers
 * should read it after a true result.
 */
#include "document/editing/TypedCharCodes.h"

#include <string>

#include "foundation/CodePages.h"

namespace tessarin {

namespace {

constexpr int32_t OemCodePage = 437;
constexpr int32_t AnsiCodePage = 1252;
constexpr char16_t OptionalHyphen = 16;
constexpr char16_t SoftHyphen = 173;
constexpr char16_t NoBreakSpace = 160;

// The DOS code page shows its control codes as these pictures.
constexpr char16_t OemControlPictures[31] = {
    0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC,
    0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

bool ReadNumber(std::string_view digits, int base, int64_t& value) {
  // Nine digits at most keep the value below 16^9, which fits easily in 64 bits.
  if (digits.empty() || digits.size() > 9) return false;
  value = 0;
  for (char c : digits) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return false;
    value = value * base + digit;
  }
  return true;
}

}  // namespace

bool ParseCharCode(std::string_view text, TCharCode& code) {
  if (text.empty()) return false;
  int base = 10;
  if (text.front() == 'X' || text.front() == 'x') {
    base = 16;
    text.remove_prefix(1);
  }
  uint8_t kind = CharCodeKind::Oem;
  if (!text.empty() && text.front() == '0') {
    kind = CharCodeKind::Ansi;
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '0') {
      kind = CharCodeKind::Unicode;
      text.remove_prefix(1);
    }
  }
  int64_t value = 0;
  if (!ReadNumber(text, base, value)) return false;
  // A value too big for one byte is Unicode whatever its zeros said: "0300" gives U+012C. The byte
  // casts below therefore see at most 255.
  if (value >= 256 && value <= 0xFFFD) kind = CharCodeKind::Unicode;
  if (kind == CharCodeKind::Oem ? value <= 0 : value < 32) return false;
  if (value >= 0xFFFE) return false;
  code.Kind = kind;
  code.TypingFont = kind == CharCodeKind::Ansi;
  if (kind == CharCodeKind::Unicode) {
    code.Char = char16_t(value);
  } else if (kind == CharCodeKind::Ansi) {
    // 128-159 are the code page's own characters (euro sign, dashes, quotes), not control codes;
    // the few codes it leaves undefined name nothing.
    if (value < 128) {
      code.Char = char16_t(value);
    } else {
      // Code "0128" goes through page 1252 and comes out as U+20AC.
      const std::u16string wide = AnsiToWide(std::string(1, char(value)), AnsiCodePage);
      if (wide.size() != 1 || (wide[0] >= 0x80 && wide[0] < 0xA0)) return false;
      code.Char = wide[0];
    }
  } else if (value < 32) {
    // Codes 1 to 31 index the table from zero, so 1 gives U+263A; zero was refused above.
    code.Char = OemControlPictures[value - 1];
  } else {
    const std::u16string wide = AnsiToWide(std::string(1, char(value)), OemCodePage);
    if (wide.size() != 1) return false;
    code.Char = wide[0] == SoftHyphen ? OptionalHyphen : wide[0];
    code.TypingFont = code.Char == NoBreakSpace || code.Char == OptionalHyphen;
  }
  return true;
}

}  // namespace tessarin
