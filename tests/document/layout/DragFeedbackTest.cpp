/*
 * Checks the calculations behind mouse dragging: status texts, the frame of a picture being
 * resized, table borders that snap, and the zones that start autoscrolling. Most tests pass plain
 * values to a function and compare its result. The table border tests instead hand a
 * TTableBorderDrag to MoveTableBorder, which updates the current point and the new position in it
 * and returns whether anything moved. They need the measurement unit set in the options, because
 * the snapping grid depends on it.
 */
#include "document/layout/DragFeedback.h"

#include <gtest/gtest.h>

#include "foundation/TOptions.h"
#include "support/OptionsFixture.h"

namespace tessarin {
namespace {

// Cuts each UTF-16 unit down to a char, which keeps the text intact only for ASCII such as the
// messages compared here.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

TEST(DragFeedbackTest, StatusTextNamesMoveCopyOrInsert) {
  const struct {
    TDragStatusInput input;
    const char* text;
  } cases[] = {
      {{false, false, false, 0}, "Move to where?   Hold the Ctrl key down to copy."},
      {{false, true, false, 0}, "Copy to where?"},
      {{true, false, false, 1}, "Copy to where?"},
      {{true, true, false, 2}, "Move to where?   Hold the Ctrl key down to copy."},  // the copy key is the drop effect's
      {{true, false, true, 1}, "Insert to where?"},
  };
  // With the first flag clear, the second one chooses copy or move. With it set, the number
  // decides instead, 1 for copy and 2 for move, even against the second flag. The third flag turns
  // the question into one about inserting.
  for (const auto& c : cases) EXPECT_EQ(Narrow(DragStatusText(c.input)), c.text);
}

TEST(DragFeedbackTest, CornerKeepsProportionsByGrowingTheShortSide) {
  const TRect press{100, 100, 200, 200};  // square picture
  const double aspect = ObjectAspectRatio(1440, 1440, 100, 100);
  // The bottom-right handle dragged to a wide flat rectangle: the height follows the width.
  EXPECT_EQ(ResizeFrame(press, 8, {400, 150}, {}, true, aspect), (TRect{100, 100, 400, 400}));
  // A tall narrow one: the width follows the height; the top-left handle moves left and top.
  EXPECT_EQ(ResizeFrame(press, 1, {180, 0}, {}, true, aspect), (TRect{0, 0, 200, 200}));
  // Without the property the frame follows the mouse.
  EXPECT_EQ(ResizeFrame(press, 8, {400, 150}, {}, false, aspect), (TRect{100, 100, 400, 150}));
  // A side handle never keeps proportions.
  EXPECT_EQ(ResizeFrame(press, 5, {300, 900}, {}, true, aspect), (TRect{100, 100, 300, 200}));
  // The scaling percentages count too: 2000 at 50% is 1000 wide, as much as 1000 at 100% is high,
  // so the ratio is 1.
  EXPECT_DOUBLE_EQ(ObjectAspectRatio(2000, 1000, 50, 100), 1.0);
}

TEST(DragFeedbackTest, ResizeStopsAtTheLimits) {
  const TRect press{100, 100, 200, 200};
  // Least and greatest width, then least and greatest height. The edge opposite the handle stays
  // put: handle 4 pulled to -50 stops at 50, which is 150 left of the fixed right edge at 200.
  const TResizeLimits limits{20, 150, 30, 120};
  const struct {
    int32_t handle;
    TPoint point;
    TRect frame;
  } cases[] = {
      {5, {400, 0}, {100, 100, 250, 200}},   // right edge: at most 150 wide
      {5, {90, 0}, {100, 100, 120, 200}},    // past the left edge: at least 20 wide
      {4, {-50, 0}, {50, 100, 200, 200}},
      {2, {0, 190}, {100, 170, 200, 200}},   // top edge: at least 30 high
      {7, {0, 900}, {100, 100, 200, 220}},
      {6, {0, 900}, {50, 100, 200, 220}},    // corner: both edges
  };
  for (const auto& c : cases)
    EXPECT_EQ(ResizeFrame(press, c.handle, c.point, limits, false, 1.0), c.frame) << "handle " << c.handle;
}

TEST(DragFeedbackTest, ResizeStatusGivesPercentOfTheObject) {
  // Each percentage is the new size over the object's own: 2160 / 1440 is 150% and 720 / 1440 is
  // 50%.
  EXPECT_EQ(Narrow(ResizeStatusText(2160, 720, 1440, 1440)), "Picture size: 150% on width, 50% on height");
}

TEST(DragFeedbackTest, BorderDragPointStaysInItsRange) {
  const TRect range{10, 20, 300, 400};
  // The right and bottom edges of the range can be reached themselves: 500 becomes 400, not 399.
  EXPECT_EQ(ClampToRange({5, 500}, range), (TPoint{10, 400}));
  EXPECT_EQ(ClampToRange({50, 60}, range), (TPoint{50, 60}));
}

TEST(DragFeedbackTest, DottedLineInvertsThreePixelsInEveryEight) {
  // Offsets 0, 2 and 4 repeat every 8 pixels and stay below the length, so the last group gives 16
  // and 18 but not 20.
  EXPECT_EQ(DottedLineOffsets(19), (std::vector<int32_t>{0, 2, 4, 8, 10, 12, 16, 18}));
  EXPECT_TRUE(DottedLineOffsets(0).empty());
}

TEST(DragFeedbackTest, CellEdgeIndicesOfADraggedEdge) {
  const std::vector<int32_t> edges{1440, 2880, 4320};
  const struct {
    // The cell that ends at the edge and the cell that starts there, with -1 where there is none.
    // At 4318, two twips from the last edge, cell 2 ends and no cell follows; 2000 is near no
    // edge, so both are -1.
    int32_t x, left, right;
  } cases[] = {{0, -1, 0}, {1442, 0, 1}, {2880, 1, 2}, {4318, 2, -1}, {2000, -1, -1}};
  for (const auto& c : cases) {
    // 9 is not an expected index, so a result left unwritten shows up.
    int32_t left = 9, right = 9;
    GetCellEdgeIndices(0, edges, c.x, left, right);
    EXPECT_EQ(left, c.left) << c.x;
    EXPECT_EQ(right, c.right) << c.x;
  }
}

// Inches: the ruler grid is 1/16" (90 twips); at 96 pixels an inch a pixel is 15 twips.
class TableBorderDragTest : public test::TOptionsFixture {
protected:
  void SetUp() override {
    test::TOptionsFixture::SetUp();
    Options().General.Measurements = 1;
  }
  static TTableBorderDrag RightBorder() {
    TTableBorderDrag drag;
    drag.Kind = 2;
    drag.BorderKind = 5;
    drag.Range = {100, 0, 300, 1000};
    drag.Start = drag.Current = {200, 50};
    drag.BorderX = 1500;  // 100 pixels from the row's origin
    return drag;
  }
};

TEST_F(TableBorderDragTest, BorderStopsAtItsRangeAndSnapsUnlessAltIsHeld) {
  TTableBorderDrag drag = RightBorder();
  EXPECT_TRUE(MoveTableBorder(drag, {500, 50}, true, 96, 96, {}));
  EXPECT_EQ(drag.Current.X, 300);
  // The mouse is held at 300, which is 100 pixels from the start, or 1500 twips on top of the
  // border's 1500.
  EXPECT_EQ(drag.NewX, 1500 + 1500);
  drag = RightBorder();
  MoveTableBorder(drag, {203, 50}, true, 96, 96, {});
  EXPECT_EQ(drag.NewX, 1545);  // free with Alt
  drag = RightBorder();
  MoveTableBorder(drag, {203, 50}, false, 96, 96, {});
  // Three pixels make 1545 twips, and the nearest multiple of 90 is 1530, or 1.0625 inches. Kept
  // as 1.06 inches, that is 1526 twips, almost 102 pixels from the origin at 100.
  EXPECT_EQ(drag.NewX, 1526);  // the nearest 1/16", kept in hundredths of an inch
  EXPECT_EQ(drag.Current.X, 202);
  drag = RightBorder();
  const int32_t edges[] = {1560};
  MoveTableBorder(drag, {203, 50}, false, 96, 96, edges);
  // The edge at 1560 is 15 twips from the mouse's 1545, as far as the grid line at 1530, and the
  // edge wins.
  EXPECT_EQ(drag.NewX, 1560);  // another row's edge catches it
  EXPECT_EQ(drag.Current.X, 204);
  EXPECT_FALSE(MoveTableBorder(drag, {204, 50}, false, 96, 96, edges));
}

TEST_F(TableBorderDragTest, BottomBorderBackAtTheRowHeightReturnsToTheStart) {
  TTableBorderDrag drag;
  drag.Kind = 2;
  drag.BorderKind = 7;
  drag.Range = {0, 0, 1000, 1000};
  drag.RowTop = 100;
  drag.RowHeight = 600;  // 40 pixels
  drag.Start = drag.Current = {50, 141};
  EXPECT_TRUE(MoveTableBorder(drag, {50, 170}, false, 96, 96, {}));
  EXPECT_EQ(drag.NewY, 1080);
  EXPECT_EQ(drag.Current.Y, 172);
  EXPECT_TRUE(MoveTableBorder(drag, {50, 142}, false, 96, 96, {}));
  // 600 is not a multiple of 90, so the grid alone could not bring the old height back. The point
  // returns to the start at 141 too, although 40 pixels below the row top would be 140.
  EXPECT_EQ(drag.NewY, 600);
  EXPECT_EQ(drag.Current.Y, 141);
}

TEST(DragFeedbackTest, AutoscrollZoneDependsOnWhatIsDragged) {
  const TRect ruler{24, 0, 824, 24};
  const TRect text{24, 24, 824, 624};
  const struct {
    TPoint point;
    TDragSource source;
    bool outside;
  } cases[] = {
      {{30, 300}, TDragSource::Document, true},   {{40, 300}, TDragSource::Document, false},
      {{400, 27}, TDragSource::Document, true},   {{400, 620}, TDragSource::Document, true},
      {{30, 300}, TDragSource::HorizontalRuler, false}, {{830, 10}, TDragSource::HorizontalRuler, true},
      {{10, 300}, TDragSource::VerticalRuler, false},   {{10, 630}, TDragSource::VerticalRuler, true},
  };
  const TRect vertical{0, 24, 24, 624};
  // In the text, being close to an edge is enough: 6 pixels inside the left edge counts as
  // outside, 16 pixels does not. A ruler drag looks only along its ruler, so a point far below the
  // horizontal ruler is still inside while its x is.
  for (const auto& c : cases)
    EXPECT_EQ(OutsideScrollFreeZone(c.point, c.source, c.source == TDragSource::VerticalRuler ? vertical : ruler, text),
              c.outside)
        << c.point.X << "," << c.point.Y;
}

}  // namespace
}  // namespace tessarin
