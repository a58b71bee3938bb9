/*
 * Lets the user set, change or switch off a document's writing target. The constructor fills the
 * controls from the document's file settings, or from the stored options when no target is set. OK
 * passes the three values to ApplyWritingTarget, remembers them as the next defaults and then asks
 * for a refresh.
 */
#include "ui/statusbar/TargetForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QLabel>

#include "controls/TDlgButtons.h"
#include "controls/TValidationEdit.h"
#include "document/model/TDoc.h"
#include "foundation/TOptions.h"
#include "ui/mainwindow/UiRefresh.h"
#include "ui/statusbar/WritingTarget.h"

namespace tessarin {

TTargetForm::TTargetForm(TDoc& doc, std::function<void()> refresh, QWidget* parent)
    : TStdDlgForm(330, 220, parent), FDoc(doc), FRefresh(std::move(refresh)) {
  setObjectName(QStringLiteral("TargetForm"));
  setWindowTitle(QStringLiteral("Writing Target"));
  SetHelpId(20030);
  ChkBx = new QCheckBox(QStringLiteral("&Set the target amount of text that you want to add to the document:"), this);
  ChkBx->setObjectName(QStringLiteral("ChkBx"));
  ChkBx->setGeometry(8, 8, 314, 36);
  QFont bold = ChkBx->font();
  bold.setBold(true);
  ChkBx->setFont(bold);
  Edt = new TUpDownEdit(this);
  Edt->setObjectName(QStringLiteral("Edt"));
  Edt->setGeometry(24, 52, 90, 22);
  Edt->SetNrOfDigitsAfterSeparator(0);
  Edt->SetMin(MinWritingTarget);
  Edt->SetMax(MaxWritingTarget);
  Edt->AttachUpDown();
  CmbBx = new QComboBox(this);
  CmbBx->setObjectName(QStringLiteral("CmbBx"));
  CmbBx->setGeometry(136, 52, 186, 22);
  // The order must match the WritingTargetUnit values 0, 1 and 2, because the list index is stored
  // as the unit.
  CmbBx->addItems({QStringLiteral("characters (without spaces)"), QStringLiteral("characters (with spaces)"),
                   QStringLiteral("words")});
  auto* note = new QLabel(
      QStringLiteral("Progress towards the target will be indicated through the corresponding section of the status bar."),
      this);
  note->setWordWrap(true);
  note->setGeometry(24, 90, 298, 40);

  const TDocFileSettings& s = doc.FileSettings();
  const bool hasTarget = s.WritingTarget != 0;
  const TInternalOptions& defaults = Options().Internal;
  ChkBx->setChecked(hasTarget);
  Edt->SetValue(hasTarget ? s.WritingTarget : defaults.WritingTarget);
  CmbBx->setCurrentIndex(hasTarget ? s.WritingTargetKind : defaults.WritingTargetType);
  // setChecked does not emit clicked, so the enabled state of the two fields is set here by hand.
  ChkBxClick();
  connect(ChkBx, &QCheckBox::clicked, this, [this] { ChkBxClick(); });
}

void TTargetForm::ChkBxClick() {
  Edt->setEnabled(ChkBx->isChecked());
  CmbBx->setEnabled(ChkBx->isChecked());
  Edt->AttachUpDown();
}

void TTargetForm::DlgButtonClick(QObject* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (DlgButtons().LastClickedKind() != DlgButtonKind::Ok) return;
  const bool set = ChkBx->isChecked();
  // An invalid amount matters only while the box is checked; clearing a target goes through
  // whatever the edit holds.
  if (set && !Edt->IsValid()) {
    SetModalResult(0);
    Edt->ShowInvalidMessage();
    return;
  }
  TWritingTargetChoice choice{set, Edt->Value(), CmbBx->currentIndex()};
  ApplyWritingTarget(FDoc.FileSettings(), choice, [this](int32_t unit) { return CountDocument(FDoc, unit); });
  if (set) {
    // Read back from the settings, not from the edit, so that the remembered amount is the clamped
    // one. Switching the target off leaves the defaults alone.
    Options().Internal.WritingTarget = FDoc.FileSettings().WritingTarget;
    Options().Internal.WritingTargetType = uint8_t(FDoc.FileSettings().WritingTargetKind);
    RestartDocumentStatistics(FDoc);
  }
  if (FRefresh) FRefresh();
  else RequestUiRefresh();
}

bool ExecuteWritingTargetDialog(TDoc& doc) {
  // Must precede the form, whose constructor reads the settings: a target just cleared shows as an
  // unchecked box with the default amount.
  if (ClearReachedWritingTarget(doc.FileSettings())) RequestUiRefresh();
  TTargetForm form(doc);
  return form.exec() == 1;
}

}  // namespace tessarin
