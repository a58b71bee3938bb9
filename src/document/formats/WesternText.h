// WesternText.h — Western text, the text of nearly every run the package readers meet, taken
// straight into a paragraph where the code-page split would give the text's own bytes anyway.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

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

// The text's codes as bytes at the end of the paragraph's content and plain text.
inline void AppendWesternCodes(TPar& par, std::u16string_view text) {
  for (TMemory* memory : {&par.Content(), &par.Plain()}) {
    const int32_t at = memory->Count();
    memory->SetCount(at + int32_t(text.size()));
    uint8_t* out = memory->Data() + at;
    for (size_t i = 0; i < text.size(); ++i) out[i] = uint8_t(text[i]);
  }
}

}  // namespace tessarin
