/*
 * Turns the letters of an ANSI code page into byte tables of case and letter kind, and builds the
 * comparison and capital tests of words on them. A table is made under a lock at the first request
 * for its page and only read afterwards. The free functions work on the same 8-bit text: they
 * unify apostrophes, write out ligatures and strip endings to reach the form a word is looked up
 * in, choosing their rules by language id or code page.
 */
#include "language/SpellText.h"

#include <map>
#include <memory>
#include <mutex>

#include "foundation/CodePages.h"
#include "platform/ICodePageConverter.h"

namespace tessarin {

namespace {

// Simple lower case of the letters the single-byte Windows code pages hold (Latin, Greek,
// Cyrillic); every other character maps to itself.
char16_t LowerOf(char16_t c) {
  if (c >= u'A' && c <= u'Z') return char16_t(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return char16_t(c + 32);
  // Here a capital is even and its small letter is the next odd number. 0x130, 0x131 and 0x138 do
  // not pair that way and are left out.
  if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
    return (c & 1) == 0 ? char16_t(c + 1) : c;
  }
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) == 1 ? char16_t(c + 1) : c;
  if (c == 0x178) return 0xFF;
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return char16_t(c + 37);
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return char16_t(c + 63);
  if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB)) return char16_t(c + 32);
  if (c >= 0x400 && c <= 0x40F) return char16_t(c + 80);
  if (c >= 0x410 && c <= 0x42F) return char16_t(c + 32);
  if (c == 0x490) return 0x491;
  return c;
}

// Small letters that have no capital of one character in these pages.
bool IsCaselessSmall(char16_t c) { return c == 0xDF || c == 0x138 || c == 0x149 || c == 0x3C2 || c == 0x390 || c == 0x3B0; }

bool IsLetterChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == 0xAA || c == 0xBA ||
         (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x386 && c <= 0x3FF) ||
         (c >= 0x400 && c <= 0x4FF);
}

}  // namespace

// Bytes below 0x80 stand for themselves. In a page the converter does not support, or where a
// higher byte does not give exactly one UTF-16 unit, the byte value itself serves as the
// character.
TSpellCase::TSpellCase(int32_t codePage) : FCodePage(codePage) {
  ICodePageConverter& converter = CodePageConverter();
  const bool known = codePage > 0 && converter.IsSupported(codePage);
  std::array<char16_t, 256> wide{};
  for (int32_t b = 0; b < 256; ++b) {
    wide[size_t(b)] = char16_t(b);
    if (known && b >= 0x80) {
      const char byte = char(b);
      const std::u16string w = converter.ToWide(std::string_view(&byte, 1), codePage);
      if (w.size() == 1) wide[size_t(b)] = w[0];
    }
  }
  std::map<char16_t, uint8_t> byteOf;
  // Running downwards lets the lowest byte win when two bytes stand for the same character.
  for (int32_t b = 255; b >= 0; --b) byteOf[wide[size_t(b)]] = uint8_t(b);
  for (int32_t b = 0; b < 256; ++b) {
    FUpper[size_t(b)] = FLower[size_t(b)] = uint8_t(b);
  }
  // A pair is linked only if both letters are in the page. In 1252 byte 0x8A is U+0160, whose
  // small letter U+0161 is byte 0x9A, so the two bytes point at each other; otherwise the capital
  // keeps mapping to itself.
  for (int32_t b = 32; b < 256; ++b) {
    const char16_t c = wide[size_t(b)];
    const char16_t lower = LowerOf(c);
    if (lower != c) {
      const auto found = byteOf.find(lower);
      if (found != byteOf.end()) {
        FLower[size_t(b)] = found->second;
        FUpper[found->second] = uint8_t(b);
        FFlags[size_t(b)] |= UpperFlag;
        FFlags[found->second] |= LowerFlag;
      }
    }
  }
  // Must follow the pairing: a letter still without a flag has no partner in the page and becomes
  // caseless. Letters such as the sharp s count as small, so a capitalised word holding one still
  // passes IsCapitalised.
  for (int32_t b = 32; b < 256; ++b) {
    const char16_t c = wide[size_t(b)];
    if (IsCaselessSmall(c)) FFlags[size_t(b)] |= LowerFlag;
    if (FFlags[size_t(b)] == 0 && IsLetterChar(c)) FFlags[size_t(b)] |= CaselessFlag;
  }
}

const TSpellCase& TSpellCase::ForCodePage(int32_t codePage) {
  // Never destroyed: the completion store decodes its cache on a thread of its own, which may
  // still be reading these tables while the program's statics are destroyed at exit.
  static auto* const mutex = new std::mutex;
  static auto* const tables = new std::map<int32_t, std::unique_ptr<TSpellCase>>;
  // The lock also covers the building of a table. The reference outlives it because each table
  // sits behind its own pointer and no entry is removed.
  const std::lock_guard lock(*mutex);
  auto& slot = (*tables)[codePage];
  if (!slot) slot.reset(new TSpellCase(codePage));
  return *slot;
}

const TSpellCase& TSpellCase::ForLanguage(int32_t language) {
  int32_t codePage = language == 0 ? 1252 : GetLocaleCodePage(PrimaryLanguage(language) == LangLatin ? 1033 : language);
  if (codePage <= 0) codePage = 1252;
  return ForCodePage(codePage);
}

std::string TSpellCase::UpperCase(std::string_view text) const {
  std::string result(text);
  for (char& ch : result) ch = char(FUpper[uint8_t(ch)]);
  return result;
}

std::string TSpellCase::LowerCase(std::string_view text) const {
  std::string result(text);
  for (char& ch : result) ch = char(FLower[uint8_t(ch)]);
  return result;
}

std::string TSpellCase::Capitalised(std::string_view text) const {
  std::string result(text);
  if (!result.empty()) result[0] = char(FUpper[uint8_t(result[0])]);
  return result;
}

// Orders words by the bytes of their small letters, a shorter word before a longer one it begins.
// Folding to small letters also fixes where signs fall: "_" (95) sorts before "a" (97), though it
// lies above "Z" (90).
int32_t TSpellCase::CompareText(std::string_view a, std::string_view b) const {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const uint8_t x = FLower[uint8_t(a[i])], y = FLower[uint8_t(b[i])];
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// The exact comparison is called on b to reverse the byte order: for "apple" and "Apple" it finds
// 65 below 97, is negative, and so puts "apple" first.
int32_t TSpellCase::CompareTextThenExact(std::string_view a, std::string_view b) const {
  const int32_t result = CompareText(a, b);
  if (result != 0) return result;
  // Among words equal but for case, small letters first ("apple" before "Apple").
  const int32_t exact = b.compare(a);
  return exact < 0 ? -1 : exact > 0 ? 1 : 0;
}

bool TSpellCase::HasUpper(std::string_view text) const {
  for (const char ch : text) {
    if (IsUpper(uint8_t(ch))) return true;
  }
  return false;
}

bool TSpellCase::HasLower(std::string_view text) const {
  for (const char ch : text) {
    if (IsLower(uint8_t(ch))) return true;
  }
  return false;
}

int32_t TSpellCase::CountUpper(std::string_view text) const {
  int32_t count = 0;
  for (const char ch : text) count += IsUpper(uint8_t(ch)) ? 1 : 0;
  return count;
}

namespace {

bool IsPartSeparator(char ch) { return ch == ' ' || ch == '\'' || ch == '-'; }

// Empty parts, as between the signs of "a'-b", are skipped, so a test may read the first byte of
// its part unchecked.
template <typename F>
bool AnyPart(std::string_view text, F test) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = start;
    while (end < text.size() && !IsPartSeparator(text[end])) ++end;
    if (end > start && test(text.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

// "eMail" passes by its small first letter and "USAs" by its three capitals. "Smith-Jones" fails
// because each part has just one capital, in front.
bool TSpellCase::HasMixedCase(std::string_view text) const {
  return AnyPart(text, [this](std::string_view part) {
    const int32_t capitals = CountUpper(part);
    if (capitals == 0 || !HasLower(part)) return false;
    return IsLower(uint8_t(part[0])) || capitals > 1;
  });
}

bool TSpellCase::IsCapitalised(std::string_view text) const {
  return AnyPart(text, [this](std::string_view part) {
    if (!IsUpper(uint8_t(part[0])) || part.size() < 2) return false;
    for (size_t i = 1; i < part.size(); ++i) {
      if (!IsLower(uint8_t(part[i]))) return false;
    }
    return true;
  });
}

bool IsElisionLanguage(int32_t language) {
  const int32_t primary = PrimaryLanguage(language);
  return primary == LangFrench || primary == LangItalian;
}

bool IsApostropheChar(uint8_t ch, int32_t language) {
  if (ch == 0x27 || ch == 0x60 || ch == 0x91 || ch == 0x92) return true;
  // 0xB4 depends on the page: it is the acute accent in 1252 but the Cyrillic letter U+0491 in
  // 1251, where taking it for an apostrophe would break words apart.
  if (ch != 0xB4) return false;
  int32_t codePage = GetLocaleCodePage(language);
  if (codePage <= 0) codePage = 1252;
  const char byte = char(ch);
  const std::u16string wide = AnsiToWide(std::string_view(&byte, 1), codePage);
  return wide.size() == 1 && wide[0] == 0xB4;
}

std::string NormalizeQuoteChars(std::string_view word, int32_t language) {
  std::string result(word);
  for (char& ch : result) {
    const auto c = uint8_t(ch);
    if (c == 0x84 || c == 0x93 || c == 0x94 || c == 0xAB || c == 0xBB) {
      ch = 0x22;
    } else if (IsApostropheChar(c, language)) {
      ch = 0x27;
    }
  }
  return result;
}

std::string ExpandLigatures(std::string_view word) {
  std::string result;
  result.reserve(word.size() + 4);
  for (size_t i = 0; i < word.size(); ++i) {
    const auto c = uint8_t(word[i]);
    // A capital ligature at the end of the word has no next letter to follow and becomes two
    // capitals.
    const bool nextSmall = i + 1 < word.size() && TSpellCase::ForCodePage(1252).IsLower(uint8_t(word[i + 1]));
    switch (c) {
      case 0x8C: result += nextSmall ? "Oe" : "OE"; break;
      case 0x9C: result += "oe"; break;
      case 0xC6: result += nextSmall ? "Ae" : "AE"; break;
      case 0xE6: result += "ae"; break;
      default: result += char(c);
    }
  }
  return result;
}

bool HasApostropheEndings(int32_t language) {
  const int32_t primary = PrimaryLanguage(language);
  return primary == LangEnglish || primary == LangDutch;
}

std::string_view FindApostropheEnding(std::string_view word, int32_t language) {
  static constexpr std::string_view english[] = {"'", "'d", "'ll", "'re", "'s", "'ve"};
  static constexpr std::string_view dutch[] = {"'s"};
  const TSpellCase& letters = TSpellCase::ForLanguage(language);
  const bool isDutch = PrimaryLanguage(language) == LangDutch;
  const std::string_view* begin = isDutch ? std::begin(dutch) : std::begin(english);
  const std::string_view* end = isDutch ? std::end(dutch) : std::end(english);
  for (const std::string_view* ending = begin; ending != end; ++ending) {
    // The strict size test keeps an ending from being the whole word. Case is ignored, so "IT'S"
    // yields "'s"; the view returned points into the static list, not into the word.
    if (ending->size() < word.size() && letters.SameText(word.substr(word.size() - ending->size()), *ending)) {
      return *ending;
    }
  }
  return {};
}

// Apostrophes are unified before stripping because the endings are listed with 0x27. With strip,
// "dog's" loses two bytes and becomes "dog", while words of one or two bytes are left alone.
std::string NormalizeWordForSpellcheck(std::string_view word, int32_t language, bool strip) {
  std::string result(word);
  for (char& ch : result) {
    if (ch == '\r') {
      ch = '-';
    } else if (IsApostropheChar(uint8_t(ch), language)) {
      ch = '\'';
    }
  }
  const int32_t primary = PrimaryLanguage(language);
  if (strip && HasApostropheEndings(language) && result.size() > 2) {
    // A closing apostrophe goes in Dutch too, although the Dutch list holds only "'s".
    if (result.back() == '\'') {
      result.pop_back();
    } else {
      const std::string_view ending = FindApostropheEnding(result, language);
      result.resize(result.size() - ending.size());
    }
  }
  if (primary == LangEnglish || primary == LangFrench) result = ExpandLigatures(result);
  return result;
}

std::array<bool, 256> WordCharacterSet(int32_t language) {
  std::array<bool, 256> set{};
  auto range = [&set](int32_t first, int32_t last) {
    for (int32_t b = first; b <= last; ++b) set[size_t(b)] = true;
  };
  set[' '] = set['\''] = set['-'] = set['.'] = set['_'] = true;
  range('0', '9');
  range('A', 'Z');
  range('a', 'z');
  // The ranges step round 215 and 247, the multiplication and division signs of these three pages.
  // In any other page, or for a language without one, the whole upper half is admitted.
  const int32_t codePage = GetLocaleCodePage(language);
  if (codePage == 1250 || codePage == 1257) {
    range(192, 222);
    range(224, 246);
    range(248, 254);
  } else if (codePage == 1252) {
    range(192, 221);
    range(224, 246);
    range(248, 253);
    set[255] = true;
    if (PrimaryLanguage(language) == LangGerman) set[223] = true;
  } else {
    range(128, 255);
  }
  return set;
}

}  // namespace tessarin
