// The PCX reader: a 128-byte header, then run-length coded lines, each the planes of one row
// one after the other; 8-bit pictures carry their palette in the last 768 bytes.
#include <algorithm>
#include <array>
#include <string>

#include "document/pictures/PictureReaders.h"
#include "platform/IPictureDecoder.h"

namespace tessarin {

namespace {

constexpr size_t PcxHeaderSize = 128;
constexpr size_t PcxPaletteSize = 768;

uint32_t PcxU16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

[[noreturn]] void PcxRefuse(const std::string& reason) { throw TPictureError("damaged PCX picture: " + reason); }

// Hands out the decoded bytes one line at a time; a run may go on into the next line, as some
// writers let it, but never past the data.
class TPcxRunDecoder {
public:
  TPcxRunDecoder(const uint8_t* data, size_t end, size_t at) : FData(data), FEnd(end), FAt(at) {}

  bool FillLine(uint8_t* line, size_t length) {
    size_t done = 0;
    while (done < length) {
      if (FRun > 0) {
        const size_t n = std::min(FRun, length - done);
        std::fill(line + done, line + done + n, FValue);
        done += n;
        FRun -= n;
        continue;
      }
      if (FAt >= FEnd) return false;
      const uint8_t byte = FData[FAt++];
      if (byte >= 192) {
        if (FAt >= FEnd) return false;
        FRun = byte & 63;
        FValue = FData[FAt++];
      } else {
        line[done++] = byte;
      }
    }
    return true;
  }

private:
  const uint8_t* FData;
  size_t FEnd;
  size_t FAt;
  size_t FRun = 0;
  uint8_t FValue = 0;
};

uint32_t PcxRgb(uint8_t r, uint8_t g, uint8_t b) { return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b; }

}  // namespace

TBitmap32 ReadPcx(const uint8_t* data, size_t size) {
  if (data == nullptr || size < PcxHeaderSize) PcxRefuse("the header is cut short");
  if (data[0] != 10) PcxRefuse("the manufacturer byte is not 10");
  const uint8_t version = data[1];
  if (version != 0 && version != 2 && version != 5) PcxRefuse("version " + std::to_string(version) + " is not read");
  const int32_t bits = data[3];
  const int32_t planes = data[65];
  if (planes != 1 && planes != 3 && planes != 4) PcxRefuse(std::to_string(planes) + " planes are not read");
  const int64_t width = int64_t(PcxU16(data + 8)) - int64_t(PcxU16(data + 4)) + 1;
  const int64_t height = int64_t(PcxU16(data + 10)) - int64_t(PcxU16(data + 6)) + 1;
  const size_t bytesPerLine = PcxU16(data + 66);
  const int32_t depth = planes * bits;
  // Indexes of up to 4 bits use the header's 16 colours, 8 bits the 256 at the end, and planes
  // of 8 bits are red, green and blue (a fourth plane is ignored).
  const bool headerPalette = (bits == 1 || bits == 2 || bits == 4) && depth <= 4;
  const bool endPalette = bits == 8 && planes == 1;
  const bool trueColor = bits == 8 && planes >= 3;
  if (!headerPalette && !endPalette && !trueColor)
    PcxRefuse(std::to_string(planes) + " planes of " + std::to_string(bits) + " bits are not read");
  if (width <= 0 || height <= 0) PcxRefuse("the window is empty");
  if (!PictureSizeAllowed(width, height)) throw TPictureError("the PCX picture is too large");
  if (bytesPerLine * 8 < size_t(width) * size_t(bits)) PcxRefuse("the lines are shorter than the picture is wide");

  std::array<uint32_t, 256> palette{};
  size_t dataEnd = size;
  if (headerPalette) {
    for (size_t i = 0; i < 16; ++i) palette[i] = PcxRgb(data[16 + i * 3], data[17 + i * 3], data[18 + i * 3]);
  } else if (endPalette) {
    if (size < PcxHeaderSize + PcxPaletteSize + 1) PcxRefuse("the palette is missing");
    const uint8_t* p = data + size - PcxPaletteSize;
    for (size_t i = 0; i < 256; ++i) palette[i] = PcxRgb(p[i * 3], p[i * 3 + 1], p[i * 3 + 2]);
    // The palette and the marker byte before it are not picture data.
    dataEnd = size - PcxPaletteSize - 1;
  }

  TBitmap32 bitmap = TBitmap32::Make(int32_t(width), int32_t(height));
  bitmap.Opaque = true;
  std::vector<uint8_t> line(bytesPerLine * size_t(planes));
  TPcxRunDecoder runs(data, dataEnd, PcxHeaderSize);
  for (int32_t y = 0; y < bitmap.Height; ++y) {
    if (!runs.FillLine(line.data(), line.size())) PcxRefuse("the picture data ends at line " + std::to_string(y + 1));
    for (int32_t x = 0; x < bitmap.Width; ++x) {
      uint32_t pixel;
      if (trueColor) {
        const uint8_t r = line[size_t(x)];
        const uint8_t g = line[bytesPerLine + size_t(x)];
        const uint8_t b = line[2 * bytesPerLine + size_t(x)];
        pixel = PcxRgb(r, g, b);
      } else if (endPalette) {
        pixel = palette[line[size_t(x)]];
      } else {
        uint32_t index = 0;
        for (int32_t p = planes - 1; p >= 0; --p) {
          const uint8_t* plane = line.data() + size_t(p) * bytesPerLine;
          const size_t bit = size_t(x) * size_t(bits);
          const uint32_t value = plane[bit / 8] >> (8 - bits - bit % 8) & ((1u << bits) - 1);
          index |= value << (p * bits);
        }
        pixel = palette[index & 15];
      }
      bitmap.SetPixel(x, y, pixel);
    }
  }
  return bitmap;
}

}  // namespace tessarin
