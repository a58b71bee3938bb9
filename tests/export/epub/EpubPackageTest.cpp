// eBooks of small documents read from tests/data/epub and of documents made here: the container's
// layout, well-formed pages, text that stays text, a document untouched by the build, a target
// replaced only by a complete book, and the validator's verdict on every fixture book.
#include "export/epub/EpubPackage.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QXmlStreamReader>

#include <cctype>
#include <cstdlib>
#include <iterator>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "document/formats/zip/TUnpackedZip.h"
#include "document/editing/ListNumbering.h"
#include "document/io/IMessageBoxes.h"
#include "document/io/TDocLoader.h"
#include "document/io/rtf/RtfReader.h"
#include "document/layout/EngineServices.h"
#include "document/layout/PaginationFixture.h"
#include "document/layout/TableLayout.h"
#include "document/model/PictureBudget.h"
#include "document/editing/EditPrimitives.h"
#include "document/model/TDoc.h"
#include "document/model/TOperation.h"
#include "document/model/TDocObject.h"
#include "export/epub/EbookCover.h"
#include "export/epub/EbookPages.h"
#include "export/html/HtmlText.h"
#include "export/html/HtmlWriter.h"
#include "export/html/WebPageExport.h"
#include "support/CommaProcessLocale.h"
#include "document/io/IDocWriteOutput.h"
#include "document/layout/TextOfRanges.h"
#include "foundation/Utf8.h"
#include "foundation/ScratchFolders.h"
#include "foundation/TStyleManager.h"
#include "platform/IFontSystem.h"
#include "platform/qt/QtPictureDecoder.h"
#include "support/TableBuilder.h"
#include "support/TestPaths.h"

namespace tessarin::test {
namespace {

namespace fs = std::filesystem;

class TQuietEbookMessages final : public IMessageBoxes {
public:
  int32_t ShowMessageBox(const std::u16string&, int32_t, int32_t) override { return ModalResult::Ok; }
  int32_t ShowOptionalMessage(const std::u16string&, int32_t, int32_t) override { return ModalResult::No; }
};

struct TBookMember {
  std::string Name;
  bool Deflated = false;
  std::string Data;
};

std::vector<TBookMember> Members(const std::string& epub) {
  TUnpackedZip zip(epub);
  std::vector<TBookMember> members;
  for (const TPackedFile& entry : zip.Entries())
    members.push_back({entry.Name, entry.Deflated, zip.Extract(entry, 1 << 28)});
  return members;
}

std::string XmlError(const std::string& text) {
  QXmlStreamReader reader(QByteArray::fromRawData(text.data(), qsizetype(text.size())));
  while (!reader.atEnd()) reader.readNext();
  return reader.hasError() ? reader.errorString().toStdString() + " at line " + std::to_string(reader.lineNumber()) : "";
}

// A page written into memory.
class TMemoryPageOutput final : public IDocWriteOutput {
public:
  void WriteBytes(const uint8_t* data, int32_t count) override { Bytes.append(reinterpret_cast<const char*>(data), size_t(count)); }
  void FlushWriteBuffer() override {}
  void UpdateSaveProgress(int32_t) override {}
  std::string Bytes;
};

class EpubPackageTest : public TPaginationTest {
protected:
  void SetUp() override {
    TPaginationTest::SetUp();
    SetSystemFolders(&FFolders);
    SetPictureDecoder(&FDecoder);
    PictureBudget().SetLimit(1 << 20);
    PictureBudget().SetAdoptFiles(false);
    SetTableLayout(&FLayout);
    CreateStyleManager(FontManager().ArialIndex());
    SetMessageBoxes(&FBoxes);
    RegisterRtfReader();
    Settings.FixedUuid = "00000000-0000-4000-8000-000000000000";
    Options.Title = u"A Test Book";
    Options.Author = u"Mary Ann Smith";
  }
  void TearDown() override {
    FDoc.reset();
    FTables.reset();
    SetDocReader(TDocFormat::Rtf, nullptr);
    SetMessageBoxes(nullptr);
    FreeStyleManager();
    SetTableLayout(nullptr);
    SetPictureDecoder(nullptr);
    PictureBudget().SetLimit(0);
    SetSystemFolders(nullptr);
    TPaginationTest::TearDown();
  }

  TDoc& LoadRtf(const std::string& text) {
    FDoc = std::make_unique<TDoc>(true);
    TDocOpeningOptions options;
    options.Source = DocSource::Memory;
    options.Format = 0;
    options.Data = reinterpret_cast<const uint8_t*>(text.data());
    options.DataSize = int32_t(text.size());
    if (text.empty() || !LoadDocument(*FDoc, options)) throw std::runtime_error("cannot load the document");
    // List labels are made as a window makes them.
    RenumberLists(*FDoc);
    return *FDoc;
  }
  TDoc& LoadFixture(const std::string& name) {
    std::ifstream in(TestDataDir() / "epub" / name, std::ios::binary);
    std::stringstream stream;
    stream << in.rdbuf();
    return LoadRtf(stream.str());
  }
  TDoc& Build(std::string_view main) {
    FTables = std::make_unique<TTableBuilder>();
    FDoc = FTables->Build(main);
    return *FDoc;
  }

  // Every paragraph's content, which holds its text, formats, fields and objects.
  static std::vector<std::string> Contents(const TDoc& doc) {
    std::vector<std::string> contents;
    for (int32_t p = 0; p < doc.ParCount(); ++p)
      contents.emplace_back(reinterpret_cast<const char*>(doc.Par(p).Content().Data()), size_t(doc.Par(p).Content().Count()));
    return contents;
  }

  // The book, with the checks every book must pass; the document is left as it was.
  std::string Book(TDoc& doc, const std::string& name) {
    const int32_t undoCount = doc.UndoList().Count();
    const int32_t undoIndex = doc.UndoIndex();
    // The field index numbers the marks in the text when it is brought up to date.
    doc.FieldIndex().Refresh();
    const std::vector<std::string> contents = Contents(doc);
    const bool modified = doc.Modified();
    TEbookResult result;
    const std::string epub = BuildEpub(doc, Options, Settings, &result);
    EXPECT_EQ(doc.UndoList().Count(), undoCount) << name;
    EXPECT_EQ(doc.UndoIndex(), undoIndex) << name;
    EXPECT_EQ(doc.Modified(), modified) << name;
    doc.FieldIndex().Refresh();
    const std::vector<std::string> after = Contents(doc);
    for (size_t p = 0; p < std::min(after.size(), contents.size()); ++p)
      EXPECT_EQ(after[p], contents[p]) << name << ", paragraph " << p;
    EXPECT_EQ(doc.ParCount(), int32_t(contents.size())) << name;
    // The container's first member names the format, uncompressed, as readers look for it.
    EXPECT_EQ(epub.substr(30, 8), "mimetype") << name;
    const std::vector<TBookMember> members = Members(epub);
    EXPECT_GE(members.size(), 5u) << name;
    if (members.empty()) return epub;
    EXPECT_EQ(epub.substr(8, 2), std::string(2, '\0')) << "stored";
    EXPECT_EQ(epub.substr(38, 20), "application/epub+zip");
    for (const TBookMember& member : members) {
      const bool xml = member.Name.ends_with(".html") || member.Name.ends_with(".opf") || member.Name.ends_with(".ncx") ||
                       member.Name.ends_with(".xml");
      if (xml) {
        EXPECT_EQ(XmlError(member.Data), "") << name << " " << member.Name << "\n" << member.Data;
      }
      if (member.Name.ends_with(".html")) {
        EXPECT_LE(member.Data.size(), 250000u) << name << " " << member.Name;
      }
    }
    return epub;
  }
  static std::string Member(const std::string& epub, const std::string& name) {
    for (const TBookMember& member : Members(epub))
      if (member.Name == name) return member.Data;
    return {};
  }
  static std::string AllPages(const std::string& epub) {
    std::string pages;
    for (const TBookMember& member : Members(epub))
      if (member.Name.ends_with(".html")) pages += member.Data;
    return pages;
  }

  TScratchDir FScratch;
  TFakeSystemFolders FFolders{FScratch.Path()};
  TQtPictureDecoder FDecoder;
  TTableLayout FLayout;
  TQuietEbookMessages FBoxes;
  std::unique_ptr<TTableBuilder> FTables;
  TSaveDocAsEbook_Options Options;
  TEbookSettings Settings;
};

// A generated book well over a megabyte: several chapters of long paragraphs.
std::string LargeBookRtf() {
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}"
                    "{\\stylesheet{\\s0\\f0\\fs24 Normal;}{\\s1\\b\\fs32 heading 1;}}\n";
  const std::string sentence = "All work and no play makes a long book out of a short sentence. ";
  for (int32_t chapter = 1; chapter <= 6; ++chapter) {
    rtf += "\\pard\\plain\\s1\\b\\fs32 Chapter " + std::to_string(chapter) + "\\par\n";
    for (int32_t par = 0; par < 120; ++par) {
      rtf += "\\pard\\plain\\f0\\fs24 ";
      for (int32_t k = 0; k < 40; ++k) rtf += sentence;
      rtf += "\\par\n";
    }
  }
  return rtf + "}";
}

// Text in an installed family (the fonts of the tests' own system), plain, bold and italic, and
// a line in a face that has no file.
const char* const FontsRtf =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Liberation Serif;}{\\f1\\fswiss Arial;}}\n"
    "\\pard\\plain\\f0\\fs24 Serif text, {\\b bold} and {\\i italic}.\\par\n"
    "\\pard\\plain\\f1\\fs24 A face without a file.\\par}";

std::vector<fs::path> LiberationSerifFiles() {
  std::vector<fs::path> files;
  for (const char* style : {"Regular", "Bold", "Italic", "BoldItalic"})
    files.push_back(fs::path("/usr/share/fonts/truetype/liberation2") / (std::string("LiberationSerif-") + style + ".ttf"));
  return files;
}

TEST_F(EpubPackageTest, FixtureBooksHaveTheContainerLayoutAndPassTheValidator) {
  const fs::path folder = fs::temp_directory_path() / ("tessarin-epub-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::vector<fs::path> books;
  // Page margins in the style sheet must not upset the validator either.
  Settings.SaveMargins = true;
  for (const char* name : {"plain.rtf", "headings.rtf", "notes.rtf", "lists.rtf", "table.rtf", "symbols.rtf", "pictures.rtf",
                           "cover.rtf", "htmllists.rtf", "mixed.rtf", "table-looks.rtf", "end-to-end.rtf"}) {
    const std::string epub = Book(LoadFixture(name), name);
    books.push_back(folder / (std::string(name) + ".epub"));
    std::ofstream(books.back(), std::ios::binary) << epub;
  }
  // Embedded fonts with their manifest items.
  TFakeFontSystem installed;
  installed.Files = LiberationSerifFiles();
  Settings.FontMode = TEbookFontMode::Embed;
  Settings.Fonts = &installed;
  books.push_back(folder / "fonts.epub");
  std::ofstream(books.back(), std::ios::binary) << Book(LoadRtf(FontsRtf), "fonts");
  Settings.FontMode = TEbookFontMode::SaveOnly;
  const std::string large = Book(LoadRtf(LargeBookRtf()), "large");
  EXPECT_GT(AllPages(large).size(), 1000000u);
  books.push_back(folder / "large.epub");
  std::ofstream(books.back(), std::ios::binary) << large;

  const char* validator = "/usr/share/java/epubcheck.jar";
  if (!fs::exists(validator) || !fs::exists("/usr/bin/java")) {
    fs::remove_all(folder);
    GTEST_SKIP() << "epubcheck is not installed";
  }
  // The validator is a Java program: one run per book, its report kept in the failure message.
  // Each run is short, so the quick compiler alone and the serial collector cost far less
  // processor time than the virtual machine's defaults, which matters on a two-core machine.
  for (const fs::path& book : books) {
    const fs::path report = book.string() + ".txt";
    const std::string command = "/usr/bin/java -XX:TieredStopAtLevel=1 -XX:+UseSerialGC -jar " + std::string(validator) +
                                " -q '" + book.string() + "' >'" + report.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(status, 0) << book.filename() << "\n" << text.str();
  }
  fs::remove_all(folder);
}

TEST_F(EpubPackageTest, PackageNamesTheMetadataPagesAndNavigation) {
  Options.Subject = u"Tests";
  Options.Date = u"2024-05-01";
  Options.Price = u"3 <coins>";
  std::string epub = Book(LoadFixture("headings.rtf"), "headings");
  const std::string opf = Member(epub, "Ops/content.opf");
  for (const char* part : {"<dc:title>A Test Book</dc:title>",
                           "<dc:creator opf:file-as=\"Smith, Mary Ann\" opf:role=\"aut\">Mary Ann Smith</dc:creator>",
                           "<dc:subject>Tests</dc:subject>", "<dc:date>2024-05-01</dc:date>",
                           "<dc:identifier id=\"BookId\">TSN-00000000-0000-4000-8000-000000000000</dc:identifier>",
                           "<dc:language>en</dc:language>", "<meta name=\"price\" content=\"3 &lt;coins&gt;\"/>",
                           "<spine toc=\"ncx\">"})
    EXPECT_NE(opf.find(part), std::string::npos) << part << "\n" << opf;
  // A small book without page breaks is one page file; each heading is a point in it, the
  // section a point below its chapter.
  std::string ncx = Member(epub, "Ops/toc.ncx");
  EXPECT_TRUE(Member(epub, "Ops/002.html").empty());
  EXPECT_NE(ncx.find("<text>First chapter</text></navLabel><content src=\"001.html#ncx4\"/>\r\n<navPoint id=\"navpoint-3\" "
                     "playOrder=\"3\"><navLabel><text>A section</text></navLabel><content src=\"001.html#ncx6\"/>"),
            std::string::npos)
      << ncx;
  EXPECT_NE(Member(epub, "Ops/001.html").find("<a href=\"https://example.org/a?b=1&amp;c=2\">an address</a>"), std::string::npos);
  // Where the document starts a new page, so does the book; table of contents entries lead to
  // the headings' pages.
  FDoc->Par(8).Format()[ParValue::PageBreakBefore] = 1;
  epub = Book(*FDoc, "headings with a page break");
  ncx = Member(epub, "Ops/toc.ncx");
  EXPECT_NE(ncx.find("<text>Second chapter</text></navLabel><content src=\"002.html\"/>"), std::string::npos) << ncx;
  const std::string first = Member(epub, "Ops/001.html");
  EXPECT_NE(first.find("href=\"002.html#a"), std::string::npos) << first;
  EXPECT_NE(Member(epub, "Ops/002.html").find("Text of the second chapter."), std::string::npos);
  // A date in another form is left out rather than making the package invalid.
  Options.Date = u"May 2024";
  EXPECT_EQ(Member(BuildEpub(*FDoc, Options, Settings), "Ops/content.opf").find("dc:date"), std::string::npos);
}

TEST_F(EpubPackageTest, NotesLinkBothWaysAcrossPages) {
  const std::string epub = Book(LoadFixture("notes.rtf"), "notes");
  const std::string text = Member(epub, "Ops/001.html");
  const std::string notes = Member(epub, "Ops/notes.html");
  ASSERT_FALSE(notes.empty());
  EXPECT_NE(text.find("href=\"notes.html#a"), std::string::npos) << text;
  EXPECT_NE(notes.find("href=\"001.html#a"), std::string::npos) << notes;
  EXPECT_NE(notes.find("The footnote text."), std::string::npos);
  EXPECT_NE(notes.find("The endnote text."), std::string::npos);
}

TEST_F(EpubPackageTest, NoteReferencesInTheTextAreEnclosedInCurlyBracketsWhenAsked) {
  std::string text = Member(Book(LoadFixture("notes.rtf"), "notes"), "Ops/001.html");
  EXPECT_NE(text.find(">{1}</span></a>"), std::string::npos) << text;
  EXPECT_NE(text.find(">{2}</span></a>"), std::string::npos) << text;
  // The notes' own marks are not enclosed.
  EXPECT_EQ(Member(Book(LoadFixture("notes.rtf"), "notes"), "Ops/notes.html").find("{1}"), std::string::npos);
  Settings.EncloseNoteRefs = false;
  text = Member(Book(LoadFixture("notes.rtf"), "notes"), "Ops/001.html");
  EXPECT_EQ(text.find("{1}"), std::string::npos) << text;
  EXPECT_NE(text.find(">1</span></a>"), std::string::npos) << text;
}

TEST_F(EpubPackageTest, DocumentTextNeverBecomesMarkup) {
  // Control characters such as U+0001 once switched the writer to raw markup; they are dropped.
  TDoc& doc = Build("a{u+0001}<b>bold?</b>{u+0001}&amp; {u+0001}raw{u+0001}{u+FFFF}{u+0008}end\n");
  const std::string page = Member(Book(doc, "hostile"), "Ops/001.html");
  EXPECT_NE(page.find("a&lt;b&gt;bold?&lt;/b&gt;&amp;amp; rawend"), std::string::npos) << page;
  EXPECT_EQ(page.find('\x01'), std::string::npos);
  EXPECT_EQ(EbookXmlText(u"x\x01<\xFFFE\xD800y\xD83D\xDE00"), "x&lt;y\xF0\x9F\x98\x80");
}

TEST_F(EpubPackageTest, TablesKeepMergedCellsAndTheirParagraphs) {
  const std::string epub = Book(LoadFixture("table.rtf"), "table");
  const std::string page = Member(epub, "Ops/001.html");
  EXPECT_NE(page.find("rowspan=\"2\""), std::string::npos) << page;
  EXPECT_NE(page.find("Second right</p>"), std::string::npos) << page;
  EXPECT_NE(page.find("Two paragraphs</p>"), std::string::npos) << page;
  EXPECT_LT(page.find("Before the table."), page.find("<table"));
  EXPECT_GT(page.find("After the table."), page.find("</table>"));
  // Cell styles are classes of the style sheet.
  EXPECT_NE(Member(epub, "Ops/style.css").find(".td0{padding-left:"), std::string::npos);
}

TEST_F(EpubPackageTest, TableCellsKeepTheirShadingBordersAndPlaceInTheGrid) {
  const std::string epub = Book(LoadFixture("table-looks.rtf"), "table looks");
  const std::string page = Member(epub, "Ops/001.html");
  const std::string css = Member(epub, "Ops/style.css");
  const auto classOf = [&css](const std::string& rule) {
    const size_t at = css.find("{" + rule + "}");
    if (at == std::string::npos) return std::string("missing " + rule);
    const size_t start = css.rfind('.', at) + 1;
    return css.substr(start, at - start);
  };
  const std::string padding = "padding-left:.491em;padding-right:.491em;padding-top:0;padding-bottom:0;";
  const std::string shaded = classOf(padding + "background:yellow;border:solid");
  const std::string bottomOnly =
      classOf(padding + "border-left:none;border-right:none;border-top:none;border-bottom:double blue");
  const std::string plain = classOf(padding + "border:none");
  const std::string empty = classOf("border:none");
  // The columns: 0, 2000, 4000 and 6000 twips. The first row's wide cell spans two of them, the
  // indented row starts with an empty cell, the short row is filled up, and a last row of empty
  // cells gives the reader every column.
  const std::string table = page.substr(page.find("<table"), page.find("</table>") - page.find("<table"));
  const std::string expected =
      "<table style=\"border-spacing:0;border-collapse:collapse\">\r\n"
      "<tr style=\"height:1.818em\">\r\n<td valign=\"top\" class=\"" + shaded + "\">\r\n"
      "<p class=\"p0\"><a id=\"ncx1\"></a>Shaded</p>\r\n</td>\r\n"
      "<td valign=\"top\" colspan=\"2\" class=\"" + bottomOnly + "\">\r\n"
      "<p class=\"p0\"><a id=\"ncx2\"></a>Wide</p>\r\n</td>\r\n</tr>\r\n"
      "<tr>\r\n<td colspan=\"1\" class=\"" + empty + "\"></td>\r\n"
      "<td valign=\"middle\" class=\"" + plain + "\">\r\n<p class=\"p0\"><a id=\"ncx4\"></a>Indented</p>\r\n</td>\r\n"
      "<td valign=\"bottom\" class=\"" + plain + "\">\r\n<p class=\"p0\"><a id=\"ncx5\"></a>Bottom</p>\r\n</td>\r\n"
      "</tr>\r\n<tr>\r\n"
      "<td valign=\"top\" class=\"" + plain + "\">\r\n<p class=\"p0\"><a id=\"ncx7\"></a>Short</p>\r\n</td>\r\n"
      "<td valign=\"top\" class=\"" + plain + "\">\r\n<p class=\"p0\"><a id=\"ncx8\"></a>Row</p>\r\n</td>\r\n"
      "<td colspan=\"1\" class=\"" + empty + "\"></td>\r\n</tr>\r\n"
      "<tr style=\"height:0;border:none\">\r\n" + std::string("<td class=\"") + empty + "\"></td>\r\n" +
      "<td class=\"" + empty + "\"></td>\r\n<td class=\"" + empty + "\"></td>\r\n</tr>\r\n";
  EXPECT_EQ(table, expected) << css;
}

TEST_F(EpubPackageTest, StyleSheetHasOneRulePerLevelAndClassesForWhatDiffers) {
  const std::string epub = Book(LoadFixture("plain.rtf"), "plain");
  const std::string css = Member(epub, "Ops/style.css");
  EXPECT_NE(css.find("p{font-family:"), std::string::npos) << css;
  EXPECT_NE(css.find(".p0{"), std::string::npos) << css;
  EXPECT_NE(css.find("text-decoration:underline"), std::string::npos) << css;
  EXPECT_NE(css.find("text-align:center"), std::string::npos) << css;
  const std::string page = Member(epub, "Ops/001.html");
  EXPECT_NE(page.find("&lt;markup&gt; &amp; &quot;quotes&quot;"), std::string::npos) << page;
  // The empty paragraph keeps its line.
  EXPECT_NE(page.find("></a>&#160;</p>"), std::string::npos) << page;
}

TEST_F(EpubPackageTest, PageMarginsComeFirstInTheStyleSheetWhenSaved) {
  EXPECT_EQ(Member(Book(LoadFixture("plain.rtf"), "plain"), "Ops/style.css").find("@page"), std::string::npos);
  Settings.SaveMargins = true;
  Settings.MarginUnit = 1;
  Settings.MarginTop = "1.25";
  const std::string css = Member(Book(LoadFixture("plain.rtf"), "plain"), "Ops/style.css");
  EXPECT_EQ(css.rfind("@page{margin:1.25in 0.5in 0.5in 0.5in}\r\n", 0), 0u) << css;
}

TEST_F(EpubPackageTest, FontsAreNamedOrEmbeddedAsTheModeSays) {
  if (!fs::exists(LiberationSerifFiles().front())) GTEST_SKIP() << "fonts-liberation2 is missing";
  TFakeFontSystem installed;
  installed.Files = LiberationSerifFiles();
  Settings.Fonts = &installed;
  // Not saved: no rule names a family, and no file is carried.
  Settings.FontMode = TEbookFontMode::DontSave;
  std::string epub = Book(LoadRtf(FontsRtf), "no fonts");
  EXPECT_EQ(Member(epub, "Ops/style.css").find("font-family"), std::string::npos) << Member(epub, "Ops/style.css");
  // Saved only: named, not carried.
  Settings.FontMode = TEbookFontMode::SaveOnly;
  epub = Book(LoadRtf(FontsRtf), "font names");
  EXPECT_NE(Member(epub, "Ops/style.css").find("font-family:\"Liberation Serif\""), std::string::npos) << Member(epub, "Ops/style.css");
  EXPECT_EQ(Member(epub, "Ops/style.css").find("@font-face"), std::string::npos);
  EXPECT_EQ(Member(epub, "Ops/content.opf").find("fonts/"), std::string::npos);
  // Embedded: the three styles the text uses, each file once, rules first in the style sheet;
  // the face without a file is only named.
  Settings.FontMode = TEbookFontMode::Embed;
  epub = Book(LoadRtf(FontsRtf), "embedded");
  const std::string css = Member(epub, "Ops/style.css");
  EXPECT_EQ(css.rfind("@font-face{font-family:\"Liberation Serif\";font-style:normal;font-weight:normal;"
                      "src:url(fonts/LiberationSerif-Regular.ttf)}\r\n", 0), 0u) << css;
  EXPECT_NE(css.find("font-weight:bold;src:url(fonts/LiberationSerif-Bold.ttf)}"), std::string::npos) << css;
  EXPECT_NE(css.find("font-style:italic;font-weight:normal;src:url(fonts/LiberationSerif-Italic.ttf)}"), std::string::npos) << css;
  EXPECT_EQ(css.find("BoldItalic"), std::string::npos) << css;
  const std::string opf = Member(epub, "Ops/content.opf");
  EXPECT_NE(opf.find("<item id=\"idfont1\" href=\"fonts/LiberationSerif-Bold.ttf\" media-type=\"application/vnd.ms-opentype\"/>"),
            std::string::npos) << opf;
  EXPECT_NE(opf.find("idfont3"), std::string::npos) << opf;
  EXPECT_EQ(opf.find("idfont4"), std::string::npos) << opf;
  std::ifstream in(LiberationSerifFiles().front(), std::ios::binary);
  const std::string regular((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(Member(epub, "Ops/fonts/LiberationSerif-Regular.ttf") == regular);
  // An exception is never embedded, whatever the case of its name.
  Settings.EmbedExceptions = {"liberation serif"};
  epub = Book(LoadRtf(FontsRtf), "exception");
  EXPECT_EQ(Member(epub, "Ops/style.css").find("@font-face"), std::string::npos);
  EXPECT_EQ(Member(epub, "Ops/content.opf").find("fonts/"), std::string::npos);
}

TEST_F(EpubPackageTest, CoverAloneAtTheStartGetsAPageOfItsOwn) {
  TDoc& doc = LoadFixture("cover.rtf");
  const std::vector<TAvailableCover> candidates = GetCoverCandidates(doc);
  ASSERT_EQ(candidates.size(), 1u);
  EXPECT_TRUE(candidates[0].Chosen);
  EXPECT_EQ(candidates[0].Par, 1);
  const std::string epub = Book(doc, "cover");
  // The struck-through heading shares the cover's page and gives it its title.
  const std::string page = Member(epub, "Ops/001.html");
  EXPECT_NE(page.find("href=\"cover.css\""), std::string::npos) << page;
  EXPECT_NE(page.find("<title>Cover</title>"), std::string::npos) << page;
  EXPECT_NE(page.find("<p class=\"p0\"><a id=\"ncx1\"></a><img src=\"images/cover.jpg\" alt=\"cover\" "
                      "style=\"height:100%;max-width:100%\"/></p>"),
            std::string::npos)
      << page;
  EXPECT_NE(Member(epub, "Ops/002.html").find("The story begins"), std::string::npos);
  EXPECT_EQ(Member(epub, "Ops/images/cover.jpg").substr(0, 3), "\xFF\xD8\xFF");
  EXPECT_EQ(Member(epub, "Ops/cover.css"), "body{margin:0}\r\n.p0{text-indent:0;margin:0;text-align:center}\r\n");
  const std::string opf = Member(epub, "Ops/content.opf");
  for (const char* part : {"<meta name=\"cover\" content=\"cover\"/>", "<item id=\"coverstyle\" href=\"cover.css\" media-type=\"text/css\"/>",
                           "<item id=\"cover\" href=\"images/cover.jpg\" media-type=\"image/jpeg\"/>",
                           "<itemref idref=\"id001\" linear=\"no\"/>", "<itemref idref=\"id002\"/>",
                           "<reference type=\"cover\" title=\"Cover\" href=\"001.html\"/>"})
    EXPECT_NE(opf.find(part), std::string::npos) << part << "\n" << opf;
}

// A two-by-two picture as RTF picture data.
const std::string TinyPng =
    "89504e470d0a1a0a0000000d4948445200000002000000020802000000fdd49a730000001049444154789c63f8cfc000440c100a001fee03f"
    "d8b5f14d40000000049454e44ae426082";

TEST_F(EpubPackageTest, CoverChoiceFollowsTheBookmark) {
  const std::string& png = TinyPng;
  const std::string big = "{\\pict\\pngblip\\picw2\\pich2\\picwgoal4320\\pichgoal4320 " + png + "}";
  const std::string small = "{\\pict\\pngblip\\picw2\\pich2\\picwgoal1440\\pichgoal1440 " + png + "}";
  const auto rtf = [](const std::string& body) { return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\n" + body + "}"; };
  // A large picture inside the text is the book's cover picture, but gets no page of its own.
  std::string epub = Book(LoadRtf(rtf("\\pard Text " + big + " more.\\par\\pard " + small + "\\par")), "inline cover");
  EXPECT_NE(Member(epub, "Ops/content.opf").find("<meta name=\"cover\""), std::string::npos);
  EXPECT_EQ(Member(epub, "Ops/content.opf").find("cover.css"), std::string::npos);
  EXPECT_NE(Member(epub, "Ops/001.html").find("Text <img src=\"images/cover.jpg\" alt=\"cover\" width=\"288\" height=\"288\"/>"),
            std::string::npos)
      << Member(epub, "Ops/001.html");
  // An empty bookmark says the user wants no cover.
  epub = Book(LoadRtf(rtf("\\pard{\\*\\bkmkstart _ebook_cover}{\\*\\bkmkend _ebook_cover}" + big + "\\par\\pard Text.\\par")), "no cover");
  EXPECT_TRUE(GetCoverCandidates(*FDoc).size() == 1 && !GetCoverCandidates(*FDoc)[0].Chosen);
  EXPECT_EQ(Member(epub, "Ops/content.opf").find("cover"), std::string::npos);
  // A bookmark over a small picture alone in its paragraph makes it the cover, on its own page.
  epub = Book(LoadRtf(rtf("\\pard Text " + big + ".\\par\\pard{\\*\\bkmkstart _ebook_cover}" + small +
                          "{\\*\\bkmkend _ebook_cover}\\par\\pard After.\\par")),
              "chosen cover");
  const std::vector<TAvailableCover> candidates = GetCoverCandidates(*FDoc);
  ASSERT_EQ(candidates.size(), 2u);
  EXPECT_FALSE(candidates[0].Chosen);
  EXPECT_TRUE(candidates[1].Chosen);
  EXPECT_EQ(candidates[1].Par, 1);
  EXPECT_NE(Member(epub, "Ops/002.html").find("style=\"width:100%;max-height:100%\""), std::string::npos) << Member(epub, "Ops/002.html");
  EXPECT_NE(Member(epub, "Ops/003.html").find("After."), std::string::npos);
}

TEST(EpubPageRuleTest, MarginsUnitsAndDamagedSettings) {
  struct TCase {
    int32_t Unit;
    const char *Top, *Right, *Bottom, *Left, *Rule;
  } cases[] = {
      {2, "0.5", "0.5", "0.5", "0.5", "@page{margin:0.5cm 0.5cm 0.5cm 0.5cm}\r\n"},
      {0, "5", "10", "0", "2.5", "@page{margin:5% 10% 0 2.5%}\r\n"},
      {5, "12", "12", "12", "12", "@page{margin:12px 12px 12px 12px}\r\n"},
      {2, "-1", "0.5", "0.5", "0.5", ""},            // negative
      {2, "0.5", "abc", "0.5", "0.5", ""},           // not a number
      {2, "0.5", "0.5", "1;}body{x", "0.5", ""},     // text after the number never reaches the CSS
      {2, "0.5", "0.5", "0.5", "", ""},              // empty
      {9, "0.5", "0.5", "0.5", "0.5", ""},           // unit out of range
  };
  for (const TCase& c : cases) {
    TEbookSettings settings;
    settings.SaveMargins = true;
    settings.MarginUnit = c.Unit;
    settings.MarginTop = c.Top;
    settings.MarginRight = c.Right;
    settings.MarginBottom = c.Bottom;
    settings.MarginLeft = c.Left;
    EXPECT_EQ(EbookPageRule(settings), c.Rule) << c.Top << " " << c.Right << " " << c.Bottom << " " << c.Left;
  }
  TEbookSettings off;
  EXPECT_EQ(EbookPageRule(off), "");
}

TEST_F(EpubPackageTest, IdenticalPicturesShareOneFile) {
  const std::string epub = Book(LoadFixture("pictures.rtf"), "pictures");
  const std::string page = Member(epub, "Ops/001.html");
  size_t uses = 0;
  for (size_t at = page.find("<img src=\"images/img1.png\" alt=\"\" width=\"96\" height=\"96\"/>"); at != std::string::npos;
       at = page.find("<img src=\"images/img1.png\"", at + 1))
    ++uses;
  EXPECT_EQ(uses, 2u) << page;
  EXPECT_EQ(Member(epub, "Ops/images/img1.png").substr(1, 3), "PNG");
  EXPECT_TRUE(Member(epub, "Ops/images/img2.png").empty());
  const std::string opf = Member(epub, "Ops/content.opf");
  EXPECT_NE(opf.find("<item id=\"img1\" href=\"images/img1.png\" media-type=\"image/png\"/>"), std::string::npos) << opf;
  EXPECT_EQ(opf.find("img2"), std::string::npos);
}

TEST_F(EpubPackageTest, ListsKeepTheNumbersTheDocumentShows) {
  // Asked to write lists as text, every list keeps its labels.
  Settings.ForceManualLists = true;
  const std::string page = Member(Book(LoadFixture("lists.rtf"), "lists"), "Ops/001.html");
  for (const char* item : {">1.&#160;First item</p>", ">2.&#160;Second item</p>", ">a.&#160;Nested item</p>",
                           ">I.&#160;Part one</p>", ">A)&#160;Point a</p>", "\xE2\x80\xA2</span>&#160;A bullet</p>", ">II.&#160;Part two</p>"})
    EXPECT_NE(page.find(item), std::string::npos) << item << "\n" << page;
}

TEST_F(EpubPackageTest, ListsTheReaderCanNumberBecomeHtmlLists) {
  // The bullets of the fixture are one symbol character: an HTML list. The numbered lists have
  // items at a second level, which HTML numbers differently: they stay text.
  std::string epub = Book(LoadFixture("lists.rtf"), "lists");
  std::string page = Member(epub, "Ops/001.html");
  EXPECT_NE(page.find("<ul>\r\n<li class=\"li0\"><a id=\"ncx5\"></a>A bullet</li>\r\n<li class=\"li0\"><a id=\"ncx6\"></a>Another "
                      "bullet</li>\r\n</ul>\r\n"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find(">1.&#160;First item</p>"), std::string::npos) << page;
  EXPECT_NE(page.find(">I.&#160;Part one</p>"), std::string::npos) << page;
  std::string css = Member(epub, "Ops/style.css");
  EXPECT_NE(css.find("ol,ul{margin:0}"), std::string::npos) << css;
  EXPECT_NE(css.find(".li0{list-style-type:disc"), std::string::npos) << css;

  // A simple "1." list from 1: an ordered list, closed and opened again where its numbering
  // restarts, and closed before other text; nested bullets hang in an item without a mark.
  epub = Book(LoadFixture("htmllists.rtf"), "html lists");
  page = Member(epub, "Ops/001.html");
  EXPECT_NE(page.find("<ol>\r\n<li class=\"li0\"><a id=\"ncx0\"></a>One</li>\r\n<li class=\"li0\"><a id=\"ncx1\"></a>Two</li>\r\n"
                      "</ol>\r\n<p class="),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<ul>\r\n<li class=\"linone\">\r\n<ul>\r\n<li class=\"li1\"><a id=\"ncx3\"></a>Deep</li>\r\n</ul>\r\n"
                      "</li>\r\n<li class=\"li2\"><a id=\"ncx4\"></a>Top</li>\r\n</ul>\r\n"),
            std::string::npos)
      << page;
  css = Member(epub, "Ops/style.css");
  EXPECT_NE(css.find(".li0{list-style-type:decimal"), std::string::npos) << css;
  EXPECT_NE(css.find(".li1{list-style-type:circle"), std::string::npos) << css;
  // With the option, the same list is written as text.
  Settings.ForceManualLists = true;
  page = Member(Book(LoadFixture("htmllists.rtf"), "manual lists"), "Ops/001.html");
  EXPECT_EQ(page.find("<ol>"), std::string::npos) << page;
  EXPECT_NE(page.find(">1.&#160;One</p>"), std::string::npos) << page;
}

TEST_F(EpubPackageTest, SymbolFontCharactersBecomeSharedPictures) {
  const std::string epub = Book(LoadFixture("symbols.rtf"), "symbols");
  const std::string page = Member(epub, "Ops/001.html");
  // "abg" in the symbol font: three pictures; the SYMBOL field's "a" in the same format shares
  // the first. Unicode text stays text.
  EXPECT_NE(page.find("<img src=\"images/img1.png\" alt=\"img1.png\"/><img src=\"images/img2.png\" alt=\"img2.png\"/>"
                      "<img src=\"images/img3.png\" alt=\"img3.png\"/>"),
            std::string::npos)
      << page;
  size_t uses = 0;
  for (size_t at = page.find("images/img1.png"); at != std::string::npos; at = page.find("images/img1.png", at + 1)) ++uses;
  EXPECT_EQ(uses, 2u) << page;
  EXPECT_EQ(page.find("images/img4.png"), std::string::npos) << page;
  EXPECT_EQ(page.find("\xEF\x80"), std::string::npos) << "no private-use characters";
  EXPECT_NE(page.find("\xCE\xB1\xCE\xB2"), std::string::npos) << page;
  EXPECT_EQ(Member(epub, "Ops/images/img2.png").substr(1, 3), "PNG");
  EXPECT_NE(Member(epub, "Ops/content.opf").find("<item id=\"img3\" href=\"images/img3.png\" media-type=\"image/png\"/>"),
            std::string::npos);
}

TEST_F(EpubPackageTest, PictureWithoutDataIsLeftOutWithItsItemAndReported) {
  TDoc& doc = Build("x\n");
  auto object = std::make_unique<TDocPicture>(&doc);
  FTables->Docs().Pars().Name("empty", *object);
  doc.AddObject(std::move(object));
  FTables->Docs().Pars().Fill(doc.Par(0), "Before{pic empty}after{par}");
  TEbookResult result;
  const std::string epub = BuildEpub(doc, Options, Settings, &result);
  EXPECT_EQ(Member(epub, "Ops/001.html").find("<img"), std::string::npos);
  EXPECT_EQ(Member(epub, "Ops/content.opf").find("images/"), std::string::npos);
  EXPECT_FALSE(result.Problems.empty());
}

TEST_F(EpubPackageTest, LargeBooksAreCutIntoPagesBelowTheLimit) {
  TDoc& doc = LoadRtf(LargeBookRtf());
  TEbookResult result;
  BuildEpub(doc, Options, Settings, &result);
  EXPECT_GT(result.PageCount, 6);
  EXPECT_LE(result.LargestPage, 250000u);
  // Each chapter is above the limit: page files break at the chapters and within them.
  const std::string epub = BuildEpub(doc, Options, Settings);
  const std::string ncx = Member(epub, "Ops/toc.ncx");
  for (const char* chapter : {"003.html", "005.html"})
    EXPECT_NE(ncx.find(std::string("</text></navLabel><content src=\"") + chapter + "\"/>"), std::string::npos) << ncx;
  // Without the limit, page files break only where the document starts a new page.
  Settings.SizeLimit = false;
  BuildEpub(doc, Options, Settings, &result);
  EXPECT_EQ(result.PageCount, 1);
}

// Links to the notes are longer in a page file than where the pages are measured: a chapter
// dense with notes comes out above the limit in a first pass, and passes with smaller limits
// follow until no page file is.
TEST_F(EpubPackageTest, PagesDenseWithNoteLinksStayBelowTheLimit) {
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}"
                    "{\\stylesheet{\\s0\\f0\\fs24 Normal;}{\\s1\\b\\fs32 heading 1;}}\n"
                    "\\pard\\plain\\s1\\b\\fs32 Chapter\\par\n";
  for (int32_t par = 0; par < 1400; ++par) {
    rtf += "\\pard\\plain\\f0\\fs24 ";
    for (int32_t k = 0; k < 2; ++k)
      rtf += "A note{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} N.}, and a note{\\super\\chftn}"
             "{\\footnote\\pard\\plain{\\super\\chftn} M.}. ";
    rtf += "\\par\n";
  }
  TDoc& doc = LoadRtf(rtf + "}");
  TEbookResult result;
  BuildEpub(doc, Options, Settings, &result);
  EXPECT_GT(result.PageCount, 2);
  EXPECT_LE(result.LargestPage, 250000u);
}

// The words of a text in lower case: markup left out, the entities the writers use decoded.
std::vector<std::string> ExportedWordsOf(const std::string& text, bool markup) {
  std::string plain;
  bool inTag = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (markup && c == '<') {
      inTag = true;
    } else if (markup && c == '>') {
      // A tag parts words: a note mark stands right after the word it follows.
      inTag = false;
      plain += ' ';
    } else if (!inTag) {
      plain += char(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  for (const auto& [entity, character] : std::vector<std::pair<std::string, std::string>>{
           {"&nbsp;", " "}, {"&#160;", " "}, {"\xC2\xA0", " "}, {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}})
    for (size_t at = plain.find(entity); at != std::string::npos; at = plain.find(entity, at)) plain.replace(at, entity.size(), character);
  // Letters and digits only: tab leaders and marks may stand right beside a word.
  std::vector<std::string> words(1);
  for (const char c : plain) {
    if (std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80) {
      words.back() += c;
    } else if (!words.back().empty()) {
      words.emplace_back();
    }
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

// The first of the words that the other list does not hold in the same order; empty when none.
std::string FirstExportedWordLost(const std::vector<std::string>& words, const std::vector<std::string>& in) {
  size_t at = 0;
  for (const std::string& word : words) {
    while (at < in.size() && in[at] != word) ++at;
    if (at == in.size()) return word;
    ++at;
  }
  return {};
}

// One document with a table of contents, a table, a picture, indented text, links of each kind
// and a note, exported to both formats: every word of it comes out in its order, every link
// with its target, and the HTML page parses as HTML.
TEST_F(EpubPackageTest, ADocumentWithEverythingLosesNoTextOrLinkInEitherFormat) {
  // Note marks are numbered by the engine's paragraph services, as in the program.
  struct TEngineServices {
    TEngineServices() { InstallEngineServices(); }
    ~TEngineServices() { UninstallEngineServices(); }
  } engine;
  TDoc& doc = LoadFixture("end-to-end.rtf");
  std::vector<std::string> words;
  for (int32_t p = 0; p < doc.ParCount(); ++p)
    for (const std::string& word : ExportedWordsOf(WideToUtf8(GetParTextW(doc, p, 0, doc.Par(p).Length(), TextFlags::Plain)), false)) words.push_back(word);
  ASSERT_GT(words.size(), 40u);

  const fs::path folder = FScratch.Path() / "html";
  fs::create_directories(folder);
  THtmlPageSettings settings;
  settings.Generator = "test";
  settings.TickCount = [] { return 1000u; };
  settings.Pictures = NameWebPictures(doc, folder / "report.htm", TWebPictureNaming{});
  TMemoryPageOutput output;
  WriteHtmlPage(doc, output, folder / "report.htm", settings);
  std::ofstream(folder / "report.htm", std::ios::binary) << output.Bytes;
  const std::string book = BuildEpub(doc, Options, Settings);
  const std::string pages = AllPages(book);
  for (const auto& [format, text] : {std::pair{"HTML", output.Bytes}, std::pair{"eBook", pages}}) {
    EXPECT_EQ(FirstExportedWordLost(words, ExportedWordsOf(text, true)), "") << format << ":\n" << text;
    for (const char* link : {"href=\"http://www.example.com/report\"", "href=\"mailto:someone@example.com\""})
      EXPECT_NE(text.find(link), std::string::npos) << format << " " << link;
    // Each link inside the document leads to an anchor that is there.
    const std::regex internal("href=\"[0-9a-z.]*#([^\"]+)\"");
    int32_t links = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), internal); it != std::sregex_iterator(); ++it, ++links) {
      const std::string id = (*it)[1].str();
      EXPECT_TRUE(text.find("id=\"" + id + "\"") != std::string::npos || text.find("name=\"" + id + "\"") != std::string::npos)
          << format << ": nothing is named " << id;
    }
    EXPECT_GE(links, 5) << format << ": the table of contents, the link back and the note both ways";
  }
  EXPECT_NE(output.Bytes.find("<img"), std::string::npos);
  EXPECT_NE(pages.find("<img"), std::string::npos);

  // The page through an HTML5 parser, where one is installed.
  const fs::path checker = SourceDir() / "tests" / "export" / "html" / "check_html.py";
  if (std::system("/usr/bin/python3 -c 'import html5lib' 2>/dev/null") != 0) GTEST_SKIP() << "html5lib is not installed";
  const fs::path report = FScratch.Path() / "html-check.txt";
  const int status = std::system(("/usr/bin/python3 '" + checker.string() + "' '" + folder.string() + "' > '" + report.string() + "' 2>&1").c_str());
  std::ifstream in(report);
  const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(status, 0) << said;
}

TEST_F(EpubPackageTest, TargetIsReplacedOnlyByACompleteBook) {
  const fs::path folder = fs::temp_directory_path() / ("tessarin-epub-save-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  TDoc& doc = LoadFixture("plain.rtf");
  const fs::path target = folder / "book.epub";
  std::ofstream(target) << "old book";
  SaveEpub(doc, target, Options, Settings);
  std::ifstream in(target, std::ios::binary);
  std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written.substr(30, 8), "mimetype");

  // A target that cannot be replaced (a folder of that name) stays, and no temporary file is left.
  const fs::path blocked = folder / "blocked.epub";
  fs::create_directories(blocked / "inside");
  EXPECT_THROW(SaveEpub(doc, blocked, Options, Settings), TEbookError);
  EXPECT_TRUE(fs::is_directory(blocked / "inside"));
  // A missing folder is an error, not a silent success.
  EXPECT_THROW(SaveEpub(doc, folder / "missing" / "book.epub", Options, Settings), TEbookError);
  int32_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++files;
  EXPECT_EQ(files, 2);
  fs::remove_all(folder);
}

std::string PlainRtf(const std::string& body) {
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\n\\pard\\plain\\f0\\fs24 " + body + "}";
}

// Lengths scale with the text size the reader chose: they are written in ems of the level's base
// size (here 12 points: an em of 240 twips).
TEST_F(EpubPackageTest, ParagraphLengthsAreEmsOfTheLevelsBaseSize) {
  const std::string epub = Book(
      LoadRtf(PlainRtf("Plain body text for the base.\\par\\pard\\li720\\fi-360\\ri240\\sb120\\sa60\\sl-360\\slmult0 "
                       "Indented and spaced.\\par")),
      "ems");
  const std::string css = Member(epub, "Ops/style.css");
  const struct {
    const char* declaration;
  } expected[] = {{"text-indent:-1.5em"}, {"margin-left:3em"}, {"margin-right:1em"}, {"margin-top:.5em"},
                  {"margin-bottom:.25em"}, {"line-height:1.5em"}};
  for (const auto& e : expected) EXPECT_NE(css.find(e.declaration), std::string::npos) << e.declaration << "\n" << css;
  EXPECT_EQ(css.find("pt;"), std::string::npos) << css;
  EXPECT_EQ(css.find("pt}"), std::string::npos) << css;
  EXPECT_EQ(css.find('\x01'), std::string::npos) << "no length is left unresolved";
}

// What a page cannot draw becomes what it can; spacing and raised text keep their measure.
TEST_F(EpubPackageTest, SpanFormatsKeepSpacingAndPositionAndStandInForWhatCannotBeDrawn) {
  const std::string epub = Book(
      LoadRtf(PlainRtf("Plain body text for the base, long enough to be the base. {\\striked1 double} "
                       "{\\shad shadow} {\\expndtw48 wide} {\\up6 raised}.\\par")),
      "spans");
  const std::string css = Member(epub, "Ops/style.css");
  const std::string page = Member(epub, "Ops/001.html");
  const auto ruleOf = [&](const std::string& text) {
    const size_t at = page.find(">" + text + "</span>");
    if (at == std::string::npos) return std::string("no span for ") + text;
    const size_t classAt = page.rfind("class=\"", at) + 7;
    const std::string name = page.substr(classAt, page.find('"', classAt) - classAt);
    const size_t rule = css.find("." + name + "{");
    return rule == std::string::npos ? "no rule " + name : css.substr(rule, css.find('}', rule) - rule);
  };
  EXPECT_NE(ruleOf("double").find("text-decoration:line-through"), std::string::npos) << ruleOf("double");
  EXPECT_NE(ruleOf("shadow").find("font-weight:bold"), std::string::npos) << ruleOf("shadow");
  EXPECT_NE(ruleOf("wide").find("letter-spacing:.2em"), std::string::npos) << ruleOf("wide");
  EXPECT_NE(ruleOf("raised").find("vertical-align:"), std::string::npos) << ruleOf("raised");
  EXPECT_NE(ruleOf("raised").find("em"), std::string::npos) << ruleOf("raised");
}

TEST_F(EpubPackageTest, BlanksKeepTheirWidthWhereAReaderWouldFoldThem) {
  const std::string page =
      Member(Book(LoadRtf(PlainRtf("   Three leading, two  and three   inside\\line   after a break\\par")), "blanks"),
             "Ops/001.html");
  EXPECT_NE(page.find(">&#160;&#160;&#160;Three leading, two&#160; and three&#160;&#160; inside<br/>&#160;&#160;after"),
            std::string::npos)
      << page;
}

TEST_F(EpubPackageTest, LinksWithoutASchemeKeepTheirTarget) {
  const std::string page = Member(
      Book(LoadRtf(PlainRtf("{\\field{\\*\\fldinst HYPERLINK \"www.example.com\"}{\\fldrslt web}} "
                            "{\\field{\\*\\fldinst HYPERLINK \"someone@example.com\"}{\\fldrslt mail}} "
                            "{\\field{\\*\\fldinst HYPERLINK \"https://example.org/a?b=1&c=2\"}{\\fldrslt full}} "
                            "{\\field{\\*\\fldinst HYPERLINK \"notes.txt\"}{\\fldrslt file}}\\par")),
           "links"),
      "Ops/001.html");
  EXPECT_NE(page.find("<a href=\"http://www.example.com\">web</a>"), std::string::npos) << page;
  EXPECT_NE(page.find("<a href=\"mailto:someone@example.com\">mail</a>"), std::string::npos) << page;
  EXPECT_NE(page.find("<a href=\"https://example.org/a?b=1&amp;c=2\">full</a>"), std::string::npos) << page;
  // A file beside the document is not in the book: its text stays, unlinked.
  EXPECT_NE(page.find(" file</p>"), std::string::npos) << page;
}

TEST_F(EpubPackageTest, CapitalsAreWrittenAsCapitalsWithSmallOnesAtFourFifthsSize) {
  const std::string epub =
      Book(LoadRtf(PlainRtf("Plain {\\scaps Hello World} and {\\caps shout} end.\\par")), "caps");
  const std::string page = Member(epub, "Ops/001.html");
  const std::string css = Member(epub, "Ops/style.css");
  EXPECT_EQ(css.find("small-caps"), std::string::npos) << css;
  EXPECT_EQ(css.find("uppercase"), std::string::npos) << css;
  // "H" and "W" at full size, the rest as smaller capitals in a class of 9.5 points of 12.
  const size_t small = page.find(">ELLO</span>");
  ASSERT_NE(small, std::string::npos) << page;
  EXPECT_NE(page.find("Plain H<span"), std::string::npos) << page;
  const size_t classAt = page.rfind("class=\"", small) + 7;
  const std::string name = page.substr(classAt, page.find('"', classAt) - classAt);
  EXPECT_NE(css.find("." + name + "{font-size:.792em"), std::string::npos) << name << "\n" << css;
  EXPECT_NE(page.find(">ELLO</span> W<span class=\"" + name + "\">ORLD</span>"), std::string::npos) << page;
  EXPECT_NE(page.find(" and SHOUT end."), std::string::npos) << page;
}

TEST(EbookCssFontNameTest, NamesWithABlankAreDoubleQuotedAndNothingEndsTheRule) {
  const struct {
    const char* face;
    const char* css;
  } cases[] = {
      {"Arial", "Arial"},
      {"Times New Roman", "\"Times New Roman\""},
      {"Caf\xC3\xA9-Sans_2", "Caf\xC3\xA9-Sans_2"},
      {"3Dumb", "\"3Dumb\""},                    // no identifier begins with a digit
      {"O'Brien", "\"O'Brien\""},
      {"Say \"hi\"\\", "\"Say \\\"hi\\\"\\\\\""},  // quotes and backslashes escaped
      {"Evil;}<x>{", "Evilx"},                    // nothing that ends the rule or the sheet
  };
  for (const auto& c : cases) EXPECT_EQ(EbookCssFontName(c.face), c.css) << c.face;
}

TEST_F(EpubPackageTest, TextSizesFollowTheSizeTheReaderChose) {
  const std::string epub = Book(
      LoadRtf(PlainRtf("Body text {\\fs36 large} and {\\fs16 small} and x{\\super 2} end.\\par")), "sizes");
  const std::string css = Member(epub, "Ops/style.css");
  const std::string page = Member(epub, "Ops/001.html");
  // 12 points against the readers' 11; spans in ems of the paragraph's text.
  EXPECT_NE(css.find("p{font-family:\"Times New Roman\";font-size:109%}"), std::string::npos) << css;
  EXPECT_NE(css.find("{font-size:1.5em}"), std::string::npos) << css;
  EXPECT_NE(css.find("{font-size:.667em}"), std::string::npos) << css;
  EXPECT_NE(css.find("{font-size:.65em;vertical-align:super}"), std::string::npos) << css;
  EXPECT_FALSE(std::regex_search(css, std::regex("font-size:[0-9.]+pt"))) << css;
  EXPECT_NE(page.find(">large</span>"), std::string::npos) << page;
}

TEST(EbookEmTest, LengthsAndMarginsTakeAPointInACommaLocale) {
  const TCommaProcessLocale process;
  if (!process.Active()) GTEST_SKIP() << "no German or French locale installed";
  EXPECT_EQ(FormatEm(110, 22), ".5em");
  EXPECT_EQ(FormatEm(1000, 22), "4.545em");
  TEbookSettings settings;
  settings.SaveMargins = true;
  settings.MarginUnit = 2;
  settings.MarginTop = settings.MarginRight = settings.MarginBottom = settings.MarginLeft = "0.5";
  EXPECT_EQ(EbookPageRule(settings), "@page{margin:0.5cm 0.5cm 0.5cm 0.5cm}\r\n");
}

TEST(EbookEmTest, LengthsInEms) {
  const struct {
    int32_t Twips, Base;
    const char* Expected;
  } cases[] = {{220, 22, "1em"}, {110, 22, ".5em"}, {0, 22, "0"}, {100, 22, ".455em"}, {1000, 22, "4.545em"},
               {-110, 22, "-.5em"}, {1, 3000, ".0000333em"}, {240, 24, "1em"}, {190, 24, ".792em"}};
  for (const auto& c : cases) EXPECT_EQ(FormatEm(c.Twips, c.Base), c.Expected) << c.Twips << "/" << c.Base;
}

TEST_F(EpubPackageTest, APageBreakInsideAParagraphStartsANewPage) {
  const std::string epub = Book(LoadRtf(PlainRtf("First part\\page Second part\\par Next\\par")), "break");
  const std::string first = Member(epub, "Ops/001.html");
  const std::string second = Member(epub, "Ops/002.html");
  EXPECT_NE(first.find("First part</p>"), std::string::npos) << first;
  EXPECT_EQ(first.find("Second part"), std::string::npos) << first;
  // The text behind the break opens the next page file, without a line break of its own.
  const size_t body = second.find("<body>");
  ASSERT_NE(body, std::string::npos) << second;
  EXPECT_NE(second.find("Second part</p>"), std::string::npos) << second;
  EXPECT_EQ(second.find("<br/>"), std::string::npos) << second;
  EXPECT_EQ(second.substr(body, second.find("Second part") - body).find("</p>"), std::string::npos) << second;
  EXPECT_NE(second.find("Next</p>"), std::string::npos) << second;
}

// Pictures scaled to the page, horizontal lines and page breaks inside paragraphs of text.
std::string PagePicturesRtf(const std::string& more = "") {
  const std::string fit = "{\\pict\\pngblip\\picw2\\pich2\\picwgoal1440\\pichgoal2880\\zoomtofitpage " + TinyPng + "}";
  const std::string line =
      "{\\pict{\\*\\picprop{\\sp{\\sn fHorizRule}{\\sv 1}}}\\pngblip\\picw2\\pich2\\picwgoal1440\\pichgoal30 " + TinyPng + "}";
  const std::string cover = "{\\pict\\pngblip\\picw2\\pich2\\picwgoal4320\\pichgoal4320 " + TinyPng + "}";
  return PlainRtf(cover + "\\par Before the picture " + fit + " after the picture.\\par First part\\page Second part\\par Above " +
                  line + " below.\\par" + more);
}

TEST_F(EpubPackageTest, PicturesScaledToThePageLinesAndPageBreaksGetParagraphsOfTheirOwn) {
  const std::string epub = Book(LoadRtf(PagePicturesRtf()), "page pictures");
  std::vector<std::string> pages;
  for (int32_t n = 1; !Member(epub, "Ops/00" + std::to_string(n) + ".html").empty(); ++n)
    pages.push_back(Member(epub, "Ops/00" + std::to_string(n) + ".html"));
  ASSERT_EQ(pages.size(), 5u) << AllPages(epub);
  // The cover alone at the start is scaled to its page, with the cover's style sheet.
  EXPECT_NE(pages[0].find("href=\"cover.css\""), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("<img src=\"images/cover.jpg\" alt=\"cover\" style=\"width:100%;max-height:100%\"/>"), std::string::npos)
      << pages[0];
  EXPECT_NE(pages[1].find(">Before the picture </p>"), std::string::npos) << pages[1];
  EXPECT_EQ(pages[1].find("<img"), std::string::npos) << pages[1];
  // A picture page: the picture alone, centred without spacing, as tall as the page allows.
  EXPECT_NE(pages[2].find("href=\"style.css\""), std::string::npos) << pages[2];
  const std::regex picture("<p class=\"(p\\d+)\"><a id=\"ncx\\d+\"></a><img src=\"images/img1.png\" alt=\"\" "
                           "style=\"height:100%;max-width:100%\"/></p>");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(pages[2], match, picture)) << pages[2];
  const std::string css = Member(epub, "Ops/style.css");
  const size_t rule = css.find("." + match[1].str() + "{");
  ASSERT_NE(rule, std::string::npos) << css;
  const std::string ruleText = css.substr(rule, css.find('}', rule) - rule);
  EXPECT_NE(ruleText.find("text-align:center"), std::string::npos) << ruleText;
  EXPECT_EQ(pages[2].find("after the picture"), std::string::npos) << pages[2];
  EXPECT_NE(pages[3].find("></a>&#160;after the picture.</p>"), std::string::npos) << pages[3];
  EXPECT_NE(pages[3].find("First part</p>"), std::string::npos) << pages[3];
  // The break starts a page file; the line stands between its two parts of text.
  const size_t second = pages[4].find("Second part</p>");
  const size_t above = pages[4].find(">Above </p>");
  const size_t hr = pages[4].find("<hr class=");
  const size_t below = pages[4].find(">&#160;below.</p>");
  EXPECT_TRUE(second != std::string::npos && second < above && above < hr && hr < below && below != std::string::npos)
      << pages[4];
  const std::string opf = Member(epub, "Ops/content.opf");
  EXPECT_NE(opf.find("<reference type=\"cover\" title=\"Cover\" href=\"001.html\"/>"), std::string::npos) << opf;
  EXPECT_NE(opf.find("<itemref idref=\"id003\"/>"), std::string::npos) << opf;
}

// What the user did stays as it was, and nothing of the book's changes is left.
TEST_F(EpubPackageTest, ExportLeavesTheDocumentItsUndoListAndModifiedFlagAsTheyWere) {
  for (const bool modified : {false, true}) {
    TDoc& doc = LoadRtf(PagePicturesRtf("{\\field{\\*\\fldinst TOC \\\\o \"1-2\" \\\\h}{\\fldrslt Contents}}\\par"));
    const auto typed = [&doc](const char* text) {
      auto operation = std::make_unique<TOperation>(doc, 0);
      doc.BeginOperation(operation.get());
      TMemory bytes;
      bytes.AppendString(text);
      InsertText(doc, bytes, TDocPos{1, 0, 0, 0}, 0);
      doc.EndOperation();
      doc.CommitOperation(std::move(operation));
    };
    typed("Kept ");
    typed("Also kept ");
    doc.SetModified(modified);
    const TDocPos caret{3, 2, 0, 0};
    doc.Caret() = caret;
    doc.FieldIndex().Refresh();
    const size_t fields = doc.FieldIndex().FieldList().size();
    const std::vector<std::string> contents = Contents(doc);
    const TDocObject* cover = GetCoverCandidates(doc).at(0).Object;
    ASSERT_EQ(cover->FormatParams().ZoomToFitPage, 0);

    const std::string epub = Book(doc, modified ? "modified" : "saved");
    // The changes were made for the book: the cover filled its page, and the table of contents
    // had a bookmark for the guide.
    EXPECT_NE(Member(epub, "Ops/001.html").find("style=\"width:100%;max-height:100%\""), std::string::npos);
    EXPECT_NE(Member(epub, "Ops/content.opf").find("<reference type=\"toc\""), std::string::npos);

    EXPECT_EQ(doc.Modified(), modified);
    EXPECT_EQ(cover->FormatParams().ZoomToFitPage, 0);
    doc.FieldIndex().Refresh();
    EXPECT_EQ(doc.FieldIndex().FieldList().size(), fields);
    EXPECT_TRUE(SamePos(doc.Caret(), caret)) << doc.Caret().Par << " " << doc.Caret().Offset;
    EXPECT_EQ(doc.UndoList().Count(), 2);
    EXPECT_EQ(doc.UndoIndex(), 1);
    EXPECT_TRUE(Contents(doc) == contents);
  }
}

TEST_F(EpubPackageTest, PagesBreakAtNewPageSectionsAndATrailingHeadingHeadsTheNotes) {
  const std::string epub = Book(LoadFixture("mixed.rtf"), "mixed");
  const std::string first = Member(epub, "Ops/001.html");
  const std::string second = Member(epub, "Ops/002.html");
  const std::string notes = Member(epub, "Ops/notes.html");
  const std::string third = Member(epub, "Ops/003.html");
  EXPECT_NE(first.find("Before the break"), std::string::npos) << first;
  // The page break and the new-page section each start a page file; the heading alone behind
  // them heads the notes.
  EXPECT_EQ(first.find("after the break"), std::string::npos) << first;
  EXPECT_NE(second.find("after the break"), std::string::npos) << second;
  EXPECT_EQ(second.find("A new section"), std::string::npos) << second;
  EXPECT_NE(third.find("A new section on a new page."), std::string::npos) << third;
  EXPECT_EQ(third.find(">Notes<"), std::string::npos) << third;
  EXPECT_TRUE(Member(epub, "Ops/004.html").empty());
  EXPECT_NE(notes.find("<title>Notes</title>"), std::string::npos) << notes;
  EXPECT_LT(notes.find(">Notes</h1>"), notes.find("The note text."));
  // The first page has no heading: it is named in the book's language.
  EXPECT_NE(Member(epub, "Ops/toc.ncx").find("<text>Titelblatt</text>"), std::string::npos);
  EXPECT_NE(first.find("<title>Titelblatt</title>"), std::string::npos) << first;
}

TEST_F(EpubPackageTest, GuideLeadsToTheTableOfContentsAndTheBeginning) {
  for (const char* name : {"headings.rtf", "mixed.rtf"}) {
    const std::string epub = Book(LoadFixture(name), name);
    const std::string opf = Member(epub, "Ops/content.opf");
    for (const char* type : {"toc", "text"}) {
      const std::string reference = std::string("<reference type=\"") + type + "\" ";
      const size_t at = opf.find(reference);
      ASSERT_NE(at, std::string::npos) << name << "\n" << opf;
      const size_t href = opf.find("href=\"", at) + 6;
      const std::string target = opf.substr(href, opf.find('"', href) - href);
      const size_t hash = target.find('#');
      ASSERT_NE(hash, std::string::npos) << target;
      // The anchor stands in the page it names, at the table or at the first chapter.
      const std::string page = Member(epub, "Ops/" + target.substr(0, hash));
      const size_t anchor = page.find("id=\"" + target.substr(hash + 1) + "\"");
      ASSERT_NE(anchor, std::string::npos) << name << " " << target << "\n" << page;
      const std::string after = page.substr(anchor, 400);
      EXPECT_NE(after.find(std::string(type) == "toc" ? "First chapter" : "First chapter</h1>"), std::string::npos)
          << name << " " << type << ": " << after;
    }
  }
}

TEST(EpubNamesTest, AuthorSortFormsAndLanguageCodes) {
  const struct {
    const char16_t* author;
    const char16_t* fileAs;
  } cases[] = {
      {u"", u""},
      {u"Plato", u"Plato"},
      {u"Mary Ann Smith", u"Smith, Mary Ann"},
      {u"Jean de La Fontaine", u"La Fontaine, Jean de"},
      {u"Martin Luther King Jr.", u"King, Martin Luther Jr."},
      {u"Smith, John", u"John, Smith"},
  };
  for (const auto& c : cases) EXPECT_TRUE(AuthorFileAs(c.author) == c.fileAs) << HtmlUtf8(c.author);
  EXPECT_EQ(EbookLanguageCode(1033), "en");
  EXPECT_EQ(EbookLanguageCode(1031), "de");
  EXPECT_EQ(EbookLanguageCode(1050), "hr");
  EXPECT_EQ(EbookLanguageCode(0), "en");
}

}  // namespace
}  // namespace tessarin::test
