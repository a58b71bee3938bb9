/*
 * Checks how page slots are laid out in a document view, together with the helpers for margins,
 * draft text width, scrolling and display fonts. Most tests build a view at a mode and zoom,
 * describe the pages in a TArrangeInput, and compare what ArrangePageSlots returns with numbers
 * worked out by hand. Page sizes start as twips and become pixels through the view's own
 * resolution, so the view has to be set up before its pages are described. At 100 % one pixel is
 * 15 twips.
 */
#include "document/layout/ViewMetrics.h"

#include <gtest/gtest.h>

#include <string>

#include "document/layout/TPageParams.h"
#include "foundation/FormatRecords.h"
#include "foundation/FormatManagersFixture.h"
#include "foundation/GuiMetrics.h"
#include "foundation/TSharedFont.h"
#include "platform/ITextMeasurer.h"

namespace tessarin {
namespace {

constexpr int32_t LetterWidth = 12240;  // twips: 816 pixels at 100 %
constexpr int32_t LetterHeight = 15840;  // 1056 pixels at 100 %

// A view at a zoom and a zoom mode, with the page metrics of the largest page.
struct TTestView {
  TDocView View;
  TTestView(uint8_t viewMode, int32_t zoom, uint8_t zoomMode, int32_t pageWidth = LetterWidth,
            int32_t pageHeight = LetterHeight) {
    View.InitViewMode(viewMode);
    // The zooms used here divide exactly: 100 % gives 96 pixels per inch, 50 % gives 48 and 25 %
    // gives 24. A zoom that does not divide would be cut down by the integer division and shift
    // the expected rectangles.
    const int32_t ppi = ScreenLogPixels * zoom / 100;
    View.SetOutputResolution(ScreenLogPixels, ppi, ppi, zoom);
    View.SetZoomState({zoom, zoomMode});
    View.PageMetrics().PageWidth = pageWidth;
    View.PageMetrics().PageHeight = pageHeight;
    // The resolution must already be set here, because the conversion depends on it. Both
    // directions have the same ppi, so the vertical conversion serves for the width too.
    View.PageMetrics().PageWidthZoomed = View.TwipsToPixelsY(pageWidth);
    View.PageMetrics().PageHeightZoomed = View.TwipsToPixelsY(pageHeight);
  }
};

TArrangedPageInfo Page(const TDocView& view, int32_t width = LetterWidth, int32_t height = LetterHeight,
                       int32_t contentTop = 1440, int32_t contentBottom = LetterHeight - 1440) {
  // The units are mixed: the width is handed over in zoomed pixels, while the height and the two
  // content edges stay in twips.
  return {view.TwipsToPixelsY(width), height, true, contentTop, contentBottom};
}

// Describes equal Letter pages in a fully paginated document. Tests that need unequal pages pass 0
// and fill Pages themselves; tests of unfinished pagination switch PaginationComplete off
// afterwards.
TArrangeInput Input(const TDocView& view, int32_t pages, TPixelSize textArea = {1000, 700}) {
  TArrangeInput in;
  in.TextArea = textArea;
  in.PaginationComplete = true;
  for (int32_t i = 0; i < pages; ++i) in.Pages.push_back(Page(view));
  return in;
}

// Gives a rectangle as text in the order left, top, right, bottom, so that a failed comparison
// prints readable coordinates.
std::string Describe(const TRect& r) {
  return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
         std::to_string(r.Bottom);
}

TEST(ViewMetricsTest, PrintLayoutPlacesAsManyPagesPerRowAsTheWindowHolds) {
  const struct {
    int32_t zoom, pages;
    TPixelSize area;
    // The count is what fits, but at least 1 and at most the number of pages. At 25 % a page is
    // 204 pixels wide and (1000 - 10) div 214 = 4 would fit, yet two pages give 2.
    int32_t perRow;
    // The row is centred as a block. Two pages at 50 % take 2 * 408 + 10 = 826 pixels, which
    // leaves (1000 - 826) div 2 = 87 on the left. An odd last page takes the left slot of its row
    // and is not centred alone.
    std::vector<std::string> rects;
    // The extent is the last row's bottom plus 10 pixels, but no smaller than the window: at 25 %
    // the row ends at 274 and the height is still 700.
    TPixelSize extent;
  } cases[] = {
      // 100 %: 816 × 1056 pages, one per row, centred in a 1000-pixel window, 10 pixels apart.
      {100, 3, {1000, 700}, 1, {"92,10,908,1066", "92,1076,908,2132", "92,2142,908,3198"}, {1000, 3208}},
      // 50 %: 408 × 528, two fit in (1000 - 10) div 418.
      {50, 5, {1000, 700}, 2,
       {"87,10,495,538", "505,10,913,538", "87,548,495,1076", "505,548,913,1076", "87,1086,495,1614"}, {1000, 1624}},
      // A window narrower than one page still gets one page per row and scrolls sideways.
      {100, 1, {500, 400}, 1, {"10,10,826,1066"}, {836, 1076}},
      // Fewer pages than would fit: one row of both.
      {25, 2, {1000, 700}, 2, {"291,10,495,274", "505,10,709,274"}, {1000, 700}},
  };
  for (const auto& c : cases) {
    TTestView v(ViewModes::PrintLayout, c.zoom, ZoomModes::Percent);
    const TPageArrangement a = ArrangePageSlots(v.View, Input(v.View, c.pages, c.area));
    EXPECT_EQ(a.PagesPerRow, c.perRow) << "zoom " << c.zoom;
    ASSERT_EQ(a.PageRects.size(), c.rects.size()) << "zoom " << c.zoom;
    for (size_t i = 0; i < c.rects.size(); ++i) EXPECT_EQ(Describe(a.PageRects[i]), c.rects[i]) << "zoom " << c.zoom << " page " << i;
    EXPECT_EQ(a.Extent, c.extent) << "zoom " << c.zoom;
    EXPECT_TRUE(a.PlaceholderRects.empty());
  }
}

TEST(ViewMetricsTest, RowTopsAndScrollBarPagesFollowTheRows) {
  TTestView v(ViewModes::PrintLayout, 100, ZoomModes::Percent);
  TArrangeInput in = Input(v.View, 3);
  // Both coordinates lie beyond what can be scrolled, so the result shows the clamping in each
  // direction.
  in.ScrollOrigin = {500, 9000};
  const TPageArrangement a = ArrangePageSlots(v.View, in);
  EXPECT_EQ(a.RowTops, (std::vector<int32_t>{10, 1076, 2142}));
  // A scroll page is nine tenths of the window here: 900 of 1000 across and 630 of 700 down.
  EXPECT_EQ(a.HorzScrollPage, 900);
  EXPECT_EQ(a.VertScrollPage, 630);
  // The origin is kept inside the extent: 1000 - 1000 and 3208 - 700.
  EXPECT_EQ(a.ScrollOrigin, (TPoint{0, 2508}));
}

TEST(ViewMetricsTest, TwoPageModeShowsPageOneAloneOnTheRight) {
  TTestView v(ViewModes::PrintLayout, 50, ZoomModes::TwoPages);
  const TPageArrangement a = ArrangePageSlots(v.View, Input(v.View, 3));
  EXPECT_EQ(a.PagesPerRow, 2);
  // The empty slot counts as a place in the first row, so three pages take four slots and two
  // rows. Page 0 starts at 87 + 408 + 10 = 505.
  EXPECT_TRUE(a.LeadingEmptySlot);
  EXPECT_EQ(Describe(a.PageRects[0]), "505,10,913,538");
  EXPECT_EQ(Describe(a.PageRects[1]), "87,548,495,1076");
  EXPECT_EQ(Describe(a.PageRects[2]), "505,548,913,1076");
  EXPECT_EQ(a.Extent, (TPixelSize{1000, 1086}));
  // One page-down moves one row of pages.
  EXPECT_EQ(a.VertScrollPage, 538);
}

TEST(ViewMetricsTest, FitModesShowOnePagePerRow) {
  // At 25 % four pages would fit side by side in Percent mode, so a result of 1 comes from the
  // zoom mode and not from lack of room.
  for (uint8_t mode : {ZoomModes::PageWidth, ZoomModes::TextWidth, ZoomModes::WholePage}) {
    TTestView v(ViewModes::PrintLayout, 25, mode);
    const TPageArrangement a = ArrangePageSlots(v.View, Input(v.View, 4));
    EXPECT_EQ(a.PagesPerRow, 1) << "mode " << int(mode);
    // Whole Page scrolls by one row, a 264-pixel page plus the 10-pixel gap; the width modes keep
    // nine tenths of the window height.
    EXPECT_EQ(a.VertScrollPage, mode == ZoomModes::WholePage ? 274 : 630) << "mode " << int(mode);
  }
}

TEST(ViewMetricsTest, ALandscapePageAmongPortraitPagesIsCentredByItsOwnWidth) {
  // The landscape page is the widest: W = 1056.
  TTestView v(ViewModes::PrintLayout, 100, ZoomModes::Percent, LetterHeight, LetterHeight);
  // The list starts empty because the pages differ. The second one swaps width and height and
  // takes its content bottom from the shorter side.
  TArrangeInput in = Input(v.View, 0, {1300, 700});
  in.Pages = {Page(v.View), Page(v.View, LetterHeight, LetterWidth, 1440, LetterWidth - 1440), Page(v.View)};
  const TPageArrangement a = ArrangePageSlots(v.View, in);
  EXPECT_EQ(a.PagesPerRow, 1);
  EXPECT_EQ(Describe(a.PageRects[0]), "232,10,1048,1066");  // (1300 - 20 - 816) div 2
  EXPECT_EQ(Describe(a.PageRects[1]), "122,1076,1178,1892");  // (1300 - 1066 + 10) div 2
  EXPECT_EQ(Describe(a.PageRects[2]), "232,1902,1048,2958");
}

// With white space hidden a page shrinks to its content plus 100 twips on either side. The gap
// between pages is 2 pixels and the first page starts at 3.
TEST(ViewMetricsTest, HiddenWhiteSpaceShowsTheContentWithAMarginAndEmptyPagesTakeNoRoom) {
  TTestView v(ViewModes::PrintLayout, 100, ZoomModes::Percent);
  TArrangeInput in = Input(v.View, 0);
  in.WhiteSpaceHidden = true;
  TArrangedPageInfo empty = Page(v.View);
  // Without content the slot gets a height of -2, so its bottom lies above its top. Code that
  // reads these rectangles must accept that.
  empty.HasContent = false;
  in.Pages = {Page(v.View, LetterWidth, LetterHeight, 1440, 14400), empty, Page(v.View, LetterWidth, LetterHeight, 1440, 3000)};
  const TPageArrangement a = ArrangePageSlots(v.View, in);
  // 1340..14500 twips: 877 pixels, 89 hidden above; 3 pixels above the first page.
  EXPECT_EQ(Describe(a.PageRects[0]), "92,3,908,880");
  EXPECT_EQ(a.HiddenTopPx[0], 89);
  // The empty page is -2 high and with its 2-pixel gap takes no room.
  EXPECT_EQ(Describe(a.PageRects[1]), "92,882,908,880");
  // The last page of a complete document reaches the page bottom: 1340..15840 twips.
  EXPECT_EQ(Describe(a.PageRects[2]), "92,882,908,1849");
  EXPECT_EQ(a.HiddenTopPx[2], 89);
  // The last page ends at 882 + 967 = 1849, and 5 more pixels close the extent.
  EXPECT_EQ(a.Extent, (TPixelSize{1000, 1854}));
}

TEST(ViewMetricsTest, HiddenWhiteSpaceStaysInsideThePage) {
  TTestView v(ViewModes::PrintLayout, 100, ZoomModes::Percent);
  TArrangeInput in = Input(v.View, 0);
  in.WhiteSpaceHidden = true;
  // In a complete document the last page would be stretched to the page bottom anyway. Leaving
  // pagination open makes the clamped content margin the thing that is tested.
  in.PaginationComplete = false;
  in.OldExtent = {1000, 0};
  // Adding 100 twips would start the strip at -50 and end it 80 twips below the page. Both ends
  // are held at the page edges, which leaves the full 1056 pixels and nothing hidden above.
  in.Pages = {Page(v.View, LetterWidth, LetterHeight, 50, LetterHeight - 20)};
  const TPageArrangement a = ArrangePageSlots(v.View, in);
  EXPECT_EQ(Describe(a.PageRects[0]), "92,3,908,1059");
  EXPECT_EQ(a.HiddenTopPx[0], 0);
}

TEST(ViewMetricsTest, DraftViewsShowTheTextStripOfEachPage) {
  const struct {
    uint8_t mode;
    bool centred, inTable;
    // DraftLeft of 420 twips is 28 pixels. Centring uses the 576-pixel text width with 28 pixels
    // on both sides, 632 in all. A table in the first paragraph moves the start down from 10 to
    // 20.
    int32_t left, firstTop;
  } cases[] = {
      {ViewModes::Draft, false, false, 28, 10},
      {ViewModes::Draft, true, false, 184, 10},  // (1000 - 632) div 2
      {ViewModes::DraftWrapped, false, false, 184, 10},
      {ViewModes::Draft, false, true, 28, 20},
  };
  for (const auto& c : cases) {
    TTestView v(c.mode, 100, ZoomModes::Percent);
    TArrangeInput in = Input(v.View, 0);
    in.DraftLeft = 420;
    in.DraftWidth = 8640;
    in.CenteredDraft = c.centred;
    in.FirstParInTable = c.inTable;
    in.Pages = {Page(v.View, LetterWidth, LetterHeight, 1440, 14400), Page(v.View, LetterWidth, LetterHeight, 1440, 2880)};
    const TPageArrangement a = ArrangePageSlots(v.View, in);
    const std::string name = "mode " + std::to_string(c.mode) + " centred " + std::to_string(c.centred);
    EXPECT_EQ(a.PagesPerRow, 1) << name;
    // 12960 twips are 864 pixels, one less in Draft; rows follow without a gap.
    EXPECT_EQ(a.PageRects[0], (TRect{c.left, c.firstTop, c.left + 816, c.firstTop + 863})) << name;
    // The second strip has 1440 twips of content, 96 pixels less one. Both rectangles keep the
    // full page width of 816, although the text is narrower.
    EXPECT_EQ(a.PageRects[1], (TRect{c.left, c.firstTop + 863, c.left + 816, c.firstTop + 863 + 95})) << name;
    EXPECT_EQ(a.HiddenTopPx[0], 96) << name;
    EXPECT_EQ(a.Extent, (TPixelSize{1000, c.firstTop + 863 + 95 + 10})) << name;
  }
}

TEST(ViewMetricsTest, IncompletePaginationAddsPlaceholdersAsFarAsTheOldView) {
  TTestView v(ViewModes::PrintLayout, 100, ZoomModes::Percent);
  TArrangeInput in = Input(v.View, 1);
  in.PaginationComplete = false;
  in.OldExtent = {1000, 3000};
  const TPageArrangement a = ArrangePageSlots(v.View, in);
  EXPECT_EQ(a.FirstPlaceholderSlot, 1);
  // Row bottoms fall at 1066, 2132 and 3198. The third is the first one past 3000, so the one real
  // page is followed by two placeholders.
  ASSERT_EQ(a.PlaceholderRects.size(), 2u);
  EXPECT_EQ(Describe(a.PlaceholderRects[0]), "92,1076,908,2132");
  EXPECT_EQ(Describe(a.PlaceholderRects[1]), "92,2142,908,3198");
  EXPECT_EQ(a.Extent, (TPixelSize{1000, 3208}));

  // A taller old view gets placeholders until one row ends below it: five rows, to 5330.
  in.OldExtent = {1000, 5000};
  const TPageArrangement taller = ArrangePageSlots(v.View, in);
  EXPECT_EQ(taller.PlaceholderRects.size(), 4u);
  EXPECT_EQ(taller.Extent, (TPixelSize{1000, 5340}));
}

// Slots that take no room (an empty model page in Draft, or with white space hidden) can never
// reach the old view's bottom; the estimate stops instead of running on.
TEST(ViewMetricsTest, PlaceholdersThatTakeNoRoomEndTheEstimate) {
  for (uint8_t mode : {ViewModes::Draft, ViewModes::PrintLayout}) {
    TTestView v(mode, 100, ZoomModes::Percent);
    TArrangeInput in = Input(v.View, 1);
    in.Pages[0].HasContent = false;
    in.WhiteSpaceHidden = true;
    in.PaginationComplete = false;
    in.OldExtent = {1000, 5000};
    const TPageArrangement a = ArrangePageSlots(v.View, in);
    // One placeholder may be tried before the estimate finds that it gains no height; the test
    // accepts that or none.
    EXPECT_LE(a.PlaceholderRects.size(), 1u) << "mode " << int(mode);
    // The old height is kept even though no slot reaches it, so the extent does not collapse while
    // pagination is still running.
    EXPECT_EQ(a.Extent, (TPixelSize{1000, 5000})) << "mode " << int(mode);
  }
}

TEST(ViewMetricsTest, WithoutPagesTheViewStillFillsTheWindow) {
  TTestView v(ViewModes::PrintLayout, 100, ZoomModes::Percent);
  TArrangeInput in = Input(v.View, 0);
  EXPECT_EQ(ArrangePageSlots(v.View, in).Extent, (TPixelSize{1000, 700}));

  // Before the first page is laid out, one slot of the first section's page height stands in.
  in.PaginationComplete = false;
  // With no page in the list, the height comes from this field, already in pixels. The 816-pixel
  // width can only come from the view's page metrics.
  in.FirstSectionPageHeightPx = 1056;
  const TPageArrangement a = ArrangePageSlots(v.View, in);
  ASSERT_EQ(a.PlaceholderRects.size(), 1u);
  EXPECT_EQ(Describe(a.PlaceholderRects[0]), "92,10,908,1066");
  EXPECT_EQ(a.Extent, (TPixelSize{1000, 1076}));
}

TEST(ViewMetricsTest, CentredSpotlightAddsHalfAScreenAboveAndBelow) {
  TTestView v(ViewModes::PrintLayout, 100, ZoomModes::Percent);
  v.View.SetSpotlight(true);
  TArrangeInput in = Input(v.View, 1);
  in.CenterSpotlight = true;
  // Half of 1080 is 540. The first page moves from 10 to 550, and the same 540 is added below the
  // usual extent of 1606 + 10.
  in.ScreenHeight = 1080;
  const TPageArrangement a = ArrangePageSlots(v.View, in);
  EXPECT_EQ(Describe(a.PageRects[0]), "92,550,908,1606");
  EXPECT_EQ(a.Extent, (TPixelSize{1000, 1616 + 540}));
}

TEST(ViewMetricsTest, MirroredMarginsChangeSidesOnEvenPageNumbers) {
  TPageParams p;
  p.LeftMargin = 1800;
  p.RightMargin = 720;
  p.LeftMarginZoomed = 120;
  p.RightMarginZoomed = 48;
  const struct {
    uint8_t mirror;
    // The page index counts from 0, so index 1 is page number 2, the even page on which mirrored
    // margins change sides.
    int32_t page, left, leftPx;
  } cases[] = {{0, 0, 1800, 120}, {0, 1, 1800, 120}, {1, 0, 1800, 120}, {1, 1, 720, 48}, {1, 2, 1800, 120}};
  for (const auto& c : cases) {
    p.MirrorMargins = c.mirror;
    const TMirroredMargins m = GetMirroredMargins(p, c.page);
    EXPECT_EQ(m.Left, c.left) << "mirror " << int(c.mirror) << " page " << c.page;
    EXPECT_EQ(m.LeftPx, c.leftPx) << "mirror " << int(c.mirror) << " page " << c.page;
    // Swapping must not change the sum of the margins, or the text width would differ between odd
    // and even pages.
    EXPECT_EQ(m.Left + m.Right, 2520);
  }
}

TEST(ViewMetricsTest, DraftTextAreaHoldsTheWidestTextTableOrObject) {
  SetGUIFontHeight(13);
  TDocView view;
  // No output resolution is set here, so the view's initial one applies, at which 1000 pixels are
  // 15000 twips.
  view.InitViewMode(ViewModes::Draft);
  EXPECT_EQ(ComputeDraftTextArea(view, 1000, {9360, 0, 0}), (TDraftTextArea{420, 9360}));
  EXPECT_EQ(ComputeDraftTextArea(view, 1000, {9360, 11000, 0}), (TDraftTextArea{420, 11000}));
  EXPECT_EQ(ComputeDraftTextArea(view, 1000, {9360, 0, 12000}), (TDraftTextArea{420, 12000}));
  view.InitViewMode(ViewModes::DraftWrapped);
  // The wrapped view ignores the 9360 twips of text and takes the window width less a 420-twip
  // margin on each side.
  EXPECT_EQ(ComputeDraftTextArea(view, 1000, {9360, 0, 0}), (TDraftTextArea{420, 15000 - 840}));
  // A larger GUI font widens the margin.
  SetGUIFontHeight(26);
  EXPECT_EQ(ComputeDraftTextArea(view, 1000, {}).Left, 840);
  // The GUI font height is not part of the view and outlives this test, so the 26 is not left
  // behind for the next one.
  SetGUIFontHeight(0);
}

TEST(ViewMetricsTest, SmallScrollsMoveTheContentLargeOnesRepaint) {
  // The limit itself already repaints: 700 * 17 div 20 is 595, and only distances below it move
  // the content. The sign does not matter.
  EXPECT_TRUE(ScrollMovesContent(594, 700));
  EXPECT_TRUE(ScrollMovesContent(-594, 700));
  EXPECT_FALSE(ScrollMovesContent(595, 700));  // 17/20 of 700
  EXPECT_FALSE(ScrollMovesContent(-2000, 700));
  EXPECT_TRUE(ScrollMovesContent(0, 700));
}

class ViewMetricsFontTest : public test::TFormatManagersTest {};

TEST_F(ViewMetricsFontTest, DisplayFontSizesFollowZoomSmallCapsAndScript) {
  TFakeTextMeasurer dc;
  TCharFormat format;
  format[CharValue::Font] = FontManager().ArialIndex();
  format[CharValue::Size] = 24;  // 12 points
  TDocView view;
  view.SetOutputResolution(ScreenLogPixels, 192, 192, 200);
  // The sizes are rounded to half points: 80 % of 24 is 19.2, giving 19, and 65 % is 15.6, giving
  // 16. Small capitals lower the line metrics as well, while a script lowers only the font that is
  // drawn. With both, the font is 12 and the metrics stay at 19.
  const struct {
    int32_t flags, smallCaps, script, currentHalfPoints, metricsHalfPoints;
    bool zoomed;
  } cases[] = {
      {0, 0, 0, 24, 24, false},
      {DisplayFontFlags::Zoomed, 0, 0, 24, 24, true},
      {DisplayFontFlags::SmallCaps, 1, 0, 19, 19, false},  // 80 %
      {DisplayFontFlags::SmallCaps, 0, 0, 24, 24, false},  // the flag alone changes nothing
      {DisplayFontFlags::Script, 0, 1, 16, 24, false},     // 65 %, the line keeps full metrics
      {DisplayFontFlags::Script, 0, 0, 24, 24, false},
      {DisplayFontFlags::Script | DisplayFontFlags::SmallCaps, 1, 2, 12, 19, false},  // 52 %
  };
  for (const auto& c : cases) {
    format[CharValue::SmallCaps] = c.smallCaps;
    format[CharValue::Script] = c.script;
    auto height = [&](int32_t halfPoints) {
      return c.zoomed ? view.HalfPointsToZoomedFontHeight(halfPoints) : view.HalfPointsToFontHeight(halfPoints);
    };
    const TDisplayFontMetrics m = SelectDisplayFont(view, false, format, c.flags, dc);
    // The current font is checked before the comparison font is selected below, so that the check
    // sees what SelectDisplayFont left behind.
    EXPECT_EQ(FontManager().CurrentFont()->Format()[CharValue::Size], height(c.currentHalfPoints)) << "flags " << c.flags;
    const TSharedFont& full = FontManager().SelectFont(format, height(c.metricsHalfPoints), false, false, dc);
    EXPECT_EQ(m.Ascent, full.Ascent()) << "flags " << c.flags;
    EXPECT_EQ(m.Descent, full.Descent()) << "flags " << c.flags;
  }
}

}  // namespace
}  // namespace tessarin
