// IndexDialog.h — the Index dialog: the switches of an INDEX field's instruction (layout, page
// number alignment and leader, columns, sorting language, letter headings).
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>

#include <string>

#include "controls/FormBases.h"

namespace tessarin {

constexpr int32_t IndexHelpTopic = 37655;

struct TIndexChoice {
  bool RunIn = false;
  bool RightAlign = true;
  int32_t Leader = 1;   // 0 none, 1 dots, 2 hyphens, 3 underline
  int32_t Columns = 0;  // 0 automatic, else 1..4
  int32_t Language = 1033;
  bool Headings = false;
};

// "INDEX" and its switches, each after one blank: columns (when allowed and not automatic),
// headings, run-in, or the Tab separator with the leader digit, then the language.
std::u16string BuildIndexInstruction(const TIndexChoice& choice, bool columnsAllowed);
TIndexChoice ReadIndexChoice(std::u16string_view instruction, int32_t userLanguage, bool columnsAllowed);

// The columns box reads "auto" in any case as 0 and shows 0 as "Auto".
class TIndexColumnsBox : public QSpinBox {
public:
  using QSpinBox::QSpinBox;

protected:
  QString textFromValue(int value) const override;
  int valueFromText(const QString& text) const override;
  QValidator::State validate(QString& text, int& pos) const override;
};

class TIndexForm : public TStdDlgForm {
  Q_OBJECT
public:
  TIndexForm(const std::u16string& instruction, bool columnsAllowed, QWidget* parent = nullptr);
  TIndexChoice Choice() const;
  std::u16string Instruction() const { return BuildIndexInstruction(Choice(), FColumnsAllowed); }
  void ControlChange();

  QRadioButton* IndentedBtn;
  QRadioButton* RunInBtn;
  QCheckBox* AlignNumChkBx;
  QComboBox* TabLeaderCmbBx;
  TIndexColumnsBox* ColUpDnEdt;
  QComboBox* LangCmbBx;
  QCheckBox* HChkBx;

private:
  bool FColumnsAllowed;
  bool FReady = false;
};

bool ExecuteIndexDialog(std::u16string& instruction, bool columnsAllowed, QWidget* parent = nullptr);

}  // namespace tessarin
