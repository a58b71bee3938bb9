/*
 * Sees the application's events before their receivers while an instance lives, and notes Esc for
 * the pass, which must poll Pressed(), as that pumps the events that bring the key.
 */
#include "controls/EscapeCancel.h"

#include <QApplication>
#include <QKeyEvent>

namespace tessarin {

TEscapeCancel::TEscapeCancel() {
  qApp->installEventFilter(this);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // A count, as passes may nest.
  ++FRunning;
}

TEscapeCancel::~TEscapeCancel() {
  --FRunning;
  qApp->removeEventFilter(this);
  QApplication::restoreOverrideCursor();
}

bool TEscapeCancel::AnyRunning() { return FRunning > 0; }

bool TEscapeCancel::Pressed() {
  QCoreApplication::processEvents();
  // Stays true for the rest of the object's life.
  return FPressed;
}

bool TEscapeCancel::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) FPressed = true;
      // Esc is swallowed too, so no dialog closes on it.
      return true;
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ShortcutOverride:
      return true;
    default: return QObject::eventFilter(watched, event);
  }
}

}  // namespace tessarin
