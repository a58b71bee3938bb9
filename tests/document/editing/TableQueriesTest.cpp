/*
 * Checks the questions asked about tables (cells, rows, edges, merges, kinds of selection) and the
 * normalization that repairs them. Documents come from a builder that turns marked-up text into
 * paragraphs, where a cell ends with a cell mark and a row with a row end paragraph of its own.
 * Results are compared as text of the form par:offset-par:offset, so the paragraph numbers listed
 * above the sample tables are the key to the expected values. Normalization changes a document
 * through installed edit steps; a fake carries these out at once and logs them, and it must be
 * installed before a repair is needed.
 */
#include "document/editing/TableQueries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/model/TTableRow.h"
#include "foundation/Errors.h"
#include "support/TableBuilder.h"

namespace tessarin::test {
namespace {

TDocRange Range(int32_t startPar, int32_t startOffset, int32_t finishPar, int32_t finishOffset) {
  TDocRange range;
  MakeDocRange(startPar, startOffset, finishPar, finishOffset, range);
  return range;
}

// A finish offset past the cell mark tells a whole cell from its text: the cell with the single
// letter A is 1:0-1:2, its text alone 1:0-1:1.
std::string Describe(const TDocRange& r) {
  return std::to_string(r.Start.Par) + ":" + std::to_string(r.Start.Offset) + "-" + std::to_string(r.Finish.Par) +
         ":" + std::to_string(r.Finish.Offset);
}

// Ranges are joined by one space in their stored order, so a comparison also checks the order. A
// fragment holding a single empty range shows as that range, for example 0:0-0:0.
std::string Describe(const TCompoundFragment& f) {
  std::string out;
  for (int32_t i = 0; i < f.Count(); ++i) out += (i ? " " : "") + Describe(f.GetRange(i));
  return out;
}

// Stores the ranges as given, without sorting or joining them, and leaves the caret where it is. A
// test whose query also looks at the caret has to set it separately.
void Select(TDoc& doc, const std::vector<TDocRange>& ranges) {
  TCompoundFragment& selection = doc.Selection();
  selection.SetCount(int32_t(ranges.size()));
  for (size_t i = 0; i < ranges.size(); ++i) selection.GetRange(int32_t(i)) = ranges[i];
}

// Two rows of two cells between two text paragraphs; the second cell of the first row has
// two paragraphs.
//   0 Before | 1 A | 2 B1 | 3 B2 | 4 row end | 5 C | 6 D | 7 row end | 8 After
struct TTwoByTwo {
  TTwoByTwo() {
    // Rows are declared first because the text refers to them by name. The numbers are the right
    // edges of the cells, so the cells span 0 to 1440 and 1440 to 2880.
    Tables.Row("r0", {1440, 2880});
    Tables.Row("r1", {1440, 2880});
    Doc = Tables.Build("Before\n[[A{cell}B1\nB2{cell}{row r0}C{cell}D{cell}{row r1}]]After\n");
  }
  // Row lookups in the document return the addresses of the builder's rows. Declared first, the
  // builder is destroyed after the document that refers to them.
  TTableBuilder Tables;
  std::unique_ptr<TDoc> Doc;
};

TEST(TableQueriesTest, CellsRowsAndTheTableOfAParagraph) {
  TTwoByTwo t;
  TDoc& doc = *t.Doc;
  const struct {
    int32_t par, cell;
    const char* cellRange;
    int32_t left, right;
    const char* rowRange;
  } cases[] = {
      {1, 0, "1:0-1:2", 0, 1440, "1:0-4:1"},
      {2, 1, "2:0-3:3", 1440, 2880, "1:0-4:1"},
      {3, 1, "2:0-3:3", 1440, 2880, "1:0-4:1"},
      {4, 2, "4:0-4:1", NoCellEdge, NoCellEdge, "1:0-4:1"},  // the row end is not a cell
      {5, 0, "5:0-5:2", 0, 1440, "5:0-7:1"},
      {7, 2, "7:0-7:1", NoCellEdge, NoCellEdge, "5:0-7:1"},
  };
  for (const auto& c : cases) {
    // For a row end the index is the number of cells in the row, here 2, one past the last cell.
    EXPECT_EQ(GetCellIndex(doc, c.par), c.cell) << "par " << c.par;
    TDocRange range;
    GetCellRange(doc, c.par, range);
    EXPECT_EQ(Describe(range), c.cellRange) << "par " << c.par;
    int32_t left, right;
    GetCellEdges(doc, c.par, left, right);
    EXPECT_EQ(left, c.left) << "par " << c.par;
    EXPECT_EQ(right, c.right) << "par " << c.par;
    GetRowRange(doc, c.par, range);
    EXPECT_EQ(Describe(range), c.rowRange) << "par " << c.par;
    GetTableRange(doc, c.par, range);
    EXPECT_EQ(Describe(range), "1:0-7:1") << "par " << c.par;
    EXPECT_EQ(IsRowEndPar(doc, c.par), c.par == 4 || c.par == 7) << "par " << c.par;
  }
  // Compares addresses: a cell and the row end of the same row must lead to the same row object,
  // and a paragraph outside a table to null.
  EXPECT_EQ(GetTableRow(doc, 2), &t.Tables.RowByName("r0"));
  EXPECT_EQ(GetTableRow(doc, 4), &t.Tables.RowByName("r0"));
  EXPECT_EQ(GetTableRow(doc, 5), &t.Tables.RowByName("r1"));
  EXPECT_EQ(GetTableRow(doc, 8), nullptr);
  EXPECT_FALSE(IsTablePar(doc, 0));

  std::vector<TTableRow*> rows;
  TDocRange table;
  GetTableRows(doc, 6, rows, table);
  EXPECT_EQ(rows, (std::vector<TTableRow*>{&t.Tables.RowByName("r0"), &t.Tables.RowByName("r1")}));

  const struct {
    int32_t par, n;
    // Row ends count as a step: from A, one step is B, two is the row end and three is C. From D
    // five steps would leave the table, and the answer stays at its last row end.
    const char* range;
  } nth[] = {{1, 1, "2:0-3:3"}, {1, 2, "4:0-4:1"}, {1, 3, "5:0-5:2"}, {6, 5, "7:0-7:1"}};
  for (const auto& c : nth) {
    TDocRange range;
    GetNthCellRange(doc, c.par, c.n, range);
    EXPECT_EQ(Describe(range), c.range) << c.par << " + " << c.n;
  }
}

TEST(TableQueriesTest, TablesStopAtStoryBoundaries) {
  TTableBuilder tables;
  tables.Row("a", {1000});
  tables.Row("b", {1000});
  // Paragraph 2 ends the table in the main text and 3 starts the one in the footnotes. They are
  // neighbours by number, so a search that ignored the story would join them into 1:0-4:1.
  auto doc = tables.Build({"Text\n[[X{cell}{row a}]]", "[[Y{cell}{row b}]]Note\n", "", ""});
  const int32_t note = doc->StoryFirstPar(Story::Footnotes);
  ASSERT_EQ(note, 3);
  TDocRange range;
  GetTableRange(*doc, 2, range);
  EXPECT_EQ(Describe(range), "1:0-2:1");
  GetTableRange(*doc, note, range);
  EXPECT_EQ(Describe(range), "3:0-4:1");
  GetCellRange(*doc, note, range);
  EXPECT_EQ(Describe(range), "3:0-3:2");
  GetRowRange(*doc, note, range);
  EXPECT_EQ(Describe(range), "3:0-4:1");
  EXPECT_EQ(GetCellIndex(*doc, note), 0);
  EXPECT_EQ(GetTableRow(*doc, 1), &tables.RowByName("a"));
}

TEST(TableQueriesTest, DamagedTablesGiveBoundedAnswers) {
  TTableBuilder tables;
  // A row without its row end, then a row end whose tag names no row.
  auto doc = tables.Build("[[A{cell}B{cell}]]Mid\n[[C{cell}{row 123456}]]End\n");
  TDocRange range;
  EXPECT_EQ(GetTableRow(*doc, 0), nullptr);
  int32_t left, right;
  GetCellEdges(*doc, 0, left, right);
  EXPECT_EQ(left, NoCellEdge);
  GetRowRange(*doc, 0, range);
  // With no row end to stop at, the row ends with the last table paragraph before Mid.
  EXPECT_EQ(Describe(range), "0:0-1:2");
  GetTableRange(*doc, 1, range);
  EXPECT_EQ(Describe(range), "0:0-1:2");
  EXPECT_EQ(GetTableRow(*doc, 3), nullptr);
  // Covers numbers before and behind the document, a cell, plain text and a row end. Where no
  // result is compared, the call just has to return.
  for (const int32_t par : {-5, 0, 2, 4, 1000}) {
    GetCellRange(*doc, par, range);
    GetNthCellRange(*doc, par, 10, range);
    GetTableRange(*doc, par, range);
    EXPECT_TRUE(GetVMergeContinuations(*doc, par).empty());
    EXPECT_FALSE(IsVMergedCell(*doc, par));
    (void)GetVMergeStartPar(*doc, par);
    (void)GetCellIndex(*doc, par);
  }
  TFragmentPtr cells = GetColumnCells(*doc, Range(0, 0, 1, 2), UndefValue, UndefValue, 0, 5000);
  EXPECT_TRUE(cells->IsSingleEmpty());  // without a row no cell has edges
  // Runs from the row without an end, over the text between, into the row with the unknown tag.
  Select(*doc, {Range(0, 0, 3, 1)});
  (void)GetTableSelectionKind(*doc);
  (void)GetColumnSelectionCells(*doc, Range(0, 0, 1, 2));
  EXPECT_FALSE(NormalizeTable(*doc, 0));
  EXPECT_TRUE(GetTableColumnEdges(*doc, 0, true).empty());

  // A document caught without paragraphs, halfway through a change.
  doc->RemovePars(0, doc->ParCount());
  // The range found earlier for paragraph 0 may still be cached, so the cache is emptied before
  // asking about a document with no paragraphs.
  ClearTableCache(*doc);
  GetTableRange(*doc, 0, range);
  EXPECT_TRUE(SameRange(range, NullRange));
  EXPECT_EQ(GetTableRow(*doc, 0), nullptr);
  EXPECT_TRUE(SplitFragmentByRows(*doc, doc->Selection())->IsSingleEmpty());
  EXPECT_EQ(GetTableSelectionKind(*doc), TableSelectionKind::Other);
  EXPECT_FALSE(NormalizeTable(*doc, 0));
}

TEST(TableQueriesTest, TheCacheAnswersUntilItIsCleared) {
  TTwoByTwo t;
  TDocRange range;
  GetTableRange(*t.Doc, 3, range);
  EXPECT_EQ(t.Doc->TableCache().Count(), 1);
  GetTableRange(*t.Doc, 6, range);
  // Paragraph 6 lies in the table already found from paragraph 3, so no second entry is added.
  EXPECT_EQ(t.Doc->TableCache().Count(), 1);
  // A change that does not clear the cache is not seen; every sub-operation clears it.
  t.Doc->Par(8).Format()[ParValue::Table] = 1;
  GetTableRange(*t.Doc, 3, range);
  EXPECT_EQ(range.Finish.Par, 7);
  ClearTableCache(*t.Doc);
  GetTableRange(*t.Doc, 3, range);
  EXPECT_EQ(range.Finish.Par, 8);
}

TEST(TableQueriesTest, ColumnEdgesMergeWithinTheTolerance) {
  const struct {
    int32_t second, third;
    std::vector<int32_t> merged;
  } cases[] = {
      {1440, 1443, {0, 1440, 2880}},        // 1443 is 1440, the more frequent one
      {1440, 1444, {0, 1440, 1444, 2880}},  // 4 twips apart: two columns
      {1442, 1442, {0, 1442, 2880}},        // 1442 occurs more often than 1440
  };
  for (const auto& c : cases) {
    TTableRow a, b, d;
    // Three rows of two cells share the edge 2880 and differ in the first one, so each case turns
    // on how often 1440 and its neighbours occur. The expected lists begin with 0, the left edge
    // of the table.
    for (TTableRow* row : {&a, &b, &d}) row->Format.CellCount = 2;
    a.Format.Cells[0].RightEdge = 1440;
    b.Format.Cells[0].RightEdge = c.second;
    d.Format.Cells[0].RightEdge = c.third;
    for (TTableRow* row : {&a, &b, &d}) row->Format.Cells[1].RightEdge = 2880;
    EXPECT_EQ(GetTableColumnEdges({&a, &b, &d}, true), c.merged) << c.second << "/" << c.third;
  }
  TTableRow a, b;
  a.Format.CellCount = b.Format.CellCount = 1;
  a.Format.Cells[0].RightEdge = 1440;
  b.Format.Cells[0].RightEdge = 1442;
  // Without merging, edges 2 twips apart stay separate columns.
  EXPECT_EQ(GetTableColumnEdges({&a, &b}, false), (std::vector<int32_t>{0, 1440, 1442}));
  EXPECT_EQ(GetTableColumnEdges({&a, &b}, true), (std::vector<int32_t>{0, 1440}));  // a tie drops the later
}

TEST(TableQueriesTest, ColumnCellsMeetAnIntervalWithinTheTolerance) {
  TTwoByTwo t;
  const TDocRange table = Range(1, 0, 7, 1);
  const struct {
    // low and high limit the rows by their index in the table, with UndefValue for no limit; x0
    // and x1 are the interval across. The second column starts at 1440, so an interval up to 1443
    // overlaps it by 3 twips and misses it, while 1444 overlaps by 4 and takes it in.
    int32_t low, high, x0, x1;
    const char* cells;
  } cases[] = {
      {UndefValue, UndefValue, 1440, 2880, "2:0-3:3 6:0-6:2"},
      {UndefValue, UndefValue, 0, 1443, "1:0-1:2 5:0-5:2"},
      {UndefValue, UndefValue, 0, 1444, "1:0-1:2 2:0-3:3 5:0-5:2 6:0-6:2"},
      {1, UndefValue, 1440, 2880, "6:0-6:2"},
      {UndefValue, 0, 100, 200, "1:0-1:2"},  // inside one cell
      {UndefValue, UndefValue, NoCellEdge, NoCellEdge, "4:0-4:1 7:0-7:1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Describe(*GetColumnCells(*t.Doc, table, c.low, c.high, c.x0, c.x1)), c.cells) << c.x0 << ".." << c.x1;
  }
}

// Splitting by rows cuts a range at row boundaries and leaves out the row ends, but keeps partial
// ends as they are, such as 5:0-5:1. Splitting by cells widens what it touches to whole cells.
TEST(TableQueriesTest, SplittingFragmentsByRowsAndByCells) {
  TTwoByTwo t;
  const struct {
    std::vector<TDocRange> ranges;
    const char* byRows;
  } cases[] = {
      {{Range(1, 0, 6, 2)}, "1:0-3:3 5:0-6:2"},
      {{Range(0, 2, 5, 1)}, "0:2-0:7 1:0-3:3 5:0-5:1"},
      {{Range(4, 0, 4, 1)}, "4:0-4:0"},  // only a row end: nothing
      {{Range(4, 0, 4, 1), Range(7, 0, 7, 1)}, "4:0-4:0"},
      {{Range(1, 0, 7, 1), Range(8, 0, 8, 2)}, "1:0-3:3 5:0-6:2 8:0-8:2"},
  };
  for (const auto& c : cases) {
    Select(*t.Doc, c.ranges);
    EXPECT_EQ(Describe(*SplitFragmentByRows(*t.Doc, t.Doc->Selection())), c.byRows) << c.byRows;
  }

  const struct {
    std::vector<TDocRange> ranges;
    // In the last case the empty range in A still yields the whole cell, while the range ending at
    // 6:0, before the first character of D, does not take in D.
    const char* byCells;
  } cellCases[] = {
      {{Range(1, 1, 3, 1)}, "1:0-1:2 2:0-3:3"},
      {{Range(2, 0, 2, 1), Range(3, 0, 3, 1)}, "2:0-3:3"},  // two pieces of one cell
      {{Range(1, 1, 1, 1), Range(5, 0, 6, 0)}, "1:0-1:2 5:0-5:2"},
  };
  for (const auto& c : cellCases) {
    TFragmentPtr fragment = NewCompoundFragment();
    Select(*t.Doc, c.ranges);
    // The split rewrites the fragment it is given, so it works on a copy and the selection stays
    // as set.
    fragment->Assign(t.Doc->Selection());
    SplitFragmentByCells(*t.Doc, *fragment);
    EXPECT_EQ(Describe(*fragment), c.byCells);
  }
}

// Three rows of two cells; the first cell is merged down over all three rows.
//   0 A | 1 B | 2 end | 3 (empty) | 4 C | 5 end | 6 (empty) | 7 D | 8 end | 9 End
struct TMergedColumn {
  TMergedColumn() {
    for (const char* name : {"r0", "r1", "r2"}) {
      TTableRow& row = Tables.Row(name, {1440, 2880});
      row.Format.Cells[0].VMerged = 1;
    }
    Tables.RowByName("r0").Format.Cells[0].VMergeFirst = 1;
    Doc = Tables.Build("[[A{cell}B{cell}{row r0}{cell}C{cell}{row r1}{cell}D{cell}{row r2}]]End\n");
  }
  TTableRow& Row(const char* name) { return Tables.RowByName(name); }
  TTableBuilder Tables;
  std::unique_ptr<TDoc> Doc;
};

// Stands in for the layout and answers for one paragraph. For any other it returns false and
// leaves the outputs untouched, which tells the query to look at the row formats instead.
class TFakePlacement final : public ITablePlacement {
public:
  bool PlacedCell(const TDoc&, int32_t par, bool& merged, int32_t& start) override {
    if (par != Par) return false;
    merged = true;
    start = Start;
    return true;
  }
  int32_t Par = -1;
  int32_t Start = 0;
};

TEST(TableQueriesTest, VerticalMerges) {
  TMergedColumn m;
  TDoc& doc = *m.Doc;
  // The result holds one cell index per row below that continues the merge, so two rows give two
  // zeros. A cell outside a merge and a continuation cell both give an empty list.
  EXPECT_EQ(GetVMergeContinuations(doc, 0), (std::vector<int32_t>{0, 0}));
  EXPECT_TRUE(GetVMergeContinuations(doc, 1).empty());
  EXPECT_TRUE(GetVMergeContinuations(doc, 3).empty());
  const struct {
    int32_t par;
    bool merged;
    // A continuation leads back to the top cell, so 3 and 6 both give 0. Other paragraphs give
    // themselves, even 9, which is not in a table.
    int32_t start;
  } cases[] = {{0, false, 0}, {1, false, 1}, {3, true, 0}, {4, false, 4}, {6, true, 0}, {9, false, 9}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsVMergedCell(doc, c.par), c.merged) << "par " << c.par;
    EXPECT_EQ(GetVMergeStartPar(doc, c.par), c.start) << "par " << c.par;
  }
  // An edge within the tolerance still matches; a merge broken in the middle stops there.
  m.Row("r1").Format.Cells[0].RightEdge = 1443;
  m.Row("r2").Format.Cells[0].VMerged = 0;
  EXPECT_EQ(GetVMergeContinuations(doc, 0), (std::vector<int32_t>{0}));
  EXPECT_FALSE(IsVMergedCell(doc, 6));

  // Once layout has placed the paragraph, its cell box answers, unless an operation runs.
  TFakePlacement placement;
  // Cell C is not merged by its row format, so the answers merged and start 0 can come from the
  // placement alone.
  placement.Par = 4;
  placement.Start = 0;
  SetTablePlacement(&placement);
  EXPECT_TRUE(IsVMergedCell(doc, 4));
  EXPECT_EQ(GetVMergeStartPar(doc, 4), 0);
  {
    // The state is set for this block and taken back at its end. While it is set the query falls
    // back to the row format, where C is unmerged.
    TPushedState running(doc.State(), TableState::OperationRunning);
    EXPECT_FALSE(IsVMergedCell(doc, 4));
  }
  // The placement is a local object, so it must be unregistered before the test ends.
  SetTablePlacement(nullptr);
}

TEST(TableQueriesTest, SelectionKinds) {
  TTwoByTwo t;
  TDoc& doc = *t.Doc;
  const struct {
    std::vector<TDocRange> ranges;
    // Selecting all cells of a row counts as the whole row even without the row end (5:0-6:2). A
    // row end alone stands for its row, and the row ends of all rows for the whole table.
    int32_t kind;
  } cases[] = {
      {{Range(2, 1, 2, 1)}, TableSelectionKind::Other},  // a caret in a row of two cells
      {{Range(1, 0, 7, 1)}, TableSelectionKind::WholeTable},
      {{Range(1, 0, 4, 1)}, TableSelectionKind::WholeRows},
      {{Range(5, 0, 6, 2)}, TableSelectionKind::WholeRows},
      {{Range(1, 0, 1, 2), Range(5, 0, 5, 2)}, TableSelectionKind::WholeColumns},
      {{Range(2, 0, 3, 3), Range(6, 0, 6, 2)}, TableSelectionKind::WholeColumns},
      {{Range(1, 0, 1, 2)}, TableSelectionKind::Other},  // one cell of a column
      {{Range(4, 0, 4, 1)}, TableSelectionKind::WholeRows},  // row ends only
      {{Range(4, 0, 4, 1), Range(7, 0, 7, 1)}, TableSelectionKind::WholeTable},
      {{Range(1, 0, 1, 1)}, TableSelectionKind::Other},
      {{Range(0, 0, 5, 1)}, TableSelectionKind::Other},  // not in one table
  };
  for (const auto& c : cases) {
    Select(doc, c.ranges);
    // A bare caret is judged as well, so it is moved to the start of the selection rather than
    // left from the case before.
    doc.Caret() = c.ranges[0].Start;
    EXPECT_EQ(GetTableSelectionKind(doc), c.kind) << Describe(doc.Selection());
  }

  TTableBuilder tables;
  tables.Row("s0", {3000});
  tables.Row("s1", {3000});
  tables.Row("s2", {3000});
  auto single = tables.Build("[[X{cell}{row s0}]]Gap\n[[Y{cell}{row s1}Z{cell}{row s2}]]End\n");
  // With one cell per row a caret is already in a whole row. The first table has just that row and
  // is reported as the whole table; the second has two rows, so there it is WholeRows.
  single->Caret() = TDocPos{0, 0, 0, 0};
  EXPECT_EQ(GetTableSelectionKind(*single), TableSelectionKind::WholeTable);
  single->Caret() = TDocPos{3, 0, 0, 0};
  EXPECT_EQ(GetTableSelectionKind(*single), TableSelectionKind::WholeRows);
  // 3:0-3:2 includes the cell mark and covers the cell; 3:0-3:1 below covers the letter alone and
  // selects nothing as a whole.
  Select(*single, {Range(3, 0, 3, 2)});
  EXPECT_EQ(GetTableSelectionKind(*single), TableSelectionKind::WholeRows);  // the one cell of a row
  Select(*single, {Range(3, 0, 3, 1)});
  EXPECT_EQ(GetTableSelectionKind(*single), TableSelectionKind::Other);
}

TEST(TableQueriesTest, ColumnSelectionCellsFormARectangle) {
  TTwoByTwo t;
  const struct {
    std::vector<TDocRange> ranges;
    // A refused selection comes back as a single empty range at 0:0, not as an empty list.
    const char* block;
  } cases[] = {
      {{Range(1, 0, 7, 1)}, "1:0-3:3 5:0-6:2"},
      {{Range(1, 0, 1, 2), Range(5, 0, 5, 2)}, "0:0-0:0"},  // no range spans two cells
      {{Range(1, 1, 3, 3)}, "0:0-0:0"},                      // not from a cell's start
  };
  for (const auto& c : cases) {
    Select(*t.Doc, c.ranges);
    EXPECT_EQ(Describe(*GetColumnSelectionCells(*t.Doc, Range(1, 0, 7, 1))), c.block) << Describe(t.Doc->Selection());
  }

  // The continuation below a selected top cell joins the block as far as the selection
  // goes down; a block that starts in a continuation cell is refused.
  TMergedColumn m;
  // The selection covers A, B and C. Paragraph 3 continues A in the second row and is added, while
  // 6 continues it in the third row, below the selection, and is not.
  Select(*m.Doc, {Range(0, 0, 1, 2), Range(4, 0, 4, 2)});
  EXPECT_EQ(Describe(*GetColumnSelectionCells(*m.Doc, Range(0, 0, 8, 1))), "0:0-1:2 3:0-3:1 4:0-4:2");
  Select(*m.Doc, {Range(3, 0, 4, 2)});
  EXPECT_EQ(Describe(*GetColumnSelectionCells(*m.Doc, Range(0, 0, 8, 1))), "0:0-0:0");
}

TEST(TableQueriesTest, SelectedCellsAreListedByTheirFirstParagraph) {
  TTwoByTwo t;
  t.Doc->Caret() = TDocPos{3, 1, 0, 0};
  // The caret is in the second paragraph of the cell, and the cell is still named by its first, 2.
  EXPECT_EQ(GetSelectedCells(*t.Doc), std::vector<int32_t>{2});
  Select(*t.Doc, {Range(2, 1, 5, 1)});
  // The selection passes over the row end 4, which is not listed as a cell.
  EXPECT_EQ(GetSelectedCells(*t.Doc), (std::vector<int32_t>{2, 5}));
  Select(*t.Doc, {Range(1, 0, 2, 0)});  // ends at the very start of the next cell
  EXPECT_EQ(GetSelectedCells(*t.Doc), std::vector<int32_t>{1});
}

// Applies the steps at once, as the recorded operations would.
class TFakeTableEditSteps final : public ITableEditSteps {
public:
  void DeleteRows(TDoc& doc, const TDocRange& rows) override {
    // Both ends belong to the rows, hence the + 1: rows 4..7 are four paragraphs.
    doc.RemovePars(rows.Start.Par, rows.Finish.Par - rows.Start.Par + 1);
    Log.push_back("delete " + std::to_string(rows.Start.Par) + ".." + std::to_string(rows.Finish.Par));
  }
  void SetTableRowData(TDoc&, TTableRow& row, int32_t firstPar, const TRowFormat& format) override {
    row.Format = format;
    Log.push_back("format " + std::to_string(firstPar));
  }
  void ShowInformation(const std::string& text) override { Log.push_back(text); }
  std::vector<std::string> Log;
};

// Installs the fake for the life of the object and clears the slot in the destructor, so a later
// test starts without edit steps.
struct TInstalledTableSteps {
  TInstalledTableSteps() { SetTableEditSteps(&Steps); }
  ~TInstalledTableSteps() { SetTableEditSteps(nullptr); }
  TFakeTableEditSteps Steps;
};

TEST(TableQueriesTest, NormalizationDeletesContinuationRowsAndTidiesMerges) {
  TInstalledTableSteps installed;
  TTableBuilder tables;
  TTableRow& r0 = tables.Row("r0", {1440, 2880, 4320});
  TTableRow& r1 = tables.Row("r1", {1440, 2880, 4320});
  r0.Format.Cells[1].VMergeFirst = r0.Format.Cells[1].VMerged = 1;
  // Every cell of r1 is marked as a continuation, though just the middle one has a merge start
  // above it. A row made up of continuations alone is deleted.
  for (TCellRecord& cell : r1.Format.Cells) cell.VMerged = 1;
  auto doc = tables.Build("[[a{cell}b{cell}c{cell}{row r0}{cell}{cell}{cell}{row r1}]]End\n");
  EXPECT_TRUE(NormalizeTable(*doc, 0));
  // The order matters: once paragraphs 4 to 7 are gone, cell b has nothing below to continue it,
  // and its merge flags are cleared in the step after. Of the 9 paragraphs 5 remain.
  EXPECT_EQ(installed.Steps.Log, (std::vector<std::string>{"delete 4..7", "format 0"}));
  EXPECT_EQ(doc->ParCount(), 5);
  EXPECT_EQ(r0.Format.Cells[1].VMergeFirst, 0);  // nothing continues it any more
  EXPECT_EQ(r0.Format.Cells[1].VMerged, 0);
  // Normalization must not leave its own suspension behind, or later calls would do nothing.
  EXPECT_FALSE(doc->HasState(TableState::NoTableNormalization));
  // A table without anything to repair records nothing.
  installed.Steps.Log.clear();
  EXPECT_FALSE(NormalizeTable(*doc, 0));
  EXPECT_TRUE(installed.Steps.Log.empty());
}

TEST(TableQueriesTest, NormalizationRepairsRowFormats) {
  TInstalledTableSteps installed;
  TTableBuilder tables;
  TTableRow& r0 = tables.Row("r0", {1440, 2880});
  TTableRow& r1 = tables.Row("r1", {1442, 2880});
  TTableRow& r2 = tables.Row("r2", {1440, 2880});
  r0.Format.HeaderRow = 1;
  r0.Format.MarginLeft = 108;
  r0.Format.Cells[0].VMergeFirst = r0.Format.Cells[0].VMerged = 1;
  // Borders travel both ways in a merge: the left border of 30 goes from the top cell down to the
  // continuation, and the bottom border of 45 from the continuation up to the top cell.
  r0.Format.Cells[0].Borders[BorderSide::Left].Width = 30;
  r1.Format.Cells[0].VMerged = 1;  // empty: stays merged, with the borders of the cell above
  r1.Format.Cells[0].Borders[BorderSide::Bottom].Width = 45;
  r2.Format.Cells[1].VMerged = 1;  // holds text: becomes a merge start, which nothing continues
  auto doc = tables.Build("[[A{cell}B{cell}{row r0}{cell}C{cell}{row r1}D{cell}E{cell}{row r2}]]End\n");
  // The result tells whether rows were deleted, not whether anything changed: the formats checked
  // below are repaired, yet it is false. Paragraph 4 is in the middle row, so any paragraph of the
  // table will do as a start.
  EXPECT_FALSE(NormalizeTable(*doc, 4));

  // 1440 occurs in two rows and 1442 in one, so the edge moves to 1440.
  EXPECT_EQ(r1.Format.Cells[0].RightEdge, 1440);  // snapped to the column edge
  EXPECT_EQ(r0.Format.Cells[0].Borders[BorderSide::Bottom].Width, 45);
  EXPECT_EQ(r0.Format.Cells[0].VMergeFirst, 1);
  EXPECT_EQ(r1.Format.Cells[0].VMerged, 1);
  EXPECT_EQ(r1.Format.Cells[0].Borders[BorderSide::Left].Width, 30);
  EXPECT_EQ(r1.Format.MarginLeft, 108);
  EXPECT_EQ(r1.Format.HeaderRow, 1);  // under a header row and holding a continuation
  EXPECT_EQ(r2.Format.HeaderRow, 0);  // its continuation became a merge start first
  EXPECT_EQ(r2.Format.Cells[1].VMerged, 0);
  EXPECT_EQ(r2.Format.Cells[1].VMergeFirst, 0);

  // Every cell merged and an automatic height: the row gets a height of its own.
  TTableBuilder more;
  TTableRow& top = more.Row("t", {1440});
  TTableRow& under = more.Row("u", {1440});
  top.Format.Cells[0].VMergeFirst = top.Format.Cells[0].VMerged = 1;
  under.Format.Cells[0].VMerged = 1;
  auto merged = more.Build("[[x{cell}{row t}{cell}{row u}]]\n");
  EXPECT_TRUE(NormalizeTable(*merged, 0));  // the continuation-only row goes
  // Of five paragraphs the two of row u go. The cell, the row end and the text paragraph behind
  // the table remain.
  EXPECT_EQ(merged->ParCount(), 3);
  EXPECT_EQ(top.Format.Height, 360);

  // A header row only follows a header row.
  TTwoByTwo t;
  t.Tables.RowByName("r1").Format.HeaderRow = 1;
  installed.Steps.Log.clear();
  EXPECT_FALSE(NormalizeTable(*t.Doc, 1));
  EXPECT_EQ(t.Tables.RowByName("r1").Format.HeaderRow, 0);
  // Row r1 starts at paragraph 5. It is the one row that changed, so nothing is logged for r0.
  EXPECT_EQ(installed.Steps.Log, std::vector<std::string>{"format 5"});
}

TEST(TableQueriesTest, NormalizationWaitsWhileATableOperationRuns) {
  TTwoByTwo t;
  // The flag stays on the document until the end of the test, and while it is set the call returns
  // false.
  TPushedState suspended(t.Doc->State(), TableState::NoTableNormalization);
  EXPECT_FALSE(NormalizeTable(*t.Doc, 2));
}

TEST(TableQueriesTest, ColumnLimitIsCheckedAgainstEveryRow) {
  TInstalledTableSteps installed;
  TTableBuilder tables;
  std::vector<int32_t> edges;
  // The right edges rise in steps of 100, giving the wide row as many cells as a row may hold.
  for (int32_t i = 1; i <= MaxTableCells; ++i) edges.push_back(i * 100);
  tables.Row("wide", edges);
  tables.Row("narrow", {100});
  std::string text = "[[";
  for (int32_t i = 0; i < MaxTableCells; ++i) text += "{cell}";
  auto doc = tables.Build(text + "{row wide}]]Gap\n[[{cell}{row narrow}]]End\n");
  EXPECT_FALSE(CheckTableColumnLimit(*doc, 0));
  EXPECT_EQ(installed.Steps.Log,
            std::vector<std::string>{"This operation would exceed the maximum number of columns in a table row."});
  // Cells take paragraphs 0 to MaxTableCells - 1, the row end and Gap the next two, so the narrow
  // row begins at MaxTableCells + 2.
  EXPECT_TRUE(CheckTableColumnLimit(*doc, MaxTableCells + 2));
}

TEST(TableQueriesTest, EditServicesAreNotAvailableUntilInstalled) {
  TMergedColumn m;
  // The margin differs from that of the first row, so there is a repair to record, and recording
  // it needs the edit steps that are not installed here.
  m.Row("r1").Format.MarginLeft = 50;
  EXPECT_THROW(NormalizeTable(*m.Doc, 0), TNotAvailable);
  // The suspension is lifted even when the call ends in an exception, so the document can be
  // normalized later.
  EXPECT_FALSE(m.Doc->HasState(TableState::NoTableNormalization));
}

}  // namespace
}  // namespace tessarin::test
