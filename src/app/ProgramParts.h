// ProgramParts.h — the program's own parts around the start-up, as far as they are built: what a
// subsystem that does not exist yet would make is not made (nothing can reach it), and what the
// user asked of such a subsystem raises TNotAvailable instead of seeming done.
#pragma once
#include <QPoint>
#include <QPointer>
#include <functional>
#include <memory>
#include <utility>

#include "app/IProgramParts.h"
#include "ui/commands/CommandBlockRouter.h"
#include "ui/formatpalette/TFormatPalette.h"

namespace tessarin {

struct TCustomizeToolbarsHooks;
class TFloatingToolbar;
struct TPersonalizeHooks;

class IInstanceHost;
class TInstanceReceiver;
class TMainForm;
class TMainFormServices;
class TMainMenuServices;
class TMainHotKeyHost;
class TPaletteHotKeyHost;
class TProgramSettingsParticipants;
class TCommandBarBand;
class TToolbarSettings;
class TToolbarImageService;
class TToolbarManager;
class TMainWindowBackground;
class TMainWindowJobs;
class TStatusBar;
class TColorPalForm;
class TFileDialogSet;
class TPictureDialogHost;
class TMainFileDialogs;
class TQtInstanceService;
class TProgramHighlightServices;
class TProgramEditEnvironment;
class TProgramEditingServices;
class TProgramSpelling;
class ITextCollator;
class TProgramHeaderFooterHost;
class TProgramLinkTargets;
class TFindReplaceForm;
class TFindCommands;
class TInsertCommands;
class TReferenceCommands;
class TReferenceMenuServices;
class TDocDispatcher;
class TDoc;
class TLinkCommands;
class TInsertSymbolForm;
class TGoToForm;
class TControlBoardHost;
class TDocMapCommands;
class TViewCommands;
struct TEditCommandHooks;
struct TFileCommandHooks;
struct TInsertCommandHooks;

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

  void CreateSoundManager() override;
  void FreeSoundManager() override;
  void PlaySoundEvent(int32_t event, bool synchronous) override;
  void SuppressSounds() override;
  void ResumeSounds() override;
  void CreateClipboardManager() override {}
  void FreeClipboardManager() override {}
  void CreatePreviewCache() override {}
  void FreePreviewCache() override {}
  void CreateAutoCorrectManager() override {}
  void FreeAutoCorrectManager() override {}

  void AssociateFromSwitch(const std::string& value) override;
  void RunUninstaller() override;
  // No update tool exists that could have left an update behind.
  void ApplyPendingUpdate() override;
  bool HandOffToRunningInstance() override;

  // Kept until the main window installs the hot-key manager, which reads them.
  void SetHotKeys(const THotKeySettings& settings) override { FHotKeys = settings; }
  void RegisterSystemHotKeys() override;
  void UnregisterSystemHotKeys() override;
  // The main window's title. Not Qt's application display name: the desktop's window title
  // would then carry the name a second time behind our own caption.
  void SetApplicationTitle(const std::u16string& title) override;

  // The toolbar layouts and drop-down menus, the image strip and the band of command bars.
  void CreateToolbarManager() override;
  void FreeToolbarManager() override;
  void CreateToolbarMenus() override;
  void LoadToolbarImages() override;

  // The main window with the command layer, the enabling, the hot keys, the menus and the
  // deferred refresh that live as long as it does.
  void CreateMainWindow() override;
  void FreeMainWindow() override;
  std::u16string MainWindowCaption() const override;
  int32_t MainWindowState() const override;
  bool MainWindowMinimised() const override;
  void MinimiseMainWindow() override;
  void RefreshMainWindow() override;
  void ShowMainWindow(bool bringToFront) override;
  void RequestRefresh() override;
  void MakeMainWindowCanvasReady() override {}
  void PostStartupDone() override;
  void ExecuteCommand(int32_t command) override;
  TMainForm* MainWindow() const { return FMainForm.get(); }
  TMainWindowBackground* Background() const { return FBackground.get(); }
  TToolbarManager* ToolbarManager() const { return FToolbarManager.get(); }
  // The main window's idle and timer jobs, while the dispatcher exists.
  TMainWindowJobs* BackgroundJobs() const;

  void CreateFindReplaceWindow() override;
  void FreeFindReplaceWindow() override;
  void FreeToolWindows() override {}

  void CreateDocDispatcher() override;
  void InstallReferenceCommands(TMainForm& form, TDocDispatcher& dispatcher, std::function<TDoc*()> commandDoc);
  void FreeDocDispatcher() override;
  bool FindSafeCopies() override;
  bool HasDocumentsToReload() const override;
  void OpenStartupDocuments() override;

  // Runs until the main window closes.
  void RunMessageLoop() override;

  void FreeSpellcheckUnit() override;
  void FreeHelpManager() override {}
  void FreeFormatPalette() override;

  void ShowSystemMessage(const std::u16string& text, TSystemMessageIcon icon) override;
  void LaunchProgram(const std::string& file, const std::vector<std::string>& args) override;

private:
  // Each area of the main window and the dispatcher is installed by its own Program<Area>.cpp;
  // CreateMainWindow and CreateDocDispatcher call them in start-up order, FreeMainWindow and
  // FreeDocDispatcher take them back in the reverse order.

  // ProgramDocWindows.cpp: where document windows go, what their keys and mouse ask.
  void InstallDocWindowParts(TMainForm& form);
  void UninstallDocWindowParts();
  // ProgramStatusBar.cpp
  void InstallStatusBarParts(TMainForm& form);
  void UninstallStatusBarParts();
  // ProgramFormatting.cpp: the font and paragraph blocks with their dialogs.
  void InstallFontCommandsAndDialogs();
  void UninstallFontCommandsAndDialogs();
  // ProgramView.cpp
  TViewCommands& InstallViewParts(TMainForm& form);
  // ProgramControlBoard.cpp: the board goes into the view block; its pages and their commands.
  void InstallControlBoard(TViewCommands& viewCommands);
  void InstallBoardPages(TMainForm& form);
  void UninstallBoardPages();
  void UninstallControlBoard();
  void UninstallFormatPalettePage();
  // ProgramWindowCommands.cpp: the Window and Help blocks.
  void InstallWindowAndHelpParts(TMainForm& form);
  // ProgramFileCommands.cpp: the file dialogs and the file block's hooks.
  void InstallFileDialogs(TMainForm& form, TDocDispatcher& dispatcher);
  void UninstallFileDialogs();
  TFileCommandHooks FileCommandHooks(TMainForm& form, TDocDispatcher& dispatcher);
  // ProgramEditCommands.cpp
  TEditCommandHooks EditCommandHooks(TMainForm& form);
  // ProgramInsertCommands.cpp
  TInsertCommandHooks InsertCommandHooks(TMainForm& form, TDocDispatcher& dispatcher);
  // ProgramReferences.cpp: links and browsing in front of the find commands.
  void InstallLinkCommands(TMainForm& form, TDocDispatcher& dispatcher);
  ICommandBlockExecutor* EditChainTail();
  // The browse list of the document's bookmarks; INT_MIN as x centres it on the main window.
  void ShowDocBookmarkList(TDoc& doc, QPoint point);
  // ProgramMouseTools.cpp
  void InstallMouseTools(TMainForm& form);
  // ProgramToolbars.cpp
  void InstallToolbarCombos(TMainForm& form);
  void UninstallToolbarCombos();
  // The current layout on every bar: metrics, images, colours, contents and which bars show.
  void ApplyToolbarChanges();
  void FitCommandBand(TCommandBarBand& band, const TToolbarSettings& layout);
  // Opens the band's box or drop-down menu of the command; false when no shown toolbar has it.
  bool OpenBandControl(int32_t command);
  TCustomizeToolbarsHooks CustomizeToolbarsHooks();
  TPersonalizeHooks PersonalizeHooks();
  std::pair<std::function<void()>, std::function<void()>> MainWindowMaximizer();
  // At the first start: the offer to run the Quick Personalization wizard.
  void OfferQuickPersonalization();

  // ProgramSettingsParticipants.cpp: what the settings cycle reads into the window and its bars.
  void InstallSettingsParticipants(TMainForm& form);

  // The bars that follow the active document, at every refresh of the window.
  void RefreshWindowParts();

  std::unique_ptr<TInstanceReceiver> FReceiver;
  std::unique_ptr<TQtInstanceService> FInstanceService;
  std::unique_ptr<TMainForm> FMainForm;
  std::unique_ptr<TMainFormServices> FServices;
  std::unique_ptr<TControlBoardHost> FBoardHost;
  std::unique_ptr<TDocMapCommands> FDocMapCommands;
  std::unique_ptr<ITextCollator> FIndexCollator;  // the Index page's alphabetical order
  TFormatPaletteSettings FPaletteSettings;
  std::unique_ptr<TMainMenuServices> FMenuServices;
  std::unique_ptr<TReferenceMenuServices> FReferenceMenu;
  std::unique_ptr<TMainHotKeyHost> FHotKeyHost;
  std::unique_ptr<TPaletteHotKeyHost> FPaletteHotKeyHost;  // the palette's items in front of it
  std::unique_ptr<TToolbarManager> FToolbarManager;
  std::unique_ptr<TToolbarImageService> FImageService;
  TCommandBarBand* FBand = nullptr;  // the main window's
  TStatusBar* FStatusBar = nullptr;  // the main window's
  TColorPalForm* FPalette = nullptr;  // the main window's, once a colour button dropped it
  std::unique_ptr<TMainWindowBackground> FBackground;
  std::unique_ptr<TFileDialogSet> FDialogSet;
  std::unique_ptr<TPictureDialogHost> FPictureDialogs;
  std::unique_ptr<TMainFileDialogs> FFileDialogs;
  std::unique_ptr<TProgramHighlightServices> FHighlights;
  std::unique_ptr<TProgramEditEnvironment> FEditEnvironment;
  std::unique_ptr<TProgramHeaderFooterHost> FHeaderFooterHost;
  std::unique_ptr<TProgramLinkTargets> FLinkTargets;
  std::unique_ptr<TProgramEditingServices> FEditing;
  std::unique_ptr<TProgramSpelling> FSpelling;
  THotKeySettings FHotKeys;
  std::u16string FTitle;
  bool FCommandLayer = false;
  // What the command router held before the main window and the dispatcher installed theirs.
  TCommandBlockRouter::TExecutors FRouterBeforeMainWindow{};
  TCommandBlockRouter::TExecutors FRouterBeforeDispatcher{};
  std::unique_ptr<TFindReplaceForm> FFindReplace;
  std::unique_ptr<TFindCommands> FFindCommands;
  std::unique_ptr<TInsertCommands> FInsertCommands;
  std::unique_ptr<TReferenceCommands> FReferenceCommands;
  std::unique_ptr<TLinkCommands> FLinkCommands;
  std::unique_ptr<TInsertSymbolForm> FInsertSymbol;
  std::unique_ptr<TGoToForm> FGoTo;
  QPointer<TFloatingToolbar> FBrowsePalette;
  std::unique_ptr<TProgramSettingsParticipants> FSettingsParticipants;  // made on first use, freed when the bars change
};

}  // namespace tessarin
