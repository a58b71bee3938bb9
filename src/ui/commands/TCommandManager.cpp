/*
 * Runs numbered commands and answers for their names, hot keys and availability. A command number
 * is first mapped to a block, which decides whether it can be enabled and which handler receives
 * it. Menu clicks and edit messages all end in Execute, while commands that carry a value go
 * through ExecuteWithParam. The services struct supplies handlers, enabling tests, hot keys and
 * windows, and most paths check for a null one before use. One instance lives behind
 * CreateCommandManager and FreeCommandManager, and its flag word also carries the mark of a
 * running long operation.
 */
#include "ui/commands/TCommandManager.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>

#include "document/model/TDoc.h"
#include "foundation/CommandTexts.h"
#include "foundation/Errors.h"
#include "foundation/TOptions.h"

namespace tessarin {

namespace {

std::unique_ptr<TCommandManager>& Instance() {
  static std::unique_ptr<TCommandManager> instance;
  return instance;
}

// Masking to 31 bits keeps the value non-negative as int32_t; it wraps to 0 after 2^31 ms, about
// 24.8 days, so ticks must be compared by masked difference and not by size.
int32_t SteadyTick() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return int32_t(uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) & 0x7FFFFFFFu);
}

constexpr std::string_view UnknownCommand = "Unknown command";

}  // namespace

TCommandManager::TCommandManager(TCommandManagerServices services) : FServices(std::move(services)) {}

void TCommandManager::SetServices(TCommandManagerServices services) { FServices = std::move(services); }

int32_t TCommandManager::Tick() { return FServices.TickCount ? FServices.TickCount() & 0x7FFFFFFF : SteadyTick(); }

void TCommandManager::LoadHints() {
  if (FHintsLoaded) return;
  // Both tables go into locals first: if the second load throws, no member has changed and the
  // next call tries again.
  TCommandTextTable names = LoadCommandTextTable(CommandNamesTable);
  TCommandTextTable hints = LoadCommandTextTable(CommandExtHintsTable);
  FNames = std::move(names);
  FExtHints = std::move(hints);
  FHintsLoaded = true;
}

int32_t TCommandManager::NameCommandOf(int32_t id) {
  if (id == Cmd::NewBookmarkFromPanel) return Cmd::NewBookmark;
  if (id == Cmd::NewIndexEntryFromPanel) return Cmd::NewIndexEntry;
  return id;
}

int32_t TCommandManager::HotKeyCommandOf(int32_t id) {
  switch (id) {
    case Cmd::ClosePrintPreview: return Cmd::PrintPreview;
    case Cmd::CloseHeaderFooter: return Cmd::HeaderFooter;
    case Cmd::Zoom: return Cmd::OpenZoomList;
    case Cmd::Style: return Cmd::OpenStyleList;
    case Cmd::Font: return Cmd::OpenFontList;
    case Cmd::FontSize: return Cmd::OpenFontSizeList;
    default: return id;
  }
}

std::string TCommandManager::GetCommandName(int32_t id, bool withHotKey, bool withCategory, bool silent) {
  LoadHints();
  // The mapped number replaces the original for everything below, so the hot key and category
  // shown are also those of the command that lends its name.
  id = NameCommandOf(id);
  std::string name;
  if (id == Cmd::InstallPortable) {
    const bool portable = FServices.Windows && FServices.Windows->PortableInstallation();
    name = portable ? "Install to PC" : "Install to removable drive";
  } else if (id == Cmd::PreviousBrowseObject || id == Cmd::NextBrowseObject) {
    // Without options, object kind 4 names the browse commands. A kind past the end of the table
    // leaves the name empty and falls through to the unknown case.
    const size_t object = OptionsExist() ? Options().Internal.NavObjType : 4;
    if (object < BrowsePrevNames.size()) {
      name = std::string(id == Cmd::PreviousBrowseObject ? BrowsePrevNames[object] : BrowseNextNames[object]);
    }
  } else {
    name = std::string(FNames.Find(uint32_t(id)));
  }
  // A command without a name returns here, so neither a hot key nor a category is ever appended to
  // an empty or unknown name.
  if (name.empty()) return silent ? std::string() : std::string(UnknownCommand);

  if (withHotKey) {
    const std::string hotKey = GetCommandHotKeyText(id);
    if (!hotKey.empty()) name += " (" + hotKey + ")";
  }
  if (withCategory) {
    const int32_t row = CommandCategoryOf(id);
    if (row >= 0) name += " (Category: " + CommandCategoryName(row) + ")";
  }
  return name;
}

std::string TCommandManager::GetCommandHotKeyText(int32_t id) {
  if (!FServices.HotKeys) return {};
  return FServices.HotKeys->HotKeyText(HotKeyCommandOf(id));
}

void TCommandManager::ListCategoryCommands(std::vector<std::pair<std::string, int32_t>>& list,
                                           uint32_t categoryMask) {
  for (int32_t row = 0; row < CommandCategoryCount; ++row) {
    // Bit i selects row i: a mask of 0x5 lists rows 0 and 2.
    if ((categoryMask & (1u << row)) == 0) continue;
    for (const int32_t id : CommandCategoryRow(row)) {
      // A number may stand in several categories, or be in the caller's list beforehand; the first
      // entry wins and its position is kept.
      const bool listed = std::ranges::any_of(list, [id](const auto& entry) { return entry.second == id; });
      if (!listed) list.emplace_back(GetCommandName(id), id);
    }
  }
}

bool TCommandManager::IsEnabled(int32_t id) {
  const TCommandBlock block = CommandBlockOf(id);
  // Commands without a block count as enabled, yet Execute passes them to no handler.
  if (block == TCommandBlock::None) return true;
  // Pseudo commands stay enabled when no enabling tests are installed, except these two numbers;
  // with tests installed, the tests decide for them too.
  if (block == TCommandBlock::Pseudo && !FServices.Enabling) return id != 150100 && id != 150101;
  return FServices.Enabling && FServices.Enabling->IsEnabled(id);
}

std::string TCommandManager::GetDisabledReason() {
  if (!FServices.Enabling) return "it is not available in this version";
  return FServices.Enabling->DisabledReason();
}

TDoc* TCommandManager::GetCommandDoc() {
  if (FCommandDoc) return FCommandDoc;
  return FServices.Windows ? FServices.Windows->ActiveDoc() : nullptr;
}

// The previous document is saved even when it is null. Push A, push B, then two pops give A and
// then none. Pushing null makes GetCommandDoc fall back to the active document. The pointers are
// not owned, so a pushed document must outlive its pop.
void TCommandManager::PushCommandDoc(TDoc* doc) {
  FCommandDocStack.push_back(FCommandDoc);
  FCommandDoc = doc;
}

void TCommandManager::PopCommandDoc() {
  // Pairs are the users' duty; an unmatched pop leaves no document set rather than failing.
  if (FCommandDocStack.empty()) {
    FCommandDoc = nullptr;
    return;
  }
  FCommandDoc = FCommandDocStack.back();
  FCommandDocStack.pop_back();
}

void TCommandManager::Execute(int32_t id) {
  // Popups close and the temporary highlight ends before the enabling test, so this happens for a
  // disabled command as well.
  if (FServices.Windows) FServices.Windows->HideTypingPopups();
  if (TDoc* doc = GetCommandDoc()) doc->Highlighting().EndTemporaryHighlight();
  if (IsEnabled(id)) {
    const TCommandBlock block = CommandBlockOf(id);
    // Commands of a parameter block do nothing here, since they need the value that only
    // ExecuteWithParam passes on.
    if (block != TCommandBlock::None && block != TCommandBlock::Pseudo && !IsParamBlock(block)) {
      if (!FServices.Handlers) throw TNotAvailable("Command handlers");
      FServices.Handlers->Execute(block, id);
    }
  }
  // Last, so that a handler that raises leaves the old stamp.
  FLastActivityTick = Tick();
}

void TCommandManager::ExecuteWithParam(int32_t id, const std::any& param) {
  if (FServices.Windows) FServices.Windows->HideTypingPopups();
  if (TDoc* doc = GetCommandDoc()) doc->Highlighting().EndTemporaryHighlight();
  if (IsEnabled(id)) {
    const TCommandBlock block = CommandBlockOf(id);
    // The mirror of Execute: a command outside the parameter blocks is ignored here, though the
    // activity stamp is still set.
    if (IsParamBlock(block)) {
      if (!FServices.Handlers) throw TNotAvailable("Command handlers");
      FServices.Handlers->ExecuteWithParam(block, id, param);
    }
  }
  FLastActivityTick = Tick();
}

bool TCommandManager::HandleEditMessage(uint32_t message, intptr_t& result) {
  int32_t id = 0;
  switch (message) {
    case EditMessage::Cut: id = Cmd::Cut; break;
    case EditMessage::Copy: id = Cmd::Copy; break;
    case EditMessage::Paste: id = Cmd::Paste; break;
    case EditMessage::Clear: id = Cmd::Delete; break;
    default: return false;
  }
  // The message counts as handled even if the command is disabled and nothing ran. For other
  // messages, Undo among them, result is left untouched.
  Execute(id);
  result = 1;
  return true;
}

bool TCommandManager::HandleEditCommand(int32_t command) {
  if (command != Cmd::Cut && command != Cmd::Copy && command != Cmd::Paste && command != Cmd::Delete) return false;
  Execute(command);
  return true;
}

void TCommandManager::MenuItemClick(const TCommandSender& sender) {
  if (sender.CommandBar >= 0 && sender.BarCustomizable) SelectCustomizedToolbar(sender.CommandBar);
  if (sender.InPopupMenu) SetFlag(CommandFlag::FromPopupMenu, true);
  // The destructor clears the flag after Execute returns or throws, so handlers can read it while
  // they run and a later command does not inherit it.
  struct TClearMark {
    TCommandManager& Manager;
    ~TClearMark() { Manager.SetFlag(CommandFlag::FromPopupMenu, false); }
  } clearMark{*this};
  Execute(sender.Tag);
}

void TCommandManager::SelectCustomizedToolbar(int32_t bar) {
  if (!FServices.Windows || !FServices.Windows->ToolbarCustomizationOpen()) return;
  if (bar < 0 || bar >= CommandCategoryCount) return;
  FServices.Windows->SelectCustomizedToolbar(bar);
}

void TCommandManager::RepaintToolbars() {
  if (FServices.Windows) FServices.Windows->RepaintToolbars();
}

void TCommandManager::DropBrushStyleName() {
  if (!FServices.Windows) return;
  TBrushFormat& brush = FServices.Windows->BrushFormat();
  if (brush.StyleName.empty()) return;
  // A brush that holds only a style name keeps it; one set character or paragraph format is enough
  // to drop it.
  if (IsCharFormatUnset(brush.CharFormat) && IsParFormatUnset(brush.ParFormat)) return;
  brush.StyleName.clear();
  RepaintToolbars();
}

TCommandManager& CommandManager() {
  if (!Instance()) throw std::logic_error("The command manager does not exist.");
  return *Instance();
}

bool CommandManagerExists() { return Instance() != nullptr; }

TCommandManager& CreateCommandManager(TCommandManagerServices services) {
  // A second call replaces the manager and destroys the old one, so references obtained earlier
  // become invalid.
  Instance() = std::make_unique<TCommandManager>(std::move(services));
  return *Instance();
}

void FreeCommandManager() { Instance().reset(); }

TLongOperationMark::TLongOperationMark() {
  // Only the outermost mark sets the flag and remembers it in FMarked; an inner one finds it set
  // and leaves it, so the flag lasts until the outermost mark ends.
  if (!CommandManagerExists() || CommandManager().HasFlag(CommandFlag::LongOperation)) return;
  CommandManager().SetFlag(CommandFlag::LongOperation, true);
  FMarked = true;
}

TLongOperationMark::~TLongOperationMark() {
  // The manager may have been freed during the operation, and asking for it then would throw from
  // a destructor.
  if (FMarked && CommandManagerExists()) CommandManager().SetFlag(CommandFlag::LongOperation, false);
}

bool LongOperationRunning() { return CommandManagerExists() && CommandManager().HasFlag(CommandFlag::LongOperation); }

}  // namespace tessarin
