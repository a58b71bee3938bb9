// FileDialogSet.h — the main window's file dialogs, made once and kept for the run: documents,
// document projects, pictures, and the zip, web-page and eBook save dialogs (which have no
// preview); and the runs the save commands and the Open command ask for.
#pragma once
#include <filesystem>
#include <memory>
#include <vector>

#include "document/io/SaveCommands.h"
#include "ui/filedialogs/TExFileDialog.h"

class QWidget;

namespace tessarin {

class TFileList;

// The dispatcher's folder histories; each may be nullptr (no history).
struct TFileDialogFolders {
  TFileList* Open = nullptr;
  TFileList* Save = nullptr;
  TFileList* Pictures = nullptr;
};

// The dialogs are children of the owner for their place on the screen, but the set owns them:
// it must go before its owner (as a member of the owner's class does).
class TFileDialogSet {
public:
  TFileDialogSet(QWidget* owner, const TFileDialogFolders& folders);
  TFileDialogSet(const TFileDialogSet&) = delete;
  TFileDialogSet& operator=(const TFileDialogSet&) = delete;
  ~TFileDialogSet();

  // The save commands' dialog: the suggested name and format in, the chosen ones out; the
  // document's own file is not previewed when the dialog opens on it.
  bool RunSaveDialog(ISaveCommandHost::TSaveDialog& request);
  // Open Document; readOnly in: offer the check box, out: it was offered and checked;
  // filterIndex out: the 1-based type the files were chosen under, which the next run starts on.
  bool RunOpenDialog(std::vector<std::filesystem::path>& files, bool& readOnly, int32_t& filterIndex);

  std::unique_ptr<TExOpenDialog> OpenDocDlg;
  std::unique_ptr<TExOpenDialog> OpenDocProjectDlg;
  std::unique_ptr<TExOpenDialog> OpenPicDlg;
  std::unique_ptr<TExSaveDialog> SaveAsDlg;
  std::unique_ptr<TExSaveDialog> SavePictDlg;
  std::unique_ptr<TExSaveDialog> SaveAsZipDlg;
  std::unique_ptr<TExSaveDialog> SaveAsWebDlg;
  std::unique_ptr<TExSaveDialog> SaveAsEbookDlg;
  std::unique_ptr<TExSaveDialog> SaveDocProjectDlg;
};

// The extension of the picture save dialog's 1-based type: bmp, emf, wmf, jpg, gif, png, tif,
// pcd, pcx, tga; empty outside them.
std::string SavePictureExtension(int32_t index);

}  // namespace tessarin
