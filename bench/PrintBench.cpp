// Printing 400 pages of the generated document to a PDF file through the printer device, beside
// drawing the same pages on the plain PDF canvas: the whole time and the time per page. Then a
// pair on one document of about as many pages, opened as the user opens a file: opening and
// paginating it, and printing every page of it, so that the two times compare page for page.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "ProgramRun.h"
#include "WindowBench.h"
#include "document/layout/Pagination.h"
#include "document/layout/TBox.h"
#include "document/model/TDocState.h"
#include "platform/ICanvas.h"
#include "platform/IPrinterDevice.h"
#include "tools/print/PrintJob.h"

namespace tessarin::bench {
namespace {

const int32_t PrintedPages = Sized(400);

class TNoQuestions final : public IPrintJobQuestions {
public:
  TAnswer AskExtraScale(int32_t) override { return TAnswer::No; }
  bool PromptTwoSided(int32_t, int32_t, const TTwoSidedPrinterInfo&) override { return true; }
  void BookletRefused() override {}
};

std::filesystem::path OutputFile(const char* name) { return std::filesystem::temp_directory_path() / name; }

// Six and a half paragraphs fill a page of the generated text.
const std::string& PairedDocument() {
  static const std::string rtf = GenerateRtf(Sized(2600));
  return rtf;
}

}  // namespace

static void BM_PrintToPdf(benchmark::State& state) {
  TWindowBench bench;
  if (!bench.Loaded || bench.Doc->PageCount() < PrintedPages) {
    state.SkipWithError("the generated document did not load");
    return;
  }
  TPrintChoices choices;
  choices.Ranges = {{0, PrintedPages - 1}};
  TNoQuestions questions;
  const std::filesystem::path file = OutputFile("tessarin_print_bench.pdf");
  for (auto _ : state) {
    std::unique_ptr<IPrinterDevice> printer = MakePdfPrinter(file, int32_t(state.range(0)));
    PrintLaidOutDoc(*bench.Doc, *printer, choices, questions, "bench.rtf");
    printer->Finish();
  }
  // Seconds per page, as the counter shows the inverse rate.
  state.counters["per_page"] = benchmark::Counter(double(state.iterations()) * PrintedPages,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  std::filesystem::remove(file);
}
BENCHMARK(BM_PrintToPdf)->Arg(600)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same pages drawn on the plain PDF canvas at the same resolution, with no sheet layout.
static void BM_PdfCanvasPages(benchmark::State& state) {
  TWindowBench bench;
  if (!bench.Loaded || bench.Doc->PageCount() < PrintedPages) {
    state.SkipWithError("the generated document did not load");
    return;
  }
  TDoc& doc = *bench.Doc;
  const int32_t dpi = int32_t(state.range(0));
  const std::filesystem::path file = OutputFile("tessarin_canvas_bench.pdf");
  TDocView& view = doc.View();
  const int32_t screen = view.ScreenPixelsPerInch(), x = view.ZoomedPixelsPerInchX(), y = view.ZoomedPixelsPerInchY(),
                horz = view.HorzZoom(), zoom = view.Zoom();
  for (auto _ : state) {
    TPushedState printing(doc.State(), DocState::Printing);
    view.SetOutputResolution(screen, dpi, dpi, dpi * 100 / std::max(1, screen));
    view.SetOutputZoom(dpi * 100 / std::max(1, screen));
    doc.UpdatePixelMetrics();
    std::unique_ptr<IPagedCanvas> canvas = MakePdfCanvas(file, 12240, 15840, dpi);
    for (int32_t i = 0; i < PrintedPages; ++i) {
      if (i) canvas->NewPage();
      doc.Page(i).CalcPixelRects();
      doc.Page(i).Paint(*canvas, 0, 0);
    }
    canvas->Finish();
  }
  view.SetOutputResolution(screen, x, y, horz);
  view.SetOutputZoom(zoom);
  doc.UpdatePixelMetrics();
  for (int32_t i = 0; i < doc.PageCount(); ++i) doc.Page(i).CalcPixelRects();
  std::filesystem::remove(file);
}
BENCHMARK(BM_PdfCanvasPages)->Arg(600)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_OpenAndPaginatePrintedDocument(benchmark::State& state) {
  TProgramRun run;
  if (!run.Write(PairedDocument(), TDocFormat::Rtf)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    run.Close();
    state.ResumeTiming();
    if (!run.Open()) {
      state.SkipWithError("the document did not load");
      return;
    }
    PaginateAll(*run.Doc);
  }
  if (run.Doc) state.counters["pages"] = double(run.Doc->PageCount());
}
BENCHMARK(BM_OpenAndPaginatePrintedDocument)->Unit(benchmark::kMillisecond)->Iterations(1);

// Every page of the same document, opened and paginated before the clock starts.
static void BM_PrintOpenedDocumentToPdf(benchmark::State& state) {
  TProgramRun run;
  if (!run.Write(PairedDocument(), TDocFormat::Rtf) || !run.Open()) {
    state.SkipWithError("the document did not load");
    return;
  }
  PaginateAll(*run.Doc);
  TNoQuestions questions;
  const std::filesystem::path file = OutputFile("tessarin_print_pair_bench.pdf");
  for (auto _ : state) {
    std::unique_ptr<IPrinterDevice> printer = MakePdfPrinter(file, int32_t(state.range(0)));
    PrintLaidOutDoc(*run.Doc, *printer, TPrintChoices(), questions, "long.rtf");
    printer->Finish();
  }
  state.counters["pages"] = double(run.Doc->PageCount());
  // The file's size, so that a cheaper compression shows what it costs on disk.
  std::error_code error;
  const uintmax_t bytes = std::filesystem::file_size(file, error);
  if (!error) state.counters["bytes"] = double(bytes);
  std::filesystem::remove(file);
}
BENCHMARK(BM_PrintOpenedDocumentToPdf)->Arg(600)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace tessarin::bench
