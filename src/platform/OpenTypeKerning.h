// OpenTypeKerning.h — the kerning pairs of a font read from its 'kern' table, or from the
// pair-adjustment lookups of its 'GPOS' table when it has no usable 'kern' table.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/OpenTypeTables.h"

namespace tessarin {

// Amount in design units, added to the advance of the first glyph.
struct TGlyphKerning {
  uint16_t First = 0;
  uint16_t Second = 0;
  int32_t Amount = 0;
  friend bool operator==(const TGlyphKerning&, const TGlyphKerning&) = default;
};

// Only pairs whose glyphs are both in `glyphs` are collected: the program asks for the pairs
// of the 256 codes of one code page, never for every pair of a large font. Results are sorted
// by first, then second glyph, without pairs of amount 0. Damaged tables give what could be
// read from their sound parts; the work done is bounded whatever the offsets and counts say.
std::vector<TGlyphKerning> ReadKernTablePairs(TFontTableReader kern, std::span<const uint16_t> glyphs);
std::vector<TGlyphKerning> ReadGposKerningPairs(TFontTableReader gpos, std::span<const uint16_t> glyphs);
// 'kern' when it gives any pair, otherwise 'GPOS'.
std::vector<TGlyphKerning> ReadKerningPairs(TFontTableReader kern, TFontTableReader gpos,
                                            std::span<const uint16_t> glyphs);

}  // namespace tessarin
