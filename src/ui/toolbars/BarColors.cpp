/*
 * Derives the bars' colours from one layout background colour and keeps them in a single
 * file-level TBarColors, which BarColors() hands out by const reference. UpdateBarBackground
 * computes the darkness and the background; ApplyToolbarColorScheme then picks the light or dark
 * slots and mixes the face and text colours from that stored background, so the two must run in
 * this order for the same settings. BarPopupPalette turns the result into a QPalette, which
 * ApplyToolbarColorScheme gives to the menus.
 */
#include "ui/toolbars/BarColors.h"

#include <QApplication>
#include <QMenu>
#include <QPalette>

#include <algorithm>

#include "ui/toolbars/ColorPalette.h"
#include "ui/toolbars/ToolbarLayouts.h"

namespace tessarin {

namespace {

int32_t R(uint32_t c) { return int32_t(c & 0xFF); }
int32_t G(uint32_t c) { return int32_t((c >> 8) & 0xFF); }
int32_t B(uint32_t c) { return int32_t((c >> 16) & 0xFF); }
// Nothing is masked or clamped here: a channel outside 0 to 255 would spill into its neighbours,
// so callers must pass values in range.
uint32_t Rgb(int32_t r, int32_t g, int32_t b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }
// The tables write colours as RRGGBB.
constexpr uint32_t Hex(uint32_t rrggbb) {
  return (rrggbb >> 16 & 0xFF) | (rrggbb & 0xFF00) | (rrggbb & 0xFF) << 16;
}

// Both tables are copied whole into PaintColors, so they must keep 11 entries and the same slot
// order.
constexpr uint32_t LightSlots[11] = {0,           Hex(0x000000), Hex(0x808080), Hex(0xFFFFFF), Hex(0x2A90FF), Hex(0x0000FF),
                                     Hex(0xFF0000), Hex(0x808080), Hex(0xFF0000), Hex(0xE00000), Hex(0x8080FF)};
constexpr uint32_t DarkSlots[11] = {0,           Hex(0xF0F0F0), Hex(0xC0C0C0), Hex(0x000000), Hex(0xC8DFF7), Hex(0xA0C0FF),
                                    Hex(0xFFD0D0), Hex(0xC0C0C0), Hex(0xFF8080), Hex(0xFFB0B0), Hex(0xD0D0FF)};

TBarColors colors = [] {
  TBarColors c;
  std::copy(LightSlots, LightSlots + 11, c.PaintColors.begin());
  return c;
}();

}  // namespace

bool IsDarkColor(uint32_t color) { return R(color) <= 80 && G(color) <= 80 && B(color) <= 80; }

const TBarColors& BarColors() { return colors; }

// Each channel is blended towards 255 by the colour's lightness: 0x808080 has darkness 0.498, so
// 128 becomes 63.7 + 128 = 191, while black stays 0.
uint32_t EffectiveBarBackground(uint32_t color, float* darkness) {
  const float d = 1.0f - float(R(color) + G(color) + B(color)) / 765.0f;
  if (darkness) *darkness = d;
  const auto channel = [d](int32_t c) { return int32_t(float(c) * d + (1.0f - d) * 255.0f); };
  return Rgb(channel(R(color)), channel(G(color)), channel(B(color)));
}

void UpdateBarBackground(const TToolbarSettings* currentSettings) {
  if (!currentSettings) return;
  colors.BarBackground = EffectiveBarBackground(currentSettings->BackgroundColor, &colors.BarDarkness);
}

// The shift is largest when the colours are equal and fades to nothing between black and white. x
// moves up when it is at least as light as f, else down; equal colours give 765 / 30 = 25 upwards.
uint32_t AdjustColorFrom(uint32_t x, uint32_t f) {
  const int32_t s = (R(x) - R(f)) + (G(x) - G(f)) + (B(x) - B(f));
  const int32_t t = s >= 0 ? 765 - s : -(s + 765);
  const int32_t d = t / 30;
  const auto channel = [d](int32_t c) { return std::clamp(c + d, 0, 255); };
  return Rgb(channel(R(x)), channel(G(x)), channel(B(x)));
}

// Without settings the previous colours stay in force.
void ApplyToolbarColorScheme(const TToolbarSettings* currentSettings) {
  if (!currentSettings) return;
  const bool dark = IsDarkColor(currentSettings->BackgroundColor);
  const uint32_t* scheme = dark ? DarkSlots : LightSlots;
  std::copy(scheme, scheme + 11, colors.PaintColors.begin());
  colors.EdgeColor = dark ? Hex(0xC0C0C0) : Hex(0x808080);
  const uint32_t b = colors.BarBackground;
  // A dark face is lighter than the bar by at most 48 (20 becomes 44, 100 becomes 148); a light
  // one is a tenth darker, so 255 becomes 229.
  const auto face = [dark](int32_t c) { return dark ? c + std::min(48, c * 12 / 10) : c * 9 / 10; };
  colors.FaceColor = Rgb(face(R(b)), face(G(b)), face(B(b)));
  colors.ReadableTextColor = AdjustColorFrom(colors.PaintColors[1], colors.FaceColor);
  // On a white bar the face is 229 and the grey 184: the sum of differences is -135, the shift
  // -630 / 30 = -21, and the text ends at 163.
  colors.DisabledTextColor = AdjustColorFrom(dark ? Hex(0xA0A0A0) : Hex(0xB8B8B8), colors.FaceColor);
  // Every menu of the program is a QMenu: the class's palette reaches those made later, and the
  // menus that exist already, being windows of their own, are given it one by one.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  // The palette reads the face and text colours, so it can be built only after they are set above.
  const QPalette palette = BarPopupPalette();
  QApplication::setPalette(palette, "QMenu");
  for (QWidget* widget : QApplication::allWidgets())
    if (auto* menu = qobject_cast<QMenu*>(widget)) menu->setPalette(palette);
}

QPalette BarPopupPalette() {
  // Roles not set below keep the application's own colours.
  QPalette palette = QApplication::palette();
  const QColor face = ColorRefToQColor(colors.FaceColor);
  const QColor text = ColorRefToQColor(colors.ReadableTextColor);
  const QColor disabled = ColorRefToQColor(colors.DisabledTextColor);
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const bool off = group == QPalette::Disabled;
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase})
      palette.setColor(group, role, face);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      palette.setColor(group, role, off ? disabled : text);
    palette.setColor(group, QPalette::Highlight, ColorRefToQColor(colors.PaintColors[4]));
    palette.setColor(group, QPalette::HighlightedText, ColorRefToQColor(colors.PaintColors[3]));
  }
  // Disabled text is drawn in its own colour, not embossed with a light shadow.
  palette.setColor(QPalette::Disabled, QPalette::Light, face);
  return palette;
}

// Dark colours are blended, so 0x505050 previews as 0x868686; others are returned as they are.
uint32_t PreviewBarColor(uint32_t color) {
  // The effective background depends on nothing but the colour, so no layout needs changing.
  return IsDarkColor(color) ? EffectiveBarBackground(color) : color;
}

}  // namespace tessarin
