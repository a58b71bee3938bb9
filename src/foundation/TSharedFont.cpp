/*
 * Turns a character format into a font request for one device and keeps its line metrics and the
 * width of each byte. The constructor compares the face the device really gives with the one the
 * font manager expects, and adjusts the request or records a substitute when they differ. Each
 * change to FHandle is followed by a new measurement, since the metrics belong to the exact
 * request.
 */
#include "foundation/TSharedFont.h"

#include <algorithm>

#include "foundation/CodePages.h"
#include "foundation/FontData.h"
#include "foundation/Paths.h"
#include "foundation/TFontManager.h"
#include "platform/IFontSystem.h"
#include "platform/OpenTypeTables.h"

namespace tessarin {

static_assert(CodePageSymbol == SymbolCodePage);

namespace {

// The face given for a face that exists only as a bitmap font: one that covers most scripts.
constexpr const char* WideCoverageFace = "Arial Unicode MS";

bool IsEastAsianCharset(int32_t charset) {
  return charset == CharsetShiftJis || charset == CharsetGb2312 || charset == CharsetBig5;
}

std::string ActualFace(ITextMeasurer& dc, const TFontRequest& font) {
  std::string face = dc.FaceName(font);
  if (face.size() > MaxFaceNameLength) face.resize(MaxFaceNameLength);
  return face;
}

}  // namespace

TSharedFont::TSharedFont(TFontManager& fonts, const TCharFormat& format, bool isPreview, ITextMeasurer& dc,
                         int32_t deviceHeight)
    : FFormat(format) {
  FFormat[CharValue::Size] = deviceHeight;
  const TRegFont& entry = fonts.Font(FFormat[CharValue::Font]);
  const TFontFamily* family = entry.Available ? &fonts.Family(entry.FamilyIndex) : nullptr;
  // The face the system should give, and whether the manager knows the name at all.
  const std::string expected = family ? family->Name : entry.Name;
  const bool known = family || !fonts.GetSubstitute(entry.Name, true).empty();

  FHandle = CharFormatToLogFont(FFormat, fonts);
  if (family && IsEastAsianCharset(family->Charset)) FHandle.CharSet = CharsetDefault;
  FMetrics = dc.Metrics(FHandle);
  const int32_t scale = FFormat[CharValue::Scale];
  if (scale != 100) {
    // The scale works on the natural average width just measured: 8 at 150 percent gives 12. The
    // lower limit matters for small fonts, where 1 at 20 percent would round to 0.
    FHandle.Width = std::max(1, ScaleRounded(FMetrics.AveCharWidth, scale, 100));
    FMetrics = dc.Metrics(FHandle);
  }

  std::string face = ActualFace(dc, FHandle);
  if (IsSameText(face, expected)) {
    // The device claims the right face, yet the manager knows neither the name nor a substitute
    // for it.
    if (!known) {
      FHandle.FaceName = WideCoverageFace;
      FMetrics = dc.Metrics(FHandle);
    }
  } else {
    // Another try with the default character set is made in two cases: an ANSI request for an
    // available family that is not a symbol font, or a request for another specific character set
    // under an unknown name.
    const bool retry = (FHandle.CharSet == CharsetAnsi && family && family->Charset != CharsetSymbol) ||
                       (FHandle.CharSet != CharsetAnsi && FHandle.CharSet != CharsetDefault && !known);
    if (retry) {
      FHandle.CharSet = CharsetDefault;
      FMetrics = dc.Metrics(FHandle);
      if (!isPreview) {
        face = ActualFace(dc, FHandle);
        // A substitute is recorded only if the second try also gives another face. Previews never
        // record one, so they leave the manager's list alone.
        if (!IsSameText(face, FHandle.FaceName)) fonts.AddOwnSubstitute(FHandle.FaceName, face);
      }
    } else if (!isPreview) {
      fonts.AddOwnSubstitute(FHandle.FaceName, face);
    }
  }

  // An odd leading gives its extra unit to the descent: 5 is split into 2 and 3, so the sum is
  // kept.
  const int32_t halfLeading = FMetrics.ExternalLeading / 2;
  FAscent = FMetrics.Ascent + halfLeading;
  FDescent = FMetrics.Descent + (FMetrics.ExternalLeading - halfLeading);
  // Widths come last, when face, character set and width are final.
  FWidths = dc.CharWidths(FHandle, CharsetToCodePage(FHandle.CharSet));
}

int32_t TSharedFont::TextWidth(std::string_view text) const {
  int32_t width = 0;
  // Without the cast, a byte above 127 could become a negative index where char is signed.
  for (char ch : text) width += FWidths[uint8_t(ch)];
  return width;
}

}  // namespace tessarin
