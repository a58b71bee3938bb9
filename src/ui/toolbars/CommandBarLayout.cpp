/*
 * Places toolbar entries in rows with plain pixel arithmetic and edits the entry list when an item
 * is dragged; nothing is kept between calls. LayoutBarItems walks the list once, and its RowCount
 * is what LayoutBarHeight turns into a height, while its Next tells where an overflow popup
 * starts. For a drag, the index from DropPosition is an insertion point in the list as it stood
 * before the move, and DropChangesToolbar and ApplyDrop both read it that way.
 */
#include "ui/toolbars/CommandBarLayout.h"

#include <cmath>
#include <cstdlib>

namespace tessarin {

TBarLayout LayoutBarItems(std::span<const int32_t> commands, const TBarLayoutParams& params,
                          const TCommandBarMetrics& metrics, const std::function<int32_t(int32_t)>& comboWidth) {
  const TCommandBarMetrics& m = metrics;
  const int32_t count = static_cast<int32_t>(commands.size());
  const int32_t topMargin = (params.IsPopupBar && !params.BandAtSide) ? 0 : m.ButtonSpacing + 1;
  // A bar that has nowhere to put what does not fit keeps a single row however narrow it is.
  const bool neverWraps = !params.CanOverflow && !params.IsPopupBar && params.Rows == 1;
  TBarLayout result;
  int32_t x = 1;
  int32_t row = 0;
  int32_t i = std::max(params.First, 0);
  while (i < count) {
    const int32_t e = commands[i];
    if (e == BarEntry::EndOfList) break;
    if (e == BarEntry::RowBreak) {
      x = 1;
      ++row;
      ++i;
      continue;
    }
    const bool arrow = !params.ListMode && IsSplitButtonCommand(e);
    int32_t itemWidth;
    if (e == BarEntry::Separator) {
      itemWidth = m.ArrowWidth;
    } else if (IsComboCommand(e)) {
      itemWidth = comboWidth ? comboWidth(e) : 0;
    } else {
      itemWidth = m.ButtonWidth + (arrow ? m.ArrowWidth : 0);
    }
    const int32_t w = itemWidth + 2 * m.ButtonSpacing;
    // The first item of a row is taken however wide it is, so a wrapped entry cannot wrap forever.
    // With 20-pixel buttons and spacing 4, w is 28 and x goes from 1 to 25; at width 53 the second
    // button wraps, because 25 + 28 is not below 53.
    const bool fits = x == 1 || x + w < params.Width || neverWraps ||
                      (params.Customizable && e == BarEntry::RowBreakMarker);
    if (fits) {
      if (e != BarEntry::EmptySlot) {
        result.Slots.push_back({e, i, x + m.ButtonSpacing, row * (m.ButtonWidth + m.ButtonSpacing) + topMargin,
                                itemWidth, arrow});
      }
      // Neighbours share one gap, so x advances by w less one spacing.
      x += w - m.ButtonSpacing;
      ++i;
      // A placed marker falls through to end its row; i has already moved past it, so the overflow
      // test below looks at the entry after it.
      if (e != BarEntry::RowBreakMarker) continue;
    }
    if (row + 1 < params.Rows) {
      x = 1;
      ++row;
      continue;
    }
    result.Overflow = params.CanOverflow && i < count && commands[i] != BarEntry::EndOfList;
    break;
  }
  result.Next = i;
  result.RowCount = row + (i > params.First ? 1 : 0);
  return result;
}

int32_t LayoutBarHeight(const TBarLayoutParams& params, int32_t rowCount, const TCommandBarMetrics& metrics) {
  // A bar with a fixed row limit keeps the height of all its allowed rows, even when fewer are
  // filled.
  const int32_t n = (params.IsPopupBar || params.Rows == MaxRows) ? rowCount : params.Rows;
  int32_t topMargin = metrics.ButtonSpacing + 1;
  if (params.IsPopupBar && !(params.BandAtSide && n > 0)) topMargin = 0;
  return topMargin + n * (metrics.ButtonWidth + metrics.ButtonSpacing) + (n > 0 ? 1 : 0);
}

TDropPosition DropPosition(std::span<const TDropItem> items, int32_t x, int32_t y, int32_t clientWidth,
                           int32_t clientHeight, int32_t rowCount, const TCommandBarMetrics& metrics,
                           std::optional<int32_t> popupFirst) {
  if (x < 0 || y < 0 || x >= clientWidth || y >= clientHeight) return {};
  const int32_t pitch = metrics.ButtonWidth + metrics.ButtonSpacing;
  const int32_t row = std::clamp((y - metrics.ButtonSpacing) / pitch, 0, std::max(rowCount - 1, 0));
  const int32_t rowTop = metrics.ButtonSpacing + row * pitch;
  const int32_t rowBottom = rowTop + metrics.ButtonWidth;
  TDropPosition result{DropAtEnd, metrics.ButtonSpacing, rowTop};
  int32_t best = -1;
  int32_t bestDistance = 0;
  // Only items whose vertical centre lies in the pointer's row compete.
  for (int32_t k = static_cast<int32_t>(items.size()) - 1; k >= 0; --k) {
    const TDropItem& item = items[k];
    const int32_t centre = (item.Top + item.Bottom) / 2;
    if (centre < rowTop || centre > rowBottom) continue;
    const int32_t d = (x >= item.Left && x <= item.Right)
                          ? 0
                          : std::min(std::abs(x - item.Left), std::abs(x - item.Right));
    // Visiting last to first, a tie keeps the later item.
    if (best < 0 || d < bestDistance) {
      best = k;
      bestDistance = d;
    }
  }
  if (best >= 0) {
    const TDropItem& item = items[best];
    if (std::abs(x - item.Left) < std::abs(x - item.Right)) {
      result.CaretX = item.Left - metrics.ButtonSpacing / 2;
      result.Index = item.ListIndex;
    } else {
      result.CaretX = item.Right + metrics.ButtonSpacing / 2;
      // The next item may stand on the following row; the caret still stays at the end of this
      // one.
      result.Index = best + 1 < static_cast<int32_t>(items.size()) ? items[best + 1].ListIndex : DropAtEnd;
    }
  }
  // The end of the visible bar is not the end of the list while the popup holds items, so the drop
  // goes just before the popup's first.
  if (result.Index == DropAtEnd && popupFirst) result.Index = *popupFirst;
  return result;
}

bool DropChangesToolbar(bool fromAvailableList, int32_t source, int32_t target, int32_t count) {
  if (fromAvailableList) return true;
  const int32_t t = target == DropAtEnd ? count : target;
  // Insertion points source and source + 1 both leave the item in place: for source 2, targets 2
  // and 3 change nothing.
  return t < source || t > source + 1;
}

bool ApplyDrop(std::vector<int32_t>& list, int32_t command, bool fromAvailableList, int32_t source, int32_t target) {
  const int32_t count = static_cast<int32_t>(list.size());
  const int32_t t = target == DropAtEnd ? count : target;
  if (t < 0 || t > count) return false;
  if (fromAvailableList) {
    list.insert(list.begin() + t, command);
    return true;
  }
  if (source < 0 || source >= count) return false;
  const int32_t moved = list[source];
  list.erase(list.begin() + source);
  // Erasing shifts later entries down by one. Moving A in A B C D from 0 to target 3 inserts at 2,
  // giving B C A D.
  list.insert(list.begin() + (source < t ? t - 1 : t), moved);
  return true;
}

bool RemoveDraggedOff(std::vector<int32_t>& list, int32_t source) {
  if (source < 0 || source >= static_cast<int32_t>(list.size())) return false;
  list.erase(list.begin() + source);
  return true;
}

int32_t RowsAtLine(int32_t offset, const TCommandBarMetrics& metrics) {
  const double rows = static_cast<double>(offset - metrics.ButtonSpacing) /
                      (metrics.ButtonWidth + metrics.ButtonSpacing);
  // With 20-pixel buttons and spacing 4, offset 64 gives 2.5 and so 2 rows, while 65 gives 3.
  return std::max(1, static_cast<int32_t>(std::nearbyint(rows)));
}

}  // namespace tessarin
