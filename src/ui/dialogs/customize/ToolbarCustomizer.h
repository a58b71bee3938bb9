// ToolbarCustomizer.h — what the Customize Toolbars window decides, without its widgets: the
// toolbars it lists and their check states, the changes its controls make to the current layout
// and the options, the sizes the bars' red edges store, and the layouts, toolbar mode and
// Document Bar placement that closing without OK puts back.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "controls/MessageBoxes.h"
#include "ui/toolbars/ToolbarCustomizing.h"
#include "ui/toolbars/ToolbarLayouts.h"

namespace tessarin {

// The options the window changes, as references into the options record.
struct TToolbarOptionsRef {
  uint8_t* ToolbarStyle = nullptr;
  bool* DocBar = nullptr;
  uint8_t* DocBarAlign = nullptr;
};

namespace ListCheck {
enum : int32_t { Unchecked = 0, Checked = 1, Grayed = 2 };
}  // namespace ListCheck

struct TCustomizerHooks {
  std::function<TToolbarSettings&()> ToolBand;
  std::function<TToolbarSettings&()> Classic;
  TToolbarOptionsRef Options;
  std::function<TBarMeasures()> Measures;
  std::function<void()> ApplyToolbarChanges;
  std::function<TModalResult(const std::u16string& text, uint8_t kind, TMessageButtons buttons)> Ask;
  std::function<bool()> BandAtSide;  // the band is docked left or right (tool bands only)
  // The toolbars shown on the band now; a toolbar not shown is brought into view.
  std::function<bool(int32_t toolbar)> ToolbarVisible;
  std::function<void(int32_t toolbar)> BringIntoView;
};

class TToolbarCustomizer {
public:
  explicit TToolbarCustomizer(TCustomizerHooks hooks);
  TToolbarCustomizer(const TToolbarCustomizer&) = delete;
  TToolbarCustomizer& operator=(const TToolbarCustomizer&) = delete;

  TToolbarSettings& Layout();
  uint8_t Mode() const { return *FHooks.Options.ToolbarStyle; }

  std::vector<int32_t> ListedToolbars();
  int32_t ToolbarCheckState(int32_t toolbar);
  // "Classic toolbars" for the classic toolbar in classic mode, else the toolbar's one-line name.
  std::string ToolbarName(int32_t toolbar);

  void SetMode(uint8_t mode);
  // The enabled-toolbars list changed: each listed toolbar with its new check state.
  void ToolbarsChecked(const std::vector<std::pair<int32_t, bool>>& states, int32_t selected);
  void SetCustomizeContext(bool on);
  void SetButtonSize(int32_t index);
  void SetCompactSpacing(bool on);
  void SetBanners(bool on);
  void SetAdvancedTooltips(bool on);
  void SetCommandRows(int32_t rows);
  void SetIconBrightness(int32_t position);
  // Asks first; true when the layout went back to its defaults.
  bool RestoreDefaults();

  // The commands the available-commands bar offers for the selected toolbar and category.
  std::vector<int32_t> AvailableCommands(int32_t toolbar, int32_t category);
  std::vector<int32_t> CurrentCommands(int32_t toolbar);

  // The red edges of the bars and of their combo boxes.
  void BarEdgeResized(int32_t toolbar, int32_t size, int32_t currentWidth);
  void BarEdgeReset(int32_t toolbar, int32_t currentWidth);
  // True when the bars are to be rebuilt at idle.
  bool ComboEdgeResized(int32_t toolbar, int32_t command, int32_t width);
  void ComboEdgeReset(int32_t toolbar, int32_t command);
  void SetBarRows(int32_t toolbar, int32_t rows);
  void ResetBarRows(int32_t toolbar);

  // Closing: OK keeps everything; otherwise the layouts, mode and Document Bar go back. apply:
  // the bars are rebuilt (not while the main window itself is going).
  void Close(bool accepted, bool apply = true);

private:
  void Changed();
  void KeepComboToolbarWide(int32_t toolbar);

  TCustomizerHooks FHooks;
  std::unique_ptr<TToolbarSettings> FToolBandBackup;
  std::unique_ptr<TToolbarSettings> FClassicBackup;
  uint8_t FMode = 0;
  bool FDocBar = false;
  uint8_t FDocBarAlign = 0;
};

}  // namespace tessarin
