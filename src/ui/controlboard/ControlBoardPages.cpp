/*
 * Holds the fixed page table and the arithmetic on the hidden and available page masks, with no
 * widget involved. TogglePageHidden builds on the smaller helpers to keep an available page shown,
 * provided there is one.
 */
#include "ui/controlboard/ControlBoardPages.h"

#include <algorithm>

namespace tessarin {

const std::array<TBoardPageInfo, BoardPageCount>& BoardPages() {
  // A row's position is the page index the masks use. Codes follow another order: code 7 belongs
  // to page 2.
  static const std::array<TBoardPageInfo, BoardPageCount> pages = {{
      {150230, "Headings", 0, {6582, 6583, 6570, 6571, 6575, 6580, 6581}},
      {150231, "Bookmarks", 1, {4537, 4532, 4533, 4536, 4534, 4535, 4530}},
      {150232, "Index", 7, {5301, 5305, 5310, 5303, 5315, 5316, 5320}},
      {150233, "Sections", 2, {15670, 15664, 15662, 15663, 15661, 0, 0}},
      {150234, "Styles", 3, {9600, 9601, 9610, 9609, 9625, 9615, 9620}},
      {150235, "Lists", 4, {9332, 9333, 9334, 9335, 9331, 9330, 0}},
      {150236, "Reveal formatting", 9, {17000, 17001, 17002, 17005, 0, 0, 0}},
      {150237, "Selection", 8, {5350, 5351, 5352, 5353, 5354, 5355, 0}},
      {150238, "Format Palette", 5, {15800, 706, 15810, 15820, 15835, 15830, 15825}},
      {150239, "Clip Library", 6, {5200, 5210, 5212, 5205, 5213, 5250, 5215}},
  }};
  return pages;
}

int32_t PageIndexFromSetting(int32_t code) {
  for (int32_t page = BoardPageCount - 1; page >= 0; --page)
    if (BoardPages()[size_t(page)].Code == code) return page;
  return 255;
}

int32_t GetControlBoardToolbarWidth(int32_t buttonWidth, int32_t gap) { return 7 * (buttonWidth + gap) + gap + 2; }

bool IsPageHidden(uint16_t mask, int32_t page) { return page >= 0 && page <= 15 && (mask & (1u << page)) != 0; }

void KeepOneControlBoardTabEnabled(uint16_t& mask) {
  // Ten pages give 0x3FF; bits above them are ignored by the test and left as they were.
  constexpr uint16_t all = (1u << BoardPageCount) - 1;
  if ((mask & all) == all) mask = uint16_t(mask & ~1u);
}

int32_t FirstShownPage(uint16_t mask, uint16_t available) {
  for (int32_t page = 0; page < BoardPageCount; ++page)
    if (!IsPageHidden(mask, page) && (available & (1u << page))) return page;
  return -1;
}

TPageToggle TogglePageHidden(uint16_t& mask, uint16_t available, int32_t current, int32_t page) {
  TPageToggle result;
  if (page < 0 || page >= BoardPageCount) return result;
  if (IsPageHidden(mask, page)) {
    mask = uint16_t(mask & ~(1u << page));
    result.ShowPage = page;
    return result;
  }
  mask = uint16_t(mask | (1u << page));
  KeepOneControlBoardTabEnabled(mask);
  // Pages this version lacks cannot stand in for the last shown one.
  if (FirstShownPage(mask, available) < 0) {
    // With pages 1 and 2 available (mask 6) and page 1 hidden, hiding page 2 leaves nothing to
    // show. Page 1 comes back, the hidden mask becomes 4, and a current page of 2 gives way to 1.
    // The page restored may be the one just hidden.
    for (int32_t first = 0; first < BoardPageCount; ++first) {
      if (available & (1u << first)) {
        mask = uint16_t(mask & ~(1u << first));
        break;
      }
    }
  }
  if (IsPageHidden(mask, current)) result.ShowPage = FirstShownPage(mask, available);
  return result;
}

TSelectorGrid ComputeSelectorGrid(int32_t buttons, int32_t width, int32_t buttonWidth, int32_t gap) {
  TSelectorGrid grid;
  if (buttons <= 0) return grid;
  const int32_t step = std::max(1, buttonWidth + gap);
  int32_t per = std::max(1, (width - gap - 2) / step);
  // Rounding up twice evens out the rows. Ten buttons of 22 with gap 2 in width 150 fit 6 across,
  // so they need 2 rows and get 5 in each, not 6 and 4.
  grid.Rows = (buttons + per - 1) / per;
  grid.PerRow = (buttons + grid.Rows - 1) / grid.Rows;
  return grid;
}

}  // namespace tessarin
