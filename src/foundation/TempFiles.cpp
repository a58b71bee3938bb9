#include "foundation/TempFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <vector>

#include "foundation/Errors.h"
#include "foundation/Paths.h"
#include "platform/ISystemFolders.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view RunFolderPrefix = "Tessarin-";
// A run's folder that nobody holds is taken for stale only when it is older than this, so that
// the folder of a run that is just starting, made but not yet held, is left alone.
constexpr std::chrono::seconds StartingRunGrace{60};

struct TTempState {
  std::optional<fs::path> Folder;
  uint32_t Counter = 0;
  // The folder opened and locked for as long as this run uses it: the lock tells later runs
  // that it is alive, and goes with the process however it ends.
  int RunLock = -1;
};

TTempState& State() {
  static TTempState state;
  return state;
}

void ReleaseRunLock(TTempState& state) {
  if (state.RunLock >= 0) ::close(state.RunLock);
  state.RunLock = -1;
}

// The folder of a run: a real folder of this user that only this user may enter.
bool IsOwnRunFolder(const fs::path& path, struct stat& info) {
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
         (info.st_mode & 077) == 0;
}

// Takes the lock of a run's folder; -1 when it cannot be opened or another run holds it.
int LockRunFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A run that crashed or was killed left its folder behind. What it made for itself ("~Tes"
// entries) goes; its safe copies stay for the restore offered at start, and so do the files it
// handed to other programs. The folder goes once nothing is left in it.
void RemoveStaleRunFolders(const fs::path& base, const fs::path& own) {
  std::error_code ec;
  std::vector<fs::path> candidates;
  for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path path = it->path();
    if (path.filename().string().starts_with(RunFolderPrefix) && path != own) candidates.push_back(path);
  }
  const auto now = std::chrono::system_clock::now();
  for (const fs::path& folder : candidates) {
    struct stat info{};
    if (!IsOwnRunFolder(folder, info)) continue;
    if (now - std::chrono::system_clock::from_time_t(info.st_mtime) < StartingRunGrace) continue;
    const int lock = LockRunFolder(folder);
    if (lock < 0) continue;
    std::vector<fs::directory_entry> leftovers;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      const bool safeCopy = it->path().extension() == ".tsq" || it->path().extension() == ".TSQ";
      if (name.starts_with("~Tes") && !(safeCopy && it->is_regular_file(ec))) leftovers.push_back(*it);
    }
    for (const auto& entry : leftovers) {
      if (entry.symlink_status(ec).type() == fs::file_type::directory) {
        DeleteFolderTree(entry.path());
      } else {
        fs::remove(entry.path(), ec);
      }
    }
    if (IsFolderEmpty(folder)) fs::remove(folder, ec);
    ::close(lock);
  }
}

std::optional<fs::path> MakePrivateFolder(const fs::path& base) {
  if (base.empty() || !ForceDirectories(base)) return std::nullopt;
  std::string pattern = (base / (std::string(RunFolderPrefix) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return std::nullopt;
  const fs::path folder(pattern);
  TTempState& state = State();
  ReleaseRunLock(state);
  state.RunLock = LockRunFolder(folder);
  RemoveStaleRunFolders(base, folder);
  return WithTrailingSeparator(folder);
}

fs::path MakeNumberedFile(std::string_view prefix, std::string_view extension) {
  const fs::path folder = GetTempFolder();
  for (;;) {
    const fs::path name = folder / (std::string(prefix) + std::to_string(State().Counter++) + std::string(extension));
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    if (errno != EEXIST) throw TFileError(TFileError::Kind::Create, name);
  }
}

std::string CurrentTimeText() {
  const time_t now = ::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

}  // namespace

fs::path GetTempFolder() {
  TTempState& state = State();
  if (state.Folder) return *state.Folder;
  const fs::path base =
      PortableMode() ? GetSpecialFolder(3) / "Temp" : NormalizeShellPath(SystemFolders().TempRoot());
  std::optional<fs::path> folder = MakePrivateFolder(base);
  if (!folder) folder = MakePrivateFolder(SystemFolders().DocumentsFolder());
  if (!folder) throw TFileError(TFileError::Kind::Create, base);
  state.Folder = folder;
  return *folder;
}

fs::path MakeTempFileName(std::string_view extension) { return MakeNumberedFile("~Tes", extension); }

fs::path MakeTempFileNameNoTilde(std::string_view extension) { return MakeNumberedFile("Tes", extension); }

fs::path MakeTempFileNameOfKind(int32_t kind) {
  static constexpr std::string_view Extensions[] = {".tmp", ".tsq", ".rtf", ".bmp"};
  if (kind < 0 || kind > 3) throw std::invalid_argument("temporary file kind " + std::to_string(kind));
  return MakeTempFileName(Extensions[kind]);
}

fs::path MakeTempFolder() {
  const fs::path folder = GetTempFolder();
  for (uint32_t n = 0;; ++n) {
    const fs::path name = folder / ("~Tes" + std::to_string(n));
    if (::mkdir(name.c_str(), 0700) == 0) return name;
    if (errno != EEXIST) throw TFileError(TFileError::Kind::Create, name);
  }
}

// The folder belongs to this run alone, so unlike a shared temporary folder there is no other
// instance whose files could be taken away here.
void CleanUpTempFiles() {
  TTempState& state = State();
  if (!state.Folder) return;
  const fs::path folder = *state.Folder;
  std::vector<fs::directory_entry> ours;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().starts_with("~Tes")) ours.push_back(*it);
  }
  for (const auto& entry : ours) {
    if (entry.symlink_status(ec).type() == fs::file_type::directory) {
      DeleteFolderTree(entry.path());
    } else {
      fs::remove(entry.path(), ec);
    }
  }
  fs::remove(folder / "Tessarin Word Processor Setup.exe", ec);
  if (IsFolderEmpty(folder)) fs::remove(folder, ec);
  ReleaseRunLock(state);
  state = TTempState();
}

std::string NewGuidString() {
  uint8_t bytes[16];
  if (::getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes)) return CurrentTimeText();
  bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40);  // version 4: random
  bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);  // the variant of RFC 4122
  std::string text;
  char digits[3];
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
    text += digits;
  }
  return text;
}

void ResetTempFiles() {
  ReleaseRunLock(State());
  State() = TTempState();
}

}  // namespace tessarin
