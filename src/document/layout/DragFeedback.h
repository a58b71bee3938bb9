// DragFeedback.h — the arithmetic behind the feedback a drag in the document window draws: the
// status texts of a text drag, the frame of an object being resized within its limits and
// proportions, the dotted line of a table border, and which cells a dragged edge separates.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Geometry.h"

namespace tessarin {

// Played once when a drag inside the window starts.
constexpr int32_t DragStartSound = 10000;

// What a text drag says in the status bar.
struct TDragStatusInput {
  bool OleDrag = false;        // data dragged over the window from elsewhere
  bool CopyFlag = false;       // a drag inside the window with the copy key held
  bool OleInsertion = false;   // the drop target marks the data as coming from outside the document
  int32_t DropEffect = 0;      // 1 copy
};
std::u16string DragStatusText(const TDragStatusInput& input);

// Object handles: 1 top-left, 2 top, 3 top-right, 4 left, 5 right, 6 bottom-left, 7 bottom,
// 8 bottom-right.
struct TResizeLimits {
  int32_t MinWidth = 1;
  int32_t MaxWidth = 0x7FFFFFF;
  int32_t MinHeight = 1;
  int32_t MaxHeight = 0x7FFFFFF;
};

// The object's width to height as it is shown: its size times its horizontal and vertical scale.
double ObjectAspectRatio(int32_t width, int32_t height, int32_t horizontalScale, int32_t verticalScale);

// The frame for the grabbed handle moved to point (document pixels, grab offset applied): the
// edges the handle moves follow the point within the limits while the others stay at the frame
// of the press; a corner keeps the aspect ratio when keepProportions is set and aspect > 0.
TRect ResizeFrame(const TRect& pressFrame, int32_t handle, TPoint point, const TResizeLimits& limits,
                  bool keepProportions, double aspect);

// "Picture size: %d%% on width, %d%% on height" of the new size in twips against the object's.
std::u16string ResizeStatusText(int32_t newWidth, int32_t newHeight, int32_t objectWidth, int32_t objectHeight);

// The dragged point kept inside the allowed range (inclusive minimum and maximum).
TPoint ClampToRange(TPoint point, const TRect& range);

// A table drag: the move handle (kind 0), the size handle (1) or a cell border (2: left 4,
// right 5 or bottom 7). Points are document pixels; twips values are the table's.
struct TTableBorderDrag {
  int32_t Kind = 2;
  int32_t BorderKind = 5;
  TRect Range;          // where the dragged point may go, edges included
  TPoint Start;         // the point at the press
  TPoint Current;       // where the line is drawn
  int32_t StartX = 0;   // at the press: the table's x offset (kind 0) or width (kind 1)
  int32_t StartY = 0;   // at the press: the table's height (kind 1)
  int32_t BorderX = 0;  // the dragged left or right edge at the press
  int32_t RowTop = 0;   // the bottom border's row: its top in pixels and height in twips
  int32_t RowHeight = 0;
  int32_t NewX = 0;     // the results: x offset, width or edge
  int32_t NewY = 0;     // height
};

// Moves the drag to point (the mouse plus the grab offset): kept in the range, snapped to the
// ruler grid unless Alt is held (a left or right border also to columnEdges, the edges of the
// table's other rows; a bottom border to the row's current height, where the line goes back to
// where it started). Answers whether the line moved.
bool MoveTableBorder(TTableBorderDrag& drag, TPoint point, bool altHeld, int32_t ppiX, int32_t ppiY,
                     std::span<const int32_t> columnEdges);

// Whether a drag's mouse point (client coordinates) asks for autoscroll: a horizontal ruler
// drag outside the ruler's width, a vertical one outside its height, any other drag outside the
// text area less 10 pixels left and right and 5 at the top and bottom.
enum class TDragSource { Document, HorizontalRuler, VerticalRuler };
bool OutsideScrollFreeZone(TPoint point, TDragSource source, const TRect& ruler, const TRect& textArea);

// The pixels a dotted border line inverts along its length: in each step of 8 pixels those at
// offsets 0, 2 and 4.
std::vector<int32_t> DottedLineOffsets(int32_t length);

// The cells on either side of a dragged vertical edge: rowLeft is the row's left edge and
// rightEdges the right edge of each cell, in twips; edges within 3 twips count as the same.
// left is -1 when the edge lies before the first cell or matches no edge; right is -1 when no
// cell follows.
void GetCellEdgeIndices(int32_t rowLeft, const std::vector<int32_t>& rightEdges, int32_t x, int32_t& left,
                        int32_t& right);

}  // namespace tessarin
