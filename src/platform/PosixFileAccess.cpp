#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
};

}  // namespace

IFileAccess& SystemFileAccess() {
  static TPosixFileAccess access;
  return access;
}

}  // namespace tessarin
