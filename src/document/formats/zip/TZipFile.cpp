/*
 * Packs files from disk into one archive that appears under its final name only when complete.
 * Open creates a temporary file behind a sink and a writer on top of it, AddFile feeds the writer
 * one file at a time, and Close finishes the directory and renames the file into place. A failure
 * along the way sets FFailed, which makes Close drop the temporary file instead. Discard is the
 * common way out for Open, Close and the destructor.
 */
#include "document/formats/zip/TZipFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "document/io/IMessageBoxes.h"
#include "foundation/Errors.h"
#include "foundation/Paths.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

constexpr size_t ZipReadBlock = 16384;

// Closes the descriptor however the read ends.
struct TZipSource {
  int Fd = -1;
  ~TZipSource() {
    if (Fd >= 0) ::close(Fd);
  }
};

// Characters a member name cannot hold although a file name here may: readers elsewhere take
// them for folders or drives.
std::string ArchiveSafeName(std::string_view name) {
  // Slashes stay, so the folders in a name survive: "docs/a:b" becomes "docs/a_b".
  std::string safe(name);
  for (char& c : safe)
    if (c == '\\' || c == ':' || (static_cast<unsigned char>(c) < 0x20)) c = '_';
  return safe;
}

}  // namespace

// The archive's bytes go to a new file beside the target, which replaces the target once the
// archive is complete.
class TZipFile::TFileSink final : public IZipSink {
public:
  explicit TFileSink(const fs::path& target) : FTarget(target) {
    // mkstemp replaces the six X in the buffer itself. Keeping the file in the target's folder
    // lets the later rename work within one file system.
    std::string pattern = target.string() + ".XXXXXX";
    FFd = ::mkstemp(pattern.data());
    if (FFd >= 0) FTemporary = pattern;
  }
  ~TFileSink() override { Discard(); }
  bool IsOpen() const { return FFd >= 0; }
  void Write(const uint8_t* data, size_t count) override {
    size_t written = 0;
    while (written < count) {
      const ssize_t n = ::write(FFd, data + written, count - written);
      // An interrupted write is repeated; a short one goes on from where it stopped.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw TFileError(TFileError::Kind::Write, FTarget);
      written += size_t(n);
    }
  }
  bool Commit() {
    // An archive is an ordinary file of its user: not the owner-only mode of a temporary one.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a umask of 022 the mode becomes 0644.
    bool ok = ::fchmod(FFd, 0666 & ~mask) == 0;
    // The data is flushed before the rename, so that the target's name does not come to stand for
    // contents not yet on disk. The call stands left of ok so that it runs even after a failed
    // fchmod.
    ok = ::fsync(FFd) == 0 && ok;
    // The exchange leaves -1 behind, which keeps Discard from closing the descriptor a second
    // time.
    ok = ::close(std::exchange(FFd, -1)) == 0 && ok;
    ok = ok && ::rename(FTemporary.c_str(), FTarget.c_str()) == 0;
    // Once renamed, the temporary name must be forgotten; after a failure it stays, for Discard to
    // unlink.
    if (ok) FTemporary.clear();
    return ok;
  }
  void Discard() {
    if (FFd >= 0) ::close(std::exchange(FFd, -1));
    if (!FTemporary.empty()) ::unlink(FTemporary.c_str());
    FTemporary.clear();
  }

private:
  fs::path FTarget;
  fs::path FTemporary;
  int FFd = -1;
};

std::string NumberedZipName(std::string_view name, int32_t number) {
  const size_t slash = name.rfind('/');
  const size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  size_t dot = name.rfind('.');
  // A leading dot starts a hidden file's name, not its extension.
  if (dot == std::string_view::npos || dot <= start) dot = name.size();
  // "docs/a.txt" with 2 gives "docs/a (2).txt". In "v1.0/readme" the dot lies in the folder, so
  // the number goes at the end: "v1.0/readme (2)".
  return std::string(name.substr(0, dot)) + " (" + std::to_string(number) + ")" + std::string(name.substr(dot));
}

TZipFile::TZipFile(IZipProgress* progress) : FProgress(progress) {}

TZipFile::~TZipFile() { Discard(); }

void TZipFile::Discard() {
  // The writer was built on the sink, so it goes first.
  FWriter.reset();
  if (FSink) FSink->Discard();
  FSink.reset();
}

bool TZipFile::Open(const fs::path& zipFile) {
  Discard();
  FFailed = false;
  FNames.clear();
  FTarget = zipFile;
  auto sink = std::make_unique<TFileSink>(zipFile);
  if (!sink->IsOpen()) return false;
  FSink = std::move(sink);
  FWriter = std::make_unique<TZipWriter>(*FSink);
  return true;
}

std::string TZipFile::FreeName(std::string_view name) const {
  const auto taken = [&](const std::string& candidate) {
    // Readers look names up without regard to case: "A.txt" would hide "a.txt".
    return std::any_of(FNames.begin(), FNames.end(), [&](const std::string& n) { return IsSameText(n, candidate); });
  };
  std::string free(name);
  // Numbers the original name each time, giving "a (3).txt" and not "a (2) (3).txt".
  for (int32_t number = 2; taken(free); ++number) free = NumberedZipName(name, number);
  return free;
}

bool TZipFile::AddFile(const fs::path& file, std::string_view nameInArchive) {
  if (!FWriter) return false;
  TZipSource source{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
  struct stat info{};
  // Checked on the open descriptor, so the answer concerns the very file that is read. Opening a
  // folder for reading can succeed, which is why the type is tested too.
  if (source.Fd < 0 || ::fstat(source.Fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    RequireMessageBoxes().ShowMessageBox(Say("Cannot open file \"%s\".", {file.string()}), MessageKind::Error,
                                         MessageButtons::Ok);
    FFailed = true;
    return false;
  }
  // Cleaned before the search for a free name, because cleaning can make two names alike: "a:b"
  // and "a_b".
  const std::string name = FreeName(ArchiveSafeName(nameInArchive));
  if (FProgress) FProgress->BeginProgress(int64_t(info.st_size), Say("Zipping file \"%s\" ...", {name}));
  bool ok = true;
  std::string data;
  try {
    std::string block(ZipReadBlock, '\0');
    for (;;) {
      const ssize_t n = ::read(source.Fd, block.data(), block.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ok = false;
      if (n <= 0) break;
      data.append(block.data(), size_t(n));
      if (FProgress) FProgress->SetProgress(int64_t(data.size()));
    }
    // The member is added after the whole file has been read into memory, so a read error part-way
    // puts nothing of it into the archive.
    if (ok) FWriter->Add(name, data, TZipMethod::Deflated, ZipTimeOf(int64_t(info.st_mtime)));
  } catch (...) {
    FFailed = true;
    if (FProgress) FProgress->EndProgress(false);
    throw;
  }
  if (ok) {
    // Recorded only now, so a file that failed does not use up its name.
    FNames.push_back(name);
  } else {
    FFailed = true;
  }
  if (FProgress) FProgress->EndProgress(ok);
  return ok;
}

bool TZipFile::Close() {
  if (!FWriter) return false;
  bool ok = !FFailed;
  if (ok) {
    try {
      FWriter->Finish();
      ok = FSink->Commit();
    } catch (const std::exception&) {
      ok = false;
    }
  }
  // After a successful Commit nothing is left to unlink, and this merely frees the writer and
  // sink; otherwise it removes the temporary file.
  Discard();
  if (!ok) FFailed = true;
  return ok;
}

}  // namespace tessarin
