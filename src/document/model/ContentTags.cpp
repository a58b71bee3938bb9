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

}  // namespace tessarin
