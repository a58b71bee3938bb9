/*
 * Converts lengths to pixels for the current zoom and carries out changes of zoom, print preview,
 * view mode and scroll position. The window, the layout and the state flags are reached through
 * the IDocViewHost handed to the calls, while the view keeps the zoom, the resolutions, the scroll
 * origin and the page metrics. A zoom change settles the percentage, then the resolutions, then
 * the pixel metrics, then arranges the pages and scrolls last, since the later steps use the
 * results of the earlier ones. States pushed on the host have to be popped in equal number.
 */
#include "document/model/TDocView.h"

#include <algorithm>
#include <limits>

#include "document/layout/TPageParams.h"
#include "foundation/GuiMetrics.h"
#include "foundation/TOptions.h"
#include "foundation/Units.h"

namespace tessarin {

namespace {

// The document's state flags that the view operations read and set.
constexpr int32_t DrawnForOutput = 3;
constexpr int32_t NoPageArrangement = 7;
constexpr int32_t LeadsNextScroll = 10;
constexpr int32_t BarsFollow = 11;
constexpr int32_t HoldRepaints = 13;
constexpr int32_t KeepWindowMeasures = 14;
constexpr int32_t NoZoomRepaint = 16;
constexpr int32_t KeepScrollOrigin = 18;
constexpr int32_t NoWindowWork = 20;
constexpr int32_t FitPageMark = 21;
constexpr int32_t KeepViewPlace = 22;
constexpr int32_t PaginationComplete = 23;
constexpr int32_t Hidden = 65;
constexpr int32_t TempViewMode = 157;
constexpr int32_t CentreSpotlight = 162;

constexpr uint16_t SpotlightCentreOption = 0x40;
constexpr uint8_t UpdateFieldsBeforePrinting = 0x20;

int32_t Saturate(__int128 value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return int32_t(value);
}

// numerator / denominator (denominator > 0), rounded half up when positive and truncated toward
// zero when negative.
int32_t HalfUp(__int128 numerator, int64_t denominator) {
  // For 100 twips at 96 pixels per inch, 9600 / 1440 is computed as (19200 + 1440) / 2880 and
  // gives 7; for -100 twips the result is -6.
  if (numerator >= 0) return Saturate((2 * numerator + denominator) / (2 * __int128(denominator)));
  return Saturate(numerator / denominator);
}

// A resolution of 0 can only come from a printer that reported none; dividing by it must not
// crash, so such a conversion gives 0.
int32_t RoundedDiv(int32_t value, int32_t multiplier, int32_t divisor) {
  if (divisor <= 0) return 0;
  return MulDiv(value, multiplier, divisor);
}

// Pops the flags pushed for the length of one operation even when the operation throws.
class TStateGuard {
public:
  explicit TStateGuard(IDocViewHost& host) : FHost(host) {}
  TStateGuard(const TStateGuard&) = delete;
  TStateGuard& operator=(const TStateGuard&) = delete;
  ~TStateGuard() {
    for (; FCount > 0; --FCount) FHost.PopState();
  }
  void Push(int32_t flag) {
    FHost.PushState(flag);
    ++FCount;
  }
  void PushOff(int32_t flag) {
    FHost.PushStateOff(flag);
    ++FCount;
  }

private:
  IDocViewHost& FHost;
  int32_t FCount = 0;
};

// Ends by setting the busy state to false whatever it was before, so two of these must not be
// nested.
class TBusyGuard {
public:
  explicit TBusyGuard(IDocViewHost& host) : FHost(host) { FHost.SetDispatcherBusy(true); }
  TBusyGuard(const TBusyGuard&) = delete;
  TBusyGuard& operator=(const TBusyGuard&) = delete;
  ~TBusyGuard() { FHost.SetDispatcherBusy(false); }

private:
  IDocViewHost& FHost;
};

int32_t ToInt32(int64_t value) { return Saturate(value); }

int64_t Percentage(int64_t length, int64_t pageLength) { return length * 100 / pageLength; }

}  // namespace

// Takes page sizes in pixels at 100 percent and returns a percentage. For a page of 816 by 1056 in
// a window of 800 by 600, WholePage first gets 780 * 100 / 816 = 95 from the width; at 95 the page
// is too high, so the height decides with 580 * 100 / 1056 = 54.
TFitZoomResult ComputeFitZoom(const TFitZoomInput& in) {
  TFitZoomResult result{in.CurrentZoom, false};
  const int64_t w = in.Client.Width;
  const int64_t h = in.Client.Height;
  // A layout without pages (a size of 0) has nothing to fit: the zoom stays.
  const auto limitHeight = [&](int64_t zoom) {
    if (in.PageHeightPx > 0 && int64_t(in.PageHeightPx) * zoom > (h - 20) * 100)
      zoom = Percentage(h - 20, in.PageHeightPx);
    return zoom;
  };
  int64_t zoom = in.CurrentZoom;
  if (in.ViewMode == ViewModes::PrintLayout) {
    switch (in.ZoomMode) {
      case ZoomModes::PageWidth:
        if (in.PageWidthPx > 0) zoom = Percentage(w - 20, in.PageWidthPx);
        break;
      case ZoomModes::TextWidth:
        if (in.TextWidthPx > 0) zoom = MulDiv(ToInt32(w - 40), 100, in.TextWidthPx);
        break;
      case ZoomModes::WholePage:
        if (in.PageWidthPx > 0) zoom = limitHeight(Percentage(w - 20, in.PageWidthPx));
        result.FitsPage = true;
        break;
      case ZoomModes::TwoPages:
        if (in.PageWidthPx > 0) zoom = limitHeight(Percentage(w - 33, 2 * int64_t(in.PageWidthPx)));
        result.FitsPage = true;
        break;
      default:
        break;
    }
  } else if (in.ViewMode == ViewModes::Draft && in.ZoomMode == ZoomModes::TextWidth && in.TextWidthPx > 0) {
    zoom = MulDiv(ToInt32(w - in.DraftMargin), 100, in.TextWidthPx);
  }
  // A very small window makes the reduced width or height negative and the zoom with it; the clamp
  // brings it back to MinZoom.
  result.Zoom = int32_t(std::clamp<int64_t>(zoom, MinZoom, MaxZoom));
  return result;
}

// Lets the two directions differ. The values hold until the next ApplyZoom, which overwrites all
// four.
void TDocView::SetOutputResolution(int32_t screenPpi, int32_t zoomedPpiX, int32_t zoomedPpiY, int32_t horzZoom) {
  FScreenPpi = screenPpi;
  FZoomedPpiX = zoomedPpiX;
  FZoomedPpiY = zoomedPpiY;
  FHorzZoom = horzZoom;
}

int32_t TDocView::TwipsToPixelsY(int32_t twips) const { return HalfUp(__int128(twips) * FZoomedPpiY, 1440); }
int32_t TDocView::TwipsToPixelsX(int32_t twips) const { return HalfUp(__int128(twips) * FZoomedPpiX, 1440); }
int32_t TDocView::TwipsToPixelsUnzoomed(int32_t twips) const { return HalfUp(__int128(twips) * FScreenPpi, 1440); }

// The divisor is 1440 * 100, so twips and percent are divided out in one step and rounding happens
// once.
int32_t TDocView::ScaledTwipsToPixelsY(int32_t twips, int32_t percent) const {
  return HalfUp(__int128(twips) * percent * FZoomedPpiY, 144000);
}
int32_t TDocView::ScaledTwipsToPixelsX(int32_t twips, int32_t percent) const {
  return HalfUp(__int128(twips) * percent * FZoomedPpiX, 144000);
}
int32_t TDocView::ScaledTwipsToPixelsUnzoomed(int32_t twips, int32_t percent) const {
  return HalfUp(__int128(twips) * percent * FScreenPpi, 144000);
}

int32_t TDocView::PixelsToTwipsUnzoomed(int32_t pixels) const { return RoundedDiv(pixels, 1440, FScreenPpi); }
int32_t TDocView::PixelsToTwipsY(int32_t pixels) const { return RoundedDiv(pixels, 1440, FZoomedPpiY); }

// While FScreenPpi equals ScreenLogPixels the two cancel out, and 96 pixels give 1440 twips.
int32_t TDocView::Pixels96ToTwips(int32_t pixels) const {
  if (FScreenPpi <= 0) return 0;
  return MulDiv(pixels, ScreenLogPixels * 1440, FScreenPpi * 96);
}

int32_t TDocView::ScaleByZoom(int32_t value) const {
  return FZoom == 100 ? value : HalfUp(__int128(value) * FZoom, 100);
}
int32_t TDocView::ScaleByEffectiveZoom(int32_t value) const {
  return FHorzZoom == 100 ? value : HalfUp(__int128(value) * FHorzZoom, 100);
}

// An inch has 144 half points, so 24 of them at 96 pixels per inch give 16 pixels, returned as
// -16.
int32_t TDocView::HalfPointsToFontHeight(int32_t halfPoints) const {
  return -HalfUp(__int128(halfPoints) * FScreenPpi, 144);
}
int32_t TDocView::HalfPointsToZoomedFontHeight(int32_t halfPoints) const {
  // At least 3 pixels, so that a low zoom cannot round the height down to 0.
  return -std::max(3, HalfUp(__int128(halfPoints) * FZoomedPpiY, 144));
}

void TDocView::ApplyZoom(int32_t zoom) {
  FZoom = zoom;
  FHorzZoom = zoom;
  FScreenPpi = ScreenLogPixels;
  FZoomedPpiY = MulDiv(FScreenPpi, zoom, 100);
  FZoomedPpiX = FZoomedPpiY;
}

int32_t TDocView::GetFitZoom(IDocViewHost& host) {
  if (!host.HasWindow()) return FZoom;
  TFitZoomInput in;
  in.ViewMode = FViewMode;
  in.ZoomMode = FZoomMode;
  in.CurrentZoom = FZoom;
  if (FViewMode == ViewModes::PrintLayout) {
    host.UpdateSections();
    const bool fitsPage = FZoomMode == ZoomModes::WholePage || FZoomMode == ZoomModes::TwoPages;
    in.Client = host.ClientSize(fitsPage && !host.StateFlag(KeepWindowMeasures));
  } else {
    in.Client = host.ClientSize(false);
  }
  in.PageWidthPx = FPageMetrics.PageWidthPx;
  in.PageHeightPx = FPageMetrics.PageHeightPx;
  // Measured without zoom, like the page sizes, because ComputeFitZoom works out a percentage of
  // the size at 100.
  in.TextWidthPx = TwipsToPixelsUnzoomed(FPageMetrics.MaxTextWidth);
  in.DraftMargin = ScaleUI(host.DraftLeftMargin() + 48);
  const TFitZoomResult result = ComputeFitZoom(in);
  // The mark is only set here; SetZoomEx reads it after arranging the pages and clears it.
  if (result.FitsPage) host.SetStateFlag(FitPageMark, true);
  return result.Zoom;
}

// Notes the visible place at 100 percent before the zoom changes and scales it back afterwards, so
// that the same part of the document stays in view. Under NoWindowWork only the numbers are
// updated and nothing is arranged, scrolled or painted.
void TDocView::SetZoomEx(IDocViewHost& host, int32_t percent, const TZoomAnchor* anchor) {
  const bool windowWork = !host.StateFlag(NoWindowWork);
  const int32_t oldZoom = FZoom;
  const bool severalPerRowBefore = FPagesPerRow > 1;
  int32_t page = UndefValue;
  TPoint anchor100;
  TRect area100;
  if (windowWork) {
    page = host.CurrentPage();
    if (anchor) {
      anchor100 = {RoundedDiv(anchor->Point.X, 100, FHorzZoom), RoundedDiv(anchor->Point.Y, 100, FZoom)};
    } else {
      const TPixelSize client = host.ClientSize(false);
      const int32_t pageTop = page != UndefValue ? host.PageRect(page).Top : 0;
      // Vertical positions are kept relative to the current page. At zoom 150, an origin of 3000
      // on a page whose top is 2400 is kept as 400; at zoom 200 it becomes 800 below that page's
      // new top.
      area100 = {RoundedDiv(FScrollOrigin.X, 100, FHorzZoom), RoundedDiv(FScrollOrigin.Y - pageTop, 100, FZoom),
                 RoundedDiv(FScrollOrigin.X + client.Width, 100, FHorzZoom),
                 RoundedDiv(FScrollOrigin.Y + client.Height - pageTop, 100, FZoom)};
    }
  }

  // Stored before the call to GetFitZoom, which starts from FZoom and keeps it when the zoom mode
  // has nothing to fit. For output and hidden documents the percentage is taken as given.
  FZoom = percent;
  if (!host.StateFlag(DrawnForOutput) && !host.StateFlag(Hidden)) FZoom = GetFitZoom(host);
  ApplyZoom(FZoom);
  UpdatePixelMetrics(host);
  if (!windowWork) return;

  host.ZoomChanged();
  {
    TStateGuard flags(host);
    // With repaints held, the ScrollTo calls below only move the origin; the one repaint comes at
    // the end of the method.
    flags.Push(HoldRepaints);
    if (FViewMode == ViewModes::DraftWrapped && FZoom != oldZoom) {
      host.DropLinesAndPages();
      host.LocateCaret();
      // Dropping the lines and pages can leave fewer pages than before. With none left, page
      // becomes -1, which the tests for page >= 0 below pass over.
      if (page != UndefValue) page = std::min(page, host.PageCount() - 1);
    } else {
      host.ArrangePages();
    }
    const bool fitPage = host.StateFlag(FitPageMark);
    host.SetStateFlag(FitPageMark, false);
    if (!host.StateFlag(KeepViewPlace)) {
      const TPixelSize client = host.ClientSize(false);
      if (anchor) {
        TPoint origin{ScaleByEffectiveZoom(anchor100.X), ScaleByZoom(anchor100.Y)};
        if (anchor->Page != UndefValue && anchor->Page >= 0) {
          const TRect pageRect = host.PageRect(anchor->Page);
          origin.X += pageRect.Left;
          origin.Y += pageRect.Top;
        }
        // Puts the anchor's point back at its offset in the window: X 300 at zoom 150 is 200 at
        // 100 percent and 400 at zoom 200, so an offset of 120 gives the origin 280. The outer max
        // gives 0 when the document is narrower than the window.
        origin.X = std::max(0, std::min(origin.X - anchor->WindowOffset.X, FExtent.Width - client.Width));
        origin.Y = std::max(0, std::min(origin.Y - anchor->WindowOffset.Y, FExtent.Height - client.Height));
        ScrollTo(host, origin);
      } else if (fitPage && page != UndefValue && page >= 0) {
        ScrollTo(host, {FScrollOrigin.X, host.PageRect(page).Top - 5});
      } else if (severalPerRowBefore || FPagesPerRow > 1) {
        // With several pages in a row, before or after the change, the old area is not restored;
        // the caret's page is shown instead.
        const int32_t caretPage = host.CaretPage();
        if (caretPage != UndefValue && caretPage >= 0) BringIntoView(host, host.PageRect(caretPage));
      } else {
        const bool onPage = page != UndefValue && page >= 0;
        const int32_t pageTop = onPage ? host.PageRect(page).Top : 0;
        TRect rect{ScaleByEffectiveZoom(area100.Left), pageTop + ScaleByZoom(area100.Top),
                   ScaleByEffectiveZoom(area100.Right), pageTop + ScaleByZoom(area100.Bottom)};
        if (onPage) rect.Left = std::max(rect.Left, host.PageTextLeft(page) - 20);
        BringIntoView(host, rect);
      }
    }
  }
  if (FPrintPreview) host.SetPreviewZoom({FZoom, FZoomMode});
  if (host.StateFlag(BarsFollow)) host.RefreshRulers();
  InvalidateSpotlight(host);
  if (!host.StateFlag(NoZoomRepaint)) host.Repaint();
}

// Moves the origin only as far as needed. For a rectangle too large for the window the left and
// top edges win: with the origin at 0 and a width of 800, a rectangle from 100 to 1000 gives
// min(100, 200) = 100.
void TDocView::BringIntoView(IDocViewHost& host, const TRect& rect) {
  const TPixelSize client = host.ClientSize(false);
  TPoint origin = FScrollOrigin;
  if (rect.Left < origin.X) {
    origin.X = rect.Left;
  } else if (rect.Right > origin.X + client.Width) {
    origin.X = std::min(rect.Left, rect.Right - client.Width);
  }
  if (rect.Top < origin.Y) {
    origin.Y = rect.Top;
  } else if (rect.Bottom > origin.Y + client.Height) {
    origin.Y = std::min(rect.Top, rect.Bottom - client.Height);
  }
  ScrollTo(host, origin);
}

// Changes only the two numbers; the resolutions stay as they were until a SetZoom follows, as in
// SetPrintPreview.
void TDocView::SetZoomState(const TZoomState& state) {
  FZoom = state.Zoom;
  FZoomMode = state.Mode;
}

void TDocView::SaveZoomForPreview(const IDocViewHost& host) {
  FSavedZoom = {FZoom, FZoomMode};
  SetZoomState(host.PreviewZoom());
}

void TDocView::RestoreZoom() { SetZoomState(FSavedZoom); }

void TDocView::SetPrintPreview(IDocViewHost& host, bool on) {
  if (FPrintPreview == on) return;
  {
    TStateGuard flags(host);
    flags.Push(HoldRepaints);
    flags.Push(NoZoomRepaint);
    TBusyGuard busy(host);
    uint8_t mode;
    if (on) {
      FViewModeBeforePreview = FViewMode;
      FPreviewSavedOrigin = FScrollOrigin;
      SaveZoomForPreview(host);
      // Set before SetZoom, because SetZoomEx hands the zoom to the host as the preview's while
      // this is true. On leaving it is cleared first for the same reason, so the normal zoom does
      // not replace the preview's.
      FPrintPreview = true;
      SetZoom(host, FZoom);
      mode = ViewModes::PrintLayout;
    } else {
      RestoreZoom();
      FPrintPreview = false;
      SetZoom(host, FZoom);
      mode = FViewModeBeforePreview;
    }
    const bool changed = FViewMode != mode;
    FViewMode = mode;
    if (changed || host.WhiteSpaceHidden()) host.RelayoutAll();
    host.RemeasureWindow();
    host.ArrangePages();
  }
  if (on) {
    if (OptionsExist() && (Options().General.Flags & UpdateFieldsBeforePrinting) != 0) host.UpdateMainStoryFields();
    host.AutoUpdateFields();
  } else {
    ScrollTo(host, FPreviewSavedOrigin);
  }
  host.RefreshMainWindow();
  host.Repaint();
}

void TDocView::SetViewMode(IDocViewHost& host, uint8_t mode) {
  if (mode == FViewMode) return;
  FViewMode = mode;
  if (OptionsExist()) Options().NewDoc.ViewMode = int8_t(mode);
  {
    TStateGuard flags(host);
    flags.Push(HoldRepaints);
    flags.Push(KeepWindowMeasures);
    flags.Push(NoZoomRepaint);
    host.AdjustRulersAndScrollBars();
  }
  host.RelayoutAll();
  host.RefreshMainWindow();
}

// Pushes six states that stay on the host's stack after the return, so RestoreViewMode must
// follow, with the stack back at this depth. There is room for one saved mode and origin, so a
// second call before the restore would lose the first.
void TDocView::SetTempViewMode(IDocViewHost& host, uint8_t mode) {
  FTempSavedViewMode = FViewMode;
  FTempSavedOrigin = FScrollOrigin;
  host.PushState(KeepWindowMeasures);
  host.PushState(NoPageArrangement);
  FViewMode = mode;
  host.PushState(HoldRepaints);
  host.PushState(KeepWindowMeasures);
  host.PushState(NoZoomRepaint);
  host.PushStateOff(BarsFollow);
  host.DropLinesAndPages();
  host.SetStateFlag(PaginationComplete, false);
  host.SetStateFlag(TempViewMode, true);
}

void TDocView::RestoreViewMode(IDocViewHost& host) {
  if (!host.StateFlag(TempViewMode)) return;
  FViewMode = FTempSavedViewMode;
  host.DropLinesAndPages();
  host.SetStateFlag(PaginationComplete, false);
  // Undoes the four states pushed last. The first two, for window measures and page arrangement,
  // stay in force during the pagination below and are popped after it.
  for (int i = 0; i < 4; ++i) host.PopState();
  if (!host.RelayoutPending()) {
    FScrollOrigin = FTempSavedOrigin;
    host.PaginateAll();
    host.LocateCaret();
  }
  host.PopState();
  host.PopState();
  host.SetStateFlag(TempViewMode, false);
}

void TDocView::InvalidateSpotlight(IDocViewHost& host) const {
  if (!IsSpotlightShown() || !OptionsExist()) return;
  if ((Options().View.Spotlight & SpotlightCentreOption) != 0) host.SetStateFlag(CentreSpotlight, true);
}

void TDocView::ScrollTo(IDocViewHost& host, TPoint point) {
  ClampScrollPos(host, point);
  if (point != FScrollOrigin) {
    const TPoint old = FScrollOrigin;
    FScrollOrigin = point;
    // Whoever holds the repaints has to paint afterwards.
    if (host.StateFlag(HoldRepaints)) {
      // only the origin moves
    } else if (IsSpotlightShown()) {
      host.Repaint();
    } else if (old.Y == point.Y) {
      host.ScrollWindow(old.X - point.X, 0);
    } else if (old.X == point.X) {
      // The shift is old minus new: an origin going from 100 to 160 moves the picture by -60.
      host.ScrollWindow(0, old.Y - point.Y);
    } else {
      host.Repaint();
    }
  }
  // Done even when the origin did not move, since the size of the document or the window may have
  // changed.
  host.SetScrollBars(FScrollOrigin);
  if (host.StateFlag(BarsFollow)) host.RefreshRulers();
  host.RefreshMainWindow();
  if (host.InSyncScrollPair() && (host.LeadsSyncScroll() || host.StateFlag(LeadsNextScroll))) {
    // Leading by this flag lasts for one scroll, so it is cleared before the partner is moved.
    host.SetStateFlag(LeadsNextScroll, false);
    host.ScrollPartnerVertTo(Saturate(__int128(FScrollOrigin.Y) + FPartnerOffset));
  }
}

void TDocView::ClampScrollPos(IDocViewHost& host, TPoint& point) const {
  if (host.StateFlag(KeepScrollOrigin)) return;
  const TPixelSize client = host.ClientSize(false);
  // When zoomed to the text width, the requested X is overridden and pinned 20 pixels left of the
  // text on the caret's page.
  const int32_t caretPage = FViewMode == ViewModes::PrintLayout && FZoomMode == ZoomModes::TextWidth
                                ? host.CaretPage()
                                : UndefValue;
  if (caretPage != UndefValue && caretPage >= 0) {
    point.X = host.PageTextLeft(caretPage) - 20;
  } else if (point.X < 0) {
    point.X = 0;
  } else if (point.X > FExtent.Width - client.Width) {
    point.X = FExtent.Width - client.Width;
  }
  if (point.Y < 0) {
    point.Y = 0;
  } else if (point.Y > FExtent.Height - client.Height) {
    point.Y = FExtent.Height - client.Height;
  }
}

void TDocView::UpdatePageParamsPixels(TPageParams& p) const {
  p.PageWidthPx = TwipsToPixelsUnzoomed(p.PageWidth);
  p.PageHeightPx = TwipsToPixelsUnzoomed(p.PageHeight);
  p.LeftMarginPx = TwipsToPixelsUnzoomed(p.LeftMargin);
  p.RightMarginPx = TwipsToPixelsUnzoomed(p.RightMargin);
  p.TopMarginPx = TwipsToPixelsUnzoomed(p.TopMargin);
  p.BottomMarginPx = TwipsToPixelsUnzoomed(p.BottomMargin);
  p.TextHeightPx = TwipsToPixelsUnzoomed(Saturate(__int128(p.PageHeight) - p.TopMargin - p.BottomMargin));
  p.PageWidthZoomed = TwipsToPixelsX(p.PageWidth);
  p.PageHeightZoomed = TwipsToPixelsY(p.PageHeight);
  // Zoomed margins come from the rounded pixel values, unlike the page size, which comes from
  // twips. At 96 pixels per inch and zoom 150, 1000 twips give 67 and then 101, where a direct
  // conversion gives 100.
  p.LeftMarginZoomed = ScaleByEffectiveZoom(p.LeftMarginPx);
  p.RightMarginZoomed = ScaleByEffectiveZoom(p.RightMarginPx);
  p.TopMarginZoomed = ScaleByZoom(p.TopMarginPx);
  p.BottomMarginZoomed = ScaleByZoom(p.BottomMarginPx);
  p.TextWidth = Saturate(__int128(p.PageWidth) - p.LeftMargin - p.RightMargin);
}

void TDocView::UpdatePageMetricsPixels() {
  FPageMetrics.PageWidthPx = TwipsToPixelsUnzoomed(FPageMetrics.PageWidth);
  FPageMetrics.PageHeightPx = TwipsToPixelsUnzoomed(FPageMetrics.PageHeight);
  FPageMetrics.PageWidthZoomed = TwipsToPixelsX(FPageMetrics.PageWidth);
  FPageMetrics.PageHeightZoomed = TwipsToPixelsY(FPageMetrics.PageHeight);
}

// Has to run after ApplyZoom, whose resolutions the conversions read.
void TDocView::UpdatePixelMetrics(IDocViewHost& host) {
  const int32_t count = host.SectionCount();
  for (int32_t i = 0; i < count; ++i) UpdatePageParamsPixels(host.SectionPageParams(i));
  UpdatePageMetricsPixels();
}

}  // namespace tessarin
