/*
 * Opens this instance's listening socket and lets Qt's event loop call the handler when a
 * connection waits.
 */
#include "platform/qt/QtInstanceService.h"

#include <unistd.h>

#include <QSocketNotifier>
#include <exception>

#include "platform/InstanceChannel.h"

namespace tessarin {

std::unique_ptr<TQtInstanceService> TQtInstanceService::Start(IInstanceRequestHandler& handler) {
  const std::filesystem::path folder = InstanceFolder();
  if (folder.empty()) return nullptr;
  try {
    auto server = std::make_unique<TInstanceServer>(folder, getuid());
    return std::unique_ptr<TQtInstanceService>(new TQtInstanceService(std::move(server), handler));
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::filesystem::path TQtInstanceService::SocketPath() const { return FServer ? FServer->SocketPath() : std::filesystem::path(); }

// FServer is declared before FNotifier: it must exist first to supply the descriptor, and it is
// destroyed last, once the notifier has stopped watching.
TQtInstanceService::TQtInstanceService(std::unique_ptr<TInstanceServer> server, IInstanceRequestHandler& handler)
    : FServer(std::move(server)), FNotifier(std::make_unique<QSocketNotifier>(FServer->Fd(), QSocketNotifier::Read)) {
  // The handler is held by reference and must outlive this service. The connection ends with the
  // notifier.
  QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this, &handler] { FServer->ServeConnection(handler); });
}

TQtInstanceService::~TQtInstanceService() = default;

}  // namespace tessarin
