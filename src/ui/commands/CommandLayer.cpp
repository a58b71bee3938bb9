#include "ui/commands/CommandLayer.h"

#include "ui/commands/THelpManager.h"

namespace tessarin {

TCommandManager& InstallCommandLayer(TCommandManagerServices services) {
  return CreateCommandManager(std::move(services));
}

void UninstallCommandLayer() {
  FreeHelpManager();
  FreeCommandManager();
}

}  // namespace tessarin
