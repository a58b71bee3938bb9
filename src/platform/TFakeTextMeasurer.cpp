/*
 * Computes text measurements from the numbers in the font request alone, with every character of a
 * font as wide as Advance says.
 */
#include <cstdlib>

#include "platform/ITextMeasurer.h"

namespace tessarin {

int32_t TFakeTextMeasurer::Advance(const TFontRequest& font) {
  // A Height of -20 without a Width advances 10, or 11 in bold.
  const int32_t natural = font.Width > 0 ? font.Width : std::abs(font.Height) / 2;
  return natural + (font.Bold ? 1 : 0);
}

TFontMetrics TFakeTextMeasurer::Metrics(const TFontRequest& font) {
  const int32_t h = std::abs(font.Height);
  TFontMetrics m;
  // Descent takes what the rounding leaves, so both add up to the height: 16 gives 12 and 4.
  m.Ascent = h * 4 / 5;
  m.Descent = h - m.Ascent;
  m.AveCharWidth = Advance(font);
  m.MaxCharWidth = Advance(font);
  return m;
}

std::array<int32_t, 256> TFakeTextMeasurer::CharWidths(const TFontRequest& font, int32_t) {
  std::array<int32_t, 256> widths;
  widths.fill(Advance(font));
  return widths;
}

TABCWidth TFakeTextMeasurer::CharWidthABC(const TFontRequest& font, char32_t) {
  return {0, Advance(font), 0};
}

int32_t TFakeTextMeasurer::TextExtent(const TFontRequest& font, std::u16string_view text) {
  return Advance(font) * int32_t(text.size());
}

std::string TFakeTextMeasurer::FaceName(const TFontRequest& font) { return font.FaceName; }

std::vector<TKerningPair> TFakeTextMeasurer::KerningPairs(const TFontRequest&, int32_t) { return {}; }

}  // namespace tessarin
