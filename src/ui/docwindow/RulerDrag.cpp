/*
 * Works out, in twips, what the margin, indent, tab stop or column gap under the mouse becomes as
 * it is dragged. Nothing is remembered between calls: the caller keeps the values from the press
 * and passes them in on each move, so small steps do not add up to an error; a tab drag also takes
 * its last result. For margins, indents and unequal columns the limits are applied after the snap,
 * so the grid cannot push a value past them. Tab tables come back as new sorted vectors and the
 * caller's table stays as it was.
 */
#include "ui/docwindow/RulerDrag.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/model/ModelHelpers.h"
#include "foundation/TTabManager.h"
#include "foundation/Units.h"

namespace tessarin {

TRulerSnap RulerGridSnap(bool alt) {
  if (alt) return [](int32_t position, int32_t) { return position; };
  return [](int32_t position, int32_t mark) { return SnapRulerPosition(position, mark, {}, false); };
}

// The step stays a double because it may not be a whole number of twips; SnapEqualColumnGap
// multiplies first and rounds afterwards. A major division of 1440 twips with 8 subdivisions gives
// 90.
double RulerGridStep(int32_t unit) {
  const TRulerUnit& row = RulerUnitTable[size_t(unit >= 0 && unit <= 4 ? unit : 4)];
  return double(UnitsToTwips(row.MajorDivision, unit)) / row.Subdivisions * 0.5;
}

int32_t MarginValue(int32_t margin, const TPageParams& page) {
  switch (margin) {
    case RulerMargin::Left: return page.LeftMargin;
    case RulerMargin::Right: return page.RightMargin;
    case RulerMargin::Top: return page.TopMargin;
    case RulerMargin::Bottom: return page.BottomMargin;
    case RulerMargin::Header: return page.HeaderDistance;
    default: return page.FooterDistance;
  }
}

// The opposite margin is taken as fixed. On a page 12240 wide with a right margin of 1440, the
// left margin may reach 12240 - 1440 - 180 = 10620. The result can be negative on a very small
// page, which DragMarginTo allows for.
int32_t MarginMaximum(int32_t margin, const TPageParams& page) {
  switch (margin) {
    case RulerMargin::Left: return page.PageWidth - page.RightMargin - MinRulerTextExtent;
    case RulerMargin::Right: return page.PageWidth - page.LeftMargin - MinRulerTextExtent;
    case RulerMargin::Top: return page.PageHeight - page.BottomMargin - MinRulerTextExtent;
    case RulerMargin::Bottom: return page.PageHeight - page.TopMargin - MinRulerTextExtent;
    default: return page.PageHeight * 2 / 5;
  }
}

int32_t DragMarginTo(int32_t margin, int32_t startValue, int32_t startDistance, int32_t distance,
                     const TPageParams& page, const TRulerSnap& snap) {
  int32_t value = 0;
  if (distance >= 0) {
    // Adding the movement to the start value keeps the pixel rounding of the press out of the
    // result. With a start value of 1440 drawn at distance 1430, a drag to 1530 gives 1540 before
    // the snap. A negative distance skips this and leaves 0.
    value = startDistance != 0 ? startValue + (distance - startDistance) : distance;
    value = snap(value, startValue);
  }
  return std::clamp(value, 0, std::max(0, MarginMaximum(margin, page)));
}

int32_t StoredMargin(int32_t margin, const TPageParams& page, int32_t pageIndex) {
  if (!page.MirrorMargins || pageIndex % 2 == 0) return margin;
  if (margin == RulerMargin::Left) return RulerMargin::Right;
  if (margin == RulerMargin::Right) return RulerMargin::Left;
  return margin;
}

TIndents DragIndentTo(int32_t marker, const TIndents& start, int32_t pos, int32_t pageLeftMargin,
                      int32_t pageRightMargin, int32_t columnWidth, const TRulerSnap& snap) {
  TIndents result = start;
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires.
  const auto within = [&](int32_t value, int32_t margin) { return std::clamp(value, -margin, std::max(-margin, columnWidth)); };
  switch (marker) {
    case 0: {
      // The first line may reach into the left margin up to the page edge.
      const int32_t at = within(snap(pos, start.Left + start.First), pageLeftMargin);
      // First is stored relative to Left: with Left at 720, a marker dropped at 360 gives -360, a
      // hanging first line.
      result.First = at - start.Left;
      break;
    }
    case 1:
      // The triangle moves the other lines; the first line keeps its place.
      result.Left = within(snap(pos, start.Left), pageLeftMargin);
      // With Left 720 and First 360 the first line stands at 1080; moving Left to 1000 makes First
      // 80, which is still 1080.
      result.First = start.Left + start.First - result.Left;
      break;
    case 2:
      result.Left = within(snap(pos, start.Left), pageLeftMargin);
      result.First = start.First;
      break;
    default:
      result.Right = within(snap(pos, start.Right), pageRightMargin);
      break;
  }
  return result;
}

TTabDrag DragTabTo(const std::vector<int32_t>& packedTabs, int32_t index, const TTabDrag& last, int32_t pos,
                   bool inTabArea, const TRulerSnap& snap) {
  const int32_t startPos = index >= 0 && size_t(index) < packedTabs.size() ? TabPosition(packedTabs[size_t(index)]) : 0;
  // The last position is kept with the removal, so the stop has a place to return to if the mouse
  // comes back over a position that is taken.
  if (!inTabArea) return {last.Position, true};
  const int32_t snapped = snap(pos, startPos);
  if (snapped <= 0) return {last.Position, true};
  for (size_t i = 0; i < packedTabs.size(); ++i)
    if (int32_t(i) != index && TabPosition(packedTabs[i]) == snapped) return {last.Position, false};
  return {snapped, false};
}

std::optional<std::vector<int32_t>> TabsAfterDrag(const std::vector<int32_t>& packedTabs, int32_t index,
                                                  const TTabDrag& drag) {
  if (index < 0 || size_t(index) >= packedTabs.size()) return std::nullopt;
  const TTabStopInfo tab = UnpackTabStop(packedTabs[size_t(index)]);
  // A removal counts as a change even when the position is the old one.
  if (!drag.Remove && drag.Position == tab.Position) return std::nullopt;
  std::vector<int32_t> tabs = packedTabs;
  tabs.erase(tabs.begin() + index);
  if (!drag.Remove) tabs.push_back(PackTabStop(drag.Position, tab.Kind, tab.Leader));
  std::stable_sort(tabs.begin(), tabs.end(), TTabTable::CompareTabs);
  return tabs;
}

std::optional<std::vector<int32_t>> TabsWithClickedStop(const std::vector<int32_t>& packedTabs, int32_t pos,
                                                        int32_t kind, int32_t columnWidth, bool& full) {
  // Set before the position is looked at, so a full table is reported wherever the click lands.
  full = int32_t(packedTabs.size()) >= MaxTabStops;
  if (full || pos <= 0 || pos > columnWidth) return std::nullopt;
  for (const int32_t tab : packedTabs)
    if (TabPosition(tab) == pos) return std::nullopt;
  std::vector<int32_t> tabs = packedTabs;
  tabs.push_back(PackTabStop(pos, kind, 0));
  std::stable_sort(tabs.begin(), tabs.end(), TTabTable::CompareTabs);
  return tabs;
}

std::u16string TooManyTabsWarning() {
  return u"The Number of Tab Positions in a Tab Table cannot exceed " + std::u16string(u"50") + u".";
}

int32_t NextTabKindAfter(int32_t kind) { return kind >= 0 && kind < 4 ? kind + 1 : 0; }

TColumnPair DragColumnEdgeTo(const TColumnPair& start, bool rightEdgeOfColumn, int32_t x, const TRulerSnap& snap) {
  TColumnPair result = start;
  if (rightEdgeOfColumn) {
    // Column i + 1 keeps its start; the gap grows from the mouse to it.
    const int32_t nextStart = start.Start + start.Width + start.Gap;
    // The gap may take four fifths of the column and gap together. Width 4000 and gap 1000 allow a
    // gap of 4000, leaving the column 1000.
    const int32_t most = (start.Width + start.Gap) * 4 / 5;
    const int32_t gap = std::clamp(snap(nextStart - x, start.Gap), 0, std::max(0, most));
    result.Gap = gap;
    result.Width = start.Width + start.Gap - gap;
  } else {
    // Column i keeps its left edge and width; column i + 1 keeps its right edge.
    const int32_t end = start.Start + start.Width;
    const int32_t most = (start.Gap + start.NextWidth) * 4 / 5;
    const int32_t gap = std::clamp(snap(x - end, start.Gap), 0, std::max(0, most));
    result.Gap = gap;
    result.NextWidth = start.NextWidth + start.Gap - gap;
  }
  return result;
}

TColumnPair DragColumnGapTo(const TColumnPair& start, int32_t x, const TRulerSnap& snap) {
  TColumnPair result = start;
  const int32_t both = start.Width + start.NextWidth;
  // A column already narrower than the least width is not forced wider; its present width becomes
  // the limit. The line below does the same for the next column.
  const int32_t least = std::min(MinDraggedColumnWidth, start.Width);
  const int32_t most = std::max(both - MinDraggedColumnWidth, start.Width);
  int32_t width = std::max(x - start.Gap / 2 - start.Start, least);
  width = std::min(snap(width, start.Width), most);
  // Snapping may pull a column below its least width again.
  width = std::max(width, least);
  result.Width = width;
  result.NextWidth = both - width;
  return result;
}

int32_t SnapEqualColumnGap(int32_t count, int32_t index, bool rightEdgeOfColumn, int32_t textWidth, int32_t x,
                           double step) {
  // A step of 0 would leave the gap at 0 on each round and the loop would never end.
  if (count < 2 || step <= 0) return 0;
  int32_t best = 0;
  int64_t bestDistance = -1;
  for (int32_t n = 0;; ++n) {
    const auto gap = int32_t(std::nearbyint(n * step));
    // Stops once the gaps would use up the text width; the product is taken in 64 bits so that it
    // cannot overflow.
    if (gap > textWidth || int64_t(gap) * (count - 1) >= textWidth) break;
    const int32_t width = (textWidth - gap * (count - 1)) / count;
    const int32_t edge = rightEdgeOfColumn ? index * (width + gap) + width : (index + 1) * (width + gap);
    const int64_t distance = std::llabs(int64_t(edge) - x);
    // On a tie the smaller gap stays. For two columns in 9000 twips, step 90 and the right edge
    // dragged to 4000, gap 990 puts the edge at 4005 and gap 1080 at 3960, so 990 wins.
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = gap;
    }
  }
  return best;
}

}  // namespace tessarin
