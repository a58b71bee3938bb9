/*
 * Owns the single document dispatcher and wires it into the document services, the load and save
 * hosts, the settings participants and the document window environment. Installing starts by
 * uninstalling, so that no pointer to an earlier dispatcher is left behind. The window callbacks
 * capture nothing and look the dispatcher up when they run. Uninstalling frees the dispatcher and
 * then clears the callbacks and pointers.
 */
#include "ui/mainwindow/DocDispatcherInstall.h"

#include <memory>
#include <stdexcept>

#include "document/io/TDocLoader.h"
#include "document/model/DocServices.h"
#include "foundation/Errors.h"
#include "foundation/TOptionsHolder.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/mainwindow/DocDispatcher.h"

namespace tessarin {

namespace {

// A std::logic_error from the options holder counts as having no participants, so the dispatcher
// can be installed and removed without them.
TSettingsParticipants* Participants() {
  try {
    return &OptionsHolder().Participants();
  } catch (const std::logic_error&) {
    return nullptr;
  }
}

std::unique_ptr<TDocDispatcher>& Instance() {
  static std::unique_ptr<TDocDispatcher> instance;
  return instance;
}

}  // namespace

TDocDispatcher& InstallDocDispatcher(IDispatcherWindows& windows) {
  UninstallDocDispatcher();
  Instance() = std::make_unique<TDocDispatcher>(windows);
  TDocDispatcher& dispatcher = *Instance();
  DocServices().Management = &dispatcher;
  DocLoadServices().Host = &dispatcher;
  DocSaveServices().Host = &dispatcher;
  if (TSettingsParticipants* parts = Participants()) parts->Dispatcher = &dispatcher;
  // A document window that may close asks the dispatcher to save its document, then to take it out.
  DocFormEnvironment().Save = [](TDoc& doc) { return HasDocDispatcher() && DocDispatcher().SaveDocument(doc) == 0; };
  DocFormEnvironment().RemoveDocument = [](TDoc& doc) {
    // Checked at each call, because DocDispatcher throws TNotAvailable when none is installed.
    if (HasDocDispatcher()) DocDispatcher().RemoveDocument(doc, true);
  };
  return dispatcher;
}

void UninstallDocDispatcher() {
  std::unique_ptr<TDocDispatcher>& instance = Instance();
  if (!instance) return;
  // The documents go first, while the engine can still ask the dispatcher about them.
  instance.reset();
  DocFormEnvironment().Save = nullptr;
  DocFormEnvironment().RemoveDocument = nullptr;
  DocServices().Management = nullptr;
  DocLoadServices().Host = nullptr;
  DocSaveServices().Host = nullptr;
  if (TSettingsParticipants* parts = Participants()) parts->Dispatcher = nullptr;
}

TDocDispatcher& DocDispatcher() {
  if (!Instance()) throw TNotAvailable("document dispatcher");
  return *Instance();
}

bool HasDocDispatcher() { return Instance() != nullptr; }

}  // namespace tessarin
