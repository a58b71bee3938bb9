/*
 * Drives TSpellingCommands by command number on top of the spell pass fixture and checks which
 * numbers run, what they ask and what they change. SetUp hands the commands hooks that record
 * questions, relayouts and jumps to the next misspelling, so a test calls Execute and then reads
 * those records, the options or the spellchecker. Tests that need more tools put further hooks in
 * through Commands->Hooks() once SetUp is done. Text comes from Make, and the caret or selection
 * set after it decides which word a command takes.
 */
#include "ui/commands/SpellingCommands.h"

#include <gtest/gtest.h>

#include "foundation/Errors.h"
#include "foundation/TOptions.h"
#include "language/SpellPassFixture.h"
#include "document/model/TDocSelection.h"
#include "language/TSpellchecker.h"
#include "language/completion/ZavuzAvevWords.h"

namespace tessarin::test {
namespace {

class SpellingCommandsTest : public TSpellPassTest {
protected:
  void SetUp() override {
    TSpellPassTest::SetUp();
    TSpellingCommandHooks hooks;
    // Document and passes are looked up at each call, so a document that a test builds after SetUp
    // is the one the commands see; without one the hook yields null.
    hooks.CommandDoc = [this]() -> TDoc* { return HasDoc() ? &Doc() : nullptr; };
    hooks.Passes = [this] { return Passes.get(); };
    hooks.Confirm = [this](int32_t message, const std::u16string&) {
      // The question is recorded before it is answered, so a refused question can be checked too.
      // Yes starts false: a test that leaves it alone tests the refusal.
      Asked.push_back(message);
      return Yes;
    };
    hooks.RelayoutAllDocs = [this] { ++Relayouts; };
    hooks.ShowNextMisspelling = [this] { ++NextShown; };
    Commands = std::make_unique<TSpellingCommands>(std::move(hooks));
  }
  void TearDown() override {
    // The hooks capture this fixture and reach into the base's passes and document, so the
    // commands go before the base tears those down.
    Commands.reset();
    TSpellPassTest::TearDown();
  }

  std::unique_ptr<TSpellingCommands> Commands;
  std::vector<int32_t> Asked;
  bool Yes = false;
  int32_t Relayouts = 0;
  int32_t NextShown = 0;
};

TEST_F(SpellingCommandsTest, OnlyTheCommandsOfBuiltPartsRun) {
  const struct {
    int32_t id;
    bool runs;
  } cases[] = {{800, true},  {813, true},  {814, true},  {816, true},  {817, true},  {822, true},
               {825, true},  {828, true},  {840, false}, {845, true},  {819, false}, {831, false},
               {850, false}, {860, false}, {863, false}, {864, false}, {870, false}, {875, false},
               {880, false}, {890, false}};
  for (const auto& c : cases) {
    // Handles and Runs differ: 880 belongs to the block although nothing here can carry it out, so
    // the first is true and the second false.
    EXPECT_TRUE(TSpellingCommands::Handles(c.id)) << c.id;
    EXPECT_EQ(Commands->Runs(c.id), c.runs) << c.id;
  }
  // A number that is handled but cannot run raises instead of silently doing nothing.
  EXPECT_THROW(Commands->Execute(880), TNotAvailable);
  Commands->Hooks().Passes = [] { return static_cast<TSpellPasses*>(nullptr); };
  // 800 ran in the table above; without passes it no longer does.
  EXPECT_FALSE(Commands->Runs(800));
}

// Hyphenation and AutoCorrect share the block's numbers; the next executor answers and runs them,
// as it does every number the block does not know.
TEST_F(SpellingCommandsTest, TheNextExecutorAnswersTheCommandsOfOtherTools) {
  struct TOthers final : ICommandBlockExecutor {
    std::vector<int32_t> Ran;
    void Execute(int32_t id) override { Ran.push_back(id); }
    // 12345 stands for a number outside the block. 875 is left out on purpose below, to show that
    // the answer is really taken from here.
    bool Runs(int32_t id) override { return id == 850 || id == 870 || id == 12345; }
  } others;
  Commands->Hooks().Others = &others;
  for (int32_t id : {850, 870, 12345}) EXPECT_TRUE(Commands->Runs(id)) << id;
  for (int32_t id : {860, 875, 880}) EXPECT_FALSE(Commands->Runs(id)) << id;
  EXPECT_TRUE(Commands->Runs(800)) << "its own commands stay its own";
  Commands->Execute(850);
  Commands->Execute(870);
  EXPECT_EQ(others.Ran, (std::vector<int32_t>{850, 870}));
  // The next executor declines 880, so it is not tried there and the call raises as it would
  // without one.
  EXPECT_THROW(Commands->Execute(880), TNotAvailable);
}

TEST_F(SpellingCommandsTest, SwitchingSpellingAsYouTypeOffAsksWhileWordCompletionIsOn) {
  // Bit 0x1000 is word completion, which works from spelling as you type; with it set, switching
  // spelling off needs consent.
  Options().Edit.Flags |= 0x1000;
  const uint16_t before = Options().Spellcheck.Flags2;
  Commands->Execute(825);
  EXPECT_EQ(Asked, std::vector<int32_t>{40});
  EXPECT_EQ(Options().Spellcheck.Flags2, before) << "No leaves both on";
  EXPECT_NE(Options().Edit.Flags & 0x1000, 0u);

  Yes = true;
  // The count is taken before the switch, since only its growth matters and not its value.
  const int32_t generation = Manager->ChangeCount();
  Commands->Execute(825);
  EXPECT_EQ(Options().Spellcheck.Flags2 & SpellSwitch::AsYouType, 0);
  // The mask covers completion (0x1000) and the mark (0x2000). A result of 0x2000 shows that one
  // was cleared and the other set in the same step.
  EXPECT_EQ(Options().Edit.Flags & 0x3000, 0x2000u) << "completion off, with the mark that spelling took it along";
  EXPECT_GT(Manager->ChangeCount(), generation);
  EXPECT_EQ(Relayouts, 1);

  Commands->Execute(825);  // on again: offers completion back
  EXPECT_EQ(Asked.back(), 41);
  // Yes is still true, so the offer is accepted: completion returns and the mark goes, 0x2000
  // becoming 0x1000.
  EXPECT_EQ(Options().Edit.Flags & 0x3000, 0x1000u);
}

TEST_F(SpellingCommandsTest, UnderlinesAndTheNextMisspelling) {
  const uint16_t before = Options().Spellcheck.Flags2;
  Commands->Execute(828);
  // Comparing with the XOR of the old value proves that the one bit flipped and that the others in
  // Flags2 stayed.
  EXPECT_EQ(Options().Spellcheck.Flags2, before ^ SpellSwitch::Underline);
  Commands->Execute(845);
  EXPECT_EQ(NextShown, 1);
}

TEST_F(SpellingCommandsTest, IgnoreAllAndAddActOnTheWordAtTheCaret) {
  Make("The caat sat on the matt.\n");
  // Column 6 lies inside "caat", which spans columns 4 to 7, so the command has to find the word's
  // ends itself.
  Doc().Caret() = TDocPos{0, 6, 0, 0};
  Commands->Execute(813);
  TSpellchecker* checker = Manager->GetSpellchecker(1033, true);
  ASSERT_NE(checker, nullptr);
  EXPECT_EQ(checker->CheckWord("caat", nullptr, true, nullptr, 1033), SpellResult::Correct);

  // No user dictionary: the question comes first, and No adds nothing.
  Doc().Caret() = TDocPos{0, 22, 0, 0};
  Commands->Execute(816);
  // The list holds the one question of 816, which also shows that ignoring the word with 813 asked
  // nothing.
  EXPECT_EQ(Asked, std::vector<int32_t>{0});
  EXPECT_TRUE(checker->EditableLexicons().empty());
}

// The menu's AutoCorrect "More..." opens the options of the word's language with the word to
// replace; "More Options..." the spelling page of the Options dialog.
TEST_F(SpellingCommandsTest, TheMoreItemsOpenTheAutoCorrectAndSpellingOptions) {
  Make("The caat sat.\n");
  std::vector<std::pair<int32_t, std::u16string>> words;
  int32_t options = 0;
  Commands->Hooks().AutoCorrectWord = [&](int32_t language, const std::u16string& word) { words.emplace_back(language, word); };
  Commands->Hooks().SpellingOptions = [&] { ++options; };
  // 819 and 831 do not run in the fixture's plain setup; the two hooks above are what makes them
  // available.
  ASSERT_TRUE(Commands->Runs(819));
  ASSERT_TRUE(Commands->Runs(831));
  Doc().Caret() = TDocPos{0, 6, 0, 0};
  Commands->Execute(819);
  Commands->Execute(831);
  EXPECT_EQ(words, (std::vector<std::pair<int32_t, std::u16string>>{{1033, u"caat"}}));
  EXPECT_EQ(options, 1);
}

// Tools > Zavuz Avev edits the typed words of the selection's spellchecker; Add to Zavuz Avev takes
// the selected text, and refuses a text the list could never offer.
TEST_F(SpellingCommandsTest, ZavuzAvevEditsTheListAndTakesTheSelection) {
  std::vector<std::u16string> told;
  std::u16string caption;
  bool accept = true;
  Commands->Hooks().Inform = [&](const std::u16string& text) { told.push_back(text); };
  Commands->Hooks().LanguageName = [](int32_t) { return std::u16string(u"English"); };
  Commands->Hooks().EditZavuzAvevWords = [&](TSpellchecker& checker, const std::u16string& title) {
    caption = title;
    // Plays the user's edit in the dialog: the list is replaced as a whole, keeping one old entry
    // and adding a new one.
    if (accept) ReplaceCollectedWords(checker.ZavuzAvev().CollectedWords(), {"green tree", "the mat"});
    return accept;
  };
  Make("The green tree sat on the mat.\n");
  TSpellchecker* checker = Manager->GetSpellchecker(1033, true);
  ASSERT_NE(checker, nullptr);
  // The 4 is the entry's count, chosen so that later checks can tell a kept entry from a freshly
  // added one.
  checker->ZavuzAvev().CollectedWords().Add("green tree", 4);
  Options().Edit.Flags |= 0x2000;
  EXPECT_TRUE(Commands->Runs(863));
  Commands->Execute(863);
  EXPECT_EQ(caption, u"Zavuz Avev - English");
  EXPECT_EQ(Options().Edit.Flags & 0x2000, 0u) << "OK ends the switch-off that spelling as you type made";
  EXPECT_EQ(CollectedWordTexts(checker->ZavuzAvev().CollectedWords()), (std::vector<std::string>{"green tree", "the mat"}));
  EXPECT_EQ(checker->ZavuzAvev().CollectedWords()[0].Object, 4) << "a kept entry keeps its count";

  // The end column is exclusive: "green tree" fills columns 4 to 13, so the selection runs from 4
  // to 14.
  SetSelection(Doc(), 0, 4, 0, 14, 0);  // "green tree"
  Commands->Execute(864);
  // Adding a text already in the list raises its count from 4 to 5 and makes no second entry.
  EXPECT_EQ(checker->ZavuzAvev().CollectedWords()[0].Object, 5);
  SetSelection(Doc(), 0, 0, 0, 9, 0);  // "The green"
  Commands->Execute(864);
  // The selection starts with a capital, yet the entry is found under its lower case spelling.
  EXPECT_GE(checker->ZavuzAvev().CollectedWords().Find("the green"), 0);
  EXPECT_TRUE(told.empty());

  // 70 letters without a space exceed the limit of 63, so the text is refused for its length
  // alone.
  Make(std::string(70, 'a') + "\n");
  SetSelection(Doc(), 0, 0, 0, 70, 0);
  const int32_t before = checker->ZavuzAvev().CollectedWords().Count();
  Commands->Execute(864);
  // The size is asserted first because the next check indexes told.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], u"The string that you want to add to Zavuz Avev is overlong. The maximum allowed is 63 characters.");
  EXPECT_EQ(checker->ZavuzAvev().CollectedWords().Count(), before);
}

}  // namespace
}  // namespace tessarin::test
