#include "controls/THyperBox.h"

#include "controls/TScrollBarEx.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>

namespace tessarin {

namespace {

void Mouse(QWidget& widget, QEvent::Type type, QPoint point, bool held) {
  QMouseEvent event(type, QPointF(point), widget.mapToGlobal(QPointF(point)),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held ? Qt::LeftButton : Qt::NoButton,
                    Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

class THyperBoxTest : public ::testing::Test {
protected:
  void SetUp() override {
    Box.resize(300, 100);
    Box.Layout().Measure = [](uint8_t ch, bool) { return ch == ' ' ? 3 : 6; };
    Box.Layout().LineHeight = 10;
    Box.SetData(MakeHyperBoxLink(12, "Styles") + " text \x05\x02" "9\x03" "passive\x05");
    Box.FormatText();
    Box.OnLinkClick = [this](const THyperBoxHLink& link, QPoint, bool dbl) { Clicks.push_back(dbl ? -link.Id : link.Id); };
    Box.show();
  }
  THyperBox Box;
  std::vector<int32_t> Clicks;
  const QPoint OnLink{8 + 3, 4 + 5};
  const QPoint OnPassive{8 + 36 + 3 + 24 + 3 + 3, 4 + 5};
};

}  // namespace

TEST_F(THyperBoxTest, ALinkIsClickedOnceOnRelease) {
  Mouse(Box, QEvent::MouseMove, OnLink, false);
  ASSERT_NE(Box.HotLink(), nullptr);
  Mouse(Box, QEvent::MouseButtonPress, OnLink, true);
  EXPECT_TRUE(Clicks.empty());
  Mouse(Box, QEvent::MouseButtonRelease, OnLink, false);
  EXPECT_EQ(Clicks, std::vector<int32_t>{12});
  Mouse(Box, QEvent::MouseButtonDblClick, OnLink, true);
  EXPECT_EQ(Clicks, (std::vector<int32_t>{12, -12}));
}

TEST_F(THyperBoxTest, PassiveLinksAreNotClickedButCanBeDragged) {
  Box.DragLinks = true;
  int32_t drags = 0, ends = 0;
  Box.OnLinkDrag = [&](QObject*, Qt::CursorShape&) { ++drags; };
  Box.OnDragEnd = [&](QObject*) { ++ends; };
  Mouse(Box, QEvent::MouseMove, OnPassive, false);
  ASSERT_NE(Box.HotLink(), nullptr);
  EXPECT_EQ(Box.HotLink()->Id, 9);
  Mouse(Box, QEvent::MouseButtonPress, OnPassive, true);
  Mouse(Box, QEvent::MouseButtonRelease, OnPassive, false);
  EXPECT_TRUE(Clicks.empty());

  Mouse(Box, QEvent::MouseButtonPress, OnPassive, true);
  Mouse(Box, QEvent::MouseMove, OnPassive + QPoint(4, 0), true);
  EXPECT_FALSE(Box.Dragging()) << "4 pixels start no drag";
  Mouse(Box, QEvent::MouseMove, OnPassive + QPoint(0, 5), true);
  EXPECT_TRUE(Box.Dragging());
  EXPECT_EQ(drags, 1);
  Mouse(Box, QEvent::MouseButtonRelease, OnPassive + QPoint(0, 5), false);
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(Clicks.empty());
}

TEST_F(THyperBoxTest, DraggingALinkFirstReportsAClick) {
  Box.DragLinks = true;
  Box.OnLinkDrag = [](QObject*, Qt::CursorShape&) {};
  Mouse(Box, QEvent::MouseMove, OnLink, false);
  Mouse(Box, QEvent::MouseButtonPress, OnLink, true);
  Mouse(Box, QEvent::MouseMove, OnLink + QPoint(5, 0), true);
  EXPECT_EQ(Clicks, std::vector<int32_t>{12});
  Mouse(Box, QEvent::MouseButtonRelease, OnLink + QPoint(5, 0), false);
  EXPECT_EQ(Clicks, std::vector<int32_t>{12}) << "the release ends the drag without a second click";
}

TEST_F(THyperBoxTest, TheScrollBarShowsWhenRowsExceedTheVisibleOnesAndDragsScroll) {
  Box.SetData("1\r2\r3\r4\r5\r6\r7\r8");
  Box.Layout().VisibleRows = 5;
  int32_t top = 7;
  Box.FormatText(0, &top);
  EXPECT_EQ(top, 3);
  EXPECT_TRUE(Box.ScrollBar()->isVisible());
  EXPECT_EQ(Box.ScrollBar()->Bar().Max, 7);
  EXPECT_EQ(Box.ScrollBar()->Bar().PageSize, 5);
  Box.DragScroll(-25);
  EXPECT_EQ(top, 1);
  Box.DragScroll(Box.height() + 1);
  EXPECT_EQ(top, 2);
  Box.ScrollBar()->SetPosition(0);
  EXPECT_EQ(top, 0);
}

TEST_F(THyperBoxTest, HintsComeOnlyFromTheOwnerAndNeverForPassiveLinks) {
  Box.SetData("\x01\x02" "7:3\x03\x04" "stored hint\x04" "Cap\x01 \x05\x02" "9\x03" "passive\x05");
  Box.FormatText();
  std::vector<std::pair<int32_t, int32_t>> asked;
  const auto hover = [this](QPoint point) {
    QHelpEvent help(QEvent::ToolTip, point, Box.mapToGlobal(point));
    QApplication::sendEvent(&Box, &help);
  };
  hover(OnLink);
  EXPECT_TRUE(asked.empty()) << "without OnLinkHint there is no hint, not even the stored one";
  Box.OnLinkHint = [&](int32_t id, int32_t id2) {
    asked.emplace_back(id, id2);
    return QStringLiteral("hint");
  };
  hover(OnLink);
  hover({8 + 18 + 3 + 3, 9});  // on the passive link
  EXPECT_EQ(asked, (std::vector<std::pair<int32_t, int32_t>>{{7, 3}}));
}

}  // namespace tessarin
