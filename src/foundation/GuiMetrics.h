// GuiMetrics.h — scaling of the program's own pixel sizes to the GUI font, and the colour rule
// for painting on dark backgrounds.
#pragma once
#include <cstdint>

namespace tessarin {

// The height in pixels of "A" in the font of the first form read, 0 until it is known. 13 is
// that height at 96 dpi with the standard dialog font; forms are scaled by GUIFontHeight / 13.
int32_t GUIFontHeight();
void SetGUIFontHeight(int32_t height);

// Pixel sizes of the program's own layouts are written for 96 dpi and pass through here: value
// unchanged while GUIFontHeight is below 14, else scaled by GUIFontHeight / 13, rounded.
int32_t ScaleUI(int32_t value);
// Check boxes, radio buttons and the one-line rows that the program lays out itself.
int32_t GetStdControlHeight();
int32_t PercentOf(int32_t value, int32_t percent);

// Colours are COLORREF values: red in the low byte, then green, then blue.
// The colour in which to paint color, chosen for a white page, on the background back: on a
// dark background the colour's ink (its distance from white) is added to the background, so
// black text on black becomes white; ink that does not fit into one channel is taken off the
// others so that the contrast survives.
uint32_t ColorOnBackground(uint32_t color, uint32_t back);

}  // namespace tessarin
