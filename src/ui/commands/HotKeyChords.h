// HotKeyChords.h — a key chord as the program stores it, the chords the user may not assign, and
// the text a chord shows in menus, hints and dialogs.
//
// A chord is 32 bits: the modifiers (1 Shift, 2 Alt, 4 Ctrl) in bits 0-7, the key code of the key
// (of the first key of a two-stroke chord) in bits 8-15, the key code of the second stroke in bits
// 16-23 (0 for a single chord). The second stroke has no modifiers of its own. 0 is no hot key.
#pragma once
#include <cstdint>
#include <string>

#include "platform/qt/QtVirtualKeys.h"

namespace tessarin {

using THotKeyChord = uint32_t;

constexpr THotKeyChord MakeChord(uint32_t modifiers, uint8_t key, uint8_t secondKey = 0) {
  return (modifiers & 0xFF) | uint32_t(key) << 8 | uint32_t(secondKey) << 16;
}
constexpr uint32_t ChordModifiers(THotKeyChord chord) { return chord & 0xFF; }
constexpr uint8_t ChordKey(THotKeyChord chord) { return uint8_t(chord >> 8); }
constexpr uint8_t ChordSecondKey(THotKeyChord chord) { return uint8_t(chord >> 16); }

// Keys the dialogs refuse to assign: the movement keys and Esc without Alt, and the chords the
// window system keeps for itself (a second stroke counts as if pressed with the prefix's modifiers,
// so Ctrl+K, F4 is Ctrl+F4).
bool IsReservedHotKey(THotKeyChord chord);

// The name of one key: "BkSp", "PgUp", "A", "F5", "5 (NumPad)", ...
std::string KeyNameText(uint8_t key);
// "Ctrl+Shift+K", and for a two-stroke chord ", " and the second key's name: "Ctrl+K, Y".
std::string HotKeyToText(THotKeyChord chord);

}  // namespace tessarin
