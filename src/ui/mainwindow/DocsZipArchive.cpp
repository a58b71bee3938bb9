// Documents saved into one ZIP archive, each under its own file name, with the status bar's
// progress while a file is packed.
#include <exception>

#include "document/formats/zip/TZipFile.h"
#include "document/io/IMessageBoxes.h"
#include "document/model/TDoc.h"
#include "foundation/Errors.h"
#include "foundation/Utf8.h"
#include "ui/mainwindow/DocDispatcher.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

// Passes the archive's progress calls on to the dispatcher's windows. It holds only a reference,
// so the windows must outlive it.
class TWindowZipProgress final : public IZipProgress {
public:
  explicit TWindowZipProgress(IDispatcherWindows& windows) : FWindows(windows) {}
  void BeginProgress(int64_t maximum, const std::u16string& text) override { FWindows.BeginProgress(maximum, text); }
  void SetProgress(int64_t position) override { FWindows.SetProgress(position); }
  void EndProgress(bool completed) override { FWindows.EndProgress(completed); }

private:
  IDispatcherWindows& FWindows;
};

void ShowZipError(const std::string& text) {
  RequireMessageBoxes().ShowMessageBox(Utf8ToWide(text), MessageKind::Error, MessageButtons::Ok);
}

}  // namespace

bool TDocDispatcher::SaveDocsAsZip(const std::vector<TDoc*>& docs, const fs::path& zipFile) {
  // Declared before the archive, which keeps a pointer to it: locals are destroyed in reverse
  // order, so the progress object goes last.
  TWindowZipProgress progress(FWindows);
  TZipFile zip(&progress);
  if (!zip.Open(zipFile)) {
    // The TFileError is built only for its text and is not thrown.
    ShowZipError(TFileError(TFileError::Kind::Create, zipFile).what());
    return false;
  }
  std::vector<THandOffFile> files;
  bool ok = SaveDocsToFiles(docs, files);
  try {
    // files[i] belongs to docs[i]. The test of ok skips the loop when saving failed and ends it at
    // the first file that cannot be added.
    for (size_t i = 0; ok && i < files.size(); ++i) {
      const fs::path name = docs[i]->FileName().empty() ? docs[i]->GetDefaultDocName() : docs[i]->FileName();
      // Only the last path component becomes the entry name, so "/home/ann/a.rtf" is stored as
      // "a.rtf".
      ok = zip.AddFile(files[i].File, name.filename().string());
    }
  } catch (const std::exception& error) {
    ShowZipError(error.what());
    ok = false;
  }
  // Reached after a failed save or a caught packing error too, so the temporary files do not stay
  // behind.
  DeleteTempFiles(files);
  if (!ok) return false;
  if (!zip.Close()) {
    ShowZipError(TFileError(TFileError::Kind::Write, zipFile).what());
    return false;
  }
  return true;
}

}  // namespace tessarin
