// ParFormatForm.h — the Paragraph Format dialog: edits one paragraph format (of the selection,
// the Format Brush, a style, a palette item or a search format) with mixed values: indents in
// the user's unit, spacing in points, line spacing as a kind and an amount, the outline level
// and the paragraph options, with copy and paste of paragraph formats and the Tabs dialog.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

#include <cstdint>
#include <functional>
#include <string>

#include "controls/FormBases.h"
#include "controls/TValidationEdit.h"
#include "document/layout/TPageParams.h"
#include "foundation/FormatRecords.h"
#include "ui/dialogs/TDlgFormManager.h"
#include "ui/dialogs/format/ParFormatRules.h"

namespace tessarin {

namespace ParDlgFlag {
enum : uint8_t { Mixed = 1, FixedOutline = 2 };
}  // namespace ParDlgFlag

// What the dialog reads of the rest of the program; each may be left empty (no copied format,
// no Tabs dialog, no default template: the buttons are then disabled).
struct TParDialogServices {
  std::function<bool()> ParFormatCopied;
  std::function<TParFormat()> CopiedParFormat;
  std::function<void(const TParFormat&)> CopyParFormat;
  std::function<void()> PaletteRepaintNeeded;
  std::function<void(const std::u16string& question, const TParFormat& format)> ChangeDefaultTemplate;
  // The Tabs dialog on a tab table (-1 none); true for OK.
  std::function<bool(int32_t& tabTable)> TabsDialog;
};
TParDialogServices& ParDialogServices();

class TParFormatForm : public TStdDlgForm {
  Q_OBJECT
public:
  TParFormatForm(const TParFormat& format, const TPageParams& page, uint8_t flags, int32_t helpId,
                 QWidget* parent = nullptr);

  const TParFormat& Format() const { return FFormat; }
  TDlgFormManager& Manager() { return FManager; }
  void DlgButtonClick(QObject* sender) override;

  void CopyClick();
  void PasteClick();
  void DefaultClick();
  void TabsClick();
  void SetUndefined(int32_t valueIndex);

  QTabWidget* Pages;
  QComboBox* AlignCmbBx;
  QComboBox* OutlineLvlCmbBx;
  TUpDownEdit* LIUpDnEdt;
  TUpDownEdit* RIUpDnEdt;
  QComboBox* FICmbBx;
  TUpDownEdit* FIUpDnEdt;
  TUpDownEdit* SpaceBeforeUpDnEdt;
  TUpDownEdit* SpaceAfterUpDnEdt;
  QComboBox* LineSpacingCmbBx;
  TUpDownEdit* LineSpacingValUpDnEdt;
  QCheckBox* ContextSpaceChkBx;
  QCheckBox* KeepWithNextChkBx;
  QCheckBox* KeepIntactChkBx;
  QCheckBox* PageBreakChkBx;
  QCheckBox* WidowOrphanChkBx;
  QCheckBox* DontHyphChkBx;
  QPushButton* DefaultBtn;
  QPushButton* TabsBtn;
  QPushButton* CopyBtn;
  QPushButton* PasteBtn;

private:
  void BuildControls();
  void GetDataFromControls(QObject* sender);
  void SetDataToControls();
  void SetLineSpacingMode(int32_t mode);
  void FirstLineAmountChanged();
  bool Mixed() const { return (FFlags & ParDlgFlag::Mixed) != 0; }
  TFirstLineKind ShownFirstKind() const;
  TLineSpacingKind ShownSpacingKind() const;

  TParFormat FFormat;
  TPageParams FPage;
  uint8_t FFlags;
  int32_t FSpacingMode = -1;
  TDlgFormManager FManager;
};

// Edits the format on a copy; on OK copies it back and answers true.
bool ExecuteParFormatDialog(TParFormat& format, const TPageParams& page, uint8_t flags, int32_t helpId,
                            QWidget* parent = nullptr);

}  // namespace tessarin
