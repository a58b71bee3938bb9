// BatchConversionForm.h — the Batch Conversion dialog: which document types, from which folder
// (and its subfolders), into which format and folder. The dialog is made once and kept; the
// conversion runs after it closes, with progress in the status bar.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <filesystem>
#include <functional>
#include <vector>

#include "controls/FormBases.h"
#include "document/io/BatchConversion.h"

namespace tessarin {

class TBatConvForm final : public TStdDlgForm {
  Q_OBJECT
public:
  static constexpr int32_t HelpContext = 37620;
  explicit TBatConvForm(QWidget* parent = nullptr);

  // Folders that no longer exist go back to the defaults; the choices stay for the run.
  void Prepare();
  void DlgButtonClick(QObject* sender) override;
  // The list of source files the OK button collected.
  const std::vector<std::filesystem::path>& SourceFiles() const { return FFiles; }
  std::filesystem::path SourceFolder() const;
  std::filesystem::path DestFolder() const;
  const TBatchTarget& Target() const;

  std::array<QCheckBox*, 6> TypeChkBxs{};
  QLineEdit* SrcPathEdt;
  QPushButton* SrcBtn;
  QCheckBox* SubFoldChkBx;
  QComboBox* DestFmtCmbBx;
  QLineEdit* DestPathEdt;
  QPushButton* DestBtn;

private:
  std::vector<std::filesystem::path> FFiles;
};

// What the command needs of the program around the run.
struct TBatchConversionHooks {
  QWidget* Parent = nullptr;
  std::function<void(const std::u16string&)> Progress;
  std::function<void()> Finished;  // the status bar cleared, the main window refreshed
  TBatchHooks Run;
};
// Shows the dialog (made on first use) and converts; false when the user cancelled.
bool RunBatchConversionCommand(const TBatchConversionHooks& hooks);
void FreeBatConvForm();

}  // namespace tessarin
