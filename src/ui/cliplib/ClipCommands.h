// ClipCommands.h — the clip library's commands of the edit block: inserting the current clip,
// deleting, renaming and editing it, copying it to the clipboard, the library's options and the
// way to the Quick Tables. The other numbers go on to Others.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>

#include "platform/IClipboard.h"
#include "ui/commands/CommandBlockRouter.h"
#include "ui/commands/NameValidation.h"

namespace tessarin {

class TDoc;

namespace ClipCmd {
enum : int32_t {
  Insert = 5200, Delete = 5205, Edit = 5210, Rename = 5212, CopyToClipboard = 5213, Options = 5215, QuickTables = 5260
};
}  // namespace ClipCmd

struct TClipCommandHooks {
  std::function<TDoc*()> CommandDoc;
  // Ctrl is held: the clip keeps its own formatting.
  std::function<bool()> KeepFormatting;
  // The document window takes the focus back.
  std::function<void()> FocusDocument;
  // The prompt for the new name of a clip (the name without folder and extension in, the new
  // one out); false when cancelled. Empty: the program's one-line prompt.
  std::function<bool(std::u16string& name, const std::function<bool(const std::u16string&)>& valid)> AskName;
  // Moves a deleted clip to the desktop's trash; false when there is none to take it. Empty:
  // the desktop's own.
  std::function<bool(const std::filesystem::path& file)> Trash;
  std::function<void()> RefreshUI;
  // Edit Clip: activates the open document of the file or opens it as a document; false when
  // it could not. Empty: Edit Clip does not run.
  std::function<bool(const std::filesystem::path& file)> OpenDocument;
  // Opens a file or folder with the desktop's application for it; false when none took it.
  // Empty: the desktop's own.
  std::function<bool(const std::filesystem::path& file)> OpenWithDesktop;
  // Where Copy to Clipboard puts the clip. Empty: it does not run.
  IClipboard* Clipboard = nullptr;
  // Shows the Control Board (when hidden) on its clip library page; the Quick Tables command
  // runs only with it.
  std::function<void()> ShowClipLibraryPage;
  // The "Clip Library Options" dialog; empty: the command does not run.
  std::function<void()> ShowOptions;
  ICommandBlockExecutor* Others = nullptr;
};

class TClipCommands final : public ICommandBlockExecutor, private INameValidationServices {
public:
  explicit TClipCommands(TClipCommandHooks hooks);
  static bool Handles(int32_t id);
  void Execute(int32_t id) override;
  bool Runs(int32_t id) override;
  TClipCommandHooks& Hooks() { return FHooks; }

  void InsertCurrentClip();
  void DeleteCurrentClip();
  void RenameCurrentClip();
  void EditCurrentClip();
  void CopyCurrentClip();
  void ShowQuickTables();

private:
  bool IsReservedBookmarkName(const std::string&) override { return false; }
  bool IsWordDelimiter(uint8_t) override { return false; }
  void ShowExistingBookmark(const std::string&) override {}
  std::filesystem::path CurrentClipFolder() override;
  std::filesystem::path CurrentClipFile() override;
  // After a change on disk: the library is read again and the panel shows the clip.
  void Reload(const std::filesystem::path& clip);

  TClipCommandHooks FHooks;
};

// The program's clip commands (made by the install, freed by the uninstall); nullptr outside.
TClipCommands& InstallClipCommands(TClipCommandHooks hooks);
void UninstallClipCommands();
TClipCommands* InstalledClipCommands();

}  // namespace tessarin
