/*
 * Checks real words against the English lexicons produced by the build. SetUp copies them into the
 * test's own folder, names the word list folder and loads the spellcheckers; Check then asks the
 * American (1033) or British (2057) one about a word. The tests cover spellings that differ
 * between the two, rarer words, the priority list used for completion, and suggestions for typing
 * mistakes. Without built lexicons every test is skipped.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "language/SpellTestSupport.h"
#include "support/TestPaths.h"

namespace tessarin {
namespace {

// The English lexicons the build makes from the distribution's word lists, as the program's
// first start installs them.
class ShippedLexiconsTest : public test::TSpellFolderTest {
protected:
  void SetUp() override {
    test::TSpellFolderTest::SetUp();
    const std::filesystem::path shipped = test::CompiledResourceDir() / "Spellcheck";
    // A skip in SetUp keeps the test body from running, so a build without lexicons does not show
    // up as failures.
    if (!std::filesystem::exists(shipped / "english.zlx")) GTEST_SKIP() << "the build made no English lexicons";
    // The copy leaves the build's own files untouched. It comes before LoadSpellcheckers, which
    // has to find the lexicons in the folder.
    std::filesystem::copy(shipped, Folder(), std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
    Manager->SetWordListFolder(test::SourceDir() / "resources" / "wordlists");
    Manager->LoadSpellcheckers();
  }
  // Gives CheckWord's result, which in these tests is 0 for a known word and 2 for a misspelled
  // one. Without a spellchecker it records a failure and returns -1, a value no case expects,
  // instead of going through a null pointer.
  int32_t Check(uint32_t language, const std::string& word, std::vector<std::string>* suggestions = nullptr) {
    TSpellchecker* checker = Manager->GetSpellchecker(language, true);
    EXPECT_NE(checker, nullptr);
    return checker ? checker->CheckWord(word, nullptr, false, suggestions, int32_t(language)) : -1;
  }
};

TEST_F(ShippedLexiconsTest, AmericanAndBritishSpellingsAreTold) {
  // Case counts in one direction only: "LONDON" in capitals passes for the name, but "london" in
  // small letters is an error in both varieties.
  const struct {
    const char* word;
    int32_t us, uk;
  } cases[] = {{"color", 0, 2}, {"colour", 2, 0}, {"house", 0, 0}, {"Houses", 0, 0}, {"John's", 0, 0},
               {"teh", 2, 2},   {"LONDON", 0, 0}, {"london", 2, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(Check(1033, c.word), c.us) << c.word;
    EXPECT_EQ(Check(2057, c.word), c.uk) << c.word;
  }
}

// Less common words a standard English dictionary holds, typed correctly, carry no mark.
TEST_F(ShippedLexiconsTest, LessCommonWordsAreKnown) {
  for (const char* word : {"exfoliator", "braininess", "inexactitude", "sinology", "bibliotherapy", "stockbrokerage",
                           "octuple", "disaffirm", "Disaffirmed"}) {
    EXPECT_EQ(Check(1033, word), 0) << word;
    EXPECT_EQ(Check(2057, word), 0) << word;
  }
  EXPECT_EQ(Check(1033, "harmonizer"), 0);
  EXPECT_EQ(Check(1033, "Harmonizers"), 0);
  EXPECT_EQ(Check(2057, "harmoniser"), 0);
}

// British usage has both "-ise" and "-ize": neither is marked in British English, while American
// English keeps to "-ize".
TEST_F(ShippedLexiconsTest, BritishEnglishTakesOxfordSpellings) {
  const struct {
    const char* word;
    int32_t us, uk;
  } cases[] = {{"realize", 0, 0},      {"realise", 2, 0},     {"organization", 0, 0}, {"organisation", 2, 0},
               {"harmonizer", 0, 0},   {"Harmonizers", 0, 0}, {"civilizations", 0, 0}, {"colour", 2, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(Check(1033, c.word), c.us) << c.word;
    EXPECT_EQ(Check(2057, c.word), c.uk) << c.word;
  }
}

// Completion ranks the common words of the shipped priority list first, in either variety.
TEST_F(ShippedLexiconsTest, ThePriorityWordsAreRead) {
  for (const uint32_t language : {1033u, 2057u}) {
    TSpellchecker* checker = Manager->GetSpellchecker(language, true);
    ASSERT_NE(checker, nullptr);
    // Find gives an index, or a negative number when the word is missing. "harmonizer" is a known
    // word yet stands outside the priority list, so the list is not simply the whole lexicon.
    EXPECT_GE(checker->ZavuzAvev().PriorityWords().Find("because"), 0) << language;
    EXPECT_LT(checker->ZavuzAvev().PriorityWords().Find("harmonizer"), 0) << language;
  }
}

TEST_F(ShippedLexiconsTest, SuggestionsForCommonMistakes) {
  // "infront" shows that a suggestion may split the word in two.
  const struct {
    const char* word;
    const char* expected;
  } cases[] = {{"teh", "the"}, {"recieve", "receive"}, {"seperate", "separate"}, {"Febuary", "February"}, {"untill", "until"}, {"infront", "in front"}};
  for (const auto& c : cases) {
    std::vector<std::string> suggestions;
    EXPECT_EQ(Check(1033, c.word, &suggestions), 2) << c.word;
    // All suggestions are collected in brackets only to make a failure readable.
    std::string got;
    for (const std::string& s : suggestions) got += "[" + s + "]";
    EXPECT_NE(std::find(suggestions.begin(), suggestions.end(), c.expected), suggestions.end()) << c.word << ": " << got;
    // At most six suggestions come back, however many words are close.
    EXPECT_LE(suggestions.size(), 6u);
  }
}

}  // namespace
}  // namespace tessarin
