// TableQueries.h — how tables stand in the paragraph streams and the queries that find
// cells, rows, columns and whole tables from a paragraph, classify a selection in a table,
// and restore the table invariants after a deletion.
//
// A table has no object of its own: it is a maximal run of table paragraphs (paragraph
// format value Table non-zero) inside one story. A cell is one or more paragraphs, the last
// ending in a cell end; a row is its cells followed by a row-end paragraph whose plain
// stream is the single row-end code and whose row-end tag carries the row's TTableRow.
// Streams come from files, so every query is bounded by its story and answers sensibly on
// a table that breaks these rules (a cell without a row end, a row end without a row).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "document/model/DocPos.h"
#include "document/model/TCompoundFragment.h"

namespace tessarin {

class TDoc;
class TTableRow;
struct TRowFormat;

// Document state flags of the table code.
namespace TableState {
enum : uint8_t {
  UndoRedoRunning = 42,
  OperationRunning = 113,      // an operation is open
  NoTableNormalization = 145,  // every table operation holds it while it deletes and inserts
  FreeCellMarkDelete = 149,    // the delete primitive may remove cell and row marks freely
};
}  // namespace TableState

// Cell edges of a paragraph outside any cell (the row-end paragraph).
constexpr int32_t NoCellEdge = 0x3FFFFFFF;

namespace TableSelectionKind {
enum : int32_t { Other = 0, WholeColumns = 1, WholeRows = 2, WholeTable = 3 };
}  // namespace TableSelectionKind

// The document's cache of whole tables: each table's range and its rows in order. Every
// sub-operation that changes paragraphs, their formats, special codes or row formats
// clears it (ClearTableCache), so an entry is never stale.
class TTableCache {
public:
  struct TEntry {
    TDocRange Range;
    std::vector<TTableRow*> Rows;
  };

  TTableCache() = default;
  TTableCache(const TTableCache&) = delete;
  TTableCache& operator=(const TTableCache&) = delete;

  // The last entry whose paragraph span holds the paragraph; nullptr when none.
  const TEntry* Find(int32_t par) const;
  const TEntry& Add(const TDocRange& range, std::vector<TTableRow*> rows);
  void Clear() { FEntries.clear(); }
  int32_t Count() const { return int32_t(FEntries.size()); }

private:
  std::vector<TEntry> FEntries;
};

// What the queries ask of table layout: whether layout placed the paragraph into a cell
// box, and then whether that box continues a vertical merge and the first paragraph of the
// merge's top cell. Without a layout nothing is placed and the row records answer.
class ITablePlacement {
public:
  virtual ~ITablePlacement() = default;
  virtual bool PlacedCell(const TDoc& doc, int32_t par, bool& mergedIntoAbove, int32_t& mergeStartPar) = 0;
};
ITablePlacement& TablePlacement();
void SetTablePlacement(ITablePlacement* placement);  // nullptr puts the default back

// What the normalisation and the column-limit guard ask of the editing services: recorded
// deletion of rows and recorded row-format changes, and the information box. Without them
// every call raises TNotAvailable.
class ITableEditSteps {
public:
  virtual ~ITableEditSteps() = default;
  // Deletes the paragraphs of the range (whole rows) as undoable steps.
  virtual void DeleteRows(TDoc& doc, const TDocRange& rows) = 0;
  // Records a row-format change of one row (the row-format operation of the table services).
  virtual void SetTableRowData(TDoc& doc, TTableRow& row, int32_t firstPar, const TRowFormat& format) = 0;
  virtual void ShowInformation(const std::string& text) = 0;
};
ITableEditSteps& TableEditSteps();
void SetTableEditSteps(ITableEditSteps* steps);

// Paragraph-level facts. None of the queries checks that the paragraph is in a table:
// callers test IsTablePar first. Paragraph indexes outside the document are clamped.
bool IsTablePar(const TDoc& doc, int32_t par);
// The last plain code of the paragraph (its ending character), 0 for an empty paragraph.
uint8_t ParEndCode(const TDoc& doc, int32_t par);
bool IsRowEndPar(const TDoc& doc, int32_t par);

int32_t GetCellIndex(const TDoc& doc, int32_t par);
// NoCellEdge twice when the cell number is not below the row's cell count.
void GetCellEdges(const TDoc& doc, int32_t par, int32_t& left, int32_t& right);
void GetCellRange(const TDoc& doc, int32_t par, TDocRange& range);
// The cell n cells after the paragraph's (0: its own); the row end counts as a cell.
void GetNthCellRange(const TDoc& doc, int32_t par, int32_t n, TDocRange& range);
// nullptr when no row end follows in the paragraph's table.
TTableRow* GetTableRow(const TDoc& doc, int32_t par);
void GetRowRange(const TDoc& doc, int32_t par, TDocRange& range);
void GetTableRange(TDoc& doc, int32_t par, TDocRange& range);
// The table's range, and its rows in order in the list.
void GetTableRows(TDoc& doc, int32_t par, std::vector<TTableRow*>& rows, TDocRange& range);
// The same for the table at the selection start, or the caret without a selection.
void GetSelectionTableRows(TDoc& doc, std::vector<TTableRow*>& rows, TDocRange& range);
void ClearTableCache(TDoc& doc);

// One range per cell, row by row and left to right, of the cells of the range's rows whose
// x extent meets [x0, x1]; rows outside [lowRow, highRow] (indexes within the table,
// UndefValue: no bound) are skipped.
TFragmentPtr GetColumnCells(TDoc& doc, const TDocRange& range, int32_t lowRow, int32_t highRow, int32_t x0,
                            int32_t x1);
// Sorted distinct row left edges and cell right edges; with merge, edges within the
// tolerance collapse onto the more frequent one.
std::vector<int32_t> GetTableColumnEdges(const std::vector<TTableRow*>& rows, bool merge);
std::vector<int32_t> GetTableColumnEdges(TDoc& doc, int32_t par, bool merge);

// A new fragment in which no range spans two rows or includes a row-end paragraph.
TFragmentPtr SplitFragmentByRows(TDoc& doc, const TCompoundFragment& fragment);
// In place: exactly one range per cell.
void SplitFragmentByCells(TDoc& doc, TCompoundFragment& fragment);
// The cell numbers, row by row downwards, of the continuation cells of the merge that
// starts at the paragraph's cell; empty unless that cell starts a merge.
std::vector<int32_t> GetVMergeContinuations(TDoc& doc, int32_t par);
bool IsVMergedCell(TDoc& doc, int32_t par);
int32_t GetVMergeStartPar(TDoc& doc, int32_t par);

// TableSelectionKind of the document's selection.
int32_t GetTableSelectionKind(TDoc& doc);
// The selection as whole cells of a rectangular block, or one empty range.
TFragmentPtr GetColumnSelectionCells(TDoc& doc, const TDocRange& tableRange);
// The first paragraph of every selected cell, or of the caret's cell.
std::vector<int32_t> GetSelectedCells(TDoc& doc);
// False, after the information message, when a row of the table at the paragraph already
// has the largest number of cells.
bool CheckTableColumnLimit(TDoc& doc, int32_t par);
// Repairs the table holding the paragraph after a deletion; true when rows were deleted.
bool NormalizeTable(TDoc& doc, int32_t par);

}  // namespace tessarin
