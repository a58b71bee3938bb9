/*
 * Edits a list of font sizes held in half points, so that 10.5 points is 21. Add, Remove and
 * RestoreDefault change the form's own FSizes and then call Fill, which rebuilds the list box row
 * for row; a row number is thus also an index into FSizes. ExecuteFontSizesDialog copies the list
 * back on OK.
 */
#include "ui/dialogs/common/FontSizesForm.h"

#include <QGridLayout>
#include <QLocale>

#include <algorithm>
#include <cmath>

#include "controls/MessageBoxes.h"
#include "controls/TValidationEdit.h"
#include "foundation/TOptions.h"
#include "ui/dialogs/DialogLayout.h"

namespace tessarin {

std::u16string FontSizeText(int32_t halfPoints, char16_t decimalSeparator) {
  // 21 gives "10", the separator and "5", while 20 gives just "10". A half is the only fraction
  // that half points can hold.
  std::string whole = std::to_string(halfPoints / 2);
  std::u16string text(whole.begin(), whole.end());
  if (halfPoints % 2 != 0) {
    text.push_back(decimalSeparator);
    text.push_back(u'5');
  }
  return text;
}

TFontSizeInsert FindFontSizeSlot(const std::vector<int32_t>& sizes, int32_t halfPoints) {
  const auto same = std::find(sizes.begin(), sizes.end(), halfPoints);
  if (same != sizes.end()) return {size_t(same - sizes.begin()), true};
  // Relies on ascending order. In 16, 20, 24 the size 21 gets index 2; with no larger size the
  // index equals the list's length, which makes the insert an append.
  const auto larger = std::find_if(sizes.begin(), sizes.end(), [halfPoints](int32_t size) { return size > halfPoints; });
  return {size_t(larger - sizes.begin()), false};
}

TFontSizesForm::TFontSizesForm(const std::vector<int32_t>& sizes, QWidget* parent)
    : TStdDlgForm(238, 166, parent), FSizes(sizes) {
  setWindowTitle(QStringLiteral("Font Sizes"));
  LstBx = new QListWidget(this);
  UpDnEdt = new TUpDownEdit(this);
  UpDnEdt->SetNrOfDigitsAfterSeparator(1);
  // Limits, step and value are in tenths of a point: 2 to 2000 points in steps of half a point,
  // starting at 10.
  UpDnEdt->SetMin(20);
  UpDnEdt->SetMax(20000);
  UpDnEdt->SetIncrement(5);
  UpDnEdt->SetValue(100);
  AddBtn = new QPushButton(QStringLiteral("&Add"), this);
  RemoveBtn = new QPushButton(QStringLiteral("&Remove"), this);
  RestoreBtn = new QPushButton(QStringLiteral("Restore &Default"), this);
  // An auto-default button becomes the dialog's default when it has the focus and would then take
  // the Enter key from OK.
  for (QPushButton* button : {AddBtn, RemoveBtn, RestoreBtn}) button->setAutoDefault(false);
  connect(AddBtn, &QPushButton::clicked, this, [this] { Add(); });
  connect(RemoveBtn, &QPushButton::clicked, this, [this] { Remove(); });
  connect(RestoreBtn, &QPushButton::clicked, this, [this] { RestoreDefault(); });
  auto* grid = new QGridLayout;
  grid->addWidget(LstBx, 0, 0, 4, 1);
  grid->addWidget(UpDnEdt, 0, 1);
  grid->addWidget(AddBtn, 1, 1);
  grid->addWidget(RemoveBtn, 2, 1);
  grid->addWidget(RestoreBtn, 3, 1);
  LayOutStdDialog(*this, grid);
  UpDnEdt->AttachUpDown();
  Fill(0);
}

void TFontSizesForm::Fill(int32_t selected) {
  const char16_t separator = char16_t(QLocale().decimalPoint().at(0).unicode());
  LstBx->clear();
  for (int32_t size : FSizes) {
    auto* item = new QListWidgetItem(QString::fromStdU16String(FontSizeText(size, separator)), LstBx);
    item->setData(Qt::UserRole, size);
  }
  // Remove passes the row it has just deleted. After the last of five rows is gone, 4 is clamped
  // to 3. The check for an empty list keeps the clamp's upper bound from falling below its lower
  // one.
  if (!FSizes.empty()) LstBx->setCurrentRow(std::clamp<int32_t>(selected, 0, int32_t(FSizes.size()) - 1));
  RestoreBtn->setEnabled(FSizes != DefaultFontSizes());
}

// Dividing tenths by 5 gives half points, rounded to the nearest: 105 becomes 21 and 102 becomes
// 20. A size already listed is only selected, so adding it twice leaves one entry.
void TFontSizesForm::Add() {
  if (!UpDnEdt->IsValid()) {
    UpDnEdt->ShowInvalidMessage();
    UpDnEdt->setFocus();
    return;
  }
  // The edit holds tenths of a point.
  const int32_t halfPoints = int32_t(std::lround(UpDnEdt->Value() / 5.0));
  const TFontSizeInsert slot = FindFontSizeSlot(FSizes, halfPoints);
  if (!slot.Listed) FSizes.insert(FSizes.begin() + std::ptrdiff_t(slot.Index), halfPoints);
  Fill(int32_t(slot.Index));
}

void TFontSizesForm::Remove() {
  if (FSizes.size() <= 1) {
    ShowInformation(u"Font sizes must include at least one item.");
    return;
  }
  const int32_t row = LstBx->currentRow();
  // currentRow is -1 when no row is selected.
  if (row < 0 || row >= int32_t(FSizes.size())) return;
  FSizes.erase(FSizes.begin() + row);
  Fill(row);
}

void TFontSizesForm::RestoreDefault() {
  FSizes = DefaultFontSizes();
  Fill(0);
}

bool ExecuteFontSizesDialog(std::vector<int32_t>& sizes, QWidget* parent) {
  TFontSizesForm form(sizes, parent);
  if (form.exec() != MsgResult::Ok) return false;
  sizes = form.Sizes();
  return true;
}

}  // namespace tessarin
