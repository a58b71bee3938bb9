#include "app/QtSettingsEnvironment.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

namespace tessarin {

TEST(QtSettingsEnvironmentTest, DescribesThePrimaryScreen) {
  const TQtSettingsEnvironment environment;
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(environment.ScreenWidth(), screen->geometry().width());
  EXPECT_EQ(environment.ScreenHeight(), screen->geometry().height());
  EXPECT_GT(environment.ScreenWidth(), 0);
  EXPECT_GE(environment.ScreenPixelsPerInch(), 72);
  // The settings keep the chosen paste format by this number, so it never changes.
  EXPECT_EQ(environment.RtfClipboardFormat(), 0xC0A0);
  EXPECT_EQ(TQtSettingsEnvironment().RtfClipboardFormat(), environment.RtfClipboardFormat());
}

}  // namespace tessarin
