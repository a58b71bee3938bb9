// TKerningManager.h — the kerning pairs of every font and device height met so far, read once
// from the font and kept until the fonts change.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/FormatRecords.h"
#include "foundation/TMemory.h"
#include "platform/ITextMeasurer.h"

namespace tessarin {

class TFontManager;

// The pairs of one font whose first character is one 8-bit code.
struct TKerningIndexEntry {
  int32_t Position = -1;  // of its first pair, -1 none
  int32_t Count = 0;      // pairs whose both characters are below 256
};

// The buffer holds the pairs as the font gives them, 8 bytes each: first and second character
// (16 bits each) and the amount in device units (32 bits, signed), ascending by first, then
// second character.
class TKerningPairs : public TMemory {
public:
  static constexpr int32_t PairSize = 8;

  // Reads the pairs of the font selected for dc, which was made for the format at the height.
  TKerningPairs(const TCharFormat& format, ITextMeasurer& dc, const TFontRequest& selectedFont, int32_t deviceHeight);
  TKerningPairs(const TCharFormat& format, int32_t deviceHeight, const std::vector<TKerningPair>& pairs);

  // The change of the advance of first when second follows; 0 when the font has no such pair.
  int32_t GetKerning(int32_t first, int32_t second) const;
  // The format the pairs were read for, value 1 being the device height.
  const TCharFormat& Format() const { return FFormat; }
  const TKerningIndexEntry& Index(uint8_t first) const { return FIndex[first]; }
  int32_t PairCount() const { return Count() / PairSize; }

private:
  void Fill(std::vector<TKerningPair> pairs);

  std::array<TKerningIndexEntry, 256> FIndex{};
  TCharFormat FFormat;
};

class TKerningManager {
public:
  explicit TKerningManager(TFontManager& fonts) : FFonts(fonts) {}
  TKerningManager(const TKerningManager&) = delete;
  TKerningManager& operator=(const TKerningManager&) = delete;

  // Makes the pairs of the format at the height current, reading them when they are new. The
  // pairs are read from the font the font manager makes current for the same format.
  TKerningPairs& SelectPairs(const TCharFormat& format, int32_t deviceHeight, ITextMeasurer& dc);
  TKerningPairs* CurrentPairs() const { return FCurrentPairs; }
  int32_t TableCount() const { return int32_t(FPairTables.size()); }
  // After a font change: every table is read again when next asked for.
  void FreeTables();

private:
  TFontManager& FFonts;
  std::vector<std::unique_ptr<TKerningPairs>> FPairTables;
  TKerningPairs* FCurrentPairs = nullptr;
};

// The program's one kerning manager, made after the font manager and freed before it.
TKerningManager& KerningManager();
bool KerningManagerExists();
TKerningManager& CreateKerningManager(TFontManager& fonts);
void FreeKerningManager();

}  // namespace tessarin
