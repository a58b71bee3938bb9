/*
 * Checks where the full view of a cut-off list item is placed and when the button that offers it
 * shows. A registered source decides through its ItemTest whether it claims the mouse position,
 * and IdleUpdate shows, keeps or hides the one button window accordingly.
 */
#include "ui/toolbars/FullListPreview.h"

#include <gtest/gtest.h>

namespace tessarin {
namespace {

TEST(FullListPreviewTest, FullViewIsMovedIntoTheWorkArea) {
  const QRect work(0, 0, 1000, 700);
  TFullPreviewItem item{0, 0, 0, 300, 100, 4, 0};
  // One pixel of frame on each side makes 300 x 100 into 302 x 102, and y is 300 - 4 - 1 = 295.
  EXPECT_EQ(FullPreviewBounds({200, 300}, item, work), QRect(199, 295, 302, 102));
  EXPECT_EQ(FullPreviewBounds({900, 300}, item, work), QRect(698, 295, 302, 102)) << "right edge at the work area's";
  EXPECT_EQ(FullPreviewBounds({200, 650}, item, work), QRect(199, 598, 302, 102));
  TFullPreviewItem wide{0, 0, 0, 1500, 100, 0, 0};
  EXPECT_EQ(FullPreviewBounds({300, 100}, wide, work).left(), 0) << "wider than the screen: never left of the work area";
}

TEST(FullListPreviewTest, ButtonFollowsTheMouseOverAClaimedItemAndStaysOverItself) {
  QWidget list;
  QWidget other;
  bool claims = true;
  TFullPreviewSource source;
  source.List = &list;
  source.ItemTest = [&claims](QPoint mouse, QPoint& buttonPos, QPoint& start, TFullPreviewItem& item) {
    if (!claims) return false;
    buttonPos = mouse + QPoint(10, 0);
    start = mouse;
    item = {0, 0, 0, 400, 30, 0, 0};
    return true;
  };
  TFullPreviewSources sources;
  sources.Register(source);
  sources.IdleUpdate({50, 60}, &list, false);
  ASSERT_TRUE(sources.ButtonWindow());
  EXPECT_TRUE(sources.ButtonWindow()->isVisible());
  EXPECT_EQ(sources.ButtonWindow()->pos(), QPoint(60, 60));
  // From here the source refuses, so only the mouse being on the button itself can keep it
  // visible.
  claims = false;
  sources.IdleUpdate({60, 60}, sources.ButtonWindow()->Button(), false);
  EXPECT_TRUE(sources.ButtonWindow()->isVisible()) << "the mouse is on the button";
  sources.IdleUpdate({500, 500}, &other, false);
  EXPECT_FALSE(sources.ButtonWindow()->isVisible());
  sources.Unregister(&list);
  delete sources.ButtonWindow();
}

}  // namespace
}  // namespace tessarin
