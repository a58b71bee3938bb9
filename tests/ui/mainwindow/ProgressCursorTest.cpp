#include "ui/mainwindow/ProgressCursor.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QWidget>

#include <limits>

namespace tessarin {

namespace {

class TMoveCounter final : public QWidget {
public:
  int32_t Moves = 0;
  QPoint LastPos;

protected:
  void mouseMoveEvent(QMouseEvent* event) override {
    ++Moves;
    LastPos = event->position().toPoint();
  }
};

class TOneDocumentWindow final : public IDocumentWindowsAt {
public:
  QWidget* DocumentWindowAt(QPoint) override { return Window; }
  QWidget* Window = nullptr;
};

TEST(ProgressCursorTest, TheDocumentWindowGetsItsCursorBackOnceTheUserIsIdle) {
  TMoveCounter window;
  window.setGeometry(100, 100, 400, 300);
  window.setMouseTracking(true);  // as a document window, which sets its cursor as the mouse moves
  TOneDocumentWindow windows;
  windows.Window = &window;
  TWaitCursor cursor;
  cursor.ShowWaitCursor();
  ASSERT_TRUE(cursor.RestorePending());

  const QPoint mouse = window.mapToGlobal(QPoint(30, 40));
  const struct {
    int32_t now, lastActivity;
    bool moved;
  } cases[] = {
      {1000, 990, false},  // typed 10 ms ago: try again later
      {1000, 950, true},
      {std::numeric_limits<int32_t>::min() + 10, std::numeric_limits<int32_t>::max() - 100, true},  // across the wrap
  };
  for (const auto& c : cases) {
    const int32_t before = window.Moves;
    cursor.ShowWaitCursor();
    cursor.UpdateDocCursor(windows, mouse, c.now, c.lastActivity);
    EXPECT_EQ(window.Moves - before, c.moved ? 1 : 0) << c.now;
    EXPECT_EQ(cursor.RestorePending(), !c.moved) << c.now;
  }
  EXPECT_EQ(window.LastPos, QPoint(30, 40));

  // Elsewhere than over a document window there is nothing to give back.
  windows.Window = nullptr;
  cursor.UpdateDocCursor(windows, mouse, 1000, 0);
  EXPECT_FALSE(cursor.RestorePending());
}

}  // namespace

}  // namespace tessarin
