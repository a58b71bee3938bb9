/*
 * Presses, drags and ticks a custom scroll bar by hand and checks its position and callbacks, then
 * tests the list boxes and the toolkit bar built around it. A press on an arrow steps at once and
 * RepeatTick carries on from there, while the release ends the action and reports it. The list
 * keeps its scroll bar beside itself in the form and updates it through UpdateScrollBar.
 */
#include "controls/TScrollBarEx.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

namespace tessarin {

namespace {

// Moves are sent with the left button down, so they count as drags; only a release reports no
// button.
void Mouse(QWidget& widget, QEvent::Type type, QPoint point) {
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(point), widget.mapToGlobal(QPointF(point)),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

}  // namespace

TEST(TScrollBarExTest, ArrowsStepAtOnceAndRepeatAfterADelay) {
  TScrollBarEx bar;
  bar.Bar().PartSize = 17;
  bar.Bar().Max = 100;
  bar.Bar().PageSize = 10;
  bar.Bar().SmallChange = 2;
  bar.SetVertical(true);
  bar.resize(17, 100);
  bar.show();
  int32_t changes = 0, ends = 0;
  bar.OnChange = [&](QObject*) { ++changes; };
  bar.OnScrollEnd = [&](QObject*) { ++ends; };
  // With 17-pixel parts in a bar 100 high, the second arrow covers y 83 to 99, so 90 hits it.
  Mouse(bar, QEvent::MouseButtonPress, {5, 90});
  EXPECT_EQ(bar.Position(), 2);
  EXPECT_EQ(bar.PressedPart(), SbPart::SecondArrow);
  // Ticks are called directly instead of waiting for a timer. The first nine only use up the
  // delay; the tenth and eleventh each add SmallChange, taking the position from 2 to 6. With the
  // press that makes the three changes counted below.
  for (int i = 0; i < 9; ++i) bar.RepeatTick();
  EXPECT_EQ(bar.Position(), 2) << "no repeat before the delay";
  bar.RepeatTick();
  bar.RepeatTick();
  EXPECT_EQ(bar.Position(), 6);
  Mouse(bar, QEvent::MouseButtonRelease, {5, 90});
  EXPECT_EQ(bar.PressedPart(), SbPart::None);
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(ends, 1);
}

TEST(TScrollBarExTest, ExtraButtonsClickOnlyWhenReleasedOverThem) {
  TScrollBarEx bar;
  bar.Bar().PartSize = 17;
  bar.Bar().WantedParts = 0x7F;
  bar.Bar().Max = 100;
  bar.SetVertical(true);
  bar.resize(17, 200);
  bar.show();
  std::vector<int> clicks;
  bar.OnButtonClick = [&](QObject*, uint8_t part) { clicks.push_back(part); };
  // In steps of 17 from the bottom edge, y 170, 150 and 190 lie in three different strips. The
  // second press and release therefore touch two different parts, and neither is clicked.
  Mouse(bar, QEvent::MouseButtonPress, {5, 170});
  Mouse(bar, QEvent::MouseButtonRelease, {5, 170});
  Mouse(bar, QEvent::MouseButtonPress, {5, 150});
  Mouse(bar, QEvent::MouseButtonRelease, {5, 190});  // slid off onto another button
  EXPECT_EQ(clicks, std::vector<int>{SbPart::Button5});
}

TEST(TScrollBarExTest, DraggingTheThumbScrolls) {
  TScrollBarEx bar;
  bar.Bar().PartSize = 17;
  bar.Bar().Max = 100;
  bar.Bar().PageSize = 10;
  bar.SetVertical(true);
  bar.resize(17, 100);
  bar.show();
  int32_t scrolls = 0;
  bar.OnScroll = [&](QObject*) { ++scrolls; };
  Mouse(bar, QEvent::MouseButtonPress, {5, 20});
  EXPECT_EQ(scrolls, 1);
  // 49 is what remains of 100 pixels after three parts of 17. Moving that far takes the position
  // to 90, which is Max less PageSize.
  Mouse(bar, QEvent::MouseMove, {5, 20 + 49});
  EXPECT_EQ(bar.Position(), 90);
  EXPECT_EQ(scrolls, 2);
  Mouse(bar, QEvent::MouseButtonRelease, {5, 69});
}

TEST(TScrollBarExTest, AListShowsItsBarOnlyWithMoreItemsThanRows) {
  QWidget form;
  auto* list = new TListBoxEx(&form);
  list->setGeometry(10, 10, 120, 100);
  form.show();
  // Stops at the first item too many, so taking a single item away below is enough to make the bar
  // disappear. The limit of 40 only keeps the loop from running on.
  for (int i = 0; i < 40 && !list->IsScrollBarNeeded(); ++i) list->addItem(QString::number(i));
  ASSERT_TRUE(list->IsScrollBarNeeded());
  list->UpdateScrollBar();
  EXPECT_TRUE(list->ScrollBar()->isVisible());
  EXPECT_EQ(list->ScrollBar()->parentWidget(), &form);
  // The bar ends inside the list's frame: half the difference between the full and the contents
  // width is the frame on one side.
  EXPECT_EQ(list->ScrollBar()->geometry().right(), list->geometry().right() - (list->width() - list->contentsRect().width()) / 2);
  // takeItem hands the item over to the caller, who has to delete it.
  delete list->takeItem(list->count() - 1);
  list->UpdateScrollBar();
  EXPECT_FALSE(list->ScrollBar()->isVisible());
  list->addItem("again");
  // Lets the list finish its pending layout, so that its own scroll range includes the new item
  // before the bar moves it.
  QApplication::processEvents();
  list->UpdateScrollBar();
  list->ScrollBar()->SetPosition(1);
  EXPECT_EQ(list->verticalScrollBar()->value(), 1) << "the bar moves the list's top row";
  // The bar is a child of the form and not of the list, so Qt doesn't hide it along with the list;
  // the list has to do that itself.
  list->hide();
  EXPECT_FALSE(list->ScrollBar()->isVisible());
}

TEST(TScrollBarExTest, TheNonFlickeringListColoursOnlyTheAreaBelowItsRows) {
  TNonFlickListBox list;
  list.resize(120, 200);
  list.addItems({"a", "b", "c"});
  list.show();
  const int32_t row = list.sizeHintForRow(0);
  EXPECT_EQ(list.AreaBelowRows().top(), 3 * row);
  EXPECT_EQ(list.AreaBelowRows().bottom(), list.viewport()->rect().bottom());
  // Red is in the lowest byte, so 0x0000FF comes out as pure red. SchemeBackground is a marker
  // value that selects the colour given to SetSchemeBackground.
  list.BackgroundColor = 0x0000FF;
  EXPECT_EQ(list.ResolvedBackground(), QColor(255, 0, 0));
  list.BackgroundColor = TNonFlickListBox::SchemeBackground;
  list.SetSchemeBackground(QColor(1, 2, 3));
  EXPECT_EQ(list.ResolvedBackground(), QColor(1, 2, 3));
  QImage shot(list.size(), QImage::Format_RGB32);
  list.render(&shot);
  EXPECT_EQ(QColor(shot.pixel(list.viewport()->geometry().center().x(), list.viewport()->geometry().bottom() - 2)),
            QColor(1, 2, 3));
}

TEST(TScrollBarExTest, TheToolkitBarTracksBeyondSixteenBits) {
  TScrollBar95 bar(Qt::Vertical);
  EXPECT_EQ(bar.PageSize(), 18);
  bar.setRange(0, 200000);
  bar.setSliderDown(true);
  // Both the range and this position exceed 65535. Cut to 16 bits, 150000 would come back as
  // 18928.
  bar.setSliderPosition(150000);
  bar.triggerAction(QAbstractSlider::SliderMove);
  bar.setSliderDown(false);
  EXPECT_EQ(bar.value(), 150000);
}

}  // namespace tessarin
