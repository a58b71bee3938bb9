#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "foundation/ScratchFolders.h"
#include "platform/IFileAccess.h"

namespace tessarin::test {
namespace {

std::unique_ptr<IFile> OpenFile(const std::filesystem::path& file, TFileAccessMode mode, TFileOpenResult& result) {
  return SystemFileAccess().Open(file, mode, result);
}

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
  EXPECT_FALSE(SystemFileAccess().CopyInto(source, target));
  EXPECT_EQ(ReadText(victim), "keep me");
  EXPECT_FALSE(SystemFileAccess().CopyInto(scratch.Path() / "none.txt", victim));
  EXPECT_TRUE(SystemFileAccess().Delete(victim));
  EXPECT_FALSE(std::filesystem::exists(victim));
}

}  // namespace
}  // namespace tessarin::test
