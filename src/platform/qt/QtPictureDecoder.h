// QtPictureDecoder.h — raster pictures decoded by Qt's image readers (PNG, BMP, GIF) and by
// libjpeg (JPEG), each size checked against the picture limits before pixels are allocated;
// and written by Qt's image writers (PNG, BMP, and GIF and TIFF where a plugin writes them) and
// by libjpeg (JPEG).
#pragma once
#include "platform/IPictureDecoder.h"

namespace tessarin {

class TQtPictureDecoder final : public IPictureDecoder {
public:
  TBitmap32 Decode(const uint8_t* data, size_t size) override;
  std::vector<uint8_t> EncodePng(const TBitmap32& bitmap) override;
  bool CanEncode(TPictureFormat format) override;
  std::vector<uint8_t> Encode(const TBitmap32& bitmap, TPictureFormat format) override;
};

// The JPEG path on its own, for the decoder and its tests.
TBitmap32 DecodeJpeg(const uint8_t* data, size_t size);
// The JPEG writer on its own: the bitmap as it shows on white, at the quality (1 to 100).
std::vector<uint8_t> EncodeJpeg(const TBitmap32& bitmap, int quality = 90);

}  // namespace tessarin
