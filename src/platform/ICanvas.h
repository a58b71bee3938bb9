// ICanvas.h — the drawing surface the painters draw through: text runs placed character by
// character, fills, frames, lines, clipping and pictures, on an image in memory or on paper.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Geometry.h"
#include "platform/ITextMeasurer.h"
#include "platform/TBitmap32.h"

namespace tessarin {

// Where the y of a text run lies: at the top of the font's cell or on its baseline.
enum class TTextAlign : uint8_t { Top, Baseline };

// A point of a shape in surface pixels with fractions: shapes played from vector pictures are
// placed by transforms that do not keep to whole pixels.
struct TPointF {
  double X = 0;
  double Y = 0;
};

// The outline of a shape: figures of straight and cubic Bézier segments. A move starts a new
// figure; close joins the figure's last point to its first.
struct TCanvasPath {
  enum class TVerb : uint8_t { Move, Line, Cubic, Close };
  std::vector<TVerb> Verbs;
  std::vector<TPointF> Points;  // one for a move or a line, three for a cubic, none for a close

  void MoveTo(TPointF p) { Verbs.push_back(TVerb::Move), Points.push_back(p); }
  void LineTo(TPointF p) { Verbs.push_back(TVerb::Line), Points.push_back(p); }
  void CubicTo(TPointF c1, TPointF c2, TPointF p) {
    Verbs.push_back(TVerb::Cubic), Points.push_back(c1), Points.push_back(c2), Points.push_back(p);
  }
  void Close() { Verbs.push_back(TVerb::Close); }
  bool Empty() const { return Verbs.empty(); }
};

// Which parts of overlapping figures a fill covers: alternate counts crossings, winding the
// direction of the outlines.
enum class TFillRule : uint8_t { Alternate, Winding };

enum class TPenStyle : uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, Null };
enum class TLineCap : uint8_t { Round, Square, Flat };
enum class TLineJoin : uint8_t { Round, Bevel, Miter };

// Width 0 draws one pixel wide whatever the transform; wider pens are centred on the outline.
struct TShapePen {
  TPenStyle Style = TPenStyle::Solid;
  uint32_t Color = 0;
  double Width = 0;
  TLineCap Cap = TLineCap::Round;
  TLineJoin Join = TLineJoin::Round;
  double MiterLimit = 10;
};

// The six hatch kinds: horizontal, vertical, falling diagonal, rising diagonal, cross and
// diagonal cross. A pattern is tiled from the surface's origin and must outlive the call.
enum class TBrushStyle : uint8_t { Null, Solid, Hatch, Pattern };
struct TShapeBrush {
  TBrushStyle Style = TBrushStyle::Solid;
  uint32_t Color = 0;
  int32_t Hatch = 0;
  const TBitmap32* Pattern = nullptr;
};

// How shapes and pictures meet the pixels already there: replace them, combine the colour bits
// (and, or, exclusive or), or flip the pixels' bits whatever is drawn. Only surfaces in memory
// combine; on paper everything but flipping is drawn as a replacement and flipping draws nothing.
enum class TRasterOp : uint8_t { Copy, And, Or, Xor, Invert };

// How a shape changes the clip region.
enum class TClipCombine : uint8_t { Intersect, Union, Xor, Exclude };

// Coordinates are pixels of the surface, y downwards; a rectangle's right and bottom lie outside
// it. Colours are COLORREF values: red in the low byte, then green, then blue. Text is always
// drawn on a transparent background. Fonts are chosen exactly as measurement chooses them
// (SystemTextMeasurer), so a run drawn with the measured advances ends where layout said.
class ICanvas {
public:
  virtual ~ICanvas() = default;

  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  virtual int32_t PixelsPerInch() const = 0;

  // The font's height is in pixels of this surface.
  virtual void SetFont(const TFontRequest& font) = 0;
  virtual void SetTextColor(uint32_t color) = 0;
  virtual void SetTextAlign(TTextAlign align) = 0;
  // 8-bit text whose bytes are characters of the code page, read through the font as measurement
  // reads them. Each character advances by its entry in advances, or by the font's width of the
  // byte where advances holds no entry for it.
  virtual void TextOut(int32_t x, int32_t y, std::string_view text, int32_t codePage,
                       std::span<const int32_t> advances = {}) = 0;
  // UTF-16 text with one advance per code unit (missing entries count 0); a surrogate pair is
  // drawn at its first unit and moves on by both units' advances.
  virtual void TextOutW(int32_t x, int32_t y, std::u16string_view text, std::span<const int32_t> advances) = 0;

  virtual void FillRect(const TRect& rect, uint32_t color) = 0;
  // A one-pixel frame just inside the rectangle.
  virtual void FrameRect(const TRect& rect, uint32_t color) = 0;
  // Every pixel's colour bits flipped, so a second call restores them. Only surfaces in memory
  // can be inverted; on paper the call draws nothing.
  virtual void InvertRect(const TRect& rect) = 0;
  // A frame of every second pixel, starting at the top-left corner, inverted as InvertRect
  // inverts; drawn twice it disappears.
  virtual void DrawFocusRect(const TRect& rect) = 0;
  // Segments from each point to the next; the last point itself is left out when the pen is one
  // pixel wide. Wider pens are centred on the line with round ends and joins.
  virtual void Polyline(std::span<const TPoint> points, uint32_t color, int32_t penWidth) = 0;

  // The clip region starts as the whole surface. Rectangles are in surface pixels.
  virtual void SetClipRect(const TRect& rect) = 0;
  virtual void IntersectClipRect(const TRect& rect) = 0;
  virtual void ExcludeClipRect(const TRect& rect) = 0;
  virtual void RemoveClip() = 0;
  // The clip region, the font, the text colour and alignment, the raster operation, the text
  // escapement and the scaling of pictures, pushed and popped in pairs.
  virtual void SaveState() = 0;
  virtual void RestoreState() = 0;

  // Copies the source rectangle of a picture into the destination rectangle: pixel for pixel
  // when both have the same size, else resampled (smoothly unless SetSmoothScaling says not). A picture that is not Opaque is
  // blended by its alpha.
  virtual void DrawBitmap(const TBitmap32& bitmap, const TRect& source, const TRect& dest) = 0;

  // Vector shapes, as played pictures draw them. A surface that cannot draw them draws nothing.
  // The shape is filled with the brush, then its outline drawn with the pen.
  virtual void DrawPath(const TCanvasPath& /*path*/, const TShapeBrush& /*brush*/, const TShapePen& /*pen*/,
                        TFillRule /*rule*/) {}
  virtual void ClipPath(const TCanvasPath& /*path*/, TFillRule /*rule*/, TClipCombine /*combine*/) {}
  // Applies to DrawPath and DrawBitmap until changed; kept with the state.
  virtual void SetRasterOp(TRasterOp /*op*/) {}
  // Text runs turned counter-clockwise about their starting point by tenths of a degree; kept
  // with the state.
  virtual void SetTextEscapement(int32_t /*tenthsOfDegree*/) {}
  // Whether DrawBitmap resamples smoothly (the default) or repeats whole source pixels; kept
  // with the state.
  virtual void SetSmoothScaling(bool /*smooth*/) {}
};

// Keeps the canvas state of a piece of painting and gives it back however the piece ends.
class TCanvasStateGuard {
public:
  explicit TCanvasStateGuard(ICanvas& canvas) : FCanvas(canvas) { FCanvas.SaveState(); }
  TCanvasStateGuard(const TCanvasStateGuard&) = delete;
  TCanvasStateGuard& operator=(const TCanvasStateGuard&) = delete;
  ~TCanvasStateGuard() { FCanvas.RestoreState(); }

private:
  ICanvas& FCanvas;
};

// A surface that cannot be made or whose output cannot be written; the message names the file.
class TCanvasError : public std::runtime_error {
public:
  explicit TCanvasError(const std::string& message) : std::runtime_error(message) {}
};

// A canvas of pages, as printing and PDF output draw.
class IPagedCanvas : public virtual ICanvas {
public:
  // Ends the current page and starts a blank one with the clip region reset.
  virtual void NewPage() = 0;
  // Completes the output; the canvas draws nothing afterwards. Throws TCanvasError when
  // the output could not be written.
  virtual void Finish() = 0;
};

// A canvas that draws straight into the bitmap's pixels, at 96 pixels per inch. The bitmap must
// keep its size and pixel buffer while the canvas lives. Drawing treats it as opaque: it is
// marked Opaque, and the top byte of a pixel means nothing from then on.
std::unique_ptr<ICanvas> MakeBitmapCanvas(TBitmap32& bitmap);

// A PDF file of pages of the given size in twips, drawn at dotsPerInch pixels per inch. Throws
// TCanvasError when the file cannot be created.
std::unique_ptr<IPagedCanvas> MakePdfCanvas(const std::filesystem::path& file, int32_t pageWidthTwips,
                                            int32_t pageHeightTwips, int32_t dotsPerInch);

}  // namespace tessarin
