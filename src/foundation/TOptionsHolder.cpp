/*
 * Owns the process-wide options record and the holder that moves it between memory and a settings
 * store. Loading picks a store once from the switches and the installation, then hands the record,
 * the store, the environment and the attached participants to per-section functions. Saving runs
 * the matching section functions, but on a freshly made registry or INI store, never on the cached
 * one used for loading. CreateOptionsHolder must run first, and an environment must be set before
 * a full load or save. Participants are optional, and each is tested before use here.
 */
#include "foundation/TOptionsHolder.h"

#include <stdexcept>

#include "foundation/CommandLine.h"
#include "foundation/Errors.h"
#include "foundation/OptionsSections.h"
#include "foundation/Paths.h"
#include "foundation/TColorManager.h"
#include "foundation/TIniFile.h"
#include "foundation/TRegistryEx.h"
#include "foundation/TSettingsStorage.h"

namespace tessarin {

namespace {

std::unique_ptr<TOptions> TheOptions;
std::unique_ptr<TOptionsHolder> TheHolder;

constexpr int32_t MouseToolCommandBase = 700;
constexpr int32_t UserDataFolderKind = 3;
constexpr uint32_t ClipboardHistoryFlag = 2048;  // Edit bit 11

// Sets holder flags for the length of a call, also when it ends with an exception.
class TFlagScope {
public:
  // Remembers whether the bit was set already, so that an inner scope for the same flag leaves it
  // set for the outer one.
  TFlagScope(uint8_t& flags, uint8_t flag) : FFlags(flags), FFlag(flag), FWasSet((flags & flag) != 0) { FFlags |= flag; }
  ~TFlagScope() {
    if (!FWasSet) FFlags &= uint8_t(~FFlag);
  }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

private:
  uint8_t& FFlags;
  uint8_t FFlag;
  bool FWasSet;
};

}  // namespace

// The reference stays good only until FreeOptionsHolder, so callers must not keep it past
// shutdown.
TOptions& Options() {
  if (!TheOptions) throw std::logic_error("The options have not been created.");
  return *TheOptions;
}

bool OptionsExist() { return TheOptions != nullptr; }

// The check looks at the holder alone; a second call throws before the existing record is
// replaced.
void CreateOptionsHolder() {
  if (TheHolder) throw std::logic_error("The options holder exists already.");
  TheOptions = std::make_unique<TOptions>();
  TheHolder = std::make_unique<TOptionsHolder>();
}

// The holder goes first, in reverse order of creation, so the record still exists while the holder
// is destroyed. Calling this twice does no harm, since resetting an empty pointer does nothing.
void FreeOptionsHolder() {
  TheHolder.reset();
  TheOptions.reset();
}

TOptionsHolder& OptionsHolder() {
  if (!TheHolder) throw std::logic_error("The options holder has not been created.");
  return *TheHolder;
}

// The caller must have opened the section already. Without readMouseMode the stored value is not
// even looked at and the result is 0, whatever the defaults say, although WriteViewFlags writes
// the value for both kinds of view.
TViewFlags ReadViewFlags(TSettingsStorage& store, const TViewFlags& defaults, bool readMouseMode) {
  TViewFlags flags;
  flags.Ruler = store.ReadBool("Ruler", defaults.Ruler);
  flags.VerRuler = store.ReadBool("VerRuler", defaults.VerRuler);
  flags.ScrollBars = uint8_t(store.ReadInteger("ScrollBars", 0, 3, defaults.ScrollBars));
  flags.StatusBar = store.ReadBool("StatusBar", defaults.StatusBar);
  flags.MouseMode = readMouseMode ? uint8_t(store.ReadInteger("MouseMode", 0, 6, defaults.MouseMode)) : 0;
  return flags;
}

void WriteViewFlags(TSettingsStorage& store, const TViewFlags& flags) {
  store.WriteBool("Ruler", flags.Ruler);
  store.WriteBool("VerRuler", flags.VerRuler);
  store.WriteInteger("ScrollBars", flags.ScrollBars);
  store.WriteBool("StatusBar", flags.StatusBar);
  store.WriteInteger("MouseMode", flags.MouseMode);
}

// A 1920 by 1080 screen gives "_1920x1080".
std::string GetScreenSizeSuffix(const ISettingsEnvironment& environment) {
  return "_" + std::to_string(environment.ScreenWidth()) + "x" + std::to_string(environment.ScreenHeight());
}

// Defined here rather than in the header, where TSettingsStorage is only declared: the unique_ptr
// to it needs the complete type to delete the store.
TOptionsHolder::TOptionsHolder() = default;
TOptionsHolder::~TOptionsHolder() = default;

const ISettingsEnvironment& TOptionsHolder::Environment() const {
  if (!FEnvironment) throw TNotAvailable("settings environment");
  return *FEnvironment;
}

// Works on a copy, so FSources keeps its empty folders and the defaults are worked out anew on
// each call. The two folders are filled in independently; setting one leaves the other at its
// default.
TOverusedWordsSources TOptionsHolder::OverusedWordsSources() const {
  TOverusedWordsSources sources = FSources;
  if (sources.WordListFolder.empty()) sources.WordListFolder = ProgramFolder() / "wordlists";
  if (sources.CacheFolder.empty()) sources.CacheFolder = GetSpecialFolder(UserDataFolderKind);
  return sources;
}

std::filesystem::path TOptionsHolder::SettingsFileName() {
  return ExpandSettingsFileName(GetSwitchValue(swSettingsFileName, "Tessarin.ini"));
}

// The tests run in order of priority: not loading beats the INI switch, which beats the registry
// switch, which beats portable mode. The choice is cached, so later changes to the switches or
// files do not alter it.
TSettingsStorage& TOptionsHolder::GetStorage() {
  if (!FStorage) {
    if (HasSwitch(swDontLoadSettings)) {
      FStorage = std::make_unique<TSettingsStorage>();
    } else if (HasSwitch(swLoadSettingsFromIni)) {
      const auto file = SettingsFileName();
      if (std::filesystem::exists(file)) {
        FStorage = std::make_unique<TIniFile>(file, TIniFileMode::Read);
      } else {
        // A file asked for by switch but missing is reported, and the plain in-memory store stands
        // in for it. In portable mode a missing file instead leads to the registry, with no
        // message.
        if (FParticipants.Messages) FParticipants.Messages->ShowError("Cannot open file \"" + file.string() + "\".");
        FStorage = std::make_unique<TSettingsStorage>();
      }
    } else if (HasSwitch(swLoadSettingsFromReg)) {
      FStorage = std::make_unique<TRegistryEx>();
    } else if (PortableMode() && std::filesystem::exists(SettingsFileName())) {
      FStorage = std::make_unique<TIniFile>(SettingsFileName(), TIniFileMode::Read);
    } else {
      FStorage = std::make_unique<TRegistryEx>();
    }
  }
  FStorage->SetRootPath(SettingsRootPath);
  return *FStorage;
}

// Needs no environment, unlike LoadSettings, and leaves "Internal" as the current section. By the
// encoding of ProgramVersionNumber, 30213005 is 3 × 10,000,000 + 2 × 100,000 + 13 × 1,000 + 5,
// that is 3.2.13.5.
void TOptionsHolder::ReadLastRunVer() {
  TSettingsStorage& store = GetStorage();
  store.OpenSection("Internal");
  Options().Internal.LastRunVer = store.ReadInteger("LastRunVer", INT32_MIN, INT32_MAX, 0);
}

void TOptionsHolder::LoadAllSettings() { LoadSettings(Options(), GetStorage()); }

void TOptionsHolder::LoadSettings(TOptions& record, TSettingsStorage& store) {
  store.SetRootPath(SettingsRootPath);
  TSettingsIO io{*this, store, Environment(), FParticipants};
  LoadInternal(record, io);
  LoadTOC(record, io);
  LoadEnvelopes(record, io);
  LoadMainWindow(io);
  LoadFindReplace(io);
  LoadNewDocParams(record, io);
  LoadPreview(io);
  LoadFontHistoryAndFavorites(io);
  LoadGeneral(record, io);
  LoadDefDocTemplates(record, io);
  LoadRecentLists(io);
  LoadView(record, io);
  // Must stay after LoadView: it overwrites the ruler, scroll bar and status bar fields of the
  // record with the holder's set for normal editing.
  ApplyViewFlagsTo(record, DocViewFlags);
  LoadEdit(record, io);
  LoadLoadSave(record, io);
  LoadPrint(record, io);
  LoadPageNum(record, io);
  LoadColors(record, io);
  LoadSpellcheck(record, io);
  LoadAutocorrect(record, io);
  LoadSaveAsWeb(record, io);
  LoadClipLib(record, io);
  LoadDateTime(record, io);
  LoadOverusedWords(record, io);
  LoadWritingData(io);
  LoadEbookMeta(io);
}

// Only fills the store; the caller must call UpdateFile afterwards. SavingFlag is visible through
// Flags() to whatever runs meanwhile, and is cleared even if a section throws.
void TOptionsHolder::SaveAllSettings(const TOptions& record, TSettingsStorage& store) {
  TFlagScope saving(FFlags, SavingFlag);
  store.SetRootPath(SettingsRootPath);
  TSettingsIO io{*this, store, Environment(), FParticipants};
  SaveInternal(record, io);
  SaveTOC(record, io);
  SaveEnvelopes(record, io);
  SaveMainWindow(io);
  SaveDefDocTemplates(record, io);
  SaveRecentLists(io);
  SaveFindReplace(io);
  SaveNewDocParams(record, io);
  SavePreview(io);
  SaveGeneral(record, io);
  SaveView(record, io);
  SaveEdit(record, io);
  SaveLoadSave(record, io);
  SavePrint(record, io);
  SavePageNum(record, io);
  SaveFontHistoryAndFavorites(io);
  if (auto* languages = FParticipants.LanguageManager) languages->SaveSettings(store);
  SaveHotKeys(io);
  SaveColors(record, io);
  SaveSpellcheck(record, io);
  SaveAutocorrect(record, io);
  SaveSaveAsWeb(record, io);
  SaveClipLib(record, io);
  SaveDateTime(record, io);
  // Settings carried to another store (an INI export, the shut-down of an installation) keep
  // the List Gallery and Format Palette even when they were not opened in this run.
  const bool carryAll = (FFlags & WritingIniFlag) != 0 || HasSwitch(swShutDown);
  SaveListGallery(io, carryAll);
  SaveOverusedWords(record, io);
  SaveWritingData(io);
  SaveEbookMeta(io);
  if (auto* hyphenation = FParticipants.HyphenationManager) hyphenation->SaveSettings(store);
  if (auto* sounds = FParticipants.SoundSettings) sounds->SaveSettings(store);
  // A palette not opened in this run is skipped in an ordinary save. When everything is carried
  // over it has to be created first, so that there is an object to save.
  if (auto* palette = FParticipants.FormatPalette; palette && (palette->Exists() || carryAll)) {
    if (!palette->Exists()) palette->Create();
    palette->Save(store);
  }
}

// Portable mode needs no existing file here, unlike in GetStorage, so a first portable run can
// load from the registry and save to a new INI file.
void TOptionsHolder::SaveSettings() {
  if (HasSwitch(swDontSaveSettings)) return;
  if (HasSwitch(swSaveSettingsToIni)) SaveToIniFile(Options(), SettingsFileName());
  else if (HasSwitch(swSaveSettingsToReg)) SaveToRegistry(Options());
  else if (PortableMode()) SaveToIniFile(Options(), SettingsFileName());
  else SaveToRegistry(Options());
}

// UpdateFile is reached only when every section has been saved without an exception.
void TOptionsHolder::SaveToRegistry(const TOptions& record) {
  TRegistryEx registry;
  SaveAllSettings(record, registry);
  registry.UpdateFile();
}

void TOptionsHolder::SaveToIniFile(const TOptions& record, const std::filesystem::path& fileName) {
  // Makes SaveAllSettings carry everything. With LangDataUnpackedFlag already set, the flags go 4,
  // 6, 7 while saving, then back to 6 and 4.
  TFlagScope writingIni(FFlags, WritingIniFlag);
  TIniFile file(fileName, TIniFileMode::Write);
  SaveAllSettings(record, file);
  file.UpdateFile();
}

void TOptionsHolder::ApplyChanges() {
  TOptions& options = Options();
  const int32_t docsToKeep = options.General.DocsToKeep;
  const auto& p = FParticipants;
  if (p.ColorManager) p.ColorManager->SchemeChanged(options.Colors.ColorScheme);
  if (p.Dispatcher) {
    p.Dispatcher->RelayoutAllDocs();
    // The cast relies on the TRecentList values running from 0 to RecentListCount - 1.
    for (int32_t i = 0; i < RecentListCount; ++i) p.Dispatcher->RecentList(TRecentList(i)).SetMaxCount(docsToKeep);
  }
  if (p.ClipboardHistory) {
    // Turning the history off in the options empties it at once instead of merely stopping its
    // growth.
    if (options.Edit.Flags & ClipboardHistoryFlag) p.ClipboardHistory->SetMaxCount(docsToKeep);
    else p.ClipboardHistory->Clear();
  }
  if (p.MainWindow) {
    p.MainWindow->RefreshUI();
    p.MainWindow->UpdateDocCaptions();
    p.MainWindow->RepaintControlBoardPage();
  }
  if (p.Toolbars) p.Toolbars->ClearCachedList();
  if (p.FindReplace) p.FindReplace->CutHistories(docsToKeep);
  if (p.Toolbars) p.Toolbars->RelayoutCommandBand();
  if (p.Spellcheck) p.Spellcheck->ReloadAll();
}

void TOptionsHolder::ApplyViewFlags(const TViewFlags& flags) { ApplyViewFlagsTo(Options(), flags); }

// Only the four display fields go into the record; the mouse mode has no field there and goes to
// the main window as a command. Mode 3, the preview default, executes command 703. Nothing is
// executed when the window already has that mode, or when the window or the commands are not
// attached.
void TOptionsHolder::ApplyViewFlagsTo(TOptions& record, const TViewFlags& flags) {
  record.View.Ruler = flags.Ruler;
  record.View.VerRuler = flags.VerRuler;
  record.View.ScrollBars = flags.ScrollBars;
  record.View.StatusBar = flags.StatusBar;
  if (FParticipants.MainWindow && FParticipants.Commands && FParticipants.MainWindow->MouseToolMode() != flags.MouseMode)
    FParticipants.Commands->Execute(MouseToolCommandBase + flags.MouseMode);
}

// Always uses the global record, not one passed to a load or save. The flag is raised before the
// lookup, and nothing in this class lowers it again.
TOverusedWords_LangData& TOptionsHolder::GetOverusedWordsData(int32_t langId) {
  FFlags |= LangDataUnpackedFlag;
  auto& words = Options().OverusedWords;
  return words.OverusedWordsLangs.Get(langId, words.LangCustomData, OverusedWordsSources());
}

}  // namespace tessarin
