/*
 * Gathers refresh requests into one flag and one pending timer, then updates the menus and window
 * parts in a single run. A request arms a zero-time timer; when it fires, the idle step decides
 * whether to run, and a request that could not be met is tried again after a pause. A run pushes
 * the active document as the command document for as long as it lasts. A flag shared by the whole
 * program marks a run in progress, so that a nested call turns back at the first check.
 */
#include "ui/mainwindow/UiRefresh.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "document/editing/TFieldIndex.h"
#include "document/model/TDoc.h"
#include "foundation/ProgramFlags.h"
#include "ui/commands/MenuRefresh.h"
#include "ui/commands/TCommandManager.h"

namespace tessarin {

namespace {

bool Running = false;
std::unique_ptr<TUiRefresh> Instance;

// A refresh that could not run is tried again after this long rather than at once, so that a
// long suspension does not keep the event loop busy.
constexpr int32_t RetryDelayMs = 20;

TDoc* ActiveDoc(TCommandManager& manager) {
  ICommandWindows* windows = manager.Services().Windows;
  return windows ? windows->ActiveDoc() : nullptr;
}

// Puts back what a refresh changed for its run, also when a part of it raises.
class TRefreshScope {
public:
  TRefreshScope(TCommandManager& manager, TDoc* doc) : FManager(manager), FDoc(doc) {
    Running = true;
    FManager.PushCommandDoc(doc);
  }
  TRefreshScope(const TRefreshScope&) = delete;
  TRefreshScope& operator=(const TRefreshScope&) = delete;
  ~TRefreshScope() {
    // The fields collected for this run are invalidated at its end too, since the selection may
    // move before the next one.
    if (FDoc) FDoc->FieldIndex().InvalidateSelectionFields();
    FManager.PopCommandDoc();
    Running = false;
  }

private:
  TCommandManager& FManager;
  TDoc* FDoc;
};

}  // namespace

TUiRefresh::TUiRefresh(TCommandManager& manager, IUiRefreshTargets* targets, bool scheduleOnIdle)
    : FManager(manager), FTargets(targets), FScheduleOnIdle(scheduleOnIdle), FAlive(std::make_shared<TUiRefresh*>(this)) {}

TUiRefresh::~TUiRefresh() { *FAlive = nullptr; }

void TUiRefresh::RequestRefresh() {
  FRefreshNeeded = true;
  if (!FScheduled) Schedule(0);
}

void TUiRefresh::Schedule(int32_t delayMs) {
  if (!FScheduleOnIdle || !QCoreApplication::instance()) return;
  FScheduled = true;
  // The timer shares ownership of the pointer cell, not of this object; the destructor nulls the
  // cell.
  QTimer::singleShot(delayMs, QCoreApplication::instance(), [alive = FAlive] {
    TUiRefresh* self = *alive;
    if (!self) return;
    // Cleared before OnIdle so that a request made during the refresh can arm a timer of its own;
    // the test below then finds FScheduled set and adds no second one.
    self->FScheduled = false;
    self->OnIdle();
    if (self->FRefreshNeeded && !self->FScheduled) self->Schedule(RetryDelayMs);
  });
}

bool TUiRefresh::CanRefresh() {
  if (Running || FRefreshSuspended || ProgramFlags().EmergencySaveActive) return false;
  if (FTargets && FTargets->Terminating()) return false;
  // An operation still being recorded leaves the document half changed.
  if (TDoc* doc = ActiveDoc(FManager); doc && doc->UndoList().HasOpenLevel()) return false;
  return true;
}

void TUiRefresh::RefreshUI() {
  if (!CanRefresh()) return;
  // Cleared before the work starts: a request raised by the refresh itself then survives and leads
  // to another run.
  FRefreshNeeded = false;
  TDoc* doc = ActiveDoc(FManager);
  const TRefreshScope scope(FManager, doc);
  if (doc) {
    doc->FieldIndex().InvalidateSelectionFields();
    doc->FieldIndex().CollectFieldsAtSelection(AnyFieldType);
  }
  if (QWidget* menu = FTargets ? FTargets->MainMenu() : nullptr) {
    RefreshMenu(FManager, *menu, true);
    RefreshFavoritesMenu(FManager, *menu);
    RefreshRecentDocsMenu(FManager, *menu);
    RefreshWindowListMenu(FManager, *menu);
  }
  if (FTargets) FTargets->RefreshWindowParts();
}

void TUiRefresh::OnIdle() {
  // Leaves FRefreshNeeded as it is, so the timer keeps retrying until printing has ended.
  if (FTargets && FTargets->PrintingInProgress()) return;
  const bool bandWaits = FRefreshWhenBandVisible && FTargets && FTargets->CommandBandVisible();
  if (FRefreshNeeded || bandWaits || (FTargets && FTargets->CommandBandHidingOutOfDate())) {
    // RefreshUI does not report a refusal, so CanRefresh is asked first; otherwise the wish would
    // be dropped without a refresh having run.
    if (bandWaits && CanRefresh()) FRefreshWhenBandVisible = false;
    RefreshUI();
  }
}

bool RefreshRunning() { return Running; }

TUiRefresh& InstallUiRefresh(TCommandManager& manager, IUiRefreshTargets* targets, IMenuServices* menus) {
  Instance = std::make_unique<TUiRefresh>(manager, targets);
  SetMenuServices(menus);
  return *Instance;
}

void UninstallUiRefresh() {
  SetMenuServices(nullptr);
  Instance.reset();
}

TUiRefresh* UiRefresh() { return Instance.get(); }

void RequestUiRefresh() {
  if (Instance) Instance->RequestRefresh();
}

void RefreshUiNow() {
  if (TUiRefresh* refresh = UiRefresh()) refresh->RefreshUI();
}

}  // namespace tessarin
