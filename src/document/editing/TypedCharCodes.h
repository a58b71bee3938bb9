// TypedCharCodes.h — a character given by its code, as the user types it with Alt on the
// numeric keypad or the program passes it on: "X" for hexadecimal, then "0" for the ANSI code
// page, "00" for Unicode, no leading zero for the DOS (OEM) code page.
#pragma once
#include <cstdint>
#include <string_view>

namespace tessarin {

namespace CharCodeKind {
enum : uint8_t { Oem = 0, Ansi = 1, Unicode = 2 };
}  // namespace CharCodeKind

struct TCharCode {
  char16_t Char = 0;  // the character to insert
  uint8_t Kind = CharCodeKind::Oem;
  bool TypingFont = false;  // inserted in the typing font, not in a font found to have it
};

// False for text that names no character the program inserts: empty or unreadable text, a
// control code, a code of 0xFFFE or above.
bool ParseCharCode(std::string_view text, TCharCode& code);

}  // namespace tessarin
