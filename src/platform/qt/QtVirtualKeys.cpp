/*
 * Translates between Qt's keys and the one-byte key codes of stored chords, and between the
 * modifier bits of both. Letters, digits and function keys are computed from their place in a
 * range; the other keys go through KeyTable, which serves both directions. Several Qt keys may
 * lead to one code, but a code leads back to a single Qt key, so a translation there and back
 * gives the main key and not always the one pressed. The functions keep no state.
 */
#include "platform/qt/QtVirtualKeys.h"

#include <array>

namespace tessarin {

namespace {

// Key and Keypad together are the search key in one direction, VirtualKey in the other. No pair of
// Key and Keypad occurs twice, and no VirtualKey has two entries with BothWays set; a new entry
// must keep to both, since the searches stop at the first match.
struct TKeyEntry {
  int Key;
  bool Keypad;
  uint8_t VirtualKey;
  bool BothWays;  // false: Qt's key reaches the code, but the code gives another entry's key
};

// Letters, digits and the function keys are ranges, handled beside the table.
constexpr auto KeyTable = std::to_array<TKeyEntry>({
    {Qt::Key_Backspace, false, VirtualKey::Back, true},
    {Qt::Key_Tab, false, VirtualKey::Tab, true},
    {Qt::Key_Backtab, false, VirtualKey::Tab, false},
    {Qt::Key_Clear, true, VirtualKey::Clear, true},
    {Qt::Key_Clear, false, VirtualKey::Clear, false},
    {Qt::Key_Return, false, VirtualKey::Return, true},
    {Qt::Key_Enter, true, VirtualKey::Return, false},
    {Qt::Key_Enter, false, VirtualKey::Return, false},
    {Qt::Key_Shift, false, VirtualKey::Shift, true},
    {Qt::Key_Control, false, VirtualKey::Control, true},
    {Qt::Key_Alt, false, VirtualKey::Menu, true},
    {Qt::Key_AltGr, false, VirtualKey::Menu, false},
    {Qt::Key_Pause, false, VirtualKey::Pause, true},
    {Qt::Key_CapsLock, false, VirtualKey::Capital, true},
    {Qt::Key_Escape, false, VirtualKey::Escape, true},
    {Qt::Key_Space, false, VirtualKey::Space, true},
    {Qt::Key_PageUp, false, VirtualKey::Prior, true},
    {Qt::Key_PageDown, false, VirtualKey::Next, true},
    {Qt::Key_End, false, VirtualKey::End, true},
    {Qt::Key_Home, false, VirtualKey::Home, true},
    {Qt::Key_Left, false, VirtualKey::Left, true},
    {Qt::Key_Up, false, VirtualKey::Up, true},
    {Qt::Key_Right, false, VirtualKey::Right, true},
    {Qt::Key_Down, false, VirtualKey::Down, true},
    {Qt::Key_Print, false, VirtualKey::Snapshot, true},
    {Qt::Key_Insert, false, VirtualKey::Insert, true},
    {Qt::Key_Delete, false, VirtualKey::Delete, true},
    {Qt::Key_Help, false, VirtualKey::Help, true},
    {Qt::Key_Meta, false, VirtualKey::LWin, true},
    {Qt::Key_Menu, false, VirtualKey::Apps, true},
    {Qt::Key_Asterisk, true, VirtualKey::Multiply, true},
    {Qt::Key_Plus, true, VirtualKey::Add, true},
    {Qt::Key_Minus, true, VirtualKey::Subtract, true},
    {Qt::Key_Period, true, VirtualKey::Decimal, true},
    {Qt::Key_Comma, true, VirtualKey::Decimal, false},
    {Qt::Key_Slash, true, VirtualKey::Divide, true},
    {Qt::Key_NumLock, false, VirtualKey::NumLock, true},
    {Qt::Key_ScrollLock, false, VirtualKey::Scroll, true},
    {Qt::Key_Semicolon, false, VirtualKey::Oem1, true},
    {Qt::Key_Equal, false, VirtualKey::OemPlus, true},
    {Qt::Key_Comma, false, VirtualKey::OemComma, true},
    {Qt::Key_Minus, false, VirtualKey::OemMinus, true},
    {Qt::Key_Period, false, VirtualKey::OemPeriod, true},
    {Qt::Key_Slash, false, VirtualKey::Oem2, true},
    {Qt::Key_QuoteLeft, false, VirtualKey::Oem3, true},
    {Qt::Key_BracketLeft, false, VirtualKey::Oem4, true},
    {Qt::Key_Backslash, false, VirtualKey::Oem5, true},
    {Qt::Key_BracketRight, false, VirtualKey::Oem6, true},
    {Qt::Key_Apostrophe, false, VirtualKey::Oem7, true},
    // With Shift, Qt names the character typed; the key is the one that types it unshifted.
    {Qt::Key_Colon, false, VirtualKey::Oem1, false},
    {Qt::Key_Plus, false, VirtualKey::OemPlus, false},
    {Qt::Key_Less, false, VirtualKey::OemComma, false},
    {Qt::Key_Underscore, false, VirtualKey::OemMinus, false},
    {Qt::Key_Greater, false, VirtualKey::OemPeriod, false},
    {Qt::Key_Question, false, VirtualKey::Oem2, false},
    {Qt::Key_AsciiTilde, false, VirtualKey::Oem3, false},
    {Qt::Key_BraceLeft, false, VirtualKey::Oem4, false},
    {Qt::Key_Bar, false, VirtualKey::Oem5, false},
    {Qt::Key_BraceRight, false, VirtualKey::Oem6, false},
    {Qt::Key_QuoteDbl, false, VirtualKey::Oem7, false},
    {Qt::Key_ParenRight, false, '0', false},
    {Qt::Key_Exclam, false, '1', false},
    {Qt::Key_At, false, '2', false},
    {Qt::Key_NumberSign, false, '3', false},
    {Qt::Key_Dollar, false, '4', false},
    {Qt::Key_Percent, false, '5', false},
    {Qt::Key_AsciiCircum, false, '6', false},
    {Qt::Key_Ampersand, false, '7', false},
    {Qt::Key_Asterisk, false, '8', false},
    {Qt::Key_ParenLeft, false, '9', false},
});

// Matches the keypad flag exactly, so that the keypad's minus (Subtract) and the main one
// (OemMinus) stay apart. Returns null when the table lacks the pair.
const TKeyEntry* FindEntry(int key, bool keypad) {
  for (const TKeyEntry& entry : KeyTable) {
    if (entry.Key == key && entry.Keypad == keypad) return &entry;
  }
  return nullptr;
}

}  // namespace

// Tries the ranges first, then the table, and gives 0 when neither knows the key. Shift is not
// part of the result: with Shift held, the key 1 arrives as Key_Exclam and still gives '1', while
// the Shift itself travels through ChordModifiersOfQt.
uint8_t VirtualKeyOfQtKey(int key, bool keypad) {
  if (key >= Qt::Key_0 && key <= Qt::Key_9) {
    // Key_5 gives 0x60 + 5 = 0x65 on the keypad and 0x35 elsewhere, as Qt's digit keys have their
    // ASCII numbers.
    return uint8_t(keypad ? VirtualKey::Numpad0 + (key - Qt::Key_0) : key);
  }
  // Qt's letter keys have the numbers of the capital letters, 0x41 to 0x5A, which are the key
  // codes too.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return uint8_t(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return uint8_t(VirtualKey::F1 + (key - Qt::Key_F1));
  if (const TKeyEntry* entry = FindEntry(key, keypad)) return entry->VirtualKey;
  // The keypad's navigation keys (Num Lock off) are the ordinary keys of those names.
  if (keypad) {
    // This second search must come after the exact one, or the keypad's own entries, such as
    // Divide, would be lost to the main keys.
    if (const TKeyEntry* entry = FindEntry(key, false)) return entry->VirtualKey;
  }
  return 0;
}

// Undoes the ranges of VirtualKeyOfQtKey and then searches the table. 0x65 lies in the Numpad
// range and gives Key_5 with the keypad flag; 0x74 gives Key_F1 + 4, which is F5.
TQtKey QtKeyOfVirtualKey(uint8_t virtualKey) {
  if (virtualKey >= VirtualKey::Digit0 && virtualKey <= VirtualKey::Digit9) return {Qt::Key_0 + (virtualKey - '0'), false};
  if (virtualKey >= VirtualKey::LetterA && virtualKey <= VirtualKey::LetterZ) return {int(virtualKey), false};
  if (virtualKey >= VirtualKey::Numpad0 && virtualKey <= VirtualKey::Numpad9) {
    return {Qt::Key_0 + (virtualKey - VirtualKey::Numpad0), true};
  }
  if (virtualKey >= VirtualKey::F1 && virtualKey <= VirtualKey::F24) return {Qt::Key_F1 + (virtualKey - VirtualKey::F1), false};
  for (const TKeyEntry& entry : KeyTable) {
    // Without the BothWays test Tab could come back as Backtab, or Decimal as the keypad's comma,
    // if the table's order changed.
    if (entry.BothWays && entry.VirtualKey == virtualKey) return {entry.Key, entry.Keypad};
  }
  return {};
}

// Shift and Alt together give 1 | 2 = 3. Qt's keypad and Meta modifiers are dropped here, so the
// keypad flag has to reach VirtualKeyOfQtKey by its own argument.
uint32_t ChordModifiersOfQt(Qt::KeyboardModifiers modifiers) {
  uint32_t result = 0;
  if (modifiers & Qt::ShiftModifier) result |= ChordModifier::Shift;
  if (modifiers & Qt::AltModifier) result |= ChordModifier::Alt;
  if (modifiers & Qt::ControlModifier) result |= ChordModifier::Ctrl;
  return result;
}

// Bits other than the three known ones are ignored, and 0 gives no modifiers.
Qt::KeyboardModifiers QtModifiersOfChord(uint32_t modifiers) {
  Qt::KeyboardModifiers result;
  if (modifiers & ChordModifier::Shift) result |= Qt::ShiftModifier;
  if (modifiers & ChordModifier::Alt) result |= Qt::AltModifier;
  if (modifiers & ChordModifier::Ctrl) result |= Qt::ControlModifier;
  return result;
}

}  // namespace tessarin
