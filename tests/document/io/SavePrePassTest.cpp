/*
 * Checks what a save finds out about a document before its writer runs: colours, used fonts, list
 * numbers, notes and the widths of table rows. The fixture registers an Rtf writer that produces
 * nothing and copies the write state out of its context into Seen. Tests build a document from the
 * text notation, adjust the model directly, call Write and compare Seen or the changed rows. A few
 * helpers, such as the test for an empty paragraph and the font code pages, are called without a
 * save.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/io/DocWriters.h"
#include "document/io/TDocSaver.h"
#include "document/io/TWriteBuffer.h"
#include "document/layout/TextQueryFixture.h"
#include "document/model/TAutoList.h"
#include "document/model/TTableRow.h"
#include "foundation/FormatManagersFixture.h"
#include "foundation/TFontManager.h"
#include "foundation/TStyle.h"
#include "support/TableBuilder.h"

namespace tessarin::test {
namespace {

// What the writer saw of the write state, kept after the call.
struct TSeen {
  std::vector<int32_t> Colors;
  // Indexed by font index, nonzero for a used font. Used() takes an index beyond the end as not
  // used.
  std::vector<uint8_t> UsedFonts;
  // One entry for each list of the document, in list order: 0 for a list that is not used,
  // otherwise its number counted from 1.
  std::vector<int32_t> ListNumbers;
  bool HasFootnotes = false;
  bool HasEndnotes = false;
  bool EastAsian = false;
};

class SavePrePassTest : public TTextQueryTest {
protected:
  void SetUp() override {
    TTextQueryTest::SetUp();
    // The font manager works over the FontSystem member, so TearDown frees it while that member
    // still exists.
    CreateFontManager(FontSystem);
    SetDocWriter(TDocFormat::Rtf, [this](TDocWriteContext& context) -> uint8_t {
      Seen = TSeen{context.Colors,      context.UsedFonts,   context.ListNumbers,
                   context.HasFootnotes, context.HasEndnotes, context.EastAsianCharset};
      return 0;
    });
  }
  void TearDown() override {
    // The registered lambda captures the fixture and would be left pointing at a destroyed object.
    // The loop covers the formats up to Text because one test also registers the real writers.
    for (int32_t format = 0; format <= int32_t(TDocFormat::Text); ++format) SetDocWriter(TDocFormat(format), nullptr);
    FreeFontManager();
    TTextQueryTest::TearDown();
  }

  static TDocRange WholeMainStory(const TDoc& doc) {
    // The range ends at the Length() of the main story's last paragraph, so text of other stories,
    // such as notes, lies outside it.
    const int32_t last = doc.StoryLastPar(Story::Main);
    TDocRange range;
    MakeDocRange(0, 0, last, doc.Par(last).Length(), range);
    return range;
  }

  // Writes into memory, so nothing but the write state is looked at.
  const TSeen& Write(TDoc& doc, const std::optional<TDocRange>& range = std::nullopt,
                     int32_t format = int32_t(TDocFormat::Rtf)) {
    TDocSavingOptions options;
    options.ToMemory = 1;
    options.Format = format;
    options.Range = range ? *range : WholeMainStory(doc);
    EXPECT_EQ(doc.Write(options), 0);
    // The caller gets a reference to the member, not a copy, so the next Write changes what it
    // still holds.
    return Seen;
  }

  int32_t Font(const char* name, int32_t charset = CharsetAnsi) {
    return FontManager().GetFontIndex(name, charset, false);
  }
  // A row that the document will own; the notation names it by its tag reference.
  static std::unique_ptr<TTableRow> NewRow(const std::vector<int32_t>& rightEdges) {
    auto row = std::make_unique<TTableRow>();
    row->Format.CellCount = int32_t(rightEdges.size());
    for (size_t i = 0; i < rightEdges.size(); ++i) row->Format.Cells[i].RightEdge = rightEdges[i];
    return row;
  }
  // Gives the document's styles no colours of their own, and one style if it has none.
  static void ColourlessStyles(TDoc& doc) {
    if (doc.Styles().Count() == 0) doc.Styles().Add(doc.Styles().NewStyle());
    for (int32_t i = 0; i < doc.Styles().Count(); ++i) {
      TCharFormat& format = doc.Styles().Style(i).CharFormat;
      // UndefValue means the style sets no colour itself, so the styles add nothing to the colour
      // table and a test can count on exact contents.
      format[CharValue::FontColor] = format[CharValue::UnderlineColor] = format[CharValue::Highlight] = UndefValue;
    }
  }
  bool Used(int32_t font) const { return font >= 0 && size_t(font) < Seen.UsedFonts.size() && Seen.UsedFonts[size_t(font)]; }

  TFixtureFontSystem FontSystem;
  TSeen Seen;
};

TEST_F(SavePrePassTest, TheColourTableAlwaysStartsWithTheAutomaticColour) {
  TDoc& doc = Build("Plain text\n");
  ColourlessStyles(doc);
  EXPECT_EQ(Write(doc).Colors, std::vector<int32_t>{AutoColor});
}

TEST_F(SavePrePassTest, ColoursOfStylesRowsAndTextAreListedOnceInTheOrderMet) {
  std::unique_ptr<TTableRow> row = NewRow({1440, 2880});
  row->Format.Cells[0].Borders[BorderSide::Top].Color = 0x123456;
  row->Format.Cells[1].Shading = 0x654321;
  TTableBuilder tables;
  std::unique_ptr<TDoc> doc = tables.Build(
      "{col0xFF0000}Red {col-16777216}auto {hl0x00FF00}lit {ulcol0xFF0000}again\n"
      "[[A{cell}B{cell}{row " + std::to_string(row->TagRef()) + "}]]After\n");
  // The notation named the row by its tag reference while the test still owned it. The row has to
  // be in the document before the save, which looks the reference up.
  doc->AddTableRow(std::move(row));
  ColourlessStyles(*doc);
  doc->Styles().Style(0).CharFormat[CharValue::FontColor] = 0x0000FF;

  // Styles come first, then the table row, then the text. The second 0xFF0000, though an underline
  // colour, and the text's -16777216 add no entry of their own, which leaves seven.
  const std::vector<int32_t>& colors = Write(*doc).Colors;
  // Borders without a colour of their own give black (0) once.
  EXPECT_EQ(colors, (std::vector<int32_t>{AutoColor, 0x0000FF, 0, 0x123456, 0x654321, 0xFF0000, 0x00FF00}));
}

TEST_F(SavePrePassTest, EveryRtfFileStartsItsColourTableWithTheAutomaticColour) {
  // This replaces the fixture's recording writer, so Seen is not filled here and the test reads
  // the RTF text itself.
  RegisterDocWriters();
  for (const char* text : {"Plain\n", "{col0xFF0000}Red\n"}) {
    TDoc& doc = Build(text);
    ColourlessStyles(doc);
    TDocSavingOptions options;
    options.ToMemory = 1;
    options.Format = int32_t(TDocFormat::Rtf);
    options.Range = WholeMainStory(doc);
    ASSERT_EQ(doc.Write(options), 0) << text;
    const std::string_view rtf = options.Output.View();
    const size_t table = rtf.find("{\\colortbl");
    ASSERT_NE(table, std::string_view::npos) << rtf;
    // In RTF an empty first entry, just the semicolon, stands for the automatic colour. The 11
    // characters compared are the group's opening brace, the control word and that semicolon.
    EXPECT_EQ(rtf.substr(table, 11), "{\\colortbl;") << text;
  }
}

TEST_F(SavePrePassTest, UsedListsAreNumberedInListOrderAndMarkTheirLevelFonts) {
  TDoc& doc = Build("Item\nPlain\n");
  ColourlessStyles(doc);
  TAutoList& first = doc.AddList(std::make_unique<TAutoList>());
  doc.AddList(std::make_unique<TAutoList>());
  TAutoList& third = doc.AddList(std::make_unique<TAutoList>());
  const int32_t courier = Font("Courier New");
  // Font and colour sit on level 3 only, and the paragraph sets no level, so they can be found
  // only by going through the levels of a used list.
  third.Levels[3].NumberFormat[CharValue::Font] = courier;
  third.Levels[3].NumberFormat[CharValue::FontColor] = 0x0000AA;
  doc.Par(0).Format()[ParValue::AutoList] = third.TagRef();
  doc.Styles().Style(0).ParFormat[ParValue::AutoList] = first.TagRef();

  Write(doc);
  // The first list is used by a style and the third by a paragraph. The second is used by neither
  // and gets 0, so the third becomes number 2. Numbers follow the order of the lists, not the
  // order of use.
  EXPECT_EQ(Seen.ListNumbers, (std::vector<int32_t>{1, 0, 2}));
  EXPECT_TRUE(Used(courier));
  EXPECT_NE(std::find(Seen.Colors.begin(), Seen.Colors.end(), 0x0000AA), Seen.Colors.end());

  doc.SetState(SaveState::KeepsAllLists, true);
  EXPECT_EQ(Write(doc).ListNumbers, (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(SavePrePassTest, FontsOfTheTextAreMarkedAndEastAsianSetsAreNoticed) {
  const int32_t courier = Font("Courier New");
  // 128 is the Windows character set number for Japanese, and using a font of that set is what
  // turns EastAsian on below.
  const int32_t mincho = Font("MS Mincho", 128);
  const int32_t times = FontManager().TimesIndex();
  TDoc& doc = Build("{f" + std::to_string(courier) + "}Code\n");
  Write(doc);
  EXPECT_TRUE(Used(courier));
  EXPECT_TRUE(Used(DefCharFormat()[CharValue::Font]));
  EXPECT_FALSE(Used(mincho));
  EXPECT_FALSE(Seen.EastAsian);
  // DOC files always carry the two standard fonts.
  TDocSavingOptions options;
  TMemory memory;
  TWriteBuffer output(memory);
  // The pre-pass is called directly on a context made here, because the fixture's recording writer
  // serves only Rtf and a Doc save would not fill Seen.
  TDocWriteContext context(doc, options, output, true);
  RunWritePrePass(context, int32_t(TDocFormat::Doc));
  EXPECT_TRUE(context.UsedFonts.at(size_t(times)));
  EXPECT_TRUE(context.UsedFonts.at(size_t(FontManager().ArialIndex())));

  TDoc& asian = Build("{f" + std::to_string(mincho) + "}Text\n");
  EXPECT_TRUE(Write(asian).EastAsian);
}

TEST_F(SavePrePassTest, NotesAreLookedForInTheRangeOnlyWhenItIsNotTheWholeText) {
  TDoc& doc = Build(TStoryTexts{"Intro{<r}{note}{>r} text\nMore\n", "", "{<t}{note} See{par}{>t}", ""});
  TField& reference = Builder().Field("r");
  TField& note = Builder().Field("t");
  // The notation only names the two fields. Their classes, the note type and the links in both
  // directions are set here; type 1 makes the note an endnote, which is why no case expects
  // footnotes.
  reference.Class = FieldClass::NoteReference;
  reference.NoteText = &note;
  note.Class = FieldClass::NoteText;
  note.NoteType = 1;
  note.NoteRef = &reference;

  const struct {
    const char* name;
    TDocRange range;
    bool footnotes, endnotes;
  } cases[] = {
      {"whole text", WholeMainStory(doc), false, true},
      {"range with the reference", TDocRange{{0, 0}, {0, 7}}, false, true},
      {"range without it", TDocRange{{1, 0}, {1, 4}}, false, false},
  };
  // The reference follows "Intro" in paragraph 0, so a range up to offset 7 takes it in, while the
  // last case covers only "More" in paragraph 1. The note's own text lies in another story in all
  // cases.
  for (const auto& c : cases) {
    Write(doc, c.range);
    EXPECT_EQ(Seen.HasFootnotes, c.footnotes) << c.name;
    EXPECT_EQ(Seen.HasEndnotes, c.endnotes) << c.name;
  }
}

TEST_F(SavePrePassTest, TableRowsAreFittedUnlessTheRangeLiesInOneCell) {
  std::unique_ptr<TTableRow> owned = NewRow({UndefValue, UndefValue});
  TTableBuilder tables;
  std::unique_ptr<TDoc> doc =
      tables.Build("[[Alpha{cell}Beta{cell}{row " + std::to_string(owned->TagRef()) + "}]]After\n");
  TTableRow& row = doc->AddTableRow(std::move(owned));
  TPageParams& page = doc->Section(0).PageParams;
  // The text width is 12240 - 1440 - 1440 = 9360. Two cells without edges of their own share it
  // equally, which gives right edges of 4680 and 9360.
  page.PageWidth = 12240;
  page.LeftMargin = 1440;
  page.RightMargin = 1440;

  // This save has to come before the one of the whole story, because fitting changes the row in
  // the document itself and the edges would no longer be undefined.
  Write(*doc, TDocRange{{0, 1}, {0, 3}});
  EXPECT_EQ(row.Format.Cells[1].RightEdge, UndefValue) << "a range inside one cell leaves the table alone";
  // "Alpha" fills offsets 0 to 4 and the cell mark stands at 5. A range finishing at 5 stops
  // before the mark, one finishing at 6 includes it.
  EXPECT_FALSE(doc->IsRangeOutsideSingleCell(TDocRange{{0, 0}, {0, 5}}));
  EXPECT_TRUE(doc->IsRangeOutsideSingleCell(TDocRange{{0, 0}, {0, 6}})) << "the cell's end is outside";
  EXPECT_TRUE(doc->IsRangeOutsideSingleCell(TDocRange{{2, 0}, {2, 2}})) << "text outside tables";

  Write(*doc);
  EXPECT_EQ(row.Format.Cells[0].RightEdge, 4680);
  EXPECT_EQ(row.Format.Cells[1].RightEdge, 9360);
}

TEST_F(SavePrePassTest, SingleEmptyParagraphsAreTheOnlyStoriesWritersSkip) {
  TDoc& doc = Build("{par}Text\n{par}");
  // Paragraphs 0 and 2 are empty and paragraph 1 holds "Text". A range ending at offset 0 of the
  // next paragraph covers the same lone paragraph mark as one ending at offset 1, so both count as
  // empty.
  const struct {
    TDocRange range;
    bool empty;
  } cases[] = {
      {TDocRange{{0, 0}, {0, 1}}, true},
      {TDocRange{{0, 0}, {1, 0}}, true},
      {TDocRange{{1, 0}, {1, 5}}, false},
      {TDocRange{{0, 0}, {1, 5}}, false},
      {TDocRange{{2, 0}, {2, 1}}, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsSingleEmptyParagraph(doc, c.range), c.empty)
        << c.range.Start.Par << ":" << c.range.Start.Offset << "-" << c.range.Finish.Par << ":" << c.range.Finish.Offset;
}

TEST_F(SavePrePassTest, FontCodePagesFollowTheirCharacterSets) {
  EXPECT_EQ(GetFontCodePage(Font("Arial")), 1252);
  EXPECT_EQ(GetFontCodePage(FontManager().SymbolIndex()), 1252) << "symbol fonts are written as Western";
  // 204 is the Windows number for the Russian character set, whose code page is 1251. The same
  // font name with the default set gives 1252.
  EXPECT_EQ(GetFontCodePage(Font("Arial", 204)), 1251);
}

}  // namespace
}  // namespace tessarin::test
