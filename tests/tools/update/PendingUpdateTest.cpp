/*
 * Runs ApplyPendingUpdate on scratch folders that stand for the shared and the user's own ones. If
 * the stamp in HiddenCommon is newer than the one in UserData, the hidden files go to UserData and
 * the files named in newer groups of Update.log go from PublicCommon to UserDocuments. Copying the
 * stamp as well is what marks the update as done, so its place in the order matters.
 */
#include "tools/update/PendingUpdate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "foundation/ScratchFolders.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

void WriteStamp(const fs::path& folder, double stamp) {
  fs::create_directories(folder);
  char bytes[8];
  std::memcpy(bytes, &stamp, 8);
  std::ofstream(folder / "install_stamp", std::ios::binary).write(bytes, 8);
}

// Builds the log line that opens a group: a star, then the eight bytes of the double in memory
// order as hex. On a little-endian machine 1.0 gives "*000000000000f03f".
std::string StampLine(double stamp) {
  unsigned char bytes[8];
  std::memcpy(bytes, &stamp, 8);
  std::string line = "*";
  for (unsigned char b : bytes) {
    static const char* digits = "0123456789abcdef";
    line.push_back(digits[b >> 4]);
    line.push_back(digits[b & 15]);
  }
  return line;
}

void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class PendingUpdateTest : public ::testing::Test {
protected:
  PendingUpdateTest() {
    const fs::path root = Scratch.Path();
    // The values go in by position, so their order must follow the fields of
    // TPendingUpdateFolders. The hidden, public and user folders are not created here; the tests
    // make those they need.
    Folders = {root / "log", root / "hidden", root / "public", root / "user", root / "docs"};
    fs::create_directories(Folders.LogFolder);
    fs::create_directories(Folders.UserDocuments);
  }
  void Log(const std::vector<std::string>& lines) {
    std::ofstream log(Folders.LogFolder / "Update.log");
    // Lines end in CR and LF, so the reader has to drop the CR or no path would match a file.
    for (const std::string& line : lines) log << line << "\r\n";
  }
  TScratchDir Scratch;
  TPendingUpdateFolders Folders;
};

TEST_F(PendingUpdateTest, NewerGroupsAreCopiedIntoTheUsersFolders) {
  WriteStamp(Folders.UserData, 2.0);
  WriteStamp(Folders.HiddenCommon, 3.0);
  Write(Folders.HiddenCommon / "Lists" / "words.txt", "new words");
  const std::string pub = Folders.PublicCommon.string();
  Write(Folders.PublicCommon / "Templates" / "Old.rtf", "old group");
  Write(Folders.PublicCommon / "Templates" / "New.rtf", "new template");
  Write(Folders.PublicCommon / "Templates" / "Mine.rtf", "shipped");
  Write(Folders.UserDocuments / "Templates" / "Mine.rtf", "the user's own");
  // The user's stamp is 2.0, so the group stamped 1.0 is passed over and Old.rtf stays out, while
  // the group stamped 3.0 is copied. The " !" after Mine.rtf forbids overwriting, which keeps the
  // user's own text.
  Log({StampLine(1.0), pub + "/Templates/Old.rtf", "", StampLine(3.0), pub + "/Templates/New.rtf",
       pub + "/Templates/Mine.rtf !"});
  ApplyPendingUpdate(Folders);
  EXPECT_FALSE(fs::exists(Folders.UserDocuments / "Templates" / "Old.rtf"));
  EXPECT_EQ(Read(Folders.UserDocuments / "Templates" / "New.rtf"), "new template");
  EXPECT_EQ(Read(Folders.UserDocuments / "Templates" / "Mine.rtf"), "the user's own");
  EXPECT_EQ(Read(Folders.UserData / "Lists" / "words.txt"), "new words");
  EXPECT_EQ(ReadInstallStamp(Folders.UserData), 3.0);
}

// The program names its folders with a closing separator; the stamp must still go last, so that
// a copy broken off half-way is tried again at the next start.
TEST_F(PendingUpdateTest, TheStampIsCopiedLastAlsoFromAFolderNamedWithItsSeparator) {
  Folders.HiddenCommon = Folders.HiddenCommon.string() + "/";
  Folders.UserData = Folders.UserData.string() + "/";
  WriteStamp(Folders.HiddenCommon, 3.0);
  // Sorted by name, z.txt would follow install_stamp, so a plain alphabetical copy would fail
  // here.
  Write(Folders.HiddenCommon / "z.txt", "last by name");
  const std::vector<fs::path> copied = ApplyPendingUpdate(Folders);
  ASSERT_EQ(copied.size(), 2u);
  EXPECT_EQ(copied.back().filename(), "install_stamp");
  EXPECT_EQ(ReadInstallStamp(Folders.UserData), 3.0);
}

TEST_F(PendingUpdateTest, NothingHappensWithoutANewerStamp) {
  WriteStamp(Folders.UserData, 3.0);
  WriteStamp(Folders.HiddenCommon, 3.0);
  // Both stamps are 3.0, and equal does not count as newer, so this file must stay where it is.
  Write(Folders.HiddenCommon / "a.txt", "x");
  EXPECT_TRUE(ApplyPendingUpdate(Folders).empty());
  EXPECT_FALSE(fs::exists(Folders.UserData / "a.txt"));
}

TEST_F(PendingUpdateTest, TraversalAndProgramsAreRefused) {
  WriteStamp(Folders.HiddenCommon, 5.0);
  const std::string pub = Folders.PublicCommon.string();
  Write(Folders.PublicCommon / "ok.txt", "fine");
  Write(Scratch.Path() / "outside.txt", "outside");
  Write(Folders.PublicCommon / "tool.sh", "#!/bin/sh\n");
  // Each refused file trips a different check: run.txt has a harmless extension but starts with
  // "#!", and exec.dat has plain content but the owner's execute bit. Only ok.txt passes.
  Write(Folders.PublicCommon / "run.txt", "#!/bin/sh\n");
  Write(Folders.PublicCommon / "exec.dat", "data");
  fs::permissions(Folders.PublicCommon / "exec.dat", fs::perms::owner_exec, fs::perm_options::add);
  Write(Folders.HiddenCommon / "setup.exe", "MZ...");
  Log({StampLine(5.0), pub + "/../outside.txt", pub + "/ok.txt", pub + "/tool.sh", pub + "/run.txt", pub + "/exec.dat",
       "/etc/passwd"});
  const std::vector<fs::path> copied = ApplyPendingUpdate(Folders);
  EXPECT_TRUE(fs::exists(Folders.UserDocuments / "ok.txt"));
  for (const char* refused : {"outside.txt", "tool.sh", "run.txt", "exec.dat", "passwd"})
    EXPECT_FALSE(fs::exists(Folders.UserDocuments / refused)) << refused;
  EXPECT_FALSE(fs::exists(Scratch.Path() / "docs" / ".." / "outside.txt.copy"));
  EXPECT_FALSE(fs::exists(Folders.UserData / "setup.exe"));
  // The destination rule on its own.
  EXPECT_EQ(ContainedDestination("/pub", "/pub/a/b.txt", "/home/u"), fs::path("/home/u/a/b.txt"));
  // An empty path means refusal. The ".." has to be resolved before the comparison, since the text
  // itself does begin with "/pub".
  EXPECT_TRUE(ContainedDestination("/pub", "/pub/../etc/x", "/home/u").empty());
  EXPECT_TRUE(ContainedDestination("/pub", "/other/x", "/home/u").empty());
}

TEST(UpdateLogTest, GroupsByStampWithMarkedLines) {
  const std::vector<TUpdateLogEntry> entries =
      NewUpdateLogEntries({StampLine(1.0), "a", "*zz", "b", StampLine(4.0), "c !", "", "d"}, 2.0);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Path, "c");
  EXPECT_FALSE(entries[0].Overwrite);
  EXPECT_EQ(entries[1].Path, "d");
  EXPECT_TRUE(entries[1].Overwrite);
}

}  // namespace
}  // namespace tessarin::test
