/*
 * Loads text and compares the resulting paragraphs, written in the builder's notation, with tables
 * of expected ones. The bytes arrive as a file, where a mark or the content decides the encoding,
 * or as a memory block, where a load state says whether they are UTF-16. The fixture registers the
 * reader before a test loads anything. Further tests cover refills of the read buffer, templates,
 * failures and registration, and the last two save the loaded document again and compare the
 * bytes.
 */
#include "document/io/text/PlainTextReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/io/LoadFakes.h"
#include "document/io/text/PlainTextWriter.h"
#include "document/io/text/TextSaveSupport.h"
#include "support/DocBuilder.h"
#include "support/ParBuilder.h"
#include "support/TestPaths.h"

namespace tessarin::test {
namespace {

class PlainTextReaderTest : public TLoadTest {
protected:
  // The base fixture is set up first; the reader has to be registered before a test's first load.
  void SetUp() override {
    TLoadTest::SetUp();
    RegisterTextReader();
  }

  // Format 6 is text, the same number the loader arrives at by itself for "notes.txt" in the
  // registration test.
  bool LoadFile(TDoc& doc, std::string_view bytes, const std::string& name = "t.txt") {
    return Load(doc, File(name, bytes), 6);
  }
  // Options keeps a bare pointer to the caller's bytes, so they must live until LoadDocument
  // returns; a temporary in the call does. Resetting Options first drops what an earlier load in
  // the same test left there.
  bool LoadMemory(TDoc& doc, std::string_view bytes, bool utf16) {
    doc.SetState(LoadState::Utf16Text, utf16);
    Options = {};
    Options.Source = DocSource::Memory;
    Options.Format = 6;
    Options.Data = reinterpret_cast<const uint8_t*>(bytes.data());
    Options.DataSize = int32_t(bytes.size());
    return LoadDocument(doc, Options);
  }

  // The main story, one paragraph per entry, in the builder's notation; each paragraph's plain
  // stream must be the one its content stands for.
  std::vector<std::string> Pars(const TDoc& doc) {
    std::vector<std::string> pars;
    // Both ends are inclusive. An empty text still yields one entry, the empty string, because its
    // document keeps one paragraph.
    for (int32_t i = doc.StoryFirstPar(Story::Main); i <= doc.StoryLastPar(Story::Main); ++i) {
      const TPar& par = doc.Par(i);
      EXPECT_EQ(PlainOf(par.Content()), par.Plain()) << "paragraph " << i << ": " << B.Describe(par);
      pars.push_back(B.Describe(par));
    }
    return pars;
  }


  // Little-endian (or big-endian) UTF-16 bytes of the text.
  static std::string Utf16(std::u16string_view text, bool bigEndian = false) {
    // U+00E9 becomes E9 00, or 00 E9 in big-endian order. Units are written one by one, so a
    // surrogate pair stays two units and a lone surrogate passes through unchanged.
    std::string bytes;
    for (char16_t unit : text) {
      bytes += char(bigEndian ? unit >> 8 : unit & 0xFF);
      bytes += char(bigEndian ? unit & 0xFF : unit >> 8);
    }
    return bytes;
  }

  // Names a failing case in hex, since the texts hold control codes and bytes that are not
  // printable.
  static std::string HexBytesOf(std::string_view bytes) {
    TMemory memory;
    memory.AppendString(bytes);
    return HexBytes(memory);
  }

  TParBuilder B;
};

using TPars = std::vector<std::string>;

// CR LF counts as one end, while a CR or LF without its partner is an end of its own. So
// "a\r\r\nb" is a, a blank line from the first CR, then b behind the pair. A break at the end
// closes its paragraph without opening another: "a\r\n" gives one paragraph.
TEST_F(PlainTextReaderTest, EachKindOfLineEndEndsOneParagraph) {
  const struct {
    const char* name;
    std::string bytes;
    TPars pars;
  } cases[] = {
      {"CR LF", "a\r\nb", {"a{par}", "b"}},
      {"LF", "a\nb", {"a{par}", "b"}},
      {"CR", "a\rb", {"a{par}", "b"}},
      {"blank line of LF", "a\n\nb", {"a{par}", "{par}", "b"}},
      {"blank line of CR", "a\r\rb", {"a{par}", "{par}", "b"}},
      {"blank line of CR LF", "a\r\n\r\nb", {"a{par}", "{par}", "b"}},
      {"two blank lines of LF", "a\n\n\nb\n", {"a{par}", "{par}", "{par}", "b{par}"}},
      {"LF CR is two lone ends", "a\n\rb", {"a{par}", "{par}", "b"}},
      {"CR CR LF", "a\r\r\nb", {"a{par}", "{par}", "b"}},
      {"break at the end", "a\r\n", {"a{par}"}},
      {"one line", "one line", {"one line"}},
      {"only a break", "\n", {"{par}"}},
  };
  for (const auto& c : cases) {
    TDoc doc(true);
    ASSERT_TRUE(LoadFile(doc, c.bytes)) << c.name;
    EXPECT_EQ(Pars(doc), c.pars) << c.name;
    EXPECT_EQ(int32_t(doc.Format()), 6) << c.name;
  }
  // None of these files may raise a message box, not even the one that holds nothing but a break.
  EXPECT_TRUE(Boxes.Asked.empty());
}

TEST_F(PlainTextReaderTest, LineEndSplitByARefillIsStillOneBreak) {
  // The first fill takes 65,536 bytes: the CR is its last byte, the LF the next fill's first.
  const std::string first(65535, 'x');
  TDoc doc(true);
  // The 70,000 z do not fit into one fill either, so the last paragraph has to be put together
  // across a refill. An LF taken as a second break after the CR would add a blank paragraph and
  // make five.
  ASSERT_TRUE(LoadFile(doc, first + "\r\n" + "y\n\n" + std::string(70000, 'z')));
  const TPars pars = Pars(doc);
  ASSERT_EQ(pars.size(), 4u);
  EXPECT_EQ(pars[0], first + "{par}");
  EXPECT_EQ(pars[1], "y{par}");
  EXPECT_EQ(pars[2], "{par}");
  EXPECT_EQ(pars[3], std::string(70000, 'z'));
}

TEST_F(PlainTextReaderTest, ControlCodesBecomeSpecialCharactersOrAreSkipped) {
  const struct {
    // Literals are split after a hex escape when a hex digit follows; "\x0Fb" would be read as a
    // single escape.
    std::string bytes;
    const char* content;
  } cases[] = {
      {"a\tb", "a{tab}b"},
      {"a\vb", "a{line}b"},
      {"a\fb", "a{page}b"},
      {"a\x0F" "b", "a{colbreak}b"},
      {"a\x10" "b", "a{nbhy}b"},
      {"a\x1F" "b", "a{opthy}b"},
      {"a\x96" "b\x97" "c\xA0" "d", "a{endash}b{emdash}c{nbsp}d"},
      {"a\x01\x02\x07\x08\x0E\x11\x1B\x1E" "b", "ab"},
      {"a\x7F" "b", "a\x7F" "b"},
  };
  for (const auto& c : cases) {
    TDoc doc(true);
    ASSERT_TRUE(LoadMemory(doc, c.bytes, false)) << c.content;
    EXPECT_EQ(Pars(doc), TPars{c.content});
  }
}

// The high bytes here do not form UTF-8, so they stay single bytes and no code page is chosen for
// them: Cyrillic bytes come out as the same bytes. The doubled brace in the last row is the
// builder's notation for a literal one, which keeps it apart from a tag.
TEST_F(PlainTextReaderTest, EightBitTextIsKeptByteForByte) {
  const struct {
    const char* name;
    std::string bytes;
    const char* content;
  } cases[] = {
      {"Western 1252", "caf\xE9 \x80 \xFF", "caf\xE9 \x80 \xFF"},
      {"Cyrillic 1251", "\xCF\xF0\xE8\xE2\xE5\xF2", "\xCF\xF0\xE8\xE2\xE5\xF2"},
      {"RTF specials", "a\\b{c}d", "a\\b{{c}d"},
  };
  for (const auto& c : cases) {
    TDoc doc(true);
    ASSERT_TRUE(LoadFile(doc, c.bytes)) << c.name;
    EXPECT_EQ(Pars(doc), TPars{c.content}) << c.name;
  }
}

// One row for the file tests that also check which encoding the document remembers. The mark field
// says whether the file began with a byte order mark, which a later save has to write again.
struct TEncodingCase {
  const char* name;
  std::string bytes;
  TPars pars;
  TTextEncoding encoding;
  bool mark;
};

void ExpectEncoding(const TDoc& doc, const TEncodingCase& c) {
  EXPECT_EQ(int(doc.FileSettings().TextEncoding), int(c.encoding)) << c.name;
  EXPECT_EQ(doc.FileSettings().TextByteOrderMark, c.mark) << c.name;
}

// Without a font manager every font writes code page 1252 only, so characters of other pages
// stay Unicode characters.
TEST_F(PlainTextReaderTest, Utf8FilesAreDecoded) {
  constexpr auto Utf8 = TTextEncoding::Utf8;
  // A character that code page 1252 holds becomes its byte there, as U+20AC becomes 80; others
  // stay UTF-16 units. U+1F600 needs two: 1F600 less 10000 is F600, whose upper bits 3D give D83D
  // and whose lower ten bits 200 give DE00. NUL turns into U+FFFD while the control code 01
  // vanishes. A mark settles the encoding by itself, so malformed bytes behind it are kept as they
  // are and the file still counts as UTF-8.
  const TEncodingCase cases[] = {
      {"mark, ASCII only", "\xEF\xBB\xBF" "a", {"a"}, Utf8, true},
      {"mark, no text", "\xEF\xBB\xBF", {""}, Utf8, true},
      {"two bytes", "caf\xC3\xA9", {"caf\xE9"}, Utf8, false},
      {"two bytes behind a mark", "\xEF\xBB\xBF" "\xC3\xBC", {"\xFC"}, Utf8, true},
      {"three bytes of code page 1252", "\xE2\x82\xAC \xE2\x80\x9E" "x\xE2\x80\x9C", {"\x80 \x84x\x93"}, Utf8, false},
      {"three bytes of no code page", "\xE4\xB8\xAD\xE6\x96\x87", {"{u+4E2D}{u+6587}"}, Utf8, false},
      {"four bytes", "a\xF0\x9F\x98\x80", {"a{u+D83D}{u+DE00}"}, Utf8, false},
      {"other pages without their fonts", "\xD0\x9F\xCE\xB1", {"{u+041F}{u+03B1}"}, Utf8, false},
      {"look-alikes stay characters", "e\xCC\x81 \xC4\x90", {"e{u+0301} {u+0110}"}, Utf8, false},
      {"special characters", "\xC2\xA0\xE2\x80\x93\xE2\x80\x94\xE2\x80\x82\xE2\x80\x83\xE2\x80\x85\t\x0C",
       {"{nbsp}{endash}{emdash}{ensp}{emsp}{qsp}{tab}{page}"}, Utf8, false},
      {"hyphens stay characters", "\xC2\xAD\xE2\x80\x91", {"\xAD{u+2011}"}, Utf8, false},
      {"line ends", "\xC3\xA9\r\n\r\n\xC3\xA8\n\xC3\xAA\r", {"\xE9{par}", "{par}", "\xE8{par}", "\xEA{par}"}, Utf8,
       false},
      {"NUL and control characters", std::string("\xC3\xA9\0\x01" "b", 5), {"\xE9{u+FFFD}b"}, Utf8, false},
      {"a mark inside is a character", "\xC3\xA9\xEF\xBB\xBF", {"\xE9{u+FEFF}"}, Utf8, false},
      {"a malformed byte behind a mark", "\xEF\xBB\xBF" "a\xE9\x80" "b", {"a\xE9\x80" "b"}, Utf8, true},
  };
  for (const auto& c : cases) {
    TDoc doc(true);
    // One row holds NUL and a control code. The check could take such a file for binary and ask
    // about it, as in the NUL test further down.
    doc.SetState(LoadState::NoPlausibilityCheck, true);
    ASSERT_TRUE(LoadFile(doc, c.bytes)) << c.name;
    EXPECT_EQ(Pars(doc), c.pars) << c.name;
    ExpectEncoding(doc, c);
  }
}

TEST_F(PlainTextReaderTest, TextThatIsNotUtf8IsReadAsEightBitText) {
  constexpr auto EightBit = TTextEncoding::EightBit;
  // One malformed place decides for the whole file: in C3 A9 20 E9 the last byte is no UTF-8, so
  // the valid pair in front is kept as two bytes as well. Pure ASCII reads the same either way and
  // counts as eight-bit. In the surrogate row, byte A0 becomes a no-break space, as in other
  // eight-bit text.
  const TEncodingCase cases[] = {
      {"ASCII only", "plain", {"plain"}, EightBit, false},
      {"Latin-1", "caf\xE9", {"caf\xE9"}, EightBit, false},
      {"UTF-8 and Latin-1 mixed", "\xC3\xA9 \xE9", {"\xC3\xA9 \xE9"}, EightBit, false},
      {"lone continuation byte", "a\x80" "b\xC3\xA9", {"a\x80" "b\xC3\xA9"}, EightBit, false},
      {"overlong form", "\xC0\xAF\xC3\xA9", {"\xC0\xAF\xC3\xA9"}, EightBit, false},
      {"encoded surrogate", "\xED\xA0\x80\xC3\xA9", {"\xED{nbsp}\x80\xC3\xA9"}, EightBit, false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", {"\xF4\x90\x80\x80"}, EightBit, false},
      {"sequence cut off by the end", "\xC3\xA9\xE2\x82", {"\xC3\xA9\xE2\x82"}, EightBit, false},
  };
  for (const auto& c : cases) {
    TDoc doc(true);
    ASSERT_TRUE(LoadFile(doc, c.bytes)) << c.name;
    EXPECT_EQ(Pars(doc), c.pars) << c.name;
    ExpectEncoding(doc, c);
  }
}

// The first fill takes 65,536 bytes; the decision covers the whole file, and a sequence that
// the fill cuts is read whole behind the refill.
TEST_F(PlainTextReaderTest, Utf8AcrossRefills) {
  const std::string e = "\xC3\xA9", euro = "\xE2\x82\xAC", cjk = "\xE4\xB8\xAD", emoji = "\xF0\x9F\x98\x80";
  const struct {
    // Also the offset at which the character starts. With 65,533 the first fill holds three of the
    // emoji's four bytes, with 65,535 just one.
    int32_t before;  // ASCII bytes in front of the character
    std::string character;
    std::string content;
  } cases[] = {
      {65535, e, "\xE9"},
      {65535, euro, "\x80"},
      {65534, euro, "\x80"},
      {65534, cjk, "{u+4E2D}"},
      {65533, emoji, "{u+D83D}{u+DE00}"},
      {65534, emoji, "{u+D83D}{u+DE00}"},
      {65535, emoji, "{u+D83D}{u+DE00}"},
  };
  for (const auto& c : cases) {
    TDoc doc(true);
    ASSERT_TRUE(LoadFile(doc, std::string(size_t(c.before), 'x') + c.character + "y\r\nz"));
    EXPECT_EQ(Pars(doc), (TPars{std::string(size_t(c.before), 'x') + c.content + "y{par}", "z"}))
        << c.before << " " << c.content;
    EXPECT_EQ(doc.FileSettings().TextEncoding, TTextEncoding::Utf8);
  }

  // Longer than the first fill, so whatever follows it is seen after a refill at the earliest.
  const std::string tail(70000, 'z');
  TDoc late(true);
  ASSERT_TRUE(LoadFile(late, tail + e, "late.txt"));
  EXPECT_EQ(Pars(late), TPars{tail + "\xE9"}) << "the only multi-byte character is behind the first fill";

  TDoc broken(true);
  // The first fill is valid UTF-8 with a multi-byte character in it. The final E9 still turns the
  // file into eight-bit text, and the leading C3 A9 stays two bytes.
  ASSERT_TRUE(LoadFile(broken, e + tail + "\xE9", "broken.txt"));
  EXPECT_EQ(Pars(broken), TPars{e + tail + "\xE9"}) << "a Latin-1 byte behind the first fill";
  EXPECT_EQ(broken.FileSettings().TextEncoding, TTextEncoding::EightBit);

  // A sequence cut by the end of a fill waits for more bytes; one cut by the end of the file is
  // malformed.
  TDoc cut(true);
  ASSERT_TRUE(LoadFile(cut, e + tail + "\xE2\x82", "cut.txt"));
  EXPECT_EQ(cut.FileSettings().TextEncoding, TTextEncoding::EightBit) << "a sequence cut off by the end";
}

// The plausibility check lets UTF-16 text through although half its bytes are 0.
TEST_F(PlainTextReaderTest, Utf16FilesWithAMark) {
  constexpr auto LE = TTextEncoding::Utf16LE;
  constexpr auto BE = TTextEncoding::Utf16BE;
  const std::string le = "\xFF\xFE", be = "\xFE\xFF";
  const TEncodingCase cases[] = {
      {"little-endian", le + Utf16(u"Hi \u00E9\r\nz"), {"Hi \xE9{par}", "z"}, LE, true},
      {"big-endian", be + Utf16(u"Hi \u00E9\r\nz", true), {"Hi \xE9{par}", "z"}, BE, true},
      {"surrogate pair", le + Utf16(u"a\U0001F600"), {"a{u+D83D}{u+DE00}"}, LE, true},
      {"lone surrogate kept", be + Utf16(u"\xDC00" u"b", true), {"{u+DC00}b"}, BE, true},
      {"no code page", le + Utf16(u"\u4E2D\u0416"), {"{u+4E2D}{u+0416}"}, LE, true},
      {"special characters", le + Utf16(u"\t\u00A0\u2014\u000C"), {"{tab}{nbsp}{emdash}{page}"}, LE, true},
      {"blank lines", be + Utf16(u"a\n\nb\r\r\nc", true), {"a{par}", "{par}", "b{par}", "{par}", "c"}, BE, true},
      {"odd byte at the end", le + Utf16(u"ab") + "c", {"ab"}, LE, true},
      {"only the mark", le, {""}, LE, true},
  };
  for (const auto& c : cases) {
    TDoc doc(true);
    ASSERT_TRUE(LoadFile(doc, c.bytes)) << c.name;
    EXPECT_EQ(Pars(doc), c.pars) << c.name;
    ExpectEncoding(doc, c);
  }
  EXPECT_TRUE(Boxes.Asked.empty());
}

TEST_F(PlainTextReaderTest, NulInAFileIsShownAndTheTextGoesOn) {
  TDoc doc(true);
  Boxes.Answers = {ModalResult::Yes};  // open it as text although it looks binary
  // The length is needed: built from the literal alone, the string would stop at the first NUL.
  // The ten bytes include the NUL at the end, which must show up as a character too.
  ASSERT_TRUE(LoadFile(doc, std::string("ab\0cd\r\nef\0", 10)));
  EXPECT_EQ(Pars(doc), (TPars{"ab{u+FFFD}cd{par}", "ef{u+FFFD}"}));
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_TRUE(Boxes.Asked[0].Optional);
}

// In a memory block NUL is a terminator, unlike in a file. For UTF-16 it takes a whole zero unit:
// the 00 in 61 00 does not end the text, the following 00 00 does.
TEST_F(PlainTextReaderTest, NulEndsTheTextOfAMemoryBlock) {
  TDoc narrow(true);
  ASSERT_TRUE(LoadMemory(narrow, std::string("ab\0cd", 5), false));
  EXPECT_EQ(Pars(narrow), TPars{"ab"});
  TDoc wide(true);
  ASSERT_TRUE(LoadMemory(wide, Utf16(std::u16string(u"a\0b", 3)), true));
  EXPECT_EQ(Pars(wide), TPars{"{u+0061}"});
}

TEST_F(PlainTextReaderTest, Utf16TextFromMemory) {
  // UTF-16 from memory keeps even ASCII letters as Unicode characters, where a file turns them
  // into bytes. Units up to 255 go through the special character mapping, so U+0096 is an en dash
  // while U+2013 stays a character. A mark is dropped at the start only. In the last row the
  // single byte 0A is half a unit and must not be taken for the LF of the CR before it.
  const struct {
    const char* name;
    std::string bytes;
    TPars pars;
  } cases[] = {
      {"without BOM", Utf16(u"Hi"), {"{u+0048}{u+0069}"}},
      {"with BOM", Utf16(u"\uFEFFHi"), {"{u+0048}{u+0069}"}},
      {"BOM inside the text stays", Utf16(u"H\uFEFF"), {"{u+0048}{u+FEFF}"}},
      {"surrogate pair", Utf16(u"a\U0001F600"), {"{u+0061}{u+D83D}{u+DE00}"}},
      {"CR LF", Utf16(u"a\r\nb"), {"{u+0061}{par}", "{u+0062}"}},
      {"blank line of LF", Utf16(u"a\n\nb"), {"{u+0061}{par}", "{par}", "{u+0062}"}},
      {"mapped units up to 255", Utf16(u"\t\u0096\u0097\u00A0\u000B"), {"{tab}{endash}{emdash}{nbsp}{line}"}},
      {"dashes above 255 are characters", Utf16(u"\u2013\u2014"), {"{u+2013}{u+2014}"}},
      {"control units skipped", Utf16(u"a\u0001\u001Bb"), {"{u+0061}{u+0062}"}},
      {"odd byte at the end", Utf16(u"ab") + "c", {"{u+0061}{u+0062}"}},
      {"CR then half a unit", Utf16(u"a\r") + "\n", {"{u+0061}{par}"}},
  };
  for (const auto& c : cases) {
    TDoc doc(true);
    ASSERT_TRUE(LoadMemory(doc, c.bytes, true)) << c.name;
    EXPECT_EQ(Pars(doc), c.pars) << c.name;
  }
}

TEST_F(PlainTextReaderTest, SkipTextContentGivesAnEmptyDocument) {
  TDoc doc(true);
  // The line ends are skipped along with the letters, which leaves one empty paragraph.
  doc.SetState(LoadState::SkipTextContent, true);
  ASSERT_TRUE(LoadFile(doc, "lots\nof\ntext\n"));
  EXPECT_EQ(Pars(doc), TPars{""});
}

TEST_F(PlainTextReaderTest, ParagraphsTakeTheTemplatesStartFormats) {
  TDocBuilder templates;
  std::unique_ptr<TDoc> model = templates.Build("{b1}{sz28}Template\nSecond\n");
  // Only the first template paragraph gets these values. Both loaded lines must show its indent,
  // which proves that the second line does not take its format from "Second".
  model->Par(0).Format()[ParValue::LeftIndent] = 720;
  model->Par(0).Format()[ParValue::Table] = 1;
  model->SetDefaultLanguage(1031);
  // The host gets a bare pointer; model keeps ownership and has to outlive the loads. The changes
  // made to it further down reach the next load through the same pointer.
  Host.Template = model.get();

  TDoc doc(true);
  ASSERT_TRUE(LoadFile(doc, "one\ntwo", "first.txt"));
  EXPECT_EQ(Pars(doc), (TPars{"{sz28}{b1}{lang1031}one{par}", "{sz28}{b1}{lang1031}two"}));
  EXPECT_EQ(doc.DefaultLanguage(), 1031);
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(doc.Par(i).Format()[ParValue::LeftIndent], 720) << i;
    EXPECT_EQ(doc.Par(i).Format()[ParValue::Table], 0) << "text has no table rows";
  }
  // The template was asked for once, for format 6, and not once per paragraph.
  EXPECT_EQ(Host.TemplateAsked, std::vector<int32_t>{6});

  // A template without a default language gives no language tag.
  model->SetDefaultLanguage(0);
  TDoc second(true);
  ASSERT_TRUE(LoadFile(second, "x", "second.txt"));
  EXPECT_EQ(Pars(second), TPars{"{sz28}{b1}x"});
  EXPECT_EQ(second.DefaultLanguage(), 0);

  // Memory blocks have no template.
  TDoc pasted(true);
  ASSERT_TRUE(LoadMemory(pasted, "p\nq", false));
  EXPECT_EQ(Pars(pasted), (TPars{"p{par}", "q"}));
  EXPECT_EQ(pasted.Par(0).Format(), DefParFormat());
}

// A failure inside the reader, here from the progress it reports at each line end.
TEST_F(PlainTextReaderTest, FailureWhileReadingShowsTheErrorForFilesOnly) {
  // Calls the reader directly with a context made by hand. Both rounds read the same three bytes
  // from memory, and the file name serves just for the message; what differs is the source, which
  // decides whether the user is told.
  for (const uint8_t source : {DocSource::File, DocSource::Memory}) {
    TDoc doc(true);
    TDocOpeningOptions options;
    options.Source = source;
    options.FileName = "/tmp/letter.txt";
    TLoadContext context(doc, options);
    context.Buffer.AttachMemory(reinterpret_cast<const uint8_t*>("a\nb"), 3);
    // The exception must not leave ReadPlainText: the reader turns it into a false result. The
    // text needs its line end, or this callback might not be reached.
    context.Buffer.OnProgress = [](int64_t) { throw std::runtime_error("progress failed"); };
    if (source == DocSource::File) Boxes.Answers = {ModalResult::Ok};
    // Drops the message of the file round, which would otherwise count against the memory round.
    Boxes.Asked.clear();
    EXPECT_FALSE(ReadPlainText(context));
    if (source == DocSource::File) {
      ASSERT_EQ(Boxes.Asked.size(), 1u);
      EXPECT_EQ(Boxes.Asked[0].Text, "Error opening document \"/tmp/letter.txt\".");
      EXPECT_EQ(Boxes.Asked[0].Kind, MessageKind::Error);
    } else {
      EXPECT_TRUE(Boxes.Asked.empty());
    }
  }
}

TEST_F(PlainTextReaderTest, RegistersForTheTextFormatOnly) {
  // SetUp has registered the reader already, so it is taken out first to show that
  // RegisterTextReader puts it back.
  SetDocReader(TDocFormat::Text, nullptr);
  EXPECT_FALSE(HasDocReader(TDocFormat::Text));
  RegisterTextReader();
  EXPECT_TRUE(HasDocReader(TDocFormat::Text));
  EXPECT_FALSE(HasDocReader(TDocFormat::Rtf));
  TDoc doc(true);
  // No format is passed here, so the loader has to find out that it is text and store 6 in
  // Options.
  ASSERT_TRUE(Load(doc, File("notes.txt", "detected\n")));
  EXPECT_EQ(Options.Format, 6);
  EXPECT_EQ(Pars(doc), TPars{"detected{par}"});
}

// A file with CR LF line ends comes back from a save byte for byte, in the encoding it was read
// in, but for the line end after its last line.
TEST_F(PlainTextReaderTest, SavingWhatWasReadGivesTheSameBytes) {
  // Includes characters a conversion could easily change: no-break space, soft and non-breaking
  // hyphen, and an e with a separate accent that must not be merged into one letter.
  const std::string utf8 =
      "UTF-8 \xC3\xA9 \xC3\xA0 \xE2\x80\x94 \xD0\x9F\xD1\x80\xD0\xB8 \xCE\xB1 \xE4\xB8\xAD \xF0\x9F\x98\x80 "
      "\xC2\xA0\xC2\xAD\xE2\x80\x91 e\xCC\x81 \xE2\x82\xAC\xE2\x80\x83\t\x0C" "end";
  const std::string texts[] = {
      "caf\xE9\r\n\r\n\tna\xEF" "ve \x96 \x97 \xA0!\r\nlast",
      "a\\b{c}\x0C" "d",
      "\xEF\xBB\xBF" + utf8 + "\r\n",
      utf8 + "\r\n\r\nline",
      "\xEF\xBB\xBF" "ASCII behind a mark",
      "\xFF\xFE" + Utf16(u"Hi \u00E9 \u041F\u03B1 \u4E2D \U0001F600 \xDC00\u00A0\r\n\r\nz"),
      "\xFE\xFF" + Utf16(u"Hi \u00E9 \u041F\u03B1 \u4E2D \U0001F600\u2014\r\n", true),
  };
  for (const std::string& text : texts) {
    TDoc doc(true);
    doc.SetState(LoadState::RepairTrailingStructure, true);  // as documents with a window have it
    ASSERT_TRUE(LoadFile(doc, text));
    // CR LF takes four bytes in UTF-16 and two otherwise, also behind a UTF-8 mark.
    const size_t lineEnd = text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") ? 4 : 2;
    // Big-endian text ends its last line with 00 0D 00 0A, so its last byte is the LF byte and
    // four bytes go. The little-endian row ends in z and stays whole.
    const std::string expected = text.back() == '\n' ? text.substr(0, text.size() - lineEnd) : text;
    EXPECT_EQ(SaveToBytes(doc), expected) << HexBytesOf(text);
  }
}

// Real text files of other programs (UTF-8 and ASCII with LF line ends) open and save back
// byte for byte, but for CR LF line ends and no line end after the last line; the UTF-8 ones
// are read as UTF-8.
TEST_F(PlainTextReaderTest, CorpusTextFilesSaveBackUnchanged) {
  const std::filesystem::path corpus = CorpusDir();
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  int32_t files = 0;
  int32_t utf8Files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    std::string extension = entry.path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) { return char(std::tolower(c)); });
    if (!entry.is_regular_file() || extension != ".txt") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    // Read in binary mode, so the line ends arrive as they are in the file.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string expected;
    // Rewrites line ends the way a save does: the CR of a CR LF is passed over, and its LF, like a
    // lone CR or LF, adds CR LF. "a\nb\r\n" becomes "a\r\nb\r\n". Going byte by byte suits ASCII
    // and UTF-8, where 0D and 0A do not occur inside a longer character.
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
      expected += bytes[i] == '\r' || bytes[i] == '\n' ? std::string("\r\n") : std::string(1, bytes[i]);
    }
    // Takes off one line end, so blank lines in front of it remain: "a\n\n" is expected back as
    // "a\r\n".
    if (expected.ends_with("\r\n")) expected.resize(expected.size() - 2);

    TDoc doc(true);
    doc.SetState(LoadState::RepairTrailingStructure, true);
    doc.SetState(LoadState::NoPlausibilityCheck, true);
    ASSERT_TRUE(Load(doc, entry.path(), 6)) << entry.path();
    EXPECT_EQ(SaveToBytes(doc), expected) << entry.path();
    ++files;
    if (doc.FileSettings().TextEncoding == TTextEncoding::Utf8) ++utf8Files;
  }
  // Without these two checks a corpus folder with no text files, or with none in UTF-8, would pass
  // without having tested anything.
  EXPECT_GT(files, 0);
  EXPECT_GT(utf8Files, 0);
}

}  // namespace
}  // namespace tessarin::test
