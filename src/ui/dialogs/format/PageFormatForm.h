// PageFormatForm.h — the Page Settings dialog: paper size and orientation, margins, header and
// footer distances and the layout flags of the sections of a scope, checked against the page
// size, the printable area of the printer and runs of sections joined by continuous breaks.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "controls/FormBases.h"
#include "controls/TValidationEdit.h"
#include "document/layout/TPageParams.h"
#include "document/model/DocPos.h"
#include "platform/Geometry.h"
#include "ui/dialogs/TDlgFormManager.h"

namespace tessarin {

class TDoc;

// What the dialog reads of the rest of the program; each may be left empty.
struct TPageDialogServices {
  // The printer's unprintable edges for the paper of the block; none when no printer is known.
  std::function<std::optional<TRect>(const TPageParams&)> PrinterMinMargins;
  std::function<void(const std::u16string& question, const TPageParams& params)> ChangeDefaultTemplate;
  // The dialog acts on the one section the Sections page chose, and asks nothing about runs
  // of continuous sections.
  bool OneSection = false;
};
TPageDialogServices& PageDialogServices();

class TPageFormatForm : public TStdDlgForm {
  Q_OBJECT
public:
  TPageFormatForm(TDoc* doc, const TPageParams& params, QWidget* parent = nullptr);

  const TPageParams& Params() const { return FParams; }
  int32_t Scope() const;
  const TDocRange& Range() const { return FRange; }
  TDlgFormManager& Manager() { return FManager; }
  void DlgButtonClick(QObject* sender) override;
  // The checks of OK, in their order; false keeps the dialog open.
  bool DataValid();

  void CopyClick();
  void PasteClick();
  void DefaultClick();

  // The tab page the dialog opens on next time.
  static int32_t& RememberedPage();
  // The block Copy keeps for later dialogs.
  static std::optional<TPageParams>& CopiedParams();

  QTabWidget* Pages;
  TUpDownEdit* TopMarginUpDnEdt;
  TUpDownEdit* BottomMarginUpDnEdt;
  TUpDownEdit* LeftMarginUpDnEdt;
  TUpDownEdit* RightMarginUpDnEdt;
  QLabel* LeftMarginLbl;
  QLabel* RightMarginLbl;
  QCheckBox* MirrorMarginChkBx;
  TUpDownEdit* HeadMargUpDnEdt;
  TUpDownEdit* FootMargUpDnEdt;
  QComboBox* PredefPageInfoCmbBx;
  TUpDownEdit* PageWidthUpDnEdt;
  TUpDownEdit* PageHeightUpDnEdt;
  QLabel* PortraitImg;   // shown only for the current orientation
  QLabel* LandscapeImg;
  QRadioButton* PortraitRadBtn;
  QRadioButton* LandscapeRadBtn;
  QCheckBox* DifferHeadFootChkBx;
  QCheckBox* DifferFirstPageChkBx;
  QCheckBox* SuppressEndnotesChkBx;
  QLabel* PreviewImg;
  QComboBox* ApplyToCmbBx;
  QPushButton* DefaultBtn;
  QPushButton* CopyBtn;
  QPushButton* PasteBtn;

protected:
  void done(int result) override;

private:
  void BuildControls();
  void GetDataFromControls(QObject* sender);
  void SetDataToControls();
  void DrawPreview();
  bool MarginsValid();
  bool ContinuousSectionsValid();
  bool HasHeadersFooters() const;

  TDoc* FDoc;
  TPageParams FParams;
  TDocRange FRange;
  TDlgFormManager FManager;
};

// Edits the block on a copy; on OK writes back the block, the scope and the range chosen in the
// continuous-sections question (its first value UndefValue when there is none).
bool ExecutePageFormatDialog(TDoc* doc, TPageParams& params, int32_t& scope, TDocRange& range,
                             QWidget* parent = nullptr);

}  // namespace tessarin
