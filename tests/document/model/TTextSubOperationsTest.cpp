/*
 * Runs single text sub-operations on small built documents and checks that Execute changes the
 * document, that the next Swap restores it and that a further Swap repeats the change. Insertion
 * and Removal fill the operation's fields by hand, and Fragment supplies content together with its
 * separators. Execute has to come first, since Swap turns round what was done last. Results are
 * compared in paragraph notation through Texts or Snapshot, and directly where formats, sections,
 * the field list or the operation's own positions matter.
 */
#include "document/model/TTextSubOperations.h"

#include <functional>

#include <gtest/gtest.h>

#include "UndoTestHelpers.h"
#include "document/model/TDoc.h"
#include "document/model/TField.h"
#include "support/DocBuilder.h"

namespace tessarin::test {
namespace {

// Fragment content from parts in paragraph notation; a format, when given, follows the
// separator that ends its part.
TMemory Fragment(TParBuilder& pars, const std::vector<std::string>& parts,
                 const std::vector<const TParFormat*>& formats = {}) {
  TMemory content;
  for (size_t i = 0; i < parts.size(); ++i) {
    content.AppendMemory(pars.Content(parts[i]));
    // Separators stand only between parts, so three parts give the two that ParBreaks 2 needs, and
    // an empty last part ends the content right behind a separator. A part beyond the end of
    // formats counts as nullptr, which gives a separator without a format block.
    if (i + 1 < parts.size()) AppendFragmentSeparator(content, i < formats.size() ? formats[i] : nullptr);
  }
  return content;
}

// The 0 makes Execute insert and the next Swap remove; Removal passes 1 for the reverse. breaks is
// not derived from content, so a test can also hand over a number that does not fit.
std::unique_ptr<TInsDelOperation> Insertion(TDoc& doc, int32_t par, int32_t offset, TMemory content, int32_t breaks) {
  auto op = std::make_unique<TInsDelOperation>(doc, 0);
  op->Content = std::move(content);
  op->StartPar = par;
  op->StartOffset = offset;
  op->ParBreaks = breaks;
  // par may be ParCount(), the place behind the last paragraph. With one paragraph, par 1 is
  // clamped to 0 and the operation takes that paragraph's story.
  op->Story = uint8_t(doc.StoryOfPar(std::min(par, doc.ParCount() - 1)));
  return op;
}

// The end is exclusive: 0:1 to 0:3 in abcdef takes out bc. endPar may be ParCount() with offset 0,
// which reaches the end of the list. No Content is set here, so what the next Swap puts back has
// to come from Execute itself.
std::unique_ptr<TInsDelOperation> Removal(TDoc& doc, int32_t startPar, int32_t startOffset, int32_t endPar,
                                          int32_t endOffset) {
  auto op = std::make_unique<TInsDelOperation>(doc, 1);
  op->StartPar = startPar;
  op->StartOffset = startOffset;
  op->EndPar = endPar;
  op->EndOffset = endOffset;
  op->ParBreaks = endPar - startPar;
  op->Story = uint8_t(doc.StoryOfPar(startPar));
  return op;
}

TEST(TInsDelOperationTest, SwapTakesBackWhatExecuteDidAndSwapRepeatsIt) {
  using TMake = std::function<std::unique_ptr<TSubOperation>(TDoc&, TDocBuilder&)>;
  const struct {
    const char* Name;
    const char* Main;
    TMake Make;
  } cases[] = {
      {"text within a paragraph", "Hello world\n",
       [](TDoc& d, TDocBuilder& b) { return Insertion(d, 0, 6, b.Pars().Content("big "), 0); }},
      {"formatted text into formatted text", "ab{b1}cd{b0}ef\n",
       [](TDoc& d, TDocBuilder& b) { return Insertion(d, 0, 3, b.Pars().Content("{i1}X{b0}Y"), 0); }},
      {"two paragraph breaks into the middle", "Hello world\nNext\n",
       [](TDoc& d, TDocBuilder& b) {
         return Insertion(d, 0, 5, Fragment(b.Pars(), {"A{b1}", "B", "C"}), 2);
       }},
      {"breaks at the start behind field marks", "{<f}{b1}Start{>f} here\n",
       [](TDoc& d, TDocBuilder& b) {
         return Insertion(d, 0, 0, Fragment(b.Pars(), {"X", "{i1}Y"}), 1);
       }},
      {"paragraphs behind the last one", "One\n",
       [](TDoc& d, TDocBuilder& b) {
         // Paragraph 1 does not exist yet in a document of one paragraph, so this appends. Each
         // part brings its own {par} and the empty last part adds nothing, which makes two breaks
         // stand for two whole paragraphs.
         TParFormat format = DefParFormat();
         format[ParValue::Alignment] = 2;
         return Insertion(d, 1, 0, Fragment(b.Pars(), {"Two{par}", "Three{par}", ""}, {&format, nullptr}), 2);
       }},
      {"a range within a paragraph", "ab{b1}cd{b0}ef\n", [](TDoc& d, TDocBuilder&) { return Removal(d, 0, 1, 0, 3); }},
      {"a formatted range at offset 0", "{b1}ab{b0}cd\n", [](TDoc& d, TDocBuilder&) { return Removal(d, 0, 0, 0, 2); }},
      {"a range with field marks at both ends", "ab{<f}cd{>f}ef\n",
       [](TDoc& d, TDocBuilder&) { return Removal(d, 0, 2, 0, 4); }},
      {"a range across three paragraphs", "One {i1}two\nThree\nFo{b1}ur\n",
       [](TDoc& d, TDocBuilder&) { return Removal(d, 0, 2, 2, 2); }},
      {"whole paragraphs from offset 0", "{<f}{scaps1}One\n{>f}Two\nThree\n",
       [](TDoc& d, TDocBuilder&) { return Removal(d, 0, 0, 2, 0); }},
      {"paragraphs up to the end of the list", "One\nTwo\n{b1}Three\n",
       [](TDoc& d, TDocBuilder&) { return Removal(d, 1, 0, 3, 0); }},
      {"a range over a section break", "One{sect A}Two\nThree\n",
       [](TDoc& d, TDocBuilder&) { return Removal(d, 0, 1, 1, 1); }},
  };
  for (const auto& c : cases) {
    TDocBuilder builder;
    auto doc = builder.Build(c.Main);
    const auto before = Snapshot(builder.Pars(), *doc);
    auto op = c.Make(*doc, builder);
    op->Execute();
    const auto done = Snapshot(builder.Pars(), *doc);
    // Without this, an operation that changed nothing would pass both comparisons that follow.
    EXPECT_NE(done, before) << c.Name;
    op->Swap();
    EXPECT_EQ(Snapshot(builder.Pars(), *doc), before) << c.Name;
    op->Swap();
    EXPECT_EQ(Snapshot(builder.Pars(), *doc), done) << c.Name;
  }
}

TEST(TInsDelOperationTest, BreaksInTheMiddleMakeNewParagraphsAndTheTailKeepsItsFormat) {
  TDocBuilder builder;
  auto doc = builder.Build("Hello world\n");
  doc->Par(0).Format()[ParValue::Alignment] = 1;
  TParFormat right = DefParFormat();
  right[ParValue::Alignment] = 2;
  auto op = Insertion(*doc, 0, 5, Fragment(builder.Pars(), {"A{par}", "B{par}", "C"}, {&right}), 2);
  op->Execute();
  EXPECT_EQ(Texts(builder, *doc), (std::vector<std::string>{"HelloA{par}", "B{par}", "C world{par}"}));
  EXPECT_EQ(doc->Par(0).Format()[ParValue::Alignment], 2);  // the first block
  EXPECT_EQ(doc->Par(1).Format()[ParValue::Alignment], 2);  // no block: the paragraph before
  EXPECT_EQ(doc->Par(2).Format()[ParValue::Alignment], 1);  // the old paragraph's
  int32_t par = 0;
  int32_t offset = 0;
  op->GetEndPos(par, offset);
  // The end lies behind the C: start paragraph 0 plus two breaks, one character in. Once Swap has
  // taken the insertion back, the end falls together with the start at 0:5.
  EXPECT_EQ(par, 2);
  EXPECT_EQ(offset, 1);
  EXPECT_EQ(doc->StoryCount(Story::Main), 3);
  op->Swap();
  EXPECT_EQ(Texts(builder, *doc), (std::vector<std::string>{"Hello world{par}"}));
  EXPECT_EQ(doc->Par(0).Format()[ParValue::Alignment], 1);
  op->GetEndPos(par, offset);
  EXPECT_EQ(par, 0);
  EXPECT_EQ(offset, 5);
}

TEST(TInsDelOperationTest, InsertionAtTheStartGoesBehindFieldMarksAndUndoLeavesThem) {
  TDocBuilder builder;
  auto doc = builder.Build("{<f}{<g}Text{>g}{>f}\n");
  auto op = Insertion(*doc, 0, 0, builder.Pars().Content("New "), 0);
  op->Execute();
  EXPECT_EQ(Texts(builder, *doc)[0], "{<#" + std::to_string(builder.Field("f").TagRef()) + "}{<#" +
                                         std::to_string(builder.Field("g").TagRef()) + "}New Text{>#" +
                                         std::to_string(builder.Field("g").TagRef()) + "}{>#" +
                                         std::to_string(builder.Field("f").TagRef()) + "}{par}");
  // Field marks take up no offset, so offset 0 stands for the places before, between and behind
  // the two start marks. The number of marks passed tells the removal in Swap where the inserted
  // text really begins.
  EXPECT_EQ(op->PendingMarks, 2);
  op->Swap();
  // A removal that counted the marks leaves them where they stood.
  EXPECT_EQ(Texts(builder, *doc)[0], "{<#" + std::to_string(builder.Field("f").TagRef()) + "}{<#" +
                                         std::to_string(builder.Field("g").TagRef()) + "}Text{>#" +
                                         std::to_string(builder.Field("g").TagRef()) + "}{>#" +
                                         std::to_string(builder.Field("f").TagRef()) + "}{par}");
  EXPECT_EQ(doc->FieldCount(), 2);
}

TEST(TInsDelOperationTest, FormattedRangeAtOffsetZeroKeepsBothFormatsWhenPutBack) {
  TDocBuilder builder;
  auto doc = builder.Build("{b1}{i1}Bold{b0}{i0} plain\n");
  auto op = Removal(*doc, 0, 0, 0, 4);
  op->Execute();
  EXPECT_EQ(Texts(builder, *doc)[0], " plain{par}");
  // Execute leaves the formats from both ends of the removed range for typing over it: bold at the
  // start, not bold at the end. The bold one can no longer be read from the text that is left.
  EXPECT_EQ(doc->TypingFormats().ReplaceStart[CharValue::Bold], 1);
  EXPECT_EQ(doc->TypingFormats().ReplaceEnd[CharValue::Bold], 0);
  op->Swap();
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 0)[CharValue::Bold], 1);
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 3)[CharValue::Italic], 1);
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 4)[CharValue::Bold], 0);
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 4)[CharValue::Italic], 0);
}

TEST(TInsDelOperationTest, ParagraphsRemovedUpToTheListEndComeBackWithTheirFormats) {
  TDocBuilder builder;
  auto doc = builder.Build("One\nTwo\nThree\n");
  // The first paragraph has indent 0, so after the removal no paragraph of the document holds 720
  // and the value can come back only from the operation.
  doc->Par(1).Format()[ParValue::LeftIndent] = 720;
  doc->Par(2).Format()[ParValue::LeftIndent] = 720;
  auto op = Removal(*doc, 1, 0, 3, 0);
  op->Execute();
  EXPECT_EQ(doc->ParCount(), 1);
  EXPECT_EQ(doc->StoryCount(Story::Main), 1);
  op->Swap();
  ASSERT_EQ(doc->ParCount(), 3);
  EXPECT_EQ(Texts(builder, *doc), (std::vector<std::string>{"One{par}", "Two{par}", "Three{par}"}));
  EXPECT_EQ(doc->Par(1).Format()[ParValue::LeftIndent], 720);
  EXPECT_EQ(doc->Par(2).Format()[ParValue::LeftIndent], 720);
  EXPECT_EQ(doc->Par(0).Format()[ParValue::LeftIndent], 0);
}

TEST(TInsDelOperationTest, RemovedSectionBreakLeavesTheSectionListAndComesBackInOrder) {
  TDocBuilder builder;
  auto doc = builder.Build("One{sect A}Two{sect B}Three\n");
  TSection& a = builder.Section("A");
  TSection& b = builder.Section("B");
  ASSERT_EQ(doc->SectionCount(), 3);
  // The range runs from behind the O to the start of Two, so it holds the letters ne and the break
  // of section A. Section B then moves up to index 0.
  auto op = Removal(*doc, 0, 1, 1, 0);
  op->Execute();
  EXPECT_EQ(doc->SectionCount(), 2);
  EXPECT_EQ(&doc->Section(0), &b);
  op->Swap();
  ASSERT_EQ(doc->SectionCount(), 3);
  EXPECT_EQ(&doc->Section(0), &a);
  EXPECT_EQ(&doc->Section(1), &b);
  EXPECT_EQ(&doc->SectionOfPar(0), &a);
  EXPECT_EQ(&doc->SectionOfPar(1), &b);
}

TEST(TInsDelOperationTest, FieldsInsideRemovedContentLeaveTheFieldListUntilPutBack) {
  TDocBuilder builder;
  auto doc = builder.Build("ab{<f}cd{>f}ef\n");
  TField& field = builder.Field("f");
  auto op = Removal(*doc, 0, 1, 0, 5);
  op->Execute();
  EXPECT_EQ(doc->FieldCount(), 0);
  EXPECT_TRUE(doc->FieldIndex().FieldList().empty());
  op->Swap();
  ASSERT_EQ(doc->FieldCount(), 1);
  EXPECT_EQ(&doc->Field(0), &field);
  TDocRange range;
  ASSERT_TRUE(doc->FieldIndex().GetFieldRange(field, range));
  EXPECT_EQ(range.Start.Offset, 2);
  EXPECT_EQ(range.Finish.Offset, 4);
}

// The format blocks inside removed content hold zero bytes that are no tags: a field in a
// paragraph behind one must still leave the field list.
TEST(TInsDelOperationTest, FieldsInWholeRemovedParagraphsLeaveTheFieldList) {
  TDocBuilder builder;
  auto doc = builder.Build("One\n{<f}Two{>f}\nThree\n");
  // From behind the O to behind the T of Three: paragraph 1 goes as a whole, with both marks, and
  // lies behind the first separator in the removed content.
  auto op = Removal(*doc, 0, 1, 2, 1);
  op->Execute();
  EXPECT_EQ(doc->FieldCount(), 0);
  op->Swap();
  EXPECT_EQ(doc->FieldCount(), 1);
}

TEST(TInsDelOperationTest, ContentWhoseSeparatorsDoNotMatchTheBreaksIsRefused) {
  TDocBuilder builder;
  auto doc = builder.Build("One\n");
  const auto before = Snapshot(builder.Pars(), *doc);
  auto op = Insertion(*doc, 0, 1, Fragment(builder.Pars(), {"A", "B"}), 2);
  EXPECT_THROW(op->Execute(), std::invalid_argument);
  // The mismatch has to be noticed before the first change, because a throw half way through would
  // leave the document in a state between the two.
  EXPECT_EQ(Snapshot(builder.Pars(), *doc), before);
}

TEST(TInsDelFieldOperationTest, MarksGoInAtTheirRanksAndTheFieldFollowsTheList) {
  TDocBuilder builder;
  auto doc = builder.Build("ab{<g}cd{>g}ef\n");
  auto owned = std::make_unique<TField>();
  TField& field = doc->AddField(std::move(owned));
  auto op = std::make_unique<TInsDelFieldOperation>(*doc, false, field);
  op->StartPar = 0;
  op->StartOffset = 2;
  // Offset 2 already holds the start mark of g and offset 4 its end mark, so an offset alone does
  // not settle the order. Rank 0 goes before the marks there and LastMarkRank behind them, which
  // puts f around g.
  op->StartRank = 0;
  op->EndPar = 0;
  op->EndOffset = 4;
  op->EndRank = LastMarkRank;
  op->Execute();
  const std::string f = std::to_string(field.TagRef());
  const std::string g = std::to_string(builder.Field("g").TagRef());
  EXPECT_EQ(Texts(builder, *doc)[0], "ab{<#" + f + "}{<#" + g + "}cd{>#" + g + "}{>#" + f + "}ef{par}");
  op->Swap();
  EXPECT_EQ(Texts(builder, *doc)[0], "ab{<#" + g + "}cd{>#" + g + "}ef{par}");
  EXPECT_EQ(doc->FieldCount(), 1);  // only g: the sub-operation owns f while its marks are out
  EXPECT_EQ(op->StartRank, 0);
  // Taking the marks out notes the ranks they really had, so LastMarkRank has become 1, behind the
  // one mark of g. The next Swap puts them back by these numbers.
  EXPECT_EQ(op->EndRank, 1);
  op->Swap();
  EXPECT_EQ(Texts(builder, *doc)[0], "ab{<#" + f + "}{<#" + g + "}cd{>#" + g + "}{>#" + f + "}ef{par}");
  EXPECT_EQ(doc->FieldCount(), 2);
}

TEST(TInsDelFieldOperationTest, OneMarkMovesWithoutTheField) {
  TDocBuilder builder;
  auto doc = builder.Build("ab{<g}cd{>g}ef\n");
  TField& g = builder.Field("g");
  auto op = std::make_unique<TInsDelFieldOperation>(*doc, true, g);
  // 2 selects the end mark alone. No start position is needed then, and the field stays in the
  // list because its start mark stays in the text.
  op->WhichMarks = 2;
  op->EndPar = 0;
  op->EndOffset = 4;
  op->Execute();
  EXPECT_EQ(Texts(builder, *doc)[0], "ab{<#" + std::to_string(g.TagRef()) + "}cdef{par}");
  EXPECT_EQ(doc->FieldCount(), 1);
  op->Swap();
  EXPECT_EQ(Texts(builder, *doc)[0],
            "ab{<#" + std::to_string(g.TagRef()) + "}cd{>#" + std::to_string(g.TagRef()) + "}ef{par}");
}

TEST(TFastReplaceTextOperationTest, ReplacesTextInPlaceAndSwapsBack) {
  TDocBuilder builder;
  auto doc = builder.Build("Page {b1}12{b0} of 34\n");
  // The offset counts characters and not the tag before 12: four letters and a space make 5. The
  // new text is as long as the old one, so nothing behind it moves.
  TFastReplaceTextOperation op(*doc, 0, 5, "99");
  op.Execute();
  EXPECT_EQ(Texts(builder, *doc)[0], "Page {b1}99{b0} of 34{par}");
  EXPECT_EQ(doc->Par(0).Plain(), PlainOf(doc->Par(0).Content()));
  EXPECT_EQ(op.Text, "12");
  op.Swap();
  EXPECT_EQ(Texts(builder, *doc)[0], "Page {b1}12{b0} of 34{par}");
}

TEST(TFastReplaceTextOperationTest, TurnsAParagraphEndIntoACellEndAndBack) {
  TDocBuilder builder;
  auto doc = builder.Build("Cell\n");
  // Offset 4 is the closing character behind the four letters. Execute exchanges the codes, so the
  // operation holds ParEnd afterwards, ready for Swap to write back.
  TFastReplaceTextOperation2 op(*doc, 0, 4, PlainCode::CellEnd);
  op.Execute();
  EXPECT_EQ(Texts(builder, *doc)[0], "Cell{cell}");
  EXPECT_EQ(doc->Par(0).Plain().Data()[4], PlainCode::CellEnd);
  EXPECT_EQ(op.Code, PlainCode::ParEnd);
  op.Swap();
  EXPECT_EQ(Texts(builder, *doc)[0], "Cell{par}");
}

}  // namespace
}  // namespace tessarin::test
