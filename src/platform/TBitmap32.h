// TBitmap32.h — a decoded raster picture as the engine holds it: 32 bits per pixel, rows top
// first, no toolkit type in sight.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

namespace tessarin {

// Each pixel is one 32-bit value 0xAARRGGBB in the machine's byte order, not premultiplied.
// Stride is the byte distance between rows and is at least 4 × width. An Opaque bitmap has no
// alpha: its top byte means nothing and every pixel is drawn as it is.
struct TBitmap32 {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Stride = 0;
  std::vector<uint8_t> Pixels;
  bool Opaque = false;

  bool Empty() const { return Width <= 0 || Height <= 0; }
  uint32_t Pixel(int32_t x, int32_t y) const {
    uint32_t value;
    std::memcpy(&value, Pixels.data() + size_t(y) * size_t(Stride) + size_t(x) * 4, 4);
    return value;
  }
  void SetPixel(int32_t x, int32_t y, uint32_t value) {
    std::memcpy(Pixels.data() + size_t(y) * size_t(Stride) + size_t(x) * 4, &value, 4);
  }
  // A bitmap of that size, every pixel 0 (transparent black); the caller checks the size.
  static TBitmap32 Make(int32_t width, int32_t height) {
    TBitmap32 b;
    b.Width = width;
    b.Height = height;
    b.Stride = width * 4;
    b.Pixels.assign(size_t(width) * size_t(height) * 4, 0);
    return b;
  }
};

}  // namespace tessarin
