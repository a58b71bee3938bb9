/*
 * Checks the arithmetic and state changes of a writing target, without a status bar or a real
 * document. The settings hold the amount, the unit, a baseline count and the progress since that
 * baseline. ApplyWritingTarget sets them from the user's choice, AdvanceWritingTarget moves the
 * progress with a new count, and ClearReachedWritingTarget removes a finished target.
 */
#include "ui/statusbar/WritingTarget.h"

#include <gtest/gtest.h>

#include "document/model/TDoc.h"
#include "ui/statusbar/StatusPanelTexts.h"

namespace tessarin {
namespace {

struct FakeCounts {
  int64_t counts[3] = {0, 0, 0};
  int32_t asked = 0;
  // The function refers back to this object, which must outlive it; later changes to counts are
  // seen by it.
  std::function<int64_t(int32_t)> Counter() {
    return [this](int32_t unit) {
      ++asked;
      return counts[unit];
    };
  }
};

TEST(WritingTargetTest, NewTargetTakesTheCountNowAsBaseline) {
  TDocFileSettings s;
  FakeCounts doc{{100, 120, 20}};
  ApplyWritingTarget(s, {true, 300, WritingTargetUnit::Words}, doc.Counter());
  EXPECT_EQ(s.WritingTarget, 300);
  EXPECT_EQ(s.WritingTargetKind, WritingTargetUnit::Words);
  EXPECT_EQ(s.WritingTargetRelativeTo, 20);
  EXPECT_EQ(s.WritingTargetProgress, 0);
}

TEST(WritingTargetTest, ChangingOnlyTheAmountKeepsTheBaselineAndProgress) {
  TDocFileSettings s;
  FakeCounts doc{{100, 120, 20}};
  ApplyWritingTarget(s, {true, 300, WritingTargetUnit::Words}, doc.Counter());
  // Were the counter asked again, the baseline would become 70. It stays 20, so the progress is 70
  // - 20 = 50, and lowering the amount to 60 leaves that as it is.
  doc.counts[2] = 70;
  EXPECT_FALSE(AdvanceWritingTarget(s, 70));
  EXPECT_EQ(s.WritingTargetProgress, 50);
  ApplyWritingTarget(s, {true, 60, WritingTargetUnit::Words}, doc.Counter());
  EXPECT_EQ(doc.asked, 1);
  EXPECT_EQ(s.WritingTargetRelativeTo, 20);
  EXPECT_EQ(s.WritingTargetProgress, 50);
  EXPECT_EQ(s.WritingTarget, 60);
}

TEST(WritingTargetTest, ChangingTheUnitRestartsFromTheCurrentCount) {
  TDocFileSettings s;
  FakeCounts doc{{100, 120, 20}};
  ApplyWritingTarget(s, {true, 300, WritingTargetUnit::Words}, doc.Counter());
  AdvanceWritingTarget(s, 70);
  // Progress in words means nothing in characters, so the new unit starts at 0 from its own count,
  // 400.
  doc.counts[1] = 400;
  ApplyWritingTarget(s, {true, 300, WritingTargetUnit::CharsWithSpaces}, doc.Counter());
  EXPECT_EQ(s.WritingTargetRelativeTo, 400);
  EXPECT_EQ(s.WritingTargetProgress, 0);
}

TEST(WritingTargetTest, UncheckingClearsTheTargetAndTheAmountIsKeptInRange) {
  TDocFileSettings s;
  FakeCounts doc;
  ApplyWritingTarget(s, {true, 5, WritingTargetUnit::Words}, doc.Counter());
  EXPECT_EQ(s.WritingTarget, MinWritingTarget);
  ApplyWritingTarget(s, {true, 5000000, WritingTargetUnit::Words}, doc.Counter());
  EXPECT_EQ(s.WritingTarget, MaxWritingTarget);
  ApplyWritingTarget(s, {false, 300, WritingTargetUnit::Words}, doc.Counter());
  EXPECT_EQ(s.WritingTarget, 0);
}

TEST(WritingTargetTest, ProgressGoesNegativeThenReachesOnceAndStays) {
  TDocFileSettings s;
  FakeCounts doc{{0, 0, 200}};
  ApplyWritingTarget(s, {true, 100, WritingTargetUnit::Words}, doc.Counter());
  // With baseline 200, a count of 150 gives -50 and 299 gives 99. At 300 the target is reached and
  // true is returned just once; the reached mark then survives even a drop to 100.
  const struct {
    int64_t count;
    bool reachedNow;
    int32_t progress;
  } steps[] = {{150, false, -50}, {299, false, 99}, {300, true, WritingTargetReached},
               {310, false, WritingTargetReached}, {100, false, WritingTargetReached}};
  for (const auto& step : steps) {
    EXPECT_EQ(AdvanceWritingTarget(s, step.count), step.reachedNow) << step.count;
    EXPECT_EQ(s.WritingTargetProgress, step.progress) << step.count;
  }
  EXPECT_TRUE(ClearReachedWritingTarget(s));
  EXPECT_EQ(s.WritingTarget, 0);
  EXPECT_FALSE(ClearReachedWritingTarget(s));
  EXPECT_FALSE(AdvanceWritingTarget(s, 1000));  // no target, nothing happens
}

TEST(WritingTargetTest, ARunningTargetIsNotClearedByAClick) {
  TDocFileSettings s;
  s.WritingTarget = 100;
  s.WritingTargetProgress = 99;
  EXPECT_FALSE(ClearReachedWritingTarget(s));
  EXPECT_EQ(s.WritingTarget, 100);
}

TEST(WritingTargetTest, BarWidthIsProportionalAndBounded) {
  // The width is 120 * progress / target, rounded down: 99 of 100 gives 118.8, so 118. Negative
  // progress and a zero target give 0, and a reached target fills the bar.
  const struct {
    int32_t progress, target, width;
  } cases[] = {{0, 100, 0},   {-20, 100, 0}, {50, 100, 60}, {99, 100, 118},
               {100, 100, 120}, {WritingTargetReached, 100, 120}, {50, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(WritingTargetBarWidth(120, c.progress, c.target), c.width) << c.progress;
}

}  // namespace
}  // namespace tessarin
