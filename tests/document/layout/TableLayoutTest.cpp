#include "document/layout/TableLayout.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

#include "document/editing/InsertDocument.h"
#include "document/editing/TableEditing.h"
#include "document/editing/TableQueries.h"
#include "document/io/IMessageBoxes.h"
#include "document/io/TDocLoader.h"
#include "document/io/rtf/RtfReader.h"
#include "document/layout/PaginationFixture.h"
#include "document/layout/PlaceParagraphs.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TTableRow.h"
#include "foundation/TStyleManager.h"
#include "support/TableBuilder.h"
#include "support/TestPaths.h"

namespace tessarin::test {
namespace {

// Tables paginated on the fake measurer: a text column of 2880 twips (24 characters), lines
// of 240 twips, and cell borders of 10 twips, so a one-line row is 5 + 240 + 5 = 250 high.
class TTableLayoutTest : public TPaginationTest {
protected:
  void SetUp() override {
    TPaginationTest::SetUp();
    SetTableLayout(&FLayout);
  }
  void TearDown() override {
    SetTableLayout(nullptr);
    TPaginationTest::TearDown();
  }

  TDoc& BuildTable(std::string_view main, int32_t pageHeight) {
    FDoc = FTables.Build(main);
    for (int32_t i = 0; i < FDoc->SectionCount(); ++i) {
      TPageParams& p = FDoc->Section(i).PageParams;
      p.LeftMargin = p.RightMargin = 1440;
      p.TopMargin = p.BottomMargin = 1440;
      p.PageWidth = 1440 + 2880 + 1440;
      p.TextWidth = 2880;
      p.PageHeight = 1440 * 2 + pageHeight;
    }
    SetAll(*FDoc, ParValue::WidowControl, 0);
    return *FDoc;
  }

  static void Collect(TBox& box, std::vector<TTableBox*>& tables) {
    if (box.HasFlag(BoxFlag::Table)) tables.push_back(static_cast<TTableBox*>(&box));
    for (TBox* child : box.Children) Collect(*child, tables);
  }
  // The table parts of a page in tree order.
  std::vector<TTableBox*> Parts(int32_t page) {
    std::vector<TTableBox*> tables;
    Collect(Doc().Page(page), tables);
    return tables;
  }

  // Cell boxes of a part as "index:left-right/top-bottom", with "+" after a merged
  // continuation and "e" for the end-of-row box.
  static std::string Cells(const TTableBox& table) {
    std::string text;
    for (const TBox* child : table.Children) {
      if (!child->HasFlag(BoxFlag::Cell)) continue;
      const auto* cell = static_cast<const TCellBox*>(child);
      if (cell->HasFlag(BoxFlag::RowEnd)) continue;
      if (!text.empty()) text += ' ';
      text += std::to_string(cell->CellIndex) + ":" + std::to_string(cell->Left) + "-" + std::to_string(cell->Right) +
              "/" + std::to_string(cell->Top) + "-" + std::to_string(cell->Bottom);
      if (cell->HasFlag(BoxFlag::MergedContinuation)) text += "+";
    }
    return text;
  }

  TTableBuilder FTables;
  TTableLayout FLayout;
};

TEST_F(TTableLayoutTest, PlacesCellsAtTheirEdgesRowUnderRow) {
  FTables.Row("r0", {1440, 2880});
  FTables.Row("r1", {1440, 2880});
  TDoc& doc = BuildTable("Before\n[[aa{cell}bb{cell}{row r0}cc{cell}dd{cell}{row r1}]]After\n", 10 * LineTwips);
  Paginate(doc, 0, All);
  EXPECT_EQ(doc.PageCount(), 1);
  const auto parts = Parts(0);
  ASSERT_EQ(parts.size(), 1u);
  const TTableBox& table = *parts[0];
  EXPECT_EQ(Cells(table), "0:1440-2880/5-255 1:2880-4320/5-255 0:1440-2880/255-505 1:2880-4320/255-505");
  EXPECT_TRUE(table.HasFlag(BoxFlag::TableStarts));
  EXPECT_TRUE(table.HasFlag(BoxFlag::TableEnds));
  // Below the first line; as high as the rows and half the last bottom border.
  EXPECT_EQ(table.Top, LineTwips);
  EXPECT_EQ(table.Bottom, LineTwips + 510);
  EXPECT_EQ(table.TableRect, (TRect{1440, 5, 4320, 505}));
  EXPECT_TRUE(doc.Par(7).IsPlaced());
}

// A picture put in at the caret fits the box the caret's line stands in: a cell is narrower
// than the page; before layout only the page is known.
TEST_F(TTableLayoutTest, ThePictureAreaAtTheCaretIsItsBoxsWidth) {
  FTables.Row("r0", {1440, 2880});
  TDoc& doc = BuildTable("Before\n[[aa{cell}bb{cell}{row r0}]]After\n", 10 * LineTwips);
  doc.Caret() = TDocPos{1, 0, 0, 0};
  EXPECT_EQ(GetAvailableArea(doc).Width, 2880) << "not laid out yet";
  EXPECT_EQ(GetAvailableArea(doc).Height, 10 * LineTwips);
  Paginate(doc, 0, All);
  const struct {
    int32_t par;
    bool inCell;
  } cases[] = {{0, false}, {1, true}, {2, true}};
  for (const auto& c : cases) {
    doc.Caret() = TDocPos{c.par, 0, 0, 0};
    ASSERT_TRUE(doc.Par(c.par).IsPlaced()) << c.par;
    const TBox& box = *doc.Par(c.par).Lines().front()->Box;
    const TAvailableArea area = GetAvailableArea(doc);
    EXPECT_EQ(area.Width, box.InnerWidth()) << c.par;
    EXPECT_EQ(area.Height, 10 * LineTwips) << c.par;
    if (c.inCell) {
      EXPECT_LE(area.Width, 1440) << c.par << ": no wider than the cell";
      EXPECT_LE(FitScale(2880, 240, area), 50) << c.par << ": a picture as wide as the page shrinks to the cell";
    } else {
      EXPECT_EQ(area.Width, 2880) << c.par;
    }
  }
}

// A row without a usable record lays out on a stand-in whose cell records stay where they are
// when the row later has more cells: the boxes of the pages kept meanwhile point at them.
TEST_F(TTableLayoutTest, ARowWithoutARecordSharesTheWidthAndItsStandInNeverMoves) {
  FTables.Row("bad", {});
  TDoc& doc = BuildTable("[[aa{cell}bb{cell}{row bad}]]After\n", 10 * LineTwips);
  TDocRange range;
  const std::vector<TTableRowSpan> spans = FLayout.GatherRows(doc, 0, range);
  ASSERT_EQ(spans.size(), 1u);
  const TTableRow& standIn = *spans[0].Row;
  EXPECT_EQ(standIn.Format.CellCount, 2);
  EXPECT_EQ(standIn.Format.Cells.Stored(), size_t(MaxTableCells));
  Paginate(doc, 0, All);
  EXPECT_EQ(Cells(*Parts(0).at(0)), "0:1440-2880/0-240 1:2880-4320/0-240") << "no borders, the width shared evenly";
}

// Rows of 250 twips on pages of 960: three rows fit on the first page.
TEST_F(TTableLayoutTest, ContinuesBelowTheHeaderBandOnTheNextPage) {
  FTables.Row("h", {1440, 2880}).Format.HeaderRow = 1;
  for (const char* name : {"r1", "r2", "r3", "r4"}) FTables.Row(name, {1440, 2880});
  TDoc& doc = BuildTable(
      "[[h{cell}h{cell}{row h}a{cell}a{cell}{row r1}b{cell}b{cell}{row r2}c{cell}c{cell}{row r3}"
      "d{cell}d{cell}{row r4}]]After\n",
      4 * LineTwips);
  Paginate(doc, 0, All);
  // The last part leaves no room for the paragraph after the table.
  ASSERT_EQ(doc.PageCount(), 3);
  const auto first = Parts(0);
  const auto second = Parts(1);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(first[0]->HeaderRowCount, 1);
  EXPECT_EQ(first[0]->HeaderBandHeight, 255);
  EXPECT_EQ(first[0]->LastHeaderPar, 2);
  EXPECT_EQ(Cells(*first[0]),
            "0:1440-2880/5-255 1:2880-4320/5-255 0:1440-2880/255-505 1:2880-4320/255-505 "
            "0:1440-2880/505-755 1:2880-4320/505-755");
  EXPECT_FALSE(first[0]->HasFlag(BoxFlag::TableEnds));
  // The next part leaves the band free for the painter to repeat the header row in.
  EXPECT_EQ(second[0]->HeaderRowCount, 1);
  EXPECT_EQ(second[0]->HeaderBandHeight, 255);
  EXPECT_EQ(Cells(*second[0]), "0:1440-2880/255-505 1:2880-4320/255-505 0:1440-2880/505-755 1:2880-4320/505-755");
  EXPECT_FALSE(second[0]->HasFlag(BoxFlag::TableStarts));
  EXPECT_TRUE(second[0]->HasFlag(BoxFlag::TableEnds));
  EXPECT_EQ(second[0]->Bottom - second[0]->Top, 760);
  EXPECT_EQ(PageOfParagraph(doc, 15), 2);
}

// A header row keeps with the row after it: rather than stand alone at the bottom of a page
// the table starts on the next one.
TEST_F(TTableLayoutTest, HeaderRowsDoNotStandAloneAtThePageBottom) {
  FTables.Row("h", {1440, 2880}).Format.HeaderRow = 1;
  FTables.Row("r1", {1440, 2880});
  TDoc& doc = BuildTable("One\nTwo\n[[h{cell}h{cell}{row h}a{cell}a{cell}{row r1}]]", 4 * LineTwips);
  Paginate(doc, 0, All);
  EXPECT_EQ(Pages(doc), "0.0 1.0 | 2.0 3.0 4.0 5.0 6.0 7.0");
  EXPECT_TRUE(Parts(0).empty());
}

// Every page of a long table resumes from the table's start, where the table layout finds the
// part before it: pages that each place new rows are progress.
TEST_F(TTableLayoutTest, ATableOfManyPagesPaginates) {
  std::string text = "[[";
  for (int32_t r = 0; r < 24; ++r) {
    FTables.Row("r" + std::to_string(r), {2880});
    text += "x" + std::to_string(r) + "{cell}{row r" + std::to_string(r) + "}";
  }
  TDoc& doc = BuildTable(text + "]]After\n", 3 * LineTwips);
  ASSERT_NO_THROW(Paginate(doc, 0, All));
  EXPECT_TRUE(doc.HasState(DocState::PaginationComplete));
  EXPECT_EQ(doc.PageCount(), 13) << "two rows a page, and the paragraph after the table alone";
  for (int32_t p = 0; p < doc.ParCount(); ++p) EXPECT_TRUE(doc.Par(p).IsPlaced()) << p;
}

// A row whose first cell holds three lines, after a row of one line: the cells of the part
// after a split go on where they stopped, and a finished cell keeps its place, empty.
TEST_F(TTableLayoutTest, SplitsARowThatDoesNotFitUnlessItMustStayWhole) {
  const struct {
    const char* name;
    bool keep;
    int32_t pageLines;
    const char* pages;
    const char* firstPart;
    const char* secondPart;
  } cases[] = {
      {"split", false, 4, "0.0 1.0 2.0 3.0 4.0 6.0 7.0 | 5.0 8.0",
       "0:1440-2880/5-255 1:2880-4320/5-255 0:1440-2880/255-745 1:2880-4320/255-745",
       "0:1440-2880/5-255 1:2880-4320/5-255"},
      {"kept whole", true, 4, "0.0 1.0 2.0 | 3.0 4.0 5.0 6.0 7.0 | 8.0", "0:1440-2880/5-255 1:2880-4320/5-255",
       "0:1440-2880/5-735 1:2880-4320/5-735"},
      {"kept whole but too high for a page", true, 3, "0.0 1.0 2.0 | 3.0 4.0 6.0 7.0 | 5.0 8.0",
       "0:1440-2880/5-255 1:2880-4320/5-255", "0:1440-2880/5-495 1:2880-4320/5-495"},
  };
  for (const auto& c : cases) {
    FDoc.reset();
    FTables = TTableBuilder();
    FTables.Row("r0", {1440, 2880});
    FTables.Row("r1", {1440, 2880}).Format.KeepTogether = c.keep ? 1 : 0;
    TDoc& doc = BuildTable("[[x{cell}y{cell}{row r0}a\nb\nc{cell}d{cell}{row r1}]]After\n", c.pageLines * LineTwips);
    Paginate(doc, 0, All);
    EXPECT_EQ(Pages(doc), c.pages) << c.name;
    const auto first = Parts(0);
    const auto second = Parts(1);
    ASSERT_EQ(first.size(), 1u) << c.name;
    ASSERT_EQ(second.size(), 1u) << c.name;
    EXPECT_EQ(Cells(*first[0]), c.firstPart) << c.name;
    EXPECT_EQ(Cells(*second[0]), c.secondPart) << c.name;
    EXPECT_EQ(second[0]->HasFlag(BoxFlag::TableEnds), c.pageLines == 4) << c.name;
  }
}

// r1 splits: two lines (490 twips with the borders) on the first page, one (250) on the next.
TEST_F(TTableLayoutTest, RowGeometryAddsTheRowsPiecesOnEveryPage) {
  InstallTableLayout(&FLayout);
  TTableRow& r0 = FTables.Row("r0", {1440, 2880});
  TTableRow& r1 = FTables.Row("r1", {1440, 2880});
  TDoc& doc = BuildTable("[[x{cell}y{cell}{row r0}a\nb\nc{cell}d{cell}{row r1}]]After\n", 4 * LineTwips);
  EXPECT_EQ(LaidOutRowGeometry(doc, r1).Pages, 0) << "not laid out yet";
  Paginate(doc, 0, All);
  ASSERT_EQ(Pages(doc), "0.0 1.0 2.0 3.0 4.0 6.0 7.0 | 5.0 8.0");
  const struct {
    const TTableRow* row;
    int32_t height, content, pages;
  } cases[] = {{&r0, 250, 240, 1}, {&r1, 740, 720, 2}};
  for (const auto& c : cases) {
    const TLaidOutRow geometry = LaidOutRowGeometry(doc, *c.row);
    EXPECT_EQ(geometry.Height, c.height) << c.height;
    EXPECT_EQ(geometry.ContentHeight, c.content) << c.height;
    EXPECT_EQ(geometry.Pages, c.pages) << c.height;
  }
  // Distribute Rows Evenly reads the same geometry per page piece: the mean (250 + 370) / 2
  // loses to r1's tallest piece of content, 360.
  RegisterTableEditingBodies();
  doc.Caret() = TDocPos{0, 0, 0, 0};
  doc.PerformOperation(otDistributeRowsEvenly, {});
  RegisterOperationBody(otDistributeRowsEvenly, nullptr);
  InstallTableLayout(nullptr);
  EXPECT_EQ(r0.Format.Height, 360);
  EXPECT_EQ(r1.Format.Height, 360);
}

TEST_F(TTableLayoutTest, AMergedCellExtendsTheFirstCellOfTheMerge) {
  TTableRow& r0 = FTables.Row("r0", {1440, 2880});
  TTableRow& r1 = FTables.Row("r1", {1440, 2880});
  r0.Format.Cells[0].VMergeFirst = r0.Format.Cells[0].VMerged = 1;
  r1.Format.Cells[0].VMerged = 1;
  TDoc& doc = BuildTable("[[m{cell}a{cell}{row r0}{cell}b{cell}{row r1}]]After\n", 10 * LineTwips);
  Paginate(doc, 0, All);
  const auto parts = Parts(0);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(Cells(*parts[0]), "0:1440-2880/5-505 1:2880-4320/5-255 0:1440-2880/255-255+ 1:2880-4320/255-505");
  EXPECT_TRUE(doc.Par(3).IsPlaced());
}

// Across a page break the merge goes on in a new cell box of the next part, which the merged
// cell's own paragraphs follow without room of their own.
TEST_F(TTableLayoutTest, AMergeContinuesInTheNextPart) {
  TTableRow& r0 = FTables.Row("r0", {1440, 2880});
  TTableRow& r1 = FTables.Row("r1", {1440, 2880});
  r0.Format.Cells[0].VMergeFirst = r0.Format.Cells[0].VMerged = 1;
  r1.Format.Cells[0].VMerged = 1;
  TDoc& doc = BuildTable("[[m{cell}a{cell}{row r0}{cell}b{cell}{row r1}]]", 2 * LineTwips);
  Paginate(doc, 0, All);
  ASSERT_EQ(doc.PageCount(), 2);
  const auto first = Parts(0);
  const auto second = Parts(1);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(Cells(*first[0]), "0:1440-2880/5-255 1:2880-4320/5-255");
  EXPECT_EQ(Cells(*second[0]), "0:1440-2880/5-255 0:1440-2880/5-5+ 1:2880-4320/5-255");
  for (int32_t p = 0; p < doc.ParCount(); ++p) EXPECT_TRUE(doc.Par(p).IsPlaced()) << p;
}

// Keep-with-next chains that reach into a table or start at a row, on pages of 4 or 5 lines
// with one-line rows of 250 twips that cannot split.
TEST_F(TTableLayoutTest, KeepWithNextChainsMoveWithTablesAndRows) {
  const struct {
    const char* name;
    const char* main;
    int32_t rows;
    int32_t pageLines;
    std::vector<int32_t> keep;  // paragraphs with keep with next
    const char* pages;
  } cases[] = {
      {"heading alone", "One\nTwo\nThree\nHead\n[[a{cell}{row r0}b{cell}{row r1}]]After\n", 2, 5, {},
       "0.0 1.0 2.0 3.0 | 4.0 5.0 6.0 7.0 8.0"},
      {"heading kept with the table", "One\nTwo\nThree\nHead\n[[a{cell}{row r0}b{cell}{row r1}]]After\n", 2, 5, {3},
       "0.0 1.0 2.0 | 3.0 4.0 5.0 6.0 7.0 8.0"},
      {"rows apart", "One\nTwo\nThree\n[[a{cell}{row r0}b{cell}{row r1}c{cell}{row r2}]]", 3, 5, {},
       "0.0 1.0 2.0 3.0 4.0 | 5.0 6.0 7.0 8.0"},
      {"first row kept with the second", "One\nTwo\nThree\n[[a{cell}{row r0}b{cell}{row r1}c{cell}{row r2}]]", 3, 5,
       {3}, "0.0 1.0 2.0 | 3.0 4.0 5.0 6.0 7.0 8.0"},
      {"middle row kept with the next", "One\nTwo\n[[a{cell}{row r0}b{cell}{row r1}c{cell}{row r2}]]", 3, 5, {4},
       "0.0 1.0 2.0 3.0 | 4.0 5.0 6.0 7.0"},
      {"last row alone", "One\nTwo\n[[a{cell}{row r0}b{cell}{row r1}]]After\n", 2, 5, {},
       "0.0 1.0 2.0 3.0 4.0 5.0 | 6.0"},
      {"last row kept with the paragraph after", "One\nTwo\n[[a{cell}{row r0}b{cell}{row r1}]]After\n", 2, 5, {4},
       "0.0 1.0 2.0 3.0 | 4.0 5.0 6.0"},
      {"chain from the top of a page stays",
       "[[a{cell}{row r0}b{cell}{row r1}c{cell}{row r2}d{cell}{row r3}]]", 4, 3, {0, 2, 4, 6},
       "0.0 1.0 2.0 3.0 | 4.0 5.0 6.0 7.0"},
  };
  for (const auto& c : cases) {
    FDoc.reset();
    FTables = TTableBuilder();
    for (int32_t r = 0; r < c.rows; ++r) FTables.Row("r" + std::to_string(r), {2880});
    TDoc& doc = BuildTable(c.main, c.pageLines * LineTwips);
    for (int32_t p : c.keep) doc.Par(p).Format()[ParValue::KeepWithNext] = 1;
    Paginate(doc, 0, All);
    EXPECT_EQ(Pages(doc), c.pages) << c.name;
    // Exactly one part ends the table: the one that holds its last row.
    int32_t ends = 0;
    for (int32_t i = 0; i < doc.PageCount(); ++i)
      for (const TTableBox* part : Parts(i)) {
        ends += part->HasFlag(BoxFlag::TableEnds) ? 1 : 0;
        EXPECT_EQ(part->TableRect.Bottom, TableRectOf(*part).Bottom) << c.name;
      }
    EXPECT_EQ(ends, 1) << c.name;
  }
}

// In the Draft view rows stay whole and a table keeps together where it starts: at the end of
// a strip of 528 lines it moves to the next strip whole. Print Layout splits it between rows.
TEST_F(TTableLayoutTest, DraftStripsTakeATableWhole) {
  for (const uint8_t mode : {ViewModes::PrintLayout, ViewModes::Draft}) {
    FDoc.reset();
    FTables = TTableBuilder();
    FTables.Row("r0", {2880});
    FTables.Row("r1", {2880});
    // 0 526 lines of two words | 1 a | 2 row end | 3 b | 4 row end | 5 After
    TDoc& doc = BuildTable(Lines(2 * 526) + "[[a{cell}{row r0}b{cell}{row r1}]]After\n", 0);
    doc.Section(0).PageParams.PageHeight += doc.DraftStripHeight();  // pages as high as strips
    doc.View().InitViewMode(mode);
    Paginate(doc, 0, All);
    const bool draft = mode == ViewModes::Draft;
    EXPECT_EQ(PageOfParagraph(doc, 0), 0) << int(mode);
    EXPECT_EQ(PageOfParagraph(doc, 1), draft ? 1 : 0) << int(mode);
    EXPECT_EQ(PageOfParagraph(doc, 3), 1) << int(mode);
    EXPECT_EQ(PageOfParagraph(doc, 5), 1) << int(mode);
  }
}

// The table queries learn from the laid-out cells which paragraphs continue a vertical merge,
// on one page and across a page break.
TEST_F(TTableLayoutTest, LaidOutCellsAnswerTheMergeQueries) {
  InstallTableLayout(&FLayout);
  for (const int32_t pageLines : {10, 2}) {
    FDoc.reset();
    FTables = TTableBuilder();
    TTableRow& r0 = FTables.Row("r0", {1440, 2880});
    TTableRow& r1 = FTables.Row("r1", {1440, 2880});
    r0.Format.Cells[0].VMergeFirst = r0.Format.Cells[0].VMerged = 1;
    r1.Format.Cells[0].VMerged = 1;
    // 0 m | 1 a | 2 row end | 3 (merged into m) | 4 b | 5 row end | 6 After
    TDoc& doc = BuildTable("[[m{cell}a{cell}{row r0}{cell}b{cell}{row r1}]]After\n", pageLines * LineTwips);
    ITablePlacement& placement = LaidOutTablePlacement();
    bool merged = true;
    int32_t start = -1;
    EXPECT_FALSE(placement.PlacedCell(doc, 3, merged, start)) << "not laid out yet";
    Paginate(doc, 0, All);
    const struct {
      int32_t par;
      bool placed, merged;
      int32_t start;
    } cases[] = {{0, true, false, 0}, {3, true, true, 0}, {4, true, false, 4}, {6, false, false, 6}};
    for (const auto& c : cases) {
      merged = false;
      start = c.par;
      EXPECT_EQ(placement.PlacedCell(doc, c.par, merged, start), c.placed) << pageLines << " par " << c.par;
      EXPECT_EQ(merged, c.merged) << pageLines << " par " << c.par;
      EXPECT_EQ(start, c.start) << pageLines << " par " << c.par;
    }
    EXPECT_TRUE(IsVMergedCell(doc, 3)) << pageLines;
    EXPECT_EQ(GetVMergeStartPar(doc, 3), 0) << pageLines;
    EXPECT_FALSE(IsVMergedCell(doc, 4)) << pageLines;
  }
  InstallTableLayout(nullptr);
  EXPECT_EQ(TableLayout(), nullptr);
  bool merged = false;
  int32_t start = 0;
  EXPECT_FALSE(TablePlacement().PlacedCell(Doc(), 3, merged, start)) << "the row records answer again";
}

TEST_F(TTableLayoutTest, RowHeightsSetTheCellBottoms) {
  const struct {
    int32_t height;
    const char* cells;
  } cases[] = {{0, "0:1440-2880/5-255"}, {600, "0:1440-2880/5-605"}, {-400, "0:1440-2880/5-405"}};
  for (const auto& c : cases) {
    FDoc.reset();
    FTables = TTableBuilder();
    FTables.Row("r0", {1440}).Format.Height = c.height;
    TDoc& doc = BuildTable("[[a{cell}{row r0}]]", 10 * LineTwips);
    Paginate(doc, 0, All);
    const auto parts = Parts(0);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(Cells(*parts[0]), c.cells) << c.height;
  }
}

// Each side of a cell takes its own margin where the cell has one, else the row's; half the
// collapsed border (10 twips) comes on top at the top and bottom and is the least at the sides.
TEST_F(TTableLayoutTest, EachCellSideTakesItsOwnMarginOrTheRows) {
  const int32_t U = UndefValue;
  const struct {
    const char* name;
    int32_t left, top, right, bottom;  // the cell's own
    const char* insets;                // left top right bottom
  } cases[] = {
      {"none of its own", U, U, U, U, "108 45 108 25"},
      {"only the top", U, 60, U, U, "108 65 108 25"},
      {"only the left", 30, U, U, U, "30 45 108 25"},
      {"all four", 0, 0, 0, 0, "5 5 5 5"},
  };
  for (const auto& c : cases) {
    FDoc.reset();
    FTables = TTableBuilder();
    TTableRow& row = FTables.Row("r0", {1440});
    row.Format.MarginLeft = row.Format.MarginRight = 108;
    row.Format.MarginTop = 40;
    row.Format.MarginBottom = 20;
    TCellRecord& cell = row.Format.Cells[0];
    cell.MarginLeft = c.left, cell.MarginTop = c.top, cell.MarginRight = c.right, cell.MarginBottom = c.bottom;
    TDoc& doc = BuildTable("[[a{cell}{row r0}]]", 10 * LineTwips);
    Paginate(doc, 0, All);
    const auto parts = Parts(0);
    ASSERT_EQ(parts.size(), 1u) << c.name;
    const TBox& box = *parts[0]->Children.front();
    EXPECT_EQ(std::to_string(box.InsetLeft) + " " + std::to_string(box.InsetTop) + " " + std::to_string(box.InsetRight) +
                  " " + std::to_string(box.InsetBottom),
              c.insets)
        << c.name;
    EXPECT_EQ(box.Height(), box.InsetTop + LineTwips + box.InsetBottom) << c.name;
  }
}

TEST_F(TTableLayoutTest, SpreadsUndefinedCellEdgesOverTheTextWidth) {
  FTables.Row("r0", {UndefValue, UndefValue, UndefValue});
  TDoc& doc = BuildTable("[[a{cell}b{cell}c{cell}{row r0}]]", 10 * LineTwips);
  Paginate(doc, 0, All);
  const auto parts = Parts(0);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(Cells(*parts[0]), "0:1440-2400/5-255 1:2400-3360/5-255 2:3360-4320/5-255");
}

TEST_F(TTableLayoutTest, CentresATableInTheTextWidth) {
  FTables.Row("r0", {720, 1440}).Format.Alignment = 1;
  TDoc& doc = BuildTable("[[a{cell}b{cell}{row r0}]]", 10 * LineTwips);
  Paginate(doc, 0, All);
  const auto parts = Parts(0);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(Cells(*parts[0]), "0:2160-2880/5-255 1:2880-3600/5-255");
  EXPECT_EQ(parts[0]->TableRect, (TRect{2160, 5, 3600, 255}));
}

// Files may leave rows that disagree with their records; every paragraph is still placed.
TEST_F(TTableLayoutTest, LaysOutDamagedTablesWithoutLosingText) {
  struct TCase {
    const char* name;
    const char* text;
  } const cases[] = {
      {"more cells than the record", "[[a{cell}b{cell}c{cell}{row one}]]After\n"},
      {"fewer cells than the record", "[[a{cell}{row three}]]After\n"},
      {"no row end", "[[a{cell}b{cell}{row one}c{cell}d{cell}]]After\n"},
      {"row of no cells", "[[{row empty}a{cell}{row one}]]After\n"},
  };
  for (const TCase& c : cases) {
    FDoc.reset();
    FTables = TTableBuilder();
    FTables.Row("one", {1440});
    FTables.Row("three", {960, 1920, 2880});
    FTables.Row("empty", {}).Format.CellCount = 200;
    TDoc& doc = BuildTable(c.text, 10 * LineTwips);
    Paginate(doc, 0, All);
    EXPECT_EQ(doc.PageCount(), 1) << c.name;
    for (int32_t p = 0; p < doc.ParCount(); ++p) EXPECT_TRUE(doc.Par(p).IsPlaced()) << c.name << " paragraph " << p;
  }
}

TEST(TableAlignTest, MovesCentredAndRightAlignedParts) {
  const struct {
    int32_t alignment, shift;
  } cases[] = {{0, 0}, {1, 1500}, {2, 3000}};
  for (const auto& c : cases) {
    TTableBuilder tables;
    TTableRow& row = tables.Row("r", {3000, 6000});
    row.Format.Alignment = c.alignment;
    auto doc = tables.Build("[[a{cell}b{cell}{row r}]]");
    auto* table = static_cast<TTableBox*>(CreateBox(nullptr, BoxKind::Table));
    table->Doc = doc.get();
    table->Flags = BoxFlag::Table;
    table->Right = 9000;
    auto* cell = static_cast<TCellBox*>(CreateBox(table, BoxKind::Cell));
    cell->Flags = BoxFlag::Area | BoxFlag::Cell;
    cell->Right = 3000;
    cell->Bottom = 250;
    auto* merged = static_cast<TCellBox*>(CreateBox(table, BoxKind::Cell));
    merged->Flags = BoxFlag::Area | BoxFlag::Cell | BoxFlag::MergedContinuation;
    merged->Left = 3000;
    merged->Right = 6000;
    table->Children = {cell, merged};
    std::vector<TTableRow*> rows{&row};
    AlignTablePart(*table, rows);
    EXPECT_EQ(cell->Left, c.shift) << c.alignment;
    EXPECT_EQ(merged->Left, 3000) << c.alignment;  // continuations stay under their merge
    EXPECT_EQ(table->TableRect, (TRect{c.shift, 0, c.shift + 3000, 250})) << c.alignment;
    FreeBox(table);
  }
}
}  // namespace
}  // namespace tessarin::test

namespace tessarin::test {
namespace {

// Two rows of records for the border and fitting rules; borders as the table builder gives.
struct TTwoRows {
  TTableBuilder Tables;
  TTableRow& Upper = Tables.Row("u", {1440, 2880});
  TTableRow& Lower = Tables.Row("l", {1440, 2880});
  std::vector<TTableRow*> Rows{&Upper, &Lower};
};

TEST(TableBordersTest, NeighbouringBordersCollapseToTheWiderOnce) {
  TTwoRows t;
  t.Upper.Format.Cells[0].Borders[BorderSide::Right].Width = 15;
  t.Upper.Format.Cells[1].Borders[BorderSide::Left].Width = 30;
  t.Upper.Format.Cells[0].Borders[BorderSide::Bottom].Width = 20;
  t.Lower.Format.Cells[1].Borders[BorderSide::Top].Width = 40;
  // A left edge 3 twips off is the same edge; a border of no kind counts as none.
  t.Lower.Format.Cells[0].RightEdge = 1443;
  t.Lower.Format.Cells[1].Borders[BorderSide::Right] = {90, NoBorder, AutoColor, {}};
  CollapseTableBorders(t.Rows);
  const TCellRecord& a = t.Upper.Format.Cells[0];
  const TCellRecord& b = t.Upper.Format.Cells[1];
  const TCellRecord& c = t.Lower.Format.Cells[0];
  const TCellRecord& d = t.Lower.Format.Cells[1];
  EXPECT_EQ(a.CollapsedRight, 30);
  EXPECT_EQ(b.CollapsedLeft, 30);
  EXPECT_EQ(c.CollapsedRight, 30);
  EXPECT_EQ(d.CollapsedLeft, 30);
  EXPECT_EQ(d.CollapsedRight, 10);  // the upper row's 10 on the same edge
  EXPECT_EQ(a.CollapsedLeft, 10);
  EXPECT_EQ(a.CollapsedTop, 10);
  EXPECT_EQ(a.CollapsedBottom, 40);
  EXPECT_EQ(b.CollapsedBottom, 40);
  EXPECT_EQ(c.CollapsedTop, 40);
  EXPECT_EQ(d.CollapsedTop, 40);
  EXPECT_EQ(d.CollapsedBottom, 10);
}

TEST(TableBordersTest, MergedCellsDrawTheFirstCellsBottomBelowTheMerge) {
  TTableBuilder tables;
  TTableRow& r0 = tables.Row("r0", {1440, 2880});
  TTableRow& r1 = tables.Row("r1", {1440, 2880});
  TTableRow& r2 = tables.Row("r2", {1440, 2880});
  r0.Format.Cells[0].VMergeFirst = r0.Format.Cells[0].VMerged = 1;
  r0.Format.Cells[0].Borders[BorderSide::Bottom].Width = 50;
  r1.Format.Cells[0].VMerged = 1;
  r1.Format.Cells[0].Borders[BorderSide::Left].Width = 80;  // ignored: the cell draws no borders
  r1.Format.Cells[0].Borders[BorderSide::Top].Width = 70;
  std::vector<TTableRow*> rows{&r0, &r1, &r2};
  CollapseTableBorders(rows);
  EXPECT_EQ(r1.Format.Cells[0].CollapsedLeft, 10);
  EXPECT_EQ(r0.Format.Cells[0].CollapsedBottom, 50);  // row boundary 0/1: the first cell's own 50
  EXPECT_EQ(r1.Format.Cells[1].CollapsedTop, 50);
  EXPECT_EQ(r1.Format.Cells[0].CollapsedBottom, 50);  // the merge's last cell carries it down
  EXPECT_EQ(r2.Format.Cells[1].CollapsedTop, 50);
}

TEST(TableBordersTest, RowsAreFittedOnlyWhenStale) {
  TTwoRows t;
  t.Upper.Format.Cells[0].RightEdge = UndefValue;
  t.Upper.Format.Cells[1].RightEdge = UndefValue;
  t.Upper.Format.CellCount = 2;
  EXPECT_TRUE(FitTableRows(t.Rows, 9000, false));
  EXPECT_EQ(t.Upper.Format.Cells[0].RightEdge, 4500);
  EXPECT_EQ(t.Upper.Format.Cells[1].RightEdge, 9000);
  EXPECT_EQ(t.Upper.Next, &t.Lower);
  EXPECT_EQ(t.Lower.Prev, &t.Upper);
  EXPECT_EQ(t.Upper.Format.Cells[0].CollapsedRight, 10);
  EXPECT_FALSE(FitTableRows(t.Rows, 9000, false));
  t.Lower.Format.Refit = 1;
  EXPECT_TRUE(FitTableRows(t.Rows, 9000, false));
  EXPECT_TRUE(FitTableRows(t.Rows, 8000, false));
  // Another order of the rows is another table.
  std::vector<TTableRow*> swapped{&t.Lower, &t.Upper};
  EXPECT_TRUE(FitTableRows(swapped, 8000, false));
  EXPECT_EQ(t.Lower.Next, &t.Upper);
}

}  // namespace
}  // namespace tessarin::test

namespace tessarin::test {
namespace {

class TQuietMessages final : public IMessageBoxes {
public:
  int32_t ShowMessageBox(const std::u16string&, int32_t, int32_t) override { return ModalResult::Ok; }
  int32_t ShowOptionalMessage(const std::u16string&, int32_t, int32_t) override { return ModalResult::No; }
};

// Documents read from the small RTF files in tests/data/rtf (made by make_layout_fixtures.py)
// and paginated on the fake measurer.
class TTableFileTest : public TTableLayoutTest {
protected:
  void SetUp() override {
    TTableLayoutTest::SetUp();
    CreateStyleManager(FontManager().ArialIndex());
    SetMessageBoxes(&FBoxes);
    RegisterRtfReader();
  }
  void TearDown() override {
    FDoc.reset();
    SetDocReader(TDocFormat::Rtf, nullptr);
    SetMessageBoxes(nullptr);
    FreeStyleManager();
    TTableLayoutTest::TearDown();
  }

  TDoc& LoadFile(const char* name) {
    std::ifstream in(TestDataDir() / "rtf" / name, std::ios::binary);
    std::stringstream stream;
    stream << in.rdbuf();
    const std::string text = stream.str();
    FDoc = std::make_unique<TDoc>(true);
    TDocOpeningOptions options;
    options.Source = DocSource::Memory;
    options.Format = 0;
    options.Data = reinterpret_cast<const uint8_t*>(text.data());
    options.DataSize = int32_t(text.size());
    if (text.empty() || !LoadDocument(*FDoc, options)) throw std::runtime_error(std::string("cannot load ") + name);
    return *FDoc;
  }

  // Every paragraph of the main text stands on a page, and pagination is complete.
  static void ExpectAllPlaced(TDoc& doc, const char* name) {
    EXPECT_TRUE(doc.HasState(DocState::PaginationComplete)) << name;
    for (int32_t p = doc.StoryFirstPar(Story::Main); p <= doc.StoryLastPar(Story::Main); ++p)
      EXPECT_TRUE(doc.Par(p).IsPlaced()) << name << " paragraph " << p;
  }

  TQuietMessages FBoxes;
};

// A footer of one table row is laid out on every page without holding up the main text, and
// the painter's relayout puts the row back into the footer area.
TEST_F(TTableFileTest, AFooterWithATableRowPaginates) {
  TDoc& doc = LoadFile("footer-table.rtf");
  // As in the program: the first pages are painted while pagination goes on.
  ASSERT_NO_THROW(Paginate(doc, 0, 1));
  doc.Page(0).RelayoutHeaderFooter(*doc.Page(0).FooterObject);
  ASSERT_NO_THROW(Paginate(doc, doc.PageCount(), All));
  ExpectAllPlaced(doc, "footer table");
  ASSERT_GE(doc.PageCount(), 3);
  for (int32_t i = 0; i < doc.PageCount(); ++i) {
    TPage& page = doc.Page(i);
    ASSERT_NE(page.FooterArea, nullptr) << i;
    ASSERT_NE(page.FooterObject, nullptr) << i;
    EXPECT_EQ(page.FooterArea->Height(), doc.Page(0).FooterArea->Height()) << i;
    EXPECT_GT(page.FooterArea->Height(), 0) << i;
    page.RelayoutHeaderFooter(*page.FooterObject);
    const auto parts = Parts(i);
    ASSERT_EQ(parts.size(), 1u) << i;
    EXPECT_TRUE(parts[0]->HasFlag(BoxFlag::TableStarts) && parts[0]->HasFlag(BoxFlag::TableEnds)) << i;
    EXPECT_EQ(parts[0]->Story, Story::HeadersFooters) << i;
  }
}

// A damaged file whose footer ends inside a table row that never ends (no row end, the file
// stops behind the cell): the document paginates, the footer is laid out as far as it goes,
// and painting it again on any page keeps the document open.
TEST_F(TTableFileTest, AFooterRowThatNeverEndsStillPaginates) {
  TDoc& doc = LoadFile("footer-unended-row.rtf");
  ASSERT_NO_THROW(Paginate(doc, 0, 1));
  ASSERT_NO_THROW(Paginate(doc, doc.PageCount(), All));
  ExpectAllPlaced(doc, "unended footer row");
  ASSERT_GE(doc.PageCount(), 3);
  for (int32_t i = 0; i < doc.PageCount(); ++i) {
    TPage& page = doc.Page(i);
    ASSERT_NE(page.FooterObject, nullptr) << i;
    ASSERT_NE(page.FooterArea, nullptr) << i;
    EXPECT_NO_THROW(page.RelayoutHeaderFooter(*page.FooterObject)) << i;
  }
}

// A nested table's cells are paragraphs of the outer cell, read once, and the outer row with
// them paginates like any row.
TEST_F(TTableFileTest, ANestedTableIsLaidOutInsideItsOuterCell) {
  TDoc& doc = LoadFile("nested-table.rtf");
  std::vector<std::string> texts;
  for (int32_t p = 0; p < doc.ParCount(); ++p) texts.push_back(FTables.Docs().Describe(doc.Par(p)));
  const std::string all = [&] {
    std::string joined;
    for (const std::string& t : texts) joined += t + "|";
    return joined;
  }();
  for (const char* cell : {"Name 1{par}", "Value 1{par}", "Name 3{par}", "Value 3{par}"})
    EXPECT_NE(all.find(std::string(cell) + "|"), std::string::npos) << cell << " in " << all;
  EXPECT_EQ(all.find("{tab}"), std::string::npos) << "the text for other readers is skipped: " << all;
  ASSERT_NO_THROW(Paginate(doc, 0, All));
  ExpectAllPlaced(doc, "nested table");
  const auto parts = Parts(0);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_TRUE(parts[0]->HasFlag(BoxFlag::TableEnds));
  // Six inner cells of one line each, one below the other in the outer cell.
  EXPECT_GE(parts[0]->TableRect.Height(), 6 * LineTwips);
}

// Header rows with vertically merged, centred cells and cells that give only their top and
// right padding: every row has its height, the content stays inside its cell, and the table
// continues over the following pages below the header band.
TEST_F(TTableFileTest, MergedCentredHeaderRowsKeepRowsOnTheirPages) {
  TDoc& doc = LoadFile("merged-header-rows.rtf");
  ASSERT_NO_THROW(Paginate(doc, 0, All));
  ExpectAllPlaced(doc, "merged header rows");
  ASSERT_GE(doc.PageCount(), 3);
  const TPageParams& params = doc.Section(0).PageParams;
  const int32_t textHeight = params.PageHeight - params.TopMargin - params.BottomMargin;
  int32_t parts = 0;
  for (int32_t i = 0; i < doc.PageCount(); ++i) {
    for (const TTableBox* part : Parts(i)) {
      ++parts;
      EXPECT_LE(part->Height(), textHeight) << "page " << i;
      EXPECT_GT(part->HeaderBandHeight, 0) << "page " << i;
      EXPECT_EQ(part->HeaderRowCount, 2) << "page " << i;
      for (const TBox* child : part->Children) {
        if (child->HasFlag(BoxFlag::RowEnd | BoxFlag::MergedContinuation)) continue;
        EXPECT_GT(child->Height(), 0) << "page " << i;
        EXPECT_GE(child->InsetBottom, 0) << "page " << i;
        for (const TBox* content : child->Children) {
          EXPECT_GE(content->Top, 0) << "page " << i;
          EXPECT_LE(content->Bottom, child->Height()) << "page " << i;
        }
      }
    }
  }
  EXPECT_GE(parts, 3);
}

}  // namespace
}  // namespace tessarin::test
