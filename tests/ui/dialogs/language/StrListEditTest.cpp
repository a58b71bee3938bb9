/*
 * Exercises the sorted string list and the dialog that edits it, first the model alone and then
 * through the form's widgets. In the form tests the text in the edit or the drop-down box drives
 * everything: it picks the row and decides whether Add and Delete are enabled, and the buttons
 * then change the model. Loading a file passes its lines through the same sorting and filtering
 * that the model tests check directly. The initial text is state shared between forms, so the
 * fixture empties it before each form test.
 */
#include "ui/dialogs/language/StrListEdit.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

#include "../DialogTestSupport.h"
#include "controls/TDlgButtons.h"
#include "support/OptionsFixture.h"

namespace tessarin::test {
namespace {

using Strings = std::vector<std::string>;

TEST(StrListModelTest, BestMatchShortensTheTextUntilAnEntryBeginsWithIt) {
  const TStrListModel model({"xyz", "abd", "Abc"});
  EXPECT_EQ(model.Entries(), (Strings{"Abc", "abd", "xyz"}));
  struct Case { std::string Text; int32_t Index; };
  // "abe" begins no entry, so it is cut to "ab", which the first entry "Abc" begins with: index 0.
  // "abdq" needs one cut to reach "abd" at index 1, and "q" is cut down to nothing, which matches
  // the first entry.
  for (const Case& c : {Case{"abd", 1}, Case{"abe", 0}, Case{"abz", 0}, Case{"abdq", 1}, Case{"x", 2},
                        Case{"XY", 2}, Case{"q", 0}, Case{"", 0}})
    EXPECT_EQ(model.BestMatch(c.Text), c.Index) << c.Text;
  // An empty list has no entry to fall back on, not even for a text cut down to nothing.
  EXPECT_EQ(TStrListModel().BestMatch("a"), -1);
  TStrListModel grown;
  // Add returns the index the entry got after sorting. "N" lands behind "a" and "m" and before "z"
  // because case is ignored; by plain byte order it would have come first.
  for (const auto& [text, index] : std::vector<std::pair<std::string, int32_t>>{{"m", 0}, {"z", 1}, {"a", 0}, {"N", 2}})
    EXPECT_EQ(grown.Add(text), index) << text;
  EXPECT_EQ(grown.Entries(), (Strings{"a", "m", "N", "z"}));
}

// Letters beyond ASCII fold their case too, in the code page of the entries.
TEST(StrListModelTest, CaseIsFoldedInTheEntriesCodePage) {
  const TStrListModel western({"zoo", "\xE9lan", "Ecole"}, 1252);
  // Two failed searches would compare equal as well; the Contains check that follows rules that
  // out.
  EXPECT_EQ(western.IndexOf("\xC9LAN"), western.IndexOf("\xE9lan"));
  EXPECT_TRUE(western.Contains("\xC9lan"));
  EXPECT_EQ(western.BestMatch("\xC9l"), western.IndexOf("\xE9lan"));
  // Cyrillic in code page 1251: "\xC4" is capital De, "\xE4" small de.
  const TStrListModel cyrillic({"\xE4\xE0", "\xE0"}, 1251);
  // In this code page "\xC0" and "\xE0" are the capital and small Cyrillic A, so both letters of
  // the entry have to be folded for this to match.
  EXPECT_TRUE(cyrillic.Contains("\xC4\xC0"));
  EXPECT_EQ(cyrillic.Entries(), (Strings{"\xE0", "\xE4\xE0"}));
  // The literals are split after the escape because "b" and "e" are hex digits: in one piece,
  // "\xDCber" would read them as part of the character code.
  EXPECT_EQ(CleanLoadedLines({"\xDC" "ber", "\xFC" "ber", "ab"}, {}, 1252), (Strings{"ab", "\xDC" "ber", "\xFC" "ber"}))
      << "lines differing in case stay, side by side";
}

TEST(StrListModelTest, DeletingTheLastEntrySelectsTheNewLastOne) {
  TStrListModel model({"a", "b", "c"});
  // The result is the index to select next. Deleting index 2 of three entries leaves 1 as the
  // highest index, and -1 means that nothing is left to select.
  EXPECT_EQ(model.DeleteAt(2), 1);
  EXPECT_EQ(model.DeleteAt(0), 0) << "the entry now at the same index";
  EXPECT_EQ(model.DeleteAt(0), -1);
  EXPECT_EQ(model.DeleteAt(0), -1) << "nothing to delete";
}

TEST(StrListModelTest, LoadedLinesAreSortedWithoutBlanksRefusedLinesOrRepeats) {
  const auto accept = [](const std::string& line) { return line != "bad"; };
  // "apple\r" has to lose its carriage return, as left by a file with Windows line ends, before it
  // is compared and sorted. The callback drops "bad", and the second "pear" goes as an exact
  // repeat.
  EXPECT_EQ(CleanLoadedLines({"pear", "", "apple\r", "bad", "pear", "Apple", "", "zoo"}, accept),
            (Strings{"apple", "Apple", "pear", "zoo"}))
      << "equal lines go; lines differing in case stay";
  EXPECT_EQ(CleanLoadedLines({"", ""}, {}), Strings{});
  // The colon, slash and question mark are dropped, not replaced, so "a/b" closes up to "ab".
  EXPECT_EQ(SaveFileNameFor("Words: a/b?"), "Words ab.txt");
}

class StrListEditFormTest : public TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    // A text left over from another test would otherwise turn up in the edit of the next form and
    // change its buttons and selection.
    StrListEditInitialText().clear();
  }
};

TEST_F(StrListEditFormTest, TypingSelectsTheBestMatchAndEnablesTheRightButtons) {
  TStrLstEditForm form({"abd", "xyz"}, nullptr, u"Exceptions", u"&Word:", true, 0x0409);
  // The form is not shown in this test, so isVisible would be false for its children whatever
  // their state; isHidden tells which ones were hidden explicitly.
  EXPECT_TRUE(form.PredefCmbBx->isHidden());
  EXPECT_FALSE(form.AddBtn->isEnabled());
  EXPECT_TRUE(form.DelAllBtn->isEnabled());
  // "abc" is no entry, but its shortened form "ab" begins "abd" in row 0. A best match moves the
  // selection without counting as present, so Add is on and Delete off.
  form.StrEdt->setText("abc");
  EXPECT_EQ(form.StrLstBx->currentRow(), 0);
  EXPECT_TRUE(form.AddBtn->isEnabled());
  EXPECT_FALSE(form.DelBtn->isEnabled());
  form.StrEdt->setText("xyz");
  EXPECT_FALSE(form.AddBtn->isEnabled()) << "already in the list";
  EXPECT_TRUE(form.DelBtn->isEnabled());
  // The callback is consulted when the text changes, hence the setText after it is installed.
  // "abc" was addable before; with three characters it now fails the test for more than three.
  form.AcceptCallback = [](const std::string& text) { return text.size() > 3; };
  form.StrEdt->setText("abc");
  EXPECT_FALSE(form.AddBtn->isEnabled()) << "refused by the caller";
}

TEST_F(StrListEditFormTest, AddDeleteAndDeleteAllEditTheList) {
  TStrLstEditForm form({"b", "d"}, nullptr, u"Exceptions", u"&Word:", false, 0x0409);
  form.StrEdt->setText("c");
  form.AddBtn->click();
  EXPECT_EQ(form.Model().Entries(), (Strings{"b", "c", "d"}));
  EXPECT_EQ(form.StrLstBx->currentRow(), 1);
  EXPECT_EQ(form.StrEdt->text(), "c");
  // Setting the text selects "d" in the last row, so Delete takes that entry. Row 2 is then gone,
  // and the selection falls back to row 1, which also puts "c" into the edit.
  form.StrEdt->setText("d");
  form.DelBtn->click();
  EXPECT_EQ(form.Model().Entries(), (Strings{"b", "c"}));
  EXPECT_EQ(form.StrEdt->text(), "c") << "the new last entry is selected";
  // MessageDuring runs the click, returns the text of the message it raised and closes that
  // message without choosing Yes.
  EXPECT_EQ(MessageDuring([&] { form.DelAllBtn->click(); }, &form),
            u"Are you sure that you want to delete all items in this list?");
  EXPECT_EQ(form.Model().Entries().size(), 2u) << "closing the question answers No";
}

TEST_F(StrListEditFormTest, DropDownModeAddsOnlyEntriesNotInTheList) {
  const Strings predefined{"Arial", "Courier New", "Times New Roman"};
  // Passing predefined entries, even with one already in the list, is what switches the form from
  // the free edit to the drop-down box.
  TStrLstEditForm form({"Arial"}, &predefined, u"Favourite Fonts", u"&Font:", false, 0x0409);
  EXPECT_TRUE(form.StrEdt->isHidden());
  // The label's access key moves the focus to its buddy, so the buddy has to be the box that is in
  // use.
  EXPECT_EQ(form.MainLbl->buddy(), form.PredefCmbBx);
  form.PredefCmbBx->setCurrentIndex(0);
  EXPECT_FALSE(form.AddBtn->isEnabled());
  form.PredefCmbBx->setCurrentIndex(2);
  EXPECT_TRUE(form.AddBtn->isEnabled());
  // The box still holds "Times New Roman" after the click. Since that is now an entry, the two
  // buttons change places, and Delete takes out the same text again.
  form.AddBtn->click();
  EXPECT_EQ(form.Model().Entries(), (Strings{"Arial", "Times New Roman"}));
  EXPECT_FALSE(form.AddBtn->isEnabled());
  EXPECT_TRUE(form.DelBtn->isEnabled());
  form.DelBtn->click();
  EXPECT_EQ(form.Model().Entries(), (Strings{"Arial"}));
}

TEST_F(StrListEditFormTest, LoadReplacesTheEntriesAndSaveWritesThemBack) {
  QTemporaryDir dir;
  const std::string in = dir.filePath("in.txt").toStdString();
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the form reads it.
  std::ofstream(in) << "pear\n\nfig\npear\n\n";
  TStrLstEditForm form({"old"}, nullptr, u"Words", u"&Word:", true, 0x0409);
  std::u16string error;
  ASSERT_TRUE(form.LoadFromFile(in, error));
  EXPECT_EQ(form.Model().Entries(), (Strings{"fig", "pear"}));
  EXPECT_EQ(form.StrLstBx->count(), 2);
  const std::string out = dir.filePath("out.txt").toStdString();
  ASSERT_TRUE(form.SaveToFile(out, error));
  // Reading back what was saved shows that the written lines survive the round trip unchanged.
  ASSERT_TRUE(form.LoadFromFile(out, error));
  EXPECT_EQ(form.Model().Entries(), (Strings{"fig", "pear"}));
  EXPECT_FALSE(form.LoadFromFile(dir.filePath("missing.txt").toStdString(), error));
  EXPECT_NE(error.find(u"missing.txt"), std::u16string::npos);
  EXPECT_EQ(form.Model().Entries().size(), 2u) << "a failed load keeps the list";
  // The parent folder does not exist, so the file cannot be created.
  EXPECT_FALSE(form.SaveToFile(dir.filePath("no/such/dir.txt").toStdString(), error));
}

// The text a caller sets is for the one opening: the next editor, opened for another list,
// starts empty.
TEST_F(StrListEditFormTest, TheInitialTextServesOneOpeningOnly) {
  StrListEditInitialText() = u"word";
  {
    // The inner block ends the first form before the next one opens, as with two openings in a
    // row.
    TStrLstEditForm form({"a"}, nullptr, u"Lexicon", u"&Word:", false, 0x0409);
    EXPECT_EQ(form.StrEdt->text(), "word");
  }
  TStrLstEditForm next({"a"}, nullptr, u"Exceptions", u"&Word:", false, 0x0409);
  EXPECT_EQ(next.StrEdt->text(), "");
  EXPECT_FALSE(next.AddBtn->isEnabled());
}

// The edit's Up, Down, Page Up, Page Down, Home and End walk the list, each step putting the
// entry into the edit.
TEST_F(StrListEditFormTest, ListKeysInTheEditWalkTheList) {
  Strings entries;
  // The 26 entries "aa" to "zz" are meant to outrun the small list box, so that a page stops short
  // of the end.
  for (char c = 'a'; c <= 'z'; ++c) entries.push_back(std::string(2, c));
  TStrLstEditForm form(entries, nullptr, u"Words", u"&Word:", false, 0x0409);
  form.resize(360, 320);
  form.show();
  // With nothing in the edit, the first Down lands on the first entry and does not skip to the
  // second. Up on the first entry stays there and does not wrap round.
  const struct {
    Qt::Key Key;
    const char* Text;
  } steps[] = {{Qt::Key_Down, "aa"}, {Qt::Key_Down, "bb"}, {Qt::Key_Up, "aa"}, {Qt::Key_Up, "aa"},
               {Qt::Key_End, "zz"},  {Qt::Key_Home, "aa"}};
  for (const auto& step : steps) {
    SendKey(*form.StrEdt, step.Key);
    EXPECT_EQ(form.StrEdt->text().toStdString(), step.Text) << step.Key;
    EXPECT_EQ(form.StrLstBx->currentRow(), form.Model().IndexOf(step.Text)) << step.Key;
  }
  SendKey(*form.StrEdt, Qt::Key_PageDown);
  const int32_t paged = form.StrLstBx->currentRow();
  EXPECT_GT(paged, 1) << "a page is more than one entry";
  EXPECT_EQ(form.StrEdt->text().toStdString(), entries[size_t(paged)]);
  // The walk began in row 0 after Home, so one page back returns there however many rows a page
  // has.
  SendKey(*form.StrEdt, Qt::Key_PageUp);
  EXPECT_EQ(form.StrLstBx->currentRow(), 0);
  form.hide();
}

TEST_F(StrListEditFormTest, OkWithAnEntryNotAddedAsksAndTheCallerMayKeepTheDialogOpen) {
  StrListEditInitialText() = u"foo";
  TStrLstEditForm form({"bar"}, nullptr, u"Words", u"&Word:", false, 0x0409);
  EXPECT_EQ(form.StrEdt->text(), "foo");
  // "foo" is not in the list, so OK asks before dropping it. The question is closed without a Yes,
  // which leaves the result at 0 and the text in place.
  const std::u16string asked = MessageDuring([&] { form.DlgButtons().Button(DlgButtonKind::Ok)->click(); }, &form);
  EXPECT_EQ(asked, u"Are you sure that you want close this dialog without adding \"foo\" to the list?");
  EXPECT_EQ(form.ModalResult(), 0);
  EXPECT_EQ(form.StrEdt->text(), "foo");
  // "bar" is already an entry, so there is nothing to ask about and the callback alone decides
  // whether OK closes the form.
  form.StrEdt->setText("bar");
  bool allow = false;
  // The flag is captured by reference, so changing it later changes the answer of the callback
  // already installed.
  form.OKCallback = [&] { return allow; };
  form.DlgButtons().Button(DlgButtonKind::Ok)->click();
  EXPECT_EQ(form.ModalResult(), 0);
  allow = true;
  form.DlgButtons().Button(DlgButtonKind::Ok)->click();
  EXPECT_EQ(form.ModalResult(), 1);
}

}  // namespace
}  // namespace tessarin::test
