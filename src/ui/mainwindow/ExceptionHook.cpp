#include "ui/mainwindow/ExceptionHook.h"

#include <exception>

#include "foundation/Errors.h"
#include "foundation/Utf8.h"
#include "ui/mainwindow/EmergencySave.h"

namespace tessarin {

namespace {

const TEmergencyHooks* Installed = nullptr;

}  // namespace

void InstallExceptionHooks(const TEmergencyHooks* hooks) { Installed = hooks; }

void ReportCurrentException() {
  std::u16string message;
  try {
    throw;
  } catch (const TAbort&) {
    return;
  } catch (const std::exception& e) {
    message = Utf8ToWide(e.what());
  } catch (...) {
    message = u"Unknown exception";
  }
  try {
    static const TEmergencyHooks none;
    HandleApplicationException(message, Installed ? *Installed : none);
  } catch (...) {
    // No box could be shown (the program is going down or no boxes exist): nothing more to do.
  }
}

bool CallGuarded(const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (...) {
    ReportCurrentException();
    return false;
  }
}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportCurrentException();
    return false;
  }
}

}  // namespace tessarin
