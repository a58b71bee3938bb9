// WindowPaintRegion.h — the pixel regions one window paint collects: where it may paint, which
// pixels the selection passes recolour, and which lines a fragment paint repainted.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/Geometry.h"

namespace tessarin {

// A set of pixels kept as rectangles that never overlap, so that a pass over the rectangles
// visits every pixel exactly once: a blend applied twice to the same pixel would darken it.
class TPaintRegion {
public:
  TPaintRegion() = default;
  explicit TPaintRegion(const TRect& rect) { Add(rect); }

  // Adds the part of the rectangle the region does not hold yet; empty rectangles add nothing.
  void Add(const TRect& rect);
  void Clear() { FRects.clear(); }
  bool Empty() const { return FRects.empty(); }
  const std::vector<TRect>& Rects() const { return FRects; }
  // The smallest rectangle around every pixel; empty for an empty region.
  TRect Bounds() const;
  bool Contains(int32_t x, int32_t y) const;
  bool Touches(const TRect& rect) const;

private:
  std::vector<TRect> FRects;
};

}  // namespace tessarin
