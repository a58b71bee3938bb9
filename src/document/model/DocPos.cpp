/*
 * Intersects two ranges and finds the stretches where they differ, by comparing paragraph first
 * and offset second.
 */
#include "document/model/DocPos.h"

namespace tessarin {

bool IntersectRanges(const TDocRange& a, const TDocRange& b, TDocRange* result) {
  const TDocPos& start = CompareDocPos(b.Start, a.Start) > 0 ? b.Start : a.Start;
  const TDocPos& finish = CompareDocPos(a.Finish, b.Finish) < 0 ? a.Finish : b.Finish;
  const bool notEmpty = CompareDocPos(start, finish) < 0;
  // For disjoint ranges such as 0 to 2 and 5 to 9 this stores Start 5 and Finish 2, so callers
  // must look at the answer before using the result.
  if (result) {
    // Copy through locals: the result may be one of the arguments.
    const TDocPos s = start, f = finish;
    result->Start = s;
    result->Finish = f;
  }
  return notEmpty;
}

// Results beyond the answered count are left untouched.
int XorRanges(const TDocRange& a, const TDocRange& b, TDocRange& result1, TDocRange& result2) {
  if (IsEmptyRange(a)) {
    if (IsEmptyRange(b)) return 0;
    result1 = b;
    return 1;
  }
  if (IsEmptyRange(b)) {
    result1 = a;
    return 1;
  }
  // P starts first (B on a tie); locals so that the results may alias the arguments.
  const TDocRange p = CompareDocPos(a.Start, b.Start) < 0 ? a : b;
  const TDocRange q = CompareDocPos(a.Start, b.Start) < 0 ? b : a;
  // Ranges that only touch go on to the last case, which gives the same two stretches.
  if (CompareDocPos(p.Finish, q.Start) < 0) {
    result1 = p;
    result2 = q;
    return 2;
  }
  const bool sameStart = SamePos(p.Start, q.Start);
  const bool sameFinish = SamePos(p.Finish, q.Finish);
  if (sameStart && sameFinish) return 0;
  if (sameStart) {
    if (CompareDocPos(p.Finish, q.Finish) > 0) {
      result1 = {q.Finish, p.Finish};
    } else {
      result1 = {p.Finish, q.Finish};
    }
    return 1;
  }
  if (sameFinish) {
    result1 = {p.Start, q.Start};
    return 1;
  }
  // Here p encloses q: 0 to 9 and 3 to 5 leave 0 to 3 and 5 to 9.
  if (CompareDocPos(p.Finish, q.Finish) > 0) {
    result1 = {p.Start, q.Start};
    result2 = {q.Finish, p.Finish};
    return 2;
  }
  result1 = {p.Start, q.Start};
  result2 = {p.Finish, q.Finish};
  return 2;
}

}  // namespace tessarin
