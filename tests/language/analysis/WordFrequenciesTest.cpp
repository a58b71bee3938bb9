// The word-frequency count of a document and the lines the Frequencies page makes of it, over
// the program's own word cutting and sentence queries.
#include "document/editing/WordFrequencies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "document/layout/EngineServices.h"
#include "document/layout/TextQueryFixture.h"
#include "document/model/DocServices.h"
#include "foundation/OverusedWords.h"
#include "foundation/TOptionsHolder.h"
#include "language/analysis/FrequencyList.h"
#include "language/analysis/Repetitions.h"
#include "language/analysis/WordListLanguage.h"

namespace tessarin::test {
namespace {

// Puts the program's own text and word-list services behind the global hooks for the length of one
// test. Count must run before Entries or Phrases, since both dereference Doc, which is null until
// then.
class WordFrequenciesTest : public TTextQueryTest {
protected:
  void SetUp() override {
    TTextQueryTest::SetUp();
    DocServices().Text = &Text;
    SetWordListLanguage(&Language);
  }
  // Undoes SetUp in reverse. The count is dropped first, while the document is still there. The
  // two global pointers are then cleared because they point at members that die with the fixture.
  // A test that never called Count has a null Doc, hence the check.
  void TearDown() override {
    if (Doc) ForgetWordFrequencies(*Doc);
    SetWordListLanguage(nullptr);
    DocServices().Text = nullptr;
    TTextQueryTest::TearDown();
  }
  // Builds the document and counts it at once. The check is an EXPECT because an ASSERT returns
  // without a value and so cannot stand in a function that returns a reference.
  TDoc& Count(std::string_view text) {
    Doc = &Build(text);
    EXPECT_TRUE(GetWordFrequencies(*Doc));
    return *Doc;
  }
  // The count of every entry by its text in lower case, phrases marked with "+", numerals with
  // "#", unwanted with "!".
  std::map<std::string, std::string> Entries() const {
    // Entries whose texts differ only in case would fall on one key here and the later would
    // replace the earlier, so a test that looks up "cat" relies on the count having merged them
    // already.
    std::map<std::string, std::string> entries;
    const TWordFrequencyData& data = WordFrequenciesOf(*Doc);
    for (const TWordFreqEntry& entry : data.Entries) {
      const TWordOccurrence& head = data.Head(entry);
      std::string marks = std::to_string(head.Count);
      if (head.IsPhrase) marks += "+";
      if (head.IsNumber) marks += "#";
      if (head.IsUnwanted) marks += "!";
      std::string key = entry.Text;
      // The cast to uint8_t matters: std::tolower is undefined for negative values, which a plain
      // char can hold for bytes above 127.
      std::transform(key.begin(), key.end(), key.begin(), [](char ch) { return char(std::tolower(uint8_t(ch))); });
      entries[key] = marks;
    }
    return entries;
  }
  // Keeps the order in which the count holds its entries, so a comparison with a list of several
  // phrases also checks their order.
  std::vector<std::string> Phrases() const {
    std::vector<std::string> phrases;
    const TWordFrequencyData& data = WordFrequenciesOf(*Doc);
    for (const TWordFreqEntry& entry : data.Entries)
      if (data.Head(entry).IsPhrase) phrases.push_back(entry.Text);
    return phrases;
  }
  TOverusedWords_LangData& LangData() { return OptionsHolder().GetOverusedWordsData(1033); }

  TLayoutDocText Text;
  TProgramWordListLanguage Language;
  TDoc* Doc = nullptr;
};

TEST_F(WordFrequenciesTest, WordsAreCountedIgnoringCaseWithTheirOccurrencesInTextOrder) {
  Count("The cat saw 1,000 cats.\nA Cat and the CAT sat.\n");
  const auto entries = Entries();
  EXPECT_EQ(entries.at("cat"), "3");
  EXPECT_EQ(entries.at("the"), "2");
  EXPECT_EQ(entries.at("cats"), "1");
  EXPECT_EQ(entries.at("1,000"), "1#") << "a number with grouping stays one word";
  const TWordFrequencyData& data = WordFrequenciesOf(*Doc);
  // The lookup ignores case: "CAT" finds the entry that also stands for "cat" and "Cat".
  const auto occurrences = data.Occurrences(data.Entries[size_t(data.Find("CAT"))]);
  ASSERT_EQ(occurrences.size(), 3u);
  EXPECT_EQ(std::make_pair(occurrences[0].Par, occurrences[0].Start), std::make_pair(0, 4));
  EXPECT_EQ(std::make_pair(occurrences[1].Par, occurrences[1].Start), std::make_pair(1, 2));
  // In "A Cat and the CAT sat." the last match covers offsets 14 to 16, so End is 17, one past its
  // last letter.
  EXPECT_EQ(std::make_pair(occurrences[2].Par, occurrences[2].End), std::make_pair(1, 17));
}

TEST_F(WordFrequenciesTest, PhrasesKeepOnlyTheLongestRepeatedWording) {
  const struct {
    const char* text;
    std::vector<std::string> phrases;
  } cases[] = {
      // Every part of a repeated sentence is inside it: only the sentence is listed.
      {"I like the red car. I like the red car.\n", {"I like the red car"}},
      // Seen once: no phrase.
      {"Green apples fall.\n", {}},
      // "to" with two more words stays; "go home" and "to go" are always inside it.
      {"We want to go home now. They need to go home fast.\n", {"to go home"}},
      // A phrase that starts or ends with a function word is dropped; the longest repeated
      // wording without them is kept.
      {"Give the book back. Give the book away.\n", {"Give the book"}},
      {"The dog ran. The dog sat.\n", {}},
  };
  for (const auto& c : cases) {
    Count(c.text);
    EXPECT_EQ(Phrases(), c.phrases) << c.text;
    // TearDown forgets only the document Doc points at last, so each case drops its own count
    // here. The last document is therefore forgotten twice, which has to be harmless.
    ForgetWordFrequencies(*Doc);
  }
}

TEST_F(WordFrequenciesTest, TheCountIsReusedUntilTheDocumentOrTheUnwantedListChanges) {
  TDoc& doc = Count("One two one.\n");
  // Counts how often a pass really starts. A result served from the stored count must leave it
  // alone, which is how the test tells reuse from recounting.
  int begun = 0;
  TLongPassHooks hooks;
  hooks.Begin = [&](int32_t, const std::string& text) {
    EXPECT_EQ(text, "Retrieving word frequencies... Press Esc to cancel.");
    ++begun;
  };
  ASSERT_TRUE(GetWordFrequencies(doc, hooks));
  EXPECT_EQ(begun, 0);
  // Nothing in the text has changed, yet the next call has to count again: the mark alone decides.
  MarkAllWordFrequenciesStale();
  ASSERT_TRUE(GetWordFrequencies(doc, hooks));
  EXPECT_EQ(begun, 1);

  bool completed = true;
  hooks.Cancelled = [] { return true; };
  hooks.End = [&](bool complete) { completed = complete; };
  // Without this mark the stored count would be returned and the Cancelled hook would not matter.
  // With it, a pass starts, is told to stop, reports false through End, and the earlier result is
  // gone as well.
  MarkWordFrequenciesStale(doc);
  EXPECT_FALSE(GetWordFrequencies(doc, hooks));
  EXPECT_FALSE(completed);
  EXPECT_TRUE(WordFrequenciesOf(doc).Entries.empty()) << "a cancelled count leaves nothing half built";
  EXPECT_FALSE(WordFrequenciesOf(doc).Built);
}

TEST_F(WordFrequenciesTest, UnwantedWordsAndPhrasesAreMarkedAndAPhraseSeenOnceLeavesWithTheMark) {
  // Set before Count, so the pass already knows the phrase. "green apples" occurs once and would
  // not be listed otherwise.
  LangData().FrequencyExclusions = {"green apples", "very"};
  Count("Very green apples are very green.\n");
  auto entries = Entries();
  EXPECT_EQ(entries.at("very"), "2!");
  EXPECT_EQ(entries.at("green apples"), "1+!") << "an unwanted phrase is kept even when seen once";
  // No recount is asked for between here and the next Entries call, so the change has to reach the
  // count already made. Without its mark the phrase is just one seen once, and it goes.
  SetWordUnwanted("green apples", false);
  entries = Entries();
  EXPECT_EQ(entries.count("green apples"), 0u);
  // "green" occurs twice as a word of its own, so it stays listed whether marked or not; only the
  // mark is added.
  SetWordUnwanted("green", true);
  EXPECT_EQ(Entries().at("green"), "2!");
}

TEST_F(WordFrequenciesTest, AnEmptyDocumentHasNoEntries) {
  Count("\n");
  EXPECT_TRUE(WordFrequenciesOf(*Doc).Entries.empty());
  // 0xFF sets the eight lowest filter bits together, so even with those switched on no line may
  // come from an empty count.
  EXPECT_TRUE(BuildFrequencyLines(WordFrequenciesOf(*Doc), 0xFF, &LangData()).empty());
}

TEST_F(WordFrequenciesTest, LinesFollowTheFiltersTheOrderAndTheUnwantedBit) {
  LangData().FrequencyExclusions = {"b"};
  // Each sentence holds "a" three times, "b" and "7" twice and "c" once; the repetition doubles
  // that to 6, 4, 4 and 2 and makes a repeated phrase as well.
  Count("a b c a 7 7 a b. a b c a 7 7 a b.\n");
  const auto texts = [](const std::vector<TFrequencyLine>& lines) {
    std::vector<std::string> out;
    for (const TFrequencyLine& line : lines) out.push_back(line.Text + "=" + std::to_string(line.Count()));
    return out;
  };
  const TWordFrequencyData& data = WordFrequenciesOf(*Doc);
  std::vector<TFrequencyLine> lines = BuildFrequencyLines(data, 0, &LangData());
  SortFrequencyLines(lines, 0);
  EXPECT_EQ(texts(lines), (std::vector<std::string>{"a=6", "b=4", "c=2"})) << "by frequency, no numerals, no phrases";
  // The unwanted bit outranks the alphabet: "b" leads because it is excluded, and only then do "a"
  // and "c" follow in letter order.
  SortFrequencyLines(lines, OverusedFlag::Alphabetical | OverusedFlag::UnwantedFirst);
  EXPECT_EQ(texts(lines), (std::vector<std::string>{"b=4", "a=6", "c=2"}));
  lines = BuildFrequencyLines(data, OverusedFlag::Numerals, &LangData());
  SortFrequencyLines(lines, 0);
  // "7" and "b" tie at 4, and the numeral comes first.
  EXPECT_EQ(texts(lines), (std::vector<std::string>{"a=6", "7=4", "b=4", "c=2"}));
  lines = BuildFrequencyLines(data, OverusedFlag::Phrases | OverusedFlag::Numerals, &LangData());
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const TFrequencyLine& l) { return l.Phrase; }));
  EXPECT_EQ(FrequencyListText({lines.front()}), lines.front().Text + "\t" + std::to_string(lines.front().Count()));
}

TEST_F(WordFrequenciesTest, GroupedFormsMakeOneLineWithTheirOccurrencesInTextOrder) {
  TOverusedWords_LangData& data = LangData();
  data.CustomInflected = {"walk,walked,walking"};
  // The custom group is only a line of text until the index is rebuilt, so this has to come before
  // the lines are built.
  data.RebuildIndex();
  Count("Walking home. We walked. We walk daily. Walking.\n");
  std::vector<TFrequencyLine> lines = BuildFrequencyLines(WordFrequenciesOf(*Doc), OverusedFlag::GroupForms, &data);
  const auto line = std::find_if(lines.begin(), lines.end(), [](const TFrequencyLine& l) { return l.Text.find(" / ") != std::string::npos; });
  ASSERT_NE(line, lines.end());
  // Forms stand in alphabetical order without regard to case, each spelled as the text has it: the
  // document has only "Walking", never "walking".
  EXPECT_EQ(line->Text, "walk / walked / Walking");
  ASSERT_EQ(line->Count(), 4);
  // Comparing Start alone is enough because the whole text is one paragraph. The four matches
  // begin at 0, 17, 28 and 40.
  EXPECT_TRUE(std::is_sorted(line->Occurrences.begin(), line->Occurrences.end(),
                             [](const TWordOccurrence& a, const TWordOccurrence& b) { return a.Start < b.Start; }));
  // A form taken into the group must not also keep a line of its own, or its occurrences would be
  // counted twice.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const TFrequencyLine& l) { return l.Text == "walked"; }), 0);
  // Previous and next walk from a position and wrap at the ends.
  EXPECT_EQ(AdjacentOccurrence(*line, 0, 0, true), 1);
  // Offset 100 lies behind the last match at 40, so the search wraps to index 0. From offset 0 the
  // match at that very place is skipped: forward gives 1, backward wraps to 3.
  EXPECT_EQ(AdjacentOccurrence(*line, 0, 100, true), 0);
  EXPECT_EQ(AdjacentOccurrence(*line, 0, 0, false), 3);
}

TEST(FrequencyListText, NumbersAreGroupedByThousands) {
  EXPECT_EQ(GroupedNumber(7), "7");
  EXPECT_EQ(GroupedNumber(1234), "1,234");
  EXPECT_EQ(GroupedNumber(1234567), "1,234,567");
  // The reverse of the joining seen in a grouped line: the text is cut at " / " into its forms.
  EXPECT_EQ(FrequencyLineForms("a / b"), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace tessarin::test
