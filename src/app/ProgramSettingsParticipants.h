// ProgramSettingsParticipants.h — the main window, the toolbar layouts, the command manager and
// the tool windows as the settings cycle sees them: what they keep between runs is read into
// them at start-up and written from them at exit.
#pragma once
#include <functional>
#include <memory>

namespace tessarin {

class ICommandManager;
class TMainForm;
class TToolbarManager;
class TInsertSymbolForm;

struct TSettingsParticipantHooks {
  std::function<void()> RelayoutCommandBand;
  std::function<void()> RepaintControlBoardPage;
};

// Attaches itself to the options holder when made and detaches when it goes; it must go before
// the main window and the toolbar manager it borrows.
class TProgramSettingsParticipants {
public:
  TProgramSettingsParticipants(TMainForm& form, TToolbarManager* toolbars, TSettingsParticipantHooks hooks);
  TProgramSettingsParticipants(const TProgramSettingsParticipants&) = delete;
  TProgramSettingsParticipants& operator=(const TProgramSettingsParticipants&) = delete;
  ~TProgramSettingsParticipants();

  // The Insert Symbol window takes part while it exists; nullptr when it goes.
  void AttachInsertSymbolWindow(TInsertSymbolForm* window);

private:
  class TMainWindowPart;
  class TToolbarPart;
  class TOverusedWordsPart;
  class TInsertSymbolPart;
  std::unique_ptr<TMainWindowPart> FMainWindow;
  std::unique_ptr<TToolbarPart> FToolbars;
  std::unique_ptr<TOverusedWordsPart> FOverusedWords;
  std::unique_ptr<TInsertSymbolPart> FInsertSymbol;
  ICommandManager* FCommands = nullptr;
};

}  // namespace tessarin
