// IdleJobsInstall.h — the background jobs' hooks answered by the document dispatcher and the
// options: the open and active documents, safe copies and automatic backups. The main window
// adds its own (bars, refresh, sounds, start-up state) to what this gives.
#pragma once
#include <memory>
#include <vector>

#include "ui/mainwindow/EmergencySave.h"
#include "ui/mainwindow/IdleJobs.h"

namespace tessarin {

class TClipboardWatch;
class TDocBar;
class TDocDispatcher;
class TMainForm;
struct TBackupSettings;
struct TDocBarJobLinks;
struct TPageCountInput;
struct TStatusSnapshot;

TMainWindowJobHooks DispatcherJobHooks(TDocDispatcher& dispatcher);

// What the status bar shows of a document beyond the document itself: the background counts
// (of the selection when there is one), the spellcheck state, the safe-copy icons; and where
// its pagination stands.
void FillDocumentStatus(TDoc& doc, TStatusSnapshot& s, TMainWindowJobs& jobs, const TDocDispatcher& dispatcher);
void FillPaginationStatus(TDoc& doc, TPageCountInput& input, const TMainWindowJobs& jobs);

// The documents' one-shot requests for idle time, from the last document to the first: their
// window's scroll bars computed again, and the caret brought into view with room around it. A
// caret of a document other than the active one waits while the active window is maximised or
// minimised, where scrolling a window that cannot be seen would be lost.
void RunDocumentIdleRequests(const std::vector<TDoc*>& docs, TDoc* active);

// The automatic backup of a modified document: its current state is written to a temporary file,
// which goes into the backup folder under the document's name (RTF for the formats that are only
// read, "Vizari Veva.rtf" for the bank). False when the document could not be written.
bool BackUpDocument(TDoc& doc, const TBackupSettings& settings);

// Everything the main window runs in the background: the jobs, their timers and idle calls, and
// the exception hook with the emergency save. Made after the window and the dispatcher, freed
// before them; nothing runs until Start (the end of the start-up).
class TMainWindowBackground {
public:
  TMainWindowBackground(TMainForm& form, TDocDispatcher& dispatcher);
  TMainWindowBackground(const TMainWindowBackground&) = delete;
  TMainWindowBackground& operator=(const TMainWindowBackground&) = delete;
  ~TMainWindowBackground();

  void Start();
  TMainWindowJobs& Jobs() { return *FJobs; }
  TMainWindowTimers& Timers() { return *FTimers; }
  TClipboardWatch& ClipboardWatch() { return *FClipboardWatch; }
  // The tab bar's idle check and its drag-over links to the drag timer.
  void SetDocBar(TDocBar* bar) { FDocBar = bar; }
  TDocBarJobLinks DocBarLinks();

private:
  TEmergencyHooks FEmergency;
  // Shared only so that the dispatcher's listener can tell when the jobs are gone.
  std::shared_ptr<TMainWindowJobs> FJobs;
  std::unique_ptr<TMainWindowTimers> FTimers;
  std::unique_ptr<TIdleDriver> FIdle;
  std::unique_ptr<TClipboardWatch> FClipboardWatch;
  TDocBar* FDocBar = nullptr;
  bool FStarted = false;
  bool FStatusHooks = false;
};

}  // namespace tessarin
