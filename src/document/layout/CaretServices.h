// CaretServices.h — the caret and scrolling part of the view services that the update after a
// change calls (ILayoutUpdate): answered by the document's caret members, while painting and
// the document window's own calls go on to the services given at construction, for a document
// that has a window.
#pragma once
#include <cstdint>

#include "document/model/ILayoutUpdate.h"

namespace tessarin {

class TCaretServices final : public ILayoutUpdate {
public:
  // next answers painting, the window and layout; nullptr: those raise TNotAvailable, except
  // the painting and window calls for a document without a window, answered below.
  explicit TCaretServices(ILayoutUpdate* next) : FNext(next) {}

  void LocatePosition(TDoc& doc, TDocPos& pos) override;
  bool IsRangeVisible(TDoc& doc, const TDocRange& range) override;
  void RecalcCaret(TDoc& doc) override;
  void ScrollToCaret(TDoc& doc, int32_t mode) override;
  void ScrollToTarget(TDoc& doc, const TDocPos& pos, int32_t x, int32_t y) override;
  void SetCaretPos(TDoc& doc, const TDocPos& pos, int32_t flags) override;
  void SetCaretAt(TDoc& doc, const TDocPos& pos) override;
  void ClearCaretTransient(TDoc& doc) override;
  void RecreateCaretIfShown(TDoc& doc) override;

  void RelayoutParagraph(TDoc& doc, int32_t par) override { Next("layout").RelayoutParagraph(doc, par); }
  void RenumberParagraphs(TDoc& doc, int32_t first) override { Next("layout").RenumberParagraphs(doc, first); }
  int32_t PageOfParagraph(TDoc& doc, int32_t par) override { return Next("layout").PageOfParagraph(doc, par); }
  int32_t FirstPageShowingArea(TDoc& doc, const TField& area) override {
    return Next("layout").FirstPageShowingArea(doc, area);
  }
  bool PageCarriesNotesOver(TDoc& doc, int32_t page) override { return Next("layout").PageCarriesNotesOver(doc, page); }
  void Paginate(TDoc& doc, int32_t keepPages, int32_t upTo) override { Next("layout").Paginate(doc, keepPages, upTo); }
  void PaginateAll(TDoc& doc) override { Next("layout").PaginateAll(doc); }
  void PaginateToParagraph(TDoc& doc, int32_t par) override { Next("layout").PaginateToParagraph(doc, par); }
  int32_t LastVisiblePage(TDoc& doc) override;
  void ArrangePages(TDoc& doc) override { Next("page arrangement").ArrangePages(doc); }
  TField* PageHeaderFooter(TDoc& doc, int32_t page, bool footer) override {
    return Next("layout").PageHeaderFooter(doc, page, footer);
  }
  void ClearEditedHeaderFooter(TDoc& doc, int32_t page) override { Next("layout").ClearEditedHeaderFooter(doc, page); }
  void RelayoutHeaderFooter(TDoc& doc, int32_t page, TField& area) override {
    Next("layout").RelayoutHeaderFooter(doc, page, area);
  }
  TDocPos FirstTextLineStart(TDoc& doc, int32_t page) override { return Next("layout").FirstTextLineStart(doc, page); }
  // A document without a window has nothing on screen: no page is visible (-1), nothing is
  // painted, and there are no hit-test caches, rulers or mouse to ask.
  void RepaintAll(TDoc& doc) override;
  void RepaintRange(TDoc& doc, const TDocRange& range) override;
  bool SpotlightRangeChanged(TDoc& doc) override;
  void InvalidateSpotlight(TDoc& doc) override;
  void ClearHitTestCaches(TDoc& doc) override;
  void RefreshRulers(TDoc& doc) override;
  uint32_t MouseState(TDoc& doc) override;
  bool RulerDragging(TDoc& doc) override;

private:
  ILayoutUpdate& Next(const char* service);
  // The next services for a document shown in a window; nullptr for one without a window.
  ILayoutUpdate* OnScreen(TDoc& doc, const char* service);

  ILayoutUpdate* FNext;
};

}  // namespace tessarin
