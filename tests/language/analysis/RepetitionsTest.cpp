/*
 * Checks the searches for repeated words, homophones and overlong sentences on short documents. A
 * search starts from the caret or the selection and fills in a result; selecting that result makes
 * the next search go on from there. Ignored pairs and homophones sit in shared language data that
 * the tests change between searches.
 */
#include "language/analysis/Repetitions.h"

#include <gtest/gtest.h>

#include "document/layout/TextOfRanges.h"
#include "document/layout/TextQueryFixture.h"
#include "document/model/TDocSelection.h"
#include "foundation/OverusedWords.h"

namespace tessarin::test {
namespace {

class RepetitionsTest : public TTextQueryTest {
protected:
  void SetUp() override {
    TTextQueryTest::SetUp();
    Data.SetDefaultIgnored();
    // Returns the same object by reference for every language, so a change to Data is seen by the
    // next search.
    Search.LangData = [this](int32_t) -> TOverusedWords_LangData& { return Data; };
  }
  // "first|second" of the next repetition from the caret, or "-".
  std::string Next(TDoc& doc, bool forward = true) {
    TRepetition found;
    if (!FindRepetition(doc, forward, Search, found)) return "-";
    return Text(doc, found.First) + "|" + Text(doc, found.Second) + "@" + std::to_string(found.First.Pos.Offset);
  }
  static std::string Text(TDoc& doc, const TSpellRange& r) { return GetParText(doc, r.Pos.Par, r.Pos.Offset, r.Length); }

  TOverusedWords_LangData Data{9};
  TRepetitionSearch Search;
};

TEST_F(RepetitionsTest, RepeatedWordsWithinTheDistance) {
  const struct {
    const char* text;
    int32_t distance;
    const char* expected;
  } cases[] = {
      {"The cat saw a cat.\n", 15, "cat|cat@4"},
      {"The cat saw a cat.\n", 2, "-"},
      {"The cat saw a cat.\n", 3, "cat|cat@4"},
      {"A dog dog.\n", 1, "dog|dog@2"},
      {"The Cat saw a CAT.\n", 15, "Cat|CAT@4"},
      {"It is 12 or 12.\n", 15, "-"},                   // numbers are no words to repeat
      {"The end of the day.\n", 15, "-"},               // "the,the" is ignored by default
      {"Red roses and red roses here.\n", 15, "Red roses|red roses@0"},
      {"Red roses 12 and red roses 12.\n", 15, "Red roses|red roses@0"},  // numbers do not end a phrase
      {"Walk.\nWalk.\n", 15, "Walk|Walk@0"},             // across paragraphs
  };
  for (const auto& c : cases) {
    TDoc& doc = Build(c.text);
    Search.MinDistance = c.distance;
    EXPECT_EQ(Next(doc), c.expected) << c.text << " / " << c.distance;
  }
}

TEST_F(RepetitionsTest, RemovingAnIgnoredPairReportsIt) {
  TDoc& doc = Build("The end of the day.\n");
  // SetDefaultIgnored has put the pair there, which matters because erasing end() is undefined.
  Data.IgnoredWords.erase(std::find(Data.IgnoredWords.begin(), Data.IgnoredWords.end(), "the,the"));
  EXPECT_EQ(Next(doc), "The|the@0");
}

TEST_F(RepetitionsTest, TheSearchGoesOnFromTheSelectedPairAndIgnoresItOnRequest) {
  TDoc& doc = Build("A cat or a cat, a dog and a dog.\n");
  TRepetition found;
  ASSERT_TRUE(FindRepetition(doc, true, Search, found));
  SelectRepetition(doc, found);
  ASSERT_EQ(doc.Selection().Count(), 2);
  EXPECT_EQ(GetRangeText(doc, doc.Selection().GetRange(0)), "cat");
  EXPECT_EQ(GetRangeText(doc, doc.Selection().GetRange(1)), "cat");
  // The caret stands after the first "cat" with the pair still selected. The search has to pass
  // over the whole pair and go on to "dog".
  doc.Caret() = doc.Selection().GetRange(0).Finish;
  ASSERT_TRUE(FindRepetition(doc, true, Search, found));
  EXPECT_EQ(found.FirstText, "dog");
  // From the start "cat" is found again: moving past a pair does not yet ignore it.
  doc.Caret() = TDocPos{0, 0, 0, 0};
  ASSERT_TRUE(FindRepetition(doc, true, Search, found));
  SelectRepetition(doc, found);
  EXPECT_TRUE(IgnoreSelectedPair(doc, Data));
  EXPECT_EQ(doc.Selection().Count() > 1, false);
  EXPECT_NE(std::find(Data.IgnoredWords.begin(), Data.IgnoredWords.end(), "cat,cat"), Data.IgnoredWords.end());
  doc.Caret() = TDocPos{0, 0, 0, 0};
  ASSERT_TRUE(FindRepetition(doc, true, Search, found));
  EXPECT_EQ(found.FirstText, "dog") << "the pair ignored from now on";
  // Backwards from the end finds the last pair first.
  doc.Caret() = TDocPos{0, 32, 0, 0};
  ASSERT_TRUE(FindRepetition(doc, false, Search, found));
  EXPECT_EQ(found.FirstText, "dog");
}

TEST_F(RepetitionsTest, HomophonesCountOnlyWhenAsked) {
  TDoc& doc = Build("I see the sea now.\n");
  Data.CustomHomophones = {"see,sea"};
  // The index has to be rebuilt after the homophones change. The pair is known in both searches,
  // so the switch alone makes the difference.
  Data.RebuildIndex();
  EXPECT_EQ(Next(doc), "-");
  Search.Homophones = true;
  EXPECT_EQ(Next(doc), "see|sea@2");
}

TEST_F(RepetitionsTest, ASentenceOfExactlyTheSizeIsOverlong) {
  // The sentences have two, four and two words, so a size of 4 fits just the middle one and 5 fits
  // none.
  TDoc& doc = Build("One two. One two three four. Short one.\n");
  TDocRange found;
  int32_t words = 0;
  ASSERT_TRUE(FindOverlongSentence(doc, true, 4, found, words));
  EXPECT_EQ(words, 4);
  EXPECT_EQ(GetRangeText(doc, found), "One two three four.");
  EXPECT_FALSE(FindOverlongSentence(doc, true, 5, found, words));
  // On from the selection of the one found: nothing further; backwards from the end it is found.
  SetSelection(doc, 0, found.Start.Offset, 0, found.Finish.Offset, 0);
  EXPECT_FALSE(FindOverlongSentence(doc, true, 4, found, words));
  ClearSelection(doc, 0);
  // Backwards the sentence of the caret is passed over.
  doc.Caret() = TDocPos{0, 39, 0, 0};
  ASSERT_TRUE(FindOverlongSentence(doc, false, 2, found, words));
  EXPECT_EQ(GetRangeText(doc, found), "One two three four.");
  // Selecting the result moves the starting point, so the same backward search now reaches the
  // first sentence. That one has two words, which is why a size of 3 finds nothing.
  SetSelection(doc, 0, found.Start.Offset, 0, found.Finish.Offset, 0);
  ASSERT_TRUE(FindOverlongSentence(doc, false, 2, found, words));
  EXPECT_EQ(GetRangeText(doc, found), "One two.");
  EXPECT_FALSE(FindOverlongSentence(doc, false, 3, found, words));
}

}  // namespace
}  // namespace tessarin::test
