// Pixel tests of box painting: documents paginated on the fake measurer (an inch is 96 pixels
// at 100 %) and painted into the service bitmap. Cells stay empty so that only the box
// painter's own shapes reach the pixels the tests read.
#include "document/layout/BoxPaint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "document/layout/HeaderFooterFields.h"
#include "document/layout/LinePaint.h"
#include "document/layout/PaginationFixture.h"
#include "document/layout/TableLayout.h"
#include "document/model/ModelHelpers.h"
#include "document/model/TField.h"
#include "foundation/TColorManager.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TServiceBitmap.h"
#include "platform/ISystemColors.h"
#include "platform/qt/QtPictureDecoder.h"
#include "support/TestPaths.h"
#include "support/TableBuilder.h"

namespace tessarin::test {
namespace {

// White and MarginGray have three equal bytes and read the same in either byte order. Red and Blue
// do not, so a colour is turned into a pixel value with PixelOfColor before it is compared with
// what At returns.
constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Red = 0x0000FF;  // COLORREF values
constexpr uint32_t Green = 0x00FF00;
constexpr uint32_t Blue = 0xFF0000;
constexpr uint32_t MarginGray = 0x909090;

// Fixed system colours, so that the pixels expected below do not depend on the desktop the tests
// run on: index 8 is black and every other index white.
class TWindowColors final : public ISystemColors {
public:
  int32_t SysColor(int32_t index) const override { return index == 8 ? 0 : 0xFFFFFF; }
};

// Line painting asks this host for its surroundings. Every rectangle counts as touching the paint
// region, so no shape is left out on the host's account, and selection rectangles are only
// recorded for the test to compare.
class TFakePaintHost final : public ILinePaintHost {
public:
  // Fonts() dereferences this pointer, so it must be set before anything is painted; SetUp points
  // it at the fixture's font system.
  IFontSystem* FontSystem = nullptr;
  std::vector<std::pair<int32_t, TRect>> Added;

  bool SpecialSymbolsMode(TDoc&) override { return false; }
  bool TouchesPaintRegion(TDoc&, const TRect&) override { return true; }
  void AddToSelectionRegion(TDoc&, int32_t pass, const TRect& rect) override { Added.emplace_back(pass, rect); }
  bool SpotlightSettingsOpen() override { return false; }
  int32_t CellBackground(TBox& box) override { return CellBackgroundColor(box); }
  int32_t FieldListVersion(TDoc&) override { return 1; }
  IFontSystem& Fonts() override { return *FontSystem; }
};

// Answers no to every spelling question and does nothing on request, so that spelling marks cannot
// add pixels to the ones being counted.
class TFakeSpelling final : public ILineSpelling {
public:
  bool CheckAsYouType() override { return false; }
  bool UnderlineMisspellings() override { return false; }
  bool BackgroundFlag() override { return false; }
  int32_t Generation() override { return 1; }
  bool InitialState(TDoc&) override { return false; }
  void RunSpellcheck(TDoc&, int32_t, const TDocRange&) override {}
  bool TakeSpellingChanged(TDoc&) override { return false; }
  void RefreshMainWindow() override {}
};

// Stands in for the window round the boxes. By default no table is under the mouse, and a test
// that wants handles or an insert marker sets Table and Marker before it paints.
class TFakeBoxHost final : public IBoxPaintHost {
public:
  TTableBox* Table = nullptr;
  TInsertMarker Marker;
  // Grows with each reported rectangle and is not emptied by painting. A test that compares two
  // passes has to clear it between them.
  std::vector<TRect> FragmentRegion;

  TTableBox* TableUnderMouse(TDoc&) override { return Table; }
  TInsertMarker InsertMarker(TDoc&) override { return Marker; }
  TPoint TextAreaOrigin(TDoc&) override { return {}; }
  TRect PrinterMinMargins(TDoc&, const TPageParams&) override { return {}; }
  void AddToFragmentRegion(TDoc&, const TRect& rect) override { FragmentRegion.push_back(rect); }
};

// Remembers the page each update of a header or footer's fields was made for.
class TRecordingFields final : public IHeaderFooterFields {
public:
  std::vector<int32_t> Pages;
  void UpdateFieldsForPage(TDoc& doc, TField&, TDocRange&) override { Pages.push_back(doc.FieldResultPage()); }
};

// Pages of 1440-twip margins round a 2880-twip text column: 384 pixels wide.
class TBoxPaintTest : public TPaginationTest {
protected:
  // The order matters: the options holder must exist before Options() is written to, the colour
  // manager before it is given the scheme, and the service bitmap before Clear() fills it. The
  // same scheme goes into the options and to the colour manager, so both agree on the colours.
  void SetUp() override {
    TPaginationTest::SetUp();
    SetTableLayout(&FLayout);
    CreateOptionsHolder();
    SetSystemColors(&FSystemColors);
    CreateColorManager();
    TColorScheme scheme;
    // Borders of AutoColor are expected as black below, and the page background as white. Margin
    // borders and special symbols get colours of their own, so that a test can tell them apart by
    // colour alone.
    scheme.Colors[size_t(TColorItem::AutoText)] = 0;
    scheme.Colors[size_t(TColorItem::PageBackground)] = int32_t(White);
    scheme.Colors[size_t(TColorItem::PageMarginBorder)] = int32_t(MarginGray);
    scheme.Colors[size_t(TColorItem::SpecialSymbol)] = int32_t(Blue);
    Options().Colors.ColorScheme = scheme;
    Options().View.Flags = 0;
    ColorManager().SchemeChanged(scheme);
    ColorManager().UseSchemePalette();
    FHost.FontSystem = &FFontSystem;
    SetLinePaintHost(&FHost);
    SetLineSpelling(&FSpelling);
    SetBoxPaintHost(&FBoxHost);
    // A page of 5760 twips is 384 pixels wide at 15 twips to the pixel, so it fits in the 420
    // columns when painted at the origin.
    CreateServiceBitmap(420, 560);
    Clear();
  }

  // The document goes first, while the layout, options and colours it was made with are still
  // there. The rest is undone in the reverse order of SetUp, and the pointers to the fixture's own
  // fakes are cleared before those members are destroyed.
  void TearDown() override {
    FDoc.reset();
    FreeServiceBitmap();
    SetBoxPaintHost(nullptr);
    SetLineSpelling(nullptr);
    SetLinePaintHost(nullptr);
    FreeColorManager();
    SetSystemColors(nullptr);
    FreeOptionsHolder();
    SetTableLayout(nullptr);
    TPaginationTest::TearDown();
  }

  static void Clear() { ServiceBitmap().FillRect({0, 0, ServiceBitmap().Width(), ServiceBitmap().Height()}, White); }

  // The rows named in the text, such as {row r0}, must have been described with FTables.Row before
  // this call. Widow control is turned off so that it cannot move lines from one page to another.
  // The caller still has to paginate.
  TDoc& BuildTable(std::string_view main, int32_t lines) {
    FDoc = FTables.Build(main);
    SetTextPages(*FDoc, lines);
    SetAll(*FDoc, ParValue::WidowControl, 0);
    return *FDoc;
  }
  // The page height is the two margins plus exactly the given number of lines, which lets a test
  // choose how much fits on a page. Left margin, text and right margin add up to the page width:
  // 1440 + 2880 + 1440 = 5760 twips.
  static void SetTextPages(TDoc& doc, int32_t lines) {
    for (int32_t i = 0; i < doc.SectionCount(); ++i) {
      TPageParams& p = doc.Section(i).PageParams;
      p.LeftMargin = p.RightMargin = 1440;
      p.TopMargin = p.BottomMargin = 1440;
      p.PageWidth = 1440 + 2880 + 1440;
      p.TextWidth = 2880;
      p.PageHeight = 1440 * 2 + lines * LineTwips;
    }
  }

  // Every border of the row's cells: no border (a gridline when gridlines are shown).
  static void NoBorders(TTableRow& row) {
    // Overwrites whole border records, width and colour included. A test that wants one visible
    // border must therefore set it after this call, not before.
    for (int32_t i = 0; i < row.Format.ValidCellCount(); ++i)
      for (TBorderRecord& border : row.Format.Cells[size_t(i)].Borders) border = {0, NoBorder, AutoColor, {}};
  }

  // Every page gets its pixel rectangles, as the window's page arrangement gives them; a part
  // of a table on one page may lend its cells to a part on another.
  void PaintPage(int32_t index) {
    for (int32_t i = 0; i < FDoc->PageCount(); ++i) FDoc->Page(i).CalcPixelRects();
    // Painting at (0, 0) makes page pixels and bitmap pixels the same, which the coordinates in
    // the tests count on. The bitmap is not cleared here, so an earlier page stays visible under
    // this one.
    FDoc->Page(index).Paint(ServiceBitmap().Canvas(), 0, 0);
  }

  // Walks the box tree depth first, a parent before its children. Tables nested in cells are found
  // too, which would make Part() report more than one.
  static void Collect(TBox& box, std::vector<TTableBox*>& tables) {
    if (box.HasFlag(BoxFlag::Table)) tables.push_back(static_cast<TTableBox*>(&box));
    for (TBox* child : box.Children) Collect(*child, tables);
  }
  TTableBox& Part(int32_t page) {
    std::vector<TTableBox*> tables;
    Collect(FDoc->Page(page), tables);
    // A wrong count is reported without ending the function. With no table at all, the at(0) that
    // follows throws, so the test fails instead of using a reference to nothing.
    EXPECT_EQ(tables.size(), 1u);
    return *tables.at(0);
  }
  // The table part's top-left corner in the painted page.
  static TPoint Origin(const TBox& box) { return box.GetOriginWithin({0, 0}, box.Page); }

  // The top byte is masked off, so comparisons look at the colour bits alone.
  static uint32_t At(int32_t x, int32_t y) { return ServiceBitmap().Bitmap().Pixel(x, y) & 0xFFFFFF; }
  // The x of the pixels of a COLORREF colour in a row.
  static std::vector<int32_t> ColumnsOf(uint32_t color, int32_t y) {
    // Filled from left to right, so front() is the leftmost pixel of that colour. The size is the
    // width of a line only when nothing else in the row has the same colour.
    std::vector<int32_t> columns;
    for (int32_t x = 0; x < ServiceBitmap().Width(); ++x)
      if (At(x, y) == PixelOfColor(color)) columns.push_back(x);
    return columns;
  }
  static std::vector<int32_t> RowsOf(uint32_t color, int32_t x) {
    // Filled from top to bottom, so neighbouring entries give the spacing of a dotted line and the
    // size gives the number of its dots or the thickness of a solid one.
    std::vector<int32_t> rows;
    for (int32_t y = 0; y < ServiceBitmap().Height(); ++y)
      if (At(x, y) == PixelOfColor(color)) rows.push_back(y);
    return rows;
  }
  static int32_t CountOf(uint32_t color) {
    int32_t count = 0;
    for (int32_t y = 0; y < ServiceBitmap().Height(); ++y) count += int32_t(ColumnsOf(color, y).size());
    return count;
  }

  // SetUp hands out pointers to these members, so they must live until TearDown has withdrawn
  // them.
  TWindowColors FSystemColors;
  TFakePaintHost FHost;
  TFakeSpelling FSpelling;
  TFakeBoxHost FBoxHost;
  TTableLayout FLayout;
  TTableBuilder FTables;
};

// Cells of 1440 twips (96 pixels) side by side; the shared edge at x = 96 in the table.
TEST_F(TBoxPaintTest, TheStrongerOfTwoBordersOnASharedEdgeIsDrawnOnce) {
  // At 15 twips to the pixel a border of 45 twips is 3 pixels wide and one of 30 twips 2. In the
  // cases with only one line, the hidden colour is green, which no border there has.
  const struct {
    const char* name;
    TBorderRecord leftCellRight, rightCellLeft;
    uint32_t shown, hidden;
    int32_t width;
    bool gridlines;
  } cases[] = {
      {"left cell wider", {45, SingleBorder, int32_t(Green), {}}, {15, SingleBorder, int32_t(Red), {}}, Green, Red, 3,
       false},
      {"right cell wider", {15, SingleBorder, int32_t(Green), {}}, {45, SingleBorder, int32_t(Red), {}}, Red, Green, 3,
       false},
      {"single beats no border", {0, NoBorder, AutoColor, {}}, {30, SingleBorder, int32_t(Red), {}}, Red, Green, 2,
       false},
      // A gridline met first on the edge must not hide a line of another kind than single.
      {"double beats a gridline", {0, NoBorder, AutoColor, {}}, {30, 3, int32_t(Red), {}}, Red, Green, 2, true},
      {"double beats a border not set", {0, 0, AutoColor, {}}, {30, 3, int32_t(Red), {}}, Red, Green, 2, true},
  };
  for (const auto& c : cases) {
    // The document and the row descriptions are both started afresh, so that a case cannot see the
    // borders of the one before.
    FDoc.reset();
    FTables = TTableBuilder();
    Options().View.Flags = c.gridlines ? ViewFlag::Gridlines : 0;
    // The numbers are the right edges of the cells, not their widths: 1440 and 2880 give two cells
    // of 96 pixels each.
    TTableRow& row = FTables.Row("r0", {1440, 2880});
    NoBorders(row);
    row.Format.Cells[0].Borders[BorderSide::Right] = c.leftCellRight;
    row.Format.Cells[1].Borders[BorderSide::Left] = c.rightCellLeft;
    BuildTable("[[{cell}{cell}{row r0}]]After\n", 10);
    Paginate(*FDoc, 0, All);
    Clear();
    PaintPage(0);
    const TTableBox& table = Part(0);
    const TPoint origin = Origin(table);
    // Halfway down the table, clear of the horizontal borders, so that a pixel found in this row
    // belongs to a vertical line.
    const int32_t middle = origin.Y + (table.TableRectPx.Top + table.TableRectPx.Bottom) / 2;
    const std::vector<int32_t> shown = ColumnsOf(c.shown, middle);
    ASSERT_EQ(int32_t(shown.size()), c.width) << c.name;
    // The line is centred on the shared edge. Three pixels start one before it and end one after
    // it (3 / 2 = 1); two pixels also start one before it and end on the edge itself.
    EXPECT_EQ(shown.front(), origin.X + table.Children[0]->PixelRight - c.width / 2) << c.name;
    EXPECT_TRUE(ColumnsOf(c.hidden, middle).empty()) << c.name;
  }
}

// Rows as a file without border words gives them: every border not set (kind 0), or only the
// bottoms set, as header rows often have. Such a border draws nothing, in output or on screen;
// gridlines show where it lies on screen alone, and never in output even with the option on.
// The document holds nothing else, so any other pixel is a border's.
TEST_F(TBoxPaintTest, BordersThatAreNotSetDrawNothingButGridlinesOnScreen) {
  const uint32_t black = PixelOfColor(0);
  // Resolved in the same way as for the painter, so that the expected gray follows the current
  // palette and is not a fixed pixel value.
  const uint32_t gray = PixelOfColor(uint32_t(ResolveTextColor(0x808080, AutoColor)));
  const TBorderRecord unset{0, 0, AutoColor, {}};
  // Ten twips are less than one pixel, yet the line must show: the check below expects exactly one
  // black row.
  const TBorderRecord bottomLine{10, SingleBorder, AutoColor, {}};
  enum class Mode { Output, Screen, ScreenWithGridlines };
  for (const bool bottoms : {false, true}) {
    for (const Mode mode : {Mode::Output, Mode::Screen, Mode::ScreenWithGridlines}) {
      const std::string name = std::string(bottoms ? "bottoms only" : "borderless") + ", mode " +
                               std::to_string(int(mode));
      FDoc.reset();
      FTables = TTableBuilder();
      TTableRow& row = FTables.Row("r0", {1440, 2880});
      for (TCellRecord& cell : row.Format.Cells) {
        for (TBorderRecord& border : cell.Borders) border = unset;
        if (bottoms) cell.Borders[BorderSide::Bottom] = bottomLine;
      }
      Options().View.Flags = mode == Mode::Screen ? 0 : ViewFlag::Gridlines;
      BuildTable("[[{cell}{cell}{row r0}]]\n", 10);
      Paginate(*FDoc, 0, All);
      Clear();
      // The printing state is set only round the painting, after pagination, and is taken back
      // before the pixels are read, so the next round starts as a screen document again.
      if (mode == Mode::Output) FDoc->SetState(DocState::Printing, true);
      PaintPage(0);
      FDoc->SetState(DocState::Printing, false);

      const TTableBox& table = Part(0);
      const TPoint origin = Origin(table);
      const TBox& first = *table.Children[0];
      const TBox& second = *table.Children[1];
      int32_t others = 0;
      std::vector<int32_t> blackRows;
      for (int32_t y = 0; y < ServiceBitmap().Height(); ++y) {
        for (int32_t x = 0; x < ServiceBitmap().Width(); ++x) {
          const uint32_t pixel = At(x, y);
          // The scan goes row by row, so comparing with the last entry is enough to list each row
          // once, however many black pixels it has.
          if (pixel == black && (blackRows.empty() || blackRows.back() != y)) blackRows.push_back(y);
          // Counts pixels in any unexpected colour. It would also catch a line that was blended or
          // drawn in the wrong shade, which the checks for black and gray would miss.
          if (pixel != black && pixel != gray && pixel != PixelOfColor(White)) ++others;
        }
      }
      EXPECT_EQ(others, 0) << name;
      if (bottoms) {
        // One line under both cells, and no line at their sides.
        ASSERT_EQ(blackRows.size(), 1u) << name;
        const int32_t y = blackRows[0];
        EXPECT_EQ(At(origin.X + first.PixelLeft + 40, y), black) << name;
        EXPECT_EQ(At(origin.X + second.PixelLeft + 40, y), black) << name;
        // A line centred on the bottom edge may lie on either side of it after rounding, hence the
        // tolerance of one pixel.
        EXPECT_NEAR(y, origin.Y + first.PixelBottom, 1) << name;
      } else {
        EXPECT_TRUE(blackRows.empty()) << name;
      }

      if (mode != Mode::ScreenWithGridlines) {
        EXPECT_EQ(CountOf(gray), 0) << name;
        continue;
      }
      // Dotted lines at the three cell sides, away from the rows of the horizontal ones, and
      // along the top; the bottom holds the line where there is one.
      const auto grayBetweenTopAndBottom = [&](int32_t edge) {
        // The two pixels left out at each end keep the horizontal gridlines from being taken for
        // dots of the vertical one. Both columns next to the edge are tried, since the line may
        // lie on either.
        for (int32_t y = origin.Y + first.PixelTop + 2; y < origin.Y + first.PixelBottom - 2; ++y)
          for (const int32_t x : {origin.X + edge - 1, origin.X + edge})
            if (At(x, y) == gray) return true;
        return false;
      };
      for (const int32_t edge : {first.PixelLeft, first.PixelRight, second.PixelRight})
        EXPECT_TRUE(grayBetweenTopAndBottom(edge)) << name << ", edge " << edge;
      const auto grayInsideFirstCell = [&](int32_t y) {
        // Three pixels are left out at each side so that the dots of the vertical gridlines do not
        // count as part of a horizontal one.
        for (int32_t x = origin.X + first.PixelLeft + 3; x < origin.X + first.PixelRight - 3; ++x)
          if (At(x, y) == gray) return true;
        return false;
      };
      EXPECT_TRUE(grayInsideFirstCell(origin.Y + first.PixelTop)) << name << ", top";
      const int32_t bottom = origin.Y + first.PixelBottom;
      // Gray has to be there exactly when no bottom line is set: the real line replaces the
      // gridline and is not drawn on top of it with dots showing beside it.
      EXPECT_EQ(grayInsideFirstCell(bottom - 1) || grayInsideFirstCell(bottom), !bottoms) << name << ", bottom";
    }
  }
}

// Centred on the table's top edge, a line of 4 pixels would begin 2 pixels above the table. The
// test expects it moved down as a whole, keeping all 4 pixels, not cut to the lower half.
TEST_F(TBoxPaintTest, ABorderThatWouldStartAboveTheTableStartsAtItsFirstRow) {
  TTableRow& row = FTables.Row("r0", {1440});
  NoBorders(row);
  row.Format.Cells[0].Borders[BorderSide::Top] = {60, SingleBorder, int32_t(Red), {}};
  BuildTable("[[{cell}{row r0}]]After\n", 10);
  Paginate(*FDoc, 0, All);
  PaintPage(0);
  const TTableBox& table = Part(0);
  const TPoint origin = Origin(table);
  const std::vector<int32_t> rows = RowsOf(Red, origin.X + table.TableRectPx.Left + 40);
  ASSERT_EQ(rows.size(), 4u) << "60 twips are 4 pixels";
  EXPECT_EQ(rows.front(), origin.Y) << "moved down from above the table box";
}

// Reads the column of pixels at the shared edge of the two cells. With the option off it must hold
// no gray at all; with it on, the distance between the first two dots shows the pattern.
TEST_F(TBoxPaintTest, GridlinesAreDottedOnlyWhileTheOptionIsOn) {
  for (const bool on : {false, true}) {
    FDoc.reset();
    FTables = TTableBuilder();
    NoBorders(FTables.Row("r0", {1440, 2880}));
    Options().View.Flags = on ? ViewFlag::Gridlines : 0;
    BuildTable("[[{cell}{cell}{row r0}]]After\n", 10);
    Paginate(*FDoc, 0, All);
    Clear();
    PaintPage(0);
    const TTableBox& table = Part(0);
    const TPoint origin = Origin(table);
    const uint32_t gray = uint32_t(ResolveTextColor(0x808080, AutoColor));
    const std::vector<int32_t> rows = RowsOf(gray, origin.X + table.Children[0]->PixelRight);
    if (!on) {
      EXPECT_TRUE(rows.empty());
      continue;
    }
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[1] - rows[0], 5) << "every fifth pixel";
  }
}

TEST_F(TBoxPaintTest, AMergedCellPaintsNothingOfItsOwn) {
  TTableRow& r0 = FTables.Row("r0", {1440, 2880});
  TTableRow& r1 = FTables.Row("r1", {1440, 2880});
  for (TTableRow* row : {&r0, &r1}) NoBorders(*row);
  // The cell that starts a vertical merge carries both flags, and the one it swallows only
  // VMerged. The second cell's blue shading is there to give it away should it be painted.
  r0.Format.Cells[0].VMergeFirst = r0.Format.Cells[0].VMerged = 1;
  r0.Format.Cells[0].Shading = int32_t(Green);
  r1.Format.Cells[0].VMerged = 1;
  r1.Format.Cells[0].Shading = int32_t(Blue);
  BuildTable("[[{cell}{cell}{row r0}{cell}{cell}{row r1}]]After\n", 10);
  Paginate(*FDoc, 0, All);
  PaintPage(0);
  const TTableBox& table = Part(0);
  const TPoint origin = Origin(table);
  EXPECT_EQ(CountOf(Blue), 0);
  // The merge's first cell covers both rows.
  const TBox& merge = *table.Children[0];
  // Five pixels above the merged cell's bottom lies within the second row, so green there shows
  // that the first cell's shading reaches down over both rows.
  const int32_t secondRow = origin.Y + merge.PixelBottom - 5;
  EXPECT_EQ(At(origin.X + merge.PixelLeft + 40, secondRow), PixelOfColor(Green));
}

// Rows of 250 twips on pages of four lines; the header row is shaded.
TEST_F(TBoxPaintTest, HeaderRowsArePaintedAgainOnTheContinuationPage) {
  TTableRow& header = FTables.Row("h", {1440, 2880});
  header.Format.HeaderRow = 1;
  header.Format.Cells[0].Shading = header.Format.Cells[1].Shading = int32_t(Green);
  NoBorders(header);
  for (const char* name : {"r1", "r2", "r3", "r4"}) NoBorders(FTables.Row(name, {1440, 2880}));
  // Five rows do not fit on pages of four lines, so the table continues on a second page, where
  // the header row has to be shown again.
  BuildTable("[[{cell}{cell}{row h}{cell}{cell}{row r1}{cell}{cell}{row r2}{cell}{cell}{row r3}"
             "{cell}{cell}{row r4}]]After\n",
             4);
  Paginate(*FDoc, 0, All);
  ASSERT_GE(FDoc->PageCount(), 2);
  TTableBox& first = Part(0);
  TTableBox& second = Part(1);
  // Painting the second page borrows the header cells from the first. The child count and the left
  // edges are noted beforehand to prove that the loan leaves both parts as they were.
  const size_t children = second.Children.size();
  std::vector<int32_t> lefts;
  for (const TBox* child : first.Children) lefts.push_back(child->Left);
  PaintPage(1);
  const TPoint origin = Origin(second);
  const int32_t band = FDoc->View().TwipsToPixelsY(second.HeaderBandHeight);
  const int32_t left = origin.X + second.TableRectPx.Left;
  // The cells span 0 to 96 and 96 to 192 pixels, so offsets 40 and 140 fall in the first and
  // second cell: the band must repeat every cell of the header row, not just one.
  EXPECT_EQ(At(left + 40, origin.Y + band / 2), PixelOfColor(Green));
  EXPECT_EQ(At(left + 140, origin.Y + band / 2), PixelOfColor(Green));
  EXPECT_NE(At(left + 40, origin.Y + band + 5), PixelOfColor(Green)) << "only the header band";
  EXPECT_EQ(second.Children.size(), children) << "the borrowed cells went back";
  for (size_t i = 0; i < first.Children.size(); ++i) EXPECT_EQ(first.Children[i]->Left, lefts[i]);
}

// Selecting the first cell must report its rectangle, in page pixels, to the host in pass 0. That
// cell has no shading, so its own pixels stay white, while its unselected neighbour keeps its
// green.
TEST_F(TBoxPaintTest, ASelectedCellAddsItsRectangleAndIsShaded) {
  TTableRow& row = FTables.Row("r0", {1440, 2880});
  NoBorders(row);
  row.Format.Cells[1].Shading = int32_t(Green);
  BuildTable("[[{cell}{cell}{row r0}]]After\n", 10);
  Paginate(*FDoc, 0, All);
  TTableBox& table = Part(0);
  const auto& cell = static_cast<const TCellBox&>(*table.Children[0]);
  FDoc->Selection().SetCount(1);
  FDoc->Selection().GetRange(0) = cell.CellRange;
  PaintPage(0);
  const TPoint origin = Origin(table);
  const TRect expected{origin.X + cell.PixelLeft, origin.Y + cell.PixelTop, origin.X + cell.PixelRight,
                       origin.Y + cell.PixelBottom};
  bool found = false;
  for (const auto& [pass, rect] : FHost.Added) found = found || (pass == 0 && rect == expected);
  EXPECT_TRUE(found);
  const TBox& shaded = *table.Children[1];
  EXPECT_EQ(At(origin.X + shaded.PixelLeft + 10, origin.Y + shaded.PixelTop + 5), PixelOfColor(Green));
  EXPECT_EQ(At(origin.X + cell.PixelLeft + 10, origin.Y + cell.PixelTop + 5), PixelOfColor(White));
}

// Boxes made by hand: a section of two columns of 1440 twips.
TEST_F(TBoxPaintTest, ColumnsExceptTheLastGetALineAtTheirRightEdge) {
  // The text does not matter; the document is only there because a page cannot be created without
  // one. The boxes have no lines, so black pixels can come only from the column line.
  Build("x\n");
  TPage* page = CreatePage(Doc());
  TBox* section = CreateBox(page, BoxKind::Box);
  page->Children.push_back(section);
  page->Right = section->Right = 2880 + 1440;
  page->Bottom = section->Bottom = 2880;
  // Half the column's height of 2880 twips, so that the test can tell the two apart: the line must
  // be 1440 / 15 = 96 pixels long and not 192.
  section->ColumnLineHeight = 1440;
  for (int32_t i = 0; i < 2; ++i) {
    TBox* column = CreateBox(section, BoxKind::Box);
    column->Flags = BoxFlag::Column;
    column->Left = i * 1440;
    column->Right = column->Left + 1440;
    column->Bottom = 2880;
    section->Children.push_back(column);
  }
  page->CalcPixelRects();
  section->Paint(ServiceBitmap().Canvas(), 0, 0);
  // The first column ends at pixel 96, so its line takes the last pixel inside it, 95. A line for
  // the second column would show up as 191.
  EXPECT_EQ(ColumnsOf(0, 50), std::vector<int32_t>{95});
  EXPECT_EQ(RowsOf(0, 95).size(), 96u) << "as long as the line height";
  // This page was not made by pagination and is not among the document's pages, so the test has to
  // free it.
  FreeBox(page);
}

TEST_F(TBoxPaintTest, TheNoteSeparatorIsABarCentredInTheTopInset) {
  // Bit 1 of the switches turns on the bar for footnotes and bit 2 the one for endnotes. The last
  // case sets both bits and still expects none, since main text has no separator.
  const struct {
    const char* name;
    uint8_t story, switches;
    bool inColumn, bar;
  } cases[] = {
      {"footnotes", Story::Footnotes, 1, true, true},
      {"footnote separator off", Story::Footnotes, 2, true, false},
      {"endnotes", Story::Endnotes, 2, true, true},
      {"not in a column", Story::Footnotes, 1, false, false},
      {"main text", Story::Main, 3, true, false},
  };
  Build("x\n");
  const uint32_t silver = uint32_t(ResolveTextColor(0xC0C0C0, AutoColor));
  for (const auto& c : cases) {
    Clear();
    Doc().SetNoteSeparators(c.switches);
    TPage* page = CreatePage(Doc());
    page->Right = 5760;
    page->Bottom = 2880;
    TBox* parent = CreateBox(page, BoxKind::Box);
    page->Children.push_back(parent);
    parent->Flags = c.inColumn ? BoxFlag::Column : BoxFlag::Section;
    parent->Right = 5760;
    parent->Bottom = 2880;
    TBox* area = CreateBox(parent, BoxKind::Box);
    parent->Children.push_back(area);
    area->Flags = BoxFlag::Area;
    area->Story = c.story;
    area->Right = 5760;
    area->Bottom = 1440;
    // An inset of 240 twips is 16 pixels. Its middle is at 16 / 2 = 8, and the one-pixel bar is
    // looked for in row 7, just above that.
    area->InsetTop = 240;
    page->CalcPixelRects();
    area->Paint(ServiceBitmap().Canvas(), 0, 0);
    const std::vector<int32_t> columns = ColumnsOf(silver, 7);
    if (c.bar) {
      // The area is 5760 / 15 = 384 pixels wide, so a length of 192 shows that the bar has a fixed
      // size and does not stretch with its area.
      ASSERT_EQ(columns.size(), 192u) << c.name << ": two inches long";
      EXPECT_EQ(columns.front(), 0) << c.name;
      EXPECT_EQ(RowsOf(silver, 10).size(), 1u) << c.name << ": one pixel thick";
    } else {
      EXPECT_TRUE(columns.empty()) << c.name;
    }
    FreeBox(page);
  }
}

// Two pages of text; the second page has mirror margins exchanged when they are on.
TEST_F(TBoxPaintTest, PageMarginBordersFollowMirroredMargins) {
  for (const bool mirror : {false, true}) {
    FDoc.reset();
    Build(Lines(12));
    SetTextPages(Doc(), 4);
    TPageParams& p = Doc().Section(0).PageParams;
    p.LeftMargin = 960;  // 64 pixels
    // The two margins differ, or an exchange could not be seen. They still add up to 2880 twips,
    // as before, so the width of the text column is unchanged.
    p.RightMargin = 1920;
    p.MirrorMargins = mirror ? 1 : 0;
    Options().View.Flags = ViewFlag::PageMarginBorders;
    Paginate(Doc(), 0, All);
    ASSERT_EQ(Doc().PageCount(), 2);
    Clear();
    PaintPage(1);
    // The page is 384 pixels wide. The text therefore runs from 64 to 256 without mirroring and
    // from 128 to 320 with it; the lines lie just outside, at left - 1 and at right.
    const int32_t width = Doc().Page(1).PixelRight - Doc().Page(1).PixelLeft;
    const int32_t left = mirror ? 128 : 64;
    const int32_t right = width - (mirror ? 64 : 128);
    // Lines of two dots in eight over the page height; the horizontal lines cross every column.
    EXPECT_GT(RowsOf(MarginGray, left - 1).size(), 50u) << mirror;
    EXPECT_GT(RowsOf(MarginGray, right).size(), 50u) << mirror;
    // The column where the left line would be with the other setting. Only the horizontal lines
    // may cross it, so a handful of pixels is allowed but not a whole dotted line.
    EXPECT_LT(RowsOf(MarginGray, mirror ? 63 : 127).size(), 5u) << mirror;
    // The top margin of 1440 twips: the line just above it.
    EXPECT_GT(ColumnsOf(MarginGray, 95).size(), 50u) << mirror;
  }
}

// Adds a document with three header texts, named h, e and f. They are built but not attached: each
// test puts the ones it needs into a section's slots before it paginates.
class TBoxPaintHeaderTest : public TBoxPaintTest {
protected:
  TDoc& BuildWithHeaders(int32_t lines, const std::string& main) {
    TStoryTexts stories;
    stories.Main = main;
    stories.HeadersFooters = "{<h}Odd{par}{>h}{<e}Even{par}{>e}{<f}First{par}{>f}";
    FDoc = FBuilder.Build(stories);
    SetTextPages(*FDoc, lines);
    SetAll(*FDoc, ParValue::WidowControl, 0);
    // The fields get their class here, before any test paginates the document or asks for a label.
    for (const char* name : {"h", "e", "f"}) FBuilder.Field(name).Class = FieldClass::HeaderFooter;
    return *FDoc;
  }
};

TEST_F(TBoxPaintHeaderTest, LabelsNameTheAreaShownOnThePage) {
  BuildWithHeaders(4, Lines(24));
  TSection& section = Doc().Section(0);
  section.HeaderFooter[HeaderFooterSlot::OddHeader] = &FBuilder.Field("h");
  section.HeaderFooter[HeaderFooterSlot::EvenHeader] = &FBuilder.Field("e");
  section.HeaderFooter[HeaderFooterSlot::FirstHeader] = &FBuilder.Field("f");
  // All three slots stay filled throughout, so the label depends on the two page settings and not
  // on which headers exist. With both on, the first page is named as first page although its
  // number is odd.
  const struct {
    uint8_t firstPage, oddEven;
    const char* labels[3];
  } cases[] = {
      {0, 0, {"Header", "Header", "Header"}},
      {1, 0, {"First Page Header", "Header", "Header"}},
      {0, 1, {"Odd Page Header", "Even Page Header", "Odd Page Header"}},
      {1, 1, {"First Page Header", "Even Page Header", "Odd Page Header"}},
  };
  for (const auto& c : cases) {
    section.PageParams.DifferentFirstPage = c.firstPage;
    section.PageParams.DifferentOddEven = c.oddEven;
    // The same document is paginated again for each case, because the settings changed just above
    // decide which header a page shows.
    Paginate(Doc(), 0, All);
    ASSERT_EQ(Doc().PageCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
      const THeaderFooterLabel label = GetHeaderFooterLabel(Doc(), Doc().Page(i), false);
      EXPECT_EQ(label.Text, c.labels[i]) << int(c.firstPage) << int(c.oddEven) << " page " << i;
      EXPECT_FALSE(label.SameAsPrevious);
    }
  }
}

TEST_F(TBoxPaintHeaderTest, ALaterSectionShowingAnEarlierHeaderIsSameAsPrevious) {
  std::string first = Lines(4);
  // The last character is dropped so that the section mark follows the text of the last line
  // directly and does not start a paragraph of its own.
  first.pop_back();
  BuildWithHeaders(4, first + "{sect A}" + Lines(4));
  // Only the section ended by mark A gets a header. The slot of the one after it stays empty, so
  // it shows the earlier header, and its label has to say so. With two sections the labels also
  // carry the section number.
  FBuilder.Section("A").HeaderFooter[HeaderFooterSlot::OddHeader] = &FBuilder.Field("h");
  FBuilder.Section("A").Format.SectionBreakKind = 1;
  Paginate(Doc(), 0, All);
  ASSERT_EQ(Doc().PageCount(), 2);
  const THeaderFooterLabel own = GetHeaderFooterLabel(Doc(), Doc().Page(0), false);
  const THeaderFooterLabel later = GetHeaderFooterLabel(Doc(), Doc().Page(1), false);
  EXPECT_EQ(own.Text, "Section 1 Header");
  EXPECT_FALSE(own.SameAsPrevious);
  EXPECT_EQ(later.Text, "Section 2 Header");
  EXPECT_TRUE(later.SameAsPrevious);
}

TEST_F(TBoxPaintHeaderTest, EachPageLaysOutItsHeaderForItsOwnPageNumberAndEmptiesItAgain) {
  BuildWithHeaders(4, Lines(24));
  Doc().Section(0).HeaderFooter[HeaderFooterSlot::OddHeader] = &FBuilder.Field("h");
  Paginate(Doc(), 0, All);
  ASSERT_EQ(Doc().PageCount(), 3);
  TRecordingFields fields;
  SetHeaderFooterFields(&fields);
  // The pages are painted out of order, last before first, so that a page number left over from
  // pagination or from the previous paint would show up in the record.
  for (const int32_t page : {2, 0}) PaintPage(page);
  // The recorder is a local variable, so it is withdrawn as soon as the painting is done, before a
  // failing assertion could leave the test early with the pointer still set.
  SetHeaderFooterFields(nullptr);
  EXPECT_EQ(fields.Pages, (std::vector<int32_t>{3, 1}));
  // Page 1 was not painted but is checked as well: its header area must exist and be empty, just
  // like those that were laid out and emptied again.
  for (int32_t i = 0; i < 3; ++i) {
    ASSERT_NE(Doc().Page(i).HeaderArea, nullptr);
    EXPECT_TRUE(Doc().Page(i).HeaderArea->Children.empty()) << i;
  }
  // The header's text (greyed while the body is edited) was painted within the header area.
  const TBox& area = *Doc().Page(0).HeaderArea;
  int32_t ink = 0;
  for (int32_t y = area.PixelTop; y < area.PixelBottom; ++y)
    ink += ServiceBitmap().Width() - int32_t(ColumnsOf(White, y).size());
  EXPECT_GT(ink, 0);
}

// The header is edited on the first page, where it stays laid out; the second page shows it too.
TEST_F(TBoxPaintHeaderTest, AnAreaEditedOnAnotherPageKeepsItsLayoutThereAndIsLabelled) {
  BuildWithHeaders(4, Lines(24));
  TField& header = FBuilder.Field("h");
  Doc().Section(0).HeaderFooter[HeaderFooterSlot::OddHeader] = &header;
  Paginate(Doc(), 0, All);
  TPage& first = Doc().Page(0);
  Doc().SetEditedHeaderFooter(&header, 0);
  // Lays the header out on the page where it is edited, so that there are lines and boxes the
  // later paint of the second page could disturb.
  first.RelayoutHeaderFooter(header);
  TDocRange range;
  ASSERT_TRUE(Doc().FieldIndex().GetFieldRange(header, range));
  TPar& par = Doc().Par(range.Start.Par);
  ASSERT_FALSE(par.Lines().empty());
  // The addresses of the line and its box are kept, not their contents. A header laid out anew
  // with the same result would look alike but would fail the comparison.
  const TLine* line = par.Lines().front();
  const TBox* box = line->Box;
  ASSERT_NE(box, nullptr);
  PaintPage(1);
  ASSERT_FALSE(par.Lines().empty());
  EXPECT_EQ(par.Lines().front(), line);
  EXPECT_EQ(line->Box, box);
  EXPECT_FALSE(first.HeaderArea->Children.empty());
  EXPECT_TRUE(Doc().Page(1).HeaderArea->Children.empty());
  // The area's boundaries as dotted lines in the special-symbol colour.
  const TBox& area = *Doc().Page(1).HeaderArea;
  // The boundary lines lie one pixel outside the area, in the row above its top and the row just
  // below its last one.
  EXPECT_GT(ColumnsOf(Blue, area.PixelTop - 1).size(), 50u);
  EXPECT_GT(ColumnsOf(Blue, area.PixelBottom).size(), 50u);
  Doc().SetEditedHeaderFooter(nullptr, 0);
}

// A main-text box of twelve one-line paragraphs; the fragment names paragraph 6.
TEST_F(TBoxPaintTest, AFragmentRepaintsOnlyTheLinesNearItsRanges) {
  Build(Lines(1) + Lines(1) + Lines(1) + Lines(1) + Lines(1) + Lines(1) + Lines(1) + Lines(1) + Lines(1) +
        Lines(1) + Lines(1) + Lines(1));
  SetTextPages(Doc(), 20);
  Paginate(Doc(), 0, All);
  ASSERT_EQ(Doc().PageCount(), 1);
  std::vector<TLine*> lines = Doc().Page(0).GetLines(StorySet::Main);
  ASSERT_EQ(lines.size(), 12u);
  TBox& box = *lines[0]->Box;
  ASSERT_EQ(lines[11]->Box, &box);
  TFragmentPtr fragment = NewCompoundFragment();
  fragment->SetCount(1);
  MakeDocRange(6, 2, 6, 3, fragment->GetRange(0));
  Doc().Page(0).CalcPixelRects();
  box.Paint(ServiceBitmap().Canvas(), 0, 0, fragment.get());
  const auto painted = [&](int32_t line) {
    // The box is painted at the origin, so a line's top is the box's top inset plus the line's own
    // offset, converted from twips.
    const int32_t top = box.PixelInsetTop + Doc().View().TwipsToPixelsY(lines[size_t(line)]->Y);
    for (int32_t y = top; y < top + 16; ++y)
      if (!ColumnsOf(0, y).empty()) return true;
    return false;
  };
  for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(painted(i), i >= 3 && i <= 9) << "line " << i;
  ASSERT_EQ(FBoxHost.FragmentRegion.size(), 1u);
  const int32_t top6 = box.PixelInsetTop + Doc().View().TwipsToPixelsY(lines[5]->Y);
  const int32_t bottom7 = box.PixelInsetTop + Doc().View().TwipsToPixelsY(lines[7]->Y) + 16;
  EXPECT_EQ(FBoxHost.FragmentRegion[0],
            (TRect{0, top6, box.PixelRight - box.PixelLeft, bottom7}));
}

// The window paint prepares only the pixels a fragment paint will repaint, foreseen by walking
// the boxes without painting: the walk must name exactly what the paint names, also for the
// header rows a continuation page borrows, and draw nothing.
TEST_F(TBoxPaintTest, CollectingAFragmentsAreaDrawsNothingAndNamesWhatItsPaintNames) {
  TTableRow& header = FTables.Row("h", {1440, 2880});
  header.Format.HeaderRow = 1;
  header.Format.Cells[0].Shading = int32_t(Green);
  for (const char* name : {"r1", "r2", "r3", "r4"}) FTables.Row(name, {1440, 2880});
  BuildTable("[[a{cell}b{cell}{row h}c{cell}d{cell}{row r1}e{cell}f{cell}{row r2}g{cell}h{cell}{row r3}"
             "i{cell}j{cell}{row r4}]]After\n",
             4);
  Paginate(*FDoc, 0, All);
  ASSERT_GE(FDoc->PageCount(), 2);
  // Done for every page at once and not only for the one painted, because the second page paints
  // header cells that belong to the first.
  for (int32_t i = 0; i < FDoc->PageCount(); ++i) FDoc->Page(i).CalcPixelRects();
  const int32_t last = FDoc->ParCount() - 1;
  const struct {
    const char* name;
    int32_t par;
    int32_t page;
    bool found;
  } cases[] = {
      {"header row on its own page", 0, 0, true},
      {"header row borrowed by the next page", 0, 1, true},
      {"a body row", 4, 0, true},
      {"text after the table", last, FDoc->PageCount() - 1, true},
      {"text after the table, not on the first page", last, 0, false},
  };
  for (const auto& c : cases) {
    TFragmentPtr fragment = NewCompoundFragment();
    fragment->SetCount(1);
    MakeDocRange(c.par, 0, c.par, 1, fragment->GetRange(0));
    TPage& page = FDoc->Page(c.page);
    Clear();
    FBoxHost.FragmentRegion.clear();
    // The same odd offset of (7, 5) is given to the walk and to the paint. A walk that ignored its
    // origin would name other rectangles than the paint and fail.
    CollectBoxFragmentArea(page, ServiceBitmap().Canvas(), 7, 5, *fragment);
    const std::vector<TRect> collected = FBoxHost.FragmentRegion;
    EXPECT_EQ(CountOf(White), ServiceBitmap().Width() * ServiceBitmap().Height()) << c.name << ": nothing drawn";
    // Emptied again so that the paint's rectangles are compared on their own, not appended to
    // those of the walk.
    FBoxHost.FragmentRegion.clear();
    page.Paint(ServiceBitmap().Canvas(), 7, 5, fragment.get());
    EXPECT_EQ(collected, FBoxHost.FragmentRegion) << c.name;
    // Two empty lists would also be equal, so this makes sure that something was named where the
    // fragment is on the page, and nothing where it is not.
    EXPECT_EQ(!collected.empty(), c.found) << c.name;
  }
}

TEST_F(TBoxPaintTest, TheTableUnderTheMouseShowsItsHandles) {
  TTableRow& row = FTables.Row("r0", {1440, 2880});
  NoBorders(row);
  BuildTable("Before\n[[{cell}{cell}{row r0}]]After\n", 10);
  Paginate(*FDoc, 0, All);
  TTableBox& table = Part(0);
  FBoxHost.Table = &table;
  PaintPage(0);
  const TPoint origin = Origin(table);
  const TRect& move = table.HandleSquarePx;
  // The move handle sits outside the table, diagonally off its top-left corner: its bottom-right
  // corner and the table's top-left one are the same point.
  EXPECT_EQ(move.Right, table.TableRectPx.Left);
  EXPECT_EQ(move.Bottom, table.TableRectPx.Top);
  const uint32_t red = uint32_t(ResolveTextColor(int32_t(Red), AutoColor));
  EXPECT_EQ(RowsOf(red, origin.X + move.Left).size(), 15u) << "the frame's left side";
  const TRect& resize = table.ResizeSquarePx;
  EXPECT_EQ(resize.Width(), 8);
  EXPECT_EQ(At(origin.X + resize.Left, origin.Y + resize.Top), PixelOfColor(red));
}

TEST_F(TBoxPaintTest, TheColumnInsertMarkerMarksTheCellsAtItsEdge) {
  NoBorders(FTables.Row("r0", {1440, 2880}));
  NoBorders(FTables.Row("r1", {1440, 2880}));
  BuildTable("Before\n[[{cell}{cell}{row r0}{cell}{cell}{row r1}]]After\n", 10);
  Paginate(*FDoc, 0, All);
  TTableBox& table = Part(0);
  const auto& cell = static_cast<const TCellBox&>(*table.Children[1]);
  int32_t left = 0;
  int32_t right = 0;
  // The left edge of the second cell is the edge it shares with the first. It goes into the marker
  // unchanged, so that the painter can match it against the cells' own edges.
  cell.GetCellEdges(left, right);
  FBoxHost.Table = &table;
  FBoxHost.Marker.Mode = 2;
  // Left, top, right and bottom. The centre is at (20, 310), where the plus sign is expected; (12,
  // 302) is inside the frame but off the sign, so it must stay white.
  FBoxHost.Marker.Square = {10, 300, 30, 320};
  FBoxHost.Marker.ColumnEdge = left;
  PaintPage(0);
  const uint32_t red = PixelOfColor(uint32_t(ResolveTextColor(int32_t(Red), AutoColor)));
  EXPECT_EQ(At(10, 300), red) << "framed";
  EXPECT_EQ(At(12, 302), PixelOfColor(White));
  EXPECT_EQ(At(20, 310), red) << "the plus sign";
  // A triple line through both rows' cells at that edge: marker, page, marker colour.
  const TPoint origin = Origin(table);
  // Each row has three children, two cells and the row end, so 1 and 4 are the second cells of the
  // two rows. The columns 17, 19 and 22 lie round x = 20, the middle of the marker's square.
  for (const TBox* edge : {table.Children[1], table.Children[4]}) {
    const int32_t y = origin.Y + edge->PixelTop + 3;
    EXPECT_EQ(At(17, y), red);
    EXPECT_EQ(At(19, y), PixelOfColor(White));
    EXPECT_EQ(At(22, y), red);
  }
  // Twenty pixels above the first row the line must not be there: it covers the cells and does not
  // run up the page.
  EXPECT_NE(At(17, origin.Y + table.Children[0]->PixelTop - 20), red);
}

// Output draws a border whose kind is not set as a soft band of grays.
TEST_F(TBoxPaintTest, AnUnsetBorderIsASoftBandOfGraysInOutput) {
  NoBorders(FTables.Row("r0", {1440}));
  TTableRow& second = FTables.Row("r1", {1440});
  NoBorders(second);
  // UndefValue as the kind is a different case from NoBorder and from a kind of 0, both of which
  // draw nothing in output.
  second.Format.Cells[0].Borders[BorderSide::Top] = {15, UndefValue, AutoColor, {}};
  BuildTable("[[{cell}{row r0}{cell}{row r1}]]After\n", 10);
  Paginate(*FDoc, 0, All);
  TTableBox& table = Part(0);
  FDoc->SetState(DocState::Printing, true);
  PaintPage(0);
  FDoc->SetState(DocState::Printing, false);
  const TPoint origin = Origin(table);
  const TBox* lower = nullptr;
  for (const TBox* child : table.Children)
    if (child->Kind == BoxKind::Cell && child->PixelTop > 0 && !child->HasFlag(BoxFlag::RowEnd)) lower = child;
  ASSERT_NE(lower, nullptr);
  const int32_t x = origin.X + lower->PixelLeft + 30;
  const int32_t y = origin.Y + lower->PixelTop;
  // The band is nine pixels high whatever the border's width of 15 twips. It is darkest on the
  // edge, 228, and lightens by 6 with each pixel away from it, up to 252 at four pixels; the fifth
  // is white again.
  for (int32_t i = -4; i <= 4; ++i) {
    const int32_t gray = 228 + 6 * std::abs(i);
    EXPECT_EQ(At(x, y + i), PixelOfColor(uint32_t(ResolveTextColor(gray | gray << 8 | gray << 16, AutoColor)))) << i;
  }
  EXPECT_EQ(At(x, y + 5), PixelOfColor(White));
}

// One whole page at 100 %: text, a table with borders of several widths and colours, shading
// and the page-margin borders, compared with the image in tests/data/golden/. Glyphs come from
// the Liberation faces, so a few pixels of antialiasing may differ; shapes may not. Run with
// TESSARIN_UPDATE_GOLDEN=1 to write the image again after a deliberate change.
TEST_F(TBoxPaintTest, APageMatchesItsGoldenImage) {
  TTableRow& r0 = FTables.Row("r0", {1440, 2880});
  // The inner edge differs from that of the row above, 64 pixels against 96, so the image also
  // covers borders that meet between two rows without lining up.
  TTableRow& r1 = FTables.Row("r1", {960, 2880});
  for (TTableRow* row : {&r0, &r1})
    for (int32_t i = 0; i < 2; ++i)
      for (TBorderRecord& border : row->Format.Cells[size_t(i)].Borders) border = {15, SingleBorder, AutoColor, {}};
  // Set after the loop, which gives all borders the same thin line and would overwrite these.
  r0.Format.Cells[0].Borders[BorderSide::Right] = {45, SingleBorder, int32_t(Red), {}};
  r0.Format.Cells[1].Shading = int32_t(0xCCFFCC);
  r1.Format.Cells[0].Borders[BorderSide::Top] = {30, SingleBorder, int32_t(Blue), {}};
  Options().View.Flags = ViewFlag::PageMarginBorders;
  BuildTable("Before the table\n[[one{cell}two{cell}{row r0}three{cell}four{cell}{row r1}]]After it\n", 10);
  Paginate(*FDoc, 0, All);
  ASSERT_EQ(FDoc->PageCount(), 1);
  PaintPage(0);
  const TPage& page = FDoc->Page(0);
  const int32_t width = page.PixelRight - page.PixelLeft;
  const int32_t height = page.PixelBottom - page.PixelTop;
  TBitmap32 image = TBitmap32::Make(width, height);
  image.Opaque = true;
  // The page is copied out of the larger service bitmap, so that the image holds nothing but the
  // page. At() drops the top byte, so full opacity is put back.
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) image.SetPixel(x, y, 0xFF000000u | At(x, y));

  TQtPictureDecoder decoder;
  const std::filesystem::path file = TestDataDir() / "golden" / "box-paint-page.png";
  if (std::getenv("TESSARIN_UPDATE_GOLDEN")) {
    std::filesystem::create_directories(file.parent_path());
    const std::vector<uint8_t> png = decoder.EncodePng(image);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // Skipping ends the test here. A run that writes the image therefore does not count as one
    // that compared it.
    GTEST_SKIP() << "wrote " << file;
  }
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in) << file << " is missing; run with TESSARIN_UPDATE_GOLDEN=1 to make it";
  const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const TBitmap32 golden = decoder.Decode(data.data(), data.size());
  // The sizes are checked first and end the test if they differ, since the loop below reads both
  // images with the same coordinates.
  ASSERT_EQ(golden.Width, width);
  ASSERT_EQ(golden.Height, height);
  int32_t differing = 0;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t a = image.Pixel(x, y);
      const uint32_t b = golden.Pixel(x, y);
      // Compares the three colour bytes and leaves out the top one. A difference of 48 in a byte
      // still passes, 255 against 207 for example, while 206 counts; the break counts a pixel once
      // even if several bytes differ.
      for (int32_t shift = 0; shift < 24; shift += 8) {
        if (std::abs(int32_t(a >> shift & 0xFF) - int32_t(b >> shift & 0xFF)) > 48) {
          ++differing;
          break;
        }
      }
    }
  }
  // Half a percent of the page may differ, which is 192 pixels for every hundred rows of a page
  // 384 pixels wide.
  EXPECT_LE(differing, width * height / 200) << "pixels that differ from " << file;
}

}  // namespace
}  // namespace tessarin::test
