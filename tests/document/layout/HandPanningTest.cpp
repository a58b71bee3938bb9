/*
 * Checks hand panning, where the document follows the mouse: the new scroll origin is the old one
 * plus the start point minus the mouse.
 */
#include "document/layout/HandPanning.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tessarin {
namespace {

TEST(HandPanningTest, ClipKeepsTheScrollOriginInsideTheDocument) {
  const TPanSizes sizes{800, 600, 2000, 5000};
  const TPoint start{300, 200};
  const TPoint scroll{400, 1000};
  const TRect clip = HandPanClipRect(start, scroll, sizes);
  // Right and bottom are exclusive, hence 300 + 400 + 1 = 701.
  EXPECT_EQ(clip, (TRect{300 + 400 + 800 - 2000, 200 + 1000 + 600 - 5000, 701, 1201}));
  // The clip's corners scroll to the document's two ends and no further.
  EXPECT_EQ(HandPanScrollTarget(scroll, start, {clip.Right - 1, clip.Bottom - 1}), (TPoint{0, 0}));
  // At left = -500 the origin is 400 + 300 + 500 = 1200, the document's 2000 less the view's 800.
  EXPECT_EQ(HandPanScrollTarget(scroll, start, {clip.Left, clip.Top}), (TPoint{1200, 4400}));
}

TEST(HandPanningTest, ViewMovesAgainstTheMouse) {
  EXPECT_EQ(HandPanScrollTarget({100, 100}, {50, 50}, {40, 70}), (TPoint{110, 80}));
  EXPECT_EQ(PanOriginRect({100, 100}), (TRect{85, 85, 117, 117}));
}

}  // namespace
}  // namespace tessarin
