/*
 * Checks the arithmetic that decides where a view scrolls so that a rectangle becomes visible, and
 * how far the caret's rectangle is extended for a scroll mode. Request builds a baseline whose
 * visible span is x 100 to 500 and y 500 to 800; the cases then vary the rectangle, the mode and a
 * few other fields. Each result depends on its arguments alone, so no case relies on another.
 */
#include "document/layout/ScrollIntoView.h"

#include <gtest/gtest.h>

#include "document/layout/Caret.h"

namespace tessarin::test {
namespace {

// A window of 400 × 300 pixels at (100, 500) over a view of 1000 × 3000.
TScrollRequest Request(TRect rect, int32_t mode = ScrollMode::Plain) {
  TScrollRequest request;
  request.Rect = rect;
  request.Mode = mode;
  request.Origin = {100, 500};
  request.TextArea = {400, 300};
  request.Extent = {1000, 3000};
  return request;
}

TEST(ScrollIntoViewTest, OriginMovesAsLittleAsTheModeAllows) {
  struct TCase {
    const char* name;
    TScrollRequest request;
    TPoint origin;
  };
  // Same rectangle and mode as the case that gives -30 (50 less a fifth of 400), so only the zoom
  // flag can account for the plain 50.
  TScrollRequest textWidth = Request({50, 600, 60, 620}, ScrollMode::FifthBeside);
  textWidth.TextWidthZoom = true;
  // The rectangle starts at 510, inside the window but less than 30 pixels below its top, so the
  // origin goes up to 510 - 30 = 480.
  TScrollRequest band = Request({150, 510, 160, 530});
  band.BandOverlap = 30;
  TScrollRequest top = Request({150, -50, 160, -30});
  top.Origin = {0, 0};
  const TCase cases[] = {
      {"already visible", Request({150, 600, 160, 620}), {100, 500}},
      {"above", Request({150, 400, 160, 420}), {100, 400}},
      {"below", Request({150, 790, 160, 810}), {100, 510}},
      {"below and taller than the window", Request({150, 900, 160, 1300}), {100, 900}},
      {"left", Request({50, 600, 60, 620}), {50, 500}},
      {"left, a fifth beside", Request({50, 600, 60, 620}, ScrollMode::FifthBeside), {-30, 500}},
      {"left, a fifth beside but zoomed to the text width", textWidth, {50, 500}},
      {"right", Request({480, 600, 520, 620}), {120, 500}},
      {"right, a fifth beside", Request({480, 600, 520, 620}, ScrollMode::FifthBeside), {200, 500}},
      {"right and wider than the window", Request({480, 600, 900, 620}), {480, 500}},
      {"right beyond the view", Request({1080, 600, 1100, 620}), {600, 500}},
      {"below the view's end", Request({150, 3080, 160, 3100}), {100, 2700}},
      {"above the view's start", top, {0, 0}},
      {"under the dropping tool band", band, {100, 480}},
      {"half window: moves down to the middle", Request({150, 700, 160, 720}, ScrollMode::HalfWindow), {100, 570}},
      {"half window: never moves up", Request({150, 600, 160, 620}, ScrollMode::HalfWindow), {100, 500}},
      {"half window: above", Request({150, 400, 160, 420}, ScrollMode::HalfWindow), {100, 400}},
      {"near top: at least its own height", Request({150, 600, 160, 620}, ScrollMode::NearTop), {100, 600}},
  };
  // The far limits are extent less window, 1000 - 400 = 600 across and 3000 - 300 = 2700 down,
  // which the cases beyond the view reach.
  for (const TCase& c : cases) {
    const TPoint origin = CalcScrollOrigin(c.request);
    EXPECT_EQ(origin.X, c.origin.X) << c.name;
    EXPECT_EQ(origin.Y, c.origin.Y) << c.name;
  }
}

TEST(ScrollIntoViewTest, AnticipatoryScrollingGoesAThirdOfTheRestFurther) {
  struct TCase {
    const char* name;
    TRect rect;
    int32_t y;
  } const cases[] = {
      {"down past the bottom", {150, 790, 160, 810}, 510 + (300 - 20) / 3},
      {"up past the top", {150, 400, 160, 420}, 400 - (300 - 20) / 3},
      {"visible", {150, 600, 160, 620}, 500},
      {"taller than the window", {150, 900, 160, 1300}, 900},
  };
  // The rest is 300 - 20 = 280 and a third of it 93, giving 603 going down and 307 going up. A
  // rectangle taller than the window leaves no rest, so its top alone decides.
  for (const TCase& c : cases) {
    TScrollRequest request = Request(c.rect);
    request.Anticipatory = true;
    EXPECT_EQ(CalcScrollOrigin(request).Y, c.y) << c.name;
  }
}

TEST(ScrollIntoViewTest, CaretAreaGrowsAsTheModeSays) {
  const TRect caret{100, 200, 130, 220};
  struct TCase {
    int32_t mode;
    TRect area;
  } const cases[] = {
      {ScrollMode::Plain, {100, 200, 130, 229}},
      {ScrollMode::FifthBeside, {100, 200, 130, 229}},
      {ScrollMode::TwiceAround, {100, 160, 130, 260}},
      {ScrollMode::RoomAbove, {100, 80, 130, 220}},
      {ScrollMode::RoomBelow, {100, 200, 130, 340}},
      {ScrollMode::AtBottom, {100, -80, 130, 220}},
  };
  // AtBottom spans the window height up from the caret's bottom: 220 - 300 = -80. TwiceAround adds
  // twice the caret's height of 20 on either side: 200 - 40 = 160 and 220 + 40 = 260.
  for (const TCase& c : cases) EXPECT_EQ(CaretAreaForMode(caret, c.mode, 300, 5), c.area) << "mode " << c.mode;
  // The room above or below never exceeds what the window has beside the caret.
  EXPECT_EQ(CaretAreaForMode(caret, ScrollMode::RoomAbove, 50, 0).Top, 170);
}

}  // namespace
}  // namespace tessarin::test
