/*
 * Checks the hyphenation dialogs together with the plain functions beneath them. The pattern and
 * list tests need no window: a typed pattern is normalised, its hyphens are dropped to find the
 * word, and the custom list uses that word to decide between adding and replacing. The form tests
 * then cover the limit field, the undoing of custom words on Cancel, and the choice and placing of
 * a manual hyphen. Custom words and the remembered dialog place are shared beyond one form, so the
 * tests that touch them clean up.
 */
#include "ui/dialogs/language/HyphenationDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

#include "controls/TValidationEdit.h"
#include "language/hyphenation/THyphManager.h"
#include "support/OptionsFixture.h"
#include "ui/dialogs/language/ManualHyphenationDialog.h"

namespace tessarin::test {
namespace {

using Strings = std::vector<std::string>;

// Blanks go, runs of hyphens shrink to one, and hyphens at either end are dropped, so input of
// hyphens alone becomes empty. The key then loses the inner hyphens too, which is how a pattern is
// matched to its word.
TEST(HyphenationPatternTest, TypedPatternsAreNormalised) {
  const struct {
    const char* typed;
    const char* pattern;
  } cases[] = {{" com--bi-na-tion-", "com-bi-na-tion"}, {"--draught", "draught"}, {"a - b", "a-b"}, {"---", ""},
               {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(NormaliseHyphenationPattern(c.typed), c.pattern) << c.typed;
  EXPECT_EQ(CustomFormKey(NormaliseHyphenationPattern(" com--bi-na-tion-")), "combination");
}

TEST(CustomHyphListTest, APatternOfAListedWordReplacesIt) {
  TCustomHyphList list({"combination", "draught"}, {"com-bi-na-tion", "draught"});
  // The row is found by the word and not by the pattern: "com-bina-tion" has the key
  // "combination", which is row 0. Adding is allowed because the pattern differs from the stored
  // one, and it overwrites that row.
  auto state = list.StateFor("com-bina-tion", -1);
  EXPECT_EQ(state.Selected, 0);
  EXPECT_TRUE(state.CanAdd);
  EXPECT_TRUE(state.Replaces);
  EXPECT_EQ(list.Add("com-bina-tion", state.Selected), 0);
  EXPECT_EQ(list.Forms(), (Strings{"com-bina-tion", "draught"}));
  state = list.StateFor("com-bina-tion", -1);
  EXPECT_FALSE(state.CanAdd) << "already an item";
  state = list.StateFor("ap-ple", -1);
  EXPECT_EQ(state.Selected, -1);
  EXPECT_FALSE(state.Replaces);
  // Without a selected row the pattern is inserted at its sorted place, here 0, and the word list
  // gets "apple" at the same index so that the two lists stay in step.
  EXPECT_EQ(list.Add("ap-ple", -1), 0);
  EXPECT_EQ(list.Words(), (Strings{"apple", "combination", "draught"}));
  EXPECT_EQ(list.Delete(2), 1) << "the new last item after deleting the last";
  EXPECT_EQ(list.Delete(5), -1);
}

class HyphenationDialogsTest : public TOptionsFixture {};

TEST_F(HyphenationDialogsTest, ZeroConsecutiveHyphensReadsNoLimit) {
  THyphenationSettings options;
  options.ConsecutiveLimit = 3;
  THyphOptForm form(options, 1033);
  EXPECT_EQ(form.ConsecHyphLimitUpDnEdt->text(), "3");
  form.ConsecHyphLimitUpDnEdt->setText("0");
  // setText does not emit editingFinished, so the signal is raised by hand to make the field turn
  // 0 into its wording.
  emit form.ConsecHyphLimitUpDnEdt->editingFinished();
  EXPECT_EQ(form.ConsecHyphLimitUpDnEdt->text(), "No limit");
  EXPECT_EQ(form.Options().ConsecutiveLimit, 0);
  form.ConsecHyphLimitUpDnEdt->setText("NO LIMIT");
  EXPECT_TRUE(form.ConsecHyphLimitUpDnEdt->IsValid());
  EXPECT_EQ(form.Options().ConsecutiveLimit, 0);
  EXPECT_EQ(form.Options().Zone, 360);
}

TEST_F(HyphenationDialogsTest, CancelPutsBackTheCustomListEditedThroughCustomize) {
  TLangHyphData& data = GetHyphManager().GetLangData(1033);
  data.SetCustomForms({"ta-ble"});
  // Starts from an unmodified state, so the check after Cancel shows that the mark was put back
  // along with the words.
  data.SetModified(false);
  QTimer::singleShot(0, [&data] {
    // What Customize does on OK, then the options dialog is cancelled.
    data.SetCustomForms({"ta-ble", "zeb-ra"});
    data.SetModified(true);
    if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
  });
  THyphenationSettings options;
  EXPECT_EQ(ShowHyphenationOptions(options, 1033), HyphOptResult::Cancel);
  EXPECT_EQ(data.CustomForms(), (Strings{"ta-ble"}));
  EXPECT_FALSE(data.Modified());
  // Drops the shared manager so that these custom words do not reach other tests. The reference
  // data must not be used after this.
  FreeHyphManager();
}

TEST_F(HyphenationDialogsTest, ManualHyphenationSelectsWithinTheAllowedRange) {
  // With ten letters and the margins 3 and 2, position 1 is raised to 4 and 9 is lowered to 8. The
  // value -1 means no position and passes through unchanged.
  EXPECT_EQ(ClampHyphenPosition(1, 10, 3, 2), 4);
  EXPECT_EQ(ClampHyphenPosition(9, 10, 3, 2), 8);
  EXPECT_EQ(ClampHyphenPosition(-1, 10, 3, 2), -1);
  // Of 2, 5 and 9 only 5 lies in the range, so the later 9 is passed over.
  EXPECT_EQ(LastSuggestionInRange({2, 5, 9}, 10, 3, 2), 5);
  // The nearest boundary wins: 14 is closer to 10, index 1, and 16 closer to 20, index 2. A point
  // left of the word gives the first boundary.
  EXPECT_EQ(BoundaryAtX({0, 10, 20, 30}, 14), 1);
  EXPECT_EQ(BoundaryAtX({0, 10, 20, 30}, 16), 2);
  EXPECT_EQ(BoundaryAtX({0, 10, 20, 30}, -5), 0);
  // A position counts the letters before the hyphen in the unhyphenated word, so 3, 5 and 7 cut
  // after "com", "bi" and "na". The result is in small letters.
  EXPECT_EQ(HyphenatedForm("Combination", {3, 5, 7}), "com-bi-na-tion");

  // Suggestions only outside the range: nothing selected, Hyphenate disabled.
  TManualHyphForm outside("hyphenation", 1033, {1, 10}, 3, 2);
  EXPECT_EQ(outside.Box->Selected(), -1);
  EXPECT_FALSE(outside.HyphenateBtn->isEnabled());
  // A click left of the first allowed position selects b + 1.
  outside.show();
  QMouseEvent click(QEvent::MouseButtonPress, QPointF(2, 5), outside.Box->mapToGlobal(QPointF(2, 5)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(outside.Box, &click);
  EXPECT_EQ(outside.Box->Selected(), 3);
  EXPECT_TRUE(outside.HyphenateBtn->isEnabled());
  TManualHyphForm inside("hyphenation", 1033, {2, 6}, 3, 1);
  EXPECT_EQ(inside.Box->Selected(), 6) << "the last suggestion in range";
  EXPECT_TRUE(inside.SuggestionsLbl->isVisibleTo(&inside));
}

TEST_F(HyphenationDialogsTest, TheSecondManualDialogOpensWhereTheFirstWasLeft) {
  // The place is kept outside the single form, so it is cleared here against earlier use and again
  // at the end for later tests.
  TManualHyphForm::ForgetPlace();
  QWidget main;
  main.setGeometry(100, 100, 800, 600);
  TManualHyphForm first("hyphenation", 1033, {2, 6}, 0, 0, &main);
  first.Place();
  first.move(150, 220);
  first.RememberPlace();
  TManualHyphForm second("another", 1033, {}, 0, 0, &main);
  second.Place();
  EXPECT_EQ(second.frameGeometry().left(), 150);
  // The bottom edge is compared, not the top, so the dialogs need not be equally high to stand on
  // the same line.
  EXPECT_EQ(second.frameGeometry().bottom(), first.frameGeometry().bottom());
  TManualHyphForm::ForgetPlace();
}

}  // namespace
}  // namespace tessarin::test
