/*
 * Checks what ApplyPageParams does to text, sections, selection and undo list for different scopes
 * and modes. The tests build a small document, place the caret or selection, apply settings whose
 * main change is a new left margin, and compare the paragraphs and the margin of the resulting
 * sections. In the StoryText strings "|" ends an ordinary paragraph, "{3}" one closed by a section
 * break, "{4}" a cell and "{5}" a table row. Most tests go through a helper that undoes and redoes
 * the change first, so their later checks look at the redone document.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PageOpsTestHelpers.h"
#include "document/model/TOperationType.h"
#include "document/model/TUndoList.h"
#include "support/TableBuilder.h"

namespace tessarin::test {

namespace {

constexpr int32_t NewLeft = 2000;

// The other page values are marked as unset, so a request built from this asks for a new left
// margin and nothing else on the page.
TSectionSettings LeftMarginSettings() {
  TSectionSettings settings;
  settings.PageParams = UnsetPageParams();
  settings.PageParams.LeftMargin = NewLeft;
  return settings;
}

class ApplyPageParamsTest : public TEditFixture {
protected:
  // Applies, then checks that one undo gives back the streams and the sections exactly and
  // that redo repeats the change.
  bool ApplyAndCheckUndo(TDoc& doc, int32_t scope, const TDocRange* range, int32_t mode,
                         const TSectionSettings& settings, const std::string& name) {
    // The snapshot reads the paragraphs of the fixture's own Builder, so this helper suits only
    // documents made by it. The table tests use a TTableBuilder and therefore compare their
    // snapshots themselves.
    const std::vector<std::string> before = Snapshot(Builder.Pars(), doc);
    const std::vector<std::string> sectionsBefore = DescribeSections(doc);
    const bool changed = doc.ApplyPageParams(scope, range, mode, settings);
    const std::vector<std::string> after = Snapshot(Builder.Pars(), doc);
    const std::vector<std::string> sectionsAfter = DescribeSections(doc);
    // With no change there is nothing to undo, and an Undo here could take back an earlier
    // operation. Callers assert the result, so this path fails their test.
    if (!changed) return false;
    EXPECT_TRUE(doc.CanUndo()) << name;
    doc.Undo(false);
    EXPECT_EQ(Snapshot(Builder.Pars(), doc), before) << name << ": undo";
    EXPECT_EQ(DescribeSections(doc), sectionsBefore) << name << ": undo";
    doc.Redo();
    EXPECT_EQ(Snapshot(Builder.Pars(), doc), after) << name << ": redo";
    EXPECT_EQ(DescribeSections(doc), sectionsAfter) << name << ": redo";
    return true;
  }
};

// A break at a paragraph limit takes the place of the existing mark instead of adding a paragraph:
// carets at 1:0 and at 0:5 both give "Alpha{3}" followed by "Gamma|". Inside a paragraph the text
// is split, and the blank in front of the caret stays with the first part.
TEST_F(ApplyPageParamsTest, PointForwardCutsASectionAtTheCaretWithoutLeavingEmptyParagraphs) {
  const struct {
    const char* name;
    const char* text;
    TDocPos caret;
    std::vector<std::string> pars;
  } cases[] = {
      {"middle", "Alpha beta\nGamma\n", {0, 6}, {"Alpha {3}", "beta|", "Gamma|"}},
      {"paragraph start", "Alpha\nGamma\nDelta\n", {1, 0}, {"Alpha{3}", "Gamma|", "Delta|"}},
      {"paragraph end", "Alpha\nGamma\nDelta\n", {0, 5}, {"Alpha{3}", "Gamma|", "Delta|"}},
  };
  for (const auto& c : cases) {
    auto doc = Doc(c.text);
    const int32_t oldLeft = doc->Section(0).PageParams.LeftMargin;
    doc->Caret() = c.caret;
    ASSERT_TRUE(ApplyAndCheckUndo(*doc, ApplyToScope::PointForward, nullptr, ApplyMode::PageParams,
                                  LeftMarginSettings(), c.name));
    EXPECT_EQ(StoryText(*doc, Story::Main), c.pars) << c.name;
    ASSERT_EQ(doc->SectionCount(), 2) << c.name;
    EXPECT_EQ(doc->Section(0).PageParams.LeftMargin, oldLeft) << c.name;
    EXPECT_EQ(doc->Section(1).PageParams.LeftMargin, NewLeft) << c.name;
    EXPECT_EQ(doc->Section(0).Format.SectionBreakKind, 1) << c.name << ": the new page settings begin a page";
    // The inserted break and the new margin are recorded under the page settings operation, and
    // the helper has shown that a single undo takes back both.
    EXPECT_EQ(doc->UndoList().Operation(doc->UndoIndex()).Kind, okChangePageSettings) << c.name;
  }
}

// The header field stays with the section in front of the break, and the slot of the new section
// is empty, so two sections do not point at the same field.
TEST_F(ApplyPageParamsTest, TheFirstSectionOfACutKeepsTheHeadersAndFooters) {
  auto doc = Doc(TStoryTexts{"Alpha\nGamma\n", {}, {}, "{<h}Head{par}{>h}"});
  TField& header = Builder.Field("h");
  header.Class = FieldClass::HeaderFooter;
  doc->Section(0).HeaderFooter[HeaderFooterSlot::OddHeader] = &header;
  doc->Caret() = TDocPos{1, 0};
  ASSERT_TRUE(ApplyAndCheckUndo(*doc, ApplyToScope::PointForward, nullptr, ApplyMode::PageParams,
                                LeftMarginSettings(), "headers"));
  ASSERT_EQ(doc->SectionCount(), 2);
  EXPECT_EQ(doc->Section(0).HeaderFooter[HeaderFooterSlot::OddHeader], &header);
  EXPECT_EQ(doc->Section(1).HeaderFooter[HeaderFooterSlot::OddHeader], nullptr);
}

// The caret stands in the second cell, but a break there would cut the row in two. The break
// therefore replaces the mark of "Before", and the whole table falls into the new section,
// including cell A in front of the caret.
TEST_F(ApplyPageParamsTest, PointForwardInATableBreaksInFrontOfTheTable) {
  TTableBuilder tables;
  tables.Row("r0", {1440, 2880});
  auto doc = tables.Build("Before\n[[A{cell}B{cell}{row r0}]]After\n");
  doc->SetState(EditState::Hidden, false);
  doc->Caret() = TDocPos{2, 0};
  UpdateCurrentFormat(*doc);
  const std::vector<std::string> before = Snapshot(tables.Docs().Pars(), *doc);

  ASSERT_TRUE(doc->ApplyPageParams(ApplyToScope::PointForward, nullptr, ApplyMode::PageParams, LeftMarginSettings()));
  EXPECT_EQ(StoryText(*doc, Story::Main), (std::vector<std::string>{"Before{3}", "A{4}", "B{4}", "{5}", "After|"}));
  EXPECT_EQ(doc->Par(0).Format()[ParValue::Table], 0) << "the break stands outside the table";
  EXPECT_NE(doc->Par(1).Format()[ParValue::Table], 0);
  EXPECT_EQ(doc->Section(1).PageParams.LeftMargin, NewLeft);

  doc->Undo(false);
  EXPECT_EQ(Snapshot(tables.Docs().Pars(), *doc), before);
  EXPECT_EQ(doc->SectionCount(), 1);
}

// The selection covers just the text of cell B, yet the section has to hold the whole table, with
// a break on either side. The front break replaces the mark of "Before"; the one behind needs a
// paragraph of its own, which is the lone "{3}" and still belongs to section 1.
TEST_F(ApplyPageParamsTest, SelectedTextInATableTakesTheWholeTableIntoItsSection) {
  TTableBuilder tables;
  tables.Row("r0", {1440, 2880});
  auto doc = tables.Build("Before\n[[A{cell}B{cell}{row r0}]]After\n");
  doc->SetState(EditState::Hidden, false);
  UpdateCurrentFormat(*doc);
  doc->Selection().SetRange(2, 0, 2, 1);
  const std::vector<std::string> before = Snapshot(tables.Docs().Pars(), *doc);

  ASSERT_TRUE(doc->ApplyPageParams(ApplyToScope::SelectedText, nullptr, ApplyMode::PageParams, LeftMarginSettings()));
  EXPECT_EQ(StoryText(*doc, Story::Main),
            (std::vector<std::string>{"Before{3}", "A{4}", "B{4}", "{5}", "{3}", "After|"}))
      << "a row end cannot take the break behind the table into its paragraph";
  ASSERT_EQ(doc->SectionCount(), 3);
  EXPECT_EQ(doc->Section(1).PageParams.LeftMargin, NewLeft);
  EXPECT_EQ(doc->SectionOfPar(2).PageParams.LeftMargin, NewLeft);
  EXPECT_NE(doc->Section(2).PageParams.LeftMargin, NewLeft);
  EXPECT_NE(doc->Par(3).Format()[ParValue::Table], 0) << "the table stays whole";

  doc->Undo(false);
  EXPECT_EQ(Snapshot(tables.Docs().Pars(), *doc), before);
}

// Breaks are placed in front of and behind the selection, except at the end of the story, where
// the last section needs no break behind it. In "One two three" the selection 0:4 to 0:7 becomes
// paragraph 1, so the selection itself has to move to 1:0 to 1:3.
TEST_F(ApplyPageParamsTest, SelectedTextBecomesSectionsOfItsOwn) {
  const struct {
    const char* name;
    const char* text;
    TDocRange selected;
    std::vector<std::string> pars;
    TDocRange selectedAfter;
  } cases[] = {
      {"inside a paragraph", "One two three\n", {{0, 4}, {0, 7}}, {"One {3}", "two{3}", " three|"}, {{1, 0}, {1, 3}}},
      {"a whole paragraph", "One\nTwo\nThree\n", {{1, 0}, {1, 3}}, {"One{3}", "Two{3}", "Three|"}, {{1, 0}, {1, 3}}},
      {"to the story's end", "One\nTwo\n", {{1, 0}, {1, 3}}, {"One{3}", "Two|"}, {{1, 0}, {1, 3}}},
  };
  for (const auto& c : cases) {
    auto doc = Doc(c.text);
    doc->Selection().SetRange(c.selected.Start.Par, c.selected.Start.Offset, c.selected.Finish.Par,
                              c.selected.Finish.Offset);
    ASSERT_TRUE(ApplyAndCheckUndo(*doc, ApplyToScope::SelectedText, nullptr, ApplyMode::PageParams,
                                  LeftMarginSettings(), c.name));
    EXPECT_EQ(StoryText(*doc, Story::Main), c.pars) << c.name;
    // The selected text ends up in the middle one of three sections, or in the last one when it
    // reaches the end of the story.
    const int32_t own = doc->SectionCount() == 3 ? 1 : doc->SectionCount() - 1;
    for (int32_t s = 0; s < doc->SectionCount(); ++s) {
      EXPECT_EQ(doc->Section(s).PageParams.LeftMargin == NewLeft, s == own) << c.name << ": section " << s;
      // The last section is left out because no break follows it.
      if (s < doc->SectionCount() - 1) {
        EXPECT_EQ(doc->Section(s).Format.SectionBreakKind, 1) << c.name << " " << s;
      }
    }
    const TDocRange& range = doc->Selection().GetRange(0);
    EXPECT_TRUE(SameRange(range, c.selectedAfter)) << c.name << ": the selection follows the moved text";
  }
}

// The breaks replace existing marks, so the story keeps its five paragraphs and the second range
// is still paragraph 3 after the first has been treated. The margins then alternate between old
// and new.
TEST_F(ApplyPageParamsTest, SeveralSelectedRangesEachGetTheirSections) {
  auto doc = Doc("One\nTwo\nThree\nFour\nFive\n");
  TCompoundFragment& selection = doc->Selection();
  selection.SetCount(2);
  MakeDocRange(1, 0, 1, 3, selection.GetRange(0));
  MakeDocRange(3, 0, 3, 4, selection.GetRange(1));
  ASSERT_TRUE(ApplyAndCheckUndo(*doc, ApplyToScope::SelectedText, nullptr, ApplyMode::PageParams,
                                LeftMarginSettings(), "two ranges"));
  EXPECT_EQ(StoryText(*doc, Story::Main),
            (std::vector<std::string>{"One{3}", "Two{3}", "Three{3}", "Four{3}", "Five|"}));
  std::vector<int32_t> lefts;
  for (int32_t s = 0; s < doc->SectionCount(); ++s) lefts.push_back(doc->Section(s).PageParams.LeftMargin);
  const int32_t old = lefts.front();
  EXPECT_EQ(lefts, (std::vector<int32_t>{old, NewLeft, old, NewLeft, old}));
}

TEST_F(ApplyPageParamsTest, ScopesChooseTheSectionsOfEachMode) {
  const struct {
    const char* name;
    int32_t scope;
    int32_t mode;
    std::vector<bool> changed;  // per section of "A{sect a}B{sect b}C"
  } cases[] = {
      {"whole document, columns", ApplyToScope::WholeDocument, ApplyMode::SectionFormat, {true, true, true}},
      {"this section, notes", ApplyToScope::ThisSection, ApplyMode::NoteOptions, {false, true, false}},
      {"selected sections, columns", ApplyToScope::SelectedSections, ApplyMode::SectionFormat, {false, true, true}},
      {"this section, margin", ApplyToScope::ThisSection, ApplyMode::PageParams, {false, true, false}},
  };
  for (const auto& c : cases) {
    auto doc = Doc("A{sect a}B{sect b}C\n");
    const std::vector<std::string> before = DescribeSections(*doc);
    doc->Caret() = TDocPos{1, 0};
    // The range reaches from paragraph 1 into paragraph 2, which selects the last two sections.
    // The other scopes go by the caret in paragraph 1 or take the whole document.
    if (c.scope == ApplyToScope::SelectedSections) doc->Selection().SetRange(1, 0, 2, 1);
    TSectionSettings settings = LeftMarginSettings();
    // Each group starts as a copy of the document's current values and then differs in one of
    // them, so whichever group the mode picks has something to change.
    settings.Format = doc->Section(0).Format;
    settings.Format.ColumnCount = 3;
    settings.Footnotes = doc->Section(0).Footnotes;
    settings.Footnotes.StartNumber = 7;
    settings.Endnotes = doc->Section(0).Endnotes;
    settings.FootnoteRef = doc->FootnoteRefFormat();
    settings.EndnoteRef = doc->EndnoteRefFormat();
    ASSERT_TRUE(ApplyAndCheckUndo(*doc, c.scope, nullptr, c.mode, settings, c.name));
    const std::vector<std::string> after = DescribeSections(*doc);
    ASSERT_EQ(after.size(), c.changed.size()) << c.name;
    for (size_t s = 0; s < after.size(); ++s) EXPECT_EQ(after[s] != before[s], c.changed[s]) << c.name << " " << s;
  }
}

// The kind of a break is stored in the section that it ends. For section 1, the text "B", the
// break in front therefore lives in "a" and the one behind in "b"; both must start a new page,
// because the margin differs on their two sides. The break in "c" has the same settings on both
// sides and keeps kind 0.
TEST_F(ApplyPageParamsTest, ContinuousBreaksAroundTheRangeBecomeNextPageBreaks) {
  auto doc = Doc("A{sect a}B{sect b}C{sect c}D\n");
  Builder.Continuous("a");
  Builder.Continuous("b");
  Builder.Continuous("c");
  doc->Caret() = TDocPos{1, 0};
  ASSERT_TRUE(ApplyAndCheckUndo(*doc, ApplyToScope::ThisSection, nullptr, ApplyMode::PageParams, LeftMarginSettings(),
                                "continuous"));
  EXPECT_EQ(Builder.Section("a").Format.SectionBreakKind, 1) << "the break in front of the section";
  EXPECT_EQ(Builder.Section("b").Format.SectionBreakKind, 1) << "the break that ends the section";
  EXPECT_EQ(Builder.Section("c").Format.SectionBreakKind, 0) << "a break further on stays";
}

// The same text taken from the selection would be cut out into a section of its own. Passed as a
// range it merely points at the sections to change, so here the whole of section 0 gets the new
// margin.
TEST_F(ApplyPageParamsTest, AnExplicitRangeIsTreatedAsItStands) {
  auto doc = Doc("One two three\n");
  TDocRange range;
  MakeDocRange(0, 4, 0, 7, range);
  ASSERT_TRUE(ApplyAndCheckUndo(*doc, ApplyToScope::SelectedText, &range, ApplyMode::PageParams, LeftMarginSettings(),
                                "explicit"));
  EXPECT_EQ(doc->SectionCount(), 1) << "no break is inserted for an explicit range";
  EXPECT_EQ(doc->Section(0).PageParams.LeftMargin, NewLeft);
}

// The requested margin equals the present one, so the call returns false and leaves no undo step
// that would do nothing.
TEST_F(ApplyPageParamsTest, SettingsThatChangeNothingRecordNothing) {
  auto doc = Doc("One\n");
  TSectionSettings settings = LeftMarginSettings();
  settings.PageParams.LeftMargin = doc->Section(0).PageParams.LeftMargin;
  EXPECT_FALSE(doc->ApplyPageParams(ApplyToScope::WholeDocument, nullptr, ApplyMode::PageParams, settings));
  EXPECT_FALSE(doc->CanUndo());
}

TEST_F(ApplyPageParamsTest, ASingleMarginIsClampedSoThatTextRemains) {
  auto doc = Doc("One\n");
  const TPageParams page = doc->Section(0).PageParams;
  TSectionSettings settings = LeftMarginSettings();
  // A left margin as wide as the page leaves no room for text, so it is cut back until 180 units
  // remain beside the right margin. With a page width of 12000 and a right margin of 1800 the
  // result would be 10020.
  settings.PageParams.LeftMargin = page.PageWidth;
  ASSERT_TRUE(doc->ApplyPageParams(ApplyToScope::WholeDocument, nullptr, ApplyMode::PageParams, settings));
  EXPECT_EQ(doc->Section(0).PageParams.LeftMargin, page.PageWidth - page.RightMargin - 180);
}

}  // namespace

}  // namespace tessarin::test
