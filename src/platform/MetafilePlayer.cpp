#include "platform/MetafilePlayer.h"

#include <cmath>

#include "platform/IPictureDecoder.h"
#include "platform/MetafileDc.h"

namespace tessarin {

namespace {

bool IsEnhanced(const uint8_t* data, size_t size) {
  return SniffPictureFormat(data, size) == TPictureFormat::Emf;
}

void PutU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void SetU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

}  // namespace

TMetafileInfo ReadMetafileInfo(const uint8_t* data, size_t size) {
  const metafile::TBytes bytes(data, size);
  return IsEnhanced(data, size) ? metafile::ReadEnhancedInfo(bytes) : metafile::ReadWindowsInfo(bytes);
}

TMetafilePlayResult PlayMetafile(ICanvas& canvas, const uint8_t* data, size_t size, const TRect& dest,
                                 ITextMeasurer* measurer) {
  const metafile::TBytes bytes(data, size);
  if (IsEnhanced(data, size)) return metafile::PlayEnhanced(canvas, bytes, dest, measurer);
  return metafile::PlayWindows(canvas, bytes, dest, measurer);
}

TBitmap32 MetafileToBitmap(const uint8_t* data, size_t size, int32_t width, int32_t height, ITextMeasurer* measurer) {
  if (width == 0) {
    const TMetafileInfo info = ReadMetafileInfo(data, size);
    width = info.Width;
    height = info.Height;
  }
  if (!PictureSizeAllowed(width, height)) throw TPictureError("metafile picture too large");
  TBitmap32 bitmap = TBitmap32::Make(width, height);
  bitmap.Opaque = true;
  auto canvas = MakeBitmapCanvas(bitmap);
  canvas->FillRect({0, 0, width, height}, 0xFFFFFF);
  PlayMetafile(*canvas, data, size, {0, 0, width, height}, measurer);
  return bitmap;
}

// One header record, one stretched copy of the bitmap as 32-bit rows, bottom row first, and the
// end record. The frame is the bitmap's size at 96 pixels per inch on a reference device of the
// same resolution.
std::vector<uint8_t> BitmapToEnhMetafile(const TBitmap32& bitmap) {
  if (bitmap.Empty() || !PictureSizeAllowed(bitmap.Width, bitmap.Height) || bitmap.Stride < bitmap.Width * 4 ||
      bitmap.Pixels.size() < size_t(bitmap.Stride) * size_t(bitmap.Height))
    throw TPictureError("no picture to make a metafile of");
  const uint32_t w = uint32_t(bitmap.Width), h = uint32_t(bitmap.Height);
  // 96 pixels per inch: 1000 pixels make 264.58 mm; the device is given in those terms.
  constexpr uint32_t DevicePixels = 9600, DeviceMm = 254;
  std::vector<uint8_t> out;
  const auto frame = [&](uint32_t pixels) { return uint32_t(std::lround(pixels * 2540.0 / 96)) - 1; };
  // Header.
  PutU32(out, 1);
  PutU32(out, 108);
  for (uint32_t v : {0u, 0u, w - 1, h - 1}) PutU32(out, v);
  for (uint32_t v : {0u, 0u, frame(w), frame(h)}) PutU32(out, v);
  PutU32(out, 0x464D4520);
  PutU32(out, 0x10000);
  PutU32(out, 0);  // total size, set at the end
  PutU32(out, 3);  // records
  PutU16(out, 1);  // handles: the reserved one
  PutU16(out, 0);
  PutU32(out, 0);  // description
  PutU32(out, 0);
  PutU32(out, 0);  // palette entries
  PutU32(out, DevicePixels);
  PutU32(out, DevicePixels);
  PutU32(out, DeviceMm * 10);
  PutU32(out, DeviceMm * 10);
  PutU32(out, 0);  // pixel format
  PutU32(out, 0);
  PutU32(out, 0);  // OpenGL
  for (uint32_t v : {uint32_t(DeviceMm * 10 * 1000), uint32_t(DeviceMm * 10 * 1000)}) PutU32(out, v);
  // The stretched copy.
  const uint32_t fixed = 80, info = 40, bits = w * h * 4;
  PutU32(out, 81);
  PutU32(out, fixed + info + bits);
  for (uint32_t v : {0u, 0u, w - 1, h - 1}) PutU32(out, v);
  for (uint32_t v : {0u, 0u, 0u, 0u, w, h}) PutU32(out, v);  // destination, source origin and size
  for (uint32_t v : {fixed, info, fixed + info, bits}) PutU32(out, v);
  PutU32(out, 0);         // colours are RGB values
  PutU32(out, 0xCC0020);  // copy
  PutU32(out, w);
  PutU32(out, h);
  PutU32(out, info);
  PutU32(out, w);
  PutU32(out, h);
  PutU16(out, 1);
  PutU16(out, 32);
  for (uint32_t v : {0u, bits, 3780u, 3780u, 0u, 0u}) PutU32(out, v);
  for (int32_t y = bitmap.Height - 1; y >= 0; --y)
    for (int32_t x = 0; x < bitmap.Width; ++x) {
      const uint32_t argb = bitmap.Pixel(x, y);
      const uint32_t a = bitmap.Opaque ? 255 : argb >> 24;
      const auto onWhite = [a](uint32_t c) { return (c * a + 255 * (255 - a) + 127) / 255; };
      PutU32(out, onWhite(argb >> 16 & 0xFF) << 16 | onWhite(argb >> 8 & 0xFF) << 8 | onWhite(argb & 0xFF));
    }
  // End of file: no palette entries.
  PutU32(out, 14);
  PutU32(out, 20);
  PutU32(out, 0);
  PutU32(out, 16);
  PutU32(out, 20);
  SetU32(out, 48, uint32_t(out.size()));
  return out;
}

}  // namespace tessarin
