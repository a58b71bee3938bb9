#include "document/model/TTableRow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "foundation/Units.h"

namespace tessarin {

namespace {

int32_t ClampToInt32(double value) {
  if (value >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (value <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return int32_t(value);
}

bool HasUndefinedEdge(const TRowFormat& row) {
  const int32_t count = row.ValidCellCount();
  for (int32_t i = 0; i < count; ++i)
    if (row.Cells[size_t(i)].RightEdge == UndefValue) return true;
  return false;
}

// Moves x away from or toward origin by factor, rounding halves to the even neighbour; a move
// of 3 twips or less is not made, so that edges that already fit stay where they are.
int32_t ScaleEdge(int32_t x, int32_t origin, double factor) {
  const double scaled = double(origin) + std::nearbyint((double(x) - double(origin)) * factor);
  const int32_t result = ClampToInt32(scaled);
  return std::llabs(int64_t(result) - int64_t(x)) <= 3 ? x : result;
}

}  // namespace

int32_t TRowFormat::ValidCellCount() const { return std::clamp(CellCount, 0, MaxTableCells); }

namespace {
constexpr int32_t ValueWords = int32_t(sizeof(TRowFormatValues) / sizeof(int32_t));
constexpr int32_t CellWords = int32_t(sizeof(TCellRecord) / sizeof(int32_t));
static_assert(sizeof(TRowFormatValues) % sizeof(int32_t) == 0 && sizeof(TCellRecord) % sizeof(int32_t) == 0);
}  // namespace

int32_t RowFormatWordCount() { return ValueWords + MaxTableCells * CellWords; }

int32_t RowFormatWord(const TRowFormat& format, int32_t position) {
  int32_t value = 0;
  if (position < 0 || position >= RowFormatWordCount()) return value;
  if (position < ValueWords) {
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(static_cast<const TRowFormatValues*>(&format)) + 4 * position,
                sizeof(value));
  } else {
    const int32_t cell = (position - ValueWords) / CellWords;
    const int32_t word = (position - ValueWords) % CellWords;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&format.Cells[size_t(cell)]) + 4 * word, sizeof(value));
  }
  return value;
}

void SetRowFormatWord(TRowFormat& format, int32_t position, int32_t value) {
  if (position < 0 || position >= RowFormatWordCount()) return;
  if (position < ValueWords) {
    std::memcpy(reinterpret_cast<uint8_t*>(static_cast<TRowFormatValues*>(&format)) + 4 * position, &value,
                sizeof(value));
    return;
  }
  const int32_t cell = (position - ValueWords) / CellWords;
  const int32_t word = (position - ValueWords) % CellWords;
  // Writing the word a never-stored cell already reads keeps the storage as small as it is.
  if (size_t(cell) >= format.Cells.Stored() && RowFormatWord(format, position) == value) return;
  std::memcpy(reinterpret_cast<uint8_t*>(&format.Cells[size_t(cell)]) + 4 * word, &value, sizeof(value));
}

void ScaleRowCellWidths(std::span<TTableRow* const> rows, int32_t width, bool keepWidths) {
  for (TTableRow* row : rows) {
    TRowFormat& f = row->Format;
    if (!HasUndefinedEdge(f)) continue;
    const int32_t count = f.ValidCellCount();
    for (int32_t i = 0; i < count; ++i) {
      const int64_t edge = int64_t(f.LeftEdge) + MulDiv(width, i + 1, count);
      f.Cells[size_t(i)].RightEdge = ClampToInt32(double(edge));
    }
    f.FittedWidth = width;
    f.ScaledWidth = width;
  }
  if (keepWidths) return;

  if (!rows.empty() && rows.front()->Format.PreferredWidth != 0) {
    const int32_t target = MulDiv(width, rows.front()->Format.PreferredWidth, 5000);
    int32_t left = std::numeric_limits<int32_t>::max();
    for (const TTableRow* row : rows) left = std::min(left, row->Format.LeftEdge);
    int64_t extent = 0;
    for (const TTableRow* row : rows) {
      const int32_t count = row->Format.ValidCellCount();
      if (count > 0) extent = std::max(extent, int64_t(row->Format.Cells[size_t(count - 1)].RightEdge) - left);
    }
    // Rows without cells, or cells all left of the table's left edge, give nothing to scale.
    if (extent > 0) {
      const double factor = double(target) / double(extent);
      for (TTableRow* row : rows) {
        TRowFormat& f = row->Format;
        if (f.PreferredWidth == 0 || f.ScaledWidth == target) continue;
        f.LeftEdge = ScaleEdge(f.LeftEdge, left, factor);
        const int32_t count = f.ValidCellCount();
        for (int32_t i = 0; i < count; ++i) {
          int32_t& edge = f.Cells[size_t(i)].RightEdge;
          edge = ScaleEdge(edge, left, factor);
        }
        f.ScaledWidth = target;
      }
    }
  }

  for (TTableRow* row : rows) {
    row->Format.FittedWidth = width;
    row->Format.Refit = 0;
  }
}

int32_t CompareBorders(const TBorderRecord& a, const TBorderRecord& b,
                       std::optional<std::pair<uint8_t, uint8_t>> priorities) {
  if (a.Kind == UndefValue || b.Kind == UndefValue) {
    if (a.Kind == b.Kind) return 0;
    return b.Kind == UndefValue ? 1 : -1;
  }
  if (a.Kind != b.Kind) return a.Kind == SingleBorder ? 1 : -1;
  if (a.Kind == NoBorder) return 0;
  if (a.Width > b.Width) return 1;
  if (a.Width < b.Width) return -1;
  if (priorities && priorities->first != priorities->second) return priorities->first != 0 ? -1 : 1;
  if (a.Color == b.Color) return 0;
  const int64_t colorA = a.Color == AutoColor ? -1 : int64_t(a.Color);
  const int64_t colorB = b.Color == AutoColor ? -1 : int64_t(b.Color);
  return colorA > colorB ? 1 : -1;
}

}  // namespace tessarin
