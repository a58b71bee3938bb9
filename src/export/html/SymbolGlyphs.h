// SymbolGlyphs.h — characters of symbol fonts as pictures, for pages whose readers have no such
// font: the character drawn in its format's font, size, weight, slant and colour on white.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/FormatRecords.h"
#include "platform/ITextMeasurer.h"

namespace tessarin {

// The font a format asks for at a height (negative: the characters' height, in pixels).
TFontRequest HtmlFontRequest(const TCharFormat& format, int32_t height);

// What two symbol characters with the same code must share to share a picture: font, size,
// bold, italic and colour; every other value is UndefValue.
TCharFormat SymbolGlyphKey(const TCharFormat& format);

// The character as a PNG picture of its extent. Throws TNotAvailable without a picture coder.
std::vector<uint8_t> SymbolGlyphPng(const TCharFormat& key, char16_t code);

}  // namespace tessarin
