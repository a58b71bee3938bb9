#include "platform/InstanceChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <system_error>
#include <utility>

namespace tessarin {

namespace fs = std::filesystem;

namespace {

constexpr const char* SocketPrefix = "instance-";

bool IsPrivateFolder(const fs::path& folder, uid_t user) {
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == user && (st.st_mode & 077) == 0;
}

bool IsUsersSocket(const fs::path& path, uid_t user) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return false;
  return S_ISSOCK(st.st_mode) && st.st_uid == user;
}

std::optional<uid_t> PeerUser(int fd) {
  struct ucred cred {};
  socklen_t length = sizeof(cred);
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof(cred)) return std::nullopt;
  return cred.uid;
}

bool FillAddress(const fs::path& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof(address));
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return true;
}

// Waits until the descriptor is ready for the events; false on a time-out or an error.
bool WaitFor(int fd, short events, int timeoutMs) {
  pollfd p{fd, events, 0};
  for (;;) {
    const int ready = poll(&p, 1, timeoutMs);
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

bool ReadExactly(int fd, uint8_t* data, size_t count, int timeoutMs) {
  size_t done = 0;
  while (done < count) {
    if (!WaitFor(fd, POLLIN, timeoutMs)) return false;
    const ssize_t got = recv(fd, data + done, count - done, 0);
    if (got == 0) return false;
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    done += size_t(got);
  }
  return true;
}

bool WriteAll(int fd, const std::string& bytes, int timeoutMs) {
  size_t done = 0;
  while (done < bytes.size()) {
    if (!WaitFor(fd, POLLOUT, timeoutMs)) return false;
    const ssize_t sent = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    done += size_t(sent);
  }
  return true;
}

class TFd {
public:
  explicit TFd(int fd) : FFd(fd) {}
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd() {
    if (FFd >= 0) close(FFd);
  }
  int Get() const { return FFd; }
  int Release() { return std::exchange(FFd, -1); }

private:
  int FFd;
};

}  // namespace

bool PrepareInstanceFolder(const fs::path& folder, uid_t user) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return IsPrivateFolder(folder, user);
}

fs::path InstanceFolder() {
  const uid_t user = getuid();
  fs::path runtime;
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg && xdg[0] == '/' && IsPrivateFolder(xdg, user)) {
    runtime = xdg;
  } else {
    // Another user may have made this name first; then it fails the checks and is not used.
    runtime = fs::path("/tmp") / ("tessarin-" + std::to_string(user));
    if (!PrepareInstanceFolder(runtime, user)) return {};
  }
  const fs::path folder = runtime / "tessarin";
  return PrepareInstanceFolder(folder, user) ? folder : fs::path();
}

TInstanceServer::TInstanceServer(const fs::path& folder, uid_t peerUser)
    : FPath(folder / (SocketPrefix + std::to_string(getpid()))), FPeerUser(peerUser) {
  sockaddr_un address{};
  if (!FillAddress(FPath, address)) throw std::system_error(ENAMETOOLONG, std::generic_category(), FPath.string());
  TFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.Get() < 0) throw std::system_error(errno, std::generic_category(), "socket");
  // A socket of this process id can only be left over from an instance that did not end cleanly.
  unlink(FPath.c_str());
  if (bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
    throw std::system_error(errno, std::generic_category(), FPath.string());
  if (chmod(FPath.c_str(), 0700) != 0 || listen(fd.Get(), 8) != 0) {
    const int error = errno;
    unlink(FPath.c_str());
    throw std::system_error(error, std::generic_category(), FPath.string());
  }
  FFd = fd.Release();
}

TInstanceServer::~TInstanceServer() {
  close(FFd);
  unlink(FPath.c_str());
}

int32_t TInstanceServer::ServeConnection(IInstanceRequestHandler& handler, int timeoutMs) {
  // The listening socket does not block: wait for the caller to arrive, for as long as a
  // request may take, so that a connection still on its way is not taken for none.
  pollfd waiting{FFd, POLLIN, 0};
  if (poll(&waiting, 1, timeoutMs) <= 0) return -1;
  TFd connection(accept4(FFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
  if (connection.Get() < 0) return -1;
  const std::optional<uid_t> peer = PeerUser(connection.Get());
  if (!peer || *peer != FPeerUser) return -1;
  int32_t served = 0;
  for (int32_t count = 0; count < MaxRequestsPerConnection; ++count) {
    uint8_t header[FrameHeaderBytes];
    if (!ReadExactly(connection.Get(), header, sizeof(header), timeoutMs)) break;
    const std::optional<size_t> length = DecodeFrameLength(header);
    if (!length) break;
    std::string payload(*length, '\0');
    if (!ReadExactly(connection.Get(), reinterpret_cast<uint8_t*>(payload.data()), payload.size(), timeoutMs)) break;
    const std::optional<TInstanceRequest> request = DecodeInstanceRequest(payload);
    if (!request) break;
    int32_t answer = 0;
    // A file that went since the sender looked is not opened; that is no fault of the sender's.
    if (!RequestTakesPath(request->Code) || IsHandOffPath(request->Path)) {
      // What goes wrong while the request is acted on is the receiver's to report; the sender
      // only loses its connection.
      try {
        answer = handler.AnswerRequest(*request);
      } catch (const std::exception&) {
        break;
      }
      ++served;
    }
    if (!WriteAll(connection.Get(), EncodeInstanceAnswer(answer), timeoutMs)) break;
  }
  return served;
}

std::unique_ptr<TInstanceConnection> TInstanceConnection::Connect(const fs::path& socketPath, uid_t user) {
  if (!IsUsersSocket(socketPath, user)) return nullptr;
  sockaddr_un address{};
  if (!FillAddress(socketPath, address)) return nullptr;
  TFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.Get() < 0) return nullptr;
  if (connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    // Nobody listens: the instance ended without removing its socket. Only the user can have
    // left it in the user's private folder, so it goes.
    if (errno == ECONNREFUSED) unlink(socketPath.c_str());
    return nullptr;
  }
  // The file may have been replaced between the look and the connect: the process is what counts.
  const std::optional<uid_t> peer = PeerUser(fd.Get());
  if (!peer || *peer != user) return nullptr;
  return std::unique_ptr<TInstanceConnection>(new TInstanceConnection(fd.Release()));
}

TInstanceConnection::~TInstanceConnection() { close(FFd); }

std::optional<int32_t> TInstanceConnection::Request(uint8_t code, const std::string& path, int timeoutMs) {
  if (!WriteAll(FFd, EncodeInstanceRequest(code, path), timeoutMs < 0 ? 10000 : timeoutMs)) return std::nullopt;
  uint8_t answer[4];
  if (!ReadExactly(FFd, answer, sizeof(answer), timeoutMs)) return std::nullopt;
  return DecodeInstanceAnswer(answer);
}

bool TInstanceConnection::SendRaw(const std::string& bytes) { return WriteAll(FFd, bytes, 2000); }

std::vector<fs::path> ListInstanceSockets(const fs::path& folder, uid_t user) {
  std::vector<fs::path> sockets;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    if (path.filename().string().rfind(SocketPrefix, 0) == 0 && IsUsersSocket(path, user)) sockets.push_back(path);
  }
  std::sort(sockets.begin(), sockets.end());
  return sockets;
}

}  // namespace tessarin
