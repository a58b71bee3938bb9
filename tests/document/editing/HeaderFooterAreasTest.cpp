/*
 * Creates and deletes a section's own header and footer areas and checks the text, the section
 * slots and the undo steps that result. An area is a field over paragraphs of one shared
 * headers-and-footers story, and each section points to its areas by slot, so the tests look at
 * both the story and the slots. Successful changes run through ChangeAndUndo, which leaves the
 * document in the redone state for the checks that follow. Areas written in the test text must
 * first be linked to their slots by hand and the field index marked dirty.
 */
#include "document/editing/HeaderFooterAreas.h"

#include <gtest/gtest.h>

#include "../model/PageOpsTestHelpers.h"
#include "EditTestHelpers.h"
#include "document/io/DocWriters.h"
#include "document/io/TDocLoader.h"
#include "document/io/rtf/RtfReader.h"
#include "document/io/rtf/RtfWriter.h"
#include "document/model/TAutoList.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "foundation/TStyleManager.h"
#include "foundation/TTabManager.h"

namespace tessarin::test {
namespace {

class HeaderFooterAreasTest : public TEditFixture {
protected:
  // The style and tab managers live inside the base fixture's span: they are created after its
  // set-up and freed, in reverse order, before its tear-down.
  void SetUp() override {
    TEditFixture::SetUp();
    CreateStyleManager(0);
    CreateTabManager();
  }
  void TearDown() override {
    FreeTabManager();
    FreeStyleManager();
    TEditFixture::TearDown();
  }

  // The headers-and-footers story and each section's areas.
  std::vector<std::string> Picture(TDoc& doc) {
    std::vector<std::string> lines = StoryText(doc, Story::HeadersFooters);
    for (const std::string& line : DescribeSections(doc)) lines.push_back(line);
    return lines;
  }
  // Joins the lines of the paragraphs that the area's field covers. Whole paragraphs are taken,
  // whatever the offsets in the range, and a null area or one without a range in the field index
  // reads as "(none)".
  std::string AreaText(TDoc& doc, const TField* area) {
    TDocRange range;
    if (!area || !doc.FieldIndex().GetFieldRange(*area, range)) return "(none)";
    std::string text;
    for (int32_t p = range.Start.Par; p <= range.Finish.Par; ++p) text += StoryLine(doc, p);
    return text;
  }
  std::string StoryLine(TDoc& doc, int32_t par) {
    const std::vector<std::string> lines = StoryText(doc, doc.StoryOfPar(par));
    return lines[size_t(par - doc.StoryFirstPar(doc.StoryOfPar(par)))];
  }
  // Runs the change, checks that it is one undo step that gives everything back, and redoes it.
  template <class Change>
  std::vector<std::string> ChangeAndUndo(TDoc& doc, Change change) {
    const std::vector<std::string> before = Picture(doc);
    // Taken beside the picture so that undo is held to two views of the document, the story and
    // sections on one side and the builder's paragraphs on the other.
    const std::vector<std::string> snapshot = Snapshot(Builder.Pars(), doc);
    const int32_t undo = doc.UndoIndex();
    change();
    const std::vector<std::string> after = Picture(doc);
    EXPECT_EQ(doc.UndoIndex(), undo + 1) << "one undo step";
    // After the change the undo index stands on the newest operation, so this looks at the step
    // the change has just recorded.
    EXPECT_EQ(doc.UndoList().Operation(doc.UndoIndex()).Kind, okFormatSections);
    doc.Undo(false);
    EXPECT_EQ(Picture(doc), before) << "undo";
    EXPECT_EQ(Snapshot(Builder.Pars(), doc), snapshot) << "undo";
    // The change stays redone when this returns, so the caller's later checks cover the redone
    // state. A field pointer the change has stored must therefore still be good after an undo and
    // a redo.
    doc.Redo();
    EXPECT_EQ(Picture(doc), after) << "redo";
    return after;
  }
};

TEST_F(HeaderFooterAreasTest, CreatingGivesTheSectionAnEmptyAreaAndTheFirstSectionAllOfItsAreas) {
  auto doc = Doc("One{sect A}Two\n");
  // The caret is put in the section that gets the footer, to show later that adding paragraphs to
  // another story does not move it.
  doc->Caret() = TDocPos{1, 2, 0, 0};
  TField* created = nullptr;
  ChangeAndUndo(*doc, [&] {
    // With no area to copy, creating one's own gives an empty area as well.
    created = CreateSectionHeaderFooter(*doc, 1, HeaderFooterSlot::EvenFooter, true);
  });
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(doc->Section(1).HeaderFooter[HeaderFooterSlot::EvenFooter], created);
  // The last six characters of a description show the section's slots, x for an area and - for
  // none. The first section has all six although the call named section 1, which gets its even
  // footer and nothing else.
  EXPECT_EQ(DescribeSections(*doc)[0].substr(DescribeSections(*doc)[0].size() - 6), "xxxxxx");
  EXPECT_EQ(DescribeSections(*doc)[1].substr(DescribeSections(*doc)[1].size() - 6), "--x---");
  // The bar marks the end of a paragraph, so the new area is one empty paragraph.
  EXPECT_EQ(AreaText(*doc, created), "|");
  TDocRange range;
  ASSERT_TRUE(doc->FieldIndex().GetFieldRange(*created, range));
  const int32_t footer = doc->Styles().IndexOfBuiltIn(FooterStyleId);
  ASSERT_GE(footer, 0) << "the Footer style is added";
  EXPECT_EQ(doc->Par(range.Start.Par).Format()[ParValue::Style], footer);
  EXPECT_EQ(doc->Caret().Par, 1) << "the caret stays";
  EXPECT_EQ(doc->Caret().Offset, 2);

  // A taken slot gets no second area.
  const int32_t undo = doc->UndoIndex();
  EXPECT_EQ(CreateSectionHeaderFooter(*doc, 1, HeaderFooterSlot::EvenFooter, false), nullptr);
  // The text has one section break and so only sections 0 and 1. An index past them gives null,
  // like the taken slot, and neither call adds an undo step.
  EXPECT_EQ(CreateSectionHeaderFooter(*doc, 7, HeaderFooterSlot::EvenFooter, false), nullptr);
  EXPECT_EQ(doc->UndoIndex(), undo);
}

TEST_F(HeaderFooterAreasTest, DeletingTakesTheAreaAndItsTextAndUndoRestoresBoth) {
  auto doc = Doc(TStoryTexts{"One{sect A}Two\n", "", "", "{<h1}First{par}{>h1}{<h2}Second{par}{>h2}"});
  // Section A is the first section, index 0. The last section has no name in the text, so the next
  // line reaches it by index.
  Builder.Section("A").HeaderFooter[HeaderFooterSlot::OddHeader] = &HeaderFooterArea(Builder, "h1");
  doc->Section(1).HeaderFooter[HeaderFooterSlot::OddFooter] = &HeaderFooterArea(Builder, "h2");
  // The areas were linked directly and not by an operation, so the index is told that it is stale
  // before it is asked for ranges.
  doc->FieldIndex().MarkDirty();
  ChangeAndUndo(*doc, [&] { EXPECT_TRUE(DeleteSectionHeaderFooter(*doc, 0, HeaderFooterSlot::OddHeader)); });
  EXPECT_EQ(doc->Section(0).HeaderFooter[HeaderFooterSlot::OddHeader], nullptr);
  // The delete is confined to one slot of one section: the other section still points to the same
  // field, and its paragraph is all that is left in the story.
  EXPECT_EQ(doc->Section(1).HeaderFooter[HeaderFooterSlot::OddFooter], &Builder.Field("h2"));
  EXPECT_EQ(StoryText(*doc, Story::HeadersFooters), (std::vector<std::string>{"Second|"}));

  const int32_t undo = doc->UndoIndex();
  EXPECT_FALSE(DeleteSectionHeaderFooter(*doc, 0, HeaderFooterSlot::OddHeader)) << "nothing to delete";
  EXPECT_EQ(doc->UndoIndex(), undo);
}

TEST_F(HeaderFooterAreasTest, CreatingOwnCopiesTheNearestPreviousAreaOfTheSlotAsOneUndoStep) {
  RegisterRtfWriter();
  RegisterRtfReader();
  auto doc = Doc(TStoryTexts{"One{sect A}Two{sect B}Three\n", "", "",
                             "{<h1}Old{par}{>h1}{<h2}{b1}Near{b0} one{par}Near two{par}{>h2}"});
  // Sections A and B both have an odd header and the third section has none. Going back from the
  // third, B comes first, so the copy must read "Near" and not "Old".
  Builder.Section("A").HeaderFooter[HeaderFooterSlot::OddHeader] = &HeaderFooterArea(Builder, "h1");
  Builder.Section("B").HeaderFooter[HeaderFooterSlot::OddHeader] = &HeaderFooterArea(Builder, "h2");
  doc->FieldIndex().MarkDirty();
  // The first paragraph of the area is in a list, the second in a style of the document's own.
  auto quote = std::make_unique<TStyle>(&doc->Styles());
  quote->Name = "Quote";
  quote->ParFormat[ParValue::LeftIndent] = 720;
  const int32_t quoteStyle = doc->Styles().Add(std::move(quote));
  TAutoList& list = doc->AddList(std::make_unique<TAutoList>());
  TDocRange source;
  ASSERT_TRUE(doc->FieldIndex().GetFieldRange(Builder.Field("h2"), source));
  doc->Par(source.Start.Par).Format()[ParValue::AutoList] = list.TagRef();
  doc->Par(source.Start.Par + 1).Format()[ParValue::Style] = quoteStyle;
  // The indent is set on the paragraph as well as in its style, because the copy is given another
  // style and must still show 720.
  doc->Par(source.Start.Par + 1).Format()[ParValue::LeftIndent] = 720;

  TField* created = nullptr;
  ChangeAndUndo(*doc, [&] { created = CreateSectionHeaderFooter(*doc, 2, HeaderFooterSlot::OddHeader, true); });
  EXPECT_EQ(AreaText(*doc, created), "Near one|Near two|");
  EXPECT_EQ(AreaText(*doc, &Builder.Field("h2")), "Near one|Near two|") << "the original stays";
  TDocRange copy;
  ASSERT_TRUE(doc->FieldIndex().GetFieldRange(*created, copy));
  // With exactly two paragraphs, the first and the last of the range are the whole copy in the
  // checks below.
  ASSERT_EQ(copy.Finish.Par - copy.Start.Par, 1);
  EXPECT_NE(Builder.Describe(doc->Par(copy.Start.Par)).find("{b1}Near{b0}"), std::string::npos)
      << Builder.Describe(doc->Par(copy.Start.Par));
  // What counts is that the reference leads to some list of the document; it need not be the list
  // of the source paragraph.
  const TAutoList* copiedList = doc->ListOfRef(doc->Par(copy.Start.Par).Format()[ParValue::AutoList]);
  EXPECT_NE(copiedList, nullptr) << "the list paragraph stays in a list";
  // The copy takes the Header style like any new header; what the paragraph had of its own stays.
  const int32_t header = doc->Styles().IndexOfBuiltIn(HeaderStyleId);
  EXPECT_EQ(doc->Par(copy.Start.Par).Format()[ParValue::Style], header);
  EXPECT_EQ(doc->Par(copy.Finish.Par).Format()[ParValue::Style], header);
  EXPECT_EQ(doc->Par(copy.Finish.Par).Format()[ParValue::LeftIndent], 720);
  EXPECT_EQ(doc->Styles().IndexOfName("Quote"), quoteStyle) << "no second Quote style";
  // Finding the name at its old index does not rule out another entry of that name, so the whole
  // style table is counted.
  int32_t quotes = 0;
  for (int32_t i = 0; i < doc->Styles().Count(); ++i) quotes += doc->Styles().Style(i).Name == "Quote";
  EXPECT_EQ(quotes, 1) << "the style is the document's own, not a second copy";
  // The RTF writer and reader are registered globally at the top of this test and are taken out
  // again here.
  SetDocWriter(TDocFormat::Rtf, nullptr);
  SetDocReader(TDocFormat::Rtf, nullptr);
}

}  // namespace
}  // namespace tessarin::test
