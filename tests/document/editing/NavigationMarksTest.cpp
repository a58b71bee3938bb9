/*
 * Checks the hidden bookmarks left in place of overtyped selection fragments and the marks kept in
 * navigation slots. Each test builds a document, runs a mark operation through the dispatcher, and
 * compares text and bookmarks written out as strings. PerformAndCheckUndo also takes the operation
 * back and repeats it. Operation bodies and the edit environment are registered outside the
 * document, so the fixture installs them before a test and clears them afterwards.
 */
#include "document/editing/NavigationMarks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../model/UndoTestHelpers.h"
#include "document/editing/EditPrimitives.h"
#include "document/editing/TableEditing.h"
#include "document/editing/TableQueries.h"
#include "document/model/ContentTags.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "support/TableBuilder.h"

namespace tessarin::test {
namespace {

// Gives fixed, neutral answers to the questions an edit asks its surroundings. It installs itself
// on construction and clears the entry on destruction, so only one should exist at a time.
class TMarksEditEnvironment final : public IEditEnvironment {
public:
  TMarksEditEnvironment() { SetEditEnvironment(this); }
  ~TMarksEditEnvironment() override { SetEditEnvironment(nullptr); }
  bool OvertypeMode() override { return false; }
  const IAutoCorrectLang* AutoCorrectAt(TDoc&, const TDocPos&) override { return nullptr; }
  uint8_t TimeSeparator() override { return ':'; }
  void RemoveListFormatting(TDoc&, const TDocRange&) override {}
};

std::string Plain(const TDoc& doc, int32_t par) {
  std::string text;
  const TMemory& plain = doc.Par(par).Plain();
  for (int32_t i = 0; i < plain.Count(); ++i) {
    const uint8_t c = plain.Data()[i];
    // Codes below 32 are written as numbers, which makes the marks ending cells and paragraphs
    // visible in the expected strings.
    text += c < 32 ? "{" + std::to_string(c) + "}" : std::string(1, char(c));
  }
  return text;
}

// The bookmarks as "name@par,offset-par,offset/flags", in field-list order; code 1 as "^".
std::vector<std::string> Bookmarks(TDoc& doc) {
  // An edit may have moved or removed fields, so the index is refreshed before ranges are read
  // from it.
  doc.FieldIndex().Refresh();
  std::vector<std::string> marks;
  for (int32_t f = 0; f < doc.FieldCount(); ++f) {
    TField& field = doc.Field(f);
    if (field.Class != FieldClass::Bookmark) continue;
    std::string name;
    for (const char16_t c : field.Instruction) name += c == 1 ? '^' : char(c);
    TDocRange range;
    doc.FieldIndex().GetFieldRange(field, range);
    marks.push_back(name + "@" + std::to_string(range.Start.Par) + "," + std::to_string(range.Start.Offset) + "-" +
                    std::to_string(range.Finish.Par) + "," + std::to_string(range.Finish.Offset) + "/" +
                    std::to_string(field.Flags));
  }
  return marks;
}

class TNavigationMarksTest : public TUndoFixture {
protected:
  TNavigationMarksTest() {
    RegisterMarkBodies();
    RegisterTableEditingBodies();
  }
  ~TNavigationMarksTest() override {
    for (uint8_t type : {otMarkSelectionFragments, otSetFastNavMark}) RegisterOperationBody(type, nullptr);
    SetTableEditSteps(nullptr);
  }

  std::unique_ptr<TDoc> Doc(const std::string& text) {
    auto doc = Tables.Build(text);
    doc->SetState(EditState::Hidden, false);
    doc->Caret() = TDocPos{};
    return doc;
  }

  // One undo step takes the marks and the text back, redo puts them in again.
  void PerformAndCheckUndo(TDoc& doc, uint8_t type, const TOperationParams& params) {
    const std::vector<std::string> before = Snapshot(Tables.Docs().Pars(), doc);
    const std::vector<std::string> marksBefore = Bookmarks(doc);
    const int32_t undo = doc.UndoIndex();
    doc.PerformOperation(type, params);
    const std::vector<std::string> after = Snapshot(Tables.Docs().Pars(), doc);
    const std::vector<std::string> marksAfter = Bookmarks(doc);
    // Exactly one step must have been added, otherwise the single undo below would not lead back
    // to the first snapshot.
    ASSERT_EQ(doc.UndoIndex(), undo + 1);
    doc.Undo(false);
    EXPECT_EQ(Snapshot(Tables.Docs().Pars(), doc), before);
    EXPECT_EQ(Bookmarks(doc), marksBefore);
    doc.Redo();
    EXPECT_EQ(Snapshot(Tables.Docs().Pars(), doc), after);
    EXPECT_EQ(Bookmarks(doc), marksAfter);
  }

  TTableBuilder Tables;
  TFakeEditingServices Services;
  TMarksEditEnvironment Environment;
};

TEST_F(TNavigationMarksTest, OvertypingTwoCellsLeavesNumberedMarkersAndEmptiesTheCells) {
  Tables.Row("r0", {1000, 2000});
  auto doc = Doc("[[ab{cell}cd{cell}{row r0}]]After\n");
  // The selection runs from the start of the first cell to the end of the second one's mark. The
  // text goes but both cell marks stay, so the table keeps its shape.
  doc->Selection().SetRange(0, 0, 1, 3);
  doc->Caret() = TDocPos{1, 3, 0, 0};
  PerformAndCheckUndo(*doc, otMarkSelectionFragments, TOperationParams{});
  EXPECT_EQ(Plain(*doc, 0), "{4}");
  EXPECT_EQ(Plain(*doc, 1), "{4}");
  // The number in the name is the fragment's position in the selection. The marker of the last
  // fragment comes first in the field list.
  EXPECT_EQ(Bookmarks(*doc), (std::vector<std::string>{"^1@1,0-1,0/6", "^0@0,0-0,0/6"}));
}

TEST_F(TNavigationMarksTest, MarkingAgainReplacesTheEarlierMarkers) {
  auto doc = Doc("one two three\n");
  TCompoundFragment& selection = doc->Selection();
  selection.SetRange(0, 0, 0, 4);
  // The fragments are "one " at 0 to 4 and "three" at 8 to 13. Removing the first shifts the
  // second marker from 8 to 4, and "two " remains.
  selection.Insert(1, TDocRange{TDocPos{0, 8, 0, 0}, TDocPos{0, 13, 0, 0}});
  PerformAndCheckUndo(*doc, otMarkSelectionFragments, TOperationParams{});
  EXPECT_EQ(Plain(*doc, 0), "two {2}");
  EXPECT_EQ(Bookmarks(*doc), (std::vector<std::string>{"^1@0,4-0,4/6", "^0@0,0-0,0/6"}));
  doc->Selection().SetRange(0, 0, 0, 3);
  PerformAndCheckUndo(*doc, otMarkSelectionFragments, TOperationParams{});
  // A single fragment this time, so the former ^1 must be gone as well as the old ^0.
  EXPECT_EQ(Bookmarks(*doc), (std::vector<std::string>{"^0@0,0-0,0/6"}));
}

TEST_F(TNavigationMarksTest, ASlotKeepsOnlyItsNewestMarksWhileTheOldOnesStay) {
  auto doc = Doc("alpha beta\n");
  doc->Selection().SetRange(0, 0, 0, 5);
  int32_t slot = 3;
  PerformAndCheckUndo(*doc, otSetFastNavMark, TOperationParams{&slot});
  doc->Selection().Clear();
  doc->Caret() = TDocPos{0, 6, 0, 0};
  PerformAndCheckUndo(*doc, otSetFastNavMark, TOperationParams{&slot});
  // Both bookmarks share one name. The earlier one around "alpha" remains in the document, but the
  // slot no longer lists it.
  EXPECT_EQ(Bookmarks(*doc), (std::vector<std::string>{"__fastnav1@0,0-0,5/10", "__fastnav1@0,6-0,6/10"}));
  const TFastNavSlot* marks = FastNavSlot(slot);
  ASSERT_NE(marks, nullptr);
  EXPECT_EQ(marks->Doc, doc.get());
  ASSERT_EQ(marks->Marks.size(), 1u);
  // The slot points at the field itself, and this must still hold after the undo and redo run by
  // the helper.
  EXPECT_EQ(marks->Marks[0], &doc->Field(doc->FieldCount() - 1));
  EXPECT_EQ(doc->Caret().Offset, 6);
  EXPECT_EQ(FastNavSlot(FastNavSlotCount), nullptr);
  // The slot holds plain pointers to the document and its fields, so it has to be cleared before
  // the document is destroyed.
  ForgetFastNavDoc(*doc);
  EXPECT_EQ(FastNavSlot(slot)->Doc, nullptr);
}

}  // namespace
}  // namespace tessarin::test
