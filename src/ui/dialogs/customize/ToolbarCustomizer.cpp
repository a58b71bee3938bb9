/*
 * Edits the toolbar layouts live: the setters write straight into the settings object of the
 * current mode and then, with the combo box edges as the exception, run the apply hook so that the
 * bars follow at once. Cancelling is therefore an undo: the constructor copies both layouts and
 * three option values, and Close writes them back unless it was accepted. The layout is looked up
 * again through Layout() for each operation, because the mode can change between two calls. The
 * Customized flag on a layout records that it was changed by hand.
 */
#include "ui/dialogs/customize/ToolbarCustomizer.h"

#include <algorithm>

#include "ui/commands/CommandNumbers.h"
#include "ui/toolbars/ToolbarImages.h"

namespace tessarin {
namespace {

// Both ends are inclusive, so these are 18 toolbars, listed only while CustomizeContext is on.
constexpr int32_t FirstContextToolbar = 10;
constexpr int32_t LastContextToolbar = 27;
// The entries the available-commands bar always ends with (a separator and a line break).
constexpr int32_t AvailableTail[] = {150100, 150101};

bool Contains(const std::vector<int32_t>& list, int32_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// Construct this before anything is changed, since the copies taken here are what Close restores.
// ToolBand, Classic and the three option pointers are used without a test and must be set. Both
// layouts are copied because the mode can switch while the window is open. The Customizing flag
// stays on until Close resets it.
TToolbarCustomizer::TToolbarCustomizer(TCustomizerHooks hooks) : FHooks(std::move(hooks)) {
  FToolBandBackup = std::make_unique<TToolbarSettings>();
  FToolBandBackup->Assign(FHooks.ToolBand());
  FClassicBackup = std::make_unique<TToolbarSettings>();
  FClassicBackup->Assign(FHooks.Classic());
  FMode = *FHooks.Options.ToolbarStyle;
  FDocBar = *FHooks.Options.DocBar;
  FDocBarAlign = *FHooks.Options.DocBarAlign;
  ToolbarCustomizing().Customizing = true;
}

// Returns the live object, not a copy; a reference held across SetMode still points to the layout
// of the former mode.
TToolbarSettings& TToolbarCustomizer::Layout() {
  return Mode() == ClassicMode ? FHooks.Classic() : FHooks.ToolBand();
}

// In tool band mode this gives 12 entries, or 30 with the context toolbars.
std::vector<int32_t> TToolbarCustomizer::ListedToolbars() {
  if (Mode() == ClassicMode) return {ClassicToolbarIndex, DocumentBarIndex};
  std::vector<int32_t> list;
  for (int32_t t = 0; t <= 9; ++t) list.push_back(t);
  if (Layout().CustomizeContext) {
    for (int32_t t = FirstContextToolbar; t <= LastContextToolbar; ++t) list.push_back(t);
  }
  list.push_back(HelpToolbarIndex);
  list.push_back(DocumentBarIndex);
  return list;
}

// The Document Bar's state comes from two options, not from DisabledToolbars: it is checked only
// when it is on and its alignment is 0, so a bar that is on with alignment 2 shows as unchecked.
int32_t TToolbarCustomizer::ToolbarCheckState(int32_t toolbar) {
  if (toolbar == DocumentBarIndex) {
    return *FHooks.Options.DocBar && *FHooks.Options.DocBarAlign == 0 ? ListCheck::Checked : ListCheck::Unchecked;
  }
  if (toolbar == ClassicToolbarIndex && Mode() == ClassicMode) return ListCheck::Grayed;
  return Contains(Layout().DisabledToolbars, toolbar) ? ListCheck::Unchecked : ListCheck::Checked;
}

std::string TToolbarCustomizer::ToolbarName(int32_t toolbar) {
  if (toolbar == ClassicToolbarIndex && Mode() == ClassicMode) return "Classic toolbars";
  return CommandCategoryName(toolbar);
}

void TToolbarCustomizer::Changed() {
  if (FHooks.ApplyToolbarChanges) FHooks.ApplyToolbarChanges();
}

void TToolbarCustomizer::SetMode(uint8_t mode) {
  *FHooks.Options.ToolbarStyle = mode;
  Changed();
}

// Each toolbar is first taken out of the disabled list and put back only if unchecked, so no
// number ends up there twice. With {3, 5} disabled, the states 3 on and 5 off leave {5}, and only
// toolbar 3 sets Customized.
void TToolbarCustomizer::ToolbarsChecked(const std::vector<std::pair<int32_t, bool>>& states, int32_t selected) {
  TToolbarSettings& layout = Layout();
  for (const auto& [toolbar, checked] : states) {
    std::vector<int32_t>& disabled = layout.DisabledToolbars;
    // Must be read before the erase below, which would make every toolbar look enabled.
    const bool wasDisabled = Contains(disabled, toolbar);
    disabled.erase(std::remove(disabled.begin(), disabled.end(), toolbar), disabled.end());
    // The classic toolbar can't be switched off in its own mode, so an unchecked state counts as
    // checked.
    const bool classic = toolbar == ClassicToolbarIndex && Mode() == ClassicMode;
    if (checked || classic) {
      if (toolbar == DocumentBarIndex) {
        *FHooks.Options.DocBar = true;
        *FHooks.Options.DocBarAlign = 0;
      } else if (wasDisabled) {
        layout.Customized = true;
      }
    } else if (toolbar == DocumentBarIndex) {
      // Back where it stood when the window opened, unless it was embedded then: off.
      if (FDocBarAlign != 0) {
        *FHooks.Options.DocBarAlign = FDocBarAlign;
      } else {
        *FHooks.Options.DocBar = false;
      }
    } else {
      disabled.push_back(toolbar);
      if (!wasDisabled) layout.Customized = true;
    }
  }
  if (selected >= 0 && FHooks.ToolbarVisible && !FHooks.ToolbarVisible(selected) && FHooks.BringIntoView) {
    FHooks.BringIntoView(selected);
  }
  Changed();
}

void TToolbarCustomizer::SetCustomizeContext(bool on) {
  Layout().CustomizeContext = on;
  Layout().Customized = true;
  Changed();
}

// Clamping comes before the narrowing: -1 becomes 0 and 7 becomes 2, where a bare cast would turn
// -1 into 255.
void TToolbarCustomizer::SetButtonSize(int32_t index) {
  Layout().ButtonSize = uint8_t(std::clamp(index, 0, 2));
  Layout().Customized = true;
  Changed();
}

void TToolbarCustomizer::SetCompactSpacing(bool on) {
  TToolbarSettings& layout = Layout();
  layout.CompactSpacing = on;
  // A width of 0 means none is stored, so there is nothing to widen. Otherwise the width only
  // grows: 120 stored with minimum widths of 90 and 140 gives 140. A grayed toolbar counts as
  // enabled here.
  if (layout.ToolBandWidth != 0 && FHooks.Measures) {
    for (int32_t toolbar : ListedToolbars()) {
      if (ToolbarCheckState(toolbar) == ListCheck::Unchecked) continue;
      layout.ToolBandWidth = std::max(layout.ToolBandWidth, GetToolbarMinWidth(layout, toolbar, FHooks.Measures()));
    }
  }
  layout.Customized = true;
  Changed();
}

void TToolbarCustomizer::SetBanners(bool on) {
  Layout().Banners = on;
  Layout().Customized = true;
  Changed();
}

void TToolbarCustomizer::SetAdvancedTooltips(bool on) {
  Layout().AdvancedTooltips = on;
  Layout().Customized = true;
  Changed();
}

void TToolbarCustomizer::SetCommandRows(int32_t rows) {
  // Out-of-range values are ignored, not clamped, and cause no rebuild.
  if (rows < 1 || rows > 5) return;
  Layout().CommandRows = uint8_t(rows);
  Layout().Customized = true;
  Changed();
}

void TToolbarCustomizer::SetIconBrightness(int32_t position) {
  Layout().IconBrightness = uint8_t(std::clamp(position, 0, 4));
  Layout().Customized = true;
  Changed();
}

// Resets only the layout of the current mode and leaves the mode itself alone; the Document Bar
// returns to its state at opening.
bool TToolbarCustomizer::RestoreDefaults() {
  if (FHooks.Ask(u"Do you want to restore the original toolbar settings of Tessarin?", MsgKind::Confirmation,
                 MsgSet::YesNo) != MsgResult::Yes)
    return false;
  Layout().ResetToDefaults();
  *FHooks.Options.DocBar = FDocBar;
  *FHooks.Options.DocBarAlign = FDocBarAlign;
  Changed();
  return true;
}

std::vector<int32_t> TToolbarCustomizer::CurrentCommands(int32_t toolbar) {
  const std::span<const int32_t> list = Layout().ToolbarCommands(toolbar);
  return {list.begin(), list.end()};
}

std::vector<int32_t> TToolbarCustomizer::AvailableCommands(int32_t toolbar, int32_t category) {
  const std::vector<int32_t> current = CurrentCommands(toolbar);
  std::vector<int32_t> list;
  for (int32_t command : CommandCategoryRow(category)) {
    // A 0 ends the row's commands.
    if (command == 0) break;
    if (Contains(current, command)) continue;
    if (ToolbarImageIndex(command) >= 0 || IsToolbarComboCommand(command)) list.push_back(command);
  }
  // Added without a check against the current commands, so both stay on offer even when the
  // toolbar already has them.
  list.insert(list.end(), std::begin(AvailableTail), std::end(AvailableTail));
  return list;
}

// With the band at the side, one width serves the whole band; otherwise each toolbar has its own,
// and toolbar is used as an index.
void TToolbarCustomizer::BarEdgeResized(int32_t toolbar, int32_t size, int32_t currentWidth) {
  TToolbarSettings& layout = Layout();
  const bool side = Mode() == ToolBandMode && FHooks.BandAtSide && FHooks.BandAtSide();
  if (side) {
    if (size == GetToolBandWidth(layout)) return;
    layout.ToolBandWidth = size;
  } else {
    if (size == currentWidth) return;
    const int32_t builtIn = GetDefaultToolbarWidth(layout, toolbar, FHooks.Measures());
    // The built-in width is stored as 0: with a default of 200, dragging to 200 stores 0 and
    // dragging to 240 stores 240.
    layout.ToolbarWidths[size_t(toolbar)] = size == builtIn ? 0 : size;
  }
  layout.Customized = true;
  Changed();
  if (FHooks.BringIntoView) FHooks.BringIntoView(toolbar);
}

void TToolbarCustomizer::BarEdgeReset(int32_t toolbar, int32_t currentWidth) {
  TToolbarSettings& layout = Layout();
  const bool side = Mode() == ToolBandMode && FHooks.BandAtSide && FHooks.BandAtSide();
  // Compares the width passed in, not the stored one, with the default.
  if (!side && currentWidth != GetDefaultToolbarWidth(layout, toolbar, FHooks.Measures())) {
    layout.ToolbarWidths[size_t(toolbar)] = 0;
  } else if (side && layout.ToolBandWidth != 0) {
    layout.ToolBandWidth = 0;
  } else {
    return;
  }
  layout.Customized = true;
  Changed();
  if (FHooks.BringIntoView) FHooks.BringIntoView(toolbar);
}

// Only ever raises a width: a toolbar at 150 whose minimum is 180 gets 180 stored.
void TToolbarCustomizer::KeepComboToolbarWide(int32_t toolbar) {
  TToolbarSettings& layout = Layout();
  const bool side = Mode() == ToolBandMode && FHooks.BandAtSide && FHooks.BandAtSide();
  if (side) return;
  const TBarMeasures measures = FHooks.Measures();
  const int32_t least = GetToolbarMinWidth(layout, toolbar, measures);
  if (GetToolbarWidth(layout, toolbar, measures) < least) layout.ToolbarWidths[size_t(toolbar)] = least;
}

bool TToolbarCustomizer::ComboEdgeResized(int32_t toolbar, int32_t command, int32_t width) {
  TToolbarSettings& layout = Layout();
  if (width == GetComboBoxWidth(layout, toolbar, command)) return false;
  // The new combo width must be in the layout before the toolbar's minimum is computed from it.
  SetComboBoxWidth(layout, toolbar, command, width);
  KeepComboToolbarWide(toolbar);
  layout.Customized = true;
  return true;
}

void TToolbarCustomizer::ComboEdgeReset(int32_t toolbar, int32_t command) {
  SetComboBoxWidth(Layout(), toolbar, command, 0);
  KeepComboToolbarWide(toolbar);
  Layout().Customized = true;
}

void TToolbarCustomizer::SetBarRows(int32_t toolbar, int32_t rows) {
  Layout().ToolbarRows[size_t(toolbar)] = rows;
  Layout().Customized = true;
  Changed();
  if (FHooks.BringIntoView) FHooks.BringIntoView(toolbar);
}

void TToolbarCustomizer::ResetBarRows(int32_t toolbar) {
  // 0 means no row count is stored, so a rebuild is spared.
  if (Layout().ToolbarRows[size_t(toolbar)] == 0) return;
  SetBarRows(toolbar, 0);
}

void TToolbarCustomizer::Close(bool accepted, bool apply) {
  // Reset first, so that the rebuild at the end runs with customizing over and the restored values
  // in place.
  ToolbarCustomizing() = {};
  if (!accepted) {
    FHooks.ToolBand().Assign(*FToolBandBackup);
    FHooks.Classic().Assign(*FClassicBackup);
    *FHooks.Options.ToolbarStyle = FMode;
    *FHooks.Options.DocBar = FDocBar;
    *FHooks.Options.DocBarAlign = FDocBarAlign;
  }
  if (apply) Changed();
}

}  // namespace tessarin
