// SheetLayout.h — how the pages of a print job land on the printer's sheets: the grid of several
// pages per sheet side, the scale that fits a page into its cell, where each page goes and where
// the cut lines of booklet sheets run. Plain arithmetic in twips and printer pixels.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/Geometry.h"

namespace tessarin {

inline constexpr std::array<int32_t, 6> PagesPerSheetCounts{1, 2, 4, 6, 8, 16};

struct TSheetGrid {
  int32_t Columns = 1;
  int32_t Rows = 1;
};

// The candidate grids of a pages-per-sheet choice (0..5), in the order they are tried.
std::vector<TSheetGrid> PagesPerSheetLayouts(int32_t choice);
// Booklets allow 2, 4, 8 and 16 pages per sheet side.
bool IsBookletPagesPerSheet(int32_t choice);

// A page as its section sets it, twips.
struct TPrintPage {
  int32_t Width = 0;
  int32_t Height = 0;
  bool Landscape = false;
  int32_t LeftMargin = 0, RightMargin = 0, TopMargin = 0, BottomMargin = 0;
  int32_t HeaderDistance = 0, FooterDistance = 0;
  bool HasHeader = false, HasFooter = false;
  int32_t Section = 0;
};

// A sheet of paper, twips, with its unprintable margins.
struct TPaperSize {
  int32_t Width = 0;
  int32_t Height = 0;
};

struct TSheetLayout {
  int32_t Columns = 1;
  int32_t Rows = 1;
  int32_t PagesPerSide = 1;
  bool LandscapeSheet = false;
  int32_t SheetWidth = 0;   // twips, as oriented
  int32_t SheetHeight = 0;
  bool AllLandscape = false;
  double ExtraScale = 1.0;
  bool ActualPaper = false;  // a paper size was chosen instead of the page's own
  TPaperSize Paper;          // the chosen paper, portrait
};

// Chooses the grid and sheet orientation that give the pages the largest scale; ties keep the
// earlier candidate. actualPaper is null for "same as document page size".
TSheetLayout ChooseSheetLayout(int32_t choice, std::span<const TPrintPage> pages, const TPaperSize* actualPaper);

// A landscape page among portrait ones is turned when several pages share a sheet side.
bool IsRotated(const TSheetLayout& layout, const TPrintPage& page);
// The page's extent in sheet terms (width and height swapped when it is turned), twips.
TPaperSize PageExtent(const TSheetLayout& layout, const TPrintPage& page);
// The paper a page is printed on, oriented, twips; landscape tells the orientation.
struct TOrientedPaper {
  int32_t Width = 0;
  int32_t Height = 0;
  bool Landscape = false;
};
TOrientedPaper PaperOfPage(const TSheetLayout& layout, const TPrintPage& page);
// The scale that fits the page into one cell of its paper.
double CellScale(const TSheetLayout& layout, const TPrintPage& page);

// The scale (at most 1) that keeps the page's margins outside the unprintable margins of its
// paper (left, top, right, bottom in twips); 1 when they already are.
double MarginScale(const TSheetLayout& layout, const TPrintPage& page, const TRect& minMargins);

// Where the page of a slot is painted, in printer pixels from the printable area's origin, and
// the printable rectangle of the sheet side the slot belongs to.
struct TSlotPlacement {
  TPoint Origin;
  TRect SideRect;
  double Scale = 1.0;  // of the page on paper, extra scale included
};
// slot: the slot counter; dpiX/dpiY: the printer's resolution; physicalOffset: the printable
// area's offset on the physical page, pixels; physicalHeight: the physical page height, pixels.
TSlotPlacement PlaceSlot(const TSheetLayout& layout, const TPrintPage& page, int32_t slot, int32_t dpiX, int32_t dpiY,
                         TPoint physicalOffset, int32_t physicalHeight);

struct TCutLine {
  TPoint From;
  TPoint To;
};
// The dotted lines that separate the cells of a booklet sheet side; none for two pages or fewer.
std::vector<TCutLine> CutLines(const TSheetLayout& layout, const TRect& side);

}  // namespace tessarin
