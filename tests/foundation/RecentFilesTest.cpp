/*
 * Checks the list of recently used files or folders: its order and limit, its lock, how it is
 * stored, and the removal of entries that no longer exist. Adding puts a path at the front, and
 * the limit comes from the options or from SetMaxCount. Saved lists use one value per entry, named
 * by letters, in either an ini file or a registry section. The storage tests write a list, reopen
 * the store and load it into a fresh list to compare.
 */
#include "foundation/RecentFiles.h"

#include <gtest/gtest.h>

#include "foundation/TIniFile.h"
#include "foundation/TRegistryEx.h"
#include "support/OptionsFixture.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

class RecentFilesTest : public test::TOptionsFixture {
protected:
  std::vector<fs::path> Paths(int32_t count) {
    std::vector<fs::path> paths;
    for (int32_t i = 0; i < count; ++i) paths.push_back(Scratch.Path() / ("file" + std::to_string(i) + ".rtf"));
    return paths;
  }
  // Adds the paths so that the first ends newest.
  static void AddAll(TFileList& list, const std::vector<fs::path>& paths) {
    // Each Add puts its path at the front, so going backwards leaves the list in the same order as
    // the paths given.
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) list.Add(*it);
  }
};

}  // namespace

TEST(RecentFilesNamesTest, EntriesAfterZContinueWithTwoLetters) {
  // Older lists went on through the character codes after Z: index 27 is 65 + 27 = 92, the
  // backslash. The current scheme uses two letters instead, and the legacy name is empty for the
  // indexes up to 26 tested here.
  const struct {
    int32_t index;
    const char* name;
    const char* legacy;
  } cases[] = {{0, "A", ""}, {25, "Z", ""}, {26, "AA", ""}, {27, "AB", "\\"}, {28, "AC", "]"}, {29, "AD", "^"}};
  for (const auto& c : cases) {
    EXPECT_EQ(TFileList::EntryValueName(c.index), c.name) << c.index;
    EXPECT_EQ(TFileList::LegacyEntryValueName(c.index), c.legacy) << c.index;
    EXPECT_TRUE(TSettingsStorage::IsSafeValueName(TFileList::EntryValueName(c.index))) << c.index;
  }
}

TEST_F(RecentFilesTest, AddMovesAKnownPathToTheFrontAndDropsTheOldest) {
  Options().General.DocsToKeep = 10;
  TFileList list(TFileListKind::Files);
  const auto paths = Paths(11);
  AddAll(list, std::vector<fs::path>(paths.begin(), paths.begin() + 10));
  ASSERT_EQ(list.Count(), 10);
  // Another letter case is another file, as the file system and the stored-path form have it.
  std::string other = paths[4].string();
  other.replace(other.size() - 3, 3, "RTF");
  // The new spelling goes in front and pushes the others down by one, so paths[4] moves to index 5
  // and paths[9] falls off the end.
  list.Add(other);
  EXPECT_EQ(list.Count(), 10);
  EXPECT_EQ(list.Items()[0], fs::path(other));
  EXPECT_EQ(list.Items()[5], paths[4]);
  EXPECT_EQ(list.Items()[9], paths[8]);  // paths[9], the oldest, is gone
  // A known path is moved, not added a second time, so the count stays and nothing drops out.
  list.Add(paths[4]);
  EXPECT_EQ(list.Count(), 10);
  EXPECT_EQ(list.Items()[0], paths[4]);
  EXPECT_EQ(list.Items()[1], fs::path(other));
  list.Add(paths[10]);
  EXPECT_EQ(list.Count(), 10);
  EXPECT_EQ(list.Items()[0], paths[10]);
  EXPECT_EQ(list.Items()[9], paths[7]);
}

TEST_F(RecentFilesTest, NothingToKeepEmptiesTheList) {
  TFileList list(TFileListKind::Files);
  const auto paths = Paths(3);
  AddAll(list, paths);
  // The limit is changed after the list was filled and takes effect at the next Add, not at once.
  Options().General.DocsToKeep = 0;
  list.Add(paths[1]);
  EXPECT_EQ(list.Count(), 2);  // a known path is only taken out
  list.Add(Scratch.Path() / "new.rtf");
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(RecentFilesTest, ALockedListKeepsItsEntriesAndOrder) {
  TFileList list(TFileListKind::Folders);
  const auto paths = Paths(3);
  AddAll(list, paths);
  list.SetLocked(true);
  list.Add(Scratch.Path() / "other");
  // The lock covers known paths as well: moving this one to the front would change the order.
  list.Add(paths[2]);
  list.SetMaxCount(1);
  EXPECT_EQ(list.Items(), paths);
}

TEST_F(RecentFilesTest, ThirtyEntriesSurviveBothStores) {
  Options().General.DocsToKeep = 30;
  TFileList list(TFileListKind::Folders);
  auto paths = Paths(30);
  paths[0] = DocumentsFolder() / "Letters/";  // kept relative to the documents folder
  AddAll(list, paths);
  // Locking has to follow the filling, because a locked list takes no additions.
  list.SetLocked(true);
  ASSERT_EQ(list.Count(), 30);

  const auto iniFile = Scratch.Path() / "recent.ini";
  {
    TIniFile out(iniFile, TIniFileMode::Write);
    out.OpenSection("OpenDoc_Files");
    list.SaveToStorage(out);
    out.UpdateFile();
  }
  // "AD" is index 29, the last of thirty entries. The first is stored with "%" in place of the
  // documents folder.
  EXPECT_NE(test::ReadText(iniFile).find("AD=" + paths[29].string()), std::string::npos);
  EXPECT_NE(test::ReadText(iniFile).find("A=%Letters/"), std::string::npos);
  TIniFile in(iniFile, TIniFileMode::Read);
  in.OpenSection("OpenDoc_Files");
  TFileList fromIni(TFileListKind::Folders);
  fromIni.LoadFromStorage(in);
  EXPECT_EQ(fromIni, list);

  const auto registryFile = Scratch.Path() / "registry.ini";
  {
    TRegistryEx out(registryFile);
    out.OpenSection("\\RecentTest");
    list.SaveToStorage(out);
    out.UpdateFile();
  }
  TRegistryEx in2(registryFile);
  in2.OpenSection("\\RecentTest");
  TFileList fromRegistry(TFileListKind::Folders);
  fromRegistry.LoadFromStorage(in2);
  EXPECT_EQ(fromRegistry, list);
}

TEST_F(RecentFilesTest, ARegistryListForgetsTheEntriesOfALongerFormerList) {
  Options().General.DocsToKeep = 30;
  const auto registryFile = Scratch.Path() / "registry.ini";
  const auto paths = Paths(30);
  {
    TRegistryEx out(registryFile);
    out.OpenSection("\\RecentTest");
    // As an older version left it: entries 28 to 30 under "\", "]" and "^".
    out.WriteInteger("Count", 30);
    // Indexes 0 to 26 get the current names and 27 to 29 the old ones, so loading must look under
    // both to recover all thirty paths in order.
    for (int32_t i = 0; i < 30; ++i)
      out.WriteString(i < 27 ? TFileList::EntryValueName(i) : TFileList::LegacyEntryValueName(i), paths[size_t(i)].string());
    out.UpdateFile();
  }
  TFileList list(TFileListKind::Files);
  {
    TRegistryEx in(registryFile);
    in.OpenSection("\\RecentTest");
    list.LoadFromStorage(in);
  }
  ASSERT_EQ(list.Items(), paths);
  list.SetMaxCount(2);
  {
    TRegistryEx out(registryFile);
    out.OpenSection("\\RecentTest");
    list.SaveToStorage(out);
    out.UpdateFile();
  }
  TRegistryEx check(registryFile);
  check.OpenSection("\\RecentTest");
  // The default comes back when a value is absent. Saving two entries must clear the surplus under
  // current and legacy names alike, or they would linger in the section.
  EXPECT_EQ(check.ReadString("C", "gone"), "gone");
  EXPECT_EQ(check.ReadString("AB", "gone"), "gone");
  EXPECT_EQ(check.ReadString("^", "gone"), "gone");
  EXPECT_EQ(check.ReadString("B", ""), paths[1].string());
}

TEST_F(RecentFilesTest, LoadingClampsTheCountAndSkipsEmptyEntries) {
  const auto file = Scratch.Path() / "recent.ini";
  // Count claims more than the thirty entries a list may load. "B" is written empty here, so the
  // loop leaves out index 1.
  std::string text = "[List]\r\nCount=45\r\nB=\r\n";
  for (int32_t i = 0; i < 30; ++i)
    if (i != 1) text += TFileList::EntryValueName(i) + "=/f" + std::to_string(i) + "\r\n";
  text += "AE=/f30\r\n";
  test::WriteText(file, text);
  TIniFile in(file, TIniFileMode::Read);
  in.OpenSection("List");
  TFileList list(TFileListKind::Files);
  list.LoadFromStorage(in);
  // Thirty entries are read and the empty one is skipped without leaving a gap, so "/f2" moves to
  // index 1. "AE" is the thirty-first and is not reached.
  ASSERT_EQ(list.Count(), 29);
  EXPECT_EQ(list.Items()[0], fs::path("/f0"));
  EXPECT_EQ(list.Items()[1], fs::path("/f2"));
  EXPECT_EQ(list.Items()[28], fs::path("/f29"));
  EXPECT_FALSE(list.Locked());
}

TEST_F(RecentFilesTest, RemoveMissingKeepsFoldersOnAnUnpluggedRemovableDrive) {
  const auto stick = Scratch.Path() / "media" / "STICK";
  // The volume is registered but its directory is never created, which makes it look like a drive
  // that is not plugged in.
  Folders.AddVolume(stick, true);
  SetSystemFolders(&Folders);
  const auto existing = Scratch.Path() / "here";
  fs::create_directories(existing);
  test::WriteText(Scratch.Path() / "here" / "a.rtf", "x");

  TFileList folders(TFileListKind::Folders);
  AddAll(folders, {existing, stick / "Letters", Scratch.Path() / "gone"});
  folders.RemoveMissing();
  EXPECT_EQ(folders.Items(), (std::vector<fs::path>{existing, stick / "Letters"}));

  TFileList files(TFileListKind::Files);
  // The list's kind decides what counts as present: the last path exists, but as a folder, so a
  // list of files drops it.
  AddAll(files, {existing / "a.rtf", existing / "b.rtf", existing});
  files.RemoveMissing();
  EXPECT_EQ(files.Items(), (std::vector<fs::path>{existing / "a.rtf"}));
}

}  // namespace tessarin
