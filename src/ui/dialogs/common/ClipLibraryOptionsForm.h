// ClipLibraryOptionsForm.h — the "Clip Library Options" dialog: where the clip library's folder
// is (opened in the desktop's file manager on request) and whether clip names typed in a document
// are replaced by their clips. The switch takes effect at once; the dialog has only Close.
#pragma once
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <functional>

#include "controls/FormBases.h"

namespace tessarin {

// Bit of the clip library's option flags: clip names are replaced as they are typed.
constexpr uint8_t ReplaceClipNamesFlag = 0x4;

class TOrganizeClipLibForm : public TFormEx {
  Q_OBJECT
public:
  // openFolder shows a folder in the desktop's file manager; by default the desktop's handler.
  explicit TOrganizeClipLibForm(std::function<void(const std::filesystem::path&)> openFolder = {},
                                QWidget* parent = nullptr);

  QLineEdit* LocatEdt;
  QPushButton* ViewBtn;
  QCheckBox* RplcChkBx;
  QPushButton* CloseBtn;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void ViewFldrBtnClick();

  std::function<void(const std::filesystem::path&)> FOpenFolder;
};

// Runs the dialog; afterwards the clip library is read again (rescan is the caller's hook).
void ShowClipLibraryOptions(const std::function<void()>& rescan, QWidget* parent = nullptr);

}  // namespace tessarin
