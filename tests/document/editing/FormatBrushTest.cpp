/*
 * Applies a stored formatting brush to a whole table and checks the cell shadings, the row values
 * and the undo step that result. The brush and the operation's body are both global: the fixture
 * registers the body, and a test then fills the brush, selects the cells and runs the operation
 * through the document. The rows under test belong to the table builder and are looked up by name
 * afterwards.
 */
#include "document/editing/FormatBrush.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../model/UndoTestHelpers.h"
#include "EditTestHelpers.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "support/TableBuilder.h"

namespace tessarin::test {
namespace {

class FormatBrushTest : public TUndoFixture {
protected:
  FormatBrushTest() { RegisterFormatBrushBody(); }
  ~FormatBrushTest() override {
    // Both the body registration and the brush outlive the fixture, so they are reset here and do
    // not carry over into the next test.
    RegisterOperationBody(otApplyFormatBrush, nullptr);
    FormatBrush() = TFormatBrush{};
  }

  static TRowFormat BrushRow(const std::vector<int32_t>& shadings) {
    TRowFormat row;
    row.CellCount = int32_t(shadings.size());
    for (size_t c = 0; c < shadings.size(); ++c) {
      row.Cells[c].Shading = shadings[c];
      row.Cells[c].RightEdge = 9999;  // edges are never copied
    }
    row.LeftEdge = 77;
    return row;
  }

  TTableBuilder Tables;
  TFakeEditingServices Services;
  TFakeEditEnvironment Environment;
};

TEST_F(FormatBrushTest, RowsBeyondTheBrushRepeatItsLastRowAndCellsItsLastCell) {
  std::string text = "[[";
  for (int32_t r = 0; r < 5; ++r) {
    const std::string name = "r" + std::to_string(r);
    Tables.Row(name, {1000, 2000, 3000});
    text += "a{cell}b{cell}c{cell}{row " + name + "}";
  }
  auto doc = Tables.Build(text + "]]After\n");
  doc->SetState(EditState::Hidden, false);
  // Each row makes four paragraphs, three cells and the row end, so five rows fill paragraphs 0 to
  // 19 and the range spans the table.
  doc->Selection().SetRange(0, 0, 19, 1);
  doc->Caret() = TDocPos{0, 0, 0, 0};

  constexpr int32_t A = 0x111111, B = 0x222222, C = 0x333333;
  FormatBrush().TableSelectionKind = 2;
  FormatBrush().Rows = {BrushRow({A}), BrushRow({B, C})};
  const int32_t undoBefore = doc->UndoIndex();
  doc->PerformOperation(otApplyFormatBrush, {});
  EXPECT_EQ(doc->UndoIndex(), undoBefore + 1);

  // Target row 3 is past the two brush rows and takes the second one, {B, C}; its cell 2 is past
  // that row's cells and takes C.
  const int32_t expected[5][3] = {{A, A, A}, {B, C, C}, {B, C, C}, {B, C, C}, {B, C, C}};
  for (int32_t r = 0; r < 5; ++r) {
    const TRowFormat& row = Tables.RowByName("r" + std::to_string(r)).Format;
    EXPECT_EQ(row.LeftEdge, 77) << "row " << r;  // kind 2 copies the row values
    for (int32_t c = 0; c < 3; ++c) {
      EXPECT_EQ(row.Cells[size_t(c)].Shading, expected[r][c]) << "row " << r << " cell " << c;
      EXPECT_EQ(row.Cells[size_t(c)].RightEdge, 1000 * (c + 1)) << "row " << r << " cell " << c;
    }
  }
  doc->Undo(false);
  EXPECT_EQ(Tables.RowByName("r3").Format.Cells[0].Shading, NoShading);
}

}  // namespace
}  // namespace tessarin::test
