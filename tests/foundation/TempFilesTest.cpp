#include "foundation/TempFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
  const fs::path handedOut = MakeTempFileNameNoTilde(".eml");
  CleanUpTempFiles();
  EXPECT_TRUE(fs::exists(handedOut));
  EXPECT_FALSE(fs::exists(second / "~Tes0.tmp"));
}

TEST_F(TempFilesTest, CleanUpWithoutAFolderMakesNone) {
  CleanUpTempFiles();
  EXPECT_FALSE(fs::exists(Folders.TempRoot()));
}

TEST(NewGuidStringTest, RandomVersionFourWithoutBraces) {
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
