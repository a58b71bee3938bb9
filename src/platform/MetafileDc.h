// MetafileDc.h — the drawing state a metafile's records change (mapping, objects, pens,
// brushes, fonts, palettes, clipping, paths), kept by the players of both metafile kinds and
// turned into canvas calls. Internal to the metafile player.
#pragma once
#include <cstddef>
#include <cstdint>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <cstdint>
#include <variant>
#include <vector>

#include "platform/ICanvas.h"
#include "platform/ITextMeasurer.h"
#include "platform/MetafilePlayer.h"
#include "platform/TBitmap32.h"

namespace tessarin::metafile {

// Little-endian reads inside a block of outside data; a read beyond its end gives 0, so callers
// check sizes where a missing value would change what is drawn.
class TBytes {
public:
  TBytes() = default;
  TBytes(const uint8_t* data, size_t size) : FData(data), FSize(data ? size : 0) {}
  size_t Size() const { return FSize; }
  const uint8_t* Data() const { return FData; }
  bool Has(size_t offset, size_t length) const { return offset <= FSize && length <= FSize - offset; }
  uint8_t U8(size_t at) const { return Has(at, 1) ? FData[at] : 0; }
  uint16_t U16(size_t at) const { return Has(at, 2) ? uint16_t(FData[at] | FData[at + 1] << 8) : 0; }
  int16_t I16(size_t at) const { return int16_t(U16(at)); }
  uint32_t U32(size_t at) const {
    return Has(at, 4) ? uint32_t(FData[at]) | uint32_t(FData[at + 1]) << 8 | uint32_t(FData[at + 2]) << 16 |
                            uint32_t(FData[at + 3]) << 24
                      : 0;
  }
  int32_t I32(size_t at) const { return int32_t(U32(at)); }
  float F32(size_t at) const {
    const uint32_t bits = U32(at);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
  }
  // The part [offset, offset + length), or an empty block when it does not lie inside.
  TBytes Sub(size_t offset, size_t length) const { return Has(offset, length) ? TBytes(FData + offset, length) : TBytes(); }

private:
  const uint8_t* FData = nullptr;
  size_t FSize = 0;
};

// x' = x M11 + y M21 + Dx, y' = x M12 + y M22 + Dy.
struct TXform {
  double M11 = 1, M12 = 0, M21 = 0, M22 = 1, Dx = 0, Dy = 0;
  TPointF Apply(double x, double y) const { return {x * M11 + y * M21 + Dx, x * M12 + y * M22 + Dy}; }
  // This transform followed by next.
  TXform Then(const TXform& next) const;
  bool Finite() const;
};

// Bounds that keep damaged metafiles from taking unbounded time or memory.
constexpr size_t MaxObjects = 65536;
constexpr size_t MaxSavedStates = 1024;
constexpr size_t MaxPathPoints = 1 << 20;
constexpr size_t MaxClipOperations = 64;
constexpr int64_t MaxDibPixels = int64_t(1) << 24;
constexpr double MaxTextHeight = 2048;

struct TPenObject {
  uint32_t Style = 0;  // PS_ values: style, end cap, join and type bits
  double Width = 0;    // logical units; 0 is one pixel
  uint32_t Color = 0;
  bool Cosmetic = false;
};

struct TBrushObject {
  uint32_t Style = 0;  // BS_SOLID 0, BS_NULL 1, BS_HATCHED 2, patterns 3, 5 and 6
  uint32_t Color = 0xFFFFFF;
  uint32_t Hatch = 0;
  std::shared_ptr<const TBitmap32> Pattern;
};

struct TFontObject {
  int32_t Height = 0, Width = 0, Escapement = 0, Orientation = 0, Weight = 400;
  bool Italic = false, Underline = false, StrikeOut = false;
  int32_t CharSet = 0;
  std::string FaceName;
};

struct TPaletteObject {
  std::vector<uint32_t> Colors;  // COLORREF values
};

// A region as rectangles in logical units.
struct TRegionObject {
  std::vector<TRect> Rects;
};

using TObject = std::variant<std::monostate, TPenObject, TBrushObject, TFontObject, TPaletteObject, TRegionObject>;

struct TClipOperation {
  TCanvasPath Path;  // canvas pixels
  TFillRule Rule = TFillRule::Alternate;
  TClipCombine Combine = TClipCombine::Intersect;
};

enum class TArcKind : uint8_t { Arc, ArcTo, Chord, Pie };

// The device context of a metafile being played. Logical coordinates go through the world
// transform and the page mapping (window to viewport) into the metafile's device, and from
// there through the playback mapping into the canvas.
class TMetafileDc {
public:
  struct TState {
    TPenObject Pen;
    TBrushObject Brush;
    TFontObject Font;
    size_t Palette = SIZE_MAX;  // the selected palette's object slot, none for the default palette
    uint32_t TextColor = 0;
    uint32_t BkColor = 0xFFFFFF;
    int32_t BkMode = 2;  // 1 transparent, 2 opaque
    int32_t PolyFillMode = 1;
    int32_t Rop2 = 13;
    uint32_t TextAlign = 0;
    int32_t CharExtra = 0;
    int32_t StretchMode = 1;  // 4 resamples pictures smoothly, the others repeat pixels
    int32_t ArcDirection = 1;  // 1 counter-clockwise, 2 clockwise
    double MiterLimit = 10;
    int32_t MapMode = 1;
    double WindowOrgX = 0, WindowOrgY = 0, WindowExtX = 1, WindowExtY = 1;
    double ViewportOrgX = 0, ViewportOrgY = 0, ViewportExtX = 1, ViewportExtY = 1;
    TXform World;
    TPointF Current;
    std::vector<TClipOperation> Clip;
  };

  // Clips the canvas to dest for the whole play; the destructor gives the canvas back as it was.
  TMetafileDc(ICanvas& canvas, ITextMeasurer* measurer, const TRect& dest);
  TMetafileDc(const TMetafileDc&) = delete;
  TMetafileDc& operator=(const TMetafileDc&) = delete;
  ~TMetafileDc();

  TState& State() { return FState; }
  const TRect& Dest() const { return FDest; }

  // Mapping. The device transform takes the metafile's device pixels to canvas pixels; the
  // metric sizes say how many device pixels make a millimetre, for the fixed mapping modes.
  void SetDeviceTransform(const TXform& deviceToCanvas) { FDevice = deviceToCanvas, FDirty = true; }
  void SetPixelsPerMillimetre(double x, double y) { FPixelsPerMmX = x, FPixelsPerMmY = y, FDirty = true; }
  void SetMapMode(int32_t mode);
  void SetWindowOrg(double x, double y);
  void SetWindowExt(double x, double y);
  void SetViewportOrg(double x, double y);
  void SetViewportExt(double x, double y);
  void ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom);
  void ScaleViewportExt(double xNum, double xDenom, double yNum, double yDenom);
  void SetWorldTransform(const TXform& xform);
  void ModifyWorldTransform(const TXform& xform, uint32_t mode);
  TPointF ToCanvas(double x, double y);
  const TXform& LogicalToCanvas();
  // From the metafile's device pixels, as some region records give them.
  TPointF DeviceToCanvas(double x, double y) const { return FDevice.Apply(x, y); }

  // Objects.
  void ResizeObjects(size_t count);
  size_t ObjectCount() const { return FObjects.size(); }
  bool PutObject(size_t index, TObject object);
  // Into the lowest free slot, as Windows metafiles number their objects.
  void AddObject(TObject object);
  void SelectObject(size_t index);
  void SelectStockObject(uint32_t index);
  void DeleteObject(size_t index);
  const TObject* Object(size_t index) const;
  uint32_t ResolveColor(uint32_t colorref) const;

  void SaveDc();
  void RestoreDc(int32_t which);

  // Drawing, in logical coordinates.
  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void Polyline(std::span<const TPointF> points);
  void PolylineTo(std::span<const TPointF> points);
  void PolyBezier(std::span<const TPointF> points);
  void PolyBezierTo(std::span<const TPointF> points);
  // Types as the EMF poly-draw record gives them: 6 move, 2 line, 4 Bézier, bit 1 closes.
  void PolyDraw(std::span<const TPointF> points, std::span<const uint8_t> types);
  // Figures of the given point counts, which add up to the points.
  void PolyPolygon(std::span<const TPointF> points, std::span<const uint32_t> counts);
  void PolyPolyline(std::span<const TPointF> points, std::span<const uint32_t> counts);
  void Rectangle(double l, double t, double r, double b);
  void RoundRect(double l, double t, double r, double b, double w, double h);
  void Ellipse(double l, double t, double r, double b);
  void ArcShape(TArcKind kind, double l, double t, double r, double b, double xs, double ys, double xe, double ye);
  void AngleArc(double x, double y, double radius, double startDegrees, double sweepDegrees);
  void SetPixel(double x, double y, uint32_t color);

  // Paths.
  void BeginPath();
  void EndPath() { FInPath = false; }
  void AbortPath();
  void CloseFigure();
  void FillPath();
  void StrokePath();
  void StrokeAndFillPath();
  void SelectClipPath(uint32_t mode);

  // Clipping.
  void IntersectClipRect(double l, double t, double r, double b);
  void ExcludeClipRect(double l, double t, double r, double b);
  void OffsetClip(double dx, double dy);
  // RGN_AND 1, RGN_OR 2, RGN_XOR 3, RGN_DIFF 4, RGN_COPY 5; no rectangles with RGN_COPY resets.
  void SelectClipRects(std::span<const TRect> rects, bool deviceUnits, uint32_t mode);

  // Regions, in logical units or in the metafile's device pixels.
  void FillRects(std::span<const TRect> rects, bool deviceUnits, const TBrushObject& brush);
  void FrameRects(std::span<const TRect> rects, bool deviceUnits, const TBrushObject& brush, double width,
                  double height);
  void InvertRects(std::span<const TRect> rects, bool deviceUnits);

  // Text; dx holds logical advances (or none), clip a logical rectangle for ETO_CLIPPED and
  // ETO_OPAQUE. 8-bit text is read in the code page of the font's character set.
  // Either wide or narrow text is given.
  void TextOut(double x, double y, std::u16string_view wide, std::string_view narrow, std::span<const int32_t> dx,
               uint32_t options, const std::optional<std::array<double, 4>>& rect);
  const TPaletteObject* Palette() const;

  // Raster operations. dest is a logical rectangle (left, top, width, height); a negative
  // width or height mirrors the picture. rop is a ternary raster operation.
  void DrawBitmap(double x, double y, double w, double h, const TBitmap32& bitmap, const TRect& source, uint32_t rop);
  void PatBlt(double x, double y, double w, double h, uint32_t rop);
  const TBitmap32* BrushPattern() const { return FState.Brush.Pattern.get(); }

private:
  void UpdateTransform();
  void ApplyClip();
  void AddClip(TClipOperation op);
  TShapePen CanvasPen();
  TShapeBrush CanvasBrush(const TBrushObject& brush) const;
  // Draws a finished shape, or adds it to the open path.
  void Draw(TCanvasPath&& path, bool fill, bool stroke);
  bool PathFull(size_t more) const { return FPath.Points.size() + more > MaxPathPoints; }
  bool ApplyRop2(TShapePen& pen, TShapeBrush& brush);
  void AppendArc(TCanvasPath& path, double cx, double cy, double rx, double ry, double start, double sweep,
                 bool connect);
  TCanvasPath RectPath(double l, double t, double r, double b);
  TCanvasPath RectsPath(std::span<const TRect> rects, bool deviceUnits);
  double ScaleX();
  double ScaleY();

  ICanvas& FCanvas;
  ITextMeasurer* FMeasurer;
  TRect FDest;
  TState FState;
  std::vector<TState> FSaved;
  std::vector<TObject> FObjects;
  TXform FDevice;
  double FPixelsPerMmX = 96 / 25.4, FPixelsPerMmY = 96 / 25.4;
  TXform FToCanvas;
  bool FDirty = true;
  TCanvasPath FPath;  // canvas pixels
  bool FInPath = false;
  bool FFigureOpen = false;
  std::vector<uint32_t> FFigureStart;
};

// A device-independent bitmap: the info header (and colour table) and the pixel rows, as
// records carry them. usage 1 takes the colour table as indices into the palette. Nothing when
// the header is damaged, the rows are missing or the size is beyond the limits.
std::optional<TBitmap32> DecodeDib(TBytes info, TBytes bits, uint32_t usage, const TPaletteObject* palette);
// The same for a DIB whose rows follow its header and colour table in one block.
std::optional<TBitmap32> DecodePackedDib(TBytes packed, uint32_t usage, const TPaletteObject* palette);


// The two players; both throw TPictureError for a damaged header.
TMetafileInfo ReadEnhancedInfo(TBytes data);
TMetafilePlayResult PlayEnhanced(ICanvas& canvas, TBytes data, const TRect& dest, ITextMeasurer* measurer);
TMetafileInfo ReadWindowsInfo(TBytes data);
TMetafilePlayResult PlayWindows(ICanvas& canvas, TBytes data, const TRect& dest, ITextMeasurer* measurer);

}  // namespace tessarin::metafile
