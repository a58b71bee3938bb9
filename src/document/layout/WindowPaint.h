// WindowPaint.h — what painting a document's window asks of the window, the document
// dispatcher and the box painter, and the regions one paint collects while it runs. TDoc::Paint
// and TDoc::Repaint are the entries (WindowPaint.cpp).
#pragma once
#include <cstdint>

#include "document/layout/WindowPaintRegion.h"
#include "document/model/DocPos.h"
#include "platform/Geometry.h"

namespace tessarin {

class ICanvas;
class TCompoundFragment;
class TDoc;
class TPage;
struct TBitmap32;

// Document state flags the window painter reads or sets; the others it uses are named where
// they belong.
namespace WindowPaintState {
enum : uint8_t {
  FirstPageOnly = 19,
  SpotlightBandAlways = 154,     // the band is worked out even without dimming or blurring
  SpotlightInCaretColumn = 164,  // the band was limited to the caret's column
  WindowPainted = 75,
};
}  // namespace WindowPaintState

// The Spotlight settings' bits the painter reads besides blurring and dimming.
namespace SpotlightSetting {
enum : uint16_t { CurrentParagraph = 0x20, CentreVertically = 0x40 };
}  // namespace SpotlightSetting

// Set while the Spotlight settings dialog is open: the documents behind it are painted without
// the Spotlight effects, which its sample shows instead.
bool& NoSpotlightEffects();

// The document window and the document dispatcher as the painter sees them. The program
// installs it; tests install a fake.
class IWindowPaintHost {
public:
  virtual ~IWindowPaintHost() = default;
  // A document without a window has nothing to paint unless it is drawn for output.
  virtual bool HasWindow(TDoc& doc) = 0;
  // The text area in window pixels; the off-screen bitmap uses the same coordinates.
  virtual TRect TextArea(TDoc& doc) = 0;
  virtual bool HasFocus(TDoc& doc) = 0;
  virtual void HideCaret(TDoc& doc) = 0;
  // Removes transient feedback (drag marks, tracking frames) before the pixels change.
  virtual void CancelFeedback(TDoc& doc) = 0;
  virtual void MarkCaretToShow(TDoc& doc) = 0;
  virtual void ShowCaret(TDoc& doc) = 0;
  // Copies the rectangle of the painted bitmap to the same place in the window.
  virtual void CopyToWindow(TDoc& doc, const TBitmap32& bitmap, const TRect& rect) = 0;
  virtual void UpdateRulers(TDoc& doc) = 0;
  // The dispatcher: previews paint their pages plainly, without borders.
  virtual bool PreviewPainting() = 0;
  virtual bool IsOpenDocument(TDoc& doc) = 0;
  virtual void ApplyViewOptions(TDoc& doc) = 0;
  // nullptr when no document is active.
  virtual TDoc* ActiveDocument() = 0;
  // The main window refreshes its commands later, or at once.
  virtual void MarkMainWindowRefresh() = 0;
  virtual void RefreshMainWindow() = 0;
  virtual bool SpotlightSettingsOpen() = 0;
};

// Borrowed; nullptr uninstalls. A window paint without a host throws TNotAvailable.
IWindowPaintHost& WindowPaintHost();
void SetWindowPaintHost(IWindowPaintHost* host);

// Paints one laid-out page, its top-left corner at (left, top) of the canvas; with a fragment
// only the lines near its ranges, adding their area to the fragment repaint region.
class IPagePainter {
public:
  virtual ~IPagePainter() = default;
  virtual void PaintPage(TPage& page, ICanvas& canvas, int32_t left, int32_t top, TCompoundFragment* fragment) = 0;
  // Adds to the fragment repaint region what PaintPage would add for the fragment, painting
  // nothing, so that the paint prepares only those pixels; false when the painter cannot tell,
  // and the whole page is then prepared.
  virtual bool CollectFragmentArea(TPage& /*page*/, ICanvas& /*canvas*/, int32_t /*left*/, int32_t /*top*/,
                                   TCompoundFragment& /*fragment*/) {
    return false;
  }
};
// The installed painter, else the box painter (TBox::Paint). Borrowed; nullptr uninstalls.
IPagePainter& PagePainter();
void SetPagePainter(IPagePainter* painter);

// True from the start to the end of any paint: a paint asked for meanwhile does nothing.
bool WindowPaintRunning();

// Limits the document's next paint to the region instead of its whole text area.
void SetNextPaintRegion(TDoc& doc, const TPaintRegion& region);
// Adds the rectangle to the region the document's next paint is limited to.
void AddToNextPaintRegion(TDoc& doc, const TRect& rect);

// What the painters of lines and boxes tell the paint in progress. Outside a paint of the
// document every rectangle touches and additions are dropped.
bool TouchesPaintRegion(TDoc& doc, const TRect& rect);
// pass is a LayerPass value (SelectionLayers.h).
void AddToLayerRegion(TDoc& doc, int32_t pass, const TRect& rect);
// Only a fragment paint collects the area of its repainted lines.
void AddToFragmentRepaintRegion(TDoc& doc, const TRect& rect);

// The Spotlight band in window pixels for the range as the document is laid out, scrolled and
// placed in a text area; false when the range's ends are not laid out or the range crosses
// columns in a way the band cannot show. May set WindowPaintState::SpotlightInCaretColumn.
bool ComputeSpotlightBand(TDoc& doc, const TDocRange& range, const TRect& textArea, TRect& band);

}  // namespace tessarin
