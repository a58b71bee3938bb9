#include "ui/dialogs/print/PrintDialog.h"

#include <gtest/gtest.h>

#include "ui/dialogs/print/TwoSidedDialogs.h"
#include "foundation/Utf8.h"

namespace tessarin {
namespace {

TEST(PrintDialogRulesTest, BookletsForceTwoSidedAndABookletChoiceAndGiveThemBack) {
  TPrintDialogRules rules(false, false, 6);
  EXPECT_TRUE(rules.CollateEnabled());
  rules.SetBooklets(true);
  EXPECT_EQ(rules.Choice(), 1);  // "1 page" moves to "2 pages"
  EXPECT_EQ(rules.Choices(), (std::vector<int32_t>{1, 2, 4, 5}));
  EXPECT_TRUE(rules.TwoSided());
  EXPECT_FALSE(rules.TwoSidedEnabled());
  EXPECT_STREQ(rules.PagesPerSheetLabel(), "Pages per s&heet side:");
  rules.SetBooklets(false);
  EXPECT_EQ(rules.Choice(), 0);
  EXPECT_FALSE(rules.TwoSided());
  EXPECT_FALSE(rules.Collate());
}

TEST(PrintDialogRulesTest, SeveralPagesPerSheetCollateUntilOnePageComesBack) {
  TPrintDialogRules rules(false, false, 6);
  rules.SetChoice(2);
  EXPECT_TRUE(rules.Collate());
  EXPECT_FALSE(rules.CollateEnabled());
  rules.SetChoice(0);
  EXPECT_FALSE(rules.Collate());
  EXPECT_TRUE(rules.CollateEnabled());
  EXPECT_FALSE(TPrintDialogRules(false, true, 1).CollateEnabled());  // one page: nothing to collate
}

TEST(PrintDialogRulesTest, TwoSidedPromptsNameTheSheetsAndTheSideToFace) {
  EXPECT_EQ(WideToUtf8(TwoSidedPromptText(0, 3, {})),
            "Please place 3 blank paper sheet(s) in the input tray of your printer, then click OK.");
  EXPECT_NE(WideToUtf8(TwoSidedPromptText(1, 1, {0, 0, 1})).find("first side is complete"), std::string::npos);
  EXPECT_NE(WideToUtf8(TwoSidedPromptText(1, 1, {0, 0, 1})).find("facing UP"), std::string::npos);
  EXPECT_NE(WideToUtf8(TwoSidedPromptText(1, 4, {})).find("the 4 page(s) is complete"), std::string::npos);
  EXPECT_NE(WideToUtf8(TwoSidedPromptText(1, 4, {})).find("facing DOWN"), std::string::npos);
}

TEST(PrintDialogTest, TheFormShowsTheRulesAndReadsItsChoices) {
  TPrintDialogInput input;
  input.PageCount = 6;
  input.CurrentPage = 2;
  input.Printers = {"Office"};
  input.Flags = 4;
  input.TwoSidedPrinters = "Office||001";
  TPrintForm form(input);
  EXPECT_EQ(form.AllRadBtn->text(), QStringLiteral("&All pages (6)"));
  EXPECT_EQ(form.CurrentRadBtn->text(), QStringLiteral("Curr&ent page (3)"));
  EXPECT_FALSE(form.CutLinesChkBx->isEnabled());
  form.BookletsChkBx->setChecked(true);
  EXPECT_TRUE(form.TwoSidedChkBx->isChecked());
  EXPECT_FALSE(form.TwoSidedChkBx->isEnabled());
  EXPECT_EQ(form.PagesPerSheetCmbBx->count(), 4);
  EXPECT_EQ(form.PagesPerSheetLbl->text(), QStringLiteral("Pages per s&heet side:"));
  form.PagesRadBtn->setChecked(true);
  form.PagesEdt->setText(QStringLiteral("1, 3; 5-6"));
  const std::optional<TPrintDialogResult> result = form.Result();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->Printer, "Office");
  EXPECT_EQ(result->Choices.Ranges, (std::vector<TPageRange>{{0, 0}, {2, 2}, {4, 5}}));
  EXPECT_TRUE(result->Choices.Booklets);
  EXPECT_EQ(result->Choices.Printer, (TTwoSidedPrinterInfo{0, 0, 1}));
  // The forced two-sided switch is not stored as the user's choice.
  EXPECT_EQ(result->Flags & 2, 0);
  EXPECT_FALSE(result->Selection);
  EXPECT_FALSE(form.SelectionRadBtn->isEnabled()) << "nothing is selected";
}

TEST(PrintDialogTest, ASelectionCanBePrintedAlone) {
  TPrintDialogInput input;
  input.PageCount = 3;
  input.Printers = {"Office"};
  input.HasSelection = true;
  TPrintForm form(input);
  ASSERT_TRUE(form.SelectionRadBtn->isEnabled());
  form.SelectionRadBtn->setChecked(true);
  const std::optional<TPrintDialogResult> result = form.Result();
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->Selection);
  EXPECT_TRUE(result->Choices.Ranges.empty());
}

}  // namespace
}  // namespace tessarin
