/*
 * Tests the step from a point in document pixels to what lies under it: page or gap, character,
 * field, picture, selection, table handle or edge marker. The geometry tests call the calculating
 * functions with hand-made rectangles and boundary lists and need no document. The document tests
 * build a text from notation, paginate it, arrange its pages through a stub window and then send
 * requests to HitTestDoc. Their points are computed from the laid out boxes, so layout has to come
 * first. The fixtures register shared services in SetUp and withdraw them in TearDown.
 */
#include "document/layout/HitTest.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "document/layout/EngineServices.h"
#include "document/layout/PageArrangement.h"
#include "document/layout/TableLayout.h"
#include "document/layout/PaginationFixture.h"
#include "document/layout/TextQueryFixture.h"
#include "document/layout/TPageParams.h"
#include "document/layout/ViewMetrics.h"
#include "document/editing/TFieldIndex.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TDocSelection.h"
#include "document/model/TTableRow.h"
#include "foundation/Errors.h"
#include "foundation/TOptionsHolder.h"
#include "support/TableBuilder.h"

namespace tessarin::test {
namespace {

TRect R(int32_t l, int32_t t, int32_t r, int32_t b) { return {l, t, r, b}; }

// Two pages one above the other, 10 pixels apart, the first at the top of the view.
const std::vector<TRect> TwoPages = {R(30, 10, 366, 266), R(30, 276, 366, 532)};

// The gap zone is wider above the first page than above the next: 8 pixels above the first still
// counts, while above the second, whose top is 276, y 272 counts and y 270 does not. A page's own
// top row belongs to the gap. In Draft x plays no part and a point beyond either end takes the
// nearest page, so (-40, 600) gives page 1.
TEST(HitTestGeometryTest, FindsThePageOrThePageGap) {
  const struct {
    const char* name;
    TPoint point;
    bool draft, gapZone, whiteSpaceShown;
    int32_t page;
    bool gap;
  } cases[] = {
      {"inside the first page", {100, 100}, false, true, true, 0, false},
      {"8 above the first page, white space shown", {100, 2}, false, true, true, UndefValue, true},
      {"8 above the first page, white space hidden", {100, 2}, false, true, false, UndefValue, false},
      {"the page's own top row is still the gap", {100, 10}, false, true, true, UndefValue, true},
      {"4 above the second page", {100, 272}, false, true, true, UndefValue, true},
      {"6 above the second page", {100, 270}, false, true, true, UndefValue, false},
      {"in print preview there is no gap", {100, 272}, false, false, true, UndefValue, false},
      {"left of the page in Print Layout", {10, 100}, false, true, true, UndefValue, false},
      {"left of the page in Draft", {10, 100}, true, false, true, 0, false},
      {"below the last page's top in Draft", {-40, 600}, true, false, true, 1, false},
      {"above every page in Draft", {500, -20}, true, false, true, 0, false},
  };
  for (const auto& c : cases) {
    THitPages pages;
    pages.Rects = &TwoPages;
    // First and Last reach beyond the two rectangles at both ends, so FindHitPage has to keep to
    // the pages that exist before it reads Rects.
    pages.First = -1;
    pages.Last = 5;
    pages.Draft = c.draft;
    pages.GapZone = c.gapZone;
    pages.WhiteSpaceShown = c.whiteSpaceShown;
    bool gap = false;
    EXPECT_EQ(FindHitPage(pages, c.point, gap), c.page) << c.name;
    EXPECT_EQ(gap, c.gap) << c.name;
  }
}

// Boundaries 8 pixels apart from x 100: a line of five characters.
const std::vector<int32_t> Line = {100, 108, 116, 124, 132, 140};

// Offset is the boundary nearest the point, CharOffset the character under it, and CharLeftOffset
// the character that begins strictly before it. At x 112, midway between 108 and 116, they are 2,
// 1 and 1; at x 116 they are 2, 2 and 1. At the line's start nothing begins before the point and
// CharLeftOffset stays 0.
TEST(HitTestGeometryTest, ResolvesAPointOnALine) {
  const struct {
    const char* name;
    int32_t x;
    // UndefValue stands for a line without a list label. A label from x 80 changes the answer at x
    // 93: 7 pixels left of plain text is not yet the margin, but 7 left of a list item's text is
    // margin and label at once.
    int32_t labelLeft;
    int32_t offset, charOffset, charLeft;
    bool inText, leftMargin, onLabel;
  } cases[] = {
      {"midway between two boundaries goes right", 112, UndefValue, 2, 1, 1, true, false, false},
      {"nearer the left boundary", 111, UndefValue, 1, 1, 1, true, false, false},
      {"on a boundary", 116, UndefValue, 2, 2, 1, true, false, false},
      {"right of the line's end", 170, UndefValue, 5, 5, 4, false, false, false},
      {"at the line's start", 100, UndefValue, 0, 0, 0, true, false, false},
      {"7 left of a plain line", 93, UndefValue, 0, 0, 0, false, false, false},
      {"11 left of a plain line", 89, UndefValue, 0, 0, 0, false, true, false},
      {"7 left of a list item's text", 93, 80, 0, 0, 0, false, true, true},
      {"left of the list label", 70, 80, 0, 0, 0, false, true, false},
  };
  for (const auto& c : cases) {
    const TLineHit hit = HitLine(Line, c.x, c.labelLeft);
    EXPECT_EQ(hit.Offset, c.offset) << c.name;
    EXPECT_EQ(hit.CharOffset, c.charOffset) << c.name;
    EXPECT_EQ(hit.CharLeftOffset, c.charLeft) << c.name;
    EXPECT_EQ(hit.InLineText, c.inText) << c.name;
    EXPECT_EQ(hit.InLeftMargin, c.leftMargin) << c.name;
    EXPECT_EQ(hit.OnListLabel, c.onLabel) << c.name;
  }
}

// An object of 100 by 60 pixels at (200, 100) with handles of 6 pixels: each handle's square
// is 12 pixels wide.
TEST(HitTestGeometryTest, FindsTheResizeHandleNearestThePoint) {
  // The square around the corner (300, 160) begins at x 294 and y 154, so (299, 159) is on it. The
  // point (294, 141) is in the same column but 13 pixels above that square, and too low for the
  // middle one.
  const TRect object = R(200, 100, 300, 160);
  const struct {
    TPoint point;
    uint8_t handle;
  } cases[] = {
      {{299, 159}, ObjHandle::BottomRight},   {{195, 95}, ObjHandle::TopLeft},
      {{250, 96}, ObjHandle::TopMiddle},      {{294, 100}, ObjHandle::TopRight},
      {{196, 130}, ObjHandle::MiddleLeft},    {{295, 130}, ObjHandle::MiddleRight},
      {{195, 155}, ObjHandle::BottomLeft},    {{250, 155}, ObjHandle::BottomMiddle},
      {{250, 130}, ObjHandle::None},          {{320, 130}, ObjHandle::None},
      {{294, 141}, ObjHandle::None},  // between the squares of handles 5 and 8
  };
  for (const auto& c : cases)
    EXPECT_EQ(ObjectHandleAt(object, c.point, 6), c.handle) << c.point.X << "," << c.point.Y;
}

TEST(HitTestGeometryTest, AnEqualDistanceGoesToTheLaterHandle) {
  // A flat object: the squares of handles 5 (y 8 to 20, centre 14) and 8 (y 18 to 30, centre
  // 24) overlap; y 19 lies 5 from both centres.
  const TRect object = R(300, 10, 400, 24);
  // Both handles are on the right edge and equally far from x 394, so the height decides, and at y
  // 19 it ties. The handle with the higher number must win.
  EXPECT_EQ(ObjectHandleAt(object, {394, 19}, 6), ObjHandle::BottomRight);
  // One pixel higher there is no tie: y 18 is 4 from centre 14 and 6 from centre 24. The nearer
  // handle wins, whatever the order in which they are looked at.
  EXPECT_EQ(ObjectHandleAt(object, {394, 18}, 6), ObjHandle::MiddleRight);
}

// The cell selection zone is a narrow strip just inside the left border: x 102 and 105 are in it,
// 101 and 106 are not. It stops short of the bottom border at 90, so y 89 is out although x 103
// fits.
TEST(HitTestGeometryTest, CellZonesAndBorders) {
  const TRect cell = R(100, 50, 200, 90);
  EXPECT_TRUE(InCellSelectionZone(cell, {102, 60}));
  EXPECT_TRUE(InCellSelectionZone(cell, {105, 88}));
  EXPECT_FALSE(InCellSelectionZone(cell, {106, 60}));
  EXPECT_FALSE(InCellSelectionZone(cell, {101, 60}));
  EXPECT_FALSE(InCellSelectionZone(cell, {103, 89}));
  // The column selection zone lies along the top border: y 51 and 54 are in, y 55 is out. Close to
  // the right border it gives way, so x 199 is out at a height that would otherwise fit.
  EXPECT_TRUE(InColumnSelectionZone(cell, {150, 51}));
  EXPECT_TRUE(InColumnSelectionZone(cell, {150, 54}));
  EXPECT_FALSE(InColumnSelectionZone(cell, {150, 55}));
  EXPECT_FALSE(InColumnSelectionZone(cell, {199, 52}));

  const struct {
    TPoint point;
    bool rowEnd;
    uint8_t border;
    // The distances are border minus point: x 199 against the border at 200 gives 1, x 201 gives
    // -1, and x 98 against the left border at 100 gives 2. Both stay 0 when no border is hit.
    int32_t dx, dy;
  } cases[] = {
      {{199, 70}, false, CellBorderKind::Right, 1, 0},   {{201, 70}, false, CellBorderKind::Right, -1, 0},
      {{98, 70}, false, CellBorderKind::Left, 2, 0},     {{150, 89}, true, CellBorderKind::Bottom, 0, 1},
      {{150, 89}, false, CellBorderKind::None, 0, 0},    {{199, 51}, false, CellBorderKind::None, 0, 0},
      {{150, 70}, true, CellBorderKind::None, 0, 0},
  };
  // The bottom border answers only when rowEnd is set; the same point (150, 89) gives None without
  // it. A point 1 pixel from the right border gives None too when it is also 1 pixel below the
  // top.
  for (const auto& c : cases) {
    int32_t dx = 0;
    int32_t dy = 0;
    EXPECT_EQ(CellBorderAt(cell, c.rowEnd, c.point, dx, dy), c.border) << c.point.X << "," << c.point.Y;
    EXPECT_EQ(dx, c.dx) << c.point.X << "," << c.point.Y;
    EXPECT_EQ(dy, c.dy) << c.point.X << "," << c.point.Y;
  }
}

// The offsets run outwards from the table corner next to the handle. For the move handle that is
// corner minus point: (100, 100) against (90, 95) gives 10 and 5. For the size handle it is point
// minus corner: (303, 207) against (300, 200) gives 3 and 7. A handle's right edge is outside it,
// so x 308 misses, and only the move handle depends on the table being movable.
TEST(HitTestGeometryTest, FindsTheTableHandles) {
  TTableHandles table;
  table.Table = R(100, 100, 300, 200);
  table.Move = R(85, 85, 100, 100);
  table.Size = R(300, 200, 308, 208);
  table.ShowsMove = table.ShowsSize = true;
  const struct {
    const char* name;
    TPoint point;
    bool movable, showsMove, showsSize;
    bool onMove, onSize;
    int32_t dx, dy;
  } cases[] = {
      {"on the move handle", {90, 95}, true, true, true, true, false, 10, 5},
      {"the move handle outside Print Layout", {90, 95}, false, true, true, false, false, 0, 0},
      {"the move handle of a part that does not start the table", {90, 95}, true, false, true, false, false, 0, 0},
      {"on the size handle", {303, 207}, true, true, true, false, true, 3, 7},
      {"the size handle outside Print Layout", {303, 207}, false, true, true, false, true, 3, 7},
      {"the size handle of a part that does not end the table", {303, 207}, true, true, false, false, false, 0, 0},
      {"just right of the size handle", {308, 204}, true, true, true, false, false, 0, 0},
      {"inside the table", {150, 150}, true, true, true, false, false, 0, 0},
  };
  for (const auto& c : cases) {
    // Each case changes its own copy, so the flags of one case do not reach the next.
    TTableHandles t = table;
    t.ShowsMove = c.showsMove;
    t.ShowsSize = c.showsSize;
    THitTestInfo info;
    HitTableHandles(t, c.point, c.movable, info);
    EXPECT_EQ(info.OnTableMoveHandle, c.onMove) << c.name;
    EXPECT_EQ(info.OnTableSizeHandle, c.onSize) << c.name;
    EXPECT_EQ(info.HandleDX, c.dx) << c.name;
    EXPECT_EQ(info.HandleDY, c.dy) << c.name;
  }
}

// A row marker is a square of 20 pixels that ends at the row's first cell and is centred on the
// border: a border at y 130 and a cell at x 110 give (90, 120, 110, 140). A column marker stands
// on the table's top, centred on the edge. Row borders are tried first, so (100, 101) gives the
// first row although it is also at column edge 0.
TEST(HitTestGeometryTest, FindsTheTableEdgeMarkerTarget) {
  TTableRow rows[3];
  TTableEdges table;
  // Three rows of 30 pixels from y 100, their first cells at x 100; the middle row is indented.
  table.Rows = {{&rows[0], 100, 100}, {&rows[1], 130, 110}, {&rows[2], 160, 100}};
  // An entry in Rows holds a row, the y of its upper border and the x of its first cell, so the
  // border below the last row has to be given separately. A hit there names no row; it carries a
  // width instead, expected as 202 for the 200 given here.
  table.HasLastRow = true;
  table.LastRowBottom = 190;
  table.LastRowLeft = 100;
  table.LastRowWidth = 200;
  table.HasTop = true;
  table.Top = 100;
  // The first number of a pair is what comes back in ColumnEdge, the second its x in pixels. The
  // edges at 196 and 198 are close enough to compete: x 197 is 1 from both and takes the later,
  // 1500, while x 194 is 2 from the first and 4 from the second, which is out of reach, and takes
  // 1440.
  table.Columns = {{0, 100}, {1440, 196}, {1500, 198}, {2880, 292}};
  const struct {
    const char* name;
    TPoint point;
    uint8_t kind;
    TRect marker;
    TTableRow* row;
    int32_t lastRowWidth, edge;
  } cases[] = {
      {"on the second row's border at its first cell", {110, 131}, TableEdgeKind::InsertRow, R(90, 120, 110, 140), &rows[1], 0, 0},
      {"2 left of the first cell", {108, 127}, TableEdgeKind::InsertRow, R(90, 120, 110, 140), &rows[1], 0, 0},
      {"3 left of the first cell is too far", {107, 130}, TableEdgeKind::None, {}, nullptr, 0, 0},
      {"right of the first cell's edge", {111, 130}, TableEdgeKind::None, {}, nullptr, 0, 0},
      {"4 below the border is too far", {110, 134}, TableEdgeKind::None, {}, nullptr, 0, 0},
      {"below the last row", {99, 193}, TableEdgeKind::InsertRow, R(80, 180, 100, 200), nullptr, 202, 0},
      {"on the table's top at a column edge", {194, 97}, TableEdgeKind::InsertColumn, R(186, 80, 206, 100), nullptr, 0, 1440},
      {"near two edges the later one wins", {197, 104}, TableEdgeKind::InsertColumn, R(188, 80, 208, 100), nullptr, 0, 1500},
      {"5 above the top is too far", {292, 95}, TableEdgeKind::None, {}, nullptr, 0, 0},
      {"4 right of an edge is too far", {296, 100}, TableEdgeKind::None, {}, nullptr, 0, 0},
      {"the first row's border goes before the column edge", {100, 101}, TableEdgeKind::InsertRow, R(80, 90, 100, 110), &rows[0], 0, 0},
  };
  for (const auto& c : cases) {
    const TTableEdgeTarget target = FindTableEdgeTarget(table, c.point);
    EXPECT_EQ(target.Kind, c.kind) << c.name;
    EXPECT_EQ(target.Marker, c.marker) << c.name;
    EXPECT_EQ(target.Row, c.row) << c.name;
    EXPECT_EQ(target.LastRowWidth, c.lastRowWidth) << c.name;
    EXPECT_EQ(target.ColumnEdge, c.edge) << c.name;
  }
  // A part that neither starts nor ends the table has no marker above or below it.
  table.HasLastRow = table.HasTop = false;
  // These are the points that hit the last row's lower border and a column edge in the cases
  // above. With the flags off, the coordinates still stored in the table must be ignored.
  EXPECT_EQ(FindTableEdgeTarget(table, {99, 193}).Kind, TableEdgeKind::None);
  EXPECT_EQ(FindTableEdgeTarget(table, {194, 97}).Kind, TableEdgeKind::None);
}

// A window 400 pixels wide shows one page per row.
class TNarrowWindow final : public IDocViewHost {
public:
  // Holds only a reference, so the document must outlive the window; Arrange creates the window
  // for the length of one call.
  explicit TNarrowWindow(TDoc& doc) : FDoc(doc) {}
  // State flags are passed on to the document, so a flag set through the window is the one the
  // document sees. The cast keeps the low 8 bits of a flag.
  bool StateFlag(int32_t flag) const override { return FDoc.HasState(uint8_t(flag)); }
  void SetStateFlag(int32_t flag, bool on) override { FDoc.SetState(uint8_t(flag), on); }
  void PushState(int32_t flag) override { FDoc.PushState(uint8_t(flag)); }
  void PushStateOff(int32_t flag) override { FDoc.PushStateOff(uint8_t(flag)); }
  void PopState() override { FDoc.PopState(); }
  bool HasWindow() const override { return true; }
  // The pages of the fixtures are 336 or 384 pixels wide, so one fits into 400 but two side by
  // side do not. A wider window could put the pages in one row and break the expected coordinates.
  TPixelSize ClientSize(bool) override { return {400, 300}; }
  int32_t DraftLeftMargin() const override { return 24; }
  bool WhiteSpaceHidden() const override { return false; }
  void UpdateSections() override { FDoc.UpdateSections(); }
  int32_t SectionCount() const override { return FDoc.SectionCount(); }
  TPageParams& SectionPageParams(int32_t index) override { return FDoc.Section(index).PageParams; }
  int32_t PageCount() const override { return FDoc.PageCount(); }
  int32_t CurrentPage() override { return 0; }
  int32_t CaretPage() override { return 0; }
  // Throws instead of returning a made-up rectangle, so code that asks the host for a page's place
  // during the arrangement fails the test at once. The tests read the places from the document's
  // PageArrangement.
  TRect PageRect(int32_t) override { throw TNotAvailable("page rectangles"); }
  int32_t PageTextLeft(int32_t) override { return 0; }
  void ZoomChanged() override {}
  void ArrangePages() override {}
  void DropLinesAndPages() override {}
  void LocateCaret() override {}
  void PaginateAll() override {}
  void RelayoutAll() override {}
  bool RelayoutPending() const override { return false; }
  void Repaint() override {}
  void ScrollWindow(int32_t, int32_t) override {}
  void SetScrollBars(TPoint) override {}
  void RefreshRulers() override {}
  void AdjustRulersAndScrollBars() override {}
  void RemeasureWindow() override {}
  void RefreshMainWindow() override {}
  bool InSyncScrollPair() const override { return false; }
  bool LeadsSyncScroll() const override { return false; }
  void ScrollPartnerVertTo(int32_t) override {}
  void SetDispatcherBusy(bool) override {}
  TZoomState PreviewZoom() const override { return {}; }
  void SetPreviewZoom(const TZoomState&) override {}
  void UpdateMainStoryFields() override {}
  void AutoUpdateFields() override {}

private:
  TDoc& FDoc;
};

class THitTestDocTest : public TPaginationTest {
protected:
  // The base fixture is set up first and taken down last. The address service is registered by
  // pointer, so TearDown has to withdraw it before FAddresses is destroyed with the fixture.
  void SetUp() override {
    TPaginationTest::SetUp();
    SetInternetAddresses(&FAddresses);
  }
  void TearDown() override {
    SetInternetAddresses(nullptr);
    TPaginationTest::TearDown();
  }

  // Eight one-word lines on two pages of 336 by 256 pixels under a header; the pages stand at
  // (32, 10) and (32, 276), their text 120 pixels in from the page's left and 96 down.
  TDoc& BuildTwoPages(uint8_t viewMode = ViewModes::PrintLayout) {
    // SetPages gives a page room for 4 lines, so the 8 lines fill exactly two pages. Widow control
    // is switched off so that the split follows from the line count alone.
    TStoryTexts stories;
    stories.Main = Lines(8);
    stories.HeadersFooters = "{<h}Head{par}{>h}";
    FDoc = FBuilder.Build(stories);
    TDoc& doc = *FDoc;
    SetPages(doc, 4);
    SetAll(doc, ParValue::WidowControl, 0);
    // The notation only creates the field named h. Its class and its place as the section's odd
    // header are set here, and this has to happen before Arrange paginates.
    FBuilder.Field("h").Class = FieldClass::HeaderFooter;
    doc.Section(0).HeaderFooter[HeaderFooterSlot::OddHeader] = &FBuilder.Field("h");
    Arrange(doc, viewMode);
    return doc;
  }

  void Arrange(TDoc& doc, uint8_t viewMode = ViewModes::PrintLayout) {
    // The order matters: the view mode is chosen first, old pages are dropped, the text is
    // paginated under that mode, and only then can the finished pages be given their places in the
    // window. Hits depend on both results, the lines in the boxes and the page rectangles.
    doc.View().InitViewMode(viewMode);
    doc.ResetPages();
    Paginate(doc, 0, All);
    TNarrowWindow window(doc);
    ArrangeDocPages(doc, window, {});
  }

  // One page of the main text given in the document notation.
  TDoc& BuildText(const std::string& main) {
    FDoc = FBuilder.Build(main);
    SetPages(*FDoc, 4);
    Arrange(*FDoc);
    return *FDoc;
  }

  // The document point on boundary i of the paragraph's first line, dy pixels below its top.
  static TPoint BoundaryPoint(TDoc& doc, int32_t par, int32_t i, int32_t dx = 0, int32_t dy = 4) {
    // Needs a paragraph that has been laid out: it takes the first line and the box that holds it,
    // so it may be called only after Arrange.
    TLine& line = *doc.Par(par).Lines().front();
    const TBox& box = *line.Box;
    // The origin of the text is the box's corner moved in by its insets. The character's x is then
    // scaled by the zoom and the line's y converted from twips, so the point matches what the hit
    // test works with.
    const TPoint origin = box.GetScreenOrigin({box.PixelInsetLeft, box.PixelInsetTop});
    return {origin.X + doc.View().ScaleByZoom(line.CharIndexToX(i)) + dx,
            origin.Y + doc.View().TwipsToPixelsY(line.Y) + dy};
  }

  // Sends one request without a remembered table or kept marker. A story set of 0 sets no limit:
  // the tests that leave it out find body text.
  THitTestInfo Hit(TDoc& doc, TPoint point, uint8_t stories = 0) {
    THitTestRequest request;
    request.DocPoint = point;
    request.StorySet = stories;
    request.ViewHeight = 300;
    THitTestInfo info;
    HitTestDoc(doc, request, info);
    return info;
  }

  TFakeInternetAddresses FAddresses;
  TDocPicture FPicture{nullptr};  // outlives the documents that show it

  // The document point of a boundary of the main text's first line on the page.
  static TPoint TextPoint(TDoc& doc, int32_t page, int32_t line, int32_t dx) {
    // Takes the first line of the main text on the page and steps down from it, so line counts
    // from the top of the page and not from the start of the paragraph.
    const TLine& first = *doc.Page(page).FindFirstLine(StorySet::Main);
    const TBox& box = *first.Box;
    const TPoint origin = box.GetScreenOrigin({box.PixelInsetLeft, box.PixelInsetTop});
    return {origin.X + dx, origin.Y + doc.View().TwipsToPixelsY(first.Y) + line * 16 + 4};
  }
};

TEST_F(THitTestDocTest, APointOnTheTextNamesParagraphLineAndOffset) {
  TDoc& doc = BuildTwoPages();
  ASSERT_EQ(doc.PageCount(), 2);
  ASSERT_EQ(Pages(doc), "0.0 0.1 0.2 0.3 | 0.4 0.5 0.6 0.7");
  const struct {
    int32_t page, line, dx;
    int32_t lineIndex, offset, charOffset;
    bool inText;
  } cases[] = {
      {0, 0, 20, 0, 3, 2, true},   // midway between boundaries 2 and 3 goes right
      {0, 1, 19, 1, 13, 13, true},
      {0, 2, 200, 2, 33, 33, false},  // right of the line's end: its end, after its space
      {1, 0, 0, 4, 44, 44, true},
  };
  for (const auto& c : cases) {
    const THitTestInfo info = Hit(doc, TextPoint(doc, c.page, c.line, c.dx));
    EXPECT_EQ(info.Pos.Par, 0) << c.lineIndex;
    EXPECT_EQ(info.Pos.Page, c.page) << c.lineIndex;
    EXPECT_EQ(info.Pos.Line, c.lineIndex);
    EXPECT_EQ(info.Pos.Offset, c.offset) << c.lineIndex;
    EXPECT_EQ(info.CharPos.Offset, c.charOffset) << c.lineIndex;
    EXPECT_EQ(info.InLineText, c.inText) << c.lineIndex;
    EXPECT_TRUE(info.InLineHeight) << c.lineIndex;
    EXPECT_FALSE(info.InLeftMargin) << c.lineIndex;
    EXPECT_FALSE(info.InPageGap) << c.lineIndex;
  }
}

TEST_F(THitTestDocTest, GapsAndMarginsGiveNoTextPositionOrTheSelectionBar) {
  TDoc& doc = BuildTwoPages();
  // The second page starts at y 276, so y 273 is 3 pixels above it and in the gap. A gap hit
  // leaves both the paragraph and the page unset.
  const THitTestInfo gap = Hit(doc, {100, 273});
  EXPECT_TRUE(gap.InPageGap);
  EXPECT_EQ(gap.Pos.Par, NoHitPar);
  EXPECT_EQ(gap.Pos.Page, -1);

  // Thirty pixels left of the second line is margin, yet a position is still given: offset 11, the
  // start of that line.
  const THitTestInfo margin = Hit(doc, TextPoint(doc, 0, 1, -30));
  EXPECT_TRUE(margin.InLeftMargin);
  EXPECT_FALSE(margin.InLineText);
  EXPECT_EQ(margin.Pos.Offset, 11);

  // x 5 is left of the page, which starts at 32. Unlike the gap this sets no flag, so the missing
  // paragraph is the only sign of a miss.
  const THitTestInfo outside = Hit(doc, {5, 100});
  EXPECT_EQ(outside.Pos.Par, NoHitPar);
  EXPECT_FALSE(outside.InPageGap);
}

TEST_F(THitTestDocTest, InDraftOnlyTheHeightCounts) {
  TDoc& doc = BuildTwoPages(ViewModes::Draft);
  ASSERT_GT(doc.PageCount(), 0);
  const int32_t last = doc.PageCount() - 1;
  const TRect lastRect = doc.PageArrangement()->PageRects.back();
  // Takes the page's place from the arrangement, since the pages' size in Draft is not fixed by
  // the test. The point is 30 pixels left of the page but at its height, which is enough in Draft.
  const THitTestInfo beside = Hit(doc, {lastRect.Left - 30, lastRect.Top + 3});
  EXPECT_EQ(beside.Pos.Page, last);
  EXPECT_FALSE(beside.InPageGap);
  // Far below and right of the last page the hit still names that page.
  const THitTestInfo below = Hit(doc, {lastRect.Right + 50, lastRect.Bottom + 400});
  EXPECT_EQ(below.Pos.Page, last);
}

TEST_F(THitTestDocTest, WhileAHeaderIsEditedTheBodyTextGivesNoPosition) {
  TDoc& doc = BuildTwoPages();
  // The same point is tried before and during header editing. The first check shows that it does
  // hit body text, so the later miss can only come from the edited header.
  const TPoint body = TextPoint(doc, 0, 0, 20);
  ASSERT_NE(Hit(doc, body).Pos.Par, NoHitPar);
  doc.SetEditedHeaderFooter(&FBuilder.Field("h"), 0);
  EXPECT_EQ(Hit(doc, body).Pos.Par, NoHitPar);
  doc.SetEditedHeaderFooter(nullptr, 0);
}

TEST_F(THitTestDocTest, AStorySetLimitsTheSearchToItsStories) {
  TDoc& doc = BuildTwoPages();
  // This point is used with both story sets, so the differing results come from the limit and not
  // from the place.
  const TPoint body = TextPoint(doc, 0, 0, 20);
  // The fixture lays out no header lines, so no box of the story holds a line to take a
  // position from, although the point lies on the body text.
  const THitTestInfo header = Hit(doc, body, StorySet::HeadersFooters);
  EXPECT_EQ(header.TextBox, nullptr);
  EXPECT_EQ(header.Pos.Par, NoHitPar);
  const THitTestInfo main = Hit(doc, body, StorySet::Main);
  EXPECT_EQ(main.Pos.Par, 0);
}

TEST_F(THitTestDocTest, AWebAddressIsUnderThePointOnlyOnItsText) {
  // The address has 9 characters, which is the length expected of the range; it starts at offset 0
  // even though the point is at boundary 4. The second paragraph is text without an address.
  TDoc& doc = BuildText("www.ab.cd\nab cd\n");
  const THitTestInfo on = Hit(doc, BoundaryPoint(doc, 0, 4, 1));
  EXPECT_TRUE(on.OnUrl);
  EXPECT_EQ(on.UrlRange.Pos.Par, 0);
  EXPECT_EQ(on.UrlRange.Pos.Offset, 0);
  EXPECT_EQ(on.UrlRange.Length, 9);
  // Right of the line the address is still found at the position, but the point is not on it.
  const THitTestInfo after = Hit(doc, BoundaryPoint(doc, 0, 9, 30));
  // The range belongs to the position, which is the line's end here, while OnUrl also needs the
  // point to be on the text. Code that opens an address has to look at OnUrl and not at the
  // length.
  EXPECT_EQ(after.UrlRange.Length, 9);
  EXPECT_FALSE(after.OnUrl);
  const THitTestInfo plain = Hit(doc, BoundaryPoint(doc, 1, 1, 1));
  EXPECT_EQ(plain.Pos.Par, 1);
  EXPECT_EQ(plain.UrlRange.Length, 0);
  EXPECT_FALSE(plain.OnUrl);
}

// The marks around the field take up no characters, so "cdef" is characters 3 to 6. One pixel left
// of boundary 3 the nearest position is still 3, but the character under the point is the space at
// 2, and no field is reported: the character decides, not the position. A hyperlink fills
// HyperlinkField, a reference fills Field, and a table of contents or an index fills neither.
TEST_F(THitTestDocTest, FieldsUnderThePointByTypeAndTheirFirstCharacter) {
  // "ab " before the field, "cdef" in it, " gh" behind it.
  const struct {
    const char* name;
    uint8_t type;
    int32_t boundary, dx;
    bool field, hyperlink;
  } cases[] = {
      {"on a hyperlink's text", FieldTypeCode::Hyperlink, 4, 1, false, true},
      {"on its first character", FieldTypeCode::Hyperlink, 3, 1, false, true},
      {"just left of its first character", FieldTypeCode::Hyperlink, 3, -1, false, false},
      {"behind it", FieldTypeCode::Hyperlink, 8, 1, false, false},
      {"on a reference field", FieldTypeCode::Ref, 5, 1, true, false},
      {"on a table of contents", FieldTypeCode::Toc, 5, 1, false, false},
      {"on an index", FieldTypeCode::Index, 5, 1, false, false},
  };
  for (const auto& c : cases) {
    // A fresh builder for each case, so that the name f leads to the field of the document just
    // built.
    FBuilder = TDocBuilder();
    TDoc& doc = BuildText("ab {<f}cdef{>f} gh\n");
    FBuilder.Field("f").Type = c.type;
    // The type is set after BuildText has already paginated, so the index is marked as out of date
    // before the hit test looks fields up.
    doc.FieldIndex().MarkDirty();
    const THitTestInfo info = Hit(doc, BoundaryPoint(doc, 0, c.boundary, c.dx));
    ASSERT_TRUE(info.InLineText) << c.name;
    EXPECT_EQ(info.Field != nullptr, c.field) << c.name;
    EXPECT_EQ(info.HyperlinkField != nullptr, c.hyperlink) << c.name;
    EXPECT_EQ(info.NoteRefField, nullptr) << c.name;
  }
}

TEST_F(THitTestDocTest, ANoteReferenceIsFoundOnEitherHalfOfItsMark) {
  TStoryTexts stories;
  stories.Main = "ab{<r}{note}{>r} cd\n";
  stories.Footnotes = "{<t}{<m}{note}{>m} See{par}{>t}";
  FDoc = FBuilder.Build(stories);
  TDoc& doc = *FDoc;
  TField& reference = FBuilder.Field("r");
  TField& text = FBuilder.Field("t");
  // The two fields point at each other, reference to note text and back, and the mark inside the
  // note points at the reference as well. All links are in place before the field index is marked
  // for rebuilding and the document is laid out.
  reference.Class = FieldClass::NoteReference;
  reference.Flags = FieldFlags::AutoNumbered;
  reference.NoteText = &text;
  text.Class = FieldClass::NoteText;
  text.NoteRef = &reference;
  FBuilder.Field("m").Class = FieldClass::NoteMark;
  FBuilder.Field("m").NoteRef = &reference;
  doc.FieldIndex().MarkDirty();
  SetPages(doc, 4);
  // Note marks are measured through the paragraph services whenever a line is asked for x.
  struct TParServicesGuard {
    // A guard and not a pair of calls, because a failed ASSERT or the GTEST_SKIP below leaves the
    // test early. It stands before Arrange and lives to the end of the test, so pagination and
    // each hit find the services.
    TDocParServices Services;
    TParServicesGuard() { SetParServices(&Services); }
    ~TParServicesGuard() { SetParServices(nullptr); }
  } services;
  Arrange(doc);
  // The mark is character 2, between boundaries 2 and 3. One pixel right of 2 and one pixel left
  // of 3 are its two halves; the second is nearest to position 3, behind the mark, and must still
  // find the reference. Boundaries 1 and 4 lead to the letters b and c.
  const struct {
    int32_t boundary, dx;
    bool onReference;
  } cases[] = {{2, 1, true}, {3, -1, true}, {1, 1, false}, {4, 1, false}};
  for (const auto& c : cases) {
    const THitTestInfo info = Hit(doc, BoundaryPoint(doc, 0, c.boundary, c.dx));
    EXPECT_EQ(info.NoteRefField, c.onReference ? &reference : nullptr) << c.boundary << "," << c.dx;
    EXPECT_EQ(info.NoteTextField, nullptr) << c.boundary << "," << c.dx;
  }
  // In the note itself: its text and the copy of its mark.
  if (doc.Par(1).LineCount() == 0 || !doc.Par(1).Lines().front()->Box) GTEST_SKIP() << "the note is not laid out";
  // One pixel left of boundary 1 is the mark that opens the note. NoteField gives the whole note
  // text there and NoteTextField the mark.
  const THitTestInfo inNote = Hit(doc, BoundaryPoint(doc, 1, 1, -1));
  EXPECT_EQ(inNote.NoteField, &text);
  EXPECT_EQ(inNote.NoteTextField, &FBuilder.Field("m"));
}

TEST_F(THitTestDocTest, SelectedTextCountsUnlessListLabelsAreSelected) {
  TDoc& doc = BuildText("abcdefgh\n");
  // The selection covers characters 2 to 4. Boundary 3 plus 2 pixels is on character 3, inside it,
  // and boundary 6 is behind it.
  doc.Selection().SetRange(0, 2, 0, 5);
  const TPoint inside = BoundaryPoint(doc, 0, 3, 2);
  EXPECT_TRUE(Hit(doc, inside).InSelection);
  EXPECT_FALSE(Hit(doc, BoundaryPoint(doc, 0, 6, 2)).InSelection);
  // The range stays as it was; the state flag alone makes the same point count as not selected.
  doc.SetState(SelectionState::SelectionMark, true);
  EXPECT_FALSE(Hit(doc, inside).InSelection);
  doc.SetState(SelectionState::SelectionMark, false);
}

TEST_F(THitTestDocTest, APictureStandsOnTheBaselineAtItsScaleRaisedByItsOffset) {
  TDocPicture& picture = FPicture;
  // At a scale of 50 the 48 pixels become the 24 used in the expected rectangle.
  picture.FormatParams().Width = picture.FormatParams().Height = 720;  // 48 pixels
  picture.FormatParams().HorzScale = picture.FormatParams().VertScale = 50;
  const struct {
    // The second text lifts the picture, and 4 is the lift in pixels. Since 720 twips are 48
    // pixels, a pixel is 15 twips and the lift is 60 twips.
    const char* text;
    int32_t raise;
  } cases[] = {{"a{pic p}b\n", 0}, {"a{up3}{pic p}{up0}b\n", 4}};
  for (const auto& c : cases) {
    FBuilder = TDocBuilder();
    FBuilder.Pars().Name("p", picture);
    TDoc& doc = BuildText(c.text);
    // Boundary 1 is the picture's left edge, behind the letter a; the point is 3 pixels to the
    // right of it and 2 below the line's top.
    const THitTestInfo info = Hit(doc, BoundaryPoint(doc, 0, 1, 3, 2));
    ASSERT_TRUE(info.OnObject) << c.text;
    EXPECT_EQ(info.Obj, &picture) << c.text;
    const TLine& line = *doc.Par(0).Lines().front();
    // The baseline is the line's top plus the space before it and its ascent. The picture's lower
    // edge stands there, or 4 pixels higher when raised, and its top is 24 above that.
    const int32_t baseline = BoundaryPoint(doc, 0, 0, 0, 0).Y + doc.View().ScaleByZoom(line.GetSpaceBefore() + line.Ascent);
    EXPECT_EQ(info.ObjRect, (TRect{BoundaryPoint(doc, 0, 1).X, baseline - c.raise - 24, BoundaryPoint(doc, 0, 1).X + 24,
                                   baseline - c.raise}))
        << c.text;
  }
}

TEST_F(THitTestDocTest, ASelectedPictureShowsHandlesUnlessScaledToFitThePage) {
  TDocPicture& picture = FPicture;
  picture.FormatParams().Width = picture.FormatParams().Height = 720;
  FBuilder.Pars().Name("p", picture);
  TDoc& doc = BuildText("a{pic p}b\n");
  const THitTestInfo on = Hit(doc, BoundaryPoint(doc, 0, 1, 3, 2));
  ASSERT_TRUE(on.OnObject);
  // The last pixel inside the lower right corner, since Right and Bottom themselves are already
  // outside the picture.
  const TPoint corner{on.ObjRect.Right - 1, on.ObjRect.Bottom - 1};
  EXPECT_EQ(Hit(doc, corner).ObjHandle, ObjHandle::None) << "not selected";
  // Selects just the picture's character, between positions 1 and 2.
  doc.Selection().SetRange(0, 1, 0, 2);
  EXPECT_EQ(Hit(doc, corner).ObjHandle, ObjHandle::BottomRight);
  // The document is not laid out again after this change, so the hit test has to read the setting
  // when it is called.
  picture.FormatParams().ZoomToFitPage = 1;
  EXPECT_EQ(Hit(doc, corner).ObjHandle, ObjHandle::None);
  picture.FormatParams().ZoomToFitPage = 0;
}

// A table of two rows of two cells, 96 pixels each, between two paragraphs on a page whose
// text column is 192 pixels wide.
class THitTestTableTest : public THitTestDocTest {
protected:
  void SetUp() override {
    THitTestDocTest::SetUp();
    CreateOptionsHolder();  // the handles stay clear of a hidden white space
    // The table layout is shared like the address service and has to be in place before Build and
    // Arrange need it. TearDown withdraws it before FLayout goes away.
    SetTableLayout(&FLayout);
    // The numbers are the right edges of the cells in twips, so each cell is 1440 wide. The rows
    // have to be named before Build, whose text refers to r0 and r1.
    FTables.Row("r0", {1440, 2880});
    FTables.Row("r1", {1440, 2880});
    FDoc = FTables.Build("Before\n[[aa{cell}bb{cell}{row r0}cc{cell}dd{cell}{row r1}]]After\n");
    TPageParams& p = FDoc->Section(0).PageParams;
    p.LeftMargin = p.RightMargin = p.TopMargin = p.BottomMargin = 1440;
    // The width is 5760 twips or 384 pixels, which still fits into the 400 pixel window.
    p.PageWidth = 1440 + 2880 + 1440;
    p.TextWidth = 2880;
    p.PageHeight = 1440 * 2 + 10 * LineTwips;
    SetAll(*FDoc, ParValue::WidowControl, 0);
    Arrange(*FDoc);
    // Kept as a plain pointer into the page's boxes, so it is good only until the document is
    // paginated again.
    FTable = FindTable(FDoc->Page(0));
  }
  void TearDown() override {
    SetTableLayout(nullptr);
    FreeOptionsHolder();
    THitTestDocTest::TearDown();
  }

  // Searches depth first and returns the first table box, or null when there is none. The tests
  // check FTable before they use it.
  static TTableBox* FindTable(TBox& box) {
    if (box.Kind == BoxKind::Table) return static_cast<TTableBox*>(&box);
    for (TBox* child : box.Children)
      if (TTableBox* table = FindTable(*child)) return table;
    return nullptr;
  }
  // The table's cells, document pixels.
  TRect TableRect() const {
    // TableRectPx is relative to the table's box, so the box's origin in the document is added to
    // each side.
    const TPoint o = FTable->GetScreenOrigin({0, 0});
    const TRect& r = FTable->TableRectPx;
    return {o.X + r.Left, o.Y + r.Top, o.X + r.Right, o.Y + r.Bottom};
  }
  // The first cell of the second row, document pixels.
  TRect SecondRowFirstCell() const {
    for (const TBox* child : FTable->Children) {
      // The cast is unchecked and relies on the children of a table box being cell boxes.
      const auto* cell = static_cast<const TCellBox*>(child);
      if (cell->CellIndex == 0 && cell->Row == &FTables.RowByName("r1")) {
        const TPoint o = cell->GetScreenOrigin({0, 0});
        return {o.X, o.Y, o.X + cell->PixelRight - cell->PixelLeft, o.Y + cell->PixelBottom - cell->PixelTop};
      }
    }
    // An empty rectangle says that the cell was not found; the test checks the height before it
    // derives points from it.
    return {};
  }

  // Passes on what the caller remembers from earlier mouse moves: the current table and the marker
  // being shown. Either may be null, which means there is nothing to remember.
  THitTestInfo HitTable(TPoint point, TBox* current, const TTableEdgeTarget* kept = nullptr) {
    THitTestRequest request;
    request.DocPoint = point;
    request.ViewHeight = 300;
    request.CurrentTable = current;
    request.KeptEdgeTarget = kept;
    THitTestInfo info;
    HitTestDoc(*FDoc, request, info);
    return info;
  }

  TTableBuilder FTables;
  TTableLayout FLayout;
  TTableBox* FTable = nullptr;
};

TEST_F(THitTestTableTest, TheHandlesOfTheRememberedTableAnswerBesideIt) {
  ASSERT_NE(FTable, nullptr);
  const TRect table = TableRect();
  ASSERT_GT(table.Width(), 150);

  // With no remembered table the point itself has to lead to the table. It lies well inside, away
  // from borders and corners, so neither a handle nor a marker may answer.
  const THitTestInfo inside = HitTable({table.Left + 40, table.Top + 8}, nullptr);
  EXPECT_EQ(inside.TableBox, FTable);
  EXPECT_FALSE(inside.OnTableMoveHandle);
  EXPECT_FALSE(inside.OnTableSizeHandle);
  EXPECT_EQ(inside.TableEdgeTarget.Kind, TableEdgeKind::None);

  // This point is outside the table, 5 pixels left and 4 above, so it is the remembered table that
  // supplies the answer. The offsets are the distances to the table's corner.
  const THitTestInfo move = HitTable({table.Left - 5, table.Top - 4}, FTable);
  EXPECT_EQ(move.TableBox, FTable);
  EXPECT_TRUE(move.OnTableMoveHandle);
  EXPECT_EQ(move.HandleDX, 5);
  EXPECT_EQ(move.HandleDY, 4);

  const THitTestInfo size = HitTable({table.Right + 3, table.Bottom + 2}, FTable);
  EXPECT_TRUE(size.OnTableSizeHandle);
  EXPECT_EQ(size.HandleDX, 3);
  EXPECT_EQ(size.HandleDY, 2);

  // 16 pixels above the table is beyond the remembered table's reach.
  EXPECT_NE(HitTable({table.Left + 40, table.Top - 16}, FTable).TableBox, FTable);
}

TEST_F(THitTestTableTest, TableEdgeMarkersAtRowBordersAndColumnEdges) {
  ASSERT_NE(FTable, nullptr);
  const TRect table = TableRect();
  const TRect cell = SecondRowFirstCell();
  ASSERT_GT(cell.Height(), 0);

  // One pixel left of the cell and one below its upper border is within reach of the border above
  // r1. The marker ends at the cell's left edge and extends 10 pixels to either side of the
  // border.
  const THitTestInfo row = HitTable({cell.Left - 1, cell.Top + 1}, FTable);
  EXPECT_EQ(row.TableEdgeTarget.Kind, TableEdgeKind::InsertRow);
  EXPECT_EQ(row.TableEdgeTarget.Row, &FTables.RowByName("r1"));
  EXPECT_EQ(row.TableEdgeTarget.Marker,
            (TRect{cell.Left - TableMarkerSize, cell.Top - 10, cell.Left, cell.Top + 10}));

  // The right edge of the first cell is the column edge at 1440 twips. The point is 1 pixel right
  // of it and 2 above the table's top.
  const THitTestInfo column = HitTable({cell.Right + 1, table.Top - 2}, FTable);
  EXPECT_EQ(column.TableEdgeTarget.Kind, TableEdgeKind::InsertColumn);
  EXPECT_EQ(column.TableEdgeTarget.ColumnEdge, 1440);

  // The marker shown keeps its target while the mouse is on it.
  TTableEdgeTarget kept = row.TableEdgeTarget;
  // The marker is moved to a place inside the table where a search finds no target. A hit there
  // can then only return the kept target itself, and 10 pixels right of the marker the result is
  // None again.
  kept.Marker = {table.Left + 30, table.Top + 2, table.Left + 50, table.Top + 22};
  EXPECT_EQ(HitTable({table.Left + 40, table.Top + 10}, FTable, &kept).TableEdgeTarget, kept);
  EXPECT_EQ(HitTable({table.Left + 60, table.Top + 10}, FTable, &kept).TableEdgeTarget.Kind, TableEdgeKind::None);
  // Not on the move handle, though.
  kept.Marker = {table.Left - 15, table.Top - 15, table.Left, table.Top};
  // The marker now covers the move handle's place and the point is on both. The handle goes first
  // and the kept target is dropped.
  const THitTestInfo move = HitTable({table.Left - 5, table.Top - 4}, FTable, &kept);
  EXPECT_TRUE(move.OnTableMoveHandle);
  EXPECT_EQ(move.TableEdgeTarget.Kind, TableEdgeKind::None);
}

}  // namespace
}  // namespace tessarin::test
