/*
 * Reads a font's kerning pairs once for a format and device height and answers lookups from that
 * copy. SelectPairs returns a matching table or has the font selected and builds one; Fill sorts,
 * indexes and stores the pairs, and GetKerning depends on that order. References to tables end
 * with FreeTables or the manager.
 */
#include "foundation/TKerningManager.h"

#include <algorithm>
#include <stdexcept>

#include "foundation/CodePages.h"
#include "foundation/TFontManager.h"

namespace tessarin {

namespace {
std::unique_ptr<TKerningManager> kerningManager;
}  // namespace

TKerningPairs::TKerningPairs(const TCharFormat& format, ITextMeasurer& dc, const TFontRequest& selectedFont,
                             int32_t deviceHeight)
    : FFormat(format) {
  // The device height replaces the format's own size, so SelectPairs can tell apart two tables of
  // one format at different heights.
  FFormat[CharValue::Size] = deviceHeight;
  Fill(dc.KerningPairs(selectedFont, CharsetToCodePage(selectedFont.CharSet)));
}

TKerningPairs::TKerningPairs(const TCharFormat& format, int32_t deviceHeight, const std::vector<TKerningPair>& pairs)
    : FFormat(format) {
  FFormat[CharValue::Size] = deviceHeight;
  Fill(pairs);
}

void TKerningPairs::Fill(std::vector<TKerningPair> pairs) {
  // The lookup relies on the order; it is the font's, kept as it is for equal keys.
  std::stable_sort(pairs.begin(), pairs.end(), [](const TKerningPair& a, const TKerningPair& b) {
    return a.First != b.First ? a.First < b.First : a.Second < b.Second;
  });
  for (const TKerningPair& pair : pairs) {
    // Within one first character the seconds below 256 sort to the front, so the indexed pairs are
    // contiguous. Pairs (65,86), (65,87) and (65,300) alone give entry 65 Position 0 and Count 2;
    // the third is stored but not indexed.
    if (pair.First < 256 && pair.Second < 256) {
      TKerningIndexEntry& entry = FIndex[pair.First];
      if (entry.Position < 0) entry.Position = PairCount();
      ++entry.Count;
    }
    AppendWord(pair.First).AppendWord(pair.Second).AppendInt(pair.Amount);
  }
}

int32_t TKerningPairs::GetKerning(int32_t first, int32_t second) const {
  if (first < 0 || first > 255) return 0;
  const TKerningIndexEntry& entry = FIndex[size_t(first)];
  // Going backwards, the last of equal pairs wins, and a smaller second ends the search: with
  // seconds 86 and 87, asking for 90 stops at 87 and gives 0.
  for (int32_t i = entry.Position + entry.Count - 1; entry.Position >= 0 && i >= entry.Position; --i) {
    const uint8_t* pair = Data() + size_t(i) * PairSize;
    const int32_t pairSecond = pair[2] | pair[3] << 8;
    if (pairSecond < second) return 0;
    if (pairSecond == second) return ReadInt32(pair + 4);
  }
  return 0;
}

TKerningPairs& TKerningManager::SelectPairs(const TCharFormat& format, int32_t deviceHeight, ITextMeasurer& dc) {
  const auto matches = [&](const TKerningPairs& pairs) {
    return SameFontDesc(pairs.Format(), format, pairs.Format()[CharValue::Size], deviceHeight);
  };
  if (FCurrentPairs && matches(*FCurrentPairs)) return *FCurrentPairs;
  for (auto it = FPairTables.rbegin(); it != FPairTables.rend(); ++it) {
    if (!matches(**it)) continue;
    FCurrentPairs = it->get();
    return *FCurrentPairs;
  }
  // The pairs belong to the font that measures the same format; selecting it again costs
  // nothing when the caller already did.
  const TSharedFont& font = FFonts.SelectFont(format, deviceHeight, false, true, dc);
  // Each table is allocated on its own, so FCurrentPairs stays valid when the vector grows.
  FPairTables.push_back(std::make_unique<TKerningPairs>(format, dc, font.Handle(), deviceHeight));
  FCurrentPairs = FPairTables.back().get();
  return *FCurrentPairs;
}

void TKerningManager::FreeTables() {
  FCurrentPairs = nullptr;
  FPairTables.clear();
}

TKerningManager& KerningManager() {
  if (!kerningManager) throw std::logic_error("the kerning manager does not exist");
  return *kerningManager;
}

bool KerningManagerExists() { return kerningManager != nullptr; }

TKerningManager& CreateKerningManager(TFontManager& fonts) {
  kerningManager = std::make_unique<TKerningManager>(fonts);
  return *kerningManager;
}

void FreeKerningManager() { kerningManager.reset(); }

}  // namespace tessarin
