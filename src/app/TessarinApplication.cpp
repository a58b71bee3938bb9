#include "app/TessarinApplication.h"

#include <exception>

#include "foundation/Errors.h"
#include "ui/mainwindow/MainForm.h"

namespace tessarin {

bool TTessarinApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const TAbort&) {
    // A silent end of an operation the user already answered.
  } catch (const std::exception& error) {
    try {
      if (ApplicationExceptionHandler()) {
        ApplicationExceptionHandler()(error);
      } else {
        ShowUnexpectedException(error);
      }
    } catch (...) {
      // The message itself failed; nothing is left that could tell the user.
    }
  }
  return false;
}

}  // namespace tessarin
