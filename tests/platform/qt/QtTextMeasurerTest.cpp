// Runs on the installed Liberation, DejaVu, Carlito and Caladea fonts, which the tests rely on.
#include "platform/qt/QtTextMeasurer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "foundation/ScratchFolders.h"
#include "platform/IFontSystem.h"
#include "platform/qt/QtFontSystem.h"

namespace tessarin {

namespace {

// At a character height of 2048 pixels one pixel is one design unit of these faces.
constexpr int32_t DesignHeight = -2048;

// A negative height asks for the em size, a positive one for the whole cell of ascent plus
// descent. The default therefore yields unscaled design units.
TFontRequest Request(const char* face, int32_t height = DesignHeight, bool bold = false) {
  TFontRequest font;
  font.FaceName = face;
  font.Height = height;
  font.Bold = bold;
  return font;
}

class QtTextMeasurerTest : public ::testing::Test {
protected:
  // Fonts must be declared before Measurer, which is constructed from it and destroyed first.
  TQtFontSystem Fonts;
  TQtTextMeasurer Measurer{Fonts};
};

}  // namespace

// The lookup ignores letter case, and unknown or empty names fall back to DejaVu Sans. FaceName
// reports the face that is really drawn, not the one asked for.
TEST_F(QtTextMeasurerTest, WindowsFacesAreDrawnWithTheirSubstitutes) {
  const struct { const char* asked; const char* drawn; } cases[] = {
      {"Arial", "Liberation Sans"},        {"times new roman", "Liberation Serif"},
      {"Courier New", "Liberation Mono"},  {"Helvetica", "Liberation Sans"},
      {"Liberation Serif", "Liberation Serif"}, {"Symbol", "DejaVu Sans"},
      {"No Such Face", "DejaVu Sans"},     {"", "DejaVu Sans"},
      // Their metric-compatible faces keep an author's line and page breaks.
      {"Calibri", "Carlito"},              {"Cambria", "Caladea"},
  };
  for (const auto& c : cases) EXPECT_EQ(Measurer.FaceName(Request(c.asked)), c.drawn) << c.asked;
}

TEST_F(QtTextMeasurerTest, WidthsAreTheDesignAdvancesScaledAndRounded) {
  // The result is indexed by byte value in the given code page, not by Unicode character, which is
  // why 0x80 below has different widths under 1252 and 1251.
  const auto widths = Measurer.CharWidths(Request("Arial"), 1252);
  EXPECT_EQ(widths['W'], 1933);
  EXPECT_EQ(widths['i'], 455);
  EXPECT_EQ(widths[' '], 569);
  EXPECT_EQ(widths[0x80], 1139) << "the euro sign of code page 1252";
  EXPECT_EQ(Measurer.CharWidths(Request("Arial"), 1251)[0x80], 1771) << "the Cyrillic letter DJE of 1251";
  // The divisor 2288 is the design cell, ascent 1854 plus descent 434. The quotient is 13.52,
  // which rounds to 14.
  EXPECT_EQ(Measurer.CharWidths(Request("Arial", 16), 1252)['W'], 14) << "1933 * 16 / 2288";
  // The regular face gives 455 for the same letter, so this shows that bold widths are not derived
  // from regular ones.
  EXPECT_EQ(Measurer.CharWidths(Request("Arial", DesignHeight, true), 1252)['i'], 569) << "from the bold face";
  // The same request gives the same numbers from another font system, as on another machine.
  TQtFontSystem otherFonts;
  TQtTextMeasurer other(otherFonts);
  // At this small size nearly every width is rounded, so comparing the whole table also compares
  // the rounding.
  EXPECT_EQ(other.CharWidths(Request("Times New Roman", -13), 1252), Measurer.CharWidths(Request("Times New Roman", -13), 1252));
  const auto mono = Measurer.CharWidths(Request("Courier New", -20), 1252);
  // Bytes 32 to 126 are the printable ASCII characters, which must share one width in a
  // fixed-pitch face.
  EXPECT_TRUE(std::all_of(mono.begin() + 32, mono.begin() + 127, [&](int32_t w) { return w == mono['x']; }));
}

TEST_F(QtTextMeasurerTest, MetricsFollowTheCellOrTheEm) {
  const TFontMetrics design = Measurer.Metrics(Request("Arial"));
  EXPECT_EQ(design.Ascent, 1854);
  EXPECT_EQ(design.Descent, 434);
  // Internal leading is the part of the cell that exceeds the em, here 240 units.
  EXPECT_EQ(design.InternalLeading, 1854 + 434 - 2048);
  EXPECT_EQ(design.ExternalLeading, 67);
  EXPECT_EQ(design.AveCharWidth, 1187);
  const TFontMetrics cell = Measurer.Metrics(Request("Arial", 16));
  EXPECT_EQ(cell.Height(), 16);
  // Scaling to the cell gives 1854 * 16 / 2288 = 12.97, so 13, which leaves 3 of the 16 pixels for
  // the descent.
  EXPECT_EQ(cell.Ascent, 13);
  const TFontMetrics em = Measurer.Metrics(Request("Arial", -16));
  // Scaling to the em gives 1854 * 16 / 2048 = 14.48, so 14, and 434 * 16 / 2048 = 3.39, so 3. The
  // cell is then 17 pixels high, more than the 16 asked for.
  EXPECT_EQ(em.Ascent, 14);
  EXPECT_EQ(em.Descent, 3);
}

TEST_F(QtTextMeasurerTest, AskedWidthStretchesTheFace) {
  TFontRequest wide = Request("Arial");
  // Width asks for an average character width. Twice the natural 1187 stretches every advance by
  // two, so 'W' grows from 1933 to 3866.
  wide.Width = 2 * 1187;
  EXPECT_EQ(Measurer.Metrics(wide).AveCharWidth, 2 * 1187);
  EXPECT_EQ(Measurer.CharWidths(wide, 1252)['W'], 2 * 1933);
  EXPECT_EQ(Measurer.Metrics(wide).Ascent, 1854) << "the height stays";
}

TEST_F(QtTextMeasurerTest, ExtentsAndAbcWidthsAgreeWithTheByteWidths) {
  const TFontRequest font = Request("Times New Roman", -16);
  const auto widths = Measurer.CharWidths(font, 1252);
  const std::string text = "Quick brown fox, jumps!";
  int32_t sum = 0;
  for (char ch : text) sum += widths[uint8_t(ch)];
  // The text is pure ASCII, so widening each char gives valid UTF-16. The extent must equal the
  // sum of the already rounded widths; rounding only the total could differ by some pixels.
  EXPECT_EQ(Measurer.TextExtent(font, std::u16string(text.begin(), text.end())), sum);
  for (char ch : {'W', 'f', 'j', ' '}) {
    const TABCWidth abc = Measurer.CharWidthABC(font, char32_t(ch));
    // Total() must equal the advance even for a space, which has no ink of its own.
    EXPECT_EQ(abc.Total(), widths[uint8_t(ch)]) << ch;
  }
  // B is the width of the ink, which for 'W' nearly fills the advance of 1933.
  EXPECT_GT(Measurer.CharWidthABC(Request("Arial"), U'W').B, 1800);
  EXPECT_EQ(Measurer.TextExtent(font, u""), 0);
  // U+1D400 takes two UTF-16 units. Measuring the units separately would add two widths instead of
  // one.
  EXPECT_EQ(Measurer.TextExtent(Request("DejaVu Sans"), u"\U0001D400"), Measurer.CharWidthABC(Request("DejaVu Sans"), U'\U0001D400').Total())
      << "a surrogate pair is one character";
}

TEST_F(QtTextMeasurerTest, SymbolBytesAreMeasuredAsTheCharactersTheyStandFor) {
  const auto widths = Measurer.CharWidths(Request("Symbol"), SymbolCodePage);
  // In the Symbol encoding byte 0x61 is alpha and 0xA5 is infinity, so the widths must be those of
  // the Greek letter and the sign in the substitute face.
  EXPECT_EQ(widths['a'], Measurer.CharWidthABC(Request("DejaVu Sans"), U'\u03B1').Total());
  EXPECT_EQ(widths[0xA5], Measurer.CharWidthABC(Request("DejaVu Sans"), U'\u221E').Total());
  // This fails if the bytes are measured as Latin letters.
  EXPECT_NE(widths['a'], Measurer.CharWidths(Request("DejaVu Sans"), 1252)['a']);
  // The private-use form of a symbol byte, as list bullets keep it, is the same character.
  EXPECT_EQ(Measurer.CharWidthABC(Request("Symbol"), U'\uF0B7').Total(),
            Measurer.CharWidthABC(Request("DejaVu Sans"), U'\u2022').Total())
      << "the Symbol bullet";
  // U+F061 is 0xF000 plus the byte 0x61, so it must match the entry for 'a'.
  EXPECT_EQ(Measurer.CharWidthABC(Request("Symbol"), U'\uF061').Total(), widths['a']);
}

TEST_F(QtTextMeasurerTest, WingdingsBulletsAreMeasuredAsTheCharactersTheyShow) {
  // Without the face, its private-use codes would fall on the stand-in's empty box.
  if (Measurer.FaceName(Request("Wingdings")) == "Wingdings") GTEST_SKIP() << "Wingdings is installed";
  const struct {
    char32_t Code;
    char32_t Shown;
  } cases[] = {
      {U'\uF0D8', U'\u27A2'}, {U'\uF0A7', U'\u25AA'}, {U'\uF076', U'\u2756'}, {U'\uF0FC', U'\u2713'},
      {U'\uF06C', U'\u25CF'}, {U'\uF06E', U'\u25A0'}, {U'\uF075', U'\u25C6'}, {U'\uF09F', U'\u2022'},
  };
  // This is the width the substitute gives the untranslated code. The check after the loop needs
  // it to differ from the translated width.
  const int32_t box = Measurer.CharWidthABC(Request("DejaVu Sans"), U'\uF0D8').Total();
  for (const auto& c : cases) {
    const int32_t shown = Measurer.CharWidthABC(Request("DejaVu Sans"), c.Shown).Total();
    EXPECT_EQ(Measurer.CharWidthABC(Request("Wingdings"), c.Code).Total(), shown) << int(c.Code);
    // The low byte of the private-use code is the index in the byte table: U+F0D8 gives 0xD8. Both
    // routes must reach the same character.
    EXPECT_EQ(Measurer.CharWidths(Request("Wingdings"), SymbolCodePage)[c.Code & 0xFF], shown) << int(c.Code);
  }
  EXPECT_NE(Measurer.CharWidthABC(Request("Wingdings"), U'\uF0D8').Total(), box);
  // The bullet galleries keep the byte itself: the Symbol bullet is not the middle dot.
  EXPECT_EQ(Measurer.CharWidthABC(Request("Wingdings"), U'\u00D8').Total(),
            Measurer.CharWidthABC(Request("DejaVu Sans"), U'\u27A2').Total());
  EXPECT_EQ(Measurer.CharWidthABC(Request("Symbol"), U'\u00B7').Total(),
            Measurer.CharWidthABC(Request("DejaVu Sans"), U'\u2022').Total());
  EXPECT_NE(Measurer.CharWidthABC(Request("Symbol"), U'\u00B7').Total(),
            Measurer.CharWidthABC(Request("DejaVu Sans"), U'\u00B7').Total());
}

TEST_F(QtTextMeasurerTest, KerningPairsComeFromTheFontAscending) {
  const auto pairs = Measurer.KerningPairs(Request("Arial"), 1252);
  ASSERT_FALSE(pairs.empty());
  // Pairs are ordered by first character, then by second.
  EXPECT_TRUE(std::is_sorted(pairs.begin(), pairs.end(), [](const TKerningPair& a, const TKerningPair& b) {
    return a.First != b.First ? a.First < b.First : a.Second < b.Second;
  }));
  const auto av = std::find_if(pairs.begin(), pairs.end(), [](const TKerningPair& p) { return p.First == 'A' && p.Second == 'V'; });
  ASSERT_NE(av, pairs.end());
  // A negative amount moves the two letters closer together.
  EXPECT_LT(av->Amount, 0);
  const auto small = Measurer.KerningPairs(Request("Arial", -16), 1252);
  const auto avSmall = std::find_if(small.begin(), small.end(), [](const TKerningPair& p) { return p.First == 'A' && p.Second == 'V'; });
  ASSERT_NE(avSmall, small.end());
  // Both requests use em heights, so the amount scales by 16 / 2048: -128 design units, for
  // example, would become -1 pixel.
  EXPECT_EQ(avSmall->Amount, ScaleRounded(av->Amount, 16, 2048));
}

TEST_F(QtTextMeasurerTest, FamiliesServeTheCharacterSetsTheirLettersCover) {
  const auto faces = Fonts.EnumerateFaces();
  // A family is listed once for each character set it serves. The sets are gathered in enumeration
  // order, which the check for ANSI in first place depends on.
  const auto setsOf = [&](const std::string& name) {
    std::vector<int32_t> sets;
    for (const auto& face : faces)
      if (face.Name == name) sets.push_back(face.Charset);
    return sets;
  };
  const auto sans = setsOf("Liberation Sans");
  ASSERT_FALSE(sans.empty());
  EXPECT_EQ(sans.front(), CharsetAnsi);
  for (int32_t set : {CharsetEastEurope, CharsetRussian, CharsetGreek, CharsetTurkish, CharsetBaltic})
    EXPECT_NE(std::find(sans.begin(), sans.end(), set), sans.end()) << set;
  EXPECT_EQ(std::find(sans.begin(), sans.end(), CharsetShiftJis), sans.end());
  EXPECT_TRUE(setsOf("Sans Serif").empty()) << "aliases of the font configuration are no families";
  EXPECT_TRUE(setsOf("Monospace").empty());
  const auto dejaVu = setsOf("DejaVu Sans");
  EXPECT_NE(std::find(dejaVu.begin(), dejaVu.end(), CharsetHebrew), dejaVu.end());
  for (const auto& face : faces) {
    if (face.Name == "Liberation Mono") {
      // The mask compares the family in the upper four bits together with bit 0, and leaves bits 1
      // to 3 free to vary.
      EXPECT_EQ(face.PitchAndFamily & 0xF1, FamilyModern);
    }
    if (face.Name == "Liberation Sans") {
      EXPECT_TRUE(face.PitchAndFamily & PitchVariable);
    }
    EXPECT_TRUE(face.PitchAndFamily & PitchVector) << face.Name;
  }
}

TEST_F(QtTextMeasurerTest, TablesAndFilesOfTheInstalledFonts) {
  const std::string head = Fonts.FontTable(Request("Arial"), FontTag("head"));
  ASSERT_GE(head.size(), 54u);
  // Offset 18 of the head table holds the units per em. The value 2048 is what makes DesignHeight
  // give unscaled numbers.
  EXPECT_EQ(TFontTableReader(head).U16(18), 2048);
  // An absent table gives an empty string, not an error.
  EXPECT_TRUE(Fonts.FontTable(Request("Arial"), FontTag("zzzz")).empty());
  const auto files = Fonts.InstalledFontFiles();
  EXPECT_NE(std::find_if(files.begin(), files.end(), [](const auto& f) { return f.filename() == "LiberationSans-Regular.ttf"; }),
            files.end());
}

TEST_F(QtTextMeasurerTest, AddedFontFilesAreUsableUntilRemoved) {
  test::TScratchDir dir;
  const auto copy = dir.Path() / "private.ttf";
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", copy);
  std::ofstream(dir.Path() / "bad.ttf") << "no font";
  // A file that is no font is refused through the return value, without an exception.
  EXPECT_FALSE(Fonts.AddFontFile(dir.Path() / "bad.ttf"));
  ASSERT_TRUE(Fonts.AddFontFile(copy));
  auto files = Fonts.InstalledFontFiles();
  EXPECT_NE(std::find(files.begin(), files.end(), copy), files.end());
  EXPECT_EQ(Measurer.FaceName(Request("DejaVu Sans")), "DejaVu Sans");
  Fonts.RemoveFontFile(copy);
  // The earlier list is a snapshot, so it has to be fetched again to show the removal.
  files = Fonts.InstalledFontFiles();
  EXPECT_EQ(std::find(files.begin(), files.end(), copy), files.end());
}

}  // namespace tessarin
