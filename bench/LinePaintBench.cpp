// Painting a screenful of laid-out lines into the off-screen bitmap on the system's fonts, with
// and without the formatting marks: what every repaint of the document window costs.
#include <benchmark/benchmark.h>

#include <memory>
#include <string_view>
#include <vector>

#include "QuietServices.h"
#include "BenchText.h"
#include "LayoutState.h"
#include "document/layout/LineBreaking.h"
#include "document/layout/LineBreakingServices.h"
#include "document/layout/LinePaint.h"
#include "document/layout/TLine.h"
#include "document/model/ContentTags.h"
#include "document/model/ModelHooks.h"
#include "document/model/TDoc.h"
#include "document/model/TPar.h"
#include "foundation/TColorManager.h"
#include "foundation/TFontManager.h"
#include "foundation/TKerningManager.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TServiceBitmap.h"
#include "foundation/TTabManager.h"
#include "platform/IFontSystem.h"
#include "platform/ILocale.h"
#include "platform/ITextMeasurer.h"

namespace tessarin {

namespace {

using bench::TNoSpelling;

using bench::AppendChar;
using bench::AppendText;
using bench::Next;

// Sixty paragraphs of at least 200 characters give 12,000 or more, and the paint loop stops at the
// bottom edge of the screen.
constexpr int32_t ParagraphCount = 60;
constexpr int32_t TextWidth = 8640;  // six inches
constexpr int32_t ScreenWidth = 1920;
constexpr int32_t ScreenHeight = 1080;

// Words with bold, italic, underlined and highlighted runs, tabs and a dash now and then.
void FillParagraph(TPar& par, uint32_t& seed) {
  // The target is 200 to 799 characters. It is checked between words, so the last word and its
  // space may run past it.
  const int32_t target = 200 + int32_t(Next(seed) % 600);
  char word[16];
  bool bold = false;
  bool underline = false;
  while (par.Plain().Count() < target) {
    const uint32_t roll = Next(seed) % 100;
    // Rolls 0 to 4 toggle bold, 5 to 7 toggle underline, 8 sets a highlight, 9 and 10 add a tab
    // and 11 a dash. Whatever the roll, a word follows, so a tag has text after it.
    if (roll < 5) {
      bold = !bold;
      AppendTag(par.Content(), CharValue::Bold, bold ? 1 : 0);
    } else if (roll < 8) {
      underline = !underline;
      AppendTag(par.Content(), CharValue::Underline, underline ? 1 : 0);
    } else if (roll < 9) {
      AppendTag(par.Content(), CharValue::Highlight, Next(seed) % 2 ? 0x00FFFF : AutoColor);
    } else if (roll < 11) {
      AppendChar(par, TagKinds::SpecialChar, PlainCode::Tab);
    } else if (roll < 12) {
      AppendChar(par, TagKinds::SpecialChar, PlainCode::EmDash);
    }
    // One to ten letters fit in word[16]. No terminator is written, so the view needs the length.
    const int32_t length = 1 + int32_t(Next(seed) % 10);
    for (int32_t k = 0; k < length; ++k) word[k] = char('a' + Next(seed) % 26);
    AppendText(par, std::string_view(word, size_t(length)));
    AppendText(par, " ");
  }
  AppendChar(par, TagKinds::SpecialChar, PlainCode::ParEnd);
}

// Answers with constants, apart from Symbols, so painting needs no window, selection or field
// list. Any rectangle counts as touching the paint region, and selection rectangles handed over
// are dropped.
class TBenchPaintHost final : public ILinePaintHost {
public:
  bool Symbols = false;
  bool SpecialSymbolsMode(TDoc&) override { return Symbols; }
  bool TouchesPaintRegion(TDoc&, const TRect&) override { return true; }
  void AddToSelectionRegion(TDoc&, int32_t, const TRect&) override {}
  bool SpotlightSettingsOpen() override { return false; }
  int32_t CellBackground(TBox&) override { return AutoColor; }
  int32_t FieldListVersion(TDoc&) override { return 0; }
  IFontSystem& Fonts() override { return SystemFonts(); }
};

// State is declared first and so destroyed last: the document goes while the managers it was laid
// out with still exist.
struct TPaintSetup {
  TPaintSetup() {
    bench::MakeLayoutManagers(State);
    bench::MakePaintManagers(State, ScreenWidth, ScreenHeight);
    bench::InstallLineLayout(State, Locale, false);
    SetLinePaintHost(&Host);
    SetLineSpelling(&Spelling);
    State.OnEnd([] {
      SetLineSpelling(nullptr);
      SetLinePaintHost(nullptr);
    });
    Doc = std::make_unique<TDoc>(true);
    uint32_t seed = 20240601;
    for (int32_t i = 0; i < ParagraphCount; ++i) {
      TParPtr par = NewPar(Doc.get());
      par->Format() = DefParFormat();
      FillParagraph(*par, seed);
      NormalizeParContent(*par);
      Doc->AppendPar(Story::Main, std::move(par));
    }
    // Lines are broken once the whole document is put together. Lines keeps plain pointers taken
    // from the paragraphs, so no paragraph may be broken again or removed while they are in use.
    for (int32_t i = 0; i < Doc->ParCount(); ++i) {
      TPar& par = Doc->Par(i);
      par.SetIndex(i);
      FormatParagraphLines(par, 0, ParagraphLineWidth(par, TextWidth));
      for (TLine* line : par.Lines()) Lines.push_back(line);
    }
  }

  bench::TBenchState State;
  TFakeLocale Locale{'.'};
  TBenchPaintHost Host;
  TNoSpelling Spelling;
  std::unique_ptr<TDoc> Doc;
  std::vector<TLine*> Lines;
};

}  // namespace

// One screen of lines from the top; the argument switches the special-symbols view on.
static void BM_PaintScreenOfLines(benchmark::State& state) {
  TPaintSetup s;
  // Set after the layout, so the two arguments differ in how the lines are painted and not in how
  // they were broken.
  s.Host.Symbols = state.range(0) != 0;
  ICanvas& canvas = ServiceBitmap().Canvas();
  int64_t painted = 0;
  for (auto _ : state) {
    int32_t y = 0;
    for (TLine* line : s.Lines) {
      if (y >= ScreenHeight) break;
      line->Paint(canvas, 48, y);
      y += line->GetPixelHeight();
      ++painted;
    }
  }
  // The count already runs over all iterations, so it is not multiplied by their number.
  state.SetItemsProcessed(painted);
}
BENCHMARK(BM_PaintScreenOfLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace tessarin
