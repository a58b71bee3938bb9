// DialogCommands.h — commands that only open a dialog, put in front of their block's executor so
// that the block's own commands run on unchanged.
#pragma once
#include <cstdint>
#include <functional>

#include "ui/commands/CommandBlockRouter.h"

namespace tessarin {

class TDialogCommand final : public ICommandBlockExecutor {
public:
  TDialogCommand(int32_t id, std::function<void()> dialog, ICommandBlockExecutor* others)
      : FId(id), FDialog(std::move(dialog)), FOthers(others) {}
  void Execute(int32_t id) override;
  bool Runs(int32_t id) override;
  int32_t Id() const { return FId; }
  ICommandBlockExecutor* Others() const { return FOthers; }

private:
  int32_t FId;
  std::function<void()> FDialog;
  ICommandBlockExecutor* FOthers;
};

// In front of the block's current executor; uninstalling takes them away newest first.
void InstallDialogCommand(TCommandBlock block, int32_t id, std::function<void()> dialog);
void UninstallDialogCommands();

}  // namespace tessarin
