/*
 * Tests the spellcheck dialog against a real spellchecker opened from small dictionaries in a test
 * folder. Fill loads a finding into the form, and a button click then either records an answer in
 * the form or changes the spellchecker, which the tests confirm by checking the same word again.
 * Further tests cover keyboard handling, the dialog's place on the main window and the link from
 * Change All to AutoCorrect.
 */
#include "ui/dialogs/language/SpellcheckDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "../DialogTestSupport.h"
#include "language/SpellTestSupport.h"
#include "language/TSpellchecker.h"
#include "language/autocorrect/AutoCorrectTyping.h"
#include "language/autocorrect/TAutocorrectLangOptions.h"
#include "language/autocorrect/WordListResources.h"

namespace tessarin::test {
namespace {

TEST(SpellcheckDialogHintsTest, HintsNameTheWordAndTheReplacement) {
  const TSpellcheckHints hints = SpellcheckButtonHints(u"teh", u"the", true);
  EXPECT_EQ(hints.Change, u"Replace current document occurrence of \"teh\" with \"the\"");
  EXPECT_EQ(hints.ChangeAll, u"Replace all document occurrences of \"teh\" with \"the\"");
  EXPECT_EQ(hints.Ignore, u"Ignore current document occurrence of \"teh\"");
  EXPECT_EQ(hints.IgnoreAll, u"Ignore all document occurrences of \"teh\"");
  EXPECT_EQ(hints.AddWord, u"Add document word \"teh\" to current user dictionary");
  // The carriage returns split this hint into three lines.
  EXPECT_EQ(hints.AddReplacement,
            u"Suggested replacement \"the\"\ris added to the current user dictionary\rand substitutes for the document word");
  // Without a replacement there is nothing to add, so that hint is empty. The false flag further
  // down empties both dictionary hints, even with a replacement given.
  EXPECT_TRUE(SpellcheckButtonHints(u"teh", u"", true).AddReplacement.empty());
  const TSpellcheckHints none = SpellcheckButtonHints(u"teh", u"the", false);
  EXPECT_TRUE(none.AddWord.empty());
  EXPECT_TRUE(none.AddReplacement.empty());
}

// Sets up one English spellchecker with a main lexicon and a user dictionary. Checker points to
// the spellchecker that Open returns by reference, so the fixture does not own it.
class SpellcheckDialogTest : public TSpellFolderTest {
protected:
  // The dictionaries and the settings file naming them are written before the spellchecker is
  // opened from those settings.
  void SetUp() override {
    TSpellFolderTest::SetUp();
    WriteLexicon("english.zlx", {"house", "word", "the"});
    WriteText(Folder() / "mine.tlx", "alpha\r\n");
    WriteSettings("us.kpl", 1033, {"english.zlx"}, {"mine.tlx"});
    Checker = &Open("us.kpl");
  }
  // Asks the spellchecker directly, past the dialog, to see what a button left behind in it.
  int32_t Check(const std::string& word, std::vector<std::string>* suggestions = nullptr) {
    return Checker->CheckWord(word, nullptr, false, suggestions, 1033);
  }
  TSpellchecker* Checker = nullptr;
};

TEST_F(SpellcheckDialogTest, TheDialogShowsTheWordItsSuggestionsAndTheDictionaries) {
  TSpellcheckForm form;
  // The finding holds the word, whether it is a doubled word, the suggestions, and whether just
  // this one word is being checked. The last argument is the proposed replacement.
  form.Fill(*Checker, {"hous", false, {"house", "hours"}, false}, "house");
  EXPECT_EQ(form.MisspeltWordLbl->text(), QStringLiteral("&Missing from the dictionary:"));
  EXPECT_EQ(form.MisspeltWordEdt->text(), QStringLiteral("hous"));
  EXPECT_EQ(form.RplcWithEdt->text(), QStringLiteral("house"));
  EXPECT_EQ(form.SuggestLstBx->count(), 2);
  EXPECT_EQ(form.SuggestLstBx->currentRow(), 0);
  EXPECT_TRUE(form.IgnoreBtn->isEnabled());
  EXPECT_EQ(form.LexCmbBx->count(), 1);
  // The user dictionary mine.tlx is listed without its extension.
  EXPECT_EQ(form.LexCmbBx->itemText(0), QStringLiteral("mine"));
  EXPECT_EQ(form.ChangeBtn->toolTip(), QStringLiteral("Replace current document occurrence of \"hous\" with \"house\""));

  form.Fill(*Checker, {"the the", true, {"the"}, true}, "the");
  EXPECT_EQ(form.MisspeltWordLbl->text(), QStringLiteral("&Doubled words:"));
  EXPECT_FALSE(form.IgnoreBtn->isEnabled()) << "a word checked for the context menu";

  form.Fill(*Checker, {"qqq", false, {}, false}, "");
  EXPECT_FALSE(form.SuggestLstBx->isEnabled());
  // The list is disabled but not empty: its one row is a notice, so code that reads the rows must
  // not take it for a suggestion.
  EXPECT_EQ(form.SuggestLstBx->item(0)->text(), QStringLiteral("(no suggestions)"));
}

// The list keys typed into the replacement walk the suggestions, and each one reached becomes
// the replacement; other keys still edit the text.
TEST_F(SpellcheckDialogTest, ListKeysInTheReplacementWalkTheSuggestions) {
  TSpellcheckForm form;
  form.Fill(*Checker, {"hous", false, {"house", "hours", "horse"}, false}, "house");
  form.show();
  struct Step {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    int32_t Row;
    // The steps run in sequence, each starting from the row the one before it left. The third Down
    // is already on the last row, 2, and stays there; Page Down and Page Up stop at the ends as
    // well.
    const char* Text;
  } steps[] = {
      {Qt::Key_Down, Qt::NoModifier, 1, "hours"},     {Qt::Key_Down, Qt::NoModifier, 2, "horse"},
      {Qt::Key_Down, Qt::NoModifier, 2, "horse"},     {Qt::Key_Up, Qt::NoModifier, 1, "hours"},
      {Qt::Key_PageDown, Qt::NoModifier, 2, "horse"}, {Qt::Key_PageUp, Qt::NoModifier, 0, "house"},
      {Qt::Key_End, Qt::ControlModifier, 2, "horse"}, {Qt::Key_Home, Qt::ControlModifier, 0, "house"},
  };
  for (const Step& step : steps) {
    // The key goes to the replacement field and not to the list, because the field has to pass it
    // on.
    QKeyEvent press(QEvent::KeyPress, step.Key, step.Modifiers);
    QApplication::sendEvent(form.RplcWithEdt, &press);
    EXPECT_EQ(form.SuggestLstBx->currentRow(), step.Row) << step.Key;
    EXPECT_EQ(form.RplcWithEdt->text(), QString::fromUtf8(step.Text)) << step.Key;
  }
  QKeyEvent letter(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, QStringLiteral("s"));
  // The last step left "house" in the field. With the cursor at its end the letter is appended,
  // giving "houses", and the selected suggestion does not move.
  form.RplcWithEdt->setCursorPosition(int(form.RplcWithEdt->text().size()));
  QApplication::sendEvent(form.RplcWithEdt, &letter);
  EXPECT_EQ(form.RplcWithEdt->text(), QStringLiteral("houses"));
  EXPECT_EQ(form.SuggestLstBx->currentRow(), 0);
}

// The dialog sits on the main window's bottom edge, above the status bar while that shows.
TEST_F(SpellcheckDialogTest, TheDialogStandsAboveTheStatusBar) {
  QWidget main;
  main.setGeometry(100, 100, 900, 700);
  QWidget* bar = new QWidget(&main);
  // The bar fills the lowest 30 of the window's 700 pixels, from 670 down.
  bar->setGeometry(0, 670, 900, 30);
  main.show();
  // Lets the window system settle the window's position before it is measured.
  QApplication::processEvents();
  TSpellcheckForm form;
  form.Fill(*Checker, {"hous", false, {"house"}, false}, "house");
  form.PlaceOver(&main, bar);
  // QRect::bottom() is the last row inside the rectangle, so a dialog standing right on the bar
  // ends one pixel above the bar's top.
  EXPECT_LE(form.frameGeometry().bottom(), bar->mapToGlobal(QPoint(0, 0)).y() - 1);
  EXPECT_NEAR(form.frameGeometry().center().x(), main.frameGeometry().center().x(), 1);
  // A hidden bar no longer counts, even though it is still passed in, and the dialog drops to the
  // window's own edge.
  bar->hide();
  form.PlaceOver(&main, bar);
  EXPECT_NEAR(form.frameGeometry().bottom(), main.frameGeometry().bottom(), 1);
}

// Runs four buttons on one form, filling it anew before each. Change just reports its answer to
// the caller, while the other three change how the spellchecker judges the word afterwards.
TEST_F(SpellcheckDialogTest, TheButtons) {
  TSpellcheckForm form;
  form.Fill(*Checker, {"hous", false, {"house"}, false}, "house");
  form.ButtonClick(TSpellcheckForm::Change);
  EXPECT_TRUE(form.ReplaceFlag());
  EXPECT_EQ(form.ModalResult(), 1);

  form.Fill(*Checker, {"hous", false, {"house"}, false}, "house");
  form.ButtonClick(TSpellcheckForm::ChangeAll);
  std::vector<std::string> suggestions;
  // Change All is stored in the spellchecker: the word now gets its own result, with the
  // replacement as the first suggestion.
  EXPECT_EQ(Check("hous", &suggestions), SpellResult::ChangeAll);
  ASSERT_FALSE(suggestions.empty());
  EXPECT_EQ(suggestions.front(), "house");

  form.Fill(*Checker, {"zorg", false, {}, false}, "");
  form.ButtonClick(TSpellcheckForm::IgnoreAll);
  // The replace flag set by Change earlier must not survive into this answer.
  EXPECT_FALSE(form.ReplaceFlag());
  EXPECT_EQ(Check("zorg"), SpellResult::Correct);

  form.Fill(*Checker, {"blorb", false, {}, false}, "");
  form.ButtonClick(TSpellcheckForm::AddToLex);
  // Adding to the dictionary asks the host for confirmation once; after that the word is accepted.
  EXPECT_EQ(Host.Confirmations, 1);
  EXPECT_EQ(Check("blorb"), SpellResult::Correct);
}

// The missing replacement is noticed before the host is asked to confirm anything, and the modal
// result stays 0, so the dialog is not closed.
TEST_F(SpellcheckDialogTest, AddingAnEmptyReplacementAsksForOne) {
  TSpellcheckForm form;
  form.Fill(*Checker, {"blarg", false, {}, false}, "");
  const std::u16string said = MessageDuring([&] { form.ButtonClick(TSpellcheckForm::AddReplacementToLex); });
  EXPECT_EQ(said, u"Please specify the word you want added to the dictionary.");
  EXPECT_EQ(Host.Confirmations, 0);
  EXPECT_EQ(form.ModalResult(), 0);
}

TEST_F(SpellcheckDialogTest, ChangeAllInAOneWordCheckAsksToCheckTheWholeDocument) {
  TSpellcheckForm form;
  // The final true marks a check of one word. Change All then needs the whole document and asks
  // first; closing that question must leave the spellchecker and the manager's flags untouched.
  form.Fill(*Checker, {"hous", false, {"house"}, true}, "house");
  const std::u16string said = MessageDuring([&] { form.ButtonClick(TSpellcheckForm::ChangeAll); });
  EXPECT_NE(said.find(u"requires spellchecking of the entire document"), std::u16string::npos);
  EXPECT_EQ(Check("hous"), SpellResult::Misspelled) << "no Change All entry";
  EXPECT_EQ(Manager->Flags() & SpellManagerFlag::ChangeAllAtCaret, 0) << "the question was closed, not answered Yes";
}

// The AutoCorrect switch "Change All adds associated words" puts the pair into the language's
// replacement list as well; without it the list stays as it was.
class TChangeAllAutoCorrect final : public IAutoCorrectServices {
public:
  // Registers itself as the program's AutoCorrect services for as long as it lives, and the
  // destructor removes the global pointer before Set is destroyed.
  TChangeAllAutoCorrect() { SetAutoCorrectServices(this); }
  ~TChangeAllAutoCorrect() override { SetAutoCorrectServices(nullptr); }
  uint16_t OptionFlags() override { return Flags; }
  // Hands out the same list for each language, and null until the test has filled Set.
  TAutocorrectLangOptions* LangOptions(int32_t) override { return Set.get(); }
  bool SpellerAccepts(int32_t, std::string_view) override { return false; }
  bool CapsLockOn() override { return false; }
  void SwitchCapsLockOff() override {}
  uint16_t Flags = 0;
  std::unique_ptr<TAutocorrectLangOptions> Set;
};

TEST_F(SpellcheckDialogTest, ChangeAllAddsThePairToAutoCorrectWhenSwitchedOn) {
  TChangeAllAutoCorrect autoCorrect;
  SetWordListResourceFolder(Folder());  // no default lists there
  autoCorrect.Set = std::make_unique<TAutocorrectLangOptions>(9, nullptr);
  SetWordListResourceFolder({});
  // Off comes first on purpose: both rounds share one list, so a pair added by the on round would
  // still be found in a later off round.
  for (const bool on : {false, true}) {
    autoCorrect.Flags = on ? AutoCorrectOption::ChangeAllAdds : 0;
    TSpellcheckForm form;
    form.Fill(*Checker, {"hous", false, {"house"}, false}, "house");
    form.ButtonClick(TSpellcheckForm::ChangeAll);
    const int32_t at = autoCorrect.Set->FindReplaceEntry("hous");
    EXPECT_EQ(at >= 0, on);
    if (at >= 0) {
      EXPECT_EQ(autoCorrect.Set->GetReplacePair(at).Replacement, u"house");
    }
    if (on) {
      EXPECT_TRUE(autoCorrect.Set->ReplaceListChanged) << "the spellcheckers take the new pair";
    }
    // Clears the mark so that the next round sees only a change it made itself.
    autoCorrect.Set->ReplaceListChanged = false;
  }
}

}  // namespace
}  // namespace tessarin::test
