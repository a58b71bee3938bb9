// HotKeyManager.h — the first stop of every key chord the user presses: it maps the chord to what
// it is assigned to (a command, a style of the active document, a symbol, a font, a font size, a
// colour or a Format Palette item) and runs that. It keeps the default command chords (a
// resource), the user's overrides of them, the user's other assignments, resolves two-stroke
// chords after one of three prefixes, collects a character code typed with Alt on the keypad, and
// keeps the system-wide hot keys (application-wide shortcuts here) registered while the program is
// active.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/OptionsServices.h"
#include "ui/commands/CommandNumbers.h"
#include "ui/commands/CommandServices.h"
#include "ui/commands/HotKeyChords.h"

namespace tessarin {

class TDoc;
struct THotKeySettings;

// What the manager asks of the windows around it: the document window, the document
// dispatcher's fast-navigation marks, the Format Palette and the command bars. Without a host
// none of them is there: no document window is ready, no mark is set and no palette item has a
// hot key.
class IHotKeyHost {
public:
  virtual ~IHotKeyHost() = default;
  // Jumps to the fast-navigation mark of the digit; false when the mark is empty.
  virtual bool GoToNavMark(int32_t digit) = 0;
  // The document's window exists and is ready for editing.
  virtual bool DocWindowReady(TDoc& doc) = 0;
  // The document window's operations: apply the style with index (full), insert a symbol.
  virtual void ApplyStyle(TDoc& doc, int32_t styleIndex) = 0;
  virtual void InsertSymbol(TDoc& doc, int32_t code, const std::string& fontName) = 0;
  // The active document window inserts a character typed by its code with Alt on the keypad:
  // "X..." hexadecimal, "0..." ANSI, "00..." or above 255 Unicode, otherwise the OEM code page.
  virtual void InsertCharByCode(const std::string& code) = 0;
  // The Format Palette item with the hot key, -1 for none; applying it to the selection or
  // loading it into the Format Brush.
  virtual int32_t PaletteItemOfHotKey(THotKeyChord chord) = 0;
  virtual void ApplyPaletteItem(int32_t item) = 0;
  virtual void PickUpPaletteFormat(int32_t item) = 0;
  virtual void CancelAllBarHover() = 0;
  virtual void NoteUserActivity() = 0;
};

// Hot keys that work wherever the keyboard is in the program, popup menus included: what other
// systems register system-wide, kept application-wide while the program is active.
class ISystemHotKeys {
public:
  virtual ~ISystemHotKeys() = default;
  // The shortcut with this id; false when it could not be made.
  virtual bool RegisterHotKey(int32_t id, uint32_t modifiers, uint8_t key) = 0;
  virtual void UnregisterHotKey(int32_t id) = 0;
};

// One key message as the platform layer delivers it.
struct TKeyMessage {
  uint8_t Key = 0;         // key code; for SysChar the character (8-bit code page)
  uint32_t Modifiers = 0;  // chord modifier bits held with it
  bool Keypad = false;     // the key lies on the numeric keypad
  bool AltGr = false;      // the right Alt key (AltGr) is down
  int32_t Result = 0;      // 1: handled
  bool NumLock = true;     // Num Lock is on (keypad digits arrive only then)
};

// Item lists of THotKeyManager::ItemHotKeys.
namespace HotKeyItem {
enum : int32_t { Font = 0, FontSize = 1, FontColor = 2, Highlight = 3 };
}  // namespace HotKeyItem

constexpr int32_t HotKeyItemListCount = 4;
constexpr int32_t EscapeHotKeyId = 50;
// The one command the program keeps registered as a system-wide hot key.
constexpr int32_t CommandShowNextMisspelling = 845;

class THotKeyManager final : public ICommandHotKeys, public IHotKeyManager {
public:
  // Loads the default table from the resource "HOTKEYTABLE"; a missing or short resource gives
  // no defaults.
  THotKeyManager();
  THotKeyManager(const THotKeyManager&) = delete;
  THotKeyManager& operator=(const THotKeyManager&) = delete;

  // Borrowed; nullptr for none.
  void SetHost(IHotKeyHost* host) { FHost = host; }
  IHotKeyHost* Host() const { return FHost; }
  void SetSystemHotKeys(ISystemHotKeys* system) { FSystem = system; }

  // The stored settings as start-up reads them: the override block and the lines of the item and
  // symbol lists.
  void SetHotKeys(const THotKeySettings& settings);

  // Keys.
  bool HandleKey(uint32_t modifiers, uint8_t key, bool altGr = false);
  bool DispatchHotKey(THotKeyChord chord);
  void CNKeyDown(TKeyMessage& message);
  void WMSysKeyDown(TKeyMessage& message);
  void WMSysKeyUp(TKeyMessage& message);
  void WMSysChar(TKeyMessage& message);
  THotKeyChord PendingChord() const { return FPendingChord; }
  bool HotKeyUsed() const { return FFlags & FlagHotKeyUsed; }
  // While set, commands that read a held Ctrl as a modifier ignore it.
  bool RunningHotKey() const { return FFlags & FlagRunningHotKey; }
  bool AltKeypadKey() const { return FAltKeypadKey; }
  void ClearAltKeypadKey() { FAltKeypadKey = false; }
  bool CollectingCode() const { return FCollectingCode; }
  const std::string& CollectedCode() const { return FCollectedCode; }

  // Command chords.
  int32_t GetCommandOfHotKey(THotKeyChord chord) const;
  std::vector<THotKeyChord> GetHotKeysOfCommand(int32_t command) const;
  std::vector<THotKeyChord> GetDefaultHotKeysOfCommand(int32_t command) const;
  void SetHotKeysOfCommand(int32_t command, const std::vector<THotKeyChord>& chords);
  void AddHotKey(int32_t command, THotKeyChord chord);
  void RemoveHotKey(int32_t command, THotKeyChord chord);
  void DeleteOverride(int32_t command);
  // "Restore All": a single 32-bit zero, which readers treat as empty.
  void DeleteAllOverrides();
  bool IsChordPrefix(THotKeyChord chord) const;

  // Item and symbol assignments.
  int32_t FindItemOfHotKey(THotKeyChord chord, int32_t& kind, TVarCommand_Param& param) const;
  THotKeyChord FindItemHotKey(int32_t kind, const TVarCommand_Param& param, int32_t& index) const;
  void AddItemHotKey(int32_t kind, const TVarCommand_Param& param, THotKeyChord chord);
  THotKeyChord FindSymbolHotKey(int32_t code, const std::string& fontName, int32_t& index) const;
  int32_t FindSymbolOfHotKey(THotKeyChord chord, int32_t& code, std::string& fontName) const;
  std::vector<std::string>& ItemHotKeys(int32_t kind) { return FItemHotKeys.at(size_t(kind)); }
  std::vector<std::string>& SymbolList() { return FSymbolHotKeys; }

  // Chords nothing uses, for choosing a new one.
  void ListFreeHotKeys(std::vector<THotKeyChord>& list, bool allowTwoStroke) const;
  // The caption, a TAB and the text of the command's first chord; the caption alone without one.
  std::string GetMenuCaptionWithHotKey(int32_t command, const std::string& caption) const;
  // The help context whose topic F1 opens while the command bar shows an extended hint.
  void SetHintHelpContext(int32_t context) { FHintHelpContext = context; }
  int32_t HintHelpContext() const { return FHintHelpContext; }

  // System-wide hot keys.
  void RegisterSystemHotKeys(const std::vector<int32_t>& ids);
  void UnregisterSystemHotKeys();
  const std::vector<int32_t>& RegisteredIds() const { return FRegisteredIds; }
  void RegisterEscapeHotKey();
  void UnregisterEscapeHotKey();
  bool EscRegistered() const { return FEscRegistered; }

  // The triple-Ctrl gesture of the document window.
  uint32_t LastCtrlRelease = 0;
  int32_t CtrlTapCount = 0;

  // ICommandHotKeys
  std::string HotKeyText(int32_t id) override;
  // IHotKeyManager: the settings cycle.
  std::vector<std::string> FavoriteSymbols() const override { return FFavoriteSymbols; }
  void SetFavoriteSymbols(std::vector<std::string> lines) override { FFavoriteSymbols = std::move(lines); }
  std::vector<std::string> SymbolHotKeys() const override { return FSymbolHotKeys; }
  std::vector<uint8_t> OverrideTable() const override { return FOverrides; }
  std::vector<std::string> CommandChords(int32_t list) const override { return FItemHotKeys.at(size_t(list)); }

private:
  enum : uint8_t { FlagHotKeyUsed = 1, FlagRunningHotKey = 2 };
  struct TRecord {
    size_t Offset;  // of the command field
    size_t End;     // one past the last chord
    int32_t Command;
    std::vector<THotKeyChord> Chords;
  };
  // The records from the front of the block, stopping at the first that does not fit.
  std::vector<TRecord> Records() const;
  bool RunCommandChord(THotKeyChord chord);
  bool RunDocumentChord(THotKeyChord chord);
  void RunItem(int32_t kind, const TVarCommand_Param& param);
  bool UsedByAnything(THotKeyChord chord) const;
  void SetFlag(uint8_t flag, bool on) { FFlags = on ? uint8_t(FFlags | flag) : uint8_t(FFlags & ~flag); }

  std::vector<THotKeyChord> FDefaultChords;
  std::vector<int32_t> FRegisteredIds;
  std::vector<int32_t> FDefaultItems;
  THotKeyChord FPendingChord = 0;
  std::vector<uint8_t> FOverrides;
  std::array<std::vector<std::string>, HotKeyItemListCount> FItemHotKeys;
  std::vector<std::string> FSymbolHotKeys;
  std::vector<std::string> FFavoriteSymbols;
  uint8_t FFlags = 0;
  bool FAltKeypadKey = false;
  bool FCollectingCode = false;
  std::string FCollectedCode;
  bool FEscRegistered = false;
  int32_t FHintHelpContext = 0;
  IHotKeyHost* FHost = nullptr;
  ISystemHotKeys* FSystem = nullptr;
};

// The program's one hot-key manager, created by CreateHotKeyManager before the main window and
// freed at exit; asking for it outside that time throws std::logic_error.
THotKeyManager& HotKeyManager();
bool HotKeyManagerExists();
THotKeyManager& CreateHotKeyManager();
void FreeHotKeyManager();

}  // namespace tessarin
