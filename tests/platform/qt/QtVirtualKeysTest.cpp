#include "platform/qt/QtVirtualKeys.h"

#include <gtest/gtest.h>


namespace tessarin {

// Every key code that Qt can produce comes back as the same Qt key, and every key code a chord
// can be given is reached from some Qt key: the stored chords survive the round trip.
TEST(QtVirtualKeysTest, EveryKeyCodeRoundTripsThroughItsQtKey) {
  int mapped = 0;
  for (int code = 1; code < 256; ++code) {
    const TQtKey qt = QtKeyOfVirtualKey(uint8_t(code));
    if (qt.Key == 0) continue;
    ++mapped;
    EXPECT_EQ(VirtualKeyOfQtKey(qt.Key, qt.Keypad), code) << "code " << code;
  }
  // Letters, digits, keypad digits, F1-F24 and the named keys.
  EXPECT_GE(mapped, 26 + 10 + 10 + 24 + 40);
}

TEST(QtVirtualKeysTest, QtKeysGiveTheStoredKeyCodes) {
  const struct {
    int key;
    bool keypad;
    uint8_t code;
  } cases[] = {
      {Qt::Key_K, false, 0x4B},           {Qt::Key_8, false, 0x38},          {Qt::Key_5, true, 0x65},
      {Qt::Key_F2, false, 0x71},          {Qt::Key_F24, false, 0x87},        {Qt::Key_Backspace, false, 0x08},
      {Qt::Key_Return, false, 0x0D},      {Qt::Key_Enter, true, 0x0D},       {Qt::Key_Backtab, false, 0x09},
      {Qt::Key_Clear, true, 0x0C},        {Qt::Key_Home, true, 0x24},        {Qt::Key_Insert, true, 0x2D},
      {Qt::Key_Minus, false, 0xBD},       {Qt::Key_Minus, true, 0x6D},       {Qt::Key_Slash, true, 0x6F},
      {Qt::Key_Asterisk, true, 0x6A},     {Qt::Key_Plus, true, 0x6B},        {Qt::Key_Equal, false, 0xBB},
      {Qt::Key_BracketLeft, false, 0xDB}, {Qt::Key_BracketRight, false, 0xDD},
      // Shifted characters stand for their keys: Ctrl+Shift+8, Ctrl+Shift+0, Ctrl+Shift+"=".
      {Qt::Key_Asterisk, false, 0x38},    {Qt::Key_ParenRight, false, 0x30}, {Qt::Key_Plus, false, 0xBB},
      {Qt::Key_Greater, false, 0xBE},     {Qt::Key_Underscore, false, 0xBD},
      {Qt::Key_Shift, false, 0x10},       {Qt::Key_Control, false, 0x11},    {Qt::Key_Alt, false, 0x12},
      {Qt::Key_Eacute, false, 0},         {Qt::Key_VolumeUp, false, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(VirtualKeyOfQtKey(c.key, c.keypad), c.code) << std::hex << c.key << " keypad " << c.keypad;
}

TEST(QtVirtualKeysTest, KeyCodesGiveTheUnshiftedQtKey) {
  const struct {
    uint8_t code;
    TQtKey qt;
  } cases[] = {
      {0x09, {Qt::Key_Tab, false}},       {0x0D, {Qt::Key_Return, false}},    {0x0C, {Qt::Key_Clear, true}},
      {0x38, {Qt::Key_8, false}},         {0x6A, {Qt::Key_Asterisk, true}},   {0x6E, {Qt::Key_Period, true}},
      {0xBB, {Qt::Key_Equal, false}},     {0xDE, {Qt::Key_Apostrophe, false}}, {0x3D, {0, false}},
      {0x00, {0, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(QtKeyOfVirtualKey(c.code), c.qt) << std::hex << int(c.code);
}

TEST(QtVirtualKeysTest, ModifiersMapBothWaysAndIgnoreTheRest) {
  for (uint32_t bits = 0; bits < 8; ++bits) EXPECT_EQ(ChordModifiersOfQt(QtModifiersOfChord(bits)), bits) << bits;
  EXPECT_EQ(ChordModifiersOfQt(Qt::ControlModifier | Qt::ShiftModifier), 5u);
  EXPECT_EQ(ChordModifiersOfQt(Qt::AltModifier | Qt::KeypadModifier | Qt::MetaModifier), 2u);
}

}  // namespace tessarin
