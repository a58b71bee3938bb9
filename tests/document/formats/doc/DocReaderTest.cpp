// The DOC reader on small files made by the test builder: pieces, property decoding and its
// edge cases, tables, sections, styles, and the damaged lists and tables it must survive.
#include "document/formats/doc/DocReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "document/editing/ListNumbering.h"
#include "document/formats/doc/DocTestSupport.h"
#include "document/io/LoadFakes.h"
#include "document/io/PostLoadFixups.h"
#include "document/model/ContentTags.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TSection.h"
#include "document/model/TTableRow.h"
#include "foundation/ScratchFolders.h"
#include "foundation/TFontManager.h"
#include "foundation/TStyleList.h"

namespace tessarin::test {
namespace {

using namespace std::string_literals;

class DocReaderTest : public TFakeFoldersTest {
protected:
  void SetUp() override {
    TFakeFoldersTest::SetUp();
    BeginDocLoading(FFonts, &Boxes);
  }
  void TearDown() override {
    EndDocLoading();
    TFakeFoldersTest::TearDown();
  }

  // The format in effect at the first text byte of the paragraph, as its tags set it.
  static TCharFormat FormatAtText(const TPar& par) {
    TCharFormat format = DefCharFormat();
    const uint8_t* d = par.Content().Data();
    for (int32_t i = 0; i < par.Content().Count();) {
      if (d[i] != 0) break;
      if (TagKind(d + i) < CharValue::Count) format[TagKind(d + i)] = TagValue(d + i);
      i += TagSize;
    }
    return format;
  }

  TFixtureFontSystem FFonts;
  TDocBoxes Boxes;
};

std::string B(uint8_t v) { return std::string(1, char(v)); }

TEST_F(DocReaderTest, MixedPiecesGiveOneParagraphWithFontsFollowingTheCodePages) {
  TDocPlan plan;
  plan.Pars = {{{{u"Hello ", ""}, {u"\u0393\u03b5\u03b9\u03ac", ""}, {u" and ", ""}, {u"\u4e2d\u6587", ""}}}};
  TDoc doc(true);
  ASSERT_TRUE(LoadDocBytes(doc, BuildDoc(plan))) << Boxes.Last;
  const TPar& par = doc.Par(doc.StoryFirstPar(Story::Main));
  // The Greek letters are bytes of code page 1253, the CJK characters Unicode tags.
  EXPECT_EQ(MainText(doc), "Hello \xC3\xE5\xE9\xDC and ~~|");
  const uint8_t* d = par.Content().Data();
  int32_t font = -1;
  int32_t greekFont = -1;
  int32_t unicodeTags = 0;
  for (int32_t i = 0; i < par.Content().Count();) {
    if (d[i] == 0) {
      if (TagKind(d + i) == CharValue::Font) font = TagValue(d + i);
      if (TagKind(d + i) == TagKinds::UnicodeChar) ++unicodeTags;
      i += TagSize;
      continue;
    }
    if (d[i] == 0xC3) greekFont = font;
    ++i;
  }
  ASSERT_GE(greekFont, 0);
  EXPECT_EQ(FontManager().Font(greekFont).Charset, 161);
  EXPECT_EQ(unicodeTags, 2);
}

TEST_F(DocReaderTest, PropertySizeRulesAndEdgeCases) {
  // A bold paragraph style, so that toggles have something to toggle against.
  const std::string bold = Sprm(0x0835, B(1));
  const struct {
    const char* Name;
    std::string ParSprms;
    std::string RunSprms;
    int32_t ParValue;   // index checked in the paragraph format, -1 none
    int32_t ParExpected;
    int32_t CharValue;  // index checked in the character format, -1 none
    int32_t CharExpected;
  } cases[] = {
      {"sprmCFBold 129 against a bold style", "", Sprm(0x0835, B(129)), -1, 0, CharValue::Bold, 0},
      {"two sprmCFBold 129 leave the style's bold", "", Sprm(0x0835, B(129)) + Sprm(0x0835, B(129)), -1, 0, CharValue::Bold, 1},
      {"sprmCFBold 0", "", Sprm(0x0835, B(0)), -1, 0, CharValue::Bold, 0},
      {"sprmPJc 4 is left", Sprm(0x2461, B(4)), "", ParValue::Alignment, 0, -1, 0},
      {"sprmPJc 2 is right", Sprm(0x2461, B(2)), "", ParValue::Alignment, 2, -1, 0},
      {"first-line indent alone gives left indent 0", Sprm(0x8460, Le(360, 2)), "", ParValue::LeftIndent, 0, -1, 0},
      {"left indent", Sprm(0x845E, Le(720, 2)), "", ParValue::LeftIndent, 720, -1, 0},
      {"sprmCCharScale 700 is ignored", "", Sprm(0x4852, Le(700, 2)), -1, 0, CharValue::Scale, 100},
      {"sprmCCharScale 150", "", Sprm(0x4852, Le(150, 2)), -1, 0, CharValue::Scale, 150},
      {"sprmCKul 5 is single", "", Sprm(0x2A3E, B(5)), -1, 0, CharValue::Underline, 1},
      {"sprmCKul 25 stays", "", Sprm(0x2A3E, B(25)), -1, 0, CharValue::Underline, 25},
      {"sprmCShd clear pattern is the highlight", "",
       Sprm(0xCA71, B(10) + Le(0xFF000000, 4) + Le(0x00FFFF, 4) + Le(0, 2)), -1, 0, CharValue::Highlight, 0x00FFFF},
      {"sprmCShd solid pattern is ignored", "",
       Sprm(0xCA71, B(10) + Le(0xFF000000, 4) + Le(0x00FFFF, 4) + Le(1, 2)), -1, 0, CharValue::Highlight,
       DefCharFormat()[CharValue::Highlight]},
      {"sprmCIco 6 is red", "", Sprm(0x2A42, B(6)), -1, 0, CharValue::FontColor, 0x0000FF},
      {"sprmCHps", "", Sprm(0x4A43, Le(36, 2)), -1, 0, CharValue::Size, 36},
      {"sprmCRgFtc0 of the second font", "", Sprm(0x4A4F, Le(1, 2)), -1, 0, CharValue::Font, -2},
      {"a font number beyond the table gives the default font", "", Sprm(0x4A4F, Le(77, 2)), -1, 0, CharValue::Font,
       DefCharFormat()[CharValue::Font]},
      // An operand that runs past its list ends the list; what came before it stays.
      {"a tab operand longer than its list", Sprm(0x2461, B(1)) + Sprm(0xC60D, B(200) + B(1)), "", ParValue::Alignment, 1,
       -1, 0},
      {"a character operand longer than its list", "", Sprm(0x0836, B(1)) + Sprm(0xCA71, B(40) + "xx"), -1, 0,
       CharValue::Italic, 1},
      {"a list of one odd byte", "", "\x35", -1, 0, CharValue::Bold, 1},
  };
  for (const auto& c : cases) {
    TDocPlan plan;
    plan.StyleSheet = BuildStyleSheet({{"Normal", 0, 1, 4095, "", bold}});
    plan.Pars = {{{{u"x", c.RunSprms}}, c.ParSprms}};
    TDoc doc(true);
    ASSERT_TRUE(LoadDocBytes(doc, BuildDoc(plan))) << c.Name << ": " << Boxes.Last;
    const TPar& par = doc.Par(doc.StoryFirstPar(Story::Main));
    if (c.ParValue >= 0) {
      EXPECT_EQ(par.Format()[c.ParValue], c.ParExpected) << c.Name;
    }
    if (c.CharValue >= 0) {
      int32_t expected = c.CharExpected;
      if (expected == -2) expected = FontManager().GetFontIndex("Arial", CharsetAnsi, false);
      EXPECT_EQ(FormatAtText(par)[c.CharValue], expected) << c.Name;
    }
  }
}

TEST_F(DocReaderTest, TableRowsWithMergedAndShadedCells) {
  const std::string inTable = Sprm(0x2416, B(1));
  // Two cells of 2000 twips: the first starts a vertical merge and is shaded red.
  std::string defTable = B(2) + Le(0, 2) + Le(2000, 2) + Le(4000, 2);
  std::string cell1(20, '\0');
  cell1[0] = char(0x60);  // merged, first of the merge
  cell1.replace(4, 4, Le(0x00010108, 4));  // top border: width 8 eighths, kind 1, colour 1
  std::string cell2(20, '\0');
  cell2.replace(4, 4, Le(0x00011E08, 4));  // kind 30 reads as kind 1
  defTable += cell1 + cell2;
  const std::string rowSprms = inTable + Sprm(0x2417, B(1)) + Sprm(0xD608, Le(uint32_t(defTable.size() + 1), 2) + defTable) +
                               Sprm(0xD612, B(20) + Le(0, 4) + Le(0x0000FF, 4) + Le(0, 2) + Le(0, 4) + Le(0xFF000000, 4) + Le(0, 2));
  TDocPlan plan;
  plan.Pars = {{{{u"A1", ""}}, inTable, 0, u'\a'},
               {{{u"B1", ""}}, inTable, 0, u'\a'},
               {{}, rowSprms, 0, u'\a'},
               {{{u"not a row", ""}}, inTable + Sprm(0x2417, B(1)), 0, u'\a'},
               {{{u"after", ""}}, ""}};
  TDoc doc(true);
  ASSERT_TRUE(LoadDocBytes(doc, BuildDoc(plan))) << Boxes.Last;
  EXPECT_EQ(MainText(doc), "A1|B1||not a row|after|");
  ASSERT_EQ(doc.TableRowCount(), 1);
  const TRowFormat& row = doc.TableRow(0).Format;
  ASSERT_EQ(row.CellCount, 2);
  EXPECT_EQ(row.Cells[0].RightEdge, 2000);
  EXPECT_EQ(row.Cells[1].RightEdge, 4000);
  EXPECT_EQ(row.Cells[0].VMerged, 1);
  EXPECT_EQ(row.Cells[0].VMergeFirst, 1);
  EXPECT_EQ(row.Cells[0].Shading, 0x0000FF);
  EXPECT_EQ(row.Cells[1].Shading, AutoColor);
  EXPECT_EQ(row.Cells[0].Borders[BorderSide::Top].Width, 20);
  EXPECT_EQ(row.Cells[0].Borders[BorderSide::Top].Kind, 1);
  EXPECT_EQ(row.Cells[1].Borders[BorderSide::Top].Kind, 1);
  // The row mark without a cell definition ended an ordinary paragraph outside the table.
  const int32_t first = doc.StoryFirstPar(Story::Main);
  EXPECT_EQ(doc.Par(first + 3).Format()[ParValue::Table], 0);
  EXPECT_EQ(doc.Par(first).Format()[ParValue::Table], 1);
}

TEST_F(DocReaderTest, CellCountsAndIndexesFromTheFileAreClampedToTheRecords) {
  const std::string inTable = Sprm(0x2416, B(1)) + Sprm(0x2417, B(1));
  const struct {
    const char* Name;
    std::string Sprms;
    int32_t Cells;
  } cases[] = {
      // 200 cells announced, but the operand holds only three edges.
      {"a count beyond the operand", Sprm(0xD608, Le(8, 2) + B(200) + Le(0, 2) + Le(1000, 2) + Le(2000, 2)), 2},
      // 255 cells announced with all their edges: cut to what a row holds.
      {"a count beyond the record", [] {
         std::string op = B(100);
         for (int32_t i = 0; i <= 100; ++i) op += Le(uint32_t(i * 10), 2);
         return Sprm(0xD608, Le(uint32_t(op.size() + 1), 2) + op);
       }(), MaxTableCells},
      {"a cell index beyond the row", Sprm(0xD608, Le(6, 2) + B(1) + Le(0, 2) + Le(1000, 2)) + Sprm(0xD62B, B(2) + B(200) + B(1)) +
                                          Sprm(0xD62C, B(3) + B(0) + B(255) + B(1)) + Sprm(0x5622, B(0) + B(255)), 0},
      {"insertions beyond the record", Sprm(0xD608, Le(6, 2) + B(1) + Le(0, 2) + Le(1000, 2)) + Sprm(0x7621, B(0) + B(250) + Le(100, 2)),
       MaxTableCells},
      {"shadings for more cells than a row has", Sprm(0xD608, Le(6, 2) + B(1) + Le(0, 2) + Le(1000, 2)) +
                                                     Sprm(0xD609, B(200) + std::string(200, '\x01')), 1},
  };
  for (const auto& c : cases) {
    TDocPlan plan;
    plan.Pars = {{{{u"c", ""}}, Sprm(0x2416, B(1)), 0, u'\a'}, {{}, inTable + c.Sprms, 0, u'\a'}, {{{u"end", ""}}, ""}};
    TDoc doc(true);
    ASSERT_TRUE(LoadDocBytes(doc, BuildDoc(plan))) << c.Name << ": " << Boxes.Last;
    if (c.Cells == 0) {
      EXPECT_EQ(doc.TableRowCount(), 0) << c.Name;
      continue;
    }
    ASSERT_EQ(doc.TableRowCount(), 1) << c.Name;
    EXPECT_EQ(doc.TableRow(0).Format.CellCount, c.Cells) << c.Name;
  }
}

TEST_F(DocReaderTest, SectionsTakeTheirListsAndATrailingBreakLeavesNoEmptySection) {
  const std::string twoColumns = Sprm(0x500B, Le(1, 2)) + Sprm(0x900C, Le(500, 2)) + Sprm(0x3009, B(0));
  const std::string landscape = Sprm(0x301D, B(2)) + Sprm(0xB01F, Le(15840, 2)) + Sprm(0xB020, Le(12240, 2)) +
                                Sprm(0x3009, B(2)) + Sprm(0x300E, B(2));
  TDocPlan plan;
  plan.Pars = {{{{u"one", ""}}, ""}, {{{u"two", ""}}, "", 0, u'\f'}, {{{u"three", ""}}, "", 0, u'\f'}};
  plan.SectionLists = {twoColumns, landscape};
  TDoc doc(true);
  ASSERT_TRUE(LoadDocBytes(doc, BuildDoc(plan))) << Boxes.Last;
  EXPECT_EQ(MainText(doc), "one|two#three|");
  ASSERT_EQ(doc.SectionCount(), 2);
  EXPECT_EQ(doc.Section(0).Format.ColumnCount, 2);
  EXPECT_EQ(doc.Section(0).Format.Spacing, 500);
  // The break that ends the first section is the kind the next one starts with.
  EXPECT_EQ(doc.Section(0).Format.SectionBreakKind, 1);
  EXPECT_EQ(doc.Section(1).PageParams.Orientation, 1);
  EXPECT_EQ(doc.Section(1).PageParams.PageWidth, 15840);
  // Lower-case roman page numbers after decimal ones: the format changes with the second section.
  EXPECT_EQ(int32_t(doc.Section(1).PageNumberFormat), 3);
  EXPECT_EQ(int32_t(doc.Section(1).PageNumberFormatChanges), 1);
  EXPECT_EQ(int32_t(doc.Section(0).PageNumberFormatChanges), 0);
}

TEST_F(DocReaderTest, DeletedRevisionsAreLeftOutAndFieldInstructionsSkipped) {
  TDocPlan plan;
  plan.Pars = {{{{u"kept ", ""}, {u"gone ", Sprm(0x0800, B(1))}, {u"\x13 PAGE \x14", Sprm(0x0855, B(1))}, {u"7", ""},
                 {u"\x15", Sprm(0x0855, B(1))}, {u" end", ""}}}};
  TDoc doc(true);
  ASSERT_TRUE(LoadDocBytes(doc, BuildDoc(plan))) << Boxes.Last;
  EXPECT_EQ(MainText(doc), "kept 7 end|");
}

// The paragraph of each field start ("<") and end (">") of the main text, in text order.
std::string FieldTagPlaces(TDoc& doc) {
  std::string places;
  for (int32_t p = doc.StoryFirstPar(Story::Main); p <= doc.StoryLastPar(Story::Main); ++p) {
    const TMemory& content = doc.Par(p).Content();
    for (int32_t i = 0; i + TagSize <= content.Count();) {
      if (content.Data()[i] != 0) {
        ++i;
        continue;
      }
      const uint8_t kind = TagKind(content.Data() + i);
      if (kind == TagKinds::FieldStart || kind == TagKinds::FieldEnd)
        places += (kind == TagKinds::FieldStart ? "<" : ">") + std::to_string(p) + " ";
      i += TagSize;
    }
  }
  return places;
}

TEST_F(DocReaderTest, FieldMarksAreMarkedSpecialAndAFieldNeverEndsBeforeItStarts) {
  const std::string special = Sprm(0x0855, B(1));
  {
    // The codes of field marks in ordinary text make no field.
    TDocPlan plan;
    plan.Pars = {{{{u"a\x13 PAGE \x14" u"7\x15 b", ""}}}};
    TDoc doc(true);
    ASSERT_TRUE(LoadDocBytes(doc, BuildDoc(plan))) << Boxes.Last;
    EXPECT_EQ(MainText(doc), "a PAGE 7 b|");
    EXPECT_EQ(doc.FieldCount(), 0);
  }
  {
    // A field that begins a paragraph and whose empty result changes the format ends in that
    // paragraph, not in the one before.
    TDocPlan plan;
    plan.Pars = {{{{u"one", ""}}},
                 {{{u"\x13 PAGE \x14", special}, {u"\x15", special + Sprm(0x0835, B(1))}, {u"two", ""}}}};
    TDoc doc(true);
    ASSERT_TRUE(LoadDocBytes(doc, BuildDoc(plan))) << Boxes.Last;
    EXPECT_EQ(doc.FieldCount(), 1);
    EXPECT_EQ(FieldTagPlaces(doc), "<1 >1 ");
  }
}

TEST_F(DocReaderTest, ATextEndingInASectionBreakKeepsTheBookmarkEndingBehindIt) {
  TDocPlan plan;
  plan.Pars = {{{{u"one", ""}}, "", 0, u'\f'}};
  // One bookmark over the whole text, "one" and the break.
  const std::string names = Le(0xFFFF, 2) + Le(1, 2) + Le(0, 2) + Le(1, 2) + Le(u'b', 2);
  plan.TableBlocks = {{0x142, names}, {0x14A, Le(0, 4) + Le(4, 4) + Le(0, 2) + Le(0, 2)}, {0x152, Le(4, 4) + Le(5, 4)}};
  TDoc doc(true);
  ASSERT_TRUE(LoadDocBytes(doc, BuildDoc(plan))) << Boxes.Last;
  EXPECT_EQ(MainText(doc), "one|");
  EXPECT_EQ(doc.SectionCount(), 1);
  // The break's tag became the paragraph mark: none is left naming the section that went.
  EXPECT_EQ(FieldTagPlaces(doc), "<0 >0 ");
  const TMemory& content = doc.Par(doc.StoryFirstPar(Story::Main)).Content();
  ASSERT_TRUE(TagEndsAt(content.Data(), content.Count()));
  EXPECT_EQ(TagKind(content.Data() + content.Count() - TagSize), TagKinds::FieldEnd);
  EXPECT_EQ(TagKind(content.Data() + content.Count() - 2 * TagSize), TagKinds::SpecialChar);
}

// A page break in a note has no page of its own to break: it becomes a line break there, while
// in the main text it stays a page break.
TEST_F(DocReaderTest, APageBreakInANoteIsALineBreak) {
  const std::string special = Sprm(0x0855, B(1));
  TDocPlan plan;
  plan.Pars = {{{{u"a\x0C", ""}, {u"\x02", special}, {u"b", ""}}},
               {{{u"\x02", special}, {u" x\x0Cy", ""}}},
               {{}}};
  // Main text "a", page break, reference, "b" and its mark (5); the note's 7 and the story's
  // closing mark.
  plan.FibPatches = {{0x4C, 5}, {0x50, 8}};
  plan.TableBlocks = {{0xAA, Le(2, 4) + Le(13, 4) + Le(1, 2)}, {0xB2, Le(0, 4) + Le(7, 4) + Le(10, 4)}};
  TDoc doc(true);
  ASSERT_TRUE(LoadDocBytes(doc, BuildDoc(plan))) << Boxes.Last;
  const TPar& main = doc.Par(doc.StoryFirstPar(Story::Main));
  ASSERT_GE(main.Length(), 2);
  EXPECT_EQ(int32_t(main.Plain().Data()[1]), int32_t(PlainCode::PageBreak))
      << std::string(reinterpret_cast<const char*>(main.Plain().Data()), size_t(main.Length()));
  ASSERT_GE(doc.StoryCount(Story::Footnotes), 1);
  const TPar& note = doc.Par(doc.StoryFirstPar(Story::Footnotes));
  const std::string text(reinterpret_cast<const char*>(note.Plain().Data()), size_t(note.Length()));
  EXPECT_NE(text.find(std::string(" x") + char(PlainCode::LineBreak) + "y"), std::string::npos);
}

TEST_F(DocReaderTest, StylesFollowTheirBasesAndNames) {
  TDocPlan plan;
  // Style 1 is based on style 2, which comes later and sets a tab stop; style 3 is a built-in
  // heading whose name in the file is not the program's; style 4 has aliases after a comma.
  const std::string tab = Sprm(0xC60D, B(5) + B(0) + B(1) + Le(1440, 2) + B(0));
  plan.StyleSheet = BuildStyleSheet({{"Normal", 0},
                                     {"Early", 4094, 1, 2, "", Sprm(0x0836, B(1))},
                                     {"Late", 4094, 1, 0, tab, Sprm(0x0835, B(1))},
                                     {"Kopf 1", 1, 1, 0},
                                     {"Mine,Alias,Other", 4094, 1, 0},
                                     {"", 0, 1, 0, "", "", true},
                                     {"Strong", 4094, 2, 4095, "", Sprm(0x0835, B(1))}});
  plan.Pars = {{{{u"early", ""}}, "", 1}, {{{u"styled ", Sprm(0x4A30, Le(6, 2))}}, "", 0}};
  TDoc doc(true);
  ASSERT_TRUE(LoadDocBytes(doc, BuildDoc(plan))) << Boxes.Last;
  const TStyleList& styles = doc.Styles();
  ASSERT_EQ(styles.Count(), 5);
  EXPECT_EQ(styles.Style(1).Name, "Early");
  EXPECT_EQ(styles.Style(1).BaseIndex, 2);
  EXPECT_EQ(styles.Style(3).Name, StdStyleName(1));
  EXPECT_EQ(styles.Style(4).Name, "Mine");
  const TPar& early = doc.Par(doc.StoryFirstPar(Story::Main));
  EXPECT_EQ(early.Format()[ParValue::Style], 1);
  const int32_t tabs = early.Format()[ParValue::TabTable];
  ASSERT_GE(tabs, 0);
  ASSERT_EQ(TabManager().Table(tabs).Count(), 1);
  EXPECT_EQ(TabPosition(TabManager().Table(tabs).Tab(0)), 1440);
  EXPECT_EQ(FormatAtText(early)[CharValue::Bold], 1);
  EXPECT_EQ(FormatAtText(early)[CharValue::Italic], 1);
  // The character style's values reach the run; the style is not one of the document's.
  EXPECT_EQ(FormatAtText(doc.Par(doc.StoryFirstPar(Story::Main) + 1))[CharValue::Bold], 1);
}

// The character format of the text in the main story.
TCharFormat FormatAtWord(TDoc& doc, const std::string& text) {
  for (int32_t p = doc.StoryFirstPar(Story::Main); p <= doc.StoryLastPar(Story::Main); ++p) {
    const TPar& par = doc.Par(p);
    TCharFormat format = DefCharFormat();
    const uint8_t* d = par.Content().Data();
    for (int32_t i = 0; i < par.Content().Count();) {
      if (d[i] != 0) {
        const int32_t end = TextRunEnd(d, i, par.Content().Count());
        // Tags stand only where the format changes: a run of text has one format throughout.
        if (std::string(reinterpret_cast<const char*>(d + i), size_t(end - i)).find(text) != std::string::npos) return format;
        i = end;
        continue;
      }
      if (TagKind(d + i) < CharValue::Count) format[TagKind(d + i)] = TagValue(d + i);
      i += TagSize;
    }
  }
  ADD_FAILURE() << "no text " << text;
  return DefCharFormat();
}

// The Hyperlink character style gives links their look, except in the result of a table of
// contents, whose entries are links that keep the look of the headings they list.
TEST_F(DocReaderTest, TheHyperlinkStyleLeavesTableOfContentsEntriesAsTheyAre) {
  TDocPlan plan;
  plan.StyleSheet = BuildStyleSheet({{"Normal", 0}, {"Hyperlink", 85, 2, 4095, "", Sprm(0x0835, B(1))}});
  const std::string special = Sprm(0x0855, B(1));
  const std::string link = Sprm(0x4A30, Le(1, 2));
  const std::u16string instruction = u" TOC \\o ";
  plan.Pars = {{{{u"\x13", special}, {instruction, ""}, {u"\x14", special}, {u"entry", link}, {u"\x15", special}}},
               {{{u"outside", link}}}};
  const uint32_t separator = uint32_t(1 + instruction.size());
  const uint32_t end = separator + 1 + 5;
  const uint32_t ccpText = end + 1 + 1 + 7 + 1;
  plan.TableBlocks = {{0x11A, Le(0, 4) + Le(separator, 4) + Le(end, 4) + Le(ccpText, 4) + B(0x13) + B(13) + B(0x14) +
                                  B(0xFF) + B(0x15) + B(0x80)}};
  TDoc doc(true);
  ASSERT_TRUE(LoadDocBytes(doc, BuildDoc(plan))) << Boxes.Last;
  EXPECT_EQ(FormatAtWord(doc, "entry")[CharValue::Bold], 0);
  EXPECT_EQ(FormatAtWord(doc, "outside")[CharValue::Bold], 1);
}

// A character style in a piece's own property list stands over the look of the paragraph's
// style: what the run's page gave is replaced.
TEST_F(DocReaderTest, AStyleInAPiecesOwnListStandsOverTheParagraphStyle) {
  TDocPlan plan;
  plan.StyleSheet = BuildStyleSheet({{"Normal", 0, 1, 4095, "", Sprm(0x4A43, Le(30, 2))},
                                     {"Strong", 4094, 2, 4095, "", Sprm(0x0835, B(1))}});
  plan.Pars = {{{{u"plain", Sprm(0x4A43, Le(40, 2))}, {u"piece", Sprm(0x4A43, Le(40, 2)), Sprm(0x4A30, Le(1, 2))}}}};
  TDoc doc(true);
  ASSERT_TRUE(LoadDocBytes(doc, BuildDoc(plan))) << Boxes.Last;
  EXPECT_EQ(FormatAtWord(doc, "plain")[CharValue::Size], 40);
  EXPECT_EQ(FormatAtWord(doc, "piece")[CharValue::Size], 30);
  EXPECT_EQ(FormatAtWord(doc, "piece")[CharValue::Bold], 1);
}

// A run marked East Asian whose far-east font the file does not name takes the file's first
// East Asian font, unless its own font is one.
TEST_F(DocReaderTest, AFarEastHintWithoutItsFontTakesTheFilesFirstEastAsianFont) {
  const auto ffn = [](const std::u16string& name, uint8_t charset) {
    std::string entry(40, '\0');
    entry[4] = char(charset);
    for (char16_t c : name) PutLe(entry, c, 2);
    PutLe(entry, 0, 2);
    entry[0] = char(entry.size() - 1);
    return entry;
  };
  const std::string fonts = Le(5, 4) + ffn(u"Times New Roman", 0) + ffn(u"Arial", 0) + ffn(u"Gothic Sans", 0) +
                            ffn(u"Mincho Serif", 128) + ffn(u"Song Serif", 134);
  const std::string hint = Sprm(0x286F, B(1));
  TDocPlan plan;
  plan.Pars = {{{{u"given ", hint + Sprm(0x4A50, Le(2, 2))},
                 {u"unnamed ", hint + Sprm(0x4A50, Le(9, 2))},
                 {u"eastern ", hint + Sprm(0x4A4F, Le(4, 2)) + Sprm(0x4A50, Le(9, 2))},
                 {u"nohint ", Sprm(0x4A4F, Le(1, 2)) + Sprm(0x4A50, Le(9, 2))},
                 {u"nofont", hint + Sprm(0x4A4F, Le(1, 2))}}}};
  plan.TableBlocks = {{0x112, fonts}};
  TDoc doc(true);
  ASSERT_TRUE(LoadDocBytes(doc, BuildDoc(plan))) << Boxes.Last;
  const struct {
    const char* Text;
    const char* Font;
  } cases[] = {{"given", "Gothic Sans"},
               {"unnamed", "Mincho Serif"},
               {"eastern", "Song Serif"},
               {"nohint", "Arial"},
               {"nofont", "Arial"}};
  for (const auto& c : cases) {
    const int32_t font = FormatAtWord(doc, c.Text)[CharValue::Font];
    ASSERT_TRUE(font >= 0 && font < FontManager().FontCount()) << c.Text;
    EXPECT_EQ(FontManager().Font(font).Name, c.Font) << c.Text;
  }
}

TEST_F(DocReaderTest, OverridesWithoutStartShareTheirListAndAStartAtOverrideMakesItsOwn) {
  TDocPlan plan;
  plan.ListTable = BuildListTable({{77, 0, 1}});
  plan.OverrideTable = BuildOverrideTable({{77, -1}, {77, -1}, {77, 4}, {99, -1}});
  const auto item = [](uint16_t ilfo) { return TDocParSpec{{{u"item", ""}}, Sprm(0x460B, Le(ilfo, 2))}; };
  plan.Pars = {item(1), item(2), item(3), item(4)};
  TDoc doc(true);
  ASSERT_TRUE(LoadDocBytes(doc, BuildDoc(plan))) << Boxes.Last;
  const int32_t first = doc.StoryFirstPar(Story::Main);
  const TAutoList* one = doc.ListOfPar(doc.Par(first));
  const TAutoList* three = doc.ListOfPar(doc.Par(first + 2));
  ASSERT_NE(one, nullptr);
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(doc.ListOfPar(doc.Par(first + 1)), one);
  EXPECT_NE(three, one);
  EXPECT_EQ(one->Level(0).StartNumber, 1);
  EXPECT_EQ(three->Level(0).StartNumber, 4);
  EXPECT_EQ(one->Level(0).LevelText, std::u16string(u"\x00.", 2));
  // An override of a list the file does not define gives no list.
  EXPECT_EQ(doc.ListOfPar(doc.Par(first + 3)), nullptr);
  EXPECT_EQ(doc.ListCount(), 2);
}

// The number a paragraph's label shows, without its follower; empty without one.
std::string LabelText(const TPar& par) {
  const TPar* label = par.Label();
  std::string text;
  if (!label) return text;
  const uint8_t* d = label->Content().Data();
  const int32_t count = label->Content().Count();
  for (int32_t i = 0; i < count;) {
    if (d[i] != 0) {
      text += char(d[i++]);
      continue;
    }
    if (i + TagSize > count) break;
    if (TagKind(d + i) == TagKinds::UnicodeChar) text += char(TagValue(d + i));
    i += TagSize;
  }
  return text;
}

// Numbering as the file's own list tables define it: outline numbers keep their higher levels,
// and a lettered list goes on counting after tables and text outside it, in the whole file
// and not only in what the reader built.
TEST_F(DocReaderTest, ListsNumberAsTheirTablesSayAfterTheLoad) {
  InstallPostLoadFixups();
  TDocPlan plan;
  plan.ListTable = BuildLevelListTable({
      {10, {{0, 1, u"\x00."s}, {0, 1, u"\x00.\x01"s}, {0, 1, u"\x00.\x01.\x02"s}}},
      {20, {{4, 1, u"\x00)"s}}},
  });
  plan.OverrideTable = BuildOverrideTable({{10, -1}, {20, -1}});
  const auto item = [](const char16_t* text, uint16_t ilfo, uint8_t level) {
    return TDocParSpec{{{text, ""}}, Sprm(0x460B, Le(ilfo, 2)) + Sprm(0x260A, B(level))};
  };
  const auto body = [](const char16_t* text) { return TDocParSpec{{{text, ""}}, ""}; };
  const std::string inTable = Sprm(0x2416, B(1));
  std::string defTable = B(2) + Le(0, 2) + Le(2000, 2) + Le(4000, 2) + std::string(40, '\0');
  const std::string rowSprms =
      inTable + Sprm(0x2417, B(1)) + Sprm(0xD608, Le(uint32_t(defTable.size() + 1), 2) + defTable);
  const auto cell = [&](const char16_t* text) { return TDocParSpec{{{text, ""}}, inTable, 0, u'\a'}; };
  const TDocParSpec rowEnd{{}, rowSprms, 0, u'\a'};
  plan.Pars = {item(u"Intro", 1, 0),  item(u"Scope", 1, 1),  item(u"Terms", 1, 1),  body(u"text"),
               item(u"Deep", 1, 2),   item(u"Aims", 1, 1),   item(u"first", 2, 0),  item(u"second", 2, 0),
               cell(u"A1"),           cell(u"B1"),           rowEnd,                body(u"between"),
               cell(u"A2"),           cell(u"B2"),           rowEnd,                item(u"third", 2, 0),
               item(u"Plan", 1, 0),   item(u"Goals", 1, 1),  body(u"end")};
  TDoc doc(true);
  ASSERT_TRUE(LoadDocBytes(doc, BuildDoc(plan))) << Boxes.Last;
  UninstallPostLoadFixups();
  RenumberLists(doc);
  const int32_t first = doc.StoryFirstPar(Story::Main);
  const std::vector<std::pair<int32_t, std::string>> expected = {
      {0, "1."}, {1, "1.1"}, {2, "1.2"}, {3, ""}, {4, "1.2.1"}, {5, "1.3"}, {6, "a)"}, {7, "b)"},
      {15, "c)"}, {16, "2."}, {17, "2.1"}};
  for (const auto& [offset, text] : expected)
    EXPECT_EQ(LabelText(doc.Par(first + offset)), text) << "paragraph " << offset;
  // The headings' list keeps its nine levels for the lists page to show.
  const TAutoList* headings = doc.ListOfPar(doc.Par(first));
  ASSERT_NE(headings, nullptr);
  EXPECT_EQ(headings->LevelsInUse(), ListLevelCount);
  EXPECT_EQ(FormatListLevelText(*headings, 1, 0, nullptr), u"1.1");
}

// A frame as wide as its text placed at the right or in the middle, as a page number in a
// footer is, keeps its place through the alignment; a frame of its own width, at a measured
// place or around a table leaves the paragraph's alignment as it is.
TEST_F(DocReaderTest, AFrameAtTheRightOrInTheMiddleGivesItsParagraphThatAlignment) {
  const struct {
    const char* Name;
    std::string Sprms;
    int32_t Alignment;
  } cases[] = {
      {"right", Sprm(0x8418, Le(uint16_t(-8), 2)) + Sprm(0x2423, B(2)), 2},
      {"right with zero width", Sprm(0x8418, Le(uint16_t(-8), 2)) + Sprm(0x841A, Le(0, 2)), 2},
      {"centred over a left alignment", Sprm(0x2403, B(0)) + Sprm(0x8418, Le(uint16_t(-4), 2)), 1},
      {"right with a width", Sprm(0x8418, Le(uint16_t(-8), 2)) + Sprm(0x841A, Le(3000, 2)), 0},
      {"at a measured place", Sprm(0x8418, Le(2000, 2)), 0},
      {"not framed", Sprm(0x2403, B(3)), 3},
      {"a cell of a table at the right", Sprm(0x2416, B(1)) + Sprm(0x8418, Le(uint16_t(-8), 2)), 0},
  };
  for (const auto& c : cases) {
    TDocPlan plan;
    plan.Pars = {{{{u"Page 1", ""}}, c.Sprms}};
    TDoc doc(true);
    ASSERT_TRUE(LoadDocBytes(doc, BuildDoc(plan))) << Boxes.Last;
    EXPECT_EQ(doc.Par(doc.StoryFirstPar(Story::Main)).Format()[ParValue::Alignment], c.Alignment) << c.Name;
  }
}

TEST_F(DocReaderTest, AFontNotInTheTableTakesItsAlternateName) {
  TDocPlan plan;
  plan.Fonts = {"Times New Roman", "Nowhere Sans|Arial"};
  plan.Pars = {{{{u"x", Sprm(0x4A4F, Le(1, 2))}}}};
  TDoc doc(true);
  ASSERT_TRUE(LoadDocBytes(doc, BuildDoc(plan))) << Boxes.Last;
  const int32_t font = FormatAtText(doc.Par(doc.StoryFirstPar(Story::Main)))[CharValue::Font];
  EXPECT_EQ(FontManager().Font(font).Name, "Arial");
}

TEST_F(DocReaderTest, DamagedTablesAreRefusedWithTheirPlaceNamed) {
  TDocPlan plan;
  plan.Pars = {{{{u"text", ""}}}};
  TDoc check(true);
  ASSERT_TRUE(LoadDocBytes(check, BuildDoc(plan)));
  const struct {
    const char* Name;
    int32_t FibOffset;
    uint32_t Value;
    const char* Message;
  } cases[] = {
      {"bin table past the table stream", 0x102, 0x7FFFFF00, "1Table stream ends"},
      {"piece table past the table stream", 0x1A2, 0x7FFFFF00, "1Table stream ends"},
      {"style sheet longer than the table stream", 0xA6, 0x7FFFFF00, "1Table stream ends"},
  };
  for (const auto& c : cases) {
    plan.FibPatches = {{c.FibOffset, c.Value}};
    const std::string bytes = BuildDoc(plan);
    TDoc doc(true);
    const int32_t boxes = Boxes.Count;
    EXPECT_FALSE(LoadDocBytes(doc, bytes)) << c.Name;
    EXPECT_EQ(Boxes.Count, boxes + 1) << c.Name;
    EXPECT_NE(Boxes.Last.find("Error opening document"), std::string::npos) << c.Name << ": " << Boxes.Last;
    EXPECT_NE(Boxes.Last.find(c.Message), std::string::npos) << c.Name << ": " << Boxes.Last;
  }
}


// The fields of the main text with their type and instruction, in the order they were added.
std::string FieldList(TDoc& doc) {
  std::string out;
  for (int32_t i = 0; i < doc.FieldCount(); ++i) {
    const TField& field = doc.Field(i);
    out += std::to_string(int32_t(field.Type)) + ":" + WideToUtf8(field.Instruction) + ";";
  }
  return out;
}

TEST_F(DocReaderTest, SymbolRunsAndResultlessSymbolFieldsShowTheirCharacterInTheirFont) {
  const std::string special = Sprm(0x0855, B(1));
  TDocPlan plan;
  plan.Fonts = {"Times New Roman", "Arial", "Symbol"};
  // A symbol run of a private-use character, one of a plain code, one of code 0 (the character
  // itself), one below 32 (nothing), then a SYMBOL field saved without separator.
  const std::u16string field = u"\x13 SYMBOL 183 \\f \"Symbol\" \x15";
  plan.Pars = {{{{u"a", ""},
                 {u"(", special + Sprm(0x6A09, Le(2, 2) + Le(0xF0B7, 2))},
                 {u"(", special + Sprm(0x6A09, Le(2, 2) + Le(0x41, 2))},
                 {u"\u00B1", special + Sprm(0x6A09, Le(2, 2) + Le(0, 2))},
                 {u"(", special + Sprm(0x6A09, Le(2, 2) + Le(0x1F, 2))},
                 {u"b", ""},
                 {field, ""},
                 {u"c", ""}}}};
  // The field table gives the field at position 6 the type SYMBOL.
  plan.TableBlocks = {{0x11A, Le(6, 4) + Le(6 + uint32_t(field.size()) - 1, 4) + Le(7, 4) + Le(0x13 | 57 << 8, 2) +
                                  Le(0x15, 2)}};
  TDoc doc(true);
  ASSERT_TRUE(LoadDocBytes(doc, BuildDoc(plan))) << Boxes.Last;
  EXPECT_EQ(FieldList(doc), "57:SYMBOL 61623 \\f \"Symbol\" \\u;57:SYMBOL 65 \\f \"Symbol\";57:SYMBOL 177 \\f \"Symbol\";"
                            "57:SYMBOL 183 \\f \"Symbol\";");
  EXPECT_EQ(MainText(doc), "a~A\xB1" "b\xB7" "c|");
  const TPar& par = doc.Par(doc.StoryFirstPar(Story::Main));
  // The field's character is set in its font, and the text after it in the run's font again.
  const int32_t symbolFont = FontManager().GetFontIndex("Symbol", CharsetDefault, false);
  const uint8_t* d = par.Content().Data();
  int32_t font = -1;
  int32_t fontOfB7 = -1;
  int32_t fontOfC = -1;
  int32_t unicode = -1;
  for (int32_t i = 0; i < par.Content().Count();) {
    if (d[i] == 0) {
      if (TagKind(d + i) == CharValue::Font) font = TagValue(d + i);
      if (TagKind(d + i) == TagKinds::UnicodeChar) unicode = TagValue(d + i);
      i += TagSize;
      continue;
    }
    if (d[i] == 0xB7) fontOfB7 = font;
    if (d[i] == 'c') fontOfC = font;
    ++i;
  }
  EXPECT_EQ(unicode, 0xF0B7);
  EXPECT_EQ(fontOfB7, symbolFont);
  EXPECT_NE(fontOfC, symbolFont);
}

// The status bar's progress follows the text positions of the stories as paragraphs start, not
// the bytes of the compound file, which are all read before the first paragraph.
TEST_F(DocReaderTest, LoadProgressFollowsTheTextPositions) {
  TDocPlan plan;
  plan.Pars = {{{{u"one", ""}}}, {{{u"two", ""}}}, {{{u"three", ""}}}};
  const std::filesystem::path file = Scratch.Path() / "progress.doc";
  {
    std::ofstream out(file, std::ios::binary);
    out << BuildDoc(plan);
  }
  TFakeLoadHost host;
  DocLoadServices().Host = &host;
  TDoc doc(true);
  TDocOpeningOptions options;
  options.FileName = file;
  options.Format = int32_t(TDocFormat::Doc);
  const bool loaded = LoadDocument(doc, options);
  DocLoadServices() = {};
  ASSERT_TRUE(loaded) << Boxes.Last;
  EXPECT_EQ(MainText(doc), "one|two|three|");
  // The file's size first, then the main text's 14 positions.
  ASSERT_GE(host.Log.size(), 2u);
  EXPECT_EQ(host.Log[0].rfind("begin " + std::to_string(std::filesystem::file_size(file)) + " ", 0), 0u) << host.Log[0];
  EXPECT_EQ(host.Log[1], "begin 14 Loading document \"progress.doc\" ...");
  ASSERT_GE(host.Positions.size(), 3u);
  EXPECT_EQ(std::vector<int64_t>(host.Positions.end() - 3, host.Positions.end()), (std::vector<int64_t>{3, 7, 13}));
}

// The start and end tag places of one field in a paragraph's content; -1 when missing.
std::pair<int32_t, int32_t> FieldTagOffsets(const TPar& par, const TField& field) {
  std::pair<int32_t, int32_t> at{-1, -1};
  const uint8_t* d = par.Content().Data();
  for (int32_t i = 0; i + TagSize <= par.Content().Count();) {
    if (d[i] != 0) {
      ++i;
      continue;
    }
    if (TagValue(d + i) == field.TagRef()) {
      if (TagKind(d + i) == TagKinds::FieldStart) at.first = i;
      if (TagKind(d + i) == TagKinds::FieldEnd) at.second = i;
    }
    i += TagSize;
  }
  return at;
}

// The format in effect at the first place of text in a content stream.
TCharFormat FormatBefore(const std::string& content, const std::string& text) {
  TCharFormat format = DefCharFormat();
  const auto* d = reinterpret_cast<const uint8_t*>(content.data());
  for (size_t at = 0; at < content.size() && content.compare(at, text.size(), text) != 0;) {
    if (d[at] == 0 && at + TagSize <= content.size()) {
      if (TagKind(d + at) < CharValue::Count) format[TagKind(d + at)] = TagValue(d + at);
      at += TagSize;
    } else {
      ++at;
    }
  }
  return format;
}

// Updating a field replaces everything between its tags; the text after the field must keep its
// own format then, so it may not depend on tags inside the result, and as read it has it too.
TEST_F(DocReaderTest, TheTextAfterAFieldKeepsItsFormatWithoutTheResult) {
  const std::string bold = Sprm(0x0835, B(1));
  const std::string italic = Sprm(0x0836, B(1));
  const struct {
    const char* Name;
    std::vector<TDocRunSpec> Runs;
    int32_t Bold;
    int32_t Italic;
  } cases[] = {
      // Plain text, a bold result, italic text that shares its run with the field's end.
      {"italic after a bold result", {{u"a \x13 PAGE \x14", ""}, {u"7", bold}, {u"\x15 b", italic}}, 0, 1},
      // The end shares the result's run; plain text follows.
      {"plain after a bold result and end", {{u"a \x13 PAGE \x14", ""}, {u"7\x15", bold}, {u" b", ""}}, 0, 0},
  };
  for (const auto& c : cases) {
    TDocPlan plan;
    plan.Pars = {{c.Runs}};
    // The field table marks the three field characters.
    plan.TableBlocks = {{0x11A, Le(2, 4) + Le(9, 4) + Le(11, 4) + Le(12, 4) + Le(0x13 | 33 << 8, 2) + Le(0x14, 2) + Le(0x15, 2)}};
    TDoc doc(true);
    ASSERT_TRUE(LoadDocBytes(doc, BuildDoc(plan))) << c.Name << ": " << Boxes.Last;
    EXPECT_EQ(MainText(doc), "a 7 b|") << c.Name;
    ASSERT_EQ(doc.FieldCount(), 1) << c.Name;
    TPar& par = doc.Par(doc.StoryFirstPar(Story::Main));
    const auto [start, end] = FieldTagOffsets(par, doc.Field(0));
    ASSERT_GE(start, 0) << c.Name;
    ASSERT_GT(end, start) << c.Name;
    std::string content(reinterpret_cast<const char*>(par.Content().Data()), size_t(par.Content().Count()));
    ASSERT_NE(content.find(" b"), std::string::npos) << c.Name;
    TCharFormat format = FormatBefore(content, " b");
    EXPECT_EQ(format[CharValue::Italic], c.Italic) << c.Name << ", as read";
    EXPECT_EQ(format[CharValue::Bold], c.Bold) << c.Name << ", as read";
    // Take the result out, tags and all.
    content.erase(size_t(start + TagSize), size_t(end - start - TagSize));
    format = FormatBefore(content, " b");
    EXPECT_EQ(format[CharValue::Italic], c.Italic) << c.Name << ", without the result";
    EXPECT_EQ(format[CharValue::Bold], c.Bold) << c.Name << ", without the result";
  }
}

// A footnote reference placed on a field's end covers the character after that end: the note
// mark lies inside the reference.
TEST_F(DocReaderTest, AReferenceOnAFieldEndCoversTheNextCharacter) {
  const std::string special = Sprm(0x0855, B(1));
  TDocPlan plan;
  plan.Pars = {{{{u"a", ""}, {u"\x13 PAGE \x14", special}, {u"7", ""}, {u"\x15\x02", special}, {u"b", ""}}},
               {{{u"\x02", special}, {u" n", ""}}},
               {{}}};
  // Main text: "a", the field at 1 to 10, the note mark at 11, "b" and the mark (14).
  plan.FibPatches = {{0x4C, 14}, {0x50, 5}};
  plan.TableBlocks = {{0xAA, Le(10, 4) + Le(14, 4) + Le(1, 2)}, {0xB2, Le(0, 4) + Le(4, 4) + Le(7, 4)}};
  TDoc doc(true);
  ASSERT_TRUE(LoadDocBytes(doc, BuildDoc(plan))) << Boxes.Last;
  EXPECT_EQ(MainText(doc), "a7~b|");
  const TField* reference = nullptr;
  for (int32_t f = 0; f < doc.FieldCount(); ++f)
    if (doc.Field(f).Class == FieldClass::NoteReference) reference = &doc.Field(f);
  ASSERT_NE(reference, nullptr);
  const TPar& par = doc.Par(doc.StoryFirstPar(Story::Main));
  const auto [start, end] = FieldTagOffsets(par, *reference);
  ASSERT_GE(start, 0);
  ASSERT_GT(end, start);
  int32_t marks = 0;
  const uint8_t* d = par.Content().Data();
  for (int32_t i = start; i < end; i += TagSize)
    if (d[i] == 0 && TagKind(d + i) == TagKinds::SpecialChar && TagValue(d + i) == PlainCode::NoteMark) ++marks;
  EXPECT_EQ(marks, 1);
}

// Content for a header or footer has no notes, sections or pages of its own; content for a
// place without tables reads its cells as paragraphs.
TEST_F(DocReaderTest, HeaderContentAndContentWithoutTablesKeepToWhatTheirPlaceHolds) {
  const std::string special = Sprm(0x0855, B(1));
  const std::string inTable = Sprm(0x2416, B(1));
  std::string defTable = B(2) + Le(0, 2) + Le(2000, 2) + Le(4000, 2) + std::string(40, '\0');
  const std::string rowSprms = inTable + Sprm(0x2417, B(1)) + Sprm(0xD608, Le(uint32_t(defTable.size() + 1), 2) + defTable);
  TDocPlan plan;
  // "a", a page break, a note reference, "b", a column break, "c"; a section ends after "d";
  // then a table row of two cells and the note's text.
  plan.Pars = {{{{u"a\x0C", ""}, {u"\x02", special}, {u"b\x0E" u"c", ""}}},
               {{{u"d", ""}}, "", 0, u'\f'},
               {{{u"A1", ""}}, inTable, 0, u'\a'},
               {{{u"B1", ""}}, inTable, 0, u'\a'},
               {{}, rowSprms, 0, u'\a'},
               {{{u"e", ""}}},
               {{{u"\x02", special}, {u" n", ""}}},
               {{}}};
  plan.SectionLists = {"", ""};
  plan.FibPatches = {{0x4C, 18}, {0x50, 5}};
  plan.TableBlocks = {{0xAA, Le(2, 4) + Le(18, 4) + Le(1, 2)}, {0xB2, Le(0, 4) + Le(4, 4) + Le(7, 4)}};
  const std::string file = BuildDoc(plan);
  // Main text with its special characters: ~P page break, ~L line break, ~C column break.
  const auto text = [](TDoc& doc) {
    std::string out;
    for (int32_t i = doc.StoryFirstPar(Story::Main); i <= doc.StoryLastPar(Story::Main); ++i) {
      const TPar& par = doc.Par(i);
      for (int32_t k = 0; k < par.Length(); ++k) {
        const uint8_t c = par.Plain().Data()[k];
        out += c == PlainCode::ParEnd || c == PlainCode::CellEnd || c == PlainCode::RowEnd ? std::string("|")
               : c == PlainCode::SectionBreak                                           ? std::string("#")
               : c == PlainCode::PageBreak                                              ? std::string("~P")
               : c == PlainCode::LineBreak                                              ? std::string("~L")
               : c == PlainCode::ColumnBreak                                            ? std::string("~C")
               : c < 32                                                                 ? std::string("~")
                                                                                        : std::string(1, char(c));
      }
    }
    return out;
  };
  const struct {
    const char* Name;
    uint8_t State;
    const char* Text;
    int32_t Sections;
    int32_t References;
    int32_t Rows;
  } cases[] = {
      {"a document", 0, "a~P~b~Cc|d#A1|B1||e|", 2, 1, 1},
      {"header content", LoadState::HeaderFooterContent, "a~L~b~Lc|d|A1|B1||e|", 1, 0, 1},
      {"content without tables", LoadState::NoTables, "a~P~b~Cc|d#A1|B1|e|", 2, 1, 0},
  };
  for (const auto& c : cases) {
    TDoc doc(true);
    if (c.State != 0) doc.SetState(c.State, true);
    ASSERT_TRUE(LoadDocBytes(doc, file)) << c.Name << ": " << Boxes.Last;
    EXPECT_EQ(text(doc), c.Text) << c.Name;
    EXPECT_EQ(doc.SectionCount(), c.Sections) << c.Name;
    int32_t references = 0;
    for (int32_t f = 0; f < doc.FieldCount(); ++f) references += doc.Field(f).Class == FieldClass::NoteReference;
    EXPECT_EQ(references, c.References) << c.Name;
    EXPECT_EQ(doc.StoryCount(Story::Footnotes) > 0, c.References > 0) << c.Name;
    EXPECT_EQ(doc.TableRowCount(), c.Rows) << c.Name;
    for (int32_t p = doc.StoryFirstPar(Story::Main); p <= doc.StoryLastPar(Story::Main) && c.Rows == 0; ++p)
      EXPECT_EQ(doc.Par(p).Format()[ParValue::Table], 0) << c.Name << ", paragraph " << p;
  }
}

}  // namespace
}  // namespace tessarin::test
