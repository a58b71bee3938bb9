// FontTestSupport.h — fonts for the font and kerning manager tests that must not depend on the
// installed fonts: a small fake system and a measurer that counts what it is asked.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "foundation/CodePages.h"
#include "platform/IFontSystem.h"
#include "platform/ITextMeasurer.h"

namespace tessarin::test {

constexpr int32_t Scalable = PitchVector | PitchTrueType | PitchVariable;

// Five families once loaded; the rest shows what never becomes a family.
inline std::vector<TFontFaceInfo> StandardFaces() {
  return {{"Arial", CharsetAnsi, Scalable},
          {"Arial", CharsetEastEurope, Scalable},
          {"Courier New", CharsetAnsi, PitchVector | PitchTrueType | FamilyModern},
          {"Fixedsys", CharsetAnsi, PitchVariable},
          {"MS Mincho", CharsetShiftJis, Scalable},
          {"@MS Mincho", CharsetShiftJis, Scalable},
          {"Symbol", CharsetSymbol, Scalable},
          {"Terminal", CharsetOem, Scalable},
          {"Times New Roman", CharsetAnsi, Scalable}};
}

// The deterministic fake's numbers, with a chosen external leading, faces drawn as the Faces
// map says (as asked otherwise), kerning pairs as given, and a count of every call.
class TCountingMeasurer final : public ITextMeasurer {
public:
  std::map<std::string, std::string> Faces;
  std::vector<TKerningPair> Pairs;
  int32_t ExternalLeading = 0;
  int32_t MetricsCalls = 0;
  int32_t WidthCalls = 0;
  int32_t PairCalls = 0;
  int32_t LastCodePage = 0;
  TFontRequest LastPairFont;

  TFontMetrics Metrics(const TFontRequest& font) override {
    ++MetricsCalls;
    TFontMetrics m = FFake.Metrics(font);
    m.ExternalLeading = ExternalLeading;
    return m;
  }
  std::array<int32_t, 256> CharWidths(const TFontRequest& font, int32_t codePage) override {
    ++WidthCalls;
    LastCodePage = codePage;
    return FFake.CharWidths(font, codePage);
  }
  TABCWidth CharWidthABC(const TFontRequest& font, char32_t ch) override { return FFake.CharWidthABC(font, ch); }
  int32_t TextExtent(const TFontRequest& font, std::u16string_view text) override { return FFake.TextExtent(font, text); }
  std::string FaceName(const TFontRequest& font) override {
    auto it = Faces.find(font.FaceName);
    return it != Faces.end() ? it->second : font.FaceName;
  }
  std::vector<TKerningPair> KerningPairs(const TFontRequest& font, int32_t codePage) override {
    ++PairCalls;
    LastPairFont = font;
    LastCodePage = codePage;
    return Pairs;
  }

private:
  TFakeTextMeasurer FFake;
};

// The default character set is program-wide; each test starts from ANSI and leaves it so.
class TDefaultCharsetGuard {
public:
  TDefaultCharsetGuard() : FSaved(DefaultCharset()) { SetDefaultCharset(CharsetAnsi); }
  ~TDefaultCharsetGuard() { SetDefaultCharset(FSaved); }

private:
  int32_t FSaved;
};

}  // namespace tessarin::test
