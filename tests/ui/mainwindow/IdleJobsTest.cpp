#include "ui/mainwindow/IdleJobs.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <map>

#include "controls/MessageBoxes.h"
#include "document/layout/PaginationFixture.h"
#include "document/layout/WordBoundaries.h"
#include "document/model/TCompoundFragment.h"
#include "foundation/ProgramFlags.h"
#include "foundation/TOptionsHolder.h"
#include "ui/statusbar/StatusPanelTexts.h"

namespace tessarin::test {
namespace {

// A clock that moves on by Step ms each time it is read, so that a slice of work sees its time
// run out after a known number of reads.
struct TFakeClock {
  int32_t Tick = 100000;
  int32_t Step = 0;
  int32_t Read() { return Tick += Step; }
};

// The word steps of the counts ask whether a word is an address.
class TPlainWords final : public IInternetAddresses {
public:
  bool IsInternetAddress(std::string_view) const override { return false; }
};

class IdleJobsTest : public TPaginationTest {
protected:
  void SetUp() override {
    TPaginationTest::SetUp();
    SetInternetAddresses(&Words);
    CreateOptionsHolder();
    // Tests before may have left the program ending, when no job runs.
    SetApplicationTerminating(false);
    Hooks.TickCount = [this] { return Clock.Read(); };
    Hooks.LastActivityTick = [this] { return LastActivity; };
    Hooks.ActiveDoc = [this] { return Active; };
    Hooks.OpenDocs = [this] { return Docs; };
    Hooks.CountPanelsShown = [this] { return CountPanels; };
    Hooks.TargetPanelShown = [] { return true; };
    Hooks.BlinkTargetPanel = [this](bool phase) { Blinks.push_back(phase); };
    Hooks.RequestRefresh = [this] { ++Refreshes; };
    Hooks.PlaySoundEvent = [this](int32_t event) { Sounds.push_back(event); };
    Hooks.StartupInProgress = [this] { return Startup; };
    Hooks.PromptWaiting = [this] { return PromptWaiting; };
    Hooks.LongOperationRunning = [this] { return LongOperation; };
  }
  void TearDown() override {
    SetInternetAddresses(nullptr);
    FreeOptionsHolder();
    DeferredMessages().Clear();
    SetMessagesSuppressed(false);
    TPaginationTest::TearDown();
  }
  TMainWindowJobs& Jobs() {
    if (!FJobs) FJobs = std::make_unique<TMainWindowJobs>(Hooks);
    return *FJobs;
  }
  // Runs idle calls 60 ms apart until the active document's pass is done; the number of calls.
  int32_t IdleUntilCounted() {
    int32_t calls = 0;
    do {
      Clock.Tick += 60;
      Jobs().OnIdle();
      ++calls;
    } while (!Jobs().Statistics(*Active).Done() && calls < 1000);
    return calls;
  }

  TFakeClock Clock;
  int32_t LastActivity = 0;
  TDoc* Active = nullptr;
  std::vector<TDoc*> Docs;
  bool CountPanels = true;
  bool Startup = false;
  bool PromptWaiting = false;
  bool LongOperation = false;
  std::vector<bool> Blinks;
  int32_t Refreshes = 0;
  std::vector<int32_t> Sounds;
  TMainWindowJobHooks Hooks;
  TPlainWords Words;
  std::unique_ptr<TMainWindowJobs> FJobs;
};

TEST_F(IdleJobsTest, ParagraphCountsFollowTheStatisticsClasses) {
  TDoc& doc = Build("one two\n  three{tab}four  \n\nx\n");
  const struct {
    int32_t par, start, finish;
    TTextCounts counts;
  } cases[] = {
      {0, 0, 100, {6, 7, 2}},   // the paragraph mark is not counted
      {1, 0, 100, {9, 13, 2}},  // leading and trailing spaces count only with spaces, tabs not at all
      {2, 0, 100, {0, 0, 0}},
      {0, 1, 5, {3, 4, 2}},     // "ne t": a word cut at either end still counts
      {3, 0, 1, {1, 1, 1}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CountParagraphPart(doc, c.par, c.start, c.finish), c.counts) << c.par << " " << c.start;
}

TEST_F(IdleJobsTest, TheStatisticsPassCountsInSlicesFiftyMillisecondsApartAndThenSumsTheSelection) {
  std::string text;
  for (int32_t i = 0; i < 12; ++i) text += "alpha beta\n";
  Active = &Build(text);
  Docs = {Active};
  // Each deadline check reads the clock once: 4 ms a paragraph, so a 10 ms slice counts three.
  Clock.Step = 4;
  Jobs().OnIdle();
  TStatisticsPass& pass = Jobs().Statistics(*Active);
  EXPECT_EQ(pass.Position(), 8);
  // Less than 50 ms after the last step nothing more is counted.
  Jobs().OnIdle();
  EXPECT_EQ(pass.Position(), 8);
  EXPECT_EQ(IdleUntilCounted(), 3);
  EXPECT_EQ(pass.Totals(), (TTextCounts{108, 120, 24}));
  EXPECT_GE(Refreshes, 1);

  // A selection from the middle of paragraph 1 to the end of paragraph 2: part counted directly,
  // the whole paragraph from the cache.
  // A new selection alone is summed again at the next step.
  Active->Selection().SetRange(1, 6, 2, Active->Par(2).Length());
  Clock.Step = 0;
  IdleUntilCounted();
  EXPECT_EQ(pass.Totals(), (TTextCounts{13, 14, 3}));
  Active->Selection().SetRange(0, 0, 0, 0);
  IdleUntilCounted();
  EXPECT_EQ(pass.Totals(), (TTextCounts{108, 120, 24}));
}

TEST_F(IdleJobsTest, NoCountingWithoutCountPanelsOrAnOpenWritingTarget) {
  Active = &Build("some words here\n");
  Docs = {Active};
  CountPanels = false;
  Clock.Tick += 60;
  Jobs().OnIdle();
  EXPECT_FALSE(Jobs().Statistics(*Active).Done());
  Active->FileSettings().WritingTarget = 5;
  Jobs().OnIdle();
  EXPECT_TRUE(Jobs().Statistics(*Active).Done());
}

TEST_F(IdleJobsTest, AReachedWritingTargetSoundsOnceAndItsPanelBlinksEveryHalfSecond) {
  Active = &Build("one two three four five\n");
  Docs = {Active};
  CountPanels = false;
  TDocFileSettings& settings = Active->FileSettings();
  settings.WritingTargetKind = 2;
  settings.WritingTargetRelativeTo = 2;
  settings.WritingTarget = 4;  // three new words: not yet
  IdleUntilCounted();
  EXPECT_EQ(settings.WritingTargetProgress, 3) << "the document's progress, which its panel shows";
  EXPECT_TRUE(Sounds.empty());

  settings.WritingTarget = 3;
  Jobs().Statistics(*Active).Restart();
  IdleUntilCounted();
  EXPECT_EQ(settings.WritingTargetProgress, WritingTargetReached);
  EXPECT_EQ(Sounds, std::vector<int32_t>{TMainWindowJobs::ReachedSoundEvent});
  Jobs().Statistics(*Active).Restart();
  Clock.Tick += 60;
  Jobs().OnIdle();
  EXPECT_EQ(Sounds.size(), 1u) << "a reached target is not counted again";

  for (int32_t ms : {0, 10, 490, 10, 500}) {
    Clock.Tick += ms;
    Jobs().OnTimer(MainTimer::Spelling);
  }
  EXPECT_EQ(Blinks, (std::vector<bool>{true, false, true}));
}

TEST_F(IdleJobsTest, OneDeferredMessagePerIdleCallAndNoneDuringStartUpOrAnEmergencySave) {
  SetMessagesSuppressed(true);  // a suppressed box answers at once
  for (const char16_t* text : {u"first", u"second"}) DeferredMessages().Post({text});
  Startup = true;
  Jobs().OnIdle();
  EXPECT_EQ(DeferredMessages().Count(), 2u);
  Startup = false;
  ProgramFlags().EmergencySaveActive = true;
  Jobs().OnIdle();
  ProgramFlags().EmergencySaveActive = false;
  EXPECT_EQ(DeferredMessages().Count(), 2u);
  PromptWaiting = true;
  Jobs().OnIdle();
  EXPECT_EQ(DeferredMessages().Count(), 2u) << "no box while the AutoCorrect prompt waits";
  PromptWaiting = false;
  Jobs().OnIdle();
  EXPECT_EQ(DeferredMessages().Count(), 1u);
  Jobs().OnIdle();
  EXPECT_EQ(DeferredMessages().Count(), 0u);
}

TEST_F(IdleJobsTest, BackgroundPaginationWaitsForAPauseAndAddsFivePagesAtATime) {
  std::string text;
  for (int32_t i = 0; i < 40; ++i) text += Lines(1);
  Active = &Build(text);
  SetPages(*Active, 1);
  Docs = {Active};
  LastActivity = Clock.Tick - 100;
  Jobs().OnTimer(MainTimer::DocTick);
  EXPECT_EQ(Active->PageCount(), 0) << "the user was busy 100 ms ago";

  LastActivity = Clock.Tick - 400;
  // Each Paginate call costs 20 ms on this clock: the 50 ms slice allows three calls.
  Clock.Step = 20;
  const int32_t refreshes = Refreshes;
  Jobs().OnTimer(MainTimer::DocTick);
  EXPECT_EQ(Active->PageCount(), 15);
  EXPECT_GT(Refreshes, refreshes) << "the status bar learns of the new pages";
  LongOperation = true;
  Jobs().OnTimer(MainTimer::DocTick);
  EXPECT_EQ(Active->PageCount(), 15);
  LongOperation = false;
  Clock.Step = 0;
  LastActivity = Clock.Tick - 400;
  Jobs().OnTimer(MainTimer::DocTick);
  EXPECT_TRUE(IsPaginationDone(*Active));
  EXPECT_EQ(Active->PageCount(), 40);
  EXPECT_FALSE(Jobs().PageLimitReached(*Active));
}

TEST_F(IdleJobsTest, SafeCopiesRunEveryIntervalAndWaitForAPauseInBigDocuments) {
  auto small = TDocBuilder().Build("small\n");
  std::string text;
  for (int32_t i = 0; i < TMainWindowJobs::BigDocumentPars; ++i) text += "x\n";
  auto big = TDocBuilder().Build(text);
  Docs = {small.get(), big.get()};
  std::vector<TDoc*> saved;
  Hooks.SafeCopyMinutes = [] { return 2; };
  Hooks.SaveSafeCopy = [&](TDoc& doc) { saved.push_back(&doc); };
  LastActivity = Clock.Tick;
  Jobs().OnTimer(MainTimer::Periodic);
  EXPECT_TRUE(saved.empty());
  Clock.Tick += 120000;
  LastActivity = Clock.Tick - 5000;
  Jobs().OnTimer(MainTimer::Periodic);
  EXPECT_EQ(saved, std::vector<TDoc*>{small.get()});
  Clock.Tick += 120000;
  LastActivity = Clock.Tick - 10001;
  Jobs().OnTimer(MainTimer::Periodic);
  EXPECT_EQ(saved, (std::vector<TDoc*>{small.get(), small.get(), big.get()}));
}

TEST_F(IdleJobsTest, AFailedBackupStampsItsDocumentAndEndsTheTick) {
  auto first = TDocBuilder().Build("a\n");
  auto second = TDocBuilder().Build("b\n");
  first->SetModified(true);
  second->SetModified(true);
  Docs = {first.get(), second.get()};
  std::vector<TDoc*> tried;
  bool fail = true;
  Hooks.BackupsOn = [] { return true; };
  Hooks.BackupIntervalMs = [] { return 60000; };
  Hooks.BackUp = [&](TDoc& doc) {
    tried.push_back(&doc);
    return !(fail && &doc == first.get());
  };
  Jobs().OnTimer(MainTimer::Periodic);
  EXPECT_EQ(tried, std::vector<TDoc*>{first.get()});
  fail = false;
  Clock.Tick += 100;
  Jobs().OnTimer(MainTimer::Periodic);
  EXPECT_EQ(tried, (std::vector<TDoc*>{first.get(), second.get()})) << "the failed one waits its interval";
  // An interval later only the document whose backup failed is tried again: the other has not
  // changed since its backup.
  Clock.Tick += 60001;
  Jobs().OnTimer(MainTimer::Periodic);
  EXPECT_EQ(tried, (std::vector<TDoc*>{first.get(), second.get(), first.get()}));
}

TEST_F(IdleJobsTest, FlaggedWorkRunsOnceAtTheNextIdleCall) {
  auto doc = TDocBuilder().Build("a\n");
  auto closed = TDocBuilder().Build("b\n");
  Docs = {doc.get()};
  std::vector<std::string> log;
  Hooks.ActivateDoc = [&](TDoc& d) { log.push_back(d.Par(0).Length() && &d == doc.get() ? "activate" : "wrong"); };
  Hooks.RelayoutAllDocs = [&] { log.push_back("relayout"); };
  Hooks.ShowInformation = [&](const std::u16string& text) { log.push_back(text.substr(0, 5) == u"Sorry" ? "drop" : "?"); };
  Jobs().RequestRelayoutAllDocs();
  Jobs().SetDocToActivate(doc.get());
  Jobs().FlagDropOnTab();
  Jobs().OnIdle();
  Jobs().SetDocToActivate(closed.get());  // no longer open: forgotten
  Jobs().OnIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"relayout", "activate", "drop"}));

  // The drag timer activates the document under a dragged item only while it is open.
  log.clear();
  Jobs().SetDragTarget(closed.get());
  Jobs().OnTimer(MainTimer::DragActivate);
  Jobs().SetDragTarget(doc.get());
  Jobs().OnTimer(MainTimer::DragActivate);
  Jobs().OnTimer(MainTimer::DragActivate);
  EXPECT_EQ(log, std::vector<std::string>{"activate"});
}

TEST(MainWindowTimersTest, TheTableHoldsEveryTimerWithItsInterval) {
  std::vector<std::pair<int32_t, int32_t>> timers;
  for (const auto& entry : MainWindowTimers) timers.emplace_back(entry.Id, entry.Interval);
  EXPECT_EQ(timers, (std::vector<std::pair<int32_t, int32_t>>{
                        {1, 100}, {2, 15000}, {9, 10}, {10, 300}, {11, 1}, {12, 150}, {13, 1000}, {100, 100}}));
}

}  // namespace
}  // namespace tessarin::test

namespace tessarin::test {
namespace {

void RunLoopFor(int32_t ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

TEST(IdleDriverTest, IdleWorkRunsAfterABurstOfEventsAndTheLoopThenSleeps) {
  SetApplicationTerminating(false);
  int32_t idles = 0;
  TMainWindowJobHooks hooks;
  hooks.EarlyIdleWork = [&] { ++idles; };
  TMainWindowJobs jobs(hooks);
  TIdleDriver driver(jobs);
  QTimer::singleShot(0, [] {});
  RunLoopFor(150);
  // A driver that kept the loop awake would have run the jobs thousands of times.
  EXPECT_GE(idles, 1);
  EXPECT_LE(idles, 6);
}

TEST(IdleDriverTest, TheTimersTickIntoTheJobsExceptTheDragTimerUntilItIsStarted) {
  SetApplicationTerminating(false);
  std::map<int32_t, int32_t> ticks;
  TMainWindowJobHooks hooks;
  hooks.TimerWork = [&](int32_t id) { ++ticks[id]; };
  TMainWindowJobs jobs(hooks);
  TMainWindowTimers timers(jobs);
  timers.Start();
  RunLoopFor(250);
  timers.Stop();
  EXPECT_GE(ticks[MainTimer::DocTick], 1);
  EXPECT_GE(ticks[MainTimer::Spelling], 5);
  EXPECT_EQ(ticks[MainTimer::FontCache], 0);
  EXPECT_EQ(ticks[MainTimer::DragActivate], 0);
  const auto before = ticks;
  RunLoopFor(120);
  EXPECT_EQ(ticks, before) << "stopped timers stay quiet";
}

}  // namespace
}  // namespace tessarin::test
