// TiffPictures.h — TIFF files read into bitmaps and bitmaps written as TIFF files, on libtiff.
// The decoding of the compressions is the library's; which page is shown, how each kind of
// sample becomes a pixel and what is refused are decided here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/TBitmap32.h"

namespace tessarin {

// Whether the data starts as a TIFF file does ("II*\0" or "MM\0*").
bool LooksLikeTiff(const uint8_t* data, size_t size);

// The last page of the file as an opaque bitmap. Throws TPictureError with the reason for a
// file that is damaged, too large or not a TIFF file. Compressions libtiff cannot decode and
// kinds of samples this reader does not convert leave a white picture of the right size.
TBitmap32 ReadTiff(const uint8_t* data, size_t size);

// The bitmap as a TIFF file: one LZW strip of 8-bit RGB with the horizontal predictor, at the
// given resolution in pixels per inch. Transparent parts are written as they show on white.
std::vector<uint8_t> WriteTiff(const TBitmap32& bitmap, int32_t pixelsPerInch = 96);

}  // namespace tessarin
