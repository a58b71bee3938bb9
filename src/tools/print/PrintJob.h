// PrintJob.h — printing a laid-out document on a printer device: the page list, the sheet
// layout, the passes, and the painting of each page at the printer's resolution.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/IPrinterDevice.h"
#include "tools/print/PrintPlan.h"
#include "tools/print/SheetLayout.h"

namespace tessarin {

class TDoc;

// What the print dialog chose.
struct TPrintChoices {
  std::vector<TPageRange> Ranges;  // empty: every page but the attached envelopes
  int32_t EnvelopePages = 0;       // the trailing pages that hold attached envelopes
  TPageSubset Subset = TPageSubset::All;
  bool Reverse = false;
  int32_t Copies = 1;
  bool Collate = true;
  bool TwoSided = false;
  bool Booklets = false;
  int32_t BookletSize = MaxBookletSize;
  bool CutLines = true;
  int32_t PagesPerSheetChoice = 0;
  std::optional<TPaperSize> ActualPaper;
  TTwoSidedPrinterInfo Printer;
};

// The questions a job asks its user.
class IPrintJobQuestions {
public:
  enum class TAnswer { Yes, No, Cancel };
  virtual ~IPrintJobQuestions() = default;
  // The page margins lie in the unprintable area; section is 0-based, -1 when several pages
  // per sheet or a chosen paper make it a question about the whole job.
  virtual TAnswer AskExtraScale(int32_t section) = 0;
  // Before a pass of manual two-sided printing: load blank sheets (step 0) or turn the printed
  // stack (step 1); false cancels.
  virtual bool PromptTwoSided(int32_t step, int32_t sheets, const TTwoSidedPrinterInfo& printer) = 0;
  virtual void BookletRefused() = 0;
};

enum class TPrintOutcome { Printed, Cancelled, Refused };

struct TPrintResult {
  TPrintOutcome Outcome = TPrintOutcome::Printed;
  int32_t Sheets = 0;  // sheet sides sent to the printer
};

// The document measures at the printer's resolution (pixels per inch each way): both zooms are
// the printer's over the screen's, so lines, baselines and spacing scale as the glyphs do.
// TViewRestorer gives the screen's back.
void MeasureAtPrinterResolution(TDoc& doc, int32_t ppiX, int32_t ppiY);

// The view as it was: zoom, resolution and the pixel metrics derived from them, put back when
// a print job ends.
class TViewRestorer {
public:
  explicit TViewRestorer(TDoc& doc);
  TViewRestorer(const TViewRestorer&) = delete;
  TViewRestorer& operator=(const TViewRestorer&) = delete;
  ~TViewRestorer();

private:
  TDoc& FDoc;
  int32_t FScreen, FX, FY, FHorz, FZoom;
};

// The smallest of the printer's papers that holds the size (twips, shorter side first), one tenth
// of a millimetre to spare; the size itself when none does.
TPrinterPaper FittingPaper(const std::vector<TPrinterPaper>& papers, int32_t width, int32_t height);

// The page list of the choices: the ranges (all pages but the attached envelopes when none)
// expanded by subset and order.
std::vector<int32_t> PageListOf(const TPrintChoices& choices, int32_t pageCount);

// Prints the document's laid-out pages. The document's view is put back afterwards; the caller
// lays its windows out again. Throws TPrinterError when the printer fails.
TPrintResult PrintLaidOutDoc(TDoc& doc, IPrinterDevice& device, const TPrintChoices& choices,
                             IPrintJobQuestions& questions, const std::string& docName);

}  // namespace tessarin
