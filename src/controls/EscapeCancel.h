// EscapeCancel.h — Esc as the cancel key of a long pass on the main thread.
#pragma once
#include <QObject>

#include <cstdint>

namespace tessarin {

// While it lives, the application's keys and clicks are held back, so that nothing edits what
// the pass works on, except Esc, which asks the pass to stop; the wait cursor shows.
class TEscapeCancel final : public QObject {
public:
  TEscapeCancel();
  TEscapeCancel(const TEscapeCancel&) = delete;
  TEscapeCancel& operator=(const TEscapeCancel&) = delete;
  ~TEscapeCancel() override;

  // Lets the pending events run; true once Esc was pressed.
  bool Pressed();
  // A pass with Esc as its cancel key runs: the windows' own key handling stays out of it.
  static bool AnyRunning();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool FPressed = false;
  static inline int32_t FRunning = 0;
};

}  // namespace tessarin
