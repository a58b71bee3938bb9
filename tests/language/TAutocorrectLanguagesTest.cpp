/*
 * Exercises the link that lets spellcheckers borrow exceptions and replacement pairs from an
 * AutoCorrect set. The fixture builds one English set, hands the manager a link whose callback
 * finds that set by language id, and writes two small lexicons with their settings files. The
 * tests then check words through the spellcheckers, edit the set and check again, so a change has
 * to travel from the set through the link into each checker.
 */
#include "language/autocorrect/TAutocorrectLanguages.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "language/SpellTestSupport.h"
#include "foundation/Paths.h"
#include "platform/ISystemFolders.h"
#include "language/autocorrect/TAutocorrectLangOptions.h"

namespace tessarin {
namespace {

// The spellcheckers of US and UK English read one English AutoCorrect set through the link.
class AutocorrectLanguagesTest : public test::TSpellFolderTest {
protected:
  // The base set-up runs first because Manager, which receives the link below, comes from the base
  // fixture.
  void SetUp() override {
    TSpellFolderTest::SetUp();
    SetSystemFolders(&Folders);
    EnglishSet = std::make_unique<TAutocorrectLangOptions>(9, nullptr);
    // Emptied so that the two entries added next are the whole list; the count of ReplacePairs in
    // the first test depends on it.
    English().ReplaceList.clear();
    English().SetReplacement("recieve", "receive");
    English().SetReplacement("2nd", "2^^nd");
    English().OtherEx = {"Xyzzy"};
    English().CapSentEx = {"approx."};
    Manager->SetAutocorrect(&Link);
    WriteLexicon("us.zlx", {"receive", "house"});
    WriteSettings("US.kpl", 1033, {"us.zlx"});
    WriteLexicon("uk.zlx", {"receive", "house"}, 2057);
    WriteSettings("UK.kpl", 2057, {"uk.zlx"});
  }
  void TearDown() override {
    TSpellFolderTest::TearDown();
    // Folders is a member of the fixture, so the global pointer is cleared before the fixture is
    // destroyed.
    SetSystemFolders(nullptr);
  }
  int32_t Check(TSpellchecker& checker, const std::string& word, std::vector<std::string>* suggestions = nullptr) {
    return checker.CheckWord(word, nullptr, false, suggestions, checker.Language());
  }

  TFakeSystemFolders Folders{Scratch.Path()};
  std::unique_ptr<TAutocorrectLangOptions> EnglishSet;
  TAutocorrectLangOptions& English() { return *EnglishSet; }
  // The low ten bits of an id are its primary language: 1033 (0x409) and 2057 (0x809) both give 9
  // and share the set, while 1031 (0x407) gives 7 and gets null. EnglishSet is read at each call,
  // so the link can be built before SetUp fills it.
  TAutocorrectLanguages Link{[this](int32_t language) { return (language & 0x3FF) == 9 ? EnglishSet.get() : nullptr; }};
};

TEST_F(AutocorrectLanguagesTest, ExceptionsAreWordsAndTextsToReplaceOfferTheirReplacementFirst) {
  TSpellchecker& us = Open("US.kpl");
  EXPECT_EQ(Check(us, "Xyzzy"), SpellResult::Correct);
  EXPECT_EQ(Check(us, "approx."), SpellResult::Correct);
  std::vector<std::string> suggestions;
  EXPECT_EQ(Check(us, "recieve", &suggestions), SpellResult::Misspelled);
  ASSERT_FALSE(suggestions.empty());
  EXPECT_EQ(suggestions[0], "receive");
  EXPECT_EQ(Check(us, "Recieve", &suggestions), SpellResult::Misspelled);
  ASSERT_FALSE(suggestions.empty());
  EXPECT_EQ(suggestions[0], "Receive");
  // An entry that only raises a part of itself names no misspelling.
  EXPECT_EQ(Link.ReplacePairs(1033).size(), 2u);
  Check(us, "2nd", &suggestions);
  EXPECT_TRUE(std::find(suggestions.begin(), suggestions.end(), "2^^nd") == suggestions.end());
}

TEST_F(AutocorrectLanguagesTest, AChangedListReachesEverySpellcheckerOfTheLanguageOnce) {
  TSpellchecker& us = Open("US.kpl");
  TSpellchecker& uk = Open("UK.kpl");
  std::vector<std::string> suggestions;
  // One check per language takes the initial list, so the flag tested next is already used up.
  Check(us, "recieve", &suggestions);
  Check(uk, "recieve", &suggestions);
  EXPECT_FALSE(Link.TakeReplaceListChanged(1033)) << "each language took the list once";
  Check(us, "hse", &suggestions);
  EXPECT_TRUE(std::find(suggestions.begin(), suggestions.end(), "house") == suggestions.end());
  // Changed while both checkers are open: each must notice it at its next check, and the US
  // checker taking the change must not hide it from the UK one.
  English().SetReplacement("hse", "house");
  for (TSpellchecker* checker : {&us, &uk}) {
    EXPECT_EQ(Check(*checker, "hse", &suggestions), SpellResult::Misspelled) << checker->Language();
    ASSERT_FALSE(suggestions.empty()) << checker->Language();
    EXPECT_EQ(suggestions[0], "house") << checker->Language();
  }
  EXPECT_EQ(Link.LangSpecificFlags(1031), 0) << "a language without a set has no rules";
  EXPECT_TRUE(Link.ExceptionEntries(1031).empty());
  EXPECT_FALSE(Link.TakeReplaceListChanged(1031));
}

}  // namespace
}  // namespace tessarin
