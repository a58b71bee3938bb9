// TableEditing.h — the operations that change a table's shape and move between its cells:
// Tab and Shift+Tab, inserting and deleting rows, columns and cells, inserting tables and
// converting between tables and text. Each recorded one runs inside the operation the
// dispatcher opened, so one undo step takes it back whole.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "document/model/DocPos.h"
#include "document/model/FormatRecords.h"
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
struct TTableRowSpan {
  int32_t First = 0;
  int32_t Last = 0;
  TTableRow* Row = nullptr;
};
// The rows of the table holding the paragraph, top to bottom; empty outside a table.
std::vector<TTableRowSpan> GetTableRowSpans(TDoc& doc, int32_t par);
// The first paragraph of every cell of the row (not its row end).
std::vector<int32_t> GetRowCellPars(const TDoc& doc, const TTableRowSpan& row);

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

// Installs the bodies of the table operations with the dispatcher and the recorded steps
// the table queries' normalisation uses.
void RegisterTableEditingBodies();

}  // namespace tessarin
