// The Photo CD reader: only the Base image, luminance rows in pairs with their chroma at half
// resolution, stored from offset 0x30000.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/pictures/PictureReaders.h"
#include "platform/IPictureDecoder.h"

namespace tessarin {

namespace {

// The signature, orientation byte and Base image are read at fixed offsets from the start of the
// data; no directory is followed.
constexpr size_t PhotoCdSignatureAt = 0x800;
constexpr char PhotoCdSignature[] = "PCD_IPI";
constexpr size_t PhotoCdOrientationAt = 72;
constexpr size_t PhotoCdBaseAt = 0x30000;
constexpr int32_t BaseLong = 768;
constexpr int32_t BaseShort = 512;
constexpr size_t BaseBlock = 768;
// 256 row pairs of 2304 bytes each put the end at 196608 + 589824 = 786432 bytes.
constexpr size_t PhotoCdBaseEnd = PhotoCdBaseAt + size_t(BaseShort / 2) * BaseBlock * 3;

// Rounds half to even: the program never leaves the default rounding mode.
uint8_t PhotoCdChannel(double v) { return uint8_t(std::clamp(std::nearbyint(v), 0.0, 255.0)); }

// Chroma is neutral at c1 = 156 and c2 = 137, where all three channels equal l: y = 100 gives
// 140.7488, so a grey of 141. From y = 182 on, l exceeds 255 and relies on the clamp.
uint32_t YccToRgb(uint8_t y, uint8_t c1, uint8_t c2) {
  const double l = 1.407488 * y;
  const double r = l + 1.3230336 * (c2 - 137);
  const double g = l - 0.3954176 * (c1 - 156) - 0.67392 * (c2 - 137);
  const double b = l + 2.0360448 * (c1 - 156);
  return 0xFF000000u | uint32_t(PhotoCdChannel(r)) << 16 | uint32_t(PhotoCdChannel(g)) << 8 | PhotoCdChannel(b);
}

}  // namespace

bool LooksLikePhotoCd(const uint8_t* data, size_t size) {
  return data != nullptr && size >= PhotoCdBaseEnd &&
         std::memcmp(data + PhotoCdSignatureAt, PhotoCdSignature, sizeof PhotoCdSignature - 1) == 0;
}

TBitmap32 ReadPhotoCd(const uint8_t* data, size_t size) {
  if (data == nullptr || size < PhotoCdSignatureAt + sizeof PhotoCdSignature ||
      std::memcmp(data + PhotoCdSignatureAt, PhotoCdSignature, sizeof PhotoCdSignature - 1) != 0)
    throw TPictureError("not a Photo CD picture: its signature is missing");
  if (size < PhotoCdBaseEnd) throw TPictureError("damaged Photo CD picture: the Base image is cut short");
  const bool landscape = (data[PhotoCdOrientationAt] & 63) == 8;
  TBitmap32 bitmap = landscape ? TBitmap32::Make(BaseLong, BaseShort) : TBitmap32::Make(BaseShort, BaseLong);
  bitmap.Opaque = true;
  const uint8_t* pair = data + PhotoCdBaseAt;
  // One step covers two picture rows: 768 luminance bytes for each, then 384 bytes of c1 and 384
  // of c2 that both rows share.
  for (int32_t k = 0; k < BaseShort / 2; ++k, pair += BaseBlock * 3) {
    const uint8_t* upper = pair;
    const uint8_t* lower = pair + BaseBlock;
    const uint8_t* c1 = pair + 2 * BaseBlock;
    const uint8_t* c2 = c1 + BaseBlock / 2;
    for (int32_t x = 0; x < BaseLong; ++x) {
      const uint32_t top = YccToRgb(upper[x], c1[x / 2], c2[x / 2]);
      const uint32_t bottom = YccToRgb(lower[x], c1[x / 2], c2[x / 2]);
      if (landscape) {
        bitmap.SetPixel(x, 2 * k, top);
        bitmap.SetPixel(x, 2 * k + 1, bottom);
      } else {
        // A portrait picture is stored lying on its side, so a stored row becomes a column filled
        // from the bottom up: x = 0 lands at y = 767, and pair k fills columns 2k and 2k + 1.
        bitmap.SetPixel(2 * k, BaseLong - 1 - x, top);
        bitmap.SetPixel(2 * k + 1, BaseLong - 1 - x, bottom);
      }
    }
  }
  return bitmap;
}

}  // namespace tessarin
