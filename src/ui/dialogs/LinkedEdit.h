// LinkedEdit.h — an edit above a list that it chooses from (the font and size boxes): while the
// edit has the focus, the list keys move the list's selection.
#pragma once
#include <QWidget>

class QLineEdit;
class QListWidget;

namespace tessarin {

class TUpDownEdit;

// Up, Down, Page Up, Page Down, Ctrl+Home and Ctrl+End typed into the edit move the list's
// selection (first to the item the edit names, or to the top visible item when the selected
// one is out of view); the edit's text is then selected whole.
void LinkEditToList(QLineEdit* edit, QListWidget* list);
// Where the row to move to lies, given the list's state; plain arithmetic for the tests.
int32_t LinkedListTarget(int32_t key, bool ctrl, int32_t current, int32_t named, int32_t topVisible,
                         bool currentVisible, int32_t pageRows, int32_t count);

// An up-down edit in a layout: a cell that keeps room at the edit's right for its arrows.
QWidget* UpDownCell(TUpDownEdit* edit, QWidget* parent);

}  // namespace tessarin
