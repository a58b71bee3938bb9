/*
 * Carries out a print command: it switches to Print Layout, updates fields and pages, takes the
 * choices from the command line or the dialog, and sends the job to a printer or PDF device.
 * PrintDocument calls Print and turns a printer error into a message and TAbort. Print calls
 * PrintInLayout and, once the old view is back, offers the envelopes that job left out. The hooks
 * supply or replace the steps that need windows, and a cancelled dialog or job ends in TAbort.
 */
#include "ui/dialogs/print/DocPrinting.h"

#include <QWidget>

#include "document/editing/FieldUpdate.h"
#include "document/editing/TFieldIndex.h"
#include "document/io/IMessageBoxes.h"
#include "document/layout/Pagination.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/model/TDoc.h"
#include "document/model/TDocState.h"
#include "document/model/TSubOperation.h"
#include "foundation/CommandLine.h"
#include "foundation/Errors.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFlags.h"
#include "foundation/TOptions.h"
#include "tools/address/Envelopes.h"
#include "tools/clipboard/VizariVeva.h"
#include "tools/print/PrintJob.h"
#include "ui/dialogs/print/TwoSidedDialogs.h"

namespace tessarin {

namespace {

constexpr uint8_t UpdateFieldsOnPrint = 0x20;  // of the General flags
constexpr int32_t PrintDateFieldType = 23;
constexpr int32_t AttachedEnvelopesMessage = 18;
constexpr int32_t MarginsOfSectionMessage = 24;
constexpr int32_t MarginsOfJobMessage = 25;

bool UpdatesFieldsOnPrint() { return OptionsExist() && (Options().General.Flags & UpdateFieldsOnPrint) != 0; }

// The print date is stamped on the document; fields that show it are brought up to date: those
// of the main text when the option asks for it, those of headers and footers always, as each
// printed page shows them.
void StampPrintDate(TDoc& doc) {
  // Stamped before the updates below, so that print date fields take the new time and not that of
  // the previous printing.
  doc.Props().Printed = NowDateTime();
  if (UpdatesFieldsOnPrint()) UpdateMainStoryFields(doc);
  TFieldTypeSet printDate;
  printDate.set(PrintDateFieldType);
  if (doc.FieldIndex().HeadersHaveFieldsOfKinds(printDate)) {
    // Both marks go up before the call, as AutoUpdateFields is handed only the document and not
    // what is out of date in it.
    doc.State().Set(EditState::HeaderFooterChanged, true);
    doc.State().Set(EditState::FieldUpdateDue, true);
    AutoUpdateFields(doc);
  }
}

// The main-text paragraph of the first line laid out on the page; -1 when it shows none.
int32_t FirstParOfPage(TDoc& doc, int32_t page) {
  const int32_t from = doc.StoryFirstPar(Story::Main), to = doc.StoryLastPar(Story::Main);
  // The lambda receives itself as an argument in order to recurse. A box's own lines are looked at
  // before its children, depth first, and a line whose paragraph lies outside the main text's
  // index range is passed over, so header or footer text at the top of a page is not taken for its
  // start.
  const auto first = [from, to](const TBox& box, const auto& self) -> int32_t {
    for (const TLine* line : box.Lines)
      if (line && line->Par && line->Par->Index() >= from && line->Par->Index() <= to) return line->Par->Index();
    for (const TBox* child : box.Children)
      if (const int32_t par = child ? self(*child, self) : -1; par >= 0) return par;
    return -1;
  };
  return first(doc.Page(page), first);
}

// Puts the job's questions to the user while PrintLaidOutDoc runs. One object serves one job and
// only borrows the parent window, which may be null.
class TDialogQuestions final : public IPrintJobQuestions {
public:
  TDialogQuestions(QWidget* parent, std::string printer) : FParent(parent), FPrinter(std::move(printer)) {}

  // The section counts from 0, and a negative one means the question concerns the job as a whole:
  // -1 gives the general text, while 2 gives the text about section 3.
  TAnswer AskExtraScale(int32_t section) override {
    const std::string rest =
        "Fragments of your document might not print correctly if you print it as is.\r\rClick \"Yes\" if you want "
        "Tessarin to print your document with additional scaling so that none of it gets cut off. Note that the "
        "page text and graphics will print with a slightly smaller size.\r\rClick \"No\" if you still want to "
        "print your document as is. Please bear in mind that some portions of your document might not print "
        "correctly.\r\rClick \"Cancel\" if you want to abort printing, and adjust your document margins manually.";
    const std::u16string text =
        section < 0
            ? Say("One or more of your document page margins are too small for the current printing options. " + rest,
                  {})
            : Say("The margins of section %s are set outside the printable area of your printer. " + rest,
                  {std::to_string(section + 1)});
    const int32_t message = section < 0 ? MarginsOfJobMessage : MarginsOfSectionMessage;
    switch (RequireMessageBoxes().ShowOptionalMessage(text, MessageKind::Confirmation, message)) {
      case ModalResult::Yes: return TAnswer::Yes;
      case ModalResult::No: return TAnswer::No;
      // Any answer but Yes or No, such as closing the box, cancels the job.
      default: return TAnswer::Cancel;
    }
  }

  bool PromptTwoSided(int32_t step, int32_t sheets, const TTwoSidedPrinterInfo& printer) override {
    return ExecuteTwoSidedPrintDialog(FPrinter, sheets, step, printer, FParent);
  }

  void BookletRefused() override {
    RequireMessageBoxes().ShowMessageBox(
        Say("Sorry but Landscape mode documents cannot be printed as booklets.\r\rTo print this document as a "
            "booklet, please change its orientation to Portrait.\rIf this document already has Portrait page "
            "orientation, please try to print again with a different number of pages per sheet side.",
            {}),
        MessageKind::Information, MessageButtons::Ok);
  }

private:
  QWidget* FParent;
  std::string FPrinter;
};

// The command line asked to print without the dialog: the named printer of the PrintTo switch,
// or the default one.
std::optional<TPrintDialogResult> CommandLineChoice(const TPrintDialogInput& input) {
  // Taken together, the two tests let the PrintTo switch through alone, while swPrint and
  // swNoPrintDialog are needed as a pair. With just one of that pair the answer is nullopt and the
  // dialog is shown.
  if (!HasSwitch(swNoPrintDialog) && !HasSwitch(swPrintTo)) return std::nullopt;
  if (!HasSwitch(swPrint) && !HasSwitch(swPrintTo)) return std::nullopt;
  TPrintDialogResult result;
  const std::vector<std::string>& params = CommandLineParams();
  // The name is read only when a third parameter exists; PrintTo without one falls through to the
  // first printer of the list.
  if (HasSwitch(swPrintTo) && params.size() > 2) result.Printer = params[2];
  else if (!input.Printers.empty()) result.Printer = input.Printers.front();
  else throw TPrinterError("Cannot initialize printer: no printer is installed.");
  result.Choices.Collate = (input.Flags & 1) != 0;
  result.Flags = input.Flags;
  result.BookletSize = input.BookletSize;
  result.TwoSidedPrinters = input.TwoSidedPrinters;
  return result;
}

// The pages of a job are those of Print Layout: another view is switched for the job's length.
class TPrintLayoutForJob {
public:
  // The view mode at entry is kept for the destructor, so the view is restored on every way out of
  // the scope, exceptions included.
  explicit TPrintLayoutForJob(TDoc& doc) : FDoc(doc), FMode(doc.View().ViewMode()) {
    if (FMode != ViewModes::PrintLayout) FDoc.View().SetViewMode(FDoc.ViewHost(), ViewModes::PrintLayout);
  }
  TPrintLayoutForJob(const TPrintLayoutForJob&) = delete;
  TPrintLayoutForJob& operator=(const TPrintLayoutForJob&) = delete;
  ~TPrintLayoutForJob() {
    if (FMode == ViewModes::PrintLayout) return;
    // An exception leaving a destructor ends the program, and this one may run while a cancelled
    // or failed job is already unwinding.
    try {
      FDoc.View().SetViewMode(FDoc.ViewHost(), FMode);
    } catch (...) {
      // The document stays in Print Layout; nothing of it is lost.
    }
  }

private:
  TDoc& FDoc;
  uint8_t FMode;
};

}  // namespace

TDocPrinting::TDocPrinting(TDocPrintingHooks hooks) : FHooks(std::move(hooks)) {}

void TDocPrinting::PrintDocument(TDoc& doc) {
  try {
    Print(doc);
  } catch (const TPrinterError& error) {
    // Told here, with the printer's reason; the caller learns only that nothing was printed.
    RequireMessageBoxes().ShowMessageBox(Say("The document was not printed: %s", {error.what()}), MessageKind::Error,
                                         MessageButtons::Ok);
    throw TAbort();
  }
}

void TDocPrinting::Print(TDoc& doc) {
  int32_t envelopePages = 0;
  {
    // The inner block ends this object's life before the envelopes are offered, so the user's own
    // view is back by the time OfferAttachedEnvelopes asks its question and looks up pages.
    TPrintLayoutForJob printLayout(doc);
    envelopePages = PrintInLayout(doc);
  }
  if (envelopePages > 0) OfferAttachedEnvelopes(doc, envelopePages);
}

void TDocPrinting::OfferAttachedEnvelopes(TDoc& doc, int32_t envelopePages) {
  if (RequireMessageBoxes().ShowOptionalMessage(
          Say("The active document has envelope(s) attached. Would you like to print the attached envelope(s) too?",
              {}),
          MessageKind::Confirmation, AttachedEnvelopesMessage) != ModalResult::Yes)
    return;
  if (!FHooks.Envelopes || doc.PageCount() < envelopePages) return;
  // The envelopes are the last pages. With 10 pages of which 2 are envelopes, page index 8 is the
  // first of them, and its first main-text paragraph begins the selection.
  const int32_t first = FirstParOfPage(doc, doc.PageCount() - envelopePages);
  const int32_t last = doc.StoryLastPar(Story::Main);
  if (first < 0 || first > last) return;
  // The selection ends before the last paragraph mark; max keeps the position at 0 for a length of
  // 0.
  doc.Selection().SetRange(first, 0, last, std::max(doc.Par(last).Length() - 1, 0));
  FHooks.Envelopes();
  // Back at the end of the main text, before its last paragraph mark.
  const int32_t end = std::max(doc.Par(last).Length() - 1, 0);
  doc.Selection().SetRange(last, end, last, end);
  doc.Caret() = TDocPos{last, end, doc.PageCount() - 1, 0};
}

int32_t TDocPrinting::PrintInLayout(TDoc& doc) {
  // The main text's fields come before pagination because their new text can move page breaks, and
  // the page count and envelope count given to the dialog are read from the pages made here.
  if (UpdatesFieldsOnPrint()) UpdateMainStoryFields(doc);
  PaginateAll(doc);
  AutoUpdateFields(doc);
  // A reference, so the assignments after the dialog change the program's own options.
  TPrintOptions& options = Options().Print;
  TPrintDialogInput input;
  input.PageCount = doc.PageCount();
  input.EnvelopePages = CountEnvelopePages(doc);
  input.CurrentPage = doc.Caret().Page;
  input.HasSelection = HasSelection(doc);
  input.PageWidth = doc.Section(0).PageParams.PageWidth;
  input.PageHeight = doc.Section(0).PageParams.PageHeight;
  input.Printers = SystemPrinterNames();
  input.Flags = options.Flags;
  input.BookletSize = options.BookletSize;
  input.TwoSidedPrinters = options.PrnDuplexInfoEx;
  // A copy, since replace_extension changes the path in place. A document named letter.doc
  // suggests letter.pdf in the same folder.
  std::filesystem::path suggested = doc.FileName();
  input.SuggestedPdf = suggested.empty() ? std::filesystem::path("Document.pdf") : suggested.replace_extension(".pdf");
  if (input.PageCount <= 0) throw TPrinterError("The document has no pages to print.");

  QWidget* parent = FHooks.Parent ? FHooks.Parent() : nullptr;
  TPrintDialogResult result;
  // A job from the command line leaves the stored print options as they were; only an accepted
  // dialog writes them.
  if (std::optional<TPrintDialogResult> fromCommandLine = CommandLineChoice(input)) {
    result = *fromCommandLine;
  } else {
    const bool ok = FHooks.Dialog ? FHooks.Dialog(input, result) : ExecutePrintDialog(input, result, parent);
    if (!ok) throw TAbort();
    // Stored as soon as the dialog is accepted, so the choices are kept even when the job later
    // fails or is cancelled.
    options.Flags = result.Flags;
    options.BookletSize = result.BookletSize;
    options.PrnDuplexInfoEx = result.TwoSidedPrinters;
  }

  // The hook comes before both built-in devices. Without it a PDF file name decides, and an empty
  // one means the system printer.
  std::unique_ptr<IPrinterDevice> device;
  if (FHooks.MakeDevice) {
    device = FHooks.MakeDevice(result);
  } else if (!result.PdfFile.empty()) {
    device = MakePdfPrinter(result.PdfFile);
  } else {
    device = MakeSystemPrinter(result.Printer);
  }
  if (!device) throw TPrinterError("Cannot initialize printer.");

  // The selection alone is copied into a container of its own and printed on pages of its own;
  // the document keeps its print date then, as it was not printed.
  std::unique_ptr<TVizariVeva> selection;
  // What is really printed: the document, or the container's document when only the selection is
  // wanted. In that case the pointer leads into the container, which therefore has to live until
  // the job is done.
  TDoc* source = &doc;
  if (result.Selection) {
    if (!FHooks.LayOutHidden) throw TNotAvailable("the layout of a selection to print");
    selection = std::make_unique<TVizariVeva>(&doc);
    selection->AddSelection(doc);
    if (UpdatesFieldsOnPrint()) UpdateMainStoryFields(selection->Doc());
    FHooks.LayOutHidden(selection->Doc());
    source = &selection->Doc();
  } else {
    StampPrintDate(doc);
    // Counted again after the stamping, whose field updates can change the text. The job gets this
    // number, and it is also the return value from which Print decides whether to offer the
    // envelopes.
    result.Choices.EnvelopePages = CountEnvelopePages(doc);
  }

  TDialogQuestions questions(parent, device->Name());
  const std::string name = doc.FileName().empty() ? std::string("Document") : doc.FileName().filename().string();
  // A parent that was already disabled is left alone, so the job does not enable a window that
  // something else had blocked.
  const bool wasEnabled = parent && parent->isEnabled();
  if (wasEnabled) parent->setEnabled(false);
  TPrintingMark printing;
  TPrintResult printed;
  try {
    printed = PrintLaidOutDoc(*source, *device, result.Choices, questions, name);
    // Finish is reached only by a job that printed to its end; a cancelled one skips it and
    // becomes TAbort below.
    if (printed.Outcome == TPrintOutcome::Printed) device->Finish();
  } catch (...) {
    // The window is enabled and laid out again before the exception travels on, because
    // PrintDocument may then show a message. The normal way out repeats both steps, also ahead of
    // its TAbort.
    if (wasEnabled) parent->setEnabled(true);
    if (FHooks.Relayout) FHooks.Relayout(doc);
    throw;
  }
  if (wasEnabled) parent->setEnabled(true);
  if (FHooks.Relayout) FHooks.Relayout(doc);
  if (printed.Outcome != TPrintOutcome::Printed) throw TAbort();
  return result.Choices.EnvelopePages;
}

}  // namespace tessarin
