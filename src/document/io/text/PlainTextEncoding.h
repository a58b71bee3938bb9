// PlainTextEncoding.h — telling the encoding of a text file from its bytes, and the UTF-8
// decoding the plain-text reader does one character at a time.
#pragma once
#include <cstdint>

namespace tessarin {

enum class TTextEncoding : uint8_t;

// The encoding a byte-order mark at the start of the data announces, and the mark's size;
// size 0 when the data starts with none.
struct TByteOrderMark {
  TTextEncoding Encoding;
  int32_t Size = 0;
};
TByteOrderMark FindByteOrderMark(const uint8_t* data, int32_t count);

// How many of the first count bytes are complete, well-formed UTF-8 sequences; a sequence cut
// off by the end of the bytes is left out, so that the caller can measure on behind a refill.
// -1 when a byte breaks the form (overlong forms, encoded surrogates and code points above
// U+10FFFF included). multiByte is set when a sequence of two or more bytes was seen.
int32_t MeasureUtf8(const uint8_t* data, int32_t count, bool& multiByte);

// Decodes the sequence that starts the bytes and returns its length; 0 when it is not
// well-formed or is cut off within count.
int32_t DecodeUtf8Char(const uint8_t* data, int32_t count, char32_t& codePoint);

}  // namespace tessarin
