#include "document/model/TagObjects.h"

#include <limits>
#include <stdexcept>

namespace tessarin {

namespace {

// Slot 0 is never used, so a zero tag value never names an object.
struct TTagObjectTable {
  std::vector<TTagObject*> Slots{nullptr};
  std::vector<int32_t> FreeRefs;
};

// Never destroyed: tagged objects held by other program-wide objects may outlive it.
TTagObjectTable& Table() {
  static TTagObjectTable& table = *new TTagObjectTable;
  return table;
}

}  // namespace

TTagObject::TTagObject() {
  TTagObjectTable& t = Table();
  if (!t.FreeRefs.empty()) {
    FTagRef = t.FreeRefs.back();
    t.FreeRefs.pop_back();
    t.Slots[size_t(FTagRef)] = this;
    return;
  }
  if (t.Slots.size() >= size_t(std::numeric_limits<int32_t>::max()))
    throw std::length_error("too many tagged objects");
  FTagRef = int32_t(t.Slots.size());
  t.Slots.push_back(this);
}

TTagObject::~TTagObject() {
  TTagObjectTable& t = Table();
  t.Slots[size_t(FTagRef)] = nullptr;
  // The slot stays empty when the free list cannot grow; a lookup then answers none.
  try {
    t.FreeRefs.push_back(FTagRef);
  } catch (...) {
  }
}

TTagObject* FindTagObject(int32_t ref) {
  const TTagObjectTable& t = Table();
  if (ref <= 0 || size_t(ref) >= t.Slots.size()) return nullptr;
  return t.Slots[size_t(ref)];
}

}  // namespace tessarin
