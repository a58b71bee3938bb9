// Dragging ruler markers: the limits and snapping of each kind of value, then drags on the
// ruler of a real document window, each applied as one undoable step.
#include "ui/docwindow/RulerDrag.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <utility>
#include <vector>

#include "controls/MessageBoxes.h"
#include "document/model/DocServices.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TDocView.h"
#include "document/model/TSection.h"
#include "document/model/TPar.h"
#include "foundation/TOptions.h"
#include "foundation/TTabManager.h"
#include "ui/docwindow/DocWindowTestFixture.h"
#include "ui/docwindow/Ruler.h"
#include "ui/docwindow/TDocForm.h"

namespace tessarin::test {
namespace {

// A grid of 100 twips that catches the mark within 96 twips, like the ruler's.
int32_t Grid(int32_t position, int32_t mark) {
  if (mark != UndefValue && std::abs(position - mark) < 96) return mark;
  return (position >= 0 ? position + 50 : position - 50) / 100 * 100;
}
int32_t Free(int32_t position, int32_t) { return position; }

TPageParams Letter() {
  TPageParams page;
  page.PageWidth = 12240;
  page.PageHeight = 15840;
  page.LeftMargin = page.RightMargin = 1440;
  page.TopMargin = page.BottomMargin = 1440;
  page.HeaderDistance = page.FooterDistance = 720;
  return page;
}

TEST(RulerDragTest, MarginsStopWhereTheTextWouldGetTooNarrow) {
  const TPageParams page = Letter();
  const struct {
    int32_t margin, distance, expected;
  } cases[] = {
      {RulerMargin::Left, 2000, 2000},
      {RulerMargin::Left, 20000, 12240 - 1440 - 180},
      {RulerMargin::Right, 20000, 12240 - 1440 - 180},
      {RulerMargin::Top, 20000, 15840 - 1440 - 180},
      {RulerMargin::Bottom, 20000, 15840 - 1440 - 180},
      {RulerMargin::Header, 20000, 15840 * 2 / 5},
      {RulerMargin::Footer, 7000, 15840 * 2 / 5},
      {RulerMargin::Left, -5, 0},  // dragged beyond the page edge
  };
  for (const auto& c : cases)
    EXPECT_EQ(DragMarginTo(c.margin, 0, 0, c.distance, page, Free), c.expected) << "margin " << c.margin;
  // With a correction the value follows the change of the distance since the press.
  EXPECT_EQ(DragMarginTo(RulerMargin::Left, 1440, 1450, 1950, page, Free), 1940);
  EXPECT_EQ(DragMarginTo(RulerMargin::Left, 1440, 1450, 1950, page, Grid), 1900);
}

TEST(RulerDragTest, MirroredMarginsStoreTheOutsideMarginOnEvenPages) {
  TPageParams page = Letter();
  page.MirrorMargins = 1;
  EXPECT_EQ(StoredMargin(RulerMargin::Left, page, 0), RulerMargin::Left);
  EXPECT_EQ(StoredMargin(RulerMargin::Left, page, 1), RulerMargin::Right);
  EXPECT_EQ(StoredMargin(RulerMargin::Right, page, 1), RulerMargin::Left);
  EXPECT_EQ(StoredMargin(RulerMargin::Top, page, 1), RulerMargin::Top);
  page.MirrorMargins = 0;
  EXPECT_EQ(StoredMargin(RulerMargin::Left, page, 1), RulerMargin::Left);
}

TEST(RulerDragTest, IndentMarkersMoveTheirOwnValues) {
  const TIndents start{360, 720, 0};  // first line at 1080
  const struct {
    int32_t marker, pos;
    TIndents expected;
  } cases[] = {
      {0, 1440, {720, 720, 0}},         // first line alone
      {1, 1440, {-360, 1440, 0}},       // triangle: the first line stays at 1080
      {2, 1440, {360, 1440, 0}},        // box: both move
      {3, 500, {360, 720, 500}},        // right, from the column's right end
      {0, -5000, {-1440 - 720, 720, 0}},  // the first line stops at the page edge
      {1, 20000, {-8280, 9360, 0}},     // the left indent stops at the column width
      {3, -3000, {360, 720, -1440}},    // into the right margin up to the page edge
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DragIndentTo(c.marker, start, c.pos, 1440, 1440, 9360, Free), c.expected)
        << "marker " << c.marker << " at " << c.pos;
  }
  // Alt (no snapping) keeps the odd position; the grid rounds it.
  EXPECT_EQ(DragIndentTo(2, start, 1437, 1440, 1440, 9360, Free).Left, 1437);
  EXPECT_EQ(DragIndentTo(2, start, 1437, 1440, 1440, 9360, Grid).Left, 1400);
}

TEST(RulerDragTest, TabStopsAddMoveAndLeave) {
  const std::vector<int32_t> tabs{PackTabStop(720, 0, 0), PackTabStop(2880, 2, 1)};
  bool full = false;
  const auto added = TabsWithClickedStop(tabs, 1440, 1, 9360, full);
  ASSERT_TRUE(added);
  EXPECT_EQ(*added, (std::vector<int32_t>{PackTabStop(720, 0, 0), PackTabStop(1440, 1, 0), PackTabStop(2880, 2, 1)}));
  for (const int32_t pos : {0, -100, 9361, 720}) EXPECT_FALSE(TabsWithClickedStop(tabs, pos, 0, 9360, full)) << pos;
  EXPECT_FALSE(full);

  std::vector<int32_t> fifty;
  for (int32_t i = 1; i <= MaxTabStops; ++i) fifty.push_back(PackTabStop(i * 100, 0, 0));
  EXPECT_FALSE(TabsWithClickedStop(fifty, 6000, 0, 9360, full));
  EXPECT_TRUE(full);
  EXPECT_EQ(TooManyTabsWarning(), u"The Number of Tab Positions in a Tab Table cannot exceed 50.");

  // Dragged right past the other stop: the kind and leader go with it, the table is sorted.
  TTabDrag drag = DragTabTo(tabs, 0, {720, false}, 4000, true, Free);
  EXPECT_EQ(drag.Position, 4000);
  EXPECT_EQ(*TabsAfterDrag(tabs, 0, drag), (std::vector<int32_t>{PackTabStop(2880, 2, 1), PackTabStop(4000, 0, 0)}));
  // Onto the other stop's place: it stays where it was last free.
  drag = DragTabTo(tabs, 0, {2000, false}, 2880, true, Free);
  EXPECT_EQ(drag.Position, 2000);
  EXPECT_FALSE(drag.Remove);
  // Off the ruler, or to 0 and before: removed on release.
  drag = DragTabTo(tabs, 1, {2880, false}, 3000, false, Free);
  EXPECT_TRUE(drag.Remove);
  EXPECT_EQ(*TabsAfterDrag(tabs, 1, drag), (std::vector<int32_t>{PackTabStop(720, 0, 0)}));
  EXPECT_TRUE(DragTabTo(tabs, 0, {720, false}, -40, true, Free).Remove);
  // Released where it started: nothing to apply.
  EXPECT_FALSE(TabsAfterDrag(tabs, 0, {720, false}));
}

TEST(RulerDragTest, TheSelectorCyclesThroughFiveKinds) {
  int32_t kind = 0;
  std::vector<int32_t> seen;
  for (int32_t i = 0; i < 5; ++i) seen.push_back(kind = NextTabKindAfter(kind));
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 4, 0}));
}

TEST(RulerDragTest, ColumnsKeepTheirLimits) {
  const TColumnPair start{0, 3000, 720, 5000};
  // The left edge of the second column: the gap grows, the second column's right edge stays.
  EXPECT_EQ(DragColumnEdgeTo(start, false, 4000, Free), (TColumnPair{0, 3000, 1000, 4720}));
  // The gap is at most four fifths of the gap and the column it eats into.
  EXPECT_EQ(DragColumnEdgeTo(start, false, 20000, Free).Gap, (720 + 5000) * 4 / 5);
  EXPECT_EQ(DragColumnEdgeTo(start, false, 0, Free).Gap, 0);
  // The right edge of the first column: its left edge stays.
  EXPECT_EQ(DragColumnEdgeTo(start, true, 2500, Free), (TColumnPair{0, 2500, 1220, 5000}));

  // The grip moves the gap: each column keeps 720 twips, the gap its width.
  EXPECT_EQ(DragColumnGapTo(start, 4360, Free), (TColumnPair{0, 4000, 720, 4000}));
  EXPECT_EQ(DragColumnGapTo(start, 100, Free).Width, 720);
  EXPECT_EQ(DragColumnGapTo(start, 100000, Free).NextWidth, 720);
  // A column that was narrower than 720 may stay so.
  const TColumnPair narrow{0, 500, 200, 5000};
  EXPECT_EQ(DragColumnGapTo(narrow, 0, Free).Width, 500);

  // Equal columns: the gap is a multiple of the step that puts the edge nearest the mouse.
  // Two columns over 9000 twips: the right edge of the first lies at (9000 - g) / 2.
  EXPECT_EQ(SnapEqualColumnGap(2, 0, true, 9000, 4000, 90), 990);
  EXPECT_EQ(SnapEqualColumnGap(2, 0, false, 9000, 4500, 90), 0);
}

// A real window: drags applied to the document through its ruler.
class RulerWindowDragTest : public TDocWindowTest {
protected:
  void SetUp() override {
    TDocWindowTest::SetUp();
    Options().General.Measurements = 1;  // inches
  }
  TRuler& HorizontalRuler() { return *qobject_cast<TRuler*>(DocFormOf(*FDoc)->Ruler()); }
};

// Notes, at each refresh request of an edit, whether the document counted a mouse operation.
class TOperationWitness final : public IDocManagement {
public:
  explicit TOperationWitness(TDoc& doc) : FDoc(doc), FPrevious(DocServices().Management) {
    DocServices().Management = this;
  }
  TOperationWitness(const TOperationWitness&) = delete;
  TOperationWitness& operator=(const TOperationWitness&) = delete;
  ~TOperationWitness() override { DocServices().Management = FPrevious; }
  TDoc* ActiveDoc() override { return FPrevious ? FPrevious->ActiveDoc() : &FDoc; }
  void ClearActiveDoc() override {}
  bool IsShuttingDown() override { return false; }
  bool IsDocOpen(const std::filesystem::path&) override { return false; }
  bool IsInTemplatesFolder(const std::filesystem::path&) override { return false; }
  void RequestRefresh() override { Seen.push_back(FDoc.IsMouseOperationActive()); }
  std::vector<bool> Seen;

private:
  TDoc& FDoc;
  IDocManagement* FPrevious;
};

TEST_F(RulerWindowDragTest, DraggingTheLeftIndentTriangleKeepsTheFirstLineAndIsOneStep) {
  Open("\\li720\\fi360 Alpha beta gamma.\\par");
  TRuler& ruler = HorizontalRuler();
  ruler.Refresh();
  const TRulerModel& model = ruler.Model();
  const int32_t leftX = RulerIndentX(model, ruler.Geometry(), 720);
  const QPoint press(leftX, ruler.Geometry().Band.Top + RulerMetrics().IndentTriangle + 1);
  ASSERT_EQ(ruler.HitTest(press).Part, TRulerPart::LeftIndent);
  EXPECT_FALSE(FDoc->IsMouseOperationActive());
  ruler.DragPress(press, false);
  EXPECT_EQ(ruler.DragKind(), RulerDragKind::Indent);
  EXPECT_TRUE(FDoc->IsMouseOperationActive()) << "a held marker is a mouse operation";
  // One inch further right, with Alt so that the pixel position is taken as it is.
  ruler.DragMove(press + QPoint(RulerTwipsToPixels(1440, model.ZoomedPpiX), 0), true);
  EXPECT_FALSE(ruler.DragValueText().isEmpty());
  EXPECT_EQ(ruler.DragLinePositions().size(), 1u);
  {
    TOperationWitness witness(*FDoc);
    ruler.DragRelease();
    ASSERT_FALSE(witness.Seen.empty());
    EXPECT_TRUE(witness.Seen.front()) << "the indent change is made as the mouse's edit";
  }
  EXPECT_FALSE(FDoc->IsMouseOperationActive());
  EXPECT_EQ(ruler.DragKind(), RulerDragKind::None);
  EXPECT_TRUE(ruler.DragLinePositions().empty());
  const TParFormat& format = FDoc->Par(0).Format();
  EXPECT_NEAR(format[ParValue::LeftIndent], 2160, 15);
  EXPECT_EQ(format[ParValue::LeftIndent] + format[ParValue::FirstIndent], 1080);
  FDoc->Undo(true);
  EXPECT_EQ(FDoc->Par(0).Format()[ParValue::LeftIndent], 720);
  EXPECT_FALSE(FDoc->CanUndo());
}

// A marker held beyond the ruler's end scrolls the view that way, faster while the mouse stays
// there, and the marker goes on following the mouse over the moved page; back over the ruler
// the scrolling stops.
TEST_F(RulerWindowDragTest, AMarkerDraggedPastTheRulersEndScrollsTheView) {
  Open("\\li720\\fi360 Alpha beta gamma.\\par");
  TDocForm& form = *DocFormOf(*FDoc);
  FDoc->View().SetZoomState({300, ZoomModes::Percent});
  FDoc->View().SetZoom(FDoc->ViewHost(), 300);
  QApplication::processEvents();
  TRuler& ruler = HorizontalRuler();
  ruler.Refresh();
  const int32_t leftX = RulerIndentX(ruler.Model(), ruler.Geometry(), 720);
  const QPoint press(leftX, ruler.Geometry().Band.Top + RulerMetrics().IndentTriangle + 1);
  ASSERT_EQ(ruler.HitTest(press).Part, TRulerPart::LeftIndent);
  ruler.DragPress(press, false);
  const QPoint beyond(ruler.width() + 30, press.y());
  QMouseEvent move(QEvent::MouseMove, QPointF(beyond), ruler.mapToGlobal(QPointF(beyond)), Qt::NoButton,
                   Qt::LeftButton, Qt::AltModifier);
  QApplication::sendEvent(&ruler, &move);
  ASSERT_TRUE(form.AutoScrolling());
  const int32_t atEdge = ruler.Model().Format[ParValue::LeftIndent];
  std::vector<int32_t> origins{FDoc->View().ScrollOrigin().X};
  for (int32_t tick = 0; tick < 3; ++tick) {
    form.AutoScrollTick();
    origins.push_back(FDoc->View().ScrollOrigin().X);
  }
  EXPECT_GT(origins[1], origins[0]);
  EXPECT_GT(origins[3] - origins[2], origins[1] - origins[0]) << "the steps grow";
  EXPECT_EQ(FDoc->View().ScrollOrigin().Y, 0);
  EXPECT_GT(ruler.Model().Format[ParValue::LeftIndent], atEdge) << "the marker moved on with the page";
  QMouseEvent back(QEvent::MouseMove, QPointF(press), ruler.mapToGlobal(QPointF(press)), Qt::NoButton,
                   Qt::LeftButton, Qt::AltModifier);
  QApplication::sendEvent(&ruler, &back);
  EXPECT_FALSE(form.AutoScrolling());
  ruler.CancelDrag();
  EXPECT_EQ(FDoc->Par(0).Format()[ParValue::LeftIndent], 720);
}

// Painting goes on during a drag (the spell check behind the typing repaints): the markers stay
// where the mouse put them until the release.
TEST_F(RulerWindowDragTest, ARefreshDuringADragLeavesTheDraggedMarkersWhereTheyAre) {
  Open("\\li720\\fi360 Alpha beta gamma.\\par");
  TRuler& ruler = HorizontalRuler();
  ruler.Refresh();
  const int32_t leftX = RulerIndentX(ruler.Model(), ruler.Geometry(), 720);
  const QPoint press(leftX, ruler.Geometry().Band.Top + RulerMetrics().IndentTriangle + 1);
  ASSERT_EQ(ruler.HitTest(press).Part, TRulerPart::LeftIndent);
  ruler.DragPress(press, false);
  ruler.DragMove(press + QPoint(RulerTwipsToPixels(1440, ruler.Model().ZoomedPpiX), 0), true);
  const int32_t dragged = ruler.Model().Format[ParValue::LeftIndent];
  ASSERT_GT(dragged, 1440);
  ruler.Refresh();
  EXPECT_EQ(ruler.Model().Format[ParValue::LeftIndent], dragged);
  ruler.DragRelease();
  EXPECT_EQ(ruler.Model().Format[ParValue::LeftIndent], FDoc->Par(0).Format()[ParValue::LeftIndent]);
  EXPECT_NEAR(FDoc->Par(0).Format()[ParValue::LeftIndent], dragged, 15);
}

TEST_F(RulerWindowDragTest, WithoutASelectionTheCaretsParagraphTakesTheIndent) {
  Options().General.Measurements = 0;  // centimetres
  Open("Alpha.\\par Second paragraph.\\par");
  CaretAt(1, 2);
  TRuler& ruler = HorizontalRuler();
  ruler.Refresh();
  const int32_t leftX = RulerIndentX(ruler.Model(), ruler.Geometry(), 0);
  const QPoint press(leftX, ruler.Geometry().Band.Top + RulerMetrics().IndentBox + RulerMetrics().IndentTriangle);
  ASSERT_EQ(ruler.HitTest(press).Part, TRulerPart::LeftIndentBox);
  ruler.DragPress(press, false);
  ruler.DragMove(press + QPoint(96, 0), false);  // an inch, snapped to 2.5 cm
  ruler.DragRelease();
  EXPECT_EQ(FDoc->Par(1).Format()[ParValue::LeftIndent], 1417);
  EXPECT_EQ(FDoc->Par(1).Format()[ParValue::FirstIndent], 0);
  EXPECT_EQ(FDoc->Par(0).Format()[ParValue::LeftIndent], 0);
}

TEST_F(RulerWindowDragTest, ClickingAddsATabAndDraggingItOffRemovesIt) {
  Open("Alpha\\tbeta.\\par");
  TRuler& ruler = HorizontalRuler();
  ruler.Refresh();
  const TRulerGeometry& g = ruler.Geometry();
  const int32_t x = RulerIndentX(ruler.Model(), g, 1440);
  ruler.DragPress(QPoint(x, g.Band.Top + 2), false);
  ASSERT_EQ(ruler.Model().Tabs.size(), 1u);
  EXPECT_EQ(TabPosition(ruler.Model().Tabs[0]), 1440);
  EXPECT_EQ(ruler.DragKind(), RulerDragKind::None);

  const QPoint onTab(x, g.Band.Bottom - 2);
  ASSERT_EQ(ruler.HitTest(onTab).Part, TRulerPart::TabStop);
  ruler.DragPress(onTab, false);
  ruler.DragMove(QPoint(x, 200), false);  // far below the ruler
  EXPECT_TRUE(ruler.DragValueText().isEmpty());
  ruler.DragRelease();
  EXPECT_TRUE(ruler.Model().Tabs.empty());
  FDoc->Undo(true);  // the removal
  FDoc->Undo(true);  // the click
  EXPECT_FALSE(FDoc->CanUndo());
}

TEST_F(RulerWindowDragTest, DraggingTheLeftMarginChangesTheSectionAndStopsAtItsLimit) {
  Open("\\li1440 Alpha beta.\\par");  // the indent markers stand away from the margin's edge
  TRuler& ruler = HorizontalRuler();
  ruler.Refresh();
  const TRulerGeometry& g = ruler.Geometry();
  const int32_t before = ruler.Model().Page.LeftMargin;
  const QPoint edge(g.TextStart - 1, g.Band.Top + 2);
  ASSERT_EQ(ruler.HitTest(edge).Part, TRulerPart::LeftMarginEdge);
  ruler.DragPress(edge, false);
  ruler.DragMove(QPoint(5000, edge.y()), false);
  ruler.DragRelease();
  const TPageParams& page = FDoc->SectionOfPar(0).PageParams;
  EXPECT_EQ(page.LeftMargin, page.PageWidth - page.RightMargin - 180);
  FDoc->Undo(true);
  EXPECT_EQ(FDoc->SectionOfPar(0).PageParams.LeftMargin, before);
}

TEST_F(RulerWindowDragTest, TheFiftyFirstTabIsRefused) {
  std::string body;
  for (int32_t i = 1; i <= 50; ++i) body += "\\tx" + std::to_string(i * 20);
  Open(body + " Alpha.\\par");
  TRuler& ruler = HorizontalRuler();
  ruler.Refresh();
  ASSERT_EQ(ruler.Model().Tabs.size(), 50u);
  TSuppressMessages quiet;  // the warning's text is checked above
  const TRulerGeometry& g = ruler.Geometry();
  ruler.DragPress(QPoint(RulerIndentX(ruler.Model(), g, 5000), g.Band.Top + 2), false);
  EXPECT_EQ(ruler.Model().Tabs.size(), 50u);
  EXPECT_FALSE(FDoc->CanUndo());
}

TEST_F(RulerWindowDragTest, ADoubleClickOnATabStopOpensTheTabsDialogOnThatStop) {
  Open("\\tx1440\\tx2880 Alpha\\tbeta\\tgamma.\\par");
  std::vector<std::pair<int32_t, int32_t>> runs;
  DocFormEnvironment().ExecuteWithParam = [&runs](int32_t command, int32_t param) { runs.emplace_back(command, param); };
  TRuler& ruler = HorizontalRuler();
  ruler.Refresh();
  const TRulerGeometry& g = ruler.Geometry();
  ASSERT_EQ(ruler.Model().Tabs.size(), 2u);
  const QPoint onTab(RulerIndentX(ruler.Model(), g, 2880), g.Band.Bottom - 2);
  ASSERT_EQ(ruler.HitTest(onTab).Part, TRulerPart::TabStop);
  ruler.DoubleClickAt(onTab);
  const QPoint text(RulerIndentX(ruler.Model(), g, 5000), g.Band.Top + 2);
  ASSERT_EQ(ruler.HitTest(text).Part, TRulerPart::TextPart);
  ruler.DoubleClickAt(text);
  EXPECT_EQ(runs, (std::vector<std::pair<int32_t, int32_t>>{{209100, 1}, {209100, UndefValue}}));
}

TEST_F(RulerWindowDragTest, AColumnDragGoesToEverySelectedSectionOnlyWhenTheyHaveItsColumnCount) {
  const struct {
    const char* name;
    int32_t firstColumns;
    bool firstChanges;
  } cases[] = {{"the same count", 3, true}, {"different counts", 2, false}};
  for (const auto& c : cases) {
    Open("\\sectd\\cols" + std::to_string(c.firstColumns) + " Alpha.\\par Beta.\\sect\\sectd\\cols3 Gamma.\\par Delta.\\par");
    ASSERT_EQ(FDoc->SectionCount(), 2) << c.name;
    const int32_t last = FDoc->StoryLastPar(Story::Main);
    SetSelection(*FDoc, 0, 0, 0, FDoc->Par(last).Length() - 1, last);
    FDoc->Caret() = FDoc->Selection().GetRange(0).Finish;
    ASSERT_EQ(&FDoc->SectionOfPar(FDoc->Caret().Par), &FDoc->Section(1)) << c.name;
    const TColumnSettings first = FDoc->Section(0).Format;
    const TColumnSettings second = FDoc->Section(1).Format;
    TRuler& ruler = HorizontalRuler();
    ruler.Refresh();
    const TRulerGeometry& g = ruler.Geometry();
    ASSERT_FALSE(g.ColumnGaps.empty()) << c.name;
    const TRect gap = g.ColumnGaps[0].Rect;
    const QPoint press(gap.Right, (gap.Top + gap.Bottom) / 2);  // the first gap's right edge
    ASSERT_EQ(ruler.HitTest(press).Part, TRulerPart::ColumnGapRight) << c.name;
    ruler.DragPress(press, false);
    ASSERT_NE(ruler.DragKind(), RulerDragKind::None) << c.name;
    ruler.DragMove(press + QPoint(30, 0), true);
    ruler.DragRelease();
    EXPECT_FALSE(FDoc->Section(1).Format == second) << c.name << ": the caret's section";
    EXPECT_EQ(!(FDoc->Section(0).Format == first), c.firstChanges) << c.name;
    EXPECT_EQ(FDoc->Section(0).Format.ColumnCount, c.firstColumns) << c.name;
    FDoc->Undo(true);
    EXPECT_TRUE(FDoc->Section(0).Format == first) << c.name;
    EXPECT_TRUE(FDoc->Section(1).Format == second) << c.name;
    EXPECT_FALSE(FDoc->CanUndo()) << c.name;
  }
}

}  // namespace
}  // namespace tessarin::test
