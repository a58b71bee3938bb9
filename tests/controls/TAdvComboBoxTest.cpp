/*
 * Opens, closes and paints a combo box with its hint window and checks the callbacks, sounds and
 * pixels that result. Opening the list calls OnDropDown and plays a sound, closing it calls
 * OnCloseUp, and between the two the hint follows the highlighted signal. The sound receiver and
 * the system colours are registered globally as pointers to locals of a test, so the test that
 * sets one resets it to null before its local goes out of scope.
 */
#include "controls/TAdvComboBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "foundation/TColorManager.h"
#include "platform/ISoundEvents.h"
#include "platform/ISystemColors.h"

namespace tessarin {

namespace {

class TCountingSounds final : public ISoundEvents {
public:
  void PlayEvent(int32_t event) override { Events.push_back(event); }
  void PlayMessageSound(uint32_t) override {}
  std::vector<int32_t> Events;
};

void PressKey(QWidget& widget, Qt::Key key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(&widget, &press);
}

}  // namespace

TEST(TAdvComboBoxTest, DownOpensTheListWithItsSoundAndLeavesTheSelection) {
  TCountingSounds sounds;
  SetSoundEvents(&sounds);
  TAdvComboBox combo;
  combo.addItems({"Arial", "Courier New", "Times New Roman"});
  combo.setCurrentIndex(1);
  combo.show();
  int32_t changes = 0, drops = 0, closes = 0;
  combo.OnChange = [&](QObject*) { ++changes; };
  combo.OnDropDown = [&](QObject*) { ++drops; };
  combo.OnCloseUp = [&](QObject*) { ++closes; };
  PressKey(combo, Qt::Key_Down);
  EXPECT_EQ(combo.currentIndex(), 1);
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(sounds.Events, std::vector<int32_t>{410});
  combo.hidePopup();
  EXPECT_EQ(closes, 1);
  combo.setCurrentIndex(2);
  EXPECT_EQ(changes, 0) << "only a choice from the list counts";
  SetSoundEvents(nullptr);
}

TEST(TAdvComboBoxTest, TheHintStandsBesideTheListOrLeftNearTheRightEdge) {
  // The hint normally starts where the list ends: 100 + 200 = 300. In the second row 1500 + 200 +
  // 300 = 2000 passes the limit of 1920, so the hint ends where the combo box begins, at 1500 -
  // 300 = 1200. In the third 700 + 1100 + 300 = 2100 passes it too, yet the hint stays at 700 +
  // 1100 = 1800.
  const struct {
    int32_t comboLeft, comboWidth, listWidth, hintWidth, left;
  } cases[] = {
      {100, 150, 200, 300, 300},     // room on the right
      {1500, 150, 200, 300, 1200},   // would cross the right edge: left of the combo box
      {700, 150, 1100, 300, 1800},   // crosses, but the combo box is in the left half
  };
  for (const auto& c : cases)
    EXPECT_EQ(ComboHintLeft(c.comboLeft, c.comboWidth, c.listWidth, c.hintWidth, 0, 1920), c.left) << c.comboLeft;
}

TEST(TAdvComboBoxTest, TheHintFollowsTheHighlightedItemWhileTheListIsOpen) {
  TAdvComboBox combo;
  combo.addItems({"a", "b", "c"});
  std::vector<int32_t> painted;
  auto* hint = new TComboBoxHint(combo, 120, 40, [&](QPainter&, const QRect&, int32_t index) { painted.push_back(index); });
  int32_t closes = 0;
  // Wraps the handler that OnCloseUp holds once the hint exists, instead of replacing it. The
  // capture copies the old handler before the assignment overwrites it, so this has to come after
  // the hint is constructed.
  combo.OnCloseUp = [&, previous = combo.OnCloseUp](QObject* sender) {
    ++closes;
    previous(sender);
  };
  combo.show();
  combo.showPopup();
  EXPECT_TRUE(hint->isVisible());
  EXPECT_EQ(hint->ShownIndex(), 0);
  emit combo.highlighted(2);
  EXPECT_EQ(hint->ShownIndex(), 2);
  combo.hidePopup();
  EXPECT_FALSE(hint->isVisible());
  EXPECT_EQ(closes, 1);
  emit combo.highlighted(1);
  EXPECT_EQ(hint->ShownIndex(), 2) << "a closed list moves the hint no more";
}

namespace {
class TWhiteSystem final : public ISystemColors {
public:
  int32_t SysColor(int32_t) const override { return 0xFFFFFF; }
};
}  // namespace

// The hint shows the item as the text would: on the colour scheme's page, not on the tip colour.
TEST(TAdvComboBoxTest, TheHintStandsOnTheSchemesPageBackground) {
  TWhiteSystem system;
  SetSystemColors(&system);
  CreateColorManager();
  TColorScheme scheme;
  // Scheme colours keep red in the lowest byte: 0x203040 is blue 0x20, green 0x30 and red 0x40,
  // hence the QColor(0x40, 0x30, 0x20) expected below.
  scheme.Colors[size_t(TColorItem::PageBackground)] = 0x203040;  // a dark scheme's page
  ColorManager().SchemeChanged(scheme);
  TAdvComboBox combo;
  combo.addItems({"a"});
  auto* hint = new TComboBoxHint(combo, 60, 30, {});
  hint->resize(60, 30);
  const QImage image = hint->grab().toImage();
  EXPECT_EQ(image.pixelColor(30, 15), QColor(0x40, 0x30, 0x20));
  EXPECT_EQ(ComboHintBackground(QPalette()), QColor(0x40, 0x30, 0x20));
  FreeColorManager();
  SetSystemColors(nullptr);
  EXPECT_EQ(ComboHintBackground(combo.palette()), combo.palette().color(QPalette::ToolTipBase)) << "no colour manager";
}

}  // namespace tessarin
