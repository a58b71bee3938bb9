/*
 * Converts between UTF-16 and UTF-8 one character at a time. Encoding joins each surrogate pair
 * into one code point and hands it to PutUtf8, which writes through a raw pointer. Decoding checks
 * each multi-byte sequence against the ranges LeadInfo gives, gathers its bits and hands the code
 * point to PutUtf16. No state is kept between calls.
 */
#include "foundation/Utf8.h"

namespace tessarin {

namespace {

constexpr char32_t ReplacementChar = 0xFFFD;

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Writes one to four bytes and returns the position after them. There is no check for the end of
// the buffer, so the caller must have made room.
uint8_t* PutUtf8(char32_t ch, uint8_t* out) {
  if (ch < 0x80) {
    *out++ = uint8_t(ch);
  } else if (ch < 0x800) {
    *out++ = uint8_t(0xC0 | ch >> 6);
    *out++ = uint8_t(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    *out++ = uint8_t(0xE0 | ch >> 12);
    *out++ = uint8_t(0x80 | (ch >> 6 & 0x3F));
    *out++ = uint8_t(0x80 | (ch & 0x3F));
  } else {
    *out++ = uint8_t(0xF0 | ch >> 18);
    *out++ = uint8_t(0x80 | (ch >> 12 & 0x3F));
    *out++ = uint8_t(0x80 | (ch >> 6 & 0x3F));
    *out++ = uint8_t(0x80 | (ch & 0x3F));
  }
  return out;
}

void PutUtf16(char32_t ch, std::u16string& out) {
  if (ch < 0x10000) {
    out += char16_t(ch);
  } else {
    // Taking off 0x10000 leaves 20 bits, ten for each half: U+1F600 becomes 0xF600, which splits
    // into 0x3D and 0x200 and gives D83D DE00.
    ch -= 0x10000;
    out += char16_t(0xD800 + (ch >> 10));
    out += char16_t(0xDC00 + (ch & 0x3FF));
  }
}

// The range the second byte of a sequence must fall in, by lead byte; 0 for a byte that cannot
// lead. The narrowed ranges after E0, ED, F0 and F4 are what rule out overlong forms, encoded
// surrogates and code points above U+10FFFF.
struct TLeadInfo {
  int length;
  uint8_t secondLow, secondHigh;
};

// The test for ED must stay before the one for E1 to EF, which contains it and would allow the
// encoded surrogates.
TLeadInfo LeadInfo(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

int32_t WideToUtf8Buf(const char16_t* source, uint8_t* destination, int32_t sourceBytes) {
  const int32_t count = sourceBytes / 2;
  uint8_t* out = destination;
  for (int32_t i = 0; i < count; ++i) {
    const char16_t unit = source[i];
    char32_t ch = unit;
    // The bound is tested before the next unit is read, so a high half at the very end is replaced
    // like any lone half.
    if (IsHighSurrogate(unit) && i + 1 < count && IsLowSurrogate(source[i + 1])) {
      ch = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(source[i + 1]) - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      ch = ReplacementChar;
    }
    out = PutUtf8(ch, out);
  }
  return int32_t(out - destination);
}

std::string WideToUtf8(std::u16string_view text) {
  std::string result(text.size() * 3, '\0');
  const int32_t written = WideToUtf8Buf(text.data(), reinterpret_cast<uint8_t*>(result.data()),
                                        int32_t(text.size() * 2));
  result.resize(size_t(written));
  return result;
}

std::u16string Utf8ToWide(std::string_view text) {
  std::u16string result;
  // Enough for any input, as no byte gives more than one unit: four bytes make at most two.
  result.reserve(text.size());
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const uint8_t lead = p[i];
    if (lead < 0x80) {
      result += char16_t(lead);
      ++i;
      continue;
    }
    const TLeadInfo info = LeadInfo(lead);
    if (info.length == 0) {
      result += char16_t(ReplacementChar);
      ++i;
      continue;
    }
    // Keeps the payload bits of the lead: mask 0x1F for two bytes, 0x0F for three, 0x07 for four.
    char32_t ch = lead & (0xFF >> (info.length + 1));
    size_t j = i + 1;
    bool broken = false;
    for (int k = 1; k < info.length; ++k, ++j) {
      if (j >= n) return result;
      const uint8_t low = k == 1 ? info.secondLow : 0x80;
      const uint8_t high = k == 1 ? info.secondHigh : 0xBF;
      if (p[j] < low || p[j] > high) {
        broken = true;
        break;
      }
      ch = ch << 6 | (p[j] & 0x3F);
    }
    if (broken) {
      result += char16_t(ReplacementChar);
    } else {
      PutUtf16(ch, result);
    }
    // After a break j is at the offending byte, which is then read afresh: E2 82 41 gives U+FFFD
    // and then "A".
    i = j;
  }
  return result;
}

}  // namespace tessarin
