// FormatPaletteCommands.h — the Format Palette's commands in the objects block, run on the
// board's palette page, and the page as the board makes and refreshes it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "ui/commands/CommandBlockRouter.h"
#include "ui/commands/HotKeyManager.h"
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

// Loads the item's formats into the Format Brush, switching the brush on first when it is off.
void PickUpPaletteFormat(int32_t item);
// The Format Picker's click: the character format found there becomes a new item.
void AddPickedFormat(const TCharFormat& format);

// The hot-key host with the Format Palette's items: a chord no command, style, symbol or font
// item claims applies the palette item that has it to the selection, or loads it into the brush
// without a selection or while the brush is on. Everything else goes to the host it wraps.
class TPaletteHotKeyHost final : public IHotKeyHost {
public:
  explicit TPaletteHotKeyHost(IHotKeyHost& inner) : FInner(inner) {}
  bool GoToNavMark(int32_t digit) override { return FInner.GoToNavMark(digit); }
  bool DocWindowReady(TDoc& doc) override { return FInner.DocWindowReady(doc); }
  void ApplyStyle(TDoc& doc, int32_t styleIndex) override { FInner.ApplyStyle(doc, styleIndex); }
  void InsertSymbol(TDoc& doc, int32_t code, const std::string& fontName) override {
    FInner.InsertSymbol(doc, code, fontName);
  }
  void InsertCharByCode(const std::string& code) override { FInner.InsertCharByCode(code); }
  int32_t PaletteItemOfHotKey(THotKeyChord chord) override;
  void ApplyPaletteItem(int32_t item) override;
  void PickUpPaletteFormat(int32_t item) override { tessarin::PickUpPaletteFormat(item); }
  void CancelAllBarHover() override { FInner.CancelAllBarHover(); }
  void NoteUserActivity() override { FInner.NoteUserActivity(); }

private:
  IHotKeyHost& FInner;
};

}  // namespace tessarin
