/*
 * Changes table row formats by exchanging single words of them with a stored list. The constructor
 * compares the rows with their wanted formats and stores only the words that differ; Swap trades
 * those with the rows' own, so the same call applies, undoes and redoes the change. Swap then
 * rescales preferred widths where the table has a fitted width, flags the rows for refitting and
 * leaves a scroll target.
 */
#include "document/model/TRowSubOperations.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "document/editing/TableQueries.h"
#include "document/model/TDoc.h"

namespace tessarin {
namespace {

int32_t Word(const TRowFormat& format, int32_t position) { return RowFormatWord(format, position); }
void SetWord(TRowFormat& format, int32_t position, int32_t value) { SetRowFormatWord(format, position, value); }

// 5000 stands for the whole available width.
constexpr int64_t WholeWidth = 5000;

}  // namespace

TFormatRowsOperation::TFormatRowsOperation(TDoc& doc, TFormatRowsParams params)
    : TSubOperation(doc), FParams(std::move(params)) {
  if (IsTablePar(doc, FParams.Par)) FParams.Par = GetVMergeStartPar(doc, FParams.Par);
  const int32_t rows = int32_t(std::min(FParams.Rows.size(), FParams.NewFormats.size()));
  // Rows and words are appended last to first because Swap reads the records from the end, and so
  // meets them in ascending order. One changed word in row 2 is stored as value, word index, 1, 2:
  // 16 bytes, the least Swap accepts.
  for (int32_t r = rows - 1; r >= 0; --r) {
    const TRowFormat& current = FParams.Rows[size_t(r)]->Format;
    const TRowFormat& wanted = FParams.NewFormats[size_t(r)];
    int32_t pairs = 0;
    for (int32_t w = RowFormatWordCount() - 1; w >= 0; --w) {
      if (Word(current, w) == Word(wanted, w)) continue;
      Stored.AppendInt(Word(wanted, w));
      Stored.AppendInt(w);
      ++pairs;
    }
    if (pairs == 0) continue;
    Stored.AppendInt(pairs);
    Stored.AppendInt(r);
  }
}

void TFormatRowsOperation::Swap() {
  TDoc& doc = Doc();
  doc.MarkLayoutDirty(FParams.Par);
  uint8_t* d = Stored.Data();
  for (int32_t end = Stored.Count(); end >= 16;) {
    const int32_t row = ReadInt32(d + end - 4);
    const int32_t pairs = ReadInt32(d + end - 8);
    end -= 8;
    // A row or count that does not fit ends the loop, since the place of the next record depends
    // on the count.
    if (row < 0 || row >= int32_t(FParams.Rows.size()) || pairs < 0 || pairs * 8 > end) break;
    TRowFormat& format = FParams.Rows[size_t(row)]->Format;
    for (int32_t k = 0; k < pairs; ++k) {
      end -= 8;
      const int32_t position = ReadInt32(d + end + 4);
      if (position < 0 || position >= RowFormatWordCount()) continue;
      const int32_t value = ReadInt32(d + end);
      WriteInt32(d + end, Word(format, position));
      SetWord(format, position, value);
    }
  }

  if (IsTablePar(doc, FParams.Par)) {
    std::vector<TTableRow*> table;
    TDocRange range;
    GetTableRows(doc, FParams.Par, table, range);
    if (!table.empty()) {
      int32_t left = table.front()->Format.LeftEdge;
      for (const TTableRow* row : table) left = std::min(left, row->Format.LeftEdge);
      int32_t width = 0;
      for (const TTableRow* row : table) {
        const int32_t cells = row->Format.ValidCellCount();
        if (cells > 0) width = std::max(width, row->Format.Cells[size_t(cells - 1)].RightEdge - left);
      }
      const int32_t fitted = table.front()->Format.FittedWidth;
      if (fitted != 0) {
        // A table 4500 wide with a fitted width of 9000 gets 2500; rows whose preferred width is 0
        // keep it.
        const int32_t preferred = int32_t(std::llround(double(width) * double(WholeWidth) / double(fitted)));
        for (TTableRow* row : table)
          if (row->Format.PreferredWidth != 0) row->Format.PreferredWidth = preferred;
      }
    }
  }
  // Includes rows for which no difference was stored.
  for (TTableRow* row : FParams.Rows) row->Format.Refit = 1;
  TPostActions& actions = doc.CurrentPostActions();
  // Whenever undo is not running, the redo target applies.
  const bool undoing = doc.HasState(EditState::UndoRunning);
  actions.ScrollX = undoing ? FParams.UndoScrollX : FParams.RedoScrollX;
  actions.ScrollY = undoing ? FParams.UndoScrollY : FParams.RedoScrollY;
  actions.ScrollPos = FParams.Pos;
  ClearTableCache(doc);
  doc.SetState(EditState::ListsDirty, true);
}

}  // namespace tessarin
