// The DOC writer's file as bytes: the file information block, the text and its mode, the
// property runs, the property lists of characters, paragraphs, rows and sections, the style
// sheet, fonts and lists, and the fields, bookmarks, notes and headers with their tables. What
// the bytes mean is checked where a reader would be misled; the rest reads back through our
// reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "document/formats/doc/DocWriterTestSupport.h"
#include "document/io/PostLoadFixups.h"
#include "document/io/rtf/RtfReader.h"
#include "document/io/rtf/RtfTestSupport.h"
#include "document/io/rtf/RtfWriter.h"
#include "document/model/ContentTags.h"
#include "document/model/TField.h"
#include "document/model/TPar.h"
#include "foundation/ScratchFolders.h"
#include "foundation/TOptions.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/Units.h"
#include "foundation/Utf8.h"

namespace tessarin::test {
namespace {

// Font 2 has the Greek character set 161, so bytes above 127 in its text are read as Greek: \'e1
// becomes alpha. Font 0 is the default font set by \deff0.
constexpr const char* FontTable = "{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}{\\f2\\fcharset161 Arial;}}";

// Puts the body behind the font table and closes the outer group, so a body needs balanced braces
// of its own and may begin with further tables such as a style sheet.
std::string Rtf(const std::string& body) { return std::string("{\\rtf1\\ansi\\deff0") + FontTable + body + "}"; }

class DocWriterTest : public TFakeFoldersTest {
protected:
  // The RTF reader builds the documents under test from short source strings; the RTF writer is
  // needed by the test that carries endnotes from DOC to RTF.
  void SetUp() override {
    TFakeFoldersTest::SetUp();
    BeginDocLoading(FFonts, &Boxes);
    RegisterRtfReader();
    RegisterDocWriter();
    RegisterRtfWriter();
  }
  // The registrations reach beyond the fixture, so each is withdrawn before the loading
  // environment is closed.
  void TearDown() override {
    SetDocWriter(TDocFormat::Doc, nullptr);
    SetDocWriter(TDocFormat::Rtf, nullptr);
    SetDocReader(TDocFormat::Rtf, nullptr);
    EndDocLoading();
    TFakeFoldersTest::TearDown();
  }

  // Loads a document from an RTF body, null when the reader refuses it; callers assert the pointer
  // before using it.
  std::unique_ptr<TDoc> FromRtf(const std::string& body) {
    // Kept in a local because the options hold only a pointer into it; it must live until
    // LoadDocument has returned.
    const std::string rtf = Rtf(body);
    auto doc = std::make_unique<TDoc>(true);
    TDocOpeningOptions options;
    options.Source = DocSource::Memory;
    options.Format = 0;
    options.Data = reinterpret_cast<const uint8_t*>(rtf.data());
    options.DataSize = int32_t(rtf.size());
    if (!LoadDocument(*doc, options)) return nullptr;
    return doc;
  }
  // Saves and parses the file for checks on its bytes. It uses EXPECT rather than ASSERT because
  // ASSERT returns without a value, which a function with a result does not allow.
  TWrittenDoc Written(TDoc& doc) {
    const std::string file = SaveDocToMemory(doc);
    TWrittenDoc written;
    EXPECT_TRUE(written.Open(file));
    return written;
  }
  // Saves and loads into a new document, so nothing of the first one's state can help the
  // comparison; null when the file does not load.
  std::unique_ptr<TDoc> ReadBack(TDoc& doc) {
    const std::string file = SaveDocToMemory(doc);
    auto again = std::make_unique<TDoc>(true);
    if (!LoadDocBytes(*again, file)) return nullptr;
    return again;
  }
  // The first paragraph run whose list holds the sprm.
  static std::optional<std::string> ParSprm(const TWrittenDoc& written, uint16_t code) {
    // A paragraph run's list opens with the two-byte number of its style; the sprms follow, so the
    // search starts at byte 2.
    for (const TWrittenDoc::TRun& run : written.Runs(true))
      if (auto found = FindSprm(std::string_view(run.List).substr(2), code)) return found;
    return std::nullopt;
  }

  TFixtureFontSystem FFonts;
  TDocBoxes Boxes;
};

// The caret and an unreached writing target travel in hidden bookmarks that the load takes out
// again; a copy keeps the caret only when it is a safe copy.
TEST_F(DocWriterTest, TheCaretAndTheWritingTargetComeBackAndTheirBookmarksGo) {
  // The holder has to exist before Options() is used below; the end of the test takes both down in
  // reverse order.
  CreateOptionsHolder();
  InstallPostLoadFixups();
  Options().LoadSave.Flags |= 0x0008;  // "Save cursor position"
  // The three copy cases carry the same Copy flag and differ in the document state alone, so it is
  // the state that decides what a copy keeps. An expected caret of {0, 0} or target of 0 means
  // that nothing was stored for it.
  const struct {
    const char* Name;
    uint8_t SaveFlags;
    uint8_t State;  // a document state set around the save, 0 none
    int32_t Progress;
    TDocPos Caret;     // expected after the load
    int32_t Target;    // expected after the load
  } cases[] = {
      {"the document's own save", 0, 0, 0, {2, 3}, 500},
      {"a copy", SaveFlag::Copy, 0, 0, {0, 0}, 0},
      {"a safe copy", SaveFlag::Copy, SaveState::WritingSafeCopy, 0, {2, 3}, 500},
      {"a backup keeps only the target", SaveFlag::Copy, SaveState::WritingBackupCopy, 0, {0, 0}, 500},
      {"a reached target", 0, 0, INT32_MAX, {2, 3}, 0},
  };
  for (const auto& c : cases) {
    auto doc = FromRtf("\\pard one\\par two\\par three four\\par");
    ASSERT_TRUE(doc) << c.Name;
    // Paragraph 2 is "three four", so the caret stands after "thr", a place a fresh load would not
    // choose by itself.
    doc->Caret().Par = 2;
    doc->Caret().Offset = 3;
    TDocFileSettings& file = doc->FileSettings();
    file.WritingTargetKind = 1;
    file.WritingTarget = 500;
    file.WritingTargetRelativeTo = 120;
    // A progress of INT32_MAX lies beyond the target of 500 and so counts as reached, which leaves
    // the target out of the file.
    file.WritingTargetProgress = c.Progress;
    // The options are filled by hand because the cases need their own save flags.
    TDocSavingOptions options;
    options.ToMemory = 1;
    options.Format = int32_t(TDocFormat::Doc);
    options.Flags = c.SaveFlags;
    MakeDocRange(0, 0, 2, doc->Par(2).Length(), options.Range);
    // The state must be in force during the write and gone afterwards, as later checks look at the
    // same document.
    if (c.State) doc->SetState(c.State, true);
    ASSERT_EQ(doc->Write(options), 0) << c.Name;
    if (c.State) doc->SetState(c.State, false);
    const std::string bytes(reinterpret_cast<const char*>(options.Output.Data()), size_t(options.Output.Count()));
    TDoc again(true);
    ASSERT_TRUE(LoadDocBytes(again, bytes)) << c.Name;
    EXPECT_EQ(again.Caret().Par, c.Caret.Par) << c.Name;
    EXPECT_EQ(again.Caret().Offset, c.Caret.Offset) << c.Name;
    EXPECT_EQ(again.FileSettings().WritingTarget, c.Target) << c.Name;
    // Kind and relative value are compared only where a target is expected back.
    if (c.Target) {
      EXPECT_EQ(again.FileSettings().WritingTargetKind, 1) << c.Name;
      EXPECT_EQ(again.FileSettings().WritingTargetRelativeTo, 120) << c.Name;
    }
    EXPECT_EQ(again.FieldCount(), 0) << c.Name << ": no bookmark is left";
    // Leftover bookmark tags would make the content of the first paragraph longer, even if the
    // fields themselves were gone.
    EXPECT_EQ(again.Par(0).Content().Count(), doc->Par(0).Content().Count()) << c.Name;
    EXPECT_EQ(doc->FieldCount(), 0) << c.Name << ": the document saved is left as it was";
  }
  UninstallPostLoadFixups();
  FreeOptionsHolder();
}

TEST_F(DocWriterTest, TheFileInformationBlockNamesTheWord97Generation) {
  auto doc = FromRtf("Hello\\par");
  ASSERT_TRUE(doc);
  const TWrittenDoc written = Written(*doc);
  // The values up to 0x5BC are the same for any document and let a reader recognise the
  // generation. Those checked after them describe this file: where the text starts, how long the
  // main stream is and how many characters the main text has.
  EXPECT_EQ(written.Fib16(0x00), 0xA5EC);
  EXPECT_EQ(written.Fib16(0x02), 0xC1);
  EXPECT_EQ(written.Fib16(0x0A), 0x1200);
  EXPECT_EQ(written.Fib16(0x0C), 0x65);
  EXPECT_EQ(written.Fib16(0x98), 164);
  EXPECT_EQ(written.Fib16(0x5BC), 0x010C);
  EXPECT_EQ(written.Fib(0x18), 1536u);
  // Must equal the final size of the stream, so it can be right only if it is filled in after
  // everything else has been placed.
  EXPECT_EQ(written.Fib(0x40), written.Word.size());
  EXPECT_EQ(written.Fib(0x4C), 6u);  // "Hello" and its mark
  EXPECT_EQ(written.Text(), u"Hello\r");
}

TEST_F(DocWriterTest, TheTextIsWrittenInUnicodeOnlyWhenSomethingNeedsIt) {
  // Without Unicode each character takes one byte of the Western code page, and Text() gives the
  // byte as it stands: the em dash appears as 0x97. One Greek letter switches the whole text, so
  // the same dash then appears as U+2014. The euro sign asks for Unicode although the code page
  // has a byte for it, 0x80.
  const struct {
    const char* Body;
    const char* Notation;  // the paragraph's content instead, when given
    bool Unicode;
    std::u16string Text;
  } cases[] = {
      {"caf\\'e9 \\emdash\\par", nullptr, false, u"caf\u00e9 \u0097\r"},
      {"\\f2 \\'e1\\'e2\\f0  \\emdash\\par", nullptr, true, u"\u03b1\u03b2 \u2014\r"},
      {"x\\par", "a{emsp}b{par}", true, u"a\u2003b\r"},
      {"smile \\u9786?\\par", nullptr, true, u"smile \u263a\r"},
      {"euro \\'80\\par", nullptr, true, u"euro \u20ac\r"},
  };
  for (const auto& c : cases) {
    auto doc = FromRtf(c.Body);
    ASSERT_TRUE(doc) << c.Body;
    TParBuilder builder;
    // Replaces the whole paragraph, so the "x" of the body is gone and the em space stands between
    // "a" and "b".
    if (c.Notation) builder.Fill(doc->Par(0), c.Notation);
    const TWrittenDoc written = Written(*doc);
    EXPECT_EQ(written.Unicode(), c.Unicode) << c.Body;
    EXPECT_EQ(written.Text(), c.Text) << c.Body;
    auto again = ReadBack(*doc);
    ASSERT_TRUE(again) << c.Body;
    // Whichever mode was chosen, the reader must arrive at the same characters.
    EXPECT_EQ(MainText(*again), MainText(*doc)) << c.Body;
  }
}

TEST_F(DocWriterTest, ARunClosesOnlyWhereTheFormatChangesAndEqualListsAreStoredOnce) {
  const std::string plain(600, 'x');
  auto doc = FromRtf(plain + "\\par");
  ASSERT_TRUE(doc);
  {
    const TWrittenDoc written = Written(*doc);
    const auto runs = written.Runs(false);
    ASSERT_EQ(runs.size(), 1u);
    // Runs are measured in bytes of the file: 600 letters and the mark at one byte each give 601.
    // Unicode text would give twice that, and a run cut midway would give more than one.
    EXPECT_EQ(runs[0].End - runs[0].Start, 601u);
  }
  // Three formats in a row: 300 plain letters, three bold ones, then 300 plain letters with the
  // paragraph mark.
  auto bold = FromRtf("\\f1 " + plain.substr(0, 300) + "{\\b mid}" + plain.substr(0, 300) + "\\par");
  ASSERT_TRUE(bold);
  const TWrittenDoc written = Written(*bold);
  const auto runs = written.Runs(false);
  ASSERT_EQ(runs.size(), 3u);
  // The first and last run have equal lists and so point to the same stored one, while the bold
  // run has its own.
  EXPECT_EQ(runs[0].Offset, runs[2].Offset);
  EXPECT_NE(runs[0].Offset, runs[1].Offset);
  EXPECT_TRUE(FindSprm(runs[1].List, 0x0835));
}

TEST_F(DocWriterTest, SectionBreaksEndSectionsAndTheRangeEndsWithAParagraphMark) {
  auto doc = FromRtf("one\\sect\\sectd\\lndscpsxn\\pgwsxn15840\\pghsxn12240 two\\par");
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->SectionCount(), 2);
  {
    const TWrittenDoc written = Written(*doc);
    // The section break takes the place of the paragraph mark at the end of "one"; there is no \r
    // beside it.
    EXPECT_EQ(written.Text(), u"one\ftwo\r");
    // Each position is where a section starts, followed by the end of the text: "one\f" covers 0
    // to 3, "two\r" covers 4 to 7, and 8 closes the table. The 12 is the size of the data kept for
    // each section.
    EXPECT_EQ(written.PlcCps(0xCA, 12), (std::vector<uint32_t>{0, 4, 8}));
    auto again = ReadBack(*doc);
    ASSERT_TRUE(again);
    ASSERT_EQ(again->SectionCount(), 2);
    EXPECT_EQ(again->Section(1).PageParams.Orientation, 1);
    EXPECT_EQ(again->Section(0).PageParams.Orientation, 0);
  }
  // A range that ends with the first section's break ends with a paragraph mark.
  TWordWriteSettings settings;
  // The range takes in the break itself, yet no second section is written for it to lead to.
  MakeDocRange(0, 0, 0, doc->Par(0).Length(), settings.Range);
  TWrittenDoc written;
  ASSERT_TRUE(written.Open(BuildDocFile(*doc, settings)));
  EXPECT_EQ(written.Text(), u"one\r");
}

TEST_F(DocWriterTest, PropertyListsSayWhatTheReaderReadsBack) {
  auto doc = FromRtf("{\\stylesheet{\\s0 Normal;}{\\s2\\outlinelevel1 heading 2;}}"
                     "\\pard\\sbauto1 auto spaced\\par"
                     "\\pard\\s2 Second level\\par"
                     "\\pard odd highlight\\par");
  ASSERT_TRUE(doc);
  // A highlight that is none of the 16 standard colours.
  TParBuilder builder;
  // The RTF highlight palette cannot express this colour, so the paragraph is refilled through the
  // builder.
  builder.Fill(doc->Par(2), "{hl0x123456}odd highlight{par}");
  const TWrittenDoc written = Written(*doc);
  // Automatic spacing is written twice: as a plain distance of 280 and as a flag of its own. The
  // reader turns the pair back into the model's special value -20, checked below, rather than into
  // 280.
  const auto before = ParSprm(written, 0xA413);
  ASSERT_TRUE(before);
  EXPECT_EQ(TWrittenDoc::U16(*before, 0), 280);
  EXPECT_EQ(ParSprm(written, 0x245B), std::string(1, '\x01'));
  // A built-in heading's outline level comes with its style.
  EXPECT_FALSE(ParSprm(written, 0x2640));
  // The lengths of the first two paragraphs, marks included, give the position of the third one's
  // first character: 12 + 13 = 25.
  const auto shading = FindSprm(written.RunAt(written.FcOfCp(doc->Par(0).Length() + doc->Par(1).Length()), false).List, 0xCA71);
  ASSERT_TRUE(shading);
  // Byte 0 of the operand is its length and the next four are the foreground colour, so the
  // background starts at byte 5.
  EXPECT_EQ(TWrittenDoc::U32(*shading, 5), 0x123456u);
  auto again = ReadBack(*doc);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Par(0).Format()[ParValue::SpaceBefore], -20);
  EXPECT_EQ(again->Par(1).Format()[ParValue::Style], doc->Par(1).Format()[ParValue::Style]);
  // Describe lists the formats in the builder's notation, so the exact colour must reappear and
  // not the nearest standard one.
  EXPECT_EQ(TParBuilder().Describe(again->Par(2)).find("{hl0x123456}") != std::string::npos, true)
      << TParBuilder().Describe(again->Par(2));
}

TEST_F(DocWriterTest, SectionListsStateOnlyWhatDiffersFromTheDefaults) {
  auto portrait = FromRtf("text\\par");
  ASSERT_TRUE(portrait);
  const TWrittenDoc written = Written(*portrait);
  const std::string_view sed = written.Block(0xCA);
  // One section: two positions of four bytes and one descriptor of 12 bytes, 20 in all.
  ASSERT_EQ(sed.size(), 20u);
  // Skips the two positions; two bytes into the descriptor stands the offset of the section's list
  // in the main stream.
  const uint32_t fcSepx = TWrittenDoc::U32(sed, 8 + 2);
  // The list is preceded by its length in two bytes, which are not part of it.
  const std::string list = written.Word.substr(fcSepx + 2, TWrittenDoc::U16(written.Word, fcSepx));
  // The first three codes belong to settings this plain section leaves at their defaults, so they
  // must be missing; the two after them are expected even here.
  EXPECT_FALSE(FindSprm(list, 0x301D));
  EXPECT_FALSE(FindSprm(list, 0xB017));
  EXPECT_FALSE(FindSprm(list, 0xB018));
  EXPECT_TRUE(FindSprm(list, 0xB01F));
  EXPECT_TRUE(FindSprm(list, 0x300E));
}

TEST_F(DocWriterTest, RowsKeepTheirBordersAndHugeListsGoToTheDataStream) {
  // Two equal rows of 30 cells: each row's list is too long for a property page.
  std::string row = "\\trowd\\trgaph108";
  // Thirty cells of 300 each, so the last right edge is 9000. Each cell brings a border and a
  // shading, which is what makes the list so long.
  for (int32_t c = 1; c <= 30; ++c)
    row += "\\clbrdrt\\brdrs\\brdrw10\\clcbpat2\\cellx" + std::to_string(c * 300);
  std::string cells;
  for (int32_t c = 1; c <= 30; ++c) cells += "c\\cell ";
  auto doc = FromRtf("{\\colortbl;\\red0\\green0\\blue0;\\red18\\green52\\blue86;}\\pard before\\par" + row + "\\pard\\intbl " +
                     cells + "\\row " + row + "\\pard\\intbl " + cells + "\\row\\pard after\\par");
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->TableRowCount(), 2);
  const TWrittenDoc written = Written(*doc);
  // Where a list has moved to the data stream, the paragraph run holds only sprm 0x6646 with the
  // four-byte offset of the list there.
  std::vector<uint32_t> offsets;
  for (const TWrittenDoc::TRun& run : written.Runs(true))
    if (auto huge = FindSprm(std::string_view(run.List).substr(2), 0x6646)) offsets.push_back(TWrittenDoc::U32(*huge, 0));
  ASSERT_EQ(offsets.size(), 2u);
  // Both rows have equal lists, so the second points to the one already stored instead of adding a
  // copy.
  EXPECT_EQ(offsets[0], offsets[1]);
  ASSERT_GE(written.Data.size(), 481u);
  // As in the main stream, two bytes of length stand before the list itself.
  const std::string huge = written.Data.substr(offsets[0] + 2, TWrittenDoc::U16(written.Data, offsets[0]));
  const auto definition = FindSprm(huge, 0xD608);
  ASSERT_TRUE(definition);
  // The operand starts with a length of two bytes; the cell count is the byte after it.
  EXPECT_EQ(uint8_t((*definition)[2]), 30);
  auto again = ReadBack(*doc);
  ASSERT_TRUE(again);
  ASSERT_EQ(again->TableRowCount(), 2);
  EXPECT_EQ(again->TableRow(0).Format.CellCount, 30);
  // The last cell and a middle one of the other row are compared, so a list cut short or read out
  // of step would show.
  EXPECT_EQ(again->TableRow(0).Format.Cells[29].RightEdge, doc->TableRow(0).Format.Cells[29].RightEdge);
  EXPECT_EQ(again->TableRow(1).Format.Cells[5].Shading, doc->TableRow(1).Format.Cells[5].Shading);
  EXPECT_EQ(again->TableRow(1).Format.Cells[5].Borders[BorderSide::Top].Kind, 1);
  EXPECT_EQ(MainText(*again), MainText(*doc));
}

// A table has one width and one indent: every row states the least indent of the table's rows,
// and the width is written only when the whole table is.
TEST_F(DocWriterTest, TheTableIndentIsTheLeastOfItsRowsAndItsWidthGoesWithTheWholeTable) {
  // The rows differ only in \trleft, 0 against -300, so the second row is the one that sets the
  // least indent.
  const std::string first = "\\trowd\\trgaph108\\trleft0\\trftsWidth2\\trwWidth4000\\cellx2000\\cellx4000";
  const std::string second = "\\trowd\\trgaph108\\trleft-300\\trftsWidth2\\trwWidth4000\\cellx2000\\cellx4000";
  auto doc = FromRtf("\\pard before\\par" + first + "\\pard\\intbl a\\cell b\\cell\\row " + second +
                     "\\pard\\intbl c\\cell d\\cell\\row\\pard after\\par");
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->TableRowCount(), 2);
  // Makes sure that a width was loaded at all; otherwise its absence from the partial save below
  // would prove nothing.
  ASSERT_GT(doc->TableRow(0).Format.PreferredWidth, 0);
  int32_t least = INT32_MAX;
  // The indent is taken at the edge of the text, so each row's left cell margin is added to its
  // left edge.
  for (int32_t r = 0; r < 2; ++r) least = std::min(least, doc->TableRow(r).Format.LeftEdge + doc->TableRow(r).Format.MarginLeft);
  ASSERT_NE(least, doc->TableRow(0).Format.LeftEdge + doc->TableRow(0).Format.MarginLeft) << "the rows differ";
  // The rows' paragraph runs: those that define a row.
  const auto rowLists = [](const TWrittenDoc& written) {
    std::vector<std::string> lists;
    for (const TWrittenDoc::TRun& run : written.Runs(true))
      if (FindSprm(std::string_view(run.List).substr(2), 0xD608)) lists.push_back(std::string(run.List).substr(2));
    return lists;
  };
  const std::vector<std::string> whole = rowLists(Written(*doc));
  ASSERT_EQ(whole.size(), 2u);
  for (const std::string& list : whole) {
    const auto indent = FindSprm(list, 0xF661);
    ASSERT_TRUE(indent);
    // The operand is a unit byte and then a signed 16-bit value; without the cast a negative
    // indent would be compared as a large positive number.
    EXPECT_EQ(int16_t(TWrittenDoc::U16(*indent, 1)), least);
    EXPECT_TRUE(FindSprm(list, 0xF614)) << "the whole table has its width";
  }
  // Only the first row: a part of the table has no width of its own.
  int32_t rowEnd = -1;
  // Looks for the first paragraph whose last character is the row end code. The test for a length
  // above 0 keeps the index from becoming -1, and the loop stops as soon as rowEnd is set.
  for (int32_t p = 0; p < doc->ParCount() && rowEnd < 0; ++p)
    if (doc->Par(p).Length() > 0 && doc->Par(p).Plain().Data()[doc->Par(p).Length() - 1] == PlainCode::RowEnd) rowEnd = p;
  ASSERT_GE(rowEnd, 0);
  TDocSavingOptions options;
  options.ToMemory = 1;
  options.Format = int32_t(TDocFormat::Doc);
  // Ends right after the first row's end mark, so the second row with its smaller indent lies
  // outside the range.
  MakeDocRange(0, 0, rowEnd, doc->Par(rowEnd).Length(), options.Range);
  ASSERT_EQ(doc->Write(options), 0);
  TWrittenDoc part;
  ASSERT_TRUE(part.Open(std::string(reinterpret_cast<const char*>(options.Output.Data()), size_t(options.Output.Count()))));
  const std::vector<std::string> partial = rowLists(part);
  ASSERT_EQ(partial.size(), 1u);
  // The width belongs to the table as a whole, so a save that holds one row of two must not state
  // it.
  EXPECT_FALSE(FindSprm(partial[0], 0xF614));
  const auto indent = FindSprm(partial[0], 0xF661);
  ASSERT_TRUE(indent);
  EXPECT_EQ(int16_t(TWrittenDoc::U16(*indent, 1)), doc->TableRow(0).Format.LeftEdge + doc->TableRow(0).Format.MarginLeft)
      << "only the rows written count";
}

TEST_F(DocWriterTest, BorderKindsWithoutAFourByteFormAreListedApart) {
  auto doc = FromRtf("\\trowd\\clbrdrt\\brdrs\\brdrw10\\cellx2000\\pard\\intbl a\\cell\\row\\pard after\\par");
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->TableRowCount(), 1);
  // Set in the model directly, since the RTF above yields a plain single line.
  doc->TableRow(0).Format.Cells[0].Borders[BorderSide::Top].Kind = 26;
  const TWrittenDoc written = Written(*doc);
  const auto definition = ParSprm(written, 0xD608);
  ASSERT_TRUE(definition);
  // After the length, the count and two edges: the cell's flags, width and its top border.
  EXPECT_EQ(uint8_t((*definition)[3 + 4 + 4 + 1]), 14);
  // The cell definition carries 14 as the nearest kind it can express; the real kind 26 stands in
  // this separate list, after its length byte. The read at the end shows that the separate list
  // wins over the 14.
  const auto kinds = ParSprm(written, 0xD662);
  ASSERT_TRUE(kinds);
  EXPECT_EQ(uint8_t((*kinds)[1]), 26);
  auto again = ReadBack(*doc);
  ASSERT_TRUE(again);
  ASSERT_EQ(again->TableRowCount(), 1);
  // Getting 14 here would mean that the reader stopped at the cell definition.
  EXPECT_EQ(again->TableRow(0).Format.Cells[0].Borders[BorderSide::Top].Kind, 26);
}

TEST_F(DocWriterTest, FontsAreNumberedFromTheTwoThatAlwaysComeFirst) {
  auto doc = FromRtf("\\f1 Arial only\\par");
  ASSERT_TRUE(doc);
  // A SYMBOL field names its font in its instruction only.
  auto symbol = std::make_unique<TField>();
  symbol->Class = FieldClass::Field;
  symbol->Type = FieldType::Symbol;
  symbol->Instruction = u"SYMBOL 74 \\f \"Wingdings\" \\s 12";
  // The document takes over the field and hands back a reference, which is used from here on
  // because the pointer has been moved from.
  TField& field = doc->AddField(std::move(symbol));
  TParBuilder builder;
  builder.Name("sym", field);
  // Rebuilds the paragraph with the field's start and end tags around "J". The tags name the field
  // by its reference number, which is known only after AddField.
  builder.Fill(doc->Par(0), "{f" + std::to_string(FontManager().ArialIndex()) + "}Arial only{<#" + std::to_string(field.TagRef()) +
                               "}J{>#" + std::to_string(field.TagRef()) + "}{par}");
  const TWrittenDoc written = Written(*doc);
  const std::string_view fonts = written.Block(0x112);
  std::vector<std::string> names;
  // The table opens with four bytes of header. Each font entry starts with a length byte that does
  // not count itself, hence the + 1 to reach the next entry.
  for (size_t at = 4; at < fonts.size();) {
    const size_t length = uint8_t(fonts[at]) + 1u;
    std::string name;
    // The name begins at byte 40 of an entry in two-byte characters and ends at a zero; the low
    // byte is enough because the names expected here are plain ASCII.
    for (size_t k = at + 40; k + 1 < at + length && fonts[k] != 0; k += 2) name += fonts[k];
    names.push_back(name);
    at += length;
  }
  ASSERT_GE(names.size(), 4u);
  // The first two are there although no text uses them. Arial, the font of the text, therefore
  // becomes number 2, and Wingdings gets an entry although it is named only inside the field's
  // instruction.
  EXPECT_EQ(names[0], "Times New Roman");
  EXPECT_EQ(names[1], "Symbol");
  EXPECT_EQ(names[2], "Arial");
  EXPECT_EQ(names[3], "Wingdings");
  const auto font = FindSprm(written.RunAt(written.FcOfCp(0), false).List, 0x4A4F);
  ASSERT_TRUE(font);
  // The text refers to its font by the place in this table, not by the number it has in the font
  // manager.
  EXPECT_EQ(TWrittenDoc::U16(*font, 0), 2);
}

TEST_F(DocWriterTest, StylesAreNumberedByTheirBuiltInIdsAndUserStylesFrom15) {
  auto doc = FromRtf("{\\stylesheet{\\s0 Normal;}{\\s5\\sbasedon0 Mine;}{\\s3\\sbasedon0 heading 3;}{\\s7\\sbasedon0\\b Bolder;}}"
                     "\\pard\\s5 mine\\par\\pard\\s3 three\\par\\pard\\s7 bold\\par");
  ASSERT_TRUE(doc);
  // Taken before the save, to show below that the writer adds its extra styles to the file and not
  // to the document.
  const int32_t stylesBefore = doc->Styles().Count();
  const TWrittenDoc written = Written(*doc);
  const std::string_view sheet = written.Block(0xA2);
  ASSERT_GE(sheet.size(), 22u);
  const uint16_t cstd = TWrittenDoc::U16(sheet, 2);
  // Each written number and the name and lists of its style.
  struct TStd {
    std::string Name;
    uint16_t Sti = 0;
    std::string ParList, CharList;
  };
  std::map<int32_t, TStd> stds;
  // The first style follows a header of 22 bytes.
  size_t at = 22;
  for (int32_t istd = 0; istd < cstd && at + 2 <= sheet.size(); ++istd) {
    const size_t length = TWrittenDoc::U16(sheet, at);
    at += 2;
    // An empty slot has a length of zero and nothing else, but it still uses up a style number, so
    // istd moves on.
    if (length == 0) continue;
    const std::string_view std = sheet.substr(at, length);
    at += length;
    TStd s;
    // The low 12 bits hold the built-in id; the bits above them are cut off.
    s.Sti = TWrittenDoc::U16(std, 0) & 0xFFF;
    const size_t count = TWrittenDoc::U16(std, 10);
    size_t p = 12;
    // The name is stored as a count, that many two-byte characters and a closing zero, which the
    // step of two after the loop passes over.
    for (size_t k = 0; k < count; ++k, p += 2) s.Name += char(TWrittenDoc::U16(std, p));
    p += 2;
    const int32_t sgc = TWrittenDoc::U16(std, 2) & 0xF;
    // Only a paragraph style has a paragraph list, and it stands ahead of the character list. Each
    // list starts at an even offset and carries its own length, so p is rounded up before each is
    // read.
    if (sgc == 1) {
      p += p & 1;
      const size_t n = TWrittenDoc::U16(std, p);
      s.ParList = std::string(std.substr(p + 2, n));
      p += 2 + n;
    }
    p += p & 1;
    s.CharList = std::string(std.substr(p + 2, TWrittenDoc::U16(std, p)));
    stds[istd] = s;
  }
  EXPECT_EQ(stds[0].Name, "Normal");
  EXPECT_EQ(stds[3].Name, "Heading 3");
  EXPECT_EQ(stds[3].Sti, 3);
  EXPECT_EQ(stds[10].Name, "Default Paragraph Font");
  EXPECT_EQ(stds[11].Name, "Footnote Reference");
  EXPECT_EQ(stds[12].Name, "Endnote Reference");
  // User styles have no fixed number, so they are looked up by name; the RTF numbers 5 and 7 are
  // not kept.
  int32_t mine = -1, bolder = -1;
  for (const auto& [istd, s] : stds) {
    if (s.Name == "Mine") mine = istd;
    if (s.Name == "Bolder") bolder = istd;
  }
  EXPECT_GE(mine, 15);
  EXPECT_GE(bolder, 15);
  // A style without differences still names its number, and says nothing of characters.
  EXPECT_EQ(stds[mine].ParList, std::string(1, char(mine)) + std::string(1, '\0'));
  EXPECT_EQ(stds[mine].CharList, "");
  EXPECT_TRUE(FindSprm(stds[bolder].CharList, 0x0835));
  // The character styles live in the file only.
  EXPECT_EQ(doc->Styles().Count(), stylesBefore);
  auto again = ReadBack(*doc);
  ASSERT_TRUE(again);
  // The added reference styles must not turn up as user styles after a load either.
  EXPECT_EQ(again->Styles().Count(), stylesBefore);
}

TEST_F(DocWriterTest, ListsWriteTheirLevelsAndLevelTabStopsReadBack) {
  auto doc = FromRtf("{\\*\\listtable"
                     "{\\list\\listsimple{\\listlevel\\levelnfc23\\leveltemplateid1{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}"
                     "\\fi-360\\li720}\\listid1}"
                     "{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\tx1000\\fi-360\\li720}"
                     "{\\listlevel\\levelnfc4{\\leveltext\\'02\\'01);}{\\levelnumbers\\'01;}\\fi-360\\li1440}\\listid2}}"
                     "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride\\listid2\\ls2}}"
                     "\\pard\\ls1 bullet\\par\\pard\\ls2 number\\par\\pard\\ls2\\ilvl1 letter\\par");
  ASSERT_TRUE(doc);
  ASSERT_GE(doc->ListCount(), 2);
  const TWrittenDoc written = Written(*doc);
  const std::string_view lists = written.Block(0x2E2);
  // A count of two bytes and a record of 28 bytes for each list; the flag that tells simple lists
  // apart is byte 26 of the record.
  ASSERT_GE(lists.size(), 2u + 2 * 28);
  EXPECT_EQ(TWrittenDoc::U16(lists, 0), 2);
  EXPECT_EQ(uint8_t(lists[2 + 26]), 1);       // simple: one level
  EXPECT_EQ(uint8_t(lists[2 + 28 + 26]), 0);  // outline: nine
  // A count of four bytes, then 16 and 4 bytes for each of the two lists, 44 in all.
  EXPECT_EQ(written.Block(0x2EA).size(), 4u + 2 * 16 + 2 * 4);
  auto again = ReadBack(*doc);
  ASSERT_TRUE(again);
  const TAutoList* outline = again->ListOfPar(again->Par(1));
  ASSERT_TRUE(outline);
  // The source describes two levels, but a list that is not simple is written with all nine.
  EXPECT_EQ(outline->LevelsInUse(), 9);
  EXPECT_EQ(outline->Level(1).NumberKind, 4);
  const int32_t tabs = outline->Level(0).ParFormat[ParValue::TabTable];
  // A paragraph format without tab stops has no valid table number, so the range is checked before
  // the table is looked up.
  ASSERT_TRUE(tabs >= 0 && tabs < TabManager().TableCount());
  ASSERT_EQ(TabManager().Table(tabs).Count(), 1);
  EXPECT_EQ(TabPosition(TabManager().Table(tabs).Tab(0)), 1000);
  EXPECT_EQ(again->ListOfPar(again->Par(0))->LevelsInUse(), 1);
}

TEST_F(DocWriterTest, FieldsAreWrittenWithTheirMarksAndTableEntries) {
  auto doc = FromRtf("{\\stylesheet{\\s0\\fs20 Normal;}}see {\\field{\\*\\fldinst HYPERLINK \"http://x/\"}{\\fldrslt link}} and "
                     "{\\field{\\*\\fldinst XE \"entry\"}{\\fldrslt }}end\\par");
  ASSERT_TRUE(doc);
  const TWrittenDoc written = Written(*doc);
  const std::u16string text = written.Text();
  // The literal is split before "end" because a hex escape takes in every hex digit that follows:
  // \x15e would be one character.
  EXPECT_EQ(text, u"see \x13 HYPERLINK \"http://x/\" \x14link\x15 and \x13 XE \"entry\" \x15" u"end\r");
  const std::string_view table = written.Block(0x11A);
  // Four positions and three entries of two bytes: the hyperlink's start, separator and end. The
  // index entry has marks in the text but no entries here.
  ASSERT_EQ(table.size(), 4u * 4 + 3 * 2);
  // "see " is four characters long, so the hyperlink's start mark stands at 4; the last position
  // is the length of the main text.
  EXPECT_EQ(TWrittenDoc::U32(table, 0), 4u);
  EXPECT_EQ(TWrittenDoc::U32(table, 12), written.Fib(0x4C));
  // The length is given because the bytes are data and not text to be ended by a zero.
  EXPECT_EQ(std::string(table.substr(16)), std::string("\x13\x58\x94\xFF\x95\x80", 6));
  // The index entry's marks are hidden as field text.
  const size_t xe = text.find(u"\x13 XE");
  EXPECT_TRUE(FindSprm(written.RunAt(written.FcOfCp(int32_t(xe)), false).List, 0x0802));
  EXPECT_TRUE(FindSprm(written.RunAt(written.FcOfCp(int32_t(xe)), false).List, 0x0855));
  auto again = ReadBack(*doc);
  ASSERT_TRUE(again);
  // The dumps also cover what the byte checks above leave out, such as the result text and the
  // field's formats.
  EXPECT_EQ(WrittenDump(*again), WrittenDump(*doc));
}

TEST_F(DocWriterTest, BookmarkNamesAndFieldInstructionsKeepCharactersBeyondLatin1) {
  auto doc = FromRtf("{\\stylesheet{\\s0\\fs20 Normal;}}{\\*\\bkmkstart a}one{\\*\\bkmkend a} see "
                     "{\\field{\\*\\fldinst REF a \\\\h}{\\fldrslt one}}\\par");
  ASSERT_TRUE(doc);
  // Cyrillic, Greek and an accented Latin letter in one name, so no single code page could hold
  // it.
  const std::u16string name = u"\u0418\u0442\u043E\u0433_\u03A3\u00E9";
  for (int32_t i = 0; i < doc->FieldCount(); ++i) {
    // The reference is renamed together with the bookmark, so the file still holds a link that
    // fits its target.
    TField& field = doc->Field(i);
    if (field.Class == FieldClass::Bookmark) field.Instruction = name;
    else field.Instruction = u"REF " + name + u" \\h";
  }
  auto again = ReadBack(*doc);
  ASSERT_TRUE(again);
  std::vector<std::u16string> read;
  for (int32_t i = 0; i < again->FieldCount(); ++i) read.push_back(again->Field(i).Instruction);
  // Sorted so that the order in which the reader creates fields does not matter; "REF" comes first
  // because Latin letters sort below Cyrillic ones.
  std::sort(read.begin(), read.end());
  EXPECT_EQ(read, (std::vector<std::u16string>{u"REF " + name + u" \\h", name}));
}

// The plain text of a story, "|" for a paragraph end and "~" for any other code below 32.
std::string StoryPlain(TDoc& doc, int32_t story) {
  std::string text;
  for (int32_t i = doc.StoryFirstPar(story); i <= doc.StoryLastPar(story); ++i) {
    const TPar& par = doc.Par(i);
    for (int32_t k = 0; k < par.Length(); ++k) {
      const uint8_t c = par.Plain().Data()[k];
      // Control codes other than the paragraph end stay visible as "~", so a lost or doubled note
      // mark changes the text.
      text += c == PlainCode::ParEnd ? '|' : c < 32 ? '~' : char(c);
    }
  }
  return text;
}

TEST_F(DocWriterTest, EndnotesOfADocSavedAsRtfKeepTheirTextAndMarks) {
  // Endnotes in a table cell, in a link's result, two in one paragraph, one of two paragraphs
  // and one with a mark of its own, beside a footnote.
  auto doc = FromRtf("{\\stylesheet{\\s0\\fs20 Normal;}}\\aenddoc one{\\chftn{\\footnote\\ftnalt{\\chftn} first}}"
                     " two{\\chftn{\\footnote\\ftnalt{\\chftn} second\\par more}}\\par"
                     "\\trowd\\cellx2000\\intbl cell{\\chftn{\\footnote\\ftnalt{\\chftn} in cell}}\\cell\\row\\pard "
                     "{\\field{\\*\\fldinst HYPERLINK \"http://x/\"}{\\fldrslt link{\\chftn{\\footnote\\ftnalt{\\chftn} in link}}}}"
                     " own*{\\footnote\\ftnalt * marked}{\\chftn{\\footnote{\\chftn} foot}}\\par");
  ASSERT_TRUE(doc);
  ASSERT_GE(doc->StoryCount(Story::Endnotes), 5);
  // The RTF is written from what the DOC reader made and not from the first document, so this
  // covers notes as they look after a DOC load.
  auto read = ReadBack(*doc);
  ASSERT_TRUE(read);
  TDocSavingOptions options;
  options.ToMemory = 1;
  options.Format = int32_t(TDocFormat::Rtf);
  const int32_t last = read->StoryLastPar(Story::Main);
  MakeDocRange(0, 0, last, read->Par(last).Length(), options.Range);
  ASSERT_EQ(read->Write(options), 0);
  const std::string rtf(reinterpret_cast<const char*>(options.Output.Data()), size_t(options.Output.Count()));
  auto again = std::make_unique<TDoc>(true);
  ASSERT_TRUE(LoadRtfInto(*again, rtf));
  // Compared with the document read from DOC, since that is the one the RTF was written from.
  for (const int32_t story : {Story::Main, Story::Footnotes, Story::Endnotes})
    EXPECT_EQ(StoryPlain(*again, story), StoryPlain(*read, story)) << story;
  int32_t endnotes = 0;
  for (int32_t i = 0; i < again->FieldCount(); ++i)
    if (again->Field(i).Class == FieldClass::NoteText && again->Field(i).NoteType == 1) ++endnotes;
  // Counted by field, because equal story text alone would not show that every note is still tied
  // to an endnote of its own.
  EXPECT_EQ(endnotes, 5);
}

// Bookmarks count their positions through all stories: those in notes are written and come
// back in their own story around their own text, so links to them still lead somewhere.
TEST_F(DocWriterTest, BookmarksInNotesComeBackInTheirStories) {
  auto doc = FromRtf("{\\stylesheet{\\s0\\fs20 Normal;}}"
                     "{\\*\\bkmkstart inmain}Body{\\*\\bkmkend inmain} one{\\chftn{\\footnote\\pard{\\chftn} see "
                     "{\\*\\bkmkstart infoot}there{\\*\\bkmkend infoot}}} two{\\chftn{\\footnote\\ftnalt\\pard{\\chftn} "
                     "{\\*\\bkmkstart inend}last{\\*\\bkmkend inend}}}\\par");
  ASSERT_TRUE(doc);
  // One bookmark in each story, with the text it must still enclose after the load.
  const struct {
    const char16_t* Name;
    int32_t Story;
    const char* Text;
  } cases[] = {
      {u"inmain", Story::Main, "Body"},
      {u"infoot", Story::Footnotes, "there"},
      {u"inend", Story::Endnotes, "last"},
  };
  {
    const TWrittenDoc written = Written(*doc);
    const std::string_view names = written.Block(0x142);
    for (const auto& c : cases) {
      std::string name;
      // Builds the name as the file stores it, two bytes a character with the low byte first. The
      // braces make a string of exactly these two bytes.
      for (const char16_t* p = c.Name; *p; ++p) name += std::string{char(*p), '\0'};
      EXPECT_NE(names.find(name), std::string_view::npos) << WideToUtf8(c.Name);
    }
  }
  auto again = ReadBack(*doc);
  ASSERT_TRUE(again);
  for (const auto& c : cases) {
    // Fields may come back in another order, so the bookmark is found by its name.
    const TField* bookmark = nullptr;
    for (int32_t f = 0; f < again->FieldCount(); ++f)
      if (again->Field(f).Class == FieldClass::Bookmark && again->Field(f).Instruction == c.Name) bookmark = &again->Field(f);
    ASSERT_TRUE(bookmark) << WideToUtf8(c.Name);
    int32_t startPar = -1;
    std::string inside;
    for (int32_t p = 0; p < again->ParCount(); ++p) {
      const TPar& par = again->Par(p);
      // Starts anew in each paragraph, so text is gathered only for a bookmark that opens and
      // closes within one paragraph, as all three here do.
      bool in = false;
      const uint8_t* d = par.Content().Data();
      const int32_t count = par.Content().Count();
      for (int32_t i = 0; i < count;) {
        // Content is text with tags in between; a zero byte opens a tag. Text is taken a run at a
        // time and tags are stepped over by TagSize, so bytes inside a tag are never read as text.
        if (d[i] != 0) {
          const int32_t end = TextRunEnd(d, i, count);
          if (in) inside.append(reinterpret_cast<const char*>(d + i), size_t(end - i));
          i = end;
          continue;
        }
        // Start and end tags of one bookmark carry the same reference number and differ in kind,
        // so both are compared.
        if (TagValue(d + i) == bookmark->TagRef() && TagKind(d + i) == TagKinds::FieldStart) {
          startPar = p;
          in = true;
        } else if (TagValue(d + i) == bookmark->TagRef() && TagKind(d + i) == TagKinds::FieldEnd) {
          in = false;
        }
        i += TagSize;
      }
    }
    ASSERT_GE(startPar, 0) << WideToUtf8(c.Name);
    // A position counted from the start of the wrong story would put the bookmark into the main
    // text.
    EXPECT_EQ(again->StoryOfPar(startPar), c.Story) << WideToUtf8(c.Name);
    EXPECT_EQ(inside, c.Text) << WideToUtf8(c.Name);
  }
}

// A hanging list paragraph carries a list tab stop at its left indent, where other readers put
// the text after the label; the stop is the file's, not the paragraph's, and does not come back.
TEST_F(DocWriterTest, HangingListParagraphsGetAListTabAtTheirLeftIndent) {
  auto doc = FromRtf("{\\*\\listtable{\\list\\listsimple{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}"
                     "\\fi-360\\li720}\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}"
                     "\\pard\\ls1\\fi-360\\li720 hangs\\par\\pard\\ls1\\fi-360\\li720\\tx720 has one\\par"
                     "\\pard\\ls1\\fi360\\li720 indents\\par\\pard\\fi-360\\li720 no list\\par");
  ASSERT_TRUE(doc);
  const TWrittenDoc written = Written(*doc);
  const std::vector<TWrittenDoc::TRun> runs = written.Runs(true);
  // Only the first paragraph gets the stop. The second already has one at 720, the third has its
  // first line moved in instead of hanging, and the fourth hangs but belongs to no list.
  const struct {
    int32_t Par;
    bool ListTab;
  } cases[] = {{0, true}, {1, false}, {2, false}, {3, false}};
  // The cases use the paragraph number as the index of its run, which holds as long as
  // neighbouring paragraphs differ and each has a run of its own.
  ASSERT_GE(runs.size(), std::size(cases));
  for (const auto& c : cases) {
    const TWrittenDoc::TRun& run = runs[size_t(c.Par)];
    const auto tabs = FindSprm(std::string_view(run.List).substr(2), 0xC60D);
    bool listTab = false;
    if (tabs && tabs->size() >= 3) {
      // Byte 0 is the operand's length, byte 1 the number of deleted stops, each two bytes long.
      // Then come the number of added stops, their positions at two bytes each, and one descriptor
      // byte for each. With nothing deleted and one stop added, the count is at 2, the position at
      // 3 and the descriptor at 5.
      const size_t deleted = uint8_t((*tabs)[1]);
      const size_t addAt = 2 + 2 * deleted;
      // An operand that ends after the deleted stops adds none, and must not be read past its end.
      const size_t added = addAt < tabs->size() ? uint8_t((*tabs)[addAt]) : 0;
      for (size_t k = 0; k < added; ++k)
        if (TWrittenDoc::U16(*tabs, addAt + 1 + 2 * k) == 720 && (uint8_t((*tabs)[addAt + 1 + 2 * added + k]) & 7) == 6)
          listTab = true;
    }
    EXPECT_EQ(listTab, c.ListTab) << c.Par;
  }
  auto again = ReadBack(*doc);
  ASSERT_TRUE(again);
  // Either no tab table or an empty one will do: both mean that the paragraph has no stop of its
  // own.
  const int32_t tabs = again->Par(again->StoryFirstPar(Story::Main)).Format()[ParValue::TabTable];
  EXPECT_TRUE(tabs < 0 || TabManager().Table(tabs).Count() == 0) << "the list's stop is not read as the paragraph's";
}

// A saved selection whose last paragraph is taken whole ends with a mark of its own after that
// paragraph's, so the paragraph keeps its mark; one that ends inside a paragraph does not.
TEST_F(DocWriterTest, ASelectionSavedWholeEndsWithAnExtraParagraphMark) {
  auto doc = FromRtf("{\\stylesheet{\\s0\\fs20 Normal;}}one\\par two\\par three\\par");
  ASSERT_TRUE(doc);
  // A LastOffset of -1 stands for the end of the paragraph, its mark included. The last case has
  // the same range as the first and lacks only the selection state, which shows that the state
  // brings the extra mark.
  const struct {
    int32_t LastPar, LastOffset;
    bool Selection;
    const char16_t* Text;
  } cases[] = {
      {1, -1, true, u"one\rtwo\r\r"},
      {1, 2, true, u"one\rtw\r"},
      {1, -1, false, u"one\rtwo\r"},
  };
  for (const auto& c : cases) {
    TDocSavingOptions options;
    options.ToMemory = 1;
    options.Format = int32_t(TDocFormat::Doc);
    MakeDocRange(0, 0, c.LastPar, c.LastOffset < 0 ? doc->Par(c.LastPar).Length() : c.LastOffset, options.Range);
    if (c.Selection) doc->SetState(SaveState::BuiltForSelectionSave, true);
    ASSERT_EQ(doc->Write(options), 0);
    if (c.Selection) doc->SetState(SaveState::BuiltForSelectionSave, false);
    TWrittenDoc written;
    ASSERT_TRUE(written.Open(std::string(reinterpret_cast<const char*>(options.Output.Data()), size_t(options.Output.Count()))));
    EXPECT_EQ(written.Text(), c.Text) << c.LastOffset << " " << c.Selection;
    // The stated length must count the added mark too: 9 for the first case, 7 for the second and
    // 8 for the third.
    EXPECT_EQ(written.Fib(0x4C), std::u16string(c.Text).size()) << "ccpText";
  }
}

TEST_F(DocWriterTest, DocumentPropertiesAndSettingsReadBack) {
  auto doc = FromRtf("{\\stylesheet{\\s0\\fs20 Normal;}}text\\par");
  ASSERT_TRUE(doc);
  TDocProps& props = doc->Props();
  // Seven characters and 300 more make 307, above the limit of 256 in the association strings; the
  // Greek letters also need Unicode.
  props.Title = u"\u03A4\u03AF\u03C4\u03BB\u03BF\u03C2 " + std::u16string(300, u'x');
  props.Subject = u"Subject";
  props.Author = u"\u0410\u043D\u043D\u0430";
  props.LastAuthor = u"Other";
  props.Keywords = u"one, two";
  props.Comments = u"said";
  props.Created = 45000.5;
  props.Modified = 45001.25;
  doc->Hyphenation() = {1, 0, 300, 2};
  doc->SetDefaultTabWidth(500);
  doc->SetDefaultLanguage(1031);
  // A reference into the document; the values set through it are compared with those read back
  // below.
  TSection& first = doc->Section(0);
  first.PageParams.DifferentOddEven = 1;
  first.PageParams.MirrorMargins = 1;
  first.Footnotes = {1, 2, 7, 2};
  first.Endnotes = {3, 4, 5, 1};
  doc->View().SetZoomState({150, ZoomModes::TextWidth});
  const TWrittenDoc written = Written(*doc);
  // The association strings keep 256 characters of the title; the summary keeps it whole.
  const std::string_view assoc = written.Block(0x19A);
  // A header of six bytes, two empty strings of two bytes each, then the title's count at byte 10
  // and its 256 characters.
  ASSERT_GE(assoc.size(), 6u + 2 * 2 + 2 + 2 * 256);
  EXPECT_EQ(TWrittenDoc::U16(assoc, 2), 18);
  EXPECT_EQ(TWrittenDoc::U16(assoc, 10), 256);
  EXPECT_EQ(written.Block(0x192).size(), 500u);

  auto again = ReadBack(*doc);
  ASSERT_TRUE(again);
  // Compares all properties at once; the title of 307 characters matches only if it is taken from
  // the summary and not from the shortened association string.
  EXPECT_EQ(again->Props(), props);
  EXPECT_EQ(again->Hyphenation(), doc->Hyphenation());
  EXPECT_EQ(again->DefaultTabWidth(), 500);
  EXPECT_EQ(again->DefaultLanguage(), 1031);
  EXPECT_EQ(again->Section(0).PageParams.DifferentOddEven, 1);
  EXPECT_EQ(again->Section(0).PageParams.MirrorMargins, 1);
  EXPECT_EQ(again->Section(0).Footnotes, first.Footnotes);
  EXPECT_EQ(again->Section(0).Endnotes, first.Endnotes);
  EXPECT_EQ(again->View().ZoomState(), (TZoomState{150, ZoomModes::TextWidth}));

  // A last author who is the author is written as none.
  props.LastAuthor = props.Author;
  // The properties are held by reference, so the change made just above is part of this second
  // save.
  auto same = ReadBack(*doc);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->Props().LastAuthor, u"");
}

TEST_F(DocWriterTest, AFieldStillOpenAtTheEndClosesBeforeTheLastMark) {
  auto doc = FromRtf("{\\stylesheet{\\s0\\fs20 Normal;}}one\\par two\\par");
  ASSERT_TRUE(doc);
  TParBuilder builder;
  TField& field = builder.Field("f");
  field.Class = FieldClass::Field;
  field.Type = 33;
  field.Instruction = u"PAGE";
  // Its end lies before its start, as damaged documents have it: the field is open at the end.
  builder.Fill(doc->Par(0), "one{>f}{par}");
  builder.Fill(doc->Par(1), "{<f}two{par}");
  const TWrittenDoc written = Written(*doc);
  // The stray end in "one" leaves no mark in the text. The field opened before "two" gets its end
  // mark just ahead of the final \r, so the text still ends with a paragraph mark.
  EXPECT_EQ(written.Text(), u"one\r\x13 PAGE \x14two\x15\r");
  auto again = ReadBack(*doc);
  ASSERT_TRUE(again);
  // The added end mark must not cost or add a paragraph.
  EXPECT_EQ(again->StoryCount(Story::Main), 2);
  EXPECT_EQ(MainText(*again), "one|two|");
}

TEST_F(DocWriterTest, NoteMarksCarryTheReferenceStyle) {
  auto doc = FromRtf("{\\stylesheet{\\s0\\fs20 Normal;}}text{\\super\\chftn{\\footnote\\pard{\\super\\chftn} the note\\par}} more\\par");
  ASSERT_TRUE(doc);
  const TWrittenDoc written = Written(*doc);
  const std::u16string text = written.Text();
  const size_t reference = text.find(u'\x02');
  // "text" takes positions 0 to 3, so the reference mark stands at 4.
  ASSERT_EQ(reference, 4u);
  const std::string list = written.RunAt(written.FcOfCp(4), false).List;
  const auto style = FindSprm(list, 0x4A30);
  ASSERT_TRUE(style);
  // Number 11 is the Footnote Reference style that the writer adds to the style sheet.
  EXPECT_EQ(TWrittenDoc::U16(*style, 0), 11);
  EXPECT_TRUE(FindSprm(list, 0x0855));
  // The note's own mark starts the footnote story.
  const int32_t ccpText = int32_t(written.Fib(0x4C));
  EXPECT_EQ(text[size_t(ccpText)], u'\x02');
  EXPECT_TRUE(FindSprm(written.RunAt(written.FcOfCp(ccpText), false).List, 0x0855));
  // One reference at position 4, then the closing position: the lengths of the main text, the
  // footnotes and the headers together, plus one. The 2 is the size of the data kept for each
  // reference.
  EXPECT_EQ(written.PlcCps(0xAA, 2), (std::vector<uint32_t>{4, uint32_t(ccpText) + written.Fib(0x50) + written.Fib(0x54) + 1}));
  auto again = ReadBack(*doc);
  ASSERT_TRUE(again);
  EXPECT_EQ(WrittenDump(*again), WrittenDump(*doc));
}

TEST_F(DocWriterTest, TheHeaderStoryHoldsTheSeparatorsTheDocumentAsksFor) {
  auto doc = FromRtf("body\\par");
  ASSERT_TRUE(doc);
  // With this value the document asks for no separators, and as it has no headers either, both the
  // story and its table must be empty.
  doc->SetNoteSeparators(3);
  {
    const TWrittenDoc written = Written(*doc);
    EXPECT_EQ(written.Fib(0x54), 0u);
    EXPECT_EQ(written.Fib(0xF6), 0u);
  }
  doc->SetNoteSeparators(2);
  const TWrittenDoc written = Written(*doc);
  // This table has positions only, so the size of the data for each entry is 0.
  const std::vector<uint32_t> cps = written.PlcCps(0xF2, 0);
  ASSERT_GE(cps.size(), 7u);
  // Seven positions bound six parts: the first three hold two characters each, and the next three
  // are empty because their start equals their end.
  EXPECT_EQ(std::vector<uint32_t>(cps.begin(), cps.begin() + 7), (std::vector<uint32_t>{0, 2, 4, 6, 6, 6, 6}));
  // The last position has to agree with the length of the header story stated in the file
  // information block.
  EXPECT_EQ(written.Fib(0x54), cps.back());
}

TEST_F(DocWriterTest, ARangeThatStartsOrEndsInsideARowWritesTheRowsCellsItHolds) {
  auto doc = FromRtf("before\\par\\trowd\\trgaph108\\cellx1000\\cellx2500\\cellx4500\\pard\\intbl a\\cell b\\cell c\\cell\\row"
                     "\\pard after\\par");
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->TableRowCount(), 1);
  // The paragraphs are "before", the cells a, b and c, the row end and "after", numbered 0 to 5.
  // In the second case the edges 1000, 2500 and 4500 become 0, 1500 and 3500, as the width of cell
  // a is taken off each.
  const struct {
    TDocPos Start, Finish;
    const char* Text;
    std::vector<int32_t> Edges;  // the read row's left edge and cell right edges
  } cases[] = {
      // To the end of cell b: the row closes after it, and a paragraph follows the table.
      {{0, 0}, {2, doc->Par(2).Length()}, "before|a|b|||", {0, 1000, 2500}},
      // From cell b on: cell a is left out and the edges move left by its width.
      {{2, 0}, {5, doc->Par(5).Length()}, "b|c||after|", {0, 1500, 3500}},
  };
  for (const auto& c : cases) {
    TWordWriteSettings settings;
    settings.Range.Start = c.Start;
    settings.Range.Finish = c.Finish;
    // Builds the file straight from the range, without the steps TDoc::Write takes around it.
    const std::string file = BuildDocFile(*doc, settings);
    TDoc again(true);
    ASSERT_TRUE(LoadDocBytes(again, file)) << c.Text;
    EXPECT_EQ(MainText(again), c.Text);
    ASSERT_EQ(again.TableRowCount(), 1) << c.Text;
    const TRowFormat& row = again.TableRow(0).Format;
    // Starts with the left edge, so a row of two cells gives three numbers.
    std::vector<int32_t> edges{row.LeftEdge};
    for (int32_t i = 0; i < row.ValidCellCount(); ++i) edges.push_back(row.Cells[size_t(i)].RightEdge);
    EXPECT_EQ(edges, c.Edges) << c.Text;
  }
}

}  // namespace
}  // namespace tessarin::test
