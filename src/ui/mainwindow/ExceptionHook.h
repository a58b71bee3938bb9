// ExceptionHook.h — the program's one place where an exception that no action caught ends up.
// The application's event delivery hands what an event handler let through to ReportException;
// InstallExceptionHooks puts the emergency save behind it. Code that runs outside the event
// delivery reports through CallGuarded or ReportCurrentException; background work (idle and timer
// jobs) runs through a TBackgroundStep.
//
// One fault, one box: while a box is up no other report opens one; a fault met again before the
// user pressed a key or a mouse button is not shown again; a fault of background work (a job, a
// paint, a timer) is shown once per run. What is held back goes to the error stream.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace tessarin {

struct TEmergencyHooks;

// Installs the application's exception handler with the hooks of the emergency save; nullptr
// takes it out again (the plain error box then stands in). The hooks must outlive the
// installation.
void InstallExceptionHooks(const TEmergencyHooks* hooks);

// Where a fault came from: an action of the user (a key, a click, a command), or work the
// program does by itself, which would meet the same fault again and again.
enum class TFaultSource { UserAction, Background };

// Shows the message of a fault unless the rules above hold it back. Never throws.
void ReportException(const std::u16string& message, TFaultSource source = TFaultSource::UserAction);

// Inside a catch block: reports the exception in flight. A TAbort ends an action on purpose and
// is not reported. Never throws.
void ReportCurrentException(TFaultSource source = TFaultSource::UserAction);

// Runs work and reports what it throws; false when it threw.
bool CallGuarded(const std::function<void()>& work);

// The user pressed a key or a mouse button (or turned the wheel): a fault met from now on is
// news again, and halted background steps may try again.
void NoteUserInput();
uint64_t UserInputGeneration();

// Faults reported so far, shown or held back, and the last one's message: what the sweep test
// and the program's own checks look at.
int64_t ReportedFaultCount();
std::u16string LastReportedFault();
// Forgets what was shown (tests).
void ResetFaultReports();

// One job of the background work. A job that threw is skipped until the user's next input, so
// that an idle call or a timer tick cannot raise the same fault over and over; a job that throws
// the same fault again after that stays stopped for the run.
class TBackgroundStep {
public:
  // False when the work was skipped or threw.
  bool Run(const std::function<void()>& work);
  bool Stopped() const { return FStopped; }

private:
  bool FFailed = false;
  bool FStopped = false;
  uint64_t FFailedIn = 0;
  std::u16string FFault;
};

}  // namespace tessarin
