/*
 * Checks which faults reach the user as a message box and which are only counted. The fixture
 * installs a recording message box and emergency hooks; the tests then raise faults directly,
 * through CallGuarded, in a background step, or from idle and timer jobs. Boxes and counted faults
 * are compared separately, because a fault held back from the screen still counts. NoteUserInput
 * lets a foreground fault be shown again and a failed step be retried.
 */
#include "ui/mainwindow/ExceptionHook.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "controls/MessageBoxes.h"
#include "document/io/IMessageBoxes.h"
#include "foundation/Errors.h"
#include "foundation/Utf8.h"
#include "ui/mainwindow/EmergencySave.h"
#include "ui/mainwindow/IdleJobs.h"

namespace tessarin::test {
namespace {

// Shows nothing; counts the boxes, and can raise another fault while "its box is up".
class TCountingBoxes final : public IMessageBoxes {
public:
  int32_t ShowMessageBox(const std::u16string& text, int32_t, int32_t) override {
    Shown.push_back(WideToUtf8(text));
    if (WhileUp) WhileUp();
    return ModalResult::Ok;
  }
  int32_t ShowOptionalMessage(const std::u16string& text, int32_t kind, int32_t) override {
    return ShowMessageBox(text, kind, MessageButtons::Ok);
  }
  std::vector<std::string> Shown;
  std::function<void()> WhileUp;
};

class ExceptionHookTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The idle jobs stand still while the program ends, which an earlier test that took its
    // interface down leaves marked.
    SetApplicationTerminating(false);
    ResetFaultReports();
    SetMessageBoxes(&Boxes);
    InstallExceptionHooks(&Hooks);
  }
  void TearDown() override {
    // Boxes and Hooks are members handed over by address, so both are taken out before the fixture
    // is destroyed.
    InstallExceptionHooks(nullptr);
    SetMessageBoxes(nullptr);
    ResetFaultReports();
  }
  TCountingBoxes Boxes;
  TEmergencyHooks Hooks;
};

TEST_F(ExceptionHookTest, AFaultMetAgainBeforeTheUserActsShowsNoSecondBox) {
  ReportException(u"not there");
  ReportException(u"not there");
  ReportException(u"something else");
  ReportException(u"not there");
  // The fourth report is held back although another text came between, so comparing with the last
  // text shown would not be enough.
  EXPECT_EQ(Boxes.Shown, (std::vector<std::string>{"Exception:\rnot there", "Exception:\rsomething else"}));
  NoteUserInput();
  ReportException(u"not there");
  EXPECT_EQ(Boxes.Shown.size(), 3u);
  EXPECT_EQ(ReportedFaultCount(), 5);
  EXPECT_EQ(LastReportedFault(), u"not there");
}

TEST_F(ExceptionHookTest, BackgroundFaultsAreShownOncePerRunWhateverTheUserDoes) {
  for (int i = 0; i < 50; ++i) {
    ReportException(u"highlight services missing", TFaultSource::Background);
    NoteUserInput();
  }
  EXPECT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(ReportedFaultCount(), 50);
}

TEST_F(ExceptionHookTest, NoBoxOpensWhileOneIsUpAndInputAnsweringTheBoxIsNoNews) {
  const uint64_t before = UserInputGeneration();
  Boxes.WhileUp = [] {
    NoteUserInput();
    ReportException(u"second fault");
    // The throw ends inside CallGuarded, which answers false.
    EXPECT_FALSE(CallGuarded([] { throw std::runtime_error("third fault"); }));
  };
  ReportException(u"first fault");
  Boxes.WhileUp = nullptr;
  EXPECT_EQ(Boxes.Shown, std::vector<std::string>{"Exception:\rfirst fault"});
  EXPECT_EQ(UserInputGeneration(), before);
  ReportException(u"fourth fault");
  EXPECT_EQ(Boxes.Shown.size(), 2u);
}

TEST_F(ExceptionHookTest, AFailedBackgroundStepWaitsForInputAndStopsWhenItFailsAlike) {
  TBackgroundStep step;
  int runs = 0;
  const auto failing = [&runs] {
    ++runs;
    throw TNotAvailable("highlight services of the main window");
  };
  // Only the first of the hundred calls reaches the callable; the other 99 return without running
  // it, as no input is noted.
  for (int i = 0; i < 100; ++i) step.Run(failing);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(step.Stopped());
  NoteUserInput();
  for (int i = 0; i < 100; ++i) step.Run(failing);
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(step.Stopped());
  NoteUserInput();
  // This callable would succeed, but a step stopped by two equal failures does not come back, even
  // after new input.
  EXPECT_FALSE(step.Run([&runs] { ++runs; }));
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(Boxes.Shown.size(), 1u);

  // A step that recovers runs on; an abort is no fault.
  TBackgroundStep other;
  EXPECT_FALSE(other.Run([] { throw TAbort(); }));
  EXPECT_TRUE(other.Run([] {}));
  // Both counted faults come from the two runs of failing; the TAbort added none and left its step
  // free to run at once.
  EXPECT_EQ(ReportedFaultCount(), 2);
}

TEST_F(ExceptionHookTest, AnIdleJobThatRaisesIsSkippedWhileTheOthersRunOn) {
  TMainWindowJobHooks hooks;
  hooks.StartupInProgress = [] { return false; };
  int early = 0;
  int late = 0;
  hooks.EarlyIdleWork = [&early] { ++early; };
  hooks.LateIdleWork = [&late] {
    ++late;
    throw TNotAvailable("a service");
  };
  int ticks = 0;
  hooks.TimerWork = [&ticks](int32_t) {
    ++ticks;
    throw std::runtime_error("timer fault");
  };
  TMainWindowJobs jobs(std::move(hooks));
  for (int i = 0; i < 200; ++i) {
    jobs.OnIdle();
    jobs.OnTimer(MainTimer::Periodic);
  }
  EXPECT_EQ(early, 200);
  // No input is noted during the 200 rounds, so each throwing job runs once and gives one box, two
  // in all.
  EXPECT_EQ(late, 1);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(Boxes.Shown.size(), 2u);
}

}  // namespace
}  // namespace tessarin::test
