/*
 * Offers colours in a combo box whose entry data is the value itself, so an entry is found by
 * searching for its value rather than by a fixed position. The entries stand in three runs:
 * FSpecials special ones, then the colours, then the row holding MoreColors, which must stay last
 * because SetValue inserts right before it. Picking that row opens the colour chooser, and FLast
 * remembers the last real entry to go back to on Cancel.
 */
#include "ui/dialogs/TColorBox.h"

#include <QColorDialog>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "foundation/UndefValue.h"
#include "foundation/TColorManager.h"

namespace tessarin {

namespace {

constexpr int32_t MoreColors = -1;  // the data of the last entry; no colour has it

constexpr uint32_t StandardColors[] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                       0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                       0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

// The low byte is red: 0x000080 gives QColor(128, 0, 0), a dark red.
QColor ColorOf(uint32_t colorRef) { return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF)); }

QIcon Swatch(uint32_t colorRef) {
  QPixmap picture(16, 12);
  picture.fill(ColorOf(colorRef));
  QPainter painter(&picture);
  painter.setPen(Qt::gray);
  // An outline reaches one pixel beyond the given size, so 15 by 11 runs exactly along the edge of
  // the 16 by 12 picture.
  painter.drawRect(0, 0, 15, 11);
  return QIcon(picture);
}

}  // namespace

TColorBox::TColorBox(QWidget* parent) : QComboBox(parent) {
  for (const uint32_t color : StandardColors) AddColor(int32_t(color), count());
  addItem(QStringLiteral("More Colors..."), MoreColors);
  connect(this, &QComboBox::activated, this, [this](int index) { Activated(index); });
  connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0 && itemData(index).toInt() != MoreColors) FLast = index;
  });
}

void TColorBox::AddSpecial(const QString& caption, int32_t value, uint32_t swatchColor) {
  insertItem(FSpecials, Swatch(swatchColor), caption, value);
  ++FSpecials;
}

void TColorBox::SetSpecialSwatch(int32_t value, uint32_t swatchColor) {
  const int32_t index = IndexOfValue(value);
  if (index >= 0 && index < FSpecials) setItemIcon(index, Swatch(swatchColor));
}

int32_t TColorBox::Value() const {
  const int32_t index = currentIndex();
  if (index < 0) return UndefValue;
  const int32_t value = itemData(index).toInt();
  // While the chooser is open the current row is MoreColors, so the last real entry answers
  // instead.
  return value == MoreColors ? itemData(FLast).toInt() : value;
}

void TColorBox::SetValue(int32_t value) {
  if (value == UndefValue) {
    setCurrentIndex(-1);
    return;
  }
  int32_t index = IndexOfValue(value);
  if (index < 0) {
    index = count() - 1;
    AddColor(value, index);
  }
  if (index != currentIndex()) setCurrentIndex(index);
}

int32_t TColorBox::IndexOfValue(int32_t value) const {
  for (int32_t i = 0; i < count(); ++i)
    if (itemData(i).toInt() == value) return i;
  return -1;
}

void TColorBox::AddColor(int32_t value, int32_t at) {
  insertItem(at, Swatch(uint32_t(value)), QString::fromStdString(TColorManager::GetColorName(value)), value);
}

void TColorBox::Activated(int32_t index) {
  if (itemData(index).toInt() != MoreColors) return;
  const int32_t previous = itemData(FLast).toInt();
  const QColor chosen = QColorDialog::getColor(ColorOf(uint32_t(previous)), this);
  if (!chosen.isValid()) {
    setCurrentIndex(FLast);
    return;
  }
  // Red goes lowest, as ColorOf expects: (255, 128, 0) becomes 0x0080FF.
  SetValue(int32_t(uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 | uint32_t(chosen.blue()) << 16));
}

}  // namespace tessarin
