#include <benchmark/benchmark.h>

#include "BenchState.h"
#include "foundation/TMemory.h"

namespace tessarin {

// Readers append every character and tag one by one: the cost per byte of a growing stream.
static void BM_AppendTextAndTags(benchmark::State& state) {
  const int64_t bytes = state.range(0);
  for (auto _ : state) {
    TMemory m;
    for (int64_t i = 0; i < bytes; i += 16) {
      m.AppendString("abcdefgh");
      AppendTag(m, 2, int32_t(i & 1));
    }
    benchmark::DoNotOptimize(m.Data());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_AppendTextAndTags)->Arg(bench::Sized(1 << 20))->Arg(bench::Sized(8 << 20));

}  // namespace tessarin
