// EnvelopeForm.h — the Envelopes dialog: envelopes for one addressee or for several addresses of
// the address books, with an optional return address, printed at once or added to the active
// document as envelope sections; a third choice prints the envelopes already in the document.
// Printing places each envelope where the printer's feed method takes it.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "controls/FormBases.h"
#include "foundation/TOptions.h"
#include "platform/IPrinterDevice.h"
#include "tools/address/AddressBook.h"

namespace tessarin {

class TDoc;
class TUpDownEdit;

// The "Print Envelopes" dialog's choices.
struct TEnvelopePrintSettings {
  std::string Printer;
  std::filesystem::path PdfFile;  // print to file
  int32_t Copies = 1;
  bool Collate = true;
};

// What the dialog asks of the program; tests answer them.
struct TEnvelopeHooks {
  std::function<TDoc*()> ActiveDoc;
  // Command 100: a new document, which becomes the active one.
  std::function<TDoc*()> NewDocument;
  // Leaves header and footer editing of the document.
  std::function<void(TDoc&)> LeaveHeaderFooter;
  // A document without a window of its own that envelopes to print are made in, and laid out.
  std::function<std::unique_ptr<TDoc>()> MakeScratchDoc;
  std::function<void(TDoc&)> Paginate;
  // The print dialog; false on Cancel. Empty: "Print Envelopes".
  std::function<bool(TEnvelopePrintSettings&)> PrintDialog;
  // Empty: the chosen system printer or PDF file.
  std::function<std::unique_ptr<IPrinterDevice>(const TEnvelopePrintSettings&)> MakeDevice;
  // The font dialog on a character format; false on Cancel.
  std::function<bool(TCharFormat&)> FontDialog;
  // After printing or adding: the windows are laid out again.
  std::function<void(TDoc&)> Relayout;
  std::function<void(const std::string& address)> OfferAddDeliveryAddress;
  // The envelope at full size; empty: the picture preview window.
  std::function<void(const QImage&)> ShowPreview;
};

// A feed method's picture: which of the twelve (six face up, then six face down).
inline int32_t FeedPictureIndex(int32_t method, bool faceUp) { return faceUp ? method : method + 6; }

class TFeedBox;

class TEnvelopeForm final : public TFormEx {
  Q_OBJECT
public:
  static constexpr int32_t HelpContext = 37000;
  explicit TEnvelopeForm(TEnvelopeHooks hooks, QWidget* parent = nullptr);
  ~TEnvelopeForm() override;

  int32_t Option() const;  // 1 single, 2 multiple, 3 print those in the document
  void ControlChange(QObject* sender);
  void UpdateControls();
  // Validates for Print and Add to Document; on failure says why and focuses the control.
  bool Validate();
  void OKBtnClick(QPushButton* button);
  // One envelope operation per address; the envelopes after the first undo with the first.
  void CreateEnvelopes(TDoc& doc, bool fresh);
  void PrintEnvelopes();
  // One envelope of the dialog's first address at 100 %, when the dialog validates.
  void ShowFullPreview();
  void AddrFntBtnClick(int32_t styleId);
  void SelectAddresses(int32_t which);  // 0 delivery, 1 several, 2 return
  std::string ReturnAddress() const;

  QRadioButton* AddresseeRadBtn1;
  QRadioButton* AddresseeRadBtn2;
  QRadioButton* AddresseeRadBtn3;
  QLabel* DelivAddrLbl;
  QPlainTextEdit* DelivAddrMemo;
  QToolButton* DelivSelectBtn;
  QLabel* DelivAddr2Lbl;
  QLineEdit* MailListEdt;
  QLabel* DelivAddr3Lbl;
  QToolButton* MultiSelectBtn;
  QLabel* RetAddrLbl;
  QCheckBox* OmitChkBx;
  QPlainTextEdit* RetAddrMemo;
  QToolButton* RetSelectBtn;
  QGroupBox* OptGrpBx;
  QWidget* OptionPanel;
  QComboBox* SizeCmbBx;
  TUpDownEdit* WidthUpDnEdt;
  TUpDownEdit* HeightUpDnEdt;
  TUpDownEdit* DelivAddrLeftUpDnEdt;
  TUpDownEdit* DelivAddrTopUpDnEdt;
  TUpDownEdit* RetAddrLeftUpDnEdt;
  TUpDownEdit* RetAddrTopUpDnEdt;
  QLabel* DelivAddrLeftLbl2;
  QLabel* DelivAddrTopLbl2;
  QLabel* RetAddrLeftLbl2;
  QLabel* RetAddrTopLbl2;
  QPushButton* DelivAddrFntBtn;
  QPushButton* RetAddrFntBtn;
  QWidget* PreviewPaintBx;
  QToolButton* PreviewBtn;
  QWidget* FeedPanel;
  std::array<TFeedBox*, 6> FeedBoxes{};
  QRadioButton* FaceUpRadBtn;
  QRadioButton* FaceDnRadBtn;
  QPushButton* PrintBtn;
  QPushButton* AddToDocBtn;
  QPushButton* CloseBtn;

  TEnvAddressList& Chosen() { return FChosen; }

private:
  TEnvelopeOptions& Env();
  void FillSizes();
  TEnvelopeHooks FHooks;
  TEnvAddressList FChosen;
  TEnvelopeOptions FOwnOptions;
  // The envelope print dialog's printer, kept apart from the document print dialog's.
  static inline std::string FLastPrinter;
  bool FUpdating = false;
};

// "Print Envelopes": printer, print to file, copies; false on Cancel.
bool ExecuteEnvelopePrintDialog(TEnvelopePrintSettings& settings, QWidget* parent = nullptr);
bool ExecuteEnvelopeDialog(const TEnvelopeHooks& hooks, QWidget* parent = nullptr);

}  // namespace tessarin
