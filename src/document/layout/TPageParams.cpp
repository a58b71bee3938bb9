#include "document/layout/TPageParams.h"

#include <algorithm>

#include "foundation/Units.h"

namespace tessarin {

namespace {

constexpr int32_t MinPageSide = 1440;
constexpr int32_t MaxPageSide = 31680;
// The least text a margin may leave between itself and the opposite edge or margin.
constexpr int32_t MinTextExtent = 180;
constexpr int32_t HeaderFooterPercent = 40;

int32_t ClampMargin(int32_t margin, int32_t room) { return std::min(std::max(margin, 0), room - MinTextExtent); }

// value × numerator / denominator rounded half away from zero, as MulDiv rounds, but in 64 bits
// throughout: the sum of 64 column widths need not fit in 32.
int64_t ScaleRounded(int64_t value, int64_t numerator, int64_t denominator) {
  const int64_t product = value * numerator;
  const int64_t magnitude = ((product < 0 ? -product : product) + denominator / 2) / denominator;
  return product < 0 ? -magnitude : magnitude;
}

}  // namespace

void SetDefaultPageParams(TPageParams& params) {
  params = TPageParams{};
  params.PageWidth = 12240;
  params.PageHeight = 15840;
  params.LeftMargin = 1800;
  params.RightMargin = 1800;
  params.TopMargin = 1440;
  params.BottomMargin = 1440;
  params.HeaderDistance = 720;
  params.FooterDistance = 720;
  params.TextWidth = 8640;
}

void ValidatePageParams(TPageParams& params) {
  params.PageWidth = std::clamp(params.PageWidth, MinPageSide, MaxPageSide);
  params.PageHeight = std::clamp(params.PageHeight, MinPageSide, MaxPageSide);
  params.LeftMargin = ClampMargin(params.LeftMargin, params.PageWidth);
  params.RightMargin = ClampMargin(params.RightMargin, params.PageWidth - params.LeftMargin);
  params.TopMargin = ClampMargin(params.TopMargin, params.PageHeight);
  params.BottomMargin = ClampMargin(params.BottomMargin, params.PageHeight - params.TopMargin);
  const int32_t limit = MulDiv(params.PageHeight, HeaderFooterPercent, 100);
  params.HeaderDistance = std::min(std::max(params.HeaderDistance, 0), limit);
  params.FooterDistance = std::min(std::max(params.FooterDistance, 0), limit);
}

TColumnBounds GetColumnBounds(const TColumnSettings& columns, const TPageParams& params, int32_t index) {
  const int32_t textWidth = params.TextWidth;
  TColumnBounds bounds;
  const int32_t count = columns.EqualWidth ? columns.ColumnCount : std::min(columns.ColumnCount, MaxColumns);
  if (count <= 1) {
    // The equal-width rule divides by the number of gaps; a single column has none and spans
    // the whole text width.
    bounds.Width = textWidth;
    bounds.RightBound = textWidth;
    return bounds;
  }
  int32_t gapBefore = 0;
  if (columns.EqualWidth) {
    const auto gap = int32_t(std::min<int64_t>(columns.Spacing, int64_t(textWidth) * 7 / 10 / (count - 1)));
    const auto width = int32_t(std::max<int64_t>(0, (int64_t(textWidth) - int64_t(gap) * (count - 1)) / count));
    bounds.Left = int32_t(int64_t(index) * (gap + width));
    bounds.Width = width;
    bounds.Spacing = gap;
    gapBefore = gap;
  } else {
    const TColumnBounds& entry = columns.Columns.at(size_t(index));
    for (int32_t i = 0; i < index; ++i) bounds.Left += columns.Columns[size_t(i)].Width + columns.Columns[size_t(i)].Spacing;
    bounds.Width = entry.Width;
    bounds.Spacing = entry.Spacing;
    if (index > 0) gapBefore = columns.Columns[size_t(index - 1)].Spacing;
  }
  bounds.RightBound = bounds.Left + bounds.Width + (index < count - 1 ? bounds.Spacing / 2 : 0);
  bounds.LeftBound = bounds.Left - (index > 0 ? gapBefore / 2 : 0);
  return bounds;
}

void FitColumnWidths(TColumnSettings& columns, const TPageParams& params) {
  const int32_t count = std::min(columns.ColumnCount, MaxColumns);
  if (count < 2 || columns.EqualWidth) return;
  int64_t widths = 0;
  int64_t gaps = 0;
  for (int32_t i = 0; i < count; ++i) {
    widths += columns.Columns[size_t(i)].Width;
    if (i < count - 1) gaps += columns.Columns[size_t(i)].Spacing;
  }
  // Columns without any width have no proportions to keep; scaling them would divide by zero.
  if (widths + gaps == params.TextWidth || widths <= 0) return;
  const int64_t room = params.TextWidth - gaps;
  for (int32_t i = 0; i < count; ++i) {
    int32_t& width = columns.Columns[size_t(i)].Width;
    width = int32_t(ScaleRounded(width, room, widths));
  }
}

}  // namespace tessarin
