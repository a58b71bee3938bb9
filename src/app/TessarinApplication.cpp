#include "app/TessarinApplication.h"

#include <QEvent>

#include <exception>

#include "ui/mainwindow/ExceptionHook.h"

namespace tessarin {

namespace {

// The events a person causes: what fails in their handlers is the answer to an action.
bool IsUserInput(const QEvent& event) {
  switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
      return true;
    default:
      return false;
  }
}

bool IsUserAction(const QEvent& event) {
  if (IsUserInput(event)) return true;
  switch (event.type()) {
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::Drop:
    case QEvent::Close:
    case QEvent::InputMethod:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Every exception an event handler let through ends here. Paints, timers and posted calls are
// background work: their faults come back at every repetition, so the hook shows them once.
bool TTessarinApplication::notify(QObject* receiver, QEvent* event) {
  if (event && IsUserInput(*event) && receiver && receiver->isWidgetType()) NoteUserInput();
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportCurrentException(event && IsUserAction(*event) ? TFaultSource::UserAction : TFaultSource::Background);
  }
  return false;
}

}  // namespace tessarin
