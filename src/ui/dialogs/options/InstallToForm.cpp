/*
 * Leads the user from an introduction to a choice of drive and folder, and then copies the program
 * there. Next starts a one-second timer that compares the offered drives with FDrives and rebuilds
 * the choice when they differ. The OK button runs Install, which stops that timer, takes the
 * folder from Destination and copies entry by entry. Between files it pumps events, so a Cancel
 * click enters DlgButtonClick while Install is still running; FCopying and FAborted link the two.
 * FDrives has to match the combo box row for row, as both are read with the same index.
 */
#include "ui/dialogs/options/InstallToForm.h"

#include <QApplication>
#include <QFont>
#include <QStorageInfo>
#include <QVBoxLayout>

#include <fstream>

#include "controls/MessageBoxes.h"
#include "controls/TDlgButtons.h"
#include "foundation/Paths.h"
#include "ui/dialogs/DialogLayout.h"

namespace tessarin {

namespace {

namespace fs = std::filesystem;

constexpr const char16_t* IntroToRemovable =
    u"Installed on a removable drive (memory flash drive, external hard disk, etc), Tessarin Word Processor becomes "
    u"portable and will travel with you.\n\n\nOnce created, such a portable copy of Tessarin can be run on any computer "
    u"directly from the removable drive. No further install is required. Simply plug the removable drive into the host PC, "
    u"then launch Tessarin from the removable drive itself: Tessarin will automatically use the settings stored on the "
    u"removable drive. Any change to these settings will automatically be saved back to the removable drive. No traces "
    u"will be left on the host PC.\n\n\nClick \"Next\" to proceed.";
constexpr const char16_t* IntroToPC =
    u"This will install a non-portable copy of Tessarin Word Processor on the current host computer.\n\nClick \"Next\" to proceed.";
constexpr const char16_t* PSToRemovable =
    u"All the settings and files of your standard copy of Tessarin will automatically be transferred to that removable "
    u"drive.\nIn effect, a portable clone of your current Tessarin copy will be created on the removable drive.\n\nNote that "
    u"Tessarin files already present on the removable drive (if any) will be overwritten with the corresponding Tessarin "
    u"files from your PC.";
constexpr const char16_t* PSToPC =
    u"All the settings and files of your portable copy of Tessarin will automatically be transferred to your PC. In effect, "
    u"a non-portable clone of your portable Tessarin copy will be created on your PC.\n\nNote that Tessarin files already "
    u"present on your PC (if any) will be overwritten with the corresponding Tessarin files from the removable drive.";

}  // namespace

std::vector<TInstallDrive> MountedDrives() {
  std::vector<TInstallDrive> drives;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    // A volume that cannot be written is no use as a destination, and some types listed below are
    // left out even if they report themselves writable: tmpfs, for one, lives in memory.
    if (!volume.isValid() || !volume.isReady() || volume.isReadOnly()) continue;
    const QByteArray type = volume.fileSystemType();
    if (type == "tmpfs" || type == "proc" || type == "sysfs" || type == "devtmpfs" || type == "overlay" || type == "squashfs" ||
        type == "iso9660")
      continue;
    const fs::path root(volume.rootPath().toStdString());
    drives.push_back({root, IsRemovableDrive(root), volume.displayName().toStdString()});
  }
  return drives;
}

// Reads the old log whole, adds to it in memory and rewrites the file. When there is no log yet
// the read yields no lines, which is not an error.
bool SaveInstallLog(const fs::path& installFolder, const std::vector<fs::path>& copied) {
  const fs::path file = installFolder / "Install.log";
  std::vector<std::string> log;
  {
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      // A log with CRLF line ends would otherwise keep the '\r', and the search for an existing
      // line further down would miss its match.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) log.push_back(line);
    }
  }
  AddInstallLogEntry(log, installFolder / InstalledProgramName);
  AddInstallLogEntry(log, installFolder / "Hyphenation.dat");
  // The program's data beside it: its folders first, as the uninstaller goes backwards and
  // removes a folder only once it is empty.
  std::vector<fs::path> folders, files;
  for (const fs::path& destination : copied) {
    // For a destination in A/b.txt under the install folder, relative is A/b.txt. One outside the
    // folder starts with ".." and is skipped, as is one whose first part IsProgramData turns down.
    const fs::path relative = destination.lexically_normal().lexically_relative(installFolder.lexically_normal());
    if (relative.empty() || *relative.begin() == ".." || !IsProgramData(*relative.begin())) continue;
    fs::path folder = installFolder;
    // Stops before the last part, so A/B/c.txt records A and then A/B, parent before child. A
    // destination that ends in a separator has an empty last part, so there the innermost folder
    // is recorded too, and no file.
    for (auto part = relative.begin(); part != relative.end() && std::next(part) != relative.end(); ++part) {
      if (part->empty()) break;
      folder /= *part;
      if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    if (destination.has_filename()) files.push_back(destination.lexically_normal());
  }
  for (const fs::path& folder : folders) {
    const std::string line = "Made Dir: " + folder.string();
    if (std::find(log.begin(), log.end(), line) == log.end()) log.push_back(line);
  }
  for (const fs::path& copy : files) AddInstallLogEntry(log, copy);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  for (const std::string& line : log) out << line << '\n';
  // Closing flushes the buffer, so a full disk shows in the stream state that is returned; left to
  // the destructor, the failure would go unnoticed.
  out.close();
  return bool(out);
}

// Creates the controls of both steps at once and hides those of the second. The OK button,
// captioned Install, hands its default role to Next until the introduction is done.
TInstallToForm::TInstallToForm(TInstallDirection direction, TInstallToHooks hooks, QWidget* parent)
    : TStdDlgForm(505, 341, parent), FDirection(direction), FHooks(std::move(hooks)) {
  const bool toRemovable = direction == TInstallDirection::ToRemovable;
  setWindowTitle(toRemovable ? QStringLiteral("Install to Removable Drive") : QStringLiteral("Install to PC"));
  SetHelpId(InstallToHelpTopic);
  IntroLbl = new QLabel(Ui(toRemovable ? IntroToRemovable : IntroToPC), this);
  IntroLbl->setWordWrap(true);
  DestLbl = new QLabel(this);
  DestLbl->setWordWrap(true);
  DestDirCmbBx = new QComboBox(this);
  DestDirEdt = new QLineEdit(this);
  PSLbl = new QLabel(Ui(toRemovable ? PSToRemovable : PSToPC), this);
  PSLbl->setWordWrap(true);
  ProgressLbl = new QLabel(QStringLiteral("Installing. Please wait..."), this);
  ProgressBar = new QProgressBar(this);
  NextBtn = new QPushButton(QStringLiteral("Next >"), this);
  NextBtn->setDefault(true);
  auto* layout = new QVBoxLayout;
  for (QWidget* widget : std::initializer_list<QWidget*>{IntroLbl, DestLbl, DestDirCmbBx, DestDirEdt, PSLbl, ProgressLbl, ProgressBar})
    layout->addWidget(widget);
  layout->addStretch(1);
  LayOutStdDialog(*this, layout, {NextBtn});
  setMinimumWidth(505);
  for (QWidget* hidden : std::initializer_list<QWidget*>{DestLbl, DestDirCmbBx, DestDirEdt, PSLbl, ProgressLbl, ProgressBar})
    hidden->hide();
  TDlgButton* ok = DlgButtons().Button(DlgButtonKind::Ok);
  ok->setText(QStringLiteral("Install"));
  ok->setDefault(false);
  ok->hide();
  connect(NextBtn, &QPushButton::clicked, this, [this] { Next(); });
  // The activated signal comes from a choice by the user, not from setCurrentIndex, so the refills
  // in RefreshDestination do not overwrite a folder typed by hand.
  connect(DestDirCmbBx, &QComboBox::activated, this, [this](int index) {
    if (index >= 0 && size_t(index) < FDrives.size())
      DestDirEdt->setText(QString::fromStdString((FDrives[size_t(index)].Root / "Tessarin").string()));
  });
  connect(&FDriveTimer, &QTimer::timeout, this, [this] { WatchDrives(); });
}

void TInstallToForm::Next() {
  IntroLbl->hide();
  NextBtn->hide();
  // Runs before the Install button appears, so that the button is already enabled or disabled to
  // suit the drives found.
  RefreshDestination();
  TDlgButton* ok = DlgButtons().Button(DlgButtonKind::Ok);
  ok->show();
  ok->setDefault(true);
  FDriveTimer.start(1000);
}

void TInstallToForm::RefreshDestination() {
  const std::vector<TInstallDrive> all = FHooks.Drives ? FHooks.Drives() : MountedDrives();
  // Taken before clear() empties the box: the caption is what finds the chosen drive again after
  // the refill.
  const QString shown = DestDirCmbBx->currentText();
  FDrives = OfferedDrives(all, FDirection);
  DestDirCmbBx->clear();
  for (const TInstallDrive& drive : FDrives)
    DestDirCmbBx->addItem(QStringLiteral("%1: %2").arg(QString::fromStdString(drive.Root.string()), QString::fromStdString(drive.Name)));
  TDlgButton* ok = DlgButtons().Button(DlgButtonKind::Ok);
  QFont font = DestLbl->font();
  DestLbl->show();
  if (FDrives.empty()) {
    font.setBold(true);
    DestLbl->setFont(font);
    DestLbl->setText(QStringLiteral("\n\nPlease connect a removable drive to your computer."));
    for (QWidget* hidden : std::initializer_list<QWidget*>{DestDirCmbBx, DestDirEdt, PSLbl}) hidden->hide();
    ok->setEnabled(false);
    return;
  }
  font.setBold(false);
  DestLbl->setFont(font);
  DestLbl->setText(FDirection == TInstallDirection::ToRemovable
                       ? QStringLiteral("Please choose the removable drive and the folder where you want to install Tessarin:")
                       : QStringLiteral("Please choose the fixed drive and the folder where you want to install Tessarin:"));
  // If the chosen drive is still offered, selection and folder stay. Otherwise the first drive is
  // selected, and the folder is reset to "Tessarin" on it only when the field is empty or DriveOf
  // finds no offered drive for it.
  int index = DestDirCmbBx->findText(shown);
  if (index < 0) {
    index = 0;
    const fs::path current(DestDirEdt->text().toStdString());
    if (DestDirEdt->text().isEmpty() || !DriveOf(FDrives, current))
      DestDirEdt->setText(QString::fromStdString((FDrives[0].Root / "Tessarin").string()));
  }
  DestDirCmbBx->setCurrentIndex(index);
  for (QWidget* shownWidget : std::initializer_list<QWidget*>{DestDirCmbBx, DestDirEdt, PSLbl}) shownWidget->show();
  ok->setEnabled(true);
}

// Compares the roots in order, so a volume that merely changed its name causes no refresh.
// Refreshing only on a difference keeps the combo box from being emptied under the user every
// second.
void TInstallToForm::WatchDrives() {
  const std::vector<TInstallDrive> now = OfferedDrives(FHooks.Drives ? FHooks.Drives() : MountedDrives(), FDirection);
  bool same = now.size() == FDrives.size();
  for (size_t i = 0; same && i < now.size(); ++i) same = now[i].Root == FDrives[i].Root;
  if (!same) RefreshDestination();
}

// Empty when no drive is selected, as after a refresh that found none; Install treats that like a
// folder it could not create.
fs::path TInstallToForm::Destination() const {
  const int index = DestDirCmbBx->currentIndex();
  if (index < 0 || size_t(index) >= FDrives.size()) return {};
  const std::vector<TInstallDrive> all = FHooks.Drives ? FHooks.Drives() : MountedDrives();
  return NormaliseInstallDestination(DestDirEdt->text().toStdString(), FDrives[size_t(index)], all, FDirection, FHooks.ProgramsFolder);
}

bool TInstallToForm::Install() {
  // The copy loop pumps events, and a tick during it could run RefreshDestination, which shows the
  // hidden fields again.
  FDriveTimer.stop();
  const fs::path folder = Destination();
  std::error_code error;
  if (!folder.empty()) fs::create_directories(folder, error);
  // The folder itself is tested because create_directories also returns false for one that already
  // exists. On failure the user can choose again, so the timer is restarted.
  if (folder.empty() || !fs::is_directory(folder, error)) {
    ShowError(u"Cannot create folder \"" + DestDirEdt->text().toStdU16String() + u"\".");
    FDriveTimer.start(1000);
    return false;
  }
  for (QWidget* hidden : std::initializer_list<QWidget*>{DestLbl, DestDirCmbBx, DestDirEdt, PSLbl}) hidden->hide();
  ProgressLbl->show();
  ProgressBar->show();
  DlgButtons().Button(DlgButtonKind::Ok)->setEnabled(false);
  const TInstallCopyList list = BuildInstallList(FDirection, FHooks.Sources, folder);
  // The maximum is about a tenth above the number of entries, so the bar fills only after the
  // loop: 200 entries give 220, and the last file sets 200. Below 10 entries the integer division
  // leaves no surplus.
  ProgressBar->setRange(0, int(list.Count() * 110 / 100));
  FCopying = true;
  FAborted = false;
  for (size_t i = 0; i < list.Count(); ++i) {
    // Retry repeats the same entry and Ignore goes on to the next one, while Abort and Cancel set
    // the flag that ends the copying below.
    while (!CopyInstallEntry(list.Sources()[i], list.Destinations()[i])) {
      const TModalResult answer =
          Ask(u"Error writing file \"" + list.Destinations()[i].u16string() + u"\".", MsgKind::Error, MsgSet::RetryCancelIgnore | ButtonBit(MsgButton::Abort));
      if (answer == MsgResult::Abort || answer == MsgResult::Cancel) FAborted = true;
      if (answer != MsgResult::Retry) break;
    }
    if (!FAborted) {
      ProgressBar->setValue(int(i + 1));
      // The user may press Cancel between two files: what was copied so far stays.
      QCoreApplication::processEvents();
    }
    if (FAborted) {
      FCopying = false;
      return false;
    }
  }
  FCopying = false;
  ProgressBar->setValue(ProgressBar->maximum());
  if (FDirection == TInstallDirection::ToPC && !SaveInstallLog(folder, list.Destinations())) {
    ShowError(u"Cannot write file \"" + (folder / "Install.log").u16string() + u"\".");
    return false;
  }
  if (FHooks.Finished) FHooks.Finished(folder);
  return true;
}

TModalResult TInstallToForm::Ask(const std::u16string& text, uint8_t kind, TMessageButtons buttons) {
  return FHooks.Ask ? FHooks.Ask(text, kind, buttons) : ShowMessageBox(text, kind, buttons);
}

void TInstallToForm::DlgButtonClick(QObject* sender) {
  if (sender == DlgButtons().Button(DlgButtonKind::Ok)) {
    const bool installed = Install();
    // An abort ends the dialog as cancelled; any other failure gives 0 instead, so it is not taken
    // for a cancel.
    SetModalResult(installed ? MsgResult::Ok : FAborted ? MsgResult::Cancel : 0);
    return;
  }
  // Reached from processEvents inside Install. An abort is only noted here: the loop sees
  // FAborted, returns false, and the outer call of this method then sets Cancel. Setting the
  // result here would end the dialog while the loop still uses it.
  if (FCopying && sender == DlgButtons().Button(DlgButtonKind::Cancel)) {
    // Cancel, Escape or the title bar's close while files are being copied.
    if (Ask(u"Are you sure that you want to abort the installation?", MsgKind::Confirmation, MsgSet::NoAbort) == MsgResult::Abort)
      FAborted = true;
    else
      SetModalResult(0);
    return;
  }
  TStdDlgForm::DlgButtonClick(sender);
}

}  // namespace tessarin
