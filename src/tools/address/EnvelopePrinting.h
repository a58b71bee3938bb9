// EnvelopePrinting.h — printing envelope pages: each page on paper of its own size, turned as the
// printer's feed method takes envelopes, and placed on the sheet where that method feeds them.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/IPrinterDevice.h"

namespace tessarin {

class TDoc;

struct TEnvelopePrintJob {
  std::vector<int32_t> Pages;  // indexes of laid-out pages
  int32_t Copies = 1;
  bool Collate = true;
  int32_t FeedMethod = 5;
  bool FaceUp = false;
};

// The pages of the document from the page of the selection's first paragraph to that of its
// last, or the caret's page without a single-range selection.
std::vector<int32_t> EnvelopePagesOfSelection(TDoc& doc);

// Prints the pages in one printer document named "Tessarin - Envelopes". The document's view is
// put back afterwards. Throws TPrinterError when the printer fails.
void PrintEnvelopePages(TDoc& doc, IPrinterDevice& device, const TEnvelopePrintJob& job);

}  // namespace tessarin
