// Drawing embedded objects into a small image: horizontal lines as bars, pictures scaled into
// their rectangle, the scaled-picture cache, placeholders and selection marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/io/rtf/RtfTestSupport.h"
#include "document/layout/BoxPaint.h"
#include "document/layout/LinePaint.h"
#include "document/model/PictureFixtures.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "foundation/Errors.h"
#include "foundation/PictureRoutines.h"
#include "foundation/TColorManager.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TServiceBitmap.h"
#include "platform/ICanvas.h"
#include "platform/ISystemColors.h"
#include "support/TestPaths.h"

namespace tessarin::test {
namespace {

constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Red = 0x0000FF;  // COLORREF
// The same red as above in the order alpha, red, green, blue, with full alpha; COLORREF keeps red
// in the lowest byte.
constexpr uint32_t RedArgb = 0xFFFF0000;

class TWindowColors final : public ISystemColors {
public:
  int32_t SysColor(int32_t index) const override { return index == 8 ? 0 : 0xFFFFFF; }
};

// Stands in for the painter's surroundings with fixed answers and records the selection
// rectangles. Fonts throws, so a paint path that unexpectedly asks for a font fails its test.
class TMarkHost final : public ILinePaintHost {
public:
  std::vector<TRect> Marks;
  bool SpecialSymbolsMode(TDoc&) override { return false; }
  bool TouchesPaintRegion(TDoc&, const TRect&) override { return true; }
  void AddToSelectionRegion(TDoc&, int32_t, const TRect& rect) override { Marks.push_back(rect); }
  bool SpotlightSettingsOpen() override { return false; }
  int32_t CellBackground(TBox&) override { return AutoColor; }
  int32_t FieldListVersion(TDoc&) override { return 1; }
  IFontSystem& Fonts() override { throw TNotAvailable("fonts"); }
};

class ObjectPaintTest : public TPictureTest {
protected:
  // The order matters: the options holder must exist before Options() is used, and the colour
  // manager before it is given the scheme. The scheme is black text on a white page, and the
  // canvas starts out white, so a pixel that isn't white was drawn by the test.
  void SetUp() override {
    TPictureTest::SetUp();
    CreateOptionsHolder();
    Options().View.Flags = 0;
    SetSystemColors(&FSystemColors);
    CreateColorManager();
    TColorScheme scheme;
    scheme.Colors[size_t(TColorItem::AutoText)] = 0;
    scheme.Colors[size_t(TColorItem::PageBackground)] = int32_t(White);
    Options().Colors.ColorScheme = scheme;
    ColorManager().SchemeChanged(scheme);
    ColorManager().UseSchemePalette();
    SetLinePaintHost(&FHost);
    FBitmap = TBitmap32::Make(240, 140);
    FCanvas = MakeBitmapCanvas(FBitmap);
    FCanvas->FillRect({0, 0, 240, 140}, White);
  }
  void TearDown() override {
    // The canvas draws into FBitmap and goes first; the rest is taken down in the reverse order of
    // SetUp.
    FCanvas.reset();
    SetLinePaintHost(nullptr);
    FreeColorManager();
    SetSystemColors(nullptr);
    FreeOptionsHolder();
    TPictureTest::TearDown();
  }

  // A registered 10 × 10 red PNG picture.
  TDocObject& AddPicture(TDoc& doc) {
    // Ownership passes to the document's registry, so the returned reference is good only as long
    // as the document lives.
    auto picture = std::make_unique<TDocPicture>(&doc);
    const auto png = Png(10, 10, RedArgb);
    picture->Image().AssignFile(png.data(), png.size());
    picture->Image().SetKind(ImageKind::Png);
    return doc.ObjectRegistry().RegisterObject(std::move(picture));
  }
  void Draw(TDocObject& object, const TRect& target, uint8_t flags = 0) {
    TObjectPaintRequest request;
    request.DC = FCanvas.get();
    request.Target = target;
    request.Flags = flags;
    object.Paint(request);
  }
  // Drops the alpha byte. White reads the same in either byte order; other colours have to go
  // through PixelOfColor before they are compared with this.
  uint32_t At(int32_t x, int32_t y) const { return FBitmap.Pixel(x, y) & 0xFFFFFF; }
  // Goes down a single column from the top, so the first entry is the upper edge of a bar and the
  // number of entries its thickness.
  std::vector<int32_t> RowsOf(uint32_t color, int32_t x) const {
    std::vector<int32_t> rows;
    for (int32_t y = 0; y < FBitmap.Height; ++y)
      if (At(x, y) == PixelOfColor(color)) rows.push_back(y);
    return rows;
  }

  // The canvas is declared after the bitmap it draws into and is therefore destroyed before it.
  TWindowColors FSystemColors;
  TMarkHost FHost;
  TBitmap32 FBitmap;
  std::unique_ptr<ICanvas> FCanvas;
};

TEST_F(ObjectPaintTest, TheScaledPictureCacheRule) {
  // sameSize counts the earlier draws at this size, so 9 stands for the tenth draw. The area
  // limits include their ends: 128 × 128 is 16,384 pixels and is cached, 127 × 128 is 16,256 and
  // isn't; at the upper end 2048 × 1536 still passes. The dimmed row breaks each of the other
  // conditions at once and is cached all the same.
  const struct {
    const char* name;
    uint8_t kind;
    int32_t sameSize, width, height;
    bool scaled, dimmed, cached;
  } cases[] = {
      {"tenth draw of a scaled PNG", ImageKind::Png, 9, 200, 100, true, false, true},
      {"ninth draw", ImageKind::Png, 8, 200, 100, true, false, false},
      {"JPEG", ImageKind::Jpeg, 9, 200, 100, true, false, true},
      {"metafile", ImageKind::Metafile, 9, 200, 100, true, false, false},
      {"not scaled", ImageKind::Png, 9, 200, 100, false, false, false},
      {"smallest area", ImageKind::Png, 9, 128, 128, true, false, true},
      {"below the smallest area", ImageKind::Png, 9, 127, 128, true, false, false},
      {"largest area", ImageKind::Png, 9, 2048, 1536, true, false, true},
      {"above the largest area", ImageKind::Png, 9, 2049, 1536, true, false, false},
      {"dimmed always", ImageKind::Metafile, 0, 4, 4, false, true, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScaledCacheApplies(c.kind, c.sameSize, c.width, c.height, c.scaled, c.dimmed), c.cached) << c.name;
}

// At 96 pixels per inch: 50 twips are 3 pixels, 100 twips 7.
TEST_F(ObjectPaintTest, AHorizontalLineIsABarBelowTheTopOfItsBox) {
  // The bar is the height less 7 pixels, but at least one pixel thick. 150 twips are 10 pixels and
  // leave 3, 250 twips are 17 and leave 10; 100 and 60 twips leave nothing and are raised to 1.
  const struct {
    int32_t height, top, thickness;
  } cases[] = {{150, 3, 3}, {250, 3, 10}, {100, 3, 1}, {60, 3, 1}};
  for (const auto& c : cases) {
    // The cases share one canvas, and red rows of a thicker bar would be counted again in the next
    // case.
    FCanvas->FillRect({0, 0, 240, 140}, White);
    TDocObject line(nullptr);
    line.FormatParams().SetProp(ShapeProp::HeightHR, 1);
    line.FormatParams().SetProp(ShapeProp::FillColor, int32_t(Red));
    line.FormatParams().Height = c.height;
    ASSERT_TRUE(line.IsHorizontalLine());
    Draw(line, {10, 20, 110, 40});
    // Column 50 lies well inside the target, which runs from 10 to 110.
    const std::vector<int32_t> rows = RowsOf(Red, 50);
    ASSERT_EQ(int32_t(rows.size()), c.thickness) << c.height;
    EXPECT_EQ(rows.front(), 20 + c.top) << c.height;
  }
}

// The writers and the line's fill picture read an unset fill colour as the stored default, so the
// screen must too: a white line chosen in the dialog is stored as unset.
TEST_F(ObjectPaintTest, AHorizontalLineWithoutAStoredFillIsDrawnInTheDefaultFill) {
  // On a white canvas a white bar could not be told from one that wasn't drawn.
  constexpr uint32_t Grey = 0x808080;
  const struct {
    const char* name;
    // An empty value skips SetProp altogether, which differs from storing 0, the colour black.
    std::optional<int32_t> fill;
    uint32_t drawn;
  } cases[] = {
      {"no fill stored", std::nullopt, White},
      {"white chosen", int32_t(White), White},
      {"red chosen", int32_t(Red), Red},
      {"black chosen", 0, 0},
  };
  for (const auto& c : cases) {
    FCanvas->FillRect({0, 0, 240, 140}, Grey);
    TDocObject line(nullptr);
    line.FormatParams().SetProp(ShapeProp::HeightHR, 1);
    if (c.fill) line.FormatParams().SetProp(ShapeProp::FillColor, *c.fill);
    line.FormatParams().Height = 150;
    Draw(line, {10, 20, 110, 40});
    // The bar starts 3 pixels below 20 and is 3 thick, covering rows 23 to 25, so row 24 is its
    // middle.
    EXPECT_EQ(At(50, 24), PixelOfColor(c.drawn)) << c.name;
    // Reading the property back has to give the colour on the screen, also in the case where
    // nothing was stored.
    EXPECT_EQ(uint32_t(line.FormatParams().GetProp(ShapeProp::FillColor)), c.drawn) << c.name << ": what is written";
  }
}

TEST_F(ObjectPaintTest, APictureIsScaledIntoItsRectangle) {
  TDoc doc(true);
  TDocObject& picture = AddPicture(doc);
  // Stretches 10 × 10 pixels to 40 × 20. Right and bottom are exclusive: (59, 29) is the last red
  // pixel, while column 60 and row 30 stay white.
  Draw(picture, {20, 10, 60, 30});
  EXPECT_EQ(At(20, 10), PixelOfColor(Red));
  EXPECT_EQ(At(59, 29), PixelOfColor(Red));
  EXPECT_EQ(At(60, 20), White);
  EXPECT_EQ(At(40, 30), White);
  EXPECT_EQ(picture.Image().UseCount(), 1);
  EXPECT_EQ(PictureBudget().LastDrawn(), &picture);
}

TEST_F(ObjectPaintTest, ADimmedPictureIsDrawnLightened) {
  TDoc doc(true);
  TDocObject& picture = AddPicture(doc);
  Draw(picture, {20, 10, 60, 30}, ObjectPaintFlag::Dimmed);
  EXPECT_EQ(At(40, 20), PixelOfColor(LightenColor(Red)));
  // At 40 × 20 and on its first draw this picture would miss the cache by size and by count; being
  // dimmed is enough to put it there.
  EXPECT_FALSE(picture.ScaledCache().Bitmap.Empty());
  EXPECT_TRUE(picture.ScaledCache().Dimmed);
}

TEST_F(ObjectPaintTest, AScaledPictureDrawnAgainAndAgainIsDrawnFromTheCacheFromItsTenthDraw) {
  TDoc doc(true);
  TDocObject& picture = AddPicture(doc);
  // The area has to lie above the lower limit of 16,384 pixels, or the tenth draw would not fill
  // the cache either.
  const TRect target{10, 10, 210, 110};  // 20,000 pixels
  for (int32_t draw = 1; draw <= 9; ++draw) {
    Draw(picture, target);
    EXPECT_TRUE(picture.ScaledCache().Bitmap.Empty()) << "draw " << draw;
  }
  Draw(picture, target);
  // The cache holds the picture at the size of the target, not at its own width of 10.
  EXPECT_EQ(picture.ScaledCache().Bitmap.Width, 200);
  EXPECT_EQ(At(100, 60), PixelOfColor(Red));
  // A new size starts counting again.
  Draw(picture, {10, 10, 209, 110});
  // The draw above was 199 pixels wide instead of 200, and one pixel is enough to start over.
  EXPECT_EQ(picture.ScaledCache().SameSizeCount, 0);
}

TEST_F(ObjectPaintTest, WithPlaceholdersAPictureIsFramedAndNotDecoded) {
  // SetUp sets the flags back to 0 for each test, so this doesn't carry over.
  Options().View.Flags = ViewFlag::PicturePlaceholders;
  TDoc doc(true);
  TDocObject& picture = AddPicture(doc);
  Draw(picture, {20, 10, 120, 60});
  // Checked after drawing: painting the frame must not have loaded the image.
  EXPECT_TRUE(picture.Image().Unloaded());
  const uint32_t frame = uint32_t(ColorManager().ActivePalette().Color(TColorItem::PageMarginBorder));
  // 20 and 119 are the first and last columns of the target, and (30, 20) below lies inside the
  // frame, where nothing may be drawn.
  EXPECT_EQ(At(20, 30), PixelOfColor(frame));
  EXPECT_EQ(At(119, 30), PixelOfColor(frame));
  EXPECT_EQ(At(30, 20), White);
}

TEST_F(ObjectPaintTest, ASelectedObjectAddsItsMarksToTheSelection) {
  TDoc doc(true);
  TDocObject& picture = AddPicture(doc);
  Draw(picture, {20, 10, 60, 30}, ObjectPaintFlag::Selected);
  EXPECT_EQ(FHost.Marks.size(), 4u + 8u) << "a frame and eight handles";
  // The handle at the lower right corner is 6 × 6 pixels and lies within the target, ending at its
  // exclusive edges 60 and 30.
  const TRect corner{54, 24, 60, 30};
  EXPECT_NE(std::find(FHost.Marks.begin(), FHost.Marks.end(), corner), FHost.Marks.end());

  FHost.Marks.clear();
  // With this setting the handles are left out and the four frame bars remain.
  picture.FormatParams().ZoomToFitPage = 1;
  Draw(picture, {20, 10, 60, 30}, ObjectPaintFlag::Selected);
  // Stops the test on a wrong count, since the next line reads the first entry.
  ASSERT_EQ(FHost.Marks.size(), 4u);
  EXPECT_EQ(FHost.Marks[0], (TRect{20, 10, 60, 12})) << "a frame two pixels wide";
}

// A picture-heavy document of the corpus: every metafile picture the RTF reader keeps is played
// into its rectangle, and nothing of it reaches outside.
TEST_F(ObjectPaintTest, MetafilePicturesOfADocumentArePlayedIntoTheirRectangles) {
  // The corpus need not be present; without the file the test is skipped rather than failed.
  const std::filesystem::path file = CorpusDir() / "rtf" / "rtfjs" / "test" / "rtf-test-files" / "wmf" / "source.rtf";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no corpus file " << file;
  std::ifstream in(file, std::ios::binary);
  const std::string rtf{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  TFixtureFontSystem fonts;
  TQuietBoxes boxes;
  BeginRtfLoading(fonts, &boxes);
  std::unique_ptr<TDoc> doc = LoadRtfText(rtf);
  ASSERT_NE(doc, nullptr);
  // Leaves a margin of 20 pixels at the sides and 10 above and below, where anything drawn too far
  // would show.
  const TRect target{20, 10, 220, 130};
  int32_t metafiles = 0;
  for (int32_t i = 0; i < doc->ObjectRegistry().Count(); ++i) {
    TDocObject& object = doc->ObjectRegistry().Object(i);
    if (object.Image().Kind() != ImageKind::Metafile) continue;
    ++metafiles;
    // Wiped for each picture, so that the pixels counted below come from this one alone.
    FCanvas->FillRect({0, 0, 240, 140}, White);
    Draw(object, target);
    int32_t inside = 0, outside = 0;
    for (int32_t y = 0; y < 140; ++y)
      for (int32_t x = 0; x < 240; ++x) {
        const bool in = x >= target.Left && x < target.Right && y >= target.Top && y < target.Bottom;
        // The conditional picks the counter to raise, so each pixel that isn't white counts either
        // as inside or as outside.
        if (At(x, y) != White) ++(in ? inside : outside);
      }
    EXPECT_GT(inside, 0) << "picture " << i;
    EXPECT_EQ(outside, 0) << "picture " << i;
  }
  // Without this lower bound the test would pass even if the reader had kept no metafiles and the
  // loop had checked nothing.
  EXPECT_GE(metafiles, 15);
  // The document is released while the loading set-up and the local font system still exist.
  doc.reset();
  EndRtfLoading();
}

}  // namespace
}  // namespace tessarin::test
