/*
 * Checks the list edits (applying, removing, redefining, joining, converting to text) and the
 * queries beside them. Tests on the fixture build a document with one list, put paragraphs into
 * that list by writing their formats directly, and run an edit, usually inside EditAndCheckUndo.
 * They then read back formats, text, caret, selection and the levels of the list itself. The
 * fixture holds one document and one list at a time, and its helpers act on whichever was built
 * last. The final test reaches the same edits through the operation dispatcher.
 */
#include "document/editing/ListOperations.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EditTestHelpers.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/TFieldIndex.h"
#include "document/model/TDocObject.h"
#include "document/model/TAutoList.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"

namespace tessarin::test {
namespace {

TEST(ListOperationsTest, NumberSizeSteps) {
  // The step grows with the size: 40 moves by 6 either way, while 100 drops by 15. Results stay
  // within 8 and 144, so 140 lands on 144 instead of passing it, and a size already at a limit
  // comes back unchanged.
  const struct {
    int32_t size;
    bool bigger;
    int32_t stepped;
  } cases[] = {{20, true, 24}, {40, true, 46}, {10, false, 8}, {8, false, 8},
               {144, true, 144}, {140, true, 144}, {40, false, 34}, {100, false, 85}};
  for (const auto& c : cases)
    EXPECT_EQ(SteppedListNumberSize(c.size, c.bigger), c.stepped) << c.size << (c.bigger ? " bigger" : " smaller");
}

// Keeps the document and a plain pointer to its list. Make has to run before the other helpers,
// because they go through FDoc and List without a check. The document owns the list, so List is
// good only as long as that document lives.
class ListOperationsFixture : public TEditFixture {
protected:
  // Calling this again destroys the previous document, and references to it or to its list dangle
  // from then on. Loops over cases rely on this to start each case with fresh text and an unused
  // list.
  TDoc& Make(const std::string& text) {
    FDoc = Doc(text);
    auto made = std::make_unique<TAutoList>();
    // The first character of a level's text is the index of the level whose number belongs there,
    // not a printable digit. Level 0 holds code 0 and a dot, which shows as "1." for the first
    // item. The braces matter: they keep the zero code as a character, where a C string would end
    // at it.
    for (int32_t i = 0; i < ListLevelCount; ++i) made->Levels[size_t(i)].LevelText = std::u16string{char16_t(i), u'.'};
    List = &FDoc->AddList(std::move(made));
    return *FDoc;
  }
  // Writes straight into the paragraph format, so no undo step arises and the checked edit is the
  // first one recorded. Membership is the list's TagRef in AutoList; 0 there means no list.
  void Put(int32_t par, int32_t level = 0) {
    FDoc->Par(par).Format()[ParValue::AutoList] = List->TagRef();
    FDoc->Par(par).Format()[ParValue::ListLevel] = level;
  }
  void Indent(int32_t par, int32_t left) { FDoc->Par(par).Format()[ParValue::LeftIndent] = left; }
  void Select(int32_t first, int32_t last) {
    // A paragraph's length includes its closing mark, so Length() - 1 is the position in front of
    // the mark. For "One" the length is 4 and the selection ends at 3.
    FDoc->Selection().SetRange(first, 0, last, FDoc->Par(last).Length() - 1);
    // The caret goes to the start of the selection. A test that wants it elsewhere must set it
    // after this call.
    FDoc->Caret() = TDocPos{first, 0, 0, 0};
  }
  int32_t ListOf(int32_t par) { return FDoc->Par(par).Format()[ParValue::AutoList]; }
  int32_t LeftOf(int32_t par) { return FDoc->Par(par).Format()[ParValue::LeftIndent]; }

  std::unique_ptr<TDoc> FDoc;
  TAutoList* List = nullptr;
};

// The cases rank the sources of the new indent: a plain paragraph touching the run from above,
// then one touching it from below, then the nearest plain one further up, then one further down,
// and last the style.
TEST_F(ListOperationsFixture, RemovingListFormattingTakesTheIndentsOfANeighbour) {
  // Paragraph 0 plain at 100, then the list paragraphs; what follows decides.
  const struct {
    const char* name;
    std::string text;
    std::vector<int32_t> listed;  // paragraphs put in the list
    std::vector<int32_t> indents;  // left indent per paragraph
    int32_t first, last;           // the selected paragraphs
    int32_t expected;              // the left indent they get
  } cases[] = {
      {"the plain paragraph before touches the run", "a\nb\nc\nd\n", {1, 2}, {100, 900, 900, 300}, 1, 2, 100},
      {"the one before is apart, nothing plain follows", "a\nb\nc\nd\n", {1, 2, 3}, {100, 900, 900, 900}, 2, 2, 100},
      {"the one before is apart, the next is plain", "a\nb\nc\nd\n", {1, 2}, {100, 900, 900, 300}, 2, 2, 300},
      {"nothing plain before: the first plain one after", "a\nb\nc\nd\n", {0, 1, 2}, {900, 900, 900, 500}, 0, 1, 500},
      {"nothing plain at all: the style's indents", "a\nb\n", {0, 1}, {900, 900}, 0, 1, 0},
  };
  for (const auto& c : cases) {
    TDoc& doc = Make(c.text);
    for (int32_t p : c.listed) Put(p);
    // The indents are set on listed and plain paragraphs alike. The 900 marks the listed ones, so
    // an indent wrongly taken from a list item would show up in the result.
    for (size_t p = 0; p < c.indents.size(); ++p) Indent(int32_t(p), c.indents[p]);
    Select(c.first, c.last);
    EditAndCheckUndo(doc, [&] { RemoveListFormatting(doc); }, c.name);
    for (int32_t p = c.first; p <= c.last; ++p) {
      EXPECT_EQ(ListOf(p), 0) << c.name;
      EXPECT_EQ(LeftOf(p), c.expected) << c.name << " par " << p;
    }
  }
}

// Paragraph 0 has the list in its format and also from its style; paragraph 1 has it in its format
// alone. Removing list formatting from both frees only paragraph 1, since the style still asks for
// the list in paragraph 0.
TEST_F(ListOperationsFixture, StyleControlledListsStay) {
  TDoc& doc = Make("a\nb\n");
  auto style = doc.Styles().NewStyle();
  style->Name = "Listed";
  // Every value starts undefined, so the style states nothing but its list.
  style->ParFormat = UndefParFormat();
  style->ParFormat[ParValue::AutoList] = List->TagRef();
  // A plain style first, so that the paragraphs' style 0 carries no list.
  auto plain = doc.Styles().NewStyle();
  plain->Name = "Plain";
  plain->ParFormat = UndefParFormat();
  plain->ParFormat[ParValue::AutoList] = 0;
  // The plain style is added only to an empty style list, where it becomes style 0. It has to go
  // in before "Listed", otherwise that one would take index 0 and the paragraphs using style 0
  // would carry the list too.
  const int32_t plainIndex = doc.Styles().Count() == 0 ? doc.Styles().Add(std::move(plain)) : 0;
  const int32_t listed = doc.Styles().Add(std::move(style));
  doc.Par(1).Format()[ParValue::Style] = plainIndex;
  Put(0);
  Put(1);
  doc.Par(0).Format()[ParValue::Style] = listed;
  EXPECT_TRUE(IsStyleList(doc, *List));
  Select(0, 1);
  EditAndCheckUndo(doc, [&] { RemoveListFormatting(doc); }, "style list");
  EXPECT_EQ(ListOf(0), List->TagRef());
  EXPECT_EQ(ListOf(1), 0);
}

TEST_F(ListOperationsFixture, NumberSizeStepsEveryUsedLevel) {
  // Level 0 is used by paragraphs of sizes 20 and 30, level 1 by one paragraph, and paragraph 3
  // stays outside the list. Only level 1 gets a number size of its own.
  TDoc& doc = Make("{sz20}a\n{sz30}b\n{sz20}c\nd\n");
  Put(0, 0);
  Put(1, 0);
  Put(2, 1);
  List->Levels[1].NumberFormat[CharValue::Size] = 40;
  Select(0, 2);
  // Without the sizes of the levels, the largest end size of the level counts for bigger.
  EXPECT_TRUE(ChangeListNumberSize(doc, true, false));
  // With false as the last argument the call only answers whether a change is possible. The level
  // keeps its undefined size, and no undo step appears.
  EXPECT_EQ(List->Levels[0].NumberFormat[CharValue::Size], UndefValue);
  EXPECT_FALSE(doc.CanUndo());
  Record(doc, [&] { ChangeListNumberSize(doc, true, true); });
  // Level 0 has no size of its own, so the step starts from 30, the larger of its two paragraphs,
  // and gives 34. Level 1 steps its own 40 to 46, not the 20 of its paragraph. Level 2 has no
  // paragraphs and stays undefined.
  EXPECT_EQ(List->Levels[0].NumberFormat[CharValue::Size], 34);
  EXPECT_EQ(List->Levels[1].NumberFormat[CharValue::Size], 46);
  EXPECT_EQ(List->Levels[2].NumberFormat[CharValue::Size], UndefValue);
  doc.Undo(false);
  // Undo has to bring back the undefined value itself, not the 30 the step was worked out from;
  // otherwise the number would stop following the text size.
  EXPECT_EQ(List->Levels[0].NumberFormat[CharValue::Size], UndefValue);
  EXPECT_EQ(List->Levels[1].NumberFormat[CharValue::Size], 40);
  doc.Redo();
  EXPECT_EQ(List->Levels[1].NumberFormat[CharValue::Size], 46);

  // At the limit nothing can change; a paragraph outside lists changes nothing either.
  List->Levels[0].NumberFormat[CharValue::Size] = 8;
  Select(0, 0);
  EXPECT_FALSE(ChangeListNumberSize(doc, false, true));
  Select(3, 3);
  EXPECT_FALSE(ChangeListNumberSize(doc, true, true));
}

TEST_F(ListOperationsFixture, NewDefinitionReformatsTheLevelsThatChanged) {
  TDoc& doc = Make("a\nb\nc\n");
  Put(0, 0);
  Put(1, 1);
  Put(2, 2);
  // The value 111 occurs in no level, so a paragraph that still shows it was not reformatted.
  for (int32_t p = 0; p < 3; ++p) Indent(p, 111);
  // The definition is a separate copy of the list. FormatAutoList compares it with the list level
  // by level and changes the existing list in place, so the paragraphs keep their reference to it.
  TAutoList definition;
  definition.Assign(*List);
  definition.Levels[0].ParFormat[ParValue::LeftIndent] = 720;  // indent changed
  definition.Levels[1].NumberKind = 3;                         // kind changed
  definition.Levels[1].ParFormat[ParValue::LeftIndent] = 1440;
  definition.Levels[2].LevelText = u"x";                       // neither: left as it is
  EditAndCheckUndo(doc, [&] { FormatAutoList(doc, *List, definition); }, "format list");
  EXPECT_EQ(LeftOf(0), 720);
  EXPECT_EQ(LeftOf(1), 1440);
  // A change of the label text alone alters the level but not its paragraphs, so paragraph 2 keeps
  // the indent it was given by hand.
  EXPECT_EQ(LeftOf(2), 111);
  EXPECT_EQ(List->Levels[1].NumberKind, 3);
  doc.Undo(false);
  EXPECT_EQ(List->Levels[1].NumberKind, 0);
  // Undo restores the whole definition, including the text of level 2, whose change touched no
  // paragraph.
  EXPECT_EQ(List->Levels[2].LevelText, (std::u16string{u'\2', u'.'}));
}

TEST_F(ListOperationsFixture, QueriesAboutListsAndSelections) {
  TDoc& doc = Make("a\nb\nc\nd\n");
  Put(0, 0);
  Put(1, 1);
  Put(3, 0);
  // Paragraph 2 between them is outside the list, which does not matter: only the two given
  // paragraphs are compared.
  EXPECT_TRUE(ParsInSameList(doc, 0, 3));
  EXPECT_FALSE(ParsInSameList(doc, 0, 2));
  // Comparing a paragraph with itself is still false when it is in no list, so two missing lists
  // do not count as the same list. Indices outside the document give false as well.
  EXPECT_FALSE(ParsInSameList(doc, 2, 2));
  EXPECT_FALSE(ParsInSameList(doc, -1, 0));
  EXPECT_FALSE(ParsInSameList(doc, 0, 99));
  EXPECT_EQ(GetListParagraphs(doc, *List, ListSpan::All), (std::vector<int32_t>{0, 1, 3}));
  EXPECT_TRUE(GetListParagraphs(doc, *List, ListSpan::HeadersFooters).empty());
  EXPECT_FALSE(IsStyleList(doc, *List));

  Select(0, 1);
  // The list has paragraphs 0, 1 and 3, and UndefValue asks about every level. Paragraph 3 is not
  // selected, so the answer is false. Level 1 consists of paragraph 1 alone and is covered; level
  // 0 also needs paragraph 3.
  EXPECT_FALSE(IsWholeListSelected(doc, *List, UndefValue));
  EXPECT_TRUE(IsWholeListSelected(doc, *List, 1));
  EXPECT_FALSE(IsWholeListSelected(doc, *List, 0));
  EXPECT_FALSE(IsWholeListSelected(doc, *List, 5));  // a level without paragraphs
  Select(0, 3);
  // Selecting more than the list does no harm: paragraph 2 is included without being an item.
  EXPECT_TRUE(IsWholeListSelected(doc, *List, UndefValue));
}

// A typed label goes only together with the blank or tab behind it, and the list then supplies the
// number. Text that merely starts like a label has to survive, which the cases with 0 removed
// characters check.
TEST_F(ListOperationsFixture, ApplyingAListRemovesTypedNumbersAndBullets) {
  const struct {
    std::string text;
    std::string expected;
    int32_t removed;  // characters the caret moves back by
  } cases[] = {
      {"1. One\n", "One|", 3},
      {"(iv) Four\n", "Four|", 5},
      {"b){tab}Tab\n", "Tab|", 3},
      {"- dash item\n", "dash item|", 2},
      {"*{tab}Star\n", "Star|", 2},
      {"{emdash} Dash\n", "Dash|", 2},
      {"1234567890123. Long\n", "1234567890123. Long|", 0},  // more than 12 characters
      {"-x item\n", "-x item|", 0},
      {"- -item\n", "- -item|", 0},  // a space, but no letter or digit after it
      {"Word text\n", "Word text|", 0},
  };
  for (const auto& c : cases) {
    TDoc& doc = Make(c.text);
    Select(0, 0);
    // Set after Select, which leaves the caret at the paragraph's start. From the end of the text
    // it must move back by exactly the removed characters: "1. One" has it at 6, and 3 remains.
    doc.Caret() = TDocPos{0, doc.Par(0).Length() - 1, 0, 0};
    const int32_t caretBefore = doc.Caret().Offset;
    EditAndCheckUndo(doc, [&] { ApplyListFormat(doc, *List); }, c.text);
    EXPECT_EQ(PlainText(doc, 0), c.expected) << c.text;
    EXPECT_EQ(ListOf(0), List->TagRef()) << c.text;
    EXPECT_EQ(doc.Caret().Offset, caretBefore - c.removed) << c.text;
  }
}

// Field marks take up no offsets, so a bookmark around "1. One" runs from 0 to 6 before the edit
// and from 0 to 3 after it.
TEST_F(ListOperationsFixture, RemovingATypedNumberKeepsTheFieldsAroundIt) {
  // The caret stands at the paragraph's end; "b" is a bookmark, its range after the number went.
  const struct {
    std::string text;
    std::string expected;
    int32_t start, end;  // -1: the bookmark went with the number
  } cases[] = {
      {"{<b}1. One{>b}\n", "One|", 0, 3},
      {"1. {<b}One{>b}\n", "One|", 0, 3},
      {"1.{<b} One{>b}\n", "One|", 0, 3},
      {"{<b}1.{>b} One\n", "One|", -1, -1},
  };
  for (const auto& c : cases) {
    TDoc& doc = Make(c.text);
    Select(0, 0);
    doc.Caret() = TDocPos{0, doc.Par(0).Length() - 1, 0, 0};
    EditAndCheckUndo(doc, [&] { ApplyListFormat(doc, *List); }, c.text);
    EXPECT_EQ(PlainText(doc, 0), c.expected) << c.text;
    EXPECT_EQ(doc.Caret().Offset, 3) << c.text;
    const std::vector<TField*>& fields = doc.FieldIndex().FieldList();
    if (c.start < 0) {
      EXPECT_TRUE(fields.empty()) << c.text;
      continue;
    }
    ASSERT_EQ(fields.size(), 1u) << c.text;
    TDocRange range;
    ASSERT_TRUE(doc.FieldIndex().GetFieldRange(*fields[0], range)) << c.text;
    EXPECT_EQ(range.Start.Offset, c.start) << c.text;
    EXPECT_EQ(range.Finish.Offset, c.end) << c.text;
  }
}

TEST_F(ListOperationsFixture, OutlineLevelsFollowTheIndentsAndIndentsFollowTheList) {
  TDoc& doc = Make("a\nb\nc\nd\n\ne\n");
  // The distinct indents in rising order give the levels: 0 becomes level 0, 720 level 1 and 1440
  // level 2. The paragraphs therefore get levels 1, 0, 2 and 1.
  Indent(0, 720);
  Indent(1, 0);
  Indent(2, 1440);
  Indent(3, 720);
  List->Levels[0].ParFormat[ParValue::LeftIndent] = 360;
  List->Levels[1].ParFormat[ParValue::LeftIndent] = 1080;
  List->Levels[2].ParFormat[ParValue::LeftIndent] = 1800;
  // Paragraph 5 is already in the list at level 1, with indents of its own.
  Put(5, 1);
  Indent(5, 999);
  Select(0, 4);
  EditAndCheckUndo(doc, [&] { ApplyListFormat(doc, *List); }, "outline");
  const int32_t levels[] = {1, 0, 2, 1};
  // Where a level already has an item in the document, its indents win over the list's own. Level
  // 1 takes 999 from paragraph 5 instead of the defined 1080, while levels 0 and 2 have no items
  // yet and take 360 and 1800.
  const int32_t lefts[] = {999, 360, 1800, 999};
  for (int32_t p = 0; p < 4; ++p) {
    EXPECT_EQ(ListOf(p), List->TagRef()) << p;
    EXPECT_EQ(doc.Par(p).Format()[ParValue::ListLevel], levels[p]) << p;
    EXPECT_EQ(LeftOf(p), lefts[p]) << p;
  }
  // The empty paragraph among filled ones stays out of the list.
  EXPECT_EQ(ListOf(4), 0);

  // When every selected paragraph is empty they all join.
  TDoc& empty = Make("\n\n");
  Select(0, 1);
  EditAndCheckUndo(empty, [&] { ApplyListFormat(empty, *List); }, "all empty");
  EXPECT_EQ(ListOf(0), List->TagRef());
  EXPECT_EQ(ListOf(1), List->TagRef());
}

TEST_F(ListOperationsFixture, RemovingAWholeListTakesItFromStylesAndParagraphs) {
  TDoc& doc = Make("a\nb\nc\nd\n");
  auto plain = doc.Styles().NewStyle();
  plain->Name = "Plain";
  plain->ParFormat = UndefParFormat();
  plain->ParFormat[ParValue::AutoList] = 0;
  // Keeps "Listed" from becoming style 0 in an empty style list, as that would bring the list into
  // paragraphs meant to be plain.
  if (doc.Styles().Count() == 0) doc.Styles().Add(std::move(plain));
  auto style = doc.Styles().NewStyle();
  style->Name = "Listed";
  style->ParFormat = UndefParFormat();
  style->ParFormat[ParValue::AutoList] = List->TagRef();
  const int32_t listed = doc.Styles().Add(std::move(style));
  Put(1);
  Put(3);
  doc.Par(3).Format()[ParValue::Style] = listed;
  // The selection lies outside the list on purpose: the call works on the list it is given and
  // reaches paragraphs 1 and 3 regardless.
  Select(0, 0);
  EditAndCheckUndo(doc, [&] { RemoveWholeList(doc, *List); }, "whole list");
  EXPECT_EQ(ListOf(1), 0);
  EXPECT_EQ(ListOf(3), 0);
  EXPECT_FALSE(IsStyleList(doc, *List));
  // The caret moves to the first paragraph that was in the list, while the selection stays where
  // it was.
  EXPECT_EQ(doc.Caret().Par, 1);
  EXPECT_EQ(RangesText(doc.Selection()), "0,0-0,1");
  doc.Undo(false);
  // The change to the style is part of the same undo step as the paragraphs.
  EXPECT_TRUE(IsStyleList(doc, *List));
}

TEST_F(ListOperationsFixture, ConvertingNumbersToTextKeepsTheIndents) {
  TDoc& doc = Make("{sz20}One\nTwo\nOut\n");
  Put(0);
  Put(1);
  Indent(0, 720);
  Indent(1, 720);
  // The character after the number becomes real text as well, so each label adds three characters:
  // digit, dot and space.
  List->Levels[0].FollowChar = ListFollowChar::Space;
  doc.Caret() = TDocPos{1, 2, 0, 0};
  EditAndCheckUndo(doc, [&] { ConvertListNumbersToText(doc, *List); }, "convert");
  // Label characters are stored as Unicode characters, and go into the text as they are.
  EXPECT_EQ(StoryText(doc, 0), (std::vector<std::string>{"{18}{18} One|", "{18}{18} Two|", "Out|"}));
  // The plain text shows code 18 for both label characters; the Unicode text has to be brought up
  // to date before the real ones can be read from it.
  doc.Par(1).UpdateUnicodeText();
  EXPECT_EQ(doc.Par(1).UnicodeAt(0), u'2');
  EXPECT_EQ(doc.Par(1).UnicodeAt(1), u'.');
  EXPECT_EQ(ListOf(0), 0);
  EXPECT_EQ(LeftOf(0), 720);
  EXPECT_EQ(LeftOf(1), 720);
  EXPECT_EQ(doc.Caret().Par, 1);
  // The caret stood at 2 in "Two" and moves with its text behind the three inserted characters.
  EXPECT_EQ(doc.Caret().Offset, 5);
  // The paragraph's own text keeps its format behind the inserted number.
  EXPECT_EQ(CharFormatAtOffset(doc.Par(0), 3)[CharValue::Size], 20);
  EXPECT_EQ(CharFormatAtOffset(doc.Par(1), 3)[CharValue::Size], DefCharFormat()[CharValue::Size]);
}

TEST_F(ListOperationsFixture, ConvertedPictureBulletsAreCopiesOfTheListsPicture) {
  TDoc& doc = Make("One\nTwo\n");
  Put(0);
  Put(1);
  // The document's registry owns the bullet and every level of the list only points to it. That is
  // why a conversion may not hand this same object to the text.
  TDocObject& bullet = doc.ObjectRegistry().RegisterObject(std::make_unique<TDocPicture>(nullptr));
  for (TListLevel& level : List->Levels) {
    level.NumberKind = 23;
    level.PictureBullet = &bullet;
  }
  EditAndCheckUndo(doc, [&] { ConvertListNumbersToText(doc, *List); }, "convert");
  for (int32_t p : {0, 1}) {
    const TMemory& content = doc.Par(p).Content();
    const TDocObject* picture = nullptr;
    // A zero byte starts a tag of TagSize bytes, which may hold any values, so it is stepped over
    // as a whole. The loop bound keeps a tag from being read past the end of the content.
    for (int32_t i = 0; i + TagSize <= content.Count() && !picture; i += content.Data()[i] == 0 ? TagSize : 1)
      if (content.Data()[i] == 0 && TagKind(content.Data() + i) == TagKinds::Picture)
        picture = TagObject<TDocObject>(TagValue(content.Data() + i));
    ASSERT_NE(picture, nullptr) << p;
    EXPECT_NE(picture, &bullet) << p;
    // The copy has to be registered with the document like any other object in the text.
    EXPECT_GE(doc.ObjectRegistry().IndexOf(*picture), 0) << p;
  }
  // Undone and then dropped from the undo list, the conversion takes its copies along, never
  // the list's own picture.
  doc.Undo(false);
  TMemory text;
  text.AppendByte('x');
  // Recording a new edit after an undo discards the undone conversion together with the objects
  // belonging to it.
  Record(doc, [&] { InsertText(doc, text, TDocPos{1, 0, 0, 0}, 0); });
  EXPECT_GE(doc.ObjectRegistry().IndexOf(bullet), 0);
}

TEST_F(ListOperationsFixture, SharedLevelFormatsCarryOverToANewList) {
  TDoc& doc = Make("{b0}One{b1}{par}{b0}Two{b1}{par}{b1}Bold{par}Three\n");
  Put(0, 0);
  Put(1, 0);
  Put(2, 1);
  Indent(0, 720);
  Indent(1, 720);
  Indent(2, 1440);
  // One entry for each level. A value is filled in only where the level's paragraphs share it; the
  // others stay undefined.
  std::array<TParFormat, ListLevelCount> pars;
  std::array<TCharFormat, ListLevelCount> chars;
  GetListLevelFormats(doc, *List, pars, chars);
  EXPECT_EQ(pars[0][ParValue::LeftIndent], 720);
  // The list reference is left out although both paragraphs share it, because the formats are
  // meant for use with a different list.
  EXPECT_EQ(pars[0][ParValue::AutoList], UndefValue);
  EXPECT_EQ(chars[0][CharValue::Bold], 1);  // given to the paragraph marks alone
  EXPECT_EQ(chars[1][CharValue::Bold], UndefValue);  // the whole paragraph is bold
  EXPECT_EQ(pars[2][ParValue::LeftIndent], UndefValue);

  TAutoList definition;
  definition.Assign(*List);
  definition.Levels[0].NumberKind = 3;
  Select(3, 3);
  TAutoList* made = nullptr;
  // The last argument names the list whose shared formats carry over. Paragraph 3 was plain and
  // gets the indent 720 and the bold mark from level 0 of the old list.
  EditAndCheckUndo(doc, [&] { made = &ApplyNewList(doc, definition, List); }, "new list");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(ListOf(3), made->TagRef());
  EXPECT_EQ(made->Levels[0].NumberKind, 3);
  EXPECT_EQ(LeftOf(3), 720);
  EXPECT_EQ(CharFormatAtOffset(doc.Par(3), doc.Par(3).Length() - 1)[CharValue::Bold], 1);
  // Only the mark turns bold, since that is what formats the number; the text keeps its weight.
  EXPECT_EQ(CharFormatAtOffset(doc.Par(3), 0)[CharValue::Bold], 0);
}

TEST_F(ListOperationsFixture, MatchingListsNearby) {
  // Twenty-five paragraphs; the list's items at 0 and 1, the candidates far below.
  std::string text;
  for (int32_t i = 0; i < 25; ++i) text += "p\n";
  TDoc& doc = Make(text);
  Put(0);
  Put(1);
  TAutoList definition;
  definition.Assign(*List);
  // Builds the range the search starts from, from the start of the first paragraph to behind the
  // "p" of the last.
  const auto range = [](int32_t first, int32_t last) {
    TDocRange r;
    MakeDocRange(first, 0, last, 1, r);
    return r;
  };
  const struct {
    const char* name;
    int32_t first, last;
    bool found;
  } numbered[] = {
      {"right after the items", 2, 3, true},
      {"two paragraphs away", 3, 4, false},  // the mean gap of 1 gives no reach
      {"far below", 20, 22, false},
  };
  for (const auto& c : numbered)
    EXPECT_EQ(FindAdjacentMatchingList(doc, definition, {range(c.first, c.last)}) == List, c.found) << c.name;

  // A single item reaches ten paragraphs; items with gaps twice their mean gap.
  doc.Par(1).Format()[ParValue::AutoList] = 0;
  // Counted from the single item at 0: a range starting at paragraph 10 is still in reach, one
  // starting at 11 is not.
  EXPECT_EQ(FindAdjacentMatchingList(doc, definition, {range(10, 12)}), List);
  EXPECT_EQ(FindAdjacentMatchingList(doc, definition, {range(11, 12)}), nullptr);
  Put(6);  // items 0 and 6: a mean gap of 6 reaches 12 paragraphs
  // The last item is at 6, and 6 + 12 = 18 is the furthest start that still finds the list.
  EXPECT_EQ(FindAdjacentMatchingList(doc, definition, {range(18, 19)}), List);
  EXPECT_EQ(FindAdjacentMatchingList(doc, definition, {range(19, 20)}), nullptr);

  // A bulleted list matches anywhere in the story; another definition never does.
  for (TListLevel& level : List->Levels) level.NumberKind = 23;
  // The definition has to be copied again, as the list's levels have just changed and the old copy
  // would no longer match.
  definition.Assign(*List);
  EXPECT_EQ(FindAdjacentMatchingList(doc, definition, {range(20, 22)}), List);
  definition.Levels[0].LevelText = u"x";
  EXPECT_EQ(FindAdjacentMatchingList(doc, definition, {range(20, 22)}), nullptr);
}

TEST_F(ListOperationsFixture, PastedListsJoinAMatchingListNearby) {
  TDoc& doc = Make("a\nb\nc\nd\ne\n");
  Put(0);
  Put(1);
  auto pasted = std::make_unique<TAutoList>();
  pasted->Assign(*List);
  TAutoList& added = doc.AddList(std::move(pasted));
  for (int32_t p : {2, 3}) doc.Par(p).Format()[ParValue::AutoList] = added.TagRef();
  // Another list made by the same paste is no partner to join.
  auto other = std::make_unique<TAutoList>();
  other->Assign(*List);
  TAutoList& second = doc.AddList(std::move(other));
  doc.Par(4).Format()[ParValue::AutoList] = second.TagRef();
  // With no paragraph left in the original list, the two pasted lists are each other's only
  // equals, and they must not merge.
  doc.Par(0).Format()[ParValue::AutoList] = 0;
  doc.Par(1).Format()[ParValue::AutoList] = 0;
  std::vector<TAutoList*> lists{&added, &second};
  EditAndCheckUndo(doc, [&] { JoinInsertedLists(doc, lists); }, "nothing to join");
  EXPECT_EQ(ListOf(2), added.TagRef());
  EXPECT_EQ(ListOf(4), second.TagRef());
  // The call empties the vector it is given, which is why it is filled again before the second
  // join.
  EXPECT_TRUE(lists.empty());

  Put(0);
  Put(1);
  lists = {&added, &second};
  doc.Selection().SetRange(0, 0, 0, 0);
  EditAndCheckUndo(doc, [&] { JoinInsertedLists(doc, lists); }, "join");
  // Paragraph 4 belonged to the second pasted list. It touches the original list only once
  // paragraphs 2 and 3 have joined it.
  for (int32_t p : {2, 3, 4}) EXPECT_EQ(ListOf(p), List->TagRef()) << p;
  EXPECT_EQ(RangesText(doc.Selection()), "0,0-0,0");
}

TEST_F(ListOperationsFixture, ListItemsKeepTheirTextWhenAListIsAppliedToThemAgain) {
  // Their numbers are their labels: what their text starts with is the user's own text.
  {
    TDoc& doc = Make("1999. was a year\n- a dash\nc\n");
    Put(0);
    Put(1);
    TAutoList definition;
    definition.Assign(*List);
    // The changed kind makes the items of level 0 get reformatted. In a paragraph outside lists
    // the same text would lose its "1999. ".
    definition.Levels[0].NumberKind = 3;
    EditAndCheckUndo(doc, [&] { FormatAutoList(doc, *List, definition); }, "new definition");
    EXPECT_EQ(PlainText(doc, 0), "1999. was a year|");
    EXPECT_EQ(PlainText(doc, 1), "- a dash|");
  }
  {
    TDoc& doc = Make("a\n2. pasted\n* pasted\n");
    Put(0);
    auto pasted = std::make_unique<TAutoList>();
    pasted->Assign(*List);
    TAutoList& added = doc.AddList(std::move(pasted));
    // These paragraphs are already items of the pasted list, so moving them to the equal list at
    // paragraph 0 changes their list reference and not their text.
    for (int32_t p : {1, 2}) doc.Par(p).Format()[ParValue::AutoList] = added.TagRef();
    std::vector<TAutoList*> lists{&added};
    EditAndCheckUndo(doc, [&] { JoinInsertedLists(doc, lists); }, "join");
    EXPECT_EQ(ListOf(1), List->TagRef());
    EXPECT_EQ(PlainText(doc, 1), "2. pasted|");
    EXPECT_EQ(PlainText(doc, 2), "* pasted|");
  }
}

TEST_F(ListOperationsFixture, PastedListsInAHeaderJoinOnlyListsOfThatHeader) {
  // Two header areas; the edited one receives a pasted list equal to the other area's list.
  FDoc = Doc(TStoryTexts{"Body\n", {}, {}, "{<h1}one{par}{>h1}{<h2}two{par}three{par}{>h2}"});
  TDoc& doc = *FDoc;
  for (const char* name : {"h1", "h2"}) Builder.Field(name).Class = FieldClass::HeaderFooter;
  // The field classes were changed behind the index's back, so it has to be rebuilt before header
  // areas can be told apart.
  doc.FieldIndex().MarkDirty();
  auto made = std::make_unique<TAutoList>();
  for (int32_t i = 0; i < ListLevelCount; ++i) made->Levels[size_t(i)].LevelText = std::u16string{char16_t(i), u'.'};
  List = &doc.AddList(std::move(made));
  const int32_t head = doc.StoryFirstPar(Story::HeadersFooters);
  Put(head);
  auto pasted = std::make_unique<TAutoList>();
  pasted->Assign(*List);
  TAutoList& added = doc.AddList(std::move(pasted));
  doc.Par(head + 1).Format()[ParValue::AutoList] = added.TagRef();
  doc.SetEditedHeaderFooter(&Builder.Field("h2"), 0);
  doc.Caret() = TDocPos{head + 1, 0, 0, 0};
  TDocRange pastedItem;
  MakeDocRange(head + 1, 0, head + 1, 3, pastedItem);
  // The list in h1 has the same definition and sits in the very paragraph before, yet it is no
  // match because it lies in another header area.
  EXPECT_EQ(FindAdjacentMatchingList(doc, added, {pastedItem}), nullptr);
  std::vector<TAutoList*> lists{&added};
  EditAndCheckUndo(doc, [&] { JoinInsertedLists(doc, lists); }, "join in a header");
  EXPECT_EQ(ListOf(head + 1), added.TagRef());

  // Within the edited area it joins.
  Put(head + 2);
  lists = {&added};
  EditAndCheckUndo(doc, [&] { JoinInsertedLists(doc, lists); }, "join in the same header");
  EXPECT_EQ(ListOf(head + 1), List->TagRef());
  doc.SetEditedHeaderFooter(nullptr, 0);
}

TEST_F(ListOperationsFixture, BodiesRunThroughTheDispatcher) {
  RegisterListBodies();
  TDoc& doc = Make("{sz20}a\n{sz20}b\n");
  Put(0);
  Put(1);
  Select(0, 0);
  const std::vector<std::string> before = Snapshot(Builder.Pars(), doc);
  // Parameters travel as addresses: the body reads bigger and writes its answer to changed, so
  // both must live until the operation returns.
  uint8_t bigger = 1;
  bool changed = false;
  // This operation steps the number size, whatever its name says. Level 0 has no size yet, so the
  // 20 of its paragraph becomes 24.
  doc.PerformOperation(otChangeListIndent, {&bigger, &changed});
  EXPECT_TRUE(changed);
  EXPECT_EQ(List->Levels[0].NumberFormat[CharValue::Size], 24);
  doc.PerformOperation(otRemoveListFormatting, {});
  EXPECT_EQ(ListOf(0), 0);
  EXPECT_EQ(ListOf(1), List->TagRef());
  // Each operation made its own undo step, so two undos lead back to the first snapshot.
  doc.Undo(false);
  doc.Undo(false);
  EXPECT_EQ(Snapshot(Builder.Pars(), doc), before);
  EXPECT_EQ(List->Levels[0].NumberFormat[CharValue::Size], UndefValue);

  // A typed number goes, and the caret stays where it stood in the text.
  TDoc& typed = Make("1. One\n");
  typed.SetState(EditState::Hidden, false);
  // Offset 5 is in front of the last "e" of "1. One". Taking out three characters leaves the caret
  // at 2, still in front of it.
  typed.Caret() = TDocPos{0, 5, 0, 0};
  typed.PerformOperation(otApplyListFormat, {List});
  EXPECT_EQ(PlainText(typed, 0), "One|");
  EXPECT_EQ(ListOf(0), List->TagRef());
  EXPECT_EQ(typed.Caret().Offset, 2);
  // The bodies are registered outside the document and would outlast this test, so each type is
  // cleared again.
  for (uint8_t type : {otApplyListFormat, otApplyNewList, otRemoveListFormatting, otRemoveWholeList, otConvertListNumbersToText, otChangeListIndent, otFormatAutoList}) RegisterOperationBody(type, nullptr);
}

}  // namespace
}  // namespace tessarin::test
