// The clip library's commands and the clip bank's services.
#include "app/ProgramAreas.h"

#include <QGuiApplication>

#include "document/model/TDoc.h"
#include "foundation/Paths.h"
#include "foundation/TOptions.h"
#include "tools/clipboard/VizariVeva.h"
#include "ui/cliplib/ClipChooser.h"
#include "ui/cliplib/ClipCommands.h"
#include "ui/commands/CommandBlockRouter.h"
#include "ui/commands/TCommandManager.h"
#include "ui/controlboard/TControlBoard.h"
#include "ui/dialogs/common/ClipLibraryOptionsForm.h"
#include "ui/docwindow/DocTyping.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/mainwindow/DocDispatcherInstall.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/Templates.h"
#include "ui/mainwindow/UiRefresh.h"

namespace tessarin {

namespace {

// A template larger than this is not a template the bank can start from.
constexpr int64_t MaxBankTemplateSize = 16 << 20;

// Returns the file's bytes unchanged. A failed read gives an empty string, just as an empty file
// does, so the caller can't tell the two apart.
std::string ReadBankTemplate(const std::filesystem::path& file) {
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(file, MaxBankTemplateSize, bytes)) return {};
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// The services keep a reference to the dispatcher, so UninstallVizariVevaServices has to run
// before the dispatcher is destroyed.
void InstallVizariVevaServices(TDocDispatcher& dispatcher) {
  TVizariVevaServices& services = VizariVevaServices();
  // The folder is asked for on each call, so a templates folder changed later is followed without
  // installing again.
  services.TemplateRtf = [&dispatcher] { return ReadBankTemplate(dispatcher.TemplatesFolder() / VizariVevaTemplateName); };
  services.ClearStatusMessage = [&dispatcher] { dispatcher.ClearStatusMessage(); };
  // Shared by the begin and step hooks, which outlive this function. Beginning sets it to 0, so
  // the first step reports 1 and the second 2.
  auto step = std::make_shared<int64_t>(0);
  services.BeginProgress = [&dispatcher, step](const std::u16string& text, int32_t steps) {
    *step = 0;
    dispatcher.BeginProgress(steps, text);
  };
  services.StepProgress = [&dispatcher, step] { dispatcher.SetProgress(++*step); };
  services.EndProgress = [&dispatcher] { dispatcher.EndProgress(true); };
  services.SetLoading = [&dispatcher](bool loading) { dispatcher.SetLoading(loading); };
}

// Assigning an empty value drops all the hooks at once, and with them the captured dispatcher and
// the step counter.
void UninstallVizariVevaServices() { VizariVevaServices() = {}; }

TClipCommands& InstallClipLibrary(TMainForm& form, TDocDispatcher& dispatcher, ICommandBlockExecutor* others) {
  TClipCommandHooks clips;
  clips.CommandDoc = [] { return CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr; };
  // Asks for the keys as they are held at this moment, not as they were at the last event Qt
  // delivered.
  clips.KeepFormatting = [] { return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0; };
  clips.FocusDocument = [&form] {
    if (TDocForm* docForm = form.ActiveDocForm()) docForm->setFocus();
  };
  clips.RefreshUI = RefreshUiNow;
  clips.ShowOptions = [&form] {
    ShowClipLibraryOptions(
        [] {
          if (HasDocDispatcher()) DocDispatcher().ClipLibraryChanged();
        },
        &form);
  };
  clips.OpenDocument = [&dispatcher](const std::filesystem::path& file) {
    // A file that is already open is brought to the front and counts as opened; only a file no
    // document holds is loaded.
    if (TDoc* open = dispatcher.FindDoc(file, true)) {
      dispatcher.ActivateDoc(*open);
      return true;
    }
    return dispatcher.OpenFile(file);
  };
  clips.ShowClipLibraryPage = [] {
    // The command runs only while the options have the board off. It comes before the lookup
    // below, so that a board it brings up can be found there.
    if (OptionsExist() && !Options().View.ControlBoard && CommandManagerExists()) CommandManager().Execute(6500);
    if (TControlBoard* board = ControlBoard()) board->ShowPage(9);
  };
  clips.Others = others;
  TClipCommands& commands = InstallClipCommands(std::move(clips));
  SetTypedTextWatcher(WatchTypingForClipNames);
  return commands;
}

// Clears the watcher before the chooser is freed, so typing can no longer call into the clip names
// once the chooser is gone.
void UninstallClipLibrary() {
  UninstallClipCommands();
  SetTypedTextWatcher(nullptr);
  FreeClipChooser();
}

}  // namespace tessarin
