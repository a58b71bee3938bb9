#include "document/io/rtf/RtfReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/editing/InsertDocument.h"
#include "document/io/rtf/RtfTestSupport.h"
#include "document/io/TDocLoader.h"
#include "document/model/TDoc.h"
#include "document/model/TField.h"
#include "document/model/TTableRow.h"
#include "foundation/FormatManagersFixture.h"
#include "foundation/ScratchFolders.h"
#include "foundation/TFontManager.h"
#include "foundation/TTabManager.h"
#include "support/ParBuilder.h"

namespace tessarin::test {
namespace {

constexpr int32_t Red = 0x0000FF;
constexpr int32_t ShadingBlue = 0xFF0000;
const std::string ColorTable = "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";

// Loads RTF text through the load routine into hidden documents, with the shared managers
// the reader needs made on fake fonts.
class RtfReaderStructureTest : public TFakeFoldersTest {
protected:
  void SetUp() override {
    TFakeFoldersTest::SetUp();
    BeginRtfLoading(FFontSystem, nullptr);
  }
  void TearDown() override {
    EndRtfLoading();
    TFakeFoldersTest::TearDown();
  }

  std::unique_ptr<TDoc> Load(std::string_view rtf) { return LoadRtfText(rtf); }

  // A story's content streams one after the other, with the numbers of rows, sections and
  // fields left out: they are program-wide and differ from run to run.
  std::string Describe(const TDoc& doc, int32_t story = Story::Main) const {
    const std::string text = DescribeStory(Builder, doc, story);
    static const std::regex objects(R"(\{(row|sect) \d+\})");
    static const std::regex fields(R"(\{([<>])#\d+\})");
    return std::regex_replace(std::regex_replace(text, objects, "{$1}"), fields, "{$1}");
  }

  std::string Read(std::string_view rtf) {
    const std::unique_ptr<TDoc> doc = Load(rtf);
    return doc ? Describe(*doc) : "(load failed)";
  }

  TFixtureFontSystem FFontSystem;
  TParBuilder Builder;
};

TEST_F(RtfReaderStructureTest, ParagraphFormatCarriesOverUntilPard) {
  const std::unique_ptr<TDoc> doc = Load("{\\rtf1\\qc\\li720 a\\par b\\par\\pard c\\par\\qr d}");
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->StoryCount(Story::Main), 4);
  const int32_t expected[][2] = {{1, 720}, {1, 720}, {0, 0}, {2, 0}};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(doc->Par(i).Format()[ParValue::Alignment], expected[i][0]) << i;
    EXPECT_EQ(doc->Par(i).Format()[ParValue::LeftIndent], expected[i][1]) << i;
  }
}

TEST_F(RtfReaderStructureTest, EndsOfParagraphsCellsRowsAndSections) {
  const struct {
    const char* Rtf;
    const char* Expected;
  } cases[] = {
      {"a\\par b", "a{par}b"},
      // Ends are dropped with deleted text and inside field instructions; \sect is not dropped
      // with deleted text.
      {"a{\\deleted \\par\\cell\\row}b", "ab"},
      {"a{\\deleted \\sect}b", "a{sect}b"},
      {"\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row after", "a{cell}b{cell}{row}after"},
      // Cell ends missing at the row end are added as empty cells.
      {"\\trowd\\cellx1000\\cellx2000\\cellx3000\\intbl a\\cell\\row", "a{cell}{cell}{cell}{row}"},
      // A section break cannot stand in a table.
      {"\\intbl a\\sect b", "a{par}b"},
      {"a\\sect b\\sect c", "a{sect}b{sect}c"},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(std::string("{\\rtf1 ") + c.Rtf + "}"), c.Expected) << c.Rtf;
}

// A row definition is no formatting of the text: what the text was given before it goes on.
// Each paragraph repeats the formatting it starts with.
TEST_F(RtfReaderStructureTest, CharacterFormattingGoesOnAcrossARowDefinition) {
  const struct {
    const char* Rtf;
    const char* Expected;
  } cases[] = {
      {R"(\b\trowd\cellx1000\intbl a\cell\row b)", "{b1}a{cell}{b1}{row}{b1}b"},
      {R"(\i x\par\trowd\trgaph108\cellx1000\cellx2000\intbl a\cell b\cell\row)", "{i1}x{par}{i1}a{cell}{i1}b{cell}{i1}{row}"},
      {R"(\trowd\cellx1000\intbl a\cell\row\ul\trowd\cellx1000\intbl b\cell\row c)",
       "a{cell}{row}{ul1}b{cell}{ul1}{row}{ul1}c"},
      {R"({\b\trowd\cellx1000\intbl a\cell\row}c)", "{b1}a{cell}{b1}{row}{b1}{b0}c"},
      // \plain after the definition is what ends the formatting.
      {R"(\b\trowd\cellx1000\pard\plain\intbl a\cell\row b)", "{b1}{b0}{lang1033}a{cell}{row}b"},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(std::string("{\\rtf1 ") + c.Rtf + "}"), c.Expected) << c.Rtf;
}

TEST_F(RtfReaderStructureTest, RowsAndSectionsKeepRecordsOnlyForTheCellsAndColumnsTheyHave) {
  // Files of nothing but row or section ends would otherwise keep records for the most cells
  // and columns there can be, kilobytes a word.
  const std::unique_ptr<TDoc> doc =
      Load("{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row\\row\\pard x\\sect y\\sect"
           "\\cols3\\colno2\\colw2000 z}");
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->TableRowCount(), 2);
  for (int32_t r = 0; r < 2; ++r) {
    const TRowFormat& row = doc->TableRow(r).Format;
    EXPECT_EQ(row.CellCount, 2) << r;
    EXPECT_EQ(row.Cells.Stored(), 2u) << r;
    EXPECT_EQ(row.Cells[1].RightEdge, 2000) << r;
    // Cells the row does not have read as fresh records.
    EXPECT_EQ(row.Cells[40].RightEdge, 0) << r;
  }
  ASSERT_EQ(doc->SectionCount(), 3);
  EXPECT_EQ(doc->Section(0).Format.Columns.Stored(), 0u);
  EXPECT_EQ(doc->Section(2).Format.Columns.Stored(), 2u);
  EXPECT_EQ(doc->Section(2).Format.Columns[1].Width, 2000);
}

TEST_F(RtfReaderStructureTest, CellEndsAndCellDefinitionsThatDisagree) {
  // Two definitions and three cell ends: the third cell lies 720 twips beyond the second.
  const std::unique_ptr<TDoc> more =
      Load("{\\rtf1\\trowd\\trleft100\\cellx1000\\cellx2000\\intbl a\\cell b\\cell c\\cell\\row}");
  ASSERT_TRUE(more);
  ASSERT_EQ(more->TableRowCount(), 1);
  const TRowFormat& row = more->TableRow(0).Format;
  ASSERT_EQ(row.CellCount, 3);
  EXPECT_EQ(row.Cells[0].RightEdge, 1000);
  EXPECT_EQ(row.Cells[2].RightEdge, 2720);
  EXPECT_EQ(row.Cells[2].MarginLeft, UndefValue);
  EXPECT_EQ(Describe(*more), "a{cell}b{cell}c{cell}{row}");

  // Without any definition the first cell is measured from the row's left edge.
  const std::unique_ptr<TDoc> none = Load("{\\rtf1\\trowd\\trleft-200\\intbl a\\cell\\row}");
  ASSERT_TRUE(none);
  ASSERT_EQ(none->TableRow(0).Format.CellCount, 1);
  EXPECT_EQ(none->TableRow(0).Format.Cells[0].RightEdge, 520);

  // Tables are one level deep: a nested table's definitions, kept in an ignorable group, leave
  // the outer row as it is; each inner cell becomes a paragraph of the outer cell, and the
  // group of text for readers without nested tables is not read as well. Horizontally merged
  // cells stay cells of their own.
  const std::unique_ptr<TDoc> nested = Load(
      "{\\rtf1\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\intbl a\\itap2 b\\nestcell x\\nestcell"
      "{\\*\\nesttableprops\\trowd\\cellx500\\cellx600\\cellx700\\nestrow}{\\nonesttables b\\tab x\\par}"
      "\\itap1 \\cell c\\cell\\row}");
  ASSERT_TRUE(nested);
  ASSERT_EQ(nested->TableRowCount(), 1);
  EXPECT_EQ(nested->TableRow(0).Format.CellCount, 2);
  EXPECT_EQ(nested->TableRow(0).Format.Cells[1].RightEdge, 2000);
  EXPECT_EQ(Describe(*nested), "ab{par}x{par}{cell}c{cell}{row}");
  for (int32_t p = 0; p < nested->ParCount() - 1; ++p)
    EXPECT_NE(nested->Par(p).Format()[ParValue::Table], 0) << "paragraph " << p << " stays in the table";
}

TEST_F(RtfReaderStructureTest, RowsWithoutTrowdShareTheRowBefore) {
  const std::unique_ptr<TDoc> doc = Load(
      "{\\rtf1\\trowd\\trqc\\clvmgf\\cellx1500\\cellx3000\\intbl a\\cell b\\cell\\row "
      "\\intbl c\\cell d\\cell\\row\\trowd\\clvmrg\\cellx1500\\intbl e\\cell\\row\\pard z}");
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->TableRowCount(), 3);
  const TRowFormat& first = doc->TableRow(0).Format;
  const TRowFormat& second = doc->TableRow(1).Format;
  EXPECT_NE(&doc->TableRow(0), &doc->TableRow(1));
  EXPECT_EQ(second.CellCount, 2);
  EXPECT_EQ(second.Alignment, 1);
  EXPECT_EQ(second.Cells[1].RightEdge, first.Cells[1].RightEdge);
  // A vertical merge: the first cell starts it, the cell below continues it.
  EXPECT_EQ(first.Cells[0].VMergeFirst, 1);
  EXPECT_EQ(first.Cells[0].VMerged, 1);
  const TRowFormat& third = doc->TableRow(2).Format;
  EXPECT_EQ(third.CellCount, 1);
  EXPECT_EQ(third.Alignment, 0);
  EXPECT_EQ(third.Cells[0].VMergeFirst, 0);
  EXPECT_EQ(third.Cells[0].VMerged, 1);
  EXPECT_EQ(Describe(*doc), "a{cell}b{cell}{row}c{cell}d{cell}{row}e{cell}{row}z");
  EXPECT_EQ(doc->Par(doc->StoryLastPar(Story::Main)).Format()[ParValue::Table], 0);
  EXPECT_TRUE(doc->HasState(LoadState::TablesRead));
}

TEST_F(RtfReaderStructureTest, RowAndCellWords) {
  const std::unique_ptr<TDoc> doc = Load(
      "{\\rtf1" + ColorTable +
      "\\trowd\\trkeep\\trhdr\\trqr\\trleft-40000\\trrh400\\trgaph-5\\trpaddt40000\\trpaddb60"
      "\\trftsWidth2\\trwWidth5000\\trcbpat2\\trshdng12000"
      "\\trbrdrl\\brdrdb\\brdrw10\\brdrcf1\\trbrdrv\\brdrnone"
      "\\clbrdrt\\brdrs\\brdrw15\\brdrw30\\brdrcf2\\clbrdrb\\brdrdashdotstr\\clpadl-3\\clpadr90"
      "\\clvertalc\\clcbpat1\\clrltvwdth\\cellx40000"
      "\\brdrs\\clcbpat9\\clvertalb\\cellx2000\\intbl a\\cell b\\cell\\row}");
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->TableRowCount(), 1);
  const TRowFormat& row = doc->TableRow(0).Format;
  EXPECT_EQ(row.KeepTogether, 1);
  EXPECT_EQ(row.HeaderRow, 1);
  EXPECT_EQ(row.Alignment, 2);
  EXPECT_EQ(row.LeftEdge, -31680);
  EXPECT_EQ(row.Height, 400);
  EXPECT_EQ(row.MarginLeft, 0);
  EXPECT_EQ(row.MarginRight, 0);
  EXPECT_EQ(row.MarginTop, 31680);
  EXPECT_EQ(row.MarginBottom, 60);
  EXPECT_EQ(row.PreferredWidth, 5000);
  EXPECT_EQ(row.Shading, ShadingBlue);
  EXPECT_EQ(row.TableBorders[0], (TBorderRecord{10, 3, Red, {}}));
  EXPECT_EQ(row.TableBorders[5], (TBorderRecord{0, NoBorder, AutoColor, {}}));
  EXPECT_EQ(row.TableBorders[1], (TBorderRecord{0, 0, AutoColor, {}}));
  ASSERT_EQ(row.CellCount, 2);
  const TCellRecord& a = row.Cells[0];
  EXPECT_EQ(a.RightEdge, 31680);
  // Each border word fills its target once: the second width goes nowhere.
  EXPECT_EQ(a.Borders[BorderSide::Top], (TBorderRecord{15, 1, ShadingBlue, {}}));
  EXPECT_EQ(a.Borders[BorderSide::Bottom], (TBorderRecord{0, 23, AutoColor, {}}));
  EXPECT_EQ(a.Borders[BorderSide::Left].Kind, 0);
  EXPECT_EQ(a.MarginLeft, 0);
  EXPECT_EQ(a.MarginRight, 90);
  EXPECT_EQ(a.MarginTop, UndefValue);
  EXPECT_EQ(a.VAlign, 1);
  EXPECT_EQ(a.Shading, Red);
  EXPECT_EQ(a.RelativeWidth, 1);
  // After \cellx the border targets are gone and the cell record is cleared.
  const TCellRecord& b = row.Cells[1];
  for (const TBorderRecord& border : b.Borders) EXPECT_EQ(border, (TBorderRecord{0, 0, AutoColor, {}}));
  EXPECT_EQ(b.Shading, AutoColor);
  EXPECT_EQ(b.VAlign, 2);
  EXPECT_EQ(b.RelativeWidth, 0);

  // A preferred width counts only in twips.
  const std::unique_ptr<TDoc> percent =
      Load("{\\rtf1\\trowd\\trftsWidth3\\trwWidth5000\\cellx1000\\intbl a\\cell\\row}");
  ASSERT_TRUE(percent);
  EXPECT_EQ(percent->TableRow(0).Format.PreferredWidth, 0);
}

// The records keep one background colour: a shading percentage of a pattern colour becomes the
// colour it shows where the file gives no background of its own.
TEST_F(RtfReaderStructureTest, ShadingWithoutABackgroundBecomesTheBackground) {
  constexpr int32_t HalfRed = 0x8080FF;      // red at 50 % on white
  constexpr int32_t QuarterBlack = 0xBFBFBF;  // the automatic pattern colour, black, at 25 %
  const struct {
    const char* Words;
    int32_t Expected;
  } cases[] = {
      {"\\clcfpat1\\clshdng5000", HalfRed},
      {"\\clshdng5000\\clcfpat1", HalfRed},
      {"\\clshdng2500", QuarterBlack},
      {"\\clshdng10000\\clcfpat1", Red},
      {"\\clcbpat0\\clcfpat1\\clshdng5000", HalfRed},
      // A background of the file's own stays.
      {"\\clcbpat2\\clcfpat1\\clshdng5000", ShadingBlue},
      {"\\clcfpat1\\clshdng5000\\clcbpat2", ShadingBlue},
      // A pattern colour without shading, and shading out of range, show nothing.
      {"\\clcfpat1", AutoColor},
      {"\\clcfpat1\\clshdng0", AutoColor},
      {"\\clcfpat1\\clshdng12000", AutoColor},
      {"\\clcfpat1\\clshdng-5", AutoColor},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<TDoc> doc = Load("{\\rtf1" + ColorTable + "\\trowd" + c.Words +
                                           "\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row}");
    ASSERT_TRUE(doc) << c.Words;
    ASSERT_EQ(doc->TableRowCount(), 1) << c.Words;
    EXPECT_EQ(doc->TableRow(0).Format.Cells[0].Shading, c.Expected) << c.Words;
    // The shading words belong to the cell they stand before.
    EXPECT_EQ(doc->TableRow(0).Format.Cells[1].Shading, AutoColor) << c.Words;
  }

  const struct {
    const char* Words;
    int32_t Expected;
  } rows[] = {
      {"\\trcfpat1\\trshdng5000", HalfRed},
      {"\\trshdng2500", QuarterBlack},
      {"\\trcbpat2\\trcfpat1\\trshdng5000", ShadingBlue},
      {"\\trcfpat1\\trshdng12000", AutoColor},
      // \trowd forgets the shading of the row before.
      {"\\trcfpat1\\trshdng5000\\trowd", AutoColor},
  };
  for (const auto& c : rows) {
    const std::unique_ptr<TDoc> doc =
        Load("{\\rtf1" + ColorTable + "\\trowd" + c.Words + "\\cellx1000\\intbl a\\cell\\row}");
    ASSERT_TRUE(doc) << c.Words;
    ASSERT_EQ(doc->TableRowCount(), 1) << c.Words;
    EXPECT_EQ(doc->TableRow(0).Format.Shading, c.Expected) << c.Words;
  }
}

// Border widths stay within a page's size; a width without a style word leaves the border not set.
TEST_F(RtfReaderStructureTest, BorderWidthsFromTheFileAreChecked) {
  const struct {
    const char* words;
    TBorderRecord bottom;
  } cases[] = {
      {"\\clbrdrb\\brdrs\\brdrw15", {15, SingleBorder, AutoColor, {}}},
      {"\\clbrdrb\\brdrs\\brdrw2147483647", {31680, SingleBorder, AutoColor, {}}},
      {"\\clbrdrb\\brdrs\\brdrw-20", {0, SingleBorder, AutoColor, {}}},
      {"\\clbrdrb\\brdrw10", {10, 0, AutoColor, {}}},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<TDoc> doc =
        Load(std::string("{\\rtf1\\trowd\\trbrdrt\\brdrs\\brdrw99999") + c.words + "\\cellx1000\\intbl a\\cell\\row}");
    ASSERT_TRUE(doc) << c.words;
    const TRowFormat& row = doc->TableRow(0).Format;
    EXPECT_EQ(row.TableBorders[1].Width, 31680) << c.words;
    EXPECT_EQ(row.Cells[0].Borders[BorderSide::Bottom], c.bottom) << c.words;
  }
}

TEST_F(RtfReaderStructureTest, ARowHoldsAtMost63Cells) {
  std::string rtf = "{\\rtf1\\trowd";
  for (int32_t i = 1; i <= 70; ++i) rtf += "\\cellx" + std::to_string(i * 100);
  rtf += "\\intbl ";
  for (int32_t i = 0; i < 65; ++i) rtf += "c\\cell ";
  rtf += "\\row}";
  const std::unique_ptr<TDoc> doc = Load(rtf);
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->TableRowCount(), 1);
  EXPECT_EQ(doc->TableRow(0).Format.CellCount, MaxTableCells);
  EXPECT_EQ(doc->TableRow(0).Format.Cells[62].RightEdge, 6300);
  // The 64th and 65th cell ends end paragraphs instead.
  std::string expected;
  for (int32_t i = 0; i < 63; ++i) expected += "c{cell}";
  expected += "c{par}c{par}{row}";
  EXPECT_EQ(Describe(*doc), expected);
}

TEST_F(RtfReaderStructureTest, SectionsWithTheirOwnPagesAndColumns) {
  const std::unique_ptr<TDoc> doc = Load(
      "{\\rtf1\\paperw11906\\paperh16838\\margl1000\\margr1100\\margmirror\\facingp\\sbkodd one\\sect"
      "\\sectd\\pgwsxn16838\\pghsxn11906\\lndscpsxn\\cols2\\colsx500\\linebetcol\\titlepg\\sbkodd two\\sect"
      "\\sectd\\sbknone\\cols3\\colno2\\colw3000\\colsr400 three}");
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->SectionCount(), 3);
  EXPECT_EQ(Describe(*doc), "one{sect}two{sect}three");
  const TSection& first = doc->Section(0);
  EXPECT_EQ(first.PageParams.PageWidth, 11906);
  EXPECT_EQ(first.PageParams.PageHeight, 16838);
  EXPECT_EQ(first.PageParams.MirrorMargins, 1);
  EXPECT_EQ(first.PageParams.DifferentOddEven, 1);
  // A break kind tells how the next section starts: it belongs to the section that ended last.
  EXPECT_EQ(first.Format.SectionBreakKind, 3);
  const TSection& second = doc->Section(1);
  EXPECT_EQ(second.PageParams.PageWidth, 16838);
  EXPECT_EQ(second.PageParams.PageHeight, 11906);
  EXPECT_EQ(second.PageParams.Orientation, 1);
  EXPECT_EQ(second.PageParams.DifferentFirstPage, 1);
  // \sectd takes the first section's margins and keeps the document-wide flags.
  EXPECT_EQ(second.PageParams.LeftMargin, 1000);
  EXPECT_EQ(second.PageParams.RightMargin, 1100);
  EXPECT_EQ(second.PageParams.MirrorMargins, 1);
  EXPECT_EQ(second.Format.ColumnCount, 2);
  EXPECT_EQ(second.Format.Spacing, 500);
  EXPECT_EQ(second.Format.EqualWidth, 1);
  EXPECT_EQ(second.Format.LineBetween, 1);
  EXPECT_EQ(second.Format.SectionBreakKind, 0);
  const TSection& third = doc->Section(2);
  EXPECT_EQ(third.PageParams.PageWidth, 11906);
  EXPECT_EQ(third.PageParams.Orientation, 0);
  EXPECT_EQ(third.Format.ColumnCount, 3);
  EXPECT_EQ(third.Format.EqualWidth, 0);
  EXPECT_EQ(third.Format.Columns[1].Width, 3000);
  EXPECT_EQ(third.Format.Columns[1].Spacing, 400);
  EXPECT_EQ(third.PageParams.DifferentFirstPage, 0);
}

TEST_F(RtfReaderStructureTest, SectionWords) {
  using TGet = int32_t (*)(const TDoc&);
  const struct {
    const char* Rtf;
    TGet Get;
    int32_t Expected;
  } cases[] = {
      {"\\cols0", [](const TDoc& d) { return d.Section(0).Format.ColumnCount; }, 1},
      {"\\cols100", [](const TDoc& d) { return d.Section(0).Format.ColumnCount; }, 64},
      // \colno5 with two columns means the second.
      {"\\cols2\\colno5\\colw2000", [](const TDoc& d) { return d.Section(0).Format.Columns[1].Width; }, 2000},
      {"\\pgncont\\pgnstarts7", [](const TDoc& d) { return d.Section(0).PageNumberStart; }, 7},
      {"\\pgnstarts7\\pgncont", [](const TDoc& d) { return d.Section(0).PageNumberStart; }, -1},
      {"\\pgnrestart", [](const TDoc& d) { return d.Section(0).PageNumberStart; }, 1},
      {"\\pgnlcltr", [](const TDoc& d) { return int32_t(d.Section(0).PageNumberFormat); }, 1},
      {"\\pgnucrm", [](const TDoc& d) { return int32_t(d.Section(0).PageNumberFormat); }, 4},
      // A section whose page numbers take another format than the section before's says so.
      {"\\pgnucrm", [](const TDoc& d) { return int32_t(d.Section(0).PageNumberFormatChanges); }, 0},
      {"\\pgnlcrm a\\sect\\pgndec", [](const TDoc& d) { return int32_t(d.Section(1).PageNumberFormatChanges); }, 1},
      {"\\pgnlcrm a\\sect\\pgnlcrm", [](const TDoc& d) { return int32_t(d.Section(1).PageNumberFormatChanges); }, 0},
      {"\\pgnlcrm a\\sect\\pgndec b\\sect\\pgndec",
       [](const TDoc& d) { return int32_t(d.Section(2).PageNumberFormatChanges); }, 0},
      {"\\ftntj", [](const TDoc& d) { return int32_t(d.Section(0).Footnotes.Position); }, 2},
      {"\\ftnstart0", [](const TDoc& d) { return d.Section(0).Footnotes.StartNumber; }, 1},
      {"\\sftnstart99999", [](const TDoc& d) { return d.Section(0).Footnotes.StartNumber; }, 16383},
      {"\\ftnnruc", [](const TDoc& d) { return d.Section(0).Footnotes.NumberFormat; }, 1},
      {"\\sftnnchi", [](const TDoc& d) { return d.Section(0).Footnotes.NumberFormat; }, 9},
      {"\\ftnrstpg", [](const TDoc& d) { return int32_t(d.Section(0).Footnotes.Restart); }, 2},
      {"\\aenddoc\\aendnotes", [](const TDoc& d) { return int32_t(d.Section(0).Endnotes.Position); }, 0},
      {"\\aftnnalc", [](const TDoc& d) { return d.Section(0).Endnotes.NumberFormat; }, 4},
      {"\\aftnnalc", [](const TDoc& d) { return d.Section(0).Footnotes.NumberFormat; }, 0},
      {"\\saftnstart5", [](const TDoc& d) { return d.Section(0).Endnotes.StartNumber; }, 5},
      {"\\aftnrestart", [](const TDoc& d) { return int32_t(d.Section(0).Endnotes.Restart); }, 1},
      {"\\headery500\\footery600", [](const TDoc& d) { return d.Section(0).PageParams.FooterDistance; }, 600},
      // Endnotes gather at the document's end unless a section places them.
      {"", [](const TDoc& d) { return int32_t(d.Section(0).PageParams.SuppressEndnotes); }, 1},
      {"\\endnhere", [](const TDoc& d) { return int32_t(d.Section(0).PageParams.SuppressEndnotes); }, 0},
      // \sectd returns a later section to holding its endnotes back, as a file's sections do by default.
      {"\\endnhere a\\sect\\sectd", [](const TDoc& d) { return int32_t(d.Section(1).PageParams.SuppressEndnotes); }, 1},
      {"a\\sect\\sectd\\endnhere", [](const TDoc& d) { return int32_t(d.Section(1).PageParams.SuppressEndnotes); }, 0},
      // Without a section break there is no section for a break kind, and \sectd changes nothing.
      {"\\sbkodd", [](const TDoc& d) { return int32_t(d.Section(0).Format.SectionBreakKind); }, 1},
      {"\\margl900\\cols2\\sectd", [](const TDoc& d) { return d.Section(0).PageParams.LeftMargin; }, 900},
      {"\\margl900\\cols2\\sectd", [](const TDoc& d) { return d.Section(0).Format.ColumnCount; }, 2},
      // After a break, \sectd goes back to the defaults but keeps the note options.
      {"\\ftnnauc a\\sect\\cols2\\pgnucrm\\sectd", [](const TDoc& d) { return d.Section(1).Format.ColumnCount; }, 1},
      {"\\ftnnauc a\\sect\\cols2\\pgnucrm\\sectd",
       [](const TDoc& d) { return int32_t(d.Section(1).PageNumberFormat); }, 0},
      {"\\ftnnauc a\\sect\\cols2\\sectd", [](const TDoc& d) { return d.Section(1).Footnotes.NumberFormat; }, 3},
      // A copy that reached its last section's end says so there; an earlier section's mark
      // says nothing of the last.
      {"", [](const TDoc& d) { return int32_t(d.HasState(LastSectionReadWholeState)); }, 0},
      {"\\sectfullsaved", [](const TDoc& d) { return int32_t(d.HasState(LastSectionReadWholeState)); }, 1},
      {"\\sectfullsaved a\\sect\\sectd",
       [](const TDoc& d) { return int32_t(d.HasState(LastSectionReadWholeState)); }, 0},
      {"\\sectfullsaved a\\sect\\sectd\\sectfullsaved",
       [](const TDoc& d) { return int32_t(d.HasState(LastSectionReadWholeState)); }, 1},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<TDoc> doc = Load(std::string("{\\rtf1") + c.Rtf + " x}");
    ASSERT_TRUE(doc) << c.Rtf;
    EXPECT_EQ(c.Get(*doc), c.Expected) << c.Rtf;
  }
}

TEST_F(RtfReaderStructureTest, PageSizesFromTheFileAreChecked) {
  // A page without size takes the default one; sizes are kept between 1 and 22 inches, and
  // margins leave text room on the page. Every section is checked, not only the first.
  const struct {
    const char* Rtf;
    int32_t Width, Height, Left, Right, Top, Bottom;
  } cases[] = {
      {"\\paperw0\\paperh-5", 12240, 15840, 1800, 1800, 1440, 1440},
      {"\\paperw99999999\\paperh100", 31680, 1440, 1800, 1800, 1260, 0},
      {"\\margl-500\\margr20000\\margt-1\\margb99999", 12240, 15840, 0, 12060, 0, 15660},
      {"\\margl2147483647", 12240, 15840, 12060, 0, 1440, 1440},
      {"a\\sect\\pgwsxn-1\\pghsxn0\\margtsxn16000", 12240, 15840, 1800, 1800, 15660, 0},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<TDoc> doc = Load(std::string("{\\rtf1") + c.Rtf + " x}");
    ASSERT_TRUE(doc) << c.Rtf;
    const TPageParams& page = doc->Section(doc->SectionCount() - 1).PageParams;
    EXPECT_EQ(page.PageWidth, c.Width) << c.Rtf;
    EXPECT_EQ(page.PageHeight, c.Height) << c.Rtf;
    EXPECT_EQ(page.LeftMargin, c.Left) << c.Rtf;
    EXPECT_EQ(page.RightMargin, c.Right) << c.Rtf;
    EXPECT_EQ(page.TopMargin, c.Top) << c.Rtf;
    EXPECT_EQ(page.BottomMargin, c.Bottom) << c.Rtf;
    EXPECT_GE(page.PageWidth - page.LeftMargin - page.RightMargin, 180) << c.Rtf;
    EXPECT_GE(page.PageHeight - page.TopMargin - page.BottomMargin, 180) << c.Rtf;
  }
}

TEST_F(RtfReaderStructureTest, HeadersAndFootersBecomeAreasOfTheirSection) {
  const std::unique_ptr<TDoc> doc = Load(
      "{\\rtf1\\facingp\\titlepg{\\header \\pard\\qc right\\par}{\\headerl left}{\\headerf}"
      "{\\footerf first\\par second\\par}{\\footer {\\b f}}body\\sect\\sectd{\\headerr two}more}");
  ASSERT_TRUE(doc);
  EXPECT_EQ(Describe(*doc), "body{sect}more");
  const TSection& first = doc->Section(0);
  const TSection& second = doc->Section(1);
  // The empty first-page header leaves its slot empty.
  EXPECT_EQ(first.HeaderFooter[HeaderFooterSlot::FirstHeader], nullptr);
  EXPECT_EQ(first.HeaderFooter[HeaderFooterSlot::EvenFooter], nullptr);
  const int32_t slotOrder[] = {HeaderFooterSlot::OddHeader, HeaderFooterSlot::EvenHeader, HeaderFooterSlot::FirstFooter,
                               HeaderFooterSlot::OddFooter};
  int32_t par = doc->StoryFirstPar(Story::HeadersFooters);
  for (const int32_t slot : slotOrder) {
    const TField* area = first.HeaderFooter[size_t(slot)];
    ASSERT_NE(area, nullptr) << slot;
    EXPECT_EQ(area->Class, FieldClass::HeaderFooter);
    // Each area's story starts with its field's start tag.
    EXPECT_EQ(Builder.Describe(doc->Par(par)).rfind("{<#" + std::to_string(area->TagRef()) + "}", 0), 0u) << slot;
    par += slot == HeaderFooterSlot::FirstFooter ? 2 : 1;
  }
  ASSERT_NE(second.HeaderFooter[HeaderFooterSlot::OddHeader], nullptr);
  EXPECT_EQ(second.HeaderFooter[HeaderFooterSlot::EvenHeader], nullptr);
  // Every area ends with a paragraph end, also without \par, and the empty paragraph after a
  // final \par is gone.
  EXPECT_EQ(Describe(*doc, Story::HeadersFooters),
            "{<}right{par}{>}{<}left{par}{>}{<}first{par}second{par}{>}{<}{b1}f{b0}{par}{>}{<}two{par}{>}");
  EXPECT_EQ(doc->Par(doc->StoryFirstPar(Story::HeadersFooters)).Format()[ParValue::Alignment], 1);
  // The body's paragraph format is not touched by the header's.
  EXPECT_EQ(doc->Par(0).Format()[ParValue::Alignment], 0);
}

TEST_F(RtfReaderStructureTest, FootnotesAndEndnotesWithTheirReferences) {
  const std::unique_ptr<TDoc> doc = Load(
      "{\\rtf1{\\footnote \\pard\\chftn  auto}Text*{\\footnote star\\par}{\\b x{\\footnote\\ftnalt \\chftn  end}}y}");
  ASSERT_TRUE(doc);
  EXPECT_EQ(Describe(*doc), "{<}{note}{>}Text{<}*{>}{b1}{<}x{>}{b0}y");
  EXPECT_EQ(Describe(*doc, Story::Footnotes), "{<}{note} auto{par}{>}{<}star{par}{par}{>}");
  EXPECT_EQ(Describe(*doc, Story::Endnotes), "{<}{note} end{par}{>}");

  std::vector<const TField*> references;
  for (int32_t i = 0; i < doc->FieldCount(); ++i)
    if (doc->Field(i).Class == FieldClass::NoteReference) references.push_back(&doc->Field(i));
  ASSERT_EQ(references.size(), 3u);
  const uint8_t noteTypes[] = {0, 0, 1};
  const bool automatic[] = {true, false, false};
  for (size_t i = 0; i < references.size(); ++i) {
    const TField* text = references[i]->NoteText;
    ASSERT_NE(text, nullptr) << i;
    EXPECT_EQ(text->Class, FieldClass::NoteText) << i;
    EXPECT_EQ(text->NoteRef, references[i]) << i;
    EXPECT_EQ(text->NoteType, noteTypes[i]) << i;
    EXPECT_EQ((references[i]->Flags & FieldFlags::AutoNumbered) != 0, automatic[i]) << i;
  }
}

TEST_F(RtfReaderStructureTest, NotesOneAfterAnotherEncloseTheirOwnMarks) {
  // The mark is found from the end of the paragraph and from the note before it, behind the
  // format and field tags that follow it.
  EXPECT_EQ(Read("{\\rtf1 a{\\footnote x}b{\\b1}{\\footnote y}{\\footnote z}c{\\footnote w}}"),
            "{<}a{>}{<}{<}b{b1}{b0}{>}{>}{<}c{>}");
  std::string many = "{\\rtf1 ";
  for (int32_t i = 0; i < 200; ++i) many += (i % 3 == 0 ? "t" : "") + std::string("{\\footnote n}");
  const std::unique_ptr<TDoc> doc = Load(many + "}");
  ASSERT_TRUE(doc);
  int32_t references = 0;
  for (int32_t i = 0; i < doc->FieldCount(); ++i)
    if (doc->Field(i).Class == FieldClass::NoteReference) ++references;
  EXPECT_EQ(references, 200);
  EXPECT_EQ(doc->Par(0).Length(), 67) << "the marks are the text's own characters";
}

TEST_F(RtfReaderStructureTest, GroupsInsideNotesAndHeadersKeepTheTextAroundThem) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      // A table row in a header does not disturb the row around it.
      {"\\trowd\\cellx1000\\intbl a{\\header \\trowd\\cellx500\\intbl h\\cell\\row}\\cell\\row",
       "a{cell}{row}"},
      // A note inside a note, or a header inside a note, is dropped.
      {"a{\\footnote n{\\footnote m}{\\header h}}b", "{<}a{>}b"},
      // Deleted text takes a note with it.
      {"a{\\deleted {\\footnote n}}b", "ab"},
      // A shape's text box reads as paragraphs in place.
      {"a{\\*\\shpinst{\\sp{\\sn x}{\\sv 1}}t\\par u}b", "at{par}ub"},
  };
  for (const auto& [rtf, expected] : cases) EXPECT_EQ(Read(std::string("{\\rtf1 ") + rtf + "}"), expected) << rtf;

  const std::unique_ptr<TDoc> doc = Load(
      "{\\rtf1\\trowd\\cellx1000\\intbl a{\\header \\trowd\\cellx500\\cellx900\\intbl h\\cell\\row}\\cell\\row}");
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->TableRowCount(), 2);
  // The header's row comes first; the body's row keeps its own single cell.
  EXPECT_EQ(doc->TableRow(0).Format.CellCount, 2);
  EXPECT_EQ(doc->TableRow(1).Format.CellCount, 1);
  EXPECT_EQ(doc->TableRow(1).Format.Cells[0].RightEdge, 1000);
}

// A header or note is a story of its own: the formatting it changes goes back without a tag in
// the text around it.
TEST_F(RtfReaderStructureTest, HeadersAndNotesLeaveNoTagsInTheTextAroundThem) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"{\\header\\b h\\par}body", "body"},
      {"{\\footer\\i\\fs40 f}body", "body"},
      {"{\\b x{\\header\\b0 h}y}", "{b1}xy{b0}"},
      {"a{\\footnote\\b n}b", "{<}a{>}b"},
      // A shape's text joins the text around it, and so do the tags that end its formatting.
      {"a{\\*\\shpinst\\b t}b", "a{b1}t{b0}b"},
  };
  for (const auto& [rtf, expected] : cases) EXPECT_EQ(Read(std::string("{\\rtf1 ") + rtf + "}"), expected) << rtf;
}

// Content for a header or footer has no place for headers, footers or notes of its own.
TEST_F(RtfReaderStructureTest, ContentForAHeaderSkipsHeadersAndNotes) {
  const std::string rtf = "{\\rtf1{\\header h}a{\\footnote n}b{\\footer\\b f}c}";
  TDoc doc(true);
  doc.SetState(LoadState::HeaderFooterContent, true);
  ASSERT_TRUE(LoadRtfInto(doc, rtf));
  EXPECT_EQ(Describe(doc), "abc");
  EXPECT_EQ(doc.StoryCount(Story::Footnotes), 0);
  EXPECT_EQ(doc.StoryCount(Story::HeadersFooters), 0);
  for (const TField* area : doc.Section(0).HeaderFooter) EXPECT_EQ(area, nullptr);
  for (int32_t i = 0; i < doc.FieldCount(); ++i) EXPECT_NE(doc.Field(i).Class, FieldClass::NoteReference) << i;

  // Read as a document, the same text keeps them.
  const std::unique_ptr<TDoc> whole = Load(rtf);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->StoryCount(Story::Footnotes), 1);
  EXPECT_NE(whole->Section(0).HeaderFooter[HeaderFooterSlot::OddHeader], nullptr);
}

TEST_F(RtfReaderStructureTest, ShapeTextTakesTheInTableValueOfItsParagraph) {
  const std::unique_ptr<TDoc> doc = Load("{\\rtf1\\intbl a{\\shpinst \\pard t\\par u}b\\cell\\row}");
  ASSERT_TRUE(doc);
  ASSERT_GE(doc->StoryCount(Story::Main), 2);
  EXPECT_EQ(doc->Par(0).Format()[ParValue::Table], 1);
  EXPECT_EQ(doc->Par(1).Format()[ParValue::Table], 1);
}

}  // namespace
}  // namespace tessarin::test
