// ClipboardWatch.h — notices new clipboard content and hands it to the clipboard history and the
// Vizari Veva once the user has paused: a copy made with the keys is taken after the keys are
// released, and a burst of changes is taken once.
#pragma once
#include <functional>

#include <QObject>
#include <QTimer>

namespace tessarin {

struct TClipboardWatchHooks {
  // Told at once of every change, before the pause (the paste commands look again).
  std::function<void()> Changed;
  // The user has not touched keys or mouse for this long (empty: always idle).
  std::function<bool(int32_t ms)> UserIdleFor;
  // Nothing may be taken now (start-up, a modal loop, a long operation); the check waits.
  std::function<bool()> Blocked;
  // The work: read the clipboard, add it to the history and the bank as their options say.
  // False when the clipboard could not be read now, so that the check runs again.
  std::function<bool()> Check;
};

class TClipboardWatch : public QObject {
  Q_OBJECT
public:
  static constexpr int32_t PauseMs = 50;

  // Watches the application's clipboard from now on.
  explicit TClipboardWatch(TClipboardWatchHooks hooks, QObject* parent = nullptr);

  // The clipboard changed: a check is pending.
  void Notice();
  bool Pending() const { return FPending; }
  // Runs the pending check when the user has paused; otherwise tries again a little later.
  void RunPending();

private:
  TClipboardWatchHooks FHooks;
  QTimer FTimer;
  bool FPending = false;
};

// The program's check: content that differs from what was seen last goes into the clipboard
// history (when it is on).
bool CheckClipboardContent();

}  // namespace tessarin
