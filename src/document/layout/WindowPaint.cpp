// TDoc::Paint and TDoc::Repaint: the visible pages drawn off screen, the screen-only layers
// written into the pixels, and one copy to the window.
#include "document/layout/WindowPaint.h"

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>

#include "document/layout/BoxPaint.h"
#include "document/layout/Pagination.h"
#include "document/layout/SelectionLayers.h"
#include "document/layout/TBox.h"
#include "document/layout/ViewMetrics.h"
#include "document/model/TDoc.h"
#include "foundation/Errors.h"
#include "foundation/TColorManager.h"
#include "foundation/TOptions.h"
#include "foundation/TServiceBitmap.h"
#include "platform/ICanvas.h"

namespace tessarin {

namespace {

IWindowPaintHost* paintHost = nullptr;
IPagePainter* pagePainter = nullptr;
bool paintRunning = false;

// The regions of the paint in progress; they live only for its length.
struct TPaintRegions {
  TDoc* Doc = nullptr;
  TPaintRegion Paint;
  std::array<TPaintRegion, 3> Layers;
  bool FragmentRepaint = false;
  TPaintRegion FragmentArea;
};
TPaintRegions* currentPaint = nullptr;

class TBoxPagePainter final : public IPagePainter {
public:
  void PaintPage(TPage& page, ICanvas& canvas, int32_t left, int32_t top, TCompoundFragment* fragment) override {
    page.Paint(canvas, left, top, fragment);
  }
  bool CollectFragmentArea(TPage& page, ICanvas& canvas, int32_t left, int32_t top,
                           TCompoundFragment& fragment) override {
    CollectBoxFragmentArea(page, canvas, left, top, fragment);
    return true;
  }
};

// The region a caller set for the next paint of a document.
struct TPendingRegion {
  TDoc* Doc = nullptr;
  TPaintRegion Region;
};
TPendingRegion pendingRegion;

TPaintRegions* PaintOf(const TDoc& doc) { return currentPaint && currentPaint->Doc == &doc ? currentPaint : nullptr; }

// Marks the paint as running and forgets its regions however it ends.
class TPaintScope {
public:
  explicit TPaintScope(TPaintRegions& regions) {
    paintRunning = true;
    currentPaint = &regions;
  }
  TPaintScope(const TPaintScope&) = delete;
  TPaintScope& operator=(const TPaintScope&) = delete;
  ~TPaintScope() {
    currentPaint = nullptr;
    paintRunning = false;
  }
};

void SelectPaletteFor(const TDoc& doc) {
  if (doc.View().PrintPreview()) {
    ColorManager().UseDefaultPalette();
  } else {
    ColorManager().UseSchemePalette();
  }
}

uint32_t PaletteColor(TColorItem item) { return uint32_t(ColorManager().ActivePalette().Color(item)); }

TRect Offset(const TRect& r, int32_t dx, int32_t dy) { return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; }

TRect Intersect(const TRect& a, const TRect& b) {
  return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
}

bool IsEmptyRect(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

// Fills in the canvas when drawing for output, else straight into the bitmap.
void Fill(ICanvas* output, const TRect& rect, uint32_t color) {
  if (output) {
    output->FillRect(rect, color);
  } else {
    ServiceBitmap().FillRect(rect, color);
  }
}

// Narrows the bitmap's own clip, which its direct fills obey, for the length of a page's
// painting: a paint copies only the pixels of its region to the window, so filling or drawing
// beyond them is wasted, and on a large window it costs more than everything else a keystroke
// does. Pagination in between reads the clip, so it is narrowed only around the painting.
class TBitmapClipScope {
public:
  TBitmapClipScope(bool active, const TRect& clip) : FActive(active) {
    if (!FActive) return;
    FSaved = ServiceBitmap().ClipRect();
    ServiceBitmap().SetClipRect(Intersect(FSaved, clip));
  }
  TBitmapClipScope(const TBitmapClipScope&) = delete;
  TBitmapClipScope& operator=(const TBitmapClipScope&) = delete;
  ~TBitmapClipScope() {
    if (FActive && ServiceBitmapExists()) ServiceBitmap().SetClipRect(FSaved);
  }

private:
  bool FActive;
  TRect FSaved;
};

void WriteLayers(TDoc& doc, TPaintRegions& regions) {
  TServiceBitmap& bitmap = ServiceBitmap();
  const TPixelView pixels = TPixelView::Of(bitmap);
  THighlighting& highlighting = doc.Highlighting();
  const THighlightColors& colors = highlighting.Colors();
  const TPoint scroll = doc.View().ScrollOrigin();
  BlendLayer(pixels, regions.Layers[LayerPass::Selection], colors.Selection, LayerPass::Selection, scroll);
  const uint8_t step = highlighting.Step();
  // The blinking highlight shows a frame on two of its steps, in a colour that stands out
  // against the selection.
  if (step == 3 || step == 5)
    FrameRegion(pixels, regions.Layers[LayerPass::Selection], 2, 2, PaletteColor(TColorItem::RulerNewTabPosition));
  // The locked ranges share the striped layer; unlike a highlight they stay until unlocked, so
  // they show at every paint, not only while a highlight blinks.
  if (step != 0 || highlighting.HasLockedSelectionToShow())
    BlendLayer(pixels, regions.Layers[LayerPass::TemporaryHighlight], colors.LockedSelection,
               LayerPass::TemporaryHighlight, scroll);
  if (highlighting.IsShowingInstances())
    BlendLayer(pixels, regions.Layers[LayerPass::Instances], colors.Instance, LayerPass::Instances, scroll);
}

// The colours the painters swap in for the locked ranges and the instances, taken afresh from
// the palette the paint uses so that a scheme change shows at the next paint.
void SetHighlightColors(TDoc& doc) {
  const uint32_t selection = PaletteColor(TColorItem::Selection);
  doc.Highlighting().Colors() = {LayerColor(selection, LayerPass::Selection),
                                 LayerColor(selection, LayerPass::TemporaryHighlight),
                                 LayerColor(selection, LayerPass::Instances)};
}

// The Spotlight effect; true when it scrolled the view to centre the band, so that the paint
// must run again.
bool ApplySpotlight(TDoc& doc, const TDocRange& range, const TRect& textArea, const TPaintRegions& regions) {
  const uint16_t settings = Options().View.Spotlight;
  const int32_t level = SpotlightDimLevel(settings);
  const bool blur = SpotlightBlurs(settings);
  if (level == 0 && !blur && !doc.HasState(WindowPaintState::SpotlightBandAlways)) return false;
  TRect band;
  if (!ComputeSpotlightBand(doc, range, textArea, band)) return false;

  const int32_t minimum = Options().View.SpotlightH;
  if (minimum > 0 && band.Height() < minimum) {
    band.Top += (band.Height() - minimum) / 2;
    band.Bottom = band.Top + minimum;
  }
  if (doc.HasState(DocState::CenterSpotlight)) {
    doc.SetState(DocState::CenterSpotlight, false);
    if (settings & SpotlightSetting::CentreVertically) {
      const TPoint before = doc.View().ScrollOrigin();
      const int32_t shift = (band.Top + band.Bottom) / 2 - (textArea.Top + textArea.Bottom) / 2;
      TPushedState hold(doc.State(), DocState::HoldRepaints, true);
      doc.View().ScrollVertTo(doc.ViewHost(), before.Y + shift);
      if (doc.View().ScrollOrigin() != before) return true;
    }
  }
  if (level == 0 && !blur) return false;
  TRect area{0, textArea.Top, textArea.Right, textArea.Bottom};
  if (regions.FragmentRepaint) {
    const TRect box = regions.FragmentArea.Bounds();
    area.Top = std::max(area.Top, box.Top);
    area.Bottom = std::min(area.Bottom, box.Bottom);
  }
  ApplySpotlightGray(TPixelView::Of(ServiceBitmap()), area, band, level, blur);
  return false;
}

}  // namespace

IWindowPaintHost& WindowPaintHost() {
  if (!paintHost) throw TNotAvailable("Window painting host");
  return *paintHost;
}
void SetWindowPaintHost(IWindowPaintHost* host) { paintHost = host; }

IPagePainter& PagePainter() {
  static TBoxPagePainter boxes;
  return pagePainter ? *pagePainter : boxes;
}
void SetPagePainter(IPagePainter* painter) { pagePainter = painter; }

bool WindowPaintRunning() { return paintRunning; }

void SetNextPaintRegion(TDoc& doc, const TPaintRegion& region) { pendingRegion = {&doc, region}; }

void AddToNextPaintRegion(TDoc& doc, const TRect& rect) {
  if (pendingRegion.Doc != &doc) pendingRegion = {&doc, TPaintRegion()};
  pendingRegion.Region.Add(rect);
}

bool TouchesPaintRegion(TDoc& doc, const TRect& rect) {
  const TPaintRegions* regions = PaintOf(doc);
  return !regions || regions->Paint.Touches(rect);
}

void AddToLayerRegion(TDoc& doc, int32_t pass, const TRect& rect) {
  TPaintRegions* regions = PaintOf(doc);
  if (regions && pass >= 0 && pass < int32_t(regions->Layers.size())) regions->Layers[size_t(pass)].Add(rect);
}

void AddToFragmentRepaintRegion(TDoc& doc, const TRect& rect) {
  TPaintRegions* regions = PaintOf(doc);
  if (regions && regions->FragmentRepaint) regions->FragmentArea.Add(rect);
}

namespace {

bool Contains(const TRect& outer, const TRect& inner) {
  return IsEmptyRect(inner) || (inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
                                inner.Bottom <= outer.Bottom);
}

// The bounds of what a fragment paint of the visible pages will repaint, found before anything
// is painted; nullopt when a page painter cannot tell or a visible page is not paginated yet.
std::optional<TRect> PredictFragmentBounds(TDoc& doc, TPaintRegions& regions, ICanvas& canvas,
                                           TCompoundFragment& fragment, const TRect& textArea, TPoint scroll) {
  const TPageArrangement* arrangement = doc.PageArrangement();
  if (!arrangement) return std::nullopt;
  const TVisibleWindow visible{scroll.Y, textArea.Height(), arrangement->LeadingEmptySlot};
  const int32_t first = GetFirstVisiblePage(*arrangement, visible);
  const int32_t last = doc.HasState(WindowPaintState::FirstPageOnly) ? first : GetLastVisiblePage(*arrangement, visible);
  if (last >= doc.PageCount() && !doc.HasState(DocState::PaginationComplete)) return std::nullopt;
  regions.FragmentArea.Clear();
  bool known = true;
  for (int32_t i = first; i <= last && i < doc.PageCount() && known; ++i) {
    const TRect rect = Offset(GetPageRect(*arrangement, i), textArea.Left - scroll.X, textArea.Top - scroll.Y);
    known = PagePainter().CollectFragmentArea(doc.Page(i), canvas, rect.Left, rect.Top, fragment);
  }
  const TRect bounds = regions.FragmentArea.Bounds();
  regions.FragmentArea.Clear();
  if (!known) return std::nullopt;
  return bounds;
}

// One paint; true when the Spotlight step scrolled the view and nothing was shown.
bool PaintOnce(TDoc& doc, ICanvas* dc, TCompoundFragment* fragment) {
  IWindowPaintHost& host = WindowPaintHost();
  const bool output = doc.HasState(DocState::Printing);
  if (output && !dc) throw std::invalid_argument("drawing for output needs a canvas");
  if (!output && (!host.HasWindow(doc) || !ServiceBitmapExists() || !ServiceBitmap().Allocated())) return false;

  TPaintRegions regions;
  regions.Doc = &doc;
  TPaintScope scope(regions);
  // A region set for another document does not limit this one; either way it is used up.
  std::optional<TPaintRegion> pending;
  if (pendingRegion.Doc == &doc) pending = pendingRegion.Region;
  pendingRegion = {};

  const bool spotlight = doc.View().IsSpotlightShown();
  const TDocRange spotlightRange = spotlight ? doc.Highlighting().GetSpotlightRange() : NullRange;
  doc.SetState(WindowPaintState::SpotlightInCaretColumn, false);
  const TRect textArea = host.TextArea(doc);
  regions.Paint = pending ? *pending : TPaintRegion(textArea);

  SelectPaletteFor(doc);
  if (host.IsOpenDocument(doc)) host.ApplyViewOptions(doc);
  SetHighlightColors(doc);
  const TPoint scroll = doc.View().ScrollOrigin();
  if (ServiceBitmapExists()) ServiceBitmap().SetPatternOrigin(scroll.X, scroll.Y);

  const bool full = fragment == nullptr;
  const bool draft = doc.View().ViewMode() != ViewModes::PrintLayout;
  const bool previewPainting = host.PreviewPainting();
  ICanvas* outputCanvas = output ? dc : nullptr;
  ICanvas& canvas = output ? *dc : ServiceBitmap().Canvas();
  // In the Draft views and in previews the whole background is page-coloured and the pages
  // get no fill of their own.
  const bool plainBackground = draft || previewPainting;
  regions.FragmentRepaint = !full && (spotlight || !output);

  // A screen paint fills and draws only where it copies: the region it was limited to, and for
  // a fragment the lines it repaints. The Spotlight reads pixels around its band, so with it
  // the whole text area is painted.
  const bool narrow = !output && !spotlight;
  // The bitmap's direct fills are limited to `limit`, the canvas's drawing besides to the region.
  // The lines a fragment repaints are copied whole, even where they run past the region.
  TRect limit = regions.Paint.Bounds();
  bool predicted = false;
  if (narrow && !full) {
    if (const std::optional<TRect> strip = PredictFragmentBounds(doc, regions, canvas, *fragment, textArea, scroll)) {
      limit = *strip;
      predicted = true;
    }
  }

  const auto fillBackground = [&] {
    TBitmapClipScope clip(narrow, limit);
    if (full || spotlight) {
      const TColorItem item = plainBackground ? TColorItem::PageBackground : TColorItem::InterpageSpace;
      Fill(outputCanvas, {0, 0, textArea.Right, textArea.Bottom}, PaletteColor(item));
    } else if (!output && draft) {
      Fill(outputCanvas, {0, 0, textArea.Right, textArea.Bottom}, PaletteColor(TColorItem::PageBackground));
    }
  };
  const auto paintPages = [&] {
    const TPageArrangement* arrangement = doc.PageArrangement();
    if (!arrangement) return;
    const TVisibleWindow visible{scroll.Y, textArea.Height(), arrangement->LeadingEmptySlot};
    const int32_t first = GetFirstVisiblePage(*arrangement, visible);
    int32_t last = doc.HasState(WindowPaintState::FirstPageOnly) ? first : GetLastVisiblePage(*arrangement, visible);
    bool clipped = false;
    for (int32_t i = first; i <= last; ++i) {
      if (i >= doc.PageCount()) {
        if (doc.HasState(DocState::PaginationComplete)) break;
        tessarin::Paginate(doc, doc.PageCount(), last);
        doc.ArrangePages();
        arrangement = doc.PageArrangement();
        if (!arrangement) break;
        if (!doc.HasState(WindowPaintState::FirstPageOnly)) last = GetLastVisiblePage(*arrangement, visible);
        if (!output) host.MarkMainWindowRefresh();
        if (i >= doc.PageCount()) break;
      }
      if (!clipped && !output) {
        canvas.SetClipRect(narrow ? Intersect(limit, regions.Paint.Bounds()) : regions.Paint.Bounds());
        clipped = true;
      }
      const TRect rect = Offset(GetPageRect(*arrangement, i), textArea.Left - scroll.X, textArea.Top - scroll.Y);
      TBitmapClipScope clip(narrow, limit);
      if (!plainBackground) Fill(outputCanvas, rect, PaletteColor(TColorItem::PageBackground));
      PagePainter().PaintPage(doc.Page(i), canvas, rect.Left, rect.Top, fragment);
      if (doc.View().ViewMode() == ViewModes::PrintLayout && !previewPainting && (full || spotlight)) {
        const TRect frame{rect.Left - 1, rect.Top - 1, rect.Right + 1, rect.Bottom + 1};
        if (output) {
          dc->FrameRect(frame, PaletteColor(TColorItem::PageBorder));
        } else {
          ServiceBitmap().FrameRect(frame, PaletteColor(TColorItem::PageBorder));
        }
      }
    }
  };

  fillBackground();
  host.HideCaret(doc);
  host.CancelFeedback(doc);
  const int32_t pagesBefore = doc.PageCount();
  bool rescrolled = false;
  {
    // Gives the canvas its clip region back however the pages end.
    TCanvasStateGuard canvasState(canvas);
    TPushedState barsStill(doc.State(), DocState::FollowChanges, false);
    paintPages();
    if (predicted && !Contains(limit, regions.FragmentArea.Bounds())) {
      // The lines repainted reach beyond what was foreseen: the pixels around them were not
      // prepared, so the fragment is painted again over the whole region.
      regions.FragmentArea.Clear();
      for (TPaintRegion& layer : regions.Layers) layer.Clear();
      limit = regions.Paint.Bounds();
      fillBackground();
      paintPages();
    }

    if (!output) {
      if (spotlight && !IsEmptyRange(spotlightRange) && !host.SpotlightSettingsOpen())
        rescrolled = ApplySpotlight(doc, spotlightRange, textArea, regions);
      if (!rescrolled) {
        WriteLayers(doc, regions);
        const TBitmap32& bits = ServiceBitmap().Bitmap();
        if (regions.FragmentRepaint) {
          for (const TRect& rect : regions.FragmentArea.Rects()) host.CopyToWindow(doc, bits, rect);
        } else {
          // Only the region was painted; around it the bitmap holds the page backgrounds alone.
          for (const TRect& rect : regions.Paint.Rects()) {
            const TRect part = Intersect(rect, textArea);
            if (!IsEmptyRect(part)) host.CopyToWindow(doc, bits, part);
          }
        }
      }
    }
  }

  if (!rescrolled) {
    TDoc* active = host.ActiveDocument();
    if (active) {
      SelectPaletteFor(*active);
      host.ApplyViewOptions(*active);
    }
    if (doc.HasState(DocState::FollowChanges) && host.HasFocus(doc)) host.MarkCaretToShow(doc);
    if (doc.PageCount() != pagesBefore) host.RefreshMainWindow();
  }
  if (!output) doc.SetState(WindowPaintState::WindowPainted, true);
  return rescrolled;
}

}  // namespace

void TDoc::Paint(ICanvas* dc, TCompoundFragment* fragment) {
  if (paintRunning) return;
  if (PaintOnce(*this, dc, fragment)) {
    Paint(nullptr, nullptr);
    WindowPaintHost().ShowCaret(*this);
  }
}

void TDoc::Repaint() {
  Paint(nullptr, nullptr);
  if (!HasState(DocState::HoldRepaints)) WindowPaintHost().UpdateRulers(*this);
}

}  // namespace tessarin
