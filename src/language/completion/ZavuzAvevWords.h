// ZavuzAvevWords.h — the typed words and phrases of Zavuz Avev as the user edits them: a text
// added by hand (it takes the spelling the dictionary gives it, or keeps its own), and the list
// written back from the editor with the counts of the entries it kept.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

class TSpellCase;
class TSpellchecker;
class TSpellWordList;

// The longest text that may be added by hand; longer ones are refused whole.
constexpr int32_t MaxZavuzAvevTextLength = 63;

// True when a has fewer capital letters than b.
bool HasFewerCapitals(const TSpellCase& letters, std::string_view a, std::string_view b);

// The form a text (in the spellchecker's encoding) is kept in: a text without capitals as it is;
// else the typed text when the dictionary knows its lower-case form or spells it differently,
// the dictionary's own spelling when that differs from the lower-case form only in case, and the
// lower-case form when the dictionary knows nothing like it.
std::string ZavuzAvevFormOf(TSpellchecker& checker, const std::string& text);

// Adds a text to the collected words, or counts it once more when the list holds it (ignoring
// case); the kept entry takes the new text when that has fewer capitals. Leading blanks are
// dropped; an empty text is left out. False for a text longer than MaxZavuzAvevTextLength.
bool AddToZavuzAvev(TSpellchecker& checker, std::string text);

// The list after the editor's OK: entries the editor kept keep their counts, new ones count once.
void ReplaceCollectedWords(TSpellWordList& list, const std::vector<std::string>& edited);
std::vector<std::string> CollectedWordTexts(const TSpellWordList& list);

}  // namespace tessarin
