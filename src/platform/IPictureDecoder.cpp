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

}  // namespace tessarin
