// Pixel tests on small images; text runs on the installed Liberation faces.
#include "platform/qt/QtCanvas.h"

#include <gtest/gtest.h>

#include <QImage>

#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "foundation/ScratchFolders.h"
#include "platform/qt/QtFontSystem.h"
#include "platform/qt/QtTextMeasurer.h"

namespace tessarin {

namespace {

constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Red = 0x0000FF;  // COLORREF
// Canvas calls take colours with red in the lowest byte, while the image holds red in bits 16 to
// 23. The same red therefore has two values here; white and black read alike in both.
constexpr uint32_t RedPixel = 0xFF0000;

class QtCanvasTest : public ::testing::Test {
protected:
  QtCanvasTest() : Image(TBitmap32::Make(48, 32)), Canvas(MakeBitmapCanvas(Image)) { Canvas->FillRect({0, 0, 48, 32}, White); }

  // The top byte is masked off, so comparisons don't depend on what drawing leaves there.
  uint32_t At(int32_t x, int32_t y) const { return Image.Pixel(x, y) & 0xFFFFFF; }
  // Returning the whole set lets a test compare it with the expected one, which catches stray
  // pixels as well as missing ones.
  std::set<std::pair<int32_t, int32_t>> PixelsOf(uint32_t value, TRect area = {0, 0, 48, 32}) const {
    std::set<std::pair<int32_t, int32_t>> found;
    for (int32_t y = area.Top; y < area.Bottom; ++y)
      for (int32_t x = area.Left; x < area.Right; ++x)
        if (At(x, y) == value) found.insert({x, y});
    return found;
  }
  static std::set<std::pair<int32_t, int32_t>> RectPixels(const TRect& r) {
    std::set<std::pair<int32_t, int32_t>> all;
    for (int32_t y = r.Top; y < r.Bottom; ++y)
      for (int32_t x = r.Left; x < r.Right; ++x) all.insert({x, y});
    return all;
  }

  // Image must stay declared before Canvas: it is then built first and destroyed last, so the
  // canvas doesn't outlive the pixels it draws on.
  TBitmap32 Image;
  std::unique_ptr<ICanvas> Canvas;
};

// The columns that hold ink, grouped into runs of adjacent columns: the left edges of glyphs.
std::vector<int32_t> InkRunStarts(const TBitmap32& image) {
  // A column counts as ink when some pixel is darker than half, which ignores faint smoothed
  // edges. Two glyphs are told apart only if at least one blank column lies between them, so the
  // tests space their letters widely.
  std::vector<int32_t> starts;
  bool previous = false;
  for (int32_t x = 0; x < image.Width; ++x) {
    bool ink = false;
    for (int32_t y = 0; y < image.Height && !ink; ++y) ink = (image.Pixel(x, y) & 0xFF) < 0x80;
    if (ink && !previous) starts.push_back(x);
    previous = ink;
  }
  return starts;
}

int32_t LowestInkRow(const TBitmap32& image) {
  for (int32_t y = image.Height - 1; y >= 0; --y)
    for (int32_t x = 0; x < image.Width; ++x)
      if ((image.Pixel(x, y) & 0xFF) < 0x80) return y;
  // An image without ink gives -1, which no real row can be.
  return -1;
}

}  // namespace

TEST_F(QtCanvasTest, DrawsIntoTheBitmapsOwnPixels) {
  EXPECT_EQ(Canvas->Width(), 48);
  EXPECT_EQ(Canvas->Height(), 32);
  EXPECT_EQ(Canvas->PixelsPerInch(), 96);
  EXPECT_TRUE(Image.Opaque);
  // Right and bottom edges are exclusive: this fills x 1 to 3 in row 2 only.
  Canvas->FillRect({1, 2, 4, 3}, Red);
  EXPECT_EQ(PixelsOf(RedPixel), RectPixels({1, 2, 4, 3}));
  Canvas->FrameRect({10, 10, 14, 13}, 0xFF0000);
  std::set<std::pair<int32_t, int32_t>> frame = RectPixels({10, 10, 14, 13});
  // A frame one pixel wide on a 4 by 3 rectangle leaves just these two inner pixels untouched.
  frame.erase({11, 11}), frame.erase({12, 11});
  EXPECT_EQ(PixelsOf(0x0000FF), frame);
}

TEST_F(QtCanvasTest, ClipRegionsNarrowWidenAndComeBack) {
  // The steps leave x and y from 10 to 19, less the 2 by 2 hole at 12: 96 pixels in all.
  Canvas->SetClipRect({0, 0, 20, 20});
  Canvas->IntersectClipRect({10, 10, 30, 30});
  Canvas->ExcludeClipRect({12, 12, 14, 14});
  {
    TCanvasStateGuard guard(*Canvas);
    // Setting replaces the clip instead of narrowing it: this pixel lies outside the region built
    // above and must still be drawn. When the guard goes out of scope, the earlier region has to
    // be back, hole included.
    Canvas->SetClipRect({40, 0, 41, 1});
    Canvas->FillRect({0, 0, 48, 32}, 0x00FF00);
  }
  Canvas->FillRect({0, 0, 48, 32}, Red);
  auto expected = RectPixels({10, 10, 20, 20});
  for (const auto& p : RectPixels({12, 12, 14, 14})) expected.erase(p);
  EXPECT_EQ(PixelsOf(RedPixel), expected);
  EXPECT_EQ(PixelsOf(0x00FF00), RectPixels({40, 0, 41, 1}));

  Canvas->ExcludeClipRect({0, 0, 48, 32});
  Canvas->FillRect({0, 0, 48, 32}, 0);
  EXPECT_TRUE(PixelsOf(0).empty()) << "nothing is left to draw on";
  Canvas->RemoveClip();
  // With no clip set, the exclusion has to start from the full surface; only column 47 is then
  // left to draw on.
  Canvas->ExcludeClipRect({0, 0, 47, 32});
  Canvas->FillRect({0, 0, 48, 32}, 0);
  EXPECT_EQ(PixelsOf(0), RectPixels({47, 0, 48, 32})) << "excluding from the whole surface";
}

TEST_F(QtCanvasTest, InvertingAndFocusRectanglesUndoThemselves) {
  Canvas->FillRect({0, 0, 8, 8}, 0x336699);
  Canvas->InvertRect({0, 0, 4, 4});
  // The fill 0x336699 has red 0x99, green 0x66 and blue 0x33, so it reads back as 0x996633;
  // inverted, that is 0x6699CC.
  EXPECT_EQ(At(1, 1), 0x996633u ^ 0xFFFFFFu);
  EXPECT_EQ(At(5, 5), 0x996633u);
  Canvas->InvertRect({0, 0, 4, 4});
  EXPECT_EQ(At(1, 1), 0x996633u);

  Canvas->DrawFocusRect({20, 10, 26, 15});
  std::set<std::pair<int32_t, int32_t>> dotted;
  for (const auto& p : RectPixels({20, 10, 26, 15}))
    if ((p.first == 20 || p.first == 25 || p.second == 10 || p.second == 14) && (p.first - 20 + p.second - 10) % 2 == 0)
      dotted.insert(p);
  EXPECT_EQ(PixelsOf(0), dotted);
  EXPECT_TRUE(dotted.count({20, 10}));
  Canvas->DrawFocusRect({20, 10, 26, 15});
  EXPECT_TRUE(PixelsOf(0).empty());
}

TEST_F(QtCanvasTest, ThinLinesLeaveOutTheirLastPointAndWidePensCoverAround) {
  const TPoint corner[] = {{2, 2}, {10, 2}, {10, 6}};
  Canvas->Polyline(corner, Red, 1);
  // The first segment covers x 2 to 9 in row 2, the second y 2 to 5 in column 10. The corner
  // belongs to the second segment, and the end point (10, 6) stays white.
  auto expected = RectPixels({2, 2, 10, 3});
  for (const auto& p : RectPixels({10, 2, 11, 6})) expected.insert(p);
  EXPECT_EQ(PixelsOf(RedPixel), expected);

  const TPoint wide[] = {{20, 20}, {40, 20}};
  Canvas->Polyline(wide, 0, 5);
  // A pen of width 5 around y = 20 covers the rows 18 to 22. The probe sits in the middle of the
  // line, where the shape of its ends has no influence.
  for (int32_t y = 18; y <= 22; ++y) EXPECT_EQ(At(30, y), 0u) << y;
  EXPECT_EQ(At(30, 17), White);
  EXPECT_EQ(At(30, 23), White);
}

TEST_F(QtCanvasTest, PicturesAreCopiedExactlyOrResampledSmoothly) {
  TBitmap32 picture = TBitmap32::Make(4, 2);
  for (int32_t x = 0; x < 4; ++x) {
    picture.SetPixel(x, 0, x < 2 ? 0xFF000000 : 0xFFFFFFFF);
    picture.SetPixel(x, 1, 0x00000000);  // fully transparent
  }
  Canvas->DrawBitmap(picture, {0, 0, 4, 2}, {5, 5, 9, 7});
  EXPECT_EQ(At(5, 5), 0u);
  EXPECT_EQ(At(8, 5), White);
  EXPECT_EQ(At(5, 6), White) << "alpha 0 leaves the surface";
  picture.Opaque = true;
  // The source is one pixel of the row whose four bytes are zero: with Opaque set it counts as
  // black, where it left the surface alone before.
  Canvas->DrawBitmap(picture, {0, 1, 1, 2}, {5, 6, 6, 7});
  EXPECT_EQ(At(5, 6), 0u) << "an opaque picture is drawn whatever its top byte";

  // The top bytes are cleared here too, so the stretched drawing also has to rely on the Opaque
  // flag. Four pixels become 40, which puts the edge from black to white at x = 20, where the
  // blend is probed.
  for (int32_t x = 0; x < 4; ++x) picture.SetPixel(x, 0, picture.Pixel(x, 0) & 0xFFFFFF);
  Canvas->DrawBitmap(picture, {0, 0, 4, 1}, {0, 20, 40, 21});
  EXPECT_EQ(At(2, 20), 0u);
  EXPECT_EQ(At(37, 20), White);
  const uint32_t middle = At(20, 20) & 0xFF;
  EXPECT_GT(middle, 0x20u) << "resampling blends across the edge";
  EXPECT_LT(middle, 0xE0u);
}

TEST_F(QtCanvasTest, PixelRepeatingScalingKeepsEdgesHardAndIsKeptWithTheState) {
  TBitmap32 picture = TBitmap32::Make(2, 1);
  picture.SetPixel(0, 0, 0xFF000000);
  picture.SetPixel(1, 0, 0xFFFFFFFF);
  Canvas->SaveState();
  Canvas->SetSmoothScaling(false);
  Canvas->DrawBitmap(picture, {0, 0, 2, 1}, {0, 20, 40, 21});
  // Each source pixel must cover exactly 20 columns, with no mixed value between them.
  for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(At(x, 20), x < 20 ? 0u : White) << x;
  // Smoothing isn't switched on again by hand; the second drawing shows that it is part of the
  // saved state.
  Canvas->RestoreState();
  Canvas->DrawBitmap(picture, {0, 0, 2, 1}, {0, 22, 40, 23});
  const uint32_t middle = At(20, 22) & 0xFF;
  EXPECT_GT(middle, 0x20u) << "smooth again after the state came back";
  EXPECT_LT(middle, 0xE0u);
}

// Two squares one inside the other, both drawn the same way round: the fill rule decides
// whether the inner one is a hole.
TEST_F(QtCanvasTest, ShapesFillByTheirRuleAndClipAsShapes) {
  const auto squares = [](double x) {
    TCanvasPath path;
    // For x = 2 the outer square runs from 2 to 16 and the inner one from 6 to 12. So (4, 4)
    // probes the ring and (9, 9) the inner square; in the shape at 24, (31, 9) is inside the inner
    // one.
    for (const double inset : {0.0, 4.0}) {
      path.MoveTo({x + inset, 2 + inset});
      path.LineTo({x + 14 - inset, 2 + inset});
      path.LineTo({x + 14 - inset, 16 - inset});
      path.LineTo({x + inset, 16 - inset});
      path.Close();
    }
    return path;
  };
  const TShapeBrush red{TBrushStyle::Solid, Red};
  const TShapePen none{TPenStyle::Null};
  Canvas->DrawPath(squares(2), red, none, TFillRule::Alternate);
  Canvas->DrawPath(squares(24), red, none, TFillRule::Winding);
  EXPECT_EQ(At(4, 4), RedPixel);
  EXPECT_EQ(At(9, 9), White) << "alternate: a hole";
  EXPECT_EQ(At(31, 9), RedPixel) << "winding: filled";

  // Clipped to the alternate shape, a fill shows only the ring; the state brings the whole
  // surface back.
  Canvas->FillRect({0, 0, 48, 32}, White);
  Canvas->SaveState();
  Canvas->ClipPath(squares(2), TFillRule::Alternate, TClipCombine::Intersect);
  Canvas->FillRect({0, 0, 48, 32}, Red);
  EXPECT_EQ(At(4, 4), RedPixel);
  EXPECT_EQ(At(9, 9), White);
  EXPECT_EQ(At(30, 9), White);
  Canvas->RestoreState();
  Canvas->FillRect({0, 0, 48, 32}, Red);
  EXPECT_EQ(At(30, 9), RedPixel);

  // A path with a point no surface can hold draws nothing.
  Canvas->FillRect({0, 0, 48, 32}, White);
  TCanvasPath far = squares(2);
  // Only one corner is moved out of range, and (4, 4) would be red if the remaining points were
  // still drawn.
  far.Points[1].X = 1e300;
  Canvas->DrawPath(far, red, none, TFillRule::Winding);
  EXPECT_EQ(At(4, 4), White);
}

// Each step draws a square of its colour (COLORREF) on what the one before left, and the
// pixel shows the combination (RGB).
TEST_F(QtCanvasTest, RasterOperationsCombineWithWhatIsThere) {
  TCanvasPath box;
  box.MoveTo({0, 0});
  box.LineTo({10, 0});
  box.LineTo({10, 10});
  box.LineTo({0, 10});
  box.Close();
  Canvas->FillRect({0, 0, 48, 32}, 0xFF0000);
  const struct {
    TRasterOp op;
    uint32_t color, pixel;
  } steps[] = {
      {TRasterOp::Copy, 0x00FFFF, 0xFFFF00},  // yellow replaces blue
      {TRasterOp::Xor, 0x00FFFF, 0x000000},   // yellow twice cancels
      {TRasterOp::Or, 0x00FF00, 0x00FF00},    // green onto black
      {TRasterOp::And, 0x0000FF, 0x000000},   // red and green share nothing
      {TRasterOp::Invert, 0x0000FF, 0xFFFFFF},  // flipped, whatever the colour
  };
  // The order of the steps matters, as each expected pixel builds on the result before it. Xor,
  // for example, gives black only because yellow was copied there first.
  for (const auto& step : steps) {
    Canvas->SetRasterOp(step.op);
    Canvas->DrawPath(box, TShapeBrush{TBrushStyle::Solid, step.color}, TShapePen{TPenStyle::Null}, TFillRule::Winding);
    EXPECT_EQ(At(5, 5), step.pixel) << int(step.op);
  }
  Canvas->SetRasterOp(TRasterOp::Copy);
  EXPECT_EQ(At(20, 5), 0x0000FFu) << "nothing outside the square";
}

TEST(QtCanvasSurfaceTest, OpaquePicturesStayOpaqueOnSurfacesWithAlpha) {
  TQtFontSystem fonts;
  TBitmap32 picture = TBitmap32::Make(2, 1);
  // The top byte is 0 on purpose: if it were taken as alpha, the target would stay transparent,
  // while the expected pixels have alpha 0xFF.
  picture.SetPixel(0, 0, 0x00FF0000);
  picture.SetPixel(1, 0, 0x00FF0000);
  picture.Opaque = true;
  for (QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_ARGB32}) {
    QImage target(8, 2, format);
    target.fill(Qt::transparent);
    {
      TQtCanvas canvas(target, fonts);
      canvas.DrawBitmap(picture, {0, 0, 2, 1}, {0, 0, 2, 1});
      // The first drawing is one to one, the second stretches two pixels to eight, so both the
      // plain and the scaled copy are covered.
      canvas.DrawBitmap(picture, {0, 0, 2, 1}, {0, 1, 8, 2});
    }
    EXPECT_EQ(target.pixel(1, 0), 0xFFFF0000u) << format;
    EXPECT_EQ(target.pixel(5, 1), 0xFFFF0000u) << format;
  }
}

TEST(QtCanvasTextTest, RunsLandWhereTheAdvancesPutThem) {
  TQtFontSystem fonts;
  TQtTextMeasurer measurer(fonts);
  TFontRequest font;
  font.FaceName = "Arial";
  font.Height = -40;
  // The A width is the gap between the pen position and the left edge of the ink; it is added to x
  // to predict where the first letter's ink begins.
  const int32_t bearing = measurer.CharWidthABC(font, U'l').A;
  const int32_t ascent = measurer.Metrics(font).Ascent;

  TBitmap32 image = TBitmap32::Make(200, 60);
  {
    auto canvas = MakeBitmapCanvas(image);
    canvas->FillRect({0, 0, 200, 60}, White);
    canvas->SetFont(font);
    canvas->SetTextColor(0);
    // The second letter starts 30 after the first and the third 30 + 45 = 75 after it. The last
    // advance moves nothing visible, but there must be one for each character.
    const int32_t advances[] = {30, 45, 30};
    canvas->TextOutW(10, 2, u"lll", advances);
  }
  auto starts = InkRunStarts(image);
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_NEAR(starts[0], 10 + bearing, 1);
  EXPECT_EQ(starts[1] - starts[0], 30);
  EXPECT_EQ(starts[2] - starts[0], 75);
  EXPECT_NEAR(LowestInkRow(image), 2 + ascent - 1, 1) << "the top of the cell at y";

  // 8-bit text without advances moves on by the measured widths, and may sit on its baseline.
  image = TBitmap32::Make(200, 60);
  {
    auto canvas = MakeBitmapCanvas(image);
    canvas->FillRect({0, 0, 200, 60}, White);
    canvas->SetFont(font);
    canvas->SetTextAlign(TTextAlign::Baseline);
    canvas->TextOut(10, 50, "ll", 1252);
  }
  starts = InkRunStarts(image);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[1] - starts[0], measurer.CharWidths(font, 1252)['l']);
  // With y as the baseline at 50 and no descender on the letter, the lowest ink is expected in the
  // row just above.
  EXPECT_NEAR(LowestInkRow(image), 49, 1);

  // A width in the request stretches the glyphs themselves.
  const auto inkWidth = [&](const TFontRequest& f) {
    TBitmap32 one = TBitmap32::Make(200, 60);
    auto canvas = MakeBitmapCanvas(one);
    canvas->FillRect({0, 0, 200, 60}, White);
    canvas->SetFont(f);
    canvas->TextOut(10, 2, "W", 1252);
    int32_t left = -1, right = -1;
    // The scan goes column by column from the left, so the first dark pixel fixes the left edge
    // and the last one seen the right edge.
    for (int32_t x = 0; x < one.Width; ++x)
      for (int32_t y = 0; y < one.Height; ++y)
        if ((one.Pixel(x, y) & 0xFF) < 0x80) {
          if (left < 0) left = x;
          right = x;
        }
    return right - left + 1;
  };
  TFontRequest wide = font;
  // Twice the average width of the unstretched face should double the ink; the tolerance of 3
  // allows for rounding and smoothed edges.
  wide.Width = 2 * measurer.Metrics(font).AveCharWidth;
  EXPECT_NEAR(inkWidth(wide), 2 * inkWidth(font), 3);
}

// Sizes of a face are kept for drawing once made; a size drawn again, also after many others
// pushed it out, must come out exactly as it first did, never in a size kept for another.
TEST(QtCanvasTextTest, TextDrawnAgainInASizeLooksAsItFirstDid) {
  // One font system serves all the draws, so whatever it keeps for a size carries over from one
  // call to the next.
  TQtFontSystem fonts;
  const auto draw = [&](int32_t height) {
    TBitmap32 image = TBitmap32::Make(120, 60);
    {
      // This QImage wraps the bitmap's memory without copying it, so the canvas draws straight
      // into image.Pixels, and both are gone before the pixels are returned.
      QImage device(image.Pixels.data(), image.Width, image.Height, image.Stride, QImage::Format_RGB32);
      TQtCanvas canvas(device, fonts);
      canvas.FillRect({0, 0, 120, 60}, White);
      TFontRequest font;
      font.FaceName = "Times New Roman";
      font.Height = -height;
      canvas.SetFont(font);
      canvas.SetTextColor(0);
      canvas.TextOut(3, 2, "Wgx", 1252);
    }
    return image.Pixels;
  };
  const auto first = draw(30);
  const auto smaller = draw(20);
  EXPECT_NE(first, smaller);
  EXPECT_EQ(draw(30), first);
  EXPECT_EQ(draw(20), smaller);
  // Twenty sizes, 8 to 27, are drawn only to crowd out the kept ones; their pictures are ignored.
  // Size 20 is among them, so size 30 is the one that stays away longest.
  for (int32_t height = 8; height < 28; ++height) draw(height);
  EXPECT_EQ(draw(30), first) << "after the size was pushed out";
  EXPECT_EQ(draw(20), smaller);
}

// Upright runs share the painter's pen and place their glyphs on the surface itself; whatever
// was drawn before a run, in whatever colour, turned or stretched, the run must come out exactly
// as it does on a fresh surface.
TEST(QtCanvasTextTest, ARunLooksTheSameWhateverWasDrawnBeforeIt) {
  TQtFontSystem fonts;
  TFontRequest font;
  font.FaceName = "Arial";
  font.Height = -24;
  constexpr uint32_t Blue = 0xFF0000;
  const struct {
    const char* name;
    std::function<void(ICanvas&)> before;
  } cases[] = {
      {"nothing", [](ICanvas&) {}},
      {"a run in the same colour", [](ICanvas& c) { c.SetTextColor(Red), c.TextOut(10, 10, "Hxg", 1252); }},
      {"a run in another colour", [](ICanvas& c) { c.SetTextColor(Blue), c.TextOut(60, 30, "ab", 1252); }},
      {"a turned run in the same colour",
       [](ICanvas& c) { c.SetTextColor(Red), c.SetTextEscapement(900), c.TextOut(80, 50, "ab", 1252); }},
      {"a stretched run",
       [&](ICanvas& c) {
         TFontRequest wide = font;
         wide.Width = 30;
         c.SetFont(wide), c.SetTextColor(Blue), c.TextOut(60, 30, "ab", 1252);
       }},
      {"a run on its baseline", [](ICanvas& c) { c.SetTextAlign(TTextAlign::Baseline), c.TextOut(60, 50, "ab", 1252); }},
      {"a line", [](ICanvas& c) { const TPoint line[] = {{0, 5}, {150, 50}}; c.Polyline(line, Blue, 3); }},
      {"a shape",
       [](ICanvas& c) {
         TCanvasPath path;
         path.MoveTo({5, 5}), path.LineTo({100, 40}), path.LineTo({5, 40}), path.Close();
         TShapePen pen;
         pen.Color = Blue;
         pen.Width = 2;
         c.DrawPath(path, {TBrushStyle::Solid, 0x00FF00}, pen, TFillRule::Winding);
       }},
      {"a clip given back",
       [](ICanvas& c) {
         TCanvasStateGuard guard(c);
         // The clip cuts through the run drawn next, which starts at 10. The guard ends with the
         // lambda, so the compared run must no longer be clipped.
         c.IntersectClipRect({0, 0, 12, 12});
         c.TextOut(10, 10, "Hxg", 1252);
       }},
  };
  std::vector<uint8_t> fresh;
  for (const auto& c : cases) {
    TBitmap32 image = TBitmap32::Make(160, 60);
    {
      QImage device(image.Pixels.data(), image.Width, image.Height, image.Stride, QImage::Format_RGB32);
      TQtCanvas canvas(device, fonts);
      canvas.SetFont(font);
      c.before(canvas);
      // Whitening removes what the case drew but not the state it left behind. The setters below
      // reset just the properties the cases change openly; anything else that lingers shows up as
      // a difference in the pixels.
      canvas.FillRect({0, 0, 160, 60}, White);
      canvas.SetFont(font);
      canvas.SetTextColor(Red);
      canvas.SetTextAlign(TTextAlign::Top);
      canvas.SetTextEscapement(0);
      const int32_t advances[] = {20, 14, 14};
      canvas.TextOut(10, 10, "Hxg", 1252, advances);
    }
    // The first case, which draws nothing beforehand, supplies the reference, so it has to stay
    // first in the table.
    if (fresh.empty()) {
      fresh = image.Pixels;
      int32_t red = 0;
      // Counts pixels of exactly this red. Without the check, a run that is not drawn at all would
      // look the same in every case and pass.
      for (int32_t y = 0; y < image.Height; ++y)
        for (int32_t x = 0; x < image.Width; ++x) red += (image.Pixel(x, y) & 0xFFFFFF) == RedPixel;
      EXPECT_GT(red, 0) << "the run is drawn in its colour";
    } else {
      EXPECT_EQ(image.Pixels, fresh) << "after " << c.name;
    }
  }
}

TEST(QtPdfCanvasTest, WritesPagesOfTheAskedSize) {
  test::TScratchDir scratch;
  const auto file = scratch.Path() / "pages.pdf";
  auto canvas = MakePdfCanvas(file, 12240, 15840, 300);  // US Letter
  // The page size is given in twentieths of a point, 1440 to the inch: 12240 is 8.5 inches, which
  // at 300 per inch makes 2550, and 15840 is 11 inches, which makes 3300.
  EXPECT_EQ(canvas->Width(), 2550);
  EXPECT_EQ(canvas->Height(), 3300);
  EXPECT_EQ(canvas->PixelsPerInch(), 300);
  TFontRequest font;
  font.FaceName = "Times New Roman";
  font.Height = -50;
  canvas->SetFont(font);
  canvas->TextOut(300, 300, "Page one", 1252);
  canvas->FillRect({300, 400, 900, 420}, Red);
  canvas->NewPage();
  canvas->TextOut(300, 300, "Page two", 1252);
  canvas->Finish();
  canvas->FillRect({0, 0, 10, 10}, 0);  // after the end: nothing, and no harm

  std::ifstream in(file, std::ios::binary);
  const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_NE(pdf.find("/FontFile2"), std::string::npos) << "the face is embedded";
  size_t pages = 0;
  // The newline in the search text keeps the page tree's "/Type /Pages" from being counted as a
  // page.
  for (size_t at = pdf.find("/Type /Page\n"); at != std::string::npos; at = pdf.find("/Type /Page\n", at + 1)) ++pages;
  EXPECT_EQ(pages, 2u);

  // A target whose folder doesn't exist is reported as a canvas error as soon as the canvas is
  // made, before anything is drawn.
  EXPECT_THROW(MakePdfCanvas(scratch.Path() / "no such folder" / "x.pdf", 12240, 15840, 300), TCanvasError);
}

}  // namespace tessarin
