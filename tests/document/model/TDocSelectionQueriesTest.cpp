/*
 * Exercises the questions and changes that work on a document's selection: inverting it, splitting
 * it at cells, adding ranges, finding objects, notes, fields and headings in it, and repainting
 * what changed. Tests build a small document from marked-up text, set a selection or a fragment,
 * call one function and compare the ranges as text, written as paragraph, offset - paragraph,
 * offset. Offsets count the paragraph mark, so "One" has length 4 and a range ending at 4 takes
 * the mark in. The fixture's Layout records repaint calls in a log that is shared within a test,
 * so it is cleared just before the call under test.
 */
#include <gtest/gtest.h>

#include "../editing/EditTestHelpers.h"
#include "document/model/ModelFakes.h"
#include "document/model/TDocSelection.h"
#include "foundation/TStyle.h"
#include "support/TableBuilder.h"

namespace tessarin::test {
namespace {

using TDocSelectionQueriesTest = TEditFixture;

// Takes start paragraph, start offset, end paragraph, end offset. SetSelection orders its
// arguments differently: start paragraph, start offset, flags, end offset, end paragraph.
TDocRange Range(int32_t sp, int32_t so, int32_t ep, int32_t eo) {
  TDocRange range;
  MakeDocRange(sp, so, ep, eo, range);
  return range;
}

// Replaces the ranges of the fragment, including the one a new fragment starts with. They are
// appended in the given order without sorting or joining, which the comparison of fragments
// further down depends on.
void SetRanges(TCompoundFragment& fragment, std::initializer_list<TDocRange> ranges) {
  fragment.SetCount(0);
  for (const TDocRange& range : ranges) fragment.Insert(fragment.Count(), range);
}

// Paragraphs: 0 "Top", then two rows of two cells (1-3 and 4-6, each row with its row end),
// 7 "End".
std::unique_ptr<TDoc> TableDoc(TTableBuilder& tables) {
  // The names r0 and r1 are what the {row r0} and {row r1} marks in the text refer to.
  tables.Row("r0", {1440, 2880});
  tables.Row("r1", {1440, 2880});
  auto doc = tables.Build("Top\n[[A1{cell}B1{cell}{row r0}A2{cell}B2{cell}{row r1}]]End\n");
  doc->SetState(EditState::Hidden, false);
  return doc;
}

// The gaps are what the outer range 0,0-2,6 leaves over. Taking out 1,1-1,2 leaves 0,0-1,1 and
// 1,2-2,6. A gap that would start at 0,4, behind the mark of "One", starts at 1,0, and one that
// would end at 2,0 ends at 1,4. If nothing is left, one empty range remains, so the fragment does
// not end up without ranges.
TEST_F(TDocSelectionQueriesTest, ComplementKeepsTheGapsBetweenRangesAndAtParagraphEdges) {
  // Paragraphs "One|" "Two|" "Three|": lengths 4, 4, 6.
  const struct {
    const char* Name;
    std::vector<TDocRange> Ranges;
    const char* Gaps;
  } cases[] = {
      {"a middle word", {Range(1, 1, 1, 2)}, "0,0-1,1 1,2-2,6"},
      {"from the start: the first gap is dropped", {Range(0, 0, 0, 2)}, "0,2-2,6"},
      {"a gap starting behind a mark starts on the next paragraph", {Range(0, 1, 0, 4)}, "0,0-0,1 1,0-2,6"},
      {"a gap ending at offset 0 ends behind the previous mark", {Range(0, 2, 0, 3), Range(2, 0, 2, 6)},
       "0,0-0,2 0,3-1,4"},
      {"everything: one empty gap stays", {Range(0, 0, 2, 6)}, "0,0-0,0"},
  };
  for (const auto& c : cases) {
    auto doc = Doc("One\nTwo\nThree\n");
    TFragmentPtr fragment = NewCompoundFragment();
    // A new fragment already holds a range, which would otherwise count as one more selected
    // piece.
    fragment->SetCount(0);
    for (const TDocRange& range : c.Ranges) fragment->Insert(fragment->Count(), range);
    ComplementFragments(*doc, *fragment, Range(0, 0, 2, 6));
    EXPECT_EQ(RangesText(*fragment), c.Gaps) << c.Name;
  }
}

TEST_F(TDocSelectionQueriesTest, InvertingSelectsTheRestOfTheCurrentStoryAndRepaints) {
  auto doc = Doc(TStoryTexts{"One\nTwo\n", "{<t}Note{par}{>t}", {}, {}});
  // Selects from behind the "O" to the end of the main text, 0,1-1,4, so only the first letter is
  // left to invert to.
  SetSelection(*doc, 0, 1, 0, 4, 1);
  // Setting the selection repaints too; those calls must not count for the inversion.
  Layout.Calls.clear();
  InvertSelection(*doc);
  EXPECT_EQ(RangesText(doc->Selection()), "0,0-0,1");
  EXPECT_EQ(Layout.CallsOf("RepaintAll").size(), 1u);

  doc->Selection().Clear();
  // With no selection the caret decides the story. Paragraph 2 is the note, "Note" and its mark,
  // so its range is 2,0-2,5.
  doc->Caret() = TDocPos{2, 1, 0, 0};
  InvertSelection(*doc);
  EXPECT_EQ(RangesText(doc->Selection()), "2,0-2,5") << "nothing selected in the notes: the whole notes story";
}

// In the first case the range leaves plain text and runs through the first row: the text keeps
// 0,1-0,4, each cell gets its whole paragraph with its mark, and the row end, paragraph 3, gets no
// range. A range that stays in one cell or in plain text is not widened.
TEST_F(TDocSelectionQueriesTest, SplittingAtCellsGivesEachCellAndTheTextAroundARangeOfItsOwn) {
  const struct {
    const char* Name;
    TDocRange Range;
    const char* Split;
  } cases[] = {
      {"text through the first row", Range(0, 1, 3, 0), "0,1-0,4 1,0-1,3 2,0-2,3"},
      {"two cells of the second row", Range(4, 0, 5, 3), "4,0-4,3 5,0-5,3"},
      {"inside one cell stays", Range(1, 0, 1, 2), "1,0-1,2"},
      {"plain text stays", Range(7, 0, 7, 2), "7,0-7,2"},
  };
  for (const auto& c : cases) {
    TTableBuilder tables;
    auto doc = TableDoc(tables);
    TFragmentPtr fragment = NewCompoundFragment();
    // Overwrites the one range a new fragment has, so no SetCount is needed here.
    fragment->GetRange(0) = c.Range;
    SplitRangesAtCells(*doc, *fragment);
    EXPECT_EQ(RangesText(*fragment), c.Split) << c.Name;
  }
}

TEST_F(TDocSelectionQueriesTest, CtrlClickAddsRangesInFrontOfTheKeptSelection) {
  auto doc = Doc("one two three\n");
  SetSelection(*doc, 0, 0, 0, 3, 0);
  // Must come before the added selection: it stores the present ranges in Fragment(0), the base
  // that AddToMulti joins the new range to.
  KeepSelectionForMultiSelect(*doc);
  SetSelection(*doc, 0, 8, SelectFlag::AddToMulti, 13, 0);
  EXPECT_EQ(RangesText(doc->Selection()), "0,0-0,3 0,8-0,13");
  EXPECT_EQ(RangesText(doc->Fragment(0)), "0,0-0,3") << "the base stays for the next click";
  // Without the flag the base is not joined in, and only the new range is selected.
  SetSelection(*doc, 0, 4, 0, 7, 0);
  EXPECT_EQ(RangesText(doc->Selection()), "0,4-0,7") << "a plain click forgets the base";
}

// With the range 2 to 10, an anchor at 3 is 1 from the start and 7 from the end and goes to 2; at
// 8 it is 6 and 2 away and goes to 10; at 6 both are 4 away and the start wins.
TEST_F(TDocSelectionQueriesTest, TheAnchorSnapsToTheNearerEndOfItsRange) {
  const struct {
    const char* Name;
    TDocPos Anchor;
    TDocPos Snapped;
  } cases[] = {
      {"nearer the start", {0, 3, 0, 0}, {0, 2, 0, 0}},
      {"nearer the end", {0, 8, 0, 0}, {0, 10, 0, 0}},
      {"a tie takes the start", {0, 6, 0, 0}, {0, 2, 0, 0}},
      {"at an end stays", {0, 10, 0, 0}, {0, 10, 0, 0}},
      {"outside every range: the first start", {1, 1, 0, 0}, {0, 2, 0, 0}},
  };
  for (const auto& c : cases) {
    auto doc = Doc("abcdefghijklmn\nxyz\n");
    doc->Selection().SetRange(0, 2, 0, 10);
    doc->Anchor() = c.Anchor;
    SnapAnchorToSelection(*doc);
    EXPECT_TRUE(SamePos(doc->Anchor(), c.Snapped)) << c.Name << ": " << doc->Anchor().Offset;
  }
  auto doc = Doc("abc\nd\ne\nf\ng\nh\n");
  doc->Selection().SetRange(0, 1, 5, 1);
  // Paragraph 4 is four paragraphs from the start and one from the end, so the anchor goes to the
  // end in paragraph 5.
  doc->Anchor() = TDocPos{4, 0, 0, 0};
  SnapAnchorToSelection(*doc);
  EXPECT_EQ(doc->Anchor().Par, 5) << "across paragraphs the distance counts paragraphs";
}

TEST_F(TDocSelectionQueriesTest, ObjectsAreFoundByKindInTheSelection) {
  // The constructor argument tells whether the object counts as a horizontal line, which decides
  // the flag that finds it.
  TFakeObject picture(false), line(true);
  // The names are given before the document is built, since the {pic p} and {pic hr} marks in its
  // text refer to them.
  Builder.Pars().Name("p", picture);
  Builder.Pars().Name("hr", line);
  auto doc = Doc("a{pic p}b\n{pic hr}\n");
  for (int32_t p = 0; p < 2; ++p) NormalizeParContent(doc->Par(p));
  EXPECT_EQ(GetObjectAt(*doc, TDocPos{0, 1, 0, 0}), &picture);
  EXPECT_EQ(GetObjectAt(*doc, TDocPos{0, 0, 0, 0}), nullptr);
  // A range is an object range only if it holds the object alone; starting at 0 it would take in
  // the letter "a" as well.
  EXPECT_TRUE(IsObjectRange(*doc, Range(0, 1, 0, 2)));
  EXPECT_FALSE(IsObjectRange(*doc, Range(0, 0, 0, 2)));

  const struct {
    int32_t Flags;
    int32_t Count;
    const char* Ranges;
  } cases[] = {
      {SelectedObjects::Objects, 1, "0,1-0,2"},
      {SelectedObjects::HorizontalLines, 1, "1,0-1,1"},
      {SelectedObjects::Objects | SelectedObjects::HorizontalLines, 2, "0,1-0,2 1,0-1,1"},
  };
  for (const auto& c : cases) {
    doc->Selection().SetRange(0, 0, 1, 2);
    // Starts with a stale entry, so a call that only appended would give one object too many.
    std::vector<IObjectCharacter*> list{&picture};
    TFragmentPtr ranges = NewCompoundFragment();
    EXPECT_EQ(GetSelectedObjects(*doc, &list, ranges.get(), c.Flags), c.Count) << c.Flags;
    EXPECT_EQ(int32_t(list.size()), c.Count) << "the list is cleared first";
    EXPECT_EQ(RangesText(*ranges), c.Ranges) << c.Flags;
  }
  doc->Selection().SetRange(0, 1, 0, 2);
  EXPECT_TRUE(IsObjectSelected(*doc));
  doc->Selection().Clear();
  // The list and the ranges may both be null when just the count is wanted.
  EXPECT_EQ(GetSelectedObjects(*doc, nullptr, nullptr, 3), 0) << "nothing without a selection";
}

TEST_F(TDocSelectionQueriesTest, NotesAreListedInOrderAndTheirEndsFound) {
  auto doc = Doc(TStoryTexts{"Text{<r1}{note}{>r1} more{<r2}{note}{>r2}\n",
                             "{<t1}{note} One{par}Two{par}{>t1}{<t2}{note} Three{par}{>t2}", {}, {}});
  // The fields exist once the document is built; their class is set afterwards, and it is what
  // marks them as note texts.
  for (const char* name : {"t1", "t2"}) Builder.Field(name).Class = FieldClass::NoteText;
  std::vector<TField*> notes;
  ListStoryNotes(*doc, notes, Story::Footnotes);
  EXPECT_EQ(notes, (std::vector<TField*>{&Builder.Field("t1"), &Builder.Field("t2")}));
  // The vector still holds both footnotes here, so an empty result also shows that the call clears
  // it.
  ListStoryNotes(*doc, notes, Story::Endnotes);
  EXPECT_TRUE(notes.empty());

  const int32_t first = doc->StoryFirstPar(Story::Footnotes);
  // The first note has two paragraphs, " One" behind its number and "Two". Only the mark that
  // closes "Two", at offset 3, ends the note; the one at offset 5 of the first paragraph merely
  // separates the two.
  EXPECT_TRUE(IsNoteEndAt(*doc, TDocPos{first + 1, 3, 0, 0})) << "before the last mark of a note";
  EXPECT_FALSE(IsNoteEndAt(*doc, TDocPos{first, 5, 0, 0})) << "the mark of its first paragraph";
  EXPECT_FALSE(IsNoteEndAt(*doc, TDocPos{0, 1, 0, 0}));

  doc->Caret() = TDocPos{first, 1, 0, 0};
  EXPECT_TRUE(IsInNotes(*doc));
  doc->Selection().SetRange(0, 0, 0, 2);
  EXPECT_FALSE(IsInNotes(*doc)) << "a selection counts, not the caret";
}

// The field opens at 0,1 and closes at 2,1. A range that stays in the middle paragraph lies wholly
// inside and does not touch it; one that reaches the first or last paragraph does, and so does one
// that encloses the whole field.
TEST_F(TDocSelectionQueriesTest, FieldsOverSeveralParagraphsTouchRangesThatCutThem) {
  auto doc = Doc("a{<f}b\nc\nd{>f}e\nf\n");
  const struct {
    const char* Name;
    TDocRange Range;
    bool Touches;
  } cases[] = {
      {"inside the middle paragraph", Range(1, 0, 1, 1), false},
      {"from its first paragraph", Range(0, 0, 1, 1), true},
      {"into its last paragraph", Range(1, 0, 2, 1), true},
      {"enclosing it", Range(0, 0, 3, 1), true},
      {"behind it", Range(3, 0, 3, 1), false},
  };
  for (const auto& c : cases) EXPECT_EQ(RangeTouchesField(*doc, c.Range), c.Touches) << c.Name;
}

TEST_F(TDocSelectionQueriesTest, HeadingsWholeWordsAndSpecialCharacters) {
  auto doc = Doc("one two{tab}x\nTitle\n");
  auto body = std::make_unique<TStyle>(&doc->Styles());
  body->Name = "Body";
  // Add takes over the style and returns the value by which the paragraph refers to it.
  doc->Par(0).Format()[ParValue::Style] = doc->Styles().Add(std::move(body));
  auto heading = std::make_unique<TStyle>(&doc->Styles());
  heading->Name = "Heading 2";
  heading->BuiltInId = 2;
  doc->Par(1).Format()[ParValue::Style] = doc->Styles().Add(std::move(heading));
  doc->Selection().SetRange(0, 0, 0, 3);
  EXPECT_FALSE(SelectionHasHeading(*doc));
  // Starts in the body paragraph and ends in the heading: one heading paragraph among the selected
  // ones is enough.
  doc->Selection().SetRange(0, 4, 1, 2);
  EXPECT_TRUE(SelectionHasHeading(*doc));

  TFragmentPtr words = NewCompoundFragment();
  SetRanges(*words, {Range(0, 0, 0, 3), Range(0, 4, 0, 7)});
  EXPECT_TRUE(AreWholeWordRanges(*doc, *words));
  // 5 to 7 is "wo", which begins inside a word; a single such range makes the answer false for the
  // whole fragment.
  SetRanges(*words, {Range(0, 0, 0, 3), Range(0, 5, 0, 7)});
  EXPECT_FALSE(AreWholeWordRanges(*doc, *words));

  // Offsets 0 to 7 are "one two"; the tab is at 7, "x" at 8 and the paragraph mark at 9.
  EXPECT_FALSE(RangeHasSpecialChars(*doc, Range(0, 0, 0, 7)));
  EXPECT_TRUE(RangeHasSpecialChars(*doc, Range(0, 5, 0, 9))) << "the tab";
  EXPECT_TRUE(RangeHasSpecialChars(*doc, Range(0, 9, 1, 1))) << "the first paragraph's mark";
}

// The stories lie one behind the other: main text in paragraphs 0 and 1, footnote 2, endnote 3,
// header 4. Each wider range ends behind the last mark of its last story, so text and notes stop
// at 3,4 and all stories at 4,5.
TEST_F(TDocSelectionQueriesTest, StoryRangesEndBehindTheirLastMark) {
  auto doc = Doc(TStoryTexts{"One\nTwo\n", "Foot\n", "End\n", "Head\n"});
  EXPECT_EQ(RangesText(*GetSelectionFragment(*doc)), "0,0-0,0");
  TFragmentPtr fragment = NewCompoundFragment();
  fragment->GetRange(0) = GetMainStoryRange(*doc);
  EXPECT_EQ(RangesText(*fragment), "0,0-1,4");
  fragment->GetRange(0) = GetTextAndNotesRange(*doc);
  EXPECT_EQ(RangesText(*fragment), "0,0-3,4");
  fragment->GetRange(0) = GetAllStoriesRange(*doc);
  EXPECT_EQ(RangesText(*fragment), "0,0-4,5");
  // Gives one range per story for the main text, the footnotes and the endnotes; the header is not
  // among them.
  GetStoryRanges(*doc, *fragment);
  EXPECT_EQ(RangesText(*fragment), "0,0-1,4 2,0-2,5 3,0-3,4");
  doc->Selection().SetRange(1, 1, 2, 2);
  EXPECT_EQ(GetSelectionStartPar(*doc), 1);
  // The range runs from the main text into the footnotes, yet counts for the story it starts in.
  // 255 comes only when ranges start in different stories.
  EXPECT_EQ(GetSelectionStory(*doc), 0);
  doc->Selection().Insert(1, Range(2, 3, 2, 4));
  EXPECT_EQ(GetSelectionStory(*doc), 255) << "ranges in the main text and in the footnotes";
}

TEST_F(TDocSelectionQueriesTest, RepaintingTakesTheWholeWindowOnlyForTableMarks) {
  TTableBuilder tables;
  auto doc = TableDoc(tables);
  const struct {
    const char* Name;
    TDocRange Range;
    const char* Call;
  } cases[] = {
      {"text", Range(0, 0, 0, 2), "RepaintRange 0:0 0:2"},
      {"inside a cell", Range(1, 0, 1, 1), "RepaintRange 1:0 1:1"},
      {"over a cell end", Range(1, 0, 2, 1), "RepaintAll"},
  };
  for (const auto& c : cases) {
    Layout.Calls.clear();
    // Takes either a single range or a fragment; the other argument is null.
    RepaintFragment(*doc, &c.Range, nullptr);
    EXPECT_EQ(Layout.Calls, (std::vector<std::string>{c.Call})) << c.Name;
  }
  Layout.Calls.clear();
  TFragmentPtr none = NewCompoundFragment();
  none->SetCount(0);
  RepaintFragment(*doc, nullptr, none.get());
  EXPECT_TRUE(Layout.Calls.empty()) << "an empty list repaints nothing";

  auto text = Doc("abcdefgh\n");
  text->Selection().SetRange(0, 2, 0, 6);
  Layout.Calls.clear();
  // The selection is 2 to 6 and the other range 4 to 8. The shared part, 4 to 6, looks the same
  // before and after, so only 2 to 4 and 6 to 8 are repainted.
  RepaintSelectionChange(*text, Range(0, 4, 0, 8));
  EXPECT_EQ(Layout.Calls, (std::vector<std::string>{"RepaintRange 0:2 0:4", "RepaintRange 0:6 0:8"}));
}

// What is repainted is the part covered by just one of the two selections. Moving from 0-4 to 2-7
// leaves 2-4 alone and repaints 0-2 and 4-7; an empty new range shares nothing, so the whole old
// one is repainted.
TEST_F(TDocSelectionQueriesTest, ChangingOneSelectedRangeRepaintsOnlyWhatChanged) {
  const struct {
    const char* Name;
    TDocRange Old, New;
    std::vector<std::string> Repainted;
  } cases[] = {
      {"extended at its end", Range(0, 2, 0, 5), Range(0, 2, 0, 8), {"RepaintRange 0:5 0:8"}},
      {"shrunk at its start", Range(0, 1, 0, 6), Range(0, 3, 0, 6), {"RepaintRange 0:1 0:3"}},
      {"moved over", Range(0, 0, 0, 4), Range(0, 2, 0, 7), {"RepaintRange 0:0 0:2", "RepaintRange 0:4 0:7"}},
      {"to nothing", Range(0, 2, 0, 5), Range(0, 3, 0, 3), {"RepaintRange 0:2 0:5"}},
  };
  for (const auto& c : cases) {
    auto doc = Doc("abcdefgh\n");
    SetSelection(*doc, c.Old.Start.Par, c.Old.Start.Offset, 0, c.Old.Finish.Offset, c.Old.Finish.Par);
    Layout.Calls.clear();
    SetSelection(*doc, c.New.Start.Par, c.New.Start.Offset, 0, c.New.Finish.Offset, c.New.Finish.Par);
    EXPECT_EQ(Layout.CallsOf("Repaint"), c.Repainted) << c.Name;
  }
  // Two ranges before: the span of both is repainted.
  auto doc = Doc("abcdefgh\n");
  SetSelection(*doc, 0, 1, 0, 2, 0);
  // Puts the base for AddToMulti in place by hand, so that the next call leaves two ranges, 1-2
  // and 5-6.
  doc->Fragment(0).Assign(doc->Selection());
  SetSelection(*doc, 0, 5, SelectFlag::AddToMulti, 6, 0);
  ASSERT_EQ(doc->Selection().Count(), 2);
  Layout.Calls.clear();
  // With two old ranges no exact difference is worked out: one call covers 1 to 6, which also
  // contains the new range 3 to 4.
  SetSelection(*doc, 0, 3, 0, 4, 0);
  EXPECT_EQ(Layout.CallsOf("Repaint"), (std::vector<std::string>{"RepaintRange 0:1 0:6"}));
}

TEST_F(TDocSelectionQueriesTest, FragmentsCompareOnceNormalised) {
  auto doc = Doc("abcdefgh\n");
  TFragmentPtr a = NewCompoundFragment();
  TFragmentPtr b = NewCompoundFragment();
  // The ranges of a are out of order and those of b are cut at offset 1. Sorted and joined, both
  // read 0-2 and 4-6.
  SetRanges(*a, {Range(0, 4, 0, 6), Range(0, 0, 0, 2)});
  SetRanges(*b, {Range(0, 0, 0, 1), Range(0, 1, 0, 2), Range(0, 4, 0, 6)});
  EXPECT_TRUE(FragmentsEqual(*doc, *a, *b));
  SetRanges(*b, {Range(0, 0, 0, 2)});
  EXPECT_FALSE(FragmentsEqual(*doc, *a, *b));
}

// Caret and anchor both go to the start, which would normally describe an empty selection; the
// selected range must stay as it was.
TEST_F(TDocSelectionQueriesTest, PlacingTheCaretAtTheSelectionStartKeepsTheSelection) {
  auto doc = Doc("abcdefgh\n");
  doc->Selection().SetRange(0, 3, 0, 6);
  PlaceCaretAtSelectionStart(*doc);
  EXPECT_TRUE(SamePos(doc->Caret(), TDocPos{0, 3, 0, 0}));
  EXPECT_TRUE(SamePos(doc->Anchor(), TDocPos{0, 3, 0, 0}));
  EXPECT_EQ(RangesText(doc->Selection()), "0,3-0,6");
}

}  // namespace
}  // namespace tessarin::test
