// TSpellcheckManager.h — the one owner of every installed spellchecker: it lists the settings
// files of the spellcheck folder, picks the spellchecker of a language by the fallback rules,
// shares loaded lexicons between spellcheckers, and keeps the change counter that makes every
// cached spellcheck result stale when lexicons or options change.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/OptionsServices.h"
#include "language/TSpellchecker.h"

namespace tessarin {

class IAutocorrectLanguages;
class ISpellcheckHost;

namespace SpellManagerFlag {
enum : uint8_t { ChangeAllAtCaret = 0x01, Hole = 0x02, AsYouTypeHeld = 0x04, LigaturesExpanded = 0x08 };
}  // namespace SpellManagerFlag

class TSpellcheckManager final : public ISpellcheckManager {
public:
  // spellcheckFolder holds the settings files and lexicons; systemDictionaries is where the
  // distribution keeps Hunspell dictionaries, searched for a dictionary the spellcheck folder
  // does not hold.
  TSpellcheckManager(std::filesystem::path spellcheckFolder, std::filesystem::path systemDictionaries);
  ~TSpellcheckManager() override;
  TSpellcheckManager(const TSpellcheckManager&) = delete;
  TSpellcheckManager& operator=(const TSpellcheckManager&) = delete;

  // Creates a spellchecker for every "*.kpl" file below the spellcheck folder that names a
  // language; unreadable files and files without a language are skipped.
  void LoadSpellcheckers();
  // Frees every spellchecker; with saveChanges their changed settings and dictionaries are
  // written first.
  void FreeSpellcheckers(bool saveChanges);
  bool IsLanguageSupported(uint32_t language);
  // nullptr when no spellchecker serves the language after the fallbacks. With open, the
  // spellchecker is opened, and one that cannot be initialised or opened is dropped with a
  // message and its settings file renamed so that it is not loaded again.
  TSpellchecker* GetSpellchecker(uint32_t language, bool open);
  void InvalidateResults();
  void ReloadAll() override;
  // Removes a spellchecker from the list without writing its files (uninstall, restore).
  std::unique_ptr<TSpellchecker> Release(TSpellchecker* checker);

  int32_t ChangeCount() const { return FChangeCount; }
  uint8_t& Flags() { return FFlags; }
  const std::vector<std::unique_ptr<TSpellchecker>>& Spellcheckers() const { return FSpellcheckers; }
  TSpellchecker* ForcedSpellchecker() const { return FForced; }
  void SetForcedSpellchecker(TSpellchecker* checker) { FForced = checker; }
  const std::filesystem::path& SpellcheckFolder() const { return FFolder; }
  const std::filesystem::path& SystemDictionaryFolder() const { return FSystemDictionaries; }
  // Where the priority word lists are ("PRIORITYWORDS_" + primary language + ".txt").
  std::filesystem::path WordListFolder() const { return FWordListFolder; }
  void SetWordListFolder(std::filesystem::path folder) { FWordListFolder = std::move(folder); }
  std::vector<std::string>& SharedSuggestions() { return FSharedSuggestions; }
  // The languages met without a spellchecker that one could be installed for.
  const std::vector<uint32_t>& MissingLanguages() const { return FMissingLanguages; }

  // Loaded lexicons by full path, shared by the spellcheckers that name the same file.
  TSpellcheckLexicon* FindLoadedLexicon(const std::filesystem::path& path) const;
  TSpellcheckLexicon* AddLoadedLexicon(std::unique_ptr<TSpellcheckLexicon> lexicon);
  void FreeLoadedLexicon(TSpellcheckLexicon* lexicon);

  // Borrowed services; nullptr when the subsystem is not there.
  void SetAutocorrect(IAutocorrectLanguages* autocorrect) { FAutocorrect = autocorrect; }
  IAutocorrectLanguages* Autocorrect() const { return FAutocorrect; }
  void SetHost(ISpellcheckHost* host) { FHost = host; }
  ISpellcheckHost* Host() const { return FHost; }

  // The options' spelling switches, as a TSpellingOptionsOverride alters them.
  static uint16_t SpellingOptions();

private:
  TSpellchecker* FindExact(uint32_t language, bool open, bool& dropped);
  bool Prepare(TSpellchecker* checker, bool open);
  void Drop(TSpellchecker* checker);
  void NoteMissing(uint32_t language);

  int32_t FChangeCount = 1;
  std::vector<std::unique_ptr<TSpellchecker>> FSpellcheckers;
  TSpellchecker* FForced = nullptr;
  std::map<std::string, std::unique_ptr<TSpellcheckLexicon>> FLoaded;
  uint8_t FFlags = 0;
  std::filesystem::path FFolder;
  std::filesystem::path FSystemDictionaries;
  std::filesystem::path FWordListFolder;
  std::vector<std::string> FSharedSuggestions;
  std::vector<uint32_t> FMissingLanguages;
  IAutocorrectLanguages* FAutocorrect = nullptr;
  ISpellcheckHost* FHost = nullptr;
};

// While it lives, the spelling switches read with the given bits cleared and set, whatever the
// user chose: a check that must judge a word as typed does not depend on them.
class TSpellingOptionsOverride {
public:
  TSpellingOptionsOverride(uint16_t cleared, uint16_t set);
  ~TSpellingOptionsOverride();
  TSpellingOptionsOverride(const TSpellingOptionsOverride&) = delete;
  TSpellingOptionsOverride& operator=(const TSpellingOptionsOverride&) = delete;

private:
  uint16_t FCleared;
  uint16_t FSet;
};

// The download table's entry for the language (by primary language; Norwegian by the whole id),
// or -1; the package of the distribution that brings its dictionary is named by
// SpellcheckerPackage, which takes the whole id too: a sublanguage may have a package of its own.
int32_t DownloadLanguageIndex(uint32_t language);
std::string SpellcheckerPackage(int32_t downloadIndex, uint32_t language);

// The program's manager, made on first use over the user's spellcheck folder; the program
// installs its services. FreeSpellcheckUnit frees it at the end.
TSpellcheckManager& GetSpellcheckManager();
bool SpellcheckManagerExists();
// The AutoCorrect sets the program's manager reads, now and when it is made later; borrowed,
// nullptr unlinks.
void SetSpellcheckAutocorrect(IAutocorrectLanguages* autocorrect);
IAutocorrectLanguages* InstalledSpellcheckAutocorrect();
void FreeSpellcheckUnit();

}  // namespace tessarin
