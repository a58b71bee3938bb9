/*
 * Checks how the program is copied between a PC and a removable drive. A typed destination is
 * first normalised onto a drive, then BuildInstallList pairs sources with destinations, and
 * CopyInstallEntry carries out one pair at a time. Sources() and Destinations() run in parallel,
 * so the same index in both is one copy. The list tests build real folders in a scratch directory
 * and look at what arrives on disk.
 */
#include "tools/portable/InstallCopy.h"

#include <gtest/gtest.h>

#include <fstream>

#include "foundation/ScratchFolders.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

// The cases below choose drives by their index here. Paths on the stick also begin with "/", so
// the longest matching root has to decide which drive a path is on.
const std::vector<TInstallDrive> Drives = {
    {"/", false, "System"}, {"/home", false, "Home"}, {"/media/u/STICK", true, "STICK"}, {"/media/u/DISK", true, "DISK"}};

TEST(InstallDestinationTest, PathsAreNormalisedOntoTheChosenDrive) {
  struct TCase {
    const char* Typed;
    size_t Chosen;
    TInstallDirection Direction;
    const char* Expected;
  };
  const auto R = TInstallDirection::ToRemovable;
  const auto P = TInstallDirection::ToPC;
  // A bare drive root or the programs folder gets "Tessarin" added, and "/OPT/" is recognised in
  // any letter case but keeps its typed spelling. A path on a drive of the wrong kind keeps its
  // part below the root: /home/ann/x becomes ann/x on the stick. The last case resolves to
  // /media/etc, which is on the "/" drive, so media/etc is moved onto the stick.
  const TCase cases[] = {
      {"  Apps/Word  ", 2, R, "/media/u/STICK/Apps/Word"},   // no drive: on the chosen one
      {"/media/u/STICK/", 2, R, "/media/u/STICK/Tessarin"},  // a drive root
      {"/media/u/DISK/Tools/", 2, R, "/media/u/DISK/Tools"}, // another removable drive stays
      {"/home/ann/x", 2, R, "/media/u/STICK/ann/x"},         // a fixed drive moves to the chosen one
      {"/media/u/STICK/x", 1, P, "/home/x"},                 // and the other way
      {"/opt", 0, P, "/opt/Tessarin"},                        // the programs folder
      {"/OPT/", 0, P, "/OPT/Tessarin"},
      {"../../etc", 2, R, "/media/u/STICK/media/etc"},      // cannot climb off the drive
  };
  for (const TCase& c : cases)
    EXPECT_EQ(NormaliseInstallDestination(c.Typed, Drives[c.Chosen], Drives, c.Direction, "/opt"), fs::path(c.Expected)) << c.Typed;
  EXPECT_EQ(OfferedDrives(Drives, R).size(), 2u);
  EXPECT_EQ(OfferedDrives(Drives, P).front().Name, "System");
  EXPECT_EQ(DriveOf(Drives, "/media/u/STICK/a")->Name, "STICK");
}

class InstallListTest : public ::testing::Test {
protected:
  void Touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    // Each file holds its own name as its contents.
    std::ofstream(file) << file.filename().string();
  }
  TScratchDir Scratch;
};

TEST_F(InstallListTest, ToThePCLeavesThePortableFilesBehind) {
  // On the stick the program and the user's documents share one folder. Copying to the PC has to
  // separate them, and leaves out the settings, the licence and the .tmp file.
  const fs::path program = Scratch.Path() / "stick" / "Tessarin";
  for (const char* name : {"tessarin", "Tessarin.ini", "Hyphenation.dat", "License.txt", "work.tmp", "Notes.rtf"})
    Touch(program / name);
  Touch(program / "Templates" / "Normal.rtf");
  fs::create_directories(program / "Empty");
  TInstallSources sources;
  sources.ProgramFolder = program;
  sources.PCDocuments = Scratch.Path() / "docs" / "Tessarin";
  const fs::path install = Scratch.Path() / "opt" / "Tessarin";
  const TInstallCopyList list = BuildInstallList(TInstallDirection::ToPC, sources, install);
  std::vector<std::string> destinations;
  for (const fs::path& destination : list.Destinations()) destinations.push_back(destination.lexically_relative(Scratch.Path()).string());
  // The order is checked too: documents first, then the program. The slash at the end of Empty
  // marks an entry for a folder, without which an empty folder would be lost.
  EXPECT_EQ(destinations, (std::vector<std::string>{"docs/Tessarin/Empty/", "docs/Tessarin/Notes.rtf",
                                                    "docs/Tessarin/Templates/Normal.rtf", "opt/Tessarin/tessarin",
                                                    "opt/Tessarin/Hyphenation.dat"}));
  // The test makes neither of the destination folders itself, so they have to come into being
  // along with the copies.
  for (size_t i = 0; i < list.Count(); ++i) EXPECT_TRUE(CopyInstallEntry(list.Sources()[i], list.Destinations()[i]));
  EXPECT_TRUE(fs::is_directory(Scratch.Path() / "docs" / "Tessarin" / "Empty"));
  EXPECT_TRUE(fs::exists(install / "tessarin"));
  EXPECT_FALSE(fs::exists(Scratch.Path() / "docs" / "Tessarin" / "License.txt"));
}

TEST_F(InstallListTest, ToARemovableDriveTakesTheProgramTheDocumentsAndTheSettings) {
  const fs::path program = Scratch.Path() / "prog";
  Touch(program / "tessarin");
  Touch(program / "License.txt");
  Touch(Scratch.Path() / "home" / "Docs" / "Letter.rtf");
  Touch(Scratch.Path() / "settings.tmp");
  // A link out of the documents folder. Following it would pull the contents of /etc into the
  // copy; the count of five below shows that it adds nothing.
  fs::create_symlink("/etc", Scratch.Path() / "home" / "Docs" / "link");
  TInstallSources sources{program, Scratch.Path() / "home" / "Docs", {}, Scratch.Path() / "settings.tmp"};
  const fs::path install = Scratch.Path() / "stick" / "Tessarin";
  const TInstallCopyList list = BuildInstallList(TInstallDirection::ToRemovable, sources, install);
  ASSERT_EQ(list.Count(), 5u);
  EXPECT_EQ(list.Destinations()[3], install / "Letter.rtf");
  // The settings are read from settings.tmp but arrive under the name the portable program uses.
  EXPECT_EQ(list.Destinations()[4], install / "Tessarin.ini");
  // Hyphenation.dat is missing: skipped, not a failure.
  for (size_t i = 0; i < list.Count(); ++i) EXPECT_TRUE(CopyInstallEntry(list.Sources()[i], list.Destinations()[i]));
  EXPECT_TRUE(fs::exists(install / "Tessarin.ini"));
  EXPECT_FALSE(fs::exists(install / "Hyphenation.dat"));
}

TEST_F(InstallListTest, TheDataThatTheProgramReadsBesideItselfTravelsWithIt) {
  const fs::path stick = Scratch.Path() / "stick" / "Tessarin";
  // Four of these are data files of the program although some look like documents; only
  // Templates/Mine.rtf belongs to the user.
  for (const char* name : {"tessarin", "Basic.ksm", "wordlists/ORDINALS_9.txt", "_MENU/MAINMENU.bin", "DOCTEMPLATE/NORMAL.rtf",
                           "Templates/Mine.rtf"})
    Touch(stick / name);
  TInstallSources portable;
  portable.ProgramFolder = stick;
  portable.PCDocuments = Scratch.Path() / "docs" / "Tessarin";
  const fs::path opt = Scratch.Path() / "opt" / "Tessarin";
  TInstallCopyList list = BuildInstallList(TInstallDirection::ToPC, portable, opt);
  // This stops at the first failure, because the second half copies from the folders filled here.
  for (size_t i = 0; i < list.Count(); ++i) ASSERT_TRUE(CopyInstallEntry(list.Sources()[i], list.Destinations()[i]));
  // Each file is looked for in both places, since a data file put among the documents would leave
  // the installed program without it.
  for (const char* name : {"Basic.ksm", "wordlists/ORDINALS_9.txt", "_MENU/MAINMENU.bin", "DOCTEMPLATE/NORMAL.rtf"}) {
    EXPECT_TRUE(fs::exists(opt / name)) << name << " beside the installed program";
    EXPECT_FALSE(fs::exists(portable.PCDocuments / name)) << name << " among the documents";
  }
  EXPECT_TRUE(fs::exists(portable.PCDocuments / "Templates" / "Mine.rtf"));

  // The way back: the installed program and the PC's documents are now two separate sources that
  // must end up in one folder on a new stick.
  TInstallSources installed;
  installed.ProgramFolder = opt;
  installed.UserDocuments = portable.PCDocuments;
  const fs::path stick2 = Scratch.Path() / "stick2" / "Tessarin";
  list = BuildInstallList(TInstallDirection::ToRemovable, installed, stick2);
  for (size_t i = 0; i < list.Count(); ++i) ASSERT_TRUE(CopyInstallEntry(list.Sources()[i], list.Destinations()[i]));
  for (const char* name : {"tessarin", "Basic.ksm", "wordlists/ORDINALS_9.txt", "_MENU/MAINMENU.bin", "DOCTEMPLATE/NORMAL.rtf",
                           "Templates/Mine.rtf"})
    EXPECT_TRUE(fs::exists(stick2 / name)) << name << " in the portable copy";
}

// The log line gets its "File Copy: " prefix from the function, so a path already logged has to be
// recognised behind that prefix. A new path goes to the end.
TEST(InstallLogTest, EachCopyIsLoggedOnce) {
  std::vector<std::string> log = {"File Copy: /opt/Tessarin/tessarin"};
  AddInstallLogEntry(log, "/opt/Tessarin/tessarin");
  AddInstallLogEntry(log, "/opt/Tessarin/Hyphenation.dat");
  EXPECT_EQ(log, (std::vector<std::string>{"File Copy: /opt/Tessarin/tessarin", "File Copy: /opt/Tessarin/Hyphenation.dat"}));
}

}  // namespace
}  // namespace tessarin::test
