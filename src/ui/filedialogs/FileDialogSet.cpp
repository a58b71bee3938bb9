/*
 * Builds the main window's nine file dialogs once, and runs two of them for the save commands and
 * for Open Document. Filters, start types and extensions are tied together by 1-based position, so
 * a type added to a filter shifts the constants and tables that count on it. The dialogs keep
 * their state between runs: RunSaveDialog therefore sets title, type, extension and name anew each
 * time, while RunOpenDialog sets only the read-only offer and lets the type carry over.
 */
#include "ui/filedialogs/FileDialogSet.h"

#include <array>
#include <string_view>

#include "ui/mainwindow/FileKinds.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

// Description and pattern alternate between the bars. The seven types stand in the order by which
// SavePictureExtension numbers them, so the two must change together.
constexpr std::string_view PictureTypes =
    "Windows Bitmaps (*.bmp)|*.bmp|Enhanced Metafile (*.emf)|*.emf|Windows Metafile (*.wmf)|*.wmf|JPEG File "
    "Interchange Format (*.jpg;*.jpeg)|*.jpg;*.jpeg|CompuServe GIF (*.gif)|*.gif|Portable Network Graphics "
    "(*.png)|*.png|Tag Image File Format (*.tif;*.tiff)|*.tif;*.tiff";
// Starts with a bar because the constructor appends it straight to PictureTypes; without it the
// TIFF pattern and the next description would run together.
constexpr std::string_view MorePictureTypes =
    "|Kodak Photo CD (*.pcd)|*.pcd|Zsoft Paint Brush (*.pcx)|*.pcx|Truevision Targa (*.tga)|*.tga|All Picture "
    "Types|*.bmp;*.emf;*.wmf;*.jpg;*.jpeg;*.gif;*.png;*.tif;*.tiff;*.pcd;*.pcx;*.tga|All Files (*.*)|*.*";
constexpr std::string_view ProjectTypes = "Tessarin Document Project (*.tdpr)|*.tdpr";
// The types the open dialogs start on until the settings name others: every type they read.
constexpr int32_t AllDocumentTypes = 8;
// Seven types from PictureTypes, then pcd, pcx and tga, make All Picture Types the eleventh; a
// type inserted before it moves this number.
constexpr int32_t AllPictureTypes = 11;

template <typename T>
std::unique_ptr<T> MakeDialog(QWidget* owner, TFileList* history, const std::string& ext, std::string_view filter,
                              const std::u16string& title) {
  auto dialog = std::make_unique<T>(owner);
  dialog->SetFolderHistory(history);
  dialog->SetDefaultExt(ext);
  dialog->SetFilter(filter);
  // SaveAsDlg is made with an empty title, since RunSaveDialog gives it one at every run.
  if (!title.empty()) dialog->SetTitle(title);
  return dialog;
}

}  // namespace

std::string SavePictureExtension(int32_t index) {
  static constexpr std::array<std::string_view, 10> extensions = {"bmp", "emf", "wmf", "jpg", "gif",
                                                                  "png", "tif", "pcd", "pcx", "tga"};
  // Type 4 reads element 3, "jpg"; 0 and 11 return an empty string instead of reading outside the
  // array.
  if (index < 1 || index > int32_t(extensions.size())) return {};
  return std::string(extensions[size_t(index - 1)]);
}

TFileDialogSet::TFileDialogSet(QWidget* owner, const TFileDialogFolders& folders) {
  OpenDocDlg = MakeDialog<TExOpenDialog>(owner, folders.Open, "rtf", OpenDocumentFilter(), u"Open Document");
  OpenDocDlg->SetMultiSelect(true);
  OpenDocDlg->SetFilterIndex(AllDocumentTypes);
  OpenDocProjectDlg = MakeDialog<TExOpenDialog>(owner, folders.Open, "tdpr", ProjectTypes, u"Open Document Project");
  OpenDocProjectDlg->SetMultiSelect(true);
  OpenPicDlg = MakeDialog<TExOpenDialog>(owner, folders.Pictures, "",
                                         std::string(PictureTypes) + std::string(MorePictureTypes), u"Open Picture");
  OpenPicDlg->SetMultiSelect(true);
  OpenPicDlg->SetPictureDialog(true);
  OpenPicDlg->SetFilterIndex(AllPictureTypes);

  SaveAsDlg = MakeDialog<TExSaveDialog>(owner, folders.Save, "rtf", SaveDocumentFilter(), u"");
  ChangeExtensionOnTypeChange(*SaveAsDlg,
                              [](int32_t index) { return SaveFormatExtension(FormatOfSaveFilterIndex(index)); });
  SavePictDlg = MakeDialog<TExSaveDialog>(owner, folders.Pictures, "bmp", PictureTypes, u"Save Picture As");
  SavePictDlg->SetPictureDialog(true);
  ChangeExtensionOnTypeChange(*SavePictDlg, SavePictureExtension);
  SaveAsZipDlg = MakeDialog<TExSaveDialog>(owner, folders.Save, "zip", "Zip Files (*.zip)|*.zip|",
                                           u"Save Document(s) As Zip...");
  SaveAsWebDlg = MakeDialog<TExSaveDialog>(owner, folders.Save, "htm", "Web Page (*.htm; *.html)|*.htm;*.html",
                                           u"Save Document As Web Page...");
  SaveAsEbookDlg =
      MakeDialog<TExSaveDialog>(owner, folders.Save, "epub", "eBook (*.epub)|*.epub", u"Save Document As eBook...");
  SaveDocProjectDlg =
      MakeDialog<TExSaveDialog>(owner, folders.Save, "tdpr", ProjectTypes, u"Save Document Project As...");
  // The casts give the braced list one element type, the base class; the pointers are only
  // borrowed, and the set's members keep the ownership.
  for (TExOpenDialog* dialog : {static_cast<TExOpenDialog*>(SaveAsZipDlg.get()), static_cast<TExOpenDialog*>(SaveAsWebDlg.get()),
                                static_cast<TExOpenDialog*>(SaveAsEbookDlg.get()), OpenDocProjectDlg.get(),
                                static_cast<TExOpenDialog*>(SaveDocProjectDlg.get())})
    dialog->SetWithPreview(false);
}

TFileDialogSet::~TFileDialogSet() = default;

bool TFileDialogSet::RunSaveDialog(ISaveCommandHost::TSaveDialog& request) {
  TExSaveDialog& dialog = *SaveAsDlg;
  dialog.SetTitle(request.Title.empty() ? u"Save Document As" : request.Title);
  // A format that is only read has no type in the list: its position would name another
  // format's type. The first type is offered instead, and the name follows it.
  const bool writable = CanSaveFormat(request.Format);
  const int32_t index = writable ? SaveFilterIndexOfFormat(request.Format) : 1;
  // Taken from the index, not from request.Format, so that type, default extension and name agree
  // when the first type stands in.
  const std::string ext = SaveFormatExtension(FormatOfSaveFilterIndex(index));
  dialog.SetFilterIndex(index);
  dialog.SetDefaultExt(ext);
  fs::path name = request.FileName;
  // An empty name stays empty; replacing its extension would make a name of nothing but the
  // extension.
  if (!writable && name.has_filename()) name.replace_extension(ext);
  dialog.SetFileName(name);
  // Gets the document's own name, not the one whose extension was just changed.
  dialog.SetNameNotToPreview(request.FileName);
  // A cancelled dialog leaves the request as it came.
  if (!dialog.Execute()) return false;
  request.FileName = dialog.FileName();
  request.Format = FormatOfSaveFilterIndex(dialog.FilterIndex());
  return true;
}

bool TFileDialogSet::RunOpenDialog(std::vector<fs::path>& files, bool& readOnly, int32_t& filterIndex) {
  TExOpenDialog& dialog = *OpenDocDlg;
  dialog.SetReadOnly(readOnly);
  const bool confirmed = dialog.Execute();
  // Written back after a cancel too, unlike the files and the type, which keep the caller's values
  // then.
  readOnly = dialog.ReadOnly();
  if (confirmed) {
    files = dialog.Files();
    filterIndex = dialog.FilterIndex();
  }
  return confirmed;
}

}  // namespace tessarin
