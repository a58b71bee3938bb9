// EbookPreparation.h — the temporary changes a book is written from. Pictures that fill a page,
// horizontal lines and page breaks get paragraphs of their own, the cover standing alone is
// scaled to the page, and a table of contents without a bookmark around its start gets one, so
// the package can lead to it. The changes are recorded in one operation that never reaches the
// undo list; it is taken back when the preparation ends, so the document, its undo and redo
// lists and its modified flag are as they were.
#pragma once
#include <memory>

namespace tessarin {

class TDoc;
class TField;
class TFieldIndex;
class TOperation;
struct TDocRange;

// The table of contents that starts first in the document, and its range; nullptr when there is
// none. The book's preparation and its guide both start from it.
const TField* FirstTableOfContents(TFieldIndex& index, TDocRange& range);

class TEbookPreparation {
public:
  explicit TEbookPreparation(TDoc& doc);
  TEbookPreparation(const TEbookPreparation&) = delete;
  TEbookPreparation& operator=(const TEbookPreparation&) = delete;
  // Takes the changes back, also after a failed build.
  ~TEbookPreparation();

  // Makes the changes; a failure half-way leaves them for the destructor to take back.
  void Run();
  bool Changed() const;

private:
  void Begin();
  void SplitParagraphs();
  void SplitAt(int32_t par, int32_t pos);
  void FitCoverToPage();
  void MarkTableOfContents();
  void TakeBack() noexcept;

  TDoc& FDoc;
  std::unique_ptr<TOperation> FOperation;
  bool FOpen = false;  // the operation records
  bool FPaintingHeld = false;
};

}  // namespace tessarin
