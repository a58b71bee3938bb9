// ProgressCursor.h — the wait cursor of a short busy time, and giving the document window under
// the mouse its own cursor back once the program is idle again.
#pragma once
#include <cstdint>

#include <QPoint>

class QWidget;

namespace tessarin {

// The open documents' windows, as far as the cursor needs them; implemented by the document
// dispatcher when it is built.
class IDocumentWindowsAt {
public:
  virtual ~IDocumentWindowsAt() = default;
  // The window of an open document at the screen point; nullptr elsewhere (the main window too).
  virtual QWidget* DocumentWindowAt(QPoint screenPoint) = 0;
};

// The user must have left mouse and keys alone this long before the cursor is given back, so
// that a running drag or typing burst is not disturbed.
constexpr int32_t CursorRestoreIdleMs = 50;

class TWaitCursor {
public:
  // Shows the wait cursor over the widget under the mouse at once; the next idle time gives the
  // document window its own cursor back.
  void ShowWaitCursor();
  bool RestorePending() const { return FRestorePending; }
  // The idle hook's part while RestorePending: a document window under the mouse gets a mouse
  // move at the mouse position with the buttons and keys held, so that it sets its cursor; while
  // the user was active in the last CursorRestoreIdleMs it waits for the next idle time.
  void UpdateDocCursor(IDocumentWindowsAt& windows, QPoint mouse, int32_t now, int32_t lastActivity);

private:
  bool FRestorePending = false;
};

}  // namespace tessarin
