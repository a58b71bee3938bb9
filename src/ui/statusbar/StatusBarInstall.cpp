/*
 * Holds the pointer to the installed bar and links that bar with the one progress object, which is
 * created on first use and needs no bar.
 */
#include "ui/statusbar/StatusBarInstall.h"

#include "ui/mainwindow/Progress.h"
#include "ui/statusbar/TStatusBar.h"

namespace tessarin {

namespace {
TStatusBar* Installed = nullptr;
}  // namespace

TStatusProgress& StatusProgress() {
  static TStatusProgress progress;
  return progress;
}

void InstallStatusBar(TStatusBar* bar) {
  // The old bar is unlinked while it still exists, hence uninstalling before freeing.
  if (Installed) Installed->SetProgressSource(nullptr);
  Installed = bar;
  StatusProgress().SetStatusBar(bar);
  StatusProgress().ResetStatusMessages();
  if (bar) bar->SetProgressSource(&StatusProgress());
}

TStatusBar* InstalledStatusBar() { return Installed; }

}  // namespace tessarin
