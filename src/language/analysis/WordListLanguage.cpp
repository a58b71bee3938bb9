/*
 * Answers the language questions of the word lists by passing them to the program's character
 * classes, spellcheckers and spelling hooks. Where a spellchecker or hook is not available, the
 * methods fall back to accepting the word or returning it as it came.
 */
#include "language/analysis/WordListLanguage.h"

#include "document/editing/SpellHooks.h"
#include "document/layout/CharClasses.h"
#include "document/layout/WordBoundaries.h"
#include "foundation/OverusedWords.h"
#include "language/SpellText.h"
#include "language/TSpellcheckManager.h"
#include "language/TSpellchecker.h"

namespace tessarin {

namespace {

// Initializes the checker on first need; null when there is no manager, no checker or the
// initialization fails.
TSpellchecker* SpellcheckerOf(int32_t language) {
  if (!SpellcheckManagerExists()) return nullptr;
  TSpellchecker* checker = GetSpellcheckManager().GetSpellchecker(uint32_t(language), true);
  return checker && (checker->Initialized() || checker->Initialize()) ? checker : nullptr;
}

}  // namespace

bool TProgramWordListLanguage::IsWordSeparator(uint8_t ch) { return InClass(WordSeparators(), ch); }

bool TProgramWordListLanguage::IsApostropheChar(uint8_t ch, int32_t language) {
  // The qualification is needed: the bare name would find this method and call itself without end.
  return tessarin::IsApostropheChar(ch, language);
}

bool TProgramWordListLanguage::IsElisionLanguage(int32_t language) { return tessarin::IsElisionLanguage(language); }

bool TProgramWordListLanguage::HasSpellchecker(int32_t language) { return SpellcheckerOf(language) != nullptr; }

// Without a usable checker every word is accepted, so HasSpellchecker is the way to tell a real
// answer apart.
bool TProgramWordListLanguage::SpellcheckerAccepts(int32_t language, const std::string& word) {
  TSpellchecker* checker = SpellcheckerOf(language);
  return !checker || checker->WordFound(word);
}

std::string TProgramWordListLanguage::NormalizeWordForSpellcheck(int32_t language, const std::string& word) {
  return tessarin::NormalizeWordForSpellcheck(word, language, true);
}

// A whole number ("1,000" included) or a number followed by other characters ("12th").
bool TProgramWordListLanguage::IsNumberWithSuffix(const std::string& word) {
  // Looks at the first character only, so "-5" is not a number here.
  return !word.empty() && word[0] >= '0' && word[0] <= '9';
}

std::string TProgramWordListLanguage::GetWordInDictionaryCase(int32_t language, const std::string& word) {
  std::string cased;
  if (ISpellcheckHooks* hooks = SpellcheckHooks(); hooks && !word.empty() && hooks->DictionaryCase(language, word, cased))
    return cased;
  return word;
}

bool TProgramWordListLanguage::IsAddressOrFileNameAt(TDoc& doc, int32_t par, int32_t offset) {
  const TSpellRange found = GetUrlOrFileNameAt(doc, TDocPos{par, offset, 0, 0});
  // True only at the first character of the address or name; an offset further inside gives false.
  return found.Length > 0 && found.Pos.Par == par && found.Pos.Offset == offset;
}

int32_t TProgramWordListLanguage::CompareIgnoringCase(const std::string& a, const std::string& b) {
  return CompareWordsIgnoringCase(a, b);
}

}  // namespace tessarin
