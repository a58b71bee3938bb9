// NumberingDialogs.h — two small number dialogs: "Page Numbering Format", the number kind of
// a section's page numbers and whether they continue or restart, and "Proportional Font
// Scaling", the percentage by which the font sizes of the selection change.
#pragma once
#include <QComboBox>
#include <QRadioButton>

#include <cstdint>

#include "controls/FormBases.h"
#include "controls/TValidationEdit.h"

namespace tessarin {

constexpr int32_t ScaleFontHelpContext = 17000;

// "1, 2, 3, 4, 5, 6, 7, ..." in the number kind (0 decimal, 1 and 2 letters, 3 and 4 roman).
QString NumberKindSample(int32_t kind);

class TPgnFmtForm : public TStdDlgForm {
  Q_OBJECT
public:
  // kind: the low byte of the record's first value; start -1 continues the numbering.
  TPgnFmtForm(int32_t kind, int32_t start, QWidget* parent = nullptr);
  QComboBox* NumFmtCmbBx;
  QRadioButton* ContRadBtn;
  QRadioButton* RestartRadBtn;
  TUpDownEdit* InitNumUpDnEdt;
  int32_t Start() const { return FStart; }
  void ContinueClick();
  void RestartClick();
  void StartEdited();

private:
  void Refresh();
  int32_t FStart;
  bool FSilenced = false;
};

// The record changes only when the kind or the start differs; true on OK.
bool ExecutePgnFmtDialog(int32_t& format, int32_t& start, QWidget* parent = nullptr);

class TScaleFontForm : public TStdDlgForm {
  Q_OBJECT
public:
  TScaleFontForm(int32_t percent, QWidget* parent = nullptr);
  TUpDownEdit* PercentageUpDnEdt;
  void DlgButtonClick(QObject* sender) override;
};

// True only on OK with a percentage other than 100; the percentage is remembered in the options.
bool ExecuteScaleFontDialog(int32_t& percent, QWidget* parent = nullptr);

}  // namespace tessarin
