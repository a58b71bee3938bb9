// TObjectPool.h — a free list for the model's most numerous objects, so that editing and
// painting do not allocate for every paragraph or range list they take and give back.
#pragma once
#include <cstddef>
#include <vector>

namespace tessarin {

// Holds free objects only; whoever takes one resets it and owns it until it is given back.
// The slot list starts at the given size and doubles when full.
template <class T>
class TObjectPool {
public:
  explicit TObjectPool(size_t slots) { FFree.reserve(slots); }
  TObjectPool(const TObjectPool&) = delete;
  TObjectPool& operator=(const TObjectPool&) = delete;
  ~TObjectPool() {
    for (T* object : FFree) delete object;
  }

  T* Take() {
    if (FFree.empty()) return new T();
    T* object = FFree.back();
    FFree.pop_back();
    return object;
  }

  void Give(T* object) noexcept {
    try {
      FFree.push_back(object);
    } catch (...) {
      delete object;  // no room to keep it: let it go instead
    }
  }

  size_t FreeCount() const { return FFree.size(); }

private:
  std::vector<T*> FFree;
};

}  // namespace tessarin
