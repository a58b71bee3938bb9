/*
 * Compiles the hot-key table from text into bytes. CompileHotKeyTable takes the lines TTextSource
 * kept, splits each at its first blank into item number and chord, and hands the chord to
 * ParseChord, which strips the modifiers and looks up one or two keys through ParseKey. Chords and
 * items grow in two parallel strings, joined only at the end; a wrong line leaves by exception, so
 * no partial table is returned.
 */
#include "HotKeyText.h"

#include <array>
#include <cctype>
#include <map>
#include <utility>

namespace tessarin::rescompile {

namespace {

constexpr uint32_t ShiftBit = 1;
constexpr uint32_t AltBit = 2;
constexpr uint32_t CtrlBit = 4;

// The key codes of the stored chords, by the names the table uses.
const std::map<std::string, uint8_t, std::less<>>& NamedKeys() {
  // Built on the first call and kept; std::less<> lets ParseKey search with a string_view without
  // making a string.
  static const std::map<std::string, uint8_t, std::less<>> keys = [] {
    std::map<std::string, uint8_t, std::less<>> map = {
        {"BkSp", 0x08},     {"Tab", 0x09},      {"Clear", 0x0C},    {"Enter", 0x0D},    {"Pause", 0x13},
        {"Esc", 0x1B},      {"Space", 0x20},    {"PgUp", 0x21},     {"PgDn", 0x22},     {"End", 0x23},
        {"Home", 0x24},     {"Left", 0x25},     {"Up", 0x26},       {"Right", 0x27},    {"Down", 0x28},
        {"Ins", 0x2D},      {"Del", 0x2E},      {"Num *", 0x6A},    {"Num +", 0x6B},    {"Num -", 0x6D},
        {"Num /", 0x6F},    {"Oem1", 0xBA},     {"OemPlus", 0xBB},  {"OemComma", 0xBC}, {"OemMinus", 0xBD},
        {"OemPeriod", 0xBE}, {"Oem2", 0xBF},    {"Oem3", 0xC0},     {"Oem4", 0xDB},     {"Oem5", 0xDC},
        {"Oem6", 0xDD},     {"Oem7", 0xDE}};
    for (char c = 'A'; c <= 'Z'; ++c) map[std::string(1, c)] = uint8_t(c);
    for (char c = '0'; c <= '9'; ++c) {
      map[std::string(1, c)] = uint8_t(c);
      // "Num 7" gives 0x67, while a plain "7" gives 0x37.
      map["Num " + std::string(1, c)] = uint8_t(0x60 + (c - '0'));
    }
    // F1 gives 0x70 and F24 gives 0x87.
    for (int f = 1; f <= 24; ++f) map["F" + std::to_string(f)] = uint8_t(0x6F + f);
    return map;
  }();
  return keys;
}

std::optional<uint8_t> ParseKey(std::string_view text) {
  const auto& keys = NamedKeys();
  if (auto it = keys.find(text); it != keys.end()) return it->second;
  if (text.size() == 4 && text[0] == '0' && text[1] == 'x' && std::isxdigit(uint8_t(text[2])) && std::isxdigit(uint8_t(text[3]))) {
    const auto code = uint8_t(std::stoi(std::string(text.substr(2)), nullptr, 16));
    // Zero is refused because a zero second-key byte in a chord means there is no second stroke.
    if (code != 0) return code;
  }
  return std::nullopt;
}

}  // namespace

std::optional<uint32_t> ParseChord(std::string_view text) {
  constexpr std::array<std::pair<std::string_view, uint32_t>, 3> modifiers = {
      {{"Ctrl+", CtrlBit}, {"Shift+", ShiftBit}, {"Alt+", AltBit}}};
  uint32_t chord = 0;
  // Passes repeat until one finds no prefix, so modifiers may come in any order: "Shift+Ctrl+S"
  // loses Shift in the first pass and Ctrl in the second. A repeated modifier stays in the text
  // and then fails as a key name.
  for (bool found = true; found;) {
    found = false;
    for (const auto& [prefix, bit] : modifiers) {
      // "Num +" and a bare "+" key name are keys, not modifiers.
      if (text.starts_with(prefix) && text.size() > prefix.size() && !(chord & bit)) {
        chord |= bit;
        text.remove_prefix(prefix.size());
        found = true;
      }
    }
  }
  std::string_view second;
  if (const size_t comma = text.find(", "); comma != std::string_view::npos) {
    second = text.substr(comma + 2);
    text = text.substr(0, comma);
    if (second.empty()) return std::nullopt;
  }
  const std::optional<uint8_t> key = ParseKey(text);
  if (!key) return std::nullopt;
  chord |= uint32_t(*key) << 8;
  if (!second.empty()) {
    const std::optional<uint8_t> secondKey = ParseKey(second);
    if (!secondKey) return std::nullopt;
    // "Ctrl+K, Y" gives 4 | 0x4B00 | 0x590000 = 0x594B04. The second stroke goes straight to
    // ParseKey, so it cannot carry modifiers.
    chord |= uint32_t(*secondKey) << 16;
  }
  return chord;
}

std::string CompileHotKeyTable(const TTextSource& source) {
  std::string chords;
  std::string items;
  std::map<uint32_t, int32_t> seen;  // chord -> line that gave it
  int32_t lastItem = 0;
  for (const TSourceLine& line : source.Lines()) {
    const std::string_view text = TrimBlanks(line.Text);
    const size_t blank = text.find_first_of(" \t");
    if (blank == std::string_view::npos) source.Fail(line, "expected an item number and a chord");
    const std::optional<int32_t> item = ParseInt32(text.substr(0, blank));
    if (!item || *item < 0) source.Fail(line, "the item number is not a whole number from 0 up");
    // Equal numbers pass, so one command can have several chords.
    if (*item < lastItem) source.Fail(line, "items must ascend: " + std::to_string(*item) + " comes after " + std::to_string(lastItem));
    const std::optional<uint32_t> chord = ParseChord(TrimBlanks(text.substr(blank)));
    if (!chord) source.Fail(line, "\"" + std::string(TrimBlanks(text.substr(blank))) + "\" is not a chord");
    if (auto [it, added] = seen.emplace(*chord, line.Number); !added) {
      source.Fail(line, "the chord is assigned on line " + std::to_string(it->second) + " already");
    }
    lastItem = *item;
    AppendLittleEndian(chords, *chord);
    AppendLittleEndian(items, uint32_t(*item));
  }
  // Both strings hold four bytes per line, so the nth chord belongs to the nth item.
  return chords + items;
}

}  // namespace tessarin::rescompile
