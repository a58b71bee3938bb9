/*
 * Collects pixels as a list of half-open rectangles in which no two share a pixel. Add cuts the
 * incoming rectangle against the stored ones in turn and appends only what is left, so stored
 * rectangles are never altered, split or merged. The queries are plain scans of that list, so
 * their cost grows with its length.
 */
#include "document/layout/WindowPaintRegion.h"

#include <algorithm>

namespace tessarin {

namespace {

bool IsEmpty(const TRect& r) { return r.Left >= r.Right || r.Top >= r.Bottom; }

// The comparisons are strict, so rectangles that only share an edge do not meet: {0,0,5,5} and
// {5,0,9,5} have no pixel in common.
bool Meets(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// The chunks of chunk outside cut, at most four: the bands above and below, then the sides.
void AppendOutside(const TRect& chunk, const TRect& cut, std::vector<TRect>& out) {
  if (!Meets(chunk, cut)) {
    out.push_back(chunk);
    return;
  }
  if (chunk.Top < cut.Top) out.push_back({chunk.Left, chunk.Top, chunk.Right, cut.Top});
  if (cut.Bottom < chunk.Bottom) out.push_back({chunk.Left, cut.Bottom, chunk.Right, chunk.Bottom});
  // The side pieces span only the rows shared with the cut, or they would overlap the bands pushed
  // above. Cutting {3,3,6,6} out of {0,0,10,10} gives {0,0,10,3}, {0,6,10,10}, {0,3,3,6} and
  // {6,3,10,6}.
  const int32_t top = std::max(chunk.Top, cut.Top);
  const int32_t bottom = std::min(chunk.Bottom, cut.Bottom);
  if (chunk.Left < cut.Left) out.push_back({chunk.Left, top, cut.Left, bottom});
  if (cut.Right < chunk.Right) out.push_back({cut.Right, top, chunk.Right, bottom});
}

}  // namespace

void TPaintRegion::Add(const TRect& rect) {
  if (IsEmpty(rect)) return;
  std::vector<TRect> chunks{rect};
  std::vector<TRect> next;
  for (const TRect& existing : FRects) {
    next.clear();
    for (const TRect& chunk : chunks) AppendOutside(chunk, existing, next);
    chunks.swap(next);
    // Nothing is left once stored rectangles cover the whole area, even if it takes several of
    // them together.
    if (chunks.empty()) return;
  }
  FRects.insert(FRects.end(), chunks.begin(), chunks.end());
}

TRect TPaintRegion::Bounds() const {
  if (FRects.empty()) return {};
  TRect b = FRects.front();
  for (const TRect& r : FRects) {
    b.Left = std::min(b.Left, r.Left);
    b.Top = std::min(b.Top, r.Top);
    b.Right = std::max(b.Right, r.Right);
    b.Bottom = std::max(b.Bottom, r.Bottom);
  }
  return b;
}

bool TPaintRegion::Contains(int32_t x, int32_t y) const {
  return std::any_of(FRects.begin(), FRects.end(),
                     [&](const TRect& r) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; });
}

bool TPaintRegion::Touches(const TRect& rect) const {
  return std::any_of(FRects.begin(), FRects.end(), [&](const TRect& r) { return Meets(r, rect); });
}

}  // namespace tessarin
