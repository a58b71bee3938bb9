// ColumnFormatRules.h — the plain rules of the Columns dialog: the column presets, comparing
// column formats, and widening equal columns into individual widths.
#pragma once
#include <array>
#include <cstdint>

#include "document/layout/TPageParams.h"

namespace tessarin {

// The presets: 1 to 6 equal columns, then two unequal ones, narrow column left or right.
namespace ColumnPreset {
enum : int32_t { One = 0, Two, Three, Four, Five, Six, Left, Right, Count };
}  // namespace ColumnPreset

constexpr int32_t PresetSpacing = 720;

std::array<TColumnSettings, ColumnPreset::Count>& ColumnPresets();
// The unequal presets for the text width of the page.
void UpdateColumnPresets(const TPageParams& params);
// Count, flag and spacing equal and, for individual widths, every column's width and spacing.
bool SameColumnFormat(const TColumnSettings& a, const TColumnSettings& b);
// Every column entry takes the width and spacing of the columns laid out as equal columns.
void ExpandColumnWidths(TColumnSettings& columns, const TPageParams& params);
// A new count: more columns than before start equal; fewer keep the remaining widths.
void SetColumnCount(TColumnSettings& columns, int32_t count, const TPageParams& params);
// The width typed for equal columns: the spacing that leaves it, never below 0.
void SetEqualColumnWidth(TColumnSettings& columns, int32_t width, int32_t textWidth);

}  // namespace tessarin
