/*
 * Tests the reading of font data: byte swaps, Unicode ranges, the character codes of a 'cmap'
 * table, the families and styles in font files, and the font request made from a character format.
 * Small builders assemble big-endian tables, fonts and collections as byte strings, each layer
 * wrapping the one below, so a case can hold just the records it needs or be cut at a chosen byte.
 * The bytes reach the readers as strings, streams, scratch files or through a fake font system.
 */
#include "foundation/FontData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "foundation/FormatRecords.h"
#include "foundation/CodePages.h"
#include "foundation/ConstantTables.h"
#include "foundation/ScratchFolders.h"
#include "foundation/TFontManager.h"
#include "platform/IFontSystem.h"
#include "platform/OpenTypeTables.h"

namespace tessarin {

namespace {

struct TBytes {
  std::string Data;
  TBytes& U16(uint32_t v) {
    Data += char(v >> 8 & 0xFF);
    Data += char(v & 0xFF);
    return *this;
  }
  TBytes& U32(uint32_t v) { return U16(v >> 16).U16(v & 0xFFFF); }
  TBytes& Raw(const std::string& s) {
    Data += s;
    return *this;
  }
};

// A format-4 'cmap' with one Microsoft subtable of the given encoding; segments as start, end.
std::string Cmap(uint16_t encoding, std::vector<std::pair<uint16_t, uint16_t>> segments, uint16_t format = 4) {
  // The subtable header is seven words, of which only the format and the doubled segment count are
  // filled in. All end codes come next, then a padding word and all start codes. The expected
  // codes come out without the glyph deltas and range offsets of a full subtable.
  TBytes sub;
  sub.U16(format).U16(0).U16(0).U16(uint16_t(segments.size() * 2)).U16(0).U16(0).U16(0);
  for (const auto& s : segments) sub.U16(s.second);
  sub.U16(0);
  for (const auto& s : segments) sub.U16(s.first);
  TBytes cmap;
  // The header and its two records take 4 + 2 * 8 = 20 bytes, so both records point to the one
  // subtable at 20.
  cmap.U16(0).U16(2);
  cmap.U16(1).U16(0).U32(20);  // a Macintosh subtable first, which is passed over
  cmap.U16(3).U16(encoding).U32(20);
  return cmap.Raw(sub.Data).Data;
}

std::vector<int32_t> Range(int32_t first, int32_t last) {
  std::vector<int32_t> codes;
  for (int32_t c = first; c <= last; ++c) codes.push_back(c);
  return codes;
}

struct TNameRecord {
  uint16_t Platform, Encoding, NameId;
  std::string Text;  // as stored
};

std::string Utf16(const std::string& latin) {
  std::string s;
  for (char c : latin) s += std::string(1, '\0') + c;
  return s;
}

// The first record's text is stored first, at string offset 0.
std::string NameTable(const std::vector<TNameRecord>& records) {
  TBytes b;
  // With two records the strings start at 6 + 2 * 12 = 30. A record's own offset counts from
  // there, so it is the storage size before its text is added.
  b.U16(0).U16(uint16_t(records.size())).U16(uint16_t(6 + 12 * records.size()));
  std::string storage;
  for (const auto& r : records) {
    b.U16(r.Platform).U16(r.Encoding).U16(0).U16(r.NameId).U16(uint16_t(r.Text.size())).U16(uint16_t(storage.size()));
    storage += r.Text;
  }
  return b.Raw(storage).Data;
}

// Only the units per em and the style bits at 44 and 45 are set. Bit 0 is bold and bit 1 italic,
// so 3 means bold italic.
std::string HeadTable(uint16_t macStyle) {
  std::string head(54, '\0');
  head[18] = 8;  // 2048 units per em
  head[44] = char(macStyle >> 8);
  head[45] = char(macStyle & 0xFF);
  return head;
}

// One font whose offset table starts at base bytes into its file.
std::string Sfnt(const std::vector<std::pair<const char*, std::string>>& tables, size_t base = 0,
                 uint32_t version = 0x00010000) {
  TBytes b;
  b.U32(version).U16(uint16_t(tables.size())).U16(0).U16(0).U16(0);
  // Table offsets count from the start of the file, not of the font, hence base. With two tables
  // at base 0 the first lies at 12 + 2 * 16 = 44.
  size_t at = base + 12 + 16 * tables.size();
  std::string data;
  for (const auto& [tag, table] : tables) {
    b.Raw(tag).U32(0).U32(uint32_t(at)).U32(uint32_t(table.size()));
    at += table.size();
    data += table;
  }
  return b.Raw(data).Data;
}

std::string FontFile(const std::string& family, uint16_t macStyle) {
  return Sfnt({{"head", HeadTable(macStyle)}, {"name", NameTable({{3, 1, 1, Utf16(family)}})}});
}

std::string Collection(const std::vector<std::string>& families) {
  // The fonts follow the header and its offsets, each at its own place.
  const size_t header = 12 + 4 * families.size();
  std::vector<std::string> fonts;
  size_t at = header;
  TBytes b;
  b.Raw("ttcf").U32(0x00010000).U32(uint32_t(families.size()));
  // The same position serves as the font's base and as its entry in the offset list; the two must
  // agree. Two families make a 20-byte header, so the first font starts at 20. Here 'name'
  // precedes 'head', the reverse of FontFile.
  for (const auto& family : families) {
    fonts.push_back(Sfnt({{"name", NameTable({{3, 1, 1, Utf16(family)}})}, {"head", HeadTable(0)}}, at));
    b.U32(uint32_t(at));
    at += fonts.back().size();
  }
  for (const auto& f : fonts) b.Raw(f);
  return b.Data;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the file is complete on return.
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

TEST(FontDataTest, ByteSwapsAndPrivateUse) {
  EXPECT_EQ(SwapWord(0x1234), 0x3412);
  EXPECT_EQ(SwapDWord(0x12345678u), 0x78563412u);
  const struct { int32_t code; bool privateUse; } cases[] = {
      {0xDFFF, false}, {0xE000, true}, {0xF8FF, true}, {0xF900, false}, {0x41, false}};
  for (const auto& c : cases) EXPECT_EQ(IsPrivateUseChar(c.code), c.privateUse) << std::hex << c.code;
}

TEST(FontDataTest, UnicodeRangeIsFoundByBisection) {
  // Codes on both sides of an edge, such as 0x7F and 0x80, show that range ends are inclusive;
  // codes before, between and after the ranges give UndefValue.
  const struct { int32_t code; int32_t range; } cases[] = {
      {0x20, 0}, {0x7F, 0}, {0x80, 1}, {0x3B1, 7}, {0xFFEF, 119}, {0xFF00, 119},
      {0x10, UndefValue}, {0x7C0, UndefValue}, {0xFFF0, UndefValue}, {-5, UndefValue}, {0x10000, UndefValue}};
  for (const auto& c : cases) EXPECT_EQ(FindUnicodeRange(c.code), c.range) << std::hex << c.code;
  for (size_t i = 0; i < UnicodeRanges.size(); ++i) {
    EXPECT_EQ(FindUnicodeRange(UnicodeRanges[i].First), int32_t(i));
    EXPECT_EQ(FindUnicodeRange(UnicodeRanges[i].Last), int32_t(i));
  }
}

TEST(FontDataTest, CharCodesComeFromTheFirstMicrosoftFormat4Subtable) {
  // From the segments 0x20-0x7E and 0xA0-0xFF the codes 160 and 173 are left out, which gives 95 +
  // 94 = 189 codes.
  std::vector<int32_t> latin = Range(32, 126);
  for (int32_t c = 161; c <= 255; ++c)
    if (c != 173) latin.push_back(c);
  // The fallback when no usable subtable is found has 127 as well, so 190 codes.
  const std::vector<int32_t> defaults = [] {
    std::vector<int32_t> codes = Range(32, 127);
    for (int32_t c = 161; c <= 255; ++c)
      if (c != 173) codes.push_back(c);
    return codes;
  }();
  // The closing segment 0xFFFF adds no code, codes below 32 are dropped, and codes shared by two
  // segments are listed once. The last case keeps the 20-byte header and 10 bytes of the subtable:
  // enough for its segment count, but not for its end codes.
  const struct {
    const char* name;
    std::string cmap;
    bool found;
    std::vector<int32_t> codes;
  } cases[] = {
      {"Latin", Cmap(1, {{0x20, 0x7E}, {0xA0, 0xFF}, {0xFFFF, 0xFFFF}}), true, latin},
      {"symbol", Cmap(0, {{0xF020, 0xF022}, {0xFFFF, 0xFFFF}}), true, {0xF020, 0xF021, 0xF022}},
      {"controls only", Cmap(1, {{0, 31}, {0x41, 0x41}, {0xFFFF, 0xFFFF}}), true, {0x41}},
      {"overlapping segments", Cmap(1, {{0x41, 0x43}, {0x42, 0x44}, {0xFFFF, 0xFFFF}}), true, {0x41, 0x42, 0x43, 0x44}},
      {"format 6", Cmap(1, {{0x41, 0x41}, {0xFFFF, 0xFFFF}}, 6), false, defaults},
      {"other encoding", Cmap(10, {{0x41, 0x41}, {0xFFFF, 0xFFFF}}), false, defaults},
      {"no table", std::string(), false, defaults},
      {"cut short", Cmap(1, {{0x41, 0x41}, {0xFFFF, 0xFFFF}}).substr(0, 30), false, defaults},
  };
  for (const auto& c : cases) {
    // The stale 999 must be gone in every case: the list is replaced, not extended.
    std::vector<int32_t> codes{999};
    EXPECT_EQ(GetFontCharCodes(c.cmap, codes), c.found) << c.name;
    EXPECT_EQ(codes, c.codes) << c.name;
  }
}

TEST(FontDataTest, CmapReadsStayInsideTheTable) {
  const std::string cmap = "abcdef";
  char buffer[4] = {};
  // 2 + 4 is exactly the table's 6 bytes and fits; 3 + 4 is one too many. In 32 bits 0xFFFFFFFF +
  // 2 would wrap round to 1 and seem to fit.
  EXPECT_TRUE(ReadCmapData(cmap, 2, buffer, 4));
  EXPECT_EQ(std::string(buffer, 4), "cdef");
  EXPECT_FALSE(ReadCmapData(cmap, 3, buffer, 4));
  EXPECT_FALSE(ReadCmapData(cmap, 0xFFFFFFFF, buffer, 2));
  TFakeFontSystem fonts;
  fonts.SetTable("Alpha", FontTag("cmap"), Cmap(1, {{0x41, 0x42}, {0xFFFF, 0xFFFF}}));
  std::vector<int32_t> codes;
  TFontRequest font;
  font.FaceName = "alpha";
  EXPECT_TRUE(GetFontCharCodes(fonts, font, codes));
  EXPECT_EQ(codes, (std::vector<int32_t>{0x41, 0x42}));
}

TEST(FontDataTest, InstalledFilesOfferEveryFamilyInFourStyles) {
  test::TScratchDir dir;
  const auto& root = dir.Path();
  WriteFile(root / "alpha.ttf", Sfnt({{"head", HeadTable(0)},
                                       {"name", NameTable({{3, 1, 1, Utf16("Alpha")}, {1, 0, 1, "Alpha"},
                                                           {3, 1, 4, Utf16("Alpha Regular")}})}}));
  WriteFile(root / "alpha-bold.otf", FontFile("Alpha", 1));
  WriteFile(root / "pair.ttc", Collection({"Beta", "Gamma"}));
  // The second table entry runs from byte 28 to 44, so a cut at 40 leaves 'name' without its
  // length.
  WriteFile(root / "broken.ttf", FontFile("Delta", 0).substr(0, 40));
  WriteFile(root / "text.ttf", "not a font at all");
  // Claims 0xFFFFFFFF fonts, the first at an offset far beyond the file's 16 bytes.
  TBytes hugeCollection;
  hugeCollection.Raw("ttcf").U32(0x00010000).U32(0xFFFFFFFF).U32(0xFFFFFF00);
  WriteFile(root / "huge.ttc", hugeCollection.Data);
  TFakeFontSystem fonts;
  for (const char* name : {"alpha.ttf", "alpha-bold.otf", "pair.ttc", "broken.ttf", "text.ttf", "huge.ttc", "missing.ttf"})
    fonts.Files.push_back(root / name);

  std::vector<TFontFamilyName> names;
  std::vector<TFontFileEntry> files;
  GetInstalledFontFiles(fonts, names, files);
  ASSERT_EQ(names.size(), 12u);
  const char* families[] = {"Alpha", "Beta", "Gamma"};
  for (size_t f = 0; f < 3; ++f) {
    bool styles[4] = {};
    // A family's entries stand together, but their order by style is not assumed, so styles are
    // ticked off. Alpha has a file of its own only for Bold; Italic and BoldItalic fall back to
    // alpha.ttf.
    for (size_t i = 4 * f; i < 4 * f + 4; ++i) {
      EXPECT_EQ(names[i].Name, families[f]);
      const TFontFileEntry& entry = files.at(size_t(names[i].FileIndex));
      styles[entry.Style] = true;
      const char* expected = f == 0 ? (entry.Style == FontStyleBold ? "alpha-bold.otf" : "alpha.ttf") : "pair.ttc";
      EXPECT_EQ(entry.File, root / expected) << families[f] << " style " << entry.Style;
    }
    EXPECT_TRUE(styles[0] && styles[1] && styles[2] && styles[3]) << families[f];
  }
}

TEST(FontDataTest, FamilyNamesAreReadOncePerFontFromTheirRecords) {
  test::TScratchDir dir;
  const std::string bytes = Sfnt({{"name", NameTable({{1, 0, 1, "Mac Name"}, {3, 1, 1, Utf16("Mac Name")},
                                                      {3, 1, 1, Utf16("Other")}, {3, 1, 1, Utf16("")},
                                                      {3, 1, 2, Utf16("Bold")}})},
                                  {"head", HeadTable(3)}});
  std::istringstream file(bytes);
  // The reader expects the stream just past the 12-byte offset table, at the first table entry,
  // with the table count as an argument.
  file.seekg(12);
  std::vector<TFontFamilyName> names;
  std::vector<TFontFileEntry> files;
  ReadFontFamilyNames(file, 2, "x.ttf", names, files);
  // Five records give two names: "Mac Name" is stored for both platforms but counts once, the
  // empty name is dropped, and name ID 2 is a style, not a family.
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].Name, "Mac Name") << "stored first, at string offset 0";
  EXPECT_EQ(names[1].Name, "Other");
  EXPECT_EQ(files[size_t(names[1].FileIndex)], (TFontFileEntry{"x.ttf", FontStyleBoldItalic}));
  // A font whose name table lies beyond the file adds nothing.
  std::string cut = bytes;
  // 60 bytes keep the 44-byte directory whole but only 16 bytes of 'name', less than its 6-byte
  // header and one 12-byte record.
  cut.resize(60);
  std::istringstream shortFile(cut);
  shortFile.seekg(12);
  names.clear();
  ReadFontFamilyNames(shortFile, 2, "x.ttf", names, files);
  EXPECT_TRUE(names.empty());
}

TEST(FontDataTest, LogFontOfAFormat) {
  SetDefaultCharset(CharsetAnsi);
  TFakeFontSystem system;
  system.Faces = {{"Arial", CharsetAnsi, PitchVector | PitchVariable}};
  TFontManager fonts(system);
  TCharFormat format = DefCharFormat();
  format[CharValue::Font] = fonts.GetFontIndex("ARIAL", CharsetEastEurope, false);
  format[CharValue::Size] = -21;
  format[CharValue::Bold] = 1;
  format[CharValue::Italic] = 1;
  TFontRequest font = CharFormatToLogFont(format, fonts);
  EXPECT_EQ(font.FaceName, "Arial") << "the family's name, not the entry's";
  EXPECT_EQ(font.Height, -21);
  EXPECT_TRUE(font.Bold);
  EXPECT_TRUE(font.Italic);
  EXPECT_EQ(font.CharSet, CharsetEastEurope);
  format[CharValue::Bold] = 0;
  format[CharValue::Font] = fonts.GetFontIndex("Helvetica", CharsetAnsi, false);
  font = CharFormatToLogFont(format, fonts);
  EXPECT_FALSE(font.Bold);
  EXPECT_EQ(font.FaceName, "Arial") << "through the substitution pairs";
  // A name with no substitute is asked for as it is; the platform's own substitutes take over.
  format[CharValue::Font] = fonts.GetFontIndex("An Unknown Face With A Very Long Name Indeed", CharsetAnsi, false);
  // The name is cut to 31 characters, as a Windows LOGFONT face name holds 32 with its closing
  // zero.
  EXPECT_EQ(CharFormatToLogFont(format, fonts).FaceName, "An Unknown Face With A Very Lon");
  // A symbol face keeps its own name even after the system named its stand-in: only asked so
  // does the system draw its bytes through the symbol encoding.
  fonts.AddOwnSubstitute("Symbol", "DejaVu Sans");
  fonts.AddOwnSubstitute("Wingdings", "DejaVu Sans");
  format[CharValue::Font] = fonts.GetFontIndex("Symbol", CharsetSymbol, false);
  EXPECT_EQ(CharFormatToLogFont(format, fonts).FaceName, "Symbol");
  format[CharValue::Font] = fonts.GetFontIndex("Wingdings", CharsetSymbol, false);
  EXPECT_EQ(CharFormatToLogFont(format, fonts).FaceName, "Wingdings") << "it has an encoding too";
}

}  // namespace tessarin
