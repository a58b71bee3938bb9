// EditStyleForm.h — the New Style / Edit Style dialog: edits a working copy of one style of a
// style sheet (its name, base and next style, hot key, and through the Font, Paragraph, Tabs and
// List dialogs its formats); the caller stores the copy on OK.
#pragma once
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>
#include <functional>
#include <vector>

#include "controls/FormBases.h"

namespace tessarin {

class TDoc;
class TStyle;

namespace EditStyleFlag {
enum : uint8_t { New = 1, NameEditable = 2 };
}  // namespace EditStyleFlag

// A box that takes one key chord as it is pressed (modifiers 1 Shift, 2 Alt, 4 Ctrl in the low
// byte, the key code above). Tab moves on; Backspace or Delete alone clears it.
class THotKeyBox : public QLineEdit {
  Q_OBJECT
public:
  explicit THotKeyBox(QWidget* parent = nullptr);
  int32_t Chord() const { return FChord; }
  void SetChord(int32_t chord);
  std::function<void()> OnExit;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  int32_t FChord = 0;
};

// The List dialog on a style's list and level; empty while the program has none, which disables
// the button. list is a list reference (0 none), level 0..8.
struct TEditStyleServices {
  std::function<bool(TDoc& doc, const TStyle& style, int32_t styleIndex, int32_t& list, int32_t& level)> ListDialog;
};
TEditStyleServices& EditStyleServices();

class TEditStyleForm : public TStdDlgForm {
  Q_OBJECT
public:
  TEditStyleForm(TStyle& style, int32_t styleIndex, uint8_t flags, QWidget* parent = nullptr);
  void DlgButtonClick(QObject* sender) override;

  void StyleNameEdtChange();
  void BasedOnCmbBxChange();
  void NextStyleCmbBxChange();
  void HotKeyExit();
  void FntFmtBtnClick();
  void ParFmtBtnClick();
  void TabsBtnClick();
  void ListBtnClick();
  // The level the List dialog starts at: the style's own, else a heading's number, else its
  // outline level, else 0.
  static int32_t StartListLevel(const TStyle& style);

  QLineEdit* StyleNameEdt;
  QComboBox* BasedOnCmbBx;
  QComboBox* NextStyleCmbBx;
  THotKeyBox* HotKey;
  QPushButton* FntFmtBtn;
  QPushButton* ParFmtBtn;
  QPushButton* TabsBtn;
  QPushButton* ListBtn;
  QLabel* DescStrLbl;

private:
  void FillNextStyleBox();
  void SetDataToControls();
  bool Validate();
  static void SelectData(QComboBox* box, int32_t value);

  TStyle& FStyle;
  int32_t FStyleIndex;
  std::vector<int32_t> FDerived;
  int32_t FSavedHotKey;
  bool FHandlersActive = false;
};

// Runs the dialog on the working copy; on Cancel the lists of the sheet's document are as before.
bool ExecuteEditStyleDialog(TStyle& style, int32_t styleIndex, uint8_t flags, QWidget* parent = nullptr);

}  // namespace tessarin
