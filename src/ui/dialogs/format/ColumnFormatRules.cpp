/*
 * Holds the arithmetic behind column settings: a table of presets shared by the whole program, and
 * functions that compare settings or change them in place. UpdateColumnPresets must run for the
 * current text width before the two unequal presets are used, because the table is first built
 * without their widths.
 */
#include "ui/dialogs/format/ColumnFormatRules.h"

#include <algorithm>

namespace tessarin {

namespace {

TColumnSettings EqualColumns(int32_t count) {
  TColumnSettings columns;
  columns.ColumnCount = count;
  columns.EqualWidth = 1;
  columns.Spacing = PresetSpacing;
  return columns;
}

}  // namespace

std::array<TColumnSettings, ColumnPreset::Count>& ColumnPresets() {
  static std::array<TColumnSettings, ColumnPreset::Count> presets = [] {
    std::array<TColumnSettings, ColumnPreset::Count> made;
    for (int32_t count = 1; count <= 6; ++count) made[size_t(count - 1)] = EqualColumns(count);
    for (const int32_t unequal : {ColumnPreset::Left, ColumnPreset::Right}) {
      made[size_t(unequal)] = EqualColumns(2);
      made[size_t(unequal)].EqualWidth = 0;
    }
    return made;
  }();
  return presets;
}

void UpdateColumnPresets(const TPageParams& params) {
  for (const int32_t unequal : {ColumnPreset::Left, ColumnPreset::Right}) {
    TColumnSettings& preset = ColumnPresets()[size_t(unequal)];
    const int32_t spacing = preset.Spacing;
    // With a text width of 9360 and a spacing of 720, 8640 is left to share: 2880 for the narrow
    // column and 5760 for the wide one.
    const int32_t narrow = (params.TextWidth - spacing) / 3;
    const int32_t wide = 2 * (params.TextWidth - spacing) / 3;
    preset.Columns[0].Width = unequal == ColumnPreset::Left ? narrow : wide;
    preset.Columns[0].Spacing = spacing;
    preset.Columns[1].Width = unequal == ColumnPreset::Left ? wide : narrow;
    preset.Columns[1].Spacing = 0;
  }
}

bool SameColumnFormat(const TColumnSettings& a, const TColumnSettings& b) {
  if (a.ColumnCount != b.ColumnCount || a.EqualWidth != b.EqualWidth || a.Spacing != b.Spacing) return false;
  // Equal columns do not use their individual entries, which may hold leftovers, so these are not
  // compared.
  if (a.EqualWidth != 0) return true;
  for (int32_t index = 0; index < std::min(a.ColumnCount, MaxColumns); ++index) {
    const TColumnBounds& x = a.Columns[size_t(index)];
    const TColumnBounds& y = b.Columns[size_t(index)];
    if (x.Width != y.Width || x.Spacing != y.Spacing) return false;
  }
  return true;
}

void ExpandColumnWidths(TColumnSettings& columns, const TPageParams& params) {
  if (columns.ColumnCount < 2) return;
  const int32_t equal = columns.EqualWidth;
  // Equal width is switched on only while the bounds are computed, so that they come from the
  // count and the common spacing; the caller's setting is put back at the end.
  columns.EqualWidth = 1;
  for (int32_t index = 0; index < std::min(columns.ColumnCount, MaxColumns); ++index) {
    const TColumnBounds bounds = GetColumnBounds(columns, params, index);
    columns.Columns[size_t(index)].Width = bounds.Width;
    columns.Columns[size_t(index)].Spacing = bounds.Spacing;
  }
  columns.EqualWidth = equal;
}

void SetColumnCount(TColumnSettings& columns, int32_t count, const TPageParams& params) {
  const bool more = count > columns.ColumnCount;
  columns.ColumnCount = std::clamp(count, 1, MaxColumns);
  // Added columns have no widths yet, so all are spread evenly again, replacing individual widths.
  // With fewer columns the remaining ones keep theirs.
  if (more) ExpandColumnWidths(columns, params);
}

void SetEqualColumnWidth(TColumnSettings& columns, int32_t width, int32_t textWidth) {
  if (columns.ColumnCount < 2) return;
  // Stores no width, only the spacing that leads to it: three columns of 2600 in 9000 leave 1200
  // for two gaps, 600 each. Columns too wide for the text get a spacing of 0. The check above
  // keeps the divisor from being 0.
  columns.Spacing = std::max(0, textWidth - width * columns.ColumnCount) / (columns.ColumnCount - 1);
}

}  // namespace tessarin
