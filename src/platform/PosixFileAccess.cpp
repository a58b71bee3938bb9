#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

class TPosixReplacementFile final : public IReplacementFile {
public:
  TPosixReplacementFile(int fd, std::filesystem::path temporary, std::filesystem::path target)
      : FFd(fd), FTemporary(std::move(temporary)), FTarget(std::move(target)) {}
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
    bool ok = ::fsync(FFd) == 0;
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
  int64_t FSize = 0;
  bool FCommitted = false;
};

// The file a save must replace: a link is followed to the file it names, so that the link
// stays and the file behind it gets the new contents, as writing in place would have done.
std::filesystem::path ResolveTarget(const std::filesystem::path& target) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(target, ec);
  if (ec) return target;
  const std::filesystem::path real = std::filesystem::weakly_canonical(absolute, ec);
  return ec ? absolute : real;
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
      const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        result = ResultOfErrno(errno);
        return nullptr;
      }
      if (exists) {
        // The owner is kept only where the system allows it; the mode always is.
        const int owned = ::fchown(fd, old.st_uid, old.st_gid);
        (void)owned;
        ::fchmod(fd, old.st_mode & 07777);
      }
      result = TFileOpenResult::Ok;
      return std::make_unique<TPosixReplacementFile>(fd, temporary, real);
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
