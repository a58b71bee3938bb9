/*
 * Checks the sort, move and null operations on paragraphs. Each is given its positions and run
 * with Execute. For the sort and the move, Swap then undoes the step and a further Swap does it
 * again, so the operation must keep what the opposite direction needs. Besides the text, the tests
 * look at the state left in the document: story counts, dirty flags, and the post actions that ask
 * for layout and repaint.
 */
#include "document/model/TSubOperation.h"

#include <gtest/gtest.h>

#include "UndoTestHelpers.h"
#include "document/model/ModelHelpers.h"
#include "document/model/TDoc.h"

namespace tessarin::test {
namespace {

// Compares by code unit, so the order does not depend on the machine's locale.
class TCodeUnitCollator final : public ITextCollator {
public:
  // Only the sign of the result matters in a comparison, and the flag in the third argument is
  // ignored.
  int32_t Compare(std::u16string_view a, std::u16string_view b, bool) const override { return a.compare(b); }
};

TEST(TSortParsOperationTest, SortsOnceAndReplaysTheExchangesBothWays) {
  TDocBuilder builder;
  auto doc = builder.Build("Intro\npear\napple\nfig\nbanana\nOutro\n");
  const auto before = Texts(builder, *doc);
  TCodeUnitCollator collator;
  // The range 1 to 4 includes both ends, so Intro and Outro stay put. The 0 asks for ascending
  // order; the next test passes 1 for descending.
  TSortParsOperation op(*doc, 1, 4, 0, collator);
  op.Execute();
  const auto sorted = Texts(builder, *doc);
  EXPECT_EQ(sorted, (std::vector<std::string>{"Intro{par}", "apple{par}", "banana{par}", "fig{par}", "pear{par}",
                                              "Outro{par}"}));
  EXPECT_TRUE(op.Sorted());
  op.Swap();
  EXPECT_EQ(Texts(builder, *doc), before);
  op.Swap();
  EXPECT_EQ(Texts(builder, *doc), sorted);
}

TEST(TSortParsOperationTest, DescendingIsTheReverseOfAscending) {
  TDocBuilder builder;
  auto doc = builder.Build("delta\nalpha\ncharlie\nbravo\n");
  TCodeUnitCollator collator;
  TSortParsOperation op(*doc, 0, 3, 1, collator);
  op.Execute();
  EXPECT_EQ(Texts(builder, *doc), (std::vector<std::string>{"delta{par}", "charlie{par}", "bravo{par}", "alpha{par}"}));
}

// Sorting moves the text but leaves each paragraph end at its position: "mid" lands in paragraph 1
// and takes over the cell end there. If the ends moved along, the cell boundary would shift.
TEST(TSortParsOperationTest, CellEndsStayWhereTheyAre) {
  TDocBuilder builder;
  auto doc = builder.Build("zeta\nalpha{cell}mid\n");
  TCodeUnitCollator collator;
  TSortParsOperation op(*doc, 0, 2, 0, collator);
  op.Execute();
  EXPECT_EQ(Texts(builder, *doc), (std::vector<std::string>{"alpha{par}", "mid{cell}", "zeta{par}"}));
  // The plain text held by a paragraph must match what its content gives, also where the text
  // received a different end.
  for (int32_t p = 0; p < doc->ParCount(); ++p) EXPECT_EQ(doc->Par(p).Plain(), PlainOf(doc->Par(p).Content())) << p;
  op.Swap();
  EXPECT_EQ(Texts(builder, *doc), (std::vector<std::string>{"zeta{par}", "alpha{cell}", "mid{par}"}));
}

TEST(TSortParsOperationTest, LayoutRestartsFromThePageWhereTheRangeBegan) {
  TFakeLayoutUpdate layout;
  TDocBuilder builder;
  auto doc = builder.Build("b\na\nc\n");
  // Maps paragraph index to page, with the first paragraph on page 5 and the others on page 6.
  layout.ParPages = {{0, 5}, {1, 6}, {2, 6}};
  TCodeUnitCollator collator;
  TSortParsOperation op(*doc, 0, 2, 0, collator);
  op.Execute();
  // "b", the range's first paragraph, now stands at 1, on page 6: one page before it.
  EXPECT_EQ(doc->PostActions().ReLayoutStart, 5);
}

TEST(TMoveParsOperationTest, MovesABlockAndBack) {
  TDocBuilder builder;
  auto doc = builder.Build("A\nB\nC\nD\n");
  TMoveParsOperation op(*doc);
  op.First = 2;
  op.Count = 2;
  // Dest is the index to insert in front of, counted before the block is taken out. After Execute
  // the operation describes its own reverse: the block now at 0 goes in front of 4, behind the
  // last paragraph.
  op.Dest = 0;
  op.Execute();
  EXPECT_EQ(Texts(builder, *doc), (std::vector<std::string>{"C{par}", "D{par}", "A{par}", "B{par}"}));
  EXPECT_EQ(op.First, 0);
  EXPECT_EQ(op.Dest, 4);
  op.Swap();
  EXPECT_EQ(Texts(builder, *doc), (std::vector<std::string>{"A{par}", "B{par}", "C{par}", "D{par}"}));
  op.Swap();
  EXPECT_EQ(Texts(builder, *doc), (std::vector<std::string>{"C{par}", "D{par}", "A{par}", "B{par}"}));
}

TEST(TMoveParsOperationTest, AMoveInPlaceStillMarksEverythingChanged) {
  TDocBuilder builder;
  auto doc = builder.Build("A\nB\n");
  // The index and the flags are cleared first, so that finding them dirty afterwards can only come
  // from the move.
  doc->FieldIndex().Refresh();
  for (uint8_t flag : {EditState::ListsDirty, EditState::HeadingsChanged, EditState::SectionsDirty})
    doc->SetState(flag, false);
  TMoveParsOperation op(*doc);
  op.First = 0;
  op.Count = 1;
  // Index 1 is right behind the one-paragraph block, so the order stays the same.
  op.Dest = 1;
  op.Execute();
  EXPECT_EQ(Texts(builder, *doc), (std::vector<std::string>{"A{par}", "B{par}"}));
  for (uint8_t flag : {EditState::ListsDirty, EditState::HeadingsChanged, EditState::SectionsDirty})
    EXPECT_TRUE(doc->HasState(flag)) << int(flag);
  EXPECT_TRUE(doc->FieldIndex().IsDirty());
}

TEST(TMoveParsOperationTest, TheLastFootnoteBecomesAnEndnoteByItsCountsAlone) {
  TDocBuilder builder;
  auto doc = builder.Build({"Main\n", "Foot one\nFoot two\n", "End one\n", ""});
  const int32_t lastFootnote = doc->StoryLastPar(Story::Footnotes);
  TMoveParsOperation op(*doc);
  op.First = lastFootnote;
  op.Count = 1;
  // The endnotes begin at 3, directly behind the block at 2, so no paragraph changes place. That
  // index could mean the end of the footnotes or the front of the endnotes, which is why the two
  // stories are named. Only the counts change, from 2 and 1 to 1 and 2.
  op.Dest = doc->StoryFirstPar(Story::Endnotes);
  op.CrossStory = true;
  op.FromStory = Story::Footnotes;
  op.ToStory = Story::Endnotes;
  op.Execute();
  EXPECT_EQ(doc->StoryCount(Story::Footnotes), 1);
  EXPECT_EQ(doc->StoryCount(Story::Endnotes), 2);
  EXPECT_EQ(doc->StoryOfPar(lastFootnote), Story::Endnotes);
  EXPECT_EQ(CanonicalContent(builder.Pars(), doc->Par(lastFootnote)), "Foot two{par}");
  op.Swap();
  EXPECT_EQ(doc->StoryCount(Story::Footnotes), 2);
  EXPECT_EQ(doc->StoryCount(Story::Endnotes), 1);
}

// Here the paragraph really moves, from 3 to 1, and the counts change with it. Swap has to restore
// both the order and the counts.
TEST(TMoveParsOperationTest, AnEndnoteMovesToTheFrontOfTheFootnotes) {
  TDocBuilder builder;
  auto doc = builder.Build({"Main\n", "Foot\n", "End one\nEnd two\n", ""});
  TMoveParsOperation op(*doc);
  op.First = doc->StoryLastPar(Story::Endnotes);
  op.Count = 1;
  op.Dest = doc->StoryFirstPar(Story::Footnotes);
  op.CrossStory = true;
  op.FromStory = Story::Endnotes;
  op.ToStory = Story::Footnotes;
  op.Execute();
  EXPECT_EQ(Texts(builder, *doc), (std::vector<std::string>{"Main{par}", "End two{par}", "Foot{par}", "End one{par}"}));
  EXPECT_EQ(doc->StoryCount(Story::Footnotes), 2);
  EXPECT_EQ(doc->StoryCount(Story::Endnotes), 1);
  op.Swap();
  EXPECT_EQ(Texts(builder, *doc), (std::vector<std::string>{"Main{par}", "Foot{par}", "End one{par}", "End two{par}"}));
  EXPECT_EQ(doc->StoryCount(Story::Footnotes), 1);
  EXPECT_EQ(doc->StoryCount(Story::Endnotes), 2);
}

TEST(TNullOperationTest, AsksForLayoutFromItsPageAndAFullRepaint) {
  TDocBuilder builder;
  auto doc = builder.Build("Text\n");
  // Gives the repaint range some extent beforehand, so that the check for an empty range shows
  // Execute has reset it.
  doc->PostActions().RepaintRange.Finish.Offset = 3;
  TNullOperation op(*doc, 7);
  op.Execute();
  EXPECT_EQ(doc->PostActions().ReLayoutStart, 7);
  EXPECT_TRUE(IsEmptyRange(doc->PostActions().RepaintRange));
}

}  // namespace
}  // namespace tessarin::test
