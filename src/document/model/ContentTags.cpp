/*
 * Scans plain streams for break codes and maps a plain offset to its place in the content stream,
 * where a character is either a text byte or a whole tag.
 */
#include "document/model/ContentTags.h"

namespace tessarin {

bool ContainsBreakCodes(const uint8_t* plain, int32_t length) {
  for (int32_t i = 0; i < length; ++i) {
    const uint8_t c = plain[i];
    if (c == PlainCode::LineBreak || c == PlainCode::ColumnBreak || c == PlainCode::PageBreak) return true;
  }
  return false;
}

bool ContainsLayoutBreakCodes(const uint8_t* plain, int32_t length) {
  for (int32_t i = 0; i < length; ++i) {
    const uint8_t c = plain[i];
    if (c == PlainCode::PageBreak || c == PlainCode::ColumnBreak || c == PlainCode::SectionBreak) return true;
  }
  return false;
}

// For "ab", an 8-byte format tag and "c", offset 2 gives 10: the run counts two characters and the
// tag none.
int32_t CharStreamPos(const TMemory& content, int32_t offset) {
  const uint8_t* d = content.Data();
  const int32_t n = content.Count();
  int32_t count = 0;
  int32_t i = 0;
  while (i < n) {
    if (d[i] != 0) {
      const int32_t end = TextRunEnd(d, i, n);
      if (offset < count + (end - i)) return i + (offset - count);
      count += end - i;
      i = end;
      continue;
    }
    // A tag cut off by the stream's end stops the walk.
    if (n - i < TagSize) break;
    if (IsCharKind(d[i + 1])) {
      if (count == offset) return i;
      ++count;
    }
    i += TagSize;
  }
  return n;
}

}  // namespace tessarin
