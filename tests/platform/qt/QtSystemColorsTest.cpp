/*
 * Known colours are put into three roles of the application palette, and the colour numbers 5, 8
 * and 13 must return them as 0xBBGGRR, while -1 and 31 give 0.
 */
#include "platform/qt/QtSystemColors.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>

namespace tessarin {

TEST(QtSystemColorsTest, PaletteColoursComeAsRedInTheLowByte) {
  const QPalette saved = QGuiApplication::palette();
  QPalette palette = saved;
  palette.setColor(QPalette::Active, QPalette::Base, QColor(0x11, 0x22, 0x33));
  palette.setColor(QPalette::Active, QPalette::Text, QColor(0xA0, 0xB0, 0xC0));
  palette.setColor(QPalette::Active, QPalette::Highlight, QColor(0x01, 0x02, 0x03));
  QGuiApplication::setPalette(palette);
  const TQtSystemColors colors;
  EXPECT_EQ(colors.SysColor(5), 0x332211);
  EXPECT_EQ(colors.SysColor(8), 0xC0B0A0);
  EXPECT_EQ(colors.SysColor(13), 0x030201);
  EXPECT_EQ(colors.SysColor(-1), 0);
  EXPECT_EQ(colors.SysColor(31), 0);
  // Failed EXPECT checks do not return early, so the saved palette is still restored here.
  QGuiApplication::setPalette(saved);
}

}  // namespace tessarin
