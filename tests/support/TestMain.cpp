// The test programs' main: a headless GUI application, because the platform's font and
// image code needs one, and the real platform services installed as the program does.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "support/PrivateTemp.h"

int main(int argc, char** argv) {
  const tessarin::test::TPrivateTempRoot temp;
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
