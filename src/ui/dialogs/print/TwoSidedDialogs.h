// TwoSidedDialogs.h — how a printer handles the two sides of a sheet, asked page by page, and the
// prompt between the two passes of manual two-sided printing.
#pragma once
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QWidget>

#include <cstdint>
#include <string>

#include "controls/FormBases.h"
#include "tools/print/PrintPlan.h"

namespace tessarin {

// The steps of the two-sided options: whether the printer is a duplex printer, then either its
// binding or, for a printer whose sheets are turned by hand, which side it prints from the input
// tray and which side faces up in the output tray.
class TTwoSidedWizard {
public:
  enum class TPage { Main, NonDuplex1, NonDuplex2, Duplex };

  explicit TTwoSidedWizard(const TTwoSidedPrinterInfo& info) : FInfo(info) {}
  TPage Page() const { return FPage; }
  TTwoSidedPrinterInfo& Info() { return FInfo; }
  const TTwoSidedPrinterInfo& Info() const { return FInfo; }
  // On to the next page; true when the last page was answered and the options are complete.
  bool Next();
  void Back();
  bool BackEnabled() const { return FPage != TPage::Main; }
  bool NextFinishes() const { return FPage == TPage::NonDuplex2 || FPage == TPage::Duplex; }
  const char16_t* Heading() const;

private:
  TTwoSidedPrinterInfo FInfo;
  TPage FPage = TPage::Main;
};

// A picture of a printer and its sheets, made of the parts the flags name: bit 0 printing on
// the upper side of a sheet from the input tray, bit 1 on its lower side, bit 2 the blank side
// up and bit 3 down, bit 4 sheets in the input tray, bit 5 a printed sheet face up in the
// output tray and bit 6 a sheet in the output tray.
class TDuplexPicture final : public QWidget {
public:
  TDuplexPicture(uint32_t flags, QWidget* parent);
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  uint32_t FFlags;
};

// The two-sided options of one printer, a page of two choices at a time.
class TTwoSidedOptionsForm final : public TFormEx {
  Q_OBJECT
public:
  TTwoSidedOptionsForm(const TTwoSidedPrinterInfo& info, const std::string& printer, QWidget* parent = nullptr);
  const TTwoSidedPrinterInfo& Info() const { return FWizard.Info(); }

  QLabel* MainLbl;
  QStackedWidget* PageCtrl;
  QRadioButton* NonDuplexRadBtn;
  QRadioButton* DuplexRadBtn;
  QRadioButton* PrintsToTopRadBtn;
  QRadioButton* PrintsToBtmRadBtn;
  QRadioButton* OutputTopPrintedRadBtn;
  QRadioButton* OutputTopBlankRadBtn;
  QRadioButton* BookRadBtn;
  QRadioButton* TabletRadBtn;
  QPushButton* HelpBtn;
  QPushButton* BackBtn;
  QPushButton* NextBtn;
  QPushButton* CancelBtn;

private:
  void ReadChoices();
  void UpdateControls();

  TTwoSidedWizard FWizard;
  bool FUpdating = false;
};

// The prompt's text: load blank sheets (step 0) or turn the printed stack (step 1).
std::u16string TwoSidedPromptText(int32_t step, int32_t sheets, const TTwoSidedPrinterInfo& printer);
// true for OK.
bool ExecuteTwoSidedPrintDialog(const std::string& printer, int32_t sheets, int32_t step,
                                const TTwoSidedPrinterInfo& info, QWidget* parent = nullptr);

}  // namespace tessarin
