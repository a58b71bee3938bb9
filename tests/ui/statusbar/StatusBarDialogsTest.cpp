/*
 * Tests the two status bar dialogs, the panel list and the writing target, by setting their
 * controls and pressing their buttons in code. The panel list writes to the caller's set at once
 * and puts the old set back on Cancel, while the writing target reaches the document settings and
 * the options on OK. The target tests install a fake counter before each test and remove it
 * afterwards. The last test runs without a counter and checks the plain text count used instead.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QListWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include "controls/TDlgButtons.h"
#include "controls/TValidationEdit.h"
#include "document/model/TDoc.h"
#include "foundation/TOptions.h"
#include "support/DocBuilder.h"
#include "support/OptionsFixture.h"
#include "ui/statusbar/CustomizeStatusBar.h"
#include "ui/statusbar/StatusBarLayout.h"
#include "ui/statusbar/TargetForm.h"
#include "ui/statusbar/WritingTarget.h"

namespace tessarin {
namespace {

using StatusBarDialogsTest = test::TOptionsFixture;

// Sends the click through the form's own button bar, so the real OK and Cancel handling runs. The
// result of the lookup is dereferenced, so the form must have a button of this kind.
void Press(TStdDlgForm& form, uint8_t kind) { form.DlgButtons().ButtonClick(*form.DlgButtons().Button(kind)); }

TEST_F(StatusBarDialogsTest, CustomizeListsThePanelsCheckedByTheSet) {
  int32_t set = int32_t(DefaultStatusPanels);
  TCustomizeStatusBar form(set, [] {});
  // ASSERT stops the test here on a wrong count, because the lines below dereference rows by
  // index.
  ASSERT_EQ(form.ChkLstBx->count(), StatusPanel::Count);
  EXPECT_EQ(form.ChkLstBx->item(0)->text(), "Caret position (page and section)");
  EXPECT_EQ(form.ChkLstBx->item(18)->text(), "Zoom");
  // Row p stands for panel p, and the comparison covers unchecked rows as well as checked ones.
  for (int32_t p = 0; p < StatusPanel::Count; ++p)
    EXPECT_EQ(form.ChkLstBx->item(p)->checkState() == Qt::Checked, PanelInSet(DefaultStatusPanels, p)) << p;
  EXPECT_EQ(form.windowTitle(), "Status Bar");
  EXPECT_EQ(form.HelpId(), 223150);
}

TEST_F(StatusBarDialogsTest, EachCheckAppliesAtOnceAndCancelRestores) {
  int32_t set = int32_t(DefaultStatusPanels);
  int32_t refreshes = 0;
  TCustomizeStatusBar form(set, [&] { ++refreshes; });
  // Panel 13 is not in the default set, so checking it adds bit 13 and calls the refresh callback
  // once.
  form.ChkLstBx->item(13)->setCheckState(Qt::Checked);
  EXPECT_EQ(set, int32_t(DefaultStatusPanels | 1u << 13));
  EXPECT_EQ(refreshes, 1);
  for (int32_t i = 0; i < form.ChkLstBx->count(); ++i) form.ChkLstBx->item(i)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(set, 0);
  // Cancel must bring back the set the form was opened with, not just undo the last change.
  Press(form, DlgButtonKind::Cancel);
  EXPECT_EQ(set, int32_t(DefaultStatusPanels));
  EXPECT_GT(refreshes, 1);
}

TEST_F(StatusBarDialogsTest, OkKeepsTheCheckedSet) {
  int32_t set = int32_t(DefaultStatusPanels);
  TCustomizeStatusBar form(set, [] {});
  form.ChkLstBx->item(0)->setCheckState(Qt::Unchecked);
  Press(form, DlgButtonKind::Ok);
  EXPECT_EQ(set, int32_t(DefaultStatusPanels & ~1u));
}

class TargetFormTest : public test::TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    Doc = Builder.Build("one two three\n");
    TWritingTargetServices services;
    // The unit is used directly as an index into Counts, so it must be 0, 1 or 2.
    services.Count = [this](TDoc&, int32_t unit) { return Counts[unit]; };
    services.RestartStatistics = [this](TDoc&) { ++Restarts; };
    SetWritingTargetServices(services);
  }
  void TearDown() override {
    // The services hold lambdas that point to this fixture, so they are removed before its parts
    // go away.
    SetWritingTargetServices({});
    Doc.reset();
    TOptionsFixture::TearDown();
  }
  test::TDocBuilder Builder;
  std::unique_ptr<TDoc> Doc;
  // Three different values, so a test can tell which unit was counted. They match the text: 11
  // letters, 13 characters with the two spaces, 3 words.
  int64_t Counts[3] = {11, 13, 3};
  int32_t Restarts = 0;
};

TEST_F(TargetFormTest, WithoutATargetTheDefaultsShowDisabled) {
  // The remembered choice lives in the options. The document has no target of its own, so these
  // values are shown but stay disabled until the box is checked.
  Options().Internal.WritingTarget = 750;
  Options().Internal.WritingTargetType = 1;
  TTargetForm form(*Doc, [] {});
  EXPECT_FALSE(form.ChkBx->isChecked());
  EXPECT_FALSE(form.Edt->isEnabled());
  EXPECT_FALSE(form.CmbBx->isEnabled());
  EXPECT_EQ(form.Edt->Value(), 750);
  EXPECT_EQ(form.CmbBx->currentIndex(), 1);
  form.ChkBx->click();
  EXPECT_TRUE(form.Edt->isEnabled());
  EXPECT_TRUE(form.CmbBx->isEnabled());
}

TEST_F(TargetFormTest, OkSetsTheTargetFromTheCountNowAndRemembersTheChoice) {
  TTargetForm form(*Doc, [] {});
  form.ChkBx->click();
  form.Edt->SetValue(200);
  form.CmbBx->setCurrentIndex(0);
  Press(form, DlgButtonKind::Ok);
  EXPECT_EQ(form.ModalResult(), 1);
  const TDocFileSettings& s = Doc->FileSettings();
  EXPECT_EQ(s.WritingTarget, 200);
  EXPECT_EQ(s.WritingTargetKind, 0);
  // Unit 0 counts 11 at this moment, and progress towards the 200 is measured from there.
  EXPECT_EQ(s.WritingTargetRelativeTo, 11);
  EXPECT_EQ(Options().Internal.WritingTarget, 200);
  EXPECT_EQ(Options().Internal.WritingTargetType, 0);
  EXPECT_EQ(Restarts, 1);

  // A second form reads the target back from the document. Unchecking the box and pressing OK
  // stores 0, which means no target.
  TTargetForm again(*Doc, [] {});
  EXPECT_TRUE(again.ChkBx->isChecked());
  EXPECT_EQ(again.Edt->Value(), 200);
  again.ChkBx->click();
  Press(again, DlgButtonKind::Ok);
  EXPECT_EQ(Doc->FileSettings().WritingTarget, 0);
}

TEST_F(TargetFormTest, AnInvalidAmountKeepsTheDialogOpenAndChangesNothing) {
  TTargetForm form(*Doc, [] {});
  form.ChkBx->click();
  form.Edt->setText("5");
  // The edit explains in a modal box, closed here as soon as it is open.
  bool explained = false;
  // Shared with the timer's copy of the function, so a call that comes after the test has ended
  // sees the flag and returns before it touches the dead local variables.
  auto finished = std::make_shared<bool>(false);
  std::function<void()> poll = [&, finished] {
    if (*finished) return;
    if (QWidget* box = QApplication::activeModalWidget()) {
      explained = true;
      box->close();
    } else {
      QTimer::singleShot(2, poll);
    }
  };
  // Queued before the press, because the press does not return while the modal box is open.
  QTimer::singleShot(0, poll);
  Press(form, DlgButtonKind::Ok);
  *finished = true;
  EXPECT_TRUE(explained);
  // A result of 0 means that the form has not been closed.
  EXPECT_EQ(form.ModalResult(), 0);
  EXPECT_EQ(Doc->FileSettings().WritingTarget, 0);
}

TEST_F(StatusBarDialogsTest, WithoutAnInstalledCounterThePlainTextIsCounted) {
  test::TDocBuilder builder;
  std::unique_ptr<TDoc> doc = builder.Build("one  two\nthree\n");
  // This fixture installs no counter. The words have 3 + 3 + 5 = 11 letters, the double space
  // makes 13, and the paragraph ends are not counted.
  EXPECT_EQ(CountDocument(*doc, WritingTargetUnit::Words), 3);
  EXPECT_EQ(CountDocument(*doc, WritingTargetUnit::CharsWithoutSpaces), 11);
  EXPECT_EQ(CountDocument(*doc, WritingTargetUnit::CharsWithSpaces), 13);
}

}  // namespace
}  // namespace tessarin
