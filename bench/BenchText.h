// BenchText.h — the same generated text on every run: a fixed pseudo-random sequence and the
// appending of text and tags to both streams of a paragraph.
#pragma once
#include <cstdint>
#include <string_view>

#include "document/model/ContentTags.h"
#include "document/model/TPar.h"

namespace tessarin::bench {

inline uint32_t Next(uint32_t& seed) {
  seed = seed * 1103515245u + 12345u;
  return seed >> 8;
}

inline void AppendText(TPar& par, std::string_view text) {
  par.Content().AppendString(text);
  par.Plain().AppendString(text);
}

inline void AppendChar(TPar& par, uint8_t kind, int32_t value) {
  AppendTag(par.Content(), kind, value);
  par.Plain().AppendByte(PlainCodeOfTag(kind, value));
}

}  // namespace tessarin::bench
