/*
 * Shows the clip library's folder and lets the user switch the replacing of typed clip names on or
 * off. Both values come from the global options, and each access first asks OptionsExist(), so
 * without options the folder is blank and the box is unchecked. The check box writes its bit
 * straight into the options, which leaves Close with nothing to commit. ShowClipLibraryOptions
 * runs the form modally and then calls the rescan hook.
 */
#include "ui/dialogs/common/ClipLibraryOptionsForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <system_error>

#include "controls/WindowHelpers.h"
#include "foundation/TOptions.h"
#include "platform/qt/QtUrlLauncher.h"

namespace tessarin {

namespace {

constexpr int32_t HelpContext = 37200;

std::filesystem::path ClipFolder() { return OptionsExist() ? Options().ClipLib.ClipLibraryFolder : std::filesystem::path(); }

}  // namespace

TOrganizeClipLibForm::TOrganizeClipLibForm(std::function<void(const std::filesystem::path&)> openFolder, QWidget* parent)
    : TFormEx(parent), FOpenFolder(std::move(openFolder)) {
  setWindowTitle(QStringLiteral("Clip Library Options"));
  SetHelpId(HelpContext);
  // Tests the member, since the parameter has already been moved from. ShowClipLibraryOptions
  // passes an empty function and so gets this default.
  if (!FOpenFolder) {
    FOpenFolder = [](const std::filesystem::path& folder) { TQtUrlLauncher().OpenFile(folder); };
  }
  LocatEdt = new QLineEdit(this);
  LocatEdt->setReadOnly(true);
  LocatEdt->setBackgroundRole(QPalette::Button);
  LocatEdt->setMinimumWidth(280);
  LocatEdt->setText(QString::fromStdU16String(ClipFolder().u16string()));
  LocatEdt->setCursorPosition(0);
  ViewBtn = new QPushButton(QStringLiteral("&View..."), this);
  RplcChkBx = new QCheckBox(QStringLiteral("&Replace clip names As-You-Type"), this);
  RplcChkBx->setChecked(OptionsExist() && (Options().ClipLib.Flags & ReplaceClipNamesFlag) != 0);
  CloseBtn = new QPushButton(QStringLiteral("Close"), this);
  CloseBtn->setDefault(true);

  auto* label = new QLabel(QStringLiteral("Clip Library &Folder:"), this);
  label->setBuddy(LocatEdt);
  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(LocatEdt, 1);
  folderRow->addWidget(ViewBtn);
  auto* bottomRow = new QHBoxLayout;
  bottomRow->addWidget(RplcChkBx);
  bottomRow->addStretch(1);
  bottomRow->addWidget(CloseBtn);
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(label);
  outer->addLayout(folderRow);
  outer->addLayout(bottomRow);
  outer->setSizeConstraint(QLayout::SetFixedSize);

  connect(ViewBtn, &QPushButton::clicked, this, &TOrganizeClipLibForm::ViewFldrBtnClick);
  // Connected after setChecked above, so showing the stored state does not write to the options.
  connect(RplcChkBx, &QCheckBox::toggled, this, [](bool on) {
    if (!OptionsExist()) return;
    uint8_t& flags = Options().ClipLib.Flags;
    // Only bit 0x4 changes: flags 0x5 become 0x1 when switched off and 0x5 again when switched on.
    // The casts are needed because the bit operators promote to int.
    flags = on ? uint8_t(flags | ReplaceClipNamesFlag) : uint8_t(flags & ~ReplaceClipNamesFlag);
  });
  connect(CloseBtn, &QPushButton::clicked, this, [this] { SetModalResult(2); });
}

void TOrganizeClipLibForm::showEvent(QShowEvent* event) {
  TFormEx::showEvent(event);
  UpdateEditHint(*LocatEdt);
}

void TOrganizeClipLibForm::ViewFldrBtnClick() {
  const std::filesystem::path folder = ClipFolder();
  if (folder.empty()) return;
  std::error_code error;
  // The error is ignored, so the opener is called even when the folder could not be created.
  std::filesystem::create_directories(folder, error);
  FOpenFolder(folder);
}

void ShowClipLibraryOptions(const std::function<void()>& rescan, QWidget* parent) {
  {
    // The inner block destroys the form before the rescan starts.
    TOrganizeClipLibForm form({}, parent);
    form.exec();
  }
  if (rescan) rescan();
}

}  // namespace tessarin
