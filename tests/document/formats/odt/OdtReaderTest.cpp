// The ODT reader on packages made in memory: the value syntax, styles and their resolution,
// lists, page layout and sections, the body's text, notes, fields and links, and damaged input.
#include <gtest/gtest.h>

#include <string>

#include "document/formats/WesternText.h"
#include "document/formats/odt/OdtTestSupport.h"
#include "document/model/ContentTags.h"
#include "document/model/TAutoList.h"
#include "document/model/TDocView.h"
#include "document/model/TField.h"
#include "document/model/TSection.h"
#include "foundation/LangTags.h"
#include "foundation/ScratchFolders.h"
#include "foundation/TMemory.h"
#include "foundation/TStyleList.h"
#include "foundation/TTabManager.h"

namespace tessarin::test {
namespace {

// Builds small ODT packages out of XML strings, loads them into a TDoc and compares the
// paragraphs, formats, fields, sections and messages that result. A test fills the members of a
// TOdtParts it cares about, OdtPackage packs them, and Load or LoadOdtInto reads them; MainText,
// MainPar and CharValueAt then look into the document. The fixture brackets each test with the
// start and end of ODT loading, which gets the font system and the message recorder Boxes. Boxes
// keeps counting through a test, so checks on messages compare with a count taken just before the
// load. The tests of value parsing and of the Western text path need no package and run without
// the fixture.
class OdtReaderTest : public TFakeFoldersTest {
protected:
  void SetUp() override {
    TFakeFoldersTest::SetUp();
    // Runs after the base set-up and hands over two fields of the fixture, which stay alive until
    // after TearDown, so a load in the test body can use both.
    BeginOdtLoading(FFonts, &Boxes);
  }
  void TearDown() override {
    // The reverse of SetUp: loading ends while what the base fixture prepared is still in place.
    EndOdtLoading();
    TFakeFoldersTest::TearDown();
  }

  // Loads the package; fails the test when it does not load.
  std::unique_ptr<TDoc> Load(const TOdtParts& parts) {
    auto doc = std::make_unique<TDoc>(true);
    // An ASSERT needs a function returning void, so a failed load is recorded with the last
    // message and the document comes back all the same. The calling test goes on with it, and
    // later failures in that test may only follow from this one.
    EXPECT_TRUE(LoadOdtInto(*doc, OdtPackage(parts))) << Boxes.Last;
    return doc;
  }

  TFixtureFontSystem FFonts;
  TDocxBoxes Boxes;
};

// The character value in force at the first character of text in the paragraph.
int32_t CharValueAt(const TPar& par, std::string_view text, int32_t kind) {
  // Plain holds one byte for each character, while Content holds the same characters with tags
  // among them. The text is looked up in Plain, and the walk over Content then counts characters
  // until it reaches that position, applying the value tags it passes.
  const std::string plain(reinterpret_cast<const char*>(par.Plain().Data()), size_t(par.Length()));
  // Takes the first match, so the text asked for must not occur earlier in the paragraph. In
  // "bolddoubleblueplain" the searches for "double", "blue" and "plain" give positions 4, 10 and
  // 14.
  const size_t target = plain.find(text);
  // A value that none of the expectations use, so text that is absent fails the comparison instead
  // of passing as a default.
  if (target == std::string::npos) return -999;
  // Starts from the defaults: a property without a tag before the target reads as its default
  // value.
  TCharFormat values = DefCharFormat();
  const uint8_t* d = par.Content().Data();
  const int32_t n = par.Content().Count();
  size_t position = 0;
  for (int32_t i = 0; i < n;) {
    // A zero byte starts a tag of TagSize bytes. The bound keeps a tag cut off by the end of the
    // content from being read past it; such a byte then counts as an ordinary character.
    if (d[i] == 0 && i + TagSize <= n) {
      const uint8_t tagKind = TagKind(d + i);
      // A value tag changes the running format and takes no position in Plain.
      if (tagKind < CharValue::Count) values[tagKind] = TagValue(d + i);
      else if (IsCharKind(tagKind)) {
        // Some tags stand for a character, such as a note mark, and take one position in Plain
        // like a letter. Tags of other kinds are skipped without counting, otherwise the position
        // would run ahead of Plain.
        if (position == target) return values[kind];
        ++position;
      }
      i += TagSize;
      continue;
    }
    if (position == target) return values[kind];
    ++position;
    ++i;
  }
  // Reached when Content ends before the counted position does, that is, when the two streams
  // disagree.
  return -999;
}

// The index counts from the first paragraph of the main story, while Par counts through the
// document, where notes, headers and footers have paragraphs too.
const TPar& MainPar(const TDoc& doc, int32_t index) { return doc.Par(doc.StoryFirstPar(Story::Main) + index); }

TEST(OdtValuesTest, LengthsColoursAndNumberFormats) {
  // Results are twips, 1440 to the inch: 10mm is 566.9 and rounds to 567, 0.5cm is 283.5 and gives
  // 283, and 20px gives 300, so a pixel counts 15. A number without a unit is taken as twips. Too
  // large a length is held at 633600, which is 440 inches. In "1e9in" the number ends before the
  // e, and what follows is no unit, so 1 remains. Text without a number gives 0.
  const struct {
    const char* Text;
    int32_t Twips;
  } lengths[] = {{"2.54cm", 1440}, {"1in", 1440}, {"72pt", 1440}, {"10mm", 567}, {"1pc", 240}, {"20px", 300},
                 {"10", 10},       {"0.5cm", 283}, {"-0.5cm", -283}, {"abc", 0},  {"", 0},       {"99999in", 633600}, {"1e9in", 1}};
  for (const auto& c : lengths) EXPECT_EQ(ParseOdtLength(c.Text), c.Twips) << c.Text;
  // The red part goes into the lowest byte and blue into the highest, so FF,80,00 turns into
  // 0x0080FF.
  EXPECT_EQ(ParseOdtColor("#FF8000"), 0x0080FF);
  EXPECT_EQ(ParseOdtColor("transparent"), AutoColor);
  // Five digits are no colour; the value reads like "transparent" and not as a colour with a digit
  // missing.
  EXPECT_EQ(ParseOdtColor("#12345"), AutoColor);
  // An empty format and "1" both give 0, so this kind alone does not tell "no number" from plain
  // digits. The list levels use another numbering: there "A" is 3 and an empty format 255.
  const struct {
    const char* Format;
    int32_t Kind;
  } kinds[] = {{"a", 1}, {"A", 2}, {"i", 3}, {"I", 4}, {"1", 0}, {"", 0}};
  for (const auto& c : kinds) EXPECT_EQ(OdtNumberKind(c.Format), c.Kind) << c.Format;
}

TEST_F(OdtReaderTest, PercentageSizesResolveThroughTheirBases) {
  TOdtParts parts;
  // Sizes are kept in half points. Big is 12pt, or 24, and Bigger is 150% of its parent, 36. Half
  // has no parent, so its 50% is taken of the default style's 10pt and gives 10; HalfMore makes
  // 150% of that, 15. Were the percentages multiplied against the wrong base, HalfMore would come
  // out as 30.
  parts.Styles =
      "<style:default-style style:family=\"paragraph\"><style:text-properties fo:font-size=\"10pt\"/></style:default-style>"
      "<style:style style:name=\"Big\" style:family=\"paragraph\"><style:text-properties fo:font-size=\"12pt\"/></style:style>"
      "<style:style style:name=\"Bigger\" style:family=\"paragraph\" style:parent-style-name=\"Big\">"
      "<style:text-properties fo:font-size=\"150%\"/></style:style>"
      "<style:style style:name=\"Half\" style:family=\"paragraph\"><style:text-properties fo:font-size=\"50%\"/></style:style>"
      "<style:style style:name=\"HalfMore\" style:family=\"paragraph\" style:parent-style-name=\"Half\">"
      "<style:text-properties fo:font-size=\"150%\"/></style:style>";
  parts.Body = "<text:p text:style-name=\"Big\">a</text:p><text:p text:style-name=\"Bigger\">b</text:p>"
               "<text:p text:style-name=\"HalfMore\">c</text:p>";
  const auto doc = Load(parts);
  EXPECT_EQ(CharValueAt(MainPar(*doc, 0), "a", CharValue::Size), 24);
  EXPECT_EQ(CharValueAt(MainPar(*doc, 1), "b", CharValue::Size), 36);
  EXPECT_EQ(CharValueAt(MainPar(*doc, 2), "c", CharValue::Size), 15);
  const int32_t bigger = doc->Styles().IndexOfName("Bigger");
  // Index 0 is the style "Normal", so a name that was found must lie above it. The assertion also
  // guards the lookup on the next line.
  ASSERT_GT(bigger, 0);
  // The style itself holds the resolved size and not the percentage.
  EXPECT_EQ(doc->Styles().Style(bigger).CharFormat[CharValue::Size], 36);
  EXPECT_EQ(MainPar(*doc, 1).Format()[ParValue::Style], bigger);
}

TEST_F(OdtReaderTest, ParagraphAndCharacterPropertiesAreMapped) {
  TOdtParts parts;
  // P1 and P2 cover the two ways to give a line height, a percentage and a length. T1 to T3 each
  // set a different mix of underline and language, so a value carried over from one span into the
  // next would show.
  parts.AutomaticStyles =
      "<style:style style:name=\"P1\" style:family=\"paragraph\"><style:paragraph-properties fo:line-height=\"150%\" "
      "fo:margin-left=\"2.54cm\" fo:text-align=\"end\" fo:keep-with-next=\"always\" fo:break-before=\"page\"/></style:style>"
      "<style:style style:name=\"P2\" style:family=\"paragraph\"><style:paragraph-properties fo:line-height=\"0.5cm\" "
      "fo:text-indent=\"-10mm\"/></style:style>"
      "<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties style:text-underline-style=\"solid\" "
      "style:text-underline-width=\"bold\" fo:language=\"en\" fo:country=\"GB\" fo:font-weight=\"bold\"/></style:style>"
      "<style:style style:name=\"T2\" style:family=\"text\"><style:text-properties style:text-underline-style=\"solid\" "
      "style:text-underline-type=\"double\" fo:language=\"zxx\" style:text-position=\"sub 58%\"/></style:style>"
      "<style:style style:name=\"T3\" style:family=\"text\"><style:text-properties fo:language=\"en\" "
      "fo:color=\"#0000FF\"/></style:style>";
  parts.Body = "<text:p text:style-name=\"P1\">one</text:p><text:p text:style-name=\"P2\">"
               "<text:span text:style-name=\"T1\">bold</text:span><text:span text:style-name=\"T2\">double</text:span>"
               "<text:span text:style-name=\"T3\">blue</text:span>plain</text:p>";
  const auto doc = Load(parts);
  const TParFormat& first = MainPar(*doc, 0).Format();
  // A percentage is stored against 240 for a single line with the multiple flag set: 150% is 360.
  EXPECT_EQ(first[ParValue::LineSpacing], 360);
  EXPECT_EQ(first[ParValue::LineSpacingMultiple], 1);
  EXPECT_EQ(first[ParValue::LeftIndent], 1440);
  EXPECT_EQ(first[ParValue::Alignment], 2);
  EXPECT_EQ(first[ParValue::KeepWithNext], 1);
  EXPECT_EQ(first[ParValue::PageBreakBefore], 1);
  const TPar& second = MainPar(*doc, 1);
  // A fixed line height is stored as a negative number: 0.5cm is 283 twips, hence -283. The sign
  // keeps it apart from the positive values used for percentages.
  EXPECT_EQ(second.Format()[ParValue::LineSpacing], -283);
  EXPECT_EQ(second.Format()[ParValue::FirstIndent], -567);
  // Style, width and type of the underline combine into one value: solid with bold width is 6,
  // solid with type double is 3.
  EXPECT_EQ(CharValueAt(second, "bold", CharValue::Underline), 6);
  EXPECT_EQ(CharValueAt(second, "bold", CharValue::Bold), 1);
  // Language and country come as two attributes and are joined into one tag before the lookup.
  EXPECT_EQ(CharValueAt(second, "bold", CharValue::Language), LangTagToLangId("en-GB"));
  EXPECT_EQ(CharValueAt(second, "double", CharValue::Underline), 3);
  // "zxx" is the standard code for text without linguistic content, and it maps to the language
  // that is not proofed.
  EXPECT_EQ(CharValueAt(second, "double", CharValue::Language), NotProofedLanguage);
  // Of "sub 58%" the position is checked here: 2 is lowered text, while the raised note marks in a
  // later test have 1.
  EXPECT_EQ(CharValueAt(second, "double", CharValue::Script), 2);
  EXPECT_EQ(CharValueAt(second, "blue", CharValue::FontColor), 0xFF0000);
  // T3 names a language without a country, and the text keeps the default language.
  EXPECT_EQ(CharValueAt(second, "blue", CharValue::Language), DefCharFormat()[CharValue::Language]);
  // Text after the last span falls back to the paragraph's values; bold from T1 and the lowered
  // position from T2 must both have ended.
  EXPECT_EQ(CharValueAt(second, "plain", CharValue::Bold), 0);
  EXPECT_EQ(CharValueAt(second, "plain", CharValue::Script), 0);
}

TEST_F(OdtReaderTest, TabStopsMoveWithTheIndentUnlessTheSettingsSayNo) {
  const std::string style =
      "<style:style style:name=\"Tabs\" style:family=\"paragraph\"><style:paragraph-properties fo:margin-left=\"1in\">"
      "<style:tab-stops><style:tab-stop style:position=\"0cm\"/><style:tab-stop style:position=\"1in\" "
      "style:type=\"right\" style:leader-text=\".\"/></style:tab-stops></style:paragraph-properties></style:style>";
  // The first pass leaves the settings out, so it covers the default, in which stops are measured
  // from the indent.
  for (const bool relative : {true, false}) {
    TOdtParts parts;
    parts.Styles = style;
    parts.Body = "<text:p text:style-name=\"Tabs\">x</text:p>";
    if (!relative)
      parts.Settings = "<office:document-settings><office:settings><config:config-item-set config:name=\""
                       "ooo:configuration-settings\"><config:config-item config:name=\"TabsRelativeToIndent\">false"
                       "</config:config-item></config:config-item-set></office:settings></office:document-settings>";
    const auto doc = Load(parts);
    const int32_t table = MainPar(*doc, 0).Format()[ParValue::TabTable];
    // The paragraph holds an index into the tables of TabManager. A negative one would make the
    // lookup below meaningless, so the test stops here.
    ASSERT_GE(table, 0);
    const TTabTable& tabs = TabManager().Table(table);
    ASSERT_EQ(tabs.Count(), 1) << "the stop at 0 is not added";
    const TTabStopInfo stop = UnpackTabStop(tabs.Tab(0));
    // The stop stands at 1in and the paragraph is indented by 1in: measured from the indent that
    // is 1440 + 1440 = 2880, measured from the margin 1440.
    EXPECT_EQ(stop.Position, relative ? 2880 : 1440);
    EXPECT_EQ(stop.Kind, 2);
    EXPECT_EQ(stop.Leader, 1);
  }
}

TEST_F(OdtReaderTest, TheZoomComesFromTheViewSettings) {
  TOdtParts parts;
  parts.Body = "<text:p>x</text:p>";
  // The zoom lies several levels down, in the first entry of the map "Views". A type is given
  // without a percentage, so the zoom factor is expected to read 100.
  parts.Settings = "<office:document-settings><office:settings><config:config-item-set config:name=\"ooo:view-settings\">"
                   "<config:config-item-map-indexed config:name=\"Views\"><config:config-item-map-entry>"
                   "<config:config-item config:name=\"ZoomType\">2</config:config-item>"
                   "</config:config-item-map-entry></config:config-item-map-indexed></config:config-item-set>"
                   "</office:settings></office:document-settings>";
  const auto doc = Load(parts);
  EXPECT_EQ(doc->View().ZoomState().Mode, ZoomModes::WholePage);
  EXPECT_EQ(doc->View().ZoomState().Zoom, 100);
}

TEST_F(OdtReaderTest, TextBlanksSpacesTabsAndBreaks) {
  // MainText ends each paragraph with | and writes ~ for a tab, for special characters and for
  // letters the code page lacks. In the first case counts of 0 and 70000 give no space at all, a
  // missing count gives one, and 3 gives three. Runs of blanks, tabs and line ends shrink to one
  // space; at the start of a paragraph they vanish, at its end one stays. Text of a box follows
  // the paragraph it hangs on, and cells read as paragraphs. An unknown element loses its text, a
  // known field keeps it.
  const struct {
    const char* Body;
    const char* Text;
  } cases[] = {
      {"<text:p>a<text:s text:c=\"0\"/>b<text:s text:c=\"70000\"/>c<text:s/>d<text:s text:c=\"3\"/>e</text:p>", "abc d   e|"},
      {"<text:p>  two\n  lines   of\ttext </text:p>", "two lines of text |"},
      {"<text:p>a<text:tab/>b</text:p>", "a~b|"},
      {"<text:p>caf\xC3\xA9 \xE2\x82\xAC \xE2\x98\x83</text:p>", "caf\xE9 \x80 ~|"},
      // Accented words with the blanks between them, a no-break space and an optional hyphen
      // inside words, and a Cyrillic word taking its own page's bytes.
      {"<text:p>d\xC3\xA9j\xC3\xA0  vu\xC2\xA0ici co\xC2\xADop \xD0\x96\xD0\xB0r</text:p>", "d\xE9j\xE0 vu~ici co~op \xC6\xE0r|"},
      {"<text:p>\xC3\xA9t\xC3\xA9 \n\t \xC3\xA9t\xC3\xA9 </text:p>", "\xE9t\xE9 \xE9t\xE9 |"},
      {"<text:p>a<text:tab/>b\xC3\xA9 <text:span> c</text:span></text:p>", "a~b\xE9 c|"},
      // Western text whose blanks collapse: two together, and one after the span's last.
      {"<text:p>caf\xC3\xA9  cr\xC3\xA8me <text:span> br\xC3\xBBl\xC3\xA9" "e</text:span></text:p>",
       "caf\xE9 cr\xE8me br\xFBl\xE9" "e|"},
      {"<text:p>x<draw:frame><draw:text-box><text:p>boxed</text:p></draw:text-box></draw:frame>y</text:p>", "xy|boxed|"},
      {"<table:table><table:table-row><table:table-cell><text:p>one</text:p></table:table-cell><table:table-cell>"
       "<text:p>two</text:p></table:table-cell></table:table-row></table:table>",
       "one|two|"},
      {"<text:p>a<text:unknown-element>hidden</text:unknown-element><text:sender-city>Town</text:sender-city></text:p>",
       "aTown|"},
  };
  // Each case gets a fresh document, so blank handling cannot carry over from the case before.
  // Within a paragraph it does carry over: in "a~b\xE9 c" the blank before the span swallows the
  // one the span starts with.
  for (const auto& c : cases) {
    TOdtParts parts;
    parts.Body = c.Body;
    const auto doc = Load(parts);
    EXPECT_EQ(MainText(*doc), c.Text) << c.Body;
  }
}

TEST_F(OdtReaderTest, AJustifiedLineBreakGainsOneTabBeforeTheFirstBreakOnly) {
  TOdtParts parts;
  parts.AutomaticStyles = "<style:style style:name=\"J\" style:family=\"paragraph\"><style:paragraph-properties "
                          "fo:text-align=\"justify\"/></style:style>";
  parts.Body = "<text:p text:style-name=\"J\">a<text:line-break/>b<text:line-break/>c</text:p>";
  const auto doc = Load(parts);
  const TPar& par = MainPar(*doc, 0);
  // The raw bytes are compared because MainText writes a tab as ~ and would not show which control
  // character stands there.
  const std::string plain(reinterpret_cast<const char*>(par.Plain().Data()), size_t(par.Length()));
  // Byte 9 is the added tab, 7 a line break and 2 the end of the paragraph. The literal is split
  // because a hex escape takes in following hex digits: "\x07b" would be read as one character
  // 0x7B.
  EXPECT_EQ(plain, std::string("a\x09\x07") + "b\x07" + "c\x02");
}

TEST_F(OdtReaderTest, ListsTakeTheirLevelsAndContinue) {
  TOdtParts parts;
  // The levels are given in the order 3, 1, 2, so they must be placed by their number and not by
  // their order. Level 1 has an empty format, and level 3 shows three levels, the first of them
  // included.
  parts.AutomaticStyles =
      "<text:list-style style:name=\"N\"><text:list-level-style-number text:level=\"3\" style:num-format=\"1\" "
      "text:display-levels=\"3\" style:num-suffix=\".\"/><text:list-level-style-number text:level=\"1\" "
      "style:num-format=\"\"/><text:list-level-style-number text:level=\"2\" style:num-format=\"A\"><style:list-level-"
      "properties text:list-level-position-and-space-mode=\"label-alignment\"><style:list-level-label-alignment "
      "fo:margin-left=\"1in\" fo:text-indent=\"-0.5in\"/></style:list-level-properties></text:list-level-style-number>"
      "</text:list-style>";
  // The inner list names no style and takes that of the list around it. The third list continues
  // the first by its id, and the last one refers to an id that does not exist.
  parts.Body =
      "<text:list text:style-name=\"N\" xml:id=\"L1\"><text:list-item><text:p>first</text:p><text:list><text:list-item>"
      "<text:p>second</text:p><text:p>again</text:p></text:list-item></text:list></text:list-item></text:list>"
      "<text:p>between</text:p>"
      "<text:list text:continue-list=\"L1\"><text:list-item><text:p>continued</text:p></text:list-item></text:list>"
      "<text:list text:continue-list=\"nothing\"><text:list-item><text:p>unnumbered</text:p></text:list-item></text:list>";
  const auto doc = Load(parts);
  // The continuing list shares the first one's definition, and the unknown reference creates none.
  ASSERT_EQ(doc->ListCount(), 1);
  const TAutoList& list = doc->List(0);
  // The characters 0, 1 and 2 are placeholders for the numbers of levels 1 to 3. The length is
  // given because the first character is zero and the string would otherwise end there.
  EXPECT_EQ(list.Levels[2].LevelText, std::u16string(u"\x00.\x01.\x02.", 6));
  EXPECT_EQ(list.Levels[2].NumberKind, 0);
  // 255 marks a level without a number; its text is empty too. This does not remove its
  // placeholder from the text of level 3.
  EXPECT_EQ(list.Levels[0].NumberKind, 255);
  EXPECT_TRUE(list.Levels[0].LevelText.empty());
  EXPECT_EQ(list.Levels[1].NumberKind, 3);
  EXPECT_EQ(MainText(*doc), "first|second|again|between|continued|unnumbered|");
  const auto listOf = [&](int32_t index) { return doc->ListOfPar(MainPar(*doc, index)); };
  // The pointer comparison proves that the paragraph uses this very list and not an equal copy.
  EXPECT_EQ(listOf(0), &list);
  EXPECT_EQ(listOf(1), &list);
  // Levels count from 0, so the nested item is at level 1.
  EXPECT_EQ(MainPar(*doc, 1).Format()[ParValue::ListLevel], 1);
  EXPECT_EQ(listOf(2), nullptr) << "a second paragraph of an item is not numbered";
  EXPECT_EQ(MainPar(*doc, 2).Format()[ParValue::LeftIndent], 1440) << "but indented like the level";
  EXPECT_EQ(listOf(3), nullptr);
  EXPECT_EQ(listOf(4), &list);
  // A reference to a missing list leaves the paragraph as plain text: the words stay, the number
  // does not.
  EXPECT_EQ(listOf(5), nullptr);
}

TEST_F(OdtReaderTest, NotesHyperlinksBookmarksAndFields) {
  TOdtParts parts;
  parts.AutomaticStyles = "<number:date-style style:name=\"D\"><number:year/><number:text>-</number:text>"
                          "<number:month number:style=\"long\"/></number:date-style>";
  // Three kinds of citation are covered: one without a label, which is numbered automatically, one
  // with its own label, and one whose label is empty and whose note has no body. The bookmark
  // starts in the second paragraph and ends in the third.
  parts.Body =
      "<text:p>a<text:note text:note-class=\"footnote\"><text:note-citation>1</text:note-citation><text:note-body>"
      "<text:p>auto</text:p></text:note-body></text:note>b<text:note text:note-class=\"endnote\"><text:note-citation "
      "text:label=\"*\">*</text:note-citation><text:note-body><text:p>star</text:p></text:note-body></text:note>"
      "c<text:note text:note-class=\"footnote\"><text:note-citation text:label=\"\"/><text:note-body/></text:note></text:p>"
      "<text:p><text:a xlink:href=\"http://example.org/x#frag\"/> <text:date style:data-style-name=\"D\">2024-03</text:date>"
      " <text:page-number style:num-format=\"I\">IV</text:page-number><text:bookmark-start text:name=\"b\"/>in</text:p>"
      "<text:p><text:bookmark-end text:name=\"b\"/>out</text:p>";
  const auto doc = Load(parts);
  // The automatic mark is a special character and shows as ~, the label * is ordinary text, and
  // the empty label is replaced by a question mark, so the note still has something visible to
  // hang on.
  EXPECT_EQ(MainText(*doc), "a~b*c?| 2024-03 IVin|out|");
  // The footnote with the empty body still gets a paragraph of its own, which makes two.
  EXPECT_EQ(doc->StoryCount(Story::Footnotes), 2);
  EXPECT_EQ(doc->StoryCount(Story::Endnotes), 1);
  int32_t references = 0;
  int32_t automatic = 0;
  std::vector<std::string> instructions;
  // Points into the document's own fields, so it may be used only while doc is alive.
  const TField* bookmark = nullptr;
  for (int32_t i = 0; i < doc->FieldCount(); ++i) {
    const TField& field = doc->Field(i);
    if (field.Class == FieldClass::NoteReference) {
      ++references;
      // Adds 1 where the flag is set. Only the citation without a label has it; the notes with
      // labels count as references alone.
      automatic += (field.Flags & FieldFlags::AutoNumbered) != 0;
    }
    if (field.Class == FieldClass::Field) instructions.push_back(WideToUtf8(field.Instruction));
    if (field.Class == FieldClass::Bookmark) bookmark = &field;
  }
  EXPECT_EQ(references, 3);
  EXPECT_EQ(automatic, 1);
  // The link, the date and the page number, in the order of the text. The assertion guards the
  // indexing that follows.
  ASSERT_EQ(instructions.size(), 3u);
  // Address and fragment are looked for separately, so the way the instruction joins them is left
  // open.
  EXPECT_NE(instructions[0].find("http://example.org/x"), std::string::npos) << instructions[0];
  EXPECT_NE(instructions[0].find("frag"), std::string::npos) << instructions[0];
  // The parts of the date style turn into a picture: the year becomes yyyy, the literal text stays
  // as it is and the long month becomes MM.
  EXPECT_EQ(instructions[1], "DATE \\@ \"yyyy-MM\"");
  EXPECT_EQ(instructions[2], "PAGE \\* ROMAN");
  ASSERT_NE(bookmark, nullptr);
  EXPECT_EQ(WideToUtf8(bookmark->Instruction), "b");
}

TEST_F(OdtReaderTest, LinkAddressesAndTargetsKeepCharactersBeyondTheCodePage) {
  TOdtParts parts;
  // The first link goes to an outside address, the second starts with # and points into the
  // document. Both hold Cyrillic letters, which a passage through the Western code page would
  // lose.
  parts.Body = "<text:p><text:a xlink:href=\"https://ru.example.org/\u041C\u043E\u0441\u043A\u0432\u0430\">city</text:a>"
               "<text:a xlink:href=\"#\u0413\u043B\u0430\u0432\u0430\">chapter</text:a></text:p>";
  const auto doc = Load(parts);
  std::vector<std::u16string> links;
  // Type 88 is the type of the fields that hold a HYPERLINK instruction.
  for (int32_t i = 0; i < doc->FieldCount(); ++i)
    if (doc->Field(i).Type == 88) links.push_back(doc->Field(i).Instruction);
  // The target inside the document loses its # and is written behind the \l switch.
  EXPECT_EQ(links, (std::vector<std::u16string>{u"HYPERLINK \"https://ru.example.org/\u041C\u043E\u0441\u043A\u0432\u0430\"",
                                                u"HYPERLINK \\l \"\u0413\u043B\u0430\u0432\u0430\""}));
}

// A link to a heading by its text ("...|outline") gets a bookmark on the heading, unless the
// document has a bookmark of that name, whatever characters the name holds.
TEST_F(OdtReaderTest, LinksToHeadingsByTheirTextFindTheirHeadingsOrTheirBookmark) {
  // Without a bookmark in the text the reader has to make one; with one of the same name it must
  // use that and add none. Each way is tried with letters outside ASCII, since the names have to
  // match after conversion.
  const struct {
    std::u16string Heading;
    bool Bookmarked;
  } cases[] = {{u"Intro", false}, {u"\u0413\u043B\u0430\u0432\u0430", false}, {u"\u0413\u043B\u0430\u0432\u0430", true},
               {u"Caf\u00E9", true}};
  for (const auto& c : cases) {
    TOdtParts parts;
    const std::string text = WideToUtf8(c.Heading);
    const std::string target = text + "|outline";
    // The bookmark is placed inside the heading and carries the full target, the ending "|outline"
    // included.
    parts.Body = "<text:p><text:a xlink:href=\"#" + target + "\">to the heading</text:a></text:p><text:h text:outline-level=\"1\">" +
                 (c.Bookmarked ? "<text:bookmark text:name=\"" + target + "\"/>" : std::string()) + text + "</text:h>";
    const auto doc = Load(parts);
    std::vector<std::u16string> links;
    std::vector<std::u16string> bookmarks;
    for (int32_t i = 0; i < doc->FieldCount(); ++i) {
      // The class is compared as well as the type, so that just the link field itself is collected
      // and bookmarks go into their own list.
      if (doc->Field(i).Type == 88 && doc->Field(i).Class == FieldClass::Field) links.push_back(doc->Field(i).Instruction);
      if (doc->Field(i).Class == FieldClass::Bookmark) bookmarks.push_back(doc->Field(i).Instruction);
    }
    // One bookmark in both cases: two would mean that the reader added its own beside the
    // document's. It is an assertion because bookmarks[0] is read below.
    ASSERT_EQ(bookmarks.size(), 1u) << text << " " << c.Bookmarked;
    if (c.Bookmarked) {
      EXPECT_EQ(bookmarks[0], c.Heading + u"|outline") << text;
    }
    // The name of a bookmark made by the reader is not prescribed; what counts is that the link
    // names the bookmark that is there.
    EXPECT_EQ(links, (std::vector<std::u16string>{u"HYPERLINK \\l \"" + bookmarks[0] + u"\""})) << text << " " << c.Bookmarked;
  }
}

TEST_F(OdtReaderTest, LinksShowAsLinksAndAutomaticCitationsAreRaised) {
  TOdtParts parts;
  // The neighbours a, b and c carry no formatting of their own, so they show whether the look of
  // the link and of the note mark ends where it should.
  parts.Body = "<text:p>a<text:a xlink:href=\"http://example.org/\">link</text:a>b<text:note text:note-class=\"footnote\">"
               "<text:note-citation>1</text:note-citation><text:note-body><text:p>note</text:p></text:note-body></text:note>"
               "c</text:p>"
               "<text:table-of-content><text:index-body><text:p><text:a xlink:href=\"#h1\">entry</text:a></text:p>"
               "</text:index-body></text:table-of-content>";
  const auto doc = Load(parts);
  const TPar& par = MainPar(*doc, 0);
  const TCharFormat& defaults = DefCharFormat();
  EXPECT_EQ(CharValueAt(par, "link", CharValue::Underline), 1);
  // 16711680 is 0xFF0000, which is blue, as red is held in the lowest byte.
  EXPECT_EQ(CharValueAt(par, "link", CharValue::FontColor), 16711680);
  EXPECT_EQ(CharValueAt(par, "b", CharValue::Underline), defaults[CharValue::Underline]);
  EXPECT_EQ(CharValueAt(par, "b", CharValue::FontColor), defaults[CharValue::FontColor]);
  // Character 0x11 stands in the plain text for an automatic note mark. CharValueAt finds it as
  // one position although Content holds a tag there.
  EXPECT_EQ(CharValueAt(par, "\x11", CharValue::Script), 1);
  EXPECT_EQ(CharValueAt(par, "c", CharValue::Script), defaults[CharValue::Script]);
  // The entries of a table of contents keep their own look.
  EXPECT_EQ(CharValueAt(MainPar(*doc, 1), "entry", CharValue::Underline), defaults[CharValue::Underline]);
  // The note's own mark is raised as well.
  const TPar& note = doc->Par(doc->StoryFirstPar(Story::Footnotes));
  EXPECT_EQ(CharValueAt(note, "\x11", CharValue::Script), 1);
  EXPECT_EQ(CharValueAt(note, "note", CharValue::Script), defaults[CharValue::Script]);
}

TEST_F(OdtReaderTest, AutomaticStylesOfTheStylesFileServeOnlyHeadersAndFooters) {
  TOdtParts parts;
  // Both members define a style P1: this one, centred, belongs to the body, the one in the styles
  // file is aligned to the end. A single table of names would let one replace the other.
  parts.AutomaticStyles = "<style:style style:name=\"P1\" style:family=\"paragraph\" style:master-page-name=\"M\">"
                          "<style:paragraph-properties fo:text-align=\"center\"/></style:style>";
  // The column gap says 0.5cm while the indents of the two columns add up to the space between
  // them as well. Their rounding differs, which the widths below make visible.
  parts.StylesFile =
      "<office:document-styles><office:automatic-styles><style:style style:name=\"P1\" style:family=\"paragraph\">"
      "<style:paragraph-properties fo:text-align=\"end\"/></style:style><style:page-layout style:name=\"L\">"
      "<style:page-layout-properties fo:page-width=\"8.5in\" fo:page-height=\"11in\" fo:margin-left=\"1in\" "
      "fo:margin-right=\"1in\" fo:margin-top=\"1in\" fo:margin-bottom=\"1in\" style:print-orientation=\"portrait\">"
      "<style:columns fo:column-count=\"2\" fo:column-gap=\"0.5cm\"><style:column style:rel-width=\"1*\" "
      "fo:end-indent=\"0.25cm\"/><style:column style:rel-width=\"1*\" fo:start-indent=\"0.25cm\"/></style:columns>"
      "</style:page-layout-properties></style:page-layout></office:automatic-styles><office:master-styles>"
      "<style:master-page style:name=\"M\" style:page-layout-name=\"L\"><style:header><text:p text:style-name=\"P1\">"
      "head</text:p></style:header><style:footer-left><text:p>left</text:p></style:footer-left></style:master-page>"
      "</office:master-styles></office:document-styles>";
  parts.Body = "<text:p text:style-name=\"P1\">body</text:p>";
  const auto doc = Load(parts);
  EXPECT_EQ(MainPar(*doc, 0).Format()[ParValue::Alignment], 1);
  // One paragraph from the header and one from the left footer.
  ASSERT_EQ(doc->StoryCount(Story::HeadersFooters), 2);
  const TPar& header = doc->Par(doc->StoryFirstPar(Story::HeadersFooters));
  EXPECT_EQ(header.Format()[ParValue::Alignment], 2);
  const TSection& section = doc->Section(0);
  EXPECT_EQ(section.PageParams.PageWidth, 12240);
  // A footer meant just for left pages makes the section tell odd from even pages. The ordinary
  // header then fills the odd slot and the left footer the even one.
  EXPECT_EQ(section.PageParams.DifferentOddEven, 1);
  EXPECT_NE(section.HeaderFooter[HeaderFooterSlot::OddHeader], nullptr);
  EXPECT_NE(section.HeaderFooter[HeaderFooterSlot::EvenFooter], nullptr);
  EXPECT_EQ(section.Format.ColumnCount, 2);
  // The space comes from the indents: 0.25cm rounds to 142 twips, and twice that is 284, whereas
  // the gap of 0.5cm would give 283.
  EXPECT_EQ(section.Format.Columns[0].Spacing, 284);
  // The page is 12240 wide, less two margins of 1440 leaves 9360; less the space of 284 and
  // halved, each column has 4538.
  EXPECT_EQ(section.Format.Columns[0].Width, 4538);
  EXPECT_EQ(section.Format.Columns[1].Width, 4538);
}

TEST_F(OdtReaderTest, MasterPagesAndSectionsStartSections) {
  TOdtParts parts;
  // Sections arise in two ways here: a paragraph style that names a master page, and a text
  // section with columns of its own.
  parts.AutomaticStyles =
      "<style:style style:name=\"Land\" style:family=\"paragraph\" style:master-page-name=\"W\"/>"
      "<style:style style:name=\"S\" style:family=\"section\"><style:section-properties><style:columns "
      "fo:column-count=\"3\"/></style:section-properties></style:style>";
  parts.StylesFile =
      "<office:document-styles><office:automatic-styles><style:page-layout style:name=\"L\"><style:page-layout-properties "
      "fo:page-width=\"11in\" fo:page-height=\"8.5in\" style:print-orientation=\"landscape\"/></style:page-layout>"
      "</office:automatic-styles><office:master-styles><style:master-page style:name=\"W\" style:page-layout-name=\"L\"/>"
      "</office:master-styles></office:document-styles>";
  parts.Body = "<text:p>one</text:p><text:section text:style-name=\"S\"><text:p>two</text:p></text:section>"
               "<text:p>three</text:p><text:p text:style-name=\"Land\">four</text:p>";
  const auto doc = Load(parts);
  EXPECT_EQ(MainText(*doc), "one|two|three|four|");
  // The text after the closed section needs a section again to get back to the former layout, so
  // "three" has its own, and the master page starts the fourth at "four".
  ASSERT_EQ(doc->SectionCount(), 4);
  EXPECT_EQ(doc->Section(1).Format.ColumnCount, 3);
  EXPECT_EQ(doc->Section(0).Format.SectionBreakKind, 0);
  EXPECT_EQ(doc->Section(3).PageParams.Orientation, 1);
  // 11 inches at 1440 twips are 15840.
  EXPECT_EQ(doc->Section(3).PageParams.PageWidth, 15840);
}

// A section whose page layout numbers its pages otherwise than the section before is marked as
// changing the format; one that keeps the format, or the first section, is not.
TEST_F(OdtReaderTest, ASectionMarksAChangeOfItsPageNumberFormat) {
  TOdtParts parts;
  // Three master pages with one layout each. B and C differ in name but number their pages alike,
  // which separates a change of page style from a change of format.
  parts.AutomaticStyles = "<style:style style:name=\"PA\" style:family=\"paragraph\" style:master-page-name=\"A\"/>"
                          "<style:style style:name=\"PB\" style:family=\"paragraph\" style:master-page-name=\"B\"/>"
                          "<style:style style:name=\"PC\" style:family=\"paragraph\" style:master-page-name=\"C\"/>";
  parts.StylesFile =
      "<office:document-styles><office:automatic-styles>"
      "<style:page-layout style:name=\"LA\"><style:page-layout-properties style:num-format=\"i\"/></style:page-layout>"
      "<style:page-layout style:name=\"LB\"><style:page-layout-properties style:num-format=\"1\"/></style:page-layout>"
      "<style:page-layout style:name=\"LC\"><style:page-layout-properties style:num-format=\"1\"/></style:page-layout>"
      "</office:automatic-styles><office:master-styles>"
      "<style:master-page style:name=\"A\" style:page-layout-name=\"LA\"/>"
      "<style:master-page style:name=\"B\" style:page-layout-name=\"LB\"/>"
      "<style:master-page style:name=\"C\" style:page-layout-name=\"LC\"/>"
      "</office:master-styles></office:document-styles>";
  parts.Body = "<text:p text:style-name=\"PA\">front</text:p><text:p text:style-name=\"PB\">body</text:p>"
               "<text:p text:style-name=\"PC\">more</text:p>";
  const auto doc = Load(parts);
  ASSERT_EQ(doc->SectionCount(), 3);
  // "i" is 3 and "1" is 0. Section 0 has no predecessor and is not marked though it uses "i";
  // section 1 goes from 3 to 0 and is marked; section 2 stays at 0 and is not.
  const int32_t formats[] = {3, 0, 0};
  const int32_t changes[] = {0, 1, 0};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(int32_t(doc->Section(i).PageNumberFormat), formats[i]) << "section " << i;
    EXPECT_EQ(int32_t(doc->Section(i).PageNumberFormatChanges), changes[i]) << "section " << i;
  }
}

TEST_F(OdtReaderTest, ChapterFieldsNameTheHeadingStyleMostHeadingsOfTheirLevelUse) {
  TOdtParts parts;
  // Both styles stand for outline level 1, so the level alone does not decide which one a chapter
  // field should name.
  parts.Styles = "<style:style style:name=\"Heading_20_1\" style:display-name=\"Heading 1\" style:family=\"paragraph\" "
                 "style:default-outline-level=\"1\"/><style:style style:name=\"Chapter_20_1\" style:display-name=\"Chapter "
                 "1\" style:family=\"paragraph\" style:default-outline-level=\"1\"/>";
  // Two headings use Chapter 1 and one uses Heading 1, although Heading 1 comes first in the
  // styles and is the last one before the field.
  parts.Body = "<text:h text:style-name=\"Chapter_20_1\">A</text:h><text:h text:style-name=\"Chapter_20_1\">B</text:h>"
               "<text:h text:style-name=\"Heading_20_1\">C</text:h><text:p><text:chapter text:outline-level=\"1\">B"
               "</text:chapter></text:p>";
  const auto doc = Load(parts);
  ASSERT_EQ(doc->FieldCount(), 1);
  // The instruction names the style by its display name, not by the internal name with _20_ in it.
  EXPECT_EQ(WideToUtf8(doc->Field(0).Instruction), "STYLEREF \"Chapter 1\"");
}

// Style names are held in the program's code page: the rebuilt instruction must carry the
// heading's letters, or the field no longer finds its style.
TEST_F(OdtReaderTest, AChapterFieldKeepsTheAccentsOfItsHeadingStyle) {
  TOdtParts parts;
  // The display name is UTF-8 and its literal is split before the e, which would otherwise be
  // taken into the hex escape before it.
  parts.Styles = "<style:style style:name=\"Heading_20_1\" style:display-name=\"Heading 1\" style:family=\"paragraph\" "
                 "style:default-outline-level=\"1\"/><style:style style:name=\"U_1\" style:display-name=\"Gr\xC3\xBC\xC3\x9F" "e 1\" style:family=\"paragraph\" "
                 "style:default-outline-level=\"1\"/>";
  parts.Body = "<text:h text:style-name=\"U_1\">A</text:h><text:p><text:chapter text:outline-level=\"1\">A"
               "</text:chapter></text:p>";
  const auto doc = Load(parts);
  ASSERT_EQ(doc->FieldCount(), 1);
  // The instruction is wide text, so it is turned back into UTF-8 to be compared with the bytes of
  // the style name.
  EXPECT_EQ(WideToUtf8(doc->Field(0).Instruction), "STYLEREF \"Gr\xC3\xBC\xC3\x9F" "e 1\"");
}

// Headings of an outline level that shows no number still belong to the outline list and take
// its indents.
TEST_F(OdtReaderTest, OutlineLevelsWithoutNumbersStillGiveTheirHeadingsTheListAndIndents) {
  TOdtParts parts;
  // Makes the definition of one outline level. The left margin is as many inches as the level's
  // number, so the two levels do not share their indents.
  const auto level = [](int n, const std::string& format) {
    return "<text:outline-level-style text:level=\"" + std::to_string(n) + "\" style:num-format=\"" + format +
           "\"><style:list-level-properties text:list-level-position-and-space-mode=\"label-alignment\">"
           "<style:list-level-label-alignment text:label-followed-by=\"listtab\" fo:text-indent=\"-0.25in\" "
           "fo:margin-left=\"" + std::to_string(n) + "in\"/></style:list-level-properties></text:outline-level-style>";
  };
  parts.Styles = "<style:style style:name=\"Heading_20_1\" style:display-name=\"Heading 1\" style:family=\"paragraph\" "
                 "style:default-outline-level=\"1\"/><style:style style:name=\"Heading_20_2\" style:display-name=\"Heading 2\" "
                 "style:family=\"paragraph\" style:default-outline-level=\"2\"/>"
                 "<text:outline-style style:name=\"Outline\">" + level(1, "") + level(2, "1") + "</text:outline-style>";
  parts.Body = "<text:h text:style-name=\"Heading_20_1\" text:outline-level=\"1\">A</text:h>"
               "<text:h text:style-name=\"Heading_20_2\" text:outline-level=\"2\">B</text:h>";
  const auto doc = Load(parts);
  for (int32_t i = 0; i < 2; ++i) {
    const TPar& par = MainPar(*doc, i);
    const TAutoList* list = doc->ListOfPar(par);
    // Holds for the first heading too, whose level has an empty number format. The list is used
    // through this pointer below, hence the assertion.
    ASSERT_NE(list, nullptr) << i;
    EXPECT_EQ(par.Format()[ParValue::ListLevel], i) << i;
    // Level 1 keeps its place in the list with 255 for "no number", level 2 counts in plain digits
    // with 0.
    EXPECT_EQ(list->Levels[size_t(i)].NumberKind, i == 0 ? 255 : 0) << i;
    // The list hangs on the heading's style, not just on the paragraph, so the reference stored in
    // the style must be that of the list the paragraph resolved to.
    EXPECT_EQ(doc->Styles().Style(par.Format()[ParValue::Style]).ParFormat[ParValue::AutoList], list->TagRef()) << i;
  }
}

TEST_F(OdtReaderTest, DamagedPackagesFailWithAMessageAndMissingMembersReadAsEmpty) {
  {
    // No styles are given here. The document still needs a style at index 0, and it is called
    // "Normal".
    TOdtParts parts;
    parts.Body = "<text:p>no styles</text:p>";
    const auto doc = Load(parts);
    EXPECT_EQ(MainText(*doc), "no styles|");
    EXPECT_EQ(doc->Styles().Style(0).Name, "Normal");
  }
  {
    // Not deflate data where the member says it is.
    TOdtParts parts;
    parts.Body = "<text:p>damaged</text:p>";
    std::string package = OdtPackage(parts);
    // In a ZIP archive the data of a member follows its name, which has 11 characters here. The
    // search takes the first place where the name occurs, the header in front of the data.
    const size_t at = package.find("content.xml") + 11;
    // With its bits all set the first byte announces a deflate block of the reserved type 3, so
    // unpacking fails at once.
    for (size_t i = at; i < at + 20 && i < package.size(); ++i) package[i] = char(0xFF);
    TDoc doc(true);
    const int32_t boxes = Boxes.Count;
    EXPECT_FALSE(LoadOdtInto(doc, package));
    // Exactly one message: a refusal must neither pass in silence nor be reported twice.
    EXPECT_EQ(Boxes.Count, boxes + 1);
    EXPECT_NE(Boxes.Last.find("Error opening document"), std::string::npos) << Boxes.Last;
  }
  {
    TDoc doc(true);
    const int32_t boxes = Boxes.Count;
    // An archive that is intact but has no content member. Missing styles are tolerated, missing
    // content is not.
    EXPECT_FALSE(LoadOdtInto(doc, ZipArchive({{"mimetype", "application/vnd.oasis.opendocument.text", false}})));
    EXPECT_EQ(Boxes.Count, boxes + 1);
  }
  {
    // Content large enough to be unpacked while it is read is read whole, and refused when it
    // turns out damaged once it is unpacked.
    TOdtParts parts;
    std::string expected;
    // A paragraph takes 28 to 32 bytes, so the loop makes about 41,000 of them. The running number
    // makes a lost, doubled or swapped piece show in the comparison.
    for (int32_t i = 0; parts.Body.size() < 1'300'000; ++i) {
      parts.Body += "<text:p>paragraph " + std::to_string(i) + "</text:p>";
      expected += "paragraph " + std::to_string(i) + "|";
    }
    // The undamaged package is read first, so the refusal below can only come from the changed
    // checksum.
    EXPECT_EQ(MainText(*Load(parts)), expected);
    std::string package = OdtPackage(parts);
    // Offset 16 of a member's entry in the ZIP directory holds its CRC-32. The data itself stays
    // intact, so the fault shows only when the checksum of the whole member is compared.
    SetMemberDWord(package, "content.xml", 16, 0x12345678);
    TDoc doc(true);
    const int32_t boxes = Boxes.Count;
    EXPECT_FALSE(LoadOdtInto(doc, package));
    EXPECT_EQ(Boxes.Count, boxes + 1);
    EXPECT_NE(Boxes.Last.find("\"content.xml\" is damaged: its checksum is wrong"), std::string::npos) << Boxes.Last;
  }
}

TEST_F(OdtReaderTest, DamagedMembersAndErrorsPartWayKeepWhatWasReadAndSaySo) {
  const std::string frame =
      "<draw:frame svg:width=\"1in\" svg:height=\"1in\"><draw:image xlink:href=\"Pictures/a.png\"/></draw:frame>";
  {
    // A damaged style member and picture are left out; the text is read.
    TOdtParts parts;
    parts.Body = "<text:p>before</text:p><text:p>" + frame + "after</text:p>";
    parts.Styles = "<style:style style:name=\"Standard\" style:family=\"paragraph\"/>";
    parts.Extra.push_back({"Pictures/a.png", std::string(2000, 'p'), true});
    std::string package = OdtPackage(parts);
    // Both checksums are falsified, while the content member stays intact. This is what separates
    // the case from a damaged content.xml, which refuses the document.
    SetMemberDWord(package, "styles.xml", 16, 0x12345678);
    SetMemberDWord(package, "Pictures/a.png", 16, 0x12345678);
    TDoc doc(true);
    const int32_t boxes = Boxes.Count;
    ASSERT_TRUE(LoadOdtInto(doc, package)) << Boxes.Last;
    EXPECT_EQ(MainText(doc), "before|after|");
    // Two members are damaged but one message names both, which is why the text of the last
    // message is searched for each name.
    EXPECT_EQ(Boxes.Count, boxes + 1);
    EXPECT_NE(Boxes.Last.find("styles.xml"), std::string::npos) << Boxes.Last;
    EXPECT_NE(Boxes.Last.find("Pictures/a.png"), std::string::npos) << Boxes.Last;
  }
  {
    // Pictures claiming more than can be read stop the reading at the second one, in a note:
    // the text and the note as far as they were read stay.
    TOdtParts parts;
    // Both frames refer to the same picture, and each use counts towards the total size.
    parts.Body = "<text:p>before</text:p><text:p>in<text:note text:note-class=\"footnote\"><text:note-citation>1"
                 "</text:note-citation><text:note-body><text:p>note" + frame + frame + "</text:p></text:note-body>"
                 "</text:note>rest</text:p><text:p>never</text:p>";
    parts.Extra.push_back({"Pictures/a.png", std::string(300000, '\0'), true});
    std::string package = OdtPackage(parts);
    // Offset 24 of the directory entry is the unpacked size. It now claims 300 MiB, so the two
    // uses together claim 600, although the picture holds just 300000 bytes.
    SetMemberDWord(package, "Pictures/a.png", 24, 300u << 20);
    TDoc doc(true);
    const int32_t boxes = Boxes.Count;
    // The load succeeds although reading broke off, since text had already been read; the message
    // below still reports the error.
    ASSERT_TRUE(LoadOdtInto(doc, package)) << Boxes.Last;
    // "before|in" is 9 characters long. What follows, the note mark and the end of the broken
    // paragraph, is left open.
    EXPECT_EQ(MainText(doc).substr(0, 9), "before|in");
    EXPECT_EQ(MainText(doc).find("never"), std::string::npos);
    ASSERT_EQ(doc.StoryCount(Story::Footnotes), 1);
    EXPECT_EQ(Boxes.Count, boxes + 1);
    EXPECT_NE(Boxes.Last.find("Error opening document"), std::string::npos) << Boxes.Last;
    EXPECT_NE(Boxes.Last.find("pictures are larger"), std::string::npos) << Boxes.Last;
  }
}

// The Western text path both package readers take. Texts of every length up to a few blocks, so that each way through the blocks and the
// overlapping last one is taken.
std::u16string WesternSample(size_t length) {
  // The edges of the permitted ranges are included: the space, ~ and U+007F, then U+00A1 and
  // U+00FF.
  const char16_t letters[] = {u'a', u'Z', u' ', u'~', u'\u00A1', u'\u00E9', u'\u00FF', u'0', u'\u007F'};
  std::u16string text;
  // Nine letters repeat, which does not line up with blocks of 8 or 16, so a letter meets
  // different places within a block.
  for (size_t k = 0; k < length; ++k) text += letters[k % std::size(letters)];
  return text;
}

TEST(WesternTextTest, PlainTextIsFoundWhereverAnotherCharacterStands) {
  // The C0 controls, the C1 controls and the no-break space, the soft hyphen and what lies
  // beyond the Western page are no plain Western text.
  const char16_t others[] = {u'\u001F', u'\t', u'\u0080', u'\u00A0', u'\u00AD', u'\u0100', u'\u2019', u'\uFFFF'};
  for (size_t length = 0; length <= 40; ++length) {
    const std::u16string plain = WesternSample(length);
    // Length 0 belongs to it: an empty text counts as plain.
    EXPECT_TRUE(IsWesternPlainText(plain)) << length;
    // Putting the odd character at each position catches a block, a remainder or an overlap that
    // is not looked at. Over the lengths 0 to 40 that makes 820 positions with 8 characters each.
    for (size_t at = 0; at < length; ++at)
      for (const char16_t other : others) {
        std::u16string text = plain;
        text[at] = other;
        EXPECT_FALSE(IsWesternPlainText(text)) << length << " at " << at << " U+" << std::hex << int(other);
      }
  }
}

TEST(WesternTextTest, CodesGoIntoContentAndPlainTextAsTheirBytes) {
  for (size_t length = 0; length <= 40; ++length) {
    const std::u16string text = WesternSample(length);
    TParPtr par = NewPar(nullptr);
    // The counts are taken before the call because a new paragraph need not be empty; the appended
    // bytes are then looked for behind what was there.
    const int32_t contentBefore = par->Content().Count();
    const int32_t plainBefore = par->Plain().Count();
    TParTextRoom room;
    // The expected number of characters is announced before the codes are appended, in the order
    // the call has to follow here.
    room.Expect(int64_t(length), 1);
    AppendWesternCodes(*par, text, room);
    // Content grows by one byte for each character, so no tags were added. The assertion also
    // keeps the loop below within the data.
    ASSERT_EQ(par->Content().Count(), contentBefore + int32_t(length));
    ASSERT_EQ(par->Plain().Count(), plainBefore + int32_t(length));
    for (size_t k = 0; k < length; ++k) {
      EXPECT_EQ(par->Content().Data()[contentBefore + int32_t(k)], uint8_t(text[k])) << length << " at " << k;
      EXPECT_EQ(par->Plain().Data()[plainBefore + int32_t(k)], uint8_t(text[k])) << length << " at " << k;
    }
  }
}

// Tables read as paragraphs, charts, other embedded objects and drawn shapes are named once
// when the file opens; the reading itself is as before.
TEST_F(OdtReaderTest, ContentThatIsNotShownIsNamedWhenTheFileOpens) {
  const std::string table =
      "<table:table><table:table-row><table:table-cell><text:p>one</text:p></table:table-cell><table:table-cell>"
      "<text:p>two</text:p></table:table-cell></table:table-row></table:table>";
  const std::string chart = "<draw:frame svg:width=\"4in\" svg:height=\"3in\"><draw:object xlink:href=\"./Object 1\"/>"
                            "<draw:image xlink:href=\"./ObjectReplacements/Object 1\"/></draw:frame>";
  const std::string formula = "<draw:frame><draw:object xlink:href=\"./Object 2\"/></draw:frame>";
  // The group holds a shape with text, a line and a frame with a text box. The group is not
  // counted, the shape and the line make the "2 drawing shapes", and the box is read as text. The
  // word "lost" must not turn up.
  const std::string shapes = "<draw:g><draw:custom-shape><text:p>lost</text:p></draw:custom-shape><draw:line/>"
                             "<draw:frame><draw:text-box><text:p>boxed</text:p></draw:text-box></draw:frame></draw:g>";
  // What an object is follows from its content member: a body with office:chart is named a chart,
  // the formula falls under the embedded objects.
  const std::vector<TZipMember> objects = {
      {"Object 1/content.xml", "<?xml version=\"1.0\"?><office:document-content><office:body><office:chart>"
                               "<chart:chart/></office:chart></office:body></office:document-content>", true},
      {"Object 2/content.xml", "<?xml version=\"1.0\"?><office:document-content><office:body><office:formula>"
                               "<math:math/></office:formula></office:body></office:document-content>", true},
      // Not a picture any decoder takes: the chart does not show through it.
      {"ObjectReplacements/Object 1", std::string(64, 'x'), true},
  };
  const std::string saving = "\nSaving over this file would lose what is not shown. Save under another name to keep the original.";
  // The message lists the kinds line by line with their counts, in the singular or plural. An
  // empty text in "said" means that no message may appear.
  const struct {
    const char* name;
    std::string body;
    const char* text;
    std::string said;
  } cases[] = {
      {"a table", table, "one|two|", " holds content that Tessarin does not show:\n1 table (its cells show as paragraphs)." + saving},
      {"a chart, a formula and two tables", "<text:p>a" + chart + formula + "</text:p>" + table + table, "a|one|two|one|two|",
       " holds content that Tessarin does not show:\n1 chart.\n1 embedded object.\n2 tables (their cells show as "
       "paragraphs)." + saving},
      {"shapes beside a text box", "<text:p>a" + shapes + "</text:p>", "a|boxed|",
       " holds content that Tessarin does not show:\n2 drawing shapes." + saving},
      {"text and a text box", "<text:p>a<draw:frame><draw:text-box><text:p>boxed</text:p></draw:text-box></draw:frame></text:p>",
       "a|boxed|", ""},
  };
  // The message names the file, so the package is written to disk and opened from there.
  const std::filesystem::path file = Scratch.Path() / "tables.odt";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TOdtParts parts;
    parts.Body = c.body;
    // The objects are in each package, also where the body does not refer to them. They must then
    // not be named: what counts is use in the text.
    parts.Extra = objects;
    const std::string package = OdtPackage(parts);
    WriteText(file, package);
    TDoc doc(true);
    TDocOpeningOptions options;
    options.FileName = file;
    options.Format = int32_t(TDocFormat::Odt);
    const int32_t before = Boxes.Count;
    ASSERT_TRUE(LoadDocument(doc, options)) << Boxes.Last;
    EXPECT_EQ(MainText(doc), c.text);
    if (c.said.empty()) {
      EXPECT_EQ(Boxes.Count, before) << Boxes.Last;
    } else {
      // One message in all, even when it names several kinds of content.
      EXPECT_EQ(Boxes.Count, before + 1);
      EXPECT_EQ(Boxes.Last, "Document \"" + file.string() + "\"" + c.said);
    }
    // The same bytes loaded from memory bring no message: the notice belongs to opening a file
    // through LoadDocument.
    TDoc fromMemory(true);
    const int32_t boxes = Boxes.Count;
    ASSERT_TRUE(LoadOdtInto(fromMemory, package));
    EXPECT_EQ(Boxes.Count, boxes) << "loaded from memory: " << Boxes.Last;
  }
}

TEST_F(OdtReaderTest, APropertiesOnlyReadTakesTheMetaMemberAndLeavesTheContentAlone) {
  TOdtParts parts;
  parts.Body = "<text:p>the body text</text:p>";
  // The namespaces for title and dates are declared here in addition to the common ones, or the
  // elements dc and meta would have prefixes without a meaning.
  parts.Extra = {{"meta.xml",
                  "<office:document-meta" + std::string(OdtNamespaces) +
                      " xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\">"
                      "<office:meta><dc:title>Report</dc:title><meta:initial-creator>Ann</meta:initial-creator>"
                      "<meta:creation-date>2024-03-05T10:20:30</meta:creation-date></office:meta></office:document-meta>",
                  true}};
  std::string package = OdtPackage(parts);
  // The content member no longer unpacks: an ordinary read fails on it.
  const size_t at = package.find("content.xml") + 11;
  for (size_t i = at; i < at + 20 && i < package.size(); ++i) package[i] = char(0xFF);
  {
    // Shows first that the damage is real. Without this the success below would prove nothing
    // about the content being left alone.
    TDoc doc(true);
    EXPECT_FALSE(LoadOdtInto(doc, package));
  }
  TDoc doc(true);
  // Has to be set before loading, because it decides which members are read.
  doc.SetState(LoadState::PropertiesOnly, true);
  const int32_t boxes = Boxes.Count;
  ASSERT_TRUE(LoadOdtInto(doc, package)) << Boxes.Last;
  EXPECT_EQ(Boxes.Count, boxes);
  EXPECT_EQ(doc.Props().Title, u"Report");
  EXPECT_EQ(doc.Props().Author, u"Ann");
  // Counted in days from the end of 1899, 5 March 2024 is about 45356. The bound shows that a date
  // was read without tying the test to its exact value.
  EXPECT_GT(doc.Props().Created, 45000.0);
  // The success must not come from content that was read after all.
  EXPECT_EQ(MainText(doc).find("body"), std::string::npos);
}

}  // namespace
}  // namespace tessarin::test
