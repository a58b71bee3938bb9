// The end-to-end tests' main: the program runs inside a widgets application, as main() makes it.
#include <gtest/gtest.h>

#include <QApplication>

#include "support/ModalWatchdog.h"
#include "support/PrivateTemp.h"

int main(int argc, char** argv) {
  const tessarin::test::TPrivateTempRoot temp;
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tessarin");
  QApplication::setOrganizationName("Tessarin Word Processor");
  ::testing::InitGoogleTest(&argc, argv);
  const tessarin::test::TModalWatchdog watchdog;
  return RUN_ALL_TESTS();
}
