// TSharedFont.h — one font made for one character format at one device height, with the
// measurements line layout reads from it.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "foundation/FormatRecords.h"
#include "platform/ITextMeasurer.h"

namespace tessarin {

class TFontManager;

class TSharedFont {
public:
  // Makes the font on the measuring context dc. A face the system does not give as asked is
  // asked for again or recorded as the manager's own substitute (unless isPreview). The
  // character map and the symbol previews make fonts outside the cache with a negative
  // (character) height.
  TSharedFont(TFontManager& fonts, const TCharFormat& format, bool isPreview, ITextMeasurer& dc,
              int32_t deviceHeight);
  TSharedFont(const TSharedFont&) = delete;
  TSharedFont& operator=(const TSharedFont&) = delete;

  // The font as painters and measurers select it.
  const TFontRequest& Handle() const { return FHandle; }
  // The format it was made for, value 1 being the device height.
  const TCharFormat& Format() const { return FFormat; }
  const TFontMetrics& Metrics() const { return FMetrics; }
  // The external leading is shared out: half (rounded toward zero) above, the rest below.
  int32_t Ascent() const { return FAscent; }
  int32_t Descent() const { return FDescent; }
  // Advances of the 8-bit codes in device units.
  const std::array<int32_t, 256>& Widths() const { return FWidths; }
  int32_t UseCount() const { return FUseCount; }
  void AddUse() { ++FUseCount; }

  int32_t TextWidth(std::string_view text) const;

private:
  TFontRequest FHandle;
  TCharFormat FFormat;
  TFontMetrics FMetrics;
  int32_t FAscent = 0;
  int32_t FDescent = 0;
  std::array<int32_t, 256> FWidths{};
  int32_t FUseCount = 0;
};

}  // namespace tessarin
