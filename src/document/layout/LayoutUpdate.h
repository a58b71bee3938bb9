// LayoutUpdate.h — the layout subsystem's side of the update after a change: re-breaking a
// changed paragraph, patching its lines into place when its line count stays, and paginating
// again from the page a change names. Caret, scrolling, painting and the window belong to
// other parts; their calls go to the view services given at construction.
#pragma once
#include <cstdint>

#include "document/model/ILayoutUpdate.h"

namespace tessarin {

class TLayoutUpdate final : public ILayoutUpdate {
public:
  // viewServices answers the caret, scrolling, painting and window calls; nullptr: those
  // raise TNotAvailable.
  explicit TLayoutUpdate(ILayoutUpdate* viewServices) : FView(viewServices) {}

  void RelayoutParagraph(TDoc& doc, int32_t par) override;
  void RenumberParagraphs(TDoc& doc, int32_t first) override;
  int32_t PageOfParagraph(TDoc& doc, int32_t par) override;
  int32_t FirstPageShowingArea(TDoc& doc, const TField& area) override;
  bool PageCarriesNotesOver(TDoc& doc, int32_t page) override;
  void Paginate(TDoc& doc, int32_t keepPages, int32_t upTo) override;
  void PaginateAll(TDoc& doc) override;
  void PaginateToParagraph(TDoc& doc, int32_t par) override;
  int32_t LastVisiblePage(TDoc& doc) override;
  void ArrangePages(TDoc& doc) override;

  TField* PageHeaderFooter(TDoc& doc, int32_t page, bool footer) override;
  void ClearEditedHeaderFooter(TDoc& doc, int32_t page) override;
  void RelayoutHeaderFooter(TDoc& doc, int32_t page, TField& area) override;
  TDocPos FirstTextLineStart(TDoc& doc, int32_t page) override;

  void LocatePosition(TDoc& doc, TDocPos& pos) override;
  bool IsRangeVisible(TDoc& doc, const TDocRange& range) override;
  void RecalcCaret(TDoc& doc) override;
  void ScrollToCaret(TDoc& doc, int32_t mode) override;
  void ScrollToTarget(TDoc& doc, const TDocPos& pos, int32_t x, int32_t y) override;
  void SetCaretPos(TDoc& doc, const TDocPos& pos, int32_t flags) override;
  void SetCaretAt(TDoc& doc, const TDocPos& pos) override;
  void ClearCaretTransient(TDoc& doc) override;

  void RepaintAll(TDoc& doc) override;
  void RepaintRange(TDoc& doc, const TDocRange& range) override;
  bool SpotlightRangeChanged(TDoc& doc) override;
  void InvalidateSpotlight(TDoc& doc) override;

  void ClearHitTestCaches(TDoc& doc) override;
  void RefreshRulers(TDoc& doc) override;
  void RecreateCaretIfShown(TDoc& doc) override;
  uint32_t MouseState(TDoc& doc) override;
  bool RulerDragging(TDoc& doc) override;

private:
  ILayoutUpdate& View(const char* service);

  ILayoutUpdate* FView;
};

// Installs the box tree as line breaking's slot keeper and a TLayoutUpdate over the view
// services as the program's post-change layout; the previous layout is handed back.
ILayoutUpdate* InstallLayoutUpdate(TLayoutUpdate& layout);

}  // namespace tessarin
