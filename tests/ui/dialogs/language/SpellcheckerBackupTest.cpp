/*
 * Tests the backup taken of the spellchecker files while their settings are edited, and the offer
 * of packages for languages without a spellchecker. Make copies the files, Restore puts them back
 * and rebuilds the manager's list, and Discard deletes the copies unless a restore failed, in
 * which case it returns the folder it kept. The tests judge the result by the files on disk.
 */
#include "ui/dialogs/language/SpellcheckerBackup.h"

#include <gtest/gtest.h>

#include "../DialogTestSupport.h"
#include "controls/MessageBoxes.h"
#include "foundation/Paths.h"
#include "language/SpellTestSupport.h"

namespace tessarin::test {
namespace {

// Reads in binary, so comparisons are exact down to the line ends. A path that cannot be read
// gives an empty string.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SpellcheckerBackupTest : public TSpellFolderTest {
protected:
  SpellcheckerBackupTest() : Folders(Scratch.Path()) {}
  void SetUp() override {
    TSpellFolderTest::SetUp();
    // Replaces the system folders by ones under the scratch folder; the global pointer is cleared
    // again after the base teardown.
    SetSystemFolders(&Folders);
    WriteLexicon("english.zlx", {"house", "word"});
    WriteText(Folder() / "mine.tlx", "alpha\r\n");
    WriteSettings("us.kpl", 1033, {"english.zlx"}, {"mine.tlx"});
    WriteSettings("uk.kpl", 2057, {"english.zlx"});
    Manager->LoadSpellcheckers();
    // Kept to compare with the file after a restore.
    Settings = ReadAll(Folder() / "us.kpl");
  }
  void TearDown() override {
    TSpellFolderTest::TearDown();
    SetSystemFolders(nullptr);
  }
  TFakeSystemFolders Folders;
  std::string Settings;
};

TEST_F(SpellcheckerBackupTest, CancelAfterAddingAUserDictionaryRestoresTheSettingsAndListsTheSpellcheckersAnew) {
  TSpellcheckerBackup backup;
  std::vector<std::u16string> errors;
  ASSERT_TRUE(backup.Make(*Manager, errors)) << (errors.empty() ? "" : QString::fromStdU16String(errors[0]).toStdString());
  EXPECT_TRUE(backup.Exists());
  // Both settings files name english.zlx, but it is copied once: us.kpl, uk.kpl, english.zlx and
  // mine.tlx make four.
  EXPECT_EQ(backup.Pairs().size(), 4u) << "two settings files, the shared lexicon once, the user dictionary";
  TSpellchecker& us = Open("us.kpl");
  WriteText(Folder() / "added.tlx", "");
  us.AddLexicon(Folder() / "added.tlx", 2);
  us.SaveSettings();
  // Makes sure the settings really changed, as the comparison after the restore would prove
  // nothing otherwise.
  ASSERT_NE(ReadAll(Folder() / "us.kpl"), Settings);
  WriteText(Folder() / "mine.tlx", "changed\r\n");

  ASSERT_TRUE(backup.Restore(*Manager, errors)) << (errors.empty() ? "" : QString::fromStdU16String(errors[0]).toStdString());
  EXPECT_EQ(ReadAll(Folder() / "us.kpl"), Settings);
  EXPECT_EQ(ReadAll(Folder() / "mine.tlx"), "alpha\r\n");
  EXPECT_EQ(Manager->Spellcheckers().size(), 2u);
  EXPECT_NE(Checker("us.kpl"), nullptr);
  // The restore rebuilt the list, so the spellchecker is opened again instead of using the earlier
  // reference. Its one user dictionary shows that the added one is gone from the settings.
  TSpellchecker& restored = Open("us.kpl");
  EXPECT_EQ(restored.EditableLexicons().size(), 1u);
  EXPECT_TRUE(backup.Exists()) << "a restore keeps the backup";

  // The second path of a pair is the copy. Its folder is noted now, because the test needs it
  // after the backup has been discarded.
  const std::filesystem::path folder = backup.Pairs().front().second.parent_path();
  EXPECT_TRUE(backup.Discard(*Manager).empty());
  EXPECT_FALSE(backup.Exists());
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(SpellcheckerBackupTest, AFailedRestoreIsReportedAndTheCopiesAreKept) {
  TSpellcheckerBackup backup;
  std::vector<std::u16string> errors;
  ASSERT_TRUE(backup.Make(*Manager, errors)) << (errors.empty() ? "" : QString::fromStdU16String(errors[0]).toStdString());
  // A folder where the settings file was: the copy cannot be put back.
  Manager->FreeSpellcheckers(false);
  std::filesystem::remove(Folder() / "uk.kpl");
  std::filesystem::create_directory(Folder() / "uk.kpl");
  EXPECT_FALSE(backup.Restore(*Manager, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(u"uk.kpl"), std::u16string::npos);
  EXPECT_EQ(ReadAll(Folder() / "us.kpl"), Settings) << "the other files are restored";
  // After the failed restore the copies may be the last good ones, so Discard returns their folder
  // instead of an empty path.
  const std::filesystem::path kept = backup.Discard(*Manager);
  ASSERT_FALSE(kept.empty());
  EXPECT_TRUE(std::filesystem::exists(kept));
  bool found = false;
  // Looks for the copy by its content, so the test does not depend on how copies are named.
  for (const auto& entry : std::filesystem::directory_iterator(kept)) found |= ReadAll(entry.path()).find("Language=2057") != std::string::npos;
  EXPECT_TRUE(found) << "the copy of the settings file that could not be restored is still there";
  DeleteFolderTree(kept);
}

TEST_F(SpellcheckerBackupTest, TheOfferNamesThePackageOncePerLanguage) {
  EXPECT_NE(TSpellcheckerOffer::OfferText(1031).find(u"\"hunspell-de-de\""), std::u16string::npos);
  EXPECT_NE(TSpellcheckerOffer::OfferText(1046).find(u"\"hunspell-pt-br\""), std::u16string::npos);
  EXPECT_TRUE(TSpellcheckerOffer::OfferText(17).empty()) << "no package known";
  // Asking for spellcheckers that do not exist makes the manager note both languages as missing,
  // which is what the offer works from.
  EXPECT_EQ(Manager->GetSpellchecker(1031, true), nullptr);
  EXPECT_EQ(Manager->GetSpellchecker(1036, true), nullptr);
  TSpellcheckerOffer offer;
  {
    TSuppressMessages quiet;
    EXPECT_FALSE(offer.Offer(*Manager));
  }
  EXPECT_EQ(offer.OfferedCount(), Manager->MissingLanguages().size());
  const size_t offered = offer.OfferedCount();
  // An empty text means that no message came up the second time.
  EXPECT_EQ(MessageDuring([&] { EXPECT_FALSE(offer.Offer(*Manager)); }), u"");
  EXPECT_EQ(offer.OfferedCount(), offered) << "nothing is offered twice";
}

}  // namespace
}  // namespace tessarin::test
