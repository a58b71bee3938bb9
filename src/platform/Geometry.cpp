/*
 * Stateless integer arithmetic that clips rectangles and places the corners of a wave.
 */
#include "platform/Geometry.h"

#include <algorithm>
#include <cstdlib>

namespace tessarin {

bool ClipRectTo(TRect& rect, const TRect& bounds) {
  rect.Left = std::max(rect.Left, bounds.Left);
  rect.Right = std::min(rect.Right, bounds.Right);
  if (rect.Left >= rect.Right) return false;
  rect.Top = std::max(rect.Top, bounds.Top);
  rect.Bottom = std::min(rect.Bottom, bounds.Bottom);
  return rect.Top < rect.Bottom;
}

int32_t WaveVertexY(int32_t x, int32_t y0, int32_t a, int32_t p, int32_t q) {
  // Widened to 64 bits before adding, so x + q cannot overflow.
  const int64_t offset = std::llabs(int64_t(x) + q);
  // Testing p first avoids a remainder by zero; p = 0 yields y0 - a.
  return p != 0 && offset % p == 0 ? y0 + a : y0 - a;
}

}  // namespace tessarin
