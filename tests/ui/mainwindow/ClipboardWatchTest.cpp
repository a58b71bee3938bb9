/*
 * Checks a delayed clipboard check by running the Qt event loop for short spells and counting hook
 * calls. A change is announced at once and leaves a check pending, which runs later, when the user
 * is idle and the program is not blocked, and is repeated until it succeeds. The waits for
 * something to happen have a generous limit and end early, while the fixed waits show that nothing
 * more happens.
 */
#include "ui/mainwindow/ClipboardWatch.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <functional>

namespace tessarin::test {
namespace {

// Lets the event loop run for about ms milliseconds, or until done says so.
void RunEvents(int32_t ms, const std::function<bool()>& done = {}) {
  // Each pass handles events for at most about 10 ms before time and condition are looked at
  // again. Without a condition the full time is used.
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms && !(done && done())) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The hooks read these members through this, so a test can change the conditions while a check is
// pending. Watch comes last, so the members exist before it and outlive it.
struct TWatchFixture {
  int32_t Changes = 0;
  int32_t Checks = 0;
  bool Idle = true;
  bool Blocked = false;
  bool CheckSucceeds = true;
  TClipboardWatch Watch{TClipboardWatchHooks{
      [this] { ++Changes; }, [this](int32_t) { return Idle; }, [this] { return Blocked; },
      [this] {
        ++Checks;
        return CheckSucceeds;
      }}};
};

TEST(ClipboardWatchTest, ABurstOfChangesIsCheckedOnceAfterThePause) {
  TWatchFixture f;
  QGuiApplication::clipboard()->setText("one");
  QGuiApplication::clipboard()->setText("two");
  EXPECT_TRUE(f.Watch.Pending());
  EXPECT_EQ(f.Changes, 2);  // the paste commands look again at once
  EXPECT_EQ(f.Checks, 0);   // the history never reads inside the copy itself
  RunEvents(5000, [&] { return f.Checks > 0; });
  // Gives a second, unwanted check time to show itself.
  RunEvents(150);
  EXPECT_EQ(f.Checks, 1);
  EXPECT_FALSE(f.Watch.Pending());
}

TEST(ClipboardWatchTest, TheCheckWaitsWhileTheUserWorksOrTheProgramIsBusy) {
  TWatchFixture f;
  f.Idle = false;
  // Reports a change without touching the clipboard.
  f.Watch.Notice();
  RunEvents(200);
  EXPECT_EQ(f.Checks, 0);
  f.Idle = true;
  f.Blocked = true;
  RunEvents(200);
  EXPECT_EQ(f.Checks, 0);
  // Being held back does not drop the check; it stays pending until both conditions allow it.
  EXPECT_TRUE(f.Watch.Pending());
  f.Blocked = false;
  RunEvents(5000, [&] { return f.Checks > 0; });
  EXPECT_EQ(f.Checks, 1);
}

TEST(ClipboardWatchTest, AClipboardThatCouldNotBeReadIsTriedAgain) {
  TWatchFixture f;
  f.CheckSucceeds = false;
  f.Watch.Notice();
  // A second check without a new notice shows that a failed one is repeated.
  RunEvents(5000, [&] { return f.Checks >= 2; });
  EXPECT_GE(f.Checks, 2);
  f.CheckSucceeds = true;
  RunEvents(5000, [&] { return !f.Watch.Pending(); });
  // After a success the count must stand still, so it is compared again once more time has passed.
  const int32_t after = f.Checks;
  RunEvents(150);
  EXPECT_FALSE(f.Watch.Pending());
  EXPECT_EQ(f.Checks, after);
}

}  // namespace
}  // namespace tessarin::test
