// ExceptionHook.h — the program's one place where an exception that no action caught ends up.
// The application's event delivery hands what an event handler let through to the main window's
// exception handler; InstallExceptionHooks puts the emergency save there. Code that runs outside
// the event delivery reports through CallGuarded or ReportCurrentException.
#pragma once
#include <functional>
#include <string>

namespace tessarin {

struct TEmergencyHooks;

// Installs the application's exception handler with the hooks of the emergency save; nullptr
// takes it out again (the plain error box then stands in). The hooks must outlive the
// installation.
void InstallExceptionHooks(const TEmergencyHooks* hooks);

// Inside a catch block: reports the exception in flight. A TAbort ends an action on purpose and
// is not reported. Never throws.
void ReportCurrentException();

// Runs work and reports what it throws; false when it threw.
bool CallGuarded(const std::function<void()>& work);

}  // namespace tessarin
