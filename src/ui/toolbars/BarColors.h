// BarColors.h — the colours the bars, menus, status bar and popup panels paint with, all derived
// from the current toolbar layout's background colour. Colours are COLORREF values (red in the
// low byte).
#pragma once
#include <array>
#include <cstdint>

class QPalette;

namespace tessarin {

class TToolbarSettings;

// True when red, green and blue are all at most 80.
bool IsDarkColor(uint32_t color);

struct TBarColors {
  float BarDarkness = 0;              // 0 for white, towards 1 for black
  uint32_t BarBackground = 0xFFFFFF;  // the effective background; also the bar brush's colour
  uint32_t EdgeColor = 0x808080;      // border lines of bars and band
  // Slots 1-10 at indices 1-10 (index 0 unused): 1 text, 3 and 4 text and background of a
  // highlighted item, 5 and 6 links, 10 the hot frame of a button.
  std::array<uint32_t, 11> PaintColors{};
  uint32_t FaceColor = 0xFFFFFF;
  uint32_t ReadableTextColor = 0;
  uint32_t DisabledTextColor = 0xB8B8B8;
};

// The program's bar colours; before the first UpdateBarBackground they are those of a white bar.
const TBarColors& BarColors();

// The effective background of a layout colour: light colours stay themselves, white stays white.
uint32_t EffectiveBarBackground(uint32_t color, float* darkness = nullptr);
// Sets BarDarkness and BarBackground from the layout's BackgroundColor; nothing without a layout.
void UpdateBarBackground(const TToolbarSettings* currentSettings);
// Sets the edge and paint colours for the layout's BackgroundColor and the current BarBackground;
// the menus, present and future, take them on (BarPopupPalette).
void ApplyToolbarColorScheme(const TToolbarSettings* currentSettings);
// What menus and the bars' popup lists paint with: the face colour behind the readable text
// colour, a highlighted item in paint colours 4 (background) and 3 (text), disabled items in the
// disabled text colour.
QPalette BarPopupPalette();
// The effective background a colour would give, as the colour pickers preview it.
uint32_t PreviewBarColor(uint32_t color);

// Pushes x away from the face colour f, the more the closer the two are.
uint32_t AdjustColorFrom(uint32_t x, uint32_t f);

}  // namespace tessarin
