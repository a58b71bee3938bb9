// FileEditInstall.h — the program's file and edit command executors: made once the document
// dispatcher exists, set on the command block router, and taken off again before it goes.
#pragma once

#include "ui/filecommands/EditCommands.h"
#include "ui/filecommands/FileCommands.h"

namespace tessarin {

class TDocDispatcher;

// Makes both executors and sets them on CommandBlockRouter(). Hooks left empty are filled where the
// program has a standard answer: the command document and command execution from the command
// manager, the document window's own close query, the hot-key manager's chord state, the
// recent-menu flag of the command manager, the system clipboard, the dispatcher as the clips' save
// dialog and the main window's save-picture dialog (found among the top-level windows at each use).
// The rest (dialogs, sounds, Ctrl key, main-window refreshes, overwrite mode, projects, printing)
// are the main window's to fill. A second install replaces the first.
void InstallFileAndEditCommands(TDocDispatcher& dispatcher, TFileCommandHooks fileHooks = {},
                                TEditCommandHooks editHooks = {});
// Takes the executors off the router and frees them; nothing when none is installed.
void UninstallFileAndEditCommands();
// The installed executors; nullptr when none is.
TFileCommands* InstalledFileCommands();
TEditCommands* InstalledEditCommands();

}  // namespace tessarin
