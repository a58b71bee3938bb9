// Windows metafiles: the optional placeable header, the metafile header, then records of 16-bit
// words whose parameters mostly stand in reverse order. The picture's rectangle is the viewport:
// the window the records set (or the placeable bounds) is stretched onto it.
#include <algorithm>
#include <cmath>

#include "platform/IPictureDecoder.h"
#include "platform/MetafileDc.h"

namespace tessarin::metafile {

namespace {

constexpr uint32_t PlaceableKey = 0x9AC6CDD7;

struct THeader {
  bool Placeable = false;
  TRect Bounds;        // placeable bounds, logical units
  int32_t Inch = 1440;  // logical units per inch of the placeable header
  size_t Records = 0;   // where the first record starts
  uint32_t Objects = 0;
};

// Throws TPictureError unless a whole header is there, so callers can rely on Records pointing
// just past it.
THeader ReadHeader(TBytes data) {
  THeader h;
  size_t at = 0;
  if (data.U32(0) == PlaceableKey) {
    if (data.Size() < 22 + 18) throw TPictureError("damaged Windows metafile header");
    h.Placeable = true;
    h.Bounds = {data.I16(6), data.I16(8), data.I16(10), data.I16(12)};
    // A zero here keeps the default, since ReadWindowsInfo divides by Inch.
    if (data.U16(14) != 0) h.Inch = data.U16(14);
    at = 22;
  }
  const uint16_t type = data.U16(at), words = data.U16(at + 2);
  // The header gives its own size in words; 9 words are the 18 bytes read here, and a larger
  // header is accepted as long as the data holds it.
  if (!data.Has(at, 18) || (type != 1 && type != 2) || words < 9 || !data.Has(at, size_t(words) * 2))
    throw TPictureError("not a Windows metafile");
  h.Objects = data.U16(at + 10);
  h.Records = at + size_t(words) * 2;
  return h;
}

// HasExt is set only when both extents are nonzero, so that a window with a flat side is not used
// for scaling.
struct TWindow {
  double OrgX = 0, OrgY = 0, ExtX = 0, ExtY = 0;
  bool HasExt = false;
};

// The window the first records set, for a metafile without placeable bounds.
TWindow FirstWindow(TBytes data, size_t at) {
  TWindow w;
  bool hasOrg = false;
  // Looks at no more than 64 records, and stops early at the end record or at a size that does not
  // fit the data. It draws nothing, so the size can be learned without a canvas.
  for (int n = 0; n < 64 && data.Has(at, 6); ++n) {
    const uint32_t words = data.U32(at);
    const uint16_t function = data.U16(at + 4);
    if (words < 3 || words > (data.Size() - at) / 2 || function == 0) break;
    if (function == 0x020B && !hasOrg) w.OrgY = data.I16(at + 6), w.OrgX = data.I16(at + 8), hasOrg = true;
    // An extent with a zero side does not end the search: HasExt stays false and a later record
    // may replace it.
    if (function == 0x020C && !w.HasExt) {
      w.ExtY = data.I16(at + 6), w.ExtX = data.I16(at + 8);
      w.HasExt = w.ExtX != 0 && w.ExtY != 0;
    }
    at += size_t(words) * 2;
  }
  return w;
}

// Walks the records and turns them into calls on FDc, which keeps the drawing state and the object
// table. FRecord is a view of the current record, its size and function words included; the
// accessors below read from it, so Play sets it before calling Record.
class TWmfPlayer {
public:
  TWmfPlayer(TMetafileDc& dc, TBytes data, size_t start) : FDc(dc), FData(data), FStart(start) {}

  TMetafilePlayResult Play() {
    TMetafilePlayResult result;
    // The count starts at one before any record is read and includes the end record, so a metafile
    // with two drawing records and an end record reports 4.
    result.Records = 1;
    size_t at = FStart;
    while (FData.Has(at, 6)) {
      const uint32_t words = FData.U32(at);
      // The size counts its own two words and the function word, hence at least 3; a size of 0
      // would leave the loop standing still. Halving the remaining bytes avoids doubling a 32-bit
      // number taken from the data.
      if (words < 3 || words > (FData.Size() - at) / 2) {
        result.Damaged = true;
        break;
      }
      const uint16_t function = FData.U16(at + 4);
      FRecord = FData.Sub(at, size_t(words) * 2);
      at += size_t(words) * 2;
      ++result.Records;
      if (function == 0) break;
      // An unknown function is counted and passed over; its size is enough to find the next
      // record.
      if (!Record(function)) ++result.Skipped;
    }
    return result;
  }

private:
  // Parameter words, counted from the first after the function number.
  int16_t P(size_t i) const { return FRecord.I16(6 + i * 2); }
  uint16_t U(size_t i) const { return FRecord.U16(6 + i * 2); }
  uint32_t U32(size_t i) const { return FRecord.U32(6 + i * 2); }
  // Cannot wrap below zero, because Play lets no record through with fewer than 3 words.
  size_t Params() const { return (FRecord.Size() - 6) / 2; }
  // The min makes the length zero, not a huge wrapped number, when the record ends before word i.
  TBytes From(size_t i) const { return FRecord.Sub(6 + i * 2, FRecord.Size() - std::min(FRecord.Size(), 6 + i * 2)); }

  bool Record(uint16_t function);
  std::vector<TPointF> Points(size_t first, size_t count) const;
  void Text(bool extended);
  void CreateRegion();
  // Null when there is no such object or it is of another kind; the caller must check, as object
  // indexes come straight from the data.
  const TRegionObject* Region(size_t index) const {
    const TObject* object = FDc.Object(index);
    return object ? std::get_if<TRegionObject>(object) : nullptr;
  }
  const TBrushObject* Brush(size_t index) const {
    const TObject* object = FDc.Object(index);
    return object ? std::get_if<TBrushObject>(object) : nullptr;
  }
  // The cast lets the palette records change the colours of the selected palette in place. Null
  // when none is selected.
  TPaletteObject* SelectedPalette() {
    const TPaletteObject* palette = FDc.Palette();
    return const_cast<TPaletteObject*>(palette);
  }

  TMetafileDc& FDc;
  TBytes FData;
  size_t FStart;
  TBytes FRecord;
};

// Reads x before y, unlike the single-point records. The result is all or nothing: a record too
// short for count points gives an empty list. Testing count alone first keeps count * 2 from
// wrapping.
std::vector<TPointF> TWmfPlayer::Points(size_t first, size_t count) const {
  std::vector<TPointF> points;
  if (count > Params() || first + count * 2 > Params()) return points;
  points.reserve(count);
  for (size_t i = 0; i < count; ++i) points.push_back({double(P(first + 2 * i)), double(P(first + 2 * i + 1))});
  return points;
}

// Returns false only for a function it does not know. A known record with missing words or objects
// draws nothing but still returns true, so it does not add to the skipped count.
bool TWmfPlayer::Record(uint16_t function) {
  TMetafileDc::TState& s = FDc.State();
  switch (function) {
    case 0x0201: s.BkColor = U32(0); break;
    case 0x0102: s.BkMode = P(0); break;
    case 0x0103:
      // The mapping of the picture onto its rectangle stays; only the isotropic mode changes it.
      FDc.SetMapMode(P(0) == 7 ? 7 : 8);
      break;
    case 0x0104: s.Rop2 = P(0); break;
    case 0x0106: s.PolyFillMode = P(0); break;
    case 0x0108: s.CharExtra = P(0); break;
    case 0x0107: s.StretchMode = P(0); break;
    case 0x0209: s.TextColor = U32(0); break;
    case 0x012E: s.TextAlign = U(0); break;
    case 0x020B: FDc.SetWindowOrg(P(1), P(0)); break;
    case 0x020C: FDc.SetWindowExt(P(1), P(0)); break;
    case 0x020F: FDc.SetWindowOrg(s.WindowOrgX + P(1), s.WindowOrgY + P(0)); break;
    case 0x0410: FDc.ScaleWindowExt(P(3), P(2), P(1), P(0)); break;
    // The viewport is the picture's rectangle; the records that would move it are left out.
    case 0x020D: case 0x020E: case 0x0211: case 0x0412: break;
    case 0x0213: FDc.LineTo(P(1), P(0)); break;
    case 0x0214: FDc.MoveTo(P(1), P(0)); break;
    case 0x0415: FDc.ExcludeClipRect(P(3), P(2), P(1), P(0)); break;
    case 0x0416: FDc.IntersectClipRect(P(3), P(2), P(1), P(0)); break;
    case 0x0220: FDc.OffsetClip(P(1), P(0)); break;
    // Words 7 down to 4 are the bounding box, left, top, right and bottom; words 3 down to 0 are
    // the start and end points that cut the ellipse.
    case 0x0817: case 0x081A: case 0x0830: {
      const TArcKind kind = function == 0x0817 ? TArcKind::Arc : function == 0x081A ? TArcKind::Pie : TArcKind::Chord;
      FDc.ArcShape(kind, P(7), P(6), P(5), P(4), P(3), P(2), P(1), P(0));
      break;
    }
    case 0x0418: FDc.Ellipse(P(3), P(2), P(1), P(0)); break;
    case 0x041B: FDc.Rectangle(P(3), P(2), P(1), P(0)); break;
    case 0x061C: FDc.RoundRect(P(5), P(4), P(3), P(2), P(1), P(0)); break;
    // The raster operation fills words 0 and 1, so the rectangle starts at word 2, height first.
    case 0x061D: FDc.PatBlt(P(5), P(4), P(3), P(2), U32(0)); break;
    case 0x001E: FDc.SaveDc(); break;
    case 0x0127: FDc.RestoreDc(P(0)); break;
    case 0x041F: FDc.SetPixel(P(3), P(2), U32(0)); break;
    case 0x0521: Text(false); break;
    case 0x0A32: Text(true); break;
    case 0x0324: case 0x0325: {
      const std::vector<TPointF> points = Points(1, U(0));
      // Points gives nothing for a short record, so a differing size means the record is damaged
      // and is not drawn.
      if (points.size() != U(0)) break;
      if (function == 0x0325) {
        FDc.Polyline(points);
      } else {
        const uint32_t counts[] = {uint32_t(points.size())};
        FDc.PolyPolygon(points, counts);
      }
      break;
    }
    // One word for the number of polygons, one count for each, then all the points together.
    // Polygons of 3 and 4 points put the first point at word 3 and need 3 + 14 = 17 words.
    case 0x0538: {
      const size_t polys = U(0);
      // Checked before the vector is made and the counts are read.
      if (polys + 1 > Params()) break;
      std::vector<uint32_t> counts(polys);
      size_t total = 0;
      for (size_t i = 0; i < polys; ++i) total += counts[i] = U(1 + i);
      const std::vector<TPointF> points = Points(1 + polys, total);
      if (points.size() == total) FDc.PolyPolygon(points, counts);
      break;
    }
    case 0x0228: {
      const TRegionObject* region = Region(U(0));
      const TBrushObject* brush = Brush(U(1));
      if (region && brush) FDc.FillRects(region->Rects, false, *brush);
      break;
    }
    case 0x0429: {
      const TRegionObject* region = Region(U(0));
      const TBrushObject* brush = Brush(U(1));
      if (region && brush) FDc.FrameRects(region->Rects, false, *brush, P(3), P(2));
      break;
    }
    case 0x012A: if (const TRegionObject* region = Region(U(0))) FDc.InvertRects(region->Rects, false); break;
    case 0x012B: if (const TRegionObject* region = Region(U(0))) FDc.FillRects(region->Rects, false, s.Brush); break;
    // Unlike the fill records, an index that names no region is still acted on, with an empty list
    // of rectangles.
    case 0x012C: {
      const TRegionObject* region = Region(U(0));
      FDc.SelectClipRects(region ? std::span<const TRect>(region->Rects) : std::span<const TRect>(), false, 5);
      break;
    }
    case 0x012D: case 0x0234: FDc.SelectObject(U(0)); break;
    case 0x01F0: FDc.DeleteObject(U(0)); break;
    // Each entry takes two words after the first two, so 3 colours need 8 words. The mask keeps
    // the three colour bytes and drops the fourth.
    case 0x00F7: {
      const size_t count = U(1);
      if (count * 2 + 2 > Params()) break;
      TPaletteObject palette;
      for (size_t i = 0; i < count; ++i) palette.Colors.push_back(U32(2 + 2 * i) & 0xFFFFFF);
      FDc.AddObject(std::move(palette));
      break;
    }
    case 0x0037: case 0x0436: {
      TPaletteObject* palette = SelectedPalette();
      const size_t start = U(0), count = U(1);
      if (!palette || count * 2 + 2 > Params()) break;
      // Entries past the palette's end are ignored: with 16 colours, a start of 14 and a count of
      // 4, only the first two are stored.
      for (size_t i = 0; i < count && start + i < palette->Colors.size(); ++i)
        palette->Colors[start + i] = U32(2 + 2 * i) & 0xFFFFFF;
      break;
    }
    case 0x0139:
      // Growth is capped at 1024 colours, and the new entries are black.
      if (TPaletteObject* palette = SelectedPalette()) palette->Colors.resize(std::min<size_t>(U(0), 1024), 0);
      break;
    case 0x02FA: {
      TPenObject pen;
      pen.Style = U(0);
      // The width is stored as a point; its second half, word 2, is not read, so the colour starts
      // at word 3.
      pen.Width = std::abs(P(1));
      pen.Color = U32(3);
      FDc.AddObject(pen);
      break;
    }
    case 0x02FC: {
      TBrushObject brush;
      brush.Style = U(0);
      brush.Color = U32(1);
      brush.Hatch = U(3);
      FDc.AddObject(std::move(brush));
      break;
    }
    case 0x02FB: {
      TFontObject font;
      font.Height = P(0);
      font.Width = P(1);
      font.Escapement = P(2);
      font.Orientation = P(3);
      font.Weight = P(4);
      const size_t b = 6 + 10;  // the byte fields after the five words
      font.Italic = FRecord.U8(b) != 0;
      font.Underline = FRecord.U8(b + 1) != 0;
      font.StrikeOut = FRecord.U8(b + 2) != 0;
      font.CharSet = FRecord.U8(b + 3);
      for (size_t i = 0; i < 32; ++i) {
        // The name begins 8 bytes into the byte fields and ends at a zero or after 32 bytes. A
        // byte from 0x80 up becomes two bytes of UTF-8: 0xE9 is stored as 0xC3 0xA9.
        const uint8_t ch = FRecord.U8(b + 8 + i);
        if (ch == 0) break;
        // Face names are ASCII in practice; other bytes are read as Latin-1.
        if (ch < 0x80) font.FaceName += char(ch);
        else font.FaceName += char(0xC0 | ch >> 6), font.FaceName += char(0x80 | (ch & 0x3F));
      }
      FDc.AddObject(std::move(font));
      break;
    }
    case 0x0142: {
      TBrushObject brush;
      brush.Style = 5;
      // A pattern that cannot be decoded becomes a grey brush, so that an object is still added.
      // Metafile objects are numbered by the slot they take, and a missing one would shift the
      // indexes of those after it.
      if (std::optional<TBitmap32> pattern = DecodePackedDib(From(2), U(1), FDc.Palette()))
        brush.Pattern = std::make_shared<const TBitmap32>(std::move(*pattern));
      else
        brush.Style = 0, brush.Color = 0x808080;
      FDc.AddObject(std::move(brush));
      break;
    }
    case 0x01F9: {
      // An old device-dependent pattern keeps its slot as a grey brush.
      TBrushObject brush;
      brush.Color = 0x808080;
      FDc.AddObject(std::move(brush));
      break;
    }
    case 0x06FF: CreateRegion(); break;
    case 0x0940: {
      // Twelve words in all, 3 of header and 9 of parameters, mean that no bitmap follows. This
      // form has one more word before the height, so the destination sits one word later than in
      // the form with a bitmap.
      if (FRecord.Size() / 2 == 9 + 3) {
        FDc.PatBlt(P(8), P(7), P(6), P(5), U32(0));
        break;
      }
      std::optional<TBitmap32> dib = DecodePackedDib(From(8), 0, FDc.Palette());
      // The source rectangle takes the destination's width and height, so nothing is stretched.
      if (dib) FDc.DrawBitmap(P(7), P(6), P(5), P(4), *dib, {P(3), P(2), P(3) + P(5), P(2) + P(4)}, U32(0));
      break;
    }
    case 0x0B41: {
      if (FRecord.Size() / 2 == 11 + 3) {
        FDc.PatBlt(P(9), P(8), P(7), P(6), U32(0));
        break;
      }
      std::optional<TBitmap32> dib = DecodePackedDib(From(10), 0, FDc.Palette());
      // Here the source has a size of its own, in words 3 and 2, and the bitmap is stretched from
      // it to the destination.
      if (dib) FDc.DrawBitmap(P(9), P(8), P(7), P(6), *dib, {P(5), P(4), P(5) + P(3), P(4) + P(2)}, U32(0));
      break;
    }
    case 0x0F43: {
      std::optional<TBitmap32> dib = DecodePackedDib(From(11), U(2), FDc.Palette());
      if (!dib) break;
      // Source rows count from the picture's bottom edge.
      const int32_t top = dib->Height - P(5) - P(3);
      // With a picture 100 rows high, a source start of 10 and 30 rows, top is 100 - 10 - 30 = 60,
      // so rows 60 to 89 are drawn.
      FDc.DrawBitmap(P(10), P(9), P(8), P(7), *dib, {P(6), top, P(6) + P(4), top + P(3)}, U32(0));
      break;
    }
    case 0x0D33: {
      std::optional<TBitmap32> dib = DecodePackedDib(From(9), U(0), FDc.Palette());
      if (!dib) break;
      const int32_t top = dib->Height - P(3) - P(5);
      // This record carries no raster operation, so a fixed one is passed. The size in words 6 and
      // 5 serves both source and destination.
      FDc.DrawBitmap(P(8), P(7), P(6), P(5), *dib, {P(4), top, P(4) + P(6), top + P(5)}, 0xCC0020);
      break;
    }
    // Records that change nothing drawn here: font mapping, relative coordinates,
    // justification, realising a palette, printer escapes.
    case 0x0105: case 0x0231: case 0x020A: case 0x0035: case 0x0626: break;
    default: return false;
  }
  return true;
}

// Handles both text records, whose layouts differ: the plain one puts the position after the
// string, the extended one before it.
void TWmfPlayer::Text(bool extended) {
  constexpr uint16_t Opaque = 2, Clipped = 4;
  size_t at;  // parameter index of the string
  size_t length;
  double x, y;
  uint16_t options = 0;
  std::optional<std::array<double, 4>> rect;
  if (!extended) {
    length = U(0);
    at = 1;
    // The string is padded to whole words: 5 bytes take 3, which puts y at word 4 and x at word 5.
    const size_t words = (length + 1) / 2;
    if (at + words + 2 > Params()) return;
    y = P(at + words);
    x = P(at + words + 1);
  } else {
    y = P(0);
    x = P(1);
    length = U(2);
    options = U(3);
    at = 4;
    // The rectangle is in the record only when one of these options is set; it then moves the
    // string from word 4 to word 8.
    if (options & (Opaque | Clipped)) {
      if (Params() < 8) return;
      rect = std::array<double, 4>{double(P(4)), double(P(5)), double(P(6)), double(P(7))};
      at = 8;
    }
  }
  const TBytes bytes = FRecord.Sub(6 + at * 2, length);
  if (bytes.Size() != length) return;
  const std::string text(reinterpret_cast<const char*>(bytes.Data()), length);
  std::vector<int32_t> dx;
  // The spacing is optional, one word for each byte of the string. A string of 5 bytes at word 8
  // has its spacing from word 11 and needs 16 words; with fewer, dx stays empty and the text is
  // still drawn.
  const size_t dxAt = at + (length + 1) / 2;
  if (extended && dxAt + length <= Params()) {
    dx.resize(length);
    for (size_t i = 0; i < length; ++i) dx[i] = P(dxAt + i);
  }
  FDc.TextOut(x, y, {}, text, dx, options & (Opaque | Clipped), rect);
}

// A region of scans, each a band from top to bottom holding pairs of left and right edges.
void TWmfPlayer::CreateRegion() {
  TRegionObject region;
  const size_t scans = U(5);
  size_t at = 11;
  for (size_t scan = 0; scan < scans && at + 3 <= Params(); ++scan) {
    // A scan is its count of edges, top, bottom, the edges and one closing word, count + 4 words
    // in all. With 4 edges 10, 20, 30, 40 it takes 8 words and gives two rectangles, 10 to 20 and
    // 30 to 40.
    const size_t count = U(at);
    const int32_t top = P(at + 1), bottom = P(at + 2);
    if (at + 3 + count + 1 > Params()) break;
    for (size_t i = 0; i + 1 < count; i += 2) region.Rects.push_back({P(at + 3 + i), top, P(at + 4 + i), bottom});
    at += count + 4;
  }
  // Added even when the scans broke off early, with the rectangles read so far, so that the region
  // still becomes an object.
  FDc.AddObject(std::move(region));
}

}  // namespace

// Gives the size in pixels at 96 to the inch: bounds 2880 units wide with 1440 units to the inch
// make 192 pixels.
TMetafileInfo ReadWindowsInfo(TBytes data) {
  const THeader h = ReadHeader(data);
  TMetafileInfo info;
  info.Kind = TMetafileKind::Windows;
  double w, ht;
  if (h.Placeable) {
    w = double(h.Bounds.Right - h.Bounds.Left) * 96 / h.Inch;
    ht = double(h.Bounds.Bottom - h.Bounds.Top) * 96 / h.Inch;
  } else {
    // Without bounds the window has no physical size; its units are taken as pixels.
    const TWindow window = FirstWindow(data, h.Records);
    w = window.ExtX, ht = window.ExtY;
  }
  // Bounds and extents may run backwards, hence the absolute value; a window that was never found
  // has extent 0 and comes out as 1 pixel.
  info.Width = int32_t(std::clamp(std::round(std::abs(w)), 1.0, double(MaxMetafileSide)));
  info.Height = int32_t(std::clamp(std::round(std::abs(ht)), 1.0, double(MaxMetafileSide)));
  return info;
}

TMetafilePlayResult PlayWindows(ICanvas& canvas, TBytes data, const TRect& dest, ITextMeasurer* measurer) {
  const THeader h = ReadHeader(data);
  TMetafileDc dc(canvas, measurer, dest);
  // Sized from the header before playing, since the records refer to objects by index.
  dc.ResizeObjects(h.Objects);
  dc.SetMapMode(8);
  dc.SetViewportOrg(dest.Left, dest.Top);
  dc.SetViewportExt(dest.Width(), dest.Height());
  // Bounds without width or height cannot be scaled from, so they are passed over for the window
  // in the records.
  if (h.Placeable && h.Bounds.Right != h.Bounds.Left && h.Bounds.Bottom != h.Bounds.Top) {
    dc.SetWindowOrg(h.Bounds.Left, h.Bounds.Top);
    dc.SetWindowExt(h.Bounds.Right - h.Bounds.Left, h.Bounds.Bottom - h.Bounds.Top);
  } else {
    const TWindow window = FirstWindow(data, h.Records);
    dc.SetWindowOrg(window.OrgX, window.OrgY);
    // With no usable extent the window gets the size of the destination, which makes one logical
    // unit one pixel.
    if (window.HasExt) dc.SetWindowExt(window.ExtX, window.ExtY);
    else dc.SetWindowExt(dest.Width(), dest.Height());
  }
  TWmfPlayer player(dc, data, h.Records);
  return player.Play();
}

}  // namespace tessarin::metafile
