/*
 * Reads and writes a row format as numbered 32-bit words, fits the cell edges of table rows to a
 * width, and ranks two borders that meet. The word functions share one numbering, the row's values
 * first and then the cell records, and two masks that blank the padding, so that writing back a
 * word just read changes nothing. Fitting works in passes: it fills in undefined edges, then
 * scales rows to the preferred width, and last notes the width it fitted. Cell counts go through
 * one clamp before they index cells.
 */
#include "document/model/TTableRow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <utility>

#include "foundation/Units.h"

namespace tessarin {

namespace {

int32_t ClampToInt32(double value) {
  // Out-of-range doubles are caught first, because converting one to int32_t is undefined. What is
  // left loses its fraction toward zero.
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
  // From origin 0 an edge at 1000 goes to 1500 with factor 1.5; with factor 1.002 it would go to
  // 1002, a move of 2, and so stays at 1000.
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

using TFieldSpan = std::pair<size_t, size_t>;  // offset and size

// The bytes of a record that belong to its fields. Padding is left out of the words: a copy
// need not carry it (a base part is copied without its tail padding), and a word that differs
// only there is no change.
template <size_t Size>
std::array<uint32_t, Size / 4> FieldMask(std::initializer_list<TFieldSpan> fields) {
  // Marking bytes and then copying them into words gives masks that fit the machine's byte order.
  // A record that starts with two one-byte fields before a four-byte one gets a first word with
  // two bytes set and two padding bytes clear.
  std::array<uint8_t, Size> bytes{};
  for (const auto& [offset, size] : fields)
    for (size_t i = 0; i < size; ++i) bytes[offset + i] = 0xFF;
  std::array<uint32_t, Size / 4> words{};
  std::memcpy(words.data(), bytes.data(), Size);
  return words;
}

// A new field of TRowFormatValues has to be listed here as well; the bytes of one left out would
// read as 0 and could not be written through SetRowFormatWord.
const std::array<uint32_t, sizeof(TRowFormatValues) / 4>& ValueMask() {
  using V = TRowFormatValues;
  static const auto mask = FieldMask<sizeof(V)>({
      {offsetof(V, KeepTogether), 1}, {offsetof(V, HeaderRow), 1}, {offsetof(V, Alignment), 4},
      {offsetof(V, LeftEdge), 4}, {offsetof(V, Height), 4}, {offsetof(V, PreferredWidth), 4},
      {offsetof(V, MarginLeft), 4}, {offsetof(V, MarginTop), 4}, {offsetof(V, MarginRight), 4},
      {offsetof(V, MarginBottom), 4}, {offsetof(V, TableBorders), sizeof(V::TableBorders)}, {offsetof(V, Shading), 4},
      {offsetof(V, CellCount), 4}, {offsetof(V, FittedWidth), 4}, {offsetof(V, ScaledWidth), 4},
      {offsetof(V, Refit), 1},
  });
  return mask;
}

const std::array<uint32_t, sizeof(TCellRecord) / 4>& CellMask() {
  using C = TCellRecord;
  static const auto mask = FieldMask<sizeof(C)>({
      {offsetof(C, RightEdge), 4}, {offsetof(C, RelativeWidth), 1}, {offsetof(C, MarginTop), 4},
      {offsetof(C, MarginLeft), 4}, {offsetof(C, MarginRight), 4}, {offsetof(C, MarginBottom), 4},
      {offsetof(C, VAlign), 1}, {offsetof(C, VMergeFirst), 1}, {offsetof(C, VMerged), 1},
      {offsetof(C, Borders), sizeof(C::Borders)}, {offsetof(C, Shading), 4}, {offsetof(C, CollapsedLeft), 4},
      {offsetof(C, CollapsedRight), 4}, {offsetof(C, CollapsedTop), 4}, {offsetof(C, CollapsedBottom), 4},
      {offsetof(C, DefaultParFormat), sizeof(C::DefaultParFormat)},
      {offsetof(C, DefaultCharFormat), sizeof(C::DefaultCharFormat)},
  });
  return mask;
}

// The record holding the word, its byte address and the mask of its field bytes.
struct TWordPlace {
  const uint8_t* At;
  uint32_t Mask;
};

TWordPlace PlaceOf(const TRowFormat& format, int32_t position) {
  // The position must already be in range. ValueWords + CellWords + 2 leads to cell 1, word 2.
  if (position < ValueWords) {
    return {reinterpret_cast<const uint8_t*>(static_cast<const TRowFormatValues*>(&format)) + 4 * position,
            ValueMask()[size_t(position)]};
  }
  const int32_t cell = (position - ValueWords) / CellWords;
  const int32_t word = (position - ValueWords) % CellWords;
  return {reinterpret_cast<const uint8_t*>(&format.Cells[size_t(cell)]) + 4 * word, CellMask()[size_t(word)]};
}

}  // namespace

int32_t RowFormatWordCount() { return ValueWords + MaxTableCells * CellWords; }

int32_t RowFormatWord(const TRowFormat& format, int32_t position) {
  if (position < 0 || position >= RowFormatWordCount()) return 0;
  const TWordPlace place = PlaceOf(format, position);
  uint32_t value;
  // Copied through memcpy, since the bytes belong to fields of other types and must not be read
  // through a uint32_t pointer.
  std::memcpy(&value, place.At, sizeof(value));
  return int32_t(value & place.Mask);
}

void SetRowFormatWord(TRowFormat& format, int32_t position, int32_t value) {
  if (position < 0 || position >= RowFormatWordCount()) return;
  // Writing the word a never-stored cell already reads keeps the storage as small as it is.
  if (position >= ValueWords && size_t((position - ValueWords) / CellWords) >= format.Cells.Stored() &&
      RowFormatWord(format, position) == value)
    return;
  uint8_t* at;
  uint32_t mask;
  if (position < ValueWords) {
    at = reinterpret_cast<uint8_t*>(static_cast<TRowFormatValues*>(&format)) + 4 * position;
    mask = ValueMask()[size_t(position)];
  } else {
    const int32_t cell = (position - ValueWords) / CellWords;
    const int32_t word = (position - ValueWords) % CellWords;
    at = reinterpret_cast<uint8_t*>(&format.Cells[size_t(cell)]) + 4 * word;
    mask = CellMask()[size_t(word)];
  }
  uint32_t old;
  std::memcpy(&old, at, sizeof(old));
  const uint32_t merged = (old & ~mask) | (uint32_t(value) & mask);
  std::memcpy(at, &merged, sizeof(merged));
}

void ScaleRowCellWidths(std::span<TTableRow* const> rows, int32_t width, bool keepWidths) {
  for (TTableRow* row : rows) {
    TRowFormat& f = row->Format;
    if (!HasUndefinedEdge(f)) continue;
    const int32_t count = f.ValidCellCount();
    for (int32_t i = 0; i < count; ++i) {
      // One undefined edge has the whole row spaced afresh. With LeftEdge 100, width 9000 and 4
      // cells the edges become 2350, 4600, 6850 and 9100. A row without cells does not get here,
      // so count is not 0.
      const int64_t edge = int64_t(f.LeftEdge) + MulDiv(width, i + 1, count);
      f.Cells[size_t(i)].RightEdge = ClampToInt32(double(edge));
    }
    f.FittedWidth = width;
    f.ScaledWidth = width;
  }
  if (keepWidths) return;

  if (!rows.empty() && rows.front()->Format.PreferredWidth != 0) {
    // The first row's preference sets the target for the table: 2500 with a width of 9000 gives
    // 4500.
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
      // One origin and one factor serve the whole table, so edges that lined up between scaled
      // rows still do. With left 0, extent 9000 and target 4500, an edge at 6000 goes to 3000.
      const double factor = double(target) / double(extent);
      for (TTableRow* row : rows) {
        TRowFormat& f = row->Format;
        // ScaledWidth equal to target means that the row already has this width applied; scaling
        // it again would shrink or stretch it twice.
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
  // A byte of 0 wins: priorities 0 and 1 give A, 1 and 0 give B. Two different bytes that are both
  // above 0 also give B.
  if (priorities && priorities->first != priorities->second) return priorities->first != 0 ? -1 : 1;
  if (a.Color == b.Color) return 0;
  // The automatic colour ranks as -1, below any other colour value from 0 up.
  const int64_t colorA = a.Color == AutoColor ? -1 : int64_t(a.Color);
  const int64_t colorB = b.Color == AutoColor ? -1 : int64_t(b.Color);
  return colorA > colorB ? 1 : -1;
}

}  // namespace tessarin
