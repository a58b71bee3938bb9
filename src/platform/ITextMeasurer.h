// ITextMeasurer.h — font metrics and advance widths as the layout engine needs them.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessarin {

// A font as the engine asks for it: a face name, a cell height in pixels at the logical
// 96 dpi, and the style bits. Negative heights mean character height, as documents store it.
struct TFontRequest {
  std::string FaceName;
  int32_t Height = 16;
  bool Bold = false;
  bool Italic = false;
  int32_t CharSet = 0;

  friend bool operator==(const TFontRequest&, const TFontRequest&) = default;
};

struct TFontMetrics {
  int32_t Ascent = 0;
  int32_t Descent = 0;
  int32_t InternalLeading = 0;
  int32_t ExternalLeading = 0;
  int32_t AveCharWidth = 0;
  int32_t MaxCharWidth = 0;
  int32_t Height() const { return Ascent + Descent; }
};

struct TABCWidth {
  int32_t A = 0;
  int32_t B = 0;
  int32_t C = 0;
  int32_t Total() const { return A + B + C; }
};

// Every answer is an integer and identical at every call, so line breaks never depend on
// when or where a paragraph was measured.
class ITextMeasurer {
public:
  virtual ~ITextMeasurer() = default;
  virtual TFontMetrics Metrics(const TFontRequest& font) = 0;
  // Advances of the 256 single-byte codes, read through the given Windows code page.
  virtual std::array<int32_t, 256> CharWidths(const TFontRequest& font, int32_t codePage) = 0;
  virtual TABCWidth CharWidthABC(const TFontRequest& font, char32_t ch) = 0;
  virtual int32_t TextExtent(const TFontRequest& font, std::u16string_view text) = 0;
};

// Deterministic metrics for tests: every character advances Height/2 (bold adds 1), the
// ascent is 4/5 of the height and the descent the rest; no leading.
class TFakeTextMeasurer final : public ITextMeasurer {
public:
  TFontMetrics Metrics(const TFontRequest& font) override;
  std::array<int32_t, 256> CharWidths(const TFontRequest& font, int32_t codePage) override;
  TABCWidth CharWidthABC(const TFontRequest& font, char32_t ch) override;
  int32_t TextExtent(const TFontRequest& font, std::u16string_view text) override;

  static int32_t Advance(const TFontRequest& font);
};

}  // namespace tessarin
