/*
 * Checks the path, text, time and file helpers of the foundation layer against real files and
 * literal results. Tests that ask for special folders, drives or the trash run on a fixture whose
 * system folders lie in a scratch directory. The text tests are tables of inputs and expected
 * strings, while the file and folder tests build small trees in a directory of their own and look
 * at what is left on disk. Current directory, options holder and installed system folders are
 * shared by the whole process, so the tests that change the first two put them back before they
 * end.
 */
#include "foundation/Paths.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/Errors.h"
#include "foundation/ScratchFolders.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"

namespace tessarin {

namespace fs = std::filesystem;

namespace {

using test::ReadText;
using test::TScratchDir;
using test::WriteText;

// Tests using Scratch, Folders or MakePortable belong to this suite. GoogleTest demands one
// fixture class per suite name, so the plain TEST cases below need suite names of their own.
class PathsTest : public test::TFakeFoldersTest {};

// Works on the text of the paths alone, so a symbolic link stays under its own name and a trailing
// separator survives: "other/deeper/" remains distinct from "other/deeper". The order of the list
// is kept, which lets the callers check ordering too.
std::vector<std::string> Relative(const std::vector<fs::path>& list, const fs::path& base) {
  std::vector<std::string> names;
  for (const auto& path : list) names.push_back(path.lexically_relative(base).string());
  return names;
}

}  // namespace

TEST_F(PathsTest, SpecialFoldersLieInTheUsersFoldersAndAreMadeOnFirstUse) {
  EXPECT_FALSE(PortableMode());
  const fs::path root = Scratch.Path();
  // Kinds 0 and 3 share one folder, and 4 and 5 lie under Documents instead of the data folder.
  const struct {
    int32_t kind;
    fs::path expected;
  } cases[] = {
      {0, root / "data/Tessarin/"},         {1, root / "data/Tessarin/Hidden/"},
      {2, root / "data/Tessarin/Public/"},  {3, root / "data/Tessarin/"},
      {4, root / "Documents/Tessarin/"},    {5, root / "Documents/Tessarin/Spellcheck/"},
  };
  for (const auto& c : cases) {
    // The lookup must come before the directory check, because asking for the folder is what
    // creates it.
    EXPECT_EQ(GetSpecialFolder(c.kind), c.expected) << c.kind;
    EXPECT_TRUE(fs::is_directory(c.expected)) << c.kind;
  }
  EXPECT_THROW(GetSpecialFolder(6), std::invalid_argument);
  EXPECT_EQ(GetDefaultTablePath(), root / "Documents/Tessarin/Default Table.rtf");
  // A bare name is placed in the documents folder, while an absolute path comes back unchanged.
  EXPECT_EQ(ExpandSettingsFileName("Tessarin.ini"), root / "Documents/Tessarin/Tessarin.ini");
  EXPECT_EQ(ExpandSettingsFileName("/etc/x.ini"), fs::path("/etc/x.ini"));
}

TEST_F(PathsTest, PortableModeKeepsTheDataFoldersWithTheProgram) {
  MakePortable();
  const fs::path program = Scratch.Path() / "media/STICK/Tessarin/";
  EXPECT_TRUE(PortableMode());
  EXPECT_EQ(ProgramFolder(), program);
  EXPECT_EQ(ProgramDrive(), (Scratch.Path() / "media/STICK").string());
  // The data and documents folders, separate in normal mode, fall together in the program folder
  // here. Kinds 1 and 5 keep their subfolders below it.
  for (int32_t kind : {0, 3, 4}) EXPECT_EQ(GetSpecialFolder(kind), program) << kind;
  EXPECT_EQ(GetSpecialFolder(1), program / "Hidden/");
  EXPECT_EQ(GetSpecialFolder(5), program / "Spellcheck/");
}

TEST_F(PathsTest, NothingWorksWithoutInstalledFolders) {
  // With no system folders installed both queries throw instead of falling back to a default.
  SetSystemFolders(nullptr);
  EXPECT_THROW(GetSpecialFolder(4), TNotAvailable);
  EXPECT_THROW(PortableMode(), TNotAvailable);
}

TEST_F(PathsTest, RemovableDrivesByVolume) {
  Folders.AddVolume("/", false);
  Folders.AddVolume("/media/u/STICK", true);
  // Marked both removable and remote; remote wins, so files on this share are not treated as lying
  // on a removable drive.
  Folders.AddVolume("/mnt/share", true, true);
  EXPECT_TRUE(IsRemovableDrive("/media/u/STICK/Docs/a.rtf"));
  EXPECT_TRUE(IsRemovableDrive("/media/u/STICK"));
  // Volumes match by whole path components. "/media/u/STICK" is a textual prefix of this path but
  // not one of its parents, so the path belongs to "/", which is fixed.
  EXPECT_FALSE(IsRemovableDrive("/media/u/STICK2/a.rtf"));
  EXPECT_FALSE(IsRemovableDrive("/home/u/a.rtf"));
  EXPECT_FALSE(IsRemovableDrive("/mnt/share/a.rtf"));
  EXPECT_EQ(GetDriveTypeOf("/media/u/STICK/a"), TDriveType::Removable);
  EXPECT_EQ(GetDriveTypeOf("/mnt/share/a"), TDriveType::Remote);
  EXPECT_EQ(GetDriveTypeOf("/home"), TDriveType::Fixed);
}

TEST(PathsTextTest, FormatFileSize) {
  // The unit changes at 65535 bytes, already shown as 64 KB. Kilobytes are rounded to the nearest:
  // 1500000 / 1024 is 1464.84, giving 1 465. At 16777215 bytes the megabytes have gained two
  // decimals. The separator argument replaces the decimal point, while thousands are grouped by a
  // space whatever it is.
  const struct {
    int64_t size;
    char separator;
    const char* expected;
  } cases[] = {
      {0, '.', "0 bytes"},           {1023, '.', "1 023 bytes"},     {65534, '.', "65 534 bytes"},
      {65535, '.', "64 KB"},         {65536, '.', "64 KB"},          {1500000, '.', "1 465 KB"},
      {2097152, '.', "2 MB"},        {16777215, '.', "16.00 MB"},    {16777216, ',', "16,00 MB"},
      {5000000000, '.', "4 768.37 MB"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFileSize(c.size, c.separator), c.expected) << c.size;
}

// UTF-8 texts compare by character: a byte of a multi-byte character is no 1252 letter.
TEST(PathsTextTest, SameTextComparesCharactersNotBytes) {
  // Text that is not valid UTF-8 is read as code page 1252, so a lone E9 equals the two bytes C3
  // A9, and a lone C3 is a different letter. The Polish literals are split before "d" and "D"
  // because these are hex digits and would otherwise be taken into the preceding \x escape.
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"\xC4\x8A", "\xC4\x9A", false},           // U+010A and U+011A, whose second bytes fold in 1252
      {"caf\xC3\xA9", "CAF\xC3\x89", true},       // "cafe" with e acute, either case
      {"\xD0\x9C\xD0\xB8\xD1\x80", "\xD0\xBC\xD0\x98\xD0\xA0", true},  // Cyrillic
      {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "\xC5\x82\xC3\x93" "D\xC5\xB9", true},  // Polish
      {"\xCE\xA3", "\xCF\x83", true},             // Greek sigma
      {"\xC4rger \x8A", "\xE4RGER \x9A", true},   // 8-bit text of code page 1252
      {"\xC3\xA9", "\xE9", true},                  // one character in either form
      {"\xC3\xA9", "\xC3", false},
      {"abc", "ABD", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSameText(c.a, c.b), c.same) << c.a << " / " << c.b;
  // The first three characters are equal apart from case, so the shorter text sorts first.
  EXPECT_LT(CompareTextIgnoringCase("\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89S"), 0);
  EXPECT_GT(CompareTextIgnoringCase("\xC5\xBB", "Z"), 0);
}

TEST(PathsTextTest, SmallTextHelpers) {
  // A caption of a single dash would stand for a menu separator, so it gets a space; two dashes
  // need no change. Ampersands are doubled because a single one marks the shortcut letter.
  EXPECT_EQ(EscapeMenuCaption("-"), "- ");
  EXPECT_EQ(EscapeMenuCaption("Fish & Chips"), "Fish && Chips");
  EXPECT_EQ(EscapeMenuCaption("--"), "--");
  EXPECT_EQ(RemoveInvalidFileNameChars("a\"*/:<>?\\|b.rtf"), "ab.rtf");
  // The dot belongs to a folder name, so nothing is cut. In the next case just the last of two
  // extensions goes.
  EXPECT_EQ(RemoveFileExt("/a.b/c"), "/a.b/c");
  EXPECT_EQ(RemoveFileExt("/a/c.tar.gz"), "/a/c.tar");
  EXPECT_EQ(SplitPath("/home/u/Docs/"), (std::vector<std::string>{"/", "home", "u", "Docs"}));
  EXPECT_TRUE(IsSameText("\xC4rger \x8A", "\xE4RGER \x9A"));
  EXPECT_FALSE(IsSameText("abc", "abd"));
  EXPECT_LT(CompareTextIgnoringCase("Apple", "banana"), 0);
  EXPECT_EQ(NormalizeShellPath("/a/./b/../c"), fs::path("/a/c"));
  // A relative name stays relative and is not joined to the current directory.
  EXPECT_EQ(NormalizeShellPath("my.ini"), fs::path("my.ini"));
  std::string folder = "/a";
  AddTrailingBackslash(folder);
  // The second call must change nothing, since the separator is already there.
  AddTrailingBackslash(folder);
  EXPECT_EQ(folder, "/a/");
}

TEST(PathsTextTest, ShortenPathToWidthDropsMiddleFoldersBeforeTheFileName) {
  // Counts one unit per byte, so the widths below can be checked by counting letters.
  const auto width = [](std::string_view text) { return int32_t(text.size()); };
  const std::string path = "/home/user/Documents/Projects/2024/report.rtf";
  EXPECT_EQ(ShortenPathToWidth(path, width, 100, true), path);
  EXPECT_EQ(ShortenPathToWidth(path, width, 100, false), "report.rtf");
  // Keeping "Projects" as well would take 34 units; without it the text has 25. At width 20 "2024"
  // must go too, and the result then fits exactly.
  EXPECT_EQ(ShortenPathToWidth(path, width, 30, true), "/home/.../2024/report.rtf");
  EXPECT_EQ(ShortenPathToWidth(path, width, 20, true), "/home/.../report.rtf");
  // With every folder dropped the name is still too long, so its middle is cut: "/.../" takes 5
  // units and "a-very...me.rtf" 15, which makes 20. The end of the name, with its extension, stays
  // readable.
  EXPECT_EQ(ShortenPathToWidth("/a/b/a-very-long-file-name.rtf", width, 20, true), "/.../a-very...me.rtf");
}

TEST(PathsTimeTest, DateTimesCountFromTheDayOneAndFileTimesHaveTwoSecondSteps) {
  // The whole part of a date-time counts days and the fraction is the part of a day. Day 0 lies
  // 693594 days after the origin, so 1.5 gives 693595 days plus 43200 seconds.
  EXPECT_EQ(DateTimeToSeconds(0.0), int64_t(693594) * 86400);
  EXPECT_EQ(DateTimeToSeconds(1.5), int64_t(693595) * 86400 + 43200);
  TScratchDir dir;
  const auto file = dir.Path() / "f";
  WriteText(file, "x");
  const double modified = GetFileModifiedTime(file);
  // The tolerance is five seconds written as a fraction of a day. It has to exceed the two-second
  // step to which file times are brought.
  EXPECT_NEAR(modified, NowDateTime(), 5.0 / 86400);
  EXPECT_EQ(DateTimeToSeconds(modified) % 2, 0);
  // A missing file yields the present time, not an error or zero, so callers cannot use this value
  // to tell whether a file exists.
  EXPECT_NEAR(GetFileModifiedTime(dir.Path() / "missing"), NowDateTime(), 5.0 / 86400);
}

TEST(PathsFileTest, SizesAndContents) {
  TScratchDir dir;
  WriteText(dir.Path() / "a", "hello");
  WriteText(dir.Path() / "b", "hello");
  // Has the same length as "a" and "b" and differs in one letter's case, so comparing sizes cannot
  // settle it.
  WriteText(dir.Path() / "c", "hellO");
  WriteText(dir.Path() / "sub/d", "1234567");
  EXPECT_EQ(GetFileSizeByName(dir.Path() / "a"), 5);
  EXPECT_EQ(GetFileSizeByName(dir.Path() / "none"), -1);
  const int64_t cluster = GetClusterSize(dir.Path());
  EXPECT_GE(cluster, 1);
  EXPECT_EQ(GetFileSizeOnDisk(dir.Path() / "a"), cluster);
  // Four small files take one cluster each, and the subfolder itself adds nothing to the sum.
  EXPECT_EQ(GetFolderSizeOnDisk(dir.Path()), 4 * cluster);
  EXPECT_TRUE(SameFileContents(dir.Path() / "a", dir.Path() / "b"));
  EXPECT_FALSE(SameFileContents(dir.Path() / "a", dir.Path() / "c"));
  EXPECT_FALSE(SameFileContents(dir.Path() / "a", dir.Path() / "none"));
  EXPECT_TRUE(SaveStringToFile(dir.Path() / "a", "new"));
  EXPECT_EQ(ReadText(dir.Path() / "a"), "new");
  WriteFileAtomically(dir.Path() / "a", "newer");
  EXPECT_EQ(ReadText(dir.Path() / "a"), "newer");
  // The missing parent folder is not created; the failure is reported by an exception, whereas
  // SaveStringToFile reports through its result.
  EXPECT_THROW(WriteFileAtomically(dir.Path() / "no folder" / "a", "x"), TFileError);
}

TEST(PathsFolderTest, FileDialogsStartInTheSuggestedDocumentFolderOnlyWhileItsOptionIsOn) {
  TScratchDir dir;
  // The current directory outlives the test, so it is remembered here and restored at the end,
  // before the scratch directory is destroyed.
  const fs::path before = GetCurrentFolder();
  fs::current_path(dir.Path());
  // Must run before CreateOptionsHolder, as it checks that the current folder is used while no
  // options exist.
  EXPECT_EQ(GetInitialFolder(), WithTrailingSeparator(dir.Path())) << "no options yet";
  CreateOptionsHolder();
  const fs::path documents = dir.Path() / "home/Documents";
  Options().LoadSave.DocFolder = WithTrailingSeparator(documents);
  const struct {
    const char* name;
    uint16_t flags;
    fs::path folder;
  } cases[] = {
      {"on", uint16_t(SuggestDocFolderFlag), WithTrailingSeparator(documents)},
      {"off", 0, WithTrailingSeparator(dir.Path())},
  };
  for (const auto& c : cases) {
    Options().LoadSave.Flags = c.flags;
    EXPECT_EQ(GetInitialFolder(), c.folder) << c.name;
  }
  EXPECT_TRUE(DirectoryExists(documents)) << "made when missing";
  // A folder that cannot be made leaves the current one.
  WriteText(dir.Path() / "file", "x");
  Options().LoadSave.Flags = SuggestDocFolderFlag;
  // A regular file stands where a parent folder is needed, so the directory cannot be made.
  Options().LoadSave.DocFolder = dir.Path() / "file/Documents/";
  EXPECT_EQ(GetInitialFolder(), WithTrailingSeparator(dir.Path()));
  FreeOptionsHolder();
  fs::current_path(before);
}

TEST(PathsFolderTest, CurrentDirectoryStack) {
  TScratchDir dir;
  const fs::path before = GetCurrentFolder();
  PushCurrentDir();
  fs::current_path(dir.Path());
  EXPECT_EQ(GetCurrentFolder(), WithTrailingSeparator(dir.Path()));
  PopCurrentDir();
  PopCurrentDir();  // nothing saved: nothing happens
  EXPECT_EQ(GetCurrentFolder(), before);
  EXPECT_TRUE(DirectoryExists(dir.Path()));
  EXPECT_FALSE(DirectoryExists(dir.Path() / "x"));
  EXPECT_TRUE(ForceDirectories(dir.Path() / "x/y/z"));
  EXPECT_TRUE(DirectoryExists(dir.Path() / "x/y/z"));
}

TEST(PathsFolderTest, FindAndListFolderTrees) {
  TScratchDir dir;
  const fs::path root = dir.Path();
  WriteText(root / "a.RTF", "");
  WriteText(root / "b.txt", "");
  WriteText(root / "c.rtfx", "");
  WriteText(root / "sub/d.rtf", "");
  fs::create_directories(root / "sub/empty");
  fs::create_directories(root / "other/deeper");
  WriteText(root / "other/e.txt", "");
  fs::create_directory_symlink(root / "sub", root / "link");

  std::vector<fs::path> found;
  // The pattern ignores case and must match the whole name: "a.RTF" is found, "c.rtfx" is not.
  // Matches in subfolders come before those of the folder itself. The link is not entered, or
  // "d.rtf" would appear twice.
  FindFiles(root, "*.rtf", found, false);
  EXPECT_EQ(Relative(found, root), (std::vector<std::string>{"sub/d.rtf", "a.RTF"}));
  found.clear();
  // The last argument adds folders that contain nothing, marked by a trailing separator. "other"
  // is not among them, because it has entries even though none match.
  FindFiles(root, "*.rtf", found, true);
  EXPECT_EQ(Relative(found, root),
            (std::vector<std::string>{"other/deeper/", "sub/empty/", "sub/d.rtf", "a.RTF"}));

  std::vector<fs::path> listed;
  // Entries come sorted, each folder directly before its contents. The link is listed as an entry
  // but not descended into.
  ListFolderTree(root, listed);
  EXPECT_EQ(Relative(listed, root), (std::vector<std::string>{"a.RTF", "b.txt", "c.rtfx", "link", "other",
                                                               "other/deeper", "other/e.txt", "sub", "sub/d.rtf",
                                                               "sub/empty"}));

  EXPECT_FALSE(IsFolderEmpty(root / "sub"));
  EXPECT_TRUE(IsFolderEmpty(root / "sub/empty"));
  // A missing folder counts as empty, so this answer does not prove that a folder exists.
  EXPECT_TRUE(IsFolderEmpty(root / "missing"));
  RemoveEmptySubfolders(root / "sub");
  EXPECT_FALSE(fs::exists(root / "sub/empty"));
}

TEST(PathsFolderTest, DeleteFolderTreeKeepsReadOnlyFilesAndNeverFollowsLinks) {
  TScratchDir dir;
  TScratchDir outside;
  const fs::path tree = dir.Path() / "tree";
  WriteText(tree / "a/plain", "x");
  WriteText(tree / "b/locked", "x");
  WriteText(outside.Path() / "precious", "x");
  // The read-only file is to survive, and with it the folder "b" that holds it.
  fs::permissions(tree / "b/locked", fs::perms::owner_read);
  fs::create_directory_symlink(outside.Path(), tree / "a/link");
  DeleteFolderTree(tree);
  // The link lay in "a", so it was removed as an entry of its own while its target outside kept
  // its file.
  EXPECT_FALSE(fs::exists(tree / "a"));
  EXPECT_TRUE(fs::exists(tree / "b/locked"));
  EXPECT_TRUE(fs::exists(outside.Path() / "precious"));
}

// Moving used to delete a source file whose copy failed whenever a file of that name existed
// at the destination, so the user's newer version was lost.
TEST(PathsFolderTest, MovingDeletesOnlySourcesWhoseContentReachedTheDestination) {
  TScratchDir dir;
  const fs::path source = dir.Path() / "src";
  const fs::path target = dir.Path() / "dst";
  WriteText(source / "changed.txt", "new text");
  WriteText(source / "same.txt", "same");
  WriteText(source / "fresh.txt", "fresh");
  WriteText(source / "sub/deep.txt", "deep");
  WriteText(target / "changed.txt", "old text");
  WriteText(target / "same.txt", "same");

  // The third argument allows overwriting and the fourth asks for a move. The result names the
  // sources that were not delivered. "same.txt" is not among them: the destination already holds
  // equal content, so its source may go.
  const auto kept = CopyFolderTree(source, target, false, true);
  EXPECT_EQ(kept, (std::vector<fs::path>{source / "changed.txt"}));
  EXPECT_EQ(ReadText(source / "changed.txt"), "new text");
  EXPECT_EQ(ReadText(target / "changed.txt"), "old text");
  EXPECT_FALSE(fs::exists(source / "same.txt"));
  EXPECT_FALSE(fs::exists(source / "fresh.txt"));
  EXPECT_FALSE(fs::exists(source / "sub"));
  EXPECT_EQ(ReadText(target / "fresh.txt"), "fresh");
  EXPECT_EQ(ReadText(target / "sub/deep.txt"), "deep");

  // With overwriting allowed the remaining file is delivered and nothing is reported as kept.
  EXPECT_TRUE(CopyFolderTree(source, target, true, true).empty());
  EXPECT_EQ(ReadText(target / "changed.txt"), "new text");
  // Holds whether the source folder remains or is gone, since a missing folder counts as empty.
  EXPECT_TRUE(IsFolderEmpty(source));
}

TEST(PathsFolderTest, CopyingIntoItselfCopiesOnlyWhatWasThere) {
  TScratchDir dir;
  const fs::path source = dir.Path() / "src";
  WriteText(source / "a.txt", "a");
  WriteText(source / "sub/b.txt", "b");
  // The destination lies inside the source, so the entries to copy must be settled before new ones
  // appear. Otherwise "copy" would be copied into itself, and "copy/copy" would show in the
  // listing.
  EXPECT_TRUE(CopyFolderTree(source, source / "copy", false, false).empty());
  std::vector<fs::path> listed;
  ListFolderTree(source, listed);
  EXPECT_EQ(Relative(listed, source), (std::vector<std::string>{"a.txt", "copy", "copy/a.txt", "copy/sub",
                                                                 "copy/sub/b.txt", "sub", "sub/b.txt"}));
}

TEST_F(PathsTest, DeleteToRecycleBinUsesTheDesktopsTrash) {
  WriteText(Scratch.Path() / "gone.txt", "x");
  EXPECT_TRUE(DeleteToRecycleBin(Scratch.Path() / "gone.txt"));
  EXPECT_FALSE(fs::exists(Scratch.Path() / "gone.txt"));
  EXPECT_TRUE(fs::exists(Folders.TrashFolder() / "gone.txt"));
}

}  // namespace tessarin
