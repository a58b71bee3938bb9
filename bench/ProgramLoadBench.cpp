// Opening and paginating a long generated document with everything the program's start-up
// installs: the post-load fix-ups, the completion word index that hears of every paragraph the
// model makes, the real layout with its header and footer fields. The engine benchmarks of the
// readers and of pagination run without these services, so a cost that one of them adds on
// every paragraph or page shows here only. The same content comes as RTF, DOCX, ODT and DOC, at
// about 250 and 1,210 pages, with a footer that numbers the pages.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdint>
#include <map>
#include <string>

#include "BenchOutput.h"
#include "GeneratedDocument.h"
#include "LongDocument.h"
#include "ProgramRun.h"
#include "document/formats/doc/DocWriter.h"
#include "document/io/DocWriters.h"
#include "document/io/FormatDetection.h"
#include "document/layout/Pagination.h"
#include "document/model/TDoc.h"
#include "ui/mainwindow/DocDispatcher.h"

namespace tessarin {

namespace {

using bench::TLongDocument;
using bench::TProgramRun;

// About 3,000 characters make a page.
constexpr int32_t ShortDocumentPages = 250;
constexpr int32_t LongDocumentPages = 1210;

const TLongDocument& LongDocument(int32_t pages) {
  static std::map<int32_t, TLongDocument> documents;
  auto found = documents.find(pages);
  if (found == documents.end()) found = documents.emplace(pages, bench::MakeLongDocument(bench::Sized(pages))).first;
  return found->second;
}

// The DOC is what the program's own writer makes of the RTF once the program opened it, as a
// user who saves it as DOC gets; made once for each size, by the first run that asks.
const std::string& LongDocFile(TProgramRun& run, int32_t pages) {
  static std::map<int32_t, std::string> files;
  std::string& file = files[pages];
  if (!file.empty() || !run.Write(LongDocument(pages).Rtf, TDocFormat::Rtf) || !run.Open()) return file;
  TDocSavingOptions options;
  options.ToMemory = 1;
  options.Format = int32_t(TDocFormat::Doc);
  options.Range = bench::WholeMainStory(*run.Doc);
  bench::TMemoryOutput output;
  TDocWriteContext context(*run.Doc, options, output, true);
  RunWritePrePass(context, int32_t(TDocFormat::Doc));
  if (WriteDoc(context) == 0) file.assign(reinterpret_cast<const char*>(output.Output.Data()), size_t(output.Output.Count()));
  run.Close();
  return file;
}

// The document of that size in that format written to the run's file; false when it could not be.
bool WriteLongDocument(TProgramRun& run, TDocFormat format, int32_t pages) {
  const TLongDocument& document = LongDocument(pages);
  const std::string& data = format == TDocFormat::Docx  ? document.Docx
                            : format == TDocFormat::Odt ? document.Odt
                            : format == TDocFormat::Doc ? LongDocFile(run, pages)
                                                        : document.Rtf;
  return !data.empty() && run.Write(data, format);
}

void OpenLongDocument(benchmark::State& state, TDocFormat format) {
  TProgramRun run;
  if (!WriteLongDocument(run, format, int32_t(state.range(0)))) {
    state.SkipWithError("the document could not be written");
    return;
  }
  for (auto _ : state) {
    if (!run.Open()) {
      state.SkipWithError("the document did not load");
      return;
    }
    state.PauseTiming();
    run.Close();
    state.ResumeTiming();
  }
  state.counters["file_kb"] = double(std::filesystem::file_size(run.File)) / 1024.0;
}

// Every page of the document just opened, its lines broken on the way, as printing or a page
// count after opening needs them.
void PaginateLongDocument(benchmark::State& state, TDocFormat format) {
  TProgramRun run;
  if (!WriteLongDocument(run, format, int32_t(state.range(0)))) {
    state.SkipWithError("the document could not be written");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    run.Close();
    const bool loaded = run.Open() != nullptr;
    state.ResumeTiming();
    if (!loaded) {
      state.SkipWithError("the document did not load");
      return;
    }
    PaginateAll(*run.Doc);
  }
  if (run.Doc) state.counters["pages"] = double(run.Doc->PageCount());
}

}  // namespace

static void BM_ProgramOpenLongRtf(benchmark::State& state) { OpenLongDocument(state, TDocFormat::Rtf); }
BENCHMARK(BM_ProgramOpenLongRtf)->Arg(ShortDocumentPages)->Arg(LongDocumentPages)->Unit(benchmark::kMillisecond);

static void BM_ProgramOpenLongDocx(benchmark::State& state) { OpenLongDocument(state, TDocFormat::Docx); }
BENCHMARK(BM_ProgramOpenLongDocx)->Arg(ShortDocumentPages)->Arg(LongDocumentPages)->Unit(benchmark::kMillisecond);

static void BM_ProgramOpenLongOdt(benchmark::State& state) { OpenLongDocument(state, TDocFormat::Odt); }
BENCHMARK(BM_ProgramOpenLongOdt)->Arg(ShortDocumentPages)->Arg(LongDocumentPages)->Unit(benchmark::kMillisecond);

static void BM_ProgramOpenLongDoc(benchmark::State& state) { OpenLongDocument(state, TDocFormat::Doc); }
BENCHMARK(BM_ProgramOpenLongDoc)->Arg(ShortDocumentPages)->Arg(LongDocumentPages)->Unit(benchmark::kMillisecond);

static void BM_ProgramPaginateLongRtf(benchmark::State& state) { PaginateLongDocument(state, TDocFormat::Rtf); }
BENCHMARK(BM_ProgramPaginateLongRtf)->Arg(LongDocumentPages)->Unit(benchmark::kMillisecond);

static void BM_ProgramPaginateLongDocx(benchmark::State& state) { PaginateLongDocument(state, TDocFormat::Docx); }
BENCHMARK(BM_ProgramPaginateLongDocx)->Arg(LongDocumentPages)->Unit(benchmark::kMillisecond);

}  // namespace tessarin
