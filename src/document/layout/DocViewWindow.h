// DocViewWindow.h — the window of a visible document as the view operations see it: the size
// of its text area, its scroll bars and rulers and how its pixels move. A document window
// implements it beside IDocWindow; the document's view host forwards to it and answers from
// the page arrangement what the arrangement knows.
#pragma once
#include <cstdint>
#include <functional>

#include "document/model/TDocView.h"
#include "document/model/ILayoutUpdate.h"
#include "platform/Geometry.h"

namespace tessarin {

class TDoc;

class IDocViewWindow {
public:
  virtual ~IDocViewWindow() = default;
  // The text area; with remeasure the rulers and bars are laid out again first.
  virtual TPixelSize TextAreaSize(bool remeasure) = 0;
  virtual bool WhiteSpaceHidden() = 0;
  virtual void ZoomChanged() = 0;
  // Moves the text area's pixels by the difference; what comes into view is painted.
  virtual void ScrollWindow(int32_t dx, int32_t dy) = 0;
  virtual void SetScrollBars(TPoint origin) = 0;
  virtual void RefreshRulers() = 0;
  virtual void AdjustRulersAndScrollBars() = 0;
  virtual void RemeasureWindow() = 0;
  virtual void RefreshMainWindow() = 0;
  // The mouse states of the window (ILayoutUpdate.h MouseState) and a ruler drag.
  virtual uint32_t MouseStates() = 0;
  virtual bool RulerDragging() = 0;
  virtual void ClearHitTestCaches() = 0;
};

// The document's window when it has one that shows the view, else nullptr.
IDocViewWindow* ViewWindowOf(const TDoc& doc);

// Documents shown side by side with synchronized scrolling: a document's partner (nullptr when
// it scrolls alone) and whether its own scrolling moves the partner. The main window sets them.
struct TSyncScrollHooks {
  std::function<TDoc*(const TDoc&)> Partner;
  std::function<bool(const TDoc&)> Leads;
};
TSyncScrollHooks& SyncScrollHooks();

// The page most in view and the page rectangle, from the document's page arrangement and the
// window's text area height; UndefValue when there are no pages.
int32_t CurrentViewPage(TDoc& doc, int32_t textAreaHeight);

// The view services of documents shown in windows, for the update after a change: painting,
// visible pages, rulers and the window's mouse state. The caret services pass them on; the
// calls that belong to layout itself never come this way.
class TDocViewServices final : public ILayoutUpdate {
public:
  int32_t LastVisiblePage(TDoc& doc) override;
  void ArrangePages(TDoc& doc) override;
  void RepaintAll(TDoc& doc) override;
  void RepaintRange(TDoc& doc, const TDocRange& range) override;
  bool SpotlightRangeChanged(TDoc& doc) override;
  void InvalidateSpotlight(TDoc& doc) override;
  void ClearHitTestCaches(TDoc& doc) override;
  void RefreshRulers(TDoc& doc) override;
  uint32_t MouseState(TDoc& doc) override;
  bool RulerDragging(TDoc& doc) override;

  void RelayoutParagraph(TDoc&, int32_t) override { NotHere(); }
  void RenumberParagraphs(TDoc&, int32_t) override { NotHere(); }
  int32_t PageOfParagraph(TDoc&, int32_t) override { NotHere(); }
  int32_t FirstPageShowingArea(TDoc&, const TField&) override { NotHere(); }
  bool PageCarriesNotesOver(TDoc&, int32_t) override { NotHere(); }
  void Paginate(TDoc&, int32_t, int32_t) override { NotHere(); }
  void PaginateAll(TDoc&) override { NotHere(); }
  void PaginateToParagraph(TDoc&, int32_t) override { NotHere(); }
  TField* PageHeaderFooter(TDoc&, int32_t, bool) override { NotHere(); }
  void ClearEditedHeaderFooter(TDoc&, int32_t) override { NotHere(); }
  void RelayoutHeaderFooter(TDoc&, int32_t, TField&) override { NotHere(); }
  TDocPos FirstTextLineStart(TDoc&, int32_t) override { NotHere(); }
  void LocatePosition(TDoc&, TDocPos&) override { NotHere(); }
  bool IsRangeVisible(TDoc&, const TDocRange&) override { NotHere(); }
  void RecalcCaret(TDoc&) override { NotHere(); }
  void ScrollToCaret(TDoc&, int32_t) override { NotHere(); }
  void ScrollToTarget(TDoc&, const TDocPos&, int32_t, int32_t) override { NotHere(); }
  void SetCaretPos(TDoc&, const TDocPos&, int32_t) override { NotHere(); }
  void SetCaretAt(TDoc&, const TDocPos&) override { NotHere(); }
  void ClearCaretTransient(TDoc&) override { NotHere(); }
  void RecreateCaretIfShown(TDoc&) override { NotHere(); }

private:
  // Layout and the caret answer these before they reach the view.
  [[noreturn]] static void NotHere();
};

}  // namespace tessarin
