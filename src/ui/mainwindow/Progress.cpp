/*
 * Puts a status bar's message and progress display through nested operations. Message pushes are
 * only counted, with the outermost one saving the text, while progress displays are saved on a
 * stack, one entry for each save. The position and maximum live here, and the bar is asked to
 * repaint when the display changes.
 */
#include "ui/mainwindow/Progress.h"

#include <algorithm>
#include <utility>

namespace tessarin {

void TStatusProgress::PushStatusMessage() {
  if (FState.NestingCount == 0 && FStatusBar) {
    FState.SavedKind = FStatusBar->MessageKind();
    FState.SavedText = FStatusBar->MessageText();
  }
  ++FState.NestingCount;
}

void TStatusProgress::PopStatusMessage() {
  // A pop after ResetStatusMessages finds the count at 0 and must not take it below.
  if (FState.NestingCount <= 0) return;
  if (--FState.NestingCount == 0 && FStatusBar) FStatusBar->SetMessage(FState.SavedKind, FState.SavedText);
}

int32_t TStatusProgress::FilledCells(int32_t position, int32_t maximum) {
  if (maximum <= 0) return 0;
  // The product is taken in 64 bits so it can't overflow. The division rounds down: position 149
  // of 1000 gives 2980 / 1000 = 2 cells, position 150 gives 3.
  return int32_t(int64_t(position) * ProgressCells / maximum);
}

void TStatusProgress::BeginProgress(int32_t maximum, const std::string& text) {
  if (!StatusBarShown()) return;
  // A maximum of 0 or more keeps the clamp bounds in SetProgress in order.
  FMaximum = std::max(maximum, 0);
  FPosition = 0;
  FStatusBar->SetMessage(StatusMessageKind::Progress, text);
  FStatusBar->RepaintNow();
  FProgressShown = true;
}

void TStatusProgress::SetProgress(int32_t position) {
  if (!StatusBarShown()) return;
  position = std::clamp(position, 0, FMaximum);
  if (position == FPosition) return;
  const int32_t cellsBefore = FilledCells(FPosition, FMaximum);
  FPosition = position;
  if (FilledCells(FPosition, FMaximum) != cellsBefore) FStatusBar->RepaintNow();
}

void TStatusProgress::EndProgress(bool complete) {
  if (!StatusBarShown()) return;
  if (complete) SetProgress(FMaximum);
  FStatusBar->SetMessage(StatusMessageKind::None, std::string());
  FStatusBar->Invalidate();
  FProgressShown = false;
}

void TStatusProgress::SaveProgressState() {
  TProgressBarInfo saved;
  if (FProgressShown) saved = {true, FPosition, FMaximum, FStatusBar ? FStatusBar->MessageText() : std::string()};
  // Pushed even when no display is shown, so that each restore pops its own save.
  FSavedProgress.push_back(std::move(saved));
}

void TStatusProgress::RestoreProgressState() {
  if (FSavedProgress.empty()) return;
  const TProgressBarInfo saved = std::move(FSavedProgress.back());
  FSavedProgress.pop_back();
  if (!saved.Saved) return;
  FPosition = saved.Position;
  FMaximum = saved.Maximum;
  if (FStatusBar) {
    FStatusBar->SetMessage(StatusMessageKind::Progress, saved.Text);
    FStatusBar->RepaintNow();
  }
  FProgressShown = true;
}

}  // namespace tessarin
