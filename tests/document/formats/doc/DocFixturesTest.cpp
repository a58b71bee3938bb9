// The committed DOC fixtures (tests/data/doc, made by scripts/make-doc-fixtures from the RTF
// sources beside them): each converted file is compared with a golden dump of what the reader
// made of it, and the patched copies load or are refused with the message they should give.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "document/formats/doc/DocTestSupport.h"
#include "document/layout/TextOfRanges.h"
#include "document/model/TAutoList.h"
#include "document/model/TDocObject.h"
#include "document/model/TObjectRegistry.h"
#include "document/model/TDoc.h"
#include "document/model/TSection.h"
#include "document/model/TTableRow.h"
#include "foundation/ScratchFolders.h"
#include "foundation/TFontManager.h"
#include "foundation/TStyleList.h"
#include "support/ParBuilder.h"
#include "support/TestPaths.h"

namespace tessarin::test {
namespace {

// Loads the DOC files of the test data folder through LoadDocument and checks either what the
// document holds or what the message box said. Dump turns a loaded document into text and passes
// it through Renumbered, so that the text can be compared byte for byte with a stored file. Boxes
// records the messages and keeps counting for the length of a test, so the tests note its count
// before a load and compare with that. Loading works between BeginDocLoading and EndDocLoading,
// which the fixture calls around each test.
class DocFixturesTest : public TFakeFoldersTest {
protected:
  // The base class prepares its folders before DOC loading begins, and TearDown undoes the two in
  // the opposite order. FFonts and Boxes are members because loading keeps using them until
  // EndDocLoading.
  void SetUp() override {
    TFakeFoldersTest::SetUp();
    BeginDocLoading(FFonts, &Boxes);
  }
  void TearDown() override {
    EndDocLoading();
    TFakeFoldersTest::TearDown();
  }

  // Names the format instead of leaving it to detection, which the last test covers. The name
  // includes its extension.
  bool Load(TDoc& doc, const std::string& name) {
    TDocOpeningOptions options;
    options.FileName = TestDataDir() / "doc" / name;
    options.Format = int32_t(TDocFormat::Doc);
    doc.SetState(LoadState::FailOnWrongFormat, true);
    // Tests running at the same time may hold the same fixture open.
    doc.SetState(LoadState::QuietOpen, true);
    return LoadDocument(doc, options);
  }

  TFixtureFontSystem FFonts;
  TDocBoxes Boxes;
};

// Tag objects are numbered in the order the dump meets them.
std::string Renumbered(const std::string& text) {
  // Group 1 is the kind of tag and group 2 its number, which may be negative. Dump has to write
  // references in exactly these forms, such as "{pic 12}", or their raw numbers stay in the text.
  static const std::regex reference(R"(\{(<#|>#|pic |row |sect |obj )(-?\d+)\})");
  // The key is the number alone, without the kind, so a start tag and an end tag of one field stay
  // a pair: "{<#57} {pic 9} {>#57}" becomes "{<#1} {pic 2} {>#1}".
  std::map<std::string, int32_t> numbers;
  std::string out;
  auto begin = std::sregex_iterator(text.begin(), text.end(), reference);
  size_t last = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    const std::smatch& match = *it;
    // Copies the text between the previous reference and this one unchanged; last is where the
    // previous one ended.
    out += text.substr(last, size_t(match.position()) - last);
    // The new number is worked out before the insertion, so the first key gets 1. A key met before
    // keeps the number it has.
    const auto [found, added] = numbers.try_emplace(match[2].str(), int32_t(numbers.size()) + 1);
    out += "{" + match[1].str() + std::to_string(found->second) + "}";
    last = size_t(match.position() + match.length());
  }
  // The rest after the last reference; without a reference, last is still 0 and this is the whole
  // text.
  return out + text.substr(last);
}

// Writes the document part by part in a fixed order. The main text comes first, so its tags get
// the lowest numbers and the field, note and picture lines further down refer back to them. Some
// parts appear only when the document has them. A change to the wording or order here changes the
// golden files too, which then have to be written again.
std::string Dump(TDoc& doc) {
  TParBuilder builder;
  std::ostringstream out;
  out << "== main\n";
  for (int32_t i = doc.StoryFirstPar(Story::Main); i <= doc.StoryLastPar(Story::Main); ++i) {
    const TPar& par = doc.Par(i);
    const TParFormat& f = par.Format();
    const TAutoList* list = doc.ListOfPar(par);
    out << "[style " << f[ParValue::Style] << " align " << f[ParValue::Alignment] << " indent " << f[ParValue::FirstIndent]
        << "/" << f[ParValue::LeftIndent] << "/" << f[ParValue::RightIndent] << " space " << f[ParValue::SpaceBefore] << "/"
        << f[ParValue::SpaceAfter] << " table " << f[ParValue::Table];
    // A negative index means the paragraph has no tab table, so nothing is looked up or written
    // for it.
    if (f[ParValue::TabTable] >= 0 && TabManagerExists()) {
      const TTabTable& tabs = TabManager().Table(f[ParValue::TabTable]);
      out << " tabs";
      for (int32_t k = 0; k < tabs.Count(); ++k)
        out << " " << TabPosition(tabs.Tab(k)) << ":" << TabKind(tabs.Tab(k)) << ":" << UnpackTabStop(tabs.Tab(k)).Leader;
    }
    if (list) {
      const TListLevel& level = list->Level(f[ParValue::ListLevel]);
      // A list is written as its position in the document, found by comparing addresses, because
      // an address itself would differ from run to run. A list that the document does not hold
      // would show as ListCount().
      int32_t number = 0;
      while (number < doc.ListCount() && &doc.List(number) != list) ++number;
      out << " list " << number << " level " << f[ParValue::ListLevel] << " kind " << level.NumberKind << " start "
          << level.StartNumber << " text";
      // Written as character codes, since level numbers stand in the text as control characters: a
      // text of code 0 and a full stop gives "0 46".
      for (char16_t c : level.LevelText) out << " " << int32_t(c);
    }
    out << "] " << builder.Describe(par) << "\n";
  }
  for (const auto& [story, title] : {std::pair{Story::Footnotes, "footnotes"}, std::pair{Story::Endnotes, "endnotes"}}) {
    if (doc.StoryCount(story) == 0) continue;
    out << "== " << title << "\n";
    for (int32_t i = doc.StoryFirstPar(story); i <= doc.StoryLastPar(story); ++i) out << builder.Describe(doc.Par(i)) << "\n";
  }
  for (int32_t i = 0; i < doc.FieldCount(); ++i) {
    const TField& field = doc.Field(i);
    // Bookmarks, fields and note texts each get a line of their own form; a field of another class
    // is passed over.
    if (field.Class == FieldClass::Bookmark) {
      out << "bookmark {<#" << field.TagRef() << "} ";
      // Characters from 128 up become '?', which keeps the line ASCII; two names that differ only
      // in such letters therefore dump alike.
      for (char16_t c : field.Instruction) out << (c < 128 ? char(c) : '?');
      out << "\n";
    }
    if (field.Class == FieldClass::Field) {
      out << "field {<#" << field.TagRef() << "} type " << int32_t(field.Type) << " ";
      for (char16_t c : field.Instruction) out << (c < 128 ? char(c) : '?');
      out << "\n";
    }
    // Ties the note's text to its reference in the main text: both tags are written, and after
    // renumbering they match those in the paragraphs above.
    if (field.Class == FieldClass::NoteText && field.NoteRef)
      out << "note {<#" << field.TagRef() << "} type " << int32_t(field.NoteType) << " of {<#" << field.NoteRef->TagRef()
          << "} automatic " << ((field.NoteRef->Flags & FieldFlags::AutoNumbered) != 0) << "\n";
  }
  if (doc.StoryCount(Story::HeadersFooters) > 0) {
    out << "== headers\n";
    for (int32_t i = doc.StoryFirstPar(Story::HeadersFooters); i <= doc.StoryLastPar(Story::HeadersFooters); ++i)
      out << builder.Describe(doc.Par(i)) << "\n";
    // Slots without a header or footer are null and leave no line, so the slot number has to be
    // written with each one that is there.
    for (int32_t i = 0; i < doc.SectionCount(); ++i)
      for (int32_t slot = 0; slot < HeaderFooterSlot::Count; ++slot)
        if (const TField* field = doc.Section(i).HeaderFooter[size_t(slot)])
          out << "section " << i << " slot " << slot << " {<#" << field->TagRef() << "}\n";
  }
  if (doc.ObjectRegistry().Count() > 0) {
    out << "== objects\n";
    for (int32_t i = 0; i < doc.ObjectRegistry().Count(); ++i) {
      TDocObject& object = doc.ObjectRegistry().Object(i);
      const TDocObjFormatParams& p = object.FormatParams();
      const TDocObjectImage& image = object.Image();
      // The object's tag is written in the "{pic n}" form so that Renumbered gives it the same
      // number as the picture's tag in the text.
      out << "{pic " << object.TagRef() << "} kind " << int32_t(image.Kind()) << " wmf " << image.IsWindowsMetafile()
          << " size " << p.Width << "x" << p.Height << " scale " << p.HorzScale << "/" << p.VertScale << " fit "
          << p.ZoomToFitPage;
      if (image.Kind() == ImageKind::Metafile) {
        const TMetafileHeader& h = image.MetafileHeader();
        out << " mapping " << h.MappingMode << " extents " << h.ExtentX << "x" << h.ExtentY;
      }
      for (const TShapeProperty& prop : p.Props()) out << " p" << prop.Number << "=" << prop.Value;
      // An image without a file is not read; it shows as "bytes 0" with no starting bytes.
      const std::vector<uint8_t> data = image.HasFile() ? image.ReadFileData() : std::vector<uint8_t>();
      out << " bytes " << data.size() << " starts";
      // The first four bytes tell the file type, as 89 50 4e 47 does for PNG. The cast makes the
      // stream write a number and not a character, and std::dec returns the stream to decimal for
      // the values that follow.
      for (size_t k = 0; k < 4 && k < data.size(); ++k) out << " " << std::hex << int32_t(data[k]) << std::dec;
      out << "\n";
    }
  }
  const TDocProps& props = doc.Props();
  // Only title, author and subject decide whether this part appears; a document with nothing but
  // keywords or comments gets none.
  if (!props.Title.empty() || !props.Author.empty() || !props.Subject.empty()) {
    // Converted to UTF-8 and not cut to ASCII as the field instructions are, so that accented and
    // East Asian letters are compared as well.
    const auto utf8 = [](const std::u16string& text) { return WideToUtf8(text); };
    out << "== properties\ntitle " << utf8(props.Title) << "\nsubject " << utf8(props.Subject) << "\nauthor "
        << utf8(props.Author) << "\nlast author " << utf8(props.LastAuthor) << "\nkeywords " << utf8(props.Keywords)
        << "\ncomments " << utf8(props.Comments) << "\n";
  }
  // The value 3 leaves no line, so a golden file without this line also checks that the value is
  // 3.
  if (doc.NoteSeparators() != 3) out << "note separators " << int32_t(doc.NoteSeparators()) << "\n";
  out << "== styles\n";
  for (int32_t i = 0; i < doc.Styles().Count(); ++i) {
    const TStyle& style = doc.Styles().Style(i);
    out << i << " " << style.Name << " builtin " << style.BuiltInId << " base " << style.BaseIndex << " next "
        << style.NextIndex << " bold " << style.CharFormat[CharValue::Bold] << " italic " << style.CharFormat[CharValue::Italic]
        << " size " << style.CharFormat[CharValue::Size] << "\n";
  }
  out << "== rows\n";
  for (int32_t i = 0; i < doc.TableRowCount(); ++i) {
    const TTableRow* row = &doc.TableRow(i);
    const TRowFormat& f = row->Format;
    out << "row cells " << f.CellCount << " left " << f.LeftEdge << " height " << f.Height << " margins " << f.MarginLeft
        << "/" << f.MarginRight << "\n";
    // The row line writes CellCount as stored, while this loop stops at ValidCellCount() to stay
    // within the cell records.
    for (int32_t c = 0; c < f.ValidCellCount(); ++c) {
      const TCellRecord& cell = f.Cells[size_t(c)];
      out << "  cell right " << cell.RightEdge << " merged " << int32_t(cell.VMerged) << "/" << int32_t(cell.VMergeFirst)
          << " shading " << std::hex << cell.Shading << std::dec << " top " << cell.Borders[BorderSide::Top].Width << "/"
          << cell.Borders[BorderSide::Top].Kind << "\n";
    }
  }
  out << "== sections\n";
  for (int32_t i = 0; i < doc.SectionCount(); ++i) {
    const TSection& section = doc.Section(i);
    const TPageParams& page = section.PageParams;
    out << "page " << page.PageWidth << "x" << page.PageHeight << " orientation " << page.Orientation << " margins "
        << page.LeftMargin << "/" << page.TopMargin << "/" << page.RightMargin << "/" << page.BottomMargin << " columns "
        << section.Format.ColumnCount << " spacing " << section.Format.Spacing << " line " << section.Format.LineBetween
        << " break " << int32_t(section.Format.SectionBreakKind) << " numbers " << int32_t(section.PageNumberFormat) << " from "
        << section.PageNumberStart << "\n";
  }
  // The whole text is renumbered in one go: done part by part, each would start again at 1 and a
  // tag would no longer match between parts.
  return Renumbered(out.str());
}

TEST_F(DocFixturesTest, ConvertedFilesReadAsTheirGoldenDumpsSay) {
  // Each name stands for two files, the document name.doc and its golden dump name.dump.txt. A new
  // fixture needs its name here to be compared.
  for (const char* name : {"mixed", "lists", "table", "sections", "word6", "zero-table", "headers", "notes", "fields", "bookmarks", "pictures", "floating", "summary", "summary-1252", "summary-932", "empty-note-separator", "word6-headers"}) {
    TDoc doc(true);
    // A file that does not load ends the whole test here, while a dump that differs is only
    // reported and the loop goes on to the next name.
    ASSERT_TRUE(Load(doc, std::string(name) + ".doc")) << name << ": " << Boxes.Last;
    const std::string dump = Dump(doc);
    const std::filesystem::path golden = TestDataDir() / "doc" / (std::string(name) + ".dump.txt");
    // The variable only has to exist; even an empty value or 0 counts. Every golden file is then
    // overwritten and nothing is compared, so the new dumps have to be read through before they
    // are kept.
    if (std::getenv("TESSARIN_UPDATE_GOLDEN")) {
      // Binary mode here and in the reading below keeps line ends as "\n" on Windows too, where
      // text mode would translate them.
      std::ofstream(golden, std::ios::binary) << dump;
      continue;
    }
    std::ifstream in(golden, std::ios::binary);
    ASSERT_TRUE(in) << "missing " << golden << "; run with TESSARIN_UPDATE_GOLDEN=1 to make it";
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(dump, expected.str()) << name;
  }
}

TEST_F(DocFixturesTest, PatchedCopiesAreRefusedWithTheirMessages) {
  const struct {
    const char* Name;
    // A part of the expected text, not all of it. The large number in two of the messages is
    // 0x7FFFFF00 in decimal.
    const char* Message;
    int32_t Kind;
  } cases[] = {
      // Refused even though the rest of the file is readable.
      {"encrypted-bit.doc", "cannot be opened because Tessarin does not support MS Word encrypted documents.",
       MessageKind::Information},
      {"table-bit-cleared.doc", "its table stream 0Table is missing", MessageKind::Error},
      {"plex-past-stream.doc", "the 1Table stream ends before the bytes 2147483392", MessageKind::Error},
      {"field-separator-alone.doc", "a field separator has no field begin", MessageKind::Error},
      {"picture-length-past-stream.doc", "the Data stream ends before the bytes 0 to 2147483392", MessageKind::Error},
  };
  for (const auto& c : cases) {
    TDoc doc(true);
    // Boxes goes on counting through the loop, so each case is measured from the count before its
    // load: exactly one more box, neither silence nor a second message.
    const int32_t boxes = Boxes.Count;
    EXPECT_FALSE(Load(doc, c.Name)) << c.Name;
    EXPECT_EQ(Boxes.Count, boxes + 1) << c.Name;
    EXPECT_EQ(Boxes.LastKind, c.Kind) << c.Name;
    EXPECT_NE(Boxes.Last.find(c.Message), std::string::npos) << c.Name << ": " << Boxes.Last;
    // The encrypted file is reported as information, so the opening words of an error are asked
    // only of the other cases.
    if (c.Kind == MessageKind::Error) {
      EXPECT_NE(Boxes.Last.find("Error opening document \""), std::string::npos) << Boxes.Last;
    }
  }
}

// A property page that claims more runs than it holds costs the formats it would give, not the
// document: the text opens whole, and one box says what was left out.
TEST_F(DocFixturesTest, ADamagedPropertyPageOpensTheTextAndSaysSo) {
  TDoc whole(true);
  ASSERT_TRUE(Load(whole, "mixed.doc"));
  // Taken after the undamaged file has loaded, so that only the box of the damaged copy is
  // counted.
  const int32_t boxes = Boxes.Count;
  TDoc doc(true);
  ASSERT_TRUE(Load(doc, "run-page-overfull.doc")) << Boxes.Last;
  EXPECT_EQ(MainText(doc), MainText(whole));
  EXPECT_EQ(Boxes.Count, boxes + 1);
  EXPECT_EQ(Boxes.LastKind, MessageKind::Error);
  // The start and the end are checked apart because the folder between them differs from machine
  // to machine.
  EXPECT_TRUE(Boxes.Last.starts_with("Document \"") && Boxes.Last.ends_with("run-page-overfull.doc\" was opened without its "
                                                                           "damaged parts.\na property page of the "
                                                                           "WordDocument stream holds more runs than fit in it."))
      << Boxes.Last;
}

TEST_F(DocFixturesTest, AHeaderTableWithPositionsOutOfRangeOpensOrIsRefusedWithAMessage) {
  // Found by fuzzing: a note separator's entry starts at the lowest 32-bit value.
  TDoc doc(true);
  const int32_t boxes = Boxes.Count;
  // Both outcomes pass, opening or refusing, as long as a refusal shows exactly one box. What the
  // test rules out is a crash or a refusal without a word.
  if (!Load(doc, "header-table-out-of-range.doc")) {
    EXPECT_EQ(Boxes.Count, boxes + 1) << "a refusal says why";
  }
}

// A Word 6 file has no Unicode: a run in a font listed as Western holds its bytes in the code page
// of its language, so the Russian word reads as Cyrillic and the English one as Western.
TEST_F(DocFixturesTest, Word6TextTakesTheCodePageOfItsLanguage) {
  TDoc doc(true);
  ASSERT_TRUE(Load(doc, "word6-cyrillic.doc")) << Boxes.Last;
  // One paragraph holds both words, so no single code page can read it: the byte E9 is é in code
  // page 1252 but a Cyrillic letter in 1251.
  EXPECT_EQ(WideToUtf8(GetParagraphTextW(doc, 0)), "\u041F\u0440\u0438\u0432\u0435\u0442 caf\u00E9");
}

TEST_F(DocFixturesTest, OpenedWithDetectionTheFormatIsDoc) {
  TDoc doc(true);
  doc.SetState(LoadState::QuietOpen, true);
  // Load is not used here because it fills in Format; this test leaves the field at its default
  // and expects LoadDocument to store the format it found in the same object.
  TDocOpeningOptions options;
  options.FileName = TestDataDir() / "doc" / "mixed.doc";
  ASSERT_TRUE(LoadDocument(doc, options)) << Boxes.Last;
  EXPECT_EQ(options.Format, int32_t(TDocFormat::Doc));
}

}  // namespace
}  // namespace tessarin::test
