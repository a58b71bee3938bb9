/*
 * Shows a fixed two-row palette of commands in a small tool window that leaves the activation
 * where it was. The constructor derives the window size and the bar's items from the same list, so
 * the two agree. ShowAt records the chosen place before moving there, and moveEvent later compares
 * against it to undo a drag. A press elsewhere or a lost activation hides the palette, and
 * hideEvent then tells the owner.
 */
#include "ui/toolbars/FloatingToolbar.h"

#include <QApplication>
#include <QEvent>
#include <QWheelEvent>

#include <algorithm>
#include <array>

#include "ui/toolbars/BarMetrics.h"
#include "ui/toolbars/CommandBar.h"

namespace tessarin {

const std::array<int32_t, 15> BrowseObjectPalette = {4230, 4232, 4236, 4238, 4240, 4242, 4234, PaletteRowBreak,
                                                     4231, 4235, 4237, 4239, 4241, 4233, 0};

// Starts with one row, so an empty list still yields a single empty row, and PaletteClientSize
// then keeps a height.
std::vector<std::vector<int32_t>> PaletteRows(std::span<const int32_t> list) {
  std::vector<std::vector<int32_t>> rows(1);
  for (int32_t entry : list) {
    if (entry == 0) break;
    if (entry == PaletteRowBreak) {
      rows.emplace_back();
    } else {
      rows.back().push_back(entry);
    }
  }
  return rows;
}

QSize PaletteClientSize(std::span<const int32_t> list, int32_t buttonSize, int32_t gap) {
  const std::vector<std::vector<int32_t>> rows = PaletteRows(list);
  int32_t width = 0;
  // With buttons of 24 and a gap of 2, seven in the first row take 4 + 7 * 26 = 186 and six in the
  // second 158, so the width is 186 and the height 56.
  for (size_t i = 0; i < rows.size(); ++i) {
    const int32_t start = i == 0 ? gap + 2 : gap;
    width = std::max(width, start + int32_t(rows[i].size()) * (buttonSize + gap));
  }
  return {width, int32_t(rows.size()) * (buttonSize + gap) + gap + 2};
}

TFloatingToolbar::TFloatingToolbar(int32_t kind, QWidget* parent) : TFormEx(parent), FKind(kind) {
  setObjectName(QStringLiteral("FloatingToolbar"));
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setWindowTitle(QStringLiteral("Select object"));
  SetHelpId(BrowseObjectPaletteHelp);
  const TCommandBarMetrics& metrics = CommandBarMetrics();
  const QSize size = PaletteClientSize(BrowseObjectPalette, metrics.ButtonWidth, metrics.ButtonSpacing);
  setFixedSize(size);
  std::vector<int32_t> commands;
  for (int32_t entry : BrowseObjectPalette) {
    if (entry == 0) break;
    commands.push_back(entry == PaletteRowBreak ? int32_t(BarEntry::RowBreak) : entry);
  }
  FBar = new TCommandBar(this);
  FBar->setGeometry(0, 0, size.width(), size.height());
  FBar->BuildItems(commands, 0, 0, -1, INT32_MAX, size.width());
  // A click anywhere else closes the palette, though it never takes the activation.
  qApp->installEventFilter(this);
}

void TFloatingToolbar::ShowAt(QPoint rightTop, const QRect& workArea) {
  const QSize frame = frameGeometry().size().expandedTo(size());
  int32_t top = std::min(rightTop.y(), workArea.bottom() - frame.height() - 5);
  // The left and top limits are applied last, so a palette too large for the work area keeps its
  // upper left corner visible. FPlace must be set before move, or moveEvent would take this move
  // for a drag.
  FPlace = QPoint(std::max(workArea.left(), rightTop.x() - frame.width()), std::max(workArea.top(), top));
  FPlaced = true;
  move(FPlace);
  show();
  raise();
  FBar->UpdateItemStates();
}

void TFloatingToolbar::UpdateButtons() { FBar->UpdateItemStates(); }

void TFloatingToolbar::moveEvent(QMoveEvent* event) {
  TFormEx::moveEvent(event);
  // Dragged by its caption: back to the scroll bar it belongs to.
  if (FPlaced && isVisible() && pos() != FPlace && (!PinnedWhile || PinnedWhile()))
    QMetaObject::invokeMethod(this, [this] {
      // Tested again because the call runs later: the palette may be hidden or already back by
      // then. A drag can queue several calls, and those after the first find nothing to do.
      if (isVisible() && pos() != FPlace && (!PinnedWhile || PinnedWhile())) move(FPlace);
    }, Qt::QueuedConnection);
}

void TFloatingToolbar::wheelEvent(QWheelEvent* event) {
  if (OnWheel) OnWheel(event);
}

void TFloatingToolbar::hideEvent(QHideEvent* event) {
  TFormEx::hideEvent(event);
  if (OnHide) OnHide();
}

// Returning false lets the press still reach its target. Objects that are not widgets are passed
// over, since the application filter sees window objects too.
bool TFloatingToolbar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && isVisible()) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget != this && !isAncestorOf(widget)) hide();
  }
  return false;
}

bool TFloatingToolbar::event(QEvent* event) {
  // Losing the activation closes the palette, as a click into the document does.
  if (event->type() == QEvent::WindowDeactivate && isVisible()) hide();
  return TFormEx::event(event);
}

}  // namespace tessarin
