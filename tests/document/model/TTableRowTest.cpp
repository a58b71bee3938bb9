#include "document/model/TTableRow.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace tessarin {
namespace {

std::unique_ptr<TTableRow> MakeRow(int32_t left, std::vector<int32_t> edges, int32_t preferred = 0) {
  auto row = std::make_unique<TTableRow>();
  row->Format.LeftEdge = left;
  row->Format.PreferredWidth = preferred;
  row->Format.CellCount = int32_t(edges.size());
  for (size_t i = 0; i < edges.size(); ++i) row->Format.Cells[i].RightEdge = edges[i];
  row->Format.Refit = 1;
  return row;
}

std::vector<int32_t> Edges(const TTableRow& row) {
  std::vector<int32_t> edges;
  for (int32_t i = 0; i < row.Format.ValidCellCount(); ++i) edges.push_back(row.Format.Cells[size_t(i)].RightEdge);
  return edges;
}

TEST(TTableRowTest, UndefinedEdgesAreSpacedEvenlyOverTheWidth) {
  auto row = MakeRow(0, {UndefValue, UndefValue, UndefValue});
  TTableRow* rows[] = {row.get()};
  ScaleRowCellWidths(rows, 9000, false);
  EXPECT_EQ(Edges(*row), (std::vector<int32_t>{3000, 6000, 9000}));
  EXPECT_EQ(row->Format.FittedWidth, 9000);
  EXPECT_EQ(row->Format.ScaledWidth, 9000);
  EXPECT_EQ(row->Format.Refit, 0);

  // One undefined edge respaces the whole row, from its left edge, rounding to the nearest twip.
  auto partly = MakeRow(100, {500, UndefValue, 700});
  TTableRow* second[] = {partly.get()};
  ScaleRowCellWidths(second, 1000, true);
  EXPECT_EQ(Edges(*partly), (std::vector<int32_t>{433, 767, 1100}));
  EXPECT_EQ(partly->Format.Refit, 1);  // keeping widths stops before the fitting is recorded
}

TEST(TTableRowTest, RowsWithAPreferredWidthAreScaledFromTheTablesLeftEdge) {
  auto first = MakeRow(0, {2000, 4000}, 2500);  // 50 % of 9000 = 4500
  auto second = MakeRow(1000, {3000, 6000}, 2500);
  auto plain = MakeRow(0, {1000}, 0);
  TTableRow* rows[] = {first.get(), second.get(), plain.get()};
  ScaleRowCellWidths(rows, 9000, false);
  // The widest extent is 6000 from the left edge 0: factor 0.75.
  EXPECT_EQ(Edges(*first), (std::vector<int32_t>{1500, 3000}));
  EXPECT_EQ(second->Format.LeftEdge, 750);
  EXPECT_EQ(Edges(*second), (std::vector<int32_t>{2250, 4500}));
  EXPECT_EQ(Edges(*plain), std::vector<int32_t>{1000});
  EXPECT_EQ(first->Format.ScaledWidth, 4500);
  EXPECT_EQ(plain->Format.FittedWidth, 9000);

  // Scaled once, the rows are left alone until the target changes.
  first->Format.Cells[0].RightEdge = 1234;
  ScaleRowCellWidths(rows, 9000, false);
  EXPECT_EQ(first->Format.Cells[0].RightEdge, 1234);
}

TEST(TTableRowTest, ScalingKeepsEdgesWithinThreeTwipsAndRoundsHalvesToEven) {
  auto row = MakeRow(0, {1001, 3, 5, 4000}, 5000);  // target 4002 over extent 4000
  TTableRow* rows[] = {row.get()};
  ScaleRowCellWidths(rows, 4002, false);
  // 1001 × 1.0005 = 1001.5 moves by less than 4 and stays; 4000 becomes 4002 and stays too.
  EXPECT_EQ(Edges(*row), (std::vector<int32_t>{1001, 3, 5, 4000}));

  auto halves = MakeRow(0, {21, 23, 25, 100}, 2500);  // target 50 over extent 100
  TTableRow* second[] = {halves.get()};
  ScaleRowCellWidths(second, 100, false);
  EXPECT_EQ(Edges(*halves), (std::vector<int32_t>{10, 12, 12, 50}));  // 10.5, 11.5, 12.5, 50
}

TEST(TTableRowTest, DamagedRowsAreBounded) {
  auto huge = MakeRow(0, {1000}, 5000);
  huge->Format.CellCount = 100000;  // a damaged file; only the record's 63 cells exist
  for (auto& cell : huge->Format.Cells) cell.RightEdge = UndefValue;
  auto empty = MakeRow(0, {}, 5000);
  empty->Format.CellCount = -7;
  TTableRow* rows[] = {huge.get(), empty.get()};
  ScaleRowCellWidths(rows, 6300, false);
  EXPECT_EQ(huge->Format.ValidCellCount(), MaxTableCells);
  EXPECT_EQ(huge->Format.Cells[62].RightEdge, 6300);
  EXPECT_EQ(huge->Format.Cells[0].RightEdge, 100);

  // No cells at all: nothing to scale, and no division by an extent of 0.
  auto lone = MakeRow(0, {}, 5000);
  TTableRow* alone[] = {lone.get()};
  ScaleRowCellWidths(alone, 6300, false);
  EXPECT_EQ(lone->Format.FittedWidth, 6300);
  ScaleRowCellWidths({}, 6300, false);
}

TEST(TTableRowTest, CompareBordersDecidesWhichBorderWins) {
  const TBorderRecord single10{10, SingleBorder, AutoColor, {}};
  const TBorderRecord single20{20, SingleBorder, AutoColor, {}};
  const TBorderRecord double5{5, 3, AutoColor, {}};
  const TBorderRecord red10{10, SingleBorder, 0x0000FF, {}};
  const TBorderRecord blue10{10, SingleBorder, 0xFF0000, {}};
  const TBorderRecord none{10, NoBorder, 0, {}};
  const TBorderRecord none20{20, NoBorder, 5, {}};
  const TBorderRecord unset{10, UndefValue, 0, {}};
  const struct {
    const TBorderRecord& a;
    const TBorderRecord& b;
    int32_t result;
  } cases[] = {
      {single10, single20, -1}, {single20, single10, 1}, {single10, double5, 1},   {double5, single10, -1},
      {double5, none, -1},      {none, none20, 0},       {unset, unset, 0},        {single10, unset, 1},
      {unset, single10, -1},    {single10, single10, 0}, {red10, single10, 1},    {single10, red10, -1},
      {blue10, red10, 1},       {red10, blue10, -1},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(CompareBorders(cases[i].a, cases[i].b), cases[i].result) << "case " << i;

  EXPECT_EQ(CompareBorders(single10, single10, std::pair<uint8_t, uint8_t>{1, 0}), -1);
  EXPECT_EQ(CompareBorders(single10, single10, std::pair<uint8_t, uint8_t>{0, 1}), 1);
  EXPECT_EQ(CompareBorders(red10, blue10, std::pair<uint8_t, uint8_t>{1, 1}), -1);
  EXPECT_EQ(CompareBorders(single10, single20, std::pair<uint8_t, uint8_t>{0, 1}), -1);
}

TEST(TTableRowTest, CellStorageDoesNotChangeWhatTheFormatReads) {
  // Rows keep records only for cells written to; equality, copies and the word view used by
  // undo see the same MaxTableCells cells whatever is stored.
  auto row = MakeRow(100, {1000, 2000});
  EXPECT_EQ(row->Format.Cells.Stored(), 2u);
  TRowFormat copy = row->Format;
  EXPECT_EQ(copy, row->Format);
  const TRowFormat& fixed = copy;
  EXPECT_EQ(fixed.Cells[62].Shading, NoShading) << "a cell never written reads as a fresh record";
  EXPECT_EQ(copy.Cells.Stored(), 2u) << "reading did not store it";
  copy.Cells[10] = TCellRecord{};
  EXPECT_EQ(copy.Cells.Stored(), 11u);
  EXPECT_EQ(copy, row->Format) << "stored default cells equal cells never stored";
  EXPECT_THROW(copy.Cells[MaxTableCells], std::out_of_range);

  // Every word reads and writes back; a word of a cell not stored that keeps its value stores
  // nothing.
  TRowFormat target;
  for (int32_t w = 0; w < RowFormatWordCount(); ++w) SetRowFormatWord(target, w, RowFormatWord(row->Format, w));
  EXPECT_EQ(target, row->Format);
  EXPECT_EQ(target.Cells.Stored(), 2u);
  const int32_t lastCellFirstWord = RowFormatWordCount() - int32_t(sizeof(TCellRecord) / 4);
  SetRowFormatWord(target, lastCellFirstWord, 5000);
  EXPECT_EQ(target.Cells[62].RightEdge, 5000);
  EXPECT_EQ(RowFormatWord(target, lastCellFirstWord), 5000);
  EXPECT_EQ(RowFormatWord(target, RowFormatWordCount()), 0) << "outside the format";
}

}  // namespace
}  // namespace tessarin
