#include "ui/mainwindow/ProgramDriveWatch.h"

#include <utility>

#include "foundation/Paths.h"
#include "foundation/ProgramFlags.h"

namespace tessarin {

TProgramDriveWatch::TProgramDriveWatch(std::function<bool()> gone, std::function<bool()> close, QObject* parent)
    : QObject(parent), FGone(std::move(gone)), FClose(std::move(close)) {
  FTimer.setInterval(IntervalMs);
  connect(&FTimer, &QTimer::timeout, this, [this] { Check(); });
  FTimer.start();
}

void TProgramDriveWatch::Check() {
  TProgramFlags& flags = ProgramFlags();
  if (flags.ProgramDriveRemoved || !FGone || !FGone()) return;
  FTimer.stop();
  // The settings and the temporary files lived there: nothing is written back.
  flags.ProgramDriveRemoved = true;
  // Documents kept on other drives are still asked about: a drive pulled out must not take
  // their changes with it. Only once the program agreed to end does it count as leaving, which
  // also keeps a program queued on the gone drive from being started.
  if (FClose && FClose()) flags.ProgramDriveLeaving = true;
}

TProgramDriveWatch* WatchProgramDrive(std::function<bool()> close, QObject* parent) {
  if (!PortableMode() || !IsRemovableDrive(ProgramFolder())) return nullptr;
  return new TProgramDriveWatch([] { return !DirectoryExists(ProgramFolder()); }, std::move(close), parent);
}

}  // namespace tessarin
