// TFrequencyMemList.h — counts equal fixed-size records to find the most frequent one (the
// HTML and eBook writers choose their default character format with it).
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace tessarin {

class TFrequencyMemList {
public:
  explicit TFrequencyMemList(int32_t itemSize) : FItemSize(itemSize) {}
  TFrequencyMemList(const TFrequencyMemList&) = delete;
  TFrequencyMemList& operator=(const TFrequencyMemList&) = delete;

  // Adds count uses of the first ItemSize bytes of item. A record that only ties with the
  // highest count does not take its place: the record seen first wins.
  void AddUse(const void* item, int32_t count);
  // The index of the record equal to item, searched from the last one; -1 when none.
  int32_t IndexOf(const void* item) const;

  int32_t ItemSize() const { return FItemSize; }
  int32_t Count() const { return int32_t(FCounts.size()); }
  std::span<const uint8_t> Item(int32_t index) const;
  int32_t UseCount(int32_t index) const { return FCounts[size_t(index)]; }
  int32_t HighestCount() const { return FHighestCount; }
  int32_t HighestIndex() const { return FHighestIndex; }  // -1 while the list is empty

private:
  int32_t FItemSize;
  std::vector<uint8_t> FItems;  // the copies, ItemSize bytes each
  std::vector<int32_t> FCounts;
  int32_t FHighestCount = 0;
  int32_t FHighestIndex = -1;
};

}  // namespace tessarin
