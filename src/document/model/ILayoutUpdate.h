// ILayoutUpdate.h — what the sub-operations and the update after a change ask of layout,
// painting, the caret and the document window: the narrow face of the layout subsystem, which
// implements it, installed for the whole program. Tests install a recording fake.
#pragma once
#include <cstdint>

#include "document/model/DocPos.h"

namespace tessarin {

class TDoc;
class TField;

class ILayoutUpdate {
public:
  virtual ~ILayoutUpdate() = default;

  // Paragraph layout and pagination.
  // Breaks the changed paragraph again and either patches its lines into place or marks the
  // pages from its own for pagination again.
  virtual void RelayoutParagraph(TDoc& doc, int32_t par) = 0;
  // Stores each paragraph's index in it from the first one on.
  virtual void RenumberParagraphs(TDoc& doc, int32_t first) = 0;
  // The page of the box that holds the paragraph's first line; UndefValue when the paragraph
  // is not placed.
  virtual int32_t PageOfParagraph(TDoc& doc, int32_t par) = 0;
  // The first page of the page list that shows the area as its header or footer; UndefValue
  // when none does.
  virtual int32_t FirstPageShowingArea(TDoc& doc, const TField& area) = 0;
  // Either of the page's lists of note ranges carried over to the next page is not empty.
  virtual bool PageCarriesNotesOver(TDoc& doc, int32_t page) = 0;
  // Keeps the first keepPages pages and lays out again up to the page upTo.
  virtual void Paginate(TDoc& doc, int32_t keepPages, int32_t upTo) = 0;
  virtual void PaginateAll(TDoc& doc) = 0;
  // Lays out at least up to the page that holds the paragraph.
  virtual void PaginateToParagraph(TDoc& doc, int32_t par) = 0;
  virtual int32_t LastVisiblePage(TDoc& doc) = 0;
  virtual void ArrangePages(TDoc& doc) = 0;

  // The header and footer areas of laid-out pages.
  // The area the page shows as its footer (footer true) or header; nullptr when none.
  virtual TField* PageHeaderFooter(TDoc& doc, int32_t page, bool footer) = 0;
  virtual void ClearEditedHeaderFooter(TDoc& doc, int32_t page) = 0;
  virtual void RelayoutHeaderFooter(TDoc& doc, int32_t page, TField& area) = 0;
  // Paragraph, start offset and line index of the first line of main text or notes on the
  // page.
  virtual TDocPos FirstTextLineStart(TDoc& doc, int32_t page) = 0;

  // Caret and scrolling.
  // Fills the page and line of the position.
  virtual void LocatePosition(TDoc& doc, TDocPos& pos) = 0;
  virtual bool IsRangeVisible(TDoc& doc, const TDocRange& range) = 0;
  // Hides and destroys the window's caret when the window has the focus, and computes caret
  // size and pixel position again.
  virtual void RecalcCaret(TDoc& doc) = 0;
  // Mode 0 just into view, 3 with a fifth of the window width beside the caret, 4 with twice
  // the caret height above and below.
  virtual void ScrollToCaret(TDoc& doc, int32_t mode) = 0;
  // Scrolls the 50 × 50 pixel square whose lower-right corner lies at the point (twips from
  // the screen origin of the box of the line that holds the position) into view; nothing when
  // the position's paragraph is not placed.
  virtual void ScrollToTarget(TDoc& doc, const TDocPos& pos, int32_t x, int32_t y) = 0;
  virtual void SetCaretPos(TDoc& doc, const TDocPos& pos, int32_t flags) = 0;
  virtual void SetCaretAt(TDoc& doc, const TDocPos& pos) = 0;
  // The value that SetCaretPos also clears.
  virtual void ClearCaretTransient(TDoc& doc) = 0;

  // Painting.
  virtual void RepaintAll(TDoc& doc) = 0;
  virtual void RepaintRange(TDoc& doc, const TDocRange& range) = 0;
  // The Spotlight view is shown and its lit range differs from the one last painted.
  virtual bool SpotlightRangeChanged(TDoc& doc) = 0;
  // The Spotlight area is computed again before the next paint.
  virtual void InvalidateSpotlight(TDoc& doc) = 0;

  // The document window.
  virtual void ClearHitTestCaches(TDoc& doc) = 0;
  // Both rulers drop their cached marker state and are drawn again.
  virtual void RefreshRulers(TDoc& doc) = 0;
  // Creates the caret again when the window should show one.
  virtual void RecreateCaretIfShown(TDoc& doc) = 0;
  // The window's mouse-state flags (MouseState below) and whether a ruler drags a marker.
  virtual uint32_t MouseState(TDoc& doc) = 0;
  virtual bool RulerDragging(TDoc& doc) = 0;
};

// The mouse states of the document window that the idle work and the window's own handlers
// wait for.
namespace MouseState {
enum : uint32_t {
  Selecting = 0x00000004,
  DraggingText = 0x00000080,
  DraggingObject = 0x00000200,
  ResizingObject = 0x00000800,
  ColumnSelecting = 0x00001000,
  DraggingMargin = 0x00040000,
  ZoomDragging = 0x00100000,
};
}  // namespace MouseState

// Busy with the mouse: the window's handlers and the idle work do nothing of their own.
constexpr uint32_t MouseOperationMask = 0x141A84;
// A mode that holds the mouse captured; cancelled when the window is told to.
constexpr uint32_t MouseCaptureMask = 0x41A04;

// nullptr when layout is not installed: the sub-operations then drop a changed paragraph's
// lines themselves and nothing is placed, and the update after a change raises TNotAvailable.
ILayoutUpdate* LayoutUpdate();
void SetLayoutUpdate(ILayoutUpdate* layout);

}  // namespace tessarin
