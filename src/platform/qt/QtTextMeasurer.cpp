/*
 * Turns the design units of a font face into whole pixels. Each measurement gets the face for the
 * request from FFonts, forms a vertical or horizontal TScale from the request and the face's
 * design metrics, and sends the design values through TScale::Of one by one. The extent of a text
 * is therefore the sum of rounded glyph widths, without kerning, which KerningPairs reports apart
 * and by the bytes of a code page.
 */
#include "platform/qt/QtTextMeasurer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/OpenTypeKerning.h"

namespace tessarin {

namespace {

// A height of 0 asks for the system's default size, a 16-pixel cell.
constexpr int32_t DefaultCellHeight = 16;

struct TScale {
  int64_t Numerator;
  int64_t Denominator;
  int32_t Of(int64_t designValue) const { return ScaleRounded(designValue, Numerator, Denominator); }
};

// With Height -20 and 2048 units per em, 1024 units become 10; with Height 20 and a cell of 2500
// units, 1250 units become 10. The negation is done in 64 bits because the lowest int32_t has no
// positive counterpart.
TScale VerticalScale(const TFontRequest& font, const TFontDesignMetrics& m) {
  if (font.Height < 0) return {-int64_t(font.Height), m.UnitsPerEm};
  return {font.Height > 0 ? font.Height : DefaultCellHeight, m.CellHeight()};
}

// A positive Width sets the average character to that many pixels, independent of the height;
// otherwise the glyphs keep their proportions.
TScale HorizontalScale(const TFontRequest& font, const TFontDesignMetrics& m) {
  if (font.Width > 0) return {font.Width, m.AverageWidth};
  return VerticalScale(font, m);
}

QByteArray Table(const TQtFace& face, const char (&tag)[5]) { return face.Table(FontTag(tag)); }

TFontTableReader View(const QByteArray& data) {
  return TFontTableReader(std::string_view(data.constData(), size_t(data.size())));
}

}  // namespace

TFontMetrics TQtTextMeasurer::Metrics(const TFontRequest& font) {
  const TQtFace& face = FFonts.Face(font);
  const TFontDesignMetrics& m = face.Metrics();
  const TScale v = VerticalScale(font, m);
  const TScale h = HorizontalScale(font, m);
  TFontMetrics result;
  result.Ascent = v.Of(m.WinAscent);
  result.Descent = v.Of(m.WinDescent);
  // At a scale of 24 to 2400, an ascent of 1900, a descent of 500 and an em of 2000 become 19, 5
  // and 20, which leaves 4. A cell smaller than the em gives 0.
  result.InternalLeading = std::max(0, result.Ascent + result.Descent - v.Of(m.UnitsPerEm));
  result.ExternalLeading =
      std::max(0, v.Of(int64_t(m.LineAscender) - m.LineDescender + m.LineGap - m.CellHeight()));
  result.AveCharWidth = font.Width > 0 ? font.Width : h.Of(m.AverageWidth);
  result.MaxCharWidth = h.Of(m.AdvanceWidthMax);
  return result;
}

std::array<int32_t, 256> TQtTextMeasurer::CharWidths(const TFontRequest& font, int32_t codePage) {
  TQtFace& face = FFonts.Face(font);
  const TScale h = HorizontalScale(font, face.Metrics());
  const auto& glyphs = face.ByteGlyphs(codePage);
  std::array<int32_t, 256> widths{};
  for (size_t b = 0; b < 256; ++b) widths[b] = h.Of(face.Advance(glyphs[b]));
  return widths;
}

TABCWidth TQtTextMeasurer::CharWidthABC(const TFontRequest& font, char32_t ch) {
  const TQtFace& face = FFonts.Face(font);
  const TScale h = HorizontalScale(font, face.Metrics());
  const uint32_t glyph = face.Glyph(ch);
  const int32_t advance = h.Of(face.Advance(glyph));
  // The raw font is set to the em size, so its outline box is in design units.
  const QRectF box = face.Raw().boundingRect(glyph);
  // A glyph without ink, such as a blank, gives its whole advance to the middle part.
  if (box.isEmpty()) return {0, advance, 0};
  TABCWidth abc;
  abc.A = h.Of(std::lround(box.left()));
  abc.B = h.Of(std::lround(box.width()));
  // C takes what is left, so the three parts add up to the rounded advance; it is negative where
  // the ink reaches beyond that.
  abc.C = advance - abc.A - abc.B;
  return abc;
}

int32_t TQtTextMeasurer::TextExtent(const TFontRequest& font, std::u16string_view text) {
  if (text.empty()) return 0;
  const TQtFace& face = FFonts.Face(font);
  const TScale h = HorizontalScale(font, face.Metrics());
  std::vector<quint32> glyphs(text.size());
  // Goes in as the room in the buffer and comes back as the number of glyphs, which is smaller
  // when surrogate pairs occur.
  int count = int(glyphs.size());
  if (!face.Raw().glyphIndexesForChars(reinterpret_cast<const QChar*>(text.data()), int(text.size()), glyphs.data(), &count))
    return 0;
  int32_t extent = 0;
  // Three glyphs of 5.4 pixels give 5 + 5 + 5 = 15, not the 16 of a sum rounded once.
  for (int i = 0; i < count; ++i) extent += h.Of(face.Advance(glyphs[size_t(i)]));
  return extent;
}

std::string TQtTextMeasurer::FaceName(const TFontRequest& font) { return FFonts.Face(font).Family(); }

std::vector<TKerningPair> TQtTextMeasurer::KerningPairs(const TFontRequest& font, int32_t codePage) {
  TQtFace& face = FFonts.Face(font);
  const TScale h = HorizontalScale(font, face.Metrics());
  const auto& byteGlyphs = face.ByteGlyphs(codePage);
  // Several bytes may show one glyph; glyph 0 is the missing-character box, never kerned.
  std::multimap<uint32_t, uint8_t> bytesOfGlyph;
  std::vector<uint16_t> glyphs;
  for (size_t b = 0; b < 256; ++b) {
    if (byteGlyphs[b] == 0 || byteGlyphs[b] > 0xFFFF) continue;
    bytesOfGlyph.emplace(byteGlyphs[b], uint8_t(b));
    glyphs.push_back(uint16_t(byteGlyphs[b]));
  }
  // These arrays own the bytes that the views only point into, so they must live until the tables
  // are read.
  const QByteArray kern = Table(face, "kern"), gpos = Table(face, "GPOS");
  std::vector<TKerningPair> pairs;
  for (const TGlyphKerning& pair : ReadKerningPairs(View(kern), View(gpos), glyphs)) {
    const int32_t amount = h.Of(pair.Amount);
    if (amount == 0) continue;
    auto firsts = bytesOfGlyph.equal_range(pair.First);
    // If bytes 32 and 160 show the same glyph, a glyph pair that starts with it becomes two byte
    // pairs.
    auto seconds = bytesOfGlyph.equal_range(pair.Second);
    for (auto f = firsts.first; f != firsts.second; ++f)
      for (auto s = seconds.first; s != seconds.second; ++s) pairs.push_back({f->second, s->second, amount});
  }
  std::sort(pairs.begin(), pairs.end(), [](const TKerningPair& a, const TKerningPair& b) {
    return a.First != b.First ? a.First < b.First : a.Second < b.Second;
  });
  return pairs;
}

ITextMeasurer& SystemTextMeasurer() {
  // The cast is not checked at run time: SystemFonts() has to return a TQtFontSystem.
  static TQtTextMeasurer measurer(static_cast<TQtFontSystem&>(SystemFonts()));
  return measurer;
}

}  // namespace tessarin
