#include <benchmark/benchmark.h>

#include "foundation/TServiceBitmap.h"
#include "platform/ICanvas.h"

namespace tessarin {

// Every repaint of a full-HD window starts by clearing the service bitmap: direct writes against
// the same fill through the canvas.
static void BM_ServiceBitmapFillScreen(benchmark::State& state) {
  TServiceBitmap bitmap(1920, 1080);
  bitmap.AllocBitmap();
  const TRect all{0, 0, bitmap.Width(), bitmap.Height()};
  const bool throughCanvas = state.range(0) != 0;
  for (auto _ : state) {
    if (throughCanvas) bitmap.Canvas().FillRect(all, 0xFFFFFF);
    else bitmap.FillRect(all, 0xFFFFFF);
    benchmark::DoNotOptimize(bitmap.Bits());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(all.Width()) * all.Height() * 4);
}
BENCHMARK(BM_ServiceBitmapFillScreen)->Arg(0)->Arg(1);

// Table gridlines and text boundaries of a page: many dotted lines across the screen.
static void BM_ServiceBitmapDottedLines(benchmark::State& state) {
  TServiceBitmap bitmap(1920, 1080);
  bitmap.AllocBitmap();
  for (auto _ : state) {
    for (int32_t y = 0; y < 1080; y += 4) bitmap.DrawDottedHorzLine(0, 1919, 1, 0x808080, y);
    for (int32_t x = 0; x < 1920; x += 4) bitmap.DrawDottedVertLine(x, 0, 3, 0x808080, 1079);
    benchmark::DoNotOptimize(bitmap.Bits());
  }
}
BENCHMARK(BM_ServiceBitmapDottedLines);

}  // namespace tessarin
