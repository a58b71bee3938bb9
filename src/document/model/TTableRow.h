// TTableRow.h — one table row: the row format that table editing copies as a whole, the cell
// records in it, and what table layout keeps about the row between layouts. Every row-end tag
// carries one.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

#include "document/model/DocPos.h"
#include "foundation/FormatRecords.h"
#include "document/model/TagObjects.h"
#include "foundation/TLazyArray.h"

namespace tessarin {

constexpr int32_t MaxTableCells = 63;
constexpr int32_t NoBorder = 255;      // border kind
constexpr int32_t SingleBorder = 1;    // border kind
constexpr int32_t NoShading = AutoColor;

struct TBorderRecord {
  int32_t Width = 0;  // twips
  int32_t Kind = 0;   // NoBorder, UndefValue not set, SingleBorder and the other line kinds
  int32_t Color = 0;  // AutoColor automatic
  std::array<int32_t, 3> Further{};  // kept for the border dialogs; files neither set nor read them
  friend bool operator==(const TBorderRecord&, const TBorderRecord&) = default;
};

namespace BorderSide {
enum : int32_t { Left = 0, Top = 1, Right = 2, Bottom = 3 };
}  // namespace BorderSide

struct TCellRecord {
  int32_t RightEdge = 0;  // twips, same origin as the row's left edge; UndefValue: spaced evenly
  uint8_t RelativeWidth = 0;
  int32_t MarginTop = 0;  // each side UndefValue: that side takes the row's margin
  int32_t MarginLeft = 0;
  int32_t MarginRight = 0;
  int32_t MarginBottom = 0;
  uint8_t VAlign = 0;  // 0 top, 1 centre, 2 bottom
  uint8_t VMergeFirst = 0;
  uint8_t VMerged = 0;  // without VMergeFirst: merged with the cell above
  std::array<TBorderRecord, 4> Borders{};  // BorderSide order
  int32_t Shading = NoShading;
  // The collapsed border widths that table layout writes.
  int32_t CollapsedLeft = 0;
  int32_t CollapsedRight = 0;
  int32_t CollapsedTop = 0;
  int32_t CollapsedBottom = 0;
  // Into a caller's buffer of default formats (LoadDefaultTableFormats); borrowed.
  const TParFormat* DefaultParFormat = nullptr;
  const TCharFormat* DefaultCharFormat = nullptr;
  friend bool operator==(const TCellRecord&, const TCellRecord&) = default;
};

// A row's cells: storage for the cells that were written to, not for MaxTableCells.
using TCellRecords = TLazyArray<TCellRecord, size_t(MaxTableCells)>;

// The row's values outside its cells: one trivially copyable block, so that the format's
// undo can treat it as words.
struct TRowFormatValues {
  uint8_t KeepTogether = 0;  // the row may not break across pages
  uint8_t HeaderRow = 0;     // repeated at the top of following pages
  int32_t Alignment = 0;     // 0 left, 1 centred, 2 right
  int32_t LeftEdge = 0;      // twips from the left of the text
  int32_t Height = 0;        // twips: positive at least, negative exactly, 0 automatic
  int32_t PreferredWidth = 0;  // fiftieths of a percent of the available width, 0 none
  int32_t MarginLeft = 0;      // default cell margins
  int32_t MarginTop = 0;
  int32_t MarginRight = 0;
  int32_t MarginBottom = 0;
  // The row's own borders as files give them: left, top, right, bottom, inside horizontal,
  // inside vertical. Editing works with the cells' borders.
  std::array<TBorderRecord, 6> TableBorders{};
  int32_t Shading = NoShading;
  int32_t CellCount = 0;  // 0..MaxTableCells
  int32_t FittedWidth = 0;  // the available width the cell edges were last fitted to
  int32_t ScaledWidth = 0;  // the width last applied from the preferred width
  uint8_t Refit = 0;        // cleared after fitting

  friend bool operator==(const TRowFormatValues&, const TRowFormatValues&) = default;
};

static_assert(std::is_trivially_copyable_v<TRowFormatValues> && std::is_trivially_copyable_v<TCellRecord>);

// The block that table editing copies as a whole.
struct TRowFormat : TRowFormatValues {
  TCellRecords Cells;

  // CellCount within 0..MaxTableCells, whatever a damaged file left in it.
  int32_t ValidCellCount() const;
  friend bool operator==(const TRowFormat&, const TRowFormat&) = default;
};

// The format seen as a fixed sequence of 32-bit words (the values, then MaxTableCells cell
// records), for undo records that keep only the words an edit changed.
int32_t RowFormatWordCount();
int32_t RowFormatWord(const TRowFormat& format, int32_t position);
void SetRowFormatWord(TRowFormat& format, int32_t position, int32_t value);

class TTableRow : public TTagObject {
public:
  TRowFormat Format;
  // Table layout's: the rows as last fitted, a row number, and a copy of the row's range.
  TTableRow* Prev = nullptr;
  TTableRow* Next = nullptr;
  int32_t RowNumber = 0;
  TDocRange Range = NullRange;
};

// Fits the cell edges of a table's rows to an available width: undefined edges are spaced
// evenly, and unless keepWidths is set, rows with a preferred width are scaled to it.
void ScaleRowCellWidths(std::span<TTableRow* const> rows, int32_t width, bool keepWidths);
// Which border wins where two meet: 1 A, -1 B, 0 neither. The priority bytes decide between two
// otherwise equal borders.
int32_t CompareBorders(const TBorderRecord& a, const TBorderRecord& b,
                       std::optional<std::pair<uint8_t, uint8_t>> priorities = std::nullopt);

}  // namespace tessarin
