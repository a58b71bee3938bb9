// The HTML page of small documents, compared with pages kept in tests/data/html (which the
// html5lib check parses too), and the faults of hostile document text.
#include "export/html/HtmlWriter.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "document/editing/ListNumbering.h"
#include "document/io/IDocWriteOutput.h"
#include "document/model/PictureBudget.h"
#include "document/model/PictureFixtures.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TField.h"
#include "document/model/TTableRow.h"
#include "export/html/HtmlText.h"
#include "export/html/WebPageExport.h"
#include "foundation/FormatManagersFixture.h"
#include "foundation/TFontManager.h"
#include "foundation/TTabManager.h"
#include "support/TableBuilder.h"
#include "support/TestPaths.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

// Collects the written page in one string, so a test can search it and compare it with a kept
// page; nothing is buffered elsewhere, so flushing and progress have nothing to do.
class TPageOutput final : public IDocWriteOutput {
public:
  // Appends, so the writer may hand over the page in pieces of any size. The count must not be
  // negative: the cast to size_t would turn it into a huge length.
  void WriteBytes(const uint8_t* data, int32_t count) override {
    Bytes.append(reinterpret_cast<const char*>(data), size_t(count));
  }
  void FlushWriteBuffer() override {}
  void UpdateSaveProgress(int32_t) override {}
  std::string Bytes;
};

// Binary mode keeps the \r\n line ends that the pages are compared with. A file that cannot be
// opened reads as an empty string, so a golden comparison then fails on content instead of
// throwing.
std::string ReadFile(const fs::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Well-formed UTF-8 without surrogates or overlong forms.
bool IsValidUtf8(const std::string& text) {
  // The header has no increment: i moves at the end of the body by the length of the sequence just
  // checked, so it stands on a lead byte at each pass.
  for (size_t i = 0; i < text.size();) {
    const uint8_t b = uint8_t(text[i]);
    // The number of continuation bytes the lead byte announces: 0xE2 gives 2 and 0xF0 gives 3. A
    // continuation byte in lead position (0x80 to 0xBF) or anything from 0xF8 up gives -1.
    int32_t extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    // A sequence must end inside the text: a lead byte at index 1 of 3 that announces 2 more bytes
    // gives 3 >= 3 and fails. The added 1 for single bytes keeps the test from rejecting them. The
    // sign is tested first, before extra is cast.
    if (extra < 0 || i + size_t(extra) >= text.size() + (extra == 0 ? 1 : 0)) return false;
    // The shifted mask keeps the payload bits of the lead byte: 0x1F for one continuation byte,
    // 0x0F for two, 0x07 for three.
    uint32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int32_t k = 1; k <= extra; ++k) {
      const uint8_t next = uint8_t(text[i + size_t(k)]);
      if ((next & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits. F0 9F 98 80 runs through 0, 0x1F and 0x7D8 to
      // 0x1F600.
      c = (c << 6) | (next & 0x3F);
    }
    // Decoding alone would accept longer forms than needed and surrogates: C0 80 decodes to 0,
    // below 0x80, and ED A0 80 decodes to 0xD800. Both are refused here.
    if ((extra == 1 && c < 0x80) || (extra == 2 && c < 0x800) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF))
      return false;
    i += size_t(extra) + 1;
  }
  return true;
}

// Shared ground of the writer tests. A test names its table rows, builds FDoc from notation,
// adjusts fields, pictures or Settings, and then takes the page with Page or BodyOf. Rows must
// exist before Build, while fields and pictures can be touched only after it.
class HtmlWriterTest : public TPictureTest {
protected:
  void SetUp() override {
    TPictureTest::SetUp();
    CreateFontManager(FFontSystem);
    CreateTabManager();
    FPage = Scratch.Path() / "out" / "Report.htm";
    fs::create_directories(FPage.parent_path());
    // The generator text and the tick count are fixed so that they cannot vary between runs, which
    // a byte-for-byte comparison with kept pages needs.
    Settings.Generator = "Tessarin Word Processor (test)";
    Settings.TickCount = [] { return 1000u; };
  }
  // Undoes SetUp in reverse. The document and the builder are released by hand because as members
  // they would live until the fixture's destructor, after the font and tab managers are gone.
  void TearDown() override {
    FDoc.reset();
    FTables.reset();
    FreeTabManager();
    FreeFontManager();
    TPictureTest::TearDown();
  }

  TDoc& Build(const TStoryTexts& stories) {
    // The old document goes before the new one is built. References from an earlier Build, and to
    // objects that document owned, are dead from here on.
    FDoc.reset();
    FDoc = Tables().Build(stories);
    return *FDoc;
  }
  // The text becomes the first story; the other three stay empty. The notes tests fill the second
  // and third with note texts.
  TDoc& Build(std::string_view main) { return Build(TStoryTexts{std::string(main), {}, {}, {}}); }
  // Created on first use, so a test that loops over cases can reset FTables and define the same
  // row names again with a fresh builder.
  TTableBuilder& Tables() {
    if (!FTables) FTables = std::make_unique<TTableBuilder>();
    return *FTables;
  }
  // The name is the one the notation gives between {<name} and {>name}, so the document must have
  // been built first.
  TField& Field(const std::string& name) { return Tables().Docs().Field(name); }

  // Writes the document as the page FPage and checks the encoding on the way, so each test that
  // takes a page through here also tests its UTF-8. Files written beside the page land in the
  // scratch folder.
  std::string Page(TDoc& doc) {
    TPageOutput output;
    WriteHtmlPage(doc, output, FPage, Settings);
    EXPECT_TRUE(IsValidUtf8(output.Bytes)) << output.Bytes;
    return output.Bytes;
  }
  // What stands between the body's start tag and its end tag.
  static std::string Body(const std::string& page) {
    // The search starts at "<body" without its bracket, so attributes in the tag do not matter;
    // the 3 skips the bracket and the line break after it.
    const size_t start = page.find(">\r\n", page.find("<body")) + 3;
    return page.substr(start, page.rfind("</body>") - start);
  }
  std::string BodyOf(TDoc& doc) { return Body(Page(doc)); }

  // The page must equal the kept one; TESSARIN_UPDATE_GOLDEN=1 writes it instead.
  void ExpectGolden(const std::string& name, const std::string& page) {
    const fs::path file = TestDataDir() / "html" / (name + ".htm");
    // Only the presence of the variable counts, not its value. In that mode the comparison is
    // skipped, but the other expectations of the test still run.
    if (std::getenv("TESSARIN_UPDATE_GOLDEN")) {
      std::ofstream(file, std::ios::binary) << page;
      return;
    }
    EXPECT_EQ(page, ReadFile(file)) << "kept page " << file;
  }

  // Sizes are in twips and scales in percent. The image itself is only 2 by 2, so any size seen on
  // the page comes from the format values, not from the image. FDoc must exist, as the object is
  // created for it and handed over to it.
  TDocObject& AddPicture(int32_t width, int32_t height, int32_t scaleX = 100, int32_t scaleY = 100) {
    auto object = std::make_unique<TDocPicture>(FDoc.get());
    const std::vector<uint8_t> png = Png(2, 2);
    object->Image().AssignPicture(png.data(), png.size());
    object->FormatParams().Width = width;
    object->FormatParams().Height = height;
    object->FormatParams().HorzScale = scaleX;
    object->FormatParams().VertScale = scaleY;
    // Taken before the move: moving the unique_ptr passes on the pointer and leaves the object
    // where it is, so the reference stays valid while the document keeps it.
    TDocObject& added = *object;
    FDoc->AddObject(std::move(object));
    return added;
  }
  // Replaces the paragraph's content; objects are named with Tables().Docs().Pars().Name first.
  void Fill(int32_t par, const std::string& notation) { Tables().Docs().Pars().Fill(FDoc->Par(par), notation); }

  // Handed to the font manager in SetUp, so it has to outlive that manager; TearDown frees the
  // manager while this member still exists.
  TFixtureFontSystem FFontSystem;
  THtmlPageSettings Settings;
  fs::path FPage;
  std::unique_ptr<TTableBuilder> FTables;
  std::unique_ptr<TDoc> FDoc;
};

TEST_F(HtmlWriterTest, EmptyDocumentIsTheHeadAndOneEmptyParagraph) {
  const std::string page = Page(Build(""));
  ExpectGolden("empty", page);
  EXPECT_EQ(page.substr(0, 8), "<html>\r\n");
  EXPECT_EQ(Body(page), "<p>&nbsp;</p>\r\n");
  // The two closing tags of 7 characters and the line break between them make 16, so this also
  // shows that nothing follows the end of the page.
  EXPECT_EQ(page.substr(page.size() - 16), "</body>\r\n</html>");
}

TEST_F(HtmlWriterTest, HeadCarriesTitleAuthorKeywordsAndTheDefaultStyle) {
  // The same characters are escaped in two places: in element text for the title and in a quoted
  // attribute for the author.
  Settings.Title = u"Tom & Jerry";
  Settings.Author = u"A. \"Quoted\" <Author>";
  Settings.Keywords = u"one, two";
  const std::string page = Page(Build("Text\n"));
  EXPECT_NE(page.find("<title>Tom &amp; Jerry</title>\r\n"), std::string::npos) << page;
  EXPECT_NE(page.find("<meta name=\"Author\" content=\"A. &quot;Quoted&quot; &lt;Author&gt;\">"), std::string::npos);
  EXPECT_NE(page.find("<meta name=\"keywords\" content=\"one, two\">"), std::string::npos);
  // Font family, size and the paragraph spacing are always in the style of all paragraphs.
  const size_t style = page.find("<style>p{");
  // Fatal, because substr with a position that was not found would throw and hide the page from
  // the message.
  ASSERT_NE(style, std::string::npos) << page;
  const std::string rule = page.substr(style, page.find("}</style>") - style);
  for (const char* part : {"margin-top:0pt", "margin-bottom:0pt", "font-family:'Times New Roman'", "font-size:12pt"})
    EXPECT_NE(rule.find(part), std::string::npos) << part << " in " << rule;
}

TEST_F(HtmlWriterTest, BlanksKeepTheirWidth) {
  // Browsers collapse runs of blanks. Inside a line the last blank of the run stays an ordinary
  // one, so the line can still wrap there: three become two &nbsp; and a space. At the start of a
  // paragraph or after a break, all three are &nbsp;, since a leading ordinary blank would vanish.
  const std::string page = Page(Build("   three at the start\nthree   inside\nline{line}   after break\n"));
  ExpectGolden("blanks", page);
  const std::string body = Body(page);
  EXPECT_NE(body.find("<p>&nbsp;&nbsp;&nbsp;three at the start</p>"), std::string::npos) << body;
  EXPECT_NE(body.find("<p>three&nbsp;&nbsp; inside</p>"), std::string::npos) << body;
  EXPECT_NE(body.find("line<br>&nbsp;&nbsp;&nbsp;after break"), std::string::npos) << body;
}

TEST_F(HtmlWriterTest, RunsGetOnlyWhatDiffersFromTheDefault) {
  // The default follows the bulk of the text: in the second case bold prevails, so the single
  // plain letter carries the markup. The subscript shows 9.6pt, 0.8 of the 12-point text. Colours
  // hold red in the low byte, so 0x0000FF is red. Strikeout encloses underline although the
  // notation sets underline first.
  const struct {
    const char* notation;
    const char* body;
  } cases[] = {
      {"plain text and more plain text{b1}B{b0}\n", "<p>plain text and more plain text<b>B</b></p>\r\n"},
      {"{b1}mostly bold text here{b0}n\n",
       "<p>mostly bold text here<span style=\"font-weight:normal\">n</span></p>\r\n"},
      {"twelve point text{script2}x\n",
       "<p>twelve point text<sub><span style=\"font-size:9.6pt;\">x</span></sub></p>\r\n"},
      {"text{col0x0000FF}red\n", "<p>text<span style=\"color:red\">red</span></p>\r\n"},
      {"long plain text{ul1}{s1}u\n", "<p>long plain text<s><u>u</u></s></p>\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(BodyOf(Build(c.notation)), c.body) << c.notation;
}

TEST_F(HtmlWriterTest, SpecialCharactersAndBreaks) {
  // Characters with no named form here are written as decimal references. The &nbsp; after the
  // final <br> is the writer's own: a break at the very end of a paragraph would otherwise open no
  // visible line.
  EXPECT_EQ(BodyOf(Build("a{nbsp}b{nbhy}c{emdash}d{endash}e{opthy}f{ensp}g{emsp}h{qsp}i{line}\n")),
            "<p>a&nbsp;b&#8209;c&#8212;d&#8211;e&shy;f&#8194;g&#8195;h&#8197;i<br>&nbsp;</p>\r\n");
}

TEST_F(HtmlWriterTest, NotesLinkBothWaysWithOneSeparatorPerNoteStory) {
  // The main text holds the two references r and s. Their note texts t and e stand in the second
  // and third story, each enclosing its own mark, m or n.
  TDoc& doc = Build(TStoryTexts{"See{<r}{note}{>r} and{<s}{note}{>s}.\n",
                                "{<t}{<m}{note}{>m} Foot.{par}{>t}",
                                "{<e}{<n}{note}{>n} End.{par}{>e}", {}});
  // Ties one note together as the writer needs it: the reference points to the text, and both the
  // text and its mark point back to the reference. Kind 0 is used for the footnote and 1 for the
  // endnote.
  const auto link = [this](const char* ref, const char* text, const char* mark, uint8_t kind) {
    TField& r = Field(ref);
    TField& t = Field(text);
    TField& m = Field(mark);
    r.Class = FieldClass::NoteReference;
    r.Flags = FieldFlags::AutoNumbered;
    r.NoteText = &t;
    t.Class = FieldClass::NoteText;
    t.NoteType = kind;
    t.NoteRef = &r;
    m.Class = FieldClass::NoteMark;
    m.NoteRef = &r;
  };
  link("r", "t", "m", 0);
  link("s", "e", "n", 1);
  // The classes and links were changed directly on the fields, after Build, so the index is marked
  // stale before the page is written.
  doc.FieldIndex().MarkDirty();
  const std::string page = Page(doc);
  ExpectGolden("notes", page);
  const std::string body = Body(page);
  size_t separators = 0;
  // Searching again from at + 1 finds the next separator instead of the same one, so the loop ends
  // when none is left.
  for (size_t at = body.find("<hr align=\"left\""); at != std::string::npos; at = body.find("<hr align=\"left\"", at + 1))
    ++separators;
  EXPECT_EQ(separators, 2u);
  // The reference gets an id and links to the note text; the note's mark links back.
  EXPECT_NE(body.find("<a id=\"_0\"></a><a href=\"#_2\">1</a>"), std::string::npos) << body;
  // The two references in the main text come before the first note text, so that text has the id
  // _2; in the test below, with a single reference, it is _1.
  EXPECT_NE(body.find("<a id=\"_2\"></a><a href=\"#_0\">1</a>"), std::string::npos) << body;
  // Endnotes count on their own, in lower-case roman by default.
  EXPECT_NE(body.find(">i</a>"), std::string::npos) << body;
}

// Notes read from files carry their automatic mark without a mark field: it still links back.
TEST_F(HtmlWriterTest, ABareNoteMarkLinksBackToItsReference) {
  // The automatic mark stands directly in the note text, with no field of its own around it, so
  // the link back must come from the reference of the enclosing note text.
  TDoc& doc = Build(TStoryTexts{"See{<r}{note}{>r}.\n", "{<t}{note} Foot.{par}{>t}", {}, {}});
  Field("r").Class = FieldClass::NoteReference;
  Field("r").Flags = FieldFlags::AutoNumbered;
  Field("r").NoteText = &Field("t");
  Field("t").Class = FieldClass::NoteText;
  Field("t").NoteRef = &Field("r");
  doc.FieldIndex().MarkDirty();
  const std::string body = BodyOf(doc);
  EXPECT_NE(body.find("<p>See<a id=\"_0\"></a><a href=\"#_1\">1</a>.</p>"), std::string::npos) << body;
  EXPECT_NE(body.find("<p><a id=\"_1\"></a><a href=\"#_0\">1</a> Foot.</p>"), std::string::npos) << body;
}

TEST_F(HtmlWriterTest, EmptyNoteStoriesWriteNoSeparator) {
  EXPECT_EQ(BodyOf(Build("Only text\n")).find("<hr"), std::string::npos);
}

TEST_F(HtmlWriterTest, LinksAndBookmarks) {
  TDoc& doc = Build("{<h}Web{>h} {<f}file{>f} {<p}page{>p} {<b}{<i}mark{>i}{>b}{<x}hidden{>x}\n");
  Field("h").Type = 88;
  Field("h").Instruction = u"HYPERLINK \"WWW.example.com/a b\" \\l \"sec 1\" \\o \"Tip \\\"x\\\"\"";
  Field("f").Type = 88;
  // The doubled backslash of the instruction stands for one, which becomes a slash in the address:
  // sub/My%20File.htm.
  Field("f").Instruction = u"HYPERLINK \"sub\\\\My File.htm\"";
  Field("p").Type = 37;
  Field("p").Instruction = u"PAGEREF target \\h";
  Field("b").Type = 88;
  Field("b").Instruction = u"HYPERLINK \"http://example.com/\"";
  Field("i").Class = FieldClass::Bookmark;
  Field("i").Instruction = u"inner";
  Field("x").Class = FieldClass::Bookmark;
  Field("x").Instruction = u"hid";
  Field("x").Flags = FieldFlags::Internal;
  // The earlier file lies in the page's own folder, and the relative address of the file link
  // comes out with no other folder in front.
  Settings.PreviousFileName = FPage.parent_path() / "doc.rtf";
  const std::string page = Page(doc);
  ExpectGolden("links", page);
  const std::string body = Body(page);
  EXPECT_NE(body.find("<a href=\"http://WWW.example.com/a%20b#sec_1\" title=\"Tip &quot;x&quot;\""),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("<a href=\"sub/My%20File.htm\""), std::string::npos) << body;
  EXPECT_NE(body.find("<a href=\"#target\""), std::string::npos) << body;
  // A bookmark inside a link is a span; a hidden bookmark writes nothing.
  EXPECT_NE(body.find("<span id=\"inner\"></span>"), std::string::npos) << body;
  // The closing quote is part of the search because the visible text "hidden" also contains "hid";
  // only an attribute value could match.
  EXPECT_EQ(body.find("hid\""), std::string::npos) << body;
}

TEST_F(HtmlWriterTest, LinkAddressesKeepCharactersBeyondTheCodePage) {
  TDoc& doc = Build("{<h}city{>h}\n");
  Field("h").Type = 88;
  Field("h").Instruction = u"HYPERLINK \"http://ru.example/\u041C\u043E\u0441\u043A\u0432\u0430\"";
  const std::string body = Body(Page(doc));
  // Each letter is written as the percent codes of its UTF-8 bytes: U+041C is D0 9C.
  EXPECT_NE(body.find("<a href=\"http://ru.example/%D0%9C%D0%BE%D1%81%D0%BA%D0%B2%D0%B0\""), std::string::npos) << body;
}

TEST_F(HtmlWriterTest, LinkStyleOnlyWhereTheRunDiffersFromTheLinkFormat) {
  // Blue and underlined is what a link looks like anyway, so the first link needs no style. The
  // second differs in both, colour and missing underline, and must state both.
  TDoc& doc = Build("{<a}{col0xFF0000}{ul1}blue{>a}{col0}{ul0} {<b}{col0x0000FF}red{>b}\n");
  Field("a").Type = 88;
  Field("a").Instruction = u"HYPERLINK \"http://a.example/\"";
  Field("b").Type = 88;
  Field("b").Instruction = u"HYPERLINK \"http://b.example/\"";
  const std::string body = BodyOf(doc);
  EXPECT_NE(body.find("<a href=\"http://a.example/\">blue</a>"), std::string::npos) << body;
  EXPECT_NE(body.find("<a href=\"http://b.example/\" style=\"color:red;text-decoration:none\">"), std::string::npos)
      << body;
}

TEST_F(HtmlWriterTest, Tables) {
  const struct {
    const char* name;
    // Runs before Build, because the notation refers to the rows by the names defined here.
    std::function<void(TTableBuilder&)> rows;
    const char* notation;
  } cases[] = {
      {"table2x2",
       [](TTableBuilder& t) {
         // The numbers are the right edges of the cells in twips, not their widths: 1440 and 2880
         // make two cells of 1440, or 72pt, each.
         t.Row("r0", {1440, 2880});
         t.Row("r1", {1440, 2880});
       },
       "[[A{cell}B{cell}{row r0}C{cell}D{cell}{row r1}]]\n"},
      {"table_rowspan",
       [](TTableBuilder& t) {
         TTableRow& r0 = t.Row("r0", {1440, 2880});
         TTableRow& r1 = t.Row("r1", {1440, 2880});
         TTableRow& r2 = t.Row("r2", {1440, 2880});
         // The top cell of a vertical merge has both marks, the cells below it only VMerged. Three
         // rows joined this way must give one td with rowspan 3.
         r0.Format.Cells[0].VMergeFirst = 1;
         r0.Format.Cells[0].VMerged = 1;
         r1.Format.Cells[0].VMerged = 1;
         r2.Format.Cells[0].VMerged = 1;
         r0.Format.Height = 400;
       },
       "[[M{cell}1{cell}{row r0}{cell}2{cell}{row r1}{cell}3{cell}{row r2}]]\n"},
      {"table_percent_borders",
       [](TTableBuilder& t) {
         TTableRow& r0 = t.Row("r0", {2000, 4000, 6000});
         TTableRow& r1 = t.Row("r1", {2000, 4000}, 0);
         // Percent widths count 5000 as the whole, so 2500 appears as 50%.
         r0.Format.PreferredWidth = 2500;
         // 15 twips are 0.75pt, written with one decimal as 0.8pt; the 30 of the next border are
         // 1.5pt.
         for (auto& border : r0.Format.Cells[0].Borders) border = TBorderRecord{15, 1, 0x0000FF, {}};
         r0.Format.Cells[1].Borders[BorderSide::Bottom] = TBorderRecord{30, 3, AutoColor, {}};
         for (int32_t side : {BorderSide::Left, BorderSide::Top, BorderSide::Right})
           r0.Format.Cells[1].Borders[size_t(side)] = TBorderRecord{0, NoBorder, 0, {}};
         // Blue is in the high byte, so this is navy, dark enough to make automatic text white.
         r1.Format.Cells[0].Shading = 0x800000;
       },
       "[[a{cell}b{cell}c{cell}{row r0}d{cell}e{cell}{row r1}]]\n"},
  };
  for (const auto& c : cases) {
    // The cases share the row names r0 and r1, so each starts with a new builder.
    FTables.reset();
    c.rows(Tables());
    const std::string page = Page(Build(c.notation));
    ExpectGolden(c.name, page);
    const std::string body = Body(page);
    if (std::string(c.name) == "table2x2") {
      EXPECT_EQ(body.find("colspan"), std::string::npos) << body;
      EXPECT_EQ(body.find("rowspan"), std::string::npos) << body;
      EXPECT_EQ(body.find("height:0"), std::string::npos) << "no extra row: " << body;
      EXPECT_NE(body.find("width:72pt;"), std::string::npos) << body;
    } else if (std::string(c.name) == "table_rowspan") {
      EXPECT_NE(body.find("rowspan=\"3\""), std::string::npos) << body;
      // Looks for the form a merged cell would take if it were written out as an empty one.
      EXPECT_EQ(body.find(">\r\n<p>&nbsp;</p>\r\n</td>"), std::string::npos) << "merged cells write no td: " << body;
      EXPECT_NE(body.find("<td style=\"width:0;height:0pt;border:none\"></td>"), std::string::npos) << body;
    } else {
      EXPECT_NE(body.find("width:50%"), std::string::npos) << body;
      EXPECT_NE(body.find("width:33.33%;"), std::string::npos) << body;
      EXPECT_NE(body.find("border:0.8pt solid red;"), std::string::npos) << body;
      EXPECT_NE(body.find("border-left:none;border-right:none;border-top:none;border-bottom:1.5pt double black;"),
                std::string::npos)
          << body;
      // The second row ends at 4000 while the first reaches 6000, so a borderless cell fills the
      // remaining 2000, a third of the table.
      EXPECT_NE(body.find("<td colspan=\"1\" style=\"width:33.33%;border:none\"></td>"), std::string::npos) << body;
      // Automatic text in a navy cell becomes light.
      EXPECT_NE(body.find("color:white"), std::string::npos) << body;
    }
  }
}

TEST_F(HtmlWriterTest, TablesWhoseRowRecordsDisagreeWithTheirTextLoseNoText) {
  // The notation puts two cells in each row, while the records hold none, one, or two and then
  // one. Text beyond the recorded cells must still reach the page.
  const struct {
    const char* name;
    std::vector<int32_t> r0, r1;
  } cases[] = {
      {"rows without cells", {}, {}},
      {"rows with fewer cells than their text", {1440}, {1440}},
      {"second row short", {1440, 2880}, {1440}},
  };
  for (const auto& c : cases) {
    FTables.reset();
    Tables().Row("r0", c.r0);
    Tables().Row("r1", c.r1);
    const std::string body = BodyOf(Build("Before\n[[A{cell}B{cell}{row r0}C{cell}D{cell}{row r1}]]After\n"));
    for (const char* text : {"<p>Before</p>", "<p>A</p>", "<p>B</p>", "<p>C</p>", "<p>D</p>", "<p>After</p>"})
      EXPECT_NE(body.find(text), std::string::npos) << c.name << ": " << text << " in " << body;
  }
}

TEST_F(HtmlWriterTest, PicturesAreFilesBesideThePage) {
  Build("x\n");
  // Both pictures show at the same size: 2880 by 1440 twips are 192 by 96 pixels, halved to 96 by
  // 48, which is the full size of the other. Equal sizes must not merge them into one file, while
  // the repeated one is written under a single name.
  TDocObject& half = AddPicture(2880, 1440, 50, 50);
  TDocObject& full = AddPicture(1440, 720);
  Tables().Docs().Pars().Name("half", half);
  Tables().Docs().Pars().Name("full", full);
  Fill(0, "A{pic half}B{pic full}{pic half}{par}");
  // Names are assigned after the pictures have been added, since they are collected from the
  // document; the writer then looks them up in Settings.
  Settings.Pictures = NameWebPictures(*FDoc, FPage, TWebPictureNaming{});
  ASSERT_EQ(Settings.Pictures.Names.size(), 2u);
  EXPECT_EQ(Settings.Pictures.Names[0], "Report_files/Img000001.png");
  const std::string page = Page(*FDoc);
  ExpectGolden("pictures", page);
  EXPECT_EQ(Body(page),
            "<p>A<img border=\"0\" src=\"Report_files/Img000001.png\" width=\"96\" height=\"48\">B"
            "<img border=\"0\" src=\"Report_files/Img000002.png\" width=\"96\" height=\"48\">"
            "<img border=\"0\" src=\"Report_files/Img000001.png\" width=\"96\" height=\"48\"></p>\r\n");
  EXPECT_TRUE(fs::is_regular_file(FPage.parent_path() / "Report_files" / "Img000001.png"));
  EXPECT_TRUE(fs::is_regular_file(FPage.parent_path() / "Report_files" / "Img000002.png"));
}

// A picture bullet is drawn at the scale its label gives it (fitted to the text), not at the
// picture's own size.
TEST_F(HtmlWriterTest, APictureBulletTakesItsLabelsScale) {
  Build("Item\n");
  TDocObject& bullet = AddPicture(2880, 2880);
  Tables().Docs().Pars().Name("bullet", bullet);
  TParPtr label = Tables().Docs().Pars().Par("{pic bullet}{tab}");
  TLabelValues values;
  // 2880 twips are 192 pixels, so 10 percent gives 19.2, written as 19. The 192 checked for below
  // would mean that the label's scale was ignored.
  values.HorzScale = values.VertScale = 10;
  SetLabelValues(*label, values);
  FDoc->Par(0).SetLabel(std::move(label));
  Settings.Pictures = NameWebPictures(*FDoc, FPage, TWebPictureNaming{});
  const std::string body = BodyOf(*FDoc);
  EXPECT_NE(body.find("src=\"Report_files/Img000001.png\" width=\"19\" height=\"19\">"), std::string::npos) << body;
  EXPECT_EQ(body.find("width=\"192\""), std::string::npos) << body;
}

TEST_F(HtmlWriterTest, APictureFittedToItsRoomFillsItsCell) {
  Tables().Row("r0", {1440, 2880});
  Build("[[A{cell}B{cell}{row r0}]]C\n");
  TDocObject& fitted = AddPicture(2880, 1440);
  fitted.FormatParams().ZoomToFitPage = 1;
  Tables().Docs().Pars().Name("fitted", fitted);
  // Paragraph 0 is the first cell, so its new content must end with {cell} again; the last
  // paragraph stands after the table and ends with {par}.
  Fill(0, "{pic fitted}{cell}");
  Fill(FDoc->ParCount() - 1, "{pic fitted}{par}");
  Settings.Pictures = NameWebPictures(*FDoc, FPage, TWebPictureNaming{});
  const std::string body = BodyOf(*FDoc);
  // In the cell it takes the cell's width; outside tables it keeps its own size.
  EXPECT_NE(body.find("src=\"Report_files/Img000001.png\" style=\"width:100%;max-height:100%\">"), std::string::npos)
      << body;
  EXPECT_NE(body.find("width=\"192\" height=\"96\">"), std::string::npos) << body;
}

// A page of many pictures must not keep them all decoded: each written picture is given back
// while picture memory is over its limit, and kept while there is room.
TEST_F(HtmlWriterTest, WrittenPicturesAreUnloadedWhilePictureMemoryIsFull) {
  for (const bool full : {false, true}) {
    Build("x\n");
    TDocObject& picture = AddPicture(1440, 1440);
    Tables().Docs().Pars().Name("p", picture);
    Fill(0, "{pic p}{par}");
    // Names of existing files are skipped, so without this the second pass would not get
    // Img000001.png again.
    fs::remove_all(FPage.parent_path() / "Report_files");
    picture.Image().SetUnloaded(false);
    ASSERT_FALSE(picture.Image().Unloaded());
    // A limit of 1 is exceeded by any decoded picture, while 1 << 20 leaves ample room for one of
    // 2 by 2.
    PictureBudget().SetLimit(full ? 1 : 1 << 20);
    Settings.Pictures = NameWebPictures(*FDoc, FPage, TWebPictureNaming{});
    Page(*FDoc);
    // The budget is not part of the fixture, so the tiny limit would otherwise carry over into
    // whatever runs next.
    PictureBudget().SetLimit(1 << 20);
    EXPECT_TRUE(fs::is_regular_file(FPage.parent_path() / "Report_files" / "Img000001.png"));
    EXPECT_EQ(picture.Image().Unloaded(), full) << (full ? "memory full" : "room left");
  }
}

TEST_F(HtmlWriterTest, PictureNamesSkipFilesThatExist) {
  Build("x\n");
  TDocObject& a = AddPicture(100, 100);
  TDocObject& b = AddPicture(100, 100);
  Tables().Docs().Pars().Name("a", a);
  Tables().Docs().Pars().Name("b", b);
  Fill(0, "{pic a}{pic b}{par}");
  fs::create_directories(FPage.parent_path() / "Report_files");
  // Number 2 is taken in advance. The background gets 1, so the two pictures must move on to 3 and
  // 4.
  std::ofstream(FPage.parent_path() / "Report_files" / "Img000002.png") << "x";
  const fs::path background = Scratch.Path() / "Back.GIF";
  std::ofstream(background) << "x";
  TWebPictureNaming naming;
  naming.Background = background;
  const THtmlPictureNames names = NameWebPictures(*FDoc, FPage, naming);
  ASSERT_EQ(names.Names.size(), 3u);
  // The background comes first in the list, and its extension is written in lower case although
  // the file is called Back.GIF.
  EXPECT_EQ(names.Names[0], "Report_files/Img000001.gif");
  EXPECT_EQ(names.Names[size_t(names.IndexOf.at(&a))], "Report_files/Img000003.png");
  EXPECT_EQ(names.Names[size_t(names.IndexOf.at(&b))], "Report_files/Img000004.png");
  // Without a folder of their own the pictures lie beside the page, where no number is taken, so
  // counting starts at 1.
  naming.SeparateFolder = false;
  naming.Background.clear();
  EXPECT_EQ(NameWebPictures(*FDoc, FPage, naming).Names[0], "Img000001.png");
}

TEST_F(HtmlWriterTest, HorizontalLineWidths) {
  Build("x\n");
  // Percent counts in tenths: 500 is 50%, and centring splits the rest into margins of 25%. An
  // absolute width of 2880 twips is 144pt, and a height of 40 is 2pt. With neither width the line
  // takes 100%, and a height of 0 gives the same 1.5pt as none at all.
  const struct {
    int32_t percent, absolute, align, height;
    const char* hr;
  } cases[] = {
      {500, UndefValue, 1, UndefValue,
       "<hr style=\"width:50%;margin-left:25%;margin-right:25%;;height:1.5pt;background:white;border:0\">"},
      {UndefValue, 2880, 0, 40, "<hr style=\"width:144pt;height:2pt;background:white;border:0;text-align:left;margin-left:0\">"},
      {UndefValue, UndefValue, 2, 0, "<hr style=\"width:100%;height:1.5pt;background:white;border:0;text-align:right;margin-right:0\">"},
  };
  int32_t n = 0;
  for (const auto& c : cases) {
    auto line = std::make_unique<TDocPicture>(FDoc.get());
    line->FormatParams().SetProp(ShapeProp::HorizRule, 1);
    if (c.percent != UndefValue) line->FormatParams().SetProp(ShapeProp::PctHR, c.percent);
    if (c.absolute != UndefValue) line->FormatParams().SetProp(ShapeProp::WidthHR, c.absolute);
    line->FormatParams().SetProp(ShapeProp::AlignHR, c.align);
    if (c.height != UndefValue) line->FormatParams().SetProp(ShapeProp::HeightHR, c.height);
    const std::string name = "hr" + std::to_string(n++);
    // Named while the pointer still owns the object; the move in the next step leaves the object
    // in place, so the name stays good.
    Tables().Docs().Pars().Name(name, *line);
    FDoc->AddObject(std::move(line));
    Fill(0, "{pic " + name + "}{par}");
    const std::string page = Page(*FDoc);
    // n was already raised when the name was made, so 1 means the first case.
    if (n == 1) ExpectGolden("hr", page);
    EXPECT_EQ(Body(page), std::string("<p>") + c.hr + "</p>\r\n");
  }
}

TEST_F(HtmlWriterTest, SymbolGlyphsAreDrawnOncePerFormat) {
  const int32_t symbol = FontManager().GetFontIndex("Symbol", CharsetSymbol, false);
  // The letter a occurs twice, but in two colours, so it needs two pictures; in the second
  // document below both are alike and share one.
  TDoc& doc = Build("{f" + std::to_string(symbol) + "}ab{col0x0000FF}a\n");
  // The document holds no picture objects to be named, so the folder for the drawn glyphs is set
  // directly.
  Settings.Pictures.Prefix = "Report_files/";
  const std::string page = Page(doc);
  ExpectGolden("glyphs", page);
  EXPECT_EQ(Body(page),
            "<p><img border=\"0\" src=\"Report_files/symbol1001.png\"><img border=\"0\" src=\"Report_files/symbol1002.png\">"
            "<img border=\"0\" src=\"Report_files/symbol1003.png\"></p>\r\n");
  TDoc& again = Build("{f" + std::to_string(symbol) + "}aba\n");
  // Numbering starts again at 1001 with each page.
  EXPECT_EQ(Body(Page(again)),
            "<p><img border=\"0\" src=\"Report_files/symbol1001.png\"><img border=\"0\" src=\"Report_files/symbol1002.png\">"
            "<img border=\"0\" src=\"Report_files/symbol1001.png\"></p>\r\n");
  EXPECT_TRUE(fs::is_regular_file(FPage.parent_path() / "Report_files" / "symbol1001.png"));
  // A glyph of a few shades is kept as a small palette picture (PNG colour type 3).
  const std::string png = ReadFile(FPage.parent_path() / "Report_files" / "symbol1003.png");
  // Guards the index 25 below. The 8 signature bytes and the 4 length bytes put the chunk name at
  // 12; its data start at 16 with width and height, then depth at 24 and colour type at 25.
  ASSERT_GT(png.size(), 26u);
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(int(uint8_t(png[25])), 3);
}

TEST_F(HtmlWriterTest, ClipboardModeMarksEncloseExactlyTheBody) {
  Settings.ClipboardMode = true;
  Build("x\n");
  TDocObject& picture = AddPicture(1440, 1440);
  Tables().Docs().Pars().Name("p", picture);
  Fill(0, "One{pic p}{par}");
  Settings.Pictures = NameWebPictures(*FDoc, FPage, TWebPictureNaming{});
  const std::string page = Page(*FDoc);
  // In clipboard mode the picture address is a full file address instead of one relative to the
  // page. The folder differs from run to run, so a fixed text replaces it in the copy that is
  // compared with the kept page.
  const std::string prefix = "file://" + FPage.parent_path().generic_string();
  std::string kept = page;
  kept.replace(kept.find(prefix), prefix.size(), "file:///FOLDER");
  ExpectGolden("clipboard", kept);
  const std::string body = Body(page);
  const std::string expected = "<!--StartFragment-->\r\n\r\n<p>One<img border=\"0\" src=\"" + prefix +
                               "/Report_files/Img000001.png\" width=\"96\" height=\"96\"></p>\r\n\r\n<!--EndFragment-->\r\n";
  EXPECT_EQ(body, expected);
}

TEST_F(HtmlWriterTest, EscapingOfTextAndAttributes) {
  // The values 0x80 to 0x9F are read as Windows characters, so 0x84 is a low quote; 0x81 has none
  // and becomes U+FFFD, as does half of a surrogate pair.
  const struct {
    std::u16string text;
    std::string html;
  } cases[] = {
      {u"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c'"},
      {u"\u201Cq\u201D \u2018s\u2019 \u201E", "&ldquo;q&rdquo; &lsquo;s&rsquo; &bdquo;"},
      {u"\u0084\u0085\u0093x\u0081", "&bdquo;&hellip;&ldquo;x\xEF\xBF\xBD"},
      {u"x\U0001F600\xDC00", "x\xF0\x9F\x98\x80\xEF\xBF\xBD"},
      {u"a  b", "a&nbsp; b"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeHtmlText(c.text), c.html);
  EXPECT_EQ(EscapeHtmlAttribute(u"\"<&>\u0001"), "&quot;&lt;&amp;&gt;\xEF\xBF\xBD");
  // Quotes and the backslash are escaped with a backslash, while angle brackets and control
  // characters are dropped.
  EXPECT_EQ(CssFontName("A'b\"<c>\\\x01"), "'A\\'b\\\"c\\\\'");
  // An id may not begin with the digit, so an underscore goes in front; the blank and the quote
  // each become one too.
  EXPECT_EQ(HtmlId("1 a\"b"), "_1_a_b");
  // An empty result means that the scheme is refused. Neither leading white space nor mixed case
  // may hide a scheme.
  const struct {
    const char* target;
    const char* safe;
  } links[] = {
      {"http://x.example/a b", "http://x.example/a%20b"}, {"HTTPS://x.example/\xC3\xA9", "HTTPS://x.example/%C3%A9"},
      {"mailto:a@b.example", "mailto:a@b.example"},       {"ftp://x.example/", "ftp://x.example/"},
      {"file:///tmp/a", "file:///tmp/a"},                 {"sub/page.htm#x", "sub/page.htm#x"},
      {"javascript:alert(1)", ""},                        {" \tjavascript:alert(1)", ""},
      {"JaVaScRiPt:x", ""},                               {"data:text/html,x", ""},
      {"vbscript:x", ""},                                 {"#frag\"<", "#frag%22%3C"},
  };
  for (const auto& l : links) EXPECT_EQ(SafeLinkTarget(l.target), l.safe) << l.target;
  EXPECT_EQ(TwipsToCssPt(1440), "72pt");
  // 15 twips are 0.75pt and are rounded to one decimal.
  EXPECT_EQ(TwipsToCssPt(15), "0.8pt");
  EXPECT_EQ(TwipsToCssPt(270), "13.5pt");
  EXPECT_EQ(HTMLColorText(0x0000FF), "red");
  EXPECT_EQ(HTMLColorText(AutoColor), "#000000");
  // The bytes run blue, green, red from the top, so the written order is reversed.
  EXPECT_EQ(HTMLColorText(0x563412), "#123456");
}

// Document text that would break the page, run script or split characters.
TEST_F(HtmlWriterTest, HostileTextStaysText) {
  const int32_t evil = FontManager().GetFontIndex("Evil'\"</style><script>", CharsetAnsi, false);
  // The codes are a control character, a proper surrogate pair and a single high half, directly
  // after one another, to show that each is handled on its own.
  TDoc& doc = Build("{f" + std::to_string(evil) + "}{<s}</style>\"q\" {u+0001}{u+D83D}{u+DE00}{u+D800}x{>s} {<j}js{>j} " +
                    "{<d}data{>d} {<b}b{>b} {<m}m{>m}\n");
  Field("s").Type = FieldType::Symbol;
  Field("s").Instruction = u"SYMBOL 65 \\f \"x\\\"></span><script>alert(1)</script>\"";
  Field("j").Type = 88;
  Field("j").Instruction = u"HYPERLINK \"  JavaScript:alert(1)\"";
  Field("d").Type = 88;
  Field("d").Instruction = u"HYPERLINK \"data:text/html,<script>\"";
  Field("b").Class = FieldClass::Bookmark;
  Field("b").Instruction = u"\"><script>x";
  Field("m").Type = 88;
  Field("m").Instruction = u"HYPERLINK \"mailto:a@b.example?subject=\\\"hi\\\"<&>\"";
  doc.Par(0).Format()[ParValue::Alignment] = 1;
  const std::string page = Page(doc);
  ExpectGolden("hostile", page);
  EXPECT_EQ(page.find("<script"), std::string::npos) << page;
  EXPECT_EQ(page.find("</style><"), std::string::npos) << page;
  // The instruction spells the scheme in mixed case, so the search needs a lower-case copy of the
  // page.
  std::string lower = page;
  for (char& c : lower) c = char(std::tolower(uint8_t(c)));
  EXPECT_EQ(lower.find("javascript"), std::string::npos) << page;
  EXPECT_EQ(page.find("href=\"data:"), std::string::npos) << page;
  EXPECT_EQ(page.find("face="), std::string::npos) << page;
  // One four-byte sequence for the pair, U+FFFD for the lone half and the control character.
  EXPECT_NE(page.find("\xF0\x9F\x98\x80"), std::string::npos);
  EXPECT_NE(page.find("\xEF\xBF\xBD\xF0\x9F\x98\x80\xEF\xBF\xBD<span"), std::string::npos) << page;
  // The quote and both brackets before "script" become three underscores and the bracket after it
  // one more.
  EXPECT_NE(page.find("<a id=\"___script_x\"></a>"), std::string::npos) << page;
  // Two escapings follow each other: quotes and brackets become percent codes for the address, and
  // the ampersand becomes &amp; for the attribute.
  EXPECT_NE(page.find("href=\"mailto:a@b.example?subject=%22hi%22%3C&amp;%3E\""), std::string::npos) << page;
}

}  // namespace
}  // namespace tessarin::test
