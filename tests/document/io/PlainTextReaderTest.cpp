/*
 * Loads short texts in the text format and compares the paragraphs, described in the builder's
 * notation, with the expected ones. A text comes in as a file or as a memory block, and a block
 * may hold UTF-16; several tests pin down where the two sources differ, such as NUL characters,
 * the template and the error box. Pars() is the common way to read a result. The last two tests
 * send the loaded document through TPlainTextWriter and compare the bytes written with those read.
 */
#include "document/io/PlainTextReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/io/LoadFakes.h"
#include "document/io/PlainTextWriter.h"
#include "support/DocBuilder.h"
#include "support/ParBuilder.h"
#include "support/TestPaths.h"

namespace tessarin::test {
namespace {

class PlainTextReaderTest : public TLoadTest {
protected:
  // The reader is registered anew for each test, since RegistersForTheTextFormatOnly takes it out
  // of the table.
  void SetUp() override {
    TLoadTest::SetUp();
    RegisterTextReader();
  }

  // 6 names the text format outright; without it the load has to find the format itself, as
  // RegistersForTheTextFormatOnly shows.
  bool LoadFile(TDoc& doc, std::string_view bytes, const std::string& name = "t.txt") {
    return Load(doc, File(name, bytes), 6);
  }
  bool LoadMemory(TDoc& doc, std::string_view bytes, bool utf16) {
    // The kind of text is a state of the document, not an option of the load, so it has to be set
    // before LoadDocument.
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
    for (int32_t i = doc.StoryFirstPar(Story::Main); i <= doc.StoryLastPar(Story::Main); ++i) {
      const TPar& par = doc.Par(i);
      EXPECT_EQ(PlainOf(par.Content()), par.Plain()) << "paragraph " << i << ": " << B.Describe(par);
      pars.push_back(B.Describe(par));
    }
    return pars;
  }

  // The whole main story as the save to a file writes it.
  static std::string SaveToBytes(TDoc& doc) {
    class TStringOutput final : public IDocWriteOutput {
    public:
      void WriteBytes(const uint8_t* data, int32_t count) override {
        Bytes.append(reinterpret_cast<const char*>(data), size_t(count));
      }
      void FlushWriteBuffer() override {}
      void UpdateSaveProgress(int32_t) override {}
      std::string Bytes;
    };
    const int32_t last = doc.StoryLastPar(Story::Main);
    TDocRange range;
    // From the start of paragraph 0 to the full length of the last paragraph, which counts its end
    // mark if it has one.
    MakeDocRange(0, 0, last, doc.Par(last).Length(), range);
    TStringOutput output;
    TPlainTextWriter writer(doc, output, range, 0, false);
    EXPECT_EQ(writer.WritePlainText(false), 0);
    return output.Bytes;
  }

  // Little-endian UTF-16 bytes of the text.
  static std::string Utf16(std::u16string_view text) {
    std::string bytes;
    for (char16_t unit : text) {
      // Low byte first, whatever the byte order of the machine: U+FEFF gives FF FE.
      bytes += char(unit & 0xFF);
      bytes += char(unit >> 8);
    }
    return bytes;
  }

  TParBuilder B;
};

using TPars = std::vector<std::string>;

// CR LF is one break, and otherwise each CR or LF ends a paragraph by itself, so CR CR LF makes
// two. A last line without a break becomes a paragraph without {par}, while a break at the very
// end opens no empty paragraph after it: "a\r\n" is just "a{par}".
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
  EXPECT_TRUE(Boxes.Asked.empty());
}

TEST_F(PlainTextReaderTest, LineEndSplitByARefillIsStillOneBreak) {
  // The first fill takes 65,536 bytes: the CR is its last byte, the LF the next fill's first.
  const std::string first(65535, 'x');
  TDoc doc(true);
  // 135,540 bytes in all, more than two fills of that size, so the run of z is cut by a refill as
  // well.
  ASSERT_TRUE(LoadFile(doc, first + "\r\n" + "y\n\n" + std::string(70000, 'z')));
  const TPars pars = Pars(doc);
  ASSERT_EQ(pars.size(), 4u);
  EXPECT_EQ(pars[0], first + "{par}");
  EXPECT_EQ(pars[1], "y{par}");
  EXPECT_EQ(pars[2], "{par}");
  EXPECT_EQ(pars[3], std::string(70000, 'z'));
}

// Codes with a meaning in the document become special characters, 0x96, 0x97 and 0xA0 among them;
// the other codes below 0x20 listed here vanish, and 0x7F stays a character. Splitting the
// literals keeps a "b" from being read as one more hex digit.
TEST_F(PlainTextReaderTest, ControlCodesBecomeSpecialCharactersOrAreSkipped) {
  const struct {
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

// No character set is applied while reading, so the two UTF-8 bytes of an accented letter stay two
// characters and a UTF-8 byte order mark stays three. "{{" is the builder's notation for a brace
// in the text.
TEST_F(PlainTextReaderTest, EightBitTextIsKeptByteForByte) {
  const struct {
    const char* name;
    std::string bytes;
    const char* content;
  } cases[] = {
      {"Western 1252", "caf\xE9 \x80 \xFF", "caf\xE9 \x80 \xFF"},
      {"Cyrillic 1251", "\xCF\xF0\xE8\xE2\xE5\xF2", "\xCF\xF0\xE8\xE2\xE5\xF2"},
      {"UTF-8 without BOM", "caf\xC3\xA9", "caf\xC3\xA9"},
      {"UTF-8 with BOM", "\xEF\xBB\xBF" "a", "\xEF\xBB\xBF" "a"},
      {"RTF specials", "a\\b{c}d", "a\\b{{c}d"},
  };
  for (const auto& c : cases) {
    TDoc doc(true);
    ASSERT_TRUE(LoadFile(doc, c.bytes)) << c.name;
    EXPECT_EQ(Pars(doc), TPars{c.content}) << c.name;
  }
}

TEST_F(PlainTextReaderTest, NulInAFileIsShownAndTheTextGoesOn) {
  TDoc doc(true);
  Boxes.Answers = {ModalResult::Yes};  // open it as text although it looks binary
  // The length has to be given, as the string would otherwise stop at the first NUL: 2 + 1 + 2 + 2
  // + 2 + 1 makes 10.
  ASSERT_TRUE(LoadFile(doc, std::string("ab\0cd\r\nef\0", 10)));
  EXPECT_EQ(Pars(doc), (TPars{"ab{u+FFFD}cd{par}", "ef{u+FFFD}"}));
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_TRUE(Boxes.Asked[0].Optional);
}

// The sizes passed are 5 and 6 bytes, so it is the NUL that cuts the text and not the size. In
// UTF-16 the NUL is a whole unit: the zero high byte of "a", stored as 61 00, must not end it.
TEST_F(PlainTextReaderTest, NulEndsTheTextOfAMemoryBlock) {
  TDoc narrow(true);
  ASSERT_TRUE(LoadMemory(narrow, std::string("ab\0cd", 5), false));
  EXPECT_EQ(Pars(narrow), TPars{"ab"});
  TDoc wide(true);
  ASSERT_TRUE(LoadMemory(wide, Utf16(std::u16string(u"a\0b", 3)), true));
  EXPECT_EQ(Pars(wide), TPars{"{u+0061}"});
}

// U+2013 is kept as a character while unit 0x96 becomes the dash tag. A surrogate pair is stored
// as its two units. A single byte left at the end is dropped, even a 0x0A after a CR, which
// therefore still makes just one break.
TEST_F(PlainTextReaderTest, Utf16TextFromMemory) {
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

// What remains is one empty paragraph without an end mark, not a document without paragraphs.
TEST_F(PlainTextReaderTest, SkipTextContentGivesAnEmptyDocument) {
  TDoc doc(true);
  doc.SetState(LoadState::SkipTextContent, true);
  ASSERT_TRUE(LoadFile(doc, "lots\nof\ntext\n"));
  EXPECT_EQ(Pars(doc), TPars{""});
}

TEST_F(PlainTextReaderTest, ParagraphsTakeTheTemplatesStartFormats) {
  TDocBuilder templates;
  std::unique_ptr<TDoc> model = templates.Build("{b1}{sz28}Template\nSecond\n");
  model->Par(0).Format()[ParValue::LeftIndent] = 720;
  // Set so that the test can see this one value is not taken over, while the indent set beside it
  // is.
  model->Par(0).Format()[ParValue::Table] = 1;
  model->SetDefaultLanguage(1031);
  Host.Template = model.get();

  TDoc doc(true);
  ASSERT_TRUE(LoadFile(doc, "one\ntwo", "first.txt"));
  // Each paragraph opens with its own size, bold and language tags; they are not carried over from
  // the paragraph before.
  EXPECT_EQ(Pars(doc), (TPars{"{sz28}{b1}{lang1031}one{par}", "{sz28}{b1}{lang1031}two"}));
  EXPECT_EQ(doc.DefaultLanguage(), 1031);
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(doc.Par(i).Format()[ParValue::LeftIndent], 720) << i;
    EXPECT_EQ(doc.Par(i).Format()[ParValue::Table], 0) << "text has no table rows";
  }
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
  for (const uint8_t source : {DocSource::File, DocSource::Memory}) {
    TDoc doc(true);
    TDocOpeningOptions options;
    options.Source = source;
    options.FileName = "/tmp/letter.txt";
    // ReadPlainText is called directly with the bytes attached from memory for both sources, so
    // the named file need not exist and Source alone decides about the box.
    TLoadContext context(doc, options);
    context.Buffer.AttachMemory(reinterpret_cast<const uint8_t*>("a\nb"), 3);
    // The first line end throws; the reader has to catch it and return false.
    context.Buffer.OnProgress = [](int64_t) { throw std::runtime_error("progress failed"); };
    if (source == DocSource::File) Boxes.Answers = {ModalResult::Ok};
    // The file pass runs first and leaves its box in the list, which would make the memory pass
    // fail.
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
  // A null reader clears the entry, so the later check proves that RegisterTextReader filled it.
  SetDocReader(TDocFormat::Text, nullptr);
  EXPECT_FALSE(HasDocReader(TDocFormat::Text));
  RegisterTextReader();
  EXPECT_TRUE(HasDocReader(TDocFormat::Text));
  EXPECT_FALSE(HasDocReader(TDocFormat::Rtf));
  TDoc doc(true);
  ASSERT_TRUE(Load(doc, File("notes.txt", "detected\n")));
  EXPECT_EQ(Options.Format, 6);
  EXPECT_EQ(Pars(doc), TPars{"detected{par}"});
}

// A file with CR LF line ends comes back from a save byte for byte, but for the line end after
// its last line; UTF-8 text read as 8-bit text keeps its characters.
TEST_F(PlainTextReaderTest, SavingWhatWasReadGivesTheSameBytes) {
  const std::string texts[] = {"caf\xE9\r\n\r\n\tna\xEF" "ve \x96 \x97 \xA0!\r\nlast",
                               "\xEF\xBB\xBF" "UTF-8 \xC3\xA9 \xC3\xA0 \xC3\x96 \xE2\x80\x94\r\n", "a\\b{c}\x0C" "d"};
  for (const std::string& text : texts) {
    TDoc doc(true);
    doc.SetState(LoadState::RepairTrailingStructure, true);  // as documents with a window have it
    ASSERT_TRUE(LoadFile(doc, text));
    const std::string expected = text.back() == '\n' ? text.substr(0, text.size() - 2) : text;
    EXPECT_EQ(SaveToBytes(doc), expected);
  }
}

// Real text files of other programs (UTF-8 and ASCII with LF line ends) open and save back
// byte for byte, but for CR LF line ends and no line end after the last line.
TEST_F(PlainTextReaderTest, CorpusTextFilesSaveBackUnchanged) {
  const std::filesystem::path corpus = CorpusDir();
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  int32_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    std::string extension = entry.path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) { return char(std::tolower(c)); });
    if (!entry.is_regular_file() || extension != ".txt") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string expected;
    // A CR before an LF is passed over and the LF writes the pair; a lone CR or LF writes the pair
    // too. "a\r\nb\nc" becomes "a\r\nb\r\nc".
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
      expected += bytes[i] == '\r' || bytes[i] == '\n' ? std::string("\r\n") : std::string(1, bytes[i]);
    }
    // One line end goes, not a run of them: "a\n\n" has become "a\r\n\r\n" and is expected as
    // "a\r\n".
    if (expected.ends_with("\r\n")) expected.resize(expected.size() - 2);

    TDoc doc(true);
    doc.SetState(LoadState::RepairTrailingStructure, true);
    doc.SetState(LoadState::NoPlausibilityCheck, true);
    ASSERT_TRUE(Load(doc, entry.path(), 6)) << entry.path();
    EXPECT_EQ(SaveToBytes(doc), expected) << entry.path();
    ++files;
  }
  // Keeps a corpus folder without text files from passing with nothing compared.
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace tessarin::test
