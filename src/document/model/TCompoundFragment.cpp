/*
 * Keeps a list of text ranges in one flat byte buffer and provides the set operations and edit
 * tracking on it. Indexes count ranges and are turned into byte offsets only where the base class
 * is called. Adding and inserting leave the order to the caller, while Normalize restores sorted,
 * separate ranges, and Subtract and AdjustForReplace end with it. Fragments handed out by
 * NewCompoundFragment return to a shared pool when their owner releases them.
 */
#include "document/model/TCompoundFragment.h"

#include <algorithm>
#include <cstring>

#include "document/model/TObjectPool.h"

namespace tessarin {

namespace {

constexpr int32_t RangeSize = int32_t(sizeof(TDocRange));

// Never destroyed: fragments held by program-wide objects may be given back at exit.
TObjectPool<TCompoundFragment>& FragmentPool() {
  static TObjectPool<TCompoundFragment>& pool = *new TObjectPool<TCompoundFragment>(16384);
  return pool;
}

// Ties on the start are settled by the finish, which gives std::sort a consistent strict order.
bool RangeLess(const TDocRange& a, const TDocRange& b) {
  const int byStart = CompareDocPos(a.Start, b.Start);
  return byStart != 0 ? byStart < 0 : CompareDocPos(a.Finish, b.Finish) < 0;
}

bool RangeHolds(const TDocRange& outer, const TDocRange& inner) {
  return CompareDocPos(outer.Start, inner.Start) <= 0 && CompareDocPos(inner.Finish, outer.Finish) <= 0;
}

}  // namespace

void TCompoundFragment::Clear() {
  // The count comes first, because a range that SetCount adds is undefined until it is written.
  SetCount(1);
  GetRange(0) = NullRange;
  FColumnFlag = false;
}

void TCompoundFragment::SetRange(int32_t startPar, int32_t startOffset, int32_t finishPar, int32_t finishOffset) {
  SetCount(1);
  MakeDocRange(startPar, startOffset, finishPar, finishOffset, GetRange(0));
  FColumnFlag = false;
}

// Takes the first start and the last finish without searching, so the result spans everything only
// if the ranges are in order.
void TCompoundFragment::GetOuterRange(TDocRange& range) const {
  range.Start = GetRange(0).Start;
  range.Finish = LastRange().Finish;
}

// One range must hold the whole of the given one: with 0-5 and 5-9 stored, 3-7 is not found,
// although the two cover it together.
int32_t TCompoundFragment::IndexOfContaining(const TDocRange& range) const {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (RangeHolds(GetRange(i), range)) return i;
  return -1;
}

bool TCompoundFragment::ContainsFragment(const TCompoundFragment& other) const {
  for (int32_t i = 0; i < other.Count(); ++i)
    if (IndexOfContaining(other.GetRange(i)) < 0) return false;
  return true;
}

// Compares index by index, so the same ranges in another order count as different.
bool TCompoundFragment::SameRanges(const TCompoundFragment& other) const {
  if (Count() != other.Count()) return false;
  for (int32_t i = 0; i < Count(); ++i)
    if (!SameRange(GetRange(i), other.GetRange(i))) return false;
  return true;
}

void TCompoundFragment::AddRanges(const TCompoundFragment& other) {
  // Appending can move the buffer that is being read, so a fragment added to itself goes through a
  // copy.
  if (&other == this) {
    const TMemory copy(*this);
    AppendMemory(copy);
    return;
  }
  AppendMemory(other);
}

void TCompoundFragment::Assign(const TMemory& other) {
  TMemory::Assign(other);
  if (const auto* fragment = dynamic_cast<const TCompoundFragment*>(&other)) FColumnFlag = fragment->FColumnFlag;
}

void TCompoundFragment::Insert(int32_t index, const TDocRange& range) {
  const TDocRange copy = range;  // the range may live in this buffer
  // The index becomes a byte offset: with 32-byte records, index 2 is byte 64.
  TMemory::Insert(&copy, index * RangeSize, RangeSize);
}

void TCompoundFragment::Delete(int32_t index) { TMemory::Delete(index * RangeSize, RangeSize); }

int TCompoundFragment::CompareRanges(int32_t a, int32_t b) const {
  const int byStart = CompareDocPos(GetRange(a).Start, GetRange(b).Start);
  return byStart != 0 ? byStart : CompareDocPos(GetRange(a).Finish, GetRange(b).Finish);
}

void TCompoundFragment::ExchangeRanges(int32_t a, int32_t b) { std::swap(GetRange(a), GetRange(b)); }

// Offsets 0-3, 3-5, 8-8 and 10-12 first merge into 0-5, 8-8 and 10-12; then the empty range goes
// and two remain.
void TCompoundFragment::Normalize() {
  const int32_t count = Count();
  // Without this test an empty buffer would come out with one undefined range, as kept + 1 is at
  // least 1.
  if (count == 0) return;
  TDocRange* r = Ranges();
  std::sort(r, r + count, RangeLess);
  int32_t kept = 0;
  for (int32_t i = 1; i < count; ++i) {
    if (CompareDocPos(r[i].Start, r[kept].Finish) <= 0) {
      // The finish only grows, so 2-4 inside 0-9 does not shorten it.
      if (CompareDocPos(r[i].Finish, r[kept].Finish) > 0) r[kept].Finish = r[i].Finish;
    } else {
      r[++kept] = r[i];
    }
  }
  int32_t remaining = kept + 1;
  // Going backwards keeps the lower indexes valid while later records move down. Of the two empty
  // ranges 3-3 and 7-7 the second goes and the first stays, so the fragment never runs out of
  // ranges.
  for (int32_t i = remaining - 1; i >= 0 && remaining > 1; --i) {
    if (!IsEmptyRange(r[i])) continue;
    std::memmove(r + i, r + i + 1, size_t(remaining - i - 1) * sizeof(TDocRange));
    --remaining;
  }
  SetCount(remaining);
}

// Cutting 3-5 out of 0-10 leaves 0-3 and appends 5-10. A range that is wholly covered shrinks to
// an empty one at its finish, which Normalize drops if others remain.
void TCompoundFragment::Subtract(const TCompoundFragment& other) {
  for (int32_t j = other.Count() - 1; j >= 0; --j) {
    const TDocRange cut = other.GetRange(j);  // other may be this fragment
    for (int32_t i = Count() - 1; i >= 0; --i) {
      TDocRange overlap;
      if (!IntersectRanges(cut, GetRange(i), &overlap)) continue;
      TDocRange& s = GetRange(i);
      if (SamePos(overlap.Start, s.Start)) {
        s.Start = overlap.Finish;
      } else if (SamePos(overlap.Finish, s.Finish)) {
        s.Finish = overlap.Start;
      } else {
        const TDocRange tail{overlap.Finish, s.Finish};
        s.Finish = overlap.Start;
        Insert(Count(), tail);  // may move the buffer: s is not used after this
      }
    }
  }
  Normalize();
}

void TCompoundFragment::AdjustForReplace(const TDocPos& pos, int32_t oldLength, int32_t newLength) {
  if (oldLength == newLength) return;
  // Replacing 4 characters at offset 10 by 2 gives replacedEnd 14 and lastNew 11: an end at 13
  // goes to 11, one at 14 to 12, and one at 10 stays. With newLength 0, ends inside go back to 10.
  const int32_t replacedEnd = pos.Offset + oldLength;
  const int32_t lastNew = pos.Offset + std::max(0, newLength - 1);
  auto adjust = [&](TDocPos& end) {
    if (end.Par != pos.Par || end.Offset <= pos.Offset) return;
    if (end.Offset < replacedEnd) {
      end.Offset = std::min(end.Offset, lastNew);
    } else {
      end.Offset += newLength - oldLength;
    }
  };
  for (int32_t i = 0; i < Count(); ++i) {
    adjust(GetRange(i).Start);
    adjust(GetRange(i).Finish);
  }
  // Ends that were apart may now coincide, so ranges can have become empty or begun to touch.
  Normalize();
}

// The inserted range is read in positions that hold after the deletion, so each end follows the
// deletion first. Nothing is normalised here, and each range keeps its index even if it becomes
// empty.
void TCompoundFragment::AdjustForEdit(const TDocRange& deleted, const TDocRange& inserted) {
  if (SameRange(deleted, inserted)) return;
  // Copies: either range may be one of this fragment's.
  const TDocRange d = deleted, in = inserted;
  auto followDeletion = [&](TDocPos& end) {
    if (CompareDocPos(end, d.Start) >= 0 && CompareDocPos(end, d.Finish) < 0) {
      end = d.Start;
    } else if (CompareDocPos(end, d.Finish) >= 0) {
      // The offset is corrected while the paragraph number is still the old one. After deleting
      // from paragraph 2, offset 5, to paragraph 4, offset 3, an end at paragraph 4, offset 8,
      // lands in paragraph 2 at offset 10.
      if (end.Par == d.Finish.Par) end.Offset += d.Start.Offset - d.Finish.Offset;
      end.Par += d.Start.Par - d.Finish.Par;
    }
  };
  auto followInsertion = [&](TDocPos& end) {
    // Only ends in the paragraph of the insertion change their offset. With text inserted from
    // paragraph 2, offset 5, to paragraph 3, offset 4, an end at offset 7 of paragraph 2 goes to
    // offset 6 of paragraph 3.
    if (end.Par == in.Start.Par) {
      end.Par = in.Finish.Par;
      end.Offset += in.Finish.Offset - in.Start.Offset;
    } else {
      end.Par += in.Finish.Par - in.Start.Par;
    }
  };
  for (int32_t i = 0; i < Count(); ++i) {
    TDocRange& r = GetRange(i);
    followDeletion(r.Start);
    followDeletion(r.Finish);
    // An empty range at the insertion point keeps its start but moves its finish, so it comes to
    // cover the inserted text.
    if (CompareDocPos(r.Start, in.Start) > 0) followInsertion(r.Start);
    if (CompareDocPos(r.Finish, in.Start) >= 0) followInsertion(r.Finish);
  }
}

void TFragmentReturn::operator()(TCompoundFragment* fragment) const noexcept { FragmentPool().Give(fragment); }

TFragmentPtr NewCompoundFragment() {
  TCompoundFragment* fragment = FragmentPool().Take();
  // A reused fragment still holds the ranges and column flag of its last owner, so it is reset
  // before it is handed out.
  fragment->Clear();
  return TFragmentPtr(fragment);
}

// Each range is tried until one matches, so the fragment need not be normalised.
bool PosInFragment(const TDocPos& pos, const TCompoundFragment& fragment) {
  for (int32_t i = fragment.Count() - 1; i >= 0; --i)
    if (PosInRange(pos, fragment.GetRange(i))) return true;
  return false;
}

bool PosInFragmentIncl(const TDocPos& pos, const TCompoundFragment& fragment) {
  for (int32_t i = fragment.Count() - 1; i >= 0; --i)
    if (PosInRangeIncl(pos, fragment.GetRange(i))) return true;
  return false;
}

}  // namespace tessarin
