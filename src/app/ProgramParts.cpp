#include "app/ProgramParts.h"

#include "app/CommandSweep.h"
#include "app/ProgramAreas.h"
#include "app/ProgramLists.h"
#include "app/ProgramServices.h"
#include "app/ProgramSettingsDialogs.h"
#include "tools/update/PendingUpdate.h"
#include "app/ProgramSpelling.h"
#include "app/ProgramSounds.h"
#include "app/QtDateLocale.h"
#include "controls/TScrollBarEx.h"
#include "controls/UiServices.h"
#include "document/editing/Bookmarks.h"
#include "document/editing/TFieldIndex.h"
#include "ui/commands/SpellingCommands.h"

#include <QApplication>
#include <QCursor>
#include <QDate>
#include <QScreen>
#include <QWheelEvent>
#include <QDateTime>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <QFileDialog>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <any>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <tuple>

#include "controls/HyperlinkLaunching.h"
#include "controls/WindowHelpers.h"
#include "document/io/crypt/TEncryptionManager.h"
#include "document/editing/MainLanguage.h"
#include "document/editing/FieldUpdate.h"
#include "document/io/IMessageBoxes.h"
#include "document/layout/BoxPaint.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TextOfRanges.h"
#include "document/editing/SpellHooks.h"
#include "document/model/TDoc.h"
#include "document/model/TSubOperation.h"
#include "document/model/PictureBudget.h"
#include "foundation/UndefValue.h"
#include "foundation/CodePages.h"
#include "foundation/CommandLine.h"
#include "foundation/LangTags.h"
#include "foundation/Errors.h"
#include "foundation/InstanceHandOff.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFlags.h"
#include "foundation/TOptions.h"
#include "foundation/Utf8.h"
#include "foundation/TLangManager.h"
#include "language/TSpellcheckManager.h"
#include "language/autocorrect/AutoCorrectTyping.h"
#include "language/autocorrect/TAutocorrectLangOptions.h"
#include "language/TSpellchecker.h"
#include "ui/docwindow/DocTyping.h"
#include "language/hyphenation/HyphenationBodies.h"
#include "language/hyphenation/THyphManager.h"
#include "language/hyphenation/THyphenator.h"
#include "controls/MessageBoxes.h"
#include "foundation/TLangManager.h"
#include "foundation/TOptionsHolder.h"
#include "ui/dialogs/address/AddressDialogs.h"
#include "ui/dialogs/envelope/EnvelopeForm.h"
#include "foundation/TStyleManager.h"
#include "document/layout/Pagination.h"
#include "ui/dialogs/customize/CustomizeToolbarsForm.h"
#include "ui/dialogs/customize/HotKeysDialogs.h"
#include "ui/dialogs/language/AutoCorrectOptionsDialog.h"
#include "ui/dialogs/language/AutoCorrectPrompt.h"
#include "language/autocorrect/AutoCorrectRun.h"
#include "ui/dialogs/language/HyphenationCommands.h"
#include "ui/dialogs/language/HyphenationDialogs.h"
#include "ui/dialogs/language/ManualHyphenationDialog.h"
#include "ui/dialogs/sound/SoundSettingsDialog.h"
#include "ui/dialogs/wizard/PersonalizeForm.h"
#include "platform/ISoundEvents.h"
#include "platform/qt/QtInstanceService.h"
#include "tools/clipboard/ClipboardManager.h"
#include "tools/clipboard/VizariVeva.h"
#include "tools/sound/TSoundManager.h"
#include "ui/commands/CommandBlockRouter.h"
#include "ui/commands/CommandEnabling.h"
#include "ui/commands/CommandLayer.h"
#include "ui/commands/FontCommands.h"
#include "ui/commands/ParagraphCommands.h"
#include "ui/commands/THelpManager.h"
#include "ui/commands/ViewCommands.h"
#include "ui/commands/WindowCommands.h"
#include "ui/commands/HotKeyRouting.h"
#include "ui/commands/MenuRefresh.h"
#include "ui/docwindow/DocDragDrop.h"
#include "ui/docwindow/DocMouseDrags.h"
#include "ui/docwindow/FastNavForm.h"
#include "ui/docwindow/DocKeyboard.h"
#include "ui/docwindow/DocMouse.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/filecommands/FileEditInstall.h"
#include "ui/filecommands/EditCommands.h"
#include "ui/filecommands/InsertCommands.h"
#include "ui/commands/ReferenceCommands.h"
#include "ui/commands/ReferenceMenuState.h"
#include "ui/dialogs/fields/DocPropertiesDialog.h"
#include "ui/dialogs/fields/FieldDialog.h"
#include "ui/dialogs/fields/FootnoteDialog.h"
#include "ui/dialogs/fields/IndexDialog.h"
#include "ui/dialogs/fields/TocDialog.h"
#include "ui/mainwindow/Templates.h"
#include "ui/dialogs/insert/InsertSymbolForm.h"
#include "ui/dialogs/insert/SymbolExport.h"
#include "document/model/TOperationType.h"
#include "document/model/TEditDispatcher.h"
#include "ui/commands/HotKeyManager.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/Paste.h"
#include "document/io/FormatDetection.h"
#include "ui/commands/CommandNumbers.h"
#include "foundation/RecentFiles.h"
#include "ui/filecommands/PictureDialogHost.h"
#include "ui/dialogs/print/DocPrinting.h"
#include "ui/filedialogs/FileDialogHooks.h"
#include "ui/dialogs/find/FindReplaceForm.h"
#include "ui/dialogs/find/GoToForm.h"
#include "ui/dialogs/language/OverusedWordsForm.h"
#include "ui/dialogs/format/FontFormatForm.h"
#include "ui/dialogs/styles/ApplyTemplateForm.h"
#include "ui/dialogs/styles/EditStyleForm.h"
#include "platform/FileAssociations.h"
#include "ui/dialogs/common/AssociateForm.h"
#include "ui/commands/TCommandManager.h"
#include "ui/commands/ParameterCommands.h"
#include "ui/dialogs/common/FavoritesDialogs.h"
#include "ui/dialogs/common/FactSettingsForm.h"
#include "export/epub/EpubPackage.h"
#include "ui/dialogs/PasswordDialogs.h"
#include "ui/dialogs/export/SaveAsEbookDialog.h"
#include "ui/dialogs/batch/BatchConversionForm.h"
#include "ui/dialogs/styles/StyleListForm.h"
#include "ui/dialogs/table/TableCommandsInstall.h"
#include "ui/commands/FindCommands.h"
#include "ui/dialogs/links/LinkCommandsInstall.h"
#include "ui/dialogs/datetime/DateTimeDialogs.h"
#include "ui/dialogs/pastespecial/PasteSpecialForm.h"
#include "ui/dialogs/numbering/NumberingDialogs.h"
#include "ui/dialogs/objectformat/HorzLineForm.h"
#include "ui/dialogs/objectformat/ObjectFormatInstall.h"
#include "ui/dialogs/objectformat/ObjectFormatting.h"
#include "ui/dialogs/format/ColumnEditForm.h"
#include "ui/dialogs/format/PageFormatForm.h"
#include "ui/dialogs/format/ParFormatForm.h"
#include "ui/dialogs/format/TabsDialog.h"
#include "foundation/TTabManager.h"
#include "ui/dialogs/language/LanguagePicker.h"
#include "ui/filedialogs/FileDialogSet.h"
#include "ui/mainwindow/Captions.h"
#include "ui/mainwindow/DocDispatcherInstall.h"
#include "ui/mainwindow/IdleJobsInstall.h"
#include "ui/dialogs/common/DocPicker.h"
#include "ui/commands/MouseToolCommands.h"
#include "document/layout/DocViewWindow.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/MainFormServices.h"
#include "ui/mainwindow/Templates.h"
#include "ui/mainwindow/UiRefresh.h"
#include "ui/statusbar/CustomizeStatusBar.h"
#include "ui/statusbar/StatusBarInstall.h"
#include "ui/statusbar/TStatusBar.h"
#include "ui/tabbar/DocBarInstall.h"
#include "ui/tabbar/TDocBar.h"
#include "ui/toolbars/BarMetrics.h"
#include "ui/toolbars/ColorChoice.h"
#include "ui/toolbars/ColorPalette.h"
#include "ui/toolbars/CommandBar.h"
#include "ui/toolbars/CommandBarBand.h"
#include "ui/toolbars/CommandBarServices.h"
#include "ui/toolbars/ToolbarCombo.h"
#include "ui/toolbars/ToolbarImageService.h"
#include "app/TextCollator.h"
#include "ui/commands/ObjectCommands.h"
#include "ui/controlboard/BoardPageClasses.h"
#include "ui/controlboard/ListsPage.h"
#include "ui/controlboard/BoardPageCommands.h"
#include "ui/controlboard/BookmarksPage.h"
#include "ui/dialogs/common/ClipLibraryOptionsForm.h"
#include "ui/dialogs/common/DefaultLanguageForm.h"
#include "ui/dialogs/common/FolderHistoryForm.h"
#include "ui/dialogs/common/InputString.h"
#include "ui/dialogs/spotlight/SpotlightForm.h"
#include "ui/controlboard/ControlBoardHost.h"
#include "ui/controlboard/ControlBoardPages.h"
#include "ui/controlboard/TControlBoard.h"
#include "ui/cliplib/ClipChooser.h"
#include "ui/cliplib/ClipCommands.h"
#include "ui/cliplib/ClipLibPanel.h"
#include "ui/cliplib/VizariVevaWindow.h"
#include "ui/controlboard/DocMapCommands.h"
#include "ui/controlboard/IndexEntriesPage.h"
#include "ui/controlboard/RevealPage.h"
#include "ui/controlboard/SectionsPage.h"
#include "ui/controlboard/SelectionPage.h"
#include "ui/controlboard/SectionPreview.h"
#include "ui/formatpalette/FormatPaletteCommands.h"
#include "ui/formatpalette/TFormatPalManager.h"
#include "ui/formatpalette/TFormatPalette.h"
#include "ui/toolbars/ToolbarImagesInstall.h"
#include "ui/toolbars/ToolbarLayouts.h"
#include "ui/toolbars/BrowseList.h"
#include "ui/toolbars/FloatingToolbar.h"
#include "ui/toolbars/ToolbarCustomizing.h"
#include "ui/toolbars/ToolbarManager.h"

namespace tessarin {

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

namespace {
// The Insert Symbol window keeps its font, code, base and favourites in the options and the
// hot-key manager, and inserts into the document commands go to.
TInsertSymbolHooks InsertSymbolHooks() {
  constexpr uint32_t HexCodesFlag = 0x00100000;
  TInsertSymbolHooks hooks;
  hooks.InsertSymbol = [](int32_t code, const std::string& font) {
    TDoc* doc = CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr;
    if (!doc) return false;
    std::u16string symbol;
    const char32_t c = char32_t(code);
    symbol = QString::fromUcs4(&c, 1).toStdU16String();
    std::string name = font;
    uint8_t kind = 2;
    doc->PerformOperation(otInsertSymbol, {&symbol, &name, &kind});
    return true;
  };
  hooks.RunCommand = [](int32_t command) {
    if (CommandManagerExists()) CommandManager().Execute(command);
  };
  hooks.LoadFavorites = [] { return HotKeyManagerExists() ? HotKeyManager().FavoriteSymbols() : std::vector<std::string>(); };
  hooks.SaveFavorites = [](const std::vector<std::string>& lines) {
    if (HotKeyManagerExists()) HotKeyManager().SetFavoriteSymbols(lines);
  };
  hooks.LoadState = [](std::string& font, int32_t& code) {
    if (!OptionsExist()) return;
    font = Options().Internal.InsertSymbol.Font;
    code = Options().Internal.InsertSymbol.Symbol;
  };
  hooks.SaveState = [](const std::string& font, int32_t code) {
    if (!OptionsExist() || code < 32 || code > 65535) return;
    Options().Internal.InsertSymbol.Font = font;
    Options().Internal.InsertSymbol.Symbol = code;
  };
  hooks.Hexadecimal = [] { return OptionsExist() && (Options().Internal.Flags & HexCodesFlag) != 0; };
  hooks.SetHexadecimal = [](bool hex) {
    if (!OptionsExist()) return;
    uint32_t& flags = Options().Internal.Flags;
    flags = hex ? (flags | HexCodesFlag) : (flags & ~HexCodesFlag);
  };
  hooks.Inform = [](const QString& text) { ShowInformation(text.toStdU16String()); };
  hooks.SymbolHotKey = [](int32_t code, const std::string& font) {
    if (!HotKeyManagerExists()) return std::string();
    int32_t index = -1;
    const THotKeyChord chord = HotKeyManager().FindSymbolHotKey(code, font, index);
    return chord == 0 ? std::string() : HotKeyToText(chord);
  };
  hooks.CommandHotKey = [](int32_t command) {
    if (!HotKeyManagerExists()) return std::string();
    const std::vector<THotKeyChord> chords = HotKeyManager().GetHotKeysOfCommand(command);
    return chords.empty() ? std::string() : HotKeyToText(chords.front());
  };
  hooks.ClipLibraryFolder = [] { return OptionsExist() ? Options().ClipLib.ClipLibraryFolder : std::filesystem::path(); };
  hooks.Export = [](const TSymbolExport& what) {
    TEditCommands* edit = InstalledEditCommands();
    return ExportSymbol(what, edit ? edit->Hooks().Clipboard : nullptr);
  };
  return hooks;
}
}  // namespace

void TProgramParts::ShowDocBookmarkList(TDoc& doc, QPoint point) {
  std::vector<std::string> names;
  QStringList items;
  for (const TBookmarkName& bookmark : doc.FieldIndex().SortedBookmarkNames()) {
    names.push_back(bookmark.Name);
    items << QString::fromStdU16String(MessageTextToWide(bookmark.Name));
  }
  TDoc* target = &doc;
  ShowBrowseList(items, point, [names, target](int32_t index) {
    // The document may have gone while the list was open.
    if (!HasDocDispatcher() || index < 0 || size_t(index) >= names.size()) return;
    TDocDispatcher& dispatcher = DocDispatcher();
    for (int32_t i = 0; i < dispatcher.DocCount(); ++i) {
      if (&dispatcher.Doc(i) == target) {
        GoToBookmark(*target, names[size_t(index)], false, nullptr);
        RequestUiRefresh();
        return;
      }
    }
  }, FMainForm.get());
}

// The command layer comes with the main window: the window's menus and keys are its callers.
void TProgramParts::CreateMainWindow() {
  FRouterBeforeMainWindow = CommandBlockRouter().Executors();
  if (!FCommandLayer) InstallCommandLayer();
  FCommandLayer = true;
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
}

void TProgramParts::FreeMainWindow() {
  const bool made = FMainForm != nullptr;
  StopServingInstances();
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
  }
  if (FStatusBar) FStatusBar->RefreshStatusBar();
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

namespace {
// The print command's engine, made with the dispatcher it lays out again after a job.

std::unique_ptr<TDocPrinting>& DocPrinting() {
  static std::unique_ptr<TDocPrinting> printing;
  return printing;
}
}  // namespace

void TProgramParts::InstallReferenceCommands(TMainForm& form, TDocDispatcher& dispatcher,
                                            std::function<TDoc*()> commandDoc) {
  if (OptionsExist()) FieldDialogServices().DateTimes = &Options().DateTimeFormats;
  FieldDialogServices().DateLocale = &ProgramDateLocale();
  TocDialogServices().ListTemplates = [&dispatcher] {
    std::vector<std::string> names;
    const std::filesystem::path& folder = dispatcher.GetTemplatesFolder();
    for (const std::filesystem::path& file : ListTemplates(folder))
      names.push_back(file.lexically_relative(folder).string());
    return names;
  };
  TocDialogServices().GetTemplateDoc = [&dispatcher](const std::string& name) { return dispatcher.GetTemplateDoc(name); };
  TocDialogServices().ActiveDoc = [&dispatcher] { return dispatcher.ActiveDoc(); };
  TReferenceCommandHooks reference;
  reference.CommandDoc = std::move(commandDoc);
  reference.FieldDialog = [&form](TDoc& doc, uint8_t& kind, std::vector<std::u16string>& arguments) {
    return ExecuteFieldDialog(doc, kind, arguments, &form);
  };
  reference.TocDialog = [&form](TGenerateTOC_Options& options) { return ExecuteTOCDialog(options, &form); };
  reference.IndexDialog = [&form](std::u16string& instruction, bool columnsAllowed) {
    return ExecuteIndexDialog(instruction, columnsAllowed, &form);
  };
  reference.NoteDialog = [&form](TDoc& doc, TNoteDialogData& data, bool optionsOnly) {
    return ExecuteFootnoteDialog(&doc, data, optionsOnly, false, &form);
  };
  TMainFileDialogs* dialogs = FFileDialogs.get();
  reference.PickConcordanceFile = [dialogs, &form] {
    TOpenDialogChoice choice;
    choice.FilterIndex = 0;
    const bool chosen = dialogs && dialogs->RunOpenDialog(u"Open", false, choice);
    GetEncryptionManager().ForgetPreview();
    form.UpdateDocCaptions();
    return chosen && !choice.Files.empty() ? choice.Files.front() : std::filesystem::path();
  };
  reference.OpenConcordance = [&dispatcher](const std::filesystem::path& file) {
    return dispatcher.GetTemplateDoc(file.string());
  };
  reference.RunCommand = [](int32_t command) {
    if (CommandManagerExists()) CommandManager().Execute(command);
  };
  reference.RefreshUI = RefreshUiNow;
  reference.Others = FLinkCommands ? static_cast<ICommandBlockExecutor*>(FLinkCommands.get()) : FFindCommands.get();
  FReferenceCommands = std::make_unique<TReferenceCommands>(std::move(reference));
}

void TProgramParts::CreateDocDispatcher() {
  if (!FMainForm) throw TNotAvailable("main window");
  FRouterBeforeDispatcher = CommandBlockRouter().Executors();
  TMainForm& form = *FMainForm;
  TDocDispatcher& dispatcher = InstallDocDispatcher(form);
  // Going back to the last edit position returns from a fast-navigation jump first.
  SetEditPlaces(&dispatcher);
  FDialogSet = std::make_unique<TFileDialogSet>(
      &form, TFileDialogFolders{&dispatcher.RecentList(TRecentList::OpenDocFolders),
                                &dispatcher.RecentList(TRecentList::SaveDocAsFolders),
                                &dispatcher.RecentList(TRecentList::InsertPictureFolders)});
  form.SetFileDialogs(FDialogSet.get());
  FileDialogHooks().PushStatusMessage = [&form] { form.Progress().PushStatusMessage(); };
  FileDialogHooks().PopStatusMessage = [&form] { form.Progress().PopStatusMessage(); };
  FileDialogHooks().EditFolderHistory = [&form](TFileList& history) { EditFolderHistory(history, &form); };
  FFileDialogs = std::make_unique<TMainFileDialogs>(form);

  const auto playSound = [](int32_t event) { SoundEvents().PlayEvent(event); };
  TFileCommandHooks file;
  file.PlaySound = playSound;
  file.CtrlHeld = [] { return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0; };
  file.RequestRefresh = [] { RequestUiRefresh(); };
  file.RefreshUI = RefreshUiNow;
  file.UpdateDocCaptions = [&form] { form.UpdateDocCaptions(); };
  file.UpdateCaption = [&form] { UpdateCaption(form); };
  file.CloseMainWindow = [&form] { form.close(); };
  // What the open dialog's preview decrypted is forgotten when the command that showed it ends.
  file.ForgetPreviewedFile = [] { GetEncryptionManager().ForgetPreview(); };
  TMainFormServices* services = FServices.get();
  file.IsVizariVeva = [services](TDoc& doc) { return services->IsVizariVeva(doc); };
  file.VizariVevaDoc = [services] { return services->VizariVevaDoc(); };
  file.ResetWritingTime = ResetEditingTime;
  file.Projects = &dispatcher.Projects();
  file.BatchConversion = [&form] {
    TBatchConversionHooks batch;
    batch.Parent = &form;
    batch.Progress = [&form](const std::u16string& text) {
      form.ShowStatusText(text);
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    batch.Finished = [&form] {
      form.ClearStatusMessage();
      RequestUiRefresh();
    };
    batch.Run.AskPassword = [&form]() -> std::shared_ptr<const TDocPassword> {
      std::unique_ptr<TSecret> password = AskPasswordForSaving(&form);
      if (!password || password->Size() == 0) return nullptr;
      return TDocPassword::Derive(*password, KdfCost());
    };
    batch.Run.SaveEbook = [](TDoc& doc, const std::filesystem::path& target) {
      const TDocProps& props = doc.Props();
      TSaveDocAsEbook_Options options;
      options.Title = props.Title.empty() ? target.stem().u16string() : props.Title;
      options.Author = props.Author;
      if (options.Author.empty() && OptionsExist()) options.Author = Utf8ToWide(Options().General.UsrName);
      options.Subject = props.Subject;
      options.Date = QDate::currentDate().toString(Qt::ISODate).toStdU16String();
      try {
        SaveEpub(doc, target, options, EbookSettingsFromOptions());
      } catch (const TEbookError& error) {
        ShowError(Utf8ToWide(error.what()));
        return false;
      }
      return true;
    };
    RunBatchConversionCommand(batch);
  };
  file.AddToFavorites = [&form](const std::filesystem::path& document) {
    std::vector<std::string> folders = ListFavoritesFolders(Options().Internal.FavoritesFolder);
    std::string target;
    if (folders.size() > 1) {
      std::sort(folders.begin(), folders.end());
      if (!ChooseFavoritesFolder(folders, target, &form)) return;
    }
    CommandManager().ExecuteWithParam(200600, std::any(TAddToFavorites_Options{document.string(), target}));
  };
  file.OrganizeFavorites = [&form] {
    TOrgFavHooks hooks;
    hooks.OpenFolder = [](const std::filesystem::path& folder) {
      QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
    };
    hooks.ChooseDocuments = [&form]() -> std::vector<std::filesystem::path> {
      const QStringList names = QFileDialog::getOpenFileNames(&form, QStringLiteral("Add Documents To Favorites"));
      std::vector<std::filesystem::path> files;
      for (const QString& name : names) files.emplace_back(name.toStdString());
      return files;
    };
    hooks.AddFavorite = [](const std::filesystem::path& document, const std::string& subfolder) {
      CommandManager().ExecuteWithParam(200600, std::any(TAddToFavorites_Options{document.string(), subfolder}));
    };
    hooks.Favorites = [] {
      const std::filesystem::path root = Options().Internal.FavoritesFolder;
      std::vector<std::filesystem::path> favorites;
      for (const std::filesystem::path& relative : CollectFavorites(root))
        if (relative.has_filename()) favorites.push_back(root / relative);
      return favorites;
    };
    hooks.FavoritesChanged = [] {
      CommandManager().SetFlag(CommandFlag::FavoritesStale, true);
      RequestUiRefresh();
    };
    TOrgFavForm dialog(Options().Internal.FavoritesFolder, std::move(hooks), &form);
    dialog.exec();
  };
  file.Envelopes = [&form, &dispatcher] {
    TEnvelopeHooks hooks;
    hooks.ActiveDoc = [] { return CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr; };
    hooks.NewDocument = []() -> TDoc* {
      if (!CommandManagerExists()) return nullptr;
      CommandManager().Execute(100);
      return CommandManager().GetCommandDoc();
    };
    hooks.LeaveHeaderFooter = [](TDoc& doc) { doc.ToggleHeaderFooterMode(nullptr, 0, nullptr); };
    // Envelopes to print are made in a hidden document: no window of its own joins the document area.
    hooks.MakeScratchDoc = [] {
      auto doc = std::make_unique<TDoc>(true);
      doc->SetState(DocState::Hidden, true);
      if (StyleManagerExists()) {
        doc->Styles().Assign(StyleManager().DefaultStyles());
        StyleManager().IdentifyBuiltInStyles(doc->Styles());
      }
      return doc;
    };
    hooks.Paginate = [](TDoc& doc) {
      if (!doc.IsHidden()) {
        PaginateAll(doc);
        return;
      }
      doc.UpdateSections();
      TDocView& view = doc.View();
      view.SetZoomState({100, ZoomModes::Percent});
      {
        TPushedState noWindowWork(doc.State(), DocState::NoWindowWork);
        view.SetZoom(doc.ViewHost(), 100);
      }
      doc.ResetPages();
      Paginate(doc, 0, 0);
      doc.ArrangePages();
      doc.SetState(DocState::PaginationComplete, true);
    };
    hooks.FontDialog = [&form](TCharFormat& format) { return ExecuteFontFormatDialog(format, 0, 9000, &form); };
    hooks.Relayout = [&dispatcher](TDoc&) { dispatcher.RelayoutAllDocs(); };
    hooks.OfferAddDeliveryAddress = [](const std::string& address) { OfferAddDeliveryAddress(address); };
    ExecuteEnvelopeDialog(hooks, &form);
  };
  file.FileAssociations = [&form] {
    TAssociateForm dialog(ProgramAssociationFolders(), &form);
    dialog.exec();
  };
  file.FactorySettings = [this, &form] {
    TFactSettingsHooks hooks;
    const std::filesystem::path own = FInstanceService ? FInstanceService->SocketPath() : std::filesystem::path();
    hooks.ShowRunningTestCopy = [own] {
      std::unique_ptr<IInstanceLink> copy = FindRunningInstance(TInstanceKind::TestCopy, UserInstanceLinks(own));
      if (!copy) return false;
      copy->Request(0, {});
      return true;
    };
    hooks.Launch = [this](const std::vector<std::string>& args) { LaunchProgram(ProgramFile().string(), args); };
    hooks.OtherInstances = [own] {
      int others = 0;
      for (const auto& connect : UserInstanceLinks(own)())
        if (connect()) ++others;
      return others;
    };
    TFactSettingsForm dialog(std::move(hooks), &form);
    if (dialog.exec() != MsgResult::Yes) return;
    TProgramFlags& flags = ProgramFlags();
    flags.QueuedProgramPath = ProgramFile().string();
    form.close();
    if (form.CloseConfirmed()) {
      flags.QueuedProgramParams = FactorySettingsRestartArgs(HasSwitch(swSaveSettingsToIni),
                                                             GetSwitchValue(swSettingsFileName, "Tessarin.ini"));
    } else {
      flags.QueuedProgramPath.clear();
      flags.QueuedProgramParams.clear();
    }
  };
  file.Dialogs = FFileDialogs.get();
  InstallSettingsDialogs(form, dispatcher, FFileDialogs.get(), file);
  if (SoundManager()) file.SoundSettings = [&form] { ExecuteSoundSettingsDialog(&form); };
  if (HotKeyManagerExists()) {
    HotKeysDialogHooks().BindMenus = [&form] { form.BindMenus(); };
    HotKeysDialogHooks().RequestRefresh = [] { RequestUiRefresh(); };
    file.HotKeysDialog = [&form] { RunHotKeysDialog(&form); };
  }
  if (FToolbarManager) {
    file.CustomizeToolbars = [this, &form] {
      TCustomizeToolbarsForm* window = ShowCustomizeToolbars(CustomizeToolbarsHooks(), &form);
      // Every command is disabled while the toolbars are customized: the sweep closes the window
      // as a person who wants none of it would, so that it goes on to the other commands.
      if (SweepRequested()) QTimer::singleShot(0, window, [window] { window->reject(); });
    };
    file.QuickPersonalization = [this, &form] { RunQuickPersonalization(PersonalizeHooks(), false, &form); };
  }
  file.CustomizeStatusBar = [] { ExecuteCustomizeStatusBar(); };
  file.PageSettingsDialog = [&form](TDoc& doc, TPageParams& params, int32_t& scope, TDocRange& range) {
    return ExecutePageFormatDialog(&doc, params, scope, range, &form);
  };
  DocPrinting() = std::make_unique<TDocPrinting>(TDocPrintingHooks{
      [&form] { return static_cast<QWidget*>(&form); }, {}, {}, [&dispatcher](TDoc&) { dispatcher.RelayoutAllDocs(); }});
  file.Printing = DocPrinting().get();
  file.EditDocProperties = [&form](TDocProps& props) { return ExecuteDocPropertiesDialog(props, &form); };
  TEditCommandHooks edit;
  edit.PlaySound = playSound;
  edit.RefreshUI = RefreshUiNow;
  edit.ToggleOverwrite = [&form] {
    form.SetInsertOverwrite(form.InsertOverwrite() == 0 ? 1 : 0);
    RequestUiRefresh();
  };
  edit.PasteSpecialDialog = [&form](IClipboard& clipboard, std::string& mime) {
    if (!OptionsExist()) return false;
    int32_t format = Options().Internal.PasteSpec_Fmt;
    if (!ExecutePasteSpecialDialog(format, clipboard, &form)) return false;
    Options().Internal.PasteSpec_Fmt = format;
    mime = MimeOfPasteFormat(format, clipboard);
    return true;
  };
  edit.VizariVevaCollects = [] {
    TClipboardManager* manager = ClipboardManager();
    return manager && manager->VizariVevaCollects();
  };
  // The picture commands use the main window's save-picture dialog.
  FPictureDialogs = std::make_unique<TPictureDialogHost>([this] { return FDialogSet.get(); });
  edit.PictureSaving = FPictureDialogs.get();
  edit.FocusDocument = [](TDoc& doc) {
    if (TDocForm* docForm = DocFormOf(doc)) docForm->setFocus();
  };
  edit.LockedFragmentCommand = [&form](TDoc& doc, int32_t command) {
    TSelectionPageHooks locks;
    locks.RequestRefresh = [] { RequestUiRefresh(); };
    locks.FocusDocument = [&doc] {
      if (TDocForm* docForm = DocFormOf(doc)) docForm->setFocus();
    };
    locks.ExecuteCommand = [&form](int32_t id) { form.ExecuteCommand(id); };
    RunLockedFragmentCommand(doc, command, locks);
  };
  edit.OpenToolbarBox = [this](int32_t box) { return FBand && FBand->isVisible() && FBand->ActivateCommandControl(box); };
  TInsertCommandHooks insert;
  insert.CommandDoc = [] { return CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr; };
  insert.ExecuteWithParam = [](int32_t command, const std::any& param) {
    if (CommandManagerExists()) CommandManager().ExecuteWithParam(command, param);
  };
  insert.CommandRuns = [](int32_t command) {
    if (!CommandManagerExists()) return false;
    ICommandHandlers* handlers = CommandManager().Services().Handlers;
    return handlers && handlers->Runs(CommandBlockOf(command), command);
  };
  insert.Dialogs = FFileDialogs.get();
  insert.ClipLibraryFolder = [] { return OptionsExist() ? Options().ClipLib.ClipLibraryFolder : std::filesystem::path(); };
  insert.InsertedDocs = &dispatcher.RecentList(TRecentList::InsertDocFiles);
  insert.ForgetPreviewedFile = [] { GetEncryptionManager().ForgetPreview(); };
  insert.UpdateDocCaptions = [&form] { form.UpdateDocCaptions(); };
  if (OptionsExist()) insert.DateTimes = &Options().DateTimeFormats;
  insert.DateLocale = &ProgramDateLocale();
  insert.InsertHorzLine = [&form](TDoc& doc) {
    InsertHorizontalLine(doc, [&form](TDocObjFormatParams& params, int32_t width) { return ExecuteHRDialog(params, width, &form); });
  };
  insert.DateTimeDialog = [&form](int32_t& language) {
    return OptionsExist() && ExecuteDateTimeDialog(language, Options().DateTimeFormats, ProgramDateLocale(), &form);
  };
  insert.ChooseAddresses = [&form](std::vector<std::string>& addresses) {
    TEnvAddressList chosen;
    if (!CheckAddressBooks() || !ExecuteSelectAddressDialog({}, chosen, true, &form)) return false;
    for (const TEnvAddress& entry : chosen) addresses.push_back(entry.Address);
    return true;
  };
  insert.ManageAddressBooks = [&form] { ExecuteManageAddrBooksDialog(&form); };
  insert.PlaySound = playSound;
  insert.ShowInsertSymbol = [this, &form] {
    if (!FInsertSymbol) FInsertSymbol = std::make_unique<TInsertSymbolForm>(InsertSymbolHooks(), &form);
    FInsertSymbol->show();
    FInsertSymbol->raise();
    FInsertSymbol->activateWindow();
  };
  TLinkCommandsSetup links;
  links.Parent = &form;
  links.FindFlow = [this]() -> TFindReplaceFlow* { return FFindReplace ? &FFindReplace->Flow() : nullptr; };
  links.ShowWritingAnalysis = [] {
    if (CommandManagerExists()) CommandManager().Execute(SpellCmd::OverusedWords);
  };
  links.Dialogs = FFileDialogs.get();
  links.FindOpenDoc = [&dispatcher](const std::filesystem::path& file) { return dispatcher.FindDoc(file, true); };
  links.UpdateDocCaptions = [&form] { form.UpdateDocCaptions(); };
  links.Others = FFindCommands.get();
  FLinkCommands = MakeLinkCommands(std::move(links));
  FLinkCommands->Hooks().ShowBookmarkList = [this](TDoc& doc) { ShowDocBookmarkList(doc, QPoint(INT_MIN, 0)); };
  FLinkCommands->Hooks().ChooseBrowseObject = [this, &form] {
    TDocForm* docForm = form.ActiveDocForm();
    if (!docForm || !docForm->VertBar()) return;
    if (!FBrowsePalette) FBrowsePalette = new TFloatingToolbar(0, &form);
    TScrollBarEx* bar = docForm->VertBar();
    const TSbRect button = bar->Bar().PartRect(SbPart::Button5);
    const QPoint at = bar->mapToGlobal(QPoint(button.Left, button.Top));
    const QScreen* screen = form.screen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    FBrowsePalette->OnWheel = [docForm = QPointer<TDocForm>(docForm)](QWheelEvent* event) {
      if (docForm) QApplication::sendEvent(docForm, event);
    };
    FBrowsePalette->ShowAt(at, work);
  };
  FLinkCommands->Hooks().HideBrowseChooser = [this] {
    if (FBrowsePalette) FBrowsePalette->hide();
  };
  // Insert → fields, notes and indexes → links and browsing → find.
  InstallReferenceCommands(form, dispatcher, insert.CommandDoc);
  insert.Others = FReferenceCommands.get();
  FInsertCommands = std::make_unique<TInsertCommands>(std::move(insert));
  edit.Others = &InstallClipLibrary(form, dispatcher, FInsertCommands.get());
  InstallLanguageTools(form, dispatcher);
  FSpelling = std::make_unique<TProgramSpelling>(form, dispatcher);
  FSpelling->Commands().Hooks().Others = LanguageToolCommands();
  file.Others = &FSpelling->Commands();
  edit.ApplyMouseToolToSelection = [](TDoc& doc) {
    if (TMouseToolCommands* tools = InstalledMouseToolCommands()) tools->ApplyToSelection(doc);
  };
  InstallFileAndEditCommands(dispatcher, std::move(file), std::move(edit));
  // Copy to Clipboard uses the edit commands' clipboard.
  if (TEditCommands* editCommands = InstalledEditCommands()) InstalledClipCommands()->Hooks().Clipboard = editCommands->Hooks().Clipboard;
  InstallMouseTools(form);
  InstallVizariVevaServices(dispatcher);
  FLinkTargets = std::make_unique<TProgramLinkTargets>(dispatcher, form);
  SetLinkTargets(FLinkTargets.get());
  SetHyperlinkDocuments(FLinkTargets.get());

  FBackground = std::make_unique<TMainWindowBackground>(form, dispatcher);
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

// The mouse tools live in the main window; the brush carries the format the toolbars show.
void TProgramParts::InstallMouseTools(TMainForm& form) {
  TMainFormServices& services = *FServices;
  TMouseToolHooks hooks;
  hooks.Tool = [&form] { return form.MouseTool(); };
  hooks.SetTool = [&form](int32_t tool) { form.SetMouseTool(tool); };
  hooks.CommandDoc = []() -> TDoc* { return CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr; };
  hooks.Brush = [&services] { return &services.BrushFormat(); };
  hooks.MarkFormatCopied = [&services](bool font, bool paragraph) { services.SetFormatCopied(font, paragraph); };
  hooks.Execute = [](int32_t command) {
    if (CommandManagerExists()) CommandManager().Execute(command);
  };
  hooks.RefreshUI = RefreshUiNow;
  hooks.RepaintToolbars = [] {
    if (CommandManagerExists()) CommandManager().RepaintToolbars();
  };
  hooks.RequestRefresh = [] { RequestUiRefresh(); };
  hooks.StoreTool = [](TDoc* doc, int32_t tool) {
    if (!OptionsExist()) return;
    TOptionsHolder& holder = OptionsHolder();
    (doc && doc->View().PrintPreview() ? holder.PreviewViewFlags : holder.DocViewFlags).MouseMode = uint8_t(tool);
  };
  hooks.PlaySound = [](int32_t event) { SoundEvents().PlayEvent(event); };
  // A move where the mouse already is lets the document window choose the tool's cursor.
  hooks.CursorFollowsTool = [&form] {
    QWidget* under = QApplication::widgetAt(QCursor::pos());
    TDocForm* docForm = nullptr;
    for (QWidget* w = under; w && !docForm; w = w->parentWidget()) docForm = qobject_cast<TDocForm*>(w);
    if (!docForm || !form.isAncestorOf(docForm) || !under) return;
    const QPointF local = under->mapFromGlobal(QPointF(QCursor::pos()));
    QMouseEvent move(QEvent::MouseMove, local, QPointF(QCursor::pos()), Qt::NoButton, QApplication::mouseButtons(),
                     QApplication::keyboardModifiers());
    QApplication::sendEvent(under, &move);
  };
  InstallMouseToolCommands(std::move(hooks));
}

void TProgramParts::FreeDocDispatcher() {
  const bool made = HasDocDispatcher();
  SetEditPlaces(nullptr);
  MessageBoxClosedHook() = nullptr;
  UninstallVizariVevaServices();
  UninstallFieldUpdates();
  SetEditingServices(nullptr);
  FEditing.reset();
  SetHyperlinkDocuments(nullptr);
  SetLinkTargets(nullptr);
  FLinkTargets.reset();
  if (FSpelling) FSpelling->Uninstall();
  FBackground.reset();
  // The tab bar follows the dispatcher; from here on the window refreshes without it.
  if (FMainForm) FMainForm->OnRefreshWindowParts = [this] { RefreshWindowParts(); };
  UninstallMouseToolCommands();
  UninstallFileAndEditCommands();
  UninstallClipLibrary();
  FInsertSymbol.reset();
  FInsertCommands.reset();
  FReferenceCommands.reset();
  FLinkCommands.reset();
  FSpelling.reset();
  UninstallLanguageTools();
  DocPrinting().reset();
  FPictureDialogs.reset();
  if (FMainForm) FMainForm->SetFileDialogs(nullptr);
  FileDialogHooks() = {};
  FFileDialogs.reset();
  FDialogSet.reset();
  UninstallDocDispatcher();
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
