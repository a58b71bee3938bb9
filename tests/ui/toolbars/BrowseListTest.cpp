/*
 * Checks the popup list for jumping to an item, from the plain calculations up to the widget. The
 * geometry gives the number of visible rows, which TBrowseListModel uses to keep the current item
 * in view while keys, buttons and typed letters move it. On closing, the place goes into a memory
 * that the next list reads. That memory is shared by the whole process, so a test that opens the
 * popup has to clear it.
 */
#include "ui/toolbars/BrowseList.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <climits>

namespace tessarin {
namespace {

TEST(BrowseListTest, GeometryWithAndWithoutNavigationRows) {
  // Five bookmarks: no navigation, five rows of h and the frame.
  const TBrowseListGeometry few = BrowseListGeometry(5, 13, 120, 1920, 1080);
  EXPECT_FALSE(few.Navigation);
  // A row is the text height plus 6: 13 + 6 = 19. The frame takes 3 on each side, and the width is
  // the text plus 40, so 120 gives 160.
  EXPECT_EQ(few.ItemHeight, 19);
  EXPECT_EQ(few.VisibleRows, 5);
  EXPECT_EQ(few.Height, 5 * 19 + 6);
  EXPECT_EQ(few.Width, 160);
  EXPECT_EQ(few.ListRect, QRect(3, 3, 154, 95));

  // 200 items on a 1080-pixel monitor: 42 rows of which 40 hold items.
  const TBrowseListGeometry many = BrowseListGeometry(200, 13, 3000, 1920, 1080);
  EXPECT_TRUE(many.Navigation);
  EXPECT_EQ(many.VisibleRows, 40);
  // 42 rows of 19 plus the frame of 6 make 804. The first and last row hold the buttons, so the
  // list starts at 3 + 19 = 22 and is 40 * 19 = 760 high.
  EXPECT_EQ(many.Height, 804);
  EXPECT_EQ(many.TextWidth, 1280) << "never wider than two thirds of the monitor";
  EXPECT_EQ(many.Width, 1320);
  // QRect::right() is the last pixel inside, so 1 is added to get the edge. 1280 + 37 = 1317 is
  // the width of 1320 less the frame.
  EXPECT_EQ(many.Buttons[2].right() + 1, many.TextWidth + 37);
  EXPECT_EQ(many.Buttons[5].right() + 1, many.TextWidth + 37);
  EXPECT_EQ(many.Buttons[3].top(), 804 - 19 - 3);
  EXPECT_EQ(many.ListRect, QRect(3, 22, 1314, 760));
}

TEST(BrowseListTest, PlacementStaysOnTheMonitor) {
  const QRect monitor(0, 0, 1920, 1080), main(100, 100, 800, 600);
  const QSize size(200, 300);
  const struct {
    QPoint at, expected;
  } cases[] = {
      {{500, 400}, {500, 400}},
      {{1800, 400}, {1720, 400}},   // right edge meets the monitor's
      {{500, 1000}, {500, 700}},    // above the point
      {{500, 200}, {500, 200}},
      {{-20, 100}, {0, 100}},
      {{INT_MIN, 0}, {400, 250}},   // centred on the main window
  };
  for (const auto& c : cases) EXPECT_EQ(BrowseListPlace(c.at, size, main, monitor), c.expected) << c.at.x() << "," << c.at.y();
  // 250 + 900 passes the bottom at 1080 and 250 - 900 passes the top, so the list is pushed up to
  // 1080 - 900 = 180.
  EXPECT_EQ(BrowseListPlace({500, 250}, QSize(200, 900), main, monitor), QPoint(500, 180)) << "no room above: bottom";
}

TEST(BrowseListTest, TypeAheadSelectsBeepsAndKeepsAMatchingCurrentItem) {
  TBrowseListModel model({"Alpha", "Beta", "Bottom"}, 3);
  EXPECT_TRUE(model.Type(QChar('b')));
  EXPECT_EQ(model.CurrentIndex(), 1);
  EXPECT_TRUE(model.Type(QChar('o')));
  EXPECT_EQ(model.CurrentIndex(), 2);
  // A failed letter also clears the prefix, so the next letter starts a new search; the current
  // item stays.
  EXPECT_FALSE(model.Type(QChar('x'))) << "no item begins with box";
  EXPECT_TRUE(model.Prefix().isEmpty());
  EXPECT_EQ(model.CurrentIndex(), 2);

  TBrowseListModel kept({"Bar", "Beta", "Bottom"}, 3);
  kept.Select(1);
  // A search from the top would stop at Bar, index 0. Since Beta matches as well, the selection
  // must not jump.
  EXPECT_TRUE(kept.Type(QChar('B')));
  EXPECT_EQ(kept.CurrentIndex(), 1) << "the current item begins with the prefix already";
}

TEST(BrowseListTest, KeysAndNavigationButtonsScrollTheList) {
  QStringList items;
  for (int i = 0; i < 100; ++i) items << QStringLiteral("Item %1").arg(i);
  TBrowseListModel model(items, 10);
  EXPECT_FALSE(model.ButtonEnabled(0));
  EXPECT_TRUE(model.ButtonEnabled(5));
  // Page Down first goes to the last visible row, 9, without scrolling; the next Down moves the
  // top to 1.
  model.NavigationKey(Qt::Key_PageDown);
  EXPECT_EQ(model.CurrentIndex(), 9);
  model.NavigationKey(Qt::Key_Down);
  EXPECT_EQ(model.CurrentIndex(), 10);
  EXPECT_EQ(model.TopIndex(), 1);
  model.NavigationKey(Qt::Key_End);
  EXPECT_EQ(model.TopIndex(), 90);
  EXPECT_FALSE(model.ButtonEnabled(3));
  // Targets are top indexes, taken here with the top at 90, the last possible one for 100 items in
  // 10 rows. A page up goes to 81, keeping one row in view, and the three downward buttons stay at
  // 90.
  const int32_t targets[] = {0, 81, 89, 90, 90, 90};
  for (int32_t b = 0; b < 6; ++b) EXPECT_EQ(model.ButtonTarget(b), targets[b]) << "button " << b;
  model.NavigationKey(Qt::Key_Home);
  EXPECT_EQ(model.CurrentIndex(), 0);
  EXPECT_EQ(model.TopIndex(), 0);
}

TEST(BrowseListTest, ReopeningRestoresWhereTheListStoodWhenTheItemsAreTheSame) {
  QStringList items;
  for (int i = 0; i < 50; ++i) items << QStringLiteral("Mark %1").arg(i);
  TBrowseListMemory memory;
  {
    TBrowseListModel model(items, 10);
    model.Select(25);
    model.Remember(memory);
  }
  TBrowseListModel same(items, 10);
  same.Restore(memory);
  // Selecting 25 in a list of 10 rows scrolled just far enough to show it: 25 - 10 + 1 = 16.
  EXPECT_EQ(same.TopIndex(), 16);
  EXPECT_EQ(same.CurrentIndex(), 25);

  QStringList changed = items;
  changed[16] = QStringLiteral("Other");
  TBrowseListModel scrolled(changed, 10);
  scrolled.Restore(memory);
  // Top and current item are checked separately against the remembered texts, so one can be
  // restored without the other.
  EXPECT_EQ(scrolled.TopIndex(), 0) << "the item at the remembered top changed";
  EXPECT_EQ(scrolled.CurrentIndex(), 25);

  TBrowseListModel shorter(items.mid(0, 20), 10);
  shorter.Restore(memory);
  EXPECT_EQ(shorter.CurrentIndex(), shorter.TopIndex()) << "the remembered item lies beyond the end";
}

TEST(BrowseListTest, PopupChoosesWithEnterAndRemembersItsPlace) {
  QWidget main;
  main.resize(800, 600);
  int32_t chosen = -1;
  auto* popup = new TBrowseStrListForm({"Alpha", "Beta", "Bottom"}, QPoint(INT_MIN, 0), [&chosen](int32_t i) { chosen = i; },
                                       &main);
  EXPECT_TRUE(BrowseListOpen());
  EXPECT_EQ(popup->Geometry().VisibleRows, 3);
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  // sendEvent returns after the key has been handled, so Beta is already current when Enter
  // arrives.
  QApplication::sendEvent(popup, &down);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(popup, &enter);
  EXPECT_EQ(chosen, 1);
  // Enter must not destroy the popup during the event, since it is deleted here. Deleting it also
  // takes it off its parent, so main does not delete it again.
  delete popup;
  EXPECT_FALSE(BrowseListOpen());
  EXPECT_EQ(BrowseListMemory().CurrentText, QStringLiteral("Beta"));
  BrowseListMemory() = {};
}

}  // namespace
}  // namespace tessarin
