#include "app/TessarinApplication.h"

#include <QEvent>

#include <exception>

#include "controls/EventFaults.h"
#include "ui/mainwindow/ExceptionHook.h"

namespace tessarin {

// Every exception an event handler let through ends here (the program's own handlers report
// theirs before Qt sees them; this catches what others let through). Paints, timers and posted calls are
// background work: their faults come back at every repetition, so the hook shows them once.
bool TTessarinApplication::notify(QObject* receiver, QEvent* event) {
  if (event && IsUserInputEvent(*event) && receiver && receiver->isWidgetType()) NoteUserInput();
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportCurrentException(event && IsUserActionEvent(*event) ? TFaultSource::UserAction : TFaultSource::Background);
  }
  return false;
}

}  // namespace tessarin
