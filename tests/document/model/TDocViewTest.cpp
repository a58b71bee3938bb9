/*
 * Checks the arithmetic and the control flow of a document's view: conversions between twips,
 * half-points and pixels, the zoom that fits a window, the limits of scrolling, and the switches
 * between view modes and print preview. The view reaches its document and window through a host
 * passed to each call that needs them. The fake host answers from public fields and logs most
 * requests by name, so a test sets fields, calls the view and then reads results, log and flags.
 * Operations that push flags on the host must leave its stack as they found it, which several
 * tests check at the end. Tests that depend on options run on an options fixture.
 */
#include "document/model/TDocView.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>
#include <vector>

#include "document/layout/TPageParams.h"
#include "support/OptionsFixture.h"

namespace tessarin {
namespace {

// Records what the view asks of its document and window; pages stand in one column, 1000 pixels
// apart, each 800 wide with its text starting 100 pixels in.
class TFakeViewHost final : public IDocViewHost {
public:
  // Indexed directly by flag number, so tests can set or read a flag without going through the
  // stack.
  std::array<bool, 256> Flags{};
  std::vector<int32_t> Stack;
  bool Window = true;
  TPixelSize Client{800, 600};
  int32_t DraftMargin = 9;
  bool WhiteSpaceHiddenOption = false;
  std::vector<TPageParams> Sections = std::vector<TPageParams>(1);
  int32_t Pages = 3;
  int32_t Current = 0;
  // UndefValue stands for a caret whose page is not known; the view then has no page to align to.
  int32_t Caret = UndefValue;
  bool Pending = false;
  bool SyncPair = false;
  bool Leader = false;
  // The host, not the view, keeps the preview's zoom between two previews.
  TZoomState Preview{75, ZoomModes::WholePage};
  std::vector<std::string> Calls;
  std::vector<int32_t> PartnerScrolls;
  std::vector<TPoint> WindowScrolls;
  int32_t ClientRemeasures = 0;

  bool StateFlag(int32_t flag) const override { return Flags[size_t(flag)]; }
  void SetStateFlag(int32_t flag, bool on) override { Flags[size_t(flag)] = on; }
  void PushState(int32_t flag) override {
    // Packs the flag number into the low 16 bits and the value it had into bit 16: pushing 13
    // while it is on stores 0x1000D. PopState takes the two apart again.
    Stack.push_back(flag | (Flags[size_t(flag)] ? 0x10000 : 0));
    Flags[size_t(flag)] = true;
  }
  void PushStateOff(int32_t flag) override {
    Stack.push_back(flag | (Flags[size_t(flag)] ? 0x10000 : 0));
    Flags[size_t(flag)] = false;
  }
  void PopState() override {
    // In a void function a failed ASSERT returns at once, so back() is never called on an empty
    // stack.
    ASSERT_FALSE(Stack.empty());
    const int32_t entry = Stack.back();
    Stack.pop_back();
    Flags[size_t(entry & 0xFFFF)] = (entry >> 16) != 0;
  }
  bool HasWindow() const override { return Window; }
  TPixelSize ClientSize(bool remeasure) override {
    // Counts only the calls that ask for a fresh measurement; the size returned is the same either
    // way.
    if (remeasure) ++ClientRemeasures;
    return Client;
  }
  int32_t DraftLeftMargin() const override { return DraftMargin; }
  bool WhiteSpaceHidden() const override { return WhiteSpaceHiddenOption; }
  void UpdateSections() override { Calls.push_back("UpdateSections"); }
  int32_t SectionCount() const override { return int32_t(Sections.size()); }
  TPageParams& SectionPageParams(int32_t index) override { return Sections[size_t(index)]; }
  int32_t PageCount() const override { return Pages; }
  int32_t CurrentPage() override { return Current; }
  int32_t CaretPage() override { return Caret; }
  // Independent of the zoom, so expected scroll positions can be worked out by hand: page 1 covers
  // 1000 to 1950 at 100 % and at 200 %.
  TRect PageRect(int32_t page) override { return {0, page * 1000, 800, page * 1000 + 950}; }
  int32_t PageTextLeft(int32_t) override { return 100; }
  void ZoomChanged() override { Calls.push_back("ZoomChanged"); }
  void ArrangePages() override { Calls.push_back("ArrangePages"); }
  void DropLinesAndPages() override { Calls.push_back("DropLinesAndPages"); }
  void LocateCaret() override { Calls.push_back("LocateCaret"); }
  void PaginateAll() override { Calls.push_back("PaginateAll"); }
  void RelayoutAll() override { Calls.push_back("RelayoutAll"); }
  bool RelayoutPending() const override { return Pending; }
  void Repaint() override { Calls.push_back("Repaint"); }
  void ScrollWindow(int32_t dx, int32_t dy) override { WindowScrolls.push_back({dx, dy}); }
  // Ignored rather than logged, as no test here looks at it.
  void SetScrollBars(TPoint) override {}
  void RefreshRulers() override { Calls.push_back("RefreshRulers"); }
  void AdjustRulersAndScrollBars() override { Calls.push_back("AdjustRulersAndScrollBars"); }
  void RemeasureWindow() override { Calls.push_back("RemeasureWindow"); }
  void RefreshMainWindow() override {}
  bool InSyncScrollPair() const override { return SyncPair; }
  bool LeadsSyncScroll() const override { return Leader; }
  void ScrollPartnerVertTo(int32_t y) override { PartnerScrolls.push_back(y); }
  void SetDispatcherBusy(bool busy) override { Calls.push_back(busy ? "Busy" : "NotBusy"); }
  TZoomState PreviewZoom() const override { return Preview; }
  void SetPreviewZoom(const TZoomState& zoom) override { Preview = zoom; }
  void UpdateMainStoryFields() override { Calls.push_back("UpdateMainStoryFields"); }
  void AutoUpdateFields() override { Calls.push_back("AutoUpdateFields"); }

  // Matches the logged name exactly; a call that was never made counts as 0.
  int32_t CountOf(const std::string& call) const { return int32_t(std::count(Calls.begin(), Calls.end(), call)); }
};

// A document without window work (flag 20) only computes the zoom values.
void ZoomWithoutWindow(TDocView& view, int32_t percent) {
  // A throwaway host will do, because the computed values stay in the view.
  TFakeViewHost host;
  host.Flags[20] = true;
  view.SetZoom(host, percent);
}

// At 96 dpi a pixel is 15 twips. Positive values round to the nearest pixel and negative ones are
// cut toward zero: 8 / 15 = 0.53 gives 1, -8 / 15 gives 0, and -23 / 15 = -1.53 gives -1.
TEST(TDocViewTest, ConversionsAt96DpiRoundSmallAndNegativeValuesAsLayoutExpects) {
  TDocView view;
  const struct {
    int32_t twips, pixels;
  } cases[] = {{1440, 96}, {7, 0}, {8, 1}, {-8, 0}, {-15, -1}, {-22, -1}, {-23, -1}, {0, 0}, {15, 1}, {-1440, -96}};
  for (const auto& c : cases) {
    EXPECT_EQ(view.TwipsToPixelsY(c.twips), c.pixels) << c.twips;
    EXPECT_EQ(view.TwipsToPixelsX(c.twips), c.pixels) << c.twips;
    EXPECT_EQ(view.TwipsToPixelsUnzoomed(c.twips), c.pixels) << c.twips;
  }
  // Two half-points are one point, or 1.33 pixels. The plain conversion below gives -1 for them,
  // whereas the zoomed one is expected at -3 and not at the computed size.
  EXPECT_EQ(view.HalfPointsToZoomedFontHeight(2), -3);
  // 24 half-points are 12 points, a sixth of an inch, and so 16 pixels; font heights are returned
  // as negative numbers.
  EXPECT_EQ(view.HalfPointsToFontHeight(24), -16);
  EXPECT_EQ(view.HalfPointsToFontHeight(2), -1);
  EXPECT_EQ(view.PixelsToTwipsUnzoomed(96), 1440);
  EXPECT_EQ(view.PixelsToTwipsY(-1), -15);
  EXPECT_EQ(view.Pixels96ToTwips(10), 150);
  // The second argument is a percentage: an inch at 50 % is 48 pixels.
  EXPECT_EQ(view.ScaledTwipsToPixelsY(1440, 50), 48);
  EXPECT_EQ(view.ScaleByZoom(-7), -7);
}

// The zoomed resolution is 96 times the zoom, rounded to a whole number, so one inch always
// measures exactly that many pixels. At 10 % it is 9.6, hence 10, and 1000 twips give 1000 × 10 /
// 1440 = 6.94, hence 7.
TEST(TDocViewTest, ZoomSetsTheZoomedResolutionAndTheConversionsFollowIt) {
  const struct {
    int32_t zoom, ppi, inch, thousandTwips, scaledTen, scaledMinusThree;
  } cases[] = {
      {150, 144, 144, 100, 15, -4},  // -4.5 is truncated toward zero
      {75, 72, 72, 50, 8, -2},       // 7.5 rounds half up
      {33, 32, 32, 22, 3, -0},       // 96 × 33 % = 31.68 rounds to 32
      {500, 480, 480, 333, 50, -15},
      {10, 10, 10, 7, 1, -0},
  };
  for (const auto& c : cases) {
    // A new view for each case, so no result depends on the zoom set before.
    TDocView view;
    ZoomWithoutWindow(view, c.zoom);
    EXPECT_EQ(view.Zoom(), c.zoom);
    EXPECT_EQ(view.HorzZoom(), c.zoom);
    EXPECT_EQ(view.ZoomedPixelsPerInchY(), c.ppi) << c.zoom;
    EXPECT_EQ(view.ZoomedPixelsPerInchX(), c.ppi) << c.zoom;
    EXPECT_EQ(view.TwipsToPixelsY(1440), c.inch) << c.zoom;
    EXPECT_EQ(view.TwipsToPixelsX(1000), c.thousandTwips) << c.zoom;
    // This conversion must ignore the zoom, as the pixel sizes at 100 % are built on it.
    EXPECT_EQ(view.TwipsToPixelsUnzoomed(1440), 96) << c.zoom;
    EXPECT_EQ(view.ScaleByZoom(10), c.scaledTen) << c.zoom;
    EXPECT_EQ(view.ScaleByEffectiveZoom(-3), c.scaledMinusThree) << c.zoom;
  }
}

TEST(TDocViewTest, OutputResolutionAndExtremeValuesStayBounded) {
  TDocView view;
  // With 600 pixels per inch, 12 points become 100 pixels instead of 16.
  view.SetOutputResolution(600, 600, 600, 100);
  EXPECT_EQ(view.TwipsToPixelsY(1440), 600);
  EXPECT_EQ(view.HalfPointsToFontHeight(24), -100);
  EXPECT_EQ(view.Pixels96ToTwips(96), 230);  // 1440 × 96 / 600
  // The true results lie far outside the int range. They are held at its ends instead of wrapping
  // round to the other sign.
  EXPECT_EQ(view.ScaledTwipsToPixelsY(INT_MAX, INT_MAX), INT_MAX);
  EXPECT_EQ(view.ScaledTwipsToPixelsY(INT_MIN, INT_MAX), INT_MIN);
  // Converting pixels to twips divides by the resolution, so a zero resolution needs its own
  // answer, which is 0.
  view.SetOutputResolution(0, 0, 0, 100);
  EXPECT_EQ(view.PixelsToTwipsY(10), 0);
  EXPECT_EQ(view.PixelsToTwipsUnzoomed(10), 0);
  EXPECT_EQ(view.Pixels96ToTwips(10), 0);
}

TEST(TDocViewTest, FitZoomFollowsTheModeWithinTheLimits) {
  // Computes from plain numbers without a view or host. Only the modes and the window size vary;
  // page, text and draft margin stay the same for all cases.
  const auto fit = [](uint8_t viewMode, uint8_t zoomMode, int32_t w, int32_t h) {
    TFitZoomInput in;
    in.ViewMode = viewMode;
    in.ZoomMode = zoomMode;
    in.CurrentZoom = 120;
    in.Client = {w, h};
    in.PageWidthPx = 816;  // Letter at 96 dpi
    in.PageHeightPx = 1056;
    in.TextWidthPx = 624;
    in.DraftMargin = 57;
    return ComputeFitZoom(in);
  };
  using namespace ViewModes;
  using namespace ZoomModes;
  // Part of the window stays unused in Print Layout: 20 pixels for the page width, 40 for the text
  // width. So 836 pixels fit a page of 816 at exactly 100 %. Results are held between 10 and 500,
  // and the modes that do not fit anything, or do not apply in a draft view, return the current
  // 120.
  const struct {
    uint8_t view, mode;
    int32_t w, h, zoom;
    bool fitsPage;
  } cases[] = {
      {PrintLayout, PageWidth, 9, 600, 10, false},
      {PrintLayout, PageWidth, 100000, 600, 500, false},
      {PrintLayout, PageWidth, 836, 600, 100, false},
      {PrintLayout, PageWidth, 1000, 600, 120, false},     // 980 × 100 / 816 = 120.1, truncated
      {PrintLayout, TextWidth, 1000, 600, 154, false},     // 960 × 100 / 624 = 153.8, rounded
      {PrintLayout, WholePage, 1000, 600, 54, true},       // the height limits: 580 × 100 / 1056
      {PrintLayout, WholePage, 400, 10000, 46, true},      // the width limits: 380 × 100 / 816
      {PrintLayout, TwoPages, 1665, 10000, 100, true},     // 1632 × 100 / 1632
      {PrintLayout, Percent, 9, 9, 120, false},
      {Draft, TextWidth, 681, 600, 100, false},            // (681 − 57) × 100 / 624
      {Draft, PageWidth, 9, 600, 120, false},
      {DraftWrapped, TextWidth, 9, 600, 120, false},
  };
  for (const auto& c : cases) {
    const TFitZoomResult result = fit(c.view, c.mode, c.w, c.h);
    EXPECT_EQ(result.Zoom, c.zoom) << int(c.view) << " " << int(c.mode) << " " << c.w << "x" << c.h;
    EXPECT_EQ(result.FitsPage, c.fitsPage) << int(c.mode);
  }

  TFitZoomInput none;  // a layout without pages keeps the zoom
  none.ZoomMode = PageWidth;
  none.CurrentZoom = 700;
  none.Client = {500, 500};
  // Keeping the zoom does not exempt it from the upper limit: 700 comes back as 500.
  EXPECT_EQ(ComputeFitZoom(none).Zoom, 500);
}

TEST(TDocViewTest, GetFitZoomAsksTheWindowAndMarksPageFits) {
  TDocView view;
  TFakeViewHost host;
  // These twips give the pixels of the previous test, 12240 / 15 = 816, 15840 / 15 = 1056 and 9360
  // / 15 = 624, so the same zooms are expected.
  view.PageMetrics().PageWidth = 12240;
  view.PageMetrics().PageHeight = 15840;
  view.PageMetrics().MaxTextWidth = 9360;
  // The fit works on the pixel values, so they must be brought up to date after the twips were
  // set.
  view.UpdatePageMetricsPixels();
  EXPECT_EQ(view.PageMetrics().PageWidthPx, 816);

  view.SetZoomState({100, ZoomModes::WholePage});
  host.Client = {1000, 600};
  EXPECT_EQ(view.GetFitZoom(host), 54);
  // The mark tells a following SetZoom that the zoom was fitted to a whole page.
  EXPECT_TRUE(host.Flags[21]);
  EXPECT_EQ(host.ClientRemeasures, 1);
  host.Flags[14] = true;  // the window's measures are kept
  view.GetFitZoom(host);
  EXPECT_EQ(host.ClientRemeasures, 1);

  view.SetZoomState({100, ZoomModes::TextWidth});
  host.Client = {1000, 600};
  EXPECT_EQ(view.GetFitZoom(host), 154);

  host.Window = false;
  view.SetZoomState({100, ZoomModes::PageWidth});
  // Without a window there is nothing to fit into, and the zoom stays as it was.
  EXPECT_EQ(view.GetFitZoom(host), 100);
}

TEST(TDocViewTest, ClampScrollPosKeepsTheOriginInsideTheExtent) {
  TDocView view;
  TFakeViewHost host;
  host.Client = {800, 600};
  view.SetExtent({2000, 5000});
  // The largest origin is the extent less the window: 2000 - 800 = 1200 across and 5000 - 600 =
  // 4400 down.
  const struct {
    TPoint in, out;
  } cases[] = {
      {{-5, -5}, {0, 0}},
      {{100, 200}, {100, 200}},
      {{5000, 9000}, {1200, 4400}},
      {{1200, 4400}, {1200, 4400}},
  };
  for (const auto& c : cases) {
    TPoint p = c.in;
    view.ClampScrollPos(host, p);
    EXPECT_EQ(p, c.out) << c.in.X << "," << c.in.Y;
  }

  // A document narrower than the window ends up left of 0 when asked for more.
  view.SetExtent({500, 400});
  TPoint p{50, 50};
  view.ClampScrollPos(host, p);
  // The upper bound is 500 - 800 = -300 and 400 - 600 = -200. It is applied even though it lies
  // below 0.
  EXPECT_EQ(p, (TPoint{-300, -200}));

  // This flag switches the limits off, so even a negative origin passes unchanged.
  host.Flags[18] = true;
  p = {-5, -5};
  view.ClampScrollPos(host, p);
  EXPECT_EQ(p, (TPoint{-5, -5}));
  host.Flags[18] = false;

  // Text-width zoom in Print Layout keeps the caret's page text at the left.
  view.SetExtent({2000, 5000});
  view.SetZoomState({100, ZoomModes::TextWidth});
  host.Caret = 1;
  p = {700, 300};
  view.ClampScrollPos(host, p);
  // The text of the caret's page starts at 100 and 20 pixels are left before it, so X becomes 80
  // whatever was asked. Y is not affected.
  EXPECT_EQ(p, (TPoint{80, 300}));
  // With no known caret page the asked X stands, as long as it is within the extent.
  host.Caret = UndefValue;
  p = {700, 300};
  view.ClampScrollPos(host, p);
  EXPECT_EQ(p, (TPoint{700, 300}));
}

TEST(TDocViewTest, ScrollToScrollsOneDirectionAndRepaintsForBoth) {
  TDocView view;
  TFakeViewHost host;
  view.SetExtent({3000, 5000});

  view.ScrollTo(host, {100, 0});
  view.ScrollVertTo(host, 250);
  ASSERT_EQ(host.WindowScrolls.size(), 2u);
  // The contents move against the origin: 100 to the right in the document shifts the picture by
  // -100.
  EXPECT_EQ(host.WindowScrolls[0], (TPoint{-100, 0}));
  EXPECT_EQ(host.WindowScrolls[1], (TPoint{0, -250}));
  EXPECT_EQ(host.CountOf("Repaint"), 0);

  // Both coordinates change here, from (100, 250), so the window is repainted instead of scrolled.
  // The same call again finds nothing to do.
  view.ScrollTo(host, {0, 0});
  EXPECT_EQ(host.CountOf("Repaint"), 1);
  view.ScrollTo(host, {0, 0});
  EXPECT_EQ(host.CountOf("Repaint"), 1);

  host.Flags[13] = true;  // repaints held: only the origin moves
  view.ScrollTo(host, {10, 10});
  EXPECT_EQ(view.ScrollOrigin(), (TPoint{10, 10}));
  EXPECT_EQ(host.CountOf("Repaint"), 1);
  EXPECT_EQ(host.WindowScrolls.size(), 2u);
}

TEST(TDocViewTest, TheLeadingDocumentOfASyncPairMovesItsPartner) {
  TDocView view;
  TFakeViewHost host;
  view.SetExtent({3000, 5000});
  // Added to the position sent to the partner: 400 - 40 = 360.
  view.SetPartnerOffset(-40);
  host.SyncPair = true;

  view.ScrollVertTo(host, 300);
  // Being in a pair is not enough; a document that does not lead must not move the other.
  EXPECT_TRUE(host.PartnerScrolls.empty());

  host.Flags[10] = true;  // the mouse wheel made it lead for one scroll
  view.ScrollVertTo(host, 400);
  EXPECT_EQ(host.PartnerScrolls, std::vector<int32_t>{360});
  // Used up by the one scroll it was meant for.
  EXPECT_FALSE(host.Flags[10]);

  // A lasting lead comes from the host and, unlike the flag, holds for further scrolls.
  host.Leader = true;
  view.ScrollVertTo(host, 500);
  EXPECT_EQ(host.PartnerScrolls, (std::vector<int32_t>{360, 460}));
}

TEST(TDocViewTest, ZoomWithAWindowKeepsTheVisibleAreaAndUpdatesPixelMetrics) {
  TDocView view;
  TFakeViewHost host;
  // Gives the section real page sizes, so the zoomed pixel values have something to be computed
  // from.
  SetDefaultPageParams(host.Sections[0]);
  view.SetExtent({3000, 6000});
  view.SetScrollOriginDirect({0, 1200});  // 200 pixels into page 1
  // The scroll position is kept relative to the current page, so the host has to name the page
  // that the origin lies in.
  host.Current = 1;

  view.SetZoom(host, 200);
  EXPECT_EQ(view.Zoom(), 200);
  EXPECT_EQ(host.Sections[0].PageWidthPx, 816);
  EXPECT_EQ(host.Sections[0].PageWidthZoomed, 1632);
  EXPECT_EQ(host.Sections[0].LeftMarginZoomed, 2 * host.Sections[0].LeftMarginPx);
  // The area's top, 200 pixels at 100 % into the page, is 400 pixels in now; its left edge is
  // no further left than 20 pixels before the page's text.
  EXPECT_EQ(view.ScrollOrigin(), (TPoint{80, 1400}));
  EXPECT_EQ(host.CountOf("ZoomChanged"), 1);
  EXPECT_EQ(host.CountOf("ArrangePages"), 1);
  EXPECT_EQ(host.CountOf("Repaint"), 1);
  // Repaints are held while the zoom is applied, so every pushed flag must be popped again, or the
  // window would stay frozen.
  EXPECT_TRUE(host.Stack.empty());
  EXPECT_FALSE(host.Flags[13]);

  host.Flags[16] = true;  // no repaint at the end
  view.SetZoom(host, 100);
  EXPECT_EQ(host.CountOf("Repaint"), 1);
}

TEST(TDocViewTest, ZoomWithAnAnchorKeepsItsPointUnderTheWindowOffset) {
  TDocView view;
  TFakeViewHost host;
  view.SetExtent({5000, 9000});
  // Holds a point at the present zoom, measured from the page's corner, then the page, then the
  // place in the window where that point is to stay.
  TZoomAnchor anchor{{100, 300}, 2, {50, 60}};
  view.SetZoom(host, 100);
  view.SetZoomEx(host, 150, &anchor);
  // (100, 300) at 150 % is (150, 450), on page 2 at (0, 2000), less the window offset.
  EXPECT_EQ(view.ScrollOrigin(), (TPoint{100, 2390}));
}

TEST(TDocViewTest, AWholePageFitShowsTheTopOfTheCurrentPage) {
  TDocView view;
  TFakeViewHost host;
  view.PageMetrics().PageWidth = 12240;
  view.PageMetrics().PageHeight = 15840;
  view.UpdatePageMetricsPixels();
  view.SetExtent({3000, 9000});
  // 300 pixels into page 2. An ordinary zoom would keep that place in view; a whole-page fit must
  // not.
  view.SetScrollOriginDirect({0, 2300});
  host.Current = 2;
  view.SetZoomState({100, ZoomModes::WholePage});
  view.SetZoom(host, 100);
  // The asked 100 gives way to the fit: a window of 600 leaves 580 × 100 / 1056 = 54.
  EXPECT_EQ(view.Zoom(), 54);
  // Page 2 starts at 2000 and 5 pixels are shown above it.
  EXPECT_EQ(view.ScrollOrigin().Y, 1995);
  EXPECT_FALSE(host.Flags[21]);  // the mark is used up
}

TEST(TDocViewTest, HiddenAndOutputDocumentsKeepTheAskedZoom) {
  TDocView view;
  TFakeViewHost host;
  host.Flags[65] = true;
  host.Flags[20] = true;
  view.SetZoomState({100, ZoomModes::PageWidth});
  view.SetZoom(host, 700);
  // 700 is beyond the limit of 500 and the mode asks for a fit, but with these flags set the value
  // is taken as given and the host is not asked to do anything.
  EXPECT_EQ(view.Zoom(), 700);
  EXPECT_TRUE(host.Calls.empty());
}

class TDocViewOptionsTest : public test::TOptionsFixture {};

TEST_F(TDocViewOptionsTest, SetViewModeStoresTheModeForNewWindowsAndLaysOutOnce) {
  TDocView view;
  TFakeViewHost host;
  // This is already the mode of a new view, so nothing may be laid out.
  view.SetViewMode(host, ViewModes::PrintLayout);
  EXPECT_TRUE(host.Calls.empty());

  view.SetViewMode(host, ViewModes::Draft);
  EXPECT_EQ(view.ViewMode(), ViewModes::Draft);
  // The change also goes into the options, from which new windows take their mode.
  EXPECT_EQ(Options().NewDoc.ViewMode, 1);
  EXPECT_EQ(host.CountOf("RelayoutAll"), 1);
  EXPECT_EQ(host.CountOf("AdjustRulersAndScrollBars"), 1);
  EXPECT_TRUE(host.Stack.empty());
}

TEST_F(TDocViewOptionsTest, PrintPreviewIsEnteredOnceAndLeftToTheSavedState) {
  TDocView view;
  TFakeViewHost host;
  view.SetExtent({3000, 9000});
  // Sets the mode without the layout that SetViewMode would start, so the counts below belong to
  // the preview alone.
  view.InitViewMode(ViewModes::Draft);
  view.SetZoomState({130, ZoomModes::Percent});
  view.SetScrollOriginDirect({0, 700});
  host.Preview = {80, ZoomModes::Percent};

  view.SetPrintPreview(host, true);
  // The second call must do nothing. It would otherwise save the preview's own state over the
  // draft state that is to come back.
  view.SetPrintPreview(host, true);
  EXPECT_TRUE(view.PrintPreview());
  EXPECT_EQ(view.ViewMode(), ViewModes::PrintLayout);
  EXPECT_EQ(view.Zoom(), 80);
  EXPECT_EQ(host.CountOf("RelayoutAll"), 1);
  EXPECT_EQ(host.CountOf("AutoUpdateFields"), 1);
  EXPECT_EQ(host.CountOf("UpdateMainStoryFields"), 1);  // "update fields before printing" is on by default
  // The busy state is set and taken back exactly once, or the dispatcher would stay blocked.
  EXPECT_EQ(host.CountOf("Busy"), 1);
  EXPECT_EQ(host.CountOf("NotBusy"), 1);
  EXPECT_TRUE(host.Stack.empty());

  view.SetScrollOriginDirect({0, 50});
  view.SetZoomState({90, ZoomModes::Percent});  // the preview zoom changed meanwhile
  view.SetPrintPreview(host, false);
  EXPECT_FALSE(view.PrintPreview());
  EXPECT_EQ(view.ViewMode(), ViewModes::Draft);
  EXPECT_EQ(view.Zoom(), 130);
  // The origin on entry returns, not the 50 scrolled to within the preview.
  EXPECT_EQ(view.ScrollOrigin(), (TPoint{0, 700}));
  EXPECT_EQ(host.Preview.Zoom, 80);  // leaving does not store the normal zoom as preview zoom
  EXPECT_EQ(host.CountOf("RelayoutAll"), 2);
  EXPECT_TRUE(host.Stack.empty());

  // Turns off updating before printing along with the other general flags. The main story's fields
  // are then left alone, while the automatic update still runs on each entry.
  Options().General.Flags = 0;
  view.SetPrintPreview(host, true);
  EXPECT_EQ(host.CountOf("UpdateMainStoryFields"), 1);
  EXPECT_EQ(host.CountOf("AutoUpdateFields"), 2);
}

TEST_F(TDocViewOptionsTest, SpotlightIsShownOutsidePreviewAndRecentresWithItsOption) {
  TDocView view;
  TFakeViewHost host;
  view.SetSpotlight(true);
  EXPECT_TRUE(view.IsSpotlightShown());
  // Two conditions must hold before flag 162 is set: the spotlight is on, and its option contains
  // the bit 0x40.
  Options().View.Spotlight = 0;
  view.InvalidateSpotlight(host);
  EXPECT_FALSE(host.Flags[162]);
  Options().View.Spotlight = 0x40;
  view.InvalidateSpotlight(host);
  EXPECT_TRUE(host.Flags[162]);

  view.SetSpotlight(false);
  // Cleared by hand, because the earlier call left it set and would hide the result of the next
  // one.
  host.Flags[162] = false;
  view.InvalidateSpotlight(host);
  EXPECT_FALSE(host.Flags[162]);
}

TEST(TDocViewTest, TemporaryViewModeIsUndoneWithItsFlags) {
  TDocView view;
  TFakeViewHost host;
  view.SetScrollOriginDirect({0, 900});
  // Both are switched on so that the test can see them go off for the temporary mode. Flag 11 is
  // checked again after the restore.
  host.Flags[11] = true;
  host.Flags[23] = true;

  view.RestoreViewMode(host);  // without the mark: nothing
  EXPECT_TRUE(host.Calls.empty());

  view.SetTempViewMode(host, ViewModes::Draft);
  EXPECT_EQ(view.ViewMode(), ViewModes::Draft);
  // This is the mark that RestoreViewMode looks for. It is not on the stack, so the restore has to
  // clear it itself.
  EXPECT_TRUE(host.Flags[157]);
  EXPECT_TRUE(host.Flags[7] && host.Flags[13] && host.Flags[14] && host.Flags[16]);
  EXPECT_FALSE(host.Flags[11]);
  EXPECT_FALSE(host.Flags[23]);
  // Four flags pushed on and two pushed off.
  EXPECT_EQ(host.Stack.size(), 6u);

  // Moves the origin away, so its return to 900 can only come from the saved value.
  view.SetScrollOriginDirect({0, 0});
  view.RestoreViewMode(host);
  EXPECT_EQ(view.ViewMode(), ViewModes::PrintLayout);
  EXPECT_EQ(view.ScrollOrigin(), (TPoint{0, 900}));
  EXPECT_TRUE(host.Stack.empty());
  EXPECT_FALSE(host.Flags[157] || host.Flags[7] || host.Flags[13] || host.Flags[14] || host.Flags[16]);
  EXPECT_TRUE(host.Flags[11]);
  EXPECT_EQ(host.CountOf("PaginateAll"), 1);
  // Over the pair of calls the layout is dropped twice but paginated only once.
  EXPECT_EQ(host.CountOf("DropLinesAndPages"), 2);

  // A pending re-layout keeps the origin where the operation left it.
  view.SetTempViewMode(host, ViewModes::Draft);
  host.Pending = true;
  view.SetScrollOriginDirect({0, 10});
  view.RestoreViewMode(host);
  EXPECT_EQ(view.ScrollOrigin(), (TPoint{0, 10}));
  // Still the one from before: with a re-layout pending, the restore does not paginate.
  EXPECT_EQ(host.CountOf("PaginateAll"), 1);
}

TEST(TDocViewTest, PixelMetricsOfPageParamsFollowTheZoom) {
  TDocView view;
  ZoomWithoutWindow(view, 150);
  TPageParams p;
  SetDefaultPageParams(p);
  // One twip over an inch checks the rounding: 96.07 becomes 96 pixels, and 144 at 150 %.
  p.TopMargin = 1441;
  view.UpdatePageParamsPixels(p);
  EXPECT_EQ(p.PageWidthPx, 816);
  EXPECT_EQ(p.PageHeightPx, 1056);
  EXPECT_EQ(p.PageWidthZoomed, 1224);
  EXPECT_EQ(p.PageHeightZoomed, 1584);
  EXPECT_EQ(p.TopMarginPx, 96);
  EXPECT_EQ(p.TopMarginZoomed, 144);
  // The zoomed margin is scaled from the value in whole pixels, not converted again from twips.
  EXPECT_EQ(p.LeftMarginZoomed, view.ScaleByEffectiveZoom(p.LeftMarginPx));
  EXPECT_EQ(p.TextWidth, p.PageWidth - p.LeftMargin - p.RightMargin);
  // Converted from the difference in twips. Subtracting margins already rounded to pixels could be
  // off by one.
  EXPECT_EQ(p.TextHeightPx, view.TwipsToPixelsUnzoomed(p.PageHeight - p.TopMargin - p.BottomMargin));
}

TEST(TDocViewTest, PreviewZoomIsSavedAndRestored) {
  TDocView view;
  TFakeViewHost host;
  view.SetZoomState({130, ZoomModes::TextWidth});
  view.SaveZoomForPreview(host);
  // Saving also changes over: the view now has the host's preview zoom, and its own waits for
  // RestoreZoom.
  EXPECT_EQ(view.ZoomState(), host.Preview);
  view.RestoreZoom();
  EXPECT_EQ(view.ZoomState(), (TZoomState{130, ZoomModes::TextWidth}));
}

}  // namespace
}  // namespace tessarin
