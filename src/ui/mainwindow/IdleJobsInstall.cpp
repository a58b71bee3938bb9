/*
 * Connects the background jobs to the rest of the program by filling sets of callbacks that the
 * jobs, the status bar, the clipboard watch and the exception hook call back into.
 * DispatcherJobHooks answers what the document dispatcher and the options can, and the
 * TMainWindowBackground constructor adds the window's own answers before it hands the set to the
 * jobs. Most callbacks hold plain pointers, so teardown has to withdraw them before their targets
 * go. Until Start sets FStarted, the jobs are told that start-up is still running and neither the
 * idle driver nor the timers are started.
 */
#include "ui/mainwindow/IdleJobsInstall.h"

#include <QMdiSubWindow>

#include "document/io/Backups.h"
#include "document/io/SafeCopies.h"
#include "document/io/SaveCommands.h"
#include "document/io/TDocLoader.h"
#include "document/editing/SpellHooks.h"
#include "document/layout/Caret.h"
#include "document/layout/Pagination.h"
#include "document/model/TDoc.h"
#include "document/model/TDocState.h"
#include "controls/TScrollBarEx.h"
#include "foundation/TOptions.h"
#include "foundation/TempFiles.h"
#include "ui/commands/CommandLayer.h"
#include "ui/commands/TCommandManager.h"
#include "ui/mainwindow/ClipboardWatch.h"
#include "ui/mainwindow/DocDispatcher.h"
#include "ui/mainwindow/ExceptionHook.h"
#include "ui/docwindow/DocWindowServices.h"
#include "ui/docwindow/TDocForm.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/UiRefresh.h"
#include "ui/statusbar/StatusBarInstall.h"
#include "ui/statusbar/StatusBarLayout.h"
#include "ui/statusbar/TStatusBar.h"
#include "ui/tabbar/DocBarInstall.h"
#include "ui/tabbar/TDocBar.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

// Room kept around a caret that idle time brings into view, in pixels.
constexpr int32_t CaretRoomSide = 30;
constexpr int32_t CaretRoomAbove = 50;
constexpr int32_t CaretRoomBelow = 20;

}  // namespace

// The result speaks only for the temporary file: when CreateBackup throws, the exception is
// swallowed and true is still returned.
bool BackUpDocument(TDoc& doc, const TBackupSettings& settings) {
  const fs::path temp = MakeTempFileName("tmp");
  bool written = false;
  try {
    // Zero from WriteDocToFile means success; an exception counts as a failed write, so nothing
    // half-written reaches CreateBackup.
    written = WriteDocToFile(doc, temp) == 0;
  } catch (...) {
    written = false;
  }
  if (written) {
    // This path only names the backup, the content comes from temp. A file "notes.abc" whose
    // format cannot be saved is filed as "notes.rtf".
    fs::path name = doc.FileName();
    if (doc.HasState(LoadState::VizariVeva))
      name = name.parent_path() / "Vizari Veva.rtf";
    else if (!CanSaveFormat(int32_t(doc.Format())))
      name.replace_extension(".rtf");
    try {
      CreateBackup(name, temp, true, settings);
    } catch (...) {
    }
  }
  // Runs after a failed write too, since a partial file may be left behind. The error_code
  // overload reports a failed removal without throwing.
  std::error_code ec;
  fs::remove(temp, ec);
  return written;
}

void RunDocumentIdleRequests(const std::vector<TDoc*>& docs, TDoc* active) {
  const TDocForm* activeForm = active ? DocFormOf(*active) : nullptr;
  // Asked of the frame around the document window, as the main window asks it: the frame is what
  // the document area maximises and minimises.
  const QWidget* activeFrame = activeForm ? qobject_cast<const QMdiSubWindow*>(activeForm->parentWidget()) : nullptr;
  // A form that is not inside an MDI frame is judged by its own window state. With no active form
  // at all, activeNormal stays false and only the active document may scroll.
  if (!activeFrame) activeFrame = activeForm;
  const bool activeNormal = activeFrame && !activeFrame->isMaximized() && !activeFrame->isMinimized();
  for (auto it = docs.rbegin(); it != docs.rend(); ++it) {
    TDoc& doc = **it;
    TDocForm* form = DocFormOf(doc);
    if (doc.HasState(DocState::ResetScrollBars)) {
      // The flag is cleared before the work, so a request raised during the work survives for the
      // next idle pass. Without a form the request is simply dropped.
      doc.SetState(DocState::ResetScrollBars, false);
      if (form) {
        for (TScrollBarEx* bar : {form->VertBar(), form->HorzBar()}) {
          if (!bar) continue;
          bar->CalcParts();
          bar->update();
        }
      }
    }
    // When this condition fails the flag stays set, so the request is tried again on a later pass.
    if (doc.HasState(DocState::ScrollCaretAtIdle) && (&doc == active || activeNormal)) {
      doc.SetState(DocState::ScrollCaretAtIdle, false);
      ICaretWindow* window = CaretWindowOf(doc);
      if (!window) continue;
      TRect r = doc.GetCaretRectWithMargin();
      // A caret rectangle of Left 100, Top 200, Right 102, Bottom 220 grows to 70, 150, 132, 240
      // before the scroll target is computed.
      r.Left -= CaretRoomSide;
      r.Right += CaretRoomSide;
      r.Top -= CaretRoomAbove;
      r.Bottom += CaretRoomBelow;
      TPoint target;
      doc.CalcScrollToRect(r, ScrollMode::Plain, target.X, target.Y, false);
      // Scrolls only if the target differs from the present origin, so a caret that already has
      // its room causes no needless scrolling.
      if (target != doc.View().ScrollOrigin()) window->ScrollTo(target);
    }
  }
}

// The callbacks keep a pointer to the dispatcher, which must outlive every copy of the returned
// set.
TMainWindowJobHooks DispatcherJobHooks(TDocDispatcher& dispatcher) {
  TMainWindowJobHooks hooks;
  TDocDispatcher* d = &dispatcher;
  hooks.OpenDocs = [d] {
    std::vector<TDoc*> docs;
    for (int32_t i = 0; i < d->DocCount(); ++i) docs.push_back(&d->Doc(i));
    return docs;
  };
  hooks.ActiveDoc = [d] { return d->ActiveDoc(); };
  hooks.SideBySideDocs = [d] {
    std::vector<TDoc*> docs;
    if (d->SideBySideOn()) docs = {d->SideBySideDoc1(), d->SideBySideDoc2()};
    return docs;
  };
  hooks.RelayoutAllDocs = [d] { d->RelayoutAllDocs(); };
  hooks.SaveSafeCopy = [d](TDoc& doc) {
    if (TSafeCopy* copy = d->SafeCopyOf(doc)) copy->Save(doc);
  };
  // The options are read at each call, here and in the backup hooks below, so a changed setting
  // counts without installing the hooks again.
  hooks.SafeCopyMinutes = [] { return OptionsExist() ? Options().LoadSave.AutoSave : 0; };
  hooks.BackupsOn = [] { return BackupSettingsFromOptions().Enabled; };
  // Converts minutes to milliseconds: 10 minutes give 600000.
  hooks.BackupIntervalMs = [] { return BackupSettingsFromOptions().IntervalMinutes * 60000; };
  hooks.BackUp = [](TDoc& doc) { return BackUpDocument(doc, BackupSettingsFromOptions()); };
  return hooks;
}

void FillDocumentStatus(TDoc& doc, TStatusSnapshot& s, TMainWindowJobs& jobs, const TDocDispatcher& dispatcher) {
  const TTextCounts& counts = jobs.Statistics(doc).Totals();
  s.CharsWithoutSpaces = counts.CharsNoSpaces;
  s.CharsWithSpaces = counts.CharsWithSpaces;
  s.Words = counts.Words;
  s.SpellcheckState = DocSpellcheck(doc).Pass;
  const TSafeCopy* copy = dispatcher.SafeCopyOf(doc);
  // A document without a safe copy object gives a null pointer here and shows no icon.
  s.Icons[StatusIcon::SafeCopyCreated] = copy && copy->Exists();
  s.Icons[StatusIcon::RestoredFromSafeCopy] = doc.HasState(LoadState::RestoredFromSafeCopy);
}

void FillPaginationStatus(TDoc& doc, TPageCountInput& input, const TMainWindowJobs& jobs) {
  input.PaginationComplete = IsPaginationDone(doc);
  input.StoppedAtLimit = jobs.PageLimitReached(doc);
}

TMainWindowBackground::TMainWindowBackground(TMainForm& form, TDocDispatcher& dispatcher) {
  TMainForm* window = &form;
  TDocDispatcher* docs = &dispatcher;
  TMainWindowJobHooks hooks = DispatcherJobHooks(dispatcher);
  // Captures this and reads FStarted at each call, so the answer changes as soon as Start runs.
  hooks.StartupInProgress = [this] { return !FStarted; };
  hooks.LongOperationRunning = [] { return tessarin::LongOperationRunning(); };
  hooks.PrintingInProgress = [window] { return window->PrintingInProgress(); };
  hooks.PromptWaiting = [window] { return window->AutoCorrectPromptWaiting(); };
  hooks.RequestRefresh = [window] { window->RequestRefresh(); };
  hooks.PlaySoundEvent = [window](int32_t event) { window->PlaySoundEvent(event); };
  hooks.ActivateDoc = [window](TDoc& doc) { window->ActivateDocWindow(doc); };
  // Before the deferred messages: the documents' one-shot requests, then the bars, which are
  // refreshed when asked to, when a refresh waits for the self-hiding band to be shown, or when
  // that band should hide or show.
  hooks.EarlyIdleWork = [docs] {
    std::vector<TDoc*> open;
    for (int32_t i = 0; i < docs->DocCount(); ++i) open.push_back(&docs->Doc(i));
    RunDocumentIdleRequests(open, docs->ActiveDoc());
    if (TUiRefresh* refresh = UiRefresh()) refresh->OnIdle();
  };
  // FDocBar is looked up at each call because SetDocBar can supply the bar only after
  // construction; until then the hook does nothing.
  hooks.LateIdleWork = [this] {
    if (FDocBar) FDocBar->CheckHover();
  };
  // The jobs come first because the timers hold a reference to them. The local hooks are moved
  // from here, so later additions go through FJobs->Hooks().
  FJobs = std::make_shared<TMainWindowJobs>(std::move(hooks));
  FTimers = std::make_unique<TMainWindowTimers>(*FJobs);
  if (TStatusBar* bar = InstalledStatusBar()) {
    TMainWindowJobs* counting = FJobs.get();
    // The counts run in the background only while a panel shows them.
    FJobs->Hooks().CountPanelsShown = [bar] {
      const uint32_t enabled = bar->EnabledPanels();
      return bar->isVisible() && (PanelInSet(enabled, StatusPanel::CharsWithoutSpaces) ||
                                  PanelInSet(enabled, StatusPanel::CharsWithSpaces) ||
                                  PanelInSet(enabled, StatusPanel::Words));
    };
    bar->Hooks().DocumentData = [counting, docs](TDoc& doc, TStatusSnapshot& s) {
      FillDocumentStatus(doc, s, *counting, *docs);
    };
    bar->Hooks().Pagination = [counting](TDoc& doc, TPageCountInput& input) {
      FillPaginationStatus(doc, input, *counting);
    };
    // No panel is painted before the start-up has finished.
    bar->Hooks().Starting = [this] { return !FStarted; };
    bar->Hooks().AnimationStep = [counting] { return counting->AnimationStep(); };
    // Tells the destructor that the bar holds callbacks into this object; with no status bar
    // installed it stays false and nothing is withdrawn.
    FStatusHooks = true;
  }

  TClipboardWatchHooks watch;
  TMainWindowJobs* jobs = FJobs.get();
  // The plain pointer is sound because FClipboardWatch is declared after FJobs and is therefore
  // destroyed before it.
  watch.UserIdleFor = [jobs](int32_t ms) { return jobs->IdleFor(ms); };
  // Nothing is collected while a modal window is open over the main window.
  watch.Blocked = [this, window] { return !FStarted || !window->MainWindowEnabled(); };
  watch.Check = [] { return CheckClipboardContent(); };
  // The paste commands look at the clipboard again after every change, and once at the start.
  const auto examine = [window] {
    if (!CommandManagerExists()) return;
    CommandManager().SetFlag(CommandFlag::ExamineClipboard, true);
    window->RequestRefresh();
  };
  watch.Changed = examine;
  examine();
  FClipboardWatch = std::make_unique<TClipboardWatch>(std::move(watch));

  FEmergency.MinimiseMainWindow = [window] {
    // The state is taken before minimising, so the returned function brings a maximised window
    // back maximised.
    const Qt::WindowStates state = window->windowState();
    window->showMinimized();
    return std::function<void()>([window, state] { window->setWindowState(state); });
  };
  FEmergency.RemoveDocument = [docs](TDoc& doc) { docs->RemoveDocument(doc, true); };
  // The hook receives the address of a member, so its callbacks are filled in first and the
  // destructor withdraws it.
  InstallExceptionHooks(&FEmergency);
  // This listener is not removed in the destructor. The weak pointer turns it into a no-op once
  // the jobs are gone, where a plain pointer would dangle.
  dispatcher.AddRemoveListener([jobs = std::weak_ptr<TMainWindowJobs>(FJobs)](TDoc& doc) {
    if (const auto alive = jobs.lock()) alive->ForgetDoc(doc);
  });
}

// The outside callers are cut off first, while the members they reach still exist. Then the idle
// driver goes and the timers stop, both of which work on FJobs, and the members follow in reverse
// order of declaration.
TMainWindowBackground::~TMainWindowBackground() {
  InstallExceptionHooks(nullptr);
  if (TStatusBar* bar = FStatusHooks ? InstalledStatusBar() : nullptr) {
    bar->Hooks().DocumentData = nullptr;
    bar->Hooks().Pagination = nullptr;
    bar->Hooks().Starting = nullptr;
    bar->Hooks().AnimationStep = nullptr;
  }
  FIdle.reset();
  FTimers->Stop();
}

void TMainWindowBackground::Start() {
  if (FStarted) return;
  // Set before the driver and the timers begin, so their first calls already find start-up
  // finished. A second Start returns above and creates no second driver.
  FStarted = true;
  FIdle = std::make_unique<TIdleDriver>(*FJobs);
  FTimers->Start();
}

TDocBarJobLinks TMainWindowBackground::DocBarLinks() {
  TDocBarJobLinks links;
  TMainWindowJobs* jobs = FJobs.get();
  TMainWindowTimers* timers = FTimers.get();
  // The target is stored before the timer starts, so the timer finds the new document when it
  // fires. A null document means the drag rests on no tab: the target is cleared and the timer
  // stopped. The links hold plain pointers and must not be used after this object is gone.
  links.DragRestsOn = [jobs, timers](TDoc* doc) {
    jobs->SetDragTarget(doc);
    if (doc)
      timers->StartDragActivate();
    else
      timers->StopDragActivate();
  };
  links.DroppedOnTab = [jobs] { jobs->FlagDropOnTab(); };
  return links;
}

}  // namespace tessarin
