// ITextMeasurer.h — font metrics and advance widths as the layout engine needs them.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin {

// A font as the engine asks for it: a face name, a cell height in pixels at the logical
// 96 dpi, and the style bits. Negative heights mean character height, as documents store it.
// Width 0 keeps the face's proportions; another value stretches the face horizontally so that
// its average character width becomes that many pixels.
struct TFontRequest {
  std::string FaceName;
  int32_t Height = 16;
  bool Bold = false;
  bool Italic = false;
  int32_t CharSet = 0;
  int32_t Width = 0;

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

// A kerning pair of two 8-bit codes (or, for characters outside the code page, of their
// UTF-16 values) and the change of the first character's advance, in pixels.
struct TKerningPair {
  uint16_t First = 0;
  uint16_t Second = 0;
  int32_t Amount = 0;
  friend bool operator==(const TKerningPair&, const TKerningPair&) = default;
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
  // The face the request is actually drawn with, which differs from the asked one when that
  // is not installed.
  virtual std::string FaceName(const TFontRequest& font) = 0;
  // The font's pairs for the 8-bit codes of a code page, ascending by first, then second code.
  virtual std::vector<TKerningPair> KerningPairs(const TFontRequest& font, int32_t codePage) = 0;
};

// Measurement on the system's fonts (SystemFonts), made on first use by the platform library.
ITextMeasurer& SystemTextMeasurer();

// Deterministic metrics for tests: every character advances Height/2, or Width when one is
// asked (bold adds 1), the ascent is 4/5 of the height and the descent the rest; no leading,
// no kerning, and every face is drawn as asked.
class TFakeTextMeasurer final : public ITextMeasurer {
public:
  TFontMetrics Metrics(const TFontRequest& font) override;
  std::array<int32_t, 256> CharWidths(const TFontRequest& font, int32_t codePage) override;
  TABCWidth CharWidthABC(const TFontRequest& font, char32_t ch) override;
  int32_t TextExtent(const TFontRequest& font, std::u16string_view text) override;
  std::string FaceName(const TFontRequest& font) override;
  std::vector<TKerningPair> KerningPairs(const TFontRequest& font, int32_t codePage) override;

  static int32_t Advance(const TFontRequest& font);
};

}  // namespace tessarin
