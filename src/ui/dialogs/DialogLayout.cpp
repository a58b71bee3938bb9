/*
 * Arranges a dialog's content above its button row, makes labels that lead to their edits, and
 * places a window at the foot of the main one.
 */
#include "ui/dialogs/DialogLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

#include "controls/FormBases.h"
#include "controls/TDlgButtons.h"

namespace tessarin {

void LayOutStdDialog(TStdDlgForm& form, QLayout* content, std::initializer_list<QPushButton*> leftButtons) {
  // The standard buttons were made with the form, before its controls; made again now, Tab
  // reaches them after the controls.
  form.DlgButtons().RebuildButtons();
  auto* outer = new QVBoxLayout(&form);
  outer->addLayout(content);
  auto* row = new QHBoxLayout;
  for (QPushButton* button : leftButtons) row->addWidget(button);
  row->addStretch(1);
  // This order is the left-to-right order; a kind the form lacks gives null and takes no room.
  for (const uint8_t kind : {DlgButtonKind::Ok, DlgButtonKind::Cancel, DlgButtonKind::Apply}) {
    if (TDlgButton* button = form.DlgButtons().Button(kind)) {
      button->setMinimumWidth(form.DlgButtons().ButtonWidth);
      row->addWidget(button);
    }
  }
  outer->addLayout(row);
  // The window follows its layout's size hint, so the user cannot resize it.
  outer->setSizeConstraint(QLayout::SetFixedSize);
}

QLabel* BuddyLabel(const char16_t* text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(Ui(text), parent);
  label->setBuddy(buddy);
  return label;
}

void PlaceOnBottomEdge(QWidget& window, const QWidget* mainWindow, const QWidget* statusBar) {
  if (!mainWindow) return;
  const QRect frame = mainWindow->frameGeometry();
  int32_t bottom = frame.bottom();
  // A status bar whose top is at 700 gives a bottom of 699.
  if (statusBar && statusBar->isVisible()) bottom = std::min(bottom, statusBar->mapToGlobal(QPoint(0, 0)).y() - 1);
  const int32_t x = frame.left() + (frame.width() - window.frameGeometry().width()) / 2;
  const int32_t y = bottom - window.frameGeometry().height();
  // A window larger than the main one would start outside it, so its left and top edges win.
  window.move(std::max(frame.left(), x), std::max(frame.top(), y));
}

}  // namespace tessarin
