// The DOCX writer on documents read from small packages: the package's parts, content types and
// relationships, the run and paragraph properties, fields, bookmarks, notes, pictures, tables
// and sections it writes.
#include "document/formats/docx/DocxWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/formats/docx/DocxWriterTestSupport.h"
#include "document/formats/docx/TDocxWriter.h"
#include "document/formats/zip/TZipWriter.h"
#include "document/model/ContentTags.h"
#include "document/model/PictureFixtures.h"
#include "document/model/TField.h"
#include "document/model/TSection.h"
#include "foundation/TStyleList.h"
#include "support/CommaProcessLocale.h"
#include "support/ParBuilder.h"

namespace tessarin::test {
namespace {

// Wraps content in a root element of the w prefix and declares the w and r namespaces on it, so a
// part may use r:id as well as w names. The root is given without its prefix, "styles" for
// w:styles. The content goes in as it stands, so it must already be well-formed and escaped.
std::string WordPart(const std::string& root, const std::string& content) {
  return "<?xml version=\"1.0\"?><w:" + root + std::string(WordNamespaces) + ">" + content + "</w:" + root + ">";
}

// The text without its run properties, for checking the order of runs and field characters.
std::string WithoutRunProps(std::string text) {
  // The erased stretch runs from the opening tag to the end of the closing one, whose length is
  // the 8. The next search starts at the same place, because what followed the erased text has
  // moved there. It relies on a closing tag after each opening one.
  for (size_t at = text.find("<w:rPr>"); at != std::string::npos; at = text.find("<w:rPr>", at))
    text.erase(at, text.find("</w:rPr>", at) + 8 - at);
  // Only the run properties go; the runs stay apart, so a test can still see where one run ends
  // and the next begins.
  return text;
}

// The element written as text, without a declaration.
std::string Xml(const TXML& element) { return WriteXml(element, "", {}); }

// Every element of that name below the root, depth first.
void Collect(const TXML& element, std::string_view name, std::vector<const TXML*>& found) {
  // A match is recorded before its own children are searched, so the result stands in document
  // order and holds nested matches too. The element the search starts from is not tested itself.
  for (const auto& child : element.Children) {
    // The pointer is borrowed: the tree keeps its nodes, and has to outlive the list.
    if (child->Name == name) found.push_back(child.get());
    Collect(*child, name, found);
  }
}

// The pointers lead into root, so callers keep the tree in a variable of their own for as long as
// they use the result.
std::vector<const TXML*> All(const TXML& root, std::string_view name) {
  std::vector<const TXML*> found;
  Collect(root, name, found);
  return found;
}

// The usual path is a body or a set of parts packed by DocxPackage, read into Doc through the load
// routine, and written again with WriteDocxToMemory. Doc stays alive after a rewrite, so a test
// can change the model and write it once more, or compare it with what is read back.
class DocxWriterTest : public TPictureTest {
protected:
  void SetUp() override {
    TPictureTest::SetUp();
    // The managers and the DOCX reader have to be in place before a test loads anything. Passing
    // Boxes keeps the text of a failed load, which the assertions then print.
    BeginDocxLoading(FFonts, &Boxes);
  }
  void TearDown() override {
    // The document goes first: EndDocxLoading frees the style, tab and font managers, and as a
    // member Doc would otherwise live on until the fixture itself is destroyed, after they are
    // gone.
    Doc.reset();
    // This also takes back the pointer to Boxes and the DOCX reader's registration, so nothing of
    // this test reaches the next one.
    EndDocxLoading();
    TPictureTest::TearDown();
  }

  // Replaces the document of an earlier call. Doc is set even when the load fails, so it is the
  // result that tells whether its content can be used.
  bool Load(const TDocxParts& parts) {
    Doc = std::make_unique<TDoc>(true);
    return LoadDocxInto(*Doc, DocxPackage(parts));
  }
  // The body read, written again, and the package written.
  std::string Rewrite(const std::string& body) {
    // An EXPECT and not an ASSERT, because the ASSERT macros return without a value and so do not
    // compile in a function that returns a string. After a failed load the writing still goes on.
    EXPECT_TRUE(Load({body, "", {}, {}})) << Boxes.Last;
    return WriteDocxToMemory(*Doc);
  }
  // Unpacks the package on each call, so tests that look at the text more than once keep it in a
  // variable.
  std::string DocumentXml(const std::string& package) { return PackageMember(package, "word/document.xml"); }

  // Handed to CreateFontManager in SetUp, and kept as a member so that it outlives the font
  // manager, which TearDown frees.
  TFixtureFontSystem FFonts;
  // Its Last member is what a failed load reports in the assertion messages.
  TDocxBoxes Boxes;
  std::unique_ptr<TDoc> Doc;
};

// --- the package ---

TEST_F(DocxWriterTest, APlainDocumentHasTheBasicPartsTypesAndRelationships) {
  // A single run of text, with no list, note or picture, so the package should hold just the parts
  // that any document gets.
  const std::string package = Rewrite("<w:p><w:r><w:t>Hello</w:t></w:r></w:p>");
  ASSERT_FALSE(package.empty());
  const TUnpackedZip zip(package);
  for (const char* name : {"[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/_rels/document.xml.rels",
                           "docProps/core.xml", "docProps/app.xml", "word/settings.xml", "word/styles.xml"})
    EXPECT_TRUE(zip.Has(name)) << name;
  // Parts that depend on content stay out when nothing in the document calls for them.
  EXPECT_FALSE(zip.Has("word/numbering.xml"));
  EXPECT_FALSE(zip.Has("word/footnotes.xml"));

  const std::string types = PackageMember(package, "[Content_Types].xml");
  // The defaults go by file extension; a part whose type is more than plain XML needs an override
  // by its full name, as checked below.
  EXPECT_NE(types.find("<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"),
            std::string::npos);
  EXPECT_NE(types.find("<Default Extension=\"xml\" ContentType=\"application/xml\"/>"), std::string::npos);
  for (const char* override_ :
       {"<Override PartName=\"/word/document.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>",
        "<Override PartName=\"/word/settings.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>",
        "<Override PartName=\"/word/styles.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>",
        "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/"
        "vnd.openxmlformats-package.core-properties+xml\"/>"})
    EXPECT_NE(types.find(override_), std::string::npos) << override_;

  // The package's own relationships count from rId1, whereas those of the document part count from
  // rId0.
  const std::string packageRels = PackageMember(package, "_rels/.rels");
  EXPECT_NE(packageRels.find("Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                             "officeDocument\" Target=\"word/document.xml\""),
            std::string::npos);
  EXPECT_NE(packageRels.find("Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
                             "core-properties\" Target=\"docProps/core.xml\""),
            std::string::npos);
  // Only the presence of a third relationship is checked here, not its type or target.
  EXPECT_NE(packageRels.find("Id=\"rId3\""), std::string::npos);
  // The document part's first relationship, the settings, is rId0.
  EXPECT_NE(PackageMember(package, "word/_rels/document.xml.rels").find("Id=\"rId0\" Type=\"http://schemas.openxmlformats.org/"
                                                                        "officeDocument/2006/relationships/settings\" Target=\"settings.xml\""),
            std::string::npos);
  // The declaration is followed by a single carriage return and no line feed, and the ve prefix is
  // the first one declared. Since this is a starts_with, a change to either breaks the test.
  EXPECT_TRUE(PackageMember(package, "word/document.xml").starts_with(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r<w:document xmlns:ve="));
  const std::string app = PackageMember(package, "docProps/app.xml");
  EXPECT_NE(app.find("<Application>Tessarin Word Processor</Application>"), std::string::npos);
  // The version stands in an XML comment, so a program that reads the properties as elements does
  // not come across it.
  EXPECT_NE(app.find("<!-- tsn:appVersion=2.4.7.1 -->"), std::string::npos);
}

// Uses the writer's own methods without producing a package, which shows how identifiers are given
// out one call at a time.
TEST_F(DocxWriterTest, RelationshipsToTheSameTargetAreSharedButExternalOnesNever) {
  ASSERT_TRUE(Load({"<w:p/>", "", {}, {}}));
  TDocxWriteSettings settings;
  TDocxWriter writer(*Doc, settings);
  TDocxOutPart& part = writer.NewPart("word/document.xml", "w:document", true);
  // The first part is still used after this call, so the reference that NewPart returned must stay
  // valid when another part is added.
  TDocxOutPart& rels = writer.NewPart("x", "", false);
  (void)rels;
  const std::string header = std::string(DocxRel::Office) + "header";
  // Identifiers count from 0 within the part. Asking again for header1.xml returns rId0 and uses
  // up no number, which is why header2.xml gets rId1.
  const std::string first = writer.AddRelationship(part, header, "header1.xml", false);
  EXPECT_EQ(first, "rId0");
  EXPECT_EQ(writer.AddRelationship(part, header, "header1.xml", false), first);
  EXPECT_EQ(writer.AddRelationship(part, header, "header2.xml", false), "rId1");
  const std::string link = std::string(DocxRel::Office) + "hyperlink";
  // An external target is entered anew on each call: the same address gives rId2 and then rId3,
  // although type and target agree.
  EXPECT_EQ(writer.AddRelationship(part, link, "https://example.org/", true), "rId2");
  EXPECT_EQ(writer.AddRelationship(part, link, "https://example.org/", true), "rId3");
  ASSERT_NE(part.Relationships, nullptr);
  // Five calls leave four elements, as the repeated header1.xml added none.
  EXPECT_EQ(part.Relationships->Children.size(), 4u);
  // Index 2 is the first hyperlink, after the two headers. TargetMode tells a reader that the
  // target is an address and not a part of the package.
  EXPECT_EQ(part.Relationships->Children[2]->Attr("TargetMode"), u"External");
}

TEST_F(DocxWriterTest, NotesPartsAreWrittenForNotesOrASeparatorWithoutItsLine) {
  const std::string plain = Rewrite("<w:p><w:r><w:t>x</w:t></w:r></w:p>");
  // Bit 0 is the line of the footnote separator and bit 1 that of the endnote separator. A
  // document that says nothing about them has both set, and then needs no notes parts.
  EXPECT_EQ(Doc->NoteSeparators() & 3, 3);
  EXPECT_FALSE(TUnpackedZip(plain).Has("word/footnotes.xml"));
  // Clears bit 0 alone, so 3 becomes 2. The cast is there because the complement makes the
  // expression an int.
  Doc->SetNoteSeparators(uint8_t(Doc->NoteSeparators() & ~1));
  // Writes the changed model directly; going through Rewrite would load a new document and lose
  // the change.
  const std::string package = WriteDocxToMemory(*Doc);
  const std::string footnotes = PackageMember(package, "word/footnotes.xml");
  const std::string endnotes = PackageMember(package, "word/endnotes.xml");
  // Both parts have to be there, although the document has no notes and only the footnote setting
  // differs.
  ASSERT_FALSE(footnotes.empty());
  ASSERT_FALSE(endnotes.empty());
  // The footnote separator has no line; the endnote separator keeps its line.
  EXPECT_EQ(footnotes.find("<w:separator/>"), std::string::npos);
  // The continuation separator keeps identifier 1 even when the separator before it has lost its
  // line.
  EXPECT_NE(footnotes.find("w:type=\"continuationSeparator\" w:id=\"1\""), std::string::npos);
  // The same element that is absent from the footnotes is expected here, which shows that the two
  // bits are written independently.
  EXPECT_NE(endnotes.find("<w:separator/>"), std::string::npos);
  EXPECT_NE(footnotes.find("<w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/>"), std::string::npos);
  // Read back, the setting holds.
  TDoc again(true);
  // Reading back closes the circle: the footnote separator without a line must turn into a cleared
  // bit 0 again, leaving 2.
  ASSERT_TRUE(LoadDocxInto(again, package));
  EXPECT_EQ(again.NoteSeparators() & 3, 2);
}

TEST_F(DocxWriterTest, CorePropertiesLeaveOutWhatIsEmptyOrRepeated) {
  ASSERT_TRUE(Load({"<w:p/>", "", {}, {}}));
  TDocProps& props = Doc->Props();
  // With both names alike, the last author adds nothing and is left out; further down, a different
  // name brings it back.
  props.Author = props.LastAuthor = u"Ann";
  props.Title = u"T & <Q>";
  // A time of 0 means none is known, and no element is written for it. Otherwise the package would
  // claim a date at the very start of the day count.
  props.Created = props.Modified = 0;
  TDocxWriteSettings settings;
  // The package writer is called directly here, so the range must be set by hand: paragraph 0 from
  // its first character to its length, which is the whole document.
  MakeDocRange(0, 0, 0, Doc->Par(0).Length(), settings.Range);
  TStringZipSink sink;
  WriteDocxPackage(*Doc, settings, sink);
  const std::string core = PackageMember(sink.Bytes, "docProps/core.xml");
  EXPECT_NE(core.find("<dc:creator>Ann</dc:creator>"), std::string::npos);
  EXPECT_EQ(core.find("lastModifiedBy"), std::string::npos);
  EXPECT_EQ(core.find("dcterms:created"), std::string::npos);
  // The ampersand and both angle brackets of the title have to come out escaped, or the part would
  // not be well-formed XML.
  EXPECT_NE(core.find("<dc:title>T &amp; &lt;Q&gt;</dc:title>"), std::string::npos);

  props.LastAuthor = u"Bob";
  props.Created = 45000.5;  // 15 March 2023, noon
  // The whole part counts days and the fraction is the time of day: one day after 45000 is 16
  // March, and .25 of a day is 06:00.
  props.Modified = 45001.25;
  // A second sink keeps the bytes of the two packages apart, while the settings and their range
  // serve for both.
  TStringZipSink again;
  WriteDocxPackage(*Doc, settings, again);
  const std::string dated = PackageMember(again.Bytes, "docProps/core.xml");
  EXPECT_NE(dated.find("<cp:lastModifiedBy>Bob</cp:lastModifiedBy>"), std::string::npos);
  EXPECT_NE(dated.find("<dcterms:created xsi:type=\"dcterms:W3CDTF\">2023-03-15T12:00:00Z</dcterms:created>"),
            std::string::npos);
  EXPECT_NE(dated.find("<dcterms:modified xsi:type=\"dcterms:W3CDTF\">2023-03-16T06:00:00Z</dcterms:modified>"),
            std::string::npos);
}

// --- run and paragraph properties ---

TEST_F(DocxWriterTest, RunPropertiesAreWrittenAsTheirElements) {
  // The empty paragraph only provides a document for the writer to work on; the formats under test
  // are built by hand below.
  ASSERT_TRUE(Load({"<w:p/>", "", {}, {}}));
  TDocxWriteSettings settings;
  TDocxWriter writer(*Doc, settings);
  // Colours are held with red in the lowest byte, so 0x00FFFF is full red and green, which is
  // yellow. In the file the order is turned round: 0x0080FF becomes FF8000.
  const int32_t yellow = 0x00FFFF;
  // Each case sets one value. A highlight colour with a name of its own becomes w:highlight, and
  // another one shading with that fill. Switching a toggle off is written out as val 0, since
  // leaving the element out would mean inheriting. The vertical offset is doubled, 3 giving 6,
  // because w:position counts half-points. Language 1024 is written as noProof instead of a
  // language name.
  const struct {
    // The place in the character format that the case fills in.
    int32_t Value;
    int32_t Set;
    // The complete element, compared as text, so the order of its attributes counts as well.
    const char* Expected;
  } cases[] = {
      {CharValue::Bold, 0, "<w:rPr><w:b w:val=\"0\"/></w:rPr>"},
      {CharValue::Italic, 1, "<w:rPr><w:i/></w:rPr>"},
      {CharValue::Size, 24, "<w:rPr><w:sz w:val=\"24\"/></w:rPr>"},
      {CharValue::Highlight, yellow, "<w:rPr><w:highlight w:val=\"yellow\"/></w:rPr>"},
      {CharValue::Highlight, 0x0080FF, "<w:rPr><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FF8000\"/></w:rPr>"},
      {CharValue::Highlight, AutoColor, "<w:rPr><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"auto\"/></w:rPr>"},
      {CharValue::FontColor, 0x0000FF, "<w:rPr><w:color w:val=\"FF0000\"/></w:rPr>"},
      {CharValue::Language, 1024, "<w:rPr><w:noProof w:val=\"1\"/></w:rPr>"},
      {CharValue::Language, 1033, "<w:rPr><w:lang w:val=\"en-US\"/></w:rPr>"},
      {CharValue::Script, 1, "<w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr>"},
      {CharValue::VerticalOffset, 3, "<w:rPr><w:position w:val=\"6\"/></w:rPr>"},
      {CharValue::Underline, 1, "<w:rPr><w:u w:val=\"single\"/></w:rPr>"},
      {CharValue::UnderlineColor, 0x00FF00, "<w:rPr><w:u w:color=\"00FF00\"/></w:rPr>"},
  };
  for (const auto& c : cases) {
    // Starting from a format with nothing defined leaves the one value set below as the only thing
    // to write, so any further element in the result is an error.
    TCharFormat format = UndefCharFormat();
    format[c.Value] = c.Set;
    TXML parent("p");
    writer.WriteRunProps(format, parent);
    // Exactly one w:rPr must have been added, and the test stops here if not, because the next
    // line reads the first child.
    ASSERT_EQ(parent.Children.size(), 1u) << c.Expected;
    EXPECT_EQ(Xml(*parent.Children[0]), c.Expected);
  }
  TXML none("p");
  // With nothing defined there is no w:rPr at all, rather than an empty one.
  writer.WriteRunProps(UndefCharFormat(), none);
  EXPECT_TRUE(none.Children.empty());
}

TEST_F(DocxWriterTest, ParagraphPropertiesAreWrittenAsTheirElements) {
  ASSERT_TRUE(Load({"<w:p/>", "", {}, {}}));
  TDocxWriteSettings settings;
  TDocxWriter writer(*Doc, settings);
  // The sign often picks the form. A first indent of -360 is written as hanging 360, and 200 as
  // firstLine 200. A space before of -20 becomes automatic spacing with 280 as its plain number.
  // Line spacing of -300 is exactly 300, and +300 at least 300, while with the multiple set 360 is
  // written with the rule auto, one and a half lines of 240.
  const struct {
    // A list of pairs, because some values only make sense together: the line spacing needs its
    // multiple flag before a rule can be chosen.
    std::vector<std::pair<int32_t, int32_t>> Values;
    const char* Expected;
  } cases[] = {
      {{{ParValue::FirstIndent, -360}, {ParValue::LeftIndent, 720}}, "<w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr>"},
      {{{ParValue::FirstIndent, 200}}, "<w:pPr><w:ind w:firstLine=\"200\"/></w:pPr>"},
      {{{ParValue::SpaceBefore, -20}}, "<w:pPr><w:spacing w:before=\"280\" w:beforeAutospacing=\"1\"/></w:pPr>"},
      {{{ParValue::SpaceAfter, 120}}, "<w:pPr><w:spacing w:after=\"120\" w:afterAutospacing=\"0\"/></w:pPr>"},
      {{{ParValue::LineSpacing, -300}, {ParValue::LineSpacingMultiple, 0}},
       "<w:pPr><w:spacing w:line=\"300\" w:lineRule=\"exact\"/></w:pPr>"},
      {{{ParValue::LineSpacing, 300}, {ParValue::LineSpacingMultiple, 0}},
       "<w:pPr><w:spacing w:line=\"300\" w:lineRule=\"atLeast\"/></w:pPr>"},
      {{{ParValue::LineSpacing, 360}, {ParValue::LineSpacingMultiple, 1}},
       "<w:pPr><w:spacing w:line=\"360\" w:lineRule=\"auto\"/></w:pPr>"},
      {{{ParValue::Alignment, 3}}, "<w:pPr><w:jc w:val=\"both\"/></w:pPr>"},
      {{{ParValue::KeepWithNext, 1}, {ParValue::PageBreakBefore, 0}},
       "<w:pPr><w:keepNext/><w:pageBreakBefore w:val=\"0\"/></w:pPr>"},
      {{{ParValue::OutlineLevel, 2}}, "<w:pPr><w:outlineLvl w:val=\"2\"/></w:pPr>"},
      {{{ParValue::Style, 0}}, ""},
  };
  for (const auto& c : cases) {
    // Values that a case does not name stay undefined and must not show up in the result.
    TParFormat format = UndefParFormat();
    for (const auto& [value, set] : c.Values) format[value] = set;
    TXML parent("p");
    writer.WriteParProps(format, parent, -1, -1);
    // The empty expectation stands for no w:pPr at all, which is what a format naming only style 0
    // gives. Testing for children first keeps that case from reading a first child that is not
    // there.
    EXPECT_EQ(parent.Children.empty() ? std::string() : Xml(*parent.Children[0]), c.Expected);
  }
}

TEST_F(DocxWriterTest, TabStopsOfAStyleAndAParagraphAreWrittenAgainstWhatTheyInherit) {
  TDocxParts parts;
  // DocxPackage puts the common office prefix in front of a type that does not begin with
  // "application/", so the short suffix is enough.
  parts.Overrides["word/styles.xml"] = "wordprocessingml.styles+xml";
  parts.Parts["word/styles.xml"] = WordPart(
      "styles", "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
                "<w:style w:type=\"paragraph\" w:styleId=\"Tabbed\"><w:name w:val=\"Tabbed\"/><w:pPr><w:tabs>"
                "<w:tab w:val=\"left\" w:pos=\"1000\"/><w:tab w:val=\"right\" w:leader=\"dot\" w:pos=\"5000\"/>"
                "</w:tabs></w:pPr></w:style>");
  // The style has stops at 1000 and 5000. Clearing the first and adding one at 3000 leaves the
  // paragraph with 3000 and 5000, and the writer has to work out the difference from the style
  // again.
  parts.Body = "<w:p><w:pPr><w:pStyle w:val=\"Tabbed\"/><w:tabs><w:tab w:val=\"clear\" w:pos=\"1000\"/>"
               "<w:tab w:val=\"center\" w:leader=\"hyphen\" w:pos=\"3000\"/></w:tabs></w:pPr><w:r><w:t>x</w:t></w:r></w:p>";
  ASSERT_TRUE(Load(parts));
  const std::string package = WriteDocxToMemory(*Doc);
  const std::string document = DocumentXml(package);
  // The paragraph clears the style's stop at 1000, keeps the inherited one at 5000 unwritten,
  // and adds its own.
  EXPECT_NE(document.find("<w:tabs><w:tab w:val=\"clear\" w:pos=\"1000\"/><w:tab w:val=\"center\" w:leader=\"hyphen\" "
                          "w:pos=\"3000\"/></w:tabs>"),
            std::string::npos)
      << document;
  // The stop at 5000 has to be found here, with its leader, because the paragraph leaves it to the
  // style.
  const std::string styles = PackageMember(package, "word/styles.xml");
  EXPECT_NE(styles.find("<w:tab w:val=\"right\" w:leader=\"dot\" w:pos=\"5000\"/>"), std::string::npos);
}

TEST_F(DocxWriterTest, StyleIdentifiersGoFromTheLastStyleAndBuiltInNamesAreLowerCase) {
  TDocxParts parts;
  parts.Overrides["word/styles.xml"] = "wordprocessingml.styles+xml";
  // "My Style!" and "MyStyle" differ only in a space and an exclamation mark, which makes them
  // rivals for one identifier. The identifiers A, B and H1 of this source are not kept by the
  // writer.
  parts.Parts["word/styles.xml"] = WordPart(
      "styles", "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
                "<w:style w:type=\"paragraph\" w:styleId=\"A\"><w:name w:val=\"My Style!\"/></w:style>"
                "<w:style w:type=\"paragraph\" w:styleId=\"B\"><w:name w:val=\"MyStyle\"/></w:style>"
                "<w:style w:type=\"paragraph\" w:styleId=\"H1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/>"
                "<w:rPr><w:b/></w:rPr></w:style>");
  parts.Body = "<w:p><w:pPr><w:pStyle w:val=\"H1\"/></w:pPr><w:r><w:t>Title</w:t></w:r></w:p>";
  ASSERT_TRUE(Load(parts));
  const std::string package = WriteDocxToMemory(*Doc);
  // Kept in a variable, because the loop below uses pointers into this tree.
  const std::unique_ptr<TXML> styles = PackageTree(package, "word/styles.xml");
  std::vector<std::string> written;
  for (const TXML* style : All(*styles, "w:style"))
    written.push_back(WideToUtf8(style->Attr("w:styleId")) + "=" + WideToUtf8(style->FindWChild("name").Attr("w:val")));
  // At least four, not exactly: the checks concern the source's own styles, which come first and
  // in their old order, and whatever follows them is left open.
  ASSERT_GE(written.size(), 4u);
  EXPECT_EQ(written[0], "Normal=Normal");
  // Identifiers are given out from the last style back. MyStyle is therefore served before this
  // one and gets the plain form, and the earlier style has to make do with the numbered Style0.
  EXPECT_EQ(written[1], "Style0=My Style!");
  EXPECT_EQ(written[2], "MyStyle=MyStyle");
  // The identifier loses the space and gains a capital, while the name itself keeps the lower case
  // of built-in names.
  EXPECT_EQ(written[3], "Heading1=heading 1");
  // The paragraph must point to the new identifier; with the old H1 it would refer to a style the
  // package does not have.
  EXPECT_NE(DocumentXml(package).find("<w:pStyle w:val=\"Heading1\"/>"), std::string::npos);
  // The heading's bold comes from its style: the run does not repeat it.
  const std::string document = DocumentXml(package);
  // Everything in front of the title's text is searched, so the run's properties are covered along
  // with the paragraph's.
  const size_t title = document.find("<w:t>Title</w:t>");
  ASSERT_NE(title, std::string::npos);
  EXPECT_EQ(document.substr(0, title).find("<w:b/>"), std::string::npos) << document;
}

TEST_F(DocxWriterTest, ListsWriteTheirLevelsAndADocumentWithoutListsHasNoNumberingPart) {
  TDocxParts parts;
  parts.Overrides["word/numbering.xml"] = "wordprocessingml.numbering+xml";
  // The identifiers 7 and 4 are chosen so that they cannot be mistaken for the writer's own
  // numbering, which gives 1 to both the definition and the list.
  parts.Parts["word/numbering.xml"] = WordPart(
      "numbering", "<w:abstractNum w:abstractNumId=\"7\"><w:multiLevelType w:val=\"singleLevel\"/><w:lvl w:ilvl=\"0\">"
                   "<w:start w:val=\"3\"/><w:numFmt w:val=\"lowerRoman\"/><w:lvlText w:val=\"%1.\"/>"
                   "<w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl></w:abstractNum>"
                   "<w:num w:numId=\"4\"><w:abstractNumId w:val=\"7\"/></w:num>");
  parts.Body = "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"4\"/></w:numPr></w:pPr><w:r><w:t>one</w:t></w:r></w:p>";
  ASSERT_TRUE(Load(parts));
  const std::string package = WriteDocxToMemory(*Doc);
  const std::string numbering = PackageMember(package, "word/numbering.xml");
  // The definition is renumbered from 7 to 1.
  EXPECT_NE(numbering.find("<w:abstractNum w:abstractNumId=\"1\"><w:multiLevelType w:val=\"singleLevel\"/>"),
            std::string::npos)
      << numbering;
  // The start of 3 and the number format differ from the usual 1 and decimal, so the test fails if
  // the writer puts in defaults.
  EXPECT_NE(numbering.find("<w:start w:val=\"3\"/><w:numFmt w:val=\"lowerRoman\"/>"), std::string::npos);
  EXPECT_NE(numbering.find("<w:lvlText w:val=\"%1.\"/>"), std::string::npos);
  EXPECT_NE(numbering.find("<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>"), std::string::npos);
  // The paragraph's reference has to follow the renumbering from 4 to 1, or it would point to no
  // list.
  EXPECT_NE(DocumentXml(package).find("<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>"), std::string::npos);

  // Rewrite loads another document into Doc, so nothing of the list above is left when this
  // package is written.
  EXPECT_FALSE(TUnpackedZip(Rewrite("<w:p><w:r><w:t>no list</w:t></w:r></w:p>")).Has("word/numbering.xml"));
}

// Of two paragraph styles that name one list level, the later in the style list is the level's
// linked style.
TEST_F(DocxWriterTest, TheLastStyleNamingALevelIsItsLinkedStyle) {
  TDocxParts parts;
  parts.Overrides["word/numbering.xml"] = "wordprocessingml.numbering+xml";
  parts.Parts["word/numbering.xml"] = WordPart(
      "numbering", "<w:abstractNum w:abstractNumId=\"7\"><w:multiLevelType w:val=\"singleLevel\"/><w:lvl w:ilvl=\"0\">"
                   "<w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum>"
                   "<w:num w:numId=\"4\"><w:abstractNumId w:val=\"7\"/></w:num>");
  // Both styles get the very same block, so only their order in the style list can decide between
  // them.
  const std::string numbered = "<w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"4\"/></w:numPr></w:pPr>";
  parts.Overrides["word/styles.xml"] = "wordprocessingml.styles+xml";
  parts.Parts["word/styles.xml"] = WordPart(
      "styles", "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
                "<w:style w:type=\"paragraph\" w:styleId=\"Early\"><w:name w:val=\"Early\"/>" + numbered + "</w:style>"
                "<w:style w:type=\"paragraph\" w:styleId=\"Late\"><w:name w:val=\"Late\"/>" + numbered + "</w:style>");
  parts.Body = "<w:p><w:pPr><w:pStyle w:val=\"Late\"/></w:pPr><w:r><w:t>one</w:t></w:r></w:p>";
  ASSERT_TRUE(Load(parts));
  const std::string numbering = PackageMember(WriteDocxToMemory(*Doc), "word/numbering.xml");
  // The link is looked for in the numbering part, where the level names its style.
  EXPECT_NE(numbering.find("<w:pStyle w:val=\"Late\"/>"), std::string::npos) << numbering;
  // A level has room for one linked style, so the earlier one must be gone and not merely come
  // second.
  EXPECT_EQ(numbering.find("<w:pStyle w:val=\"Early\"/>"), std::string::npos) << numbering;
}

TEST_F(DocxWriterTest, AListParagraphKeepsAValueThatDiffersFromItsListLevel) {
  TDocxParts parts;
  parts.Overrides["word/numbering.xml"] = "wordprocessingml.numbering+xml";
  parts.Parts["word/numbering.xml"] = WordPart(
      "numbering", "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/>"
                   "<w:lvlText w:val=\"%1.\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl></w:abstractNum>"
                   "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>");
  // The paragraph's first line does not hang, as the style says but the level does not.
  parts.Body = "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr><w:ind w:firstLine=\"0\"/></w:pPr>"
               "<w:r><w:t>flat</w:t></w:r></w:p><w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>"
               "</w:pPr><w:r><w:t>hanging</w:t></w:r></w:p>";
  ASSERT_TRUE(Load(parts));
  // Checks what the reader made of the source, so that a failure further down can be put down to
  // writing and reading back. The first paragraph has its own 0, the second takes -360 from its
  // level.
  ASSERT_EQ(Doc->Par(0).Format()[ParValue::FirstIndent], 0);
  ASSERT_EQ(Doc->Par(1).Format()[ParValue::FirstIndent], -360);
  // A document of its own, so the one in Doc remains as it was.
  TDoc again(true);
  ASSERT_TRUE(LoadDocxInto(again, WriteDocxToMemory(*Doc)));
  // The 0 has to be written although it looks like a default: left out, the paragraph would take
  // on the level's -360 when read back.
  EXPECT_EQ(again.Par(0).Format()[ParValue::FirstIndent], 0);
  EXPECT_EQ(again.Par(1).Format()[ParValue::FirstIndent], -360);
  EXPECT_EQ(again.Par(1).Format()[ParValue::LeftIndent], 720);
}

// --- the body ---

TEST_F(DocxWriterTest, RunsSplitAtFormatChangesAndFieldsButARunLikeItsStyleHasNoProperties) {
  // The source has a change to bold, a complete PAGE field and text after it, so both reasons for
  // ending a run occur in one paragraph.
  const std::string written = DocumentXml(Rewrite(
      "<w:p><w:r><w:t xml:space=\"preserve\">Plain </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>bold</w:t></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>1</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
      "<w:r><w:t>after</w:t></w:r></w:p>"));
  // Checked with the run properties still in place, as the point is that the first run has none
  // and the second only its bold.
  EXPECT_NE(written.find("<w:r><w:t xml:space=\"preserve\">Plain </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>bold</w:t></w:r>"),
            std::string::npos)
      << written;
  // From here on just the order of runs matters. The field's instruction gets a blank on either
  // side, so PAGE is written as " PAGE ", with the blanks marked as preserved.
  const std::string document = WithoutRunProps(written);
  EXPECT_NE(document.find("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> PAGE "
                          "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>1</w:t></w:r>"
                          "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t>after</w:t></w:r>"),
            std::string::npos)
      << document;
}

TEST_F(DocxWriterTest, HyperlinksAreComplexFieldsAndIndexEntriesHaveNoResult) {
  // The second field has a beginning and an end but no separator, as an index entry shows no
  // result.
  const std::string document = WithoutRunProps(DocumentXml(Rewrite(
      "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>HYPERLINK \"https://example.org/\"</w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>link</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>XE \"entry\"</w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>")));
  // The link stays a field with its instruction, and its visible text stands between the separator
  // and the end.
  EXPECT_NE(document.find("HYPERLINK \"https://example.org/\" </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/>"
                          "</w:r><w:r><w:t>link</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/>"),
            std::string::npos)
      << document;
  // The search for a separator starts at the entry and runs to the end of the text. That works
  // because the entry is the last field; the link's separator lies before it.
  const size_t entry = document.find("XE \"entry\"");
  ASSERT_NE(entry, std::string::npos);
  EXPECT_EQ(document.find("separate", entry), std::string::npos);
  EXPECT_EQ(document.find("fldSimple"), std::string::npos);
}

TEST_F(DocxWriterTest, SpecialCharactersBecomeTheirElementsOrCharacters) {
  // A break without a type comes back with the type textWrapping spelled out. The dash and the
  // no-break space stay characters inside the text and do not end it, while the tab, the breaks
  // and the two hyphens are elements.
  const std::string document = DocumentXml(Rewrite(
      "<w:p><w:r><w:t>a</w:t><w:br w:type=\"page\"/><w:t>b</w:t><w:tab/><w:t>c\u2014d\u00A0e</w:t><w:br/>"
      "<w:noBreakHyphen/><w:softHyphen/></w:r></w:p>"));
  EXPECT_NE(document.find("<w:t>a</w:t><w:br w:type=\"page\"/><w:t>b</w:t><w:tab/><w:t>c\xE2\x80\x94" "d\xC2\xA0"
                          "e</w:t><w:br w:type=\"textWrapping\"/><w:noBreakHyphen/><w:softHyphen/>"),
            std::string::npos)
      << document;
}

TEST_F(DocxWriterTest, CharactersBeyondTheBasicPlaneAreFourByteUtf8AndReadBack) {
  // Both characters lie above U+FFFF, so in UTF-16 each takes two units that the writer has to
  // join into one four-byte sequence.
  const std::string package = Rewrite("<w:p><w:r><w:t>smile \xF0\x9F\x98\x80 and \xF0\x9D\x84\x9E</w:t></w:r></w:p>");
  const std::string document = DocumentXml(package);
  EXPECT_NE(document.find("smile \xF0\x9F\x98\x80 and \xF0\x9D\x84\x9E"), std::string::npos) << document;
  // No surrogate half is written on its own (CESU-8 would have ED A0..ED BF).
  EXPECT_EQ(document.find("\xED"), std::string::npos);
  TDoc again(true);
  ASSERT_TRUE(LoadDocxInto(again, package));
  // Compares descriptions of the two paragraphs, so tags and formats are covered together with the
  // text.
  EXPECT_EQ(TParBuilder().Describe(again.Par(0)), TParBuilder().Describe(Doc->Par(0)));
}

TEST_F(DocxWriterTest, AnAutomaticFootnoteGetsId2AndAReferenceRunWithTheReferenceStyle) {
  TDocxParts parts;
  parts.Overrides["word/footnotes.xml"] = "wordprocessingml.footnotes+xml";
  // The note's identifier 5 is unlike anything the writer gives out, which makes the renumbering
  // visible.
  parts.Parts["word/footnotes.xml"] =
      WordPart("footnotes", "<w:footnote w:id=\"5\"><w:p><w:r><w:footnoteRef/><w:t xml:space=\"preserve\"> Note</w:t></w:r></w:p></w:footnote>");
  parts.Body = "<w:p><w:r><w:t>x</w:t></w:r><w:r><w:footnoteReference w:id=\"5\"/></w:r></w:p>";
  ASSERT_TRUE(Load(parts));
  const std::string package = WriteDocxToMemory(*Doc);
  const std::string document = DocumentXml(package);
  // The source run had no style, so the reference style is the writer's addition.
  EXPECT_NE(document.find("<w:r><w:rPr><w:rStyle w:val=\"FootnoteReference\"/>"), std::string::npos) << document;
  // Identifiers 0 and 1 belong to the separator and the continuation separator, so the first real
  // note gets 2.
  EXPECT_NE(WithoutRunProps(document).find("<w:r><w:footnoteReference w:id=\"2\"/></w:r>"), std::string::npos);
  const std::string footnotes = PackageMember(package, "word/footnotes.xml");
  // The same 2 must appear on the note itself, or the reference would lead nowhere. The blank
  // before the text has to be marked as preserved to survive reading.
  EXPECT_NE(footnotes.find("<w:footnote w:id=\"2\"><w:p><w:r><w:footnoteRef/><w:t xml:space=\"preserve\"> Note</w:t>"),
            std::string::npos)
      << footnotes;
  // The source package had no styles part at all; the style that the reference run names must
  // nevertheless be defined in the output.
  EXPECT_NE(PackageMember(package, "word/styles.xml").find("w:type=\"character\" w:styleId=\"FootnoteReference\""),
            std::string::npos);
  // The settings list the two separator notes by the identifiers they have in the footnotes part.
  EXPECT_NE(PackageMember(package, "word/settings.xml").find("<w:footnotePr><w:footnote w:id=\"0\"/><w:footnote w:id=\"1\"/>"),
            std::string::npos);
}

TEST_F(DocxWriterTest, BookmarksAreWrittenButHiddenMarkersAreNot) {
  ASSERT_TRUE(Load({"<w:p><w:bookmarkStart w:id=\"9\" w:name=\"Shown\"/><w:r><w:t>a</w:t></w:r><w:bookmarkEnd w:id=\"9\"/>"
                    "<w:bookmarkStart w:id=\"10\" w:name=\"Hidden\"/><w:r><w:t>b</w:t></w:r><w:bookmarkEnd w:id=\"10\"/></w:p>",
                    "", {}, {}}));
  // A bookmark is a field whose instruction is its name, and that is how the one to hide is found.
  // The flag is set in the model, after loading, because the source has no way of saying it here.
  for (int32_t i = 0; i < Doc->FieldCount(); ++i)
    if (Doc->Field(i).Instruction == u"Hidden") Doc->Field(i).Flags |= FieldFlags::Internal;
  const std::string document = DocumentXml(WriteDocxToMemory(*Doc));
  // Identifiers are given anew from 0, so the 9 is gone, and start and end must agree on the new
  // one.
  EXPECT_NE(document.find("<w:bookmarkStart w:id=\"0\" w:name=\"Shown\"/><w:r><w:t>a</w:t></w:r><w:bookmarkEnd w:id=\"0\"/>"),
            std::string::npos)
      << document;
  EXPECT_EQ(document.find("Hidden"), std::string::npos);
}

TEST_F(DocxWriterTest, APictureIsInlineWithItsScaledSizeAndItsMediaFile) {
  // An inch is 914400 units in the drawing and 1440 twips, so the extent asks for 1440 x 720
  // twips, half the picture's own size. A writer that ignored the scaling would give twice these
  // numbers.
  const std::vector<uint8_t> png = Png(192, 96);  // 2880 x 1440 twips
  TDocxParts parts;
  parts.DocumentRels = "<Relationship Id=\"img\" Target=\"media/pic.png\"/>";
  // Built from iterators and not from a C string, because picture data holds zero bytes.
  parts.Parts["word/media/pic.png"] = std::string(png.begin(), png.end());
  parts.Body = "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"914400\" cy=\"457200\"/><a:graphic><a:graphicData><pic:pic>"
               "<pic:blipFill><a:blip r:embed=\"img\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline>"
               "</w:drawing></w:r></w:p>";
  ASSERT_TRUE(Load(parts));
  const std::string package = WriteDocxToMemory(*Doc);
  const std::string document = DocumentXml(package);
  EXPECT_NE(document.find("<wp:extent cx=\"914400\" cy=\"457200\"/>"), std::string::npos) << document;
  // Only the prefix is checked, since the number depends on how many relationships the document
  // part already has.
  EXPECT_NE(document.find("<a:blip r:embed=\"rId"), std::string::npos);
  // The file gets a new name, but its bytes must be those of the source, with no decoding and
  // encoding in between.
  EXPECT_EQ(PackageMember(package, "word/media/image1.png"), parts.Parts["word/media/pic.png"]);
  // Picture types are declared by extension, so the part needs no override of its own.
  EXPECT_NE(PackageMember(package, "[Content_Types].xml").find("<Default Extension=\"png\" ContentType=\"image/png\"/>"),
            std::string::npos);
  EXPECT_NE(PackageMember(package, "word/_rels/document.xml.rels").find("Target=\"media/image1.png\""), std::string::npos);
}

TEST_F(DocxWriterTest, AMetafilePictureIsStoredAsItsPngRendering) {
  const std::vector<uint8_t> emf = SmallEmf();
  TDocxParts parts;
  parts.DocumentRels = "<Relationship Id=\"img\" Target=\"media/drawing.emf\"/>";
  parts.Parts["word/media/drawing.emf"] = std::string(emf.begin(), emf.end());
  parts.Body = "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"914400\" cy=\"914400\"/><a:graphic><a:graphicData><pic:pic>"
               "<pic:blipFill><a:blip r:embed=\"img\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline>"
               "</w:drawing></w:r></w:p>";
  ASSERT_TRUE(Load(parts));
  // Makes sure that the reader took the metafile in as an object; without one, the checks on the
  // output would say nothing about the conversion.
  ASSERT_EQ(Doc->ObjectRegistry().Count(), 1);
  const std::string package = WriteDocxToMemory(*Doc);
  const std::string png = PackageMember(package, "word/media/image1.png");
  ASSERT_FALSE(png.empty());
  // These are the first four bytes of a PNG file's signature, so the content is a PNG and not just
  // a metafile under another name.
  EXPECT_EQ(png.substr(0, 4), "\x89PNG");
  // The rendering takes the place of the metafile and is not stored beside it.
  EXPECT_FALSE(TUnpackedZip(package).Has("word/media/image1.emf"));
}

TEST_F(DocxWriterTest, AHorizontalLineIsAVmlRule) {
  // The standard and no-shade marks and the unstroked outline are not in the source; the writer
  // spells them out.
  const std::string document = DocumentXml(Rewrite(
      "<w:p><w:r><w:pict><v:rect style=\"width:100pt;height:1.5pt\" o:hrpct=\"500\" o:hralign=\"center\" o:hr=\"t\" "
      "fillcolor=\"#FF0000\"/></w:pict></w:r></w:p>"));
  EXPECT_NE(document.find("<w:pict><v:rect style=\"width:100pt;height:1.5pt\" o:hrpct=\"500\" o:hralign=\"center\" "
                          "o:hrstd=\"t\" o:hrnoshade=\"t\" o:hr=\"t\" fillcolor=\"#FF0000\" stroked=\"f\"/></w:pict>"),
            std::string::npos)
      << document;
}

TEST_F(DocxWriterTest, ALineInACommaLocaleKeepsThePointInItsSize) {
  // Has to stand before the rewrite and live until its end, as the decimal comma must be in force
  // both while the size is read and while it is written.
  const TCommaProcessLocale process;
  // On a machine without such a locale the test would pass without testing anything, so it is
  // skipped instead.
  if (!process.Active()) GTEST_SKIP() << "no German or French locale installed";
  const std::string document = DocumentXml(Rewrite(
      "<w:p><w:r><w:pict><v:rect style=\"width:100pt;height:1.5pt\" o:hrpct=\"500\" o:hralign=\"center\" o:hr=\"t\" "
      "fillcolor=\"#FF0000\"/></w:pict></w:r></w:p>"));
  // A number formatted by the process locale would come out as 1,5pt, which is not a valid size.
  EXPECT_NE(document.find("style=\"width:100pt;height:1.5pt\""), std::string::npos) << document;
}

TEST_F(DocxWriterTest, EachPictureHasADrawingIdOfItsOwn) {
  const std::vector<uint8_t> png = Png(8, 8);
  TDocxParts parts;
  parts.DocumentRels = "<Relationship Id=\"img\" Target=\"media/pic.png\"/>";
  parts.Parts["word/media/pic.png"] = std::string(png.begin(), png.end());
  const std::string picture = "<w:r><w:drawing><wp:inline><wp:extent cx=\"76200\" cy=\"76200\"/><a:graphic><a:graphicData>"
                              "<pic:pic><pic:blipFill><a:blip r:embed=\"img\"/></pic:blipFill></pic:pic></a:graphicData>"
                              "</a:graphic></wp:inline></w:drawing></w:r>";
  // The same media file is used three times, twice in one paragraph and once in the next, so
  // neither sharing the file nor changing paragraph may repeat or restart the count.
  parts.Body = "<w:p>" + picture + picture + "</w:p><w:p>" + picture + "</w:p>";
  ASSERT_TRUE(Load(parts));
  const std::string document = DocumentXml(WriteDocxToMemory(*Doc));
  std::vector<std::string> ids;
  // The 14 is the length of the text searched for, so the substring runs from the first character
  // of the identifier to the quote that closes it.
  for (size_t at = document.find("<wp:docPr id=\""); at != std::string::npos; at = document.find("<wp:docPr id=\"", at + 1))
    ids.push_back(document.substr(at + 14, document.find('"', at + 14) - at - 14));
  // Comparing the whole list checks the number of pictures, their order and that no identifier
  // occurs twice.
  EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3"})) << document;
}

// --- tables and sections ---

std::string Cell(const std::string& text, const std::string& props = "") {
  // Without properties the w:tcPr element is left out entirely. The text is put into a paragraph
  // because a cell has to contain one.
  return "<w:tc>" + (props.empty() ? "" : "<w:tcPr>" + props + "</w:tcPr>") + "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:tc>";
}

TEST_F(DocxWriterTest, TablesWriteTheirGridSpansAndRowProperties) {
  // The three columns have edges at 360, 2000 and 5000. In the first row, a spans two columns and
  // ends at 2000. The second row skips the first column, so c runs from 360 to 2000. Each edge is
  // thus used by some cell, and the grid can be rebuilt from the rows.
  const std::string package = Rewrite(
      "<w:tbl>"
      "<w:tblGrid><w:gridCol w:w=\"360\"/><w:gridCol w:w=\"1640\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>"
      "<w:tr><w:trPr><w:gridBefore w:val=\"0\"/></w:trPr>" + Cell("a", "<w:gridSpan w:val=\"2\"/>") + Cell("b") + "</w:tr>"
      "<w:tr><w:trPr><w:gridBefore w:val=\"1\"/><w:trHeight w:val=\"400\" w:hRule=\"exact\"/></w:trPr>" + Cell("c") +
      Cell("d", "<w:tcBorders><w:top w:val=\"single\" w:sz=\"4\" w:color=\"FF0000\"/></w:tcBorders>") + "</w:tr>"
      "</w:tbl><w:p/>");
  const std::unique_ptr<TXML> document = PackageTree(package, "word/document.xml");
  const std::vector<const TXML*> tables = All(*document, "w:tbl");
  ASSERT_EQ(tables.size(), 1u) << DocumentXml(package);
  // Refers into the tree held by document, as do the rows collected from it.
  const TXML& table = *tables[0];
  // The grid must be the same as in the source, with the column of 360 that no single cell fills
  // by itself.
  EXPECT_EQ(Xml(table.FindWChild("tblGrid")),
            "<w:tblGrid><w:gridCol w:w=\"360\"/><w:gridCol w:w=\"1640\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>");
  const std::string tblPr = Xml(table.FindWChild("tblPr"));
  EXPECT_NE(tblPr.find("<w:tblInd w:w=\"0\" w:type=\"dxa\"/>"), std::string::npos);
  EXPECT_NE(tblPr.find("<w:tblLayout w:type=\"fixed\"/>"), std::string::npos);
  const std::vector<const TXML*> rows = All(table, "w:tr");
  ASSERT_EQ(rows.size(), 2u);
  const std::string first = Xml(*rows[0]);
  // A count of 0 columns before the row says nothing, so it is dropped.
  EXPECT_EQ(first.find("gridBefore"), std::string::npos);
  // A row without a height of its own is written with 0 and the rule auto, not without the
  // element.
  EXPECT_NE(first.find("<w:trHeight w:val=\"0\" w:hRule=\"auto\"/>"), std::string::npos);
  EXPECT_NE(first.find("<w:gridSpan w:val=\"2\"/>"), std::string::npos) << first;
  const std::string second = Xml(*rows[1]);
  EXPECT_NE(second.find("<w:gridBefore w:val=\"1\"/>"), std::string::npos) << second;
  // The skipped column is given as a width too, 360 being the first grid column.
  EXPECT_NE(second.find("<w:wBefore w:w=\"360\" w:type=\"dxa\"/>"), std::string::npos);
  EXPECT_NE(second.find("<w:trHeight w:val=\"400\" w:hRule=\"exact\"/>"), std::string::npos);
  EXPECT_NE(second.find("<w:top w:val=\"single\" w:sz=\"4\" w:color=\"FF0000\"/>"), std::string::npos) << second;
  // A side no one set is left out: other readers take a border without a kind for a line.
  EXPECT_EQ(second.find("<w:left"), std::string::npos) << second;
  // Two cells in each row: the column skipped in the second row does not turn into an empty cell.
  EXPECT_EQ(All(table, "w:tc").size(), 4u);
}

TEST_F(DocxWriterTest, ATableWidthInPercentIsWrittenForEveryRow) {
  // A percentage width counts fiftieths of a percent, so 2500 is 50 percent.
  const std::string document = DocumentXml(Rewrite(
      "<w:tbl><w:tblPr><w:tblW w:w=\"2500\" w:type=\"pct\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid>"
      "<w:tr>" + Cell("a") + "</w:tr><w:tr>" + Cell("b") + "</w:tr></w:tbl><w:p/>"));
  EXPECT_NE(document.find("<w:tblPr><w:tblW w:w=\"2500\" w:type=\"pct\"/>"), std::string::npos) << document;
  // A row carries the width as an exception to the table's properties, in w:tblPrEx, besides the
  // one in w:tblPr.
  EXPECT_NE(document.find("<w:tblPrEx><w:tblW w:w=\"2500\" w:type=\"pct\"/>"), std::string::npos) << document;
}

TEST_F(DocxWriterTest, SectionsWriteTheirPagesColumnsBreaksAndNumbers) {
  // The first section's properties sit in its last paragraph and the second's at the end of the
  // body. Columns of unequal width with differing gaps cannot be told by a count and one gap, so
  // each must be written by itself.
  const std::string package = Rewrite(
      "<w:p><w:pPr><w:sectPr><w:cols w:num=\"3\" w:equalWidth=\"0\" w:space=\"300\"><w:col w:w=\"2000\" w:space=\"300\"/>"
      "<w:col w:w=\"3000\" w:space=\"400\"/><w:col w:w=\"1000\"/></w:cols><w:pgNumType w:fmt=\"lowerRoman\" w:start=\"5\"/>"
      "</w:sectPr></w:pPr><w:r><w:t>one</w:t></w:r></w:p>"
      "<w:p><w:r><w:t>two</w:t></w:r></w:p><w:sectPr><w:type w:val=\"continuous\"/>"
      "<w:pgSz w:w=\"15840\" w:h=\"12240\" w:orient=\"landscape\"/></w:sectPr>");
  const std::unique_ptr<TXML> document = PackageTree(package, "word/document.xml");
  // In document order, so index 0 is the section that ends in the first paragraph and index 1 the
  // final one.
  const std::vector<const TXML*> sections = All(*document, "w:sectPr");
  ASSERT_EQ(sections.size(), 2u) << DocumentXml(package);
  const std::string first = Xml(*sections[0]);
  EXPECT_NE(first.find("<w:pgNumType w:fmt=\"lowerRoman\" w:start=\"5\"/>"), std::string::npos) << first;
  // The last column has no gap after it, and none is written.
  EXPECT_NE(first.find("<w:col w:w=\"2000\" w:space=\"300\"/><w:col w:w=\"3000\" w:space=\"400\"/><w:col w:w=\"1000\"/>"),
            std::string::npos)
      << first;
  // The first section gives no break type and gets none. The blank in the search text finds the
  // element w:type and passes over attributes of that name.
  EXPECT_EQ(first.find("w:type "), std::string::npos);
  const std::string second = Xml(*sections[1]);
  EXPECT_NE(second.find("<w:type w:val=\"continuous\"/>"), std::string::npos) << second;
  // Landscape is stated and the sizes are already swapped: the width is the longer side.
  EXPECT_NE(second.find("<w:pgSz w:w=\"15840\" w:h=\"12240\" w:orient=\"landscape\"/>"), std::string::npos);
  // Children in the schema's order, which other programs check.
  std::string order;
  for (const auto& child : sections[1]->Children) order += child->Name + " ";
  // The list ends in a blank because the loop adds one after each name. It is the full list, so an
  // additional child fails the test just as a wrong order does.
  EXPECT_EQ(order, "w:footnotePr w:endnotePr w:type w:pgSz w:pgMar w:pgNumType w:cols ");
  // The final section's properties close the body.
  EXPECT_EQ(document->FindWChild("body").Children.back()->Name, "w:sectPr");
}

TEST_F(DocxWriterTest, AnEmptyHeaderIsLeftOutInTheFirstSectionOnly) {
  TDocxParts parts;
  parts.DocumentRels = "<Relationship Id=\"h1\" Target=\"header1.xml\"/><Relationship Id=\"h2\" Target=\"header2.xml\"/>";
  // Both headers are the same empty paragraph, so only the section they belong to can make the
  // difference.
  parts.Parts["word/header1.xml"] = WordPart("hdr", "<w:p/>");
  parts.Parts["word/header2.xml"] = WordPart("hdr", "<w:p/>");
  parts.Body = "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"h1\"/></w:sectPr></w:pPr></w:p>"
               "<w:p><w:r><w:t>two</w:t></w:r></w:p><w:sectPr><w:headerReference w:type=\"default\" r:id=\"h2\"/></w:sectPr>";
  ASSERT_TRUE(Load(parts));
  ASSERT_EQ(Doc->SectionCount(), 2);
  // The model does hold the first section's empty header, so its absence from the package is the
  // writer's doing and not the reader's.
  ASSERT_NE(Doc->Section(0).HeaderFooter[HeaderFooterSlot::OddHeader], nullptr);
  const std::string package = WriteDocxToMemory(*Doc);
  const std::unique_ptr<TXML> document = PackageTree(package, "word/document.xml");
  const std::vector<const TXML*> sections = All(*document, "w:sectPr");
  ASSERT_EQ(sections.size(), 2u);
  // Nothing comes before the first section, so no header and an empty header look the same.
  EXPECT_TRUE(sections[0]->FindWChild("headerReference").IsEmpty());
  // A later section without a reference would take over the header of the section before it, so
  // here the empty one has to be written.
  EXPECT_FALSE(sections[1]->FindWChild("headerReference").IsEmpty());
  // Part names count the headers that are written, so the second section's header becomes
  // header1.xml and there is no header2.xml.
  EXPECT_TRUE(TUnpackedZip(package).Has("word/header1.xml"));
  EXPECT_FALSE(TUnpackedZip(package).Has("word/header2.xml"));
}

}  // namespace
}  // namespace tessarin::test
