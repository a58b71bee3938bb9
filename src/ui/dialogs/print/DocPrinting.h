// DocPrinting.h — the print command's work: the Print dialog, then the job on the chosen printer
// or PDF file, with the questions and prompts the job asks.
#pragma once
#include <functional>
#include <memory>

#include "platform/IPrinterDevice.h"
#include "ui/dialogs/print/PrintDialog.h"
#include "ui/filecommands/FileCommands.h"

class QWidget;

namespace tessarin {

struct TDocPrintingHooks {
  // The dialogs' owner.
  std::function<QWidget*()> Parent;
  // The print dialog; the real one when empty. Tests answer it themselves.
  std::function<bool(const TPrintDialogInput&, TPrintDialogResult&)> Dialog;
  // The printer device of the result; a system printer or a PDF file when empty.
  std::function<std::unique_ptr<IPrinterDevice>(const TPrintDialogResult&)> MakeDevice;
  // After the job: the document windows are laid out again at their own zoom.
  std::function<void(TDoc&)> Relayout;
  // The Envelopes dialog, run on the envelopes selected in the active document.
  std::function<void()> Envelopes;
  // Lays out the pages of a document without a window: the selection to print.
  std::function<void(TDoc&)> LayOutHidden;
};

class TDocPrinting final : public IDocPrinting {
public:
  explicit TDocPrinting(TDocPrintingHooks hooks = {});
  // Cancel raises TAbort; a printer that fails is reported to the user, then TAbort.
  void PrintDocument(TDoc& doc) override;

private:
  void Print(TDoc& doc);
  // The job in Print Layout; answers how many pages of attached envelopes were left out.
  int32_t PrintInLayout(TDoc& doc);
  void OfferAttachedEnvelopes(TDoc& doc, int32_t envelopePages);

  TDocPrintingHooks FHooks;
};

}  // namespace tessarin
