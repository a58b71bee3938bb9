/*
 * Drives TSpellPasses over small documents and checks the marks, the caret, the questions asked
 * and the undo steps that result. The first tests run the background check tick by tick on a clock
 * the test moves, then the check while typing and the jumps between errors. Session tests replace
 * the dialog with a script that answers each question and records it. The last two groups build on
 * the session fixture: one adds a German spellchecker for text marked in the wrong language, the
 * other adds headers and footers.
 */
#include "language/SpellPasses.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "SpellPassFixture.h"
#include "SpellTestSupport.h"
#include "document/editing/DirectFormatting.h"
#include "document/editing/TextConversions.h"
#include "document/editing/EditTestHelpers.h"
#include "document/model/TEditDispatcher.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TextOfRanges.h"
#include "document/model/TDocSelection.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "foundation/TFontManager.h"
#include "support/FakeLayoutUpdate.h"

namespace tessarin::test {
namespace {

using StringList = std::vector<std::string>;

// Adds a way to run the background check to its end without real time passing.
class SpellPassesTest : public TSpellPassTest {
protected:
  // Runs the background ticks until the check is complete.
  void CheckInBackground() {
    // Setting the state to Running and the position to the start begins a new check, whatever
    // state the last one ended in.
    DocSpellcheck(Doc()).Pass = SpellPass::Running;
    DocSpellcheck(Doc()).PassPos = {};
    // The limit of 1000 ticks turns a check that never finishes into a failed expectation instead
    // of a hanging test.
    for (int32_t i = 0; i < 1000 && DocSpellcheck(Doc()).Pass == SpellPass::Running; ++i) {
      // The clock stands still unless the test moves it, so every tick is given a later time.
      Now += 20;
      Passes->BackgroundTick(Doc());
    }
  }
};

TEST_F(SpellPassesTest, TheBackgroundCheckMarksMisspelledAndDoubledWords) {
  Make("The caat sat on the matt.\nWe write the The words.\nWe read it.\n");
  CheckInBackground();
  EXPECT_EQ(Marks(0), (StringList{"caat", "matt"}));
  EXPECT_EQ(Marks(1), (StringList{"The"}));  // the second of a doubled pair, any case
  EXPECT_EQ(Marks(2), StringList{});
  EXPECT_EQ(DocSpellcheck(Doc()).Pass, SpellPass::Misspellings);
  EXPECT_TRUE(Doc().Par(0).IsSpellChecked(0, Doc().Par(0).Length()));
}

TEST_F(SpellPassesTest, ACleanDocumentEndsClean) {
  Make("The cat sat on the mat.\n");
  CheckInBackground();
  EXPECT_EQ(DocSpellcheck(Doc()).Pass, SpellPass::Clean);
  // A paragraph without any word also has to end as Clean.
  Make("\n");
  CheckInBackground();
  EXPECT_EQ(DocSpellcheck(Doc()).Pass, SpellPass::Clean);
}

TEST_F(SpellPassesTest, NumbersOrdinalsAndListLettersAreNeverMarked) {
  // "b" is not among the known words, so only its place as a list letter before the bracket keeps
  // it unmarked.
  Make("A. the 21st and 2nd of 1234 now\nb) we read\n");
  CheckInBackground();
  EXPECT_EQ(Marks(0), StringList{});
  EXPECT_EQ(Marks(1), StringList{});
}

TEST_F(SpellPassesTest, LanguagesWithoutSpellcheckerAndUncodedText) {
  Make("{lang1031}Haus{lang1033} cat {lang1024}xyzzy{lang1033} sat\n");
  CheckInBackground();
  EXPECT_EQ(Marks(0), (StringList{"[Haus]"}));  // dark blue; no-proofing text gets nothing
  EXPECT_EQ(DocSpellcheck(Doc()).Pass, SpellPass::NoLanguage);
  // Uncoded text alone leaves no mark, yet a later pass that skips the checked paragraph
  // must still learn that it holds text no spellchecker read.
  Make("The cat {lang1024}xyzzy{lang1033} sat\n");
  CheckInBackground();
  EXPECT_EQ(Marks(0), StringList{});
  EXPECT_TRUE(Doc().Par(0).HasBlueMarks());
  // Clearing the flag removes what the first pass found, so the second result can only come from
  // what the paragraph itself remembers.
  DocSpellcheck(Doc()).FoundNoLanguage = false;
  CheckInBackground();
  EXPECT_EQ(DocSpellcheck(Doc()).Pass, SpellPass::NoLanguage);
}

TEST_F(SpellPassesTest, ASliceStopsAfterItsTimeBudget) {
  std::string text;
  for (int32_t i = 0; i < 200; ++i) text += "cat ";
  Make(text + "\n");
  DocSpellcheck(Doc()).Pass = SpellPass::Running;
  // The clock moves on by being read, which makes the number of slices depend on the budget and
  // not on the speed of the machine.
  Passes->Hooks().TickCount = [this] { return Now += 5; };  // every look at the clock costs 5 ms
  Passes->RunSpellcheck(Doc(), SpellMode::Background);
  // Two slices of 32 characters fit in the 10 ms, each widened to the end of its word.
  const TDocPos& pos = DocSpellcheck(Doc()).PassPos;
  EXPECT_EQ(pos.Par, 0);
  // Two slices of 32 make 64. The words start four characters apart, so widening adds less than 4
  // to each slice and the position stays below 72.
  EXPECT_GE(pos.Offset, 64);
  EXPECT_LT(pos.Offset, 72);
  Passes->Hooks().TickCount = [this] { return Now; };  // a frozen clock: slices until the end
  // No time passes now, so the budget never runs out and a single call reaches the end of the
  // paragraph.
  Passes->RunSpellcheck(Doc(), SpellMode::Background);
  EXPECT_GE(DocSpellcheck(Doc()).PassPos.Offset, Doc().Par(0).Length() - 1);
}

TEST_F(SpellPassesTest, AChangedLexiconMakesEveryParagraphUncheckedAgain) {
  Make("The caat sat.\n");
  CheckInBackground();
  ASSERT_TRUE(Doc().Par(0).IsSpellChecked(0, 5));
  // The paragraphs compare their spell generation with the manager's change count, so this one
  // call outdates every paragraph without visiting any.
  Manager->InvalidateResults();
  EXPECT_FALSE(Doc().Par(0).IsSpellChecked(0, 5));
  EXPECT_EQ(Marks(0), StringList{"caat"});  // stale marks are dropped when the paragraph is marked again
  CheckInBackground();
  EXPECT_EQ(Marks(0), StringList{"caat"});
}

TEST_F(SpellPassesTest, TheWordBeingTypedIsNeitherMarkedNorJumpedTo) {
  Make("The caat sat.\n");
  TPendingMisspelling& pending = DocSpellcheck(Doc()).Misspelling;
  pending.Pending = true;
  // Offset 4 with length 4 is "caat", the word still waiting for its verdict.
  pending.Word = TSpellRange{TDocPos{0, 4, 0, 0}, 4};
  TDocRange range{{0, 0, 0, 0}, {0, 13, 0, 0}};
  Passes->RunSpellcheck(Doc(), SpellMode::Range, &range);
  EXPECT_EQ(Marks(0), StringList{});
  pending.Pending = false;
  {
    // The state holds only inside this block. With the caret at 8, right behind "caat", the word
    // touching the caret is passed over even though nothing is pending.
    TPushedState checking(Doc().State(), SpellState::CaretCheck);
    Doc().Caret() = TDocPos{0, 8, 0, 0};
    // Without this the paragraph would still count as checked from the run above, and the second
    // run would prove nothing.
    Manager->InvalidateResults();
    Passes->RunSpellcheck(Doc(), SpellMode::Range, &range);
    EXPECT_EQ(Marks(0), StringList{});
  }
  // A jump from the end of a word does not stop at the word just typed.
  Make("The caat sat on the matt.\n");
  // No check has run on this new text, so the state that says errors exist is set by hand.
  DocSpellcheck(Doc()).Pass = SpellPass::Misspellings;
  Doc().Caret() = TDocPos{0, 8, 0, 0};
  EXPECT_TRUE(Passes->JumpToNextError(Doc(), {}));
  EXPECT_EQ(Passes->CaretWord().Word, "matt");
}

// The document's check as the user types, wired to the passes as the program wires it.
class TPassHooks final : public ISpellcheckHooks {
public:
  // Registers itself for as long as it lives. The clock is held by reference, so it follows each
  // change the test makes to Now.
  TPassHooks(TSpellPasses& passes, const uint32_t& now) : FPasses(passes), FNow(now) { SetSpellcheckHooks(this); }
  ~TPassHooks() override { SetSpellcheckHooks(nullptr); }
  bool CheckAsYouType() override { return true; }
  bool FindMisspelling(TDoc& doc, const TDocPos& from, TSpellRange& word, bool& doubled) override {
    return FPasses.FindMisspelling(doc, from, word, doubled);
  }
  void CheckRange(TDoc& doc, const TDocRange& range) override {
    // RunSpellcheck takes a range it may change, so it gets a copy of the constant one.
    TDocRange copy = range;
    FPasses.RunSpellcheck(doc, SpellMode::Range, &copy);
  }
  bool IsCheckedDocument(TDoc&) override { return true; }
  bool DictionaryCase(int32_t, const std::string&, std::string&) override { return false; }
  uint32_t TickCount() override { return FNow; }
  void RequestRefresh() override {}

private:
  TSpellPasses& FPasses;
  const uint32_t& FNow;
};

// Follows six words through typing, learning, saving and loading by a second manager.
TEST_F(SpellPassesTest, CorrectWordsTypedAreLearnedForCompletionAndKeptAcrossARestart) {
  test::TFakeSpellHost host;
  host.CountWords = true;
  Manager->SetHost(&host);
  TPassHooks hooks(*Passes, Now);
  Make("The cat sat on the mat\n");
  // The caret at the end of each word as it is typed, then behind the space that ends it.
  for (const int32_t end : {3, 7, 11, 14, 18, 22}) {
    Doc().Caret() = TDocPos{0, end, 0, 0};
    // With the caret at its end the word is only noted as pending. It is settled by
    // CheckPendingMisspelling once the caret has moved past it.
    SpellcheckAtCaret(Doc(), true);
    EXPECT_TRUE(DocSpellcheck(Doc()).Misspelling.Pending) << "a correct word waits too, at " << end;
    Doc().Caret() = TDocPos{0, end + 1, 0, 0};
    CheckPendingMisspelling(Doc(), false);
  }
  TSpellchecker* checker = Manager->GetSpellchecker(1033, true);
  ASSERT_NE(checker, nullptr);
  const auto learned = [](TSpellchecker& sc) {
    StringList words;
    for (const TSpellWordEntry& e : sc.ZavuzAvev().CollectedWords().Items()) words.push_back(e.Word);
    return words;
  };
  // The collected list holds runs of two or three words and the capitalized "The". A plain known
  // word such as "mat" is looked up in FoundWords instead.
  const StringList phrases = {"cat sat", "on the", "on the mat", "sat on the", "The", "The cat", "The cat sat", "the mat"};
  EXPECT_EQ(learned(*checker), phrases);
  EXPECT_GE(checker->ZavuzAvev().FoundWords().Find("mat"), 0);

  // Saving comes before the manager is replaced, since the second one can learn the words only
  // from what was stored.
  checker->SaveSettings();
  Manager->SetHost(nullptr);
  // The passes refer to the manager, so they go before it is replaced.
  Passes.reset();
  Manager = std::make_unique<TSpellcheckManager>(Scratch.Path() / "Spellcheck", Scratch.Path() / "hunspell");
  Manager->LoadSpellcheckers();
  TSpellchecker* again = Manager->GetSpellchecker(1033, true);
  ASSERT_NE(again, nullptr);
  // The lists are read only after this wait; looking earlier could find them not yet filled.
  again->WaitForZavuzAvev();
  EXPECT_EQ(learned(*again), phrases) << "the next run completes from what this one learned";
  EXPECT_GE(again->ZavuzAvev().FoundWords().Find("mat"), 0);
}

TEST_F(SpellPassesTest, AskingAboutTheCaretWordCountsNothingForCompletionAndNotesTheUser) {
  test::TFakeSpellHost host;
  host.CountWords = true;
  Manager->SetHost(&host);
  int32_t notes = 0;
  TSpellPassHooks hooks;
  hooks.TickCount = [this] { return Now; };
  hooks.NoteUserActivity = [&notes] { ++notes; };
  // The passes are built anew so that they carry the hook that counts the notes.
  Passes = std::make_unique<TSpellPasses>(*Manager, std::move(hooks));
  Make("The cat sat\n");
  Doc().Caret() = TDocPos{0, 7, 0, 0};
  TSpellchecker* checker = Manager->GetSpellchecker(1033, true);
  ASSERT_NE(checker, nullptr);
  // Right-clicks and the enabling of the spelling commands ask about the word again and again.
  EXPECT_EQ(Passes->PrepareCaretSuggestions(Doc()).Word, "cat");
  EXPECT_EQ(Passes->PrepareCaretSuggestions(Doc()).Word, "cat");
  // JudgeCaretWord gives the same word but notes no user activity, which is why the count below is
  // 2 and not 3.
  EXPECT_EQ(Passes->JudgeCaretWord(Doc()).Word, "cat");
  EXPECT_LT(checker->ZavuzAvev().FoundWords().Find("cat"), 0) << "a menu is no typing";
  EXPECT_EQ(notes, 2) << "each right-click is the user at work";
  // The check as the word is typed does count it.
  TSpellRange found;
  bool doubled = false;
  // True does not mean misspelled here: "cat" is a known word and is still reported, just as
  // correct words wait as pending while they are typed.
  EXPECT_TRUE(Passes->FindMisspelling(Doc(), TDocPos{0, 7, 0, 0}, found, doubled));
  EXPECT_GE(checker->ZavuzAvev().FoundWords().Find("cat"), 0);
  // The host is local to this test while the manager belongs to the fixture, so the manager must
  // let go of it before the test returns.
  Manager->SetHost(nullptr);
}

TEST_F(SpellPassesTest, ALexiconPairIsNoDoubledWord) {
  Make("we go go now\n");
  CheckInBackground();
  // Both words are known, so the single mark comes from the doubling and sits on one of the two.
  EXPECT_EQ(Marks(0), StringList{"go"});
  Options().Spellcheck.Flags2 &= uint16_t(~SpellSwitch::ReportDoubled);
  // The text has not changed, so the paragraph has to be made unchecked before the new option can
  // show in its marks.
  Manager->InvalidateResults();
  CheckInBackground();
  EXPECT_EQ(Marks(0), StringList{});
}

TEST_F(SpellPassesTest, JumpsGoToTheNextErrorAndWrapAround) {
  Make("The caat sat on the matt.\n");
  CheckInBackground();
  bool shown = false;
  Doc().Caret() = TDocPos{0, 0, 0, 0};
  EXPECT_TRUE(Passes->JumpToNextError(Doc(), [&] { shown = true; }));
  EXPECT_TRUE(shown);
  // "caat" covers offsets 4 to 8, and a jump leaves the caret behind the word. The next jump
  // therefore goes on to "matt" and does not find "caat" again.
  EXPECT_EQ(Doc().Caret().Offset, 8);  // after "caat"
  EXPECT_EQ(Passes->CaretWord().Word, "caat");
  EXPECT_TRUE(Passes->JumpToNextError(Doc(), {}));
  EXPECT_EQ(Passes->CaretWord().Word, "matt");
  // No error follows "matt", so the search goes round to the start of the document.
  EXPECT_TRUE(Passes->JumpToNextError(Doc(), {}));
  EXPECT_EQ(Passes->CaretWord().Word, "caat");  // from the start again
}

TEST_F(SpellPassesTest, NoJumpInACleanDocument) {
  Make("The cat sat.\n");
  CheckInBackground();
  Doc().Caret() = TDocPos{0, 2, 0, 0};
  EXPECT_FALSE(Passes->JumpToNextError(Doc(), {}));
  // A jump that finds nothing leaves the caret where it was.
  EXPECT_EQ(Doc().Caret().Offset, 2);
}

TEST_F(SpellPassesTest, TheWordAtTheCaret) {
  // In the first row "caat" ends at 8 and the caret stands at 9, behind the comma, yet the word is
  // still found. The web address yields no word at all, and the German word is reported as having
  // no spellchecker, not as misspelled.
  const struct {
    const char* text;
    int32_t caret;
    const char* word;
    bool misspelled, doubled, noSpellchecker;
  } cases[] = {
      {"the caat, now\n", 9, "caat", true, false, false},  // after the word and a comma
      {"the caat now\n", 6, "caat", true, false, false},
      {"the cat now\n", 5, "cat", false, false, false},
      {"we the the cat\n", 8, "the", true, true, false},    // the second of a doubled pair
      {"see www.grean.com now\n", 8, "", false, false, false},
      {"{lang1031}Haus\n", 2, "Haus", false, false, true},
  };
  for (const auto& c : cases) {
    Make(c.text);
    Doc().Caret() = TDocPos{0, c.caret, 0, 0};
    const TCaretWord word = Passes->PrepareCaretSuggestions(Doc());
    // A range without length means that no word was found; the word's text is then left out of the
    // comparison.
    EXPECT_EQ(word.Range.Length > 0 ? word.Word : std::string(), c.word) << c.text;
    EXPECT_EQ(word.Misspelled, c.misspelled) << c.text;
    EXPECT_EQ(word.Doubled, c.doubled) << c.text;
    EXPECT_EQ(word.NoSpellchecker, c.noSpellchecker) << c.text;
  }
}

// The spellcheck dialog, answering from a script.
class TScriptedSession final : public ISpellSessionUi {
public:
  struct TAnswer {
    int32_t Result;
    std::string Replacement;
  };
  std::vector<TAnswer> Answers;
  std::vector<std::string> Asked;
  std::vector<std::u16string> Messages;
  bool Yes = false;
  int32_t Language = 0;
  const TDoc* Doc = nullptr;  // when set, each question notes whether the session's state is on
  std::vector<bool> SessionStateWhileAsked;

  // Notes the question, then takes the next answer off the front of the list. When the script has
  // run out it cancels, so a session that asks more than expected ends instead of going on for
  // ever.
  int32_t AskUnit(TSpellchecker&, const TSpellDialogWord& word, std::string& replacement) override {
    Asked.push_back(word.Doubled ? "2x " + word.Word : word.Word);
    if (Doc) SessionStateWhileAsked.push_back(Doc->HasState(78));
    if (Answers.empty()) return UnitResult::Abort;
    const TAnswer answer = Answers.front();
    Answers.erase(Answers.begin());
    // The caller's text is touched only for a replacement; for every other answer it keeps what it
    // held.
    if (answer.Result == UnitResult::Replace) replacement = answer.Replacement;
    return answer.Result;
  }
  // Every question of a test gets the same answer from Yes, and its text lands in one list with
  // the other messages, in order.
  bool Confirm(int32_t, const std::u16string& text) override {
    Messages.push_back(text);
    return Yes;
  }
  void Inform(int32_t, const std::u16string& text) override { Messages.push_back(text); }
  void Warn(const std::u16string& text) override { Messages.push_back(text); }
  bool ChooseLanguage(int32_t& language) override {
    // Zero stands for a cancelled choice and leaves the caller's language as it was.
    if (Language == 0) return false;
    language = Language;
    return true;
  }
};

// Runs whole sessions on editable documents, with the scripted dialog in place of a real one and
// the editing operations registered.
class SpellSessionTest : public TSpellPassTest {
protected:
  void SetUp() override {
    TSpellPassTest::SetUp();
    // The base class creates the passes, so its SetUp has to run before the dialog can be attached
    // to them.
    Passes->Hooks().Session = &Session;
    RegisterTypingBodies();
    RegisterDirectFormattingBodies();
  }
  void TearDown() override {
    // Operation bodies are registered outside the fixture, so they are taken back here and do not
    // reach into later tests.
    for (TOperationType type : {otTypeText, otTypeFragment, otFormatFont, otChangeDefaultLanguage})
      RegisterOperationBody(type, nullptr);
    TSpellPassTest::TearDown();
  }
  TDoc& MakeEditable(const std::string& text) {
    TDoc& doc = Make(text);
    // A document from Make is only good for reading; corrections need the Hidden state off and a
    // current format.
    doc.SetState(EditState::Hidden, false);
    UpdateCurrentFormat(doc);
    return doc;
  }
  // The length counts the paragraph's end as well, so one character less gives the bare text.
  std::string Text(int32_t par = 0) { return GetParText(Doc(), par, 0, Doc().Par(par).Length() - 1); }

  TFakeLayoutUpdate Layout;
  TFakeEditingServices Services;
  TFakeEditEnvironment Environment;
  TScriptedSession Session;
};

// A language without a spellchecker: the session offers what can be installed for it once, and
// warns about it only when everything missing has been offered.
TEST_F(SpellSessionTest, ALanguageWithoutASpellcheckerIsOfferedBeforeItIsWarnedAbout) {
  for (const bool offered : {false, true}) {
    int32_t offers = 0;
    // True tells the session that something was offered, false that nothing is left to offer. The
    // two rounds of the loop play one case each.
    Passes->Hooks().OfferMissingSpellcheckers = [&offers, offered] {
      ++offers;
      return !offered;
    };
    Session.Messages.clear();
    MakeEditable("{lang1031}das Haus\n");
    Passes->RunSpellcheck(Doc(), SpellMode::Session);
    EXPECT_EQ(offers, 1) << offered;
    // Other messages may appear in the session too, so only the opening words of this one are
    // looked for.
    const bool warned = std::any_of(Session.Messages.begin(), Session.Messages.end(), [](const std::u16string& m) {
      return m.starts_with(u"No spellchecker is installed for language");
    });
    EXPECT_EQ(warned, offered) << "a warning only once the offer was made";
  }
}

// The document is marked as in a spellcheck session for the whole session, and no longer.
TEST_F(SpellSessionTest, TheSessionStateIsOnWhileTheSessionRuns) {
  MakeEditable("The caat sat on the matt.\n");
  Session.Doc = &Doc();
  // Two errors, two answers: the state is looked at during each question, not just the first.
  Session.Answers = {{UnitResult::Correct, ""}, {UnitResult::Correct, ""}};
  EXPECT_FALSE(Doc().HasState(78));
  Passes->RunSpellcheck(Doc(), SpellMode::Session);
  ASSERT_FALSE(Session.SessionStateWhileAsked.empty());
  for (const bool on : Session.SessionStateWhileAsked) EXPECT_TRUE(on);
  EXPECT_FALSE(Doc().HasState(78));
}

TEST_F(SpellSessionTest, TwoCorrectionsAreUndoneTogether) {
  MakeEditable("The caat sat on the matt.\n");
  Session.Answers = {{UnitResult::Replace, "cat"}, {UnitResult::Replace, "mat"}};
  // The result is the number of changes made, the same 2 that the closing message names.
  EXPECT_EQ(Passes->RunSpellcheck(Doc(), SpellMode::Session), 2);
  EXPECT_EQ(Session.Asked, (StringList{"caat", "matt"}));
  EXPECT_EQ(Text(), "The cat sat on the mat.");
  ASSERT_FALSE(Session.Messages.empty());
  EXPECT_EQ(Session.Messages.back(), u"Spellchecking complete.\r2 change(s) made.");
  // A single undo has to bring back both words.
  Doc().Undo(false);
  EXPECT_EQ(Text(), "The caat sat on the matt.");
}

TEST_F(SpellSessionTest, ACorrectionInAFontOfAnotherCharacterSetTakesTheLanguagesSetInTheSameStep) {
  TFallbackFonts fonts({{"Arial", u""}});
  RegisterTextConversionBody();
  // Character set 204 is Cyrillic and 0 is western, giving two font indexes under the same name.
  const int32_t cyrillic = FontManager().GetFontIndex("Arial", 204, false);
  const int32_t western = FontManager().GetFontIndex("Arial", 0, false);
  MakeEditable("{lang1033}{f" + std::to_string(western) + "}The {f" + std::to_string(cyrillic) + "}caat{f" +
               std::to_string(western) + "} sat.\n");
  // Looks up the font of a single character, since one paragraph here mixes fonts.
  const auto charsetAt = [&](int32_t offset) {
    return FontManager().Font(ValuesPerChar(Doc().Par(0), CharValue::Font)[size_t(offset)]).Charset;
  };
  Session.Answers = {{UnitResult::Replace, "cat"}};
  EXPECT_EQ(Passes->RunSpellcheck(Doc(), SpellMode::Session), 1);
  EXPECT_EQ(Text(), "The cat sat.");
  // Offsets 4 and 6 are the first and last letters of the new "cat", so the whole word has to have
  // moved.
  EXPECT_EQ(charsetAt(4), 0) << "an English word in a Cyrillic font moves to the western set";
  EXPECT_EQ(charsetAt(6), 0);
  Doc().Undo(false);
  EXPECT_EQ(Text(), "The caat sat.") << "one step takes back the word and its font";
  EXPECT_EQ(charsetAt(4), 204);
  // This body was registered only for this test and is not in the list that TearDown clears.
  RegisterOperationBody(otConvertText, nullptr);
}

TEST_F(SpellSessionTest, IgnoreGoesOnAndCancelEndsWithoutAMessage) {
  MakeEditable("The caat sat on the matt and grean.\nMore.\n");
  std::vector<std::string> progress;
  Passes->Hooks().BeginProgress = [&](int32_t total, const std::u16string&) { progress.push_back("of " + std::to_string(total)); };
  Passes->Hooks().EndProgress = [&](bool complete) { progress.push_back(complete ? "complete" : "aborted"); };
  // The second answer cancels at "matt", so neither "grean" nor the next paragraph's "More" is
  // asked about. The correct answer before it changed nothing, hence the result 0.
  Session.Answers = {{UnitResult::Correct, ""}, {UnitResult::Abort, ""}};
  EXPECT_EQ(Passes->RunSpellcheck(Doc(), SpellMode::Session), 0);
  EXPECT_EQ(Session.Asked, (StringList{"caat", "matt"}));
  EXPECT_TRUE(Session.Messages.empty());
  EXPECT_EQ(progress, (StringList{"of 2", "aborted"}));
}

TEST_F(SpellSessionTest, FromTheCaretToTheEndThenFromTheStart) {
  MakeEditable("One caat.\nTwo matt.\n");
  Doc().Caret() = TDocPos{1, 0, 0, 0};
  Session.Answers = {{UnitResult::Correct, ""}, {UnitResult::Correct, ""}, {UnitResult::Correct, ""}, {UnitResult::Correct, ""}};
  Passes->RunSpellcheck(Doc(), SpellMode::Session);
  // "One" and "Two" are not among the known words, which makes the order of the two halves visible
  // in the questions.
  EXPECT_EQ(Session.Asked, (StringList{"Two", "matt", "One", "caat"}));
  EXPECT_EQ(Doc().Caret().Par, 1);  // back where the session began
}

TEST_F(SpellSessionTest, ADoubledWordIsOfferedOnce) {
  MakeEditable("We read the the words.\n");
  Session.Answers = {{UnitResult::Replace, "the"}};
  Passes->RunSpellcheck(Doc(), SpellMode::Session);
  // The unit covers both words, so one answer of "the" replaces "the the" and no second question
  // follows.
  EXPECT_EQ(Session.Asked, (StringList{"2x the the"}));
  EXPECT_EQ(Text(), "We read the words.");
}

TEST_F(SpellSessionTest, ASelectionAsksAboutTheRest) {
  MakeEditable("One caat.\nTwo matt.\n");
  SetSelection(Doc(), 0, 0, 0, 8, 0);
  Session.Answers = {{UnitResult::Correct, ""}, {UnitResult::Correct, ""}};
  // Answering No to the question about the remainder keeps the session out of the second
  // paragraph, whose "Two" and "matt" would otherwise be asked about.
  Session.Yes = false;
  Passes->RunSpellcheck(Doc(), SpellMode::Session);
  EXPECT_EQ(Session.Asked, (StringList{"One", "caat"}));
  ASSERT_GE(Session.Messages.size(), 1u);
  EXPECT_NE(Session.Messages.front().find(u"remainder of this document"), std::u16string::npos);
}

TEST_F(SpellSessionTest, UncodedTextAsksForALanguage) {
  MakeEditable("{lang1024}The caat{lang1033}\n");
  Session.Language = 1033;
  Session.Answers = {{UnitResult::Correct, ""}};
  Passes->RunSpellcheck(Doc(), SpellMode::Session);
  ASSERT_FALSE(Session.Messages.empty());
  EXPECT_NE(Session.Messages.front().find(u"No specific language coding"), std::u16string::npos);
  EXPECT_EQ(Session.Asked, (StringList{"caat"}));  // checked again in the chosen language
  // The choice is written into the text itself, not just used for this one check.
  EXPECT_EQ(GetLanguageAt(Doc(), 0, 5), 1033);
}

TEST_F(SpellSessionTest, EditsAndLanguageChangesDropTheMarksOfTheirParagraph) {
  MakeEditable("The caat sat.\nWe matt.\n");
  // "We matt." has eight characters, so the range covers both paragraphs to their ends.
  TDocRange all{{0, 0, 0, 0}, {1, 8, 0, 0}};
  Passes->RunSpellcheck(Doc(), SpellMode::Range, &all);
  ASSERT_EQ(Marks(0), StringList{"caat"});
  ASSERT_EQ(Marks(1), StringList{"matt"});
  SetSelection(Doc(), 0, 4, 0, 8, 0);
  // Everything starts as undefined and only the language is set, so the operation leaves the other
  // properties of the text alone.
  TCharFormat change = UndefCharFormat();
  change[CharValue::Language] = 1031;
  uint8_t applyOptions = 0;
  Doc().PerformOperation(otFormatFont, {&Doc().Selection(), nullptr, &change, &applyOptions});
  EXPECT_EQ(Marks(0), StringList{});
  // Only "caat" was changed, but offset 0 is unchecked too: the whole paragraph has to be read
  // again.
  EXPECT_FALSE(Doc().Par(0).IsSpellChecked(0, 1));
  EXPECT_EQ(Marks(1), StringList{"matt"}) << "another paragraph keeps its marks";
  Passes->RunSpellcheck(Doc(), SpellMode::Range, &all);
  EXPECT_EQ(Marks(0), StringList{"[caat]"});  // German has no spellchecker here
  Doc().Caret() = TDocPos{1, 3, 0, 0};
  const std::string typed = "x";
  // Start and end are equal, so the replacement below inserts "x" in front of "matt" and removes
  // nothing.
  SetSelection(Doc(), 1, 3, 0, 3, 1);
  Passes->RunSpellcheck(Doc(), SpellMode::Replace, nullptr, &typed);
  EXPECT_EQ(Marks(1), StringList{});
}

TEST_F(SpellSessionTest, ASuggestionFromTheMenuReplacesTheSelectedWord) {
  MakeEditable("The caat sat.\n");
  SetSelection(Doc(), 0, 4, 0, 8, 0);
  const std::string cat = "cat";
  Passes->RunSpellcheck(Doc(), SpellMode::Replace, nullptr, &cat);
  // Replace mode works on the selection with the text it is given; the scripted dialog has no
  // answers here and is not needed.
  EXPECT_EQ(Text(), "The cat sat.");
  // The change is recorded as a spellcheck step in the undo list, not as ordinary typing.
  EXPECT_EQ(Doc().UndoList().Operation(Doc().UndoIndex()).Kind, okSpellcheck);
}

}  // namespace
}  // namespace tessarin::test

namespace tessarin::test {
namespace {

// A German text marked as English, with an English and a German spellchecker installed.
class WrongLanguageTest : public SpellSessionTest {
protected:
  // Called from the base SetUp before the manager loads its folder, so the German spellchecker is
  // there from the start.
  void AddSpellcheckers(const std::filesystem::path& folder) override {
    WriteSpellchecker(folder, "German", 1031,
                      {"der", "die", "das", "hund", "katze", "ist", "und", "ein", "eine", "wir", "lesen", "sehen",
                       "haus", "klein", "kleine", "gross", "garten", "im", "schläft", "heute"});
  }
  void SetUp() override {
    SpellSessionTest::SetUp();
    Passes->Hooks().LanguageName = [](uint32_t language) {
      return language == 1031 ? std::u16string(u"German") : std::u16string(u"English");
    };
    // TurnedOff is read at each call, so a test can switch the message off and on between checks.
    Passes->Hooks().MessageTurnedOff = [this](int32_t message) { return message == WrongLanguageMessage && TurnedOff; };
  }
  // The background check, then idle ticks five seconds apart until the scan is over.
  void CheckAndScan() {
    DocSpellcheck(Doc()).Pass = SpellPass::Running;
    DocSpellcheck(Doc()).PassPos = {};
    for (int32_t i = 0; i < 1000 && DocSpellcheck(Doc()).Pass == SpellPass::Running; ++i) {
      Now += 20;
      Passes->BackgroundTick(Doc());
    }
    // The language scan starts only after the marks are complete. Ticks 5001 ms apart count as
    // idle time, and the limit of 100 again keeps a scan that never ends from hanging the test.
    for (int32_t i = 0; i < 100 && Passes->LanguageScanPending(Doc()); ++i) {
      Now += 5001;
      Passes->BackgroundTick(Doc());
    }
  }
  static std::string GermanText(int32_t paragraphs) {
    std::string text;
    for (int32_t i = 0; i < paragraphs; ++i)
      text += "Der Hund und die Katze sehen das kleine Haus im Garten, der Hund schläft heute.\n";
    return text;
  }
  bool TurnedOff = false;
};

TEST_F(WrongLanguageTest, AGermanTextMarkedAsEnglishIsReMarkedAsOneUndoStep) {
  MakeEditable(GermanText(3) + "Wir lesen {lang1024}xyzzy{lang1033} heute.\n");
  Session.Yes = true;
  CheckAndScan();
  ASSERT_EQ(Session.Messages.size(), 1u);
  EXPECT_NE(Session.Messages[0].find(u"wrong language or dialect"), std::u16string::npos);
  // The name at the end comes from the LanguageName hook and tells the user which language was
  // recognised.
  EXPECT_TRUE(Session.Messages[0].ends_with(u"\r\rGerman"));
  EXPECT_EQ(GetLanguageAt(Doc(), 0, 0), 1031);
  EXPECT_EQ(GetLanguageAt(Doc(), 2, 5), 1031);
  // In "Wir lesen xyzzy heute." offset 11 lies in "xyzzy" and 17 in "heute", so the paragraph is
  // re-marked on both sides of the excluded word.
  EXPECT_EQ(GetLanguageAt(Doc(), 3, 11), 1024);  // no-proofing text stays so
  EXPECT_EQ(GetLanguageAt(Doc(), 3, 17), 1031);
  EXPECT_EQ(Doc().DefaultLanguage(), 1031);

  // One undo must restore the text's language and the document's default language together.
  Doc().Undo(false);
  EXPECT_EQ(GetLanguageAt(Doc(), 0, 0), 1033);
  EXPECT_EQ(GetLanguageAt(Doc(), 3, 17), 1033);
  EXPECT_EQ(GetLanguageAt(Doc(), 3, 11), 1024);
  EXPECT_EQ(Doc().DefaultLanguage(), 1033);

  // Asked once per document: a new background check does not ask again.
  Doc().Redo();
  Session.Messages.clear();
  CheckAndScan();
  EXPECT_TRUE(Session.Messages.empty());
}

TEST_F(WrongLanguageTest, NoQuestionForFewErrorsATurnedOffMessageOrAnAnsweredNo) {
  MakeEditable("Der Hund und die Katze.\n");  // five misspellings in English
  CheckAndScan();
  EXPECT_TRUE(Session.Messages.empty());

  TurnedOff = true;
  MakeEditable(GermanText(3));
  CheckAndScan();
  // A turned-off message ends the scan without a question, so the idle ticks do not go on working
  // for an answer nobody will see.
  EXPECT_FALSE(Passes->LanguageScanPending(Doc()));
  EXPECT_TRUE(Session.Messages.empty());

  TurnedOff = false;
  // Each paragraph has 15 words from "Der" to "heute", none of them known in English. That gives
  // the 15 marks expected below, since after a No the text stays English.
  MakeEditable(GermanText(3));
  Session.Yes = false;
  CheckAndScan();
  EXPECT_EQ(Session.Messages.size(), 1u);
  // The scan counted with forced spellcheckers and left the paragraphs' own marks alone.
  EXPECT_EQ(Marks(0).size(), 15u);
  EXPECT_EQ(GetLanguageAt(Doc(), 0, 0), 1033);
  EXPECT_EQ(Doc().DefaultLanguage(), 1033);
}

TEST_F(WrongLanguageTest, AnEnglishTextWithManyTyposIsNotOffered) {
  // Fourteen words are misspelled here, but none of the text's words is in the German list. Many
  // errors alone must not raise the question; another language has to fit better.
  MakeEditable("The caat saat on the matt, the dogg reed the wordd and teh treee.\n"
               "We wrotte a wurd, we sea the sunn and the greeen tre.\n");
  CheckAndScan();
  EXPECT_TRUE(Session.Messages.empty());
}

}  // namespace
}  // namespace tessarin::test

namespace tessarin::test {
namespace {

// Gives each test a document with three errors in three places, so the list of questions shows
// which parts were visited and in what order.
class HeaderFooterSessionTest : public SpellSessionTest {
protected:
  // A body with one error and two header/footer areas with one error each.
  void MakeWithAreas() {
    TStoryTexts stories;
    stories.Main = "The caat sat.\n";
    stories.HeadersFooters = "{<h}The dogg{par}{>h}{<f}A treee{par}{>f}";
    Make(stories);
    Doc().SetState(EditState::Hidden, false);
    UpdateCurrentFormat(Doc());
    // The two fields become header/footer areas only through this class.
    for (const char* name : {"h", "f"}) Builder().Field(name).Class = FieldClass::HeaderFooter;
    Passes->Hooks().ShowHeaderFooter = [this](TDoc&, TField* area) {
      Shown.push_back(!area ? "leave" : area == &Builder().Field("h") ? "h" : "f");
    };
    // Six answers are more than the three errors need, so a session never ends early because the
    // script ran out.
    Session.Answers.assign(6, {UnitResult::Correct, ""});
  }
  std::vector<std::string> Shown;
};

TEST_F(HeaderFooterSessionTest, AfterTheBodyTheHeadersAndFootersFollowOnYes) {
  MakeWithAreas();
  Session.Yes = true;
  Passes->RunSpellcheck(Doc(), SpellMode::Session);
  // The body comes first, then the areas in the order h, f.
  EXPECT_EQ(Session.Asked, (StringList{"caat", "dogg", "treee"}));
  ASSERT_GE(Session.Messages.size(), 1u);
  EXPECT_EQ(Session.Messages.front(),
            u"Tessarin has finished checking the body of this document. Would you like to spellcheck its headers and "
            u"footers now?");
  EXPECT_EQ(Shown, (StringList{"h", "f"}));  // the hook leaves only when an area was really entered
}

TEST_F(HeaderFooterSessionTest, NoAnswersOrCancelKeepTheSessionInTheBody) {
  MakeWithAreas();
  Session.Yes = false;
  Passes->RunSpellcheck(Doc(), SpellMode::Session);
  // After a No the session neither asks about the areas' errors nor shows an area.
  EXPECT_EQ(Session.Asked, (StringList{"caat"}));
  EXPECT_TRUE(Shown.empty());

  Session.Asked.clear();
  Session.Messages.clear();
  Session.Answers = {{UnitResult::Abort, ""}};
  // Yes is set so that a question, if it came, would lead on into the areas; the missing message
  // therefore shows that the cancel ended the session.
  Session.Yes = true;
  Passes->RunSpellcheck(Doc(), SpellMode::Session);
  EXPECT_EQ(Session.Asked, (StringList{"caat"}));
  EXPECT_TRUE(Session.Messages.empty());  // cancelled: no question about the headers and footers
}

TEST_F(HeaderFooterSessionTest, StartedInAnAreaTheOthersFollow) {
  MakeWithAreas();
  // Both the edited area and the caret are moved into f, so that the session starts there and not
  // in the body.
  Doc().SetEditedHeaderFooter(&Builder().Field("f"), 0);
  Doc().Caret() = TDocPos{Builder().Field("f").Range.Start.Par, 0, 0, 0};
  Session.Yes = true;
  Passes->RunSpellcheck(Doc(), SpellMode::Session);
  // Starting in f, the session goes on to h only; the body's "caat" is not asked about.
  EXPECT_EQ(Session.Asked, (StringList{"treee", "dogg"}));
  ASSERT_GE(Session.Messages.size(), 1u);
  EXPECT_NE(Session.Messages.front().find(u"the other headers/footers"), std::u16string::npos);
  // The area f was already open, so only the change to h passes through the hook.
  EXPECT_EQ(Shown, (StringList{"h"}));
}

}  // namespace
}  // namespace tessarin::test
