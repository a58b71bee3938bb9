// Geometry.h — points and rectangles in pixels or twips, as the painters and dialogs pass them.
#pragma once
#include <cstdint>

namespace tessarin {

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Right and bottom lie outside the rectangle; an empty rectangle has Left >= Right or Top >= Bottom.
struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

inline bool PointsEqual(TPoint a, TPoint b) { return a == b; }

// Cuts rect to bounds in place and tells whether something is left. The horizontal cut comes
// first; when nothing is left of it the vertical sides stay uncut, which callers that only test
// the result never notice.
bool ClipRectTo(TRect& rect, const TRect& bounds);

// A corner of a wavy underline: the wave's base line y0, half height a, period p and phase q;
// the corners sit below the base line where |x + q| is a multiple of p and above it elsewhere.
int32_t WaveVertexY(int32_t x, int32_t y0, int32_t a, int32_t p, int32_t q);

}  // namespace tessarin
