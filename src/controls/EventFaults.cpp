/*
 * Wraps handlers in a try block that hands what they throw to one program-wide reporter, and sorts
 * events into kinds so that the reporter learns whether the user caused the fault. The reporter is
 * optional, and both wrappers read it before they run the handler.
 */
#include "controls/EventFaults.h"

#include <QEvent>

namespace tessarin {

namespace {

TEventFaultReporter& Reporter() {
  static TEventFaultReporter reporter = nullptr;
  return reporter;
}

}  // namespace

void SetEventFaultReporter(TEventFaultReporter reporter) { Reporter() = reporter; }

bool IsUserInputEvent(const QEvent& event) {
  switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
      return true;
    default:
      return false;
  }
}

bool IsUserActionEvent(const QEvent& event) {
  // Input is a subset of action: a key press is both, a key release only an action.
  if (IsUserInputEvent(event)) return true;
  switch (event.type()) {
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::Drop:
    case QEvent::Close:
    case QEvent::InputMethod:
      return true;
    default:
      return false;
  }
}

bool DeliverGuarded(const QEvent& event, const std::function<bool()>& deliver) {
  const TEventFaultReporter reporter = Reporter();
  if (!reporter) return deliver();
  try {
    return deliver();
  } catch (...) {
    reporter(IsUserActionEvent(event));
  }
  // Reached only after a fault, since deliver's own answer has returned above.
  return true;
}

void ClickGuarded(const std::function<void()>& click) {
  const TEventFaultReporter reporter = Reporter();
  if (!reporter) return click();
  try {
    click();
  } catch (...) {
    reporter(true);
  }
}

}  // namespace tessarin
