// Saving a generated document of about 400 pages as DOC, beside saving the same document as
// RTF, into memory, in bytes of the document's text per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "BenchState.h"
#include "BenchOutput.h"
#include "GeneratedDocument.h"
#include "document/formats/doc/DocWriter.h"
#include "document/io/DocWriters.h"
#include "document/io/TDocLoader.h"
#include "document/io/rtf/RtfReader.h"
#include "document/io/rtf/RtfWriter.h"
#include "document/model/TDoc.h"

namespace tessarin {

using bench::LoadGenerated;
using bench::MakeRtf;
using bench::TMemoryOutput;
using bench::WholeMainStory;

// The writer as the save routine runs it: the pre-pass, then the whole file into the output.
static void BM_SaveDoc400Pages(benchmark::State& state) {
  const std::string rtf = MakeRtf(int32_t(state.range(0)));
  const std::unique_ptr<TDoc> doc = LoadGenerated(state, rtf);
  TDocSavingOptions options;
  options.ToMemory = 1;
  options.Format = int32_t(TDocFormat::Doc);
  options.Range = WholeMainStory(*doc);
  int64_t written = 0;
  for (auto _ : state) {
    TMemoryOutput output;
    TDocWriteContext context(*doc, options, output, true);
    RunWritePrePass(context, int32_t(TDocFormat::Doc));
    if (WriteDoc(context) != 0) state.SkipWithError("the write failed");
    written = output.Output.Count();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rtf.size()));
  state.counters["file bytes"] = double(written);
}
BENCHMARK(BM_SaveDoc400Pages)->Arg(bench::Sized(400))->Unit(benchmark::kMillisecond);

static void BM_SaveRtfBesideDoc400Pages(benchmark::State& state) {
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
  state.counters["file bytes"] = double(written);
}
BENCHMARK(BM_SaveRtfBesideDoc400Pages)->Arg(bench::Sized(400))->Unit(benchmark::kMillisecond);

}  // namespace tessarin
