// Utf8.h — UTF-8 to and from UTF-16, for the file formats, the settings and the user interface.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tessarin {

// Standard UTF-8 both ways: a surrogate pair is one four-byte sequence, and what cannot be
// converted (a lone surrogate half; a byte that does not continue a well-formed sequence,
// overlong forms and encoded surrogates included) becomes U+FFFD instead of being dropped.

// Encodes sourceBytes / 2 UTF-16 units and returns the number of bytes written. The destination
// must hold 3 bytes per unit: no unit, nor half a pair, needs more.
int32_t WideToUtf8Buf(const char16_t* source, uint8_t* destination, int32_t sourceBytes);
std::string WideToUtf8(std::u16string_view text);

// Each maximal part of a malformed sequence gives one U+FFFD, and decoding goes on at the first
// byte that cannot continue it. A sequence that is well-formed as far as it goes but cut off by
// the end of the text ends the decoding without a character.
std::u16string Utf8ToWide(std::string_view text);

}  // namespace tessarin
