// DocPos.h — positions and ranges in a document, and their algebra.
#pragma once
#include <cstdint>

namespace tessarin {

// A place in a document. Page and Line are where layout last found the place; they are a
// cache only layout reads, so no comparison looks at them.
struct TDocPos {
  int32_t Par = 0;     // index into the paragraph list of all stories
  int32_t Offset = 0;  // index into the paragraph's plain stream
  int32_t Page = 0;
  int32_t Line = 0;
};

// Half-open unless an operation says otherwise: Start belongs to it, Finish does not.
struct TDocRange {
  TDocPos Start;
  TDocPos Finish;
};

static_assert(sizeof(TDocRange) == 32, "range lists store ranges as 32-byte records");

// The all-zero range, copied into range fields to clear them.
constexpr TDocRange NullRange{};

inline void MakeDocPos(int32_t par, int32_t offset, TDocPos& pos) {
  pos.Par = par;
  pos.Offset = offset;
}

inline void MakeDocRange(int32_t startPar, int32_t startOffset, int32_t finishPar, int32_t finishOffset,
                         TDocRange& range) {
  MakeDocPos(startPar, startOffset, range.Start);
  MakeDocPos(finishPar, finishOffset, range.Finish);
}

inline int CompareDocPos(const TDocPos& a, const TDocPos& b) {
  if (a.Par != b.Par) return a.Par < b.Par ? -1 : 1;
  if (a.Offset != b.Offset) return a.Offset < b.Offset ? -1 : 1;
  return 0;
}

inline bool SamePos(const TDocPos& a, const TDocPos& b) { return a.Par == b.Par && a.Offset == b.Offset; }

inline bool IsEmptyRange(const TDocRange& range) { return SamePos(range.Start, range.Finish); }

inline bool SameRange(const TDocRange& a, const TDocRange& b) {
  return SamePos(a.Start, b.Start) && SamePos(a.Finish, b.Finish);
}

// Start is the position with all four fields; Finish the same with Offset moved by count.
inline void RangeFromPosLen(const TDocPos& pos, int32_t count, TDocRange& range) {
  range.Start = pos;
  range.Finish = pos;
  range.Finish.Offset += count;
}

inline bool PosInRange(const TDocPos& pos, const TDocRange& range) {
  return CompareDocPos(range.Start, pos) <= 0 && CompareDocPos(pos, range.Finish) < 0;
}

inline bool PosInRangeIncl(const TDocPos& pos, const TDocRange& range) {
  return CompareDocPos(range.Start, pos) <= 0 && CompareDocPos(pos, range.Finish) <= 0;
}

// True when the ranges share a non-empty stretch. The later start wins (A's on a tie) and
// the earlier finish (B's on a tie), each copied whole with its layout cache; the result is
// written even when it is empty.
bool IntersectRanges(const TDocRange& a, const TDocRange& b, TDocRange* result = nullptr);

// The stretches covered by exactly one of the two ranges, in document order; answers how
// many of the results hold one (0, 1 or 2). Used to repaint only what a selection change
// touched.
int XorRanges(const TDocRange& a, const TDocRange& b, TDocRange& result1, TDocRange& result2);

}  // namespace tessarin
