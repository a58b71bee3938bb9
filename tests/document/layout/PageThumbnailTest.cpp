/*
 * Draws page thumbnails into an off-screen bitmap and checks single pixels and pixel runs of the
 * result. SetUp prepares the colour services, a white bitmap with a canvas on it and default page
 * parameters; a test then changes FParams, calls Draw and reads the picture back through At,
 * PageRuns and FirstText. Expected positions come from whole-number divisions that drop the
 * remainder, so the constants must be worked out anew when FRect or the default page changes. A
 * test that draws twice paints the bitmap white in between, or the first picture would remain
 * around the second.
 */
#include "document/layout/PageThumbnail.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "document/layout/TPageParams.h"
#include "foundation/TColorManager.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TServiceBitmap.h"
#include "platform/ICanvas.h"
#include "platform/ISystemColors.h"

namespace tessarin::test {
namespace {

constexpr uint32_t Brush = 0x404040;

class TThumbnailColors final : public ISystemColors {
public:
  int32_t SysColor(int32_t index) const override { return index == 8 ? 0 : 0xFFFFFF; }
};

// Letter pages (12240 × 15840 twips) into 120 × 130 pixels less 20 for the border: one page at
// 144 twips a pixel is 85 × 110 pixels from (27, 20); two pages at 257 twips a pixel are 47 × 61
// pixels each, from (20, 44) and (72, 44).
constexpr int32_t OneScale = 144;
// Spare room is halved and rounded down: 10 + (120 - 85) / 2 = 27 here, and 10 + (130 - 61) / 2 =
// 44 for the top of two pages.
constexpr int32_t OneLeft = 27;
constexpr int32_t OneTop = 20;
constexpr int32_t TwoScale = 257;
constexpr int32_t TwoTop = 44;

class TPageThumbnailTest : public testing::Test {
protected:
  void SetUp() override {
    CreateOptionsHolder();
    SetSystemColors(&FSystemColors);
    CreateColorManager();
    // Ten pixels larger than FRect on each side, so that a stray pixel outside the rectangle lands
    // in the bitmap and can be seen.
    FBitmap = TBitmap32::Make(140, 150);
    FCanvas = MakeBitmapCanvas(FBitmap);
    FCanvas->FillRect({0, 0, 140, 150}, 0xFFFFFF);
    SetDefaultPageParams(FParams);
    // The expected colours are read from the palette, so the colour manager must exist by now.
    FPaper = PixelOfColor(uint32_t(ColorManager().GetDefaultPalette().Color(TColorItem::PageBackground)));
    FText = PixelOfColor(uint32_t(ColorManager().GetDefaultPalette().Color(TColorItem::AutoText)));
  }
  void TearDown() override {
    // Undoes SetUp in reverse order; a service added there belongs at the mirrored place here.
    FCanvas.reset();
    FreeColorManager();
    SetSystemColors(nullptr);
    FreeOptionsHolder();
  }

  void Draw(const TColumnSettings* columns, const TThumbnailPageNumber* number, int32_t applyTo, int32_t flags) {
    DrawPageThumbnail(*FCanvas, FRect, FParams, columns, number, applyTo, flags, Brush);
  }
  uint32_t At(int32_t x, int32_t y) const { return FBitmap.Pixel(x, y) & 0xFFFFFF; }
  // Runs of pixels that are not the brush in a row of the thumbnail, as [first, last] pairs.
  std::vector<std::pair<int32_t, int32_t>> PageRuns(int32_t y) const {
    std::vector<std::pair<int32_t, int32_t>> runs;
    for (int32_t x = FRect.Left; x < FRect.Right; ++x) {
      if (At(x, y) == PixelOfColor(Brush)) continue;
      // A pixel next to the last run extends it, any other starts a new one: pixels 27 to 111 give
      // the single pair {27, 111}, which is 85 wide because both ends count. A row of nothing but
      // brush gives an empty list.
      if (!runs.empty() && runs.back().second == x - 1)
        runs.back().second = x;
      else
        runs.push_back({x, x});
    }
    return runs;
  }
  // The first pixel of text colour in a row from x on.
  int32_t FirstText(int32_t from, int32_t to, int32_t y) const {
    // The end is inclusive, to match the pairs of PageRuns.
    for (int32_t x = from; x <= to; ++x)
      if (At(x, y) == FText) return x;
    return -1;
  }

  TThumbnailColors FSystemColors;
  TBitmap32 FBitmap;
  std::unique_ptr<ICanvas> FCanvas;
  TRect FRect{10, 10, 130, 140};
  TPageParams FParams;
  uint32_t FPaper = 0;
  uint32_t FText = 0;
};

TEST_F(TPageThumbnailTest, APageIsScaledAndCentredInTheRectangle) {
  Draw(nullptr, nullptr, 0, 0);
  const auto runs = PageRuns(75);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].second - runs[0].first + 1, 85);
  EXPECT_EQ(runs[0].first, OneLeft);
  EXPECT_EQ(PageRuns(OneTop - 1).size(), 0u);
  EXPECT_EQ(PageRuns(OneTop).size(), 1u);
  EXPECT_EQ(At(15, 15), PixelOfColor(Brush));
  EXPECT_EQ(At(0, 0), 0xFFFFFFu) << "nothing outside the rectangle";
}

TEST_F(TPageThumbnailTest, MirrorMarginsShowFacingPagesUnlessColumnsAreGiven) {
  FParams.MirrorMargins = 1;
  // Whole multiples of the scale, so the margins come out at exactly 3 and 10 pixels without
  // rounding.
  FParams.LeftMargin = 3 * TwoScale;
  FParams.RightMargin = 10 * TwoScale;
  Draw(nullptr, nullptr, 0, 0);
  // 44 + 5 + 2 = 51: two pixels below the top margin, inside the text of both pages.
  const int32_t textRow = TwoTop + 1440 / TwoScale + 2;
  const auto runs = PageRuns(textRow);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].first - runs[0].second - 1, 5) << "five pixels apart";
  // The left page shows its margins exchanged: the wide one on the left.
  EXPECT_EQ(FirstText(runs[0].first, runs[0].second, textRow) - runs[0].first, 10);
  EXPECT_EQ(FirstText(runs[1].first, runs[1].second, textRow) - runs[1].first, 3);

  FCanvas->FillRect({0, 0, 140, 150}, 0xFFFFFF);
  TColumnSettings columns{};
  // One column is enough: passing settings at all gives the single page, although MirrorMargins is
  // still set.
  columns.ColumnCount = 1;
  Draw(&columns, nullptr, 0, 0);
  EXPECT_EQ(PageRuns(75).size(), 1u);
}

TEST_F(TPageThumbnailTest, ColumnsShowAsBarsWithTheLineBetween) {
  TColumnSettings columns{};
  columns.ColumnCount = 2;
  columns.EqualWidth = 1;
  columns.Spacing = 720;
  columns.LineBetween = 1;
  // The settings start zeroed, so the widths are filled in before drawing and before
  // GetColumnBounds is asked.
  FitColumnWidths(columns, FParams);
  Draw(&columns, nullptr, 0, 0);
  const int32_t textLeft = OneLeft + 1800 / OneScale;
  const int32_t row = OneTop + 1440 / OneScale + 10;
  const TColumnBounds second = GetColumnBounds(columns, FParams, 1);
  // 360 is half the spacing of 720, so this is the middle of the gap before the second column. At
  // row a bar is drawn, at row + 1 there is only the line.
  const int32_t lineX = textLeft + (second.Left - 360) / OneScale;
  EXPECT_EQ(At(lineX, row + 1), FText) << "the line runs through the gaps between bars";
  EXPECT_EQ(At(lineX - 1, row + 1), FPaper);
  EXPECT_EQ(At(textLeft + second.Left / OneScale, row), FText);
}

TEST_F(TPageThumbnailTest, TheFrameFlagFramesThePageAndTheEnvelopeFlagDrawsAStamp) {
  Draw(nullptr, nullptr, 0, ThumbnailFlag::Frame);
  const uint32_t border = PixelOfColor(uint32_t(ColorManager().GetDefaultPalette().Color(TColorItem::PageBorder)));
  // The frame lies around the page, in pixel columns 26 and 112, and leaves the page's own 85
  // pixels untouched.
  EXPECT_EQ(At(OneLeft - 1, 75), border);
  EXPECT_EQ(At(OneLeft + 85, 75), border);
  EXPECT_EQ(At(OneLeft, 75), FPaper);

  FCanvas->FillRect({0, 0, 140, 150}, 0xFFFFFF);
  FParams.PageWidth = 9360;
  FParams.PageHeight = 5220;
  Draw(nullptr, nullptr, 0, ThumbnailFlag::Envelope);
  // 9360 / 100 = 93 twips a pixel: an envelope of 100 × 56 pixels and a stamp of 9.
  const int32_t scale = 9360 / 100;
  const int32_t width = 9360 / scale;
  const int32_t height = 5220 / scale;
  const int32_t left = 10 + (120 - width) / 2;
  const int32_t top = 10 + (130 - height) / 2;
  // With left = 20 and top = 47 the stamp keeps a twentieth of the page off the edges: its right
  // end is 20 + 100 - 5 = 115, exclusive, and its top 47 + 2 = 49. Its size is (100 + 56) / 16 =
  // 9, so its left edge is at 106.
  const int32_t stampRight = left + width - width / 20;
  const int32_t stampTop = top + height / 20;
  EXPECT_EQ(At(stampRight - 1, stampTop), FText);
  EXPECT_EQ(At(stampRight - (width + height) / 16, stampTop + 1), FText);
  EXPECT_EQ(At(stampRight, stampTop), FPaper);
}

TEST_F(TPageThumbnailTest, ThePageNumberMarkerFollowsAlignmentAndSide) {
  FParams.MirrorMargins = 1;
  const struct {
    uint8_t alignment;
    bool leftPageAtLeftMargin;
  } cases[] = {{0, true}, {2, false}, {3, false}, {4, true}};
  for (const auto& c : cases) {
    FCanvas->FillRect({0, 0, 140, 150}, 0xFFFFFF);
    const TThumbnailPageNumber number{0, c.alignment};
    Draw(nullptr, &number, 0, 0);
    // The marker is taken as three pixels high and centred in the top margin of 5 pixels: y = 44 +
    // 1 = 45, and y + 1 is its middle row.
    const int32_t y = TwoTop + (1440 / TwoScale - 3) / 2;
    const auto runs = PageRuns(y + 1);
    ASSERT_EQ(runs.size(), 2u);
    const int32_t marker = FirstText(runs[0].first, runs[0].second, y + 1);
    // Needed before the side is judged: a missing marker gives -1, which would pass for the left
    // margin below.
    ASSERT_GE(marker, 0) << int(c.alignment);
    // 24 is about half of the 47 pixels of a page. Only the left one of the facing pages is looked
    // at.
    const bool atLeft = marker - runs[0].first < 24;
    EXPECT_EQ(atLeft, c.leftPageAtLeftMargin) << int(c.alignment);
  }
}

}  // namespace
}  // namespace tessarin::test
