// InstanceChannel.h — the local sockets over which running instances of the program are found
// and asked. Each running instance listens on a socket of its own in a folder that only the user
// can enter; a socket is trusted only when it and the process behind it belong to the user, and
// a server answers only processes of its own user.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/InstanceProtocol.h"

namespace tessarin {

// The user's folder for the sockets: "tessarin" in the runtime folder ($XDG_RUNTIME_DIR, or a
// folder of the user's own under /tmp when there is none), made with mode 0700. Empty when no
// such folder can be made or an existing one is not the user's alone (owner, mode, no link):
// the program then neither hands documents over nor takes any.
std::filesystem::path InstanceFolder();
// The same checks for a given folder, made when missing; false when it cannot be trusted.
bool PrepareInstanceFolder(const std::filesystem::path& folder, uid_t user);

// The listening socket of this instance.
class TInstanceServer {
public:
  // Listens on "instance-<pid>" in the folder, with mode 0700. Throws std::system_error.
  // peerUser: the only user whose processes are answered (the caller's own; tests may differ).
  TInstanceServer(const std::filesystem::path& folder, uid_t peerUser);
  TInstanceServer(const TInstanceServer&) = delete;
  TInstanceServer& operator=(const TInstanceServer&) = delete;
  ~TInstanceServer();  // closes and removes the socket

  int Fd() const { return FFd; }
  const std::filesystem::path& SocketPath() const { return FPath; }

  // Takes one waiting connection and answers its requests until the peer closes it, sends
  // something malformed, stays silent too long or reaches MaxRequestsPerConnection. A peer of
  // another user is closed unanswered. Answers the number of requests handed to the handler, or
  // -1 when the connection was refused or nothing was waiting.
  int32_t ServeConnection(IInstanceRequestHandler& handler, int timeoutMs = 2000);

private:
  std::filesystem::path FPath;
  uid_t FPeerUser;
  int FFd = -1;
};

// A connection to one running instance.
class TInstanceConnection {
public:
  // nullptr unless the path is a socket owned by the user and the process listening on it runs
  // as that user. A socket nobody listens on any more is removed.
  static std::unique_ptr<TInstanceConnection> Connect(const std::filesystem::path& socket, uid_t user);
  TInstanceConnection(const TInstanceConnection&) = delete;
  TInstanceConnection& operator=(const TInstanceConnection&) = delete;
  ~TInstanceConnection();

  // The answer, or nullopt when the instance refused or did not answer in time (timeoutMs < 0
  // waits as long as the instance is there).
  std::optional<int32_t> Request(uint8_t code, const std::string& path, int timeoutMs);
  // Sends raw bytes, for tests of what a server refuses.
  bool SendRaw(const std::string& bytes);

private:
  explicit TInstanceConnection(int fd) : FFd(fd) {}
  int FFd = -1;
};

// The sockets of the running instances in the folder that are the user's, in name order.
std::vector<std::filesystem::path> ListInstanceSockets(const std::filesystem::path& folder, uid_t user);

}  // namespace tessarin
