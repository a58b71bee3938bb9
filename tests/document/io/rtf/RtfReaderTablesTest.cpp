#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "document/io/DocWriters.h"
#include "document/io/IMessageBoxes.h"
#include "document/io/rtf/RtfReader.h"
#include "document/io/rtf/RtfWriter.h"
#include "document/io/rtf/RtfTestSupport.h"
#include "document/io/TDocLoader.h"
#include "document/io/TLoadContext.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "foundation/FormatManagersFixture.h"
#include "foundation/ScratchFolders.h"
#include "foundation/TFontManager.h"
#include "foundation/TStyleManager.h"
#include "foundation/TTabManager.h"
#include "support/DocBuilder.h"
#include "support/ParBuilder.h"

namespace tessarin::test {
namespace {

// Loads RTF text through the load routine into hidden documents, with the font, tab and style
// managers made on fake fonts (Arial, Courier New, Symbol, Times New Roman).
class RtfReaderTablesTest : public TFakeFoldersTest {
protected:
  void SetUp() override {
    TFakeFoldersTest::SetUp();
    BeginRtfLoading(FFontSystem, &FBoxes, true);
  }
  void TearDown() override {
    EndRtfLoading();
    TFakeFoldersTest::TearDown();
  }

  // A new hidden document read from the text; the temporary style list of the load is kept in
  // TempStyles. Fails the test when the load fails.
  std::unique_ptr<TDoc> Load(std::string_view rtf) {
    auto doc = std::make_unique<TDoc>(true);
    EXPECT_TRUE(LoadRtfInto(*doc, rtf)) << rtf;
    return doc;
  }

  std::string Describe(const TDoc& doc) const { return DescribeStory(FBuilder, doc); }

  static int32_t Font(const char* name, int32_t charset) { return FontManager().GetFontIndex(name, charset, true); }
  static std::string FontTag(int32_t index) { return "{f" + std::to_string(index) + "}"; }

  static std::vector<std::string> StyleNames(const TDoc& doc) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < doc.Styles().Count(); ++i) names.push_back(doc.Styles().Style(i).Name);
    return names;
  }

  TFixtureFontSystem FFontSystem;
  TQuietBoxes FBoxes;
  TParBuilder FBuilder;
};

TEST_F(RtfReaderTablesTest, FontTableEntriesAndTheirNumbers) {
  // Each case reads one table, then text in \f7; the expected font is asked of the font
  // manager after the read, so the entry the table added is found again.
  const struct {
    const char* Table;
    const char* Name;  // nullptr: the entry is not added, \f7 falls back to the default font
    int32_t Charset;
  } cases[] = {
      {"{\\f7\\fswiss\\fcharset0 Arial;}", "Arial", 0},
      {"{\\f7\\fnil\\fcharset77 Monaco;}", "Monaco", 0},
      {"{\\f7\\fswiss Arial;}", "Arial", UndefValue},
      {"{\\f7\\fcharset204 Arial;}", "Arial", 204},
      {"{\\f7\\fmodern{\\*\\panose 02070309020205020404}{\\*\\falt Courier}Courier New;}", "Courier New", UndefValue},
      {"{\\f7\\fcharset0 Caf\\'e9 Sans ;;}", "Caf\xe9 Sans", 0},
      {"{\\f7\r\n\\fcharset0 Times New Roman;\r\n}", "Times New Roman", 0},
      // Old files list entries without braces, each ending at ";".
      {"\\f1\\fcharset0 Arial;\\f7\\fcharset0 Courier New;", "Courier New", 0},
      // A number defined again takes the later entry.
      {"{\\f7\\fcharset0 Arial;}{\\f7\\fcharset0 Courier New;}", "Courier New", 0},
      {"{\\f7\\fcharset0 ;}", nullptr, 0},
      {"{\\f7\\fcharset0 \\'0d;}", nullptr, 0},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<TDoc> doc = Load(std::string("{\\rtf1{\\fonttbl") + c.Table + "}\\f7 x}");
    const std::string text = Describe(*doc);
    const int32_t expected = c.Name ? Font(c.Name, c.Charset) : DefCharFormat()[CharValue::Font];
    EXPECT_EQ(text.substr(text.size() - FontTag(expected).size() - 1), FontTag(expected) + "x") << c.Table;
  }
}

TEST_F(RtfReaderTablesTest, FirstFontOfTheTableStartsTheText) {
  // Without \deff the table's first font is the text's; a symbol font keeps its character set,
  // any other starts in its Western one.
  EXPECT_EQ(Describe(*Load("{\\rtf1{\\fonttbl{\\f3\\fcharset204 Arial;}{\\f0 Times New Roman;}}x}")),
            FontTag(Font("Arial", 0)) + "x");
  EXPECT_EQ(Describe(*Load("{\\rtf1{\\fonttbl{\\f3\\fcharset2 Symbol;}}x}")), FontTag(Font("Symbol", 2)) + "x");
  // An empty table changes nothing.
  EXPECT_EQ(Describe(*Load("{\\rtf1{\\fonttbl}x}")), "x");
}

TEST_F(RtfReaderTablesTest, ColorTableEntriesInFileOrder) {
  const struct {
    const char* Table;
    const char* Words;
    const char* Expected;
  } cases[] = {
      // The usual leading ";" makes colour 0 automatic.
      {";\\red255\\green0\\blue0;", "\\cf0 a\\cf1 b", "{col-16777216}a{col0xFF}b"},
      {";;", "\\cf0 a\\cf1 b", "{col-16777216}a{col-16777216}b"},
      {"\\red1\\green2\\blue3;\\blue255;", "\\cf0 a\\cf1 b", "{col0x30201}a{col0xFF0000}b"},
      // Components take their low byte; other words are stepped over.
      {"\\red511\\ctint100\\green0\\blue0;", "\\cf0 a", "{col0xFF}a"},
      // A number past the table is automatic.
      {";\\red255\\green0\\blue0;", "\\cf5 a", "{col-16777216}a"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Describe(*Load(std::string("{\\rtf1{\\colortbl") + c.Table + "}" + c.Words + "}")), c.Expected)
        << c.Table;
}

constexpr const char* StyleSheet =
    "{\\rtf1{\\fonttbl{\\f0\\fcharset0 Times New Roman;}{\\f1\\fcharset0 Arial;}}"
    "{\\colortbl;\\red0\\green0\\blue255;}"
    "{\\stylesheet"
    "{\\ql\\widctlpar\\f1\\fs20 \\snext0 Normal;}\r\n"
    "{\\s1\\ql\\keepn\\b\\fs32 \\sbasedon0 \\snext0 heading 1;}\r\n"
    "{\\s2\\i\\tx720\\tqr\\tx4000 \\sbasedon1 \\snext2 {\\*\\keycode \\shift\\ctrl A}Sub;}\r\n"
    "{\\*\\cs10 \\additive Default Paragraph Font;}"
    "{\\*\\cs15 \\additive\\ul\\cf1 \\sbasedon10 Hyperlink;}"
    "{\\s3\\sbasedon222\\snext1 Free;}"
    "{\\s4\\snext3 heading 1;}"
    "{\\s5 Style 1;}{\\s6 }{\\s7}"
    "{\\s8\\ds Section;}"
    "{\\b No Number;}"
    "}x}";

TEST_F(RtfReaderTablesTest, StyleSheetBuildsTheStyleList) {
  const std::unique_ptr<TDoc> doc = Load(StyleSheet);
  const TStyleList& styles = doc->Styles();
  // "Normal" changes style 0; a second "heading 1", a section style and an entry without \s
  // are dropped; unnamed styles take the free numbers after "Style 1". A built-in style's name
  // takes the program's spelling.
  EXPECT_EQ(StyleNames(*doc),
            (std::vector<std::string>{"Normal", "Heading 1", "Sub", "Free", "Style 1", "Style 2", "Style 3"}));
  EXPECT_EQ(styles.Style(6).DisplayName, "Style 3");

  // Without \sbasedon a style has no base; without \snext "Normal" follows it.
  const struct {
    int32_t FileNumber, Base, Next;
  } expected[] = {{0, -1, 0}, {1, 0, 0}, {2, 1, 2}, {3, -1, 1}, {5, -1, 0}, {6, -1, 0}, {7, -1, 0}};
  for (int32_t i = 0; i < styles.Count(); ++i) {
    const TStyle& style = styles.Style(i);
    EXPECT_EQ(style.FileStyleNumber, expected[i].FileNumber) << style.Name;
    EXPECT_EQ(style.BaseIndex, expected[i].Base) << style.Name;
    EXPECT_EQ(style.NextIndex, expected[i].Next) << style.Name;
    EXPECT_EQ(style.ParFormat[ParValue::Style], i) << style.Name;
    EXPECT_EQ(style.FileCharStyleNumber, -1) << style.Name;
  }

  const TStyle& normal = styles.Style(0);
  EXPECT_EQ(normal.CharFormat[CharValue::Size], 20);
  EXPECT_EQ(normal.CharFormat[CharValue::Font], Font("Arial", 0));
  EXPECT_EQ(normal.ParFormat[ParValue::WidowControl], 1);
  const TStyle& heading = styles.Style(1);
  // The file's "heading 1" is the built-in heading, with its outline level; the others are the user's.
  EXPECT_EQ(heading.BuiltInId, 1);
  EXPECT_EQ(heading.ParFormat[ParValue::OutlineLevel], 0);
  for (int32_t i = 2; i < styles.Count(); ++i) EXPECT_EQ(styles.Style(i).BuiltInId, -1) << styles.Style(i).Name;
  EXPECT_EQ(heading.CharFormat[CharValue::Bold], 1);
  EXPECT_EQ(heading.CharFormat[CharValue::Italic], UndefValue);
  EXPECT_EQ(heading.ParFormat[ParValue::KeepWithNext], 1);
  const TStyle& sub = styles.Style(2);
  EXPECT_EQ(sub.HotKey, 'A' | (1 | 4) << 8);
  ASSERT_NE(sub.ParFormat[ParValue::TabTable], UndefValue);
  EXPECT_EQ(TabManager().Table(sub.ParFormat[ParValue::TabTable]).Count(), 2);
  EXPECT_EQ(heading.ParFormat[ParValue::TabTable], UndefValue);

  // Character styles go to the load's own list, with the number that body \cs words give.
  // The style words left no tags in the text.
  EXPECT_EQ(Describe(*doc), FontTag(Font("Times New Roman", 0)) + "x");
}

TEST_F(RtfReaderTablesTest, CharacterStylesGoToTheLoadsOwnList) {
  // Read straight into a load context, whose temporary list the load routine would free.
  TDoc doc(true);
  TDocOpeningOptions options;
  TLoadContext context(doc, options);
  context.TempStyles = std::make_unique<TStyleList>(&doc);
  const std::string_view rtf = StyleSheet;
  context.Buffer.AttachMemory(reinterpret_cast<const uint8_t*>(rtf.data()), int32_t(rtf.size()));
  ASSERT_TRUE(ReadRtf(context));
  const TStyleList& temp = *context.TempStyles;
  ASSERT_EQ(temp.Count(), 2);
  EXPECT_EQ(temp.Style(0).Name, "Default Paragraph Font");
  EXPECT_EQ(temp.Style(0).FileCharStyleNumber, 10);
  const TStyle& hyperlink = temp.Style(1);
  EXPECT_EQ(hyperlink.Name, "Hyperlink");
  EXPECT_EQ(hyperlink.FileCharStyleNumber, 15);
  EXPECT_EQ(hyperlink.CharFormat[CharValue::Underline], 1);
  EXPECT_EQ(hyperlink.CharFormat[CharValue::FontColor], 0xFF0000);
  // No style of this sheet holds its own values apart from the effective ones.
  EXPECT_FALSE(context.StylesHoldDifferences);
  EXPECT_FALSE(context.ListsWithDefinitions);
}

TEST_F(RtfReaderTablesTest, StyleOverridesReplaceTheEffectiveFormat) {
  const std::unique_ptr<TDoc> doc =
      Load("{\\rtf1{\\stylesheet{\\s1\\i\\fs30\\li200 {\\*\\stloverrides\\b\\li100} Strong;}{\\s2\\i Plain;}}x}");
  const TStyle& strong = doc->Styles().Style(1);
  EXPECT_EQ(strong.CharFormat[CharValue::Bold], 1);
  EXPECT_EQ(strong.CharFormat[CharValue::Italic], UndefValue);
  EXPECT_EQ(strong.CharFormat[CharValue::Size], UndefValue);
  EXPECT_EQ(strong.ParFormat[ParValue::LeftIndent], 100);
  EXPECT_EQ(strong.ParFormat[ParValue::Style], 1);
  EXPECT_EQ(strong.ParFormat[ParValue::AutoList], 0);
  EXPECT_EQ(doc->Styles().Style(2).CharFormat[CharValue::Italic], 1);
}

TEST_F(RtfReaderTablesTest, HotKeysAsTheWriterStoresThem) {
  const struct {
    const char* Group;
    int32_t Key;
  } cases[] = {
      {"{\\*\\keycode \\shift\\ctrl A}", 'A' | 5 << 8},
      {"{\\*\\keycode \\alt\\fn5}", (5 + 111) | 2 << 8},
      {"{\\*\\keycode \\ctrl\\shift\\alt \\fn12}", (12 + 111) | 7 << 8},
      // The last key byte wins; line breaks are no keys; an escaped byte is the byte.
      {"{\\*\\keycode B\r\nC}", 'C'},
      {"{\\*\\keycode \\'51}", 'Q'},
      {"{\\*\\keycode \\shift}", 0},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<TDoc> doc = Load(std::string("{\\rtf1{\\stylesheet{\\s1 ") + c.Group + "Keyed;}}x}");
    ASSERT_EQ(doc->Styles().Count(), 2) << c.Group;
    EXPECT_EQ(doc->Styles().Style(1).HotKey, c.Key) << c.Group;
    EXPECT_EQ(doc->Styles().Style(1).Name, "Keyed") << c.Group;
  }
}

TEST_F(RtfReaderTablesTest, BaseStyleLoopsAreCut) {
  // A loop is cut where a walk along it meets a style a second time: that style's base
  // becomes "Normal"; a style based on itself has none.
  const struct {
    const char* Sheet;
    std::vector<int32_t> Bases;
  } cases[] = {
      {"{\\s1\\sbasedon1 Self;}", {-1, -1}},
      {"{\\s1\\sbasedon2 A;}{\\s2\\sbasedon1 B;}", {-1, 2, 0}},
      {"{\\s1\\sbasedon3 A;}{\\s2\\sbasedon1 B;}{\\s3\\sbasedon2 C;}{\\s4\\sbasedon3 D;}", {-1, 3, 0, 2, 3}},
      // "Normal" based on a style that is based on it.
      {"{\\s0\\sbasedon1 Normal;}{\\s1\\sbasedon0 A;}", {-1, 0}},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<TDoc> doc = Load(std::string("{\\rtf1{\\stylesheet") + c.Sheet + "}x}");
    const TStyleList& styles = doc->Styles();
    std::vector<int32_t> bases;
    for (int32_t i = 0; i < styles.Count(); ++i) {
      bases.push_back(styles.Style(i).BaseIndex);
      // Every chain ends.
      std::set<int32_t> seen;
      for (int32_t at = i; at >= 0; at = styles.Style(at).BaseIndex) ASSERT_TRUE(seen.insert(at).second) << c.Sheet;
    }
    EXPECT_EQ(bases, c.Bases) << c.Sheet;
  }
}

constexpr const char* ListTables =
    "{\\rtf1{\\fonttbl{\\f0\\fcharset0 Times New Roman;}{\\f1\\fcharset2 Symbol;}}"
    "{\\*\\listtable"
    "{\\list\\listtemplateid7\\listhybrid"
    "{\\listlevel\\levelnfc0\\leveljc5\\levelfollow1\\levelstartat3\\levelnorestart"
    "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\b\\fi-360\\li720\\jclisttab\\tx720\\keepn\\lang1031}"
    "{\\listlevel\\levelnfc23\\levelfollow9{\\leveltext\\'01\\u8226 ?;}\\f1\\li1440}"
    "{\\listname Numbers;}\\listid100}"
    "{\\list\\listsimple{\\listlevel\\levelnfc23{\\leveltext\\'01\\'b7;}\\f1\\fi-360\\li360\\tx360}\\listid200}}"
    "{\\*\\listoverridetable"
    "{\\listoverride\\listid100\\listoverridecount0\\ls1}"
    "{\\listoverride\\listid100\\listoverridecount0\\ls2}"
    "{\\listoverride\\listid100\\listoverridecount1{\\lfolevel\\listoverridestartat\\levelstartat7}"
    "{\\lfolevel{\\listlevel\\levelnfc4{\\leveltext\\'01\\'01);}\\i}}\\ls3}"
    "{\\listoverride\\listid200\\listoverridecount0\\ls4}"
    "{\\listoverride\\listid999\\listoverridecount0\\ls5}}"
    "\\pard\\ls1 a\\par\\pard\\ls2 b\\par\\pard\\ls3 c\\par\\pard\\ls4 d\\par\\pard\\ls5 e\\par}";

TEST_F(RtfReaderTablesTest, ListDefinitionsBecomeListsThroughTheirOverrides) {
  const std::unique_ptr<TDoc> doc = Load(ListTables);
  // The list name and the level words left no text and no tags.
  EXPECT_EQ(Describe(*doc), FontTag(Font("Times New Roman", 0)) + "a{par}b{par}c{par}d{par}e{par}");
  // Two overrides of list 100 without start numbers share one list; the one that restarts
  // the numbering gets its own; the override of an undefined list makes none.
  ASSERT_EQ(doc->ListCount(), 3);
  TAutoList* shared = doc->ListOfPar(doc->Par(0));
  ASSERT_TRUE(shared);
  EXPECT_EQ(doc->ListOfPar(doc->Par(1)), shared);
  TAutoList* restarted = doc->ListOfPar(doc->Par(2));
  ASSERT_TRUE(restarted);
  EXPECT_NE(restarted, shared);
  TAutoList* simple = doc->ListOfPar(doc->Par(3));
  ASSERT_TRUE(simple);
  EXPECT_EQ(doc->ListOfPar(doc->Par(4)), nullptr);

  EXPECT_EQ(shared->Kind, ListKind::Outline);
  const TListLevel& first = shared->Levels[0];
  EXPECT_EQ(first.LevelText, std::u16string(u"\0.", 2));
  EXPECT_EQ(first.StartNumber, 3);
  EXPECT_EQ(first.NumberKind, 0);
  EXPECT_EQ(first.NumberAlignment, 2);
  EXPECT_EQ(first.FollowChar, 1);
  EXPECT_EQ(first.NoRestart, 1);
  EXPECT_EQ(first.NumberFormat[CharValue::Bold], 1);
  // Only the words a label can use are read: no language, no keep-with-next.
  EXPECT_EQ(first.NumberFormat[CharValue::Language], UndefValue);
  EXPECT_EQ(first.ParFormat[ParValue::KeepWithNext], 1);
  EXPECT_EQ(first.ParFormat[ParValue::FirstIndent], -360);
  EXPECT_EQ(first.ParFormat[ParValue::LeftIndent], 720);
  // List tabs are written for other readers.
  EXPECT_EQ(first.ParFormat[ParValue::TabTable], UndefValue);
  const TListLevel& second = shared->Levels[1];
  EXPECT_EQ(second.LevelText, u"\u2022");
  EXPECT_EQ(second.NumberKind, 23);
  EXPECT_EQ(second.FollowChar, 2);
  EXPECT_EQ(second.NumberFormat[CharValue::Font], Font("Symbol", 2));
  EXPECT_EQ(second.ParFormat[ParValue::LeftIndent], 1440);
  EXPECT_EQ(shared->Levels[2].LevelText, u"");

  // The override's levels replace only what they give.
  EXPECT_EQ(restarted->Levels[0].StartNumber, 7);
  EXPECT_EQ(restarted->Levels[0].LevelText, first.LevelText);
  EXPECT_EQ(restarted->Levels[0].NumberFormat[CharValue::Bold], 1);
  EXPECT_EQ(restarted->Levels[1].NumberKind, 4);
  EXPECT_EQ(restarted->Levels[1].LevelText, std::u16string(u"\1)"));
  EXPECT_EQ(restarted->Levels[1].NumberFormat[CharValue::Italic], 1);
  EXPECT_EQ(restarted->Levels[1].NumberFormat[CharValue::Font], Font("Symbol", 2));
  EXPECT_EQ(restarted->Levels[1].ParFormat[ParValue::LeftIndent], 1440);
  EXPECT_EQ(restarted->Levels[1].FollowChar, 2);

  EXPECT_EQ(simple->Kind, ListKind::Simple);
  EXPECT_EQ(simple->Levels[0].LevelText, u"\u00b7");
  ASSERT_NE(simple->Levels[0].ParFormat[ParValue::TabTable], UndefValue);
  EXPECT_EQ(TabManager().Table(simple->Levels[0].ParFormat[ParValue::TabTable]).Count(), 1);
}

TEST_F(RtfReaderTablesTest, StylesNameTheirListOverrides) {
  const std::unique_ptr<TDoc> doc =
      Load("{\\rtf1{\\stylesheet{\\s1\\ls3\\ilvl2 Listed;}}{\\*\\listtable{\\list{\\listlevel{\\leveltext\\'00;}}"
           "\\listid5}}{\\*\\listoverridetable{\\listoverride\\listid5\\ls3}}\\pard\\ls3 x\\par}");
  const TStyle& listed = doc->Styles().Style(1);
  // The override number stays until the load's fix-ups find its list.
  EXPECT_EQ(listed.ParFormat[ParValue::AutoList], 3);
  EXPECT_EQ(listed.ParFormat[ParValue::ListLevel], 2);
  EXPECT_NE(doc->ListOfPar(doc->Par(0)), nullptr);
}

TEST_F(RtfReaderTablesTest, OldStyleNumberingMakesASimpleList) {
  const struct {
    const char* Body;
    const char16_t* Text;  // nullptr: no list; "#" stands for the number's placeholder
    int32_t Kind, Start, Level;
  } cases[] = {
      {"\\pard\\fi-360\\li720{\\*\\pn\\pnlvlblt\\pnf1\\pnindent360{\\pntxtb\\'b7}}x\\par", u"\u00b7", 23, 0, 0},
      {"\\pard{\\*\\pn\\pnlvlbody\\pndec\\pnstart4{\\pntxta .}}x\\par", u"#.", 0, 4, 0},
      {"\\pard{\\*\\pn\\pnlvl3\\pnstart2{\\pntxtb (}{\\pntxta )}}x\\par", u"(#)", 0, 2, 2},
      {"\\pard{\\*\\pn\\pnlvl12{\\pntxtb -}}x\\par", u"-#", 0, 0, 8},
      // Texts of an earlier group do not carry over.
      {"\\pard{\\*\\pn{\\pntxtb -}}\\par\\pard{\\*\\pn\\pnlvlbody}x\\par", nullptr, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<TDoc> doc =
        Load(std::string("{\\rtf1{\\fonttbl{\\f0 Times New Roman;}{\\f1\\fcharset2 Symbol;}}") + c.Body + "}");
    const TPar& par = doc->Par(doc->StoryLastPar(Story::Main));
    TAutoList* list = doc->ListOfPar(par);
    if (!c.Text) {
      EXPECT_EQ(list, nullptr) << c.Body;
      continue;
    }
    ASSERT_TRUE(list) << c.Body;
    EXPECT_EQ(list->Kind, ListKind::Simple) << c.Body;
    const TListLevel& level = list->Level(0);
    std::u16string expected = c.Text;
    std::replace(expected.begin(), expected.end(), u'#', u'\0');
    EXPECT_EQ(level.LevelText, expected) << c.Body;
    EXPECT_EQ(level.NumberKind, c.Kind) << c.Body;
    EXPECT_EQ(level.StartNumber, c.Start) << c.Body;
    EXPECT_EQ(par.Format()[ParValue::ListLevel], c.Level) << c.Body;
  }
  const std::unique_ptr<TDoc> bullet = Load(
      "{\\rtf1{\\fonttbl{\\f0 Times New Roman;}{\\f1\\fcharset2 Symbol;}}"
      "\\pard\\fi-360\\li720{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb\\'b7}}x\\par}");
  const TListLevel& level = bullet->ListOfPar(bullet->Par(0))->Level(0);
  EXPECT_EQ(level.NumberFormat[CharValue::Font], Font("Symbol", 2));
  EXPECT_EQ(level.ParFormat[ParValue::FirstIndent], -360);
  EXPECT_EQ(level.ParFormat[ParValue::LeftIndent], 720);

  // In the style sheet the list goes to the style.
  const std::unique_ptr<TDoc> styled =
      Load("{\\rtf1{\\stylesheet{\\s1{\\*\\pn\\pnlvl2{\\pntxtb -}}Dash;}}x}");
  const TStyle& dash = styled->Styles().Style(1);
  ASSERT_NE(styled->ListOfRef(dash.ParFormat[ParValue::AutoList]), nullptr);
  EXPECT_EQ(styled->ListOfRef(dash.ParFormat[ParValue::AutoList])->Level(0).LevelText, (std::u16string{u'-', u'\0'}));
  EXPECT_EQ(dash.ParFormat[ParValue::ListLevel], 1);
}

// A start number builds a label as long as the number is large (letters, roman digits) for
// every list paragraph: a crafted start of two thousand million stalled the opening.
TEST_F(RtfReaderTablesTest, ListStartNumbersAreHeldWithinTheNoteStartLimit) {
  const struct {
    const char* Start;
    int32_t Expected;
  } cases[] = {{"2147483000", 16383}, {"16384", 16383}, {"16383", 16383}, {"0", 0}, {"-5", 0}, {"12", 12}};
  for (const auto& c : cases) {
    const std::string start = c.Start;
    const std::unique_ptr<TDoc> doc = Load(
        "{\\rtf1{\\*\\listtable{\\list\\listsimple{\\listlevel\\levelnfc4\\levelstartat" + start +
        "{\\leveltext\\'01\\'00;}}\\listid1}{\\list\\listsimple{\\listlevel\\levelnfc4{\\leveltext\\'01\\'00;}}"
        "\\listid2}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride\\listid2"
        "\\listoverridecount1{\\lfolevel\\listoverridestartat\\levelstartat" + start + "}\\ls2}}"
        "\\pard\\ls1 a\\par\\pard\\ls2 b\\par\\pard{\\*\\pn\\pnlvlbody\\pnucltr\\pnstart" + start +
        "{\\pntxta .}}c\\par}");
    for (int32_t par = 0; par < 3; ++par) {
      const TAutoList* list = doc->ListOfPar(doc->Par(par));
      ASSERT_TRUE(list) << c.Start << " paragraph " << par;
      EXPECT_EQ(list->Level(0).StartNumber, c.Expected) << c.Start << " paragraph " << par;
    }
  }
}

TEST_F(RtfReaderTablesTest, DamagedTablesEndTheReadQuietly) {
  const char* inputs[] = {
      "{\\rtf1{\\stylesheet{\\s1\\sbasedon",
      "{\\rtf1{\\stylesheet{\\s1{\\*\\keycode \\",
      "{\\rtf1{\\stylesheet{\\*\\cs",
      "{\\rtf1{\\*\\listtable{\\list{\\listlevel{\\leveltext\\'0",
      "{\\rtf1{\\*\\listoverridetable{\\listoverride{\\lfolevel{\\lfolevel{\\lfolevel{\\lfolevel{\\lfolevel"
      "{\\lfolevel{\\lfolevel{\\lfolevel{\\lfolevel{\\lfolevel{\\listlevel\\levelstartat2",
      "{\\rtf1{\\*\\pn{\\pntxtb x",
      "{\\rtf1{\\fonttbl{\\f1 Arial",
      "{\\rtf1{\\colortbl\\red",
      "{\\rtf1{\\listlevel\\levelnfc3}{\\leveltext\\'01x;}x}",
  };
  for (const char* input : inputs) {
    const std::unique_ptr<TDoc> doc = Load(input);
    EXPECT_GE(doc->StoryCount(Story::Main), 1) << input;
  }
}

TEST_F(RtfReaderTablesTest, WhatTheWriterWritesReadsBack) {
  TDocBuilder builder;
  std::unique_ptr<TDoc> doc = builder.Build("one\ntwo\n");
  TStyleList& styles = doc->Styles();
  styles.Assign(StyleManager().DefaultStyles());
  const auto add = [&](const char* name, int32_t base, int32_t hotKey) -> TStyle& {
    auto style = styles.NewStyle();
    style->Name = style->DisplayName = name;
    style->BaseIndex = base;
    style->HotKey = hotKey;
    TStyle& added = styles.Style(styles.Add(std::move(style)));
    added.ParFormat[ParValue::Style] = styles.Count() - 1;
    added.NextIndex = styles.Count() - 1;
    return added;
  };
  TStyle& quote = add("Quote {A}", 0, (4 << 8) | 'Q');
  quote.CharFormat[CharValue::Italic] = 1;
  add("Fn", styles.Count() - 1, (1 << 8) | 0x74);
  add("Alt", 0, (7 << 8) | 'Z');

  TAutoList& list = doc->AddList(std::make_unique<TAutoList>());
  list.Levels[0].NumberKind = 0;
  list.Levels[0].LevelText = std::u16string(u"\0.", 2);
  list.Levels[0].StartNumber = 4;
  list.Levels[1].NumberKind = 23;
  list.Levels[1].LevelText = std::u16string(1, u'\u2022');
  list.Levels[1].FollowChar = ListFollowChar::Space;
  doc->Par(0).Format()[ParValue::AutoList] = list.TagRef();
  doc->Par(1).Format()[ParValue::AutoList] = list.TagRef();
  doc->Par(1).Format()[ParValue::ListLevel] = 1;

  TDocSavingOptions options;
  options.ToMemory = 1;
  const int32_t last = doc->StoryLastPar(Story::Main);
  MakeDocRange(0, 0, last, doc->Par(last).Length(), options.Range);
  TStringOutput output;
  TDocWriteContext context(*doc, options, output, true);
  RunWritePrePass(context, 0);
  ASSERT_EQ(WriteRtf(*doc, output, MakeRtfWriteSettings(context)), 0);

  const std::unique_ptr<TDoc> loaded = Load(output.Bytes);
  const TStyleList& read = loaded->Styles();
  ASSERT_EQ(read.Count(), styles.Count()) << output.Bytes;
  for (int32_t i = 1; i < styles.Count(); ++i) {
    EXPECT_EQ(SameStyleName(read.Style(i).Name, styles.Style(i).Name), true) << i;
    EXPECT_EQ(read.Style(i).HotKey, styles.Style(i).HotKey) << read.Style(i).Name;
    EXPECT_EQ(read.Style(i).BaseIndex, styles.Style(i).BaseIndex) << read.Style(i).Name;
    // A style without a next style is followed by itself, and is written so.
    const int32_t next = styles.Style(i).NextIndex;
    EXPECT_EQ(read.Style(i).NextIndex, next >= 0 ? next : i) << read.Style(i).Name;
  }
  EXPECT_EQ(read.Style(read.IndexOfName("Quote {A}")).CharFormat[CharValue::Italic], 1);

  TAutoList* readList = loaded->ListOfPar(loaded->Par(0));
  ASSERT_TRUE(readList) << output.Bytes;
  EXPECT_EQ(loaded->ListOfPar(loaded->Par(1)), readList);
  EXPECT_EQ(loaded->Par(1).Format()[ParValue::ListLevel], 1);
  for (int32_t l = 0; l < 2; ++l) {
    EXPECT_EQ(readList->Levels[l].LevelText, list.Levels[l].LevelText) << l;
    EXPECT_EQ(readList->Levels[l].NumberKind, list.Levels[l].NumberKind) << l;
    EXPECT_EQ(readList->Levels[l].StartNumber, list.Levels[l].StartNumber) << l;
    EXPECT_EQ(readList->Levels[l].FollowChar, list.Levels[l].FollowChar) << l;
  }
}

}  // namespace
}  // namespace tessarin::test
