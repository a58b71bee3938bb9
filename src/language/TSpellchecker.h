// TSpellchecker.h — one installed spellchecker: the language of its settings file (".kpl"), the
// lexicons it searches in order (fixed lexicons, user dictionaries, its in-memory lists) or the
// Hunspell dictionary it runs on, the caches of words already found correct, and its Zavuz Avev
// words. Created by the manager for each settings file; initialised on first need, opened when
// a check needs it.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "language/TSpellWordList.h"
#include "language/TSpellcheckLexicon.h"
#include "language/TZavuzAvevStore.h"

namespace tessarin {

class TSpellcheckManager;
class THunspellDictionary;

namespace SpellResult {
enum : int32_t { Correct = 0, ChangeAll = 1, Misspelled = 2 };
}  // namespace SpellResult

// The bits of the options' spelling switches read here.
namespace SpellingOption {
enum : uint16_t { IgnoreCapitalized = 1, IgnoreAllCaps = 2, IgnoreWithNumbers = 4, IgnoreMixedCase = 8, MatchCase = 32 };
}  // namespace SpellingOption

// Kinds of AddLexicon.
namespace LexiconKind {
enum : int32_t { Fixed = 0, Editable = 1, EditableCreated = 2 };
}  // namespace LexiconKind

// The place of the word checked in its paragraph; Par -1 is no place.
struct TSpellWordPlace {
  int32_t Par = -1;
  int32_t Offset = 0;
  int32_t Length = 0;
};

struct TLexiconEntry {
  std::filesystem::path Path;
  TSpellcheckLexicon* Lexicon = nullptr;  // borrowed from the manager's cache once loaded
};

class TSpellchecker {
public:
  // The state of one look-up (WordLookupContext.h).
  struct TLookup;

  static constexpr int32_t MaxSuggestions = 6;
  static constexpr int32_t MaxPhraseBlanks = 11;

  TSpellchecker(std::filesystem::path settingsPath, TSpellcheckManager& manager);
  ~TSpellchecker();
  TSpellchecker(const TSpellchecker&) = delete;
  TSpellchecker& operator=(const TSpellchecker&) = delete;

  // Reads the settings file; never throws: a failure leaves the spellchecker not initialised.
  bool Initialize();
  // Writes the settings file and the Zavuz Avev cache. Throws TFileError.
  void SaveSettings();
  void OpenLexicons();
  void ReloadLexicons();
  void CloseLexicons();
  // Drops the lexicons and settings without writing anything back (the spellchecker is being
  // uninstalled, or its files restored from a backup).
  void Abandon();

  void LoadLexicon(bool editable, int32_t index);
  void CloseLexicon(TSpellcheckLexicon* lexicon);
  std::filesystem::path MakeUserDictionaryName() const;
  void AddLexicon(const std::filesystem::path& path, int32_t kind);
  void RemoveLexicon(int32_t index, bool editable);

  // 0 correct, 1 a "Change All" entry applies (its replacement is the first suggestion), 2
  // misspelled. Suggestions, when a list is given, are the replacements to offer.
  int32_t CheckWord(std::string_view word, const TSpellWordPlace* place, bool useCache, std::vector<std::string>* suggestions,
                    int32_t language);
  // The word exactly as typed, as AutoCorrect asks before it changes the letter case of a word:
  // the switches that accept words by their letter case are off, the lexicons' case rule holds
  // and no cached verdict is used.
  bool AcceptsAsTyped(std::string_view word, int32_t language);
  // A word CheckWord found misspelled, tried again with the words around it in its paragraph
  // (multi-word entries) and, for English, as an optional ending "(s)". plain is the
  // paragraph's plain text.
  int32_t CheckDocWord(std::string_view plain, const TSpellWordPlace& place, int32_t language,
                       std::vector<std::string>* suggestions, std::string_view word);
  void LookupWord(std::string_view word, const TSpellWordPlace* place, int32_t& result, std::vector<std::string>* suggestions,
                  int32_t language);

  void IgnoreWord(std::string_view word);
  bool AddWord(std::string_view word, int32_t index);
  void EditLexicon(int32_t index);
  void NotePhraseLength(std::string_view entry);
  void ClearWordLists();
  void WaitForZavuzAvev() { FZavuzAvev.Wait(); }
  std::string GetDictionaryCase(std::string_view word);
  std::string WideToAnsi(std::u16string_view text) const;
  std::u16string AnsiToWide(std::string_view text) const;

  const std::filesystem::path& SettingsPath() const { return FSettingsPath; }
  std::filesystem::path CachePath() const;
  int32_t Language() const { return FLanguage; }
  bool Initialized() const { return FInitialized; }
  bool IsOpen() const { return FOpen; }
  bool SettingsChanged() const { return FSettingsChanged; }
  void SetSettingsChanged() { FSettingsChanged = true; }
  bool IsHunspell() const { return FHunspellEngine; }
  // While set, suggestions come from the spellchecker's own steps only, not from the Hunspell
  // engine's search, whose cost has no bound: the background check decides compounds with them
  // inside its time slices.
  void SetQuickSuggestions(bool quick) { FQuickSuggestions = quick; }
  bool IsUtf() const { return FUtf; }
  bool ZavuzAvevCollectsWords() const { return FZavuzAvevCollectsWords; }
  void SetZavuzAvevCollectsWords(bool collect) {
    if (collect == FZavuzAvevCollectsWords) return;
    FZavuzAvevCollectsWords = collect;
    FSettingsChanged = true;
  }
  int32_t LongestPhrase() const { return FLongestPhrase; }
  const std::vector<TLexiconEntry>& FixedLexicons() const { return FFixed; }
  const std::vector<TLexiconEntry>& EditableLexicons() const { return FEditable; }
  const std::vector<TSpellcheckLexicon*>& OpenLexiconList() const { return FOpenLexicons; }
  TSpellcheckLexicon& IgnoreAllLexicon() { return *FIgnoreAll; }
  TSpellcheckLexicon& ChangeAllLexicon() { return *FChangeAll; }
  int32_t CurrentUserDictionary() const { return FCurrentUserDictionary; }
  TZavuzAvevStore& ZavuzAvev() { return FZavuzAvev; }
  const TSpellWordList& SingularDeterminers() const { return FSingular; }
  const TSpellWordList& PluralDeterminers() const { return FPlural; }
  TSpellcheckManager& Manager() { return FManager; }
  // "Change All" in the spellcheck dialog: the word is replaced by replacement from now on.
  void AddChangeAll(const std::string& word, const std::string& replacement);

  // The case rule of lexicon entries: "house" accepts "House" and "HOUSE", "Paris" accepts
  // "PARIS" but not "paris", "NASA" and "iPod" only themselves.
  bool IsCaseCompatible(std::string_view word, std::string_view entry) const;
  bool WordFound(std::string_view word);  // one search without suggestions, for the word forms

private:
  void FillDeterminers();
  void FillExceptionLexicon();
  void CountZavuzAvevWord(const std::string& word);
  bool HunspellSpell(const std::string& word) const;
  std::vector<std::string> HunspellSuggest(const std::string& word) const;
  std::filesystem::path HunspellDicPath() const;
  // Lookup steps (WordLookup.cpp).
  bool AddSuggestion(TLookup& c, const std::string& word);
  bool FindWord(TLookup& c, const std::string& word);
  bool FindInLexicons(TLookup& c, const std::string& word);
  void FindHoleMatches(TLookup& c, const std::string& word);
  bool FindWordWithVariants(TLookup& c, const std::string& word);
  bool FindAccentVariants(TLookup& c, std::string& word, size_t from, int32_t remaining);
  void CountHunspellForm(const std::string& word);
  void RefreshAutocorrectMisspellings();
  void MakeSuggestions(TLookup& c);
  void OrderSuggestions(TLookup& c);
  bool TryCandidate(TLookup& c, const std::string& candidate);
  friend int32_t SuggestPrefixCompounds(TSpellchecker& checker, TLookup& c);
  friend class TWordFormsAccess;

  TSpellcheckManager& FManager;
  std::filesystem::path FSettingsPath;
  int32_t FLongestPhrase = 3;
  bool FUtf = true;
  bool FInitialized = false;
  bool FOpen = false;
  bool FSettingsChanged = false;
  int32_t FLanguage = 0;
  bool FHunspellEngine = false;
  bool FQuickSuggestions = false;
  std::unique_ptr<THunspellDictionary> FHunspell;
  std::vector<TLexiconEntry> FFixed;
  std::vector<TLexiconEntry> FEditable;
  std::vector<TSpellcheckLexicon*> FOpenLexicons;
  std::unique_ptr<TSpellcheckLexicon> FIgnoreAll;
  std::unique_ptr<TSpellcheckLexicon> FExceptions;
  std::unique_ptr<TSpellcheckLexicon> FAutocorrectMisspellings;
  std::vector<std::string> FAutocorrectReplacements;  // indexed by the misspellings' objects
  std::unique_ptr<TSpellcheckLexicon> FChangeAll;
  int32_t FCurrentUserDictionary = 0;
  std::unordered_set<std::string> FWordCache;
  std::array<bool, 256> FWordChars{};
  std::vector<uint8_t> FWordCharList;
  bool FZavuzAvevCollectsWords = true;
  TZavuzAvevStore FZavuzAvev;
  std::vector<std::string> FSplitExclusions;
  TSpellWordList FDictionaryCase;
  int32_t FChangeCountSeen = 0;
  TSpellWordList FSingular;
  TSpellWordList FPlural;
  bool FCaseRule = true;  // the case rule is applied; cleared by the lookups that ignore case
  bool FCollecting = false;
  int32_t FLastCheckedApostrophe = '\'';
};

// Only the capitals C, D, I, L, M, V and X, worth at most 2500: a Roman numeral, correct in any language.
bool IsRomanNumeralWord(std::string_view word);

}  // namespace tessarin
