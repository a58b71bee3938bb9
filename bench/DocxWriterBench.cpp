// Saving a generated document of about 400 pages as DOCX, beside saving the same document as
// RTF, into memory, in bytes of the document's text per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "BenchState.h"
#include "BenchOutput.h"
#include "GeneratedDocument.h"
#include "document/formats/docx/DocxWriter.h"
#include "document/formats/zip/TZipWriter.h"
#include "document/io/TDocLoader.h"
#include "document/io/rtf/RtfReader.h"
#include "document/io/rtf/RtfWriter.h"
#include "document/model/TDoc.h"

namespace tessarin {

using bench::LoadGenerated;
using bench::MakeRtf;
using bench::TMemoryOutput;
using bench::WholeMainStory;

// The document is generated and loaded before the loop, so only writing the package is timed. The
// argument is the page count: 400 pages ask for at least 1,200,000 bytes of RTF.
static void BM_SaveDocx400Pages(benchmark::State& state) {
  const std::string rtf = MakeRtf(int32_t(state.range(0)));
  const std::unique_ptr<TDoc> doc = LoadGenerated(state, rtf);
  TDocxWriteSettings settings;
  settings.Range = WholeMainStory(*doc);
  int64_t packageSize = 0;
  for (auto _ : state) {
    // A new sink for each iteration starts empty; its growth and release are part of the measured
    // time.
    TStringZipSink sink;
    WriteDocxPackage(*doc, settings, sink);
    packageSize = int64_t(sink.Bytes.size());
    benchmark::DoNotOptimize(sink.Bytes.data());
  }
  // Throughput counts the length of the source RTF, not of the package, so that compression does
  // not change the unit and the rate compares directly with the RTF benchmark's.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rtf.size()));
  state.counters["package bytes"] = double(packageSize);
}
BENCHMARK(BM_SaveDocx400Pages)->Arg(bench::Sized(400))->Unit(benchmark::kMillisecond);

static void BM_SaveRtf400Pages(benchmark::State& state) {
  // The generator's seed is fixed, so the same page count yields the same text as in the DOCX
  // benchmark.
  const std::string rtf = MakeRtf(int32_t(state.range(0)));
  const std::unique_ptr<TDoc> doc = LoadGenerated(state, rtf);
  TRtfWriteSettings settings;
  settings.Range = WholeMainStory(*doc);
  settings.ToMemory = true;
  int64_t written = 0;
  for (auto _ : state) {
    TMemoryOutput output;
    if (WriteRtf(*doc, output, settings) != 0) state.SkipWithError("the write failed");
    written = output.Output.Count();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rtf.size()));
  // The size from the last iteration, reported beside the rate because the rate does not depend on
  // it.
  state.counters["file bytes"] = double(written);
}
BENCHMARK(BM_SaveRtf400Pages)->Arg(bench::Sized(400))->Unit(benchmark::kMillisecond);

}  // namespace tessarin
