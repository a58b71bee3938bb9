// RulerHost.h — what a ruler asks of the document window that owns it. The window implements it;
// tests give a fake.
#pragma once
#include <cstdint>

#include "document/layout/RulerModel.h"

namespace tessarin {

class TDoc;

class IRulerHost {
public:
  virtual ~IRulerHost() = default;
  // The window and its document are linked; until then a ruler paints nothing.
  virtual bool RulerWindowReady() = 0;
  // While the document's painting is suspended a ruler only asks to be repainted later.
  virtual bool RulerPaintingSuspended() = 0;
  virtual void MarkRulerRepaintPending() = 0;
  // The values the ruler shows, read from the document at the caret.
  virtual TRulerModel BuildRulerModel(bool vertical) = 0;
  // A mouse operation of the window or of a ruler is under way (no tab preview then).
  virtual bool MouseOperationRunning() = 0;
  // The document a finished ruler drag changes (nullptr: none, and a drag changes nothing).
  virtual TDoc* RulerDocument() { return nullptr; }
  // Ends the window's own mouse operations, as a ruler press and release do.
  virtual void CancelWindowMouse() {}
  // A marker is no longer held: the window's caret, kept away while it was, may show again.
  virtual void RulerDragEnded() {}
  // The mouse holding a marker is at (x, y) in the ruler's pixels: beyond the ruler's ends the
  // window scrolls the document that way until it comes back.
  virtual void RulerDragAt(bool vertical, int32_t x, int32_t y) {
    (void)vertical;
    (void)x;
    (void)y;
  }
  // A double click runs the dialog that belongs to the ruler part; the Tabs dialog gets the tab
  // stop to show as its parameter.
  virtual void RunRulerCommand(int32_t) {}
  virtual void RunRulerCommand(int32_t, int32_t) {}
};

}  // namespace tessarin
