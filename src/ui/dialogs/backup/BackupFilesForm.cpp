/*
 * Shows and edits the backup settings, and moves or deletes backup files on request. The form
 * works on its own copy of the options, which ExecuteBackupFilesDialog hands back only on OK; the
 * folder change and the deletions take effect at once. User actions write to FOptions, then
 * SetControls brings the controls in line with it, so a refused change simply snaps back. FSetting
 * marks changes made by the code, which the handlers must ignore. Two smaller dialogs ask what to
 * do with existing files when the folder changes, and which documents lose their backups.
 */
#include "ui/dialogs/backup/BackupFilesForm.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

#include <algorithm>

#include <sys/stat.h>

#include "controls/TDlgButtons.h"
#include "controls/TValidationEdit.h"
#include "document/io/Backups.h"
#include "foundation/Paths.h"
#include "foundation/SharedObjects.h"
#include "foundation/TOptionsHolder.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/backup/BackupFolder.h"
#include "ui/mainwindow/Progress.h"
#include "ui/statusbar/StatusBarInstall.h"

namespace tessarin {

namespace {

namespace fs = std::filesystem;

// The position in this list is what Backup_MinDiff stores, so reordering would change the meaning
// of saved options. SetControls clamps to 16, the last index here.
constexpr const char16_t* IntervalNames[] = {
    u"1 minute", u"2 minutes", u"5 minutes", u"10 minutes", u"15 minutes", u"20 minutes", u"30 minutes", u"45 minutes",
    u"1 hour",   u"2 hours",   u"3 hours",   u"4 hours",    u"5 hours",    u"6 hours",    u"9 hours",    u"12 hours",
    u"24 hours"};
// Backup_MaxFiles stores the position, not the number. CountChosen uses the same index for
// BackupCounts, so both lists must keep the same order, and NoLimitIndex must remain the index of
// "Max".
constexpr const char16_t* CountNames[] = {u"1", u"2", u"3", u"4", u"6", u"10", u"20", u"30", u"50", u"Max"};
constexpr int32_t NoLimitIndex = 9;

bool SameBackupFolder(const fs::path& a, const fs::path& b) {
  // Appending an empty part adds a trailing slash, so "/Data/Backups" and "/data/./backups/"
  // compare equal. The comparison works on the text alone and does not resolve links.
  return QString::fromStdString((a / "").lexically_normal().string())
             .compare(QString::fromStdString((b / "").lexically_normal().string()), Qt::CaseInsensitive) == 0;
}

// A drive root names no folder of its own: "/" or the top of a mounted volume.
bool IsDriveRoot(const fs::path& folder) {
  const fs::path normal = folder.lexically_normal();
  if (normal.relative_path().empty() || normal.relative_path() == "./") return true;
  struct stat own {}, parent {};
  // A trailing slash must go first: the parent_path of "/mnt/disk/" is "/mnt/disk" itself, and the
  // folder would be compared with itself.
  const fs::path trimmed = normal.has_filename() ? normal : normal.parent_path();
  // A folder that cannot be queried, such as one that does not exist yet, counts as no drive root;
  // Browse creates it later.
  if (::stat(trimmed.c_str(), &own) != 0 || ::stat(trimmed.parent_path().c_str(), &parent) != 0) return false;
  // A folder on another device than its parent is the point where a volume is mounted.
  return own.st_dev != parent.st_dev;
}

}  // namespace

// One shared set of replaceable functions. Where one is left empty the form falls back on its own
// dialog or on the options, except for ViewBackups, which has no fallback and leaves its button
// disabled.
TBackupDialogServices& BackupDialogServices() {
  static TBackupDialogServices services;
  return services;
}

TBackupFilesForm::TBackupFilesForm(const TLoadSaveOptions& options, QWidget* parent)
    : TStdDlgForm(351, 295, parent), FOptions(options) {
  setWindowTitle(QStringLiteral("Backup Files"));
  SetHelpId(BackupFilesHelpTopic);
  DoBackupChkBx = new QCheckBox(QStringLiteral("&Back up every"), this);
  TimeDiffCmbBx = new QComboBox(this);
  for (const char16_t* name : IntervalNames) TimeDiffCmbBx->addItem(Ui(name));
  TimeDiffCmbBx->setMaxVisibleItems(10);
  LocatEdt = new QLineEdit(this);
  LocatEdt->setReadOnly(true);
  ChooseFldrBtn = new QPushButton(QStringLiteral("Br&owse..."), this);
  SepFldrChkBx = new QCheckBox(QStringLiteral("Each document has a &separate backup sub-folder"), this);
  BackupFileNumLimitCmbBx = new QComboBox(this);
  for (const char16_t* name : CountNames) BackupFileNumLimitCmbBx->addItem(Ui(name));
  BackupFileNumLimitCmbBx->setMaxVisibleItems(10);
  TrackBar = new QSlider(Qt::Horizontal, this);
  MaxAmountUpDnEdt = new TUpDownEdit(this);
  MaxAmountUpDnEdt->SetNrOfDigitsAfterSeparator(0);
  MaxAmountUpDnEdt->SetTailString(u" MB");
  MaxAmountUpDnEdt->SetIncrement(1);
  SizeLbl = new QLabel(this);
  ViewBtn = new QPushButton(QStringLiteral("&View Backups..."), this);
  DelBtn = new QPushButton(QStringLiteral("&Delete Backup Files..."), this);
  for (QPushButton* button : {ChooseFldrBtn, ViewBtn, DelBtn}) button->setAutoDefault(false);
  ViewBtn->setEnabled(static_cast<bool>(BackupDialogServices().ViewBackups));

  auto* grid = new QGridLayout;
  grid->addWidget(DoBackupChkBx, 0, 0);
  grid->addWidget(TimeDiffCmbBx, 0, 1);
  // The label's shortcut leads to the Browse button, since the folder box is read-only.
  grid->addWidget(BuddyLabel(u"Backup &Folder:", ChooseFldrBtn, this), 1, 0, 1, 2);
  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(LocatEdt, 1);
  folderRow->addWidget(ChooseFldrBtn);
  grid->addLayout(folderRow, 2, 0, 1, 2);
  grid->addWidget(SepFldrChkBx, 3, 0, 1, 2);
  grid->addWidget(BuddyLabel(u"Maximum &number of backup files for a document:", BackupFileNumLimitCmbBx, this), 4, 0);
  grid->addWidget(BackupFileNumLimitCmbBx, 4, 1);
  grid->addWidget(new QLabel(QStringLiteral("Maximum amount of disk space to use for backup files:"), this), 5, 0, 1, 2);
  auto* spaceRow = new QHBoxLayout;
  spaceRow->addWidget(TrackBar, 1);
  spaceRow->addWidget(MaxAmountUpDnEdt);
  grid->addLayout(spaceRow, 6, 0, 1, 2);
  grid->addWidget(SizeLbl, 7, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ViewBtn);
  buttons->addWidget(DelBtn);
  buttons->addStretch(1);
  grid->addLayout(buttons, 8, 0, 1, 2);
  LayOutStdDialog(*this, grid);
  MaxAmountUpDnEdt->AttachUpDown();

  // clicked, like activated of the combo boxes, is emitted for user actions only. The slider's
  // valueChanged also fires when the code sets the value, so its handler depends on FSetting.
  connect(DoBackupChkBx, &QCheckBox::clicked, this, [this](bool checked) {
    if (FSetting) return;
    FOptions.Flags = uint16_t(checked ? FOptions.Flags | LoadSaveFlag::BackupOn : FOptions.Flags & ~LoadSaveFlag::BackupOn);
    SetControls();
  });
  connect(TimeDiffCmbBx, &QComboBox::activated, this, [this](int index) {
    FOptions.Backup_MinDiff = index;
    SetControls();
  });
  connect(BackupFileNumLimitCmbBx, &QComboBox::activated, this, [this](int index) { CountChosen(index); });
  connect(SepFldrChkBx, &QCheckBox::clicked, this, [this] { SeparateFoldersClicked(); });
  connect(TrackBar, &QSlider::valueChanged, this, [this](int value) {
    if (FSetting) return;
    FOptions.Backup_MaxAmount = value;
    SetControls();
  });
  // Updates the slider but not the edit itself, so the text is not rewritten while the user types.
  // Invalid text is ignored and FOptions keeps the last valid amount; FSetting stops the slider
  // from reporting the value back.
  MaxAmountUpDnEdt->OnValueChanged = [this](QObject*) {
    if (FSetting || !MaxAmountUpDnEdt->IsValid()) return;
    FOptions.Backup_MaxAmount = MaxAmountUpDnEdt->Value();
    FSetting = true;
    TrackBar->setValue(FOptions.Backup_MaxAmount);
    FSetting = false;
  };
  connect(ChooseFldrBtn, &QPushButton::clicked, this, [this] { Browse(); });
  connect(ViewBtn, &QPushButton::clicked, this, [] {
    if (BackupDialogServices().ViewBackups) BackupDialogServices().ViewBackups();
  });
  connect(DelBtn, &QPushButton::clicked, this, [this] {
    // Asked again at the click, because the files may have gone since the button was last enabled.
    if (!HasBackups(Folder())) return;
    const TBackupDialogServices& services = BackupDialogServices();
    bool deleted = false;
    if (services.DeleteBackups) {
      deleted = services.DeleteBackups();
    } else {
      TDelBackupFilesForm chooser(Folder(), this);
      deleted = chooser.exec() == MsgResult::Ok;
    }
    if (deleted) RefreshSizeLabel();
  });

  LocatEdt->setText(QString::fromStdString(Folder().string()));
  LocatEdt->setToolTip(LocatEdt->text());
  // The range has to come before the values: a new slider runs from 0 to 99 and would cut an
  // amount of 500 down to 99.
  SetSpaceRange();
  SetControls();
  RefreshSizeLabel();
}

// Looked up at each call instead of being kept in the form, so callers see the new folder as soon
// as Browse has set it. Empty when there are neither a service nor options.
fs::path TBackupFilesForm::Folder() const {
  const TBackupDialogServices& services = BackupDialogServices();
  if (services.BackupFolder) return services.BackupFolder();
  return OptionsExist() ? GetBackupFolder() : fs::path();
}

TModalResult TBackupFilesForm::Ask(const std::u16string& text) {
  const TBackupDialogServices& services = BackupDialogServices();
  if (services.Ask) return services.Ask(text, MsgKind::Confirmation, MsgSet::YesCancel);
  return ShowMessageBox(text, MsgKind::Confirmation, MsgSet::YesCancel);
}

void TBackupFilesForm::SetSpaceRange() {
  const TBackupDialogServices& services = BackupDialogServices();
  const int32_t maximum = BackupSpaceMaximum(Folder(), services.ProgramFolder ? services.ProgramFolder() : fs::current_path());
  // Raising the slider's minimum to 1 moves it from 0 and emits valueChanged; without the flag
  // that would overwrite Backup_MaxAmount with 1.
  FSetting = true;
  TrackBar->setRange(1, maximum);
  // A maximum of 1000 gives ticks every 100, single steps of 50 and page steps of 333. For small
  // maxima the divisions yield 0, which max() lifts to 1.
  TrackBar->setTickInterval(std::max(1, maximum / 10));
  TrackBar->setSingleStep(std::max(1, maximum / 20));
  TrackBar->setPageStep(std::max(1, maximum / 3));
  TrackBar->setTickPosition(QSlider::TicksBelow);
  MaxAmountUpDnEdt->SetMin(1);
  MaxAmountUpDnEdt->SetMax(maximum);
  FSetting = false;
}

// Copies FOptions to the controls, never the other way: clamped values are only displayed, and
// FOptions keeps what it held. FSetting is cleared at the end, so this must not be called inside a
// block that still needs it set.
void TBackupFilesForm::SetControls() {
  FSetting = true;
  const bool on = (FOptions.Flags & LoadSaveFlag::BackupOn) != 0;
  DoBackupChkBx->setChecked(on);
  TimeDiffCmbBx->setCurrentIndex(std::clamp(FOptions.Backup_MinDiff, 0, 16));
  TimeDiffCmbBx->setEnabled(on);
  const int32_t count = std::clamp(FOptions.Backup_MaxFiles, 0, NoLimitIndex);
  BackupFileNumLimitCmbBx->setCurrentIndex(count);
  // With the first count the box is shown unticked and disabled, but the flag stays in FOptions,
  // so choosing a higher count shows it ticked again.
  SepFldrChkBx->setChecked((FOptions.Flags & LoadSaveFlag::SeparateFolders) && count > 0);
  SepFldrChkBx->setEnabled(count > 0);
  TrackBar->setValue(FOptions.Backup_MaxAmount);
  // Invalid text that is not empty is left alone, so that a change elsewhere does not wipe out an
  // entry the user is still correcting.
  if (MaxAmountUpDnEdt->IsValid() || MaxAmountUpDnEdt->text().isEmpty()) MaxAmountUpDnEdt->SetValue(FOptions.Backup_MaxAmount);
  FSetting = false;
}

// Takes a new count at once when it is not lower or there are no backups. Otherwise files must go,
// and the user is asked first: going from index 5 ("10") to 2 ("3") trims to BackupCounts[2].
// Index 0 with separate folders removes all backups instead. The files go right away, not at OK.
// If the user declines, FOptions is unchanged and SetControls puts the old choice back.
void TBackupFilesForm::CountChosen(int32_t index) {
  const fs::path folder = Folder();
  if (index >= FOptions.Backup_MaxFiles || !HasBackups(folder)) {
    FOptions.Backup_MaxFiles = index;
  } else if (index > 0 || !(FOptions.Flags & LoadSaveFlag::SeparateFolders)) {
    if (Ask(RemoveExcessBackupsQuestion) == MsgResult::Yes) {
      FOptions.Backup_MaxFiles = index;
      TrimBackups(folder, BackupCounts[index]);
      RefreshSizeLabel();
    }
  } else if (Ask(RemoveAllBackupsQuestion) == MsgResult::Yes) {
    FOptions.Backup_MaxFiles = index;
    DeleteAllBackups(folder);
    RefreshSizeLabel();
  }
  SetControls();
}

void TBackupFilesForm::SeparateFoldersClicked() {
  if (FSetting) return;
  const bool checked = SepFldrChkBx->isChecked();
  const fs::path folder = Folder();
  // The flag may only change while the folder holds no backups, so existing ones are deleted
  // first, with the user's consent. The click has already toggled the box; after a refusal
  // SetControls turns it back.
  bool take = !HasBackups(folder);
  if (!take && Ask(RemoveAllBackupsQuestion) == MsgResult::Yes) {
    DeleteAllBackups(folder);
    RefreshSizeLabel();
    take = true;
  }
  if (take)
    FOptions.Flags = uint16_t(checked ? FOptions.Flags | LoadSaveFlag::SeparateFolders
                                      : FOptions.Flags & ~LoadSaveFlag::SeparateFolders);
  SetControls();
}

// Lets the user choose a folder and brings the existing backups along if wanted. Only a drive root
// makes the loop ask again; Cancel or the same folder leaves without any change.
void TBackupFilesForm::Browse() {
  TBackupDialogServices& services = BackupDialogServices();
  const fs::path old = Folder();
  for (;;) {
    std::optional<fs::path> chosen;
    if (services.BrowseFolder) {
      chosen = services.BrowseFolder(u"Choose a folder for your backups:", old);
    } else {
      const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Choose a folder for your backups:"),
                                                               QString::fromStdString(old.string()));
      if (!folder.isEmpty()) chosen = fs::path(folder.toStdString());
    }
    if (!chosen || SameBackupFolder(*chosen, old)) return;
    if (IsDriveRoot(*chosen)) {
      ShowInformation(u"Backups cannot be saved to a drive root. Please select another folder.");
      continue;
    }
    // 0 ignores the old files, 1 copies them, 2 moves them. The question is skipped when the old
    // folder has no backups.
    int32_t action = 0;
    bool overwrite = false;
    const bool empty = !HasBackups(old);
    if (!empty && !(services.ChangeSysFolder ? services.ChangeSysFolder(action, overwrite)
                                             : ExecuteChangeSysFolderDialog(action, overwrite, this)))
      break;
    std::error_code error;
    fs::create_directories(*chosen, error);
    // Only the backups move with the folder: what else the user keeps there is not ours.
    if (!empty && action != 0) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      for (const fs::path& file : ListBackupFiles(old)) {
        // Keeps the path below the old folder, so sub-folders survive: with "/a" as the old folder
        // and "/b" as the new one, "/a/Doc/x" goes to "/b/Doc/x".
        const fs::path target = *chosen / file.lexically_relative(old);
        fs::create_directories(target.parent_path(), error);
        const bool exists = fs::exists(target, error);
        // When moving, a file skipped here also stays in the old folder, since the removal below
        // is not reached.
        if (exists && !overwrite) continue;
        fs::copy_file(file, target, fs::copy_options::overwrite_existing, error);
        // Moving is a copy followed by a removal, which also works between volumes. The original
        // goes only after its copy succeeded.
        if (!error && action == 2) fs::remove(file, error);
      }
      if (action == 2) RemoveEmptySubfolders(old);
      QApplication::restoreOverrideCursor();
    }
    if (services.SetBackupFolder) services.SetBackupFolder(*chosen);
    else if (OptionsExist()) OptionsHolder().BackupFolder = *chosen;
    LocatEdt->setText(QString::fromStdString(chosen->string()));
    LocatEdt->setToolTip(LocatEdt->text());
    RefreshSizeLabel();
    // The new folder is already in force and Cancel could not take it back, so the button becomes
    // Close. DlgButtonClick reads the property and treats the button as OK.
    if (TDlgButton* cancel = DlgButtons().Button(DlgButtonKind::Cancel)) {
      cancel->setText(QStringLiteral("Close"));
      cancel->setProperty("closesWithOk", true);
    }
    break;
  }
  // The upper limit is worked out from the folder, so the range is set anew, again before the
  // values.
  SetSpaceRange();
  SetControls();
}

void TBackupFilesForm::RefreshSizeLabel() {
  const fs::path folder = Folder();
  std::error_code error;
  const char separator = char(QLocale().decimalPoint().at(0).toLatin1());
  // A folder that does not exist is shown as size 0.
  const std::string size = fs::is_directory(folder, error) ? FormatFolderSize(folder, separator) : FormatFileSize(0, separator);
  SizeLbl->setText(QStringLiteral("Disk space currently used by the backups: %1").arg(QString::fromStdString(size)));
  // Tied to the label so that each refresh, after a deletion, a move or a return to the window,
  // also updates the button.
  DelBtn->setEnabled(HasBackups(folder));
}

bool TBackupFilesForm::event(QEvent* event) {
  // Files may have been added or deleted while another window was active, so coming back measures
  // the folder again.
  if (event->type() == QEvent::WindowActivate) RefreshSizeLabel();
  return TStdDlgForm::event(event);
}

void TBackupFilesForm::DlgButtonClick(QObject* sender) {
  TDlgButton* cancel = DlgButtons().Button(DlgButtonKind::Cancel);
  if (sender == cancel && cancel && cancel->property("closesWithOk").toBool()) {
    // The folder has moved already; the dialog's other choices stand with it.
    SetModalResult(MsgResult::Ok);
    return;
  }
  TStdDlgForm::DlgButtonClick(sender);
  // The base class sets the result first; an invalid amount then withdraws the OK by resetting it
  // to 0. The Close path above needs no such check, because invalid text never reaches FOptions.
  if (ModalResult() == MsgResult::Ok && !MaxAmountUpDnEdt->IsValid()) {
    MaxAmountUpDnEdt->ShowInvalidMessage();
    SetModalResult(0);
  }
}

TChangeSysFolderFrm::TChangeSysFolderFrm(QWidget* parent) : TStdDlgForm(382, 224, parent) {
  setWindowTitle(QStringLiteral("Tessarin System Folders"));
  auto* label = new QLabel(
      QStringLiteral("You are changing the location of one of the system folders of Tessarin.\n\nFiles present in the current "
                     "Tessarin system folder can be either ignored, copied, or moved to the new folder. Please specify "
                     "which action should be taken:"),
      this);
  label->setWordWrap(true);
  RadBtn1 = new QRadioButton(QStringLiteral("&Ignore files from the current folder"), this);
  RadBtn2 = new QRadioButton(QStringLiteral("&Copy files to the new folder"), this);
  RadBtn3 = new QRadioButton(QStringLiteral("&Move files to the new folder"), this);
  for (QRadioButton* button : {RadBtn1, RadBtn2, RadBtn3}) {
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
  }
  OverwriteChkBx = new QCheckBox(QStringLiteral("Over&write files in the new folder (if any)"), this);
  // Set before the signals are connected, so the overwrite box has to be disabled by hand here. It
  // only matters when files are copied or moved.
  RadBtn1->setChecked(true);
  OverwriteChkBx->setEnabled(false);
  for (QRadioButton* button : {RadBtn1, RadBtn2, RadBtn3})
    connect(button, &QRadioButton::toggled, this, [this] { OverwriteChkBx->setEnabled(!RadBtn1->isChecked()); });
  auto* layout = new QVBoxLayout;
  layout->addWidget(label);
  for (QWidget* widget : std::initializer_list<QWidget*>{RadBtn1, RadBtn2, RadBtn3, OverwriteChkBx}) layout->addWidget(widget);
  LayOutStdDialog(*this, layout);
}

// Leaves action and overwrite untouched on Cancel. Overwrite can come back true together with
// action 0 if it was ticked before Ignore was chosen; Browse then copies nothing and does not look
// at it.
bool ExecuteChangeSysFolderDialog(int32_t& action, bool& overwrite, QWidget* parent) {
  TChangeSysFolderFrm form(parent);
  if (form.exec() != MsgResult::Ok) return false;
  action = form.RadBtn2->isChecked() ? 1 : form.RadBtn3->isChecked() ? 2 : 0;
  overwrite = form.OverwriteChkBx->isChecked();
  return true;
}

TDelBackupFilesForm::TDelBackupFilesForm(const fs::path& folder, QWidget* parent) : TFormEx(parent), FFolder(folder) {
  setWindowTitle(QStringLiteral("Delete Backup Files"));
  ChkLstBx = new QListWidget(this);
  // The item text doubles as the key: Delete reads it back as the document name, so it must not be
  // decorated for display.
  for (const std::string& name : BackupDocumentNames(folder)) {
    auto* item = new QListWidgetItem(QString::fromStdString(name), ChkLstBx);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  SelectAllBtn = new QPushButton(QStringLiteral("Select &All"), this);
  SelectAllBtn->setAutoDefault(false);
  DeleteBtn = new QPushButton(QStringLiteral("Delete"), this);
  DeleteBtn->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setAutoDefault(false);
  connect(SelectAllBtn, &QPushButton::clicked, this, [this] {
    for (int i = 0; i < ChkLstBx->count(); ++i) ChkLstBx->item(i)->setCheckState(Qt::Checked);
  });
  connect(DeleteBtn, &QPushButton::clicked, this, [this] { Delete(); });
  connect(cancel, &QPushButton::clicked, this, [this] { SetModalResult(MsgResult::Cancel); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(BuddyLabel(u"&Choose documents whose Backup Files you want to delete:", ChkLstBx, this));
  layout->addWidget(ChkLstBx);
  auto* row = new QHBoxLayout;
  row->addWidget(SelectAllBtn);
  row->addStretch(1);
  row->addWidget(DeleteBtn);
  row->addWidget(cancel);
  layout->addLayout(row);
  resize(390, 293);
}

void TDelBackupFilesForm::Delete() {
  std::vector<std::string> checked;
  for (int i = 0; i < ChkLstBx->count(); ++i)
    if (ChkLstBx->item(i)->checkState() == Qt::Checked) checked.push_back(ChkLstBx->item(i)->text().toStdString());
  // Also covers an empty list, which would otherwise pass the test below as 0 == 0 and delete
  // everything in the folder.
  if (checked.empty()) {
    ShowInformation(u"Please specify documents whose backup files you want to delete.");
    return;
  }
  // With every document ticked the whole set is deleted in one call, without a progress display.
  // Otherwise the display counts the ticked documents, so 3 of 5 run from 0 to 3.
  if (int32_t(checked.size()) == ChkLstBx->count()) {
    DeleteAllBackups(FFolder);
  } else {
    TStatusProgress& progress = StatusProgress();
    progress.BeginProgress(int32_t(checked.size()), "Deleting Backup Files...");
    int32_t done = 0;
    DeleteBackupsOf(FFolder, checked, [&progress, &done] { progress.SetProgress(++done); });
    progress.EndProgress(true);
  }
  SetModalResult(MsgResult::Ok);
}

// On Cancel the caller's options stay as they were. Close after a folder change counts as OK, so
// the other settings are then taken over too.
bool ExecuteBackupFilesDialog(TLoadSaveOptions& options, QWidget* parent) {
  TBackupFilesForm form(options, parent);
  if (form.exec() != MsgResult::Ok) return false;
  options = form.Options();
  return true;
}

}  // namespace tessarin
