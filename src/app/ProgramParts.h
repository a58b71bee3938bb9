// ProgramParts.h — the program's own parts around the start-up, as far as they are built: what a
// subsystem that does not exist yet would make is not made (nothing can reach it), and what the
// user asked of such a subsystem raises TNotAvailable instead of seeming done.
#pragma once
#include <memory>

#include "app/IProgramParts.h"

namespace tessarin {

class IInstanceHost;
class TInstanceReceiver;
class TQtInstanceService;

class TProgramParts : public IProgramParts {
public:
  TProgramParts();
  TProgramParts(const TProgramParts&) = delete;
  TProgramParts& operator=(const TProgramParts&) = delete;
  ~TProgramParts() override;

  // The main window, once made, answers other instances (borrowed until StopServingInstances,
  // which FreeMainWindow calls). False when no private socket folder can be had: documents
  // started elsewhere then open in a new instance.
  bool ServeOtherInstances(IInstanceHost& host);
  void StopServingInstances();

  void CreateSoundManager() override {}
  void FreeSoundManager() override {}
  void PlaySoundEvent(int32_t event, bool synchronous) override;
  void SuppressSounds() override {}
  void ResumeSounds() override {}
  void CreateClipboardManager() override {}
  void FreeClipboardManager() override {}
  void CreatePreviewCache() override {}
  void FreePreviewCache() override {}
  void CreateAutoCorrectManager() override {}
  void FreeAutoCorrectManager() override {}

  void AssociateFromSwitch(const std::string& value) override;
  void RunUninstaller() override;
  // No update tool exists that could have left an update behind.
  void ApplyPendingUpdate() override {}
  bool HandOffToRunningInstance() override;

  void SetHotKeys(const THotKeySettings&) override {}
  void RegisterSystemHotKeys() override {}
  void UnregisterSystemHotKeys() override {}
  void SetApplicationTitle(const std::u16string& title) override;

  void CreateToolbarManager() override {}
  void FreeToolbarManager() override {}
  void CreateToolbarMenus() override {}
  void LoadToolbarImages() override {}

  // Without a main window only a run that ends right after the start-up (the ShutDown switch)
  // can go on: it has nothing to show.
  void CreateMainWindow() override;
  void FreeMainWindow() override;
  std::u16string MainWindowCaption() const override;
  int32_t MainWindowState() const override { return 0; }
  bool MainWindowMinimised() const override { return false; }
  void MinimiseMainWindow() override {}
  void RefreshMainWindow() override {}
  void ShowMainWindow(bool) override {}
  void RequestRefresh() override {}
  void MakeMainWindowCanvasReady() override {}
  void PostStartupDone() override {}
  void ExecuteCommand(int32_t command) override;

  void CreateFindReplaceWindow() override {}
  void FreeFindReplaceWindow() override {}
  void FreeToolWindows() override {}

  void CreateDocDispatcher() override {}
  void FreeDocDispatcher() override {}
  bool FindSafeCopies() override { return false; }
  bool HasDocumentsToReload() const override { return false; }
  // Documents named on the command line cannot be opened without the dispatcher.
  void OpenStartupDocuments() override;

  // Without a main window nothing could end the loop, so there is none.
  void RunMessageLoop() override {}

  void FreeSpellcheckUnit() override {}
  void FreeHelpManager() override {}
  void FreeFormatPalette() override {}

  void ShowSystemMessage(const std::u16string& text, TSystemMessageIcon icon) override;
  void LaunchProgram(const std::string& file, const std::vector<std::string>& args) override;

private:
  std::unique_ptr<TInstanceReceiver> FReceiver;
  std::unique_ptr<TQtInstanceService> FInstanceService;
  bool FCommandLayer = false;
};

}  // namespace tessarin
