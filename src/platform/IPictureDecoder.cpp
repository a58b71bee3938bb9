#include "platform/IPictureDecoder.h"

#include <cstring>

namespace tessarin {

namespace {

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

bool StartsWith(const uint8_t* data, size_t size, const char* magic, size_t length) {
  return size >= length && std::memcmp(data, magic, length) == 0;
}

}  // namespace

TPictureFormat SniffPictureFormat(const uint8_t* data, size_t size) {
  if (data == nullptr) return TPictureFormat::Unknown;
  if (StartsWith(data, size, "\x89PNG\r\n\x1A\n", 8)) return TPictureFormat::Png;
  if (StartsWith(data, size, "\xFF\xD8\xFF", 3)) return TPictureFormat::Jpeg;
  if (StartsWith(data, size, "GIF87a", 6) || StartsWith(data, size, "GIF89a", 6)) return TPictureFormat::Gif;
  if (StartsWith(data, size, "BM", 2) && size >= 18) {
    // The info header's size names its version; two letters alone are too weak a sign.
    switch (U32(data + 14)) {
      case 12: case 16: case 40: case 52: case 56: case 64: case 108: case 124:
        return TPictureFormat::Bmp;
      default:
        break;
    }
  }
  // An enhanced metafile starts with its header record, whose signature " EMF" lies at 40.
  if (size >= 44 && U32(data) == 1 && U32(data + 40) == 0x464D4520) return TPictureFormat::Emf;
  // A Windows metafile, with or without the placeable header in front.
  if (size >= 4 && U32(data) == 0x9AC6CDD7) return TPictureFormat::Wmf;
  if (size >= 18 && (U16(data) == 1 || U16(data) == 2) && U16(data + 2) == 9 &&
      (U16(data + 4) == 0x100 || U16(data + 4) == 0x300))
    return TPictureFormat::Wmf;
  return TPictureFormat::Unknown;
}

namespace {
uint32_t BigEndian(const uint8_t* p, int32_t bytes) {
  uint32_t value = 0;
  for (int32_t i = 0; i < bytes; ++i) value = value << 8 | p[i];
  return value;
}
}  // namespace

bool PictureHeaderSize(const uint8_t* data, size_t size, int32_t& width, int32_t& height) {
  int64_t w = 0;
  int64_t h = 0;
  switch (SniffPictureFormat(data, size)) {
    case TPictureFormat::Png:
      // The signature, then the IHDR chunk: length, type, width, height.
      if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
      w = BigEndian(data + 16, 4);
      h = BigEndian(data + 20, 4);
      break;
    case TPictureFormat::Jpeg: {
      // Markers up to the first frame header; every segment but the markers without one
      // states its length.
      size_t at = 2;
      for (;;) {
        while (at < size && data[at] == 0xFF) ++at;
        if (at + 3 > size) return false;
        const uint8_t marker = data[at];
        ++at;
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        if (marker == 0xD9 || marker == 0xDA) return false;
        const size_t length = BigEndian(data + at, 2);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
          if (length < 7 || at + 7 > size) return false;
          h = BigEndian(data + at + 3, 2);
          w = BigEndian(data + at + 5, 2);
          break;
        }
        if (length < 2) return false;
        at += length;
      }
      break;
    }
    default: return false;
  }
  if (!PictureSizeAllowed(w, h)) return false;
  width = int32_t(w);
  height = int32_t(h);
  return true;
}

std::vector<uint8_t> IPictureDecoder::Encode(const TBitmap32& bitmap, TPictureFormat format) {
  if (format != TPictureFormat::Png) throw TPictureError("no writer for pictures of this kind");
  return EncodePng(bitmap);
}

}  // namespace tessarin
