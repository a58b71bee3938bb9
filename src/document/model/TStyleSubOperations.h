// TStyleSubOperations.h — the sub-operation that replaces a document's style sheet and
// restyles the paragraphs whose styles were deleted or changed.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "document/model/TAutoList.h"
#include "document/model/TSubOperation.h"
#include "foundation/TStyleList.h"

namespace tessarin {

class TOperation;

// What a style-list change carries; the sub-operation owns it once created.
struct TFormatStyleListInfo {
  std::unique_ptr<TStyleList> NewStyleList;  // nullptr: only a style is applied
  std::vector<int32_t> Deleted;  // indexes into the document's sheet as it was
  std::vector<int32_t> Changed;
  int32_t StyleIndex = -1;  // a style to redefine from the selection afterwards, -1 none
  bool Redefine = false;
  bool KeepDirectFormatting = false;  // paragraphs of changed styles are not restyled
  std::vector<std::unique_ptr<TAutoList>> EditedLists;
};

// Execute trades the sheets; the first run restyles paragraphs inside a nested operation that
// later runs replay. Swap undoes the nested operation and trades the sheets back.
class TFormatStyleListOperation final : public TSubOperation {
public:
  TFormatStyleListOperation(TDoc& doc, std::unique_ptr<TFormatStyleListInfo> info);
  ~TFormatStyleListOperation() override;
  void Execute() override;
  void Swap() override;

  const TFormatStyleListInfo& Info() const { return *FInfo; }
  // The style index each style of the old sheet was given in the new one; filled by the first
  // run when styles were deleted or changed.
  const std::vector<int32_t>& NewIndexes() const { return FNewIndexes; }

private:
  void TradeSheets();
  void Restyle(const TStyleList& oldSheet);

  std::unique_ptr<TOperation> FNested;
  bool FExecuted = false;
  std::unique_ptr<TFormatStyleListInfo> FInfo;
  std::vector<int32_t> FNewIndexes;
};

}  // namespace tessarin
