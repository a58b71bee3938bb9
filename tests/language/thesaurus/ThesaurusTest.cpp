/*
 * Checks how looked-up synonyms take on the letter case of the word asked for, and how a chosen
 * replacement is trimmed and cut. A small in-memory library supplies the meanings for the case
 * rules; the last test reads the installed MyThes data instead.
 */
#include "language/thesaurus/Thesaurus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace tessarin::test {
namespace {

class TFakeThesaurus final : public IThesaurusLibrary {
public:
  bool HasLanguage(int32_t language) override { return language == 1033; }
  std::vector<TThesaurusMeaning> Lookup(int32_t, const std::string& word) override {
    ++Lookups;
    // An exact, case-sensitive lookup. Since only "house" is stored, "House" and "HOUSE" find
    // something only if LookupSynonyms asks for the lower-case form.
    const auto found = Entries.find(word);
    return found == Entries.end() ? std::vector<TThesaurusMeaning>{} : found->second;
  }
  std::map<std::string, std::vector<TThesaurusMeaning>> Entries{
      {"house", {{"(noun)", {"home", "dwelling", "White House"}}}}};
  int32_t Lookups = 0;
};

TEST(ThesaurusTest, SynonymsTakeTheCaseOfTheWord) {
  TFakeThesaurus fake;
  // A capital in the word raises the first letter of each synonym, all capitals raise everything,
  // and mixed case leaves them as stored. "White House" keeps its own capitals throughout.
  const struct {
    const char* word;
    std::vector<std::string> expected;
  } cases[] = {
      {"house", {"home", "dwelling", "White House"}},
      {"House", {"Home", "Dwelling", "White House"}},
      {"HOUSE", {"HOME", "DWELLING", "WHITE HOUSE"}},
      {"hOuse", {"home", "dwelling", "White House"}},
      {"mouse", {}},
  };
  for (const auto& c : cases) {
    const std::vector<TThesaurusMeaning> meanings = LookupSynonyms(fake, 1033, c.word);
    EXPECT_EQ(meanings.empty() ? std::vector<std::string>{} : meanings[0].Synonyms, c.expected) << c.word;
  }
}

TEST(ThesaurusTest, TheReplacementIsTrimmedAndBounded) {
  EXPECT_EQ(ThesaurusReplacement("  home "), "home");
  EXPECT_EQ(ThesaurusReplacement("   "), "");
  // 300 characters are cut to 255, not refused.
  EXPECT_EQ(ThesaurusReplacement(std::string(300, 'a')).size(), 255u);
}

TEST(ThesaurusTest, TheSystemDataOfUsEnglish) {
  TMyThesLibrary library;
  if (library.IndexFile(1033).empty()) GTEST_SKIP() << "mythes-en-us is not installed";
  EXPECT_TRUE(library.HasLanguage(1033));
  EXPECT_FALSE(library.HasLanguage(1031)) << "no German data";
  const std::vector<TThesaurusMeaning> meanings = LookupSynonyms(library, 1033, "House");
  ASSERT_FALSE(meanings.empty());
  bool home = false;
  for (const TThesaurusMeaning& m : meanings)
    home = home || std::find(m.Synonyms.begin(), m.Synonyms.end(), "Home") != m.Synonyms.end();
  EXPECT_TRUE(home);
  EXPECT_TRUE(library.Lookup(1033, "qqqzzx").empty());
  // A folder that does not exist must act like a library without languages: no error, just empty
  // answers.
  TMyThesLibrary empty("/nonexistent");
  EXPECT_FALSE(empty.HasLanguage(1033));
  EXPECT_TRUE(empty.Lookup(1033, "house").empty());
}

}  // namespace
}  // namespace tessarin::test
