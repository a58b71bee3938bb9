// ClipLibOptionsForm.h — the Clip Library Options dialog: where the clip library lives, a button
// that opens that folder on the desktop, and the switch for replacing clip names as they are
// typed, which takes effect at once.
#pragma once
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <functional>

#include "controls/FormBases.h"

namespace tessarin {

struct TClipLibOptionsHooks {
  // Opens a folder on the desktop; false when nothing could show it. Empty: the desktop's own.
  std::function<bool(const std::filesystem::path& folder)> OpenFolder;
};

class TClipLibOptionsForm final : public TFormEx {
public:
  explicit TClipLibOptionsForm(TClipLibOptionsHooks hooks = {}, QWidget* parent = nullptr);

  // Creates the folder with its parents when missing and opens it.
  void ViewFolder();

  QLineEdit* LocatEdt;
  QPushButton* ViewFldrBtn;
  QCheckBox* RplcChkBx;
  QPushButton* CloseBtn;

private:
  TClipLibOptionsHooks FHooks;
};

// Runs the dialog on the options' clip library settings.
void ShowClipLibraryOptions(QWidget* parent, TClipLibOptionsHooks hooks = {});

}  // namespace tessarin
