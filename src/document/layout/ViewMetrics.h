// ViewMetrics.h — where the laid-out pages stand in the document window: pages per row, each
// page's pixel rectangle in the scrollable view, the view's extent and the scroll bars; and
// the small view computations around it (mirrored margins, the Draft text area, the display
// font, how a scroll moves the window).
#pragma once
#include <cstdint>
#include <vector>

#include "document/model/TDocView.h"
#include "platform/Geometry.h"

namespace tessarin {

struct TCharFormat;
struct TPageParams;
class ITextMeasurer;
class TObjectRegistry;

// What arrangement reads of one laid-out page. Content is the page's child boxes other than
// the header and footer areas (which arrangement drops with white space hidden); its top and
// bottom are the inner edges (inside the boxes' insets), in twips from the page top.
struct TArrangedPageInfo {
  int32_t WidthPx = 0;  // at the current zoom
  int32_t HeightTwips = 0;
  bool HasContent = false;
  int32_t ContentTop = 0;
  int32_t ContentBottom = 0;
};

struct TArrangeInput {
  TPixelSize TextArea;  // the window's text area
  bool WhiteSpaceHidden = false;
  bool CenteredDraft = false;  // the "Centered Draft &view" option
  bool FirstParInTable = false;
  bool PaginationComplete = false;
  int32_t ScreenHeight = 0;  // for Spotlight centred vertically
  bool CenterSpotlight = false;  // the "Center spotlight vertically" option
  TPixelSize OldExtent;          // the view extent before this arrangement
  TPoint ScrollOrigin;
  int32_t FirstSectionPageHeightPx = 0;  // zoomed; the slot height while no page is laid out
  int32_t DraftLeft = 0;                 // the Draft text area, twips
  int32_t DraftWidth = 0;
  std::vector<TArrangedPageInfo> Pages;
};

// The result: the caller gives the pages their rectangles, moves each page's child boxes up by
// its hidden top, and stores the rest in the view.
struct TPageArrangement {
  int32_t PagesPerRow = 1;
  bool LeadingEmptySlot = false;  // two pages per row with page 1 on the right
  TPixelSize Extent;
  std::vector<TRect> PageRects;      // one per laid-out page
  std::vector<int32_t> HiddenTopPx;  // one per laid-out page: the part above the shown slot
  // Slots beyond the laid-out pages, estimated from the last page, in slot order.
  int32_t FirstPlaceholderSlot = 0;
  std::vector<TRect> PlaceholderRects;
  std::vector<int32_t> RowTops;
  TPoint ScrollOrigin;
  int32_t HorzScrollPage = 0;
  int32_t VertScrollPage = 0;
};

// Lays the pages out in the view of the given mode and zoom. W and H (the largest page at the
// current zoom) come from the view's page metrics.
TPageArrangement ArrangePageSlots(const TDocView& view, const TArrangeInput& input);

struct TMirroredMargins {
  int32_t Left = 0;  // twips
  int32_t Right = 0;
  int32_t LeftPx = 0;  // at the current zoom
  int32_t RightPx = 0;
};
// The margins of a page; exchanged on an odd page index (an even page number) when the page
// parameters have mirror margins.
TMirroredMargins GetMirroredMargins(const TPageParams& params, int32_t pageIndex);

// The Draft views' left margin in pixels before GUI scaling: room for the style-name strip's
// 24 pixels and half of its 9-pixel gap.
constexpr int32_t DraftMarginPixels = 24 + 9 / 2;

struct TDraftTextArea {
  int32_t Left = 0;  // twips
  int32_t Width = 0;
  friend bool operator==(const TDraftTextArea&, const TDraftTextArea&) = default;
};
// The widths the Draft text area must hold outside Draft wrapped to the window, in twips.
struct TDraftWidths {
  int32_t TextWidth = 0;    // the widest text width of the sections' page sections
  int32_t TableWidth = 0;   // the widest table, leftmost row edge to rightmost
  int32_t ObjectWidth = 0;  // the widest embedded object, scaled
};
TDraftTextArea ComputeDraftTextArea(const TDocView& view, int32_t textAreaWidthPx, const TDraftWidths& widths);
// The widest object of the registry, its width scaled by its horizontal scale, in twips.
int32_t WidestObjectWidth(TObjectRegistry& objects);

// A scroll by less than 17/20 of the window's extent in that direction moves the window
// content; a larger one repaints the whole window.
bool ScrollMovesContent(int32_t distance, int32_t windowExtent);

namespace DisplayFontFlags {
enum : int32_t { Zoomed = 1, Kerning = 2, Script = 4, SmallCaps = 8, SelectIntoDc = 16 };
}  // namespace DisplayFontFlags

struct TDisplayFontMetrics {
  int32_t Ascent = 0;
  int32_t Descent = 0;
};
// Makes the screen font of the format current on the measuring context (the font manager's
// current font) and answers the ascent and descent of the full-size font; with Script the
// reduced super- or subscript font is current afterwards, with Kerning the format's kerning
// pairs when its size reaches the threshold.
TDisplayFontMetrics SelectDisplayFont(const TDocView& view, bool isPreview, const TCharFormat& format,
                                      int32_t flags, ITextMeasurer& dc);

}  // namespace tessarin
