/*
 * Builds a small modal dialog that shows the library folder read-only and switches the as-you-type
 * flag. It works directly on the global options, with no copy to apply at the end, so closing has
 * nothing to save. Without options the folder is empty, the box is unchecked and clicks change
 * nothing.
 */
#include "ui/cliplib/ClipLibOptionsForm.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

#include <system_error>

#include "foundation/TOptions.h"
#include "ui/cliplib/ClipChooser.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

constexpr int32_t ClipLibOptionsHelp = 37200;

fs::path LibraryFolder() { return OptionsExist() ? Options().ClipLib.ClipLibraryFolder : fs::path(); }

}  // namespace

TClipLibOptionsForm::TClipLibOptionsForm(TClipLibOptionsHooks hooks, QWidget* parent)
    : TFormEx(parent), FHooks(std::move(hooks)) {
  setWindowTitle(QStringLiteral("Clip Library Options"));
  SetHelpId(ClipLibOptionsHelp);
  auto* folderLabel = new QLabel(QStringLiteral("Clip Library &Folder:"), this);
  LocatEdt = new QLineEdit(this);
  LocatEdt->setReadOnly(true);
  LocatEdt->setBackgroundRole(QPalette::Button);
  folderLabel->setBuddy(LocatEdt);
  ViewFldrBtn = new QPushButton(QStringLiteral("&View..."), this);
  RplcChkBx = new QCheckBox(QStringLiteral("&Replace clip names As-You-Type"), this);
  CloseBtn = new QPushButton(QStringLiteral("Close"), this);
  CloseBtn->setDefault(true);

  const QString folder = QString::fromStdString(LibraryFolder().string());
  LocatEdt->setText(folder);
  // The whole path shows as a hint when the box is too narrow for it.
  LocatEdt->setToolTip(folder);
  RplcChkBx->setChecked(OptionsExist() && (Options().ClipLib.Flags & ReplaceClipNamesOption) != 0);

  auto* row = new QHBoxLayout;
  row->addWidget(LocatEdt, 1);
  row->addWidget(ViewFldrBtn);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(RplcChkBx);
  bottom->addStretch(1);
  bottom->addWidget(CloseBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(folderLabel);
  layout->addLayout(row);
  layout->addLayout(bottom);
  resize(378, 96);

  connect(ViewFldrBtn, &QPushButton::clicked, this, [this] { ViewFolder(); });
  // Each click counts at once, also when the dialog is then closed with Escape.
  connect(RplcChkBx, &QCheckBox::toggled, this, [](bool on) {
    if (!OptionsExist()) return;
    uint8_t& flags = Options().ClipLib.Flags;
    // Only the one bit changes: flags of 0x5 become 0x1 when switched off and 0x5 again when
    // switched on. The casts are needed because the bit operators yield int.
    flags = on ? uint8_t(flags | ReplaceClipNamesOption) : uint8_t(flags & ~ReplaceClipNamesOption);
  });
  connect(CloseBtn, &QPushButton::clicked, this, [this] { reject(); });
}

void TClipLibOptionsForm::ViewFolder() {
  const fs::path folder = LibraryFolder();
  if (folder.empty()) return;
  std::error_code error;
  // Creates the folder when it is missing, so there is something to open. An error does not throw
  // here, and opening is tried regardless.
  fs::create_directories(folder, error);
  if (FHooks.OpenFolder) {
    FHooks.OpenFolder(folder);
    return;
  }
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
}

void ShowClipLibraryOptions(QWidget* parent, TClipLibOptionsHooks hooks) {
  TClipLibOptionsForm form(std::move(hooks), parent);
  // Blocks until the dialog closes, which is why the form can live on the stack; its result is not
  // needed.
  form.exec();
}

}  // namespace tessarin
