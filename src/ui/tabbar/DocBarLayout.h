// DocBarLayout.h — where the document tab bar puts its tabs and scroll buttons, how long a tab's
// caption may be, where a dragged tab would land, and the paging steps: plain arithmetic that the
// bar widget feeds with its size and shows.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Geometry.h"

namespace tessarin {

// "DocBarAlign".
namespace DocBarAlign {
enum : int32_t { Embedded = 0, Top = 1, Bottom = 2, Left = 3, Right = 4 };
}  // namespace DocBarAlign

// "View" "Flags" bits the bar reads.
namespace DocBarFlag {
enum : uint32_t { Extensions = 0x80, HideSingle = 0x100, Sorted = 0x400, SideList = 0x800 };
}  // namespace DocBarFlag

// Pixel sizes, at 96 dpi unless scaled.
struct TDocBarSizes {
  int32_t MinWidth = 60;
  int32_t Row = 26;
  int32_t Margin = 2;
  int32_t Unit = 80;
  int32_t SmallUnit = 60;
  int32_t MaxTab = 160;
  int32_t Scroll = 32;
  int32_t CaptionLimit = 35;
  int32_t CaptionCut = 45;
  // Each size multiplied by dpi / 96.
  static TDocBarSizes Scaled(int32_t dpi);
};

enum class TDocBarMode { Rows, Columns, List };
// Top and bottom bars have rows; a side bar has columns of turned buttons, or a list of
// horizontal tabs when the side-list flag is set.
TDocBarMode DocBarModeOf(int32_t align, uint32_t viewFlags);

struct TDocBarLayoutInput {
  TDocBarMode Mode = TDocBarMode::Rows;
  bool RightOrLeftEdge = false;  // a right bar (columns) or a left bar (list): one pixel in
  int32_t Rows = 1;              // "DocBarRows": rows, or columns of turned buttons
  int32_t Count = 0;
  int32_t Width = 0;   // client size of the bar; a row bar's height and a column bar's width are
  int32_t Height = 0;  // the layout's to decide
  int32_t FirstVisible = 0;
  int32_t Active = -1;
  bool MakeActiveVisible = false;
};

struct TDocBarLayout {
  // The bar's height (rows) or width (columns) this layout asks for; 0 when it keeps its size.
  int32_t BarSize = 0;
  int32_t FirstVisible = 0;
  int32_t PerRow = 1;    // tabs per row (column, page)
  int32_t RowOffset = 0;
  int32_t Visible = 0;   // how many tabs can show at once
  bool Paging = false;   // scroll buttons shown
  TRect Back;            // left or up button
  TRect Forward;
  bool BackEnabled = false;
  bool ForwardEnabled = false;
  // One per tab; an empty rectangle for a hidden tab.
  std::vector<TRect> Tabs;
  // The tab length the captions are fitted to.
  int32_t TabLength = 0;
};

TDocBarLayout LayoutDocBar(const TDocBarLayoutInput& in, const TDocBarSizes& sizes);

// A bar embedded in the command band's "Document Bar" toolbar: the primary bar takes the tabs that
// fit its rows, a secondary bar in the toolbar's overflow popup takes the next ones, and a "More..."
// button under the secondary bar's tabs stands for the rest.
struct TEmbeddedDocBarSplit {
  int32_t PrimaryPerRow = 1;
  int32_t PrimaryTabs = 0;
  int32_t SecondaryPerRow = 1;
  int32_t SecondaryWidth = 0;
  int32_t SecondaryTabs = 0;
  bool More = false;  // some documents have no tab on either bar
};
struct TEmbeddedDocBarInput {
  int32_t ToolbarWidth = 0;
  int32_t Rows = 1;  // the band's command rows, or the toolbar's rows at a side
  int32_t Count = 0;
  bool SideDocked = false;
  int32_t ScreenWidth = 0;
  int32_t ScreenHeight = 0;
  int32_t Spacing = 4;  // the command bars' button spacing and width
  int32_t Button = 32;
  int32_t TabUnit = 120;
};
TEmbeddedDocBarSplit SplitEmbeddedDocBar(const TEmbeddedDocBarInput& in);
// The tabs of one embedded bar, its "More..." button when shown, and (secondary) its height.
struct TEmbeddedDocBarLayout {
  std::vector<TRect> Tabs;
  TRect More;
  int32_t Height = 0;
};
TEmbeddedDocBarLayout LayoutEmbeddedDocBar(int32_t width, int32_t perRow, int32_t count, bool primary, bool sideDocked,
                                           bool more, int32_t spacing, int32_t button);

// The first visible tab after a scroll button with tag -1 or +1 was clicked.
int32_t PageDocBar(const TDocBarLayout& layout, int32_t count, int32_t tag);

// The caption shown in a tab of that length: the name when it fits with the caption limit to
// spare, else the name cut from the end until it fits within the cut size, followed by "...".
std::u16string FitDocBarCaption(const std::u16string& name, int32_t tabLength, const TDocBarSizes& sizes,
                                const std::function<int32_t(const std::u16string&)>& textWidth);

// Where a tab dragged to point would go.
struct TDocBarDrop {
  int32_t Tab = -1;     // the tab index before which it goes; Count for the end; -1 off the bar
  TPoint Mark;          // top (left) end of the insertion mark
  bool FarOutside = false;
};
TDocBarDrop DocBarDropAt(const TDocBarLayoutInput& in, const TDocBarLayout& layout, const TDocBarSizes& sizes,
                         TPoint point);
// The same on an embedded bar whose first visible tabs sit at tabs (the rest hidden): the row under
// the point, counted in button rows from the top (below the top spacing on a primary bar).
TDocBarDrop EmbeddedDocBarDropAt(const std::vector<TRect>& tabs, int32_t visible, int32_t perRow, bool primary,
                                 int32_t spacing, int32_t button, int32_t width, int32_t height, TPoint point);
// The drop changes nothing (the dragged tab's own place or right after it) or may not change
// anything (sorted tabs).
bool IsRefusedDrop(int32_t dragged, int32_t target, bool sorted);
// The index the dragged document gets in the list when dropped before target.
inline int32_t DropIndex(int32_t dragged, int32_t target) { return dragged < target ? target - 1 : target; }

// The rows of a bar whose sizing edge is dragged d pixels from its inner edge.
int32_t DocBarRowsForSize(int32_t d, const TDocBarSizes& sizes);

}  // namespace tessarin
