// IdleJobs.h — the background work of the main window: the jobs that run whenever the event loop
// has nothing else to do, and those of its periodic timers. Every job does a bounded slice and
// leaves its position or flag behind, so that the next idle call or tick goes on; nothing here
// blocks the user for longer than one slice.
//
// The main window owns one TMainWindowJobs, calls OnIdle() from its idle moments (TIdleDriver
// below does so from a zero-time timer) and lets TMainWindowTimers run OnTimer(id). What the jobs
// need of the main window comes through TMainWindowJobHooks; a hook left empty is answered as if
// the thing it asks about were absent.
#pragma once
#include <QObject>
#include <QTimer>

#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "document/model/DocPos.h"
#include "ui/mainwindow/ExceptionHook.h"

namespace tessarin {

class TDoc;

// The main window's timers with their intervals (ms). DragActivate runs only while a dragged item
// rests on a document tab.
namespace MainTimer {
enum : int32_t { DocTick = 1, FontCache = 2, Spelling = 9, SpellAnimation = 10, Pan = 11, Callback = 12,
                 DragActivate = 13, Periodic = 100 };
}  // namespace MainTimer
struct TMainTimerEntry {
  int32_t Id;
  int32_t Interval;
};
inline constexpr std::array<TMainTimerEntry, 8> MainWindowTimers = {{{MainTimer::DocTick, 100},
                                                                    {MainTimer::FontCache, 15000},
                                                                    {MainTimer::Spelling, 10},
                                                                    {MainTimer::SpellAnimation, 300},
                                                                    {MainTimer::Pan, 1},
                                                                    {MainTimer::Callback, 150},
                                                                    {MainTimer::DragActivate, 1000},
                                                                    {MainTimer::Periodic, 100}}};

// Counts of a stretch of text as the status bar and the writing target show them.
struct TTextCounts {
  int32_t CharsNoSpaces = 0;
  int32_t CharsWithSpaces = 0;
  int32_t Words = 0;
  friend bool operator==(const TTextCounts&, const TTextCounts&) = default;
};
// The counts of the characters [start, finish) of one paragraph, by the document statistics'
// character classes and word steps (its fast mode).
TTextCounts CountParagraphPart(TDoc& doc, int32_t par, int32_t start, int32_t finish);
// The count in the writing target's unit over the whole text and notes, counted as the
// background pass counts it, whatever is selected.
int32_t WholeDocumentCount(TDoc& doc, int32_t kind);

// The background count of one document: every paragraph of the text and the notes is counted once
// and kept, keyed by its content, so that after an edit only the changed paragraphs are counted
// again.
class TStatisticsPass {
public:
  // Position of a pass that is to start over from the last paragraph.
  static constexpr int32_t StartOver = INT_MAX;
  int32_t Position() const { return FPosition; }
  bool Done() const { return FPosition < 0; }
  const TTextCounts& Totals() const { return FTotals; }
  // The document changed: the next step starts over and counts what it does not know yet.
  void Restart() { FPosition = StartOver; }
  // Counts paragraphs until deadline() is true; once all are known, sums the totals over the
  // selection (the whole text when it is empty). True when the pass finished in this step.
  bool Step(TDoc& doc, const std::function<bool()>& deadline);
  // The count in the writing target's unit over the whole text and notes.
  int32_t WholeCount(int32_t kind) const;
  int32_t LastStepTick = 0;

private:
  struct TCached {
    const void* Par = nullptr;
    uint64_t Hash = 0;
    TTextCounts Counts;
    bool Known = false;
  };
  int32_t FPosition = StartOver;
  TTextCounts FTotals;
  TTextCounts FWhole;
  std::vector<TCached> FCache;
  int32_t FUndoIndex = -1;
  int32_t FParCount = -1;
  std::vector<int32_t> FSelection;  // the ranges the totals were summed over
};

// What the jobs need of the main window, its bars and its documents.
struct TMainWindowJobHooks {
  // Ticks in ms with the top bit clear; a steady clock when empty.
  std::function<int32_t()> TickCount;
  // The tick of the last keyboard, mouse or command activity; the command manager's when empty.
  std::function<int32_t()> LastActivityTick;
  std::function<bool()> StartupInProgress;
  // A cancellable long operation runs: the timers wait.
  std::function<bool()> LongOperationRunning;
  std::function<bool()> PrintingInProgress;
  // The AutoCorrect prompt waits for its answer: the queued messages wait with it, so that no box
  // opens its own loop inside the prompt's.
  std::function<bool()> PromptWaiting;
  std::function<TDoc*()> ActiveDoc;
  // Every open document, in the dispatcher's order.
  std::function<std::vector<TDoc*>()> OpenDocs;
  // The two documents shown side by side, empty when side-by-side view is off.
  std::function<std::vector<TDoc*>()> SideBySideDocs;
  // The status bar is shown with one of the count panels enabled.
  std::function<bool()> CountPanelsShown;
  // The status bar is shown with the writing-target panel enabled; BlinkTargetPanel repaints it
  // in the given phase.
  std::function<bool()> TargetPanelShown;
  std::function<void(bool)> BlinkTargetPanel;
  std::function<void()> RequestRefresh;
  std::function<void(int32_t)> PlaySoundEvent;
  std::function<void(TDoc&)> ActivateDoc;
  std::function<void()> RelayoutAllDocs;
  // A safe copy of the document now; the automatic backup of a document (true when written).
  std::function<void(TDoc&)> SaveSafeCopy;
  std::function<bool(TDoc&)> BackUp;
  // Minutes between safe-copy passes, 0 off; automatic backups on, and their interval in ms.
  std::function<int32_t()> SafeCopyMinutes;
  std::function<bool()> BackupsOn;
  std::function<int32_t()> BackupIntervalMs;
  // Idle work of other parts of the main window, run at its place in the order: before the
  // deferred messages (clipboard, windows of the documents, bars, cursor, side-by-side view,
  // panels) and after the document to activate (tab-bar hover, customizing, Control Board,
  // spotlight).
  std::function<void()> EarlyIdleWork;
  std::function<void()> LateIdleWork;
  // Timer work of other parts, by timer id, after this class's own share of it.
  std::function<void(int32_t)> TimerWork;
  std::function<void(const std::u16string&)> ShowInformation;
};

class TMainWindowJobs {
public:
  static constexpr int32_t ReachedSoundEvent = 15000;
  static constexpr int32_t BigDocumentPars = 16384;

  explicit TMainWindowJobs(TMainWindowJobHooks hooks);
  TMainWindowJobs(const TMainWindowJobs&) = delete;
  TMainWindowJobs& operator=(const TMainWindowJobs&) = delete;
  ~TMainWindowJobs();

  void OnIdle();
  void OnTimer(int32_t id);
  // Other parts of the main window fill in their hooks after the jobs are made.
  TMainWindowJobHooks& Hooks() { return FHooks; }

  // Flags the main window and other parts set for the next idle call.
  void RequestRelayoutAllDocs() { FRelayoutAll = true; }
  void SetDocToActivate(TDoc* doc) { FDocToActivate = doc; }
  void FlagDropOnTab() { FDropOnTab = true; }
  // A closing document must be forgotten before it is freed.
  void ForgetDoc(TDoc& doc);
  // The timer-12 callback, while a window needs a 150 ms tick.
  void SetCallback(std::function<void()> callback) { FCallback = std::move(callback); }
  // Timer 13: the document to activate when a dragged item rests on its tab.
  void SetDragTarget(TDoc* doc) { FDragTarget = doc; }

  // The background count of the document (made on first use).
  TStatisticsPass& Statistics(TDoc& doc);
  // A document asked for a full re-pagination around its caret at its next tick.
  void RequestRepagination(TDoc& doc) { FRepaginate[&doc] = true; }
  bool PageLimitReached(const TDoc& doc) const;
  bool TargetBlinkPhase() const { return FBlinkPhase; }
  // The step (0-5) of the status bar's spellcheck icon while a pass runs.
  int32_t AnimationStep() const { return FAnimationStep; }

  int32_t Now() const;
  bool IdleFor(int32_t ms) const;

private:
  // The jobs that fail and are skipped on their own; a timer's job is Timer + its id.
  struct IdleStep {
    enum : int32_t { Early, TemporaryHighlight, Messages, Relayout, Statistics, Activate, Late, InstanceSearch,
                     Timer = 1000, TimerWork = 2000 };
  };
  TBackgroundStep& Step(int32_t job);
  bool Blocked() const;
  void RunStatistics();
  void DocTick(TDoc& doc);
  void Backups();
  void SafeCopies();
  void BlinkTarget();

  TMainWindowJobHooks FHooks;
  std::unordered_map<const TDoc*, std::unique_ptr<TStatisticsPass>> FStatistics;
  std::unordered_map<const TDoc*, bool> FRepaginate;
  std::unordered_map<const TDoc*, bool> FPageLimit;
  std::unordered_map<const TDoc*, int32_t> FLastBackup;
  // The undo position of each document's last backup: nothing changed, no new backup.
  std::unordered_map<const TDoc*, int32_t> FBackupPoint;
  bool FRelayoutAll = false;
  bool FDropOnTab = false;
  TDoc* FDocToActivate = nullptr;
  TDoc* FDragTarget = nullptr;
  std::function<void()> FCallback;
  bool FBackupRunning = false;
  int32_t FLastSafeCopyTick = 0;
  bool FSafeCopyRunning = false;
  int32_t FBlinkTick = 0;
  bool FBlinkPhase = false;
  int32_t FAnimationStep = 0;
  std::unordered_map<int32_t, TBackgroundStep> FSteps;
};

// The main window's timers on QTimers; each tick goes to OnTimer. DragActivate is started and
// stopped by the tab bar.
class TMainWindowTimers : public QObject {
  Q_OBJECT
public:
  TMainWindowTimers(TMainWindowJobs& jobs, QObject* parent = nullptr);
  // From the creation of the main window's handle to its destruction.
  void Start();
  void Stop();
  void StartDragActivate();
  void StopDragActivate();

private:
  TMainWindowJobs& FJobs;
  std::vector<std::unique_ptr<QTimer>> FTimers;
};

// Calls OnIdle once each time the event loop has emptied its queue after handling something.
class TIdleDriver : public QObject {
  Q_OBJECT
public:
  TIdleDriver(TMainWindowJobs& jobs, QObject* parent = nullptr);
  // Asks for an idle call as soon as the queue is empty (the event dispatcher's wait does it too).
  void Kick();

private:
  TMainWindowJobs& FJobs;
  QTimer FTimer;
  bool FJustIdled = false;
};

}  // namespace tessarin
