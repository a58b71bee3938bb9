// TExFileDialog.h — the program's open and save dialogs: the toolkit's own file dialog (never
// the desktop's, so it behaves alike everywhere) with a preview panel at the right, a row under
// the file name with the folder-history list and, for opening documents, "Open as read-only".
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QFileDialog>

#include "ui/filedialogs/FileDialogRules.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace tessarin {

class TFileList;
class TFilePreviewPanel;

class TExOpenDialog : public QFileDialog {
public:
  explicit TExOpenDialog(QWidget* parent = nullptr);
  TExOpenDialog(const TExOpenDialog&) = delete;
  TExOpenDialog& operator=(const TExOpenDialog&) = delete;
  ~TExOpenDialog() override;

  // Set by the owner before the first run.
  void SetWithPreview(bool withPreview) { FWithPreview = withPreview; }
  bool WithPreview() const { return FWithPreview; }
  // The picture dialogs: the panel previews pictures and has no mode list.
  void SetPictureDialog(bool picture) { FPictureDialog = picture; }
  // Borrowed; nullptr: no history.
  void SetFolderHistory(TFileList* history) { FHistory = history; }
  TFileList* FolderHistory() const { return FHistory; }

  // "Description|pattern|..." and the 1-based index of the selected type.
  void SetFilter(std::string_view filter);
  void SetFilterIndex(int32_t index);
  int32_t FilterIndex() const;
  void SetDefaultExt(const std::string& ext) { setDefaultSuffix(QString::fromStdString(ext)); }
  void SetTitle(const std::u16string& title) { setWindowTitle(QString::fromStdU16String(title)); }
  void SetMultiSelect(bool multi);
  void SetInitialDir(const std::filesystem::path& folder) { FInitialDir = folder; }
  const std::filesystem::path& InitialDir() const { return FInitialDir; }
  // In: the suggested file; out: the first chosen file.
  void SetFileName(const std::filesystem::path& file) { FFileName = file; }
  const std::filesystem::path& FileName() const { return FFileName; }
  const std::vector<std::filesystem::path>& Files() const { return FFiles; }
  // Before Execute: offer the check box; after: true only when it was offered and checked.
  void SetReadOnly(bool offer) { FReadOnly = offer; }
  bool ReadOnly() const { return FReadOnly; }
  // The first selection of this file is not previewed (the document being saved is open).
  void SetNameNotToPreview(const std::filesystem::path& file) { FNameNotToPreview = file; }
  // The document format the preview reads a file in, from the 1-based type index.
  void SetFormatOfType(std::function<int32_t(int32_t)> format) { FFormatOfType = std::move(format); }
  // Called after the user picked another file type, with its 1-based index.
  void SetOnTypeChange(std::function<void(int32_t)> handler) { FOnTypeChange = std::move(handler); }

  // Runs the dialog; true when the user confirmed.
  bool Execute();

  TFileDialogLayout Layout() const { return FLayout; }
  TFilePreviewPanel& PreviewPanel() const { return *FPreview; }
  QComboBox& FolderList() const { return *FFolderList; }
  QCheckBox& ReadOnlyBox() const { return *FReadOnlyBox; }
  // The folder-history list's choice at index (as a click on it).
  void ChooseHistoryItem(int32_t index);
  void FillFolderHistory();
  // The name box's text, where a type change writes its new name.
  QString FileNameText() const;
  void SetFileNameText(const QString& text);

protected:
  virtual bool IsSaveDialog() const { return false; }
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void done(int result) override;

private:
  void PlaceControls();
  void SizeToSetting();
  void SelectionChanged(const QString& path);
  void FolderChanged(const QString& folder);
  void TypeChanged(const QString& filter);
  void SelectCurrentFolder();
  std::filesystem::path SelectedName() const;
  int32_t PreviewFormat() const;

  bool FLaidOut = false;
  bool FWithPreview = true;
  bool FPictureDialog = false;
  bool FReadOnly = false;
  bool FReadOnlyOffered = false;
  bool FSized = false;
  TFileDialogLayout FLayout = TFileDialogLayout::OpenDocNoPreview;
  TFileList* FHistory = nullptr;
  std::filesystem::path FInitialDir;
  std::filesystem::path FFileName;
  std::vector<std::filesystem::path> FFiles;
  std::filesystem::path FNameNotToPreview;
  std::function<int32_t(int32_t)> FFormatOfType;
  std::function<void(int32_t)> FOnTypeChange;

  TFilePreviewPanel* FPreview;
  QLabel* FFoldersLabel;
  QComboBox* FFolderList;
  QCheckBox* FReadOnlyBox;
};

class TExSaveDialog : public TExOpenDialog {
public:
  explicit TExSaveDialog(QWidget* parent = nullptr);

protected:
  bool IsSaveDialog() const override { return true; }
};

// The main window's type-change handler of a save dialog: the name box takes the file part of
// its name with the extension of the picked type (extensionOfType answers the 1-based index).
void ChangeExtensionOnTypeChange(TExOpenDialog& dialog, std::function<std::string(int32_t)> extensionOfType);

}  // namespace tessarin
