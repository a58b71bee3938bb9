/*
 * Shows a wait cursor at once, then lets the document window under the mouse choose its own again
 * by sending it a made-up mouse move.
 */
#include "ui/mainwindow/ProgressCursor.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QWidget>

#include "controls/WindowHelpers.h"

namespace tessarin {

void TWaitCursor::ShowWaitCursor() {
  QWidget* target = QApplication::widgetAt(QCursor::pos());
  if (!target) target = MainForm();
  if (target) SetCursorNow(*target, Qt::WaitCursor);
  FRestorePending = true;
}

void TWaitCursor::UpdateDocCursor(IDocumentWindowsAt& windows, QPoint mouse, int32_t now, int32_t lastActivity) {
  // Cleared first, so a mouse outside the document windows ends the wait; only recent activity
  // sets it again.
  FRestorePending = false;
  QWidget* window = windows.DocumentWindowAt(mouse);
  if (!window) return;
  // Tick counts wrap; the difference stays right across the wrap.
  if (int32_t(uint32_t(now) - uint32_t(lastActivity)) < CursorRestoreIdleMs) {
    // Activity at 1000 and a call at 1030 differ by 30, less than 50, so a later call tries again.
    FRestorePending = true;
    return;
  }
  const TShiftState state = GetAsyncShiftState();
  Qt::MouseButtons buttons;
  if (state.Left) buttons |= Qt::LeftButton;
  if (state.Right) buttons |= Qt::RightButton;
  Qt::KeyboardModifiers modifiers;
  if (state.Shift) modifiers |= Qt::ShiftModifier;
  if (state.Ctrl) modifiers |= Qt::ControlModifier;
  const QPointF local = window->mapFromGlobal(QPointF(mouse));
  QMouseEvent move(QEvent::MouseMove, local, QPointF(mouse), Qt::NoButton, buttons, modifiers);
  QApplication::sendEvent(window, &move);
}

}  // namespace tessarin
