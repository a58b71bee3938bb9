/*
 * Builds a metafile in memory and measures how fast PlayMetafile draws it into a bitmap.
 * LargeMetafile writes the header, then the records, most of them through Record, and last puts
 * the total size into the header, since it is not known earlier. The bytes are made once, before
 * the timed loop, and depend only on the number of shapes. Each iteration clears the page and
 * plays the whole metafile.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "BenchState.h"
#include "platform/ICanvas.h"
#include "platform/ITextMeasurer.h"
#include "platform/MetafilePlayer.h"

namespace tessarin {

namespace {

// Low byte first, whatever the byte order of the machine: 0x01020304 goes out as 04 03 02 01.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// The size includes the type and the size field themselves: four values make 8 + 4 * 4 = 24 bytes.
void Record(std::vector<uint8_t>& out, uint32_t type, std::initializer_list<uint32_t> values) {
  Put32(out, type);
  Put32(out, uint32_t(8 + 4 * values.size()));
  for (uint32_t v : values) Put32(out, v);
}

// A drawing of an A4 page's size as programs write them: thousands of pens, brushes, shapes,
// polylines, text runs and clip changes, in tenths of millimetres through an anisotropic window.
std::vector<uint8_t> LargeMetafile(int32_t shapes) {
  std::vector<uint8_t> out;
  Put32(out, 1);
  Put32(out, 108);
  // The eleventh value lies at byte 8 + 10 * 4 = 48 and stays 0 until the total size is known.
  // With the handle count and the next twelve values the header comes to the 108 bytes announced
  // above.
  for (uint32_t v : {0u, 0u, 793u, 1122u, 0u, 0u, 20999u, 29699u, 0x464D4520u, 0x10000u, 0u, 0u}) Put32(out, v);
  Put32(out, 8);  // handles
  for (uint32_t v : {0u, 0u, 0u, 9600u, 9600u, 2540u, 2540u, 0u, 0u, 0u, 2540000u, 2540000u}) Put32(out, v);
  Record(out, 17, {8});
  Record(out, 9, {2100, 2970});
  Record(out, 11, {794, 1123});
  const uint16_t face[] = {'A', 'r', 'i', 'a', 'l', 0};
  {
    Put32(out, 82);
    // The 92 bytes are seven values (28) and a face name of 32 two-byte units (64), filled up with
    // zeros after "Arial".
    Put32(out, 8 + 4 + 92);
    Put32(out, 3);
    for (uint32_t v : {uint32_t(-40), 0u, 0u, 0u, 400u, 0u, 0u}) Put32(out, v);
    for (int i = 0; i < 32; ++i) {
      const uint16_t c = i < 6 ? face[i] : 0;
      out.push_back(uint8_t(c)), out.push_back(uint8_t(c >> 8));
    }
  }
  Record(out, 37, {3});
  for (int32_t i = 0; i < shapes; ++i) {
    const uint32_t x = uint32_t(50 + (i * 37) % 1900), y = uint32_t(50 + (i * 53) % 2800);
    // The unsigned product wraps around, which spreads the colours: i = 1 gives 0x3779B1. The
    // exclusive or below turns that into 0xC8864E, so the two colours of a shape differ.
    const uint32_t color = uint32_t(i * 2654435761u) & 0xFFFFFF;
    Record(out, 39, {1, 0, color, 0});
    Record(out, 38, {2, 0, uint32_t(1 + i % 5), 0, color ^ 0xFFFFFF});
    Record(out, 37, {1});
    Record(out, 37, {2});
    switch (i % 6) {
      case 0: Record(out, 43, {x, y, x + 120, y + 80}); break;
      case 1: Record(out, 42, {x, y, x + 100, y + 100}); break;
      case 2: Record(out, 44, {x, y, x + 150, y + 60, 30, 30}); break;
      case 3: Record(out, 4, {0, 0, 0, 0, 4, x, y, x + 60, y + 90, x + 120, y, x + 180, y + 90}); break;
      case 4: Record(out, 47, {x, y, x + 100, y + 100, x + 100, y, x, y}); break;
      default: {
        // "Record 1234" as wide text with its advances.
        const char16_t text[] = u"Record 1234";
        Put32(out, 84);
        // 76 is the 8-byte start plus 17 values, 24 is eleven characters and a zero that keeps the
        // length a multiple of four, and 44 is eleven advances. The offsets 76 and 100 in the list
        // follow from these sizes.
        const uint32_t size = 76 + 24 + 44;
        Put32(out, size);
        for (uint32_t v : {0u, 0u, 0u, 0u, 1u, 0u, 0u, x, y, 11u, 76u, 0u, 0u, 0u, 0u, 0u, 100u}) Put32(out, v);
        for (int c = 0; c < 12; ++c) out.push_back(uint8_t(c < 11 ? text[c] : 0)), out.push_back(0);
        for (int c = 0; c < 11; ++c) Put32(out, 20);
        break;
      }
    }
    // The first branch runs at i = 0, 50, 100 and the second at 25, 75, 125, so they take turns.
    if (i % 50 == 0) {
      Record(out, 33, {});
      Record(out, 30, {x, y, x + 400, y + 400});
    } else if (i % 50 == 25) {
      Record(out, 34, {uint32_t(-1)});
    }
    Record(out, 40, {1});
    Record(out, 40, {2});
  }
  Record(out, 14, {0, 16, 20});
  // Taken after the last record, so that the size covers it as well.
  const uint32_t size = uint32_t(out.size());
  for (int i = 0; i < 4; ++i) out[48 + size_t(i)] = uint8_t(size >> (8 * i));
  return out;
}

}  // namespace

// A metafile of thousands of records played into a page-sized image at 96 pixels per inch.
static void BM_PlayLargeMetafile(benchmark::State& state) {
  const std::vector<uint8_t> data = LargeMetafile(int32_t(state.range(0)));
  TBitmap32 page = TBitmap32::Make(794, 1123);
  auto canvas = MakeBitmapCanvas(page);
  ITextMeasurer& measurer = SystemTextMeasurer();
  int64_t records = 0;
  for (auto _ : state) {
    // Clearing is part of the measured time and gives each pass the same white page.
    canvas->FillRect({0, 0, page.Width, page.Height}, 0xFFFFFF);
    records += PlayMetafile(*canvas, data.data(), data.size(), {0, 0, page.Width, page.Height}, &measurer).Records;
    benchmark::DoNotOptimize(page.Pixels.data());
  }
  state.SetItemsProcessed(records);
  state.SetBytesProcessed(state.iterations() * int64_t(data.size()));
}
BENCHMARK(BM_PlayLargeMetafile)->Arg(bench::Sized(1000))->Arg(bench::Sized(5000))->Unit(benchmark::kMillisecond);

}  // namespace tessarin
