/*
 * Covers the print dialog from its plain rules up to its widgets, together with the two-sided
 * wizard it relies on. The rule and wizard tests need no window: they call setters and read the
 * state that results. The form tests fill a TPrintDialogInput, operate the controls and examine
 * the optional result, which is empty when printing must not go ahead. Page numbers are zero-based
 * in the input and the result but one-based in what the user reads and types.
 */
#include "ui/dialogs/print/PrintDialog.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "../DialogTestSupport.h"
#include "document/io/LoadFakes.h"
#include "foundation/Utf8.h"
#include "support/OptionsFixture.h"
#include "ui/dialogs/print/TwoSidedDialogs.h"

namespace tessarin {
namespace {

TEST(PrintDialogRulesTest, BookletsForceTwoSidedAndABookletChoiceAndGiveThemBack) {
  TPrintDialogRules rules(false, false, 6);
  EXPECT_TRUE(rules.CollateEnabled());
  // Choice 0 is not among the booklet choices {1, 2, 4, 5}, so the selection has to move to 1.
  // Two-sided is switched on and locked at the same time.
  rules.SetBooklets(true);
  EXPECT_EQ(rules.Choice(), 1);  // "1 page" moves to "2 pages"
  EXPECT_EQ(rules.Choices(), (std::vector<int32_t>{1, 2, 4, 5}));
  EXPECT_TRUE(rules.TwoSided());
  EXPECT_FALSE(rules.TwoSidedEnabled());
  EXPECT_STREQ(rules.PagesPerSheetLabel(), "Pages per s&heet side:");
  // The values held before booklets were switched on come back: choice 0, one-sided and not
  // collated. A rule that only unlocked the controls would leave the forced values behind.
  rules.SetBooklets(false);
  EXPECT_EQ(rules.Choice(), 0);
  EXPECT_FALSE(rules.TwoSided());
  EXPECT_FALSE(rules.Collate());
}

TEST(PrintDialogRulesTest, SeveralPagesPerSheetCollateUntilOnePageComesBack) {
  TPrintDialogRules rules(false, false, 6);
  // More than one page per sheet forces collating on and locks it. Going back to choice 0 restores
  // the earlier unchecked value as well as unlocking the control.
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
  // The wording depends on both the count and the printer record. A count of 1 gives a text about
  // the first side, while 4 gives one that names the pages. The record {0, 0, 1} turns the facing
  // instruction to UP, and an empty record says DOWN.
  EXPECT_NE(WideToUtf8(TwoSidedPromptText(1, 1, {0, 0, 1})).find("first side is complete"), std::string::npos);
  EXPECT_NE(WideToUtf8(TwoSidedPromptText(1, 1, {0, 0, 1})).find("facing UP"), std::string::npos);
  EXPECT_NE(WideToUtf8(TwoSidedPromptText(1, 4, {})).find("the 4 page(s) is complete"), std::string::npos);
  EXPECT_NE(WideToUtf8(TwoSidedPromptText(1, 4, {})).find("facing DOWN"), std::string::npos);
}

TEST(PrintDialogTest, TheFormShowsTheRulesAndReadsItsChoices) {
  TPrintDialogInput input;
  input.PageCount = 6;
  // Zero-based: index 2 is shown to the user as page 3.
  input.CurrentPage = 2;
  input.Printers = {"Office"};
  input.Flags = 4;
  // The entry is found by the printer's name, and its digits 001 come back as the record {0, 0, 1}
  // in the result.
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
  // Commas and semicolons both separate ranges, and spaces are ignored. The typed numbers are
  // one-based and the ranges include both ends, so "1, 3; 5-6" becomes {0, 0}, {2, 2} and {4, 5}.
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

// Envelopes at the end of the document are printed apart: the page count, the current page and
// Collate leave them out, while page ranges may still name any laid-out page.
TEST(PrintDialogTest, EnvelopePagesAreNotCountedAsTheDocumentsPages) {
  const struct {
    int32_t Pages, Envelopes, Current;
    const char* All;
    bool CurrentEnabled, CollateEnabled;
  } cases[] = {
      {5, 2, 1, "&All pages (3)", true, true},
      {5, 2, 3, "&All pages (3)", false, true},
      {3, 1, 0, "&All pages (2)", true, true},
      {2, 1, 0, "&All pages (1)", true, false},
      {4, 0, 3, "&All pages (4)", true, true},
  };
  // In the first two rows 5 pages less 2 envelopes leave 3, so index 1 is a document page while
  // index 3 is already an envelope and disables the current-page choice. In the row {2, 1, 0} a
  // single page is left, so there is nothing to collate even though two pages are laid out.
  for (const auto& c : cases) {
    TPrintDialogInput input;
    input.PageCount = c.Pages;
    input.EnvelopePages = c.Envelopes;
    input.CurrentPage = c.Current;
    input.Printers = {"Office"};
    TPrintForm form(input);
    EXPECT_EQ(form.AllRadBtn->text().toStdString(), c.All) << c.Pages << "/" << c.Envelopes;
    EXPECT_EQ(form.CurrentRadBtn->isEnabled(), c.CurrentEnabled) << c.Pages << "/" << c.Envelopes << "/" << c.Current;
    EXPECT_EQ(form.CollateChkBx->isEnabled(), c.CollateEnabled) << c.Pages << "/" << c.Envelopes;
  }
  TPrintDialogInput input;
  input.PageCount = 5;
  input.EnvelopePages = 2;
  input.Printers = {"Office"};
  TPrintForm form(input);
  form.PagesRadBtn->setChecked(true);
  // Page 5 is the second envelope, beyond the 3 pages counted for "All pages". A typed range is
  // checked against the laid-out pages instead, so it is accepted as {4, 4}.
  form.PagesEdt->setText(QStringLiteral("5"));
  const std::optional<TPrintDialogResult> result = form.Result();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->Choices.Ranges, (std::vector<TPageRange>{{4, 4}}));
}

TEST(PrintDialogTest, ASelectionCanBePrintedAlone) {
  TPrintDialogInput input;
  input.PageCount = 3;
  input.Printers = {"Office"};
  input.HasSelection = true;
  TPrintForm form(input);
  ASSERT_TRUE(form.SelectionRadBtn->isEnabled());
  form.show();
  test::PressWithSpace(*form.SelectionRadBtn);
  EXPECT_TRUE(form.SelectionRadBtn->isChecked());
  QApplication::processEvents();
  test::SaveScreenshot(form, QStringLiteral("print-selection"));
  const std::optional<TPrintDialogResult> result = form.Result();
  ASSERT_TRUE(result);
  // A selection is reported by its own flag and the page ranges stay empty, so a caller has to
  // look at the flag before it reads the ranges.
  EXPECT_TRUE(result->Selection);
  EXPECT_TRUE(result->Choices.Ranges.empty());
}

TEST(TwoSidedWizardTest, ADuplexPrinterIsAskedItsBindingAndAnotherItsTwoTrays) {
  // An empty record starts on the path for printers without duplex: Main, NonDuplex1, NonDuplex2.
  // Next() returns true only when the wizard is finished, so turning a page returns false, and
  // NextFinishes() tells beforehand which of the two will happen.
  TTwoSidedWizard wizard(TTwoSidedPrinterInfo{});
  using P = TTwoSidedWizard::TPage;
  EXPECT_FALSE(wizard.BackEnabled());
  EXPECT_FALSE(wizard.Next());
  EXPECT_EQ(wizard.Page(), P::NonDuplex1);
  EXPECT_FALSE(wizard.NextFinishes());
  EXPECT_FALSE(wizard.Next());
  EXPECT_EQ(wizard.Page(), P::NonDuplex2);
  EXPECT_TRUE(wizard.NextFinishes());
  wizard.Back();
  EXPECT_EQ(wizard.Page(), P::NonDuplex1);
  wizard.Back();
  EXPECT_EQ(wizard.Page(), P::Main);
  // Info() gives access to the wizard's own record, so this edit changes where the following
  // Next() leads. The duplex path has a single page after Main, and Next() there finishes at once.
  // Back() from it returns to Main, not to a page of the other path.
  wizard.Info().Duplex = 1;
  EXPECT_FALSE(wizard.Next());
  EXPECT_EQ(wizard.Page(), P::Duplex);
  EXPECT_NE(std::u16string(wizard.Heading()).find(u"Duplex printers allow"), std::u16string::npos);
  EXPECT_TRUE(wizard.Next());
  wizard.Back();
  EXPECT_EQ(wizard.Page(), P::Main);
}

// Routes message boxes to scripted answers held by the fixture. The boxes are installed after the
// base set-up and removed before the base tear-down, because the installed pointer refers to a
// member of this object. An answer left unused fails the test, which catches a question that was
// expected but did not appear.
class TwoSidedOptionsFormTest : public test::TOptionsFixture {
protected:
  void SetUp() override {
    test::TOptionsFixture::SetUp();
    SetMessageBoxes(&Boxes);
  }
  void TearDown() override {
    EXPECT_TRUE(Boxes.Answers.empty()) << "unasked answers left";
    SetMessageBoxes(nullptr);
    test::TOptionsFixture::TearDown();
  }
  test::TScriptedBoxes Boxes;
};

TEST_F(TwoSidedOptionsFormTest, TheChoicesOfEachPageMakeTheRecordAndCancelKeepsTheOldOne) {
  TTwoSidedOptionsForm form(TTwoSidedPrinterInfo{}, "Office");
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Two-sided Printing Options for \"Office\""));
  EXPECT_TRUE(form.NonDuplexRadBtn->isChecked());
  EXPECT_FALSE(form.BackBtn->isEnabled());
  EXPECT_EQ(form.NextBtn->text(), QStringLiteral("&Next >"));
  form.DuplexRadBtn->setChecked(true);
  form.NextBtn->click();
  EXPECT_EQ(form.PageCtrl->currentIndex(), 3);
  EXPECT_EQ(form.NextBtn->text(), QStringLiteral("OK"));
  // The duplex path is answered and then abandoned, so the record compared at the end has been
  // edited on both paths.
  form.TabletRadBtn->setChecked(true);
  form.BackBtn->click();
  form.NonDuplexRadBtn->setChecked(true);
  form.NextBtn->click();
  EXPECT_EQ(form.PageCtrl->currentIndex(), 1);
  form.PrintsToTopRadBtn->setChecked(true);
  // The help button opens a message box, so its answer must be queued before the click.
  Boxes.Answers = {ModalResult::Ok};
  form.HelpBtn->click();
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_NE(Boxes.Asked[0].Text.find("little printing test"), std::string::npos);
  form.NextBtn->click();
  EXPECT_EQ(form.PageCtrl->currentIndex(), 2);
  form.OutputTopPrintedRadBtn->setChecked(true);
  form.NextBtn->click();
  EXPECT_EQ(form.ModalResult(), 1);
  EXPECT_EQ(form.Info(), (TTwoSidedPrinterInfo{0, 1, 3}));
}

TEST_F(TwoSidedOptionsFormTest, KeysWalkThePagesAndChooseTheAnswers) {
  TTwoSidedOptionsForm form(TTwoSidedPrinterInfo{}, "Office");
  form.show();
  QApplication::processEvents();
  test::SaveScreenshot(form, QStringLiteral("two-sided-options-main"));
  // The space bar chooses the duplex answer; Enter goes on with the default button.
  test::PressWithSpace(*form.DuplexRadBtn);
  EXPECT_TRUE(form.DuplexRadBtn->isChecked());
  EXPECT_FALSE(form.NonDuplexRadBtn->isChecked());
  test::SendKey(*form.DuplexRadBtn, Qt::Key_Return);
  EXPECT_EQ(form.PageCtrl->currentIndex(), 3);
  QApplication::processEvents();
  test::SaveScreenshot(form, QStringLiteral("two-sided-options-binding"));
  test::PressWithSpace(*form.BackBtn);
  EXPECT_EQ(form.PageCtrl->currentIndex(), 0);
  test::PressWithSpace(*form.NonDuplexRadBtn);
  test::PressWithSpace(*form.NextBtn);
  EXPECT_EQ(form.PageCtrl->currentIndex(), 1);
  QApplication::processEvents();
  test::SaveScreenshot(form, QStringLiteral("two-sided-options-input-tray"));
  test::SendKey(*form.PrintsToBtmRadBtn, Qt::Key_Return);
  EXPECT_EQ(form.PageCtrl->currentIndex(), 2);
  QApplication::processEvents();
  test::SaveScreenshot(form, QStringLiteral("two-sided-options-output-tray"));
  // Escape on the last page closes the form with result 2, whereas finishing the wizard gives 1.
  test::SendKey(*form.OutputTopBlankRadBtn, Qt::Key_Escape);
  EXPECT_EQ(form.ModalResult(), 2);
}

TEST_F(TwoSidedOptionsFormTest, APageOfNeitherLetterNorA4SizeAsksForThePaperBeforeTwoSidedPrinting) {
  TPrintDialogInput input;
  input.PageCount = 2;
  input.Printers = {"Office"};
  input.Flags = 2 | 1;  // two-sided, collated
  input.TwoSidedPrinters = "Office||001";
  // The sizes are in twips, 1440 to the inch: the 148 mm width of A5 is 148 / 25.4 * 1440, about
  // 8391.
  input.PageWidth = 8391;  // A5
  input.PageHeight = 11906;
  TPrintForm form(input);
  // Answering No stops the printing, so Result() is empty. Ignore lets the same page size through.
  // Both calls ask, which makes two questions; choosing a paper afterwards adds no third.
  Boxes.Answers = {ModalResult::No};
  EXPECT_FALSE(form.Result());
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_TRUE(Boxes.Asked[0].Optional);
  EXPECT_EQ(Boxes.Asked[0].ButtonsOrMessage, 8);
  // Closes the paper list in case the refusal opened it, so that it is not left over the form for
  // the next attempt.
  form.PaperCmbBx->hidePopup();
  Boxes.Answers = {ModalResult::Ignore};
  EXPECT_TRUE(form.Result());
  form.PaperCmbBx->setCurrentIndex(9);
  EXPECT_TRUE(form.Result()) << "a chosen paper asks nothing";
  EXPECT_EQ(Boxes.Asked.size(), 2u);
}

}  // namespace
}  // namespace tessarin
