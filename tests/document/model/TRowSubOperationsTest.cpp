/*
 * Checks that changed table row formats can be executed, undone and redone. The operation compares
 * the new formats with the current ones, stores just the differences, and exchanges them with the
 * rows on each run. Executing also recomputes the preferred width from the widest row and passes
 * on the scroll position for its direction.
 */
#include "document/model/TRowSubOperations.h"

#include <gtest/gtest.h>

#include "UndoTestHelpers.h"
#include "document/model/TDoc.h"
#include "document/model/TPostActions.h"
#include "support/TableBuilder.h"

namespace tessarin::test {
namespace {

class TFormatRowsOperationTest : public TUndoFixture {};

TEST_F(TFormatRowsOperationTest, StoresOnlyTheChangedValuesAndRefitsThePreferredWidth) {
  TTableBuilder tables;
  TTableRow& r0 = tables.Row("r0", {1440, 2880});
  TTableRow& r1 = tables.Row("r1", {1440, 2880});
  for (TTableRow* row : {&r0, &r1}) {
    row->Format.FittedWidth = 5760;
    row->Format.PreferredWidth = 2500;
  }
  auto doc = tables.Build("[[A{cell}B{cell}{row r0}C{cell}D{cell}{row r1}]]After\n");

  TFormatRowsParams params;
  params.Rows = {&r0, &r1};
  params.NewFormats = {r0.Format, r1.Format};
  // Only the first row differs, in two values, so the second contributes nothing to the stored
  // data.
  params.NewFormats[0].Cells[1].RightEdge = 4320;
  params.NewFormats[0].Height = -400;
  params.Par = 0;
  params.UndoScrollX = 11;
  params.RedoScrollX = 22;
  TFormatRowsOperation op(*doc, params);
  EXPECT_EQ(op.Stored.Count(), 4 * (2 * 2 + 2)) << "two pairs and the row's count and index";

  op.Execute();
  EXPECT_EQ(r0.Format.Cells[1].RightEdge, 4320);
  EXPECT_EQ(r0.Format.Height, -400);
  EXPECT_EQ(r1.Format.Cells[1].RightEdge, 2880);
  // The widest row now ends at 4320, and 4320 * 5000 / 5760 = 3750. On the same scale the old 2500
  // stood for 2880. The unchanged second row gets the new share too.
  EXPECT_EQ(r0.Format.PreferredWidth, 3750) << "the widest row over the fitted width";
  EXPECT_EQ(r1.Format.PreferredWidth, 3750);
  EXPECT_EQ(r0.Format.Refit, 1);
  EXPECT_EQ(doc->CurrentPostActions().ScrollX, 22);
  EXPECT_TRUE(doc->HasState(EditState::ListsDirty));

  {
    // While this state is pushed the swap counts as an undo and reports the undo scroll position.
    TPushedState undoing(doc->State(), EditState::UndoRunning);
    op.Swap();
  }
  EXPECT_EQ(r0.Format.Cells[1].RightEdge, 2880);
  EXPECT_EQ(r0.Format.Height, 0);
  EXPECT_EQ(r0.Format.PreferredWidth, 2500);
  EXPECT_EQ(doc->CurrentPostActions().ScrollX, 11);

  op.Execute();
  EXPECT_EQ(r0.Format.Cells[1].RightEdge, 4320);
  EXPECT_EQ(r0.Format.PreferredWidth, 3750);
}

TEST_F(TFormatRowsOperationTest, RowsWithoutPreferredWidthKeepIt) {
  TTableBuilder tables;
  TTableRow& r0 = tables.Row("r0", {1440});
  r0.Format.FittedWidth = 2880;
  auto doc = tables.Build("[[A{cell}{row r0}]]\n");
  TFormatRowsParams params;
  params.Rows = {&r0};
  params.NewFormats = {r0.Format};
  params.NewFormats[0].Cells[0].RightEdge = 2000;
  TFormatRowsOperation op(*doc, params);
  op.Execute();
  // Zero stays zero. A computed share would have been 2000 * 5000 / 2880, about 3472.
  EXPECT_EQ(r0.Format.PreferredWidth, 0);
  op.Swap();
  EXPECT_EQ(r0.Format.Cells[0].RightEdge, 1440);
}

}  // namespace
}  // namespace tessarin::test
