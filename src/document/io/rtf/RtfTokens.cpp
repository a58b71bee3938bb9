/*
 * Scans RTF control words and converts hexadecimal data through lookup tables built at compile
 * time. The functions work on the caller's bytes and keep no state between calls.
 * ScanRtfControlWord fills a token with offsets, from which the RtfParam functions read the number
 * later. The decoders stop at the first malformed byte and report how far they got, so the caller
 * decides how to go on.
 */
#include "document/io/rtf/RtfTokens.h"

#include <limits>

namespace tessarin {

namespace {

// A to Z and a to z map to the lower-case letter, every other byte to 0.
constexpr std::array<uint8_t, 256> LetterTable = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 'a'; c <= 'z'; ++c) {
    t[size_t(c)] = uint8_t(c);
    t[size_t(c - 'a' + 'A')] = uint8_t(c);
  }
  return t;
}();

// Outside 0 to 15, so it cannot be mistaken for the value of a digit.
constexpr uint8_t NotHex = 255;

constexpr std::array<uint8_t, 256> HexTable = [] {
  std::array<uint8_t, 256> t{};
  t.fill(NotHex);
  for (int c = 0; c < 10; ++c) t[size_t('0' + c)] = uint8_t(c);
  for (int c = 0; c < 6; ++c) {
    t[size_t('a' + c)] = uint8_t(10 + c);
    t[size_t('A' + c)] = uint8_t(10 + c);
  }
  return t;
}();

constexpr char HexDigits[] = "0123456789abcdef";

// char may be signed; without the cast a byte from 128 up would index the tables out of range.
inline uint8_t Byte(char c) { return uint8_t(c); }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Where the parameter ends: before the delimiting blank when the token has one.
size_t ParamEnd(const TRtfToken& token) {
  // For "b0 " End is 3 and the result 2, so RtfParamLength gives 1.
  if (token.End > token.LetterCount && token.Start[token.End - 1] == ' ') return token.End - 1;
  return token.End;
}

}  // namespace

// The specials are set after the plain range, which includes them; bytes 0 to 31 keep Control from
// the zero initialisation. The extern declaration in the header gives this constexpr table
// external linkage.
constexpr std::array<uint8_t, 256> RtfCharClasses = [] {
  std::array<uint8_t, 256> t{};
  for (size_t c = 32; c < 128; ++c) t[c] = RtfCharClass::Plain;
  t[size_t('\\')] = t[size_t('{')] = t[size_t('}')] = RtfCharClass::Special;
  for (size_t c = 128; c < 256; ++c) t[c] = RtfCharClass::High;
  return t;
}();

bool IsRtfIgnorableDestination(const char* text, const char* end) {
  return end - text >= 3 && text[0] == '{' && text[1] == '\\' && text[2] == '*';
}

bool IsRtfControlWord(const char* text, const char* end) {
  return end - text >= 2 && text[0] == '\\' && LetterTable[Byte(text[1])] != 0;
}

void ScanRtfControlWord(char* start, const char* end, TRtfToken& token) {
  char* p = start;
  while (p < end) {
    const uint8_t lower = LetterTable[Byte(*p)];
    if (lower == 0) break;
    *p++ = char(lower);
  }
  token.Start = start;
  token.LetterCount = size_t(p - start);
  if (p < end && *p == ' ') {
    token.End = token.LetterCount + 1;
    return;
  }
  // The minus is taken even when no digit follows, so "li-" has a parameter of length 1 with the
  // value 0.
  if (p < end && *p == '-') ++p;
  while (p < end && IsDigit(*p)) ++p;
  if (p < end && *p == ' ') ++p;
  token.End = size_t(p - start);
}

size_t RtfParamLength(const TRtfToken& token) { return ParamEnd(token) - token.LetterCount; }

int32_t RtfParamValue(const TRtfToken& token) {
  size_t i = token.LetterCount;
  const size_t end = ParamEnd(token);
  if (i == end) return 0;
  const bool negative = token.Start[i] == '-';
  if (negative) ++i;
  // One past INT32_MAX, so that the negative limit is reachable; the sum never grows beyond
  // it, however many digits follow.
  constexpr int64_t Limit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
  // The clamp runs after every digit, so the 64-bit product cannot overflow. 2147483648 stays at
  // Limit: with a minus it becomes INT32_MIN, without one INT32_MAX.
  int64_t value = 0;
  for (; i < end && IsDigit(token.Start[i]); ++i) {
    value = value * 10 + (token.Start[i] - '0');
    if (value > Limit) value = Limit;
  }
  if (negative) return int32_t(-value);
  return value == Limit ? std::numeric_limits<int32_t>::max() : int32_t(value);
}

int32_t RtfParamOrDefault(const TRtfToken& token) {
  return RtfParamLength(token) == 0 ? 1 : RtfParamValue(token);
}

size_t DecodeHexText(const char*& cursor, const char* end, uint8_t* output, size_t maxCount) {
  size_t count = 0;
  const char* p = cursor;
  while (count < maxCount && p < end) {
    const uint8_t high = HexTable[Byte(p[0])];
    // With "4a6" as the whole input, 0x4A is written, the cursor stays on the 6 and the result is
    // 1.
    if (high == NotHex || end - p < 2) break;
    const uint8_t low = HexTable[Byte(p[1])];
    if (low == NotHex) break;
    output[count++] = uint8_t(high << 4 | low);
    p += 2;
  }
  cursor = p;
  return count;
}

// Four bytes yield one, so writing never overtakes reading. For "\'41\'42x" available is 9, the
// text then begins with "AB" and the result is 1: (9 - 1) / 4 = 2 escapes.
size_t DecodeRtfHexEscapes(char* text, size_t available) {
  char* out = text;
  const char* p = text;
  while (available >= 4 && p[0] == '\\' && p[1] == '\'') {
    const uint8_t high = HexTable[Byte(p[2])];
    const uint8_t low = HexTable[Byte(p[3])];
    if (high == NotHex || low == NotHex) break;
    *out++ = char(high << 4 | low);
    p += 4;
    available -= 4;
  }
  return available;
}

void EncodeHexText(const uint8_t* bytes, char* output, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    *output++ = HexDigits[bytes[i] >> 4];
    *output++ = HexDigits[bytes[i] & 15];
  }
}

void EncodeRtfHexEscapes(const uint8_t* bytes, char* output, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    *output++ = '\\';
    *output++ = '\'';
    *output++ = HexDigits[bytes[i] >> 4];
    *output++ = HexDigits[bytes[i] & 15];
  }
}

size_t CountRtfPlainChars(const char* text, size_t length) {
  size_t n = 0;
  while (n < length && RtfCharClasses[Byte(text[n])] == RtfCharClass::Plain) ++n;
  return n;
}

size_t CountRtfHexChars(const char* text, size_t length) {
  size_t n = 0;
  while (n < length && RtfCharClasses[Byte(text[n])] == RtfCharClass::High) ++n;
  return n;
}

}  // namespace tessarin
