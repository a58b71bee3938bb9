/*
 * Upper-cases text byte by byte in the Windows-1252 layout, ignoring its first argument.
 */
#include "platform/ILocale.h"

namespace tessarin {

std::string TFakeLocale::UpperCase(int32_t, std::string_view text) const {
  std::string result(text);
  for (char& ch : result) {
    const auto c = static_cast<unsigned char>(ch);
    // 0xF7 is the division sign and has no capital.
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) {
      ch = static_cast<char>(c - 0x20);
    } else if (c == 0x9A || c == 0x9C || c == 0x9E) {  // š œ ž sit 16 above their capitals
      ch = static_cast<char>(c - 0x10);
    } else if (c == 0xFF) {
      // ÿ has its capital at 0x9F; 0x20 below it lies ß.
      ch = static_cast<char>(0x9F);
    }
  }
  return result;
}

}  // namespace tessarin
