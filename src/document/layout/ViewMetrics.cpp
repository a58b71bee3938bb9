/*
 * Turns page measurements in twips into pixel rectangles, scroll limits and scroll steps, and
 * holds smaller computations for margins, Draft width, scrolling and fonts. ArrangePageSlots walks
 * the slots in order, a slot being an empty lead-in, a laid-out page or a placeholder for a page
 * still to come. SlotHeight gives each slot its shown height, and the tallest slot of a row
 * decides where the next row starts. The functions keep no state of their own; ArrangePageSlots
 * returns its result for the caller to apply, while SelectDisplayFont changes the current font.
 */
#include "document/layout/ViewMetrics.h"

#include <algorithm>
#include <climits>

#include "document/layout/TPageParams.h"
#include "foundation/FormatRecords.h"
#include "document/model/TObjectRegistry.h"
#include "foundation/GuiMetrics.h"
#include "foundation/TFontManager.h"
#include "foundation/TKerningManager.h"

namespace tessarin {

namespace {

constexpr int32_t PageGap = 10;  // pixels around and between pages
// With white space hidden a page's shown part reaches this far beyond its content.
constexpr int32_t HiddenWhiteSpaceMargin = 100;  // twips
// A slot height that, with the 2-pixel gap after it, takes no room.
constexpr int32_t NoRoomHeight = -2;

bool IsDraft(uint8_t viewMode) { return viewMode == ViewModes::Draft || viewMode == ViewModes::DraftWrapped; }

int32_t PagesPerRow(const TDocView& view, const TArrangeInput& in, int32_t w) {
  if (IsDraft(view.ViewMode())) return 1;
  switch (view.ZoomMode()) {
    case ZoomModes::PageWidth:
    case ZoomModes::TextWidth:
    case ZoomModes::WholePage:
      return 1;
    case ZoomModes::TwoPages:
      return 2;
    default:
      // Each page takes its width plus one gap, after a first gap at the left: a text area of 1000
      // with pages of 300 gives 990 / 310 = 3. The outer maximum keeps the result at 1 with no
      // pages or a narrow window, as the slot loop divides by it.
      return std::max(1, std::min(int32_t(in.Pages.size()), (in.TextArea.Width - PageGap) / (w + PageGap)));
  }
}

// The shown height of a slot modelled on a page, in twips (or NoRoomHeight as pixels), and the
// hidden part above it.
struct TSlotHeight {
  int32_t Twips = 0;
  int32_t HiddenTop = 0;
  bool NoRoom = false;
};

// Draft shows just the content, and an empty page there has height 0, not NoRoom. With white space
// hidden, content from 1440 to 10000 on a page of 15840 twips is shown from 1340 to 10100, so
// Twips is 8760 and HiddenTop 1340.
TSlotHeight SlotHeight(const TDocView& view, const TArrangeInput& in, const TArrangedPageInfo& page, bool lastPage) {
  TSlotHeight h;
  if (IsDraft(view.ViewMode())) {
    if (page.HasContent) {
      h.Twips = page.ContentBottom - page.ContentTop;
      h.HiddenTop = page.ContentTop;
    }
    return h;
  }
  if (!in.WhiteSpaceHidden || view.PrintPreview()) {
    h.Twips = page.HeightTwips;
    return h;
  }
  if (!page.HasContent) {
    h.NoRoom = true;
    return h;
  }
  const int32_t top = std::max(0, page.ContentTop - HiddenWhiteSpaceMargin);
  int32_t bottom = std::min(page.HeightTwips, page.ContentBottom + HiddenWhiteSpaceMargin);
  // Once pagination is complete, the last page is shown down to its bottom edge, though its top
  // stays trimmed.
  if (lastPage && in.PaginationComplete) bottom = std::max(bottom, page.HeightTwips);
  h.Twips = bottom - top;
  h.HiddenTop = top;
  return h;
}

}  // namespace

TPageArrangement ArrangePageSlots(const TDocView& view, const TArrangeInput& in) {
  TPageArrangement out;
  const bool draft = IsDraft(view.ViewMode());
  // The same condition under which SlotHeight trims pages; the two must agree, or the row gaps
  // would not fit the slot heights.
  const bool hiddenWhiteSpace = !draft && in.WhiteSpaceHidden && !view.PrintPreview();
  const int32_t w = view.PageMetrics().PageWidthZoomed;
  const int32_t h = view.PageMetrics().PageHeightZoomed;
  const int32_t pageCount = int32_t(in.Pages.size());
  const int32_t perRow = PagesPerRow(view, in, w);
  out.PagesPerRow = perRow;
  out.LeadingEmptySlot = !draft && view.ZoomMode() == ZoomModes::TwoPages;
  const int32_t draftSpan = view.TwipsToPixelsY(2 * in.DraftLeft + in.DraftWidth);

  int32_t viewWidth = draft ? std::max(in.TextArea.Width, draftSpan)
                            : std::max(in.TextArea.Width, (w + PageGap) * perRow + PageGap);
  const bool centreSpotlight = view.IsSpotlightShown() && in.CenterSpotlight;
  // Half a screen of room above the first page, matched by another half below the last, lets the
  // text at either end be scrolled to the middle.
  int32_t y = centreSpotlight ? in.ScreenHeight / 2 : 0;
  int32_t viewHeight = y;

  // The page that placeholder slots are modelled on: the last, or the one before an empty last.
  int32_t model = pageCount - 1;
  if (model > 0 && !in.Pages[size_t(model)].HasContent) --model;

  out.PageRects.resize(size_t(pageCount));
  out.HiddenTopPx.assign(size_t(pageCount), 0);
  // The empty slot shifts page 0 to slot 1, the right half of the first row.
  const int32_t firstPageSlot = out.LeadingEmptySlot ? 1 : 0;
  out.FirstPlaceholderSlot = firstPageSlot + pageCount;

  int32_t x = 0;
  int32_t row = -1;
  int32_t rowHeight = 0;
  bool lastRowPlaceholder = false;
  // The loop has no bound of its own: it ends at a placeholder, either because pagination is
  // complete or because the rows have gone far enough.
  for (int32_t slot = 0;; ++slot) {
    const bool emptySlot = slot < firstPageSlot;
    const int32_t page = slot - firstPageSlot;
    const bool placeholder = !emptySlot && page >= pageCount;
    if (placeholder) {
      if (in.PaginationComplete) break;
      // Placeholders go on only as far as the old view reached.
      if (slot % perRow == 0 && viewHeight > in.OldExtent.Height + PageGap) break;
    }

    int32_t slotHeight = 0;
    int32_t hiddenTopPx = 0;
    if (!emptySlot) {
      // With no pages every slot after the lead-in is a placeholder, and model is -1, so in.Pages
      // must not be read.
      if (pageCount == 0) {
        slotHeight = in.FirstSectionPageHeightPx;
      } else {
        const TArrangedPageInfo& info = in.Pages[size_t(placeholder ? model : page)];
        const TSlotHeight sh = SlotHeight(view, in, info, !placeholder && page == pageCount - 1);
        if (sh.NoRoom) {
          slotHeight = NoRoomHeight;
        } else if (sh.Twips > 0) {
          slotHeight = view.TwipsToPixelsY(sh.Twips);
          if (draft) --slotHeight;
        }
        hiddenTopPx = view.TwipsToPixelsY(sh.HiddenTop);
      }
    }

    if (slot / perRow != row) {
      // A new row: below the previous one with the gap of the view.
      int32_t gap;
      if (draft) {
        gap = row < 0 ? PageGap + (in.FirstParInTable ? PageGap : 0) : 0;
      } else if (hiddenWhiteSpace) {
        gap = row < 0 ? 3 : 2;
      } else {
        gap = PageGap;
      }
      // rowHeight still belongs to the previous row here, so the advance has to be taken before
      // the reset below. With full pages 800 pixels high, the first row stands at 10 and the
      // second at 10 + 800 + 10 = 820.
      const int32_t advance = (row < 0 ? 0 : rowHeight) + gap;
      // A row of placeholders that takes no room (modelled on an empty page in Draft or with
      // white space hidden) would be followed by such rows for ever: the old bottom is never
      // reached.
      if (placeholder && lastRowPlaceholder && advance <= 0) break;
      lastRowPlaceholder = placeholder;
      y += advance;
      row = slot / perRow;
      // Starting from 0 would hide NoRoomHeight: a row of only such slots must end at -2, so that
      // the gap of 2 after it brings the advance to 0.
      rowHeight = INT_MIN;
      if (draft) {
        x = in.CenteredDraft || view.ViewMode() == ViewModes::DraftWrapped ? (viewWidth - draftSpan) / 2
                                                                           : view.TwipsToPixelsY(in.DraftLeft);
      } else {
        // The gap added back is the one after the last page, which is not part of the row. Two
        // pages of 300 in a view of 1000 start at (1000 - 620 + 10) / 2 = 195, leaving 195 on both
        // sides.
        x = (viewWidth - perRow * (w + PageGap) + PageGap) / 2;
      }
      out.RowTops.push_back(y);
    }
    rowHeight = std::max(rowHeight, slotHeight);

    if (!emptySlot && !placeholder) {
      const int32_t pageWidth = in.Pages[size_t(page)].WidthPx;
      int32_t left = x;
      // A lone page narrower than the widest one is centred by its own width instead of starting
      // at the shared left edge.
      if (!draft && perRow == 1 && pageWidth < w && pageWidth < in.TextArea.Width - 20)
        left = (in.TextArea.Width - 20 - pageWidth) / 2;
      out.PageRects[size_t(page)] = {left, y, left + pageWidth, y + slotHeight};
      out.HiddenTopPx[size_t(page)] = hiddenTopPx;
    } else if (placeholder) {
      out.PlaceholderRects.push_back({x, y, x + w, y + slotHeight});
    }
    x += w + PageGap;
    viewHeight = y + rowHeight;
  }

  viewHeight += hiddenWhiteSpace ? 5 : PageGap;
  viewWidth = std::max(viewWidth, in.TextArea.Width);
  viewHeight = std::max(viewHeight, in.TextArea.Height);
  if (centreSpotlight) viewHeight += in.ScreenHeight / 2;
  // While pages are still being laid out the view does not get shorter than before, so the scroll
  // position is not pulled up by a passing low estimate.
  if (!in.PaginationComplete) viewHeight = std::max(viewHeight, in.OldExtent.Height);
  out.Extent = {viewWidth, viewHeight};

  // The extent is at least the text area by now, so neither limit can be negative.
  out.ScrollOrigin = {std::min(in.ScrollOrigin.X, viewWidth - in.TextArea.Width),
                      std::min(in.ScrollOrigin.Y, viewHeight - in.TextArea.Height)};
  out.HorzScrollPage = in.TextArea.Width * 9 / 10;
  const bool pageSteps = !draft && (view.ZoomMode() == ZoomModes::WholePage || view.ZoomMode() == ZoomModes::TwoPages);
  // One step equals the distance between rows of full-height pages, so paging keeps the same
  // position on each page; other modes move nine tenths of the window and keep some text in sight.
  out.VertScrollPage = pageSteps ? h + PageGap : in.TextArea.Height * 9 / 10;
  return out;
}

TMirroredMargins GetMirroredMargins(const TPageParams& params, int32_t pageIndex) {
  TMirroredMargins m{params.LeftMargin, params.RightMargin, params.LeftMarginZoomed, params.RightMarginZoomed};
  if (params.MirrorMargins != 0 && pageIndex % 2 != 0) {
    // Twips and pixels are exchanged together so that both pairs describe the same sides.
    std::swap(m.Left, m.Right);
    std::swap(m.LeftPx, m.RightPx);
  }
  return m;
}

TDraftTextArea ComputeDraftTextArea(const TDocView& view, int32_t textAreaWidthPx, const TDraftWidths& widths) {
  TDraftTextArea area;
  area.Left = view.PixelsToTwipsUnzoomed(ScaleUI(DraftMarginPixels));
  // Wrapped text takes the window less a margin on both sides; ArrangePageSlots adds the two
  // margins back when it computes the Draft span.
  if (view.ViewMode() == ViewModes::DraftWrapped)
    area.Width = view.PixelsToTwipsY(textAreaWidthPx) - 2 * area.Left;
  else
    area.Width = std::max({widths.TextWidth, widths.TableWidth, widths.ObjectWidth});
  return area;
}

int32_t WidestObjectWidth(TObjectRegistry& objects) {
  int64_t widest = 0;
  for (int32_t i = 0; i < objects.Count(); ++i) {
    const TDocObjFormatParams& p = objects.Object(i).FormatParams();
    // The product is formed in 64 bits because width times percentage can exceed 32; 2880 twips at
    // 150 percent gives 4320. An empty registry answers 0.
    widest = std::max(widest, int64_t(p.Width) * p.HorzScale / 100);
  }
  return int32_t(std::min<int64_t>(widest, INT32_MAX));
}

bool ScrollMovesContent(int32_t distance, int32_t windowExtent) {
  // Multiplying both sides avoids the rounding of a division: for an extent of 1000, a distance of
  // 849 moves the content and 850 does not. Widening before abs also covers the lowest 32-bit
  // value.
  return std::abs(int64_t(distance)) * 20 < int64_t(windowExtent) * 17;
}

TDisplayFontMetrics SelectDisplayFont(const TDocView& view, bool isPreview, const TCharFormat& format,
                                      int32_t flags, ITextMeasurer& dc) {
  const bool zoomed = (flags & DisplayFontFlags::Zoomed) != 0;
  const bool select = (flags & DisplayFontFlags::SelectIntoDc) != 0;
  const bool smallCaps = (flags & DisplayFontFlags::SmallCaps) != 0 && format[CharValue::SmallCaps] != 0;
  auto heightOf = [&](int32_t percent) {
    // Adding 50 rounds to the nearest half-point: size 21 at 80 percent is 16.8 and becomes 17.
    const int32_t halfPoints = int32_t((int64_t(format[CharValue::Size]) * percent + 50) / 100);
    return zoomed ? view.HalfPointsToZoomedFontHeight(halfPoints) : view.HalfPointsToFontHeight(halfPoints);
  };
  TFontManager& fonts = FontManager();
  int32_t height = heightOf(smallCaps ? 80 : 100);
  const TSharedFont& full = fonts.SelectFont(format, height, isPreview, select, dc);
  // The metrics are taken before the script font is selected, since that second selection replaces
  // the current font.
  const TDisplayFontMetrics metrics{full.Ascent(), full.Descent()};
  if ((flags & DisplayFontFlags::Script) != 0 && format[CharValue::Script] != 0) {
    // Super- and subscript are drawn smaller; the line keeps the full font's metrics.
    height = heightOf(smallCaps ? 52 : 65);
    fonts.SelectFont(format, height, isPreview, select, dc);
  }
  // The threshold is compared with the format's nominal size, but the pairs are selected for the
  // height last used, which may be the reduced one.
  if ((flags & DisplayFontFlags::Kerning) != 0 && format[CharValue::Kerning] > 0 &&
      format[CharValue::Size] >= format[CharValue::Kerning])
    KerningManager().SelectPairs(format, height, dc);
  return metrics;
}

}  // namespace tessarin
