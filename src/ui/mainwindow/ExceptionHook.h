// ExceptionHook.h — the program's one place where an exception that no action caught ends up.
// Qt has no application-wide exception handler: TGuardedApplication catches what an event
// handler lets through, and code that runs outside the event delivery (start-up steps, command
// execution from elsewhere) reports through CallGuarded or ReportCurrentException.
#pragma once
#include <QApplication>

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

// The application object whose event delivery reports an escaping exception and goes on.
class TGuardedApplication : public QApplication {
public:
  TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace tessarin
