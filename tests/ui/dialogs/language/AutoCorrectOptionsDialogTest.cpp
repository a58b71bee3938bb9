/*
 * Drives the AutoCorrect options dialog and the smaller forms around it, and checks that what the
 * user does ends up in the language set and the switch word. Both are passed to the main form, so
 * many tests build a form on the stack, work its widgets or call its click handlers, and then read
 * Set and Flags directly. Where a dialog blocks its caller, a zero timer started beforehand plays
 * the user from inside the dialog's event loop. Helper functions for exceptions, signs and
 * language rule bits are checked with plain values.
 */
#include "ui/dialogs/language/AutoCorrectOptionsDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "language/autocorrect/AutoCorrectTyping.h"
#include "language/autocorrect/TAutocorrectLangOptions.h"
#include "support/OptionsFixture.h"
#include "support/TestPaths.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/dialogs/language/StrListEdit.h"
#include "ui/dialogs/lists/BulletChoosers.h"

namespace tessarin::test {
namespace {

class AutoCorrectOptionsDialogTest : public TOptionsFixture {
protected:
  // Emptying ReplaceList first makes the row numbers and counts in the tests depend on these two
  // pairs alone. The list is kept in order of its text, so "hte" is entry 0 and "teh" entry 1
  // although they are added the other way round.
  void SetUp() override {
    TOptionsFixture::SetUp();
    Set = std::make_unique<TAutocorrectLangOptions>(9, nullptr);
    Set->ReplaceList.clear();
    Set->SetReplacement("teh", "the");
    Set->SetReplacement("hte", "the");
  }
  // Real key presses into the focused widget of the dialog.
  static void Type(QWidget* widget, const QString& text) {
    // The key code is 0 and only the text is filled in, which is what QLineEdit inserts. Unlike
    // setText, such input also makes the edit emit textEdited. sendEvent delivers at once, so the
    // effect of each character can be checked as soon as Type returns.
    for (QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(widget, &press);
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(widget, &release);
    }
  }
  std::unique_ptr<TAutocorrectLangOptions> Set;
  // Of the low twelve bits only bit 10 is clear, and for this value the dialog shows HRChkBx
  // unticked. The cancel test compares against the same number, so the two must change together.
  uint16_t Flags = 0x0BFF;
};

TEST_F(AutoCorrectOptionsDialogTest, LoadsTheSwitchesAndTheListAndEditsBoth) {
  TAutoCorrectOptionsForm form(*Set, Flags);
  EXPECT_TRUE(form.AsYouTypeChkBx->isChecked());
  EXPECT_FALSE(form.HRChkBx->isChecked());
  EXPECT_TRUE(form.QuoteRadBtns[0]->isChecked());
  ASSERT_EQ(form.RplcLstBx->topLevelItemCount(), 2);
  EXPECT_EQ(form.RplcLstBx->topLevelItem(0)->text(0), "hte");

  // The switches write through as they are clicked: Flags and Set->Quotes are read below while the
  // form is still open and no button has been pressed. The index of a quote button is the value
  // stored in Quotes.
  form.CapsLockChkBx->setChecked(false);
  form.QuoteRadBtns[2]->setChecked(true);
  EXPECT_EQ(Flags & AutoCorrectOption::CapsLock, 0);
  EXPECT_EQ(Flags & AutoCorrectOption::TypedTables, AutoCorrectOption::TypedTables) << "a switch not shown stays";
  EXPECT_EQ(Set->Quotes, 2);

  form.RplcLstBx->setCurrentItem(form.RplcLstBx->topLevelItem(1));
  EXPECT_EQ(form.WithEdt->text(), "the") << "choosing a pair fills both boxes";
  // Choosing the pair has filled both boxes, so each is emptied before typing; otherwise the
  // characters would join the old text and name a different pair.
  form.RplcEdt->clear();
  Type(form.RplcEdt, "teh");
  EXPECT_FALSE(form.AddBtn->isEnabled()) << "the text has a pair";
  EXPECT_FALSE(form.RplcBtn->isEnabled()) << "nothing differs yet";
  form.WithEdt->clear();
  Type(form.WithEdt, "tea");
  EXPECT_TRUE(form.RplcBtn->isEnabled());
  // The handler is called directly and would run whatever state the button is in, which is why the
  // button's enabled state is checked separately just before.
  form.ReplaceClick();
  EXPECT_EQ(Set->GetReplacePair(Set->FindReplaceEntry("teh")).Replacement, u"tea");

  form.RplcEdt->clear();
  Type(form.RplcEdt, "abt");
  form.WithEdt->clear();
  Type(form.WithEdt, QString::fromStdU16String(u"about\u2019"));
  ASSERT_TRUE(form.AddBtn->isEnabled());
  form.AddClick();
  // "abt" sorts ahead of "hte" and "teh", so the new pair becomes entry 0 both in the set and in
  // the tree.
  ASSERT_EQ(Set->ReplaceList.size(), 3u);
  EXPECT_EQ(Set->GetReplacePair(0).Text, "abt");
  EXPECT_EQ(Set->GetReplacePair(0).Replacement, u"about\u2019");
  EXPECT_EQ(form.RplcLstBx->topLevelItem(0)->text(0), "abt");
  EXPECT_TRUE(form.DelBtn->isEnabled());
  // Nothing is selected by hand after AddClick, so the pair just added is the one that Delete
  // takes away.
  form.DeleteClick();
  EXPECT_EQ(Set->ReplaceList.size(), 2u);
  EXPECT_EQ(Set->FindReplaceEntry("abt"), -1);
}

// The quote styles read as their pairs; Save To File proposes the caption with one ".txt".
TEST_F(AutoCorrectOptionsDialogTest, QuoteStylesShowTheirPairsAndSaveProposesOneExtension) {
  TAutoCorrectOptionsForm form(*Set, Flags);
  const char16_t* const pairs[] = {u"\u201C \u201D", u"\u00AB \u00BB", u"\u201E \u201C", u"\u00BB \u00AB"};
  // The array follows the order of the buttons, so moving a style in the dialog means moving its
  // pair here too.
  for (size_t i = 0; i < form.QuoteRadBtns.size(); ++i)
    EXPECT_EQ(form.QuoteRadBtns[i]->text().toStdU16String(), pairs[i]) << i;
  const std::string name = form.SaveFileName();
  EXPECT_TRUE(name.ends_with(".txt")) << name;
  EXPECT_FALSE(name.ends_with(".txt.txt")) << name;
}

// Typing into the boxes scrolls the list to the pair they name: the Replace text by its start,
// or, with the Replace box empty, the With text by its replacement. The Replace box's list keys
// first select the typed text's pair, then walk the list.
TEST_F(AutoCorrectOptionsDialogTest, TheBoxesScrollTheListAndTheirKeysSelectPairs) {
  Set->ReplaceList.clear();
  // The numbers are padded to two digits so that text order equals number order: "w07" stands
  // before "w10". That makes a pair's row equal to its number, on which the row checks below rely.
  for (int32_t i = 0; i < 60; ++i) {
    const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
    Set->SetReplacement("w" + n, "word" + n);
  }
  TAutoCorrectOptionsForm form(*Set, Flags);
  // The window must stay small enough for the list to scroll. Row 45 can reach the top only if the
  // rows from 45 to 59, fifteen of them, fill the visible part.
  form.resize(640, 560);
  form.show();
  QApplication::processEvents();
  // itemAt takes viewport coordinates, so a point just inside the top left corner finds the first
  // visible row whatever the row height is.
  const auto top = [&form] {
    return form.RplcLstBx->indexOfTopLevelItem(form.RplcLstBx->itemAt(QPoint(2, 2)));
  };
  // Reads the selection and not the current item, because the two can differ in a QTreeWidget; -1
  // stands for nothing selected.
  const auto selected = [&form] {
    const QList<QTreeWidgetItem*> items = form.RplcLstBx->selectedItems();
    return items.isEmpty() ? -1 : form.RplcLstBx->indexOfTopLevelItem(items.front());
  };
  form.RplcEdt->setFocus();
  Type(form.RplcEdt, "w4");
  EXPECT_EQ(top(), 40) << "the first pair that begins with the text";
  Type(form.RplcEdt, "5");
  EXPECT_EQ(top(), 45);
  EXPECT_EQ(selected(), -1) << "scrolling selects nothing";
  // The With text steers the list only while the Replace box is empty, so that box is cleared
  // first. "word2" then leads to "word20" in row 20, and the added "7" to row 27.
  form.RplcEdt->clear();
  Type(form.WithEdt, "word2");
  EXPECT_EQ(top(), 20);
  Type(form.WithEdt, "7");
  EXPECT_EQ(top(), 27);

  form.WithEdt->clear();
  form.RplcEdt->clear();
  Type(form.RplcEdt, "w12");
  // The first Down stops on row 12, the typed pair itself, and does not step past it. Selecting
  // fills both boxes, so the next Down starts from row 12 and gives 13, and two Ups then lead to
  // 11.
  SendKey(*form.RplcEdt, Qt::Key_Down);
  EXPECT_EQ(selected(), 12) << "the typed text's pair";
  EXPECT_EQ(form.WithEdt->text(), "word12");
  SendKey(*form.RplcEdt, Qt::Key_Down);
  EXPECT_EQ(selected(), 13);
  EXPECT_EQ(form.RplcEdt->text(), "w13");
  SendKey(*form.RplcEdt, Qt::Key_Up);
  SendKey(*form.RplcEdt, Qt::Key_Up);
  EXPECT_EQ(selected(), 11);
  // How far a page goes depends on the font and the height of the list, so only a move of at least
  // two rows from 11 is required, and the box must show the text of the row reached.
  SendKey(*form.RplcEdt, Qt::Key_PageDown);
  EXPECT_GT(selected(), 12);
  EXPECT_EQ(form.RplcEdt->text().toStdString(), Set->GetReplacePair(selected()).Text);
  form.hide();
}

// A replacement whose tail is raised ("^^") is drawn with the tail above the line.
TEST_F(AutoCorrectOptionsDialogTest, ARaisedTailIsDrawnAboveTheLine) {
  Set->ReplaceList.clear();
  // "1st" sorts before "xx", so the raised form is in row 0 and the plain one in row 1. Apart from
  // the raising, both replacements draw the same characters.
  Set->SetReplacement("1st", "1^^st");
  Set->SetReplacement("xx", "1st");
  TAutoCorrectOptionsForm form(*Set, Flags);
  form.resize(640, 560);
  form.show();
  QApplication::processEvents();
  // The ink of the two rows' replacements right of their "1": the raised "st" ends higher than
  // the plain one.
  const QImage image = form.RplcLstBx->viewport()->grab().toImage();
  // Returns the first and last pixel rows of the area that hold a pixel darker than mid grey,
  // counted from the area's own top so that two list rows can be compared. One dark pixel settles
  // a row, hence the break. An area without ink gives -1 for both.
  const auto inkRows = [&image](QRect area) {
    int32_t first = -1, last = -1;
    for (int32_t y = area.top(); y <= area.bottom(); ++y)
      for (int32_t x = area.left(); x <= area.right(); ++x)
        if (qGray(image.pixel(x, y)) < 128) {
          if (first < 0) first = y - area.top();
          last = y - area.top();
          break;
        }
    return std::pair{first, last};
  };
  const QRect raised = form.RplcLstBx->visualItemRect(form.RplcLstBx->topLevelItem(0));
  const QRect plain = form.RplcLstBx->visualItemRect(form.RplcLstBx->topLevelItem(1));
  const int32_t column = form.RplcLstBx->columnViewportPosition(1);
  // The twelve pixels skipped from the start of the column leave the "1" out; it stands on the
  // line in both rows and would give them the same lowest ink.
  const auto tail = inkRows(QRect(column + 12, raised.top(), raised.right() - column - 12, raised.height()));
  const auto body = inkRows(QRect(column + 12, plain.top(), plain.right() - column - 12, plain.height()));
  // A strip without ink would report -1, and for the raised row that would satisfy the comparison
  // below without anything having been drawn.
  ASSERT_GE(tail.first, 0);
  ASSERT_GE(body.first, 0);
  EXPECT_LT(tail.second, body.second) << "the tail's foot is above the line";
  EXPECT_EQ(form.RplcLstBx->topLevelItem(0)->text(1), QStringLiteral("1^^st")) << "the text itself is kept";
  form.hide();
}

TEST_F(AutoCorrectOptionsDialogTest, CancelPutsBackTheListAndTheSwitches) {
  const std::vector<std::string> before = Set->ReplaceList;
  // The index is saved as well as the list, because a restored list with an index still made for
  // the edited one would pass the first comparison but send lookups to the wrong entries.
  const auto firstIndex = Set->FirstIndex;
  // ShowAutocorrectOptions blocks until the dialog closes, so the steps are queued first and run
  // once its event loop has started. The form is then found as the active modal widget.
  QTimer::singleShot(0, [this] {
    auto* form = qobject_cast<TAutoCorrectOptionsForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    form->AsYouTypeChkBx->setChecked(false);
    form->RplcQuotesChkBx->setChecked(false);
    form->RplcEdt->setText("zzq");
    form->WithEdt->setText("sleep");
    form->AddClick();
    // With "zzq" added the rows are "hte", "teh" and "zzq", so row 1 is "teh". Cancel therefore
    // has to undo both an added and a deleted pair.
    form->RplcLstBx->setCurrentItem(form->RplcLstBx->topLevelItem(1));
    form->DeleteClick();
    // Closing the window without a button counts as Cancel, so the call below returns false.
    form->close();
  });
  EXPECT_FALSE(ShowAutocorrectOptions(*Set, Flags));
  EXPECT_EQ(Set->ReplaceList, before);
  EXPECT_EQ(Set->FirstIndex, firstIndex) << "the index is rebuilt with the list";
  EXPECT_EQ(Flags, 0x0BFF);
  EXPECT_TRUE(Set->AllowQuotes);
}

TEST_F(AutoCorrectOptionsDialogTest, OkKeepsTheEditsAndAsksAboutAnUnaddedText) {
  int32_t asked = 0;
  QTimer::singleShot(0, [this, &asked] {
    auto* form = qobject_cast<TAutoCorrectOptionsForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    form->HRChkBx->setChecked(true);
    // The text has no pair in the list and AddClick is not called, which is what makes OK ask
    // before it closes.
    form->RplcEdt->setText("qqx");
    // The question about the text not added: answered No, the dialog stays.
    QTimer::singleShot(0, [&asked] {
      ++asked;
      // The key answers No. Should the box still be active afterwards it is closed, since the
      // question blocks DlgButtonClick and the test would otherwise wait without end.
      if (QWidget* box = QApplication::activeModalWidget()) {
        QKeyEvent no(QEvent::KeyPress, Qt::Key_N, Qt::NoModifier, "n");
        QApplication::sendEvent(box, &no);
        if (QApplication::activeModalWidget() == box) box->close();
      }
    });
    // The result is set to 0 first, so that finding 0 after the click shows that the No kept the
    // dialog from taking a result.
    form->SetModalResult(0);
    form->DlgButtonClick(form);
    EXPECT_EQ(form->ModalResult(), 0) << "No keeps the dialog open";
    // With the box empty there is no pending text, so the second click goes through and ends the
    // modal loop with OK.
    form->RplcEdt->clear();
    form->DlgButtonClick(form);
  });
  EXPECT_TRUE(ShowAutocorrectOptions(*Set, Flags));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Flags & AutoCorrectOption::HyphenLines, AutoCorrectOption::HyphenLines);
}

TEST_F(AutoCorrectOptionsDialogTest, ListButtonsFollowTheirSwitchesAndTheLanguage) {
  TAutoCorrectOptionsForm form(*Set, Flags);
  EXPECT_TRUE(form.CapSentExceptBtn->isEnabled());
  form.CapSentChkBx->setChecked(false);
  EXPECT_FALSE(form.CapSentExceptBtn->isEnabled());
  EXPECT_TRUE(form.RulesBtn->isEnabled());
  form.RmvSpacesChkBx->setChecked(false);
  EXPECT_FALSE(form.RulesBtn->isEnabled());
  EXPECT_TRUE(form.MoreOptBtn->isHidden()) << "English has no rules of its own";
  EXPECT_TRUE(form.FileExtBtn->isHidden()) << "no extension list given";

  TAutocorrectLangOptions french(12, nullptr);
  std::vector<std::string> exts{"txt"};
  // The form gets the address of the extension list, so exts is declared before it and outlives
  // it. Giving the list is what brings up FileExtBtn.
  TAutoCorrectOptionsForm frenchForm(french, Flags, &exts);
  EXPECT_FALSE(frenchForm.MoreOptBtn->isHidden());
  EXPECT_FALSE(frenchForm.FileExtBtn->isHidden());
}

TEST_F(AutoCorrectOptionsDialogTest, TheExceptionsButtonEditsTheListAndRefusesWhatCannotEndASentence) {
  Set->CapSentEx = {"e.g."};
  TAutoCorrectOptionsForm form(*Set, Flags);
  // The click on CapSentExceptBtn below blocks while the list editor is open, so the editor is
  // worked from a timer queued before it.
  QTimer::singleShot(0, [] {
    auto* editor = qobject_cast<TStrLstEditForm*>(QApplication::activeModalWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "AutoCorrect Exceptions");
    editor->StrEdt->setText("word");
    EXPECT_FALSE(editor->AddBtn->isEnabled()) << "no full stop at the end";
    editor->StrEdt->setText("a b.");
    EXPECT_FALSE(editor->AddBtn->isEnabled()) << "a separator inside";
    editor->StrEdt->setText("approx.");
    EXPECT_TRUE(editor->AddBtn->isEnabled());
    editor->AddClick();
    // The entry is already in the list; emptying the box leaves no pending text when the button is
    // handled.
    editor->StrEdt->clear();
    editor->DlgButtonClick(editor);
  });
  form.CapSentExceptBtn->click();
  EXPECT_EQ(Set->CapSentEx, (std::vector<std::string>{"approx.", "e.g."}));

  // The two filters differ. A capital exception needs an end mark and no separator, so "x" and
  // "a,b." fail there but pass as extensions. A leading dot, as in ".doc", and the empty text are
  // refused by both.
  const struct {
    const char* Entry;
    bool Capital;
    bool Extension;
  } cases[] = {{"etc.", true, true}, {"no!", true, true}, {"x", false, true},  {".doc", false, false},
               {"co-op.", true, true}, {"", false, false}, {"a,b.", false, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(AcceptCapitalException(c.Entry), c.Capital) << c.Entry;
    EXPECT_EQ(AcceptFileExtension(c.Entry), c.Extension) << c.Entry;
  }
}

TEST_F(AutoCorrectOptionsDialogTest, TheReplacementListLoadsFromAndSavesToATextFile) {
  const auto folder = ProcessTempPath("autocorrect-lists");
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "pairs.txt").string();
  // A byte-order mark, a line without a Tab, one with nothing before its Tab, both line ends.
  std::ofstream(file, std::ios::binary) << "\xEF\xBB\xBFwiht\twith\r\nno tab here\n\tempty\nabt\tabout \xE2\x80\x94 it\r\n";
  TAutoCorrectOptionsForm form(*Set, Flags);
  std::u16string error;
  ASSERT_TRUE(form.LoadFromFile(file, error));
  ASSERT_EQ(Set->ReplaceList.size(), 2u) << "the file replaces the whole list";
  // The pairs are put in order while loading: "abt" comes last in the file but is entry 0.
  EXPECT_EQ(Set->GetReplacePair(0).Text, "abt");
  EXPECT_EQ(Set->GetReplacePair(0).Replacement, u"about \u2014 it");
  EXPECT_EQ(Set->GetReplacePair(1).Text, "wiht");
  EXPECT_EQ(form.RplcLstBx->topLevelItemCount(), 2);
  EXPECT_GE(Set->FindReplaceEntry("wiht"), 0) << "the index is rebuilt";

  const std::string saved = (folder / "saved.txt").string();
  ASSERT_TRUE(form.SaveToFile(saved, error));
  std::ifstream in(saved, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  // The saved text is UTF-8 without a byte-order mark, with CR LF between the pairs and none after
  // the last one. Reading in binary mode keeps the line ends as written.
  EXPECT_EQ(bytes.str(), "abt\tabout \xE2\x80\x94 it\r\nwiht\twith");

  EXPECT_FALSE(form.LoadFromFile((folder / "missing.txt").string(), error));
  EXPECT_NE(error.find(u"Cannot open"), std::u16string::npos);
  EXPECT_EQ(Set->ReplaceList.size(), 2u) << "a file that cannot be read changes nothing";
}

TEST_F(AutoCorrectOptionsDialogTest, SmartSpaceRulesShowAndStoreTheSpacedSigns) {
  TAutocorrectLangOptions french(12, nullptr);
  TAutocorrectRulesForm form(french);
  EXPECT_TRUE(form.RightAdjEdt->text().contains('!')) << "French puts a space before !";
  EXPECT_FALSE(form.RightAdjEdt->text().contains(',')) << "but not before a comma";
  EXPECT_TRUE(form.RightAdjEdt->text().contains(QStringLiteral("! ")) || form.RightAdjEdt->text().endsWith('!'))
      << "the signs stand one blank apart";
  EXPECT_FALSE(form.RightAdjEdt->text().contains(QStringLiteral("  ")));
  form.RightAdjEdt->setText("?");
  form.TwoSpacesChkBx->setChecked(false);
  form.Store(french);
  // The table is indexed by character and works in reverse: 0 marks a sign that gets a space and 1
  // one that does not. After Store only '?' is left in the edit, so its entry is 0 and the entry
  // for '!' has become 1.
  EXPECT_EQ(french.SepR['?'], 0);
  EXPECT_EQ(french.SepR['!'], 1) << "a sign taken out of the edit no longer gets a space";
  EXPECT_FALSE(french.TwoSentSpcs);
  EXPECT_EQ(SpacedSigns(french.SepR), "?");
}

TEST_F(AutoCorrectOptionsDialogTest, APickedSignJoinsItsEditOnceAndIsSelected) {
  TAutocorrectLangOptions french(12, nullptr);
  TAutocorrectRulesForm form(french);
  EXPECT_EQ(form.RightMapBtn->toolTip(), "Character map");
  // AddPickedSign is static and works on the edit it is given, so a bare QLineEdit serves without
  // a form or a picker.
  QLineEdit edit;
  TAutocorrectRulesForm::AddPickedSign(edit, u'?');
  EXPECT_EQ(edit.text(), "?");
  TAutocorrectRulesForm::AddPickedSign(edit, u';');
  EXPECT_EQ(edit.text(), "? ;") << "one blank apart";
  EXPECT_EQ(edit.selectedText(), ";");
  TAutocorrectRulesForm::AddPickedSign(edit, u'?');
  EXPECT_EQ(edit.text(), "? ;") << "a sign already there is only selected";
  EXPECT_EQ(edit.selectionStart(), 0);
  // The leading blank switches off the separator, so ':' is put directly after '!' and the text
  // does not become " ! :".
  edit.setText(" !");
  TAutocorrectRulesForm::AddPickedSign(edit, u':');
  EXPECT_EQ(edit.text(), " !:") << "an edit that begins with a blank gets none";
}

// Both character maps of the AutoCorrect dialogs are the symbol picker fixed to one font: the
// replacement's on the wide Unicode font without a preset character, the spacing rules' on the
// serif font offering only the signs that can take a space rule.
TEST_F(AutoCorrectOptionsDialogTest, TheCharacterMapsPickFromOneFixedFont) {
  struct Call {
    std::string Font;
    int32_t Code;
    std::vector<int32_t> Codes;
    uint8_t Mode;
  };
  std::vector<Call> calls;
  int32_t answer = 0x2122;
  // The picker is a shared service. Replacing it records each request and returns answer at once,
  // with no window shown. It captures calls and answer by reference, so it must not stay installed
  // after they are gone.
  BulletChooserServices().SymbolPicker = [&](std::string& font, int32_t code, const std::vector<int32_t>& codes,
                                             uint8_t mode) {
    calls.push_back({font, code, codes, mode});
    return answer;
  };
  {
    TAutoCorrectOptionsForm form(*Set, Flags);
    form.WithEdt->setText("x");
    form.CharMapBtn->click();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Mode, 2);
    EXPECT_TRUE(calls[0].Font == "Arial" || calls[0].Font == "Arial Unicode MS") << calls[0].Font;
    EXPECT_EQ(calls[0].Code, 0) << "no character preset";
    EXPECT_TRUE(calls[0].Codes.empty());
    EXPECT_EQ(form.WithEdt->text(), QString::fromStdU16String(u"x\u2122"));
  }
  {
    TAutocorrectLangOptions french(12, nullptr);
    TAutocorrectRulesForm form(french);
    form.RightAdjEdt->setText("?");
    answer = ';';
    form.RightMapBtn->click();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].Mode, 2);
    EXPECT_EQ(calls[1].Font, "Times New Roman");
    EXPECT_NE(std::find(calls[1].Codes.begin(), calls[1].Codes.end(), int32_t(';')), calls[1].Codes.end());
    EXPECT_EQ(std::find(calls[1].Codes.begin(), calls[1].Codes.end(), int32_t('a')), calls[1].Codes.end())
        << "a letter never takes a space rule";
    EXPECT_EQ(form.RightAdjEdt->text(), "? ;");
    // The picker reports Cancel as 0, so a zero code must leave the edit alone and not be added as
    // a character.
    answer = 0;
    form.RightMapBtn->click();
    EXPECT_EQ(form.RightAdjEdt->text(), "? ;") << "Cancel adds nothing";
  }
  BulletChooserServices().SymbolPicker = nullptr;
}

TEST_F(AutoCorrectOptionsDialogTest, LanguageRulesAreTickedByTheirBits) {
  // French: ligatures, grouped thousands, unaccented capitals.
  TLangSpecificFlagsForm form(u"AutoCorrect - Additional Options", 0, 0x7FFFFFFD);
  ASSERT_EQ(form.FlagsLstBx->count(), 3);
  // The value ends in the bits 1101, so rule 0 is on and rule 1 off. Swapping the two ticks gives
  // 1110, which is 0x7FFFFFFE. Flags is handed the old value so that it can carry over the bits
  // without a row.
  EXPECT_EQ(form.FlagsLstBx->item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(form.FlagsLstBx->item(1)->checkState(), Qt::Unchecked);
  form.FlagsLstBx->item(0)->setCheckState(Qt::Unchecked);
  form.FlagsLstBx->item(1)->setCheckState(Qt::Checked);
  EXPECT_EQ(form.Flags(0x7FFFFFFD), 0x7FFFFFFEu) << "only the rules' own bits change";
  // The second argument chooses the set of rules: 0 gave three rows above, and 1 gives a single
  // one.
  TLangSpecificFlagsForm spanish(u"x", 1, 1);
  EXPECT_EQ(spanish.FlagsLstBx->count(), 1);
}

}  // namespace
}  // namespace tessarin::test
