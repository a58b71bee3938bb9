// TableEditing.h — the operations that change a table's shape and move between its cells:
// Tab and Shift+Tab, inserting and deleting rows, columns and cells, inserting tables and
// converting between tables and text. Each recorded one runs inside the operation the
// dispatcher opened, so one undo step takes it back whole.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/model/DocPos.h"
#include "foundation/FormatRecords.h"
#include "document/model/TTableRow.h"

namespace tessarin {

class TDoc;

// Shown when a row would get more cells than a row can hold.
extern const char* const ColumnLimitText;

// Delete modes.
namespace DeleteCellsMode {
enum : int32_t { ShiftUp = 0, ShiftLeft = 1, Rows = 2, Table = 3 };
}  // namespace DeleteCellsMode

// Separators of the conversions between text and tables.
namespace CellSeparator {
enum : int32_t { ParagraphMarks = 2, Tab = 9, Comma = 44 };
}  // namespace CellSeparator

// One row as it stands in the paragraphs: its first paragraph, its row-end paragraph and the
// row object that row end carries (nullptr for a damaged row).
struct TRowParSpan {
  int32_t First = 0;
  int32_t Last = 0;
  TTableRow* Row = nullptr;
};

// The vertical merge the caret passed through last with Tab, Shift+Tab or a plain Left or Right:
// its top cell's first paragraph and the continuation paragraph it was entered from, so that the
// way back returns there and not to the row of the top cell.
struct TCellNavMemory {
  const TDoc* Doc = nullptr;
  int32_t TopPar = -1;
  int32_t ContinuationPar = -1;
};
TCellNavMemory& CellNavMemory();

// The rows of the table holding the paragraph, top to bottom; empty outside a table.
std::vector<TRowParSpan> GetTableRowSpans(TDoc& doc, int32_t par);
// The first paragraph of every cell of the row (not its row end).
std::vector<int32_t> GetRowCellPars(const TDoc& doc, const TRowParSpan& row);

// Appends count empty rows shaped like the table's last row (merge flags cleared) behind the
// table holding the paragraph; answers the first new paragraph, -1 when nothing was appended.
int32_t AppendTableRows(TDoc& doc, int32_t par, int32_t count);

// Tab: selects the next cell's content, passing through vertical merges; in the table's last
// cell it appends a row first. Recorded only when a row was appended.
void TabToNextCell(TDoc& doc);
// Shift+Tab: the previous cell; nothing in the table's first cell. Changes only the caret and
// the selection.
void TabToPreviousCell(TDoc& doc);

// The rows of the selected cells (or the caret's row) get as many new rows above or below
// each run of consecutive rows as the run holds.
void InsertRows(TDoc& doc, bool above);
// False, after the column-limit message unless checkOnly, when a row would end with more
// cells than a row can hold; nothing changes then. cellPars: first paragraphs of cells of
// one row, or empty for the selection.
bool InsertColumns(TDoc& doc, bool left, const std::vector<int32_t>& cellPars, bool checkOnly);
void DeleteTableCells(TDoc& doc, int32_t mode);
// Each selected row gets as many new cells left of its first selected cell as it has selected
// cells; refused whole, with the column-limit message, when a row would overflow. With
// shiftDown the selected cells' columns move down by as many rows as the selection spans,
// into rows appended to the table, leaving empty cells where the selection was.
void InsertCells(TDoc& doc, bool shiftDown);
// A table typed directly under another takes the edges of the row above it, unless its rows
// differ among themselves, or its cell count and its width (by 10 % or more) differ.
void AlignTableToTableAbove(TDoc& doc, int32_t firstPar);

// A new table of rows x columns at the end of the selection (or the caret), never glued to
// text or a table before it, never the story's last paragraph; rowFormats, when given,
// replace the default table's rows.
void InsertTable(TDoc& doc, int32_t rows, int32_t columns, bool noSeparatingPar,
                 const std::vector<TRowFormat>* rowFormats);
// The selected paragraphs become rows of `columns` cells; rows 0 or less: as many as the text
// gives.
void ConvertTextToTable(TDoc& doc, int32_t columns, int32_t rows, int32_t separator);
// The separator is the option "TableToText_CellSep".
void ConvertTableToText(TDoc& doc);
void ConvertTableToText(TDoc& doc, int32_t separator);

// A row-format change: one new block per row, an alignment for the selected cells' paragraphs
// (-1 none), a paragraph of the table, and the scroll targets of undo and redo relative to
// the reference position (x UndefValue: none).
struct TFormatTableRowsRecord {
  std::vector<TTableRow*> Rows;
  std::vector<TRowFormat> Blocks;
  int32_t Alignment = -1;
  int32_t TablePar = 0;
  int32_t UndoX = UndefValue;
  int32_t UndoY = 0;
  int32_t RedoX = UndefValue;
  int32_t RedoY = 0;
  TDocPos Pos;
};
// Edges within a few twips of the table's column edges snap to them; a change that changes
// nothing records nothing, nor does one that would give a cell a negative width.
void FormatTableRows(TDoc& doc, TFormatTableRowsRecord& record);

// The selected cells of each row, or every row's cells, get equal widths.
void DistributeColumnsEvenly(TDoc& doc);

// What table layout tells of a laid-out row: its height per page piece and the height of its
// content, in twips. The source answers false for a row it has not laid out; without a
// source rows are not distributed.
struct TRowGeometry {
  int32_t Height = 0;
  int32_t ContentHeight = 0;
};
using TRowGeometrySource = std::function<bool(TDoc& doc, const TTableRow& row, TRowGeometry& geometry)>;
void SetRowGeometrySource(TRowGeometrySource source);
// The selected rows, or every row, take the mean laid-out height (or the tallest content when
// that is more); exact rows stay exact.
void DistributeRowsEvenly(TDoc& doc);

// Reasons a merge is refused: the index of the command layer's text.
namespace MergeReason {
enum : int32_t { None = 0, OnlyRowEnds = 8, NotMultipleCells = 49, CannotMerge = 50 };
}  // namespace MergeReason
struct TMergePlan {
  bool Ok = false;
  int32_t LeftX = 0;
  int32_t RightX = 0;
  int32_t FirstRow = 0;
  int32_t LastRow = 0;
  int32_t Reason = MergeReason::None;
};
// Whether the selection is a rectangle of cells that can become one.
TMergePlan GetMergeCellsPlan(TDoc& doc);
void MergeCells(TDoc& doc);
// Each selected cell becomes `columns` cells of its width, the first taking the remainder.
void SplitCells(TDoc& doc, int32_t columns);
// First into `rows` stacked cells (new rows below, in which the row's other cells continue the
// cells above; a cell a merge continues below uses the rows it spans first), then each into
// columns.
void SplitCells(TDoc& doc, int32_t columns, int32_t rows);
// Applies the document's pending table edit (a new row, or a new column border through the
// table) and clears it; an edit naming rows the table no longer has does nothing.
void ApplyTableBorderEdit(TDoc& doc);
// A paragraph outside the table goes in before the caret's row.
void SplitTable(TDoc& doc);

// Installs the bodies of the table operations with the dispatcher and the recorded steps
// the table queries' normalisation uses.
void RegisterTableEditingBodies();

}  // namespace tessarin
