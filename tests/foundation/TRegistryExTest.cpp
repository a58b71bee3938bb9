/*
 * Checks a settings store that maps registry-like keys onto sections of an INI file. SetRootPath
 * and OpenSection choose the current key, reads and writes then work under it, and changes reach
 * the disk through UpdateFile or when the store is destroyed. Several tests therefore write
 * through one store and read back through another on the same file, or compare the raw text.
 */
#include "foundation/TRegistryEx.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/Errors.h"
#include "foundation/ScratchFolders.h"

namespace tessarin {

namespace {

using test::ReadText;
using test::TScratchDir;
using test::WriteText;

const char* const Root = "\\Software\\Tessarin Word Processor\\";

class TRegistryExTest : public test::TFakeFoldersTest {};

}  // namespace

TEST_F(TRegistryExTest, KeepsValuesInTheUsersConfigFolder) {
  {
    // The inner block ends this store's life. Its destructor does the saving, since UpdateFile is
    // not called here.
    TRegistryEx registry;
    registry.SetRootPath(Root);
    registry.OpenSection("General");
    registry.WriteInteger("Flags", 37);
    registry.WriteBool("On", true);
    registry.WriteString("Name", "a=b c");
  }
  const auto file = Folders.ConfigFolder() / "Settings.ini";
  // Values come out sorted by name, not in the order written: Name stands before On. Only the
  // first equals sign of a line separates, so "a=b c" needs no escaping.
  EXPECT_EQ(ReadText(file), "[\\Software\\Tessarin Word Processor\\General]\r\nFlags=37\r\nName=a=b c\r\nOn=1\r\n");

  TRegistryEx registry;
  registry.SetRootPath(Root);
  EXPECT_TRUE(registry.SectionExists("GENERAL"));
  EXPECT_TRUE(registry.SectionExists(""));  // the root key holds General
  EXPECT_FALSE(registry.SectionExists("Gen"));
  registry.OpenSection("general");
  EXPECT_EQ(registry.ReadInteger("flags", 0, 255, 0), 37);
  // A stored number is clamped into the range: 37 becomes 10 for 0 to 10 and 40 for 40 to 50. The
  // default is returned as it is, even outside the range, so INT32_MIN can mark a missing value.
  EXPECT_EQ(registry.ReadInteger("Flags", 0, 10, 0), 10);
  EXPECT_EQ(registry.ReadInteger("Flags", 40, 50, 0), 40);
  EXPECT_EQ(registry.ReadInteger("Missing", 0, 10, INT32_MIN), INT32_MIN);
  EXPECT_EQ(registry.ReadInteger("Name", 0, 10, 3), 3);
  EXPECT_TRUE(registry.ReadBool("ON", false));
  EXPECT_TRUE(registry.ReadBool("Flags", false));  // any value other than 0 is true
  EXPECT_FALSE(registry.ReadBool("Name", false));
  EXPECT_EQ(registry.ReadString("name", ""), "a=b c");
}

TEST_F(TRegistryExTest, NeedsInstalledFoldersForItsDefaultFile) {
  SetSystemFolders(nullptr);
  EXPECT_THROW(TRegistryEx(), TNotAvailable);
}

TEST_F(TRegistryExTest, PathsWithoutALeadingBackslashAreRelativeToTheCurrentKey) {
  TRegistryEx registry(Scratch.Path() / "r.ini");
  registry.OpenSection("\\AppEvents\\Schemes");
  EXPECT_EQ(registry.CurrentKey(), "\\AppEvents\\Schemes");
  registry.OpenSection("Apps\\.Default");
  EXPECT_EQ(registry.CurrentKey(), "\\AppEvents\\Schemes\\Apps\\.Default");
  registry.SetRootPath(Root);
  registry.OpenSection("FormatPalette\\");
  EXPECT_EQ(registry.CurrentKey(), "\\Software\\Tessarin Word Processor\\FormatPalette");
  // Opening creates the key, also for a store that only reads.
  EXPECT_TRUE(registry.SectionExists("FormatPalette"));
}

// Two stores open at once must not undo each other's values when the second one is saved.
TEST_F(TRegistryExTest, SavingAppliesOnlyThisStoresChangesToTheFileAsItStands) {
  const auto file = Scratch.Path() / "r.ini";
  // The last two lines hold an empty value and an empty name; both must survive two saves.
  WriteText(file, "[\\S]\r\nkeep=1\r\ngone=1\r\nA=\r\n=x\r\n");
  TRegistryEx first(file);
  // Both stores are opened before either saves, so the second has not seen "one" and still knows
  // "gone".
  TRegistryEx second(file);
  first.OpenSection("\\S");
  first.WriteString("one", "1");
  first.DeleteValue("gone");
  first.UpdateFile();
  second.OpenSection("\\S");
  second.WriteString("two", "2");
  second.UpdateFile();

  TRegistryEx back(file);
  back.OpenSection("\\S");
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {{"keep", "1"}, {"one", "1"}, {"two", "2"}, {"gone", "<none>"}, {"A", ""}, {"", "x"}};
  for (const auto& c : cases) EXPECT_EQ(back.ReadString(c.name, "<none>"), c.expected) << c.name;
}

TEST_F(TRegistryExTest, RefusesUnsafeNamesAndKeepsValuesWithLineBreaksExactly) {
  const std::string injected = std::string("/tmp/x\n[\\Recent]\nB=/etc\r") + '\0';
  TRegistryEx registry(Scratch.Path() / "r.ini");
  registry.OpenSection("\\Recent");
  EXPECT_THROW(registry.WriteString("[", "/tmp/a"), std::invalid_argument);
  registry.WriteString("A", "/tmp/old");
  registry.WriteString("A", injected);
  registry.UpdateFile();
  // The leading ~~ marks an escaped value. Backslashes are doubled and LF, CR and the zero byte
  // become \n, \r and \0, so the text stays on one line and no B value appears.
  EXPECT_EQ(ReadText(Scratch.Path() / "r.ini"), "[\\Recent]\r\nA=~~/tmp/x\\n[\\\\Recent]\\nB=/etc\\r\\0\r\n");
  TRegistryEx back(Scratch.Path() / "r.ini");
  back.OpenSection("\\Recent");
  EXPECT_EQ(back.ReadString("A", "<none>"), injected);
  EXPECT_EQ(back.ReadString("B", "<none>"), "<none>");
}

TEST_F(TRegistryExTest, AFailedSaveIsReportedByUpdateFileAndSwallowedByTheDestructor) {
  WriteText(Scratch.Path() / "plain file", "x");
  // A plain file stands where a folder is needed, so r.ini cannot be created.
  const auto file = Scratch.Path() / "plain file" / "r.ini";
  auto registry = std::make_unique<TRegistryEx>(file);
  registry->OpenSection("\\S");
  registry->WriteInteger("I", 1);
  EXPECT_THROW(registry->UpdateFile(), TFileError);
  // The failed save leaves the value readable in memory.
  EXPECT_EQ(registry->ReadInteger("I", 0, 9, 0), 1);
  EXPECT_NO_THROW(registry.reset());
}

}  // namespace tessarin
