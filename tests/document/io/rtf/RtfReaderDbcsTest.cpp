// Text in fonts of double-byte code pages (and of Thai, which the model cannot show byte by
// byte either) is decoded as it is read; a character may be written as a lead byte and a trail
// byte in different runs or escapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/io/IMessageBoxes.h"
#include "document/io/rtf/RtfReader.h"
#include "document/io/rtf/RtfTestSupport.h"
#include "document/io/TDocLoader.h"
#include "document/model/TDoc.h"
#include "foundation/FormatManagersFixture.h"
#include "foundation/ScratchFolders.h"
#include "foundation/TFontManager.h"
#include "foundation/TTabManager.h"
#include "support/ParBuilder.h"

namespace tessarin::test {
namespace {

// None of these faces is installed on the fake font system: each entry keeps its file's
// character set.
constexpr std::string_view FontTable =
    "{\\rtf1{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fnil\\fcharset134 SimSun;}"
    "{\\f2\\fnil\\fcharset128 MS Mincho;}{\\f3\\fnil\\fcharset222 Thonburi;}{\\f4\\fnil\\fcharset136 PMingLiU;}}";

class RtfReaderDbcsTest : public TFakeFoldersTest {
protected:
  void SetUp() override {
    TFakeFoldersTest::SetUp();
    BeginRtfLoading(FFontSystem, &FBoxes);
  }
  void TearDown() override {
    EndRtfLoading();
    TFakeFoldersTest::TearDown();
  }

  std::string Describe(const TDoc& doc) const { return DescribeStory(FBuilder, doc); }

  // The content streams of the body read behind the font table; the tags that the table and
  // the body's first \f append are left out.
  std::string ReadBody(std::string_view body, std::string_view font) {
    const std::string rtf = std::string(FontTable) + std::string(font) + " " + std::string(body) + "}";
    TDoc doc(true);
    if (!LoadRtfInto(doc, rtf)) return "(load failed)";
    const std::string text = Describe(doc);
    const std::string prefix = FontTag("Times New Roman", 0) + FontTag(FontName(font), FontCharset(font));
    return text.starts_with(prefix) ? text.substr(prefix.size()) : "(unexpected start) " + text;
  }

  static std::string FontTag(std::string_view name, int32_t charset) {
    return "{f" + std::to_string(FontManager().GetFontIndex(name, charset, false)) + "}";
  }
  static std::string FontName(std::string_view font) {
    if (font == "\\f1") return "SimSun";
    if (font == "\\f2") return "MS Mincho";
    if (font == "\\f3") return "Thonburi";
    return "PMingLiU";
  }
  static int32_t FontCharset(std::string_view font) {
    if (font == "\\f1") return 134;
    if (font == "\\f2") return 128;
    if (font == "\\f3") return 222;
    return 136;
  }

  TFixtureFontSystem FFontSystem;
  TQuietBoxes FBoxes;
  TParBuilder FBuilder;
};

TEST_F(RtfReaderDbcsTest, TextInADoubleByteFontBecomesItsCharacters) {
  const struct {
    const char* Font;
    const char* Body;
    const char* Expected;
  } cases[] = {
      // GB2312 pairs in escapes, Western text between them kept as bytes.
      {"\\f1", "\\'d3\\'a1\\'cb\\'a2", "{u+5370}{u+5237}"},
      {"\\f1", "\\'d3\\'a1abc \\'cb\\'a2.", "{u+5370}abc {u+5237}."},
      // A pair split between a plain byte and an escape, either way round, and across a line
      // break, which means nothing in RTF.
      {"\\f1", "\xd3\\'a1\\'cb\xa2", "{u+5370}{u+5237}"},
      {"\\f1", "\\'d3\r\n\\'a1", "{u+5370}"},
      // Trail bytes that are typographic bytes or escaped characters elsewhere.
      {"\\f1", "\\'81\\'a0\\'81\\'96\x81\xa0", "{u+4EE9}{u+4ECF}{u+4EE9}"},
      {"\\f2", "\\'83\\\\\\'83\\'5c", "{u+30BD}{u+30BD}"},
      // Shift-JIS: a pair, a half-width katakana of one byte, and ASCII.
      {"\\f2", "\\'82\\'a0\\'b1x", "{u+3042}{u+FF71}x"},
      // Big5.
      {"\\f4", "\\'a4\\'40", "{u+4E00}"},
      // A lead byte that no trail byte follows shows as a replacement character: at a group's
      // end, before a control word, before a byte that cannot be a trail byte, and at the end.
      {"\\f1", "{\\'d3}x", "{u+FFFD}x"},
      {"\\f1", "\\'d3\\line y", "{u+FFFD}{line}y"},
      {"\\f1", "\\'d3" "1\\'d3\\'a1", "{u+FFFD}1{u+5370}"},
      {"\\f1", "\\'d3\\tab z", "{u+FFFD}{tab}z"},
      {"\\f1", "\\'d3", "{u+FFFD}"},
      // A tab byte is still a tab.
      {"\\f1", "\\'09", "{tab}"},
      // Thai is one byte per character, but the model shows pages below 1250 as 1252.
      {"\\f3", "\\'e0x", "{u+0E40}x"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadBody(c.Body, c.Font), c.Expected) << c.Font << " " << c.Body;
}

TEST_F(RtfReaderDbcsTest, DecodedCharactersOfASingleByteCodePageTakeAFontOfTheirSet) {
  // GB2312 holds the middle dot and Cyrillic letters: like \u characters they become bytes in
  // the same face for their own character set.
  const std::string text = ReadBody("\\'a1\\'a4\\'a7\\'a1", "\\f1");
  const std::string simSun = FontTag("SimSun", 134);
  EXPECT_EQ(text, FontTag("SimSun", 0) + "\xb7" + simSun + FontTag("SimSun", 204) + "\xc0" + simSun);
}

TEST_F(RtfReaderDbcsTest, QuotationMarkWordsKeepTheirMeaningUnderADoubleByteFont) {
  // As bytes they would be GBK lead bytes and swallow the character after them.
  const std::string text = ReadBody("\\ldblquote\\'d3\\'a1\\rdblquote", "\\f1");
  const std::string simSun = FontTag("SimSun", 134);
  EXPECT_EQ(text, FontTag("SimSun", 0) + "\x93" + simSun + "{u+5370}" + FontTag("SimSun", 0) + "\x94" + simSun);
}

TEST_F(RtfReaderDbcsTest, WesternFontsKeepTheirBytes) {
  const std::string text = ReadBody("\\f0 caf\\'e9 \\f1 \\'d3\\'a1\\f0 \\'d3\\'a1", "\\f1");
  const std::string times = FontTag("Times New Roman", 0);
  EXPECT_EQ(text, times + "caf\xe9 " + FontTag("SimSun", 134) + "{u+5370}" + times + "\xd3\xa1");
}

TEST_F(RtfReaderDbcsTest, MacJapaneseTextBecomesItsCharacters) {
  // Files of Mac programs: the Mac Japanese character set, fonts that name no set under the
  // document's Mac Japanese code page, and the Mac Roman fonts beside them. Only the text is
  // compared; which font entries the faces get is the font manager's business.
  const struct {
    const char* Rtf;
    const char* Expected;
  } cases[] = {
      {"{\\rtf1\\mac\\ansicpg10001{\\fonttbl\\f0\\fnil\\fcharset78 HiraKakuPro-W6;\\f1\\fswiss\\fcharset77 "
       "Helvetica;}\\f0 \\'82\\'a8\\'93\\'c7\\'fd\\f1 \\'a9\\'a5}",
       "{u+304A}{u+8AAD}\xa9\xa9{u+2022}"},
      {"{\\rtf1\\ansicpg10001{\\fonttbl{\\f0 Osaka;}}\\f0 \\'82\\'a8}", "{u+304A}"},
      // A font that names its own set keeps it whatever the document's code page.
      {"{\\rtf1\\ansicpg10001{\\fonttbl{\\f0\\fcharset0 Osaka;}}\\f0 \\'82\\'a8}", "\x82\xa8"},
  };
  for (const auto& c : cases) {
    TDoc doc(true);
    ASSERT_TRUE(LoadRtfInto(doc, c.Rtf)) << c.Rtf;
    std::string text = Describe(doc);
    for (size_t at = text.find("{f"); at != std::string::npos; at = text.find("{f"))
      text.erase(at, text.find('}', at) - at + 1);
    EXPECT_EQ(text, c.Expected) << c.Rtf;
  }
}

TEST_F(RtfReaderDbcsTest, ALeadByteCutOffByABufferRefillKeepsItsTrailByte) {
  // One run of raw pairs longer than the read buffer is cut where the buffer ends; with a byte
  // more in front, the cut falls once between a lead and its trail byte.
  constexpr int32_t PairCount = 40000;
  std::string pairs;
  std::string characters;
  for (int32_t i = 0; i < PairCount; ++i) {
    pairs += "\xd3\xa1";
    characters += "{u+5370}";
  }
  const std::filesystem::path file = Scratch.Path() / "long.rtf";
  for (const std::string prefix : {"", "a"}) {
    WriteText(file, std::string(FontTable) + "\\f1 " + prefix + pairs + "}");
    TDoc doc(true);
    TDocOpeningOptions options;
    options.FileName = file;
    options.Format = 0;
    ASSERT_TRUE(LoadDocument(doc, options)) << "prefix \"" << prefix << "\"";
    const std::string text = Describe(doc);
    const std::string expected = FontTag("Times New Roman", 0) + FontTag("SimSun", 134) + prefix + characters;
    const auto [got, want] = std::mismatch(text.begin(), text.end(), expected.begin(), expected.end());
    EXPECT_TRUE(got == text.end() && want == expected.end())
        << "prefix \"" << prefix << "\": differs at " << (got - text.begin()) << ": "
        << std::string(got, text.end()).substr(0, 40);
  }
}

}  // namespace
}  // namespace tessarin::test
