// FormatPaletteCommands.h — the Format Palette's commands in the objects block, run on the
// board's palette page, and the page as the board makes and refreshes it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "ui/commands/CommandBlockRouter.h"
#include "ui/controlboard/TControlBoard.h"
#include "ui/formatpalette/TFormatPalManager.h"

class QMenu;

namespace tessarin {

struct TFormatPaletteCommandHooks {
  std::function<void()> RefreshUI;
  // The menu of the edit command, dropped where the mouse is.
  std::function<QMenu*()> EditMenu;
};

class TFormatPaletteCommands final : public ICommandBlockExecutor {
public:
  TFormatPaletteCommands(ICommandBlockExecutor* others, TFormatPaletteCommandHooks hooks)
      : FOthers(others), FHooks(std::move(hooks)) {}
  static bool Handles(int32_t id);
  void Execute(int32_t id) override;
  bool Runs(int32_t id) override;
  ICommandBlockExecutor* Others() const { return FOthers; }

private:
  ICommandBlockExecutor* FOthers;
  TFormatPaletteCommandHooks FHooks;
};

// Installs the commands in front of the objects block; the executor there before gets the rest.
TFormatPaletteCommands& InstallFormatPaletteCommands(TFormatPaletteCommandHooks hooks);
void UninstallFormatPaletteCommands();

TBoardPageClass FormatPalettePageClass(TFormatPalHooks hooks);
// The palette page once the board made it, else nullptr.
TFormatPalManager* BoardPalettePage();
// What the enabling asks: items of the palette (none while it was never made), and whether it is
// the default palette.
int32_t PaletteItemCount();
bool PaletteIsDefault();

}  // namespace tessarin
