#include "app/ProgramParts.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include "app/CommandSweep.h"
#include "app/ProgramAreas.h"
#include "app/ProgramServices.h"
#include "app/ProgramSettingsDialogs.h"
#include "app/ProgramSettingsParticipants.h"
#include "app/ProgramSounds.h"
#include "app/ProgramSpelling.h"
#include "app/ProgramStatistics.h"
#include "controls/HyperlinkLaunching.h"
#include "controls/MessageBoxes.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/TextConversions.h"
#include "document/layout/DocViewWindow.h"
#include "document/layout/LineBreakingServices.h"
#include "document/model/ModelHelpers.h"
#include "document/model/TDoc.h"
#include "document/model/TSubOperation.h"
#include "foundation/CommandLine.h"
#include "foundation/Errors.h"
#include "foundation/InstanceHandOff.h"
#include "foundation/TColorManager.h"
#include "language/TSpellcheckManager.h"
#include "platform/ILocale.h"
#include "platform/qt/QtInstanceService.h"
#include "tools/clipboard/VizariVeva.h"
#include "tools/sound/TSoundManager.h"
#include "ui/cliplib/ClipCommands.h"
#include "ui/cliplib/VizariVevaWindow.h"
#include "ui/commands/CommandBlockRouter.h"
#include "ui/commands/CommandEnabling.h"
#include "ui/commands/CommandLayer.h"
#include "ui/commands/CommandNumbers.h"
#include "ui/commands/FindCommands.h"
#include "ui/commands/HotKeyManager.h"
#include "ui/commands/HotKeyRouting.h"
#include "ui/commands/LinkCommands.h"
#include "ui/commands/MenuRefresh.h"
#include "ui/commands/MouseToolCommands.h"
#include "ui/commands/ReferenceCommands.h"
#include "ui/commands/ReferenceMenuState.h"
#include "ui/commands/SpellingCommands.h"
#include "ui/commands/TCommandManager.h"
#include "ui/commands/ViewCommands.h"
#include "ui/commands/WindowCommands.h"
#include "ui/controlboard/ControlBoardHost.h"
#include "ui/controlboard/DocMapCommands.h"
#include "ui/dialogs/fields/FieldDialog.h"
#include "ui/dialogs/fields/IndexDialog.h"
#include "ui/dialogs/fields/TocDialog.h"
#include "ui/dialogs/find/FindReplaceForm.h"
#include "ui/dialogs/find/GoToForm.h"
#include "ui/dialogs/insert/InsertSymbolForm.h"
#include "ui/dialogs/language/OverusedWordsForm.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/filecommands/EditCommands.h"
#include "ui/filecommands/FileEditInstall.h"
#include "ui/filecommands/InsertCommands.h"
#include "ui/filecommands/PictureDialogHost.h"
#include "ui/filedialogs/FileDialogSet.h"
#include "ui/formatpalette/FormatPaletteCommands.h"
#include "ui/formatpalette/TFormatPalette.h"
#include "ui/mainwindow/DocDispatcherInstall.h"
#include "ui/mainwindow/IdleJobsInstall.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/MainFormServices.h"
#include "ui/mainwindow/ProgramDriveWatch.h"
#include "ui/mainwindow/UiRefresh.h"
#include "ui/statusbar/TStatusBar.h"
#include "ui/tabbar/DocBarInstall.h"
#include "ui/toolbars/CommandBarBand.h"
#include "ui/toolbars/FloatingToolbar.h"
#include "ui/toolbars/ToolbarImageService.h"
#include "ui/toolbars/ToolbarManager.h"

namespace tessarin {

namespace {

// What the colour manager lays out again after a change of colours: every open document window.
class TDispatcherRelayout final : public IDocRelayout {
public:
  void RelayoutAllDocs() override {
    if (HasDocDispatcher()) DocDispatcher().RelayoutAllDocs();
  }
};

TDispatcherRelayout DocRelayout;

}  // namespace

TProgramParts::TProgramParts() = default;

TProgramParts::~TProgramParts() {
  StopServingInstances();
  // The window is a child of the main window, which would free it a second time.
  FreeFindReplaceWindow();
  if (FMainForm) FreeMainWindow();
  if (FCommandLayer) UninstallCommandLayer();
}

bool TProgramParts::ServeOtherInstances(IInstanceHost& host) {
  StopServingInstances();
  auto receiver = std::make_unique<TInstanceReceiver>(host);
  FInstanceService = TQtInstanceService::Start(*receiver);
  if (FInstanceService) FReceiver = std::move(receiver);
  return FInstanceService != nullptr;
}

void TProgramParts::StopServingInstances() {
  FInstanceService.reset();
  FReceiver.reset();
}

void TProgramParts::FreeFormatPalette() { tessarin::FreeFormatPalette(); }

void TProgramParts::FreeSpellcheckUnit() { tessarin::FreeSpellcheckUnit(); }

void TProgramParts::CreateSoundManager() { CreateProgramSoundManager(); }

void TProgramParts::FreeSoundManager() { FreeProgramSoundManager(); }

void TProgramParts::PlaySoundEvent(int32_t event, bool synchronous) { PlayProgramSound(event, synchronous); }

void TProgramParts::SuppressSounds() {
  if (TSoundManager* manager = SoundManager()) manager->SuppressSounds();
}

void TProgramParts::ResumeSounds() {
  if (TSoundManager* manager = SoundManager()) manager->ResumeSounds();
}

void TProgramParts::RegisterSystemHotKeys() {
  if (HotKeyManagerExists()) RegisterProgramSystemHotKeys();
}

void TProgramParts::UnregisterSystemHotKeys() {
  if (HotKeyManagerExists()) HotKeyManager().UnregisterSystemHotKeys();
}

void TProgramParts::SetApplicationTitle(const std::u16string& title) {
  FTitle = title;
  if (FMainForm) FMainForm->setWindowTitle(QString::fromStdU16String(title));
}

// The command layer comes with the main window: the window's menus and keys are its callers.
void TProgramParts::CreateMainWindow() {
  FRouterBeforeMainWindow = CommandBlockRouter().Executors();
  if (!FCommandLayer) InstallCommandLayer();
  FCommandLayer = true;
  // The font-size hints write the sizes as the user's locale does.
  CommandManager().Services().DecimalSeparator = [] { return LayoutLocale().DecimalSeparator(); };
  FMainForm = std::make_unique<TMainForm>();
  TMainForm& form = *FMainForm;
  form.setWindowTitle(QString::fromStdU16String(FTitle));
  FHighlights = std::make_unique<TProgramHighlightServices>();
  SetHighlightServices(FHighlights.get());
  FEditEnvironment = std::make_unique<TProgramEditEnvironment>([&form] { return form.InsertOverwrite() != 0; });
  SetEditEnvironment(FEditEnvironment.get());
  FHeaderFooterHost = std::make_unique<TProgramHeaderFooterHost>();
  FHeaderFooterHost->CloseNavigationWindows = [this] {
    if (FGoTo) FGoTo->close();
    if (TOverusedWordsForm* overused = OverusedWordsForm()) overused->close();
  };
  SetHeaderFooterHost(FHeaderFooterHost.get());
  FServices = std::make_unique<TMainFormServices>(form);
  FMenuServices = std::make_unique<TMainMenuServices>(form);
  FHotKeyHost = std::make_unique<TMainHotKeyHost>();
  CommandManager().Services().Windows = FServices.get();
  InstallCommandEnabling(*FServices, &CommandBlockRouter());
  FReferenceMenu = std::make_unique<TReferenceMenuServices>(*FMenuServices);
  SetMenuServices(FReferenceMenu.get());
  InstallHotKeyManager().SetHotKeys(FHotKeys);
  InstallUiRefresh(CommandManager(), &form, FReferenceMenu.get());

  InstallDocWindowParts(form);
  FPaletteHotKeyHost = std::make_unique<TPaletteHotKeyHost>(*FHotKeyHost);
  HotKeyManager().SetHost(FPaletteHotKeyHost.get());
  InstallToolbarCombos(form);
  form.LoadMenus();
  InstallStatusBarParts(form);
  form.OnRefreshWindowParts = [this] { RefreshWindowParts(); };
  InstallFontCommandsAndDialogs();
  TViewCommands& viewCommands = InstallViewParts(form);
  InstallControlBoard(viewCommands);
  InstallWindowAndHelpParts(form);
  InstallSettingsDialogCommands(form);
  ServeOtherInstances(form);
  WatchProgramDrive([&form] { return form.close(); }, &form);
  InstallSettingsParticipants(form);
}

void TProgramParts::FreeMainWindow() {
  const bool made = FMainForm != nullptr;
  StopServingInstances();
  FSettingsParticipants.reset();
  if (FMainForm) {
    UninstallSettingsDialogCommands();
    UninstallBoardPages();
    UninstallWindowAndHelpCommands();
    UninstallControlBoard();
    FreeVizariVevaWindow();
    UninstallFormatPalettePage();
    SyncScrollHooks() = {};
    UninstallViewCommands();
    UninstallFontCommandsAndDialogs();
    FMainForm->Shutdown();
    DocWindowFactory().Place = nullptr;
    FMainForm->OnBandResized = nullptr;
    FMainForm->BandInactive = nullptr;
    UninstallStatusBarParts();
    FPalette = nullptr;
    FMainForm->OnRefreshWindowParts = nullptr;
    FBand = nullptr;
    UninstallDocWindowParts();
    UninstallToolbarCombos();
    UninstallUiRefresh();
    if (HotKeyManagerExists()) UninstallHotKeyManager();
    SetMenuServices(nullptr);
    UninstallCommandEnabling();
    if (CommandManagerExists()) CommandManager().Services().Windows = nullptr;
    SetHighlightServices(nullptr);
    FHighlights.reset();
    SetEditEnvironment(nullptr);
    FEditEnvironment.reset();
    SetHeaderFooterHost(nullptr);
    FHeaderFooterHost.reset();
    FMainForm.reset();
    FReferenceMenu.reset();
    FMenuServices.reset();
    FPaletteHotKeyHost.reset();
    FHotKeyHost.reset();
    FServices.reset();
  }
  if (FCommandLayer) UninstallCommandLayer();
  FCommandLayer = false;
  if (made) CommandBlockRouter().RestoreExecutors(FRouterBeforeMainWindow);
}

std::u16string TProgramParts::MainWindowCaption() const {
  if (FMainForm) return FMainForm->windowTitle().toStdU16String();
  return FTitle;
}

int32_t TProgramParts::MainWindowState() const {
  if (!FMainForm) return 0;
  if (FMainForm->isMinimized()) return 1;
  return FMainForm->isMaximized() ? 2 : 0;
}

bool TProgramParts::MainWindowMinimised() const { return FMainForm && FMainForm->isMinimized(); }

void TProgramParts::MinimiseMainWindow() {
  if (FMainForm) FMainForm->showMinimized();
}

void TProgramParts::RefreshMainWindow() { RefreshUiNow(); }

void TProgramParts::ShowMainWindow(bool bringToFront) {
  if (!FMainForm) return;
  FMainForm->show();
  if (bringToFront) {
    FMainForm->raise();
    FMainForm->activateWindow();
  }
}

void TProgramParts::RequestRefresh() { RequestUiRefresh(); }

void TProgramParts::RefreshWindowParts() {
  // The view settings follow the active document's mode: entering print preview (or another
  // document) brings the set of that mode; what the user switches meanwhile stays, as the view
  // commands keep it in the set of the mode.
  if (TDoc* active = HasDocDispatcher() ? DocDispatcher().ActiveDoc() : nullptr) {
    static int64_t appliedDoc = -1;
    static bool appliedPreview = false;
    const bool preview = active->View().PrintPreview();
    if (int64_t(active->SerialNumber()) != appliedDoc || preview != appliedPreview) {
      appliedDoc = int64_t(active->SerialNumber());
      appliedPreview = preview;
      if (DocDispatcher().ApplyViewOptions(active)) DocDispatcher().RelayoutAllDocs();
    }
  }
  if (FBoardHost) FBoardHost->Refresh();
  if (FBand) {
    FBand->setVisible(!FMainForm || FMainForm->ToolbarsShown());
    FBand->UpdateBars();
    // The banner's counts follow the selection: an open popup is shown again with the new ones.
    FBand->UpdateCategoryHint();
  }
  if (FStatusBar) FStatusBar->RefreshStatusBar();
  // The browse palette's buttons show the browse object now chosen.
  if (FBrowsePalette && FBrowsePalette->isVisible() && HasDocDispatcher() && DocDispatcher().ActiveDoc())
    FBrowsePalette->UpdateButtons();
}

// With the ShutDown switch the program ends as soon as the start-up is complete; otherwise the
// idle and timer jobs start now.
void TProgramParts::PostStartupDone() {
  if (!FMainForm) return;
  if (HasSwitch(swShutDown)) {
    FMainForm->PostQuit();
  } else if (FBackground) {
    FBackground->Start();
  }
  if (!HasSwitch(swShutDown) && !SweepRequested() && HasDocDispatcher() && DocDispatcher().TakeVizariVevaAtStart()) {
    // The bank comes back as it was left; the document the user worked in stays in front.
    QTimer::singleShot(0, FMainForm.get(), [this] {
      if (!HasDocDispatcher() || !CommandManagerExists() || !FMainForm || FMainForm->Terminating()) return;
      CommandManager().Execute(6400);
      SuppressSounds();
      DocDispatcher().ActivateRememberedDoc();
      ResumeSounds();
    });
  }
  if (SweepRequested()) {
    StartCommandSweep(*FMainForm);
  } else if (!HasSwitch(swShutDown) && QGuiApplication::platformName() != QStringLiteral("offscreen")) {
    // Without a screen nobody could answer the first-start question, and it would wait forever.
    QTimer::singleShot(0, FMainForm.get(), [this] { OfferQuickPersonalization(); });
  }
}

void TProgramParts::ExecuteCommand(int32_t command) {
  if (!FCommandLayer) throw TNotAvailable("command " + std::to_string(command));
  CommandManager().Execute(command);
}

// The edit chain ends with the commands the main window's parts put in the block before the
// documents came (the Control Board's index entries among them), behind find when it is there.
ICommandBlockExecutor* TProgramParts::EditChainTail() {
  ICommandBlockExecutor* before = FRouterBeforeDispatcher[size_t(TCommandBlock::Edit)];
  if (!FFindCommands) return before;
  FFindCommands->SetOthers(before);
  return FFindCommands.get();
}

void TProgramParts::CreateDocDispatcher() {
  if (!FMainForm) throw TNotAvailable("main window");
  FRouterBeforeDispatcher = CommandBlockRouter().Executors();
  TMainForm& form = *FMainForm;
  TDocDispatcher& dispatcher = InstallDocDispatcher(form);
  // Going back to the last edit position returns from a fast-navigation jump first.
  SetEditPlaces(&dispatcher);
  // A new colour scheme or desktop colours are drawn in every open window.
  if (ColorManagerExists()) ColorManager().SetDocRelayout(&DocRelayout);
  InstallFileDialogs(form, dispatcher);
  TFileCommandHooks file = FileCommandHooks(form, dispatcher);
  TEditCommandHooks edit = EditCommandHooks(form);
  TInsertCommandHooks insert = InsertCommandHooks(form, dispatcher);
  InstallLinkCommands(form, dispatcher);
  // Insert → fields, notes and indexes → links and browsing → find.
  InstallReferenceCommands(form, dispatcher, insert.CommandDoc);
  insert.Others = FReferenceCommands.get();
  FInsertCommands = std::make_unique<TInsertCommands>(std::move(insert));
  edit.Others = &InstallClipLibrary(form, dispatcher, FInsertCommands.get());
  InstallLanguageTools(form, dispatcher);
  FSpelling = std::make_unique<TProgramSpelling>(form, dispatcher);
  FSpelling->Commands().Hooks().Others = LanguageToolCommands();
  file.Others = &FSpelling->Commands();
  InstallFileAndEditCommands(dispatcher, std::move(file), std::move(edit));
  // Copy to Clipboard uses the edit commands' clipboard.
  if (TEditCommands* editCommands = InstalledEditCommands()) InstalledClipCommands()->Hooks().Clipboard = editCommands->Hooks().Clipboard;
  InstallMouseTools(form);
  InstallVizariVevaServices(dispatcher);
  FLinkTargets = std::make_unique<TProgramLinkTargets>(dispatcher, form);
  SetLinkTargets(FLinkTargets.get());
  SetHyperlinkDocuments(FLinkTargets.get());

  FBackground = std::make_unique<TMainWindowBackground>(form, dispatcher);
  InstallWritingTargetServices(FBackground->Jobs());
  FBackground->SetDocBar(&InstallDocBar(form, dispatcher, FBackground->DocBarLinks()));
  FEditing = std::make_unique<TProgramEditingServices>(form, [this](TDoc* doc) {
    if (FBackground) FBackground->Jobs().SetDocToActivate(doc);
  });
  SetEditingServices(FEditing.get());
  FSpelling->Install();
  TMainWindowJobHooks& jobs = FBackground->Jobs().Hooks();
  jobs.TimerWork = [this, earlier = jobs.TimerWork](int32_t id) {
    if (earlier) earlier(id);
    if (id == MainTimer::Spelling && FSpelling) FSpelling->BackgroundTick();
  };
  InstallFieldUpdates(FBackground->Jobs(), dispatcher);
  MessageBoxClosedHook() = [&dispatcher] {
    RequestUiRefresh();
    // A box shown in the middle of an edit took the caret away; the edit's end puts it back.
    if (TDoc* doc = dispatcher.ActiveDoc(); doc && doc->HasState(EditState::DispatcherRunning))
      doc->SetState(EditState::MessageShown, true);
  };
  // The bank saved by the last run is read now, so that pasting from it is offered at once.
  LoadVizariVeva();
}

TMainWindowJobs* TProgramParts::BackgroundJobs() const { return FBackground ? &FBackground->Jobs() : nullptr; }

void TProgramParts::FreeDocDispatcher() {
  const bool made = HasDocDispatcher();
  SetEditPlaces(nullptr);
  MessageBoxClosedHook() = nullptr;
  if (ColorManagerExists()) ColorManager().SetDocRelayout(nullptr);
  UninstallVizariVevaServices();
  UninstallFieldUpdates();
  SetEditingServices(nullptr);
  FEditing.reset();
  SetHyperlinkDocuments(nullptr);
  SetLinkTargets(nullptr);
  FLinkTargets.reset();
  if (FSpelling) FSpelling->Uninstall();
  UninstallWritingTargetServices();
  FBackground.reset();
  // The tab bar follows the dispatcher; from here on the window refreshes without it.
  if (FMainForm) FMainForm->OnRefreshWindowParts = [this] { RefreshWindowParts(); };
  UninstallMouseToolCommands();
  UninstallFileAndEditCommands();
  KeyboardLayoutChoice() = nullptr;
  UninstallClipLibrary();
  if (FSettingsParticipants) FSettingsParticipants->AttachInsertSymbolWindow(nullptr);
  FInsertSymbol.reset();
  FInsertCommands.reset();
  FReferenceCommands.reset();
  // The field dialog's date lists point into the options, which may go before the next start.
  FieldDialogServices() = {};
  TocDialogServices() = {};
  IndexDialogServices() = {};
  FLinkCommands.reset();
  FSpelling.reset();
  UninstallLanguageTools();
  FreeProgramDocPrinting();
  FPictureDialogs.reset();
  UninstallFileDialogs();
  UninstallDocDispatcher();
  if (FFindCommands) FFindCommands->SetOthers(nullptr);
  if (made) CommandBlockRouter().RestoreExecutors(FRouterBeforeDispatcher);
}

bool TProgramParts::FindSafeCopies() { return HasDocDispatcher() && DocDispatcher().FindSafeCopies(); }

bool TProgramParts::HasDocumentsToReload() const { return HasDocDispatcher() && DocDispatcher().HasDocumentsToReload(); }

void TProgramParts::OpenStartupDocuments() {
  if (!HasDocDispatcher()) {
    if (!CommandLineFiles().empty()) throw TNotAvailable("document dispatcher");
    return;
  }
  DocDispatcher().OpenStartupDocuments(TStartupRequest::FromCommandLine());
}

void TProgramParts::RunMessageLoop() {
  if (FMainForm) QApplication::exec();
}

void TProgramParts::ShowSystemMessage(const std::u16string& text, TSystemMessageIcon icon) {
  // The box's lines are separated by CR; Qt breaks lines at LF.
  QString shown = QString::fromStdU16String(text);
  shown.replace(QChar('\r'), QChar('\n'));
  QMessageBox box(icon == TSystemMessageIcon::Error ? QMessageBox::Critical : QMessageBox::Warning, QString(), shown);
  box.exec();
}

void TProgramParts::LaunchProgram(const std::string& file, const std::vector<std::string>& args) {
  QStringList arguments;
  for (const std::string& arg : args) arguments << QString::fromStdString(arg);
  QProcess::startDetached(QString::fromStdString(file), arguments);
}

}  // namespace tessarin
