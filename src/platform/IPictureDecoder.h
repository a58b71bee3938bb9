// IPictureDecoder.h — turning picture files into pixels: the kind of a picture told from its
// first bytes, and the decoder of the raster kinds that embedded pictures use.
#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/TBitmap32.h"

namespace tessarin {

// Tiff is only ever written: no picture is told to be one by its content.
enum class TPictureFormat : uint8_t { Unknown = 0, Png, Jpeg, Bmp, Gif, Emf, Wmf, Tiff };

// The format a picture's content shows, whatever its file is called. Reads at most the first
// 64 bytes; Unknown for anything too short or not recognised.
TPictureFormat SniffPictureFormat(const uint8_t* data, size_t size);
// The pixel size a PNG or JPEG file states in its header, so that a picture need not be
// decoded only to learn its size. False when the header does not state it plainly or states a
// size no decoder would make; the decoder is the judge then.
bool PictureHeaderSize(const uint8_t* data, size_t size, int32_t& width, int32_t& height);

// Picture files come from outside: no decoder makes a bitmap wider or higher than
// MaxPictureSide or with more than MaxPicturePixels pixels (256 MiB at 32 bits).
constexpr int32_t MaxPictureSide = 16384;
constexpr int64_t MaxPicturePixels = int64_t(1) << 26;
inline bool PictureSizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= MaxPictureSide && height <= MaxPictureSide &&
         width * height <= MaxPicturePixels;
}

// A picture that cannot be decoded: damaged, cut short, too large or of another kind.
class TPictureError : public std::runtime_error {
public:
  explicit TPictureError(const std::string& message) : std::runtime_error(message) {}
};

class IPictureDecoder {
public:
  virtual ~IPictureDecoder() = default;
  // Decodes a PNG, JPEG, BMP or GIF picture (a GIF's first frame), chosen by its content.
  // Throws TPictureError for anything else, for damage and for sizes beyond the limits.
  virtual TBitmap32 Decode(const uint8_t* data, size_t size) = 0;
  // A PNG stream of the bitmap; an empty bitmap throws TPictureError.
  virtual std::vector<uint8_t> EncodePng(const TBitmap32& bitmap) = 0;
  // Whether Encode writes files of the format; a coder writes PNG at least.
  virtual bool CanEncode(TPictureFormat format) { return format == TPictureFormat::Png; }
  // A picture file of the format: PNG, BMP, JPEG, GIF or TIFF. Formats without transparency
  // get the picture as it shows on white. Throws TPictureError for an empty bitmap and for a
  // format CanEncode denies.
  virtual std::vector<uint8_t> Encode(const TBitmap32& bitmap, TPictureFormat format);
};

}  // namespace tessarin
