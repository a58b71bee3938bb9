/*
 * Checks pixel by pixel how button images are filtered, how the colour stripe is painted and where
 * the hint goes. The filter tests share one path: Solid makes a flat image, White describes the
 * bar, FilterButtonImage changes the image in place and the pixels are read back. Expected colours
 * are exact integers, so a change in rounding or in the order of the filter's steps makes these
 * tests fail.
 */
#include "ui/toolbars/BarButton.h"

#include <gtest/gtest.h>

#include "foundation/UndefValue.h"

namespace tessarin {
namespace {

// RGB32 pixels read back with alpha 255, which is also what qRgb produces, so a pixel can be
// compared with == and no masking.
QImage Solid(int32_t w, int32_t h, QRgb color) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(color);
  return image;
}

// Only the brightness is set. The tests count on the other defaults describing a white bar with
// darkness 0 and no dark scheme.
TBarImageColors White(int32_t brightness) {
  TBarImageColors colors;
  colors.IconBrightness = brightness;
  return colors;
}

TEST(BarButtonFilterTest, DisabledOnAWhiteBarTurnsGreyFromTheLightenedAverage) {
  // Brightness 1, disabled: each channel lightened by 6/10 to (165, 177, 189); their average 177
  // then moves a third of the way to white.
  QImage image = Solid(2, 2, qRgb(30, 60, 90));
  FilterButtonImage(image, image.rect(), {.Enabled = false}, White(1));
  EXPECT_EQ(image.pixel(0, 0), qRgb(203, 203, 203));
  EXPECT_EQ(image.pixel(1, 1), qRgb(203, 203, 203));
}

TEST(BarButtonFilterTest, EnabledAtFullBrightnessOnWhiteLeavesPixelsAlone) {
  // Darkness 0: the tint step changes nothing either.
  const QRgb samples[] = {qRgb(0, 0, 0), qRgb(12, 200, 77), qRgb(255, 255, 255), qRgb(128, 64, 32)};
  for (const QRgb sample : samples) {
    QImage image = Solid(1, 1, sample);
    FilterButtonImage(image, image.rect(), {}, White(4));
    EXPECT_EQ(image.pixel(0, 0), sample) << std::hex << sample;
  }
}

TEST(BarButtonFilterTest, MixedStateIsADiagonalDitherOfCheckedAndPlainPixels) {
  QImage image = Solid(4, 4, qRgb(0, 0, 0));
  // State 2 is the mixed state. Along a row the pattern runs in pairs, two checked pixels then two
  // plain ones, and each row shifts it by one; a 4 by 4 image holds one full period both ways.
  FilterButtonImage(image, image.rect(), {.State = 2}, White(4));
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 4; ++x) {
      // Black under the checked look becomes the checked colour less two thirds of 255.
      const QRgb expected = (x + y) % 4 < 2 ? qRgb(30, 53, 77) : qRgb(0, 0, 0);
      EXPECT_EQ(image.pixel(x, y), expected) << x << "," << y;
    }
  }
}

TEST(BarButtonFilterTest, FramelessButtonBrightensWhenHotAndDarkensWhenPressed) {
  const struct {
    bool pressed;
    int32_t expected;
  } cases[] = {{false, 100}, {true, 8}};
  for (const auto& c : cases) {
    QImage image = Solid(1, 1, qRgb(90, 90, 90));
    FilterButtonImage(image, image.rect(), {.HotLook = true, .Pressed = c.pressed, .DrawFrame = false}, White(4));
    EXPECT_EQ(qRed(image.pixel(0, 0)), c.expected) << c.pressed;
  }
  // With a frame the image itself stays as it is.
  QImage framed = Solid(1, 1, qRgb(90, 90, 90));
  // DrawFrame and Pressed stay at their defaults here, so compared with the unpressed case above
  // it is the frame that keeps 90 from becoming 100.
  FilterButtonImage(framed, framed.rect(), {.HotLook = true}, White(4));
  EXPECT_EQ(qRed(framed.pixel(0, 0)), 90);
}

TEST(BarButtonFilterTest, WhiteTintsToTheBarBackgroundOfTheLayoutColour) {
  TBarImageColors colors = White(4);
  colors.BackgroundColor = QColor(80, 80, 80);
  // The darkness is set by hand and has to match the background: 240 is 3 * 80 and 765 is 3 * 255.
  // White then ends at 80 + 175 * 240 / 765, cut to 134.
  colors.BarDarkness = 1.0f - 240.0f / 765.0f;
  QImage image = Solid(1, 1, qRgb(255, 255, 255));
  FilterButtonImage(image, image.rect(), {}, colors);
  EXPECT_EQ(image.pixel(0, 0), qRgb(134, 134, 134));
}

TEST(BarButtonFilterTest, DarkBarColoursLightenTheImage) {
  // Disabled black at brightness 4: grey 135 without the dark scheme, 70 lighter with it.
  const struct {
    bool dark;
    int32_t expected;
  } cases[] = {{false, 135}, {true, 205}};
  for (const auto& c : cases) {
    TBarImageColors colors = White(4);
    colors.Dark = c.dark;
    QImage image = Solid(1, 1, qRgb(0, 0, 0));
    FilterButtonImage(image, image.rect(), {.Enabled = false}, colors);
    EXPECT_EQ(qRed(image.pixel(0, 0)), c.expected) << c.dark;
  }
}

TEST(BarButtonFilterTest, OnlyTheGivenRectangleIsFiltered) {
  QImage image = Solid(4, 1, qRgb(0, 0, 0));
  // The rectangle covers x = 0 and 1, so pixel 1 is the last one filtered and pixel 2 the first
  // one left alone.
  FilterButtonImage(image, QRect(0, 0, 2, 1), {.Enabled = false}, White(4));
  EXPECT_NE(image.pixel(1, 0), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(2, 0), qRgb(0, 0, 0));
}

TEST(BarButtonStripeTest, StripeSitsUnderTheImageAndMixedColoursDither) {
  // The stripe covers x 6 to 25 and y 22 to 25, which leaves 6 pixels on either side of a 32-pixel
  // button.
  const QRect stripe = ColorStripeRect(24, 24, 32);
  EXPECT_EQ(stripe, QRect(6, 22, 20, 4));
  QImage image = Solid(32, 32, qRgb(255, 255, 255));
  PaintColorStripe(image, stripe, UndefValue);
  for (int32_t y = stripe.top(); y <= stripe.bottom(); ++y) {
    for (int32_t x = stripe.left(); x <= stripe.right(); ++x) {
      const QRgb expected = (x + y) % 4 < 2 ? qRgb(200, 223, 247) : qRgb(255, 255, 255);
      EXPECT_EQ(image.pixel(x, y), expected) << x << "," << y;
    }
  }
  // These two points lie diagonally just outside opposite corners of the stripe, so they catch a
  // border that is missing or drawn in the wrong place.
  EXPECT_EQ(image.pixel(5, 21), qRgb(226, 226, 226));
  EXPECT_EQ(image.pixel(26, 26), qRgb(226, 226, 226));
  // A plain colour fills it; COLORREF red is the low byte.
  PaintColorStripe(image, stripe, 0x0000FF);
  EXPECT_EQ(image.pixel(10, 23), qRgb(255, 0, 0));
}

TEST(BarButtonHintTest, HintGoesRightOfTheButtonUnlessItWouldLeaveTheWorkArea) {
  const QRect button(100, 40, 32, 32);
  const struct {
    int32_t hintWidth, workRight;
    QPoint expected;
  } cases[] = {
      {80, 1000, {137, 40}},
      {80, 219, {137, 40}},  // ends exactly 2 before the edge
      {80, 218, {15, 40}},
  };
  // The button ends at 132 and the hint starts 5 further on, at 137, ending at 217. With the work
  // area ending at 219 that leaves the 2 pixels needed; at 218 it does not, so the hint moves left
  // to 100 - 5 - 80 = 15.
  for (const auto& c : cases) EXPECT_EQ(HintBesidePosition(button, c.hintWidth, c.workRight), c.expected) << c.workRight;
}

}  // namespace
}  // namespace tessarin
