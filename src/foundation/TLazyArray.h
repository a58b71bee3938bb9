// TLazyArray.h — reads like std::array<T, N>, but keeps storage only up to the highest element
// written. Records that reserve room for many entries (a row's cells, a section's columns) are
// kept by the hundred thousand, and most use one or two of them.
#pragma once
#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tessarin {

// An element never written reads as T{}, as in a fresh array. Writing through the non-const
// index grows the storage to that element; an index at or beyond N throws, where the array
// would have been overrun.
template <typename T, size_t N>
class TLazyArray {
public:
  static constexpr size_t size() { return N; }
  size_t Stored() const { return FItems.size(); }

  T& operator[](size_t index) {
    if (index >= N) throw std::out_of_range("index beyond the end of a fixed array");
    if (index >= FItems.size()) {
      // Exactly as many as asked for: the records are many, and most never grow again.
      FItems.reserve(index + 1);
      FItems.resize(index + 1);
    }
    return FItems[index];
  }
  const T& operator[](size_t index) const { return index < FItems.size() ? FItems[index] : Default(); }
  // Copies one element over another. `a[to] = a[from]` reads `from` through a reference first,
  // and growing the storage for `to` can leave that reference dangling.
  void CopyElement(size_t to, size_t from) {
    T item = std::as_const(*this)[from];
    (*this)[to] = std::move(item);
  }
  const T& at(size_t index) const {
    if (index >= N) throw std::out_of_range("index beyond the end of a fixed array");
    return (*this)[index];
  }

  // The stored elements only: what a loop over them changes is what was ever written.
  auto begin() { return FItems.begin(); }
  auto end() { return FItems.end(); }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

  // Equal when all N elements read the same.
  friend bool operator==(const TLazyArray& a, const TLazyArray& b) {
    const size_t stored = std::max(a.FItems.size(), b.FItems.size());
    for (size_t i = 0; i < stored; ++i)
      if (!(a[i] == b[i])) return false;
    return true;
  }

private:
  static const T& Default() {
    static const T item{};
    return item;
  }
  std::vector<T> FItems;
};

}  // namespace tessarin
