// DialogTestSupport.h — runs a dialog action that may show a message box, closing the box as
// soon as it opens, and tells what it said; keys as the keyboard delivers them; screenshots of a
// dialog for a person to look at.
#pragma once
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "controls/MessageBoxes.h"

namespace tessarin::test {

// The text of the first message box the action showed; empty when it showed none. Boxes are
// answered by closing them.
inline std::u16string MessageDuring(const std::function<void()>& action, QWidget* ownModal = nullptr) {
  MessageDlgParams().Text.clear();
  auto opened = std::make_shared<bool>(false);
  auto finished = std::make_shared<bool>(false);
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [opened, finished, poll, ownModal] {
    if (*finished) return;
    QWidget* box = QApplication::activeModalWidget();
    if (box && box != ownModal) {
      *opened = true;
      box->close();
    }
    QTimer::singleShot(2, *poll);
  };
  QTimer::singleShot(0, *poll);
  action();
  *finished = true;
  // The poll holds itself to schedule its next turn: let go of that, or it is never freed.
  *poll = nullptr;
  return *opened ? MessageDlgParams().Text : std::u16string();
}

// A key pressed and released on the widget.
inline void SendKey(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(&widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(&widget, &release);
}

// The edit takes the focus, its text is selected and the characters typed over it.
inline void TypeOver(QWidget& edit, const QString& text) {
  edit.setFocus();
  SendKey(edit, Qt::Key_A, Qt::ControlModifier);
  for (const QChar c : text) SendKey(edit, c.unicode(), Qt::NoModifier, QString(c));
}

// The button takes the focus and the space bar presses it.
inline void PressWithSpace(QWidget& button) {
  button.setFocus();
  SendKey(button, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
}

// The widget as drawn, into the test's working folder (the build tree).
// Beside the test program, so that a run started from the checkout leaves nothing in it.
inline void SaveScreenshot(QWidget& widget, const QString& name) {
  widget.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/") + name + QStringLiteral(".png"));
}

}  // namespace tessarin::test
