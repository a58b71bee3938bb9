// CharTables.h — the 256-entry tables of 8-bit codes (code page 1252, with the program's special
// codes 2..21) that line breaking, AutoCorrect, spelling and the readers test, besides the word,
// sentence and file-name classes of CharClasses.h, and the mapping of Unicode characters to the
// special codes. Built once at start-up, before any document is read.
#pragma once
#include <array>
#include <cstdint>

namespace tessarin {

using TCharTable = std::array<uint8_t, 256>;

// Builds every table anew; a Spanish user (primary language 10) gets "¡" (161) and "¿" (191) as
// AutoCorrect left separators. Until the start-up calls it, the tables are those of any other
// language.
void BuildCharTables(int32_t userLanguage);

// 1 for a member.
const TCharTable& BreakOpportunityChars();  // where a line may break: tab, breaks, blanks, "-"
const TCharTable& DigitChars();             // '0'..'9'
const TCharTable& SpellingControlChars();   // 2..5, 10, 11, 16, 17
const TCharTable& AsciiPunctuationChars();  // 32..64, 91..96, 123..127 and the typographic quotes

// The separators around an AutoCorrect entry.
struct TAutoCorrectSeparators {
  const TCharTable& Left;
  const TCharTable& Right;
};
// The defaults of a language's AutoCorrect options: the French sets (no separator before "!",
// "?", ":" and the closing guillemet, which French sets off with a blank) for a French language
// (primary language 12), unless the system locale is French Canadian (0x0C0C).
TAutoCorrectSeparators DefaultAutoCorrectSeparators(int32_t language, int32_t systemLocale);

// 'A'..'Z' to 'a'..'z', every other code to itself.
const TCharTable& LowerCaseChars();

// The special code of a character that the plain stream stores as one: 9 tab, 15 en dash, 14 em
// dash, 12 no-break space, 13 non-breaking hyphen, 19 en space, 20 em space, 21 quarter-em
// space; 255 for every other character.
uint8_t SpecialCharKind(uint16_t ch);
inline constexpr uint8_t NoSpecialChar = 255;

}  // namespace tessarin
