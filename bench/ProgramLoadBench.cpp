// Opening and paginating a long generated document with everything the program's start-up
// installs: the post-load fix-ups, the completion word index that hears of every paragraph the
// model makes, the real layout with its header and footer fields. The engine benchmarks of the
// readers and of pagination run without these services, so a cost that one of them adds on
// every paragraph or page shows here only. The same content comes as RTF and as DOCX, with a
// footer that numbers the pages.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdint>
#include <string>

#include "LongDocument.h"
#include "ProgramRun.h"
#include "document/io/FormatDetection.h"
#include "document/layout/Pagination.h"
#include "document/model/TDoc.h"
#include "ui/mainwindow/DocDispatcher.h"

namespace tessarin {

namespace {

using bench::TLongDocument;
using bench::TProgramRun;

// About 3,000 characters make a page.
constexpr int32_t LongDocumentPages = 1210;

const TLongDocument& LongDocument() {
  static const TLongDocument document = bench::MakeLongDocument(bench::Sized(LongDocumentPages));
  return document;
}

void OpenLongDocument(benchmark::State& state, const std::string& data, TDocFormat format) {
  TProgramRun run;
  if (!run.Write(data, format)) {
    state.SkipWithError("no temporary folder");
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
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

// Every page of the document just opened, its lines broken on the way, as printing or a page
// count after opening needs them.
void PaginateLongDocument(benchmark::State& state, const std::string& data, TDocFormat format) {
  TProgramRun run;
  if (!run.Write(data, format)) {
    state.SkipWithError("no temporary folder");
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

static void BM_ProgramOpenLongRtf(benchmark::State& state) {
  OpenLongDocument(state, LongDocument().Rtf, TDocFormat::Rtf);
}
BENCHMARK(BM_ProgramOpenLongRtf)->Unit(benchmark::kMillisecond);

static void BM_ProgramOpenLongDocx(benchmark::State& state) {
  OpenLongDocument(state, LongDocument().Docx, TDocFormat::Docx);
}
BENCHMARK(BM_ProgramOpenLongDocx)->Unit(benchmark::kMillisecond);

static void BM_ProgramPaginateLongRtf(benchmark::State& state) {
  PaginateLongDocument(state, LongDocument().Rtf, TDocFormat::Rtf);
}
BENCHMARK(BM_ProgramPaginateLongRtf)->Unit(benchmark::kMillisecond);

static void BM_ProgramPaginateLongDocx(benchmark::State& state) {
  PaginateLongDocument(state, LongDocument().Docx, TDocFormat::Docx);
}
BENCHMARK(BM_ProgramPaginateLongDocx)->Unit(benchmark::kMillisecond);

}  // namespace tessarin
