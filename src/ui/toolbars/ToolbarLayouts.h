// ToolbarLayouts.h — the arrangement of the 30 toolbars in one toolbar mode: which are switched
// off, button size and spacing, widths and rows, the user's own command lists, combo-box widths and
// the bar colour; with the built-in tables, the stored record form and the size queries.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/TMemory.h"

namespace tessarin {

class TSettingsStorage;

constexpr int32_t ToolbarCount = 30;
constexpr int32_t ClassicToolbarIndex = 7;
constexpr int32_t HelpToolbarIndex = 28;
constexpr int32_t DocumentBarIndex = 29;
constexpr uint8_t ToolBandMode = 0;
constexpr uint8_t ClassicMode = 1;

// The stored identifier of toolbar index 0-29.
uint32_t ToolbarRowIndexToId(int32_t index);
// The index of a stored identifier, 255 when it names no toolbar.
uint8_t ToolbarIdToRowIndex(uint32_t id);
int32_t DefaultToolbarRows(int32_t index);

// The built-in commands of a toolbar in tool-band mode (empty for 7-9 and 29), and the single
// classic toolbar's list.
std::span<const int32_t> BuiltInToolbarCommands(int32_t index);
std::span<const int32_t> ClassicToolbarCommands();

// The built-in width table column for a button size and spacing.
int32_t SizeColumn(uint8_t buttonSize, bool compactSpacing);

// The combo-box commands: style 0 an editable drop-down, 2 a drop-down list.
bool IsToolbarComboCommand(int32_t command);
int32_t ComboBoxStyle(int32_t command);
int32_t ComboBoxListExtra(int32_t command);

// The screen the pixel constants are scaled for; the install function sets it from the desktop.
struct TToolbarScreen {
  int32_t PixelsPerInch = 96;
  int32_t MonitorWidth = 1920;  // of the monitor that holds the main window
  int32_t VertScrollBarWidth = 17;
};
const TToolbarScreen& ToolbarScreen();
// Scales every pixel constant of the layouts from its 96-dpi value, so calling it again with
// the same screen changes nothing.
void SetToolbarScreen(const TToolbarScreen& screen);
// The least stored width of a toolbar and of the tool band, scaled.
int32_t LeastToolbarWidth();

// What the command bar's metrics give the width queries.
struct TBarMeasures {
  int32_t ButtonWidth = 30;
  int32_t ButtonSpacing = 2;
  int32_t ArrowWidth = 11;
  std::function<bool(int32_t)> HasDropDown;  // the command's button has an arrow half
};

class TToolbarSettings {
public:
  TToolbarSettings();
  TToolbarSettings(const TToolbarSettings&) = delete;
  TToolbarSettings& operator=(const TToolbarSettings&) = delete;

  uint8_t Mode = ToolBandMode;
  bool Customized = false;
  bool CustomizeContext = false;
  uint8_t IconBrightness = 1;
  uint8_t CommandRows = 3;
  bool CompactSpacing = true;
  uint8_t ButtonSize = 1;
  std::vector<int32_t> DisabledToolbars;
  bool Banners = true;
  bool AdvancedTooltips = true;
  std::array<int32_t, ToolbarCount> ToolbarWidths{};
  std::array<int32_t, ToolbarCount> ToolbarRows{};
  std::array<std::optional<std::vector<int32_t>>, ToolbarCount> CustomCommands;
  uint32_t BackgroundColor = 0xFFFFFF;
  int32_t ToolBandWidth = 0;
  TMemory ComboWidths;  // 12-byte records: stored identifier, command, width

  void ResetToDefaults();
  void LoadFromStorage(TSettingsStorage& storage, const std::string& valueName);
  void SaveToStorage(TSettingsStorage& storage, const std::string& valueName);
  void Assign(const TToolbarSettings& source);

  // The stored form on its own, for the storage functions above.
  std::vector<uint8_t> SaveToBytes();
  void LoadFromBytes(std::span<const uint8_t> value);

  // The toolbar's command list: its custom list, else its built-in content.
  std::span<const int32_t> ToolbarCommands(int32_t index) const;
};

// Default of the button size for the tool-band layout on this screen.
uint8_t DefaultButtonSize(const TToolbarScreen& screen);

int32_t GetDefaultToolbarWidth(const TToolbarSettings& settings, int32_t index, const TBarMeasures& measures);
int32_t GetToolbarMinWidth(const TToolbarSettings& settings, int32_t index, const TBarMeasures& measures,
                           int32_t documentBarMinWidth = 0);
int32_t GetToolbarWidth(const TToolbarSettings& settings, int32_t index, const TBarMeasures& measures,
                        int32_t documentBarMinWidth = 0);
int32_t GetToolbarRowCount(const TToolbarSettings& settings, int32_t index);
int32_t GetToolBandWidth(const TToolbarSettings& settings);
int32_t GetComboBoxWidth(const TToolbarSettings& settings, int32_t index, int32_t command);
void SetComboBoxWidth(TToolbarSettings& settings, int32_t index, int32_t command, int32_t width);

}  // namespace tessarin
