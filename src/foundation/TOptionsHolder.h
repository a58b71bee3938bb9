// TOptionsHolder.h — the settings model around the options record: it chooses the settings
// store, fills Options() and the objects that keep settings of their own at start-up, writes
// everything back at exit, and pushes changed options into the running program.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/OptionsServices.h"
#include "foundation/OverusedWords.h"
#include "foundation/TOptions.h"

namespace tessarin {

class TSettingsStorage;

// The view settings of normal editing or of print preview.
struct TViewFlags {
  bool Ruler = true;
  bool VerRuler = true;
  uint8_t ScrollBars = 3;  // 0..3
  bool StatusBar = true;
  uint8_t MouseMode = 0;  // mouse tool 0..6; always 0 for normal editing
  bool operator==(const TViewFlags&) const = default;
};

// The five values "Ruler", "VerRuler", "ScrollBars", "StatusBar" and "MouseMode" of the section
// that is current; defaults come from the given set. Normal editing does not keep a mouse mode.
TViewFlags ReadViewFlags(TSettingsStorage& store, const TViewFlags& defaults, bool readMouseMode);
void WriteViewFlags(TSettingsStorage& store, const TViewFlags& flags);

// "_" + screen width + "x" + screen height: one main-window position is kept per screen size.
std::string GetScreenSizeSuffix(const ISettingsEnvironment& environment);

constexpr const char* SettingsRootPath = "\\Software\\Tessarin Word Processor\\";
constexpr int32_t ProgramVersionNumber = 30213005;

class TOptionsHolder {
public:
  static constexpr uint8_t SavingFlag = 1;             // while SaveAllSettings runs
  static constexpr uint8_t WritingIniFlag = 2;         // while an INI file is written
  static constexpr uint8_t LangDataUnpackedFlag = 4;   // the overused-words block was unpacked

  TOptionsHolder();
  ~TOptionsHolder();
  TOptionsHolder(const TOptionsHolder&) = delete;
  TOptionsHolder& operator=(const TOptionsHolder&) = delete;

  uint8_t Flags() const { return FFlags; }

  // Borrowed; the main routine installs the real environment, tests a fake. Loading without one
  // throws TNotAvailable.
  void SetEnvironment(const ISettingsEnvironment* environment) { FEnvironment = environment; }
  const ISettingsEnvironment& Environment() const;
  TSettingsParticipants& Participants() { return FParticipants; }
  // The shipped word lists and the index caches of the overused-words data; by default the
  // "wordlists" folder beside the program and the user data folder.
  void SetOverusedWordsSources(TOverusedWordsSources sources) { FSources = std::move(sources); }
  TOverusedWordsSources OverusedWordsSources() const;

  // The store, chosen by the command line and the installation on the first call; every call
  // sets its root path back to SettingsRootPath.
  TSettingsStorage& GetStorage();
  // Reads "LastRunVer" of "Internal" into Options(), as the main routine does first of all.
  void ReadLastRunVer();
  // Fills Options(), the holder's fields and the attached objects from GetStorage().
  void LoadAllSettings();
  // The same from any store into any record (importing settings; tests).
  void LoadSettings(TOptions& record, TSettingsStorage& store);
  // Writes every setting of the record and of the attached objects into the store.
  void SaveAllSettings(const TOptions& record, TSettingsStorage& store);
  // The save at exit, into the store the command line and the installation choose.
  void SaveSettings();
  // Throw TFileError when the file cannot be written.
  void SaveToRegistry(const TOptions& record);
  void SaveToIniFile(const TOptions& record, const std::filesystem::path& fileName);

  // After the Options dialog and similar changes of Options().
  void ApplyChanges();
  // Makes a view-flag set current.
  void ApplyViewFlags(const TViewFlags& flags);
  // The overused-words data of the language's primary id.
  TOverusedWords_LangData& GetOverusedWordsData(int32_t langId);

  // The settings file named by "SettingsFileName" (default "Tessarin.ini"), in the documents
  // folder unless the name has a folder.
  static std::filesystem::path SettingsFileName();

  // Holder-kept values of the settings.
  std::filesystem::path BackupFolder;  // "BackupFolder" of "LoadSave"
  int32_t PreviewZoom = 100;
  uint8_t PreviewZoomKind = 4;
  TViewFlags DocViewFlags;
  TViewFlags PreviewViewFlags = {false, false, 2, true, 3};

private:
  void ApplyViewFlagsTo(TOptions& record, const TViewFlags& flags);

  uint8_t FFlags = 0;
  std::unique_ptr<TSettingsStorage> FStorage;
  const ISettingsEnvironment* FEnvironment = nullptr;
  TSettingsParticipants FParticipants;
  TOverusedWordsSources FSources;
};

// Start-up makes the holder and the empty options record, shutdown frees both; OptionsHolder()
// and Options() throw std::logic_error outside that time.
void CreateOptionsHolder();
void FreeOptionsHolder();
TOptionsHolder& OptionsHolder();

}  // namespace tessarin
