/*
 * Gathers what the drawn pages need of one face and turns it into the objects of a composite PDF
 * font. While pages are drawn, widths are measured from hmtx on first request and kept by glyph,
 * beside the character recorded for each glyph; Write then reads both to build the subset, its
 * tagged name, the widths array, the descriptor and the character map. Glyph ids keep their
 * numbers throughout, since page codes, widths, embedded face and map must all mean the same
 * glyph.
 */
#include "platform/pdf/PdfFont.h"

#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <cmath>

#include "platform/OpenTypeTables.h"
#include "platform/pdf/PdfFile.h"

namespace tessarin {

namespace {

// The tables a viewer needs of an embedded face. They are gathered one by one, because a face
// made over a table callback lists no tables and the subsetter copies only those it lists.
constexpr uint32_t PdfEmbeddedTables[] = {
    FontTag("head"), FontTag("hhea"), FontTag("hmtx"), FontTag("maxp"), FontTag("cmap"), FontTag("post"),
    FontTag("name"), FontTag("OS/2"), FontTag("glyf"), FontTag("loca"), FontTag("cvt "), FontTag("fpgm"),
    FontTag("prep"), FontTag("CFF "), FontTag("CFF2"), FontTag("VORG")};

// The character as UTF-16 in hex, high byte first, as a bfchar entry wants it. U+1F600 leaves
// 0xF600 after the subtraction and becomes D83D DE00; a value past U+10FFFF becomes FFFD.
std::string PdfHexUnits(char32_t ch) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string out;
  const auto unit = [&](uint32_t u) {
    for (int shift = 12; shift >= 0; shift -= 4) out += Hex[u >> shift & 0xF];
  };
  if (ch >= 0x10000 && ch <= 0x10FFFF) {
    unit(0xD800 + ((ch - 0x10000) >> 10));
    unit(0xDC00 + ((ch - 0x10000) & 0x3FF));
  } else {
    unit(ch > 0xFFFF ? 0xFFFD : uint32_t(ch));
  }
  return out;
}

// Always four digits, to fit the two-byte code space the character map declares: glyph 300 gives
// 012C.
std::string PdfGlyphHex(uint32_t glyph) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  return {Hex[glyph >> 12 & 0xF], Hex[glyph >> 8 & 0xF], Hex[glyph >> 4 & 0xF], Hex[glyph & 0xF]};
}

// PDF asks a subset's name to begin with six capitals and a plus, different for different
// subsets; they are drawn from the glyphs the subset holds.
std::string PdfSubsetTag(const std::string& name, const std::vector<uint32_t>& glyphs) {
  uint64_t h = 1469598103934665603ull;
  // The multiplication after each xor makes the order count, so the same name and glyph list
  // always give the same tag.
  const auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  for (char c : name) mix(uint8_t(c));
  for (uint32_t g : glyphs) mix(g);
  std::string tag;
  // Six base-26 digits, lowest first, with 0 as A and 25 as Z.
  for (int i = 0; i < 6; ++i, h /= 26) tag += char('A' + h % 26);
  return tag + "+";
}

// A name object may hold only regular characters; the face's name keeps its letters and digits.
std::string PdfFontBaseName(const std::string& name) {
  std::string out;
  for (char c : name)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') out += c;
  // A name with nothing left, such as one wholly in another script, must still give the tag
  // something to stand before.
  return out.empty() ? "Font" : out;
}

}  // namespace

TPdfFont::TPdfFont(TTableSource tables, std::string name) : FTables(std::move(tables)), FName(std::move(name)) {
  const std::string head = FTables(FontTag("head")), hhea = FTables(FontTag("hhea"));
  FHmtx = FTables(FontTag("hmtx"));
  const int32_t upem = TFontTableReader(head).U16(18);
  // Both width and descriptor scaling divide by this, so a value below 16, the least OpenType
  // allows, leaves the default of 1000.
  if (upem >= 16) FUnitsPerEm = upem;
  // The number of hmtx entries with an advance of their own; glyphs beyond them share the last
  // advance.
  FMetricCount = TFontTableReader(hhea).U16(34);
}

double TPdfFont::MeasureWidth(uint32_t glyph) {
  if (glyph >= FWidths.size()) {
    // Ids that two bytes cannot hold get no width and never grow the cache.
    if (glyph > 0xFFFF) return 0;
    FWidths.resize(size_t(glyph) + 1, -1);
  }
  double& width = FWidths[glyph];
  // Rounding in millionths of the em before dividing leaves three decimals: an advance of 1229 in
  // 2048 units gives 600098, then 600.098.
  if (width < 0)
    width = std::round(GlyphAdvance(TFontTableReader(FHmtx), FMetricCount, glyph) * 1000000.0 / FUnitsPerEm) / 1000;
  return width;
}

std::string SubsetPdfFace(const TPdfFont::TTableSource& tables, const std::vector<uint32_t>& glyphs,
                          const std::vector<char32_t>& chars) {
  hb_face_t* builder = hb_face_builder_create();
  bool outlines = false;
  for (uint32_t tag : PdfEmbeddedTables) {
    const std::string data = tables(tag);
    if (data.empty()) continue;
    outlines = outlines || tag == FontTag("glyf") || tag == FontTag("CFF ") || tag == FontTag("CFF2");
    // The bytes are copied because data ends with this turn of the loop; the builder holds its own
    // reference, so ours is dropped at once.
    hb_blob_t* blob = hb_blob_create(data.data(), unsigned(data.size()), HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr);
    hb_face_builder_add_table(builder, tag, blob);
    hb_blob_destroy(blob);
  }
  std::string result;
  if (outlines) {
    // The gathered tables are serialized into one font file and opened again, which gives the
    // subsetter an ordinary face and leaves the whole file at hand as the fallback.
    hb_blob_t* whole = hb_face_reference_blob(builder);
    hb_face_t* source = hb_face_create(whole, 0);
    hb_face_t* subset = nullptr;
    if (hb_subset_input_t* input = hb_subset_input_create_or_fail()) {
      hb_set_t* glyphSet = hb_subset_input_glyph_set(input);
      for (uint32_t g : glyphs) hb_set_add(glyphSet, g);
      hb_set_t* unicodes = hb_subset_input_unicode_set(input);
      for (char32_t ch : chars)
        if (ch > 0 && ch <= 0x10FFFF) hb_set_add(unicodes, ch);
      // Kept ids let the content streams written before the subset was known stay valid.
      hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
      subset = hb_subset_or_fail(source, input);
      hb_subset_input_destroy(input);
    }
    // Either branch yields a reference of its own, so the single destroy below is right for both.
    // The bytes are copied into result before it.
    hb_blob_t* out = subset ? hb_face_reference_blob(subset) : hb_blob_reference(whole);
    unsigned length = 0;
    const char* data = hb_blob_get_data(out, &length);
    if (data) result.assign(data, length);
    hb_blob_destroy(out);
    hb_face_destroy(subset);
    hb_face_destroy(source);
    hb_blob_destroy(whole);
  }
  hb_face_destroy(builder);
  return result;
}

void TPdfFont::Write(TPdfFile& file, int32_t number) {
  std::vector<uint32_t> glyphs;
  std::vector<char32_t> chars;
  for (uint32_t g = 0; g < FChars.size(); ++g)
    if (FChars[g] != NotUsed) glyphs.push_back(g), chars.push_back(FChars[g]);
  // Glyph 0, the face's missing-glyph shape, heads the list even if it was not drawn. Its
  // character 0 keeps it out of the character map, and both lists grow together because they are
  // matched by position.
  if (glyphs.empty() || glyphs.front() != 0) glyphs.insert(glyphs.begin(), 0), chars.insert(chars.begin(), 0);

  const std::string head = FTables(FontTag("head")), hhea = FTables(FontTag("hhea")), os2 = FTables(FontTag("OS/2")),
                    post = FTables(FontTag("post"));
  // The outline format decides the descendant's subtype, the CIDToGIDMap entry, the font file's
  // key and that stream's entries; these must agree.
  const bool cff = !FTables(FontTag("CFF ")).empty() || !FTables(FontTag("CFF2")).empty();
  const std::string embedded = SubsetPdfFace(FTables, glyphs, chars);
  const std::string baseName = PdfSubsetTag(FName, glyphs) + PdfFontBaseName(FName);

  const TFontTableReader headReader(head), hheaReader(hhea), os2Reader(os2), postReader(post);
  const auto scaled = [&](double units) { return units * 1000.0 / FUnitsPerEm; };
  const double ascent = scaled(hheaReader.S16(4)), descent = scaled(hheaReader.S16(6));
  // OS/2 has a cap height only from version 2 on; otherwise the ascent stands in.
  const double capHeight = os2Reader.U16(0) >= 2 && os2Reader.Has(88, 2) ? scaled(os2Reader.S16(88)) : ascent;
  // A signed 16.16 fixed-point number: 0xFFF40000 is -12 degrees.
  const double italicAngle = int32_t(postReader.U32(4)) / 65536.0;
  const int32_t weight = os2Reader.Has(4, 2) ? os2Reader.U16(4) : 400;
  const bool fixedPitch = postReader.U32(12) != 0;
  const bool italic = italicAngle != 0 || (headReader.U16(44) & 2) != 0;
  // Symbolic: the glyphs lie outside the standard Latin set as far as the viewer knows.
  const int32_t flags = (fixedPitch ? 1 : 0) | 4 | (italic ? 64 : 0);
  // An estimate from the weight class: 400 gives about 96 and 700 about 169, and weights under 50
  // stay at 10.
  const double stemV = 10 + 220 * std::max(0, weight - 50) / 900.0;

  // The numbers are taken before anything is written, because the dictionaries name objects that
  // follow them.
  const int32_t descendant = file.Reserve(), descriptor = file.Reserve(), toUnicode = file.Reserve();
  const int32_t fontFile = embedded.empty() ? 0 : file.Reserve();

  std::string s = "<<\n/Type /Font\n/Subtype /Type0\n/BaseFont /" + baseName +
                  "\n/Encoding /Identity-H\n/DescendantFonts [" + std::to_string(descendant) +
                  " 0 R]\n/ToUnicode " + std::to_string(toUnicode) + " 0 R\n>>";
  file.BeginObject(number);
  file.Write(s);
  file.EndObject();

  s = "<<\n/Type /Font\n/Subtype /";
  s += cff ? "CIDFontType0" : "CIDFontType2";
  s += "\n/BaseFont /" + baseName +
       "\n/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>\n/FontDescriptor " +
       std::to_string(descriptor) + " 0 R\n";
  if (!cff) s += "/CIDToGIDMap /Identity\n";
  s += "/W [";
  // Neighbouring ids share one array after their first id, which relies on the list being
  // ascending: glyphs 0, 36, 37 and 40 give three arrays, starting at 0, 36 and 40.
  for (size_t i = 0; i < glyphs.size();) {
    size_t j = i + 1;
    while (j < glyphs.size() && glyphs[j] == glyphs[j - 1] + 1) ++j;
    AppendPdfInt(s, glyphs[i]);
    s += " [";
    for (size_t k = i; k < j; ++k) {
      if (k > i) s += ' ';
      AppendPdfNumber(s, Width(glyphs[k]));
    }
    s += "]\n";
    i = j;
  }
  s += "]\n>>";
  file.BeginObject(descendant);
  file.Write(s);
  file.EndObject();

  s = "<<\n/Type /FontDescriptor\n/FontName /" + baseName + "\n/Flags " + std::to_string(flags) + "\n/FontBBox [";
  // The offsets of xMin, yMin, xMax and yMax in head, in the order FontBBox wants.
  for (size_t at : {36u, 38u, 40u, 42u}) {
    AppendPdfNumber(s, std::round(scaled(headReader.S16(at))));
    s += at == 42 ? "]" : " ";
  }
  s += "\n/ItalicAngle ";
  AppendPdfNumber(s, italicAngle);
  s += "\n/Ascent ";
  AppendPdfNumber(s, std::round(ascent));
  s += "\n/Descent ";
  AppendPdfNumber(s, std::round(descent));
  s += "\n/CapHeight ";
  AppendPdfNumber(s, std::round(capHeight));
  s += "\n/StemV ";
  AppendPdfNumber(s, std::round(stemV));
  if (fontFile) s += (cff ? "\n/FontFile3 " : "\n/FontFile2 ") + std::to_string(fontFile) + " 0 R";
  s += "\n>>";
  file.BeginObject(descriptor);
  file.Write(s);
  file.EndObject();

  if (fontFile) {
    // Length1 is the size before deflating. CFF outlines travel inside a whole OpenType file,
    // hence the subtype.
    const std::string entries = cff ? std::string("/Subtype /OpenType\n") : "/Length1 " + std::to_string(embedded.size()) + "\n";
    file.WriteStream(fontFile, entries, embedded, true);
  }

  std::string cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  std::vector<size_t> mapped;
  // Glyphs without a character are left out, so the counts below come from this list and not from
  // glyphs.
  for (size_t i = 0; i < glyphs.size(); ++i)
    if (chars[i] != 0 && chars[i] != NotUsed) mapped.push_back(i);
  // A bfchar block may hold at most 100 entries, so 250 glyphs make blocks of 100, 100 and 50.
  // Glyph 36 drawn for A reads <0024> <0041>.
  for (size_t i = 0; i < mapped.size(); i += 100) {
    const size_t n = std::min<size_t>(100, mapped.size() - i);
    cmap += std::to_string(n) + " beginbfchar\n";
    for (size_t k = i; k < i + n; ++k)
      cmap.append("<").append(PdfGlyphHex(glyphs[mapped[k]])).append("> <").append(PdfHexUnits(chars[mapped[k]])).append(">\n");
    cmap += "endbfchar\n";
  }
  cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  file.WriteStream(toUnicode, "", cmap, true);
}

}  // namespace tessarin
