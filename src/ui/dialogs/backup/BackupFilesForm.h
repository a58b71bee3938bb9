// BackupFilesForm.h — the Backup Files options (interval, folder, sub-folders, count and disk
// space), the Delete Backup Files chooser, and the question what happens to the files of a
// system folder the user moves.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "controls/FormBases.h"
#include "controls/MessageBoxes.h"
#include "foundation/TOptions.h"

namespace tessarin {

class TUpDownEdit;

constexpr int32_t BackupFilesHelpTopic = 31000;
namespace LoadSaveFlag {
enum : uint16_t { BackupOn = 0x10, SeparateFolders = 0x20 };
}  // namespace LoadSaveFlag

// What the backup dialogs ask of the program. Empty hooks: the settings' backup folder, the
// system's folder picker and message boxes; View Backups disabled.
struct TBackupDialogServices {
  std::function<std::filesystem::path()> BackupFolder;
  std::function<void(const std::filesystem::path& folder)> SetBackupFolder;
  std::function<std::optional<std::filesystem::path>(const std::u16string& title, const std::filesystem::path& start)> BrowseFolder;
  std::function<void()> ViewBackups;
  // The folder whose drive counts when the backup folder does not exist: the program's own.
  std::function<std::filesystem::path()> ProgramFolder;
  std::function<TModalResult(const std::u16string& text, uint8_t kind, TMessageButtons buttons)> Ask;
  // The Change System Folder question: true on OK with action 0 ignore, 1 copy, 2 move.
  std::function<bool(int32_t& action, bool& overwrite)> ChangeSysFolder;
  // The Delete Backup Files chooser; true when files were deleted.
  std::function<bool()> DeleteBackups;
};
TBackupDialogServices& BackupDialogServices();

constexpr const char16_t* RemoveAllBackupsQuestion =
    u"Toggling this option will remove all current backup files.\rWould you like to proceed?";
constexpr const char16_t* RemoveExcessBackupsQuestion =
    u"Tessarin is about to remove excess backup files.\rWould you like to proceed?";

class TBackupFilesForm : public TStdDlgForm {
  Q_OBJECT
public:
  TBackupFilesForm(const TLoadSaveOptions& options, QWidget* parent = nullptr);
  const TLoadSaveOptions& Options() const { return FOptions; }
  void DlgButtonClick(QObject* sender) override;

  QCheckBox* DoBackupChkBx;
  QComboBox* TimeDiffCmbBx;
  QLineEdit* LocatEdt;
  QPushButton* ChooseFldrBtn;
  QCheckBox* SepFldrChkBx;
  QComboBox* BackupFileNumLimitCmbBx;
  QSlider* TrackBar;
  TUpDownEdit* MaxAmountUpDnEdt;
  QLabel* SizeLbl;
  QPushButton* ViewBtn;
  QPushButton* DelBtn;

  void CountChosen(int32_t index);
  void SeparateFoldersClicked();
  void Browse();
  void RefreshSizeLabel();

protected:
  bool event(QEvent* event) override;

private:
  std::filesystem::path Folder() const;
  TModalResult Ask(const std::u16string& text);
  void SetControls();
  void SetSpaceRange();

  TLoadSaveOptions FOptions;
  bool FSetting = false;
};

class TChangeSysFolderFrm : public TStdDlgForm {
  Q_OBJECT
public:
  explicit TChangeSysFolderFrm(QWidget* parent = nullptr);
  QRadioButton* RadBtn1;
  QRadioButton* RadBtn2;
  QRadioButton* RadBtn3;
  QCheckBox* OverwriteChkBx;
};

class TDelBackupFilesForm : public TFormEx {
  Q_OBJECT
public:
  TDelBackupFilesForm(const std::filesystem::path& folder, QWidget* parent = nullptr);
  QListWidget* ChkLstBx;
  QPushButton* SelectAllBtn;
  QPushButton* DeleteBtn;
  // Deletes the checked documents' backups and ends with OK; with nothing checked it says so.
  void Delete();

private:
  std::filesystem::path FFolder;
};

bool ExecuteBackupFilesDialog(TLoadSaveOptions& options, QWidget* parent = nullptr);
bool ExecuteChangeSysFolderDialog(int32_t& action, bool& overwrite, QWidget* parent = nullptr);

}  // namespace tessarin
