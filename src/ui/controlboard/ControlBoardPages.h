// ControlBoardPages.h — what the Control Board decides without a widget: its ten pages (selector
// command, caption, stored code, command bar), which of them the user has hidden, which page to
// show after a page is hidden, and how the selector's buttons break into rows.
#pragma once
#include <array>
#include <cstdint>

namespace tessarin {

constexpr int32_t BoardPageCount = 10;
constexpr int32_t BoardSelectorBase = 150230;  // selector command of page 0
constexpr int32_t BoardToggleCommand = 6500;
constexpr int32_t BoardPageToggleBase = 6470;  // 6470 + page: hide or show that page

namespace BoardPage {
enum : int32_t { Headings = 0, Bookmarks, Index, Sections, Styles, Lists, Reveal, Selection, FormatPalette, ClipLibrary };
}  // namespace BoardPage

struct TBoardPageInfo {
  int32_t Selector;
  const char* Caption;
  int32_t Code;                      // the number the settings store for the page
  std::array<int32_t, 7> Commands;  // the page command bar; 0 ends it
};

const std::array<TBoardPageInfo, BoardPageCount>& BoardPages();

// The page whose stored code this is, searched from the last page down; 255 when none.
int32_t PageIndexFromSetting(int32_t code);

// 7 buttons with their gaps, the gap after the last and two pixels of frame: the width of the
// page command bar and the narrowest the board gets.
int32_t GetControlBoardToolbarWidth(int32_t buttonWidth, int32_t gap);

// The mask holds the hidden pages, bit i for page i; an index above 15 is never hidden.
bool IsPageHidden(uint16_t mask, int32_t page);
// A board without a shown page could not be shown at all: the first page comes back.
void KeepOneControlBoardTabEnabled(uint16_t& mask);
// The first page from 0 up that is neither hidden nor missing from this version; -1 when none.
int32_t FirstShownPage(uint16_t mask, uint16_t available);

// What a page's Panels menu item did: the page to show, or -1 when the current page stays and is
// only repainted.
struct TPageToggle {
  int32_t ShowPage = -1;
};
TPageToggle TogglePageHidden(uint16_t& mask, uint16_t available, int32_t current, int32_t page);

// The selector's grid: `perRow` buttons in each of `rows` rows, as even as the count allows.
struct TSelectorGrid {
  int32_t PerRow = 0;
  int32_t Rows = 0;
};
TSelectorGrid ComputeSelectorGrid(int32_t buttons, int32_t width, int32_t buttonWidth, int32_t gap);

}  // namespace tessarin
