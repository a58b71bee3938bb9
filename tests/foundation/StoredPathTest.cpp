/*
 * Checks the short forms in which file paths are stored: "%" stands for the documents folder and
 * "%%" for the drive the program runs from. EncodeStoredPath and DecodeStoredPath run against fake
 * folders and volumes, in portable mode and outside it, and an option and an export mark are
 * tested for their effect on encoding. The last test covers AdjustPortableDrive, which corrects
 * whole paths after the drive has changed its name.
 */
#include "foundation/StoredPath.h"

#include <gtest/gtest.h>

#include "foundation/Errors.h"
#include "foundation/ScratchFolders.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

class TStoredPathOptions final : public IStoredPathOptions {
public:
  bool Keep = false;
  bool KeepProgramDrivePaths() const override { return Keep; }
};

class StoredPathTest : public test::TFakeFoldersTest {};

}  // namespace

// The folder has to match as a whole component: TessarinX begins like Tessarin but is another
// folder, so its path is stored in full.
TEST_F(StoredPathTest, PathsInTheDocumentsFolderAreKeptRelativeToIt) {
  const std::string docs = (Scratch.Path() / "Documents/Tessarin/").string();
  const struct {
    std::string path;
    std::string stored;
  } cases[] = {
      {docs + "Letters/a.rtf", "%Letters/a.rtf"},
      {docs + "a.rtf", "%a.rtf"},
      // Linux file names are case-sensitive: another spelling is another folder.
      {(Scratch.Path() / "documents/tessarin/a.rtf").string(), (Scratch.Path() / "documents/tessarin/a.rtf").string()},
      {(Scratch.Path() / "Documents/TessarinX/a.rtf").string(), (Scratch.Path() / "Documents/TessarinX/a.rtf").string()},
      {"/home/other/a.rtf", "/home/other/a.rtf"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeStoredPath(c.path), c.stored) << c.path;
    EXPECT_EQ(DecodeStoredPath(c.stored), fs::path(c.path)) << c.stored;
  }
}

TEST_F(StoredPathTest, PortableModeKeepsPathsOnTheProgramsDriveRelativeToIt) {
  MakePortable();
  TStoredPathOptions options;
  SetStoredPathOptions(&options);
  // STICK2 in the table merely begins like the name of the stick, so its path stays whole. A path
  // in the program's folder takes "%" although "%%" would fit it too.
  const std::string stick = (Scratch.Path() / "media/STICK").string();
  const struct {
    std::string path;
    std::string stored;
  } cases[] = {
      {stick + "/Docs/a.rtf", "%%/Docs/a.rtf"},
      {stick + "/Tessarin/a.rtf", "%a.rtf"},  // the documents folder is the program's own now
      {stick + "2/Docs/a.rtf", stick + "2/Docs/a.rtf"},
      {"/home/u/a.rtf", "/home/u/a.rtf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeStoredPath(c.path), c.stored) << c.path;
    EXPECT_EQ(DecodeStoredPath(c.stored), fs::path(c.path)) << c.stored;
  }
  options.Keep = true;
  EXPECT_EQ(EncodeStoredPath(stick + "/Docs/a.rtf"), stick + "/Docs/a.rtf");
  // The local options object ends with this test, so the pointer is taken back here; with none
  // set, drive paths are relative again.
  SetStoredPathOptions(nullptr);
  EXPECT_EQ(EncodeStoredPath(stick + "/Docs/a.rtf"), "%%/Docs/a.rtf") << "without the option: its default";
}

TEST_F(StoredPathTest, SettingsHandedToAnotherCopyKeepPathsOnTheProgramsDriveWhole) {
  MakePortable();
  const std::string stick = (Scratch.Path() / "media/STICK").string();
  {
    // A copy installed on the PC has no drive of its own to put in front of "%%".
    TSettingsExportMark exporting;
    // The mark works for as long as it lives, so the drive form is back as soon as the block ends.
    EXPECT_EQ(EncodeStoredPath(stick + "/Docs/a.rtf"), stick + "/Docs/a.rtf");
    EXPECT_EQ(EncodeStoredPath(stick + "/Tessarin/a.rtf"), "%a.rtf") << "the documents travel with the settings";
  }
  EXPECT_EQ(EncodeStoredPath(stick + "/Docs/a.rtf"), "%%/Docs/a.rtf");
}

TEST_F(StoredPathTest, OutsidePortableModeTheDriveFormIsOnlyRead) {
  Folders.AddVolume(Scratch.Path() / "media/STICK", true);
  Folders.AddVolume(Scratch.Path() / "program", false);
  // Installed anew because drive answers are cached and the volumes were added after SetUp.
  SetSystemFolders(&Folders);
  EXPECT_EQ(EncodeStoredPath(Scratch.Path() / "media/STICK/a.rtf"), (Scratch.Path() / "media/STICK/a.rtf").string());
  // "%%" is read as the root of the program's volume, here the program folder, even though that
  // volume is a fixed one.
  EXPECT_EQ(DecodeStoredPath("%%/a.rtf"), Scratch.Path() / "program/a.rtf");
}

TEST_F(StoredPathTest, AdjustPortableDriveFindsFilesOfARenamedStick) {
  MakePortable();
  const fs::path stick = Scratch.Path() / "media/STICK";
  // Only this file exists on the stick, so its path under OLDNAME is moved there while that of
  // b.rtf stays as it was.
  test::WriteText(stick / "Docs/a.rtf", "x");
  fs::path moved = Scratch.Path() / "media/OLDNAME/Docs/a.rtf";
  AdjustPortableDrive(moved);
  EXPECT_EQ(moved, stick / "Docs/a.rtf");
  fs::path missing = Scratch.Path() / "media/OLDNAME/Docs/b.rtf";
  AdjustPortableDrive(missing);
  EXPECT_EQ(missing, Scratch.Path() / "media/OLDNAME/Docs/b.rtf");
  // The stick does hold Docs/a.rtf, but this path never lay beside the stick's mount point, so a
  // matching tail alone must not move it.
  fs::path elsewhere = "/srv/Docs/a.rtf";
  AdjustPortableDrive(elsewhere);
  EXPECT_EQ(elsewhere, fs::path("/srv/Docs/a.rtf"));
}

}  // namespace tessarin
