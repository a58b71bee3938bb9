/*
 * Puts Write files together byte by byte, loads them through the general document loader and
 * checks the resulting text, formats, pictures and tab tables. A test fills a TWriBuilder with
 * text and runs of properties, Build lays out the pages, and the bytes reach the loader either as
 * a file or as a memory block. The fixture must have the shared font and tab managers in place
 * before a load, because the reader turns font names and tab stops into their entries. Later tests
 * change single bytes of a good file, take the managers away, or open sample documents where a
 * corpus is present.
 */
#include "document/io/write/WriteReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/io/LoadFakes.h"
#include "document/model/TDocObject.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/TTabManager.h"
#include "support/TestPaths.h"

namespace tessarin::test {

// WriteReaderFontsTest.cpp: the font manager cannot be named where the load context is.
void CreateWriteTestManagers();
void FreeWriteTestManagers();
// The index is looked up in the shared font manager, so it can be used only between creating and
// freeing the managers.
std::string WriteTestFontName(int32_t index);
bool WriteTestFontInstalled(int32_t index);

namespace {

using namespace std::string_literals;

// Stores the low 16 bits, low byte first: 0xBE31 becomes 31 BE. It overwrites and never grows the
// string, so both bytes must already exist.
void PutWord(std::string& data, size_t at, uint32_t value) {
  data[at] = char(value & 0xFF);
  data[at + 1] = char(value >> 8 & 0xFF);
}

// The low word goes first, which makes the four bytes run from lowest to highest.
void PutDWord(std::string& data, size_t at, uint32_t value) {
  PutWord(data, at, value & 0xFFFF);
  PutWord(data, at + 2, value >> 16);
}

// Property bytes as a file stores them: all of them from the first, however many the file keeps.
std::string CharProps(uint8_t attributes, int32_t font, uint8_t size, uint8_t underline = 0, int8_t position = 0) {
  std::string p(6, '\0');
  p[0] = 1;
  // The font number is split: its low six bits sit above the two attribute bits, and the rest goes
  // to byte 4. Font 511 gives FC here and 7 there.
  p[1] = char(attributes | (font & 0x3F) << 2);
  p[2] = char(size);
  p[3] = char(underline);
  p[4] = char(font >> 6);
  // Signed: the tests expect a positive position to be read as Script 1 and a negative one as
  // Script 2.
  p[5] = char(position);
  return p;
}

struct TTab {
  uint16_t Position;
  bool Decimal;
};

std::string ParProps(uint8_t alignment, int16_t right, int16_t left, int16_t first, int16_t spacing, uint8_t kind = 0,
                     const std::vector<TTab>& tabs = {}) {
  // 22 fixed bytes, then four for each tab stop, so two stops make 30 bytes.
  std::string p(22 + 4 * tabs.size(), '\0');
  p[0] = 61;
  p[1] = char(alignment);
  PutWord(p, 2, 30);
  // The casts keep the two's complement pattern of negative values: an indent of -360 is stored as
  // FE98.
  PutWord(p, 4, uint16_t(right));
  PutWord(p, 6, uint16_t(left));
  PutWord(p, 8, uint16_t(first));
  PutWord(p, 10, uint16_t(spacing));
  // The tests pass 0x10 for a picture paragraph, 0x02 for a header and 0x04 for a footer; 0 is
  // ordinary text.
  p[16] = char(kind);
  // Stops are written in the order given, so a test can hand them over unsorted and check that the
  // reader sorts them.
  for (size_t i = 0; i < tabs.size(); ++i) {
    PutWord(p, 22 + 4 * i, tabs[i].Position);
    p[22 + 4 * i + 2] = char(tabs[i].Decimal ? 1 : 0);
  }
  return p;
}

// A Write file put together as the format lays it out: header page, text, character pages,
// paragraph pages, font table.
struct TWriBuilder {
  // A run starts where the one before it ends, so runs must be listed in rising order of End, and
  // the last should reach the end of Text.
  struct TRun {
    uint32_t End;       // offset in Text, exclusive
    std::string Props;  // empty: the default properties
  };
  std::string Text;
  std::vector<TRun> Chars;
  std::vector<TRun> Pars;
  std::vector<std::string> Fonts;  // no font table when empty
  int32_t FontWrapBefore = -1;     // this font entry starts on the next page
  // Any other value is written as it stands, which lets a test state a wrong count or 0.
  int32_t PageCountField = -1;     // -1: the real count
  // Twenty entries of six bytes after the four-byte start fill 124 bytes, the most that fits in
  // front of the count byte at 127.
  int32_t EntriesPerPage = 20;

  // Entries grow upwards from byte 4 while property bytes grow downwards from byte 127, and a page
  // is full when the two would meet. One run may bring at most 116 property bytes: a larger one
  // would not fit even an empty page, and the loop would not move past it.
  static void AddPages(std::string& data, const std::vector<TRun>& runs, int32_t perPage) {
    size_t i = 0;
    // The body runs once even without runs, so the file still has a page of this kind, with a
    // count of 0.
    do {
      std::string page(128, '\0');
      int32_t count = 0;
      int32_t free = 127;  // property bytes are laid from the count byte downwards
      // A page opens with the file offset at which its first run begins: 128 on the first page,
      // and the end of the previous page's last run on later ones.
      PutDWord(page, 0, runs.empty() ? 128 : 128 + (i > 0 ? runs[i - 1].End : 0));
      while (i < runs.size() && count < perPage) {
        const std::string& props = runs[i].Props;
        const int32_t need = props.empty() ? 0 : int32_t(props.size()) + 1;
        // Plain paragraph properties need 23 bytes with their length byte. After four of them 35
        // bytes are free at the bottom, and a fifth would leave 12 where the entries need 34, so
        // it goes to the next page.
        if (4 + 6 * (count + 1) > free - need) break;
        PutDWord(page, size_t(4 + 6 * count), 128 + runs[i].End);
        if (props.empty()) {
          // FFFF in place of an offset says that the run has no properties of its own.
          PutWord(page, size_t(4 + 6 * count + 4), 0xFFFF);
        } else {
          free -= need;
          page[size_t(free)] = char(props.size());
          page.replace(size_t(free + 1), props.size(), props);
          // Offsets count from byte 4, where the entries start. The first six-byte property set
          // has its length byte at 120 and is therefore stored as 116.
          PutWord(page, size_t(4 + 6 * count + 4), uint32_t(free - 4));
        }
        ++count;
        ++i;
      }
      page[127] = char(count);
      data += page;
    } while (i < runs.size());
  }

  std::string Build() const {
    std::string data(128, '\0');
    PutWord(data, 0, 0xBE31);
    PutWord(data, 4, 0xAB00);
    // The end of the text is a file offset, so it includes the 128 bytes of the header page.
    PutDWord(data, 14, uint32_t(128 + Text.size()));
    data += Text;
    // Rounds up to a whole page; text that ends exactly on a page border gets no extra page.
    data.resize((data.size() + 127) / 128 * 128, '\0');
    AddPages(data, Chars, EntriesPerPage);
    // The number of the first paragraph page is known only after the character pages are laid
    // down, so this line has to stand between the two AddPages calls.
    PutWord(data, 18, uint32_t(data.size() / 128));
    AddPages(data, Pars, EntriesPerPage);
    // Written even without fonts; it then equals the page count at offset 96, which is how such a
    // file shows that it has no table.
    PutWord(data, 28, uint32_t(data.size() / 128));
    if (!Fonts.empty()) {
      std::string table(2, '\0');
      PutWord(table, 0, uint32_t(Fonts.size()));
      for (size_t f = 0; f < Fonts.size(); ++f) {
        // The entry's length counts the leading byte and the closing zero as well: "Arial" makes
        // 7.
        const std::string entry = std::string(1, '\x01') + Fonts[f] + '\0';
        // Besides the entry itself there must be room for its length word and for the two-byte
        // marker that closes the page. FFFF says that the table goes on at the next page, a zero
        // length that it ends. The table begins on a page border, so its own size modulo 128 is
        // the place in the page.
        if (int32_t(f) == FontWrapBefore || table.size() % 128 + 2 + entry.size() + 2 > 128) {
          table += "\xFF\xFF";
          table.resize((table.size() + 127) / 128 * 128, '\0');
        }
        std::string length(2, '\0');
        PutWord(length, 0, uint32_t(entry.size()));
        table += length + entry;
      }
      table += std::string(2, '\0');
      table.resize((table.size() + 127) / 128 * 128, '\0');
      data += table;
    }
    PutWord(data, 96, PageCountField >= 0 ? uint32_t(PageCountField) : uint32_t(data.size() / 128));
    return data;
  }
};

// A metafile picture paragraph's text: its 40-byte header, then the bits.
std::string PictureText(uint16_t mappingMode, uint16_t width, uint16_t height, uint16_t scaleX, uint16_t scaleY,
                        const std::string& bits, uint32_t sizeField = 0xFFFFFFFF) {
  std::string p(40, '\0');
  PutWord(p, 0, mappingMode);
  PutWord(p, 2, 500);
  PutWord(p, 4, 300);
  PutWord(p, 10, width);
  PutWord(p, 12, height);
  // The default stands for the true size of the bits. A test passes another number to make the
  // header claim more than the paragraph holds.
  PutDWord(p, 32, sizeField == 0xFFFFFFFF ? uint32_t(bits.size()) : sizeField);
  // Scales are in thousandths: 500 is read back as 50 percent.
  PutWord(p, 36, scaleX);
  PutWord(p, 38, scaleY);
  return p + bits;
}

class WriteReaderTest : public TLoadTest {
protected:
  void SetUp() override {
    TLoadTest::SetUp();
    // The managers come after the base set-up and go before the base tear-down, in reverse order.
    CreateWriteTestManagers();
    RegisterWriteReader();
  }
  void TearDown() override {
    FreeWriteTestManagers();
    TLoadTest::TearDown();
  }

  // Loads the bytes as a file named name, letting the load detect the format.
  bool LoadBytes(TDoc& doc, const std::string& bytes, const std::string& name = "doc.wri") {
    return Load(doc, File(name, bytes));
  }

  // Returns the main story's paragraphs as strings in which "|" stands for the paragraph mark. A
  // paragraph without one, as at the end of a text with no final line break, has no "|".
  static std::vector<std::string> Texts(const TDoc& doc) {
    std::vector<std::string> texts;
    for (int32_t i = doc.StoryFirstPar(Story::Main); i <= doc.StoryLastPar(Story::Main); ++i)
      texts.push_back(PlainText(doc.Par(i)));
    return texts;
  }

  static std::string FontName(int32_t index) { return WriteTestFontName(index); }
};

TEST_F(WriteReaderTest, ReadsTextWithCharacterAndParagraphFormats) {
  TWriBuilder b;
  b.Text = "Plain bold\tsub\r\nSecond line\r\n";
  b.Fonts = {"Times New Roman", "Courier New", "Made Up Face"};
  // The ends follow the text: "Plain " fills 0 to 5, "bold" 6 to 9, the tab is 10 and "sub" 11 to
  // 13. The last run covers the first line's CR LF and the whole second line, which is why the
  // second paragraph is raised.
  b.Chars = {{6, CharProps(0, 0, 24)},
             {10, CharProps(3, 1, 32, 1)},  // bold italic underlined Courier New, 16 pt
             {11, {}},
             {14, CharProps(0, 2, 20, 0, -3)},
             {uint32_t(b.Text.size()), CharProps(0, 0, 24, 0, 4)}};
  // The first run ends at 16, just behind the first CR LF. Its tab stops are given in falling
  // order to make the sorting visible.
  b.Pars = {{16, ParProps(1, 100, 720, -360, 240, 0, {{1440, false}, {720, true}})},
            {uint32_t(b.Text.size()), ParProps(3, 0, 0, 0, 480)}};
  TDoc doc(true);
  ASSERT_TRUE(LoadBytes(doc, b.Build()));
  // The number was not set by the test; detection has to arrive at it.
  EXPECT_EQ(Options.Format, 5);
  ASSERT_EQ(Texts(doc), (std::vector<std::string>{"Plain bold\tsub|", "Second line|"}));

  const TPar& first = doc.Par(0);
  const std::string defaultFont = FontName(DefCharFormat()[CharValue::Font]);
  // Each row looks at the first character of a run, where a run applied one place too late would
  // show.
  const struct {
    int32_t offset;
    std::string font;
    int32_t size, bold, italic, underline, script;
  } chars[] = {{0, "Times New Roman", 24, 0, 0, 0, 0},
               {6, "Courier New", 32, 1, 1, 1, 0},
               {10, defaultFont, 24, 0, 0, 0, 0},
               {11, "Made Up Face", 20, 0, 0, 0, 2}};
  for (const auto& c : chars) {
    const TCharFormat f = CharFormatAtOffset(first, c.offset);
    EXPECT_EQ(FontName(f[CharValue::Font]), c.font) << "offset " << c.offset;
    EXPECT_EQ(f[CharValue::Size], c.size) << "offset " << c.offset;
    EXPECT_EQ(f[CharValue::Bold], c.bold) << "offset " << c.offset;
    EXPECT_EQ(f[CharValue::Italic], c.italic) << "offset " << c.offset;
    EXPECT_EQ(f[CharValue::Underline], c.underline) << "offset " << c.offset;
    EXPECT_EQ(f[CharValue::Script], c.script) << "offset " << c.offset;
  }
  EXPECT_FALSE(WriteTestFontInstalled(CharFormatAtOffset(first, 11)[CharValue::Font]))
      << "a face that is not installed gets an entry of its own";
  EXPECT_EQ(CharFormatAtOffset(doc.Par(1), 0)[CharValue::Script], 1) << "each paragraph starts from the default again";

  const TParFormat& p1 = first.Format();
  EXPECT_EQ(p1[ParValue::Alignment], 1);
  EXPECT_EQ(p1[ParValue::RightIndent], 100);
  EXPECT_EQ(p1[ParValue::LeftIndent], 720);
  EXPECT_EQ(p1[ParValue::FirstIndent], -360);
  EXPECT_EQ(p1[ParValue::LineSpacing], 240);
  ASSERT_GE(p1[ParValue::TabTable], 0);
  const TTabTable& tabs = TabManager().Table(p1[ParValue::TabTable]);
  ASSERT_EQ(tabs.Count(), 2);
  EXPECT_EQ(UnpackTabStop(tabs.Tab(0)), (TTabStopInfo{720, int32_t(TTabKind::Decimal), 0})) << "sorted";
  EXPECT_EQ(UnpackTabStop(tabs.Tab(1)), (TTabStopInfo{1440, int32_t(TTabKind::Left), 0}));
  const TParFormat& p2 = doc.Par(1).Format();
  EXPECT_EQ(p2[ParValue::Alignment], 3);
  EXPECT_EQ(p2[ParValue::LineSpacing], 480);
  // A paragraph without stops refers to no table at all instead of an empty one.
  EXPECT_EQ(p2[ParValue::TabTable], -1);
}

TEST_F(WriteReaderTest, ShortPropertiesReplaceOnlyTheirBytesAndEntriesRunOverPages) {
  // Two bytes say bold; the rest stays default. Three entries to a page make the walk cross
  // pages for both kinds of property.
  TWriBuilder b;
  b.Text = "a\r\nb\r\nc\r\nd\r\ne\r\n";
  b.EntriesPerPage = 3;
  // Each paragraph takes three bytes: one run covers the letter, a second its CR LF. At three
  // entries a page, the ten character runs fill four pages and the five paragraph runs two.
  for (uint32_t i = 0; i < 5; ++i) {
    b.Chars.push_back({3 * i + 1, i % 2 ? std::string("\x01\x01", 2) : std::string()});
    b.Chars.push_back({3 * i + 3, {}});
    b.Pars.push_back({3 * i + 3, ParProps(uint8_t(i % 4), 0, int16_t(100 * i), 0, 240)});
  }
  TDoc doc(true);
  ASSERT_TRUE(LoadBytes(doc, b.Build()));
  ASSERT_EQ(doc.ParCount(), 5);
  for (int32_t i = 0; i < 5; ++i) {
    const TCharFormat f = CharFormatAtOffset(doc.Par(i), 0);
    EXPECT_EQ(f[CharValue::Bold], i % 2) << "paragraph " << i;
    EXPECT_EQ(f[CharValue::Size], 24) << "paragraph " << i;
    EXPECT_EQ(doc.Par(i).Format()[ParValue::Alignment], i % 4) << "paragraph " << i;
    EXPECT_EQ(doc.Par(i).Format()[ParValue::LeftIndent], 100 * i) << "paragraph " << i;
  }
}

TEST_F(WriteReaderTest, FontTableContinuesOnTheNextPageOrIsAbsent) {
  TWriBuilder b;
  b.Text = "x\r\n";
  b.Fonts = {"Arial", "Courier New", "Times New Roman"};
  // Puts "Arial" on one page and the other two names on the next. Font number 2 is right only if
  // the reader keeps counting across the border.
  b.FontWrapBefore = 1;
  b.Chars = {{3, CharProps(0, 2, 24)}};
  TDoc wrapped(true);
  ASSERT_TRUE(LoadBytes(wrapped, b.Build(), "wrapped.wri"));
  EXPECT_EQ(FontName(CharFormatAtOffset(wrapped.Par(0), 0)[CharValue::Font]), "Times New Roman");

  // Older writers leave the page count 0; the table is then found by the pages the file holds.
  TWriBuilder older = b;
  older.PageCountField = 0;
  TDoc old(true);
  ASSERT_TRUE(LoadBytes(old, older.Build(), "older.wri"));
  EXPECT_EQ(Options.Format, 5);
  EXPECT_EQ(FontName(CharFormatAtOffset(old.Par(0), 0)[CharValue::Font]), "Times New Roman");

  // Without a table, and with a font number beyond the table, the text keeps the default font.
  for (const bool table : {false, true}) {
    TWriBuilder none = b;
    // The run still asks for font 2, which a table of one name does not have.
    none.Fonts = table ? std::vector<std::string>{"Courier New"} : std::vector<std::string>{};
    TDoc doc(true);
    ASSERT_TRUE(LoadBytes(doc, none.Build(), "none.wri"));
    EXPECT_EQ(CharFormatAtOffset(doc.Par(0), 0)[CharValue::Font], DefCharFormat()[CharValue::Font]) << table;
  }
}

TEST_F(WriteReaderTest, HeaderFooterParagraphsAreLeftOutAndMetafilesBecomePictures) {
  // The bits contain a zero byte; the s suffix keeps the full length, where a plain literal would
  // end at that byte.
  const std::string bits = "\x01\x00\x09\x00\x00\x03metafile-bits"s;
  const std::string header = "Running head\r\n";
  const std::string picture = PictureText(8, 2880, 1440, 500, 1000, bits);
  // A bitmap, and bits that would run past their paragraph, are no metafile of this paragraph.
  const std::string bitmap = PictureText(0xE3, 100, 100, 1000, 1000, "bitmap-bits") +
                             PictureText(8, 100, 100, 1000, 1000, "cut", 4);
  TWriBuilder b;
  b.Text = header + "Body\r\n" + picture + bitmap + "After\r\n" + "Footer\r\n";
  uint32_t at = 0;
  // The ends add up as the pieces follow each other. The 43 below is the second damaged picture, a
  // 40-byte header and the three bytes "cut", whose header claims four.
  const uint32_t headerEnd = at += uint32_t(header.size());
  const uint32_t bodyEnd = at += 6;
  const uint32_t pictureEnd = at += uint32_t(picture.size());
  const uint32_t bitmapEnd = at += uint32_t(bitmap.size() - 43);
  const uint32_t cutEnd = at += 43;
  const uint32_t afterEnd = at += 7;
  b.Pars = {{headerEnd, ParProps(0, 0, 0, 0, 240, 0x02)},
            {bodyEnd, {}},
            {pictureEnd, ParProps(1, 0, 0, 0, 240, 0x10)},
            {bitmapEnd, ParProps(1, 0, 0, 0, 240, 0x10)},
            {cutEnd, ParProps(1, 0, 0, 0, 240, 0x10)},
            {afterEnd, {}},
            {uint32_t(b.Text.size()), ParProps(0, 0, 0, 0, 240, 0x04)}};
  TDoc doc(true);
  ASSERT_TRUE(LoadBytes(doc, b.Build()));
  // The picture stands in front of the paragraph that follows it; the others are dropped.
  EXPECT_EQ(Texts(doc), (std::vector<std::string>{"Body|", "\nAfter|"}));
  // Three paragraphs are marked as pictures, but only the first holds a usable metafile, so one
  // object is registered.
  ASSERT_EQ(doc.ObjectRegistry().Count(), 1);
  const TDocObject& object = doc.ObjectRegistry().Object(0);
  EXPECT_NE(dynamic_cast<const TDocPicture*>(&object), nullptr);
  EXPECT_EQ(object.FormatParams().Width, 2880);
  EXPECT_EQ(object.FormatParams().Height, 1440);
  EXPECT_EQ(object.FormatParams().HorzScale, 50);
  EXPECT_EQ(object.FormatParams().VertScale, 100);
  EXPECT_EQ(object.Image().Kind(), ImageKind::Metafile);
  EXPECT_TRUE(object.Image().IsWindowsMetafile());
  // The mapping mode and the two extents are carried over from the picture header of the file,
  // apart from the displayed size checked above.
  EXPECT_EQ(object.Image().MetafileHeader(), (TMetafileHeader{8, 500, 300, 0}));
  const std::vector<uint8_t> data = object.Image().ReadFileData();
  EXPECT_EQ(std::string(data.begin(), data.end()), bits);
  const TMemory& content = doc.Par(1).Content();
  // Finds the tag in front of the paragraph's first character. The check that follows must come
  // before the tag is read, since a paragraph without one could be too short.
  int32_t tag = CharStreamPos(content, 0);
  ASSERT_LE(tag + TagSize, content.Count());
  EXPECT_EQ(TagKind(content.Data() + tag), TagKinds::Picture);
  // The tag has to name this very object; a picture that is registered but referred to by nothing
  // would not appear in the text.
  EXPECT_EQ(TagValue(content.Data() + tag), object.TagRef());
}

TEST_F(WriteReaderTest, ControlAndTypographicBytes) {
  TWriBuilder b;
  // Backslash and braces are text in this format; 150, 151 and 160 are the dashes and the
  // no-break space; a form feed breaks the page, a vertical tab the line; other control bytes
  // are dropped.
  b.Text = std::string("a\\{b}\x96\x97\xA0\x0B\x01z\x0C\r\nlast\rend");
  TDoc doc(true);
  ASSERT_TRUE(LoadBytes(doc, b.Build()));
  const std::vector<std::string> texts = Texts(doc);
  // The lone CR splits "last" from "end", and "end" is a paragraph although the file stops without
  // a line break.
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], std::string("a\\{b}") + char(PlainCode::EnDash) + char(PlainCode::EmDash) +
                          char(PlainCode::NoBreakSpace) + char(PlainCode::LineBreak) + "z" +
                          char(PlainCode::PageBreak) + "|");
  EXPECT_EQ(texts[1], "last|") << "a CR without LF ends its paragraph and loses nothing";
  EXPECT_EQ(texts[2], "end");
}

TEST_F(WriteReaderTest, PictureMarkedTextIsReadAsText) {
  // Writers of this format without pictures mark framed text, such as a figure drawn with box
  // characters, as a picture paragraph, and break its lines with vertical tabs. Bytes that hold
  // no picture header are that text; a picture header whose bits are cut off is damage and is
  // still dropped.
  const std::string figure = "\t\xDA\xC4\xC4\xBF\x0B\t\xB3 MS \xB3\x0B\t\xC0\xC4\xC4\xD9\r\n";
  const std::string cut = PictureText(8, 100, 100, 1000, 1000, "cut", 4);
  TWriBuilder b;
  b.Text = "Before\r\n" + figure + "Caption\r\n" + cut + "After\r\n";
  uint32_t at = 0;
  const uint32_t beforeEnd = at += 8;
  const uint32_t figureEnd = at += uint32_t(figure.size());
  const uint32_t captionEnd = at += 9;
  const uint32_t cutEnd = at += uint32_t(cut.size());
  // Three paragraphs carry the picture mark. The figure has 21 bytes and the caption 9, both too
  // short for a 40-byte picture header, so they are kept as text; the cut picture has a full
  // header and is dropped.
  b.Pars = {{beforeEnd, {}},
            {figureEnd, ParProps(0, 0, 720, 0, 240, 0x10)},
            {captionEnd, ParProps(0, 0, 0, 0, 240, 0x10)},
            {cutEnd, ParProps(1, 0, 0, 0, 240, 0x10)},
            {uint32_t(b.Text.size()), {}}};
  TDoc doc(true);
  ASSERT_TRUE(LoadBytes(doc, b.Build()));
  const std::string tab(1, char(PlainCode::Tab));
  const std::string line(1, char(PlainCode::LineBreak));
  EXPECT_EQ(Texts(doc), (std::vector<std::string>{"Before|",
                                                  tab + "\xDA\xC4\xC4\xBF" + line + tab + "\xB3 MS \xB3" + line + tab +
                                                      "\xC0\xC4\xC4\xD9|",
                                                  "Caption|", "After|"}));
  EXPECT_EQ(doc.Par(1).Format()[ParValue::LeftIndent], 720) << "the figure keeps its paragraph format";
  EXPECT_EQ(doc.ObjectRegistry().Count(), 0);
}

TEST_F(WriteReaderTest, ParagraphRunOverSeveralParagraphsFormatsEachOfThem) {
  TWriBuilder b;
  b.Text = "one\r\ntwo\r\nthree\r\n";
  // The first run ends at 10, behind "two" and its CR LF, so its one set of properties has to
  // serve two paragraphs.
  b.Pars = {{10, ParProps(2, 0, 0, 0, 240)}, {uint32_t(b.Text.size()), ParProps(1, 0, 0, 0, 240)}};
  TDoc doc(true);
  ASSERT_TRUE(LoadBytes(doc, b.Build()));
  ASSERT_EQ(Texts(doc), (std::vector<std::string>{"one|", "two|", "three|"}));
  EXPECT_EQ(doc.Par(0).Format()[ParValue::Alignment], 2);
  EXPECT_EQ(doc.Par(1).Format()[ParValue::Alignment], 2);
  EXPECT_EQ(doc.Par(2).Format()[ParValue::Alignment], 1);
}

TEST_F(WriteReaderTest, SkipTextContentSucceedsWithoutReading) {
  TWriBuilder b;
  b.Text = "words\r\n";
  TDoc doc(true);
  // Set before the load, because it tells the reader to leave the text out. The load still reports
  // success, with an empty paragraph.
  doc.SetState(LoadState::SkipTextContent, true);
  ASSERT_TRUE(LoadBytes(doc, b.Build()));
  EXPECT_EQ(doc.Par(0).Length(), 0);
}

TEST_F(WriteReaderTest, MemorySourceReadsWithoutAFile) {
  TWriBuilder b;
  b.Text = "from memory\r\n";
  const std::string bytes = b.Build();
  TDoc doc(true);
  Options = {};
  Options.Source = DocSource::Memory;
  // The format is named here instead of being detected as it is for files.
  Options.Format = 5;
  // Only a pointer is handed over, so the string must stay alive and unchanged during the load.
  Options.Data = reinterpret_cast<const uint8_t*>(bytes.data());
  Options.DataSize = int32_t(bytes.size());
  ASSERT_TRUE(LoadDocument(doc, Options));
  EXPECT_EQ(Texts(doc), std::vector<std::string>{"from memory|"});
}

// Every count, length and offset of a file may lie. None of these may crash, hang or read
// outside the file: each reads what it can, or is refused with the reader's message.
TEST_F(WriteReaderTest, DamagedFilesReadWhatTheyCanOrAreRefused) {
  TWriBuilder b;
  b.Text = "Heading\r\n" + PictureText(8, 100, 100, 1000, 1000, "bits") + "Body text\r\n";
  b.Fonts = {"Arial", "Courier New"};
  b.Chars = {{7, CharProps(1, 1, 28)}, {uint32_t(b.Text.size()), CharProps(0, 0, 24)}};
  b.Pars = {{9, ParProps(0, 0, 0, 0, 240, 0, {{720, false}})},
            {9 + 44, ParProps(0, 0, 0, 0, 240, 0x10)},
            {uint32_t(b.Text.size()), {}}};
  const std::string good = b.Build();
  // The text has 64 bytes and ends at 192, so the character page starts at 256. Each kind of
  // property fits one page here, which puts the paragraph page at 384 and the font page at 512.
  const size_t charPage = 128 * ((128 + b.Text.size() + 127) / 128);
  const size_t parPage = charPage + 128;
  const size_t fontPage = parPage + 128;
  // Replaces bytes in a fresh copy of the good file without changing its length, so the other
  // offsets stay right and each case has one defect.
  const auto patched = [&](size_t at, std::string bytes) {
    std::string data = good;
    data.replace(at, bytes.size(), bytes);
    return data;
  };
  const struct {
    // Offsets into a page follow AddPages: 4 is the first run's end, 8 its property offset, 10 the
    // second run's end and 127 the count. In the header page, 14 is the end of the text, 18 the
    // paragraph page, 28 the font page and 96 the page count.
    const char* what;
    // Property offsets count from byte 4, so 7B points at the count byte, 7A just in front of it
    // and 7E past the page. The run end 8E is 142 and leaves the picture, which starts at 137,
    // only five bytes.
    std::string bytes;
    // Only a file too short for the header page is refused; 128 bytes with nothing behind them
    // still load.
    bool reads;
  } cases[] = {
      {"intact", good, true},
      {"text end far past the file", patched(14, "\xFF\xFF\xFF\x7F"), true},
      {"text end inside the header", patched(14, std::string("\x10\0\0\0", 4)), true},
      {"character entry count of 255", patched(charPage + 127, "\xFF"), true},
      {"paragraph entry count of 255", patched(parPage + 127, "\xFF"), true},
      {"run ends going backwards", patched(charPage + 4, std::string("\x81\0\0\0", 4)), true},
      {"run end far past the text", patched(charPage + 4, "\xFF\xFF\xFF\xFF"), true},
      {"property offset past the page", patched(charPage + 8, "\x7E\x00"s), true},
      {"property offset at the count byte", patched(charPage + 8, "\x7B\x00"s), true},
      {"property offset in front of the count byte", patched(charPage + 8, "\x7A\x00"s), true},
      {"property length of 255", patched(parPage + 127 - 27, "\xFF"), true},
      {"paragraph page far past the file", patched(18, "\xFF\xFF"), true},
      {"paragraph page inside the text", patched(18, std::string("\x01\0", 2)), true},
      {"font page far past the file", patched(28, "\xFE\xFF"), true},
      {"font name length past the file", patched(fontPage + 2, "\xF0\xFF"), true},
      {"font name without its zero", patched(fontPage + 5, std::string(40, 'A')), true},
      {"font number 511", patched(charPage + 122, "\xFC\x1C\x00\x07"s), true},
      {"page count beyond the file", patched(96, "\xFF\xFF"), true},
      {"picture data size of 4 GB", patched(128 + 9 + 32, "\xFF\xFF\xFF\xFF"), true},
      {"picture header cut by its paragraph", patched(parPage + 10, std::string("\x8E\0\0\0", 4)), true},
      {"truncated to the header page", good.substr(0, 128), true},
      {"truncated to the text", good.substr(0, charPage), true},
      {"truncated to the character page", good.substr(0, parPage), true},
      {"every byte of the pages set", good.substr(0, charPage) + std::string(good.size() - charPage, '\xFF'), true},
      {"shorter than the header page", good.substr(0, 127), false},
  };
  for (const auto& c : cases) {
    TDoc doc(true);
    Boxes.Asked.clear();
    Options = {};
    Options.Source = DocSource::Memory;
    Options.Format = 5;
    Options.Data = reinterpret_cast<const uint8_t*>(c.bytes.data());
    Options.DataSize = int32_t(c.bytes.size());
    EXPECT_EQ(LoadDocument(doc, Options), c.reads) << c.what;
    EXPECT_TRUE(Boxes.Asked.empty()) << "a memory block has no file name to show";
    // Damaged runs may lose text but must not multiply it: no paragraph may be longer than the
    // whole file.
    for (int32_t i = 0; i < doc.ParCount(); ++i)
      EXPECT_LE(doc.Par(i).Length(), int32_t(c.bytes.size())) << c.what;
  }
  TDoc intact(true);
  Options = {};
  Options.Source = DocSource::Memory;
  Options.Format = 5;
  Options.Data = reinterpret_cast<const uint8_t*>(good.data());
  Options.DataSize = int32_t(good.size());
  ASSERT_TRUE(LoadDocument(intact, Options));
  // Confirms that the undamaged base file is read in full, picture included; the loop above checks
  // only success and length.
  EXPECT_EQ(Texts(intact), (std::vector<std::string>{"Heading|", "\nBody text|"}));
}

TEST_F(WriteReaderTest, FailureWhileReadingShowsTheMessage) {
  // Without the shared managers the font table cannot be turned into fonts: the reader fails
  // inside, and says so in its own words.
  TWriBuilder b;
  b.Text = "text\r\n";
  b.Fonts = {"Arial"};
  const auto file = File("fonts.wri", b.Build());
  // The file is already written at this point; only the load has to run without the managers.
  FreeWriteTestManagers();
  TDoc doc(true);
  Boxes.Answers = {ModalResult::Ok};
  const bool read = Load(doc, file);
  // Restored before the first check, because a failed ASSERT leaves the test at once and TearDown
  // would then free managers that do not exist.
  CreateWriteTestManagers();
  EXPECT_FALSE(read);
  EXPECT_EQ(Options.Format, -1);
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_EQ(Boxes.Asked[0].Text, "Error opening document \"" + file.string() + "\".");
  EXPECT_EQ(Boxes.Asked[0].Kind, MessageKind::Error);
  // The failed load must also give up its hold on the file.
  EXPECT_FALSE(doc.HasFileLock());
}

TEST_F(WriteReaderTest, CorpusWriteFilesOpen) {
  const std::filesystem::path corpus = CorpusDir();
  const struct {
    const char* path;
    const char* text;
  } cases[] = {
      {"doc/poi/test-data/document/MSWriteOld.wri", "Contact MOU"},
      // Text of a figure drawn with box characters.
      {"doc/poi/test-data/document/MSWriteOld.wri", "Radiopath"},
      {"mixed/format-corpus/office/wordprocessing/MSWrite/testWindowsWrite.wri", "Sluwe Sjaantje sloeg de slome slager"},
      {"wri/tika/tika-parsers/tika-parsers-standard/tika-parsers-standard-integration-tests/src/test/resources/"
       "test-documents/testMSWriteFile.wri",
       "ISO/IEC JTC1/SC18/WG8 Document Register"},
  };
  int32_t found = 0;
  for (const auto& c : cases) {
    const std::filesystem::path path = corpus / c.path;
    // A sample that is not there is passed over, so a partial corpus still tests what it has.
    if (!std::filesystem::exists(path)) continue;
    ++found;
    TDoc doc(true);
    ASSERT_TRUE(Load(doc, path)) << c.path;
    EXPECT_EQ(Options.Format, 5) << c.path;
    // The texts are joined because the phrase may stand in any paragraph.
    std::string all;
    for (const std::string& text : Texts(doc)) all += text;
    EXPECT_NE(all.find(c.text), std::string::npos) << c.path;
  }
  // Reported as skipped, so a run without samples does not look like a pass.
  if (found == 0) GTEST_SKIP() << "no corpus at " << corpus;
}

TEST_F(WriteReaderTest, TabTablesAreSharedAndBoundedPerFile) {
  // Each table stays in the program-wide tab manager for good: a file of paragraphs with tab
  // stops of their own registers a bounded number, and a table met again is not looked up in
  // the manager again.
  TWriBuilder b;
  // More than the 4096 tables that one file may register, so the last several hundred paragraphs
  // go beyond the bound.
  constexpr int32_t Paragraphs = 4500;
  for (int32_t i = 0; i < Paragraphs; ++i) {
    b.Text += "a\r\n";
    // The position grows with i, so no two of these paragraphs share a table.
    b.Pars.push_back({uint32_t(b.Text.size()), ParProps(0, 0, 0, 0, 240, 0, {{uint16_t(100 + i), false}})});
  }
  b.Text += "b\r\n";
  // Repeats the stop at 100 of the first paragraph after the bound has been reached: a table
  // already known must still be found.
  b.Pars.push_back({uint32_t(b.Text.size()), ParProps(0, 0, 0, 0, 240, 0, {{100, false}})});
  b.EntriesPerPage = 3;
  // The manager may already hold tables, so the test compares counts before and after the load
  // instead of expecting a total.
  const int32_t before = TabManager().TableCount();
  TDoc doc(true);
  ASSERT_TRUE(LoadBytes(doc, b.Build()));
  ASSERT_EQ(doc.StoryCount(Story::Main), Paragraphs + 1);
  EXPECT_EQ(TabManager().TableCount() - before, 4096);
  const int32_t first = doc.Par(0).Format()[ParValue::TabTable];
  EXPECT_EQ(TabManager().Table(first).Tabs(), std::vector<int32_t>{PackTabStop(100, 0, 0)});
  EXPECT_EQ(doc.Par(Paragraphs).Format()[ParValue::TabTable], first) << "the same stops, the same table";
  EXPECT_EQ(doc.Par(Paragraphs - 1).Format()[ParValue::TabTable], -1) << "beyond the bound: no stops of its own";
}

}  // namespace
}  // namespace tessarin::test
