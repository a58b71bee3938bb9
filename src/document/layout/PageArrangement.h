// PageArrangement.h — a document's laid-out pages placed in its window: the facts the
// arrangement takes from the window and the options, pixel rectangles for the pages, the
// view's extent and scroll origin, and the scroll bars.
#pragma once
#include <cstdint>

namespace tessarin {

class IDocViewHost;
class TBox;
class TDoc;
class TDocView;
struct TDraftTextArea;

// The program options arrangement reads.
struct TArrangeOptions {
  bool CenteredDraft = false;    // "Centered Draft &view"
  bool CenterSpotlight = false;  // "Center spotlight vertically"
  int32_t ScreenHeight = 0;      // pixels
};

// Lays the pages out in the window the host stands for and keeps the result in the document
// (TDoc::PageArrangement). With white space hidden the header and footer areas leave the
// pages until they are laid out again.
void ArrangeDocPages(TDoc& doc, IDocViewHost& host, const TArrangeOptions& options);

// The text area of the Draft views, cached in the view until a change invalidates it; a
// change of the values sets the draft-area-changed state. Draft wrapped to the window asks
// the window for its width.
TDraftTextArea GetDraftTextArea(TDoc& doc);

// The pixel rectangles and insets of the box and every box below it at the view's zoom; right
// and bottom stay within the parent's pixel size.
void CalcPixelRects(TBox& box, const TDocView& view);

}  // namespace tessarin
