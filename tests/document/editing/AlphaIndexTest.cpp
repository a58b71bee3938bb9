/*
 * Builds alphabetical indexes into small documents and checks their paragraphs, styles, formats,
 * tab stops and sections. The fixture writes a document with one empty field per entry, turns
 * these fields into index entries and collects them with their page numbers, so no layout is
 * needed to know the pages. Build then runs the edit at the caret, in front of the second
 * paragraph, and Lines reads the result back as style id and text. The style and tab managers are
 * global and have to exist before a document is made.
 */
#include "document/editing/AlphaIndex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditTestHelpers.h"
#include "document/editing/TableQueries.h"
#include "document/model/TSection.h"
#include "support/TableBuilder.h"
#include "document/editing/Styles.h"
#include "document/editing/TFieldIndex.h"
#include "document/editing/TableOfContents.h"
#include "document/model/TFormatSubOperations.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/TStyleManager.h"
#include "foundation/TTabManager.h"

namespace tessarin::test {
namespace {

// Stands in for the program's format services while a test runs. It registers itself on
// construction and clears the registration on destruction, so a copy that died early would take
// the service away from the others; hence no copying. ApplyStyle does the real change, while the
// two notifications have nobody to tell.
class TIndexStyleChanges final : public IFormatChangeServices {
public:
  TIndexStyleChanges() { SetFormatChangeServices(this); }
  ~TIndexStyleChanges() override { SetFormatChangeServices(nullptr); }
  TIndexStyleChanges(const TIndexStyleChanges&) = delete;
  TIndexStyleChanges& operator=(const TIndexStyleChanges&) = delete;
  void SectionInfoChanged(TDoc&) override {}
  void StyleListChanged(TDoc&) override {}
  void ApplyStyle(TDoc& doc, const TDocRange& range, int32_t style, const TCharFormat& chars,
                  const TParFormat& pars) override {
    ApplyStyleChanges(doc, range, style, chars, pars);
  }
  // The qualified name is needed: inside the class the plain one finds this method, which would
  // call itself without end.
  void UpdateStyleFromSelection(TDoc& doc, int32_t style) override { tessarin::UpdateStyleFromSelection(doc, style); }
};

// Page counts from 0, while the index prints it from 1: page 2 shows as 3.
struct TEntry {
  std::u16string Instruction;
  int32_t Page;
};

class AlphaIndexTest : public TEditFixture {
protected:
  // The managers come after the base set-up and go in reverse order before its tear-down.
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

  // A paragraph of empty XE fields, one per entry, then the paragraph the index goes into.
  std::unique_ptr<TDoc> WithEntries(const std::vector<TEntry>& entries) {
    std::string text;
    for (size_t i = 0; i < entries.size(); ++i) text += "{<x" + std::to_string(i) + "}{>x" + std::to_string(i) + "}";
    auto doc = Doc(text + "Words\nHere\n");
    // The default styles are cut back to the first one, from the end so that no remaining index
    // shifts. The index styles the tests expect, such as 10 and 33, therefore have to be brought
    // in by the build.
    doc->Styles().Assign(StyleManager().DefaultStyles());
    while (doc->Styles().Count() > 1) doc->Styles().DeleteStyle(doc->Styles().Count() - 1);
    StyleManager().IdentifyBuiltInStyles(doc->Styles());
    for (size_t i = 0; i < entries.size(); ++i) {
      TField& field = Builder.Field("x" + std::to_string(i));
      field.Class = FieldClass::Field;
      field.Type = FieldTypeCode::IndexEntry;
      field.Instruction = entries[i].Instruction;
      // Pages only grows here and keeps plain pointers to the fields, so a test that makes a
      // second document has to clear it first.
      Pages.push_back({&field, entries[i].Page});
    }
    // The fields got their class, type and instruction directly, so the field index has to be told
    // to read them again.
    doc->FieldIndex().MarkDirty();
    doc->Caret() = TDocPos{1, 0, 0, 0};
    return doc;
  }

  int32_t Build(TDoc& doc, const std::u16string& instruction) {
    int32_t count = 0;
    EditAndCheckUndo(doc, [&] { count = BuildIndex(doc, instruction, Pages); }, "index");
    return count;
  }

  // The index's paragraphs as "style id: text".
  static std::vector<std::string> Lines(TDoc& doc, int32_t first, int32_t count) {
    std::vector<std::string> lines;
    for (int32_t p = first; p < first + count; ++p) {
      const int32_t id = doc.Styles().Style(doc.Par(p).Format()[ParValue::Style]).BuiltInId;
      std::string text = PlainText(doc, p);
      // Drops the sign for the paragraph mark that PlainText puts at the end.
      text.pop_back();
      lines.push_back(std::to_string(id) + ": " + text);
    }
    return lines;
  }

  static TCharFormat LookAt(TDoc& doc, int32_t par, int32_t offset) { return CharFormatAtOffset(doc.Par(par), offset); }

  std::vector<TIndexEntryPage> Pages;
  TIndexStyleChanges StyleChanges;
};

// Entries are ordered without regard to case, and texts that differ only in case stay apart, the
// capital first. Pages 2, 2 and 4 of the small apple merge into 3 and 5. Cherry has no entry of
// its own, so it gets a line without a page, and its sub-entries follow one style id higher,
// sorted among themselves.
TEST_F(AlphaIndexTest, EntriesSortByLevelsCaseAndMergeTheirPages) {
  auto doc = WithEntries({{uR"(XE "apple")", 2},
                          {uR"(XE "Apple")", 0},
                          {uR"(XE "banana" \b)", 1},
                          {uR"(XE "apple")", 2},
                          {uR"(XE "apple")", 4},
                          {uR"(XE "Cherry:red")", 3},
                          {uR"(XE "Cherry:dark")", 5}});
  ASSERT_EQ(Build(*doc, u"INDEX"), 6);
  EXPECT_EQ(Lines(*doc, 1, 7), (std::vector<std::string>{"10: Apple, 1", "10: apple, 3, 5", "10: banana, 2",
                                                         "10: Cherry", "11: dark, 6", "11: red, 4", "0: Here"}));
  EXPECT_EQ(LookAt(*doc, 3, 8)[CharValue::Bold], 1) << "a bold entry's page";
  EXPECT_NE(LookAt(*doc, 3, 0)[CharValue::Bold], 1);
  std::vector<TField*> indexes;
  for (TField* field : doc->FieldIndex().FieldList())
    if (field->Type == FieldTypeCode::Index) indexes.push_back(field);
  ASSERT_EQ(indexes.size(), 1u);
  EXPECT_EQ(indexes[0]->Range.Start.Par, 1);
  EXPECT_EQ(indexes[0]->Range.Finish.Par, 6);

  // Built again from inside, the index replaces itself.
  doc->Caret() = TDocPos{3, 2, 0, 0};
  ASSERT_EQ(Build(*doc, u"INDEX"), 6);
  // Words, the six index paragraphs and Here; an index nested in the old one would give more.
  EXPECT_EQ(doc->StoryCount(Story::Main), 8);
}

// A cross-reference takes the place of the page when there is none, as for Juice, and otherwise
// follows it after a full stop, as for Tea. A missing bookmark does not stop the build: its entry
// stays in the sorted list with the error where the pages would be.
TEST_F(AlphaIndexTest, CrossReferencesFollowThePagesAndABrokenBookmarkIsReportedInPlace) {
  auto doc = WithEntries({{uR"(XE "Tea" \t "See Coffee")", 0},
                          {uR"(XE "Tea")", 2},
                          {uR"(XE "Juice" \t "See also Water")", 0},
                          {uR"(XE "Gone" \r "missing")", 6}});
  ASSERT_EQ(Build(*doc, uR"(INDEX \z 1033)"), 3);
  EXPECT_EQ(Lines(*doc, 1, 3),
            (std::vector<std::string>{"10: Gone, Error: invalid bookmark \"missing\" in entry on page 7!",
                                      "10: Juice, See also Water", "10: Tea, 3. See Coffee"}));
  EXPECT_EQ(LookAt(*doc, 1, 7)[CharValue::Bold], 1);
  EXPECT_EQ(LookAt(*doc, 1, 7)[CharValue::FontColor], 0xC0);
  EXPECT_EQ(LookAt(*doc, 3, 10)[CharValue::Italic], 1) << "\"See\" in italic";
  EXPECT_NE(LookAt(*doc, 3, 13)[CharValue::Italic], 1) << "the space after it upright";
}

// Run-in puts sub-entries behind their main entry, parted by semicolons. When the main entry has
// no pages of its own, a colon leads to the first sub-entry. In the French case each sub-entry
// keeps its own paragraph and repeats the main text before a spaced colon.
TEST_F(AlphaIndexTest, RunInGroupsSubEntriesByLanguage) {
  const struct {
    const char* name;
    std::u16string instruction;
    std::vector<TEntry> entries;
    std::vector<std::string> lines;
  } cases[] = {
      {"English main entry with its own pages",
       uR"(INDEX \r \z 1033)",
       {{uR"(XE "Main")", 0}, {uR"(XE "Main:Sub")", 1}, {uR"(XE "Main:Two")", 2}},
       {"10: Main, 1; Sub, 2; Two, 3"}},
      {"French main entry stands alone",
       uR"(INDEX \r \z 1036)",
       {{uR"(XE "Main")", 0}, {uR"(XE "Main:Sub")", 1}},
       {"10: Main, 1", "10: Main : Sub, 2"}},
      {"group opened by a sub-entry",
       uR"(INDEX \r \z 1033)",
       {{uR"(XE "Main:A")", 0}, {uR"(XE "Main:B")", 1}},
       {"10: Main: A, 1; B, 2"}},
  };
  for (const auto& c : cases) {
    // The entries of the round before belong to another document and must not reach this index.
    Pages.clear();
    auto doc = WithEntries(c.entries);
    const int32_t count = Build(*doc, c.instruction);
    EXPECT_EQ(Lines(*doc, 1, count), c.lines) << c.name;
  }
}

// The accented capital falls under the heading E and sorts behind eel, so three entries need only
// two headings and the count is 2 + 3 = 5.
TEST_F(AlphaIndexTest, HeadingLettersTabsAndTheEmptyIndex) {
  auto doc = WithEntries({{u"XE \"\u00C9mile\"", 0}, {uR"(XE "apple")", 1}, {uR"(XE "eel")", 2}});
  // The quotes after the e switch hold a real tab character, which shows as {9} in the lines
  // below; an editor that turns tabs into spaces would break the test.
  ASSERT_EQ(Build(*doc, uR"(INDEX \h \e "	" \y3)"), 5);
  EXPECT_EQ(Lines(*doc, 1, 5), (std::vector<std::string>{"33: A", "10: apple{9}2", "33: E", "10: eel{9}3",
                                                         "10: \xC9mile{9}1"}));
  const int32_t tabs = doc->Styles().Style(doc->Styles().IndexOfBuiltIn(BuiltInStyleId::Index1)).ParFormat[ParValue::TabTable];
  ASSERT_GE(tabs, 0);
  const TTabStopInfo stop = UnpackTabStop(TabManager().Table(tabs).Tab(0));
  EXPECT_EQ(stop.Kind, int32_t(TTabKind::Right));
  EXPECT_EQ(stop.Leader, 2);
  const TPageParams& page = doc->SectionOfPar(1).PageParams;
  EXPECT_EQ(stop.Position, page.PageWidth - page.LeftMargin - page.RightMargin);

  Pages.clear();
  auto empty = WithEntries({});
  ASSERT_EQ(Build(*empty, u"INDEX"), 1);
  EXPECT_EQ(Lines(*empty, 1, 1), (std::vector<std::string>{"0: No index entries found."}));
  EXPECT_EQ(LookAt(*empty, 1, 0)[CharValue::Bold], 1);
  EXPECT_EQ(LookAt(*empty, 1, 0)[CharValue::FontColor], 0xC0);
}

// Columns give the index a continuous section of its own between two breaks, which keep the
// settings of the section around it; its tab stands at the right of the first column.
TEST_F(AlphaIndexTest, ColumnsPutTheIndexIntoASectionOfItsOwn) {
  auto doc = WithEntries({{uR"(XE "apple")", 0}, {uR"(XE "banana")", 1}});
  TSection& around = doc->Section(0);
  // Values set on purpose, so that the checks below can tell settings that were carried over from
  // those that were changed.
  around.Format.SectionBreakKind = 1;
  around.Format.Spacing = 720;
  ASSERT_EQ(Build(*doc, uR"(INDEX \c 2 \e "	")"), 4) << "both breaks count";
  EXPECT_EQ(StoryText(*doc, 0), (std::vector<std::string>{"Words|", "{3}", "apple{9}1|", "banana{9}2|", "{3}", "Here|"}));
  EXPECT_EQ(Lines(*doc, 2, 2), (std::vector<std::string>{"10: apple{9}1", "10: banana{9}2"}));
  for (const int32_t par : {1, 4})
    EXPECT_EQ(doc->Styles().Style(doc->Par(par).Format()[ParValue::Style]).BuiltInId, BuiltInStyleId::Normal) << par;
  ASSERT_EQ(doc->SectionCount(), 3);
  const TSection& before = doc->SectionOfPar(0);
  const TSection& own = doc->SectionOfPar(2);
  const TSection& after = doc->SectionOfPar(5);
  // A break paragraph belongs to the section it ends: paragraph 1 closes the text before the
  // index, and paragraph 4 closes the index.
  EXPECT_EQ(&before, &doc->SectionOfPar(1));
  EXPECT_EQ(&own, &doc->SectionOfPar(4));
  EXPECT_EQ(before.Format.SectionBreakKind, 0);
  EXPECT_LE(before.Format.ColumnCount, 1);
  EXPECT_EQ(own.Format.SectionBreakKind, 0);
  EXPECT_EQ(own.Format.ColumnCount, 2);
  EXPECT_NE(own.Format.EqualWidth, 0);
  EXPECT_EQ(own.Format.Spacing, 720);
  // The section object that was there first ends up last, with its break kind untouched, so the
  // reference taken before the build still holds; the two new sections stand in front of it.
  EXPECT_EQ(&after, &around);
  EXPECT_EQ(after.Format.SectionBreakKind, 1);
  EXPECT_LE(after.Format.ColumnCount, 1);

  TField* index = nullptr;
  for (TField* field : doc->FieldIndex().FieldList())
    if (field->Type == FieldTypeCode::Index) index = field;
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->Range.Start.Par, 1);
  EXPECT_EQ(index->Range.Finish.Par, 4) << "the field ends behind the second break";

  const int32_t tabs = doc->Par(2).Format()[ParValue::TabTable];
  ASSERT_GE(tabs, 0);
  const TPageParams& page = doc->SectionOfPar(2).PageParams;
  const int32_t textWidth = page.PageWidth - page.LeftMargin - page.RightMargin;
  // Two columns share the text width less the one gap of 720 between them.
  EXPECT_EQ(UnpackTabStop(TabManager().Table(tabs).Tab(0)).Position, (textWidth - 720) / 2);
}

// Inside a table the index makes no column section, and its tab stands at the cell's text width.
TEST_F(AlphaIndexTest, InATableTheIndexStaysInTheSectionAndTabsToTheCell) {
  TTableBuilder tables;
  // The numbers are the right edges of the two cells, so the second cell runs from 1440 to 4320.
  TTableRow& row = tables.Row("r0", {1440, 4320});
  row.Format.MarginLeft = 100;
  row.Format.MarginRight = 100;
  // An undefined cell margin falls back to the row's 100, while the right side uses the cell's own
  // 60.
  row.Format.Cells[1].MarginLeft = UndefValue;
  row.Format.Cells[1].MarginRight = 60;
  auto doc = tables.Build("{<x}{>x}Words\n[[A{cell}B{cell}{row r0}]]After\n");
  TField& entry = tables.Docs().Field("x");
  entry.Class = FieldClass::Field;
  entry.Type = FieldTypeCode::IndexEntry;
  entry.Instruction = uR"(XE "apple")";
  doc->Styles().Assign(StyleManager().DefaultStyles());
  while (doc->Styles().Count() > 1) doc->Styles().DeleteStyle(doc->Styles().Count() - 1);
  StyleManager().IdentifyBuiltInStyles(doc->Styles());
  doc->FieldIndex().MarkDirty();
  doc->Caret() = TDocPos{2, 0, 0, 0};
  Record(*doc, [&] { BuildIndex(*doc, uR"(INDEX \c 2 \e "	")", {{&entry, 0}}); });
  EXPECT_EQ(doc->SectionCount(), 1);
  EXPECT_EQ(PlainText(*doc, 2), "apple{9}1|");
  EXPECT_TRUE(IsTablePar(*doc, 2));
  const int32_t tabs = doc->Par(2).Format()[ParValue::TabTable];
  ASSERT_GE(tabs, 0);
  // The cell is 2880 wide, and less 100 on the left and 60 on the right the tab stands at 2720.
  // The two columns asked for play no part here.
  EXPECT_EQ(UnpackTabStop(TabManager().Table(tabs).Tab(0)).Position, 4320 - 1440 - 100 - 60);
}

}  // namespace
}  // namespace tessarin::test
