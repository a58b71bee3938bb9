// ProgramFlags.h — the program-wide state that the main window, the file commands and the update
// tools set while the program runs and that its start-up and shutdown act on.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tessarin {

struct TProgramFlags {
  // The removable drive that holds the program is being removed: no program is started after exit.
  bool ProgramDriveLeaving = false;
  // The drive has gone: nothing more is written there and no error is shown.
  bool ProgramDriveRemoved = false;
  // Start the program again after exit (with the switches of this start).
  bool RestartRequested = false;
  // While an emergency save runs, no other instance may hand documents over.
  bool EmergencySaveActive = false;
  // A document or envelopes are being printed: the document is laid out at the printer's
  // resolution meanwhile, so the bars are not refreshed from it.
  bool PrintingInProgress = false;
  // A program to start after exit, with its arguments; only the program's own file is ever run.
  std::string QueuedProgramPath;
  std::vector<std::string> QueuedProgramParams;
  // The main window's caption right after it was made; the project caption is built on it.
  std::u16string BaseMainCaption;
  // The main window's state before the PrintTo switch minimised it; the settings keep this one.
  int32_t PrintToWindowState = 0;
};

TProgramFlags& ProgramFlags();

// Marks a print job for as long as it lives, however the job ends.
class TPrintingMark {
public:
  TPrintingMark() { ProgramFlags().PrintingInProgress = true; }
  ~TPrintingMark() { ProgramFlags().PrintingInProgress = false; }
  TPrintingMark(const TPrintingMark&) = delete;
  TPrintingMark& operator=(const TPrintingMark&) = delete;
};

}  // namespace tessarin
