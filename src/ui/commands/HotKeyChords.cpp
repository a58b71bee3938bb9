/*
 * Decides which chords the user may not assign and builds the text shown for a chord. HotKeyToText
 * takes the chord apart and asks KeyNameText for each stroke; IsReservedHotKey works on the codes
 * alone. Nothing here keeps state between calls.
 */
#include "ui/commands/HotKeyChords.h"

#include <QKeySequence>

#include <array>
#include <string_view>
#include <utility>

namespace tessarin {

bool IsReservedHotKey(THotKeyChord chord) {
  const uint32_t modifiers = ChordModifiers(chord);
  const uint8_t key = ChordKey(chord);
  // Only the first key is looked at here, and Shift or Ctrl makes no difference. The range relies
  // on the codes from Prior to Down being consecutive: PgUp, PgDn, End, Home and the four arrows.
  if (!(modifiers & ChordModifier::Alt)) {
    if (key == VirtualKey::Escape || (key >= VirtualKey::Prior && key <= VirtualKey::Down)) return true;
  }
  const uint8_t effective = ChordSecondKey(chord) != 0 ? ChordSecondKey(chord) : key;
  const THotKeyChord single = MakeChord(modifiers, effective);
  constexpr std::array<THotKeyChord, 5> kept = {
      MakeChord(ChordModifier::Alt, VirtualKey::F4), MakeChord(ChordModifier::Alt, VirtualKey::Space),
      MakeChord(ChordModifier::Ctrl, VirtualKey::F4), MakeChord(ChordModifier::Ctrl, VirtualKey::F6),
      MakeChord(ChordModifier::Shift, VirtualKey::F10)};
  // Compares the whole chord, so further modifiers free it: Ctrl+F4 is refused, Ctrl+Shift+F4 is
  // not.
  for (THotKeyChord k : kept) {
    if (single == k) return true;
  }
  return false;
}

std::string KeyNameText(uint8_t key) {
  static constexpr std::array<std::pair<uint8_t, std::string_view>, 16> named = {{
      {VirtualKey::Back, "BkSp"}, {VirtualKey::Tab, "Tab"}, {VirtualKey::Return, "Enter"},
      {VirtualKey::Escape, "Esc"}, {VirtualKey::Space, "Space"}, {VirtualKey::Prior, "PgUp"},
      {VirtualKey::Next, "PgDn"}, {VirtualKey::End, "End"}, {VirtualKey::Home, "Home"},
      {VirtualKey::Left, "Left"}, {VirtualKey::Up, "Up"}, {VirtualKey::Right, "Right"},
      {VirtualKey::Down, "Down"}, {VirtualKey::Insert, "Ins"}, {VirtualKey::Delete, "Del"},
      {VirtualKey::Pause, "Pause"},
  }};
  // The short names are tried first so that they win over the Qt names further down.
  for (const auto& [code, name] : named) {
    if (code == key) return std::string(name);
  }
  // For digits and letters the key code equals the character's ASCII code.
  if ((key >= VirtualKey::Digit0 && key <= VirtualKey::Digit9) || (key >= VirtualKey::LetterA && key <= VirtualKey::LetterZ)) {
    return std::string(1, char(key));
  }
  if (key >= VirtualKey::F1 && key <= VirtualKey::F24) return "F" + std::to_string(key - VirtualKey::F1 + 1);
  // The keypad, Clear (keypad 5 without Num Lock) included, shows the character on the key.
  static constexpr std::string_view keypadSigns = "0123456789*+,-./";
  if (key == VirtualKey::Clear) return "5 (NumPad)";
  // Numpad0 to Divide are 16 consecutive codes, one for each sign: Divide has offset 15 and gives
  // "/ (NumPad)".
  if (key >= VirtualKey::Numpad0 && key <= VirtualKey::Divide) {
    return std::string(1, keypadSigns[size_t(key - VirtualKey::Numpad0)]) + " (NumPad)";
  }
  // Other keys take the name the keyboard gives them: the punctuation keys the character they
  // type unshifted, the rest Qt's name of the key.
  static constexpr std::array<std::pair<uint8_t, char>, 11> punctuation = {{
      {VirtualKey::Oem1, ';'}, {VirtualKey::OemPlus, '='}, {VirtualKey::OemComma, ','},
      {VirtualKey::OemMinus, '-'}, {VirtualKey::OemPeriod, '.'}, {VirtualKey::Oem2, '/'},
      {VirtualKey::Oem3, '`'}, {VirtualKey::Oem4, '['}, {VirtualKey::Oem5, '\\'},
      {VirtualKey::Oem6, ']'}, {VirtualKey::Oem7, '\''},
  }};
  for (const auto& [code, sign] : punctuation) {
    if (code == key) return std::string(1, sign);
  }
  if (const TQtKey qt = QtKeyOfVirtualKey(key); qt.Key != 0) {
    return QKeySequence(qt.Key).toString(QKeySequence::PortableText).toStdString();
  }
  // A character code used as a key code (the "=" of Alt+"=") names itself.
  if (key > 0x20 && key < 0x7F) return std::string(1, char(key));
  // No name was found; HotKeyToText then shows only the modifiers, such as "Ctrl+".
  return {};
}

std::string HotKeyToText(THotKeyChord chord) {
  const uint32_t modifiers = ChordModifiers(chord);
  std::string text;
  // The order is fixed and differs from that of the bits: modifiers 5 (4 Ctrl, 1 Shift) with K
  // give "Ctrl+Shift+K".
  if (modifiers & ChordModifier::Ctrl) text += "Ctrl+";
  if (modifiers & ChordModifier::Shift) text += "Shift+";
  if (modifiers & ChordModifier::Alt) text += "Alt+";
  text += KeyNameText(ChordKey(chord));
  if (const uint8_t second = ChordSecondKey(chord); second != 0) text += ", " + KeyNameText(second);
  return text;
}

}  // namespace tessarin
