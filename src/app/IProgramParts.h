// IProgramParts.h — the program-wide single instances and windows of the subsystems around the
// start-up, as the start-up creates, drives and frees them. The start-up decides the order; each
// subsystem answers for its own part (TProgramParts holds what exists so far), and tests record
// the calls.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/commands/HotKeySettings.h"

namespace tessarin {

enum class TSystemMessageIcon : int32_t { Warning, Error };

class IProgramParts {
public:
  virtual ~IProgramParts() = default;

  virtual void CreateSoundManager() = 0;
  virtual void FreeSoundManager() = 0;
  // Synchronous: plays to the end before returning (the exit sound, before the manager goes).
  virtual void PlaySoundEvent(int32_t event, bool synchronous) = 0;
  virtual void SuppressSounds() = 0;
  virtual void ResumeSounds() = 0;
  virtual void CreateClipboardManager() = 0;
  virtual void FreeClipboardManager() = 0;
  virtual void CreatePreviewCache() = 0;
  virtual void FreePreviewCache() = 0;
  virtual void CreateAutoCorrectManager() = 0;
  virtual void FreeAutoCorrectManager() = 0;

  // The runs instead of the word processor, and the replay of a pending data update.
  virtual void AssociateFromSwitch(const std::string& value) = 0;
  virtual void RunUninstaller() = 0;
  virtual void ApplyPendingUpdate() = 0;
  // True when a running instance took this start's documents.
  virtual bool HandOffToRunningInstance() = 0;

  virtual void SetHotKeys(const THotKeySettings& settings) = 0;
  virtual void RegisterSystemHotKeys() = 0;
  virtual void UnregisterSystemHotKeys() = 0;
  // The application's title and icon.
  virtual void SetApplicationTitle(const std::u16string& title) = 0;

  virtual void CreateToolbarManager() = 0;
  virtual void FreeToolbarManager() = 0;
  // The toolbar manager's drop-down menus, after the main window.
  virtual void CreateToolbarMenus() = 0;
  virtual void LoadToolbarImages() = 0;

  // Makes the main window the application's main window and builds its menus.
  virtual void CreateMainWindow() = 0;
  virtual void FreeMainWindow() = 0;
  virtual std::u16string MainWindowCaption() const = 0;
  virtual int32_t MainWindowState() const = 0;
  virtual bool MainWindowMinimised() const = 0;
  virtual void MinimiseMainWindow() = 0;
  virtual void RefreshMainWindow() = 0;
  // Shows it; in front and with the command band repainted when asked.
  virtual void ShowMainWindow(bool bringToFront) = 0;
  virtual void RequestRefresh() = 0;
  // After a command that drew into it before it was shown (full screen).
  virtual void MakeMainWindowCanvasReady() = 0;
  // Tells the main window that start-up is done: it closes the program with the ShutDown switch.
  virtual void PostStartupDone() = 0;
  virtual void ExecuteCommand(int32_t command) = 0;

  virtual void CreateFindReplaceWindow() = 0;
  virtual void FreeFindReplaceWindow() = 0;
  // The Overused Words, Insert Symbol, Go To and Batch Conversion windows, where they exist.
  virtual void FreeToolWindows() = 0;

  virtual void CreateDocDispatcher() = 0;
  // Closes every open document.
  virtual void FreeDocDispatcher() = 0;
  virtual bool FindSafeCopies() = 0;
  virtual bool HasDocumentsToReload() const = 0;
  virtual void OpenStartupDocuments() = 0;

  // Runs until the application is told to end.
  virtual void RunMessageLoop() = 0;

  virtual void FreeSpellcheckUnit() = 0;
  virtual void FreeHelpManager() = 0;
  virtual void FreeFormatPalette() = 0;

  // A plain box without owner or caption, for what must reach the user without a main window.
  virtual void ShowSystemMessage(const std::u16string& text, TSystemMessageIcon icon) = 0;
  // Starts the program's own file after exit with the arguments, not waiting for it.
  virtual void LaunchProgram(const std::string& file, const std::vector<std::string>& args) = 0;
};

}  // namespace tessarin
