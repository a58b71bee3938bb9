/*
 * Keeps the records back to back in one byte vector with their counts in a parallel one, and
 * tracks the leader as uses are added. Records match by raw bytes, so padding inside them counts
 * too.
 */
#include "foundation/TFrequencyMemList.h"

#include <cstring>

namespace tessarin {

std::span<const uint8_t> TFrequencyMemList::Item(int32_t index) const {
  return std::span<const uint8_t>(FItems).subspan(size_t(index) * size_t(FItemSize), size_t(FItemSize));
}

int32_t TFrequencyMemList::IndexOf(const void* item) const {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (std::memcmp(FItems.data() + size_t(i) * size_t(FItemSize), item, size_t(FItemSize)) == 0) return i;
  return -1;
}

void TFrequencyMemList::AddUse(const void* item, int32_t count) {
  const int32_t found = IndexOf(item);
  if (found >= 0) {
    FCounts[size_t(found)] += count;
    if (FCounts[size_t(found)] > FHighestCount) {
      FHighestCount = FCounts[size_t(found)];
      FHighestIndex = found;
    }
    return;
  }
  const auto* bytes = static_cast<const uint8_t*>(item);
  FItems.insert(FItems.end(), bytes, bytes + FItemSize);
  FCounts.push_back(count);
  // The size test lets the first record lead even when its count is 0, which is not above the
  // initial highest count.
  if (FCounts.size() == 1 || count > FHighestCount) {
    FHighestCount = count;
    FHighestIndex = Count() - 1;
  }
}

}  // namespace tessarin
