// One hand-written file that uses most of what RTF writers put into a document at once, read
// through the load routine from the data folder: each test checks one part of the model it gives.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "document/io/IMessageBoxes.h"
#include "document/io/rtf/RtfReader.h"
#include "document/io/rtf/RtfTestSupport.h"
#include "document/io/TDocLoader.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TField.h"
#include "document/model/TTableRow.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/FormatManagersFixture.h"
#include "foundation/ScratchFolders.h"
#include "foundation/TFontManager.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleManager.h"
#include "foundation/TTabManager.h"
#include "support/ParBuilder.h"
#include "support/TestPaths.h"

namespace tessarin::test {
namespace {

constexpr int32_t DarkRed = 0x0000C0;
constexpr int32_t Green = 0x008000;
constexpr int32_t Blue = 0xFF0000;
constexpr int32_t LightGrey = 0xD9D9D9;

// Loads tests/data/rtf/kitchen-sink.rtf with the managers made on fake fonts (Arial, Courier New,
// Symbol, Times New Roman).
class RtfKitchenSinkTest : public TFakeFoldersTest {
protected:
  void SetUp() override {
    TFakeFoldersTest::SetUp();
    BeginRtfLoading(FFontSystem, &FBoxes, true);
    TDocOpeningOptions options;
    options.FileName = TestDataDir() / "rtf" / "kitchen-sink.rtf";
    options.Format = 0;
    FDoc = std::make_unique<TDoc>(true);
    // Tests run side by side in separate processes and each locks the file it opens; a copy
    // is read when another one holds it.
    FDoc->SetState(LoadState::QuietOpen, true);
    ASSERT_TRUE(LoadDocument(*FDoc, options)) << options.FileName;
  }
  void TearDown() override {
    FDoc.reset();
    EndRtfLoading();
    TFakeFoldersTest::TearDown();
  }

  TDoc& Doc() { return *FDoc; }
  const TDoc& Doc() const { return *FDoc; }

  // The index of the first paragraph whose plain stream holds the text; -1 when none does.
  int32_t FindPar(std::string_view text) const {
    for (int32_t i = 0; i < FDoc->ParCount(); ++i) {
      const TMemory& plain = FDoc->Par(i).Plain();
      const std::string_view stream(reinterpret_cast<const char*>(plain.Data()), size_t(plain.Count()));
      if (stream.find(text) != std::string_view::npos) return i;
    }
    return -1;
  }

  // The character format of the first character of the text, wherever it stands.
  TCharFormat FormatOf(std::string_view text) const {
    const int32_t index = FindPar(text);
    if (index < 0) {
      ADD_FAILURE() << "no paragraph holds \"" << text << "\"";
      return DefCharFormat();
    }
    const TPar& par = FDoc->Par(index);
    const std::string_view plain(reinterpret_cast<const char*>(par.Plain().Data()), size_t(par.Plain().Count()));
    return CharFormatAtOffset(par, int32_t(plain.find(text)));
  }

  // A paragraph in the builder's notation without its character-format tags, and with the
  // program-wide numbers of fields, rows and sections left out.
  std::string Bare(int32_t index) const {
    static const std::regex formats(
        R"(\{(f|sz|b|i|s|ds|ul|ulcol|cstyle|scaps|caps|shadow|outline|emboss|engrave|col|hl|script|scale|spacing|up)"
        R"(|kern|lang)(-?\d+|0x[0-9A-Fa-f]+)\})");
    static const std::regex objects(R"(\{(row|sect) \d+\})");
    static const std::regex fields(R"(\{([<>])#\d+\})");
    const std::string text = std::regex_replace(FBuilder.Describe(FDoc->Par(index)), formats, "");
    return std::regex_replace(std::regex_replace(text, objects, "{$1}"), fields, "{$1}");
  }
  std::string BareStory(int32_t story) const {
    std::string text;
    for (int32_t i = Doc().StoryFirstPar(story); i <= Doc().StoryLastPar(story); ++i) text += Bare(i);
    return text;
  }

  const TStyle& StyleNamed(const std::string& name) const {
    const int32_t index = FDoc->Styles().IndexOfName(name);
    EXPECT_GE(index, 0) << name;
    return FDoc->Styles().Style(index < 0 ? 0 : index);
  }

  // The fields of a class in the order of the document's field list.
  std::vector<const TField*> FieldsOfClass(uint8_t fieldClass) const {
    std::vector<const TField*> found;
    for (int32_t i = 0; i < FDoc->FieldCount(); ++i)
      if (FDoc->Field(i).Class == fieldClass) found.push_back(&FDoc->Field(i));
    return found;
  }

  // Whether the paragraph's content holds the start or the end tag of the field.
  bool HoldsTag(int32_t par, const TField& field, bool start) const {
    const std::string tag = std::string(start ? "{<#" : "{>#") + std::to_string(field.TagRef()) + "}";
    return FBuilder.Describe(FDoc->Par(par)).find(tag) != std::string::npos;
  }

  static int32_t Font(const char* name, int32_t charset) { return FontManager().GetFontIndex(name, charset, true); }

  TFixtureFontSystem FFontSystem;
  TQuietBoxes FBoxes;
  TParBuilder FBuilder;
  std::unique_ptr<TDoc> FDoc;
};

TEST_F(RtfKitchenSinkTest, TextKeepsTheFontAndCharacterSetItWasWrittenIn) {
  // Bytes stay as the file wrote them; the font entry of the right character set says what they
  // mean. A \u character that a single-byte code page holds switches to that set's entry.
  const struct {
    const char* Text;
    const char* Font;
    int32_t Charset;
  } cases[] = {
      {"Kitchen sink", "Courier New", 0},
      {"caf\xe9", "Times New Roman", 0},
      {"\xcf\xf0\xe8\xe2\xe5\xf2", "Arial", 204},
      {"\xe1\xe2\xe3", "Times New Roman", 161},
      {"abg", "Symbol", 2},
      {"mono", "Courier New", 0},
      {"\x80uro", "Times New Roman", 0},
      {"\xc6" "e,", "Times New Roman", 204},
      {"\xe1lpha", "Times New Roman", 161},
      {"e, ", "Times New Roman", 0},
  };
  for (const auto& c : cases) {
    const int32_t font = FormatOf(c.Text)[CharValue::Font];
    EXPECT_EQ(font, Font(c.Font, c.Charset)) << c.Text;
    ASSERT_GE(font, 0) << c.Text;
    ASSERT_LT(font, FontManager().FontCount()) << c.Text;
    EXPECT_EQ(FontManager().Font(font).Name, c.Font) << c.Text;
    EXPECT_EQ(FontManager().Font(font).Charset, c.Charset) << c.Text;
  }
  // The Cyrillic character read through \u found the Western entry's face, not a new name.
  EXPECT_EQ(FontManager().Font(Font("Times New Roman", 204)).FaceId,
            FontManager().Font(Font("Times New Roman", 0)).FaceId);
  EXPECT_EQ(Bare(FindPar("Scripts")), "Scripts: caf\xe9, \xcf\xf0\xe8\xe2\xe5\xf2, \xe1\xe2\xe3, abg, mono.{par}");
}

TEST_F(RtfKitchenSinkTest, CharactersOutsideEveryCodePageBecomeUnicodeTags) {
  // Fallbacks are skipped by the \uc count in effect (two bytes in the CJK group); the halves of
  // a surrogate pair stay two tags; an em dash becomes the special character.
  EXPECT_EQ(Bare(FindPar("Unicode")),
            "Unicode: \x80uro, \xc6" "e, \xe1lpha, {u+4E2D}{u+6587} CJK, {u+D83D}{u+DE00} grin, {emdash}dash.{par}");
  // The Unicode version of the title wins over its 8-bit version.
  EXPECT_EQ(Doc().Props().Title, u"Kitchen \u2014sink");
  EXPECT_EQ(Doc().Props().Author, u"Tessarin tests");
}

TEST_F(RtfKitchenSinkTest, StylesWithTheirBasesNextStylesAndOverrides) {
  const TStyleList& styles = Doc().Styles();
  std::vector<std::string> names;
  for (int32_t i = 0; i < styles.Count(); ++i) names.push_back(styles.Style(i).Name);
  // Character styles are not paragraph styles of the document.
  EXPECT_EQ(names, (std::vector<std::string>{"Normal", "Heading 1", "Heading 2", "Quotation", "Strong Quotation",
                                             "List Bullet"}));
  const struct {
    const char* Name;
    const char* Base;  // nullptr: none
    const char* Next;
  } links[] = {
      {"Normal", nullptr, "Normal"},
      {"heading 1", "Normal", "heading 2"},
      {"heading 2", "heading 1", "Normal"},
      {"Quotation", "Normal", "Quotation"},
      {"Strong Quotation", "Quotation", "Quotation"},
      {"List Bullet", "Normal", "List Bullet"},
  };
  for (const auto& link : links) {
    const TStyle& style = StyleNamed(link.Name);
    EXPECT_EQ(style.BaseIndex, link.Base ? styles.IndexOfName(link.Base) : -1) << link.Name;
    EXPECT_EQ(style.NextIndex, styles.IndexOfName(link.Next)) << link.Name;
    EXPECT_EQ(style.FileStyleNumber, styles.IndexOfName(link.Name)) << link.Name;
  }

  EXPECT_EQ(StyleNamed("Normal").CharFormat[CharValue::Font], Font("Times New Roman", 0));
  EXPECT_EQ(StyleNamed("Normal").CharFormat[CharValue::Size], 24);
  const TStyle& heading2 = StyleNamed("heading 2");
  EXPECT_EQ(heading2.CharFormat[CharValue::Italic], 1);
  EXPECT_EQ(heading2.ParFormat[ParValue::SpaceBefore], 120);
  // Through the chain heading 2 -> heading 1 -> Normal.
  TCharFormat effective = UndefCharFormat();
  TParFormat effectivePar = UndefParFormat();
  heading2.GetEffectiveFormat(&effective, &effectivePar, 0);
  EXPECT_EQ(effective[CharValue::Bold], 1);
  EXPECT_EQ(effective[CharValue::Font], Font("Courier New", 0));
  EXPECT_EQ(effectivePar[ParValue::KeepWithNext], 1);
  // The overrides group replaces what the entry's own words said: only bold is the style's own.
  const TStyle& strong = StyleNamed("Strong Quotation");
  EXPECT_EQ(strong.CharFormat[CharValue::Bold], 1);
  EXPECT_EQ(strong.CharFormat[CharValue::Size], UndefValue);
  EXPECT_EQ(strong.ParFormat[ParValue::LeftIndent], UndefValue);
  EXPECT_EQ(StyleNamed("Quotation").ParFormat[ParValue::LeftIndent], 720);

  const struct {
    const char* Text;
    const char* Style;
  } paragraphs[] = {{"Kitchen sink", "heading 1"}, {"Lists", "heading 2"},      {"Scripts", "Normal"},
                    {"A quotation.", "Quotation"}, {"Strong words.", "Strong Quotation"}, {"Salt", "List Bullet"}};
  for (const auto& p : paragraphs) {
    const int32_t par = FindPar(p.Text);
    ASSERT_GE(par, 0) << p.Text;
    EXPECT_EQ(Doc().Par(par).Format()[ParValue::Style], styles.IndexOfName(p.Style)) << p.Text;
  }
  // The hyperlink's text carries the character style by its number in the file.
  const TCharFormat link = FormatOf("the pantry");
  EXPECT_EQ(link[CharValue::CharStyle], 11);
  EXPECT_EQ(link[CharValue::Underline], 1);
  EXPECT_EQ(link[CharValue::FontColor], Blue);
  EXPECT_EQ(FormatOf(" and the")[CharValue::CharStyle], -1);
}

TEST_F(RtfKitchenSinkTest, ListsAndTheParagraphsThatUseThem) {
  // Three overrides of two definitions: the one that restarts the numbering has a list of its own.
  ASSERT_EQ(Doc().ListCount(), 3);
  const struct {
    const char* Text;
    int32_t List;  // index in the document's lists
    int32_t Level;
  } items[] = {{"First step", 0, 0}, {"Sub step", 0, 1}, {"Second step", 0, 0},
               {"Salt", 1, 0},       {"Pepper", 1, 0},   {"Restarted step", 2, 0}};
  for (const auto& item : items) {
    const int32_t par = FindPar(item.Text);
    ASSERT_GE(par, 0) << item.Text;
    EXPECT_EQ(Doc().ListOfPar(Doc().Par(par)), &Doc().List(item.List)) << item.Text;
    EXPECT_EQ(Doc().Par(par).Format()[ParValue::ListLevel], item.Level) << item.Text;
    // The label texts that writers add for other readers leave nothing behind.
    EXPECT_EQ(Bare(par), std::string(item.Text) + "{par}");
  }
  EXPECT_EQ(Doc().ListOfPar(Doc().Par(FindPar("A quotation."))), nullptr);

  const TAutoList& steps = Doc().List(0);
  EXPECT_EQ(steps.Kind, ListKind::Outline);
  EXPECT_EQ(steps.Levels[0].LevelText, std::u16string(u"\0.", 2));
  EXPECT_EQ(steps.Levels[0].NumberKind, 0);
  EXPECT_EQ(steps.Levels[0].StartNumber, 1);
  EXPECT_EQ(steps.Levels[0].ParFormat[ParValue::LeftIndent], 720);
  EXPECT_EQ(steps.Levels[1].LevelText, u"\1)");
  EXPECT_EQ(steps.Levels[1].NumberKind, 4);
  EXPECT_EQ(steps.Levels[1].ParFormat[ParValue::LeftIndent], 1440);

  const TAutoList& bullets = Doc().List(1);
  EXPECT_EQ(bullets.Kind, ListKind::Simple);
  EXPECT_EQ(bullets.Levels[0].NumberKind, 23);
  EXPECT_EQ(bullets.Levels[0].LevelText, u"\uF0B7");
  EXPECT_EQ(bullets.Levels[0].NumberFormat[CharValue::Font], Font("Symbol", 2));

  const TAutoList& restarted = Doc().List(2);
  EXPECT_EQ(restarted.Levels[0].StartNumber, 5);
  EXPECT_EQ(restarted.Levels[0].LevelText, steps.Levels[0].LevelText);
  EXPECT_EQ(restarted.Levels[1].LevelText, steps.Levels[1].LevelText);
  EXPECT_EQ(restarted.Levels[1].StartNumber, 1);
}

TEST_F(RtfKitchenSinkTest, TableRowsCellsMergesBordersAndShading) {
  ASSERT_EQ(Doc().TableRowCount(), 4);
  const TRowFormat& head = Doc().TableRow(0).Format;
  EXPECT_EQ(head.HeaderRow, 1);
  EXPECT_EQ(head.LeftEdge, -108);
  EXPECT_EQ(head.MarginLeft, 108);
  EXPECT_EQ(head.MarginRight, 108);
  for (const TBorderRecord& border : head.TableBorders) EXPECT_EQ(border, (TBorderRecord{10, 1, AutoColor, {}}));

  // Cell edges, the vertical merge down the first column, alignment and background per row.
  const struct {
    int32_t Row, Cell, RightEdge;
    uint8_t MergeFirst, Merged, VAlign;
    int32_t Shading;
  } cells[] = {
      {0, 0, 3000, 1, 1, 1, LightGrey}, {0, 1, 6000, 0, 0, 0, AutoColor}, {0, 2, 9000, 0, 0, 0, LightGrey},
      {1, 0, 3000, 0, 1, 0, AutoColor}, {1, 1, 6000, 0, 0, 2, AutoColor}, {1, 2, 9000, 0, 0, 0, AutoColor},
      // The third row has no \trowd: it keeps the second row's cells, the merge among them.
      {2, 0, 3000, 0, 1, 0, AutoColor}, {2, 1, 6000, 0, 0, 2, AutoColor}, {2, 2, 9000, 0, 0, 0, AutoColor},
      {3, 0, 4500, 0, 0, 0, AutoColor}, {3, 1, 9000, 0, 0, 0, AutoColor},
  };
  const int32_t cellCounts[] = {3, 3, 3, 2};
  for (int32_t r = 0; r < 4; ++r) EXPECT_EQ(Doc().TableRow(r).Format.CellCount, cellCounts[r]) << "row " << r;
  for (const auto& c : cells) {
    const TCellRecord& cell = Doc().TableRow(c.Row).Format.Cells[size_t(c.Cell)];
    const std::string where = "row " + std::to_string(c.Row) + " cell " + std::to_string(c.Cell);
    EXPECT_EQ(cell.RightEdge, c.RightEdge) << where;
    EXPECT_EQ(cell.VMergeFirst, c.MergeFirst) << where;
    EXPECT_EQ(cell.VMerged, c.Merged) << where;
    EXPECT_EQ(cell.VAlign, c.VAlign) << where;
    EXPECT_EQ(cell.Shading, c.Shading) << where;
  }
  EXPECT_EQ(Doc().TableRow(3).Format.Alignment, 1);
  EXPECT_EQ(Doc().TableRow(1).Format.HeaderRow, 0);

  // Each border word fills the border it was pointed at, and only that one.
  const struct {
    int32_t Row, Cell, Side;
    TBorderRecord Border;
  } borders[] = {
      {0, 0, BorderSide::Top, {10, 1, DarkRed, {}}},   {0, 0, BorderSide::Left, {10, 1, AutoColor, {}}},
      {0, 0, BorderSide::Bottom, {10, 1, AutoColor, {}}}, {0, 0, BorderSide::Right, {10, 1, AutoColor, {}}},
      {0, 1, BorderSide::Top, {15, 3, AutoColor, {}}}, {0, 1, BorderSide::Bottom, {5, 6, Green, {}}},
      {0, 1, BorderSide::Left, {0, 0, AutoColor, {}}}, {0, 2, BorderSide::Top, {30, 2, Blue, {}}},
      {1, 0, BorderSide::Left, {10, 1, AutoColor, {}}}, {1, 0, BorderSide::Top, {0, 0, AutoColor, {}}},
      {2, 0, BorderSide::Left, {10, 1, AutoColor, {}}}, {3, 0, BorderSide::Left, {0, 0, AutoColor, {}}},
  };
  for (const auto& b : borders)
    EXPECT_EQ(Doc().TableRow(b.Row).Format.Cells[size_t(b.Cell)].Borders[size_t(b.Side)], b.Border)
        << "row " << b.Row << " cell " << b.Cell << " side " << b.Side;

  // The cells' text, with the second paragraph of a cell and a note read from inside one.
  const int32_t first = FindPar("Merged");
  const int32_t last = FindPar("b4");
  ASSERT_GE(first, 0);
  ASSERT_GT(last, first);
  std::string table;
  for (int32_t i = first; i <= last + 1; ++i) {
    table += Bare(i);
    EXPECT_EQ(Doc().Par(i).Format()[ParValue::Table], 1) << Bare(i);
  }
  EXPECT_EQ(table,
            "Merged{cell}Head B{cell}Head C{cell}{row}"
            "{cell}b2{<}{note}{>}{cell}c2{par}second line{cell}{row}"
            "{cell}b3{cell}c3{cell}{row}"
            "a4{cell}b4{cell}{row}");
  EXPECT_EQ(Doc().Par(last + 2).Format()[ParValue::Table], 0);
  // Each row end carries its own row, in the order of the document's row list.
  int32_t row = 0;
  for (int32_t i = first; i <= last + 1; ++i)
    if (Bare(i) == "{row}") {
      EXPECT_NE(FBuilder.Describe(Doc().Par(i)).find("{row " + std::to_string(Doc().TableRow(row).TagRef()) + "}"),
                std::string::npos)
          << "row " << row;
      ++row;
    }
  EXPECT_EQ(row, 4);
}

TEST_F(RtfKitchenSinkTest, SectionsHaveTheirOwnPagesAndColumns) {
  ASSERT_EQ(Doc().SectionCount(), 2);
  const TSection& portrait = Doc().Section(0);
  const TSection& landscape = Doc().Section(1);
  EXPECT_EQ(portrait.PageParams.PageWidth, 12240);
  EXPECT_EQ(portrait.PageParams.PageHeight, 15840);
  EXPECT_EQ(portrait.PageParams.Orientation, 0);
  EXPECT_EQ(portrait.PageParams.LeftMargin, 1134);
  EXPECT_EQ(portrait.PageParams.TopMargin, 1417);
  EXPECT_EQ(portrait.PageParams.DifferentOddEven, 1);
  EXPECT_EQ(portrait.Format.ColumnCount, 1);
  // \sbkodd of the second section says how it starts, so the first section holds it.
  EXPECT_EQ(portrait.Format.SectionBreakKind, 3);

  EXPECT_EQ(landscape.PageParams.PageWidth, 15840);
  EXPECT_EQ(landscape.PageParams.PageHeight, 12240);
  EXPECT_EQ(landscape.PageParams.Orientation, 1);
  // \sectd brings back the first section's margins.
  EXPECT_EQ(landscape.PageParams.LeftMargin, 1134);
  EXPECT_EQ(landscape.PageParams.TopMargin, 1417);
  EXPECT_EQ(landscape.Format.ColumnCount, 2);
  EXPECT_EQ(landscape.Format.Spacing, 720);
  EXPECT_EQ(landscape.Format.EqualWidth, 1);
  EXPECT_EQ(landscape.Format.LineBetween, 1);

  // The break stands in a paragraph of its own after the first section's last paragraph, and
  // carries the section it ends.
  const int32_t shelf = FindPar("Still on the shelf");
  ASSERT_GE(shelf, 0);
  EXPECT_EQ(Bare(shelf + 1), "{sect}");
  EXPECT_NE(FBuilder.Describe(Doc().Par(shelf + 1)).find("{sect " + std::to_string(portrait.TagRef()) + "}"),
            std::string::npos);
  EXPECT_EQ(Bare(shelf + 2), "Landscape pages in two columns.{par}");
  EXPECT_EQ(Doc().StoryLastPar(Story::Main), shelf + 2);
}

TEST_F(RtfKitchenSinkTest, HeadersAndFootersFillTheSlotsTheirWordsName) {
  // In file order: the area's section, its slot, its text and its alignment; every other slot
  // of both sections stays empty.
  const struct {
    int32_t Section, Slot;
    const char* Text;
    int32_t Alignment;
  } areas[] = {
      {0, HeaderFooterSlot::EvenHeader, "{<}Left page header{par}{>}", 0},
      {0, HeaderFooterSlot::OddHeader, "{<}Right page header{par}{>}", 2},
      {0, HeaderFooterSlot::EvenFooter, "{<}Left page footer{par}{>}", 0},
      {0, HeaderFooterSlot::OddFooter, "{<}Right page footer{par}{>}", 2},
      {1, HeaderFooterSlot::FirstHeader, "{<}First landscape page{par}{>}", 1},
      {1, HeaderFooterSlot::OddFooter, "{<}Page {<}2{>}{par}{>}", 1},
  };
  ASSERT_EQ(Doc().StoryCount(Story::HeadersFooters), 6);
  int32_t par = Doc().StoryFirstPar(Story::HeadersFooters);
  int32_t filled = 0;
  for (const auto& a : areas) {
    const TField* area = Doc().Section(a.Section).HeaderFooter[size_t(a.Slot)];
    ASSERT_NE(area, nullptr) << a.Text;
    EXPECT_EQ(area->Class, FieldClass::HeaderFooter) << a.Text;
    EXPECT_TRUE(HoldsTag(par, *area, true)) << a.Text;
    EXPECT_TRUE(HoldsTag(par, *area, false)) << a.Text;
    EXPECT_EQ(Bare(par), a.Text);
    EXPECT_EQ(Doc().Par(par).Format()[ParValue::Alignment], a.Alignment) << a.Text;
    ++par;
  }
  for (int32_t s = 0; s < 2; ++s)
    for (const TField* area : Doc().Section(s).HeaderFooter) filled += area != nullptr;
  EXPECT_EQ(filled, 6);
  EXPECT_EQ(Doc().Section(0).PageParams.DifferentFirstPage, 0);
  EXPECT_EQ(Doc().Section(1).PageParams.DifferentFirstPage, 1);
}

TEST_F(RtfKitchenSinkTest, NotesAndTheirReferences) {
  const std::vector<const TField*> references = FieldsOfClass(FieldClass::NoteReference);
  ASSERT_EQ(references.size(), 3u);
  // Each reference encloses its automatic mark in the text; its note holds the mark again.
  const struct {
    const char* Marked;  // text in the paragraph of the reference
    uint8_t NoteType;
    int32_t Story;
    const char* Note;
  } notes[] = {
      {"b2", 0, Story::Footnotes, "{<}{note} A note from a cell.{par}{>}"},
      {"A footnote", 0, Story::Footnotes, "{<}{note} Salt to taste.{par}{>}"},
      {"A footnote", 1, Story::Endnotes, "{<}{note} Serves four.{par}{>}"},
  };
  int32_t footnote = Doc().StoryFirstPar(Story::Footnotes);
  int32_t endnote = Doc().StoryFirstPar(Story::Endnotes);
  for (size_t i = 0; i < references.size(); ++i) {
    const TField& reference = *references[i];
    EXPECT_EQ(reference.Flags & FieldFlags::AutoNumbered, FieldFlags::AutoNumbered) << i;
    const int32_t par = FindPar(notes[i].Marked);
    ASSERT_GE(par, 0) << i;
    EXPECT_TRUE(HoldsTag(par, reference, true)) << i;
    EXPECT_TRUE(HoldsTag(par, reference, false)) << i;
    const TField* text = reference.NoteText;
    ASSERT_NE(text, nullptr) << i;
    EXPECT_EQ(text->Class, FieldClass::NoteText) << i;
    EXPECT_EQ(text->NoteRef, &reference) << i;
    EXPECT_EQ(text->NoteType, notes[i].NoteType) << i;
    int32_t& at = notes[i].Story == Story::Footnotes ? footnote : endnote;
    EXPECT_EQ(Doc().StoryOfPar(at), notes[i].Story) << i;
    EXPECT_TRUE(HoldsTag(at, *text, true)) << i;
    EXPECT_TRUE(HoldsTag(at, *text, false)) << i;
    EXPECT_EQ(Bare(at), notes[i].Note) << i;
    ++at;
  }
  EXPECT_EQ(Doc().StoryCount(Story::Footnotes), 2);
  EXPECT_EQ(Doc().StoryCount(Story::Endnotes), 1);
  EXPECT_EQ(Bare(FindPar("A footnote")), "A footnote{<}{note}{>} and an endnote{<}{note}{>}.{par}");
  // The notes' own formatting did not leak into the text after them.
  EXPECT_EQ(FormatOf(" and an endnote")[CharValue::Size], 24);
  EXPECT_EQ(FormatOf(" and an endnote")[CharValue::Script], 0);
}

TEST_F(RtfKitchenSinkTest, HyperlinkFieldAndBookmark) {
  const int32_t see = FindPar("See ");
  ASSERT_GE(see, 0);
  EXPECT_EQ(Bare(see), "See {<}the pantry{>} and the {<}top shelf.{par}");
  EXPECT_EQ(Bare(see + 1), "Still on the shelf{>}.{par}");

  std::vector<const TField*> links;
  for (const TField* field : FieldsOfClass(FieldClass::Field))
    if (HoldsTag(see, *field, true)) links.push_back(field);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0]->Type, 88);
  EXPECT_EQ(links[0]->Instruction, u"HYPERLINK \"https://example.org/pantry\"");
  EXPECT_TRUE(HoldsTag(see, *links[0], false));

  // The bookmark runs from one paragraph into the next.
  const std::vector<const TField*> bookmarks = FieldsOfClass(FieldClass::Bookmark);
  ASSERT_EQ(bookmarks.size(), 1u);
  EXPECT_EQ(bookmarks[0]->Instruction, u"shelf");
  EXPECT_TRUE(HoldsTag(see, *bookmarks[0], true));
  EXPECT_FALSE(HoldsTag(see, *bookmarks[0], false));
  EXPECT_TRUE(HoldsTag(see + 1, *bookmarks[0], false));
}

TEST_F(RtfKitchenSinkTest, EveryCutOfTheFileLoadsWhatCameBeforeTheCut) {
  // A file cut short anywhere, inside a table, a header, a note or a field alike, still loads.
  const std::string text = ReadText(TestDataDir() / "rtf" / "kitchen-sink.rtf");
  const size_t heading = text.find("Kitchen sink\\par");
  ASSERT_NE(heading, std::string::npos);
  for (size_t size = 1; size <= text.size(); ++size) {
    TDoc doc(true);
    TDocOpeningOptions options;
    options.Source = DocSource::Memory;
    options.Format = 0;
    options.Data = reinterpret_cast<const uint8_t*>(text.data());
    options.DataSize = int32_t(size);
    ASSERT_TRUE(LoadDocument(doc, options)) << "cut after " << size << " bytes";
    ASSERT_GE(doc.StoryCount(Story::Main), 1) << "cut after " << size << " bytes";
    if (size > heading + 16) {
      const TMemory& plain = doc.Par(doc.StoryFirstPar(Story::Main)).Plain();
      EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(plain.Data()), size_t(plain.Count())).substr(0, 12),
                "Kitchen sink")
          << "cut after " << size << " bytes";
    }
  }
}

}  // namespace
}  // namespace tessarin::test
