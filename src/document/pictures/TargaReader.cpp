// The Targa reader: an 18-byte header, the ID field, the colour map, then rows bottom first
// unless the descriptor says otherwise, plain or as run-length packets.
#include <algorithm>
#include <array>
#include <string>

#include "document/pictures/PictureReaders.h"
#include "platform/IPictureDecoder.h"

namespace tessarin {

namespace {

constexpr size_t TargaHeaderSize = 18;

uint32_t TargaU16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

[[noreturn]] void TargaRefuse(const std::string& reason) { throw TPictureError("damaged Targa picture: " + reason); }

uint32_t TargaRgb(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | r << 16 | g << 8 | b; }

// The bytes of the file after the header, read with every read checked.
class TTargaInput {
public:
  TTargaInput(const uint8_t* data, size_t size, size_t at) : FData(data), FSize(size), FAt(at) {}
  const uint8_t* Take(size_t n) {
    if (n > FSize - FAt) TargaRefuse("the file ends at byte " + std::to_string(FSize));
    const uint8_t* p = FData + FAt;
    FAt += n;
    return p;
  }

private:
  const uint8_t* FData;
  size_t FSize;
  size_t FAt;
};

// Reads one row of stored values (bytes for 1-bit pictures, pixels otherwise) into `row`,
// `units` values of `unitBytes` each. A run-length packet that goes on past the row's end is
// carried into the next row, as writers that ignore row ends expect.
class TTargaRows {
public:
  TTargaRows(TTargaInput& input, bool runLength, size_t unitBytes)
      : FInput(input), FRunLength(runLength), FUnit(unitBytes) {}

  void ReadRow(uint8_t* row, size_t units) {
    if (!FRunLength) {
      const uint8_t* p = FInput.Take(units * FUnit);
      std::copy(p, p + units * FUnit, row);
      return;
    }
    size_t done = 0;
    while (done < units) {
      if (FLeft == 0) {
        const uint8_t c = *FInput.Take(1);
        FLeft = size_t(c & 127) + 1;
        FRepeat = (c & 128) != 0;
        if (FRepeat) {
          const uint8_t* p = FInput.Take(FUnit);
          std::copy(p, p + FUnit, FValue.begin());
        }
      }
      const size_t n = std::min(FLeft, units - done);
      for (size_t i = 0; i < n; ++i, ++done) {
        const uint8_t* p = FRepeat ? FValue.data() : FInput.Take(FUnit);
        std::copy(p, p + FUnit, row + done * FUnit);
      }
      FLeft -= n;
    }
  }

private:
  TTargaInput& FInput;
  bool FRunLength;
  size_t FUnit;
  size_t FLeft = 0;
  bool FRepeat = false;
  std::array<uint8_t, 4> FValue{};
};

}  // namespace

TBitmap32 ReadTarga(const uint8_t* data, size_t size) {
  if (data == nullptr || size < TargaHeaderSize) TargaRefuse("the header is cut short");
  const uint8_t idLength = data[0];
  const uint8_t mapType = data[1];
  const uint8_t imageType = data[2];
  const uint32_t mapFirst = TargaU16(data + 3);
  const uint32_t mapLength = TargaU16(data + 5);
  const uint8_t mapEntryBits = data[7];
  const int64_t width = TargaU16(data + 12);
  const int64_t height = TargaU16(data + 14);
  const uint8_t depth = data[16];
  const uint8_t descriptor = data[17];
  const bool runLength = imageType >= 9;
  if (imageType != 1 && imageType != 2 && imageType != 3 && imageType != 9 && imageType != 10 && imageType != 11)
    TargaRefuse("image type " + std::to_string(imageType) + " is not read");
  if (depth != 1 && depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32)
    TargaRefuse(std::to_string(depth) + " bits per pixel are not read");
  if (mapType > 1) TargaRefuse("unknown colour map type");
  if (width == 0 || height == 0) TargaRefuse("the picture is empty");
  if (!PictureSizeAllowed(width, height)) throw TPictureError("the Targa picture is too large");

  TTargaInput input(data, size, TargaHeaderSize);
  input.Take(idLength);
  // Entries in 6-bit precision, as the palette was kept for the display of old; entries past the
  // 256th are read past and dropped.
  std::array<uint32_t, 256> palette{};
  if (mapType == 1) {
    if (mapEntryBits != 15 && mapEntryBits != 16 && mapEntryBits != 24 && mapEntryBits != 32)
      TargaRefuse("colour map entries of " + std::to_string(mapEntryBits) + " bits are not read");
    const size_t entryBytes = (mapEntryBits + 7) / 8;
    for (uint32_t i = 0; i < mapLength; ++i) {
      const uint8_t* e = input.Take(entryBytes);
      const uint32_t index = mapFirst + i;
      if (index >= 256) continue;
      uint32_t r, g, b;
      if (entryBytes == 2) {
        const uint32_t v = TargaU16(e);
        r = (v >> 10 & 31) * 2, g = (v >> 5 & 31) * 2, b = (v & 31) * 2;
      } else {
        r = e[2] >> 2, g = e[1] >> 2, b = e[0] >> 2;
      }
      palette[index] = r << 16 | g << 8 | b;
    }
  } else if (depth == 8) {
    for (uint32_t i = 0; i < 256; ++i) {
      const uint32_t v = i * 63 / 255;
      palette[i] = v << 16 | v << 8 | v;
    }
  } else if (depth == 1) {
    palette[1] = 63u << 16 | 63u << 8 | 63u;
  }

  const size_t pixels = size_t(width);
  const size_t unitBytes = depth == 1 ? 1 : depth == 8 ? 1 : depth <= 16 ? 2 : depth == 24 ? 3 : 4;
  const size_t units = depth == 1 ? (pixels + 7) / 8 : pixels;
  std::vector<uint8_t> stored(units * unitBytes);
  std::vector<uint32_t> row(pixels);
  TBitmap32 bitmap = TBitmap32::Make(int32_t(width), int32_t(height));
  bitmap.Opaque = true;
  TTargaRows rows(input, runLength, unitBytes);
  const bool topDown = (descriptor & 0x20) != 0;
  const bool rightToLeft = (descriptor & 0x10) != 0;
  for (int32_t r = 0; r < bitmap.Height; ++r) {
    rows.ReadRow(stored.data(), units);
    for (size_t x = 0; x < pixels; ++x) {
      const uint8_t* p = stored.data() + (depth == 1 ? 0 : x * unitBytes);
      uint32_t value;
      switch (depth) {
        case 1: value = (stored[x / 8] >> (7 - x % 8) & 1) ? 0xFFFFFFFFu : 0xFF000000u; break;
        case 8: {
          const uint32_t c = palette[p[0]];
          value = TargaRgb((c >> 16 & 63) * 4, (c >> 8 & 63) * 4, (c & 63) * 4);
          break;
        }
        case 15:
        case 16: {
          const uint32_t v = TargaU16(p);
          value = TargaRgb((v >> 10 & 31) * 8, (v >> 5 & 31) * 8, (v & 31) * 8);
          break;
        }
        default: value = TargaRgb(p[2], p[1], p[0]); break;
      }
      row[x] = value;
    }
    // 1-bit rows are stored as they are; every other row is turned back from right to left.
    if (rightToLeft && depth != 1) std::reverse(row.begin(), row.end());
    const int32_t y = topDown ? r : bitmap.Height - 1 - r;
    for (size_t x = 0; x < pixels; ++x) bitmap.SetPixel(int32_t(x), y, row[x]);
  }
  return bitmap;
}

}  // namespace tessarin
