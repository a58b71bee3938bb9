// Progress.h — the status bar's temporary message and its progress display: a message pushed
// over the current one comes back when the outermost push is popped, and operations report
// progress without knowing whether the status bar is shown.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tessarin {

// The status bar's message area, as far as messages and progress need it; implemented by the
// status bar when it is built.
class IStatusBarMessages {
public:
  virtual ~IStatusBarMessages() = default;
  virtual bool Visible() = 0;
  virtual int32_t MessageKind() = 0;
  virtual std::string MessageText() = 0;
  virtual void SetMessage(int32_t kind, const std::string& text) = 0;
  // Paints the message area before returning, for progress during a long operation that keeps
  // the event loop from running.
  virtual void RepaintNow() = 0;
  virtual void Invalidate() = 0;
};

// None shows the panels; a progress display is followed by its text; a text stands alone (a note
// such as the state of a drag or of a load).
namespace StatusMessageKind {
enum : int32_t { None = 0, Progress = 1, Text = 2 };
}  // namespace StatusMessageKind

// The number of cells of the progress display.
constexpr int32_t ProgressCells = 20;

struct TStatusBarState {
  int32_t NestingCount = 0;
  int32_t SavedKind = 0;
  std::string SavedText;
};

struct TProgressBarInfo {
  bool Saved = false;
  int32_t Position = 0;
  int32_t Maximum = 0;
  std::string Text;
};

class TStatusProgress {
public:
  explicit TStatusProgress(IStatusBarMessages* statusBar = nullptr) : FStatusBar(statusBar) {}
  void SetStatusBar(IStatusBarMessages* statusBar) { FStatusBar = statusBar; }

  void PushStatusMessage();
  void PopStatusMessage();
  // After an exception the pushes it skipped will never be popped.
  void ResetStatusMessages() { FState.NestingCount = 0; }
  int32_t StatusNesting() const { return FState.NestingCount; }

  // Each does nothing while the status bar is hidden.
  void BeginProgress(int32_t maximum, const std::string& text);
  // Clamped to 0..maximum; repaints only when the number of filled cells changes.
  void SetProgress(int32_t position);
  void EndProgress(bool complete);

  // Around a nested operation with a progress display of its own. Each save is undone by one
  // restore, innermost first, so a load inside a load inside a long command gives each outer
  // display back in turn; a save while no display is shown restores nothing.
  void SaveProgressState();
  void RestoreProgressState();

  bool ProgressShown() const { return FProgressShown; }
  // The main window is enabled again after a modal loop: whatever progress it showed is over.
  void MainWindowEnabled() { FProgressShown = false; }
  int32_t Position() const { return FPosition; }
  int32_t Maximum() const { return FMaximum; }
  static int32_t FilledCells(int32_t position, int32_t maximum);

private:
  bool StatusBarShown() const { return FStatusBar && FStatusBar->Visible(); }

  IStatusBarMessages* FStatusBar;
  TStatusBarState FState;
  std::vector<TProgressBarInfo> FSavedProgress;
  int32_t FPosition = 0;
  int32_t FMaximum = 0;
  bool FProgressShown = false;
};

}  // namespace tessarin
