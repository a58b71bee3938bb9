// HotKeyText.h — the default hot-key table written as text, one chord a line:
//
//   180  Ctrl+S
//   3280 Ctrl+K, Y
//
// the item number (0 for the two-stroke prefixes, otherwise a command number), then the chord:
// any of "Ctrl+", "Shift+" and "Alt+", the key, and for a two-stroke chord ", " and the second
// key. Items ascend, the chords of one command in the order the command lists them; no chord
// stands twice. Blank lines and lines starting with "#" are notes for the reader.
//
// Keys: A-Z, 0-9, F1-F24, "Num 0".."Num 9", "Num *", "Num +", "Num -", "Num /", BkSp, Tab, Clear,
// Enter, Pause, Esc, Space, PgUp, PgDn, End, Home, Left, Up, Right, Down, Ins, Del, OemPlus,
// OemComma, OemMinus, OemPeriod, Oem1..Oem7 (the punctuation keys), or a key code written as
// "0x" and two hexadecimal digits.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "TextSource.h"

namespace tessarin::rescompile {

// A chord as the program stores it: the modifiers (1 Shift, 2 Alt, 4 Ctrl) in bits 0-7, the key
// code in bits 8-15, the second stroke's key code in bits 16-23. nullopt for text that is none.
std::optional<uint32_t> ParseChord(std::string_view text);

// The table as the program reads it: every chord, then every item, as 32-bit little-endian
// values. Throws TSourceError at the first wrong line.
std::string CompileHotKeyTable(const TTextSource& source);

}  // namespace tessarin::rescompile
