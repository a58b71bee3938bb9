/*
 * Checks direct formatting of characters, paragraphs, tabs and page settings, mostly by running
 * operations through the document's dispatcher. FormatPars and FormatChars pack a request into
 * operation parameters and hand it to PerformAndCheckUndo, which demands one exact undo step for a
 * change and none otherwise. Requests start out with all values unset, and a test fills in what it
 * wants changed. The fixture registers the operation bodies and an address checker for its
 * lifetime. Options, ready-made lists and style services are shared beyond a single document, so
 * tests set the state they rely on themselves.
 */
#include "document/editing/DirectFormatting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EditTestHelpers.h"
#include "document/layout/TPageParams.h"
#include "document/layout/WordBoundaries.h"
#include "document/model/TAutoList.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TFormatSubOperations.h"
#include "document/model/TPostActions.h"
#include "document/model/TOperationType.h"
#include "foundation/TOptions.h"
#include "foundation/TStyle.h"
#include "support/TableBuilder.h"

namespace tessarin::test {
namespace {

// The bit in the edit options that lets formatting without a selection act on the word around the
// caret.
constexpr uint32_t FormatWithoutSelection = 128;

class TNoInternetAddresses final : public IInternetAddresses {
public:
  bool IsInternetAddress(std::string_view) const override { return false; }
};

// Records the styles it is asked to apply.
class TFakeStyleServices final : public IFormatChangeServices {
public:
  TFakeStyleServices() { SetFormatChangeServices(this); }
  ~TFakeStyleServices() override { SetFormatChangeServices(nullptr); }
  TFakeStyleServices(const TFakeStyleServices&) = delete;
  TFakeStyleServices& operator=(const TFakeStyleServices&) = delete;

  void SectionInfoChanged(TDoc&) override {}
  void StyleListChanged(TDoc&) override {}
  // Notes the call as "style to first-last", for example "0 to 0-1", and leaves the document as it
  // is. Paragraphs therefore keep their list level after a call.
  void ApplyStyle(TDoc&, const TDocRange& range, int32_t style, const TCharFormat&, const TParFormat&) override {
    Applied.push_back(std::to_string(style) + " to " + std::to_string(range.Start.Par) + "-" +
                      std::to_string(range.Finish.Par));
  }
  void UpdateStyleFromSelection(TDoc&, int32_t) override {}

  std::vector<std::string> Applied;
};

class TDirectFormattingTest : public TEditFixture {
protected:
  TDirectFormattingTest() {
    // Done in the constructor, so the bodies are in place before SetUp runs. Addresses is a member
    // and already exists when its address is registered here.
    RegisterDirectFormattingBodies();
    SetInternetAddresses(&Addresses);
  }
  ~TDirectFormattingTest() override {
    // Runs before the member itself is destroyed, so the registered pointer never outlives it.
    SetInternetAddresses(nullptr);
    for (uint8_t type : {otChangePageSettings, otFormatParagraph, otFormatFont, otAdjustFontAttribute, otFormatTabs,
                         otAdjustParagraphAttribute, otShrinkPageCount})
      RegisterOperationBody(type, nullptr);
  }

  // Runs the action through the dispatcher: a change is one undo step that gives the streams
  // back exactly, and redo the changed ones; no change records nothing.
  void PerformAndCheckUndo(TDoc& doc, uint8_t type, const TOperationParams& params, const std::string& name) {
    const std::vector<std::string> before = Snapshot(Builder.Pars(), doc);
    const int32_t undoBefore = doc.UndoIndex();
    doc.PerformOperation(type, params);
    const std::vector<std::string> after = Snapshot(Builder.Pars(), doc);
    if (before == after) {
      EXPECT_EQ(doc.UndoIndex(), undoBefore) << name << ": nothing changed, nothing recorded";
      return;
    }
    ASSERT_EQ(doc.UndoIndex(), undoBefore + 1) << name << ": one undo step";
    doc.Undo(false);
    EXPECT_EQ(Snapshot(Builder.Pars(), doc), before) << name << ": undo";
    doc.Redo();
    EXPECT_EQ(Snapshot(Builder.Pars(), doc), after) << name << ": redo";
  }

  // Formats whole paragraphs: offset 0 in the last one is enough to include it. The request is
  // copied because the parameters take pointers to changeable values.
  void FormatPars(TDoc& doc, int32_t first, int32_t last, const TParFormat& request, const std::string& name) {
    TDocRange range = NullRange;
    MakeDocRange(first, 0, last, 0, range);
    TParFormat values = request;
    PerformAndCheckUndo(doc, otFormatParagraph, {nullptr, &range, &values}, name);
  }

  // Works on the document's selection, so call Select or PlaceCaret first. The range slot stays
  // null and the flags are 0.
  void FormatChars(TDoc& doc, const TCharFormat& request, const std::string& name) {
    TCharFormat values = request;
    uint8_t flags = 0;
    PerformAndCheckUndo(doc, otFormatFont, {&doc.Selection(), nullptr, &values, &flags}, name);
  }

  static void Select(TDoc& doc, int32_t par, int32_t start, int32_t end) {
    doc.Selection().SetRange(par, start, par, end);
    doc.Caret() = TDocPos{par, end, 0, 0};
  }

  // Without a selection there is still one range, an empty one at the caret; both are set so that
  // they agree.
  static void PlaceCaret(TDoc& doc, int32_t par, int32_t offset) {
    doc.Selection().SetRange(par, offset, par, offset);
    doc.Caret() = TDocPos{par, offset, 0, 0};
  }

  // Leaves out the paragraph mark: "abc" has length 4 and gives three values, an empty paragraph
  // none.
  static std::vector<int32_t> ValuesAt(TDoc& doc, int32_t par, int32_t index) {
    std::vector<int32_t> values;
    for (int32_t k = 0; k + 1 < doc.Par(par).Length(); ++k) values.push_back(CharFormatAtOffset(doc.Par(par), k)[index]);
    return values;
  }

  TNoInternetAddresses Addresses;
};

// The visible edge is left plus first indent. In the first case the requested 720 becomes that
// edge, so the left indent is 720 + 360 = 1080. In the third the edge stays at 720 while the first
// line hangs by 360, again 1080. In the fourth the old edge, 720 - 360 = 360, becomes the new left
// indent.
TEST_F(TDirectFormattingTest, OneIndentKeepsAHangingFirstLineInPlace) {
  const struct {
    int32_t first, left;            // the paragraph's
    int32_t wantFirst, wantLeft;    // requested, UndefValue unset
    int32_t gotFirst, gotLeft;
  } cases[] = {
      {-360, 0, UndefValue, 720, -360, 1080},    // left alone: the hanging line keeps its distance
      {360, 720, UndefValue, 0, 360, 0},         // no hanging line: left taken as it is
      {0, 720, -360, UndefValue, -360, 1080},    // first line alone: the visible edge stays
      {-360, 720, 360, UndefValue, 360, 360},    // a hanging line becomes an indent from the edge
      {-360, 720, 100, 200, 100, 200},           // both: taken unchanged
  };
  for (const auto& c : cases) {
    auto doc = Doc("Text\n");
    doc->Par(0).Format()[ParValue::FirstIndent] = c.first;
    doc->Par(0).Format()[ParValue::LeftIndent] = c.left;
    // UndefValue in a case simply leaves that field of the request unset, as it is here.
    TParFormat request = UndefParFormat();
    request[ParValue::FirstIndent] = c.wantFirst;
    request[ParValue::LeftIndent] = c.wantLeft;
    const std::string name = "first " + std::to_string(c.first) + " left " + std::to_string(c.left);
    FormatPars(*doc, 0, 0, request, name);
    EXPECT_EQ(doc->Par(0).Format()[ParValue::FirstIndent], c.gotFirst) << name;
    EXPECT_EQ(doc->Par(0).Format()[ParValue::LeftIndent], c.gotLeft) << name;
  }
}

TEST_F(TDirectFormattingTest, RequestsThatChangeNothingLeaveNoUndoEntry) {
  auto doc = Doc("One\nTwo\n");
  doc->Par(0).Format()[ParValue::Alignment] = 2;
  doc->Par(1).Format()[ParValue::Alignment] = 2;
  TParFormat same = UndefParFormat();
  same[ParValue::Alignment] = 2;
  FormatPars(*doc, 0, 1, same, "unchanged paragraphs");
  FormatPars(*doc, 0, 1, UndefParFormat(), "nothing set");
  Select(*doc, 0, 0, 3);
  FormatChars(*doc, UndefCharFormat(), "no character value");
  // A highlight value that names no particular colour can't be applied, so it must count as no
  // change.
  TCharFormat anyHighlight = UndefCharFormat();
  anyHighlight[CharValue::Highlight] = AnyHighlight;
  FormatChars(*doc, anyHighlight, "any highlight colour");
  // -1 is the index of an empty undo list, so none of the four requests above left an entry.
  EXPECT_EQ(doc->UndoIndex(), -1);
}

// The default language is the document's alone: the text keeps its own, and the same language
// again records nothing.
TEST_F(TDirectFormattingTest, TheDefaultLanguageChangesAloneAndTheSameOneRecordsNothing) {
  auto doc = Doc("{lang1033}Hello {lang1036}monde\n");
  // Set directly, outside any operation, so that the change below becomes undo entry 0.
  doc->SetDefaultLanguage(1033);
  int32_t language = 1031;
  doc->PerformOperation(otChangeDefaultLanguage, {&language});
  EXPECT_EQ(doc->DefaultLanguage(), 1031);
  EXPECT_EQ(GetLanguageAt(*doc, 0, 1), 1033);
  EXPECT_EQ(GetLanguageAt(*doc, 0, 8), 1036);
  ASSERT_EQ(doc->UndoIndex(), 0);
  doc->PerformOperation(otChangeDefaultLanguage, {&language});
  EXPECT_EQ(doc->UndoIndex(), 0) << "an unchanged language leaves no undo entry";
  doc->Undo(false);
  EXPECT_EQ(doc->DefaultLanguage(), 1033);
  // This type isn't in the fixture destructor's list, so the test clears it itself.
  RegisterOperationBody(otChangeDefaultLanguage, nullptr);
}

TEST_F(TDirectFormattingTest, RowEndsTakeTheRowEndFormatUnlessTheConversionAllowsOtherwise) {
  TTableBuilder tables;
  tables.Row("r0", {1440, 2880});
  auto doc = tables.Build("[[A{cell}B{cell}{row r0}]]After\n");
  doc->SetState(EditState::Hidden, false);
  // The two cells are paragraphs 0 and 1, which makes the row end paragraph 2; the next assertion
  // guards that count.
  const int32_t rowEnd = 2;
  ASSERT_EQ(doc->Par(rowEnd).Plain().Data()[0], PlainCode::RowEnd);
  // Set to something other than the request first. The check below then shows the row end being
  // given the default value, not merely skipped.
  doc->Par(rowEnd).Format()[ParValue::Alignment] = 1;
  TParFormat request = UndefParFormat();
  request[ParValue::Alignment] = 2;
  request[ParValue::SpaceAfter] = 120;
  TDocRange range = NullRange;
  MakeDocRange(0, 0, rowEnd, 0, range);
  doc->PerformOperation(otFormatParagraph, {nullptr, &range, &request});
  EXPECT_EQ(doc->Par(0).Format()[ParValue::Alignment], 2);
  EXPECT_EQ(doc->Par(rowEnd).Format()[ParValue::Alignment], DefParFormat()[ParValue::Alignment]);
  EXPECT_EQ(doc->Par(rowEnd).Format()[ParValue::SpaceAfter], DefParFormat()[ParValue::SpaceAfter]);
  // The reset to defaults must spare the table level, or the paragraph would no longer belong to
  // its table.
  EXPECT_EQ(doc->Par(rowEnd).Format()[ParValue::Table], 1);

  // With this state set the row end takes the request like other paragraphs.
  doc->SetState(DirectFormatState::RowEndsFormattable, true);
  doc->PerformOperation(otFormatParagraph, {nullptr, &range, &request});
  EXPECT_EQ(doc->Par(rowEnd).Format()[ParValue::Alignment], 2);
}

// When a request sets both values of a pair, the lower one must end as 0 on all the text, not just
// lose out in display.
TEST_F(TDirectFormattingTest, OfTwoExclusiveAttributesTheHigherWins) {
  const struct {
    int32_t a, b;  // both requested; b wins
  } cases[] = {{CharValue::Strike, CharValue::DoubleStrike},
               {CharValue::SmallCaps, CharValue::AllCaps},
               {CharValue::Emboss, CharValue::Engrave},
               {CharValue::Shadow, CharValue::Emboss},
               {CharValue::Outline, CharValue::Engrave}};
  for (const auto& c : cases) {
    auto doc = Doc("abc\n");
    Select(*doc, 0, 0, 3);
    TCharFormat request = UndefCharFormat();
    request[c.a] = 1;
    request[c.b] = 1;
    FormatChars(*doc, request, "values " + std::to_string(c.a) + " and " + std::to_string(c.b));
    EXPECT_EQ(ValuesAt(*doc, 0, c.a), (std::vector<int32_t>{0, 0, 0})) << c.a;
    EXPECT_EQ(ValuesAt(*doc, 0, c.b), (std::vector<int32_t>{1, 1, 1})) << c.b;
  }
}

// The ranges are stored in reverse text order, 8-13 before 0-3, so the outcome must not depend on
// their being sorted. Both belong to the same undo step.
TEST_F(TDirectFormattingTest, SeveralRangesAreFormattedInOneStep) {
  auto doc = Doc("one two three\n");
  doc->Selection().SetCount(2);
  doc->Selection().GetRange(1) = NullRange;
  doc->Selection().GetRange(0) = NullRange;
  MakeDocRange(0, 8, 0, 13, doc->Selection().GetRange(0));
  MakeDocRange(0, 0, 0, 3, doc->Selection().GetRange(1));
  TCharFormat bold = UndefCharFormat();
  bold[CharValue::Bold] = 1;
  FormatChars(*doc, bold, "two ranges");
  EXPECT_EQ(ValuesAt(*doc, 0, CharValue::Bold), (std::vector<int32_t>{1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1}));
}

// The caret must have letters of the word on both sides: 2 is inside "Hello", while 0 and 5 are
// its edges and don't count.
TEST_F(TDirectFormattingTest, ACaretInsideAWordFormatsTheWordWhenTheOptionIsOn) {
  const struct {
    bool option;
    int32_t caret;
    bool wordBold;
  } cases[] = {{true, 2, true}, {true, 0, false}, {true, 5, false}, {false, 2, false}};
  for (const auto& c : cases) {
    const std::string name = std::string(c.option ? "on" : "off") + " at " + std::to_string(c.caret);
    uint32_t& flags = Options().Edit.Flags;
    // Sets or clears the bit explicitly, because the options outlive a single case.
    flags = c.option ? flags | FormatWithoutSelection : flags & ~FormatWithoutSelection;
    auto doc = Doc("Hello world\n");
    doc->SetState(DirectFormatState::Ready, true);
    PlaceCaret(*doc, 0, c.caret);
    TCharFormat bold = UndefCharFormat();
    bold[CharValue::Bold] = 1;
    FormatChars(*doc, bold, name);
    // Offset 1 lies in "Hello" and offset 7 in "world", which must stay plain in all cases.
    EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 1)[CharValue::Bold], c.wordBold ? 1 : 0) << name;
    EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 7)[CharValue::Bold], 0) << name;
    EXPECT_EQ(doc->UndoIndex(), c.wordBold ? 0 : -1) << name;
    // When no word is formatted the value isn't lost: it goes into the format for the next typed
    // text, with a state that marks it as set on purpose, and nothing is recorded for undo.
    if (!c.wordBold) {
      EXPECT_EQ(doc->CurCharFormat()[CharValue::Bold], 1) << name << ": the typing format";
      EXPECT_TRUE(doc->HasState(DirectFormatState::FormatSetAtCaret)) << name;
    }
  }
}

// A language chosen in a misspelled word's menu goes to that word, the option off, and with the
// caret at its edges too; the same language from elsewhere only changes the typing format.
TEST_F(TDirectFormattingTest, ALanguageFromTheSpellingMenuFormatsTheWordAtTheCaret) {
  // Switched off so that the first three cases can succeed through the flag alone; the last case
  // is the same call without it.
  Options().Edit.Flags &= ~FormatWithoutSelection;
  const struct {
    int32_t Caret;
    uint8_t Flags;
    bool WordChanged;
  } cases[] = {{2, FormatFontFromSpellMenu, true},
               {0, FormatFontFromSpellMenu, true},
               {5, FormatFontFromSpellMenu, true},
               {2, 0, false}};
  for (const auto& c : cases) {
    const std::string name = "caret " + std::to_string(c.Caret) + " flags " + std::to_string(c.Flags);
    auto doc = Doc("Hello world\n");
    PlaceCaret(*doc, 0, c.Caret);
    TCharFormat language = UndefCharFormat();
    language[CharValue::Language] = 1031;
    uint8_t flags = c.Flags;
    PerformAndCheckUndo(*doc, otFormatFont, {&doc->Selection(), nullptr, &language, &flags}, name);
    // Compares two truth values, so the last case fails if the word takes the language without the
    // flag.
    EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 1)[CharValue::Language] == 1031, c.WordChanged) << name;
    EXPECT_NE(CharFormatAtOffset(doc->Par(0), 7)[CharValue::Language], 1031) << name;
  }
}

// The second paragraph holds nothing but its mark. Its offset 0 is therefore read directly, since
// ValuesAt would skip it.
TEST_F(TDirectFormattingTest, AnEmptyParagraphTakesTheFormatOnItsMark) {
  Options().Edit.Flags |= FormatWithoutSelection;
  auto doc = Doc("Text\n\n");
  PlaceCaret(*doc, 1, 0);
  TCharFormat italic = UndefCharFormat();
  italic[CharValue::Italic] = 1;
  FormatChars(*doc, italic, "empty paragraph");
  EXPECT_EQ(CharFormatAtOffset(doc->Par(1), 0)[CharValue::Italic], 1);
}

// The request asks for bold alone. Italic comes from the typing format, which counts here because
// it is marked as set at the caret.
TEST_F(TDirectFormattingTest, AnExplicitTypingFormatFillsTheUnsetValues) {
  auto doc = Doc("abc\n");
  doc->CurCharFormat()[CharValue::Italic] = 1;
  doc->SetState(DirectFormatState::FormatSetAtCaret, true);
  Select(*doc, 0, 0, 3);
  TCharFormat bold = UndefCharFormat();
  bold[CharValue::Bold] = 1;
  FormatChars(*doc, bold, "explicit typing format");
  EXPECT_EQ(ValuesAt(*doc, 0, CharValue::Italic), (std::vector<int32_t>{1, 1, 1}));
}

// Sizes are in half points. A delta above 2000 scales by the percentage beyond it: 2150 means 150
// %, so 20 becomes 30. Smaller deltas are added. The two listed steps look for the next entry of
// the given list, even from a size not in it: 19 goes down to 18 and 17 up to 18. Spacing is
// rounded after the step, so 3 + 2 = 5 becomes 6.
TEST_F(TDirectFormattingTest, SteppedCharacterValuesAndTheirLimits) {
  const std::vector<int32_t> sizes = {16, 18, 20, 24};
  const struct {
    int32_t index, current, delta, result;
  } cases[] = {
      {CharValue::Size, 16, PrevListedSizeStep, 16},  // nothing smaller listed
      {CharValue::Size, 20, PrevListedSizeStep, 18},
      {CharValue::Size, 19, PrevListedSizeStep, 18},
      {CharValue::Size, 24, NextListedSizeStep, 24},  // nothing larger listed
      {CharValue::Size, 17, NextListedSizeStep, 18},
      {CharValue::Size, 20, 2150, 30},
      {CharValue::Size, 40, 2150, 60},
      {CharValue::Size, 3, 2050, 2},                   // 1.5 rounds to 2, within the limit
      {CharValue::Size, 3, -2, 2},                     // not below 1 point
      {CharValue::Size, 1999, 2, 2000},                // not above 1000 points
      {CharValue::Size, 24, 2, 26},
      {CharValue::Spacing, 3, 2, 6},                   // rounded to even, halves away from zero
      {CharValue::Spacing, -3, -2, -6},
      {CharValue::Spacing, 4, -2, 2},
      {CharValue::Spacing, 19999, 2, 20000},
      {CharValue::VerticalOffset, 1000, 1, 1000},
      {CharValue::VerticalOffset, -1000, -1, -1000},
      {CharValue::VerticalOffset, 3, 1, 4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SteppedCharValue(c.index, c.current, c.delta, sizes), c.result)
        << "index " << c.index << " current " << c.current << " delta " << c.delta;
}

// With two sizes in the selection there is no common value to step, so the runs are scaled from
// their own: 20 to 30 and 40 to 60.
TEST_F(TDirectFormattingTest, ScalingMixedSizesStepsEachRun) {
  auto doc = Doc("{sz20}ab{sz40}cd\n");
  Select(*doc, 0, 0, 4);
  int32_t delta = 2150;
  int32_t index = CharValue::Size;
  PerformAndCheckUndo(*doc, otAdjustFontAttribute, {&delta, &index}, "scale 150 %");
  EXPECT_EQ(ValuesAt(*doc, 0, CharValue::Size), (std::vector<int32_t>{30, 30, 60, 60}));
}

// One size throughout the selection steps by a plain delta, 24 to 22. At the caret the same
// operation changes the typing format and must leave the undo index alone.
TEST_F(TDirectFormattingTest, ASizeStepOfOneValueAndAtTheCaret) {
  auto doc = Doc("{sz24}abcd\n");
  Select(*doc, 0, 1, 3);
  UpdateCurrentFormat(*doc);
  int32_t delta = -2;
  int32_t index = CharValue::Size;
  PerformAndCheckUndo(*doc, otAdjustFontAttribute, {&delta, &index}, "smaller");
  EXPECT_EQ(ValuesAt(*doc, 0, CharValue::Size), (std::vector<int32_t>{24, 22, 22, 24}));

  PlaceCaret(*doc, 0, 4);
  // Set by hand so that the expected 22 doesn't depend on what the earlier step left in the typing
  // format.
  doc->CurCharFormat()[CharValue::Size] = 24;
  const int32_t undo = doc->UndoIndex();
  doc->PerformOperation(otAdjustFontAttribute, {&delta, &index});
  EXPECT_EQ(doc->CurCharFormat()[CharValue::Size], 22);
  EXPECT_EQ(doc->UndoIndex(), undo);
}

// A plain indent stops at 0 and at the text width: 8900 + 360 is cut to 9000. In the third case
// the first line is already at 720 - 720 = 0, so nothing moves. A hanging indent keeps left plus
// first constant: 720 + 0 becomes 1080 - 360, and 180 - 360 becomes 0 - 180. Spacing steps by 60,
// as from 120 to 60, within 0 and 40 % of the page height. From the negative value -20, down gives
// 0 and up gives 340.
TEST_F(TDirectFormattingTest, ParagraphStepsAndTheirLimits) {
  const int32_t width = 9000;
  const int32_t height = 15840;  // 40 % is 6336
  const struct {
    uint8_t mode;
    int32_t delta;
    int32_t value, first, left;  // the paragraph's; value is the spacing of the mode
    int32_t index, result;       // the paragraph value expected
    int32_t otherIndex, otherResult;
  } cases[] = {
      {ParStep::Indent, 360, 0, 0, 720, ParValue::LeftIndent, 1080, ParValue::FirstIndent, 0},
      {ParStep::Indent, -360, 0, 0, 180, ParValue::LeftIndent, 0, ParValue::FirstIndent, 0},
      {ParStep::Indent, -360, 0, -720, 720, ParValue::LeftIndent, 720, ParValue::FirstIndent, -720},
      {ParStep::Indent, 360, 0, 0, 8900, ParValue::LeftIndent, width, ParValue::FirstIndent, 0},
      {ParStep::HangingIndent, 360, 0, 0, 720, ParValue::LeftIndent, 1080, ParValue::FirstIndent, -360},
      {ParStep::HangingIndent, -360, 0, -360, 180, ParValue::LeftIndent, 0, ParValue::FirstIndent, -180},
      {ParStep::SpaceBeforeDown, 0, -20, 0, 0, ParValue::SpaceBefore, 0, ParValue::SpaceAfter, 0},
      {ParStep::SpaceBeforeDown, 0, 40, 0, 0, ParValue::SpaceBefore, 0, ParValue::SpaceAfter, 0},
      {ParStep::SpaceBeforeUp, 0, -20, 0, 0, ParValue::SpaceBefore, 340, ParValue::SpaceAfter, 0},
      {ParStep::SpaceBeforeUp, 0, 6300, 0, 0, ParValue::SpaceBefore, 6336, ParValue::SpaceAfter, 0},
      {ParStep::SpaceAfterDown, 0, 120, 0, 0, ParValue::SpaceAfter, 60, ParValue::SpaceBefore, 0},
      {ParStep::SpaceAfterUp, 0, -20, 0, 0, ParValue::SpaceAfter, 340, ParValue::SpaceBefore, 0},
      {ParStep::SpaceAfterUp, 0, 100, 0, 0, ParValue::SpaceAfter, 160, ParValue::SpaceBefore, 0},
  };
  for (const auto& c : cases) {
    auto doc = Doc("Text\n");
    // The limits come from the section's page, so the width and height must be in place before the
    // operation runs.
    TPageParams& page = doc->Section(0).PageParams;
    page.TextWidth = width;
    page.PageHeight = height;
    TParFormat& format = doc->Par(0).Format();
    format[ParValue::FirstIndent] = c.first;
    format[ParValue::LeftIndent] = c.left;
    format[ParValue::SpaceBefore] = 0;
    format[ParValue::SpaceAfter] = 0;
    // The value goes to the spacing that the mode changes. The other one stays 0, and the table
    // checks that it is still 0 afterwards.
    if (c.mode == ParStep::SpaceBeforeDown || c.mode == ParStep::SpaceBeforeUp) format[ParValue::SpaceBefore] = c.value;
    if (c.mode == ParStep::SpaceAfterDown || c.mode == ParStep::SpaceAfterUp) format[ParValue::SpaceAfter] = c.value;
    PlaceCaret(*doc, 0, 0);
    uint8_t mode = c.mode;
    int32_t delta = c.delta;
    const std::string name = "mode " + std::to_string(c.mode) + " delta " + std::to_string(c.delta) + " value " +
                             std::to_string(c.value) + " left " + std::to_string(c.left);
    PerformAndCheckUndo(*doc, otAdjustParagraphAttribute, {nullptr, nullptr, &mode, &delta}, name);
    EXPECT_EQ(doc->Par(0).Format()[c.index], c.result) << name;
    EXPECT_EQ(doc->Par(0).Format()[c.otherIndex], c.otherResult) << name;
  }
}

// The paragraphs start at 0, 0 and 720 and must end at 360, 360 and 1080. Stepping them all from
// one common value would level out the difference.
TEST_F(TDirectFormattingTest, IndentStepsGoRunByRun) {
  auto doc = Doc("a\nb\nc\n");
  for (int32_t p = 0; p < 3; ++p) doc->Par(p).Format()[ParValue::FirstIndent] = 0;
  doc->Par(0).Format()[ParValue::LeftIndent] = 0;
  doc->Par(1).Format()[ParValue::LeftIndent] = 0;
  doc->Par(2).Format()[ParValue::LeftIndent] = 720;
  doc->Section(0).PageParams.TextWidth = 9000;
  doc->Selection().SetRange(0, 0, 2, 1);
  uint8_t mode = ParStep::Indent;
  int32_t delta = 360;
  PerformAndCheckUndo(*doc, otAdjustParagraphAttribute, {&doc->Selection(), nullptr, &mode, &delta}, "runs");
  EXPECT_EQ(doc->Par(0).Format()[ParValue::LeftIndent], 360);
  EXPECT_EQ(doc->Par(1).Format()[ParValue::LeftIndent], 360);
  EXPECT_EQ(doc->Par(2).Format()[ParValue::LeftIndent], 1080);
}

// Levels run from 0 to 8, so promoting at 0 and demoting at 8 change nothing and, through the
// helper, must record nothing. A paragraph that does move takes the indent of its new level: level
// 4 gives 360 * 5 = 1800.
TEST_F(TDirectFormattingTest, ListLevelsStepWithinTheirLimits) {
  auto doc = Doc("a\nb\n");
  auto owned = std::make_unique<TAutoList>();
  for (int32_t level = 0; level < 9; ++level) {
    owned->Level(level).ParFormat[ParValue::LeftIndent] = 360 * (level + 1);
    owned->Level(level).ParFormat[ParValue::FirstIndent] = -360;
  }
  TAutoList& list = doc->AddList(std::move(owned));
  const struct {
    uint8_t mode;
    int32_t level, result;
  } cases[] = {{ParStep::Promote, 0, 0}, {ParStep::Demote, 8, 8}, {ParStep::Promote, 3, 2}, {ParStep::Demote, 3, 4}};
  for (const auto& c : cases) {
    const std::string name = "mode " + std::to_string(c.mode) + " level " + std::to_string(c.level);
    TParFormat& format = doc->Par(0).Format();
    format[ParValue::AutoList] = list.TagRef();
    format[ParValue::ListLevel] = c.level;
    // No style, so the step changes the paragraph directly;
    // AStyleCarryingTheListGivesTheLevelsStyle covers the way through styles.
    format[ParValue::Style] = -1;
    PlaceCaret(*doc, 0, 0);
    uint8_t mode = c.mode;
    int32_t delta = 0;
    PerformAndCheckUndo(*doc, otAdjustParagraphAttribute, {nullptr, nullptr, &mode, &delta}, name);
    EXPECT_EQ(doc->Par(0).Format()[ParValue::ListLevel], c.result) << name;
    // At the limits the paragraph isn't touched and keeps whatever indent it had, so the level's
    // indent is expected only after a real step.
    if (c.result != c.level) {
      EXPECT_EQ(doc->Par(0).Format()[ParValue::LeftIndent], 360 * (c.result + 1)) << name;
    }
  }
}

// A simple list becomes the first offered outline list of its own sort when a paragraph of it
// goes below the first level; its first level stays, the others step in from the paragraph.
TEST_F(TDirectFormattingTest, DemotingInASimpleListMakesItAnOutline) {
  // Builds an outline list with the same number kind on all levels. The start number has no
  // meaning for numbering here; it marks the list so that the test can tell which one was chosen.
  const auto outlineOf = [](int32_t kind, int32_t marker) {
    auto list = std::make_unique<TAutoList>();
    list->Kind = ListKind::Outline;
    for (TListLevel& level : list->Levels) {
      level.NumberKind = kind;
      level.StartNumber = marker;
    }
    return list;
  };
  constexpr int32_t Bullet = 23;
  constexpr int32_t Arabic = 0;
  const struct {
    std::string name;
    int32_t simpleKind;
    bool offered;
    int32_t expectedMarker;  // the start number of the chosen outline's level 1, 0 for none
  } cases[] = {{"bullets take the bullet outline", Bullet, true, 22},
               {"numbers take the first numbered outline", Arabic, true, 11},
               {"nothing offered: the list stays simple", Bullet, false, 0}};
  for (const auto& c : cases) {
    // The lists are built anew on each call. The function refers to the current case and to
    // outlineOf, so it is replaced in each round and cleared at the end.
    ReadyMadeLists() = [&] {
      std::vector<std::unique_ptr<TAutoList>> lists;
      if (!c.offered) return lists;
      // Offered first, but it is a simple list itself and must be passed over.
      auto simple = std::make_unique<TAutoList>();
      simple->Kind = ListKind::Simple;
      lists.push_back(std::move(simple));
      auto mixed = outlineOf(Arabic, 99);
      // One bullet level among numbers makes the sort of this outline unclear. Marker 99 must
      // therefore never win, though the list comes before the one marked 11.
      mixed->Levels[4].NumberKind = Bullet;
      lists.push_back(std::move(mixed));
      lists.push_back(outlineOf(Arabic, 11));
      lists.push_back(outlineOf(Bullet, 22));
      lists.push_back(outlineOf(Arabic, 33));
      return lists;
    };
    auto doc = Doc("a\nb\n");
    auto owned = std::make_unique<TAutoList>();
    owned->Kind = ListKind::Simple;
    owned->Levels[0].NumberKind = c.simpleKind;
    owned->Levels[0].LevelText = u"x";
    owned->Levels[0].ParFormat[ParValue::LeftIndent] = 720;
    owned->Levels[0].ParFormat[ParValue::FirstIndent] = -360;
    TAutoList& list = doc->AddList(std::move(owned));
    for (int32_t p = 0; p < 2; ++p) {
      TParFormat& format = doc->Par(p).Format();
      format[ParValue::AutoList] = list.TagRef();
      format[ParValue::ListLevel] = 0;
      format[ParValue::Style] = -1;
      // Differs from the list's own 720 and -360, so the checks below can tell that the new levels
      // are measured from the paragraph.
      format[ParValue::LeftIndent] = 1000;
      format[ParValue::FirstIndent] = -200;
    }
    PlaceCaret(*doc, 1, 0);
    uint8_t mode = ParStep::Demote;
    int32_t delta = 0;
    PerformAndCheckUndo(*doc, otAdjustParagraphAttribute, {nullptr, nullptr, &mode, &delta}, c.name);
    EXPECT_EQ(doc->Par(1).Format()[ParValue::ListLevel], 1) << c.name;
    // With no outline to take over, the paragraph still goes to level 1 while the list keeps its
    // single level.
    if (c.expectedMarker == 0) {
      EXPECT_EQ(list.LevelsInUse(), 1) << c.name;
      continue;
    }
    // Must hold before the checks below go up to level 8.
    ASSERT_EQ(list.LevelsInUse(), 9) << c.name;
    EXPECT_EQ(list.Levels[1].StartNumber, c.expectedMarker) << c.name;
    EXPECT_EQ(list.Levels[0].NumberKind, c.simpleKind) << c.name;
    EXPECT_EQ(list.Levels[0].LevelText, u"x") << c.name << ": the first level is the simple list's";
    EXPECT_EQ(list.Levels[0].ParFormat[ParValue::LeftIndent], 1000) << c.name;
    // Steps of 360 from the paragraph's 1000: level 1 is at 1360 and level 8 at 3880, all with the
    // paragraph's first indent of -200.
    EXPECT_EQ(list.Levels[8].ParFormat[ParValue::LeftIndent], 1000 + 8 * 360) << c.name;
    EXPECT_EQ(list.Levels[8].ParFormat[ParValue::FirstIndent], -200) << c.name;
    EXPECT_EQ(doc->Par(1).Format()[ParValue::LeftIndent], 1360) << c.name;
    EXPECT_EQ(doc->Par(0).Format()[ParValue::ListLevel], 0) << c.name;
    EXPECT_EQ(doc->Par(0).Format()[ParValue::LeftIndent], 1000) << c.name;
    doc->Undo(false);
    // The helper's pictures cover the paragraphs, so the return of the list itself is checked
    // here.
    EXPECT_EQ(list.LevelsInUse(), 1) << c.name << ": undo gives the simple list back";
  }
  // The function holds references to locals of this test and must not stay behind when they are
  // gone.
  ReadyMadeLists() = nullptr;
}

// Without a selection the caret says which paragraph steps, even where an empty range was left
// recorded elsewhere.
TEST_F(TDirectFormattingTest, WithoutASelectionTheCaretsParagraphSteps) {
  auto doc = Doc("a\nb\n");
  TAutoList& list = doc->AddList(std::make_unique<TAutoList>());
  for (int32_t p = 0; p < 2; ++p) {
    doc->Par(p).Format()[ParValue::AutoList] = list.TagRef();
    doc->Par(p).Format()[ParValue::ListLevel] = 0;
    doc->Par(p).Format()[ParValue::Style] = -1;
  }
  // The empty range lies in paragraph 0 and the caret in paragraph 1, so the two disagree on
  // purpose.
  doc->Selection().SetRange(0, 0, 0, 0);
  doc->Caret() = TDocPos{1, 0, 0, 0};
  uint8_t mode = ParStep::Demote;
  int32_t delta = 0;
  doc->PerformOperation(otAdjustParagraphAttribute, {&doc->Selection(), nullptr, &mode, &delta});
  EXPECT_EQ(doc->Par(0).Format()[ParValue::ListLevel], 0);
  EXPECT_EQ(doc->Par(1).Format()[ParValue::ListLevel], 1);
}

// Both paragraphs stand at level 1. Promoting finds the style that carries the list at level 0 and
// passes it to the style services once for the whole range. Demoting looks for level 2, which no
// style has, and must do nothing.
TEST_F(TDirectFormattingTest, AStyleCarryingTheListGivesTheLevelsStyle) {
  TFakeStyleServices styles;
  auto doc = Doc("a\nb\nc\n");
  TAutoList& list = doc->AddList(std::make_unique<TAutoList>());
  const auto addStyle = [&](int32_t level) {
    auto style = std::make_unique<TStyle>(&doc->Styles());
    style->Name = "List " + std::to_string(level);
    // The link between list and level lies in the style's own paragraph format, and that is what
    // the step searches for; the name plays no part.
    style->ParFormat[ParValue::AutoList] = list.TagRef();
    style->ParFormat[ParValue::ListLevel] = level;
    return doc->Styles().Add(std::move(style));
  };
  const int32_t level0 = addStyle(0);
  const int32_t level1 = addStyle(1);
  for (int32_t p = 0; p < 2; ++p) {
    doc->Par(p).Format()[ParValue::AutoList] = list.TagRef();
    doc->Par(p).Format()[ParValue::ListLevel] = 1;
    doc->Par(p).Format()[ParValue::Style] = level1;
  }
  doc->Selection().SetRange(0, 0, 1, 1);
  uint8_t mode = ParStep::Promote;
  int32_t delta = 0;
  doc->PerformOperation(otAdjustParagraphAttribute, {&doc->Selection(), nullptr, &mode, &delta});
  mode = ParStep::Demote;
  doc->PerformOperation(otAdjustParagraphAttribute, {&doc->Selection(), nullptr, &mode, &delta});
  EXPECT_EQ(styles.Applied, (std::vector<std::string>{std::to_string(level0) + " to 0-1"}))
      << "no style for level 2: nothing";
  // Still 1 because the fake services record the style without applying it. The demotion above
  // therefore also started from level 1.
  EXPECT_EQ(doc->Par(0).Format()[ParValue::ListLevel], 1);
}

// The flag affects the selection that is to be restored after the action, not the caret: both runs
// give offset 4, but with the flag the range comes back as 0,0-0,0 instead of 0,1-0,4.
TEST_F(TDirectFormattingTest, FlagBitZeroRestoresTheCaretWithoutTheSelection) {
  for (const uint8_t flags : {uint8_t(0), FormatFontKeepNoSelection}) {
    auto doc = Doc("abcdef\n");
    Select(*doc, 0, 1, 4);
    TCharFormat bold = UndefCharFormat();
    bold[CharValue::Bold] = 1;
    std::string restored;
    TDocPos caret;
    // The post actions are read inside the recorded action, straight after FormatFont has filled
    // them.
    Record(*doc, [&] {
      FormatFont(*doc, &doc->Selection(), nullptr, flags, bold);
      restored = RangesText(*doc->CurrentPostActions().Selection);
      caret = doc->CurrentPostActions().Caret;
    });
    EXPECT_EQ(restored, flags ? "0,0-0,0" : "0,1-0,4") << int(flags);
    EXPECT_EQ(caret.Offset, 4) << int(flags);
  }
}

TEST_F(TDirectFormattingTest, TabsGoToTheCaretsParagraphAndTheDefaultDistanceChanges) {
  auto doc = Doc("a\nb\n");
  doc->Par(0).Format()[ParValue::TabTable] = -1;
  doc->Par(1).Format()[ParValue::TabTable] = -1;
  doc->SetDefaultTabWidth(720);
  PlaceCaret(*doc, 1, 0);
  // Carries the new default distance first and the paragraph's tab table second. The two land in
  // different places, the document and paragraph 1, yet one undo must take back both.
  TTabChange change{1440, 3};
  PerformAndCheckUndo(*doc, otFormatTabs, {&change}, "tabs");
  EXPECT_EQ(doc->Par(0).Format()[ParValue::TabTable], -1);
  EXPECT_EQ(doc->Par(1).Format()[ParValue::TabTable], 3);
  EXPECT_EQ(doc->DefaultTabWidth(), 1440);
  doc->Undo(false);
  EXPECT_EQ(doc->DefaultTabWidth(), 720);
  EXPECT_EQ(doc->Par(1).Format()[ParValue::TabTable], -1);
}

// One request goes to three sections of different width. What doesn't fit is cut per section, so
// the results differ, and undo must return each section to its own old value.
TEST_F(TDirectFormattingTest, PageSettingsAreLimitedByEachSectionsPage) {
  auto doc = Doc("One{sect A}Two{sect B}Three\n");
  const int32_t widths[] = {12240, 10000, 8000};
  for (int32_t s = 0; s < 3; ++s) {
    TPageParams& page = doc->Section(s).PageParams;
    page.PageWidth = widths[s];
    page.PageHeight = 15840;
    page.LeftMargin = page.RightMargin = page.TopMargin = page.BottomMargin = 1440;
  }
  TPageParams request;
  // Everything is marked unset before one margin is filled in; the byte-sized switches use 255 for
  // this. A field left at its default would otherwise be read as a request.
  request.PageWidth = request.PageHeight = request.Orientation = UndefValue;
  request.LeftMargin = request.TopMargin = request.BottomMargin = UndefValue;
  request.HeaderDistance = request.FooterDistance = UndefValue;
  request.MirrorMargins = request.DifferentOddEven = request.DifferentFirstPage = request.SuppressEndnotes = 255;
  request.RightMargin = 9000;
  TDocRange range = NullRange;
  // From the first to the last paragraph, so all three sections are covered.
  MakeDocRange(0, 0, doc->ParCount() - 1, 0, range);
  doc->PerformOperation(otChangePageSettings, {&request, &range});
  ASSERT_EQ(doc->UndoIndex(), 0);
  // The right margin must leave 180 beside the left one. The first section has room for 9000,
  // since 12240 - 1440 - 180 = 10620; the others are cut to 8380 and 6380.
  const int32_t expected[] = {9000, 10000 - 1440 - 180, 8000 - 1440 - 180};
  for (int32_t s = 0; s < 3; ++s) {
    EXPECT_EQ(doc->Section(s).PageParams.RightMargin, expected[s]) << s;
    EXPECT_EQ(doc->Section(s).PageParams.LeftMargin, 1440) << s;
  }
  doc->Undo(false);
  for (int32_t s = 0; s < 3; ++s) EXPECT_EQ(doc->Section(s).PageParams.RightMargin, 1440) << s;

  request.RightMargin = UndefValue;
  request.HeaderDistance = 8000;
  doc->PerformOperation(otChangePageSettings, {&request, &range});
  // The header distance is held to 40 % of the page height, here 6336 instead of the requested
  // 8000.
  EXPECT_EQ(doc->Section(0).PageParams.HeaderDistance, 15840 * 40 / 100);
  // Each request is undone before the next, so that the later checks again start from margins of
  // 1440.
  doc->Undo(false);

  // All four margins replace each section's margins; what the request leaves unset (the page
  // size here) keeps each section's own value instead of taking the unset mark.
  request.HeaderDistance = UndefValue;
  request.LeftMargin = request.RightMargin = request.TopMargin = request.BottomMargin = 720;
  doc->PerformOperation(otChangePageSettings, {&request, &range});
  for (int32_t s = 0; s < 3; ++s) {
    const TPageParams& page = doc->Section(s).PageParams;
    EXPECT_EQ(page.LeftMargin, 720) << s;
    EXPECT_EQ(page.RightMargin, 720) << s;
    EXPECT_EQ(page.TopMargin, 720) << s;
    EXPECT_EQ(page.BottomMargin, 720) << s;
    EXPECT_EQ(page.PageWidth, widths[s]) << s;
    EXPECT_EQ(page.PageHeight, 15840) << s;
  }
  doc->Undo(false);

  // Two margins: neither is dropped for the other.
  request.TopMargin = request.BottomMargin = UndefValue;
  request.LeftMargin = 1000;
  request.RightMargin = 1100;
  doc->PerformOperation(otChangePageSettings, {&request, &range});
  EXPECT_EQ(doc->Section(1).PageParams.LeftMargin, 1000);
  EXPECT_EQ(doc->Section(1).PageParams.RightMargin, 1100);
  // The top margin is unset again in this request, so it must show the section's 1440 and not the
  // 720 of the request before.
  EXPECT_EQ(doc->Section(1).PageParams.TopMargin, 1440);
}

}  // namespace
}  // namespace tessarin::test
