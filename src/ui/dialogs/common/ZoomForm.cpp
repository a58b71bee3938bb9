/*
 * Runs two dialogs built on the same percent edit and radio buttons. TZoomForm applies a change at
 * once through the caller's hooks and shows what they report back, while TDefZoomForm only edits
 * FValue, which is stored on OK. Buttons 0 to 2 are fixed percents with kind 0, and a button i
 * from 3 on stands for kind i - 2. FSetting is true while code writes to the controls, so that
 * their handlers do not take it for input.
 */
#include "ui/dialogs/common/ZoomForm.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>

#include "controls/MessageBoxes.h"
#include "controls/TValidationEdit.h"
#include "foundation/TOptions.h"
#include "ui/dialogs/DialogLayout.h"

namespace tessarin {

namespace {

constexpr const char16_t* ChoiceCaptions[ZoomChoiceCount] = {u"&200%",       u"&100%",        u"&75%",      u"&Page width",
                                                             u"&Text width", u"&Whole pages", u"Tw&o pages"};
constexpr int32_t ChoicePercents[3] = {200, 100, 75};

}  // namespace

void TZoomChoices::Make(QWidget* parent) {
  Edt = new TUpDownEdit(parent);
  Edt->SetNrOfDigitsAfterSeparator(0);
  Edt->SetTailString(u"%");
  Edt->SetMin(10);
  Edt->SetMax(500);
  Edt->SetIncrement(10);
  for (int32_t i = 0; i < ZoomChoiceCount; ++i) Buttons[size_t(i)] = new QRadioButton(Ui(ChoiceCaptions[i]), parent);
}

namespace {

QGridLayout* ChoicesLayout(TZoomChoices& choices, QWidget* parent) {
  auto* grid = new QGridLayout;
  grid->addWidget(BuddyLabel(u"&Zoom:", choices.Edt, parent), 0, 0);
  grid->addWidget(choices.Edt, 0, 1);
  for (int32_t i = 0; i < 3; ++i) grid->addWidget(choices.Buttons[size_t(i)], 1 + i, 0);
  // Button 3 starts the second column at row 1, beside button 0. The rows end at 4, which leaves
  // row 5 free for the check box of TDefZoomForm.
  for (int32_t i = 3; i < ZoomChoiceCount; ++i) grid->addWidget(choices.Buttons[size_t(i)], i - 2, 1);
  return grid;
}

void ShowChoice(TZoomChoices& choices, int32_t percent, uint8_t kind) {
  for (int32_t i = 0; i < ZoomChoiceCount; ++i) {
    // A percent button needs kind 0 and an exact match: 100 checks button 1, while 120 checks
    // none. Kind 2 checks button 4, whatever the percent.
    const bool on = i < 3 ? kind == 0 && percent == ChoicePercents[i] : kind == uint8_t(i - 2);
    // Qt does not let the checked button of an exclusive group be unchecked, so exclusiveness is
    // off during the change. Without that a percent such as 120 would leave the former choice
    // marked.
    choices.Buttons[size_t(i)]->setAutoExclusive(false);
    choices.Buttons[size_t(i)]->setChecked(on);
    choices.Buttons[size_t(i)]->setAutoExclusive(true);
  }
}

}  // namespace

TZoomForm::TZoomForm(TZoomDialogHooks hooks, QWidget* parent) : TStdDlgForm(305, 215, parent), FHooks(std::move(hooks)) {
  setWindowTitle(QStringLiteral("Zoom"));
  SetHelpId(ZoomHelpTopic);
  Choices.Make(this);
  DefaultBtn = new QPushButton(QStringLiteral("&Default..."), this);
  DefaultBtn->setAutoDefault(false);
  LayOutStdDialog(*this, ChoicesLayout(Choices, this), {DefaultBtn});
  Choices.Edt->AttachUpDown();
  // Stands in for the current zoom when the caller gives no Current hook.
  FRemembered = FHooks.Current ? FHooks.Current() : TZoomValue{};
  const uint8_t mode = FHooks.ViewMode ? FHooks.ViewMode() : 0;
  // Both modes lose the page width, whole pages and two pages choices. Mode 2 loses text width as
  // well, which leaves only the percents.
  if (mode == 1 || mode == 2) {
    Choices.Buttons[3]->setEnabled(false);
    Choices.Buttons[5]->setEnabled(false);
    Choices.Buttons[6]->setEnabled(false);
  }
  if (mode == 2) Choices.Buttons[4]->setEnabled(false);
  for (int32_t i = 0; i < ZoomChoiceCount; ++i)
    connect(Choices.Buttons[size_t(i)], &QRadioButton::clicked, this, [this, i] { Choose(i); });
  Choices.Edt->OnValueChanged = [this](QObject*) { EditChanged(); };
  connect(DefaultBtn, &QPushButton::clicked, this, [this] {
    if (FHooks.DefaultZoom) FHooks.DefaultZoom();
    else ExecuteDefZoomDialog(this);
  });
  SetControls();
}

void TZoomForm::SetControls() {
  FSetting = true;
  // Asks the hook again instead of trusting the requested value, so the controls show the zoom
  // that took effect.
  const TZoomValue now = FHooks.Current ? FHooks.Current() : FRemembered;
  Choices.Edt->SetValue(now.Percent);
  ShowChoice(Choices, now.Percent, now.Kind);
  FSetting = false;
}

void TZoomForm::Choose(int32_t button) {
  if (FSetting) return;
  // A fitting choice keeps the current percent and sets only the kind: button 4 gives kind 2. A
  // percent button replaces the percent and leaves the kind at 0.
  TZoomValue zoom{FHooks.Current ? FHooks.Current().Percent : FRemembered.Percent, 0};
  if (button < 3) zoom.Percent = ChoicePercents[button];
  else zoom.Kind = uint8_t(button - 2);
  if (FHooks.Apply) FHooks.Apply(zoom);
  SetControls();
}

void TZoomForm::EditChanged() {
  if (FSetting || !Choices.Edt->IsValid()) return;
  if (FHooks.Apply) FHooks.Apply({Choices.Edt->Value(), 0});
  // Only the buttons are updated. SetControls would also write to the edit, which the user may
  // still be typing in.
  FSetting = true;
  const TZoomValue now = FHooks.Current ? FHooks.Current() : TZoomValue{Choices.Edt->Value(), 0};
  ShowChoice(Choices, now.Percent, now.Kind);
  FSetting = false;
}

void TZoomForm::DlgButtonClick(QObject* sender) {
  // The base class goes first, since it sets the modal result tested next. Setting that back to 0
  // withdraws the OK and leaves the user with the invalid entry.
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() == MsgResult::Ok && !Choices.Edt->IsValid()) {
    Choices.Edt->ShowInvalidMessage();
    SetModalResult(0);
  }
}

TDefZoomForm::TDefZoomForm(int32_t value, QWidget* parent) : TStdDlgForm(305, 235, parent), FValue(value) {
  setWindowTitle(QStringLiteral("Default Zoom"));
  SetHelpId(ZoomHelpTopic);
  ChkBx = new QCheckBox(QStringLiteral("&Always open documents with specified zoom:"), this);
  QFont bold = ChkBx->font();
  bold.setBold(true);
  ChkBx->setFont(bold);
  Choices.Make(this);
  auto* grid = ChoicesLayout(Choices, this);
  grid->addWidget(ChkBx, 5, 0, 1, 2);
  LayOutStdDialog(*this, grid);
  Choices.Edt->AttachUpDown();
  connect(ChkBx, &QCheckBox::clicked, this, [this](bool checked) {
    if (FSetting) return;
    // Checking the box starts at 100 percent, and unchecking it stores 0, the value for no fixed
    // zoom.
    FValue = checked ? 100 : 0;
    SetControls();
  });
  for (int32_t i = 0; i < ZoomChoiceCount; ++i)
    connect(Choices.Buttons[size_t(i)], &QRadioButton::clicked, this, [this, i] { Choose(i); });
  Choices.Edt->OnValueChanged = [this](QObject*) {
    if (FSetting || !Choices.Edt->IsValid()) return;
    FValue = Choices.Edt->Value();
    FSetting = true;
    ShowChoice(Choices, FValue, 0);
    FSetting = false;
  };
  SetControls();
}

void TDefZoomForm::Choose(int32_t button) {
  if (FSetting) return;
  // One number holds both cases: a percent is positive, a fitting kind negative. Button 2 gives 75
  // and button 5 gives -3.
  FValue = button < 3 ? ChoicePercents[button] : -(button - 2);
  SetControls();
}

void TDefZoomForm::SetControls() {
  FSetting = true;
  const bool on = FValue != 0;
  ChkBx->setChecked(on);
  if (FValue > 0) {
    Choices.Edt->SetValue(FValue);
  } else {
    Choices.Edt->SetValue(100);
    // Zero and the fitting kinds have no percent to show, so the edit is left empty.
    Choices.Edt->SetEmpty(true);
  }
  Choices.Edt->setEnabled(on);
  for (QRadioButton* button : Choices.Buttons) button->setEnabled(on);
  // Turns the stored number back into percent and kind: -3 becomes kind 3, which checks button 5.
  ShowChoice(Choices, FValue > 0 ? FValue : 0, FValue < 0 ? uint8_t(-FValue) : 0);
  FSetting = false;
}

void TDefZoomForm::DlgButtonClick(QObject* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  // An empty edit passes, because that is how SetControls leaves it for a fitting kind. With the
  // box unchecked the edit does not matter.
  if (ModalResult() == MsgResult::Ok && ChkBx->isChecked() && !Choices.Edt->text().isEmpty() && !Choices.Edt->IsValid()) {
    Choices.Edt->ShowInvalidMessage();
    SetModalResult(0);
  }
}

bool ExecuteZoomDialog(TZoomDialogHooks hooks, QWidget* parent) {
  // The form applies changes while it is open, so the zoom is read before it is built and applied
  // again unless OK was pressed. The form gets a copy of the hooks, which leaves these usable
  // afterwards.
  const TZoomValue before = hooks.Current ? hooks.Current() : TZoomValue{};
  TZoomForm form(hooks, parent);
  if (form.exec() == MsgResult::Ok) return true;
  if (hooks.Apply) hooks.Apply(before);
  return false;
}

bool ExecuteDefZoomDialog(QWidget* parent) {
  // The form starts from the stored number, and the options change only on OK.
  TDefZoomForm form(Options().View.DefZoom, parent);
  if (form.exec() != MsgResult::Ok) return false;
  Options().View.DefZoom = form.Value();
  return true;
}

}  // namespace tessarin
