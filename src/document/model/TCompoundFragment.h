// TCompoundFragment.h — an ordered list of ranges: a selection (one range, or several for a
// multi-selection or a column selection), a highlight set, found text, what an edit touched.
#pragma once
#include <cstdint>
#include <memory>

#include "document/model/DocPos.h"
#include "foundation/TMemory.h"

namespace tessarin {

// The buffer holds the ranges as 32-byte records, so Count is in ranges, not bytes. A
// fragment always holds at least one range; a caret without a selection is one empty range.
class TCompoundFragment : public TMemory {
public:
  TCompoundFragment() { Clear(); }
  TCompoundFragment(const TCompoundFragment&) = delete;
  TCompoundFragment& operator=(const TCompoundFragment&) = delete;

  int32_t Count() const { return TMemory::Count() / int32_t(sizeof(TDocRange)); }
  // New ranges hold no defined values until written.
  void SetCount(int32_t ranges) { TMemory::SetCount(ranges * int32_t(sizeof(TDocRange))); }
  TDocRange& GetRange(int32_t index) { return Ranges()[index]; }
  const TDocRange& GetRange(int32_t index) const { return Ranges()[index]; }
  TDocRange& LastRange() { return Ranges()[Count() - 1]; }
  const TDocRange& LastRange() const { return Ranges()[Count() - 1]; }
  bool ColumnFlag() const { return FColumnFlag; }
  void SetColumnFlag(bool column) { FColumnFlag = column; }

  // One all-zero range, not a column selection.
  void Clear();
  // One range with these ends; the layout caches of the ends keep what they held.
  void SetRange(int32_t startPar, int32_t startOffset, int32_t finishPar, int32_t finishOffset);
  bool IsSingleEmpty() const { return Count() == 1 && IsEmptyRange(GetRange(0)); }
  void GetOuterRange(TDocRange& range) const;
  // The last index whose range holds the given one, both ends included; -1 when none.
  int32_t IndexOfContaining(const TDocRange& range) const;
  bool ContainsFragment(const TCompoundFragment& other) const;
  bool SameRanges(const TCompoundFragment& other) const;
  // Appends without normalising; the column flag stays.
  void AddRanges(const TCompoundFragment& other);
  // Copies the ranges, and the column flag when the source is a fragment.
  void Assign(const TMemory& other) override;
  void Insert(int32_t index, const TDocRange& range);
  void Delete(int32_t index);
  // Sort order: start, then finish; negative, 0 or positive.
  int CompareRanges(int32_t a, int32_t b) const;
  void ExchangeRanges(int32_t a, int32_t b);

  // Sorts, merges ranges that overlap or touch, and drops empty ranges while more than one
  // remains.
  void Normalize();
  // Removes everything the other fragment's ranges cover, then normalises.
  void Subtract(const TCompoundFragment& other);
  // Follows a replacement of oldLength characters at pos by newLength inside one paragraph:
  // ends inside the replaced stretch stay inside the new text, ends behind it move.
  void AdjustForReplace(const TDocPos& pos, int32_t oldLength, int32_t newLength);
  // Follows the deletion of one range and then the insertion of another. A range that
  // starts at the insertion point stays in front of the new text; one that ends there
  // grows over it.
  void AdjustForEdit(const TDocRange& deleted, const TDocRange& inserted);

private:
  TDocRange* Ranges() { return reinterpret_cast<TDocRange*>(Data()); }
  const TDocRange* Ranges() const { return reinterpret_cast<const TDocRange*>(Data()); }

  bool FColumnFlag = false;
};

// Fragments come from a pool and go back to it when their owner lets them go.
struct TFragmentReturn {
  void operator()(TCompoundFragment* fragment) const noexcept;
};
using TFragmentPtr = std::unique_ptr<TCompoundFragment, TFragmentReturn>;

// A fragment of the pool (16384 slots to start, doubling when full), reset to one all-zero
// range; a reused fragment keeps its buffer.
TFragmentPtr NewCompoundFragment();
inline void FreeCompoundFragment(TFragmentPtr fragment) { fragment.reset(); }

// Searched from the last range, where recent additions stand.
bool PosInFragment(const TDocPos& pos, const TCompoundFragment& fragment);
bool PosInFragmentIncl(const TDocPos& pos, const TCompoundFragment& fragment);

}  // namespace tessarin
