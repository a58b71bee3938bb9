/*
 * Checks the dialogs that ask for a password when saving or opening a protected document. Message
 * boxes go to TScriptedBoxes, which takes its answers from a list and records what was asked.
 * Accepted or remembered passwords go to the shared encryption manager, and the tick boxes change
 * the shared options, so one dialog can affect the next. The fixture therefore clears the manager
 * before and after each test.
 */
#include "ui/dialogs/PasswordDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include <string>

#include "controls/TDlgButtons.h"
#include "document/io/LoadFakes.h"
#include "document/io/crypt/TEncryptionManager.h"
#include "foundation/TOptions.h"
#include "support/OptionsFixture.h"

namespace tessarin::test {
namespace {

// Copies the bytes while the view is alive. A missing secret becomes a readable text, so a failed
// comparison reports it instead of crashing.
std::string TextOf(const TSecret* secret) {
  if (!secret) return "<none>";
  TSecret::TView view = secret->Read();
  return std::string(reinterpret_cast<const char*>(view.Data()), view.Size());
}

class PasswordDialogsTest : public TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    SetMessageBoxes(&Boxes);
    GetEncryptionManager().Clear();
  }
  void TearDown() override {
    // An answer left over means that a box the test expected never appeared.
    EXPECT_TRUE(Boxes.Answers.empty()) << "unasked answers left";
    GetEncryptionManager().Clear();
    SetMessageBoxes(nullptr);
    TOptionsFixture::TearDown();
  }
  static void Click(TStdDlgForm& form, uint8_t kind) { form.DlgButtons().Button(kind)->click(); }

  TScriptedBoxes Boxes;
};

TEST_F(PasswordDialogsTest, SavingEntriesAreTestedInOrder) {
  // The checks run in a fixed order and the first problem wins. "seven77" matches its copy but has
  // 7 characters, one under the minimum, while "eight888" has exactly 8 and passes on to the
  // retyping checks. The comparison is case-sensitive.
  const struct {
    const char16_t* first;
    const char16_t* second;
    TSavingEntryProblem problem;
  } cases[] = {{u"", u"anything", TSavingEntryProblem::Blank},
               {u"seven77", u"seven77", TSavingEntryProblem::TooShort},
               {u"eight888", u"", TSavingEntryProblem::NotRetyped},
               {u"eight888", u"Eight888", TSavingEntryProblem::Different},
               {u"eight888", u"eight888", TSavingEntryProblem::None}};
  for (const auto& c : cases)
    EXPECT_EQ(CheckSavingEntries(c.first, c.second), c.problem) << std::u16string(c.first).size();
}

TEST_F(PasswordDialogsTest, TheSavingDialogRefusesShortPasswordsAndKeepsAcceptedOnesForTheRun) {
  TEncPswdForSavingForm form;
  EXPECT_EQ(form.windowTitle(), "Specify Password");
  EXPECT_EQ(form.PasswordEdt->echoMode(), QLineEdit::Password);
  // Longer than the edit accepts, so the text is cut to MaxPasswordLength.
  form.PasswordEdt->setText(QString(70, 'x'));
  EXPECT_EQ(form.PasswordEdt->text().size(), MaxPasswordLength);

  form.PasswordEdt->setText("seven77");
  form.RetypePasswordEdt->setText("seven77");
  // The answer must be in place before the click, because the box is asked and answered while the
  // click is handled.
  Boxes.Answers = {ModalResult::Ok};
  Click(form, DlgButtonKind::Ok);
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_EQ(Boxes.Asked[0].Text, "The password cannot be shorter than 8 characters.");
  EXPECT_EQ(form.ModalResult(), 0) << "the dialog stays open";
  EXPECT_TRUE(form.PasswordEdt->text().isEmpty());
  EXPECT_TRUE(form.RetypePasswordEdt->text().isEmpty());

  form.PasswordEdt->setText("eight888");
  form.RetypePasswordEdt->setText("eight888");
  Click(form, DlgButtonKind::Ok);
  EXPECT_EQ(form.ModalResult(), 1);
  EXPECT_EQ(TextOf(GetEncryptionManager().LastSavingPassword()), "eight888");
  // The temporary that owns the secret lives to the end of the full expression, so the raw pointer
  // is valid while TextOf copies from it.
  EXPECT_EQ(TextOf(form.TakePassword().get()), "eight888");
}

TEST_F(PasswordDialogsTest, TheSuggestBoxFillsTheNextSavingDialog) {
  {
    TEncPswdForSavingForm form;
    EXPECT_FALSE(form.MemChkBx->isChecked());
    form.PasswordEdt->setText("remember me");
    // click() is used so that the box's handler runs: it sets the option bit and relabels Cancel
    // as "Close". The form is gone at the end of this block, so the next one has to get the
    // password from outside it.
    form.MemChkBx->click();
    EXPECT_EQ(form.DlgButtons().Button(DlgButtonKind::Cancel)->text(), "Close");
  }
  EXPECT_EQ(Options().LoadSave.ReuseEncPass & ReuseEncPass::SuggestForSaving, ReuseEncPass::SuggestForSaving);
  TEncPswdForSavingForm next;
  EXPECT_TRUE(next.MemChkBx->isChecked());
  EXPECT_EQ(next.PasswordEdt->text(), "remember me");
  EXPECT_EQ(next.RetypePasswordEdt->text(), "remember me");
}

TEST_F(PasswordDialogsTest, TheOpeningDialogAsksForANonBlankPasswordAndClosingKeepsItWhenTicked) {
  TEncPswdForOpeningForm form;
  Boxes.Answers = {ModalResult::Ok};
  Click(form, DlgButtonKind::Ok);
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_EQ(Boxes.Asked[0].Text, "Please specify a non-blank password.");
  EXPECT_EQ(form.ModalResult(), 0);

  form.PasswordEdt->setText("open sesame");
  form.MemChkBx->click();
  EXPECT_EQ(Options().LoadSave.ReuseEncPass & ReuseEncPass::TryForAll, ReuseEncPass::TryForAll);
  // The text changes after the box was ticked. Closing must therefore store what the edit holds at
  // that moment, not what it held at the tick.
  form.PasswordEdt->setText("open sesame!");
  Click(form, DlgButtonKind::Cancel);
  EXPECT_EQ(form.ModalResult(), 2) << "Close answers Cancel";
  EXPECT_EQ(TextOf(GetEncryptionManager().LastOpeningPassword()), "open sesame!");
}

TEST_F(PasswordDialogsTest, EachPasswordLabelTakesItsAcceleratorToItsEdit) {
  TEncPswdForOpeningForm opening;
  TEncPswdForSavingForm saving;
  const struct {
    TStdDlgForm* Form;
    QString Label;
    QWidget* Edit;
  } cases[] = {
      {&opening, "This document is password-protected. Specify &password:", opening.PasswordEdt},
      {&saving, "&Enter password:", saving.PasswordEdt},
      {&saving, "&Re-enter password:", saving.RetypePasswordEdt},
  };
  for (const auto& c : cases) {
    QLabel* found = nullptr;
    for (QLabel* label : c.Form->findChildren<QLabel*>())
      if (label->text() == c.Label) found = label;
    // Stops the test here, since the next check goes through the pointer.
    ASSERT_NE(found, nullptr) << c.Label.toStdString();
    // Without its edit the label shows the "&" itself and the key goes nowhere.
    EXPECT_EQ(found->buddy(), c.Edit) << c.Label.toStdString();
  }
}

}  // namespace
}  // namespace tessarin::test
