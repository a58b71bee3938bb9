/*
 * Checks tab stops at two levels: TTabStopsEditor works on a table alone, while the forms add the
 * list, buttons, messages and position prompt. A stop travels packed in one integer that holds
 * position, alignment kind and leader. Add and Modify return the index of the stop they end on.
 * The form hands its table back as an index into the shared TTabManager, with -1 for an empty
 * table.
 */
#include "ui/dialogs/format/TabsDialog.h"

#include <gtest/gtest.h>

#include "controls/TDlgButtons.h"
#include "foundation/UndefValue.h"
#include "support/OptionsFixture.h"
#include "ui/dialogs/DialogTestSupport.h"

namespace tessarin::test {
namespace {

class TabsDialogTest : public TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    Options().General.Measurements = 1;  // inches
  }
  static TTabTable Table(std::initializer_list<int32_t> packed) {
    TTabTable table;
    for (const int32_t tab : packed) table.AddTab(tab);
    // Sorted, so the indexes used in the tests follow the positions.
    table.Sort();
    return table;
  }
  TTabManager Tabs;
};

TEST_F(TabsDialogTest, AddingAnExistingPositionOnlySelectsItsStop) {
  TTabStopsEditor editor(Table({PackTabStop(720, 2, 1), PackTabStop(1440, 0, 0)}));
  EXPECT_EQ(editor.Add(1440), 1);
  EXPECT_EQ(editor.Table().Count(), 2);
  // 1000 lies between 720 and 1440, so the new stop lands at index 1.
  EXPECT_EQ(editor.Add(1000), 1);
  EXPECT_EQ(editor.Table().Count(), 3);
  EXPECT_EQ(editor.Add(10), 0) << "a position below 16 twips is kept as 15";
  EXPECT_EQ(TabPosition(editor.Table().Tab(0)), 15);
}

TEST_F(TabsDialogTest, ModifyingOntoAnotherStopKeepsTheOtherOne) {
  TTabStopsEditor editor(Table({PackTabStop(720, 2, 1), PackTabStop(1440, 3, 2)}));
  // Stop 0 is moved onto 1440, where another already stands. The moved one disappears, and the
  // other keeps its kind 3 and leader 2.
  EXPECT_EQ(editor.Modify(0, 1440), 0);
  ASSERT_EQ(editor.Table().Count(), 1);
  EXPECT_EQ(UnpackTabStop(editor.Table().Tab(0)), (TTabStopInfo{1440, 3, 2}));
  EXPECT_EQ(editor.Modify(0, 2000), 0);
  EXPECT_EQ(UnpackTabStop(editor.Table().Tab(0)), (TTabStopInfo{2000, 3, 2}));
}

TEST_F(TabsDialogTest, BarTabsHaveNoLeaderButKeepTheOneTheyHad) {
  TTabStopsEditor editor(Table({PackTabStop(720, 0, 1)}));
  editor.SetKindAndLeader(0, 4, 1);  // the dots button stays checked as the bar is chosen
  TTabStopsEditor::TButtons buttons = editor.Buttons(0);
  // The stop still holds leader 1 underneath, though the buttons show none as checked.
  EXPECT_FALSE(buttons.LeaderEnabled);
  EXPECT_EQ(buttons.CheckedLeader, -1);
  EXPECT_EQ(buttons.CheckedKind, 4);
  // Leader 3 is ignored as the stop leaves the bar kind; the 1 it held before comes back.
  editor.SetKindAndLeader(0, 0, 3);  // no leader button is checked on a bar tab
  EXPECT_EQ(UnpackTabStop(editor.Table().Tab(0)), (TTabStopInfo{720, 0, 1}));
  editor.Delete(0);
  // An index of -1 stands for no selected stop.
  buttons = editor.Buttons(-1);
  EXPECT_FALSE(buttons.AlignEnabled);
  EXPECT_FALSE(buttons.ModifyDelete);
}

TEST_F(TabsDialogTest, TheFiftyFirstAddShowsTheLimitAndAsksNoPosition) {
  TTabTable full;
  for (int32_t i = 1; i <= MaxTabStops; ++i) full.AddTab(PackTabStop(i * 100, 0, 0));
  TTabsDialogData data{720, Tabs.GetTableIndex(full), 0};
  TEditTabsForm form(data, Tabs, UndefValue, false);
  bool asked = false;
  // The callback records whether the prompt was reached, since the limit has to be tested before a
  // position is asked for.
  form.AskPosition = [&](int32_t&) { return asked = true; };
  const std::u16string message = MessageDuring([&] { form.AddClick(); });
  EXPECT_EQ(message, u"The Number of Tab Positions in a Tab Table cannot exceed 50.");
  EXPECT_FALSE(asked);
}

TEST_F(TabsDialogTest, TheFormListsStopsInTheUnitAndReturnsTheSharedTable) {
  // The 7 is Extra, which the form must carry through unchanged.
  TTabsDialogData data{720, Tabs.GetTableIndex(Table({PackTabStop(1440, 4, 0)})), 7};
  TEditTabsForm form(data, Tabs, 0, false);
  EXPECT_EQ(form.windowTitle(), "Tabs");
  ASSERT_EQ(form.TabStopLstBx->count(), 1);
  EXPECT_EQ(form.TabStopLstBx->item(0)->text(), "1\"");
  EXPECT_TRUE(form.AlignRadBtns[4]->isChecked());
  EXPECT_FALSE(form.LeaderRadBtns[0]->isEnabled()) << "a bar tab has no leader";
  // Answers in place of the position dialog with 2 inches, which sorts after the stop at 1440.
  form.AskPosition = [](int32_t& position) {
    position = 2880;
    return true;
  };
  form.AddClick();
  EXPECT_EQ(form.TabStopLstBx->currentRow(), 1);
  // The new stop starts with kind 0, not with the bar of the stop selected before.
  EXPECT_TRUE(form.AlignRadBtns[0]->isChecked());
  form.LeaderRadBtns[1]->click();
  EXPECT_EQ(UnpackTabStop(form.Table().Tab(1)).Leader, 1);
  // After the first delete the remaining stop is selected, so the second click empties the table.
  form.DelTabStopBtn->click();
  form.DelTabStopBtn->click();
  EXPECT_FALSE(form.EditTabStopBtn->isEnabled());
  form.DlgButtons().Button(0)->click();
  EXPECT_EQ(form.Data().TabTableIndex, -1);
  EXPECT_EQ(form.Data().DefaultTabWidth, 720);
  EXPECT_EQ(form.Data().Extra, 7);
}

TEST_F(TabsDialogTest, ThePositionDialogRefusesPositionsBelowTheMinimum) {
  TEditTabStopForm form(UndefValue);
  EXPECT_TRUE(form.PositionEdt->text().isEmpty());
  // 0.001 inch is about 1.4 twips, under the least position the dialog takes.
  form.PositionEdt->setText("0.001");
  bool closed = true;
  const std::u16string message = MessageDuring([&] {
    // The handler is called directly; a refused value must leave ModalResult at 0, which keeps the
    // form open.
    form.DlgButtonClick(form.DlgButtons().Button(0));
    closed = form.ModalResult() != 0;
  });
  EXPECT_FALSE(closed);
  EXPECT_NE(message.find(u"The number must be between"), std::u16string::npos);
  form.PositionEdt->setText("0.5");
  EXPECT_EQ(form.Position(), 720);
}

}  // namespace
}  // namespace tessarin::test
