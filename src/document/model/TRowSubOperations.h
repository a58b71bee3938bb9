// TRowSubOperations.h — the sub-operation that changes the formats of table rows and cells,
// storing only the values that differ.
#pragma once
#include <cstdint>
#include <vector>

#include "document/model/DocPos.h"
#include "document/model/TSubOperation.h"
#include "document/model/TTableRow.h"
#include "foundation/TMemory.h"

namespace tessarin {

// What the creator of a row change gives.
struct TFormatRowsParams {
  std::vector<TTableRow*> Rows;         // borrowed from the document
  std::vector<TRowFormat> NewFormats;   // one per row, in the order of Rows
  int32_t ParValue = UndefValue;        // a paragraph-format value the creator applies first
  int32_t Par = 0;
  int32_t UndoScrollX = 0;
  int32_t UndoScrollY = 0;
  int32_t RedoScrollX = 0;
  int32_t RedoScrollY = 0;
  TDocPos Pos;
};

// A row format is read as a run of 32-bit words. Stored, from the start: per row (last row
// first) the pairs (value, word position) of every word that differs, last position first,
// then (pair count, row index); Swap reads it from its end.
class TFormatRowsOperation final : public TSubOperation {
public:
  TFormatRowsOperation(TDoc& doc, TFormatRowsParams params);
  void Swap() override;

  const TFormatRowsParams& Params() const { return FParams; }
  TMemory Stored;

private:
  TFormatRowsParams FParams;
};

}  // namespace tessarin
