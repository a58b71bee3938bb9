/*
 * Shows a list of strings in a popup and reports the index picked. ShowBrowseList creates the
 * form, which measures the items, gets its layout from BrowseListGeometry and its corner from
 * BrowseListPlace, and then passes keys and mouse input to a TBrowseListModel that holds top row,
 * current row and typed prefix. Painting reads the model and the geometry, so both must agree on
 * the number of visible rows. The form deletes itself on close; its destructor stores the position
 * in a static memory from which the next form restores.
 */
#include "ui/toolbars/BrowseList.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <climits>

#include "ui/toolbars/BarColors.h"

namespace tessarin {
namespace {

constexpr int32_t NoButton = 6;
bool GOpen = false;

// The low byte is red: 0xFF8000 gives red 0, green 128, blue 255.
QColor ColorOf(uint32_t color) { return QColor(int(color & 0xFF), int(color >> 8 & 0xFF), int(color >> 16 & 0xFF)); }

// The glyphs of the navigation buttons: a bar over a triangle up, two triangles up, a small
// triangle up, and the same three pointing down.
void DrawGlyph(QPainter& painter, int32_t button, const QRect& cell, const QColor& color) {
  const QPointF c = QRectF(cell).center();
  const bool up = button < 3;
  // Widget y grows downwards, so dir = -1 puts the triangle's tip above its base and 1 puts it
  // below.
  const double s = 4.0, dir = up ? -1.0 : 1.0;
  const auto triangle = [&](double dy, double half) {
    QPainterPath path;
    path.moveTo(c.x() - half, c.y() + dy - dir * half / 2);
    path.lineTo(c.x() + half, c.y() + dy - dir * half / 2);
    path.lineTo(c.x(), c.y() + dy + dir * half / 2);
    path.closeSubpath();
    painter.fillPath(path, color);
  };
  switch (button % 3) {
    case 0:
      triangle(up ? 1 : -1, s);
      painter.fillRect(QRectF(c.x() - s, up ? c.y() - s : c.y() + s - 1, 2 * s + 1, 1.5), color);
      break;
    case 1:
      triangle(-2.5, s);
      triangle(2.5, s);
      break;
    default: triangle(0, 3); break;
  }
}

}  // namespace

// Chooses between a plain list and one with navigation rows, which replace the first and last row
// of the popup once the items need more than three quarters of the monitor's height. 100 items of
// text height 16 and width 200 on 1920 x 1080: h = 22 and 2206 > 810, so rows = 804 / 22 = 36, of
// which 34 show items, and the popup is 240 x 798.
TBrowseListGeometry BrowseListGeometry(int32_t count, int32_t textHeight, int32_t widestText, int32_t monitorWidth,
                                       int32_t monitorHeight) {
  TBrowseListGeometry g;
  const int32_t h = textHeight + 6;
  const int32_t e = std::min(monitorWidth * 2 / 3, widestText);
  g.ItemHeight = h;
  g.TextWidth = e;
  g.Navigation = monitorHeight * 3 / 4 < count * h + 6;
  g.Width = e + 40;
  if (g.Navigation) {
    const int32_t rows = (monitorHeight * 3 / 4 - 6) / h;
    g.VisibleRows = rows - 2;
    g.Height = rows * h + 6;
    const int32_t bottom = g.Height - h - 3;
    g.Buttons[0] = QRect(3, 3, h, h);
    g.Buttons[1] = QRect(3 + h, 3, h, h);
    // The third button takes the width the two square ones leave, so the row ends where the list
    // does. The lower row mirrors this, with the wide button first.
    g.Buttons[2] = QRect(3 + 2 * h, 3, e + 34 - 2 * h, h);
    g.Buttons[3] = QRect(3, bottom, e + 34 - 2 * h, h);
    g.Buttons[4] = QRect(3 + e + 34 - 2 * h, bottom, h, h);
    g.Buttons[5] = QRect(3 + e + 34 - h, bottom, h, h);
    g.ListRect = QRect(3, h + 3, e + 34, h * g.VisibleRows);
  } else {
    g.VisibleRows = count;
    g.Height = count * h + 6;
    g.ListRect = QRect(3, 3, e + 34, h * count);
  }
  return g;
}

QPoint BrowseListPlace(QPoint point, QSize size, const QRect& mainWindow, const QRect& monitor) {
  const int32_t w = size.width(), h = size.height();
  if (point.x() == INT_MIN) {
    return {mainWindow.left() + (mainWindow.width() - w) / 2, mainWindow.top() + (mainWindow.height() - h) / 2};
  }
  // x + width is used because QRect::right() lies one pixel short of the edge.
  const int32_t right = monitor.x() + monitor.width(), bottom = monitor.y() + monitor.height();
  const int32_t left = point.x() + w > right ? right - w : std::max(point.x(), 0);
  int32_t top = std::max(point.y(), 0);
  // When the popup does not fit below the point it goes above it if there is room, else against
  // the monitor's bottom. With height 798 and bottom 1080, y = 900 gives top 102, and y = 500
  // gives 282.
  if (point.y() + h > bottom) top = h < point.y() ? point.y() - h : bottom - h;
  return {left, top};
}

TBrowseListMemory& BrowseListMemory() {
  static TBrowseListMemory memory;
  return memory;
}

bool BrowseListOpen() { return GOpen; }

TBrowseListModel::TBrowseListModel(QStringList items, int32_t visibleRows)
    : FItems(std::move(items)), FVisible(std::max(visibleRows, 1)) {}

void TBrowseListModel::Restore(const TBrowseListMemory& memory) {
  const int32_t n = int32_t(FItems.size());
  // The old top row is taken only if a full page still follows it and its text is unchanged. As
  // FVisible is at least 1, the length test also proves the index valid before the item is read.
  if (memory.TopIndex >= 0 && n >= memory.TopIndex + FVisible && FItems[memory.TopIndex] == memory.TopText) {
    FTop = memory.TopIndex;
  }
  const bool current = memory.CurrentIndex >= 0 && memory.CurrentIndex < n && FItems[memory.CurrentIndex] == memory.CurrentText;
  // The current row is checked on its own; if it no longer fits, the top row becomes current.
  FCurrent = current ? memory.CurrentIndex : FTop;
}

void TBrowseListModel::Remember(TBrowseListMemory& memory) const {
  if (FItems.isEmpty()) return;
  memory.TopIndex = FTop;
  memory.TopText = FItems.value(FTop);
  memory.CurrentIndex = FCurrent;
  memory.CurrentText = FItems.value(FCurrent);
}

// Moves the current row and scrolls just far enough to show it: with top 10 and 5 visible rows,
// selecting 15 makes the top 11. An index out of range changes nothing and also gives false.
bool TBrowseListModel::Select(int32_t k) {
  if (k == FCurrent || k < 0 || k >= FItems.size()) return false;
  if (k < FTop) {
    FTop = k;
  } else if (k >= FTop + FVisible) {
    FTop = k - FVisible + 1;
  }
  FCurrent = k;
  // Typed letters survive the move only if the new item begins with them too.
  CheckPrefix();
  return true;
}

// Moves the view alone; the current row stays as it is and may leave the visible part.
void TBrowseListModel::ScrollTo(int32_t top) { FTop = std::clamp(top, 0, std::max(0, int32_t(FItems.size()) - FVisible)); }

bool TBrowseListModel::ButtonEnabled(int32_t button) const {
  return button < 3 ? FTop > 0 : FTop + FVisible < FItems.size();
}

// Buttons 0 and 5 go to the ends, 1 and 4 move a page, 2 and 3 a single row. A page keeps one row
// in common with the last: with top 10 and 5 visible rows, button 4 gives 14 and button 1 gives 6,
// within 0 and n - v.
int32_t TBrowseListModel::ButtonTarget(int32_t button) const {
  const int32_t n = int32_t(FItems.size()), v = FVisible, t = FTop;
  switch (button) {
    case 0: return 0;
    case 1: return std::max(0, t - v + 1);
    case 2: return std::max(0, t - 1);
    case 3: return std::min(n - v, t + 1);
    case 4: return std::min(n - v, t + v - 1);
    default: return n - v;
  }
}

// Returns true for a key it knows even when the row cannot move, so the form does not go on to
// treat the key as text.
bool TBrowseListModel::NavigationKey(int key) {
  const int32_t n = int32_t(FItems.size()), v = FVisible, c = FCurrent;
  switch (key) {
    case Qt::Key_PageUp: Select(std::max(0, c - v + 1)); return true;
    case Qt::Key_PageDown: Select(std::min(n - 1, c + v - 1)); return true;
    case Qt::Key_End: Select(n - 1); return true;
    case Qt::Key_Home: Select(0); return true;
    case Qt::Key_Up: Select(std::max(0, c - 1)); return true;
    case Qt::Key_Down: Select(std::min(n - 1, c + 1)); return true;
    default: return false;
  }
}

bool TBrowseListModel::Type(QChar c) {
  // Control characters count as handled, so they neither touch the prefix nor cause a beep.
  if (c.unicode() < 32) return true;
  FPrefix += c;
  int32_t found = -1;
  for (int32_t i = 0; i < FItems.size(); ++i) {
    if (FItems[i].size() >= FPrefix.size() && FItems[i].startsWith(FPrefix, Qt::CaseInsensitive)) {
      found = i;
      break;
    }
  }
  if (found < 0) {
    FPrefix.clear();
    return false;
  }
  // A current item that already matches is kept, though an earlier one may match as well. With
  // Alpha, Beta, Bravo and Bravo current, "b" stays on Bravo; a following "e" makes the prefix
  // "be" and selects Beta.
  if (!FItems.value(FCurrent).startsWith(FPrefix, Qt::CaseInsensitive)) Select(found);
  return true;
}

void TBrowseListModel::CheckPrefix() {
  if (!FItems.value(FCurrent).left(FPrefix.size()).startsWith(FPrefix, Qt::CaseInsensitive) ||
      FItems.value(FCurrent).size() < FPrefix.size()) {
    FPrefix.clear();
  }
}

namespace {
TBrowseListGeometry MeasureItems(const QStringList& items, const QFontMetrics& metrics, const QRect& monitor) {
  int32_t height = 0, width = 0;
  for (const QString& item : items) {
    height = std::max(height, metrics.height());
    width = std::max(width, metrics.horizontalAdvance(item));
  }
  return BrowseListGeometry(int32_t(items.size()), height, width, monitor.width(), monitor.height());
}

QRect MonitorOf(QWidget* window) {
  const QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
}
}  // namespace

TBrowseStrListForm::TBrowseStrListForm(const QStringList& items, QPoint point, std::function<void(int32_t)> onSelect,
                                       QWidget* mainWindow)
    : TPopupStayOnTopForm(mainWindow),
      FModel(items, 1),
      FGeometry(MeasureItems(items, fontMetrics(), MonitorOf(mainWindow))),
      FOnSelect(std::move(onSelect)) {
  GOpen = true;
  setObjectName(QStringLiteral("BrowseStrListForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  // Without tracking, move events would come only while a button is held, and the row under the
  // pointer would not become current.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  FModel = TBrowseListModel(items, FGeometry.VisibleRows);
  // Must follow the second construction of the model, which would otherwise wipe the restored
  // rows.
  FModel.Restore(BrowseListMemory());
  FTimer = new QTimer(this);
  FTimer->setInterval(150);
  connect(FTimer, &QTimer::timeout, this, [this] { Tick(); });
  FTimer->start();
  const QRect main = mainWindow ? mainWindow->frameGeometry() : MonitorOf(nullptr);
  const QPoint place = BrowseListPlace(point, QSize(FGeometry.Width, FGeometry.Height), main, MonitorOf(mainWindow));
  setGeometry(place.x(), place.y(), FGeometry.Width, FGeometry.Height);
}

TBrowseStrListForm::~TBrowseStrListForm() {
  FModel.Remember(BrowseListMemory());
  GOpen = false;
}

QPoint TBrowseStrListForm::CaretPos() const {
  const QString& item = FModel.Items().value(FModel.CurrentIndex());
  // The offsets of 17 and 3 pixels are those paintEvent uses for the text, so the caret stands
  // right after the typed letters. Change them together.
  const int32_t x = fontMetrics().horizontalAdvance(item.left(FModel.Prefix().size())) + FGeometry.ListRect.left() + 17;
  const int32_t y = (FModel.CurrentIndex() - FModel.TopIndex()) * FGeometry.ItemHeight + FGeometry.ListRect.top() + 3;
  return {x, y};
}

void TBrowseStrListForm::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& system = palette();
  const TBarColors& colors = BarColors();
  const QColor face = ColorOf(colors.FaceColor);
  const int32_t w = width(), h = height(), rowHeight = FGeometry.ItemHeight;
  painter.fillRect(rect(), face);
  painter.setPen(system.color(QPalette::Light));
  painter.drawLine(1, 1, w - 2, 1);
  painter.drawLine(1, 1, 1, h - 2);
  painter.setPen(system.color(QPalette::Mid));
  painter.drawLine(1, h - 2, w - 2, h - 2);
  painter.drawLine(w - 2, 1, w - 2, h - 2);
  painter.setPen(system.color(QPalette::Shadow));
  painter.drawLine(0, h - 1, w - 1, h - 1);
  painter.drawLine(w - 1, 0, w - 1, h - 1);

  const auto navigationRow = [&](int32_t first) {
    for (int32_t b = first; b < first + 3; ++b) {
      const QColor glyph = ColorOf(FModel.ButtonEnabled(b) ? colors.ReadableTextColor : colors.DisabledTextColor);
      DrawGlyph(painter, b, FGeometry.Buttons[size_t(b)], glyph);
    }
  };
  if (FGeometry.Navigation) navigationRow(0);
  // With navigation the items start one row lower, below the upper buttons; this has to match
  // ListRect, which ItemAt uses for hits.
  const int32_t n = FGeometry.Navigation ? 1 : 0;
  const QFontMetrics metrics = fontMetrics();
  for (int32_t i = FModel.TopIndex(); i < std::min<int32_t>(FModel.TopIndex() + FGeometry.VisibleRows, FModel.Items().size()); ++i) {
    const QRect row(3, 3 + rowHeight * (i - FModel.TopIndex() + n), w - 6, rowHeight);
    const bool current = i == FModel.CurrentIndex();
    painter.fillRect(row, current ? ColorOf(colors.PaintColors[4]) : face);
    painter.setPen(current ? ColorOf(colors.PaintColors[3]) : ColorOf(colors.ReadableTextColor));
    QString text = FModel.Items()[i];
    // The row is e + 34 wide, so the text has e pixels, the measured TextWidth. Items are
    // therefore shortened only when the widest text was cut to two thirds of the monitor.
    if (metrics.horizontalAdvance(text) > row.width() - 34) {
      while (!text.isEmpty() && metrics.horizontalAdvance(text) + metrics.horizontalAdvance(QStringLiteral("...")) > row.width() - 34) {
        text.chop(1);
      }
      text += QStringLiteral("...");
    }
    painter.setClipRect(row);
    painter.drawText(row.left() + 17, row.top() + 3 + metrics.ascent(), text);
    painter.setClipping(false);
  }
  if (FGeometry.Navigation) navigationRow(3);
  if (hasFocus()) {
    const QPoint caret = CaretPos();
    painter.fillRect(QRect(caret.x(), caret.y(), 1, rowHeight - 6), ColorOf(colors.PaintColors[3]));
  }
}

void TBrowseStrListForm::Choose() {
  const int32_t index = FModel.CurrentIndex();
  // Index and callback are copied before close(), since closing leads to the form's deletion. The
  // callback can then run, even for long, without needing the form.
  const auto onSelect = FOnSelect;
  close();
  if (onSelect) onSelect(index);
}

void TBrowseStrListForm::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    Choose();
    return;
  }
  if (key == Qt::Key_Escape) {
    close();
    return;
  }
  if (FModel.NavigationKey(key)) {
    update();
    return;
  }
  const QString text = event->text();
  if (text.size() == 1 && text.at(0).unicode() >= 32) {
    if (!FModel.Type(text.at(0))) QApplication::beep();
    update();
  }
}

int32_t TBrowseStrListForm::ItemAt(QPoint p) const {
  if (!FGeometry.ListRect.contains(p)) return -1;
  // With the list at y = 25, rows of 22 and top 10, a point at y = 70 gives 45 / 22 + 10 = 12.
  return (p.y() - FGeometry.ListRect.top()) / FGeometry.ItemHeight + FModel.TopIndex();
}

void TBrowseStrListForm::Act(int32_t button) {
  const int32_t top = FModel.ButtonTarget(button);
  // At either end the target equals the present top, so a press there does nothing.
  if (top != FModel.TopIndex()) {
    FModel.ScrollTo(top);
    update();
  }
}

void TBrowseStrListForm::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  if (const int32_t item = ItemAt(p); item >= 0) {
    FModel.Select(item);
    update();
  } else {
    for (int32_t b = 0; b < 6; ++b) {
      if (FGeometry.Buttons[size_t(b)].contains(p)) {
        FPressed = b;
        // The grab brings the release here even if the pointer has left the popup;
        // mouseReleaseEvent ends it.
        grabMouse();
      }
    }
  }
  FMouseDown = true;
}

// Qt sends a double click in place of the second press, so forwarding it lets quick clicks on a
// navigation button each count.
void TBrowseStrListForm::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void TBrowseStrListForm::mouseMoveEvent(QMouseEvent* event) {
  // While a navigation button is held, dragging over the items must not change the current row.
  if (FPressed != NoButton) return;
  if (const int32_t item = ItemAt(event->position().toPoint()); item >= 0 && FModel.Select(item)) update();
}

void TBrowseStrListForm::mouseReleaseEvent(QMouseEvent* event) {
  // A release whose press was not received here is ignored, so letting go after opening the popup
  // elsewhere picks nothing.
  if (event->button() != Qt::LeftButton || !FMouseDown) return;
  FMouseDown = false;
  const QPoint p = event->position().toPoint();
  if (FPressed == NoButton) {
    if (FGeometry.ListRect.contains(p)) Choose();
    return;
  }
  const int32_t button = FPressed;
  // The single-row buttons 2 and 3 act on release only if Tick has not yet scrolled for them;
  // otherwise a held button would move one row too far. The other four act on release in either
  // case.
  if (FGeometry.Buttons[size_t(button)].contains(p) && (button == 0 || button == 1 || button == 4 || button == 5 || FRepeat < 2)) {
    Act(button);
  }
  releaseMouse();
  FPressed = NoButton;
  FRepeat = 0;
}

void TBrowseStrListForm::Tick() {
  if (FPressed == NoButton || !FGeometry.Buttons[size_t(FPressed)].contains(mapFromGlobal(QCursor::pos()))) return;
  // The first tick is only counted, so a short click does not repeat. The timer runs freely, which
  // puts the first repeat about 150 to 300 ms after the press. Ticks with the pointer off the
  // button do not count.
  if (++FRepeat >= 2) Act(FPressed);
}

TBrowseStrListForm* ShowBrowseList(const QStringList& items, QPoint point, std::function<void(int32_t)> onSelect,
                                   QWidget* mainWindow) {
  if (items.isEmpty()) return nullptr;
  // The form owns itself, so the returned pointer is good only until the popup closes.
  auto* form = new TBrowseStrListForm(items, point, std::move(onSelect), mainWindow);
  form->show();
  form->raise();
  form->activateWindow();
  form->setFocus();
  return form;
}

}  // namespace tessarin
