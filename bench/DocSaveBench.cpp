// Saving a generated document of about 400 pages as DOC, beside saving the same document as
// RTF, into memory, in bytes of the document's text per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "BenchOutput.h"
#include "document/formats/doc/DocWriter.h"
#include "document/io/DocWriters.h"
#include "document/io/TDocLoader.h"
#include "document/io/rtf/RtfReader.h"
#include "document/io/rtf/RtfWriter.h"
#include "document/model/TDoc.h"

namespace tessarin {

using bench::TMemoryOutput;

namespace {

// About 3,000 characters make a page: paragraphs of words with a bold or italic word, an
// accented letter or a tab now and then, a heading every few paragraphs; the same every run.
std::string MakeDocSaveRtf(int32_t pages) {
  const size_t length = size_t(pages) * 3000;
  std::string rtf = "{\\rtf1\\ansi ";
  uint32_t seed = 4711;
  const auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % range;
  };
  while (rtf.size() < length) {
    if (next(8) == 0) rtf += "\\pard\\sb240\\sa120\\keepn{\\fs28\\b Heading " + std::to_string(rtf.size()) + "}\\par\\pard ";
    const uint32_t words = 40 + next(120);
    for (uint32_t w = 0; w < words; ++w) {
      std::string word;
      const uint32_t letters = 2 + next(10);
      for (uint32_t i = 0; i < letters; ++i) word += char('a' + next(26));
      switch (next(30)) {
        case 0: rtf += "{\\b " + word + "} "; break;
        case 1: rtf += "{\\i " + word + "} "; break;
        case 2: rtf += word + "\\'e9 "; break;
        case 3: rtf += word + "\\tab "; break;
        default: rtf += word + " "; break;
      }
    }
    rtf += next(5) == 0 ? "\\par\\qj " : "\\par\\ql ";
  }
  return rtf + "}";
}

std::unique_ptr<TDoc> LoadDocSaveSource(benchmark::State& state, const std::string& rtf) {
  RegisterRtfReader();
  auto doc = std::make_unique<TDoc>(true);
  TDocOpeningOptions options;
  options.Source = DocSource::Memory;
  options.Format = 0;
  options.Data = reinterpret_cast<const uint8_t*>(rtf.data());
  options.DataSize = int32_t(rtf.size());
  if (!LoadDocument(*doc, options)) state.SkipWithError("the document did not load");
  return doc;
}

TDocRange DocSaveRange(TDoc& doc) {
  TDocRange range;
  const int32_t last = doc.StoryLastPar(Story::Main);
  MakeDocRange(0, 0, last, doc.Par(last).Length(), range);
  return range;
}

}  // namespace

// The writer as the save routine runs it: the pre-pass, then the whole file into the output.
static void BM_SaveDoc400Pages(benchmark::State& state) {
  const std::string rtf = MakeDocSaveRtf(int32_t(state.range(0)));
  const std::unique_ptr<TDoc> doc = LoadDocSaveSource(state, rtf);
  TDocSavingOptions options;
  options.ToMemory = 1;
  options.Format = int32_t(TDocFormat::Doc);
  options.Range = DocSaveRange(*doc);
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
BENCHMARK(BM_SaveDoc400Pages)->Arg(400)->Unit(benchmark::kMillisecond);

static void BM_SaveRtfBesideDoc400Pages(benchmark::State& state) {
  const std::string rtf = MakeDocSaveRtf(int32_t(state.range(0)));
  const std::unique_ptr<TDoc> doc = LoadDocSaveSource(state, rtf);
  TRtfWriteSettings settings;
  settings.Range = DocSaveRange(*doc);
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
BENCHMARK(BM_SaveRtfBesideDoc400Pages)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace tessarin
