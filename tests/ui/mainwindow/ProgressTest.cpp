/*
 * Checks how a progress display borrows the status bar's one message and gives it back.
 * TStatusProgress writes into a fake bar, whose public fields the tests set as starting state and
 * read as results. Push and pop keep the message around a progress, while save and restore keep a
 * whole progress, with text, position and maximum, around a nested one. Pushes after the first are
 * only counted, whereas each save keeps its own state.
 */
#include "ui/mainwindow/Progress.h"

#include <gtest/gtest.h>

namespace tessarin {

namespace {

// SetMessage overwrites kind and text together, so a message that was not kept beforehand is lost.
class TFakeStatusBar final : public IStatusBarMessages {
public:
  bool Visible() override { return Shown; }
  int32_t MessageKind() override { return Kind; }
  std::string MessageText() override { return Text; }
  void SetMessage(int32_t kind, const std::string& text) override {
    Kind = kind;
    Text = text;
  }
  void RepaintNow() override { ++Repaints; }
  void Invalidate() override { ++Invalidations; }

  bool Shown = true;
  int32_t Kind = 0;
  std::string Text;
  int32_t Repaints = 0;
  int32_t Invalidations = 0;
};

class ProgressTest : public ::testing::Test {
protected:
  TFakeStatusBar Bar;
  // Takes the address of Bar, so Bar is declared first: it is built before Progress and destroyed
  // after it.
  TStatusProgress Progress{&Bar};
};

TEST_F(ProgressTest, AProgressBetweenPushAndPopLeavesTheMessageThatWasThere) {
  Bar.Kind = StatusMessageKind::Text;
  Bar.Text = "Page 3 of 7";
  Progress.PushStatusMessage();
  Progress.BeginProgress(100, "Saving...");
  EXPECT_EQ(Bar.Kind, StatusMessageKind::Progress);
  EXPECT_EQ(Bar.Text, "Saving...");
  EXPECT_TRUE(Progress.ProgressShown());
  // SetProgress was not called, so the position of 100 comes from EndProgress(true) itself, which
  // moves to the maximum.
  Progress.EndProgress(true);
  EXPECT_EQ(Progress.Position(), 100);
  EXPECT_FALSE(Progress.ProgressShown());
  Progress.PopStatusMessage();
  EXPECT_EQ(Bar.Kind, StatusMessageKind::Text);
  EXPECT_EQ(Bar.Text, "Page 3 of 7");
}

TEST_F(ProgressTest, OnlyTheOutermostPopRestores) {
  Bar.Text = "first";
  Progress.PushStatusMessage();
  Bar.Text = "second";
  Progress.PushStatusMessage();
  Bar.Text = "third";
  // Two pushes are open, so this pop only lowers the count. The next one brings back "first",
  // because the second push did not save "second".
  Progress.PopStatusMessage();
  EXPECT_EQ(Bar.Text, "third");
  Progress.PopStatusMessage();
  EXPECT_EQ(Bar.Text, "first");
  // An extra pop (after an exception reset the count) changes nothing.
  Bar.Text = "later";
  Progress.PopStatusMessage();
  EXPECT_EQ(Bar.Text, "later");
  EXPECT_EQ(Progress.StatusNesting(), 0);
}

TEST_F(ProgressTest, NothingShowsWhileTheStatusBarIsHiddenNorComesBackLater) {
  Bar.Shown = false;
  Progress.BeginProgress(10, "Loading...");
  Progress.SetProgress(5);
  Progress.SaveProgressState();
  Bar.Shown = true;
  Progress.RestoreProgressState();
  Progress.EndProgress(true);
  EXPECT_FALSE(Progress.ProgressShown());
  EXPECT_EQ(Bar.Text, "");
  EXPECT_EQ(Bar.Repaints, 0);
  EXPECT_EQ(Bar.Invalidations, 1);  // only the end, once the bar shows
}

TEST_F(ProgressTest, RepaintsOnlyWhenAnotherCellFills) {
  Progress.BeginProgress(200, "Printing...");
  // Repaints made by BeginProgress are left out by counting from here; the expected repaints below
  // are running totals.
  const int32_t afterBegin = Bar.Repaints;
  const struct {
    int32_t position, expected, repaints;
  } steps[] = {
      {5, 5, 0},      // still no cell filled (one cell is 10)
      {10, 10, 1},    // the first cell
      {10, 10, 1},    // unchanged
      {19, 19, 1},
      {-3, 0, 2},     // clamped to the start
      {500, 200, 3},  // clamped to the end: all 20 cells
  };
  // One cell is 200 / 20 = 10, so 19 still fills one cell and costs no repaint. Then -3 goes from
  // one cell to none and 500 from none to 20, one repaint each.
  for (const auto& s : steps) {
    Progress.SetProgress(s.position);
    EXPECT_EQ(Progress.Position(), s.expected) << s.position;
    EXPECT_EQ(Bar.Repaints - afterBegin, s.repaints) << s.position;
  }
  EXPECT_EQ(TStatusProgress::FilledCells(200, 200), ProgressCells);
  // A maximum of 0 gives no cells instead of a division by zero.
  EXPECT_EQ(TStatusProgress::FilledCells(5, 0), 0);
}

TEST_F(ProgressTest, ANestedProgressGivesTheOuterOneBack) {
  Progress.BeginProgress(50, "Opening A...");
  Progress.SetProgress(20);
  Progress.SaveProgressState();
  Progress.BeginProgress(10, "Opening B...");
  Progress.SetProgress(10);
  Progress.EndProgress(false);
  Progress.RestoreProgressState();
  EXPECT_TRUE(Progress.ProgressShown());
  EXPECT_EQ(Bar.Kind, StatusMessageKind::Progress);
  EXPECT_EQ(Bar.Text, "Opening A...");
  EXPECT_EQ(Progress.Position(), 20);
  EXPECT_EQ(Progress.Maximum(), 50);
  // Restored once only.
  Progress.EndProgress(false);
  // The first restore used up the saved state, so the ended progress stays gone.
  Progress.RestoreProgressState();
  EXPECT_FALSE(Progress.ProgressShown());
}

// A command's progress, a load inside it and a template load inside that: each restore gives back
// the display its own save kept, and a save while nothing showed gives back nothing.
TEST_F(ProgressTest, EachSaveIsUndoneByItsOwnRestoreInnermostFirst) {
  Progress.BeginProgress(40, "Performing Paste ...");
  Progress.SetProgress(10);
  Progress.SaveProgressState();
  Progress.BeginProgress(70, "Loading document \"a.txt\" ...");
  Progress.SetProgress(35);
  Progress.SaveProgressState();
  Progress.BeginProgress(5, "Loading document \"Normal.rtf\" ...");
  Progress.EndProgress(false);
  Progress.RestoreProgressState();
  EXPECT_EQ(Bar.Text, "Loading document \"a.txt\" ...");
  EXPECT_EQ(Progress.Position(), 35);
  Progress.EndProgress(true);
  Progress.RestoreProgressState();
  EXPECT_TRUE(Progress.ProgressShown());
  EXPECT_EQ(Bar.Text, "Performing Paste ...");
  EXPECT_EQ(Progress.Position(), 10);
  EXPECT_EQ(Progress.Maximum(), 40);
  Progress.EndProgress(true);

  // This save still pairs with the restore below, which must not bring back the finished Paste
  // progress.
  Progress.SaveProgressState();  // nothing shown
  Progress.BeginProgress(3, "inner");
  Progress.EndProgress(true);
  Progress.RestoreProgressState();
  EXPECT_FALSE(Progress.ProgressShown());
  EXPECT_EQ(Bar.Text, "");
}

}  // namespace

}  // namespace tessarin
