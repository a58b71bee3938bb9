// CommandBlockRouter.h — the plain command blocks (file, edit, view, paragraph, font, objects,
// window, help) each have their own executor; the router hands a command to its block's executor
// so that the parts of the program can install theirs independently.
#pragma once
#include <array>
#include <cstdint>

#include "ui/commands/CommandNumbers.h"
#include "ui/commands/CommandServices.h"

namespace tessarin {

class ICommandBlockExecutor {
public:
  virtual ~ICommandBlockExecutor() = default;
  virtual void Execute(int32_t id) = 0;
  // Whether this version runs the command: false for what the block does not implement yet,
  // which the enabling then reports as not available, so that no menu, bar or key offers it.
  virtual bool Runs(int32_t id) = 0;
};

class TCommandBlockRouter final : public ICommandHandlers {
public:
  // A null executor takes the block's earlier one back; a block without one answers with
  // TNotAvailable, which the caller reports as a command this version cannot run.
  void SetExecutor(TCommandBlock block, ICommandBlockExecutor* executor);
  ICommandBlockExecutor* Executor(TCommandBlock block) const;

  void Execute(TCommandBlock block, int32_t id) override;
  // A block without an executor runs nothing.
  bool Runs(TCommandBlock block, int32_t id) override;
  // Parameter blocks go to the parameter commands before they reach the router.
  void ExecuteWithParam(TCommandBlock block, int32_t id, const std::any& param) override;

  // Every block's executor at one moment. The executors a part of the program installs stand in
  // front of the ones before them, and parts go in an order of their own: putting back what stood
  // before a part was made keeps the router from pointing at executors that are gone.
  using TExecutors = std::array<ICommandBlockExecutor*, 16>;
  TExecutors Executors() const { return FExecutors; }
  void RestoreExecutors(const TExecutors& executors) { FExecutors = executors; }

private:
  TExecutors FExecutors{};
};

// The program's one router: installed with the command layer, left empty by tests that make
// their own.
TCommandBlockRouter& CommandBlockRouter();

}  // namespace tessarin
