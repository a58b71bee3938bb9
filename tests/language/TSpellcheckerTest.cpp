/*
 * Runs the spellchecker against tiny lexicons and settings files that the tests write into a
 * scratch folder, and checks verdicts, suggestions, caching, ignored words and the writing back of
 * user dictionaries. A test typically writes its word files and a .kpl settings file naming them,
 * opens a checker through the manager, then asks it about words. Order matters, because some calls
 * leave state behind for later ones: cached verdicts, ignored words, noted letter cases and use
 * counts of shared lexicons. A second fixture varies the global spelling options and builds a
 * manager of its own.
 */
#include "language/TSpellchecker.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "language/SpellTestSupport.h"
#include "support/OptionsFixture.h"

namespace tessarin {
namespace {

// What is absent counts as much as what is present: "houses" and "plan" must stay out, since tests
// below expect them to be unknown. Both "Polish" and "polish" are entries, while "Paris" and
// "John" exist with a capital alone.
const std::vector<std::string> EnglishWords = {
    "a", "active", "an", "basically", "each", "end", "enter", "esteem", "house", "iPod", "irregardless", "John",
    "NASA", "no", "other", "Paris", "phone", "Polish", "polish", "self", "tea", "the", "true", "untrue", "war", "world", "yes"};

class SpellcheckerTest : public test::TSpellFolderTest {
protected:
  // The files have to be on disk before Open, so the lexicon and the settings that name it are
  // written first.
  TSpellchecker& English() {
    WriteLexicon("words.zlx", EnglishWords);
    WriteSettings("English.kpl", 1033, {"words.zlx"});
    return Open("English.kpl");
  }
  // The false argument keeps the result cache out of play, so repeated checks of one word see
  // changes made in between. The caching test calls CheckWord directly with true instead.
  int32_t Check(TSpellchecker& checker, const std::string& word, std::vector<std::string>* suggestions = nullptr) {
    return checker.CheckWord(word, nullptr, false, suggestions, checker.Language());
  }
  // Fits words the checker rejects, as an accepted word fails the first expectation. Both
  // expectations are non-fatal, so the list is returned even then and the caller's own checks
  // still run.
  std::vector<std::string> Suggest(TSpellchecker& checker, const std::string& word) {
    std::vector<std::string> suggestions;
    EXPECT_NE(Check(checker, word, &suggestions), SpellResult::Correct) << word;
    EXPECT_LE(suggestions.size(), size_t(TSpellchecker::MaxSuggestions)) << word;
    return suggestions;
  }
};

bool Contains(const std::vector<std::string>& list, const std::string& word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

// The capital H is enough for the engine name not to be recognised. Initialize still succeeds,
// although x.dic was never written.
TEST_F(SpellcheckerTest, EngineNameMustBeExactlyLowerCaseHunspell) {
  WriteSettings("A.kpl", 1033, {"x.dic"}, {}, "Hunspell");
  Manager->LoadSpellcheckers();
  TSpellchecker* checker = Checker("A.kpl");
  ASSERT_TRUE(checker && checker->Initialize());
  EXPECT_FALSE(checker->IsHunspell());
}

// The quick suggestions of the background check leave out the Hunspell engine's own search (here
// its replacement table), keeping the spellchecker's edit steps.
TEST_F(SpellcheckerTest, QuickSuggestionsSkipTheHunspellSearch) {
  // REP ph f tells Hunspell to try "f" where a word has "ph", which turns "phone" into "fone".
  test::WriteText(Folder() / "tiny.aff", "SET UTF-8\nTRY esianrtolcdugmphbyfvkwz\nREP 1\nREP ph f\n");
  // The leading 3 is the entry count that a .dic file starts with. "phone" is left out, so the
  // engine has to reject it and search for a replacement.
  test::WriteText(Folder() / "tiny.dic", "3\nfone\nphase\nhouse\n");
  WriteSettings("Tiny.kpl", 1033, {"tiny.dic"}, {}, "hunspell");
  TSpellchecker& checker = Open("Tiny.kpl");
  ASSERT_TRUE(checker.IsHunspell());
  EXPECT_TRUE(Contains(Suggest(checker, "phone"), "fone")) << "the engine's replacement table";
  checker.SetQuickSuggestions(true);
  const std::vector<std::string> quick = Suggest(checker, "phone");
  EXPECT_FALSE(Contains(quick, "fone"));
  EXPECT_TRUE(Contains(Suggest(checker, "housse"), "house")) << "a letter too many is still found";
  checker.SetQuickSuggestions(false);
}

// For language 1033 the default pair is english.zlx and us.zlx. With just the first on disk the
// settings entry stands, even though mine.zlx itself does not exist: Initialize lists the files
// without needing to open them.
TEST_F(SpellcheckerTest, DefaultFixedLexiconsReplaceTheSettingsOnlyWhenAllExist) {
  WriteSettings("US.kpl", 1033, {"mine.zlx"});
  WriteLexicon("english.zlx", {"colour"});
  Manager->LoadSpellcheckers();
  TSpellchecker* checker = Checker("US.kpl");
  ASSERT_TRUE(checker->Initialize());
  ASSERT_EQ(checker->FixedLexicons().size(), 1u);
  EXPECT_EQ(checker->FixedLexicons()[0].Path.filename(), "mine.zlx");
  // The pair is now complete, so a second Initialize on the same object replaces the one entry
  // from the settings with the two defaults, in this order.
  WriteLexicon("us.zlx", {"color"});
  ASSERT_TRUE(checker->Initialize());
  ASSERT_EQ(checker->FixedLexicons().size(), 2u);
  EXPECT_EQ(checker->FixedLexicons()[0].Path.filename(), "english.zlx");
  EXPECT_EQ(checker->FixedLexicons()[1].Path.filename(), "us.zlx");
}

TEST_F(SpellcheckerTest, ChecksWordsByTheCaseRuleAndTheSkippedForms) {
  TSpellchecker& checker = English();
  const struct {
    const char* word;
    int32_t result;
  } cases[] = {
      {"house", 0}, {"House", 0}, {"HOUSE", 0}, {"hOuse", 2}, {"Paris", 0}, {"PARIS", 0}, {"paris", 2}, {"NASA", 0},
      {"Nasa", 2},  {"iPod", 0},  {"IPod", 2},  {"polish", 0}, {"Polish", 0}, {"3.14", 0}, {"1-2", 0}, {"-", 0},
      {"A4", 2},    {"teh", 2},   {"XIV", 0},   {"MMM", 2},   {"&", 0},     {"John's", 0}, {"JOHN'S", 0}, {"o'", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(Check(checker, c.word), c.result) << c.word;
}

// "JOHN'S" is accepted because the whole word is in capitals. Here the capital S follows small
// letters, so the word is rejected and the form with a small s must come first.
TEST_F(SpellcheckerTest, AContractionEndingInCapitalsAfterSmallLettersIsCorrected) {
  TSpellchecker& checker = English();
  std::vector<std::string> suggestions;
  EXPECT_EQ(Check(checker, "John'S", &suggestions), SpellResult::Misspelled);
  ASSERT_FALSE(suggestions.empty());
  EXPECT_EQ(suggestions[0], "John's");
}

TEST_F(SpellcheckerTest, SuggestionsFollowTheEditSteps) {
  TSpellchecker& checker = English();
  const struct {
    const char* word;
    const char* expected;
  } cases[] = {
      {"teh", "the"}, {"Teh", "The"}, {"eachother", "each other"}, {"end.The", "end. The"}, {"yes,no", "yes, no"},
      {"fone", "phone"}, {"intrue", "untrue"}, {"basicly", "basically"}, {"hosue", "house"}, {"houe", "house"},
      {"housse", "house"}, {"paris", "Paris"}, {"xiv", "XIV"}, {"thehouse", "the house"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> suggestions = Suggest(checker, c.word);
    std::string got;
    for (const std::string& s : suggestions) got += "[" + s + "]";
    // The expected word may stand anywhere in the list, so a change in ranking passes here. The
    // joined list goes into the message to show what was offered instead.
    EXPECT_TRUE(Contains(suggestions, c.expected)) << c.word << " lacks " << c.expected << ": " << got;
  }
}

TEST_F(SpellcheckerTest, NeverMoreThanSixSuggestions) {
  // All ten entries are one step from "xat": eight replace the x, "at" drops it and "xa" drops the
  // t. Ten candidates for six places make the limit take effect.
  WriteLexicon("words.zlx", {"bat", "cat", "fat", "hat", "mat", "rat", "sat", "vat", "xa", "at"});
  WriteSettings("B.kpl", 1033, {"words.zlx"});
  TSpellchecker& checker = Open("B.kpl");
  std::vector<std::string> suggestions;
  EXPECT_EQ(Check(checker, "xat", &suggestions), SpellResult::Misspelled);
  EXPECT_EQ(suggestions.size(), 6u);
}

TEST_F(SpellcheckerTest, AnAutoCorrectTextToReplaceIsMisspelledWithItsReplacementFirst) {
  test::TFakeAutocorrect autocorrect;
  autocorrect.Pairs = {{"recieve", "receive"}, {"teh", "the"}};
  // Set before the checker is opened. Neither "recieve" nor "receive" is in the lexicon, so the
  // suggestion can come from the autocorrect pair alone.
  Manager->SetAutocorrect(&autocorrect);
  TSpellchecker& checker = English();
  std::vector<std::string> suggestions;
  EXPECT_EQ(Check(checker, "recieve", &suggestions), SpellResult::Misspelled);
  ASSERT_FALSE(suggestions.empty());
  EXPECT_EQ(suggestions[0], "receive");
  // The vector still holds the result of the previous check, yet "The" must now be first. The pair
  // is stored as "teh" and "the", so the lookup ignores the leading capital and the replacement
  // takes it over.
  EXPECT_EQ(Check(checker, "Teh", &suggestions), SpellResult::Misspelled);
  EXPECT_EQ(suggestions[0], "The");
}

TEST_F(SpellcheckerTest, AnExclusionInAUserDictionaryOverridesTheLexicons) {
  WriteLexicon("words.zlx", EnglishWords);
  // The leading minus marks an exclusion. The word is also in words.zlx, so the verdict shows that
  // the exclusion outranks the entry, and neither the word nor its raw form with the minus may be
  // offered.
  test::WriteText(Folder() / "mine.tlx", "-irregardless\r\n");
  WriteSettings("E.kpl", 1033, {"words.zlx"}, {"mine.tlx"});
  TSpellchecker& checker = Open("E.kpl");
  std::vector<std::string> suggestions;
  EXPECT_EQ(Check(checker, "irregardless", &suggestions), SpellResult::Misspelled);
  EXPECT_FALSE(Contains(suggestions, "irregardless"));
  EXPECT_FALSE(Contains(suggestions, "-irregardless"));
}

TEST_F(SpellcheckerTest, SwissGermanAcceptsSsForSharpS) {
  // \xDF is the sharp s in the Western code page. The literal is split because a hex escape takes
  // in all hex digits that follow, and the "e" would otherwise become part of it.
  WriteLexicon("de.zlx", {"Stra\xDF" "e"}, 2055);
  WriteSettings("CH.kpl", 2055, {"de.zlx"});
  TSpellchecker& checker = Open("CH.kpl");
  EXPECT_EQ(Check(checker, "Strasse"), SpellResult::Correct);
  // Two letters s stand for the sharp one; a single s is still an error.
  EXPECT_EQ(Check(checker, "Strase"), SpellResult::Misspelled);
}

TEST_F(SpellcheckerTest, IgnoredWordsFollowTheCaseRuleAndSurviveAReload) {
  TSpellchecker& checker = English();
  checker.IgnoreWord("blorp");
  EXPECT_GE(Host.Refreshes, 1);
  for (const char* word : {"blorp", "Blorp", "BLORP"}) EXPECT_EQ(Check(checker, word), SpellResult::Correct) << word;
  // An ignored word obeys the same case rule as a lexicon entry: small letters cover "Blorp" and
  // "BLORP", but not a capital in the middle.
  EXPECT_EQ(Check(checker, "bLorp"), SpellResult::Misspelled);
  checker.ReloadLexicons();
  EXPECT_EQ(Check(checker, "blorp"), SpellResult::Correct);
  // Unlike ReloadLexicons, closing and opening again empties the list of ignored words. That also
  // clears the way for the next step, where "Blorp" is ignored alone and must not cover "blorp".
  checker.CloseLexicons();
  checker.OpenLexicons();
  EXPECT_EQ(Check(checker, "blorp"), SpellResult::Misspelled);
  checker.IgnoreWord("Blorp");
  EXPECT_EQ(Check(checker, "blorp"), SpellResult::Misspelled);
}

TEST_F(SpellcheckerTest, CorrectWordsAreCachedUntilResultsAreInvalidated) {
  TSpellchecker& checker = English();
  // The true argument stores the verdict, so this first call is what the second one is answered
  // from.
  EXPECT_EQ(checker.CheckWord("house", nullptr, true, nullptr, 1033), SpellResult::Correct);
  checker.IgnoreAllLexicon().Words().Add("-house");  // would now exclude it, but the cache answers
  EXPECT_EQ(checker.CheckWord("house", nullptr, true, nullptr, 1033), SpellResult::Correct);
  const int32_t before = Manager->ChangeCount();
  // One call raises the change count by exactly one and drops the stored verdict. The check that
  // follows judges "house" anew and meets the exclusion added above.
  Manager->InvalidateResults();
  EXPECT_EQ(Manager->ChangeCount(), before + 1);
  EXPECT_EQ(checker.CheckWord("house", nullptr, true, nullptr, 1033), SpellResult::Misspelled);
}

// The length counts the spaces between words, not the words: five letters give 4, and thirteen
// would give 12 but are held at 11. The value starts at 3 although no entry of the lexicon has a
// space.
TEST_F(SpellcheckerTest, PhraseLengthIsCappedAtEleven) {
  TSpellchecker& checker = English();
  EXPECT_EQ(checker.LongestPhrase(), 3);
  checker.NotePhraseLength("a b c d e");
  EXPECT_EQ(checker.LongestPhrase(), 4);
  checker.NotePhraseLength("a b c d e f g h i j k l m");
  EXPECT_EQ(checker.LongestPhrase(), 11);
}

TEST_F(SpellcheckerTest, DictionaryCaseIsTheLexiconsForm) {
  TSpellchecker& checker = English();
  EXPECT_EQ(checker.GetDictionaryCase("PARIS"), "Paris");
  EXPECT_EQ(checker.GetDictionaryCase("HOUSE"), "house");
  EXPECT_EQ(checker.GetDictionaryCase("ZORGLUB"), "ZORGLUB");
  EXPECT_EQ(checker.GetDictionaryCase("Zorglub"), "Zorglub");
  // The same question as two lines earlier gets another answer, because asking about "Zorglub" in
  // between made that form known. Changing the order of these calls changes the results.
  EXPECT_EQ(checker.GetDictionaryCase("ZORGLUB"), "Zorglub");
}

TEST_F(SpellcheckerTest, AddWordCreatesTheFirstFreeUserDictionary) {
  TSpellchecker& checker = English();
  // The file merely exists on disk and is named in no settings, yet its name counts as taken, so
  // the next number is used.
  test::WriteText(Folder() / "My Dictionary 1.tlx", "other\r\n");
  EXPECT_EQ(checker.MakeUserDictionaryName().filename(), "My Dictionary 2.tlx");
  // The host supplies the letter case under which the word is stored. "zorglub" is therefore added
  // as "Zorglub", and the small-letter form stays misspelled.
  Host.CaseFix = "Zorglub";
  // The index -1 names no open dictionary, so one is created; index 0 further down means the first
  // editable lexicon.
  ASSERT_TRUE(checker.AddWord("zorglub", -1));
  ASSERT_EQ(checker.EditableLexicons().size(), 1u);
  EXPECT_EQ(checker.EditableLexicons()[0].Path.filename(), "My Dictionary 2.tlx");
  EXPECT_EQ(Check(checker, "Zorglub"), SpellResult::Correct);
  EXPECT_EQ(Check(checker, "zorglub"), SpellResult::Misspelled);
  // When the host declines, AddWord returns false and adds nothing, which is why the file read
  // below holds just "Zorglub".
  Host.Confirm = false;
  EXPECT_FALSE(checker.AddWord("blub", 0));
  Manager.reset();  // closes the lexicons and writes settings and dictionary back
  EXPECT_EQ(test::ReadText(Folder() / "My Dictionary 2.tlx"), "Zorglub\r\n");
  const std::string settings = test::ReadText(Folder() / "English.kpl");
  EXPECT_NE(settings.find("[Editable Lexicons]\r\nCount=1\r\nLexicon1=My Dictionary 2.tlx"), std::string::npos) << settings;
  // The settings were written without an engine name, and saving them must not add one.
  EXPECT_EQ(settings.find("Engine"), std::string::npos);
}

TEST_F(SpellcheckerTest, CommentLinesOfAUserDictionaryAreDroppedAndTheFileRewritten) {
  WriteLexicon("words.zlx", EnglishWords);
  test::WriteText(Folder() / "mine.tlx", "# my words\r\n\r\ncolour\r\n; old\r\n");
  WriteSettings("E.kpl", 1033, {"words.zlx"}, {"mine.tlx"});
  TSpellchecker& checker = Open("E.kpl");
  EXPECT_EQ(Check(checker, "colour"), SpellResult::Correct);
  // No word was added, yet closing writes the file: its four lines shrink to the single real
  // entry.
  checker.CloseLexicons();
  EXPECT_EQ(test::ReadText(Folder() / "mine.tlx"), "colour\r\n");
}

TEST_F(SpellcheckerTest, TwoSpellcheckersShareAUserDictionaryAndWriteItOnce) {
  WriteLexicon("words.zlx", EnglishWords);
  test::WriteText(Folder() / "shared.tlx", "colour\r\n");
  WriteSettings("US.kpl", 1033, {"words.zlx"}, {"shared.tlx"});
  WriteSettings("UK.kpl", 2057, {"words.zlx"}, {"shared.tlx"});
  TSpellchecker& us = Open("US.kpl");
  TSpellchecker& uk = Open("UK.kpl");
  // Both settings name the same path, so the manager hands out one lexicon object and counts its
  // users. A word added through one checker is thus known to the other at once.
  ASSERT_EQ(us.EditableLexicons()[0].Lexicon, uk.EditableLexicons()[0].Lexicon);
  EXPECT_EQ(us.EditableLexicons()[0].Lexicon->UseCount(), 2);
  ASSERT_TRUE(us.AddWord("flavour", 0));
  EXPECT_EQ(Check(uk, "flavour"), SpellResult::Correct);
  // This lowers the use count from 2 to 1 and leaves the file alone. The last user to close writes
  // it, with the added word.
  us.CloseLexicons();
  EXPECT_EQ(test::ReadText(Folder() / "shared.tlx"), "colour\r\n");
  uk.CloseLexicons();
  EXPECT_EQ(test::ReadText(Folder() / "shared.tlx"), "colour\r\nflavour\r\n");
}

TEST_F(SpellcheckerTest, AUserDictionaryNamedTwiceIsClosedOnceForEachEntryAndWrittenBack) {
  WriteLexicon("words.zlx", EnglishWords);
  test::WriteText(Folder() / "twice.tlx", "colour\r\n");
  WriteSettings("E.kpl", 1033, {"words.zlx"}, {"twice.tlx", "twice.tlx"});
  TSpellchecker& checker = Open("E.kpl");
  ASSERT_EQ(checker.EditableLexicons().size(), 2u);
  TSpellcheckLexicon* lexicon = checker.EditableLexicons()[0].Lexicon;
  ASSERT_EQ(lexicon, checker.EditableLexicons()[1].Lexicon);
  // The count goes by entries, not by spellcheckers: one checker that names the file twice holds
  // it twice, and has to release it twice.
  EXPECT_EQ(lexicon->UseCount(), 2);
  ASSERT_TRUE(checker.AddWord("flavour", 0));
  // Removing the second entry gives back one use. The first entry still points to the same open
  // lexicon, so "flavour", not yet written to disk, must remain known.
  checker.RemoveLexicon(1, true);
  ASSERT_EQ(checker.EditableLexicons()[0].Lexicon, lexicon);
  EXPECT_EQ(lexicon->UseCount(), 1);
  EXPECT_EQ(Check(checker, "flavour"), SpellResult::Correct);
  checker.OpenLexicons();  // closes and opens again: the reopened entries share one lexicon
  checker.CloseLexicons();
  EXPECT_EQ(test::ReadText(Folder() / "twice.tlx"), "colour\r\nflavour\r\n");
  // With the last use gone the manager must have forgotten the lexicon, or a later search would
  // return a closed one.
  EXPECT_EQ(Manager->FindLoadedLexicon(Folder() / "twice.tlx"), nullptr);
}

TEST_F(SpellcheckerTest, AMissingUserDictionaryIsCreatedAndABrokenLexiconDroppedFromTheSettings) {
  WriteLexicon("words.zlx", EnglishWords);
  std::vector<uint8_t> broken = EncodeFixedLexicon({"alpha", "beta"}, 1033, false);
  broken[4] = 9;  // claims nine words
  test::WriteText(Folder() / "broken.zlx", std::string(broken.begin(), broken.end()));
  WriteSettings("E.kpl", 1033, {"words.zlx", "broken.zlx"}, {"new.tlx"});
  TSpellchecker& checker = Open("E.kpl");
  EXPECT_TRUE(std::filesystem::exists(Folder() / "new.tlx"));
  // The damaged file loses its entry and the settings are marked as changed, while words.zlx
  // beside it goes on working.
  ASSERT_EQ(checker.FixedLexicons().size(), 1u);
  EXPECT_TRUE(checker.SettingsChanged());
  EXPECT_EQ(Check(checker, "house"), SpellResult::Correct);
}

TEST_F(SpellcheckerTest, TheFrenchDeterminerListsHoldTheirEntriesApart) {
  // No lexicon is named, since the determiner lists are there after Initialize alone.
  WriteSettings("F.kpl", 1036, {});
  Manager->LoadSpellcheckers();
  TSpellchecker* checker = Checker("F.kpl");
  ASSERT_TRUE(checker->Initialize());
  const TSpellWordList& plural = checker->PluralDeterminers();
  for (const char* entry : {"des", "\xE8s", "cent-une", "mille", "soixante", "cent", "toutes", "trillions de", "dizaine de",
                            "vingt-et-une", "trente"}) {
    EXPECT_GE(plural.FindExact(entry), 0) << entry;
  }
  // Two neighbouring string literals without a comma between them merge silently in C++, so "des"
  // and "\xE8s" would become one entry. These joined forms must be absent. "un" belongs to the
  // singular list instead.
  for (const char* joined : {"des\xE8s", "cent-unemille", "soixantecent", "toutesun", "vingt-et-unetrente", "un"}) {
    EXPECT_LT(plural.FindExact(joined), 0) << joined;
  }
  EXPECT_TRUE(plural.IsSorted());
  EXPECT_GE(checker->SingularDeterminers().FindExact("un"), 0);
}

TEST_F(SpellcheckerTest, WordsInParenthesesAfterAStemAreOptionalEndings) {
  TSpellchecker& checker = English();
  const std::string plain = "the house(s) and war(es)";
  // The range {0, 10, 1} is the "s" at offset 10 of paragraph 0. The ending is joined to the stem
  // before the bracket, and it is "houses" that gets looked up.
  EXPECT_EQ(checker.CheckDocWord(plain, {0, 10, 1}, 1033, nullptr, "s"), SpellResult::Misspelled);  // "houses" is unknown
  checker.IgnoreAllLexicon().Words().Add("houses");
  EXPECT_EQ(checker.CheckDocWord(plain, {0, 10, 1}, 1033, nullptr, "s"), SpellResult::Correct);
  checker.IgnoreAllLexicon().Words().Add("wars");
  std::vector<std::string> suggestions;
  // "wares" is unknown but "wars" is known, so the suggestion is the ending "s" alone, ready to
  // replace the "es" inside the brackets.
  EXPECT_EQ(checker.CheckDocWord(plain, {0, 21, 2}, 1033, &suggestions, "es"), SpellResult::Misspelled);
  EXPECT_EQ(suggestions, std::vector<std::string>{"s"});
}

TEST_F(SpellcheckerTest, MultiWordEntriesAreFoundAroundTheWord) {
  WriteLexicon("words.zlx", EnglishWords);
  test::WriteText(Folder() / "mine.tlx", "ad hoc\r\n");
  WriteSettings("E.kpl", 1033, {"words.zlx"}, {"mine.tlx"});
  TSpellchecker& checker = Open("E.kpl");
  const std::string plain = "an ad hoc plan";
  // "ad" is no entry by itself; it is accepted because it forms "ad hoc" with the word after it.
  // "plan" completes no entry and stays misspelled.
  EXPECT_EQ(checker.CheckDocWord(plain, {0, 3, 2}, 1033, nullptr, "ad"), SpellResult::Correct);
  EXPECT_EQ(checker.CheckDocWord(plain, {0, 10, 4}, 1033, nullptr, "plan"), SpellResult::Misspelled);
  // Hyphenated pieces of the words around are dropped until the phrase is found.
  const std::string hyphens = "an ad hoc-ish plan";
  EXPECT_EQ(checker.CheckDocWord(hyphens, {0, 3, 2}, 1033, nullptr, "ad"), SpellResult::Correct);
}

// Derives from the options fixture so that tests can set the global spelling switches. It
// therefore has to write its files and set up the manager itself.
class SpellingOptionsTest : public test::TOptionsFixture {
protected:
  // An English spellchecker on the words, in a folder of the test's own.
  TSpellchecker* English(const std::vector<std::string>& words) {
    const std::vector<uint8_t> bytes = EncodeFixedLexicon(words, 1033, false);
    test::WriteText(Folder.Path() / "w.zlx", std::string(bytes.begin(), bytes.end()));
    test::WriteText(Folder.Path() / "E.kpl", "[General]\r\nLanguage=1033\r\n[Fixed Lexicons]\r\nCount=1\r\nLexicon1=w.zlx\r\n");
    Manager = std::make_unique<TSpellcheckManager>(Folder.Path(), Folder.Path() / "none");
    Manager->LoadSpellcheckers();
    return Manager->GetSpellchecker(1033, true);
  }

  // Declared before the manager because members are destroyed in reverse order: the manager, which
  // may write files when it goes, is gone before its folder.
  test::TScratchDir Folder;
  std::unique_ptr<TSpellcheckManager> Manager;
};

TEST_F(SpellingOptionsTest, OptionsSkipCapitalisedAllCapsNumberedAndMixedCaseWords) {
  TSpellchecker* checker = English({"house"});
  ASSERT_NE(checker, nullptr);
  const struct {
    uint16_t options;
    const char* word;
    int32_t result;
  } cases[] = {
      {0, "WORLD", 2}, {SpellingOption::IgnoreAllCaps, "WORLD", 0}, {0, "Zork", 2},
      {SpellingOption::IgnoreCapitalized, "Zork", 0}, {0, "A4", 2}, {SpellingOption::IgnoreWithNumbers, "A4", 0},
      {0, "zOrk", 2}, {SpellingOption::IgnoreMixedCase, "zOrk", 0}, {0, "HOUSE", 0}, {0, "HoUSE", 2},
  };
  for (const auto& c : cases) {
    // MatchCase is added to every row. Without it "HoUSE" would be accepted as "house", just as
    // "hOuSe" is at the end of the test.
    Options().Spellcheck.Flags2 = uint16_t(c.options | SpellingOption::MatchCase);
    EXPECT_EQ(checker->CheckWord(c.word, nullptr, false, nullptr, 1033), c.result) << c.word << " options " << c.options;
  }
  Options().Spellcheck.Flags2 = 0;  // the case of lexicon entries is not matched
  EXPECT_EQ(checker->CheckWord("hOuSe", nullptr, false, nullptr, 1033), SpellResult::Correct);
}

TEST_F(SpellingOptionsTest, AWordAsTypedIsJudgedWithoutTheCaseSwitchesOrTheCache) {
  TSpellchecker* checker = English({"house", "CDs"});
  ASSERT_NE(checker, nullptr);
  // MatchCase is left out as well, so CheckWord lets "cds" pass against the entry "CDs".
  // AcceptsAsTyped must still refuse it.
  const uint16_t lenient = SpellingOption::IgnoreCapitalized | SpellingOption::IgnoreAllCaps | SpellingOption::IgnoreMixedCase;
  Options().Spellcheck.Flags2 = lenient;
  const struct {
    const char* word;
    bool asTyped;
  } cases[] = {{"HOuse", false}, {"hOUSE", false}, {"Zork", false}, {"HOUSE", true},
               {"House", true},  {"CDs", true},    {"cds", false}};
  for (const auto& c : cases) {
    // The user's switches accept every one of them, and the cache remembers that.
    EXPECT_EQ(checker->CheckWord(c.word, nullptr, true, nullptr, 1033), SpellResult::Correct) << c.word;
    EXPECT_EQ(checker->AcceptsAsTyped(c.word, 1033), c.asTyped) << c.word;
  }
  EXPECT_EQ(TSpellcheckManager::SpellingOptions(), lenient) << "the user's switches come back";
}

}  // namespace
}  // namespace tessarin
