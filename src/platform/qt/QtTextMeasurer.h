// QtTextMeasurer.h — measurement at the logical 96 dpi from the faces' design metrics, so that a
// width is the same at every call and on every machine with the same fonts.
#pragma once
#include "platform/ITextMeasurer.h"
#include "platform/qt/QtFontSystem.h"

namespace tessarin {

// The integers follow the rules of the measurement the documents were laid out with: a
// positive height is the cell (ascent and descent of the 'OS/2' table), a negative one the em;
// every length is a design value scaled and rounded on its own, halves away from zero.
class TQtTextMeasurer final : public ITextMeasurer {
public:
  explicit TQtTextMeasurer(TQtFontSystem& fonts) : FFonts(fonts) {}

  TFontMetrics Metrics(const TFontRequest& font) override;
  std::array<int32_t, 256> CharWidths(const TFontRequest& font, int32_t codePage) override;
  TABCWidth CharWidthABC(const TFontRequest& font, char32_t ch) override;
  int32_t TextExtent(const TFontRequest& font, std::u16string_view text) override;
  std::string FaceName(const TFontRequest& font) override;
  std::vector<TKerningPair> KerningPairs(const TFontRequest& font, int32_t codePage) override;

private:
  TQtFontSystem& FFonts;
};

}  // namespace tessarin
