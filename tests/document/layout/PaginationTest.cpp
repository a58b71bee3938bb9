/*
 * Lays out small documents and compares the resulting pages with short strings such as "0.0 0.1 |
 * 1.0", meaning paragraph.line with pages split by bars. A test builds its text first, then sets
 * page sizes and paragraph values, which reach only the sections and paragraphs that exist by
 * then, and calls Paginate last. Headers, footers and notes are fields of the built document that
 * the test classifies and links by hand. Services installed globally, such as the header fields or
 * the paragraph services, are taken out again by the test or by TearDown, because they point to
 * objects that live no longer than the test. Two table tests need no document: they check the
 * visible pages of a window and the cutting of update rectangles.
 */
#include "document/layout/Pagination.h"

#include <gtest/gtest.h>

#include <limits>

#include "document/layout/HeaderFooterFields.h"
#include "document/layout/LayoutUpdate.h"
#include "document/layout/PageArrangement.h"
#include "document/layout/PaginationFixture.h"
#include "document/layout/PlaceParagraphs.h"
#include "document/layout/ViewMetrics.h"
#include "foundation/GuiMetrics.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TStyleManager.h"

namespace tessarin::test {
namespace {

TEST_F(TPaginationTest, BreaksPagesAtTheBottomLine) {
  TDoc& doc = Build(Lines(4) + Lines(4) + Lines(4));
  SetPages(doc, 5);
  // With widow control off, paragraphs may split anywhere, so the 12 lines simply fill pages of 5,
  // 5 and 2.
  SetAll(doc, ParValue::WidowControl, 0);
  Paginate(doc, 0, All);
  EXPECT_EQ(Pages(doc), "0.0 0.1 0.2 0.3 1.0 | 1.1 1.2 1.3 2.0 2.1 | 2.2 2.3");
  EXPECT_TRUE(doc.HasState(DocState::PaginationComplete));
  EXPECT_EQ(doc.FinalPageCount(), 3);
}

TEST_F(TPaginationTest, PaginatesOnlyAsFarAsAsked) {
  TDoc& doc = Build(Lines(4) + Lines(4) + Lines(4) + Lines(4));
  SetPages(doc, 4);
  // Asking for one page leaves two in the document, with paragraph 3 not yet placed and the state
  // not complete. PaginateToParagraph then carries on until that paragraph is laid out. Widow
  // control needs no setting, as paragraphs of four lines fill the pages exactly.
  Paginate(doc, 0, 1);
  EXPECT_EQ(doc.PageCount(), 2);
  EXPECT_FALSE(doc.HasState(DocState::PaginationComplete));
  EXPECT_FALSE(doc.Par(3).IsPlaced());
  PaginateToParagraph(doc, 3);
  EXPECT_TRUE(IsParagraphLaidOut(doc, 3));
  EXPECT_EQ(Pages(doc), "0.0 0.1 0.2 0.3 | 1.0 1.1 1.2 1.3 | 2.0 2.1 2.2 2.3 | 3.0 3.1 3.2 3.3");
}

// Rows of pages 1000 pixels high, a row every 1100 pixels, the first row's top at 0; with the
// two-page zoom the first slot stays empty.
TEST(VisiblePagesTest, FirstLastAndCurrentPageOfTheWindow) {
  const auto arrange = [](int32_t perRow, bool twoPage) {
    TPageArrangement a;
    a.PagesPerRow = perRow;
    const int32_t rows = 4;
    for (int32_t r = 0; r < rows; ++r) a.RowTops.push_back(r * 1100);
    // Starting at slot 1 makes the page index one less than the slot: with two per row, page 0 is
    // alone in row 0 and pages 1 and 2 share row 1.
    for (int32_t slot = twoPage ? 1 : 0; slot < rows * perRow; ++slot) {
      const int32_t r = slot / perRow;
      const int32_t k = slot % perRow;
      // A page begins 10 pixels below its row's top and is 1000 high, so page 1 of a single column
      // covers 1110 to 2110.
      a.PageRects.push_back({k * 900, r * 1100 + 10, k * 900 + 800, r * 1100 + 1010});
    }
    return a;
  };
  // Worked cases: the window 1000 to 1600 shows 10 pixels of page 0 and 490 of page 1, so page 1
  // is current. The window 50 to 2200 cuts the top off page 0 but holds all of page 1; row 2
  // starts at 2200, which no longer counts as visible. A scroll position past the end gives the
  // last page for all three answers.
  const struct {
    const char* name;
    int32_t perRow;
    bool twoPage;
    int32_t scroll, height;
    int32_t first, last, current;
  } cases[] = {
      {"inside the first page", 1, false, 0, 600, 0, 0, 0},
      {"a row top counts as its row", 1, false, 1100, 600, 1, 1, 1},
      {"two pages show, the nearer is current", 1, false, 1000, 600, 0, 1, 1},
      {"a page wholly in the window is current", 1, false, 50, 2150, 0, 1, 1},
      {"beyond the last row", 1, false, 9000, 600, 3, 3, 3},
      {"two per row", 2, false, 1200, 500, 2, 3, 2},
      {"two-page zoom: the first row holds one page", 2, true, 0, 500, 0, 0, 0},
      {"two-page zoom: later rows start one page earlier", 2, true, 1200, 500, 1, 2, 1},
  };
  for (const auto& c : cases) {
    const TPageArrangement a = arrange(c.perRow, c.twoPage);
    const TVisibleWindow window{c.scroll, c.height, c.twoPage};
    EXPECT_EQ(GetFirstVisiblePage(a, window), c.first) << c.name;
    EXPECT_EQ(GetLastVisiblePage(a, window), c.last) << c.name;
    EXPECT_EQ(GetCurrentPage(a, window), c.current) << c.name;
  }
}

// Widows and orphans, keep with next and keep lines together, each as the pages they give.
TEST_F(TPaginationTest, KeepsLinesAsTheParagraphRulesSay) {
  // The widow setting goes to both paragraphs, keepNext to paragraph 0 and keepTogether to
  // paragraph 1.
  struct TCase {
    const char* name;
    int32_t first, second;  // lines of the two paragraphs
    int32_t pageLines;
    int32_t widow, keepNext, keepTogether;  // of paragraph 0 (widow for both)
    const char* pages;
  };
  // Pages hold four lines. In "orphan moves" only 1.0 would fit under paragraph 0, so the whole
  // paragraph goes on. In "widow takes two lines" 1.3 would stand alone on the second page, so 1.2
  // goes with it. "keep lines together" leaves two lines of the first page empty. A chain is
  // content once the first line of its follower is on the same page.
  const TCase cases[] = {
      {"plain", 3, 4, 4, 0, 0, 0, "0.0 0.1 0.2 1.0 | 1.1 1.2 1.3"},
      {"orphan moves", 3, 4, 4, 1, 0, 0, "0.0 0.1 0.2 | 1.0 1.1 1.2 1.3"},
      {"widow takes two lines", 1, 4, 4, 1, 0, 0, "0.0 1.0 1.1 | 1.2 1.3"},
      {"chain whose follower starts on the page", 3, 4, 4, 0, 1, 0, "0.0 0.1 0.2 1.0 | 1.1 1.2 1.3"},
      {"keep lines together", 2, 4, 4, 0, 0, 1, "0.0 0.1 | 1.0 1.1 1.2 1.3"},
  };
  for (const TCase& c : cases) {
    TDoc& doc = Build(Lines(c.first) + Lines(c.second));
    SetPages(doc, c.pageLines);
    SetAll(doc, ParValue::WidowControl, c.widow);
    doc.Par(0).Format()[ParValue::KeepWithNext] = c.keepNext;
    doc.Par(1).Format()[ParValue::KeepTogether] = c.keepTogether;
    Paginate(doc, 0, All);
    EXPECT_EQ(Pages(doc), c.pages) << c.name;
  }
}

TEST_F(TPaginationTest, HeadingKeptWithNextMovesFromThePageBottomButNotFromItsTop) {
  // A heading of one line after three lines of text, and no room for the next line.
  TDoc& doc = Build(Lines(3) + Lines(1) + Lines(4));
  SetPages(doc, 4);
  // Widow control is off, so keep with next alone moves the heading: it would fit as the fourth
  // line, but 2.0 would then start the next page.
  SetAll(doc, ParValue::WidowControl, 0);
  doc.Par(1).Format()[ParValue::KeepWithNext] = 1;
  Paginate(doc, 0, All);
  EXPECT_EQ(Pages(doc), "0.0 0.1 0.2 | 1.0 2.0 2.1 2.2 | 2.3");

  // A chain longer than the page stays where it starts at the top of a page.
  TDoc& top = Build(Lines(2) + Lines(2) + Lines(2) + Lines(2));
  SetPages(top, 4);
  SetAll(top, ParValue::WidowControl, 0);
  // Paragraphs 0 to 2 are tied to their followers, which makes a chain of eight lines for a page
  // of four. It starts at the top of a page, so moving it would gain nothing, and the break falls
  // inside it after 1.1.
  for (int32_t p = 0; p < 3; ++p) top.Par(p).Format()[ParValue::KeepWithNext] = 1;
  Paginate(top, 0, All);
  EXPECT_EQ(Pages(top), "0.0 0.1 1.0 1.1 | 2.0 2.1 3.0 3.1");
}

TEST_F(TPaginationTest, BalancesAContinuousTwoColumnSection) {
  TDoc& doc = Build(Lines(3) + Lines(2) + "wwwwwwwwww{sect A}" + Lines(2));
  SetAll(doc, ParValue::WidowControl, 0);
  // Set by hand instead of with SetPages, because the text is 2880 wide here. Two columns without
  // spacing are 1440 each, so a ten-letter word still fills a column line, while the two words of
  // paragraph 3 share one line across the full width.
  for (int32_t i = 0; i < doc.SectionCount(); ++i) {
    TPageParams& p = doc.Section(i).PageParams;
    p.LeftMargin = p.RightMargin = 1800;
    p.TopMargin = p.BottomMargin = 1440;
    p.PageWidth = 1800 * 2 + 2880;
    p.TextWidth = 2880;
    p.PageHeight = 1440 * 2 + 10 * LineTwips;
  }
  TSection& a = FBuilder.Section("A");
  FBuilder.Continuous("A");
  a.Format.ColumnCount = 2;
  a.Format.EqualWidth = 1;
  a.Format.Spacing = 0;
  Paginate(doc, 0, All);
  ASSERT_EQ(doc.PageCount(), 1);
  // Section A has six lines, 3 + 2 + 1, which balance to three in each column: paragraph 0 on the
  // left, paragraphs 1 and 2 on the right.
  EXPECT_EQ(Pages(doc), "0.0 0.1 0.2 1.0 1.1 2.0 3.0");
  TPage& page = doc.Page(0);
  // The page's children are one box per section part, and the children of such a box are its
  // columns.
  const TBox* first = page.Children.at(0);
  ASSERT_EQ(first->Children.size(), 2u);
  const TLine* left = first->Children[0]->FindLastLine(StorySet::Main);
  const TLine* right = first->Children[1]->FindLastLine(StorySet::Main);
  EXPECT_EQ(left->Par->Index(), 0);
  EXPECT_EQ(right->Par->Index(), 2);
  EXPECT_EQ(left->Y, right->Y) << "both columns end at the same height";
  const TBox* second = page.Children.at(1);
  EXPECT_EQ(second->Top, first->Bottom) << "the next section goes on below the columns";
  // All six lines would fit into the first column of this ten-line page, so a height below four
  // lines shows that they were shared out.
  EXPECT_LT(first->Height(), 4 * LineTwips);
}

TEST_F(TPaginationTest, EvenPageBreakLeavesABlankPage) {
  // The new section must begin on an even page, counting from 1. Six lines take pages 1 and 2, so
  // page 3 stays blank and the text goes on at page 4. Eleven lines take three pages, and page 4
  // follows without a blank one.
  const struct {
    int32_t lines;  // of the section before the break
    const char* pages;
  } cases[] = {
      {6, "0.0 0.1 0.2 0.3 0.4 | 0.5 | - | 1.0"},
      {11, "0.0 0.1 0.2 0.3 0.4 | 0.5 0.6 0.7 0.8 0.9 | 0.10 | 1.0"},
  };
  for (const auto& c : cases) {
    std::string first = Lines(c.lines);
    // Drops the paragraph end, so that the section break ends the paragraph itself and the text
    // after it is paragraph 1.
    first.pop_back();
    TDoc& doc = Build(first + "{sect A}" + Lines(1));
    SetPages(doc, 5);
    SetAll(doc, ParValue::WidowControl, 0);
    // A section is named after the break that ends it, and its break kind decides where the
    // section after it starts.
    FBuilder.Section("A").Format.SectionBreakKind = 2;
    Paginate(doc, 0, All);
    EXPECT_EQ(Pages(doc), c.pages) << c.lines;
    for (int32_t i = 0; i < doc.PageCount(); ++i)
      if (doc.Page(i).GetLines(StorySet::Main).empty()) {
        EXPECT_EQ(doc.Page(i).HeaderObject, nullptr) << "a blank page shows no header";
        EXPECT_TRUE(doc.Page(i).Children.empty());
      }
  }
}

TEST_F(TPaginationTest, SectionsKnowTheirPagesOnceLaidOut) {
  std::string first = Lines(6);
  first.pop_back();
  TDoc& doc = Build(first + "{sect A}" + Lines(1));
  SetPages(doc, 5);
  SetAll(doc, ParValue::WidowControl, 0);
  FBuilder.Section("A").Format.SectionBreakKind = 2;
  EXPECT_EQ(&doc.SectionOfPage(0), &doc.Section(0)) << "without pages, the first section";
  Paginate(doc, 0, All);
  ASSERT_EQ(Pages(doc), "0.0 0.1 0.2 0.3 0.4 | 0.5 | - | 1.0");
  EXPECT_EQ(&doc.SectionOfPage(0), &doc.Section(0));
  EXPECT_EQ(&doc.SectionOfPage(3), &doc.Section(1));
  EXPECT_EQ(&doc.SectionOfPage(99), &doc.Section(1)) << "an index past the end means the last page";
  // The spans hold page indexes from 0. The blank page 2 belongs to neither: the first section
  // ends at 1 and the second begins at 3.
  doc.UpdateSectionPageSpans(nullptr);
  EXPECT_EQ(doc.Section(0).FirstPageNumber, 0);
  EXPECT_EQ(doc.Section(0).LastPageNumber, 1);
  EXPECT_EQ(doc.Section(1).FirstPageNumber, 3);
  EXPECT_EQ(doc.Section(1).LastPageNumber, 3);
}

TEST_F(TPaginationTest, HeaderSlotsFollowFirstPageAndOddEvenSettings) {
  TStoryTexts stories;
  stories.Main = Lines(12);
  stories.HeadersFooters = "{<h}Odd{par}{>h}{<e}Even{par}{>e}{<f}First{par}{>f}";
  auto owned = FBuilder.Build(stories);
  TDoc& doc = *owned;
  SetPages(doc, 4);
  SetAll(doc, ParValue::WidowControl, 0);
  // The fields of a built text have to be marked as header or footer areas before they are put
  // into a section's slots.
  for (const char* name : {"h", "e", "f"}) FBuilder.Field(name).Class = FieldClass::HeaderFooter;
  TSection& section = doc.Section(0);
  section.HeaderFooter[HeaderFooterSlot::OddHeader] = &FBuilder.Field("h");
  section.HeaderFooter[HeaderFooterSlot::EvenHeader] = &FBuilder.Field("e");
  section.HeaderFooter[HeaderFooterSlot::FirstHeader] = &FBuilder.Field("f");
  const struct {
    uint8_t firstPage, oddEven;
    // Page index 0 counts as odd, so with odd and even headers alone the pages show h, e, h. The
    // first-page header takes precedence over the odd one on page 0 and leaves the other pages as
    // they were.
    const char* headers;
  } cases[] = {{0, 0, "hhh"}, {1, 0, "fhh"}, {0, 1, "heh"}, {1, 1, "feh"}};
  // The same document is paginated again from page 0 for each case, so a header left over from the
  // case before would show in the string.
  for (const auto& c : cases) {
    section.PageParams.DifferentFirstPage = c.firstPage;
    section.PageParams.DifferentOddEven = c.oddEven;
    Paginate(doc, 0, All);
    ASSERT_EQ(doc.PageCount(), 3);
    std::string headers;
    for (int32_t i = 0; i < 3; ++i) {
      const TField* header = doc.Page(i).HeaderObject;
      headers += header == &FBuilder.Field("h") ? 'h' : header == &FBuilder.Field("e") ? 'e' : header ? 'f' : '-';
    }
    EXPECT_EQ(headers, c.headers) << int(c.firstPage) << int(c.oddEven);
  }
  // After the layout a page keeps the area's rectangle and, in HeaderObject, the field it shows,
  // but none of the area's boxes.
  const TBox* area = doc.Page(1).HeaderArea;
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->Top, 720) << "the header distance";
  EXPECT_TRUE(area->Children.empty()) << "only the rectangle stays";
}

// A header or footer taller than the page must not stop the text: the text keeps the middle
// third of the room between the margins, so that every page takes some of it.
TEST_F(TPaginationTest, AHeaderOrFooterTallerThanThePageLeavesTheTextRoom) {
  TStoryTexts stories;
  stories.Main = Lines(4);
  stories.HeadersFooters = "{<h}Head{par}{>h}";
  auto owned = FBuilder.Build(stories);
  TDoc& doc = *owned;
  SetPages(doc, 4);
  Paginate(doc, 0, All);
  TPage& page = doc.Page(0);
  TBox header;
  TBox footer;
  const int32_t top = page.InsetTop;
  const int32_t bottom = page.Bottom - page.InsetBottom;
  // The limits are clamped separately: a header reaching past the page can push the text's top
  // down by at most one third of the room, and a footer can push its bottom up by as much. With
  // both too tall, the middle third remains.
  const int32_t third = (bottom - top) / 3;
  const struct {
    int32_t headerBottom, footerTop, textTop, textBottom;
  } cases[] = {{top + 10, bottom - 10, top + 10, bottom - 10},  // ordinary areas push the text in
               {bottom + 5000, bottom, top + third, bottom},    // a header past the page
               {top, top - 5000, top, bottom - third},          // a footer past the page
               {bottom + 5000, top - 5000, top + third, bottom - third}};
  for (const auto& c : cases) {
    header.Bottom = c.headerBottom;
    footer.Top = c.footerTop;
    page.HeaderArea = &header;
    page.FooterArea = &footer;
    EXPECT_EQ(page.TextTopLimit(), c.textTop) << c.headerBottom;
    EXPECT_EQ(page.TextBottomLimit(), c.textBottom) << c.footerTop;
  }
  // The two boxes are locals and die before the document does, so the page must let go of them
  // first.
  page.HeaderArea = page.FooterArea = nullptr;
}

TEST_F(TPaginationTest, SectionWithoutHeaderShowsTheOneBefore) {
  TStoryTexts stories;
  std::string first = Lines(4);
  first.pop_back();
  stories.Main = first + "{sect A}" + Lines(4);
  stories.HeadersFooters = "{<h}Head{par}{>h}";
  auto owned = FBuilder.Build(stories);
  TDoc& doc = *owned;
  SetPages(doc, 4);
  FBuilder.Field("h").Class = FieldClass::HeaderFooter;
  FBuilder.Section("A").HeaderFooter[HeaderFooterSlot::OddHeader] = &FBuilder.Field("h");
  // This kind starts the next section on a new page, which gives one page per section. The second
  // section has no header of its own, so its page shows what A set.
  FBuilder.Section("A").Format.SectionBreakKind = 1;
  Paginate(doc, 0, All);
  ASSERT_EQ(doc.PageCount(), 2);
  EXPECT_EQ(doc.Page(0).HeaderObject, &FBuilder.Field("h"));
  EXPECT_EQ(doc.Page(1).HeaderObject, &FBuilder.Field("h")) << "inherited by the section after";
}

// Pagination remembers from page to page which area each section inherits and where each
// page's section began; the answers stay those of a walk back from every page.
TEST_F(TPaginationTest, AreasAreInheritedAlongManySections) {
  TStoryTexts stories;
  const auto section = [this](const char* name) {
    std::string text = Lines(4) + Lines(4);
    text.pop_back();
    return text + "{sect " + name + "}";
  };
  // Five sections of eight lines take two pages each and the closing four lines one more, eleven
  // in all.
  stories.Main = section("A") + section("B") + section("C") + section("D") + section("E") + Lines(4);
  stories.HeadersFooters = "{<h1}One{par}{>h1}{<h2}Two{par}{>h2}{<f1}Foot{par}{>f1}";
  auto owned = FBuilder.Build(stories);
  TDoc& doc = *owned;
  SetPages(doc, 4);
  for (const char* area : {"h1", "h2", "f1"}) FBuilder.Field(area).Class = FieldClass::HeaderFooter;
  // Continuous("B") below changes the break of B again, so it has to come after this loop.
  for (const char* name : {"A", "B", "C", "D", "E"}) FBuilder.Section(name).Format.SectionBreakKind = 1;
  FBuilder.Section("A").HeaderFooter[HeaderFooterSlot::OddHeader] = &FBuilder.Field("h1");
  FBuilder.Section("B").HeaderFooter[HeaderFooterSlot::OddFooter] = &FBuilder.Field("f1");
  FBuilder.Section("D").HeaderFooter[HeaderFooterSlot::OddHeader] = &FBuilder.Field("h2");
  // B's break is continuous: C's pages count as B's.
  FBuilder.Continuous("B");
  Paginate(doc, 0, All);
  std::string areas;
  for (int32_t i = 0; i < doc.PageCount(); ++i) {
    const TField* header = doc.Page(i).HeaderObject;
    const TField* footer = doc.Page(i).FooterObject;
    if (i) areas += ' ';
    areas += header == &FBuilder.Field("h1") ? "1" : header == &FBuilder.Field("h2") ? "2" : "-";
    areas += footer == &FBuilder.Field("f1") ? "f" : "-";
  }
  // A sets header 1 for pages 0 and 1, B adds the footer from page 2 on, and D replaces the header
  // from page 6 on while the footer is still inherited from B. C, E and the last section set
  // nothing and show what came before.
  EXPECT_EQ(areas, "1- 1- 1f 1f 1f 1f 2f 2f 2f 2f 2f") << Pages(doc);
}

// Every update of an area's fields for a page rewrites the area's first character.
class TOverwritingFields final : public IHeaderFooterFields {
public:
  int32_t Updates = 0;
  // Counts its calls and changes both the tagged content and the plain text, so that the two stay
  // in step. The area must have text behind its tags.
  void UpdateFieldsForPage(TDoc& doc, TField&, TDocRange& range) override {
    ++Updates;
    TPar& par = doc.Par(range.Start.Par);
    uint8_t* content = par.Content().Data();
    // A zero byte opens a tag of TagSize bytes, so whole tags are skipped until the first letter.
    int32_t i = 0;
    while (content[i] == 0) i += TagSize;  // the tags in front of the text
    content[i] = 'X';
    par.Plain().Data()[0] = 'X';
  }
};

TEST_F(TPaginationTest, EditedHeaderKeepsItsContentWhileThePagesAreLaidOut) {
  TStoryTexts stories;
  stories.Main = Lines(8);
  stories.HeadersFooters = "{<h}Head{par}{>h}";
  auto owned = FBuilder.Build(stories);
  TDoc& doc = *owned;
  SetPages(doc, 4);
  SetAll(doc, ParValue::WidowControl, 0);
  TField& header = FBuilder.Field("h");
  header.Class = FieldClass::HeaderFooter;
  doc.Section(0).HeaderFooter[HeaderFooterSlot::OddHeader] = &header;
  TOverwritingFields fields;
  SetHeaderFooterFields(&fields);
  // Marks the header as being edited on page 1. Laying out the two pages writes X into it twice,
  // yet the layout has to give back the text being edited and leave the editing state and the
  // field index as they were.
  doc.SetEditedHeaderFooter(&header, 1);
  const int32_t area = doc.StoryFirstPar(Story::HeadersFooters);
  Paginate(doc, 0, All);
  // Taken out before the checks, as a failing ASSERT leaves the function and the global pointer
  // would outlive the local object.
  SetHeaderFooterFields(nullptr);
  ASSERT_EQ(doc.PageCount(), 2);
  EXPECT_EQ(fields.Updates, 2) << "each page updates the area's fields";
  EXPECT_EQ(doc.Par(area).Plain().Data()[0], 'H') << "the edited text comes back";
  EXPECT_EQ(doc.EditedHeaderFooter(), &header);
  EXPECT_EQ(doc.EditedHeaderFooterPage(), 1);
  EXPECT_FALSE(doc.FieldIndex().IsDirty());

  // The same run without an edited area: now nothing is restored and X stays.
  doc.SetEditedHeaderFooter(nullptr, 0);
  SetHeaderFooterFields(&fields);
  Paginate(doc, 0, All);
  SetHeaderFooterFields(nullptr);
  EXPECT_EQ(doc.Par(area).Plain().Data()[0], 'X') << "an area not being edited keeps the page's results";
}

TEST_F(TPaginationTest, DraftStripsAreAsWideAsTheDraftTextArea) {
  TDoc& doc = Build(Lines(3));
  SetPages(doc, 4);
  doc.View().InitViewMode(ViewModes::Draft);
  EXPECT_EQ(doc.ViewHost().DraftLeftMargin(), DraftMarginPixels);
  Paginate(doc, 0, All);
  ASSERT_EQ(doc.PageCount(), 1);
  const TDraftTextArea area = GetDraftTextArea(doc);
  // The margin is a pixel constant that is scaled for the user interface and turned into twips
  // without the zoom, so the strip does not depend on the zoom factor.
  EXPECT_EQ(area.Left, doc.View().PixelsToTwipsUnzoomed(ScaleUI(DraftMarginPixels)));
  EXPECT_EQ(area.Width, 1440);
  const TPage& page = doc.Page(0);
  EXPECT_EQ(page.Width(), 2 * area.Left + area.Width);
  const TBox* column = page.Children.at(0)->Children.at(0);
  EXPECT_EQ(column->InsetLeft, area.Left);
  EXPECT_EQ(column->InsetRight, area.Left);
  EXPECT_EQ(Pages(doc), "0.0 0.1 0.2") << "the text column keeps its width";

  // The width follows the page width less the margins: 5040 - 3600 = 1440 before and 6480 - 3600 =
  // 2880 now. The pages are dropped first, so that Paginate lays them out with the new setup.
  doc.Section(0).PageParams.PageWidth += 1440;
  doc.ResetPages();
  Paginate(doc, 0, All);
  EXPECT_EQ(GetDraftTextArea(doc).Width, 2880) << "a page setup change reaches the Draft text area";
  EXPECT_EQ(doc.Page(0).Width(), 2 * area.Left + 2880);
}

// Damaged input can list a section that no break ends; a continuous one of them makes the next
// section's pages take its page setup, so it has no paragraph of its own to find its first page.
TEST_F(TPaginationTest, APageSectionWithoutParagraphsFindsItsFirstPage) {
  const struct {
    uint8_t firstPage;
    const char* headers;
  } cases[] = {{0, "hh"}, {1, "fh"}};
  for (const auto& c : cases) {
    TStoryTexts stories;
    stories.Main = Lines(3) + Lines(3);
    stories.HeadersFooters = "{<h}Odd{par}{>h}{<f}First{par}{>f}";
    auto owned = FBuilder.Build(stories);
    TDoc& doc = *owned;
    for (const char* name : {"h", "f"}) FBuilder.Field(name).Class = FieldClass::HeaderFooter;
    // Inserted in front, so the section that holds the text becomes Section(1). It is added before
    // SetPages, which gives it the same page size.
    TSection& orphan = doc.InsertSection(0);
    orphan.SetDefaults();
    orphan.Format.SectionBreakKind = 0;
    SetPages(doc, 4);
    SetAll(doc, ParValue::WidowControl, 0);
    // Only the section without paragraphs asks for a different first page. An f on page 0
    // therefore shows that the pages use its setup and that its first page was found.
    orphan.PageParams.DifferentFirstPage = c.firstPage;
    // Both sections get the same two areas, so the result depends on the first-page setting and
    // not on whose slots are read.
    for (TSection* section : {&orphan, &doc.Section(1)}) {
      section->HeaderFooter[HeaderFooterSlot::OddHeader] = &FBuilder.Field("h");
      section->HeaderFooter[HeaderFooterSlot::FirstHeader] = &FBuilder.Field("f");
    }
    ASSERT_NO_THROW(Paginate(doc, 0, All)) << int(c.firstPage);
    EXPECT_EQ(Pages(doc), "0.0 0.1 0.2 1.0 | 1.1 1.2") << int(c.firstPage);
    std::string headers;
    for (int32_t i = 0; i < doc.PageCount(); ++i) {
      const TField* header = doc.Page(i).HeaderObject;
      headers += header == &FBuilder.Field("h") ? 'h' : header == &FBuilder.Field("f") ? 'f' : '-';
    }
    EXPECT_EQ(headers, c.headers) << int(c.firstPage);
  }
}

TEST_F(TPaginationTest, CompleteSetupResetsThePagesAndPlacesTheCaret) {
  CreateOptionsHolder();
  // CompleteSetup runs here with the options, the styles and a layout update installed. They are
  // put back in reverse order before the final checks.
  CreateStyleManager(0);
  TLayoutUpdate layout(nullptr);
  ILayoutUpdate* previous = InstallLayoutUpdate(layout);
  TDoc& doc = Build(Lines(4) + Lines(4) + Lines(4) + Lines(4) + Lines(4) + Lines(4));
  SetPages(doc, 4);
  SetAll(doc, ParValue::WidowControl, 0);
  Paginate(doc, 0, All);
  ASSERT_EQ(doc.PageCount(), 6);
  // Character 3 of paragraph 1 lies in the first line of the second page. CompleteSetup must work
  // out the page and line itself and may stop long before the six pages laid out above.
  doc.Caret() = TDocPos{1, 3, 0, 0};
  doc.CompleteSetup();
  SetLayoutUpdate(previous);
  FreeStyleManager();
  FreeOptionsHolder();
  EXPECT_EQ(doc.PageCount(), 3) << "laid out again from the start, only as far as the caret needs";
  EXPECT_FALSE(doc.HasState(DocState::PaginationComplete));
  EXPECT_EQ(doc.Caret().Page, 1);
  EXPECT_EQ(doc.Caret().Line, 0);
}

TEST(TUpdateRegionTest, RectanglesAreCutToTheClipAndWidenedForTheHighlightFrame) {
  const TRect clip{0, 0, 100, 80};
  const struct {
    const char* name;
    TRect rect;
    bool widen;
    bool kept;
    TRect result;
  } cases[] = {
      {"inside", {10, 10, 20, 20}, false, true, {10, 10, 20, 20}},
      {"cut", {-5, 70, 30, 90}, false, true, {0, 70, 30, 80}},
      {"widened after the cut", {90, 10, 120, 20}, true, true, {88, 8, 102, 22}},
      {"outside", {110, 10, 120, 20}, true, false, {}},
  };
  for (const auto& c : cases) {
    TRect rect = c.rect;
    EXPECT_EQ(UpdateRegionRect(rect, clip, c.widen), c.kept) << c.name;
    // The contents of a refused rectangle are not specified, so they are not compared.
    if (c.kept) {
      EXPECT_EQ(rect, c.result) << c.name;
    }
  }
}

// Note marks are the plain numbers.
class TNumberMarks final : public IParServices {
public:
  // Must point to the current document before the object is installed, as ParAt reads through it.
  TDoc* Doc = nullptr;
  TPar* ParAt(const TPar&, int32_t index) override { return &Doc->Par(index); }
  TField* NoteTextFieldAt(const TPar&) override { return nullptr; }
  std::string NoteMarkText(const TPar&, const TField&, int32_t number) override { return std::to_string(number); }
  TListLevelInfo ListLevelOf(const TPar&) override { return {}; }
  int32_t SpellGeneration() override { return 0; }
};

// Adds automatic footnotes to the pagination tests: BuildWithNotes makes a whole document of them,
// while LinkNote joins one pair in a text the test built itself. Both point FMarks at the document
// in FDoc and install it, so they must run again after each new build and before Paginate.
class TFootnotePaginationTest : public TPaginationTest {
protected:
  void TearDown() override {
    // Uninstalled first, because FMarks refers to the document and goes away with the test object.
    SetParServices(nullptr);
    TPaginationTest::TearDown();
  }

  // Main text of four lines, then one line per reference; one note paragraph per reference.
  TDoc& BuildWithNotes(int32_t notes, const std::string& between = "") {
    TStoryTexts stories;
    stories.Main = Lines(4);
    for (int32_t k = 1; k <= notes; ++k) {
      const std::string n = std::to_string(k);
      // Paragraph 0 has the four lines. With text in between, as Lines(4) gives, the reference
      // lines are paragraphs 2, 4 and so on; without it they are 1, 2 and so on.
      stories.Main += between + "wwwwwwwwww{<r" + n + "}{note}{>r" + n + "}\n";
      stories.Footnotes += "{<t" + n + "}{note} Note{par}{>t" + n + "}";
    }
    FDoc = FBuilder.Build(stories);
    for (int32_t k = 1; k <= notes; ++k) {
      TField& reference = FBuilder.Field("r" + std::to_string(k));
      TField& text = FBuilder.Field("t" + std::to_string(k));
      reference.Class = FieldClass::NoteReference;
      reference.Flags = FieldFlags::AutoNumbered;
      // The link is needed in both directions: from the reference to its note text and, below,
      // from the note text back to its reference.
      reference.NoteText = &text;
      text.Class = FieldClass::NoteText;
      text.NoteRef = &reference;
    }
    SetAll(*FDoc, ParValue::WidowControl, 0);
    FMarks.Doc = FDoc.get();
    SetParServices(&FMarks);
    return *FDoc;
  }

  // The fields "r1" and "t1" of the built document become an automatic reference and its note.
  void LinkNote() {
    TField& reference = FBuilder.Field("r1");
    reference.Class = FieldClass::NoteReference;
    reference.Flags = FieldFlags::AutoNumbered;
    reference.NoteText = &FBuilder.Field("t1");
    FBuilder.Field("t1").Class = FieldClass::NoteText;
    FBuilder.Field("t1").NoteRef = &reference;
    FMarks.Doc = FDoc.get();
    SetParServices(&FMarks);
  }

  TNumberMarks FMarks;
};

TEST_F(TFootnotePaginationTest, LineMovesWithItsNoteWhenTheNoteDoesNotFit) {
  const struct {
    int32_t pageLines;
    const char* pages;
    int32_t notePage;
  } cases[] = {{8, "0.0 0.1 0.2 0.3 1.0", 0}, {5, "0.0 0.1 0.2 0.3 | 1.0", 1}};
  for (const auto& c : cases) {
    TDoc& doc = BuildWithNotes(1);
    SetPages(doc, c.pageLines);
    Paginate(doc, 0, All);
    EXPECT_EQ(Pages(doc), c.pages) << c.pageLines;
    const TPage& page = doc.Page(c.notePage);
    EXPECT_EQ(page.GetLines(StorySet::Footnotes).size(), 1u) << c.pageLines;
    const TBox* column = page.Children.front()->Children.front();
    // The note area is the last child of the column, below the main text.
    const TBox* notes = column->Children.back();
    EXPECT_EQ(notes->Story, Story::Footnotes);
    EXPECT_EQ(notes->Bottom, column->Height()) << "the note area ends at the column's bottom";
    EXPECT_EQ(notes->InsetTop, 270) << "room for the separator";
  }
}

// A last line that fits only without its space after stays at the page's bottom, but not above
// the page's notes: the space after is what keeps it off the note separator.
TEST_F(TFootnotePaginationTest, ALastLineGoesWithoutItsSpaceAfterOnlyAtThePagesBottom) {
  const struct {
    bool Note;
    int32_t TextHeight;
    const char* Pages;
  } cases[] = {{false, 800, "0.0 1.0 1.1"}, {true, 1320, "0.0 1.0 | 1.1"}};
  for (const auto& c : cases) {
    TStoryTexts stories;
    stories.Main = c.Note ? "wwwwwwwwww{<r1}{note}{>r1}\n" : "wwwwwwwwww\n";
    stories.Main += Lines(2);
    if (c.Note) stories.Footnotes = "{<t1}{note} Note{par}{>t1}";
    FDoc = FBuilder.Build(stories);
    TDoc& doc = *FDoc;
    if (c.Note) LinkNote();
    SetPages(doc, 10);
    // Replaces the height SetPages chose, as the heights needed here are not whole numbers of
    // lines.
    doc.Section(0).PageParams.PageHeight = 1440 * 2 + c.TextHeight;
    SetAll(doc, ParValue::WidowControl, 0);
    doc.Par(1).Format()[ParValue::SpaceAfter] = 200;
    Paginate(doc, 0, All);
    EXPECT_EQ(Pages(doc), c.Pages) << (c.Note ? "with a note" : "without notes");
  }
}

TEST_F(TFootnotePaginationTest, NumbersRestartOnEveryPage) {
  TDoc& doc = BuildWithNotes(2, Lines(4));
  SetPages(doc, 7);
  doc.Section(0).Footnotes.Restart = NoteRestart::EachPage;
  doc.Section(0).Footnotes.StartNumber = 1;
  Paginate(doc, 0, All);
  ASSERT_GE(doc.PageCount(), 2);
  EXPECT_EQ(FBuilder.Field("r1").Number, 1);
  EXPECT_EQ(FBuilder.Field("r2").Number, 1);
  // The restart is only tested if the references are on different pages. With pages of seven
  // lines, paragraph 2 comes on the second page and paragraph 4 on the third.
  EXPECT_NE(PageOfParagraph(doc, 2), PageOfParagraph(doc, 4));

  // The number is stored in the reference field by the layout, so the setting takes effect with
  // the next run.
  doc.Section(0).Footnotes.Restart = NoteRestart::Continuous;
  Paginate(doc, 0, All);
  EXPECT_EQ(FBuilder.Field("r2").Number, 2);
}

TEST_F(TFootnotePaginationTest, ContinuousSectionWithFootnotesOnThePageEndsThePage) {
  for (const bool withNote : {false, true}) {
    TStoryTexts stories;
    stories.Main = withNote ? "wwwww{<r1}{note}{>r1}{sect A}" : "wwwww{sect A}";
    stories.Main += Lines(1);
    if (withNote) stories.Footnotes = "{<t1}{note} Note{par}{>t1}";
    FDoc = FBuilder.Build(stories);
    TDoc& doc = *FDoc;
    if (withNote) LinkNote();
    SetPages(doc, 10);
    FBuilder.Continuous("A");
    TSection& a = FBuilder.Section("A");
    a.Footnotes.Position = NotePosition::BottomOfPage;
    Paginate(doc, 0, All);
    // The break is continuous in both cases. Without a note the next section goes on below; with a
    // note at the bottom of the page nothing may follow, and the section records that in
    // FootnotesEndPage.
    EXPECT_EQ(Pages(doc), withNote ? "0.0 | 1.0" : "0.0 1.0") << withNote;
    EXPECT_EQ(a.FootnotesEndPage, withNote);
  }
}


// Laying out lines again on a later page (pagination resuming before them) moves them: the earlier
// page must not keep them, or it would keep them unplaced once the later page is freed and
// pointing at freed lines once they are given back.
TEST_F(TPaginationTest, LinesLaidOutAgainLeaveTheirEarlierBox) {
  TDoc& doc = Build(Lines(4) + Lines(1));
  SetPages(doc, 4);
  SetAll(doc, ParValue::WidowControl, 0);
  Paginate(doc, 0, All);
  ASSERT_EQ(Pages(doc), "0.0 0.1 0.2 0.3 | 1.0");
  TBox* area = doc.Par(1).Lines()[0]->Box->FindColumnBox()->GetNoteArea(Story::Main);
  TDocRange range;
  MakeDocPos(0, 0, range.Start);
  MakeDocPos(0, doc.Par(0).Length(), range.Finish);
  LayoutBox(*area, range);
  EXPECT_EQ(Pages(doc), "0.3 | 1.0 0.0 0.1 0.2");
  FreePagesFrom(doc, 1);
  for (TLine* line : doc.Page(0).GetLines(StorySet::Main)) {
    ASSERT_NE(line->Box, nullptr);
    EXPECT_EQ(line->Box->Lines[size_t(line->IndexInBox)], line);
  }
  EXPECT_EQ(Pages(doc), "0.3");
}

}  // namespace
}  // namespace tessarin::test
