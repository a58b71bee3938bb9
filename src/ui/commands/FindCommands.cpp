/*
 * Sends the Find, Replace and Go To numbers to the window hooks and passes other numbers to the
 * next executor.
 */
#include "ui/commands/FindCommands.h"

#include "foundation/Errors.h"

namespace tessarin {

void TFindCommands::Execute(int32_t id) {
  if (!Handles(id)) {
    if (!FHooks.Others) throw TNotAvailable("command " + std::to_string(id));
    FHooks.Others->Execute(id);
    return;
  }
  if (id == FindCmd::GoTo) {
    if (!FHooks.ShowGoTo) throw TNotAvailable("Go To window");
    FHooks.ShowGoTo();
    return;
  }
  if (!FHooks.ShowWindow || !FHooks.RunSearch) throw TNotAvailable("Find/Replace window");
  switch (id) {
    case FindCmd::Find: FHooks.ShowWindow(0); break;
    case FindCmd::Replace: FHooks.ShowWindow(1); break;
    // The search numbers are consecutive from 3645, so the difference is the hook's kind:
    // ReplaceAll, 3648, gives 3.
    default: FHooks.RunSearch(id - FindCmd::FindNext); break;
  }
}

bool TFindCommands::Runs(int32_t id) {
  if (!Handles(id)) return FHooks.Others != nullptr && FHooks.Others->Runs(id);
  if (id == FindCmd::GoTo) return static_cast<bool>(FHooks.ShowGoTo);
  return FHooks.ShowWindow && FHooks.RunSearch;
}

}  // namespace tessarin
