// TCommandManager.h — the one entry of every command: numbered commands with their names, rich
// hints, categories and check states, their execution with and without a value, the document
// commands act on, and the edit messages that become commands.
#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controls/FormBases.h"
#include "foundation/OptionsServices.h"
#include "ui/commands/CommandNumbers.h"
#include "ui/commands/CommandServices.h"
#include "ui/commands/CommandTextTable.h"

namespace tessarin {

class TDoc;

namespace CheckState {
enum : int32_t { Checked = 0, Unchecked = 1, Mixed = 2 };
}  // namespace CheckState

namespace CommandFlag {
enum : uint32_t {
  ExamineClipboard = 0x01,  // the clipboard changed since the paste test looked at it
  FavoritesStale = 0x20,
  RecentStale = 0x40,
  OpenDocumentsStale = 0x80,
  FromPopupMenu = 0x100,  // the running command came from a popup menu
  GalleryMenuChoice = 0x200,  // a list gallery's drop-down chose the entry the command applies
  LongOperation = 0x8000,  // a cancellable long operation runs: the main window's timers wait
  Initial = 0xE1,
};
}  // namespace CommandFlag

// The window messages that the main window and the document windows hand to the manager, with
// their usual numbers.
namespace EditMessage {
enum : uint32_t { Cut = 0x0300, Copy = 0x0301, Paste = 0x0302, Clear = 0x0303, Undo = 0x0304 };
}  // namespace EditMessage

// What started a command from a menu item or a bar button.
struct TCommandSender {
  int32_t Tag = 0;            // the command number
  bool InPopupMenu = false;   // a menu item of a popup (context) menu
  int32_t CommandBar = -1;    // the toolbar number (0-29) of the bar that holds the button, -1 none
  bool BarCustomizable = false;  // that bar takes part in the toolbar customization
};

struct TCommandManagerServices {
  ICommandHandlers* Handlers = nullptr;
  ICommandEnabling* Enabling = nullptr;
  ICommandHotKeys* HotKeys = nullptr;
  ICommandWindows* Windows = nullptr;
  // Milliseconds, top bit clear; the steady clock when empty.
  std::function<int32_t()> TickCount;
  // The locale's decimal separator; "." when empty.
  std::function<char()> DecimalSeparator;
  // The display name of a colour; TColorManager::GetColorName when empty.
  std::function<std::string(int32_t)> ColorName;
};

class TCommandManager final : public ICommandManager, public IEditCommands {
public:
  explicit TCommandManager(TCommandManagerServices services = {});
  TCommandManager(const TCommandManager&) = delete;
  TCommandManager& operator=(const TCommandManager&) = delete;

  // Later installations replace earlier ones; a null member leaves the service missing.
  void SetServices(TCommandManagerServices services);
  TCommandManagerServices& Services() { return FServices; }

  // Names and hints.
  void LoadHints();
  bool HintsLoaded() const { return FHintsLoaded; }
  std::string GetCommandName(int32_t id, bool withHotKey = false, bool withCategory = false,
                             bool silent = false);
  std::string GetCommandHotKeyText(int32_t id);
  // The rich tooltip of a command and the help context it names (0 none).
  std::string GetCommandExtHint(int32_t id, int32_t& helpContext);
  std::string GetParamDescription(int32_t kind, const TVarCommand_Param& param);
  // Adds the name and number of every command of the categories whose bit is set (bit i: row i),
  // skipping numbers already in the list.
  void ListCategoryCommands(std::vector<std::pair<std::string, int32_t>>& list, uint32_t categoryMask);
  int32_t GetCheckState(int32_t id) override;

  // Enabling; without installed tests every command is unavailable.
  bool IsEnabled(int32_t id);
  std::string GetDisabledReason();

  // Execution.
  void Execute(int32_t id) override;
  void ExecuteWithParam(int32_t id, const std::any& param);
  // True, with result 1, for the messages that became a command.
  bool HandleEditMessage(uint32_t message, intptr_t& result);
  // The edit keys of the command forms, already turned into Cut, Copy, Paste or Delete; true
  // when the command was one of them and ran.
  bool HandleEditCommand(int32_t command) override;
  void MenuItemClick(const TCommandSender& sender);
  void SelectCustomizedToolbar(int32_t bar);
  int32_t LastActivityTick() const { return FLastActivityTick; }
  // Input that runs no command (a wheel turn) still tells the idle jobs that the user is busy.
  void StampActivity() { FLastActivityTick = Tick(); }

  // Repaints the command band and the Format Palette's list.
  void RepaintToolbars();
  // Once the Format Brush carries a character or paragraph format of its own, the style name it
  // picked up no longer describes it: drops the name and repaints the toolbars.
  void DropBrushStyleName();

  // The document commands act on.
  TDoc* GetCommandDoc();
  void PushCommandDoc(TDoc* doc);
  void PopCommandDoc();

  uint32_t Flags() const { return FFlags; }
  void SetFlag(uint32_t flag, bool on) { FFlags = on ? (FFlags | flag) : (FFlags & ~flag); }
  bool HasFlag(uint32_t flag) const { return (FFlags & flag) != 0; }

  // The commands that show the hot key of a sibling, and the two that share another's name.
  static int32_t HotKeyCommandOf(int32_t id);
  static int32_t NameCommandOf(int32_t id);

private:
  int32_t Tick();
  std::string StateNote(int32_t id);
  std::string ParagraphNote(int32_t id, bool brushMode);
  std::string FontNote(int32_t id, bool brushMode);
  std::string ColorBrushNote(int32_t id);
  bool HasSelectionInCommandDoc();
  // The formats that check states and notes read.
  std::optional<int32_t> OptionCheckState(int32_t id);
  std::optional<int32_t> DocumentCheckState(int32_t id, TDoc& doc);
  std::optional<int32_t> FormatCheckState(int32_t id, const TCharFormat& cf, const TParFormat& pf, TDoc* doc);

  TCommandManagerServices FServices;
  TCommandTextTable FNames;
  TCommandTextTable FExtHints;
  bool FHintsLoaded = false;
  uint32_t FFlags = CommandFlag::Initial;
  TDoc* FCommandDoc = nullptr;
  std::vector<TDoc*> FCommandDocStack;
  int32_t FLastActivityTick = 0;
};

// The program's one command manager: created by CreateCommandManager at start-up, before the
// main window, and freed by FreeCommandManager at exit. Asking for it outside that time throws
// std::logic_error.
TCommandManager& CommandManager();
bool CommandManagerExists();
TCommandManager& CreateCommandManager(TCommandManagerServices services = {});
void FreeCommandManager();

// Marks a cancellable long operation while it lives, for a pass that lets events run between its
// steps: safe copies, backups and the other timed jobs must not touch the documents meanwhile.
// Marks nest; without a command manager there is nothing to mark.
class TLongOperationMark {
public:
  TLongOperationMark();
  ~TLongOperationMark();
  TLongOperationMark(const TLongOperationMark&) = delete;
  TLongOperationMark& operator=(const TLongOperationMark&) = delete;

private:
  bool FMarked = false;
};
bool LongOperationRunning();

}  // namespace tessarin
