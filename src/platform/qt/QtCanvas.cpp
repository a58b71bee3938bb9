/*
 * Draws text, rectangles, lines, pictures and shapes on a Qt paint device through one QPainter
 * that stays open from construction until EndPainting. Font, colours, alignment, clip and raster
 * operation are gathered in FState and read when something is drawn; of these only the clip is
 * handed to the painter at once, through ApplyClip. Both text calls fill FGlyphs and FOffsets and
 * leave the drawing to DrawGlyphs. Methods that change the painter's transform or composition do
 * so between save and restore, so nothing leaks into the next call. MakeBitmapCanvas at the end
 * puts such a canvas over a bitmap's own pixels.
 */
#include "platform/qt/QtCanvas.h"

#include <QGlyphRun>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

#include "platform/qt/QtCanvasShapes.h"

namespace tessarin {

namespace {

// 96 pixels per inch in the image's own unit.
constexpr int DotsPerMeterAt96 = 3780;

// Red sits in the lowest byte and blue in the third, the reverse of QRgb: 0xFF8000 gives red 0,
// green 128, blue 255. The top byte is ignored.
QColor ColorOf(uint32_t colorref) {
  return QColor(int(colorref & 0xFF), int(colorref >> 8 & 0xFF), int(colorref >> 16 & 0xFF));
}

}  // namespace

TQtCanvas::TQtCanvas(QPaintDevice& device, TQtFontSystem& fonts)
    : FDevice(device), FFonts(fonts), FMeasurer(fonts) {
  Begin();
}

// FOwnedDevice is declared before FDevice, so it already holds the device when the reference is
// bound to it. Swapping the two members would bind the reference through an empty pointer.
TQtCanvas::TQtCanvas(std::unique_ptr<QPaintDevice> device, TQtFontSystem& fonts)
    : FOwnedDevice(std::move(device)), FDevice(*FOwnedDevice), FFonts(fonts), FMeasurer(fonts) {
  Begin();
}

TQtCanvas::~TQtCanvas() { EndPainting(); }

void TQtCanvas::Begin() {
  // DrawBitmap needs to know whether the target ignores the top byte of a pixel; only an RGB32
  // image does.
  FRgb32Target = FDevice.devType() == QInternal::Image &&
                 static_cast<const QImage&>(FDevice).format() == QImage::Format_RGB32;
  if (!FPainter.begin(&FDevice)) throw TCanvasError("Painting cannot begin on this surface.");
  FPainter.setRenderHint(QPainter::Antialiasing, false);
  FPainter.setRenderHint(QPainter::TextAntialiasing, true);
}

// A painter that has already ended counts as success, so the destructor can call this again after
// a derived class has ended the painting to learn the result.
bool TQtCanvas::EndPainting() { return !FPainter.isActive() || FPainter.end(); }

// The saved states lose their clips too, otherwise a later RestoreState would bring back a clip
// from the page before. Font, colours and the other fields of the state carry over to the new
// page.
void TQtCanvas::ResetAfterNewPage() {
  FState.Clip.reset();
  for (TState& saved : FSaved) saved.Clip.reset();
  FPainter.setRenderHint(QPainter::Antialiasing, false);
  FPainter.setRenderHint(QPainter::TextAntialiasing, true);
  ApplyClip();
}

int32_t TQtCanvas::Width() const { return FDevice.width(); }
int32_t TQtCanvas::Height() const { return FDevice.height(); }
int32_t TQtCanvas::PixelsPerInch() const { return FDevice.logicalDpiX(); }

// The reference points at the one cached table, which the next call with another font or code page
// overwrites.
const std::array<int32_t, 256>& TQtCanvas::ByteWidths(int32_t codePage) {
  if (!FWidthsKey || FWidthsKey->first != FState.Font || FWidthsKey->second != codePage) {
    FWidths = FMeasurer.CharWidths(FState.Font, codePage);
    FWidthsKey.emplace(FState.Font, codePage);
  }
  return FWidths;
}

void TQtCanvas::TextOut(int32_t x, int32_t y, std::string_view text, int32_t codePage,
                        std::span<const int32_t> advances) {
  if (text.empty() || !FPainter.isActive()) return;
  TQtFace& face = FFonts.Face(FState.Font);
  const auto& byteGlyphs = face.ByteGlyphs(codePage);
  const auto& widths = ByteWidths(codePage);
  FGlyphs.clear();
  FOffsets.clear();
  int32_t pen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t byte = uint8_t(text[i]);
    FGlyphs.push_back(byteGlyphs[byte]);
    FOffsets.push_back(pen);
    // Bytes beyond the end of the advances take the font's own width. With widths of 7 and
    // advances {10}, three bytes start at 0, 10 and 17.
    pen += i < advances.size() ? advances[i] : widths[byte];
  }
  DrawGlyphs(x, y, face);
}

// Unlike TextOut, units without an advance do not fall back to the font's widths: they move the
// pen by 0, so the caller should give an advance for each unit.
void TQtCanvas::TextOutW(int32_t x, int32_t y, std::u16string_view text, std::span<const int32_t> advances) {
  if (text.empty() || !FPainter.isActive()) return;
  TQtFace& face = FFonts.Face(FState.Font);
  Utf16GlyphRun(face, text, advances, FGlyphs, FOffsets, nullptr);
  DrawGlyphs(x, y, face);
}

// Expects FGlyphs and FOffsets to be filled and of equal length. Offsets are in device pixels
// along the line of text, before any rotation.
void TQtCanvas::DrawGlyphs(int32_t x, int32_t y, TQtFace& face) {
  const TFontDesignMetrics& m = face.Metrics();
  const double em = CanvasEmPixels(FState.Font, m);
  if (em <= 0) return;
  // The stretch below compares the width asked for with the natural one. With an average width of
  // 1024 in 2048 units per em and an em of 16 pixels, the natural average is 8 pixels, so a
  // requested width of 10 gives 1.25.
  const QRawFont& raw = face.Sized(em);
  // A width in the request stretches the face so that its average character is that wide.
  const double stretch = FState.Font.Width > 0 && m.AverageWidth > 0 && m.UnitsPerEm > 0
                             ? double(FState.Font.Width) * m.UnitsPerEm / (double(m.AverageWidth) * em)
                             : 1.0;
  // Unless the alignment is Baseline, y is the top of the cell, and the ascent leads down to the
  // baseline.
  const int32_t baseline = FState.Align == TTextAlign::Baseline ? y : y + FMeasurer.Metrics(FState.Font).Ascent;
  // Most runs are upright and unstretched: their glyphs are placed on the page itself, so that
  // the painter's transform and pen stay as they are from run to run. A paged device writes out
  // every change of them, and a run drawn inside a save and a restore costs several.
  const bool placed = stretch == 1.0 && FState.Escapement == 0;
  const double originX = placed ? x : 0, originY = placed ? baseline : 0;
  FPositions.clear();
  // The painter's scale widens positions along with the glyphs, so they are divided by the stretch
  // first: an offset of 20 at 1.25 is stored as 16 and lands at 20 again.
  for (int32_t offset : FOffsets) FPositions.emplace_back(originX + offset / stretch, originY);
  QGlyphRun run;
  run.setRawFont(raw);
  // The run only refers to the two vectors and does not copy them, so they must stay unchanged
  // until drawGlyphRun has returned.
  run.setRawData(FGlyphs.data(), FPositions.data(), int(FGlyphs.size()));
  const QColor color = ColorOf(FState.TextColor);
  if (placed) {
    if (FPainter.pen().color() != color || FPainter.pen().style() != Qt::SolidLine) FPainter.setPen(color);
    FPainter.drawGlyphRun(QPointF(0, 0), run);
    return;
  }
  FPainter.save();
  if (FState.Escapement != 0) {
    // The text turns about the reference point (x, y), not about its baseline, so the step down to
    // the baseline comes after the rotation and follows the turned axes. Escapement counts tenths
    // of a degree counterclockwise while Qt turns clockwise: 900 becomes -90 and the text runs
    // upwards.
    FPainter.translate(x, y);
    FPainter.rotate(-FState.Escapement / 10.0);
    FPainter.translate(0, baseline - y);
  } else {
    FPainter.translate(x, baseline);
  }
  // Scaling last keeps the stretch along the direction of the text, even when it is rotated.
  if (stretch != 1.0) FPainter.scale(stretch, 1.0);
  FPainter.setPen(color);
  FPainter.drawGlyphRun(QPointF(0, 0), run);
  FPainter.restore();
}

void TQtCanvas::FillRect(const TRect& rect, uint32_t color) {
  if (CanvasRectIsEmpty(rect) || !FPainter.isActive()) return;
  FPainter.fillRect(CanvasQRect(rect), ColorOf(color));
}

// The frame is one pixel thick and lies inside the rectangle, as Right and Bottom are exclusive.
// The sides leave out the top and bottom rows; in a rectangle at most two pixels high they are
// empty and FillRect skips them.
void TQtCanvas::FrameRect(const TRect& rect, uint32_t color) {
  if (CanvasRectIsEmpty(rect)) return;
  FillRect({rect.Left, rect.Top, rect.Right, rect.Top + 1}, color);
  FillRect({rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom}, color);
  FillRect({rect.Left, rect.Top + 1, rect.Left + 1, rect.Bottom - 1}, color);
  FillRect({rect.Right - 1, rect.Top + 1, rect.Right, rect.Bottom - 1}, color);
}

// Raster operations that combine with the pixels already there are used only on Qt's raster
// engine. On other engines, InvertRect and DrawFocusRect draw nothing.
bool TQtCanvas::Inverts() const {
  return FPainter.isActive() && FPainter.paintEngine() && FPainter.paintEngine()->type() == QPaintEngine::Raster;
}

void TQtCanvas::InvertRect(const TRect& rect) {
  if (CanvasRectIsEmpty(rect) || !Inverts()) return;
  FPainter.save();
  FPainter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  // XOR with white flips each colour bit, 0x12 becoming 0xED, so inverting the same rectangle
  // twice restores it.
  FPainter.fillRect(CanvasQRect(rect), QColor(255, 255, 255));
  FPainter.restore();
}

void TQtCanvas::DrawFocusRect(const TRect& rect) {
  if (CanvasRectIsEmpty(rect) || !Inverts()) return;
  // Each pixel of the frame once, even where the sides meet, so that a second call undoes it.
  QList<QRect> dots;
  const auto dot = [&](int32_t x, int32_t y) {
    // The pattern counts from the rectangle's own corner, so the same rectangle gets the same dots
    // wherever it lies. In one 5 wide and 4 high, the top row has dots at 0, 2 and 4 and the
    // bottom row at 1 and 3.
    if ((x - rect.Left + y - rect.Top) % 2 == 0) dots.append(QRect(x, y, 1, 1));
  };
  for (int32_t x = rect.Left; x < rect.Right; ++x) {
    dot(x, rect.Top);
    // In a rectangle one pixel high both rows are the same, and a second XOR would wipe out the
    // first. The check on the right side does the same for a width of one.
    if (rect.Bottom - 1 > rect.Top) dot(x, rect.Bottom - 1);
  }
  for (int32_t y = rect.Top + 1; y < rect.Bottom - 1; ++y) {
    dot(rect.Left, y);
    if (rect.Right - 1 > rect.Left) dot(rect.Right - 1, y);
  }
  FPainter.save();
  FPainter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  for (const QRect& r : dots) FPainter.fillRect(r, QColor(255, 255, 255));
  FPainter.restore();
}

void TQtCanvas::Polyline(std::span<const TPoint> points, uint32_t color, int32_t penWidth) {
  if (points.size() < 2 || !FPainter.isActive()) return;
  FPainter.save();
  if (penWidth <= 1) {
    // A cosmetic pen with flat ends covers a segment's first pixel but not its last.
    QPen pen(ColorOf(color), 0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setCosmetic(true);
    FPainter.setPen(pen);
    // Each segment starts on the pixel the one before left out, so joints are covered once and
    // only the last point of the line stays unpainted: (0,0), (5,0), (5,5) ends at (5,4).
    for (size_t i = 0; i + 1 < points.size(); ++i)
      FPainter.drawLine(QPoint(points[i].X, points[i].Y), QPoint(points[i + 1].X, points[i + 1].Y));
  } else {
    FPainter.setPen(QPen(ColorOf(color), penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QList<QPoint> line;
    line.reserve(qsizetype(points.size()));
    for (const TPoint& p : points) line.append(QPoint(p.X, p.Y));
    FPainter.drawPolyline(line.constData(), int(line.size()));
  }
  FPainter.restore();
}

// Gives an unset clip a concrete region, so that shapes can be subtracted from or combined with
// the whole surface.
QRegion TQtCanvas::CurrentClip() const {
  return FState.Clip ? *FState.Clip : QRegion(0, 0, FDevice.width(), FDevice.height());
}

// An empty region is still a clip and lets nothing through, whereas an unset one turns clipping
// off.
void TQtCanvas::ApplyClip() {
  if (!FPainter.isActive()) return;
  if (FState.Clip) FPainter.setClipRegion(*FState.Clip);
  else FPainter.setClipping(false);
}

void TQtCanvas::SetClipRect(const TRect& rect) {
  FState.Clip = CanvasRectIsEmpty(rect) ? QRegion() : QRegion(CanvasQRect(rect));
  ApplyClip();
}

void TQtCanvas::IntersectClipRect(const TRect& rect) {
  FState.Clip = CanvasRectIsEmpty(rect) ? QRegion() : CurrentClip().intersected(CanvasQRect(rect));
  ApplyClip();
}

// An empty rectangle takes nothing away, so the clip stays as it was; in IntersectClipRect it
// leaves nothing visible.
void TQtCanvas::ExcludeClipRect(const TRect& rect) {
  if (CanvasRectIsEmpty(rect)) return;
  FState.Clip = CurrentClip().subtracted(QRegion(CanvasQRect(rect)));
  ApplyClip();
}

void TQtCanvas::RemoveClip() {
  FState.Clip.reset();
  ApplyClip();
}

void TQtCanvas::SaveState() { FSaved.push_back(FState); }

// Only the clip has to be applied again, as the other fields are read at the next drawing call. A
// call without a matching SaveState changes nothing.
void TQtCanvas::RestoreState() {
  if (FSaved.empty()) return;
  FState = std::move(FSaved.back());
  FSaved.pop_back();
  ApplyClip();
}

void TQtCanvas::DrawBitmap(const TBitmap32& bitmap, const TRect& source, const TRect& dest) {
  if (bitmap.Empty() || CanvasRectIsEmpty(source) || CanvasRectIsEmpty(dest) || !FPainter.isActive()) return;
  // The image below reads the bitmap's memory in place, so a stride or a buffer too small for the
  // stated size would make it read past the end.
  if (bitmap.Stride < bitmap.Width * 4 || bitmap.Pixels.size() < size_t(bitmap.Stride) * size_t(bitmap.Height)) return;
  QImage image(bitmap.Pixels.data(), bitmap.Width, bitmap.Height, bitmap.Stride,
               bitmap.Opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
  QRect from = CanvasQRect(source);
  const QRect inside = from.intersected(image.rect());
  if (inside.isEmpty()) return;
  if (bitmap.Opaque && !FRgb32Target) {
    // Only an RGB32 image ignores the top byte of an RGB32 picture; elsewhere Qt takes it for
    // alpha, so an opaque picture goes through a copy whose top bytes say so.
    image = image.copy(inside);
    for (int y = 0; y < image.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) row[x] |= 0xFF000000;
    }
    // The copy starts at the corner of the part kept, so the source moves by the same amount: a
    // source at 10 inside the picture becomes 0, while one at -5 stays there because the kept part
    // starts at 0.
    from.translate(-inside.topLeft());
  }
  FPainter.save();
  if (!ApplyRasterOp()) {
    FPainter.restore();
    return;
  }
  const bool scaled = source.Width() != dest.Width() || source.Height() != dest.Height();
  // A picture drawn at its own size is never smoothed; its pixels are copied one to one.
  FPainter.setRenderHint(QPainter::SmoothPixmapTransform, scaled && FState.SmoothScaling);
  if (scaled) FPainter.drawImage(CanvasQRect(dest), image, from);
  else FPainter.drawImage(QPoint(dest.Left, dest.Top), image, from);
  FPainter.restore();
}

namespace {

// Numbers other than 0 to 4, negative ones included, give the diagonal cross.
Qt::BrushStyle HatchStyle(int32_t hatch) {
  switch (hatch) {
    case 0: return Qt::HorPattern;
    case 1: return Qt::VerPattern;
    case 2: return Qt::FDiagPattern;
    case 3: return Qt::BDiagPattern;
    case 4: return Qt::CrossPattern;
    default: return Qt::DiagCrossPattern;
  }
}


}  // namespace

// Call between save and restore, as the composition mode stays set. Where the engine cannot
// combine pixels, And, Or and Xor paint plainly, but Invert has no colour of its own to paint and
// returns false.
bool TQtCanvas::ApplyRasterOp() {
  const bool raster = Inverts();
  switch (FState.RasterOp) {
    case TRasterOp::Copy: return true;
    case TRasterOp::And: if (raster) FPainter.setCompositionMode(QPainter::RasterOp_SourceAndDestination); return true;
    case TRasterOp::Or: if (raster) FPainter.setCompositionMode(QPainter::RasterOp_SourceOrDestination); return true;
    case TRasterOp::Xor: if (raster) FPainter.setCompositionMode(QPainter::RasterOp_SourceXorDestination); return true;
    case TRasterOp::Invert:
      if (raster) FPainter.setCompositionMode(QPainter::RasterOp_NotDestination);
      return raster;
  }
  return true;
}

// The fill comes first so that the outline lies over it. Paths with coordinates a painter cannot
// take are dropped whole.
void TQtCanvas::DrawPath(const TCanvasPath& path, const TShapeBrush& brush, const TShapePen& pen, TFillRule rule) {
  if (path.Empty() || !FPainter.isActive() || !CanvasPathIsFinite(path)) return;
  FPainter.save();
  if (!ApplyRasterOp()) {
    FPainter.restore();
    return;
  }
  const QPainterPath shape = CanvasPainterPath(path, rule);
  QBrush qbrush(Qt::NoBrush);
  QImage pattern;
  switch (brush.Style) {
    case TBrushStyle::Null: break;
    case TBrushStyle::Solid: qbrush = QBrush(ColorOf(brush.Color)); break;
    case TBrushStyle::Hatch: qbrush = QBrush(ColorOf(brush.Color), HatchStyle(brush.Hatch)); break;
    case TBrushStyle::Pattern:
      // A pattern that is missing or whose buffer is too small leaves the shape unfilled, but its
      // outline is still drawn.
      if (brush.Pattern && !brush.Pattern->Empty() && brush.Pattern->Stride >= brush.Pattern->Width * 4 &&
          brush.Pattern->Pixels.size() >= size_t(brush.Pattern->Stride) * size_t(brush.Pattern->Height)) {
        pattern = QImage(brush.Pattern->Pixels.data(), brush.Pattern->Width, brush.Pattern->Height,
                         brush.Pattern->Stride, QImage::Format_RGB32);
        qbrush = QBrush(pattern);
      }
      break;
  }
  if (qbrush.style() != Qt::NoBrush) FPainter.fillPath(shape, qbrush);
  if (pen.Style != TPenStyle::Null) {
    QPen qpen(ColorOf(pen.Color));
    // Widths up to 1 become a cosmetic pen, one device pixel wide under any transform.
    if (pen.Width <= 1.0) {
      qpen.setWidth(0);
      qpen.setCosmetic(true);
    } else {
      qpen.setWidthF(pen.Width);
    }
    switch (pen.Style) {
      case TPenStyle::Dash: qpen.setStyle(Qt::DashLine); break;
      case TPenStyle::Dot: qpen.setStyle(Qt::DotLine); break;
      case TPenStyle::DashDot: qpen.setStyle(Qt::DashDotLine); break;
      case TPenStyle::DashDotDot: qpen.setStyle(Qt::DashDotDotLine); break;
      default: qpen.setStyle(Qt::SolidLine); break;
    }
    qpen.setCapStyle(pen.Cap == TLineCap::Flat ? Qt::FlatCap : pen.Cap == TLineCap::Square ? Qt::SquareCap : Qt::RoundCap);
    qpen.setJoinStyle(pen.Join == TLineJoin::Miter ? Qt::MiterJoin : pen.Join == TLineJoin::Bevel ? Qt::BevelJoin
                                                                                                  : Qt::RoundJoin);
    qpen.setMiterLimit(pen.MiterLimit);
    FPainter.strokePath(shape, qpen);
  }
  FPainter.restore();
}

// A path that is not finite leaves the clip alone, but an empty one still counts as a shape:
// intersecting with it hides everything.
void TQtCanvas::ClipPath(const TCanvasPath& path, TFillRule rule, TClipCombine combine) {
  if (!CanvasPathIsFinite(path)) return;
  FState.Clip = CombinedClipRegion(CurrentClip(), path, rule, combine);
  ApplyClip();
}

// The canvas paints straight into the bitmap's pixels, so the bitmap must outlive it and its
// buffer must not be reallocated meanwhile. QImage needs rows aligned to four bytes, hence the
// check on the stride. The cast requires SystemFonts() to be a TQtFontSystem.
std::unique_ptr<ICanvas> MakeBitmapCanvas(TBitmap32& bitmap) {
  if (bitmap.Empty() || bitmap.Stride < bitmap.Width * 4 || bitmap.Stride % 4 != 0 ||
      bitmap.Pixels.size() < size_t(bitmap.Stride) * size_t(bitmap.Height))
    throw TCanvasError("A canvas needs a bitmap with pixels.");
  bitmap.Opaque = true;
  auto image = std::make_unique<QImage>(bitmap.Pixels.data(), bitmap.Width, bitmap.Height, bitmap.Stride,
                                        QImage::Format_RGB32);
  // QImage derives its logical resolution from this, so PixelsPerInch reports 96: 3780 × 0.0254 is
  // 96.01, rounded.
  image->setDotsPerMeterX(DotsPerMeterAt96);
  image->setDotsPerMeterY(DotsPerMeterAt96);
  return std::make_unique<TQtCanvas>(std::move(image), static_cast<TQtFontSystem&>(SystemFonts()));
}

}  // namespace tessarin
