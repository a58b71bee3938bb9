/*
 * Keeps the drawing state of a Windows metafile and draws its operations on a canvas. State
 * setters change FState and mark the transform stale; ToCanvas rebuilds it on demand and maps
 * logical points. Most shapes become a canvas path and go through Draw, which either collects them
 * in FPath while a path is being recorded or paints them with the current pen, brush and raster
 * operation. Clip steps are stored in canvas coordinates and replayed whenever the clip changes.
 * The functions at the end decode device-independent bitmaps into 32-bit ones.
 */
#include "platform/MetafileDc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessarin::metafile {

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double MaxPenWidth = 4096;
// Canvas coordinates beyond this are not drawn: nothing of a page lies that far out, and
// rounding them to whole pixels must stay within 32 bits.
constexpr double FarOut = 1 << 24;

// The clamp comes before the rounding so that the result fits 32 bits. Halves round away from
// zero: 2.5 gives 3 and -2.5 gives -3.
int32_t ToPixel(double v) { return int32_t(std::lround(std::clamp(v, -FarOut, FarOut))); }

bool Finite(TPointF p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

// The Windows code page of a font's character set, for 8-bit text.
int32_t CodePageOfCharset(int32_t charset) {
  // A character set that is not listed falls back to 1252, the Western code page; 204, for
  // example, gives 1251 for Cyrillic text.
  switch (charset) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 1252;
  }
}

// Mode 5, which replaces the clip, is not known here: callers must handle it first, or it would be
// taken for an intersection.
TClipCombine CombineOf(uint32_t mode) {
  switch (mode) {
    case 2: return TClipCombine::Union;
    case 3: return TClipCombine::Xor;
    case 4: return TClipCombine::Exclude;
    default: return TClipCombine::Intersect;
  }
}

}  // namespace

// Points are row vectors, so the result applies this transform first and b second. A shift by 10
// followed by a scaling by 2 gives Dx = 10 * 2 + 0 = 20; the other way round Dx would stay 10.
TXform TXform::Then(const TXform& b) const {
  TXform r;
  r.M11 = M11 * b.M11 + M12 * b.M21;
  r.M12 = M11 * b.M12 + M12 * b.M22;
  r.M21 = M21 * b.M11 + M22 * b.M21;
  r.M22 = M21 * b.M12 + M22 * b.M22;
  r.Dx = Dx * b.M11 + Dy * b.M21 + b.Dx;
  r.Dy = Dx * b.M12 + Dy * b.M22 + b.Dy;
  return r;
}

bool TXform::Finite() const {
  for (double v : {M11, M12, M21, M22, Dx, Dy})
    if (!std::isfinite(v)) return false;
  return true;
}

TMetafileDc::TMetafileDc(ICanvas& canvas, ITextMeasurer* measurer, const TRect& dest)
    : FCanvas(canvas), FMeasurer(measurer), FDest(dest) {
  FState.Font.FaceName = "Arial";
  // The outer level keeps the caller's state; the inner one is the picture's base, which the
  // clip is rebuilt on whenever the metafile changes it.
  FCanvas.SaveState();
  FCanvas.IntersectClipRect(dest);
  FCanvas.SaveState();
}

// The two restores match the two saves of the constructor. ApplyClip restores once and saves once,
// so the depth is the same however often the clip changed. The canvas must still exist here.
TMetafileDc::~TMetafileDc() {
  FCanvas.RestoreState();
  FCanvas.RestoreState();
}

// Mapping ------------------------------------------------------------------------------------

void TMetafileDc::SetMapMode(int32_t mode) {
  if (mode < 1 || mode > 8) return;
  FState.MapMode = mode;
  FDirty = true;
}

void TMetafileDc::SetWindowOrg(double x, double y) { FState.WindowOrgX = x, FState.WindowOrgY = y, FDirty = true; }
void TMetafileDc::SetViewportOrg(double x, double y) { FState.ViewportOrgX = x, FState.ViewportOrgY = y, FDirty = true; }

// A zero extent is ignored and the former one stays, because UpdateTransform divides by the window
// extents.
void TMetafileDc::SetWindowExt(double x, double y) {
  if (x == 0 || y == 0) return;
  FState.WindowExtX = x, FState.WindowExtY = y, FDirty = true;
}

void TMetafileDc::SetViewportExt(double x, double y) {
  if (x == 0 || y == 0) return;
  FState.ViewportExtX = x, FState.ViewportExtY = y, FDirty = true;
}

// The scaled extents go through SetWindowExt, so a factor that brings one of them to zero leaves
// both as they were.
void TMetafileDc::ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom) {
  if (xDenom == 0 || yDenom == 0) return;
  SetWindowExt(FState.WindowExtX * xNum / xDenom, FState.WindowExtY * yNum / yDenom);
}

void TMetafileDc::ScaleViewportExt(double xNum, double xDenom, double yNum, double yDenom) {
  if (xDenom == 0 || yDenom == 0) return;
  SetViewportExt(FState.ViewportExtX * xNum / xDenom, FState.ViewportExtY * yNum / yDenom);
}

void TMetafileDc::SetWorldTransform(const TXform& xform) {
  if (!xform.Finite()) return;
  FState.World = xform;
  FDirty = true;
}

void TMetafileDc::ModifyWorldTransform(const TXform& xform, uint32_t mode) {
  switch (mode) {
    case 1: FState.World = TXform{}; break;
    // Mode 2 puts the new transform before the current one, mode 3 after it. With a world that
    // scales by 2, a shift by 10 moves the picture by 20 in mode 2 and by 10 in mode 3.
    case 2: if (xform.Finite()) FState.World = xform.Then(FState.World); break;
    case 3: if (xform.Finite()) FState.World = FState.World.Then(xform); break;
    case 4: if (xform.Finite()) FState.World = xform; break;
    default: return;
  }
  FDirty = true;
}

// Rebuilds the matrix only when a setter has marked it stale, so mapping many points costs one
// rebuild. Any new code that changes the mapping fields or the world transform must set FDirty, or
// shapes go on using the old matrix.
void TMetafileDc::UpdateTransform() {
  if (!FDirty) return;
  FDirty = false;
  const TState& s = FState;
  double sx = 1, sy = 1;
  // Logical units of the fixed modes in millimetres; y grows upwards in all of them.
  double mm = 0;
  switch (s.MapMode) {
    case 2: mm = 0.1; break;
    case 3: mm = 0.01; break;
    case 4: mm = 0.254; break;
    case 5: mm = 0.0254; break;
    case 6: mm = 25.4 / 1440; break;
    case 7:
    case 8:
      // A window of 1000 units shown on a viewport of 500 gives a scale of 0.5. Extents of
      // opposite sign give a negative scale, which mirrors that axis.
      sx = s.ViewportExtX / s.WindowExtX;
      sy = s.ViewportExtY / s.WindowExtY;
      if (s.MapMode == 7) {
        // Isotropic: one unit is as long across as down, the smaller of the two scales.
        const double m = std::min(std::abs(sx), std::abs(sy));
        // Only the size of the scale is made equal; each axis keeps its own sign. Scales of 2 and
        // -3 become 2 and -2, so a picture with y upwards stays that way.
        sx = std::copysign(m, sx);
        sy = std::copysign(m, sy);
      }
      break;
    default: break;
  }
  if (mm != 0) {
    // The fixed modes take their scale from the device's pixels per millimetre and ignore the
    // extents. The minus sign turns their upward y into the canvas's downward one.
    sx = mm * FPixelsPerMmX;
    sy = -mm * FPixelsPerMmY;
  }
  TXform page;
  page.M11 = sx;
  page.M22 = sy;
  if (s.MapMode >= 2) {
    // The window origin must land on the viewport origin: with scale 0.5, window origin 100 and
    // viewport origin 20, Dx is 20 - 50 = -30, and x = 100 maps to 50 - 30 = 20.
    page.Dx = s.ViewportOrgX - s.WindowOrgX * sx;
    page.Dy = s.ViewportOrgY - s.WindowOrgY * sy;
  } else {
    page.Dx = s.ViewportOrgX - s.WindowOrgX;
    page.Dy = s.ViewportOrgY - s.WindowOrgY;
  }
  // The order is fixed: logical units pass through the world transform, then the page mapping,
  // then the device's own transform to the canvas.
  FToCanvas = s.World.Then(page).Then(FDevice);
}

const TXform& TMetafileDc::LogicalToCanvas() {
  UpdateTransform();
  return FToCanvas;
}

TPointF TMetafileDc::ToCanvas(double x, double y) {
  UpdateTransform();
  return FToCanvas.Apply(x, y);
}

// The length of one logical x unit on the canvas, whatever way it is turned: a quarter turn with
// scale 2 has M11 = 0 and M12 = 2, and still gives 2. The sign of a mirrored axis is lost here.
double TMetafileDc::ScaleX() {
  const TXform& m = LogicalToCanvas();
  return std::hypot(m.M11, m.M12);
}

double TMetafileDc::ScaleY() {
  const TXform& m = LogicalToCanvas();
  return std::hypot(m.M21, m.M22);
}

// Objects -----------------------------------------------------------------------------------

void TMetafileDc::ResizeObjects(size_t count) { FObjects.resize(std::min(count, MaxObjects)); }

// Stores an object under a number the caller chooses, growing the table to reach it; the slots in
// between stay empty. Whatever the slot held before is replaced. An index at or above MaxObjects
// is refused, which bounds the memory a picture can claim.
bool TMetafileDc::PutObject(size_t index, TObject object) {
  if (index >= FObjects.size()) {
    if (index >= MaxObjects) return false;
    FObjects.resize(index + 1);
  }
  FObjects[index] = std::move(object);
  return true;
}

// Takes the lowest empty slot, since objects are later selected by slot number: with slots 0 to 2
// filled and slot 1 deleted, the next object becomes number 1, not 3.
void TMetafileDc::AddObject(TObject object) {
  for (TObject& slot : FObjects) {
    if (std::holds_alternative<std::monostate>(slot)) {
      slot = std::move(object);
      return;
    }
  }
  // Headers that count too few objects are common; the table grows up to its bound, beyond
  // which the object is dropped.
  if (FObjects.size() < MaxObjects) FObjects.push_back(std::move(object));
}

const TObject* TMetafileDc::Object(size_t index) const { return index < FObjects.size() ? &FObjects[index] : nullptr; }

// Pens, brushes and fonts are copied into the state, so deleting their slot afterwards does not
// change what is drawn. A palette is remembered by its slot number instead, and a region acts at
// once by replacing the clip. An empty or unknown slot changes nothing.
void TMetafileDc::SelectObject(size_t index) {
  const TObject* object = Object(index);
  if (!object) return;
  if (const auto* pen = std::get_if<TPenObject>(object)) FState.Pen = *pen;
  else if (const auto* brush = std::get_if<TBrushObject>(object)) FState.Brush = *brush;
  else if (const auto* font = std::get_if<TFontObject>(object)) FState.Font = *font;
  else if (std::holds_alternative<TPaletteObject>(*object)) FState.Palette = index;
  else if (const auto* region = std::get_if<TRegionObject>(object)) SelectClipRects(region->Rects, false, 5);
}

void TMetafileDc::SelectStockObject(uint32_t index) {
  // Both helpers start from a fresh object, so that no hatch, pattern or width of the previous
  // selection survives in the stock one.
  const auto brush = [&](uint32_t style, uint32_t color) {
    FState.Brush = TBrushObject{};
    FState.Brush.Style = style;
    FState.Brush.Color = color;
  };
  const auto pen = [&](uint32_t style, uint32_t color) {
    FState.Pen = TPenObject{};
    FState.Pen.Style = style;
    FState.Pen.Color = color;
  };
  switch (index) {
    case 0: brush(0, 0xFFFFFF); break;
    case 1: brush(0, 0xC0C0C0); break;
    case 2: brush(0, 0x808080); break;
    case 3: brush(0, 0x404040); break;
    case 4: brush(0, 0); break;
    case 5: brush(1, 0); break;
    case 6: pen(0, 0xFFFFFF); break;
    case 7: pen(0, 0); break;
    case 8: pen(5, 0); break;
    // SIZE_MAX stands for no selected palette: no slot has that number, so Palette finds nothing.
    case 15: FState.Palette = SIZE_MAX; break;
    case 18: brush(0, 0xFFFFFF); break;
    case 19: pen(0, 0); break;
    case 10: case 11: case 16:
      FState.Font = TFontObject{};
      FState.Font.FaceName = "Courier New";
      break;
    case 12: case 13: case 14: case 17:
      FState.Font = TFontObject{};
      FState.Font.FaceName = "Arial";
      break;
    default: break;
  }
}

void TMetafileDc::DeleteObject(size_t index) {
  if (index >= FObjects.size()) return;
  // The palette is held by number, so its selection has to end here; otherwise a new object put
  // into the slot would be taken for the selected palette.
  if (FState.Palette == index) FState.Palette = SIZE_MAX;
  FObjects[index] = std::monostate{};
}

const TPaletteObject* TMetafileDc::Palette() const {
  const TObject* object = Object(FState.Palette);
  return object ? std::get_if<TPaletteObject>(object) : nullptr;
}

// A top byte of 1 marks an index into the selected palette in the low 16 bits: 0x01000003 is its
// fourth colour. Without a palette, or past its end, the colour is black. In other values the top
// byte is dropped.
uint32_t TMetafileDc::ResolveColor(uint32_t colorref) const {
  if ((colorref >> 24) == 1) {
    const TPaletteObject* palette = Palette();
    const size_t index = colorref & 0xFFFF;
    return palette && index < palette->Colors.size() ? palette->Colors[index] : 0;
  }
  return colorref & 0xFFFFFF;
}

void TMetafileDc::SaveDc() {
  if (FSaved.size() < MaxSavedStates) FSaved.push_back(FState);
}

// A negative number counts back from the latest saved state, a positive one names a state from the
// bottom, starting at 1. Zero or a number beyond the stack leaves everything unchanged. A path
// being recorded is not part of the state and is not touched.
void TMetafileDc::RestoreDc(int32_t which) {
  size_t keep;  // states left on the stack afterwards
  if (which < 0) {
    const size_t back = size_t(-int64_t(which));
    if (back > FSaved.size()) return;
    // With three states saved, -1 keeps two and restores the third, while -3 keeps none and
    // restores the first, the same as 1 does below.
    keep = FSaved.size() - back;
  } else if (which > 0) {
    if (size_t(which) > FSaved.size()) return;
    keep = size_t(which) - 1;
  } else {
    return;
  }
  // The state is taken out before the resize destroys it; states saved after it go as well.
  FState = std::move(FSaved[keep]);
  FSaved.resize(keep);
  // The restored state brings its own mapping and clip steps, so the matrix is marked stale and
  // the clip is built again on the canvas.
  FDirty = true;
  ApplyClip();
}

// Pens, brushes and raster operations ------------------------------------------------------

TShapePen TMetafileDc::CanvasPen() {
  TShapePen pen;
  // The pen style packs three things: the dash pattern in the low four bits, the line cap in bits
  // 8 to 11 and the join in bits 12 to 15. Each part is masked out on its own below.
  const uint32_t style = FState.Pen.Style & 0xF;
  switch (style) {
    case 1: pen.Style = TPenStyle::Dash; break;
    case 2: case 8: pen.Style = TPenStyle::Dot; break;
    case 3: pen.Style = TPenStyle::DashDot; break;
    case 4: pen.Style = TPenStyle::DashDotDot; break;
    case 5: pen.Style = TPenStyle::Null; break;
    default: pen.Style = TPenStyle::Solid; break;
  }
  pen.Color = ResolveColor(FState.Pen.Color);
  // Cosmetic pens and pens of width 0 keep the default width of TShapePen; other widths grow with
  // the picture.
  if (!FState.Pen.Cosmetic && FState.Pen.Width > 0) {
    const TXform& m = LogicalToCanvas();
    // The root of the determinant is the mean scale of both axes: scales of 2 and 8 give 4, so a
    // pen 3 units wide becomes 12 pixels. It holds for turned and mirrored pictures too.
    const double scale = std::sqrt(std::abs(m.M11 * m.M22 - m.M12 * m.M21));
    const double width = FState.Pen.Width * scale;
    pen.Width = std::isfinite(width) ? std::min(width, MaxPenWidth) : 0;
  }
  switch (FState.Pen.Style & 0xF00) {
    case 0x100: pen.Cap = TLineCap::Square; break;
    case 0x200: pen.Cap = TLineCap::Flat; break;
    default: pen.Cap = TLineCap::Round; break;
  }
  switch (FState.Pen.Style & 0xF000) {
    case 0x1000: pen.Join = TLineJoin::Bevel; break;
    case 0x2000: pen.Join = TLineJoin::Miter; break;
    default: pen.Join = TLineJoin::Round; break;
  }
  pen.MiterLimit = FState.MiterLimit;
  return pen;
}

// Turns a metafile brush into a canvas brush. A hatch number above 5 or a pattern without a
// picture falls back to a solid fill in the brush's colour; an unknown style paints nothing.
TShapeBrush TMetafileDc::CanvasBrush(const TBrushObject& brush) const {
  TShapeBrush result;
  switch (brush.Style) {
    case 0: result.Style = TBrushStyle::Solid; break;
    case 2: result.Style = brush.Hatch <= 5 ? TBrushStyle::Hatch : TBrushStyle::Solid; break;
    case 3: case 5: case 6:
      result.Style = brush.Pattern && !brush.Pattern->Empty() ? TBrushStyle::Pattern : TBrushStyle::Solid;
      break;
    default: result.Style = TBrushStyle::Null; break;
  }
  result.Color = ResolveColor(brush.Color);
  result.Hatch = int32_t(brush.Hatch);
  // The pattern is only borrowed, so the brush passed in must live until the canvas has drawn with
  // the result.
  result.Pattern = brush.Pattern.get();
  return result;
}

// The mixes of pen and screen that matter when drawing: the pen's colour is combined with
// what is there, or the pixels are flipped, or nothing is drawn. The rarer mixes draw as a copy.
bool TMetafileDc::ApplyRop2(TShapePen& pen, TShapeBrush& brush) {
  // Changes the colours in place and sets the canvas's raster operation; false means that nothing
  // is to be drawn. The caller has to set the operation back to Copy after drawing, since later
  // drawing relies on that default.
  TRasterOp op = TRasterOp::Copy;
  bool invertColor = false;
  switch (FState.Rop2) {
    case 1: pen.Color = 0, brush.Color = 0; break;
    case 16: pen.Color = 0xFFFFFF, brush.Color = 0xFFFFFF; break;
    case 4: invertColor = true; break;
    case 6: op = TRasterOp::Invert; break;
    case 7: op = TRasterOp::Xor; break;
    // Mode 10 is the inverse of pen xor screen, which equals the inverted pen xor screen, so
    // flipping the colour spares an operation of its own: with bits 1 and 0, not (1 xor 0) = 0 and
    // (not 1) xor 0 = 0.
    case 10: op = TRasterOp::Xor, invertColor = true; break;
    case 9: op = TRasterOp::And; break;
    case 3: op = TRasterOp::And, invertColor = true; break;
    case 15: op = TRasterOp::Or; break;
    case 12: op = TRasterOp::Or, invertColor = true; break;
    case 11: return false;
    default: break;
  }
  if (invertColor) {
    pen.Color ^= 0xFFFFFF;
    brush.Color ^= 0xFFFFFF;
  }
  FCanvas.SetRasterOp(op);
  return true;
}

// The common end of the shape methods; the points must already be in canvas coordinates. While a
// path is recorded the shape is only appended, without regard to fill and stroke, and pen and
// brush are chosen when the path is painted.
void TMetafileDc::Draw(TCanvasPath&& path, bool fill, bool stroke) {
  if (path.Empty()) return;
  if (FInPath) {
    if (PathFull(path.Points.size())) return;
    size_t verb = 0, point = 0;
    // A shape that goes on from the current position continues the open figure.
    if (FFigureOpen && path.Verbs[0] == TCanvasPath::TVerb::Move && !FPath.Points.empty()) {
      // Each LineTo brings its own leading move. For lines from (0,0) to (10,0) and on to (10,5),
      // the second move repeats the last stored point and is left out, so the figure has three
      // points and can be closed as a whole. The small tolerance allows for rounding in the
      // mapping.
      const TPointF last = FPath.Points.back();
      if (std::abs(last.X - path.Points[0].X) < 1e-6 && std::abs(last.Y - path.Points[0].Y) < 1e-6) verb = 1, point = 1;
    }
    FPath.Verbs.insert(FPath.Verbs.end(), path.Verbs.begin() + ptrdiff_t(verb), path.Verbs.end());
    FPath.Points.insert(FPath.Points.end(), path.Points.begin() + ptrdiff_t(point), path.Points.end());
    FFigureOpen = path.Verbs.back() != TCanvasPath::TVerb::Close;
    return;
  }
  // Either part that is not wanted gets a null style, which lets one DrawPath call serve fills,
  // outlines and both.
  TShapeBrush brush = fill ? CanvasBrush(FState.Brush) : TShapeBrush{TBrushStyle::Null};
  TShapePen pen = stroke ? CanvasPen() : TShapePen{TPenStyle::Null};
  if (brush.Style == TBrushStyle::Null && pen.Style == TPenStyle::Null) return;
  const TFillRule rule = FState.PolyFillMode == 2 ? TFillRule::Winding : TFillRule::Alternate;
  // Hatches and dashes show the background colour between their lines in opaque mode.
  if (FState.BkMode == 2 && brush.Style == TBrushStyle::Hatch) {
    // The background has its own brush and pen because ApplyRop2 changes what it is given; the
    // hatch brush must still have its own colour when it goes through the same step below.
    TShapeBrush back{TBrushStyle::Solid, ResolveColor(FState.BkColor)};
    TShapePen none{TPenStyle::Null};
    if (ApplyRop2(none, back)) FCanvas.DrawPath(path, back, none, rule);
  }
  if (ApplyRop2(pen, brush)) FCanvas.DrawPath(path, brush, pen, rule);
  // Set back even when ApplyRop2 refused the shape, as the background pass may have changed the
  // operation.
  FCanvas.SetRasterOp(TRasterOp::Copy);
}

// Drawing -----------------------------------------------------------------------------------

void TMetafileDc::MoveTo(double x, double y) {
  FState.Current = {x, y};
  if (FInPath) FFigureOpen = false;
}

void TMetafileDc::LineTo(double x, double y) {
  TCanvasPath path;
  // The start is mapped before Current changes; the other way round the line would have no length.
  path.MoveTo(ToCanvas(FState.Current.X, FState.Current.Y));
  path.LineTo(ToCanvas(x, y));
  FState.Current = {x, y};
  Draw(std::move(path), false, true);
}

void TMetafileDc::Polyline(std::span<const TPointF> points) {
  if (points.size() < 2) return;
  TCanvasPath path;
  path.MoveTo(ToCanvas(points[0].X, points[0].Y));
  for (size_t i = 1; i < points.size(); ++i) path.LineTo(ToCanvas(points[i].X, points[i].Y));
  // A polyline is a figure of its own, even where it starts at the last recorded point; clearing
  // the flag keeps Draw from joining them. It neither uses nor moves the current position, unlike
  // PolylineTo.
  if (FInPath) FFigureOpen = false;
  Draw(std::move(path), false, true);
}

void TMetafileDc::PolylineTo(std::span<const TPointF> points) {
  if (points.empty()) return;
  TCanvasPath path;
  path.MoveTo(ToCanvas(FState.Current.X, FState.Current.Y));
  for (const TPointF& p : points) path.LineTo(ToCanvas(p.X, p.Y));
  FState.Current = points.back();
  Draw(std::move(path), false, true);
}

void TMetafileDc::PolyBezier(std::span<const TPointF> points) {
  if (points.size() < 4) return;
  TCanvasPath path;
  path.MoveTo(ToCanvas(points[0].X, points[0].Y));
  // Each curve takes three points after the start. Points that make no full curve are left out: of
  // 9 points, 7 are used for two curves.
  for (size_t i = 1; i + 2 < points.size(); i += 3)
    path.CubicTo(ToCanvas(points[i].X, points[i].Y), ToCanvas(points[i + 1].X, points[i + 1].Y),
                 ToCanvas(points[i + 2].X, points[i + 2].Y));
  if (FInPath) FFigureOpen = false;
  Draw(std::move(path), false, true);
}

void TMetafileDc::PolyBezierTo(std::span<const TPointF> points) {
  if (points.size() < 3) return;
  TCanvasPath path;
  path.MoveTo(ToCanvas(FState.Current.X, FState.Current.Y));
  size_t i = 0;
  for (; i + 2 < points.size(); i += 3)
    path.CubicTo(ToCanvas(points[i].X, points[i].Y), ToCanvas(points[i + 1].X, points[i + 1].Y),
                 ToCanvas(points[i + 2].X, points[i + 2].Y));
  // The loop ran at least once, so i is 3 or more and i - 1 is the end of the last full curve, not
  // a leftover point.
  FState.Current = points[i - 1];
  Draw(std::move(path), false, true);
}

// Draws a mixed list of moves, lines and curves, where each point has a kind byte. The shorter of
// the two lists sets the length. The path is built completely before it reaches Draw, so an
// invalid kind leaves nothing half drawn.
void TMetafileDc::PolyDraw(std::span<const TPointF> points, std::span<const uint8_t> types) {
  const size_t n = std::min(points.size(), types.size());
  TCanvasPath path;
  path.MoveTo(ToCanvas(FState.Current.X, FState.Current.Y));
  TPointF figureStart = FState.Current;
  for (size_t i = 0; i < n; ++i) {
    // The lowest bit says that the figure closes after this point; the rest is the kind: 6 moves,
    // 2 draws a line and 4 starts a curve of three points. A byte of 3 is thus a line that closes.
    const uint8_t kind = types[i] & 0xFE;
    if (kind == 6) {
      path.MoveTo(ToCanvas(points[i].X, points[i].Y));
      figureStart = points[i];
      FState.Current = points[i];
    } else if (kind == 2) {
      path.LineTo(ToCanvas(points[i].X, points[i].Y));
      FState.Current = points[i];
    } else if (kind == 4 && i + 2 < n) {
      path.CubicTo(ToCanvas(points[i].X, points[i].Y), ToCanvas(points[i + 1].X, points[i + 1].Y),
                   ToCanvas(points[i + 2].X, points[i + 2].Y));
      // Steps to the curve's end point, so that the close bit tested below is the one of its third
      // point.
      i += 2;
      FState.Current = points[i];
    } else {
      return;  // a damaged list of kinds draws nothing, as the system refuses it
    }
    if (types[i] & 1) {
      path.Close();
      FState.Current = figureStart;
      // What follows a closed figure starts from that figure's first point, so the path needs a
      // move there.
      path.MoveTo(ToCanvas(figureStart.X, figureStart.Y));
    }
  }
  Draw(std::move(path), false, true);
}

void TMetafileDc::PolyPolygon(std::span<const TPointF> points, std::span<const uint32_t> counts) {
  // All polygons go into one path, so the fill rule sees them together: with the alternate rule a
  // polygon inside another one leaves a hole.
  TCanvasPath path;
  size_t at = 0;
  for (uint32_t count : counts) {
    // Compared with the points that are left, not by adding to at, which could overflow. A count
    // that is too large ends the list, but the polygons before it are still drawn.
    if (count > points.size() - at) break;
    if (count >= 2) {
      path.MoveTo(ToCanvas(points[at].X, points[at].Y));
      for (size_t i = 1; i < count; ++i) path.LineTo(ToCanvas(points[at + i].X, points[at + i].Y));
      path.Close();
    }
    at += count;
  }
  Draw(std::move(path), true, true);
}

void TMetafileDc::PolyPolyline(std::span<const TPointF> points, std::span<const uint32_t> counts) {
  size_t at = 0;
  for (uint32_t count : counts) {
    if (count > points.size() - at) break;
    Polyline(points.subspan(at, count));
    at += count;
  }
}

TCanvasPath TMetafileDc::RectPath(double l, double t, double r, double b) {
  TCanvasPath path;
  path.MoveTo(ToCanvas(l, t));
  path.LineTo(ToCanvas(r, t));
  path.LineTo(ToCanvas(r, b));
  path.LineTo(ToCanvas(l, b));
  path.Close();
  return path;
}

void TMetafileDc::Rectangle(double l, double t, double r, double b) { Draw(RectPath(l, t, r, b), true, true); }

// Angles count counter-clockwise as the picture shows them, y growing downwards.
void TMetafileDc::AppendArc(TCanvasPath& path, double cx, double cy, double rx, double ry, double start, double sweep,
                            bool connect) {
  // Maps a point of the unit circle to the ellipse; the minus sign makes positive angles run
  // upwards. Mapping each control point through ToCanvas lets the curve follow turns and skews.
  const auto at = [&](double ux, double uy) { return ToCanvas(cx + rx * ux, cy - ry * uy); };
  const TPointF first = at(std::cos(start), std::sin(start));
  if (connect && !path.Empty()) path.LineTo(first);
  else path.MoveTo(first);
  // One curve covers at most a quarter turn: 200 degrees need three. The small amount taken off
  // keeps a full circle at four pieces when rounding makes the quotient slightly more than 4.
  const int segments = std::max(1, int(std::ceil(std::abs(sweep) / (Pi / 2) - 1e-9)));
  const double step = sweep / segments;
  // The handle length with which a cubic curve follows a circular arc of this step; for a quarter
  // turn it is about 0.5523 of the radius. It takes the sign of the sweep, so clockwise arcs need
  // no case of their own.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  double a = start;
  for (int i = 0; i < segments; ++i) {
    const double b = a + step;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    path.CubicTo(at(ca - k * sa, sa + k * ca), at(cb + k * sb, sb - k * cb), at(cb, sb));
    a = b;
  }
}

void TMetafileDc::RoundRect(double l, double t, double r, double b, double w, double h) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  // w and h are the full size of the corner ellipse, so the radius is half of them, and at most
  // half a side: a box 100 wide with w = 300 gets rx = 50, which leaves no straight part at the
  // top.
  const double rx = std::min(std::abs(w) / 2, (r - l) / 2);
  const double ry = std::min(std::abs(h) / 2, (b - t) / 2);
  if (rx <= 0 || ry <= 0) return Rectangle(l, t, r, b);
  TCanvasPath path;
  // The corners run clockwise from the top right one, each from one side to the next. Connecting
  // the following arcs draws the straight sides, and Close adds the top.
  AppendArc(path, r - rx, t + ry, rx, ry, Pi / 2, -Pi / 2, false);
  AppendArc(path, r - rx, b - ry, rx, ry, 0, -Pi / 2, true);
  AppendArc(path, l + rx, b - ry, rx, ry, -Pi / 2, -Pi / 2, true);
  AppendArc(path, l + rx, t + ry, rx, ry, Pi, -Pi / 2, true);
  path.Close();
  Draw(std::move(path), true, true);
}

void TMetafileDc::Ellipse(double l, double t, double r, double b) {
  const double rx = std::abs(r - l) / 2, ry = std::abs(b - t) / 2;
  if (rx <= 0 || ry <= 0) return;
  TCanvasPath path;
  AppendArc(path, (l + r) / 2, (t + b) / 2, rx, ry, 0, 2 * Pi, false);
  path.Close();
  Draw(std::move(path), true, true);
}

void TMetafileDc::ArcShape(TArcKind kind, double l, double t, double r, double b, double xs, double ys, double xe,
                           double ye) {
  const double cx = (l + r) / 2, cy = (t + b) / 2;
  const double rx = std::abs(r - l) / 2, ry = std::abs(b - t) / 2;
  if (rx <= 0 || ry <= 0) return;
  // The given points only set directions from the centre and need not lie on the ellipse. Dividing
  // by the radii turns them into angles of the unit circle, as AppendArc expects.
  const double start = std::atan2(-(ys - cy) / ry, (xs - cx) / rx);
  const double end = std::atan2(-(ye - cy) / ry, (xe - cx) / rx);
  double sweep = end - start;
  // Direction 2 runs clockwise and needs a negative sweep, others a positive one. From 170 to -170
  // degrees the difference is -340, which becomes 20 counter-clockwise. Equal angles give the
  // whole ellipse.
  if (FState.ArcDirection == 2) {
    if (sweep >= 0) sweep -= 2 * Pi;
  } else if (sweep <= 0) {
    sweep += 2 * Pi;
  }
  TCanvasPath path;
  switch (kind) {
    case TArcKind::Arc:
      AppendArc(path, cx, cy, rx, ry, start, sweep, false);
      if (FInPath) FFigureOpen = false;
      Draw(std::move(path), false, true);
      break;
    case TArcKind::ArcTo:
      // Unlike Arc, this kind first draws a line from the current position to the start of the
      // arc, and afterwards leaves the current position at the arc's end.
      path.MoveTo(ToCanvas(FState.Current.X, FState.Current.Y));
      AppendArc(path, cx, cy, rx, ry, start, sweep, true);
      FState.Current = {cx + rx * std::cos(start + sweep), cy - ry * std::sin(start + sweep)};
      Draw(std::move(path), false, true);
      break;
    case TArcKind::Chord:
      AppendArc(path, cx, cy, rx, ry, start, sweep, false);
      path.Close();
      Draw(std::move(path), true, true);
      break;
    case TArcKind::Pie:
      // Starting at the centre makes the connected arc draw the first radius; Close draws the
      // second.
      path.MoveTo(ToCanvas(cx, cy));
      AppendArc(path, cx, cy, rx, ry, start, sweep, true);
      path.Close();
      Draw(std::move(path), true, true);
      break;
  }
}

void TMetafileDc::AngleArc(double x, double y, double radius, double startDegrees, double sweepDegrees) {
  if (!std::isfinite(startDegrees) || !std::isfinite(sweepDegrees) || radius <= 0) return;
  // Many turns draw the circle once.
  sweepDegrees = std::clamp(sweepDegrees, -360.0, 360.0);
  // Reducing the start first keeps the sine and cosine exact for large angles: 765 degrees become
  // 45.
  const double start = std::fmod(startDegrees, 360.0) * Pi / 180, sweep = sweepDegrees * Pi / 180;
  TCanvasPath path;
  path.MoveTo(ToCanvas(FState.Current.X, FState.Current.Y));
  AppendArc(path, x, y, radius, radius, start, sweep, true);
  FState.Current = {x + radius * std::cos(start + sweep), y - radius * std::sin(start + sweep)};
  Draw(std::move(path), false, true);
}

void TMetafileDc::SetPixel(double x, double y, uint32_t color) {
  const TPointF p = ToCanvas(x, y);
  if (!Finite(p)) return;
  // The pixel is the whole canvas cell that holds the point, whatever the scale: x = 3.7 fills
  // from 3 to 4. It is drawn at once with the text-like plain colour, even while a path is
  // recorded.
  const double px = std::floor(p.X), py = std::floor(p.Y);
  TCanvasPath path;
  path.MoveTo({px, py});
  path.LineTo({px + 1, py});
  path.LineTo({px + 1, py + 1});
  path.LineTo({px, py + 1});
  path.Close();
  FCanvas.DrawPath(path, TShapeBrush{TBrushStyle::Solid, ResolveColor(color)}, TShapePen{TPenStyle::Null},
                   TFillRule::Winding);
}

// Paths -------------------------------------------------------------------------------------

void TMetafileDc::BeginPath() {
  // A new path discards one that was still being recorded.
  FPath = {};
  FInPath = true;
  FFigureOpen = false;
}

void TMetafileDc::AbortPath() {
  FPath = {};
  FInPath = false;
  FFigureOpen = false;
}

void TMetafileDc::CloseFigure() {
  if (FInPath && FFigureOpen) {
    FPath.Close();
    FFigureOpen = false;
  }
}

void TMetafileDc::FillPath() {
  // Recording must end before Draw is called, or the path would be appended to FPath again instead
  // of being painted. FPath is emptied, so a second call finds nothing to draw.
  FInPath = false;
  TCanvasPath path = std::move(FPath);
  FPath = {};
  // Filling closes every open figure.
  Draw(std::move(path), true, false);
}

void TMetafileDc::StrokePath() {
  FInPath = false;
  TCanvasPath path = std::move(FPath);
  FPath = {};
  Draw(std::move(path), false, true);
}

void TMetafileDc::StrokeAndFillPath() {
  FInPath = false;
  TCanvasPath path = std::move(FPath);
  FPath = {};
  Draw(std::move(path), true, true);
}

void TMetafileDc::SelectClipPath(uint32_t mode) {
  FInPath = false;
  TClipOperation op;
  op.Path = std::move(FPath);
  FPath = {};
  op.Rule = FState.PolyFillMode == 2 ? TFillRule::Winding : TFillRule::Alternate;
  // Mode 5 replaces the clip: the old steps are dropped and the path is intersected with the base,
  // which is the picture's rectangle.
  if (mode == 5) {
    FState.Clip.clear();
    op.Combine = TClipCombine::Intersect;
  } else {
    op.Combine = CombineOf(mode);
  }
  AddClip(std::move(op));
}

// Clipping ----------------------------------------------------------------------------------

void TMetafileDc::AddClip(TClipOperation op) {
  if (FState.Clip.size() >= MaxClipOperations) {
    // Pictures that narrow their clip again and again are clipped by their latest steps.
    FState.Clip.erase(FState.Clip.begin());
  }
  FState.Clip.push_back(std::move(op));
  ApplyClip();
}

void TMetafileDc::ApplyClip() {
  // A clip on the canvas can't simply be widened again, so the base is brought back, saved anew
  // and every stored step is replayed in order. Other canvas settings made since the last save may
  // be reset with it, so this must not run between setting them and drawing.
  FCanvas.RestoreState();
  FCanvas.SaveState();
  bool widened = false;
  for (const TClipOperation& op : FState.Clip) {
    FCanvas.ClipPath(op.Path, op.Rule, op.Combine);
    widened = widened || op.Combine == TClipCombine::Union || op.Combine == TClipCombine::Xor;
  }
  // A union may reach past the picture; the picture's rectangle still bounds it.
  if (widened) FCanvas.IntersectClipRect(FDest);
}

void TMetafileDc::IntersectClipRect(double l, double t, double r, double b) {
  TClipOperation op;
  op.Path = RectPath(l, t, r, b);
  op.Combine = TClipCombine::Intersect;
  AddClip(std::move(op));
}

void TMetafileDc::ExcludeClipRect(double l, double t, double r, double b) {
  TClipOperation op;
  op.Path = RectPath(l, t, r, b);
  op.Combine = TClipCombine::Exclude;
  AddClip(std::move(op));
}

void TMetafileDc::OffsetClip(double dx, double dy) {
  if (FState.Clip.empty()) return;
  // The stored clip paths are in canvas coordinates, so the offset has to be too. Taking the
  // difference of two mapped points removes the origin's shift: at scale 2, an offset of 10 moves
  // the clip by 20 pixels.
  const TPointF o = ToCanvas(0, 0), d = ToCanvas(dx, dy);
  const double ox = d.X - o.X, oy = d.Y - o.Y;
  if (!std::isfinite(ox) || !std::isfinite(oy)) return;
  for (TClipOperation& op : FState.Clip)
    for (TPointF& p : op.Path.Points) p.X += ox, p.Y += oy;
  ApplyClip();
}

void TMetafileDc::SelectClipRects(std::span<const TRect> rects, bool deviceUnits, uint32_t mode) {
  // Replacing the clip by no rectangles at all removes it, so the picture is bounded by its own
  // rectangle again.
  if (mode == 5 && rects.empty()) {
    FState.Clip.clear();
    ApplyClip();
    return;
  }
  TClipOperation op;
  // With the winding rule, rectangles that overlap count as one area; the alternate rule would cut
  // out the overlap.
  op.Rule = TFillRule::Winding;
  op.Path = RectsPath(rects, deviceUnits);
  if (mode == 5) {
    FState.Clip.clear();
    op.Combine = TClipCombine::Intersect;
  } else {
    op.Combine = CombineOf(mode);
  }
  AddClip(std::move(op));
}

// Regions -----------------------------------------------------------------------------------

TCanvasPath TMetafileDc::RectsPath(std::span<const TRect> rects, bool deviceUnits) {
  TCanvasPath path;
  for (const TRect& r : rects) {
    // Device units skip the world and page mapping and take just the device's transform; logical
    // units take the whole way.
    const auto map = [&](double x, double y) { return deviceUnits ? DeviceToCanvas(x, y) : ToCanvas(x, y); };
    path.MoveTo(map(r.Left, r.Top));
    path.LineTo(map(r.Right, r.Top));
    path.LineTo(map(r.Right, r.Bottom));
    path.LineTo(map(r.Left, r.Bottom));
    path.Close();
  }
  return path;
}

void TMetafileDc::FillRects(std::span<const TRect> rects, bool deviceUnits, const TBrushObject& brush) {
  const TCanvasPath path = RectsPath(rects, deviceUnits);
  if (path.Empty()) return;
  TShapeBrush canvasBrush = CanvasBrush(brush);
  TShapePen none{TPenStyle::Null};
  if (ApplyRop2(none, canvasBrush)) FCanvas.DrawPath(path, canvasBrush, none, TFillRule::Winding);
  FCanvas.SetRasterOp(TRasterOp::Copy);
}

void TMetafileDc::FrameRects(std::span<const TRect> rects, bool deviceUnits, const TBrushObject& brush, double width,
                             double height) {
  std::vector<TRect> frames;
  frames.reserve(rects.size() * 4);
  // A frame is at least one unit thick, and fractions are cut off: 0.3 gives 1 and 2.9 gives 2.
  const int32_t w = int32_t(std::clamp(width, 1.0, 1e6)), h = int32_t(std::clamp(height, 1.0, 1e6));
  for (const TRect& r : rects) {
    // Each frame is four strips: top, bottom, left and right. They overlap at the corners, but
    // FillRects draws them all as one path with the winding rule, so a corner is painted once even
    // when the raster operation is Xor.
    frames.push_back({r.Left, r.Top, r.Right, r.Top + h});
    frames.push_back({r.Left, r.Bottom - h, r.Right, r.Bottom});
    frames.push_back({r.Left, r.Top, r.Left + w, r.Bottom});
    frames.push_back({r.Right - w, r.Top, r.Right, r.Bottom});
  }
  FillRects(frames, deviceUnits, brush);
}

void TMetafileDc::InvertRects(std::span<const TRect> rects, bool deviceUnits) {
  const TCanvasPath path = RectsPath(rects, deviceUnits);
  if (path.Empty()) return;
  FCanvas.SetRasterOp(TRasterOp::Invert);
  FCanvas.DrawPath(path, TShapeBrush{TBrushStyle::Solid, 0xFFFFFF}, TShapePen{TPenStyle::Null}, TFillRule::Winding);
  FCanvas.SetRasterOp(TRasterOp::Copy);
}

// Text --------------------------------------------------------------------------------------

void TMetafileDc::TextOut(double x, double y, std::u16string_view wide, std::string_view narrow,
                          std::span<const int32_t> dx, uint32_t options, const std::optional<std::array<double, 4>>& rect) {
  constexpr uint32_t Opaque = 2, Clipped = 4, GlyphIndex = 0x10;
  // Text comes either as bytes or as 16-bit characters; bytes win when there are any.
  const size_t count = narrow.empty() ? wide.size() : narrow.size();
  // The opaque box is painted before the check for empty text, since a call without characters may
  // serve only to fill a rectangle.
  if (rect && (options & Opaque)) {
    const auto& r = *rect;
    TCanvasPath box = RectPath(r[0], r[1], r[2], r[3]);
    FCanvas.DrawPath(box, TShapeBrush{TBrushStyle::Solid, ResolveColor(FState.BkColor)}, TShapePen{TPenStyle::Null},
                     TFillRule::Winding);
  }
  // Glyph numbers belong to one font file, which the picture does not carry.
  if (count == 0 || (options & GlyphIndex)) return;

  const double sx = ScaleX(), sy = ScaleY();
  TFontRequest font;
  font.FaceName = FState.Font.FaceName;
  // The sign of the height is kept, as Windows fonts use it to tell cell height from character
  // height. Zero asks for a default size, and the estimates below then reckon with 16.
  const double height = FState.Font.Height * sy;
  if (!std::isfinite(height) || std::abs(height) > MaxTextHeight || !std::isfinite(sx)) return;
  font.Height = int32_t(std::lround(height));
  if (FState.Font.Height != 0 && font.Height == 0) return;  // too small to see
  const double width = std::abs(FState.Font.Width * sx);
  font.Width = width <= MaxTextHeight ? int32_t(std::lround(width)) : 0;
  font.Bold = FState.Font.Weight >= 600;
  font.Italic = FState.Font.Italic;
  font.CharSet = FState.Font.CharSet;
  const int32_t codePage = CodePageOfCharset(FState.Font.CharSet);

  // Where each character starts, in canvas pixels along the baseline.
  std::vector<int32_t> advances(count);
  double pen = 0;
  int32_t placed = 0;
  std::array<int32_t, 256> byteWidths{};
  // The widths of all 256 byte values are fetched in one call, and just when no advances were
  // given; the loop then only looks them up.
  if (!narrow.empty() && FMeasurer && dx.empty()) byteWidths = FMeasurer->CharWidths(font, codePage);
  const double extra = FState.CharExtra * sx;
  const double estimate = std::abs(font.Height != 0 ? font.Height : 16) / 2.0;
  for (size_t i = 0; i < count; ++i) {
    double step;
    // Given advances are scaled but get no extra spacing; CharExtra is added to measured and
    // estimated steps.
    if (i < dx.size()) step = dx[i] * sx;
    else if (!FMeasurer) step = estimate + extra;
    else if (!narrow.empty()) step = byteWidths[uint8_t(narrow[i])] + extra;
    else step = FMeasurer->CharWidthABC(font, wide[i]).Total() + extra;
    pen += step;
    // The running position is rounded, not each step, so that errors do not add up: steps of 3.4
    // end at 3, 7 and 10, which makes advances of 3, 4 and 3 instead of 3 each.
    const int32_t next = ToPixel(pen);
    advances[i] = next - placed;
    placed = next;
  }
  const double total = pen;
  TFontMetrics metrics;
  if (FMeasurer) {
    metrics = FMeasurer->Metrics(font);
  } else {
    const int32_t cell = std::abs(font.Height != 0 ? font.Height : 16);
    // Without a measurer four fifths of the cell lie above the baseline: 16 splits into 12 and 4.
    metrics.Ascent = cell * 4 / 5;
    metrics.Descent = cell - metrics.Ascent;
  }

  // The run's direction: the font's escapement and the world transform's turn.
  const TXform& w = FState.World;
  // Escapement is in tenths of a degree, counter-clockwise. The world's turn is added only when
  // the transform does not mirror, since a mirrored axis gives no plain angle of rotation.
  double angle = FState.Font.Escapement / 10.0;
  if (w.M11 * w.M22 - w.M12 * w.M21 > 0) angle += std::atan2(-w.M12, w.M11) * 180 / Pi;
  if (!std::isfinite(angle)) return;
  const double rad = angle * Pi / 180;
  // Unit steps along the baseline and towards the descenders, with y downwards. At 90 degrees they
  // are (0,-1) and (1,0): the text climbs and its underside faces right.
  const TPointF along{std::cos(rad), -std::sin(rad)}, down{std::sin(rad), std::cos(rad)};

  const bool updateCp = (FState.TextAlign & 1) != 0;
  const TPointF reference = updateCp ? ToCanvas(FState.Current.X, FState.Current.Y) : ToCanvas(x, y);
  if (!Finite(reference)) return;
  // The canvas places text from its left end, so centred text starts half its length earlier and
  // right-aligned text its whole length earlier, measured along the baseline.
  double shift = 0;
  switch (FState.TextAlign & 6) {
    case 6: shift = -total / 2; break;
    case 2: shift = -total; break;
    default: break;
  }
  // The canvas is told to draw from the baseline, so the other alignments move the origin: with an
  // ascent of 12, text hung from its top has its baseline 12 pixels further down.
  double drop = 0;
  switch (FState.TextAlign & 24) {
    case 24: break;
    case 8: drop = -metrics.Descent; break;
    default: drop = metrics.Ascent; break;
  }
  const TPointF origin{reference.X + along.X * shift + down.X * drop, reference.Y + along.Y * shift + down.Y * drop};
  // Current is in logical units, so the length is scaled back: 120 pixels at scale 2 move it by
  // 60. This comes after the reference point was taken from the old position. Centred text does
  // not move it.
  if (updateCp && sx > 0) {
    // Left-aligned runs move the current position on past themselves.
    if ((FState.TextAlign & 6) == 0) FState.Current.X += total / sx;
    else if ((FState.TextAlign & 6) == 2) FState.Current.X -= total / sx;
  }
  const auto corner = [&](double a, double d) {
    return TPointF{origin.X + along.X * a + down.X * d, origin.Y + along.Y * a + down.Y * d};
  };
  // A box along the run, given by its distances from the baseline; negative ones lie above it. It
  // turns with the text and serves the background, the underline and the strike-out.
  const auto band = [&](double top, double bottom) {
    TCanvasPath path;
    path.MoveTo(corner(0, top));
    path.LineTo(corner(total, top));
    path.LineTo(corner(total, bottom));
    path.LineTo(corner(0, bottom));
    path.Close();
    return path;
  };

  const bool clipped = rect && (options & Clipped);
  if (clipped) {
    // This save is undone at the end of the method, so no return may be added between the two.
    FCanvas.SaveState();
    const auto& r = *rect;
    FCanvas.ClipPath(RectPath(r[0], r[1], r[2], r[3]), TFillRule::Winding, TClipCombine::Intersect);
  }
  // The given rectangle, when it was filled above, already serves as background; otherwise the
  // band from ascent to descent does.
  if (FState.BkMode == 2 && !(rect && (options & Opaque)))
    FCanvas.DrawPath(band(-metrics.Ascent, metrics.Descent),
                     TShapeBrush{TBrushStyle::Solid, ResolveColor(FState.BkColor)}, TShapePen{TPenStyle::Null},
                     TFillRule::Winding);
  const uint32_t color = ResolveColor(FState.TextColor);
  FCanvas.SetFont(font);
  FCanvas.SetTextColor(color);
  FCanvas.SetTextAlign(TTextAlign::Baseline);
  FCanvas.SetTextEscapement(int32_t(std::lround(angle * 10)));
  const int32_t ox = ToPixel(origin.X), oy = ToPixel(origin.Y);
  if (!narrow.empty()) FCanvas.TextOut(ox, oy, narrow, codePage, advances);
  else FCanvas.TextOutW(ox, oy, wide, advances);
  // The escapement is a setting of the canvas that outlasts this call, so it is set back for
  // whoever draws text next.
  FCanvas.SetTextEscapement(0);
  // Lines grow with the font but are at least one pixel thick: a height of 28 gives 2, a height of
  // 10 gives 1.
  const double thickness = std::max(1.0, std::abs(double(font.Height)) / 14);
  const TShapeBrush ink{TBrushStyle::Solid, color};
  if (FState.Font.Underline) {
    const double top = std::max(1.0, metrics.Descent / 2.0);
    FCanvas.DrawPath(band(top, top + thickness), ink, TShapePen{TPenStyle::Null}, TFillRule::Winding);
  }
  if (FState.Font.StrikeOut) {
    const double top = -metrics.Ascent / 3.0;
    FCanvas.DrawPath(band(top, top + thickness), ink, TShapePen{TPenStyle::Null}, TFillRule::Winding);
  }
  if (clipped) FCanvas.RestoreState();
}

// Raster operations -------------------------------------------------------------------------

void TMetafileDc::PatBlt(double x, double y, double w, double h, uint32_t rop) {
  TCanvasPath path = RectPath(x, y, x + w, y + h);
  TShapeBrush brush = CanvasBrush(FState.Brush);
  // This byte is the result of the operation for pattern 0xF0, source 0xCC and destination 0xAA.
  // Pattern xor destination is 0xF0 ^ 0xAA = 0x5A, and 0xAA alone leaves the picture unchanged.
  // Codes without a case paint the brush as a copy.
  switch (rop >> 16 & 0xFF) {
    case 0xAA: return;
    case 0x00: brush = {TBrushStyle::Solid, 0}; break;
    case 0xFF: brush = {TBrushStyle::Solid, 0xFFFFFF}; break;
    case 0x55: FCanvas.SetRasterOp(TRasterOp::Invert); break;
    case 0x5A: FCanvas.SetRasterOp(TRasterOp::Xor); break;
    default: break;
  }
  if (brush.Style != TBrushStyle::Null)
    FCanvas.DrawPath(path, brush, TShapePen{TPenStyle::Null}, TFillRule::Winding);
  FCanvas.SetRasterOp(TRasterOp::Copy);
}

void TMetafileDc::DrawBitmap(double x, double y, double w, double h, const TBitmap32& bitmap, const TRect& source,
                             uint32_t rop) {
  // The code tells which inputs take part: 0xCC stands for the source and 0xAA for the
  // destination, so 0xCC | 0xAA = 0xEE is an or and 0xCC ^ 0xAA = 0x66 an xor. Codes in which the
  // source has no part go to PatBlt.
  const uint32_t code = rop >> 16 & 0xFF;
  switch (code) {
    case 0xAA: return;
    case 0x00: case 0xFF: case 0xF0: case 0x5A: case 0x55:
      return PatBlt(x, y, w, h, rop);
    default: break;
  }
  TRect from = source;
  if (from.Left > from.Right) std::swap(from.Left, from.Right);
  if (from.Top > from.Bottom) std::swap(from.Top, from.Bottom);
  // After this the source rectangle lies inside the bitmap, so the copy loop below reads no pixel
  // outside it.
  from.Left = std::max(from.Left, 0);
  from.Top = std::max(from.Top, 0);
  from.Right = std::min(from.Right, bitmap.Width);
  from.Bottom = std::min(from.Bottom, bitmap.Height);
  if (from.Right <= from.Left || from.Bottom <= from.Top) return;
  const TPointF a = ToCanvas(x, y), b = ToCanvas(x + w, y + h);
  if (!Finite(a) || !Finite(b)) return;
  const TRect to{ToPixel(std::min(a.X, b.X)), ToPixel(std::min(a.Y, b.Y)), ToPixel(std::max(a.X, b.X)),
                 ToPixel(std::max(a.Y, b.Y))};
  if (to.Right <= to.Left || to.Bottom <= to.Top) return;
  // The target rectangle is sorted, which loses the direction of the axes; a far corner that lies
  // left of or above the near one shows that the picture has to be flipped.
  const bool mirrorX = b.X < a.X, mirrorY = b.Y < a.Y;
  const bool invert = code == 0x33 || code == 0xBB;
  const TBitmap32* picture = &bitmap;
  TBitmap32 copy;
  // Flipping and inverting are done on a copy of just the source part, as the caller's bitmap must
  // not change; otherwise the bitmap is drawn directly.
  if (mirrorX || mirrorY || invert) {
    copy = TBitmap32::Make(from.Width(), from.Height());
    copy.Opaque = bitmap.Opaque;
    for (int32_t row = 0; row < copy.Height; ++row)
      for (int32_t col = 0; col < copy.Width; ++col) {
        // Mirrored columns are read from the right edge: for a source from 10 to 14, columns 0 to
        // 3 read 13, 12, 11 and 10.
        const int32_t sx = mirrorX ? from.Right - 1 - col : from.Left + col;
        const int32_t sy = mirrorY ? from.Bottom - 1 - row : from.Top + row;
        uint32_t pixel = bitmap.Pixel(sx, sy);
        // Only the colour is inverted; the top byte, which holds the alpha, stays.
        if (invert) pixel ^= 0xFFFFFF;
        copy.SetPixel(col, row, pixel);
      }
    picture = &copy;
    // The copy starts at its own corner, so the source rectangle moves to 0, 0.
    from = {0, 0, copy.Width, copy.Height};
  }
  switch (code) {
    case 0xEE: case 0xBB: FCanvas.SetRasterOp(TRasterOp::Or); break;
    case 0x88: FCanvas.SetRasterOp(TRasterOp::And); break;
    case 0x66: FCanvas.SetRasterOp(TRasterOp::Xor); break;
    default: break;
  }
  FCanvas.SetSmoothScaling(FState.StretchMode == 4);
  FCanvas.DrawBitmap(*picture, from, to);
  FCanvas.SetSmoothScaling(true);
  FCanvas.SetRasterOp(TRasterOp::Copy);
}

// Device-independent bitmaps ---------------------------------------------------------------

namespace {

struct TDibLayout {
  int32_t Width = 0, Height = 0;  // Height negative for rows top first
  uint32_t BitCount = 0, Compression = 0;
  uint32_t Masks[3] = {0, 0, 0};
  std::vector<uint32_t> Colors;  // 0xAARRGGBB with alpha 0xFF
  size_t HeaderAndColors = 0;    // where the rows start in a packed DIB
};

// A metafile colour has red in the lowest byte, a bitmap pixel has blue there, so the two change
// places: 0x000000FF becomes 0xFFFF0000, an opaque red.
uint32_t Argb(uint32_t colorref) {
  return 0xFF000000u | (colorref & 0xFF) << 16 | (colorref & 0xFF00) | (colorref >> 16 & 0xFF);
}

// Reads the header, masks and colour table and finds where they end. Sizes, depths and
// compressions that DecodeRows can't handle are refused here, so it relies on having been given a
// layout from this function.
std::optional<TDibLayout> ReadDibLayout(TBytes info, uint32_t usage, const TPaletteObject* palette) {
  TDibLayout d;
  const uint32_t headerSize = info.U32(0);
  size_t entrySize = 4;
  // The old 12-byte header has 16-bit sizes and colour entries of three bytes; the later ones have
  // 32-bit sizes and entries of four.
  if (headerSize == 12) {
    if (!info.Has(0, 12)) return std::nullopt;
    d.Width = info.U16(4);
    d.Height = info.U16(6);
    d.BitCount = info.U16(10);
    entrySize = 3;
  } else if (headerSize >= 40 && headerSize <= 1024) {
    if (!info.Has(0, headerSize)) return std::nullopt;
    d.Width = info.I32(4);
    d.Height = info.I32(8);
    d.BitCount = info.U16(14);
    d.Compression = info.U32(16);
  } else {
    return std::nullopt;
  }
  // A negative height marks rows stored from the top. INT32_MIN is refused because it has no
  // positive counterpart to turn it into.
  if (d.Width <= 0 || d.Height == 0 || d.Height == INT32_MIN) return std::nullopt;
  const int64_t rows = d.Height < 0 ? -int64_t(d.Height) : d.Height;
  // The product is formed in 64 bits, as two allowed sides of 1 << 20 would overflow 32.
  if (d.Width > (1 << 20) || rows > (1 << 20) || int64_t(d.Width) * rows > MaxDibPixels) return std::nullopt;
  size_t at = headerSize;
  if (d.Compression == 3 || d.Compression == 6) {
    if (headerSize == 40) {
      for (int i = 0; i < 3; ++i) d.Masks[i] = info.U32(at + size_t(i) * 4);
      at += 12;
    } else {
      for (int i = 0; i < 3; ++i) d.Masks[i] = info.U32(40 + size_t(i) * 4);
    }
  }
  if (d.BitCount <= 8) {
    if (d.BitCount != 1 && d.BitCount != 4 && d.BitCount != 8) return std::nullopt;
    uint32_t count = 1u << d.BitCount;
    const uint32_t used = headerSize >= 40 ? info.U32(32) : 0;
    // The header may shorten the colour table but not lengthen it: an 8-bit picture with 16 used
    // colours has 16 entries, and 0 means all 256.
    if (used != 0 && used < count) count = used;
    if (usage == 1) entrySize = 2;
    // Entries that the data no longer holds stay opaque black.
    d.Colors.resize(count, 0xFF000000u);
    for (uint32_t i = 0; i < count; ++i) {
      const size_t e = at + size_t(i) * entrySize;
      if (!info.Has(e, entrySize)) break;
      // With usage 1 the table holds 16-bit indices into the selected palette instead of colours.
      // Without a matching palette entry the index becomes a grey: 5 gives 0x050505.
      if (usage == 1) {
        const uint16_t index = info.U16(e);
        d.Colors[i] = palette && index < palette->Colors.size() ? Argb(palette->Colors[index])
                                                                : Argb(index * 0x010101u & 0xFFFFFF);
      } else {
        d.Colors[i] = 0xFF000000u | uint32_t(info.U8(e + 2)) << 16 | uint32_t(info.U8(e + 1)) << 8 | info.U8(e);
      }
    }
    at += size_t(count) * entrySize;
  } else if (d.BitCount != 16 && d.BitCount != 24 && d.BitCount != 32) {
    return std::nullopt;
  }
  if (d.Compression != 0 && d.Compression != 1 && d.Compression != 2 && d.Compression != 3 && d.Compression != 6)
    return std::nullopt;
  // The run-length forms are tied to their depth: 1 goes with 8 bits per pixel and 2 with 4.
  if ((d.Compression == 1 && d.BitCount != 8) || (d.Compression == 2 && d.BitCount != 4)) return std::nullopt;
  d.HeaderAndColors = at;
  return d;
}

// Takes one colour channel out of a pixel and stretches it to 0 to 255: with mask 0x7C00 a channel
// value of 16 becomes 16 * 255 / 31 = 131, and the largest, 31, becomes 255.
uint32_t MaskedChannel(uint32_t value, uint32_t mask) {
  // An empty mask has no lowest set bit, so the search below would not end.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const uint32_t max = mask >> shift;
  return ((value & mask) >> shift) * 255 / max;
}

// Run-length rows as indices; what the runs never reach keeps index 0.
void DecodeRle(TBytes bits, bool four, int32_t width, int32_t rows, std::vector<uint8_t>& indices) {
  indices.assign(size_t(width) * size_t(rows), 0);
  int64_t x = 0, y = 0;  // y counts from the bottom row
  size_t at = 0;
  const auto put = [&](uint8_t index) {
    // Positions outside the picture are skipped but still counted, so a skip or run that goes too
    // far writes nothing outside the indices.
    if (x < width && y < rows) indices[size_t(y) * size_t(width) + size_t(x)] = index;
    ++x;
  };
  while (at + 1 < bits.Size() && y < rows) {
    // The data comes in pairs. A first byte above 0 repeats the second one that many times; after
    // a 0 the second byte is a command or the length of a literal run.
    const uint8_t n = bits.U8(at), v = bits.U8(at + 1);
    at += 2;
    if (n > 0) {
      // With 4 bits the byte holds two colours used in turn: a count of 5 with 0x12 gives 1, 2, 1,
      // 2, 1.
      for (int i = 0; i < n && x < width; ++i) put(four ? uint8_t(i % 2 == 0 ? v >> 4 : v & 0xF) : v);
      continue;
    }
    if (v == 0) {
      x = 0, ++y;
    } else if (v == 1) {
      break;
    } else if (v == 2) {
      // Skips to the right and towards the top; the pixels passed over keep index 0.
      x += bits.U8(at), y += bits.U8(at + 1);
      at += 2;
    } else {
      const size_t bytes = four ? (size_t(v) + 1) / 2 : v;
      for (int i = 0; i < v; ++i) {
        const uint8_t b = bits.U8(at + (four ? size_t(i) / 2 : size_t(i)));
        put(four ? uint8_t(i % 2 == 0 ? b >> 4 : b & 0xF) : b);
      }
      // Literal runs are padded to an even number of bytes: 5 pixels of 4 bits take 3 bytes, and 4
      // are skipped.
      at += (bytes + 1) & ~size_t(1);
    }
  }
}

std::optional<TBitmap32> DecodeRows(const TDibLayout& d, TBytes bits) {
  const bool topDown = d.Height < 0;
  const int32_t rows = topDown ? -d.Height : d.Height;
  TBitmap32 out = TBitmap32::Make(d.Width, rows);
  out.Opaque = true;
  // A pixel may name a colour beyond a shortened table; it becomes opaque black.
  const auto color = [&](uint32_t index) { return index < d.Colors.size() ? d.Colors[index] : 0xFF000000u; };
  if (d.Compression == 1 || d.Compression == 2) {
    std::vector<uint8_t> indices;
    DecodeRle(bits, d.Compression == 2, d.Width, rows, indices);
    // The indices start with the bottom row, so the rows are turned over here.
    for (int32_t y = 0; y < rows; ++y)
      for (int32_t x = 0; x < d.Width; ++x)
        out.SetPixel(x, rows - 1 - y, color(indices[size_t(y) * size_t(d.Width) + size_t(x)]));
    return out;
  }
  // Rows are padded to multiples of four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
  // = 4 words, so 16 bytes instead of 15.
  const size_t stride = (size_t(d.Width) * d.BitCount + 31) / 32 * 4;
  const bool masked = d.Compression == 3 || d.Compression == 6;
  uint32_t masks[3] = {d.Masks[0], d.Masks[1], d.Masks[2]};
  // Without masks of its own a 16-bit pixel has five bits for each channel, with red on top.
  if (!masked && d.BitCount == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  for (int32_t row = 0; row < rows; ++row) {
    const size_t start = size_t(row) * stride;
    // The whole padded row must be there; a row cut short is treated as missing.
    if (!bits.Has(start, stride)) {
      // Rows the data does not hold stay white.
      for (int32_t x = 0; x < d.Width; ++x) out.SetPixel(x, topDown ? row : rows - 1 - row, 0xFFFFFFFFu);
      continue;
    }
    const uint8_t* p = bits.Data() + start;
    const int32_t y = topDown ? row : rows - 1 - row;
    for (int32_t x = 0; x < d.Width; ++x) {
      uint32_t pixel;
      switch (d.BitCount) {
        // The leftmost pixel is in the highest bit: x = 0 shifts by 7 and x = 7 by 0. The 4-bit
        // case likewise reads the high half first.
        case 1: pixel = color(p[x / 8] >> (7 - x % 8) & 1); break;
        case 4: pixel = color(x % 2 == 0 ? p[x / 2] >> 4 : p[x / 2] & 0xF); break;
        case 8: pixel = color(p[x]); break;
        case 16: {
          const uint32_t v = uint32_t(p[2 * x] | p[2 * x + 1] << 8);
          pixel = 0xFF000000u | MaskedChannel(v, masks[0]) << 16 | MaskedChannel(v, masks[1]) << 8 |
                  MaskedChannel(v, masks[2]);
          break;
        }
        case 24: pixel = 0xFF000000u | uint32_t(p[3 * x + 2]) << 16 | uint32_t(p[3 * x + 1]) << 8 | p[3 * x]; break;
        default: {
          const uint8_t* q = p + 4 * x;
          const uint32_t v = uint32_t(q[0]) | uint32_t(q[1]) << 8 | uint32_t(q[2]) << 16 | uint32_t(q[3]) << 24;
          // The top byte is kept: blending records read it as alpha.
          pixel = masked ? 0xFF000000u | MaskedChannel(v, masks[0]) << 16 | MaskedChannel(v, masks[1]) << 8 |
                               MaskedChannel(v, masks[2])
                         : v;
          break;
        }
      }
      out.SetPixel(x, y, pixel);
    }
  }
  return out;
}

}  // namespace

// For records that keep the header and the rows in separate places; the end of the colour table
// does not matter then.
std::optional<TBitmap32> DecodeDib(TBytes info, TBytes bits, uint32_t usage, const TPaletteObject* palette) {
  const std::optional<TDibLayout> layout = ReadDibLayout(info, usage, palette);
  if (!layout) return std::nullopt;
  return DecodeRows(*layout, bits);
}

std::optional<TBitmap32> DecodePackedDib(TBytes packed, uint32_t usage, const TPaletteObject* palette) {
  const std::optional<TDibLayout> layout = ReadDibLayout(packed, usage, palette);
  // Here the rows follow the colour table directly, so a table that reaches past the block is
  // refused before the remaining length is worked out, which would otherwise wrap around.
  if (!layout || layout->HeaderAndColors > packed.Size()) return std::nullopt;
  return DecodeRows(*layout, packed.Sub(layout->HeaderAndColors, packed.Size() - layout->HeaderAndColors));
}

}  // namespace tessarin::metafile
