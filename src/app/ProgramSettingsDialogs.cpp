/*
 * Fills in the hooks through which the settings dialogs read and change the running program.
 * Installing shows no dialog: it stores lambdas in the file block's hooks, in the shared services
 * of the formats and backup dialogs and in the command blocks, and each dialog is built when its
 * lambda runs. Most lambdas hold the main window or the dispatcher by reference, so both must
 * outlive the hooks. Data goes mainly through the shared options and their holder, which dialogs
 * change directly; the Options dialog therefore works with snapshots that can be put back. The
 * document is asked of the command manager at each use.
 */
#include "app/ProgramSettingsDialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QProcess>
#include <QUrl>
#include <QString>

#include <any>

#include "controls/MessageBoxes.h"
#include "document/io/crypt/TEncryptionManager.h"
#include "document/model/TDoc.h"
#include "document/model/TDocView.h"
#include "document/model/THighlighting.h"
#include "controls/HyperlinkLaunching.h"
#include "platform/ISoundEvents.h"
#include "foundation/Errors.h"
#include "foundation/TempFiles.h"
#include "platform/net/HttpDownload.h"
#include "foundation/Paths.h"
#include "platform/ISystemFolders.h"
#include "foundation/ProgramFlags.h"
#include "foundation/SharedObjects.h"
#include "foundation/StoredPath.h"
#include "foundation/TColorManager.h"
#include "foundation/TFontManager.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/Utf8.h"
#include "ui/commands/CommandBlockRouter.h"
#include "ui/commands/ParameterCommands.h"
#include "ui/commands/TCommandManager.h"
#include "ui/dialogs/address/AddressDialogs.h"
#include "ui/dialogs/backup/BackupFilesForm.h"
#include "ui/dialogs/common/AboutForm.h"
#include "ui/dialogs/common/DocFmtAssocForm.h"
#include "ui/dialogs/common/ZoomForm.h"
#include "ui/dialogs/language/SpellcheckerBackup.h"
#include "ui/dialogs/language/StrListEdit.h"
#include "ui/dialogs/language/SpellcheckersDialog.h"
#include "ui/dialogs/options/CheckUpdateForm.h"
#include "ui/dialogs/options/DialogCommands.h"
#include "ui/dialogs/options/InstallToForm.h"
#include "ui/dialogs/options/OptionsForm.h"
#include "ui/filecommands/FileCommands.h"
#include "ui/mainwindow/DispatcherHelpers.h"
#include "ui/mainwindow/DocDispatcher.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/UiRefresh.h"

namespace tessarin {

namespace {

namespace fs = std::filesystem;

// 122 and 7000 are executed by hooks, 206100 is executed with a parameter, and 6200 and 101210 are
// the commands that get their dialogs installed here.
constexpr int32_t SettingsViewBackupsCommand = 122;
constexpr int32_t SettingsFullScreenCommand = 7000;
constexpr int32_t SettingsZoomCommand = 206100;
constexpr int32_t SettingsZoomDialogCommand = 6200;
constexpr int32_t SettingsCheckForUpdatesCommand = 101210;

// Null without a command manager as well as when the manager gives no document, so callers test
// the result before they use it.
TDoc* SettingsCommandDoc() { return CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr; }

// Gives no value when the user cancels, because Qt then returns an empty string; a caller can tell
// that from a chosen folder.
std::optional<fs::path> SettingsBrowseFolder(QWidget* parent, const std::u16string& title, const fs::path& start) {
  const QString folder = QFileDialog::getExistingDirectory(parent, QString::fromStdU16String(title),
                                                           QString::fromStdString(start.string()));
  if (folder.isEmpty()) return std::nullopt;
  return fs::path(folder.toStdString());
}

// The open modal dialog, or the main window when none is open.
QWidget* SettingsDialogParent(TMainForm& form) {
  // A question asked from within an open dialog has to belong to that dialog. With the main window
  // as its parent it could end up behind the modal dialog.
  QWidget* modal = QApplication::activeModalWidget();
  return modal ? modal : &form;
}

// The colours of the running program, kept while the Options dialog previews others.
struct SettingsTSavedColors {
  // A full copy, since previews overwrite the scheme in the options themselves.
  TColorScheme Scheme;
  bool Smart = true;
};

// Serves both the preview and the way back from it: the same steps run with the dialog's colours
// or with the saved ones. The options are written first because the colour manager is then handed
// the options' own scheme. Without a colour manager the options still change and the main window
// is repainted.
void SettingsShowColors(TMainForm& form, const TColorScheme& scheme, bool smart) {
  Options().Colors.ColorScheme.Assign(scheme);
  Options().Colors.SmrtClrs = smart;
  // The colour manager lays the open documents out again with the scheme.
  if (ColorManagerExists()) ColorManager().SchemeChanged(Options().Colors.ColorScheme);
  form.update();
}

// Takes the colour snapshot, gathers one set of hooks for the dialog's own buttons and another for
// applying or undoing its edits, then runs the dialog. The captions and the interface are
// refreshed afterwards whatever the dialog's outcome, as its result is not looked at.
void SettingsRunOptionsDialog(TMainForm& form, TDocDispatcher& dispatcher) {
  // Copied before the dialog opens, as the first preview already changes the live options. The
  // pointer is shared because the restoring hook keeps it, and the snapshot then lives as long as
  // any copy of that hook.
  auto saved = std::make_shared<SettingsTSavedColors>();
  saved->Scheme = Options().Colors.ColorScheme;
  saved->Smart = Options().Colors.SmrtClrs;
  TOptionsDialogHooks hooks;
  hooks.Spellcheckers = [](QWidget* parent) { ShowSpellcheckersDialog(parent); };
  hooks.BrowseFolder = [&form](const std::u16string& title, const fs::path& start) { return SettingsBrowseFolder(&form, title, start); };
  hooks.PreviewColors = [&form](const TColorScheme& scheme, bool smart) { SettingsShowColors(form, scheme, smart); };
  hooks.ChooseSettingsFile = [&form](bool saving, const fs::path& start) -> std::optional<fs::path> {
    const QString filter = QStringLiteral("INI files (*.ini)");
    QFileDialog dialog(&form, saving ? QStringLiteral("Save Settings to File...") : QStringLiteral("Load Settings from File..."),
                       QString::fromStdString(start.string()), filter);
    // Qt's own dialog is used in place of the desktop's, so the settings below are carried out by
    // Qt itself.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Loading needs a file that is already there; saving may name a new one.
    dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A name typed without an extension gets this one: "mine" becomes "mine.ini".
    dialog.setDefaultSuffix(QStringLiteral("ini"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return fs::path(dialog.selectedFiles().front().toStdString());
  };
  // Saving works on the live options, so the dialog's edits are swapped in for the time of the
  // write and the running values are swapped back on success and on a caught error. The edits do
  // not take effect in the program by being saved to a file.
  hooks.SaveSettingsFile = [](const TOptionsDialogData& data, const fs::path& file) {
    // The file holds every setting: the dialog's edits over the running program's, which come
    // back at once afterwards.
    const TOptionsDialogData running = TOptionsDialogData::FromOptions(Options());
    data.StoreInto(Options());
    try {
      OptionsHolder().SaveToIniFile(Options(), file);
    } catch (const std::exception& error) {
      // The running values go back before the message appears, so that nothing working while it is
      // open meets the dialog's edits.
      running.StoreInto(Options());
      ShowError(Utf8ToWide(error.what()));
      return;
    }
    running.StoreInto(Options());
  };
  // Loads nothing yet: it only notes this program's own path and the switches naming the chosen
  // file. Path and parameters belong together, and dropping the queued load clears both.
  hooks.QueueLoadSettings = [](const fs::path& file) {
    TProgramFlags& flags = ProgramFlags();
    flags.QueuedProgramPath = ProgramFile().string();
    flags.QueuedProgramParams = {"-lsi", "-sfn", file.string()};
  };
  hooks.DropQueuedLoad = [] {
    TProgramFlags& flags = ProgramFlags();
    flags.QueuedProgramPath.clear();
    flags.QueuedProgramParams.clear();
  };
  hooks.DocumentsFolder = [] { return Options().LoadSave.DocFolder; };
  hooks.AddressBooks = [](QWidget* parent) { ExecuteManageAddrBooksDialog(parent); };
  hooks.EditFavoriteFonts = [](std::vector<std::string>& fonts, QWidget* parent) {
    // Every installed family is offered, also while only the favourites are shown elsewhere.
    const TFontManager& manager = FontManager();
    std::vector<std::string> installed;
    for (int32_t family = 0; family < manager.FamilyCount(); ++family) installed.push_back(manager.Family(family).Name);
    // Plain string order puts capitals before small letters, so "Zeta" comes before "alpha".
    std::sort(installed.begin(), installed.end());
    return ExecuteStrListEditDialog(fonts, &installed, u"Favorite Fonts", {}, {}, {}, false, 0, 0,
                                    u"&Favorite Fonts:", parent);
  };

  TOptionsApplyHooks apply;
  apply.FavoriteFonts = [] { return FontManager().FontHistory(); };
  apply.SetFavoriteFonts = [](const std::vector<std::string>& fonts) { FontManager().SetFontHistory(fonts); };
  apply.ValidateNavMarks = [&dispatcher] { dispatcher.ValidateNavMarks(); };
  apply.RebuildFontBoxes = [&form] { form.RebuildFontBoxes(); };
  apply.RefreshInsertSymbolFonts = [&form] { form.RefreshSymbolFontList(); };
  // The view options are one set, but the holder keeps separate flags for print preview and for
  // ordinary document view. The command document decides which set receives the four values; with
  // no document it is the ordinary one, and the other set stays untouched.
  apply.StoreViewFlags = [] {
    const TViewOptions& view = Options().View;
    TDoc* doc = SettingsCommandDoc();
    TViewFlags& set = doc && doc->View().PrintPreview() ? OptionsHolder().PreviewViewFlags : OptionsHolder().DocViewFlags;
    set.Ruler = view.Ruler;
    set.VerRuler = view.VerRuler;
    set.ScrollBars = view.ScrollBars;
    set.StatusBar = view.StatusBar;
  };
  // The holder takes the colour scheme and lays the open documents out again.
  apply.ApplyChanges = [] { OptionsHolder().ApplyChanges(); };
  // Goes through all the dispatcher's documents, not just the command document, since highlights
  // may stand in any of them.
  apply.ClearInstanceHighlights = [&dispatcher] {
    for (int32_t n = 0; n < dispatcher.DocCount(); ++n) dispatcher.Doc(n).Highlighting().ClearInstanceHighlight();
  };
  apply.InFullScreen = [&form] { return form.FullScreen(); };
  // Goes through the command, not the window directly, so the switch takes the same path as the
  // user's own command.
  apply.ToggleFullScreen = [] {
    if (CommandManagerExists()) CommandManager().Execute(SettingsFullScreenCommand);
  };
  apply.AcceptDroppedFiles = [&form](bool accept) { form.setAcceptDrops(accept); };
  // Puts back the colours from before the dialog opened, however many previews were shown since.
  apply.RestoreColors = [&form, saved] { SettingsShowColors(form, saved->Scheme, saved->Smart); };
  apply.RestoreSpellcheckerSettings = [] { RestoreSpellcheckerSettings(); };
  apply.DiscardSpellcheckerBackup = [] { DiscardSpellcheckerBackup(); };
  // The answer is that of the window's close: false means that the closing was refused and the
  // program stays open.
  apply.ExitProgram = [&form] { return form.close(); };
  ExecuteOptionsDialog(OptionsDialogMemory().Page, std::move(hooks), apply, &form);
  // The windows' captions show the file names as the options now ask (full paths or not).
  form.UpdateDocCaptions();
  RequestUiRefresh();
}

void SettingsRunUpdateCheck(TMainForm& form) {
  TCheckUpdateHooks hooks;
  hooks.TemporaryFile = [] { return MakeTempFileName(".tmp"); };
  hooks.OpenLink = [](const std::string& url) { OpenHyperlink(url); };
  hooks.PlaySound = [](int32_t event) { SoundEvents().PlayEvent(event); };
  // Downloads into the file the dialog names and reports only success or failure. The limits are 1
  // << 20 = 1,048,576 bytes and 60 * 1000 = 60,000 ms, which is one minute.
  hooks.Fetch = [](const std::string& url, const fs::path& file, const std::atomic<bool>& stop) {
    TDownloadRequest request;
    request.Url = url;
    request.LocalFile = file;
    request.MaxBytes = 1 << 20;
    request.TimeLimitMs = 60 * 1000;
    // Only the Retry button asks for another attempt; any other answer ends the download.
    request.AskRetry = [](const std::u16string& text) {
      return ShowMessageBox(text, MsgKind::Error, ButtonBit(MsgButton::Abort) | ButtonBit(MsgButton::Retry)) == MsgResult::Retry;
    };
    request.Notify = [](const std::u16string& text) { ShowInformation(text); };
    // The request points to the dialog's own flag instead of copying it, so a stop asked for
    // during the download can still be noticed.
    request.Stop = &stop;
    return DownloadFile(request).Ok();
  };
  ExecuteCheckForUpdateDialog(std::move(hooks), &form);
}

}  // namespace

// The file hooks are filled in during the call and not kept. The form, the dispatcher and the file
// dialogs are kept by the lambdas and must stay alive while these can run. The file dialogs may be
// null.
void InstallSettingsDialogs(TMainForm& form, TDocDispatcher& dispatcher, IFileDialogs* dialogs, TFileCommandHooks& file) {
  file.OptionsDialog = [&form, &dispatcher] { SettingsRunOptionsDialog(form, dispatcher); };
  file.BackupFilesDialog = [&form] { ExecuteBackupFilesDialog(Options().LoadSave, &form); };
  file.DocFormatsDialog = [&form] { ExecuteDocFmtAssocDialog(Options().General.Templates, &form); };
  file.InstallToDrive = [&form] {
    // The direction is the opposite of what this copy is: a portable one installs to the PC, any
    // other one makes a portable copy.
    const TInstallDirection direction = PortableMode() ? TInstallDirection::ToPC : TInstallDirection::ToRemovable;
    TInstallToHooks hooks;
    hooks.Sources.ProgramFolder = ProgramFile().parent_path();
    hooks.Sources.UserDocuments = GetSpecialFolder(DocumentsFolderKind);
    // A portable copy's documents folder is its own program folder: the PC's is the one a
    // non-portable copy would use.
    hooks.Sources.PCDocuments = direction == TInstallDirection::ToPC
                                    ? WithTrailingSeparator(SystemFolders().DocumentsFolder()) / "Tessarin/"
                                    : GetSpecialFolder(DocumentsFolderKind);
    hooks.ProgramsFolder = "/opt";
    // Declared outside the branch so that the temporary file outlasts the dialog, which is
    // destroyed first. For an installation to the PC it stays empty.
    std::shared_ptr<fs::path> settings;
    if (direction == TInstallDirection::ToRemovable) {
      // The portable copy starts with the settings of this one.
      settings = std::shared_ptr<fs::path>(new fs::path(MakeTempFileName(".tmp")), [](fs::path* file) {
        // The error code keeps a failed removal from throwing out of the deleter; the path object
        // is freed either way.
        std::error_code error;
        fs::remove(*file, error);
        delete file;
      });
      OptionsHolder().SaveToIniFile(Options(), *settings);
      hooks.Sources.SettingsFile = *settings;
    }
    // Called with the folder of the new copy. The direction is captured by value, and it decides
    // between handing the settings over to a started copy and merely telling the user where the
    // portable copy is.
    hooks.Finished = [direction](const fs::path& folder) {
      if (direction == TInstallDirection::ToPC) {
        // The new copy takes this copy's settings over: it reads them from a file, keeps them as
        // its own and ends.
        const fs::path settingsFile = MakeTempFileName(".ini");
        {
          // The new copy runs from the PC: paths on this stick cannot be relative to its drive.
          TSettingsExportMark exporting;
          // Must be written while the mark above exists. The block ends the mark before the new
          // copy is started and the message is shown.
          OptionsHolder().SaveToIniFile(Options(), settingsFile);
        }
        // The new copy runs on its own and may read the settings file after this function has
        // returned, so the file is not removed here, unlike the one made for a portable copy.
        QProcess::startDetached(QString::fromStdString((folder / InstalledProgramName).string()),
                                {QStringLiteral("-lsi"), QStringLiteral("-sfn"), QString::fromStdString(settingsFile.string()),
                                 QStringLiteral("-ssr"), QStringLiteral("-sd")});
        ShowInformation(u"A non-portable copy of Tessarin has been successfully installed to your PC.");
        return;
      }
      ShowInformation(u"A portable copy of your Tessarin has been successfully installed to drive \"" +
                      folder.root_path().u16string() + u"\".\r\rTo launch it, run the following executable file:\r\r" +
                      (folder / InstalledProgramName).u16string());
      QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
    };
    // The hooks are moved into the form, so everything they need has to be set before this line.
    TInstallToForm dialog(direction, std::move(hooks), &form);
    dialog.exec();
  };

  TDocFmtAssocServices& formats = DocFmtAssocServices();
  formats.TemplatesFolder = [&dispatcher] { return dispatcher.GetTemplatesFolder(); };
  // Without file dialogs the template chooser is not set, while the other services still are.
  if (dialogs)
    formats.ChooseTemplate = [&dispatcher, dialogs](std::string& name) {
      // Adapts the program's file dialog to the shape the selection helper calls; the helper gets
      // the current name and the templates folder along with it.
      const auto run = [dialogs](fs::path& chosen, const fs::path& start) {
        return dialogs->RunTemplateDialog(u"Choose Document Template", chosen, start);
      };
      return SelectTemplateFile(name, dispatcher.GetTemplatesFolder(), run);
    };
  // A template the chooser previewed is read again by the next new document.
  formats.ForgetTemplate = [] { GetEncryptionManager().ForgetPreview(); };
  TBackupDialogServices& backups = BackupDialogServices();
  backups.BackupFolder = [] { return GetBackupFolder(); };
  backups.SetBackupFolder = [](const fs::path& folder) { OptionsHolder().BackupFolder = folder; };
  backups.Ask = [](const std::u16string& text, uint8_t kind, TMessageButtons buttons) {
    return ShowMessageBox(text, kind, buttons);
  };
  // The questions and the chooser belong to the Backup Files dialog that asks for them.
  backups.ChangeSysFolder = [&form](int32_t& action, bool& overwrite) {
    return ExecuteChangeSysFolderDialog(action, overwrite, SettingsDialogParent(form));
  };
  backups.DeleteBackups = [&form] {
    TDelBackupFilesForm chooser(GetBackupFolder(), SettingsDialogParent(form));
    // True only when the chooser was closed with OK, so that the caller can tell a deletion from a
    // cancelled choice.
    return chooser.exec() == MsgResult::Ok;
  };
  backups.BrowseFolder = [&form](const std::u16string& title, const fs::path& start) { return SettingsBrowseFolder(&form, title, start); };
  backups.ViewBackups = [] {
    if (CommandManagerExists()) CommandManager().Execute(SettingsViewBackupsCommand);
  };
  backups.ProgramFolder = [] { return ProgramFile().parent_path(); };
}

void InstallSettingsDialogCommands(TMainForm& form) {
  // Does nothing without a command document. The hooks below ask for the document again instead of
  // keeping this pointer, so they follow the document that is current at the time of each call.
  InstallDialogCommand(TCommandBlock::View, SettingsZoomDialogCommand, [&form] {
    TDoc* doc = SettingsCommandDoc();
    if (!doc) return;
    TZoomDialogHooks hooks;
    hooks.Current = [] {
      TDoc* current = SettingsCommandDoc();
      // A default value stands in when the document has gone in the meantime; the view mode hook
      // answers 0 in the same case.
      if (!current) return TZoomValue{};
      const TZoomState state = current->View().ZoomState();
      return TZoomValue{state.Zoom, state.Mode};
    };
    hooks.ViewMode = [] {
      TDoc* current = SettingsCommandDoc();
      return current ? current->View().ViewMode() : uint8_t(0);
    };
    // The zoom is applied by a command with a parameter, not by changing the view here. The
    // percentage is narrowed to 16 bits, so 150 passes unchanged but values above 32767 would not
    // fit. The receiver has to unpack exactly this parameter type, since std::any does not
    // convert.
    hooks.Apply = [](const TZoomValue& zoom) {
      if (CommandManagerExists())
        CommandManager().ExecuteWithParam(SettingsZoomCommand, std::any(TZoomParam{int16_t(zoom.Percent), zoom.Kind}));
    };
    ExecuteZoomDialog(std::move(hooks), &form);
  });
  InstallDialogCommand(TCommandBlock::Help, SettingsCheckForUpdatesCommand, [&form] { SettingsRunUpdateCheck(form); });
  // The command above checks whenever the user asks; this hook, which the main window keeps, first
  // tests whether a check is due and otherwise does nothing.
  form.RunDueUpdateCheck = [&form] {
    if (UpdateCheckDue()) SettingsRunUpdateCheck(form);
  };
}

void UninstallSettingsDialogCommands() { UninstallDialogCommands(); }

void ShowProgramAbout(QWidget* parent) { ShowAboutForm(parent); }

}  // namespace tessarin
