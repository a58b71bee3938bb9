/*
 * Chains a page's commands in front of whatever executor a command block already has. Runs and
 * Execute first ask the Handles hook whether a number is theirs and pass the rest to the earlier
 * executor. Installed owns the objects, since the router is given a bare pointer.
 */
#include "ui/controlboard/BoardPageCommands.h"

#include <string>
#include <utility>
#include <vector>

#include "foundation/Errors.h"

namespace tessarin {

namespace {

std::vector<std::pair<TCommandBlock, std::unique_ptr<TBoardPageCommands>>>& Installed() {
  static std::vector<std::pair<TCommandBlock, std::unique_ptr<TBoardPageCommands>>> installed;
  return installed;
}

}  // namespace

bool TBoardPageCommands::Runs(int32_t id) {
  if (!Mine(id)) return FOthers && FOthers->Runs(id);
  // Only the hooks are checked here, not whether a document is open: Execute then returns quietly
  // when CommandDoc answers null.
  return FHooks.Run && FHooks.CommandDoc;
}

void TBoardPageCommands::Execute(int32_t id) {
  if (!Mine(id)) {
    if (!FOthers) throw TNotAvailable("command " + std::to_string(id));
    FOthers->Execute(id);
    return;
  }
  if (!Runs(id)) throw TNotAvailable("command " + std::to_string(id));
  TDoc* doc = FHooks.CommandDoc();
  if (!doc) return;
  FHooks.Run(*doc, id);
  if (FHooks.RequestRefresh) FHooks.RequestRefresh();
}

void InstallBoardPageCommands(TCommandBlock block, TBoardPageCommandHooks hooks) {
  // The current executor must be fetched before SetExecutor replaces it, as it becomes the
  // fallback.
  auto commands = std::make_unique<TBoardPageCommands>(CommandBlockRouter().Executor(block), std::move(hooks));
  CommandBlockRouter().SetExecutor(block, commands.get());
  Installed().emplace_back(block, std::move(commands));
}

void UninstallBoardPageCommands() {
  auto& installed = Installed();
  // Newest first, so that each block gets back the executor it had.
  while (!installed.empty()) {
    auto& [block, commands] = installed.back();
    if (CommandBlockRouter().Executor(block) == commands.get()) CommandBlockRouter().SetExecutor(block, commands->Others());
    installed.pop_back();
  }
}

}  // namespace tessarin
