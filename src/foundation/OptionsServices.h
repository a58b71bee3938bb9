// OptionsServices.h — what the settings cycle asks of the system and of the objects of other
// subsystems that keep settings of their own. Each is a narrow interface that its subsystem
// implements; the main routine attaches the objects to the options holder as they are made.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/RecentFiles.h"
#include "foundation/SettingsBlocks.h"

namespace tessarin {

class TColorManager;
class TSettingsStorage;

// Facts of the running system that several defaults depend on.
class ISettingsEnvironment {
public:
  virtual ~ISettingsEnvironment() = default;
  virtual int32_t ScreenWidth() const = 0;  // pixels of the primary screen
  virtual int32_t ScreenHeight() const = 0;
  virtual int32_t ScreenPixelsPerInch() const = 0;
  // The user's locale measures in inches (the US system).
  virtual bool UsesUSMeasurement() const = 0;
  // The number under which the clipboard knows rich text.
  virtual int32_t RtfClipboardFormat() const = 0;
};

// The one error message of the cycle: a settings file named on the command line is missing.
class ISettingsMessages {
public:
  virtual ~ISettingsMessages() = default;
  virtual void ShowError(const std::string& text) = 0;
};

// Command layer: the toolbar layouts, the command manager and the hot-key manager.
class IToolbarManager {
public:
  virtual ~IToolbarManager() = default;
  // One layout as the binary block of that name: "Toolbars" or "ToolbarsClassic".
  virtual void LoadFromStorage(TSettingsStorage& store, const std::string& name) = 0;
  virtual void SaveToStorage(TSettingsStorage& store, const std::string& name) = 0;
  virtual void ClearCachedList() = 0;
  virtual void RelayoutCommandBand() = 0;
};

class ICommandManager {
public:
  virtual ~ICommandManager() = default;
  // 0 checked, 1 not checked, 2 mixed.
  virtual int32_t GetCheckState(int32_t command) = 0;
  virtual void Execute(int32_t command) = 0;
};

class IHotKeyManager {
public:
  virtual ~IHotKeyManager() = default;
  // One line per favourite symbol: font name, TAB, character code in decimal.
  virtual std::vector<std::string> FavoriteSymbols() const = 0;
  virtual void SetFavoriteSymbols(std::vector<std::string> lines) = 0;
  virtual std::vector<std::string> SymbolHotKeys() const = 0;
  virtual std::vector<uint8_t> OverrideTable() const = 0;
  // The four lists of command chords, 0..3.
  virtual std::vector<std::string> CommandChords(int32_t list) const = 0;
};

// Main window and document management.
struct TMainWindowPlacement {
  int32_t State = 2;  // 0 normal, 2 maximized
  int32_t x = 0;      // the normal-position rectangle in screen coordinates
  int32_t y = 0;
  int32_t cx = 0;
  int32_t cy = 0;
  bool operator==(const TMainWindowPlacement&) const = default;
};

enum class TDialogFilter : int32_t { OpenDoc = 0, OpenPicture, SavePicture };

class IMainWindow {
public:
  virtual ~IMainWindow() = default;
  // The state to keep (before "PrintTo" minimized the window, the state it had then) and the
  // normal-position bounds.
  virtual TMainWindowPlacement Placement() const = 0;
  // Sets the window to the normal state, gives it the bounds, then the state.
  virtual void SetPlacement(const TMainWindowPlacement& placement) = 0;
  virtual int32_t DialogFilter(TDialogFilter dialog) const = 0;
  virtual void SetDialogFilter(TDialogFilter dialog, int32_t index) = 0;
  // The list-view mode of the extended open dialog.
  virtual int32_t OpenDialogViewMode() const = 0;
  virtual void SetOpenDialogViewMode(int32_t mode) = 0;
  virtual int32_t MouseToolMode() const = 0;
  virtual void SetAcceptDroppedFiles(bool accept) = 0;
  virtual void RefreshUI() = 0;
  virtual void UpdateDocCaptions() = 0;
  virtual void RepaintControlBoardPage() = 0;
};

// What the documents open at exit are, for reopening them at the next start.
struct TOpenDocuments {
  std::filesystem::path Project;              // the open document project, empty when none
  std::vector<std::filesystem::path> Files;   // open documents that have a file that exists
  std::filesystem::path Active;               // the active document's file, empty when none
  bool ActiveMaximized = true;                // or the dispatcher's remembered state
  bool PrintingFromCommandLine = false;       // documents named on the command line to print
};

class IDocDispatcher {
public:
  virtual ~IDocDispatcher() = default;
  virtual TFileList& RecentList(TRecentList list) = 0;
  virtual TOpenDocuments OpenDocuments() const = 0;
  // Read at start-up when documents are to be reopened: ";"-separated paths in stored-path form.
  virtual void SetDocsToReload(const std::string& docs, const std::filesystem::path& activate) = 0;
  virtual std::filesystem::path TemplatesFolder() const = 0;
  // The editing records of files, names being full paths, sorted by name.
  virtual std::vector<TWritingDataEntry> WritingData() const = 0;
  virtual void SetWritingData(std::vector<TWritingDataEntry> entries) = 0;
  virtual void RelayoutAllDocs() = 0;
};

// Find/Replace window and the clipboard history.
struct TFindReplaceState {
  int32_t x = INT32_MIN;  // INT32_MIN: no position remembered
  int32_t y = INT32_MIN;
  uint8_t Size = 0;
  uint8_t FindTextFlags = 0;
  std::vector<std::u16string> FindHistory;  // first entry first
  std::vector<std::u16string> ReplaceHistory;
  bool operator==(const TFindReplaceState&) const = default;
};

class IFindReplaceWindow {
public:
  virtual ~IFindReplaceWindow() = default;
  // The position of the window when it is shown, else the remembered one.
  virtual TFindReplaceState State() const = 0;
  virtual void SetState(const TFindReplaceState& state) = 0;
  // Cuts both histories to count entries (empties them for 0), keeping the text in each box.
  virtual void CutHistories(int32_t count) = 0;
};

class IClipboardHistory {
public:
  virtual ~IClipboardHistory() = default;
  virtual void SetMaxCount(int32_t count) = 0;
  virtual void Clear() = 0;
};

// Managers and windows that write their own sections through the same store.
class ISettingsWriter {
public:
  virtual ~ISettingsWriter() = default;
  virtual void SaveSettings(TSettingsStorage& store) = 0;
};

class IFontHistory {
public:
  virtual ~IFontHistory() = default;
  virtual std::vector<std::string> FontHistory() const = 0;
  virtual void SetFontHistory(std::vector<std::string> fonts) = 0;  // kept sorted by the font manager
};

class ISpellcheckManager {
public:
  virtual ~ISpellcheckManager() = default;
  virtual void ReloadAll() = 0;
};

// A floating window whose position the settings keep while it exists.
class IFloatingWindow {
public:
  virtual ~IFloatingWindow() = default;
  virtual bool Shown() const = 0;
  virtual int32_t Left() const = 0;
  virtual int32_t Top() const = 0;
};

class IFormatPalette {
public:
  virtual ~IFormatPalette() = default;
  virtual bool Exists() const = 0;
  virtual void Create() = 0;
  virtual void Save(TSettingsStorage& store) = 0;
};

class IListGallery {
public:
  virtual ~IListGallery() = default;
  virtual bool IsLoaded() const = 0;
  // The gallery document as RTF (written while LoadSave flag 0, compact RTF, is set).
  virtual std::string WriteRtf() = 0;
};

class IInsertSymbolWindow {
public:
  virtual ~IInsertSymbolWindow() = default;
  virtual std::string FontName() const = 0;
  virtual int32_t Symbol() const = 0;
  // Its favourite-symbol map as lines of font name, TAB and decimal character code.
  virtual std::vector<std::string> FavoriteSymbols() const = 0;
};

// The eBook export's per-file data; names are full paths.
class IEbookMetaStore {
public:
  virtual ~IEbookMetaStore() = default;
  virtual std::vector<TEbookMetaEntry> EbookMeta() const = 0;
  virtual void SetEbookMeta(std::vector<TEbookMetaEntry> entries) = 0;
};

// Borrowed pointers; a null one is an object that does not exist (yet), whose part of the cycle
// is skipped. Windows that come and go (Insert Symbol, Overused Words, Format Palette) are
// attached while they exist.
struct TSettingsParticipants {
  ISettingsMessages* Messages = nullptr;
  IToolbarManager* Toolbars = nullptr;
  ICommandManager* Commands = nullptr;
  IHotKeyManager* HotKeys = nullptr;
  IMainWindow* MainWindow = nullptr;
  IDocDispatcher* Dispatcher = nullptr;
  IFindReplaceWindow* FindReplace = nullptr;
  IClipboardHistory* ClipboardHistory = nullptr;
  IFontHistory* Fonts = nullptr;
  TColorManager* ColorManager = nullptr;
  ISettingsWriter* LanguageManager = nullptr;
  ISettingsWriter* AutocorrectManager = nullptr;
  ISettingsWriter* HyphenationManager = nullptr;
  ISettingsWriter* SoundSettings = nullptr;
  ISpellcheckManager* Spellcheck = nullptr;
  IFloatingWindow* OverusedWordsWindow = nullptr;
  IFormatPalette* FormatPalette = nullptr;
  IListGallery* ListGallery = nullptr;
  IInsertSymbolWindow* InsertSymbolWindow = nullptr;
  IEbookMetaStore* EbookMeta = nullptr;
};

}  // namespace tessarin
