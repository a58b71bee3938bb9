/*
 * Checks what CreateBackup leaves in the backup folder when a document is saved: when a copy is
 * made, which older ones go, and what the user is asked. The tests run on real files whose write
 * times are set by hand, so intervals of minutes pass without waiting. A fixture supplies the
 * settings, scripted answers to the message boxes and a file layer whose disk space can be made to
 * run out. Results are read back from the folder through IsBackupNameOf, so the counts also rest
 * on the naming scheme that the first test pins down.
 */
#include "document/io/Backups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "crypt/CryptTestSupport.h"
#include "foundation/TOptions.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

// The tests change Settings, Files and Boxes before calling CreateBackup. Services holds a pointer
// to Files and a callback that captures this, so both stay valid just as long as the fixture.
class BackupsTest : public TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    SetMessageBoxes(&Boxes);
    Docs = Scratch.Path() / "docs";
    Other = Scratch.Path() / "other";
    fs::create_directories(Docs);
    fs::create_directories(Other);
    Settings.Enabled = true;
    Settings.IntervalMinutes = 5;
    Settings.KeepCount = 3;
    Settings.MaxMegabytes = 100;
    Settings.Folder = Scratch.Path() / "backups";
    Services.Files = &Files;
    Services.ShowBackupOptions = [this] { ++OptionsShown; };
  }
  void TearDown() override {
    // An answer left over means that an expected question did not come, so filling Answers in a
    // test is also a claim that the question is asked.
    EXPECT_TRUE(Boxes.Answers.empty()) << "unasked answers left";
    SetMessageBoxes(nullptr);
    TOptionsFixture::TearDown();
  }

  // A file whose last write lies minutes after a fixed moment.
  static fs::path Written(const fs::path& file, const std::string& content, int minutes) {
    WriteText(file, content);
    // The time is set after the content, because writing the file would refresh it.
    fs::last_write_time(file, Epoch() + std::chrono::minutes(minutes));
    return file;
  }
  // Thirty days back keeps the offsets used here in the past. The moment is worked out anew on
  // each call, so two files differ by their minutes plus the little time the test has run.
  static fs::file_time_type Epoch() {
    return fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
  }

  // Takes in subfolders as well as files, and sorts because directory order is unspecified; two
  // listings can then be compared directly.
  std::vector<std::string> Listing(const fs::path& folder) const {
    std::vector<std::string> names;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
      names.push_back(fs::relative(it->path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Recognises backups by name alone and looks into subfolders, so it serves both folder layouts.
  // The backup folder has to exist, as the iterator throws otherwise.
  size_t BackupsOf(const fs::path& document) const {
    size_t count = 0;
    for (auto it = fs::recursive_directory_iterator(Settings.Folder); it != fs::recursive_directory_iterator(); ++it)
      count += IsBackupNameOf(it->path().filename().string(), document) ? 1 : 0;
    return count;
  }

  TScriptedBoxes Boxes;
  TFillingFiles Files;
  TBackupSettings Settings;
  TBackupServices Services;
  fs::path Docs;
  fs::path Other;
  int32_t OptionsShown = 0;
};

TEST_F(BackupsTest, NamesCarryTheDocumentsPathTagAndTheStampAndNothingElseMatches) {
  const fs::path report = Docs / "Report.docx";
  const std::string name = MakeBackupFileName(report, 0);
  EXPECT_TRUE(IsBackupNameOf(name, report));
  EXPECT_TRUE(IsBackupNameOf(name, Docs / "REPORT.DOCX")) << "case is ignored";
  EXPECT_FALSE(IsBackupNameOf(name, Other / "Report.docx")) << "the same name in another folder";
  EXPECT_NE(BackupDocumentTag(report), BackupDocumentTag(Other / "Report.docx"));
  const std::string tagged = "Report [" + BackupDocumentTag(report) + "]";
  // Near misses: no tag or stamp, no tag, a time of three digits, no space before the stamp, and
  // another extension. Trimming deletes what matches, so a loose match here would cost a user's
  // file.
  const std::string others[] = {"Report.docx", "Report 23-12-31 2305.docx", tagged + " 23-12-31 230.docx",
                                tagged + "23-12-31 2305.docx", tagged + " 23-12-31 2305.doc"};
  for (const std::string& other : others) EXPECT_FALSE(IsBackupNameOf(other, report)) << other;
  EXPECT_TRUE(IsBackupNameOf(tagged + " 23-12-31 2305.docx", report));
}

TEST_F(BackupsTest, OneBackupPerIntervalUnlessForced) {
  const fs::path doc = Written(Docs / "a.rtf", "version 1", 0);
  ASSERT_TRUE(CreateBackup(doc, doc, false, Settings, Services));
  EXPECT_EQ(BackupsOf(doc), 1u);
  // Saved again two minutes later: still inside the interval of the newest backup.
  Written(doc, "version 2", 2);
  // The newest backup is from minute 0 and the document from minute 2, less than the interval of
  // 5, so no copy is made. The result is still true, since skipping a backup must not stop the
  // save. The calls run moments apart, so it is the document's write time and not the clock that
  // counts.
  ASSERT_TRUE(CreateBackup(doc, doc, false, Settings, Services));
  EXPECT_EQ(BackupsOf(doc), 1u);
  ASSERT_TRUE(CreateBackup(doc, doc, true, Settings, Services));
  EXPECT_EQ(BackupsOf(doc), 2u) << "a forced backup is made every time";
  Written(doc, "version 3", 20);
  ASSERT_TRUE(CreateBackup(doc, doc, false, Settings, Services));
  // Minute 20 lies 18 minutes after the forced backup. Three backups just reach KeepCount, so
  // trimming takes none of them away and the count shows what was made.
  EXPECT_EQ(BackupsOf(doc), 3u);

  Settings.Enabled = false;
  Written(doc, "version 4", 60);
  EXPECT_TRUE(CreateBackup(doc, doc, false, Settings, Services));
  EXPECT_EQ(BackupsOf(doc), 3u) << "backups off";
}

// Every document's group is trimmed to the count when a backup is made, or the folder would only
// grow until the size question comes; files not named as backups are never touched.
TEST_F(BackupsTest, TrimmingKeepsEveryDocumentToTheCountAndTouchesNothingElse) {
  const fs::path doc = Docs / "Report.rtf";
  const fs::path namesake = Other / "Report.rtf";
  fs::create_directories(Settings.Folder);
  // The stamp argument is in seconds, so 60 * i gives names one minute apart. Write times rise in
  // the same order, which makes the oldest by name also the oldest by time.
  for (int i = 0; i < 4; ++i) {
    Written(Settings.Folder / MakeBackupFileName(doc, 60 * i), "own", i);
    Written(Settings.Folder / MakeBackupFileName(namesake, 60 * i), "namesake", i);
  }
  Written(Settings.Folder / "Report.rtf", "a file the user keeps there", 0);
  Written(Settings.Folder / "Report 23-12-31 2305.rtf", "an old-style name", 0);
  fs::create_directories(Settings.Folder / "mine");
  Written(doc, "current", 100);

  ASSERT_TRUE(CreateBackup(doc, doc, false, Settings, Services));
  // Four old backups and the new one make five, and the two oldest go.
  EXPECT_EQ(BackupsOf(doc), 3u);
  EXPECT_EQ(BackupsOf(namesake), 3u) << "another document's group is trimmed to the count as well";
  EXPECT_FALSE(fs::exists(Settings.Folder / MakeBackupFileName(namesake, 0))) << "its oldest went";
  EXPECT_TRUE(fs::exists(Settings.Folder / "Report.rtf"));
  EXPECT_TRUE(fs::exists(Settings.Folder / "Report 23-12-31 2305.rtf"));
  EXPECT_TRUE(fs::is_directory(Settings.Folder / "mine")) << "an empty folder the program did not make stays";
  EXPECT_FALSE(fs::exists(Settings.Folder / MakeBackupFileName(doc, 0))) << "the oldest went";
}

// A save that comes too soon for a backup of its own still keeps the other groups to the count.
TEST_F(BackupsTest, ASaveInsideTheIntervalStillTrimsTheOtherGroups) {
  const fs::path doc = Docs / "Report.rtf";
  const fs::path namesake = Other / "Report.rtf";
  fs::create_directories(Settings.Folder);
  for (int i = 0; i < 4; ++i) Written(Settings.Folder / MakeBackupFileName(namesake, 60 * i), "namesake", i);
  // The stamp in this name is 0 but the file was written at minute 99, one minute before the
  // document. That no backup follows shows the interval is measured from the backup's write time,
  // not from its name.
  Written(Settings.Folder / MakeBackupFileName(doc, 0), "own", 99);
  Written(doc, "current", 100);
  ASSERT_TRUE(CreateBackup(doc, doc, false, Settings, Services));
  EXPECT_EQ(BackupsOf(doc), 1u) << "too soon for another backup";
  EXPECT_EQ(BackupsOf(namesake), 3u);
}

TEST_F(BackupsTest, ABackupFolderThatIsTheDocumentsOwnFolderLosesNothing) {
  Settings.Folder = Docs;
  Settings.KeepCount = 1;
  const fs::path doc = Docs / "Report.rtf";
  for (int i = 0; i < 3; ++i) Written(Docs / MakeBackupFileName(doc, 60 * i), "own", i);
  Written(doc, "current", 100);
  ASSERT_TRUE(CreateBackup(doc, doc, false, Settings, Services));
  EXPECT_TRUE(fs::exists(doc));
  // Three old backups and the new one all stay although KeepCount is 1: trimming does not run in a
  // folder that holds the document itself.
  EXPECT_EQ(BackupsOf(doc), 4u);
}

TEST_F(BackupsTest, SeparateFoldersAreNamedPerDocumentPathAndEmptyOnesOfTheProgramGo) {
  Settings.SeparateFolders = true;
  const fs::path doc = Written(Docs / "Report.rtf", "mine", 0);
  const fs::path namesake = Written(Other / "Report.rtf", "theirs", 0);
  ASSERT_TRUE(CreateBackup(doc, doc, false, Settings, Services));
  ASSERT_TRUE(CreateBackup(namesake, namesake, false, Settings, Services));
  // The folder name keeps the extension before the tag, unlike a backup's file name, where it
  // comes last. The tag comes from the path, so the two files called Report.rtf get separate
  // folders.
  const fs::path ownFolder = Settings.Folder / ("Report.rtf [" + BackupDocumentTag(doc) + "]");
  EXPECT_TRUE(fs::is_directory(ownFolder));
  EXPECT_EQ(Listing(Settings.Folder).size(), 4u) << "two folders with one backup each";
  // Empties the folder by hand. The next backup, though made for the other document, then clears
  // it away, because its name has the program's own form; the empty folder "mine" in the trimming
  // test has not.
  for (const auto& entry : fs::directory_iterator(ownFolder)) fs::remove(entry.path());
  Written(namesake, "theirs again", 30);
  ASSERT_TRUE(CreateBackup(namesake, namesake, false, Settings, Services));
  EXPECT_FALSE(fs::exists(ownFolder));
}

TEST_F(BackupsTest, TheSizeQuestionRemovesOldBackupsRaisesTheLimitOrCancelsTheSave) {
  Settings.MaxMegabytes = 1;
  // One backup is 409600 bytes. The two old ones hold 819200, and a third would make 1228800, past
  // the limit of one megabyte, so the question has to come.
  const std::string big(400 * 1024, 'x');
  const fs::path older = Docs / "older.rtf";
  fs::create_directories(Settings.Folder);
  const fs::path oldBackups[] = {Written(Settings.Folder / MakeBackupFileName(older, 0), big, 0),
                                 Written(Settings.Folder / MakeBackupFileName(older, 60), big, 1)};
  const fs::path userFile = Written(Settings.Folder / "keep me.bin", big, -5);
  const fs::path doc = Written(Docs / "a.rtf", big, 100);

  // Cancel makes CreateBackup return false, which tells the caller to give up the save, and opens
  // the backup options.
  Boxes.Answers = {ModalResult::Cancel};
  EXPECT_FALSE(CreateBackup(doc, doc, false, Settings, Services));
  EXPECT_EQ(OptionsShown, 1);
  EXPECT_EQ(BackupsOf(doc), 0u);

  Boxes.Answers = {ModalResult::No};
  EXPECT_TRUE(CreateBackup(doc, doc, false, Settings, Services));
  // No makes the backup and raises the limit in the global options. The Settings used here still
  // lead to the question in the next call.
  EXPECT_GT(Options().LoadSave.Backup_MaxAmount, 1);
  EXPECT_EQ(BackupsOf(doc), 1u);

  // Removes the backup just made. Otherwise the unchanged document would fall inside its interval
  // and the third call would end before the size question.
  for (const auto& entry : fs::directory_iterator(Settings.Folder))
    if (IsBackupNameOf(entry.path().filename().string(), doc)) fs::remove(entry.path());
  Boxes.Answers = {ModalResult::Yes};
  EXPECT_TRUE(CreateBackup(doc, doc, false, Settings, Services));
  EXPECT_FALSE(fs::exists(oldBackups[0])) << "the oldest backup made room";
  EXPECT_TRUE(fs::exists(userFile)) << "a file the program did not make is never removed";
  EXPECT_EQ(BackupsOf(doc), 1u);
  EXPECT_EQ(Boxes.Asked.size(), 3u);
}

TEST_F(BackupsTest, AFailedCopyAsksAndLeavesNoPartOfABackup) {
  const fs::path doc = Written(Docs / "a.rtf", std::string(300000, 'y'), 0);
  // A file of 300000 bytes cannot fit in 1000. Retry runs the copy again, it fails again and asks
  // a second time, and Cancel then ends it with false. The empty listing shows that neither
  // attempt left a partial file.
  Files.DiskSpace = 1000;
  Boxes.Answers = {ModalResult::Retry, ModalResult::Cancel};
  EXPECT_FALSE(CreateBackup(doc, doc, false, Settings, Services));
  ASSERT_EQ(Boxes.Asked.size(), 2u);
  EXPECT_NE(Boxes.Asked[0].Text.find("Error creating backup file ("), std::string::npos);
  EXPECT_TRUE(Listing(Settings.Folder).empty());
}

// The backups beyond the count make room for the new one only once it is made: a copy that
// fails (a full disk) leaves the document every backup it had, even the only one.
TEST_F(BackupsTest, AFailedCopyKeepsTheOlderBackups) {
  Settings.KeepCount = 1;
  const fs::path doc = Written(Docs / "a.rtf", std::string(300000, 'y'), 0);
  ASSERT_TRUE(CreateBackup(doc, doc, false, Settings, Services));
  ASSERT_EQ(BackupsOf(doc), 1u);
  const std::vector<std::string> before = Listing(Settings.Folder);
  // Minute 60 is well past the interval, so a copy is really tried; inside it the call would
  // return true without touching the disk.
  Written(doc, std::string(300000, 'z'), 60);
  Files.DiskSpace = 1000;
  Boxes.Answers = {ModalResult::Cancel};
  EXPECT_FALSE(CreateBackup(doc, doc, false, Settings, Services));
  EXPECT_EQ(Listing(Settings.Folder), before);

  // A DiskSpace of -1 lifts the limit, and the same save now goes through.
  Files.DiskSpace = -1;
  ASSERT_TRUE(CreateBackup(doc, doc, false, Settings, Services));
  EXPECT_EQ(BackupsOf(doc), 1u) << "the older one goes once the new one is made";
  EXPECT_NE(Listing(Settings.Folder), before);
  // A second forced backup in the same minute replaces the file of that name and keeps it.
  ASSERT_TRUE(CreateBackup(doc, doc, true, Settings, Services));
  EXPECT_EQ(BackupsOf(doc), 1u);
}

}  // namespace
}  // namespace tessarin::test
