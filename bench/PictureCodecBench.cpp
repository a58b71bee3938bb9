/*
 * Times decoding and encoding of TIFF, decoding of PCX, and two ways of reducing a bitmap to fewer
 * colours, all on pictures generated in memory. The photograph-like inputs take their colours from
 * one pixel function, so the codecs and the colour reduction work on the same kind of content.
 * Inputs are built before each timed loop, and the two encoded files are kept in function statics,
 * so repeated calls of a benchmark reuse them.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BenchState.h"
#include "document/pictures/ColorReduction.h"
#include "document/pictures/PictureReaders.h"
#include "document/pictures/TiffPictures.h"

namespace tessarin {

namespace {

const int32_t ScanWidth = bench::Sized(4000);
const int32_t ScanHeight = bench::Sized(3000);

// A photograph stand-in: smooth gradients with some texture, so that LZW and run-length coding
// find neither only runs nor only noise.
uint32_t PhotoPixel(int32_t x, int32_t y) {
  // The gradients are scaled to the full scan, not to the bitmap being filled, so a smaller
  // picture is its top left corner: with a scan width of 4000, red reaches only 63 at x = 999.
  const uint32_t r = uint32_t(x * 255 / ScanWidth);
  const uint32_t g = uint32_t(y * 255 / ScanHeight);
  // The product term bends the pattern, and the mask wraps the sum: x = 700, y = 500 gives 100 +
  // 100 + 683 = 883, stored as 115.
  const uint32_t b = uint32_t((x / 7 + y / 5 + ((x * y) >> 9)) & 255);
  return 0xFF000000u | r << 16 | g << 8 | b;
}

TBitmap32 Photo(int32_t width, int32_t height) {
  TBitmap32 bitmap = TBitmap32::Make(width, height);
  bitmap.Opaque = true;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) bitmap.SetPixel(x, y, PhotoPixel(x, y));
  return bitmap;
}

const std::vector<uint8_t>& LargeTiff() {
  static const std::vector<uint8_t> file = WriteTiff(Photo(ScanWidth, ScanHeight));
  return file;
}

// A 24-bit PCX, three planes of 8 bits per line, each run-length coded.
const std::vector<uint8_t>& LargePcx() {
  static const std::vector<uint8_t> file = [] {
    std::vector<uint8_t> out(128, 0);
    out[0] = 10, out[1] = 5, out[2] = 1, out[3] = 8, out[65] = 3;
    // The header holds the last column and row, not the size, low byte first: a width of 4000 is
    // stored as 3999, bytes 0x9F and 0x0F.
    out[8] = uint8_t((ScanWidth - 1) & 255), out[9] = uint8_t((ScanWidth - 1) >> 8);
    out[10] = uint8_t((ScanHeight - 1) & 255), out[11] = uint8_t((ScanHeight - 1) >> 8);
    out[66] = uint8_t(ScanWidth & 255), out[67] = uint8_t(ScanWidth >> 8);
    for (int32_t y = 0; y < ScanHeight; ++y)
      for (int32_t plane = 0; plane < 3; ++plane)
        for (int32_t x = 0; x < ScanWidth;) {
          // Planes 0, 1 and 2 shift by 16, 8 and 0, giving red, green and blue.
          const uint8_t v = uint8_t(PhotoPixel(x, y) >> (16 - 8 * plane));
          int32_t run = 1;
          while (x + run < ScanWidth && run < 63 && uint8_t(PhotoPixel(x + run, y) >> (16 - 8 * plane)) == v) ++run;
          // The low six bits hold the count, hence the limit of 63. A single byte from 192 up
          // needs a prefix too, or it would read as a count: 200 becomes 0xC1 0xC8.
          if (run > 1 || v >= 192) out.push_back(uint8_t(0xC0 | run));
          out.push_back(v);
          x += run;
        }
    return out;
  }();
  return file;
}

void BM_DecodeTiff4000x3000(benchmark::State& state) {
  const std::vector<uint8_t>& file = LargeTiff();
  for (auto _ : state) benchmark::DoNotOptimize(ReadTiff(file.data(), file.size()));
  // The rate counts encoded bytes, not decoded pixels.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_DecodeTiff4000x3000)->Unit(benchmark::kMillisecond);

void BM_EncodeTiff4000x3000(benchmark::State& state) {
  const TBitmap32 bitmap = Photo(ScanWidth, ScanHeight);
  for (auto _ : state) benchmark::DoNotOptimize(WriteTiff(bitmap));
}
BENCHMARK(BM_EncodeTiff4000x3000)->Unit(benchmark::kMillisecond);

void BM_DecodePcx4000x3000(benchmark::State& state) {
  const std::vector<uint8_t>& file = LargePcx();
  for (auto _ : state) benchmark::DoNotOptimize(ReadPcx(file.data(), file.size()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_DecodePcx4000x3000)->Unit(benchmark::kMillisecond);

// Reducing a photograph to 256 colours: the octree, then the dithered mapping.
void BM_QuantizePhotoTo256Colours(benchmark::State& state) {
  const TDibBitmap photo = DibFromBitmap32(Photo(int32_t(state.range(0)), int32_t(state.range(0)) * 3 / 4));
  for (auto _ : state) {
    // Each pass starts from the unreduced picture; making the copy is part of the measured time.
    TDibBitmap copy = photo;
    benchmark::DoNotOptimize(QuantizeBitmap(copy, 7));
  }
}
BENCHMARK(BM_QuantizePhotoTo256Colours)->Arg(bench::Sized(1000))->Arg(bench::Sized(4000))->Unit(benchmark::kMillisecond);

// The lossless rewrite of a picture of 256 colours as an 8-bit palette picture.
void BM_ReduceToPalette(benchmark::State& state) {
  TBitmap32 bitmap = TBitmap32::Make(2000, 1500);
  bitmap.Opaque = true;
  for (int32_t y = 0; y < bitmap.Height; ++y)
    for (int32_t x = 0; x < bitmap.Width; ++x) bitmap.SetPixel(x, y, 0xFF000000u | uint32_t((x / 8 + y / 8) % 256) * 0x010101u);
  const TDibBitmap picture = DibFromBitmap32(bitmap);
  for (auto _ : state) {
    TDibBitmap copy = picture;
    benchmark::DoNotOptimize(ReduceBitmapToPalette(copy));
  }
}
BENCHMARK(BM_ReduceToPalette)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace tessarin
