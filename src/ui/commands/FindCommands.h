// FindCommands.h — the Find, Replace and Go To commands of the edit block: they open the
// Find/Replace window on a tab, run its search commands or open the Go To window; the block's
// other numbers go on to the next executor.
#pragma once
#include <cstdint>
#include <functional>

#include "ui/commands/CommandBlockRouter.h"

namespace tessarin {

namespace FindCmd {
enum : int32_t { Find = 3640, Replace = 3641, FindNext = 3645, ReplaceNext = 3646, RepeatLast = 3647,
                 ReplaceAll = 3648, SearchKind4 = 3649, GoTo = 4500 };
}  // namespace FindCmd

struct TFindCommandHooks {
  // Opens the window on a tab: 0 Find, 1 Replace.
  std::function<void(int32_t tab)> ShowWindow;
  // 0 Find Next, 1 Replace, 2 the last command again, 3 Replace All; 4 has no name and finds
  // as Find Next does.
  std::function<void(int32_t kind)> RunSearch;
  // Opens the Go To window.
  std::function<void()> ShowGoTo;
  ICommandBlockExecutor* Others = nullptr;
};

class TFindCommands final : public ICommandBlockExecutor {
public:
  explicit TFindCommands(TFindCommandHooks hooks) : FHooks(std::move(hooks)) {}
  void Execute(int32_t id) override;
  // Its own commands run once their window is there; the others as the next executor says.
  bool Runs(int32_t id) override;
  // The executor that gets what neither this nor the executors in front of it run.
  void SetOthers(ICommandBlockExecutor* others) { FHooks.Others = others; }
  static bool Handles(int32_t id) {
    return id == FindCmd::Find || id == FindCmd::Replace || (id >= FindCmd::FindNext && id <= FindCmd::SearchKind4) || id == FindCmd::GoTo;
  }

private:
  TFindCommandHooks FHooks;
};

}  // namespace tessarin
