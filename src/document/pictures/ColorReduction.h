// ColorReduction.h — shrinking the colour data of bitmaps: the lossless rewrite of a picture of at
// most 256 colours as a 1-, 4- or 8-bit palette bitmap, and the lossy reduction to 2 .. 256
// colours by counting or by an octree with serpentine error diffusion.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/TBitmap32.h"

namespace tessarin {

class IPictureDecoder;

// A device-independent bitmap as picture files hold it: 1, 4, 8 or 24 bits per pixel, rows top
// first, each row RowBytes() long (a multiple of 4). A 24-bit row holds blue, green, red per
// pixel; palette entries and pixel values are 0x00RRGGBB.
struct TDibBitmap {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BitCount = 24;
  std::vector<uint32_t> Palette;
  std::vector<uint8_t> Bits;
  // Drawn with its transparent colour (a COLORREF, 0x00BBGGRR) left out.
  bool Transparent = false;
  uint32_t TransparentColor = 0;

  static int32_t RowBytesFor(int32_t width, int32_t bitCount);
  int32_t RowBytes() const { return RowBytesFor(Width, BitCount); }
  uint8_t* Row(int32_t y) { return Bits.data() + size_t(y) * size_t(RowBytes()); }
  const uint8_t* Row(int32_t y) const { return Bits.data() + size_t(y) * size_t(RowBytes()); }
  // The pixel value 0x00RRGGBB at (x, y), through the palette for palette bitmaps.
  uint32_t PixelValue(int32_t x, int32_t y) const;
  // The palette index at (x, y) of a palette bitmap.
  int32_t PixelIndex(int32_t x, int32_t y) const;
  // Turns a palette bitmap into 24 bits per pixel; a 24-bit one stays as it is.
  void SetTo24Bits();

  // A 24-bit bitmap of that size, every pixel black; the caller checks the size.
  static TDibBitmap Make24(int32_t width, int32_t height);
};

// The 24-bit bitmap of a picture as it shows on white.
TDibBitmap DibFromBitmap32(const TBitmap32& bitmap);
// An opaque bitmap of the picture's pixels.
TBitmap32 DibToBitmap32(const TDibBitmap& dib);
// The bitmap as a BMP file: file header, a 40-byte info header, the colour table of 2^bits
// entries for palette bitmaps, and the rows bottom first.
std::vector<uint8_t> DibToBmpFile(const TDibBitmap& dib);

// The pixel value 0x00RRGGBB of a COLORREF 0x00BBGGRR.
constexpr uint32_t ColorToDibPixel(uint32_t color) {
  return (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
}

// While on, a picture of 3 to 16 colours is given an 8-bit palette instead of a 4-bit one
// (some eBook readers draw 4-bit pictures wrongly). Off at start.
bool NoFourBitPalette();
void SetNoFourBitPalette(bool on);
// Switches NoFourBitPalette on for its lifetime.
class TNoFourBitPaletteScope {
public:
  TNoFourBitPaletteScope() : FWas(NoFourBitPalette()) { SetNoFourBitPalette(true); }
  TNoFourBitPaletteScope(const TNoFourBitPaletteScope&) = delete;
  TNoFourBitPaletteScope& operator=(const TNoFourBitPaletteScope&) = delete;
  ~TNoFourBitPaletteScope() { SetNoFourBitPalette(FWas); }

private:
  bool FWas;
};

// Appends the distinct pixel values of the bitmap, rows bottom first and each row from the
// right, stopping after the first row that takes the list past 256; a transparent bitmap also
// gets white.
void CollectBitmapColors(const TDibBitmap& bitmap, std::vector<uint32_t>& colors);
// Rewrites a bitmap of at most 256 colours as a palette bitmap of 1, 4 or 8 bits with its colours
// in ascending order, the transparent colour turned white; a bitmap of more colours is left at
// 24 bits. Returns whether it was rewritten.
bool ReduceBitmapToPalette(TDibBitmap& bitmap);

// Told the rows done while quantizing.
using TQuantizeProgress = std::function<void(int32_t rowsDone, int32_t rows)>;
// A new 8-bit bitmap with a palette of 2^(n+1) colours (n from 0 to 7) made from the bitmap,
// which is set to 24 bits. Up to 16 colours are chosen by counting, more by the octree.
TDibBitmap QuantizeBitmap(TDibBitmap& bitmap, int32_t n, const TQuantizeProgress& progress = {});
TDibBitmap OctreeQuantizeBitmap(TDibBitmap& bitmap, int32_t n, const TQuantizeProgress& progress = {});

// The octree quantizer: leaves stand for colours; the deepest, newest reducible node is merged
// whenever there are more leaves than colours wanted.
class TColorQuantizer {
public:
  explicit TColorQuantizer(int32_t maxColors);
  ~TColorQuantizer();
  TColorQuantizer(const TColorQuantizer&) = delete;
  TColorQuantizer& operator=(const TColorQuantizer&) = delete;

  void AddPixels(const TDibBitmap& bitmap);
  void AddColor(uint8_t r, uint8_t g, uint8_t b);
  int32_t LeafCount() const { return FLeafCount; }
  // One entry per leaf, depth first, as pixel values; at most table.size() entries written.
  // Returns the number written.
  int32_t FillPalette(std::vector<uint32_t>& table) const;

private:
  struct TOctreeNode;
  TOctreeNode* MakeNode(int32_t level);
  void ReduceTree();

  std::unique_ptr<TOctreeNode> FRoot;
  int32_t FLeafCount = 0;
  std::array<TOctreeNode*, 8> FReducible{};
  int32_t FMaxColors;
};

// The nearest palette entry by the sum of the channel differences, remembered per 15-bit colour cell.
class TColorLookup {
public:
  explicit TColorLookup(std::vector<uint32_t> palette);
  int32_t NearestIndex(int32_t r, int32_t g, int32_t b, uint32_t* entry = nullptr);
  const std::vector<uint32_t>& Palette() const { return FPalette; }

private:
  std::vector<uint32_t> FPalette;
  std::vector<int16_t> FCache;
};

// Maps the pixels of one row after another, serpentine, spreading each pixel's error over its
// neighbours with the weights 5 3 / 2 4 5 4 2 / 2 3 2 (of 32) when dithering.
class TDitherer {
public:
  TDitherer(int32_t width, bool noDither, TColorLookup& lookup);
  int32_t MapPixel(int32_t r, int32_t g, int32_t b);
  void EndRow();
  int32_t Column() const { return FColumn; }
  int32_t Direction() const { return FDirection; }

private:
  int32_t& Error(int32_t row, int32_t channel, int32_t column);

  int32_t FWidth;
  int32_t FDirection = 1;
  int32_t FColumn = 0;
  bool FNoDither;
  TColorLookup& FLookup;
  // Rows 0, 1, 2 (current, next, after next) of red, green and blue; index 2 is column 0.
  std::array<std::vector<int32_t>, 9> FErrors;
  std::array<int32_t, 3> FRowOrder = {0, 1, 2};
};

// A palette PNG of a 1-, 4- or 8-bit bitmap.
std::vector<uint8_t> EncodePalettePng(const TDibBitmap& dib);
// The PNG that keeps a picture: a palette PNG when it is opaque and has at most 256 colours,
// else the coder's PNG with every pixel as it is.
std::vector<uint8_t> ReducedPng(const TBitmap32& bitmap, IPictureDecoder& coder);

}  // namespace tessarin
