// PdfFont.h — one face as a composite PDF font: glyph ids shown as two bytes each, the widths,
// a descriptor, the characters each glyph was drawn for (so that a viewer finds and copies the
// text), and the face itself subset to the glyphs drawn, embedded once the file is complete.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessarin {

class TPdfFile;

class TPdfFont {
public:
  // A table of the face by its tag, empty when the face has none. It is asked until Write.
  using TTableSource = std::function<std::string(uint32_t tag)>;

  TPdfFont(TTableSource tables, std::string name);
  TPdfFont(const TPdfFont&) = delete;
  TPdfFont& operator=(const TPdfFont&) = delete;

  // The glyph's advance in thousandths of the em, as /W gives it to the viewer (three decimals,
  // so that large type does not drift); text is placed from exactly this number.
  double Width(uint32_t glyph) {
    // Asked once per glyph drawn: the answer is kept by glyph and looked up here.
    if (glyph < FWidths.size() && FWidths[glyph] >= 0) return FWidths[glyph];
    return MeasureWidth(glyph);
  }
  // The glyph is drawn for the character; the first character a glyph is drawn for is the one
  // the text gives back.
  void Use(uint32_t glyph, char32_t ch) {
    if (glyph >= FChars.size()) FChars.resize(size_t(glyph) + 1, NotUsed);
    if (FChars[glyph] == NotUsed || FChars[glyph] == 0) FChars[glyph] = ch;
  }
  // The font dictionary under the number, with its descendant, descriptor, font file and
  // character map as new objects.
  void Write(TPdfFile& file, int32_t number);

private:
  static constexpr char32_t NotUsed = 0xFFFFFFFF;

  double MeasureWidth(uint32_t glyph);

  TTableSource FTables;
  std::string FName;
  std::string FHmtx;
  int32_t FMetricCount = 0;
  int32_t FUnitsPerEm = 1000;
  std::vector<double> FWidths;  // by glyph; -1 not yet asked
  std::vector<char32_t> FChars;  // by glyph; NotUsed for a glyph not drawn
};

// The face's tables subset to the glyphs, glyph ids kept, as an OpenType file; the whole face
// when subsetting fails. Empty when the face has no outlines to embed.
std::string SubsetPdfFace(const TPdfFont::TTableSource& tables, const std::vector<uint32_t>& glyphs,
                          const std::vector<char32_t>& chars);

}  // namespace tessarin
