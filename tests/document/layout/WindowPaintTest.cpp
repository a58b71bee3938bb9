// The window paint on documents paginated on the fake measurer, with a stand-in page painter
// that draws a bar of "text" on each page and marks part of it selected, so that the tests see
// what the window painter itself does: backgrounds, page borders, layers, Spotlight and copies.
#include "document/layout/WindowPaint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/layout/PageArrangement.h"
#include "document/layout/PaginationFixture.h"
#include "document/layout/SelectionLayers.h"
#include "document/layout/TPageParams.h"
#include "document/layout/ViewMetrics.h"
#include "foundation/TColorManager.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TServiceBitmap.h"
#include "platform/ICanvas.h"
#include "platform/ISystemColors.h"

namespace tessarin::test {
namespace {

// COLORREF values and the pixels they give.
constexpr uint32_t White = 0xFFFFFF;
// This grey has equal bytes and reads the same in either byte order. The colours below that do not
// are kept twice, since a COLORREF holds red in its low byte and a bitmap pixel holds it in the
// high one.
constexpr uint32_t Interpage = 0xC0C0C0;
constexpr uint32_t Border = 0x000080;  // dark red
constexpr uint32_t BorderPixel = 0x800000;
constexpr uint32_t Selection = 0xFFCC99;
constexpr uint32_t SelectionPixel = 0x99CCFF;
// No colour of the scheme equals this green, so a pixel that still shows it was not painted.
constexpr uint32_t Stale = 0x00FF00;  // what the bitmap held before the paint

// Serves as the left offset of the pages, the space above the first and the space between them.
constexpr int32_t PageGap = 10;
constexpr TRect TextArea{0, 0, 400, 300};

// The bar the stand-in painter draws, and the part of it reported selected, relative to the page.
constexpr TRect Bar{130, 100, 200, 110};
// Overlaps the bar only from 150 to 200 and runs on to 260, so one row of pixels holds text alone,
// selected text and selected empty page.
constexpr TRect Selected{150, 98, 260, 112};

// Drops the top byte, so that colours compare equal whatever that byte holds.
std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%06X", value & 0xFFFFFF);
  return text;
}

TRect Moved(const TRect& r, int32_t dx, int32_t dy) { return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; }

class TWindowColors final : public ISystemColors {
public:
  int32_t SysColor(int32_t index) const override { return index == 8 ? 0 : 0xFFFFFF; }
};

// Stands in for the real window: it records the copies, counts the caret and ruler calls, and
// otherwise gives fixed answers.
class TFakeWindow final : public IWindowPaintHost {
public:
  // The rectangles handed to CopyToWindow, in call order. They pile up over all paints of a test.
  std::vector<TRect> Copies;
  int32_t CaretHides = 0;
  int32_t CaretMarks = 0;
  int32_t RulerUpdates = 0;
  bool Focus = true;

  bool HasWindow(TDoc&) override { return true; }
  // The method hides the constant of the same name inside this class, so the constant has to be
  // qualified.
  TRect TextArea(TDoc&) override { return test::TextArea; }
  bool HasFocus(TDoc&) override { return Focus; }
  void HideCaret(TDoc&) override { ++CaretHides; }
  void CancelFeedback(TDoc&) override {}
  void MarkCaretToShow(TDoc&) override { ++CaretMarks; }
  void ShowCaret(TDoc&) override {}
  void CopyToWindow(TDoc&, const TBitmap32&, const TRect& rect) override { Copies.push_back(rect); }
  void UpdateRulers(TDoc&) override { ++RulerUpdates; }
  bool PreviewPainting() override { return false; }
  bool IsOpenDocument(TDoc&) override { return false; }
  void ApplyViewOptions(TDoc&) override {}
  TDoc* ActiveDocument() override { return nullptr; }
  void MarkMainWindowRefresh() override {}
  void RefreshMainWindow() override {}
  bool SpotlightSettingsOpen() override { return false; }
};

// Draws the bar and reports regions, but does no blending and no copying. Whatever else appears in
// the bitmap or in the window's copies therefore comes from the window painter.
class TStandInPages final : public IPagePainter {
public:
  std::vector<TPoint> Painted;  // where each page went
  // Runs at the end of each page's paint, while the window paint is still in progress. Tests use
  // it to look at the painter's state from inside or to call back into it.
  std::function<void(TPage&)> During;
  TRect Repainted = Bar;  // what a fragment paint repaints on each page
  // What the painter foresees a fragment paint repainting, if it can tell.
  std::optional<TRect> Foreseen;

  void PaintPage(TPage& page, ICanvas& canvas, int32_t left, int32_t top, TCompoundFragment* fragment) override {
    Painted.push_back({left, top});
    TDoc& doc = *page.Doc;
    canvas.FillRect(Moved(Bar, left, top), 0);
    // The selected area is only reported here; the colour appears when the window painter blends
    // the layer afterwards.
    AddToLayerRegion(doc, LayerPass::Selection, Moved(Selected, left, top));
    // Reported for fragment paints alone, since this region decides which parts a fragment paint
    // copies.
    if (fragment) AddToFragmentRepaintRegion(doc, Moved(Repainted, left, top));
    if (During) During(page);
  }
  bool CollectFragmentArea(TPage& page, ICanvas&, int32_t left, int32_t top, TCompoundFragment&) override {
    // Returning false says that the area cannot be told beforehand. This is the default, as
    // Foreseen starts empty.
    if (!Foreseen) return false;
    AddToFragmentRepaintRegion(*page.Doc, Moved(*Foreseen, left, top));
    return true;
  }
};

class WindowPaintTest : public TPaginationTest {
protected:
  void SetUp() override {
    TPaginationTest::SetUp();
    // The options holder comes first because the scheme is written into Options() below. The
    // colours are likewise in place before the first paint can ask for them.
    CreateOptionsHolder();
    SetSystemColors(&FSystemColors);
    CreateColorManager();
    TColorScheme scheme;
    scheme.Colors[size_t(TColorItem::AutoText)] = 0;
    scheme.Colors[size_t(TColorItem::PageBackground)] = int32_t(White);
    scheme.Colors[size_t(TColorItem::InterpageSpace)] = int32_t(Interpage);
    scheme.Colors[size_t(TColorItem::PageBorder)] = int32_t(Border);
    scheme.Colors[size_t(TColorItem::Selection)] = int32_t(Selection);
    Options().Colors.ColorScheme = scheme;
    ColorManager().SchemeChanged(scheme);
    CreateServiceBitmap(TextArea.Right, TextArea.Bottom);
    // Starts each test with a bitmap full of the stale colour, so that areas a limited paint
    // leaves alone can be recognised.
    ServiceBitmap().FillRect({0, 0, ServiceBitmap().Width(), ServiceBitmap().Height()}, Stale);
    SetWindowPaintHost(&FWindow);
    SetPagePainter(&FPages);
  }

  void TearDown() override {
    // The painter and the window host are members of this fixture, so the global pointers to them
    // are cleared before the fixture goes away. The rest is released in the reverse order of
    // SetUp.
    SetPagePainter(nullptr);
    SetWindowPaintHost(nullptr);
    FreeServiceBitmap();
    FreeColorManager();
    SetSystemColors(nullptr);
    FreeOptionsHolder();
    TPaginationTest::TearDown();
  }

  // Pages of four lines, laid out completely and stacked in the view PageGap pixels apart.
  TDoc& MakeDoc(const std::string& text) {
    TDoc& doc = Build(text);
    SetPages(doc, 4);
    Paginate(doc, 0, 1000);
    // Needs the pages that Paginate has just made; without it they would have no place in the
    // view.
    PlacePages(doc);
    return doc;
  }

  // Stacks the pages by hand. CalcPixelRects supplies each page's size, and the page is then moved
  // to its place. The page's own pixel rectangle and the arrangement must agree, so both are
  // filled from the same rect. Pages 256 pixels high start at 10, 276 and 542.
  static void PlacePages(TDoc& doc) {
    TPageArrangement arrangement;
    int32_t y = PageGap;
    for (int32_t i = 0; i < doc.PageCount(); ++i) {
      TPage& page = doc.Page(i);
      CalcPixelRects(page, doc.View());
      const TRect rect{PageGap, y, PageGap + page.PixelRight - page.PixelLeft, y + page.PixelBottom - page.PixelTop};
      page.PixelLeft = rect.Left;
      page.PixelTop = rect.Top;
      page.PixelRight = rect.Right;
      page.PixelBottom = rect.Bottom;
      arrangement.PageRects.push_back(rect);
      arrangement.RowTops.push_back(rect.Top);
      y = rect.Bottom + PageGap;
    }
    doc.SetPageArrangement(arrangement);
  }

  static uint32_t Pixel(int32_t x, int32_t y) { return ServiceBitmap().Bitmap().Pixel(x, y) & 0xFFFFFF; }

  TWindowColors FSystemColors;
  TFakeWindow FWindow;
  TStandInPages FPages;
};

// Covers a paint with neither a canvas nor a fragment: everything visible goes into the service
// bitmap and is copied to the window once.
TEST_F(WindowPaintTest, FullPaintDrawsVisiblePagesBlendsTheSelectionAndCopiesTheTextArea) {
  TDoc& doc = MakeDoc(Lines(4) + Lines(4) + Lines(4));
  ASSERT_EQ(doc.PageCount(), 3);
  doc.Paint(nullptr, nullptr);

  // Page 0 at (10, 10), 256 pixels high; page 1 starts at 276 and still shows; page 2 does not.
  ASSERT_EQ(FPages.Painted.size(), 2u);
  EXPECT_EQ(FPages.Painted[0], (TPoint{10, 10}));
  EXPECT_EQ(FPages.Painted[1], (TPoint{10, 276}));
  EXPECT_EQ(Hex(Pixel(5, 5)), Hex(PixelOfColor(Interpage)));
  EXPECT_EQ(Hex(Pixel(9, 50)), Hex(BorderPixel)) << "frame one pixel outside the page";
  EXPECT_EQ(Hex(Pixel(10, 50)), "FFFFFF") << "page background";
  EXPECT_EQ(Hex(Pixel(10 + 300, 10 + 50)), "FFFFFF");
  // Row 112 crosses the bar and the selection. The samples at x = 142, 162 and 212 lie in the bar
  // alone, in both, and in the selection alone.
  const int32_t y = 10 + Bar.Top + 2;
  EXPECT_EQ(Hex(Pixel(10 + Bar.Left + 2, y)), "000000") << "text outside the selection";
  EXPECT_EQ(Hex(Pixel(10 + Selected.Left + 2, y)), "002255") << "text in the selection stays dark";
  EXPECT_EQ(Hex(Pixel(10 + Bar.Right + 2, y)), Hex(SelectionPixel)) << "page in the selection";
  EXPECT_EQ(Hex(Pixel(9, 290)), Hex(BorderPixel)) << "second page";

  EXPECT_EQ(FWindow.Copies, (std::vector<TRect>{TextArea}));
  EXPECT_EQ(FWindow.CaretHides, 1);
  EXPECT_TRUE(doc.HasState(WindowPaintState::WindowPainted));
  EXPECT_FALSE(WindowPaintRunning());
}

TEST_F(WindowPaintTest, ScrolledViewMovesThePagesAndOnlyTheFirstIsPaintedWhenAsked) {
  TDoc& doc = MakeDoc(Lines(4) + Lines(4) + Lines(4));
  // The page positions move by the origin: 10 - 4 = 6 across, and 276 - 300 = -24 down. Page 0
  // ends at 266, above the view, and is skipped.
  doc.View().SetScrollOriginDirect({4, 300});
  doc.Paint(nullptr, nullptr);
  // Rows start at 10, 276 and 542: from 300 down, pages 1 and 2 show.
  ASSERT_EQ(FPages.Painted.size(), 2u);
  EXPECT_EQ(FPages.Painted[0], (TPoint{6, -24}));
  EXPECT_EQ(FPages.Painted[1], (TPoint{6, 242}));

  // The list grows with every paint, so it is emptied before the second one is checked.
  FPages.Painted.clear();
  doc.SetState(WindowPaintState::FirstPageOnly, true);
  doc.Paint(nullptr, nullptr);
  // The first page means the first visible one, here page 1, and not the first of the document.
  EXPECT_EQ(FPages.Painted, (std::vector<TPoint>{{6, -24}}));
}

TEST_F(WindowPaintTest, FragmentPaintCopiesOnlyTheRepaintedLines) {
  TDoc& doc = MakeDoc(Lines(4) + Lines(4));
  TFragmentPtr fragment = NewCompoundFragment();
  fragment->SetRange(0, 0, 0, 5);
  doc.Paint(nullptr, fragment.get());

  ASSERT_EQ(FPages.Painted.size(), 2u);
  // The second bar lies at 376 to 386, below the 300-pixel text area, and is still handed to the
  // window unclipped.
  EXPECT_EQ(FWindow.Copies, (std::vector<TRect>{Moved(Bar, 10, 10), Moved(Bar, 10, 276)}));
  EXPECT_EQ(Hex(Pixel(5, 5)), Hex(Stale)) << "no background fill in Print Layout";
  EXPECT_EQ(Hex(Pixel(9, 50)), Hex(Stale)) << "no page border";
  // This pixel lies two past the copied bar. Its selection colour shows that the page background
  // was filled and the layer blended there, although only the bars are copied.
  EXPECT_EQ(Hex(Pixel(10 + Bar.Right + 2, 10 + Bar.Top + 2)), Hex(SelectionPixel));
}

// The pixels of the rectangles as a full paint leaves them.
std::vector<uint32_t> PixelsIn(const std::vector<TRect>& rects) {
  // Collects pixels row by row, rectangle after rectangle, clipped to the text area because some
  // copies reach below the bitmap's visible part. Such a rectangle adds nothing, so equal lists
  // say something only about the visible ones.
  std::vector<uint32_t> pixels;
  for (const TRect& r : rects)
    for (int32_t y = std::max(r.Top, TextArea.Top); y < std::min(r.Bottom, TextArea.Bottom); ++y)
      for (int32_t x = std::max(r.Left, TextArea.Left); x < std::min(r.Right, TextArea.Right); ++x)
        pixels.push_back(ServiceBitmap().Bitmap().Pixel(x, y) & 0xFFFFFF);
  return pixels;
}

// A keystroke repaints the lines around it: only they are prepared and copied, the rest of the
// page is not filled again, and what is copied is what a full paint shows there.
TEST_F(WindowPaintTest, AForeseenFragmentPreparesAndCopiesOnlyItsLines) {
  TDoc& doc = MakeDoc(Lines(4) + Lines(4));
  const TRect strip{100, 96, 300, 114};
  FPages.Repainted = strip;
  FPages.Foreseen = strip;
  TFragmentPtr fragment = NewCompoundFragment();
  fragment->SetRange(0, 0, 0, 5);
  doc.Paint(nullptr, fragment.get());

  const std::vector<TRect> copies{Moved(strip, 10, 10), Moved(strip, 10, 276)};
  EXPECT_EQ(FWindow.Copies, copies);
  // The sample at (60, 60) is inside page 0 but above and left of the strip. A paint that could
  // not foresee its area would not have this limit.
  EXPECT_EQ(Hex(Pixel(10 + 50, 10 + 50)), Hex(Stale)) << "the page outside the lines is left alone";
  // Row 107 is one above the selection's top at 108, and x = 112 lies left of the bar, so nothing
  // but background belongs here.
  EXPECT_EQ(Hex(Pixel(10 + strip.Left + 2, 10 + strip.Top + 1)), "FFFFFF") << "page background beside the text";
  EXPECT_EQ(Hex(Pixel(10 + Bar.Right + 2, 10 + Bar.Top + 2)), Hex(SelectionPixel));
  // Read before the full paint below, which writes over the same bitmap.
  const std::vector<uint32_t> repainted = PixelsIn(copies);

  doc.Paint(nullptr, nullptr);
  EXPECT_EQ(repainted, PixelsIn(copies)) << "the copied lines look as a full paint draws them";
}

// A painter that foresees less than it then repaints must not leave unprepared pixels in what
// is copied: the fragment is painted again over the whole region.
TEST_F(WindowPaintTest, AFragmentReachingBeyondWhatWasForeseenIsPreparedWhole) {
  TDoc& doc = MakeDoc(Lines(4) + Lines(4));
  const TRect strip{100, 96, 300, 114};
  FPages.Repainted = strip;
  // Foresees only the bar, while the paint will report the wider strip. The pixels between the two
  // would otherwise be copied still holding the stale colour.
  FPages.Foreseen = Bar;
  TFragmentPtr fragment = NewCompoundFragment();
  fragment->SetRange(0, 0, 0, 5);
  doc.Paint(nullptr, fragment.get());

  const std::vector<TRect> copies{Moved(strip, 10, 10), Moved(strip, 10, 276)};
  // The extra pass must not show up in the window: each strip is expected a single time and at its
  // full size.
  EXPECT_EQ(FWindow.Copies, copies) << "each repainted line copied once";
  const std::vector<uint32_t> repainted = PixelsIn(copies);
  doc.Paint(nullptr, nullptr);
  EXPECT_EQ(repainted, PixelsIn(copies));
}

// The window asks for a small rectangle (a caret's, say): only it is prepared and copied.
TEST_F(WindowPaintTest, APaintLimitedToARegionPreparesAndCopiesOnlyTheRegion) {
  TDoc& doc = MakeDoc(Lines(4) + Lines(4));
  // The first rectangle cuts through the bar, which runs from 140 to 210. The second crosses the
  // interpage space, the border at x = 9 and the second page, so the comparison covers every kind
  // of background.
  const std::vector<TRect> asked{{90, 90, 200, 200}, {5, 280, 40, 290}};
  TPaintRegion region;
  for (const TRect& r : asked) region.Add(r);
  // Must come before Paint, which uses the region for that one paint. The full paint further down
  // is no longer limited by it.
  SetNextPaintRegion(doc, region);
  doc.Paint(nullptr, nullptr);

  // The copies are the rectangles that were asked for, not one rectangle around them all.
  EXPECT_EQ(FWindow.Copies, asked);
  EXPECT_EQ(Hex(Pixel(5, 5)), Hex(Stale)) << "outside the region";
  EXPECT_EQ(Hex(Pixel(10 + 300, 10 + 50)), Hex(Stale));
  const std::vector<uint32_t> painted = PixelsIn(asked);
  doc.Paint(nullptr, nullptr);
  EXPECT_EQ(painted, PixelsIn(asked)) << "the region looks as a full paint draws it";
}

TEST_F(WindowPaintTest, DraftFragmentPaintFillsThePageBackgroundWithoutPageFills) {
  TDoc& doc = MakeDoc(Lines(4));
  doc.View().InitViewMode(ViewModes::Draft);
  TFragmentPtr fragment = NewCompoundFragment();
  doc.Paint(nullptr, fragment.get());
  // The same point stays stale in a Print Layout fragment paint. Draft shows no space between
  // pages, so the page background reaches this far.
  EXPECT_EQ(Hex(Pixel(5, 5)), "FFFFFF");
  EXPECT_EQ(Hex(Pixel(9, 50)), "FFFFFF") << "no page border in Draft";
}

TEST_F(WindowPaintTest, OutputPaintingDrawsIntoTheCanvasWithoutScreenLayers) {
  TDoc& doc = MakeDoc(Lines(4));
  // Declared before the canvas that draws into it, so it is destroyed after the canvas.
  TBitmap32 paper = TBitmap32::Make(TextArea.Right, TextArea.Bottom);
  auto canvas = MakeBitmapCanvas(paper);
  canvas->FillRect(TextArea, White);
  // Marks the paint as output. Together with the canvas passed to Paint, this keeps the window and
  // its bitmap out of it.
  doc.SetState(DocState::Printing, true);
  doc.Paint(canvas.get(), nullptr);

  ASSERT_EQ(FPages.Painted.size(), 1u);
  const int32_t y = 10 + Bar.Top + 2;
  // The bar stays pure black here, where the screen shows 002255.
  EXPECT_EQ(Hex(paper.Pixel(10 + Selected.Left + 2, y)), "000000") << "selected text not blended";
  EXPECT_EQ(Hex(paper.Pixel(10 + Bar.Right + 2, y)), "FFFFFF") << "selected page not blended";
  // The page border is not a screen layer and is still drawn in output.
  EXPECT_EQ(Hex(paper.Pixel(9, 50)), Hex(BorderPixel));
  EXPECT_TRUE(FWindow.Copies.empty());
  EXPECT_EQ(Hex(Pixel(5, 5)), Hex(Stale)) << "the screen's bitmap is left alone";
  // The flag is about the window, so painting into another canvas must not set it.
  EXPECT_FALSE(doc.HasState(WindowPaintState::WindowPainted));
}

TEST_F(WindowPaintTest, APaintAskedForDuringAPaintDoesNothing) {
  TDoc& doc = MakeDoc(Lines(4) + Lines(4));
  int32_t nested = 0;
  FPages.During = [&](TPage& page) {
    EXPECT_TRUE(WindowPaintRunning());
    ++nested;
    // Asks for a repaint in the middle of one. Were it carried out, it would call this hook again
    // and never come to an end.
    page.Doc->Repaint();
  };
  doc.Repaint();
  EXPECT_EQ(nested, 2);
  EXPECT_EQ(FPages.Painted.size(), 2u);
  EXPECT_EQ(FWindow.Copies.size(), 1u);
  // The outer call and the two nested ones each update the rulers, even though the nested ones
  // paint nothing.
  EXPECT_EQ(FWindow.RulerUpdates, 3) << "each Repaint refreshes the rulers";
  EXPECT_FALSE(WindowPaintRunning());

  // While repaints are held, Repaint stops before the rulers, so the count stays at 3.
  doc.SetState(DocState::HoldRepaints, true);
  FPages.During = nullptr;
  doc.Repaint();
  EXPECT_EQ(FWindow.RulerUpdates, 3);
}

TEST_F(WindowPaintTest, ARegionSetBeforeThePaintLimitsItOnce) {
  TDoc& doc = MakeDoc(Lines(4));
  std::vector<bool> touches;
  FPages.During = [&](TPage& page) {
    // Asks once outside and once inside the region. With a single page, each paint adds two
    // answers.
    touches.push_back(TouchesPaintRegion(*page.Doc, {0, 0, 20, 20}));
    touches.push_back(TouchesPaintRegion(*page.Doc, {100, 100, 120, 120}));
  };
  TPaintRegion region({90, 90, 200, 200});
  SetNextPaintRegion(doc, region);
  doc.Paint(nullptr, nullptr);
  doc.Paint(nullptr, nullptr);
  // The first pair belongs to the limited paint. In the second paint the region has been used up,
  // so both rectangles count as touched.
  EXPECT_EQ(touches, (std::vector<bool>{false, true, true, true}));
  // With no paint running there is no limit, and even an area far from the old region counts as
  // touched.
  EXPECT_TRUE(TouchesPaintRegion(doc, {0, 0, 1, 1})) << "outside a paint";
}

class TStillClock final : public IHighlightServices {
public:
  // Time stands still, so a highlight cannot move on between its start and the paint that is
  // checked.
  int32_t TickCount() override { return 1000; }
  bool SpecialSymbolsShown() override { return false; }
  void RunSpecialSymbolsCommand(TDoc&) override {}
  void ScrollTo(TDoc&, TPoint) override {}
  void ShowMoreSelections(TDoc&) override {}
};

TEST_F(WindowPaintTest, TemporaryHighlightStripesShowOnlyWhileAHighlightRuns) {
  TDoc& doc = MakeDoc(Lines(4));
  // Lies in the white top margin, clear of the bar and the selection. Its side of 12 is a multiple
  // of the six-pixel stripe pattern, so every row holds exactly four striped pixels.
  const TRect square{300, 20, 312, 32};
  FPages.During = [&](TPage& page) { AddToLayerRegion(*page.Doc, LayerPass::TemporaryHighlight, square); };
  const auto striped = [&] {
    int32_t count = 0;
    for (int32_t y = square.Top; y < square.Bottom; ++y)
      for (int32_t x = square.Left; x < square.Right; ++x) {
        const uint32_t p = Pixel(x, y);
        if (p == 0xD0DDFF) {
          ++count;
        } else {
          // A pixel that is not part of a stripe must be plain page, so any other tint fails the
          // test as well.
          EXPECT_EQ(Hex(p), "FFFFFF") << x << "," << y;
        }
      }
    return count;
  };
  doc.Paint(nullptr, nullptr);
  // The area is added to the layer in this paint too; with no highlight running it is not shown.
  EXPECT_EQ(striped(), 0);

  TStillClock clock;
  SetHighlightServices(&clock);
  TDocRange range;
  MakeDocRange(0, 0, 0, 5, range);
  doc.Highlighting().BeginTemporaryHighlight(nullptr, range, false);
  doc.Paint(nullptr, nullptr);
  // The clock is a local object, so the global pointer to it is cleared before the test ends.
  SetHighlightServices(nullptr);
  // Two diagonals in six, in the selection colour lightened to (208, 221, 255).
  EXPECT_EQ(striped(), 12 * 12 / 3);
}

TEST_F(WindowPaintTest, LockedRangesShowAtEveryPaintInTheLockedColour) {
  TDoc& doc = MakeDoc("Open {<lk}locked{>lk} text\n" + Lines(3));
  FBuilder.Field("lk").Class = FieldClass::LockedRange;
  // The class is changed behind the document's back. Marking the index dirty makes the next lookup
  // see the new class.
  doc.SetState(DocState::FieldIndexDirty, true);
  const TRect square{300, 20, 312, 32};
  // Like the line painter: the locked ranges stand in for the selection for their pass, and the
  // colour in use while they do is the one they are shown in.
  uint32_t colourInUse = 0;
  FPages.During = [&](TPage& page) {
    THighlighting& highlighting = page.Doc->Highlighting();
    if (!highlighting.HasLockedSelectionToShow()) return;
    // Puts the locked ranges in the selection's place. The second call below swaps them back, so
    // nothing between the two may return early.
    highlighting.SwapLockedSelection();
    colourInUse = highlighting.Colors().Selection;
    // Tests the swapped selection: the square is added only if the locked ranges really took its
    // place.
    if (page.Doc->Selection().Count() > 0) AddToLayerRegion(*page.Doc, LayerPass::TemporaryHighlight, square);
    highlighting.SwapLockedSelection();
  };
  const auto striped = [&] {
    int32_t count = 0;
    for (int32_t y = square.Top; y < square.Bottom; ++y)
      for (int32_t x = square.Left; x < square.Right; ++x) count += Pixel(x, y) == 0xD0DDFF;
    return count;
  };
  // Makes sure that no temporary highlight is running, as the stripes below have to come from the
  // locked range alone.
  ASSERT_EQ(doc.Highlighting().Step(), 0);
  doc.Paint(nullptr, nullptr);
  EXPECT_EQ(striped(), 12 * 12 / 3) << "no highlight is running, the locked ranges show all the same";
  EXPECT_EQ(Hex(colourInUse), Hex(LayerColor(Selection, LayerPass::TemporaryHighlight)));
  EXPECT_EQ(Hex(doc.Highlighting().Colors().Selection), Hex(Selection)) << "swapped back after the pass";

  // Unlocked: the same area stays white.
  FBuilder.Field("lk").Class = FieldClass::Field;
  doc.SetState(DocState::FieldIndexDirty, true);
  doc.Paint(nullptr, nullptr);
  // The hook now returns at its first check, the square never reaches the layer, and no stripe is
  // left.
  EXPECT_EQ(striped(), 0);
}

class WindowSpotlightTest : public WindowPaintTest {
protected:
  void SetUp() override {
    WindowPaintTest::SetUp();
    // Switches the minimum height off, so that a band has the height of its text plus one pixel
    // above and below.
    Options().View.SpotlightH = 0;
  }
};

// The third line of the first paragraph: the text starts 96 pixels down the page and a line is
// 16 pixels high. The column box spans the page's width, its margins being insets.
constexpr TRect CaretLine{10, 10 + 96 + 2 * 16, 10 + 336, 10 + 96 + 3 * 16};

TEST_F(WindowSpotlightTest, BandCoversTheCaretsLineOrParagraphColumn) {
  TDoc& doc = MakeDoc(Lines(4) + Lines(4));
  // The current line's range starts where the line starts, which must not count as the end of
  // the line above.
  const struct {
    uint16_t settings;
    // The band is one pixel larger at the left, top and bottom, but not at the right. For the line
    // this gives 9, 137, 346, 155; for the four-line paragraph it runs from 105 to 171.
    TRect band;
  } cases[] = {
      {0x10, {CaretLine.Left - 1, CaretLine.Top - 1, CaretLine.Right, CaretLine.Bottom + 1}},
      {0x30, {CaretLine.Left - 1, 10 + 96 - 1, CaretLine.Right, 10 + 96 + 4 * 16 + 1}},
  };
  for (const auto& c : cases) {
    Options().View.Spotlight = c.settings;
    MakeDocPos(0, 25, doc.Caret());
    doc.Caret().Line = 2;
    TRect band;
    ASSERT_TRUE(ComputeSpotlightBand(doc, doc.Highlighting().GetSpotlightRange(), TextArea, band)) << c.settings;
    EXPECT_EQ(band, c.band) << c.settings;
  }
}

TEST_F(WindowSpotlightTest, AParagraphRunningIntoTheNextColumnIsLitOnlyInTheCaretsColumn) {
  // Two columns of four lines, 1440 twips (96 pixels) wide each, under 120 pixels of margin.
  TDoc& doc = Build(Lines(6));
  // With widow control off, the column height alone decides where the paragraph breaks: four lines
  // in the first column and two in the second.
  SetAll(doc, ParValue::WidowControl, 0);
  TPageParams& params = doc.Section(0).PageParams;
  params.LeftMargin = params.RightMargin = 1800;
  params.TopMargin = params.BottomMargin = 1440;
  // 6480 twips make the page 432 pixels wide. The columns meet 120 + 96 = 216 pixels into the
  // page, and each band reaches out over its outer margin to the page edge.
  params.PageWidth = 1800 * 2 + 2880;
  params.TextWidth = 2880;
  params.PageHeight = 1440 * 2 + 4 * LineTwips;
  doc.Section(0).Format.ColumnCount = 2;
  doc.Section(0).Format.EqualWidth = 1;
  doc.Section(0).Format.Spacing = 0;
  Paginate(doc, 0, 1000);
  // The bands below are only right if all six lines are on one page, so the test stops here if the
  // layout differs.
  ASSERT_EQ(Pages(doc), "0.0 0.1 0.2 0.3 0.4 0.5");
  PlacePages(doc);

  const struct {
    const char* name;
    uint16_t settings;
    int32_t caret;      // lines start every 11 characters
    int32_t selection;  // the selection's other end, -1 for none
    bool lit;
    TRect band;
  } cases[] = {
      {"caret in the first column", 0x30, 5, -1, true, {9, 105, 10 + 216, 10 + 96 + 4 * 16 + 1}},
      {"caret in the second column", 0x30, 50, -1, true, {10 + 216 - 1, 105, 10 + 432, 10 + 96 + 2 * 16 + 1}},
      {"selection within a column", 0x30, 47, 60, true, {10 + 216 - 1, 105, 10 + 432, 10 + 96 + 2 * 16 + 1}},
      {"selection across the columns", 0x30, 5, 50, false, {}},
      {"lines across the columns", 0x10, 5, 50, false, {}},
  };
  for (const auto& c : cases) {
    Options().View.Spotlight = c.settings;
    MakeDocPos(0, c.caret, doc.Caret());
    doc.Caret().Line = c.caret / 11;
    if (c.selection < 0) {
      // A case without a selection gets an empty range at the caret, which also clears the range
      // left by the case before.
      doc.Selection().SetRange(0, c.caret, 0, c.caret);
    } else {
      doc.Selection().SetRange(0, c.caret, 0, c.selection);
    }
    // The flag stays in the document, so one set by an earlier case would let a later check pass
    // wrongly.
    doc.SetState(WindowPaintState::SpotlightInCaretColumn, false);
    TRect band;
    const bool lit = ComputeSpotlightBand(doc, doc.Highlighting().GetSpotlightRange(), TextArea, band);
    EXPECT_EQ(lit, c.lit) << c.name;
    // When the selection spans both columns no band is given, and the contents of the rectangle
    // are not checked.
    if (!c.lit) continue;
    EXPECT_EQ(band, c.band) << c.name;
    EXPECT_TRUE(doc.HasState(WindowPaintState::SpotlightInCaretColumn)) << c.name;
  }
}

TEST_F(WindowSpotlightTest, HeavyDimmingGreysEverythingOutsideTheBand) {
  TDoc& doc = MakeDoc(Lines(4) + Lines(4));
  Options().View.Spotlight = 0x10;
  // The options only describe the effect; the view must also have Spotlight switched on before a
  // paint dims anything.
  doc.View().SetSpotlight(true);
  MakeDocPos(0, 25, doc.Caret());
  doc.Caret().Line = 2;
  doc.Paint(nullptr, nullptr);

  const int32_t mid = CaretLine.Top + 8;
  EXPECT_EQ(Hex(Pixel(CaretLine.Left + 150, mid)), "FFFFFF") << "lit";
  EXPECT_EQ(Hex(Pixel(CaretLine.Left - 1, mid)), "800000") << "the band's left edge keeps the page border";
  // Dimming makes a grey from the sum of the three channels. White gives 765 div 9 = 85, which is
  // 0x55.
  EXPECT_EQ(Hex(Pixel(CaretLine.Left + 150, mid - 16)), "555555") << "the line above: 765 div 9";
  EXPECT_EQ(Hex(Pixel(CaretLine.Left + 150, mid + 16)), "555555") << "the line below";
  // The band starts at x = 9, so x = 7 is already dimmed although it is level with the lit line.
  EXPECT_EQ(Hex(Pixel(CaretLine.Left - 3, mid)), "404040") << "interpage space beside the band: 576 div 9";
  EXPECT_EQ(Hex(Pixel(5, 5)), "404040");
  // Spotlight does not change the copying: the whole text area still goes to the window once.
  EXPECT_EQ(FWindow.Copies, (std::vector<TRect>{TextArea}));
}

TEST_F(WindowSpotlightTest, AMinimumHeightWidensTheBandAroundItsMiddle) {
  TDoc& doc = MakeDoc(Lines(4) + Lines(4));
  Options().View.Spotlight = 0x10;
  // The band from 137 to 155 grows to 126 to 166. The checks below take the last lit and the first
  // dimmed row on each side.
  Options().View.SpotlightH = 40;  // the line's band is 18 high: 11 more above, 11 below
  doc.View().SetSpotlight(true);
  MakeDocPos(0, 25, doc.Caret());
  doc.Caret().Line = 2;
  doc.Paint(nullptr, nullptr);
  const int32_t x = CaretLine.Left + 150;
  EXPECT_EQ(Hex(Pixel(x, CaretLine.Top - 12)), "FFFFFF");
  EXPECT_EQ(Hex(Pixel(x, CaretLine.Top - 13)), "555555");
  EXPECT_EQ(Hex(Pixel(x, CaretLine.Bottom + 11)), "FFFFFF");
  EXPECT_EQ(Hex(Pixel(x, CaretLine.Bottom + 12)), "555555");
}

TEST_F(WindowSpotlightTest, BlurSpreadsTheTextOutsideTheBand) {
  TDoc& doc = MakeDoc(Lines(4) + Lines(4));
  Options().View.Spotlight = 0x01;
  doc.View().SetSpotlight(true);
  MakeDocPos(0, 25, doc.Caret());
  doc.Caret().Line = 2;
  doc.Paint(nullptr, nullptr);
  // The bar lies on the first line, outside the band: its ends mix with the white page.
  const int32_t y = 10 + Bar.Top + 2;
  // The blur averages eleven pixels along the row, five on each side. This sample is two pixels
  // below the bar's top edge and yet fully black, so the rows above do not mix in.
  EXPECT_EQ(Hex(Pixel(10 + Bar.Left + 15, y)), "000000") << "deep inside the bar";
  EXPECT_EQ(Hex(Pixel(10 + Bar.Left, y)), "737373") << "five white of eleven: 6 x 3825 div 198";
  // Five pixels left of the bar, only the last of the eleven is black: 10 * 765 * 6 div 198 = 231,
  // which is 0xE7.
  EXPECT_EQ(Hex(Pixel(10 + Bar.Left - 5, y)), "E7E7E7") << "one black of eleven";
}

TEST_F(WindowSpotlightTest, NoBandWhenTheRangeIsNotLaidOut) {
  // Build alone does not paginate, so the second paragraph has no lines on a page. The function
  // has to report this by returning false.
  TDoc& doc = Build(Lines(4) + Lines(4));
  TDocRange range;
  MakeDocRange(1, 0, 1, 5, range);
  TRect band;
  EXPECT_FALSE(ComputeSpotlightBand(doc, range, TextArea, band));
}

}  // namespace
}  // namespace tessarin::test
