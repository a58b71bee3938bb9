// TabsDialog.h — the Tabs dialog, which edits one tab table (stops with position, alignment and
// leader) and the document's default tab width, and the small Tab position dialog it asks for a
// position with. The table is edited as a copy and returned as the index of the equal shared
// table of the tab manager.
#pragma once
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <array>
#include <cstdint>

#include "controls/FormBases.h"
#include "controls/TValidationEdit.h"
#include "foundation/TTabManager.h"

class QLabel;

namespace tessarin {

struct TTabsDialogData {
  int32_t DefaultTabWidth = 720;  // twips
  int32_t TabTableIndex = -1;     // of the tab manager; -1 for no stops
  int32_t Extra = 0;              // carried through for the caller's tab-change operation
};

constexpr int32_t TabsHelpTopic = 11000;

// The working table of the dialog and what its buttons may do; plain code for the tests.
class TTabStopsEditor {
public:
  explicit TTabStopsEditor(const TTabTable& table) { FTable.Assign(table); }
  const TTabTable& Table() const { return FTable; }
  bool Full() const { return FTable.Count() >= MaxTabStops; }
  // The index of the stop at the position, after adding a left stop without leader when there
  // was none.
  int32_t Add(int32_t position);
  // Moves the stop to the position, keeping its kind and leader; onto another stop it merges
  // into that one. The index of the stop at the new position.
  int32_t Modify(int32_t index, int32_t position);
  void Delete(int32_t index);
  // A click of an alignment or leader button: a bar tab keeps the leader it had before.
  void SetKindAndLeader(int32_t index, int32_t kind, int32_t leader);

  struct TButtons {
    bool AlignEnabled = false;
    bool LeaderEnabled = false;
    int32_t CheckedKind = -1;    // none checked
    int32_t CheckedLeader = -1;
    bool ModifyDelete = false;
  };
  TButtons Buttons(int32_t selected) const;

private:
  TTabTable FTable;
};

extern const char16_t* const TooManyTabsText;

class TEditTabStopForm : public TStdDlgForm {
  Q_OBJECT
public:
  // Position in twips, or UndefValue for an empty edit.
  explicit TEditTabStopForm(int32_t position, QWidget* parent = nullptr);
  TUpDownEdit* PositionEdt;
  void DlgButtonClick(QObject* sender) override;
  // The position typed, as a packed left stop without leader.
  int32_t Position() const;
};

class TEditTabsForm : public TStdDlgForm {
  Q_OBJECT
public:
  TEditTabsForm(const TTabsDialogData& data, TTabManager& tabs, int32_t selectIndex, bool hideDefault,
                QWidget* parent = nullptr);

  const TTabsDialogData& Data() const { return FData; }
  const TTabTable& Table() const { return FEditor.Table(); }
  void DlgButtonClick(QObject* sender) override;

  // Asks the Tab position dialog for a position; replaced by tests. UndefValue shows it empty.
  std::function<bool(int32_t& position)> AskPosition;

  void AddClick();
  void ModifyClick();
  void DeleteClick();

  QListWidget* TabStopLstBx;
  TUpDownEdit* DefTabStopUpDnEdt;
  QLabel* DefTabStopLbl;
  std::array<QRadioButton*, 5> AlignRadBtns;
  std::array<QRadioButton*, 4> LeaderRadBtns;
  QPushButton* AddTabStopBtn;
  QPushButton* EditTabStopBtn;
  QPushButton* DelTabStopBtn;

private:
  void FillList(int32_t selectPosition);
  void UpdateControls();
  void RadioClick();

  TTabsDialogData FData;
  TTabManager& FTabs;
  TTabStopsEditor FEditor;
  bool FHideDefault;
  bool FUpdating = false;
};

bool ExecuteTabsDialog(TTabsDialogData& data, TTabManager& tabs, int32_t selectIndex, bool hideDefault,
                       QWidget* parent = nullptr);
// Position in twips, UndefValue for a new stop; on OK the position typed (15 when below 16).
bool ExecuteEditTabStopDialog(int32_t& position, QWidget* parent = nullptr);

}  // namespace tessarin
