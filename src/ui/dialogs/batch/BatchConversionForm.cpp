/*
 * Lets the user choose document types, folders and a target format, then converts the files found.
 * RunBatchConversionCommand drives it all: it prepares the kept form, shows it, stores the choices
 * in the options, plans the items, asks about existing targets, runs the conversion and shows a
 * summary. The OK check in DlgButtonClick fills the form's file list, which the command reads
 * after the dialog has closed, so Prepare has to clear that list before the form is shown and not
 * after.
 */
#include "ui/dialogs/batch/BatchConversionForm.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <system_error>

#include "controls/HyperlinkLaunching.h"
#include "controls/MessageBoxes.h"
#include "foundation/TOptions.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/TDlgFormManager.h"

namespace fs = std::filesystem;

namespace tessarin {

namespace {

// The bit of LoadSave.Flags that keeps the subfolders choice: the constructor reads it and the
// command writes it after OK.
constexpr uint16_t IncludeSubfoldersFlag = 0x2000;

// QPointer turns null when the form is destroyed, for instance together with its parent, so the
// next command makes a new form instead of using a dangling pointer.
QPointer<TBatConvForm> GBatConvForm;

QString Path(const fs::path& path) { return QString::fromStdString(path.string()); }

fs::path DefaultDestination() { return OptionsExist() ? Options().Internal.InitDir : fs::path(QDir::homePath().toStdString()); }

// The error_code form reports a path that cannot be examined as no folder instead of throwing, so
// Prepare then falls back to its default.
bool IsFolder(const QString& text) {
  std::error_code ec;
  return !text.isEmpty() && fs::is_directory(text.toStdString(), ec);
}

}  // namespace

TBatConvForm::TBatConvForm(QWidget* parent) : TStdDlgForm(360, 249, parent) {
  setObjectName("BatConvForm");
  setWindowTitle(QStringLiteral("Batch Conversion"));
  SetHelpId(HelpContext);
  // The order has to match BatchSourceExtensions, because DlgButtonClick uses the index of a
  // checked box to pick the extension.
  static const char* const names[] = {"RTF", "DOC", "DOCX", "ODT", "COD", "TXT"};
  auto* types = new QHBoxLayout;
  for (size_t i = 0; i < TypeChkBxs.size(); ++i) {
    TypeChkBxs[i] = new QCheckBox(QString::fromLatin1(names[i]), this);
    TypeChkBxs[i]->setProperty("tag", int(i + 1));
    types->addWidget(TypeChkBxs[i]);
  }
  types->addStretch(1);
  SrcPathEdt = new QLineEdit(this);
  SrcPathEdt->setReadOnly(true);
  SrcBtn = new QPushButton(QStringLiteral("Browse..."), this);
  SubFoldChkBx = new QCheckBox(QStringLiteral("include subfolders"), this);
  DestFmtCmbBx = new QComboBox(this);
  // Rows are added in the order of BatchTargets, so that Target can use the row number as the
  // array index.
  for (const TBatchTarget& target : BatchTargets) DestFmtCmbBx->addItem(QString::fromLatin1(target.Name));
  DestPathEdt = new QLineEdit(this);
  DestPathEdt->setReadOnly(true);
  DestBtn = new QPushButton(QStringLiteral("Browse..."), this);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Convert all documents of the following types:"), this), 0, 0, 1, 3);
  grid->addLayout(types, 1, 0, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("from folder:"), this), 2, 0);
  grid->addWidget(SrcPathEdt, 2, 1);
  grid->addWidget(SrcBtn, 2, 2);
  grid->addWidget(SubFoldChkBx, 3, 1, 1, 2);
  auto* format = new QHBoxLayout;
  format->addWidget(new QLabel(QStringLiteral("to the"), this));
  format->addWidget(DestFmtCmbBx);
  format->addWidget(new QLabel(QStringLiteral("format, and put converted files"), this));
  format->addStretch(1);
  grid->addLayout(format, 4, 0, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("to folder:"), this), 5, 0);
  grid->addWidget(DestPathEdt, 5, 1);
  grid->addWidget(DestBtn, 5, 2);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(6, 1);
  LayOutStdDialog(*this, grid);

  connect(SrcBtn, &QPushButton::clicked, this, [this] {
    // The variable carries the start folder in and the chosen folder out; the edit stays as it was
    // when BrowseForFolder returns false.
    fs::path folder = SrcPathEdt->text().toStdString();
    if (BrowseForFolder(u"Choose a folder with documents to convert:", folder)) SrcPathEdt->setText(Path(folder));
  });
  connect(DestBtn, &QPushButton::clicked, this, [this] {
    fs::path folder = DestPathEdt->text().toStdString();
    if (BrowseForFolder(u"Choose a folder to save converted documents to:", folder)) DestPathEdt->setText(Path(folder));
  });

  SrcPathEdt->setText(QDir::currentPath());
  SubFoldChkBx->setChecked(OptionsExist() && (Options().LoadSave.Flags & IncludeSubfoldersFlag) != 0);
  const std::string last = OptionsExist() ? Options().LoadSave.BatConv_DestFmt : std::string();
  // findText gives -1 for a name that is not in the list, including when no options exist and the
  // list has no such entry; the first format is then selected.
  const int found = DestFmtCmbBx->findText(QString::fromStdString(last));
  DestFmtCmbBx->setCurrentIndex(found < 0 ? 0 : found);
  DestPathEdt->setText(Path(DefaultDestination()));
}

void TBatConvForm::Prepare() {
  if (!IsFolder(SrcPathEdt->text())) SrcPathEdt->setText(QDir::currentPath());
  if (!IsFolder(DestPathEdt->text())) DestPathEdt->setText(Path(DefaultDestination()));
  // The form outlives a run, so the list from the previous one must not remain.
  FFiles.clear();
}

fs::path TBatConvForm::SourceFolder() const { return SrcPathEdt->text().toStdString(); }
fs::path TBatConvForm::DestFolder() const { return DestPathEdt->text().toStdString(); }

const TBatchTarget& TBatConvForm::Target() const {
  // A combo box without a selection has index -1, which the clamp turns into 0, so the reference
  // returned is always to an element of the array.
  const int index = std::clamp(DestFmtCmbBx->currentIndex(), 0, int(std::size(BatchTargets)) - 1);
  return BatchTargets[index];
}

void TBatConvForm::DlgButtonClick(QObject* sender) {
  // The check returns false after telling the user what is missing, and true only when at least
  // one type is checked and FFiles holds at least one file. The files are collected here, so what
  // the command later converts is the list as it stood at this click.
  ValidatedDlgButtonClick(*this, sender, [this] {
    std::vector<std::string> extensions;
    for (size_t i = 0; i < TypeChkBxs.size(); ++i)
      if (TypeChkBxs[i]->isChecked()) extensions.push_back(BatchSourceExtensions[i]);
    if (extensions.empty()) {
      ShowInformation(u"Please choose at least one document type to convert.");
      return false;
    }
    FFiles = CollectSourceFiles(SourceFolder(), extensions, SubFoldChkBx->isChecked());
    if (FFiles.empty()) {
      ShowInformation(u"The specified source folder does not contain document files of the requested type.");
      return false;
    }
    return true;
  });
}

// Returns false when the user leaves the dialog without OK or cancels the replace question.
// Answering "No" to that question still runs the conversion and returns true.
bool RunBatchConversionCommand(const TBatchConversionHooks& hooks) {
  if (!GBatConvForm) GBatConvForm = new TBatConvForm(hooks.Parent);
  TBatConvForm& form = *GBatConvForm;
  form.Prepare();
  if (form.exec() != 1) return false;
  // The choices are stored before the replace question, so they are remembered even when the user
  // cancels there.
  if (OptionsExist()) {
    uint16_t& flags = Options().LoadSave.Flags;
    // The bit operators promote to int, hence the casts back to 16 bits. Only this bit changes:
    // 0x2001 with the box unchecked becomes 0x0001.
    flags = form.SubFoldChkBx->isChecked() ? uint16_t(flags | IncludeSubfoldersFlag) : uint16_t(flags & ~IncludeSubfoldersFlag);
    Options().LoadSave.BatConv_DestFmt = form.Target().Name;
  }
  std::string extension = form.Target().Name;
  // tolower is undefined for negative values, so the character goes through uint8_t first. A name
  // such as "RTF" gives the extension "rtf".
  std::transform(extension.begin(), extension.end(), extension.begin(), [](char ch) { return char(std::tolower(uint8_t(ch))); });
  const std::vector<TBatchItem> items = PlanBatchConversion(form.SourceFiles(), form.SourceFolder(), form.DestFolder(), extension,
                                                            [](const fs::path& file) {
                                                              std::error_code ec;
                                                              return fs::exists(file, ec);
                                                            });
  // Files already in the destination are not replaced without the user's word: asked once.
  const auto existing = std::count_if(items.begin(), items.end(), [](const TBatchItem& item) { return item.TargetExists; });
  // Stays false when no target exists, in which case no question is asked.
  bool replace = false;
  if (existing > 0) {
    const std::u16string text =
        QString::fromStdString(std::to_string(existing) +
                               " of the converted documents would replace files that already exist in the destination "
                               "folder.\r\rClick \"Yes\" to replace them, \"No\" to leave those files as they are and "
                               "skip their documents.")
            .toStdU16String();
    const TModalResult answer = ShowMessageBox(text, MsgKind::Confirmation, MsgSet::YesNoCancel);
    if (answer == MsgResult::Cancel) return false;
    replace = answer == MsgResult::Yes;
  }
  // The hooks are const, so a copy takes the change. Progress of the outer hooks, when set,
  // replaces the one in Run.
  TBatchHooks run = hooks.Run;
  if (hooks.Progress) run.Progress = hooks.Progress;
  TBatchReport report;
  // Finished has to be called on failure too, or the program would be left in its state during the
  // run; the exception then goes on to the caller.
  try {
    report = RunBatchConversion(items, form.Target().Format, replace, run);
  } catch (...) {
    if (hooks.Finished) hooks.Finished();
    throw;
  }
  if (hooks.Finished) hooks.Finished();
  // Counted from the plan, not from the report of the run.
  const auto renamed = std::count_if(items.begin(), items.end(), [](const TBatchItem& item) { return item.Renamed; });
  const std::u16string summary = BatchConversionSummary(report, int32_t(renamed));
  if (!summary.empty()) ShowInformation(summary);
  return true;
}

// Deleting a null pointer does nothing, so this may be called before the form was made or twice.
// The QPointer is null afterwards, and a later command makes a new form.
void FreeBatConvForm() { delete GBatConvForm.data(); }

}  // namespace tessarin
