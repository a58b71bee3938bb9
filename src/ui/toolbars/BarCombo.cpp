#include "ui/toolbars/BarCombo.h"

#include <QApplication>
#include <QMouseEvent>

#include "foundation/TFontManager.h"
#include "foundation/TOptions.h"
#include "ui/toolbars/BarMetrics.h"
#include "ui/toolbars/CommandBar.h"

namespace tessarin {

TComboItems OutlineLevelItems() {
  TComboItems items{{QStringLiteral("Body text"), 9}};
  for (int32_t level = 1; level <= 9; ++level) items.emplace_back(QStringLiteral("Level %1").arg(level), level - 1);
  return items;
}

TComboItems ZoomBoxItems(int32_t viewMode) {
  TComboItems items;
  for (const int32_t percent : {500, 250, 200, 150, 100, 75, 50, 25, 10}) {
    items.emplace_back(QString::number(percent) + "%", percent);
  }
  if (viewMode == 0) {
    items.emplace_back(QStringLiteral("Page Width"), 1 * 65536);
    items.emplace_back(QStringLiteral("Text Width"), 2 * 65536);
    items.emplace_back(QStringLiteral("Whole Pages"), 3 * 65536);
    items.emplace_back(QStringLiteral("Two Pages"), 4 * 65536);
  } else if (viewMode == 1) {
    items.emplace_back(QStringLiteral("Text Width"), 2 * 65536);
  }
  return items;
}

QString FontSizeText(int32_t halfPoints) {
  QString text = QString::number(halfPoints / 2);
  if (halfPoints % 2 != 0) text += ".5";
  return text;
}

TComboItems FontSizeItems(const std::vector<int32_t>& halfPoints) {
  TComboItems items;
  for (const int32_t size : halfPoints) items.emplace_back(FontSizeText(size), size);
  return items;
}

TCommandBarComboBox::TCommandBarComboBox(QWidget* parent) : TAdvComboBox(parent) {}

void TCommandBarComboBox::SetItems(const TComboItems& items) {
  clear();
  for (const auto& [text, value] : items) addItem(text, value);
}

void TCommandBarComboBox::FillForCommand() {
  setMaxVisibleItems(25);
  switch (Tag) {
    case BarCombo::OutlineLevel:
      SetItems(OutlineLevelItems());
      break;
    case BarCombo::FontSize:
      if (OptionsExist()) SetItems(FontSizeItems(Options().General.FontSizes));
      break;
    case BarCombo::Font:
      if (FontManagerExists()) {
        TComboItems items;
        for (const TFontNameItem& font : FontManager().GetFontNames()) {
          items.emplace_back(QString::fromStdString(font.Name), font.FamilyIndex);
        }
        SetItems(items);
      }
      break;
    default:
      break;
  }
}

void TCommandBarComboBox::ShowCommandName(const QString& name) {
  setEditable(false);
  clear();
  addItem(name);
  setCurrentIndex(0);
}

void TCommandBarComboBox::mousePressEvent(QMouseEvent* event) {
  auto* bar = qobject_cast<TCommandBar*>(parentWidget());
  if (bar && bar->Draggable() && event->button() == Qt::LeftButton) {
    // While customizing, the box is an item to drag, not a list to open.
    FPressed = true;
    FPressPoint = event->position().toPoint();
    if (bar->Customizable && bar->ToolbarCustomizing()) bar->SelectForCustomizing();
    return;
  }
  TAdvComboBox::mousePressEvent(event);
}

void TCommandBarComboBox::mouseMoveEvent(QMouseEvent* event) {
  auto* bar = qobject_cast<TCommandBar*>(parentWidget());
  if (FPressed && bar && (event->buttons() & Qt::LeftButton) &&
      (event->position().toPoint() - FPressPoint).manhattanLength() >= QApplication::startDragDistance()) {
    FPressed = false;
    bar->StartItemDrag(*this);
    return;
  }
  TAdvComboBox::mouseMoveEvent(event);
}

}  // namespace tessarin
