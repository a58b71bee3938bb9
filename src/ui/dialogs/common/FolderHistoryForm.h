// FolderHistoryForm.h — the "Edit Folder History List" dialog of the open and save dialogs:
// folders are added by hand or removed, and the history may be locked so that opening and saving
// leave it as it was made. OK writes the list back in alphabetical order; Cancel changes nothing.
#pragma once
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "controls/FormBases.h"

namespace tessarin {

class TFileList;

// The dialog's list without the widget: folders sorted alphabetically (letter case ignored), one
// of them selected.
class TFolderHistoryEdit {
public:
  explicit TFolderHistoryEdit(const TFileList& history);

  const std::vector<std::u16string>& Folders() const { return FFolders; }
  int32_t Selected() const { return FSelected; }
  void Select(int32_t index) { FSelected = index; }
  bool CanRemove() const { return !FFolders.empty(); }
  bool Locked = false;

  // Lists the folder with one trailing separator, unless it is listed already (letter case
  // ignored); either way it becomes the selected one. Nothing for an empty path.
  void Add(std::u16string folder);
  // Removes the selected folder; the one that moved into its place, or the new last one, is
  // selected.
  void Remove();
  // The history takes the folders in this order and the lock.
  void ApplyTo(TFileList& history) const;

private:
  std::vector<std::u16string> FFolders;
  int32_t FSelected = -1;
};

class TEdtFldrHistoryLstFrm : public TStdDlgForm {
  Q_OBJECT
public:
  // chooseFolder asks for a folder and answers false on Cancel; by default the folder picker.
  TEdtFldrHistoryLstFrm(const TFileList& history, std::function<bool(std::filesystem::path&)> chooseFolder = {},
                        QWidget* parent = nullptr);
  const TFolderHistoryEdit& Edit() const { return FEdit; }

  QListWidget* LstBx;
  QPushButton* A;
  QPushButton* DelBtn;
  QCheckBox* LockChkBx;

private:
  void AddBtnClick();
  void DelBtnClick();
  void ShowList();

  TFolderHistoryEdit FEdit;
  std::function<bool(std::filesystem::path&)> FChooseFolder;
};

// True when the user pressed OK, the history then holding the edited folders and lock.
bool EditFolderHistory(TFileList& history, QWidget* parent = nullptr);

}  // namespace tessarin
