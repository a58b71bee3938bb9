/*
 * Builds tables of contents in small in-memory documents and reads back what was written: story
 * text, paragraph styles, fields, bookmarks and tab stops. A test gets its document from Headings,
 * which turns a string of digits into paragraph styles, places the caret, and runs the generator
 * through Build, which wraps the call in the fixture's undo check. The generator works on
 * paragraph styles and on the built-in ids in the style sheet, so the style and tab managers must
 * exist before a document is made. Paragraph numbers in the expectations count the inserted table
 * paragraphs too.
 */
#include "document/editing/TableOfContents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditTestHelpers.h"
#include "document/io/LoadFakes.h"
#include "document/editing/Bookmarks.h"
#include "document/editing/Styles.h"
#include "document/editing/TFieldIndex.h"
#include "document/model/TFormatSubOperations.h"
#include "document/model/FieldInstructions.h"
#include "document/model/TDocSelection.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/TStyleManager.h"
#include "foundation/TTabManager.h"

namespace tessarin::test {
namespace {

// A change of the style sheet re-applies the changed styles through these services, which the
// program answers with the editing bodies.
class TTocStyleChanges final : public IFormatChangeServices {
public:
  // Registration lasts exactly as long as the object. The destructor clears the one global slot,
  // so a copy would unregister the services while the first object still counts on them; hence the
  // deleted copy operations.
  TTocStyleChanges() { SetFormatChangeServices(this); }
  ~TTocStyleChanges() override { SetFormatChangeServices(nullptr); }
  TTocStyleChanges(const TTocStyleChanges&) = delete;
  TTocStyleChanges& operator=(const TTocStyleChanges&) = delete;
  void SectionInfoChanged(TDoc&) override {}
  void StyleListChanged(TDoc&) override {}
  void ApplyStyle(TDoc& doc, const TDocRange& range, int32_t style, const TCharFormat& chars,
                  const TParFormat& pars) override {
    ApplyStyleChanges(doc, range, style, chars, pars);
  }
  // The qualifier is needed: inside this class the plain name finds the member itself, not the
  // free function that does the work.
  void UpdateStyleFromSelection(TDoc& doc, int32_t style) override { tessarin::UpdateStyleFromSelection(doc, style); }
};

// Gives a test its managers, its format change services and the helpers to build and inspect a
// table. The helpers look things up by paragraph number, so they must be called again after an
// edit that moves paragraphs.
class TableOfContentsTest : public TEditFixture {
protected:
  void SetUp() override {
    TEditFixture::SetUp();
    CreateStyleManager(0);
    CreateTabManager();
  }
  void TearDown() override {
    // Managers go in the reverse order of their creation, and before the base fixture is torn
    // down.
    FreeTabManager();
    FreeStyleManager();
    TEditFixture::TearDown();
  }

  // A sheet of Normal and Heading 1 to 4, the paragraphs styled by the digits: 0 Normal, n
  // Heading n.
  std::unique_ptr<TDoc> Headings(const std::string& text, const std::string& levels) {
    auto doc = Doc(text);
    TStyleList& sheet = doc->Styles();
    const TStyleList& defaults = StyleManager().DefaultStyles();
    // The sheet becomes a copy of the defaults cut down from the end to five styles, so index 0 is
    // Normal and index n is Heading n. It then holds no TOC styles, and those a table needs have
    // to be brought in by the generator.
    sheet.Assign(defaults);
    while (sheet.Count() > 5) sheet.DeleteStyle(sheet.Count() - 1);
    StyleManager().IdentifyBuiltInStyles(sheet);
    // A digit is used directly as a style index, so '2' gives index 2, Heading 2. Paragraphs
    // beyond the end of the string keep the style they were built with, and the string must not be
    // longer than the document.
    for (size_t p = 0; p < levels.size(); ++p) doc->Par(int32_t(p)).Format()[ParValue::Style] = levels[p] - '0';
    return doc;
  }

  // Returns the number of paragraphs the generator reports, the title included. The start value of
  // -1 can't be mistaken for the valid result 0. The table is still in the document afterwards, so
  // a test can inspect it or build again.
  int32_t Build(TDoc& doc, const TTocRequest& request = {}) {
    int32_t count = -1;
    EditAndCheckUndo(doc, [&] { count = BuildTableOfContents(doc, request); }, "table");
    return count;
  }

  static int32_t StyleId(TDoc& doc, int32_t par) {
    return doc.Styles().Style(doc.Par(par).Format()[ParValue::Style]).BuiltInId;
  }

  // The class-0 fields of the type whose start lies in the paragraph.
  static std::vector<TField*> FieldsIn(TDoc& doc, int32_t par, uint8_t type) {
    std::vector<TField*> found;
    for (TField* field : doc.FieldIndex().FieldList())
      if (field->Class == FieldClass::Field && field->Type == type && field->Range.Start.Par == par)
        found.push_back(field);
    return found;
  }

  // As a member it is constructed before SetUp and destroyed after TearDown, so style changes find
  // their services throughout the test.
  TTocStyleChanges StyleChanges;

  // Drops the upper half of every UTF-16 unit, which is enough for the ASCII names and
  // instructions compared here.
  static std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

  // Goes through the name list of the field index and compares as the bookmark code does, not
  // character by character. The result is null if no name matches.
  static TField* FindBookmark(TDoc& doc, const std::u16string& name) {
    for (const TBookmarkName& entry : doc.FieldIndex().BookmarkNames())
      if (SameBookmarkName(entry.Name, Narrow(name))) return entry.Field;
    return nullptr;
  }
};

TEST_F(TableOfContentsTest, ListsTheHeadingsBelowTheCaretWithLinksPageReferencesAndTabs) {
  auto doc = Headings("Above\nIntro\nFirst\nBody\nSecond{tab}part{line}x{note}\n\nDeep\nEnd\n", "10102140");
  // The caret stands in the middle of Intro. The table still goes in as whole paragraphs before
  // Intro, which is not split, and the heading Above is left out because it lies before the caret.
  doc->Caret() = TDocPos{1, 2, 0, 0};
  const int32_t stylesBefore = doc->Styles().Count();
  // Title, First and Second make 3. The empty Heading 1 and Deep, a Heading 4, give no entry.
  ASSERT_EQ(Build(*doc), 3);

  // In an entry the tab and the line break of the heading turn into spaces and the note mark is
  // dropped, while the heading itself keeps all three. The ? is the text of the page reference.
  EXPECT_EQ(StoryText(*doc, 0), (std::vector<std::string>{"Above|", "Table Of Contents|", "First{9}?|",
                                                          "Second part x{9}?|", "|", "Intro|", "First|", "Body|",
                                                          "Second{9}part{7}x{17}|", "|", "Deep|", "End|"}));
  EXPECT_EQ(StyleId(*doc, 1), BuiltInStyleId::TocTitle);
  EXPECT_EQ(StyleId(*doc, 2), BuiltInStyleId::Toc1);
  EXPECT_EQ(StyleId(*doc, 3), BuiltInStyleId::Toc1 + 1);
  EXPECT_EQ(StyleId(*doc, 4), BuiltInStyleId::Normal);
  EXPECT_EQ(StyleId(*doc, 5), BuiltInStyleId::Normal) << "the paragraph behind keeps its style";

  // One TOC field over the three paragraphs, with the bookmark of the same range.
  const std::vector<TField*> tables = FieldsIn(*doc, 1, FieldTypeCode::Toc);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0]->Instruction, BuildTocInstruction(TGenerateTOC_Options{}));
  // The field runs from the title in paragraph 1 to the last entry in 3; the empty paragraph 4
  // behind the table is outside it.
  EXPECT_EQ(tables[0]->Range.Finish.Par, 3);
  TField* tocMark = FindBookmark(*doc, u"_Table_Of_Contents");
  ASSERT_NE(tocMark, nullptr);
  EXPECT_TRUE(SameRange(tocMark->Range, tables[0]->Range));

  // Each entry links to a bookmark on its heading and refers to its page.
  const struct {
    // Four paragraphs went in above the headings, three of the table and one empty, so First moved
    // from 2 to 6 and Second from 4 to 8.
    int32_t entry, heading;
  } entries[] = {{2, 6}, {3, 8}};
  for (const auto& e : entries) {
    const std::vector<TField*> links = FieldsIn(*doc, e.entry, FieldTypeCode::Hyperlink);
    const std::vector<TField*> pages = FieldsIn(*doc, e.entry, FieldTypeCode::PageRef);
    ASSERT_EQ(links.size(), 1u) << e.entry;
    ASSERT_EQ(pages.size(), 1u) << e.entry;
    const std::string bookmark = ParseHyperlinkInstruction(links[0]->Instruction).Bookmark;
    EXPECT_EQ(Narrow(pages[0]->Instruction), "PAGEREF " + bookmark) << e.entry;
    TField* target = FindBookmark(*doc, std::u16string(bookmark.begin(), bookmark.end()));
    ASSERT_NE(target, nullptr) << bookmark;
    EXPECT_EQ(target->Range.Start.Par, e.heading) << bookmark;
    const int32_t tabs = doc->Par(e.entry).Format()[ParValue::TabTable];
    ASSERT_GE(tabs, 0);
    ASSERT_EQ(TabManager().Table(tabs).Count(), 1);
    const TTabStopInfo stop = UnpackTabStop(TabManager().Table(tabs).Tab(0));
    const TPageParams& page = doc->SectionOfPar(e.entry).PageParams;
    // The stop sits at the right edge of the text area, so it is the page width less both margins,
    // measured from the left margin.
    EXPECT_EQ(stop.Position, page.PageWidth - page.LeftMargin - page.RightMargin);
    EXPECT_EQ(stop.Kind, int32_t(TTabKind::Right));
    EXPECT_EQ(stop.Leader, 1);
  }
  doc->Undo(false);
  EXPECT_EQ(doc->Styles().Count(), stylesBefore) << "the imported TOC styles go with the undo";
}

TEST_F(TableOfContentsTest, OptionsShapeTheEntries) {
  const struct {
    const char* name;
    bool pageNum, rightAlign, title;
    std::vector<std::string> text;
  } cases[] = {
      {"numbers after a space", true, false, true, {"Table Of Contents|", "One ?|", "|", "One|"}},
      {"no numbers, no title", false, true, false, {"One|", "|", "One|"}},
  };
  for (const auto& c : cases) {
    auto doc = Headings("One\n", "1");
    TTocRequest request;
    request.Options.PageNum = c.pageNum;
    request.Options.RightAlign = c.rightAlign;
    request.Options.ShowTitle = c.title;
    Build(*doc, request);
    EXPECT_EQ(StoryText(*doc, 0), c.text) << c.name;
    // Without a title the first entry moves up to paragraph 0.
    const int32_t entry = c.title ? 1 : 0;
    EXPECT_EQ(FieldsIn(*doc, entry, FieldTypeCode::PageRef).size(), c.pageNum ? 1u : 0u) << c.name;
    const int32_t tabs = doc->Par(entry).Format()[ParValue::TabTable];
    // With no right-aligned number there must be no tab stop. No table, an undefined value and an
    // empty table all count as that.
    EXPECT_TRUE(tabs < 0 || tabs == UndefValue || TabManager().Table(tabs).Count() == 0) << c.name;
  }
}

TEST_F(TableOfContentsTest, EntriesAreCutAndReuseABookmarkInTheHeading) {
  const std::string longHeading(300, 'w');
  auto doc = Headings("Start\nA {<m}marked{>m} heading\n" + longHeading + "\n", "011");
  // The builder makes a plain field, so class and name are set by hand. The index has to be marked
  // dirty afterwards, or it could still answer from the field as it was before.
  Builder.Field("m").Class = FieldClass::Bookmark;
  Builder.Field("m").Instruction = u"Mine";
  doc->FieldIndex().MarkDirty();
  TTocRequest request;
  request.Options.ShowTitle = false;
  ASSERT_EQ(Build(*doc, request), 2);
  EXPECT_EQ(PlainText(*doc, 0), "A marked heading{9}?|");
  // The 300 characters are cut to 256; the tab and the page reference come after the cut and are
  // not counted in it.
  EXPECT_EQ(PlainText(*doc, 1), std::string(256, 'w') + "{9}?|");
  const std::vector<TField*> pages = FieldsIn(*doc, 0, FieldTypeCode::PageRef);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(Narrow(pages[0]->Instruction), "PAGEREF Mine");
}

TEST_F(TableOfContentsTest, RegeneratingReplacesTheTableInPlaceAndASecondTableLimitsTheSearch) {
  auto doc = Headings("One\nTwo\n", "11");
  TTocRequest request;
  request.Options.ShowTitle = false;
  ASSERT_EQ(Build(*doc, request), 2);
  // A second table further down, over the second heading only.
  doc->Caret() = TDocPos{4, 0, 0, 0};
  ASSERT_EQ(Build(*doc, request), 1);
  ASSERT_EQ(StoryText(*doc, 0),
            (std::vector<std::string>{"One{9}?|", "Two{9}?|", "|", "One|", "Two{9}?|", "|", "Two|"}));
  const int32_t bookmarks = int32_t(doc->FieldIndex().BookmarkNames().size());

  // The first table again, from inside it: the headings below it up to the second table.
  doc->Caret() = TDocPos{1, 0, 0, 0};
  // Two now stands below the second table, so the new first table lists One and loses a line.
  request.Regenerate = true;
  ASSERT_EQ(Build(*doc, request), 1);
  EXPECT_EQ(StoryText(*doc, 0), (std::vector<std::string>{"One{9}?|", "|", "One|", "Two{9}?|", "|", "Two|"}));
  EXPECT_EQ(int32_t(doc->FieldIndex().BookmarkNames().size()), bookmarks)
      << "the heading's bookmark and the table's name are reused";
  EXPECT_NE(FindBookmark(*doc, u"_Table_Of_Contents"), nullptr);
  EXPECT_NE(FindBookmark(*doc, u"_Table_Of_Contents_2"), nullptr);
}

TEST_F(TableOfContentsTest, WithoutHeadingsNothingIsWrittenAndAnOldTableGoes) {
  auto doc = Headings("Text\n\nMore\n", "010");
  EXPECT_EQ(Build(*doc), 0) << "an empty heading is skipped";
  EXPECT_EQ(StoryText(*doc, 0), (std::vector<std::string>{"Text|", "|", "More|"}));

  doc->Par(0).Format()[ParValue::Style] = 1;
  TTocRequest request;
  request.Options.ShowTitle = false;
  ASSERT_EQ(Build(*doc, request), 1);
  doc->Par(2).Format()[ParValue::Style] = 0;  // the heading is body text now
  // Regenerate keeps its default here. The caret inside the old table is enough for that table to
  // be removed, even though there is nothing to put in its place.
  doc->Caret() = TDocPos{0, 0, 0, 0};
  EXPECT_EQ(Build(*doc, request), 0);
  EXPECT_TRUE(FieldsIn(*doc, 0, FieldTypeCode::Toc).empty());
}

// A template's TOC styles replace the document's; the levels neither has are derived from the
// level above, 240 twips further in, and without any source from the first style's indent. A
// chosen template that is not there gives nothing, quietly: no other template's styles replace
// the document's own.
TEST_F(TableOfContentsTest, TocStylesComeFromTheChosenTemplateAndMissingLevelsStepIn) {
  TDoc model(true);
  TStyleList& modelSheet = model.Styles();
  const auto addStyle = [](TStyleList& sheet, const std::string& name, auto&& fill) {
    auto style = sheet.NewStyle();
    style->Name = name;
    fill(*style);
    return sheet.Add(std::move(style));
  };
  addStyle(modelSheet, "Normal", [](TStyle&) {});
  // The model has a title and TOC 1 but no TOC 2 or 3, so these two must be derived: 720 + 240 =
  // 960 and 960 + 240 = 1200.
  addStyle(modelSheet, "TOC Title", [](TStyle& s) { s.CharFormat[CharValue::Size] = 32; });
  addStyle(modelSheet, "TOC 1", [](TStyle& s) {
    s.CharFormat[CharValue::Bold] = 1;
    s.ParFormat[ParValue::LeftIndent] = 720;
  });
  StyleManager().IdentifyBuiltInStyles(modelSheet);
  TFakeLoadHost host;
  host.Named["Reports.tmf"] = &model;
  host.StandIn = &model;
  DocLoadServices().Host = &host;
  // A failed ASSERT leaves the test early, so the host is taken out by a destructor. Declared
  // after the host, this object goes first and no pointer to a dead host remains.
  struct TUninstall {
    ~TUninstall() { DocLoadServices().Host = nullptr; }
  } uninstall;

  const struct {
    const char* name;
    std::string templateName;
    bool ownToc1;
    int32_t normalIndent;
    int32_t titleSize, bold;
    std::vector<int32_t> indents;  // TOC 1 to TOC 3
  } cases[] = {
      {"template", "Reports.tmf", true, 0, 32, 1, {720, 960, 1200}},
      {"built-in", "", false, 120, 24, UndefValue, {120, 360, 600}},
      {"missing template", "Gone.tmf", true, 0, 24, UndefValue, {100, 340, 580}},
  };
  for (const auto& c : cases) {
    auto doc = Headings("One\nTwo\nThree\n", "123");
    doc->Styles().Style(0).ParFormat[ParValue::LeftIndent] = c.normalIndent;
    if (c.ownToc1) {
      // The document's own TOC 1 at 100 loses to the template's 720 in the first case, and is the
      // source of 340 and 580 in the last.
      addStyle(doc->Styles(), "TOC 1", [](TStyle& s) { s.ParFormat[ParValue::LeftIndent] = 100; });
      StyleManager().IdentifyBuiltInStyles(doc->Styles());
    }
    TTocRequest request;
    request.Options.Template = c.templateName;
    ASSERT_EQ(Build(*doc, request), 4) << c.name;
    EXPECT_EQ(StoryText(*doc, 0), (std::vector<std::string>{"Table Of Contents|", "One{9}?|", "Two{9}?|",
                                                            "Three{9}?|", "|", "One|", "Two|", "Three|"}))
        << c.name;
    EXPECT_EQ(StyleId(*doc, 0), BuiltInStyleId::TocTitle) << c.name;
    const TStyle& title = doc->Styles().Style(doc->Styles().IndexOfBuiltIn(BuiltInStyleId::TocTitle));
    EXPECT_EQ(title.CharFormat[CharValue::Size], c.titleSize) << c.name;
    for (int32_t level = 1; level <= 3; ++level) {
      EXPECT_EQ(StyleId(*doc, level), BuiltInStyleId::Toc1 + level - 1) << c.name << " level " << level;
      const int32_t at = doc->Styles().IndexOfBuiltIn(BuiltInStyleId::Toc1 + level - 1);
      ASSERT_GE(at, 0) << c.name << " level " << level;
      const TStyle& style = doc->Styles().Style(at);
      // Derived levels take over the character format as well: in the template case TOC 2 and 3
      // are bold although the model defines neither.
      EXPECT_EQ(style.CharFormat[CharValue::Bold], c.bold) << c.name << " level " << level;
      EXPECT_EQ(style.ParFormat[ParValue::LeftIndent], c.indents[size_t(level - 1)]) << c.name << " level " << level;
      // The indent must have reached the paragraph's own format too, not just the style in the
      // sheet.
      EXPECT_EQ(doc->Par(level).Format()[ParValue::LeftIndent], c.indents[size_t(level - 1)])
          << c.name << " level " << level;
    }
  }
  EXPECT_TRUE(host.StandInsGiven.empty());
}

}  // namespace
}  // namespace tessarin::test
