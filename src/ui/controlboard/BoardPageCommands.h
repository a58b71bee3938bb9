// BoardPageCommands.h — the commands that act through the Reveal, Sections and Index pages of
// the Control Board, put in front of the executors of their command blocks. A command runs when
// the program gave the page's operations; every other number goes on to the block's executor.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "ui/commands/CommandBlockRouter.h"

namespace tessarin {

class TDoc;

struct TBoardPageCommandHooks {
  std::function<TDoc*()> CommandDoc;
  std::function<void()> RequestRefresh;
  // Runs one of the commands below on the document; without it they do not run.
  std::function<void(TDoc& doc, int32_t command)> Run;
  // The commands this set carries.
  std::function<bool(int32_t command)> Handles;
};

class TBoardPageCommands final : public ICommandBlockExecutor {
public:
  TBoardPageCommands(ICommandBlockExecutor* others, TBoardPageCommandHooks hooks)
      : FOthers(others), FHooks(std::move(hooks)) {}
  TBoardPageCommands(const TBoardPageCommands&) = delete;
  TBoardPageCommands& operator=(const TBoardPageCommands&) = delete;

  void Execute(int32_t id) override;
  bool Runs(int32_t id) override;
  ICommandBlockExecutor* Others() const { return FOthers; }

private:
  bool Mine(int32_t id) const { return FHooks.Handles && FHooks.Handles(id); }

  ICommandBlockExecutor* FOthers;
  TBoardPageCommandHooks FHooks;
};

// Puts the commands in front of the block's executor; uninstalling gives the block back.
void InstallBoardPageCommands(TCommandBlock block, TBoardPageCommandHooks hooks);
void UninstallBoardPageCommands();

}  // namespace tessarin
