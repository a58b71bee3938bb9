// The file block: the file dialogs, printing, favourites, envelopes, batch conversion, the
// customizing and settings dialogs it opens.
#include "app/ProgramParts.h"

#include <QDate>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include "app/CommandSweep.h"
#include "app/ProgramAreas.h"
#include "app/ProgramSettingsDialogs.h"
#include "controls/MessageBoxes.h"
#include "document/editing/MainLanguage.h"
#include "document/io/crypt/TEncryptionManager.h"
#include "document/layout/Pagination.h"
#include "document/model/TDoc.h"
#include "document/model/TSubOperation.h"
#include "export/epub/EpubPackage.h"
#include "foundation/CommandLine.h"
#include "foundation/InstanceHandOff.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFlags.h"
#include "foundation/RecentFiles.h"
#include "foundation/TOptions.h"
#include "foundation/TStyleManager.h"
#include "foundation/Utf8.h"
#include "platform/ISoundEvents.h"
#include "platform/qt/QtInstanceService.h"
#include "tools/sound/TSoundManager.h"
#include "ui/commands/HotKeyManager.h"
#include "ui/commands/MenuRefresh.h"
#include "ui/commands/ParameterCommands.h"
#include "ui/commands/TCommandManager.h"
#include "ui/dialogs/PasswordDialogs.h"
#include "ui/dialogs/address/AddressDialogs.h"
#include "ui/dialogs/batch/BatchConversionForm.h"
#include "ui/dialogs/common/AssociateForm.h"
#include "ui/dialogs/common/FactSettingsForm.h"
#include "ui/dialogs/common/FavoritesDialogs.h"
#include "ui/filedialogs/FileDialogSet.h"
#include "ui/dialogs/common/FolderHistoryForm.h"
#include "ui/dialogs/customize/CustomizeToolbarsForm.h"
#include "ui/dialogs/customize/HotKeysDialogs.h"
#include "ui/dialogs/envelope/EnvelopeForm.h"
#include "ui/dialogs/export/SaveAsEbookDialog.h"
#include "ui/dialogs/fields/DocPropertiesDialog.h"
#include "ui/dialogs/format/FontFormatForm.h"
#include "ui/dialogs/format/PageFormatForm.h"
#include "ui/dialogs/print/DocPrinting.h"
#include "ui/dialogs/sound/SoundSettingsDialog.h"
#include "ui/dialogs/wizard/PersonalizeForm.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/filedialogs/FileDialogHooks.h"
#include "ui/filedialogs/FileDialogSet.h"
#include "ui/mainwindow/Captions.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/MainFormServices.h"
#include "ui/mainwindow/UiRefresh.h"
#include "ui/statusbar/CustomizeStatusBar.h"

namespace tessarin {

namespace {

// The print command's engine, made with the dispatcher it lays out again after a job.

std::unique_ptr<TDocPrinting>& DocPrinting() {
  // The engine has one owner for the whole program, empty until FileCommandHooks fills it.
  // Returning the unique_ptr itself by reference lets that method replace the engine and
  // FreeProgramDocPrinting drop it.
  static std::unique_ptr<TDocPrinting> printing;
  return printing;
}

}  // namespace

// The envelope dialog uses this as its scratch document, and its Paginate hook asks IsHidden to
// send such a document to LayOutHiddenDoc. The caller owns the result.
std::unique_ptr<TDoc> MakeHiddenDoc() {
  auto doc = std::make_unique<TDoc>(true);
  doc->SetState(DocState::Hidden, true);
  // Assign comes first because IdentifyBuiltInStyles has to work on the styles just copied in.
  // Without a style manager the document keeps the styles its constructor gave it.
  if (StyleManagerExists()) {
    doc->Styles().Assign(StyleManager().DefaultStyles());
    StyleManager().IdentifyBuiltInStyles(doc->Styles());
  }
  return doc;
}

// A document without a window is laid out at 100 %, every page of it at once.
void LayOutHiddenDoc(TDoc& doc) {
  doc.UpdateSections();
  LayOutForPicture(doc, ZoomModes::Percent);
}

// This destroys the object that FileCommandHooks lent out as file.Printing, so the file commands
// must be finished with it by then. A second call has no effect.
void FreeProgramDocPrinting() { DocPrinting().reset(); }

// The main window's open and save dialogs with the dispatcher's folder histories.
void TProgramParts::InstallFileDialogs(TMainForm& form, TDocDispatcher& dispatcher) {
  // The set is given the addresses of the dispatcher's three folder lists, not copies, so the
  // dispatcher has to outlive the dialogs.
  FDialogSet = std::make_unique<TFileDialogSet>(
      &form, TFileDialogFolders{&dispatcher.RecentList(TRecentList::OpenDocFolders),
                                &dispatcher.RecentList(TRecentList::SaveDocAsFolders),
                                &dispatcher.RecentList(TRecentList::InsertPictureFolders)});
  // The form only borrows the set, and FDialogSet stays the owner. UninstallFileDialogs therefore
  // sets the form's pointer back to null before it destroys the set.
  form.SetFileDialogs(FDialogSet.get());
  // These hooks are shared by the whole program and hold the form by reference, so they have to be
  // cleared before the form goes.
  FileDialogHooks().PushStatusMessage = [&form] { form.Progress().PushStatusMessage(); };
  FileDialogHooks().PopStatusMessage = [&form] { form.Progress().PopStatusMessage(); };
  FileDialogHooks().EditFolderHistory = [&form](TFileList& history) { EditFolderHistory(history, &form); };
  // FileCommandHooks and InsertCommandHooks copy this raw pointer into their tables. Run this
  // method before them, or they take a null pointer and keep it.
  FFileDialogs = std::make_unique<TMainFileDialogs>(form);
}

// Borrowers are cut off before owners are destroyed: first the form's pointer and the shared
// hooks, then the two objects in the reverse order of their making. The check on FMainForm lets
// this run when there is no main window.
void TProgramParts::UninstallFileDialogs() {
  if (FMainForm) FMainForm->SetFileDialogs(nullptr);
  FileDialogHooks().PushStatusMessage = nullptr;
  FileDialogHooks().PopStatusMessage = nullptr;
  FileDialogHooks().EditFolderHistory = nullptr;
  FFileDialogs.reset();
  FDialogSet.reset();
}

// Besides building the table, this fills the printing engine and the hot-key dialog's hooks, so
// calling it has effects beyond its result. The lambdas hold the form and the dispatcher by
// reference, and some hold this object, so the table must not be used after any of them is gone.
TFileCommandHooks TProgramParts::FileCommandHooks(TMainForm& form, TDocDispatcher& dispatcher) {
  const auto playSound = [](int32_t event) { SoundEvents().PlayEvent(event); };
  TFileCommandHooks file;
  file.PlaySound = playSound;
  // The query asks the system for the keys held at this moment. The plain keyboardModifiers call
  // would give the state as of the last event received, which can be out of date.
  file.CtrlHeld = [] { return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0; };
  file.RequestRefresh = [] { RequestUiRefresh(); };
  file.RefreshUI = RefreshUiNow;
  file.UpdateDocCaptions = [&form] { form.UpdateDocCaptions(); };
  file.UpdateCaption = [&form] { UpdateCaption(form); };
  file.CloseMainWindow = [&form] { form.close(); };
  // What the open dialog's preview decrypted is forgotten when the command that showed it ends.
  file.ForgetPreviewedFile = [] { GetEncryptionManager().ForgetPreview(); };
  // The pointer is read once, here, and the lambdas keep a copy. FServices must therefore be made
  // before this call, and replacing it later would not reach them.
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
      // The conversion keeps the main thread busy, so events are processed here to let the new
      // status text be painted. User input is held back, which stops a click or key from starting
      // another command in the middle of the batch.
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    batch.Finished = [&form] {
      form.ClearStatusMessage();
      RequestUiRefresh();
    };
    // A cancelled question and an empty password both give null, so the batch cannot tell them
    // apart. Otherwise it receives the derived password, and the typed one is released when this
    // lambda returns.
    batch.Run.AskPassword = [&form]() -> std::shared_ptr<const TDocPassword> {
      std::unique_ptr<TSecret> password = AskPasswordForSaving(&form);
      if (!password || password->Size() == 0) return nullptr;
      return TDocPassword::Derive(*password, KdfCost());
    };
    batch.Run.SaveEbook = [](TDoc& doc, const std::filesystem::path& target) {
      TSaveAsEbookHooks hooks;
      // This lambda captures nothing, so the window for the converter's progress is looked up when
      // the converter starts.
      hooks.LaunchConverter = [](const std::filesystem::path& program, const std::vector<std::string>& arguments) {
        return RunConverterWithProgress(program, arguments, ProgramMainForm());
      };
      return SaveEbookInBatch(doc, target, hooks);
    };
    RunBatchConversionCommand(batch);
  };
  file.AddToFavorites = [&form](const std::filesystem::path& document) {
    std::vector<std::string> folders = ListFavoritesFolders(Options().Internal.FavoritesFolder);
    std::string target;
    // The question is worth asking only when there is a choice. With no folder or one folder,
    // target stays empty and the document is added at once; with "Work" and "Home" the list is
    // sorted to "Home", "Work" and shown. Cancelling adds nothing.
    if (folders.size() > 1) {
      std::sort(folders.begin(), folders.end());
      if (!ChooseFavoritesFolder(folders, target, &form)) return;
    }
    // The organizer's AddFavorite hook runs the same command, so both routes add a favourite in
    // one way. The std::any must hold exactly this options type, since any_cast does not convert
    // between types.
    CommandManager().ExecuteWithParam(200600, std::any(TAddToFavorites_Options{document.string(), target}));
  };
  file.OrganizeFavorites = [&form] {
    TOrgFavHooks hooks;
    hooks.OpenFolder = [](const std::filesystem::path& folder) {
      QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
    };
    hooks.ChooseDocuments = [&form]() -> std::vector<std::filesystem::path> {
      std::vector<std::filesystem::path> files;
      TFileDialogSet* dialogs = form.FileDialogs();
      // Without the program's own open dialog, Qt's standard one is used. Cancelling that one
      // gives an empty list.
      if (!dialogs || !dialogs->OpenDocDlg) {
        const QStringList names = QFileDialog::getOpenFileNames(&form, QStringLiteral("Add Documents To Favorites"));
        for (const QString& name : names) files.emplace_back(name.toStdString());
        return files;
      }
      // The documents are chosen as they are opened: with the preview and the folder history.
      TExOpenDialog& dialog = *dialogs->OpenDocDlg;
      // The dialog is shared with the rest of the program, so its title is kept here and put back
      // after Execute, whether or not documents were chosen. The file name and read-only mark are
      // reset so that an earlier use does not show through.
      const QString title = dialog.windowTitle();
      dialog.SetTitle(u"Add Documents To Favorites");
      dialog.SetFileName({});
      dialog.SetReadOnly(false);
      const bool chosen = dialog.Execute();
      dialog.setWindowTitle(title);
      if (chosen) files = dialog.Files();
      return files;
    };
    hooks.AddFavorite = [](const std::filesystem::path& document, const std::string& subfolder) {
      CommandManager().ExecuteWithParam(200600, std::any(TAddToFavorites_Options{document.string(), subfolder}));
    };
    hooks.Favorites = [] {
      const std::filesystem::path root = Options().Internal.FavoritesFolder;
      std::vector<std::filesystem::path> favorites;
      // CollectFavorites gives paths relative to the root, and the dialog needs full ones. A path
      // ending in a separator has no file name and is left out: "Work/" is dropped, while
      // "Work/a.doc" becomes the root followed by "Work/a.doc".
      for (const std::filesystem::path& relative : CollectFavorites(root))
        if (relative.has_filename()) favorites.push_back(root / relative);
      return favorites;
    };
    hooks.FavoritesChanged = [] {
      // The flag is set before the refresh is requested, so that the refresh already finds the
      // favourites marked stale.
      CommandManager().SetFlag(CommandFlag::FavoritesStale, true);
      RequestUiRefresh();
    };
    TOrgFavForm dialog(Options().Internal.FavoritesFolder, std::move(hooks), &form);
    dialog.exec();
  };
  file.Envelopes = [&form, &dispatcher] {
    TEnvelopeHooks hooks;
    hooks.ActiveDoc = [] { return CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr; };
    // The command returns no document, so the new one is found by asking for the command document
    // afterwards. This relies on the command making its new document the current one.
    hooks.NewDocument = []() -> TDoc* {
      if (!CommandManagerExists()) return nullptr;
      CommandManager().Execute(100);
      return CommandManager().GetCommandDoc();
    };
    hooks.LeaveHeaderFooter = [](TDoc& doc) { doc.ToggleHeaderFooterMode(nullptr, 0, nullptr); };
    // Envelopes to print are made in a hidden document: no window of its own joins the document area.
    hooks.MakeScratchDoc = MakeHiddenDoc;
    // A document in a window goes through the ordinary pagination. A scratch document has no
    // window to take a zoom from, so it gets the fixed layout of LayOutHiddenDoc.
    hooks.Paginate = [](TDoc& doc) {
      if (!doc.IsHidden()) {
        PaginateAll(doc);
        return;
      }
      LayOutHiddenDoc(doc);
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
    // The path is copied into the lambdas below, so they do not need the instance service later.
    // It is empty when the program runs without that service.
    const std::filesystem::path own = FInstanceService ? FInstanceService->SocketPath() : std::filesystem::path();
    hooks.ShowRunningTestCopy = [own] {
      std::unique_ptr<IInstanceLink> copy = FindRunningInstance(TInstanceKind::TestCopy, UserInstanceLinks(own));
      if (!copy) return false;
      copy->Request(0, {});
      return true;
    };
    hooks.Launch = [this](const std::vector<std::string>& args) { LaunchProgram(ProgramFile().string(), args); };
    // UserInstanceLinks returns a function that lists possible connections, and each one is tried
    // in turn. Those that open are counted: three candidates of which two answer give 2.
    hooks.OtherInstances = [own] {
      int others = 0;
      for (const auto& connect : UserInstanceLinks(own)())
        if (connect()) ++others;
      return others;
    };
    TFactSettingsForm dialog(std::move(hooks), &form);
    if (dialog.exec() != MsgResult::Yes) return;
    TProgramFlags& flags = ProgramFlags();
    // Closing can be refused, so CloseConfirmed is asked before the restart arguments are set. On
    // refusal both queued values are cleared again; otherwise a later, ordinary exit would start
    // the program anew.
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
  // A hook whose manager is missing at this moment stays unset. Managers made later are not picked
  // up, so they have to exist before this method runs.
  if (SoundManager()) file.SoundSettings = [&form] { ExecuteSoundSettingsDialog(&form); };
  if (HotKeyManagerExists()) {
    HotKeysDialogHooks().BindMenus = [&form] { form.BindMenus(); };
    HotKeysDialogHooks().RequestRefresh = [] { RequestUiRefresh(); };
    file.HotKeysDialog = [&form] { RunHotKeysDialog(&form); };
  }
  if (FToolbarManager) {
    file.CustomizeToolbars = [this, &form] {
      // The timer below names the window as its context, so Qt drops the pending call if the
      // window is destroyed before the event loop reaches it.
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
  // The engine copies file.Envelopes, so that hook has to be set above this line. Calling the
  // method again destroys the previous engine, and with it the target of an older table's Printing
  // pointer.
  DocPrinting() = std::make_unique<TDocPrinting>(TDocPrintingHooks{
      [&form] { return static_cast<QWidget*>(&form); }, {}, {}, [&dispatcher](TDoc&) { dispatcher.RelayoutAllDocs(); },
      file.Envelopes, LayOutHiddenDoc});
  file.Printing = DocPrinting().get();
  file.EditDocProperties = [&form](TDocProps& props) { return ExecuteDocPropertiesDialog(props, &form); };
  return file;
}

}  // namespace tessarin
