// FileDialogHooks.h — what the open and save dialogs ask of the main window and of parts that
// come later. Every hook may be left empty: a missing status bar keeps no message, a missing
// history editor leaves the history as it is, and a missing view-mode store keeps the list view.
#pragma once
#include <cstdint>
#include <functional>

namespace tessarin {

class TFileList;

struct TFileDialogHooks {
  // Around the load of a previewed file, which may write to the status bar.
  std::function<void()> PushStatusMessage;
  std::function<void()> PopStatusMessage;
  // The folder-history editor; the list's items are rebuilt afterwards.
  std::function<void(TFileList&)> EditFolderHistory;
  // The file list's view as the shell's view commands number them (28715 list, 28716 details).
  std::function<int32_t()> ViewMode;
  std::function<void(int32_t)> SetViewMode;
};

// The program's one set; the main window fills it when it is made and clears it when it goes.
TFileDialogHooks& FileDialogHooks();

}  // namespace tessarin
