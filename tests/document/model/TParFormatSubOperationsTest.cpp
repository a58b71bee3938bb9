/*
 * Checks the undoable steps that change character formats, paragraph formats, tabs and list
 * definitions. The tests run a step with Execute, take it back with Swap and compare the document
 * with its earlier state. Character formats live as tags inside a paragraph's stream, so those
 * tests compare streams written out as text such as "a{b1}bc{b0}". A font step is redone by a
 * second Execute, while the paragraph and list steps exchange values, so that another Swap redoes
 * them.
 */
#include "document/model/TParFormatSubOperations.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "UndoTestHelpers.h"
#include "document/model/TDoc.h"
#include "document/model/TFormatSubOperations.h"
#include "foundation/FormatManagersFixture.h"
#include "foundation/TFontManager.h"
#include "foundation/TTabManager.h"
#include "support/TableBuilder.h"

namespace tessarin::test {
namespace {

// Prepares a font change without running it. Offsets count characters and not tags, and the end is
// exclusive: 1 to 3 in "abcdef" covers "bc". The paragraph mark counts as one character, so an end
// of 4 in "abc" takes in the mark.
std::unique_ptr<TFormatFontOperation> FontChange(TDoc& doc, int32_t firstPar, int32_t start, int32_t lastPar,
                                                 int32_t end, int32_t kind, int32_t value) {
  auto op = std::make_unique<TFormatFontOperation>(doc);
  op->FirstPar = firstPar;
  op->StartOffset = start;
  op->LastPar = lastPar;
  op->EndOffset = end;
  // One kind is set here; kinds that are not set keep their tags in the stream.
  op->NewValues[kind] = value;
  return op;
}

// The same for several kinds at once. The list must not be empty, because its first pair is read
// before the loop.
std::unique_ptr<TFormatFontOperation> FontChange(TDoc& doc, int32_t firstPar, int32_t start, int32_t lastPar,
                                                 int32_t end, const std::vector<std::pair<int32_t, int32_t>>& values) {
  auto op = FontChange(doc, firstPar, start, lastPar, end, values.front().first, values.front().second);
  for (const auto& [kind, value] : values) op->NewValues[kind] = value;
  return op;
}

// Execute, undo and redo: undo gives back the streams as they were, redo the streams of the
// first run, and each run records the same tags, however often it is redone.
void ExpectRoundTrip(TDocBuilder& builder, TDoc& doc, TFormatFontOperation& op, const std::vector<std::string>& after,
                     const std::string& label) {
  const auto before = Texts(builder, doc);
  op.Execute();
  EXPECT_EQ(Texts(builder, doc), after) << label;
  // Kept as text, because the second Execute writes Stored anew and the two records are compared.
  const std::string firstRecord = HexBytes(op.Stored);
  op.Swap();
  // The raw bytes are taken directly after Swap, before Texts is called, and so is the second
  // sample below. Comparing the two shows whether a second undo would insert a tag twice.
  const std::string undone = HexBytes(doc.Par(op.FirstPar).Content());
  EXPECT_EQ(Texts(builder, doc), before) << label << ": undo";
  op.Execute();
  EXPECT_EQ(Texts(builder, doc), after) << label << ": redo";
  EXPECT_EQ(HexBytes(op.Stored), firstRecord) << label << ": the redo records afresh";
  op.Swap();
  EXPECT_EQ(HexBytes(doc.Par(op.FirstPar).Content()), undone) << label << ": the second undo inserts every tag once";
  EXPECT_EQ(Texts(builder, doc), before) << label << ": second undo";
}

TEST(TFormatFontOperationTest, UndoRestoresTheStreamsAndRedoGivesTheSameResult) {
  // In the first row the range 1 to 3 puts {b1} before b and {b0} before d, because the text
  // behind was not bold. In the third row the range ends inside the old italic run, so {i1} moves
  // to offset 2 and "cd" stays italic. Where the range includes the paragraph mark, as with 1 to 4
  // in "abc", no end tag follows.
  const struct {
    const char* Name;
    const char* Main;
    int32_t FirstPar, Start, LastPar, End, Kind, Value;
    std::vector<std::string> After;
  } cases[] = {
      {"bold in the middle", "abcdef\n", 0, 1, 0, 3, CharValue::Bold, 1, {"a{b1}bc{b0}def{par}"}},
      {"old tags inside the range go", "ab{b1}cd{b0}ef\n", 0, 1, 0, 5, CharValue::Bold, 0, {"abcdef{par}"}},
      {"the text after keeps its own format", "a{i1}bcd{i0}e\n", 0, 0, 0, 2, CharValue::Italic, 0,
       {"ab{i1}cd{i0}e{par}"}},
      {"to the end of the paragraph without end tags", "abc\n", 0, 1, 0, 4, CharValue::Size, 30,
       {"a{sz30}bc{par}"}},
      {"over two paragraphs", "abc\ndef\n", 0, 1, 1, 2, CharValue::Bold, 1, {"a{b1}bc{par}", "{b1}de{b0}f{par}"}},
      {"two values of other kinds are left alone", "a{col255}b{ul1}cd\n", 0, 0, 0, 5, CharValue::Bold, 1,
       {"{b1}a{col0xFF}b{ul1}cd{par}"}},
  };
  for (const auto& c : cases) {
    TDocBuilder builder;
    auto doc = builder.Build(c.Main);
    auto op = FontChange(*doc, c.FirstPar, c.Start, c.LastPar, c.End, c.Kind, c.Value);
    ExpectRoundTrip(builder, *doc, *op, c.After, c.Name);
  }
}

// Where the range stops before the paragraph mark the text behind it keeps its own format, also
// when the layout has tidied the streams between the change and its undo: then the tag that
// ended the range may be gone together with an old tag of the same kind standing there.
TEST(TFormatFontOperationTest, UndoGivesTheTextBehindTheRangeItsFormatBack) {
  // The first two rows differ in the new value alone. Setting 1031 on "auiw" makes the old
  // {lang1031} at offset 8 redundant, so one tag remains for the whole run; setting 1040 leaves
  // the old tag needed. Undo must restore both old tags in either case. In the row with several
  // kinds, bold 0 matches the text around it and its tags vanish, while italic and size keep
  // theirs.
  const struct {
    const char* Name;
    const char* Main;
    int32_t FirstPar, Start, LastPar, End;
    std::vector<std::pair<int32_t, int32_t>> Values;
    std::vector<std::string> After;
  } cases[] = {
      {"an old tag behind the range has the new value", "say {lang1036}auiw{lang1031}xy\n", 0, 4, 0, 8,
       {{CharValue::Language, 1031}}, {"say {lang1031}auiwxy{par}"}},
      {"an old tag behind the range has another value", "say {lang1036}auiw{lang1031}xy\n", 0, 4, 0, 8,
       {{CharValue::Language, 1040}}, {"say {lang1040}auiw{lang1031}xy{par}"}},
      {"an old tag right before the paragraph mark", "ab{b1}cd{b0}\n", 0, 2, 0, 4, {{CharValue::Bold, 0}},
       {"abcd{par}"}},
      {"no old tag behind the range", "{b1}abcd\n", 0, 0, 0, 2, {{CharValue::Bold, 0}}, {"ab{b1}cd{par}"}},
      {"ending at the paragraph mark", "say {lang1036}auiw{lang1031}\n", 0, 4, 0, 9,
       {{CharValue::Language, 1031}}, {"say {lang1031}auiw{par}"}},
      {"several kinds at once", "a{b1}{i1}{sz30}bc{b0}{i0}{sz20}d\n", 0, 1, 0, 3,
       {{CharValue::Bold, 0}, {CharValue::Italic, 1}, {CharValue::Size, 30}},
       {"a{sz30}{i1}bc{sz20}{i0}d{par}"}},
      {"over two paragraphs", "a{b1}bc\nd{b1}e{b0}f\n", 0, 0, 1, 2, {{CharValue::Bold, 0}}, {"abc{par}", "def{par}"}},
  };
  for (const auto& c : cases) {
    TDocBuilder builder;
    auto doc = builder.Build(c.Main);
    auto op = FontChange(*doc, c.FirstPar, c.Start, c.LastPar, c.End, c.Values);
    ExpectRoundTrip(builder, *doc, *op, c.After, c.Name);

    // And undone right away, before anything has tidied the streams.
    TDocBuilder untidy;
    // A second document is needed because ExpectRoundTrip calls Texts between Execute and Swap;
    // here nothing reads the streams in between.
    auto fresh = untidy.Build(c.Main);
    const auto before = Texts(untidy, *fresh);
    auto again = FontChange(*fresh, c.FirstPar, c.Start, c.LastPar, c.End, c.Values);
    again->Execute();
    again->Swap();
    EXPECT_EQ(Texts(untidy, *fresh), before) << c.Name << ": undo before tidying";
  }
}

TEST(TFormatFontOperationTest, EndingAtTheParagraphEndWritesNoEndTags) {
  TDocBuilder builder;
  auto doc = builder.Build("a{b1}bc\n");
  // The range covers b, c and the paragraph mark. The stream is described straight after Execute,
  // so {b0} still shows although the text before it is not bold either; the round trips above list
  // such streams without the tag.
  auto op = FontChange(*doc, 0, 1, 0, 4, CharValue::Bold, 0);
  op->Execute();
  EXPECT_EQ(builder.Describe(doc->Par(0)), "a{b0}bc{par}") << "nothing is written after the last character";
}

TEST(TFormatFontOperationTest, RecordsOnlyTheTagsItRemoves) {
  TDocBuilder builder;
  auto doc = builder.Build("a{b1}b{i1}c{b0}d\n");
  // The range covers the whole text, which has bold tags at offsets 1 and 3 and an italic tag at
  // 2.
  auto op = FontChange(*doc, 0, 0, 0, 4, CharValue::Bold, 0);
  op->Execute();
  // Paragraph and size, then two groups of offset, count and one tag each.
  EXPECT_EQ(op->Stored.Count(), 8 + 2 * (4 + 1 + 5));
}

TEST(TFormatFontOperationTest, RowEndParagraphsAreLeftAlone) {
  TTableBuilder tables;
  tables.Row("r0", {1440});
  auto doc = tables.Build("[[A{cell}{row r0}]]After\n");
  const int32_t rowEndPar = 1;
  // Makes sure that paragraph 1 really is the row end; otherwise the comparison below would prove
  // nothing.
  ASSERT_EQ(doc->Par(rowEndPar).Plain().Data()[doc->Par(rowEndPar).Length() - 1], PlainCode::RowEnd);
  const auto before = tables.Docs().Describe(doc->Par(rowEndPar));
  // The range runs from the cell through the row end into the text after the table, so the step
  // has to skip a paragraph in its middle.
  auto op = FontChange(*doc, 0, 0, 2, 2, CharValue::Bold, 1);
  op->Execute();
  EXPECT_EQ(tables.Docs().Describe(doc->Par(rowEndPar)), before);
  EXPECT_EQ(tables.Docs().Describe(doc->Par(0)), "{b1}A{cell}");
}

// Keeps the font indexes in the default text and mark formats from leaking out of a test. They are
// saved before the base fixture sets up and put back after it has torn down, so the order of the
// calls in both methods matters.
class TFontChangeCharsetTest : public TFormatManagersTest {
protected:
  void SetUp() override {
    FSavedTextFont = DefCharFormat()[CharValue::Font];
    FSavedMarkFont = MarkCharFormat()[CharValue::Font];
    TFormatManagersTest::SetUp();
  }
  void TearDown() override {
    TFormatManagersTest::TearDown();
    SetFormatRecordFonts(FSavedTextFont, FSavedMarkFont);
  }

  int32_t FSavedTextFont = 0;
  int32_t FSavedMarkFont = 0;
};

TEST_F(TFontChangeCharsetTest, EachRunKeepsItsCharacterSetWithTheNewFont) {
  TFontManager& fonts = FontManager();
  const int32_t arial = fonts.ArialIndex();
  // The same face as Arial but for Greek text; each pair of face and character set has its own
  // font index.
  const int32_t arialGreek = fonts.GetFontIndexForCharset(fonts.Font(arial).FaceId, CharsetGreek);
  const int32_t times = fonts.GetFontIndex("Times New Roman", CharsetAnsi, false);
  const int32_t timesGreek = fonts.GetFontIndexForCharset(fonts.Font(times).FaceId, CharsetGreek);
  // Writes a font tag for the builder: index 3 gives "{f3}".
  const auto f = [](int32_t font) { return "{f" + std::to_string(font) + "}"; };

  TDocBuilder builder;
  auto doc = builder.Build(f(arial) + "ab" + f(arialGreek) + "cd" + f(arial) + "ef\n");
  // The step is given the ANSI index alone. Over "bcde" it must give b and e that index but "cd"
  // the Greek one of the same face, and f gets its old font back through an end tag.
  auto op = FontChange(*doc, 0, 1, 0, 5, CharValue::Font, times);
  ExpectRoundTrip(builder, *doc, *op,
                  {f(arial) + "a" + f(times) + "b" + f(timesGreek) + "cd" + f(times) + "e" + f(arial) + "f{par}"},
                  "two character sets");
  EXPECT_TRUE(doc->HasState(EditState::ListsDirty));
}

TEST_F(TFontChangeCharsetTest, TheTextBehindTheRangeKeepsItsFontAfterUndo) {
  TFontManager& fonts = FontManager();
  const int32_t arial = fonts.ArialIndex();
  const int32_t arialGreek = fonts.GetFontIndexForCharset(fonts.Font(arial).FaceId, CharsetGreek);
  const int32_t times = fonts.GetFontIndex("Times New Roman", CharsetAnsi, false);
  const int32_t timesGreek = fonts.GetFontIndexForCharset(fonts.Font(times).FaceId, CharsetGreek);
  const auto f = [](int32_t font) { return "{f" + std::to_string(font) + "}"; };

  // The Greek text behind the range was in the new face already: the changed run and it merge.
  TDocBuilder builder;
  auto doc = builder.Build(f(arial) + "ab" + f(arialGreek) + "cd" + f(timesGreek) + "ef\n");
  // The range covers "bcd". Its Greek part ends up with the index that the tag before e already
  // holds, so one tag serves "cdef". Undo has to bring back the old font of "cd" and also the
  // separate tag before e.
  auto op = FontChange(*doc, 0, 1, 0, 4, CharValue::Font, times);
  ExpectRoundTrip(builder, *doc, *op, {f(arial) + "a" + f(times) + "b" + f(timesGreek) + "cdef{par}"},
                  "the face behind the range");
}

TEST(TFormatParsOperationTest, ExchangesOnlyTheChangedValues) {
  TDocBuilder builder;
  auto doc = builder.Build("One\nTwo\nThree\n");
  const TParFormat one = doc->Par(0).Format();
  const TParFormat two = doc->Par(1).Format();
  // Fields left undefined are not changed, so a step names just the values it sets.
  TParFormat values = UndefParFormat();
  values[ParValue::Alignment] = 2;
  values[ParValue::LeftIndent] = 720;
  values[ParValue::RightIndent] = doc->Par(0).Format()[ParValue::RightIndent];  // unchanged: not stored
  TFormatParsOperation op(*doc);
  ASSERT_TRUE(op.AddPar(0, values));
  TParFormat onlyAlignment = UndefParFormat();
  onlyAlignment[ParValue::Alignment] = 1;
  ASSERT_TRUE(op.AddPar(1, onlyAlignment));
  // A format with nothing defined adds no entry, and AddPar reports that by returning false.
  EXPECT_FALSE(op.AddPar(2, UndefParFormat()));
  // Counted in four-byte numbers: two for each paragraph and two for each value. Paragraph 0 has
  // two values (2 + 4) and paragraph 1 has one (2 + 2), which gives 40 bytes; storing the
  // unchanged right indent would make it 48.
  EXPECT_EQ(op.Stored.Count(), 4 * (2 + 4 + 2 + 2));

  op.Execute();
  EXPECT_EQ(doc->Par(0).Format()[ParValue::Alignment], 2);
  EXPECT_EQ(doc->Par(0).Format()[ParValue::LeftIndent], 720);
  EXPECT_EQ(doc->Par(1).Format()[ParValue::Alignment], 1);
  EXPECT_TRUE(doc->HasState(EditState::ListsDirty)) << "an indent changed";
  op.Swap();
  EXPECT_EQ(FormatText(doc->Par(0).Format()), FormatText(one));
  EXPECT_EQ(FormatText(doc->Par(1).Format()), FormatText(two));
  // Swap exchanges stored and current values, so calling it again works as the redo.
  op.Swap();
  EXPECT_EQ(doc->Par(0).Format()[ParValue::LeftIndent], 720);
}

TEST(TFormatParsOperationTest, AlignmentAloneLeavesTheListsAlone) {
  TDocBuilder builder;
  auto doc = builder.Build("One\n");
  TParFormat values = UndefParFormat();
  values[ParValue::Alignment] = 3;
  TFormatParsOperation op(*doc);
  op.AddPar(0, values);
  op.Execute();
  // Unlike the indent change in the test above, alignment does not mark the lists as dirty, though
  // the headings are still reported as changed.
  EXPECT_FALSE(doc->HasState(EditState::ListsDirty));
  EXPECT_TRUE(doc->HasState(EditState::HeadingsChanged));
}

class TFormatTabsOperationTest : public TUndoFixture {};

TEST_F(TFormatTabsOperationTest, DefaultTabAndTabTableGoBackAndForthTogether) {
  auto doc = BuildRecordingDoc(Builder, {"One\nTwo\nThree\n", {}, {}, {}});
  const int32_t oldTabs = doc->Par(1).Format()[ParValue::TabTable];
  const int32_t oldDefault = doc->DefaultTabWidth();
  TOperation* recorded = Record(*doc, [&] {
    // The new default width is 360 and the new tab table is 7. The range runs from paragraph 0 to
    // paragraph 1, so the third paragraph must keep its old table.
    auto op = std::make_unique<TFormatTabsOperation>(*doc, 360, 7,
                                                     std::vector<TDocRange>{{{0, 0, 0, 0}, {1, 2, 0, 0}}});
    // Run before the move, because op is empty once the document has taken it over.
    op->Execute();
    doc->AddSubOperation(std::move(op));
  });
  ASSERT_NE(recorded, nullptr);
  // Reads the default width and the three tab tables together, so that a step restoring just one
  // part of them fails.
  const auto tabs = [&] {
    return std::vector<int32_t>{doc->DefaultTabWidth(), doc->Par(0).Format()[ParValue::TabTable],
                                doc->Par(1).Format()[ParValue::TabTable], doc->Par(2).Format()[ParValue::TabTable]};
  };
  const std::vector<int32_t> applied{360, 7, 7, oldTabs};
  const std::vector<int32_t> original{oldDefault, oldTabs, oldTabs, oldTabs};
  EXPECT_EQ(tabs(), applied);
  // The second round shows that undo and redo leave the recorded values fit for use again.
  for (int round = 0; round < 2; ++round) {
    doc->Undo(false);
    EXPECT_EQ(tabs(), original) << "undo " << round;
    doc->Redo();
    EXPECT_EQ(tabs(), applied) << "redo " << round;
  }
}

TEST(TFormatListOperationsTest, SwapTwiceIsIdentity) {
  TDocBuilder builder;
  auto doc = builder.Build("One\n");
  TAutoList& list = doc->AddList(std::make_unique<TAutoList>());
  list.Level(2).ParFormat[ParValue::LeftIndent] = 1080;
  list.Level(2).LevelText = u"\u0002.";

  // A copy, so the list itself stays as it is until Execute runs.
  TListLevel changed = list.Level(2);
  changed.ParFormat[ParValue::LeftIndent] = 1440;
  changed.StartNumber = 9;  // not part of the exchange
  TFormatListLevelOperation level(*doc, list, 2, changed);
  level.Execute();
  EXPECT_EQ(list.Level(2).ParFormat[ParValue::LeftIndent], 1440);
  EXPECT_EQ(list.Level(2).StartNumber, 1);
  level.Swap();
  EXPECT_EQ(list.Level(2).ParFormat[ParValue::LeftIndent], 1080);
  EXPECT_EQ(list.Level(2).LevelText, u"\u0002.");

  // The level step has been undone by now, so the list is back at an indent of 1080 when its whole
  // definition is exchanged.
  auto definition = std::make_unique<TAutoList>();
  definition->Kind = ListKind::Simple;
  definition->Level(0).NumberKind = 23;
  TFormatAutoListOperation whole(*doc, list, std::move(definition));
  whole.Execute();
  EXPECT_EQ(list.Kind, ListKind::Simple);
  EXPECT_TRUE(list.IsBulletLevel(0));
  // The same reference is read throughout: the exchange replaces the contents of the list, not the
  // object.
  whole.Swap();
  EXPECT_EQ(list.Kind, ListKind::Outline);
  EXPECT_EQ(list.Level(2).ParFormat[ParValue::LeftIndent], 1080);
  whole.Swap();
  EXPECT_EQ(list.Kind, ListKind::Simple);
}

}  // namespace
}  // namespace tessarin::test
