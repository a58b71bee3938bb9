/*
 * Computes what a mouse drag shows from plain numbers: status texts, the resized frame of an
 * object, the place of a dragged table border and the dots it is drawn with. Nothing here reads a
 * document or draws; callers pass in the state and use the result. MoveTableBorder is the one
 * function that keeps state between calls, in the caller's TTableBorderDrag. It reckons every move
 * from the values at the press rather than from the last move, so rounding does not add up during
 * a long drag.
 */
#include "document/layout/DragFeedback.h"

#include <algorithm>
#include <cmath>

#include "document/model/ModelHelpers.h"
#include "foundation/UndefValue.h"
#include "foundation/Units.h"

namespace tessarin {

namespace {

// Copies each byte into one UTF-16 unit, which is right for ASCII text only, such as the status
// text built below.
std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A corner handle passes one sideways and one vertical test, so handle 1 moves the left and top
// edges. No handle moves two opposite edges, and a number outside 1 to 8 moves none.
bool MovesLeft(int32_t handle) { return handle == 1 || handle == 4 || handle == 6; }
bool MovesRight(int32_t handle) { return handle == 3 || handle == 5 || handle == 8; }
bool MovesTop(int32_t handle) { return handle == 1 || handle == 2 || handle == 3; }
bool MovesBottom(int32_t handle) { return handle == 6 || handle == 7 || handle == 8; }
bool IsCorner(int32_t handle) { return handle == 1 || handle == 3 || handle == 6 || handle == 8; }

// Nearest integer, halves to the even neighbour.
int32_t RoundEven(double value) { return int32_t(std::nearbyint(value)); }

// Clamps without asserting order: limits that cross leave the minimum in charge.
int32_t Limit(int32_t value, int32_t low, int32_t high) { return std::max(low, std::min(value, high)); }

}  // namespace

std::u16string DragStatusText(const TDragStatusInput& input) {
  if (input.OleDrag && input.OleInsertion) return u"Insert to where?";
  // The two kinds of drag read different fields: an OLE drag goes by DropEffect and ignores
  // CopyFlag, a drag inside the window does the reverse.
  const bool copy = input.OleDrag ? input.DropEffect == 1 : input.CopyFlag;
  if (copy) return u"Copy to where?";
  return u"Move to where?   Hold the Ctrl key down to copy.";
}

double ObjectAspectRatio(int32_t width, int32_t height, int32_t horizontalScale, int32_t verticalScale) {
  // The products are taken as doubles so that large sizes times their scales cannot overflow.
  // Width 3000 at 50 and height 2000 at 100 give 0.75. A zero height or scale gives 0.0, which
  // ResizeFrame takes as no proportions to keep.
  const double denominator = double(height) * verticalScale;
  return denominator > 0 ? double(width) * horizontalScale / denominator : 0.0;
}

TRect ResizeFrame(const TRect& pressFrame, int32_t handle, TPoint point, const TResizeLimits& limits,
                  bool keepProportions, double aspect) {
  TRect r = pressFrame;
  // The limits are measured from the opposite edge, which stays put, so the largest width sets the
  // lowest left edge: with Right 500 and widths from 1 to 300, Left stays within 200 to 499.
  if (MovesLeft(handle)) r.Left = Limit(point.X, r.Right - limits.MaxWidth, r.Right - limits.MinWidth);
  if (MovesRight(handle)) r.Right = Limit(point.X, r.Left + limits.MinWidth, r.Left + limits.MaxWidth);
  if (MovesTop(handle)) r.Top = Limit(point.Y, r.Bottom - limits.MaxHeight, r.Bottom - limits.MinHeight);
  if (MovesBottom(handle)) r.Bottom = Limit(point.Y, r.Top + limits.MinHeight, r.Top + limits.MaxHeight);
  // Only the side that is too short for the aspect grows, so the frame never shrinks below what
  // the point asked for. The height test keeps the ratio from dividing by zero.
  if (keepProportions && IsCorner(handle) && aspect > 0 && r.Height() > 0) {
    const double ratio = double(r.Width()) / r.Height();
    if (ratio < aspect) {
      // Too narrow: 100 × 100 at aspect 2 becomes 200 wide, and the edge the handle moves takes up
      // the difference.
      const int32_t width = RoundEven(aspect * r.Height());
      if (MovesLeft(handle))
        r.Left = r.Right - width;
      else
        r.Right = r.Left + width;
    } else if (ratio > aspect) {
      // Too wide: 300 × 100 at aspect 2 becomes 150 high.
      const int32_t height = RoundEven(r.Width() / aspect);
      if (MovesTop(handle))
        r.Top = r.Bottom - height;
      else
        r.Bottom = r.Top + height;
    }
  }
  return r;
}

std::u16string ResizeStatusText(int32_t newWidth, int32_t newHeight, int32_t objectWidth, int32_t objectHeight) {
  return Widen("Picture size: " + std::to_string(MulDiv(newWidth, 100, objectWidth)) + "% on width, " +
               std::to_string(MulDiv(newHeight, 100, objectHeight)) + "% on height");
}

TPoint ClampToRange(TPoint point, const TRect& range) {
  return {Limit(point.X, range.Left, range.Right), Limit(point.Y, range.Top, range.Bottom)};
}

namespace {

int32_t PixelsToTwips(int32_t pixels, int32_t ppi) {
  // An inch has 1440 twips, so 10 pixels at 96 ppi are 150 twips. A resolution of zero or less
  // gives 0 instead of a division by zero.
  return ppi > 0 ? int32_t(std::lround(double(pixels) * 1440.0 / ppi)) : 0;
}
int32_t TwipsToPixels(int32_t twips, int32_t ppi) { return int32_t(std::lround(double(twips) * ppi / 1440.0)); }

}  // namespace

bool MoveTableBorder(TTableBorderDrag& drag, TPoint point, bool altHeld, int32_t ppiX, int32_t ppiY,
                     std::span<const int32_t> columnEdges) {
  TPoint p = ClampToRange(point, drag.Range);
  // Alt skips the grid and the marks alike, leaving the exact twips under the mouse.
  const auto snap = [altHeld](int32_t twips, int32_t mark, std::span<const int32_t> marks) {
    return altHeld ? twips : SnapRulerPosition(twips, mark, marks, false);
  };
  if (drag.Kind == 0) {
    drag.NewX = snap(drag.StartX + PixelsToTwips(p.X - drag.Start.X, ppiX), UndefValue, {});
    // The line is placed from the snapped twips, not from the mouse, so it shows the value that
    // will result. At 96 ppi a snapped move of 180 twips draws it 12 pixels from the start.
    p.X = drag.Start.X + TwipsToPixels(drag.NewX - drag.StartX, ppiX);
  } else if (drag.Kind == 1) {
    drag.NewX = snap(drag.StartX + PixelsToTwips(p.X - drag.Start.X, ppiX), UndefValue, {});
    drag.NewY = snap(drag.StartY + PixelsToTwips(p.Y - drag.Start.Y, ppiY), UndefValue, {});
    p.X = drag.Start.X + TwipsToPixels(drag.NewX - drag.StartX, ppiX);
    p.Y = drag.Start.Y + TwipsToPixels(drag.NewY - drag.StartY, ppiY);
  } else if (drag.BorderKind == 7) {
    // A row's height is measured from the row's top, not from the point of the press, and its
    // present height serves as the mark to snap to.
    drag.NewY = snap(PixelsToTwips(p.Y - drag.RowTop, ppiY), drag.RowHeight, {});
    // Going straight back to Start.Y avoids the pixel that converting the height to pixels and
    // back could add.
    p.Y = drag.NewY == drag.RowHeight ? drag.Start.Y : drag.RowTop + TwipsToPixels(drag.NewY, ppiY);
  } else {
    drag.NewX = snap(drag.BorderX + PixelsToTwips(p.X - drag.Start.X, ppiX), UndefValue, columnEdges);
    p.X = drag.Start.X + TwipsToPixels(drag.NewX - drag.BorderX, ppiX);
  }
  // The comparison is in pixels, after NewX and NewY are stored: a false answer means nothing to
  // redraw, though the twips may have changed.
  if (p == drag.Current) return false;
  drag.Current = p;
  return true;
}

bool OutsideScrollFreeZone(TPoint point, TDragSource source, const TRect& ruler, const TRect& textArea) {
  switch (source) {
    case TDragSource::HorizontalRuler:
      return point.X < ruler.Left || point.X >= ruler.Right;
    case TDragSource::VerticalRuler:
      return point.Y < ruler.Top || point.Y >= ruler.Bottom;
    case TDragSource::Document:
      break;
  }
  // For a text area of 800 × 600 at the origin, points with x from 10 to 789 and y from 5 to 594
  // do not scroll.
  return point.X < textArea.Left + 10 || point.X >= textArea.Right - 10 || point.Y < textArea.Top + 5 ||
         point.Y >= textArea.Bottom - 5;
}

std::vector<int32_t> DottedLineOffsets(int32_t length) {
  std::vector<int32_t> offsets;
  // The inner test cuts the last group short: length 11 gives 0, 2, 4, 8 and 10.
  for (int32_t step = 0; step < length; step += 8)
    for (const int32_t d : {0, 2, 4})
      if (step + d < length) offsets.push_back(step + d);
  return offsets;
}

void GetCellEdgeIndices(int32_t rowLeft, const std::vector<int32_t>& rightEdges, int32_t x, int32_t& left,
                        int32_t& right) {
  const auto count = int32_t(rightEdges.size());
  left = -1;
  right = -1;
  // The row's left edge has no cell before it, so it is tested apart from the right edges; a row
  // without cells leaves both indices at -1.
  if (SameWithinTolerance(rowLeft, x)) {
    right = count > 0 ? 0 : -1;
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    // The first matching edge wins. With right edges 1000 and 2000, x 1002 gives cells 0 and 1,
    // and x 2000 gives cell 1 with nothing on its right.
    if (!SameWithinTolerance(rightEdges[size_t(i)], x)) continue;
    left = i;
    right = i + 1 < count ? i + 1 : -1;
    return;
  }
}

}  // namespace tessarin
