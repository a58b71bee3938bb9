/*
 * Answers questions about the screen, mouse and keys from Qt's present state, builds context menus
 * out of copies, and paints small samples and lines. Two guarded pointers are the shared state:
 * the main form, which decides the screen and owns the combined menu, and that menu itself, which
 * ShowCombinedPopupMenu replaces on each call. Until SetMainForm is called, the primary screen
 * stands in. Copied menu items stay linked to their sources, so choosing a copy runs the source's
 * action. The drawing routines that change the pen, clip or render hints restore the painter
 * afterwards.
 */
#include "controls/WindowHelpers.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QPolygon>
#include <QRegion>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <memory>

#include "foundation/GuiMetrics.h"
#include "foundation/Units.h"

namespace tessarin {

namespace {

// Becomes null by itself when the form is destroyed, so MainForm() never returns a dangling
// pointer.
QPointer<QWidget> TheMainForm;
// The main form owns the menu and deletes it with itself; the pointer only follows it, so that a
// menu the form has already deleted is not deleted again when the program ends.
QPointer<QMenu> Combined;

// A TRect ends one past the last pixel, while QRect::right() is the last pixel itself; hence the
// sums with width and height. A screen of 1920 by 1080 at the origin gives 0, 0, 1920, 1080.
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
  // With no screen at all, callers still get an area that is not empty.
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

// Compares positions only: a window lying over the control does not change the answer.
bool IsCursorOverControl(const QWidget& control) {
  const QPoint origin = control.mapToGlobal(QPoint(0, 0));
  return QRect(origin, control.size()).contains(QCursor::pos());
}

void SetCursorNow(QWidget& control, Qt::CursorShape cursor) {
  control.setCursor(cursor);
}

void UpdateEditHint(QLineEdit& edit) {
  // The edit's frame and its own margin of 2 pixels on each side are no room for the text.
  const QMargins margins = edit.textMargins();
  // A contents width of 200 with no text margins and a frame width of 2 leaves 200 - 4 - 4 = 192
  // pixels.
  const int room = edit.contentsRect().width() - margins.left() - margins.right() - 4 - 2 * edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &edit);
  const QString text = edit.text();
  edit.setToolTip(edit.fontMetrics().horizontalAdvance(text) > room ? text : QString());
}

void FillRectColor(QPainter& painter, const TRect& rect, uint32_t color) {
  // Red is the lowest byte, so 0x0000FF is pure red. The shift binds tighter than the mask, so no
  // brackets are needed.
  painter.fillRect(QRectOf(rect), QColor(int(color & 0xFF), int(color >> 8 & 0xFF), int(color >> 16 & 0xFF)));
}

void AddRectToRegion(const TRect& rect, QRegion& region) { region = region.united(QRectOf(rect)); }

void ExcludeRectFromRegion(const TRect& rect, QRegion& region) { region = region.subtracted(QRectOf(rect)); }

// The modifiers are asked of the window system at the moment of the call; the mouse buttons are as
// of the last event Qt has handled.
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
  // Filled by position, so the order must match the fields of TShiftState.
  return TShiftState{modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier),
                     buttons.testFlag(Qt::LeftButton), buttons.testFlag(Qt::RightButton)};
}

// 0 stands for no item as well as for data that is not a number.
int32_t MenuItemTag(const QAction* item) { return item ? item->data().toInt() : 0; }

void AppendMenuItemCopy(QMenu& parent, const QAction& item) {
  // A separator takes only its tag and visibility; it gets no trigger link and no submenu.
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
    // The source may be deleted while the copy still exists; the guarded pointer then makes the
    // trigger do nothing. The connection itself ends with the copy.
    if (source) source->trigger();
  });
  if (const QMenu* sub = item.menu()) {
    // The parent menu owns the submenu, because QAction::setMenu does not take ownership.
    auto* subCopy = new QMenu(item.text(), &parent);
    // The two copy routines call each other, one level of submenus at a time.
    CopyMenuItems(*subCopy, *sub);
    copy->setMenu(subCopy);
  }
}

void CopyMenuItems(QMenu& target, const QMenu& source) {
  for (const QAction* item : source.actions()) {
    AppendMenuItemCopy(target, *item);
    // The copy just appended is the target's last action, so this must follow the append directly.
    if (source.defaultAction() == item) target.setDefaultAction(target.actions().back());
  }
}

void AppendPopupToCombined(QMenu& popup) {
  // The popup itself is not shown here, so the signal is sent by hand, and before the copying, so
  // that items its handlers add or change are included.
  emit popup.aboutToShow();
  if (Combined) CopyMenuItems(*Combined, popup);
}

QMenu* CombinedPopupMenu() { return Combined.data(); }

QMenu& ShowCombinedPopupMenu(int32_t x, int32_t y, const std::vector<QMenu*>& menus, bool show) {
  // Ends the life of the menu returned by the previous call; references to it must not be kept.
  // The guarded pointer turns null, and deleting null does nothing.
  delete Combined.data();
  Combined = new QMenu(MainForm());
  // The entries A, nullptr, B, nullptr give A, a separator and B.
  size_t count = menus.size();
  while (count > 0 && menus[count - 1] == nullptr) --count;
  for (size_t i = 0; i < count; ++i) {
    if (menus[i]) {
      AppendPopupToCombined(*menus[i]);
    } else {
      Combined->addSeparator();
    }
  }
  // popup() returns at once, so the menu has to outlive this call, which is why it is not a local
  // object.
  if (show) Combined->popup(QPoint(x, y));
  return *Combined;
}

namespace {

constexpr int32_t GuideDotStep = 5;

}  // namespace

void DrawUnderlineSample(QPainter& painter, const QRect& rect, int32_t code, bool centred, const QColor& color) {
  const TUnderlineSample sample =
      UnderlineSampleShapes(TRect{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1}, code);
  painter.save();
  for (const TRect& bar : sample.Bars)
    painter.fillRect(QRect(bar.Left, bar.Top, bar.Right - bar.Left, bar.Bottom - bar.Top), color);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(color, sample.WavePenWidth));
  for (const TWaveLine& wave : sample.Waves) {
    QPolygon line;
    for (const TPoint& point : wave.Points) line << QPoint(point.X, point.Y);
    // Saved for each wave, or the clip of one would cut into the next. The clip is intersected, so
    // the caller's own clip still holds.
    painter.save();
    painter.setClipRect(QRect(rect.left(), wave.ClipTop, rect.width(), wave.ClipBottom - wave.ClipTop), Qt::IntersectClip);
    painter.drawPolyline(line);
    painter.restore();
  }
  if (!sample.Caption.empty()) {
    painter.setPen(color);
    painter.setBrush(Qt::NoBrush);
    painter.drawText(rect, (centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter,
                     QString::fromStdString(sample.Caption));
  }
  painter.restore();
}

QPixmap UnderlineSamplePixmap(int32_t code, const QColor& color, const QFont& font) {
  const int32_t inset = ScaleUI(6);
  // Were ScaleUI to leave numbers unchanged, the picture would be 100 wide with the sample 100 - 2
  // * 6 = 88 wide; the height follows the font, with 3 above and below.
  const int32_t w = ScaleUI(100), h = 2 * ScaleUI(3) + QFontMetrics(font).height();
  QPixmap picture(w, h);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setFont(font);
  DrawUnderlineSample(painter, QRect(inset, 0, w - 2 * inset, h), code, false, color);
  return picture;
}

void DrawFrame3D(QPainter& painter, const QRect& rect, const QColor& topLeft, const QColor& bottomRight) {
  if (rect.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  // Each colour's run stops short of the corner where the other begins: the top-right corner is
  // the bottom-right colour's, the bottom-left corner the top-left colour's.
  painter.setPen(topLeft);
  painter.drawLine(rect.bottomLeft(), rect.topLeft());
  // In a rectangle one pixel wide the shortened run would start outside it, to the left. There
  // both vertical lines share the column, and the bottom-right colour, drawn later, remains.
  if (rect.width() > 1) painter.drawLine(rect.topLeft(), rect.topRight() - QPoint(1, 0));
  painter.setPen(bottomRight);
  painter.drawLine(rect.topRight(), rect.bottomRight());
  if (rect.width() > 1) painter.drawLine(rect.bottomRight(), rect.bottomLeft() + QPoint(1, 0));
  painter.restore();
}

void DrawEtchedLine(QPainter& painter, int32_t x1, int32_t x2, int32_t y) {
  const QPalette palette = QApplication::palette();
  painter.save();
  // Without this, smoothing could spread each line over neighbouring rows and blur the groove.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(palette.color(QPalette::Dark));
  painter.drawLine(x1, y, x2, y);
  painter.setPen(palette.color(QPalette::Light));
  painter.drawLine(x1, y + 1, x2, y + 1);
  painter.restore();
}

// From 0 to 12 the dots fall on 0, 5 and 10; a start beyond the end draws nothing. The last
// argument is the row here but the end of the line in DrawDottedVLine, and the compiler cannot
// catch a mix-up, as both are plain integers.
void DrawDottedHLine(QPainter& painter, int32_t x1, int32_t x2, const QColor& color, int32_t y) {
  for (int32_t x = x1; x <= x2; x += GuideDotStep) painter.fillRect(x, y, 1, 1, color);
}

void DrawDottedVLine(QPainter& painter, int32_t x, int32_t y1, const QColor& color, int32_t y2) {
  // Stepping from y1 ties the pattern to the line's start, so two lines with the same start have
  // their dots level.
  for (int32_t y = y1; y <= y2; y += GuideDotStep) painter.fillRect(x, y, 1, 1, color);
}

}  // namespace tessarin
