// CommandBarLayout.h — where the items of a command bar go: rows filled left to right, wrapping,
// gaps and row breaks, what is left for the overflow popup; and, while toolbars are customized,
// where a dragged item would land and how the toolbar's list changes when it is dropped or
// dragged off. Plain arithmetic, so that the bar widget only places and paints what it answers.
#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "ui/toolbars/BarMetrics.h"

namespace tessarin {

inline constexpr int32_t MaxRows = std::numeric_limits<int32_t>::max();
// The drop index meaning "after the last entry".
inline constexpr int32_t DropAtEnd = std::numeric_limits<int32_t>::max();

struct TBarLayoutParams {
  int32_t First = 0;         // index of the first entry to place
  bool ListMode = false;     // the customization dialog's list of available commands
  int32_t Rows = MaxRows;    // the rows allowed
  int32_t Width = 0;         // the row width in pixels
  bool CanOverflow = false;  // what does not fit goes to an overflow popup
  bool IsPopupBar = false;   // the bar inside an overflow popup
  bool Customizable = false;
  bool BandAtSide = false;   // the band is docked at the left or right edge
};

// One placed entry. An empty slot (−1) takes room but gets no slot.
struct TBarSlot {
  int32_t Entry = 0;
  int32_t ListIndex = 0;
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;   // the item itself (a split button with both halves), without the spacing
  bool Arrow = false;  // a split button: the arrow half follows the button
};

struct TBarLayout {
  std::vector<TBarSlot> Slots;
  int32_t RowCount = 0;
  // Where placing stopped: the list's end (or its 0 entry), or the first entry that did not fit.
  int32_t Next = 0;
  // The allowed rows were used up with entries left, and the bar can overflow: the popup bar
  // takes them from Next.
  bool Overflow = false;
};

// comboWidth gives the width of a combo box's box for its command (without the spacing).
TBarLayout LayoutBarItems(std::span<const int32_t> commands, const TBarLayoutParams& params,
                          const TCommandBarMetrics& metrics, const std::function<int32_t(int32_t)>& comboWidth);

// The height the bar takes after a layout with rowCount rows (rows as allowed by params).
int32_t LayoutBarHeight(const TBarLayoutParams& params, int32_t rowCount, const TCommandBarMetrics& metrics);

// An item as the drop test sees it: a split button's halves count as one box.
struct TDropItem {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  int32_t ListIndex = 0;
};

struct TDropPosition {
  int32_t Index = -1;  // −1 outside the bar, DropAtEnd after the last entry
  int32_t CaretX = 0;
  int32_t CaretY = 0;
  friend bool operator==(const TDropPosition&, const TDropPosition&) = default;
};

// items in creation order. popupFirst: the list index of the overflow popup's first item, when
// the popup holds items.
TDropPosition DropPosition(std::span<const TDropItem> items, int32_t x, int32_t y, int32_t clientWidth,
                           int32_t clientHeight, int32_t rowCount, const TCommandBarMetrics& metrics,
                           std::optional<int32_t> popupFirst = std::nullopt);

// Whether dropping the item from index source at target changes the toolbar: anything from the
// list of available commands does, a move only when the item leaves its own place.
bool DropChangesToolbar(bool fromAvailableList, int32_t source, int32_t target, int32_t count);

// Applies a drop to a toolbar's list: a command from the available list is inserted at target;
// an item of the toolbar moves from source. False, with the list unchanged, when an index does
// not fit the list.
bool ApplyDrop(std::vector<int32_t>& list, int32_t command, bool fromAvailableList, int32_t source, int32_t target);

// An item dragged off its toolbar: its entry leaves the list. False when the index does not fit.
bool RemoveDraggedOff(std::vector<int32_t>& list, int32_t source);

// The rows a row-resize line stands for, at least 1, rounding half to even.
int32_t RowsAtLine(int32_t offset, const TCommandBarMetrics& metrics);

}  // namespace tessarin
