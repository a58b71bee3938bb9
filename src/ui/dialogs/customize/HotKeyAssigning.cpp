/*
 * Edits the hot-key manager's assignments directly, asking the user first when a chord already has
 * an owner. Assign runs its refusals, then AskToTake finds the owner and strips the chord from it
 * after a Yes, and GiveTo stores it for the target. A command can hold several chords and has
 * defaults to return to, while a font, size or colour keeps one chord in a tab-separated text
 * line. Messages and names go through replaceable function members that the constructor points at
 * the program's services. Changes take effect at once, so a dialog with Cancel must take a
 * THotKeysBackup before the first one.
 */
#include "ui/dialogs/customize/HotKeyAssigning.h"

#include <algorithm>
#include <set>

#include "controls/UiServices.h"
#include "foundation/SettingsBlocks.h"
#include "foundation/TStyle.h"
#include "ui/commands/HotKeyManager.h"
#include "ui/commands/HotKeySettings.h"
#include "ui/commands/TCommandManager.h"
#include "ui/formatpalette/TFormatPalette.h"

namespace tessarin {
namespace {

// Only the first "%s" is filled, so a pattern with two of them needs two calls in order, as in
// TwoStrokeRefusedText. A pattern without one comes back unchanged.
std::string Format1(std::string pattern, const std::string& value) {
  const size_t at = pattern.find("%s");
  if (at != std::string::npos) pattern.replace(at, 2, value);
  return pattern;
}

std::string SymbolName(const std::string& font, int32_t code) {
  return "'" + font + "' symbol #" + std::to_string(code);
}

std::string PaletteItemText(const std::string& name) { return "Format Palette item (" + name + ")"; }

// The result has at least one field: an empty line gives one empty string, and a trailing tab adds
// an empty last field. Callers check the count before they index.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == '\t') {
      fields.emplace_back();
    } else {
      fields.back().push_back(c);
    }
  }
  return fields;
}

// Empty text, text that doesn't start with a number and a value too big for long all give 0.
// Parsing stops at the first character that doesn't fit, so "12x" gives 12.
int32_t Number(const std::string& text) {
  try {
    return text.empty() ? 0 : int32_t(std::stol(text));
  } catch (const std::exception&) {
    return 0;
  }
}

// The first strokes of two-stroke chords, in the order users know them.
std::vector<THotKeyChord> PrefixChords(const THotKeyManager& manager) {
  using namespace ChordModifier;
  std::vector<THotKeyChord> prefixes;
  // These eight entries are all the combinations of the three modifiers, so no prefix is missed.
  // Their order is also the order of the lines in the refusal message.
  const uint32_t order[] = {Ctrl, Ctrl | Shift, Ctrl | Shift | Alt, Ctrl | Alt, Shift, Shift | Alt, Alt, 0};
  for (uint32_t modifiers : order) {
    for (int key = 1; key < 256; ++key) {
      if (manager.IsChordPrefix(MakeChord(modifiers, uint8_t(key)))) prefixes.push_back(MakeChord(modifiers, uint8_t(key)));
    }
  }
  return prefixes;
}

}  // namespace

std::u16string ReservedHotKeyText(THotKeyChord chord) {
  return MessageTextToWide(Format1("The \"%s\" hot key is reserved. Please choose another hot key.", HotKeyToText(chord)));
}

std::u16string TwoStrokeRefusedText(const std::string& target, const std::vector<std::string>& prefixes) {
  std::string list;
  // The separator goes before each entry except the first, so two prefixes become "Ctrl+K\rCtrl+Q"
  // with no stray line at the end.
  for (const std::string& prefix : prefixes) list += (list.empty() ? "" : "\r") + prefix;
  std::string text = Format1(
      "The \"%s\" operation cannot be associated with\ra hot key containing any of the following components:\r\r%s",
      target);
  return MessageTextToWide(Format1(std::move(text), list));
}

// Each function calls FormatPalette() when it is used, so the returned object holds no pointer or
// copy of palette data.
THotKeyPaletteAccess ProgramPaletteAccess() {
  THotKeyPaletteAccess access;
  access.ItemOfHotKey = [](THotKeyChord chord) {
    return FormatPalette().ItemOfHotKey(int32_t(chord));
  };
  access.ItemName = [](int32_t item) { return FormatPalette().Item(item).Name; };
  // Hot key 0 stands for none. The field is written directly, so the palette has to be marked as
  // changed separately.
  access.ClearHotKey = [](int32_t item) {
    FormatPalette().Item(item).HotKey = 0;
    FormatPalette().MarkChanged();
  };
  access.ItemCount = [] { return FormatPalette().ItemCount(); };
  access.HotKey = [](int32_t item) { return THotKeyChord(FormatPalette().Item(item).HotKey); };
  return access;
}

// The managers are looked up when a function is called, not here. A caller may replace any of
// these members before using the object, for example to answer the questions without a message
// box.
THotKeyAssigning::THotKeyAssigning(THotKeyManager& manager) : FManager(manager) {
  Ask = [](const std::u16string& text, uint8_t kind, TMessageButtons buttons) {
    return ShowMessageBox(text, kind, buttons);
  };
  CommandName = [](int32_t command) { return CommandManager().GetCommandName(command); };
  ParamDescription = [](int32_t kind, const TVarCommand_Param& param) {
    return CommandManager().GetParamDescription(kind, param);
  };
  Palette = ProgramPaletteAccess();
}

std::string THotKeyAssigning::TargetName(const THotKeyTarget& target) const {
  return target.Kind == THotKeyTarget::Command ? CommandName(target.CommandId) : ParamDescription(target.Kind, target.Param);
}

std::vector<THotKeyChord> THotKeyAssigning::AssignedChords(const THotKeyTarget& target) const {
  if (target.Kind == THotKeyTarget::Command) return FManager.GetHotKeysOfCommand(target.CommandId);
  // The index, not the chord, tells whether the item was found: a negative value means the item
  // has no hot key and the list is empty.
  int32_t index = -1;
  const THotKeyChord chord = FManager.FindItemHotKey(target.Kind, target.Param, index);
  return index >= 0 ? std::vector<THotKeyChord>{chord} : std::vector<THotKeyChord>{};
}

std::vector<THotKeyChord> THotKeyAssigning::OriginalChords(const THotKeyTarget& target) const {
  if (target.Kind != THotKeyTarget::Command) return {};
  return FManager.GetDefaultHotKeysOfCommand(target.CommandId);
}

bool THotKeyAssigning::HasChord(const THotKeyTarget& target, THotKeyChord chord) const {
  const std::vector<THotKeyChord> chords = AssignedChords(target);
  return std::find(chords.begin(), chords.end(), chord) != chords.end();
}

bool THotKeyAssigning::Restorable(const THotKeyTarget& target) const {
  // Vectors compare element by element, so the same chords in a different order also count as a
  // difference from the defaults.
  return AssignedChords(target) != OriginalChords(target);
}

// The search order is command, item list, palette, symbol, and the first hit wins. TakeFromOwner
// must search in the same order, or the owner named in the question would not be the one that
// loses the chord.
THotKeyAssigning::TOwner THotKeyAssigning::FindOwner(THotKeyChord chord, std::string& ownerName) const {
  if (const int32_t command = FManager.GetCommandOfHotKey(chord); command > 0) {
    ownerName = CommandName(command);
    return TOwner::Command;
  }
  int32_t kind = 0;
  TVarCommand_Param param;
  if (FManager.FindItemOfHotKey(chord, kind, param) >= 0) {
    ownerName = ParamDescription(kind, param);
    return TOwner::Item;
  }
  // An access object without ItemOfHotKey means there is no palette to search; when it is set,
  // ItemName must be set as well.
  if (Palette.ItemOfHotKey) {
    if (const int32_t item = Palette.ItemOfHotKey(chord); item >= 0) {
      ownerName = PaletteItemText(Palette.ItemName(item));
      return TOwner::Palette;
    }
  }
  int32_t code = 0;
  std::string font;
  if (FManager.FindSymbolOfHotKey(chord, code, font) >= 0) {
    ownerName = SymbolName(font, code);
    return TOwner::Symbol;
  }
  return TOwner::None;
}

// Removes the chord from the first owner found and stops there. Without an owner nothing happens.
void THotKeyAssigning::TakeFromOwner(THotKeyChord chord) {
  if (const int32_t command = FManager.GetCommandOfHotKey(chord); command > 0) {
    FManager.RemoveHotKey(command, chord);
    return;
  }
  int32_t kind = 0;
  TVarCommand_Param param;
  // The search returns a line number and also fills in kind, and that number is valid only in the
  // list of that kind.
  if (const int32_t line = FManager.FindItemOfHotKey(chord, kind, param); line >= 0) {
    std::vector<std::string>& lines = FManager.ItemHotKeys(kind);
    lines.erase(lines.begin() + line);
    return;
  }
  if (Palette.ItemOfHotKey) {
    if (const int32_t item = Palette.ItemOfHotKey(chord); item >= 0) {
      Palette.ClearHotKey(item);
      return;
    }
  }
  int32_t code = 0;
  std::string font;
  if (const int32_t line = FManager.FindSymbolOfHotKey(chord, code, font); line >= 0) {
    std::vector<std::string>& lines = FManager.SymbolList();
    lines.erase(lines.begin() + line);
  }
}

// True when the chord is free now: it had no owner, or the user let it be taken.
bool THotKeyAssigning::AskToTake(THotKeyChord chord, const std::string& targetName) {
  std::string owner;
  if (FindOwner(chord, owner) == TOwner::None) return true;
  std::string text = "The \"" + HotKeyToText(chord) + "\" hot key is already assigned to the \"" + owner +
                     "\" command.\rWould you like to reassign this hot key to the \"" + targetName + "\" command?";
  // Any answer but Yes leaves the owner as it was, because nothing is removed before this point.
  if (Ask(MessageTextToWide(text), MsgKind::Confirmation, MsgSet::YesNo) != MsgResult::Yes) return false;
  TakeFromOwner(chord);
  return true;
}

// A command gains the chord in addition to those it has. An item has its old lines removed first,
// so that it ends up with one chord.
void THotKeyAssigning::GiveTo(const THotKeyTarget& target, THotKeyChord chord) {
  if (target.Kind == THotKeyTarget::Command) {
    FManager.AddHotKey(target.CommandId, chord);
    return;
  }
  std::vector<std::string>& lines = FManager.ItemHotKeys(target.Kind);
  // The comma expression drops the returned chord and tests the index that the search has just
  // written. The search restarts after each erase since later lines have moved up; the loop ends
  // when the index comes back negative.
  for (int32_t index = 0; FManager.FindItemHotKey(target.Kind, target.Param, index), index >= 0;) {
    lines.erase(lines.begin() + index);
  }
  FManager.AddItemHotKey(target.Kind, target.Param, chord);
}

bool THotKeyAssigning::Assign(const THotKeyTarget& target, THotKeyChord chord) {
  if (chord == 0) return false;
  const std::string name = TargetName(target);
  // This command takes only one-stroke chords. The test comes before the question about the owner,
  // so a refused chord is not taken away from anybody.
  if (target.Kind == THotKeyTarget::Command && target.CommandId == CommandShowNextMisspelling &&
      ChordSecondKey(chord) != 0) {
    std::vector<std::string> prefixes;
    for (THotKeyChord prefix : PrefixChords(FManager)) prefixes.push_back(HotKeyToText(prefix));
    Ask(TwoStrokeRefusedText(name, prefixes), MsgKind::Information, MsgSet::Ok);
    return false;
  }
  if (IsReservedHotKey(chord)) {
    Ask(ReservedHotKeyText(chord), MsgKind::Information, MsgSet::Ok);
    return false;
  }
  // The chord must have left its owner before GiveTo stores it, otherwise two owners would share
  // it.
  if (!AskToTake(chord, name)) return false;
  GiveTo(target, chord);
  return true;
}

bool THotKeyAssigning::Release(const std::string& targetName, THotKeyChord chord) {
  if (IsReservedHotKey(chord)) {
    Ask(ReservedHotKeyText(chord), MsgKind::Information, MsgSet::Ok);
    return false;
  }
  // Only the taking is done here; storing the chord is left to the caller. A chord of 0 is not
  // filtered out as in Assign, so callers deal with it beforehand.
  return AskToTake(chord, targetName);
}

void THotKeyAssigning::Remove(const THotKeyTarget& target, THotKeyChord chord) {
  if (target.Kind == THotKeyTarget::Command) {
    FManager.RemoveHotKey(target.CommandId, chord);
  } else {
    // An item has just one chord, so removing it is the same as restoring the item to having none,
    // and the chord argument plays no part.
    Restore(target);
  }
}

void THotKeyAssigning::Restore(const THotKeyTarget& target) {
  if (target.Kind != THotKeyTarget::Command) {
    std::vector<std::string>& lines = FManager.ItemHotKeys(target.Kind);
    for (int32_t index = 0; FManager.FindItemHotKey(target.Kind, target.Param, index), index >= 0;) {
      lines.erase(lines.begin() + index);
    }
    return;
  }
  const std::vector<THotKeyChord> defaults = FManager.GetDefaultHotKeysOfCommand(target.CommandId);
  // A default chord may have been given to another command since. It is taken back from that
  // command before the override goes, so that the two do not both hold it.
  for (auto it = defaults.rbegin(); it != defaults.rend(); ++it) {
    const int32_t owner = FManager.GetCommandOfHotKey(*it);
    if (owner > 0 && owner != target.CommandId) FManager.RemoveHotKey(owner, *it);
  }
  FManager.DeleteOverride(target.CommandId);
}

bool THotKeyAssigning::RestoreAll() {
  if (Ask(u"Do you want to restore the original hot keys of Tessarin?", MsgKind::Confirmation, MsgSet::YesNo) !=
      MsgResult::Yes)
    return false;
  // Format Palette and symbol hot keys are not touched by this.
  FManager.DeleteAllOverrides();
  for (int32_t kind = 0; kind < HotKeyItemListCount; ++kind) FManager.ItemHotKeys(kind).clear();
  return true;
}

std::vector<std::string> THotKeyAssigning::AssignedList(std::vector<bool>* custom) const {
  std::vector<std::pair<std::string, bool>> lines;
  std::set<std::string> seen;
  // A command listed in several categories would give the same line again; the set lets only the
  // first through. The set stores its own copy, so the line can still be moved afterwards.
  const auto add = [&](std::string line, bool isCustom) {
    if (seen.insert(line).second) lines.emplace_back(std::move(line), isCustom);
  };
  for (int32_t row = 0; row < CommandCategoryCount; ++row) {
    for (int32_t command : CommandCategoryRow(row)) {
      // A 0 ends the row's commands, so entries after it are not read.
      if (command == 0) break;
      const std::vector<THotKeyChord> defaults = FManager.GetDefaultHotKeysOfCommand(command);
      for (THotKeyChord chord : FManager.GetHotKeysOfCommand(command)) {
        const bool isCustom = std::find(defaults.begin(), defaults.end(), chord) == defaults.end();
        add(HotKeyToText(chord) + "\t" + CommandName(command), isCustom);
      }
    }
  }
  for (int32_t kind = 0; kind < HotKeyItemListCount; ++kind) {
    for (const std::string& line : FManager.ItemHotKeys(kind)) {
      // An item line holds the item, a tab and the chord number. For fonts the first field is the
      // name, for the other lists a number; lines with fewer fields are skipped.
      const std::vector<std::string> fields = SplitTabs(line);
      if (fields.size() < 2) continue;
      TVarCommand_Param param;
      if (kind == HotKeyItem::Font) {
        param.Text = fields[0];
      } else {
        param.Value = Number(fields[0]);
      }
      add(HotKeyToText(THotKeyChord(Number(fields[1]))) + "\t" + ParamDescription(kind, param), true);
    }
  }
  for (const std::string& line : FManager.SymbolList()) {
    // A symbol line holds the font, the character code and the chord number, in this order.
    const std::vector<std::string> fields = SplitTabs(line);
    if (fields.size() < 3) continue;
    add(HotKeyToText(THotKeyChord(Number(fields[2]))) + "\t" + SymbolName(fields[0], Number(fields[1])), true);
  }
  if (Palette.ItemCount) {
    for (int32_t item = 0; item < Palette.ItemCount(); ++item) {
      if (const THotKeyChord chord = Palette.HotKey(item); chord != 0)
        add(HotKeyToText(chord) + "\t" + PaletteItemText(Palette.ItemName(item)), true);
    }
  }
  const auto lower = [](const std::string& s) {
    std::string out = s;
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
  };
  // The whole line is compared without regard to case. A tab sorts before a comma, so the line for
  // "Ctrl+K" comes ahead of one for "Ctrl+K, W".
  std::stable_sort(lines.begin(), lines.end(), [&](const auto& a, const auto& b) { return lower(a.first) < lower(b.first); });
  std::vector<std::string> result;
  if (custom) custom->clear();
  // Text and flag are sorted as pairs and split only here, which keeps custom parallel to the
  // result.
  for (auto& [line, isCustom] : lines) {
    result.push_back(std::move(line));
    if (custom) custom->push_back(isCustom);
  }
  return result;
}

// Both the override table and the item lines are copied, so later edits in the manager do not
// reach the backup.
THotKeysBackup::THotKeysBackup(THotKeyManager& manager) : FManager(manager), FOverrides(manager.OverrideTable()) {
  for (int32_t kind = 0; kind < HotKeyItemListCount; ++kind) FItems[size_t(kind)] = manager.ItemHotKeys(kind);
}

void THotKeysBackup::Restore() {
  THotKeySettings settings;
  settings.Overrides = FOverrides;
  for (size_t kind = 0; kind < FItems.size(); ++kind) settings.ComplexCommands[kind] = JoinTextLines(FItems[kind]);
  // SetHotKeys takes a complete settings object. The present symbol lines are passed back in, as
  // otherwise the call would receive none.
  settings.Symbols = JoinTextLines(FManager.SymbolList());
  FManager.SetHotKeys(settings);
}

}  // namespace tessarin
