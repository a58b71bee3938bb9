/*
 * Drives typing, Enter, deletion and replacement on small documents and compares the resulting
 * paragraph text, formats and caret. The first tests call the typing primitives directly through
 * one helper, inside a recorder that in most cases also checks undo. The last two go through the
 * document's operation dispatcher, so they register the operation bodies first and clear them at
 * the end. The edit environment is shared by pointer: a test that takes it away to see the
 * behaviour without a main window has to put it back before going on.
 */
#include <memory>

#include <gtest/gtest.h>

#include "EditTestHelpers.h"
#include "document/editing/EditPrimitives.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/TStyle.h"
#include "support/TableBuilder.h"

namespace tessarin::test {
namespace {

using TTypingTest = TEditFixture;

// Refreshes the typing format at the caret before inserting, because each test sets the caret or
// selection directly and the text should take the format of that place.
void Type(TDoc& doc, const std::string& text) {
  UpdateTypingFormat(doc, doc.Caret(), false);
  TypeText(doc, Bytes(text), 0);
}

TEST_F(TTypingTest, OvertypeReplacesTheNextCharacterExceptBeforeTheParagraphMark) {
  Environment.Overtype = true;
  const struct {
    const char* Name;
    int32_t Offset;
    std::string Text;
    const char* Result;
  } cases[] = {
      {"letter", 1, "x", "axc|"},
      {"tab", 1, "\t", "a{9}c|"},
      {"at the last offset nothing goes", 3, "x", "abcx|"},
      {"Enter does not overtype", 1, "\r", "a|"},
  };
  // Each case starts from a fresh "abc", and only paragraph 0 is compared. With the caret at 1,
  // "x" takes the place of "b" and gives "axc|", while Enter removes nothing: "a|" stays here and
  // the rest moves to the next paragraph. Offset 3 is the paragraph mark, which overtyping must
  // leave alone, or two paragraphs would merge.
  for (const auto& c : cases) {
    auto doc = Doc("abc\n");
    doc->Caret() = TDocPos{0, c.Offset, 0, 0};
    EditAndCheckUndo(*doc, [&] { Type(*doc, c.Text); }, c.Name);
    EXPECT_EQ(PlainText(*doc, 0), c.Result) << c.Name;
  }
  {
    SetEditEnvironment(nullptr);  // no main window: overtype is off
    auto doc = Doc("abc\n");
    doc->Caret() = TDocPos{0, 1, 0, 0};
    Record(*doc, [&] { Type(*doc, "x"); });
    // Put back before the next block, which needs overtype on again for its state flag to make a
    // difference.
    SetEditEnvironment(&Environment);
    EXPECT_EQ(PlainText(*doc, 0), "axbc|");
  }
  auto doc = Doc("abc\n");
  doc->Caret() = TDocPos{0, 1, 0, 0};
  TPushedState keepNext(doc->State(), PrimitiveState::OvertypeKeepsNext);
  Type(*doc, "x");
  EXPECT_EQ(PlainText(*doc, 0), "axbc|") << "state flag 123 keeps the next character";
}

TEST_F(TTypingTest, EnterAtTheEndOfAHeadingGivesTheNewParagraphTheNextStyle) {
  auto doc = Doc("Title\n");
  auto body = std::make_unique<TStyle>(&doc->Styles());
  body->Name = "Body";
  body->ParFormat[ParValue::Alignment] = 3;
  body->CharFormat[CharValue::Italic] = 1;
  // The body style is added first because the heading's NextIndex needs the index that Add
  // returns.
  const int32_t bodyIndex = doc->Styles().Add(std::move(body));
  auto heading = std::make_unique<TStyle>(&doc->Styles());
  heading->Name = "Heading 1";
  heading->NextIndex = bodyIndex;
  const int32_t headingIndex = doc->Styles().Add(std::move(heading));
  doc->Par(0).Format()[ParValue::Style] = headingIndex;
  // Offset 5 is just behind the last letter of "Title", so the split leaves the new paragraph
  // empty.
  doc->Caret() = TDocPos{0, 5, 0, 0};
  EditAndCheckUndo(*doc, [&] { Type(*doc, "\r"); }, "enter");
  EXPECT_EQ(StoryText(*doc, Story::Main), (std::vector<std::string>{"Title|", "|"}));
  EXPECT_EQ(doc->Par(1).Format()[ParValue::Style], bodyIndex);
  EXPECT_EQ(doc->Par(1).Format()[ParValue::Alignment], 3) << "the style's paragraph format";
  EXPECT_EQ(CharFormatAtOffset(doc->Par(1), 0)[CharValue::Italic], 1) << "the style's character format";
  EXPECT_EQ(doc->Par(0).Format()[ParValue::Style], headingIndex);
  EXPECT_EQ(CharFormatAtOffset(doc->Par(0), 0)[CharValue::Italic], 0);
}

TEST_F(TTypingTest, EnterInAnEmptyListItemEndsTheList) {
  auto doc = Doc("Item\n\n");
  doc->Par(0).Format()[ParValue::AutoList] = 7;
  doc->Par(1).Format()[ParValue::AutoList] = 7;
  doc->Caret() = TDocPos{1, 0, 0, 0};
  bool keepsFormat = false;
  EditAndCheckUndo(*doc, [&] {
    Type(*doc, "\r");
    // Read inside the edit, straight after Enter, so that nothing the undo check does later can
    // affect the value.
    keepsFormat = doc->HasState(PrimitiveState::KeepCurrentFormat);
  }, "enter");
  EXPECT_EQ(StoryText(*doc, Story::Main), (std::vector<std::string>{"Item|", "|", "|"}));
  // Enter adds a paragraph and asks the environment once to take the list off, over a range
  // running from the empty item (1,0) to the new paragraph (2,0).
  EXPECT_EQ(Environment.Calls, (std::vector<std::string>{"RemoveListFormatting 1,0-2,0"}));
  EXPECT_TRUE(keepsFormat);
  EXPECT_TRUE(doc->Selection().IsSingleEmpty());

  // Without the list services the list goes on: Enter still makes a paragraph, nothing fails.
  SetEditEnvironment(nullptr);
  auto plain = Doc("Item\n\n");
  plain->Par(1).Format()[ParValue::AutoList] = 7;
  plain->Caret() = TDocPos{1, 0, 0, 0};
  EditAndCheckUndo(*plain, [&] { Type(*plain, "\r"); }, "enter without list services");
  SetEditEnvironment(&Environment);
  EXPECT_EQ(StoryText(*plain, Story::Main), (std::vector<std::string>{"Item|", "|", "|"}));
  // The new paragraph inherits list 7 from the item it was split from.
  EXPECT_EQ(plain->Par(2).Format()[ParValue::AutoList], 7);
}

TEST_F(TTypingTest, TypingReplacesTheSelection) {
  auto doc = Doc("one two\n");
  // Offsets 4 to 7 cover "two". Its three letters go, three others come in at 4, and the caret
  // ends at 4 + 3 = 7.
  SetSelection(*doc, 0, 4, 0, 7, 0);
  EditAndCheckUndo(*doc, [&] { Type(*doc, "six"); }, "replace");
  EXPECT_EQ(PlainText(*doc, 0), "one six|");
  EXPECT_EQ(doc->Caret().Offset, 7);
}

TEST_F(TTypingTest, InputOverAWholeCellKeepsItsCellEndAndOverSeveralRangesCollapses) {
  TTableBuilder tables;
  tables.Row("r0", {1440, 2880});
  auto doc = tables.Build("Before\n[[Ab{cell}B{cell}{row r0}]]After\n");
  doc->SetState(EditState::Hidden, false);
  SetSelection(*doc, 1, 0, 0, 3, 1);
  // "Ab" fills offsets 0 and 1 and the cell end sits at 2, so a finish of 3 proves that the
  // selection takes in the cell end. Without this the next check would not show that typing spares
  // it.
  ASSERT_EQ(doc->Selection().GetRange(0).Finish.Offset, 3);
  Record(*doc, [&] { Type(*doc, "x"); });
  EXPECT_EQ(PlainText(*doc, 1), "x{4}");

  auto words = Doc("one two\n");
  words->Selection().SetRange(0, 0, 0, 1);
  // Two separate ranges, "o" at 0 to 1 and "t" at 4 to 5. Typing deletes neither and inserts at
  // offset 1.
  words->Selection().Insert(1, TDocRange{{0, 4, 0, 0}, {0, 5, 0, 0}});
  Record(*words, [&] { Type(*words, "x"); });
  EXPECT_EQ(PlainText(*words, 0), "oxne two|") << "collapsed to the end of the first range";
}

}  // namespace
}  // namespace tessarin::test

namespace tessarin::test {
namespace {

TEST_F(TTypingTest, TheDispatcherRunsTheTypingBodyAsOneUndoableStep) {
  RegisterTypingBodies();
  auto doc = Doc("ac\n");
  doc->Caret() = TDocPos{0, 1, 0, 0};
  const std::vector<std::string> before = Snapshot(Builder.Pars(), *doc);
  TMemory bytes = Bytes("b");
  int32_t flags = 0;
  // Operation arguments travel as addresses in a fixed order, so the variables behind them must
  // live until the call returns.
  doc->PerformOperation(otTypeText, {&bytes, &flags});
  EXPECT_EQ(PlainText(*doc, 0), "abc|");
  EXPECT_EQ(doc->Caret().Offset, 2);
  doc->Undo(false);
  EXPECT_EQ(Snapshot(Builder.Pars(), *doc), before);
  // Registered bodies are not tied to this document, so they are cleared here to keep them out of
  // later tests.
  RegisterOperationBody(otTypeText, nullptr);
  RegisterOperationBody(otTypeFragment, nullptr);
}

TEST_F(TTypingTest, TheDispatcherDeletesAndReplacesRangesAsUndoableSteps) {
  RegisterTypingBodies();
  auto doc = Doc("one two three\n");
  const std::vector<std::string> before = Snapshot(Builder.Pars(), *doc);
  // Offsets 3 to 7 hold " two" with its leading space, which leaves a single space between the
  // remaining words.
  TDocPos start{0, 3, 0, 0}, end{0, 7, 0, 0};
  uint16_t flags = 0;
  doc->PerformOperation(otDeleteFragments, {nullptr, &start, &end, &flags});
  EXPECT_EQ(PlainText(*doc, 0), "one three|");
  ASSERT_EQ(doc->UndoList().Count(), 1);
  EXPECT_EQ(doc->UndoList().Operation(0).Kind, okDeleteText);

  // A list of ranges goes last range first; the positions are then not read.
  auto words = NewCompoundFragment();
  // The ranges are "one " and the "t" of "three". Deleting from the back keeps the earlier offsets
  // valid; the other way round, the "t" would have moved from 8 to 4 before its turn.
  words->SetRange(0, 0, 0, 4);
  words->Insert(1, TDocRange{{0, 8, 0, 0}, {0, 9, 0, 0}});
  doc->Undo(false);
  EXPECT_EQ(Snapshot(Builder.Pars(), *doc), before);
  doc->PerformOperation(otDeleteFragments, {words.get(), nullptr, nullptr, &flags});
  EXPECT_EQ(PlainText(*doc, 0), "two hree|");
  doc->Undo(false);

  TDocPos from{0, 4, 0, 0}, to{0, 7, 0, 0};
  std::u16string text = u"2";
  doc->PerformOperation(otReplaceRange, {&from, &to, &text, &flags});
  EXPECT_EQ(PlainText(*doc, 0), "one 2 three|");
  // The replacement is looked up as the newest entry of the undo list, and it counts as text
  // input, not as a deletion.
  EXPECT_EQ(doc->UndoList().Operation(doc->UndoList().Count() - 1).Kind, okTextInput);
  doc->Undo(false);
  EXPECT_EQ(Snapshot(Builder.Pars(), *doc), before);
  for (uint8_t type : {otTypeText, otTypeFragment, otDeleteFragments, otReplaceRange, otInsertSymbol})
    RegisterOperationBody(type, nullptr);
}

}  // namespace
}  // namespace tessarin::test
