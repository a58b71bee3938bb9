// TDlgFormManager.h — keeps a dialog's controls and its working record in step. Every change of
// a control reads all controls into the record and then writes the whole record back, so that
// dependent controls, enabling rules and the preview follow at once, while the control being
// edited keeps exactly what the user typed. Numeric edits that hold unreadable text are left
// alone by the refresh and checked all together before OK.
#pragma once
#include <QCheckBox>
#include <QObject>

#include <cstdint>
#include <functional>
#include <vector>

class QComboBox;
class QLineEdit;
class QListWidget;
class QWidget;

namespace tessarin {

class TFormEx;
class TValidationEdit;

class TDlgFormManager {
public:
  TDlgFormManager() = default;
  TDlgFormManager(const TDlgFormManager&) = delete;
  TDlgFormManager& operator=(const TDlgFormManager&) = delete;

  // The form's handler that writes the working record into the controls; its argument is
  // ignored by convention. It must set Active false while it works and true at its end.
  std::function<void(QObject* sender)> OnSetDataToControls;
  // The form's handler that reads the controls into the working record; sender is the control
  // that changed.
  std::function<void(QObject* sender)> OnGetDataFromControls;

  // Registration order is the order in which ValidateAll reports errors.
  void RegisterEdit(TValidationEdit* edit);
  const std::vector<TValidationEdit*>& Edits() const { return FEdits; }

  // Changes while Active is false (the form filling its own controls, or before the first fill)
  // are ignored.
  bool Active = false;
  // While set, SkipInvalidEdits leaves the skip list empty, so every edit shows the record.
  bool RefreshAll = false;
  QObject* ChangingControl() const { return FChangingControl; }

  // The single entry for a change of a control.
  void ControlChanged(QObject* control);
  // Rebuilds the list of edits the refresh must not write: those visible, enabled, not empty
  // and not readable. A control may stand in the list more than once.
  void SkipInvalidEdits();
  // Removes one occurrence: the handler put a value into the record that this edit must show
  // even though its text was invalid.
  void Unskip(QObject* control);
  bool IsUsable(const QObject* control) const;
  // Only then may the form read the edit's value.
  bool HasValue(const TValidationEdit* edit) const;
  // The first registered edit that is not empty and not valid shows its message (bringing its
  // tab page forward and taking the focus); false then. Visibility and enabling play no part.
  bool ValidateAll();

  // The first fill of a form, from its constructor.
  void Fill() { CallSet(nullptr); }
  // A paste: every edit shows the record, also where the user had left invalid text.
  void RefreshEverything();

  // Wire a control's change to ControlChanged.
  void Watch(QCheckBox* box);
  void Watch(QComboBox* box);
  void Watch(QListWidget* list);
  void Watch(QLineEdit* edit);  // plain text edits
  void Watch(TValidationEdit* edit);

  // The "Set Undefined State" popup of dialogs that allow mixed values; choosing it calls
  // onUndefine with the index of the record value the control shows.
  static void AddUndefinedStateMenu(QWidget* control, int32_t valueIndex, std::function<void(int32_t)> onUndefine);

private:
  void CallSet(QObject* sender);

  std::vector<TValidationEdit*> FEdits;
  std::vector<const QObject*> FSkipList;
  QObject* FChangingControl = nullptr;
};

// A check box that, when it may be grayed, goes from unchecked to checked to grayed, so that a
// first click sets the attribute.
class TCheckBoxEx : public QCheckBox {
  Q_OBJECT
public:
  using QCheckBox::QCheckBox;

protected:
  void nextCheckState() override;
};

// The dialog-button handler of a dialog that checks its data before OK: Cancel passes; for OK
// (or a double-clicked list that stands for it) the dialog closes only when valid() holds, which
// shows its own message and focuses the faulty control otherwise.
void ValidatedDlgButtonClick(TFormEx& form, QObject* sender, const std::function<bool()>& valid);

// Check boxes that may show a mixed value: a grayed box stands for UndefValue.
int32_t CheckBoxValue(const QCheckBox& box, int32_t checkedValue = 1);
void SetCheckBoxValue(QCheckBox& box, int32_t value, int32_t checkedValue = 1);

}  // namespace tessarin
