// Taking document types over for the desktop and giving them back, in scratch XDG folders, and
// the uninstaller's plan.
#include "platform/FileAssociations.h"

#include <gtest/gtest.h>

#include "foundation/ScratchFolders.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

// Each test works on its own scratch folders, so the associations of the user running the tests
// stay untouched. Scratch is declared before Folders and so outlives it on destruction.
class FileAssociationsTest : public ::testing::Test {
protected:
  // The program path holds a space on purpose, so that the Exec line has to quote it.
  // RefreshCaches is replaced by a counter, which captures this and therefore lives only as long
  // as the fixture.
  FileAssociationsTest() {
    Folders.DataHome = Scratch.Path() / "data";
    Folders.ConfigHome = Scratch.Path() / "config";
    Folders.Program = "/opt/my apps/tessarin";
    Folders.RefreshCaches = [this](const TAssociationFolders&) { ++Refreshes; };
  }
  // The list is read afresh at each call, so an expectation sees what the last operation wrote.
  std::string MimeApps() const { return ReadText(Folders.ConfigHome / "mimeapps.list"); }
  TScratchDir Scratch;
  TAssociationFolders Folders;
  int Refreshes = 0;
};

// On the second call the default already is tessarin.desktop. Were that recorded as the earlier
// default, dissociating would give the type back to the program itself instead of to
// writer.desktop.
TEST_F(FileAssociationsTest, AssociatingTwiceKeepsTheFirstEarlierDefaultAndDissociatingGivesItBack) {
  // Only application/rtf has an earlier default here and text/rtf has none, so one extension
  // covers both ways back: a line restored and a line removed. The other section must come through
  // unchanged.
  WriteText(Folders.ConfigHome / "mimeapps.list", "[Added Associations]\ntext/plain=gedit.desktop;\n\n"
                                                  "[Default Applications]\napplication/rtf=writer.desktop\n");
  // The leading dot and the case do not count: ".RTF" and "rtf" are one extension, and the list
  // below holds a single entry.
  ASSERT_TRUE(AssociateExtension(Folders, ".RTF"));
  ASSERT_TRUE(AssociateExtension(Folders, "rtf"));
  EXPECT_EQ(AssociatedExtensions(Folders), std::vector<std::string>{"rtf"});
  EXPECT_NE(MimeApps().find("application/rtf=tessarin.desktop;"), std::string::npos);
  EXPECT_NE(MimeApps().find("text/rtf=tessarin.desktop;"), std::string::npos);
  EXPECT_NE(MimeApps().find("text/plain=gedit.desktop;"), std::string::npos) << "other lines stay";
  const std::string entry = ReadText(Folders.DataHome / "applications" / "tessarin.desktop");
  // Without the quotes the space in the path would split the command in two. %F stands for the
  // list of files to open.
  EXPECT_NE(entry.find("Exec=\"/opt/my apps/tessarin\" %F"), std::string::npos);
  EXPECT_NE(entry.find("MimeType=application/rtf;text/rtf;"), std::string::npos);
  EXPECT_EQ(Refreshes, 2);

  ASSERT_TRUE(UnassociateExtension(Folders, "rtf"));
  EXPECT_NE(MimeApps().find("application/rtf=writer.desktop"), std::string::npos);
  EXPECT_EQ(MimeApps().find("text/rtf="), std::string::npos) << "no earlier default: the line goes";
  EXPECT_TRUE(AssociatedExtensions(Folders).empty());
  // With the last extension gone the desktop entry serves nothing, so it is removed too.
  EXPECT_FALSE(fs::exists(Folders.DataHome / "applications" / "tessarin.desktop"));
}

// Dissociating may undo only lines that still name this program; a default chosen in the meantime
// belongs to the user.
TEST_F(FileAssociationsTest, AnotherProgramThatTookTheTypeOverKeepsIt) {
  ASSERT_TRUE(AssociateExtension(Folders, "cod"));
  // The type of this extension is the program's own, so a glob has to tie *.cod to it before a
  // default for the type can take effect.
  EXPECT_NE(ReadText(Folders.DataHome / "mime" / "packages" / "tessarin.xml").find("<glob pattern=\"*.cod\"/>"),
            std::string::npos);
  std::string apps = MimeApps();
  // 17 is the length of "tessarin.desktop;". If the entry were not in the list, find would give
  // npos and replace would throw, ending the test here.
  apps.replace(apps.find("tessarin.desktop;"), 17, "other.desktop;");
  WriteText(Folders.ConfigHome / "mimeapps.list", apps);
  // The record of the extension stays until it is dissociated, and the list shows what the
  // record holds.
  EXPECT_EQ(AssociatedExtensions(Folders), std::vector<std::string>{"cod"});
  // Dissociating succeeds even though the default is left with the other program; the record and
  // the desktop entry go all the same.
  ASSERT_TRUE(UnassociateExtension(Folders, "cod"));
  EXPECT_NE(MimeApps().find("application/x-tessarin-encrypted=other.desktop;"), std::string::npos);
  EXPECT_TRUE(AssociatedExtensions(Folders).empty());
  EXPECT_FALSE(fs::exists(Folders.DataHome / "applications" / "tessarin.desktop"));
}

TEST_F(FileAssociationsTest, TheSwitchNamesExtensionsJoinedByUnderscoresOrAllThree) {
  AssociateFromSwitch(Folders, "rtf_cod");
  // The list comes back in alphabetical order, not in the order of the switch, which named rtf
  // first.
  EXPECT_EQ(AssociatedExtensions(Folders), (std::vector<std::string>{"cod", "rtf"}));
  // Everything is given back first, so the three extensions expected below come from the second
  // switch alone.
  UnassociateAll(Folders);
  EXPECT_TRUE(AssociatedExtensions(Folders).empty());
  AssociateFromSwitch(Folders, "");
  EXPECT_EQ(AssociatedExtensions(Folders), (std::vector<std::string>{"cod", "rtf", "tdpr"}));
  EXPECT_EQ(NormalizeExtension("x"), "");
  EXPECT_EQ(NormalizeExtension("../x"), "") << "an extension becomes part of a pattern: no path characters";
  EXPECT_EQ(MimeTypesOfExtension("abc"), std::vector<std::string>{"application/x-tessarin-abc"});
}

TEST_F(FileAssociationsTest, AnExtensionTheSystemTypesKeepsItsTypeAndGetsNoneOfOurOwn) {
  Folders.SystemDataDirs = {Scratch.Path() / "system"};
  // A line reads weight:type:pattern. The patterns *.abcd and *.abc.bak begin like the wanted one
  // but belong to other names; only *.abc answers for the extension, which is asked for as "ABC".
  WriteText(Scratch.Path() / "system" / "mime" / "globs2",
            "# glob weights\n50:text/x-abcnote:*.abc\n50:text/x-other:*.abcd\n40:text/x-abcnote:*.abc.bak\n");
  ASSERT_TRUE(AssociateExtension(Folders, "ABC"));
  EXPECT_NE(MimeApps().find("text/x-abcnote=tessarin.desktop;"), std::string::npos) << MimeApps();
  EXPECT_EQ(MimeApps().find("x-tessarin-abc"), std::string::npos) << MimeApps();
  // The package file only declares types of the program's own, so none is written while the
  // system's type is used.
  EXPECT_FALSE(fs::exists(Folders.DataHome / "mime" / "packages" / "tessarin.xml"));
  // An extension nobody types still gets a type of the program's own.
  ASSERT_TRUE(AssociateExtension(Folders, "xyz"));
  EXPECT_NE(MimeApps().find("application/x-tessarin-xyz=tessarin.desktop;"), std::string::npos);
}

// Replacing the list by renaming a new file over it would turn the link into a plain file and
// leave the target with old contents.
TEST_F(FileAssociationsTest, AMimeAppsListThatIsALinkStaysALinkAndItsTargetIsWritten) {
  const fs::path target = Scratch.Path() / "dotfiles" / "mimeapps.list";
  WriteText(target, "[Default Applications]\napplication/rtf=writer.desktop\n");
  // create_symlink makes no parent folders, so the configuration folder must exist first.
  fs::create_directories(Folders.ConfigHome);
  fs::create_symlink(target, Folders.ConfigHome / "mimeapps.list");
  ASSERT_TRUE(AssociateExtension(Folders, "rtf"));
  EXPECT_TRUE(fs::is_symlink(Folders.ConfigHome / "mimeapps.list"));
  // Reading the target rather than the link shows that the text arrived in the linked file.
  EXPECT_NE(ReadText(target).find("application/rtf=tessarin.desktop;"), std::string::npos);
  ASSERT_TRUE(UnassociateExtension(Folders, "rtf"));
  EXPECT_TRUE(fs::is_symlink(Folders.ConfigHome / "mimeapps.list"));
  EXPECT_NE(ReadText(target).find("application/rtf=writer.desktop"), std::string::npos);
}

TEST(UninstallPlanTest, OnlyRealPathsInsideTheInstallationAreRemovedLastFirst) {
  TScratchDir scratch;
  const fs::path root = scratch.Path() / "app";
  WriteText(root / "bin" / "tessarin", "x");
  WriteText(root / "README", "x");
  WriteText(scratch.Path() / "outside.txt", "keep");
  fs::create_symlink(scratch.Path() / "outside.txt", root / "link.txt");
  // The first three entries are to be removed, the other four are not: a file outside, a link that
  // leads outside, a path that starts with the root but climbs out through bin/../.., and the root
  // of the file system.
  const std::string log = "Made Dir: " + (root / "bin").string() + "\nFile Copy: " + (root / "bin" / "tessarin").string() +
                          "\nFile Copy: " + (root / "README").string() + "\nFile Copy: " +
                          (scratch.Path() / "outside.txt").string() + "\nFile Copy: " + (root / "link.txt").string() +
                          "\nFile Copy: " + (root / "bin" / ".." / ".." / "outside.txt").string() + "\nMade Dir: /\n";
  // A folder is logged before its contents, so walking the log backwards empties it before its own
  // turn: README, bin/tessarin, then bin.
  const std::vector<TUninstallStep> plan = PlanUninstall(log, root);
  ASSERT_EQ(plan.size(), 3u);
  EXPECT_EQ(plan[0].Path, root / "README");
  EXPECT_EQ(plan[1].Path, root / "bin" / "tessarin");
  EXPECT_TRUE(plan[2].Folder);
  // The result counts the steps carried out, here two files and one folder.
  EXPECT_EQ(RunUninstallPlan(plan), 3);
  EXPECT_EQ(ReadText(scratch.Path() / "outside.txt"), "keep");
  EXPECT_TRUE(fs::is_symlink(root / "link.txt"));
  // With "/" as the installation every absolute path would count as inside it, so the plan is
  // empty.
  EXPECT_TRUE(PlanUninstall(log, "/").empty()) << "never the whole file system";
}

}  // namespace
}  // namespace tessarin::test
