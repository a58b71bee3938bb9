// DocDispatcherInstall.h — the program's one dispatcher: made after the main window and freed
// before it, installed as the document management, the load host and the settings' dispatcher.
#pragma once

namespace tessarin {

class IDispatcherWindows;
class TDocDispatcher;

// Makes the dispatcher and installs it where the engine and the settings look for it.
TDocDispatcher& InstallDocDispatcher(IDispatcherWindows& windows);
// Takes every document out, uninstalls and frees the dispatcher; nothing when none exists.
void UninstallDocDispatcher();
// The installed dispatcher; TNotAvailable when none is.
TDocDispatcher& DocDispatcher();
bool HasDocDispatcher();

}  // namespace tessarin
