// FakeLayoutUpdate.h — a stand-in for layout, painting, caret and window that records what the
// sub-operations and the update after a change ask of it, installed for the length of a test.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "document/model/ILayoutUpdate.h"

namespace tessarin::test {

// Every call is logged as one line ("Paginate 2 9"); answers come from the public fields.
// Installs itself on construction and puts the previous layout back when it goes.
class TFakeLayoutUpdate final : public ILayoutUpdate {
public:
  TFakeLayoutUpdate();
  TFakeLayoutUpdate(const TFakeLayoutUpdate&) = delete;
  TFakeLayoutUpdate& operator=(const TFakeLayoutUpdate&) = delete;
  ~TFakeLayoutUpdate() override;

  // The calls whose name starts with the prefix, in order.
  std::vector<std::string> CallsOf(const std::string& prefix) const;
  int32_t CountOf(const std::string& prefix) const { return int32_t(CallsOf(prefix).size()); }

  std::vector<std::string> Calls;
  // Paragraphs placed on a page (the page of their first line); the others are not placed.
  std::map<int32_t, int32_t> ParPages;
  // Pages that carry note ranges over to the next page.
  std::set<int32_t> NotesCarriedOver;
  std::map<const TField*, int32_t> AreaPages;
  int32_t LastVisible = 0;
  bool RangesVisible = true;
  // LocatePosition sets the page from ParPages, else this.
  int32_t DefaultPage = 0;
  uint32_t Mouse = 0;
  bool Dragging = false;
  // Scroll origin moves that ScrollToCaret makes, to show that a moved view repaints all.
  int32_t ScrollStep = 0;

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
  void Log(std::string line) { Calls.push_back(std::move(line)); }

  ILayoutUpdate* FPrevious;
};

}  // namespace tessarin::test
