// Find and Replace, Go To, and the search commands that open them.
#include "app/ProgramParts.h"

#include "document/model/TDoc.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "ui/commands/CommandNumbers.h"
#include "ui/commands/FindCommands.h"
#include "ui/commands/TCommandManager.h"
#include "ui/dialogs/find/FindReplaceForm.h"
#include "ui/dialogs/find/GoToForm.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/MainFormServices.h"

namespace tessarin {

namespace {

TDoc* CommandDoc() { return CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr; }

}  // namespace

void TProgramParts::CreateFindReplaceWindow() {
  FFindReplace = std::make_unique<TFindReplaceForm>([] { return CommandDoc(); }, FMainForm.get());
  TFindReplaceForm* form = FFindReplace.get();
  // Its place, options and histories go through the settings cycle.
  if (OptionsExist()) OptionsHolder().Participants().FindReplace = form;
  // Go To is made on first use and kept for the program's life.
  const auto goTo = [this]() -> TGoToForm& {
    if (!FGoTo) {
      TMainForm* main = FMainForm.get();
      TGoToHooks hooks;
      hooks.ActiveDoc = [] { return CommandDoc(); };
      hooks.Place = [main](QWidget& window) {
        if (main) main->PlaceFormAtBottom(window, 1);
      };
      hooks.RequestRefresh = [main] {
        if (main) main->RequestRefresh();
      };
      hooks.LeaveHeaderFooter = [](TDoc&) {
        if (CommandManagerExists()) CommandManager().Execute(Cmd::HeaderFooter);
      };
      FGoTo = std::make_unique<TGoToForm>(std::move(hooks), main);
    }
    return *FGoTo;
  };
  FFindCommands = std::make_unique<TFindCommands>(
      TFindCommandHooks{[form](int32_t tab) { form->ShowFindReplaceWindow(tab); },
                        [form](int32_t kind) { form->RunSearchCommand(kind); }, [goTo] { goTo().ShowGoTo(); }, nullptr});
  // The status bar's panels open it at their own kind of target.
  if (FServices) {
    FServices->SetGoTo([goTo](uint8_t kind) {
      TGoToForm& window = goTo();
      window.SelectTarget(TGoToKind(kind));
      window.ShowGoTo();
    });
  }
}

void TProgramParts::FreeFindReplaceWindow() {
  if (FServices) FServices->SetGoTo(nullptr);
  if (OptionsExist() && OptionsHolder().Participants().FindReplace == FFindReplace.get())
    OptionsHolder().Participants().FindReplace = nullptr;
  FFindCommands.reset();
  FFindReplace.reset();
  FGoTo.reset();
}

}  // namespace tessarin
