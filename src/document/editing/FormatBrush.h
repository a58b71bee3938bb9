// FormatBrush.h — the formats the Format Brush picked up, and applying them to the selection.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/FormatRecords.h"
#include "document/model/TTableRow.h"

namespace tessarin {

class TDoc;

// Filled by the command that picks formatting up.
struct TFormatBrush {
  std::string StyleName;  // display name of a style; empty when the brush carries formats
  TCharFormat CharFormat = UndefCharFormat();
  TParFormat ParFormat = UndefParFormat();  // all unset: no paragraph format
  int32_t TableSelectionKind = 0;  // at pick-up: 0 other, 1 whole columns, 2 whole rows, 3 whole table
  // One block per picked-up row, whose cells are only the picked-up cells of that row.
  std::vector<TRowFormat> Rows;
};

// The program's one brush.
TFormatBrush& FormatBrush();

// Inside an open operation. A brush with a style name applies that style (nothing when the
// document has no style of that name); otherwise its character format goes to the selection
// and its paragraph format, when it has one, to the selected paragraphs (the caret's without a
// selection). Picked-up rows format the selected rows of one table: extra target rows repeat the
// last brush row and extra cells the last brush cell; edges and merges are never copied.
void ApplyFormatBrush(TDoc& doc, const TFormatBrush& brush);

void RegisterFormatBrushBody();

}  // namespace tessarin
