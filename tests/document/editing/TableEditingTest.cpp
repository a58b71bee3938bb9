#include "document/editing/TableEditing.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EditTestHelpers.h"
#include "document/editing/TableQueries.h"
#include "document/model/DefaultTableFormats.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/TTabManager.h"
#include "support/TableBuilder.h"

namespace tessarin::test {
namespace {

// The table rows as "cells:edges" with merge marks ("^" starts a merge, "|" continues one).
std::vector<std::string> RowsText(TDoc& doc) {
  std::vector<std::string> rows;
  for (int32_t p = 0; p < doc.ParCount(); ++p) {
    if (!IsTablePar(doc, p) || !IsRowEndPar(doc, p)) continue;
    const TTableRow* row = GetTableRow(doc, p);
    if (!row) {
      rows.push_back("no row");
      continue;
    }
    std::string text = std::to_string(row->Format.LeftEdge);
    for (int32_t c = 0; c < row->Format.ValidCellCount(); ++c) {
      const TCellRecord& cell = row->Format.Cells[size_t(c)];
      text += " " + std::to_string(cell.RightEdge);
      if (cell.VMergeFirst) text += "^";
      else if (cell.VMerged) text += "|";
    }
    text += " h" + std::to_string(row->Format.Height);
    rows.push_back(text);
  }
  return rows;
}

// The paragraphs' plain texts, "+" in front of table paragraphs.
std::vector<std::string> Texts(const TDoc& doc) {
  std::vector<std::string> texts;
  for (int32_t p = doc.StoryFirstPar(0); p <= doc.StoryLastPar(0); ++p)
    texts.push_back((IsTablePar(doc, p) ? "+" : "") + PlainText(doc, p));
  return texts;
}

class TTableEditingTest : public TUndoFixture {
protected:
  TTableEditingTest() { RegisterTableEditingBodies(); }
  ~TTableEditingTest() override {
    for (uint8_t type : {otTabToNextCell, otInsertRowsAbove, otInsertRowsBelow, otInsertColumnsLeft,
                         otInsertColumnsRight, otDeleteTableCells, otInsertTable, otConvertTextToTable,
                         otConvertTableToText, otFormatTableRows, otDistributeColumnsEvenly, otMergeCells,
                         otSplitCells, otSplitTable, otDistributeRowsEvenly, otInsertCells,
                         otAlignTableToTableAbove, otApplyTableBorderEdit})
      RegisterOperationBody(type, nullptr);
    SetTableEditSteps(nullptr);
    SetRowGeometrySource(nullptr);
  }

  std::unique_ptr<TDoc> Doc(const std::string& text) {
    auto doc = Tables.Build(text);
    doc->SetState(EditState::Hidden, false);
    doc->Caret() = TDocPos{};
    return doc;
  }

  std::vector<std::string> Picture(TDoc& doc) {
    std::vector<std::string> lines = Snapshot(Tables.Docs().Pars(), doc);
    for (const std::string& row : RowsText(doc)) lines.push_back(row);
    return lines;
  }

  // Runs the operation through the dispatcher; one undo step gives the streams and rows back
  // exactly and redo the edited ones.
  void PerformAndCheckUndo(TDoc& doc, uint8_t type, const TOperationParams& params, const std::string& name) {
    const std::vector<std::string> before = Picture(doc);
    const int32_t undoBefore = doc.UndoIndex();
    doc.PerformOperation(type, params);
    const std::vector<std::string> after = Picture(doc);
    if (before == after) {
      EXPECT_EQ(doc.UndoIndex(), undoBefore) << name << ": nothing changed, nothing recorded";
      return;
    }
    ASSERT_EQ(doc.UndoIndex(), undoBefore + 1) << name << ": one undo step";
    const TDocPos caret = doc.Caret();
    doc.Undo(false);
    EXPECT_EQ(Picture(doc), before) << name << ": undo";
    doc.Redo();
    EXPECT_EQ(Picture(doc), after) << name << ": redo";
    doc.Caret() = caret;
  }

  void Select(TDoc& doc, int32_t startPar, int32_t startOffset, int32_t finishPar, int32_t finishOffset) {
    doc.Selection().SetRange(startPar, startOffset, finishPar, finishOffset);
    doc.Caret() = TDocPos{startPar, startOffset, 0, 0};
  }

  TTableBuilder Tables;
  TFakeEditingServices Services;
  TFakeEditEnvironment Environment;
};

TEST_F(TTableEditingTest, TabAndShiftTabWalkTheCellsAndSelectTheirContent) {
  Tables.Row("r0", {1440, 2880});
  Tables.Row("r1", {1440, 2880});
  auto doc = Doc("Before\n[[Ab{cell}{cell}{row r0}C{cell}D{cell}{row r1}]]After\n");
  const struct {
    int32_t From;
    bool Forward;
    int32_t Par, Start, Finish;  // the selection afterwards; an empty cell only gets the caret
  } cases[] = {
      {1, true, 2, 0, 0},   // into the empty second cell
      {2, true, 4, 0, 1},   // on into the next row
      {3, true, 4, 0, 1},   // from the row end to the next row's first cell
      {4, false, 2, 0, 0},  // back through the previous row's last cell
      {5, false, 4, 0, 1},
      {1, false, 1, 0, 0},  // nothing before the first cell: the caret stays
  };
  for (const auto& c : cases) {
    doc->Selection().Clear();
    doc->Caret() = TDocPos{c.From, 0, 0, 0};
    if (c.Forward) {
      doc->PerformOperation(otTabToNextCell, {});
    } else {
      TabToPreviousCell(*doc);
    }
    const std::string name = "from " + std::to_string(c.From) + (c.Forward ? " forwards" : " backwards");
    EXPECT_EQ(doc->Caret().Par, c.Par) << name;
    if (c.Start == c.Finish) {
      EXPECT_TRUE(doc->Selection().IsSingleEmpty()) << name;
      continue;
    }
    const TDocRange selected = doc->Selection().GetRange(0);
    EXPECT_EQ(selected.Start.Par, c.Par) << name;
    EXPECT_EQ(selected.Start.Offset, c.Start) << name;
    EXPECT_EQ(selected.Finish.Offset, c.Finish) << name;
  }
  EXPECT_FALSE(doc->CanUndo()) << "moving between cells records nothing";
}

TEST_F(TTableEditingTest, TabInTheLastCellAppendsARowInThatCellsFormats) {
  Tables.Row("r0", {1440, 2880});
  Tables.Row("r1", {1440, 2880}).Format.Cells[0].VMerged = 1;
  auto doc = Doc("[[A{cell}B{cell}{row r0}{cell}{b1}D{cell}{row r1}]]After\n");
  for (int32_t from : {4, 5}) {  // the last cell, and its row end
    doc->Caret() = TDocPos{from, 0, 0, 0};
    doc->Selection().Clear();
    PerformAndCheckUndo(*doc, otTabToNextCell, {}, "from " + std::to_string(from));
    ASSERT_EQ(RowsText(*doc).size(), 3u);
    EXPECT_EQ(RowsText(*doc)[2], "0 1440 2880 h0") << "the new row continues no merge";
    EXPECT_EQ(doc->Caret().Par, 6);
    EXPECT_EQ(doc->Caret().Offset, 0);
    EXPECT_EQ(Texts(*doc), (std::vector<std::string>{"+A{4}", "+B{4}", "+{5}", "+{4}", "+D{4}", "+{5}", "+{4}",
                                                     "+{4}", "+{5}", "After|"}));
    EXPECT_EQ(CharFormatAtOffset(doc->Par(6), 0)[CharValue::Bold], 1) << "the bold of the last cell goes along";
    EXPECT_EQ(doc->Par(8).Format()[ParValue::Table], 1);
    doc->Undo(false);
  }
}

// A file may end in a table: the rows it grows by go after the last row all the same, and the
// story goes on ending in the table.
TEST_F(TTableEditingTest, ATableThatEndsItsStoryStillGrows) {
  Tables.Row("r0", {1440, 2880});
  const auto perform = [](uint8_t type) { return [type](TDoc& doc) { doc.PerformOperation(type, {}); }; };
  const auto enterAtRowEnd = [](TDoc& doc) {
    doc.PendingTableEdit() = TPendingTableEdit{1, 2, GetTableRow(doc, 2), nullptr, 0};
    doc.PerformOperation(otApplyTableBorderEdit, {});
  };
  const struct {
    const char* Name;
    std::function<void(TDoc&)> Edit;
    int32_t From;
  } cases[] = {
      {"Tab in the last cell", perform(otTabToNextCell), 1},
      {"insert rows below", perform(otInsertRowsBelow), 0},
      {"Enter at the row end", enterAtRowEnd, 2},
  };
  for (const auto& c : cases) {
    auto doc = Doc("[[A{cell}B{cell}{row r0}]]");
    ASSERT_EQ(doc->StoryLastPar(0), 2) << c.Name << ": the story ends in the row";
    const std::vector<std::string> before = Picture(*doc);
    doc->Caret() = TDocPos{c.From, 0, 0, 0};
    doc->Selection().Clear();
    c.Edit(*doc);
    EXPECT_EQ(RowsText(*doc).size(), 2u) << c.Name;
    EXPECT_EQ(Texts(*doc), (std::vector<std::string>{"+A{4}", "+B{4}", "+{5}", "+{4}", "+{4}", "+{5}"})) << c.Name;
    EXPECT_EQ(doc->Caret().Par, 3) << c.Name;
    ASSERT_TRUE(doc->CanUndo()) << c.Name;
    doc->Undo(false);
    EXPECT_EQ(Picture(*doc), before) << c.Name << ": undo";
  }
}

// New cells and paragraphs hold nothing but their marks; the format at the caret must come from
// the text the caret stands in, not from a typing format recorded elsewhere (in a new window, one
// of zeros: text typed there had no font and no size).
TEST_F(TTableEditingTest, TextTypedAfterATableEditTakesTheFormatAtTheCaret) {
  RegisterTypingBodies();
  Tables.Row("r0", {1440, 2880});
  Tables.Row("r1", {1440, 2880});
  // 0 A | 1 B (bold) | 2 row | 3 After
  const std::string oneRow = "[[A{cell}{b1}B{cell}{row r0}]]After\n";
  const auto perform = [](uint8_t type) { return [type](TDoc& doc) { doc.PerformOperation(type, {}); }; };
  const auto enterAtRowEnd = [](TDoc& doc) {  // as Enter on the row end and the row marker do
    doc.PendingTableEdit() = TPendingTableEdit{1, 2, GetTableRow(doc, 2), nullptr, 0};
    doc.PerformOperation(otApplyTableBorderEdit, {});
  };
  const auto insertTable = [](TDoc& doc) {
    doc.Caret() = TDocPos{0, 5, 0, 0};
    int32_t rows = 1, columns = 2;
    uint8_t flag = 0;
    doc.PerformOperation(otInsertTable, {&rows, &columns, &flag});
  };
  const struct {
    const char* Name;
    std::string Text;
    std::function<void(TDoc&)> Edit;
    int32_t From;  // the caret's paragraph before the edit
    int32_t CaretPar;
    int32_t Source;  // the paragraph whose format the caret's takes; -1 not checked
  } cases[] = {
      {"Tab in the last cell", oneRow, perform(otTabToNextCell), 1, 3, 1},
      {"insert rows below", oneRow, perform(otInsertRowsBelow), 1, 3, 0},
      {"Enter at the row end", oneRow, enterAtRowEnd, 2, 3, 0},
      {"insert columns", oneRow, perform(otInsertColumnsLeft), 1, 2, -1},
      {"insert table", "{b1}Hello\nEnd\n", insertTable, 0, 1, 4},
      {"split table", "[[A{cell}{row r0}B{cell}{row r1}]]After\n", perform(otSplitTable), 2, 2, -1},
  };
  for (const auto& c : cases) {
    auto doc = Doc(c.Text);
    doc->Caret() = TDocPos{c.From, 0, 0, 0};
    doc->TypingFormats() = TTypingFormats{};  // as in a window where nothing was typed yet
    c.Edit(*doc);
    ASSERT_EQ(doc->Caret().Par, c.CaretPar) << c.Name;
    const TCharFormat here = CharFormatAtOffset(doc->Par(c.CaretPar), 0);
    if (c.Source >= 0) {
      EXPECT_EQ(here, CharFormatAtOffset(doc->Par(c.Source), 0)) << c.Name;
    }
    EXPECT_EQ(doc->CurCharFormat(), here) << c.Name << ": the format shown at the caret";
    TMemory bytes = Bytes("x");
    int32_t flags = 0;
    doc->PerformOperation(otTypeText, {&bytes, &flags});
    EXPECT_EQ(PlainText(*doc, c.CaretPar).substr(0, 1), "x") << c.Name;
    EXPECT_EQ(CharFormatAtOffset(doc->Par(c.CaretPar), 0), here) << c.Name << ": the typed text";
  }
  for (uint8_t type : {otTypeText, otTypeFragment, otDeleteFragments, otReplaceRange, otInsertSymbol})
    RegisterOperationBody(type, nullptr);
}

TEST_F(TTableEditingTest, TabIntoAMergedColumnLandsInTheTopCellAndGoesOnBelow) {
  Tables.Row("r0", {1440, 2880}).Format.Cells[1].VMergeFirst = 1;
  Tables.RowByName("r0").Format.Cells[1].VMerged = 1;
  Tables.Row("r1", {1440, 2880}).Format.Cells[1].VMerged = 1;
  Tables.Row("r2", {1440, 2880});
  // 0 A | 1 Top | 2 row | 3 C | 4 (continuation) | 5 row | 6 E | 7 F | 8 row
  auto doc = Doc("[[A{cell}Top{cell}{row r0}C{cell}{cell}{row r1}E{cell}F{cell}{row r2}]]After\n");
  doc->Caret() = TDocPos{3, 0, 0, 0};
  doc->PerformOperation(otTabToNextCell, {});
  EXPECT_EQ(doc->Caret().Par, 1) << "the continuation cell leads to the merge's top cell";
  doc->PerformOperation(otTabToNextCell, {});
  EXPECT_EQ(doc->Caret().Par, 6) << "and Tab goes on from where it entered the merge";
}

TEST_F(TTableEditingTest, InsertRowsAddAsManyRowsAsEachRunOfSelectedRows) {
  Tables.Row("r0", {1000});
  Tables.Row("r1", {1000});
  Tables.Row("r2", {1000});
  Tables.Row("r3", {1000});
  // 0 A | 1 row | 2 B | 3 row | 4 C | 5 row | 6 D | 7 row
  auto doc = Doc("[[A{cell}{row r0}B{cell}{row r1}C{cell}{row r2}D{cell}{row r3}]]After\n");
  // Rows A and C as two runs, through a selection of two ranges.
  doc->Selection().SetRange(0, 0, 0, 1);
  doc->Selection().Insert(1, TDocRange{{4, 0, 0, 0}, {4, 1, 0, 0}});
  PerformAndCheckUndo(*doc, otInsertRowsBelow, {}, "below two runs");
  EXPECT_EQ(Texts(*doc), (std::vector<std::string>{"+A{4}", "+{5}", "+{4}", "+{5}", "+B{4}", "+{5}", "+C{4}", "+{5}",
                                                   "+{4}", "+{5}", "+D{4}", "+{5}", "After|"}));

  doc->Undo(false);
  Select(*doc, 2, 0, 4, 1);  // B and C: one run of two
  PerformAndCheckUndo(*doc, otInsertRowsAbove, {}, "above one run");
  EXPECT_EQ(Texts(*doc), (std::vector<std::string>{"+A{4}", "+{5}", "+{4}", "+{5}", "+{4}", "+{5}", "+B{4}", "+{5}",
                                                   "+C{4}", "+{5}", "+D{4}", "+{5}", "After|"}));
}

TEST_F(TTableEditingTest, InsertColumnsHoldTheCellLimit) {
  std::vector<int32_t> edges;
  std::string cells;
  for (int32_t i = 1; i <= 61; ++i) {
    edges.push_back(100 * i);
    cells += "x{cell}";
  }
  Tables.Row("r0", edges);
  auto doc = Doc("[[" + cells + "{row r0}]]After\n");
  const struct {
    int32_t Selected;
    bool Done;
    int32_t Cells;
  } cases[] = {{3, false, 61}, {2, true, 63}};
  for (const auto& c : cases) {
    Services.Calls.clear();
    Select(*doc, 0, 0, c.Selected - 1, 2);
    const std::string name = std::to_string(c.Selected) + " selected";
    PerformAndCheckUndo(*doc, otInsertColumnsRight, {}, name);
    EXPECT_EQ(GetTableRow(*doc, doc->ParCount() - 2)->Format.CellCount, c.Cells) << name;
    EXPECT_EQ(Services.Calls == std::vector<std::string>{std::string("ShowInformation ") + ColumnLimitText}, !c.Done)
        << name;
  }
}

TEST_F(TTableEditingTest, InsertColumnsTakeTheNarrowestCellAtTheEdge) {
  Tables.Row("r0", {1000, 1500, 3000});
  Tables.Row("r1", {800, 1500, 3000});
  // 0 a | 1 b | 2 c | 3 row | 4 d | 5 e | 6 f | 7 row
  auto doc = Doc("[[a{cell}b{cell}c{cell}{row r0}d{cell}e{cell}f{cell}{row r1}]]After\n");
  Select(*doc, 0, 0, 1, 2);  // a and b end at 1500; the narrowest cell ending there is 500 wide
  PerformAndCheckUndo(*doc, otInsertColumnsRight, {}, "right of two cells");
  EXPECT_EQ(RowsText(*doc), (std::vector<std::string>{"0 1000 1500 2000 2500 4000 h0", "0 800 1500 2000 2500 4000 h0"}));
  EXPECT_EQ(Texts(*doc)[2], "+{4}");
  EXPECT_EQ(Texts(*doc)[4], "+c{4}");
}

TEST_F(TTableEditingTest, DeletingCellsShiftsTheRestLeftOrUp) {
  Tables.Row("r0", {1000, 2000, 3000});
  Tables.Row("r1", {1000, 2000, 3000});
  Tables.Row("r2", {1000, 2000, 3000});
  // 0 a | 1 b | 2 c | 3 row | 4 d | 5 e | 6 f | 7 row | 8 g | 9 h | 10 i | 11 row
  const std::string text = "[[a{cell}b{cell}c{cell}{row r0}d{cell}e{cell}f{cell}{row r1}g{cell}h{cell}i{cell}{row r2}]]After\n";
  {
    auto doc = Doc(text);
    doc->Caret() = TDocPos{1, 0, 0, 0};
    int32_t mode = DeleteCellsMode::ShiftLeft;
    PerformAndCheckUndo(*doc, otDeleteTableCells, {&mode}, "shift left");
    EXPECT_EQ(RowsText(*doc)[0], "0 1000 2000 h0");
    EXPECT_EQ(Texts(*doc)[1], "+c{4}");
    doc->Undo(false);  // the builder's rows serve the next document too
  }
  {
    auto doc = Doc(text);
    doc->Caret() = TDocPos{1, 0, 0, 0};
    int32_t mode = DeleteCellsMode::ShiftUp;
    PerformAndCheckUndo(*doc, otDeleteTableCells, {&mode}, "shift up");
    EXPECT_EQ(Texts(*doc), (std::vector<std::string>{"+a{4}", "+e{4}", "+c{4}", "+{5}", "+d{4}", "+h{4}", "+f{4}",
                                                     "+{5}", "+g{4}", "+{4}", "+i{4}", "+{5}", "After|"}));
    EXPECT_EQ(RowsText(*doc).size(), 3u);
    doc->Undo(false);
  }
  {
    auto doc = Doc(text);
    Select(*doc, 4, 0, 8, 1);  // rows d and g
    int32_t mode = DeleteCellsMode::Rows;
    PerformAndCheckUndo(*doc, otDeleteTableCells, {&mode}, "rows");
    EXPECT_EQ(Texts(*doc), (std::vector<std::string>{"+a{4}", "+b{4}", "+c{4}", "+{5}", "After|"}));
    doc->Undo(false);
  }
  {
    auto doc = Doc("Before\n" + text);
    doc->Caret() = TDocPos{5, 0, 0, 0};
    int32_t mode = DeleteCellsMode::Table;
    PerformAndCheckUndo(*doc, otDeleteTableCells, {&mode}, "table");
    EXPECT_EQ(Texts(*doc), (std::vector<std::string>{"Before|", "After|"}));
  }
}


TEST_F(TTableEditingTest, InsertTableKeepsApartFromTextTablesAndTheStoryEnd) {
  Tables.Row("r0", {1440});
  const struct {
    const char* Name;
    std::string Text;
    TDocPos Caret;
    uint8_t NoSeparator;
    std::vector<std::string> Expected;
    int32_t TablePar;
  } cases[] = {
      {"inside a paragraph", "Hello\nEnd\n", {0, 2, 0, 0}, 0, {"He|", "+{4}", "+{4}", "+{5}", "llo|", "End|"}, 1},
      {"at the end of a paragraph", "Hello\nEnd\n", {0, 5, 0, 0}, 0, {"Hello|", "+{4}", "+{4}", "+{5}", "End|"}, 1},
      {"right after a table", "[[A{cell}{row r0}]]After\n", {2, 0, 0, 0}, 0,
       {"+A{4}", "+{5}", "|", "+{4}", "+{4}", "+{5}", "After|"}, 3},
      {"right after a table, asked to glue", "[[A{cell}{row r0}]]After\n", {2, 0, 0, 0}, 1,
       {"+A{4}", "+{5}", "+{4}", "+{4}", "+{5}", "After|"}, 2},
      {"at the story's end", "Last\n", {0, 4, 0, 0}, 0, {"Last|", "+{4}", "+{4}", "+{5}", "|"}, 1},
  };
  for (const auto& c : cases) {
    auto doc = Doc(c.Text);
    doc->Caret() = c.Caret;
    int32_t rows = 1, columns = 2;
    uint8_t flag = c.NoSeparator;
    PerformAndCheckUndo(*doc, otInsertTable, {&rows, &columns, &flag}, c.Name);
    EXPECT_EQ(Texts(*doc), c.Expected) << c.Name;
    EXPECT_EQ(doc->Caret().Par, c.TablePar) << c.Name;
    const TTableRow* row = GetTableRow(*doc, c.TablePar);
    ASSERT_NE(row, nullptr) << c.Name;
    EXPECT_EQ(row->Format.CellCount, 2) << c.Name;
  }
}

// With the caret behind the main story's last character, the table once went into the story
// that follows it.
TEST_F(TTableEditingTest, InsertTableAtTheEndOfTheMainStoryStaysInIt) {
  const TStoryTexts documents[] = {{"Last\n", "Note\n", {}, {}}, {"Last\n", {}, "Note\n", {}},
                                   {"Last\n", {}, {}, "Header\n"}};
  for (const TStoryTexts& stories : documents) {
    auto doc = Tables.Build(stories);
    doc->SetState(EditState::Hidden, false);
    doc->Caret() = TDocPos{0, 4, 0, 0};
    const int32_t mainPars = doc->StoryCount(Story::Main);
    int32_t rows = 1, columns = 2;
    uint8_t flag = 0;
    PerformAndCheckUndo(*doc, otInsertTable, {&rows, &columns, &flag}, "at the main story's end");
    EXPECT_EQ(Texts(*doc), (std::vector<std::string>{"Last|", "+{4}", "+{4}", "+{5}", "|"}));
    EXPECT_EQ(doc->StoryCount(Story::Main), mainPars + 4);
    const int32_t next = doc->StoryLastPar(Story::Main) + 1;
    ASSERT_LT(next, doc->ParCount());
    EXPECT_FALSE(IsTablePar(*doc, next)) << "the next story keeps no table";
    EXPECT_EQ(doc->ParCount() - next, 1);
    EXPECT_EQ(doc->Caret().Par, 1);
  }
}

TEST_F(TTableEditingTest, TextBecomesATableAndBackAgain) {
  const struct {
    const char* Name;
    std::string Text;
    int32_t Columns, Separator;
    std::vector<std::string> Table;
  } cases[] = {
      {"separators are used from the start", "a,b,c\nEnd\n", 2, CellSeparator::Comma,
       {"+a{4}", "+b,c{4}", "+{5}", "End|"}},
      {"fewer separators leave empty cells", "a,b\nEnd\n", 3, CellSeparator::Comma,
       {"+a{4}", "+b{4}", "+{4}", "+{5}", "End|"}},
      {"dashes count as hyphens", "a{endash}b\nEnd\n", 2, '-', {"+a{4}", "+b{4}", "+{5}", "End|"}},
      {"tabs, and the leading tabs of the last piece go", "a{tab}{tab}b\nEnd\n", 2, CellSeparator::Tab,
       {"+a{4}", "+b{4}", "+{5}", "End|"}},
  };
  for (const auto& c : cases) {
    auto doc = Doc(c.Text);
    Select(*doc, 0, 0, 0, doc->Par(0).Length() - 1);
    int32_t columns = c.Columns, rows = 1, separator = c.Separator;
    PerformAndCheckUndo(*doc, otConvertTextToTable, {&columns, &rows, &separator}, c.Name);
    EXPECT_EQ(Texts(*doc), c.Table) << c.Name;
  }

  {
    // A section break inside the range goes; the sections around it become one.
    auto doc = Doc("a,b{sect A}c,d\nEnd\n");
    ASSERT_EQ(doc->SectionCount(), 2);
    Select(*doc, 0, 0, 1, 3);
    int32_t columns = 2, rows = 0, separator = CellSeparator::Comma;
    PerformAndCheckUndo(*doc, otConvertTextToTable, {&columns, &rows, &separator}, "section break");
    EXPECT_EQ(Texts(*doc), (std::vector<std::string>{"+a{4}", "+b{4}", "+{5}", "+c{4}", "+d{4}", "+{5}", "End|"}));
    EXPECT_EQ(doc->SectionCount(), 1);
  }

  // Paragraph marks: two paragraphs to a row; the story's last paragraph stays behind the table.
  auto doc = Doc("x\ny\nz\n");
  Select(*doc, 0, 0, 2, 1);
  int32_t columns = 2, rows = 2, separator = CellSeparator::ParagraphMarks;
  PerformAndCheckUndo(*doc, otConvertTextToTable, {&columns, &rows, &separator}, "paragraph marks");
  EXPECT_EQ(Texts(*doc), (std::vector<std::string>{"+x{4}", "+y{4}", "+{5}", "+z{4}", "+{4}", "+{5}", "|"}));

  // And back: every cell a paragraph, or one paragraph a row with the separator between cells.
  Options().Internal.TableToText_CellSep = CellSeparator::ParagraphMarks;
  doc->Selection().Clear();
  doc->Caret() = TDocPos{3, 0, 0, 0};
  PerformAndCheckUndo(*doc, otConvertTableToText, {}, "to paragraphs");
  EXPECT_EQ(Texts(*doc), (std::vector<std::string>{"x|", "y|", "z|", "|", "|"}));
  doc->Undo(false);
  Options().Internal.TableToText_CellSep = CellSeparator::Comma;
  doc->Selection().Clear();
  doc->Caret() = TDocPos{3, 0, 0, 0};
  PerformAndCheckUndo(*doc, otConvertTableToText, {}, "with commas");
  EXPECT_EQ(Texts(*doc), (std::vector<std::string>{"x,y|", "z,|", "|"}));
  EXPECT_EQ(doc->Par(0).Format()[ParValue::TabTable], -1) << "stops come only with tabs";
  doc->Undo(false);

  // A control code would end up as a stray byte in the stream: it ends paragraphs instead.
  Options().Internal.TableToText_CellSep = 0;
  doc->Selection().Clear();
  doc->Caret() = TDocPos{3, 0, 0, 0};
  PerformAndCheckUndo(*doc, otConvertTableToText, {}, "control code");
  EXPECT_EQ(Texts(*doc), (std::vector<std::string>{"x|", "y|", "z|", "|", "|"}));
}

// A template of four rows, told apart by their heights: the first and the last row of a new
// table take the template's first and last, each row between takes its own template row up to
// the template's second last. Converted text once took the template row before its own.
TEST_F(TTableEditingTest, NewRowsTakeTheTemplateRowOfTheirPosition) {
  class TFourRows final : public IDefaultTableReader {
  public:
    std::optional<TDefaultTable> ReadDefaultTable(const std::filesystem::path&) override {
      TDefaultTable table;
      for (int32_t height : {100, 200, 300, 400}) {
        TRowFormat row{};
        row.Height = height;
        row.CellCount = 1;
        row.Cells[0].RightEdge = 1440;
        table.Rows.push_back(row);
      }
      return table;
    }
  } reader;
  SetDefaultTableReader(&reader);
  struct TUninstall {
    ~TUninstall() { SetDefaultTableReader(nullptr); }
  } uninstall;
  const auto heights = [](TDoc& doc) {
    std::vector<int32_t> found;
    for (int32_t p = 0; p < doc.ParCount(); ++p)
      if (IsTablePar(doc, p) && IsRowEndPar(doc, p)) found.push_back(GetTableRow(doc, p)->Format.Height);
    return found;
  };
  const std::vector<int32_t> expected{100, 200, 300, 300, 400};

  auto converted = Doc("a\nb\nc\nd\ne\nEnd\n");
  Select(*converted, 0, 0, 4, 1);
  int32_t columns = 1, rows = 5, separator = CellSeparator::Comma;
  PerformAndCheckUndo(*converted, otConvertTextToTable, {&columns, &rows, &separator}, "converted text");
  EXPECT_EQ(heights(*converted), expected) << "converted text";

  auto inserted = Doc("End\n");
  uint8_t flag = 0;
  PerformAndCheckUndo(*inserted, otInsertTable, {&rows, &columns, &flag}, "inserted table");
  EXPECT_EQ(heights(*inserted), expected) << "inserted table";
}

TEST_F(TTableEditingTest, ATableConvertedWithTabsKeepsItsColumnsAsTabStops) {
  Tables.Row("r0", {1440, 2880});
  auto doc = Doc("[[a{cell}b{cell}{row r0}]]After\n");
  CreateTabManager();
  struct TFreeTabs {
    ~TFreeTabs() { FreeTabManager(); }
  } freeTabs;
  Options().Internal.TableToText_CellSep = CellSeparator::Tab;
  PerformAndCheckUndo(*doc, otConvertTableToText, {}, "with tabs");
  EXPECT_EQ(Texts(*doc), (std::vector<std::string>{"a{9}b|", "After|"}));
  const int32_t index = doc->Par(0).Format()[ParValue::TabTable];
  ASSERT_GE(index, 0);
  const TTabTable& stops = TabManager().Table(index);
  ASSERT_EQ(stops.Count(), 2);
  EXPECT_EQ(TabPosition(stops.Tab(0)), 1440);
  EXPECT_EQ(TabPosition(stops.Tab(1)), 2880);
  doc->Undo(false);
}

TEST_F(TTableEditingTest, TheMergePlanRefusesWithItsReason) {
  Tables.Row("r0", {1000, 2000});
  Tables.Row("r1", {1000, 2000});
  Tables.Row("r2", {500, 2000});
  // 0 a | 1 b | 2 row | 3 c | 4 d | 5 row | 6 e | 7 f | 8 row
  auto doc = Doc("[[a{cell}b{cell}{row r0}c{cell}d{cell}{row r1}e{cell}f{cell}{row r2}]]After\n");
  const struct {
    const char* Name;
    int32_t StartPar, StartOffset, FinishPar, FinishOffset;
    bool Ok;
    int32_t Reason;
  } cases[] = {
      {"no selection", 0, 0, 0, 0, false, MergeReason::NotMultipleCells},
      {"inside one cell", 0, 0, 0, 1, false, MergeReason::NotMultipleCells},
      {"only a row end", 2, 0, 2, 1, false, MergeReason::OnlyRowEnds},
      {"rows of different extents", 3, 0, 6, 1, false, MergeReason::CannotMerge},
      {"a row", 0, 0, 1, 1, true, MergeReason::CannotMerge},
      {"a 2 x 2 block", 0, 0, 4, 1, true, MergeReason::CannotMerge},
  };
  for (const auto& c : cases) {
    doc->Selection().Clear();
    if (c.FinishPar != c.StartPar || c.FinishOffset != c.StartOffset)
      doc->Selection().SetRange(c.StartPar, c.StartOffset, c.FinishPar, c.FinishOffset);
    const TMergePlan plan = GetMergeCellsPlan(*doc);
    EXPECT_EQ(plan.Ok, c.Ok) << c.Name;
    EXPECT_EQ(plan.Reason, c.Reason) << c.Name;
  }
}

TEST_F(TTableEditingTest, MergingJoinsTextsAndDropsEmptyCells) {
  Tables.Row("r0", {1000, 2000, 3000});
  Tables.Row("r1", {1000, 2000, 3000});
  // 0 a | 1 (empty) | 2 c | 3 row | 4 d | 5 e | 6 f | 7 row
  const std::string text = "[[a{cell}{cell}c{cell}{row r0}d{cell}e{cell}f{cell}{row r1}]]After\n";
  {
    auto doc = Doc(text);
    Select(*doc, 0, 0, 2, 1);
    PerformAndCheckUndo(*doc, otMergeCells, {}, "one row");
    EXPECT_EQ(Texts(*doc), (std::vector<std::string>{"+a|", "+c{4}", "+{5}", "+d{4}", "+e{4}", "+f{4}", "+{5}",
                                                     "After|"}));
    EXPECT_EQ(RowsText(*doc)[0], "0 3000 h0") << "a merge within one row is no vertical merge";
    doc->Undo(false);  // the builder's rows serve the next document too
  }
  {
    auto doc = Doc(text);
    Select(*doc, 2, 0, 2, 1);  // c over f
    doc->Selection().Insert(1, TDocRange{{6, 0, 0, 0}, {6, 1, 0, 0}});
    PerformAndCheckUndo(*doc, otMergeCells, {}, "two rows");
    EXPECT_EQ(Texts(*doc), (std::vector<std::string>{"+a{4}", "+{4}", "+c|", "+f{4}", "+{5}", "+d{4}", "+e{4}",
                                                     "+{4}", "+{5}", "After|"}));
    EXPECT_EQ(RowsText(*doc), (std::vector<std::string>{"0 1000 2000 3000^ h0", "0 1000 2000 3000| h0"}));
  }
}

TEST_F(TTableEditingTest, MergingTheLastUnmergedColumnKeepsTheLaidOutRowHeight) {
  TTableRow& r0 = Tables.Row("r0", {1000, 2000});
  TTableRow& r1 = Tables.Row("r1", {1000, 2000});
  r0.Format.Cells[0].VMerged = r0.Format.Cells[0].VMergeFirst = 1;
  r1.Format.Cells[0].VMerged = 1;
  // 0 a | 1 b | 2 row | 3 (continuation) | 4 c | 5 row
  const std::string text = "[[a{cell}b{cell}{row r0}{cell}c{cell}{row r1}]]After\n";
  SetRowGeometrySource([&](TDoc&, const TTableRow& row, TRowGeometry& geometry) {
    geometry.Height = &row == &Tables.RowByName("r0") ? 300 : 500;
    return true;
  });
  for (const bool laidOut : {true, false}) {
    if (!laidOut) SetRowGeometrySource(nullptr);
    auto doc = Doc(text);
    Select(*doc, 1, 0, 1, 1);  // b over c
    doc->Selection().Insert(1, TDocRange{{4, 0, 0, 0}, {4, 1, 0, 0}});
    const std::string name = laidOut ? "laid out" : "never laid out";
    PerformAndCheckUndo(*doc, otMergeCells, {}, name);
    // Every cell of the lower row continues a merge, so the row goes; the one left keeps its
    // laid-out height rather than the height of a row of merged cells.
    EXPECT_EQ(RowsText(*doc), (std::vector<std::string>{laidOut ? "0 1000 2000 h300" : "0 1000 2000 h360"})) << name;
    doc->Undo(false);
  }
}

TEST_F(TTableEditingTest, SplittingACellGivesTheRemainderToTheFirstPiece) {
  Tables.Row("r0", {1000, 2000});
  // 0 p1 | 1 p2 | 2 p3 | 3 p4 | 4 p5 | 5 b | 6 row
  auto doc = Doc("[[p1\np2\np3\np4\np5{cell}b{cell}{row r0}]]After\n");
  doc->Caret() = TDocPos{0, 0, 0, 0};
  Options().Internal.SplitCellsCols = 3;
  Options().Internal.SplitCellsRows = 1;
  PerformAndCheckUndo(*doc, otSplitCells, {}, "three columns");
  EXPECT_EQ(RowsText(*doc)[0], "0 334 667 1000 2000 h0");
  EXPECT_EQ(Texts(*doc), (std::vector<std::string>{"+p1|", "+p2{4}", "+p3|", "+p4{4}", "+p5{4}", "+b{4}", "+{5}",
                                                   "After|"}));
  doc->Undo(false);

  Options().Internal.SplitCellsCols = 1;
  Options().Internal.SplitCellsRows = 2;
  PerformAndCheckUndo(*doc, otSplitCells, {}, "two rows");
  EXPECT_EQ(Texts(*doc), (std::vector<std::string>{"+p1|", "+p2|", "+p3{4}", "+b{4}", "+{5}", "+p4|", "+p5{4}",
                                                   "+{4}", "+{5}", "After|"}));
  EXPECT_EQ(RowsText(*doc), (std::vector<std::string>{"0 1000 2000^ h0", "0 1000 2000| h0"}));
  doc->Undo(false);

  // Both at once: the piece moved into the new row is split into columns like the first one.
  Options().Internal.SplitCellsCols = 2;
  Options().Internal.SplitCellsRows = 2;
  PerformAndCheckUndo(*doc, otSplitCells, {}, "two columns and two rows");
  EXPECT_EQ(Texts(*doc), (std::vector<std::string>{"+p1|", "+p2{4}", "+p3{4}", "+b{4}", "+{5}", "+p4{4}", "+p5{4}",
                                                   "+{4}", "+{5}", "After|"}));
  EXPECT_EQ(RowsText(*doc), (std::vector<std::string>{"0 500 1000 2000^ h0", "0 500 1000 2000| h0"}));
  doc->Undo(false);
}

// The selection as "first par-last par" per range of whole paragraphs (neighbouring ranges
// are one).
std::vector<std::string> SelectedPars(const TDoc& doc) {
  std::vector<std::string> ranges;
  for (int32_t i = 0; i < doc.Selection().Count(); ++i) {
    const TDocRange& range = doc.Selection().GetRange(i);
    if (IsEmptyRange(range)) continue;
    std::string text = std::to_string(range.Start.Par) + "-" + std::to_string(range.Finish.Par);
    if (range.Start.Offset != 0 || range.Finish.Offset != doc.Par(range.Finish.Par).Length()) text += " (part)";
    ranges.push_back(text);
  }
  return ranges;
}

// What was split stays selected: in each row, the split cell through the last of its new cells.
TEST_F(TTableEditingTest, SplitCellsSelectsEachSplitCellWithItsNewCells) {
  Tables.Row("r0", {1000, 2000, 3000});
  Tables.Row("r1", {1000, 2000, 3000});
  // 0 a | 1 b | 2 c | 3 row | 4 d | 5 e | 6 f | 7 row
  const std::string text = "[[a{cell}b{cell}c{cell}{row r0}d{cell}e{cell}f{cell}{row r1}]]After\n";
  const struct {
    const char* Name;
    std::vector<int32_t> Cells;  // the cells selected before; one: only the caret there
    int32_t Columns, Rows;
    std::vector<std::string> Selected;
    int32_t CaretPar;
  } cases[] = {
      // a a' | b b' | c | row ...: both ranges of row 0, each cell with its new one
      {"two cells of a row into columns", {0, 1}, 2, 1, {"0-3"}, 0},
      // a | b b' | c | row | d | e e' | f | row
      {"one cell in each of two rows", {1, 5}, 2, 1, {"1-2", "6-7"}, 1},
      {"three columns from the caret's cell", {2}, 3, 1, {"2-4"}, 2},
      // a | b | c | row | (a's second row) ...: the split cells themselves
      {"into rows", {0, 1}, 1, 2, {"0-1"}, 0},
  };
  for (const auto& c : cases) {
    auto doc = Doc(text);
    doc->Selection().Clear();
    doc->Caret() = TDocPos{c.Cells.front(), 0, 0, 0};
    if (c.Cells.size() > 1) {
      doc->Selection().SetCount(int32_t(c.Cells.size()));
      for (size_t i = 0; i < c.Cells.size(); ++i)
        MakeDocRange(c.Cells[i], 0, c.Cells[i], 1, doc->Selection().GetRange(int32_t(i)));
    }
    Options().Internal.SplitCellsCols = c.Columns;
    Options().Internal.SplitCellsRows = c.Rows;
    PerformAndCheckUndo(*doc, otSplitCells, {}, c.Name);
    EXPECT_EQ(SelectedPars(*doc), c.Selected) << c.Name;
    EXPECT_EQ(doc->Caret().Par, c.CaretPar) << c.Name;
    EXPECT_EQ(doc->Caret().Offset, 0) << c.Name;
    doc->Undo(false);
  }
}

// A merge start split into columns splits the cells that continue it alike: each new column
// is a merge of its own, as high as the old one.
TEST_F(TTableEditingTest, SplittingAMergedCellIntoColumnsSplitsTheCellsBelowItToo) {
  Tables.Row("t0", {1000, 2000}).Format.Cells[0].VMergeFirst = 1;
  Tables.RowByName("t0").Format.Cells[0].VMerged = 1;
  for (const char* name : {"t1", "t2"}) Tables.Row(name, {1000, 2000}).Format.Cells[0].VMerged = 1;
  // 0 p1 | 1 p2 | 2 b | 3 row | 4 (continues) | 5 d | 6 row | 7 (continues) | 8 f | 9 row
  auto doc = Doc("[[p1\np2{cell}b{cell}{row t0}{cell}d{cell}{row t1}{cell}f{cell}{row t2}]]After\n");
  doc->Caret() = TDocPos{0, 0, 0, 0};
  Options().Internal.SplitCellsCols = 2;
  Options().Internal.SplitCellsRows = 1;
  PerformAndCheckUndo(*doc, otSplitCells, {}, "two columns");
  EXPECT_EQ(RowsText(*doc),
            (std::vector<std::string>{"0 500^ 1000^ 2000 h0", "0 500| 1000| 2000 h0", "0 500| 1000| 2000 h0"}));
  EXPECT_EQ(Texts(*doc), (std::vector<std::string>{"+p1{4}", "+p2{4}", "+b{4}", "+{5}", "+{4}", "+{4}", "+d{4}", "+{5}",
                                                   "+{4}", "+{4}", "+f{4}", "+{5}", "After|"}));
  doc->Undo(false);

  // The cell limit counts the rows below as well.
  Tables.Row("w0", {1000, 2000}).Format.Cells[0].VMergeFirst = 1;
  Tables.RowByName("w0").Format.Cells[0].VMerged = 1;
  std::vector<int32_t> edges;
  for (int32_t c = 1; c <= 63; ++c) edges.push_back(1000 * c);
  Tables.Row("w1", edges).Format.Cells[0].VMerged = 1;
  std::string text = "[[a{cell}b{cell}{row w0}";
  for (int32_t c = 0; c < 63; ++c) text += "{cell}";
  text += "{row w1}]]After\n";
  auto wide = Doc(text);
  wide->Caret() = TDocPos{0, 0, 0, 0};
  const std::vector<std::string> before = RowsText(*wide);
  Services.Calls.clear();
  wide->PerformOperation(otSplitCells, {});
  EXPECT_EQ(RowsText(*wide), before) << "the lower row would get 63 + 1 cells";
  EXPECT_EQ(Services.Calls, std::vector<std::string>{std::string("ShowInformation ") + ColumnLimitText});
}

TEST_F(TTableEditingTest, SplittingAMergedCellIntoRowsUsesTheRowsItSpans) {
  Tables.Row("m0", {1000, 2000}).Format.Cells[1].VMergeFirst = 1;
  Tables.RowByName("m0").Format.Cells[1].VMerged = 1;
  for (const char* name : {"m1", "m2", "m3"}) Tables.Row(name, {1000, 2000}).Format.Cells[1].VMerged = 1;
  Tables.Row("plain", {1000, 2000});
  const struct {
    const char* Name;
    std::string Text;  // the right cell of the first row starts a merge over the rows below
    int32_t Rows;
    std::vector<std::string> Texts;
    std::vector<std::string> RowsAfter;
  } cases[] = {
      {"as many rows as pieces", "[[a{cell}p1\np2{cell}{row m0}c{cell}{cell}{row m1}e{cell}f{cell}{row plain}]]After\n", 2,
       {"+a{4}", "+p1{4}", "+{5}", "+c{4}", "+p2{4}", "+{5}", "+e{4}", "+f{4}", "+{5}", "After|"},
       {"0 1000 2000 h0", "0 1000 2000 h0", "0 1000 2000 h0"}},
      {"a missing row goes into the first gap",
       "[[a{cell}p1\np2\np3{cell}{row m0}c{cell}{cell}{row m1}e{cell}f{cell}{row plain}]]After\n", 3,
       {"+a{4}", "+p1{4}", "+{5}", "+{4}", "+p2{4}", "+{5}", "+c{4}", "+p3{4}", "+{5}", "+e{4}", "+f{4}", "+{5}",
        "After|"},
       {"0 1000^ 2000 h0", "0 1000| 2000 h0", "0 1000 2000 h0", "0 1000 2000 h0"}},
      {"more rows than pieces: each piece keeps two rows",
       "[[a{cell}p1\np2{cell}{row m0}c{cell}{cell}{row m1}e{cell}{cell}{row m2}g{cell}{cell}{row m3}]]After\n", 2,
       {"+a{4}", "+p1{4}", "+{5}", "+c{4}", "+{4}", "+{5}", "+e{4}", "+p2{4}", "+{5}", "+g{4}", "+{4}", "+{5}",
        "After|"},
       {"0 1000 2000^ h0", "0 1000 2000| h0", "0 1000 2000^ h0", "0 1000 2000| h0"}},
  };
  Options().Internal.SplitCellsCols = 1;
  for (const auto& c : cases) {
    auto doc = Doc(c.Text);
    doc->Caret() = TDocPos{1, 0, 0, 0};
    Options().Internal.SplitCellsRows = c.Rows;
    PerformAndCheckUndo(*doc, otSplitCells, {}, c.Name);
    EXPECT_EQ(Texts(*doc), c.Texts) << c.Name;
    EXPECT_EQ(RowsText(*doc), c.RowsAfter) << c.Name;
    doc->Undo(false);  // the builder's rows serve the next document too
  }
}

TEST_F(TTableEditingTest, RowFormatChangesSnapAndANoOpRecordsNothing) {
  Tables.Row("r0", {1000, 2000});
  Tables.Row("r1", {1000, 2000});
  auto doc = Doc("[[a{cell}b{cell}{row r0}c{cell}d{cell}{row r1}]]After\n");
  TTableRow& row = Tables.RowByName("r1");
  TFormatTableRowsRecord same;
  same.Rows = {&row};
  same.Blocks = {row.Format};
  PerformAndCheckUndo(*doc, otFormatTableRows, {&same}, "unchanged");

  TFormatTableRowsRecord moved;
  moved.Rows = {&row};
  moved.Blocks = {row.Format};
  moved.Blocks[0].Cells[0].RightEdge = 1002;  // within the tolerance of the column edge
  PerformAndCheckUndo(*doc, otFormatTableRows, {&moved}, "snapped back");
  EXPECT_FALSE(doc->CanUndo()) << "an edge that snaps back changes nothing";

  TFormatTableRowsRecord higher;
  higher.Rows = {&row};
  higher.Blocks = {row.Format};
  higher.Blocks[0].Height = -400;
  PerformAndCheckUndo(*doc, otFormatTableRows, {&higher}, "exact height");
  EXPECT_EQ(RowsText(*doc)[1], "0 1000 2000 h-400");
}

TEST_F(TTableEditingTest, ARowChangeThatWouldCrossCellEdgesIsRefusedWhole) {
  Tables.Row("r0", {1000, 2000});
  Tables.Row("r1", {1000, 2000});
  auto doc = Doc("[[a{cell}b{cell}{row r0}c{cell}d{cell}{row r1}]]After\n");
  TTableRow& first = Tables.RowByName("r0");
  TTableRow& second = Tables.RowByName("r1");
  const std::vector<std::string> before = RowsText(*doc);
  const struct {
    const char* name;
    int32_t left, right0, right1;
  } cases[] = {
      {"first cell's right edge past the second's", 0, 2500, 2000},
      {"left edge right of the first cell's end", 1200, 1000, 2000},
      {"last cell ends before it starts", 0, 1000, 900},
  };
  for (const auto& c : cases) {
    TFormatTableRowsRecord record;
    record.Rows = {&first, &second};
    record.Blocks = {first.Format, second.Format};
    record.Blocks[0].Height = -400;  // a sound change of the other row goes too
    record.Blocks[1].LeftEdge = c.left;
    record.Blocks[1].Cells[0].RightEdge = c.right0;
    record.Blocks[1].Cells[1].RightEdge = c.right1;
    doc->PerformOperation(otFormatTableRows, {&record});
    EXPECT_EQ(RowsText(*doc), before) << c.name;
    EXPECT_FALSE(doc->CanUndo()) << c.name;
  }
  // A row that came crossed from its file may still get other changes.
  second.Format.Cells[1].RightEdge = 900;
  TFormatTableRowsRecord higher;
  higher.Rows = {&second};
  higher.Blocks = {second.Format};
  higher.Blocks[0].Height = 300;
  PerformAndCheckUndo(*doc, otFormatTableRows, {&higher}, "crossed already");
  EXPECT_EQ(RowsText(*doc)[1], "0 1000 900 h300");
}

TEST_F(TTableEditingTest, DistributingColumnsAndSplittingTheTable) {
  Tables.Row("r0", {500, 2000, 2600});
  Tables.Row("r1", {1000, 2600});
  // 0 a | 1 b | 2 c | 3 row | 4 d | 5 e | 6 row
  auto doc = Doc("[[a{cell}b{cell}c{cell}{row r0}d{cell}e{cell}{row r1}]]After\n");
  PerformAndCheckUndo(*doc, otDistributeColumnsEvenly, {}, "whole table");
  EXPECT_EQ(RowsText(*doc), (std::vector<std::string>{"0 866 1733 2600 h0", "0 1300 2600 h0"}));

  doc->Caret() = TDocPos{4, 0, 0, 0};
  PerformAndCheckUndo(*doc, otSplitTable, {}, "split");
  EXPECT_EQ(Texts(*doc), (std::vector<std::string>{"+a{4}", "+b{4}", "+c{4}", "+{5}", "|", "+d{4}", "+e{4}", "+{5}",
                                                   "After|"}));
  EXPECT_EQ(doc->Caret().Par, 4);

  // Splitting at the first row gives the user a paragraph above the table.
  auto top = Doc("[[a{cell}{row r1}]]After\n");
  top->Caret() = TDocPos{0, 0, 0, 0};
  PerformAndCheckUndo(*top, otSplitTable, {}, "split at the first row");
  EXPECT_EQ(Texts(*top), (std::vector<std::string>{"|", "+a{4}", "+{5}", "After|"}));
  EXPECT_EQ(top->Caret().Par, 0);
}

TEST_F(TTableEditingTest, DistributingRowsKeepsExactRowsExact) {
  Tables.Row("r0", {1000});
  Tables.Row("r1", {1000}).Format.Height = -200;
  Tables.Row("r2", {1000});
  auto doc = Doc("[[a{cell}{row r0}b{cell}{row r1}c{cell}{row r2}]]After\n");
  PerformAndCheckUndo(*doc, otDistributeRowsEvenly, {}, "without a layout");
  EXPECT_FALSE(doc->CanUndo()) << "rows that were never laid out keep their heights";

  // Laid out at 300, 200 and 700 twips, the tallest content 400: the mean 400 wins.
  SetRowGeometrySource([&](TDoc&, const TTableRow& row, TRowGeometry& geometry) {
    geometry.Height = &row == &Tables.RowByName("r0") ? 300 : &row == &Tables.RowByName("r1") ? 200 : 700;
    geometry.ContentHeight = &row == &Tables.RowByName("r2") ? 400 : 100;
    return true;
  });
  PerformAndCheckUndo(*doc, otDistributeRowsEvenly, {}, "laid out");
  EXPECT_EQ(RowsText(*doc), (std::vector<std::string>{"0 1000 h400", "0 1000 h-400", "0 1000 h400"}));
}

TEST_F(TTableEditingTest, InsertCellsShiftRightPerRowOrNotAtAll) {
  std::vector<int32_t> edges;
  std::string cells;
  for (int32_t i = 1; i <= 62; ++i) {
    edges.push_back(100 * i);
    cells += "x{cell}";
  }
  Tables.Row("full", edges);
  Tables.Row("short", {100, 200});
  // 0..61 cells | 62 row | 63 a | 64 b | 65 row
  auto doc = Doc("[[" + cells + "{row full}a{cell}b{cell}{row short}]]After\n");
  Select(*doc, 0, 0, 1, 2);  // two cells of the full row: one too many
  doc->Selection().Insert(1, TDocRange{{63, 0, 0, 0}, {63, 2, 0, 0}});
  PerformAndCheckUndo(*doc, otInsertCells, {}, "overflowing");
  EXPECT_EQ(Services.Calls, std::vector<std::string>{std::string("ShowInformation ") + ColumnLimitText});
  EXPECT_EQ(GetTableRow(*doc, 65)->Format.CellCount, 2) << "no row changes when one would overflow";

  Select(*doc, 63, 0, 63, 2);
  doc->Selection().Insert(1, TDocRange{{0, 0, 0, 0}, {0, 2, 0, 0}});
  PerformAndCheckUndo(*doc, otInsertCells, {}, "within the limit");
  EXPECT_EQ(GetTableRow(*doc, doc->ParCount() - 2)->Format.CellCount, 3);
  EXPECT_EQ(GetTableRow(*doc, 63)->Format.CellCount, 63);
}

TEST_F(TTableEditingTest, InsertCellsShiftDownPushesTheSelectedColumnsIntoNewRows) {
  Tables.Row("r0", {1000, 2000, 3000});
  Tables.Row("r1", {1000, 2000, 3000});
  // 0 a | 1 b | 2 c | 3 row | 4 d | 5 e | 6 f | 7 row
  const std::string text = "[[a{cell}b{cell}c{cell}{row r0}d{cell}e{cell}f{cell}{row r1}]]After\n";
  uint8_t down = 1;
  {
    auto doc = Doc(text);
    doc->Caret() = TDocPos{1, 0, 0, 0};  // one cell: its column moves one row down
    PerformAndCheckUndo(*doc, otInsertCells, {&down}, "one cell");
    EXPECT_EQ(Texts(*doc), (std::vector<std::string>{"+a{4}", "+{4}", "+c{4}", "+{5}", "+d{4}", "+b{4}", "+f{4}",
                                                     "+{5}", "+{4}", "+e{4}", "+{4}", "+{5}", "After|"}));
    EXPECT_EQ(RowsText(*doc).size(), 3u);
    EXPECT_EQ(doc->Caret().Par, 1);
    doc->Undo(false);  // the builder's rows serve the next document too
  }
  {
    auto doc = Doc(text);
    Select(*doc, 0, 0, 0, 1);  // a and d: two rows, the first column moves two rows down
    doc->Selection().Insert(1, TDocRange{{4, 0, 0, 0}, {4, 1, 0, 0}});
    PerformAndCheckUndo(*doc, otInsertCells, {&down}, "two rows of one column");
    EXPECT_EQ(Texts(*doc), (std::vector<std::string>{"+{4}", "+b{4}", "+c{4}", "+{5}", "+{4}", "+e{4}", "+f{4}",
                                                     "+{5}", "+a{4}", "+{4}", "+{4}", "+{5}", "+d{4}", "+{4}",
                                                     "+{4}", "+{5}", "After|"}));
    EXPECT_EQ(RowsText(*doc).size(), 4u);
    doc->Undo(false);
  }
  {
    auto doc = Doc(text);
    doc->Caret() = TDocPos{3, 0, 0, 0};  // only a row end: new cells go in to the right
    PerformAndCheckUndo(*doc, otInsertCells, {&down}, "row end");
    EXPECT_EQ(RowsText(*doc).size(), 2u);
    doc->Undo(false);
  }
}

// A shorter row below gets a cell of its own for a column that has none there, and what stands
// empty afterwards is what is selected.
TEST_F(TTableEditingTest, InsertCellsShiftDownGivesAShortRowACellAndSelectsTheEmptiedCells) {
  Tables.Row("r0", {1000, 2000, 3000});
  Tables.Row("r1", {1000, 2000});
  uint8_t down = 1;
  const struct {
    const char* Name;
    std::vector<int32_t> Cells;
    std::vector<std::string> Texts;
    std::vector<std::string> Selected;
  } cases[] = {
      // 0 a | 1 b | 2 c | 3 row | 4 d | 5 e | 6 row: b takes e's place and c the new cell beside it
      {"b and c",
       {1, 2},
       {"+a{4}", "+{4}", "+{4}", "+{5}", "+d{4}", "+b{4}", "+c{4}", "+{5}", "+{4}", "+e{4}", "+{4}", "+{5}", "After|"},
       {"1-2"}},
      // c lies beyond the short row: the last cell left of it takes it
      {"c alone",
       {2},
       {"+a{4}", "+b{4}", "+{4}", "+{5}", "+d{4}", "+c{4}", "+{5}", "+{4}", "+e{4}", "+{5}", "After|"},
       {"2-2"}},
  };
  for (const auto& c : cases) {
    auto doc = Doc("[[a{cell}b{cell}c{cell}{row r0}d{cell}e{cell}{row r1}]]After\n");
    doc->Caret() = TDocPos{c.Cells.front(), 0, 0, 0};
    doc->Selection().SetCount(int32_t(c.Cells.size()));
    for (size_t i = 0; i < c.Cells.size(); ++i)
      MakeDocRange(c.Cells[i], 0, c.Cells[i], 1, doc->Selection().GetRange(int32_t(i)));
    PerformAndCheckUndo(*doc, otInsertCells, {&down}, c.Name);
    EXPECT_EQ(Texts(*doc), c.Texts) << c.Name;
    EXPECT_EQ(SelectedPars(*doc), c.Selected) << c.Name;
    doc->Undo(false);
  }
}

TEST_F(TTableEditingTest, APendingEdgeEditAddsARowOrAColumnBorder) {
  Tables.Row("r0", {1000, 2000, 3000});
  Tables.Row("r1", {1000, 2500, 3000});
  // 0 a | 1 b | 2 c | 3 row | 4 d | 5 e | 6 f | 7 row
  const std::string text = "[[a{cell}b{cell}c{cell}{row r0}d{cell}e{cell}f{cell}{row r1}]]After\n";
  const auto pend = [](TDoc& doc, uint8_t kind, int32_t x, TTableRow* reference, TTableRow* following) {
    doc.PendingTableEdit() = TPendingTableEdit{kind, 1, reference, following, x};
  };
  {
    auto doc = Doc(text);
    pend(*doc, 1, 0, GetTableRow(*doc, 3), GetTableRow(*doc, 7));
    PerformAndCheckUndo(*doc, otApplyTableBorderEdit, {}, "a row between");
    EXPECT_EQ(Texts(*doc), (std::vector<std::string>{"+a{4}", "+b{4}", "+c{4}", "+{5}", "+{4}", "+{4}", "+{4}", "+{5}",
                                                     "+d{4}", "+e{4}", "+f{4}", "+{5}", "After|"}));
    EXPECT_EQ(doc->Caret().Par, 4);
    EXPECT_EQ(doc->PendingTableEdit().Kind, 0) << "an edit is applied once";
    doc->Undo(false);
  }
  const struct {
    int32_t X;
    bool WholeColumns;
    std::vector<std::string> Rows;
  } borders[] = {
      // On an edge in both rows: a cell as wide as the narrowest ending there goes in.
      {1000, false, {"0 1000 2000 3000 4000 h0", "0 1000 2000 3500 4000 h0"}},
      // On an edge in the first row, inside a cell of the second, which widens instead.
      {2000, false, {"0 1000 2000 3000 4000 h0", "0 1000 3500 4000 h0"}},
      // Through two whole columns at their right edge: they share their width with the new one.
      {2000, true, {"0 667 1334 2000 3000 h0", "0 667 1334 2000 3000 h0"}},
  };
  for (const auto& c : borders) {
    Tables.Row("r1", c.WholeColumns ? std::vector<int32_t>{1000, 2000, 3000} : std::vector<int32_t>{1000, 2500, 3000});
    auto doc = Doc(text);
    if (c.WholeColumns) {
      Select(*doc, 0, 0, 1, 2);
      doc->Selection().Insert(1, TDocRange{{4, 0, 0, 0}, {5, 2, 0, 0}});
    }
    pend(*doc, 2, c.X, nullptr, nullptr);
    const std::string name = "border at " + std::to_string(c.X) + (c.WholeColumns ? " through columns" : "");
    PerformAndCheckUndo(*doc, otApplyTableBorderEdit, {}, name);
    EXPECT_EQ(RowsText(*doc), c.Rows) << name;
    EXPECT_TRUE(doc->Selection().IsSingleEmpty()) << name;
    doc->Undo(false);
  }
  {
    auto doc = Doc(text);
    auto gone = std::make_unique<TTableRow>();
    pend(*doc, 1, 0, gone.get(), nullptr);  // a row this table does not hold
    PerformAndCheckUndo(*doc, otApplyTableBorderEdit, {}, "stale edit");
  }
}

TEST_F(TTableEditingTest, ATableTypedUnderATableTakesItsEdgesUnlessTooDifferent) {
  const struct {
    const char* Name;
    std::vector<int32_t> Above, Typed;
    int32_t TypedLeft;
    std::string Expected;
  } cases[] = {
      {"same cell count", {1000, 3000}, {1200, 2900}, 50, "0 1000 3000 h0"},
      {"other count, width close", {1000, 2000, 3000}, {1500, 2900}, 0, "0 1552 3000 h0"},
      {"other count, width 10 % off", {1000, 2000, 3000}, {1500, 2700}, 0, "0 1500 2700 h0"},
  };
  for (const auto& c : cases) {
    TTableBuilder tables;
    tables.Row("above", c.Above);
    tables.Row("typed", c.Typed, c.TypedLeft);
    std::string text = "[[";
    for (size_t i = 0; i < c.Above.size(); ++i) text += "a{cell}";
    text += "{row above}";
    for (size_t i = 0; i < c.Typed.size(); ++i) text += "b{cell}";
    text += "{row typed}]]After\n";
    auto doc = tables.Build(text);
    doc->SetState(EditState::Hidden, false);
    int32_t first = int32_t(c.Above.size()) + 1;
    doc->PerformOperation(otAlignTableToTableAbove, {&first});
    EXPECT_EQ(RowsText(*doc)[1], c.Expected) << c.Name;
  }
}

}  // namespace
}  // namespace tessarin::test
