/*
 * Reads single facts out of font tables, such as design metrics, glyph advances and the presence
 * of a symbol mapping, and scales values with rounding; the functions keep no state and do not
 * depend on each other.
 */
#include "platform/OpenTypeTables.h"

namespace tessarin {

std::optional<TFontDesignMetrics> ReadDesignMetrics(TFontTableReader head, TFontTableReader hhea,
                                                    TFontTableReader os2) {
  if (!head.Has(0, 54) || !hhea.Has(0, 36)) return std::nullopt;
  TFontDesignMetrics m;
  m.UnitsPerEm = head.U16(18);
  m.LineAscender = hhea.S16(4);
  m.LineDescender = hhea.S16(6);
  m.LineGap = hhea.S16(8);
  m.AdvanceWidthMax = hhea.U16(10);
  m.HorizontalMetricCount = hhea.U16(34);
  // 'OS/2' is optional: without it the cell height and average width come from the fallbacks
  // below.
  if (os2.Has(0, 78)) {
    m.AverageWidth = os2.S16(2);
    m.WinAscent = os2.U16(74);
    m.WinDescent = os2.U16(76);
  }
  if (m.CellHeight() <= 0) {
    m.WinAscent = m.LineAscender;
    // 'hhea' gives the descender as a negative number below the baseline, while WinDescent counts
    // downwards as positive, so -434 becomes 434.
    m.WinDescent = -m.LineDescender;
  }
  // Units per em range from 16 to 16384 by the format; anything else would scale nonsense.
  if (m.UnitsPerEm < 16 || m.UnitsPerEm > 16384 || m.CellHeight() <= 0) return std::nullopt;
  if (m.AverageWidth <= 0) m.AverageWidth = m.UnitsPerEm / 2;
  return m;
}

int32_t GlyphAdvance(TFontTableReader hmtx, int32_t metricCount, uint32_t glyph) {
  if (metricCount <= 0) return 0;
  // Glyphs past the last full entry share its advance, as in monospaced fonts: with 3 entries,
  // glyph 10 uses entry 2, at byte 8.
  const uint32_t index = glyph < uint32_t(metricCount) ? glyph : uint32_t(metricCount - 1);
  return hmtx.U16(size_t(index) * 4);
}

bool HasSymbolCmap(TFontTableReader cmap) {
  const uint16_t count = cmap.U16(2);
  if (!cmap.Has(4, size_t(count) * 8)) return false;
  for (uint16_t i = 0; i < count; ++i) {
    const size_t record = 4 + size_t(i) * 8;
    // Platform 3 with encoding 0 is the Windows symbol encoding.
    if (cmap.U16(record) == 3 && cmap.U16(record + 2) == 0) return true;
  }
  return false;
}

// Computes value * numerator / denominator, rounding halves away from zero: 5 / 2 gives 3 and -5 /
// 2 gives -3. The product must fit in 64 bits. A zero denominator gives 0.
int32_t ScaleRounded(int64_t value, int64_t numerator, int64_t denominator) {
  if (denominator == 0) return 0;
  // The sign moves to the numerator, since the rounding below relies on a positive denominator.
  if (denominator < 0) {
    denominator = -denominator;
    numerator = -numerator;
  }
  const int64_t product = value * numerator;
  const int64_t half = denominator / 2;
  return int32_t(product >= 0 ? (product + half) / denominator : -((-product + half) / denominator));
}

}  // namespace tessarin
