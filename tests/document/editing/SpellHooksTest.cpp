/*
 * Tests the link between editing and the spellchecker. A misspelled word at the caret is held as
 * pending while the caret stays in it, and is checked for good once the caret leaves, a selection
 * is made or time runs out. Changes restart the checking pass of the whole document. TFakeSpelling
 * answers for the spellchecker and the clock and logs what it is asked, while the state under test
 * is kept per document and read through DocSpellcheck.
 */
#include "document/editing/SpellHooks.h"

#include <gtest/gtest.h>

#include <vector>

#include "document/model/TDoc.h"
#include "support/DocBuilder.h"

namespace tessarin {
namespace {

// A spellcheck manager that finds the one word it is told, right or wrong, and a clock the test
// sets.
class TFakeSpelling final : public ISpellcheckHooks {
public:
  bool AsYouType = true;
  bool Checked = true;
  TSpellRange Misspelled;  // Length 0: no word to check
  uint32_t Now = 1000;
  std::vector<TDocRange> CheckedRanges;
  int32_t Refreshes = 0;

  bool CheckAsYouType() override { return AsYouType; }
  bool FindMisspelling(TDoc&, const TDocPos& from, TSpellRange& word, bool& doubled) override {
    doubled = false;
    // Both ends count as inside: with the word at 3 and length 7, offsets 3 to 10 find it and 2
    // and 11 don't.
    if (Misspelled.Length == 0 || from.Par != Misspelled.Pos.Par || from.Offset < Misspelled.Pos.Offset ||
        from.Offset > Misspelled.Pos.Offset + Misspelled.Length)
      return false;
    word = Misspelled;
    return true;
  }
  void CheckRange(TDoc&, const TDocRange& range) override { CheckedRanges.push_back(range); }
  bool IsCheckedDocument(TDoc&) override { return Checked; }
  bool DictionaryCase(int32_t language, const std::string& word, std::string& result) override {
    // False means that there is no dictionary for the language, which differs from a word returned
    // unchanged.
    if (language != 1033) return false;
    result = word == "paris" ? "Paris" : word;
    return true;
  }
  uint32_t TickCount() override { return Now; }
  void RequestRefresh() override { ++Refreshes; }
};

class SpellHooksTest : public ::testing::Test {
protected:
  void SetUp() override {
    Doc = test::TDocBuilder().Build("We speling it\nNext line\n");
    // The hooks are registered as a plain pointer to a member of the fixture, so TearDown must
    // take them out before the fixture goes.
    SetSpellcheckHooks(&Spelling);
  }
  void TearDown() override {
    SetSpellcheckHooks(nullptr);
    // The spelling state is held outside the document and has to be dropped while the document
    // still exists.
    ForgetDocSpellcheck(*Doc);
  }
  void CaretAt(int32_t par, int32_t offset) { Doc->Caret() = {par, offset, 0, 0}; }
  const TPendingMisspelling& Pending() { return DocSpellcheck(*Doc).Misspelling; }

  TFakeSpelling Spelling;
  std::unique_ptr<TDoc> Doc;
};

TEST_F(SpellHooksTest, AMisspelledWordWaitsWhileTheCaretStaysInIt) {
  // "speling" takes offsets 3 to 10, so the caret at 10 is right behind it, as after typing its
  // last letter.
  Spelling.Misspelled = {{0, 3, 0, 0}, 7};
  CaretAt(0, 10);
  SpellcheckAtCaret(*Doc, true);
  ASSERT_TRUE(Pending().Pending);
  EXPECT_EQ(Pending().Tick, 1000u);

  // The last move stays within the word but makes a selection, which is enough to resolve it.
  const struct {
    int32_t par, offset;
    bool selection, resolved;
  } moves[] = {
      {0, 3, false, false}, {0, 10, false, false},  // the word's own ends still hold the caret
      {0, 2, false, true},  {0, 11, false, true},   {1, 4, false, true}, {0, 5, true, true},
  };
  for (const auto& m : moves) {
    // Puts the word back to pending, since the move before may have resolved it, and clears the
    // log so that just this move's check is counted.
    CaretAt(0, 10);
    SpellcheckAtCaret(*Doc, true);
    Spelling.CheckedRanges.clear();
    CaretAt(m.par, m.offset);
    CheckPendingAfterCaretMove(*Doc, m.selection);
    EXPECT_EQ(Pending().Pending, !m.resolved) << m.par << ":" << m.offset;
    ASSERT_EQ(Spelling.CheckedRanges.size(), m.resolved ? 1u : 0u) << m.par << ":" << m.offset;
    if (m.resolved) {
      // From the start of the line before the word to the word's end.
      EXPECT_EQ(Spelling.CheckedRanges[0].Finish.Offset, 10);
      EXPECT_EQ(Doc->StoryOfPar(Spelling.CheckedRanges[0].Start.Par), Doc->StoryOfPar(0));
    }
  }
}

TEST_F(SpellHooksTest, NoWordAtTheCaretOrCheckingSwitchedOffLeavesNothingPending) {
  CaretAt(0, 10);
  SpellcheckAtCaret(*Doc, true);
  EXPECT_FALSE(Pending().Pending);
  Spelling.Misspelled = {{0, 3, 0, 0}, 7};
  // The word would be found now, so this time the switch alone keeps it from being pending.
  Spelling.AsYouType = false;
  SpellcheckAtCaret(*Doc, true);
  EXPECT_FALSE(Pending().Pending);
}

TEST_F(SpellHooksTest, APendingWordExpiresAfterFiveSeconds) {
  Spelling.Misspelled = {{0, 3, 0, 0}, 7};
  CaretAt(0, 10);
  SpellcheckAtCaret(*Doc, true);
  // The word became pending at tick 1000. It is still waiting after 4999 and has expired at
  // exactly 5000.
  for (const auto& [elapsed, expired] : {std::pair{0u, false}, {4999u, false}, {5000u, true}}) {
    Spelling.Now = 1000 + elapsed;
    EXPECT_EQ(PendingMisspellingExpired(*Doc), expired) << elapsed;
  }
  // Resolves the word. The clock still stands at 6000, yet without a pending word nothing can
  // expire.
  CheckPendingMisspelling(*Doc, false);
  EXPECT_FALSE(PendingMisspellingExpired(*Doc));
}

TEST_F(SpellHooksTest, AChangeRestartsThePassUnlessHeldOrTheDocumentIsTemporary) {
  EXPECT_EQ(DocSpellcheck(*Doc).Pass, SpellPass::NotStarted);
  {
    // The state is held just for this block; when it closes, restarts work again.
    TPushedState hold(Doc->State(), SpellState::HoldRestart);
    ResetSpellcheckState(*Doc);
    EXPECT_EQ(DocSpellcheck(*Doc).Pass, SpellPass::NotStarted);
  }
  Spelling.Checked = false;
  ResetSpellcheckState(*Doc);
  EXPECT_EQ(DocSpellcheck(*Doc).Pass, SpellPass::NotStarted);
  EXPECT_EQ(Spelling.Refreshes, 0);

  Spelling.Checked = true;
  Spelling.Misspelled = {{0, 3, 0, 0}, 7};
  CaretAt(0, 10);
  SpellcheckAtCaret(*Doc, true);
  // Together with the pending word this gives the restart something to clear.
  DocSpellcheck(*Doc).FoundMisspellings = true;
  ResetSpellcheckState(*Doc);
  const TDocSpellcheck& state = DocSpellcheck(*Doc);
  EXPECT_EQ(state.Pass, SpellPass::Running);
  EXPECT_FALSE(state.FoundMisspellings);
  EXPECT_FALSE(state.Misspelling.Pending);
  EXPECT_TRUE(Doc->HasState(SpellState::MarksNeedRepaint));  // the first start repaints the marks
  // The held and the refused reset asked for no refresh, and neither did the check at the caret.
  EXPECT_EQ(Spelling.Refreshes, 1);
  RefreshSpellingMarks(*Doc);
  EXPECT_FALSE(Doc->HasState(SpellState::MarksNeedRepaint));
}

TEST_F(SpellHooksTest, DictionaryCaseNeedsASpellcheckerForTheLanguage) {
  const struct {
    const char* word;
    int32_t language;
    const char* result;
  } cases[] = {{"paris", 1033, "Paris"}, {"paris", 1031, "paris"}, {"", 1033, ""}};
  for (const auto& c : cases) {
    // The junk shows that the result is written in each case, also for an empty word.
    std::string result = "junk";
    GetWordInDictionaryCase(*Doc, c.word, c.language, result);
    EXPECT_EQ(result, c.result) << c.word << " " << c.language;
  }
  // Without any hooks the word comes back as it was given.
  SetSpellcheckHooks(nullptr);
  std::string result;
  GetWordInDictionaryCase(*Doc, "paris", 1033, result);
  EXPECT_EQ(result, "paris");
}

}  // namespace
}  // namespace tessarin
