#include "ui/commands/CommandLayer.h"

#include "controls/FormBases.h"
#include "ui/commands/THelpManager.h"

namespace tessarin {

namespace {

// Creates the help manager, and reads its index, only when help is first asked for.
class THelpOnFirstUse final : public IHelpTopics {
public:
  void ShowTopic(int32_t topic) override { GetHelpManager().ShowTopic(topic); }
};

THelpOnFirstUse HelpOnFirstUse;

}  // namespace

TCommandManager& InstallCommandLayer(TCommandManagerServices services) {
  TCommandManager& manager = CreateCommandManager(std::move(services));
  SetEditCommands(&manager);
  SetHelpTopics(&HelpOnFirstUse);
  return manager;
}

void UninstallCommandLayer() {
  SetHelpTopics(nullptr);
  SetEditCommands(nullptr);
  FreeHelpManager();
  FreeCommandManager();
}

}  // namespace tessarin
