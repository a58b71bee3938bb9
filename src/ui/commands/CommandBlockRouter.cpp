/*
 * Keeps one executor pointer per command block and hands each command to its block's executor. The
 * pointers are not owned, so an executor must be taken out before it is destroyed.
 */
#include "ui/commands/CommandBlockRouter.h"

#include <string>

#include "foundation/Errors.h"

namespace tessarin {

void TCommandBlockRouter::SetExecutor(TCommandBlock block, ICommandBlockExecutor* executor) {
  const auto index = static_cast<size_t>(block);
  // A block number outside the table is ignored here and reads as no executor below.
  if (index < FExecutors.size()) FExecutors[index] = executor;
}

ICommandBlockExecutor* TCommandBlockRouter::Executor(TCommandBlock block) const {
  const auto index = static_cast<size_t>(block);
  return index < FExecutors.size() ? FExecutors[index] : nullptr;
}

void TCommandBlockRouter::Execute(TCommandBlock block, int32_t id) {
  ICommandBlockExecutor* executor = Executor(block);
  // Running without an executor throws, while Runs just answers false.
  if (!executor) throw TNotAvailable("command " + std::to_string(id));
  executor->Execute(id);
}

bool TCommandBlockRouter::Runs(TCommandBlock block, int32_t id) {
  ICommandBlockExecutor* executor = Executor(block);
  return executor && executor->Runs(id);
}

void TCommandBlockRouter::ExecuteWithParam(TCommandBlock, int32_t id, const std::any&) {
  throw TNotAvailable("command " + std::to_string(id));
}

TCommandBlockRouter& CommandBlockRouter() {
  static TCommandBlockRouter router;
  return router;
}

}  // namespace tessarin
