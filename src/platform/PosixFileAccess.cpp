#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/IFileAccess.h"

namespace tessarin {

namespace {

TFileOpenResult ResultOfErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return TFileOpenResult::NotFound;
    case EACCES:
    case EPERM:
    case EROFS: return TFileOpenResult::AccessDenied;
    case EAGAIN:
    case EBUSY:
    case ETXTBSY: return TFileOpenResult::SharingViolation;
    default: return TFileOpenResult::Failed;
  }
}

class TPosixFile final : public IFile {
public:
  explicit TPosixFile(int fd) : FFd(fd) {}
  TPosixFile(const TPosixFile&) = delete;
  TPosixFile& operator=(const TPosixFile&) = delete;
  ~TPosixFile() override { ::close(FFd); }

  int64_t Size() override {
    struct stat info {};
    if (::fstat(FFd, &info) != 0) return -1;
    return int64_t(info.st_size);
  }

  int64_t ReadAt(int64_t position, void* buffer, int64_t count) override {
    if (position < 0 || count < 0) return -1;
    auto* out = static_cast<char*>(buffer);
    int64_t done = 0;
    while (done < count) {
      const ssize_t got = ::pread(FFd, out + done, size_t(count - done), off_t(position + done));
      if (got < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      if (got == 0) break;
      done += got;
    }
    return done;
  }

private:
  int FFd;
};

// Sharing as the storage code expects it, among the holders that use this layer: a writer
// holds a write lock on the whole file, a reader a read lock. OFD locks belong to the open
// file, so two opens within one process exclude each other as two programs would.
bool TakeShareLock(int fd, TFileAccessMode mode) {
  struct flock lock {};
  lock.l_type = mode == TFileAccessMode::ReadWrite ? F_WRLCK : F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool WriteAll(int fd, const char* data, int64_t count) {
  while (count > 0) {
    const ssize_t put = ::write(fd, data, size_t(count));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    count -= put;
  }
  return true;
}

// Sixteen random hexadecimal digits: another program cannot guess the name in advance to
// plant a link or a file of its own there.
std::string RandomHex() {
  unsigned char bytes[8] = {};
  size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
  }
  std::string text;
  char pair[3];
  for (unsigned char b : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", b);
    text += pair;
  }
  return text;
}

// Rename is made durable only by syncing the folder that holds both names.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The mode a file created plainly would get: 0666 less the process's umask, read where the
// system shows it, because asking umask() for it changes it for every thread meanwhile.
mode_t NewFileMode() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) != 0) continue;
    try {
      return mode_t(0666 & ~std::stoul(line.substr(6), nullptr, 8));
    } catch (const std::exception&) {
      break;
    }
  }
  return 0644;
}

// The replacement is created readable by its owner only and gets the target's owner and mode
// only when its content is complete, just before it takes the target's place: nobody else can
// open it meanwhile and read the new content of a private document.
class TPosixReplacementFile final : public IReplacementFile {
public:
  struct TFinalOwnership {
    bool KeepOwner = false;  // the target existed: its owner and group
    uid_t Owner = 0;
    gid_t Group = 0;
    mode_t Mode = 0644;
  };

  TPosixReplacementFile(int fd, std::filesystem::path temporary, std::filesystem::path target,
                        TFinalOwnership ownership)
      : FFd(fd), FTemporary(std::move(temporary)), FTarget(std::move(target)), FOwnership(ownership) {}
  TPosixReplacementFile(const TPosixReplacementFile&) = delete;
  TPosixReplacementFile& operator=(const TPosixReplacementFile&) = delete;
  ~TPosixReplacementFile() override {
    if (FFd >= 0) ::close(FFd);
    if (!FCommitted) ::unlink(FTemporary.c_str());
  }

  // All or nothing: a part written before a failure is cut off again, so that a retried write
  // does not repeat it.
  bool Write(const void* data, int64_t count) override {
    if (FFd < 0 || count < 0) return false;
    if (WriteAll(FFd, static_cast<const char*>(data), count)) {
      FSize += count;
      return true;
    }
    if (::ftruncate(FFd, off_t(FSize)) != 0 || ::lseek(FFd, off_t(FSize), SEEK_SET) < 0) {
      ::close(FFd);
      FFd = -1;
    }
    return false;
  }

  bool Commit() override {
    if (FFd < 0 || FCommitted) return false;
    if (FOwnership.KeepOwner) {
      // The owner is kept only where the system allows it; the mode always is. The owner goes
      // first, as changing it may clear the set-id bits of the mode.
      const int owned = ::fchown(FFd, FOwnership.Owner, FOwnership.Group);
      (void)owned;
    }
    bool ok = ::fchmod(FFd, FOwnership.Mode) == 0;
    ok = ::fsync(FFd) == 0 && ok;
    ok = ::close(FFd) == 0 && ok;
    FFd = -1;
    if (!ok || ::rename(FTemporary.c_str(), FTarget.c_str()) != 0) return false;
    FCommitted = true;
    SyncFolder(FTarget.parent_path());
    return true;
  }

private:
  int FFd;
  std::filesystem::path FTemporary;
  std::filesystem::path FTarget;
  TFinalOwnership FOwnership;
  int64_t FSize = 0;
  bool FCommitted = false;
};

// The file a save must replace: a link is followed to the file it names, so that the link
// stays and the file behind it gets the new contents, as writing in place would have done. A
// link whose file does not exist yet is followed too: the save creates that file. Empty when
// the links go round in a circle or further than the system itself would follow them.
std::filesystem::path ResolveTarget(const std::filesystem::path& target) {
  namespace fs = std::filesystem;
  constexpr int MaxLinks = 40;
  std::error_code ec;
  fs::path path = fs::absolute(target, ec);
  if (ec) return target;
  for (int hops = 0;; ++hops) {
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || status.type() != fs::file_type::symlink) break;
    if (hops == MaxLinks) return {};
    const fs::path next = fs::read_symlink(path, ec);
    if (ec) return {};
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  const fs::path real = fs::weakly_canonical(path, ec);
  return ec ? path : real;
}

class TPosixFileAccess final : public IFileAccess {
public:
  std::unique_ptr<IFile> Open(const std::filesystem::path& file, TFileAccessMode mode,
                              TFileOpenResult& result) override {
    const int flags = (mode == TFileAccessMode::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    const int fd = ::open(file.c_str(), flags);
    if (fd < 0) {
      result = ResultOfErrno(errno);
      return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      result = TFileOpenResult::Failed;
      return nullptr;
    }
    if (!TakeShareLock(fd, mode)) {
      const int error = errno;
      ::close(fd);
      result = error == EAGAIN || error == EACCES ? TFileOpenResult::SharingViolation : TFileOpenResult::Failed;
      return nullptr;
    }
    result = TFileOpenResult::Ok;
    return std::make_unique<TPosixFile>(fd);
  }

  bool CopyInto(const std::filesystem::path& source, const std::filesystem::path& target) override {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const int out = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (out < 0) {
      ::close(in);
      return false;
    }
    bool ok = true;
    std::vector<char> block(1 << 16);
    for (;;) {
      const ssize_t got = ::read(in, block.data(), block.size());
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        ok = got == 0;
        break;
      }
      for (ssize_t done = 0; done < got;) {
        const ssize_t put = ::write(out, block.data() + done, size_t(got - done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
          ok = false;
          break;
        }
        done += put;
      }
      if (!ok) break;
    }
    ::close(in);
    if (::close(out) != 0) ok = false;
    return ok;
  }

  bool Delete(const std::filesystem::path& file) override { return ::unlink(file.c_str()) == 0; }

  std::unique_ptr<IReplacementFile> CreateReplacement(const std::filesystem::path& target,
                                                      TFileOpenResult& result) override {
    const std::filesystem::path real = ResolveTarget(target);
    if (real.empty()) {
      result = TFileOpenResult::Failed;
      return nullptr;
    }
    struct stat old {};
    const bool exists = ::stat(real.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
      result = TFileOpenResult::Failed;
      return nullptr;
    }
    // A file that may not be written is not replaced either, though the folder would allow it.
    if (exists && ::access(real.c_str(), W_OK) != 0) {
      result = ResultOfErrno(errno);
      return nullptr;
    }
    const std::filesystem::path folder = real.parent_path();
    for (int attempt = 0; attempt < 16; ++attempt) {
      const std::filesystem::path temporary = folder / (".~tes" + RandomHex() + ".tmp");
      const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        result = ResultOfErrno(errno);
        return nullptr;
      }
      TPosixReplacementFile::TFinalOwnership ownership;
      if (exists) {
        ownership.KeepOwner = true;
        ownership.Owner = old.st_uid;
        ownership.Group = old.st_gid;
        ownership.Mode = old.st_mode & 07777;
      } else {
        ownership.Mode = NewFileMode();
      }
      result = TFileOpenResult::Ok;
      return std::make_unique<TPosixReplacementFile>(fd, temporary, real, ownership);
    }
    result = TFileOpenResult::Failed;
    return nullptr;
  }
};

}  // namespace

IFileAccess& SystemFileAccess() {
  static TPosixFileAccess access;
  return access;
}

}  // namespace tessarin
