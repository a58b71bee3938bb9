/*
 * Builds small documents from a text notation, writes them as RTF into memory and compares the
 * emitted bytes with expected fragments or whole bodies. A test builds a document, adjusts it or
 * its fields, lets the fixture derive write settings through the pre-pass, and then calls the
 * writer. Comparisons mostly look at the body, cut out behind the header so that font and style
 * tables don't disturb them. The font and tab managers are shared state that has to exist before a
 * document is built, and table rows have to be defined before the build that names them. Each
 * build replaces the document of the one before.
 */
#include "document/io/rtf/RtfWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/io/DocWriters.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "foundation/Errors.h"
#include "foundation/FormatManagersFixture.h"
#include "foundation/ScratchFolders.h"
#include "foundation/TFontManager.h"
#include "foundation/TTabManager.h"
#include "foundation/Units.h"
#include "support/TableBuilder.h"

namespace tessarin::test {
namespace {

// Collects what the writer emits; a test can make writing fail.
class TMemoryOutput final : public IDocWriteOutput {
public:
  void WriteBytes(const uint8_t* data, int32_t count) override {
    // Throws before anything is appended, so a failing output keeps Bytes empty. The last test
    // relies on this to see how the writer reports a write error.
    if (FailWrites) throw TFileError(TFileError::Kind::Write, "out.rtf");
    Bytes.append(reinterpret_cast<const char*>(data), size_t(count));
  }
  void FlushWriteBuffer() override { ++Flushes; }
  void UpdateSaveProgress(int32_t par) override { Progress.push_back(par); }

  std::string Bytes;
  int32_t Flushes = 0;
  // The paragraph indexes in the order the writer reported them, so a test can check the sequence
  // as well as the values.
  std::vector<int32_t> Progress;
  bool FailWrites = false;
};

// Documents from the builders' notation, written to memory with the save routine's pre-pass.
class RtfWriterTest : public TFakeFoldersTest {
protected:
  // Both managers are reached through global functions, and the tests ask them for font and tab
  // table indexes, so they are created before a test body runs.
  void SetUp() override {
    TFakeFoldersTest::SetUp();
    CreateFontManager(FFontSystem);
    CreateTabManager();
  }
  // Takes things down in reverse: the document first, then the builder that made it, then the
  // managers created in SetUp, and the base fixture last.
  void TearDown() override {
    FDoc.reset();
    FTables.reset();
    FreeTabManager();
    FreeFontManager();
    TFakeFoldersTest::TearDown();
  }

  // Drops the previous document first, so a TDoc reference from an earlier call dangles
  // afterwards. The table builder is kept, which is why rows defined through Tables() before this
  // call can be named in the notation.
  TDoc& Build(const TStoryTexts& stories) {
    FDoc.reset();
    if (!FTables) FTables = std::make_unique<TTableBuilder>();
    FDoc = FTables->Build(stories);
    return *FDoc;
  }
  // Fills the main text and leaves the other three stories empty. In the tests below the second
  // entry holds footnote text and the fourth holds headers.
  TDoc& Build(std::string_view main) { return Build(TStoryTexts{std::string(main), {}, {}, {}}); }
  // Creates the builder on demand, because a test with tables has to define its rows before Build
  // has run.
  TTableBuilder& Tables() {
    if (!FTables) FTables = std::make_unique<TTableBuilder>();
    return *FTables;
  }
  // Dereferences the builder without a check, so Build or Tables must have run first. Fields named
  // in the notation are looked up here after the build.
  TDocBuilder& Builder() { return FTables->Docs(); }

  // Runs from the first character of paragraph 0 to the end of the last main paragraph, whose
  // length counts its paragraph end: "Item" followed by a line end has length 5.
  static TDocRange WholeMainStory(const TDoc& doc) {
    const int32_t last = doc.StoryLastPar(Story::Main);
    TDocRange range;
    MakeDocRange(0, 0, last, doc.Par(last).Length(), range);
    return range;
  }

  // What the save routine hands the writer for a write of the range to memory.
  TRtfWriteSettings Settings(TDoc& doc, const TDocRange& range) {
    TDocSavingOptions options;
    options.ToMemory = 1;
    options.Range = range;
    // The context needs an output to be constructed, but nothing is read from this one. The real
    // output is made in Write.
    TMemoryOutput unused;
    TDocWriteContext context(doc, options, unused, true);
    RunWritePrePass(context, 0);
    // Set after the pre-pass and taken from the stories themselves, so text in the footnote story
    // counts even when no reference in the main text leads to it. The separator test depends on
    // that.
    context.HasFootnotes = doc.StoryCount(Story::Footnotes) > 0;
    context.HasEndnotes = doc.StoryCount(Story::Endnotes) > 0;
    // The settings are returned by value and are used after the context and its output are gone.
    // Tests change single members of them before writing.
    return MakeRtfWriteSettings(context);
  }
  TRtfWriteSettings Settings(TDoc& doc) { return Settings(doc, WholeMainStory(doc)); }

  std::string Write(TDoc& doc, const TRtfWriteSettings& settings) {
    TMemoryOutput output;
    // This check doesn't stop the test, so the bytes written so far are still returned and appear
    // in the messages of later checks.
    EXPECT_EQ(WriteRtf(doc, output, settings), 0);
    return output.Bytes;
  }
  std::string Write(TDoc& doc) { return Write(doc, Settings(doc)); }

  // The body after the story start of the main text, without the closing brace.
  static std::string Body(const std::string& rtf) {
    // The search starts at \fet, near the end of the document settings, so the same words
    // occurring earlier in the header can't be taken for the start of the body. Without \fet the
    // search begins at npos, finds nothing, and the whole output comes back marked "(no body)".
    // The final 1 in the length drops the closing brace of the outer group.
    const std::string start = StoryStart();
    const size_t at = rtf.find(start, rtf.find("\\fet"));
    if (at == std::string::npos || rtf.empty()) return "(no body) " + rtf;
    return rtf.substr(at + start.size(), rtf.size() - at - start.size() - 1);
  }
  std::string WriteBody(TDoc& doc) { return Body(Write(doc)); }

  // Takes the number from the default character format, so the expected strings don't depend on
  // the order in which the font manager numbers its fonts.
  static std::string Font() { return std::to_string(DefCharFormat()[CharValue::Font]); }
  // The words that reset paragraph and character formatting at the start of a story. The main
  // text, notes and headers all begin with them, so it serves both as a search key and as part of
  // expected note and header groups.
  static std::string StoryStart() {
    return "\\pard\\plain\\f" + Font() + "\\fs" + std::to_string(DefCharFormat()[CharValue::Size]);
  }

  // The font manager is created from this object, and TearDown frees the manager before the
  // fixture's members are destroyed.
  TFixtureFontSystem FFontSystem;

private:
  std::unique_ptr<TTableBuilder> FTables;
  std::unique_ptr<TDoc> FDoc;
};

// --- The frame and the header tables ---

TEST_F(RtfWriterTest, FrameIsOneHeaderLineThenTheBodyInOneGroup) {
  TDoc& doc = Build("Hello\n");
  const std::string rtf = Write(doc);
  // One font is in use, so the font table has a single entry. The colour table has just its empty
  // first entry, which stands for the automatic colour.
  const std::string header = "{\\rtf1\\ansi\\deflang1033{\\fonttbl{\\f" + Font() + "\\fcharset0 Times New Roman;}}{\\colortbl;}";
  EXPECT_EQ(rtf.substr(0, header.size()), header);
  EXPECT_EQ(rtf.substr(0, rtf.find("\\fet")).find('\n'), std::string::npos) << "no line break in the header";
  EXPECT_NE(rtf.find("{\\*\\generator Tessarin Word Processor " + std::string(ProgramVersion) + ";}{\\info"),
            std::string::npos);
  EXPECT_NE(rtf.find("\\htmautsp\\useltbaln\\alntblind"), std::string::npos);
  // The leading space belongs to the control word before it: it ends \fs and is not part of the
  // text. The expected bodies below begin with a space for the same reason.
  EXPECT_EQ(Body(rtf), " Hello\\par\r\n");
  EXPECT_EQ(rtf.back(), '}');
}

TEST_F(RtfWriterTest, DocumentWithoutUsedFontsKeepsAnEmptyFontTable) {
  TDoc& doc = Build("x\n");
  TRtfWriteSettings settings = Settings(doc);
  // Clears the usage marks the pre-pass made. The font table group has to stay in the header even
  // with no entries.
  std::fill(settings.UsedFonts.begin(), settings.UsedFonts.end(), 0);
  EXPECT_NE(Write(doc, settings).find("{\\fonttbl}{\\colortbl;}"), std::string::npos);
}

TEST_F(RtfWriterTest, ColoursAreNumberedInTheOrderFirstUsed) {
  // Colour values hold red in the lowest byte: 0x0000FF is red, and 0x123456 gives red 0x56 = 86,
  // green 0x34 = 52, blue 0x12 = 18. Entry 0 is the automatic colour, so the four colours get
  // numbers 1 to 4 in order of first use, and the second red reuses number 1.
  TDoc& doc = Build("{col0x0000FF}red {col0xFF0000}blue{col0x0000FF} red\n{hl0x00FFFF}y{hl0x123456}z\n");
  const std::string rtf = Write(doc);
  EXPECT_NE(rtf.find("{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;\\red255\\green255\\blue0;\\red86\\green52\\blue18;}"),
            std::string::npos)
      << rtf;
  // Yellow is one of the standard highlight colours, so it goes out as \highlight, numbered by
  // the colour table like every other colour.
  const int32_t yellow = NearestStdColorIndex(0x00FFFF);
  // Guards the premise of the next check: if this exact yellow were not a standard colour, it
  // would go out as \chcbpat, like the second background, instead of \highlight.
  ASSERT_EQ(StdColor(yellow), 0x00FFFF);
  EXPECT_EQ(Body(rtf), "\\cf1 red {\\cf2 blue} red\\par\r\n\\cf0\\chshdng0\\chcfpat0\\chcbpat0\\highlight3"
                       " y\\chshdng0\\chcfpat0\\chcbpat4 z\\par\r\n");
}

TEST_F(RtfWriterTest, StyleSheetWritesFormatsOverridesAndTheThreeCharacterStyles) {
  TDoc& doc = Build("x\n");
  // Adds a style that sets nothing itself, since both formats start undefined, so what a caller
  // then sets is exactly what should appear among the style's overrides. The style's own index is
  // stored in its paragraph format after adding, when the index is known.
  const auto add = [&](int32_t builtIn, const char* name, int32_t base, int32_t hotKey) -> TStyle& {
    auto style = doc.Styles().NewStyle();
    style->BuiltInId = builtIn;
    style->Name = name;
    style->BaseIndex = base;
    style->NextIndex = 0;
    style->HotKey = hotKey;
    style->CharFormat = UndefCharFormat();
    style->ParFormat = UndefParFormat();
    TStyle& added = doc.Styles().Style(doc.Styles().Add(std::move(style)));
    added.ParFormat[ParValue::Style] = doc.Styles().Count() - 1;
    return added;
  };
  // Base -1 means no base style, so this entry is expected without \sbasedon.
  add(0, "Normal", -1, 0);
  TStyle& heading = add(1, "Heading 1", 0, 0);
  heading.CharFormat[CharValue::Bold] = 1;
  heading.ParFormat[ParValue::OutlineLevel] = 0;
  // The high byte of the hot key holds the modifiers and the low byte the key: 4 with 'Q' comes
  // out as \ctrl Q, and 0x74 without modifiers as \fn5. The braces in the name have to be escaped,
  // or they would unbalance the group.
  add(-1, "Quote {A}", 0, (4 << 8) | 'Q');
  add(-1, "Fn", 0, 0x74);
  // The two reference formats become character styles numbered after the paragraph styles. With
  // four paragraph styles, the default paragraph font is \cs4, the footnote reference \cs5 with
  // \super, and the endnote reference \cs6 with nothing of its own.
  doc.FootnoteRefFormat() = UndefCharFormat();
  doc.FootnoteRefFormat()[CharValue::Script] = 1;
  doc.EndnoteRefFormat() = UndefCharFormat();
  const std::string rtf = Write(doc);
  const size_t sheet = rtf.find("{\\stylesheet");
  // Cuts the text off at the list table, so a match further on in the document can't satisfy a
  // style sheet check.
  const std::string text = rtf.substr(sheet, rtf.find("{\\*\\listtable") - sheet);

  const struct {
    const char* expected;
    bool present;
  } cases[] = {
      {"{\\stylesheet{\\snext0\\f", true},  // style 0 has no \s
      {"\\fi0\\li0\\ri0\\ql{\\*\\stloverrides} Normal;}", true},
      {"{\\s1\\sbasedon0\\snext0", true},
      {"\\b\\fi0\\li0\\ri0\\ql{\\*\\stloverrides\\b\\outlinelevel0} heading 1;}", true},
      {"{\\s2{\\*\\keycode \\ctrl Q}\\sbasedon0\\snext0", true},
      {"Quote \\{A\\};}", true},
      {"{\\s3{\\*\\keycode  \\fn5}\\sbasedon0", true},
      {"{\\*\\cs4\\additive Default Paragraph Font;}{\\*\\cs5\\additive\\sbasedon4\\super Footnote Reference;}"
       "{\\*\\cs6\\additive\\sbasedon4 Endnote Reference;}}",
       true},
      {"\\outlinelevel0{\\*", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text.find(c.expected) != std::string::npos, c.present) << c.expected << "\n" << text;
}

// Line spacing and its multiple go together, but a style may set only one of them itself.
TEST_F(RtfWriterTest, StyleSettingOneOfTheLineSpacingPairWritesOnlyThatOne) {
  const struct {
    int32_t value, setting;
    const char* overrides;
  } cases[] = {
      {ParValue::LineSpacing, 360, "{\\*\\stloverrides\\sl360} Spaced;}"},
      {ParValue::LineSpacingMultiple, 0, "{\\*\\stloverrides\\slmult0} Spaced;}"},
  };
  for (const auto& c : cases) {
    // A new document for each case keeps the style of the previous case out of the style sheet.
    TDoc& doc = Build("x\n");
    auto style = doc.Styles().NewStyle();
    style->Name = "Spaced";
    style->BaseIndex = -1;
    style->NextIndex = 0;
    style->CharFormat = UndefCharFormat();
    style->ParFormat = UndefParFormat();
    style->ParFormat[c.value] = c.setting;
    doc.Styles().Add(std::move(style));
    const std::string rtf = Write(doc);
    EXPECT_NE(rtf.find(c.overrides), std::string::npos) << c.overrides << "\n" << rtf;
    // The partner that the style leaves alone still holds the undefined marker. If the pair were
    // written together, that marker would show up as a number in the output.
    EXPECT_EQ(rtf.find(std::to_string(UndefValue)), std::string::npos) << rtf;
  }
}

TEST_F(RtfWriterTest, ListTableNumbersUsedListsFromOne) {
  TDoc& doc = Build("Item\nNext\n");
  // No paragraph refers to this list, so it must be missing from the table. The second list is
  // then written as \ls1 although it stands second in the document.
  TAutoList& unused = doc.AddList(std::make_unique<TAutoList>());
  unused.Kind = ListKind::Simple;
  TAutoList& list = doc.AddList(std::make_unique<TAutoList>());
  list.Kind = ListKind::Simple;
  list.Levels[0].NumberKind = 23;
  list.Levels[0].LevelText = u"\u2022";
  doc.Par(0).Format()[ParValue::AutoList] = list.TagRef();
  const std::string rtf = Write(doc);
  EXPECT_NE(rtf.find("{\\*\\listtable{\\list\\listsimple{\\listlevel\\levelstartat1\\levelnfc23\\leveljc0"
                     "{\\leveltext \\'01\\u8226 ?;}{\\levelnumbers;}\\levelfollow0}\\listid65536}}"
                     "{\\*\\listoverridetable{\\listoverride\\listid65536\\listoverridecount0\\ls1}}"),
            std::string::npos)
      << rtf;
  EXPECT_EQ(Body(rtf), "\\ls1 Item\\par\r\n\\pard Next\\par\r\n") << "leaving the list takes \\pard";
}

TEST_F(RtfWriterTest, ListLabelsAreWrittenAsListTextAndGetTheirListTab) {
  TDoc& doc = Build("Item\n");
  TAutoList& list = doc.AddList(std::make_unique<TAutoList>());
  list.Kind = ListKind::Simple;
  TParFormat& format = doc.Par(0).Format();
  format[ParValue::AutoList] = list.TagRef();
  // A hanging indent: the first line starts 360 twips left of the 720 indent. The tab behind the
  // label then leads to 720, which is why \jclisttab\tx720 is expected although the paragraph sets
  // no tab.
  format[ParValue::FirstIndent] = -360;
  format[ParValue::LeftIndent] = 720;
  doc.Par(0).SetLabel(Builder().Pars().Par("{u+2022}{tab}"));
  EXPECT_EQ(WriteBody(doc), "{\\listtext" + StoryStart() + "\\u8226?\\tab}\\fi-360\\li720\\jclisttab\\tx720\\ls1 Item\\par\r\n");
  TDocRange range;
  // Starts at character 1, behind the "I". The label group is left out then, but the indents, the
  // list tab and the list number are still written.
  MakeDocRange(0, 1, 0, 5, range);
  EXPECT_EQ(Body(Write(doc, Settings(doc, range))), "\\fi-360\\li720\\jclisttab\\tx720\\ls1 tem\\par\r\n")
      << "a piece from inside the paragraph has no label";
}

// --- Info group ---

TEST_F(RtfWriterTest, InfoGroupWritesPropertiesDatesAndSafeCopyOrigin) {
  TDoc& doc = Build("x\n");
  doc.Props().Title = u"Plain";
  doc.Props().Comments = u"one\r\ntwo";
  doc.Props().Author = u"Ann";
  doc.Props().LastAuthor = u"Ann";
  // Dates are day counts with the time as fraction: 45000.5 is noon on 15 March 2023, and 45001.25
  // is six in the morning of the next day.
  doc.Props().Created = 45000.5;
  doc.Props().Modified = 45000.5;
  std::string rtf = Write(doc);
  EXPECT_EQ(rtf.find("autosaved"), std::string::npos) << "an ordinary save names no origin";
  // Modified equals Created and LastAuthor equals Author here, so neither \revtim nor \operator is
  // expected. Line breaks in the comments go out as \'0d\'0a, not as paragraph ends.
  EXPECT_NE(rtf.find("{\\info{\\creatim\\yr2023\\mo3\\dy15\\hr12\\min0\\sec0}{\\title Plain}{\\author Ann}{\\doccomm one\\'0d\\'0atwo}}"),
            std::string::npos)
      << rtf;

  doc.Props().Title = u"Caf\u00E9";
  doc.Props().Modified = 45001.25;
  doc.Props().LastAuthor = u"Bo";
  TRtfWriteSettings settings = Settings(doc);
  settings.SafeCopy = true;
  settings.DisplayName = "/home/a/Doc.rtf";
  rtf = Write(doc, settings);
  for (const char* expected :
       {"{\\info{\\*\\autosavedorigname/home/a/Doc.rtf}{\\*\\autosavedorigfmt RTF}{\\operator Bo}",
        "{\\revtim\\yr2023\\mo3\\dy16\\hr6\\min0\\sec0}",
        "{\\upr{\\title Caf\\'e9}{\\*\\ud{\\title Caf\\u233?}}}"})
    EXPECT_NE(rtf.find(expected), std::string::npos) << expected << "\n" << rtf;
}

TEST_F(RtfWriterTest, CaretTargetAndSelectionWordsDependOnTheKindOfWrite) {
  TDoc& doc = Build("a\nb\ncde\n");
  // Paragraph 2, character 1, written as \dskparnr2\dskcharnr1 when the caret is kept at all.
  MakeDocPos(2, 1, doc.Caret());
  doc.FileSettings().WritingTarget = 500;
  doc.FileSettings().WritingTargetKind = 2;
  doc.FileSettings().WritingTargetRelativeTo = 100;
  const std::string caret = "\\dskparnr2\\dskcharnr1";
  const std::string target = "\\wrttargtype2\\wrttarg500\\wrttargrelto100";
  const struct {
    const char* name;
    void (*change)(TRtfWriteSettings&);
    // The copy flag suppresses the caret and the writing target even when the cursor option is on.
    // A safe copy carries the same flag and still writes both, and a selection copy records the
    // kind of table selection instead.
    bool caret, target, selection;
  } cases[] = {
      {"ordinary save", [](TRtfWriteSettings&) {}, false, true, false},
      {"save command", [](TRtfWriteSettings& s) { s.SaveCommand = true; }, true, true, false},
      {"cursor option", [](TRtfWriteSettings& s) { s.SaveCursorOption = true; }, true, true, false},
      {"copy with cursor option",
       [](TRtfWriteSettings& s) {
         s.SaveCursorOption = true;
         s.Flags = SaveFlag::Copy;
       },
       false, false, false},
      {"safe copy",
       [](TRtfWriteSettings& s) {
         s.SafeCopy = true;
         s.Flags = SaveFlag::Copy;
       },
       true, true, false},
      {"clipboard copy",
       [](TRtfWriteSettings& s) {
         s.Flags = SaveFlag::Copy;
         s.CopyFlags = RtfCopyFlag::SelectionCopy;
         s.TableSelectionType = 3;
       },
       false, false, true},
  };
  for (const auto& c : cases) {
    TRtfWriteSettings settings = Settings(doc);
    c.change(settings);
    const std::string rtf = Write(doc, settings);
    EXPECT_EQ(rtf.find(caret) != std::string::npos, c.caret) << c.name;
    EXPECT_EQ(rtf.find(target) != std::string::npos, c.target) << c.name;
    // The closing brace is part of the search, so a longer number that begins with 3 would not
    // match.
    EXPECT_EQ(rtf.find("\\tblseltype3}") != std::string::npos, c.selection) << c.name;
  }
}

// The kind of write reaches the writer from the document's state and the saving options, as the
// save commands, the clipboard and the settings code set them.
TEST_F(RtfWriterTest, KindOfWriteComesFromTheDocumentsStateAndTheSavingOptions) {
  TDoc& doc = Build("a\nb\ncde\n");
  MakeDocPos(2, 1, doc.Caret());
  // Derives the settings as a save would, with the state pushed while they are made. The pushed
  // state is gone once the lambda returns, so the later Write sees the kind of write through the
  // settings alone. A table kind of 255 stands for no cells.
  const auto settingsWith = [&](uint8_t state, uint32_t copyFlags, int32_t tableKind) {
    std::unique_ptr<TPushedState> pushed;
    if (state != 0) pushed = std::make_unique<TPushedState>(doc.State(), state);
    TDocSavingOptions options;
    options.ToMemory = 1;
    options.Range = WholeMainStory(doc);
    options.CopyFlags = copyFlags;
    options.TableSelectionType = tableKind;
    TMemoryOutput unused;
    TDocWriteContext context(doc, options, unused, true);
    RunWritePrePass(context, 0);
    return MakeRtfWriteSettings(context);
  };
  const struct {
    const char* name;
    uint8_t state;
    uint32_t copyFlags;
    int32_t tableKind;
    const char* expected;
  } cases[] = {
      {"the Save command keeps the caret", SaveState::SaveCommand, 0, 255, "\\dskparnr2\\dskcharnr1}"},
      {"a copy of cells records their kind", 0, CopyFlag::SelectionCopy, 2, "\\tblseltype2}"},
      {"a copy of text says it holds no cells", 0, CopyFlag::SelectionCopy, 255, "\\tblseltype255}"},
      {"a saved selection records no cells either", SaveState::BuiltForSelectionSave, 0, 255, "\\tblseltype255}"},
  };
  for (const auto& c : cases) {
    const std::string rtf = Write(doc, settingsWith(c.state, c.copyFlags, c.tableKind));
    EXPECT_NE(rtf.find(c.expected), std::string::npos) << c.name << "\n" << rtf;
  }
  const std::string plain = Write(doc, settingsWith(0, 0, 255));
  EXPECT_EQ(plain.find("\\dskparnr"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("\\tblseltype"), std::string::npos) << plain;

  // Centres the first paragraph so that the second has something to reset, which shows \pard in
  // compact form too. A paragraph end there is a backslash with a carriage return, and text may
  // follow it without a space.
  doc.Par(0).Format()[ParValue::Alignment] = 1;
  const TRtfWriteSettings compact = settingsWith(SaveState::CompactMark, 0, 255);
  TMemoryOutput output;
  ASSERT_EQ(WriteRtf(doc, output, compact), 0);
  EXPECT_EQ(Body(output.Bytes), "\\qc a\\\r\\pard b\\\rcde\\\r") << "marked for the settings: compact in memory too";
}

// While a header is edited the caret stands in it; what the document keeps is the body caret from
// before. A save keeps every header, a selection saved from the edited header none of the others.
TEST_F(RtfWriterTest, EditingAHeaderKeepsTheBodyCaretAndOnlyASavedSelectionDropsHeaders) {
  TDoc& doc = Build({"A{sect one}Body\n", {}, {}, "{<r}Right{par}{>r}"});
  TField& right = Builder().Field("r");
  right.Class = FieldClass::HeaderFooter;
  doc.Section(1).HeaderFooter[HeaderFooterSlot::OddHeader] = &right;
  // Two carets are set: the body caret at paragraph 0, character 3, and the current one inside the
  // header story. The output has to carry 3, not 4, and leaves out the paragraph word because that
  // number is 0.
  MakeDocPos(0, 3, doc.CaretBeforeHeaderFooter());
  MakeDocPos(doc.StoryFirstPar(Story::HeadersFooters), 4, doc.Caret());
  doc.SetEditedHeaderFooter(&right, 0);
  TRtfWriteSettings settings = Settings(doc);
  settings.SaveCursorOption = true;
  std::string rtf = Write(doc, settings);
  EXPECT_NE(rtf.find("\\dskcharnr3}"), std::string::npos) << rtf;
  EXPECT_EQ(rtf.find("\\dskparnr"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("{\\header"), std::string::npos) << "a save keeps the headers\n" << rtf;
  {
    // Write(doc) derives its settings from the document's state, so it has to run inside this
    // scope. The scope ends before the checks, and the state with it.
    TPushedState selection(doc.State(), SaveState::BuiltForSelectionSave);
    rtf = Write(doc);
  }
  EXPECT_EQ(rtf.find("{\\header"), std::string::npos) << rtf;
  // Ends the header editing. The pushed state below is the same as before, so the different result
  // comes from the editing alone.
  doc.SetEditedHeaderFooter(nullptr, -1);
  {
    TPushedState selection(doc.State(), SaveState::BuiltForSelectionSave);
    rtf = Write(doc);
  }
  EXPECT_NE(rtf.find("{\\header"), std::string::npos) << "a selection saved from the body keeps them\n" << rtf;
}

TEST_F(RtfWriterTest, AReachedWritingTargetIsNotSaved) {
  TDoc& doc = Build("a\n");
  doc.FileSettings().WritingTarget = 50;
  doc.FileSettings().WritingTargetKind = 1;
  doc.FileSettings().WritingTargetRelativeTo = 7;
  // One short of the target of 50, so the target is still open and is written. INT32_MAX below is
  // the value that marks it as reached.
  doc.FileSettings().WritingTargetProgress = 49;
  EXPECT_NE(Write(doc, Settings(doc)).find("\\wrttarg50"), std::string::npos);
  doc.FileSettings().WritingTargetProgress = INT32_MAX;
  EXPECT_EQ(Write(doc, Settings(doc)).find("\\wrttarg"), std::string::npos);
}

TEST_F(RtfWriterTest, DocumentWordsFollowTheDocumentsSettings) {
  TDoc& doc = Build("x\n");
  doc.SetDefaultTabWidth(360);
  doc.Hyphenation().Automatic = 1;
  doc.Hyphenation().Capitals = 0;
  doc.Hyphenation().ConsecutiveLimit = 2;
  // The four members are written in this order: position \ftntj, number format \ftnnruc, start
  // \ftnstart5 and restart \ftnrstpg. The endnotes start at 1, and no start word is expected for
  // them.
  doc.Section(0).Footnotes = {NotePosition::BeneathText, NoteNumberFormat::UpperRoman, 5, NoteRestart::EachPage};
  doc.Section(0).Endnotes = {NotePosition::EndOfSection, NoteNumberFormat::Symbols, 1, NoteRestart::EachSection};
  EXPECT_NE(Write(doc).find("}\\deftab360\\htmautsp\\useltbaln\\alntblind\\ftntj\\ftnnruc\\ftnstart5\\ftnrstpg"
                            "\\hyphauto1\\hyphcaps0\\hyphconsec2\\aendnotes\\aftnnchi\\aftnrestart\\paperw"),
            std::string::npos)
      << Write(doc);
}

// --- Text, escapes and character formatting ---

TEST_F(RtfWriterTest, TextIsEscapedAndSeparatedFromControlWords) {
  const struct {
    const char* text;
    std::string body;
  } cases[] = {
      {"caf\xE9\n", " caf\\'e9\\par\r\n"},
      {"{u+4F60}{u+FF21}\n", "\\u20320?\\u-223?\\par\r\n"},
      {"a\\b{{c}d\n", " a\\\\b\\{c\\}d\\par\r\n"},
      {"{tab}x{tab}-5{tab} y\n", "\\tab x\\tab -5\\tab  y\\par\r\n"},
      {"{emdash}{nbsp}{ensp}{opthy}z\n", "\\emdash\\~\\u8194  \\-z\\par\r\n"},
      {"a{line}b{page}c\n", " a\\line b\\page c\\par\r\n"},
  };
  for (const auto& c : cases) {
    TDoc& doc = Build(c.text);
    EXPECT_EQ(WriteBody(doc), c.body) << c.text;
  }
}

TEST_F(RtfWriterTest, TemporaryChangesBecomeGroupsAndLastingOnesToggles) {
  const struct {
    const char* text;
    std::string body;
  } cases[] = {
      {"plain {b1}bold{b0} plain\n", " plain {\\b bold} plain\\par\r\n"},
      {"plain {b1}bold on\n", " plain \\b bold on\\par\r\n"},
      {"{b1}Bold{b0} rest\n", "\\b Bold\\b0  rest\\par\r\n"},
      {"{b1}A\nB\n", "\\b A\\par\r\n\\b0 B\\par\r\n"},
      {"x {b1}{i1}y{b0}{i0} z\n", " x {\\b\\i y} z\\par\r\n"},
      {"x {b1}y{i1}z{b0}{i0}\n", " x \\b y\\i z\\b0\\i0\\par\r\n"},
      {"{up3}a{up-2}b{sz30}c\n", "\\up6 a\\dn4 b\\fs30 c\\par\r\n"},
  };
  for (const auto& c : cases) {
    TDoc& doc = Build(c.text);
    EXPECT_EQ(WriteBody(doc), c.body) << c.text;
  }
}

TEST_F(RtfWriterTest, ParagraphFormatsAreWrittenAsDifferences) {
  TDoc& doc = Build("x\n");
  TTabTable barTab;
  // The arguments are position, kind and leader: kind 4 comes out as the bar tab \tb, kind 2 as
  // the right tab \tqr, and leader 1 as \tldot.
  barTab.AddTab(PackTabStop(1440, 4, 0));
  TTabTable dotted;
  dotted.AddTab(PackTabStop(2880, 2, 1));
  // A paragraph format stores the index of a tab table, not the table itself, so both are
  // registered with the tab manager first.
  const int32_t barTable = TabManager().GetTableIndex(barTab);
  const int32_t dottedTable = TabManager().GetTableIndex(dotted);
  const struct {
    int32_t value, setting;
    std::string written;
  } cases[] = {
      {ParValue::SpaceBefore, -20, "\\sb280\\sbauto1"},
      {ParValue::SpaceAfter, 120, "\\sa120"},
      {ParValue::Alignment, 3, "\\qj"},
      {ParValue::WidowControl, 1, "\\nowidctlpar\\widctlpar"},
      {ParValue::NoHyphenation, 1, "\\hyphpar0"},
      {ParValue::TabTable, barTable, "\\tb1440"},
      {ParValue::TabTable, dottedTable, "\\tqr\\tldot\\tx2880"},
      {ParValue::KeepWithNext, 1, "\\keepn"},
      {ParValue::LineSpacing, 360, "\\sl360\\slmult1"},
  };
  for (const auto& c : cases) {
    // Returns to the defaults before each case, so one value differs and the body shows the words
    // for that value alone.
    doc.Par(0).Format() = DefParFormat();
    doc.Par(0).Format()[c.value] = c.setting;
    EXPECT_EQ(WriteBody(doc), c.written + " x\\par\r\n") << c.written;
  }
}

TEST_F(RtfWriterTest, SwitchingValuesOffTakesPardAndAutomaticSpacingIsSwitchedBack) {
  TDoc& doc = Build("a\nb\nc\n");
  // A switched-on \keepn is taken back by \pard, which resets the whole paragraph format. Numeric
  // spacing can be overwritten instead, so the third paragraph needs no \pard but has to switch
  // automatic spacing off with \sbauto0.
  doc.Par(0).Format()[ParValue::KeepWithNext] = 1;
  doc.Par(1).Format()[ParValue::SpaceBefore] = -20;
  doc.Par(2).Format()[ParValue::SpaceBefore] = 60;
  EXPECT_EQ(WriteBody(doc), "\\keepn a\\par\r\n\\pard\\sb280\\sbauto1 b\\par\r\n\\sb60\\sbauto0 c\\par\r\n");
}

TEST_F(RtfWriterTest, SupercompactModeWritesRawBytesAndBareParagraphEnds) {
  TDoc& doc = Build("caf\xE9\nNext\n");
  TRtfWriteSettings settings = Settings(doc);
  // Settings() describes a write to memory, where the option has no effect. It has to be turned
  // into a file write before the compact form appears.
  settings.ToMemory = false;
  settings.SupercompactOption = true;
  TMemoryOutput output;
  ASSERT_EQ(WriteRtf(doc, output, settings), 0);
  // The accented letter stays a raw byte, and a paragraph ends with a backslash and a carriage
  // return. No line feed may occur anywhere, the header included.
  EXPECT_EQ(Body(output.Bytes), " caf\xE9\\\rNext\\\r");
  EXPECT_EQ(output.Bytes.find('\n'), std::string::npos);
  EXPECT_EQ(output.Flushes, 1);
  settings.ToMemory = true;
  EXPECT_EQ(Body(Write(doc, settings)), " caf\\'e9\\par\r\nNext\\par\r\n") << "memory output is never supercompact";
}

TEST_F(RtfWriterTest, SupercompactAndNativePicturesDependOnTheWriteAndTheFonts) {
  // The indexes are put into the text as {fN}, so the font is in use when the pre-pass runs and
  // can influence the writer's decision.
  const int32_t japanese = FontManager().GetFontIndex("MS Mincho", CharsetShiftJis, false);
  const int32_t korean = FontManager().GetFontIndex("Batang", CharsetHangeul, false);
  const struct {
    const char* name;
    int32_t font;  // -1: the default font only
    bool toMemory, option, safeCopy, mark;
    // The compact form needs a file write with the option, or a safe copy, and a Japanese font
    // prevents it while a Korean one does not. A marked document is compact regardless of font and
    // destination. Native pictures follow from the option, the safe copy or the mark, whatever the
    // font.
    bool supercompact, native;
  } cases[] = {
      {"file with the option", -1, false, true, false, false, true, true},
      {"file without the option", -1, false, false, false, false, false, false},
      {"memory with the option", -1, true, true, false, false, false, true},
      {"safe copy", -1, false, false, true, false, true, true},
      {"marked document in memory", -1, true, false, false, true, true, true},
      {"Japanese font", japanese, false, true, false, false, false, true},
      {"Korean font", korean, false, true, false, false, true, true},
      {"marked document with a Japanese font", japanese, true, false, false, true, true, true},
  };
  for (const auto& c : cases) {
    TDoc& doc = Build(c.font < 0 ? std::string("x\n") : "{f" + std::to_string(c.font) + "}x\n");
    TRtfWriteSettings settings = Settings(doc);
    settings.ToMemory = c.toMemory;
    settings.SupercompactOption = c.option;
    settings.SafeCopy = c.safeCopy;
    settings.CompactMark = c.mark;
    TMemoryOutput output;
    // Nothing is written: both answers are available as soon as the writer has been constructed.
    const TRtfWriter writer(doc, output, settings);
    EXPECT_EQ(writer.Supercompact(), c.supercompact) << c.name;
    EXPECT_EQ(writer.NativePictures(), c.native) << c.name;
  }
}

TEST_F(RtfWriterTest, PartialRangesWriteTheirPiecesAndFilesEndWithAParagraph) {
  TDoc& doc = Build("{b1}abcd\nefgh\n");
  TDocRange range;
  // From character 2 of the first paragraph to character 2 of the second, giving "cd" and "ef".
  // The bold set before the range still has to be stated at its start.
  MakeDocRange(0, 2, 1, 2, range);
  TRtfWriteSettings settings = Settings(doc, range);
  EXPECT_EQ(Body(Write(doc, settings)), "\\b cd\\par\r\n\\b0 ef\r\n");
  // The range ends in the middle of a paragraph. In memory the text simply stops there, while a
  // file gets a closing \par.
  settings.ToMemory = false;
  EXPECT_EQ(Body(Write(doc, settings)), "\\b cd\\par\r\n\\b0 ef\r\n\\par");
}

// --- Fields, bookmarks and notes ---

TEST_F(RtfWriterTest, FieldsAreGroupsWithInstructionAndResult) {
  TDoc& doc = Build("{<f}12:00{>f} after\nx {<s}A{>s}y\na{<m}b{>m}c{<h}d{>h}\n");
  TField& time = Builder().Field("f");
  time.Type = 32;
  time.Instruction = u"TIME \\@ {x}";
  TField& symbol = Builder().Field("s");
  symbol.Type = FieldType::Symbol;
  // The result group of a symbol field holds no text, because the instruction already names the
  // character. Once fields are left out, the "A" has to appear as ordinary text.
  symbol.Instruction = u"SYMBOL 65";
  TField& mark = Builder().Field("m");
  mark.Class = FieldClass::Bookmark;
  mark.Instruction = u"place";
  TField& hidden = Builder().Field("h");
  hidden.Class = FieldClass::Bookmark;
  // An internal bookmark produces neither a start nor an end group, and its text "d" runs on
  // directly.
  hidden.Flags = FieldFlags::Internal;
  hidden.Instruction = u"_hidden";
  const std::string f = Font();
  EXPECT_EQ(WriteBody(doc), "{{\\field{\\*\\fldinst{\\f" + f + "  TIME \\\\@ \\{x\\} }}{\\fldrslt{\\f" + f +
                                " 12:00}}}} after\\par\r\n"
                                "x {{\\field{\\*\\fldinst{\\f" + f + "  SYMBOL 65 }}{\\fldrslt{\\f" + f +
                                "}}}}y\\par\r\n"
                                "a{\\*\\bkmkstart place}b{\\*\\bkmkend place}cd\\par\r\n");

  TRtfWriteSettings settings = Settings(doc);
  // The field and bookmark groups disappear while their contents stay in the text.
  settings.Flags = SaveFlag::NoFieldsOrBookmarks;
  EXPECT_EQ(Body(Write(doc, settings)), " 12:00 after\\par\r\nx Ay\\par\r\nabcd\\par\r\n");
}

// A date or time field tells in its instruction the language its result is formatted in, when
// that is not the language around the field; other fields leave it to the result.
TEST_F(RtfWriterTest, DateFieldInstructionCarriesTheResultsOwnLanguage) {
  const struct {
    uint8_t type;
    const char* text;
    bool lang;
  } cases[] = {
      {32, "x {<f}{lang1031}12:00{lang1033}{>f} y\n", true},
      {32, "x {<f}12:00{>f} y\n", false},
      {FieldType::Symbol, "x {<f}{lang1031}A{lang1033}{>f} y\n", false},
  };
  for (const auto& c : cases) {
    TDoc& doc = Build(c.text);
    TField& field = Builder().Field("f");
    field.Type = c.type;
    field.Instruction = c.type == 32 ? u"TIME" : u"SYMBOL 65";
    const std::string body = WriteBody(doc);
    EXPECT_EQ(body.find("\\fldinst{\\f" + Font() + "\\lang1031  ") != std::string::npos, c.lang) << c.text << body;
  }
}

TEST_F(RtfWriterTest, FieldStillOpenAtTheRangesEndIsClosed) {
  TDoc& doc = Build("{<f}12:00\nmore{>f}\n");
  Builder().Field("f").Instruction = u"TIME";
  TDocRange range;
  // The range stops behind "12:00", before the paragraph that ends the field. Field marks take up
  // no character positions, so 5 is the length of that text.
  MakeDocRange(0, 0, 0, 5, range);
  const std::string body = Body(Write(doc, Settings(doc, range)));
  // The last 12 characters are the space, five of text, the line break and four braces. The braces
  // close the result's two groups, the field and the group around it.
  EXPECT_EQ(body.substr(body.size() - 12), " 12:00\r\n}}}}") << body;
}

TEST_F(RtfWriterTest, RangeStartingInsideAFieldWritesItsResultAsText) {
  TDoc& doc = Build("{<f}12:00{>f} after\n");
  Builder().Field("f").Instruction = u"TIME";
  TDocRange range;
  // Character 2 lies behind "12", since the field mark itself has no position. The field's end is
  // met without its start having been written, so a closing brace there would end a group that
  // belongs to something else.
  MakeDocRange(0, 2, 0, 12, range);
  EXPECT_EQ(Body(Write(doc, Settings(doc, range))), ":00 after\\par\r\n") << "no brace for a field never opened";
}

TEST_F(RtfWriterTest, NoteThatRefersToItselfIsWrittenOnce) {
  // The note's text contains the very reference that leads to it. Its inner mark is written as a
  // plain \chftn. Opening the note again there would repeat without end.
  TDoc& doc = Build({"a{<r}{note}{>r}\n", "{<t}{<r}{note}{>r} x{par}{>t}", {}, {}});
  TField& reference = Builder().Field("r");
  TField& text = Builder().Field("t");
  reference.Class = FieldClass::NoteReference;
  reference.NoteText = &text;
  text.Class = FieldClass::NoteText;
  const std::string body = WriteBody(doc);
  EXPECT_EQ(body, " a\\cs1\\chftn{\\footnote" + StoryStart() + "\\cs1\\chftn\\cs0  x\r\n}\\cs0\\par\r\n");
}

TEST_F(RtfWriterTest, NoteGroupFollowsItsReferenceMark) {
  TDoc& doc = Build({"Text{<r}{note}{>r} more\n", "{<t}{note} See{par}{>t}", {}, {}});
  TField& reference = Builder().Field("r");
  TField& text = Builder().Field("t");
  reference.Class = FieldClass::NoteReference;
  reference.NoteText = &text;
  text.Class = FieldClass::NoteText;
  text.NoteRef = &reference;
  EXPECT_EQ(WriteBody(doc), " Text\\cs1\\chftn{\\footnote" + StoryStart() + "\\chftn  See\r\n}\\cs0  more\\par\r\n");
  // The same document is written again as an endnote: the reference style changes from \cs1 to
  // \cs2 and the group gains \ftnalt. With no paragraph styles, the character styles are numbered
  // from 0, so \cs0 switches back to the default.
  text.NoteType = 1;
  EXPECT_EQ(WriteBody(doc),
            " Text\\cs2\\chftn{\\footnote\\ftnalt" + StoryStart() + "\\chftn  See\r\n}\\cs0  more\\par\r\n");
}

TEST_F(RtfWriterTest, FieldAcrossASectionBreakRestatesTheLaterSection) {
  // The section break lies inside the field, so it is written within the field's groups. Once
  // their four braces have closed, the second section's settings are stated again, before the
  // final \par.
  TDoc& doc = Build("{<f}A{sect one}B{>f}\n");
  Builder().Field("f").Instruction = u"REF x";
  doc.Section(0).Format.SectionBreakKind = 0;
  const std::string rtf = Write(doc);
  EXPECT_NE(rtf.find("\nB}}}}\\sectd\\endnhere\\pgndec\\pgncont\\sftnbj"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\saftnnrlc\\sectfullsaved\\sbknone\\par\r\n}"), std::string::npos) << rtf;
}

TEST_F(RtfWriterTest, NoteSeparatorsAreWrittenUnlessThereIsNothingToSay) {
  const std::string footnote = "{\\*\\ftnsep\\pard\\plain\\chftnsep\\par}{\\*\\ftnsepc\\pard\\plain\\chftnsepc\\par}";
  const struct {
    bool notes;
    uint8_t switches;
    std::string written;
  } cases[] = {
      {false, 3, ""},
      {true, 3, footnote + "{\\*\\aftnsep\\pard\\plain\\chftnsep\\par}{\\*\\aftnsepc\\pard\\plain\\chftnsepc\\par}"},
      {false, 1, footnote + "{\\*\\aftnsep\\pard\\plain\\par}{\\*\\aftnsepc\\pard\\plain\\par}"},
  };
  for (const auto& c : cases) {
    TDoc& doc = Build({"x\n", c.notes ? "y\n" : "", {}, {}});
    doc.SetNoteSeparators(c.switches);
    const std::string rtf = Write(doc);
    // Skips the five characters of \fet0 and takes everything up to the first story, so unexpected
    // words between them fail the comparison too.
    const size_t fet = rtf.find("\\fet0") + 5;
    EXPECT_EQ(rtf.substr(fet, rtf.find(StoryStart(), fet) - fet), c.written) << int(c.switches);
  }
}

// --- Tables ---

TEST_F(RtfWriterTest, RowDefinitionsPrecedeTheirRows) {
  // The numbers are the right edges of the cells and come back as \cellx1440 and \cellx2880. The
  // row is defined before Build because the notation refers to it by name.
  TTableRow& row = Tables().Row("r0", {1440, 2880});
  row.Format.PreferredWidth = 5000;
  // Undefined cell margins write nothing, so the row's own padding applies. Of the margins, only
  // the 50 set on the second cell below should show, as \clpadt50\clpadft3.
  for (TCellRecord& cell : row.Format.Cells) cell.MarginTop = cell.MarginLeft = cell.MarginRight = cell.MarginBottom = UndefValue;
  // An explicit "no border" is written as \brdrnone. The next test covers borders that are not set
  // at all, which write no words.
  row.Format.Cells[0].Borders[BorderSide::Top].Kind = NoBorder;
  row.Format.Cells[1].MarginTop = 50;
  row.Format.Cells[1].VAlign = 1;
  TDoc& doc = Build("[[A{cell}B{cell}{row r0}]]After\n");
  const std::string border = "\\brdrs\\brdrw10";
  const std::string expected =
      "\\trowd\\trgaph0\\trleft0\\trftsWidth2\\trwWidth5000\\trpaddfb3\\trpaddb0\\trpaddfl3\\trpaddl0\\trpaddfr3"
      "\\trpaddr0\\trpaddft3\\trpaddt0"
      "\\clbrdrt\\brdrnone\\clbrdrl" + border + "\\clbrdrb" + border + "\\clbrdrr" + border + "\\cellx1440"
      "\\clbrdrt" + border + "\\clbrdrl" + border + "\\clbrdrb" + border + "\\clbrdrr" + border +
      "\\clpadt50\\clpadft3\\clvertalc\\cellx2880"
      "\\intbl A\\cell\r\nB\\cell\r\n\\row\r\n\\pard After\\par\r\n";
  EXPECT_EQ(WriteBody(doc), expected);
}

TEST_F(RtfWriterTest, BordersThatAreNotSetAreLeftOut) {
  TTableRow& row = Tables().Row("r0", {1440, 2880});
  for (TCellRecord& cell : row.Format.Cells) {
    cell.MarginTop = cell.MarginLeft = cell.MarginRight = cell.MarginBottom = UndefValue;
    // Kind 0 means not set, unlike NoBorder. With the undefined bottom border below, the first
    // cell covers both forms, and its \cellx1440 must follow the row's padding directly.
    for (TBorderRecord& b : cell.Borders) b = TBorderRecord{0, 0, AutoColor, {}};
  }
  row.Format.Cells[0].Borders[BorderSide::Bottom].Kind = UndefValue;
  // Width 15 and kind 3, expected as the double line \brdrdb\brdrw15.
  row.Format.Cells[1].Borders[BorderSide::Left] = TBorderRecord{15, 3, AutoColor, {}};
  TDoc& doc = Build("[[A{cell}B{cell}{row r0}]]\n");
  const std::string body = WriteBody(doc);
  EXPECT_NE(body.find("\\trpaddt0\\cellx1440\\clbrdrl\\brdrdb\\brdrw15\\cellx2880"), std::string::npos) << body;
}

TEST_F(RtfWriterTest, PartialRowStartsAtTheRowsLeftEdge) {
  // The row begins at 100 and each cell is 1440 wide, which gives the edges 1540, 2980 and 4420.
  TTableRow& row = Tables().Row("r0", {1540, 2980, 4420}, 100);
  row.Format.PreferredWidth = 5000;
  for (TCellRecord& cell : row.Format.Cells) {
    cell.MarginTop = cell.MarginLeft = cell.MarginRight = cell.MarginBottom = UndefValue;
    for (TBorderRecord& b : cell.Borders) b.Kind = NoBorder;
  }
  TDoc& doc = Build("[[A{cell}B{cell}C{cell}{row r0}]]After\n");
  TDocRange range;
  // Each cell is a paragraph, so this takes B and C and leaves A out. The written row still begins
  // at 100: B then ends at 100 + 1440 = 1540 and C at 2980. The preferred width describes the full
  // row and is left out.
  MakeDocRange(1, 0, 2, 2, range);
  const std::string none = "\\clbrdrt\\brdrnone\\clbrdrl\\brdrnone\\clbrdrb\\brdrnone\\clbrdrr\\brdrnone";
  EXPECT_EQ(Body(Write(doc, Settings(doc, range))),
            "\\trowd\\trgaph0\\trleft100\\trpaddfb3\\trpaddb0\\trpaddfl3\\trpaddl0\\trpaddfr3\\trpaddr0\\trpaddft3"
            "\\trpaddt0" + none + "\\cellx1540" + none + "\\cellx2980"
            "\\intbl B\\cell\r\nC\\cell\\row\\pard\\par\r\n");
  TRtfWriteSettings settings = Settings(doc, range);
  // A selection ending in a row is normally closed with \row\pard\par. This flag drops the final
  // \par, and NoClosingRow below also drops \row, so the text ends behind the last \cell.
  settings.Flags = SaveFlag::NoParEndAfterRow;
  EXPECT_NE(Body(Write(doc, settings)).find("C\\cell\\row\\pard\r\n"), std::string::npos);
  settings.Flags = SaveFlag::NoClosingRow;
  EXPECT_NE(Body(Write(doc, settings)).find("C\\cell\r\n"), std::string::npos);
}

// --- Sections ---

TEST_F(RtfWriterTest, SectionSettingsAreWrittenAgainstTheFirstSection) {
  TDoc& doc = Build("A{sect one}B\n");
  TSection& second = doc.Section(1);
  second.Format.ColumnCount = 2;
  second.Format.Spacing = 500;
  second.PageParams.LeftMargin = 1000;
  second.PageNumberStart = 3;
  // Only the second section keeps its endnotes at its end.
  doc.Section(0).PageParams.SuppressEndnotes = 1;
  // The first section suppresses its endnotes and this one does not, so \endnhere is expected
  // after \sectd.
  second.PageParams.SuppressEndnotes = 0;
  const std::string rtf = Write(doc);
  // The first section's page size and margins are written as settings of the whole document. Later
  // sections then state what differs from them, here the left margin as \marglsxn1000.
  const std::string first =
      "\\paperw12240\\paperh15840\\margl1800\\margr1800\\margt1440\\margb1440\\pgndec\\pgncont\\sftnbj\\sftnstart1"
      "\\sftnrstcont\\sftnnar\\saftnstart1\\saftnrstcont\\saftnnrlc\\sectfullsaved\\fet0";
  EXPECT_NE(rtf.find(first), std::string::npos) << rtf;
  EXPECT_NE(rtf.find(" A\\sect\\sectd\\marglsxn1000\\endnhere\\pgndec\\pgnrestart\\pgnstarts3\\cols2\\colsx500\\sftnbj"),
            std::string::npos)
      << rtf;
  // Equal settings must stay out: the page width is the same in both sections, and column widths
  // are listed just for columns of unequal width.
  EXPECT_EQ(rtf.find("\\pgwsxn"), std::string::npos);
  EXPECT_EQ(rtf.find("\\headery"), std::string::npos);
  EXPECT_EQ(rtf.find("\\colno"), std::string::npos);

  doc.Section(0).Format.SectionBreakKind = 0;
  // With unequal columns each one is numbered and gets its width. The gap of 400 follows the first
  // column, and the last one has none after it.
  second.Format.EqualWidth = 0;
  second.Format.Columns[0].Width = 3000;
  second.Format.Columns[0].Spacing = 400;
  second.Format.Columns[1].Width = 4000;
  EXPECT_NE(Write(doc).find("\\cols2\\colsx500\\colno1\\colw3000\\colsr400\\colno2\\colw4000\\sftnbj"),
            std::string::npos);
  EXPECT_NE(Write(doc).find("\\sectfullsaved\\sbknone"), std::string::npos);
}

TEST_F(RtfWriterTest, HeadersOfTheFirstSectionSkipEmptyLeftHeaders) {
  TDoc& doc = Build({"Body\n", {}, {}, "{<l}{par}{>l}{<r}Right{par}{>r}"});
  TField& left = Builder().Field("l");
  TField& right = Builder().Field("r");
  left.Class = right.Class = FieldClass::HeaderFooter;
  // The left header exists as a field but holds just an empty paragraph. It counts as missing, so
  // the right header is written as \header for both kinds of page.
  doc.Section(0).HeaderFooter[HeaderFooterSlot::EvenHeader] = &left;
  doc.Section(0).HeaderFooter[HeaderFooterSlot::OddHeader] = &right;
  std::string rtf = Write(doc);
  EXPECT_NE(rtf.find("{\\header" + StoryStart() + " Right\\par\r\n}"), std::string::npos) << rtf;
  EXPECT_EQ(rtf.find("\\headerl"), std::string::npos);

  // Refills the left header's paragraph in place, naming the existing field by its tag. The
  // section's pointers stay valid, so no new build is needed. With text in both, the headers are
  // written as \headerr and \headerl.
  Builder().Pars().Fill(doc.Par(doc.StoryFirstPar(Story::HeadersFooters)), "{<#" + std::to_string(left.TagRef()) +
                                                                              "}Left{par}{>#" +
                                                                              std::to_string(left.TagRef()) + "}");
  rtf = Write(doc);
  EXPECT_NE(rtf.find("{\\headerr" + StoryStart() + " Right\\par\r\n}{\\headerl" + StoryStart() + " Left\\par\r\n}"),
            std::string::npos)
      << rtf;
}

// --- Failures and progress ---

TEST_F(RtfWriterTest, SaveRoutineRunsTheRegisteredWriter) {
  TDoc& doc = Build("Saved\n");
  RegisterRtfWriter();
  ASSERT_TRUE(HasDocWriter(TDocFormat::Rtf));
  TDocSavingOptions options;
  options.ToMemory = 1;
  options.Range = WholeMainStory(doc);
  TMemoryOutput output;
  // Goes through the registered writer and the context, the way a save does, instead of the
  // fixture's Settings and Write.
  TDocWriteContext context(doc, options, output, true);
  RunWritePrePass(context, 0);
  const uint8_t result = DocWriter(TDocFormat::Rtf)(context);
  // The registration is global, so it is removed right after use and before the results are
  // checked, to keep it from reaching other tests.
  SetDocWriter(TDocFormat::Rtf, nullptr);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(output.Bytes.substr(0, 11), "{\\rtf1\\ansi");
  EXPECT_EQ(Body(output.Bytes), " Saved\\par\r\n");
}

TEST_F(RtfWriterTest, FailuresEndTheWriteWithTwoAndProgressFollowsTheParagraphs) {
  TDoc& doc = Build("a\nb\nc\n");
  TMemoryOutput output;
  ASSERT_EQ(WriteRtf(doc, output, Settings(doc)), 0);
  EXPECT_EQ(output.Progress, (std::vector<int32_t>{0, 1, 2}));
  TMemoryOutput failing;
  failing.FailWrites = true;
  // The output throws on its first write. The writer turns that exception into the result 2
  // instead of letting it reach the caller, while 0 stands for success.
  EXPECT_EQ(WriteRtf(doc, failing, Settings(doc)), 2);
}

}  // namespace
}  // namespace tessarin::test
