// HexText.h — bytes and UTF-16 units as readable hexadecimal, for failure messages that show
// exactly what a conversion produced.
#pragma once
#include <string>
#include <string_view>

namespace tessarin::test {

// "C3 A9" for the two bytes 0xC3 0xA9.
std::string Hex(std::string_view bytes);
// "00E9 20AC" for the two units U+00E9 U+20AC.
std::string Units(std::u16string_view text);

}  // namespace tessarin::test
