/*
 * Fits the pages of a print job onto sheet sides and converts the result from twips to printer
 * pixels. ChooseSheetLayout settles the grid and orientation once for a set of pages; the other
 * functions read that layout and keep no state. PaperOfPage and PageExtent give the oriented sheet
 * and the page's size on it, CellScale derives the fit from the two, and MarginScale and PlaceSlot
 * build on all three. PlaceSlot also applies the layout's ExtraScale, and its side rectangle has
 * the form that CutLines divides.
 */
#include "tools/print/SheetLayout.h"

#include <algorithm>
#include <cmath>

namespace tessarin {

namespace {

int32_t Nearest(double v) { return int32_t(std::lround(v)); }

// A choice outside the table takes the nearest end: -1 gives 1 page, 9 gives 16.
int32_t PagesPerSide(int32_t choice) {
  return PagesPerSheetCounts.at(size_t(std::clamp(choice, 0, int32_t(PagesPerSheetCounts.size()) - 1)));
}

// Twips of the page at the page's scale on paper, in printer pixels.
struct TPixelScale {
  // Each factor is the resolution times the page's scale: 600 dpi at scale 0.5 gives 300, so 1440
  // twips become 300 pixels.
  double X;
  double Y;
  int32_t ToX(double twips) const { return Nearest(twips * X / 1440.0); }
  int32_t ToY(double twips) const { return Nearest(twips * Y / 1440.0); }
};

}  // namespace

// Columns times Rows must equal the PagesPerSheetCounts entry at the same index, because PlaceSlot
// spreads that many slots over the grid.
std::vector<TSheetGrid> PagesPerSheetLayouts(int32_t choice) {
  switch (choice) {
    case 1: return {{1, 2}, {2, 1}};
    case 2: return {{2, 2}};
    case 3: return {{2, 3}, {3, 2}};
    case 4: return {{2, 4}, {4, 2}};
    case 5: return {{2, 8}, {4, 4}, {8, 2}};
    default: return {{1, 1}};
  }
}

bool IsBookletPagesPerSheet(int32_t choice) { return choice == 1 || choice == 2 || choice == 4 || choice == 5; }

bool IsRotated(const TSheetLayout& layout, const TPrintPage& page) {
  // When all pages are landscape none is turned; the grid is then chosen for their landscape
  // extents instead.
  return layout.PagesPerSide > 1 && page.Landscape && !layout.AllLandscape;
}

TPaperSize PageExtent(const TSheetLayout& layout, const TPrintPage& page) {
  if (IsRotated(layout, page)) return {page.Height, page.Width};
  return {page.Width, page.Height};
}

TSheetLayout ChooseSheetLayout(int32_t choice, std::span<const TPrintPage> pages, const TPaperSize* actualPaper) {
  TSheetLayout layout;
  layout.PagesPerSide = PagesPerSide(choice);
  layout.ActualPaper = actualPaper != nullptr;
  if (actualPaper) layout.Paper = *actualPaper;
  // Must be set before the extents are measured below, since PageExtent asks IsRotated, which
  // reads AllLandscape and PagesPerSide.
  layout.AllLandscape = !pages.empty() && std::all_of(pages.begin(), pages.end(), [](const TPrintPage& p) {
    return p.Landscape;
  });
  TPaperSize reference = actualPaper ? *actualPaper : TPaperSize{};
  if (!actualPaper && !pages.empty()) reference = {pages.front().Width, pages.front().Height};
  const int32_t shortSide = std::min(reference.Width, reference.Height);
  const int32_t longSide = std::max(reference.Width, reference.Height);
  // The grid stays 1 by 1 here. The first page alone sets the sheet's orientation, while
  // PaperOfPage still follows each page's own.
  if (layout.PagesPerSide == 1 || pages.empty()) {
    const bool landscape = !pages.empty() && pages.front().Landscape;
    layout.LandscapeSheet = landscape;
    layout.SheetWidth = landscape ? longSide : shortSide;
    layout.SheetHeight = landscape ? shortSide : longSide;
    return layout;
  }
  // Starting at 1 keeps the divisions below defined for pages without a size.
  int32_t largestWidth = 1;
  int32_t largestHeight = 1;
  for (const TPrintPage& page : pages) {
    const TPaperSize extent = PageExtent(layout, page);
    largestWidth = std::max(largestWidth, extent.Width);
    largestHeight = std::max(largestHeight, extent.Height);
  }
  double best = 0;
  for (const bool landscape : {false, true}) {
    const int32_t width = landscape ? longSide : shortSide;
    const int32_t height = landscape ? shortSide : longSide;
    for (const TSheetGrid& grid : PagesPerSheetLayouts(choice)) {
      // The largest width and height may come from different pages, so one grid holds them all.
      // Two portrait pages of 12240 x 15840 reach 0.5 on a portrait sheet, but 2 columns on a
      // landscape one give min(15840 / 12240 / 2, 12240 / 15840) = 0.647 and win.
      const double scale = std::min(double(width) / largestWidth / grid.Columns,
                                    double(height) / largestHeight / grid.Rows);
      if (scale > best) {
        best = scale;
        layout.Columns = grid.Columns;
        layout.Rows = grid.Rows;
        layout.LandscapeSheet = landscape;
        layout.SheetWidth = width;
        layout.SheetHeight = height;
      }
    }
  }
  return layout;
}

TOrientedPaper PaperOfPage(const TSheetLayout& layout, const TPrintPage& page) {
  const bool several = layout.PagesPerSide > 1;
  if (layout.ActualPaper) {
    const bool landscape = several ? layout.LandscapeSheet : page.Landscape;
    const int32_t shortSide = std::min(layout.Paper.Width, layout.Paper.Height);
    const int32_t longSide = std::max(layout.Paper.Width, layout.Paper.Height);
    return landscape ? TOrientedPaper{longSide, shortSide, true} : TOrientedPaper{shortSide, longSide, false};
  }
  if (several) return {layout.SheetWidth, layout.SheetHeight, layout.LandscapeSheet};
  return {page.Width, page.Height, page.Landscape};
}

// Not capped at 1: a chosen paper larger than the page enlarges it. A single page on its own paper
// size gets exactly 1.
double CellScale(const TSheetLayout& layout, const TPrintPage& page) {
  const TOrientedPaper paper = PaperOfPage(layout, page);
  const TPaperSize extent = PageExtent(layout, page);
  if (extent.Width <= 0 || extent.Height <= 0) return 1.0;
  return std::min(double(paper.Width) / layout.Columns / extent.Width,
                  double(paper.Height) / layout.Rows / extent.Height);
}

double MarginScale(const TSheetLayout& layout, const TPrintPage& page, const TRect& minMargins) {
  const TOrientedPaper paper = PaperOfPage(layout, page);
  const TPaperSize extent = PageExtent(layout, page);
  const double f = CellScale(layout, page);
  if (f <= 0) return 1.0;
  // In twips of the page: the paper's margins shrink by the page's scale and by the room that
  // centring the page in its cell leaves anyway.
  const double gapX = (paper.Width / f / layout.Columns - extent.Width) * 0.5;
  const double gapY = (paper.Height / f / layout.Rows - extent.Height) * 0.5;
  const double dx = paper.Width / f;
  const double dy = paper.Height / f;
  // A header or footer replaces the body margin as the distance to keep clear of the edge.
  const int32_t top = page.HasHeader ? page.HeaderDistance : page.TopMargin;
  const int32_t bottom = page.HasFooter ? page.FooterDistance : page.BottomMargin;
  int32_t left = page.LeftMargin, right = page.RightMargin, upper = top, lower = bottom;
  if (IsRotated(layout, page)) {
    // Turned counter-clockwise: the top edge goes to the left, the left edge to the bottom.
    left = top;
    right = bottom;
    lower = page.LeftMargin;
    upper = page.RightMargin;
  }
  double s = 1.0;
  const auto limit = [&s](double m, double n, double d) {
    // Shrinking the sheet's content about its centre by s moves each edge inward by d * (1 - s) /
    // 2. Setting that equal to the shortfall n - m gives this formula: m = 300, n = 420, d = 12240
    // yields 12000 / 12240 = 0.98.
    if (m < n && d > 0) s = std::min(s, (d + 2 * m - 2 * n) / d);
  };
  limit(left, minMargins.Left / f - gapX, dx);
  limit(right, minMargins.Right / f - gapX, dx);
  limit(upper, minMargins.Top / f - gapY, dy);
  limit(lower, minMargins.Bottom / f - gapY, dy);
  return std::clamp(s, 0.01, 1.0);
}

TSlotPlacement PlaceSlot(const TSheetLayout& layout, const TPrintPage& page, int32_t slot, int32_t dpiX, int32_t dpiY,
                         TPoint physicalOffset, int32_t physicalHeight) {
  const TOrientedPaper paper = PaperOfPage(layout, page);
  const TPaperSize extent = PageExtent(layout, page);
  const double f = CellScale(layout, page);
  const double e = layout.ExtraScale;
  const TPixelScale px{dpiX * f * e, dpiY * f * e};
  TSlotPlacement placement;
  placement.Scale = f * e;
  // Pixel 0 is the printable area's corner, so the physical sheet begins at minus the offset.
  int32_t x = -physicalOffset.X;
  int32_t y = -physicalOffset.Y;
  if (!layout.ActualPaper && layout.PagesPerSide == 1 && paper.Landscape) {
    const int32_t height = Nearest(double(paper.Height) * dpiY / 1440.0);
    // Moves a landscape page that is lower than the physical sheet down to its bottom edge: at
    // ExtraScale 1, 12240 twips at 600 dpi are 5100 pixels, and a 6600 pixel sheet shifts it by
    // 1500.
    if (height < physicalHeight) y += physicalHeight - Nearest(paper.Height * e * dpiY / 1440.0);
  }
  TRect side{x, y, x, y};
  // The counter runs on across sides, and cells fill row by row: slot 5 in a 2 by 2 grid is column
  // 1, row 0 of the second side.
  const int32_t k = slot % std::max(1, layout.PagesPerSide);
  const int32_t column = k % layout.Columns;
  const int32_t row = k / layout.Columns;
  // The cell scale cancels out here, leaving the sheet's width in pixels times ExtraScale.
  const int32_t wp = px.ToX(paper.Width / f);
  const int32_t hp = px.ToY(paper.Height / f);
  // The first term is the cell's left edge, the second half the room the page leaves in it.
  // Multiplying before dividing keeps rounding errors from adding up over the columns.
  x += Nearest(double(wp) * column / layout.Columns) +
       Nearest((double(wp) / layout.Columns - px.ToX(extent.Width)) * 0.5);
  y += Nearest(double(hp) * row / layout.Rows) + Nearest((double(hp) / layout.Rows - px.ToY(extent.Height)) * 0.5);
  if (e < 1.0 && e > 0) {
    // Half of what ExtraScale takes off goes in front, which centres the side: 5100 pixels at 0.9
    // leave 4590, with 255 on either side.
    const int32_t cx = px.ToX(paper.Width / f / e * (1 - e) * 0.5);
    const int32_t cy = px.ToY(paper.Height / f / e * (1 - e) * 0.5);
    x += cx;
    side.Left += cx;
    y += cy;
    side.Top += cy;
  }
  side.Right = side.Left + wp;
  side.Bottom = side.Top + hp;
  placement.Origin = {x, y};
  placement.SideRect = side;
  return placement;
}

std::vector<TCutLine> CutLines(const TSheetLayout& layout, const TRect& side) {
  std::vector<TCutLine> lines;
  if (layout.PagesPerSide <= 2) return lines;
  const int32_t l = side.Left, t = side.Top, r = side.Right, b = side.Bottom;
  if (layout.Columns > 3) {
    const int32_t step = Nearest(double(r - l) / layout.Columns);
    // Vertical lines fall only after every second column, so columns stay together in pairs: 4
    // columns get one line at 2 * step, and 2 columns get none.
    for (int32_t i = 1; i <= layout.Columns / 2 - 1; ++i) lines.push_back({{l + 2 * i * step, t}, {l + 2 * i * step, b}});
  }
  const int32_t rowStep = Nearest(double(b - t) / layout.Rows);
  for (int32_t i = 1; i <= layout.Rows - 1; ++i) lines.push_back({{l, t + i * rowStep}, {r, t + i * rowStep}});
  if (layout.ActualPaper || layout.ExtraScale < 1.0) {
    lines.push_back({{l, t}, {r, t}});
    lines.push_back({{l, b}, {r, b}});
    lines.push_back({{l, t}, {l, b}});
    lines.push_back({{r, t}, {r, b}});
  }
  return lines;
}

}  // namespace tessarin
