// Breaking paragraphs into lines on the system's fonts, and measuring the lines for the screen
// at another zoom: what every re-layout and every zoom change costs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "BenchText.h"
#include "LayoutState.h"
#include "document/layout/LineBreaking.h"
#include "document/layout/LineBreakingServices.h"
#include "document/layout/ScreenMeasure.h"
#include "document/layout/TLine.h"
#include "document/model/ContentTags.h"
#include "document/model/ModelHooks.h"
#include "document/model/TDoc.h"
#include "document/model/TPar.h"
#include "foundation/TFontManager.h"
#include "foundation/TKerningManager.h"
#include "foundation/TTabManager.h"
#include "platform/IFontSystem.h"
#include "platform/ILocale.h"
#include "platform/ITextMeasurer.h"

namespace tessarin {

namespace {

using bench::AppendChar;
using bench::AppendText;
using bench::Next;

const int32_t ParagraphCount = bench::Sized(100000);
constexpr int32_t TextWidth = 8640;  // six inches, a Letter page with the default margins

// Words of 1 to 12 letters with punctuation, bold and italic runs, now and then a size change,
// a tab, a dash, a non-breaking space or a Unicode character; 20 to 700 characters a paragraph,
// the same every run.
void FillMixedParagraph(TPar& par, uint32_t& seed, int32_t timesFont, int32_t arialFont) {
  const int32_t target = 20 + int32_t(Next(seed) % 680);
  char word[16];
  bool bold = false;
  bool italic = false;
  if (Next(seed) % 5 == 0) AppendTag(par.Content(), CharValue::Font, arialFont);
  while (par.Plain().Count() < target) {
    const uint32_t roll = Next(seed) % 100;
    if (roll < 6) {
      bold = !bold;
      AppendTag(par.Content(), CharValue::Bold, bold ? 1 : 0);
    } else if (roll < 9) {
      italic = !italic;
      AppendTag(par.Content(), CharValue::Italic, italic ? 1 : 0);
    } else if (roll < 10) {
      AppendTag(par.Content(), CharValue::Size, 18 + 2 * int32_t(Next(seed) % 10));
    } else if (roll < 11) {
      AppendTag(par.Content(), CharValue::Font, Next(seed) % 2 ? timesFont : arialFont);
    } else if (roll < 13) {
      AppendChar(par, TagKinds::SpecialChar, PlainCode::Tab);
    } else if (roll < 14) {
      AppendChar(par, TagKinds::SpecialChar, PlainCode::EmDash);
    } else if (roll < 15) {
      AppendChar(par, TagKinds::SpecialChar, PlainCode::NoBreakSpace);
    } else if (roll < 16) {
      AppendChar(par, TagKinds::UnicodeChar, 0x03B1 + int32_t(Next(seed) % 20));
    }
    const int32_t length = 1 + int32_t(Next(seed) % 12);
    for (int32_t k = 0; k < length; ++k) word[k] = char('a' + Next(seed) % 26);
    if (Next(seed) % 7 == 0) word[0] = char(word[0] - 32);
    AppendText(par, std::string_view(word, size_t(length)));
    const uint32_t after = Next(seed) % 20;
    AppendText(par, after == 0 ? ", " : after == 1 ? ". " : after == 2 ? "-" : " ");
  }
  AppendChar(par, TagKinds::SpecialChar, PlainCode::ParEnd);
}

struct TLineBreakSetup {
  TLineBreakSetup() {
    bench::MakeLayoutManagers(State);
    bench::InstallLineLayout(State, Locale, false);
    Doc = std::make_unique<TDoc>(true);
    uint32_t seed = 20240601;
    const int32_t times = FontManager().TimesIndex();
    const int32_t arial = FontManager().ArialIndex();
    Pars.reserve(ParagraphCount);
    for (int32_t i = 0; i < ParagraphCount; ++i) {
      TParPtr par = NewPar(Doc.get());
      par->Format() = DefParFormat();
      if (i % 9 == 0) par->Format()[ParValue::Alignment] = 3;
      if (i % 13 == 0) par->Format()[ParValue::FirstIndent] = 360;
      FillMixedParagraph(*par, seed, times, arial);
      NormalizeParContent(*par);
      Bytes += par->Content().Count();
      Pars.push_back(std::move(par));
    }
  }

  bench::TBenchState State;
  TFakeLocale Locale{'.'};
  std::unique_ptr<TDoc> Doc;
  std::vector<TParPtr> Pars;
  int64_t Bytes = 0;
};

}  // namespace

static void BM_BreakParagraphsIntoLines(benchmark::State& state) {
  TLineBreakSetup s;
  int64_t lines = 0;
  for (auto _ : state) {
    lines = 0;
    for (const TParPtr& par : s.Pars) {
      FormatParagraphLines(*par, 0, ParagraphLineWidth(*par, TextWidth));
      lines += par->LineCount();
    }
  }
  state.SetItemsProcessed(state.iterations() * ParagraphCount);
  state.SetBytesProcessed(state.iterations() * s.Bytes);
  state.counters["lines"] = double(lines);
}
BENCHMARK(BM_BreakParagraphsIntoLines)->Unit(benchmark::kMillisecond);

// The lines of the first 10,000 paragraphs measured for the screen, alternately at 150 % and
// 100 %, so that every line is measured again each time.
static void BM_MeasureLinesForScreen(benchmark::State& state) {
  TLineBreakSetup s;
  std::vector<TLine*> lines;
  for (int32_t i = 0; i < std::min(10000, ParagraphCount); ++i) {
    TPar& par = *s.Pars[size_t(i)];
    if (par.LineCount() == 0) FormatParagraphLines(par, 0, ParagraphLineWidth(par, TextWidth));
    for (TLine* line : par.Lines()) lines.push_back(line);
  }
  int32_t zoom = 100;
  for (auto _ : state) {
    zoom = zoom == 100 ? 150 : 100;
    s.Doc->View().SetZoom(s.Doc->ViewHost(), zoom);
    for (TLine* line : lines) MeasureLineForScreen(*line);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(lines.size()));
}
BENCHMARK(BM_MeasureLinesForScreen)->Unit(benchmark::kMillisecond);

}  // namespace tessarin
