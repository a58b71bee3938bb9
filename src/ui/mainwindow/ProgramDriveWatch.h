// ProgramDriveWatch.h — notices that the removable drive the program runs from has gone, so that
// nothing more is written there and the program ends.
#pragma once
#include <QObject>
#include <QTimer>

#include <functional>

namespace tessarin {

class TProgramDriveWatch final : public QObject {
  Q_OBJECT
public:
  static constexpr int32_t IntervalMs = 2000;

  // gone tells whether the drive has gone; close asks the program to end and answers whether it
  // agreed (the user may keep it open for a modified document kept elsewhere).
  TProgramDriveWatch(std::function<bool()> gone, std::function<bool()> close, QObject* parent = nullptr);
  // One look at the drive; the timer calls it.
  void Check();

private:
  std::function<bool()> FGone;
  std::function<bool()> FClose;
  QTimer FTimer;
};

// The watch the main window runs when the program lies on a removable drive: nullptr otherwise.
TProgramDriveWatch* WatchProgramDrive(std::function<bool()> close, QObject* parent);

}  // namespace tessarin
