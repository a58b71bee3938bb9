/*
 * Tests managing installed spellcheckers: uninstalling one, and editing its dictionaries in the
 * dialog. Two spellcheckers share some files, and this decides what an uninstall may delete. The
 * dialog tests select the UK spellchecker first, then add or remove user dictionaries and check
 * the list and its selection.
 */
#include "ui/dialogs/language/SpellcheckersDialog.h"

#include <gtest/gtest.h>

#include "../DialogTestSupport.h"
#include "language/SpellTestSupport.h"

namespace tessarin::test {
namespace {

class SpellcheckersDialogTest : public TSpellFolderTest {
protected:
  void SetUp() override {
    TSpellFolderTest::SetUp();
    WriteLexicon("english.zlx", {"house", "word"});
    WriteLexicon("extra.zlx", {"extra"}, 2057);
    WriteText(Folder() / "mine.tlx", "alpha\r\n");
    WriteText(Folder() / "ours.tlx", "beta\r\n");
    // Both spellcheckers list english.zlx and ours.tlx, while extra.zlx and mine.tlx belong to the
    // UK one alone.
    WriteSettings("us.kpl", 1033, {"english.zlx"}, {"ours.tlx"});
    WriteSettings("uk.kpl", 2057, {"english.zlx", "extra.zlx"}, {"mine.tlx", "ours.tlx"});
    Manager->LoadSpellcheckers();
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Folder() / name); }
};

TEST_F(SpellcheckersDialogTest, UninstallKeepsTheFilesAnotherSpellcheckerLists) {
  std::vector<std::u16string> errors;
  TSpellchecker* uk = Checker("uk.kpl");
  ASSERT_NE(uk, nullptr);
  uk->Initialize();
  // Deletes the settings file and the two dictionaries no other spellchecker lists; the shared
  // ones must stay, or the US spellchecker would lose its words.
  UninstallSpellchecker(*Manager, *uk, errors);
  EXPECT_TRUE(errors.empty());
  EXPECT_FALSE(Exists("uk.kpl"));
  EXPECT_FALSE(Exists("extra.zlx"));
  EXPECT_FALSE(Exists("mine.tlx"));
  EXPECT_TRUE(Exists("english.zlx")) << "shared with the US spellchecker";
  EXPECT_TRUE(Exists("ours.tlx"));
  EXPECT_EQ(Manager->Spellcheckers().size(), 1u);
}

TEST_F(SpellcheckersDialogTest, TheDialogListsDictionariesAndAddsOnlyFilesOfTheSpellcheckFolder) {
  TSpellcheckEditForm form(*Manager);
  ASSERT_EQ(form.SystemLstBx->count(), 2);
  EXPECT_TRUE(form.UninstallBtn->isEnabled());
  TSpellchecker* first = form.Selected();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsOpen());
  // The order of the two is not assumed: if the form did not start on the UK spellchecker, the
  // other row is taken.
  form.SystemLstBx->setCurrentRow(first->SettingsPath().filename() == "uk.kpl" ? 0 : 1);
  ASSERT_EQ(form.Selected()->SettingsPath().filename(), "uk.kpl");
  EXPECT_EQ(form.MainLexLstBx->count(), 2);
  EXPECT_EQ(form.UsrLexLstBx->count(), 2);
  EXPECT_TRUE(form.RmvUsrLexBtn->isEnabled());
  EXPECT_TRUE(form.EdtLexBtn->isEnabled());

  bool added = true;
  // A file outside the spellcheck folder is refused with a message and changes nothing in the
  // list.
  const std::u16string said = MessageDuring([&] { added = form.AddUserDictionary(Scratch.Path() / "elsewhere.tlx", 2); });
  EXPECT_FALSE(added);
  // Finding the text at position 0 means that the message begins with it.
  EXPECT_EQ(said.rfind(u"Spellchecker files should be stored under this folder:", 0), 0u);
  EXPECT_TRUE(form.AddUserDictionary(Folder() / "new.tlx", 2));
  // The file did not exist before, so adding it has also created it.
  EXPECT_TRUE(Exists("new.tlx"));
  EXPECT_EQ(form.UsrLexLstBx->count(), 3);
  EXPECT_EQ(form.UsrLexLstBx->currentItem()->text(), "new.tlx");
  // Removes the selected dictionary, which is the one just added, and the count falls from 3 back
  // to 2.
  form.RemoveClick();
  EXPECT_EQ(form.UsrLexLstBx->count(), 2);
  // Subfolders count as inside the folder; a folder beside it does not.
  EXPECT_TRUE(IsInSpellcheckFolder(Folder() / "Sub" / "x.tlx", Folder()));
  EXPECT_FALSE(IsInSpellcheckFolder(Folder().parent_path() / "Spellcheck2" / "x.tlx", Folder()));
}

// Every refresh selects the first user dictionary again, whichever was selected before.
TEST_F(SpellcheckersDialogTest, ARefreshSelectsTheFirstUserDictionary) {
  TSpellcheckEditForm form(*Manager);
  ASSERT_NE(form.Selected(), nullptr);
  form.SystemLstBx->setCurrentRow(form.Selected()->SettingsPath().filename() == "uk.kpl" ? 0 : 1);
  ASSERT_EQ(form.Selected()->SettingsPath().filename(), "uk.kpl");
  ASSERT_EQ(form.UsrLexLstBx->count(), 2);
  form.UsrLexLstBx->setCurrentRow(1);
  form.Refresh();
  EXPECT_EQ(form.UsrLexLstBx->currentRow(), 0);
  form.UsrLexLstBx->setCurrentRow(1);
  // Row 1 is selected again because the refresh moved the selection. Removing must take that row,
  // ours.tlx, and leave mine.tlx selected.
  form.RemoveClick();
  EXPECT_EQ(form.UsrLexLstBx->currentItem()->text(), "mine.tlx") << "the second one went";
}

}  // namespace
}  // namespace tessarin::test
