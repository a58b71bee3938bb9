// TargetForm.h — the "Writing Target" dialog: the amount of text to add to the active document
// and the unit it is counted in.
#pragma once
#include <functional>

#include "controls/FormBases.h"

class QCheckBox;
class QComboBox;

namespace tessarin {

class TDoc;
class TUpDownEdit;

class TTargetForm : public TStdDlgForm {
  Q_OBJECT
public:
  // The document is borrowed and outlives the dialog. refresh: as for the status-bar dialog.
  explicit TTargetForm(TDoc& doc, std::function<void()> refresh = {}, QWidget* parent = nullptr);

  QCheckBox* ChkBx = nullptr;
  TUpDownEdit* Edt = nullptr;
  QComboBox* CmbBx = nullptr;

  void ChkBxClick();
  void DlgButtonClick(QObject* sender) override;

private:
  TDoc& FDoc;
  std::function<void()> FRefresh;
};

// A click on the writing-target panel: a reached target is cleared first, then the dialog runs.
// True for OK.
bool ExecuteWritingTargetDialog(TDoc& doc);

}  // namespace tessarin
