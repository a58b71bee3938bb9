// TableLayout.h — laying out a table row by row into table parts (one table box per page or
// column that holds part of it), with cell boxes at the cells' edges, split rows, repeated
// header rows, vertical merges, collapsed borders and the table's horizontal alignment.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "document/layout/TBox.h"
#include "document/model/DocPos.h"

namespace tessarin {

class ITablePlacement;
class TDoc;
class TPar;
class TTableRow;

// Cell edges within this many twips of each other are one edge to table layout.
constexpr int32_t TableEdgeTolerance = 4;

// One row as it stands in the paragraphs. Tables come from files, so a row may lack its
// row-end paragraph or its record, or hold more or fewer cells than its record: Row is then a
// stand-in record the layout owns, and surplus cells join the record's last cell.
struct TTableRowSpan {
  int32_t First = 0;
  int32_t Last = 0;  // the row-end paragraph, or the last paragraph of a damaged row
  bool HasRowEnd = false;
  TTableRow* Row = nullptr;
  std::vector<TDocRange> Cells;  // at most the record's cell count
  TDocRange Range;               // the whole row
};

// Fits the rows to the width when their links, fitted width or refit flag say they are stale:
// cell edges follow the width, then the borders of neighbouring cells collapse. True when the
// rows were fitted again.
bool FitTableRows(std::span<TTableRow* const> rows, int32_t width, bool keepWidths);
// Only the border collapsing of FitTableRows: the collapsed widths of every cell record.
void CollapseTableBorders(std::span<TTableRow* const> rows);
// Moves the part's cells for the rows' alignment and sets the table rectangle.
void AlignTablePart(TTableBox& table, std::span<TTableRow* const> rows);
// The union of the part's plain cell boxes (not end-of-row boxes, not merged continuations).
TRect TableRectOf(const TTableBox& table);
// After a keep-with-next chain took rows at the end of the part back: the part ends the table
// only while the table's last paragraph is placed, and its rectangle holds the cells that
// stayed.
void TrimTablePart(TTableBox& table);
// Every paragraph that ends a cell of the table holding the line is placed (cells merged with
// the cell above need not be).
bool AllTableCellsPlaced(TDoc& doc, const TLine& lastLine);

// The table path of LayoutBox; install it with SetTableLayout.
class TTableLayout final : public ITableLayout {
public:
  TTableLayout() = default;
  TTableLayout(const TTableLayout&) = delete;
  TTableLayout& operator=(const TTableLayout&) = delete;
  ~TTableLayout() override;

  uint32_t LayoutTable(TBox& box, TDocRange& range, uint32_t flags) override;
  bool TableCellsPlaced(TDoc& doc, const TLine& lastLine) override { return AllTableCellsPlaced(doc, lastLine); }

  // The rows of the table holding the paragraph, with the table's range.
  std::vector<TTableRowSpan> GatherRows(TDoc& doc, int32_t par, TDocRange& tableRange);

private:
  // Stand-in records of damaged rows, by their first paragraph; boxes keep pointing at them,
  // so they live as long as the layout.
  TTableRow& SpareRow(const TPar* firstPar);

  std::map<const TPar*, std::unique_ptr<TTableRow>> FSpareRows;
};

// The program's one table layout, for InstallTableLayout at start-up.
TTableLayout& ProgramTableLayout();

// The table queries' answers from the laid-out cell boxes.
ITablePlacement& LaidOutTablePlacement();

// A row as the pages show it: its height (the plain cells' span, or the merged cells' when it
// has no plain one) and the tallest sum of one cell's line heights, each summed over the pages
// that hold part of the row, and how many those pages are. Pages = 0 for a row not laid out.
struct TLaidOutRow {
  int32_t Height = 0;
  int32_t ContentHeight = 0;
  int32_t Pages = 0;
};
TLaidOutRow LaidOutRowGeometry(TDoc& doc, const TTableRow& row);

// Makes the layout the table path of LayoutBox, and the laid-out cells the answer to the table
// queries and the row sizes that table editing distributes; nullptr takes them back.
void InstallTableLayout(TTableLayout* layout);

}  // namespace tessarin
