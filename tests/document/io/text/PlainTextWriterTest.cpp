/*
 * Runs the plain text writer over ranges of small documents and compares the exact bytes it emits.
 * A test builds a document from marked-up text, the helpers in the fixture choose a range and a
 * target, and the writer sends its bytes to a fake output that keeps them in a string. The target
 * decides more than the destination: file and memory output differ in the last line break, list
 * labels, no-break spaces and encoding, so many tests write the same document both ways. The last
 * two tests use the fake output directly, because they need its counters or its switches for
 * failures.
 */
#include "document/io/text/PlainTextWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/layout/TextOfRanges.h"
#include "document/layout/TextQueryFixture.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "foundation/Errors.h"
#include "support/TableBuilder.h"

namespace tessarin::test {
namespace {

// Collects what the writer emits; a test can make writing or flushing fail.
class TFakeWriteOutput final : public IDocWriteOutput {
public:
  void WriteBytes(const uint8_t* data, int32_t count) override {
    // Thrown before the append, so a failed write adds nothing to Bytes.
    if (FailWrites) throw TFileError(TFileError::Kind::Write, "out.txt");
    Bytes.append(reinterpret_cast<const char*>(data), size_t(count));
  }
  void FlushWriteBuffer() override {
    // Counted before the throw, so a cancelled flush is still counted.
    ++Flushes;
    if (CancelFlush) throw TAbort();
  }
  void UpdateSaveProgress(int32_t par) override { Progress.push_back(par); }

  std::string Bytes;
  int32_t Flushes = 0;
  std::vector<int32_t> Progress;
  bool FailWrites = false;
  bool CancelFlush = false;
};

enum class TTarget { File, Memory };

class PlainTextWriterTest : public TTextQueryTest {
protected:
  // The range ends at the last paragraph's Length(), which counts the paragraph mark: for "ij"
  // with its mark that is 3. The final mark is therefore inside the range, and the writer decides
  // what becomes of it.
  static TDocRange WholeMainStory(const TDoc& doc) {
    const int32_t last = doc.StoryLastPar(Story::Main);
    TDocRange range;
    MakeDocRange(0, 0, last, doc.Par(last).Length(), range);
    return range;
  }
  static TDocRange Range(int32_t startPar, int32_t startOffset, int32_t finishPar, int32_t finishOffset) {
    TDocRange range;
    MakeDocRange(startPar, startOffset, finishPar, finishOffset, range);
    return range;
  }

  // The bytes written; the write must succeed.
  std::string Write(TDoc& doc, const TDocRange& range, TTarget target, uint8_t flags = 0, bool utf16 = false) {
    // Encoding is asked for twice, by the flag given to the constructor and by the argument of
    // WritePlainText, so UTF-16 tests pass both.
    TFakeWriteOutput output;
    TPlainTextWriter writer(doc, output, range, flags, target == TTarget::Memory);
    EXPECT_EQ(writer.WritePlainText(utf16), 0);
    return output.Bytes;
  }
  std::string Write(TDoc& doc, TTarget target, uint8_t flags = 0) {
    return Write(doc, WholeMainStory(doc), target, flags);
  }

  // Splits each UTF-16 unit into two bytes, low byte first unless bigEndian is set: U+263A gives
  // 3A 26, or 26 3A. No byte-order mark is added; tests that expect one put it in front
  // themselves.
  static std::string Utf16(std::u16string_view text, bool bigEndian = false) {
    std::string bytes;
    for (char16_t unit : text) {
      bytes += char(bigEndian ? unit >> 8 : unit & 0xFF);
      bytes += char(bigEndian ? unit & 0xFF : unit >> 8);
    }
    return bytes;
  }
};

// A letter stands between neighbouring codes, so a code that is dropped, doubled or mapped wrongly
// shows up at a known place in the result.
constexpr const char* Specials =
    "a{tab}b{line}c{colbreak}d{page}e{nbsp}f{nbhy}g{emdash}h{endash}i{ensp}j{emsp}k{qsp}l{opthy}m{note}n{u+20AC}"
    "o{pic 999999}p{par}q{sect A}r\n";

TEST_F(PlainTextWriterTest, EightBitOutputMapsEveryCode) {
  TDoc& doc = Build(Specials);
  // The optional hyphen and the note leave nothing in ordinary output, while single-line output
  // turns the optional hyphen and both dashes into "-" and each break or tab into a space. The
  // no-break space stays A0 only in the ordinary file. The literal is split after \xA0 because a
  // following "f" would be read as another hex digit.
  const struct {
    const char* name;
    TTarget target;
    uint8_t flags;
    std::string bytes;
  } cases[] = {
      {"file", TTarget::File, 0, "a\tb\r\nc\r\nd\fe\xA0" "f-g\x97h\x96i j k lmn\x80o p\r\nq\r\nr"},
      {"memory", TTarget::Memory, 0, "a\tb\r\nc\r\nd\fe f-g\x97h\x96i j k lmn\x80o p\r\nq\r\nr\r\n"},
      {"single-line file", TTarget::File, PlainTextFlag::SingleLine, "a b c d e f-g-h-i j k l-mn\x80o p q r"},
      {"single-line memory", TTarget::Memory, PlainTextFlag::SingleLine, "a b c d e f-g-h-i j k l-mn\x80o p q r "},
  };
  for (const auto& c : cases) EXPECT_EQ(Write(doc, c.target, c.flags), c.bytes) << c.name;
}

// The break is dropped only when the range takes in the final paragraph mark. A range that stops
// earlier, such as "cd" to "e", gives the same bytes for both targets.
TEST_F(PlainTextWriterTest, FilesEndWithoutTheLastParagraphsLineBreak) {
  const struct {
    const char* text;
    TDocRange range;  // Finish.Par -1: the whole main story
    std::string file, memory;
  } cases[] = {
      {"a\nb\n", Range(0, 0, -1, 0), "a\r\nb", "a\r\nb\r\n"},
      {"one line\n", Range(0, 0, -1, 0), "one line", "one line\r\n"},
      {"\n", Range(0, 0, -1, 0), "", "\r\n"},
      {"abcd\n", Range(0, 1, 0, 3), "bc", "bc"},
      {"abcd\nefgh\n", Range(0, 2, 1, 1), "cd\r\ne", "cd\r\ne"},
      {"abcd\nefgh\nij\n", Range(0, 2, 2, 3), "cd\r\nefgh\r\nij", "cd\r\nefgh\r\nij\r\n"},
      {"abcd\n", Range(0, 2, 0, 2), "", ""},
  };
  for (const auto& c : cases) {
    TDoc& doc = Build(c.text);
    TDocRange range = c.range;
    // The whole story can be measured only once the document of this case is built, so the table
    // holds -1 until then.
    if (range.Finish.Par < 0) range = WholeMainStory(doc);
    EXPECT_EQ(Write(doc, range, TTarget::File), c.file) << c.text;
    EXPECT_EQ(Write(doc, range, TTarget::Memory), c.memory) << c.text;
  }
}

TEST_F(PlainTextWriterTest, LastParagraphWithoutAMarkKeepsItsLastCharacter) {
  TDoc& doc = Build("first\nx\n");
  // Replaces the second paragraph, mark included, by bare text. A writer that cut off the last
  // unit without looking at it would give "las".
  Builder().Pars().Fill(doc.Par(1), "last");
  EXPECT_EQ(Write(doc, TTarget::File), "first\r\nlast");
}

TEST_F(PlainTextWriterTest, TableRowsBecomeLinesOfTabSeparatedCells) {
  TTableBuilder tables;
  tables.Row("r0", {1440, 2880});
  tables.Row("r1", {1440, 2880});
  std::unique_ptr<TDoc> doc = tables.Build("Before\n[[A{cell}B{cell}{row r0}C{cell}D{cell}{row r1}]]After\n");
  // The mark between two cells becomes a tab and the end of a row a line break, so the last cell
  // of a row has no tab after it.
  EXPECT_EQ(Write(*doc, TTarget::File), "Before\r\nA\tB\r\nC\tD\r\nAfter");
  EXPECT_EQ(Write(*doc, TTarget::File, PlainTextFlag::SingleLine), "Before A B C D After");
  EXPECT_EQ(Write(*doc, WholeMainStory(*doc), TTarget::Memory, PlainTextFlag::Utf16, true),
            Utf16(u"Before\r\nA\tB\r\nC\tD\r\nAfter\r\n"));
  EXPECT_FALSE(doc->HasState(TextState::TabbedTables)) << "the state is pushed for the write only";
}

TEST_F(PlainTextWriterTest, FilesKeepListLabelsAndMemoryLeavesThemOut) {
  TDoc& doc = Build("one\ntwo\nplain\nbullet\n");
  TAutoList& numbered = doc.AddList(std::make_unique<TAutoList>());
  numbered.Kind = ListKind::Simple;
  TAutoList& bullets = doc.AddList(std::make_unique<TAutoList>());
  bullets.Kind = ListKind::Simple;
  bullets.Levels[0].NumberKind = 23;
  // Links the paragraph to its list and sets the label by hand, so the numbers expected below are
  // the ones given here and not the result of any counting.
  const auto makeItem = [&](int32_t par, const TAutoList& list, const char* label) {
    doc.Par(par).Format()[ParValue::AutoList] = list.TagRef();
    doc.Par(par).SetLabel(Builder().Pars().Par(label));
  };
  makeItem(0, numbered, "{u+0031}{u+002E}{tab}");
  makeItem(1, numbered, "{u+0032}{u+002E}{tab}");
  makeItem(3, bullets, "{u+2022}{tab}");
  Hooks.Services.ListLevel = {true, TListFollow::Tab};

  // The label text brings the space that stands for its tab; the writer adds none then.
  EXPECT_EQ(Write(doc, TTarget::File), "1. one\r\n2. two\r\nplain\r\n* bullet");
  EXPECT_EQ(Write(doc, TTarget::Memory), "one\r\ntwo\r\nplain\r\nbullet\r\n");
  EXPECT_EQ(Write(doc, WholeMainStory(doc), TTarget::File, PlainTextFlag::Utf16, true),
            Utf16(u"1. one\r\n2. two\r\nplain\r\n* bullet"));
  // The UTF-8 setting changes no byte here, since all the expected text is ASCII, with the bullet
  // written as "*".
  doc.FileSettings().TextEncoding = TTextEncoding::Utf8;
  EXPECT_EQ(Write(doc, TTarget::File), "1. one\r\n2. two\r\nplain\r\n* bullet");
  doc.FileSettings().TextEncoding = TTextEncoding::EightBit;
  // Only pieces that cover their whole paragraph have the label.
  EXPECT_EQ(Write(doc, Range(0, 1, 1, 2), TTarget::File), "ne\r\ntw");
  // Paragraph 1 is covered from its start through its mark and keeps "2. ", while paragraph 2 is
  // cut after "pl".
  EXPECT_EQ(Write(doc, Range(1, 0, 2, 2), TTarget::File), "2. two\r\npl");
  // A label without a trailing space gets one.
  Hooks.Services.ListLevel = {true, TListFollow::Nothing};
  doc.Par(0).SetLabel(Builder().Pars().Par("{u+0031}{u+002E}"));
  // Offset 4 lies behind the three letters and the mark, so the paragraph counts as whole and gets
  // its label.
  EXPECT_EQ(Write(doc, Range(0, 0, 0, 4), TTarget::File), "1. one");
}

TEST_F(PlainTextWriterTest, Utf16OutputKeepsUnicodeCharacters) {
  TDoc& doc = Build("a{tab}b{u+263A}{u+D83D}{u+DE00}{emdash}\nz\n");
  EXPECT_EQ(Write(doc, WholeMainStory(doc), TTarget::Memory, PlainTextFlag::Utf16, true),
            Utf16(u"a\tb\u263A\U0001F600\u2014\r\nz\r\n"));
  // Question marks are counted by UTF-16 unit: one for U+263A and two for the surrogate pair,
  // hence three. The em dash has an 8-bit code and survives as 97.
  EXPECT_EQ(Write(doc, WholeMainStory(doc), TTarget::Memory), "a\tb???\x97\r\nz\r\n");
}

// A document read from a UTF-8 or UTF-16 file is saved in that encoding, with its byte-order
// mark when the file had one; memory blocks and single-line text stay as they were. An 8-bit
// file that would lose characters the system's code page lacks is written as UTF-8.
TEST_F(PlainTextWriterTest, FileOutputKeepsTheEncodingTheFileWasReadIn) {
  TDoc& doc = Build("caf\xE9{tab}{u+4E2D}{u+D83D}{u+DE00}{nbsp}{endash}{opthy}\nz\n");
  // The optional hyphen at the end of the first line is missing here on purpose: ordinary output
  // leaves it out in Unicode too.
  const std::u16string text = u"caf\u00E9\t\u4E2D\U0001F600\u00A0\u2013\r\nz";
  const std::string utf8 = "caf\xC3\xA9\t\xE4\xB8\xAD\xF0\x9F\x98\x80\xC2\xA0\xE2\x80\x93\r\nz";
  // The mark setting has no effect on an 8-bit document that is written as UTF-8 for its
  // characters' sake: both of its rows expect no byte-order mark.
  const struct {
    TTextEncoding encoding;
    bool mark;
    std::string bytes;
  } cases[] = {
      {TTextEncoding::EightBit, false, utf8},
      {TTextEncoding::EightBit, true, utf8},
      {TTextEncoding::Utf8, false, utf8},
      {TTextEncoding::Utf8, true, "\xEF\xBB\xBF" + utf8},
      {TTextEncoding::Utf16LE, false, Utf16(text)},
      {TTextEncoding::Utf16LE, true, "\xFF\xFE" + Utf16(text)},
      {TTextEncoding::Utf16BE, true, "\xFE\xFF" + Utf16(text, true)},
  };
  for (const auto& c : cases) {
    doc.FileSettings().TextEncoding = c.encoding;
    doc.FileSettings().TextByteOrderMark = c.mark;
    EXPECT_EQ(Write(doc, TTarget::File), c.bytes) << int(c.encoding) << " " << c.mark;
    EXPECT_EQ(Write(doc, TTarget::Memory), "caf\xE9\t??? \x96\r\nz\r\n") << int(c.encoding);
    // The two hyphens are the en dash and the optional hyphen, which single-line output makes
    // visible.
    EXPECT_EQ(Write(doc, TTarget::File, PlainTextFlag::SingleLine), "caf\xE9 ??? -- z") << int(c.encoding);
  }
}

TEST_F(PlainTextWriterTest, ProgressFollowsTheParagraphsAndFilesAreFlushedOnce) {
  TDoc& doc = Build("a\nb\nc\nd\n");
  for (const TTarget target : {TTarget::File, TTarget::Memory}) {
    TFakeWriteOutput output;
    // The range starts at paragraph 1, yet progress is expected from 0: the numbers count from the
    // start of the range, not of the document.
    TPlainTextWriter writer(doc, output, Range(1, 0, 3, 1), 0, target == TTarget::Memory);
    ASSERT_EQ(writer.WritePlainText(false), 0);
    EXPECT_EQ(output.Progress, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(output.Flushes, target == TTarget::File ? 1 : 0);
  }
}

TEST_F(PlainTextWriterTest, EveryFailureEndsTheWriteWithTwo) {
  TDoc& doc = Build("a\nb\n");
  {
    TFakeWriteOutput output;
    // The abort comes from the flush, after the text has been handed over, and must still turn
    // into the result 2 instead of leaving WritePlainText as an exception.
    output.CancelFlush = true;
    TPlainTextWriter writer(doc, output, WholeMainStory(doc), 0, false);
    EXPECT_EQ(writer.WritePlainText(false), 2) << "a cancelled write error";
  }
  {
    TFakeWriteOutput output;
    output.FailWrites = true;
    TPlainTextWriter writer(doc, output, WholeMainStory(doc), 0, true);
    EXPECT_EQ(writer.WritePlainText(true), 2) << "a failed write";
  }
  {
    TFakeWriteOutput output;
    // Paragraph 50 does not exist in this document of two paragraphs; the call must return 2 and
    // let no exception out.
    TPlainTextWriter writer(doc, output, Range(0, 0, 50, 0), 0, false);
    EXPECT_EQ(writer.WritePlainText(false), 2) << "a range beyond the document";
  }
}

}  // namespace
}  // namespace tessarin::test
