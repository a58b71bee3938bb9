/*
 * Tests how the manager chooses a spellchecker for a language id, what it does with one that no
 * longer starts, and how installation fills the spellcheck folder. The tests write settings files,
 * load them and ask for languages, comparing the file that answered with the one expected. The
 * order of steps matters for the damaged ones: they are loaded while valid and spoiled afterwards,
 * so the failure happens at the lookup. The last test covers the table that leads from a language
 * to its download package.
 */
#include "language/TSpellcheckManager.h"

#include <gtest/gtest.h>

#include "document/io/IMessageBoxes.h"
#include "language/SpellTestSupport.h"
#include "language/SpellcheckerInstall.h"

namespace tessarin {
namespace {

class SpellcheckManagerTest : public test::TSpellFolderTest {
protected:
  // One settings file per language, each with a lexicon of its own.
  void Install(const std::vector<std::pair<std::string, int32_t>>& checkers) {
    for (const auto& [name, language] : checkers) {
      WriteLexicon(name + ".zlx", {"word"}, language);
      WriteSettings(name + ".kpl", language, {name + ".zlx"});
    }
    Manager->LoadSpellcheckers();
  }
  // Names the answering checker by the stem of its settings file, which is the name given to
  // Install. Passing true lets the lookup drop checkers that cannot start.
  std::string Answer(uint32_t language) {
    TSpellchecker* checker = Manager->GetSpellchecker(language, true);
    return checker ? checker->SettingsPath().stem().string() : "none";
  }
};

TEST_F(SpellcheckManagerTest, WithoutSettingsFilesNoLanguageHasASpellchecker) {
  Manager->LoadSpellcheckers();
  EXPECT_TRUE(Manager->Spellcheckers().empty());
  EXPECT_EQ(Manager->GetSpellchecker(1033, true), nullptr);
  EXPECT_FALSE(Manager->IsLanguageSupported(1033));
  // Two questions were asked about 1033, yet it is listed once.
  EXPECT_EQ(Manager->MissingLanguages(), std::vector<uint32_t>{1033});
}

TEST_F(SpellcheckManagerTest, FallbackRulesPickTheSpellcheckerOfALanguage) {
  Install({{"us", 1033}, {"uk", 2057}, {"hr", 1050}, {"sr", 3098}, {"nb", 1044}, {"de", 1031}});
  const struct {
    uint32_t language;
    const char* answer;
  } cases[] = {
      {1033, "us"}, {2057, "uk"}, {3081, "uk"}, {13321, "us"}, {2074, "hr"}, {7194, "sr"}, {26, "sr"},
      {1044, "nb"}, {2068, "none"}, {2055, "de"}, {1036, "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(Answer(c.language), c.answer) << c.language;
}

TEST_F(SpellcheckManagerTest, WithoutTheUkSpellcheckerAustralianEnglishFallsBackToAnyEnglish) {
  Install({{"us", 1033}});
  EXPECT_EQ(Answer(3081), "us");
  // Although 3081 was asked for and answered by a substitute, the language noted as missing is
  // 2057, the one it maps to.
  EXPECT_EQ(Manager->MissingLanguages(), std::vector<uint32_t>{2057});
}

TEST_F(SpellcheckManagerTest, LanguageSupportFollowsTheSublanguagesOfCroatianAndSerbian) {
  Install({{"hr", 1050}, {"nb", 1044}});
  EXPECT_TRUE(Manager->IsLanguageSupported(2074));
  // With only the 1050 checker installed, 2074 is covered, but the bare primary id 26 and 7194 are
  // not.
  EXPECT_FALSE(Manager->IsLanguageSupported(26));
  EXPECT_FALSE(Manager->IsLanguageSupported(7194));
  EXPECT_TRUE(Manager->IsLanguageSupported(1044));
  EXPECT_FALSE(Manager->IsLanguageSupported(2068));
}

TEST_F(SpellcheckManagerTest, ExactSearchTakesTheLastLoadedAndFallbackTheFirst) {
  Install({{"a-us", 1033}, {"b-us", 1033}});
  EXPECT_EQ(Answer(1033), "b-us");
  EXPECT_EQ(Answer(4105), "a-us");  // English (Canada) maps to 2057, which only the fallback serves
}

TEST_F(SpellcheckManagerTest, ASpellcheckerThatCannotStartIsDroppedAndParked) {
  Install({{"us", 1033}});
  std::filesystem::remove(Folder() / "us.kpl");
  // The manager has already listed the file as 1033, so the lookup still selects it and fails only
  // when it starts it.
  test::WriteText(Folder() / "us.kpl", "");  // no language any more
  EXPECT_EQ(Manager->GetSpellchecker(1033, false), nullptr);
  EXPECT_EQ(Manager->Spellcheckers().size(), 1u) << "quiet callers leave it in the list";
  EXPECT_EQ(Manager->GetSpellchecker(1033, true), nullptr);
  EXPECT_TRUE(Manager->Spellcheckers().empty());
  // Parking renames the file: its content stays on disk, but no longer under the .kpl extension.
  EXPECT_TRUE(std::filesystem::exists(Folder() / "us._sc"));
  EXPECT_FALSE(std::filesystem::exists(Folder() / "us.kpl"));
}

// Boxes shown while a spellchecker is looked up: lookups run inside line painting.
class TCountedBoxes final : public IMessageBoxes {
public:
  // The comma operator counts the box first and then returns Ok, as if the user had closed it at
  // once.
  int32_t ShowMessageBox(const std::u16string&, int32_t, int32_t) override { return ++Shown, ModalResult::Ok; }
  int32_t ShowOptionalMessage(const std::u16string&, int32_t, int32_t) override { return ++Shown, ModalResult::Ok; }
  int32_t Shown = 0;
};

TEST_F(SpellcheckManagerTest, ADroppedSpellcheckerIsReportedOnceAndNeverByABoxDuringTheLookup) {
  TCountedBoxes boxes;
  IMessageBoxes* previous = MessageBoxes();
  SetMessageBoxes(&boxes);
  Install({{"us", 1033}, {"uk", 2057}});
  for (const char* name : {"us.kpl", "uk.kpl"}) {
    std::filesystem::remove(Folder() / name);
    test::WriteText(Folder() / name, "[General]\r\nLanguage=");  // damaged: the language is gone
  }
  // Only 1033 is requested, but when us fails the search goes on to uk, which fails too. That
  // gives the two reports expected below; the repeated passes must not add more.
  for (int pass = 0; pass < 3; ++pass) EXPECT_EQ(Manager->GetSpellchecker(1033, true), nullptr) << pass;
  EXPECT_EQ(boxes.Shown, 0) << "no box from inside the lookup";
  EXPECT_TRUE(Manager->Spellcheckers().empty()) << "the check goes on without them";
  ASSERT_EQ(Host.LaterErrors.size(), 2u) << "each damaged spellchecker is reported once";
  for (const std::u16string& text : Host.LaterErrors) EXPECT_NE(text.find(u"Error initializing the"), std::u16string::npos);
  SetMessageBoxes(previous);
}

TEST_F(SpellcheckManagerTest, InvalidatingResultsRestartsTheDocumentChecks) {
  const int32_t count = Manager->ChangeCount();
  Manager->ReloadAll();
  // One reload raises the count by exactly one and calls the host's reset and refresh once each.
  EXPECT_EQ(Manager->ChangeCount(), count + 1);
  EXPECT_EQ(Host.Resets, 1);
  EXPECT_EQ(Host.Refreshes, 1);
}

TEST_F(SpellcheckManagerTest, InstallingMakesShippedAndDistributionSpellcheckersKnown) {
  const std::filesystem::path shipped = Scratch.Path() / "shipped";
  const std::filesystem::path system = Scratch.Path() / "system";
  test::WriteText(shipped / "English (US).kpl", "[General]\r\nLanguage=1033\r\n");
  test::WriteText(shipped / "english.zlx", "new");
  // An older copy in the target folder shows that shipped lexicons overwrite what is there.
  test::WriteText(Folder() / "english.zlx", "old");
  for (const char* name : {"de_DE", "en_US", "xx_YY"}) {
    test::WriteText(system / (std::string(name) + ".dic"), "1\nwort\n");
    test::WriteText(system / (std::string(name) + ".aff"), "SET UTF-8\n");
  }
  InstallSpellcheckers(shipped, system, Folder());
  EXPECT_EQ(test::ReadText(Folder() / "english.zlx"), "new");
  EXPECT_TRUE(std::filesystem::exists(Folder() / "English (US).kpl"));
  EXPECT_TRUE(std::filesystem::exists(Folder() / "de_DE.kpl"));
  EXPECT_FALSE(std::filesystem::exists(Folder() / "en_US.kpl")) << "English has a spellchecker already";
  EXPECT_FALSE(std::filesystem::exists(Folder() / "xx_YY.kpl"));
  // Stands for a settings file the user has edited. The second installation must keep it, unlike
  // the lexicon, which is replaced.
  test::WriteText(Folder() / "English (US).kpl", "[General]\r\nLanguage=1033\r\n; mine\r\n");
  InstallSpellcheckers(shipped, system, Folder());
  EXPECT_EQ(test::ReadText(Folder() / "English (US).kpl"), "[General]\r\nLanguage=1033\r\n; mine\r\n");
  Manager = std::make_unique<TSpellcheckManager>(Folder(), system);
  Manager->LoadSpellcheckers();
  TSpellchecker* german = Manager->GetSpellchecker(1031, false);
  ASSERT_NE(german, nullptr);
  // The settings file generated for de_DE must select the Hunspell engine and be found under 1031.
  EXPECT_TRUE(german->IsHunspell());
}

TEST(SpellcheckDownloadTest, TheTableIsSearchedByPrimaryLanguageAndNorwegianByWholeId) {
  const struct {
    uint32_t Language;
    const char* Package;
  } cases[] = {
      {1031, "hunspell-de-de"}, {3079, "hunspell-de-de"},
      // Portuguese (Brazil) and English (United Kingdom) come in packages of their own.
      {1046, "hunspell-pt-br"}, {2070, "hunspell-pt-pt"}, {22, "hunspell-pt-pt"},
      {2057, "hunspell-en-gb"}, {1033, "hunspell-en-us"},
  };
  // The whole id is passed again with the index because the primary language cannot tell packages
  // apart: 1046 and 2070 both have 22, yet need different ones.
  for (const auto& c : cases) EXPECT_EQ(SpellcheckerPackage(DownloadLanguageIndex(c.Language), c.Language), c.Package) << c.Language;
  // 20 is the primary language shared by 1044 and 2068. Alone it matches no entry, while the whole
  // id 2068 does; -1 means not found.
  EXPECT_EQ(DownloadLanguageIndex(20), -1);
  EXPECT_GE(DownloadLanguageIndex(2068), 0);
  EXPECT_EQ(DownloadLanguageIndex(17), -1);
}

}  // namespace
}  // namespace tessarin
