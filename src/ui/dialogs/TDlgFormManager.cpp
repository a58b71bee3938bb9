/*
 * Passes each accepted change of a watched control through one cycle: the form's read handler
 * takes the controls into the record, then its write handler fills the controls again. The skip
 * list names the controls the write handler should leave alone, which it can ask through IsUsable.
 * Changes raised by that refill come back to ControlChanged and stop there as long as the form
 * holds Active false. The free functions add the check before OK and check boxes with a mixed
 * state.
 */
#include "ui/dialogs/TDlgFormManager.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>

#include <algorithm>

#include "controls/FormBases.h"
#include "controls/TDlgButtons.h"
#include "controls/TValidationEdit.h"
#include "foundation/UndefValue.h"

namespace tessarin {

void TDlgFormManager::RegisterEdit(TValidationEdit* edit) { FEdits.push_back(edit); }

void TDlgFormManager::ControlChanged(QObject* control) {
  if (!Active) return;
  FChangingControl = control;
  struct TClear {
    TDlgFormManager& Manager;
    ~TClear() { Manager.FChangingControl = nullptr; }
  } clear{*this};
  if (OnGetDataFromControls) OnGetDataFromControls(control);
  // Added only after the read handler has run: SkipInvalidEdits clears the list, so a call from
  // that handler would drop an earlier entry.
  FSkipList.push_back(control);
  CallSet(nullptr);
  Unskip(control);
}

void TDlgFormManager::SkipInvalidEdits() {
  FSkipList.clear();
  if (RefreshAll) return;
  for (TValidationEdit* edit : FEdits) {
    // The control's own visibility, as a hidden tab page does not hide the edits it holds.
    if (edit->isHidden() || !edit->isEnabled() || edit->Empty() || edit->IsValid()) continue;
    FSkipList.push_back(edit);
  }
}

void TDlgFormManager::Unskip(QObject* control) {
  const auto at = std::find(FSkipList.begin(), FSkipList.end(), control);
  // Erases a single entry. An edit listed once as invalid and once as the changing control
  // therefore stays skipped after ControlChanged ends.
  if (at != FSkipList.end()) FSkipList.erase(at);
}

bool TDlgFormManager::IsUsable(const QObject* control) const {
  return std::find(FSkipList.begin(), FSkipList.end(), control) == FSkipList.end();
}

bool TDlgFormManager::HasValue(const TValidationEdit* edit) const { return IsUsable(edit) && !edit->Empty(); }

bool TDlgFormManager::ValidateAll() {
  for (TValidationEdit* edit : FEdits) {
    if (edit->Empty() || edit->IsValid()) continue;
    edit->ShowInvalidMessage();
    return false;
  }
  return true;
}

void TDlgFormManager::RefreshEverything() {
  // The flag holds until the write handler returns, so a SkipInvalidEdits call made there leaves
  // the list empty too. The guard resets it even when a handler throws.
  RefreshAll = true;
  struct TClear {
    bool& Flag;
    ~TClear() { Flag = false; }
  } clear{RefreshAll};
  SkipInvalidEdits();
  CallSet(nullptr);
}

void TDlgFormManager::CallSet(QObject* sender) {
  if (OnSetDataToControls) OnSetDataToControls(sender);
}

void TDlgFormManager::Watch(QCheckBox* box) {
  // The box is also the receiver, so the connection ends with it; the captured manager must exist
  // as long as the box can signal.
  QObject::connect(box, &QCheckBox::stateChanged, box, [this, box] { ControlChanged(box); });
}

void TDlgFormManager::Watch(QComboBox* box) {
  QObject::connect(box, &QComboBox::currentIndexChanged, box, [this, box] { ControlChanged(box); });
}

void TDlgFormManager::Watch(QListWidget* list) {
  QObject::connect(list, &QListWidget::currentRowChanged, list, [this, list] { ControlChanged(list); });
}

void TDlgFormManager::Watch(QLineEdit* edit) {
  QObject::connect(edit, &QLineEdit::textChanged, edit, [this, edit] { ControlChanged(edit); });
}

void TDlgFormManager::Watch(TValidationEdit* edit) {
  // Assigns the edit's handler field, replacing a handler set before.
  edit->OnValueChanged = [this](QObject* sender) { ControlChanged(sender); };
}

void TDlgFormManager::AddUndefinedStateMenu(QWidget* control, int32_t valueIndex,
                                            std::function<void(int32_t)> onUndefine) {
  control->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(control, &QWidget::customContextMenuRequested, control,
                   [control, valueIndex, onUndefine](const QPoint& at) {
                     QMenu menu(control);
                     QAction* item = menu.addAction(QStringLiteral("Set &Undefined State"));
                     // A dismissed menu returns null, which never equals item.
                     if (menu.exec(control->mapToGlobal(at)) == item && onUndefine) onUndefine(valueIndex);
                   });
}

void TCheckBoxEx::nextCheckState() {
  if (!isTristate()) {
    QCheckBox::nextCheckState();
    return;
  }
  // Qt's own order would gray an unchecked box first.
  const Qt::CheckState next = checkState() == Qt::Unchecked ? Qt::Checked
                              : checkState() == Qt::Checked  ? Qt::PartiallyChecked
                                                             : Qt::Unchecked;
  setCheckState(next);
}

void ValidatedDlgButtonClick(TFormEx& form, QObject* sender, const std::function<bool()>& valid) {
  const auto* button = qobject_cast<TDlgButton*>(sender);
  if (button && button->Kind() == DlgButtonKind::Cancel) return;
  // No close may be pending while a message box of the check runs its own event loop.
  form.SetModalResult(0);
  if (valid()) form.SetModalResult(1);
}

int32_t CheckBoxValue(const QCheckBox& box, int32_t checkedValue) {
  switch (box.checkState()) {
    case Qt::PartiallyChecked: return UndefValue;
    case Qt::Checked: return checkedValue;
    default: return 0;
  }
}

void SetCheckBoxValue(QCheckBox& box, int32_t value, int32_t checkedValue) {
  if (value == UndefValue) {
    // Stays on afterwards, so the user can gray the box again.
    box.setTristate(true);
    box.setCheckState(Qt::PartiallyChecked);
    return;
  }
  // Any other value shows as unchecked and reads back as 0: with checkedValue 2, a value of 1
  // becomes 0.
  box.setCheckState(value == checkedValue ? Qt::Checked : Qt::Unchecked);
}

}  // namespace tessarin
