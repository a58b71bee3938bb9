#include "document/model/TRevealedFormatting.h"

namespace tessarin {

TCompoundFragment& TRevealedFormatting::Add(int32_t attribute, int32_t value) {
  TFragmentPtr fragment = NewCompoundFragment();
  // A failed allocation must leave the three lists of one length.
  FAttributes.push_back(attribute);
  try {
    FValues.push_back(value);
    try {
      FFragments.push_back(std::move(fragment));
    } catch (...) {
      FValues.pop_back();
      throw;
    }
  } catch (...) {
    FAttributes.pop_back();
    throw;
  }
  return *FFragments.back();
}

void TRevealedFormatting::Clear() {
  FAttributes.clear();
  FValues.clear();
  FFragments.clear();
}

}  // namespace tessarin
