// TMessageDlgForm.h — the program's own message dialog: icon, text, a centred row of buttons and,
// for an optional message, the "Do not ask again" box with its explanation.
#pragma once
#include <QDialog>

#include <vector>

#include "controls/MessageBoxes.h"

class QBoxLayout;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace tessarin {

class TRichViewer;

class TMessageDlgForm : public QDialog {
  Q_OBJECT
public:
  // Built from the parameters; consumes their Caption, DefaultButton and LastButton.
  explicit TMessageDlgForm(TMessageDlgParams& params, QWidget* parent = nullptr);

  // Each button carries its kind in the "kind" property; in the order of the row.
  const std::vector<QPushButton*>& Buttons() const { return FButtons; }
  QPushButton* ButtonOfKind(int32_t kind) const;
  QPushButton* DefaultRoleButton() const { return FDefaultButton; }
  QPushButton* CancelRoleButton() const { return FCancelButton; }
  QLabel* TextLabel() const { return FLabel; }
  QCheckBox* CheckBox() const { return FCheckBox; }
  TRichViewer* Viewer() const { return FViewer; }
  QFrame* Bevel() const { return FBevel; }

  void reject() override;

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  void CheckBoxClick();
  void ButtonClick(QPushButton* button);

  TMessageButtons FButtonSet;
  uint8_t FOptionalIndex;
  std::vector<QPushButton*> FButtons;
  QPushButton* FDefaultButton = nullptr;
  QPushButton* FCancelButton = nullptr;
  QLabel* FLabel = nullptr;
  QCheckBox* FCheckBox = nullptr;
  TRichViewer* FViewer = nullptr;
  QFrame* FBevel = nullptr;
  bool FPressedByKey = false;  // the current press came from Enter or Escape, not a click
};

}  // namespace tessarin
