// QtPictureDecoder.h — raster pictures decoded by Qt's image readers (PNG, BMP, GIF) and by
// libjpeg (JPEG), each size checked against the picture limits before pixels are allocated.
#pragma once
#include "platform/IPictureDecoder.h"

namespace tessarin {

class TQtPictureDecoder final : public IPictureDecoder {
public:
  TBitmap32 Decode(const uint8_t* data, size_t size) override;
  std::vector<uint8_t> EncodePng(const TBitmap32& bitmap) override;
};

// The JPEG path on its own, for the decoder and its tests.
TBitmap32 DecodeJpeg(const uint8_t* data, size_t size);

}  // namespace tessarin
