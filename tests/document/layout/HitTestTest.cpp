#include "document/layout/HitTest.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "document/layout/PageArrangement.h"
#include "document/layout/PaginationFixture.h"
#include "document/layout/TPageParams.h"
#include "document/layout/ViewMetrics.h"
#include "document/model/TDoc.h"
#include "foundation/Errors.h"

namespace tessarin::test {
namespace {

constexpr int32_t All = std::numeric_limits<int32_t>::max();

TRect R(int32_t l, int32_t t, int32_t r, int32_t b) { return {l, t, r, b}; }

// Two pages one above the other, 10 pixels apart, the first at the top of the view.
const std::vector<TRect> TwoPages = {R(30, 10, 366, 266), R(30, 276, 366, 532)};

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

TEST(HitTestGeometryTest, ResolvesAPointOnALine) {
  const struct {
    const char* name;
    int32_t x;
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
  EXPECT_EQ(ObjectHandleAt(object, {394, 19}, 6), ObjHandle::BottomRight);
  EXPECT_EQ(ObjectHandleAt(object, {394, 18}, 6), ObjHandle::MiddleRight);
}

TEST(HitTestGeometryTest, CellZonesAndBorders) {
  const TRect cell = R(100, 50, 200, 90);
  EXPECT_TRUE(InCellSelectionZone(cell, {102, 60}));
  EXPECT_TRUE(InCellSelectionZone(cell, {105, 88}));
  EXPECT_FALSE(InCellSelectionZone(cell, {106, 60}));
  EXPECT_FALSE(InCellSelectionZone(cell, {101, 60}));
  EXPECT_FALSE(InCellSelectionZone(cell, {103, 89}));
  EXPECT_TRUE(InColumnSelectionZone(cell, {150, 51}));
  EXPECT_TRUE(InColumnSelectionZone(cell, {150, 54}));
  EXPECT_FALSE(InColumnSelectionZone(cell, {150, 55}));
  EXPECT_FALSE(InColumnSelectionZone(cell, {199, 52}));

  const struct {
    TPoint point;
    bool rowEnd;
    uint8_t border;
    int32_t dx, dy;
  } cases[] = {
      {{199, 70}, false, CellBorderKind::Right, 1, 0},   {{201, 70}, false, CellBorderKind::Right, -1, 0},
      {{98, 70}, false, CellBorderKind::Left, 2, 0},     {{150, 89}, true, CellBorderKind::Bottom, 0, 1},
      {{150, 89}, false, CellBorderKind::None, 0, 0},    {{199, 51}, false, CellBorderKind::None, 0, 0},
      {{150, 70}, true, CellBorderKind::None, 0, 0},
  };
  for (const auto& c : cases) {
    int32_t dx = 0;
    int32_t dy = 0;
    EXPECT_EQ(CellBorderAt(cell, c.rowEnd, c.point, dx, dy), c.border) << c.point.X << "," << c.point.Y;
    EXPECT_EQ(dx, c.dx) << c.point.X << "," << c.point.Y;
    EXPECT_EQ(dy, c.dy) << c.point.X << "," << c.point.Y;
  }
}

// A window 400 pixels wide shows one page per row.
class TNarrowWindow final : public IDocViewHost {
public:
  explicit TNarrowWindow(TDoc& doc) : FDoc(doc) {}
  bool StateFlag(int32_t flag) const override { return FDoc.HasState(uint8_t(flag)); }
  void SetStateFlag(int32_t flag, bool on) override { FDoc.SetState(uint8_t(flag), on); }
  void PushState(int32_t flag) override { FDoc.PushState(uint8_t(flag)); }
  void PushStateOff(int32_t flag) override { FDoc.PushStateOff(uint8_t(flag)); }
  void PopState() override { FDoc.PopState(); }
  bool HasWindow() const override { return true; }
  TPixelSize ClientSize(bool) override { return {400, 300}; }
  int32_t DraftLeftMargin() const override { return 24; }
  bool WhiteSpaceHidden() const override { return false; }
  void UpdateSections() override { FDoc.UpdateSections(); }
  int32_t SectionCount() const override { return FDoc.SectionCount(); }
  TPageParams& SectionPageParams(int32_t index) override { return FDoc.Section(index).PageParams; }
  int32_t PageCount() const override { return FDoc.PageCount(); }
  int32_t CurrentPage() override { return 0; }
  int32_t CaretPage() override { return 0; }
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
  // Eight one-word lines on two pages of 336 by 256 pixels under a header; the pages stand at
  // (32, 10) and (32, 276), their text 120 pixels in from the page's left and 96 down.
  TDoc& BuildTwoPages(uint8_t viewMode = ViewModes::PrintLayout) {
    TStoryTexts stories;
    stories.Main = Lines(8);
    stories.HeadersFooters = "{<h}Head{par}{>h}";
    FDoc = FBuilder.Build(stories);
    TDoc& doc = *FDoc;
    SetPages(doc, 4);
    SetAll(doc, ParValue::WidowControl, 0);
    FBuilder.Field("h").Class = FieldClass::HeaderFooter;
    doc.Section(0).HeaderFooter[HeaderFooterSlot::OddHeader] = &FBuilder.Field("h");
    doc.View().InitViewMode(viewMode);
    doc.ResetPages();
    Paginate(doc, 0, All);
    TNarrowWindow window(doc);
    ArrangeDocPages(doc, window, {});
    return doc;
  }

  THitTestInfo Hit(TDoc& doc, TPoint point, uint8_t stories = 0) {
    THitTestRequest request;
    request.DocPoint = point;
    request.StorySet = stories;
    request.ViewHeight = 300;
    THitTestInfo info;
    HitTestDoc(doc, request, info);
    return info;
  }

  // The document point of a boundary of the main text's first line on the page.
  static TPoint TextPoint(TDoc& doc, int32_t page, int32_t line, int32_t dx) {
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
  const THitTestInfo gap = Hit(doc, {100, 273});
  EXPECT_TRUE(gap.InPageGap);
  EXPECT_EQ(gap.Pos.Par, NoHitPar);
  EXPECT_EQ(gap.Pos.Page, -1);

  const THitTestInfo margin = Hit(doc, TextPoint(doc, 0, 1, -30));
  EXPECT_TRUE(margin.InLeftMargin);
  EXPECT_FALSE(margin.InLineText);
  EXPECT_EQ(margin.Pos.Offset, 11);

  const THitTestInfo outside = Hit(doc, {5, 100});
  EXPECT_EQ(outside.Pos.Par, NoHitPar);
  EXPECT_FALSE(outside.InPageGap);
}

TEST_F(THitTestDocTest, InDraftOnlyTheHeightCounts) {
  TDoc& doc = BuildTwoPages(ViewModes::Draft);
  ASSERT_GT(doc.PageCount(), 0);
  const int32_t last = doc.PageCount() - 1;
  const TRect lastRect = doc.PageArrangement()->PageRects.back();
  const THitTestInfo beside = Hit(doc, {lastRect.Left - 30, lastRect.Top + 3});
  EXPECT_EQ(beside.Pos.Page, last);
  EXPECT_FALSE(beside.InPageGap);
  const THitTestInfo below = Hit(doc, {lastRect.Right + 50, lastRect.Bottom + 400});
  EXPECT_EQ(below.Pos.Page, last);
}

TEST_F(THitTestDocTest, WhileAHeaderIsEditedTheBodyTextGivesNoPosition) {
  TDoc& doc = BuildTwoPages();
  const TPoint body = TextPoint(doc, 0, 0, 20);
  ASSERT_NE(Hit(doc, body).Pos.Par, NoHitPar);
  doc.SetEditedHeaderFooter(&FBuilder.Field("h"), 0);
  EXPECT_EQ(Hit(doc, body).Pos.Par, NoHitPar);
  doc.SetEditedHeaderFooter(nullptr, 0);
}

TEST_F(THitTestDocTest, AStorySetLimitsTheSearchToItsStories) {
  TDoc& doc = BuildTwoPages();
  const TPoint body = TextPoint(doc, 0, 0, 20);
  // The fixture lays out no header lines, so no box of the story holds a line to take a
  // position from, although the point lies on the body text.
  const THitTestInfo header = Hit(doc, body, StorySet::HeadersFooters);
  EXPECT_EQ(header.TextBox, nullptr);
  EXPECT_EQ(header.Pos.Par, NoHitPar);
  const THitTestInfo main = Hit(doc, body, StorySet::Main);
  EXPECT_EQ(main.Pos.Par, 0);
}

}  // namespace
}  // namespace tessarin::test
