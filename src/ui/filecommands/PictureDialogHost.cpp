/*
 * Carries the picture commands' state to and from the Save Picture As dialog and finds the user's
 * pictures folder. The dialog calls go through Dialogs(), which fetches the set anew each time and
 * throws TNotAvailable when it or its dialog is missing.
 */
#include "ui/filecommands/PictureDialogHost.h"

#include <QStandardPaths>
#include <QString>

#include "foundation/Errors.h"
#include "ui/filedialogs/FileDialogSet.h"

namespace tessarin {

TFileDialogSet& TPictureDialogHost::Dialogs() {
  TFileDialogSet* dialogs = FDialogs ? FDialogs() : nullptr;
  if (!dialogs || !dialogs->SavePictDlg) throw TNotAvailable("Save Picture As dialog");
  return *dialogs;
}

TPictureDialogState TPictureDialogHost::PictureDialog() {
  TExSaveDialog& dialog = *Dialogs().SavePictDlg;
  TPictureDialogState state;
  state.FileName = dialog.FileName();
  state.Title = dialog.windowTitle().toStdU16String();
  state.FilterIndex = dialog.FilterIndex();
  return state;
}

void TPictureDialogHost::SetPictureDialog(const TPictureDialogState& state) {
  TExSaveDialog& dialog = *Dialogs().SavePictDlg;
  dialog.SetFileName(state.FileName);
  dialog.SetTitle(state.Title);
  dialog.SetFilterIndex(state.FilterIndex);
  // Derived from the filter index, so the two have to be set together.
  dialog.SetDefaultExt(SavePictureExtension(state.FilterIndex));
}

bool TPictureDialogHost::RunPictureDialog() { return Dialogs().SavePictDlg->Execute(); }

std::filesystem::path TPictureDialogHost::PicturesFolder() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // Qt returns an empty string when it cannot determine the location; callers get an empty path.
  return folder.isEmpty() ? std::filesystem::path() : std::filesystem::path(folder.toStdString());
}

}  // namespace tessarin
