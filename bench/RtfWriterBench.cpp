// Saving a large formatted document as RTF into a memory output, in bytes written per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "BenchState.h"
#include "document/io/text/PlainTextWriter.h"
#include "document/io/rtf/RtfReader.h"
#include "document/io/rtf/RtfWriter.h"
#include "document/io/TDocLoader.h"
#include "BenchOutput.h"
#include "document/model/TDoc.h"
#include "foundation/TMemory.h"

namespace tessarin {

using bench::TMemoryOutput;

namespace {

// Paragraphs of words with a bold or italic word, an accented letter or a tab now and then;
// the same every run.
std::string MakeRtf(size_t length) {
  std::string rtf = "{\\rtf1\\ansi ";
  uint32_t seed = 4711;
  // Each call moves the shared seed on, so adding or reordering calls changes the whole text after
  // them. The multiplication wraps at 32 bits, and the upper 16 bits are taken because the low
  // ones repeat in short cycles. From 4711 the first call gives 26701, and 26701 % 80 = 61 makes a
  // first paragraph of 71 words.
  const auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % range;
  };
  // The size is checked between paragraphs only, so the text can pass the length by up to one
  // paragraph.
  while (rtf.size() < length) {
    const uint32_t words = 10 + next(80);
    for (uint32_t w = 0; w < words; ++w) {
      std::string word;
      const uint32_t letters = 2 + next(10);
      for (uint32_t i = 0; i < letters; ++i) word += char('a' + next(26));
      // Four of the 30 values add something special; the other 26 give a plain word. The braces
      // end bold or italic with the word.
      switch (next(30)) {
        case 0: rtf += "{\\b " + word + "} "; break;
        case 1: rtf += "{\\i " + word + "} "; break;
        case 2: rtf += word + "\\'e9 "; break;
        case 3: rtf += word + "\\tab "; break;
        default: rtf += word + " "; break;
      }
    }
    // The alignment follows \par, so it applies to the next paragraph. \ql is written out because
    // a paragraph otherwise keeps the centring of the one before.
    rtf += next(5) == 0 ? "\\par\\qc " : "\\par\\ql ";
  }
  return rtf + "}";
}

}  // namespace

// The document is loaded once, before the loop, so only the writing is timed.
static void BM_WriteRtf(benchmark::State& state) {
  RegisterRtfReader();
  const std::string rtf = MakeRtf(size_t(state.range(0)));
  TDoc doc(true);
  TDocOpeningOptions options;
  options.Source = DocSource::Memory;
  options.Format = 0;
  // Points into rtf, which is declared before the document and so outlives it.
  options.Data = reinterpret_cast<const uint8_t*>(rtf.data());
  options.DataSize = int32_t(rtf.size());
  if (!LoadDocument(doc, options)) state.SkipWithError("the document did not load");
  TRtfWriteSettings settings;
  const int32_t last = doc.StoryLastPar(Story::Main);
  MakeDocRange(0, 0, last, doc.Par(last).Length(), settings.Range);
  settings.ToMemory = true;
  int64_t written = 0;
  for (auto _ : state) {
    // A new output each time, so Count() gives the bytes of this write alone.
    TMemoryOutput output;
    if (WriteRtf(doc, output, settings) != 0) state.SkipWithError("the write failed");
    written += output.Output.Count();
  }
  // Already a sum over the iterations, so it is not multiplied by their number.
  state.SetBytesProcessed(written);
}
BENCHMARK(BM_WriteRtf)->Arg(bench::Sized(4 << 20))->Unit(benchmark::kMillisecond);

// A full read-write round trip: the text is loaded into a fresh document and written back, in
// source bytes per second.
static void BM_RtfReadWriteRoundTrip(benchmark::State& state) {
  RegisterRtfReader();
  const std::string rtf = MakeRtf(size_t(state.range(0)));
  // Building and destroying the document fall inside the timing too; generating the text does not.
  for (auto _ : state) {
    TDoc doc(true);
    TDocOpeningOptions options;
    options.Source = DocSource::Memory;
    options.Format = 0;
    options.Data = reinterpret_cast<const uint8_t*>(rtf.data());
    options.DataSize = int32_t(rtf.size());
    if (!LoadDocument(doc, options)) state.SkipWithError("the document did not load");
    TRtfWriteSettings settings;
    const int32_t last = doc.StoryLastPar(Story::Main);
    MakeDocRange(0, 0, last, doc.Par(last).Length(), settings.Range);
    settings.ToMemory = true;
    TMemoryOutput output;
    if (WriteRtf(doc, output, settings) != 0) state.SkipWithError("the write failed");
    benchmark::DoNotOptimize(output.Output.Data());
  }
  // Counts the RTF read, not the RTF written, whose size can differ.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rtf.size()));
}
BENCHMARK(BM_RtfReadWriteRoundTrip)->Arg(bench::Sized(4 << 20))->Unit(benchmark::kMillisecond);

}  // namespace tessarin
