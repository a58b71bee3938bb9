/*
 * Tests applying styles, resetting text to its style, changing heading levels, the format brush
 * and redefining a style from the selection. A test builds a document from marked-up text, adds
 * styles through AddStyle and runs the edit, mostly inside EditAndCheckUndo, which leaves the edit
 * in place for the checks that follow. Styles are often set on paragraphs by number alone, so the
 * text doesn't yet have the style's look and the test can see what the edit adds. Options,
 * services, operation bodies and address lookup are global, so the tests that set them put them
 * back.
 */
#include "document/editing/Styles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../io/LoadFakes.h"
#include "../layout/TextQueryFixture.h"
#include "EditTestHelpers.h"
#include "document/editing/FormatBrush.h"
#include "document/layout/TextServices.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TFormatSubOperations.h"
#include "document/model/TOperationType.h"
#include "document/model/TStyleSubOperations.h"
#include "foundation/TOptions.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/TStyleManager.h"

namespace tessarin::test {
namespace {

constexpr uint8_t HyperlinkType = 88;

class StylesTest : public TEditFixture {
protected:
  void SetUp() override {
    // The base fixture is set up first and torn down last, so the style manager and the addresses
    // exist within its lifetime.
    TEditFixture::SetUp();
    CreateStyleManager(0);
    // A caret stands for its word when formatting: words are told from addresses.
    SetInternetAddresses(&Addresses);
  }
  void TearDown() override {
    // The registration is a plain pointer to a member, so it is taken back before the fixture
    // goes.
    SetInternetAddresses(nullptr);
    FreeStyleManager();
    TEditFixture::TearDown();
  }

  // Adds a style with the given own values to the document's sheet; the first one added is
  // "Normal".
  int32_t AddStyle(TDoc& doc, const std::string& name, const TCharFormat& chars = UndefCharFormat(),
                   const TParFormat& pars = UndefParFormat(), int32_t base = -1) {
    // The check of the name ends the recursion when "Normal" itself is being added.
    if (doc.Styles().Count() == 0 && name != "Normal") AddStyle(doc, "Normal");
    auto style = doc.Styles().NewStyle();
    style->Name = style->DisplayName = name;
    style->CharFormat = chars;
    style->ParFormat = pars;
    style->ParFormat[ParValue::AutoList] = 0;
    style->BaseIndex = base;
    const int32_t index = doc.Styles().Add(std::move(style));
    // Repeated after each addition, because tests look up headings by their built-in number and
    // the new style may be one.
    StyleManager().IdentifyBuiltInStyles(doc.Styles());
    return index;
  }
  // Everything but this one value stays undefined, so a style made from it has no say over the
  // rest.
  static TCharFormat Chars(int32_t value, int32_t setting) {
    TCharFormat format = UndefCharFormat();
    format[value] = setting;
    return format;
  }
  static TParFormat Pars(int32_t value, int32_t setting) {
    TParFormat format = UndefParFormat();
    format[value] = setting;
    return format;
  }
  // With start equal to end this leaves just a caret, which several tests use.
  void Select(TDoc& doc, int32_t par, int32_t start, int32_t end) {
    doc.Selection().Clear();
    doc.Selection().GetRange(0) = TDocRange{{par, start, 0, 0}, {par, end, 0, 0}};
    doc.Caret() = doc.Selection().GetRange(0).Finish;
  }
  std::string Text(const TDoc& doc, int32_t par) { return Builder.Describe(doc.Par(par)); }
  static int32_t StyleOf(const TDoc& doc, int32_t par) { return doc.Par(par).Format()[ParValue::Style]; }

  TFakeInternetAddresses Addresses;
};

TEST_F(StylesTest, APartlySelectedParagraphTakesTheStyleWhole) {
  auto doc = Doc("one two\nnext\n");
  const int32_t big = AddStyle(*doc, "Big", Chars(CharValue::Size, 40), Pars(ParValue::SpaceAfter, 240));
  // Offsets 2 to 5 cut through both words, yet the whole paragraph has to change.
  Select(*doc, 0, 2, 5);
  EditAndCheckUndo(*doc, [&] { ApplyStyle(*doc, StyleTargetRanges(*doc, nullptr, nullptr), nullptr, nullptr, true, big); },
                   "apply");
  EXPECT_EQ(StyleOf(*doc, 0), big);
  EXPECT_EQ(doc->Par(0).Format()[ParValue::SpaceAfter], 240);
  // The length includes the paragraph mark, so the mark must take the size too.
  for (int32_t offset = 0; offset < doc->Par(0).Length(); ++offset)
    EXPECT_EQ(CharFormatAtOffset(doc->Par(0), offset)[CharValue::Size], 40) << offset;
  EXPECT_NE(StyleOf(*doc, 1), big);
}

TEST_F(StylesTest, StyleNumberOnlyLeavesTheFormatsAlone) {
  auto doc = Doc("{b1}one\n");
  const int32_t big = AddStyle(*doc, "Big", Chars(CharValue::Size, 40));
  const std::string before = Text(*doc, 0);
  // The false means that the paragraph gets the style's number and none of its formats, so the
  // described text must be the same afterwards.
  EditAndCheckUndo(*doc, [&] { ApplyStyle(*doc, StyleTargetRanges(*doc, nullptr, nullptr), nullptr, nullptr, false, big); },
                   "number");
  EXPECT_EQ(StyleOf(*doc, 0), big);
  EXPECT_EQ(Text(*doc, 0), before);
}

// Direct formatting on part of a paragraph survives a style that doesn't define the attribute.
// With just italic defined, the bold word stays bold; with bold defined as off, it loses it.
TEST_F(StylesTest, ABoldWordStaysUnlessTheStyleSetsBold) {
  const struct {
    const char* Name;
    TCharFormat Own;
    int32_t BoldAfter;  // of the bold word
  } cases[] = {
      {"leaves bold", Chars(CharValue::Italic, 1), 1},
      {"sets bold off", Chars(CharValue::Bold, 0), 0},
  };
  for (const auto& c : cases) {
    auto doc = Doc("plain {b1}word{b0} text\n");
    const int32_t style = AddStyle(*doc, "Quote", c.Own);
    EditAndCheckUndo(
        *doc, [&] { ApplyStyle(*doc, StyleTargetRanges(*doc, nullptr, nullptr), nullptr, nullptr, true, style); },
        c.Name);
    // "word" covers offsets 6 to 10, so 7 is inside it and 1 is in "plain".
    EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 7)[CharValue::Bold], c.BoldAfter) << c.Name;
    EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 1)[CharValue::Bold], 0) << c.Name;
  }
}

TEST_F(StylesTest, HyperlinksKeepTheirLookAndNoteMarksTheirScript) {
  auto doc = Doc("see {<h}{col255}{ul1}here{col0}{ul0}{>h} and{<r}{script1}{note}{script0}{>r}\n");
  // The fields get their kinds here, after the text is built; these are what makes the link and
  // the note mark exempt.
  Builder.Field("h").Type = HyperlinkType;
  Builder.Field("r").Class = FieldClass::NoteReference;
  // The style sets each of the three values against the text, so a value that stays was kept on
  // purpose and not merely left undefined.
  TCharFormat own = UndefCharFormat();
  own[CharValue::FontColor] = 0x00FF00;
  own[CharValue::Underline] = 0;
  own[CharValue::Script] = 0;
  const int32_t style = AddStyle(*doc, "Green", own);
  EditAndCheckUndo(*doc, [&] { ApplyStyle(*doc, StyleTargetRanges(*doc, nullptr, nullptr), nullptr, nullptr, true, style); },
                   "apply");
  const TCharFormat link = CharFormatAtOffset(doc->Par(0), 5);
  EXPECT_EQ(link[CharValue::FontColor], 255);
  EXPECT_EQ(link[CharValue::Underline], 1);
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 0)[CharValue::FontColor], 0x00FF00);
  // The last character is the paragraph mark, and the one before it is the note mark.
  const int32_t mark = doc->Par(0).Length() - 2;
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), mark)[CharValue::Script], 1);
}

TEST_F(StylesTest, ResetToStyleGivesRunsTheirStylesFormats) {
  auto doc = Doc("{b1}one\n{b1}two\n");
  const int32_t quiet = AddStyle(*doc, "Quiet", Chars(CharValue::Italic, 1), Pars(ParValue::Alignment, 1));
  // Sets the number alone: the text stays bold and the paragraph isn't aligned yet, so there is
  // something to reset.
  doc->Par(0).Format()[ParValue::Style] = quiet;
  doc->Par(1).Format()[ParValue::Style] = quiet;
  doc->Selection().Clear();
  doc->Selection().GetRange(0) = TDocRange{{0, 1, 0, 0}, {1, 2, 0, 0}};
  // The same ranges serve both resets. The edits change formats and no text, so the offsets stay
  // valid.
  const auto ranges = StyleTargetRanges(*doc, nullptr, nullptr);
  EditAndCheckUndo(*doc, [&] { ResetFormatToStyle(*doc, ranges, true); }, "characters");
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 0)[CharValue::Bold], 1);  // before the range
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 1)[CharValue::Bold], 0);
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 1)[CharValue::Italic], 1);
  // The finish is exclusive: offset 2 of the second paragraph is outside and keeps its bold.
  EXPECT_EQ(CharFormatAtOffset(doc->Par(1), 2)[CharValue::Bold], 1);  // behind it
  // For paragraphs the part covered doesn't matter; both take the style's alignment as a whole.
  EditAndCheckUndo(*doc, [&] { ResetFormatToStyle(*doc, ranges, false); }, "paragraphs");
  EXPECT_EQ(doc->Par(0).Format()[ParValue::Alignment], 1);
  EXPECT_EQ(doc->Par(1).Format()[ParValue::Alignment], 1);
}

// "Chapter 2" has outline level 1. Going to level 2 raises the number in the name by one as well,
// which leads to "Chapter 3". The paragraph takes that style just when its own level is 2;
// otherwise it keeps "Chapter 2" and gets level 2 directly.
TEST_F(StylesTest, NumberedUserStylesStepToTheirSibling) {
  const struct {
    const char* Name;
    bool SiblingExists;
    int32_t SiblingLevel;
    bool TakesSibling;
  } cases[] = {
      {"sibling at the level", true, 2, true},
      {"sibling at another level", true, 5, false},
      {"no sibling", false, 0, false},
  };
  for (const auto& c : cases) {
    auto doc = Doc("Title\n");
    const int32_t chapter2 = AddStyle(*doc, "Chapter 2", UndefCharFormat(), Pars(ParValue::OutlineLevel, 1));
    const int32_t chapter3 =
        c.SiblingExists ? AddStyle(*doc, "Chapter 3", Chars(CharValue::Bold, 1), Pars(ParValue::OutlineLevel, c.SiblingLevel))
                        : -1;
    doc->Par(0).Format()[ParValue::Style] = chapter2;
    doc->Par(0).Format()[ParValue::OutlineLevel] = 1;
    EditAndCheckUndo(*doc, [&] { SetHeadingLevel(*doc, 0, 0, 2); }, c.Name);
    EXPECT_EQ(StyleOf(*doc, 0), c.TakesSibling ? chapter3 : chapter2) << c.Name;
    // A sibling at level 5 is passed over, so the level expected there is the requested 2 and not
    // the sibling's.
    EXPECT_EQ(doc->Par(0).Format()[ParValue::OutlineLevel], c.TakesSibling ? c.SiblingLevel : 2) << c.Name;
  }
}

TEST_F(StylesTest, AHeadingTakesTheHeadingStyleOfTheNewLevelImportedWhenMissing) {
  auto doc = Doc("Title\n");
  const int32_t heading1 = AddStyle(*doc, "heading 1", UndefCharFormat(), Pars(ParValue::OutlineLevel, 0));
  doc->Par(0).Format()[ParValue::Style] = heading1;
  doc->Par(0).Format()[ParValue::OutlineLevel] = 0;
  // Makes sure that the heading is really missing, so the edit has to bring it in. Levels count
  // from 0 and built-in headings from 1: level 1 belongs to heading 2.
  ASSERT_LT(doc->Styles().IndexOfBuiltIn(2), 0);
  EditAndCheckUndo(*doc, [&] { SetHeadingLevel(*doc, 0, 0, 1); }, "demote");
  const int32_t heading2 = doc->Styles().IndexOfBuiltIn(2);
  ASSERT_GE(heading2, 0);
  EXPECT_EQ(StyleOf(*doc, 0), heading2);
  EXPECT_EQ(doc->Par(0).Format()[ParValue::OutlineLevel], 1);
  // The imported style is part of the same undo step and leaves the sheet with it.
  doc->Undo(false);
  EXPECT_LT(doc->Styles().IndexOfBuiltIn(2), 0);
}

TEST_F(StylesTest, BodyTextLevelGoesBackToNormal) {
  auto doc = Doc("Title\n");
  const int32_t heading1 = AddStyle(*doc, "heading 1", Chars(CharValue::Bold, 1), Pars(ParValue::OutlineLevel, 0));
  doc->Par(0).Format()[ParValue::Style] = heading1;
  doc->Par(0).Format()[ParValue::OutlineLevel] = 0;
  // Level 9 is body text. No heading belongs to it, so the paragraph goes back to style 0, which
  // AddStyle made "Normal".
  EditAndCheckUndo(*doc, [&] { SetHeadingLevel(*doc, 0, 0, 9); }, "body");
  EXPECT_EQ(StyleOf(*doc, 0), 0);
  EXPECT_EQ(doc->Par(0).Format()[ParValue::OutlineLevel], 9);
}

TEST_F(StylesTest, TheBrushAppliesAStyleByNameOrItsFormats) {
  auto doc = Doc("one two\n");
  const int32_t big = AddStyle(*doc, "Big", Chars(CharValue::Size, 40));
  Select(*doc, 0, 0, 3);
  TFormatBrush brush;
  // Names are matched without regard to case: "big" finds "Big".
  brush.StyleName = "big";
  EditAndCheckUndo(*doc, [&] { ApplyFormatBrush(*doc, brush); }, "style");
  EXPECT_EQ(StyleOf(*doc, 0), big);

  // A name that the document doesn't have changes nothing and is no error.
  brush.StyleName = "Unknown";
  const std::string before = Text(*doc, 0);
  EditAndCheckUndo(*doc, [&] { ApplyFormatBrush(*doc, brush); }, "unknown style");
  EXPECT_EQ(Text(*doc, 0), before);

  // With a name set the brush goes by the style, so the name is cleared for the formats to be
  // used.
  brush.StyleName.clear();
  brush.CharFormat = Chars(CharValue::Italic, 1);
  brush.ParFormat = Pars(ParValue::Alignment, 2);
  Select(*doc, 0, 4, 7);
  EditAndCheckUndo(*doc, [&] { ApplyFormatBrush(*doc, brush); }, "formats");
  // The character format reaches "two" alone, at 4 to 7, while the alignment is a paragraph value
  // and applies to the whole line.
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 5)[CharValue::Italic], 1);
  EXPECT_NE(CharFormatAtOffset(doc->Par(0), 1)[CharValue::Italic], 1);
  EXPECT_EQ(doc->Par(0).Format()[ParValue::Alignment], 2);

  // With only a caret the character format waits for the next typed text.
  Select(*doc, 0, 7, 7);
  brush.CharFormat = Chars(CharValue::Bold, 1);
  // Undefined again, because a paragraph format would be applied at once even with just a caret.
  brush.ParFormat = UndefParFormat();
  TInternetAddresses addresses;  // the caret's word is looked up
  SetInternetAddresses(&addresses);
  ApplyFormatBrush(*doc, brush);
  // The local object is about to go, so the pointer is taken back here.
  SetInternetAddresses(nullptr);
  EXPECT_EQ(doc->CurCharFormat()[CharValue::Bold], 1);
}

// With only a caret the reset reaches the word around it when formatting without a selection is
// on, and otherwise the format of what is typed next, which records nothing.
TEST_F(StylesTest, ResettingCharactersAtACaretTakesTheWordOrTheTypingFormat) {
  constexpr uint32_t FormatWithoutSelection = 128;
  // The options are shared by all tests and are restored after the loop.
  const uint32_t savedFlags = Options().Edit.Flags;
  const struct {
    const char* Name;
    bool WithoutSelection;
    int32_t Caret;
    bool WordReset;
  } cases[] = {
      {"inside the word, option on", true, 2, true},
      {"inside the word, option off", false, 2, false},
      {"at the word's edge", true, 0, false},
  };
  for (const auto& c : cases) {
    if (c.WithoutSelection) Options().Edit.Flags |= FormatWithoutSelection;
    else Options().Edit.Flags &= ~FormatWithoutSelection;
    auto doc = Doc("{b1}bold{b0} text\n");
    const int32_t quiet = AddStyle(*doc, "Quiet", Chars(CharValue::Italic, 1));
    doc->Par(0).Format()[ParValue::Style] = quiet;
    doc->Selection().Clear();
    doc->Selection().GetRange(0) = TDocRange{{0, c.Caret, 0, 0}, {0, c.Caret, 0, 0}};
    doc->Caret() = TDocPos{0, c.Caret, 0, 0};
    // The typing format is made bold by hand, so the cases that reset it have something to change.
    doc->CurCharFormat()[CharValue::Bold] = 1;
    const auto ranges = StyleTargetRanges(*doc, nullptr, nullptr);
    // Taken before the edit to prove that the paragraphs stay the same when only the typing format
    // is reset.
    const std::vector<std::string> before = Snapshot(Builder.Pars(), *doc);
    EditAndCheckUndo(*doc, [&] { ResetFormatToStyle(*doc, ranges, true); }, c.Name);
    if (c.WordReset) {
      EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 1)[CharValue::Bold], 0) << c.Name;
      // "bold" takes offsets 0 to 4. Offset 3 is its last letter, and 6 lies in the next word.
      EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 3)[CharValue::Italic], 1) << c.Name;
      EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 6)[CharValue::Italic], 0) << c.Name << ": the next word stays";
    } else {
      EXPECT_EQ(Snapshot(Builder.Pars(), *doc), before) << c.Name;
      EXPECT_EQ(doc->CurCharFormat()[CharValue::Bold], 0) << c.Name << ": the typing format is the style's";
      EXPECT_EQ(doc->CurCharFormat()[CharValue::Italic], 1) << c.Name;
    }
  }
  Options().Edit.Flags = savedFlags;
}

// Checks the way through the operation table and not the editing functions directly. The arguments
// are pointers whose place in the list gives their meaning, so the null entries before them are
// needed to keep the positions.
TEST_F(StylesTest, TheDispatcherRunsApplyingAndResettingAsOneUndoStepEach) {
  RegisterStyleBodies();
  auto doc = Doc("{b1}one\ntwo\n");
  doc->SetState(EditState::Hidden, false);
  const int32_t big = AddStyle(*doc, "Big", Chars(CharValue::Size, 40));
  uint8_t full = 1;
  int32_t style = big;
  const int32_t undoBefore = doc->UndoIndex();
  doc->PerformOperation(otApplyStyle, {nullptr, nullptr, nullptr, nullptr, &full, &style});
  EXPECT_EQ(doc->UndoIndex(), undoBefore + 1);
  EXPECT_EQ(StyleOf(*doc, 0), big);
  uint8_t characters = 1;
  doc->PerformOperation(otResetFormatToStyle, {nullptr, nullptr, &characters});
  EXPECT_EQ(doc->UndoIndex(), undoBefore + 1);  // nothing differs from the style any more
  // Bodies are registered by operation type and not per document, so they would stay in force for
  // later tests.
  for (uint8_t type : {otApplyStyle, otResetFormatToStyle, otFormatDocumentStyles, otUpdateStyleFromSelection})
    RegisterOperationBody(type, nullptr);
}

TEST_F(StylesTest, ListsEditedInPlaceBecomeUndoableChanges) {
  auto doc = Doc("one\n");
  TAutoList& list = doc->AddList(std::make_unique<TAutoList>());
  // The length has to be given, because the text starts with a null character and would otherwise
  // end there.
  const std::u16string before(u"\0.", 2);
  const std::u16string edited(u"(\0)", 3);
  list.Levels[0].LevelText = before;
  auto info = std::make_unique<TFormatStyleListInfo>();
  info->EditedLists.push_back(std::make_unique<TAutoList>());
  // The copy must be made before the list is changed, since it is what undo goes back to.
  info->EditedLists.back()->Assign(list);
  list.Levels[0].LevelText = edited;  // as the dialog left it
  // The list already has its new text when the operation starts. The operation records the change
  // against the copy, so the text stays as edited now and undo brings back the old one.
  Record(*doc, [&] { EXPECT_EQ(FormatDocumentStyles(*doc, {}, std::move(info)), okApplyStyle); });
  EXPECT_EQ(list.Levels[0].LevelText, edited);
  ASSERT_TRUE(doc->CanUndo());
  doc->Undo(false);
  EXPECT_EQ(list.Levels[0].LevelText, before);
}

// The style-list change re-applies changed styles through the format-change services; these
// answer with the editing bodies.
class TStyleChangeServices final : public IFormatChangeServices {
public:
  // Registers itself for its own lifetime, so a test turns the services on by declaring one and
  // loses them when it goes out of scope.
  TStyleChangeServices() { SetFormatChangeServices(this); }
  ~TStyleChangeServices() override { SetFormatChangeServices(nullptr); }
  void SectionInfoChanged(TDoc&) override {}
  void StyleListChanged(TDoc&) override {}
  void ApplyStyle(TDoc& doc, const TDocRange& range, int32_t style, const TCharFormat& chars,
                  const TParFormat& pars) override {
    ApplyStyleChanges(doc, range, style, chars, pars);
  }
  // The qualified name is needed; without it the call would find this member itself.
  void UpdateStyleFromSelection(TDoc& doc, int32_t style) override { tessarin::UpdateStyleFromSelection(doc, style); }
};

TEST_F(StylesTest, UpdatingAStyleFromTheSelection) {
  TStyleChangeServices changes;
  auto doc = Doc("one\ntwo\nthree\n");
  const int32_t quote = AddStyle(*doc, "Quote", Chars(CharValue::Italic, 1));
  const int32_t note = AddStyle(*doc, "Note");
  for (int32_t p : {0, 1}) doc->Par(p).Format()[ParValue::Style] = quote;
  doc->Par(2).Format()[ParValue::Style] = note;

  // Paragraphs of two styles: refused with the message, nothing recorded.
  doc->Selection().Clear();
  doc->Selection().GetRange(0) = TDocRange{{1, 0, 0, 0}, {2, 2, 0, 0}};
  UpdateCurrentFormat(*doc);
  const int32_t undoBefore = doc->UndoIndex();
  // With -1 the style is the one in use at the selection. Paragraphs 1 and 2 have different ones,
  // so there is none to update.
  Record(*doc, [&] { UpdateStyleFromSelection(*doc, -1); });
  EXPECT_EQ(doc->UndoIndex(), undoBefore);
  ASSERT_EQ(Services.Calls.size(), 1u);
  EXPECT_EQ(Services.Calls[0], std::string("ShowInformation ") + MixedStylesText);

  // The current formats are the style's: nothing to do.
  doc->Selection().Clear();
  doc->Caret() = TDocPos{0, 1, 0, 0};
  UpdateCurrentFormat(*doc);
  // The paragraphs got the style by number and their text isn't italic. Setting it here makes the
  // current format equal to the style.
  doc->CurCharFormat()[CharValue::Italic] = 1;
  Record(*doc, [&] { UpdateStyleFromSelection(*doc, -1); });
  EXPECT_EQ(doc->UndoIndex(), undoBefore);

  // A centred paragraph redefines the style, and every paragraph of it follows.
  doc->CurParFormat()[ParValue::Alignment] = 1;
  EditAndCheckUndo(*doc, [&] { UpdateStyleFromSelection(*doc, -1); }, "update");
  EXPECT_EQ(doc->Styles().Style(quote).ParFormat[ParValue::Alignment], 1);
  EXPECT_EQ(doc->Styles().Style(quote).CharFormat[CharValue::Italic], 1);
  // Paragraph 1 wasn't selected and follows because it has the same style; paragraph 2 has "Note"
  // and stays.
  EXPECT_EQ(doc->Par(1).Format()[ParValue::Alignment], 1);
  EXPECT_NE(doc->Par(2).Format()[ParValue::Alignment], 1);
}

TEST_F(StylesTest, UpdatingAListedStyleFitsItsListOrGivesItACopy) {
  // Runs once with the list used by the first paragraph alone and once with the second using it
  // too. In the first case the list itself takes the new indents; in the second that would move a
  // paragraph of another style, so the style gets a copy.
  for (const bool shared : {false, true}) {
    TStyleChangeServices changes;
    auto doc = Doc("one\ntwo\n");
    TAutoList& list = doc->AddList(std::make_unique<TAutoList>());
    list.Kind = ListKind::Simple;
    list.Levels[0].ParFormat[ParValue::FirstIndent] = 0;
    list.Levels[0].ParFormat[ParValue::LeftIndent] = 0;
    const int32_t quote = AddStyle(*doc, "Quote");
    doc->Par(0).Format()[ParValue::Style] = quote;
    doc->Par(0).Format()[ParValue::AutoList] = list.TagRef();
    doc->Par(0).Format()[ParValue::ListLevel] = 0;
    if (shared) {
      doc->Par(1).Format()[ParValue::AutoList] = list.TagRef();
      doc->Par(1).Format()[ParValue::ListLevel] = 0;
    }
    doc->Caret() = TDocPos{0, 1, 0, 0};
    UpdateCurrentFormat(*doc);
    doc->CurParFormat()[ParValue::FirstIndent] = -360;
    doc->CurParFormat()[ParValue::LeftIndent] = 720;
    Record(*doc, [&] { UpdateStyleFromSelection(*doc, -1); });
    // AddStyle left the style without a list, so whatever is found here was given to it by the
    // update.
    const TAutoList* styleList = doc->ListOfRef(doc->Styles().Style(quote).ParFormat[ParValue::AutoList]);
    ASSERT_NE(styleList, nullptr) << shared;
    EXPECT_EQ(styleList == &list, !shared) << shared;
    EXPECT_EQ(styleList->Levels[0].ParFormat[ParValue::LeftIndent], 720) << shared;
    EXPECT_EQ(styleList->Levels[0].ParFormat[ParValue::FirstIndent], -360) << shared;
    if (shared) {
      // The original list, still used by the second paragraph, keeps its indents.
      EXPECT_EQ(list.Levels[0].ParFormat[ParValue::LeftIndent], 0);
    }
  }
}

TEST_F(StylesTest, AMissingHeadingComesFromTheFormatsTemplateWithoutItsList) {
  auto doc = Doc("Title\n");
  const int32_t heading1 = AddStyle(*doc, "heading 1", UndefCharFormat(), Pars(ParValue::OutlineLevel, 0));
  doc->Par(0).Format()[ParValue::Style] = heading1;
  doc->Par(0).Format()[ParValue::OutlineLevel] = 0;
  TDoc model(true);
  AddStyle(model, "Normal");
  TAutoList& list = model.AddList(std::make_unique<TAutoList>());
  TParFormat listed = Pars(ParValue::OutlineLevel, 1);
  const int32_t heading2 = AddStyle(model, "heading 2", Chars(CharValue::Size, 28), listed);
  // Set after AddStyle, which clears the list. The reference belongs to the template's lists and
  // would mean nothing in the other document, hence the 0 expected after the import.
  model.Styles().Style(heading2).ParFormat[ParValue::AutoList] = list.TagRef();
  TFakeLoadHost host;
  host.Template = &model;
  DocLoadServices().Host = &host;
  EditAndCheckUndo(*doc, [&] { SetHeadingLevel(*doc, 0, 0, 1); }, "demote");
  // The host and the template are locals, so the pointer is taken back before they go.
  DocLoadServices().Host = nullptr;
  const int32_t imported = doc->Styles().IndexOfBuiltIn(2);
  ASSERT_GE(imported, 0);
  // Size 28 shows that the style came from the template and wasn't made from defaults.
  EXPECT_EQ(doc->Styles().Style(imported).CharFormat[CharValue::Size], 28);
  EXPECT_EQ(doc->Styles().Style(imported).ParFormat[ParValue::AutoList], 0);
  EXPECT_EQ(StyleOf(*doc, 0), imported);
}

}  // namespace
}  // namespace tessarin::test
