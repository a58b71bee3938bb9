#include "document/io/rtf/RtfReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/io/IMessageBoxes.h"
#include "document/io/rtf/RtfTestSupport.h"
#include "document/io/TDocLoader.h"
#include "document/model/TDoc.h"
#include "document/model/TDocView.h"
#include "foundation/FormatManagersFixture.h"
#include "foundation/ScratchFolders.h"
#include "foundation/TFontManager.h"
#include "foundation/TTabManager.h"
#include "foundation/Utf8.h"
#include "support/ParBuilder.h"

namespace tessarin::test {
namespace {

// Records every box and answers OK.
class TRecordingBoxes final : public IMessageBoxes {
public:
  int32_t ShowMessageBox(const std::u16string& text, int32_t, int32_t) override {
    Shown.push_back(WideToUtf8(text));
    return ModalResult::Ok;
  }
  int32_t ShowOptionalMessage(const std::u16string& text, int32_t, int32_t) override {
    Shown.push_back(WideToUtf8(text));
    return ModalResult::No;
  }
  std::vector<std::string> Shown;
};

// Loads RTF text through the load routine into hidden documents, with the shared managers
// the reader needs made on fake fonts (Arial, Courier New, Symbol, Times New Roman).
class RtfReaderTest : public TFakeFoldersTest {
protected:
  void SetUp() override {
    TFakeFoldersTest::SetUp();
    BeginRtfLoading(FFontSystem, &Boxes);
  }
  void TearDown() override {
    EndRtfLoading();
    TFakeFoldersTest::TearDown();
  }

  // A new hidden document read from the text as a memory block; nullptr when the load failed.
  std::unique_ptr<TDoc> Load(std::string_view rtf) { return LoadRtfText(rtf); }

  // The main story's content streams one after the other; paragraph ends show as {par}.
  std::string Describe(const TDoc& doc) const { return DescribeStory(Builder, doc); }

  std::string Read(std::string_view rtf) {
    const std::unique_ptr<TDoc> doc = Load(rtf);
    return doc ? Describe(*doc) : "(load failed)";
  }

  struct TReadCase {
    const char* Rtf;
    std::string Expected;
  };
  void ExpectReads(const std::vector<TReadCase>& cases) {
    for (const TReadCase& c : cases) EXPECT_EQ(Read(c.Rtf), c.Expected) << c.Rtf;
  }

  static std::string FontTag(int32_t index) { return "{f" + std::to_string(index) + "}"; }

  TFixtureFontSystem FFontSystem;
  TRecordingBoxes Boxes;
  TParBuilder Builder;
};

TEST_F(RtfReaderTest, GroupsEscapesAndDestinationsBecomeText) {
  const std::vector<TReadCase> cases = {
      {"{\\rtf1 abc}", "abc"},
      {"{\\rtf1 a{\\b b}c}", "a{b1}b{b0}c"},
      {"{\\rtf1 a\\par b\\par}", "a{par}b{par}"},
      // A backslash at the end of a line is a paragraph end.
      {"{\\rtf1 a\\\nb\\\r\nc}", "a{par}b{par}c"},
      {"{\\rtf1 a\r\nb\tc}", "ab{tab}c"},
      {"{\\rtf1 a\\\\b\\{c\\}d}", "a\\b{{c}d"},
      {"{\\rtf1 a\\~b\\-c\\_d\\|e}", "a{nbsp}b{opthy}c{nbhy}de"},
      {"{\\rtf1 \\tab\\line\\emdash\\endash\\bullet\\lquote\\rdblquote}",
       "{tab}{line}{emdash}{endash}\x95\x91\x94"},
      // Unknown and ignorable destinations go with everything inside them.
      {"{\\rtf1 {\\*\\foo {\\bar x} y}z}", "z"},
      {"{\\rtf1 {\\foo x}}", "x"},
      {"{\\rtf1 {\\*\\generator Writer 1.0;}{\\*\\fldinst PAGE}a}", "a"},
      // Line breaks mean nothing, also between the brace and the "\*".
      {"{\\rtf1 {\r\n\\*\\fldinst x}a}", "a"},
      {"{\\rtf1 {\\*\\title x}{\\pict 0a0b}{\\stylesheet{\\s1 h;}}a}", "a"},
      // Blanks in front of a destination word are no text; in front of anything else they are.
      {"{\\rtf1 { \\fonttbl{\\f0 Arial;}}{ x}a}", "{f0} xa"},
      {"{\\rtf1 {\\fonttbl{\\f0 Arial;}}{ x}a}", "{f0} xa"},
      // A field keeps its result as text; without a known keyword it is no field.
      {"{\\rtf1 {\\field{\\*\\fldinst NOSUCHFIELD \"x\"}{\\fldrslt {\\ul link}}} end}", "{ul1}link{ul0} end"},
      // Text after the outermost group and unbalanced input end the read quietly.
      {"{\\rtf1 a}b", "a"},
      {"{\\rtf1 {\\b a", "{b1}a{b0}"},
      {"{\\rtf1 a\\", "a"},
  };
  ExpectReads(cases);
}

TEST_F(RtfReaderTest, EscapedBytesAndTypographicBytes) {
  const std::vector<TReadCase> cases = {
      {"{\\rtf1 caf\\'e9 \\'41\\'42C}", "caf\xe9 ABC"},
      // Escaped braces and backslashes are text; control bytes are dropped.
      {"{\\rtf1 \\'7b\\'5c\\'00\\'0d\\'7d}", "{{\\}"},
      // En dash, em dash, no-break space and tab, raw or escaped, are special characters.
      {"{\\rtf1 a\x96" "b\\'96c\\'97\xa0\\'a0\\'09}", "a{endash}b{endash}c{emdash}{nbsp}{nbsp}{tab}"},
      // A broken escape is dropped and what follows read as it stands.
      {"{\\rtf1 a\\'zzb\\'4}", "azzb4"},
      {"{\\rtf1 {\\deleted \\'41}\\'42}", "B"},
  };
  ExpectReads(cases);
}

TEST_F(RtfReaderTest, UnicodeCharactersAndTheirFallbacks) {
  const std::vector<TReadCase> cases = {
      // Code page 1252 holds the euro: stored as its byte, the fallback skipped.
      {"{\\rtf1 \\uc1\\u8364?x}", "\x80x"},
      {"{\\rtf1 \\u8364\\'80x}", "\x80x"},
      {"{\\rtf1 \\uc0\\u20320 x}", "{u+4F60}x"},
      {"{\\rtf1 \\uc2\\u20320 ab c}", "{u+4F60} c"},
      // Negative parameters are the characters above 32767.
      {"{\\rtf1 \\u-3913?}", "{u+F0B7}"},
      // A control word or symbol in the fallback counts as one character and is not applied.
      {"{\\rtf1 \\u8364\\par ?x}", "\x80?x"},
      {"{\\rtf1 \\u8220\\ldblquote x}", "\x93x"},
      {"{\\rtf1 \\u8364\\~x}", "\x80x"},
      {"{\\rtf1 \\uc2\\u20320\\'c4\\tab x}", "{u+4F60}x"},
      // A tab byte is a character of the fallback; line breaks are nothing in RTF and are not.
      {"{\\rtf1 \\u8548\t\t8548}", "{u+2164}{tab}8548"},
      {"{\\rtf1 \\u8364\r\n?x}", "\x80x"},
      // A brace ends the fallback: an opening one leaves its group to be read, a closing one
      // ends the group's formatting with it.
      {"{\\rtf1 \\u8364{\\b z}yw}", "\x80{b1}z{b0}yw"},
      {"{\\rtf1 {\\b \\u8364}c}", "{b1}\x80{b0}c"},
      {"{\\rtf1 {\\uc3 \\u8364 a}bc}", "\x80" "bc"},
      // Characters without a single-byte code page that have a special character.
      {"{\\rtf1 \\u8209?\\u8194?\\u8195?\\u8197?}", "{nbhy}{ensp}{emsp}{qsp}"},
      {"{\\rtf1 \\u8211?\\u160?}", "{endash}{nbsp}"},
      {"{\\rtf1 {\\deleted \\u8364?}x}", "x"},
  };
  ExpectReads(cases);
}

TEST_F(RtfReaderTest, CodePageFontsAndMacText) {
  const char* table = "{\\rtf1{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss\\fcharset204 Arial;}}";
  const std::string cyrillic = Read(std::string(table) + "\\f1 \\'e0\\u8364?\\u1078?}");
  const int32_t times = FontManager().GetFontIndex("Times New Roman", 0, false);
  const int32_t arialCyrillic = FontManager().GetFontIndex("Arial", 204, false);
  const int32_t arialWestern = FontManager().GetFontIndex("Arial", 0, false);
  EXPECT_EQ(FontManager().Font(arialCyrillic).Charset, 204);
  // The escaped byte stays as it is in the Cyrillic font; the euro needs the Western variant
  // for one character; the Cyrillic zhe is the byte 0xE6 of code page 1251.
  EXPECT_EQ(cyrillic, FontTag(times) + FontTag(arialCyrillic) + "\xe0" + FontTag(arialWestern) + "\x80" +
                          FontTag(arialCyrillic) + "\xe6");

  // An \f with a number the table does not have takes the default font.
  EXPECT_EQ(Read(std::string(table) + "\\f7 x}"), FontTag(times) + FontTag(DefCharFormat()[CharValue::Font]) + "x");

  // \deff names the text's font: the text starts in it, and \plain brings it back rather than
  // the program's default font, so the bytes after it keep the file's character set.
  const std::string withDefault =
      "{\\rtf1\\deff1{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss\\fcharset204 Arial;}}";
  EXPECT_EQ(Read(withDefault + "\\'e0{\\f0 a}\\f0 b\\plain \\'e0}"), FontTag(arialCyrillic) + "\xe0" +
                                                                    FontTag(times) + "a" + FontTag(arialCyrillic) +
                                                                    FontTag(times) + "b" + FontTag(arialCyrillic) +
                                                                    "{lang1033}\xe0");
  // A \deff the table does not have leaves the program's default font to \plain.
  EXPECT_EQ(Read("{\\rtf1\\deff9{\\fonttbl{\\f1\\fcharset204 Courier New;}}\\plain x}"),
            FontTag(FontManager().GetFontIndex("Courier New", 0, false)) + FontTag(DefCharFormat()[CharValue::Font]) +
                "{lang1033}x");
}

TEST_F(RtfReaderTest, MacTextIsReadInMacRoman) {
  const std::vector<TReadCase> cases = {
      // Raw or escaped, Mac Roman bytes become their characters: those of code page 1252 as its
      // bytes, the dashes and the no-break space as special characters, the rest as Unicode.
      {"{\\rtf1\\mac caf\x8e \\'8e\\'a5\\'aa}", "caf\xe9 \xe9{u+2022}{u+2122}"},
      {"{\\rtf1\\mac \x96\x97\xa0 \\'96}", "\xf1\xf3{u+2020} \xf1"},
      {"{\\rtf1\\mac a\\'d0b\\'d1c\\'ca\\'c5}", "a{endash}b{emdash}c{nbsp}{u+2248}"},
      // Text before \mac, and a font of a character set of its own, keep their bytes.
      {"{\\rtf1 \\'a5\\mac \\'a5}", "\xa5{u+2022}"},
  };
  ExpectReads(cases);
  const std::unique_ptr<TDoc> doc = Load("{\\rtf1\\mac{\\info{\\title \\'a5 Caf\\'8e}}x}");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->Props().Title, u"\u2022 Caf\u00e9");
  const int32_t arialCyrillic = FontManager().GetFontIndex("Arial", 204, false);
  EXPECT_EQ(Read("{\\rtf1\\mac{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 \\'e0}"),
            FontTag(FontManager().GetFontIndex("Arial", 0, false)) + FontTag(arialCyrillic) + "\xe0");
}

TEST_F(RtfReaderTest, DocumentInformation) {
  const std::unique_ptr<TDoc> doc =
      Load("{\\rtf1{\\info{\\title T\\'e9st}{\\author Ann}{\\operator Bob}{\\keywords k}{\\subject s}"
           "{\\doccomm c}{\\*\\company Co}{\\creatim\\yr2001\\mo2\\dy3\\hr4\\min5\\sec6}"
           "{\\revtim\\yr2001\\mo2\\dy30}{\\*\\autosavedorigfmt DOCX}}text}");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->Props().Title, u"T\u00e9st");
  EXPECT_EQ(doc->Props().Author, u"Ann");
  EXPECT_EQ(doc->Props().LastAuthor, u"Bob");
  EXPECT_EQ(doc->Props().Keywords, u"k");
  EXPECT_EQ(doc->Props().Subject, u"s");
  EXPECT_EQ(doc->Props().Comments, u"c");
  // 3 February 2001 is day 36925 counted from 30 December 1899.
  EXPECT_DOUBLE_EQ(doc->Props().Created, 36925.0 + (4 * 3600 + 5 * 60 + 6) / 86400.0);
  // No 30 February: the time of the read instead.
  EXPECT_GT(doc->Props().Modified, 40000.0);
  EXPECT_EQ(Describe(*doc), "text");
}

TEST_F(RtfReaderTest, UnicodeAlternativeWinsOverItsEightBitText) {
  const std::unique_ptr<TDoc> doc =
      Load("{\\rtf1{\\info{\\upr{\\title Stra?e}{\\*\\ud{\\title Stra\\u223?e}}}}x}");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->Props().Title, u"Stra\u00dfe");
  EXPECT_EQ(Describe(*doc), "x");
}

TEST_F(RtfReaderTest, NoteSeparatorsWithoutTheirMarkAreSwitchedOff) {
  const std::unique_ptr<TDoc> plain = Load("{\\rtf1{\\*\\ftnsep \\chftnsep}{\\*\\aftnsep x}a}");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->NoteSeparators(), 1);
  EXPECT_EQ(Describe(*plain), "a");
}

TEST_F(RtfReaderTest, HostileNestingIsSkippedWithoutExhaustingTheStack) {
  const auto nest = [](const std::string& open, int32_t depth) {
    std::string text = "{\\rtf1 ";
    for (int32_t i = 0; i < depth; ++i) text += open;
    text += "x";
    text.append(size_t(depth), '}');
    return text + "y}";
  };
  // Moderate nesting is read; beyond the limit the deepest groups go with their text.
  EXPECT_EQ(Read(nest("{", 100)), "xy");
  EXPECT_EQ(Read(nest("{", 200000)), "y");
  EXPECT_EQ(Read(nest("{\\b", 100000)), "{b1}{b0}y");
  EXPECT_EQ(Read(nest("{\\fldrslt ", 100)), "xy");
  EXPECT_EQ(Read(nest("{\\fldrslt ", 100000)), "y");
  EXPECT_EQ(Read(nest("{\\*\\ud", 100000)), "y");
  // Unclosed groups end with the data.
  EXPECT_EQ(Read("{\\rtf1 " + std::string(100000, '{') + "z"), "");
}

TEST_F(RtfReaderTest, CharacterWords) {
  const std::vector<TReadCase> cases = {
      {"{\\rtf1 \\fs1 a\\fs2001 b\\fs2 c}", "ab{sz2}c"},
      {"{\\rtf1 \\charscalex0 a\\charscalex601 b\\charscalex50 c}", "ab{scale50}c"},
      {"{\\rtf1 \\up5 a\\dn5 b\\expnd-4 c\\expndtw-4 d}", "{up2}a{up-2}b{spacing-20}c{spacing-4}d"},
      // Toggles change only what is not in effect already; 0 switches off.
      {"{\\rtf1 \\b0 a\\b b\\b1 c\\b0 d\\i\\i0 e}", "a{b1}bc{b0}d{i1}{i0}e"},
      {"{\\rtf1 \\strike\\scaps\\caps\\shad\\outl\\embo\\impr\\striked1 a}",
       "{s1}{scaps1}{caps1}{shadow1}{outline1}{emboss1}{engrave1}{ds1}a"},
      {"{\\rtf1 \\ul a\\ul0 b\\uldb c\\ulwave d\\ulthldash e\\ulnone f}",
       "{ul1}a{ul0}b{ul3}c{ul11}d{ul55}e{ul0}f"},
      {"{\\rtf1 \\super a\\sub b\\nosupersub c\\kerning16 \\cs5 \\lang9 d}",
       "{script1}a{script2}b{script0}c{kern16}{cstyle5}{lang1033}d"},
      // \plain brings back the default format, and always the document's language.
      {"{\\rtf1 \\b\\fs30\\i a\\plain b}", "{b1}{sz30}{i1}a{sz24}{b0}{i0}{lang1033}b"},
      {"{\\rtf1 \\deflang1031 a\\plain b}", "{lang1031}a{lang1031}b"},
  };
  ExpectReads(cases);
}

TEST_F(RtfReaderTest, ColourWordsTakeTheColourTable) {
  const std::string table = "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";
  const std::vector<TReadCase> cases = {
      // The automatic colour (0xFF000000) for the table's empty entry and for indexes it lacks.
      {"\\cf1 a\\cf2 b\\cf0 c\\cf5 d\\cf-1 e}", "{col0xFF}a{col0xFF0000}b{col-16777216}c{col-16777216}d{col-16777216}e"},
      {"\\ulc2\\highlight1 a}", "{ulcol0xFF0000}{hl0xFF}a"},
      {"\\chcbpat1 a}", "{hl0xFF}a"},
      // Shading or a pattern colour make \chcbpat a shading, which is not a highlight.
      {"\\chshdng2000\\chcbpat1 a}", "a"},
      {"\\chcfpat2\\chcbpat1 a}", "a"},
  };
  for (const TReadCase& c : cases) EXPECT_EQ(Read(table + c.Rtf), c.Expected) << c.Rtf;
}

TEST_F(RtfReaderTest, ParagraphWords) {
  const struct {
    const char* Rtf;
    int32_t Value;
    int32_t Expected;
  } cases[] = {
      {"\\sl0", ParValue::LineSpacing, 240},
      {"\\sl0", ParValue::LineSpacingMultiple, 0},
      {"\\sl360\\slmult1", ParValue::LineSpacingMultiple, 1},
      // Exact spacing is never a multiple.
      {"\\sl-240\\slmult1", ParValue::LineSpacing, -240},
      {"\\sl-240\\slmult1", ParValue::LineSpacingMultiple, 0},
      {"\\fi-360\\li720\\ri144", ParValue::FirstIndent, -360},
      {"\\fi-360\\li720\\ri144", ParValue::RightIndent, 144},
      {"\\qc", ParValue::Alignment, 1},
      {"\\qj", ParValue::Alignment, 3},
      {"\\keepn", ParValue::KeepWithNext, 1},
      {"\\keepn\\keepnoff", ParValue::KeepWithNext, 0},
      {"\\pagebb", ParValue::PageBreakBefore, 1},
      {"\\hyphpar0", ParValue::NoHyphenation, 1},
      {"\\hyphpar", ParValue::NoHyphenation, 0},
      {"\\sb120\\sbauto1", ParValue::SpaceBefore, -20},
      {"\\sbauto1\\sbauto0", ParValue::SpaceBefore, 0},
      {"\\sa80\\saauto0", ParValue::SpaceAfter, 80},
      {"\\outlinelevel12", ParValue::OutlineLevel, 9},
      {"\\outlinelevel3", ParValue::OutlineLevel, 3},
      {"\\ilvl9", ParValue::ListLevel, 8},
      {"\\ilvl-1", ParValue::ListLevel, 0},
      {"\\intbl", ParValue::Table, 1},
      {"\\contextualspace", ParValue::NoSpaceSameStyle, 1},
      // No list has override 3 here: the value stays.
      {"\\ls3", ParValue::AutoList, 0},
      {"\\qc\\pard", ParValue::Alignment, 0},
      {"\\widowctrl\\pard", ParValue::WidowControl, 1},
      {"\\widctlpar\\pard", ParValue::WidowControl, 0},
      // A group's paragraph format ends with the group.
      {"\\qr{\\qc}", ParValue::Alignment, 2},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<TDoc> doc = Load(std::string("{\\rtf1 ") + c.Rtf + " x}");
    ASSERT_TRUE(doc) << c.Rtf;
    EXPECT_EQ(doc->Par(0).Format()[c.Value], c.Expected) << c.Rtf;
  }
}

TEST_F(RtfReaderTest, TabStopsAndParagraphFormatCarryOver) {
  const std::unique_ptr<TDoc> doc = Load("{\\rtf1\\pard\\qc\\tqc\\tldot\\tx2880\\jclisttab\\tx360\\tb720 a\\par b}");
  ASSERT_TRUE(doc);
  const int32_t tabs = doc->Par(0).Format()[ParValue::TabTable];
  ASSERT_GE(tabs, 0);
  EXPECT_EQ(TabManager().Table(tabs).Tabs(),
            (std::vector<int32_t>{PackTabStop(720, int32_t(TTabKind::Bar), 0), PackTabStop(2880, 1, 1)}));
  // The next paragraph keeps the format until \pard.
  EXPECT_EQ(doc->Par(1).Format()[ParValue::Alignment], 1);
  EXPECT_EQ(doc->Par(1).Format()[ParValue::TabTable], tabs);
  // Character formatting carries into the next paragraph as tags.
  EXPECT_EQ(Read("{\\rtf1 \\b\\fs20 a\\par b}"), "{b1}{sz20}a{par}{b1}{sz20}b");
}

TEST_F(RtfReaderTest, TextWordsThatDependOnTheirPlace) {
  const std::vector<TReadCase> cases = {
      {"{\\rtf1 a\\page b\\column c}", "a{page}b{colbreak}c"},
      {"{\\rtf1 \\intbl a\\page b\\column c}", "a{line}b{line}c"},
      // Deleted text goes with its group; the automatic note mark stays.
      {"{\\rtf1 a{\\deleted b\\tab\\page\\chftn\\par}c}", "a{note}c"},
      {"{\\rtf1 a\\deleted b\\deleted0 c}", "ac"},
  };
  ExpectReads(cases);
}

TEST_F(RtfReaderTest, AFileOfEndlessTabTablesRegistersABoundedNumber) {
  // Tables are kept for the life of the program and looked up one by one: a file must not make
  // that list, and with it every lookup, grow without bound.
  std::string rtf = "{\\rtf1 ";
  const int32_t distinct = int32_t(TRtfReader::MaxTabTables) + 500;
  for (int32_t i = 0; i < distinct; ++i) rtf += "\\tx" + std::to_string(100 + i) + " a\\par ";
  rtf += "\\tx100 z\\par}";
  const std::unique_ptr<TDoc> doc = Load(rtf);
  ASSERT_TRUE(doc);
  EXPECT_LE(TabManager().TableCount(), int32_t(TRtfReader::MaxTabTables));
  const int32_t first = doc->Par(0).Format()[ParValue::TabTable];
  ASSERT_GE(first, 0);
  EXPECT_EQ(TabManager().Table(first).Tabs(), std::vector<int32_t>{PackTabStop(100, 0, 0)});
  // A table met before is found again after the bound is reached.
  EXPECT_EQ(doc->Par(distinct).Format()[ParValue::TabTable], first);
}

TEST_F(RtfReaderTest, AFileOfEndlessFontNamesRegistersABoundedNumber) {
  // Every name becomes an entry of the program's font table for good.
  std::string rtf = "{\\rtf1 {\\fonttbl";
  for (int32_t i = 0; i < 5000; ++i) rtf += "{\\f" + std::to_string(i) + " Face" + std::to_string(i) + ";}";
  rtf += "}\\f2 x}";
  const int32_t before = FontManager().FontCount();
  const std::unique_ptr<TDoc> doc = Load(rtf);
  ASSERT_TRUE(doc);
  EXPECT_LE(FontManager().FontCount() - before, 4096 + 1);
  // Fonts within the bound are read as usual.
  EXPECT_TRUE(Describe(*doc).ends_with(FontTag(FontManager().GetFontIndex("Face2", UndefValue, false)) + "x"));
}

TEST_F(RtfReaderTest, FontTablesAgainAndAgainRegisterABoundedNumberInAll) {
  // A file that defines its font numbers again and again names ever new fonts while its own
  // list stays short: what the read adds to the program's table is counted instead.
  std::string rtf = "{\\rtf1 ";
  for (int32_t i = 0; i < 5000; ++i) rtf += "{\\fonttbl{\\f0 Again" + std::to_string(i) + ";}}";
  const int32_t before = FontManager().FontCount();
  const std::unique_ptr<TDoc> doc = Load(rtf + "\\f0 x}");
  ASSERT_TRUE(doc);
  EXPECT_LE(FontManager().FontCount() - before, 4096 + 1);
  EXPECT_GE(FontManager().FontCount() - before, 4096 - 1);
  // The table's index finds a name whatever its case.
  const std::unique_ptr<TDoc> known = Load("{\\rtf1{\\fonttbl{\\f0 Again17;}}\\f0 y}");
  ASSERT_TRUE(known);
  EXPECT_EQ(FontManager().IndexOfFontName("again17"), FontManager().GetFontIndex("Again17", UndefValue, false));
}

TEST_F(RtfReaderTest, DocumentAndViewWords) {
  const std::unique_ptr<TDoc> doc =
      Load("{\\rtf1\\deflang1031\\deflangcoding1049\\deftab0\\widowctrl\\hyphauto\\hyphcaps0\\hyphhotz180"
           "\\hyphconsec2\\viewzk2\\tblseltype2\\wrttarg500\\wrttargrelto120\\wrttargtype1\\vizariveva x}");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->DefaultLanguage(), 1031);
  EXPECT_EQ(doc->DefaultTabWidth(), 720);
  EXPECT_EQ(doc->Par(0).Format()[ParValue::WidowControl], 1);
  EXPECT_EQ(doc->Hyphenation(), (THyphenationSettings{1, 0, 180, 2}));
  EXPECT_EQ(doc->View().ZoomMode(), ZoomModes::PageWidth);
  EXPECT_TRUE(doc->HasState(LoadState::VizariVeva));
  TDocFileSettings expected;
  expected.WidowControl = true;
  expected.DefaultInputLanguage = 1049;
  expected.TableSelectionType = 2;
  expected.WritingTarget = 500;
  expected.WritingTargetRelativeTo = 120;
  expected.WritingTargetKind = 1;
  EXPECT_EQ(doc->FileSettings(), expected);

  const std::unique_ptr<TDoc> unchanged = Load("{\\rtf1\\viewzk7\\deftab360 x}");
  ASSERT_TRUE(unchanged);
  EXPECT_EQ(unchanged->View().ZoomMode(), ZoomModes::Percent);
  EXPECT_EQ(unchanged->DefaultTabWidth(), 360);
}

TEST_F(RtfReaderTest, ZoomFromTheFileStaysInTheProgramsRange) {
  const struct {
    const char* Rtf;
    int32_t Zoom;
  } cases[] = {{"\\viewscale150", 150}, {"\\viewscale0", MinZoom}, {"\\viewscale-50", MinZoom},
               {"\\viewscale5000", MaxZoom}, {"\\viewscale99999999999", MaxZoom}};
  for (const auto& c : cases) {
    const std::unique_ptr<TDoc> doc = Load(std::string("{\\rtf1") + c.Rtf + " x}");
    ASSERT_TRUE(doc) << c.Rtf;
    EXPECT_EQ(doc->View().Zoom(), c.Zoom) << c.Rtf;
  }
}

TEST_F(RtfReaderTest, AFileReadsTheSameWhereverTheBufferIsRefilled) {
  // Words, escapes, Unicode fallbacks and groups are cut by the refill at every place when
  // the text behind a skipped group of about one buffer length moves byte by byte.
  const std::string body =
      "caf\\'e9 \\uc1\\u8364?{\\b\\fs30 bold}\\'41\\'42\\tab{\\*\\x {y}}\\u20320?\\par next\\'96}";
  const std::string expected = Read("{\\rtf1 " + body);
  ASSERT_EQ(expected, "caf\xe9 \x80{b1}{sz30}bold{b0}{sz24}AB{tab}{u+4F60}{par}next{endash}");
  const std::filesystem::path file = Scratch.Path() / "long.rtf";
  for (int32_t shift = 0; shift < 100; ++shift) {
    const std::string filler = "{\\*\\filler " + std::string(size_t(65536 - 60 + shift), 'x') + "}";
    WriteText(file, "{\\rtf1 " + filler + body);
    TDoc doc(true);
    TDocOpeningOptions options;
    options.FileName = file;
    options.Format = 0;
    ASSERT_TRUE(LoadDocument(doc, options)) << shift;
    EXPECT_EQ(Describe(doc), expected) << "shift " << shift;
  }
  EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(RtfReaderTest, AFailedReadShowsItsMessageOnlyForFiles) {
  // Without the tab manager the first tab stop cannot be registered: the read fails.
  FreeTabManager();
  const std::string rtf = "{\\rtf1\\tx720 {a}}";
  EXPECT_FALSE(Load(rtf));
  EXPECT_TRUE(Boxes.Shown.empty());

  const std::filesystem::path file = Scratch.Path() / "broken.rtf";
  WriteText(file, rtf);
  TDoc doc(true);
  TDocOpeningOptions options;
  options.FileName = file;
  options.Format = 0;
  EXPECT_FALSE(LoadDocument(doc, options));
  EXPECT_EQ(Boxes.Shown, std::vector<std::string>{"Error opening document \"" + file.string() + "\"."});
}

TEST_F(RtfReaderTest, APropertiesOnlyReadStopsAfterTheInformationGroup) {
  // Without the tab manager the body's tab stop cannot be registered: an ordinary read fails.
  FreeTabManager();
  const std::string rtf = "{\\rtf1{\\info{\\title Minutes}{\\author Ann}{\\creatim\\yr2020\\mo6\\dy15\\hr10\\min4}}"
                          "\\tx720 the body text\\par}";
  EXPECT_FALSE(Load(rtf));
  TDoc doc(true);
  doc.SetState(LoadState::PropertiesOnly, true);
  const size_t boxes = Boxes.Shown.size();
  ASSERT_TRUE(LoadRtfInto(doc, rtf));
  EXPECT_EQ(Boxes.Shown.size(), boxes);
  EXPECT_EQ(doc.Props().Title, u"Minutes");
  EXPECT_EQ(doc.Props().Author, u"Ann");
  EXPECT_NEAR(doc.Props().Created, 43997.0 + (10 * 60 + 4) / 1440.0, 1e-6);
  EXPECT_EQ(Describe(doc).find("body"), std::string::npos);
}

}  // namespace
}  // namespace tessarin::test
