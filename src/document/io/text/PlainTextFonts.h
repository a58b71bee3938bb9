// PlainTextFonts.h — the font manager's answer that the plain-text reader needs, kept apart
// because the font manager's headers cannot share a translation unit with the load context's.
#pragma once
#include <cstdint>

namespace tessarin {

// The font of the same name in the program's default character set; the font itself when there
// is no font manager or the index names no font.
int32_t FontInDefaultCharset(int32_t font);

// The entry of the font's face in the character set of the code page; -1 when there is no font
// manager or the index names no font.
int32_t FontForCodePage(int32_t font, int32_t codePage);

}  // namespace tessarin
