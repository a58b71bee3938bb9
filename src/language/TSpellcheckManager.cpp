/*
 * Owns the spellcheckers and the cache of loaded lexicons, and chooses a spellchecker for a
 * language. GetSpellcheckManager builds the single shared manager on first use, installs the
 * settings files and then loads them. A lookup tries the language itself, then a related one from
 * Remap, then one with the same primary language; a spellchecker that fails on the way is dropped
 * and its settings file renamed. Language numbers hold the primary language in the low 10 bits and
 * the sublanguage above them.
 */
#include "language/TSpellcheckManager.h"

#include <algorithm>

#include "document/io/IMessageBoxes.h"
#include "foundation/Errors.h"
#include "foundation/Paths.h"
#include "foundation/Resources.h"
#include "foundation/TIniFile.h"
#include "foundation/TOptions.h"
#include "language/SpellServices.h"
#include "language/SpellcheckerInstall.h"

namespace tessarin {

namespace {

// Language is a primary language number, except for the two Norwegian entries, which hold full
// numbers because each is a language of its own here.
struct TDownloadEntry {
  int32_t Language;
  const char* Code;
  const char* Package;  // the distribution's package of the language's Hunspell dictionary
};
constexpr TDownloadEntry DownloadTable[] = {
    {2, "bg", "hunspell-bg"},       {5, "cz", "hunspell-cs"},      {6, "da", "hunspell-da"},
    {19, "du", "hunspell-nl"},      {9, "en", "hunspell-en-us"},   {37, "et", "hunspell-et"},
    {12, "fr", "hunspell-fr"},      {7, "de_new", "hunspell-de-de"}, {8, "gr", "hunspell-el"},
    {14, "hu", "hunspell-hu"},      {60, "ir", "hunspell-gd"},     {16, "it", "hunspell-it"},
    {118, "la", "hunspell-la"},     {38, "lv", "hunspell-lv"},     {39, "lt", "hunspell-lt"},
    {1044, "no_bokmal", "hunspell-no"}, {2068, "no_nynorsk", "hunspell-no"}, {21, "pl", "hunspell-pl"},
    {22, "pt", "hunspell-pt-pt"},   {25, "ru", "hunspell-ru"},     {26, "sr", "hunspell-sr"},
    {27, "sk", "hunspell-sk"},      {36, "sl", "hunspell-sl"},     {10, "es", "hunspell-es"},
    {29, "se", "hunspell-sv"},      {31, "tr", "hunspell-tr"},     {34, "ua", "hunspell-uk"}};

// Primary language 26: Croatian serves sublanguages 1, 2, 4, 5 and 6, Serbian Cyrillic 3, 7, 8.
bool ServesSublanguage26(uint32_t checker, uint32_t sublanguage) {
  // Example: 5146 is 5 * 1024 + 26, sublanguage 5, so spellchecker 1050 serves it and 3098 does
  // not.
  if (checker == 1050) return sublanguage == 1 || sublanguage == 2 || (sublanguage >= 4 && sublanguage <= 6);
  if (checker == 3098) return sublanguage == 3 || sublanguage == 7 || sublanguage == 8;
  return false;
}

// Reduces the variants of two primary languages to the ones a spellchecker is looked for. English
// 3081 (sublanguage 3) becomes 2057 and 13321 (sublanguage 13) becomes 1033; with primary language
// 26, 2074 becomes 1050 and 7194 becomes 3098. Every other language comes back unchanged.
uint32_t Remap(uint32_t language) {
  const uint32_t primary = language & 0x3FF, sub = language >> 10;
  if (primary == LangEnglish) {
    if (sub == 1 || sub == 2) return language;
    return sub == 13 ? 1033 : 2057;
  }
  if (primary == LangCroatianSerbian) {
    if (sub == 1 || sub == 3) return language;
    return sub == 2 || (sub >= 4 && sub <= 6) ? 1050 : 3098;
  }
  return language;
}

std::unique_ptr<TSpellcheckManager>& GlobalManager() {
  static std::unique_ptr<TSpellcheckManager> manager;
  return manager;
}

}  // namespace

int32_t DownloadLanguageIndex(uint32_t language) {
  const uint32_t primary = language & 0x3FF;
  for (size_t i = 0; i < std::size(DownloadTable); ++i) {
    const auto entry = uint32_t(DownloadTable[i].Language);
    // Norwegian must match in full, so 1044 and 2068 find different entries. Otherwise the primary
    // part is enough: 1031 is 1024 + 7 and finds the entry for 7.
    if (primary == LangNorwegian ? entry == language : entry == primary) return int32_t(i);
  }
  return -1;
}

std::string SpellcheckerPackage(int32_t downloadIndex, uint32_t language) {
  if (downloadIndex < 0 || downloadIndex >= int32_t(std::size(DownloadTable))) return {};
  // The distribution packs some sublanguages' dictionaries apart from the table's own.
  struct TSublanguagePackage {
    int32_t Language;
    const char* Package;
  };
  static constexpr TSublanguagePackage Sublanguages[] = {{1046, "hunspell-pt-br"}, {2057, "hunspell-en-gb"}};
  // Looked up before the table, since 2057 would otherwise get the package of the general English
  // entry. The index must still be valid, or the result is empty.
  for (const TSublanguagePackage& entry : Sublanguages)
    if (uint32_t(entry.Language) == language) return entry.Package;
  return DownloadTable[size_t(downloadIndex)].Package;
}

TSpellcheckManager::TSpellcheckManager(std::filesystem::path spellcheckFolder, std::filesystem::path systemDictionaries)
    : FFolder(std::move(spellcheckFolder)), FSystemDictionaries(std::move(systemDictionaries)) {}

// The spellcheckers hold a reference to this manager, so they are destroyed here, while its
// members still exist.
TSpellcheckManager::~TSpellcheckManager() { FreeSpellcheckers(true); }

namespace {
// Masks shared by the whole program, laid over the user's options by SpellingOptions and changed
// only through TSpellingOptionsOverride.
uint16_t GClearedOptions = 0;
uint16_t GSetOptions = 0;
}  // namespace

uint16_t TSpellcheckManager::SpellingOptions() {
  const uint16_t chosen = OptionsExist() ? Options().Spellcheck.Flags2 : uint16_t(496 | SpellingOption::MatchCase);
  // The set bits are applied last, so they win over the cleared ones.
  return uint16_t((chosen & ~GClearedOptions) | GSetOptions);
}

TSpellingOptionsOverride::TSpellingOptionsOverride(uint16_t cleared, uint16_t set)
    : FCleared(GClearedOptions), FSet(GSetOptions) {
  // Overrides nest, and the inner one wins for the bits it names: if an outer one clears 0x40 and
  // an inner one sets it, the bit leaves the cleared mask and enters the set mask. A bit named in
  // both arguments ends up set.
  GClearedOptions = uint16_t((GClearedOptions | cleared) & ~set);
  GSetOptions = uint16_t((GSetOptions & ~cleared) | set);
}

TSpellingOptionsOverride::~TSpellingOptionsOverride() {
  // Puts back the masks seen at construction, so overrides must end in the reverse order of their
  // start.
  GClearedOptions = FCleared;
  GSetOptions = FSet;
}

// Adds to the list without emptying it; a second call without FreeSpellcheckers would list every
// spellchecker twice. A settings file whose language is missing or 0 is passed over.
void TSpellcheckManager::LoadSpellcheckers() {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  if (std::filesystem::is_directory(FFolder, ec)) FindFiles(FFolder, "*.kpl", files, false);
  for (const std::filesystem::path& file : files) {
    try {
      TIniFile ini(file, TIniFileMode::Read);
      ini.OpenSection("General");
      if (ini.ReadInteger("Language", INT32_MIN, INT32_MAX, 0) != 0) {
        FSpellcheckers.push_back(std::make_unique<TSpellchecker>(file, *this));
      }
    } catch (const std::exception&) {
      // An unreadable settings file is skipped; the others still serve.
    }
  }
}

void TSpellcheckManager::FreeSpellcheckers(bool saveChanges) {
  FForced = nullptr;
  while (!FSpellcheckers.empty()) {
    // Each spellchecker leaves the list before it is destroyed, so nothing that runs during its
    // destruction can find it there. Abandon has to come before the destruction, while the object
    // still lives.
    std::unique_ptr<TSpellchecker> checker = std::move(FSpellcheckers.back());
    FSpellcheckers.pop_back();
    if (!saveChanges) checker->Abandon();
  }
}

// Hands ownership to the caller, or returns nullptr if the spellchecker is not in the list. The
// forced spellchecker is forgotten with it, so that no dangling pointer stays behind.
std::unique_ptr<TSpellchecker> TSpellcheckManager::Release(TSpellchecker* checker) {
  const auto found = std::find_if(FSpellcheckers.begin(), FSpellcheckers.end(), [checker](const auto& c) { return c.get() == checker; });
  if (found == FSpellcheckers.end()) return nullptr;
  std::unique_ptr<TSpellchecker> released = std::move(*found);
  FSpellcheckers.erase(found);
  if (FForced == checker) FForced = nullptr;
  return released;
}

// Answers without opening lexicons and without dropping a spellchecker that fails to initialize;
// such a one is just passed over. Norwegian needs the exact number, and primary language 26 goes
// by its sublanguage table.
bool TSpellcheckManager::IsLanguageSupported(uint32_t language) {
  for (auto it = FSpellcheckers.rbegin(); it != FSpellcheckers.rend(); ++it) {
    TSpellchecker& checker = **it;
    if (!checker.Initialized() && !checker.Initialize()) continue;
    const auto id = uint32_t(checker.Language());
    const uint32_t primary = language & 0x3FF;
    if ((id & 0x3FF) != primary) continue;
    if (primary == LangNorwegian && id != language) continue;
    if (primary != LangCroatianSerbian) return true;
    if (ServesSublanguage26(id, language >> 10)) return true;
  }
  return false;
}

void TSpellcheckManager::Drop(TSpellchecker* checker) {
  // Copied, because the spellchecker is destroyed before its settings file is renamed.
  const std::filesystem::path settings = checker->SettingsPath();
  // Lookups run from line painting too, where a box would re-enter the painting (and with no
  // screen wait for ever): the host shows the error later. Dropping the spellchecker makes
  // sure it is told only once.
  if (FHost) FHost->ShowErrorLater(Say("Error initializing the \"%s\" spellchecker.", {settings.string()}));
  std::unique_ptr<TSpellchecker> dropped = Release(checker);
  if (dropped) dropped->Abandon();
  dropped.reset();
  std::filesystem::path parked = settings;
  // With this extension the file no longer matches the "*.kpl" that LoadSpellcheckers looks for,
  // yet its contents are kept. An older parked file is removed first to make room.
  parked.replace_extension("._sc");
  std::error_code ec;
  std::filesystem::remove(parked, ec);
  std::filesystem::rename(settings, parked, ec);
}

// With open false this succeeds at once, and the spellchecker may still be closed. Otherwise the
// state after OpenLexicons decides.
bool TSpellcheckManager::Prepare(TSpellchecker* checker, bool open) {
  if (!open || checker->IsOpen()) return true;
  checker->OpenLexicons();
  return checker->IsOpen();
}

TSpellchecker* TSpellcheckManager::FindExact(uint32_t language, bool open, bool& dropped) {
  dropped = false;
  // Goes from the back, so a later spellchecker wins over an earlier one of the same language.
  // Drop takes entries out of the list during the loop, hence the index instead of an iterator and
  // the second check against the size.
  for (int32_t i = int32_t(FSpellcheckers.size()) - 1; i >= 0; --i) {
    if (i >= int32_t(FSpellcheckers.size())) continue;
    TSpellchecker* checker = FSpellcheckers[size_t(i)].get();
    if (!checker->Initialized() && !checker->Initialize()) {
      if (open) Drop(checker);
      continue;
    }
    if (uint32_t(checker->Language()) != language) continue;
    if (Prepare(checker, open)) return checker;
    Drop(checker);
    // Tells GetSpellchecker that the matching spellchecker failed to open, so that it gives up
    // instead of trying a substitute. A failed Initialize does not set it, since the language was
    // not compared yet.
    dropped = true;
    return nullptr;
  }
  return nullptr;
}

void TSpellcheckManager::NoteMissing(uint32_t language) {
  // Only languages with an entry in the download table are noted, each once, since there is
  // nothing to offer for the others.
  if (DownloadLanguageIndex(language) < 0) return;
  if (std::find(FMissingLanguages.begin(), FMissingLanguages.end(), language) == FMissingLanguages.end()) {
    FMissingLanguages.push_back(language);
  }
}

TSpellchecker* TSpellcheckManager::GetSpellchecker(uint32_t language, bool open) {
  bool dropped = false;
  if (TSpellchecker* checker = FindExact(language, open, dropped)) return checker;
  if (dropped) return nullptr;
  const uint32_t remapped = Remap(language);
  if (remapped != language) {
    if (TSpellchecker* checker = FindExact(remapped, open, dropped)) return checker;
    if (dropped) return nullptr;
  }
  const uint32_t primary = remapped & 0x3FF;
  TSpellchecker* fallback = nullptr;
  // Norwegian and primary language 26 get no substitute by primary language, as their variants
  // differ too much; for them only the exact and the remapped number count. Elsewhere 3079 can be
  // served by a spellchecker for 1031, both having primary language 7.
  if (primary != LangNorwegian && primary != LangCroatianSerbian) {
    for (size_t i = 0; i < FSpellcheckers.size(); ++i) {
      TSpellchecker* checker = FSpellcheckers[i].get();
      // The searches above found no match and so went through the whole list, trying to initialize
      // each entry; one still uninitialized has failed.
      if (!checker->Initialized() || (uint32_t(checker->Language()) & 0x3FF) != primary) continue;
      if (Prepare(checker, open)) {
        fallback = checker;
      } else {
        Drop(checker);
      }
      // The first match ends the search even when it failed to open and was dropped.
      break;
    }
  }
  // English is noted even when a substitute was found: with only 1033 present, a request for 2057
  // returns that spellchecker and still records 2057 as missing.
  if (!fallback || primary == LangEnglish) NoteMissing(remapped);
  return fallback;
}

void TSpellcheckManager::InvalidateResults() {
  ++FChangeCount;
  if (FHost) FHost->ResetDocumentChecks();
  for (const auto& checker : FSpellcheckers) checker->ClearWordLists();
}

void TSpellcheckManager::ReloadAll() {
  // The lexicons are read again before the old results are thrown away, and the marks are
  // refreshed last, so that they are drawn from the new words.
  for (const auto& checker : FSpellcheckers) checker->ReloadLexicons();
  InvalidateResults();
  if (FHost) FHost->RefreshActiveSpellingMarks();
}

TSpellcheckLexicon* TSpellcheckManager::FindLoadedLexicon(const std::filesystem::path& path) const {
  const auto found = FLoaded.find(path.string());
  return found == FLoaded.end() ? nullptr : found->second.get();
}

TSpellcheckLexicon* TSpellcheckManager::AddLoadedLexicon(std::unique_ptr<TSpellcheckLexicon> lexicon) {
  auto& slot = FLoaded[lexicon->Path().string()];
  // A lexicon already stored under the same path is destroyed here, and pointers to it become
  // invalid. The manager keeps ownership of the new one.
  slot = std::move(lexicon);
  return slot.get();
}

void TSpellcheckManager::FreeLoadedLexicon(TSpellcheckLexicon* lexicon) {
  const auto found = FLoaded.find(lexicon->Path().string());
  // The address is compared too, so that a lexicon since replaced under the same path does not
  // take its successor out of the cache.
  if (found != FLoaded.end() && found->second.get() == lexicon) FLoaded.erase(found);
}

namespace {
IAutocorrectLanguages* GSpellcheckAutocorrect = nullptr;
}  // namespace

void SetSpellcheckAutocorrect(IAutocorrectLanguages* autocorrect) {
  // Remembered for a manager created later; an existing one gets it at once. Checking for
  // existence first keeps this call from creating the manager.
  GSpellcheckAutocorrect = autocorrect;
  if (SpellcheckManagerExists()) GetSpellcheckManager().SetAutocorrect(autocorrect);
}

IAutocorrectLanguages* InstalledSpellcheckAutocorrect() { return GSpellcheckAutocorrect; }

TSpellcheckManager& GetSpellcheckManager() {
  std::unique_ptr<TSpellcheckManager>& manager = GlobalManager();
  if (!manager) {
    const std::filesystem::path folder = GetSpecialFolder(5);
    manager = std::make_unique<TSpellcheckManager>(folder, SystemHunspellFolder());
    manager->SetWordListFolder(ResourceFolder() / "wordlists");
    manager->SetAutocorrect(GSpellcheckAutocorrect);
    try {
      InstallSpellcheckers(ResourceFolder() / "Spellcheck", SystemHunspellFolder(), folder);
    } catch (const std::exception&) {
      // Whatever could not be installed is simply not offered; the folder may be read-only.
    }
    // Must follow the installation, or the settings files just copied or generated would be
    // missed. It runs even if the installation failed, with whatever the folder holds.
    manager->LoadSpellcheckers();
  }
  return *manager;
}

bool SpellcheckManagerExists() { return GlobalManager() != nullptr; }

// Destroys the manager with its spellcheckers, so pointers obtained from it are invalid
// afterwards. A later GetSpellcheckManager would build a new one.
void FreeSpellcheckUnit() { GlobalManager().reset(); }

}  // namespace tessarin
