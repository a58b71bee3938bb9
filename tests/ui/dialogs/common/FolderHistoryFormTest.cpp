/*
 * Tests the folder history on two levels: an edit model that sorts, adds and removes entries, and
 * the dialog built on top of it. The model works on its own copy, and the history changes only
 * when ApplyTo writes the list and the lock back. Folders are kept with a trailing slash and
 * compared without regard to letter case.
 */
#include "ui/dialogs/common/FolderHistoryForm.h"

#include <gtest/gtest.h>

#include "controls/TDlgButtons.h"
#include "foundation/RecentFiles.h"
#include "support/OptionsFixture.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

class FolderHistoryFormTest : public TOptionsFixture {
protected:
  // The history list reads the options, which exist only once the base has set up.
  void SetUp() override {
    TOptionsFixture::SetUp();
    // Newest first, as opening files leaves them.
    for (const char* folder : {"/home/u/Zoo/", "/home/u/alpha/", "/home/u/Beta/"}) History.Add(folder);
  }

  // Lists the entries in stored order, without sorting, so a test can see the order that was
  // written.
  static std::vector<std::string> Texts(const TFileList& list) {
    std::vector<std::string> texts;
    for (const fs::path& item : list.Items()) texts.push_back(item.string());
    return texts;
  }

  TFileList History{TFileListKind::Folders};
};

TEST_F(FolderHistoryFormTest, TheListIsSortedAndAddingKeepsOneEntryPerFolder) {
  TFolderHistoryEdit edit(History);
  // Sorting ignores letter case; by character codes Beta would come before alpha.
  EXPECT_EQ(edit.Folders(), (std::vector<std::u16string>{u"/home/u/alpha/", u"/home/u/Beta/", u"/home/u/Zoo/"}));
  EXPECT_EQ(edit.Selected(), 0);
  // A match selects the existing entry and keeps its spelling, here row 1.
  edit.Add(u"/home/u/BETA");
  EXPECT_EQ(edit.Folders().size(), 3u) << "listed already, in another letter case and without the slash";
  EXPECT_EQ(edit.Selected(), 1);
  edit.Add(u"/home/u/docs");
  EXPECT_EQ(edit.Folders()[2], u"/home/u/docs/") << "one trailing slash, in sorted place";
  EXPECT_EQ(edit.Selected(), 2);
  edit.Add(u"/");
  EXPECT_EQ(edit.Folders()[0], u"/") << "the root already ends in a slash";
  edit.Add(u"C:\\Data\\");
  EXPECT_NE(std::ranges::find(edit.Folders(), u"C:\\Data\\"), edit.Folders().end()) << "no second separator";
  const size_t count = edit.Folders().size();
  // Empty input is ignored and does not become a "/" entry.
  edit.Add(u"");
  EXPECT_EQ(edit.Folders().size(), count);
}

TEST_F(FolderHistoryFormTest, RemovingSelectsTheNextOrTheNewLast) {
  TFolderHistoryEdit edit(History);
  edit.Select(1);
  edit.Remove();
  EXPECT_EQ(edit.Folders(), (std::vector<std::u16string>{u"/home/u/alpha/", u"/home/u/Zoo/"}));
  // Row 1 stays selected while Zoo moves into it. After the next removal row 1 is past the end, so
  // the selection drops to row 0, and with an empty list to -1.
  EXPECT_EQ(edit.Selected(), 1) << "the folder that moved up";
  edit.Remove();
  EXPECT_EQ(edit.Selected(), 0) << "the new last";
  edit.Remove();
  EXPECT_TRUE(edit.Folders().empty());
  EXPECT_EQ(edit.Selected(), -1);
  EXPECT_FALSE(edit.CanRemove());
}

TEST_F(FolderHistoryFormTest, OkStoresTheSortedListAndTheLockThatKeepsIt) {
  std::vector<fs::path> chosen = {"/home/u/new"};
  // The callback replaces the folder picker: it yields its one folder on the first click and
  // answers false, like a cancelled picker, on the second.
  TEdtFldrHistoryLstFrm form(History, [&chosen](fs::path& folder) {
    if (chosen.empty()) return false;
    folder = chosen.back();
    chosen.pop_back();
    return true;
  });
  EXPECT_EQ(form.windowTitle(), "Edit Folder History List");
  form.A->click();
  EXPECT_EQ(form.LstBx->currentItem()->text(), "/home/u/new/");
  form.A->click();  // cancelled picker: nothing changes
  EXPECT_EQ(form.LstBx->count(), 4);
  form.LockChkBx->setChecked(true);
  // Stores what the dialog holds without running it; the lock travels together with the list.
  form.Edit().ApplyTo(History);
  EXPECT_EQ(Texts(History), (std::vector<std::string>{"/home/u/alpha/", "/home/u/Beta/", "/home/u/new/", "/home/u/Zoo/"}));
  EXPECT_TRUE(History.Locked());
  History.Add("/tmp/opened/");
  EXPECT_EQ(History.Count(), 4) << "a locked history stays as it was made";
}

TEST_F(FolderHistoryFormTest, TheRemoveButtonFollowsTheListAndCancelKeepsTheHistory) {
  // A full copy, so the last comparison covers everything that equality of the list takes in and
  // not just the folder names.
  const TFileList before = History;
  TEdtFldrHistoryLstFrm form(History, [](fs::path& folder) {
    folder = "/home/u/more";
    return true;
  });
  form.A->click();
  // Three folders from SetUp and the one just added make four; the fourth click removes the last
  // and leaves the button disabled.
  for (int i = 0; i < 4; ++i) form.DelBtn->click();
  EXPECT_EQ(form.LstBx->count(), 0);
  EXPECT_FALSE(form.DelBtn->isEnabled());
  form.LockChkBx->setChecked(true);
  form.DlgButtons().Button(DlgButtonKind::Cancel)->click();
  EXPECT_EQ(form.ModalResult(), 2);
  EXPECT_EQ(History, before);
}

}  // namespace
}  // namespace tessarin::test
