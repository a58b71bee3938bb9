// QuietServices.h — window and view services that do nothing, so benchmarks measure only the
// engine work they name.
#pragma once
#include <memory>

#include "document/layout/LinePaint.h"
#include "document/model/DocServices.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDoc.h"

namespace tessarin::bench {

// Every call answers "nothing here"; a benchmark overrides what it needs to be real.
class TQuietLayoutUpdate : public ILayoutUpdate {
public:
  // Builds no lines. A benchmark whose engine code reads a paragraph's lines must override this,
  // as the search benchmarks do with a call to RebuildLines.
  void RelayoutParagraph(TDoc&, int32_t) override {}
  void RenumberParagraphs(TDoc&, int32_t) override {}
  // UndefValue rather than 0, so the answer names no page.
  int32_t PageOfParagraph(TDoc&, int32_t) override { return UndefValue; }
  int32_t FirstPageShowingArea(TDoc&, const TField&) override { return UndefValue; }
  bool PageCarriesNotesOver(TDoc&, int32_t) override { return false; }
  void Paginate(TDoc&, int32_t, int32_t) override {}
  void PaginateAll(TDoc&) override {}
  void PaginateToParagraph(TDoc&, int32_t) override {}
  int32_t LastVisiblePage(TDoc&) override { return 0; }
  void ArrangePages(TDoc&) override {}
  // A caller has to cope with nullptr here, and so has no field from this call to hand to
  // RelayoutHeaderFooter, which takes a reference.
  TField* PageHeaderFooter(TDoc&, int32_t, bool) override { return nullptr; }
  void ClearEditedHeaderFooter(TDoc&, int32_t) override {}
  void RelayoutHeaderFooter(TDoc&, int32_t, TField&) override {}
  TDocPos FirstTextLineStart(TDoc&, int32_t) override { return {}; }
  // The position comes in by reference and goes back untouched, so the caller reads its own values
  // again.
  void LocatePosition(TDoc&, TDocPos&) override {}
  // Unlike the other yes-or-no answers of this class this one is true: every range counts as
  // visible, whatever the document.
  bool IsRangeVisible(TDoc&, const TDocRange&) override { return true; }
  void RecalcCaret(TDoc&) override {}
  void ScrollToCaret(TDoc&, int32_t) override {}
  void ScrollToTarget(TDoc&, const TDocPos&, int32_t, int32_t) override {}
  void SetCaretPos(TDoc&, const TDocPos&, int32_t) override {}
  void SetCaretAt(TDoc&, const TDocPos&) override {}
  void ClearCaretTransient(TDoc&) override {}
  void RepaintAll(TDoc&) override {}
  void RepaintRange(TDoc&, const TDocRange&) override {}
  bool SpotlightRangeChanged(TDoc&) override { return false; }
  void InvalidateSpotlight(TDoc&) override {}
  void ClearHitTestCaches(TDoc&) override {}
  void RefreshRulers(TDoc&) override {}
  void RecreateCaretIfShown(TDoc&) override {}
  uint32_t MouseState(TDoc&) override { return 0; }
  bool RulerDragging(TDoc&) override { return false; }
};

// Deletes itself when closed, so it must live on the heap, and an owner holding it in a unique_ptr
// must release the pointer before calling DetachAndClose, or it is deleted twice.
class TQuietWindow final : public IDocWindow {
public:
  void DetachAndClose() override { delete this; }
};

// Keeps no state, and its windows hold no pointer back to it, so it can be a local that is gone
// before the documents made with it.
class TQuietWindows final : public IDocWindowFactory {
public:
  std::unique_ptr<IDocWindow> CreateDocWindow(TDoc&) override { return std::make_unique<TQuietWindow>(); }
};

// Spelling that is switched off, so painting benchmarks draw no marks and check nothing.
class TNoSpelling final : public ILineSpelling {
public:
  bool CheckAsYouType() override { return false; }
  bool UnderlineMisspellings() override { return false; }
  bool BackgroundFlag() override { return false; }
  // A constant, so a caller that compares generations sees no change.
  int32_t Generation() override { return 0; }
  // True for every document, and it stays true because RunSpellcheck changes nothing.
  bool InitialState(TDoc&) override { return true; }
  void RunSpellcheck(TDoc&, int32_t, const TDocRange&) override {}
  bool TakeSpellingChanged(TDoc&) override { return false; }
  void RefreshMainWindow() override {}
};

}  // namespace tessarin::bench
