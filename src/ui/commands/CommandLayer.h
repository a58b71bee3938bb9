// CommandLayer.h — creation and release of the command layer's single instances, for the
// program's start-up and shutdown.
#pragma once
#include "ui/commands/TCommandManager.h"

namespace tessarin {

// Creates the command manager (before the main window exists). The services may be installed
// later with CommandManager().SetServices as the parts that provide them come up; until then the
// manager treats their commands as unavailable. The help manager is created on its first use.
TCommandManager& InstallCommandLayer(TCommandManagerServices services = {});
// Frees the help manager and the command manager.
void UninstallCommandLayer();

}  // namespace tessarin
