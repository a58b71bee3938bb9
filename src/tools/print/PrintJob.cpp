/*
 * Prints chosen pages of a laid-out document by painting each one at the printer's resolution.
 * PrintLaidOutDoc builds the page list, lets the runner pick a sheet layout and settle the margin
 * question, has a plan made from the result, and then plays each pass as one printer document.
 * Between steps the runner remembers how many cells are filled, whether a page is open on the
 * device, and the scale last measured. Printing changes the document's own view metrics, so a
 * restorer made before the runner puts them back. CheckPrintMargins has to come before the plan,
 * since the plan and each placement read the layout it sets.
 */
#include "tools/print/PrintJob.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "document/layout/TBox.h"
#include "document/model/TDoc.h"
#include "document/model/TDocState.h"
#include "foundation/Units.h"
#include "platform/TBitmap32.h"

namespace tessarin {

namespace {

TPrintPage PageOf(TDoc& doc, int32_t index) {
  TSection& section = doc.SectionOfPage(index);
  const TPageParams& params = section.PageParams;
  TPrintPage page;
  page.Width = params.PageWidth;
  page.Height = params.PageHeight;
  page.Landscape = params.Orientation == 1;
  page.LeftMargin = params.LeftMargin;
  page.RightMargin = params.RightMargin;
  page.TopMargin = params.TopMargin;
  page.BottomMargin = params.BottomMargin;
  page.HeaderDistance = params.HeaderDistance;
  page.FooterDistance = params.FooterDistance;
  // A header or footer is printed at its distance from the edge, closer than the text's margin.
  const TPage& box = doc.Page(index);
  page.HasHeader = box.HeaderArea != nullptr;
  page.HasFooter = box.FooterArea != nullptr;
  // Kept so that CheckPrintMargins can name the section whose margins do not fit.
  page.Section = section.Index();
  return page;
}

// The bitmap turned a quarter counter-clockwise: the top row becomes the left column.
TBitmap32 RotateCounterClockwise(const TBitmap32& source) {
  TBitmap32 turned = TBitmap32::Make(source.Height, source.Width);
  // Pixel (x, y) moves to (y, Width - 1 - x). In a source 3 wide and 2 high, the top right pixel
  // (2, 0) lands at (0, 0) and the top left one at (0, 2).
  for (int32_t y = 0; y < source.Height; ++y)
    for (int32_t x = 0; x < source.Width; ++x) turned.SetPixel(y, source.Width - 1 - x, source.Pixel(x, y));
  turned.Opaque = true;
  return turned;
}

class TJobRunner {
public:
  TJobRunner(TDoc& doc, IPrinterDevice& device, const TPrintChoices& choices, std::vector<int32_t> list)
      : FDoc(doc), FDevice(device), FChoices(choices), FList(std::move(list)) {
    // One entry per document page, not per list entry, so FPages is indexed by page number even
    // when the list repeats or reverses pages.
    for (int32_t i = 0; i < doc.PageCount(); ++i) FPages.push_back(PageOf(doc, i));
  }

  // Chooses the layout and the extra scale; false when the user cancels.
  bool CheckPrintMargins(IPrintJobQuestions& questions) {
    std::vector<TPrintPage> listed;
    for (const int32_t index : FList) listed.push_back(FPages.at(size_t(index)));
    const TPaperSize* paper = FChoices.ActualPaper ? &*FChoices.ActualPaper : nullptr;
    FLayout = ChooseSheetLayout(FChoices.PagesPerSheetChoice, listed, paper);
    double extra = 1.0;
    int32_t section = 0;
    // Walking backwards leaves section at the earliest listed page that does not fit, while extra
    // ends at the smallest scale: 0.95 and 0.9 give 0.9.
    for (auto it = listed.rbegin(); it != listed.rend(); ++it) {
      const TOrientedPaper oriented = PaperOfPage(FLayout, *it);
      // The paper goes to the device first, because the minimal margins are then asked for that
      // paper and orientation.
      FDevice.SetPaper(oriented.Width, oriented.Height, oriented.Landscape);
      const double s = MarginScale(FLayout, *it, FDevice.MinimalMargins());
      if (s < 1.0) {
        section = it->Section;
        extra = std::min(extra, s);
      }
    }
    if (extra < 1.0) {
      const bool wholeJob = FLayout.ActualPaper || FLayout.PagesPerSide > 1;
      switch (questions.AskExtraScale(wholeJob ? -1 : section)) {
        case IPrintJobQuestions::TAnswer::Cancel: return false;
        // The job goes on at its normal scale, with the margins left as they are.
        case IPrintJobQuestions::TAnswer::No: extra = 1.0; break;
        case IPrintJobQuestions::TAnswer::Yes: break;
      }
    }
    FLayout.ExtraScale = extra;
    return true;
  }

  const TSheetLayout& Layout() const { return FLayout; }
  int32_t Sheets() const { return FSheets; }

  void StartDoc(const std::string& name) {
    FDevice.StartDoc(name);
    FDocStarted = true;
  }

  void EndPrintJob() {
    // Does nothing when no document is started, so the error path of PrintLaidOutDoc can call it
    // at whatever point the job stopped.
    if (!FDocStarted) return;
    if (FPageOpen) EndSheet();
    // Cleared before EndDoc, so that an EndDoc that throws is not called a second time from the
    // error path.
    FDocStarted = false;
    FDevice.EndDoc();
  }

  void Run(const TPrintStep& step) {
    if (step.Kind == TPrintStep::TKind::BlankSheet) {
      FDevice.StartPage();
      FDevice.EndPage();
      ++FSheets;
      return;
    }
    // The flag of the latest step is the one EndSheet sees when the side is full.
    FCutLines = step.CutLines;
    const int32_t p = FLayout.PagesPerSide;
    // An entry at or past the list's end is an empty cell. With several pages per side it uses up
    // a slot and may finish the side; with one page per side it prints nothing.
    if (step.Entry >= 0 && step.Entry < int32_t(FList.size())) {
      PrintPage(FList[size_t(step.Entry)]);
    } else if (p >= 2) {
      ++FSlot;
      if (FSlot % p == 0) EndSheet();
    }
  }

private:
  void SetScale(double scale) {
    // Measuring touches the whole document, so it is skipped while neighbouring pages share a
    // scale.
    if (FScale && std::abs(*FScale - scale) < 1e-9) return;
    FScale = scale;
    // At 600 dots per inch a scale of 0.5 measures at 300. The floor of 1 keeps a tiny scale from
    // giving a resolution of zero.
    const int32_t x = std::max(1, int32_t(std::lround(FDevice.DotsPerInchX() * scale)));
    const int32_t y = std::max(1, int32_t(std::lround(FDevice.DotsPerInchY() * scale)));
    MeasureAtPrinterResolution(FDoc, x, y);
  }

  void PrintPage(int32_t index) {
    if (index < 0 || index >= FDoc.PageCount()) return;
    const TPrintPage& page = FPages.at(size_t(index));
    // The paper is set only between device pages; later cells of an open side share the paper
    // chosen for its first page.
    if (!FPageOpen) {
      const TOrientedPaper paper = PaperOfPage(FLayout, page);
      FDevice.SetPaper(paper.Width, paper.Height, paper.Landscape);
    }
    const TSlotPlacement placement = PlaceSlot(FLayout, page, FSlot, FDevice.DotsPerInchX(), FDevice.DotsPerInchY(),
                                               {0, 0}, FDevice.PhysicalHeight());
    // The pixel rectangles depend on the measured resolution, so the scale has to be set before
    // they are calculated, and both before painting.
    SetScale(placement.Scale);
    TPage& box = FDoc.Page(index);
    box.CalcPixelRects();
    if (!FPageOpen) {
      FCanvas = &FDevice.StartPage();
      FPageOpen = true;
    }
    FSide = placement.SideRect;
    if (IsRotated(FLayout, page)) {
      TDocView& view = FDoc.View();
      // A rotated page is painted upright into a bitmap of its size in printer pixels and turned
      // as a whole, so Paint needs no notion of rotation.
      TBitmap32 bitmap = TBitmap32::Make(view.TwipsToPixelsX(page.Width), view.TwipsToPixelsY(page.Height));
      {
        // The canvas lives only in this block and is gone before the bitmap is read for turning.
        std::unique_ptr<ICanvas> canvas = MakeBitmapCanvas(bitmap);
        canvas->FillRect({0, 0, bitmap.Width, bitmap.Height}, 0xFFFFFF);
        box.Paint(*canvas, 0, 0);
      }
      const TBitmap32 turned = RotateCounterClockwise(bitmap);
      FCanvas->DrawBitmap(turned, {0, 0, turned.Width, turned.Height},
                          {placement.Origin.X, placement.Origin.Y, placement.Origin.X + turned.Width,
                           placement.Origin.Y + turned.Height});
    } else {
      box.Paint(*FCanvas, placement.Origin.X, placement.Origin.Y);
    }
    // Advanced only after the page is placed, since PlaceSlot takes the slot being filled. With
    // four pages per side, the side closes when the count reaches 4, 8 and so on.
    ++FSlot;
    if (FSlot % FLayout.PagesPerSide == 0) EndSheet();
  }

  void EndSheet() {
    if (!FPageOpen) {
      // A side of empty cells still takes its sheet, so that a two-sided stack stays in order.
      FDevice.StartPage();
      FDevice.EndPage();
      ++FSheets;
      return;
    }
    // Lines need the user's choice, the mark on the side's last step and more than two pages per
    // side. They are drawn before EndPage, while the canvas can still be used.
    if (FChoices.CutLines && FCutLines && FLayout.PagesPerSide > 2) {
      // Dots are sized for 96 per inch: at 600 dots per inch a dot is 6 pixels, and one starts
      // every 18 pixels.
      const int32_t dot = std::max(1, FDevice.DotsPerInchX() / 96);
      for (const TCutLine& line : CutLines(FLayout, FSide)) {
        if (line.From.Y == line.To.Y) {
          for (int32_t x = line.From.X; x <= line.To.X; x += 3 * dot)
            FCanvas->FillRect({x, line.From.Y, x + dot, line.From.Y + dot}, 0);
        } else {
          for (int32_t y = line.From.Y; y <= line.To.Y; y += 3 * dot)
            FCanvas->FillRect({line.From.X, y, line.From.X + dot, y + dot}, 0);
        }
      }
    }
    FCutLines = false;
    FDevice.EndPage();
    FPageOpen = false;
    FCanvas = nullptr;
    ++FSheets;
  }

  TDoc& FDoc;
  IPrinterDevice& FDevice;
  // Held by reference, so the choices must outlive the runner.
  const TPrintChoices& FChoices;
  std::vector<int32_t> FList;
  std::vector<TPrintPage> FPages;
  TSheetLayout FLayout;
  // Runs on through the whole job, over sides and passes; it is not reset when a sheet ends.
  int32_t FSlot = 0;
  int32_t FSheets = 0;
  bool FDocStarted = false;
  bool FPageOpen = false;
  bool FCutLines = false;
  TRect FSide;
  // Points to the canvas StartPage returned, and is set only while FPageOpen is true.
  ICanvas* FCanvas = nullptr;
  // Empty until the first page, so the first SetScale does measure.
  std::optional<double> FScale;
};


}  // namespace

// Zooms are percentages of the screen's resolution: 600 against a screen of 96 gives 625. The
// pixel metrics are updated last, once both zooms are in place.
void MeasureAtPrinterResolution(TDoc& doc, int32_t ppiX, int32_t ppiY) {
  TDocView& view = doc.View();
  const double screen = std::max(1, view.ScreenPixelsPerInch());
  view.SetOutputResolution(view.ScreenPixelsPerInch(), ppiX, ppiY, int32_t(std::lround(ppiX * 100.0 / screen)));
  view.SetOutputZoom(int32_t(std::lround(ppiY * 100.0 / screen)));
  doc.UpdatePixelMetrics();
}

// Reads the view at construction, so it must be made before anything measures at the printer's
// resolution.
TViewRestorer::TViewRestorer(TDoc& doc)
    : FDoc(doc),
      FScreen(doc.View().ScreenPixelsPerInch()),
      FX(doc.View().ZoomedPixelsPerInchX()),
      FY(doc.View().ZoomedPixelsPerInchY()),
      FHorz(doc.View().HorzZoom()),
      FZoom(doc.View().Zoom()) {}

TViewRestorer::~TViewRestorer() {
  FDoc.View().SetOutputResolution(FScreen, FX, FY, FHorz);
  FDoc.View().SetOutputZoom(FZoom);
  FDoc.UpdatePixelMetrics();
  // Printed pages still hold rectangles in printer pixels; they are worked out again from the
  // restored metrics.
  for (int32_t i = 0; i < FDoc.PageCount(); ++i) FDoc.Page(i).CalcPixelRects();
}

TPrinterPaper FittingPaper(const std::vector<TPrinterPaper>& papers, int32_t width, int32_t height) {
  const auto tenths = [](int32_t twips) { return TwipsToCm100(twips); };
  const TPrinterPaper* best = nullptr;
  for (const TPrinterPaper& paper : papers) {
    // Compared in tenths of a millimetre, so a paper one tenth short on a side still passes, which
    // absorbs rounding between units.
    if (tenths(paper.Width) < tenths(width) - 1 || tenths(paper.Height) < tenths(height) - 1) continue;
    // A later paper wins only when it is smaller in both directions; otherwise the earlier one in
    // the list stays.
    if (!best || (paper.Width < best->Width && paper.Height < best->Height)) best = &paper;
  }
  return best ? *best : TPrinterPaper{width, height};
}

std::vector<int32_t> PageListOf(const TPrintChoices& choices, int32_t pageCount) {
  std::vector<TPageRange> ranges = choices.Ranges;
  // With 10 pages of which 2 are envelopes, the default range is 0 to 7. Typed ranges are taken as
  // they are, envelopes included. If nothing but envelopes remains, the list comes out empty.
  const int32_t printed = pageCount - std::clamp(choices.EnvelopePages, 0, pageCount);
  if (ranges.empty() && printed > 0) ranges.emplace_back(0, printed - 1);
  return ExpandPageList(ranges, choices.Subset, choices.Reverse);
}

TPrintResult PrintLaidOutDoc(TDoc& doc, IPrinterDevice& device, const TPrintChoices& choices,
                             IPrintJobQuestions& questions, const std::string& docName) {
  TPrintResult result;
  std::vector<int32_t> list = PageListOf(choices, doc.PageCount());
  if (list.empty()) {
    result.Outcome = TPrintOutcome::Cancelled;
    return result;
  }
  // Locals go in reverse order, so the view is restored after the runner and both pushed states
  // are gone.
  TViewRestorer restore(doc);
  TPushedState noWindowWork(doc.State(), DocState::NoWindowWork);
  TPushedState printing(doc.State(), DocState::Printing);
  TJobRunner runner(doc, device, choices, list);
  if (!runner.CheckPrintMargins(questions)) {
    result.Outcome = TPrintOutcome::Cancelled;
    return result;
  }
  TPrintPlanInput in;
  in.Entries = int32_t(list.size());
  in.Copies = std::max(1, choices.Copies);
  in.TypedCopies = in.Copies;
  // With several pages per side, copies are collated whatever was chosen, so that a copy is made
  // of whole sides instead of one page repeated in neighbouring cells.
  in.Collate = choices.Collate || runner.Layout().PagesPerSide > 1;
  // Booklets imply two-sided printing; MakePrintPlan takes its booklet branch only when both are
  // set.
  in.TwoSided = choices.TwoSided || choices.Booklets;
  in.Booklets = choices.Booklets;
  in.BookletSize = choices.BookletSize;
  in.PagesPerSide = runner.Layout().PagesPerSide;
  in.Columns = runner.Layout().Columns;
  in.Printer = choices.Printer;
  const TPrintPlan plan = MakePrintPlan(in);
  if (plan.BookletRefused) {
    questions.BookletRefused();
    result.Outcome = TPrintOutcome::Refused;
    return result;
  }
  // A duplex printer turns its sheets itself about the sheet's upright axis: the short edge of a
  // landscape sheet, the long edge of a portrait one; tablets always turn about the short edge.
  const bool shortEdge = runner.Layout().LandscapeSheet || (choices.Printer.Binding == 1 && !choices.Booklets);
  device.SetDuplex(in.TwoSided && choices.Printer.Duplex, shortEdge);
  try {
    // The prompt comes before StartDoc, so a user who cancels leaves no document open. Cancelling
    // at the second prompt still counts the sides of the first pass in Sheets.
    for (const TPrintPass& pass : plan.Passes) {
      if (pass.PromptStep >= 0 && !questions.PromptTwoSided(pass.PromptStep, pass.PromptSheets, choices.Printer)) {
        result.Outcome = TPrintOutcome::Cancelled;
        break;
      }
      runner.StartDoc(docName);
      for (const TPrintStep& step : pass.Steps) runner.Run(step);
      runner.EndPrintJob();
    }
  } catch (...) {
    try {
      runner.EndPrintJob();
    } catch (...) {
      // The first failure is the one to report.
    }
    throw;
  }
  result.Sheets = runner.Sheets();
  return result;
}

}  // namespace tessarin
