// UiRefresh.h — the deferred refresh of everything around the documents. An operation that
// changes what the interface shows only asks for a refresh; the next idle time runs one refresh
// for all the requests made since the last, so that a burst of changes (typing, a command that
// changes many things, opening many documents) costs one.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace tessarin {

class IMenuServices;
class TCommandManager;

// The main window's parts that a refresh reaches beyond the menus; implemented by the main window
// when it is built.
class IUiRefreshTargets {
public:
  virtual ~IUiRefreshTargets() = default;
  // The menu bar; nullptr while there is none.
  virtual QWidget* MainMenu() = 0;
  virtual bool Terminating() = 0;
  virtual bool PrintingInProgress() = 0;
  // Everything after the menus: view options of the active document, the command band and its
  // placement, the rulers, the Control Board, the status bar and the document tab bar.
  virtual void RefreshWindowParts() = 0;
  virtual bool CommandBandVisible() = 0;
  // The band hides itself and whether it should be hidden now differs from whether it is.
  virtual bool CommandBandHidingOutOfDate() = 0;
};

// Runs RefreshUI at the next idle time after a request. Without an idle hook of the main window
// to call OnIdle, a zero-time timer (which fires once the event queue is empty) does.
class TUiRefresh {
public:
  TUiRefresh(TCommandManager& manager, IUiRefreshTargets* targets, bool scheduleOnIdle = true);
  TUiRefresh(const TUiRefresh&) = delete;
  TUiRefresh& operator=(const TUiRefresh&) = delete;
  ~TUiRefresh();

  // Sets the refresh-needed flag; nothing else.
  void RequestRefresh();
  bool RefreshNeeded() const { return FRefreshNeeded; }
  // Set around key handling that a refresh must not interrupt; requests wait while it is set.
  void SetRefreshSuspended(bool suspended) { FRefreshSuspended = suspended; }
  bool RefreshSuspended() const { return FRefreshSuspended; }
  // A refresh is to run as soon as the automatically hidden command band is shown.
  void SetRefreshWhenBandVisible(bool on) { FRefreshWhenBandVisible = on; }

  // Refreshes at once unless a refresh cannot run now; then the request stays for the next idle
  // time. For the places that need the interface right before the next message.
  void RefreshUI();
  // The idle hook's part: refreshes when asked to, or when the self-hiding band is out of date.
  void OnIdle();

private:
  bool CanRefresh();
  void Schedule(int32_t delayMs);

  TCommandManager& FManager;
  IUiRefreshTargets* FTargets;
  bool FScheduleOnIdle;
  bool FScheduled = false;
  bool FRefreshNeeded = false;
  bool FRefreshSuspended = false;
  bool FRefreshWhenBandVisible = false;
  // Lets a timer that fires after this object is gone do nothing.
  std::shared_ptr<TUiRefresh*> FAlive;
};

// True while a refresh runs: a refresh can be reached again through the hint handlers and menu
// refreshes it causes, and must not start inside itself.
bool RefreshRunning();

// The program's one refresh scheme, installed at start-up after the command manager and before the
// main window shows, with the state the menus read (see IMenuServices); RequestRefresh before
// that (or after the uninstall) does nothing, since there is no interface to bring up to date.
TUiRefresh& InstallUiRefresh(TCommandManager& manager, IUiRefreshTargets* targets, IMenuServices* menus = nullptr);
void UninstallUiRefresh();
TUiRefresh* UiRefresh();
void RequestUiRefresh();
// The refresh at once, where one is installed (RefreshUI's rules apply).
void RefreshUiNow();

}  // namespace tessarin
