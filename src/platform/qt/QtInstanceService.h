// QtInstanceService.h — this instance's socket for other instances, served from the event loop.
#pragma once
#include <filesystem>
#include <memory>

#include "platform/InstanceProtocol.h"

class QSocketNotifier;

namespace tessarin {

class TInstanceServer;

class TQtInstanceService {
public:
  // Listens in InstanceFolder() and answers with the handler (borrowed) whenever a connection
  // waits. nullptr when there is no folder of the user's alone or no socket can be made: the
  // instance then simply takes no documents from others.
  static std::unique_ptr<TQtInstanceService> Start(IInstanceRequestHandler& handler);
  TQtInstanceService(const TQtInstanceService&) = delete;
  TQtInstanceService& operator=(const TQtInstanceService&) = delete;
  ~TQtInstanceService();
  // This instance's own socket.
  std::filesystem::path SocketPath() const;

private:
  TQtInstanceService(std::unique_ptr<TInstanceServer> server, IInstanceRequestHandler& handler);
  std::unique_ptr<TInstanceServer> FServer;
  std::unique_ptr<QSocketNotifier> FNotifier;
};

}  // namespace tessarin
