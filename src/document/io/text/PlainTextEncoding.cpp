#include "document/io/text/PlainTextEncoding.h"

#include "document/model/TDoc.h"

namespace tessarin {

namespace {

// The length of the sequence a lead byte starts, and the range its second byte must be in so
// that no overlong form, surrogate or code point above U+10FFFF gets through; 0 for a byte
// that cannot lead.
struct TLead {
  int32_t Length;
  uint8_t Low, High;
};

TLead LeadOf(uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  return {0, 0, 0};
}

// 1 to 4 for a well-formed sequence, 0 for one cut off by the end, -1 for a malformed one.
int32_t SequenceLength(const uint8_t* data, int32_t count) {
  if (data[0] < 0x80) return 1;
  const TLead lead = LeadOf(data[0]);
  if (lead.Length == 0) return -1;
  for (int32_t i = 1; i < lead.Length; ++i) {
    if (i >= count) return 0;
    const uint8_t low = i == 1 ? lead.Low : 0x80;
    const uint8_t high = i == 1 ? lead.High : 0xBF;
    if (data[i] < low || data[i] > high) return -1;
  }
  return lead.Length;
}

}  // namespace

TByteOrderMark FindByteOrderMark(const uint8_t* data, int32_t count) {
  if (count >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) return {TTextEncoding::Utf8, 3};
  if (count >= 2 && data[0] == 0xFF && data[1] == 0xFE) return {TTextEncoding::Utf16LE, 2};
  if (count >= 2 && data[0] == 0xFE && data[1] == 0xFF) return {TTextEncoding::Utf16BE, 2};
  return {TTextEncoding::EightBit, 0};
}

int32_t MeasureUtf8(const uint8_t* data, int32_t count, bool& multiByte) {
  int32_t i = 0;
  while (i < count) {
    if (data[i] < 0x80) {
      ++i;
      continue;
    }
    const int32_t length = SequenceLength(data + i, count - i);
    if (length < 0) return -1;
    if (length == 0) break;
    multiByte = true;
    i += length;
  }
  return i;
}

int32_t DecodeUtf8Char(const uint8_t* data, int32_t count, char32_t& codePoint) {
  if (count <= 0) return 0;
  const int32_t length = SequenceLength(data, count);
  if (length <= 0) return 0;
  constexpr uint8_t LeadMasks[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  codePoint = data[0] & LeadMasks[length];
  for (int32_t i = 1; i < length; ++i) codePoint = codePoint << 6 | (data[i] & 0x3F);
  return length;
}

}  // namespace tessarin
