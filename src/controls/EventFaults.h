// EventFaults.h — keeps exceptions inside the program's own event handlers. Qt's event delivery
// is built without exception cleanups: an exception that crosses it skips Qt's own guards (a
// menu's or the application's weak pointers are never released), so each handler that may run
// an action reports what the action threw before returning to Qt.
#pragma once
#include <functional>

class QEvent;

namespace tessarin {

// Reports the exception in flight (called inside a catch block); userAction says whether a key,
// a click or a command of the user met it, or work the program does by itself.
using TEventFaultReporter = void (*)(bool userAction);
// Installed by the program with its fault reporting; without one, exceptions go on as thrown.
void SetEventFaultReporter(TEventFaultReporter reporter);

// Whether the event is an action of the user, and whether it is one that starts new work.
bool IsUserActionEvent(const QEvent& event);
bool IsUserInputEvent(const QEvent& event);

// Runs an event handler; what it throws is reported, and the event counts as handled.
bool DeliverGuarded(const QEvent& event, const std::function<bool()>& deliver);
// Runs the reaction to a click or a chosen menu item; what it throws is reported.
void ClickGuarded(const std::function<void()>& click);

}  // namespace tessarin
