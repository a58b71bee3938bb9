// The widget tests' main: a headless application with widgets, at the fixed 96 dpi the
// program's sizes are written for.
#include <gtest/gtest.h>

#include <QApplication>

#include "support/ModalWatchdog.h"
#include "support/PrivateTemp.h"

int main(int argc, char** argv) {
  const tessarin::test::TPrivateTempRoot temp;
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const tessarin::test::TModalWatchdog watchdog;
  return RUN_ALL_TESTS();
}
