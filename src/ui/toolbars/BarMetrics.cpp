/*
 * Works out the pixel sizes of the command bars from button size, spacing and screen dpi, keeps
 * one current set of them, and classifies commands by looking their ids up in fixed lists.
 * Computing stores nothing: the result takes effect once it is passed to SetCommandBarMetrics.
 */
#include "ui/toolbars/BarMetrics.h"

#include <algorithm>
#include <array>

namespace tessarin {

namespace {

int32_t ScaleDPI(int32_t value, int32_t dpi) { return value * dpi / 96; }

TCommandBarMetrics& CurrentMetrics() {
  // Built on first use with the struct's defaults. CommandBarMetrics returns a reference to this
  // one object, so a kept reference shows the values of a later set.
  static TCommandBarMetrics metrics;
  return metrics;
}

constexpr std::array<int32_t, 28> SplitButtonCommands = {
    100,  120,  200,  300,  640,  850,  1260, 3360, 3485,  3960,  3540,  3560,   3580,  3600,
    3620, 3740, 702,  704,  705,  12440, 15600, 15900, 9320, 9321, 9322, 12160, 100000, 101120};

constexpr std::array<int32_t, 11> MenuButtonCommands = {4040,  9235,  12150, 15049, 15640, 15670,
                                                        15810, 15940, 15950, 16170, 16180};

template <size_t N>
bool Contains(const std::array<int32_t, N>& list, int32_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

TCommandBarMetrics ComputeCommandBarMetrics(int32_t buttonSize, bool compactSpacing, int32_t dpi) {
  if (dpi <= 0) dpi = 96;
  int32_t image = 24;
  if (buttonSize == ButtonSize::Small) image = 20;
  if (buttonSize == ButtonSize::Large) image = 28;
  TCommandBarMetrics m;
  m.ImageSize = ScaleDPI(image, dpi);
  m.ButtonWidth = ScaleDPI(compactSpacing ? 6 : 8, dpi) + m.ImageSize;
  m.ButtonSpacing = ScaleDPI(compactSpacing ? 2 : 4, dpi);
  // Arrow and glyph derive from the already scaled image, so dpi must not be applied again. Small,
  // compact, 144 dpi: image 30, button 9 + 30 = 39, arrow 11 * 30 / 24 = 13, glyph 11.
  m.ArrowWidth = (compactSpacing ? 11 : 13) * m.ImageSize / 24;
  m.GlyphWidth = m.ImageSize * 9 / 24;
  return m;
}

const TCommandBarMetrics& CommandBarMetrics() { return CurrentMetrics(); }

void SetCommandBarMetrics(const TCommandBarMetrics& metrics) { CurrentMetrics() = metrics; }

bool IsSplitButtonCommand(int32_t command) { return Contains(SplitButtonCommands, command); }

bool IsMenuButtonCommand(int32_t command) { return Contains(MenuButtonCommands, command); }

bool IsComboCommand(int32_t command) {
  return command == BarCombo::Zoom || command == BarCombo::Style || command == BarCombo::OutlineLevel ||
         command == BarCombo::Font || command == BarCombo::FontSize;
}

int32_t BandBarHeight(const TCommandBarMetrics& metrics, int32_t rows) {
  // One spacing more than there are rows: two default rows give 2 * 36 + 4 + 2 = 78.
  return rows * (metrics.ButtonWidth + metrics.ButtonSpacing) + metrics.ButtonSpacing + 2;
}

}  // namespace tessarin
