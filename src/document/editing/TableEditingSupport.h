// TableEditingSupport.h — the steps the table operations share: building the content of new
// rows, recording row formats, deleting and splitting paragraphs inside tables, and placing the
// caret afterwards. Only the table editing files include it.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "document/editing/TableEditing.h"
#include "document/model/DocPos.h"
#include "foundation/FormatRecords.h"
#include "document/model/TTableRow.h"
#include "foundation/UndefValue.h"

namespace tessarin {

class TDoc;
class TMemory;
class TTagObject;

namespace tableedit {

int32_t ParLength(const TDoc& doc, int32_t par);
// Edges within a few twips count as the same column edge.
bool NearlySame(int32_t a, int32_t b);
bool IsContinuation(const TCellRecord& cell);
void ClearMergeFlags(TRowFormat& format);
int32_t CellLeftEdge(const TRowFormat& format, int32_t cell);
// The caret and the selection after the change, for the update that follows it.
void PlaceCaret(TDoc& doc, const TDocPos& pos);
// Selects the ranges, in document order, with the caret at the start of the first; with none
// only the caret is placed.
void SelectRanges(TDoc& doc, const TDocPos& caret, const std::vector<TDocRange>& ranges);
// Format tags that turn the default character format into the given one.
void AppendCharFormat(TMemory& content, const TCharFormat& format);
TParFormat CellParFormat(TParFormat format);
TParFormat RowEndParFormat();

// The formats of one new cell paragraph.
struct TNewCell {
  TCharFormat CharFormat;
  TParFormat ParFormat;
};
// Inserts content of whole paragraphs; the format at the caret stays free to follow the text
// the operation places the caret in.
void InsertTableFragment(TDoc& doc, const TMemory& content, const TDocPos& pos, int32_t flags, int32_t parBreaks,
                         std::vector<std::unique_ptr<TTagObject>> adopted);
// The content of one new row of empty cells; the row object goes to adopted. Answers the
// number of paragraphs the row adds.
int32_t AppendRowContent(TMemory& content, const TRowFormat& format, const std::vector<TNewCell>& cells,
                         const TNewCell& rowEnd, std::vector<std::unique_ptr<TTagObject>>& adopted);
void InsertRowsContent(TDoc& doc, const TDocPos& pos, const TMemory& content, int32_t parBreaks,
                       std::vector<std::unique_ptr<TTagObject>> adopted);
// Deletes whole paragraphs first..last.
void DeletePars(TDoc& doc, int32_t first, int32_t last);
// Records the new formats of the rows as one change; nothing when none differs.
void RecordRowFormats(TDoc& doc, std::vector<TTableRow*> rows, std::vector<TRowFormat> formats, int32_t par);
int32_t RowIndexOf(const std::vector<TRowParSpan>& rows, int32_t par);
// Inserts count rows copying the reference row before the paragraph, or behind the table
// when before is -1; answers the first new paragraph.
int32_t AddRows(TDoc& doc, const TRowParSpan& reference, int32_t before, int32_t tableLast, int32_t count);
int32_t SelectionStartPar(const TDoc& doc);
// The rows that hold selected cells, or the caret's row, as indexes into rows.
std::vector<int32_t> SelectedRowIndexes(TDoc& doc, const std::vector<TRowParSpan>& rows);
// Splits the paragraph at the position with a paragraph mark; the first half keeps the
// paragraph's format.
void InsertParMark(TDoc& doc, const TDocPos& pos);
// Records the paragraphs' formats as cell paragraphs: in a table, with the keep and page-break
// values cleared.
void FormatAsCellPars(TDoc& doc, int32_t first, int32_t last, bool inTable, int32_t tabTable = UndefValue);
// The paragraphs of cell `index` of the row.
TDocRange CellParRange(const TDoc& doc, const TRowParSpan& row, int32_t index);

}  // namespace tableedit
}  // namespace tessarin
