// Opening and saving a large plain-text document: the reader from a memory block through the
// load routine, and the 8-bit writer into a memory output, in bytes per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "BenchState.h"
#include "document/io/text/PlainTextReader.h"
#include "document/io/text/PlainTextWriter.h"
#include "document/io/TDocLoader.h"
#include "BenchOutput.h"
#include "document/model/TDoc.h"
#include "foundation/TMemory.h"

namespace tessarin {

using bench::TMemoryOutput;

namespace {

// Lines of 20 to 119 characters, words with blanks, a tab or a dash now and then, CR LF
// between lines and a blank line every 20 lines; the same every run.
std::string MakeText(size_t length) {
  std::string text;
  uint32_t seed = 4711;
  const auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % range;
  };
  int32_t line = 0;
  while (text.size() < length) {
    const size_t lineLength = 20 + next(100);
    const size_t start = text.size();
    while (text.size() - start < lineLength) {
      const uint32_t word = 2 + next(10);
      for (uint32_t i = 0; i < word; ++i) text += char('a' + next(26));
      const uint32_t gap = next(40);
      text += gap == 0 ? "\t" : gap == 1 ? " \x96 " : " ";
    }
    text += ++line % 20 == 0 ? "\r\n\r\n" : "\r\n";
  }
  return text;
}

bool LoadText(TDoc& doc, const std::string& text) {
  TDocOpeningOptions options;
  options.Source = DocSource::Memory;
  options.Format = 6;
  options.Data = reinterpret_cast<const uint8_t*>(text.data());
  options.DataSize = int32_t(text.size());
  return LoadDocument(doc, options);
}

}  // namespace

static void BM_ReadPlainText(benchmark::State& state) {
  RegisterTextReader();
  const std::string text = MakeText(size_t(state.range(0)));
  for (auto _ : state) {
    TDoc doc(true);
    if (!LoadText(doc, text)) state.SkipWithError("the text did not load");
    benchmark::DoNotOptimize(doc.ParCount());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ReadPlainText)->Arg(bench::Sized(4 << 20))->Unit(benchmark::kMillisecond);

static void BM_WritePlainText(benchmark::State& state) {
  RegisterTextReader();
  const std::string text = MakeText(size_t(state.range(0)));
  TDoc doc(true);
  if (!LoadText(doc, text)) state.SkipWithError("the text did not load");
  const int32_t last = doc.StoryLastPar(Story::Main);
  TDocRange range;
  MakeDocRange(0, 0, last, doc.Par(last).Length(), range);
  for (auto _ : state) {
    TMemoryOutput output;
    TPlainTextWriter writer(doc, output, range, 0, false);
    if (writer.WritePlainText(false) != 0) state.SkipWithError("the write failed");
    benchmark::DoNotOptimize(output.Output.Count());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_WritePlainText)->Arg(bench::Sized(4 << 20))->Unit(benchmark::kMillisecond);

}  // namespace tessarin
