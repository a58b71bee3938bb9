// HotKeyAssigning.h — what the hot-key dialogs do to the hot-key manager's assignments: the name
// of what a chord is given to, finding a chord's present owner and taking it away after asking,
// removing and restoring, and the copy that Cancel puts back.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "controls/MessageBoxes.h"
#include "ui/commands/CommandNumbers.h"
#include "ui/commands/HotKeyChords.h"

namespace tessarin {

class THotKeyManager;

// What a chord is assigned to in the Hot Keys dialog: a command (Kind Command) or one item of
// the four item lists (a font name, a size in half points, a colour).
struct THotKeyTarget {
  static constexpr int32_t Command = -1;
  int32_t Kind = Command;  // Command, or HotKeyItem::Font .. HotKeyItem::Highlight
  int32_t CommandId = 0;
  TVarCommand_Param Param;
};

// The Format Palette as the owner search sees it; by default the program's palette.
struct THotKeyPaletteAccess {
  std::function<int32_t(THotKeyChord)> ItemOfHotKey;  // -1 none; the first item never counts
  std::function<std::string(int32_t item)> ItemName;
  std::function<void(int32_t item)> ClearHotKey;
  std::function<int32_t()> ItemCount;
  std::function<THotKeyChord(int32_t item)> HotKey;
};
THotKeyPaletteAccess ProgramPaletteAccess();

class THotKeyAssigning {
public:
  explicit THotKeyAssigning(THotKeyManager& manager);

  // Defaults: ShowMessageBox, the command manager's names, the program's Format Palette.
  std::function<TModalResult(const std::u16string& text, uint8_t kind, TMessageButtons buttons)> Ask;
  std::function<std::string(int32_t command)> CommandName;
  std::function<std::string(int32_t kind, const TVarCommand_Param& param)> ParamDescription;
  THotKeyPaletteAccess Palette;

  std::string TargetName(const THotKeyTarget& target) const;
  std::vector<THotKeyChord> AssignedChords(const THotKeyTarget& target) const;
  std::vector<THotKeyChord> OriginalChords(const THotKeyTarget& target) const;
  bool HasChord(const THotKeyTarget& target, THotKeyChord chord) const;
  // The current chords differ from the defaults (for an item: it has a chord).
  bool Restorable(const THotKeyTarget& target) const;

  // The Assign button: refuses a two-stroke chord for the system-wide command and a reserved
  // chord with a message, asks before taking the chord from its owner; true when it was given.
  bool Assign(const THotKeyTarget& target, THotKeyChord chord);
  // The checks of the Hot Key dialog's OK for a palette item or a symbol named targetName: true
  // when the caller may store the chord (a present owner has lost it after Yes).
  bool Release(const std::string& targetName, THotKeyChord chord);
  void Remove(const THotKeyTarget& target, THotKeyChord chord);
  void Restore(const THotKeyTarget& target);
  // Asks first; true when the overrides and item lists were cleared.
  bool RestoreAll();

  // The Assigned Hot Keys list: chord text, TAB, name; sorted. custom marks the chords that are
  // not the command's defaults (parallel to the lines).
  std::vector<std::string> AssignedList(std::vector<bool>* custom = nullptr) const;

private:
  enum class TOwner { None, Command, Item, Palette, Symbol };
  TOwner FindOwner(THotKeyChord chord, std::string& ownerName) const;
  void TakeFromOwner(THotKeyChord chord);
  bool AskToTake(THotKeyChord chord, const std::string& targetName);
  void GiveTo(const THotKeyTarget& target, THotKeyChord chord);

  THotKeyManager& FManager;
};

// The assignments the Hot Keys dialog may change, as they were when it opened.
class THotKeysBackup {
public:
  explicit THotKeysBackup(THotKeyManager& manager);
  // Puts back the overrides and the item lists; the symbol lines stay as they are now.
  void Restore();

private:
  THotKeyManager& FManager;
  std::vector<uint8_t> FOverrides;
  std::array<std::vector<std::string>, 4> FItems;
};

// The messages the dialogs show.
std::u16string ReservedHotKeyText(THotKeyChord chord);
std::u16string TwoStrokeRefusedText(const std::string& target, const std::vector<std::string>& prefixes);

}  // namespace tessarin
