/*
 * Checks how a pair of positions becomes a selection, and how the current and the typing format
 * follow from it. SetSelection orders the two ends and, where a table is involved, widens them to
 * cells, to a block or to whole rows; the tests read the outcome as text ranges. The format tests
 * depend on state outside the document as well, such as the registered font families, which are
 * reset at the end. The last test drives the same functions over a grid of positions and checks
 * bounds instead of exact results.
 */
#include "document/model/TDocSelection.h"

#include <gtest/gtest.h>

#include "../editing/EditTestHelpers.h"
#include "../model/ModelFakes.h"
#include "support/TableBuilder.h"

namespace tessarin::test {
namespace {

using TDocSelectionTest = TEditFixture;

// Paragraphs: 0 "Top", then three rows of three cells (each cell one paragraph, each row
// followed by its row end: 1-4, 5-8, 9-12), 13 "End".
std::unique_ptr<TDoc> GridDoc(TTableBuilder& tables) {
  // Three rows of the same shape, named as the {row ...} marks in the text below expect them.
  for (const char* name : {"r0", "r1", "r2"}) tables.Row(name, {1440, 2880, 4320});
  auto doc = tables.Build(
      "Top\n[[A1{cell}B1{cell}C1{cell}{row r0}A2{cell}B2{cell}C2{cell}{row r1}A3{cell}B3{cell}C3{cell}{row r2}]]End\n");
  doc->SetState(EditState::Hidden, false);
  return doc;
}

// From A1 to C2 the selection becomes a block with one range per row, 1,0-3,3 and 5,0-7,3, which
// leaves the row end in paragraph 4 out. Coming from the text above, the range instead runs on to
// the second row's end in paragraph 8, so that no row is half selected. In the last case both ends
// are the same position, so the result is an empty selection.
TEST_F(TDocSelectionTest, SelectionsNormaliseToCellsBlocksAndRows) {
  const struct {
    const char* Name;
    TDocPos Start, End;
    const char* Ranges;
  } cases[] = {
      {"inside one cell stays", {1, 0, 0, 0}, {1, 1, 0, 0}, "1,0-1,1"},
      {"one cell to the next row, two columns over: a block of six cells", {1, 1, 0, 0}, {7, 1, 0, 0},
       "1,0-3,3 5,0-7,3"},
      {"text above into the second row: whole rows", {0, 1, 0, 0}, {6, 1, 0, 0}, "0,1-8,1"},
      {"a whole table stays", {1, 0, 0, 0}, {12, 1, 0, 0}, "1,0-12,1"},
      {"an end at offset 0 ends behind the previous mark", {13, 0, 0, 0}, {13, 0, 0, 0}, "0,0-0,0"},
  };
  for (const auto& c : cases) {
    TTableBuilder tables;
    auto doc = GridDoc(tables);
    SetSelection(*doc, c.Start.Par, c.Start.Offset, 0, c.End.Offset, c.End.Par);
    EXPECT_EQ(RangesText(doc->Selection()), c.Ranges) << c.Name;
  }
}

TEST_F(TDocSelectionTest, OrderRangeEndsMovesAnEndAtAParagraphStartBehindThePreviousMark) {
  auto doc = Doc("One\nTwo\nThree\n");
  // The four values are changed in place. The end 2,0 would take in nothing of "Three", so it
  // moves behind the mark of "Two", to 1,4.
  int32_t sp = 1, so = 0, ep = 2, eo = 0;
  OrderRangeEnds(*doc, sp, so, ep, eo);
  EXPECT_EQ((std::vector<int32_t>{sp, so, ep, eo}), (std::vector<int32_t>{1, 0, 1, 4}));
  // Offset 9 is beyond "One" and is cut to 4. After the swap the start is 0,4, behind the mark,
  // which is moved on to 1,0.
  sp = 2, so = 3, ep = 0, eo = 9;
  OrderRangeEnds(*doc, sp, so, ep, eo);
  EXPECT_EQ((std::vector<int32_t>{sp, so, ep, eo}), (std::vector<int32_t>{1, 0, 2, 3})) << "swapped and clamped";
}

TEST_F(TDocSelectionTest, TypingAtAFieldEndTakesTheNeighbourDecorationNotTheField) {
  const struct {
    const char* Name;
    const char* Main;
    uint8_t Class, Type;
    int32_t Offset;
    int32_t Value;
  } cases[] = {
      {"behind a hyperlink: no link underline", "Go {<l}{ul1}link{ul0}{>l}\n", FieldClass::Field, 88, 7,
       CharValue::Underline},
      {"behind a note reference: not superscript", "Text{<l}{script1}1{script0}{>l}\n", FieldClass::NoteReference, 0,
       5, CharValue::Script},
  };
  for (const auto& c : cases) {
    TDocBuilder builder;
    auto doc = BuildRecordingDoc(builder, TStoryTexts{c.Main, {}, {}, {}});
    builder.Field("l").Class = c.Class;
    builder.Field("l").Type = c.Type;
    // Class and type were changed after the document was built, so the field index has to be told
    // to work them out again.
    doc->FieldIndex().MarkDirty();
    // Makes sure the last character inside the field carries the decoration; otherwise the zero
    // expected next would prove nothing.
    EXPECT_NE(CharFormatAtOffset(doc->Par(0), c.Offset - 1)[c.Value], 0) << c.Name << ": inside";
    EXPECT_EQ(GetCharFormatInPar(*doc, 0, c.Offset)[c.Value], 0) << c.Name;
    {
      // Holds only until the closing brace, so the typing format below is worked out with the
      // correction in force again.
      TPushedState plain(doc->State(), SelectionState::NoFieldEdgeCorrection);
      EXPECT_NE(GetCharFormatInPar(*doc, 0, c.Offset)[c.Value], 0) << c.Name << ": uncorrected";
    }
    doc->Caret() = TDocPos{0, c.Offset, 0, 0};
    UpdateTypingFormat(*doc, doc->Caret(), true);
    EXPECT_EQ(doc->TypingFormats().Typing[c.Value], 0) << c.Name << ": typing format";
  }
}

// "a" is plain, "bc" bold and "d" bold and italic. Over 1 to 3 both values are uniform; over 0 to
// 4 each is mixed, and a mixed value is reported as UndefValue.
TEST_F(TDocSelectionTest, CurrentFormatMergesTheSelectionAndFollowsTheCaret) {
  auto doc = Doc("a{b1}bc{i1}d\n");
  SetSelection(*doc, 0, 1, 0, 3, 0);
  EXPECT_NE(doc->CurCharFormat()[CharValue::Bold], 0);
  EXPECT_EQ(doc->CurCharFormat()[CharValue::Italic], 0);
  SetSelection(*doc, 0, 0, 0, 4, 0);
  EXPECT_EQ(doc->CurCharFormat()[CharValue::Bold], UndefValue);
  EXPECT_EQ(doc->CurCharFormat()[CharValue::Italic], UndefValue);
  ClearSelection(*doc, 0);
  doc->Caret() = TDocPos{0, 4, 0, 0};
  // The caret was written directly, which does not refresh the current format by itself.
  UpdateCurrentFormat(*doc);
  EXPECT_NE(doc->CurCharFormat()[CharValue::Italic], 0);
}

TEST_F(TDocSelectionTest, TwoEntriesOfOneFaceInAParagraphAreOneFont) {
  TFakeFontFamilies fonts;
  // Fonts 1 and 2 belong to the same family, 7, and font 3 to another, so changing from 1 to 2 is
  // not a mixed font but from 1 to 3 is.
  fonts.FamilyOf = {{1, 7}, {2, 7}, {3, 8}};
  SetFontFamilies(&fonts);
  const struct {
    const char* Text;
    int32_t EndPar, EndOffset;
    bool Mixed;
  } cases[] = {
      {"{f1}ab{f2}cd\n", 0, 4, false},  // one face in two character sets
      {"{f1}ab{f3}cd\n", 0, 4, true},
      {"{f1}ab\n{f2}cd\n", 1, 2, false},  // across paragraphs the same rule holds
  };
  for (const auto& c : cases) {
    auto doc = Doc(c.Text);
    SetSelection(*doc, 0, 0, 0, c.EndOffset, c.EndPar);
    EXPECT_EQ(doc->CurCharFormat()[CharValue::Font] == UndefValue, c.Mixed) << c.Text;
  }
  // The families object is local; the registered pointer must not outlive it.
  SetFontFamilies(nullptr);
}

TEST_F(TDocSelectionTest, RangeQueries) {
  TTableBuilder tables;
  auto doc = GridDoc(tables);
  EXPECT_FALSE(RangeCutsTableRow(*doc, TDocRange{{1, 0, 0, 0}, {1, 1, 0, 0}}));
  // Starts outside the table and stops in the second cell, so the row is cut. Going on to 4,1,
  // behind the row end, takes the whole row. A range that stays in one cell cuts none.
  EXPECT_TRUE(RangeCutsTableRow(*doc, TDocRange{{0, 0, 0, 0}, {2, 1, 0, 0}}));
  EXPECT_FALSE(RangeCutsTableRow(*doc, TDocRange{{0, 0, 0, 0}, {4, 1, 0, 0}}));
  auto words = Doc("one two, three\n");
  // 4 to 7 is "two"; the comma behind it ends the word. An empty range is not a word, even at the
  // start of one.
  EXPECT_TRUE(IsWholeWordRange(*words, TDocRange{{0, 4, 0, 0}, {0, 7, 0, 0}}));
  EXPECT_FALSE(IsWholeWordRange(*words, TDocRange{{0, 4, 0, 0}, {0, 6, 0, 0}}));
  EXPECT_FALSE(IsWholeWordRange(*words, TDocRange{{0, 4, 0, 0}, {0, 4, 0, 0}}));
}

TEST_F(TDocSelectionTest, SelectAllTakesTheCaretStoryAndTheStoryOfMixedRangesIsNone) {
  auto doc = Doc(TStoryTexts{"One\nTwo\n", "{note} Note{par}", {}, {}});
  doc->Caret() = TDocPos{2, 1, 0, 0};
  SelectAll(*doc);
  // The caret is in the note, paragraph 2: one character for the number, " Note" and the mark make
  // 7.
  EXPECT_EQ(RangesText(doc->Selection()), "2,0-2,7");
  EXPECT_EQ(GetSelectionStory(*doc), Story::Footnotes);
  // Adds a range of the main text in front of the footnote range; with two stories there is no
  // single answer, and 255 says so.
  doc->Selection().Insert(0, TDocRange{{0, 0, 0, 0}, {0, 2, 0, 0}});
  EXPECT_EQ(GetSelectionStory(*doc), 255);
}

// Every pair of positions over a table and the text around it: the selection made of them
// holds ordered ranges inside the document, and the queries and list changes over it stay
// inside the document too.
TEST_F(TDocSelectionTest, EverySelectionOverATableStaysInsideTheDocument) {
  TTableBuilder tables;
  auto doc = GridDoc(tables);
  // A failed ASSERT leaves only this lambda, so the loops go on and later pairs are still tried.
  // An empty range passes, because equal offsets in one paragraph are allowed.
  const auto inside = [&](const TCompoundFragment& fragment, const std::string& where) {
    for (int32_t r = 0; r < fragment.Count(); ++r) {
      const TDocRange& range = fragment.GetRange(r);
      ASSERT_TRUE(range.Start.Par >= 0 && range.Finish.Par < doc->ParCount()) << where;
      ASSERT_TRUE(range.Start.Offset >= 0 && range.Start.Offset <= doc->Par(range.Start.Par).Length()) << where;
      ASSERT_TRUE(range.Finish.Offset >= 0 && range.Finish.Offset <= doc->Par(range.Finish.Par).Length()) << where;
      ASSERT_TRUE(range.Start.Par < range.Finish.Par ||
                  (range.Start.Par == range.Finish.Par && range.Start.Offset <= range.Finish.Offset))
          << where;
    }
  };
  // Takes in the position behind each paragraph mark, where offset equals length, since ends there
  // are the ones that get moved. Pairs grow with the square of this list, so the grid is kept
  // small.
  std::vector<TDocPos> positions;
  for (int32_t p = 0; p < doc->ParCount(); ++p)
    for (int32_t o = 0; o <= doc->Par(p).Length(); ++o) positions.push_back({p, o, 0, 0});
  for (const TDocPos& a : positions)
    for (const TDocPos& b : positions) {
      // Names the pair in a failure message, as the same checks run for a great many of them.
      const std::string where = std::to_string(a.Par) + ":" + std::to_string(a.Offset) + "-" +
                                std::to_string(b.Par) + ":" + std::to_string(b.Offset);
      SetSelection(*doc, a.Par, a.Offset, 0, b.Offset, b.Par);
      inside(doc->Selection(), where);
      // The results of these calls are not compared; they are here to run over each selection,
      // including empty ones and ones that cover row ends.
      UpdateTypingFormat(*doc, a, false);
      UpdateTypingFormat(*doc, b, true);
      const TDocRange range = doc->Selection().GetRange(0);
      IsWholeWordRange(*doc, range);
      RangeCutsTableRow(*doc, range);
      RangeHasSpecialChars(*doc, range);
      GetSelectedObjects(*doc, nullptr, nullptr, SelectedObjects::Objects | SelectedObjects::HorizontalLines);
      TFragmentPtr split = GetSelectionFragment(*doc);
      SplitRangesAtCells(*doc, *split);
      inside(*split, where + " split");
      // Fetched from the selection anew, because splitting has changed the first fragment in
      // place.
      TFragmentPtr gaps = GetSelectionFragment(*doc);
      ComplementFragments(*doc, *gaps, GetMainStoryRange(*doc));
      inside(*gaps, where + " gaps");
      // Stores the selection of this pair as the base before the next call adds to it. That call
      // starts and ends at b, like a click without dragging.
      KeepSelectionForMultiSelect(*doc);
      SetSelection(*doc, b.Par, b.Offset, 4, b.Offset, b.Par);
      inside(doc->Selection(), where + " added");
      SnapAnchorToSelection(*doc);
      // Leaves no selection behind for the next pair.
      ClearSelection(*doc, 0);
    }
}

}  // namespace
}  // namespace tessarin::test
