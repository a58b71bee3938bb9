// PictureDialogHost.h — the main window's save-picture dialog behind the picture commands: the
// dialog keeps its file name, type and title between runs, as the commands expect of it.
#pragma once
#include <functional>

#include "document/io/PictureExport.h"

namespace tessarin {

class TFileDialogSet;

class TPictureDialogHost final : public IPictureSaveHost {
public:
  // The dialog set is looked up at each call: the main window makes it later and frees it
  // earlier than the commands' executors. Without one the dialog is not available.
  explicit TPictureDialogHost(std::function<TFileDialogSet*()> dialogs) : FDialogs(std::move(dialogs)) {}

  TPictureDialogState PictureDialog() override;
  void SetPictureDialog(const TPictureDialogState& state) override;
  bool RunPictureDialog() override;
  std::filesystem::path PicturesFolder() override;

private:
  TFileDialogSet& Dialogs();

  std::function<TFileDialogSet*()> FDialogs;
};

}  // namespace tessarin
