// IdleJobsInstall.h — the background jobs' hooks answered by the document dispatcher and the
// options: the open and active documents, safe copies and automatic backups. The main window
// adds its own (bars, refresh, sounds, start-up state) to what this gives.
#pragma once
#include "ui/mainwindow/IdleJobs.h"

namespace tessarin {

class TDocDispatcher;
struct TBackupSettings;

TMainWindowJobHooks DispatcherJobHooks(TDocDispatcher& dispatcher);

// The automatic backup of a modified document: its current state is written to a temporary file,
// which goes into the backup folder under the document's name (RTF for the formats that are only
// read, "Vizari Veva.rtf" for the bank). False when the document could not be written.
bool BackUpDocument(TDoc& doc, const TBackupSettings& settings);

}  // namespace tessarin
