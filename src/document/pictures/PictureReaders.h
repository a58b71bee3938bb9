// PictureReaders.h — the picture files documents take in beside PNG, JPEG, BMP, GIF and the
// metafiles: TIFF, PCX, Targa and Photo CD, each read into an opaque bitmap, and which of them a
// file is.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "platform/TBitmap32.h"

namespace tessarin {

enum class TOtherPictureKind : uint8_t { None, Tiff, Pcx, Targa, PhotoCd };

// The kind of a picture file: by content for TIFF and Photo CD, by the extension ("pcx",
// "tga") for the formats without a signature of their own. None for every other file.
TOtherPictureKind OtherPictureKind(const std::filesystem::path& file, const uint8_t* data, size_t size);

// Each reader throws TPictureError naming the fault for a damaged file and for a picture beyond
// the size limits, and writes nothing outside the bitmap it makes.
TBitmap32 ReadPcx(const uint8_t* data, size_t size);
TBitmap32 ReadTarga(const uint8_t* data, size_t size);
// The Base image (768 × 512, or 512 × 768 for a portrait picture).
TBitmap32 ReadPhotoCd(const uint8_t* data, size_t size);
// Whether the data is a Photo CD image pack: its signature and enough bytes for the Base image.
bool LooksLikePhotoCd(const uint8_t* data, size_t size);

// The reader of the kind; kind None throws TPictureError.
TBitmap32 ReadOtherPicture(TOtherPictureKind kind, const uint8_t* data, size_t size);

}  // namespace tessarin
