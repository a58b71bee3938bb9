// InstallToForm.h — Install to Removable Drive (a portable copy with the user's settings and
// files) or, from a portable copy, Install to PC. The destination stays on a mounted volume of
// the right kind; the list of volumes follows drives that come and go.
#pragma once
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <vector>

#include "controls/FormBases.h"
#include "controls/MessageBoxes.h"
#include "tools/portable/InstallCopy.h"

namespace tessarin {

constexpr int32_t InstallToHelpTopic = 232000;

struct TInstallToHooks {
  std::function<std::vector<TInstallDrive>()> Drives;
  TInstallSources Sources;
  std::filesystem::path ProgramsFolder;
  // After a successful copy: what the direction does at its end (tell the user, open the folder).
  std::function<void(const std::filesystem::path& installFolder)> Finished;
  // The question asked while copying; ShowMessageBox when unset.
  std::function<TModalResult(const std::u16string& text, uint8_t kind, TMessageButtons buttons)> Ask;
};

// Adds the installed program's files, and of the copied destinations the program's data with
// its folders, to the folder's "Install.log", which lists what the uninstaller may remove,
// keeping the lines of an earlier installation; false when it cannot be written.
bool SaveInstallLog(const std::filesystem::path& installFolder, const std::vector<std::filesystem::path>& copied = {});

// The mounted volumes of the system with their removable flag.
std::vector<TInstallDrive> MountedDrives();

class TInstallToForm : public TStdDlgForm {
  Q_OBJECT
public:
  TInstallToForm(TInstallDirection direction, TInstallToHooks hooks, QWidget* parent = nullptr);
  void DlgButtonClick(QObject* sender) override;

  void Next();
  void RefreshDestination();
  std::filesystem::path Destination() const;
  // Copies everything; false when the folder cannot be made or a file could not be written.
  bool Install();

  QLabel* IntroLbl;
  QLabel* DestLbl;
  QComboBox* DestDirCmbBx;
  QLineEdit* DestDirEdt;
  QLabel* PSLbl;
  QLabel* ProgressLbl;
  QProgressBar* ProgressBar;
  QPushButton* NextBtn;

private:
  void WatchDrives();
  TModalResult Ask(const std::u16string& text, uint8_t kind, TMessageButtons buttons);
  TInstallDirection FDirection;
  TInstallToHooks FHooks;
  std::vector<TInstallDrive> FDrives;
  QTimer FDriveTimer;
  bool FCopying = false;
  bool FAborted = false;
};

}  // namespace tessarin
