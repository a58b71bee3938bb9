/*
 * Takes one spellchecker from its settings file to a list of open lexicons and back to disk.
 * Initialize reads the settings, OpenLexicons loads what they name, and CloseLexicons gives it all
 * back. File lexicons are held by the manager and counted by use, so LoadLexicon and CloseLexicon
 * must stay paired, while the ignored words, exceptions and replacements live in memory in the
 * spellchecker itself. Changes to the lexicon lists only set FSettingsChanged, and the destructor
 * writes them out later. The word-level methods change a user dictionary or an in-memory list and
 * then have the manager invalidate earlier results.
 */
#include "language/TSpellchecker.h"

#include <algorithm>

#include "document/io/IMessageBoxes.h"
#include "document/layout/CharClasses.h"
#include "foundation/CodePages.h"
#include "foundation/Errors.h"
#include "foundation/OverusedWords.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFlags.h"
#include "foundation/TIniFile.h"
#include "foundation/Utf8.h"
#include "language/SpellServices.h"
#include "language/THunspellDictionary.h"
#include "language/TSpellcheckManager.h"

namespace tessarin {

namespace {

std::string FileNameOf(const std::string& value) {
  // Settings files may come from another system: both separators end a folder name.
  const size_t slash = value.find_last_of("/\\");
  return slash == std::string::npos ? value : value.substr(slash + 1);
}

// An entry may hold blanks, as "there is" does; FillDeterminers adds it as a single entry.
constexpr const char* EnglishSingular[] = {"a",     "an",    "eighth", "every", "everybody", "everyone", "fifth",
                                           "first", "fourth", "little", "much", "ninth",     "one",      "second",
                                           "seventh", "sixth", "tenth", "that", "there is",  "third",    "this"};
constexpr const char* EnglishPlural[] = {"eight", "few",  "fewer",     "five",  "four",  "many",  "nine",
                                         "one of the", "seven", "six", "ten", "there are", "these", "those",
                                         "three", "twenty", "two"};
// Code page 1252.
constexpr const char* FrenchSingular =
    "au\raucun\raucune\rautre\rbeau\rbel\rbelle\rbon\rbonne\rbref\rbr\xE8ve\rce\rcenti\xE8me\rcertain\rcertaine\rcette\r"
    "chaque\rcinqui\xE8me\rcourt\rcourte\rde la\rdernier\rderni\xE8re\rdeuxi\xE8me\rdixi\xE8me\rdouzi\xE8me\rdu\r"
    "\xE9ni\xE8me\rgentil\rgentille\rgrand\rgrande\rhaut\rhaute\rhuiti\xE8me\rjeune\rjoli\rjolie\rlaquelle\rl\rlequel\r"
    "leur\rlong\rlongue\rma\rmaint\rmainte\rmauvaise\rm\xE9\x63hant\rm\xE9\x63hante\rmeilleur\rmeilleure\rm\xEAme\r"
    "milli\xE8me\rmon\rneuvi\xE8me\rnotre\rnouveau\rnouvel\rnouvelle\rnul\rnulle\ronzi\xE8me\rpetit\rpetite\rpremier\r"
    "premi\xE8re\rquatorzi\xE8me\rquatri\xE8me\rquel\rquelconque\rquelle\rquinzi\xE8me\rsa\rseizi\xE8me\rsepti\xE8me\r"
    "seul\rseule\rsixi\xE8me\rson\rta\rtel\rtelle\rton\rtreizi\xE8me\rtroisi\xE8me\run\rune\runique\rvieil\rvieille\r"
    "vingti\xE8me\rvotre\rvrai\rvraie";
// Several entries of the list as it reached us ran together without their separators ("cent-unemille",
// "desès", "soixantecent", "toutesun", "trillions dedizaine de", "vingt-et-unetrente"); they stand
// apart here. The "un" that ran into "toutes" is a singular word and stays in the singular list.
constexpr const char* FrenchPlural =
    "autres\raux\rbillion de\rbillions de\rcentaine de\rcentaines de\rcents\rcent-un\rcent-une\rmille\rces\rcinq\r"
    "cinquantaine de\rcinquantaines de\rcinquante\rdes\r\xE8s\rdeux\rdix\rdix-huit\rdix-neuf\rdix-sept\rdizaines de\r"
    "douzaine de\rdouzaines de\rdouze\rhuit\rles\rleurs\rmaintes\rmaints\rm\xEAmes\rmes\rmilles\rmilliard de\r"
    "milliards de\rmillier de\rmilliers de\rmillion de\rmillions de\rneuf\rnos\ronze\rplusieurs\rquarantaine de\r"
    "quarantaines de\rquarante\rquatorze\rquatre\rquelles\rquelques\rquels\rquinze\rseize\rsept\rses\rsix\r"
    "soixantaine de\rsoixantaines de\rsoixante\rcent\rtelles\rtels\rtes\rtous\rtoutes\rtreize\rtrentaine de\r"
    "trentaines de\rtrillion de\rtrillions de\rdizaine de\rtrois\rvingt\rvingt-et-un\rvingt-et-une\rtrente\rvos";

// Adds each non-empty piece between carriage returns. For "un\rune" the pieces start at 0 and 3;
// after the second, start is 7, past the length of 6, which ends the loop. The last piece needs no
// closing separator.
void AddCrSeparated(TSpellWordList& list, std::string_view text) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\r', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) list.Add(std::string(text.substr(start, end - start)));
    start = end + 1;
  }
}

// The lexicons Initialize prefers over those listed in the settings file. An empty result means
// the language has no such preference and the listed ones stay.
std::vector<std::filesystem::path> DefaultFixedLexicons(int32_t language) {
  switch (language) {
    case 1033: return {"english.zlx", "us.zlx"};
    // The literal is split because "a" is a hexadecimal digit: written in one piece, the escape
    // would take it in as a further digit and no longer fit a char.
    case 1036: return {"fran\xE7" "ais.zlx"};
    case 2057: return {"english.zlx", "uk.zlx"};
    default: return {};
  }
}

}  // namespace

// The language is not known before Initialize, so the in-memory lists start with language 0.
// OpenLexicons makes FIgnoreAll anew with the real language and creates FExceptions, which is null
// until then.
TSpellchecker::TSpellchecker(std::filesystem::path settingsPath, TSpellcheckManager& manager)
    : FManager(manager), FSettingsPath(std::move(settingsPath)) {
  FChangeAll = std::make_unique<TSpellcheckLexicon>(std::filesystem::path(), TLexiconKind::Editable, 0);
  FAutocorrectMisspellings = std::make_unique<TSpellcheckLexicon>(std::filesystem::path(), TLexiconKind::Editable, 0);
  FIgnoreAll = std::make_unique<TSpellcheckLexicon>(std::filesystem::path(), TLexiconKind::Editable, 0);
  FChangeCountSeen = manager.ChangeCount();
}

// Waits for the Zavuz Avev store before anything is torn down. Closing comes first because it
// writes changed user dictionaries; the settings follow only if they changed and the program's
// drive is still there. An exception must not leave a destructor, as that would end the program,
// so both steps stand inside the try block.
TSpellchecker::~TSpellchecker() {
  FZavuzAvev.Wait();
  try {
    CloseLexicons();
    if (FSettingsChanged && !ProgramFlags().ProgramDriveRemoved) SaveSettings();
  } catch (const std::exception&) {
    // The program is ending or the spellchecker is being dropped; the settings stay as they were.
  }
}

// The cache lies beside the settings file under the same name: "english.kpl" gives
// "english.cache". Initialize loads from this path and SaveSettings writes to it.
std::filesystem::path TSpellchecker::CachePath() const {
  std::filesystem::path path = FSettingsPath;
  return path.replace_extension(".cache");
}

// Can be run again, since each list is emptied before it is filled. An exception at any step ends
// in the handler, which clears FInitialized, so OpenLexicons will try again at its next call.
bool TSpellchecker::Initialize() {
  try {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(FSettingsPath, ec)) return false;
    TIniFile ini(FSettingsPath, TIniFileMode::Read);
    ini.OpenSection("General");
    FLanguage = ini.ReadInteger("Language", INT32_MIN, INT32_MAX, 0);
    if (FLanguage == 0) return false;  // a settings file without a language serves none
    FWordChars = WordCharacterSet(FLanguage);
    FWordCharList.clear();
    // Bytes below 32 are left out, so control characters never enter the list even if the set
    // contains them.
    for (int32_t b = 32; b < 256; ++b) {
      if (FWordChars[size_t(b)]) FWordCharList.push_back(uint8_t(b));
    }
    FHunspellEngine = ini.ReadString("Engine", "") == "hunspell";
    FUtf = ini.ReadInteger("UTF", 0, 1, 1) != 0;
    FZavuzAvev.SetLanguage(FLanguage);
    const std::filesystem::path priority =
        FManager.WordListFolder() / ("PRIORITYWORDS_" + std::to_string(PrimaryLanguage(FLanguage)) + ".txt");
    std::vector<std::string> priorityWords = LoadTxtResourceList(priority);
    ExpandFrontCodedGroups(priorityWords);
    FZavuzAvev.PriorityWords().Clear();
    for (std::string& word : priorityWords) FZavuzAvev.PriorityWords().Append(std::move(word));
    FZavuzAvev.PriorityWords().Sort();
    FZavuzAvevCollectsWords = ini.ReadBool("ZavuzAvevCollectsWords", true);
    const std::filesystem::path folder = FManager.SpellcheckFolder();
    // Entries are numbered from 1 in the file. Only the file name of each is kept and joined to
    // the spellcheck folder, so a folder written in the settings has no effect; empty names, "."
    // and ".." name no file and are skipped.
    auto readList = [&](const char* section, std::vector<TLexiconEntry>& list) {
      list.clear();
      ini.OpenSection(section);
      const int32_t count = ini.ReadInteger("Count", 0, 1000, 0);
      for (int32_t i = 1; i <= count; ++i) {
        const std::string name = FileNameOf(ini.ReadString("Lexicon" + std::to_string(i), ""));
        if (!name.empty() && name != "." && name != "..") list.push_back({folder / name, nullptr});
      }
    };
    readList("Fixed Lexicons", FFixed);
    readList("Editable Lexicons", FEditable);
    const std::vector<std::filesystem::path> defaults = DefaultFixedLexicons(FLanguage);
    // The defaults replace the listed fixed lexicons only when every one of them is there. For
    // 1033, "english.zlx" without "us.zlx" leaves the list from the settings file as it was.
    if (!defaults.empty() && std::all_of(defaults.begin(), defaults.end(), [&](const std::filesystem::path& name) {
          return std::filesystem::is_regular_file(folder / name, ec);
        })) {
      FFixed.clear();
      for (const std::filesystem::path& name : defaults) FFixed.push_back({folder / name, nullptr});
    }
    FDictionaryCase.SetLanguage(FLanguage);
    // Loading starts once the store has its language and its sorted priority words. CloseLexicons,
    // Abandon and the destructor call Wait on the store before they go on.
    FZavuzAvev.StartLoading(CachePath());
    FillDeterminers();
    FInitialized = true;
    FSettingsChanged = false;
  } catch (const std::exception&) {
    FInitialized = false;
  }
  return FInitialized;
}

// Both lists are made anew, so a second Initialize does not add the words twice. They stay empty
// for languages other than English and French.
void TSpellchecker::FillDeterminers() {
  FSingular = TSpellWordList(FLanguage);
  FPlural = TSpellWordList(FLanguage);
  const int32_t primary = PrimaryLanguage(FLanguage);
  if (primary == LangEnglish) {
    for (const char* word : EnglishSingular) FSingular.Add(word);
    for (const char* word : EnglishPlural) FPlural.Add(word);
  } else if (primary == LangFrench) {
    AddCrSeparated(FSingular, FrenchSingular);
    AddCrSeparated(FPlural, FrenchPlural);
  }
}

// Engine, UTF and ZavuzAvevCollectsWords are written only when they differ from the value
// Initialize assumes for a missing key, so a default changed there must be changed here too.
// Lexicons are written by file name alone, as Initialize reads them. FSettingsChanged is cleared
// last, so a write that throws leaves it set.
void TSpellchecker::SaveSettings() {
  TIniFile ini(FSettingsPath, TIniFileMode::Write);
  ini.OpenSection("General");
  ini.WriteInteger("Language", FLanguage);
  if (FHunspellEngine) ini.WriteString("Engine", "hunspell");
  if (!FUtf) ini.WriteInteger("UTF", 0);
  if (!FZavuzAvevCollectsWords) ini.WriteBool("ZavuzAvevCollectsWords", false);
  auto writeList = [&ini](const char* section, const std::vector<TLexiconEntry>& list) {
    ini.OpenSection(section);
    ini.WriteInteger("Count", int32_t(list.size()));
    for (size_t i = 0; i < list.size(); ++i) {
      ini.WriteString("Lexicon" + std::to_string(i + 1), list[i].Path.filename().string());
    }
  };
  writeList("Fixed Lexicons", FFixed);
  writeList("Editable Lexicons", FEditable);
  ini.UpdateFile();
  FZavuzAvev.Save(CachePath());
  FSettingsChanged = false;
}

// Needs at least one fixed entry; OpenLexicons has checked that there is exactly one. The file in
// the spellcheck folder wins, and otherwise the same file name is taken from the system folder,
// whether or not it exists there.
std::filesystem::path TSpellchecker::HunspellDicPath() const {
  const std::filesystem::path& named = FFixed.front().Path;
  std::error_code ec;
  if (std::filesystem::is_regular_file(named, ec)) return named;
  return FManager.SystemDictionaryFolder() / named.filename();
}

// Starts by closing what is open, so a second call reloads rather than doubling the list. When
// initialising fails, or a Hunspell engine lacks its single fixed entry or cannot open its
// dictionary, it returns without an error; callers must look at IsOpen.
void TSpellchecker::OpenLexicons() {
  CloseLexicons();
  if (!FInitialized && !Initialize()) return;
  if (FHunspellEngine) {
    if (FFixed.size() != 1) return;
    const std::filesystem::path dic = HunspellDicPath();
    std::filesystem::path aff = dic;
    aff.replace_extension(".aff");
    FHunspell = THunspellDictionary::Open(aff, dic);
    if (!FHunspell) return;
  }
  // Set before the lexicons are loaded, because CloseLexicons does nothing while it is false: if
  // loading throws halfway, what was already opened can still be given back.
  FOpen = true;
  FSplitExclusions.clear();
  if (PrimaryLanguage(FLanguage) == LangEnglish) {
    FSplitExclusions = {"able", "hood", "ion", "ling", "mania", "ness", "ology", "phobia", "ship", "some", "tropism"};
  }
  // Runs from the last entry to the first because LoadLexicon may erase the entry it was given.
  // With three entries, dropping number 2 leaves 1 and 0 where they were. FOpenLexicons therefore
  // holds the fixed lexicons in reverse order, then the user dictionaries in reverse order, then
  // the in-memory lists.
  for (int32_t i = int32_t(FFixed.size()) - 1; i >= 0; --i) LoadLexicon(false, i);
  for (int32_t i = int32_t(FEditable.size()) - 1; i >= 0; --i) LoadLexicon(true, i);
  // A new, empty list replaces the ignored words at each opening; ReloadLexicons is the way to
  // reopen and keep them.
  FIgnoreAll = std::make_unique<TSpellcheckLexicon>(std::filesystem::path(), TLexiconKind::Editable, FLanguage);
  FExceptions = std::make_unique<TSpellcheckLexicon>(std::filesystem::path(), TLexiconKind::Editable, FLanguage);
  FOpenLexicons.push_back(FIgnoreAll.get());
  FOpenLexicons.push_back(FExceptions.get());
  // Must follow the creation of FExceptions, which it fills.
  FillExceptionLexicon();
}

void TSpellchecker::FillExceptionLexicon() {
  IAutocorrectLanguages* autocorrect = FManager.Autocorrect();
  if (!autocorrect) return;
  // "-" counts as a word character here, so that "e-mail." is one abbreviation.
  TWordSeparatorsGuard guard;
  WordSeparators()['-'] = 0;
  // Takes only entries that are one word, where a full stop does not count as a separator: "e.g."
  // is kept, and an entry with any other separator in it is passed over. An empty entry would pass
  // the none_of test, hence the separate check.
  for (const std::string& entry : autocorrect->ExceptionEntries(FLanguage)) {
    const bool oneWord = std::none_of(entry.begin(), entry.end(), [](char ch) {
      return ch != '.' && InClass(WordSeparators(), uint8_t(ch));
    });
    if (oneWord && !entry.empty()) FExceptions->Words().Add(entry);
  }
}

// Carries the ignored words over a reopening. Their list is moved out and taken off the open list
// first, so that OpenLexicons can neither close nor replace it; afterwards it takes the place of
// the new empty one. If reopening fails, the words are still kept in FIgnoreAll, but the list is
// not among the open ones.
void TSpellchecker::ReloadLexicons() {
  if (!FOpen) return;
  std::unique_ptr<TSpellcheckLexicon> ignored = std::move(FIgnoreAll);
  std::erase(FOpenLexicons, ignored.get());
  OpenLexicons();
  std::erase(FOpenLexicons, FIgnoreAll.get());
  FIgnoreAll = std::move(ignored);
  if (FOpen) FOpenLexicons.push_back(FIgnoreAll.get());
}

void TSpellchecker::CloseLexicons() {
  if (!FOpen) return;
  FZavuzAvev.Wait();
  while (!FOpenLexicons.empty()) CloseLexicon(FOpenLexicons.back());
  for (TLexiconEntry& entry : FFixed) entry.Lexicon = nullptr;
  for (TLexiconEntry& entry : FEditable) entry.Lexicon = nullptr;
  ClearWordLists();
  FHunspell.reset();
  FOpen = false;
}

// Gives back each file lexicon's use without saving. The last user clears the changed mark before
// the lexicon is freed; a lexicon that another spellchecker still uses keeps its changes.
void TSpellchecker::Abandon() {
  FZavuzAvev.Wait();
  for (TSpellcheckLexicon* lexicon : FOpenLexicons) {
    if (!lexicon->Path().empty() && --lexicon->UseCountRef() <= 0) {
      lexicon->SetChanged(false);
      FManager.FreeLoadedLexicon(lexicon);
    }
  }
  FOpenLexicons.clear();
  FHunspell.reset();
  // With both flags cleared, the destructor finds nothing to close and no settings to save.
  FOpen = false;
  FSettingsChanged = false;
}

// Opens one entry, sharing the lexicon if the manager already holds that path. On failure the
// entry may be erased from the list, so a caller must not rely on the index afterwards. An index
// out of range is ignored.
void TSpellchecker::LoadLexicon(bool editable, int32_t index) {
  std::vector<TLexiconEntry>& list = editable ? FEditable : FFixed;
  if (index < 0 || index >= int32_t(list.size())) return;
  const std::filesystem::path path = list[size_t(index)].Path;
  TSpellcheckLexicon* lexicon = FManager.FindLoadedLexicon(path);
  if (!lexicon) {
    std::unique_ptr<TSpellcheckLexicon> loaded;
    std::error_code ec;
    try {
      // The fixed entry of a Hunspell spellchecker only names its dictionary, which Hunspell reads.
      loaded = !editable && FHunspellEngine
                   ? std::make_unique<TSpellcheckLexicon>(path, TLexiconKind::HunspellPlaceholder, FLanguage)
                   : TSpellcheckLexicon::Load(path, false, FLanguage);
      if (loaded->Editable()) {
        for (const TSpellWordEntry& entry : loaded->Words().Items()) NotePhraseLength(entry.Word);
      }
    } catch (const std::exception&) {
      loaded.reset();
    }
    // A user dictionary whose file does not exist is no error: an empty file is created and an
    // empty lexicon stands for it. This is how a name from MakeUserDictionaryName becomes a file.
    if (!loaded && editable && !std::filesystem::exists(path, ec)) {
      if (SaveStringToFile(path, "")) loaded = std::make_unique<TSpellcheckLexicon>(path, TLexiconKind::Editable, FLanguage);
    }
    if (!loaded) {
      // Without message boxes the answer stays No, so an unattended program drops the entry.
      // Dropping it marks the settings as changed, and the next save makes it permanent.
      int32_t answer = ModalResult::No;
      if (IMessageBoxes* boxes = MessageBoxes()) {
        answer = boxes->ShowMessageBox(Say("Error loading spellcheck dictionary \"%s\".\r\rDo you wish to retain this "
                                           "dictionary and make another attempt later?",
                                           {path.string()}),
                                       MessageKind::Warning, MessageButtons::YesNo);
      }
      if (answer != ModalResult::Yes) {
        list.erase(list.begin() + index);
        FSettingsChanged = true;
        return;
      }
      // A fixed entry the user chose to retain stays in the list with a null Lexicon, so readers
      // of the list must expect null.
      if (!editable) return;
      loaded = std::make_unique<TSpellcheckLexicon>(path, TLexiconKind::Editable, FLanguage);
    }
    lexicon = FManager.AddLoadedLexicon(std::move(loaded));
  }
  // One use is counted for each entry opened, not for each spellchecker; CloseLexicon and Abandon
  // take back one use for each place in FOpenLexicons.
  ++lexicon->UseCountRef();
  FOpenLexicons.push_back(lexicon);
  list[size_t(index)].Lexicon = lexicon;
}

void TSpellchecker::CloseLexicon(TSpellcheckLexicon* lexicon) {
  // A file named by two entries is loaded once and opened by each: closing gives back one use,
  // and the entries lose it only with the last.
  const auto open = std::find(FOpenLexicons.rbegin(), FOpenLexicons.rend(), lexicon);
  // A reverse iterator's base is the element after the one it points to, so it is advanced by one
  // to erase the lexicon itself. The search from the back removes its latest opening.
  if (open != FOpenLexicons.rend()) FOpenLexicons.erase(std::next(open).base());
  if (std::find(FOpenLexicons.begin(), FOpenLexicons.end(), lexicon) == FOpenLexicons.end()) {
    for (TLexiconEntry& entry : FFixed) {
      if (entry.Lexicon == lexicon) entry.Lexicon = nullptr;
    }
    for (TLexiconEntry& entry : FEditable) {
      if (entry.Lexicon == lexicon) entry.Lexicon = nullptr;
    }
  }
  if (lexicon->Path().empty()) return;  // the in-memory lists belong to the spellchecker itself
  if (--lexicon->UseCountRef() > 0) return;
  // The last user writes a changed user dictionary; until then changes exist only in memory.
  // Nothing is written once the program's drive has been removed.
  if (lexicon->Editable() && lexicon->Changed() && !ProgramFlags().ProgramDriveRemoved) {
    try {
      lexicon->Save();
    } catch (const std::exception&) {
      if (IMessageBoxes* boxes = MessageBoxes()) {
        boxes->ShowMessageBox(Say("Error writing file \"%s\".", {lexicon->Path().string()}), MessageKind::Error,
                              MessageButtons::Ok);
      }
    }
  }
  FManager.FreeLoadedLexicon(lexicon);
}

// Tries numbers from 1 up and returns the first that is free: with 1 and 2 present, "My Dictionary
// 3.tlx". Only the name is chosen here; no file is created.
std::filesystem::path TSpellchecker::MakeUserDictionaryName() const {
  std::error_code ec;
  for (int32_t n = 1;; ++n) {
    std::filesystem::path path = FManager.SpellcheckFolder() / ("My Dictionary " + std::to_string(n) + ".tlx");
    if (!std::filesystem::exists(path, ec)) return path;
  }
}

// A path already listed in either list is silently ignored. EditableCreated makes the file at once
// and throws when that fails, before the list is touched. While the spellchecker is closed the
// entry is only listed, and the next OpenLexicons loads it.
void TSpellchecker::AddLexicon(const std::filesystem::path& path, int32_t kind) {
  auto named = [&path](const TLexiconEntry& entry) { return entry.Path == path; };
  if (std::any_of(FFixed.begin(), FFixed.end(), named) || std::any_of(FEditable.begin(), FEditable.end(), named)) return;
  std::error_code ec;
  if (kind == LexiconKind::EditableCreated && !std::filesystem::exists(path, ec) && !SaveStringToFile(path, "")) {
    throw TFileError(TFileError::Kind::Create, path);
  }
  const bool editable = kind != LexiconKind::Fixed;
  std::vector<TLexiconEntry>& list = editable ? FEditable : FFixed;
  list.push_back({path, nullptr});
  if (FOpen) LoadLexicon(editable, int32_t(list.size()) - 1);
  FSettingsChanged = true;
}

// Removes the entry, not the file. The lexicon is closed first, while the entry still points to
// it, which also saves its unsaved changes if this was the last use.
void TSpellchecker::RemoveLexicon(int32_t index, bool editable) {
  std::vector<TLexiconEntry>& list = editable ? FEditable : FFixed;
  if (index < 0 || index >= int32_t(list.size())) return;
  if (TSpellcheckLexicon* lexicon = list[size_t(index)].Lexicon) CloseLexicon(lexicon);
  list.erase(list.begin() + index);
  FSettingsChanged = true;
}

// Only ever raises the limit, which starts at 3, and caps it at MaxPhraseBlanks. An entry with 2
// blanks changes nothing, one with 5 sets 5, and one with 14 sets 11.
void TSpellchecker::NotePhraseLength(std::string_view entry) {
  const auto blanks = int32_t(std::count(entry.begin(), entry.end(), ' '));
  if (blanks > FLongestPhrase) FLongestPhrase = std::min(MaxPhraseBlanks, blanks);
}

void TSpellchecker::ClearWordLists() { FWordCache.clear(); }

// The word is normalised before it is stored and goes to no file. The results are invalidated
// before the host refreshes its marks, so that the refresh does not meet the old verdicts.
void TSpellchecker::IgnoreWord(std::string_view word) {
  FIgnoreAll->Words().Add(NormalizeWordForSpellcheck(word, FLanguage, true));
  FManager.InvalidateResults();
  if (ISpellcheckHost* host = FManager.Host()) host->RefreshActiveSpellingMarks();
}

// The index counts in the user dictionaries; a negative one adds a new dictionary and uses that.
// An entry without a loaded lexicon gives false, which is also the case while the spellchecker is
// closed, since AddLexicon then loads nothing.
bool TSpellchecker::AddWord(std::string_view word, int32_t index) {
  if (index < 0) {
    AddLexicon(MakeUserDictionaryName(), LexiconKind::Editable);
    FCurrentUserDictionary = 0;
    index = int32_t(FEditable.size()) - 1;
  }
  if (index >= int32_t(FEditable.size()) || !FEditable[size_t(index)].Lexicon) return false;
  std::string normal = NormalizeWordForSpellcheck(word, FLanguage, true);
  ISpellcheckHost* host = FManager.Host();
  if (!host) throw TNotAvailable("Add Word To Dictionary");
  if (!host->ConfirmAddedWord(FLanguage, normal) || normal.empty()) return false;
  FEditable[size_t(index)].Lexicon->AddWord(normal);
  NotePhraseLength(normal);
  FManager.InvalidateResults();
  host->RefreshActiveSpellingMarks();
  return true;
}

void TSpellchecker::EditLexicon(int32_t index) {
  if (index < 0) {
    AddLexicon(MakeUserDictionaryName(), LexiconKind::Editable);
    FCurrentUserDictionary = 0;
    index = int32_t(FEditable.size()) - 1;
  }
  if (index >= int32_t(FEditable.size()) || !FEditable[size_t(index)].Lexicon) return;
  TSpellcheckLexicon& lexicon = *FEditable[size_t(index)].Lexicon;
  ISpellcheckHost* host = FManager.Host();
  if (!host) throw TNotAvailable("string-list editor");
  // The host edits a copy, so cancelling leaves the lexicon untouched.
  std::vector<std::string> words;
  for (const TSpellWordEntry& entry : lexicon.Words().Items()) words.push_back(entry.Word);
  const std::u16string caption = Say("Dictionary \"%s\"", {lexicon.Path().filename().string()});
  if (!host->EditWordList(caption, FLanguage, words)) return;
  lexicon.Words().Clear();
  for (std::string& entry : words) {
    if (entry.empty()) continue;
    NotePhraseLength(entry);
    lexicon.Words().Append(std::move(entry));
  }
  // The words were appended in the order the host returned them, so one sort at the end restores
  // the order. Setting the changed mark makes CloseLexicon write the file; it is not written here.
  lexicon.Words().Sort();
  lexicon.SetChanged(true);
  FManager.InvalidateResults();
  host->RefreshActiveSpellingMarks();
}

// A word's Object is the index of its replacement: the first word gets 0, the second 1. A word
// already listed has its replacement overwritten in place, so the other indexes stay valid.
// FChangeAll is not among the open lexicons and so outlives closing and reloading.
void TSpellchecker::AddChangeAll(const std::string& word, const std::string& replacement) {
  const int32_t at = FChangeAll->Words().FindExact(word);
  if (at >= 0) {
    FChangeAll->Replacements()[size_t(FChangeAll->Words()[at].Object)] = replacement;
    return;
  }
  FChangeAll->Replacements().push_back(replacement);
  FChangeAll->Words().Add(word, int32_t(FChangeAll->Replacements().size()) - 1);
}

// Falls back to code page 1252 when the language yields none. The namespace must be spelled out,
// because inside the class the plain name finds this member instead of the free function.
std::string TSpellchecker::WideToAnsi(std::u16string_view text) const {
  int32_t codePage = GetLocaleCodePage(FLanguage);
  return tessarin::WideToAnsi(text, codePage > 0 ? codePage : 1252);
}

std::u16string TSpellchecker::AnsiToWide(std::string_view text) const {
  int32_t codePage = GetLocaleCodePage(FLanguage);
  return tessarin::AnsiToWide(text, codePage > 0 ? codePage : 1252);
}

// Words arrive in the language's code page and go through UTF-16 to UTF-8 if either the settings
// or the dictionary ask for it. Without an open dictionary no word is accepted.
bool TSpellchecker::HunspellSpell(const std::string& word) const {
  if (!FHunspell) return false;
  if (FUtf || FHunspell->IsUtf8()) return FHunspell->Spell(WideToUtf8(AnsiToWide(word)));
  return FHunspell->Spell(word);
}

// Makes the same encoding choice as HunspellSpell and turns the suggestions back into the
// language's code page, so callers never see UTF-8.
std::vector<std::string> TSpellchecker::HunspellSuggest(const std::string& word) const {
  std::vector<std::string> result;
  if (!FHunspell) return result;
  const bool utf = FUtf || FHunspell->IsUtf8();
  for (std::string& suggestion : FHunspell->Suggest(utf ? WideToUtf8(AnsiToWide(word)) : word)) {
    result.push_back(utf ? WideToAnsi(Utf8ToWide(suggestion)) : std::move(suggestion));
  }
  return result;
}

}  // namespace tessarin
