// BarMetrics.h — the pixel sizes shared by every command bar, and the meaning of the special
// entries of a command list. The toolbar images set the metrics whenever the button size or the
// spacing changes; the bars, the toolbar settings and the image strip read them.
#pragma once
#include <cstdint>

namespace tessarin {

struct TCommandBarMetrics {
  int32_t ImageSize = 24;
  int32_t ButtonWidth = 32;    // side of a square button
  int32_t ButtonSpacing = 4;
  int32_t ArrowWidth = 13;     // the arrow half of a split button, and a separator
  int32_t GlyphWidth = 9;      // the arrow and separator glyphs taken from the image strip
  friend bool operator==(const TCommandBarMetrics&, const TCommandBarMetrics&) = default;
};

namespace ButtonSize {
enum : int32_t { Small = 0, Normal = 1, Large = 2 };
}  // namespace ButtonSize

// buttonSize 0 small, 1 normal, 2 large (anything else counts as normal); dpi is the screen's
// logical pixels per inch (96 when not positive).
TCommandBarMetrics ComputeCommandBarMetrics(int32_t buttonSize, bool compactSpacing, int32_t dpi);

// The metrics every bar uses; normal size and spacing at 96 dpi until they are set.
const TCommandBarMetrics& CommandBarMetrics();
void SetCommandBarMetrics(const TCommandBarMetrics& metrics);

// Entries of a command list that are not commands.
namespace BarEntry {
enum : int32_t {
  EndOfList = 0,
  EmptySlot = -1,       // a gap as wide as a button
  RowBreak = -2,        // ends the row without a visible item
  Separator = 150100,
  RowBreakMarker = 150101,  // ends its row; shown only while customizing
  ArrowGlyph = 151130,      // the image of the split buttons' drop-down triangle
  ScrollLeft = 151120,
  ScrollRight = 151121,
};
}  // namespace BarEntry

namespace BarCombo {
enum : int32_t { Zoom = 206100, Style = 209050, OutlineLevel = 209150, Font = 212100, FontSize = 212200 };
}  // namespace BarCombo

// The commands whose button has a drop-down arrow half beside it.
bool IsSplitButtonCommand(int32_t command);
// The commands whose whole button opens the general drop-down menu.
bool IsMenuButtonCommand(int32_t command);
// The five parameter commands shown as combo boxes.
bool IsComboCommand(int32_t command);

// The height of a bar of the band that has the given number of rows.
int32_t BandBarHeight(const TCommandBarMetrics& metrics, int32_t rows);

}  // namespace tessarin
