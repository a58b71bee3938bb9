// Painting one full screen of a text-heavy page through the window painter at 100 % and 200 %,
// with a selection to blend, on the system's fonts; and the pixel layers alone over a screen.
#include <benchmark/benchmark.h>

#include <memory>
#include <string_view>
#include <vector>

#include "QuietServices.h"
#include "BenchText.h"
#include "LayoutState.h"
#include "document/layout/BoxPaint.h"
#include "document/layout/LineBreaking.h"
#include "document/layout/LineBreakingServices.h"
#include "document/layout/LinePaint.h"
#include "document/layout/PageArrangement.h"
#include "document/layout/Pagination.h"
#include "document/layout/SelectionLayers.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/layout/ViewMetrics.h"
#include "document/layout/WindowPaint.h"
#include "document/model/ContentTags.h"
#include "document/model/ModelHooks.h"
#include "document/model/TDoc.h"
#include "document/model/TPar.h"
#include "document/model/TTextSubOperations.h"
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

using bench::Next;

constexpr int32_t ScreenWidth = 1920;
constexpr int32_t ScreenHeight = 1080;
constexpr TRect TextArea{0, 0, 1600, 1000};
constexpr int32_t ParagraphCount = 40;

// Words of 1 to 12 letters with a bold or italic run now and then, about 600 characters.
void FillParagraph(TPar& par, uint32_t& seed) {
  char word[16];
  while (par.Content().Count() < 600) {
    const uint32_t roll = Next(seed) % 60;
    if (roll == 0) AppendTag(par.Content(), CharValue::Bold, int32_t(Next(seed) % 2));
    if (roll == 1) AppendTag(par.Content(), CharValue::Italic, int32_t(Next(seed) % 2));
    const int32_t length = 1 + int32_t(Next(seed) % 12);
    for (int32_t k = 0; k < length; ++k) word[k] = char('a' + Next(seed) % 26);
    par.Content().AppendString(std::string_view(word, size_t(length)));
    par.Content().AppendString(Next(seed) % 15 == 0 ? ". " : " ");
  }
  AppendTag(par.Content(), TagKinds::SpecialChar, PlainCode::ParEnd);
  par.Plain() = PlainOfContent(par.Content().Data(), par.Content().Count());
}

// The window side of every painter: the regions go to the window paint in progress.
class TBenchWindow final : public IWindowPaintHost, public ILinePaintHost, public IBoxPaintHost {
public:
  bool HasWindow(TDoc&) override { return true; }
  TRect TextArea(TDoc&) override { return tessarin::TextArea; }
  bool HasFocus(TDoc&) override { return false; }
  void HideCaret(TDoc&) override {}
  void CancelFeedback(TDoc&) override {}
  void MarkCaretToShow(TDoc&) override {}
  void ShowCaret(TDoc&) override {}
  void CopyToWindow(TDoc&, const TBitmap32&, const TRect&) override {}
  void UpdateRulers(TDoc&) override {}
  bool PreviewPainting() override { return false; }
  bool IsOpenDocument(TDoc&) override { return false; }
  void ApplyViewOptions(TDoc&) override {}
  TDoc* ActiveDocument() override { return nullptr; }
  void MarkMainWindowRefresh() override {}
  void RefreshMainWindow() override {}
  bool SpotlightSettingsOpen() override { return false; }

  bool SpecialSymbolsMode(TDoc&) override { return false; }
  bool TouchesPaintRegion(TDoc& doc, const TRect& rect) override { return tessarin::TouchesPaintRegion(doc, rect); }
  void AddToSelectionRegion(TDoc& doc, int32_t pass, const TRect& rect) override { AddToLayerRegion(doc, pass, rect); }
  int32_t CellBackground(TBox& box) override { return CellBackgroundColor(box); }
  int32_t FieldListVersion(TDoc&) override { return 0; }
  IFontSystem& Fonts() override { return SystemFonts(); }

  TTableBox* TableUnderMouse(TDoc&) override { return nullptr; }
  TInsertMarker InsertMarker(TDoc&) override { return {}; }
  TPoint TextAreaOrigin(TDoc&) override { return {tessarin::TextArea.Left, tessarin::TextArea.Top}; }
  TRect PrinterMinMargins(TDoc&, const TPageParams&) override { return {}; }
  void AddToFragmentRegion(TDoc& doc, const TRect& rect) override { AddToFragmentRepaintRegion(doc, rect); }
};

struct TWindowPaintSetup {
  TWindowPaintSetup() {
    bench::MakeLayoutManagers(State);
    bench::MakePaintManagers(State, ScreenWidth, ScreenHeight);
    bench::InstallLineLayout(State, Locale);
    SetLinePaintHost(&Window);
    SetLineSpelling(&Spelling);
    SetBoxPaintHost(&Window);
    SetWindowPaintHost(&Window);
    State.OnEnd([] {
      SetWindowPaintHost(nullptr);
      SetBoxPaintHost(nullptr);
      SetLineSpelling(nullptr);
      SetLinePaintHost(nullptr);
    });

    Doc = std::make_unique<TDoc>(true);
    uint32_t seed = 20261214;
    std::vector<TParPtr> pars;
    for (int32_t p = 0; p < ParagraphCount; ++p) {
      TParPtr par = NewPar(Doc.get());
      par->Format() = DefParFormat();
      par->Format()[ParValue::SpaceAfter] = 120;
      FillParagraph(*par, seed);
      pars.push_back(std::move(par));
    }
    Doc->RemovePars(0, Doc->ParCount());
    Doc->InsertPars(Story::Main, 0, std::move(pars));
    Doc->UpdateSections();
    Paginate(*Doc, 0, 3);
    // A selection over a few paragraphs near the top of the first page.
    Doc->Selection().SetRange(1, 20, 3, 200);
  }

  // The view at the zoom, the pages stacked down the window 20 pixels apart.
  void SetZoom(int32_t zoom) {
    TDocView& view = Doc->View();
    view.SetZoomState({zoom, ZoomModes::Percent});
    view.SetOutputResolution(ScreenLogPixels, ScreenLogPixels * zoom / 100, ScreenLogPixels * zoom / 100, zoom);
    TPageArrangement arrangement;
    int32_t y = 20;
    for (int32_t i = 0; i < Doc->PageCount(); ++i) {
      TPage& page = Doc->Page(i);
      CalcPixelRects(page, view);
      const TRect rect{20, y, 20 + page.PixelRight - page.PixelLeft, y + page.PixelBottom - page.PixelTop};
      page.PixelLeft = rect.Left;
      page.PixelTop = rect.Top;
      page.PixelRight = rect.Right;
      page.PixelBottom = rect.Bottom;
      arrangement.PageRects.push_back(rect);
      arrangement.RowTops.push_back(rect.Top);
      y = rect.Bottom + 20;
    }
    Doc->SetPageArrangement(arrangement);
  }

  bench::TBenchState State;
  TFakeLocale Locale{'.'};
  TBenchWindow Window;
  TNoSpelling Spelling;
  std::unique_ptr<TDoc> Doc;
};

}  // namespace

// A full paint of the window: the visible part of the first page and what follows it, the
// selection blended in; the argument is the zoom.
static void BM_PaintWindowScreen(benchmark::State& state) {
  TWindowPaintSetup s;
  s.SetZoom(int32_t(state.range(0)));
  s.Doc->View().SetScrollOriginDirect({0, 0});
  for (auto _ : state) s.Doc->Paint(nullptr, nullptr);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PaintWindowScreen)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

// The pixel passes alone over the text area: a selection over half of it, stripes and
// checkerboard over a quarter each, and the Spotlight grey with blurring over the rest.
static void BM_ScreenLayers(benchmark::State& state) {
  TWindowPaintSetup setup;
  const TPixelView pixels = TPixelView::Of(ServiceBitmap());
  const TPaintRegion selection({0, 0, TextArea.Right, TextArea.Bottom / 2});
  const TPaintRegion stripes({0, TextArea.Bottom / 2, TextArea.Right / 2, TextArea.Bottom});
  const TPaintRegion checks({TextArea.Right / 2, TextArea.Bottom / 2, TextArea.Right, TextArea.Bottom});
  const TRect band{100, 400, 900, 440};
  for (auto _ : state) {
    BlendLayer(pixels, selection, 0xFFCC99, LayerPass::Selection, {0, 0});
    BlendLayer(pixels, stripes, LayerColor(0xFFCC99, LayerPass::TemporaryHighlight), LayerPass::TemporaryHighlight, {0, 0});
    BlendLayer(pixels, checks, LayerColor(0xFFCC99, LayerPass::Instances), LayerPass::Instances, {0, 0});
    ApplySpotlightGray(pixels, TextArea, band, 3, true);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScreenLayers)->Unit(benchmark::kMillisecond);

}  // namespace tessarin
