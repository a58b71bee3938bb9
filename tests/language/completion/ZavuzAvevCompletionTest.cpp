/*
 * Exercises word completion from the single steps up to the edit that accepts a word. The first
 * tests feed plain candidate lists to the steps that gather, drop, sort and group. The later ones
 * place the caret in a built document, let ZavuzAvevComplete fill the shared ZavuzAvev() state
 * with a prefix and ranked completions, and read the result from there. Two word lists of the
 * spellchecker feed the ranking: found words, which the tests fill by hand, and collected words,
 * which learning from typed text adds to. The last tests hold the word index against a plain
 * reading of the text while the document is edited.
 */
#include "language/completion/ZavuzAvevCompletion.h"
#include "language/completion/ZavuzAvevWords.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "../SpellPassFixture.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/EditTestHelpers.h"
#include "document/editing/MainLanguage.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TextOfRanges.h"
#include "document/model/ParTextWatch.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TSubOperation.h"
#include "foundation/OverusedWords.h"
#include "foundation/TOptions.h"
#include "language/SpellText.h"
#include "language/TSpellchecker.h"
#include "support/DocBuilder.h"
#include "support/FakeLayoutUpdate.h"

namespace tessarin::test {
namespace {

using StringList = std::vector<std::string>;

TEST(ZavuzAvevStepsTest, GatherTakesTheTypedLetterCase) {
  TSpellWordList found(1033);
  // Added out of order on purpose: the expected lists are alphabetical without regard to case, so
  // "hour" comes before "house" although it was added later.
  for (const char* word : {"house", "houses", "Houston", "hour", "tree", "NASA"}) found.Add(word, 1);
  const TSpellCase& letters = TSpellCase::ForLanguage(1033);
  // Capitals only travel from the prefix to the word. A lower-case prefix leaves "Houston" and
  // "NASA" as stored, one capital raises the first letter, all capitals raise the whole word, and
  // a mixed prefix such as "hOu" counts as lower case.
  const struct {
    const char* prefix;
    StringList expected;
  } cases[] = {
      {"hou", {"hour", "house", "houses", "Houston"}},
      {"HOU", {"HOUR", "HOUSE", "HOUSES", "HOUSTON"}},
      {"Hou", {"Hour", "House", "Houses", "Houston"}},
      {"hOu", {"hour", "house", "houses", "Houston"}},
      {"nas", {"NASA"}},
      {"ho", {}},       // too short to complete
      {"housex", {}},   // longer than every entry it starts like
      {"xyz", {}},
  };
  for (const auto& c : cases) {
    StringList words;
    for (const TZavuzAvevCandidate& candidate : ZavuzAvevSteps::Gather(found, c.prefix, letters)) {
      words.push_back(candidate.Word);
      // Found is the candidate's index in the word list. Only letter case may differ between the
      // two, so the lengths must agree.
      EXPECT_EQ(found[candidate.Found].Word.size(), candidate.Word.size()) << c.prefix;
    }
    EXPECT_EQ(words, c.expected) << c.prefix;
  }
}

TEST(ZavuzAvevStepsTest, ShortCandidatesGoWithTheWeakOnesBehindThem) {
  TSpellWordList found(1033);
  std::vector<TZavuzAvevCandidate> list{{"house", -1}, {"hous", -1}, {"housing", -1}, {"household", -1}};
  std::vector<int32_t> scores{30, 20, 9, 12};
  // "hous" adds one letter to "hou": it goes, and "housing" (below half of its 20) with it.
  ZavuzAvevSteps::DropShort(list, scores, 3, 2);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Word, "house");
  EXPECT_EQ(list[1].Word, "household");
  EXPECT_EQ(scores, (std::vector<int32_t>{30, 12}));
}

TEST(ZavuzAvevStepsTest, SortsByScoreThenFoundCountThenLength) {
  TSpellWordList found(1033);
  found.Add("green", 1);
  found.Add("greenery", 9);
  found.Add("greenhouse", 9);
  std::vector<TZavuzAvevCandidate> list;
  for (const char* word : {"green", "greenhouse", "greenery"}) list.push_back({word, found.FindExact(word)});
  // Equal scores push the decision on to the next keys. The found counts 9, 9 and 1 put "green"
  // last although it is shortest, and among the two with 9 the shorter "greenery" leads.
  std::vector<int32_t> scores{5, 5, 5};
  ZavuzAvevSteps::SortByScore(list, scores, found);
  EXPECT_EQ(list[0].Word, "greenery");
  EXPECT_EQ(list[1].Word, "greenhouse");
  EXPECT_EQ(list[2].Word, "green");
  // Scores belong to positions in the list as it was just sorted, not as it was first filled: the
  // 7 is now that of "green", which stands third.
  scores = {1, 1, 7};
  ZavuzAvevSteps::SortByScore(list, scores, found);
  EXPECT_EQ(list[0].Word, "green");
}

TEST(ZavuzAvevStepsTest, APhraseBehindItsFirstWordIsDropped) {
  const TSpellCase& letters = TSpellCase::ForLanguage(1033);
  // "united states" begins with the word already offered before it, and the comparison ignores
  // case, since that candidate is written "United". "unity" shares only the prefix and stays.
  std::vector<TZavuzAvevCandidate> list{{"United", -1}, {"united states", -1}, {"unity", -1}};
  std::vector<int32_t> scores{3, 2, 1};
  ZavuzAvevSteps::DropPhraseDuplicates(list, scores, "uni", true, letters);
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].Word, "unity");
}

// Fixture for completion in a real document. Completion is switched on, a suggestion must add at
// least two letters unless a test sets another number, and SC is the US English spellchecker that
// receives the test's words.
class ZavuzAvevTest : public TSpellPassTest {
protected:
  void SetUp() override {
    TSpellPassTest::SetUp();
    Options().Edit.Flags |= ZavuzAvevFlag::On;
    Options().Edit.ZavuzAvev_SuggAddedLength = 2;
    SC = Manager->GetSpellchecker(1033, true);
    ASSERT_NE(SC, nullptr);
    RegisterTypingBodies();
  }
  // The operation bodies and the completion state are global, so they are cleared before the base
  // takes the document and its manager down. Otherwise the next test would start with the
  // candidates of this one.
  void TearDown() override {
    for (uint8_t type : {otTypeText, otTypeFragment, otDeleteFragments, otReplaceRange, otInsertSymbol})
      RegisterOperationBody(type, nullptr);
    ZavuzAvev().Clear();
    TSpellPassTest::TearDown();
  }
  // Words go to SC unless another spellchecker is named. The number is the found count, which
  // decides the order when nothing in the text favours a word.
  void Found(const std::vector<std::pair<std::string, int32_t>>& words, TSpellchecker* checker = nullptr) {
    for (const auto& [word, count] : words) (checker ? checker : SC)->ZavuzAvev().FoundWords().Add(word, count);
  }
  // Moves the caret and runs completion in insert mode. The returned words are in rank order, so
  // the tests compare order as well as content.
  StringList CompleteAt(int32_t par, int32_t offset) {
    Doc().Caret() = TDocPos{par, offset, 0, 0};
    ZavuzAvevComplete(*Manager, Doc(), false);
    StringList words;
    for (const TZavuzAvevCandidate& c : ZavuzAvev().Completions) words.push_back(c.Word);
    return words;
  }
  // Leaves out the paragraph mark, which Length() includes.
  std::string ParText(int32_t par) { return GetParText(Doc(), par, 0, Doc().Par(par).Length() - 1); }
  TSpellchecker* SC = nullptr;
};

// Adds the fakes that edits to the document run against. As members they exist before SetUp and
// outlive TearDown, so they cover every edit a test makes.
class ZavuzAvevAcceptTest : public ZavuzAvevTest {
protected:
  TFakeLayoutUpdate Layout;
  TFakeEditingServices Services;
  TFakeEditEnvironment Environment;
};

// Forms of one word stand together, each moved behind the first candidate it is related to, its
// score with it; a different letter-case class keeps words apart.
TEST(ZavuzAvevStepsTest, FormsOfOneWordStandTogether) {
  TOverusedWords_LangData data(9);
  data.InflectedGroups = {"house,houses,housed"};
  // Words with the same number in the index belong together: 0 is the place of their group in
  // InflectedGroups. The homophones below share 7 in the same way.
  for (const char* word : {"house", "houses", "housed"}) data.InflectedIndex.Add(word, 0);
  for (const char* word : {"right", "write", "rite"}) data.HomophoneIndex.Add(word, 7);
  const auto words = [](const std::vector<TZavuzAvevCandidate>& list) {
    StringList out;
    for (const auto& c : list) out.push_back(c.Word);
    return out;
  };
  const auto candidates = [](StringList words) {
    std::vector<TZavuzAvevCandidate> list;
    for (auto& w : words) list.push_back({w, -1});
    return list;
  };
  const auto lowerClass = [](const std::string&) { return 0; };

  std::vector<TZavuzAvevCandidate> list = candidates({"house", "hour", "houses", "hours"});
  std::vector<int32_t> scores{9, 8, 7, 6};
  ZavuzAvevSteps::GroupForms(list, &scores, data, lowerClass);
  EXPECT_EQ(words(list), (StringList{"house", "houses", "hour", "hours"}));
  // The 7 of "houses" moves up with it, so the scores no longer fall steadily. Sorting by score
  // after this step would pull the forms apart again.
  EXPECT_EQ(scores, (std::vector<int32_t>{9, 7, 8, 6}));

  list = candidates({"right", "light", "write"});
  // Scores are optional: with null only the words are moved.
  ZavuzAvevSteps::GroupForms(list, nullptr, data, lowerClass);
  EXPECT_EQ(words(list), (StringList{"right", "write", "light"})) << "homophones";

  list = candidates({"house", "hour", "Houses"});
  // The class function sets "Houses" apart by its capital, so it stays behind "hour" although the
  // index relates it to "house".
  ZavuzAvevSteps::GroupForms(list, nullptr, data, [](const std::string& w) { return w[0] == 'H' ? 1 : 0; });
  EXPECT_EQ(words(list), (StringList{"house", "hour", "Houses"})) << "another case class";

  list = candidates({"house", "houses"});
  ZavuzAvevSteps::GroupForms(list, nullptr, data, lowerClass);
  EXPECT_EQ(words(list), (StringList{"house", "houses"})) << "two candidates are left as they are";
}

TEST_F(ZavuzAvevTest, WhereNothingIsOffered) {
  // With two added letters required, "mats" can never be offered for "mat", while "house" just
  // qualifies for "hou".
  Found({{"house", 3}, {"houses", 1}, {"mats", 1}});
  const struct {
    const char* text;
    int32_t caret;
    StringList expected;
    const char* why;
  } cases[] = {
      {"We see the hou\n", 14, {"house", "houses"}, "a known prefix"},
      {"We see the HOU\n", 14, {"HOUSE", "HOUSES"}, "all capitals"},
      {"Hou\n", 3, {"House", "Houses"}, "a capitalised prefix at offset 3"},
      {"ho\n", 2, {}, "the caret at offset 2"},
      {"The end.hou\n", 11, {}, "glued to a full stop"},
      {"We see the mat\n", 14, {}, "mats adds one letter only"},
      {"We see the hou \n", 15, {}, "after a blank"},
      {"We see the houq\n", 14, {}, "inside a word that is not one"},
      {"We see the houwe\n", 14, {"house", "houses"}, "before a word of its own"},
  };
  for (const auto& c : cases) {
    Make(c.text);
    EXPECT_EQ(CompleteAt(0, c.caret), c.expected) << c.why;
  }
  // Back to the text that offers two words in the first case. An empty list below can then only
  // come from the one condition changed each time: a selection, overwrite mode, or the option
  // switched off.
  Make("We see the hou\n");
  SetSelection(Doc(), 0, 11, 0, 14, 0);
  ZavuzAvevComplete(*Manager, Doc(), false);
  EXPECT_TRUE(ZavuzAvev().Completions.empty()) << "a selection";
  ClearSelection(Doc(), 0);
  Doc().Caret() = TDocPos{0, 14, 0, 0};
  ZavuzAvevComplete(*Manager, Doc(), true);
  EXPECT_TRUE(ZavuzAvev().Completions.empty()) << "overwrite mode";
  Options().Edit.Flags &= ~ZavuzAvevFlag::On;
  EXPECT_EQ(CompleteAt(0, 14), StringList{}) << "switched off";
}

TEST_F(ZavuzAvevTest, ThePrefixRangeIsTheTypedWord) {
  Found({{"house", 3}});
  // The typed word starts at offset 11 and ends at the caret at 14. This is the range that
  // accepting a word replaces, so it must cover exactly the prefix.
  Make("We see the hou\n");
  EXPECT_EQ(CompleteAt(0, 14), StringList{"house"});
  EXPECT_EQ(ZavuzAvev().Prefix.Pos.Offset, 11);
  EXPECT_EQ(ZavuzAvev().Prefix.Length, 3);
  EXPECT_EQ(ZavuzAvev().Spellchecker, SC);
}

TEST_F(ZavuzAvevTest, WhatTheUserWroteAfterTheSameWordsRanksFirst) {
  Found({{"treetop", 9}, {"trellis", 1}});
  Make("We like the green tre\n");
  EXPECT_EQ(CompleteAt(0, 21), (StringList{"treetop", "trellis"}));
  // One collected phrase whose two leading words stand before the prefix outweighs a found count
  // of 9 against 1.
  SC->ZavuzAvev().CollectedWords().Add("the green trellis", 1);
  EXPECT_EQ(CompleteAt(0, 21), (StringList{"trellis", "treetop"}));
}

TEST_F(ZavuzAvevTest, WordsOfNearbyParagraphsCount) {
  Found({{"treetop", 2}, {"trellis", 3}});
  // With nothing else in the text the found counts decide, 3 against 2. The second text has
  // "treetop" twice in the next paragraph, which is enough to turn that order round.
  Make("We like the tre\n");
  EXPECT_EQ(CompleteAt(0, 15), (StringList{"trellis", "treetop"}));
  Make("We like the tre\nA treetop and a treetop.\n");
  EXPECT_EQ(CompleteAt(0, 15), (StringList{"treetop", "trellis"}));
}

TEST_F(ZavuzAvevTest, DeterminersChooseSingularOrPlural) {
  // "tree" adds a single letter to "tre", so the fixture's minimum of two would suppress it.
  Options().Edit.ZavuzAvev_SuggAddedLength = 1;
  Found({{"tree", 5}, {"trees", 1}});
  Make("We see two tre\nWe see one tre\n");
  EXPECT_EQ(CompleteAt(0, 14), (StringList{"tree", "trees"}));
  Make("We see two tre\nWe see one tre\n");
  // After "one" the plural is removed although it is in the found words; after "two" both forms
  // are offered.
  EXPECT_EQ(CompleteAt(1, 14), StringList{"tree"});
  // Clearing leaves only the singular to be found, so the "trees" expected below has to be formed
  // from it and confirmed by the spellchecker.
  SC->ZavuzAvev().FoundWords().Clear();
  Found({{"tree", 5}});
  Make("We see two tre\n");
  EXPECT_EQ(CompleteAt(0, 14), (StringList{"tree", "trees"})) << "the plural the lexicon accepts is added";
}

class ZavuzAvevTwoEnglishTest : public ZavuzAvevTest {
protected:
  // Adds a British spellchecker with a tiny lexicon of its own, so that the manager has two
  // variants of English to draw on.
  void AddSpellcheckers(const std::filesystem::path& folder) override {
    WriteSpellchecker(folder, "British", 2057, {"colour", "colours", "the", "we", "see"});
  }
};

TEST_F(ZavuzAvevTwoEnglishTest, AWordOfTheOtherVariantIsOfferedWhenThisOneAcceptsIt) {
  TSpellchecker* uk = Manager->GetSpellchecker(2057, true);
  ASSERT_NE(uk, nullptr);
  Found({{"knocker", 1}});
  // "known" is English to both, "knowz" only to the British spellchecker's found words.
  Found({{"known", 4}, {"knowz", 4}}, uk);
  Make("We see the kno\n");
  // "known" comes from the British list with a count of 4 and therefore leads the US word
  // "knocker" with 1. Words from the other list compete on equal terms once accepted.
  EXPECT_EQ(CompleteAt(0, 14), (StringList{"known", "knocker"}));
}

TEST_F(ZavuzAvevTest, TypedWordsAreLearnedWithTheWordsBeforeThem) {
  Make("We see the green tree\nTree\n");
  // The range 17 to 21 is "tree". It is stored together with one and with two words before it, but
  // not alone. "Tree" at the start of a paragraph has nothing before it, so it is stored by
  // itself, capital included.
  CollectZavuzAvevWord(Doc(), {{0, 17, 0, 0}, {0, 21, 0, 0}}, *SC);
  CollectZavuzAvevWord(Doc(), {{1, 0, 0, 0}, {1, 4, 0, 0}}, *SC);
  StringList collected;
  for (const TSpellWordEntry& e : SC->ZavuzAvev().CollectedWords().Items()) collected.push_back(e.Word);
  EXPECT_EQ(collected, (StringList{"green tree", "the green tree", "Tree"}));
  // Learning has to mark the settings as changed as well as extend the list.
  EXPECT_TRUE(SC->SettingsChanged());
}

TEST_F(ZavuzAvevTest, AnEncryptedDocumentTeachesNothingWhenExcluded) {
  Make("We see the green tree\n");
  Doc().SetFormat(TDocFormat::Encrypted);
  // Both conditions are needed: with the same encrypted document and the option cleared below, the
  // word is learned and gives its two phrases.
  Options().Edit.Flags |= ZavuzAvevFlag::SkipEncrypted;
  CollectZavuzAvevWord(Doc(), {{0, 17, 0, 0}, {0, 21, 0, 0}}, *SC);
  EXPECT_TRUE(SC->ZavuzAvev().CollectedWords().Empty());
  Options().Edit.Flags &= ~ZavuzAvevFlag::SkipEncrypted;
  CollectZavuzAvevWord(Doc(), {{0, 17, 0, 0}, {0, 21, 0, 0}}, *SC);
  EXPECT_EQ(SC->ZavuzAvev().CollectedWords().Count(), 2);
}

TEST_F(ZavuzAvevTest, TheCheckOfTheTypedWordLearnsItWhenCorrect) {
  Make("We see the tree\nWe see the treex\n");
  for (int32_t par : {0, 1}) {
    // The pending state is pushed for one pass only and restored at the end of the loop body.
    TPushedState checking(Doc().State(), SpellState::CheckingPending);
    // The range runs from "the" to the end of the text without the paragraph mark. Only its last
    // word is learned: "the" would have added "see the". "treex" fails the check and leaves no
    // entry.
    TDocRange range{{par, 7, 0, 0}, {par, Doc().Par(par).Length() - 1, 0, 0}};
    Passes->RunSpellcheck(Doc(), SpellMode::Range, &range);
  }
  StringList collected;
  for (const TSpellWordEntry& e : SC->ZavuzAvev().CollectedWords().Items()) collected.push_back(e.Word);
  EXPECT_EQ(collected, (StringList{"see the tree", "the tree"}));
}

TEST_F(ZavuzAvevAcceptTest, AcceptingReplacesThePrefixAndMovesTheCounts) {
  Found({{"green", 3}, {"green tree", 1}});
  SC->ZavuzAvev().CollectedWords().Add("green", 2);
  Make("We see the gre\n");
  Doc().SetState(EditState::Hidden, false);
  ASSERT_EQ(CompleteAt(0, 14), (StringList{"green", "green tree"}));
  // Starts the typing statistics from zero, so the figures below come from the acceptance alone.
  ResetEditingTime(Doc());
  // Index 1 picks "green tree", not the leading "green".
  EXPECT_TRUE(AcceptZavuzAvevWord(Doc(), 1));
  EXPECT_EQ(ParText(0), "We see the green tree");
  EXPECT_EQ(EditingTimeOf(Doc()).TypedChars, 4) << "the last word of the phrase is typed text";
  EXPECT_GT(EditingTimeOf(Doc()).Milliseconds, 0) << "and editing time";
  EXPECT_EQ(Doc().Caret().Offset, 21);
  const TSpellWordList& found = SC->ZavuzAvev().FoundWords();
  // The accepted phrase rises from 1 to 3, while "green", which was ranked above it and passed
  // over, loses one in both lists: 3 to 2 among the found words, 2 to 1 among the collected.
  EXPECT_EQ(found[found.FindExact("green tree")].Object, 3);
  EXPECT_EQ(found[found.FindExact("green")].Object, 2);
  const TSpellWordList& collected = SC->ZavuzAvev().CollectedWords();
  EXPECT_EQ(collected[collected.FindExact("green")].Object, 1);
  EXPECT_GE(collected.FindExact("the green tree"), 0) << "the accepted text is learned as typed";
  EXPECT_TRUE(ZavuzAvev().Completions.empty());
  // Accepting empties the completions, so index 0 no longer names a word and the call must refuse
  // without touching the text.
  EXPECT_FALSE(AcceptZavuzAvevWord(Doc(), 0));
  Doc().Undo(false);
  EXPECT_EQ(ParText(0), "We see the gre") << "one undo step";
}

// A text added by hand keeps the spelling the dictionary gives it; one the list holds is counted
// again and keeps the form with fewer capitals.
TEST_F(ZavuzAvevTest, TextsAddedByHandTakeTheDictionarysSpelling) {
  const struct {
    const char* typed;
    const char* kept;
  } forms[] = {
      {"green house", "green house"},  // no capitals: as typed
      {"Green", "Green"},              // the lower-case form is a word: the capitals were meant
      {"O'BRIEN", "O'Brien"},          // the dictionary writes it with capitals of its own
      {"Qxzvy", "qxzvy"},              // nothing like it: lower case
  };
  for (const auto& f : forms) EXPECT_EQ(ZavuzAvevFormOf(*SC, f.typed), f.kept) << f.typed;

  TSpellWordList& list = SC->ZavuzAvev().CollectedWords();
  ASSERT_TRUE(AddToZavuzAvev(*SC, "  The Mat"));
  // The list is read through a reference, so each check sees the effect of the call just before
  // it.
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0].Word, "the mat") << "leading blanks go; a phrase the dictionary does not know is kept in lower case";
  ASSERT_TRUE(AddToZavuzAvev(*SC, "the mat"));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0].Word, "the mat") << "fewer capitals win";
  EXPECT_EQ(list[0].Object, 2);
  ASSERT_TRUE(AddToZavuzAvev(*SC, "THE MAT"));
  EXPECT_EQ(list[0].Word, "the mat");
  // The count rises although the new spelling is rejected: "THE MAT" has more capitals than the
  // form already held.
  EXPECT_EQ(list[0].Object, 3);
  EXPECT_TRUE(AddToZavuzAvev(*SC, "   "));
  EXPECT_EQ(list.Count(), 1) << "an empty text adds nothing";
  EXPECT_TRUE(AddToZavuzAvev(*SC, std::string(63, 'a')));
  // 63 characters is the longest text taken; 64 is refused and adds nothing, so the count below is
  // 2. Blanks alone are a success that adds nothing, not a refusal.
  EXPECT_FALSE(AddToZavuzAvev(*SC, std::string(64, 'a')));
  EXPECT_EQ(list.Count(), 2);
  EXPECT_TRUE(HasFewerCapitals(TSpellCase::ForLanguage(1033), "iPod", "IPOD"));
  // One capital against one is not fewer, wherever it stands, so a tie keeps the form the list
  // already has.
  EXPECT_FALSE(HasFewerCapitals(TSpellCase::ForLanguage(1033), "Mat", "mAt"));
}


// The word index the program installs gives the candidates that reading the text gives, in the
// same order, while the document changes: a word replaced by one of the same length, text typed
// into another paragraph, a paragraph removed, and all of it undone and redone. The nearby words
// decide the order here, single words and phrases alike.
class ZavuzAvevWordIndexTest : public ZavuzAvevAcceptTest {
protected:
  // The index goes in after the base is ready and comes out before the base is torn down, so it
  // never watches a document that is half set up.
  void SetUp() override {
    ZavuzAvevAcceptTest::SetUp();
    InstallZavuzAvevWordIndex();
  }
  void TearDown() override {
    UninstallZavuzAvevWordIndex();
    ZavuzAvevAcceptTest::TearDown();
  }
  // The candidates with the text read around the caret, the index left as it is.
  StringList ReadingTheText(int32_t par, int32_t offset) {
    IParTextWatcher* index = ParTextWatcher();
    // Without a watcher completion falls back to reading the paragraphs. No edit happens before
    // the index is put back, so it misses no change and stays comparable.
    SetParTextWatcher(nullptr);
    StringList words = CompleteAt(par, offset);
    SetParTextWatcher(index);
    return words;
  }
  // Edits go through an operation rather than straight into the text, so they can be undone and
  // redone as the test needs. The operation takes pointers, hence the local positions and the copy
  // of the const text.
  void Replace(int32_t par, int32_t offset, int32_t endPar, int32_t endOffset, const std::u16string& text) {
    TDocPos start{par, offset, 0, 0}, end{endPar, endOffset, 0, 0};
    std::u16string copy = text;
    Doc().PerformOperation(otReplaceRange, {&start, &end, &copy});
  }
};

TEST_F(ZavuzAvevWordIndexTest, GivesTheCandidatesOfReadingTheText) {
  // All found counts are 1, so they cannot decide the order; the words standing nearby do.
  Found({{"treetop", 1}, {"trellis", 1}, {"tremor", 1}, {"trend", 1}, {"tree house", 1}, {"trekking", 1}});
  Make("We like the tre\n"
       "A trellis and a treetop. The tree house stood.\n"
       "Trend after trend, trekking on a well-known trek.\n"
       "TREMOR tremor tree houses and tree house tours\n");
  Doc().SetState(EditState::Hidden, false);
  const StringList first = CompleteAt(0, 15);
  EXPECT_EQ(first, ReadingTheText(0, 15));
  // "trend" and "tremor" stand twice nearby, the phrase twice after its first word.
  EXPECT_EQ(first, (StringList{"trend", "tremor", "treetop", "trellis", "trekking", "tree house"}));
  // The order of these rows matters, as each works on the document the row before left. Three
  // edits are undone one by one and two of them redone. The first swaps "trellis" for "treetop",
  // both seven letters, so the paragraph's length gives no hint that its words changed.
  const struct {
    const char* edit;
    std::function<void()> apply;
  } edits[] = {
      {"a word replaced by one as long", [&] { Replace(1, 2, 1, 9, u"treetop"); }},
      {"text typed into another paragraph", [&] { Replace(2, 0, 2, 0, u"tremor tremor tremor "); }},
      {"a paragraph removed", [&] { Replace(2, Doc().Par(2).Length() - 1, 3, Doc().Par(3).Length() - 1, u""); }},
      {"undone", [&] { Doc().Undo(false); }},
      {"undone twice", [&] { Doc().Undo(false); }},
      {"undone three times", [&] { Doc().Undo(false); }},
      {"redone", [&] { Doc().Redo(); }},
      {"redone twice", [&] { Doc().Redo(); }},
      {"typed at the caret", [&] { Replace(0, 15, 0, 15, u"e"); }},
  };
  StringList previous = first;
  bool changed = false;
  for (const auto& e : edits) {
    e.apply();
    // Taken anew each time because the last edit types an "e" at the caret, moving it from 15 to
    // 16 and making the prefix "tree".
    const int32_t caret = Doc().Par(0).Length() - 1;
    const StringList indexed = CompleteAt(0, caret);
    EXPECT_EQ(indexed, ReadingTheText(0, caret)) << e.edit;
    changed = changed || indexed != previous;
    previous = indexed;
  }
  EXPECT_TRUE(changed) << "the edits must move the candidates for the comparison to show anything";
}

// A second document takes the index over; back in the first, its own words count again.
TEST_F(ZavuzAvevWordIndexTest, FollowsTheCaretsDocument) {
  Found({{"treetop", 2}, {"trellis", 3}});
  TDocBuilder builder;
  const std::unique_ptr<TDoc> other = builder.Build(TStoryTexts{"We like the tre\nA trellis.\n", {}, {}, {}});
  Make("We like the tre\nA treetop and a treetop.\n");
  // Like CompleteAt, but for a given document, since that helper works on Doc() alone.
  const auto complete = [&](TDoc& doc) {
    doc.Caret() = TDocPos{0, 15, 0, 0};
    ZavuzAvevComplete(*Manager, doc, false);
    StringList words;
    for (const TZavuzAvevCandidate& c : ZavuzAvev().Completions) words.push_back(c.Word);
    return words;
  };
  EXPECT_EQ(complete(Doc()), (StringList{"treetop", "trellis"}));
  // Here "trellis" leads by its found count of 3 and its place in this text. Were the words of the
  // first document still counted, its two "treetop" could turn the order round, as they do above.
  EXPECT_EQ(complete(*other), (StringList{"trellis", "treetop"}));
  EXPECT_EQ(complete(Doc()), (StringList{"treetop", "trellis"}));
}

}  // namespace
}  // namespace tessarin::test
