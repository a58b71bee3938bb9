// SpellText.h — the letter case, the order of words and the word tests of spell checking. Words
// are 8-bit text in the ANSI code page of their language; case and order come from tables made
// once per code page, so that a lexicon sorted by our generator is searched in the same order on
// every machine whatever its locale.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessarin {

// The letters of one code page: both cases of each letter and the order of words ignoring case.
class TSpellCase {
public:
  // The table of the language's ANSI code page (1252 for a language without one); made on first
  // use and kept for the run. Safe to call from any thread.
  static const TSpellCase& ForLanguage(int32_t language);
  static const TSpellCase& ForCodePage(int32_t codePage);

  int32_t CodePage() const { return FCodePage; }
  uint8_t Upper(uint8_t ch) const { return FUpper[ch]; }
  uint8_t Lower(uint8_t ch) const { return FLower[ch]; }
  bool IsUpper(uint8_t ch) const { return (FFlags[ch] & UpperFlag) != 0; }
  bool IsLower(uint8_t ch) const { return (FFlags[ch] & LowerFlag) != 0; }
  bool IsLetter(uint8_t ch) const { return (FFlags[ch] & (UpperFlag | LowerFlag | CaselessFlag)) != 0; }

  std::string UpperCase(std::string_view text) const;
  std::string LowerCase(std::string_view text) const;
  // The first letter upper-cased, the rest unchanged.
  std::string Capitalised(std::string_view text) const;

  // Ignoring letter case: negative, 0 or positive. The lexicon files are sorted by it.
  int32_t CompareText(std::string_view a, std::string_view b) const;
  // Ignoring case first, then small letters before capitals: a total order that keeps "Polish" and "polish"
  // apart while grouping them.
  int32_t CompareTextThenExact(std::string_view a, std::string_view b) const;
  bool SameText(std::string_view a, std::string_view b) const { return a.size() == b.size() && CompareText(a, b) == 0; }

  bool HasUpper(std::string_view text) const;
  bool HasLower(std::string_view text) const;
  int32_t CountUpper(std::string_view text) const;
  // Some part (parts are separated by blank, "'" and "-") has both capitals and small letters and
  // begins with a small letter or has more than one capital.
  bool HasMixedCase(std::string_view text) const;
  // Some part begins with a capital followed only by small letters.
  bool IsCapitalised(std::string_view text) const;

private:
  explicit TSpellCase(int32_t codePage);
  enum : uint8_t { UpperFlag = 1, LowerFlag = 2, CaselessFlag = 4 };
  int32_t FCodePage;
  std::array<uint8_t, 256> FUpper{};
  std::array<uint8_t, 256> FLower{};
  std::array<uint8_t, 256> FFlags{};
};

// The primary language of a language id (its low 10 bits).
constexpr int32_t PrimaryLanguage(int32_t language) { return language & 0x3FF; }
constexpr int32_t LangEnglish = 9, LangFrench = 12, LangGerman = 7, LangItalian = 16, LangDutch = 19,
                  LangNorwegian = 20, LangCroatianSerbian = 26, LangTurkish = 31, LangLatvian = 38,
                  LangLithuanian = 39, LangLatin = 118;

// French and Italian words take elided articles.
bool IsElisionLanguage(int32_t language);
// 0x27, 0x60, 0x91, 0x92, and 0xB4 where the language's code page has the acute accent there.
bool IsApostropheChar(uint8_t ch, int32_t language);
// Typographic double quotes become 0x22 and every apostrophe 0x27.
std::string NormalizeQuoteChars(std::string_view word, int32_t language);
// The ligatures 0x8C, 0x9C, 0xC6 and 0xE6 of code page 1252 written out as two letters ("OE" or
// "Oe" after the case of the next letter).
std::string ExpandLigatures(std::string_view word);
// The form a word is looked up in: CR as "-", apostrophes as 0x27; with strip, for English and
// Dutch, a final apostrophe or the first contraction ending ("'", "'d", "'ll", "'re", "'s", "'ve";
// Dutch only "'s") is removed; for English and French ligatures are written out.
std::string NormalizeWordForSpellcheck(std::string_view word, int32_t language, bool strip);
// The endings that English (and, only "'s", Dutch) words may carry after an apostrophe.
bool HasApostropheEndings(int32_t language);
// The first ending of the language's list that is shorter than the word and ends it; empty when
// none does.
std::string_view FindApostropheEnding(std::string_view word, int32_t language);

// The bytes that may form words of the language, by its code page.
std::array<bool, 256> WordCharacterSet(int32_t language);

}  // namespace tessarin
