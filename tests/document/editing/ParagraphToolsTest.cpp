/*
 * Runs joining, splitting, sorting and moving of paragraphs on small documents built from text
 * markup and compares the main story with expected strings. A test sets a selection or caret,
 * calls the tool inside EditAndCheckUndo or Record, and then looks at the texts, the undo result
 * and the calls that Services noted. In the expected strings a vertical bar is the paragraph end,
 * {4} a cell end, {5} a row end and {7} a line break. Line layout, sort collator and operation
 * bodies are installed through global setters, so a test that installs one takes it out again.
 */
#include "document/editing/ParagraphTools.h"

#include <gtest/gtest.h>

#include "../model/ModelFakes.h"
#include "EditTestHelpers.h"
#include "document/model/ModelHelpers.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "support/TableBuilder.h"

namespace tessarin::test {
namespace {

// Compares by code unit, as the system comparison does for these texts:
// case-sensitive, digits as characters.
class TCodeUnitCollator final : public ITextCollator {
public:
  // The flag is ignored, so the order depends on the code units alone: "10" comes before "9"
  // because '1' is less than '9', and "B" before "a".
  int32_t Compare(std::u16string_view a, std::u16string_view b,
                  bool) const override {
    return a.compare(b);
  }
};

class TParagraphToolsTest : public TEditFixture {
protected:
  // The range ends in front of the last paragraph's mark, since Length() counts the mark: "one
  // two" has length 8 and is selected up to offset 7. A blank paragraph gives offset 0.
  void SelectPars(TDoc &doc, int32_t first, int32_t last) {
    doc.Selection().Clear();
    doc.Selection().GetRange(0) =
        TDocRange{{first, 0, 0, 0}, {last, doc.Par(last).Length() - 1, 0, 0}};
    doc.Caret() = doc.Selection().GetRange(0).Finish;
  }
  std::vector<std::string> Main(const TDoc &doc) {
    return StoryText(doc, Story::Main);
  }

  TCodeUnitCollator Collator;
};

using ParTexts = std::vector<std::string>;

TEST_F(TParagraphToolsTest,
       JoinKeepsBlankParagraphsAsSeparatorsAndRepairsTheSpacing) {
  auto doc = Doc("a\n\nb\nc\n d\n");
  SelectPars(*doc, 0, 4);
  EditAndCheckUndo(
      *doc, [&] { JoinParagraphs(*doc, 0, 4); }, "join");
  // The blank paragraph 1 stays and keeps "a" apart from the rest. A space is put between "b" and
  // "c", but none before " d", which already starts with one.
  EXPECT_EQ(Main(*doc), (ParTexts{"a|", "|", "b c d|"}));
}

TEST_F(TParagraphToolsTest, JoinRemovesLoneLineBreaksButKeepsRunsOfThem) {
  auto doc = Doc("one{line}two{line}{line}three{line}four\n");
  SelectPars(*doc, 0, 0);
  EditAndCheckUndo(
      *doc, [&] { JoinParagraphs(*doc, 0, 0); }, "join lines");
  // A single break becomes a space, as between "one" and "two", while the two breaks in a row stay
  // as they are. No message may appear, because line breaks alone are enough to join within one
  // paragraph.
  EXPECT_EQ(Main(*doc), (ParTexts{"one two{7}{7}three four|"}));
  EXPECT_TRUE(Services.Calls.empty());
}

TEST_F(TParagraphToolsTest, JoinWithinOneParagraphTakesTheSelectedLinesIntoAParagraphOfTheirOwn) {
  auto doc = Doc("head{line}one{line}two{line}{line}tail\n");
  doc->Selection().Clear();
  // Offsets 6 to 10 run from inside "one" to inside "two", so the join has to widen them to whole
  // lines. The break after "head" and the first one after "two" end up as paragraph ends, the one
  // between the words as a space, and the second one after "two" stays in front of "tail".
  doc->Selection().GetRange(0) = TDocRange{{0, 6, 0, 0}, {0, 10, 0, 0}};
  EditAndCheckUndo(*doc, [&] { JoinParagraphs(*doc, 0, 0); }, "lines");
  EXPECT_EQ(Main(*doc), (ParTexts{"head|", "one two|", "{7}tail|"}));
}

TEST_F(TParagraphToolsTest, JoinOfOneParagraphWithNothingToJoinOnlyExplains) {
  auto doc = Doc("alone\nnext\n");
  SelectPars(*doc, 0, 0);
  const auto before = Snapshot(Builder.Pars(), *doc);
  Record(*doc, [&] { JoinParagraphs(*doc, 0, 0); });
  EXPECT_EQ(Snapshot(Builder.Pars(), *doc), before);
  ASSERT_EQ(Services.Calls.size(), 1u);
  EXPECT_EQ(Services.Calls[0],
            std::string("ShowInformation ") + JoinNeedsParagraphsText);
}

TEST_F(TParagraphToolsTest, JoinOfOnlyBlankPairsChangesNothing) {
  // Both neighbouring pairs, "a" with the blank and the blank with "b", contain a blank paragraph,
  // so there is no pair left to join.
  auto doc = Doc("a\n\nb\n");
  SelectPars(*doc, 0, 2);
  const auto before = Snapshot(Builder.Pars(), *doc);
  Record(*doc, [&] { JoinParagraphs(*doc, 0, 2); });
  EXPECT_EQ(Snapshot(Builder.Pars(), *doc), before);
}

TEST_F(TParagraphToolsTest, SplitMakesEachLaidOutLineAParagraph) {
  TFakeLineLayout lines;
  SetLineLayout(&lines);
  {
    // The inner block lets the document go out of scope while the line layout is still installed.
    auto doc = Doc("one two three\nfour\nfive six\n");
    // Lines are given as start and length, and the last one includes the paragraph mark: "three"
    // and its mark are 6 characters from offset 8. The space at which a line wrapped stays at the
    // end of its new paragraph, hence "one |".
    lines.SetLines(doc->Par(0), {{0, 4}, {4, 4}, {8, 6}});
    lines.SetLines(doc->Par(1), {{0, 5}});
    lines.SetLines(doc->Par(2), {{0, 5}, {5, 4}});
    SelectPars(*doc, 0, 2);
    EditAndCheckUndo(
        *doc, [&] { SplitParagraphs(*doc, 0, 2); }, "split");
    EXPECT_EQ(Main(*doc),
              (ParTexts{"one |", "two |", "three|", "four|", "five |", "six|"}));
  }
  // The layout is a local of this test, so the installed pointer has to be cleared before the
  // object is gone.
  SetLineLayout(nullptr);
}

TEST_F(TParagraphToolsTest, SplitOfAParagraphOfOneLineLeavesItAlone) {
  TFakeLineLayout lines;
  SetLineLayout(&lines);
  {
    auto doc = Doc("one two\n");
    lines.SetLines(doc->Par(0), {{0, 8}});
    SelectPars(*doc, 0, 0);
    const auto before = Snapshot(Builder.Pars(), *doc);
    Record(*doc, [&] { SplitParagraphs(*doc, 0, 0); });
    EXPECT_EQ(Snapshot(Builder.Pars(), *doc), before);
    // The selection is still the one SelectPars made, which shows that an unsplit paragraph does
    // not cost the user the selection.
    EXPECT_EQ(RangesText(doc->Selection()), "0,0-0,7");
  }
  SetLineLayout(nullptr);
}

TEST_F(TParagraphToolsTest,
       SortIsCaseSensitiveComparesDigitsAsCharactersAndUndoes) {
  // Option 1 reverses the order, yet 7, which contains that bit, gives the same ascending result
  // as 0. The direction therefore cannot be read from the lowest bit alone.
  const struct {
    uint8_t options;
    ParTexts result;
  } cases[] = {
      {0, {"Intro|", "10|", "9|", "B|", "a|", "b|", "Outro|"}},
      {1, {"Intro|", "b|", "a|", "B|", "9|", "10|", "Outro|"}},
      {7, {"Intro|", "10|", "9|", "B|", "a|", "b|", "Outro|"}},
  };
  for (const auto &c : cases) {
    auto doc = Doc("Intro\nb\n9\nB\n10\na\nOutro\n");
    bool sorted = false;
    // Paragraphs 1 to 5 are sorted, so "Intro" at 0 and "Outro" at 6 must keep their places in
    // each case.
    EditAndCheckUndo(
        *doc, [&] { sorted = SortParagraphs(*doc, 1, 5, c.options, Collator); },
        "sort");
    EXPECT_TRUE(sorted);
    EXPECT_EQ(Main(*doc), c.result) << "options " << int(c.options);
  }
}

TEST_F(TParagraphToolsTest, SortTreatsEachCellAndEachTextRunApart) {
  TTableBuilder tables;
  tables.Row("r0", {1440, 2880});
  // The row splits the nine paragraphs into blocks that are sorted on their own: "z y", the three
  // paragraphs of the first cell, "only", and "x w". Within the cell the texts move but the cell
  // end stays last, so "c" ends with {4} afterwards.
  auto doc = tables.Build("z\ny\n[[c\nb\na{cell}only{cell}{row r0}]]x\nw\n");
  doc->SetState(EditState::Hidden, false);
  const auto before = Snapshot(tables.Docs().Pars(), *doc);
  bool sorted = false;
  Record(*doc, [&] {
    sorted = SortParagraphs(*doc, 0, doc->ParCount() - 1, 0, Collator);
  });
  EXPECT_TRUE(sorted);
  EXPECT_EQ(Main(*doc), (ParTexts{"y|", "z|", "a|", "b|", "c{4}", "only{4}", "{5}",
                               "w|", "x|"}));
  const auto after = Snapshot(tables.Docs().Pars(), *doc);
  doc->Undo(false);
  EXPECT_EQ(Snapshot(tables.Docs().Pars(), *doc), before);
  doc->Redo();
  EXPECT_EQ(Snapshot(tables.Docs().Pars(), *doc), after);
}

TEST_F(TParagraphToolsTest, SortOfSingleParagraphBlocksReportsNothingSorted) {
  TTableBuilder tables;
  tables.Row("r0", {1440, 2880});
  auto doc = tables.Build("[[b{cell}a{cell}{row r0}]]");
  doc->SetState(EditState::Hidden, false);
  // Starts as true so that the expected false can come only from the sort. Each cell here holds
  // one paragraph, and "b" and "a" must not change places across the cell border.
  bool sorted = true;
  Record(*doc, [&] { sorted = SortParagraphs(*doc, 0, 2, 0, Collator); });
  EXPECT_FALSE(sorted);
  EXPECT_EQ(PlainText(*doc, 0), "b{4}");
}

TEST_F(TParagraphToolsTest, TheSortBodyOffersToSelectDuplicates) {
  RegisterParagraphToolBodies();
  SetSortCollator(&Collator);
  auto doc = Doc("b\na\nb\na\n");
  SelectPars(*doc, 0, 3);
  const auto before = Snapshot(Builder.Pars(), *doc);
  int32_t first = 0;
  int32_t last = 3;
  uint8_t options = 0;
  // The operation takes its arguments by address, in the order first paragraph, last paragraph,
  // options.
  doc->PerformOperation(otSortParagraphs, {&first, &last, &options});
  EXPECT_EQ(Main(*doc), (ParTexts{"a|", "a|", "b|", "b|"}));
  EXPECT_EQ(Services.Calls.back(),
            "ConfirmOptional " + std::to_string(SelectDuplicatesMessage));
  // After sorting, the second of each equal pair is selected, paragraphs 1 and 3, and the ranges
  // include the paragraph mark: "a|" has length 2.
  EXPECT_EQ(RangesText(doc->Selection()), "1,0-1,2 3,0-3,2");
  doc->Undo(false);
  EXPECT_EQ(Snapshot(Builder.Pars(), *doc), before);
  // The collator is a member of this fixture and the bodies are registered globally, so both are
  // cleared before another test runs.
  SetSortCollator(nullptr);
  for (uint8_t type : {otJoinParagraphs, otSortParagraphs, otMoveParagraphs})
    RegisterOperationBody(type, nullptr);
}

TEST_F(TParagraphToolsTest, MoveShiftsTheCaretParagraphOrTheSelectedBlock) {
  const struct {
    const char *name;
    int32_t first, last; // last < 0: caret only, in paragraph first at offset 1
    int32_t direction;
    ParTexts result;
  } cases[] = {
      {"caret down", 1, -1, 1, {"a|", "c|", "b|", "d|"}},
      {"caret up", 2, -1, -1, {"a|", "c|", "b|", "d|"}},
      {"block down", 1, 2, 1, {"a|", "d|", "b|", "c|"}},
      {"block up", 1, 2, -1, {"b|", "c|", "a|", "d|"}},
      {"first up", 0, -1, -1, {"a|", "b|", "c|", "d|"}},
      {"last down", 3, -1, 1, {"a|", "b|", "c|", "d|"}},
  };
  for (const auto &c : cases) {
    auto doc = Doc("a\nb\nc\nd\n");
    // An empty range at the caret stands for "no selection"; the move then takes the caret's
    // paragraph.
    if (c.last < 0) {
      doc->Selection().Clear();
      doc->Caret() = TDocPos{c.first, 1, 0, 0};
      doc->Selection().GetRange(0) = TDocRange{doc->Caret(), doc->Caret()};
    } else {
      SelectPars(*doc, c.first, c.last);
    }
    EditAndCheckUndo(
        *doc, [&] { MoveParagraphs(*doc, c.direction); }, c.name);
    EXPECT_EQ(Main(*doc), c.result) << c.name;
  }
}

TEST_F(TParagraphToolsTest, MoveTakesTheCaretsWholeTableRow) {
  // Paragraph numbers count cell ends and row ends: A is 0, B 1, the row end 2, C 3, D 4, the row
  // end 5 and "after" 6. A caret in 0 or 3 therefore stands in the first cell of a row.
  const char* const textAfter = "[[A{cell}B{cell}{row r0}C{cell}D{cell}{row r1}]]after\nend\n";
  const char* const tableLast = "[[A{cell}B{cell}{row r0}C{cell}D{cell}{row r1}]]end\n";
  const char* const textBefore = "before\n[[A{cell}B{cell}{row r0}C{cell}D{cell}{row r1}]]end\n";
  const struct {
    const char* name;
    const char* text;
    int32_t caretPar;
    int32_t direction;
    ParTexts result;
  } cases[] = {
      {"row down", textAfter, 0, 1, {"C{4}", "D{4}", "{5}", "A{4}", "B{4}", "{5}", "after|", "end|"}},
      {"row up", textAfter, 3, -1, {"C{4}", "D{4}", "{5}", "A{4}", "B{4}", "{5}", "after|", "end|"}},
      {"last row past text", textAfter, 3, 1, {"A{4}", "B{4}", "{5}", "after|", "C{4}", "D{4}", "{5}", "end|"}},
      {"text up past a row", textAfter, 6, -1, {"A{4}", "B{4}", "{5}", "after|", "C{4}", "D{4}", "{5}", "end|"}},
      {"last row down", tableLast, 3, 1, {"A{4}", "B{4}", "{5}", "C{4}", "D{4}", "{5}", "end|"}},
      {"first row up", tableLast, 1, -1, {"A{4}", "B{4}", "{5}", "C{4}", "D{4}", "{5}", "end|"}},
      // A table after text: the row is found from the caret, not from the document's start.
      {"row up after text", textBefore, 4, -1, {"before|", "C{4}", "D{4}", "{5}", "A{4}", "B{4}", "{5}", "end|"}},
      {"row down after text", textBefore, 1, 1, {"before|", "C{4}", "D{4}", "{5}", "A{4}", "B{4}", "{5}", "end|"}},
  };
  for (const auto& c : cases) {
    TTableBuilder tables;
    tables.Row("r0", {1440, 2880});
    tables.Row("r1", {1440, 2880});
    auto doc = tables.Build(c.text);
    doc->SetState(EditState::Hidden, false);
    doc->Caret() = TDocPos{c.caretPar, 0, 0, 0};
    doc->Selection().Clear();
    doc->Selection().GetRange(0) = TDocRange{doc->Caret(), doc->Caret()};
    const auto before = Snapshot(tables.Docs().Pars(), *doc);
    Record(*doc, [&] { MoveParagraphs(*doc, c.direction); });
    EXPECT_EQ(Main(*doc), c.result) << c.name;
    const auto after = Snapshot(tables.Docs().Pars(), *doc);
    // The two cases at the table's edges leave the document as it was, so there is no move to
    // undo.
    if (before == after) continue;
    doc->Undo(false);
    EXPECT_EQ(Snapshot(tables.Docs().Pars(), *doc), before) << c.name << ": undo";
    doc->Redo();
    EXPECT_EQ(Snapshot(tables.Docs().Pars(), *doc), after) << c.name << ": redo";
  }
}

TEST_F(TParagraphToolsTest, MoveRefusesMultipleSelections) {
  auto doc = Doc("a\nb\nc\nd\n");
  doc->Selection().Clear();
  doc->Selection().GetRange(0) = TDocRange{{0, 0, 0, 0}, {0, 1, 0, 0}};
  doc->Selection().Insert(1, TDocRange{{2, 0, 0, 0}, {2, 1, 0, 0}});
  const auto before = Snapshot(Builder.Pars(), *doc);
  Record(*doc, [&] { MoveParagraphs(*doc, 1); });
  EXPECT_EQ(Snapshot(Builder.Pars(), *doc), before);
  ASSERT_FALSE(Services.Calls.empty());
  EXPECT_EQ(Services.Calls.back(),
            std::string("ShowInformation ") + MoveMultipleText);
}

TEST_F(TParagraphToolsTest, MoveBlockAndSpecialCodeUndoExactly) {
  auto doc = Doc("a\nb\nc\nd\n");
  EditAndCheckUndo(
      *doc, [&] { MoveParagraphBlock(*doc, 0, 1, 0, 4); }, "block");
  EXPECT_EQ(Main(*doc), (ParTexts{"c|", "d|", "a|", "b|"}));
  EditAndCheckUndo(
      *doc, [&] { ReplaceSpecialCode(*doc, 1, 1, PlainCode::LineBreak); },
      "code");
  // Offset 1 of "d" was its paragraph mark. The code is replaced in place and the paragraph is not
  // merged with the next one.
  EXPECT_EQ(PlainText(*doc, 1), "d{7}");
}

} // namespace
} // namespace tessarin::test
