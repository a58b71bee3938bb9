// ColumnPresetMenu.h — the drop-down of the Columns button: the column presets of the Columns
// dialog, each drawn as a miniature of the caret's page with its columns.
#pragma once
#include <cstdint>

class QMenu;

namespace tessarin {

class TDoc;

// The presets in the order the menu lists them, and their captions.
inline constexpr int32_t ColumnPresetMenuCount = 8;
int32_t ColumnPresetOfItem(int32_t item);
const char* ColumnPresetCaption(int32_t preset);

// Fills the menu for the document (nothing without one); a click applies the preset.
void FillColumnPresetMenu(QMenu& menu, TDoc* doc);
// Print layout view, then the preset's columns for the default scope of the selection; each
// section keeps its own break kind.
void ApplyColumnPreset(TDoc& doc, int32_t preset);

}  // namespace tessarin
