// StatusBarInstall.h — the program's one status bar as the rest of the program reaches it: the
// progress and messages of long operations, which report whether or not a bar exists.
#pragma once

namespace tessarin {

class TStatusBar;
class TStatusProgress;

// The main window installs its bar once made and uninstalls it (nullptr) before freeing it.
// Until then the progress calls do nothing, as for a hidden bar.
void InstallStatusBar(TStatusBar* bar);
TStatusBar* InstalledStatusBar();
TStatusProgress& StatusProgress();

}  // namespace tessarin
