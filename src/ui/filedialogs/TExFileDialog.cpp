/*
 * Runs the toolkit's file dialog with extra controls around one exec() call: Execute turns the
 * stored settings into dialog state, waits for the user, and turns the outcome back into a file
 * list and a read-only answer. While the dialog is up, its signals for a new selection, folder or
 * file type are passed on to the preview panel, and the history list follows the folder shown. The
 * extra controls enter the toolkit's grid at the first show, and the object can then run again.
 * Size and view mode are read before a run and stored in done.
 */
#include "ui/filedialogs/TExFileDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>

#include <algorithm>

#include "document/io/IMessageBoxes.h"
#include "foundation/GuiMetrics.h"
#include "foundation/Paths.h"
#include "foundation/RecentFiles.h"
#include "foundation/TOptions.h"
#include "foundation/Utf8.h"
#include "ui/filedialogs/FileDialogHooks.h"
#include "ui/filedialogs/TFilePreviewPanel.h"
#include "ui/mainwindow/FileKinds.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

// Exchanged with the view-mode hooks; a value other than the details one is shown as a list.
constexpr int32_t ListViewMode = 28715;
constexpr int32_t DetailsViewMode = 28716;
// The formats the load tells apart by itself, for the types that are not one format.
constexpr int32_t DetectFormat = 7;

QRect ScreenOf(const QWidget& widget) {
  const QScreen* screen = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

int32_t ScreenWidthOf(const QWidget& widget) {
  const QScreen* screen = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
  return screen ? screen->size().width() : 1024;
}

fs::path ToPath(const QString& text) { return fs::path(text.toStdString()); }

// Folders compare without their trailing separators and "." or ".." steps.
fs::path FolderKey(const fs::path& folder) {
  // "/home/a/../b//" becomes "/home/b/" and then "/home/b", while the root "/" keeps its one
  // character. The disk is not asked, so a link and its target stay different folders.
  std::string text = folder.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return fs::path(text);
}

}  // namespace

TExOpenDialog::TExOpenDialog(QWidget* parent) : QFileDialog(parent) {
  // PlaceControls and FileNameText reach into the toolkit's own layout and name box, which a
  // native dialog would not offer.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setFileMode(QFileDialog::ExistingFile);
  // The dialog owns these controls as their parent; they have no place in its layout until
  // PlaceControls runs.
  FPreview = new TFilePreviewPanel(this);
  FPreview->hide();
  FFoldersLabel = new QLabel(QStringLiteral("&Folders:"), this);
  FFolderList = new QComboBox(this);
  FFolderList->setMaxVisibleItems(16);
  // The list's width must not follow its items, because FillFolderHistory makes the items from the
  // width.
  FFolderList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  FFolderList->setMinimumContentsLength(10);
  FFoldersLabel->setBuddy(FFolderList);
  FReadOnlyBox = new QCheckBox(QStringLiteral("Open as\nread-only"), this);
  FReadOnlyBox->hide();
  // The panel asks for the format when it loads a file, so it gets the type selected at that
  // moment.
  FPreview->SetFormatSource([this] { return PreviewFormat(); });

  // The activated signal comes from a user's choice and not from setCurrentIndex, so
  // SelectCurrentFolder can move the selection without changing the folder.
  connect(FFolderList, &QComboBox::activated, this, [this](int index) { ChooseHistoryItem(index); });
  connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) { SelectionChanged(path); });
  connect(this, &QFileDialog::directoryEntered, this, [this](const QString& folder) { FolderChanged(folder); });
  connect(this, &QFileDialog::filterSelected, this, [this](const QString& filter) { TypeChanged(filter); });
}

TExOpenDialog::~TExOpenDialog() = default;

void TExOpenDialog::SetFilter(std::string_view filter) {
  QStringList filters;
  for (const std::string& item : NameFiltersOf(filter)) filters << QString::fromStdString(item);
  setNameFilters(filters);
}

void TExOpenDialog::SetFilterIndex(int32_t index) {
  const QStringList filters = nameFilters();
  if (index >= 1 && index <= filters.size()) selectNameFilter(filters[index - 1]);
}

// A type that is not in the list gives -1 + 1 = 0, which stands for no type.
int32_t TExOpenDialog::FilterIndex() const { return int32_t(nameFilters().indexOf(selectedNameFilter())) + 1; }

void TExOpenDialog::SetMultiSelect(bool multi) {
  setFileMode(multi ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
}

QString TExOpenDialog::FileNameText() const {
  // The toolkit has no public access to its name box, so it is found by its object name; if that
  // fails, reading gives an empty text and writing does nothing.
  const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  return edit ? edit->text() : QString();
}

void TExOpenDialog::SetFileNameText(const QString& text) {
  if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->setText(text);
}

bool TExOpenDialog::Execute() {
  FLayout = FileDialogLayoutFor(FWithPreview, ScreenWidthOf(*this));
  setAcceptMode(IsSaveDialog() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // The folder comes first, since selectFile gets a bare name and looks for it in the folder
  // shown.
  setDirectory(QString::fromStdString(InitialFolderFor(FInitialDir, FFileName, GetCurrentFolder()).string()));
  if (FFileName.has_filename()) selectFile(QString::fromStdString(FFileName.filename().string()));
  // FReadOnly is the owner's offer before the run and the user's answer after it, so the offer is
  // copied before the answer overwrites it. The answer is also taken on a cancelled run.
  FReadOnlyOffered = !IsSaveDialog() && FReadOnly;
  SizeToSetting();
  if (FLaidOut) PlaceControls();

  const bool confirmed = exec() == QDialog::Accepted;

  FReadOnly = FReadOnlyOffered && FReadOnlyBox->isChecked();
  if (confirmed) {
    FFiles.clear();
    for (const QString& file : selectedFiles()) FFiles.push_back(ToPath(file));
    if (!FFiles.empty()) FFileName = FFiles.front();
    RememberFolders(FHistory, FFiles);
  }
  // The initial folder and the name not to preview hold for one run. Forgetting the file makes the
  // next run read it again, even under the same path.
  FInitialDir.clear();
  FPreview->ForgetFile();
  FNameNotToPreview.clear();
  return confirmed;
}

void TExOpenDialog::showEvent(QShowEvent* event) {
  if (!FSized) SizeToSetting();
  PlaceControls();
  QFileDialog::showEvent(event);
}

void TExOpenDialog::SizeToSetting() {
  // The size the user left the file dialogs at, centred on the screen.
  FSized = true;
  const QRect screen = ScreenOf(*this);
  // Two numbers share one setting, in the upper and lower 16 bits: 75 * 65536 + 75 = 4915275.
  const int32_t setting = OptionsExist() ? tessarin::Options().Internal.OpenDlgSize : (75 << 16 | 75);
  const TDialogSize size = DialogSizeOfSetting(setting, screen.width(), screen.height());
  resize(size.Width, size.Height);
  move(screen.center() - QPoint(size.Width / 2, size.Height / 2));
  const int32_t mode = FileDialogHooks().ViewMode ? FileDialogHooks().ViewMode() : ListViewMode;
  setViewMode(mode == DetailsViewMode ? QFileDialog::Detail : QFileDialog::List);
}

void TExOpenDialog::resizeEvent(QResizeEvent* event) {
  QFileDialog::resizeEvent(event);
  // The items depend on the list's width, so a new width needs new items; before the controls are
  // placed that width means nothing.
  if (FLaidOut) FillFolderHistory();
}

void TExOpenDialog::done(int result) {
  // Runs for confirming and cancelling alike, so a size changed in a cancelled run is kept too. A
  // dialog that is not on the screen stores nothing.
  if (isVisible()) {
    const QRect screen = ScreenOf(*this);
    if (OptionsExist())
      tessarin::Options().Internal.OpenDlgSize = DialogSizeSetting({width(), height()}, screen.width(), screen.height());
    if (FileDialogHooks().SetViewMode)
      FileDialogHooks().SetViewMode(viewMode() == QFileDialog::Detail ? DetailsViewMode : ListViewMode);
  }
  // The name box's completion list is a window of its own: the dialog is kept for the next
  // run, so the list would otherwise stay on the screen after the dialog has gone.
  for (QCompleter* completer : findChildren<QCompleter*>()) {
    if (QAbstractItemView* popup = completer->popup()) popup->hide();
  }
  // Comes last because it hides the window and ends the exec loop.
  QFileDialog::done(result);
}

void TExOpenDialog::PlaceControls() {
  if (!FLaidOut) {
    FLaidOut = true;
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (grid) {
      // Both counts are read before adding, as addWidget enlarges the grid. With 4 rows and 3
      // columns the new row is 4, and the preview takes column 3 over rows 0 to 4.
      const int rows = grid->rowCount();
      const int columns = grid->columnCount();
      // Under the file-name row: the label under the name's label, the list under the name box,
      // the check box under the buttons.
      grid->addWidget(FFoldersLabel, rows, 0);
      grid->addWidget(FFolderList, rows, 1);
      grid->addWidget(FReadOnlyBox, rows, 2);
      grid->addWidget(FPreview, 0, columns, rows + 1, 1);
      // The file list and the preview share the room the dialog gains when it grows.
      grid->setColumnStretch(1, 2);
      grid->setColumnStretch(columns, 1);
    }
    // Runs once, at the first placing, so SetPictureDialog has no effect on the panel after that.
    FPreview->Setup(FPictureDialog);
  }
  FPreview->setVisible(FWithPreview);
  FPreview->setMinimumWidth(ScaleUI(PreviewPanelWidth(FLayout)));
  FReadOnlyBox->setVisible(FReadOnlyOffered);
  if (FReadOnlyOffered) FReadOnlyBox->setChecked(false);
  FillFolderHistory();
}

void TExOpenDialog::FillFolderHistory() {
  const QFontMetrics metrics(FFolderList->font());
  const int32_t scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const std::vector<std::string> items =
      FolderHistoryItems(FHistory, FFolderList->width(), scrollBar, [&metrics](std::string_view text) {
        return int32_t(metrics.horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size()))));
      });
  const QSignalBlocker quiet(FFolderList);
  FFolderList->clear();
  for (const std::string& item : items) FFolderList->addItem(QString::fromStdString(item));
  SelectCurrentFolder();
}

void TExOpenDialog::SelectCurrentFolder() {
  // The list's first rows must be the history's folders in the same order, as the position found
  // there is used as the row. A folder outside the history leaves nothing selected.
  int index = -1;
  if (FHistory) {
    const fs::path current = FolderKey(ToPath(directory().absolutePath()));
    const auto& folders = FHistory->Items();
    for (size_t i = 0; i < folders.size(); ++i)
      if (FolderKey(folders[i]) == current) {
        index = int(i);
        break;
      }
  }
  FFolderList->setCurrentIndex(index);
}

void TExOpenDialog::ChooseHistoryItem(int32_t index) {
  const THistoryChoice choice = ClassifyHistoryChoice(index, FFolderList->count());
  switch (choice.Kind) {
    case THistoryChoiceKind::EditHistory:
      if (FHistory && FileDialogHooks().EditFolderHistory) FileDialogHooks().EditFolderHistory(*FHistory);
      FillFolderHistory();
      break;
    case THistoryChoiceKind::RemoveAll:
    case THistoryChoiceKind::RemoveObsolete:
      if (FHistory) ApplyHistoryCommand(choice.Kind, *FHistory);
      FillFolderHistory();
      break;
    case THistoryChoiceKind::Separator: FFolderList->setCurrentIndex(-1); break;
    case THistoryChoiceKind::Folder: {
      // The history is borrowed and may have changed since the list was filled, so the row is
      // checked against its present count.
      if (!FHistory || choice.Folder >= FHistory->Count()) break;
      const fs::path folder = FHistory->Items()[size_t(choice.Folder)];
      if (!DirectoryExists(folder)) {
        // The dialog goes nowhere, and the name the user typed stays in its box.
        RequireMessageBoxes().ShowMessageBox(
            Utf8ToWide("The folder \"" + folder.string() + "\" does not exist."), MessageKind::Warning,
            MessageButtons::Ok);
        SelectCurrentFolder();
        break;
      }
      setDirectory(QString::fromStdString(folder.string()));
      // The toolkit reports folders the user enters, not a setDirectory from code, so the handler
      // is called directly.
      FolderChanged(directory().absolutePath());
      break;
    }
    case THistoryChoiceKind::None: break;
  }
}

fs::path TExOpenDialog::SelectedName() const {
  const QStringList files = selectedFiles();
  return files.isEmpty() ? fs::path() : ToPath(files.front());
}

// The owner's function has the first say, then the save dialog's rule. Otherwise types 1 to 7 give
// formats 0 to 6, and any other index leaves the format to detection.
int32_t TExOpenDialog::PreviewFormat() const {
  const int32_t index = FilterIndex();
  if (FFormatOfType) return FFormatOfType(index);
  if (IsSaveDialog()) return FormatOfSaveFilterIndex(index);
  return index >= 1 && index <= DetectFormat ? index - 1 : DetectFormat;
}

void TExOpenDialog::SelectionChanged(const QString& path) {
  const fs::path file = ToPath(path);
  if (FNameNotToPreview.empty() || !IsSameText(file.string(), FNameNotToPreview.string())) FPreview->ShowFile(file);
  FNameNotToPreview.clear();
}

void TExOpenDialog::FolderChanged(const QString&) {
  SelectCurrentFolder();
  FPreview->ShowFile(SelectedName());
}

void TExOpenDialog::TypeChanged(const QString& filter) {
  const int32_t index = int32_t(nameFilters().indexOf(filter)) + 1;
  // The handler may rewrite the name box, so it runs before SelectedName is read. The file is
  // forgotten because the same path would count as loaded, although its format may now differ.
  if (FOnTypeChange) FOnTypeChange(index);
  FPreview->ForgetFile();
  FPreview->ShowFile(SelectedName());
}

TExSaveDialog::TExSaveDialog(QWidget* parent) : TExOpenDialog(parent) {
  setAcceptMode(QFileDialog::AcceptSave);
  // A save dialog must accept a name that does not exist yet, which the base class's mode refuses.
  setFileMode(QFileDialog::AnyFile);
}

void ChangeExtensionOnTypeChange(TExOpenDialog& dialog, std::function<std::string(int32_t)> extensionOfType) {
  // The handler is stored in the very dialog it refers to, so the reference does not outlive its
  // target.
  dialog.SetOnTypeChange([&dialog, extensionOfType = std::move(extensionOfType)](int32_t index) {
    const std::string ext = extensionOfType(index);
    if (ext.empty()) return;
    dialog.SetDefaultExt(ext);
    const QString text = dialog.FileNameText();
    if (text.isEmpty()) return;
    dialog.SetFileNameText(QString::fromStdString(FileNameWithExtension(text.toStdString(), ext)));
  });
}

}  // namespace tessarin
