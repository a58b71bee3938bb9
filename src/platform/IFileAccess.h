// IFileAccess.h — the file layer of document storage: opening existing files with the sharing
// the storage code relies on, positioned reads, copies and deletion. The engine reaches files
// through it, so tests can inject a layer that is locked, denies access or fails on purpose.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>

namespace tessarin {

enum class TFileOpenResult : uint8_t {
  Ok,
  NotFound,
  SharingViolation,  // another holder keeps the file in a way this open cannot share
  AccessDenied,      // no permission for the access asked, or a read-only medium
  Failed,
};

// Both modes let other holders read the file. ReadWrite keeps every other writer out, and
// is refused while another holder has the file open in either mode, since a reader here does
// not let writers in either. Read is refused only while someone holds it in ReadWrite mode.
enum class TFileAccessMode : uint8_t { Read, ReadWrite };

// An open file; closing it (destroying the object) gives up its share.
class IFile {
public:
  virtual ~IFile() = default;
  // -1 when the size cannot be learnt.
  virtual int64_t Size() = 0;
  // Up to count bytes from the position; the number read, fewer only at the end of the file,
  // or -1 on a read error.
  virtual int64_t ReadAt(int64_t position, void* buffer, int64_t count) = 0;
};

// The new contents of a file, written beside it and put in its place only when complete, so
// that a failed or cancelled save never leaves the old file changed. Destroying it before a
// successful Commit removes what was written and leaves the target as it was.
class IReplacementFile {
public:
  virtual ~IReplacementFile() = default;
  // Appends all count bytes; false when they could not all be written (a full disk).
  virtual bool Write(const void* data, int64_t count) = 0;
  // Forces the bytes to the medium, closes the file and moves it over the target, keeping the
  // target's permissions; false when any step failed, the target being untouched then.
  virtual bool Commit() = 0;
};

class IFileAccess {
public:
  virtual ~IFileAccess() = default;
  // An existing file, or nullptr with the reason in result.
  virtual std::unique_ptr<IFile> Open(const std::filesystem::path& file, TFileAccessMode mode,
                                      TFileOpenResult& result) = 0;
  // Copies the source's bytes into target, a file the caller made and owns (normally an empty
  // file created exclusively in the private temporary folder); a link at target is refused,
  // never followed. The source is read whatever its other holders' shares are. False when the
  // copy is not complete.
  virtual bool CopyInto(const std::filesystem::path& source, const std::filesystem::path& target) = 0;
  virtual bool Delete(const std::filesystem::path& file) = 0;
  // A replacement for target (which need not exist yet), or nullptr with the reason in result.
  // The bytes go to a file created exclusively under a name nobody can guess in the target's
  // own folder (the folder of the file a link at target points to), so the final move never
  // crosses file systems. Layers that cannot write refuse.
  virtual std::unique_ptr<IReplacementFile> CreateReplacement(const std::filesystem::path& target,
                                                              TFileOpenResult& result) {
    (void)target;
    result = TFileOpenResult::AccessDenied;
    return nullptr;
  }
};

// The system's own files, through POSIX calls; sharing is kept among the holders that use this
// layer by open-file-description locks on the whole file.
IFileAccess& SystemFileAccess();

}  // namespace tessarin
