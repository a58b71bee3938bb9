#include "foundation/GuiMetrics.h"

#include <algorithm>
#include <array>

#include "foundation/Units.h"

namespace tessarin {

namespace {

int32_t GuiFontHeightValue = 0;

int32_t Channel(uint32_t color, int shift) { return int32_t((color >> shift) & 0xFF); }

// ink: 255 minus the colour's channel; back: the background's channel; excess: ink that found
// no room in an earlier channel, to be taken off the channels that have some.
int32_t ColorChannelOnBackground(int32_t ink, int32_t back, bool dark, bool secondPass, int32_t& excess) {
  if (dark && back + ink <= 255) {
    if (back < 32) return std::min(255, back + MulDiv(ink, 250, 100));
    return back + ink;
  }
  if (ink > back) {
    if (back > 128) {
      excess += ink - back;
      return 0;
    }
    const int32_t result = std::min(255, back + ink);
    excess += back + ink - result;
    return result;
  }
  int32_t result = back - ink;
  if (secondPass && excess > 0 && result > 0) {
    const int32_t d = std::min(result, excess);
    result -= d;
    excess -= d;
  }
  return result;
}

}  // namespace

int32_t GUIFontHeight() { return GuiFontHeightValue; }
void SetGUIFontHeight(int32_t height) { GuiFontHeightValue = height; }

int32_t ScaleUI(int32_t value) {
  if (GuiFontHeightValue < 14) return value;
  return MulDiv(value, GuiFontHeightValue, 13);
}

int32_t GetStdControlHeight() { return ScaleUI(17); }

int32_t PercentOf(int32_t value, int32_t percent) { return MulDiv(value, percent, 100); }

uint32_t ColorOnBackground(uint32_t color, uint32_t back) {
  const bool dark = Channel(back, 0) + Channel(back, 8) + Channel(back, 16) < 384;
  int32_t excess = 0;
  std::array<int32_t, 3> result{};  // blue, green, red: the order in which excess builds up
  constexpr std::array<int, 3> shifts = {16, 8, 0};
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1 && excess <= 0) break;
    for (size_t i = 0; i < 3; ++i) {
      const int32_t ink = 255 - Channel(color, shifts[i]);
      result[i] = ColorChannelOnBackground(ink, Channel(back, shifts[i]), dark, pass == 1, excess);
    }
  }
  return uint32_t(result[2]) | uint32_t(result[1]) << 8 | uint32_t(result[0]) << 16;
}

}  // namespace tessarin
