/*
 * Gathers exceptions from the application handler, event handlers, guarded calls and background
 * steps, and decides whether each gets a message box or only a line on stderr. ReportException is
 * where they meet: it counts the fault, asks MayShow and passes it to HandleApplicationException.
 * The shared state remembers which messages were shown, and a generation number that grows with
 * user input lets a message from user work appear again. A failed sensitive operation bypasses
 * this filter so that its document reaches the emergency save.
 */
#include "ui/mainwindow/ExceptionHook.h"

#include "controls/EventFaults.h"

#include <cstdio>
#include <exception>
#include <set>

#include "document/model/TDoc.h"
#include "foundation/Errors.h"
#include "foundation/ProgramFlags.h"
#include "foundation/Utf8.h"
#include "ui/mainwindow/EmergencySave.h"
#include "ui/mainwindow/MainForm.h"

namespace tessarin {

namespace {

struct TFaultState {
  const TEmergencyHooks* Installed = nullptr;
  uint64_t Generation = 1;
  bool BoxUp = false;
  // What was shown since the user's last input.
  std::set<std::u16string> ShownSinceInput;
  uint64_t ShownIn = 0;
  std::set<std::u16string> ShownFromBackground;
  int64_t Count = 0;
  std::u16string Last;
};

TFaultState& State() {
  static TFaultState state;
  return state;
}

void HoldBack(const std::u16string& message) {
  std::fprintf(stderr, "Exception (not shown again): %s\n", WideToUtf8(message).c_str());
}

// Whether a box may be shown for the fault; records it as shown when so.
bool MayShow(const std::u16string& message, TFaultSource source) {
  TFaultState& state = State();
  // A fault raised while a box is up is not recorded as shown, so it can still get a box later.
  if (state.BoxUp) return false;
  if (source == TFaultSource::Background) {
    // These messages are not forgotten on input: each text gets one box until ResetFaultReports.
    if (!state.ShownFromBackground.insert(message).second) return false;
  } else {
    // The first fault after new input empties the set. The same message twice in generation 5
    // gives one box and one stderr line; after a click, in generation 6, it gets a box again.
    if (state.ShownIn != state.Generation) state.ShownSinceInput.clear();
    state.ShownIn = state.Generation;
    if (!state.ShownSinceInput.insert(message).second) return false;
  }
  return true;
}

// Rethrowing is the way to reach the type and text behind an exception_ptr.
std::u16string MessageOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return Utf8ToWide(e.what());
  } catch (...) {
    return u"Unknown exception";
  }
}

}  // namespace

void InstallExceptionHooks(const TEmergencyHooks* hooks) {
  // Only the pointer is kept, so the hooks must live until they are replaced or removed with null.
  State().Installed = hooks;
  if (hooks) {
    ApplicationExceptionHandler() = [](const std::exception& error) { ReportException(Utf8ToWide(error.what())); };
    SetEventFaultReporter([](bool userAction) {
      ReportCurrentException(userAction ? TFaultSource::UserAction : TFaultSource::Background);
    });
  } else {
    ApplicationExceptionHandler() = nullptr;
    SetEventFaultReporter(nullptr);
  }
}

void ReportException(const std::u16string& message, TFaultSource source) {
  TFaultState& state = State();
  // Faults that are held back are counted and remembered too.
  ++state.Count;
  state.Last = message;
  // A sensitive operation that failed must reach the emergency save, whatever was shown before:
  // the document's layout cannot be trusted any more.
  const bool emergency = DocInSensitiveOperation() != nullptr && !ProgramFlags().EmergencySaveActive;
  if (!emergency && !MayShow(message, source)) {
    HoldBack(message);
    return;
  }
  // An emergency may be reported while another box is up; putting the old value back keeps the
  // flag set for that outer box.
  const bool wasUp = state.BoxUp;
  state.BoxUp = true;
  try {
    // With no hooks installed the empty set is used, and the handler skips the window steps and
    // the removal.
    static const TEmergencyHooks none;
    HandleApplicationException(message, state.Installed ? *state.Installed : none);
  } catch (...) {
    // No box could be shown (the program is going down or no boxes exist): nothing more to do.
    HoldBack(message);
  }
  state.BoxUp = wasUp;
}

void ReportCurrentException(TFaultSource source) {
  const std::exception_ptr error = std::current_exception();
  // Outside a catch block there is no current exception and nothing to report.
  if (!error) return;
  try {
    std::rethrow_exception(error);
  } catch (const TAbort&) {
    return;
  } catch (...) {
  }
  ReportException(MessageOf(error), source);
}

bool CallGuarded(const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (...) {
    ReportCurrentException();
    // Also the answer after a TAbort, so false does not mean that the user saw a message.
    return false;
  }
}

void NoteUserInput() {
  // Input that answers a box belongs to that box, not to new work.
  if (!State().BoxUp) ++State().Generation;
}

uint64_t UserInputGeneration() { return State().Generation; }

int64_t ReportedFaultCount() { return State().Count; }

std::u16string LastReportedFault() { return State().Last; }

void ResetFaultReports() {
  TFaultState& state = State();
  // The hooks survive the reset, since the installed handlers go on using them.
  const TEmergencyHooks* installed = state.Installed;
  state = TFaultState{};
  state.Installed = installed;
}

bool TBackgroundStep::Run(const std::function<void()>& work) {
  if (FStopped) return false;
  // After a failure the step rests until the user does something, so a repeating timer does not
  // fail over and over.
  if (FFailed && FFailedIn == UserInputGeneration()) return false;
  try {
    work();
    // A success in between means that the next failure counts as a first one.
    FFailed = false;
    return true;
  } catch (const TAbort&) {
    return false;
  } catch (...) {
    const std::u16string fault = MessageOf(std::current_exception());
    // Worked out before the fields below are overwritten. Failing with "A" in generation 3 and
    // again with "A" in generation 4 stops the step; "B" the second time only makes it wait for
    // generation 5.
    FStopped = FFailed && fault == FFault;
    FFailed = true;
    FFailedIn = UserInputGeneration();
    FFault = fault;
    ReportException(fault, TFaultSource::Background);
    return false;
  }
}

}  // namespace tessarin
