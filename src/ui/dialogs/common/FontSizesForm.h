// FontSizesForm.h — the list of font sizes the font-size boxes offer, kept in half points in
// ascending order as the user adds them.
#pragma once
#include <QListWidget>
#include <QPushButton>

#include <cstdint>
#include <string>
#include <vector>

#include "controls/FormBases.h"

namespace tessarin {

class TUpDownEdit;

// The size in points as its shortest decimal text: 10, 10.5.
std::u16string FontSizeText(int32_t halfPoints, char16_t decimalSeparator);
// Where a size goes in an ascending list: its index when listed, else before the first larger.
struct TFontSizeInsert {
  size_t Index;
  bool Listed;
};
TFontSizeInsert FindFontSizeSlot(const std::vector<int32_t>& sizes, int32_t halfPoints);

class TFontSizesForm : public TStdDlgForm {
  Q_OBJECT
public:
  TFontSizesForm(const std::vector<int32_t>& sizes, QWidget* parent = nullptr);
  std::vector<int32_t> Sizes() const { return FSizes; }

  void Add();
  void Remove();
  void RestoreDefault();

  QListWidget* LstBx;
  TUpDownEdit* UpDnEdt;
  QPushButton* AddBtn;
  QPushButton* RemoveBtn;
  QPushButton* RestoreBtn;

private:
  void Fill(int32_t selected);

  std::vector<int32_t> FSizes;
};

// True on OK, with sizes replaced by the dialog's list.
bool ExecuteFontSizesDialog(std::vector<int32_t>& sizes, QWidget* parent = nullptr);

}  // namespace tessarin
