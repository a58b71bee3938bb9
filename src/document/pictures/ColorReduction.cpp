/*
 * Converts 32-bit pictures to bitmaps of 24, 8, 4 or 1 bits a pixel and writes those as BMP or
 * PNG. An exact reduction builds a palette from the colours present and gives up beyond 256; a
 * lossy one chooses 2 to 256 entries and maps each pixel to a near one. The lossy path counts
 * colours for small palettes and otherwise combines an octree, a cached lookup and a ditherer.
 * Both reductions first bring their input to 24 bits in place, so the caller's bitmap changes even
 * if no palette results. Between steps a colour is a 0xRRGGBB value.
 */
#include "document/pictures/ColorReduction.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "platform/IPictureDecoder.h"

namespace tessarin {

namespace {

bool TheNoFourBitPalette = false;

// Serves as the backdrop of blended pixels, as the second entry of two-colour palettes and as the
// value that replaces a transparent colour.
constexpr uint32_t WhitePixel = 0xFFFFFF;

uint8_t RedOf(uint32_t value) { return uint8_t(value >> 16); }
uint8_t GreenOf(uint32_t value) { return uint8_t(value >> 8); }
uint8_t BlueOf(uint32_t value) { return uint8_t(value); }

// Throws unless the rows and the buffer are large enough for the stated size, because the pixel
// loops that follow do no checks of their own.
void CheckReducedBitmap(const TBitmap32& bitmap) {
  if (bitmap.Empty() || bitmap.Stride < bitmap.Width * 4 ||
      bitmap.Pixels.size() < size_t(bitmap.Stride) * size_t(bitmap.Height))
    throw TPictureError("no picture to reduce");
}

// Drops the alpha byte by laying the pixel over white. With opaque set, the alpha byte is ignored
// whatever it holds.
uint32_t PixelOnWhite(uint32_t argb, bool opaque) {
  if (opaque) return argb & 0xFFFFFF;
  const uint32_t a = argb >> 24;
  if (a == 0xFF) return argb & 0xFFFFFF;
  // The 127 rounds to nearest. Black at alpha 128 gives (0 + 255 * 127 + 127) / 255 = 127, and the
  // result cannot pass 255, so no channel spills into its neighbour when they are joined.
  auto blend = [a](uint32_t c) { return (c * a + 255 * (255 - a) + 127) / 255; };
  return blend(argb >> 16 & 0xFF) << 16 | blend(argb >> 8 & 0xFF) << 8 | blend(argb & 0xFF);
}

// The bytes of a 24-bit pixel lie blue, green, red, the reverse of how the value reads.
uint32_t ReadDibPixel(const uint8_t* p) { return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }
void WriteDibPixel(uint8_t* p, uint32_t value) {
  p[0] = BlueOf(value);
  p[1] = GreenOf(value);
  p[2] = RedOf(value);
}

// Sum of the three channel differences, from 0 for equal colours to 765 between black and white.
int32_t ColorDistance(uint32_t a, uint32_t b) {
  return std::abs(int32_t(RedOf(a)) - RedOf(b)) + std::abs(int32_t(GreenOf(a)) - GreenOf(b)) +
         std::abs(int32_t(BlueOf(a)) - BlueOf(b));
}

// PNG numbers go high byte first: 258 becomes 0, 0, 1, 2. The BMP writers below go low byte first:
// 2, 1, 0, 0.
void PutPng32(std::vector<uint8_t>& out, uint32_t v) {
  for (int32_t shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}
void PutBmp16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void PutBmp32(std::vector<uint8_t>& out, uint32_t v) {
  PutBmp16(out, v & 0xFFFF);
  PutBmp16(out, v >> 16);
}

// Appends length, type, data and checksum. The type must have at least four characters, as exactly
// four are copied.
void PngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutPng32(out, uint32_t(data.size()));
  // The length field counts the data alone, while the checksum covers type and data but not the
  // length, so its start is taken after the length is written.
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(crc32(0, nullptr, 0), out.data() + start, uInt(out.size() - start));
  PutPng32(out, uint32_t(crc));
}

}  // namespace

// Rounds a row up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, which take 4 units or
// 16 bytes. The 64-bit product keeps wide rows from overflowing.
int32_t TDibBitmap::RowBytesFor(int32_t width, int32_t bitCount) {
  const int64_t bits = int64_t(width) * bitCount;
  return int32_t(((bits + 31) / 32) * 4);
}

// An index past the end of a short palette reads as black instead of running off the table.
uint32_t TDibBitmap::PixelValue(int32_t x, int32_t y) const {
  if (BitCount == 24) return ReadDibPixel(Row(y) + size_t(x) * 3);
  const int32_t index = PixelIndex(x, y);
  return size_t(index) < Palette.size() ? Palette[size_t(index)] : 0;
}

int32_t TDibBitmap::PixelIndex(int32_t x, int32_t y) const {
  const uint8_t* row = Row(y);
  switch (BitCount) {
    // The leftmost pixel sits in the highest bit: x = 10 is in byte 1, shifted down by 5. With 4
    // bits a pixel the even column likewise takes the high half.
    case 1: return row[x / 8] >> (7 - x % 8) & 1;
    case 4: return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
    case 8: return row[x];
    default: return 0;
  }
}

TDibBitmap TDibBitmap::Make24(int32_t width, int32_t height) {
  TDibBitmap dib;
  dib.Width = width;
  dib.Height = height;
  dib.BitCount = 24;
  dib.Bits.assign(size_t(dib.RowBytes()) * size_t(height), 0);
  return dib;
}

// Expands palette pixels to full colours; a 24-bit bitmap returns untouched.
void TDibBitmap::SetTo24Bits() {
  if (BitCount == 24) return;
  TDibBitmap full = Make24(Width, Height);
  for (int32_t y = 0; y < Height; ++y)
    for (int32_t x = 0; x < Width; ++x) WriteDibPixel(full.Row(y) + size_t(x) * 3, PixelValue(x, y));
  // Depth, palette and bits change only now, since PixelValue needs the old ones to decode each
  // pixel in the loop.
  BitCount = 24;
  Palette.clear();
  Bits = std::move(full.Bits);
}

// Transparency is lost here: each pixel is blended on white, unless the bitmap is marked opaque
// and its alpha is ignored.
TDibBitmap DibFromBitmap32(const TBitmap32& bitmap) {
  CheckReducedBitmap(bitmap);
  TDibBitmap dib = TDibBitmap::Make24(bitmap.Width, bitmap.Height);
  for (int32_t y = 0; y < bitmap.Height; ++y) {
    uint8_t* row = dib.Row(y);
    for (int32_t x = 0; x < bitmap.Width; ++x) WriteDibPixel(row + size_t(x) * 3, PixelOnWhite(bitmap.Pixel(x, y), bitmap.Opaque));
  }
  return dib;
}

TBitmap32 DibToBitmap32(const TDibBitmap& dib) {
  TBitmap32 bitmap = TBitmap32::Make(dib.Width, dib.Height);
  bitmap.Opaque = true;
  for (int32_t y = 0; y < dib.Height; ++y)
    for (int32_t x = 0; x < dib.Width; ++x) bitmap.SetPixel(x, y, 0xFF000000u | dib.PixelValue(x, y));
  return bitmap;
}

std::vector<uint8_t> DibToBmpFile(const TDibBitmap& dib) {
  // A table entry takes 4 bytes, so the table has 8, 64 or 1024 bytes for 1, 4 or 8 bits; 24-bit
  // pixels carry their own colour and need none.
  const uint32_t tableBytes = dib.BitCount == 24 ? 0 : 4u << dib.BitCount;
  const uint32_t rowBytes = uint32_t(dib.RowBytes());
  const uint32_t imageSize = uint32_t(dib.Height) * rowBytes;
  std::vector<uint8_t> out;
  out.reserve(54 + tableBytes + imageSize);
  out.push_back('B');
  out.push_back('M');
  // The file header of 14 bytes and the info header of 40 make 54; the pixels start after them and
  // the table.
  PutBmp32(out, 54 + tableBytes + imageSize);
  PutBmp32(out, 0);
  PutBmp32(out, 54 + tableBytes);
  PutBmp32(out, 40);
  PutBmp32(out, uint32_t(dib.Width));
  PutBmp32(out, uint32_t(dib.Height));
  PutBmp16(out, 1);
  PutBmp16(out, uint32_t(dib.BitCount));
  PutBmp32(out, 0);
  PutBmp32(out, imageSize);
  // Resolution and colour counts stay zero; a zero count means a full table for this depth, which
  // is why the loop below pads a short palette with black.
  for (int32_t i = 0; i < 4; ++i) PutBmp32(out, 0);
  if (tableBytes != 0) {
    const size_t entries = size_t(1) << dib.BitCount;
    for (size_t i = 0; i < entries; ++i) {
      const uint32_t c = i < dib.Palette.size() ? dib.Palette[i] : 0;
      out.push_back(BlueOf(c));
      out.push_back(GreenOf(c));
      out.push_back(RedOf(c));
      out.push_back(0);
    }
  }
  // A positive height in a BMP header means that the bottom row comes first, so rows go out in
  // reverse.
  for (int32_t y = dib.Height - 1; y >= 0; --y) out.insert(out.end(), dib.Row(y), dib.Row(y) + rowBytes);
  return out;
}

bool NoFourBitPalette() { return TheNoFourBitPalette; }
void SetNoFourBitPalette(bool on) { TheNoFourBitPalette = on; }

// Adds to the colours already in the list, without duplicates. The limit is tested after whole
// rows, so the list can end well above 256; callers should test for more than 256 and not for 257.
void CollectBitmapColors(const TDibBitmap& bitmap, std::vector<uint32_t>& colors) {
  std::unordered_set<uint32_t> seen(colors.begin(), colors.end());
  for (int32_t y = bitmap.Height - 1; y >= 0; --y) {
    for (int32_t x = bitmap.Width - 1; x >= 0; --x) {
      const uint32_t value = bitmap.PixelValue(x, y);
      if (seen.insert(value).second) colors.push_back(value);
    }
    if (colors.size() > 256) break;
  }
  // White must be in the palette of a transparent bitmap even if no pixel has it, because
  // ReduceBitmapToPalette turns the transparent pixels white.
  if (bitmap.Transparent && !seen.count(WhitePixel)) colors.push_back(WhitePixel);
}

// Replaces the bitmap with a 1, 4 or 8-bit one and returns true, or returns false with the bitmap
// left at 24 bits when it has more than 256 colours.
bool ReduceBitmapToPalette(TDibBitmap& bitmap) {
  bitmap.SetTo24Bits();
  std::vector<uint32_t> colors;
  CollectBitmapColors(bitmap, colors);
  if (colors.size() > 256) return false;
  // One or two colours still get a 1-bit palette; only the counts that would give 4 bits are
  // raised to 17.
  if (NoFourBitPalette() && colors.size() >= 3 && colors.size() <= 16) {
    // Filler entries no pixel uses, only to push the palette past 16.
    for (uint32_t v = 0; colors.size() < 17; ++v)
      if (std::find(colors.begin(), colors.end(), v) == colors.end()) colors.push_back(v);
  }
  // Index lookup below is a binary search, so the order matters. Fillers are sorted in with the
  // rest and may stand between used entries.
  std::sort(colors.begin(), colors.end());
  // 2 colours give 1 bit, 3 to 16 give 4, and 17 or more give 8. A bitmap without pixels also gets
  // 8.
  const int32_t bits = colors.empty() ? 8 : colors.size() <= 2 ? 1 : colors.size() <= 16 ? 4 : 8;

  const bool transparent = bitmap.Transparent;
  const uint32_t transparentValue = ColorToDibPixel(bitmap.TransparentColor);
  TDibBitmap reduced;
  reduced.Width = bitmap.Width;
  reduced.Height = bitmap.Height;
  reduced.BitCount = bits;
  reduced.Bits.assign(size_t(reduced.RowBytes()) * size_t(reduced.Height), 0);
  // The palette has its full size for the depth, with black behind the collected colours.
  reduced.Palette.assign(size_t(1) << bits, 0);
  std::copy(colors.begin(), colors.end(), reduced.Palette.begin());
  for (int32_t y = 0; y < bitmap.Height; ++y) {
    const uint8_t* source = bitmap.Row(y);
    uint8_t* target = reduced.Row(y);
    for (int32_t x = 0; x < bitmap.Width; ++x) {
      uint32_t value = ReadDibPixel(source + size_t(x) * 3);
      if (transparent && value == transparentValue) value = WhitePixel;
      // The search finds an exact match: each pixel value was collected above, and white was added
      // for transparent bitmaps.
      const uint8_t index = uint8_t(std::lower_bound(colors.begin(), colors.end(), value) - colors.begin());
      switch (bits) {
        // The bits are ORed in, which relies on the target having been zeroed.
        case 1: target[x / 8] |= uint8_t(index << (7 - x % 8)); break;
        case 4: target[x / 2] |= uint8_t(x % 2 == 0 ? index << 4 : index); break;
        default: target[x] = index; break;
      }
    }
  }
  reduced.Transparent = transparent;
  // The transparent places are white now.
  reduced.TransparentColor = transparent ? WhitePixel : 0;
  bitmap = std::move(reduced);
  return true;
}

namespace {

TDibBitmap MakeIndexedDib(int32_t width, int32_t height, std::vector<uint32_t> palette) {
  TDibBitmap result;
  result.Width = width;
  result.Height = height;
  result.BitCount = 8;
  result.Palette = std::move(palette);
  result.Bits.assign(size_t(result.RowBytes()) * size_t(height), 0);
  return result;
}

struct TCountedColor {
  uint32_t Value;
  uint32_t Count;
};

// The colours of the picture by frequency, or nothing when one blue value has more than 256
// colours (the octree is the better judge of such a picture).
bool CountDistinctColors(const TDibBitmap& bitmap, std::vector<TCountedColor>& counted) {
  // One bucket for each blue value, each sorted by colour, keeps the searches and insertions
  // short.
  std::vector<std::vector<TCountedColor>> buckets(256);
  for (int32_t y = bitmap.Height - 1; y >= 0; --y) {
    const uint8_t* row = bitmap.Row(y);
    for (int32_t x = bitmap.Width - 1; x >= 0; --x) {
      const uint32_t value = ReadDibPixel(row + size_t(x) * 3);
      std::vector<TCountedColor>& bucket = buckets[BlueOf(value)];
      auto at = std::lower_bound(bucket.begin(), bucket.end(), value,
                                 [](const TCountedColor& c, uint32_t v) { return c.Value < v; });
      if (at != bucket.end() && at->Value == value) {
        ++at->Count;
        continue;
      }
      // Stops at the 257th colour of one blue value; counted is then left as it came.
      if (bucket.size() >= 256) return false;
      bucket.insert(at, {value, 1});
    }
  }
  counted.clear();
  // This order settles ties, as the sort is stable: among equally frequent colours those with blue
  // 0 come first, then blue 255 down to 1.
  counted.insert(counted.end(), buckets[0].begin(), buckets[0].end());
  for (int32_t b = 255; b >= 1; --b) counted.insert(counted.end(), buckets[size_t(b)].begin(), buckets[size_t(b)].end());
  std::stable_sort(counted.begin(), counted.end(),
                   [](const TCountedColor& a, const TCountedColor& b) { return a.Count > b.Count; });
  return true;
}

void ReportQuantizedRow(const TQuantizeProgress& progress, int32_t done, int32_t rows) {
  if (progress) progress(done, rows);
}

}  // namespace

// The palette gets 2 << n entries, from 2 for n = 0 to 256 for n = 7, and n is clamped to that
// range. Below 4 the most frequent colours form the palette, without dithering; from 4 on, or when
// counting gives up, the octree takes over.
TDibBitmap QuantizeBitmap(TDibBitmap& bitmap, int32_t n, const TQuantizeProgress& progress) {
  n = std::clamp(n, 0, 7);
  bitmap.SetTo24Bits();
  if (n >= 4) return OctreeQuantizeBitmap(bitmap, n, progress);
  const size_t paletteSize = size_t(2) << n;
  std::vector<TCountedColor> counted;
  if (!CountDistinctColors(bitmap, counted)) return OctreeQuantizeBitmap(bitmap, n, progress);
  std::vector<uint32_t> palette;
  if (n == 0) {
    // Plain black and white: a pixel goes to white once its channels add up to 383 or more, since
    // the distances are then 383 to black and 382 to white.
    palette = {0, WhitePixel};
  } else {
    for (size_t i = 0; i < counted.size() && i < paletteSize; ++i) palette.push_back(counted[i].Value);
  }
  // A picture of fewer colours than asked for gets only its own: nothing maps to the rest.
  const size_t used = std::max<size_t>(palette.size(), 1);
  // Padding comes after used is fixed, so the black filler is not a candidate. With no colours at
  // all, used is 1 and the palette still has an entry to read.
  palette.resize(paletteSize, 0);
  TDibBitmap result = MakeIndexedDib(bitmap.Width, bitmap.Height, palette);
  for (int32_t y = 0; y < bitmap.Height; ++y) {
    const uint8_t* source = bitmap.Row(y);
    uint8_t* target = result.Row(y);
    for (int32_t x = 0; x < bitmap.Width; ++x) {
      const uint32_t value = ReadDibPixel(source + size_t(x) * 3);
      // The search runs from the last entry down and moves only on a smaller distance, so a tie
      // goes to the later, no more frequent colour.
      size_t best = used - 1;
      int32_t bestDistance = ColorDistance(value, palette[best]);
      for (size_t i = used - 1; i-- > 0;) {
        const int32_t d = ColorDistance(value, palette[i]);
        if (d < bestDistance) {
          bestDistance = d;
          best = i;
        }
      }
      target[x] = uint8_t(best);
    }
    ReportQuantizedRow(progress, y + 1, bitmap.Height);
  }
  return result;
}

// Two passes over the pixels: the first builds the palette, the second maps to it. Entries the
// octree does not fill stay black and can be chosen like the others.
TDibBitmap OctreeQuantizeBitmap(TDibBitmap& bitmap, int32_t n, const TQuantizeProgress& progress) {
  n = std::clamp(n, 0, 7);
  bitmap.SetTo24Bits();
  const size_t paletteSize = size_t(2) << n;
  std::vector<uint32_t> palette(paletteSize, 0);
  if (n == 0) {
    palette[1] = WhitePixel;
  } else {
    TColorQuantizer quantizer{int32_t(paletteSize)};
    quantizer.AddPixels(bitmap);
    quantizer.FillPalette(palette);
  }
  TDibBitmap result = MakeIndexedDib(bitmap.Width, bitmap.Height, palette);
  TColorLookup lookup(palette);
  // Dithering starts at n = 5, that is at 64 entries.
  TDitherer ditherer(bitmap.Width, n < 5, lookup);
  for (int32_t y = 0; y < bitmap.Height; ++y) {
    const uint8_t* source = bitmap.Row(y);
    uint8_t* target = result.Row(y);
    // The ditherer decides which column is next and alternates direction by row, so the loop ends
    // on either side: below 0 or at the width.
    for (int32_t x = ditherer.Column(); x >= 0 && x < bitmap.Width; x = ditherer.Column()) {
      const uint8_t* p = source + size_t(x) * 3;
      target[x] = uint8_t(ditherer.MapPixel(p[2], p[1], p[0]));
    }
    ditherer.EndRow();
    ReportQuantizedRow(progress, y + 1, bitmap.Height);
  }
  return result;
}

// A leaf stands for one palette colour and holds the count and channel sums of its pixels. Next
// chains the inner nodes of one level that can still be merged.
struct TColorQuantizer::TOctreeNode {
  bool Leaf = false;
  uint32_t PixelCount = 0;
  uint64_t RedSum = 0;
  uint64_t GreenSum = 0;
  uint64_t BlueSum = 0;
  TOctreeNode* Next = nullptr;
  std::array<std::unique_ptr<TOctreeNode>, 8> Children;
};

TColorQuantizer::TColorQuantizer(int32_t maxColors) : FMaxColors(std::max(maxColors, 1)) {}
TColorQuantizer::~TColorQuantizer() = default;

// Level 8 uses up all eight bits of a channel, so its nodes are leaves. Others go to the head of
// their level's list, and the newest is merged first.
TColorQuantizer::TOctreeNode* TColorQuantizer::MakeNode(int32_t level) {
  auto* node = new TOctreeNode;
  if (level == 8) {
    node->Leaf = true;
    ++FLeafCount;
  } else {
    node->Next = FReducible[size_t(level)];
    FReducible[size_t(level)] = node;
  }
  return node;
}

// Walks down one bit of each channel per level, highest first, until a leaf; after merging that
// may come before level 8. Red 128, green 0, blue 255 takes child 5 at the root.
void TColorQuantizer::AddColor(uint8_t r, uint8_t g, uint8_t b) {
  if (!FRoot) FRoot.reset(MakeNode(0));
  TOctreeNode* node = FRoot.get();
  for (int32_t level = 0; !node->Leaf; ++level) {
    const int32_t shift = 7 - level;
    const size_t index = size_t((r >> shift & 1) << 2 | (g >> shift & 1) << 1 | (b >> shift & 1));
    if (!node->Children[index]) node->Children[index].reset(MakeNode(level + 1));
    node = node->Children[index].get();
  }
  ++node->PixelCount;
  node->RedSum += r;
  node->GreenSum += g;
  node->BlueSum += b;
  while (FLeafCount > FMaxColors) ReduceTree();
}

void TColorQuantizer::AddPixels(const TDibBitmap& bitmap) {
  for (int32_t y = bitmap.Height - 1; y >= 0; --y)
    for (int32_t x = 0; x < bitmap.Width; ++x) {
      const uint32_t value = bitmap.PixelValue(x, y);
      AddColor(RedOf(value), GreenOf(value), BlueOf(value));
    }
}

// Merges the children of one node into it, from the deepest level that has a candidate. Deeper
// lists being empty, these children are all leaves, so freeing them leaves no stale pointer in a
// list.
void TColorQuantizer::ReduceTree() {
  int32_t level = 7;
  while (level > 0 && FReducible[size_t(level)] == nullptr) --level;
  TOctreeNode* node = FReducible[size_t(level)];
  if (node == nullptr) return;
  FReducible[size_t(level)] = node->Next;
  node->Next = nullptr;
  int32_t children = 0;
  for (auto& child : node->Children) {
    if (!child) continue;
    node->PixelCount += child->PixelCount;
    node->RedSum += child->RedSum;
    node->GreenSum += child->GreenSum;
    node->BlueSum += child->BlueSum;
    child.reset();
    ++children;
  }
  node->Leaf = true;
  // The children go and the node itself becomes a leaf. A single child leaves the count as it was,
  // which is why AddColor calls this in a loop.
  FLeafCount -= children - 1;
}

// Writes the average colour of each leaf, depth first, stops when the table is full and returns
// the number written. Entries beyond that keep their value.
int32_t TColorQuantizer::FillPalette(std::vector<uint32_t>& table) const {
  int32_t written = 0;
  const auto walk = [&](const auto& self, const TOctreeNode* node) -> void {
    if (node == nullptr || size_t(written) >= table.size()) return;
    if (node->Leaf) {
      uint32_t value = 0;
      if (node->PixelCount > 0) {
        const uint64_t c = node->PixelCount;
        value = uint32_t(node->RedSum / c) << 16 | uint32_t(node->GreenSum / c) << 8 | uint32_t(node->BlueSum / c);
      }
      table[size_t(written++)] = value;
      return;
    }
    for (const auto& child : node->Children) self(self, child.get());
  };
  walk(walk, FRoot.get());
  return written;
}

// The cache has a cell for each combination of the top 5 bits of the channels, 32 * 32 * 32 =
// 32768, with -1 for not yet known. Palette entries claim their own cells first, and the earliest
// wins a shared one.
TColorLookup::TColorLookup(std::vector<uint32_t> palette) : FPalette(std::move(palette)), FCache(32768, -1) {
  for (size_t i = 0; i < FPalette.size() && i < 32768; ++i) {
    const uint32_t c = FPalette[i];
    int16_t& cell = FCache[size_t((BlueOf(c) >> 3) << 10 | (GreenOf(c) >> 3) << 5 | (RedOf(c) >> 3))];
    if (cell < 0) cell = int16_t(i);
  }
}

// Channels must be 0 to 255, or the cell index leaves the cache. The answer holds for the whole
// cell: 0x000000 and 0x070707 share one, so whichever is asked first decides for both.
int32_t TColorLookup::NearestIndex(int32_t r, int32_t g, int32_t b, uint32_t* entry) {
  int16_t& cell = FCache[size_t((b >> 3) << 10 | (g >> 3) << 5 | (r >> 3))];
  if (cell < 0) {
    int32_t best = 0;
    int32_t bestDistance = INT32_MAX;
    for (size_t i = 0; i < FPalette.size(); ++i) {
      const uint32_t c = FPalette[i];
      const int32_t d = std::abs(r - RedOf(c)) + std::abs(g - GreenOf(c)) + std::abs(b - BlueOf(c));
      if (d < bestDistance) {
        bestDistance = d;
        best = int32_t(i);
      }
    }
    cell = int16_t(best);
  }
  if (entry) *entry = size_t(cell) < FPalette.size() ? FPalette[size_t(cell)] : 0;
  return cell;
}

TDitherer::TDitherer(int32_t width, bool noDither, TColorLookup& lookup)
    : FWidth(std::max(width, 0)), FNoDither(noDither), FLookup(lookup) {
  if (!FNoDither)
    for (auto& row : FErrors) row.assign(size_t(FWidth) + 4, 0);
}

// Row 0 is the current row, 1 and 2 those below. The shift by 2 lets the weights reach two columns
// past either edge without a test, which the 4 extra cells provide for.
int32_t& TDitherer::Error(int32_t row, int32_t channel, int32_t column) {
  return FErrors[size_t(FRowOrder[size_t(row)] * 3 + channel)][size_t(column + 2)];
}

// Maps the pixel at the current column and moves on, so the caller must pass the pixels in the
// order Column gives.
int32_t TDitherer::MapPixel(int32_t r, int32_t g, int32_t b) {
  if (FNoDither) {
    const int32_t index = FLookup.NearestIndex(r, g, b);
    FColumn += FDirection;
    return index;
  }
  // Stored errors are in 32nds: a channel of 100 with 40 stored becomes 100 + 56 / 32 = 101.
  // Clamping keeps the values within what the lookup accepts.
  int32_t adjusted[3] = {r, g, b};
  for (int32_t c = 0; c < 3; ++c)
    adjusted[c] = std::clamp(adjusted[c] + (Error(0, c, FColumn) + 16) / 32, 0, 255);
  uint32_t entry = 0;
  const int32_t index = FLookup.NearestIndex(adjusted[0], adjusted[1], adjusted[2], &entry);
  const int32_t chosen[3] = {RedOf(entry), GreenOf(entry), BlueOf(entry)};
  // The weights below add up to 32, so the whole error is passed on; d mirrors them when the row
  // runs right to left.
  const int32_t d = FDirection;
  for (int32_t c = 0; c < 3; ++c) {
    const int32_t e = adjusted[c] - chosen[c];
    Error(0, c, FColumn + d) += e * 5;
    Error(0, c, FColumn + 2 * d) += e * 3;
    Error(1, c, FColumn - 2 * d) += e * 2;
    Error(1, c, FColumn - d) += e * 4;
    Error(1, c, FColumn) += e * 5;
    Error(1, c, FColumn + d) += e * 4;
    Error(1, c, FColumn + 2 * d) += e * 2;
    Error(2, c, FColumn - d) += e * 2;
    Error(2, c, FColumn) += e * 3;
    Error(2, c, FColumn + d) += e * 2;
  }
  FColumn += FDirection;
  return index;
}

void TDitherer::EndRow() {
  if (!FNoDither) {
    // The finished row is cleared before the rotation, while entry 0 still names it; it then
    // serves as the farthest row, which must start without errors.
    for (int32_t c = 0; c < 3; ++c) std::fill(FErrors[size_t(FRowOrder[0] * 3 + c)].begin(), FErrors[size_t(FRowOrder[0] * 3 + c)].end(), 0);
    FRowOrder = {FRowOrder[1], FRowOrder[2], FRowOrder[0]};
  }
  FDirection = -FDirection;
  FColumn = FDirection > 0 ? 0 : FWidth - 1;
}

std::vector<uint8_t> EncodePalettePng(const TDibBitmap& dib) {
  if (dib.BitCount == 24 || dib.Width <= 0 || dib.Height <= 0 || dib.Palette.empty())
    throw TPictureError("not a palette picture");
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutPng32(header, uint32_t(dib.Width));
  PutPng32(header, uint32_t(dib.Height));
  // Bit depth, then colour type 3 for palette pixels, then the standard compression and filter
  // methods and no interlacing.
  header.insert(header.end(), {uint8_t(dib.BitCount), 3, 0, 0, 0});
  PngChunk(out, "IHDR", header);
  std::vector<uint8_t> palette;
  const size_t entries = std::min(dib.Palette.size(), size_t(1) << dib.BitCount);
  for (size_t i = 0; i < entries; ++i) palette.insert(palette.end(), {RedOf(dib.Palette[i]), GreenOf(dib.Palette[i]), BlueOf(dib.Palette[i])});
  PngChunk(out, "PLTE", palette);
  // PNG rows are not padded: each is a filter byte and the row's own bytes.
  const size_t rowBytes = (size_t(dib.Width) * size_t(dib.BitCount) + 7) / 8;
  std::vector<uint8_t> raw;
  raw.reserve((rowBytes + 1) * size_t(dib.Height));
  for (int32_t y = 0; y < dib.Height; ++y) {
    // Filter type 0: the row follows unchanged. PNG packs pixels from the high bits down just as
    // the bitmap does, so the bytes can be copied.
    raw.push_back(0);
    raw.insert(raw.end(), dib.Row(y), dib.Row(y) + rowBytes);
  }
  // Room for the worst case; compress2 then sets packedSize to the bytes really used, and the
  // buffer is cut to that.
  uLongf packedSize = compressBound(uLong(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9) != Z_OK)
    throw TPictureError("the PNG picture could not be written");
  packed.resize(packedSize);
  PngChunk(out, "IDAT", packed);
  PngChunk(out, "IEND", {});
  return out;
}

// Uses a palette when the picture is fully opaque and has at most 256 colours; otherwise the
// decoder object encodes the original 32-bit pixels.
std::vector<uint8_t> ReducedPng(const TBitmap32& bitmap, IPictureDecoder& coder) {
  CheckReducedBitmap(bitmap);
  // A picture not marked opaque can still qualify, if each alpha byte turns out to be 255.
  if (!bitmap.Opaque) {
    // Partly transparent pictures keep their alpha: a palette of colours alone would lose it.
    for (int32_t y = 0; y < bitmap.Height; ++y)
      for (int32_t x = 0; x < bitmap.Width; ++x)
        if ((bitmap.Pixel(x, y) >> 24) != 0xFF) return coder.EncodePng(bitmap);
  }
  TDibBitmap dib = DibFromBitmap32(bitmap);
  if (!ReduceBitmapToPalette(dib)) return coder.EncodePng(bitmap);
  return EncodePalettePng(dib);
}

}  // namespace tessarin
