// ContentTags.h — what the kinds and values of content tags mean inside a paragraph's
// content stream, and the codes that stand for them in its plain stream.
#pragma once
#include <cstdint>
#include <cstring>

#include "foundation/TMemory.h"

namespace tessarin {

// Kinds 0 to 22 change the character format value of the same index (CharValue).
namespace TagKinds {
enum : uint8_t {
  SpecialChar = 23,   // value: a special-character code below
  UnicodeChar = 24,   // value: one UTF-16 code unit
  SectionBreak = 25,  // value: the section that ends here
  CellEnd = 26,       // value: 0
  RowEnd = 27,        // value: the table row
  Picture = 28,       // value: the picture object
  Object = 29,        // value: another embedded object
  FieldStart = 30,    // value: the field; stands in front of its first character
  FieldEnd = 31,      // value: the field; stands behind its last character
};
}  // namespace TagKinds

// Codes of the plain stream below 32. Special characters carry their own code in a
// kind-23 tag; the other character tags stand in the plain stream as the codes marked.
namespace PlainCode {
enum : uint8_t {
  ParEnd = 2,
  SectionBreak = 3,    // kind 25
  CellEnd = 4,         // kind 26
  RowEnd = 5,          // kind 27
  ColumnBreak = 6,
  LineBreak = 7,
  PageBreak = 8,
  Tab = 9,
  Picture = 10,        // kind 28
  Object = 11,         // kind 29
  NoBreakSpace = 12,
  NonBreakingHyphen = 13,
  EmDash = 14,
  EnDash = 15,
  OptionalHyphen = 16,
  NoteMark = 17,       // the automatic note mark
  UnicodeChar = 18,    // kind 24
  EnSpace = 19,
  EmSpace = 20,
  QuarterEmSpace = 21,
};
}  // namespace PlainCode

// Kinds are tested against three sets rather than ranges, as the hot loops do.
constexpr uint32_t FormatKinds = 0x007FFFFFu;  // 0 to 22
constexpr uint32_t CharKinds = 0x3F800000u;    // 23 to 29
constexpr uint32_t FieldKinds = 0xC0000000u;   // 30 and 31

inline bool KindIn(uint32_t set, uint8_t kind) { return kind < 32 && ((set >> kind) & 1u) != 0; }
inline bool IsFormatKind(uint8_t kind) { return KindIn(FormatKinds, kind); }
inline bool IsCharKind(uint8_t kind) { return KindIn(CharKinds, kind); }
inline bool IsFieldKind(uint8_t kind) { return KindIn(FieldKinds, kind); }
// Format and field tags take no character position.
inline bool IsZeroWidthKind(uint8_t kind) { return KindIn(FormatKinds | FieldKinds, kind); }

// The plain-stream byte of a character tag.
inline uint8_t PlainCodeOfTag(uint8_t kind, int32_t value) {
  switch (kind) {
    case TagKinds::SpecialChar: return uint8_t(value);
    case TagKinds::UnicodeChar: return PlainCode::UnicodeChar;
    case TagKinds::SectionBreak: return PlainCode::SectionBreak;
    case TagKinds::CellEnd: return PlainCode::CellEnd;
    case TagKinds::RowEnd: return PlainCode::RowEnd;
    case TagKinds::Picture: return PlainCode::Picture;
    default: return PlainCode::Object;
  }
}

// Where the text run starting at i ends: at the next tag's lead byte or the stream's end.
inline int32_t TextRunEnd(const uint8_t* d, int32_t i, int32_t n) {
  const void* zero = std::memchr(d + i, 0, size_t(n - i));
  return zero ? int32_t(static_cast<const uint8_t*>(zero) - d) : n;
}

// The stream position of the character at the offset itself, behind the zero-width tags in
// front of it; the stream's end when the content has fewer characters.
int32_t CharStreamPos(const TMemory& content, int32_t offset);

// The 8 bytes in front of position form a tag: they end with the closing marker.
inline bool TagEndsAt(const uint8_t* stream, int32_t position) {
  return position >= TagSize && stream[position - 1] == 1 && stream[position - TagSize] == 0;
}

// Line, column or page break.
bool ContainsBreakCodes(const uint8_t* plain, int32_t length);
// Page break, column break or section break: codes that end a page or a column.
bool ContainsLayoutBreakCodes(const uint8_t* plain, int32_t length);

}  // namespace tessarin
