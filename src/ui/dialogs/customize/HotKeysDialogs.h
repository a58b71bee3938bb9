// HotKeysDialogs.h — the dialogs that change the hot-key manager's assignments: "Hot Keys" for
// commands, fonts, sizes and colours, the small "Hot Key" dialog for one palette item or symbol,
// "Choose Hot Key" with the chords nobody uses, and "Assigned Hot Keys" with every assignment.
#pragma once
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

#include "controls/FormBases.h"
#include "ui/dialogs/customize/HotKeyAssigning.h"
#include "ui/dialogs/customize/HotKeyBox.h"

namespace tessarin {

class THotKeyManager;

constexpr int32_t HotKeysHelp = 21900;
// The category objects after the toolbar rows.
namespace HotKeyCategory {
enum : int32_t { AllCommands = 30, Fonts = -1, FontSizes = -2, FontColors = -3, Highlights = -4 };
}  // namespace HotKeyCategory

class THotKeysFrm : public TStdDlgForm {
  Q_OBJECT
public:
  explicit THotKeysFrm(THotKeyManager& manager, QWidget* parent = nullptr);

  QListWidget* CatLstBx;
  QListWidget* CmdLstBx;
  QListWidget* AssignedLstBx;
  QPushButton* RmvBtn;
  THotKey* HotKey;
  QPushButton* ChooseBtn;
  QPushButton* AssignBtn;
  QListWidget* OriginalLstBx;
  QPushButton* RestoreBtn;
  QPushButton* RestoreAllBtn;
  QPushButton* ShowAllBtn;
  THotKeyAssigning Assigning;

  void SelectCategory(int32_t object);
  bool SelectCommand(int32_t command);
  // The selected line as a target; false when nothing is selected.
  bool SelectedTarget(THotKeyTarget& target) const;
  void CatLstBxClick();
  void CmdLstBxClick();
  void UpdateAssignButton();
  void AssignBtnClick();
  void RmvBtnClick();
  void RestoreBtnClick();
  void RestoreAllBtnClick();
  void ChooseBtnClick();
  void DlgButtonClick(QObject* sender) override;

private:
  THotKeyManager& FManager;
};

class THotKeyForm : public TStdDlgForm {
  Q_OBJECT
public:
  THotKeyForm(THotKeyManager& manager, THotKeyChord chord, const std::string& itemName, bool allowTwoStroke,
              QWidget* parent = nullptr);
  THotKey* HotKey;
  QPushButton* ChooseBtn;
  QPushButton* ClearBtn;
  THotKeyAssigning Assigning;
  void DlgButtonClick(QObject* sender) override;

private:
  THotKeyChord FPresent;
  std::string FItemName;
};

class TChooseHotKeyFrm : public TStdDlgForm {
  Q_OBJECT
public:
  TChooseHotKeyFrm(THotKeyManager& manager, bool allowTwoStroke, QWidget* parent = nullptr);
  QListWidget* LstBx;
  THotKeyChord SelectedChord() const;
};

class TAssignedHotKeysForm : public TFormEx {
  Q_OBJECT
public:
  explicit TAssignedHotKeysForm(const THotKeyAssigning& assigning, QWidget* parent = nullptr);
  QListWidget* LstBx;
  QPushButton* CopyBtn;
  QPushButton* CloseBtn;
  // The lines as the clipboard gets them: joined by CR LF.
  QString ClipboardText() const;
};

// Command 642. Cancel puts the command and item assignments back as they were; symbol lines and
// palette hot keys that a reassignment took stay taken.
bool RunHotKeysDialog(QWidget* parent = nullptr);
// The Hot Key dialog for one palette item or symbol; true on OK with the chosen chord.
bool AskHotKey(THotKeyChord& chord, const std::string& itemName, bool allowTwoStroke, QWidget* parent = nullptr);
bool ChooseFreeHotKey(THotKeyChord& chord, bool allowTwoStroke, QWidget* parent = nullptr);
void ShowAssignedHotKeys(QWidget* parent = nullptr);

// What the Hot Keys dialog asks of the main window on OK, and around the run.
struct THotKeysDialogHooks {
  std::function<void()> BindMenus;
  std::function<void()> RequestRefresh;
};
THotKeysDialogHooks& HotKeysDialogHooks();

}  // namespace tessarin
