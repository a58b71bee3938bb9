/*
 * Checks the temporary folder of a program run: making it, naming files and folders inside it,
 * clearing it at the end and clearing what dead runs left behind. GetTempFolder makes the folder
 * on first use and then returns the same path until CleanUpTempFiles has run. A lock on the folder
 * marks its run as alive, and that is how a later run decides what it may clear. Fake folders from
 * the fixture keep the tests inside a scratch area.
 */
#include "foundation/TempFiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <set>

#include "foundation/ScratchFolders.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

using test::ReadText;
using test::WriteText;

class TempFilesTest : public test::TFakeFoldersTest {};

}  // namespace

TEST_F(TempFilesTest, TheFolderIsPrivateToThisRun) {
  const fs::path folder = GetTempFolder();
  EXPECT_EQ(folder, GetTempFolder());
  // The path ends in a slash, so the first parent_path strips just that and the second one goes up
  // a level.
  EXPECT_EQ(folder.parent_path().parent_path(), Folders.TempRoot());
  EXPECT_TRUE(folder.string().ends_with("/"));
  struct stat info{};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(TempFilesTest, PortableModeKeepsTheFolderBesideTheProgram) {
  MakePortable();
  EXPECT_EQ(GetTempFolder().parent_path().parent_path(), Scratch.Path() / "media/STICK/Tessarin/Temp");
}

TEST_F(TempFilesTest, NamesCountUpAndSkipWhatExists) {
  const fs::path folder = GetTempFolder();
  // File names share one counter whatever their ending or tilde: 0 and 1 are used here, 2 is taken
  // by the file written below, and 3 and 4 follow. Folders count separately and start at 0 again.
  EXPECT_EQ(MakeTempFileName(".tmp"), folder / "~Tes0.tmp");
  EXPECT_EQ(MakeTempFileName(".tmp"), folder / "~Tes1.tmp");
  WriteText(folder / "~Tes2.rtf", "taken");
  EXPECT_EQ(MakeTempFileNameOfKind(2), folder / "~Tes3.rtf");
  EXPECT_EQ(MakeTempFileNameNoTilde(".bmp"), folder / "Tes4.bmp");
  EXPECT_EQ(ReadText(folder / "~Tes2.rtf"), "taken");
  EXPECT_TRUE(fs::exists(folder / "~Tes0.tmp")) << "the name is reserved by creating the file";
  EXPECT_EQ(MakeTempFolder(), folder / "~Tes0");
  EXPECT_EQ(MakeTempFolder(), folder / "~Tes1");
  EXPECT_THROW(MakeTempFileNameOfKind(4), std::invalid_argument);
}

TEST_F(TempFilesTest, AFirstNameThatExistsGivesTheNext) {
  const fs::path folder = GetTempFolder();
  WriteText(folder / "~Tes0.tmp", "");
  EXPECT_EQ(MakeTempFileName(".tmp"), folder / "~Tes1.tmp");
}

// A link planted at the next name must not make the program write through it.
TEST_F(TempFilesTest, NeverCreatesThroughALink) {
  const fs::path folder = GetTempFolder();
  WriteText(Scratch.Path() / "victim", "precious");
  // The link occupies the name, so creation has to fail there and move on to number 1. Opening
  // through it would empty the file it points to.
  fs::create_symlink(Scratch.Path() / "victim", folder / "~Tes0.tmp");
  EXPECT_EQ(MakeTempFileName(".tmp"), folder / "~Tes1.tmp");
  EXPECT_EQ(ReadText(Scratch.Path() / "victim"), "precious");
}

TEST_F(TempFilesTest, CleanUpRemovesWhatTheProgramMadeAndThenTheFolder) {
  const fs::path folder = GetTempFolder();
  const fs::path file = MakeTempFileName(".tmp");
  const fs::path sub = MakeTempFolder();
  WriteText(sub / "inner/x.xml", "x");
  WriteText(folder / "Tessarin Word Processor Setup.exe", "x");
  CleanUpTempFiles();
  EXPECT_FALSE(fs::exists(folder));

  const fs::path second = GetTempFolder();
  EXPECT_NE(second, folder);
  MakeTempFileName(".tmp");
  // A name without the tilde is for a file handed to another program, so clean-up leaves it, and
  // the folder around it, in place.
  const fs::path handedOut = MakeTempFileNameNoTilde(".eml");
  CleanUpTempFiles();
  EXPECT_TRUE(fs::exists(handedOut));
  EXPECT_FALSE(fs::exists(second / "~Tes0.tmp"));
}

// Clean-up must not ask for the folder in a way that first creates it.
TEST_F(TempFilesTest, CleanUpWithoutAFolderMakesNone) {
  CleanUpTempFiles();
  EXPECT_FALSE(fs::exists(Folders.TempRoot()));
}

// Runs that crashed leave their folders behind; a later run clears them, but never touches the
// folder of a run that is alive, nor one that a run is just making.
TEST_F(TempFilesTest, AFolderLeftByARunThatDiedIsClearedWhenTheNextRunMakesItsOwn) {
  const fs::path root = Folders.TempRoot();
  const auto runFolder = [&](const std::string& name, bool old) {
    const fs::path folder = root / name;
    fs::create_directories(folder);
    // Access for the owner alone is part of what marks a run folder; the stranger folder below
    // lacks it and is left untouched.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    WriteText(folder / "~Tes3.tmp", "scratch");
    WriteText(folder / "~Tes0/inner/part.xml", "x");
    // The time is set last, because adding entries to a folder renews its modification time. The
    // same goes for the crashed folder, which gets two more files below and is then set back
    // again.
    if (old) fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::hours(2));
    return folder;
  };
  const fs::path crashed = runFolder("Tessarin-crash1", true);
  WriteText(crashed / "~Tes4.tsq", "safe copy");
  WriteText(crashed / "Tes5.eml", "handed to the mail program");
  fs::last_write_time(crashed, fs::file_time_type::clock::now() - std::chrono::hours(2));
  const fs::path emptied = runFolder("Tessarin-crash2", true);
  const fs::path alive = runFolder("Tessarin-alive1", true);
  const fs::path starting = runFolder("Tessarin-start1", false);
  const fs::path stranger = root / "Tessarin-other1";
  WriteText(stranger / "~Tes1.tmp", "not a run folder: others may enter it");
  fs::last_write_time(stranger, fs::file_time_type::clock::now() - std::chrono::hours(2));
  // Another run holds its folder the way this one does.
  const int held = ::open(alive.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  // The lock must be held while GetTempFolder runs, since that call does the clearing. An flock
  // lock belongs to the open file description, so it blocks a second open even within this
  // process.
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

  const fs::path own = GetTempFolder();
  ::close(held);

  EXPECT_FALSE(fs::exists(crashed / "~Tes3.tmp"));
  EXPECT_FALSE(fs::exists(crashed / "~Tes0"));
  EXPECT_EQ(ReadText(crashed / "~Tes4.tsq"), "safe copy") << "kept for the restore";
  EXPECT_TRUE(fs::exists(crashed / "Tes5.eml"));
  EXPECT_FALSE(fs::exists(emptied)) << "nothing left: the folder goes too";
  for (const fs::path& kept : {alive, starting})
    EXPECT_TRUE(fs::exists(kept / "~Tes3.tmp") && fs::exists(kept / "~Tes0/inner/part.xml")) << kept;
  EXPECT_TRUE(fs::exists(stranger / "~Tes1.tmp"));

  // This run's own folder is held: the next run leaves it alone, however old it looks.
  WriteText(own / "~Tes9.tmp", "mine");
  // Taking the parent path strips the trailing slash, so this is the run's own folder and not the
  // one above it.
  fs::last_write_time(own.parent_path(), fs::file_time_type::clock::now() - std::chrono::hours(2));
  const int probe = ::open(own.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  // The attempt has to fail although it comes from the same process, because the run holds its
  // lock through a separate open.
  EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);
  ::close(probe);
}

TEST(NewGuidStringTest, RandomVersionFourWithoutBraces) {
  // The fixed 4 is the version digit, and 8, 9, A or B opens the next group as the variant of a
  // random GUID.
  const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    const std::string guid = NewGuidString();
    EXPECT_TRUE(std::regex_match(guid, form)) << guid;
    seen.insert(guid);
  }
  EXPECT_EQ(seen.size(), 20u);
}

}  // namespace tessarin
