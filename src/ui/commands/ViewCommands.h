// ViewCommands.h — the commands of the view block that this version runs: formatting marks, page
// margin borders, rulers and scroll bars, showing, hiding and self-hiding the toolbars and their
// style, the document tab bar and the status bar, the zoom steps and fits, full screen, the view
// modes, opening, closing, switching and paging through the headers and footers and hiding the
// document text meanwhile, showing more of a highlight, hiding the white space between pages, and
// Spotlight with its settings. The other numbers of the block go on to Others; without it they
// stay unavailable, so no menu, bar or key offers them.
#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <vector>

#include "ui/commands/CommandBlockRouter.h"

namespace tessarin {

class TDoc;
struct TViewOptions;

// Bits of the view options' flag word that these commands switch.
namespace ViewOptionFlag {
enum : uint16_t {
  HideWhiteSpace = 0x08,
  PageMarginBorders = 0x20,
  SpecialSymbols = 0x40,
  DocBarExtensions = 0x80,
  DocBarSorted = 0x400,
  DocBarVertical = 0x800,
};
}  // namespace ViewOptionFlag

// What the commands ask of the rest of the program. Empty hooks do nothing; a command whose hook
// it needs is missing does not run (Runs answers false).
struct TViewCommandHooks {
  std::function<TDoc*()> CommandDoc;
  std::function<void()> RelayoutAllDocs;
  // A maximised document window needs only a repaint of its document when marks change, since
  // no other document shows.
  std::function<bool(TDoc&)> WindowMaximized;
  // Repaints one document; by default its own repaint.
  std::function<void(TDoc&)> Repaint;
  std::function<void(int32_t id, const std::any& param)> ExecuteWithParam;
  std::function<void()> RefreshUI;
  // Switches the main window in or out of full-screen mode.
  std::function<void()> ToggleFullScreen;
  // Opens the toolbars' box of a parameter command; false when no shown bar has it.
  std::function<bool(int32_t id)> OpenToolbarBox;
  // Runs another command through the command manager.
  std::function<void(int32_t id)> ExecuteCommand;
  // The document tab bar lays out its tabs again from the options (and shows the active one).
  std::function<void(bool showActiveTab)> RebuildDocBar;
  // The toolbars take their images and bars again from the settings of the style now chosen.
  std::function<void()> ApplyToolbarChanges;
  // The command band paints itself again (a band that hides itself changes how it shows).
  std::function<void()> InvalidateBand;
  // Shows the Vizari Veva in its window, or hides that window when it is shown.
  std::function<void()> ToggleVizariVeva;
  // The Spotlight settings dialog on the "Spotlight" flags and "SpotlightH"; true on OK.
  std::function<bool(uint16_t& flags, int32_t& height)> EditSpotlightSettings;
  // The open documents, and the screen's height in pixels (Spotlight centres in it).
  std::function<std::vector<TDoc*>()> OpenDocuments;
  std::function<int32_t()> ScreenHeight;
  ICommandBlockExecutor* Others = nullptr;
};

class TViewCommands final : public ICommandBlockExecutor {
public:
  explicit TViewCommands(TViewCommandHooks hooks);
  TViewCommands(const TViewCommands&) = delete;
  TViewCommands& operator=(const TViewCommands&) = delete;

  void Execute(int32_t id) override;
  bool Runs(int32_t id) override;
  static bool Handles(int32_t id);
  TViewCommandHooks& Hooks() { return FHooks; }

private:
  // The commands of the toolbars and the tab bar, which need no document; false for the others.
  bool ExecuteBarCommand(int32_t id, TViewOptions& view);
  void ToggleFlag(uint16_t bit);
  void LayoutRefresh(TDoc& doc);
  void StoreViewFlags(TDoc& doc);
  void RebuildDocBar(bool showActiveTab);
  void ZoomStep(TDoc& doc, bool zoomIn);
  void SwitchHeaderFooter(TDoc& doc);
  void ShowNeighbourHeaderFooter(TDoc& doc, bool next);
  bool EditSpotlight();
  void ToggleSpotlight(TDoc& doc);
  void ToggleWhiteSpace();

  TViewCommandHooks FHooks;
};

// Installs the program's view commands on the router's view block (replacing any earlier); the
// empty hooks get the command manager's.
TViewCommands& InstallViewCommands(TViewCommandHooks hooks);
void UninstallViewCommands();
TViewCommands* InstalledViewCommands();

}  // namespace tessarin
