#include "ui/mainwindow/ExceptionHook.h"

#include <exception>

#include "foundation/Errors.h"
#include "foundation/Utf8.h"
#include "ui/mainwindow/EmergencySave.h"
#include "ui/mainwindow/MainForm.h"

namespace tessarin {

namespace {

const TEmergencyHooks* Installed = nullptr;

void Report(const std::u16string& message) {
  try {
    static const TEmergencyHooks none;
    HandleApplicationException(message, Installed ? *Installed : none);
  } catch (...) {
    // No box could be shown (the program is going down or no boxes exist): nothing more to do.
  }
}

}  // namespace

void InstallExceptionHooks(const TEmergencyHooks* hooks) {
  Installed = hooks;
  if (hooks)
    ApplicationExceptionHandler() = [](const std::exception& error) { Report(Utf8ToWide(error.what())); };
  else
    ApplicationExceptionHandler() = nullptr;
}

void ReportCurrentException() {
  try {
    throw;
  } catch (const TAbort&) {
  } catch (const std::exception& e) {
    Report(Utf8ToWide(e.what()));
  } catch (...) {
    Report(u"Unknown exception");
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

}  // namespace tessarin
