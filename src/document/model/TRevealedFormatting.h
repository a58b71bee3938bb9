// TRevealedFormatting.h — format values each tied to the stretches where they hold, as the
// Reveal Formatting panel lists them.
#pragma once
#include <cstdint>
#include <vector>

#include "document/model/TCompoundFragment.h"

namespace tessarin {

// Three parallel lists of one length: attribute index, value, and the fragment covering
// where that value holds. The fragments come from the pool and go back with the set.
class TRevealedFormatting {
public:
  TRevealedFormatting() = default;
  TRevealedFormatting(const TRevealedFormatting&) = delete;
  TRevealedFormatting& operator=(const TRevealedFormatting&) = delete;

  int32_t Count() const { return int32_t(FAttributes.size()); }
  int32_t Attribute(int32_t index) const { return FAttributes[size_t(index)]; }
  int32_t Value(int32_t index) const { return FValues[size_t(index)]; }
  TCompoundFragment& Fragment(int32_t index) { return *FFragments[size_t(index)]; }
  // A new entry with a fresh fragment, which the caller fills.
  TCompoundFragment& Add(int32_t attribute, int32_t value);
  void Clear();

private:
  std::vector<int32_t> FAttributes;
  std::vector<int32_t> FValues;
  std::vector<TFragmentPtr> FFragments;
};

}  // namespace tessarin
