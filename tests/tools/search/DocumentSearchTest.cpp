#include "tools/search/DocumentSearch.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/editing/EditTestHelpers.h"

namespace tessarin::test {
namespace {

class TDocumentSearchTest : public TEditFixture {
protected:
  std::string AllText(TDoc& doc) {
    std::string text;
    for (int32_t p = 0; p <= doc.StoryLastPar(Story::Main); ++p) text += PlainText(doc, p);
    return text;
  }
  static std::u16string Wide(std::string_view text) { return std::u16string(text.begin(), text.end()); }
};

TEST_F(TDocumentSearchTest, ReplaceAllIsOneStepThatUndoAndRedoTakeExactly) {
  const struct {
    const char* Text;
    const char* Find;
    const char* Replace;
    uint8_t Options;
    const char* Expected;
    int32_t Count;
  } cases[] = {
      {"a cat and a cat\n", "cat", "dog", 0, "a dog and a dog|", 2},
      {"colour\n", "colour", "^&s", 0, "colours|", 1},
      {"abcd\n", "(ab)(cd)", "\\2\\1", FindOption::Wildcards, "cdab|", 1},
      {"x1y x2y\n", "x(?)y", "<\\1>", FindOption::Wildcards, "<1> <2>|", 2},
      {"axbxc\n", "x", "", 0, "abc|", 2},
      {"one two\n", " ", "^p", 0, "one|two|", 1},
      {"end\nstart\n", "d^ps", "D S", 0, "enD Start|", 1},
      {"Cat CAT cat\n", "cat", "dog", FindOption::ExactMatch, "Cat CAT dog|", 1},
      {"cat concat\n", "cat", "dog", FindOption::WholeWords, "dog concat|", 1},
      {"a\nb\n", "^p", "+", 0, "a+b|", 1},
      {"nothing here\n", "zebra", "x", 0, "nothing here|", 0},
  };
  for (const auto& c : cases) {
    const std::string expected = c.Expected;
    auto doc = Doc(c.Text);
    const std::vector<std::string> before = Snapshot(Builder.Pars(), *doc);
    TDocumentSearch search(*doc);
    ASSERT_TRUE(search.SetFind(Wide(c.Find), c.Options, {})) << c.Find;
    ASSERT_TRUE(search.SetReplace(Wide(c.Replace))) << c.Replace;
    const TReplaceAllOutcome outcome = search.ReplaceAll();
    EXPECT_EQ(outcome.Count, c.Count) << c.Find;
    EXPECT_EQ(AllText(*doc), expected) << c.Find;
    if (c.Count == 0) {
      EXPECT_FALSE(doc->CanUndo()) << c.Find;
      continue;
    }
    const std::vector<std::string> after = Snapshot(Builder.Pars(), *doc);
    ASSERT_TRUE(doc->CanUndo()) << c.Find;
    doc->Undo(false);
    EXPECT_EQ(Snapshot(Builder.Pars(), *doc), before) << c.Find << ": undo";
    EXPECT_FALSE(doc->CanUndo()) << c.Find << ": one step";
    doc->Redo();
    EXPECT_EQ(Snapshot(Builder.Pars(), *doc), after) << c.Find << ": redo";
  }
}

TEST_F(TDocumentSearchTest, FoundTextKeptInPlaceKeepsItsFormatting) {
  auto doc = Doc("a {b1}colour{b0} b\n");
  TDocumentSearch search(*doc);
  ASSERT_TRUE(search.SetFind(u"colour", 0, {}));
  ASSERT_TRUE(search.SetReplace(u"^&s"));
  EXPECT_EQ(search.ReplaceAll().Count, 1);
  EXPECT_EQ(PlainText(*doc, 0), "a colours b|");
  EXPECT_NE(CharFormatAtOffset(doc->Par(0), 3)[CharValue::Bold], 0);
}

TEST_F(TDocumentSearchTest, SearchesForwardAndBackwardFromAPosition) {
  auto doc = Doc("cat one\ncat two\n");
  TDocumentSearch search(*doc);
  ASSERT_TRUE(search.SetFind(u"cat", 0, {}));
  TSearchOutcome found = search.SearchFrom(TDocPos{0, 1, 0, 0});
  ASSERT_EQ(found.Status, TMatchStatus::Match);
  EXPECT_EQ(found.Selected.Start.Par, 1);
  EXPECT_EQ(found.Selected.Start.Offset, 0);
  EXPECT_EQ(found.Selected.Finish.Offset, 3);
  EXPECT_EQ(search.SearchFrom(TDocPos{1, 1, 0, 0}).Status, TMatchStatus::NoMatch);

  ASSERT_TRUE(search.SetFind(u"cat", FindOption::Backward, {}));
  found = search.SearchFrom(TDocPos{1, 0, 0, 0});
  ASSERT_EQ(found.Status, TMatchStatus::Match);
  EXPECT_EQ(found.Selected.Start.Par, 0);
  // A match that reaches the start of a backward search is not found.
  found = search.SearchFrom(TDocPos{1, 2, 0, 0});
  ASSERT_EQ(found.Status, TMatchStatus::Match);
  EXPECT_EQ(found.Selected.Start.Par, 0);
}

TEST_F(TDocumentSearchTest, RangeLimitsSearchAndReplacement) {
  auto doc = Doc("cat\ncat\ncat\n");
  TDocumentSearch search(*doc);
  ASSERT_TRUE(search.SetFind(u"cat", 0, {}));
  ASSERT_TRUE(search.SetReplace(u"dog"));
  search.SetRange(TDocRange{TDocPos{1, 0, 0, 0}, TDocPos{1, 3, 0, 0}});
  EXPECT_EQ(search.ReplaceAll().Count, 1);
  EXPECT_EQ(AllText(*doc), "cat|dog|cat|");
}

TEST_F(TDocumentSearchTest, FindAllListsEveryMatchUpToTheLimit) {
  auto doc = Doc("a b a b a\n");
  TDocumentSearch search(*doc);
  ASSERT_TRUE(search.SetFind(u"a", 0, {}));
  bool tooComplex = true;
  EXPECT_EQ(search.FindAll(100, tooComplex).size(), 3u);
  EXPECT_FALSE(tooComplex);
  EXPECT_EQ(search.FindAll(2, tooComplex).size(), 2u);
}

TEST_F(TDocumentSearchTest, ReplaceFormatAloneReformatsTheMatches) {
  auto doc = Doc("a cat b\n");
  TDocumentSearch search(*doc);
  ASSERT_TRUE(search.SetFind(u"cat", 0, {}));
  TFindFormat bold;
  bold.Char[CharValue::Bold] = 1;
  ASSERT_TRUE(search.SetReplace(u"", bold));
  EXPECT_EQ(search.ReplaceAll().Count, 1);
  EXPECT_EQ(PlainText(*doc, 0), "a cat b|");
  EXPECT_NE(CharFormatAtOffset(doc->Par(0), 3)[CharValue::Bold], 0);
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 0)[CharValue::Bold], 0);
}

TEST_F(TDocumentSearchTest, FindFormatRestrictsMatches) {
  auto doc = Doc("cat {b1}cat{b0} cat\n");
  TDocumentSearch search(*doc);
  TFindFormat bold;
  bold.Char[CharValue::Bold] = CharFormatAtOffset(doc->Par(0), 4)[CharValue::Bold];
  ASSERT_TRUE(search.SetFind(u"cat", 0, bold));
  const TSearchOutcome found = search.SearchFrom(TDocPos{});
  ASSERT_EQ(found.Status, TMatchStatus::Match);
  EXPECT_EQ(found.Selected.Start.Offset, 4);
}

TEST_F(TDocumentSearchTest, ReplaceTakesOnlyASelectionThatIsExactlyAMatch) {
  auto doc = Doc("a cat b\n");
  TDocumentSearch search(*doc);
  ASSERT_TRUE(search.SetFind(u"cat", 0, {}));
  ASSERT_TRUE(search.SetReplace(u"dog"));
  TDocRange result{};
  EXPECT_FALSE(search.ReplaceSelection(TDocRange{TDocPos{0, 1, 0, 0}, TDocPos{0, 5, 0, 0}}, result));
  EXPECT_FALSE(doc->CanUndo());
  ASSERT_TRUE(search.ReplaceSelection(TDocRange{TDocPos{0, 2, 0, 0}, TDocPos{0, 5, 0, 0}}, result));
  EXPECT_EQ(PlainText(*doc, 0), "a dog b|");
  EXPECT_EQ(result.Finish.Offset, 5);
  doc->Undo(false);
  EXPECT_EQ(PlainText(*doc, 0), "a cat b|");
}

TEST_F(TDocumentSearchTest, FinalParagraphMarkIsNeverReplaced) {
  auto doc = Doc("a\nb\n");
  TDocumentSearch search(*doc);
  ASSERT_TRUE(search.SetFind(u"b^p", 0, {}));
  ASSERT_TRUE(search.SetReplace(u"x"));
  EXPECT_EQ(search.ReplaceAll().Count, 0);
  EXPECT_EQ(AllText(*doc), "a|b|");
}

}  // namespace
}  // namespace tessarin::test
