// TDocView.h — the view state of one document (view mode, print preview, zoom, resolution, scroll
// origin, extent and the metrics of its largest page), the operations that change it, and the
// conversions between twips, half-points and pixels that layout and painting use.
#pragma once
#include <cstdint>

#include "foundation/UndefValue.h"
#include "platform/Geometry.h"

namespace tessarin {

struct TPageParams;

// Logical pixels per inch of the screen; the platform layer renders at a fixed 96.
constexpr int32_t ScreenLogPixels = 96;
constexpr int32_t MinZoom = 10;
constexpr int32_t MaxZoom = 500;

namespace ViewModes {
enum : uint8_t { PrintLayout = 0, Draft = 1, DraftWrapped = 2 };
}  // namespace ViewModes

namespace ZoomModes {
enum : uint8_t { Percent = 0, PageWidth = 1, TextWidth = 2, WholePage = 3, TwoPages = 4 };
}  // namespace ZoomModes

struct TZoomState {
  int32_t Zoom = 100;
  uint8_t Mode = ZoomModes::Percent;
  friend bool operator==(const TZoomState&, const TZoomState&) = default;
};

struct TPixelSize {
  int32_t Width = 0;
  int32_t Height = 0;
  friend bool operator==(const TPixelSize&, const TPixelSize&) = default;
};

// The largest page over the sections that start a page group; page arrangement fills the twips
// values, the pixel-metrics update the pixel values.
struct TPageMetrics {
  int32_t PageWidth = 0;  // twips
  int32_t TextWidth = 0;  // page width less left and right margin, twips
  int32_t PageHeight = 0;
  int32_t PageWidthPx = 0;  // screen pixels at 100 %
  int32_t PageHeightPx = 0;
  int32_t PageWidthZoomed = 0;  // pixels at the current zoom
  int32_t PageHeightZoomed = 0;
  int32_t MaxTextWidth = 0;  // the widest text width of the sections' page parameters, twips
  friend bool operator==(const TPageMetrics&, const TPageMetrics&) = default;
};

// A place that a zoom change keeps under the same window point. Point is in pixels at the
// current zoom: relative to the page's top left when Page is a page index, else a view point.
struct TZoomAnchor {
  TPoint Point;
  int32_t Page = UndefValue;
  TPoint WindowOffset;  // where the point shows in the window
};

// What the view operations need of their document, its window and the main window. The document
// implements it; the window, page-arrangement and field services it forwards to belong to other
// subsystems. State flags are the document's numbered flags.
class IDocViewHost {
public:
  virtual ~IDocViewHost() = default;

  virtual bool StateFlag(int32_t flag) const = 0;
  virtual void SetStateFlag(int32_t flag, bool on) = 0;
  virtual void PushState(int32_t flag) = 0;
  virtual void PushStateOff(int32_t flag) = 0;
  virtual void PopState() = 0;

  virtual bool HasWindow() const = 0;
  // The text area of the window; measured again first when asked.
  virtual TPixelSize ClientSize(bool remeasure) = 0;
  // The draft view's left margin value (before GUI scaling).
  virtual int32_t DraftLeftMargin() const = 0;
  // The white space between pages is hidden (a view option).
  virtual bool WhiteSpaceHidden() const = 0;

  // Brings the sections and with them the page metrics up to date.
  virtual void UpdateSections() = 0;
  virtual int32_t SectionCount() const = 0;
  virtual TPageParams& SectionPageParams(int32_t index) = 0;

  virtual int32_t PageCount() const = 0;
  // The page most in view; UndefValue when there are no pages.
  virtual int32_t CurrentPage() = 0;
  // The page that holds the caret, UndefValue when the caret is on no laid-out page.
  virtual int32_t CaretPage() = 0;
  virtual TRect PageRect(int32_t page) = 0;
  // The left edge of the page's text, view pixels.
  virtual int32_t PageTextLeft(int32_t page) = 0;

  virtual void ZoomChanged() = 0;  // the window adapts to a new zoom
  virtual void ArrangePages() = 0;
  virtual void DropLinesAndPages() = 0;
  virtual void LocateCaret() = 0;
  virtual void PaginateAll() = 0;
  virtual void RelayoutAll() = 0;  // lays the whole document out again
  // A re-layout is pending in the current post actions.
  virtual bool RelayoutPending() const = 0;

  virtual void Repaint() = 0;
  // Scrolls the window contents by the difference, or repaints when the move is too large.
  virtual void ScrollWindow(int32_t dx, int32_t dy) = 0;
  virtual void SetScrollBars(TPoint origin) = 0;
  virtual void RefreshRulers() = 0;
  virtual void AdjustRulersAndScrollBars() = 0;
  virtual void RemeasureWindow() = 0;
  virtual void RefreshMainWindow() = 0;

  // The other document of a synchronously scrolled side-by-side pair: whether there is one,
  // whether the main window lets this document lead, and moving it.
  virtual bool InSyncScrollPair() const = 0;
  virtual bool LeadsSyncScroll() const = 0;
  virtual void ScrollPartnerVertTo(int32_t y) = 0;

  // The dispatcher's busy mark, set around print-preview changes.
  virtual void SetDispatcherBusy(bool busy) = 0;
  virtual TZoomState PreviewZoom() const = 0;
  virtual void SetPreviewZoom(const TZoomState& zoom) = 0;
  virtual void UpdateMainStoryFields() = 0;
  virtual void AutoUpdateFields() = 0;
};

// Fit-zoom arithmetic as a pure function, for the operations below and for callers that only
// want to know the zoom a mode would give.
struct TFitZoomInput {
  uint8_t ViewMode = ViewModes::PrintLayout;
  uint8_t ZoomMode = ZoomModes::Percent;
  int32_t CurrentZoom = 100;
  TPixelSize Client;
  int32_t PageWidthPx = 0;  // largest page at 100 %
  int32_t PageHeightPx = 0;
  int32_t TextWidthPx = 0;  // widest text at 100 %
  int32_t DraftMargin = 0;  // the draft margin in pixels, GUI-scaled, 48 included
};
// The zoom, limited to MinZoom..MaxZoom, and whether it was a whole-page or two-page fit.
struct TFitZoomResult {
  int32_t Zoom = 100;
  bool FitsPage = false;
};
TFitZoomResult ComputeFitZoom(const TFitZoomInput& input);

// The view state of one document. A new view shows Print Layout at 100 %.
class TDocView {
public:
  TDocView() = default;
  TDocView(const TDocView&) = delete;
  TDocView& operator=(const TDocView&) = delete;

  uint8_t ViewMode() const { return FViewMode; }
  // Sets the mode without any of the consequences of SetViewMode; for new documents and readers.
  void InitViewMode(uint8_t mode) { FViewMode = mode; }
  bool PrintPreview() const { return FPrintPreview; }
  uint8_t ViewModeBeforePreview() const { return FViewModeBeforePreview; }
  int32_t Zoom() const { return FZoom; }
  int32_t HorzZoom() const { return FHorzZoom; }
  uint8_t ZoomMode() const { return FZoomMode; }
  int32_t ScreenPixelsPerInch() const { return FScreenPpi; }
  int32_t ZoomedPixelsPerInchX() const { return FZoomedPpiX; }
  int32_t ZoomedPixelsPerInchY() const { return FZoomedPpiY; }
  // Printing measures at the printer's resolution with a zoom of its own.
  void SetOutputResolution(int32_t screenPpi, int32_t zoomedPpiX, int32_t zoomedPpiY, int32_t horzZoom);
  // The vertical zoom printing measures at: the printer's vertical resolution over the screen's.
  // Lines, baselines and spacing are scaled by it as on screen, so a page prints as it shows.
  void SetOutputZoom(int32_t zoom) { FZoom = zoom; }

  bool Spotlight() const { return FSpotlight; }
  void SetSpotlight(bool on) { FSpotlight = on; }
  TPoint ScrollOrigin() const { return FScrollOrigin; }
  // Page arrangement corrects the origin without scrolling the window.
  void SetScrollOriginDirect(TPoint origin) { FScrollOrigin = origin; }
  int32_t PartnerOffset() const { return FPartnerOffset; }
  void SetPartnerOffset(int32_t offset) { FPartnerOffset = offset; }
  int32_t PagesPerRow() const { return FPagesPerRow; }
  void SetPagesPerRow(int32_t count) { FPagesPerRow = count; }
  TPixelSize Extent() const { return FExtent; }
  void SetExtent(TPixelSize extent) { FExtent = extent; }
  TPageMetrics& PageMetrics() { return FPageMetrics; }
  const TPageMetrics& PageMetrics() const { return FPageMetrics; }
  // The text area of the Draft views as last computed (twips): its left margin and width.
  int32_t DraftLeft() const { return FDraftLeft; }
  int32_t DraftWidth() const { return FDraftWidth; }
  void SetDraftTextArea(int32_t left, int32_t width) {
    FDraftLeft = left;
    FDraftWidth = width;
  }

  // Conversions. halfup rounds half up for a positive result and truncates toward zero for a
  // negative one, so that small negative lengths vanish; products are formed in 64 bits.
  int32_t TwipsToPixelsY(int32_t twips) const;
  int32_t TwipsToPixelsX(int32_t twips) const;
  int32_t TwipsToPixelsUnzoomed(int32_t twips) const;
  int32_t ScaledTwipsToPixelsY(int32_t twips, int32_t percent) const;
  int32_t ScaledTwipsToPixelsX(int32_t twips, int32_t percent) const;
  int32_t ScaledTwipsToPixelsUnzoomed(int32_t twips, int32_t percent) const;
  int32_t PixelsToTwipsUnzoomed(int32_t pixels) const;
  int32_t PixelsToTwipsY(int32_t pixels) const;
  // A picture size given at 96 pixels per inch, in twips.
  int32_t Pixels96ToTwips(int32_t pixels) const;
  int32_t ScaleByZoom(int32_t value) const;
  int32_t ScaleByEffectiveZoom(int32_t value) const;
  // Font heights for the platform: negative, meaning the character height.
  int32_t HalfPointsToFontHeight(int32_t halfPoints) const;
  int32_t HalfPointsToZoomedFontHeight(int32_t halfPoints) const;

  void SetZoom(IDocViewHost& host, int32_t percent) { SetZoomEx(host, percent, nullptr); }
  void SetZoomEx(IDocViewHost& host, int32_t percent, const TZoomAnchor* anchor);
  int32_t GetFitZoom(IDocViewHost& host);
  // Stores both without any re-layout.
  void SetZoomState(const TZoomState& state);
  TZoomState ZoomState() const { return {FZoom, FZoomMode}; }
  void SaveZoomForPreview(const IDocViewHost& host);
  // The zoom that print preview put aside, which the document shows again afterwards.
  TZoomState SavedZoom() const { return FSavedZoom; }
  void RestoreZoom();
  void SetPrintPreview(IDocViewHost& host, bool on);
  void SetViewMode(IDocViewHost& host, uint8_t mode);
  void SetTempViewMode(IDocViewHost& host, uint8_t mode);
  void RestoreViewMode(IDocViewHost& host);
  bool IsSpotlightShown() const { return FSpotlight && !FPrintPreview; }
  void InvalidateSpotlight(IDocViewHost& host) const;
  void ScrollTo(IDocViewHost& host, TPoint point);
  void ScrollVertTo(IDocViewHost& host, int32_t y) { ScrollTo(host, {FScrollOrigin.X, y}); }
  void ClampScrollPos(IDocViewHost& host, TPoint& point) const;
  void UpdatePixelMetrics(IDocViewHost& host);
  // The pixel values and the text width of one section's page parameters.
  void UpdatePageParamsPixels(TPageParams& params) const;
  // The pixel values of the page metrics from their twips values.
  void UpdatePageMetricsPixels();

private:
  void ApplyZoom(int32_t zoom);
  // Scrolls as little as possible so that the rectangle is in the window, its top left first.
  void BringIntoView(IDocViewHost& host, const TRect& rect);

  uint8_t FViewMode = ViewModes::PrintLayout;
  bool FPrintPreview = false;
  uint8_t FViewModeBeforePreview = ViewModes::PrintLayout;
  int32_t FZoom = 100;
  int32_t FHorzZoom = 100;
  uint8_t FZoomMode = ZoomModes::Percent;
  TZoomState FSavedZoom;
  int32_t FScreenPpi = ScreenLogPixels;
  int32_t FZoomedPpiX = ScreenLogPixels;
  int32_t FZoomedPpiY = ScreenLogPixels;
  bool FSpotlight = false;
  TPoint FScrollOrigin;
  int32_t FPartnerOffset = 0;
  int32_t FPagesPerRow = 1;
  TPixelSize FExtent;
  TPageMetrics FPageMetrics;
  int32_t FDraftLeft = 0;
  int32_t FDraftWidth = 0;
  TPoint FPreviewSavedOrigin;
  uint8_t FTempSavedViewMode = ViewModes::PrintLayout;
  TPoint FTempSavedOrigin;
};

}  // namespace tessarin
