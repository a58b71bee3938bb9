/*
 * Checks how a key state becomes a zoom step and how a window point becomes a zoom request
 * relative to the page under it.
 */
#include "document/layout/ZoomAtPoint.h"

#include <gtest/gtest.h>

namespace tessarin {
namespace {

TEST(ZoomAtPointTest, StepFollowsTheKeys) {
  const struct {
    uint32_t keys;
    int32_t step;
  } cases[] = {{0, 25}, {1, 25}, {ZoomKey::Control, 10}, {ZoomKey::Shift, 100},
               {ZoomKey::Control | ZoomKey::Shift, 10}};
  // Control outranks Shift, and other key bits leave the step at 25.
  for (const auto& c : cases) EXPECT_EQ(ZoomStepForKeys(c.keys), c.step) << c.keys;
}

TEST(ZoomAtPointTest, PointBecomesRelativeToThePageUnderIt) {
  const TRect textArea{24, 24, 824, 624};
  // Pages 1000 pixels tall from y 10, 20 pixels apart, from x 50.
  const TPageAtPoint pageAt = [](TPoint doc, TPoint& origin) {
    const int32_t page = (doc.Y - 10) / 1020;
    origin = {50, 10 + page * 1020};
    return doc.X >= 50 && doc.Y - origin.Y < 1000 ? page : UndefValue;
  };
  // The text area starts at 24 and the scroll is 2000, so y is 124 - 24 + 2000 = 2100, on page 2
  // from 2050.
  TZoomAtPointRequest r = MakeZoomAtPoint({124, 124}, textArea, {0, 2000}, true, ZoomKey::Shift, pageAt);
  EXPECT_EQ(r.Page, 2);
  EXPECT_EQ(r.DocPoint, (TPoint{50, 2100 - 2050}));
  EXPECT_EQ(r.WindowPoint, (TPoint{124, 124}));
  EXPECT_EQ(r.Step, 100);
  EXPECT_TRUE(r.ZoomIn);
  r = MakeZoomAtPoint({30, 124}, textArea, {0, 0}, false, 0, pageAt);  // left of the pages
  EXPECT_EQ(r.Page, UndefValue);
  EXPECT_EQ(r.DocPoint, (TPoint{6, 100}));
  // An undefined x replaces the whole point with the text area's centre.
  r = MakeZoomAtPoint({UndefValue, 0}, textArea, {0, 0}, false, 0, pageAt);
  EXPECT_EQ(r.WindowPoint, (TPoint{424, 324}));
}

}  // namespace
}  // namespace tessarin
