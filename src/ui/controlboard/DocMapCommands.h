// DocMapCommands.h — the document map's commands of the view block: the levels shown, folding,
// the font size, and the commands on the selected headings. They run on the Headings page of
// the board, and those that act on headings only while that page shows.
#pragma once
#include <cstdint>
#include <functional>

#include "ui/commands/CommandBlockRouter.h"
#include "ui/controlboard/TControlBoard.h"
#include "ui/controlboard/TDocMap.h"

namespace tessarin {

class TDocMapCommands final : public ICommandBlockExecutor {
public:
  explicit TDocMapCommands(ICommandBlockExecutor* others, std::function<void()> refreshUI = {})
      : FOthers(others), FRefreshUI(std::move(refreshUI)) {}
  static bool Handles(int32_t id);
  void Execute(int32_t id) override;
  bool Runs(int32_t id) override;
  ICommandBlockExecutor* Others() const { return FOthers; }

private:
  ICommandBlockExecutor* FOthers;
  std::function<void()> FRefreshUI;
};

// The Headings page as the board makes and refreshes it.
TBoardPageClass DocMapPageClass(TDocMapHooks hooks);

// What the command enabling asks of the map: shown with a list, its rows, and whether the
// selected headings can move one level.
bool DocMapShown();
int32_t DocMapRowCount();
bool DocMapCanShift(bool promote);

}  // namespace tessarin
