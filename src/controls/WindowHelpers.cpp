#include "controls/WindowHelpers.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <memory>

namespace tessarin {

namespace {

QPointer<QWidget> TheMainForm;
// The main form owns the menu and deletes it with itself; the pointer only follows it, so that a
// menu the form has already deleted is not deleted again when the program ends.
QPointer<QMenu> Combined;

TRect RectOf(const QRect& r) { return TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
QRect QRectOf(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

QScreen* ProgramScreen() {
  if (TheMainForm && TheMainForm->screen()) return TheMainForm->screen();
  return QGuiApplication::primaryScreen();
}

}  // namespace

QWidget* MainForm() { return TheMainForm; }
void SetMainForm(QWidget* form) { TheMainForm = form; }

TRect ScreenArea() {
  const QScreen* screen = ProgramScreen();
  return screen ? RectOf(screen->geometry()) : TRect{0, 0, 1024, 768};
}

void GetWorkArea(TRect& rect) {
  const QScreen* screen = ProgramScreen();
  rect = screen ? RectOf(screen->availableGeometry()) : TRect{0, 0, 1024, 768};
}

void AllowForAutoHideTaskbar(int32_t&, int32_t&, int32_t&, int32_t&) {}

int32_t GetPaddedBorderWidth() { return 0; }

int32_t DefaultHorzScrollBarHeight() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

int32_t DefaultVertScrollBarWidth() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

void GetCursorScreenPos(TPoint& point) {
  const QPoint p = QCursor::pos();
  point = TPoint{p.x(), p.y()};
}

void GetCursorClientPos(const QWidget& control, TPoint& point) {
  const QPoint p = control.mapFromGlobal(QCursor::pos());
  point = TPoint{p.x(), p.y()};
}

bool IsCursorOverControl(const QWidget& control) {
  const QPoint origin = control.mapToGlobal(QPoint(0, 0));
  return QRect(origin, control.size()).contains(QCursor::pos());
}

void SetCursorNow(QWidget& control, Qt::CursorShape cursor) {
  control.setCursor(cursor);
}

void FillRectColor(QPainter& painter, const TRect& rect, uint32_t color) {
  painter.fillRect(QRectOf(rect), QColor(int(color & 0xFF), int(color >> 8 & 0xFF), int(color >> 16 & 0xFF)));
}

void AddRectToRegion(const TRect& rect, QRegion& region) { region = region.united(QRectOf(rect)); }

void ExcludeRectFromRegion(const TRect& rect, QRegion& region) { region = region.subtracted(QRectOf(rect)); }

bool IsKeyDown(int32_t virtualKey) {
  switch (virtualKey) {
    case VirtualKeyShift: return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    case VirtualKeyControl: return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    case VirtualKeyAlt: return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
    case VirtualKeyLButton: return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
    case VirtualKeyRButton: return QGuiApplication::mouseButtons().testFlag(Qt::RightButton);
    default: return false;
  }
}

TShiftState GetAsyncShiftState() {
  const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
  const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
  return TShiftState{modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier),
                     buttons.testFlag(Qt::LeftButton), buttons.testFlag(Qt::RightButton)};
}

int32_t MenuItemTag(const QAction* item) { return item ? item->data().toInt() : 0; }

void AppendMenuItemCopy(QMenu& parent, const QAction& item) {
  if (item.isSeparator()) {
    QAction* separator = parent.addSeparator();
    separator->setData(item.data());
    separator->setVisible(item.isVisible());
    return;
  }
  QAction* copy = parent.addAction(item.icon(), item.text());
  copy->setData(item.data());
  copy->setCheckable(item.isCheckable());
  copy->setChecked(item.isChecked());
  copy->setEnabled(item.isEnabled());
  copy->setVisible(item.isVisible());
  copy->setFont(item.font());
  copy->setShortcut(item.shortcut());
  copy->setStatusTip(item.statusTip());
  // The copy does what the item does: a trigger of the copy triggers the item.
  QObject::connect(copy, &QAction::triggered, copy, [source = QPointer<QAction>(const_cast<QAction*>(&item))] {
    if (source) source->trigger();
  });
  if (const QMenu* sub = item.menu()) {
    auto* subCopy = new QMenu(item.text(), &parent);
    CopyMenuItems(*subCopy, *sub);
    copy->setMenu(subCopy);
  }
}

void CopyMenuItems(QMenu& target, const QMenu& source) {
  for (const QAction* item : source.actions()) {
    AppendMenuItemCopy(target, *item);
    if (source.defaultAction() == item) target.setDefaultAction(target.actions().back());
  }
}

void AppendPopupToCombined(QMenu& popup) {
  emit popup.aboutToShow();
  if (Combined) CopyMenuItems(*Combined, popup);
}

QMenu* CombinedPopupMenu() { return Combined.data(); }

QMenu& ShowCombinedPopupMenu(int32_t x, int32_t y, const std::vector<QMenu*>& menus, bool show) {
  delete Combined.data();
  Combined = new QMenu(MainForm());
  size_t count = menus.size();
  while (count > 0 && menus[count - 1] == nullptr) --count;
  for (size_t i = 0; i < count; ++i) {
    if (menus[i]) {
      AppendPopupToCombined(*menus[i]);
    } else {
      Combined->addSeparator();
    }
  }
  if (show) Combined->popup(QPoint(x, y));
  return *Combined;
}

}  // namespace tessarin
