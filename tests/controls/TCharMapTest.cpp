#include "controls/TCharMap.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <numeric>

namespace tessarin::test {
namespace {

TEST(CharSubsets, RangeBoundariesAndGapsGoWhereTheTableSays) {
  struct Case {
    int32_t code;
    const char* subset;
  } cases[] = {
      {0x1F, "Specials"},  // below the first range
      {0x20, "Basic Latin"},
      {0x7F, "Basic Latin"},
      {0x80, "Latin-1"},
      {0x07BF, "Thaana"},
      {0x07C0, "Specials"},  // the gap before Devanagari
      {0x0900, "Devanagari"},
      {0x0500, "Cyrillic Supplementary"},
      {0xFFEF, "Halfwidth and Fullwidth Forms"},
      {0xFFF0, "Specials"},  // no row for the last block
  };
  for (const Case& c : cases) {
    const std::vector<TCharSubset> items = CharSubsets({c.code});
    ASSERT_EQ(items.size(), 1u) << c.code;
    EXPECT_EQ(items[0].Name, c.subset) << std::hex << c.code;
    EXPECT_EQ(items[0].Row, CharSubsetRow(c.code));
  }
}

TEST(CharSubsets, OneItemPerRunAndSpecialsLast) {
  const std::vector<TCharSubset> items = CharSubsets({0x1F, 0x41, 0x42, 0xE9, 0x07C0, 0x0391, 0xFFF5});
  std::vector<std::string> names;
  for (const TCharSubset& item : items) names.push_back(item.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"Basic Latin", "Latin-1", "Greek and Coptic", "Specials"}));
  EXPECT_EQ(items.back().Row, NoCharCell);
  EXPECT_TRUE(CharSubsets({}).empty());
}

class CharMapTest : public ::testing::Test {
protected:
  CharMapTest() {
    std::vector<int32_t> codes(200);
    std::iota(codes.begin(), codes.end(), 0x100);  // 12 full rows and 8 codes on the 13th
    Grid.SetCodes(codes);
    Grid.SelectChar(0x100, {}, NoCharCell, false);
  }
  void Key(int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&Grid, &event);
  }
  void Wheel(int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWheelEvent event(QPointF(10, 10), Grid.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Grid, &event);
  }
  TCharMap Grid;
};

TEST_F(CharMapTest, SelectingScrollsTheCharacterIntoView) {
  EXPECT_EQ(Grid.RowCount(), 13);
  Grid.SelectChar(0x100 + 100, {}, NoCharCell, false);  // row 6
  EXPECT_EQ(Grid.CurrentIndex(), 100);
  EXPECT_EQ(Grid.TopRow(), 2);
  // A scroll hint below the view brings its row to the bottom, the character staying in view.
  Grid.SelectChar(0x100 + 100, {}, 16 * 9, false);
  EXPECT_EQ(Grid.TopRow(), 5);
  // A code the grid lacks selects the first one.
  Grid.SelectChar(0x41, {}, NoCharCell, false);
  EXPECT_EQ(Grid.CurrentCode(), 0x100);
  EXPECT_EQ(Grid.TopRow(), 0);
}

TEST_F(CharMapTest, KeysMoveByCellRowAndPage) {
  struct Step {
    int key;
    int32_t index, top;
  } steps[] = {
      {Qt::Key_Left, 0, 0},         // stays at the first
      {Qt::Key_Right, 1, 0},
      {Qt::Key_Down, 17, 0},
      {Qt::Key_PageDown, 64, 4},    // first cell of the row a page on, which becomes the top row
      {Qt::Key_PageDown, 128, 8},   // the last page
      {Qt::Key_PageDown, 128, 8},   // nothing further
      {Qt::Key_End, 199, 8},
      {Qt::Key_Up, 183, 8},
      {Qt::Key_Down, 199, 8},       // from the row above the short last row to the last code
      {Qt::Key_PageUp, 64, 4},
      {Qt::Key_PageUp, 0, 0},
      {Qt::Key_PageUp, 0, 0},
      {Qt::Key_Home, 0, 0},
  };
  for (const Step& step : steps) {
    Key(step.key);
    EXPECT_EQ(Grid.CurrentIndex(), step.index) << step.key;
    EXPECT_EQ(Grid.TopRow(), step.top) << step.key;
    EXPECT_EQ(Grid.CurrentCode(), 0x100 + step.index);
  }
  EXPECT_TRUE(Grid.PreviewShown());
}

TEST_F(CharMapTest, WheelScrollsByLinesOrPages) {
  const int32_t lines = QApplication::wheelScrollLines();
  Wheel(-120);
  const int32_t byLines = lines >= 4 || lines < 0 ? 4 : lines;
  EXPECT_EQ(Grid.TopRow(), byLines);
  Wheel(120);
  EXPECT_EQ(Grid.TopRow(), 0);
  // Shift turns pages (the page less one row); a part of a step counts as a whole one.
  Wheel(-30, Qt::ShiftModifier);
  EXPECT_EQ(Grid.TopRow(), 4);
  Wheel(-240, Qt::ShiftModifier);
  EXPECT_EQ(Grid.TopRow(), 8);  // no further than the last page
  // Scrolling leaves the current character alone.
  EXPECT_EQ(Grid.CurrentIndex(), 0);
}

// Holding the button past the bottom edge keeps scrolling a row a tick without moving the mouse;
// within the grid, or with the button up, the ticks do nothing.
TEST_F(CharMapTest, AHeldButtonPastAnEdgeScrollsOnEachTick) {
  const auto press = [&](QEvent::Type type, QPoint at) {
    QMouseEvent event(type, QPointF(at), Grid.mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Grid, &event);
  };
  const QPoint inside(Grid.CellWidth() + 2, 2), below(Grid.CellWidth() + 2, Grid.height() + 5);
  press(QEvent::MouseButtonPress, inside);
  ASSERT_EQ(Grid.CurrentIndex(), 1);
  Grid.AutoScrollAt(inside);
  EXPECT_EQ(Grid.CurrentIndex(), 1) << "inside the grid";
  press(QEvent::MouseMove, below);
  const int32_t atEdge = Grid.CurrentIndex();
  for (int32_t tick = 1; tick <= 3; ++tick) {
    Grid.AutoScrollAt(below);
    EXPECT_EQ(Grid.CurrentIndex(), atEdge + 16 * tick) << "tick " << tick;
  }
  press(QEvent::MouseButtonRelease, below);
  const int32_t released = Grid.CurrentIndex();
  Grid.AutoScrollAt(below);
  EXPECT_EQ(Grid.CurrentIndex(), released) << "the button is up";
}

TEST_F(CharMapTest, CellAtFindsTheNearestCellPastTheLastCode) {
  Grid.SelectChar(0x100 + 199, {}, NoCharCell, false);  // top row 8: the last row is the view's fifth
  const int32_t w = Grid.CellWidth(), h = Grid.CellHeight();
  EXPECT_EQ(Grid.CellAt(QPoint(w * 3 + 2, h * 4 + 2), false), 16 * 12 + 3);
  EXPECT_EQ(Grid.CellAt(QPoint(w * 12 + 2, h * 4 + 2), false), NoCharCell);
  // The cell above is one step away, the last code five.
  EXPECT_EQ(Grid.CellAt(QPoint(w * 12 + 2, h * 4 + 2), true), 16 * 11 + 12);
  // Points outside are clamped into the grid.
  EXPECT_EQ(Grid.CellAt(QPoint(-50, -50), false), 16 * 8);
}

TEST(CharMapFavorites, SameCodeInTwoFontsAreTwoCells) {
  TCharMap grid;
  grid.SetMultiFont(true);
  grid.SetVisibleRows(1);
  grid.SetCodes({0x41, 0x41, 0x42}, {"Serif", "Sans", "Serif"});
  grid.SelectChar(0x41, "Sans", NoCharCell, false);
  EXPECT_EQ(grid.CurrentIndex(), 1);
  grid.SelectChar(0x41, "Serif", NoCharCell, false);
  EXPECT_EQ(grid.CurrentIndex(), 0);
  EXPECT_EQ(grid.CurrentFontName(), "Serif");
  EXPECT_EQ(grid.RowCount(), 1);
}

}  // namespace
}  // namespace tessarin::test
