// SafeCopies.h — the periodic copy that lets an unsaved document survive a crash: written into
// the private temporary folder while the document is modified, refreshed only when it changed,
// and deleted after the document is saved.
#pragma once
#include <filesystem>
#include <memory>

namespace tessarin {

class IFile;
class TDoc;

// The safe copy of one document, held beside it by whoever keeps the document open.
class TSafeCopy {
public:
  TSafeCopy() = default;
  TSafeCopy(const TSafeCopy&) = delete;
  TSafeCopy& operator=(const TSafeCopy&) = delete;
  ~TSafeCopy();

  bool Exists() const { return FExists; }
  const std::filesystem::path& FileName() const { return FFileName; }

  // Writes the safe copy when one is due: the document changed since its last safe copy, it is
  // modified or has a safe copy already, and it is not the Vizari Veva. An encrypted document
  // with a key is written encrypted, every other one as RTF; the copy records the document's own
  // name and format. A refresh replaces the old copy only once the new one is complete, so a
  // failed refresh keeps the last good copy. True when a copy was written now.
  bool Save(TDoc& doc);
  // After the document was saved: the safe copy is deleted and forgotten.
  void Discard(TDoc& doc);
  // A document restored from a safe copy takes it over.
  void TakeOver(TDoc& doc, const std::filesystem::path& file);

private:
  void Lock();

  std::filesystem::path FFileName;
  std::unique_ptr<IFile> FLock;
  bool FExists = false;
  bool FInProgress = false;
};

}  // namespace tessarin
