/*
 * Builds a dialog's standard buttons from a string of kind digits and routes their presses back to
 * the row. RebuildButtons makes them as children of the form, and their clicked signals lead to
 * ButtonClick. That passes the result to the form first and calls the OnClick handler last, so the
 * handler finds both result and kind already set.
 */
#include "controls/TDlgButtons.h"

#include "controls/FormBases.h"
#include "controls/MessageBoxes.h"
#include "foundation/GuiMetrics.h"

namespace tessarin {

namespace {

QString CaptionOfKind(uint8_t kind) {
  switch (kind) {
    case DlgButtonKind::Ok: return QString::fromStdU16String(MessageButtonCaptions()[MsgButton::Ok]);
    case DlgButtonKind::Cancel: return QString::fromStdU16String(MessageButtonCaptions()[MsgButton::Cancel]);
    default: return QStringLiteral("Apply");
  }
}

}  // namespace

TDlgButton::TDlgButton(TDlgButtons& row, uint8_t kind, QWidget* form) : QPushButton(CaptionOfKind(kind), form), FKind(kind) {
  // Qt would otherwise let a focused button in a dialog take over as default, and Enter would then
  // press Cancel.
  setAutoDefault(false);
  setDefault(kind == DlgButtonKind::Ok);
  connect(this, &QPushButton::clicked, &row, [&row, this] { row.ButtonClick(*this); });
}

int32_t TDlgButton::ModalResult() const { return FKind == DlgButtonKind::Cancel ? MsgResult::Cancel : MsgResult::Ok; }

TDlgButtons::TDlgButtons(QWidget* form) : QObject(form), FForm(form) {}

void TDlgButtons::ScaleAndRebuild() {
  for (int32_t* metric : {&ButtonWidth, &ButtonHeight, &RightMargin, &BottomMargin, &ButtonSpacing}) *metric = ScaleUI(*metric);
  RebuildButtons();
}

void TDlgButtons::RebuildButtons() {
  for (TDlgButton*& button : FButtons) {
    delete button;
    button = nullptr;
  }
  const int32_t n = int32_t(ButtonIndexes.size());
  const int32_t width = FForm->width();
  const int32_t height = FForm->height();
  for (int32_t i = 0; i < n; ++i) {
    const int32_t kind = ButtonIndexes[size_t(i)] - '0';
    // A skipped character still takes up a place in the row, because n counts it.
    if (kind < 0 || kind >= int32_t(FButtons.size())) continue;
    auto* button = new TDlgButton(*this, uint8_t(kind), FForm);
    // With a form 400 wide, sizes unscaled and two buttons, the left edges are 400-148-6-8 = 238
    // and 400-74-8 = 318.
    button->setGeometry(width - (n - i) * ButtonWidth - (n - i - 1) * ButtonSpacing - RightMargin,
                        height - BottomMargin - ButtonHeight, ButtonWidth, ButtonHeight);
    // When a digit is repeated, the rightmost button of that kind survives.
    delete FButtons[size_t(kind)];
    FButtons[size_t(kind)] = button;
  }
}

void TDlgButtons::ButtonClick(TDlgButton& button) {
  if (auto* form = qobject_cast<TFormEx*>(FForm)) form->SetModalResult(button.ModalResult());
  FLastClickedKind = button.Kind();
  if (OnClick) OnClick(&button);
}

}  // namespace tessarin
