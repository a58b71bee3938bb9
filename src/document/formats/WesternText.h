// WesternText.h — Western text, the text of nearly every run the package readers meet, taken
// straight into a paragraph where the code-page split would give the text's own bytes anyway.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "document/model/TPar.h"
#include "foundation/CodePages.h"
#include "foundation/TMemory.h"

namespace tessarin {

// Printable ASCII and the Latin-1 letters and signs from U+00A1: characters the Western page
// holds as their own codes. The no-break space and the C1 controls are left to the split.
inline bool IsWesternCodeChar(char16_t c) { return (c >= 0x20 && c < 0x80) || (c >= 0xA1 && c <= 0xFF); }

inline bool IsWesternCodeText(std::u16string_view text) { return std::all_of(text.begin(), text.end(), IsWesternCodeChar); }

// Whether the split makes text of those characters one run of the Western page holding the
// text's own codes as bytes, as it does wherever that page is usable. A reader asks once and
// keeps the answer.
inline bool WesternTextSplitsAsItsCodes() {
  std::u16string probe;
  for (char16_t c = 0x20; c <= 0xFF; ++c)
    if (IsWesternCodeChar(c)) probe += c;
  TCodePageRuns runs;
  SplitByCodePage(probe, runs);
  return runs.CodePages.size() == 1 && runs.CodePages[0] == 1252 &&
         std::equal(probe.begin(), probe.end(), runs.Text.begin(), runs.Text.end(),
                    [](char16_t c, char b) { return c == char16_t(uint8_t(b)); });
}

// Whether the text holds only Western code characters that are no special character either (the
// soft hyphen is one): such text goes into a paragraph as its codes, with nothing to look for on
// the way. The test has no early exit, as a text is nearly always Western throughout, and combines
// its comparisons bit by bit, not by && and ||, whose branches would keep the compiler from
// taking eight characters at a time.
inline bool IsWesternPlainText(std::u16string_view text) {
  const size_t n = text.size();
  const char16_t* const p = text.data();
#ifdef __SSE2__
  // Eight characters at a time, the last eight of a longer text again where they overlap: most
  // texts are a word or a few, too short for what the compiler makes of the loop below.
  // The bit of each byte of the characters that are plain.
  const auto plainBits = [](__m128i c) {
    const __m128i zero = _mm_setzero_si128();
    // Unsigned "at most" by saturating subtraction, which SSE2 has where it lacks the compare.
    const __m128i ascii = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(c, _mm_set1_epi16(0x20)), _mm_set1_epi16(0x5F)), zero);
    const __m128i latin = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(c, _mm_set1_epi16(0xA1)), _mm_set1_epi16(0x5E)), zero);
    const __m128i soft = _mm_cmpeq_epi16(c, _mm_set1_epi16(0xAD));
    return unsigned(_mm_movemask_epi8(_mm_or_si128(ascii, _mm_andnot_si128(soft, latin))));
  };
  if (n >= 8) {
    const auto plain8 = [&](size_t at) { return plainBits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at))) == 0xFFFF; };
    for (size_t k = 0; k + 8 <= n; k += 8)
      if (!plain8(k)) return false;
    return n % 8 == 0 || plain8(n - 8);
  }
  if (n >= 4) {
    const auto plain4 = [&](size_t at) { return (plainBits(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + at))) & 0xFF) == 0xFF; };
    return plain4(0) && plain4(n - 4);
  }
#endif
  unsigned other = 0;
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = p[i];
    other |= unsigned(uint16_t(c - 0x20) >= 0x60) & (unsigned(uint16_t(c - 0xA1) >= 0x5F) | unsigned(c == 0xAD));
  }
  return other == 0;
}

// What a paragraph is still expected to add to its content and plain text: its text, known before
// its runs are read, and for each run a format's tags and a character besides. Its buffers then
// grow once to that size rather than doubling again and again while the text comes.
struct TParTextRoom {
  int32_t Content = 0;
  int32_t Plain = 0;

  void Expect(int64_t textSize, int64_t runs) {
    Content = int32_t(std::min<int64_t>(textSize + runs * 2 * TagSize, INT32_MAX / 2));
    Plain = int32_t(std::min<int64_t>(textSize + runs, INT32_MAX / 2));
  }
};

// The room at the end of the buffer for length more bytes; a buffer that must grow grows to room
// bytes beyond its end when that is more.
inline uint8_t* WesternAppendRoom(TMemory& memory, int32_t length, int32_t room) {
  const int32_t at = memory.Count();
  if (at + length > memory.Capacity() && room > length && int64_t(at) + room <= INT32_MAX) memory.SetCount(at + room);
  memory.SetCount(at + length);
  return memory.Data() + at;
}

// The text's codes as bytes at the end of the paragraph's content and plain text, taken from
// what the paragraph was expected to add.
inline void AppendWesternCodes(TPar& par, std::u16string_view text, TParTextRoom& room) {
  if (text.empty()) return;
  const int32_t length = int32_t(text.size());
  uint8_t* content = WesternAppendRoom(par.Content(), length, room.Content);
  uint8_t* plain = WesternAppendRoom(par.Plain(), length, room.Plain);
  int32_t i = 0;
#ifdef __SSE2__
  // Sixteen or eight codes at a time, packed to bytes: none is above 0xFF, so the saturation
  // never bites. The last block of a longer text goes again where it overlaps.
  const auto narrow16 = [&](int32_t at) {
    const auto* from = reinterpret_cast<const __m128i*>(text.data() + at);
    const __m128i bytes = _mm_packus_epi16(_mm_loadu_si128(from), _mm_loadu_si128(from + 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(content + at), bytes);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(plain + at), bytes);
  };
  const auto narrow8 = [&](int32_t at) {
    const __m128i bytes = _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at)), _mm_setzero_si128());
    _mm_storel_epi64(reinterpret_cast<__m128i*>(content + at), bytes);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(plain + at), bytes);
  };
  if (length >= 16) {
    for (; i + 16 <= length; i += 16) narrow16(i);
    if (i < length) narrow16(length - 16);
    i = length;
  } else if (length >= 8) {
    narrow8(0);
    narrow8(length - 8);
    i = length;
  }
#endif
  for (; i < length; ++i) content[i] = plain[i] = uint8_t(text[size_t(i)]);
  room.Content = std::max(room.Content - length, 0);
  room.Plain = std::max(room.Plain - length, 0);
}

}  // namespace tessarin
