/*
 * Tests the reduction of words to possible stems, their classes of letter case, the cached test
 * for related words and the hyphen suggestions for prefix compounds. RawWordForms gives unfiltered
 * candidates, and GetWordForms drops the short ones and tags the rest.
 */
#include "language/WordForms.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/OverusedWords.h"
#include "language/SpellTestSupport.h"
#include "language/WordLookupContext.h"

namespace tessarin {
namespace {

bool Has(const std::vector<std::string>& list, const std::string& word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

TEST(WordFormsTest, EnglishStemsBeforeTheFinalFilter) {
  const struct {
    const char* word;
    std::vector<std::string> forms;
  } cases[] = {
      {"stopped", {"stopp", "stop", "stoppe", "stoppy"}},
      {"abolition", {"aboli", "abolish"}},
      {"wolves", {"wolf", "wolfe"}},
      {"policemen", {"policeman"}},
      {"unhappiness", {"happiness", "happi", "happy"}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> forms = RawWordForms(c.word, 1033);
    EXPECT_EQ(forms.front(), c.word);
    for (const std::string& form : c.forms) EXPECT_TRUE(Has(forms, form)) << c.word << " lacks " << form;
  }
  // The word is put in small letters first, and duplicates are not removed at this stage.
  EXPECT_EQ(RawWordForms("Houses", 1036), (std::vector<std::string>{"houses", "houses", "house"}));
}

TEST(WordFormsTest, FormsShorterThanFourCharactersNeverSurvive) {
  TTaggedWords list;
  GetWordForms("stopped", 1033, 7, list, nullptr);
  for (const auto& [form, tag] : list) {
    EXPECT_EQ(tag, 7);
    EXPECT_TRUE(form == "stopped" || form.size() >= 4) << form;
  }
  // "stop" has exactly four characters, the shortest length that passes.
  EXPECT_TRUE(std::any_of(list.begin(), list.end(), [](const auto& f) { return f.first == "stop"; }));
}

TEST(WordFormsTest, CaseClasses) {
  const struct {
    const char* word;
    int32_t result;
  } cases[] = {{"house", 0}, {"HOUSE", 3}, {"House", 1}, {"iPod", 2}, {"New York", 1}};
  // Class 0 is all small letters, 3 all capitals, 1 a leading capital, also in each word of a
  // phrase, and 2 any other mixture.
  for (const auto& c : cases) EXPECT_EQ(WordCaseClass(c.word, 1033), c.result) << c.word;
}

TEST(WordFormsTest, RelatedWordsAreCachedPerOrderedPair) {
  TOverusedWords_LangData data(9);
  EXPECT_TRUE(AreRelatedWords("walked", "walking", data, nullptr));
  EXPECT_FALSE(AreRelatedWords("walked", "house", data, nullptr));
  ASSERT_EQ(data.ResultCache.count("walked/walking"), 1u);
  // The stored answer is falsified on purpose, so a false result proves that the cache was used.
  // The reverse order has its own key and is still worked out correctly.
  data.ResultCache["walked/walking"] = 0;  // a second call answers from the cache
  EXPECT_FALSE(AreRelatedWords("walked", "walking", data, nullptr));
  EXPECT_TRUE(AreRelatedWords("walking", "walked", data, nullptr));
}

class CompoundPrefixTest : public test::TSpellFolderTest {
protected:
  std::vector<std::string> Suggest(int32_t language, const std::string& word) {
    // The files are written on the first call of a test; later calls reuse the loaded checkers.
    // Both varieties read the same lexicon, so differing suggestions come from the language alone.
    if (Manager->Spellcheckers().empty()) {
      WriteLexicon("words.zlx", {"war", "esteem", "enter", "active", "self"});
      WriteSettings("US.kpl", 1033, {"words.zlx"});
      WriteSettings("UK.kpl", 2057, {"words.zlx"});
      Manager->LoadSpellcheckers();
    }
    TSpellchecker* checker = Manager->GetSpellchecker(uint32_t(language), true);
    EXPECT_NE(checker, nullptr);
    std::vector<std::string> suggestions;
    TSpellchecker::TLookup lookup;
    lookup.Word = word;
    lookup.Suggestions = &suggestions;
    lookup.Language = language;
    SuggestPrefixCompounds(*checker, lookup);
    return suggestions;
  }
};

TEST_F(CompoundPrefixTest, HyphenRulesDependOnThePrefixAndTheVarietyOfEnglish) {
  EXPECT_TRUE(Suggest(1033, "antiwar").empty());
  EXPECT_EQ(Suggest(2057, "antiwar"), std::vector<std::string>{"anti-war"});
  // "self" is itself an entry, and this compound is offered with a space as well as with a hyphen.
  EXPECT_EQ(Suggest(1033, "selfesteem"), (std::vector<std::string>{"self-esteem", "self esteem"}));
  EXPECT_TRUE(Suggest(1033, "reenter").empty());
  EXPECT_EQ(Suggest(1033, "ultraactive"), std::vector<std::string>{"ultra-active"});
}

}  // namespace
}  // namespace tessarin
