// ModalWatchdog.h — a headless test never waits for a person: a modal window left open for half a
// minute fails the running test, naming the window, and is closed so that the run goes on.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace tessarin::test {

class TModalWatchdog {
public:
  TModalWatchdog() {
    FTimer.setInterval(1000);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Check(); });
    FTimer.start();
  }

private:
  static constexpr qint64 LimitMs = 30000;

  void Check() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != FSeen) {
      FSeen = modal;
      FSince.start();
      return;
    }
    if (!modal || FSince.elapsed() < LimitMs) return;
    QString text = modal->windowTitle();
    for (const QLabel* label : modal->findChildren<QLabel*>())
      if (!label->text().isEmpty()) text += QStringLiteral(" | ") + label->text();
    ADD_FAILURE() << "a modal window waited for an answer that no test gives: " << text.toStdString();
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    else modal->close();
    FSeen = nullptr;
  }

  QTimer FTimer;
  QPointer<QWidget> FSeen;
  QElapsedTimer FSince;
};

}  // namespace tessarin::test
