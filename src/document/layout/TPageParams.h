// TPageParams.h — the page record of a section and the geometry of its text columns.
#pragma once
#include <array>
#include <cstdint>

#include "foundation/TLazyArray.h"

namespace tessarin {

// The twips values and the four flags are what a section stores; the pixel values and the text
// width are derived, and the pixel-metrics update of the document recomputes them whenever the
// zoom or the screen resolution changes.
struct TPageParams {
  int32_t PageWidth = 0;
  int32_t PageHeight = 0;
  int32_t Orientation = 0;  // 0 portrait, 1 landscape
  int32_t TextHeightPx = 0;  // height less top and bottom margin, screen pixels at 100 %
  int32_t LeftMargin = 0;    // the inside margin when mirror margins are on
  int32_t RightMargin = 0;   // the outside margin when mirror margins are on
  int32_t TopMargin = 0;
  int32_t BottomMargin = 0;
  int32_t HeaderDistance = 0;  // from the top edge to the header
  int32_t FooterDistance = 0;  // from the bottom edge to the footer
  uint8_t MirrorMargins = 0;
  uint8_t DifferentOddEven = 0;
  uint8_t DifferentFirstPage = 0;
  uint8_t SuppressEndnotes = 0;
  int32_t PageWidthPx = 0;
  int32_t PageHeightPx = 0;
  int32_t LeftMarginPx = 0;
  int32_t RightMarginPx = 0;
  int32_t TopMarginPx = 0;
  int32_t BottomMarginPx = 0;
  int32_t PageWidthZoomed = 0;
  int32_t PageHeightZoomed = 0;
  int32_t LeftMarginZoomed = 0;
  int32_t RightMarginZoomed = 0;
  int32_t TopMarginZoomed = 0;
  int32_t BottomMarginZoomed = 0;
  int32_t TextWidth = 0;  // page width less left and right margin

  friend bool operator==(const TPageParams&, const TPageParams&) = default;
};

// The geometry of one text column, twips from the left margin. The bounds reach half way into
// the gaps on either side so that every x between the margins belongs to exactly one column.
struct TColumnBounds {
  int32_t Left = 0;
  int32_t Width = 0;
  int32_t Spacing = 0;  // gap after the column
  int32_t LeftBound = 0;
  int32_t RightBound = 0;

  friend bool operator==(const TColumnBounds&, const TColumnBounds&) = default;
};

constexpr int32_t MaxColumns = 64;

// The whole format block of a section; the section sets its defaults. For unequal columns only
// Width and Spacing of the entries are stored.
struct TColumnSettings {
  uint8_t SectionBreakKind = 0;  // where the next section starts: 0 continuous, 1 next page, 2 even, 3 odd page
  int32_t ColumnCount = 0;
  int32_t EqualWidth = 0;
  int32_t Spacing = 0;  // between equal columns
  TLazyArray<TColumnBounds, size_t(MaxColumns)> Columns;  // stored up to the last column set
  int32_t LineBetween = 0;

  friend bool operator==(const TColumnSettings&, const TColumnSettings&) = default;
};

// US Letter portrait with the usual margins; everything else zero.
void SetDefaultPageParams(TPageParams& params);
// Keeps the page between 1 and 22 inches and every margin inside the page with 180 twips of
// text left, headers and footers within 40 % of the page height.
void ValidatePageParams(TPageParams& params);
TColumnBounds GetColumnBounds(const TColumnSettings& columns, const TPageParams& params, int32_t index);
// Scales unequal column widths so that widths and inner gaps fill the text width again.
void FitColumnWidths(TColumnSettings& columns, const TPageParams& params);

}  // namespace tessarin
