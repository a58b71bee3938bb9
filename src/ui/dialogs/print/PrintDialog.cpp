/*
 * Shows the Print dialog and turns its controls into a TPrintDialogResult. The choices that depend
 * on each other (two-sided, collate, booklets, pages per sheet) live in TPrintDialogRules: a click
 * changes the rules, and ShowRules then writes their state back to the controls, with FShowing set
 * so that the handlers ignore those writes. OK runs Result, which checks the input, may ask more
 * questions, and gives no value when something is still to be settled. The accepted result waits
 * in the form until ExecutePrintDialog copies it out.
 */
#include "ui/dialogs/print/PrintDialog.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "controls/MessageBoxes.h"
#include "controls/TDlgButtons.h"
#include "document/io/IMessageBoxes.h"
#include "foundation/Units.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/TDlgFormManager.h"

namespace tessarin {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

constexpr int32_t TwoSidedPaperMessage = 8;

// A pages-per-sheet choice is a position in this table and not a number of pages: choice 3 means 6
// pages.
const char* const PagesPerSheetNames[] = {"1 page", "2 pages", "4 pages", "6 pages", "8 pages", "16 pages"};

std::vector<int32_t> ChoicesFor(bool booklets) {
  // Booklets leave out positions 0 and 3, which leaves 2, 4, 8 and 16 pages per sheet.
  if (booklets) return {1, 2, 4, 5};
  return {0, 1, 2, 3, 4, 5};
}

// The pages of the document itself, without the envelopes after them.
int32_t DocumentPages(const TPrintDialogInput& input) { return std::max(input.PageCount - std::max(input.EnvelopePages, 0), 0); }

void Tell(const std::string& text, int32_t kind) {
  RequireMessageBoxes().ShowMessageBox(Say(text, {}), kind, MessageButtons::Ok);
}

}  // namespace

TPrintDialogRules::TPrintDialogRules(bool twoSided, bool collate, int32_t pageCount)
    : FPageCount(pageCount), FChoices(ChoicesFor(false)), FTwoSided(twoSided), FCollate(collate),
      FSavedCollate(collate), FSavedTwoSided(twoSided) {}

void TPrintDialogRules::SetTwoSided(bool on) {
  // Booklets force two-sided printing, so the setting cannot be changed until they are off again.
  if (!FBooklets) FTwoSided = on;
}

void TPrintDialogRules::SetCollate(bool on) {
  if (CollateEnabled()) FCollate = on;
}

void TPrintDialogRules::SetBooklets(bool on) {
  // Without this return, a second switching on would save the forced two-sided setting over the
  // user's own.
  if (on == FBooklets) return;
  const int32_t noted = FChoice;
  FBooklets = on;
  // Replaced before SetChoice runs, as that method accepts only members of this list.
  FChoices = ChoicesFor(on);
  if (on) {
    FSavedChoice = noted;
    FSavedTwoSided = FTwoSided;
    FTwoSided = true;
    // From choice 3 (6 pages), which booklets do not have, the booklet starts at choice 1 (2
    // pages); switching booklets off brings 3 back from FSavedChoice.
    SetChoice(IsBookletPagesPerSheet(noted) ? noted : 1);
  } else {
    FTwoSided = FSavedTwoSided;
    // When the saved choice is 0, this call also brings back the collate setting that SetChoice
    // had forced on for the booklet.
    SetChoice(FSavedChoice);
  }
}

void TPrintDialogRules::SetChoice(int32_t choice) {
  // A choice that is not offered becomes the first of the list: 0 normally, 1 with booklets.
  if (std::find(FChoices.begin(), FChoices.end(), choice) == FChoices.end()) choice = FChoices.front();
  // Several pages per sheet print collated; back at one page the user's choice returns.
  if (choice != 0 && FChoice == 0) {
    // Saved only on the step from one page to several. A later change from 2 pages to 4 must not
    // store the forced value as if the user had chosen it.
    FSavedCollate = FCollate;
    FCollate = true;
  } else if (choice == 0 && FChoice != 0) {
    FCollate = FSavedCollate;
  }
  // Assigned last, because the tests above compare the new choice with the old one.
  FChoice = choice;
}

// Bits 1 and 2 of the input flags start the rules with collate and two-sided, and bit 4 sets the
// cut lines box, so flags of 3 open the dialog with the first two on. The controls are built and
// laid out first, then connected, and ShowRules gives those governed by the rules their first
// state.
TPrintForm::TPrintForm(const TPrintDialogInput& input, QWidget* parent)
    : TStdDlgForm(560, 520, parent),
      FInput(input),
      FRules((input.Flags & 2) != 0, (input.Flags & 1) != 0, DocumentPages(input)),
      FTwoSidedList(TTwoSidedPrinterList::FromStored(input.TwoSidedPrinters)) {
  setWindowTitle(QStringLiteral("Print"));
  SetHelpId(PrintDialogHelpTopic);

  auto* printer = new QGroupBox(QStringLiteral("Printer"), this);
  PrinterCmbBx = new QComboBox(printer);
  for (const std::string& name : input.Printers) PrinterCmbBx->addItem(Q(name));
  PrinterInfoLbl = new QLabel(printer);
  PrintToFileChkBx = new QCheckBox(QStringLiteral("Print to fi&le"), printer);
  if (input.Printers.empty()) {
    // Without a printer only a file can be printed.
    PrinterInfoLbl->setText(QStringLiteral("Status: no printer is installed; the document is printed to a PDF file."));
    PrintToFileChkBx->setChecked(true);
    PrintToFileChkBx->setEnabled(false);
    PrinterCmbBx->setEnabled(false);
  } else {
    PrinterInfoLbl->setText(QStringLiteral("Status: Ready"));
  }
  auto* printerGrid = new QGridLayout(printer);
  printerGrid->addWidget(BuddyLabel(u"&Name:", PrinterCmbBx, printer), 0, 0);
  printerGrid->addWidget(PrinterCmbBx, 0, 1);
  printerGrid->addWidget(PrinterInfoLbl, 1, 0, 1, 2);
  printerGrid->addWidget(PrintToFileChkBx, 2, 1, Qt::AlignRight);
  printerGrid->setColumnStretch(1, 1);

  auto* range = new QGroupBox(QStringLiteral("Print range"), this);
  // The envelopes at the end are printed with the envelope commands, not with the document.
  const int32_t documentPages = DocumentPages(input);
  AllRadBtn = new QRadioButton(QString::fromStdU16String(Say("&All pages (%s)", {std::to_string(documentPages)})), range);
  CurrentRadBtn = new QRadioButton(
      QString::fromStdU16String(Say("Curr&ent page (%s)", {std::to_string(input.CurrentPage + 1)})), range);
  // CurrentPage counts from 0. With 12 pages of which 2 are envelopes, a caret on the eleventh
  // page has index 10, and 10 < 10 disables the button.
  CurrentRadBtn->setEnabled(input.CurrentPage < documentPages);
  SelectionRadBtn = new QRadioButton(QStringLiteral("&Selection"), range);
  SelectionRadBtn->setEnabled(input.HasSelection);
  PagesRadBtn = new QRadioButton(QStringLiteral("Pa&ges:"), range);
  PagesEdt = new QLineEdit(range);
  auto* hint = new QLabel(
      QStringLiteral("Enter page numbers and/or page ranges separated by commas. For example, 1,3,7-14"), range);
  hint->setWordWrap(true);
  AllRadBtn->setChecked(true);
  auto* rangeGrid = new QGridLayout(range);
  rangeGrid->addWidget(AllRadBtn, 0, 0, 1, 2);
  rangeGrid->addWidget(CurrentRadBtn, 1, 0, 1, 2);
  rangeGrid->addWidget(SelectionRadBtn, 2, 0, 1, 2);
  rangeGrid->addWidget(PagesRadBtn, 3, 0);
  rangeGrid->addWidget(PagesEdt, 3, 1);
  rangeGrid->addWidget(hint, 4, 0, 1, 2);
  // The signal comes from the user's typing and not from text set by code; typing a range thus
  // selects the button it belongs to.
  connect(PagesEdt, &QLineEdit::textEdited, this, [this] { PagesRadBtn->setChecked(true); });

  ReverseChkBx = new QCheckBox(QStringLiteral("Re&verse page order (... 3, 2, 1)"), this);
  SubsetCmbBx = new QComboBox(this);
  SubsetCmbBx->addItems({QStringLiteral("All pages in range"), QStringLiteral("Odd pages only"),
                         QStringLiteral("Even pages only")});

  auto* sides = new QGroupBox(this);
  TwoSidedChkBx = new QCheckBox(QStringLiteral("T&wo-sided printing"), sides);
  TwoSidedOptionsBtn = new QPushButton(QStringLiteral("Op&tions..."), sides);
  // Push buttons in a Qt dialog are auto-default unless told otherwise, and Enter could then open
  // the options instead of pressing OK.
  TwoSidedOptionsBtn->setAutoDefault(false);
  BookletsChkBx = new QCheckBox(QStringLiteral("Print &booklets:"), sides);
  BookletSizeCmbBx = new QComboBox(sides);
  // Row i stands for 4 * i + 4 pages, so 4 to 64 fill rows 0 to 15 and "Max" becomes row 16.
  // Result relies on this layout to turn the row back into a size.
  for (int32_t size = 4; size <= 64; size += 4) BookletSizeCmbBx->addItem(QString::number(size));
  BookletSizeCmbBx->addItem(QStringLiteral("Max"));
  // A stored size between two rows is rounded down: 10 gives (10 - 4) / 4 = 1, the row of 8 pages.
  // Sizes outside the list are clamped, so 100 shows as 64 and 0 as 4.
  BookletSizeCmbBx->setCurrentIndex(input.BookletSize == MaxBookletSize ? 16
                                                                      : std::clamp((input.BookletSize - 4) / 4, 0, 15));
  CutLinesChkBx = new QCheckBox(QStringLiteral("Print c&ut lines"), sides);
  CutLinesChkBx->setChecked((input.Flags & 4) != 0);
  auto* sidesGrid = new QGridLayout(sides);
  sidesGrid->addWidget(TwoSidedChkBx, 0, 0);
  sidesGrid->addWidget(TwoSidedOptionsBtn, 0, 2);
  sidesGrid->addWidget(BookletsChkBx, 1, 0);
  sidesGrid->addWidget(BookletSizeCmbBx, 1, 1);
  sidesGrid->addWidget(BuddyLabel(u"pages per boo&klet", BookletSizeCmbBx, sides), 1, 2);
  sidesGrid->addWidget(CutLinesChkBx, 2, 0, 1, 3);

  auto* copies = new QGroupBox(QStringLiteral("Copies"), this);
  CopiesEdt = new QSpinBox(copies);
  CopiesEdt->setRange(1, 9999);
  CollateChkBx = new QCheckBox(QStringLiteral("C&ollate"), copies);
  auto* copiesGrid = new QGridLayout(copies);
  copiesGrid->addWidget(BuddyLabel(u"Number of &copies:", CopiesEdt, copies), 0, 0);
  copiesGrid->addWidget(CopiesEdt, 0, 1);
  copiesGrid->addWidget(CollateChkBx, 1, 1);

  auto* zoom = new QGroupBox(QStringLiteral("Zoom"), this);
  PagesPerSheetCmbBx = new QComboBox(zoom);
  PagesPerSheetLbl = BuddyLabel(u"Pages per s&heet:", PagesPerSheetCmbBx, zoom);
  PaperCmbBx = new QComboBox(zoom);
  PaperCmbBx->addItem(QStringLiteral("Same as document page size"));
  // Row 0 is the document's own size, which puts paper i on row i + 1; Result subtracts the 1
  // again.
  for (int32_t i = 0; i < CustomPaperSize; ++i) PaperCmbBx->addItem(Q(GetPaperSizeName(i, false)));
  auto* zoomGrid = new QGridLayout(zoom);
  zoomGrid->addWidget(PagesPerSheetLbl, 0, 0);
  zoomGrid->addWidget(PagesPerSheetCmbBx, 0, 1);
  zoomGrid->addWidget(BuddyLabel(u"Actual paper si&ze:", PaperCmbBx, zoom), 1, 0);
  zoomGrid->addWidget(PaperCmbBx, 1, 1);

  auto* subsetRow = new QHBoxLayout;
  subsetRow->addWidget(BuddyLabel(u"Pr&int:", SubsetCmbBx, this));
  subsetRow->addWidget(SubsetCmbBx, 1);

  auto* left = new QVBoxLayout;
  left->addWidget(range);
  left->addWidget(ReverseChkBx);
  left->addLayout(subsetRow);
  left->addWidget(sides);
  left->addStretch(1);
  auto* right = new QVBoxLayout;
  right->addWidget(copies);
  right->addWidget(zoom);
  right->addStretch(1);
  auto* columns = new QHBoxLayout;
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);
  auto* content = new QVBoxLayout;
  content->addWidget(printer);
  content->addLayout(columns);
  LayOutStdDialog(*this, content);

  connect(TwoSidedChkBx, &QCheckBox::toggled, this, [this](bool on) {
    if (FShowing) return;
    FRules.SetTwoSided(on);
    ShowRules();
  });
  connect(BookletsChkBx, &QCheckBox::toggled, this, [this](bool on) {
    if (FShowing) return;
    FRules.SetBooklets(on);
    ShowRules();
  });
  connect(CollateChkBx, &QCheckBox::toggled, this, [this](bool on) {
    if (FShowing) return;
    FRules.SetCollate(on);
    ShowRules();
  });
  connect(PagesPerSheetCmbBx, &QComboBox::currentIndexChanged, this, [this](int index) {
    // Refilling the list in ShowRules moves the current index, to -1 when cleared and to 0 with
    // the first item. Taken as clicks, these would overwrite the user's choice.
    if (FShowing || index < 0) return;
    // The choice is read from the item's data because rows and choices differ with booklets, where
    // row 0 is choice 1.
    FRules.SetChoice(PagesPerSheetCmbBx->itemData(index).toInt());
    ShowRules();
  });
  connect(TwoSidedOptionsBtn, &QPushButton::clicked, this, [this] { EditTwoSidedOptions(); });
  ShowRules();
  PrinterCmbBx->setFocus();
}

void TPrintForm::ShowRules() {
  FShowing = true;
  TwoSidedChkBx->setChecked(FRules.TwoSided());
  TwoSidedChkBx->setEnabled(FRules.TwoSidedEnabled());
  BookletsChkBx->setChecked(FRules.Booklets());
  BookletSizeCmbBx->setEnabled(FRules.Booklets());
  // The box keeps its check while disabled, so the stored cut lines setting survives jobs that are
  // not booklets.
  CutLinesChkBx->setEnabled(FRules.Booklets());
  CollateChkBx->setChecked(FRules.Collate());
  CollateChkBx->setEnabled(FRules.CollateEnabled());
  PagesPerSheetLbl->setText(QString::fromUtf8(FRules.PagesPerSheetLabel()));
  // Filled anew each time, since switching booklets changes which choices exist.
  PagesPerSheetCmbBx->clear();
  for (const int32_t choice : FRules.Choices()) {
    PagesPerSheetCmbBx->addItem(QString::fromUtf8(PagesPerSheetNames[choice]), choice);
    if (choice == FRules.Choice()) PagesPerSheetCmbBx->setCurrentIndex(PagesPerSheetCmbBx->count() - 1);
  }
  FShowing = false;
}

std::string TPrintForm::PrinterName() const { return PrinterCmbBx->currentText().toStdString(); }

void TPrintForm::EditTwoSidedOptions() {
  // All PDF output shares one entry under this fixed name. CheckTwoSidedInfo and Result look it up
  // by the same text, so the three must stay equal.
  const std::string name = PrintToFileChkBx->isChecked() ? std::string("PDF file") : PrinterName();
  // A printer without an entry starts from default settings, which enter the list only if the
  // options dialog is accepted.
  TTwoSidedPrinterInfo info = FTwoSidedList.Find(name).value_or(TTwoSidedPrinterInfo{});
  if (ExecuteTwoSidedOptionsDialog(info, name, this)) FTwoSidedList.Set(name, info);
}

// Turning sheets by hand needs the paper in the tray to be the page's size; for a page that is
// neither Letter nor A4 the user is asked whether to name the paper actually loaded.
bool TPrintForm::CheckTwoSidedPaper() {
  const int32_t code = GetPaperCode(FInput.PageWidth, FInput.PageHeight);
  if (code == 1 || code == 9) return false;
  // Only "No" answers true and makes Result stop for a paper size; any other answer continues with
  // the document's page size.
  return RequireMessageBoxes().ShowOptionalMessage(
             u"Tessarin has detected potential problems regarding the page size specified for this document. In order "
             u"to print documents properly in two-sided mode, Tessarin needs to know the size of the paper sheets "
             u"actually loaded in your printer tray.\r\rIf the format of the paper sheets in your printer tray and the "
             u"document page size match, please click \"Ignore\".\r\rIf the format of the paper sheets in your printer "
             u"tray and the document page size do not match, please click \"No\" to specify the size of the paper sheets "
             u"actually loaded in your printer tray.",
             MessageKind::Information, TwoSidedPaperMessage) == ModalResult::No;
}

bool TPrintForm::CheckTwoSidedInfo() {
  // ShowRules also checks this box for booklets, so they need the printer's settings too.
  if (!TwoSidedChkBx->isChecked()) return true;
  const std::string name = PrintToFileChkBx->isChecked() ? std::string("PDF file") : PrinterName();
  if (!FTwoSidedList.Find(name)) {
    Tell("The Two-Sided Printing options are printer-dependent. These have not been defined for \"" + name +
             "\" yet.\rPlease click on OK to specify adequate settings for your printer.\rTessarin will memorize "
             "them once and for all.",
         MessageKind::Information);
    TTwoSidedPrinterInfo info;
    // Giving up here stops the OK and stores nothing, so the question comes again at the next
    // attempt.
    if (!ExecuteTwoSidedOptionsDialog(info, name, this)) return false;
    FTwoSidedList.Set(name, info);
  }
  return true;
}

std::optional<TPrintDialogResult> TPrintForm::Result() {
  // Each check that fails returns nullopt, and DlgButtonClick then reports the OK as not valid.
  // The file name is asked for last, once everything before it has been accepted.
  if (!CheckTwoSidedInfo()) return std::nullopt;
  TPrintDialogResult result;
  TPrintChoices& c = result.Choices;
  if (PagesRadBtn->isChecked()) {
    const auto ranges = ParsePageRanges(PagesEdt->text().toStdString(), FInput.PageCount);
    if (!ranges) {
      Tell("Page range is invalid.", MessageKind::Warning);
      PagesEdt->setFocus();
      return std::nullopt;
    }
    c.Ranges = *ranges;
  }
  // Asked only while row 0 is selected. After "No" the paper list opens, and picking a paper there
  // makes the row non-zero, so the next OK does not ask again.
  if (FRules.TwoSided() && PaperCmbBx->currentIndex() == 0 && CheckTwoSidedPaper()) {
    PaperCmbBx->setFocus();
    PaperCmbBx->showPopup();
    return std::nullopt;
  }
  // The current page becomes a range of one page, counted from 0. The radio buttons exclude each
  // other, so this cannot replace ranges typed by the user.
  if (CurrentRadBtn->isChecked()) c.Ranges = {{FInput.CurrentPage, FInput.CurrentPage}};
  result.Selection = SelectionRadBtn->isChecked();
  // The row is cast straight to the enum, so the rows of SubsetCmbBx and the values of TPageSubset
  // have to keep the same order; max turns a missing selection (-1) into row 0.
  c.Subset = TPageSubset(std::max(0, SubsetCmbBx->currentIndex()));
  c.Reverse = ReverseChkBx->isChecked();
  c.Copies = CopiesEdt->value();
  c.Collate = FRules.Collate();
  c.TwoSided = FRules.TwoSided();
  c.Booklets = FRules.Booklets();
  // Row 3, for example, gives 3 * 4 + 4 = 16 pages.
  c.BookletSize = BookletSizeCmbBx->currentIndex() >= 16 ? MaxBookletSize : BookletSizeCmbBx->currentIndex() * 4 + 4;
  c.CutLines = CutLinesChkBx->isChecked();
  c.PagesPerSheetChoice = FRules.Choice();
  if (const int32_t paper = PaperCmbBx->currentIndex(); paper > 0) {
    const TPredefinedPageInfo& info = PredefinedPageSizes()[size_t(paper - 1)];
    c.ActualPaper = TPaperSize{info.Width, info.Height};
  }
  const std::string name = PrintToFileChkBx->isChecked() ? std::string("PDF file") : PrinterName();
  if (c.TwoSided) c.Printer = FTwoSidedList.Find(name).value_or(TTwoSidedPrinterInfo{});
  if (PrintToFileChkBx->isChecked()) {
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Print to File"),
                                                      QString::fromStdString(FInput.SuggestedPdf.string()),
                                                      QStringLiteral("PDF files (*.pdf)"), nullptr,
                                                      QFileDialog::DontUseNativeDialog);
    // Cancelling the file dialog gives no result, so nothing is printed.
    if (file.isEmpty()) return std::nullopt;
    result.PdfFile = file.toStdString();
  } else {
    result.Printer = name;
  }
  // The mask clears the three bits this dialog owns and keeps the higher ones: input flags of 0x0B
  // with only collate on give 0x08 | 1 = 0x09.
  result.Flags = uint8_t((FInput.Flags & ~7) | (FRules.Collate() ? 1 : 0) | (FRules.TwoSided() ? 2 : 0) |
                         (CutLinesChkBx->isChecked() ? 4 : 0));
  // The dialog forces collation for several pages per sheet and two-sided printing for
  // booklets; the stored choices stay the user's own.
  if (FRules.Choice() != 0) result.Flags = uint8_t((result.Flags & ~1) | (FInput.Flags & 1));
  if (FRules.Booklets()) result.Flags = uint8_t((result.Flags & ~2) | (FInput.Flags & 2));
  result.BookletSize = c.BookletSize;
  // Printer settings edited in the dialog leave the form only here, so Cancel drops them.
  result.TwoSidedPrinters = FTwoSidedList.ToStored();
  return result;
}

void TPrintForm::DlgButtonClick(QObject* sender) {
  ValidatedDlgButtonClick(*this, sender, [this] {
    // The result is kept from the check itself; calling Result a second time would repeat its
    // questions and the file dialog.
    FResult = Result();
    return FResult.has_value();
  });
}

bool ExecutePrintDialog(const TPrintDialogInput& input, TPrintDialogResult& result, QWidget* parent) {
  TPrintForm form(input, parent);
  if (form.exec() != 1) return false;
  if (!form.Accepted()) return false;
  // Reached only after an accepted dialog, so the caller's result stays untouched on Cancel. It is
  // assigned before the form holding it goes out of scope.
  result = *form.Accepted();
  return true;
}

}  // namespace tessarin
