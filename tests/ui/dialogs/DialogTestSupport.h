// DialogTestSupport.h — runs a dialog action that may show a message box, closing the box as
// soon as it opens, and tells what it said.
#pragma once
#include <QApplication>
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

}  // namespace tessarin::test
