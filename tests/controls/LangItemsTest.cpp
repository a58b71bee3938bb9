#include "controls/LangItems.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <vector>

#include "controls/MessageBoxes.h"
#include "foundation/TLangManager.h"

namespace tessarin {

namespace {

bool RowIs(const QImage& image, int y, QRgb color) {
  for (int x = 0; x < image.width(); ++x) {
    if (image.pixel(x, y) != color) return false;
  }
  return true;
}

}  // namespace

// The spellchecker question may load settings that want to tell the user something; it is asked
// with messages silenced. The end of the history is marked by two lines at the item's bottom.
TEST(LangItemsTest, ItemsAskForASpellcheckerSilentlyAndMarkTheEndOfTheHistory) {
  std::vector<bool> silenced;
  SetSpellcheckerQuery([&silenced](int32_t) {
    silenced.push_back(MessagesSuppressed());
    return false;
  });
  for (bool endOfHistory : {false, true}) {
    QImage image(120, 20, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter painter(&image);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::black);
    DrawLangItem(1031, painter, endOfHistory, QRect(0, 0, 120, 20));
    painter.end();
    EXPECT_EQ(RowIs(image, 17, qRgb(0, 0, 0)), endOfHistory);
    EXPECT_EQ(RowIs(image, 19, qRgb(0, 0, 0)), endOfHistory);
    EXPECT_TRUE(RowIs(image, 18, qRgb(255, 255, 255)));
    EXPECT_TRUE(RowIs(image, 0, qRgb(255, 255, 255)));
  }
  SetSpellcheckerQuery(nullptr);
  EXPECT_EQ(silenced, (std::vector<bool>{true, true}));
  EXPECT_FALSE(MessagesSuppressed());
  FreeLangManager();
}

}  // namespace tessarin
