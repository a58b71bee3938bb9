/*
 * Fits one or two sheets into a rectangle with a single integer scale, paints them on an
 * off-screen bitmap and copies the result to the canvas in one step. DrawPageThumbnail chooses the
 * scale and places the sheets; the painter divides the page measures by that scale and shows text
 * as bars one pixel high. Mirrored margins and inside or outside page numbers are resolved to left
 * and right before the painter is called, so it needs no notion of facing pages.
 */
#include "document/layout/PageThumbnail.h"

#include <algorithm>
#include <vector>

#include "document/layout/TPageParams.h"
#include "foundation/TColorManager.h"
#include "foundation/TOptions.h"
#include "platform/ICanvas.h"
#include "platform/TBitmap32.h"

namespace tessarin {

namespace {

// Pixels between the two sheets of a facing pair.
constexpr int32_t PageGap = 5;
constexpr int32_t Border = 20;  // room left round the pages, pixels

struct TBand {
  int32_t Top = 0;  // from the text area's top
  int32_t Height = 0;
  bool TakesColumns = false;
};

// Splits a text height of d pixels into bands two pixels apart. For d = 50, applyTo 1 gives 0 to
// 12 and 14 to 50; values 2 to 4 give 0 to 12, 14 to 36 and 38 to 50. A small d can make a height
// zero or negative, which PaintPage skips.
std::vector<TBand> Bands(int32_t applyTo, int32_t d) {
  if (applyTo == 1) return {{0, d / 5 + 2, false}, {d / 5 + 4, 4 * d / 5 - 4, true}};
  if (applyTo >= 2 && applyTo <= 4)
    return {{0, d / 5 + 2, false}, {d / 5 + 4, 3 * d / 5 - 8, true}, {4 * d / 5 - 2, d / 5 + 2, false}};
  return {{0, d, true}};
}

class TThumbnailPainter {
public:
  // Keeps references to the canvas and the parameters, so both must outlive the painter. The scale
  // is held at 1 or more because the painter divides by it.
  TThumbnailPainter(ICanvas& canvas, const TPageParams& params, int32_t scale)
      : FCanvas(canvas), FParams(params), FScale(std::max(1, scale)) {
    TColorManager& colors = ColorManager();
    const TColorPalette& palette = colors.GetDefaultPalette();
    FAutoText = uint32_t(palette.Color(TColorItem::AutoText));
    FRuler = uint32_t(palette.Color(TColorItem::RulerBackground));
  }

  // leftMargin and rightMargin as this page shows them; inside and outside page-number
  // alignments already read as left or right.
  void PaintPage(const TRect& page, int32_t leftMargin, int32_t rightMargin, const TColumnSettings* columns,
                 const TThumbnailPageNumber* number, int32_t applyTo) {
    const int32_t d = (FParams.PageHeight - FParams.TopMargin - FParams.BottomMargin) / FScale;
    const int32_t textLeft = page.Left + leftMargin / FScale;
    const int32_t textTop = page.Top + FParams.TopMargin / FScale;
    const int32_t textWidth = (FParams.PageWidth - leftMargin - rightMargin) / FScale;
    const bool multi = columns && columns->ColumnCount > 1;
    for (const TBand& band : Bands(applyTo, d)) {
      if (band.Height <= 0) continue;
      const int32_t top = textTop + band.Top;
      if (band.TakesColumns && multi) {
        for (int32_t i = 0; i < columns->ColumnCount && i < MaxColumns; ++i) {
          const TColumnBounds b = GetColumnBounds(*columns, FParams, i);
          Bars(textLeft + b.Left / FScale, top, b.Width / FScale, band.Height, false, FAutoText);
          if (i > 0 && columns->LineBetween) {
            const TColumnBounds before = GetColumnBounds(*columns, FParams, i - 1);
            // Bars fall on even rows, so with an even height the last one lies a row above the
            // band's end. Shortening the line by one makes them end level: for height 10 both stop
            // at row 8.
            const int32_t height = band.Height % 2 == 0 ? band.Height - 1 : band.Height;
            // Halfway into the spacing that precedes this column.
            const int32_t x = textLeft + (b.Left - before.Spacing / 2) / FScale;
            FCanvas.FillRect({x, top, x + 1, top + height}, FAutoText);
          }
        }
        continue;
      }
      // Short paragraph ends appear in bands outside the columns and when no column settings were
      // given; a single column that was given explicitly gets bars of full length.
      const bool paragraphEnds = !band.TakesColumns || !columns;
      Bars(textLeft, top, textWidth, band.Height, paragraphEnds, band.TakesColumns ? FAutoText : FRuler);
    }
    if (!number) return;
    int32_t x = textLeft;
    // The number is a mark 2 pixels wide and 3 high, hence the 2 taken off here. Any alignment
    // other than 1 and 2 stays at the left edge, so inside and outside must have gone through
    // Sided first.
    if (number->Alignment == 1) x = textLeft + (textWidth - 2) / 2;
    if (number->Alignment == 2) x = textLeft + textWidth - 2;
    // Centres the mark in the margin: a margin of 36 pixels puts it (36 - 3) / 2 = 16 below the
    // page's top, or 16 above its bottom.
    const int32_t y = number->Position == 0 ? page.Top + (FParams.TopMargin / FScale - 3) / 2
                                            : page.Bottom - (FParams.BottomMargin / FScale - 3) / 2 - 3;
    FCanvas.FillRect({x, y, x + 2, y + 3}, FAutoText);
  }

  void PaintEnvelope(const TRect& envelope) {
    const TEnvelopeOptions& options = Options().Internal.Envelopes;
    const int32_t w = envelope.Width();
    const int32_t h = envelope.Height();
    const auto bars = [&](int32_t left, int32_t top, int32_t width, int32_t step, int32_t rows) {
      // Address positions are ten-thousandths of the envelope's size, so 5000 on a width of 200
      // gives 100. The product is taken in 64 bits to keep it from overflowing.
      const int32_t x = envelope.Left + int32_t(int64_t(w) * left / 10000);
      const int32_t y = envelope.Top + int32_t(int64_t(h) * top / 10000);
      const int32_t right = std::min(x + width, envelope.Right);
      for (int32_t r = 0; r < rows; r += step) FCanvas.FillRect({x, y + r, right, y + r + 1}, FAutoText);
    };
    if (!options.OmitRetAddr) bars(options.RA_Left, options.RA_Top, w / 4, 2, h / 7);
    bars(options.DA_Left, options.DA_Top, w / 2, 3, h / 3);
    // The square in the upper right corner scales with both sides: an envelope of 220 by 100 gets
    // one of 320 / 16 = 20 pixels.
    const int32_t side = (w + h) / 16;
    const int32_t right = envelope.Right - w / 20;
    const int32_t top = envelope.Top + h / 20;
    FCanvas.FillRect({right - side, top, right, top + side}, FAutoText);
  }

private:
  // Text lines: a bar on every second row; with paragraph ends every third bar is shorter.
  void Bars(int32_t left, int32_t top, int32_t width, int32_t height, bool paragraphEnds, uint32_t color) {
    for (int32_t row = 0; row < height; row += 2) {
      // Picks rows 4, 10, 16 and so on, the third bar of each group of three. A width of 6 or less
      // leaves such a bar without length, and it is not drawn.
      const int32_t length = paragraphEnds && row % 6 == 4 ? width - 6 : width;
      if (length > 0) FCanvas.FillRect({left, top + row, left + length, top + row + 1}, color);
    }
  }

  ICanvas& FCanvas;
  const TPageParams& FParams;
  int32_t FScale;
  uint32_t FAutoText = 0;
  uint32_t FRuler = 0;
};

// Inside and outside as left or right on a page whose inside lies on that side.
TThumbnailPageNumber Sided(const TThumbnailPageNumber& number, bool insideRight) {
  TThumbnailPageNumber sided = number;
  if (number.Alignment == 3) sided.Alignment = insideRight ? 2 : 0;
  if (number.Alignment == 4) sided.Alignment = insideRight ? 0 : 2;
  return sided;
}

}  // namespace

void DrawPageThumbnail(ICanvas& canvas, const TRect& rect, const TPageParams& params, const TColumnSettings* columns,
                       const TThumbnailPageNumber* pageNumber, int32_t applyTo, int32_t flags, uint32_t brush) {
  const int32_t width = rect.Width();
  const int32_t height = rect.Height();
  // Also keeps the divisions and the bitmap size below meaningful.
  if (width <= 0 || height <= 0 || params.PageWidth <= 0 || params.PageHeight <= 0) return;
  const bool envelope = (flags & ThumbnailFlag::Envelope) != 0;
  // A pair is shown for plain mirrored pages; giving columns or asking for an envelope falls back
  // to one sheet.
  const bool mirror = params.MirrorMargins != 0 && !columns && !envelope;
  const int32_t pages = mirror ? 2 : 1;
  const int32_t roomX = std::max(1, width - PageGap * (pages - 1) - Border);
  const int32_t roomY = std::max(1, height - Border);
  // The tighter direction decides. A page of 12240 by 15840 in a room of 100 by 130 gives 122 and
  // 121, so the scale is 122 and the sheet becomes 100 by 129 pixels.
  const int32_t scale = std::max({1, params.PageWidth * pages / roomX, params.PageHeight / roomY});

  TBitmap32 bitmap = TBitmap32::Make(width, height);
  bitmap.Opaque = true;
  auto surface = MakeBitmapCanvas(bitmap);
  surface->FillRect({0, 0, width, height}, brush);
  const TColorPalette& palette = ColorManager().GetDefaultPalette();
  const int32_t pageWidth = params.PageWidth / scale;
  const int32_t pageHeight = params.PageHeight / scale;
  const int32_t left = (width - (pageWidth * pages + PageGap * (pages - 1))) / 2;
  const int32_t top = (height - pageHeight) / 2;
  TThumbnailPainter painter(*surface, params, scale);
  for (int32_t i = 0; i < pages; ++i) {
    const int32_t x = left + i * (pageWidth + PageGap);
    const TRect page{x, top, x + pageWidth, top + pageHeight};
    surface->FillRect(page, uint32_t(palette.Color(TColorItem::PageBackground)));
    if (envelope) {
      painter.PaintEnvelope(page);
    } else {
      // The left page of a facing pair is an even page: its inside margin lies on the right.
      const bool leftPage = mirror && i == 0;
      TThumbnailPageNumber number = pageNumber ? Sided(*pageNumber, leftPage) : TThumbnailPageNumber{};
      painter.PaintPage(page, leftPage ? params.RightMargin : params.LeftMargin,
                        leftPage ? params.LeftMargin : params.RightMargin, columns, pageNumber ? &number : nullptr,
                        applyTo);
    }
    // The frame lies one pixel outside the sheet and so covers none of its content.
    if (flags & ThumbnailFlag::Frame)
      surface->FrameRect({page.Left - 1, page.Top - 1, page.Right + 1, page.Bottom + 1},
                         uint32_t(palette.Color(TColorItem::PageBorder)));
  }
  // The surface draws into the bitmap, so it is released before the bitmap serves as the source.
  surface.reset();
  canvas.DrawBitmap(bitmap, {0, 0, width, height}, rect);
}

}  // namespace tessarin
