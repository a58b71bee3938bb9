/*
 * Runs the main window's background work in short slices. OnIdle goes through its jobs in a fixed
 * order, OnTimer picks the work by timer id, and both return at once while Blocked() holds. Apart
 * from the message about a drop on a tab, each job runs through its own TBackgroundStep, so a
 * throw in one leaves the rest going. State kept per document sits in maps keyed by the document's
 * address, so ForgetDoc must come before the document is freed. TMainWindowTimers and TIdleDriver
 * turn Qt signals into these calls and hold the jobs by reference, so the jobs must outlive them.
 */
#include "ui/mainwindow/IdleJobs.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <chrono>

#include "controls/MessageBoxes.h"
#include "document/editing/DocStatistics.h"
#include "document/editing/SpellHooks.h"
#include "document/layout/Pagination.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/THighlighting.h"
#include "document/model/TPar.h"
#include "foundation/ProgramFlags.h"
#include "foundation/TFontManager.h"
#include "ui/commands/TCommandManager.h"
#include "ui/mainwindow/ExceptionHook.h"
#include "ui/statusbar/StatusPanelTexts.h"
#include "ui/statusbar/WritingTarget.h"

namespace tessarin {

namespace {

constexpr int32_t CountSlice = 10;      // ms of counting per statistics step
constexpr int32_t CountInterval = 50;   // ms between statistics steps
constexpr int32_t PaginationIdle = 300;  // ms without input before look-ahead pagination
constexpr int32_t PaginationSlice = 50;  // ms of look-ahead pagination per tick
// The clock is read only between calls of Paginate, so this bounds how far a slice can overrun.
constexpr int32_t PagesPerStep = 5;
constexpr int32_t PageLimit = 1000;
// ms without input before a document of BigDocumentPars paragraphs or more is backed up or copied.
constexpr int32_t BigDocumentIdle = 10000;
constexpr int32_t BlinkInterval = 500;

int32_t SteadyTick() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // Keeps 31 bits, so a tick is never negative and starts again at 0 after about 24.8 days.
  return int32_t(uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) & 0x7FFFFFFFu);
}

// The mask carries the difference across the wrap: now 5 and then 0x7FFFFFFB give 10. A "then"
// that lies after now comes out as a huge time, not a negative one.
int32_t Elapsed(int32_t now, int32_t then) { return int32_t(uint32_t(now - then) & 0x7FFFFFFFu); }

// A fingerprint of the plain content and length, with which TStatisticsPass decides whether a kept
// count still holds. The product is meant to wrap in 64 bits.
uint64_t HashOf(const TPar& par) {
  uint64_t hash = 1469598103934665603ull;
  const TMemory& plain = par.Plain();
  for (int32_t i = 0; i < plain.Count(); ++i) hash = (hash ^ plain.Data()[i]) * 1099511628211ull;
  return hash ^ uint64_t(par.Length());
}

int32_t CountOfKind(const TTextCounts& counts, int32_t kind) {
  switch (kind) {
    case 0: return counts.CharsNoSpaces;
    case 1: return counts.CharsWithSpaces;
    default: return counts.Words;
  }
}

void Add(TTextCounts& total, const TTextCounts& part) {
  total.CharsNoSpaces += part.CharsNoSpaces;
  total.CharsWithSpaces += part.CharsWithSpaces;
  total.Words += part.Words;
}

}  // namespace

TTextCounts CountParagraphPart(TDoc& doc, int32_t par, int32_t start, int32_t finish) {
  // Clamped to the paragraph, so a caller may pass offsets beyond its end; an empty stretch counts
  // as zeros.
  start = std::max(0, start);
  finish = std::min(finish, doc.Par(par).Length());
  if (finish <= start) return {};
  TFragmentPtr part = NewCompoundFragment();
  part->SetCount(1);
  MakeDocRange(par, start, par, finish, part->GetRange(0));
  const TDocStatistics counts = GetStatistics(doc, part.get(), TStatisticsMode::Fast);
  return TTextCounts{counts.CharsNoSpaces, counts.CharsWithSpaces, counts.Words};
}

// Counts every paragraph afresh in one go, without the cache or a deadline, so its time grows with
// the document.
int32_t WholeDocumentCount(TDoc& doc, int32_t kind) {
  TTextCounts whole;
  for (int32_t par = 0; par <= doc.StoryLastPar(Story::Endnotes) && par < doc.ParCount(); ++par)
    Add(whole, CountParagraphPart(doc, par, 0, doc.Par(par).Length()));
  return CountOfKind(whole, kind);
}

// ---- TStatisticsPass

bool TStatisticsPass::Step(TDoc& doc, const std::function<bool()>& deadline) {
  // Starting over keeps FCache: an unchanged paragraph then costs one hash instead of a new count.
  if (doc.UndoIndex() != FUndoIndex || doc.ParCount() != FParCount) {
    FUndoIndex = doc.UndoIndex();
    FParCount = doc.ParCount();
    FPosition = StartOver;
  }
  // A new selection only sums again: the paragraphs' counts are kept.
  std::vector<int32_t> selectionKey;
  for (int32_t r = 0; r < doc.Selection().Count(); ++r) {
    const TDocRange& range = doc.Selection().GetRange(r);
    // Four numbers per range: a selection from paragraph 2, offset 5 to paragraph 3, offset 0 adds
    // 2, 5, 3, 0. Comparing the vectors thus notices any moved end and any added or removed range.
    selectionKey.insert(selectionKey.end(), {range.Start.Par, range.Start.Offset, range.Finish.Par, range.Finish.Offset});
  }
  if (selectionKey != FSelection) {
    FSelection = std::move(selectionKey);
    FPosition = StartOver;
  }
  // A finished pass with nothing new to count answers false, so the caller does its follow-up work
  // once per finished pass and not on each call.
  if (FPosition < 0) return false;
  const int32_t last = doc.StoryLastPar(Story::Endnotes);
  if (FPosition == StartOver) {
    FPosition = last;
    FCache.resize(size_t(std::max(0, last + 1)));
  }
  while (FPosition >= 0) {
    TCached& cached = FCache[size_t(FPosition)];
    const TPar& par = doc.Par(FPosition);
    const uint64_t hash = HashOf(par);
    // An entry counts only for the same paragraph address with the same hash at this index. Where
    // an insertion has shifted the paragraphs, an entry that no longer matches is counted again.
    if (!cached.Known || cached.Par != &par || cached.Hash != hash) {
      cached = TCached{&par, hash, CountParagraphPart(doc, FPosition, 0, par.Length()), true};
    }
    // Moves on before asking the deadline, so each step gets at least one paragraph further and
    // the next one resumes behind it. After paragraph 0 the deadline is not asked, and the sums
    // follow in the same step.
    --FPosition;
    if (FPosition >= 0 && deadline()) return false;
  }

  FWhole = {};
  for (int32_t i = last; i >= 0; --i) Add(FWhole, FCache[size_t(i)].Counts);
  const TCompoundFragment& selection = doc.Selection();
  // A caret is a range whose ends are equal; with nothing but such ranges the totals are those of
  // the whole text.
  bool hasSelection = false;
  for (int32_t r = 0; r < selection.Count(); ++r)
    hasSelection = hasSelection || !SamePos(selection.GetRange(r).Start, selection.GetRange(r).Finish);
  if (!hasSelection) {
    FTotals = FWhole;
    return true;
  }
  FTotals = {};
  for (int32_t r = 0; r < selection.Count(); ++r) {
    const TDocRange& range = selection.GetRange(r);
    for (int32_t par = std::max(0, range.Start.Par); par <= range.Finish.Par && par < doc.ParCount(); ++par) {
      // For a selection from paragraph 2, offset 5 to paragraph 4, offset 3, paragraph 2 counts
      // from 5 to its end, 3 comes whole from the cache, and 4 counts from 0 to 3. Paragraphs
      // after the last endnote have no cache entry and are counted directly.
      const int32_t from = par == range.Start.Par ? range.Start.Offset : 0;
      const int32_t to = par == range.Finish.Par ? range.Finish.Offset : doc.Par(par).Length();
      const bool whole = from == 0 && to >= doc.Par(par).Length();
      if (whole && par <= last)
        Add(FTotals, FCache[size_t(par)].Counts);
      else
        Add(FTotals, CountParagraphPart(doc, par, from, to));
    }
  }
  return true;
}

// Reads FWhole and not FTotals, so a selection does not change the progress towards the target. It
// is zero until a pass has finished.
int32_t TStatisticsPass::WholeCount(int32_t kind) const { return CountOfKind(FWhole, kind); }

// ---- TMainWindowJobs

TMainWindowJobs::TMainWindowJobs(TMainWindowJobHooks hooks) : FHooks(std::move(hooks)) { FLastSafeCopyTick = Now(); }

TMainWindowJobs::~TMainWindowJobs() = default;

int32_t TMainWindowJobs::Now() const { return FHooks.TickCount ? FHooks.TickCount() & 0x7FFFFFFF : SteadyTick(); }

bool TMainWindowJobs::IdleFor(int32_t ms) const {
  // With neither the hook nor a command manager the last activity counts as tick 0.
  int32_t last = 0;
  if (FHooks.LastActivityTick)
    last = FHooks.LastActivityTick();
  else if (CommandManagerExists())
    last = CommandManager().LastActivityTick();
  return Elapsed(Now(), last) > ms;
}

bool TMainWindowJobs::Blocked() const {
  return ApplicationTerminating() || ProgramFlags().EmergencySaveActive ||
         (FHooks.StartupInProgress && FHooks.StartupInProgress());
}

// Each map has to be cleared here: a later document given the same address would otherwise inherit
// the old one's backup times and page limit.
void TMainWindowJobs::ForgetDoc(TDoc& doc) {
  FStatistics.erase(&doc);
  FRepaginate.erase(&doc);
  FPageLimit.erase(&doc);
  FLastBackup.erase(&doc);
  FBackupPoint.erase(&doc);
  if (FDocToActivate == &doc) FDocToActivate = nullptr;
  if (FDragTarget == &doc) FDragTarget = nullptr;
}

TStatisticsPass& TMainWindowJobs::Statistics(TDoc& doc) {
  auto& pass = FStatistics[&doc];
  if (!pass) pass = std::make_unique<TStatisticsPass>();
  return *pass;
}

bool TMainWindowJobs::PageLimitReached(const TDoc& doc) const {
  const auto it = FPageLimit.find(&doc);
  return it != FPageLimit.end() && it->second;
}

void TMainWindowJobs::OnIdle() {
  if (Blocked()) return;
  // Each job runs on its own: one that raised is skipped until the user acts again, while the
  // others go on.
  if (FHooks.EarlyIdleWork) Step(IdleStep::Early).Run(FHooks.EarlyIdleWork);

  std::vector<TDoc*> docs = FHooks.OpenDocs ? FHooks.OpenDocs() : std::vector<TDoc*>{};
  Step(IdleStep::TemporaryHighlight).Run([&docs] {
    for (auto it = docs.rbegin(); it != docs.rend(); ++it) {
      THighlighting& highlighting = (*it)->Highlighting();
      if (highlighting.IsTemporaryHighlightDue()) highlighting.UpdateTemporaryHighlight();
    }
  });

  // One message per idle call: each box runs its own loop, in which the next idle call may come.
  if (!FHooks.PromptWaiting || !FHooks.PromptWaiting()) Step(IdleStep::Messages).Run([] { DeferredMessages().ShowNext(); });

  if (FRelayoutAll) {
    // Cleared before the work, so a request made during the relayout is kept for the next idle
    // call, and a relayout that throws is not repeated by itself.
    FRelayoutAll = false;
    if (FHooks.RelayoutAllDocs) Step(IdleStep::Relayout).Run(FHooks.RelayoutAllDocs);
  }

  Step(IdleStep::Statistics).Run([this] { RunStatistics(); });

  if (FDocToActivate) {
    TDoc* doc = FDocToActivate;
    FDocToActivate = nullptr;
    if (std::find(docs.begin(), docs.end(), doc) != docs.end() && FHooks.ActivateDoc) {
      Step(IdleStep::Activate).Run([this, doc] { FHooks.ActivateDoc(*doc); });
    }
  }

  if (FDropOnTab) {
    // Cleared before the box opens, because an idle call from within the box's loop would show the
    // message again.
    FDropOnTab = false;
    const std::u16string text =
        u"Sorry, but you cannot drop an item onto a document button.\r\rBut if you drag the item over a document "
        u"button without releasing the mouse button for about a second, the corresponding document window will be "
        u"activated and you can then drag the item into the document window.";
    if (FHooks.ShowInformation)
      FHooks.ShowInformation(text);
    else
      ShowInformation(text);
  }

  if (FHooks.LateIdleWork) Step(IdleStep::Late).Run(FHooks.LateIdleWork);

  // The search keeps its own pace and asks for the refreshes it needs.
  if (TDoc* active = FHooks.ActiveDoc ? FHooks.ActiveDoc() : nullptr)
    Step(IdleStep::InstanceSearch).Run([active] { active->Highlighting().RunInstanceSearchSlice(); });
}

void TMainWindowJobs::RunStatistics() {
  TDoc* doc = FHooks.ActiveDoc ? FHooks.ActiveDoc() : nullptr;
  if (!doc) return;
  TStatisticsPass& pass = Statistics(*doc);
  TDocFileSettings& settings = doc->FileSettings();
  const bool targetOpen = settings.WritingTarget > 0 && settings.WritingTargetProgress != WritingTargetReached;
  const bool panels = FHooks.CountPanelsShown && FHooks.CountPanelsShown();
  // Without an open target or a visible panel nobody needs the counts, and the pass stays where it
  // is.
  if (!targetOpen && !panels) return;
  if (Elapsed(Now(), pass.LastStepTick) <= CountInterval) return;
  const int32_t begun = Now();
  // The deadline is asked between paragraphs, so a slice overruns by one paragraph at most. With
  // paragraphs of 4 ms the checks see 4, 8 and 12, and the step ends after the third.
  const bool finished = pass.Step(*doc, [&] {
    pass.LastStepTick = Now();
    return Elapsed(pass.LastStepTick, begun) >= CountSlice;
  });
  pass.LastStepTick = Now();
  if (!finished) return;
  // The progress is the document's: the status bar's panel and the blinking read it there.
  if (targetOpen && AdvanceWritingTarget(settings, pass.WholeCount(settings.WritingTargetKind)) &&
      FHooks.PlaySoundEvent)
    FHooks.PlaySoundEvent(ReachedSoundEvent);
  if (FHooks.RequestRefresh) FHooks.RequestRefresh();
}

void TMainWindowJobs::OnTimer(int32_t id) {
  if (Blocked() || (FHooks.LongOperationRunning && FHooks.LongOperationRunning())) return;
  // This class's share and the TimerWork hook's share are separate jobs: timer 9 uses 1009 here
  // and 2009 below, so one can be halted while the other runs on.
  Step(IdleStep::Timer + id).Run([this, id] {
    switch (id) {
      case MainTimer::DocTick: {
        TDoc* active = FHooks.ActiveDoc ? FHooks.ActiveDoc() : nullptr;
        if (!active) break;
        DocTick(*active);
        if (FHooks.SideBySideDocs)
          for (TDoc* other : FHooks.SideBySideDocs())
            if (other && other != active) DocTick(*other);
        break;
      }
      case MainTimer::FontCache:
        if (FontManagerExists()) FontManager().SortFontCache();
        break;
      case MainTimer::Spelling:
        // The timer ticks far more often than the panel blinks; BlinkTarget keeps the pace itself.
        BlinkTarget();
        break;
      case MainTimer::SpellAnimation: {
        TDoc* active = FHooks.ActiveDoc ? FHooks.ActiveDoc() : nullptr;
        if (!active) break;
        // Goes 0 to 5 and back to 0, and advances even while no spelling pass runs; only the
        // refresh depends on one.
        FAnimationStep = (FAnimationStep + 1) % 6;
        if (DocSpellcheck(*active).Pass == SpellPass::Running && FHooks.RequestRefresh) FHooks.RequestRefresh();
        break;
      }
      case MainTimer::Callback:
        if (FCallback) FCallback();
        break;
      case MainTimer::DragActivate: {
        // Only a document that is still open: the one under the drag may have closed meanwhile.
        const std::vector<TDoc*> docs = FHooks.OpenDocs ? FHooks.OpenDocs() : std::vector<TDoc*>{};
        if (FDragTarget && FHooks.ActivateDoc && std::find(docs.begin(), docs.end(), FDragTarget) != docs.end())
          FHooks.ActivateDoc(*FDragTarget);
        FDragTarget = nullptr;
        if (FHooks.RequestRefresh) FHooks.RequestRefresh();
        break;
      }
      case MainTimer::Periodic:
        Backups();
        SafeCopies();
        break;
      // Pan ends up here: its ticks do their work through TimerWork alone.
      default:
        break;
    }
  });
  if (FHooks.TimerWork) Step(IdleStep::TimerWork + id).Run([this, id] { FHooks.TimerWork(id); });
}

// Made on first use. References into an unordered_map survive later insertions, so a step stays
// valid while its job runs a nested loop that adds other steps.
TBackgroundStep& TMainWindowJobs::Step(int32_t job) { return FSteps[job]; }

void TMainWindowJobs::DocTick(TDoc& doc) {
  if (doc.IsMouseOperationActive()) return;
  // Complete without being done: pagination stopped at pages that could not move the text on,
  // and going on would only add more of them.
  if (IsPaginationDone(doc) || doc.HasState(DocState::PaginationComplete) || !IdleFor(PaginationIdle)) return;
  const int32_t begun = Now();
  const int32_t pagesBefore = doc.PageCount();
  while (!IsPaginationDone(doc) && doc.PageCount() < PageLimit) {
    // Asks for pages by index, up to five at a time: from 20 pages it asks for 20 to 24, from 998
    // only for 998 and 999, because of PageLimit.
    Paginate(doc, doc.PageCount(), std::min(PageLimit, doc.PageCount() + PagesPerStep) - 1);
    // Checked after the call, so each slice does at least one batch. It also ends the loop when a
    // call adds no page.
    if (Elapsed(Now(), begun) >= PaginationSlice) break;
  }
  // The status bar's page count and the scroll range read the pages: they must learn of the new
  // ones even for a document whose pagination does not ask for a refresh itself.
  if (doc.PageCount() != pagesBefore && FHooks.RequestRefresh) FHooks.RequestRefresh();
  if (doc.PageCount() >= PageLimit && !IsPaginationDone(doc) && !PageLimitReached(doc)) {
    // Set once per document and kept until ForgetDoc, so the refresh for reaching the limit is
    // asked for only once.
    FPageLimit[&doc] = true;
    if (FHooks.RequestRefresh) FHooks.RequestRefresh();
  }
}

void TMainWindowJobs::Backups() {
  if (FBackupRunning || !FHooks.BackupsOn || !FHooks.BackupsOn() || !FHooks.BackUp) return;
  // Keeps a timer tick that arrives during a backup from starting a second round inside the first.
  FBackupRunning = true;
  // Resets the flag on every way out, including the early return after a failed write and an
  // exception from a hook; otherwise backups would stay off.
  struct TDone {
    bool& Running;
    ~TDone() { Running = false; }
  } done{FBackupRunning};
  const int32_t interval = FHooks.BackupIntervalMs ? FHooks.BackupIntervalMs() : 0;
  for (TDoc* doc : FHooks.OpenDocs ? FHooks.OpenDocs() : std::vector<TDoc*>{}) {
    if (doc->ParCount() >= BigDocumentPars && !IdleFor(BigDocumentIdle)) continue;
    const auto last = FLastBackup.find(doc);
    // A document without an entry has had no backup yet and is due as soon as it is modified.
    if (last != FLastBackup.end() && Elapsed(Now(), last->second) <= interval) continue;
    if (!doc->Modified()) continue;
    const auto point = FBackupPoint.find(doc);
    if (point != FBackupPoint.end() && point->second == doc->UndoIndex()) continue;
    const bool written = FHooks.BackUp(*doc);
    FLastBackup[doc] = Now();
    if (written) FBackupPoint[doc] = doc->UndoIndex();
    // A failed write waits for the full interval, and the others for the next tick.
    if (!written) return;
  }
}

void TMainWindowJobs::SafeCopies() {
  const int32_t minutes = FHooks.SafeCopyMinutes ? FHooks.SafeCopyMinutes() : 0;
  if (minutes <= 0 || FSafeCopyRunning || !FHooks.SaveSafeCopy) return;
  // One clock serves all documents: with 10 minutes set, a pass is due after 600000 ms.
  if (Elapsed(Now(), FLastSafeCopyTick) < minutes * 60000) return;
  FSafeCopyRunning = true;
  for (TDoc* doc : FHooks.OpenDocs ? FHooks.OpenDocs() : std::vector<TDoc*>{}) {
    // A big document passed over here waits for the next whole pass, whereas Backups looks at it
    // again on the next tick.
    if (doc->ParCount() >= BigDocumentPars && !IdleFor(BigDocumentIdle)) continue;
    try {
      FHooks.SaveSafeCopy(*doc);
    } catch (...) {
      // The interval starts anew after a failure too, so the pass is not tried again at once. The
      // exception goes on to the timer's step, and the documents after the failing one are left
      // out of this pass.
      FSafeCopyRunning = false;
      FLastSafeCopyTick = Now();
      throw;
    }
  }
  FSafeCopyRunning = false;
  FLastSafeCopyTick = Now();
}

void TMainWindowJobs::BlinkTarget() {
  TDoc* active = FHooks.ActiveDoc ? FHooks.ActiveDoc() : nullptr;
  if (!active) return;
  const TDocFileSettings& settings = active->FileSettings();
  if (settings.WritingTarget == 0 || settings.WritingTargetProgress != WritingTargetReached) return;
  if (!FHooks.TargetPanelShown || !FHooks.TargetPanelShown()) return;
  // One change of phase per 500 ms at most, so a full blink takes about a second.
  if (Elapsed(Now(), FBlinkTick) < BlinkInterval) return;
  FBlinkTick = Now();
  FBlinkPhase = !FBlinkPhase;
  if (FHooks.BlinkTargetPanel) FHooks.BlinkTargetPanel(FBlinkPhase);
}

// ---- Qt drivers

TMainWindowTimers::TMainWindowTimers(TMainWindowJobs& jobs, QObject* parent) : QObject(parent), FJobs(jobs) {
  for (const TMainTimerEntry& entry : MainWindowTimers) {
    // Owned twice on purpose: the unique_ptr deletes the timer first, and a deleted QObject takes
    // itself off its parent's list, so the parent does not delete it again.
    auto timer = std::make_unique<QTimer>(this);
    timer->setInterval(entry.Interval);
    // Coarse timers may be off by some 5 percent and get grouped, which the intervals of a few
    // milliseconds cannot afford.
    timer->setTimerType(entry.Interval < 20 ? Qt::PreciseTimer : Qt::CoarseTimer);
    const int32_t id = entry.Id;
    connect(timer.get(), &QTimer::timeout, this, [this, id] {
      // Makes this timer fire once per drag, and stops it before the activation so that a slow one
      // is not followed by another tick.
      if (id == MainTimer::DragActivate) StopDragActivate();
      FJobs.OnTimer(id);
    });
    // FTimers keeps the order of MainWindowTimers; Start and the drag methods find a timer's id by
    // its index.
    FTimers.push_back(std::move(timer));
  }
}

void TMainWindowTimers::Start() {
  for (size_t i = 0; i < FTimers.size(); ++i)
    if (MainWindowTimers[i].Id != MainTimer::DragActivate) FTimers[i]->start();
}

void TMainWindowTimers::Stop() {
  for (auto& timer : FTimers) timer->stop();
}

void TMainWindowTimers::StartDragActivate() {
  for (size_t i = 0; i < FTimers.size(); ++i)
    if (MainWindowTimers[i].Id == MainTimer::DragActivate) FTimers[i]->start();
}

void TMainWindowTimers::StopDragActivate() {
  for (size_t i = 0; i < FTimers.size(); ++i)
    if (MainWindowTimers[i].Id == MainTimer::DragActivate) FTimers[i]->stop();
}

TIdleDriver::TIdleDriver(TMainWindowJobs& jobs, QObject* parent) : QObject(parent), FJobs(jobs) {
  FTimer.setSingleShot(true);
  // Zero interval: it fires once the events already queued have been handled.
  FTimer.setInterval(0);
  connect(&FTimer, &QTimer::timeout, this, [this] {
    // Set before the jobs run, because a box opened by one of them waits in its own loop, and that
    // wait must already find the flag.
    FJustIdled = true;
    FJobs.OnIdle();
  });
  // The event dispatcher says when the queue has emptied. The first time after real work the
  // zero-time timer runs the idle jobs once; the wait after the idle call itself is left alone,
  // or the loop would never sleep.
  if (auto* dispatcher = QAbstractEventDispatcher::instance())
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
      if (FJustIdled)
        FJustIdled = false;
      else
        Kick();
    });
}

void TIdleDriver::Kick() {
  // Several kicks before the timer fires lead to a single idle call.
  if (!FTimer.isActive()) FTimer.start();
}

}  // namespace tessarin
