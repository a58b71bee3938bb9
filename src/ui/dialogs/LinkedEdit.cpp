/*
 * Lets the keyboard drive a list while the focus stays in the edit above it. An event filter on
 * the edit catches the list keys, gathers the list's state and passes it as plain numbers to
 * LinkedListTarget, which picks the row. A separate helper builds the cell that holds an up-down
 * edit.
 */
#include "ui/dialogs/LinkedEdit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>

#include "controls/TValidationEdit.h"

namespace tessarin {

namespace {

class TListKeys final : public QObject {
public:
  // The edit is the parent, so the filter is freed with it; the list is only borrowed.
  TListKeys(QLineEdit* edit, QListWidget* list) : QObject(edit), FEdit(edit), FList(list) {}

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || FList->count() == 0) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool ctrl = (key->modifiers() & Qt::ControlModifier) != 0;
    const int32_t code = key->key();
    const bool handled = code == Qt::Key_Up || code == Qt::Key_Down || code == Qt::Key_PageUp ||
                         code == Qt::Key_PageDown || (ctrl && (code == Qt::Key_Home || code == Qt::Key_End));
    if (!handled) return false;
    // MatchFixedString compares the whole text without regard to case, so "arial" finds "Arial".
    const QList<QListWidgetItem*> named = FList->findItems(FEdit->text(), Qt::MatchFixedString);
    const int32_t namedRow = named.isEmpty() ? -1 : FList->row(named.first());
    const int32_t current = FList->currentRow();
    // indexAt gives row -1 where no item lies, which becomes row 0.
    const int32_t top = std::max(0, FList->indexAt(QPoint(1, 1)).row());
    const QRect view = FList->viewport()->rect();
    const bool currentVisible = current >= 0 && view.intersects(FList->visualItemRect(FList->item(current)));
    const int32_t rowHeight = std::max(1, FList->sizeHintForRow(0));
    const int32_t pageRows = std::max(1, view.height() / rowHeight);
    const int32_t target = LinkedListTarget(code, ctrl, current, namedRow, top, currentVisible, pageRows, FList->count());
    if (target >= 0 && target != current) FList->setCurrentRow(target);
    FEdit->selectAll();
    // Swallows the key, so the edit does not also act on it.
    return true;
  }

private:
  QLineEdit* FEdit;
  QListWidget* FList;
};

}  // namespace

// The early returns come before the key is looked at. With row 3 selected but scrolled away and
// row 10 on top, Down gives 10; with row 2 selected and the edit naming row 5, it gives 5.
int32_t LinkedListTarget(int32_t key, bool ctrl, int32_t current, int32_t named, int32_t topVisible,
                         bool currentVisible, int32_t pageRows, int32_t count) {
  if (count <= 0) return -1;
  if (current >= 0 && !currentVisible) return topVisible;
  if (named >= 0 && named != current) return named;
  int32_t target = current;
  if (ctrl && key == Qt::Key_Home) target = 0;
  else if (ctrl && key == Qt::Key_End) target = count - 1;
  else if (key == Qt::Key_Up) target = current - 1;
  else if (key == Qt::Key_Down) target = current + 1;
  else if (key == Qt::Key_PageUp) target = current - std::max(1, pageRows - 1);
  else if (key == Qt::Key_PageDown) target = current + std::max(1, pageRows - 1);
  // A page step keeps one row in common: with 8 rows shown, Page Down from 4 gives 11. With no
  // selection (-1), Down gives 0 and Up's -2 is clamped to 0.
  return std::clamp(target, 0, count - 1);
}

void LinkEditToList(QLineEdit* edit, QListWidget* list) { edit->installEventFilter(new TListKeys(edit, list)); }

QWidget* UpDownCell(TUpDownEdit* edit, QWidget* parent) {
  auto* cell = new QWidget(parent);
  auto* row = new QHBoxLayout(cell);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  edit->setParent(cell);
  row->addWidget(edit);
  row->addSpacing(edit->UpDown() ? edit->UpDown()->width() + 2 : 19);
  return cell;
}

}  // namespace tessarin
