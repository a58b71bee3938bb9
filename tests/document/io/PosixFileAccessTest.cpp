/*
 * Runs the system's file access on real files in a scratch folder: opening under share rules,
 * reading at positions, copying, deleting and saving by replacement. An open file holds its share
 * until its object is destroyed, so blocks mark how long each holder lives. A save takes three
 * steps: CreateReplacement makes a temporary file in the target's folder, Write fills it and
 * Commit puts it in the target's place.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "foundation/ScratchFolders.h"
#include "platform/IFileAccess.h"

namespace tessarin::test {
namespace {

// Null means the file was not opened, with the reason in result.
std::unique_ptr<IFile> OpenFile(const std::filesystem::path& file, TFileAccessMode mode, TFileOpenResult& result) {
  return SystemFileAccess().Open(file, mode, result);
}

// Holder and newcomer are in one process, where plain POSIX record locks would not conflict, so
// the share has to work between two opens of the same program.
TEST(PosixFileAccessTest, SharingFollowsTheHoldersModes) {
  TScratchDir scratch;
  const auto file = scratch.Path() / "doc.rtf";
  WriteText(file, "0123456789");
  TFileOpenResult result = TFileOpenResult::Failed;
  {
    auto writer = OpenFile(file, TFileAccessMode::ReadWrite, result);
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer->Size(), 10);
    EXPECT_FALSE(OpenFile(file, TFileAccessMode::ReadWrite, result));
    EXPECT_EQ(result, TFileOpenResult::SharingViolation);
    EXPECT_FALSE(OpenFile(file, TFileAccessMode::Read, result));
    EXPECT_EQ(result, TFileOpenResult::SharingViolation);
    // Another program may still read it, as copies do.
    const auto copy = scratch.Path() / "copy.tmp";
    WriteText(copy, "");
    EXPECT_TRUE(SystemFileAccess().CopyInto(file, copy));
    EXPECT_EQ(ReadText(copy), "0123456789");
  }
  {
    auto reader = OpenFile(file, TFileAccessMode::Read, result);
    ASSERT_TRUE(reader);
    auto second = OpenFile(file, TFileAccessMode::Read, result);
    EXPECT_TRUE(second) << "readers share";
    EXPECT_FALSE(OpenFile(file, TFileAccessMode::ReadWrite, result));
    EXPECT_EQ(result, TFileOpenResult::SharingViolation);
  }
  EXPECT_TRUE(OpenFile(file, TFileAccessMode::ReadWrite, result)) << "closing gives the share up";
}

TEST(PosixFileAccessTest, ReadsAtPositionsAndReportsMissingFiles) {
  TScratchDir scratch;
  const auto file = scratch.Path() / "doc.txt";
  WriteText(file, "0123456789");
  TFileOpenResult result = TFileOpenResult::Failed;
  auto opened = OpenFile(file, TFileAccessMode::Read, result);
  ASSERT_TRUE(opened);
  char buffer[8] = {};
  // Four of the ten bytes lie from position 6 on, so a request for 8 is cut to 4. Past the end the
  // count is 0, and a negative position is an error, -1.
  EXPECT_EQ(opened->ReadAt(6, buffer, 8), 4);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(opened->ReadAt(20, buffer, 8), 0);
  EXPECT_EQ(opened->ReadAt(-1, buffer, 8), -1);

  EXPECT_FALSE(OpenFile(scratch.Path() / "none.txt", TFileAccessMode::Read, result));
  EXPECT_EQ(result, TFileOpenResult::NotFound);
  EXPECT_FALSE(OpenFile(scratch.Path(), TFileAccessMode::Read, result)) << "a folder is no document";
}

TEST(PosixFileAccessTest, CopyNeverFollowsALinkAtTheTarget) {
  TScratchDir scratch;
  const auto source = scratch.Path() / "doc.txt";
  const auto victim = scratch.Path() / "victim.txt";
  const auto target = scratch.Path() / "copy.tmp";
  WriteText(source, "document");
  WriteText(victim, "keep me");
  std::filesystem::create_symlink(victim, target);
  // Followed, the link would have put "document" into victim.txt.
  EXPECT_FALSE(SystemFileAccess().CopyInto(source, target));
  EXPECT_EQ(ReadText(victim), "keep me");
  EXPECT_FALSE(SystemFileAccess().CopyInto(scratch.Path() / "none.txt", victim));
  EXPECT_TRUE(SystemFileAccess().Delete(victim));
  EXPECT_FALSE(std::filesystem::exists(victim));
}

// lstat looks at a link itself and not at what it names; 07777 drops the file type, so 0100640
// reads as 0640.
mode_t ModeOf(const std::filesystem::path& file) {
  struct stat info {};
  EXPECT_EQ(::lstat(file.c_str(), &info), 0) << file;
  return info.st_mode & 07777;
}

// The replacement is the only other file in the folder while a save runs.
std::filesystem::path TheReplacement(const std::filesystem::path& folder) {
  // Matches the start of the temporary name; an empty path means no replacement was found.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().rfind(".~tes", 0) == 0) return entry.path();
  return {};
}

TEST(PosixFileAccessTest, ReplacementIsPrivateUntilItTakesTheTargetsModeAtCommit) {
  TScratchDir scratch;
  const auto target = scratch.Path() / "private.rtf";
  WriteText(target, "old");
  ::chmod(target.c_str(), 0640);
  TFileOpenResult result{};
  auto replacement = SystemFileAccess().CreateReplacement(target, result);
  ASSERT_TRUE(replacement);
  ASSERT_TRUE(replacement->Write("new", 3));
  const auto temporary = TheReplacement(scratch.Path());
  ASSERT_FALSE(temporary.empty());
  EXPECT_EQ(ModeOf(temporary), mode_t(0600)) << "nobody else may open the new content";
  ASSERT_TRUE(replacement->Commit());
  EXPECT_EQ(ReadText(target), "new");
  EXPECT_EQ(ModeOf(target), mode_t(0640));

  // A new file gets what creating it plainly would give.
  const mode_t mask = ::umask(022);
  const auto fresh = scratch.Path() / "fresh.rtf";
  auto created = SystemFileAccess().CreateReplacement(fresh, result);
  ASSERT_TRUE(created);
  // Nothing was written; Commit still has to succeed.
  ASSERT_TRUE(created->Commit());
  EXPECT_EQ(ModeOf(fresh), mode_t(0644));
  ::umask(mask);
}

TEST(PosixFileAccessTest, SavingThroughALinkWritesTheFileItNames) {
  TScratchDir scratch;
  const auto folder = scratch.Path() / "real";
  std::filesystem::create_directory(folder);
  const struct {
    const char* name;
    bool targetExists;
  } cases[] = {{"existing", true}, {"dangling", false}};
  // In the dangling case the named file does not exist yet and has to appear in the folder the
  // link points to.
  for (const auto& c : cases) {
    const auto named = folder / (std::string(c.name) + ".rtf");
    const auto link = scratch.Path() / (std::string(c.name) + "-link.rtf");
    if (c.targetExists) WriteText(named, "old");
    // A relative link, resolved from the link's own folder.
    std::filesystem::create_symlink(std::filesystem::path("real") / named.filename(), link);
    TFileOpenResult result{};
    auto replacement = SystemFileAccess().CreateReplacement(link, result);
    ASSERT_TRUE(replacement) << c.name;
    ASSERT_TRUE(replacement->Write("new", 3));
    ASSERT_TRUE(replacement->Commit()) << c.name;
    // Replacing the link itself would turn it into a plain file and leave the file it names
    // unchanged.
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.name << ": the link stays a link";
    EXPECT_EQ(ReadText(named), "new") << c.name;
  }

  // Links that go round in a circle name no file.
  const auto a = scratch.Path() / "a.rtf";
  const auto b = scratch.Path() / "b.rtf";
  std::filesystem::create_symlink(b, a);
  std::filesystem::create_symlink(a, b);
  TFileOpenResult result{};
  // Following the links has to give up instead of going on without end.
  EXPECT_FALSE(SystemFileAccess().CreateReplacement(a, result));
  EXPECT_TRUE(std::filesystem::is_symlink(a));
}

}  // namespace
}  // namespace tessarin::test
