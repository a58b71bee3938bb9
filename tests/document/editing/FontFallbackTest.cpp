/*
 * Tests which font is chosen for a character that the format's own font may lack, and how the
 * fonts' coverage is found out. A set of made-up fonts is installed first; the strings beside the
 * names list characters covered in addition to ordinary ones such as "a".
 */
#include <gtest/gtest.h>

#include "EditTestHelpers.h"
#include "document/editing/EditPrimitives.h"

namespace tessarin::test {
namespace {

using TFontFallbackTest = TEditFixture;

// Alpha comes first of the families and covers everything asked for here; each case shows the
// candidate that is tried before it.
TEST_F(TFontFallbackTest, CandidatesAreTriedInTheirOrder) {
  TFallbackFonts fonts({{"Alpha", u"\u0416\u2603\u263A"},
                        {"Arial", u""},
                        {"Beta", u"\u263A"},
                        {"Gamma", u"\u2603"},
                        {"Times New Roman", u"\u0416"}});
  const int32_t arial = fonts.Index("Arial");
  const int32_t beta = fonts.Index("Beta");
  const struct {
    const char* Name;
    const char* Text;
    char16_t Char;
    std::vector<std::string> Favourites;
    const char* Face;
  } cases[] = {
      {"the format's own font", "ab\n", u'\u00E9', {}, "Arial"},
      {"a font of the document, before the families", "x{f$beta}y\n", u'\u263A', {}, "Beta"},
      {"Times New Roman, before the families", "ab\n", u'\u0416', {}, "Times New Roman"},
      {"a favourite, before the families", "ab\n", u'\u2603', {"Gamma"}, "Gamma"},
      {"the families", "ab\n", u'\u2603', {}, "Alpha"},
      {"no font covers it", "ab\n", u'\u4E00', {}, ""},
  };
  for (const auto& c : cases) {
    std::string text = c.Text;
    // The index of Beta is known only at run time, so the tag "{f$beta}" is completed here.
    if (const size_t at = text.find("$beta"); at != std::string::npos) text.replace(at, 5, std::to_string(beta));
    auto doc = Doc(text);
    // Set for each case, also when empty, so that the favourite "Gamma" doesn't carry over into
    // the next case, which expects "Alpha" for the same character.
    FontManager().SetFontHistory(c.Favourites);
    TCharFormat format = DefCharFormat();
    format[CharValue::Font] = arial;
    EXPECT_EQ(GetFallbackFont(*doc, c.Char, format), c.Face) << c.Name;
  }
}

TEST_F(TFontFallbackTest, AFontsCoveredCodesAreReadOnceWhenFirstNeeded) {
  TFallbackFonts fonts({{"Alpha", u"\u263A"}, {"Arial", u""}});
  const int32_t alpha = fonts.Index("Alpha");
  const int32_t arial = fonts.Index("Arial");
  auto doc = Doc("ab\n");
  TCharFormat format = DefCharFormat();
  format[CharValue::Font] = arial;
  EXPECT_EQ(FontManager().Font(alpha).CoveredCodes, nullptr);
  // Arial covers "a" itself, so the search ends before Alpha's coverage is needed and its pointer
  // stays null.
  EXPECT_EQ(GetFallbackFont(*doc, u'a', format), "Arial");
  EXPECT_EQ(FontManager().Font(alpha).CoveredCodes, nullptr) << "not needed yet";
  EXPECT_EQ(GetFallbackFont(*doc, u'\u263A', format), "Alpha");
  ASSERT_NE(FontManager().Font(alpha).CoveredCodes, nullptr);
  // Kept: a changed character map is not read again.
  fonts.System.SetTable("Alpha", FontTag("cmap"), "");
  EXPECT_EQ(GetFallbackFont(*doc, u'\u263A', format), "Alpha");
}

TEST_F(TFontFallbackTest, AStandInForTheSymbolFaceCoversTheSymbolBytesItCanDraw) {
  // The system draws "Symbol" with a stand-in whose map covers the bullet but not infinity.
  TFallbackFonts fonts({{"Symbol", u"\u2022"}});
  const int32_t symbol = fonts.Index("Symbol");
  // 0xF0B7 is 0xF000 plus byte 0xB7, the bullet in the Symbol encoding. It counts as covered
  // because the font has U+2022; byte 0xA5 stands for U+221E, which isn't listed.
  EXPECT_TRUE(FontManager().CoversChar(symbol, 0xF0B7)) << "the bullet";
  EXPECT_FALSE(FontManager().CoversChar(symbol, 0xF0A5)) << "infinity";
  EXPECT_TRUE(FontManager().CoversChar(symbol, 'a'));
}

}  // namespace
}  // namespace tessarin::test
