/*
 * Applies hand edits to a spellchecker's collected words. A typed text that is new to the list
 * goes through the dictionary to settle its letter case, while a listed one gains a count. The
 * editor gets plain texts from CollectedWordTexts and hands them back to ReplaceCollectedWords,
 * which recovers the counts from the old list.
 */
#include "language/completion/ZavuzAvevWords.h"

#include "language/SpellText.h"
#include "language/TSpellWordList.h"
#include "language/TSpellchecker.h"

namespace tessarin {

bool HasFewerCapitals(const TSpellCase& letters, std::string_view a, std::string_view b) {
  return letters.CountUpper(a) < letters.CountUpper(b);
}

// If "PARIS" is typed and the lookup of "paris" offers "Paris" first, the result is "Paris". Only
// the first offered spelling is considered.
std::string ZavuzAvevFormOf(TSpellchecker& checker, const std::string& text) {
  const TSpellCase& letters = TSpellCase::ForLanguage(checker.Language());
  if (!letters.HasUpper(text)) return text;
  const std::string lower = letters.LowerCase(text);
  std::vector<std::string> spellings;
  int32_t result = SpellResult::Misspelled;
  checker.LookupWord(lower, nullptr, result, &spellings, checker.Language());
  if (!spellings.empty()) return letters.SameText(spellings.front(), lower) ? spellings.front() : text;
  return result == SpellResult::Misspelled ? lower : text;
}

bool AddToZavuzAvev(TSpellchecker& checker, std::string text) {
  const size_t start = text.find_first_not_of(' ');
  text.erase(0, start == std::string::npos ? text.size() : start);
  // The length is checked after the leading blanks are gone, so they don't count towards the
  // limit. A text of blanks only ends up empty and reports success with nothing changed.
  if (int32_t(text.size()) > MaxZavuzAvevTextLength) return false;
  if (text.empty()) return true;
  TSpellWordList& list = checker.ZavuzAvev().CollectedWords();
  const TSpellCase& letters = list.Letters();
  if (const int32_t at = list.Find(text); at >= 0) {
    TSpellWordEntry entry = list[at];
    ++entry.Object;
    if (HasFewerCapitals(letters, text, entry.Word)) entry.Word = text;
    // Taken out and put back: entries equal but for case stay in their sorted place.
    list.Delete(at);
    list.Add(entry.Word, entry.Object);
  } else {
    list.Add(ZavuzAvevFormOf(checker, text), 1);
  }
  checker.SetSettingsChanged();
  return true;
}

void ReplaceCollectedWords(TSpellWordList& list, const std::vector<std::string>& edited) {
  std::vector<TSpellWordEntry> kept;
  kept.reserve(edited.size());
  for (const std::string& word : edited) {
    if (word.empty()) continue;
    // The counts must be read here, while the old list still stands, because Clear below discards
    // them.
    const int32_t at = list.FindExact(word);
    kept.push_back({word, at >= 0 ? list[at].Object : 1});
  }
  list.Clear();
  for (TSpellWordEntry& entry : kept) list.Append(std::move(entry.Word), entry.Object);
  list.Sort();
}

std::vector<std::string> CollectedWordTexts(const TSpellWordList& list) {
  std::vector<std::string> texts;
  texts.reserve(size_t(list.Count()));
  for (const TSpellWordEntry& entry : list.Items()) texts.push_back(entry.Word);
  return texts;
}

}  // namespace tessarin
