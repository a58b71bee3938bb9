// CharClasses.h — the classes of the 8-bit codes of a paragraph's plain stream that the word,
// sentence, address and file-name queries test, and the character-type questions they ask of
// UTF-16 characters.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessarin {

// One byte per code, 1 for a member.
using TCharClass = std::array<uint8_t, 256>;

inline bool InClass(const TCharClass& charClass, uint8_t code) { return charClass[code] != 0; }

// Builds every table anew from its constant set, undoing any change made to the separator
// tables. A Spanish user (primary language 10) gets "¡" (161) and "¿" (191) as word separators.
// Until start-up calls it, the tables are those of a user of any other language.
void SetUpCharClasses(int32_t userLanguage);

// The two word-separator tables are shared and may be changed for the length of one look-up
// (the spell checker, file names and sentence ends do so); TWordSeparatorsGuard puts them back.
TCharClass& WordSeparators();
// The same without the blank (32).
TCharClass& WordSeparatorsNoBlank();

const TCharClass& BreakChars();         // 2-8: paragraph, section, cell and row ends, breaks
const TCharClass& SentenceEnds();       // ! . ?
const TCharClass& BlankChars();         // 2-9, 12, 19-21, 32
const TCharClass& QuoteChars();
const TCharClass& SpanishOpeners();     // ¡ ¿
const TCharClass& AddressChars();       // what an Internet address may hold
const TCharClass& AddressTrimChars();   // punctuation that does not end or begin an address
const TCharClass& FileNameSeparators();
const TCharClass& FileNameTrimChars();
const TCharClass& ListNumberFollowers();  // ) .

// The apostrophes 39, 96, 145 and 146 are word characters by default; French and Italian
// line breaking makes them separators for its word look-up.
void IncludeApostrophesInWords();
void ExcludeApostrophesFromWords();

// Saves both word-separator tables and restores them when it goes, also when an exception
// leaves the look-up that changed them.
class TWordSeparatorsGuard {
public:
  TWordSeparatorsGuard();
  TWordSeparatorsGuard(const TWordSeparatorsGuard&) = delete;
  TWordSeparatorsGuard& operator=(const TWordSeparatorsGuard&) = delete;
  ~TWordSeparatorsGuard();

private:
  TCharClass FSaved;
  TCharClass FSavedNoBlank;
};

// What the word queries ask of the system about UTF-16 characters, in the user's default
// locale. Installed by the platform layer; tests install a fake.
class IWideCharTypes {
public:
  virtual ~IWideCharTypes() = default;
  virtual bool IsAlphaNumeric(char16_t ch) const = 0;
  // One unit in, one unit out, so the result is as long as the text.
  virtual std::u16string UpperCase(std::u16string_view text) const = 0;
};

// Borrowed; nullptr uninstalls. Asking without one raises TNotAvailable.
void SetWideCharTypes(const IWideCharTypes* types);
const IWideCharTypes& WideCharTypes();

}  // namespace tessarin
