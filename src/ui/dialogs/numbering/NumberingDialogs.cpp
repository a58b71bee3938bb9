/*
 * Runs two small modal dialogs that hand their results back through reference parameters when
 * closed with OK. The page number form keeps the start number in FStart, with -1 for continuing,
 * and Refresh copies it to the radio buttons and the edit while FSilenced holds back the handlers.
 * The font scaling form holds one percentage, which is taken from the options and written back to
 * them.
 */
#include "ui/dialogs/numbering/NumberingDialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "document/model/FieldResults.h"
#include "foundation/TOptions.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/LinkedEdit.h"
#include "ui/dialogs/TDlgFormManager.h"

namespace tessarin {

QString NumberKindSample(int32_t kind) {
  // The field switches' kinds: 3 lower roman, anything above upper roman.
  QString text;
  for (int32_t n = 1; n <= 7; ++n) text += QString::fromLatin1(NumberToText(n, kind)) + QStringLiteral(", ");
  return text + QStringLiteral("...");
}

TPgnFmtForm::TPgnFmtForm(int32_t kind, int32_t start, QWidget* parent) : TStdDlgForm(280, 150, parent), FStart(start) {
  setObjectName(QStringLiteral("PgnFmtForm"));
  setWindowTitle(QStringLiteral("Page Numbering Format"));
  NumFmtCmbBx = new QComboBox(this);
  // Items are added in kind order, so the combo box index is the number kind itself.
  for (int32_t k = 0; k <= 4; ++k) NumFmtCmbBx->addItem(NumberKindSample(k));
  NumFmtCmbBx->setCurrentIndex(std::clamp(kind & 0xFF, 0, 4));
  ContRadBtn = new QRadioButton(Ui(u"&Continue from previous section"), this);
  RestartRadBtn = new QRadioButton(Ui(u"Start &at:"), this);
  InitNumUpDnEdt = new TUpDownEdit(this);
  InitNumUpDnEdt->SetNrOfDigitsAfterSeparator(0);
  InitNumUpDnEdt->SetMin(1);
  InitNumUpDnEdt->SetMax(32766);
  InitNumUpDnEdt->SetIncrement(1);
  InitNumUpDnEdt->SetValue(1);
  auto* content = new QVBoxLayout;
  auto* format = new QHBoxLayout;
  format->addWidget(BuddyLabel(u"Default &format:", NumFmtCmbBx, this));
  format->addWidget(NumFmtCmbBx, 1);
  content->addLayout(format);
  content->addWidget(ContRadBtn);
  auto* restart = new QHBoxLayout;
  restart->addWidget(RestartRadBtn);
  restart->addWidget(UpDownCell(InitNumUpDnEdt, this));
  restart->addStretch(1);
  content->addLayout(restart);
  LayOutStdDialog(*this, content);
  connect(ContRadBtn, &QRadioButton::clicked, this, &TPgnFmtForm::ContinueClick);
  connect(RestartRadBtn, &QRadioButton::clicked, this, &TPgnFmtForm::RestartClick);
  // Connected after the initial SetValue(1), so that this filler value cannot reach StartEdited
  // and replace the start passed in.
  InitNumUpDnEdt->OnValueChanged = [this](QObject*) { StartEdited(); };
  Refresh();
  NumFmtCmbBx->setFocus();
}

void TPgnFmtForm::Refresh() {
  FSilenced = true;
  ContRadBtn->setChecked(FStart == -1);
  RestartRadBtn->setChecked(FStart != -1);
  // Continuing shows an empty edit. Otherwise the edit is rewritten only if it lacks the focus or
  // shows another number, so typing is not disturbed.
  if (FStart == -1) {
    InitNumUpDnEdt->SetEmpty(true);
  } else if (!InitNumUpDnEdt->hasFocus() || InitNumUpDnEdt->Value() != FStart) {
    InitNumUpDnEdt->SetValue(FStart);
  }
  FSilenced = false;
}

void TPgnFmtForm::ContinueClick() {
  if (FSilenced) return;
  FStart = -1;
  Refresh();
}

void TPgnFmtForm::RestartClick() {
  if (FSilenced) return;
  // Restarting begins at 1, and the focus moves to the edit so that another number can be typed at
  // once.
  FStart = 1;
  Refresh();
  InitNumUpDnEdt->setFocus();
}

void TPgnFmtForm::StartEdited() {
  // Empty or invalid input leaves the last accepted start in FStart.
  if (FSilenced || InitNumUpDnEdt->Empty() || !InitNumUpDnEdt->IsValid()) return;
  FStart = InitNumUpDnEdt->Value();
  // Read before the buttons change. If the focus was on the "continue" button, it follows the
  // check mark to the "start at" button.
  const bool moveFocus = ContRadBtn->hasFocus();
  FSilenced = true;
  ContRadBtn->setChecked(false);
  RestartRadBtn->setChecked(true);
  FSilenced = false;
  if (moveFocus) RestartRadBtn->setFocus();
}

bool ExecutePgnFmtDialog(int32_t& format, int32_t& start, QWidget* parent) {
  TPgnFmtForm form(format & 0xFF, start, parent);
  if (form.exec() != 1) return false;
  const int32_t kind = form.NumFmtCmbBx->currentIndex();
  if (kind != (format & 0xFF) || form.Start() != start) {
    // Only the low byte is the kind; the higher bits are kept, so 0x0102 with kind 4 becomes
    // 0x0104. A low byte of 7 is shown as 4 by the clamp in the form, and OK then stores 4.
    format = (format & ~0xFF) | kind;
    start = form.Start();
  }
  return true;
}

TScaleFontForm::TScaleFontForm(int32_t percent, QWidget* parent) : TStdDlgForm(240, 90, parent) {
  setObjectName(QStringLiteral("ScaleFontForm"));
  setWindowTitle(QStringLiteral("Proportional Font Scaling"));
  SetHelpId(ScaleFontHelpContext);
  PercentageUpDnEdt = new TUpDownEdit(this);
  PercentageUpDnEdt->SetNrOfDigitsAfterSeparator(0);
  PercentageUpDnEdt->SetTailString(u"%");
  PercentageUpDnEdt->SetMin(1);
  PercentageUpDnEdt->SetMax(1000);
  PercentageUpDnEdt->SetIncrement(1);
  // A remembered value outside 1 to 1000 is brought into the range of the edit.
  PercentageUpDnEdt->SetValue(std::clamp(percent, 1, 1000));
  auto* content = new QHBoxLayout;
  content->addWidget(BuddyLabel(u"&Scale by", PercentageUpDnEdt, this));
  content->addWidget(UpDownCell(PercentageUpDnEdt, this));
  content->addStretch(1);
  LayOutStdDialog(*this, content);
  PercentageUpDnEdt->setFocus();
  PercentageUpDnEdt->selectAll();
}

void TScaleFontForm::DlgButtonClick(QObject* sender) {
  // The check passed along shows the edit's own message before it reports failure.
  ValidatedDlgButtonClick(*this, sender, [this] {
    if (PercentageUpDnEdt->IsValid()) return true;
    PercentageUpDnEdt->ShowInvalidMessage();
    return false;
  });
}

bool ExecuteScaleFontDialog(int32_t& percent, QWidget* parent) {
  // The incoming percent is not read: the dialog starts from the last used factor, or from 200
  // without options.
  const int32_t remembered = OptionsExist() ? Options().Internal.LastFntScaleFactor : 200;
  TScaleFontForm form(remembered, parent);
  if (form.exec() != 1) return false;
  percent = form.PercentageUpDnEdt->Value();
  if (OptionsExist()) Options().Internal.LastFntScaleFactor = percent;
  // 100 % would leave the sizes as they are, so it returns false like Cancel, although percent and
  // the options have already been set.
  return percent != 100;
}

}  // namespace tessarin
