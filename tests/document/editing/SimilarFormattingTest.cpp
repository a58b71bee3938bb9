/*
 * Checks the search for text or paragraphs formatted like the selection. The tests go from the
 * inside out: the intersection of range lists, the index that maps an attribute and its value to
 * ranges, the search itself, and last the command that selects the finds and reports them.
 * Expected ranges are written as "par,offset-par,offset". The search compares with the document's
 * current format, so the tests call UpdateCurrentFormat after placing the selection or caret and
 * before searching.
 */
#include "document/editing/SimilarSelection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EditTestHelpers.h"
#include "document/editing/SimilarFormatting.h"
#include "document/model/TCompoundFragment.h"

namespace tessarin::test {
namespace {

class SimilarFormattingTest : public TEditFixture {
protected:
  std::string Found(TDoc& doc, bool character, bool paragraph) {
    TCompoundFragment fragment;
    // A new fragment already holds one empty range, which would show up in the text in front of
    // the finds.
    fragment.SetCount(0);
    for (const TDocRange& range : FindSimilarFormattingRanges(doc, character, paragraph))
      fragment.Insert(fragment.Count(), range);
    return RangesText(fragment);
  }
};

// Finishes are exclusive, so lists that merely touch at 0:4 share nothing and no empty range is
// returned. A range that covers two others gives both back separately. The order of the arguments
// must not matter, hence the swapped call.
TEST(SimilarFormattingRangesTest, IntersectionKeepsWhatBothListsCover) {
  const auto r = [](int32_t p0, int32_t o0, int32_t p1, int32_t o1) { return TDocRange{{p0, o0}, {p1, o1}}; };
  const struct {
    const char* name;
    TIndexRanges a, b;
    size_t count;
  } cases[] = {
      {"disjoint", {r(0, 0, 0, 3)}, {r(0, 5, 0, 9)}, 0},
      {"overlap", {r(0, 0, 0, 6)}, {r(0, 4, 1, 2)}, 1},
      {"one covers two", {r(0, 0, 3, 0)}, {r(0, 1, 0, 2), r(2, 0, 2, 4)}, 2},
      {"touching ends", {r(0, 0, 0, 4)}, {r(0, 4, 0, 8)}, 0},
  };
  for (const auto& c : cases) {
    const TIndexRanges both = IntersectRangeLists(c.a, c.b);
    EXPECT_EQ(both.size(), c.count) << c.name;
    EXPECT_EQ(IntersectRangeLists(c.b, c.a).size(), c.count) << c.name << " (swapped)";
  }
  const TIndexRanges overlap = IntersectRangeLists({r(0, 0, 0, 6)}, {r(0, 4, 1, 2)});
  ASSERT_EQ(overlap.size(), 1u);
  EXPECT_EQ(overlap[0].Start.Offset, 4);
  EXPECT_EQ(overlap[0].Finish.Offset, 6);
}

TEST_F(SimilarFormattingTest, TheIndexJoinsRunsAcrossParagraphMarksButNotAcrossFormats) {
  auto doc = Doc("{b1}ab\n{b1}cd{b0}ef\n");
  TCompoundFragment whole;
  whole.SetRange(0, 0, 1, doc->Par(1).Length());
  const TFormattingIndex index = IndexFormatting(*doc, whole);
  // The index is keyed by attribute and value together, so bold on and bold off are separate
  // entries.
  const auto bold = index.Chars.find({CharValue::Bold, 1});
  ASSERT_NE(bold, index.Chars.end());
  ASSERT_EQ(bold->second.size(), 1u) << "the bold run goes on over the first mark";
  // One range runs from the start of "ab" over the paragraph mark to the end of "cd", 1:2, where
  // bold goes off.
  EXPECT_EQ(bold->second[0].Start.Par, 0);
  EXPECT_EQ(bold->second[0].Finish.Par, 1);
  EXPECT_EQ(bold->second[0].Finish.Offset, 2);
}

TEST_F(SimilarFormattingTest, FindsFragmentsLikeTheSelectionOrTheCaretParagraph) {
  const struct {
    const char* name;
    const char* text;
    TDocRange selection;  // empty: the caret at its start
    bool character, paragraph;
    // Character finds leave the mark out, while paragraph finds include it: "Centred" has 7
    // characters and ends at 8. An empty string means that nothing was found besides the selection
    // itself.
    const char* found;
  } cases[] = {
      {"bold runs", "{b1}Bold{b0} plain {b1}more{b0}\nCentred\nLeft\nCentred too\n", {{0, 0}, {0, 4}}, true, false,
       "0,0-0,4 0,11-0,15"},
      {"centred paragraphs from the caret", "Plain\nCentred\nLeft\nCentred too\n", {{1, 2}, {1, 2}}, false, true,
       "1,0-1,8 3,0-3,12"},
      {"the only bold run", "{b1}Bold{b0} plain\nLeft\n", {{0, 0}, {0, 4}}, true, false, ""},
      {"bold in paragraphs aligned alike", "{b1}Bold{b0}\n{b1}Too{b0}\n{b1}Left{b0}\n", {{0, 0}, {0, 4}}, true, true, "0,0-0,4 2,0-2,4"},
  };
  for (const auto& c : cases) {
    auto doc = Doc(c.text);
    // Alignment is set directly on the paragraphs. In the last case paragraph 1 is centred, so it
    // is bold like the selection but aligned differently and must be missing from the result.
    for (int32_t p = 0; p < doc->ParCount(); ++p)
      if (PlainText(*doc, p).rfind("Centred", 0) == 0 || (std::string(c.name) == "bold in paragraphs aligned alike" && p == 1))
        doc->Par(p).Format()[ParValue::Alignment] = 1;
    if (IsEmptyRange(c.selection)) {
      doc->Selection().Clear();
      doc->Caret() = c.selection.Start;
    } else {
      doc->Selection().Clear();
      doc->Selection().GetRange(0) = c.selection;
      doc->Caret() = c.selection.Finish;
    }
    // Has to come after the selection and caret are placed, since it takes the current format from
    // them.
    UpdateCurrentFormat(*doc);
    EXPECT_EQ(Found(*doc, c.character, c.paragraph), c.found) << c.name;
  }
}

TEST_F(SimilarFormattingTest, FontsOfOneFaceInOtherCharacterSetsCountAsOneFont) {
  TFallbackFonts fonts{{{"Arial", u""}, {"Courier New", u""}}};
  const int32_t western = FontManager().GetFontIndex("Arial", CharsetAnsi, false);
  const int32_t cyrillic = FontManager().GetFontIndex("Arial", 204, false);
  const int32_t other = fonts.Index("Courier New");
  ASSERT_NE(western, cyrillic);
  // The two indexes differ, yet both lead to the face's first font, and that index is the one used
  // as key.
  ASSERT_EQ(FirstFontOfFace(cyrillic), western);
  auto doc = Doc("{f" + std::to_string(western) + "}ab{f" + std::to_string(cyrillic) + "}cd{f" +
                 std::to_string(other) + "}ef\n");
  TCompoundFragment whole;
  whole.SetRange(0, 0, 0, 6);

  const TFormattingIndex index = IndexFormatting(*doc, whole);
  const auto arial = index.Chars.find({CharValue::Font, western});
  ASSERT_NE(arial, index.Chars.end());
  ASSERT_EQ(arial->second.size(), 1u);
  EXPECT_EQ(arial->second[0].Finish.Offset, 4) << "both character sets form one run";
  // Text in the second font is filed under the first one's index, so the second has no entry of
  // its own.
  EXPECT_EQ(index.Chars.count({CharValue::Font, cyrillic}), 0u);

  // The collected results are not tied to this document. They are dropped here to start empty, and
  // again at the end so that nothing is left for the next test.
  ForgetSimilarFormatting();
  TFormattingAnalysis analysis;
  CollectSimilarFormatting(*doc, whole, false, analysis);
  std::vector<std::string> revealed;
  TRevealedFormatting& chars = doc->Revealed(RevealSet::Char);
  // Each entry reads "font index, number of ranges". "ab" and "cd" join into one range, so the
  // first font counts 1 and not 2.
  for (int32_t i = 0; i < chars.Count(); ++i)
    if (chars.Attribute(i) == CharValue::Font)
      revealed.push_back(std::to_string(chars.Value(i)) + " " + std::to_string(chars.Fragment(i).Count()));
  // The other font is also expected by its face's first index, which need not be the index used in
  // the text.
  EXPECT_EQ(revealed, (std::vector<std::string>{std::to_string(western) + " 1", std::to_string(FirstFontOfFace(other)) + " 1"}));
  ForgetSimilarFormatting();
}

TEST_F(SimilarFormattingTest, TheCommandSelectsWhatItFoundOrSaysThereIsNothing) {
  auto doc = Doc("{b1}one{b0} two {b1}three{b0}\n");
  doc->Selection().Clear();
  doc->Selection().GetRange(0) = TDocRange{{0, 0}, {0, 3}};
  UpdateCurrentFormat(*doc);
  FindSimilarFormatting(*doc, true, false);
  EXPECT_EQ(RangesText(doc->Selection()), "0,0-0,3 0,8-0,13");
  EXPECT_EQ(doc->Caret().Offset, 0) << "the caret goes to the first fragment";
  // Other service calls may be in the list, so the message is looked for and not compared with the
  // whole log.
  EXPECT_NE(std::find(Services.Calls.begin(), Services.Calls.end(), "ShowInformation 2 similarly formatted fragment(s) found."),
            Services.Calls.end());

  // The log is compared as a whole below, so the first run's message must go.
  Services.Calls.clear();
  // The selection already covers both bold words. The command finds nothing further, says so and
  // leaves the selection as it is.
  FindSimilarFormatting(*doc, true, false);
  EXPECT_EQ(RangesText(doc->Selection()), "0,0-0,3 0,8-0,13") << "the selection is all there is";
  EXPECT_EQ(Services.Calls, std::vector<std::string>{
                                "ShowInformation The document contains no fragments formatted similarly to the current selection."});
}

}  // namespace
}  // namespace tessarin::test
