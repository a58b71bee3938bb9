/*
 * Cuts a rectangle out of a 32-bit picture, splits it into colour and alpha bytes and writes them
 * as image objects, handing back an index into FObjects; a picture met before gets its earlier
 * index and writes nothing.
 */
#include "platform/pdf/PdfImages.h"

#include <functional>
#include <string_view>

#include "platform/pdf/PdfFile.h"

namespace tessarin {

size_t TPdfImages::Image(TPdfFile& file, const TBitmap32& picture, int32_t x, int32_t y, int32_t width, int32_t height,
                         bool interpolate, bool withAlpha) {
  FRgb.resize(size_t(width) * size_t(height) * 3);
  FAlpha.resize(!withAlpha ? 0 : size_t(width) * size_t(height));
  bool translucent = false;
  char* rgb = FRgb.data();
  for (int32_t row = 0; row < height; ++row) {
    for (int32_t col = 0; col < width; ++col) {
      const uint32_t p = picture.Pixel(x + col, y + row);
      *rgb++ = char(p >> 16);
      *rgb++ = char(p >> 8);
      *rgb++ = char(p);
      if (withAlpha) {
        FAlpha[size_t(row) * size_t(width) + size_t(col)] = char(p >> 24);
        translucent = translucent || (p >> 24) != 0xFF;
      }
    }
  }
  // A picture whose alpha is full everywhere needs no mask.
  if (!translucent) FAlpha.clear();
  const std::hash<std::string_view> hash;
  // Zero stands for no mask, and setting the lowest bit keeps a real mask's hash from being zero.
  const TKey key{hash(FRgb), FAlpha.empty() ? 0 : hash(FAlpha) | 1, width, height, interpolate};
  if (const auto found = FIndex.find(key); found != FIndex.end()) return found->second;

  std::string entries = "/Type /XObject\n/Subtype /Image\n/Width " + std::to_string(width) + "\n/Height " +
                        std::to_string(height) + "\n/BitsPerComponent 8\n";
  if (interpolate) entries += "/Interpolate true\n";
  const int32_t number = file.Reserve();
  if (!FAlpha.empty()) {
    // The mask goes first: it shares the entries as they stand before /SMask is added, and the
    // colour image then needs the mask's number.
    const int32_t mask = file.Reserve();
    file.WriteStream(mask, entries + "/ColorSpace /DeviceGray\n", FAlpha, true);
    entries += "/SMask " + std::to_string(mask) + " 0 R\n";
  }
  file.WriteStream(number, entries + "/ColorSpace /DeviceRGB\n", FRgb, true);
  FObjects.push_back(number);
  FIndex.emplace(key, FObjects.size() - 1);
  return FObjects.size() - 1;
}

}  // namespace tessarin
