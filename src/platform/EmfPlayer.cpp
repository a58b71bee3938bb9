// Enhanced metafiles: the header and frame, then each record's fields read at their places and
// checked against the record's own size before the device context acts on them.
#include <algorithm>
#include <cmath>

#include "platform/IPictureDecoder.h"
#include "platform/MetafileDc.h"

namespace tessarin::metafile {

namespace {

// The last header field that ReadHeader uses starts at byte 84 and takes four bytes, so one check
// against this size covers them all.
constexpr size_t HeaderSize = 88;
constexpr uint32_t EmfSignature = 0x464D4520;

// The resolution starts at 96 pixels per 25.4 mm and stays there unless the header gives a usable
// device size. Size is the number of bytes that will be played, counted from the start of the
// data.
struct THeader {
  TRect Bounds, Frame;  // device pixels, hundredths of millimetres; both inclusive
  uint32_t Handles = 0;
  double PixelsPerMmX = 96 / 25.4, PixelsPerMmY = 96 / 25.4;
  size_t Size = 0;
};

TRect RectAt(TBytes r, size_t at) { return {r.I32(at), r.I32(at + 4), r.I32(at + 8), r.I32(at + 12)}; }

// Throws TPictureError when the first record is not of type 1, lacks the signature, or states a
// size below 88 bytes or beyond the data. Other unusable values are replaced, not refused: a bad
// device size leaves the default resolution, a bad total leaves the whole data to be played.
THeader ReadHeader(TBytes data) {
  if (data.Size() < HeaderSize || data.U32(0) != 1 || data.U32(40) != EmfSignature)
    throw TPictureError("not an enhanced metafile");
  const uint32_t recordSize = data.U32(4);
  if (recordSize < HeaderSize || recordSize > data.Size()) throw TPictureError("damaged enhanced metafile header");
  THeader h;
  h.Bounds = RectAt(data, 8);
  h.Frame = RectAt(data, 24);
  h.Handles = data.U16(56);
  const int32_t devX = data.I32(72), devY = data.I32(76), mmX = data.I32(80), mmY = data.I32(84);
  // All four must be positive, since the millimetres are divisors and the results are divisors
  // later on. A device of 1920 pixels and 508 mm gives about 3.78 pixels per millimetre.
  if (devX > 0 && devY > 0 && mmX > 0 && mmY > 0) {
    h.PixelsPerMmX = double(devX) / mmX;
    h.PixelsPerMmY = double(devY) / mmY;
  }
  const uint32_t total = data.U32(48);
  // A valid total smaller than the data leaves out the bytes that follow the metafile.
  h.Size = total >= HeaderSize && total <= data.Size() ? total : data.Size();
  return h;
}

// The picture's extent in the metafile's device pixels: the frame, or the bounds when the
// frame is empty.
struct TExtent {
  double Left, Top, Width, Height;
};

TExtent ExtentOf(const THeader& h) {
  // Both edges belong to the frame, hence the + 1: a frame from 0 to 2539 is 25.4 mm wide, which
  // is 96 pixels at the default resolution.
  const double w = (double(h.Frame.Right) - h.Frame.Left + 1) / 100 * h.PixelsPerMmX;
  const double ht = (double(h.Frame.Bottom) - h.Frame.Top + 1) / 100 * h.PixelsPerMmY;
  // An empty or inverted frame gives way to the bounds, and unusable bounds to a single pixel.
  // Width and height are therefore positive in each case, which PlayEnhanced needs because it
  // divides by them.
  if (w > 0.02 && ht > 0.02 && h.Frame.Right > h.Frame.Left && h.Frame.Bottom > h.Frame.Top)
    return {h.Frame.Left / 100.0 * h.PixelsPerMmX, h.Frame.Top / 100.0 * h.PixelsPerMmY, w, ht};
  const double bw = double(h.Bounds.Right) - h.Bounds.Left + 1, bh = double(h.Bounds.Bottom) - h.Bounds.Top + 1;
  if (bw > 0 && bh > 0) return {double(h.Bounds.Left), double(h.Bounds.Top), bw, bh};
  return {0, 0, 1, 1};
}

// Reads points of two 32-bit values. When the record is too short for the count the list comes
// back empty, not partly filled, and the callers notice this by comparing its size with the count.
std::vector<TPointF> Points32(TBytes r, size_t at, uint32_t count) {
  std::vector<TPointF> points;
  if (!r.Has(at, size_t(count) * 8)) return points;
  points.reserve(count);
  for (uint32_t i = 0; i < count; ++i) points.push_back({double(r.I32(at + i * 8)), double(r.I32(at + i * 8 + 4))});
  return points;
}

// Works as Points32 does, with points of two signed 16-bit values, four bytes each.
std::vector<TPointF> Points16(TBytes r, size_t at, uint32_t count) {
  std::vector<TPointF> points;
  if (!r.Has(at, size_t(count) * 4)) return points;
  points.reserve(count);
  for (uint32_t i = 0; i < count; ++i) points.push_back({double(r.I16(at + i * 4)), double(r.I16(at + i * 4 + 2))});
  return points;
}

// A region's rectangles, from its data header on.
std::vector<TRect> RegionRects(TBytes r, size_t at, uint32_t size) {
  std::vector<TRect> rects;
  const TBytes region = r.Sub(at, size);
  // The rectangle count and header size are read only once the 32 bytes of the data header are
  // known to be there.
  if (region.Size() < 32) return rects;
  const uint32_t headerSize = std::max<uint32_t>(region.U32(0), 32);
  const uint32_t count = region.U32(8);
  // Dividing the space left, instead of multiplying the count, cannot overflow. A region of 64
  // bytes with a header of 32 holds at most (64 - 32) / 16 = 2 rectangles; a larger count gives
  // none at all.
  if (headerSize > region.Size() || count > (region.Size() - headerSize) / 16) return rects;
  rects.reserve(count);
  for (uint32_t i = 0; i < count; ++i) rects.push_back(RectAt(region, headerSize + size_t(i) * 16));
  return rects;
}

TFontObject ReadLogFontW(TBytes r, size_t at) {
  TFontObject f;
  f.Height = r.I32(at);
  f.Width = r.I32(at + 4);
  f.Escapement = r.I32(at + 8);
  f.Orientation = r.I32(at + 12);
  f.Weight = r.I32(at + 16);
  f.Italic = r.U8(at + 20) != 0;
  f.Underline = r.U8(at + 21) != 0;
  f.StrikeOut = r.U8(at + 22) != 0;
  f.CharSet = r.U8(at + 23);
  // The name ends at the first zero unit, or after 32 units when there is no zero.
  for (size_t i = 0; i < 32; ++i) {
    const uint16_t ch = r.U16(at + 28 + i * 2);
    if (ch == 0) break;
    // Face names are ASCII in practice; anything else is kept as UTF-8.
    if (ch < 0x80) {
      f.FaceName += char(ch);
    } else if (ch < 0x800) {
      // Two bytes of UTF-8: 0xE9 gives 0xC3 and 0xA9, the upper bits in the first byte and the
      // lower six in the second.
      f.FaceName += char(0xC0 | ch >> 6), f.FaceName += char(0x80 | (ch & 0x3F));
    } else {
      f.FaceName += char(0xE0 | ch >> 12), f.FaceName += char(0x80 | (ch >> 6 & 0x3F)),
          f.FaceName += char(0x80 | (ch & 0x3F));
    }
  }
  return f;
}

// Takes six 32-bit floats in a row, 24 bytes. Record checks that they lie within the record before
// it calls this.
TXform XformAt(TBytes r, size_t at) {
  return {r.F32(at), r.F32(at + 4), r.F32(at + 8), r.F32(at + 12), r.F32(at + 16), r.F32(at + 20)};
}

// The bitmap a record carries at its offsets, read in the current palette.
std::optional<TBitmap32> RecordBitmap(TMetafileDc& dc, TBytes r, size_t offAt, uint32_t usage) {
  // Two pairs of place and size, first for the bitmap's header and then for its bits. The places
  // count from the start of the record, so the whole record must be passed in.
  const uint32_t offBmi = r.U32(offAt), cbBmi = r.U32(offAt + 4), offBits = r.U32(offAt + 8),
                 cbBits = r.U32(offAt + 12);
  // A record without a bitmap and one whose ranges leave the record look the same to the callers,
  // and each has its own answer: a grey brush, a plain fill, or nothing drawn.
  if (cbBmi == 0 || !r.Has(offBmi, cbBmi) || !r.Has(offBits, cbBits)) return std::nullopt;
  return DecodeDib(r.Sub(offBmi, cbBmi), r.Sub(offBits, cbBits), usage, dc.Palette());
}

// Walks the records of one metafile and carries each out on the device context. The graphics state
// and the object table live in that context, which is held by reference and must outlive the
// player. Records depend on what earlier ones set, so they have to run in file order.
class TEmfPlayer {
public:
  TEmfPlayer(TMetafileDc& dc, TBytes data) : FDc(dc), FData(data) {}

  // Playing ends at record 14, at a damaged record, or when fewer than 8 bytes remain. Records
  // counts the closing record too; Skipped counts those that Record did not know. What was drawn
  // before a damaged record stays drawn.
  TMetafilePlayResult Play() {
    TMetafilePlayResult result;
    size_t at = 0;
    while (FData.Has(at, 8)) {
      const uint32_t type = FData.U32(at), size = FData.U32(at + 4);
      // A record's size includes its own type and size fields, so less than 8 is impossible, and a
      // size of 0 would keep the loop in place for ever. Type 1 must come first and may not come
      // again.
      if (size < 8 || size > FData.Size() - at || (at == 0) != (type == 1)) {
        result.Damaged = true;
        break;
      }
      const TBytes record = FData.Sub(at, size);
      at += size;
      ++result.Records;
      if (type == 14) break;
      if (!Record(type, record)) ++result.Skipped;
    }
    return result;
  }

private:
  // False for a record of a kind this player does not draw.
  bool Record(uint32_t type, TBytes r);
  void Poly(uint32_t type, TBytes r);
  void PolyPoly(uint32_t type, TBytes r);
  void Text(TBytes r, size_t emrText, bool wide);
  void SmallText(TBytes r);
  void Blit(uint32_t type, TBytes r);
  void Stretch(TBytes r, bool toDevice);
  void Gradient(TBytes r);

  TMetafileDc& FDc;
  TBytes FData;
};

// Offsets count from the start of the record, so its own fields begin at 8, after type and size. A
// known record that is too short or contradicts itself is mostly passed over and still returns
// true; false is kept for types the switch does not list.
bool TEmfPlayer::Record(uint32_t type, TBytes r) {
  TMetafileDc::TState& s = FDc.State();
  switch (type) {
    case 1: break;
    case 2: case 3: case 4: case 5: case 6: case 85: case 86: case 87: case 88: case 89: Poly(type, r); break;
    case 7: case 8: case 90: case 91: PolyPoly(type, r); break;
    case 56: case 92: {
      const uint32_t count = r.U32(24);
      const bool small = type == 92;
      const size_t pointBytes = small ? 4 : 8;
      // Each point needs its coordinates and one type byte, so 90 bytes after the fixed part hold
      // at most 90 / 9 = 10 wide points. The min keeps the unsigned subtraction from wrapping
      // round in a record shorter than 28 bytes.
      if (count > (r.Size() - std::min<size_t>(r.Size(), 28)) / (pointBytes + 1)) break;
      const std::vector<TPointF> points = small ? Points16(r, 28, count) : Points32(r, 28, count);
      // The type bytes follow the whole list of points, one for each, and are not mixed in with
      // them.
      const TBytes types = r.Sub(28 + count * pointBytes, count);
      if (points.size() == count && types.Size() == count) FDc.PolyDraw(points, {types.Data(), count});
      break;
    }
    case 9: FDc.SetWindowExt(r.I32(8), r.I32(12)); break;
    case 10: FDc.SetWindowOrg(r.I32(8), r.I32(12)); break;
    case 11: FDc.SetViewportExt(r.I32(8), r.I32(12)); break;
    case 12: FDc.SetViewportOrg(r.I32(8), r.I32(12)); break;
    case 31: FDc.ScaleViewportExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20)); break;
    case 32: FDc.ScaleWindowExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20)); break;
    case 17: FDc.SetMapMode(r.I32(8)); break;
    case 18: s.BkMode = r.I32(8); break;
    case 19: s.PolyFillMode = r.I32(8); break;
    case 20: s.Rop2 = r.I32(8); break;
    case 21: s.StretchMode = r.I32(8); break;
    case 22: s.TextAlign = r.U32(8); break;
    case 24: s.TextColor = r.U32(8); break;
    case 25: s.BkColor = r.U32(8); break;
    case 57: s.ArcDirection = r.I32(8); break;
    case 58: {
      const uint32_t raw = r.U32(8);
      // The limit is accepted as a whole number or as a float in the same four bytes. A raw 10 is
      // taken as 10, while 0x41200000 is above 1000 and is read as the float 10.0.
      const double limit = raw <= 1000 ? double(raw) : double(r.F32(8));
      // Infinity, not-a-number and values below 1 leave the earlier limit in force; large ones are
      // cut to 1000.
      if (std::isfinite(limit) && limit >= 1) s.MiterLimit = std::min(limit, 1000.0);
      break;
    }
    case 26: FDc.OffsetClip(r.I32(8), r.I32(12)); break;
    case 27: FDc.MoveTo(r.I32(8), r.I32(12)); break;
    case 54: FDc.LineTo(r.I32(8), r.I32(12)); break;
    case 28: FDc.SelectClipRects({}, true, 5); break;
    case 29: FDc.ExcludeClipRect(r.I32(8), r.I32(12), r.I32(16), r.I32(20)); break;
    case 30: FDc.IntersectClipRect(r.I32(8), r.I32(12), r.I32(16), r.I32(20)); break;
    case 33: FDc.SaveDc(); break;
    case 34: FDc.RestoreDc(r.I32(8)); break;
    // A record too short for the whole transform leaves the current one unchanged. The next case
    // needs four bytes more, for the mode that follows the six floats at 32.
    case 35: if (r.Has(8, 24)) FDc.SetWorldTransform(XformAt(r, 8)); break;
    case 36: if (r.Has(8, 28)) FDc.ModifyWorldTransform(XformAt(r, 8), r.U32(32)); break;
    case 37: {
      const uint32_t handle = r.U32(8);
      // The top bit marks a stock object, whose number is in the other 31 bits. Without it the
      // value is a handle in the metafile's own object table.
      if (handle & 0x80000000u) FDc.SelectStockObject(handle & 0x7FFFFFFFu);
      else FDc.SelectObject(handle);
      break;
    }
    case 38: {
      if (r.Size() < 28) break;
      TPenObject pen;
      pen.Style = r.U32(12);
      pen.Width = std::abs(r.I32(16));
      pen.Color = r.U32(24);
      FDc.PutObject(r.U32(8), pen);
      break;
    }
    case 95: {
      if (r.Size() < 48) break;
      TPenObject pen;
      pen.Style = r.U32(28);
      pen.Width = r.U32(32);
      // Bits 16 to 19 of the style decide this. The next line replaces only bits 0 to 3, so the
      // two do not disturb each other.
      pen.Cosmetic = (pen.Style & 0xF0000) == 0;
      if (r.U32(36) == 1) pen.Style = (pen.Style & ~0xFu) | 5;  // a hollow brush draws no line
      pen.Color = r.U32(40);
      FDc.PutObject(r.U32(8), pen);
      break;
    }
    case 39: {
      if (r.Size() < 24) break;
      TBrushObject brush;
      brush.Style = r.U32(12);
      brush.Color = r.U32(16);
      brush.Hatch = r.U32(20);
      FDc.PutObject(r.U32(8), std::move(brush));
      break;
    }
    case 93: case 94: {
      if (r.Size() < 32) break;
      TBrushObject brush;
      brush.Style = 3;
      // The handle receives a brush in either case, so a later record that selects it finds one. A
      // bitmap that cannot be read is replaced by solid mid grey.
      if (std::optional<TBitmap32> pattern = RecordBitmap(FDc, r, 16, r.U32(12)))
        brush.Pattern = std::make_shared<const TBitmap32>(std::move(*pattern));
      else
        brush.Style = 0, brush.Color = 0x808080;
      FDc.PutObject(r.U32(8), std::move(brush));
      break;
    }
    // The 40 bytes are the 12 before the font and the 28 of its fixed fields, up to where the face
    // name starts.
    case 82: if (r.Size() >= 40) FDc.PutObject(r.U32(8), ReadLogFontW(r, 12)); break;
    case 40: FDc.DeleteObject(r.U32(8)); break;
    case 48: {
      const uint32_t handle = r.U32(8);
      if (handle & 0x80000000u) FDc.SelectStockObject(handle & 0x7FFFFFFFu);
      else FDc.SelectObject(handle);
      break;
    }
    case 49: {
      const uint32_t count = r.U16(14);
      if (!r.Has(16, size_t(count) * 4)) break;
      TPaletteObject palette;
      // Only the low three bytes of an entry are colour, so the top byte is dropped.
      for (uint32_t i = 0; i < count; ++i) palette.Colors.push_back(r.U32(16 + i * 4) & 0xFFFFFF);
      FDc.PutObject(r.U32(8), std::move(palette));
      break;
    }
    case 50: {
      const TObject* object = FDc.Object(r.U32(8));
      // A handle that is unused or holds some other kind of object gives nullptr here, and the
      // record is then ignored.
      const auto* existing = object ? std::get_if<TPaletteObject>(object) : nullptr;
      const uint32_t start = r.U32(12), count = r.U32(16);
      if (!existing || !r.Has(20, size_t(count) * 4)) break;
      TPaletteObject palette = *existing;
      // Entries past the palette's end are dropped: with 256 colours, a start of 250 and a count
      // of 10 set only 250 to 255. The sum is made in size_t because a large start could wrap
      // round in 32 bits.
      for (uint32_t i = 0; i < count && size_t(start) + i < palette.Colors.size(); ++i)
        palette.Colors[start + i] = r.U32(20 + i * 4) & 0xFFFFFF;
      // The object table is changed only by putting a whole object, so the altered copy goes back
      // under the same handle.
      FDc.PutObject(r.U32(8), std::move(palette));
      break;
    }
    case 51: {
      const TObject* object = FDc.Object(r.U32(8));
      const auto* existing = object ? std::get_if<TPaletteObject>(object) : nullptr;
      if (!existing) break;
      TPaletteObject palette = *existing;
      // The cap keeps a damaged count from asking for gigabytes. Entries added by growing are 0,
      // which is black.
      palette.Colors.resize(std::min<uint32_t>(r.U32(12), 1024), 0);
      FDc.PutObject(r.U32(8), std::move(palette));
      break;
    }
    case 41: FDc.AngleArc(r.I32(8), r.I32(12), r.U32(16), r.F32(20), r.F32(24)); break;
    case 42: FDc.Ellipse(r.I32(8), r.I32(12), r.I32(16), r.I32(20)); break;
    case 43: FDc.Rectangle(r.I32(8), r.I32(12), r.I32(16), r.I32(20)); break;
    case 44: FDc.RoundRect(r.I32(8), r.I32(12), r.I32(16), r.I32(20), r.I32(24), r.I32(28)); break;
    case 45: case 46: case 47: case 55: {
      const TArcKind kind = type == 45 ? TArcKind::Arc : type == 46 ? TArcKind::Chord : type == 47 ? TArcKind::Pie
                                                                                                   : TArcKind::ArcTo;
      FDc.ArcShape(kind, r.I32(8), r.I32(12), r.I32(16), r.I32(20), r.I32(24), r.I32(28), r.I32(32), r.I32(36));
      break;
    }
    case 15: FDc.SetPixel(r.I32(8), r.I32(12), r.U32(16)); break;
    case 59: FDc.BeginPath(); break;
    case 60: FDc.EndPath(); break;
    case 61: FDc.CloseFigure(); break;
    case 62: FDc.FillPath(); break;
    case 63: FDc.StrokeAndFillPath(); break;
    case 64: FDc.StrokePath(); break;
    case 65: case 66: break;  // the canvas draws curves and wide outlines itself
    case 67: FDc.SelectClipPath(r.U32(8)); break;
    case 68: FDc.AbortPath(); break;
    case 70: break;  // comments, among them the records of the richer format, which the plain records repeat
    case 71: case 72: {
      const uint32_t cb = r.U32(24);
      const TObject* object = FDc.Object(r.U32(28));
      // These two records name their brush by handle, unlike record 74, which fills with the brush
      // currently selected.
      const auto* brush = object ? std::get_if<TBrushObject>(object) : nullptr;
      if (!brush) break;
      const TBrushObject copy = *brush;
      // Record 72 has the frame's width and height at 32 and 36, so its region starts 8 bytes
      // later than that of record 71.
      if (type == 71) FDc.FillRects(RegionRects(r, 32, cb), true, copy);
      else FDc.FrameRects(RegionRects(r, 40, cb), true, copy, r.I32(32), r.I32(36));
      break;
    }
    case 73: FDc.InvertRects(RegionRects(r, 28, r.U32(24)), true); break;
    case 74: FDc.FillRects(RegionRects(r, 28, r.U32(24)), true, s.Brush); break;
    case 75: {
      const uint32_t cb = r.U32(8), mode = r.U32(12);
      FDc.SelectClipRects(RegionRects(r, 16, cb), true, mode);
      break;
    }
    case 76: case 77: case 78: case 114: case 116: Blit(type, r); break;
    case 80: Stretch(r, true); break;
    case 81: Stretch(r, false); break;
    case 83: case 84: Text(r, 36, type == 84); break;
    case 96: case 97: {
      const uint32_t count = r.U32(36);
      // Each string has a description of 40 bytes, so this bounds the loop by the record's size.
      // Text still receives the whole record, because the places in a description count from the
      // record's start.
      if (count > r.Size() / 40) break;
      for (uint32_t i = 0; i < count; ++i) Text(r, 40 + size_t(i) * 40, type == 97);
      break;
    }
    case 108: SmallText(r); break;
    case 118: Gradient(r); break;
    // State that changes nothing on the canvas: brush origin, font mapping, colour adjustment and management, realising a palette, layout, pixel formats.
    case 13: case 16: case 23: case 52: case 98: case 99: case 100: case 101: case 102: case 103:
    case 104: case 105: case 106: case 107: case 109: case 110: case 111: case 112: case 113: case 115: case 117:
    case 119: case 120: case 121: case 122:
      break;
    default: return false;
  }
  return true;
}

void TEmfPlayer::Poly(uint32_t type, TBytes r) {
  const uint32_t count = r.U32(24);
  // Types 85 to 89 are the 16-bit forms of 2 to 6, and subtracting 83 brings them together: 87
  // becomes 4, a polyline.
  const bool small = type >= 85;
  // This rough bound ignores the 28 bytes before the points; Points16 and Points32 make the exact
  // check. A count that fails either draws nothing.
  if (count > r.Size() / (small ? 4 : 8)) return;
  const std::vector<TPointF> points = small ? Points16(r, 28, count) : Points32(r, 28, count);
  if (points.size() != count) return;
  switch (small ? type - 83 : type) {
    case 2: FDc.PolyBezier(points); break;
    case 3: {
      // A single polygon is drawn as a group of one, its only count being all the points.
      const uint32_t counts[] = {count};
      FDc.PolyPolygon(points, counts);
      break;
    }
    case 4: FDc.Polyline(points); break;
    case 5: FDc.PolyBezierTo(points); break;
    case 6: FDc.PolylineTo(points); break;
    default: break;
  }
}

// Draws several polygons or polylines from one record: the number of shapes at 24, the number of
// points at 28, then a point count for each shape, then the points of all shapes in one list.
void TEmfPlayer::PolyPoly(uint32_t type, TBytes r) {
  const uint32_t polys = r.U32(24), total = r.U32(28);
  const bool small = type >= 90;
  // Checked before the counts are allocated, so a damaged number cannot ask for more memory than
  // the record's size justifies.
  if (polys > r.Size() / 4 || total > r.Size() / (small ? 4 : 8)) return;
  std::vector<uint32_t> counts(polys);
  uint64_t sum = 0;
  // The sum is kept in 64 bits. In 32 bits, counts of 0xFFFFFFFF and 2 would wrap round to 1 and
  // could match the total.
  for (uint32_t i = 0; i < polys; ++i) sum += counts[i] = r.U32(32 + size_t(i) * 4);
  // Since the counts add up to exactly the total, no shape can reach past the end of the shared
  // point list.
  if (sum != total) return;
  const size_t at = 32 + size_t(polys) * 4;
  const std::vector<TPointF> points = small ? Points16(r, at, total) : Points32(r, at, total);
  if (points.size() != total) return;
  if (type == 8 || type == 91) FDc.PolyPolygon(points, counts);
  else FDc.PolyPolyline(points, counts);
}

// The argument at is where the 40-byte description of the string starts. The places of the
// characters and advances inside it count from the start of the record, not from there.
void TEmfPlayer::Text(TBytes r, size_t at, bool wide) {
  if (!r.Has(at, 40)) return;
  const double x = r.I32(at), y = r.I32(at + 4);
  const uint32_t chars = r.U32(at + 8), offString = r.U32(at + 12), options = r.U32(at + 16), offDx = r.U32(at + 36);
  const TRect box = RectAt(r, at + 20);
  const size_t unit = wide ? 2 : 1;
  // The character count is compared with the record's size first, so the multiplication that
  // follows stays small.
  if (chars > r.Size() || !r.Has(offString, size_t(chars) * unit)) return;
  std::u16string text16;
  std::string text8;
  if (wide) {
    text16.resize(chars);
    for (uint32_t i = 0; i < chars; ++i) text16[i] = char16_t(r.U16(offString + i * 2));
  } else {
    text8.assign(reinterpret_cast<const char*>(r.Data() + offString), chars);
  }
  // ETO_PDY gives every character an x and a y advance; the x ones are taken.
  const size_t stride = (options & 0x2000) ? 8 : 4;
  std::vector<int32_t> dx;
  // Advances that are missing or lie outside the record leave dx empty, and the text is still
  // drawn without them.
  if (offDx != 0 && r.Has(offDx, size_t(chars) * stride)) {
    dx.resize(chars);
    for (uint32_t i = 0; i < chars; ++i) dx[i] = r.I32(offDx + i * stride);
  }
  std::optional<std::array<double, 4>> rect;
  // A rectangle without area is passed on as no rectangle.
  if (box.Right > box.Left && box.Bottom > box.Top)
    rect = std::array<double, 4>{double(box.Left), double(box.Top), double(box.Right), double(box.Bottom)};
  FDc.TextOut(x, y, text16, text8, dx, options, rect);
}

void TEmfPlayer::SmallText(TBytes r) {
  const double x = r.I32(8), y = r.I32(12);
  const uint32_t chars = r.U32(16), options = r.U32(20);
  size_t at = 36;
  std::optional<std::array<double, 4>> rect;
  // Bit 0x100 says that the record has no rectangle. The characters follow the fixed part
  // directly, so they begin at 36 without a rectangle and at 52 with one.
  if (!(options & 0x100)) {
    const TRect box = RectAt(r, at);
    if (box.Right > box.Left && box.Bottom > box.Top)
      rect = std::array<double, 4>{double(box.Left), double(box.Top), double(box.Right), double(box.Bottom)};
    at += 16;
  }
  // Bit 0x200 says that the characters take one byte each instead of two.
  const bool narrow = (options & 0x200) != 0;
  if (chars > r.Size() || !r.Has(at, size_t(chars) * (narrow ? 1 : 2))) return;
  std::u16string text16;
  std::string text8;
  if (narrow) {
    text8.assign(reinterpret_cast<const char*>(r.Data() + at), chars);
  } else {
    text16.resize(chars);
    for (uint32_t i = 0; i < chars; ++i) text16[i] = char16_t(r.U16(at + i * 2));
  }
  // Bits 0x100 and 0x200 describe how this record is laid out, so they are removed before the
  // options reach TextOut. This kind of record carries no advances.
  FDc.TextOut(x, y, text16, text8, {}, options & ~0x300u, rect);
}

// Copies of pictures between rectangles: plain and stretched copies, masked copies, copies
// with a transparent colour and blended copies.
void TEmfPlayer::Blit(uint32_t type, TBytes r) {
  // The fixed part differs by type: 76 ends after the source bitmap's places at 100, the stretched
  // kinds add a source width and height up to 108, and 78 adds the mask's origin, usage and places
  // up to 128.
  const size_t fixed = type == 76 ? 100 : type == 78 ? 128 : 108;
  if (r.Size() < fixed) return;
  const double x = r.I32(24), y = r.I32(28), w = r.I32(32), h = r.I32(36);
  const uint32_t rop = r.U32(40);
  const int32_t xSrc = r.I32(44), ySrc = r.I32(48);
  const uint32_t usage = r.U32(80);
  // Types 76 and 78 state no source size; they copy without scaling, so the destination's size
  // serves for both.
  int32_t wSrc = int32_t(w), hSrc = int32_t(h);
  if (type == 77 || type == 114 || type == 116) wSrc = r.I32(100), hSrc = r.I32(104);
  std::optional<TBitmap32> source = RecordBitmap(FDc, r, 84, usage);
  // Without a source, types 76 to 78 can still paint with the brush, which PatBlt does using the
  // same operation code. The transparent and blended copies have nothing to draw.
  if (!source) {
    if (type == 76 || type == 77 || type == 78) FDc.PatBlt(x, y, w, h, rop);
    return;
  }
  // The far edges are added in 64 bits and then clamped: a source x of 2147483647 and a width of
  // 10 give INT32_MAX instead of an overflow.
  const int64_t right = int64_t(xSrc) + wSrc, bottom = int64_t(ySrc) + hSrc;
  const TRect from{xSrc, ySrc, int32_t(std::clamp<int64_t>(right, INT32_MIN, INT32_MAX)),
                   int32_t(std::clamp<int64_t>(bottom, INT32_MIN, INT32_MAX))};
  if (type == 76 || type == 77) {
    FDc.DrawBitmap(x, y, w, h, *source, from, rop);
    return;
  }
  TBitmap32& bitmap = *source;
  if (type == 78) {
    // For a masked copy the field holds two operations: bits 16 to 23 apply where the mask is set,
    // bits 24 to 31 where it is clear.
    const uint32_t fore = rop >> 16 & 0xFF, back = rop >> 24 & 0xFF;
    std::optional<TBitmap32> mask = RecordBitmap(FDc, r, 112, r.U32(108));
    // When both operations are equal the mask makes no difference, so the picture is drawn whole,
    // as it also is when the mask cannot be read.
    if (!mask || fore == back) {
      FDc.DrawBitmap(x, y, w, h, bitmap, from, rop & 0xFFFFFF);
      return;
    }
    // Where the mask is set the source is copied; elsewhere the picture below stays. The offsets
    // between the two origins can need 33 bits.
    const int64_t xMask = int64_t(r.I32(100)) - xSrc, yMask = int64_t(r.I32(104)) - ySrc;
    // With 0xAA for the set pixels the roles change: the picture below stays where the mask is
    // set, and the source is copied where it is clear.
    const bool keepSet = fore == 0xAA;
    for (int32_t py = 0; py < bitmap.Height; ++py)
      for (int32_t px = 0; px < bitmap.Width; ++px) {
        // Moves a source pixel to its place in the mask. With the source starting at 10 and the
        // mask at 4 the offset is -6, so source column 12 reads mask column 6. Places outside the
        // mask count as clear.
        const int64_t mx = int64_t(px) + xMask, my = int64_t(py) + yMask;
        const bool set = mx >= 0 && my >= 0 && mx < mask->Width && my < mask->Height &&
                         (mask->Pixel(int32_t(mx), int32_t(my)) & 0xFFFFFF) != 0;
        const uint32_t pixel = bitmap.Pixel(px, py) & 0xFFFFFF;
        // Copied pixels get alpha 255 and the others 0, which turns the mask into the bitmap's own
        // transparency.
        bitmap.SetPixel(px, py, set != keepSet ? pixel | 0xFF000000u : pixel);
      }
    bitmap.Opaque = false;
    // The record's operation field was used up by the mask, so the drawing itself is a plain
    // source copy.
    FDc.DrawBitmap(x, y, w, h, bitmap, from, 0xCC0020);
    return;
  }
  if (type == 116) {
    const uint32_t key = rop & 0xFFFFFF;
    // The key has red in its low byte while the bitmap's pixels have blue there, so the outer
    // bytes change places: pure red 0x0000FF becomes 0xFF0000.
    const uint32_t keyArgb = (key & 0xFF) << 16 | (key & 0xFF00) | (key >> 16 & 0xFF);
    for (int32_t py = 0; py < bitmap.Height; ++py)
      for (int32_t px = 0; px < bitmap.Width; ++px) {
        const uint32_t pixel = bitmap.Pixel(px, py) & 0xFFFFFF;
        // The alpha the bitmap came with is discarded: pixels of the key colour become fully
        // transparent and the others fully opaque.
        bitmap.SetPixel(px, py, pixel == keyArgb ? pixel : pixel | 0xFF000000u);
      }
    bitmap.Opaque = false;
    FDc.DrawBitmap(x, y, w, h, bitmap, from, 0xCC0020);
    return;
  }
  // Blending: a constant opacity, and with the source-alpha flag each pixel's premultiplied alpha.
  const uint32_t constant = rop >> 16 & 0xFF;
  const bool perPixel = (rop >> 24 & 1) != 0;
  for (int32_t py = 0; py < bitmap.Height; ++py)
    for (int32_t px = 0; px < bitmap.Width; ++px) {
      uint32_t pixel = bitmap.Pixel(px, py);
      uint32_t a = perPixel ? pixel >> 24 : 255;
      // Divides the premultiplied alpha out again: a channel of 64 at alpha 128 becomes 64 * 255 /
      // 128 = 127. Alpha 0 would divide by zero, and 255 needs no change. The min catches a
      // channel larger than its alpha, which would otherwise spill into the next one.
      if (perPixel && a > 0 && a < 255) {
        const auto un = [a](uint32_t c) { return std::min<uint32_t>(255, c * 255 / a); };
        pixel = un(pixel >> 16 & 0xFF) << 16 | un(pixel >> 8 & 0xFF) << 8 | un(pixel & 0xFF);
      }
      // The two opacities multiply: a pixel alpha of 128 under a constant of 128 gives 64.
      a = a * constant / 255;
      bitmap.SetPixel(px, py, (pixel & 0xFFFFFF) | a << 24);
    }
  bitmap.Opaque = false;
  FDc.DrawBitmap(x, y, w, h, bitmap, from, 0xCC0020);
}

// Handles two records. The one to the device draws at the source's own size as a plain copy; the
// other has four more bytes of fixed part and states its operation at 68 and its destination size
// at 72 and 76.
void TEmfPlayer::Stretch(TBytes r, bool toDevice) {
  if (r.Size() < (toDevice ? 76u : 80u)) return;
  const double x = r.I32(24), y = r.I32(28);
  const int32_t xSrc = r.I32(32), ySrc = r.I32(36), wSrc = r.I32(40), hSrc = r.I32(44);
  const uint32_t usage = r.U32(64);
  std::optional<TBitmap32> source = RecordBitmap(FDc, r, 48, usage);
  if (!source) return;
  // Source rows count from the picture's bottom edge.
  const int64_t top = int64_t(source->Height) - ySrc - hSrc;
  const TRect from{xSrc, int32_t(std::clamp<int64_t>(top, INT32_MIN, INT32_MAX)),
                   int32_t(std::clamp<int64_t>(int64_t(xSrc) + wSrc, INT32_MIN, INT32_MAX)),
                   int32_t(std::clamp<int64_t>(top + hSrc, INT32_MIN, INT32_MAX))};
  if (toDevice) FDc.DrawBitmap(x, y, wSrc, hSrc, *source, from, 0xCC0020);
  else FDc.DrawBitmap(x, y, r.I32(72), r.I32(76), *source, from, r.U32(68));
}

// Gradients: rectangles in bands of blended colour, triangles in the mean of their corners.
void TEmfPlayer::Gradient(TBytes r) {
  const uint32_t vertices = r.U32(24), shapes = r.U32(28), mode = r.U32(32);
  if (vertices > r.Size() / 16 || shapes > r.Size() / 8) return;
  // In mode 2 a shape is three vertex numbers of four bytes, in the other modes two, which name
  // opposite corners of a rectangle. The shapes follow directly after the 16-byte vertices.
  const size_t shapeSize = mode == 2 ? 12 : 8;
  const size_t shapesAt = 36 + size_t(vertices) * 16;
  if (!r.Has(shapesAt, size_t(shapes) * shapeSize)) return;
  struct TVertex {
    double X, Y;
    double Rgb[3];
  };
  const auto vertex = [&](uint32_t i) {
    const size_t at = 36 + size_t(i) * 16;
    // The channels are 16-bit values with the useful byte on top; 0xFF00 / 256 gives 255. The
    // fraction is kept for blending and cut off in colorOf.
    return TVertex{double(r.I32(at)), double(r.I32(at + 4)),
                   {r.U16(at + 8) / 256.0, r.U16(at + 10) / 256.0, r.U16(at + 12) / 256.0}};
  };
  const auto colorOf = [](const double* rgb) {
    const auto c = [](double v) { return uint32_t(std::clamp(v, 0.0, 255.0)); };
    return c(rgb[0]) | c(rgb[1]) << 8 | c(rgb[2]) << 16;
  };
  TMetafileDc::TState& s = FDc.State();
  // The bands are drawn through the context's current pen and brush, so both are copied here and
  // put back after the loop. Without that, later records would draw with the last band's colour
  // and no outline.
  const TPenObject pen = s.Pen;
  const TBrushObject brush = s.Brush;
  s.Pen.Style = 5;
  for (uint32_t i = 0; i < shapes; ++i) {
    const size_t at = shapesAt + size_t(i) * shapeSize;
    const uint32_t a = r.U32(at), b = r.U32(at + 4);
    // A vertex number out of range drops only its own shape. It must not return from the method,
    // or the pen and brush would not be restored.
    if (a >= vertices || b >= vertices) continue;
    const TVertex va = vertex(a), vb = vertex(b);
    if (mode == 2) {
      const uint32_t c = r.U32(at + 8);
      if (c >= vertices) continue;
      const TVertex vc = vertex(c);
      const double mean[3] = {(va.Rgb[0] + vb.Rgb[0] + vc.Rgb[0]) / 3, (va.Rgb[1] + vb.Rgb[1] + vc.Rgb[1]) / 3,
                              (va.Rgb[2] + vb.Rgb[2] + vc.Rgb[2]) / 3};
      s.Brush = TBrushObject{};
      s.Brush.Color = colorOf(mean);
      const TPointF corners[] = {{va.X, va.Y}, {vb.X, vb.Y}, {vc.X, vc.Y}};
      const uint32_t counts[] = {3};
      FDc.PolyPolygon(corners, counts);
      continue;
    }
    // Fewer bands for many rectangles keep the work within the record's own size.
    const int bands = int(std::clamp<uint32_t>(65536 / std::max<uint32_t>(shapes, 1), 1, 64));
    const bool vertical = mode == 1;
    // One rectangle gets the full 64 bands, 4096 rectangles get 65536 / 4096 = 16 each, and more
    // than 65536 would still be given one each.
    for (int band = 0; band < bands; ++band) {
      // A band takes the colour at its middle: the first of 4 bands covers 0 to 0.25 and is
      // coloured for 0.125.
      const double t0 = double(band) / bands, t1 = double(band + 1) / bands, tm = (t0 + t1) / 2;
      const double rgb[3] = {va.Rgb[0] + (vb.Rgb[0] - va.Rgb[0]) * tm, va.Rgb[1] + (vb.Rgb[1] - va.Rgb[1]) * tm,
                             va.Rgb[2] + (vb.Rgb[2] - va.Rgb[2]) * tm};
      s.Brush = TBrushObject{};
      s.Brush.Color = colorOf(rgb);
      if (vertical) {
        // In mode 1 the bands lie one below the other and span the full width; otherwise they
        // stand side by side and span the full height.
        const double y0 = va.Y + (vb.Y - va.Y) * t0, y1 = va.Y + (vb.Y - va.Y) * t1;
        FDc.Rectangle(va.X, y0, vb.X, y1);
      } else {
        const double x0 = va.X + (vb.X - va.X) * t0, x1 = va.X + (vb.X - va.X) * t1;
        FDc.Rectangle(x0, va.Y, x1, vb.Y);
      }
    }
  }
  s.Pen = pen;
  s.Brush = brush;
}

}  // namespace

// Gives the picture's size at 96 pixels to the inch without playing it. Throws TPictureError when
// ReadHeader refuses the data.
TMetafileInfo ReadEnhancedInfo(TBytes data) {
  const THeader h = ReadHeader(data);
  TMetafileInfo info;
  info.Kind = TMetafileKind::Enhanced;
  const TExtent e = ExtentOf(h);
  const auto side = [](double pixels) {
    // A tiny picture still gets one pixel, and a huge one is held at MaxMetafileSide before the
    // conversion to int32_t.
    return int32_t(std::clamp(std::round(pixels), 1.0, double(MaxMetafileSide)));
  };
  // Dividing by the device's resolution gives millimetres, so the size does not depend on the
  // recording device: 50.8 mm come to 192 pixels.
  info.Width = side(e.Width / h.PixelsPerMmX * 96 / 25.4);
  info.Height = side(e.Height / h.PixelsPerMmY * 96 / 25.4);
  return info;
}

// A bad header throws before the device context is made. Damage in a later record does not throw
// but is reported in the result, with the records before it already played.
TMetafilePlayResult PlayEnhanced(ICanvas& canvas, TBytes data, const TRect& dest, ITextMeasurer* measurer) {
  const THeader h = ReadHeader(data);
  const TExtent e = ExtentOf(h);
  TMetafileDc dc(canvas, measurer, dest);
  dc.SetPixelsPerMillimetre(h.PixelsPerMmX, h.PixelsPerMmY);
  TXform device;
  // Scales the extent onto the destination and then shifts its corner there. An extent 200 wide
  // starting at 20, drawn 100 wide at 10, has a factor of 0.5 and a shift of 10 - 20 * 0.5 = 0, so
  // 20 lands on 10.
  device.M11 = dest.Width() / e.Width;
  device.M22 = dest.Height() / e.Height;
  device.Dx = dest.Left - e.Left * device.M11;
  device.Dy = dest.Top - e.Top * device.M22;
  dc.SetDeviceTransform(device);
  // The object table is sized from the header before the first record runs, since the records put
  // and select objects by handle.
  dc.ResizeObjects(std::max<uint32_t>(h.Handles, 1));
  TEmfPlayer player(dc, data.Sub(0, h.Size));
  return player.Play();
}

}  // namespace tessarin::metafile
