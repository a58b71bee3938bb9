/*
 * Runs spellcheckers on the Hunspell engine, from the settings file that names a dictionary down
 * to the words and suggestions that come back. One test uses the system's English dictionary and
 * is skipped without it; the others write their own files or name ones that do not exist. Words
 * enter and leave in the single-byte code page, while the dictionary written here is UTF-8, so the
 * conversion is covered in both directions.
 */
#include "language/THunspellDictionary.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "language/SpellTestSupport.h"

namespace tessarin {
namespace {

const std::filesystem::path SystemEnUs = "/usr/share/hunspell/en_US.dic";

class HunspellTest : public test::TSpellFolderTest {
protected:
  // A spellchecker on the Hunspell engine that names the dictionary; the dictionary is looked for
  // in the spellcheck folder, then in the system's folder the manager was given.
  TSpellchecker& OnHunspell(const std::filesystem::path& systemFolder, const std::string& dic) {
    // This manager replaces the fixture's own, so the host has to be set again before the settings
    // file is written and opened.
    Manager = std::make_unique<TSpellcheckManager>(Folder(), systemFolder);
    Manager->SetHost(&Host);
    WriteSettings("H.kpl", 1033, {dic}, {}, "hunspell");
    return Open("H.kpl");
  }
};

TEST_F(HunspellTest, ChecksAndSuggestsThroughTheLibraryWithTheSystemDictionary) {
  if (!std::filesystem::exists(SystemEnUs)) GTEST_SKIP() << "hunspell-en-us is not installed";
  TSpellchecker& checker = OnHunspell(SystemEnUs.parent_path(), "en_US.dic");
  ASSERT_TRUE(checker.IsHunspell());
  for (const char* word : {"house", "houses", "Paris", "walked"}) {
    EXPECT_EQ(checker.CheckWord(word, nullptr, false, nullptr, 1033), SpellResult::Correct) << word;
  }
  std::vector<std::string> suggestions;
  EXPECT_EQ(checker.CheckWord("teh", nullptr, false, &suggestions, 1033), SpellResult::Misspelled);
  EXPECT_NE(std::find(suggestions.begin(), suggestions.end(), "the"), suggestions.end());
  // The list handed back is capped at six, however many the library offers.
  EXPECT_LE(suggestions.size(), 6u);
  // A word with a letter outside ASCII goes to the dictionary as UTF-8.
  EXPECT_EQ(checker.CheckWord("na\xEFve", nullptr, false, &suggestions, 1033), SpellResult::Misspelled);
  // The plain spelling is found only if the byte 0xEF reached the library as a proper letter.
  EXPECT_NE(std::find(suggestions.begin(), suggestions.end(), "naive"), suggestions.end());
}

TEST_F(HunspellTest, UserDictionariesWorkOnTopOfHunspellAndWordsComeBackInTheCodePage) {
  const std::filesystem::path dictionaries = Scratch.Path() / "dicts";
  // A minimal pair: the .aff file declares the encoding and the letters to try for suggestions,
  // and the .dic file starts with its word count, 2, followed by the words.
  test::WriteText(dictionaries / "fr_TEST.aff", "SET UTF-8\nTRY esianrtolcdugmphbyfvkwz\n");
  test::WriteText(dictionaries / "fr_TEST.dic", "2\ncaf\xC3\xA9\nth\xC3\xA9\n");
  test::WriteText(Folder() / "mine.tlx", "zorglub\r\n");
  Manager = std::make_unique<TSpellcheckManager>(Folder(), dictionaries);
  WriteSettings("H.kpl", 1036, {"fr_TEST.dic"}, {"mine.tlx"}, "hunspell");
  TSpellchecker& checker = Open("H.kpl");
  // The byte 0xE9 must become C3 A9 to match the dictionary entry; without the conversion the word
  // would count as misspelled.
  EXPECT_EQ(checker.CheckWord("caf\xE9", nullptr, false, nullptr, 1036), SpellResult::Correct);
  EXPECT_EQ(checker.CheckWord("zorglub", nullptr, false, nullptr, 1036), SpellResult::Correct);
  std::vector<std::string> suggestions;
  EXPECT_EQ(checker.CheckWord("cafe", nullptr, false, &suggestions, 1036), SpellResult::Misspelled);
  // The same conversion backwards: the suggestion has to hold the single byte 0xE9, not the two
  // UTF-8 bytes.
  EXPECT_NE(std::find(suggestions.begin(), suggestions.end(), "caf\xE9"), suggestions.end());
}

TEST_F(HunspellTest, AMissingDictionaryLeavesTheSpellcheckerClosed) {
  Manager = std::make_unique<TSpellcheckManager>(Folder(), Scratch.Path() / "none");
  WriteSettings("H.kpl", 1033, {"xx_XX.dic"}, {}, "hunspell");
  Manager->LoadSpellcheckers();
  TSpellchecker* checker = Checker("H.kpl");
  // The settings file itself loads, so the checker exists; only opening its dictionary fails,
  // which shows as a closed checker and, one level down, as a null pointer from Open.
  checker->OpenLexicons();
  EXPECT_FALSE(checker->IsOpen());
  EXPECT_EQ(THunspellDictionary::Open(Scratch.Path() / "a.aff", Scratch.Path() / "a.dic"), nullptr);
}

}  // namespace
}  // namespace tessarin
