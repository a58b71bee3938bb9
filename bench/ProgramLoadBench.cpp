// Opening and paginating a long generated document with everything the program's start-up
// installs: the post-load fix-ups, the completion word index that hears of every paragraph the
// model makes, the real layout with its header and footer fields. The engine benchmarks of the
// readers and of pagination run without these services, so a cost that one of them adds on
// every paragraph or page shows here only. The same content comes as RTF and as DOCX, with a
// footer that numbers the pages.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "LongDocument.h"
#include "WindowBench.h"
#include "app/ProgramParts.h"
#include "app/ProgramStartup.h"
#include "document/io/FormatDetection.h"
#include "document/layout/Pagination.h"
#include "document/model/TDoc.h"
#include "foundation/Resources.h"
#include "foundation/TOptionsHolder.h"
#include "ui/mainwindow/DocDispatcher.h"
#include "ui/mainwindow/DocDispatcherInstall.h"

namespace tessarin {

namespace {

using bench::TLongDocument;

// About 3,000 characters make a page.
constexpr int32_t LongDocumentPages = 1210;

const TLongDocument& LongDocument() {
  static const TLongDocument document = bench::MakeLongDocument(bench::Sized(LongDocumentPages));
  return document;
}

// The program started headless as its own start-up starts it: the units, the main window and
// the document dispatcher, whose open command reads the document from a file of the run's own
// folder, for one benchmark.
class TProgramRun {
public:
  TProgramRun() {
    bench::MakeApplication();
    std::string pattern = (std::filesystem::temp_directory_path() / "tessarin-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) Folder = pattern;
    // The benchmark runs in the build tree, where the program's resources are compiled into the
    // folder of the program's sources beside it.
    std::error_code ec;
    SetResourceFolder(std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "src");
    Program = StartProgram({"-dls", "-dss"});
    OptionsHolder().BackupFolder = Folder / "backups";
    Parts = std::make_unique<TProgramParts>();
    Parts->CreateMainWindow();
    Parts->CreateDocDispatcher();
    DocDispatcher().SetTemplatesFolder(Folder / "Templates" / "");
  }
  TProgramRun(const TProgramRun&) = delete;
  TProgramRun& operator=(const TProgramRun&) = delete;
  ~TProgramRun() {
    Close();
    Parts->FreeDocDispatcher();
    Parts->FreeMainWindow();
    Parts.reset();
    Program->Shutdown();
    Program.reset();
    SetResourceFolder({});
    std::error_code ec;
    if (!Folder.empty()) std::filesystem::remove_all(Folder, ec);
  }

  // The file the document is opened from.
  bool Write(const std::string& data, TDocFormat format) {
    if (Folder.empty()) return false;
    File = Folder / (format == TDocFormat::Docx ? "long.docx" : "long.rtf");
    std::ofstream out(File, std::ios::binary);
    out.write(data.data(), std::streamsize(data.size()));
    return bool(out);
  }

  // Opened as the user opens a file; nullptr when it did not. The idle work it posts (the
  // menus, the status bar) is left waiting: it is not the opening's.
  TDoc* Open() {
    if (!DocDispatcher().OpenDocument(File, DetectDocFormat, 0)) return nullptr;
    Doc = &DocDispatcher().Doc(DocDispatcher().DocCount() - 1);
    return Doc;
  }

  void Close() {
    if (Doc) DocDispatcher().RemoveDocument(*Doc, true);
    Doc = nullptr;
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  std::filesystem::path Folder;
  std::filesystem::path File;
  std::unique_ptr<TProgram> Program;
  std::unique_ptr<TProgramParts> Parts;
  TDoc* Doc = nullptr;
};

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
