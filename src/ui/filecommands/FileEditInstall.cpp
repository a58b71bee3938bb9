/*
 * Builds the file and edit command executors, gives each hook listed below a standard answer if
 * the caller left it empty, and puts both executors on the command block router. One static record
 * owns the executors and the default clipboard; install, uninstall and the two accessors all work
 * on it. Installing uninstalls first, so the record holds at most one pair. The default hooks keep
 * a pointer to the dispatcher, which must therefore outlive the installation.
 */
#include "ui/filecommands/FileEditInstall.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <memory>

#include "document/model/TDoc.h"
#include "foundation/Errors.h"
#include "platform/qt/QtClipboard.h"
#include "ui/commands/CommandBlockRouter.h"
#include "ui/commands/HotKeyManager.h"
#include "ui/commands/TCommandManager.h"
#include "ui/dialogs/export/SaveAsEbookDialog.h"
#include "ui/dialogs/export/SaveAsWebDialog.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/mainwindow/DocDispatcher.h"

namespace tessarin {

namespace {

// Members are destroyed in reverse order, so the clipboard, declared first, outlives the edit
// commands that may point to it.
struct TInstalled {
  std::unique_ptr<TQtClipboard> Clipboard;
  std::unique_ptr<TFileCommands> File;
  std::unique_ptr<TEditCommands> Edit;
};

TInstalled& Installed() {
  static TInstalled installed;
  return installed;
}

// Looks the command manager up at each call, so the hook can be installed before a manager exists.
void RunCommand(int32_t command) {
  if (!CommandManagerExists()) throw TNotAvailable("Command manager");
  CommandManager().Execute(command);
}

}  // namespace

void InstallFileAndEditCommands(TDocDispatcher& dispatcher, TFileCommandHooks fileHooks, TEditCommandHooks editHooks) {
  // The old pair must leave the router before the assignments below free it, or the router would
  // hold dangling pointers in between.
  UninstallFileAndEditCommands();
  TInstalled& installed = Installed();
  TDocDispatcher* owner = &dispatcher;
  // When a command manager exists its answer counts, even a null one; the active document stands
  // in only without a manager.
  const auto commandDoc = [owner]() -> TDoc* {
    return CommandManagerExists() ? CommandManager().GetCommandDoc() : owner->ActiveDoc();
  };
  if (!fileHooks.CommandDoc) fileHooks.CommandDoc = commandDoc;
  if (!fileHooks.ExecuteCommand) fileHooks.ExecuteCommand = RunCommand;
  if (!fileHooks.CloseQuery) {
    fileHooks.CloseQuery = [](TDoc& doc) {
      // A document without a window, or with one of another type, closes without a query.
      auto* form = dynamic_cast<TDocForm*>(doc.Window());
      return !form || form->FormCloseQuery();
    };
  }
  if (!fileHooks.HotKeyDispatching)
    fileHooks.HotKeyDispatching = [] { return HotKeyManagerExists() && HotKeyManager().RunningHotKey(); };
  if (!fileHooks.RecentMenuStale) {
    fileHooks.RecentMenuStale = [] {
      if (CommandManagerExists()) CommandManager().SetFlag(CommandFlag::RecentStale, true);
    };
  }
  if (!fileHooks.OpenFolder) {
    fileHooks.OpenFolder = [](const std::filesystem::path& folder) {
      QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
    };
  }
  if (!fileHooks.SaveAsWebPage) fileHooks.SaveAsWebPage = SaveAsWebPageFromMainWindow;
  if (!fileHooks.SaveAsEbook) fileHooks.SaveAsEbook = SaveDocAsEbookFromMainWindow;
  if (!editHooks.CommandDoc) editHooks.CommandDoc = commandDoc;
  if (!editHooks.OpenDocs) {
    editHooks.OpenDocs = [owner] {
      std::vector<TDoc*> docs;
      for (int32_t i = 0; i < owner->DocCount(); ++i) docs.push_back(&owner->Doc(i));
      return docs;
    };
  }
  if (!editHooks.ExecuteCommand) editHooks.ExecuteCommand = RunCommand;
  if (!editHooks.CommandRuns) {
    editHooks.CommandRuns = [](int32_t command) {
      if (!CommandManagerExists()) return false;
      ICommandHandlers* handlers = CommandManager().Services().Handlers;
      return handlers && handlers->Runs(CommandBlockOf(command), command);
    };
  }
  // The record owns the default clipboard and the hook only borrows it; a clipboard passed in
  // stays the caller's.
  if (!editHooks.Clipboard) {
    installed.Clipboard = std::make_unique<TQtClipboard>();
    editHooks.Clipboard = installed.Clipboard.get();
  }
  if (!editHooks.SaveHost) editHooks.SaveHost = &dispatcher;
  installed.File = std::make_unique<TFileCommands>(dispatcher, std::move(fileHooks));
  installed.Edit = std::make_unique<TEditCommands>(std::move(editHooks));
  CommandBlockRouter().SetExecutor(TCommandBlock::File, installed.File.get());
  CommandBlockRouter().SetExecutor(TCommandBlock::Edit, installed.Edit.get());
}

void UninstallFileAndEditCommands() {
  TInstalled& installed = Installed();
  // A slot is cleared only while it still holds this executor, so one that somebody else has set
  // since stays in place.
  if (installed.File && CommandBlockRouter().Executor(TCommandBlock::File) == installed.File.get())
    CommandBlockRouter().SetExecutor(TCommandBlock::File, nullptr);
  if (installed.Edit && CommandBlockRouter().Executor(TCommandBlock::Edit) == installed.Edit.get())
    CommandBlockRouter().SetExecutor(TCommandBlock::Edit, nullptr);
  installed.File.reset();
  installed.Edit.reset();
  installed.Clipboard.reset();
}

TFileCommands* InstalledFileCommands() { return Installed().File.get(); }
TEditCommands* InstalledEditCommands() { return Installed().Edit.get(); }

}  // namespace tessarin
