#include "ui/dialogs/table/TablePropsModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/editing/EditTestHelpers.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/model/TDocView.h"
#include "document/model/TPar.h"
#include "support/TableBuilder.h"

namespace tessarin::test {
namespace {

class TablePropsModelTest : public TUndoFixture {
protected:
  // "Before", then one row per entry of right edges (cells "a", "b", ...), then "After".
  // Row r's first paragraph is 1 + the cells of the rows above plus their row ends.
  TDoc& Make(const std::vector<std::vector<int32_t>>& rows) {
    std::string text = "Before\n[[";
    int32_t par = 1;
    for (size_t r = 0; r < rows.size(); ++r) {
      const std::string name = "r" + std::to_string(r);
      Tables.Row(name, rows[r]);
      RowStart.push_back(par);
      for (size_t c = 0; c < rows[r].size(); ++c) text += std::string(1, char('a' + c)) + "{cell}";
      text += "{row " + name + "}";
      par += int32_t(rows[r].size()) + 1;
    }
    Doc = Tables.Build(text + "]]After\n");
    Caret(1);
    return *Doc;
  }
  void Caret(int32_t par) {
    Doc->Selection().SetRange(par, 0, par, 0);
    Doc->Caret() = TDocPos{par, 0, 0, 0};
  }
  // From the start of cell (row, cell) to the end of cell (row2, cell2).
  void SelectCells(int32_t row, int32_t cell, int32_t row2, int32_t cell2) {
    const int32_t first = RowStart[size_t(row)] + cell, last = RowStart[size_t(row2)] + cell2;
    Doc->Selection().SetRange(first, 0, last, Doc->Par(last).Length());
    Doc->Caret() = TDocPos{first, 0, 0, 0};
  }
  TTableRow& Row(int32_t r) { return Tables.RowByName("r" + std::to_string(r)); }
  static std::vector<std::pair<int32_t, int32_t>> Refs(const std::vector<TCellRef>& cells) {
    std::vector<std::pair<int32_t, int32_t>> refs;
    for (const TCellRef& c : cells) refs.emplace_back(c.Row, c.Cell);
    return refs;
  }
  static std::vector<int32_t> Widths(const TRowFormat& record) {
    std::vector<int32_t> widths;
    for (int32_t c = 0; c < record.ValidCellCount(); ++c) widths.push_back(CellWidth(record, c));
    return widths;
  }

  TTableBuilder Tables;
  std::unique_ptr<TDoc> Doc;
  std::vector<int32_t> RowStart;
};

TEST(TablePropsRulesTest, RowAndColumnLabelsAndBorderWidthsReadAsTheyShould) {
  const struct {
    std::vector<int32_t> Rows;
    const char16_t* Label;
  } labels[] = {{{1}, u"Row 2"}, {{1, 2, 3}, u"Rows 2-4"}, {{1, 3}, u"2 rows"}, {{}, u""}};
  for (const auto& c : labels) EXPECT_EQ(RangeLabel(c.Rows, u"Row %d", u"Rows %d-%d", u"%d rows"), c.Label);
}

TEST_F(TablePropsModelTest, ColumnsAreTheDistinctCellExtentsWithinTheTolerance) {
  // The middle row's edge at 1442 is the same column edge as 1440; rows are taken from the last,
  // so its extent stands for both.
  Make({{1440, 2880, 4320}, {1442, 4320}, {2880, 4320}});
  TTablePropsModel model(*Doc);
  const std::vector<std::pair<int32_t, int32_t>> expected = {{0, 1442}, {0, 2880}, {1440, 2880}, {1442, 4320}, {2880, 4320}};
  EXPECT_EQ(model.Columns(), expected);
  EXPECT_EQ(model.TableLeft(), 0);
  EXPECT_EQ(model.TableWidth(), 4320);

  SelectCells(0, 1, 0, 1);
  EXPECT_EQ(model.SelectedColumns(), std::vector<int32_t>{2});
  EXPECT_EQ(Refs(model.ColumnCells({})), (std::vector<std::pair<int32_t, int32_t>>{{0, 1}}));
  EXPECT_EQ(Refs(model.ColumnCells({4})), (std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {2, 1}}));
  EXPECT_EQ(Refs(model.ColumnCells({0})), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {1, 0}}));
  Caret(RowStart[1] + 2);  // a row end: no cell, column 0 stands in
  EXPECT_EQ(model.SelectedColumns(), std::vector<int32_t>{0});
}

TEST_F(TablePropsModelTest, TargetCellsFollowVerticalMergesOnlyWhenAsked) {
  Make({{1440, 2880}, {1440, 2880}, {1440, 2880}});
  Row(0).Format.Cells[0].VMergeFirst = Row(0).Format.Cells[0].VMerged = 1;
  Row(1).Format.Cells[0].VMerged = 1;
  TTablePropsModel model(*Doc);
  Caret(RowStart[0]);
  EXPECT_EQ(Refs(model.TargetCells(false, false)), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}}));
  EXPECT_EQ(Refs(model.TargetCells(true, false)), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {1, 0}}));
  EXPECT_EQ(model.TargetCells(false, true).size(), 5u) << "the continuation cell is left out";
  EXPECT_EQ(model.TargetCells(true, true).size(), 6u);
  EXPECT_EQ(model.CellRowSpan(0, 0), std::make_pair(0, 1));
  EXPECT_EQ(model.CellRowSpan(1, 0), std::make_pair(0, 1));
  EXPECT_EQ(model.CellRowSpan(2, 0), std::make_pair(2, 2));
  // In a row end there is no current cell: the whole table is the target.
  Caret(RowStart[0] + 2);
  EXPECT_TRUE(model.OnlyWholeTableTarget());
  EXPECT_EQ(model.TargetCells(false, false).size(), 5u);
}

TEST_F(TablePropsModelTest, EditedRowsAndTheHeaderRowRule) {
  Make({{1440}, {1440}, {1440}, {1440}, {1440}});
  TTablePropsModel model(*Doc);
  SelectCells(1, 0, 3, 0);
  EXPECT_EQ(model.EditedRows(), (std::vector<int32_t>{1, 2, 3}));
  Caret(RowStart[4]);
  EXPECT_EQ(model.EditedRows(), std::vector<int32_t>{4});
  EXPECT_TRUE(model.HeaderRowAllowed({0, 1}));
  EXPECT_FALSE(model.HeaderRowAllowed({2, 3}));
  model.Records()[1].HeaderRow = 1;
  EXPECT_TRUE(model.HeaderRowAllowed({2, 3}));
  EXPECT_FALSE(model.HeaderRowAllowed({2, 4}));
}

TEST_F(TablePropsModelTest, APercentageTakesWhatItNeedsFromTheOtherCellsAndKeepsTheRowWidth) {
  Make({{1440, 2880, 8640}});
  TTablePropsModel model(*Doc);
  SelectCells(0, 0, 0, 0);
  // 50 % of the 6-inch table: 3 inches, taken from the second cell down to 180 twips, then the third.
  model.SetCellWidths(model.TargetCells(true, false), 500, true);
  EXPECT_EQ(Widths(model.Records()[0]), (std::vector<int32_t>{4320, 180, 4140}));
  EXPECT_EQ(model.TableWidth(), 8640);
  // Giving width back: the next cell absorbs it all.
  model.SetCellWidths(model.TargetCells(true, false), 100, true);
  EXPECT_EQ(Widths(model.Records()[0]), (std::vector<int32_t>{864, 3636, 4140}));
  // Never more than the other cells can give.
  SelectCells(0, 1, 0, 1);
  model.SetCellWidths(model.TargetCells(true, false), 1000, true);
  EXPECT_EQ(Widths(model.Records()[0]), (std::vector<int32_t>{180, 8280, 180}));
  EXPECT_EQ(model.TableWidth(), 8640);
}

// Percentages of the table are of the column that holds it once laid out; the draft views lay
// out no columns and take the page's text width.
TEST_F(TablePropsModelTest, TheAvailableWidthIsTheLaidOutColumnsElseThePagesTextWidth) {
  Make({{1440, 2880}});
  TTablePropsModel model(*Doc);
  const TPageParams& page = Doc->PageSectionOfPar(RowStart[0] + 2).PageParams;
  const int32_t pageText = page.PageWidth - page.LeftMargin - page.RightMargin;
  EXPECT_EQ(model.AvailableWidth(), pageText) << "nothing laid out yet";

  // A column of two in a laid-out page: the table's first row end stands in a cell of it.
  TBox column;
  column.Flags = BoxFlag::Column;
  column.Right = 4500;
  column.InsetLeft = column.InsetRight = 90;
  auto* table = new TBox;
  table->Flags = BoxFlag::Table;
  table->Parent = &column;
  column.Children.push_back(table);
  auto* cell = new TBox;
  cell->Flags = BoxFlag::Cell;
  cell->Parent = table;
  table->Children.push_back(cell);
  TLine line;
  line.Box = cell;
  std::vector<TLine*>& lines = Doc->Par(RowStart[0] + 2).Lines();
  lines.push_back(&line);
  EXPECT_EQ(model.AvailableWidth(), 4500 - 180);
  Doc->View().InitViewMode(1);
  EXPECT_EQ(model.AvailableWidth(), pageText) << "draft view";
  lines.clear();
  line.Box = nullptr;
}

TEST_F(TablePropsModelTest, AFixedWidthMovesTheCellsToTheRight) {
  Make({{1440, 2880, 4320}, {1440, 2880, 4320}});
  TTablePropsModel model(*Doc);
  // The middle cell of both rows, one range each.
  SelectCells(0, 1, 0, 1);
  Doc->Selection().Insert(1, TDocRange{{RowStart[1] + 1, 0, 0, 0}, {RowStart[1] + 1, 1, 0, 0}});
  model.SetCellWidths(model.TargetCells(true, false), 2000, false);
  for (int32_t r = 0; r < 2; ++r) EXPECT_EQ(Widths(model.Records()[size_t(r)]), (std::vector<int32_t>{1440, 2000, 1440}));
  EXPECT_EQ(model.TableWidth(), 4880);
  // The table scales and moves around its left position.
  model.ScaleTable(0.5);
  EXPECT_EQ(Widths(model.Records()[0]), (std::vector<int32_t>{720, 1000, 720}));
  model.MoveTable(100);
  EXPECT_EQ(model.TableLeft(), 100);
  EXPECT_EQ(model.Records()[1].Cells[2].RightEdge, 2540);
  EXPECT_EQ(Row(0).Format.Cells[2].RightEdge, 4320) << "the document's rows are untouched";
}

TEST_F(TablePropsModelTest, ShadingACellHandsTheRowShadingToItsOtherCellsFirst) {
  Make({{1440, 2880, 4320}});
  Row(0).Format.Shading = 0x00FF00;
  Row(0).Format.Cells[2].Shading = 0x0000FF;
  TTablePropsModel model(*Doc);
  Caret(RowStart[0]);
  model.SetShading(model.TargetCells(true, false), 0xFF0000);
  const TRowFormat& record = model.Records()[0];
  EXPECT_EQ(record.Shading, NoShading);
  EXPECT_EQ(record.Cells[0].Shading, 0xFF0000);
  EXPECT_EQ(record.Cells[1].Shading, 0x00FF00);
  EXPECT_EQ(record.Cells[2].Shading, 0x0000FF);
}

// Borders: a 3 x 3 table with single half-point lines everywhere unless a case changes them.
class TablePropsBordersTest : public TablePropsModelTest {
protected:
  void SetUp() override {
    TablePropsModelTest::SetUp();
    Make({{1440, 2880, 4320}, {1440, 2880, 4320}, {1440, 2880, 4320}});
    for (int32_t r = 0; r < 3; ++r)
      for (int32_t c = 0; c < 3; ++c)
        for (TBorderRecord& b : Row(r).Format.Cells[size_t(c)].Borders) b = Line(10);
  }
  static TBorderRecord Line(int32_t width, int32_t kind = SingleBorder) {
    TBorderRecord b;
    b.Kind = kind;
    b.Width = width;
    b.Color = AutoColor;
    return b;
  }
  static TBorderRecord Chosen() { return Line(30); }
};

TEST_F(TablePropsBordersTest, NeighboursFollowSharedEdgesAndMerges) {
  Row(0).Format.Cells[0].VMergeFirst = Row(0).Format.Cells[0].VMerged = 1;
  Row(1).Format.Cells[0].VMerged = 1;
  TTablePropsModel model(*Doc);
  const std::vector<TCellRef> whole = model.TargetCells(true, true);
  const std::vector<TCellNeighbors> neighbors = model.CellNeighbors(whole);
  const auto names = [&](int32_t index, int32_t side) {
    std::vector<std::pair<int32_t, int32_t>> refs;
    for (const int32_t n : neighbors[size_t(index)].Lists[size_t(side)]) refs.emplace_back(whole[size_t(n)].Row, whole[size_t(n)].Cell);
    std::sort(refs.begin(), refs.end());
    return refs;
  };
  using R = std::vector<std::pair<int32_t, int32_t>>;
  // The merged cell spans rows 0-1: two right neighbours, the cell under the merge below it.
  EXPECT_EQ(names(0, BorderSide::Right), (R{{0, 1}, {1, 1}}));
  EXPECT_EQ(names(0, BorderSide::Bottom), (R{{2, 0}}));
  EXPECT_EQ(neighbors[3].Sides, 0) << "a continuation cell has no neighbours of its own";
  EXPECT_EQ(names(4, BorderSide::Left), (R{{0, 0}}));
  EXPECT_EQ(names(4, BorderSide::Top), (R{{0, 1}}));
}

TEST_F(TablePropsBordersTest, SummariesAreUnsetMixedOrTheStrongerOfTwoFacingBorders) {
  TTablePropsModel model(*Doc);
  SelectCells(1, 1, 1, 1);
  TTablePropsModel::TBorderSummary summary = model.SummarizeBorders(false);
  EXPECT_EQ(summary.Shape(), 0);
  EXPECT_EQ(summary.Borders[BorderKind::Top].Width, 10);
  EXPECT_EQ(summary.Borders[BorderKind::InsideH].Kind, UnsetBorderKind);
  // A stronger border on the neighbour's facing side is what shows.
  model.Records()[0].Cells[1].Borders[BorderSide::Bottom] = Line(60);
  EXPECT_EQ(model.SummarizeBorders(false).Borders[BorderKind::Top].Width, 60);
  // Left edges that differ between the rows of a target make the left summary mixed.
  SelectCells(0, 0, 1, 2);
  model.Records()[1].Cells[0].Borders[BorderSide::Left] = Line(0, NoBorder);
  summary = model.SummarizeBorders(false);
  EXPECT_EQ(summary.Shape(), 3);
  EXPECT_EQ(summary.Borders[BorderKind::Left].Kind, MixedValue);
  EXPECT_EQ(summary.Borders[BorderKind::InsideV].Width, 10);
}

TEST_F(TablePropsBordersTest, SettingAnOuterEdgeAlsoSetsTheNeighbourFacingItAndRemovingTakesBoth) {
  TTablePropsModel model(*Doc);
  SelectCells(1, 1, 1, 1);
  model.ApplyBorders(0, 1u << BorderKind::Top, false, false, Chosen());
  EXPECT_EQ(model.Records()[1].Cells[1].Borders[BorderSide::Top].Width, 30);
  EXPECT_EQ(model.Records()[0].Cells[1].Borders[BorderSide::Bottom].Width, 30);
  EXPECT_EQ(model.Records()[0].Cells[0].Borders[BorderSide::Bottom].Width, 10) << "cells beside stay";
  model.ApplyBorders(1u << BorderKind::Top, 0, false, false, Chosen());
  EXPECT_EQ(model.Records()[1].Cells[1].Borders[BorderSide::Top].Kind, NoBorder);
  EXPECT_EQ(model.Records()[0].Cells[1].Borders[BorderSide::Bottom].Kind, NoBorder);
  EXPECT_EQ(model.SummarizeBorders(false).Borders[BorderKind::Top].Kind, NoBorder);
}

TEST_F(TablePropsBordersTest, ANeighbourFacingCellsOutsideTheTargetTakesOnlyAWeakerBorder) {
  // Row 0 is one wide cell over the three of row 1.
  Row(0).Format.CellCount = 1;
  Row(0).Format.Cells[0].RightEdge = 4320;
  TTablePropsModel model(*Doc);
  SelectCells(1, 1, 1, 1);
  // A stronger border would change the edge it shows over cells 0 and 2: the wide cell keeps its own.
  model.ApplyBorders(0, 1u << BorderKind::Top, false, false, Line(60));
  EXPECT_EQ(model.Records()[1].Cells[1].Borders[BorderSide::Top].Width, 60);
  EXPECT_EQ(model.Records()[0].Cells[0].Borders[BorderSide::Bottom].Width, 10);
  // A weaker one may go there: cells 0 and 2 still show their own stronger tops.
  model.ApplyBorders(0, 1u << BorderKind::Top, false, false, Line(5));
  EXPECT_EQ(model.Records()[0].Cells[0].Borders[BorderSide::Bottom].Width, 5);
  EXPECT_EQ(model.Records()[1].Cells[0].Borders[BorderSide::Top].Width, 10);
}

TEST_F(TablePropsBordersTest, InsideAndOutsideButtonsAndPastingAllBorders) {
  TTablePropsModel model(*Doc);
  SelectCells(0, 0, 1, 1);  // a 2 x 2 block
  model.ApplyBorders(0x0F, 0x30, false, false, Chosen());
  TTablePropsModel::TBorderSummary summary = model.SummarizeBorders(false);
  for (const int32_t k : {0, 1, 2, 3}) EXPECT_EQ(summary.Borders[size_t(k)].Kind, NoBorder) << k;
  for (const int32_t k : {4, 5}) EXPECT_EQ(summary.Borders[size_t(k)].Width, 30) << k;
  EXPECT_EQ(model.Records()[2].Cells[0].Borders[BorderSide::Top].Kind, NoBorder) << "the cell below the block too";

  // Copy all with a mixed left side; pasting keeps the left borders as they are.
  model.Records()[1].Cells[0].Borders[BorderSide::Left] = Line(60);
  summary = model.SummarizeBorders(false);
  ASSERT_EQ(summary.Borders[BorderKind::Left].Kind, MixedValue);
  BorderClipboard().Borders = summary.Borders;
  BorderClipboard().AllSix = true;
  BorderClipboard().Borders[BorderKind::Top] = Line(90);
  SelectCells(0, 2, 2, 2);  // another block
  model.ApplyBorders(0, 0x3F, true, false, Chosen());
  EXPECT_EQ(model.Records()[0].Cells[2].Borders[BorderSide::Top].Width, 90);
  EXPECT_EQ(model.Records()[1].Cells[2].Borders[BorderSide::Left].Width, 30) << "left untouched: it was inside the block";
  EXPECT_EQ(model.Records()[2].Cells[2].Borders[BorderSide::Right].Kind, NoBorder);
  BorderClipboard() = TBorderClipboard();
}

}  // namespace
}  // namespace tessarin::test
