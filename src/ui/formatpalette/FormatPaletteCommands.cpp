#include "ui/formatpalette/FormatPaletteCommands.h"

#include <QCursor>
#include <QListWidget>
#include <QMenu>

#include "ui/commands/TCommandManager.h"
#include "ui/controlboard/ControlBoardPages.h"
#include "ui/formatpalette/TFormatPalette.h"

namespace tessarin {

namespace {

std::unique_ptr<TFormatPaletteCommands>& InstalledPalette() {
  static std::unique_ptr<TFormatPaletteCommands> commands;
  return commands;
}

TDoc* CommandDoc() { return CommandManagerExists() ? CommandManager().GetCommandDoc() : nullptr; }

}  // namespace

bool TFormatPaletteCommands::Handles(int32_t id) {
  switch (id) {
    case PaletteCmd::Add:
    case PaletteCmd::Edit:
    case PaletteCmd::EditFont:
    case PaletteCmd::EditParagraph:
    case PaletteCmd::EditName:
    case PaletteCmd::Delete:
    case PaletteCmd::Restore:
    case PaletteCmd::Apply: return true;
    default: return false;
  }
}

bool TFormatPaletteCommands::Runs(int32_t id) {
  if (!Handles(id)) return FOthers && FOthers->Runs(id);
  TFormatPalManager* page = BoardPalettePage();
  if (!page || !page->isVisible()) return false;
  if (id == PaletteCmd::Edit) return static_cast<bool>(FHooks.EditMenu);
  if (id == PaletteCmd::Apply) return CommandDoc() != nullptr && PaletteItemCount() > 0;
  if (id >= PaletteCmd::EditFont && id <= PaletteCmd::EditName) return PaletteItemCount() > 0;
  return true;
}

void TFormatPaletteCommands::Execute(int32_t id) {
  if (!Handles(id)) {
    if (FOthers) FOthers->Execute(id);
    return;
  }
  TFormatPalManager* page = BoardPalettePage();
  if (!page) return;
  switch (id) {
    case PaletteCmd::Add: page->AddFormat(nullptr); break;
    case PaletteCmd::Edit:
      if (QMenu* menu = FHooks.EditMenu ? FHooks.EditMenu() : nullptr) menu->popup(QCursor::pos());
      break;
    case PaletteCmd::EditFont:
    case PaletteCmd::EditParagraph:
    case PaletteCmd::EditName: page->EditItem(id); break;
    case PaletteCmd::Delete: page->DeleteItem(); break;
    case PaletteCmd::Restore: page->RestoreDefaults(); break;
    case PaletteCmd::Apply:
      if (TDoc* doc = CommandDoc()) page->ApplyItem(*doc, page->Selected());
      break;
    default: break;
  }
  if (FHooks.RefreshUI) FHooks.RefreshUI();
}

TFormatPaletteCommands& InstallFormatPaletteCommands(TFormatPaletteCommandHooks hooks) {
  UninstallFormatPaletteCommands();
  ICommandBlockExecutor* before = CommandBlockRouter().Executor(TCommandBlock::Objects);
  InstalledPalette() = std::make_unique<TFormatPaletteCommands>(before, std::move(hooks));
  CommandBlockRouter().SetExecutor(TCommandBlock::Objects, InstalledPalette().get());
  return *InstalledPalette();
}

void UninstallFormatPaletteCommands() {
  if (InstalledPalette() && CommandBlockRouter().Executor(TCommandBlock::Objects) == InstalledPalette().get())
    CommandBlockRouter().SetExecutor(TCommandBlock::Objects, InstalledPalette()->Others());
  InstalledPalette().reset();
}

TBoardPageClass FormatPalettePageClass(TFormatPalHooks hooks) {
  TBoardPageClass page;
  page.Create = [hooks](QWidget* panel) -> QWidget* { return new TFormatPalManager(panel, hooks); };
  page.Refresh = [](QWidget& widget, TDoc*) {
    if (auto* palette = qobject_cast<TFormatPalManager*>(&widget)) palette->RefreshList();
  };
  page.WheelTarget = [](QWidget& widget) -> QWidget* {
    auto* palette = qobject_cast<TFormatPalManager*>(&widget);
    return palette ? static_cast<QWidget*>(palette->List) : nullptr;
  };
  return page;
}

TFormatPalManager* BoardPalettePage() {
  TControlBoard* board = ControlBoard();
  return board ? qobject_cast<TFormatPalManager*>(board->Page(BoardPage::FormatPalette)) : nullptr;
}

int32_t PaletteItemCount() { return FormatPaletteExists() ? FormatPalette().ItemCount() : 0; }

bool PaletteIsDefault() { return !FormatPaletteExists() || !FormatPalette().Changed(); }

}  // namespace tessarin
