/*
 * Checks what a laid-out line stores and answers: room for character positions, reuse through the
 * pool, its place on a page, the break it ends with, its list label and its notes. The first test
 * uses a bare line; the others build a document from marked-up text, lay out a paragraph with
 * Break and read the lines it gives. Line(Par(), 0) reads a line that is already there, without
 * breaking the paragraph again.
 */
#include "document/layout/TLine.h"

#include <gtest/gtest.h>

#include <vector>

#include "document/layout/LineLayoutFixture.h"
#include "document/model/TCompoundFragment.h"

namespace tessarin::test {
namespace {

// ReservePositions takes entries of four bytes, but the capacity is in bytes: 64 entries fill 256
// exactly, 65 need 260 and get 288, 73 need 292 and get 320.
TEST(TLineTest, PositionsGrowIn32ByteStepsFrom256) {
  const struct { int32_t entries, capacity; } cases[] = {{1, 256}, {64, 256}, {65, 288}, {72, 288}, {73, 320}, {80, 320}};
  for (const auto& c : cases) {
    TLine line;
    line.ReservePositions(c.entries);
    EXPECT_EQ(line.PositionsCapacity(), c.capacity) << c.entries;
  }
  TLine line;
  line.ReservePositions(3);
  line.Positions()[2] = 77;
  line.ReservePositions(200);
  EXPECT_EQ(line.Positions()[2], 77) << "growing keeps the entries";
}

TEST_F(TLineLayoutTest, FreedLinesComeBackFromThePoolCleared) {
  Build("abc{par}");
  TPar& par = Break(0, Chars(10));
  TLine* line = par.Lines()[0];
  line->FootnoteRef = reinterpret_cast<TField*>(line);
  // The paragraph must drop the line before it is freed, or its list would still point at a line
  // the pool hands out again.
  par.Lines().clear();
  FreeLine(line);
  EXPECT_EQ(line->PositionsCapacity(), 0);
  EXPECT_EQ(line->ScreenWidthsCapacity(), 0);
  TLine* again = NewLine(par);
  EXPECT_EQ(again, line) << "the line freed last comes first";
  EXPECT_EQ(again->FootnoteRef, nullptr);
  EXPECT_EQ(again->Par, &par);
  par.Lines().push_back(again);
}

TEST_F(TLineLayoutTest, PaginationSnapshotsGiveNewLinesTheOldPlaces) {
  Build("abc{par}");
  TLine& line = *Break(0, Chars(10)).Lines()[0];
  // An int lends its address as a box: the pointer can be stored and compared but not followed, so
  // it is taken out before the next Break and at the end.
  int box = 0;
  line.Box = reinterpret_cast<TBox*>(&box);
  line.IndexInBox = 4;
  line.Y = 720;
  const TPaginatedLineInfo info(line);
  EXPECT_EQ(info.Height, 16);
  EXPECT_EQ(info.CharCount, 4);
  EXPECT_EQ(info.Flags, line.Flags);
  line.Box = nullptr;
  TLine& fresh = *Break(0, Chars(10)).Lines()[0];
  info.Restore(fresh);
  EXPECT_EQ(fresh.Box, reinterpret_cast<TBox*>(&box));
  EXPECT_EQ(fresh.IndexInBox, 4);
  EXPECT_EQ(fresh.Y, 720);
  fresh.Box = nullptr;
}

TEST_F(TLineLayoutTest, BreakQueriesLookAtTheLastCharacter) {
  const struct {
    const char* text;
    bool breaks, newPage, lone;
  } cases[] = {
      {"ab{line}c{par}", true, false, false},
      {"ab{page}c{par}", true, true, false},
      {"{colbreak}c{par}", true, true, true},
      {"abc{par}", false, false, false},
  };
  for (const auto& c : cases) {
    Build(c.text);
    const TLine& line = Line(Break(0, Chars(10)), 0);
    EXPECT_EQ(line.EndsWithBreak(), c.breaks) << c.text;
    EXPECT_EQ(line.EndsWithNewPageBreak(), c.newPage) << c.text;
    EXPECT_EQ(line.IsLoneNewPageBreak(), c.lone) << c.text;
  }
}

TEST_F(TLineLayoutTest, ASectionBreakStartsANewPageUnlessContinuous) {
  Build("Intro{sect A}Body\n");
  EXPECT_TRUE(Line(Break(0, Chars(20)), 0).EndsWithNewPageBreak());
  FBuilder.Continuous("A");
  // The paragraph is not broken again, so the answer follows the section's setting at the time of
  // the question, not one stored during layout.
  EXPECT_FALSE(Line(Par(), 0).EndsWithNewPageBreak());
  EXPECT_FALSE(Line(Par(), 0).EndsWithBreak());
}

TEST_F(TLineLayoutTest, TheListLabelStandsBeforeTheFirstLine) {
  Build("text text text{par}");
  TPar& par = Par();
  // The first line starts at 720 - 360 = 360 twips, which is 192 in line positions; the left
  // indent of 720 is 384. The bullet therefore ends at 256 and the tab stretches to 384.
  par.Format()[ParValue::LeftIndent] = 720;
  par.Format()[ParValue::FirstIndent] = -360;
  TParPtr label = NewPar(&Doc());
  label->IncludeFlags(ParFlag::IsLabel);
  label->Format() = par.Format();
  FBuilder.Pars().Fill(*label, "{u+2022}{tab}{par}");
  label->SetOwner(&par);
  FormatParagraphLines(*label, 0, 640);
  const TLine& labelLine = *label->Lines()[0];
  EXPECT_EQ(Positions(labelLine), (std::vector<int32_t>{192, 256, 384, 448}))
      << "the label's tab goes to the left indent";
  par.SetLabel(std::move(label));

  const TPar& broken = Break(0, Chars(20));
  EXPECT_TRUE(Line(broken, 0).HasListLabel());
  EXPECT_FALSE(Line(broken, 1).HasListLabel());
  // The text starts where the label line ends, at 448; an AlignOffset of 128 moves that back to
  // 320.
  EXPECT_EQ(Line(broken, 0).Position(0), 192 + 256);
  FLabels.AlignOffset = 128;
  EXPECT_EQ(Line(Break(0, Chars(20)), 0).Position(0), 192 + 256 - 128);
}

TEST_F(TLineLayoutTest, TheLabelAndItsLineShareTheirAscent) {
  Build("{sz48}text{par}");
  TPar& par = Par();
  TParPtr label = NewPar(&Doc());
  label->IncludeFlags(ParFlag::IsLabel);
  FBuilder.Pars().Fill(*label, "{u+0031}{par}");
  label->SetOwner(&par);
  FormatParagraphLines(*label, 0, 640);
  EXPECT_EQ(label->Lines()[0]->LabelAscent, 13);
  // SetLabel takes the label over, so a plain pointer is kept for the checks after Break.
  TPar* labelPar = label.get();
  par.SetLabel(std::move(label));
  const TLine& line = Line(Break(0, Chars(20)), 0);
  EXPECT_EQ(line.Ascent, 26);
  // The label was formatted alone with an ascent of 13; breaking the text paragraph raises its
  // line to the larger 26.
  EXPECT_EQ(labelPar->Lines()[0]->Ascent, 26);
  EXPECT_EQ(labelPar->Lines()[0]->RawAscent, 204);
}

TEST_F(TLineLayoutTest, NoteRangesOfAPageAreGatheredAndJoined) {
  // Paragraph 0 is the main text, 1 and 2 hold the first two footnotes, 3 is plain text, 4 the
  // third footnote and 5 the endnote. Paragraph 3 keeps the third footnote out of the joined
  // range.
  FDoc = FBuilder.Build({.Main = "a{<r1}{note}{>r1}b{<r2}{note}{>r2}c{<r3}{note}{>r3}d{<r4}{note}{>r4}{par}",
                         .Footnotes = "{<t1}{note} one{par}{>t1}{<t2}{note} two{par}{>t2}x{par}{<t3}{note} 3{par}{>t3}",
                         .Endnotes = "{<t4}{note} four{par}{>t4}",
                         .HeadersFooters = ""});
  for (int32_t k = 1; k <= 4; ++k) {
    TField& reference = FBuilder.Field("r" + std::to_string(k));
    TField& text = FBuilder.Field("t" + std::to_string(k));
    reference.Class = FieldClass::NoteReference;
    reference.NoteText = &text;
    text.Class = FieldClass::NoteText;
    text.NoteRef = &reference;
    text.NoteType = k == 4 ? 1 : 0;
  }
  const TLine& line = Line(Break(0, Chars(40)), 0);
  // The line names just the last reference of each type, yet collecting also finds r1 and r2.
  EXPECT_EQ(line.FootnoteRef, &FBuilder.Field("r3"));
  EXPECT_EQ(line.EndnoteRef, &FBuilder.Field("r4"));
  TCompoundFragment footnotes;
  line.CollectNoteRanges(0, footnotes);
  ASSERT_EQ(footnotes.Count(), 2);
  EXPECT_EQ(footnotes.GetRange(0).Start.Par, 1);
  EXPECT_EQ(footnotes.GetRange(0).Finish.Par, 2) << "a note in the next paragraph joins the range";
  EXPECT_EQ(footnotes.GetRange(1).Start.Par, 4);
  TCompoundFragment endnotes;
  line.CollectNoteRanges(1, endnotes);
  ASSERT_EQ(endnotes.Count(), 1);
  EXPECT_EQ(endnotes.GetRange(0).Start.Par, 5);
}

TEST_F(TLineLayoutTest, APageFitPictureCountsOnlyInSingleColumnMainText) {
  Build("abc{par}");
  TLine& line = *Break(0, Chars(10)).Lines()[0];
  int box = 0;
  TBox& someBox = *reinterpret_cast<TBox*>(&box);
  EXPECT_FALSE(line.HoldsPageFitPicture(someBox));
  line.Flags |= LineFlag::PageFitPicture;
  EXPECT_TRUE(line.HoldsPageFitPicture(someBox));
  FBoxes.IndexedColumn = true;
  EXPECT_FALSE(line.HoldsPageFitPicture(someBox));
  // Reset, so that the table alone causes the last refusal.
  FBoxes.IndexedColumn = false;
  Par().Format()[ParValue::Table] = 1;
  EXPECT_FALSE(line.HoldsPageFitPicture(someBox));
}

}  // namespace
}  // namespace tessarin::test
