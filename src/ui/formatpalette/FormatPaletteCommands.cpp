/*
 * Runs the palette commands of the objects block by standing in front of the executor already
 * there and passing on the ids it does not handle. A handled command goes to the board's palette
 * page, looked up afresh on each call, so it does nothing until the board has made that page.
 * Items reach the Format Brush as a copy of their formats, and an item is later recognised as the
 * brush's by comparing formats, not by a remembered index. The installed object is owned here,
 * while the router holds only a plain pointer to it.
 */
#include "ui/formatpalette/FormatPaletteCommands.h"

#include <QCursor>
#include <QListWidget>
#include <QMenu>

#include "foundation/TStyle.h"
#include "ui/commands/CommandServices.h"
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

constexpr int32_t NormalToolCommand = 700;
constexpr int32_t BrushToolCommand = 702;

ICommandWindows* Windows() { return CommandManagerExists() ? CommandManager().Services().Windows : nullptr; }

bool BrushOn() {
  ICommandWindows* windows = Windows();
  return windows && windows->MouseTool() == MouseTool::FormatBrush;
}

// The palette's own styles and lists mean nothing in a document.
TBrushFormat BrushOfItem(const TStyle& item) {
  TBrushFormat brush{item.CharFormat, item.ParFormat, {}};
  brush.ParFormat[ParValue::Style] = UndefValue;
  brush.ParFormat[ParValue::AutoList] = UndefValue;
  return brush;
}

// An index outside the palette, such as the -1 of an empty selection, leaves the brush as it was.
// Toolbars and list are repainted because the answer of IsBrushItem may now differ for any row.
void LoadIntoBrush(int32_t item) {
  TFormatPalette& palette = FormatPalette();
  ICommandWindows* windows = Windows();
  if (!windows || item < 0 || item >= palette.ItemCount()) return;
  windows->BrushFormat() = BrushOfItem(palette.Item(item));
  windows->RepaintToolbars();
  if (TFormatPalManager* page = BoardPalettePage()) page->List->viewport()->update();
}

// The item is stripped by BrushOfItem before comparing, as it was when loaded; otherwise an item
// with its own style or list would not match. Two items with equal formats both count as the
// brush's.
bool IsBrushItem(int32_t item) {
  ICommandWindows* windows = Windows();
  if (!windows || !FormatPaletteExists() || item < 0 || item >= FormatPalette().ItemCount()) return false;
  const TBrushFormat& brush = windows->BrushFormat();
  const TBrushFormat carried = BrushOfItem(FormatPalette().Item(item));
  return brush.CharFormat == carried.CharFormat && brush.ParFormat == carried.ParFormat;
}

}  // namespace

bool TFormatPaletteCommands::Handles(int32_t id) {
  switch (id) {
    case PaletteCmd::Add:
    case PaletteCmd::Edit:
    case PaletteCmd::EditFont:
    case PaletteCmd::EditParagraph:
    case PaletteCmd::EditName:
    case PaletteCmd::Delete:
    case PaletteCmd::EditHotKey:
    case PaletteCmd::Restore:
    case PaletteCmd::Brush:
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
  // A range test on the command numbers: renumbering PaletteCmd changes which commands need a
  // non-empty palette.
  if (id >= PaletteCmd::EditFont && id <= PaletteCmd::EditHotKey) return PaletteItemCount() > 0;
  if (id == PaletteCmd::Brush) return PaletteItemCount() > 0 && page->Selected() >= 0;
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
      // popup() returns at once, so RefreshUI below runs while the menu is still open.
      if (QMenu* menu = FHooks.EditMenu ? FHooks.EditMenu() : nullptr) menu->popup(QCursor::pos());
      break;
    case PaletteCmd::EditFont:
    case PaletteCmd::EditParagraph:
    case PaletteCmd::EditName:
    case PaletteCmd::EditHotKey: page->EditItem(id); break;
    case PaletteCmd::Brush:
      // With the brush on, the command switches it off again.
      if (BrushOn()) CommandManager().Execute(NormalToolCommand);
      else PickUpPaletteFormat(page->Selected());
      break;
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
  // Taking out an earlier installation first keeps the executor read next from being our own old
  // object, which the assignment below would destroy.
  UninstallFormatPaletteCommands();
  ICommandBlockExecutor* before = CommandBlockRouter().Executor(TCommandBlock::Objects);
  InstalledPalette() = std::make_unique<TFormatPaletteCommands>(before, std::move(hooks));
  CommandBlockRouter().SetExecutor(TCommandBlock::Objects, InstalledPalette().get());
  return *InstalledPalette();
}

void UninstallFormatPaletteCommands() {
  // The router is changed only if it still points at our object, so an executor set later stays in
  // place. This must precede the reset, which destroys that object.
  if (InstalledPalette() && CommandBlockRouter().Executor(TCommandBlock::Objects) == InstalledPalette().get())
    CommandBlockRouter().SetExecutor(TCommandBlock::Objects, InstalledPalette()->Others());
  InstalledPalette().reset();
}

TBoardPageClass FormatPalettePageClass(TFormatPalHooks hooks) {
  // Only hooks the caller left empty get the defaults. This must happen before Create captures its
  // copy of them.
  if (!hooks.BrushOn) hooks.BrushOn = BrushOn;
  if (!hooks.IsBrushItem) hooks.IsBrushItem = IsBrushItem;
  if (!hooks.LoadIntoBrush) hooks.LoadIntoBrush = LoadIntoBrush;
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

void PickUpPaletteFormat(int32_t item) {
  if (!Windows() || item < 0 || item >= FormatPalette().ItemCount()) return;
  // The tool is switched before loading, so the item's formats are what the brush holds at the
  // end, whatever the command does to it.
  if (!BrushOn()) CommandManager().Execute(BrushToolCommand);
  LoadIntoBrush(item);
}

void AddPickedFormat(const TCharFormat& format) {
  if (TFormatPalManager* page = BoardPalettePage()) {
    page->AddFormat(&format);
  } else {
    FormatPalette().AddFormat(&format);
  }
}

int32_t TPaletteHotKeyHost::PaletteItemOfHotKey(THotKeyChord chord) {
  // Chord 0 is answered with -1 without a search, so it cannot match an item whose stored key is
  // 0.
  return chord == 0 ? -1 : FormatPalette().ItemOfHotKey(int32_t(chord));
}

void TPaletteHotKeyHost::ApplyPaletteItem(int32_t item) {
  // The namespace is needed: the member of the same name hides the free function.
  if (TDoc* doc = CommandDoc()) tessarin::ApplyPaletteItem(*doc, item);
}

int32_t PaletteItemCount() { return FormatPaletteExists() ? FormatPalette().ItemCount() : 0; }

// A palette that was never made counts as the default one.
bool PaletteIsDefault() { return !FormatPaletteExists() || !FormatPalette().Changed(); }

}  // namespace tessarin
