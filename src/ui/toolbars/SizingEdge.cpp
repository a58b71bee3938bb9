/*
 * Runs one drag of a widget's edge and leaves the widget's own width alone. Start records width
 * and limits, Move turns the mouse position into a clamped size and places the line and tooltip,
 * and Finish returns the last size.
 */
#include "ui/toolbars/SizingEdge.h"

#include <QToolTip>
#include <QWidget>

#include <algorithm>

namespace tessarin {

QString SizeCaption(int32_t size) { return QStringLiteral("%1 pixels").arg(size); }

bool OnSizingEdge(int32_t x, int32_t width, bool nearEdge) {
  return nearEdge ? x >= 0 && x < SizingEdgeGrab : x >= width - SizingEdgeGrab && x < width;
}

TSizingEdgeDrag::~TSizingEdgeDrag() = default;

void TSizingEdgeDrag::Start(QWidget& widget, bool nearEdge, int32_t globalX, int32_t least, int32_t most) {
  FWidget = &widget;
  FNear = nearEdge;
  FStartX = globalX;
  FStartSize = widget.width();
  FLeast = least;
  // std::clamp needs an upper limit no lower than the lower one.
  FMost = std::max(least, most);
  FActive = true;
  Move(globalX);
}

int32_t TSizingEdgeDrag::SizeAt(int32_t globalX) const {
  const int32_t moved = globalX - FStartX;
  // The near edge widens to the left: from 200 pixels, a mouse 10 pixels further left gives 210.
  return std::clamp(FStartSize + (FNear ? -moved : moved), FLeast, FMost);
}

int32_t TSizingEdgeDrag::Move(int32_t globalX) {
  if (!FActive || !FWidget) return -1;
  FSize = SizeAt(globalX);
  // The line is a window of its own: it may run past the widget's end.
  if (!FLine) FLine = std::make_unique<QRubberBand>(QRubberBand::Line);
  const QPoint origin = FWidget->mapToGlobal(QPoint(0, 0));
  const int32_t x = FNear ? origin.x() + FStartSize - FSize : origin.x() + FSize - 1;
  FLine->setGeometry(x, origin.y(), 2, FWidget->height());
  FLine->show();
  QToolTip::showText(QPoint(x + 8, origin.y() + FWidget->height()), SizeCaption(FSize), FWidget);
  return FSize;
}

int32_t TSizingEdgeDrag::Finish() {
  if (!FActive) return -1;
  // Cancel leaves FSize alone, so it can still be returned.
  Cancel();
  return FSize;
}

void TSizingEdgeDrag::Cancel() {
  if (!FActive) return;
  FActive = false;
  if (FLine) FLine->hide();
  QToolTip::hideText();
}

}  // namespace tessarin
