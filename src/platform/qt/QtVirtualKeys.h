// QtVirtualKeys.h — the key codes that stored hot keys use, and the one table between them and
// Qt's keys. Chords are kept in the settings with these numbers (the stored form is the program's
// own), so the table must give every key that a chord can hold back as the Qt key that produces it.
#pragma once
#include <cstdint>

#include <QtCore/qnamespace.h>

namespace tessarin {

// The key codes, with the numbers that stored chords hold.
namespace VirtualKey {
enum : uint8_t {
  Back = 0x08, Tab = 0x09, Clear = 0x0C, Return = 0x0D, Shift = 0x10, Control = 0x11, Menu = 0x12,
  Pause = 0x13, Capital = 0x14, Escape = 0x1B, Space = 0x20, Prior = 0x21, Next = 0x22, End = 0x23,
  Home = 0x24, Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28, Snapshot = 0x2C, Insert = 0x2D,
  Delete = 0x2E, Help = 0x2F, Digit0 = 0x30, Digit9 = 0x39, LetterA = 0x41, LetterZ = 0x5A, LWin = 0x5B,
  Apps = 0x5D, Numpad0 = 0x60, Numpad5 = 0x65, Numpad9 = 0x69, Multiply = 0x6A, Add = 0x6B, Subtract = 0x6D,
  Decimal = 0x6E, Divide = 0x6F, F1 = 0x70, F4 = 0x73, F6 = 0x75, F10 = 0x79, F12 = 0x7B, F24 = 0x87,
  NumLock = 0x90, Scroll = 0x91, Oem1 = 0xBA, OemPlus = 0xBB, OemComma = 0xBC, OemMinus = 0xBD,
  OemPeriod = 0xBE, Oem2 = 0xBF, Oem3 = 0xC0, Oem4 = 0xDB, Oem5 = 0xDC, Oem6 = 0xDD, Oem7 = 0xDE,
};
}  // namespace VirtualKey

// The modifier bits of a chord.
namespace ChordModifier {
enum : uint32_t { Shift = 1, Alt = 2, Ctrl = 4 };
}  // namespace ChordModifier

// A Qt key and whether it lies on the numeric keypad (Qt's KeypadModifier).
struct TQtKey {
  int Key = 0;
  bool Keypad = false;
  friend bool operator==(const TQtKey&, const TQtKey&) = default;
};

// The key code of a key that Qt reports; 0 for a key that no chord can hold. Shifted punctuation
// and shifted digits, which Qt reports by the character they type, count as their key (on the US
// arrangement of the keys), as do Backtab (Shift+Tab) and the keypad's Enter.
uint8_t VirtualKeyOfQtKey(int key, bool keypad);
// The Qt key that gives this key code; Key 0 when none does.
TQtKey QtKeyOfVirtualKey(uint8_t virtualKey);

// Shift, Alt and Ctrl of Qt's modifiers as chord bits, and back; other modifiers do not count.
uint32_t ChordModifiersOfQt(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers QtModifiersOfChord(uint32_t modifiers);

}  // namespace tessarin
