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
  for (const auto& c : cases) {
    auto doc = Doc("abc\n");
    doc->Caret() = TDocPos{0, c.Offset, 0, 0};
    EditAndCheckUndo(*doc, [&] { Type(*doc, c.Text); }, c.Name);
    EXPECT_EQ(PlainText(*doc, 0), c.Result) << c.Name;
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
  const int32_t bodyIndex = doc->Styles().Add(std::move(body));
  auto heading = std::make_unique<TStyle>(&doc->Styles());
  heading->Name = "Heading 1";
  heading->NextIndex = bodyIndex;
  const int32_t headingIndex = doc->Styles().Add(std::move(heading));
  doc->Par(0).Format()[ParValue::Style] = headingIndex;
  doc->Caret() = TDocPos{0, 5, 0, 0};
  EditAndCheckUndo(*doc, [&] { Type(*doc, "\r"); }, "enter");
  EXPECT_EQ(StoryText(*doc, Story::Main), (std::vector<std::string>{"Title|", "|"}));
  EXPECT_EQ(Environment.Calls, (std::vector<std::string>{"ApplyStyle 1 " + std::to_string(bodyIndex)}));
}

TEST_F(TTypingTest, EnterInAnEmptyListItemEndsTheList) {
  auto doc = Doc("Item\n\n");
  doc->Par(0).Format()[ParValue::AutoList] = 7;
  doc->Par(1).Format()[ParValue::AutoList] = 7;
  doc->Caret() = TDocPos{1, 0, 0, 0};
  bool keepsFormat = false;
  EditAndCheckUndo(*doc, [&] {
    Type(*doc, "\r");
    keepsFormat = doc->HasState(PrimitiveState::KeepCurrentFormat);
  }, "enter");
  EXPECT_EQ(StoryText(*doc, Story::Main), (std::vector<std::string>{"Item|", "|", "|"}));
  EXPECT_EQ(Environment.Calls, (std::vector<std::string>{"RemoveListFormatting 1,0-2,0"}));
  EXPECT_TRUE(keepsFormat);
  EXPECT_TRUE(doc->Selection().IsSingleEmpty());
}

TEST_F(TTypingTest, TypingReplacesTheSelection) {
  auto doc = Doc("one two\n");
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
  ASSERT_EQ(doc->Selection().GetRange(0).Finish.Offset, 3);
  Record(*doc, [&] { Type(*doc, "x"); });
  EXPECT_EQ(PlainText(*doc, 1), "x{4}");

  auto words = Doc("one two\n");
  words->Selection().SetRange(0, 0, 0, 1);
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
  doc->PerformOperation(otTypeText, {&bytes, &flags});
  EXPECT_EQ(PlainText(*doc, 0), "abc|");
  EXPECT_EQ(doc->Caret().Offset, 2);
  doc->Undo(false);
  EXPECT_EQ(Snapshot(Builder.Pars(), *doc), before);
  RegisterOperationBody(otTypeText, nullptr);
  RegisterOperationBody(otTypeFragment, nullptr);
}

}  // namespace
}  // namespace tessarin::test
