/*
 * Puts dialog commands in front of a command block: an installed command answers one id and passes
 * other ids to the executor that held the block before it, so several can stack on one block. A
 * static list owns the commands, because the router is given plain pointers.
 */
#include "ui/dialogs/options/DialogCommands.h"

#include <memory>
#include <utility>
#include <vector>

#include "foundation/Errors.h"

namespace tessarin {

namespace {

std::vector<std::pair<TCommandBlock, std::unique_ptr<TDialogCommand>>>& Installed() {
  static std::vector<std::pair<TCommandBlock, std::unique_ptr<TDialogCommand>>> installed;
  return installed;
}

}  // namespace

void TDialogCommand::Execute(int32_t id) {
  if (id != FId) {
    if (!FOthers) throw TNotAvailable("command " + std::to_string(id));
    FOthers->Execute(id);
    return;
  }
  if (FDialog) FDialog();
}

bool TDialogCommand::Runs(int32_t id) {
  if (id == FId) return static_cast<bool>(FDialog);
  return FOthers != nullptr && FOthers->Runs(id);
}

void InstallDialogCommand(TCommandBlock block, int32_t id, std::function<void()> dialog) {
  auto command = std::make_unique<TDialogCommand>(id, std::move(dialog), CommandBlockRouter().Executor(block));
  CommandBlockRouter().SetExecutor(block, command.get());
  Installed().emplace_back(block, std::move(command));
}

void UninstallDialogCommands() {
  auto& installed = Installed();
  while (!installed.empty()) {
    auto& [block, command] = installed.back();
    // With A installed before B on one block, B gives way to A first, then A to the executor
    // before both.
    if (CommandBlockRouter().Executor(block) == command.get()) CommandBlockRouter().SetExecutor(block, command->Others());
    installed.pop_back();
  }
}

}  // namespace tessarin
