// Scrolling a document window one screen down in a document of a thousand pages, from the
// scroll bar's event to the painted widget: the window moves the pixels it keeps and the
// engine paints only the strip that came into view. The program runs headless, started by its
// own start-up, with the document window's services on top.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "WindowBench.h"
#include "controls/TScrollBarEx.h"

namespace tessarin {

namespace {

void BM_DocWindowScrollOneScreen(benchmark::State& state) {
  bench::TWindowBench bench;
  if (!bench.Loaded) {
    state.SkipWithError("the generated document did not load");
    return;
  }
  TScrollBarEx& bar = *bench.Form->VertBar();
  const int32_t screen = bench.Form->GetTextAreaRect().Height();
  for (auto _ : state) {
    const int32_t next = bar.Position() + screen;
    if (next > bar.Bar().Max - bar.Bar().PageSize) {
      state.PauseTiming();
      bar.SetPosition(0);
      QApplication::processEvents();
      state.ResumeTiming();
      continue;
    }
    bar.SetPosition(next);
    QApplication::processEvents();
  }
  state.counters["pages"] = double(bench.Doc->PageCount());
}
BENCHMARK(BM_DocWindowScrollOneScreen)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace tessarin
