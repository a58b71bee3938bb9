// Find and Replace, Go To, and the search commands that open them.
#include "app/ProgramParts.h"

#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "ui/commands/FindCommands.h"
#include "ui/commands/TCommandManager.h"
#include "ui/dialogs/find/FindReplaceForm.h"
#include "ui/dialogs/find/GoToForm.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/MainFormServices.h"

namespace tessarin {

void TProgramParts::CreateFindReplaceWindow() {
  FFindReplace = std::make_unique<TFindReplaceForm>(
      [] { return CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr; }, FMainForm.get());
  TFindReplaceForm* form = FFindReplace.get();
  // Its place, options and histories go through the settings cycle.
  if (OptionsExist()) OptionsHolder().Participants().FindReplace = form;
  FGoTo = std::make_unique<TGoToForm>(
      [] { return CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr; }, FMainForm.get());
  TGoToForm* goTo = FGoTo.get();
  FFindCommands = std::make_unique<TFindCommands>(
      TFindCommandHooks{[form](int32_t tab) { form->ShowFindReplaceWindow(tab); },
                        [form](int32_t kind) { form->RunSearchCommand(kind); }, [goTo] { goTo->ShowGoTo(); }, nullptr});
  // The status bar's panels open it at their own kind of target.
  if (FServices) {
    FServices->SetGoTo([goTo](uint8_t kind) {
      goTo->SelectTarget(TGoToKind(kind));
      goTo->ShowGoTo();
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
