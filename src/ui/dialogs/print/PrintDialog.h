// PrintDialog.h — the Print dialog: printer or PDF file, page range, odd/even pages, reverse
// order, two-sided printing and booklets, copies and collation, pages per sheet and the paper
// actually loaded. The rules between the controls live in TPrintDialogRules, which tests drive
// without a window.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "controls/FormBases.h"
#include "tools/print/PrintJob.h"

namespace tessarin {

constexpr int32_t PrintDialogHelpTopic = 4100;

// What the dialog starts from.
struct TPrintDialogInput {
  int32_t PageCount = 1;
  int32_t EnvelopePages = 0;  // the last pages of the count are envelopes, printed apart
  int32_t CurrentPage = 0;  // 0-based
  bool HasSelection = false;  // the selection can be printed alone
  int32_t PageWidth = 12240;   // of the document's first section, twips
  int32_t PageHeight = 15840;
  std::vector<std::string> Printers;
  uint8_t Flags = 5;  // the stored print flags: bit 0 collate, bit 1 two-sided, bit 2 cut lines
  int32_t BookletSize = MaxBookletSize;
  std::string TwoSidedPrinters;  // the stored two-sided printer list
  std::filesystem::path SuggestedPdf;
};

// What OK gives.
struct TPrintDialogResult {
  std::string Printer;          // empty when printing to a file
  std::filesystem::path PdfFile;  // set when printing to a file
  bool Selection = false;         // only the selection is printed, on pages of its own
  TPrintChoices Choices;
  uint8_t Flags = 5;
  int32_t BookletSize = MaxBookletSize;
  std::string TwoSidedPrinters;
};

// The pages-per-sheet choices, booklets and collation as the dialog ties them together.
class TPrintDialogRules {
public:
  TPrintDialogRules(bool twoSided, bool collate, int32_t pageCount);
  // The choices offered (indexes into PagesPerSheetCounts).
  const std::vector<int32_t>& Choices() const { return FChoices; }
  int32_t Choice() const { return FChoice; }
  bool TwoSided() const { return FTwoSided; }
  bool TwoSidedEnabled() const { return !FBooklets; }
  bool Booklets() const { return FBooklets; }
  bool Collate() const { return FCollate; }
  bool CollateEnabled() const { return FChoice == 0 && FPageCount > 1; }
  const char* PagesPerSheetLabel() const { return FTwoSided ? "Pages per s&heet side:" : "Pages per s&heet:"; }

  void SetTwoSided(bool on);
  void SetCollate(bool on);
  void SetBooklets(bool on);
  void SetChoice(int32_t choice);

private:
  int32_t FPageCount;
  std::vector<int32_t> FChoices;
  int32_t FChoice = 0;
  bool FTwoSided;
  bool FCollate;
  bool FBooklets = false;
  bool FSavedCollate = true;
  bool FSavedTwoSided = false;
  int32_t FSavedChoice = 0;
};

class TPrintForm : public TStdDlgForm {
  Q_OBJECT
public:
  explicit TPrintForm(const TPrintDialogInput& input, QWidget* parent = nullptr);
  // Reads the controls; nullopt (with the reason shown) when something is invalid.
  std::optional<TPrintDialogResult> Result();
  void DlgButtonClick(QObject* sender) override;
  // What OK read, once the dialog closed with OK.
  const std::optional<TPrintDialogResult>& Accepted() const { return FResult; }

  QComboBox* PrinterCmbBx;
  QLabel* PrinterInfoLbl;
  QCheckBox* PrintToFileChkBx;
  QRadioButton* AllRadBtn;
  QRadioButton* CurrentRadBtn;
  QRadioButton* SelectionRadBtn;
  QRadioButton* PagesRadBtn;
  QLineEdit* PagesEdt;
  QCheckBox* ReverseChkBx;
  QComboBox* SubsetCmbBx;
  QCheckBox* TwoSidedChkBx;
  QPushButton* TwoSidedOptionsBtn;
  QCheckBox* BookletsChkBx;
  QComboBox* BookletSizeCmbBx;
  QCheckBox* CutLinesChkBx;
  QSpinBox* CopiesEdt;
  QCheckBox* CollateChkBx;
  QLabel* PagesPerSheetLbl;
  QComboBox* PagesPerSheetCmbBx;
  QComboBox* PaperCmbBx;

private:
  void ShowRules();
  void EditTwoSidedOptions();
  bool CheckTwoSidedInfo();
  bool CheckTwoSidedPaper();
  std::string PrinterName() const;

  TPrintDialogInput FInput;
  TPrintDialogRules FRules;
  TTwoSidedPrinterList FTwoSidedList;
  bool FShowing = false;
  std::optional<TPrintDialogResult> FResult;
};

// Runs the dialog; false for Cancel.
bool ExecutePrintDialog(const TPrintDialogInput& input, TPrintDialogResult& result, QWidget* parent = nullptr);

// The two-sided options of a printer, asked page by page; false for Cancel.
bool ExecuteTwoSidedOptionsDialog(TTwoSidedPrinterInfo& info, const std::string& printer, QWidget* parent = nullptr);

}  // namespace tessarin
