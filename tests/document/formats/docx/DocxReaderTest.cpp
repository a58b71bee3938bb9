// The DOCX reader on small packages made in memory: runs and their formats, paragraph
// properties, styles, lists, fields, bookmarks, notes, headers, pictures, tables, sections,
// and damaged or hostile packages.
#include "document/formats/docx/DocxReader.h"

#include <gtest/gtest.h>

#include <string>

#include "document/formats/docx/DocxTestSupport.h"
#include "document/model/ContentTags.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TObjectRegistry.h"
#include "document/model/TField.h"
#include "document/model/TSection.h"
#include "document/model/TTableRow.h"
#include "foundation/ScratchFolders.h"
#include "foundation/TStyleList.h"
#include "support/CommaProcessLocale.h"
#include "support/ParBuilder.h"

namespace tessarin::test {
namespace {

// Overrides maps a part's name to its content type, and Parts maps the same name to its content. A
// test that adds styles or numbering fills both maps under one key.
constexpr const char* StylesType = "wordprocessingml.styles+xml";
constexpr const char* NumberingType = "wordprocessingml.numbering+xml";

// The root name serves for the opening and the closing tag. WordNamespaces follows the name
// directly, so it has to begin with a space. The content goes in as it is and must already be
// well-formed XML.
std::string WordPart(const std::string& root, const std::string& content) {
  return "<?xml version=\"1.0\"?><w:" + root + std::string(WordNamespaces) + ">" + content + "</w:" + root + ">";
}

// A test describes a package as strings, one of the Load methods builds it in memory and reads it
// into a new Doc, and the helpers below look at the result from three sides: Plain gives the text
// with its paragraph codes, Describe shows text and format tags in their order, and CountTags and
// FieldsOfClass count. Boxes records the messages, starting from zero in each test because the
// fixture is made anew.
class DocxReaderTest : public TFakeFoldersTest {
protected:
  void SetUp() override {
    TFakeFoldersTest::SetUp();
    BeginDocxLoading(FFonts, &Boxes);
  }
  // Doc is released by hand because a member would otherwise outlive TearDown, and the document
  // has to go while the font system it was loaded with is still installed.
  void TearDown() override {
    Doc.reset();
    EndDocxLoading();
    TFakeFoldersTest::TearDown();
  }

  bool Load(const TDocxParts& parts) { return LoadPackage(DocxPackage(parts)); }
  // Every load replaces Doc, so a test may load several packages in turn without text of one
  // reaching the next. References taken from the earlier document are invalid afterwards. Doc is
  // set even when the load fails.
  bool LoadPackage(const std::string& package) {
    Doc = std::make_unique<TDoc>(true);
    return LoadDocxInto(*Doc, package);
  }
  // The body is the only content given; relationships, overrides and further parts stay empty.
  bool LoadBody(const std::string& body) { return Load({body, "", {}, {}}); }

  // The plain text of the main story, paragraph codes as they stand.
  std::string Plain(int32_t story = Story::Main) const {
    std::string text;
    // The story's last paragraph is included, hence the <=. The codes seen in the expected texts
    // are \x02 for the end of a paragraph, \x03 for one that ends a section, \x04 for the end of a
    // cell and \x05 for the end of a row.
    for (int32_t i = Doc->StoryFirstPar(story); i <= Doc->StoryLastPar(story); ++i) {
      const TPar& par = Doc->Par(i);
      text.append(reinterpret_cast<const char*>(par.Plain().Data()), size_t(par.Length()));
    }
    return text;
  }
  std::string Describe(int32_t par) const { return Builder.Describe(Doc->Par(par)); }
  // A tag is TagSize bytes long, starts with 0, then its kind, holds a value and ends with 1. The
  // scan tries every byte position and checks both ends of the tag, so it needs no knowledge of
  // where tags begin. The bound keeps the last byte read inside the content; content shorter than
  // one tag gives 0.
  int32_t CountTags(int32_t par, uint8_t kind, int32_t value) const {
    const TMemory& content = Doc->Par(par).Content();
    int32_t count = 0;
    for (int32_t i = 0; i + TagSize <= content.Count(); ++i)
      if (content.Data()[i] == 0 && content.Data()[i + 1] == kind && TagValue(content.Data() + i) == value &&
          content.Data()[i + TagSize - 1] == 1)
        ++count;
    return count;
  }
  // Links, bookmarks, note references and note texts all sit in the document's one field list, so
  // a test that means only one sort has to count by class.
  int32_t FieldsOfClass(uint8_t fieldClass) const {
    int32_t count = 0;
    for (int32_t i = 0; i < Doc->FieldCount(); ++i) count += Doc->Field(i).Class == fieldClass ? 1 : 0;
    return count;
  }

  TFixtureFontSystem FFonts;
  TDocxBoxes Boxes;
  TParBuilder Builder;
  std::unique_ptr<TDoc> Doc;
};

// Bold is set on two runs in a row but may be written only once, before "a", and taken back once,
// before the third run. A reader that wrote each run's formats in full would give two tags of
// value 1. The preserved blanks around "c" must come through too.
TEST_F(DocxReaderTest, RunsWriteOnlyTheFormatValuesThatChange) {
  ASSERT_TRUE(LoadBody("<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>b</w:t></w:r>"
                       "<w:r><w:t xml:space=\"preserve\"> c </w:t></w:r></w:p>"));
  EXPECT_EQ(Plain(), "ab c \x02");
  EXPECT_EQ(CountTags(0, CharValue::Bold, 1), 1);
  EXPECT_EQ(CountTags(0, CharValue::Bold, 0), 1);
}

TEST_F(DocxReaderTest, SpecialAndUnicodeCharactersBecomeTheirTags) {
  // The last character is U+1F600, beyond 16 bits, and is kept as two tags: 0x1F600 - 0x10000 =
  // 0xF600, whose upper ten bits give 0xD800 + 0x3D = 0xD83D and whose lower ten give 0xDC00 +
  // 0x200 = 0xDE00. Each of them shows as one \x12 in the plain text. The literals are split after
  // \xA0 and \x94 because the letters b and c that follow would be read as further hex digits.
  ASSERT_TRUE(LoadBody("<w:p><w:r><w:t>a\xC2\xA0" "b\xE2\x80\x94" "c\xF0\x9F\x98\x80</w:t><w:tab/><w:br/><w:br w:type=\"page\"/>"
                       "<w:noBreakHyphen/><w:softHyphen/></w:r></w:p>"));
  EXPECT_EQ(Plain(), std::string("a\x0C") + "b\x0E" "c\x12\x12\x09\x07\x08\x0D\x10\x02");
  EXPECT_EQ(CountTags(0, TagKinds::UnicodeChar, 0xD83D), 1);
  EXPECT_EQ(CountTags(0, TagKinds::UnicodeChar, 0xDE00), 1);
}

// Western text goes over as its codes; other letters take the byte of their own page, within a
// run and across runs, whatever came before them.
TEST_F(DocxReaderTest, RunTextTakesTheBytesOfItsCodePages) {
  // Expected texts are bytes, not characters: the Cyrillic letter U+0416 is 0xC6 in its own page,
  // while U+00E9 stays 0xE9. The last case puts a Western letter after the Cyrillic one, in a run
  // of its own, to see that the earlier page does not stick.
  const struct {
    const char* Runs;
    std::string Plain;
  } cases[] = {
      {"<w:r><w:t>plain</w:t></w:r>", "plain"},
      {"<w:r><w:t>caf\xC3\xA9 \xC2\xBF\xC3\xBF</w:t></w:r>", "caf\xE9 \xBF\xFF"},
      // A no-break space and an optional hyphen among Latin-1 letters are special characters.
      {"<w:r><w:t>\xC3\xA9t\xC3\xA9\xC2\xA0" "co\xC2\xAD" "op</w:t></w:r>", "\xE9t\xE9\x0C" "co\x0D" "op"},
      {"<w:r><w:t>\xD0\x96" "a</w:t></w:r><w:r><w:t>b</w:t></w:r>", "\xC6" "ab"},
      {"<w:r><w:t>\xC3\xA9\xD0\x96</w:t></w:r><w:r><w:t>\xC3\xA9</w:t></w:r>", "\xE9\xC6\xE9"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(LoadBody(std::string("<w:p>") + c.Runs + "</w:p>")) << c.Runs;
    EXPECT_EQ(Plain(), c.Plain + "\x02") << c.Runs;
  }
}

// The style part holds one sound chain, Child on Strong on Normal, and three broken references: a
// next style that is missing, a base that is missing, and two styles based on each other. All of
// them must load, with the broken links replaced by something the document can hold.
TEST_F(DocxReaderTest, StylesGiveTheirFormatsThroughTheirBasesAndRunsOverrideThem) {
  TDocxParts parts;
  parts.Overrides["word/styles.xml"] = StylesType;
  parts.Parts["word/styles.xml"] = WordPart(
      "styles",
      "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"22\"/></w:rPr></w:rPrDefault></w:docDefaults>"
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Strong\"><w:name w:val=\"Strong Par\"/><w:basedOn w:val=\"Normal\"/>"
      "<w:next w:val=\"Missing\"/><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:rPr><w:b/></w:rPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Child\"><w:name w:val=\"Child\"/><w:basedOn w:val=\"Strong\"/>"
      "<w:rPr><w:i/></w:rPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Orphan\"><w:name w:val=\"Orphan\"/><w:basedOn w:val=\"Gone\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"LoopA\"><w:name w:val=\"LoopA\"/><w:basedOn w:val=\"LoopB\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"LoopB\"><w:name w:val=\"LoopB\"/><w:basedOn w:val=\"LoopA\"/></w:style>");
  // The first paragraph gathers its formats along the chain: italic from Child, bold and centring
  // from Strong, size 22 from the document defaults. The second run then turns bold off for itself
  // alone. The second paragraph uses a style from the circle, so resolving its formats has to come
  // to an end.
  parts.Body = "<w:p><w:pPr><w:pStyle w:val=\"Child\"/></w:pPr><w:r><w:t>x</w:t></w:r>"
               "<w:r><w:rPr><w:b w:val=\"0\"/></w:rPr><w:t>y</w:t></w:r></w:p>"
               "<w:p><w:pPr><w:pStyle w:val=\"LoopA\"/></w:pPr><w:r><w:t>z</w:t></w:r></w:p>";
  ASSERT_TRUE(Load(parts));
  const TStyleList& styles = Doc->Styles();
  // Styles are looked up by their w:name, "Strong Par", and not by the styleId "Strong" that the
  // other elements use to refer to them.
  const int32_t strong = styles.IndexOfName("Strong Par");
  const int32_t child = styles.IndexOfName("Child");
  // Index 0 belongs to Normal, so a style found in the list must have at least 1. The assertion
  // also stops the test before a failed lookup is used as an index.
  ASSERT_GE(strong, 1);
  ASSERT_GE(child, 1);
  EXPECT_EQ(styles.Style(child).BaseIndex, strong);
  EXPECT_EQ(styles.Style(strong).BaseIndex, 0);
  // A next style that does not exist falls back to the style itself, so the reference stays a
  // valid index.
  EXPECT_EQ(styles.Style(strong).NextIndex, strong);
  EXPECT_EQ(styles.Style(strong).CharFormat[CharValue::Bold], 1);
  // A missing base gives -1, the mark of a style that stands on its own, and not a link to Normal.
  EXPECT_EQ(styles.Style(styles.IndexOfName("Orphan")).BaseIndex, -1);
  // A circle of bases is cut where it closes.
  const int32_t loopA = styles.IndexOfName("LoopA");
  // Which of the two links is cut depends on the order in which they are resolved, so the check
  // accepts either one.
  const int32_t loopB = styles.IndexOfName("LoopB");
  EXPECT_TRUE(styles.Style(loopA).BaseIndex == -1 || styles.Style(loopB).BaseIndex == -1);

  EXPECT_EQ(Doc->Par(0).Format()[ParValue::Style], child);
  EXPECT_EQ(Doc->Par(0).Format()[ParValue::Alignment], 1);
  // The paragraph mark takes the style's bold again.
  EXPECT_EQ(Describe(0), "{i1}{b1}{sz22}x{b0}y{b1}{par}");
}

TEST_F(DocxReaderTest, ParagraphPropertiesTakeTheirValues) {
  ASSERT_TRUE(LoadBody(
      "<w:p><w:pPr><w:ind w:left=\"720\" w:firstLine=\"360\" w:hanging=\"240\"/>"
      "<w:spacing w:before=\"120\" w:line=\"300\" w:lineRule=\"exact\"/><w:jc w:val=\"both\"/><w:keepNext/></w:pPr></w:p>"
      "<w:p><w:pPr><w:spacing w:line=\"0\" w:afterAutospacing=\"1\"/></w:pPr></w:p>"
      "<w:p><w:pPr><w:spacing w:line=\"300\" w:lineRule=\"atLeast\"/></w:pPr></w:p>"));
  // Several values are encoded by sign. With both firstLine and hanging given, hanging wins and
  // becomes a negative first indent, -240. An exact line height of 300 is stored as -300 with the
  // multiple flag off, while the "atLeast" height of the third paragraph stays +300.
  const TParFormat& first = Doc->Par(0).Format();
  EXPECT_EQ(first[ParValue::LeftIndent], 720);
  EXPECT_EQ(first[ParValue::FirstIndent], -240);
  EXPECT_EQ(first[ParValue::SpaceBefore], 120);
  EXPECT_EQ(first[ParValue::LineSpacing], -300);
  EXPECT_EQ(first[ParValue::LineSpacingMultiple], 0);
  EXPECT_EQ(first[ParValue::Alignment], 3);
  EXPECT_EQ(first[ParValue::KeepWithNext], 1);
  const TParFormat& second = Doc->Par(1).Format();
  // A line value of 0 cannot be a height, so it falls back to single spacing: 240 with the
  // multiple flag on.
  EXPECT_EQ(second[ParValue::LineSpacing], 240);
  EXPECT_EQ(second[ParValue::LineSpacingMultiple], 1);
  // Automatic space after is stored as -20, a negative value that a measured distance would not
  // have.
  EXPECT_EQ(second[ParValue::SpaceAfter], -20);
  EXPECT_EQ(Doc->Par(2).Format()[ParValue::LineSpacing], 300);
}

TEST_F(DocxReaderTest, RunPropertiesTakeTheirValuesAndIgnoreSizesOutOfRange) {
  // The first run sets nearly everything, the second sets only a size that is refused, and so all
  // values of the first have to be taken back before "b". Colours change their byte order: 0000FF
  // in the file is 0xFF0000 here, and the underline's FF0000 is 0xFF. The position of -7 half
  // points becomes -3 points, rounded towards zero. Sizes 1 and 2001 leave the 20 half points
  // alone, while 2 is taken.
  ASSERT_TRUE(LoadBody("<w:p><w:r><w:rPr><w:sz w:val=\"1\"/><w:u w:val=\"double\" w:color=\"FF0000\"/>"
                       "<w:color w:val=\"0000FF\"/><w:highlight w:val=\"yellow\"/><w:vertAlign w:val=\"superscript\"/>"
                       "<w:position w:val=\"-7\"/><w:lang w:val=\"de-DE\"/></w:rPr><w:t>a</w:t></w:r>"
                       "<w:r><w:rPr><w:sz w:val=\"2001\"/></w:rPr><w:t>b</w:t></w:r>"
                       "<w:r><w:rPr><w:sz w:val=\"2\"/></w:rPr><w:t>c</w:t></w:r></w:p>"));
  // The document's "Normal" gives 10 points in the first font before the runs.
  EXPECT_EQ(Describe(0), "{sz20}{f0}{lang1031}{up-3}{script1}{hl0xFFFF}{col0xFF0000}{ulcol0xFF}{ul3}a{lang1033}{up0}{script0}"
                         "{hl-16777216}{col-16777216}{ulcol-16777216}{ul0}b{sz2}c{sz20}{par}");
}

TEST_F(DocxReaderTest, ClearTabsHideTheStyleTabAtTheirPosition) {
  TDocxParts parts;
  parts.Overrides["word/styles.xml"] = StylesType;
  parts.Parts["word/styles.xml"] = WordPart(
      "styles", "<w:style w:type=\"paragraph\" w:styleId=\"T\"><w:name w:val=\"Tabbed\"/><w:pPr><w:tabs>"
                "<w:tab w:val=\"left\" w:pos=\"720\"/><w:tab w:val=\"right\" w:pos=\"2880\" w:leader=\"dot\"/>"
                "</w:tabs></w:pPr></w:style>");
  // The paragraph's own list only clears 720. The result has to be the style's tabs without that
  // one, not an empty list and not the style's list unchanged.
  parts.Body = "<w:p><w:pPr><w:pStyle w:val=\"T\"/><w:tabs><w:tab w:val=\"clear\" w:pos=\"720\"/></w:tabs></w:pPr></w:p>";
  ASSERT_TRUE(Load(parts));
  // The paragraph holds only an index into the tables of TabManager, and a negative index would
  // mean no table, so it is checked before use.
  const int32_t index = Doc->Par(0).Format()[ParValue::TabTable];
  ASSERT_GE(index, 0);
  const TTabTable& tabs = TabManager().Table(index);
  ASSERT_EQ(tabs.Count(), 1);
  // The right alignment and the dot leader of the tab at 2880 have to survive the merge with the
  // paragraph's tabs.
  EXPECT_EQ(UnpackTabStop(tabs.Tab(0)), (TTabStopInfo{2880, 2, 1}));
}

// A paragraph names w:num 7, which leads to the abstract list 3, where the levels are. The ids are
// unrelated to each other and to any position, so a reader that took one for an index would find
// nothing here.
TEST_F(DocxReaderTest, NumberingGivesListsWithTheirLevelsToParagraphs) {
  TDocxParts parts;
  parts.Overrides["word/numbering.xml"] = NumberingType;
  parts.Parts["word/numbering.xml"] = WordPart(
      "numbering",
      "<w:abstractNum w:abstractNumId=\"3\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"2\"/><w:numFmt w:val=\"lowerRoman\"/>"
      "<w:lvlText w:val=\"%1.%2.\"/><w:suff w:val=\"space\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl>"
      "<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"%1.%2.\"/></w:lvl></w:abstractNum>"
      "<w:num w:numId=\"7\"><w:abstractNumId w:val=\"3\"/></w:num>");
  // The three paragraphs try a normal level, a level number beyond the last, and numId 0, which
  // takes a paragraph out of any list.
  parts.Body = "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"7\"/></w:numPr></w:pPr><w:r><w:t>one</w:t></w:r></w:p>"
               "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"12\"/><w:numId w:val=\"7\"/></w:numPr></w:pPr></w:p>"
               "<w:p><w:pPr><w:numPr><w:numId w:val=\"0\"/></w:numPr></w:pPr></w:p>";
  ASSERT_TRUE(Load(parts));
  const TAutoList* list = Doc->ListOfPar(Doc->Par(0));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Levels[0].StartNumber, 2);
  EXPECT_EQ(list->Levels[0].NumberKind, 2);
  // In a level text the number of a level is a character with that level's value: %1 becomes 0 and
  // %2 becomes 1. Level 0 cannot show the number of the deeper level 1, so its %2 is held down to
  // 0, while level 1 keeps both. The length 4 is given because the text holds zero characters, at
  // which a plain literal would end.
  EXPECT_EQ(list->Levels[0].LevelText, std::u16string(u"\x00.\x00.", 4));
  EXPECT_EQ(list->Levels[1].LevelText, std::u16string(u"\x00.\x01.", 4));
  EXPECT_EQ(list->Levels[0].FollowChar, ListFollowChar::Space);
  EXPECT_EQ(list->Levels[1].NumberKind, 23);
  // The paragraph states no indent of its own; 720 and -360 come from the left and hanging values
  // of its list level.
  EXPECT_EQ(Doc->Par(0).Format()[ParValue::LeftIndent], 720);
  EXPECT_EQ(Doc->Par(0).Format()[ParValue::FirstIndent], -360);
  // Levels run from 0 to 8, so level 12 is brought down to the deepest one and the paragraph stays
  // in its list.
  EXPECT_EQ(Doc->Par(1).Format()[ParValue::ListLevel], 8);
  EXPECT_EQ(Doc->ListOfPar(Doc->Par(2)), nullptr);
}

// The body holds a link with empty text, an IF field whose instruction contains a PAGE field, one
// "end" too many, and a simple field. The surplus end has no open field to close and must change
// nothing.
TEST_F(DocxReaderTest, HyperlinksAndFieldsBecomeFieldsAndNestedInstructionsStayInTheOuterOne) {
  TDocxParts parts;
  parts.DocumentRels = "<Relationship Id=\"rId9\" Type=\"hyperlink\" Target=\"https://example.org/\" TargetMode=\"External\"/>";
  parts.Body = "<w:p><w:hyperlink r:id=\"rId9\"><w:r><w:t></w:t></w:r></w:hyperlink>"
               "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> IF </w:instrText></w:r>"
               "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>"
               "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>3</w:t></w:r>"
               "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> = 3 \"yes\" \"no\"</w:instrText></w:r>"
               "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>yes</w:t></w:r>"
               "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
               "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
               "<w:fldSimple w:instr=\" DATE \"><w:r><w:t>today</w:t></w:r></w:fldSimple></w:p>";
  ASSERT_TRUE(Load(parts));
  // The three are the link, IF and DATE. PAGE stands inside the instruction of IF and gets no
  // field of its own.
  ASSERT_EQ(Doc->FieldCount(), 3);
  EXPECT_EQ(Doc->Field(0).Type, 88);
  EXPECT_NE(Doc->Field(0).Instruction.find(u"https://example.org/"), std::u16string::npos);
  EXPECT_EQ(Doc->Field(1).Instruction.substr(0, 2), u"IF");
  // The nested field takes part by its result: " IF ", then "3" from PAGE, then the rest, which
  // makes "3 = 3". The word PAGE itself is not needed for the comparison to read sensibly.
  EXPECT_NE(Doc->Field(1).Instruction.find(u"3 = 3"), std::u16string::npos);
  // A link without text gets a blank to stand on, which is the first character here. Of IF and
  // DATE only the results show, never their instructions.
  EXPECT_EQ(Plain(), " yestoday\x02");
}

// The first name mixes Cyrillic and Greek letters, which no single Windows code page holds, so a
// reader that passed instructions through the bytes used for body text would lose one or the
// other. Both ways of writing a field are tried, and the blanks around each instruction are
// trimmed.
TEST_F(DocxReaderTest, FieldInstructionsKeepCharactersBeyondTheCodePage) {
  ASSERT_TRUE(LoadBody("<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> REF "
                       "\u0418\u0442\u043E\u0433_\u03A3 \\h </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
                       "<w:r><w:t>1</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
                       "<w:fldSimple w:instr=\" REF \u03A9\u00E9 \"><w:r><w:t>2</w:t></w:r></w:fldSimple></w:p>"));
  ASSERT_EQ(Doc->FieldCount(), 2);
  EXPECT_EQ(Doc->Field(0).Instruction, u"REF \u0418\u0442\u043E\u0433_\u03A3 \\h");
  EXPECT_EQ(Doc->Field(1).Instruction, u"REF \u03A9\u00E9");
}

// An address from the relationships and an anchor inside the document take different forms: the
// first is quoted directly after HYPERLINK, the second follows the \l switch. The anchor has to
// keep the same characters as the bookmark it points to, or the link would lead nowhere.
TEST_F(DocxReaderTest, LinkAddressesAndAnchorsKeepCharactersBeyondTheCodePage) {
  TDocxParts parts;
  parts.DocumentRels = "<Relationship Id=\"rId9\" Type=\"hyperlink\" TargetMode=\"External\" "
                       "Target=\"https://ru.example.org/\u041C\u043E\u0441\u043A\u0432\u0430\"/>";
  parts.Body = "<w:p><w:hyperlink r:id=\"rId9\"><w:r><w:t>city</w:t></w:r></w:hyperlink>"
               "<w:hyperlink w:anchor=\"\u0413\u043B\u0430\u0432\u0430_\u03A3\"><w:r><w:t>chapter</w:t></w:r></w:hyperlink>"
               "<w:bookmarkStart w:id=\"1\" w:name=\"\u0413\u043B\u0430\u0432\u0430_\u03A3\"/><w:bookmarkEnd w:id=\"1\"/></w:p>";
  ASSERT_TRUE(Load(parts));
  std::vector<std::u16string> links;
  // The bookmark is a field as well, so the links are picked out by their type, 88. Comparing the
  // whole list also checks their order.
  for (int32_t i = 0; i < Doc->FieldCount(); ++i)
    if (Doc->Field(i).Type == 88) links.push_back(Doc->Field(i).Instruction);
  EXPECT_EQ(links, (std::vector<std::u16string>{u"HYPERLINK \"https://ru.example.org/\u041C\u043E\u0441\u043A\u0432\u0430\"",
                                                u"HYPERLINK \\l \"\u0413\u043B\u0430\u0432\u0430_\u03A3\""}));
}

// Bookmark names compare without regard to case, so "mark" repeats "Mark" and is dropped. Its end,
// with id 2, then has no bookmark to close, just like the end with id 5 that never had a start.
TEST_F(DocxReaderTest, DuplicateBookmarksKeepTheFirstAndAnEndWithoutAStartIsIgnored) {
  ASSERT_TRUE(LoadBody("<w:p><w:bookmarkStart w:id=\"1\" w:name=\"Mark\"/><w:r><w:t>a</w:t></w:r><w:bookmarkEnd w:id=\"1\"/>"
                       "<w:bookmarkStart w:id=\"2\" w:name=\"mark\"/><w:r><w:t>b</w:t></w:r><w:bookmarkEnd w:id=\"2\"/>"
                       "<w:bookmarkEnd w:id=\"5\"/></w:p>"));
  EXPECT_EQ(FieldsOfClass(FieldClass::Bookmark), 1);
  EXPECT_EQ(Doc->Field(0).Instruction, u"Mark");
}

// Footnote 1 is an ordinary one, footnote 2 has a mark of its own and no content at all, and the
// entry with id -1 is only the separator line and must not turn up as a note.
TEST_F(DocxReaderTest, NotesGoToTheirStoriesWithCustomMarksAndEmptyTexts) {
  TDocxParts parts;
  parts.Overrides["word/footnotes.xml"] = "wordprocessingml.footnotes+xml";
  parts.Parts["word/footnotes.xml"] = WordPart(
      "footnotes", "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
                   "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/><w:t xml:space=\"preserve\"> Note one</w:t></w:r></w:p></w:footnote>"
                   "<w:footnote w:id=\"2\"></w:footnote>");
  parts.Body = "<w:p><w:r><w:t>x</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r>"
               "<w:r><w:footnoteReference w:customMarkFollows=\"1\" w:id=\"2\"/><w:t>*</w:t></w:r></w:p>";
  ASSERT_TRUE(Load(parts));
  // The first reference is the automatic mark \x11. The second is followed by its custom mark, so
  // only the "*" shows and no \x11 is written for it.
  EXPECT_EQ(Plain(), "x\x11*\x02");
  // The w:footnoteRef inside note 1 becomes \x11 again. The empty note 2 still gets a paragraph
  // with one blank, so that its note text field has something to cover.
  EXPECT_EQ(Plain(Story::Footnotes), "\x11 Note one\x02 \x02");
  EXPECT_EQ(FieldsOfClass(FieldClass::NoteReference), 2);
  EXPECT_EQ(FieldsOfClass(FieldClass::NoteText), 2);
  // The lowest bit says that a footnote separator was found in the part.
  EXPECT_EQ(Doc->NoteSeparators() & 1, 1);
}

TEST_F(DocxReaderTest, ANoteReferredToAgainIsReadOnceSoThatNoPackageMultipliesItsText) {
  TDocxParts parts;
  parts.Overrides["word/footnotes.xml"] = "wordprocessingml.footnotes+xml";
  parts.Parts["word/footnotes.xml"] = WordPart("footnotes", "<w:footnote w:id=\"1\"><w:p><w:r><w:t>Long note</w:t></w:r></w:p></w:footnote>");
  // Three references name the same note. The first one takes the text, the other two each get a
  // paragraph with a single blank, so the size of the story grows with the references but not with
  // the note's length times their number.
  std::string body = "<w:p>";
  for (int32_t i = 0; i < 3; ++i) body += "<w:r><w:footnoteReference w:id=\"1\"/></w:r>";
  parts.Body = body + "</w:p>";
  ASSERT_TRUE(Load(parts));
  EXPECT_EQ(Plain(Story::Footnotes), "Long note\x02 \x02 \x02");
  // Every reference still has a note text of its own, which keeps references and texts paired one
  // to one.
  EXPECT_EQ(FieldsOfClass(FieldClass::NoteText), 3);
}

TEST_F(DocxReaderTest, HeadersAndFootersComeFromTheSectionReferences) {
  TDocxParts parts;
  // Targets are relative to the folder word/. The third one climbs two levels and so leaves the
  // package; it has to lead to no part at all instead of to a file elsewhere.
  parts.DocumentRels = "<Relationship Id=\"h1\" Target=\"header1.xml\"/><Relationship Id=\"f1\" Target=\"footer1.xml\"/>"
                       "<Relationship Id=\"bad\" Target=\"../../outside.xml\"/>";
  parts.Parts["word/header1.xml"] = WordPart("hdr", "<w:p><w:r><w:t>Head</w:t></w:r></w:p>");
  parts.Parts["word/footer1.xml"] = WordPart("ftr", "<w:p><w:r><w:t>Foot</w:t></w:r></w:p>");
  parts.Body = "<w:p><w:r><w:t>Body</w:t></w:r></w:p><w:sectPr><w:headerReference w:type=\"default\" r:id=\"h1\"/>"
               "<w:footerReference w:type=\"first\" r:id=\"f1\"/><w:headerReference w:type=\"even\" r:id=\"bad\"/>"
               "<w:titlePg/><w:pgSz w:w=\"15840\" w:h=\"12240\" w:orient=\"landscape\"/>"
               "<w:pgMar w:top=\"-1000\" w:left=\"1000\"/><w:cols w:num=\"2\" w:space=\"360\"/></w:sectPr>";
  ASSERT_TRUE(Load(parts));
  // Just two parts were read. The even header with the bad target adds no empty paragraph, and its
  // slot below stays null.
  EXPECT_EQ(Plain(Story::HeadersFooters), "Head\x02" "Foot\x02");
  const TSection& section = Doc->Section(0);
  // The type "default" fills the odd slot and "first" the first-page slot; a slot without a usable
  // reference is null, which readers of a section have to expect.
  EXPECT_NE(section.HeaderFooter[HeaderFooterSlot::OddHeader], nullptr);
  EXPECT_NE(section.HeaderFooter[HeaderFooterSlot::FirstFooter], nullptr);
  EXPECT_EQ(section.HeaderFooter[HeaderFooterSlot::EvenHeader], nullptr);
  EXPECT_EQ(section.PageParams.DifferentFirstPage, 1);
  EXPECT_EQ(section.PageParams.PageWidth, 15840);
  EXPECT_EQ(section.PageParams.Orientation, 1);
  // The negative top margin is stored by its size, 1000.
  EXPECT_EQ(section.PageParams.TopMargin, 1000);
  EXPECT_EQ(section.Format.ColumnCount, 2);
  EXPECT_EQ(section.Format.Spacing, 360);
}

// Section properties inside a paragraph close the section with that paragraph, while those at the
// end of the body describe the last section. The closing paragraph ends in \x03 where an ordinary
// one has \x02, which is how the break shows in "one\x03two\x02".
TEST_F(DocxReaderTest, ASectionBreakInAParagraphEndsASection) {
  ASSERT_TRUE(LoadBody("<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr></w:pPr><w:r><w:t>one</w:t></w:r></w:p>"
                       "<w:p><w:r><w:t>two</w:t></w:r></w:p><w:sectPr><w:type w:val=\"continuous\"/></w:sectPr>"));
  ASSERT_EQ(Doc->SectionCount(), 2);
  EXPECT_EQ(Plain(), "one\x03two\x02");
  EXPECT_EQ(Doc->Section(0).Format.SectionBreakKind, 0);
}

// A section whose page numbers take another format than the section before's says so; one that
// repeats the format does not.
TEST_F(DocxReaderTest, ASectionMarksAChangeOfItsPageNumberFormat) {
  ASSERT_TRUE(LoadBody("<w:p><w:pPr><w:sectPr><w:pgNumType w:fmt=\"lowerRoman\"/></w:sectPr></w:pPr><w:r><w:t>a</w:t></w:r></w:p>"
                       "<w:p><w:pPr><w:sectPr><w:pgNumType w:fmt=\"decimal\"/></w:sectPr></w:pPr><w:r><w:t>b</w:t></w:r></w:p>"
                       "<w:p><w:r><w:t>c</w:t></w:r></w:p><w:sectPr><w:pgNumType w:fmt=\"decimal\"/></w:sectPr>"));
  ASSERT_EQ(Doc->SectionCount(), 3);
  // The first section has none before it to differ from, so even its roman format gives 0. The
  // second goes from roman to decimal and gives 1, and the third repeats decimal.
  const int32_t changes[] = {0, 1, 0};
  for (int32_t i = 0; i < 3; ++i)
    EXPECT_EQ(int32_t(Doc->Section(i).PageNumberFormatChanges), changes[i]) << "section " << i;
}

// Cell properties have to stand before the cell's first paragraph and are left out altogether when
// there are none. The text is not escaped, so it must hold no & or <.
std::string Cell(const std::string& text, const std::string& properties = "") {
  return "<w:tc>" + (properties.empty() ? "" : "<w:tcPr>" + properties + "</w:tcPr>") + "<w:p><w:r><w:t>" + text +
         "</w:t></w:r></w:p></w:tc>";
}

// The first row has two cells of the grid and starts a vertical merge; the second has a single
// cell that continues it and claims to span a million columns. The paragraphs are 0 and 1 for the
// first row's cells, 2 for its end, 3 and 4 for the second row and 5 for the text after the table.
TEST_F(DocxReaderTest, TablesBecomeRowsWithCellEdgesFromTheGrid) {
  ASSERT_TRUE(LoadBody(
      "<w:tbl><w:tblPr><w:tblW w:w=\"2500\" w:type=\"pct\"/><w:jc w:val=\"center\"/><w:tblInd w:w=\"500\" w:type=\"dxa\"/>"
      "</w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>"
      "<w:tr><w:trPr><w:trHeight w:val=\"400\" w:hRule=\"exact\"/></w:trPr>" + Cell("a", "<w:vMerge w:val=\"restart\"/>") +
      Cell("b") + "</w:tr><w:tr>" + Cell("c", "<w:vMerge/><w:gridSpan w:val=\"1000000\"/>") + "</w:tr></w:tbl>"
      "<w:p><w:r><w:t>after</w:t></w:r></w:p>"));
  EXPECT_EQ(Plain(), "a\x04" "b\x04\x05" "c\x04\x05" "after\x02");
  const TParFormat& cellFormat = Doc->Par(0).Format();
  EXPECT_EQ(cellFormat[ParValue::Table], 1);
  EXPECT_EQ(Doc->Par(5).Format()[ParValue::Table], 0);
  // A row's format hangs on the paragraph that ends the row: the last TagSize bytes of its content
  // are a tag whose value leads to the TTableRow. The reference stays good only as long as Doc
  // holds this document.
  const TRowFormat& first = TagObject<TTableRow>(TagValue(Doc->Par(2).Content().Data() + Doc->Par(2).Content().Count() - TagSize))->Format;
  ASSERT_EQ(first.CellCount, 2);
  // Edges are running sums of the grid columns and not widths: 2000, then 2000 + 3000 = 5000.
  EXPECT_EQ(first.Cells[0].RightEdge, 2000);
  EXPECT_EQ(first.Cells[1].RightEdge, 5000);
  EXPECT_EQ(first.Cells[0].VMergeFirst, 1);
  // An exact row height is stored negative, as an exact line height is in a paragraph.
  EXPECT_EQ(first.Height, -400);
  EXPECT_EQ(first.Alignment, 1);
  // The table is centred, so its indent of 500 has no say and the left edge stays at 0.
  EXPECT_EQ(first.LeftEdge, 0);
  // The width keeps the file's unit for percentages, fiftieths of a percent, so 2500 is half of
  // the available width.
  EXPECT_EQ(first.PreferredWidth, 2500);
  const TRowFormat& second = TagObject<TTableRow>(TagValue(Doc->Par(4).Content().Data() + Doc->Par(4).Content().Count() - TagSize))->Format;
  ASSERT_EQ(second.CellCount, 1);
  // A span beyond the grid takes the columns that are left.
  EXPECT_EQ(second.Cells[0].RightEdge, 5000);
  // A w:vMerge without a value continues the merge from the row above, so this cell is marked as
  // merged but not as the first of its group.
  EXPECT_EQ(second.Cells[0].VMerged, 1);
  EXPECT_EQ(second.Cells[0].VMergeFirst, 0);
}

TEST_F(DocxReaderTest, ATableIndentMayReachIntoTheLeftMargin) {
  ASSERT_TRUE(LoadBody("<w:tbl><w:tblPr><w:tblInd w:w=\"-108\" w:type=\"dxa\"/></w:tblPr><w:tblGrid>"
                       "<w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr>" + Cell("a") + "</w:tr></w:tbl>"));
  const TPar& rowEnd = Doc->Par(1);
  const TRowFormat& row = TagObject<TTableRow>(TagValue(rowEnd.Content().Data() + rowEnd.Content().Count() - TagSize))->Format;
  EXPECT_EQ(row.LeftEdge, -108);
  // The indent moves the whole row, so the right edge is -108 + 2000 = 1892.
  EXPECT_EQ(row.Cells[0].RightEdge, 1892);
}

// Three shortcomings meet in one table. It has no grid and no widths, so the row takes fallback
// values: the column gets 180 and the table 5000, which is full width in fiftieths of a percent.
// The table inside the cell is dissolved into paragraphs of the outer cell.
TEST_F(DocxReaderTest, TablesWithoutGridNestedTablesAndPageBreaksInCells) {
  ASSERT_TRUE(LoadBody("<w:tbl><w:tr><w:tc><w:p><w:r><w:t>a</w:t><w:br w:type=\"page\"/></w:r></w:p>"
                       "<w:tbl><w:tr>" + Cell("inner") + "</w:tr></w:tbl></w:tc></w:tr></w:tbl>"));
  // The page break becomes the line break \x07, since a cell cannot break the page. The inner text
  // takes the outer cell's \x04, and only one \x05 appears because the nested table leaves no row
  // of its own.
  EXPECT_EQ(Plain(), "a\x07\x02inner\x04\x05");
  const TPar& rowEnd = Doc->Par(2);
  const TRowFormat& row = TagObject<TTableRow>(TagValue(rowEnd.Content().Data() + rowEnd.Content().Count() - TagSize))->Format;
  EXPECT_EQ(row.CellCount, 1);
  EXPECT_EQ(row.Cells[0].RightEdge, 180);
  EXPECT_EQ(row.PreferredWidth, 5000);
}

// This is the older VML form of a text box and DrawnTextBox below is the DrawingML one. Both wrap
// the same w:txbxContent, so the tests can show that the text is found whichever wrapping a file
// uses.
std::string TextBoxOf(const std::string& content) {
  return "<v:textbox><w:txbxContent>" + content + "</w:txbxContent></v:textbox>";
}

// As in Cell, the text is put in without escaping.
std::string Para(const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; }

std::string DrawnTextBox(const std::string& text) {
  return "<w:drawing><wp:anchor><a:graphic><a:graphicData><wps:wsp><wps:txbx><w:txbxContent>" + Para(text) +
         "</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing>";
}

// The paragraphs of a text box are placed in the text where the shape stands. With "a" before the
// shape, the box's first paragraph goes on in the same line and ends it with its own \x02, and the
// outer paragraph then ends with one more: "aBox\x02\x02". Where a drawing and its fallback
// describe the same box, only one may be read, and where the fallback has no text the drawing has
// to supply it.
TEST_F(DocxReaderTest, TextBoxesOfShapesGroupsAndDrawingsKeepTheirTextOnce) {
  const struct {
    const char* name;
    std::string run;
    const char* plain;
  } cases[] = {
      {"a VML group of a rectangle and a nested group",
       "<w:pict><v:group><v:rect>" + TextBoxOf(Para("Title")) + "</v:rect><v:group><v:shape>" + TextBoxOf(Para("Names")) +
           "</v:shape></v:group></v:group></w:pict>",
       "aTitle\x02Names\x02\x02"},
      {"a rectangle of its own", "<w:pict><v:rect>" + TextBoxOf(Para("Box")) + "</v:rect></w:pict>", "aBox\x02\x02"},
      {"a drawn text box whose fallback holds none",
       "<mc:AlternateContent><mc:Choice Requires=\"wps\">" + DrawnTextBox("Drawn") +
           "</mc:Choice><mc:Fallback><w:pict><v:rect/></w:pict></mc:Fallback></mc:AlternateContent>",
       "aDrawn\x02\x02"},
      {"a drawn text box with its fallback group: read once",
       "<mc:AlternateContent><mc:Choice Requires=\"wps\">" + DrawnTextBox("Once") +
           "</mc:Choice><mc:Fallback><w:pict><v:group><v:rect>" + TextBoxOf(Para("Once")) +
           "</v:rect></v:group></w:pict></mc:Fallback></mc:AlternateContent>",
       "aOnce\x02\x02"},
      {"a drawing group of shapes",
       "<w:drawing><wp:inline><a:graphic><a:graphicData><wpg:wgp><wps:wsp><wps:txbx><w:txbxContent>" + Para("One") +
           "</w:txbxContent></wps:txbx></wps:wsp><wps:wsp><wps:txbx><w:txbxContent>" + Para("Two") +
           "</w:txbxContent></wps:txbx></wps:wsp></wpg:wgp></a:graphicData></a:graphic></wp:inline></w:drawing>",
       "aOne\x02Two\x02\x02"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(LoadBody("<w:p><w:r><w:t>a</w:t></w:r><w:r>" + c.run + "</w:r></w:p>"));
    EXPECT_EQ(Plain(), c.plain);
  }
}

// Reading the inner table must not disturb the row that is still being collected outside. The
// inner one leaves neither \x04 nor \x05, so the codes seen all belong to the outer row: paragraph
// 0 is the box's text, 1 the end of the first cell, 2 the second cell and 3 the row end.
TEST_F(DocxReaderTest, ATableInATextBoxInACellKeepsTheOuterRowWhole) {
  ASSERT_TRUE(LoadBody("<w:tbl><w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r><w:r><w:pict><v:shape>" +
                       TextBoxOf("<w:tbl><w:tr>" + Cell("in") + "</w:tr></w:tbl>") + "</v:shape></w:pict></w:r></w:p></w:tc>" +
                       Cell("b") + "</w:tr></w:tbl>" + Para("after")));
  EXPECT_EQ(Plain(), "ain\x02\x04" "b\x04\x05" "after\x02");
  const TPar& rowEnd = Doc->Par(3);
  const TTableRow* row = TagObject<TTableRow>(TagValue(rowEnd.Content().Data() + rowEnd.Content().Count() - TagSize));
  ASSERT_NE(row, nullptr);
  // Two cells means that the inner cell was not counted in and that the first outer cell was not
  // lost.
  EXPECT_EQ(row->Format.CellCount, 2);
  // The text box's paragraph counts as part of the table too; a paragraph without the flag in the
  // middle would tear the row apart.
  for (int32_t i = 0; i <= 3; ++i) EXPECT_EQ(Doc->Par(i).Format()[ParValue::Table], 1) << i;
}

// The old place is skipped both around a run and around a whole paragraph. The paragraph inside
// the second w:moveFrom leaves no empty line behind, hence a single \x02.
TEST_F(DocxReaderTest, MovedTextShowsOnceAtItsNewPlace) {
  ASSERT_TRUE(LoadBody("<w:p><w:moveFrom w:id=\"1\"><w:r><w:t>moved</w:t></w:r></w:moveFrom><w:r><w:t>x</w:t></w:r>"
                       "<w:moveTo w:id=\"2\"><w:r><w:t>moved</w:t></w:r></w:moveTo></w:p>"
                       "<w:moveFrom w:id=\"3\"><w:p><w:r><w:t>gone</w:t></w:r></w:p></w:moveFrom>"));
  EXPECT_EQ(Plain(), "xmoved\x02");
}

// This box stands in the main text outside a table, so its page break stays the real one, \x08,
// unlike a break in a cell. The footnote mark inside the box still leads to its text in the
// footnote story.
TEST_F(DocxReaderTest, NotesAndBreaksInATextBoxOfTheMainTextAreKept) {
  TDocxParts parts;
  parts.Overrides["word/footnotes.xml"] = "wordprocessingml.footnotes+xml";
  parts.Parts["word/footnotes.xml"] = WordPart("footnotes", "<w:footnote w:id=\"1\"><w:p><w:r><w:t>Note</w:t></w:r></w:p></w:footnote>");
  parts.Body = "<w:p><w:r><w:pict><v:shape>" +
               TextBoxOf("<w:p><w:r><w:t>x</w:t><w:footnoteReference w:id=\"1\"/><w:br w:type=\"page\"/><w:t>y</w:t></w:r></w:p>") +
               "</v:shape></w:pict></w:r></w:p>";
  ASSERT_TRUE(Load(parts));
  EXPECT_EQ(Plain(), "x\x11\x08y\x02\x02");
  EXPECT_EQ(Plain(Story::Footnotes), "Note\x02");
}

// A is based on B, B on A, and A names itself once more in its table properties. Following these
// links without remembering the styles already visited would never end.
TEST_F(DocxReaderTest, TableStylesBasedOnThemselvesAreAppliedOnce) {
  TDocxParts parts;
  parts.Overrides["word/styles.xml"] = StylesType;
  parts.Parts["word/styles.xml"] = WordPart(
      "styles", "<w:style w:type=\"table\" w:styleId=\"A\"><w:basedOn w:val=\"B\"/><w:tblPr><w:tblStyle w:val=\"A\"/>"
                "<w:tblBorders><w:top w:val=\"double\" w:sz=\"8\"/></w:tblBorders></w:tblPr></w:style>"
                "<w:style w:type=\"table\" w:styleId=\"B\"><w:basedOn w:val=\"A\"/><w:rPr><w:b/></w:rPr></w:style>");
  parts.Body = "<w:tbl><w:tblPr><w:tblStyle w:val=\"A\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"1000\"/></w:tblGrid><w:tr>" +
               Cell("x") + "</w:tr></w:tbl>";
  ASSERT_TRUE(Load(parts));
  const TPar& rowEnd = Doc->Par(1);
  const TRowFormat& row = TagObject<TTableRow>(TagValue(rowEnd.Content().Data() + rowEnd.Content().Count() - TagSize))->Format;
  // Border sizes are in eighths of a point: 8 is one point, or 20 twentieths of a point. The
  // border comes from A itself.
  EXPECT_EQ(row.TableBorders[1].Width, 20);
  // The bold comes from B, which shows that the base was still applied although the links form a
  // circle, and the count of one shows that it was not applied again.
  EXPECT_EQ(CountTags(0, CharValue::Bold, 1), 1);
}

TEST_F(DocxReaderTest, SettingsAndPropertiesAreRead) {
  TDocxParts parts;
  parts.Overrides["word/settings.xml"] = "wordprocessingml.settings+xml";
  parts.Overrides["docProps/core.xml"] = "application/vnd.openxmlformats-package.core-properties+xml";
  parts.Overrides["docProps/app.xml"] = "extended-properties+xml";
  // The settings apply to the document as a whole, but even and odd headers and the footnote
  // number format are kept in each section, so they are looked for in section 0.
  parts.Parts["word/settings.xml"] = WordPart("settings", "<w:defaultTabStop w:val=\"5\"/><w:zoom w:val=\"bestFit\" w:percent=\"120\"/>"
                                                          "<w:evenAndOddHeaders/><w:footnotePr><w:numFmt w:val=\"lowerRoman\"/></w:footnotePr>");
  parts.Parts["docProps/core.xml"] =
      "<cp:coreProperties><dc:title>The title</dc:title><dc:creator>Ann</dc:creator>"
      "<dcterms:created>2001-02-03T04:05:06Z</dcterms:created></cp:coreProperties>";
  parts.Parts["docProps/app.xml"] = "<Properties><!-- tsn:wrtTarg=500 --><!-- tsn:tblSelType=x --></Properties>";
  parts.Body = "<w:p/>";
  ASSERT_TRUE(Load(parts));
  // A tab width of 5 is too small to be used and is raised to 15.
  EXPECT_EQ(Doc->DefaultTabWidth(), 15);
  EXPECT_EQ(Doc->Section(0).PageParams.DifferentOddEven, 1);
  EXPECT_EQ(Doc->Section(0).Footnotes.NumberFormat, 2);
  EXPECT_EQ(Doc->Props().Title, u"The title");
  EXPECT_EQ(Doc->Props().Author, u"Ann");
  // Times are days since 30 December 1899: 3 February 2001 is day 36925, and 04:05:06 is 14706 of
  // 86400 seconds, or 0.170208. The tolerance of 0.0001 day is under nine seconds.
  EXPECT_NEAR(Doc->Props().Created, 36925.170208, 0.0001);
  // Program settings travel as comments in the application properties. The first one holds a
  // number and is taken; the second holds "x", which is none, and its setting reads -1.
  EXPECT_EQ(Doc->FileSettings().WritingTarget, 500);
  EXPECT_EQ(Doc->FileSettings().TableSelectionType, -1);
}

TEST_F(DocxReaderTest, APropertiesOnlyReadTakesThePropertyPartsAndLeavesTheDocumentPartAlone) {
  TDocxParts parts;
  parts.Overrides["docProps/core.xml"] = "application/vnd.openxmlformats-package.core-properties+xml";
  parts.Overrides["docProps/app.xml"] = "extended-properties+xml";
  parts.Parts["docProps/core.xml"] =
      "<cp:coreProperties><dc:title>The title</dc:title><cp:lastModifiedBy>Bo</cp:lastModifiedBy>"
      "<dcterms:created>2001-02-03T04:05:06Z</dcterms:created></cp:coreProperties>";
  parts.Parts["docProps/app.xml"] = "<Properties><!-- tsn:wrtTarg=500 --></Properties>";
  parts.Body = "<w:p><w:r><w:t>the body text</w:t></w:r></w:p>";
  // The package is kept as a string because the test first damages its document part and then
  // reads the same bytes twice, once in the ordinary way and once for the properties only.
  std::string package = DocxPackage(parts);
  // The document part no longer unpacks: an ordinary read fails on it.
  const size_t at = package.find("word/document.xml") + 17;
  // The name is 17 characters long, so the damage begins right behind it. The ordinary load that
  // follows has to fail, which proves that the damage is real and that the second load succeeds
  // only by leaving this part alone.
  for (size_t i = at; i < at + 20 && i < package.size(); ++i) package[i] = char(0xFF);
  EXPECT_FALSE(LoadPackage(package));

  // The document is made by hand here, because LoadPackage would replace it with a new one that
  // lacks the PropertiesOnly state.
  Doc = std::make_unique<TDoc>(true);
  Doc->SetState(LoadState::PropertiesOnly, true);
  // The ordinary load has already shown its message, so the count is taken afresh before the load
  // that must stay silent.
  const int32_t boxes = Boxes.Count;
  ASSERT_TRUE(LoadDocxInto(*Doc, package)) << Boxes.Last;
  EXPECT_EQ(Boxes.Count, boxes);
  EXPECT_EQ(Doc->Props().Title, u"The title");
  EXPECT_EQ(Doc->Props().LastAuthor, u"Bo");
  EXPECT_NEAR(Doc->Props().Created, 36925.170208, 0.0001);
  EXPECT_EQ(Plain().find("body"), std::string::npos);
}

// A PNG of one transparent pixel.
std::string OnePixelPng() {
  static const unsigned char png[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
      0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49,
      0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99, 0x3D,
      0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  // The length is given because the data holds zero bytes, at which a string made from a plain
  // pointer would end.
  return std::string(reinterpret_cast<const char*>(png), sizeof png);
}

TEST_F(DocxReaderTest, ExternalPicturesBecomeIncludePictureFieldsAndEmbeddedOnesArePictures) {
  TDocxParts parts;
  // The external target is percent-encoded, and its %20 has to come out as a blank in the field's
  // instruction. The second target is relative and names a member of the package.
  parts.DocumentRels = "<Relationship Id=\"ext\" Target=\"file:///etc/my%20pic.png\" TargetMode=\"External\"/>"
                       "<Relationship Id=\"img\" Target=\"media/image1.png\"/>";
  parts.Parts["word/media/image1.png"] = OnePixelPng();
  const std::string drawing = "<w:drawing><wp:inline><wp:extent cx=\"19050\" cy=\"38100\"/><a:graphic><a:graphicData><pic:pic>"
                              "<pic:blipFill><a:blip r:embed=\"img\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic>"
                              "</wp:inline></w:drawing>";
  parts.Body = "<w:p><w:r><w:pict><v:shape style=\"width:10pt;height:10pt\"><v:imagedata r:id=\"ext\"/></v:shape></w:pict></w:r>"
               "<w:r>" + drawing + "</w:r></w:p>";
  ASSERT_TRUE(Load(parts));
  ASSERT_EQ(Doc->FieldCount(), 1);
  EXPECT_EQ(Doc->Field(0).Type, 67);
  EXPECT_NE(Doc->Field(0).Instruction.find(u"my pic.png"), std::u16string::npos);
  // The link shows as the blank its field stands on and the embedded picture as \x0A. The single
  // field counted above belongs to the link alone.
  EXPECT_EQ(Plain(), " \x0A\x02");
}

// The shape's size is read with '.' as the file writes it, whatever the process locale says.
TEST_F(DocxReaderTest, AShapeSizeReadsTheSameUnderACommaLocale) {
  TDocxParts parts;
  parts.DocumentRels = "<Relationship Id=\"img\" Target=\"media/image1.png\"/>";
  parts.Parts["word/media/image1.png"] = OnePixelPng();
  parts.Body = "<w:p><w:r><w:pict><v:shape style=\"width:1.5pt;height:0.75pt\"><v:imagedata r:id=\"img\"/></v:shape>"
               "</w:pict></w:r></w:p>";
  // The checks inside use EXPECT and then return a pair of zeros, since an ASSERT can only leave a
  // function that returns nothing. The lambda reads the current Doc, so it serves both loads.
  const auto scales = [&] {
    EXPECT_EQ(Doc->ObjectRegistry().Count(), 1);
    if (Doc->ObjectRegistry().Count() != 1) return std::pair(0, 0);
    const TDocObjFormatParams& params = Doc->ObjectRegistry().Object(0).FormatParams();
    return std::pair(params.HorzScale, params.VertScale);
  };
  ASSERT_TRUE(Load(parts));
  const auto expected = scales();
  // The scale must differ from 100 to show that the shape's size was used at all; otherwise the
  // comparison under the other locale would pass with both sizes ignored. The picture is square,
  // so 1.5 to 0.75 points must give twice the horizontal scale.
  EXPECT_NE(expected.first, 100);
  EXPECT_EQ(expected.first, 2 * expected.second);

  // The locale is changed only after the expected values were read. A conversion that followed it
  // would stop at the point and read 1 and 0. Without such a locale installed, the first half has
  // still been checked and the rest is skipped.
  const TCommaProcessLocale process;
  if (!process.Active()) GTEST_SKIP() << "no German or French locale installed";
  ASSERT_TRUE(Load(parts));
  EXPECT_EQ(scales(), expected);
}

TEST_F(DocxReaderTest, PackagesWithoutAMainPartOrWithDamagedPartsAreRefusedWithAMessage) {
  // A list of content types is the only member, so there is nothing under any name that could be
  // the main part. The message has to say this in general words, while the damaged package below
  // is refused by the name of its member.
  EXPECT_FALSE(LoadPackage(ZipArchive({{"[Content_Types].xml", "<Types/>", true}})));
  EXPECT_EQ(Boxes.Count, 1);
  EXPECT_NE(Boxes.Last.find("main document"), std::string::npos);

  std::string damaged = DocxPackage({"<w:p><w:r><w:t>text</w:t></w:r></w:p>", "", {}, {}});
  const size_t member = damaged.find("word/document.xml");
  ASSERT_NE(member, std::string::npos);
  // Ruin the compressed data behind the local header's name.
  for (size_t i = member + 17; i < member + 30 && i < damaged.size(); ++i) damaged[i] = char(0xFF);
  EXPECT_FALSE(LoadPackage(damaged));
  EXPECT_EQ(Boxes.Count, 2);
  EXPECT_NE(Boxes.Last.find("word/document.xml"), std::string::npos);
}

// A main part large enough to be unpacked while it is read gives every paragraph, and damage
// found only once it is unpacked refuses the document as damage found before the reading does.
TEST_F(DocxReaderTest, ALargeMainPartIsReadWhileItUnpacksAndItsDamageStillRefusesIt) {
  TDocxParts parts;
  std::string expected;
  // The text expected is built along with the body, so a paragraph lost or doubled where one
  // unpacked piece meets the next would show in the comparison.
  for (int32_t i = 0; parts.Body.size() < 1'300'000; ++i) {
    parts.Body += "<w:p><w:r><w:t>paragraph " + std::to_string(i) + "</w:t></w:r></w:p>";
    expected += "paragraph " + std::to_string(i) + "\x02";
  }
  ASSERT_TRUE(Load(parts)) << Boxes.Last;
  EXPECT_EQ(Plain(), expected);
  EXPECT_EQ(Boxes.Count, 0);

  std::string wrongSum = DocxPackage(parts);
  // The numbers 16 and 24 are byte positions in a ZIP member's directory entry: the checksum is at
  // 16 and the unpacked size at 24. Neither change touches the compressed data, so the whole part
  // can be unpacked before the mismatch is known.
  SetMemberDWord(wrongSum, "word/document.xml", 16, 0x12345678);
  std::string tooLong = DocxPackage(parts);
  // Twice the body is more than the part really holds, wrapper included, so the unpacking ends
  // short of the claimed size.
  SetMemberDWord(tooLong, "word/document.xml", 24, uint32_t(parts.Body.size() * 2));
  int32_t boxes = 0;
  for (const std::string& package : {wrongSum, tooLong}) {
    EXPECT_FALSE(LoadPackage(package));
    // Each refusal adds exactly one message. By the time the damage is found paragraphs may
    // already have been read, and they must not turn the result into a success.
    EXPECT_EQ(Boxes.Count, ++boxes);
    EXPECT_NE(Boxes.Last.find("\"word/document.xml\" is damaged"), std::string::npos) << Boxes.Last;
  }
}

TEST_F(DocxReaderTest, ADamagedPartIsLeftOutAndNamedWhileTheRestIsRead) {
  TDocxParts parts;
  parts.Body = "<w:p><w:pPr><w:pStyle w:val=\"Big\"/></w:pPr><w:r><w:t>kept</w:t></w:r>"
               "<w:r><w:drawing><wp:inline><a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"img\"/>"
               "</pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
  parts.DocumentRels = "<Relationship Id=\"img\" Target=\"media/image1.png\"/>";
  parts.Parts["word/media/image1.png"] = std::string(3000, 'p');
  parts.Overrides["word/styles.xml"] = StylesType;
  parts.Parts["word/styles.xml"] = WordPart("styles", "<w:style w:type=\"paragraph\" w:styleId=\"Big\"><w:name w:val=\"Big\"/>"
                                                      "<w:rPr><w:sz w:val=\"48\"/></w:rPr></w:style>");
  std::string package = DocxPackage(parts);
  // Only the checksums are changed. One damaged part is the styles, which the paragraph refers to,
  // and the other is a picture in the middle of the text, so both kinds of reference have to cope
  // with a part that is gone.
  SetMemberDWord(package, "word/styles.xml", 16, 0x12345678);
  SetMemberDWord(package, "word/media/image1.png", 16, 0x12345678);
  ASSERT_TRUE(LoadPackage(package)) << Boxes.Last;
  // The picture leaves no \x0A behind, and the text before it is untouched.
  EXPECT_EQ(Plain(), "kept\x02");
  // Both parts are named in a single message, so a package with many damaged parts does not show
  // one box after another.
  EXPECT_EQ(Boxes.Count, 1);
  EXPECT_NE(Boxes.Last.find("word/styles.xml"), std::string::npos) << Boxes.Last;
  EXPECT_NE(Boxes.Last.find("word/media/image1.png"), std::string::npos) << Boxes.Last;
}

TEST_F(DocxReaderTest, ThePartsOfAPackageShareOneElementBudget) {
  // Two parts, each within what one part could hold, are too many elements together.
  std::string many;
  // The elements are tiny and alike, so the parts compress well and only the count of elements,
  // 1,100,000 in each part and 2,200,000 together, can reach a limit.
  for (int32_t i = 0; i < 1'100'000; ++i) many += "<x a=\"\"/>";
  TDocxParts parts;
  parts.Body = "<w:p><w:r><w:t>text</w:t></w:r></w:p>";
  parts.Overrides["word/styles.xml"] = StylesType;
  parts.Overrides["word/numbering.xml"] = NumberingType;
  parts.Parts["word/styles.xml"] = WordPart("styles", many);
  parts.Parts["word/numbering.xml"] = WordPart("numbering", many);
  // Going over the budget refuses the whole package, although the main part is small and sound.
  // This differs from a damaged styles part, which is merely left out.
  EXPECT_FALSE(Load(parts));
  EXPECT_NE(Boxes.Last.find("more elements"), std::string::npos) << Boxes.Last;
}

TEST_F(DocxReaderTest, APictureReferredToAgainCountsAgainAgainstThePictureBudget) {
  TDocxParts pictures;
  pictures.DocumentRels = "<Relationship Id=\"img\" Target=\"media/big.png\"/>";
  pictures.Parts["word/media/big.png"] = std::string(300000, '\0');
  // Three paragraphs refer to the one member. With the size claimed below, 300 << 20 or
  // 314,572,800 bytes, the three uses come to 943,718,400 bytes; a reader that counted the member
  // once would see only a third of that.
  for (int32_t i = 0; i < 3; ++i)
    pictures.Body += "<w:p><w:r><w:pict><v:shape><v:imagedata r:id=\"img\"/></v:shape></w:pict></w:r></w:p>";
  std::string package = DocxPackage(pictures);
  // As large as the directory may claim without breaking the ratio deflate can reach.
  SetMemberDWord(package, "word/media/big.png", 24, 300u << 20);
  EXPECT_FALSE(LoadPackage(package));
  EXPECT_NE(Boxes.Last.find("pictures are larger"), std::string::npos) << Boxes.Last;
}

TEST_F(DocxReaderTest, APackageWithoutOverridesIsReadThroughTheUsualMemberName) {
  // The content types give only a default for the extension and never say which part is the main
  // one, and no relationships are written either. The reader then has to try word/document.xml by
  // its name.
  ASSERT_TRUE(LoadPackage(ZipArchive({{"[Content_Types].xml", "<Types><Default Extension=\"xml\" ContentType=\"x\"/></Types>", true},
                                      {"word/document.xml",
                                       WordPart("document", "<w:body><w:p><w:r><w:t>plain</w:t></w:r></w:p></w:body>"), true}})));
  EXPECT_EQ(Plain(), "plain\x02");
}

TEST_F(DocxReaderTest, HundredThousandNestedElementsLoadWithoutExhaustingTheStack) {
  std::string body = "<w:p><w:r><w:t>top</w:t></w:r></w:p>";
  // Every round opens two elements, so the inner paragraph lies 200,000 levels deep. Reading by
  // one recursive call per level could run out of stack.
  for (int32_t i = 0; i < 100000; ++i) body += "<w:sdt><w:sdtContent>";
  body += "<w:p><w:r><w:t>deep</w:t></w:r></w:p>";
  for (int32_t i = 0; i < 100000; ++i) body += "</w:sdtContent></w:sdt>";
  ASSERT_TRUE(LoadBody(body));
  // The paragraph at the bottom is dropped, but the load counts as a success and the text before
  // the nesting is kept.
  EXPECT_EQ(Plain(), "top\x02");
}

// Content the program does not show is named once when the file opens, before it can be saved
// over; pictures and the text of text boxes are shown, and a document loaded from memory is
// no file to lose it from.
TEST_F(DocxReaderTest, ContentThatIsNotShownIsNamedWhenTheFileOpens) {
  const std::string chart =
      "<w:drawing><wp:inline><wp:extent cx=\"5486400\" cy=\"3200400\"/><a:graphic><a:graphicData "
      "uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart r:id=\"rId9\"/></a:graphicData>"
      "</a:graphic></wp:inline></w:drawing>";
  // A shape without text is what gets named, while one with a text box is not, because its text is
  // read into the document. The cases combine these pieces and compare the message in full, with
  // its counts and its singular and plural forms.
  const std::string block = "<wps:wsp><wps:spPr><a:prstGeom prst=\"rect\"/></wps:spPr></wps:wsp>";
  const std::string textBox = "<wps:wsp><wps:txbx><w:txbxContent>" + Para("inside") + "</w:txbxContent></wps:txbx></wps:wsp>";
  // Within a drawing group a picture is not shown, so it is counted there as a drawing shape: the
  // block and the picture of the group case make "2 drawing shapes".
  const std::string picture = "<pic:pic><pic:blipFill><a:blip r:embed=\"none\"/></pic:blipFill></pic:pic>";
  const auto drawing = [](const std::string& data) {
    return "<w:drawing><wp:anchor><a:graphic><a:graphicData>" + data + "</a:graphicData></a:graphic></wp:anchor></w:drawing>";
  };
  const std::string saving = "\nSaving over this file would lose what is not shown. Save under another name to keep the original.";
  const struct {
    const char* name;
    std::string runs;
    std::string said;  // after the document's name; empty: no box
  } cases[] = {
      {"a chart", chart, " holds content that Tessarin does not show:\n1 chart." + saving},
      {"two charts and a block", chart + chart + drawing(block),
       " holds content that Tessarin does not show:\n2 charts.\n1 drawing shape." + saving},
      {"a group: its block and its picture, not its text box", drawing("<wpg:wgp>" + block + textBox + picture + "</wpg:wgp>"),
       " holds content that Tessarin does not show:\n2 drawing shapes." + saving},
      {"a VML oval and a VML text box", "<w:pict><v:group><v:oval/><v:rect>" + TextBoxOf(Para("box")) + "</v:rect></v:group></w:pict>",
       " holds content that Tessarin does not show:\n1 drawing shape." + saving},
      {"a text box read from the fallback, its drawing's block too",
       "<mc:AlternateContent><mc:Choice Requires=\"wpg\">" + drawing("<wpg:wgp>" + block + textBox + "</wpg:wgp>") +
           "</mc:Choice><mc:Fallback><w:pict><v:group><v:rect/><v:rect>" + TextBoxOf(Para("inside")) +
           "</v:rect></v:group></w:pict></mc:Fallback></mc:AlternateContent>",
       " holds content that Tessarin does not show:\n1 drawing shape." + saving},
      {"text boxes alone", drawing(textBox) + DrawnTextBox("drawn"), ""},
  };
  const std::filesystem::path file = Scratch.Path() / "report.docx";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string package = DocxPackage({"<w:p><w:r><w:t>a</w:t></w:r><w:r>" + c.runs + "</w:r></w:p>", "", {}, {}});
    WriteText(file, package);
    // The load goes through LoadDocument with a file name, because the message is given only for a
    // document opened from a file. Every case writes over the same file.
    Doc = std::make_unique<TDoc>(true);
    TDocOpeningOptions options;
    options.FileName = file;
    options.Format = int32_t(TDocFormat::Docx);
    const int32_t before = Boxes.Count;
    ASSERT_TRUE(LoadDocument(*Doc, options)) << Boxes.Last;
    if (c.said.empty()) {
      EXPECT_EQ(Boxes.Count, before) << Boxes.Last;
    } else {
      EXPECT_EQ(Boxes.Count, before + 1);
      // The whole text is compared and not just searched, so an additional line, such as the same
      // shape counted once in the drawing and again in its fallback, would fail the case.
      EXPECT_EQ(Boxes.Last, "Document \"" + file.string() + "\"" + c.said);
    }
    // What is read stays as it was: the text of the text boxes.
    EXPECT_EQ(Plain().find("inside") != std::string::npos, c.runs.find("inside") != std::string::npos) << Plain();
    // The same bytes are loaded once more from memory, and the count is taken again first, so that
    // the box of the file load is not mistaken for one of this load.
    const int32_t boxes = Boxes.Count;
    ASSERT_TRUE(LoadPackage(package));
    EXPECT_EQ(Boxes.Count, boxes) << "loaded from memory: " << Boxes.Last;
  }
}

}  // namespace
}  // namespace tessarin::test
