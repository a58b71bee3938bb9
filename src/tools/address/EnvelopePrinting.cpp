/*
 * Turns the selection or caret into a run of laid-out page indexes and prints such pages on a
 * printer device. The layout's nested boxes are searched for the lines of the selection's end
 * paragraphs. Printing measures the document at the device's resolution, chooses a sheet from the
 * device's papers for the envelope's size and paints the page at the offset of the feed method.
 * The document must be laid out first, since both halves work with page indexes.
 */
#include "tools/address/EnvelopePrinting.h"

#include <algorithm>

#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/layout/TPageParams.h"
#include "document/model/TDoc.h"
#include "document/model/TDocState.h"
#include "document/model/TDocView.h"
#include "document/model/TSection.h"
#include "tools/address/Envelopes.h"
#include "tools/print/PrintJob.h"

namespace tessarin {

namespace {


// The first page with a line of the paragraph counts, so a paragraph that runs over a page break
// answers its starting page; -1 means that no page shows it. The lambda is handed to itself to
// walk nested boxes.
int32_t PageOfPar(TDoc& doc, int32_t par) {
  for (int32_t page = 0; page < doc.PageCount(); ++page) {
    const auto holds = [&](const TBox& box, const auto& self) -> bool {
      for (const TLine* line : box.Lines)
        if (line && line->Par == &doc.Par(par)) return true;
      for (const TBox* child : box.Children)
        if (child && self(*child, self)) return true;
      return false;
    };
    if (holds(doc.Page(page), holds)) return page;
  }
  return -1;
}

}  // namespace

std::vector<int32_t> EnvelopePagesOfSelection(TDoc& doc) {
  std::vector<int32_t> pages;
  if (doc.PageCount() == 0) return pages;
  int32_t first = doc.Caret().Page, last = doc.Caret().Page;
  if (doc.Selection().Count() == 1) {
    const TDocRange range = doc.Selection().GetRange(0);
    const int32_t a = PageOfPar(doc, range.Start.Par), b = PageOfPar(doc, range.Finish.Par);
    // If either end is not laid out, or the ends come out in reverse order, the caret's page
    // stands.
    if (a >= 0 && b >= a) {
      first = a;
      last = b;
    }
  }
  first = std::clamp(first, 0, doc.PageCount() - 1);
  last = std::clamp(last, first, doc.PageCount() - 1);
  for (int32_t page = first; page <= last; ++page) pages.push_back(page);
  return pages;
}

void PrintEnvelopePages(TDoc& doc, IPrinterDevice& device, const TEnvelopePrintJob& job) {
  if (job.Pages.empty()) return;
  // These guards are destroyed in reverse order, also on an exception: the two states are popped
  // first, then the view is put back.
  TViewRestorer restore(doc);
  TPushedState noWindowWork(doc.State(), DocState::NoWindowWork);
  TPushedState printing(doc.State(), DocState::Printing);
  MeasureAtPrinterResolution(doc, device.DotsPerInchX(), device.DotsPerInchY());
  const bool landscape = EnvelopeFeedIsLandscape(job.FeedMethod);
  // No page measures -1, so the first page printed sets the paper; later ones set it again only
  // when the size changes.
  int32_t lastWidth = -1, lastHeight = -1;
  int32_t physicalWidth = 0;
  const auto printPage = [&](int32_t index) {
    if (index < 0 || index >= doc.PageCount()) return;
    TPage& page = doc.Page(index);
    const TSection* section = page.GetSection();
    const int32_t width = section ? section->PageParams.PageWidth : 0;
    const int32_t height = section ? section->PageParams.PageHeight : 0;
    if (width != lastWidth || height != lastHeight) {
      // The envelope goes on the printer's own paper that holds it, where the feed method puts
      // it; on paper of its exact size every method would put it in the corner.
      const TPrinterPaper paper = FittingPaper(device.Papers(), std::min(width, height), std::max(width, height));
      const int32_t paperWidth = landscape ? paper.Height : paper.Width;
      device.SetPaper(paperWidth, landscape ? paper.Width : paper.Height, landscape);
      // 1440 twips make an inch: 12240 twips at 600 dots per inch give 5100 pixels. The product is
      // formed in 64 bits.
      physicalWidth = int32_t(int64_t(paperWidth) * device.DotsPerInchX() / 1440);
      lastWidth = width;
      lastHeight = height;
    }
    const TFeedOffset offset = EnvelopeFeedOffset(job.FeedMethod, job.FaceUp, physicalWidth, device.PhysicalHeight(),
                                                  doc.View().TwipsToPixelsX(width), doc.View().TwipsToPixelsY(height));
    page.CalcPixelRects();
    ICanvas& canvas = device.StartPage();
    page.Paint(canvas, offset.X, offset.Y);
    device.EndPage();
  };
  device.StartDoc("Tessarin - Envelopes");
  const int32_t copies = std::max(1, job.Copies);
  // Pages 2 and 3 in two copies come out as 2 3 2 3 when collated, else as 2 2 3 3.
  if (job.Collate) {
    for (int32_t copy = 0; copy < copies; ++copy)
      for (int32_t index : job.Pages) printPage(index);
  } else {
    for (int32_t index : job.Pages)
      for (int32_t copy = 0; copy < copies; ++copy) printPage(index);
  }
  device.EndDoc();
}

}  // namespace tessarin
