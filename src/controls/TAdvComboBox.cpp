/*
 * Opens and closes the combo box's list with sound and callbacks, and keeps a hint window beside
 * the list in step with it. The hint chains itself into the drop-down and close-up callbacks;
 * while shown it follows the highlighted signal and has its owner's function paint the item.
 * FDropped marks an open list, so that arrow keys open a closed one and pass through to an open
 * one.
 */
#include "controls/TAdvComboBox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include "foundation/TColorManager.h"
#include "platform/ISoundEvents.h"

namespace tessarin {

namespace {

constexpr int32_t DropDownSound = 410;

}  // namespace

TAdvComboBox::TAdvComboBox(QWidget* parent) : TComboBoxW(parent) {
  connect(this, qOverload<int>(&QComboBox::activated), this, [this](int) {
    if (OnChange) OnChange(this);
  });
}

void TAdvComboBox::showPopup() {
  SoundEvents().PlayEvent(DropDownSound);
  if (OnDropDown) OnDropDown(this);
  FDropped = true;
  QComboBox::showPopup();
}

void TAdvComboBox::hidePopup() {
  // The base class runs first and may be asked to hide a list that is not open; FDropped limits
  // OnCloseUp to one call per opening. It is cleared before the callback, so a nested hidePopup
  // does not report again.
  QComboBox::hidePopup();
  if (!FDropped) return;
  FDropped = false;
  if (OnCloseUp) OnCloseUp(this);
}

void TAdvComboBox::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && !FDropped) {
    showPopup();
    event->accept();
    return;
  }
  TComboBoxW::keyPressEvent(event);
}

int32_t ComboHintLeft(int32_t comboLeft, int32_t comboWidth, int32_t listWidth, int32_t hintWidth,
                      int32_t screenLeft, int32_t screenWidth) {
  // Combo box at 1600, 200 wide like its list, hint 250, screen 0 to 1920: the hint would end at
  // 2050 and the combo box's middle, 1700, is past 960, so the hint goes to 1350.
  const int32_t left = comboLeft + listWidth;
  if (screenLeft + screenWidth < left + hintWidth && screenWidth / 2 < comboLeft + comboWidth / 2)
    return comboLeft - hintWidth;
  return left;
}

TComboBoxHint::TComboBoxHint(TAdvComboBox& comboBox, int32_t width, int32_t height, TPaintHint paintHint)
    : QWidget(&comboBox, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      FComboBox(&comboBox), FPaintHint(std::move(paintHint)), FHintWidth(width), FHintHeight(height) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  resize(width, height);
  // The earlier handlers are kept and run first. A handler assigned to the combo box after this
  // replaces the hook, so owners set theirs before creating the hint.
  auto previousDropDown = comboBox.OnDropDown;
  comboBox.OnDropDown = [this, previousDropDown](QObject* sender) {
    if (previousDropDown) previousDropDown(sender);
    ShowHint();
  };
  auto previousCloseUp = comboBox.OnCloseUp;
  comboBox.OnCloseUp = [this, previousCloseUp](QObject* sender) {
    if (previousCloseUp) previousCloseUp(sender);
    HideHint();
  };
}

void TComboBoxHint::ShowHint() {
  if (!FComboBox) return;
  const QPoint origin = FComboBox->mapToGlobal(QPoint(0, 0));
  const QScreen* screen = FComboBox->screen();
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
  // OnDropDown runs before the list is on screen, so its width is estimated from the view's size
  // hint, and is at least the combo box's own.
  const int32_t listWidth = std::max(FComboBox->width(), FComboBox->view() ? FComboBox->view()->sizeHint().width() : 0);
  const int32_t left = ComboHintLeft(origin.x(), FComboBox->width(), listWidth, FHintWidth, area.left(), area.width());
  setGeometry(left, origin.y() + FComboBox->height(), FHintWidth, FHintHeight);
  FShownIndex = FComboBox->currentIndex();
  if (FComboBox->view())
    FHighlight = connect(FComboBox.data(), qOverload<int>(&QComboBox::highlighted), this, [this](int index) { Highlight(index); });
  show();
  raise();
}

void TComboBoxHint::HideHint() {
  // ShowHint connects anew at each opening; without this the highlight would be handled once more
  // per opening.
  disconnect(FHighlight);
  hide();
}

void TComboBoxHint::Highlight(int32_t index) {
  if (index == FShownIndex) return;
  FShownIndex = index;
  update();
}

QColor ComboHintBackground(const QPalette& fallback) {
  if (!ColorManagerExists()) return fallback.color(QPalette::ToolTipBase);
  // The samples show an item as it would look in the text, so they stand on the scheme's page.
  const auto c = uint32_t(ColorManager().SchemePalette().Color(TColorItem::PageBackground));
  // Red is in the low byte: 0x00FF8000 gives red 0, green 128, blue 255.
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

void TComboBoxHint::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ComboHintBackground(palette()));
  // The index is -1 when the list opened with no current item, and the paint function has to cope
  // with that.
  if (FPaintHint) FPaintHint(painter, rect(), FShownIndex);
}

}  // namespace tessarin
