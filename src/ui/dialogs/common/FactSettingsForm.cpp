/*
 * Offers two ways to deal with suspect settings: launching a test copy with factory settings, or
 * switching over to them. The form acts only through its hooks and treats an empty hook as nothing
 * to do or nothing to report. The first button leaves the dialog open, while the second closes it
 * with the result Yes after a confirmation. The switch itself is left to whoever ran the dialog,
 * and FactorySettingsRestartArgs builds the arguments for that restart.
 */
#include "ui/dialogs/common/FactSettingsForm.h"

#include <QLabel>
#include <QVBoxLayout>

#include "controls/MessageBoxes.h"
#include "controls/TDlgButtons.h"
#include "ui/dialogs/DialogLayout.h"

namespace tessarin {

namespace {

QPushButton* BoldButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  QFont font = button->font();
  font.setBold(true);
  button->setFont(font);
  // Leaves room for a caption of two lines, measured after the bold font is set: a line height of
  // 15 gives 46.
  button->setMinimumHeight(button->fontMetrics().height() * 2 + 16);
  return button;
}

}  // namespace

TFactSettingsForm::TFactSettingsForm(TFactSettingsHooks hooks, QWidget* parent)
    : TStdDlgForm(473, 279, parent), FHooks(std::move(hooks)) {
  setObjectName("FactSettingsForm");
  setWindowTitle(QStringLiteral("Factory Settings"));
  SetHelpId(HelpContext);
  auto* first = new QLabel(QStringLiteral("If Tessarin is malfunctioning on your system,\nit might be linked to your current "
                                          "Tessarin settings.\n\nTo check up on this, you can launch a test copy of "
                                          "Tessarin with its default factory settings."),
                           this);
  first->setWordWrap(true);
  Btn1 = BoldButton(QStringLiteral("Launch a test copy of Tessarin\nwith factory settings"), this);
  auto* second = new QLabel(
      QStringLiteral("If Tessarin works correctly under its default factory settings, you might want to restore them."), this);
  second->setWordWrap(true);
  Btn2 = BoldButton(QStringLiteral("Switch to factory settings"), this);
  auto* column = new QVBoxLayout;
  column->addWidget(first);
  column->addWidget(Btn1, 0, Qt::AlignHCenter);
  column->addSpacing(8);
  column->addWidget(second);
  column->addWidget(Btn2, 0, Qt::AlignHCenter);
  column->addStretch(1);
  // Only Close: nothing changes unless the switch was confirmed.
  DlgButtons().ButtonIndexes.assign(1, '1');
  LayOutStdDialog(*this, column);
  // The lookup may give null, so the caption is changed only when the button is there.
  if (TDlgButton* close = DlgButtons().Button(DlgButtonKind::Cancel)) close->setText(QStringLiteral("Close"));
  connect(Btn1, &QPushButton::clicked, this, [this] { Btn1Click(); });
  connect(Btn2, &QPushButton::clicked, this, [this] { Btn2Click(); });
}

void TFactSettingsForm::Btn1Click() {
  // A test copy that is already running is brought forward instead of starting a second one. An
  // empty hook counts as none running.
  if (FHooks.ShowRunningTestCopy && FHooks.ShowRunningTestCopy()) return;
  if (FHooks.Launch) FHooks.Launch({"-dls", "-dss"});
}

void TFactSettingsForm::Btn2Click() {
  // Other instances block the switch before the question is asked. Without the hook this check is
  // skipped.
  if (FHooks.OtherInstances && FHooks.OtherInstances() > 0) {
    ShowInformation(u"Please close other running instances of Tessarin.");
    return;
  }
  if (ShowMessageBox(u"Are you sure that you want to switch to factory settings of Tessarin?", MsgKind::Confirmation,
                     MsgSet::YesNo) == MsgResult::Yes)
    done(MsgResult::Yes);
}

std::vector<std::string> FactorySettingsRestartArgs(bool settingsInFile, const std::string& settingsFile) {
  std::vector<std::string> args{"-dls"};
  if (settingsInFile) {
    args.emplace_back("-ssi");
    args.emplace_back("-sfn");
    // The file name is an element of its own and must directly follow "-sfn".
    args.push_back(settingsFile);
  }
  return args;
}

}  // namespace tessarin
