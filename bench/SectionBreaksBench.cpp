// Documents of very many sections: reading an RTF file whose text is mostly \sect words, and
// paginating it, at two sizes, so that a cost per section that grows with the section count
// shows as a time that grows faster than the size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "LayoutState.h"
#include "QuietServices.h"
#include "document/io/TDocLoader.h"
#include "document/io/rtf/RtfReader.h"
#include "document/layout/LineBreaking.h"
#include "document/layout/LineBreakingServices.h"
#include "document/layout/Pagination.h"
#include "document/layout/TBox.h"
#include "document/model/ModelHooks.h"
#include "document/model/TDoc.h"
#include "foundation/TFontManager.h"
#include "foundation/TKerningManager.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TTabManager.h"
#include "platform/IFontSystem.h"
#include "platform/ILocale.h"
#include "platform/ITextMeasurer.h"

namespace tessarin {

namespace {

constexpr int32_t All = std::numeric_limits<int32_t>::max();

// Nothing but section breaks, every section on a new page: 200,000 of them make 1 MB. With
// continuous breaks the sections share pages, some sixty to a page.
std::string MakeSectionBreaks(int32_t sections, bool continuous = false) {
  std::string text =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}\\paperw12240\\paperh15840\n";
  const char* word = continuous ? "\\sbknone\\sect" : "\\sect";
  text.reserve(text.size() + size_t(sections) * std::char_traits<char>::length(word) + 1);
  for (int32_t s = 0; s < sections; ++s) text += word;
  return text + "}";
}

struct TSectionsSetup {
  TSectionsSetup() {
    bench::MakeLayoutManagers(State);
    bench::InstallLineLayout(State, Locale);
    RegisterRtfReader();
  }

  // As a document opened in a window: the reader's unended last paragraph is repaired.
  std::unique_ptr<TDoc> Load(const std::string& text) {
    auto doc = std::make_unique<TDoc>(true);
    doc->SetState(LoadState::RepairTrailingStructure, true);
    TDocOpeningOptions options;
    options.Source = DocSource::Memory;
    options.Format = 0;
    options.Data = reinterpret_cast<const uint8_t*>(text.data());
    options.DataSize = int32_t(text.size());
    if (!LoadDocument(*doc, options)) return nullptr;
    return doc;
  }

  bench::TBenchState State;
  TFakeLocale Locale{'.'};
};

}  // namespace

// Reading the file into a document, sections and all.
static void BM_ReadRtfOfSectionBreaks(benchmark::State& state) {
  TSectionsSetup s;
  const std::string text = MakeSectionBreaks(int32_t(state.range(0)));
  for (auto _ : state) {
    auto doc = s.Load(text);
    if (!doc) {
      state.SkipWithError("the document did not load");
      break;
    }
    benchmark::DoNotOptimize(doc->SectionCount());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_ReadRtfOfSectionBreaks)->Arg(bench::Sized(50000))->Arg(bench::Sized(200000))->Unit(benchmark::kMillisecond);

// Paginating the whole document, a page per section or (range 1 set) continuous sections that
// share pages; the lines are broken once before timing.
static void BM_PaginateSectionBreaks(benchmark::State& state) {
  TSectionsSetup s;
  auto doc = s.Load(MakeSectionBreaks(int32_t(state.range(0)), state.range(1) != 0));
  if (!doc) {
    state.SkipWithError("the document did not load");
    return;
  }
  Paginate(*doc, 0, All);
  for (auto _ : state) Paginate(*doc, 0, All);
  state.counters["pages"] = double(doc->PageCount());
  state.counters["sections"] = double(doc->SectionCount());
}
BENCHMARK(BM_PaginateSectionBreaks)
    ->Args({bench::Sized(5000), 0})
    ->Args({bench::Sized(20000), 0})
    ->Args({bench::Sized(20000), 1})
    ->Args({bench::Sized(80000), 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace tessarin
