// ExceptionHook.h — the program's one place where an exception that no action caught ends up.
// Qt has no application-wide exception handler: the main window calls ReportCurrentException
// from the catch block of its QApplication::notify override and around command execution, or
// runs the work through CallGuarded.
#pragma once
#include <functional>
#include <string>

namespace tessarin {

struct TEmergencyHooks;

// The hooks the reports use; nullptr until the main window installs them (the message is then
// still shown, but no document can be closed).
void InstallExceptionHooks(const TEmergencyHooks* hooks);

// Inside a catch block: reports the exception in flight. A TAbort ends an action on purpose and
// is not reported. Never throws.
void ReportCurrentException();

// Runs work and reports what it throws; false when it threw.
bool CallGuarded(const std::function<void()>& work);

}  // namespace tessarin
