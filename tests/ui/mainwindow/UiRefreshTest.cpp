/*
 * Tests the scheme that gathers requests for a user interface refresh and answers them with one
 * refresh at idle time. The fake targets count refreshes and return plain flags, so a test sets a
 * condition, asks for a refresh and reads the count. Some tests turn the Qt event loop and let
 * idle time come by itself, while others pass false to the constructor and call OnIdle or
 * RefreshUI by hand. A request that cannot be met yet stays pending, which RefreshNeeded reports.
 */
#include "ui/mainwindow/UiRefresh.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <stdexcept>

#include "document/model/TDoc.h"
#include "foundation/ProgramFlags.h"
#include "support/DocBuilder.h"
#include "ui/commands/CommandFakes.h"
#include "ui/commands/MenuTestSupport.h"
#include "ui/commands/TCommandManager.h"

namespace tessarin {

namespace {

class TFakeTargets final : public IUiRefreshTargets {
public:
  QWidget* MainMenu() override { return Menu; }
  bool Terminating() override { return TerminatingNow; }
  bool PrintingInProgress() override { return Printing; }
  void RefreshWindowParts() override {
    // Counted before the hook runs, so a refresh whose hook throws or calls back into the scheme
    // still counts.
    ++Refreshes;
    if (During) During();
  }
  bool CommandBandVisible() override { return BandVisible; }
  bool CommandBandHidingOutOfDate() override { return BandOutOfDate; }

  QWidget* Menu = nullptr;
  bool TerminatingNow = false;
  bool Printing = false;
  bool BandVisible = false;
  bool BandOutOfDate = false;
  int32_t Refreshes = 0;
  std::function<void()> During;
};

class UiRefreshTest : public ::testing::Test {
protected:
  void SetUp() override { Manager.SetServices({nullptr, &Enabling, nullptr, &Windows, {}, {}, {}}); }

  // Lets the event loop run until it is idle, as the program's loop does between messages.
  static void RunUntilIdle(int32_t ms = 0) {
    QElapsedTimer timer;
    timer.start();
    // The body runs before the time is checked, so the default of 0 ms still gives one pass. A
    // longer time keeps processing events so that timers can fire.
    do {
      QCoreApplication::processEvents();
    } while (timer.elapsed() < ms);
  }

  TCommandManager Manager;
  test::TFakeEnabling Enabling;
  test::TFakeWindows Windows;
  TFakeTargets Targets;
  test::TDocBuilder Builder;
};

TEST_F(UiRefreshTest, AThousandRequestsCostOneRefreshAtTheNextIdleTime) {
  TUiRefresh refresh(Manager, &Targets);
  for (int i = 0; i < 1000; ++i) refresh.RequestRefresh();
  EXPECT_EQ(Targets.Refreshes, 0);
  RunUntilIdle();
  EXPECT_EQ(Targets.Refreshes, 1);
  EXPECT_FALSE(refresh.RefreshNeeded());
  // The extra 30 ms show that the thousand requests leave no timer behind that brings a late
  // second refresh.
  RunUntilIdle(30);
  EXPECT_EQ(Targets.Refreshes, 1);
  // The next burst gets its own refresh.
  refresh.RequestRefresh();
  refresh.RequestRefresh();
  RunUntilIdle();
  EXPECT_EQ(Targets.Refreshes, 2);
}

TEST_F(UiRefreshTest, ARefreshThatCannotRunNowKeepsTheRequestForLater) {
  auto doc = Builder.Build("Text\n");
  // The operation case blocks through this document, so it has to be the active one.
  Windows.Active = doc.get();
  const struct {
    const char* name;
    std::function<void(TUiRefresh&, bool)> block;
  } cases[] = {
      {"suspended", [](TUiRefresh& r, bool on) { r.SetRefreshSuspended(on); }},
      {"terminating", [this](TUiRefresh&, bool on) { Targets.TerminatingNow = on; }},
      {"emergency save", [](TUiRefresh&, bool on) { ProgramFlags().EmergencySaveActive = on; }},
      {"operation", [&doc](TUiRefresh&, bool on) { on ? doc->BeginOperation(nullptr) : doc->EndOperation(); }},
  };
  for (const auto& c : cases) {
    Targets.Refreshes = 0;
    // A new scheme for each case, so no pending request carries over from the case before.
    TUiRefresh refresh(Manager, &Targets, false);
    refresh.RequestRefresh();
    c.block(refresh, true);
    // Idle time and the direct call are both turned down, and neither may use up the request.
    refresh.OnIdle();
    refresh.RefreshUI();
    EXPECT_EQ(Targets.Refreshes, 0) << c.name;
    EXPECT_TRUE(refresh.RefreshNeeded()) << c.name;
    // EXPECT does not leave the loop, so the condition is lifted even after a failed check. The
    // emergency flag lies outside the fixture and would otherwise still be set for later tests.
    c.block(refresh, false);
    refresh.OnIdle();
    EXPECT_EQ(Targets.Refreshes, 1) << c.name;
    EXPECT_FALSE(refresh.RefreshNeeded()) << c.name;
  }
}

TEST_F(UiRefreshTest, ASuspendedRefreshRunsOnceTheSuspensionEnds) {
  TUiRefresh refresh(Manager, &Targets);
  refresh.SetRefreshSuspended(true);
  refresh.RequestRefresh();
  RunUntilIdle(30);
  EXPECT_EQ(Targets.Refreshes, 0);
  // No new request is made here, so the refresh counted below comes from the one made during the
  // suspension.
  refresh.SetRefreshSuspended(false);
  RunUntilIdle(60);
  EXPECT_EQ(Targets.Refreshes, 1);
}

TEST_F(UiRefreshTest, NoRefreshStartsInsideAnother) {
  TUiRefresh refresh(Manager, &Targets, false);
  bool runningInside = false;
  // The inner RefreshUI has to return before it reaches the targets, otherwise this hook would
  // call itself without end.
  Targets.During = [&] {
    runningInside = RefreshRunning();
    refresh.RequestRefresh();
    refresh.RefreshUI();
  };
  refresh.RefreshUI();
  EXPECT_EQ(Targets.Refreshes, 1);
  EXPECT_TRUE(runningInside);
  EXPECT_FALSE(RefreshRunning());
  // What was asked for during the refresh waits for the next one.
  EXPECT_TRUE(refresh.RefreshNeeded());
}

TEST_F(UiRefreshTest, TheActiveDocumentIsTheCommandTargetDuringTheRefreshOnly) {
  auto active = Builder.Build("Active\n");
  auto other = Builder.Build("Other\n");
  Windows.Active = active.get();
  Manager.PushCommandDoc(other.get());
  TUiRefresh refresh(Manager, &Targets, false);
  TDoc* target = nullptr;
  // Throwing from the middle of the refresh shows that the command target and the running flag are
  // restored on the error path too.
  Targets.During = [&] {
    target = Manager.GetCommandDoc();
    throw std::runtime_error("a part failed");
  };
  EXPECT_THROW(refresh.RefreshUI(), std::runtime_error);
  EXPECT_EQ(target, active.get());
  EXPECT_EQ(Manager.GetCommandDoc(), other.get());
  EXPECT_FALSE(RefreshRunning());
  // Balances the push above, because the document dies with this test body while the manager lives
  // on in the fixture.
  Manager.PopCommandDoc();
}

TEST_F(UiRefreshTest, TheMainMenuIsRefreshedWithTheWindow) {
  QMenuBar bar;
  QMenu* file = bar.addMenu("&File");
  QAction* open = file->addAction("&Open...");
  open->setData(120);
  Targets.Menu = &bar;
  // The fake disables command 120, the number stored in the action's data, so a disabled action
  // proves that the refresh reached the menu.
  Enabling.Disabled = {120};
  TUiRefresh refresh(Manager, &Targets, false);
  refresh.RefreshUI();
  EXPECT_FALSE(open->isEnabled());
}

TEST_F(UiRefreshTest, IdleTimeRefreshesForTheBandAndNeverWhilePrinting) {
  TUiRefresh refresh(Manager, &Targets, false);
  // An out-of-date band is reason enough for a refresh at idle time, without any request.
  Targets.BandOutOfDate = true;
  refresh.OnIdle();
  EXPECT_EQ(Targets.Refreshes, 1);
  Targets.BandOutOfDate = false;

  refresh.SetRefreshWhenBandVisible(true);
  refresh.OnIdle();
  EXPECT_EQ(Targets.Refreshes, 1);  // the band is not shown yet
  Targets.BandVisible = true;
  refresh.OnIdle();
  EXPECT_EQ(Targets.Refreshes, 2);

  // Two reasons for a refresh now hold, the request and the visible band, yet printing outweighs
  // both.
  refresh.RequestRefresh();
  Targets.Printing = true;
  refresh.OnIdle();
  EXPECT_EQ(Targets.Refreshes, 2);
  EXPECT_TRUE(refresh.RefreshNeeded());
}

TEST_F(UiRefreshTest, RequestsBeforeInstallationOrAfterUninstallDoNothing) {
  RequestUiRefresh();
  test::TFakeMenuServices menus;
  TUiRefresh& refresh = InstallUiRefresh(Manager, &Targets, &menus);
  EXPECT_EQ(UiRefresh(), &refresh);
  EXPECT_EQ(MenuServices(), &menus);
  RequestUiRefresh();
  EXPECT_TRUE(refresh.RefreshNeeded());
  // The reference taken above is dead from here on, so the remaining checks go through the free
  // functions.
  UninstallUiRefresh();
  RunUntilIdle(30);  // the timer of the freed scheme finds nothing to do
  EXPECT_EQ(Targets.Refreshes, 0);
  EXPECT_EQ(UiRefresh(), nullptr);
  EXPECT_EQ(MenuServices(), nullptr);
  RequestUiRefresh();
}

}  // namespace

}  // namespace tessarin
