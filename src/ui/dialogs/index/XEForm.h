// XEForm.h — the Mark Index Entry dialog: the entry text of an XE field, its reference (the
// current page, a cross-reference or the pages of a bookmark) and the bold or italic page
// number. It edits the field instruction only; its callers insert or change the field.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstdint>
#include <string>
#include <vector>

#include "controls/FormBases.h"

namespace tessarin {

// What the dialog's controls hold.
struct TXEControls {
  std::u16string Entry;
  int32_t Reference = 0;  // 0 current page, 1 cross-reference, 2 page range
  std::u16string CrossRef;
  std::u16string Bookmark;
  bool Bold = false;
  bool Italic = false;
};

namespace XEResult {
enum : int32_t { Mark = 1, Cancel = 2, MarkAll = 8 };
}  // namespace XEResult

TXEControls XEControlsFromInstruction(std::u16string_view instruction);
// XE "entry" [\t "see"] [\r "bookmark"] [\b] [\i], every text escaped.
std::u16string BuildXEInstruction(const TXEControls& controls);

// Why the controls cannot be taken: the message, the control to focus (0 entry, 1 cross-reference,
// 2 bookmark), and whether the message is a question whose Yes accepts anyway. An empty message
// accepts.
struct TXEValidation {
  std::u16string Message;
  int32_t Focus = 0;
  bool Question = false;
};
TXEValidation ValidateXEControls(const TXEControls& controls, bool markAll, const std::vector<std::u16string>& bookmarks);

class TXEForm final : public TFormEx {
  Q_OBJECT
public:
  // mode 0 marks a new entry, mode 1 modifies one.
  TXEForm(int32_t mode, const std::vector<std::u16string>& bookmarks, QWidget* parent = nullptr);

  void SetControls(const TXEControls& controls);
  TXEControls Controls() const;
  void MarkBtnClick(bool markAll);

  QLineEdit* XEEdt;
  QRadioButton* Ref1Btn;
  QRadioButton* Ref2Btn;
  QLineEdit* CrossRefEdt;
  QRadioButton* Ref3Btn;
  QComboBox* BookmarkCmbBx;
  QCheckBox* BChkBx;
  QCheckBox* IChkBx;
  QPushButton* MarkBtn;
  QPushButton* MarkAllBtn;
  QPushButton* CancelBtn;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  std::vector<std::u16string> FBookmarks;
};

// Shows the dialog on the instruction; on Mark or Mark All the instruction is the one built from
// the controls. Answers an XEResult.
int32_t ExecuteXEDialog(std::u16string& instruction, int32_t mode, const std::vector<std::u16string>& bookmarks,
                        QWidget* parent = nullptr);

}  // namespace tessarin
