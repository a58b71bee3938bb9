/*
 * Checks how break paragraphs cut the main story into sections, and which section answers for a
 * paragraph, a note, a header, a page or a selection. The texts are built from short marks: {sect
 * A} ends both its paragraph and section A, and whatever follows the last break belongs to a final
 * section without a name. Sections carry derived values such as spans, page numbers and fitted
 * columns, so several tests set a field or a dirty flag, make the call that refreshes them, and
 * only then read the result. Continuous breaks add a second question: on whose pages a section
 * stands.
 */
#include "document/model/TSection.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "document/model/TDoc.h"
#include "support/DocBuilder.h"

namespace tessarin::test {
namespace {

// Turns sections into letters by their index in the document, so index 0 gives A and index 2 gives
// C. Sections are matched by address, and one that is not in the document adds nothing. The
// letters keep the order of the list passed in, which lets a test check order and duplicates as
// well as membership.
std::string Names(const std::vector<TSection*>& sections, const TDoc& doc) {
  std::string out;
  for (const TSection* section : sections)
    for (int32_t i = 0; i < doc.SectionCount(); ++i)
      if (&doc.Section(i) == section) out += char('A' + i);
  return out;
}

TEST(TSectionTest, PageAndNoteNumberFormatsConvert) {
  const struct {
    int32_t page, number;
  } pairs[] = {{PageNumberFormat::Decimal, NoteNumberFormat::Arabic},
               {PageNumberFormat::LowerLetters, NoteNumberFormat::LowerLetters},
               {PageNumberFormat::UpperLetters, NoteNumberFormat::UpperLetters},
               {PageNumberFormat::LowerRoman, NoteNumberFormat::LowerRoman},
               {PageNumberFormat::UpperRoman, NoteNumberFormat::UpperRoman}};
  for (const auto& p : pairs) {
    EXPECT_EQ(PageNumberFormatToNumberFormat(p.page), p.number) << "page format " << p.page;
    EXPECT_EQ(NumberFormatToPageNumberFormat(p.number), p.page) << "number format " << p.number;
  }
  // The conversion is not reversible for every value: Symbols has no page format of its own and
  // falls back to Decimal. In the other direction 7 falls back to Arabic.
  EXPECT_EQ(NumberFormatToPageNumberFormat(NoteNumberFormat::Symbols), PageNumberFormat::Decimal);
  EXPECT_EQ(PageNumberFormatToNumberFormat(7), NoteNumberFormat::Arabic);
}

TEST(TSectionTest, DefaultsAndAssignCopyTheFormatOnly) {
  TDoc doc(true);
  TSection& a = doc.Section(0);
  EXPECT_EQ(a.Format.SectionBreakKind, 1);
  EXPECT_EQ(a.Format.ColumnCount, 1);
  EXPECT_EQ(a.Format.EqualWidth, 1);
  EXPECT_EQ(a.Format.Spacing, 720);
  EXPECT_EQ(a.Format.LineBetween, 0);
  EXPECT_GT(a.PageParams.PageWidth, 0);
  EXPECT_EQ(a.PageNumberFormat, PageNumberFormat::Decimal);
  EXPECT_EQ(a.PageNumberStart, -1);
  EXPECT_EQ(a.Footnotes, (TNoteOptions{NotePosition::BottomOfPage, NoteNumberFormat::Arabic, 1, 0}));
  EXPECT_EQ(a.Endnotes, (TNoteOptions{NotePosition::EndOfDocument, NoteNumberFormat::LowerRoman, 1, 0}));

  // An inserted section does not get the defaults checked above: its column count and page number
  // start are 0 rather than 1 and -1. The reference to the first section is still used afterwards,
  // so inserting must not move existing sections in memory.
  TSection& b = doc.InsertSection(0);
  EXPECT_EQ(b.Format.ColumnCount, 0);
  EXPECT_EQ(b.PageNumberStart, 0);
  TField area;
  // Only the target's slot is filled, so the checks after Assign show both that the target keeps
  // its own header area and that nothing flows back to the source. Copying the slot would replace
  // it with the source's null.
  b.HeaderFooter[HeaderFooterSlot::OddHeader] = &area;
  a.Format.ColumnCount = 3;
  a.PageNumberFormat = PageNumberFormat::UpperRoman;
  a.Endnotes.StartNumber = 5;
  b.Assign(a);
  EXPECT_EQ(b.Format, a.Format);
  EXPECT_EQ(b.PageParams, a.PageParams);
  EXPECT_EQ(b.PageNumberFormat, PageNumberFormat::UpperRoman);
  EXPECT_EQ(b.Endnotes.StartNumber, 5);
  EXPECT_EQ(b.HeaderFooter[HeaderFooterSlot::OddHeader], &area);
  EXPECT_EQ(a.HeaderFooter[HeaderFooterSlot::OddHeader], nullptr);

  EXPECT_TRUE(IsHeaderSlot(HeaderFooterSlot::FirstHeader));
  EXPECT_FALSE(IsHeaderSlot(HeaderFooterSlot::OddFooter));
  EXPECT_EQ(HeaderFooterStyleId(HeaderFooterSlot::EvenHeader), 31);
  EXPECT_EQ(HeaderFooterStyleId(HeaderFooterSlot::FirstFooter), 32);
}

// Paragraphs 0 to 2 are the main story, and the section's span covers only those. The footnote and
// the header lie outside the span and still resolve to the section. The builder's fields exist
// only after Build, so the link from note text to reference is made afterwards.
TEST(TSectionTest, OneSectionHoldsTheWholeMainStory) {
  TDocBuilder builder;
  auto doc = builder.Build({"One{<r}{note}{>r}\nTwo\nThree\n", "{<t}{note} Note{par}{>t}", "", "Header\n"});
  builder.Field("t").Class = FieldClass::NoteText;
  builder.Field("t").NoteRef = &builder.Field("r");
  TSection& only = doc->SectionOfPar(1);
  EXPECT_EQ(only.FirstPar(), 0);
  EXPECT_EQ(only.LastPar(), 2);
  EXPECT_EQ(only.Index(), 0);
  EXPECT_EQ(&doc->SectionOfPar(doc->StoryFirstPar(Story::Footnotes)), &only);
  EXPECT_EQ(&doc->SectionOfPar(doc->StoryFirstPar(Story::HeadersFooters)), &only);
}

// The paragraphs are A1 (0), A2 (1), B1 (2), C1 (3), C2 (4) and the header (5). Two breaks make
// three sections, because the text behind the last break forms one too. The header paragraph
// belongs to no span and is expected in the last section.
TEST(TSectionTest, BreaksCutTheMainStoryIntoSections) {
  TDocBuilder builder;
  auto doc = builder.Build({"A1\nA2{sect A}B1{sect B}C1\nC2\n", "", "", "Header\n"});
  ASSERT_EQ(doc->SectionCount(), 3);
  EXPECT_EQ(&doc->Section(0), &builder.Section("A"));
  const struct {
    int32_t index, first, last;
  } spans[] = {{0, 0, 1}, {1, 2, 2}, {2, 3, 4}};
  doc->UpdateSections();
  for (const auto& s : spans) {
    const TSection& section = doc->Section(s.index);
    EXPECT_EQ(section.Index(), s.index);
    EXPECT_EQ(section.FirstPar(), s.first) << "section " << s.index;
    EXPECT_EQ(section.LastPar(), s.last) << "section " << s.index;
  }
  const int32_t expected[] = {0, 0, 1, 2, 2, 2};
  for (int32_t p = 0; p < 6; ++p)
    EXPECT_EQ(&doc->SectionOfPar(p), &doc->Section(expected[p])) << "paragraph " << p;
  EXPECT_FALSE(doc->HasState(DocState::SectionsDirty));

  // A paragraph put in front moves every span on.
  std::vector<TParPtr> pars;
  // With one more paragraph at the front, A covers 0 to 2, B only 3 and the last section 4 to 5.
  // A2, which was paragraph 1, is now asked for as paragraph 2.
  pars.push_back(builder.Pars().Par("New{par}"));
  doc->InsertPars(Story::Main, 0, std::move(pars));
  EXPECT_EQ(&doc->SectionOfPar(2), &builder.Section("A"));
  EXPECT_EQ(builder.Section("B").FirstPar(), 3);
  EXPECT_EQ(doc->Section(2).LastPar(), 5);
}

TEST(TSectionTest, BreaksNamingNoSectionOfTheDocumentEndNothing) {
  TDoc other(true);
  TDocBuilder builder;
  // The break carries the tag of a section that lives in another document. It still ends its
  // paragraph, giving paragraphs 0 to 2, but since no section here has that tag it ends no
  // section.
  auto doc = builder.Build("a{sect " + std::to_string(other.Section(0).TagRef()) + "}b\nc\n");
  TSection& orphan = doc->InsertSection(0);
  TSection& last = doc->Section(1);
  EXPECT_EQ(&doc->SectionOfPar(0), &last);
  EXPECT_EQ(last.FirstPar(), 0);
  EXPECT_EQ(last.LastPar(), 2);
  // A section without any break pointing to it has an empty span, expressed as a last paragraph
  // before the first. Code that loops from first to last then does nothing.
  EXPECT_LT(orphan.LastPar(), orphan.FirstPar());
}

// The break kind of a section governs the break at its own end. Making A continuous therefore puts
// B on A's pages, while C still starts a page of its own because B's break is unchanged.
TEST(TSectionTest, ContinuousBreaksShareTheirPages) {
  TDocBuilder builder;
  auto doc = builder.Build("A{sect A}B1\nB2{sect B}C\n");
  builder.Continuous("A");
  TSection& a = builder.Section("A");
  TSection& c = doc->Section(2);
  EXPECT_EQ(&doc->SectionOfPar(2), &builder.Section("B"));
  EXPECT_EQ(&doc->PageSectionOfPar(2), &a);
  EXPECT_EQ(&doc->PageSectionOfPar(3), &c);

  TDocRange range;
  MakeDocRange(1, 1, 2, 1, range);
  // The range lies wholly in B. Its start moves back to paragraph 0, where the group sharing A's
  // pages begins, and its finish stays at 2, the last paragraph of B. Both offsets still read 1.
  TDocRange group = doc->ExpandRangeToSectionGroup(range);
  EXPECT_EQ(group.Start.Par, 0);
  EXPECT_EQ(group.Start.Offset, 1);
  EXPECT_EQ(group.Finish.Par, 2);
  EXPECT_EQ(group.Finish.Offset, 1);

  // Now both breaks are continuous, so the walk back from C passes B and ends at A, and the group
  // grows to paragraph 3.
  builder.Continuous("B");
  EXPECT_EQ(&doc->PageSectionOfPar(3), &a);
  group = doc->ExpandRangeToSectionGroup(range);
  EXPECT_EQ(group.Finish.Par, 3);
  // The last section ends the group even when its own break kind says continuous.
  c.Format.SectionBreakKind = 0;
  EXPECT_EQ(doc->ExpandRangeToSectionGroup(range).Finish.Par, 3);
}

// Asked in document order with one hint, as pagination asks, the page sections are those of
// the walk back from every paragraph.
TEST(TSectionTest, PageSectionsAskedInOrderWithAHint) {
  TDocBuilder builder;
  auto doc = builder.Build("A{sect A}B{sect B}C{sect C}D{sect D}E{sect E}F\n");
  // A, C and D run on into the section behind them, while B and E do not. The groups are therefore
  // A with B, C with D and E, and F alone, which gives AACCCF for the six paragraphs.
  for (const char* name : {"A", "C", "D"}) builder.Continuous(name);
  // One hint has to live through the whole loop, since it carries what one call found over to the
  // next. The call without a hint gives the value to compare with.
  TDoc::TPageSectionHint hint;
  std::string pages;
  for (int32_t p = 0; p < doc->ParCount(); ++p) {
    TSection& hinted = doc->PageSectionOfPar(p, hint);
    EXPECT_EQ(&hinted, &doc->PageSectionOfPar(p)) << "paragraph " << p;
    pages += char('A' + hinted.Index());
  }
  EXPECT_EQ(pages, "AACCCF");
}

// Both references stand in paragraph 0, so in section A, while the note texts are paragraphs 2 and
// 3, outside the main story. A footnote follows its reference. For an endnote the position setting
// of the section holding the reference decides.
TEST(TSectionTest, NotesCountWhereTheirReferenceStands) {
  TDocBuilder builder;
  auto doc = builder.Build({"Intro{<f}{note}{>f}{<e}{note}{>e}{sect A}Body\n", "{<ft}{note} Foot{par}{>ft}",
                            "{<et}{note} End{par}{>et}", ""});
  for (const char* text : {"ft", "et"}) builder.Field(text).Class = FieldClass::NoteText;
  builder.Field("ft").NoteRef = &builder.Field("f");
  builder.Field("et").NoteRef = &builder.Field("e");
  TSection& a = builder.Section("A");
  TSection& last = doc->Section(1);
  const int32_t footnote = doc->StoryFirstPar(Story::Footnotes);
  const int32_t endnote = doc->StoryFirstPar(Story::Endnotes);

  EXPECT_EQ(&doc->SectionOfPar(footnote), &a);
  // Endnotes gathered at the end of the document belong to the last section.
  EXPECT_EQ(&doc->SectionOfPar(endnote), &last);
  a.Endnotes.Position = NotePosition::EndOfSection;
  EXPECT_EQ(&doc->SectionOfPar(endnote), &a);

  // Draft view overrides both rules: the notes go to the last section, even though A still asks
  // for endnotes at the end of the section.
  doc->View().InitViewMode(ViewModes::Draft);
  EXPECT_EQ(&doc->SectionOfPar(footnote), &last);
  EXPECT_EQ(&doc->SectionOfPar(endnote), &last);
}

TEST(TSectionTest, RangeReachesSectionEndAtTheBreak) {
  TDocBuilder builder;
  auto doc = builder.Build("A1\nA2{sect A}B\n");
  // The spans are brought up to date first, because the check below is handed only the section and
  // a range.
  doc->UpdateSections();
  const TSection& a = builder.Section("A");
  const struct {
    int32_t par, offset;
    bool reaches;
  } cases[] = {{1, 2, true}, {1, 1, false}, {0, 2, false}, {2, 0, true}, {1, 3, true}};
  for (const auto& c : cases) {
    TDocRange range;
    MakeDocRange(0, 0, c.par, c.offset, range);
    EXPECT_EQ(RangeReachesSectionEnd(a, range), c.reaches) << c.par << ":" << c.offset;
  }
}

// A selection reports one value per setting when its sections agree, and UndefValue when they
// differ. Each setting is merged on its own, so a differing line between columns leaves the column
// count readable. Without a selection the caret's section answers alone.
TEST(TSectionTest, SectionFormatOfASelectionMergesWhatDiffers) {
  TDocBuilder builder;
  auto doc = builder.Build("A{sect A}B{sect B}C\n");
  TSection& a = builder.Section("A");
  TSection& b = builder.Section("B");
  TSection& c = doc->Section(2);
  for (TSection* s : {&a, &b}) s->Format.ColumnCount = 2;
  c.Format.ColumnCount = 3;
  b.Format.LineBetween = 1;

  doc->Caret() = TDocPos{2, 0, 0, 0};
  EXPECT_EQ(doc->GetSectionFormat().ColumnCount, 3);

  doc->Selection().SetRange(0, 0, 1, 1);
  TColumnSettings merged = doc->GetSectionFormat();
  EXPECT_EQ(merged.ColumnCount, 2);
  EXPECT_EQ(merged.EqualWidth, 1);
  EXPECT_EQ(merged.LineBetween, UndefValue);

  doc->Selection().SetRange(0, 0, 2, 1);
  merged = doc->GetSectionFormat();
  EXPECT_EQ(merged.ColumnCount, UndefValue);
  EXPECT_EQ(merged.EqualWidth, 1);

  // Unequal columns differ in their widths.
  for (TSection* s : {&a, &b}) {
    s->Format.EqualWidth = 0;
    s->Format.LineBetween = 0;
    s->Format.Columns[0].Width = 3000;
  }
  // Both sections still have two columns and the same first width, so only the second width
  // differs. With unequal columns that is enough to make the merged column count UndefValue.
  b.Format.Columns[1].Width = 1000;
  doc->Selection().SetRange(0, 0, 1, 1);
  merged = doc->GetSectionFormat();
  EXPECT_EQ(merged.ColumnCount, UndefValue);
  EXPECT_EQ(merged.EqualWidth, 0);
  EXPECT_EQ(merged.LineBetween, 0);
}

TEST(TSectionTest, SectionsOfRangesAndFragments) {
  TDocBuilder builder;
  auto doc = builder.Build("A{sect A}B\nB{sect B}C\nC\n");
  TDocRange range;
  MakeDocRange(1, 0, 3, 1, range);
  // Paragraphs 1 to 3 touch B (1 and 2) and C (3), so a section reached by a single paragraph is
  // listed too.
  EXPECT_EQ(Names(doc->ListSectionsInRange(range), *doc), "BC");
  TCompoundFragment fragment;
  // The parts are given as C, A, C. The result AC shows that sections come in document order, that
  // one touched twice is listed once, and that B between the parts is left out.
  fragment.SetRange(4, 0, 4, 1);
  TDocRange first, inside;
  MakeDocRange(0, 0, 0, 1, first);
  MakeDocRange(3, 0, 4, 0, inside);
  fragment.Insert(1, first);
  fragment.Insert(2, inside);
  EXPECT_EQ(Names(doc->ListSectionsInFragment(fragment), *doc), "AC");
}

// Each row sets up a selection or caret and lists the scope codes offered, in order. Code 0 is
// offered in every row, and code 1 only for a caret inside the main text. The chosen scope ends as
// the first one offered in every row: 0 becomes 3 when the list is 3, 0, 1, although 0 is in it.
TEST(TSectionTest, ApplyToScopesFitTheSituation) {
  TDocBuilder builder;
  auto three = builder.Build({"A1\nA2{sect A}B{<r}{note}{>r}1\nB2{sect B}C1\nC2\n", "{<t}{note} Note{par}{>t}", "",
                              "{<h}Header{par}{>h}"});
  builder.Field("t").Class = FieldClass::NoteText;
  builder.Field("t").NoteRef = &builder.Field("r");
  // The header text is paragraph 7, behind the main story (0 to 5) and the note (6). Its field is
  // what marks the header as being edited.
  TField* area = &builder.Field("h");
  TDocBuilder oneBuilder;
  auto one = oneBuilder.Build("One\nTwo\nThree\n");

  const struct TScopeCase {
    const char* name;
    bool threeSections;
    std::vector<TDocRange> selection;  // none: the caret only
    TDocPos caret;
    bool headerEdited;
    int32_t dialogKind, chosen;
    std::vector<int32_t> scopes;
    int32_t chosenAfter;
  } cases[] = {
      {"caret at the very start", false, {}, {0, 0}, false, 1, 0, {0}, 0},
      {"caret at the very end", false, {}, {2, 5}, false, 1, 0, {0}, 0},
      {"caret inside", false, {}, {1, 1}, false, 1, 255, {0, 1}, 0},
      {"caret, several sections", true, {}, {1, 1}, false, 1, 0, {3, 0, 1}, 3},
      {"caret in a header area", true, {}, {1, 1}, true, 1, 3, {3, 0}, 3},
      {"part of one section", false, {{{0, 1}, {1, 2}}}, {0, 0}, false, 1, 0, {2, 0}, 2},
      {"the whole main story", false, {{{0, 0}, {2, 5}}}, {0, 0}, false, 1, 0, {0}, 0},
      {"inside one of several", true, {{{2, 0}, {3, 1}}}, {0, 0}, false, 1, 0, {2, 3, 0}, 2},
      {"across sections", true, {{{1, 0}, {4, 1}}}, {0, 0}, false, 2, 4, {4, 2, 0}, 4},
      {"across to the very end", true, {{{0, 0}, {5, 2}}}, {0, 0}, false, 2, 0, {4, 0}, 4},
      {"in a note", true, {{{6, 0}, {6, 2}}}, {0, 0}, false, 1, 0, {3, 0}, 3},
      {"header area edited", true, {{{7, 0}, {7, 2}}}, {0, 0}, true, 1, 0, {3, 0}, 3},
      {"multi-selection", true, {{{0, 0}, {0, 1}}, {{4, 0}, {4, 1}}}, {0, 0}, false, 1, 0, {4, 2, 0}, 4},
      {"multi-selection, other dialog", true, {{{0, 0}, {0, 1}}, {{4, 0}, {4, 1}}}, {0, 0}, false, 3, 0, {0}, 0},
      {"multi-selection with a note", true, {{{0, 0}, {0, 1}}, {{6, 0}, {6, 1}}}, {0, 0}, false, 2, 0, {0}, 0},
  };
  for (const TScopeCase& c : cases) {
    TDoc& doc = c.threeSections ? *three : *one;
    // The two documents are shared by all rows, so selection, caret and edited header are set
    // again each time, the header to null when unused. Otherwise a row would inherit the state of
    // the one before.
    doc.Selection().Clear();
    for (size_t i = 0; i < c.selection.size(); ++i) {
      if (i == 0) {
        // A cleared selection still has its range 0, which is overwritten; only further ranges are
        // inserted.
        doc.Selection().GetRange(0) = c.selection[0];
      } else {
        doc.Selection().Insert(int32_t(i), c.selection[i]);
      }
    }
    doc.Caret() = c.caret;
    doc.SetEditedHeaderFooter(c.headerEdited ? area : nullptr, 0);
    int32_t chosen = c.chosen;
    std::vector<int32_t> scopes;
    for (const auto& item : doc.ListApplyToScopes(c.dialogKind, chosen)) scopes.push_back(item.Scope);
    EXPECT_EQ(scopes, c.scopes) << c.name;
    EXPECT_EQ(chosen, c.chosenAfter) << c.name;
  }

  int32_t chosen = 0;
  one->Selection().Clear();
  one->Caret() = TDocPos{1, 1, 0, 0};
  const auto items = one->ListApplyToScopes(1, chosen);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].Text, "Whole document");
  EXPECT_EQ(items[1].Text, "This point forward");
}

// B's width of 30000 must not count, because A's continuous break puts B on A's pages. That leaves
// 12000 for A and 15000 for the last section. The pixel width of 1000 corresponds to 15 units per
// pixel.
TEST(TSectionTest, LargestPageCountsSectionsThatStartPages) {
  TDocBuilder builder;
  auto doc = builder.Build("A{sect A}B{sect B}C\n");
  builder.Continuous("A");
  builder.Section("A").PageParams.PageWidth = 12000;
  builder.Section("B").PageParams.PageWidth = 30000;  // on A's pages
  doc->Section(2).PageParams.PageWidth = 15000;
  doc->Section(2).PageParams.PageHeight = 20000;
  doc->UpdatePixelMetrics();
  // Marking the sections dirty shows that the calculation brings them up to date itself, since the
  // flag is clear afterwards.
  doc->SetState(DocState::SectionsDirty, true);
  doc->CalcLargestPageSize();
  const TPageMetrics& metrics = doc->View().PageMetrics();
  EXPECT_EQ(metrics.PageWidth, 15000);
  EXPECT_EQ(metrics.PageHeight, 20000);
  EXPECT_EQ(metrics.PageWidthPx, 1000);
  EXPECT_EQ(metrics.TextWidth, 15000 - doc->Section(2).PageParams.LeftMargin - doc->Section(2).PageParams.RightMargin);
  EXPECT_FALSE(doc->HasState(DocState::SectionsDirty));
}

TEST(TSectionTest, PageSpansWithoutLaidOutPages) {
  TDocBuilder builder;
  auto doc = builder.Build("A{sect A}B\n");
  doc->Section(1).FirstPageNumber = 4;
  // With a section given, only that one is updated, so the 4 set by hand in the other survives. A
  // section without pages reads as the largest integer for its first page and UndefValue for its
  // last; null reaches the second section as well.
  doc->UpdateSectionPageSpans(&builder.Section("A"));
  EXPECT_EQ(builder.Section("A").FirstPageNumber, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(builder.Section("A").LastPageNumber, UndefValue);
  EXPECT_EQ(doc->Section(1).FirstPageNumber, 4);
  doc->UpdateSectionPageSpans(nullptr);
  EXPECT_EQ(doc->Section(1).LastPageNumber, UndefValue);
  EXPECT_EQ(&doc->SectionOfPage(3), &builder.Section("A"));
}

// B stands on A's pages, so its columns must fill A's text width, not that of B's own margins. A
// gets wider side margins before the fitting so that its width is the one to meet.
TEST(TSectionTest, ColumnsFollowThePageOfTheirPageSection) {
  TDocBuilder builder;
  auto doc = builder.Build("A{sect A}B\n");
  builder.Continuous("A");
  TSection& a = builder.Section("A");
  TSection& b = doc->Section(1);
  a.PageParams.LeftMargin = 2000;
  a.PageParams.RightMargin = 2000;
  doc->UpdatePixelMetrics();
  b.Format.ColumnCount = 2;
  b.Format.EqualWidth = 0;
  // Widths and gap add up to 1000 + 500 + 1000 = 2500, less than the text width, so fitting has to
  // widen the columns.
  b.Format.Columns[0] = {0, 1000, 500, 0, 0};
  b.Format.Columns[1] = {0, 1000, 0, 0, 0};

  doc->SetState(DocState::ColumnsToFit, true);
  // Called for its side effect: asking for a paragraph's section carries out the pending column
  // fitting and clears the flag. The result is not needed.
  doc->SectionOfPar(0);
  EXPECT_FALSE(doc->HasState(DocState::ColumnsToFit));
  EXPECT_GT(b.Format.Columns[0].Width, 1000);
  EXPECT_EQ(b.Format.Columns[0].Width + b.Format.Columns[0].Spacing + b.Format.Columns[1].Width,
            a.PageParams.TextWidth);
  EXPECT_EQ(b.GetColumnBounds(1), GetColumnBounds(b.Format, a.PageParams, 1));
}

}  // namespace
}  // namespace tessarin::test
