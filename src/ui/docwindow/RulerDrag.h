// RulerDrag.h — what dragging a ruler marker does to the value it stands for: margins,
// indents, tab stops and column gaps and widths, each kept within its limits and snapped to
// the ruler's grid (a held Alt leaves it free). Plain functions in twips, so that the ruler
// widget only converts pixels and applies the result.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/layout/TPageParams.h"

namespace tessarin {

namespace RulerDragKind {
enum : int32_t { None = 0, Margin = 1, Indent = 2, Tab = 3, ColumnEdge = 4, ColumnGap = 5 };
}  // namespace RulerDragKind

// The value a margin marker drags: the page's four margins, or while a header or footer is
// edited, its distance from the page edge.
namespace RulerMargin {
enum : int32_t { Left = 0, Right = 1, Top = 2, Bottom = 3, Header = 4, Footer = 5 };
}  // namespace RulerMargin

// The least text width or height a margin leaves, and the least width a column keeps when the
// gap between two unequal columns is dragged.
constexpr int32_t MinRulerTextExtent = 180;
constexpr int32_t MinDraggedColumnWidth = 720;

// position, mark → the snapped position (the mark catches positions near it). Alt: identity.
using TRulerSnap = std::function<int32_t(int32_t position, int32_t mark)>;
// The program's grid of the options' unit, or no snapping when alt.
TRulerSnap RulerGridSnap(bool alt);
// Half a minor division of the unit in twips: the steps of an equal column gap.
double RulerGridStep(int32_t unit);

// The largest value a margin may take on the page.
int32_t MarginMaximum(int32_t margin, const TPageParams& page);
// The page's value of a margin kind.
int32_t MarginValue(int32_t margin, const TPageParams& page);
// A margin dragged to distance twips from its page edge, after startDistance at the press (0:
// the distance itself is the value).
int32_t DragMarginTo(int32_t margin, int32_t startValue, int32_t startDistance, int32_t distance,
                     const TPageParams& page, const TRulerSnap& snap);
// With mirrored margins an even-numbered page (odd index) shows the outside margin on the left:
// the dragged side is stored as the other one.
int32_t StoredMargin(int32_t margin, const TPageParams& page, int32_t pageIndex);

// Indent markers: 0 first line, 1 left triangle, 2 left box, 3 right.
struct TIndents {
  int32_t First = 0;  // relative to the left indent
  int32_t Left = 0;
  int32_t Right = 0;
  friend bool operator==(const TIndents&, const TIndents&) = default;
};
// pos: twips from the column's left edge (the right marker: from its right end).
TIndents DragIndentTo(int32_t marker, const TIndents& start, int32_t pos, int32_t pageLeftMargin,
                      int32_t pageRightMargin, int32_t columnWidth, const TRulerSnap& snap);

// A tab stop dragged: the new position, or removed when dragged off the ruler. Onto another
// stop's position it stays at its last free place.
struct TTabDrag {
  int32_t Position = 0;
  bool Remove = false;
};
TTabDrag DragTabTo(const std::vector<int32_t>& packedTabs, int32_t index, const TTabDrag& last, int32_t pos,
                   bool inTabArea, const TRulerSnap& snap);
// The table after the drag, sorted; nullopt when nothing changed.
std::optional<std::vector<int32_t>> TabsAfterDrag(const std::vector<int32_t>& packedTabs, int32_t index,
                                                  const TTabDrag& drag);
// A click on the text part at a snapped position: the table with the new stop, sorted; nullopt
// when the position is not in (0, column width] or taken. full: the table holds the most stops
// and the click is refused with the warning.
std::optional<std::vector<int32_t>> TabsWithClickedStop(const std::vector<int32_t>& packedTabs, int32_t pos,
                                                        int32_t kind, int32_t columnWidth, bool& full);
std::u16string TooManyTabsWarning();

// The tab kind after a click on the selector: left, center, right, decimal, bar, left again.
int32_t NextTabKindAfter(int32_t kind);

// Columns: the gap after column i between columns i and i + 1.
struct TColumnPair {
  int32_t Start = 0;  // column i's left edge, twips from the left margin
  int32_t Width = 0;
  int32_t Gap = 0;
  int32_t NextWidth = 0;
  friend bool operator==(const TColumnPair&, const TColumnPair&) = default;
};
// Unequal columns, an edge of the gap dragged to x (twips from the left margin): the right edge
// of column i (rightEdgeOfColumn) or the left edge of column i + 1; the far edges stay.
TColumnPair DragColumnEdgeTo(const TColumnPair& start, bool rightEdgeOfColumn, int32_t x, const TRulerSnap& snap);
// The gap moved as a whole, its middle at x: the widths change, the gap stays.
TColumnPair DragColumnGapTo(const TColumnPair& start, int32_t x, const TRulerSnap& snap);
// Equal columns: the gap, from 0 up to the text width in steps, that puts the dragged edge of
// column index (its right edge, or the left edge of the next one) nearest x.
int32_t SnapEqualColumnGap(int32_t count, int32_t index, bool rightEdgeOfColumn, int32_t textWidth, int32_t x,
                           double step);

}  // namespace tessarin
