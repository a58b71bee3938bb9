/*
 * Writes bytes and UTF-16 units as upper-case hexadecimal groups with single spaces between them;
 * empty input gives an empty string.
 */
#include "support/HexText.h"

#include <cstdint>
#include <cstdio>

namespace tessarin::test {

std::string Hex(std::string_view bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    if (!out.empty()) out += ' ';
    // The cast keeps a negative char from giving a negative index; 0xC3 yields digits 12 and 3.
    out += digits[uint8_t(c) >> 4];
    out += digits[uint8_t(c) & 15];
  }
  return out;
}

std::string Units(std::u16string_view text) {
  std::string out;
  for (const char16_t u : text) {
    if (!out.empty()) out += ' ';
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%04X", unsigned(u));
    out += buffer;
  }
  return out;
}

}  // namespace tessarin::test
