// Pagination of long documents on the system's fonts: a whole document, the first screen of
// it, and one keystroke in the middle through the dispatcher with the re-layout it causes.
#include <benchmark/benchmark.h>

#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "BenchText.h"
#include "LayoutState.h"
#include "QuietServices.h"
#include "document/layout/LayoutUpdate.h"
#include "document/layout/LineBreaking.h"
#include "document/layout/LineBreakingServices.h"
#include "document/layout/Pagination.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/model/ContentTags.h"
#include "document/model/DocServices.h"
#include "document/model/ModelHooks.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/TFontManager.h"
#include "foundation/TKerningManager.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TTabManager.h"
#include "platform/IFontSystem.h"
#include "platform/ILocale.h"
#include "platform/ITextMeasurer.h"

namespace tessarin {

namespace {

using bench::Next;

constexpr int32_t All = std::numeric_limits<int32_t>::max();
// A Letter page with the default margins holds about 46 lines of 12-point text; eight-line
// paragraphs with their spacing make about six a page.
constexpr int32_t ParagraphsPerPage = 6;

// Words of 1 to 12 letters, a bold run now and then, about 600 characters a paragraph.
void FillParagraph(TPar& par, uint32_t& seed) {
  char word[16];
  while (par.Content().Count() < 600) {
    if (Next(seed) % 40 == 0) AppendTag(par.Content(), CharValue::Bold, int32_t(Next(seed) % 2));
    const int32_t length = 1 + int32_t(Next(seed) % 12);
    for (int32_t k = 0; k < length; ++k) word[k] = char('a' + Next(seed) % 26);
    par.Content().AppendString(std::string_view(word, size_t(length)));
    par.Content().AppendString(Next(seed) % 15 == 0 ? ". " : " ");
  }
  AppendTag(par.Content(), TagKinds::SpecialChar, PlainCode::ParEnd);
  par.Plain() = PlainOfContent(par.Content().Data(), par.Content().Count());
}

// Caret, scrolling and painting do nothing here: only layout is measured.
class TQuietView final : public bench::TQuietLayoutUpdate {
public:
  int32_t LastVisiblePage(TDoc& doc) override { return VisiblePage(doc); }

  // The page the window shows: the one holding the caret.
  static int32_t VisiblePage(TDoc& doc) {
    const TPar& par = doc.Par(doc.Caret().Par);
    if (par.Lines().empty() || !par.Lines().front()->Box) return 0;
    return par.Lines().front()->Box->Page->PageIndex;
  }
};

struct TPaginationSetup {
  TPaginationSetup() : Layout(&View) {
    bench::MakeLayoutManagers(State);
    bench::InstallLineLayout(State, Locale);
  }

  // A visible document, so that keystrokes are recorded as operations.
  std::unique_ptr<TDoc> Document(int32_t pages) {
    bench::TQuietWindows windows;
    DocServices().Windows = &windows;
    auto doc = std::make_unique<TDoc>(false);
    DocServices().Windows = nullptr;
    uint32_t seed = 20261214;
    std::vector<TParPtr> pars;
    for (int32_t p = 0; p < pages * ParagraphsPerPage; ++p) {
      TParPtr par = NewPar(doc.get());
      par->Format() = DefParFormat();
      par->Format()[ParValue::SpaceAfter] = 120;
      if (p % 11 == 0) par->Format()[ParValue::KeepWithNext] = 1;
      FillParagraph(*par, seed);
      pars.push_back(std::move(par));
    }
    doc->RemovePars(0, doc->ParCount());
    doc->InsertPars(Story::Main, 0, std::move(pars));
    doc->UpdateSections();
    return doc;
  }

  bench::TBenchState State;
  TFakeLocale Locale{'.'};
  TQuietView View;
  TLayoutUpdate Layout;
};

}  // namespace

// Every page of a 1,000-page document, its lines broken once before timing: what printing and
// page counts cost.
static void BM_PaginateWholeDocument(benchmark::State& state) {
  TPaginationSetup s;
  auto doc = s.Document(int32_t(state.range(0)));
  Paginate(*doc, 0, All);
  for (auto _ : state) Paginate(*doc, 0, All);
  state.counters["pages"] = double(doc->PageCount());
  state.counters["paragraphs"] = double(doc->ParCount());
}
BENCHMARK(BM_PaginateWholeDocument)->Arg(bench::Sized(1000))->Unit(benchmark::kMillisecond);

// Breaking and paginating from scratch as far as the first screen needs: the visible pages
// and five more, after the document was just opened.
static void BM_TimeToFirstVisiblePage(benchmark::State& state) {
  TPaginationSetup s;
  auto doc = s.Document(int32_t(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    FreePagesFrom(*doc, 0);
    for (int32_t p = 0; p < doc->ParCount(); ++p) doc->Par(p).RebuildLines(false, 0);
    state.ResumeTiming();
    Paginate(*doc, 0, 0 + 5);
  }
  state.counters["pages"] = double(doc->PageCount());
}
BENCHMARK(BM_TimeToFirstVisiblePage)->Arg(bench::Sized(1000))->Unit(benchmark::kMillisecond);

// One keystroke in the middle of a 500-page document through the dispatcher, with the real
// re-layout: range 1 types a letter into a line that keeps the paragraph's line count (the
// fast path), range 0 a line break's worth of text that adds a line (pagination again from
// the page).
static void BM_KeystrokeWithRelayout(benchmark::State& state) {
  TPaginationSetup s;
  ILayoutUpdate* previous = InstallLayoutUpdate(s.Layout);
  RegisterOperationBody(otTypeText, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    InsertTypedText(doc, params.Ref<TMemory>(0));
  });
  auto doc = s.Document(bench::Sized(500));
  Paginate(*doc, 0, All);
  const int32_t middle = doc->ParCount() / 2;
  const bool sameLines = state.range(0) == 1;
  TMemory key;
  uint16_t flags = 0;
  int64_t relaidPages = 0;
  int32_t linesBefore = 0;
  int32_t linesAfter = 0;
  for (auto _ : state) {
    state.PauseTiming();
    doc->Caret() = {middle, sameLines ? 3 : 0, 0, 0};
    key.SetCount(0);
    if (sameLines) {
      key.AppendByte('x');
    } else {
      // A long word at the start of the paragraph pushes its text onto one more line.
      for (int32_t k = 0; k < 140; ++k) key.AppendByte(uint8_t('a' + k % 26));
      key.AppendByte(' ');
    }
    // Keep the document as it was for the next keystroke: undo outside the timing.
    if (doc->CanUndo()) doc->Undo(true);
    Paginate(*doc, 0, All);
    linesBefore = doc->Par(middle).LineCount();
    state.ResumeTiming();
    doc->PerformOperation(otTypeText, {&key, &flags});
    state.PauseTiming();
    linesAfter = doc->Par(middle).LineCount();
    relaidPages += doc->PageCount();
    state.ResumeTiming();
  }
  state.counters["lines_before"] = linesBefore;
  state.counters["lines_after"] = linesAfter;
  state.counters["pages_after"] = double(relaidPages) / double(std::max<int64_t>(state.iterations(), 1));
  RegisterOperationBody(otTypeText, nullptr);
  SetLayoutUpdate(previous);
}
BENCHMARK(BM_KeystrokeWithRelayout)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace tessarin
