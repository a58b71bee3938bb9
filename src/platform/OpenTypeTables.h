// OpenTypeTables.h — bounds-checked reading of the big-endian TrueType/OpenType tables, and the
// design metrics that measurement is computed from.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessarin {

// Font data comes from files the program does not control, so every read is checked: a read
// that does not fit gives 0, and parsers ask Has() before they trust a count or an offset.
class TFontTableReader {
public:
  TFontTableReader() = default;
  explicit TFontTableReader(std::string_view data) : FData(data) {}

  size_t Size() const { return FData.size(); }
  bool Has(size_t offset, size_t length) const { return offset <= FData.size() && length <= FData.size() - offset; }
  uint8_t U8(size_t offset) const { return Has(offset, 1) ? uint8_t(FData[offset]) : 0; }
  uint16_t U16(size_t offset) const { return Has(offset, 2) ? uint16_t(U8(offset) << 8 | U8(offset + 1)) : 0; }
  int16_t S16(size_t offset) const { return int16_t(U16(offset)); }
  uint32_t U32(size_t offset) const {
    return Has(offset, 4) ? uint32_t(U16(offset)) << 16 | U16(offset + 2) : 0;
  }
  // The bytes from offset on, or an empty reader when offset lies outside.
  TFontTableReader From(size_t offset) const {
    return offset <= FData.size() ? TFontTableReader(FData.substr(offset)) : TFontTableReader();
  }
  std::string_view Bytes() const { return FData; }

private:
  std::string_view FData;
};

constexpr uint32_t FontTag(const char (&tag)[5]) {
  return uint32_t(uint8_t(tag[0])) << 24 | uint32_t(uint8_t(tag[1])) << 16 | uint32_t(uint8_t(tag[2])) << 8 |
         uint32_t(uint8_t(tag[3]));
}

// What the integer metrics of a face are derived from, in font design units.
struct TFontDesignMetrics {
  int32_t UnitsPerEm = 0;
  int32_t WinAscent = 0;   // the cell above the baseline
  int32_t WinDescent = 0;  // the cell below the baseline, positive
  int32_t LineAscender = 0;
  int32_t LineDescender = 0;  // negative below the baseline, as 'hhea' keeps it
  int32_t LineGap = 0;
  int32_t AdvanceWidthMax = 0;
  int32_t AverageWidth = 0;
  int32_t HorizontalMetricCount = 0;
  int32_t CellHeight() const { return WinAscent + WinDescent; }
};

// From 'head', 'hhea' and, when the font has one, 'OS/2' (without it the 'hhea' line metrics
// stand for the cell). Empty when the tables are missing or make no sense.
std::optional<TFontDesignMetrics> ReadDesignMetrics(TFontTableReader head, TFontTableReader hhea,
                                                    TFontTableReader os2);

// The advance of a glyph from 'hmtx'; glyphs past the last long metric repeat its advance, as
// the format says. 0 for what the table does not hold.
int32_t GlyphAdvance(TFontTableReader hmtx, int32_t metricCount, uint32_t glyph);

// The font maps characters through a Microsoft symbol subtable (platform 3, encoding 0), whose
// codes are 0xF000 plus the byte.
bool HasSymbolCmap(TFontTableReader cmap);

// value × numerator / denominator, halves rounded away from zero; 0 for a zero denominator.
// Every scaled metric goes through here so that the same font gives the same integers.
int32_t ScaleRounded(int64_t value, int64_t numerator, int64_t denominator);

}  // namespace tessarin
