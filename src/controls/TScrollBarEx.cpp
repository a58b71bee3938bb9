/*
 * Implements a self-drawn scroll bar and list boxes that use it in place of Qt's own. The geometry
 * and arithmetic live in FBar; the widget feeds it mouse, wheel and timer input, and position
 * changes go through SetPosition, which repaints and tells the owner. The list keeps Qt's hidden
 * bar as the real scroll position: UpdateScrollBar copies it into the drawn bar, and OnChange
 * carries user scrolling back.
 */
#include "controls/TScrollBarEx.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

namespace tessarin {

namespace {

constexpr int32_t RepeatDelayTicks = 10;  // about half a second of 50 ms ticks

int32_t SystemScrollBarSize() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

// An arrow glyph pointing in `direction` (0 left, 1 right, 2 up, 3 down) in the rectangle's centre.
void DrawArrow(QPainter& painter, const QRect& r, int direction, const QColor& color, int dy = 0) {
  const QPointF c(r.center().x() + 0.5, r.center().y() + 0.5 + dy);
  // Half the width of the arrow: a button 17 wide gives 3, and very small ones still get 2.
  const qreal a = std::max(2, r.width() / 5);
  QPolygonF shape;
  switch (direction) {
    case 0: shape << QPointF(c.x() - a / 2, c.y()) << QPointF(c.x() + a / 2, c.y() - a) << QPointF(c.x() + a / 2, c.y() + a); break;
    case 1: shape << QPointF(c.x() + a / 2, c.y()) << QPointF(c.x() - a / 2, c.y() - a) << QPointF(c.x() - a / 2, c.y() + a); break;
    case 2: shape << QPointF(c.x(), c.y() - a / 2) << QPointF(c.x() - a, c.y() + a / 2) << QPointF(c.x() + a, c.y() + a / 2); break;
    default: shape << QPointF(c.x(), c.y() + a / 2) << QPointF(c.x() - a, c.y() - a / 2) << QPointF(c.x() + a, c.y() - a / 2); break;
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawPolygon(shape);
}

// Right and Bottom lie just outside the part, so their differences are the full width and height.
QRect ToQRect(const TSbRect& r) { return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }

}  // namespace

TScrollBarEx::TScrollBarEx(QWidget* parent) : QWidget(parent) {
  FBar.PartSize = SystemScrollBarSize();
  // Without tracking, Qt reports moves only while a button is down, and the part under the mouse
  // would not light up.
  setMouseTracking(true);
  FRepeat.setInterval(50);
  connect(&FRepeat, &QTimer::timeout, this, [this] { RepeatTick(); });
}

void TScrollBarEx::SetVertical(bool vertical) {
  FBar.Vertical = vertical;
  CalcParts();
}

// A length of 0 means the widget's current size along the bar.
void TScrollBarEx::CalcParts(int32_t length) {
  FBar.CalcParts(length ? length : (FBar.Vertical ? height() : width()));
  update();
}

void TScrollBarEx::SetPosition(int32_t value) {
  // When FBar reports no change, there is neither a repaint nor a call of OnChange.
  if (!FBar.SetPosition(value)) return;
  update();
  if (OnChange) OnChange(this);
}

// Goes before direct changes to the bar's range, with UpdateIfRangeChanged after them; parts are
// then recalculated only if minimum, maximum or page size differ.
void TScrollBarEx::SaveRange() {
  FSavedMin = FBar.Min;
  FSavedMax = FBar.Max;
  FSavedPageSize = FBar.PageSize;
}

void TScrollBarEx::UpdateIfRangeChanged() {
  if (FSavedMin == FBar.Min && FSavedMax == FBar.Max && FSavedPageSize == FBar.PageSize) return;
  CalcParts();
}

void TScrollBarEx::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  CalcParts();
}

void TScrollBarEx::paintEvent(QPaintEvent*) {
  if (width() == 0) return;
  QPainter painter(this);
  const bool vertical = FBar.Vertical;
  for (uint8_t part = 0; part < 8; ++part) {
    if (!FBar.Shows(part)) continue;
    const QRect r = ToQRect(FBar.PartRect(part));
    // The track is filled in two pieces around the thumb. With the track on rows 17 to 182 and the
    // thumb on 50 to 79, the pieces are 33 rows from 17 and 103 rows from 80.
    if (part == SbPart::Track) {
      const QRect thumb = ToQRect(FBar.PartRect(SbPart::Thumb));
      const QRect before = vertical ? QRect(r.left(), r.top(), r.width(), thumb.top() - r.top())
                                    : QRect(r.left(), r.top(), thumb.left() - r.left(), r.height());
      const QRect after = vertical ? QRect(r.left(), thumb.bottom() + 1, r.width(), r.bottom() - thumb.bottom())
                                   : QRect(thumb.right() + 1, r.top(), r.right() - thumb.right(), r.height());
      painter.fillRect(before, FColors.Track);
      painter.fillRect(after, FColors.Track);
      continue;
    }
    if (part == SbPart::EndPiece) {
      painter.fillRect(r, FColors.Track);
      continue;
    }
    // A part looks pressed under the mouse button or when the owner holds it down through
    // SetHeldPart.
    const bool pressed = part == FPressedPart || part == FHeldPart;
    const bool hot = pressed || part == FHotPart;
    // The full fill shows as a one-pixel frame once the inner fill covers the rest.
    painter.fillRect(r, hot ? FColors.Hot : FColors.Frame);
    painter.fillRect(r.adjusted(1, 1, -1, -1), pressed ? FColors.Pressed : FColors.ButtonFace);
    const QColor glyph = pressed ? FColors.PressedGlyph : FColors.Glyph;
    // The double arrows sit a sixth of the height above and below the centre: 3 pixels each way in
    // a button 18 high.
    const int shift = r.height() / 6;
    switch (part) {
      case SbPart::FirstArrow: DrawArrow(painter, r, vertical ? 2 : 0, glyph); break;
      case SbPart::SecondArrow: DrawArrow(painter, r, vertical ? 3 : 1, glyph); break;
      case SbPart::Button4:
        DrawArrow(painter, r, 2, glyph, -shift);
        DrawArrow(painter, r, 2, glyph, shift);
        break;
      case SbPart::Button5:
        painter.setPen(glyph);
        painter.drawText(r, Qt::AlignCenter, QStringLiteral("i"));
        break;
      case SbPart::Button6:
        DrawArrow(painter, r, 3, glyph, -shift);
        DrawArrow(painter, r, 3, glyph, shift);
        break;
      default: break;
    }
  }
}

void TScrollBarEx::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  FCursor = event->position().toPoint();
  const uint8_t part = FBar.HitTest(FCursor.x(), FCursor.y());
  if (part == SbPart::None || part == SbPart::EndPiece) return;
  FHotPart = SbPart::None;
  FPressedPart = part;
  FDragStart = Along(FCursor);
  // The distance from the thumb's start to the cursor is kept during the drag, so the thumb does
  // not jump to the cursor.
  FDragOffset = FDragStart - FBar.Start(part);
  update();
  if (part == SbPart::Thumb) {
    if (OnScroll) OnScroll(this);
  } else if (part <= SbPart::SecondArrow) {
    StepUnderCursor();
    FRepeatCount = 1;
    FRepeat.start();
  }
  event->accept();
}

void TScrollBarEx::RepeatTick() {
  // The press sets the count to 1, so the tenth tick brings it to 11 and makes the first repeated
  // step, after 500 ms.
  if (++FRepeatCount > RepeatDelayTicks) StepUnderCursor();
}

void TScrollBarEx::StepUnderCursor() {
  const uint8_t under = FBar.HitTest(FCursor.x(), FCursor.y());
  // Stepping pauses when the cursor leaves the pressed part or the thumb arrives under it. The
  // timer keeps running, so stepping resumes if the cursor returns.
  if (under != FPressedPart) return;
  SetPosition(FBar.StepTarget(under, Along(FCursor)));
}

void TScrollBarEx::mouseMoveEvent(QMouseEvent* event) {
  FCursor = event->position().toPoint();
  const uint8_t under = FBar.HitTest(FCursor.x(), FCursor.y());
  // While a part is pressed no other part lights up.
  const uint8_t hot = FPressedPart == SbPart::None || under == FPressedPart ? under : uint8_t(SbPart::None);
  if (hot != FHotPart) {
    FHotPart = hot;
    update();
  }
  if (FPressedPart == SbPart::Thumb && Along(FCursor) != FDragStart) {
    const int32_t target = FBar.DragTarget(Along(FCursor), FDragOffset);
    if (target != FBar.Position) {
      // The position is set first, so OnChange runs before OnScroll and both see the new value.
      SetPosition(target);
      if (OnScroll) OnScroll(this);
    }
  }
}

void TScrollBarEx::EndPress() {
  FRepeat.stop();
  FRepeatCount = 0;
  FPressedPart = SbPart::None;
  update();
  if (OnScrollEnd) OnScrollEnd(this);
}

void TScrollBarEx::SetHeldPart(uint8_t part) {
  if (part == FHeldPart) return;
  FHeldPart = part;
  update();
}

void TScrollBarEx::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  const QPoint point = event->position().toPoint();
  const uint8_t pressed = FPressedPart;
  // A click counts only when Button4, Button5 or Button6 is released over the same part it was
  // pressed on. The part is copied beforehand because EndPress clears it.
  const bool clicked = pressed != SbPart::None && FBar.HitTest(point.x(), point.y()) == pressed &&
                       pressed >= SbPart::Button4 && pressed <= SbPart::Button6;
  // The press ends before the click runs: what the button opens may hold it down in its place.
  EndPress();
  if (clicked && OnButtonClick) OnButtonClick(this, pressed);
}

void TScrollBarEx::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  FHotPart = SbPart::None;
  update();
}

void TScrollBarEx::wheelEvent(QWheelEvent* event) {
  // A wheel that moves only sideways scrolls too; the vertical movement wins when there are both.
  const int32_t delta = event->angleDelta().y() ? event->angleDelta().y() : event->angleDelta().x();
  if (delta == 0) return;
  SetPosition(WheelTarget(FBar, delta, QApplication::wheelScrollLines()));
  event->accept();
}

TListBoxEx::TListBoxEx(QWidget* parent) : QListWidget(parent), FScrollBar(new TScrollBarEx(parent)) {
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Per-item scrolling makes the value of Qt's bar a row number, the same unit as the drawn bar's
  // position.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  FScrollBar->SetVertical(true);
  FScrollBar->hide();
  FScrollBar->OnChange = [this](QObject*) { verticalScrollBar()->setValue(FScrollBar->Position()); };
}

// The drawn bar is a child of the list's parent, not of the list, so it would otherwise outlive
// the list.
TListBoxEx::~TListBoxEx() { delete FScrollBar.data(); }

int32_t TListBoxEx::RowHeight() const {
  const int32_t h = count() > 0 ? sizeHintForRow(0) : fontMetrics().height();
  // At least 1, because UpdateScrollBar divides by it.
  return std::max(1, h);
}

bool TListBoxEx::IsScrollBarNeeded() const { return tessarin::IsScrollBarNeeded(count(), height(), RowHeight()); }

void TListBoxEx::UpdateScrollBar() {
  if (!FScrollBar) return;
  const int32_t rows = height() / RowHeight();
  if (count() <= rows || !parentWidget() || !isVisibleTo(parentWidget())) {
    FScrollBar->hide();
    return;
  }
  TScrollBarParts& bar = FScrollBar->Bar();
  bar.Max = count();
  // A page step keeps one row in view: with 200 pixels and rows of 16, 12 rows fit and a step
  // moves 11.
  bar.LargeChange = rows - 1;
  bar.PageSize = rows;
  // Written straight into the bar, past SetPosition, so that OnChange does not send the value back
  // to the list.
  bar.Position = verticalScrollBar()->value();
  // The bar must share the list's parent, since its geometry below is in the parent's coordinates.
  if (FScrollBar->parentWidget() != parentWidget()) FScrollBar->setParent(parentWidget());
  const QRect inner = contentsRect();
  const int32_t s = bar.PartSize;
  const int32_t frameX = (width() - inner.width()) / 2;
  const int32_t frameY = (height() - inner.height()) / 2;
  FScrollBar->setGeometry(x() + width() - frameX - s, y() + frameY, s, inner.height());
  // A changed row count moves the thumb even when the geometry stays the same and no resize event
  // comes.
  FScrollBar->CalcParts(inner.height());
  FScrollBar->show();
  FScrollBar->raise();
}

void TListBoxEx::paintEvent(QPaintEvent* event) {
  QListWidget::paintEvent(event);
  // Scrolling or a change of rows repaints the list, so the bar is brought up to date from here.
  UpdateScrollBar();
}

bool TListBoxEx::event(QEvent* event) {
  const bool result = QListWidget::event(event);
  // Runs after the base class has handled the event. A hidden list is not painted, so hiding in
  // particular must reach the bar this way.
  switch (event->type()) {
    case QEvent::Hide:
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ParentChange:
      UpdateScrollBar();
      break;
    default:
      break;
  }
  return result;
}

void TListBoxEx::wheelEvent(QWheelEvent* event) {
  // While the drawn bar is visible the wheel acts on it and OnChange moves the list; otherwise Qt
  // handles the wheel.
  if (FScrollBar && FScrollBar->isVisible()) {
    const int32_t delta = event->angleDelta().y();
    if (delta != 0) FScrollBar->SetPosition(WheelTarget(FScrollBar->Bar(), delta, QApplication::wheelScrollLines()));
    event->accept();
    return;
  }
  QListWidget::wheelEvent(event);
}

TNonFlickListBox::TNonFlickListBox(QWidget* parent) : TListBoxEx(parent) {
  // Qt no longer clears the viewport before painting; paintEvent fills just the space the rows
  // leave free.
  viewport()->setAutoFillBackground(false);
}

QColor TNonFlickListBox::ResolvedBackground() const {
  // The two special values are tested before the number is split into colour bytes, red lowest.
  if (BackgroundColor == SystemWindowColor) return palette().color(QPalette::Base);
  if (BackgroundColor == SchemeBackground) return FSchemeBackground;
  return QColor(int(BackgroundColor & 0xFF), int((BackgroundColor >> 8) & 0xFF), int((BackgroundColor >> 16) & 0xFF));
}

QRect TNonFlickListBox::AreaBelowRows() const {
  // Takes every row to be as high as the first. Ten rows scrolled by 4 at 16 pixels use 96, so in
  // a viewport 150 high the free area is the last 54. Rows that overrun the viewport leave a
  // height of 0.
  const int32_t used = (count() - verticalScrollBar()->value()) * sizeHintForRow(0);
  const QRect area = viewport()->rect();
  return QRect(area.left(), area.top() + std::max(0, used), area.width(), std::max(0, area.height() - std::max(0, used)));
}

void TNonFlickListBox::paintEvent(QPaintEvent* event) {
  {
    // The inner block ends this painter before the base class opens its own on the same viewport,
    // as Qt allows one active painter per widget.
    QPainter painter(viewport());
    painter.fillRect(count() > 0 ? AreaBelowRows() : viewport()->rect(), ResolvedBackground());
  }
  TListBoxEx::paintEvent(event);
}

}  // namespace tessarin
