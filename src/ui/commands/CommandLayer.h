// CommandLayer.h — creation and release of the command layer's single instances, for the
// program's start-up and shutdown.
#pragma once
#include "ui/commands/TCommandManager.h"

namespace tessarin {

// Creates the command manager (before the main window exists) and installs it for the edit keys
// of the command forms, and the help manager (created on its first use) for the help topics of
// dialogs. The services may be installed later with CommandManager().SetServices as the parts
// that provide them come up; until then the manager treats their commands as unavailable.
TCommandManager& InstallCommandLayer(TCommandManagerServices services = {});
// Takes both back and frees the help manager and the command manager.
void UninstallCommandLayer();

}  // namespace tessarin
