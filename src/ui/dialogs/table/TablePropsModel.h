// TablePropsModel.h — what the Table Properties dialog works on, without its widgets: private
// copies of the formats of every row of the table (the records), the questions its pages ask
// of the document's selection (the rows, columns and cells they act on), the changes its
// controls make to the records, and the borders its preview summarises and sets. Nothing
// reaches the document until the records are handed to the row-format operation.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "document/editing/TableEditing.h"
#include "document/model/DocPos.h"
#include "document/model/TTableRow.h"

namespace tessarin {

class TDoc;

// The value of a summary or a reduction over cells that differ.
constexpr int32_t MixedValue = int32_t(0x80000000u);
// A border summary no cell contributed to.
constexpr int32_t UnsetBorderKind = -1;
// A cell's margin that follows the table's.
constexpr int32_t SameAsTableMargin = int32_t(0x80000000u);
// The narrowest cell the width changes leave.
constexpr int32_t MinCellWidth = 180;

// One cell of the table: its row (index into the records), its index in the row and its
// paragraphs.
struct TCellRef {
  int32_t Row = 0;
  int32_t Cell = 0;
  TDocRange Range{};
  friend bool operator==(const TCellRef& a, const TCellRef& b) { return a.Row == b.Row && a.Cell == b.Cell; }
};

// Border kinds of the preview.
namespace BorderKind {
enum : int32_t { Left = 0, Top = 1, Right = 2, Bottom = 3, InsideH = 4, InsideV = 5, None = 255 };
}  // namespace BorderKind

// The neighbours of one cell within a list of cells, by side (BorderSide order), as indexes
// into that list.
struct TCellNeighbors {
  uint8_t Sides = 0;
  std::array<std::vector<int32_t>, 4> Lists;
  void Add(int32_t side, int32_t index) {
    Sides = uint8_t(Sides | (1u << side));
    Lists[size_t(side)].push_back(index);
  }
  bool Has(int32_t side) const { return (Sides & (1u << side)) != 0; }
};

// The clipboard of the preview's context menu: six border records and whether all six were
// copied. Lives for the program run.
struct TBorderClipboard {
  std::array<TBorderRecord, 6> Borders;
  bool AllSix = false;
  TBorderClipboard() {
    for (TBorderRecord& b : Borders) b.Kind = UnsetBorderKind;
  }
};
TBorderClipboard& BorderClipboard();

// Cell geometry of a record.
int32_t CellLeft(const TRowFormat& record, int32_t cell);
int32_t CellWidth(const TRowFormat& record, int32_t cell);
// Adds d to the right edge of the cell and of every later cell.
void ShiftCellEdges(TRowFormat& record, int32_t cell, int32_t d);

// "Row %d", "Rows %d-%d" or "%d rows" (and the same for columns) for sorted zero-based indexes.
std::u16string RangeLabel(const std::vector<int32_t>& indexes, const char16_t* one, const char16_t* run,
                          const char16_t* many);

class TTablePropsModel {
public:
  // The table at the selection start, or at the caret.
  explicit TTablePropsModel(TDoc& doc);
  TTablePropsModel(const TTablePropsModel&) = delete;
  TTablePropsModel& operator=(const TTablePropsModel&) = delete;

  TDoc& Doc() const { return FDoc; }
  bool Empty() const { return FRows.empty(); }
  const std::vector<TTableRow*>& Rows() const { return FRows; }
  std::vector<TRowFormat>& Records() { return FRecords; }
  const std::vector<TRowFormat>& Records() const { return FRecords; }
  int32_t TableFirstPar() const { return FTableRange.Start.Par; }
  // The available width of the table, for its percentages: the text width of the page section
  // of its first row; the table's own width when that is unknown.
  int32_t AvailableWidth() const;
  void SetAvailableWidth(int32_t width) { FAvailable = width; }

  int32_t TableLeft() const;
  int32_t TableWidth() const;

  // What the pages act on, from the document's selection as it stands now.
  std::vector<int32_t> EditedRows() const;
  // The distinct cell extents of the table, by left edge then right edge.
  std::vector<std::pair<int32_t, int32_t>> Columns() const;
  std::vector<int32_t> SelectedColumns() const;
  // The cells of the columns (the selected ones when empty), rows in order.
  std::vector<TCellRef> ColumnCells(const std::vector<int32_t>& columns) const;
  std::vector<TCellRef> TargetCells(bool withMerges, bool wholeTable) const;
  // The paragraphs of a row.
  TDocRange RowRange(int32_t row) const;
  // Whether the header-row box may change the rows: a run of consecutive rows from the top or
  // under a header row.
  bool HeaderRowAllowed(const std::vector<int32_t>& rows) const;
  // The caret stands in a row end, or only row ends are selected, or the whole table is:
  // "current cell" and "selected cells" make no sense then.
  bool OnlyWholeTableTarget() const;

  // Changes.
  // The table scales around its left position by the factor.
  void ScaleTable(double factor);
  void MoveTable(int32_t delta);
  // Fixed widths move the cells to the right; percentages of the table width take what they
  // need from the other cells of the row, keeping its width.
  void SetCellWidths(const std::vector<TCellRef>& cells, int32_t value, bool percent);
  // Row shading goes into the row's unshaded cells first, so that it stays where it showed.
  void SetShading(const std::vector<TCellRef>& cells, int32_t color);

  // Borders. The neighbours of each cell of the list among the others of the list.
  std::vector<TCellNeighbors> CellNeighbors(const std::vector<TCellRef>& cells) const;
  // The first and last row a cell spans through vertical merges.
  std::pair<int32_t, int32_t> CellRowSpan(int32_t row, int32_t cell) const;
  struct TBorderSummary {
    std::array<TBorderRecord, 6> Borders;
    int32_t PreviewRows = 1;
    int32_t PreviewColumns = 1;
    int32_t Shape() const { return (PreviewRows == 2 ? 1 : 0) + (PreviewColumns == 2 ? 2 : 0); }
  };
  TBorderSummary SummarizeBorders(bool wholeTableTarget) const;
  // Kinds as bit sets (bit k: border kind k). With paste the clipboard's records stand in.
  void ApplyBorders(uint32_t remove, uint32_t set, bool paste, bool wholeTableTarget, const TBorderRecord& chosen);

private:
  int32_t RowOfPar(int32_t par) const;
  std::vector<int32_t> CellPars(int32_t row) const;
  TCellRef Ref(int32_t row, int32_t cell) const;
  // The cells the selection touches (or the caret's), none for row ends.
  std::vector<TCellRef> SelectedCells() const;
  std::vector<TCellRef> WholeTable() const;
  bool IsContinuation(int32_t row, int32_t cell) const;
  void SetNeighborBorder(const TCellRef& n, const TCellNeighbors& neighbors, int32_t side, const TBorderRecord& border,
                         const std::vector<TCellRef>& whole, const std::vector<TCellRef>& target, bool wholeTableTarget);
  TBorderRecord& BorderOf(const TCellRef& cell, int32_t side) { return FRecords[size_t(cell.Row)].Cells[size_t(cell.Cell)].Borders[size_t(side)]; }

  TDoc& FDoc;
  std::vector<TTableRow*> FRows;
  std::vector<TRowFormat> FRecords;
  std::vector<TRowParSpan> FSpans;
  TDocRange FTableRange{};
  int32_t FAvailable = 0;
};

}  // namespace tessarin
