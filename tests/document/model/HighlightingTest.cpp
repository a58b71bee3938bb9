/*
 * These tests cover what a document lights up besides its plain selection: a temporary highlight
 * stepped by a timer, the Spotlight range, a locked selection, and the other occurrences of a
 * selected word. Fake services supply the clock, so a test moves time by hand and then calls the
 * steps that idle work would run. The temporary highlight, the locked ranges and the occurrences
 * are shown by putting them into the document's own selection and later bringing the former one
 * back, so many checks compare selection, caret and colours before, during and after. An
 * occurrence search has to be started and then run slice by slice to its end before its results
 * are shown or selected.
 */
#include "document/model/THighlighting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/editing/TableQueries.h"
#include "document/layout/TextQueryFixture.h"
#include "document/model/TDoc.h"
#include "foundation/TOptions.h"
#include "support/FakeLayoutUpdate.h"
#include "support/TableBuilder.h"

namespace tessarin {
namespace {

// A clock that the test moves (and that can move by itself on every reading), and the special
// symbols as a switch.
class TFakeHighlightServices final : public IHighlightServices {
public:
  // The object registers itself for its whole lifetime and leaves no services registered
  // afterwards, so two of them must not overlap. The fixture holds one per test.
  TFakeHighlightServices() { SetHighlightServices(this); }
  ~TFakeHighlightServices() override { SetHighlightServices(nullptr); }

  int32_t Now = 100000;
  // The milliseconds added after a reading, which lets a test make work appear to take time
  // without waiting.
  int32_t StepPerReading = 0;
  bool Symbols = false;
  std::vector<std::string> Calls;
  TDoc* Doc = nullptr;

  // The reading returns the time before the step is added: with Now at 100000 and a step of 30,
  // two calls give 100000 and 100030.
  int32_t TickCount() override {
    const int32_t now = Now;
    Now += StepPerReading;
    return now;
  }
  bool SpecialSymbolsShown() override { return Symbols; }
  void RunSpecialSymbolsCommand(TDoc& doc) override {
    // The command ends any temporary highlight first; while it runs for the highlight that
    // must change nothing.
    const uint8_t step = doc.Highlighting().Step();
    // This call is made on purpose from inside the command, to check that a highlight switching
    // the symbols is not ended by its own command.
    doc.Highlighting().EndTemporaryHighlight();
    // An unchanged step means the call above returned without effect. Otherwise the entry gets a
    // suffix, which the special symbols test looks for.
    Calls.push_back(std::string("Symbols") + (doc.Highlighting().Step() == step ? "" : " ended the highlight"));
    Symbols = !Symbols;
  }
  void ScrollTo(TDoc& doc, TPoint origin) override {
    // The suffix appears when flags 13, 38 and 140 are set together during the call, so setting
    // just some of them fails an exact comparison with the logged text.
    Calls.push_back("ScrollTo " + std::to_string(origin.X) + " " + std::to_string(origin.Y) +
                    (doc.HasState(13) && doc.HasState(38) && doc.HasState(140) ? " quietly" : ""));
    // The view is really moved, so that tests can read the restored origin and not just the log.
    doc.View().SetScrollOriginDirect(origin);
  }
  void ShowMoreSelections(TDoc&) override { Calls.push_back("ShowMoreSelections"); }
};

// The fixture adds time and range helpers to the text query tests. Ranges are written as
// paragraph:offset pairs, and several are joined by a space, as in "0:4-0:7 1:10-1:13".
class HighlightingTest : public test::TTextQueryTest {
protected:
  static TDocRange Range(int32_t par, int32_t start, int32_t finishPar, int32_t finish) {
    TDocRange range;
    MakeDocRange(par, start, finishPar, finish, range);
    return range;
  }
  static std::string Describe(const TCompoundFragment& fragment) {
    std::string text;
    for (int32_t r = 0; r < fragment.Count(); ++r)
      text += (r ? " " : "") + test::TTextQueryTest::Describe(fragment.GetRange(r));
    return text;
  }
  static void Select(TDoc& doc, std::vector<TDocRange> ranges) {
    doc.Selection().Clear();
    // The count is set to zero explicitly so that the inserts fill the list from index 0. An empty
    // list therefore leaves no range at all, and tests that want a mere caret call Clear once more
    // afterwards.
    doc.Selection().SetCount(0);
    for (const TDocRange& range : ranges) doc.Selection().Insert(doc.Selection().Count(), range);
  }
  // Runs the timer steps as the main window's idle work would, every 100 ms for that long.
  static void Idle(TDoc& doc, TFakeHighlightServices& services, int32_t milliseconds) {
    for (int32_t t = 0; t < milliseconds; t += 100) {
      // Time moves before the check, so 600 ms after a request the sixth tick is the first one
      // past 500 and exactly one step is taken. A longer call can take several.
      services.Now += 100;
      if (doc.Highlighting().IsTemporaryHighlightDue()) doc.Highlighting().UpdateTemporaryHighlight();
    }
  }
  static void SearchToEnd(TDoc& doc, TFakeHighlightServices& services) {
    // A state of zero or more is a search still under way. The guard ends the loop after 1000
    // slices if a search never finishes, so the test fails instead of hanging.
    for (int32_t guard = 0; guard < 1000 && doc.Highlighting().SearchState() >= 0; ++guard) {
      // The search waits 100 ms between slices, so 101 ms lets the next call do some work.
      services.Now += 101;
      doc.Highlighting().RunInstanceSearchSlice();
    }
  }

  test::TFakeLayoutUpdate Layout;
  TFakeHighlightServices Services;
};

// The offsets used below pick whole words: 0:0-0:3 is One, 0:4-0:7 is two, 1:0-1:4 is Four,
// 1:5-1:9 is five and 1:10-1:13 is six.
constexpr char TwoParagraphs[] = "One two three\nFour five six\n";

TEST_F(HighlightingTest, AHoverShorterThanHalfASecondChangesNothing) {
  TDoc& doc = Build(TwoParagraphs);
  Select(doc, {Range(0, 4, 0, 7)});
  doc.Highlighting().BeginTemporaryHighlight(nullptr, Range(1, 0, 1, 4), false);
  // Step 1 stands for a request that is not shown yet. The selection has not been touched, so
  // ending it has nothing to restore and causes no layout or service call.
  EXPECT_EQ(doc.Highlighting().Step(), 1);
  Services.Now += 500;
  EXPECT_FALSE(doc.Highlighting().IsTemporaryHighlightDue()) << "due only after more than 500 ms";
  doc.Highlighting().EndTemporaryHighlight();
  EXPECT_EQ(doc.Highlighting().Step(), 0);
  EXPECT_EQ(Describe(doc.Selection()), "0:4-0:7");
  EXPECT_TRUE(Layout.Calls.empty());
  EXPECT_TRUE(Services.Calls.empty());
}

TEST_F(HighlightingTest, AShownHighlightStepsEveryHalfSecondAndEndingRestoresEverything) {
  TDoc& doc = Build(TwoParagraphs);
  Select(doc, {Range(0, 4, 0, 7)});
  doc.Caret() = TDocPos{0, 7, 0, 0};
  doc.View().SetScrollOriginDirect({0, 300});
  // The fake layout now reports the ranges as out of view, which is what makes showing the
  // highlight scroll to the caret.
  Layout.RangesVisible = false;
  doc.Highlighting().BeginTemporaryHighlight(nullptr, Range(1, 5, 1, 9), false);

  Idle(doc, Services, 600);
  EXPECT_EQ(doc.Highlighting().Step(), 2);
  EXPECT_EQ(Describe(doc.Selection()), "1:5-1:9");
  EXPECT_EQ(test::TTextQueryTest::Describe(doc.Caret()), "1:5");
  EXPECT_TRUE(doc.HasState(HighlightState::Shown));
  EXPECT_EQ(Layout.CallsOf("ScrollToCaret"), std::vector<std::string>{"ScrollToCaret 1"})
      << "the end of the highlight was out of view";
  EXPECT_FALSE(doc.HasState(HighlightState::Changing));

  // A shown highlight runs through 3, 4, 5 and 6 and then returns to 2, not to 1, so it goes on
  // cycling until it is ended or accepted. Each wait of 600 ms is good for one step.
  const struct {
    int32_t after;
    uint8_t step;
  } steps[] = {{600, 3}, {600, 4}, {600, 5}, {600, 6}, {600, 2}};
  for (const auto& s : steps) {
    Idle(doc, Services, s.after);
    EXPECT_EQ(doc.Highlighting().Step(), s.step);
  }
  EXPECT_EQ(Services.Calls, std::vector<std::string>{"ShowMoreSelections"}) << "step 6 moves on to more ranges";

  // The same ranges asked for again leave the highlight where it is.
  doc.Highlighting().BeginTemporaryHighlight(nullptr, Range(1, 5, 1, 9), false);
  EXPECT_EQ(doc.Highlighting().Step(), 2);

  // The log still holds the entry from step 6. Clearing it leaves just what ending the highlight
  // does.
  Services.Calls.clear();
  doc.Highlighting().EndTemporaryHighlight();
  EXPECT_EQ(doc.Highlighting().Step(), 0);
  EXPECT_FALSE(doc.HasState(HighlightState::Shown));
  EXPECT_EQ(Describe(doc.Selection()), "0:4-0:7");
  EXPECT_EQ(test::TTextQueryTest::Describe(doc.Caret()), "0:7");
  EXPECT_EQ(Services.Calls, std::vector<std::string>{"ScrollTo 0 300 quietly"});
  EXPECT_EQ(doc.View().ScrollOrigin(), (TPoint{0, 300}));
  EXPECT_EQ(doc.State().Depth(), 0) << "every pushed flag was popped";
}

TEST_F(HighlightingTest, MovingToOtherRangesKeepsWhatWasThereBeforeTheFirstHighlight) {
  TDoc& doc = Build(TwoParagraphs);
  Select(doc, {Range(0, 0, 0, 3)});
  doc.Highlighting().BeginTemporaryHighlight(nullptr, Range(1, 0, 1, 4), false);
  Idle(doc, Services, 600);
  ASSERT_EQ(Describe(doc.Selection()), "1:0-1:4");

  TFragmentPtr both = NewCompoundFragment();
  // A new compound fragment already holds one range, so the first is assigned and the second
  // inserted behind it.
  both->GetRange(0) = Range(0, 4, 0, 7);
  both->Insert(1, Range(1, 10, 1, 13));
  // The ranges come from the fragment when there is one. Elsewhere the fragment is null and the
  // single range is used.
  doc.Highlighting().BeginTemporaryHighlight(both.get(), NullRange, false);
  // The new request goes back to step 1 and waits its own half second, although the first
  // highlight is still on the screen.
  EXPECT_EQ(doc.Highlighting().Step(), 1);
  Idle(doc, Services, 600);
  EXPECT_EQ(Describe(doc.Selection()), "0:4-0:7 1:10-1:13");

  doc.Highlighting().EndTemporaryHighlight();
  EXPECT_EQ(Describe(doc.Selection()), "0:0-0:3") << "not the first highlight's ranges";
}

TEST_F(HighlightingTest, SpecialSymbolsFollowTheWishOnlyWhileTheHighlightIsShown) {
  const struct {
    bool shownBefore, wish, shownDuring;
    int32_t commands;
  } cases[] = {
      {false, true, true, 2},   // switched on for the highlight and off again
      {true, true, true, 0},    // the user had them on: they stay on
      {true, false, true, 0},   // not switched off when the user had them on
      {false, false, false, 0},
  };
  for (const auto& c : cases) {
    TDoc& doc = Build(TwoParagraphs);
    // The services are shared by the cases while the document is built anew, so the switch and the
    // log are reset here.
    Services.Symbols = c.shownBefore;
    Services.Calls.clear();
    doc.Highlighting().BeginTemporaryHighlight(nullptr, Range(1, 0, 1, 4), c.wish);
    Idle(doc, Services, 600);
    EXPECT_EQ(Services.Symbols, c.shownDuring) << "before " << c.shownBefore << " wish " << c.wish;
    doc.Highlighting().EndTemporaryHighlight();
    EXPECT_EQ(Services.Symbols, c.shownBefore) << "before " << c.shownBefore << " wish " << c.wish;
    // The count matches the plain entry alone. An entry with the suffix would be missed here, and
    // the loop below reports it by name.
    EXPECT_EQ(std::count(Services.Calls.begin(), Services.Calls.end(), "Symbols"), c.commands)
        << "before " << c.shownBefore << " wish " << c.wish;
    for (const std::string& call : Services.Calls)
      EXPECT_NE(call, "Symbols ended the highlight") << "highlight calls return while the command runs";
    EXPECT_FALSE(doc.HasState(HighlightState::SymbolsCommand));
  }
}

TEST_F(HighlightingTest, AcceptingKeepsTheViewAndEitherTheRangesOrTheCaretAtTheirStart) {
  for (const bool caretToStart : {false, true}) {
    TDoc& doc = Build(TwoParagraphs);
    Select(doc, {Range(0, 0, 0, 3)});
    doc.View().SetScrollOriginDirect({0, 40});
    doc.Highlighting().BeginTemporaryHighlight(nullptr, Range(1, 5, 1, 9), false);
    Idle(doc, Services, 600);
    // The calls made while showing the highlight are dropped, so that a SetCaretAt counted below
    // comes from accepting.
    Layout.Calls.clear();
    doc.Highlighting().AcceptTemporaryHighlight(caretToStart);
    EXPECT_EQ(doc.Highlighting().Step(), 0);
    EXPECT_FALSE(doc.HasState(HighlightState::Shown));
    // With caretToStart the selection is emptied, which reads as 0:0-0:0, and the caret is set at
    // 1:5, where the ranges began. Without it the highlighted ranges become the real selection.
    EXPECT_EQ(Describe(doc.Selection()), caretToStart ? "0:0-0:0" : "1:5-1:9");
    EXPECT_EQ(test::TTextQueryTest::Describe(doc.Caret()), "1:5");
    EXPECT_EQ(Layout.CountOf("SetCaretAt"), caretToStart ? 1 : 0);
    EXPECT_EQ(doc.View().ScrollOrigin(), (TPoint{0, 40}));
    EXPECT_TRUE(Services.Calls.empty()) << "accepting never scrolls back";
  }
}

TEST_F(HighlightingTest, AcceptingARequestNotShownYetOnlyForgetsIt) {
  TDoc& doc = Build(TwoParagraphs);
  Select(doc, {Range(0, 0, 0, 3)});
  doc.Highlighting().BeginTemporaryHighlight(nullptr, Range(1, 5, 1, 9), false);
  // Even with the caret asked for at the start, nothing moves, because the ranges were not shown
  // yet.
  doc.Highlighting().AcceptTemporaryHighlight(true);
  EXPECT_EQ(doc.Highlighting().Step(), 0);
  EXPECT_EQ(Describe(doc.Selection()), "0:0-0:3");
  EXPECT_TRUE(Layout.Calls.empty());
}

TEST_F(HighlightingTest, SpotlightLightsTheSelectionOrTheCaretsLineOrParagraph) {
  TDoc& doc = Build("First paragraph text\nSecond one here\nThird\n");
  // Lines are given as start and length: the 15 characters and the paragraph mark make 16
  // positions, split into 0 to 7 and 7 to 16. Paragraphs 0 and 2 get no lines.
  Hooks.Layout.SetLines(doc.Par(1), {{0, 7}, {7, 9}});
  // Several ranges light as one span from the first start to the last end, as in 0:1-2:3. Setting
  // 0x20 widens both ends to whole paragraphs, mark included, so 0:6-1:3 becomes 0:0-1:16. Without
  // a selection the caret's line or paragraph is lit.
  const struct {
    uint16_t setting;  // 0x20: current paragraph
    std::vector<TDocRange> selection;
    TDocPos caret;
    const char* lit;
  } cases[] = {
      {0, {Range(0, 6, 1, 3)}, {}, "0:6-1:3"},
      {0x20, {Range(0, 6, 1, 3)}, {}, "0:0-1:16"},
      {0, {Range(0, 1, 0, 2), Range(2, 1, 2, 3)}, {}, "0:1-2:3"},
      {0x20, {}, {1, 9, 0, 0}, "1:0-1:16"},
      {0, {}, {1, 9, 0, 0}, "1:7-1:16"},
      {0, {}, {1, 2, 0, 0}, "1:0-1:7"},
      {0, {}, {1, 7, 0, 0}, "1:0-1:7"},  // a soft line end shows at the end of the line above
      {0, {}, {1, 7, 0, 1}, "1:7-1:16"},  // unless the caret's line hint says otherwise
      {0, {}, {0, 3, 0, 0}, "0:0-0:21"},  // a paragraph without lines lights whole
  };
  for (const auto& c : cases) {
    // Just the one bit is replaced, so the other Spotlight settings keep their values.
    Options().View.Spotlight = uint16_t((Options().View.Spotlight & ~0x20) | c.setting);
    Select(doc, c.selection);
    // Select leaves no range for an empty list. Clear brings back the state of a selection that is
    // just a caret.
    if (c.selection.empty()) doc.Selection().Clear();
    doc.Caret() = c.caret;
    EXPECT_EQ(test::TTextQueryTest::Describe(doc.Highlighting().GetSpotlightRange()), c.lit)
        << "setting " << c.setting << " caret " << test::TTextQueryTest::Describe(c.caret);
  }
}

TEST_F(HighlightingTest, SpotlightWidensEndsInATableToTheirRowUnlessBothAreInOneCell) {
  test::TTableBuilder tables;
  tables.Row("r0", {1440, 2880});
  tables.Row("r1", {1440, 2880});
  // Cells and row ends are paragraphs of their own: Before is 0, the first row 1 to 3 with its row
  // end at 3, the second row 4 to 6, and After is 7.
  std::unique_ptr<TDoc> owned = tables.Build("Before\n[[Aa{cell}Bb{cell}{row r0}Cc{cell}Dd{cell}{row r1}]]After\n");
  TDoc& doc = *owned;
  Options().View.Spotlight = uint16_t(Options().View.Spotlight & ~0x20);
  TDocRange row0, row1;
  // Any paragraph of a row would identify it. 1 and 4 are the first cells of the two rows.
  GetRowRange(doc, 1, row0);
  GetRowRange(doc, 4, row1);
  // An end is widened just when it lies in the table: 0:2-1:1 keeps its start in the text and runs
  // on to the end of the first row. Ends in cells of different rows are both widened, so 1:1-4:1
  // covers both rows.
  const struct {
    TDocRange selection;
    TDocRange lit;
  } cases[] = {
      {Range(1, 0, 1, 1), Range(1, 0, 1, 1)},     // inside one cell
      {Range(0, 2, 1, 1), {{0, 2, 0, 0}, row0.Finish}},  // from the text into the table
      {Range(2, 1, 7, 3), {row0.Start, {7, 3, 0, 0}}},   // from the table out of it
      {Range(1, 1, 4, 1), {row0.Start, row1.Finish}},    // across rows
  };
  for (const auto& c : cases) {
    Select(doc, {c.selection});
    EXPECT_EQ(test::TTextQueryTest::Describe(doc.Highlighting().GetSpotlightRange()),
              test::TTextQueryTest::Describe(c.lit))
        << test::TTextQueryTest::Describe(c.selection);
  }
}

TEST_F(HighlightingTest, TheLockedSelectionStandsInForTheSelectionBetweenTwoSwaps) {
  TDoc& doc = Build("Open {<lk}locked{>lk} text\n");
  Builder().Field("lk").Class = FieldClass::LockedRange;
  // The field became a locked range after the index was built, so the index is marked for
  // rebuilding. Otherwise the lock might not be found.
  doc.SetState(DocState::FieldIndexDirty, true);
  Select(doc, {Range(0, 0, 0, 4)});
  THighlightColors& colors = doc.Highlighting().Colors();
  colors = {1, 2, 3};
  ASSERT_TRUE(doc.Highlighting().HasLockedSelectionToShow());
  doc.SetState(DocState::Printing, true);
  EXPECT_FALSE(doc.Highlighting().HasLockedSelectionToShow()) << "not on output";
  doc.SetState(DocState::Printing, false);

  // The call is its own inverse: it exchanges the selection with the locked ranges and the first
  // colour with the second, and leaves the third alone. Calls therefore have to come in pairs, or
  // the user's selection stays replaced.
  doc.Highlighting().SwapLockedSelection();
  EXPECT_EQ(Describe(doc.Selection()), "0:5-0:11");
  EXPECT_EQ(colors, (THighlightColors{2, 1, 3}));
  EXPECT_TRUE(doc.HasState(HighlightState::LockedSelectionSwapped));
  doc.Highlighting().SwapLockedSelection();
  EXPECT_EQ(Describe(doc.Selection()), "0:0-0:4");
  EXPECT_EQ(colors, (THighlightColors{1, 2, 3}));
  EXPECT_FALSE(doc.HasState(HighlightState::LockedSelectionSwapped));

  TDoc& plain = Build("No locks\n");
  EXPECT_FALSE(plain.Highlighting().HasLockedSelectionToShow());
}

TEST_F(HighlightingTest, AnInstanceSearchStartsOnlyForAWholeWordOrPhraseWithALetterOrDigit) {
  // 1024 characters is the longest text that is searched; the case with one more is refused.
  const std::string longWord(1024, 'x');
  // The punctuation case shows that the text can be stored although no search starts, so callers
  // must go by the state and not by the text. A tab is one position in the document but is stored
  // as the two characters ^t.
  const struct {
    const char* name;
    std::string text;
    std::vector<TDocRange> selection;
    bool searches;
    std::u16string searched;
  } cases[] = {
      {"a word", "Red fox jumps\nfox\n", {Range(0, 4, 0, 7)}, true, u"fox"},
      {"a phrase", "Red fox jumps\nfox\n", {Range(0, 0, 0, 7)}, true, u"Red fox"},
      {"a tab inside", "Red{tab}fox\n", {Range(0, 0, 0, 7)}, true, u"Red^tfox"},
      {"1024 characters", longWord + "\n", {Range(0, 0, 0, 1024)}, true, std::u16string(1024, u'x')},
      {"1025 characters", longWord + "y\n", {Range(0, 0, 0, 1025)}, false, u""},
      {"part of a word", "Red fox jumps\n", {Range(0, 4, 0, 6)}, false, u""},
      {"two paragraphs", "Red fox\njumps\n", {Range(0, 4, 1, 5)}, false, u""},
      {"two ranges", "Red fox jumps\n", {Range(0, 0, 0, 3), Range(0, 4, 0, 7)}, false, u""},
      {"only punctuation", "Wait ... what\n", {Range(0, 5, 0, 8)}, false, u"..."},
      {"a caret", "Red fox\n", {}, false, u""},
  };
  for (const auto& c : cases) {
    TDoc& doc = Build(c.text);
    Select(doc, c.selection);
    if (c.selection.empty()) doc.Selection().Clear();
    doc.Highlighting().StartInstanceHighlight();
    // State 0 means that a search is pending and will begin at paragraph 0.
    EXPECT_EQ(doc.Highlighting().SearchState(), c.searches ? 0 : InstanceSearch::None) << c.name;
    EXPECT_EQ(doc.Highlighting().SearchText(), c.searched) << c.name;
  }
}

TEST_F(HighlightingTest, NoInstanceSearchWithTheOptionOffOrSpotlightShown) {
  TDoc& doc = Build("Red fox jumps\n");
  Select(doc, {Range(0, 4, 0, 7)});
  // The bit works in reverse: setting it turns the highlighting of occurrences off.
  Options().Edit.Flags |= 0x10000;
  doc.Highlighting().StartInstanceHighlight();
  EXPECT_EQ(doc.Highlighting().SearchState(), InstanceSearch::None) << "option off";
  Options().Edit.Flags &= ~0x10000u;
  doc.View().SetSpotlight(true);
  doc.Highlighting().StartInstanceHighlight();
  EXPECT_EQ(doc.Highlighting().SearchState(), InstanceSearch::None) << "Spotlight shown";
  doc.View().SetSpotlight(false);
  doc.Highlighting().StartInstanceHighlight();
  EXPECT_EQ(doc.Highlighting().SearchState(), 0);
}

TEST_F(HighlightingTest, AWordEndingAtACellEndIsSearchedWithoutTheMark) {
  test::TTableBuilder tables;
  tables.Row("r0", {1440, 2880});
  std::unique_ptr<TDoc> owned = tables.Build("Pear\n[[Apple{cell}Pear{cell}{row r0}]]Apple pie\n");
  TDoc& doc = *owned;
  // Offset 5 is the cell mark, so this selection takes in the word and its mark, as selecting a
  // whole cell does. The mark has to be dropped, or the Apple in paragraph 4, which has none,
  // would not match.
  Select(doc, {Range(1, 0, 1, 6)});
  doc.Highlighting().StartInstanceHighlight();
  EXPECT_EQ(doc.Highlighting().SearchText(), u"Apple");
  SearchToEnd(doc, Services);
  EXPECT_EQ(Describe(doc.Highlighting().Instances()), "1:0-1:5 4:0-4:5");
}

TEST_F(HighlightingTest, TheSearchFindsWholeWordsWithOrWithoutLetterCase) {
  // In concat and catalog the letters are part of a longer word and are passed over, while cat's
  // gives 0:19-0:22 because the apostrophe ends the word.
  const char* text = "Cat cat CAT concat cat's catalog\nThe cat.\n";
  const struct {
    bool exact;
    const char* found;
    bool shown;
  } cases[] = {
      {false, "0:0-0:3 0:4-0:7 0:8-0:11 0:19-0:22 1:4-1:7", true},
      {true, "0:0-0:3", false},  // found only once: nothing is painted as instances
  };
  for (const auto& c : cases) {
    TDoc& doc = Build(text);
    // Bit 0x20000 asks for the same letter case, which leaves just the selected Cat itself.
    Options().Edit.Flags = c.exact ? Options().Edit.Flags | 0x20000 : Options().Edit.Flags & ~0x20000u;
    Select(doc, {Range(0, 0, 0, 3)});
    doc.Highlighting().StartInstanceHighlight();
    // Starting the search may cause layout calls of its own; from here on a repaint comes from the
    // search finishing.
    Layout.Calls.clear();
    SearchToEnd(doc, Services);
    EXPECT_EQ(doc.Highlighting().SearchState(), InstanceSearch::Finished);
    EXPECT_EQ(Describe(doc.Highlighting().Instances()), c.found) << "exact " << c.exact;
    EXPECT_EQ(doc.Highlighting().IsShowingInstances(), c.shown) << "exact " << c.exact;
    EXPECT_EQ(Layout.CountOf("RepaintAll"), c.shown ? 1 : 0) << "exact " << c.exact;
  }
}

TEST_F(HighlightingTest, TheWholeWordMatcherFollowsTheFindRules) {
  // Matches are reported in document positions, so ca{opthy}t covers 0 to 4 with its hyphen
  // although three characters were searched. In the search text ^t is a tab and ^^ a single caret
  // sign, so 2^^3 matches 2^3.
  const struct {
    const char* paragraph;
    std::u16string text;
    bool exact;
    const char* found;
  } cases[] = {
      {"ca{opthy}t cat", u"cat", true, "0:0-0:4 0:5-0:8"},      // optional hyphens are passed over
      {"caf\xE9 CAFE", u"cafe", false, "0:0-0:4 0:5-0:9"},       // accents and case ignored
      {"caf\xE9 CAFE", u"cafe", true, ""},
      {"well{nbhy}known well-known", u"well-known", false, "0:0-0:10 0:11-0:21"},
      {"well{nbhy}known well-known", u"well-known", true, "0:11-0:21"},
      {"a{tab}b a b", u"a^tb", true, "0:0-0:3"},                 // a mark stands for itself only
      {"x...y ...", u"...", true, "0:1-0:4 0:6-0:9"},            // no word edges around punctuation
      {"l'homme homme", u"homme", true, "0:2-0:7 0:8-0:13"},     // the apostrophe separates
      {"2^3 2^3", u"2^^3", true, "0:0-0:3 0:4-0:7"},
  };
  for (const auto& c : cases) {
    TDoc& doc = Build(std::string(c.paragraph) + "\n");
    TFragmentPtr found = NewCompoundFragment();
    // The range a new fragment starts with has to go, or it would be listed ahead of the matches
    // and the case without a match would not come out empty.
    found->SetCount(0);
    {
      // The matcher is called directly here, so the word separators have to be set up first: homme
      // is found at 2 to 7 in l'homme because the apostrophe separates. The block keeps the
      // guard's life to this one call.
      TWordSeparatorsGuard separators;
      ExcludeApostrophesFromWords();
      FindWholeWordInstances(doc, 0, c.text, c.exact, *found);
    }
    EXPECT_EQ(Describe(*found), c.found) << c.paragraph << " exact " << c.exact;
  }
}

TEST_F(HighlightingTest, TheBackgroundSearchKeepsToItsTimeSlicesAndPauses) {
  std::string text;
  for (int i = 0; i < 10; ++i) text += "cat\n";
  TDoc& doc = Build(text);
  Select(doc, {Range(0, 0, 0, 3)});
  doc.Highlighting().StartInstanceHighlight();
  Services.StepPerReading = 30;  // every paragraph takes 30 ms

  // Three paragraphs use 90 ms and leave time for another, the fourth brings it to 120, so the
  // slice stops with paragraph 4 as the next one.
  EXPECT_TRUE(doc.Highlighting().RunInstanceSearchSlice());
  EXPECT_EQ(doc.Highlighting().SearchState(), 4) << "a slice stops once 100 ms are used up";
  EXPECT_FALSE(doc.Highlighting().RunInstanceSearchSlice()) << "the next slice waits 100 ms";
  EXPECT_EQ(doc.Highlighting().SearchState(), 4);
  EXPECT_EQ(doc.Highlighting().RefreshCounter(), 0);

  // 200 ms is past the pause between slices, so the next call works again and gets through four
  // more paragraphs.
  Services.Now += 200;
  EXPECT_TRUE(doc.Highlighting().RunInstanceSearchSlice());
  EXPECT_EQ(doc.Highlighting().SearchState(), 8);
  EXPECT_EQ(doc.Highlighting().RefreshCounter(), 1) << "more than 300 ms since the search began";

  Services.Now += 200;
  EXPECT_TRUE(doc.Highlighting().RunInstanceSearchSlice());
  // Only two of the ten paragraphs were left, so this slice reaches the end before its time is
  // used up. A further call then returns false because there is nothing to do.
  EXPECT_EQ(doc.Highlighting().SearchState(), InstanceSearch::Finished);
  EXPECT_EQ(doc.Highlighting().InstanceCount(), 10);
  EXPECT_FALSE(doc.Highlighting().RunInstanceSearchSlice());
}

TEST_F(HighlightingTest, FoundInstancesBecomeAMultiSelection) {
  TDoc& doc = Build("dog cat dog\nbird dog\n");
  Select(doc, {Range(0, 0, 0, 3)});
  doc.Highlighting().StartInstanceHighlight();
  SearchToEnd(doc, Services);
  ASSERT_TRUE(doc.Highlighting().IsShowingInstances());
  // Selecting uses the results up: the occurrences become ordinary selected ranges, and the search
  // state and the display are cleared so that they are not painted a second time.
  doc.Highlighting().SelectHighlightedInstances();
  EXPECT_EQ(Describe(doc.Selection()), "0:0-0:3 0:8-0:11 1:5-1:8");
  EXPECT_EQ(doc.Highlighting().SearchState(), InstanceSearch::None);
  EXPECT_FALSE(doc.Highlighting().IsShowingInstances());
}

TEST_F(HighlightingTest, PaintingSwapsTheOtherInstancesInAndBack) {
  TDoc& doc = Build("dog cat dog\nbird dog\n");
  Select(doc, {Range(0, 8, 0, 11)});
  doc.Highlighting().StartInstanceHighlight();
  SearchToEnd(doc, Services);
  THighlightColors& colors = doc.Highlighting().Colors();
  colors = {1, 2, 3};
  // This exchanges the first colour with the third, unlike the locked selection, which exchanges
  // the first two. A second call has to follow the painting to bring the user's selection and
  // colours back.
  doc.Highlighting().ToggleInstancesAsSelection();
  EXPECT_EQ(Describe(doc.Selection()), "0:0-0:3 1:5-1:8") << "the selected occurrence is not painted again";
  EXPECT_EQ(colors, (THighlightColors{3, 2, 1}));
  doc.Highlighting().ToggleInstancesAsSelection();
  EXPECT_EQ(Describe(doc.Selection()), "0:8-0:11");
  EXPECT_EQ(colors, (THighlightColors{1, 2, 3}));
}

TEST_F(HighlightingTest, ClearingForgetsTheInstancesExceptWhileATemporaryHighlightChanges) {
  TDoc& doc = Build("dog cat dog\n");
  Select(doc, {Range(0, 0, 0, 3)});
  doc.Highlighting().StartInstanceHighlight();
  SearchToEnd(doc, Services);
  // A temporary highlight changes the selection under this flag, and clearing is ignored
  // meanwhile, so the occurrences are still there when the highlight is gone.
  doc.PushState(HighlightState::Changing);
  doc.Highlighting().ClearInstanceHighlight();
  EXPECT_TRUE(doc.Highlighting().IsShowingInstances());
  doc.PopState();
  Layout.Calls.clear();
  doc.Highlighting().ClearInstanceHighlight();
  EXPECT_EQ(doc.Highlighting().SearchState(), InstanceSearch::None);
  EXPECT_FALSE(doc.Highlighting().IsShowingInstances());
  EXPECT_EQ(Layout.CountOf("RepaintAll"), 1) << "the painted instances must go";
}

}  // namespace
}  // namespace tessarin
