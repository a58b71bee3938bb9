/*
 * Turns key messages into chords and runs whatever each chord is assigned to. The message handlers
 * feed HandleKey, which joins a second stroke to a waiting prefix and passes the chord to
 * DispatchHotKey; that tries the hint's help topic, the navigation marks, the commands, and then
 * the active document's styles, symbols, items and palette. Command chords come from a default
 * table overlaid by a byte block of override records, while item and symbol chords live in
 * tab-separated text lines. Alt code entry runs beside this: WMSysKeyDown collects the digits and
 * WMSysKeyUp hands them over when Alt is released. The used flag links a system key press to the
 * character message after it, so one press is not handled twice.
 */
#include "ui/commands/HotKeyManager.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "document/io/IMessageBoxes.h"
#include "document/io/crypt/TEncryptionManager.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/TDoc.h"
#include "foundation/Resources.h"
#include "foundation/SettingsBlocks.h"
#include "foundation/TLayoutManager.h"
#include "foundation/TOptions.h"
#include "ui/commands/HotKeySettings.h"
#include "ui/commands/TCommandManager.h"
#include "ui/commands/THelpManager.h"

namespace tessarin {

namespace {

// Marks a failed parse. Stored numbers are compared with real codes and chords, so the marker has
// to be a value these do not take; 0 or -1 would be easier to confuse with data.
constexpr int32_t UnreadableNumber = std::numeric_limits<int32_t>::min();
constexpr int32_t UnavailableMessage = 52;
constexpr int32_t InformationKind = 2;
constexpr int32_t CommandFullScreen = 7000;
constexpr int32_t CommandApplyFontColor = 12520;
constexpr int32_t CommandApplyHighlight = 12500;

// The caller must make sure that four bytes exist at offset, as nothing is checked here. The bytes
// 58 1B 00 00 are taken from the last to the first and give 0x1B58, which is 7000.
uint32_t ReadLittleEndian(std::string_view data, size_t offset) {
  uint32_t value = 0;
  // The cast to uint8_t matters where char is signed: a byte of 0x80 or more would otherwise be
  // sign-extended and set all the higher bits of the value.
  for (size_t i = 4; i-- > 0;) value = value << 8 | uint8_t(data[offset + i]);
  return value;
}
uint32_t ReadLittleEndian(const std::vector<uint8_t>& data, size_t offset) {
  uint32_t value = 0;
  for (size_t i = 4; i-- > 0;) value = value << 8 | data[offset + i];
  return value;
}
// Inverse of ReadLittleEndian: 7000 (0x1B58) is appended as 58 1B 00 00, whatever the byte order
// of the machine.
void AppendLittleEndian(std::vector<uint8_t>& data, uint32_t value) {
  for (int i = 0; i < 4; ++i) data.push_back(uint8_t(value >> (8 * i)));
}

// A decimal number of a list line; the most negative value when the text is none.
int32_t ReadNumber(std::string_view text) {
  // std::from_chars accepts a minus sign but no plus sign, so one leading plus is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text: "12" gives 12, while "12x", an empty text, a lone plus
  // sign or a number beyond 32 bits gives UnreadableNumber.
  return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value : UnreadableNumber;
}

// The result holds at least one field, even for an empty line, so callers may read fields[0]
// unchecked. Adjacent tabs give an empty field between them. The fields are views into the line
// and become invalid when the line is changed or erased.
std::vector<std::string_view> SplitAtTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  for (size_t start = 0;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

// The field at index, empty when the line has fewer.
std::string_view Field(const std::vector<std::string_view>& fields, size_t index) {
  return index < fields.size() ? fields[index] : std::string_view();
}

bool IsKeypadDigit(uint8_t key) { return key >= VirtualKey::Numpad0 && key <= VirtualKey::Numpad9; }
bool IsModifierKey(uint8_t key) { return key == VirtualKey::Shift || key == VirtualKey::Control || key == VirtualKey::Menu; }

// Assignments whose refusal is not worth a message: nothing to close, save, undo or browse.
bool RefusedSilently(int32_t command) {
  constexpr int32_t silent[] = {140, Cmd::SaveDocument, Cmd::SaveAllDocuments, 3840, 3860, Cmd::PreviousBrowseObject,
                                Cmd::NextBrowseObject};
  return std::find(std::begin(silent), std::end(silent), command) != std::end(silent);
}

// Null without a command manager, and also when its services hold no windows, so callers test the
// result before using it.
ICommandWindows* Windows() { return CommandManagerExists() ? CommandManager().Services().Windows : nullptr; }

TDoc* ActiveDoc() {
  ICommandWindows* windows = Windows();
  return windows ? windows->ActiveDoc() : nullptr;
}

}  // namespace

THotKeyManager::THotKeyManager() {
  const std::string_view data = GetResourceData("HOTKEYTABLE", "HOTKEYTABLE");
  // A table entry takes eight bytes, four for the chord and four for the item. Any other size
  // means the two halves cannot be paired, and the manager starts without defaults.
  if (data.size() % 8 != 0) return;
  const size_t count = data.size() / 8;
  for (size_t i = 0; i < count; ++i) {
    // The chords come first as one block and the items follow in the same order. With 16 bytes
    // count is 2: the chords lie at offsets 0 and 4, their items at 8 and 12. Both vectors must
    // stay parallel, because lookups carry an index from one to the other.
    FDefaultChords.push_back(ReadLittleEndian(data, 4 * i));
    FDefaultItems.push_back(int32_t(ReadLittleEndian(data, 4 * (count + i))));
  }
}

void THotKeyManager::SetHotKeys(const THotKeySettings& settings) {
  FOverrides = settings.Overrides;
  // An empty block is stored as the same four zero bytes that DeleteAllOverrides writes, so both
  // forms of "no overrides" look alike to OverrideTable.
  if (FOverrides.empty()) FOverrides.assign(4, 0);
  for (size_t i = 0; i < FItemHotKeys.size(); ++i) FItemHotKeys[i] = SplitTextLines(settings.ComplexCommands[i]);
  FSymbolHotKeys = SplitTextLines(settings.Symbols);
}

// --- Keys -----------------------------------------------------------------------------------

bool THotKeyManager::HandleKey(uint32_t modifiers, uint8_t key, bool altGr) {
  // A modifier pressed alone forms no chord. Returning before FPendingChord is touched also lets a
  // prefix go on waiting while the user presses Ctrl or Shift for the second stroke.
  if (IsModifierKey(key) || altGr) return false;
  modifiers &= ChordModifier::Shift | ChordModifier::Alt | ChordModifier::Ctrl;
  // The middle keypad key reports Clear when Num Lock is off. Mapping it to Numpad5 gives it the
  // same chord in both states, except with Alt alone, where it stays Clear.
  if (key == VirtualKey::Clear && modifiers != ChordModifier::Alt) key = VirtualKey::Numpad5;
  if (IsChordPrefix(FPendingChord)) {
    // The second key goes into the bits from 16 upwards, and its modifiers are dropped: after a
    // prefix, K and Ctrl+K both add 0x4B0000 and so complete the same chord.
    FPendingChord |= uint32_t(key) << 16;
  } else {
    FPendingChord = MakeChord(modifiers, key);
  }
  bool used = false;
  try {
    used = DispatchHotKey(FPendingChord);
  } catch (...) {
    // An exception must not leave a finished chord pending. A prefix is kept, as on the normal
    // path below, so that the next key can complete it.
    if (!IsChordPrefix(FPendingChord)) FPendingChord = 0;
    throw;
  }
  if (!IsChordPrefix(FPendingChord)) FPendingChord = 0;
  return used;
}

bool THotKeyManager::DispatchHotKey(THotKeyChord chord) {
  // The destructor cancels the hover on every way out of this method, early returns and exceptions
  // included.
  struct TEndHover {
    IHotKeyHost* Host;
    ~TEndHover() {
      if (Host) Host->CancelAllBarHover();
    }
  } endHover{FHost};

  if (FHintHelpContext != 0 && chord == MakeChord(0, VirtualKey::F1)) {
    GetHelpManager().ShowTopic(FHintHelpContext);
    return true;
  }
  const uint8_t key = ChordKey(chord);
  // Ctrl with a digit tries the navigation mark first: Ctrl+3 asks for mark 3. When the host finds
  // that mark empty, the chord goes on to the ordinary assignments. The test for a second key
  // keeps two-stroke chords out of this.
  if (ChordModifiers(chord) == ChordModifier::Ctrl && ChordSecondKey(chord) == 0 && key >= VirtualKey::Digit0 &&
      key <= VirtualKey::Digit9 && FHost && FHost->GoToNavMark(key - VirtualKey::Digit0)) {
    return true;
  }
  // The flag is raised only while the chord's action runs, and the destructor lowers it even when
  // a command throws. Otherwise commands would go on ignoring a held Ctrl after the hot key has
  // ended.
  struct TRunning {
    THotKeyManager& Manager;
    explicit TRunning(THotKeyManager& manager) : Manager(manager) { Manager.SetFlag(FlagRunningHotKey, true); }
    ~TRunning() { Manager.SetFlag(FlagRunningHotKey, false); }
  } running(*this);
  if (RunCommandChord(chord)) return true;
  return RunDocumentChord(chord);
}

bool THotKeyManager::RunCommandChord(THotKeyChord chord) {
  const int32_t command = GetCommandOfHotKey(chord);
  // Negative means that no command has the chord, which leaves it to RunDocumentChord. From here
  // on the chord counts as handled even when the command is refused, so it reaches neither the
  // document's assignments nor the text.
  if (command < 0) return false;
  SetFlag(FlagHotKeyUsed, true);
  // The prefixes of two-stroke chords belong to item 0, which runs nothing: they are swallowed.
  if (command == 0) return true;
  TCommandManager& commands = CommandManager();
  if (commands.IsEnabled(command)) {
    commands.Execute(command);
  } else if (!RefusedSilently(command)) {
    const std::string name = commands.GetCommandName(command, false, false, true);
    const std::string reason = commands.GetDisabledReason();
    const std::u16string text = name.empty() ? Say("This command is currently unavailable because %s.", {reason})
                                              : Say("The \"%s\" command is currently unavailable because %s.", {name, reason});
    if (IMessageBoxes* boxes = MessageBoxes()) boxes->ShowOptionalMessage(text, InformationKind, UnavailableMessage);
  }
  return true;
}

bool THotKeyManager::RunDocumentChord(THotKeyChord chord) {
  TDoc* doc = ActiveDoc();
  // Styles, symbols, items and palette formats act on a document, so without a ready document
  // window the chord is reported as not handled, a two-stroke chord included.
  if (!doc || !FHost || !FHost->DocWindowReady(*doc)) return false;
  struct TActivity {
    IHotKeyHost& Host;
    ~TActivity() { Host.NoteUserActivity(); }
  } activity{*FHost};

  // The first match wins, in the order style, symbol, item, palette. A style therefore hides a
  // symbol that has the same chord.
  if (doc->Styles().IsHotKeyUsed(int32_t(chord))) {
    SetFlag(FlagHotKeyUsed, true);
    FHost->ApplyStyle(*doc, doc->Styles().IndexOfHotKey(int32_t(chord)));
    return true;
  }
  // Running backwards lets the line added last win, and it allows a malformed line to be erased on
  // the spot without shifting the lines still to be visited.
  for (size_t i = FSymbolHotKeys.size(); i-- > 0;) {
    const std::vector<std::string_view> fields = SplitAtTabs(FSymbolHotKeys[i]);
    const int32_t code = fields.size() == 3 ? ReadNumber(fields[1]) : UnreadableNumber;
    const int32_t lineChord = fields.size() == 3 ? ReadNumber(fields[2]) : UnreadableNumber;
    // A usable line has a font name, a code from 32 to 65535 and a readable chord, separated by
    // tabs. A line that fails is removed from the list itself, so SymbolHotKeys no longer returns
    // it either.
    if (fields.size() != 3 || fields[0].empty() || code < 32 || code > 65535 || lineChord == UnreadableNumber) {
      FSymbolHotKeys.erase(FSymbolHotKeys.begin() + std::ptrdiff_t(i));
      continue;
    }
    if (uint32_t(lineChord) == chord) {
      SetFlag(FlagHotKeyUsed, true);
      FHost->InsertSymbol(*doc, code, std::string(fields[0]));
      return true;
    }
  }
  int32_t kind = 0;
  TVarCommand_Param param;
  if (FindItemOfHotKey(chord, kind, param) >= 0) {
    SetFlag(FlagHotKeyUsed, true);
    RunItem(kind, param);
    return true;
  }
  if (const int32_t item = FHost->PaletteItemOfHotKey(chord); item >= 0) {
    SetFlag(FlagHotKeyUsed, true);
    ICommandWindows* windows = Windows();
    const int32_t tool = windows ? windows->MouseTool() : MouseTool::Normal;
    // With a selection the format is applied at once. Without one, or while the Format Brush is
    // the current tool, the format is loaded into the brush instead.
    if (HasSelection(*doc) && tool != MouseTool::FormatBrush) {
      FHost->ApplyPaletteItem(item);
    } else {
      FHost->PickUpPaletteFormat(item);
    }
    return true;
  }
  // An unassigned two-stroke chord is swallowed rather than typed.
  return ChordSecondKey(chord) != 0;
}

void THotKeyManager::RunItem(int32_t kind, const TVarCommand_Param& param) {
  TCommandManager& commands = CommandManager();
  switch (kind) {
    case HotKeyItem::Font: commands.ExecuteWithParam(Cmd::Font, param); return;
    case HotKeyItem::FontSize: commands.ExecuteWithParam(Cmd::FontSize, param); return;
    default: break;
  }
  // Only the two colour lists get this far. The colour is stored in the options and the toolbars
  // are repainted before any command runs, so that the command finds the new colour in place.
  const bool font = kind == HotKeyItem::FontColor;
  (font ? Options().Internal.FontCol : Options().Internal.HiliteCol) = param.Value;
  commands.RepaintToolbars();
  ICommandWindows* windows = Windows();
  const int32_t tool = windows ? windows->MouseTool() : MouseTool::Normal;
  // If the matching colour tool is not active, its command is run. If it already is, the new
  // colour goes to the selection, and without a selection only the stored colour changes.
  if (tool != (font ? MouseTool::FontColor : MouseTool::Highlight)) {
    commands.Execute(font ? Cmd::FontColor : Cmd::Highlight);
  } else if (TDoc* doc = ActiveDoc(); doc && HasSelection(*doc)) {
    commands.Execute(font ? CommandApplyFontColor : CommandApplyHighlight);
  }
}

void THotKeyManager::CNKeyDown(TKeyMessage& message) {
  GetEncryptionManager().AddRandomness(message.Key);
  if (message.Key == VirtualKey::Escape) {
    // Escape leaves full-screen mode before any chord is looked up, so an assignment of plain
    // Escape works only outside that mode.
    if (ICommandWindows* windows = Windows(); windows && windows->FullScreen()) {
      CommandManager().Execute(CommandFullScreen);
      message.Result = 1;
      return;
    }
  }
  message.Result = HandleKey(message.Modifiers, message.Key, message.AltGr) ? 1 : 0;
}

void THotKeyManager::WMSysKeyDown(TKeyMessage& message) {
  GetEncryptionManager().AddRandomness(message.Key);
  // Cleared for each system key press, because WMSysChar reads the flag to learn whether this
  // press has already been used.
  SetFlag(FlagHotKeyUsed, false);
  const uint8_t key = message.Key;
  const bool onlyAlt = message.Modifiers == ChordModifier::Alt;
  const bool keypadNavigation = message.Keypad && ((key >= VirtualKey::Prior && key <= VirtualKey::Down) ||
                                                   key == VirtualKey::Clear || key == VirtualKey::Insert);
  // Keypad digits arrive as such only while Num Lock is on.
  FAltKeypadKey = onlyAlt && (keypadNavigation || IsKeypadDigit(key));

  // A code starts only with Alt alone, Num Lock on and a document open. The first key decides its
  // form: X opens a hexadecimal code, a keypad digit a decimal one.
  if (!FCollectingCode && onlyAlt && message.NumLock && ActiveDoc() && (IsKeypadDigit(key) || key == 'X')) {
    FCollectingCode = true;
    if (key == 'X') {
      FCollectedCode = "X";
      // Letters also produce a character message, and with the flag set WMSysChar leaves it alone.
      SetFlag(FlagHotKeyUsed, true);
    } else {
      FCollectedCode = std::string(1, char('0' + key - VirtualKey::Numpad0));
    }
    message.Result = 1;
    return;
  }
  // The letters A to F count as digits only after a leading X. Alt with X, keypad 4 and B collects
  // "X4B"; in a code that began with a digit, B ends the collecting and is treated as an ordinary
  // chord.
  const bool hexLetter = FCollectedCode.starts_with('X') && key >= 'A' && key <= 'F';
  if (FCollectingCode && onlyAlt && message.NumLock && (IsKeypadDigit(key) || hexLetter)) {
    if (hexLetter) {
      FCollectedCode += char(key);
      SetFlag(FlagHotKeyUsed, true);
    } else {
      FCollectedCode += char('0' + key - VirtualKey::Numpad0);
    }
    message.Result = 1;
    return;
  }
  // Any other key, a modifier included, abandons the code, so that a later release of Alt inserts
  // nothing.
  FCollectingCode = false;
  FCollectedCode.clear();
  if (!IsModifierKey(key)) message.Result = HandleKey(message.Modifiers, key, message.AltGr) ? 1 : 0;
}

void THotKeyManager::WMSysKeyUp(TKeyMessage& message) {
  if (message.Key == VirtualKey::Menu) {
    // The state is reset before the host is called, so an insertion that throws or sends further
    // key messages does not find the old code still being collected.
    const bool collecting = std::exchange(FCollectingCode, false);
    const std::string code = std::exchange(FCollectedCode, std::string());
    if (collecting && FHost && ActiveDoc()) {
      FHost->InsertCharByCode(code);
      message.Result = 1;
    }
    return;
  }
  // Releasing a digit or letter in mid-code is marked as handled and leaves the code as it is;
  // only the release of Alt ends it.
  if (FCollectingCode) message.Result = 1;
}

void THotKeyManager::WMSysChar(TKeyMessage& message) {
  GetEncryptionManager().AddRandomness(message.Key);
  if (HotKeyUsed()) return;
  uint8_t key = message.Key;
  // A character from the upper half of the code page is no key code. The current keyboard layout
  // translates it: the low byte of its scan entry is the key, and a negative entry means that no
  // key produces the character.
  if (key >= 128) {
    key = 0;
    if (LayoutManagerExists()) {
      TLayoutManager& layouts = LayoutManager();
      layouts.LoadLayouts();
      // A negative index turns into a huge unsigned number here, so the one comparison below
      // rejects both ends of the range.
      const size_t current = size_t(layouts.CurrentIndex());
      if (current < layouts.Layouts().size()) {
        const int16_t scan = layouts.Layouts()[current]->KeyScan[message.Key];
        if (scan >= 0) key = uint8_t(scan & 0xFF);
      }
    }
    if (key == 0) return;
  }
  message.Result = HandleKey(message.Modifiers, key, message.AltGr) ? 1 : 0;
}

// --- Command chords -------------------------------------------------------------------------

std::vector<THotKeyManager::TRecord> THotKeyManager::Records() const {
  std::vector<TRecord> records;
  size_t offset = 0;
  // A trailing 32-bit zero (or a damaged tail) ends the block.
  while (FOverrides.size() - offset > 4) {
    // A record needs eight bytes for its command and count. This test also keeps the subtraction
    // in the count check below from going under zero.
    if (FOverrides.size() - offset < 8) break;
    const auto command = int32_t(ReadLittleEndian(FOverrides, offset));
    const uint32_t count = ReadLittleEndian(FOverrides, offset + 4);
    // Dividing the bytes left, rather than multiplying the count, keeps a huge count from
    // overflowing. With 16 bytes left, (16 - 8) / 4 allows two chords; a count of 3 ends the
    // reading, and the records before it stay valid.
    if (count > (FOverrides.size() - offset - 8) / 4) break;
    TRecord record{offset, offset + 8 + 4 * size_t(count), command, {}};
    for (uint32_t i = 0; i < count; ++i) record.Chords.push_back(ReadLittleEndian(FOverrides, offset + 8 + 4 * size_t(i)));
    records.push_back(std::move(record));
    offset = records.back().End;
  }
  return records;
}

// Override records are searched before the defaults. Returns -1 when the chord runs nothing, while
// 0 is a real answer that stands for a prefix.
int32_t THotKeyManager::GetCommandOfHotKey(THotKeyChord chord) const {
  for (const TRecord& record : Records()) {
    if (std::find(record.Chords.begin(), record.Chords.end(), chord) != record.Chords.end()) return record.Command;
  }
  const auto it = std::find(FDefaultChords.begin(), FDefaultChords.end(), chord);
  if (it == FDefaultChords.end()) return -1;
  const int32_t item = FDefaultItems[size_t(it - FDefaultChords.begin())];
  // A default entry counts only if its command still has the chord. An override replaces the
  // command's whole list, so the chord may have been taken away although the table still names it.
  const std::vector<THotKeyChord> current = GetHotKeysOfCommand(item);
  return std::find(current.begin(), current.end(), chord) != current.end() ? item : -1;
}

// An override with no chords is still an override: it returns an empty list and hides the
// defaults. That is how a command can be left without a hot key.
std::vector<THotKeyChord> THotKeyManager::GetHotKeysOfCommand(int32_t command) const {
  for (TRecord& record : Records()) {
    if (record.Command == command) return std::move(record.Chords);
  }
  return GetDefaultHotKeysOfCommand(command);
}

std::vector<THotKeyChord> THotKeyManager::GetDefaultHotKeysOfCommand(int32_t command) const {
  std::vector<THotKeyChord> chords;
  // The binary search needs FDefaultItems in ascending order, as the resource must supply it.
  // Equal items then lie side by side, and the loop collects their chords in table order.
  const auto first = std::lower_bound(FDefaultItems.begin(), FDefaultItems.end(), command);
  for (auto it = first; it != FDefaultItems.end() && *it == command; ++it) chords.push_back(FDefaultChords[size_t(it - FDefaultItems.begin())]);
  return chords;
}

void THotKeyManager::DeleteOverride(int32_t command) {
  const std::vector<TRecord> records = Records();
  // Erasing from the back keeps the offsets of the earlier records valid. All records of the
  // command go, so a duplicate cannot come back to life.
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    if (it->Command == command) {
      FOverrides.erase(FOverrides.begin() + std::ptrdiff_t(it->Offset), FOverrides.begin() + std::ptrdiff_t(it->End));
    }
  }
}

void THotKeyManager::DeleteAllOverrides() { FOverrides.assign(4, 0); }

void THotKeyManager::SetHotKeysOfCommand(int32_t command, const std::vector<THotKeyChord>& chords) {
  DeleteOverride(command);
  std::vector<uint8_t> record;
  AppendLittleEndian(record, uint32_t(command));
  AppendLittleEndian(record, uint32_t(chords.size()));
  for (THotKeyChord chord : chords) AppendLittleEndian(record, chord);
  // The record goes in at the front, which leaves the closing zero at the end and makes Records
  // return the newest override first. If two overrides claim one chord, the command set last gets
  // it.
  FOverrides.insert(FOverrides.begin(), record.begin(), record.end());
}

void THotKeyManager::AddHotKey(int32_t command, THotKeyChord chord) {
  // The list starts from the chords in force, so the first addition copies the defaults into the
  // override instead of losing them.
  std::vector<THotKeyChord> chords = GetHotKeysOfCommand(command);
  chords.push_back(chord);
  SetHotKeysOfCommand(command, chords);
}

void THotKeyManager::RemoveHotKey(int32_t command, THotKeyChord chord) {
  std::vector<THotKeyChord> chords = GetHotKeysOfCommand(command);
  const auto last = std::find(chords.rbegin(), chords.rend(), chord);
  // The last occurrence is removed. A reverse iterator's base lies one past its element, hence the
  // step forward first. The override is written even if nothing was found or nothing remains, and
  // an empty one switches the defaults off.
  if (last != chords.rend()) chords.erase(std::next(last).base());
  SetHotKeysOfCommand(command, chords);
}

bool THotKeyManager::IsChordPrefix(THotKeyChord chord) const {
  // Zero is the idle state of FPendingChord and must not count as a prefix. A chord with a second
  // key is already complete.
  if (chord == 0 || ChordSecondKey(chord) != 0) return false;
  // The table has to begin with the three prefixes, since their position alone identifies them.
  for (size_t i = 0; i < 3 && i < FDefaultChords.size(); ++i) {
    if (FDefaultChords[i] == chord) return true;
  }
  return false;
}

// --- Items and symbols ----------------------------------------------------------------------

int32_t THotKeyManager::FindItemOfHotKey(THotKeyChord chord, int32_t& kind, TVarCommand_Param& param) const {
  for (int32_t list = 0; list < HotKeyItemListCount; ++list) {
    const std::vector<std::string>& lines = FItemHotKeys[size_t(list)];
    for (size_t i = lines.size(); i-- > 0;) {
      const std::vector<std::string_view> fields = SplitAtTabs(lines[i]);
      // A line holds the item, a tab and the chord as a signed decimal number. A line without a
      // second field reads as UnreadableNumber and is passed over.
      if (ReadNumber(Field(fields, 1)) != int32_t(chord)) continue;
      kind = list;
      param = {};
      if (list == HotKeyItem::Font) {
        param.Text = std::string(fields[0]);
      } else {
        param.Value = ReadNumber(fields[0]);
      }
      return int32_t(i);
    }
  }
  return -1;
}

// The index tells whether a line was found: it is -1 if there is none, and the chord is then 0.
// Fonts are compared as text, the other lists by number.
THotKeyChord THotKeyManager::FindItemHotKey(int32_t kind, const TVarCommand_Param& param, int32_t& index) const {
  index = -1;
  if (kind < 0 || kind >= HotKeyItemListCount) return 0;
  const std::vector<std::string>& lines = FItemHotKeys[size_t(kind)];
  for (size_t i = lines.size(); i-- > 0;) {
    const std::vector<std::string_view> fields = SplitAtTabs(lines[i]);
    const bool same = kind == HotKeyItem::Font ? fields[0] == param.Text : ReadNumber(fields[0]) == param.Value;
    if (!same) continue;
    index = int32_t(i);
    return THotKeyChord(ReadNumber(Field(fields, 1)));
  }
  return 0;
}

void THotKeyManager::AddItemHotKey(int32_t kind, const TVarCommand_Param& param, THotKeyChord chord) {
  if (kind < 0 || kind >= HotKeyItemListCount) throw std::out_of_range("hot-key item list " + std::to_string(kind));
  std::vector<std::string>& lines = FItemHotKeys[size_t(kind)];
  // An item has one chord at most: the new one replaces the old line.
  for (int32_t index = 0; FindItemHotKey(kind, param, index), index >= 0;) lines.erase(lines.begin() + index);
  const std::string item = kind == HotKeyItem::Font ? param.Text : std::to_string(param.Value);
  // The chord is written as a signed number because ReadNumber parses 32-bit signed values; the
  // readers convert it back. A font size of 12 with chord 65 would be stored as 12, a tab and 65.
  lines.push_back(item + "\t" + std::to_string(int32_t(chord)));
}

THotKeyChord THotKeyManager::FindSymbolHotKey(int32_t code, const std::string& fontName, int32_t& index) const {
  index = -1;
  for (size_t i = FSymbolHotKeys.size(); i-- > 0;) {
    const std::vector<std::string_view> fields = SplitAtTabs(FSymbolHotKeys[i]);
    if (fields[0] != fontName || ReadNumber(Field(fields, 1)) != code) continue;
    index = int32_t(i);
    return THotKeyChord(ReadNumber(Field(fields, 2)));
  }
  return 0;
}

// The code and font name are set only on success; with -1 they keep what the caller put in.
int32_t THotKeyManager::FindSymbolOfHotKey(THotKeyChord chord, int32_t& code, std::string& fontName) const {
  for (size_t i = FSymbolHotKeys.size(); i-- > 0;) {
    const std::vector<std::string_view> fields = SplitAtTabs(FSymbolHotKeys[i]);
    if (ReadNumber(Field(fields, 2)) != int32_t(chord)) continue;
    code = ReadNumber(Field(fields, 1));
    fontName = std::string(fields[0]);
    return int32_t(i);
  }
  return -1;
}

// --- Texts and free chords ------------------------------------------------------------------

bool THotKeyManager::UsedByAnything(THotKeyChord chord) const {
  int32_t kind = 0;
  TVarCommand_Param param;
  int32_t code = 0;
  std::string font;
  return IsReservedHotKey(chord) || GetCommandOfHotKey(chord) >= 0 || FindItemOfHotKey(chord, kind, param) >= 0 ||
         FindSymbolOfHotKey(chord, code, font) >= 0 || (FHost && FHost->PaletteItemOfHotKey(chord) >= 0);
}

void THotKeyManager::ListFreeHotKeys(std::vector<THotKeyChord>& list, bool allowTwoStroke) const {
  using namespace ChordModifier;
  const auto offer = [&](THotKeyChord chord) {
    if (!UsedByAnything(chord)) list.push_back(chord);
  };
  const uint32_t modifierSets[] = {0, Ctrl, Shift, Ctrl | Shift, Ctrl | Alt, Shift | Alt, Ctrl | Shift | Alt};
  for (uint32_t modifiers : modifierSets) {
    // Letters are not offered plain or with Shift, where they type text, nor with Ctrl+Alt, which
    // Windows also reports for AltGr and its characters.
    if (modifiers != 0 && modifiers != Shift && modifiers != (Ctrl | Alt)) {
      for (uint8_t key = 'A'; key <= 'Z'; ++key) offer(MakeChord(modifiers, key));
    }
    if (modifiers == Ctrl) {
      for (uint8_t key = '0'; key <= '9'; ++key) offer(MakeChord(modifiers, key));
    }
    for (uint8_t key = VirtualKey::F1; key <= VirtualKey::F12; ++key) offer(MakeChord(modifiers, key));
  }
  if (!allowTwoStroke) return;
  for (size_t i = 0; i < 3 && i < FDefaultChords.size(); ++i) {
    const THotKeyChord prefix = FDefaultChords[i];
    // The second key is offered without modifiers, matching HandleKey, which ignores them there.
    // Found chords are appended, so the caller's list keeps its earlier entries.
    for (uint8_t key = 'A'; key <= 'Z'; ++key) offer(prefix | uint32_t(key) << 16);
    for (uint8_t key = '0'; key <= '9'; ++key) offer(prefix | uint32_t(key) << 16);
    for (uint8_t key = VirtualKey::F1; key <= VirtualKey::F12; ++key) offer(prefix | uint32_t(key) << 16);
  }
}

std::string THotKeyManager::GetMenuCaptionWithHotKey(int32_t command, const std::string& caption) const {
  const std::vector<THotKeyChord> chords = GetHotKeysOfCommand(command);
  return chords.empty() ? caption : caption + "\t" + HotKeyToText(chords.front());
}

std::string THotKeyManager::HotKeyText(int32_t id) {
  const std::vector<THotKeyChord> chords = GetHotKeysOfCommand(id);
  return chords.empty() ? std::string() : HotKeyToText(chords.front());
}

// --- System-wide hot keys -------------------------------------------------------------------

void THotKeyManager::RegisterSystemHotKeys(const std::vector<int32_t>& ids) {
  // The earlier set is released first, so calling this again replaces the registrations rather
  // than adding to them. Only the first chord of each command is registered.
  UnregisterSystemHotKeys();
  for (int32_t id : ids) {
    const std::vector<THotKeyChord> chords = GetHotKeysOfCommand(id);
    if (chords.empty()) continue;
    // Failures go unreported; the number is remembered so that unregistering stays paired.
    if (FSystem) FSystem->RegisterHotKey(id, ChordModifiers(chords.front()), ChordKey(chords.front()));
    FRegisteredIds.push_back(id);
  }
}

void THotKeyManager::UnregisterSystemHotKeys() {
  // The list is emptied before the loop starts, so a second call has nothing left to unregister.
  for (int32_t id : std::exchange(FRegisteredIds, {})) {
    if (FSystem) FSystem->UnregisterHotKey(id);
  }
}

void THotKeyManager::RegisterEscapeHotKey() {
  // The flag makes repeated calls harmless and pairs each registration with one release. It is set
  // whatever the system answers.
  if (FEscRegistered) return;
  if (FSystem) FSystem->RegisterHotKey(EscapeHotKeyId, 0, VirtualKey::Escape);
  FEscRegistered = true;
}

void THotKeyManager::UnregisterEscapeHotKey() {
  if (!FEscRegistered) return;
  if (FSystem) FSystem->UnregisterHotKey(EscapeHotKeyId);
  FEscRegistered = false;
}

// --- The program's instance -----------------------------------------------------------------

namespace {
std::unique_ptr<THotKeyManager> TheHotKeyManager;
}  // namespace

THotKeyManager& HotKeyManager() {
  if (!TheHotKeyManager) throw std::logic_error("the hot-key manager does not exist");
  return *TheHotKeyManager;
}

bool HotKeyManagerExists() { return TheHotKeyManager != nullptr; }

THotKeyManager& CreateHotKeyManager() {
  // An existing manager is replaced and destroyed, so references obtained earlier from
  // HotKeyManager must not be used afterwards.
  TheHotKeyManager = std::make_unique<THotKeyManager>();
  return *TheHotKeyManager;
}

void FreeHotKeyManager() { TheHotKeyManager.reset(); }

}  // namespace tessarin
