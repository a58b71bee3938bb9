// Resizing pictures and dragging table borders: the geometry a release computes, then drags in a
// real window applied as one undoable step each.
#include "ui/docwindow/DocMouseDrags.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>

#include <memory>
#include <string>

#include "document/editing/TableQueries.h"
#include "document/layout/HitTest.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TBox.h"
#include "document/model/TDoc.h"
#include "document/model/TOperation.h"
#include "document/model/TRowSubOperations.h"
#include "document/model/TUndoList.h"
#include "document/model/TDocObject.h"
#include "document/model/TDocSelection.h"
#include "document/model/TTableRow.h"
#include "foundation/Units.h"
#include "ui/docwindow/DocWindowTestFixture.h"

namespace tessarin::test {
namespace {

// Three cells of 2000 twips from 0.
TRowEdges ThreeCells() { return {0, {2000, 4000, 6000}}; }

// MoveRowBorder edits the row in place and finds the border by its twip position. Rescale shares
// the change among the cells of each side: with the border at 2500 the right side has 3500 twips
// left for two equal cells, so their common edge lands at 2500 + 1750 = 4250.
TEST(DocMouseDragsTest, ABorderMovesAloneWithShiftEverythingRightWithCtrlBothSidesRescale) {
  const struct {
    // One of the BorderDragMode values, and the signed distance in twips.
    int32_t mode, dx;
    TRowEdges expected;
  } cases[] = {
      {BorderDragMode::Border, 500, {0, {2500, 4000, 6000}}},
      {BorderDragMode::ShiftRight, 500, {0, {2500, 4500, 6500}}},  // the table gets wider
      {BorderDragMode::Rescale, 500, {0, {2500, 4250, 6000}}},     // the right edge stays
      {BorderDragMode::Rescale, -1000, {0, {1000, 3500, 6000}}},
  };
  for (const auto& c : cases) {
    // A fresh row for each case, because the move changes the row it is given.
    TRowEdges row = ThreeCells();
    MoveRowBorder(row, 2000, c.dx, c.mode);
    EXPECT_EQ(row, c.expected) << "mode " << c.mode << " dx " << c.dx;
  }
  // The row's left edge is a border too.
  TRowEdges row = ThreeCells();
  // Here only the left edge moves, so the first cell shrinks from 2000 to 1700 twips and the table
  // no longer starts at 0.
  MoveRowBorder(row, 0, 300, BorderDragMode::Border);
  EXPECT_EQ(row, (TRowEdges{300, {2000, 4000, 6000}}));
  // A border no cell edge matches changes nothing.
  row = ThreeCells();
  // 3000 lies in the middle of the second cell, between the edges at 2000 and 4000.
  MoveRowBorder(row, 3000, 300, BorderDragMode::Border);
  EXPECT_EQ(row, ThreeCells());
}

// The ranges are distances from the border's present place, and each row with an edge there
// narrows them. The first row alone would allow 4000 - 2000 - 180 = 1820 twips to the right; the
// 500 twip cell in the second row cuts that to 320.
TEST(DocMouseDragsTest, NeighboursKeepAtLeast180Twips) {
  const std::vector<TRowEdges> rows{ThreeCells(), {0, {2000, 2500}}};
  const TBorderRange range = CellBorderRange(rows, 2000);
  EXPECT_EQ(range.Lower, -(2000 - 180));
  EXPECT_EQ(range.Upper, 2500 - 2000 - 180);  // the narrow cell of the second row
  EXPECT_FALSE(range.NoCellRight);
  // 6000 is the outer edge of the first row, so no cell to its right sets a limit there.
  EXPECT_TRUE(CellBorderRange(rows, 6000).NoCellRight);
  // Edges are matched with a small tolerance: 2003 still counts as the edge at 2000, while 3000 is
  // 500 twips from the nearest one.
  EXPECT_TRUE(RowHasEdgeAt(rows[1], 2003));
  EXPECT_FALSE(RowHasEdgeAt(rows[1], 3000));
  // Rescaling: the narrowest cell on the shrinking side keeps 180 twips.
  const std::vector<TRowEdges> uneven{{0, {400, 2000, 6000}}};
  // The left side is 2000 wide and its narrowest cell 400. For that cell to keep 180 the side must
  // keep 2000 * 180 / 400 = 900 twips, so a wish of -5000 is cut to -1100.
  EXPECT_EQ(LimitRescaleMove(uneven, 2000, -5000), -(2000 - MulDiv(2000, 180, 400)));
  // Moving right shrinks the 4000 twip cell to 3900, far above the minimum, so the distance comes
  // back unchanged.
  EXPECT_EQ(LimitRescaleMove(uneven, 2000, 100), 100);
}

// The sign of a row height carries its kind: 0 is automatic, positive a least height, negative an
// exact one. The dragged height comes in as a positive number, and the function puts back the sign
// that fits the old kind.
TEST(DocMouseDragsTest, ARowBottomKeepsItsKindOfHeight) {
  const struct {
    int32_t old, dragged;
    // The direction matters for automatic rows, which take on a height when pulled down but not
    // when pushed up.
    bool down, continued;
    int32_t expected;
  } cases[] = {
      {0, 500, false, false, 0},       // automatic, dragged up: stays automatic
      {0, 900, true, false, 900},      // automatic, dragged down: a least height
      {400, 900, true, false, 900},    // least stays least
      {-400, 300, false, false, -300}, // exact stays exact
      {-400, 50, false, true, -180},   // continued merges keep 180 twips
      {-400, 50, false, false, -50},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RowHeightAfterDrag(c.old, c.dragged, c.down, c.continued), c.expected) << c.old << " to " << c.dragged;
}

// The limits come from the natural size, here 40 by 20: 5 percent gives 2 by 1 and 1000 percent
// gives 400 by 200.
TEST(DocMouseDragsTest, PicturesScaleBetween5And1000Percent) {
  const TResizeLimits limits = ObjectResizeLimits(40, 20);
  EXPECT_EQ(limits.MinWidth, 2);
  EXPECT_EQ(limits.MaxWidth, 400);
  EXPECT_EQ(limits.MinHeight, 1);
  EXPECT_EQ(limits.MaxHeight, 200);
  // Dragged far beyond ten times the natural size: the frame stops at the limit.
  const TRect frame = ResizeFrame({0, 0, 40, 20}, 8, {5000, 5000}, limits, false, 0);
  // Handle 8 is the bottom right corner, so the top left corner stays at 0, 0 while the frame
  // grows.
  EXPECT_EQ(frame, (TRect{0, 0, 400, 200}));
  EXPECT_EQ(ResizedScales(6000, 3000, 600, 300), (std::pair<int32_t, int32_t>{1000, 1000}));
  // 1 of 600 would be less than one percent; the result is raised to the lower bound of 5.
  EXPECT_EQ(ResizedScales(1, 1, 600, 300), (std::pair<int32_t, int32_t>{5, 5}));
  // Each direction has its own scale: 900 of 600 is 150 percent, 300 of 300 is 100.
  EXPECT_EQ(ResizedScales(900, 300, 600, 300), (std::pair<int32_t, int32_t>{150, 100}));
}

// Makes a real PNG in memory and writes it as hex digits, the form in which RTF carries picture
// data inside a pict group.
std::string PngHex(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  // The buffer writes into bytes, which is declared first and so outlives it.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toHex().toStdString();
}

class DocMouseDragsWindowTest : public TDocWindowTest {};

// The picture is pulled far past its limit, and the scales must stop at 1000 percent. One undo
// must then bring back 100 and leave the history empty, which proves that the drag was stored as a
// single step.
TEST_F(DocMouseDragsWindowTest, ResizingAPictureByItsCornerIsOneStepCappedAt1000Percent) {
  Open("Before {\\pict\\pngblip\\picw40\\pich20\\picwgoal600\\pichgoal300 " + PngHex(40, 20) + "} after.\\par");
  // "Before " has seven characters, so the picture stands at offset 7 of paragraph 0.
  auto* picture = dynamic_cast<TDocObject*>(GetObjectAt(*FDoc, {0, 7, 0, 0}));
  ASSERT_NE(picture, nullptr);
  TDocForm& form = *DocFormOf(*FDoc);
  // The hit is written by hand, so the test does not depend on where the layout put the picture.
  // The rectangle is in document pixels, which is why the corner goes through DocToWindow.
  THitTestInfo info;
  info.Obj = picture;
  info.ObjHandle = 8;
  info.CharPos = {0, 7, 0, 0};
  info.ObjRect = {100, 100, 140, 120};
  const TPoint corner = form.DocToWindow({140, 120});
  TDocMouseDrags drags;
  ASSERT_TRUE(drags.BeginResize(form, info, corner));
  drags.DragTo(form, {corner.X + 5000, corner.Y + 5000}, MouseKey::LButton);
  // Ten times the 40 pixels of the rectangle, not 5040.
  EXPECT_EQ(drags.FeedbackRect().Width(), 400);
  drags.EndDrag(form, true, 0);
  EXPECT_EQ(picture->FormatParams().HorzScale, 1000);
  EXPECT_EQ(picture->FormatParams().VertScale, 1000);
  FDoc->Undo(true);
  EXPECT_EQ(picture->FormatParams().HorzScale, 100);
  EXPECT_FALSE(FDoc->CanUndo());
  // A release where the press was changes nothing.
  ASSERT_TRUE(drags.BeginResize(form, info, corner));
  // No DragTo came in between, so the size is unchanged and no undo step may be recorded.
  drags.EndDrag(form, true, 0);
  EXPECT_FALSE(FDoc->CanUndo());
}

// Finds the border by hit testing and drags it 40 pixels with Shift held. Both right edges must
// move by the same distance, so the second cell keeps its width.
TEST_F(DocMouseDragsWindowTest, DraggingACellBorderWithShiftWidensTheCellBeforeItAndMovesTheCellsAfterIt) {
  TDocForm& form = Open("\\trowd\\cellx2000\\cellx4000\\intbl A1\\cell B1\\cell\\row After.\\par");
  // The border between the cells: scan beside the start of the second cell's text.
  TDocPos pos{1, 0, 0, 0};
  FDoc->LocatePosition(pos, false);
  FDoc->SetCaretPos(pos, CaretFlag::CollapseSelection);
  const TCaretRecord& caret = FDoc->CaretRecord();
  const TPoint text = form.DocToWindow({caret.Pos.X, caret.Pos.Y + caret.Height / 2});
  THitTestInfo info;
  TPoint at{};
  bool found = false;
  // Tries the pixels from 12 left of the text to 4 right of it, with a fresh probe each time so
  // that nothing of an earlier hit remains.
  for (int32_t dx = -12; dx <= 4 && !found; ++dx) {
    THitTestInfo probe;
    form.HitTest(text.X + dx, text.Y, probe, 0);
    // The left border of the second cell is also the right border of the first, so the drag shows
    // up in the right edge of cell 0.
    if (probe.CellBorder == CellBorderKind::Left) {
      info = probe;
      at = {text.X + dx, text.Y};
      found = true;
    }
  }
  ASSERT_TRUE(found);
  TDocMouseDrags drags;
  ASSERT_TRUE(drags.BeginTableDrag(form, info, at, MouseKey::LButton | MouseKey::Shift));
  drags.DragTo(form, {at.X + 40, at.Y}, MouseKey::LButton | MouseKey::Shift);
  EXPECT_GT(drags.FeedbackRect().Height(), 0);
  drags.EndDrag(form, true, MouseKey::Shift);
  const TRowFormat& row = GetTableRow(*FDoc, 0)->Format;
  // 40 pixels are 600 twips at 96 dots per inch and full size; the loose bound of 300 leaves room
  // for other scales.
  EXPECT_GT(row.Cells[0].RightEdge, 2300);
  EXPECT_EQ(row.Cells[1].RightEdge - row.Cells[0].RightEdge, 2000);  // the next cell kept its width
  // Undo and redo scroll to the press and the release point of the drag.
  const TFormatRowsOperation* change = nullptr;
  // The step under the undo index is the drag just applied; the row change is the first of that
  // type among its parts.
  for (const auto& sub : FDoc->UndoList().Operation(FDoc->UndoIndex()).SubOperations())
    if (!change) change = dynamic_cast<const TFormatRowsOperation*>(sub.get());
  ASSERT_NE(change, nullptr);
  EXPECT_NE(change->Params().UndoScrollX, UndefValue);
  // The two stored points must lie as far apart as the mouse went, give or take 200 twips.
  EXPECT_NEAR(change->Params().RedoScrollX - change->Params().UndoScrollX, FDoc->View().PixelsToTwipsY(40), 200);
  EXPECT_EQ(change->Params().Pos.Par, 0);
  FDoc->Undo(true);
  EXPECT_EQ(GetTableRow(*FDoc, 0)->Format.Cells[0].RightEdge, 2000);
  EXPECT_EQ(GetTableRow(*FDoc, 0)->Format.Cells[1].RightEdge, 4000);
}

// Three rows of two cells, 2000 and 4000 twips; the second cells of the first two rows merged.
// Paragraphs: 0 A1, 1 B1, 2 row end, 3 A2, 4 B2, 5 row end, 6 A3, 7 B3, 8 row end, 9 After.
const char* const MergedRows =
    "\\trowd\\cellx2000\\clvmgf\\cellx4000\\intbl A1\\cell B1\\cell\\row "
    "\\trowd\\cellx2000\\clvmrg\\cellx4000\\intbl A2\\cell\\cell\\row "
    "\\trowd\\cellx2000\\cellx4000\\intbl A3\\cell B3\\cell\\row After.\\par";

// Searches the box tree depth first and returns the first box that satisfies what, or null when
// there is none.
template <typename TWhat>
TBox* FindBox(TBox& box, TWhat what) {
  // The box itself is tested before its children, so an outer box wins over one nested in it.
  if (what(box)) return &box;
  for (TBox* child : box.Children)
    if (TBox* found = FindBox(*child, what)) return found;
  return nullptr;
}

// Each case drags in a newly opened document, then checks which rows got another format, that each
// cell kept the least width, that heights changed just for the size handle, and that one undo
// restores the lot.
TEST_F(DocMouseDragsWindowTest, TableDragsChangeTheRowsTheyShouldAndLeaveNoCellCrossed) {
  constexpr uint32_t Left = MouseKey::LButton, Shift = MouseKey::Shift, Ctrl = MouseKey::Control;
  const struct {
    const char* name;
    int32_t selectedPar;  // a cell selected whole, or -1
    bool sizeHandle;
    // Modifiers alone: the left button is added for the press and the move, and is already up at
    // the release.
    uint32_t pressKeys, releaseKeys;
    int32_t dx, dy;  // pixels
    std::vector<bool> changed;  // which rows get a new format
  } cases[] = {
      {"border, no selection", -1, false, 0, 0, 30, 0, {true, true, true}},
      {"border, a cell of the last row", 6, false, 0, 0, 30, 0, {false, false, true}},
      {"border, a cell of a merged row takes the merge's other row", 3, false, 0, 0, 30, 0, {true, true, false}},
      {"Shift at the press only, dragged far right", -1, false, Shift, 0, 400, 0, {true, true, true}},
      {"Ctrl at the press, Shift at the release, dragged far left", -1, false, Ctrl, Shift, -400, 0,
       {true, true, true}},
      {"size handle taller", -1, true, 0, 0, 0, 40, {true, true, true}},
  };
  for (const auto& c : cases) {
    TDocForm& form = Open(MergedRows);
    TDoc& doc = *FDoc;
    std::vector<TTableRow*> rows;
    TDocRange table;
    GetTableRows(doc, 0, rows, table);
    ASSERT_EQ(rows.size(), 3u) << c.name;
    // Copies, because the drag changes the formats inside the rows themselves.
    std::vector<TRowFormat> before;
    for (const TTableRow* row : rows) before.push_back(row->Format);
    if (c.selectedPar >= 0) {
      // The range covers the paragraph's full length, its end mark included, which makes it a cell
      // selection and not one of text.
      doc.Selection().SetRange(c.selectedPar, 0, c.selectedPar, doc.Par(c.selectedPar).Length());
      ASSERT_TRUE(IsCellSelection(doc, doc.Selection())) << c.name;
    }
    THitTestInfo info;
    if (c.sizeHandle) {
      info.OnTableSizeHandle = true;
      info.TableBox = FindBox(doc.Page(0), [](const TBox& b) { return b.Kind == BoxKind::Table; });
      ASSERT_NE(info.TableBox, nullptr) << c.name;
    } else {
      // The right border of the second row's first cell.
      info.CellBorder = CellBorderKind::Right;
      // The first cell of the second row ends at 2000 twips, an edge that the other two rows
      // share.
      info.CellBox = FindBox(doc.Page(0), [&](const TBox& b) {
        return b.Kind == BoxKind::Cell && static_cast<const TCellBox&>(b).Row == rows[1] &&
               static_cast<const TCellBox&>(b).CellIndex == 0;
      });
      ASSERT_NE(info.CellBox, nullptr) << c.name;
    }
    // The point need not lie on the border: the hit info already says what was pressed, and the
    // distance does the rest.
    const TPoint at{400, 200};
    TDocMouseDrags drags;
    ASSERT_TRUE(drags.BeginTableDrag(form, info, at, Left | c.pressKeys)) << c.name;
    drags.DragTo(form, {at.X + c.dx, at.Y + c.dy}, Left | c.pressKeys);
    drags.EndDrag(form, true, c.releaseKeys);
    for (size_t r = 0; r < rows.size(); ++r) {
      const TRowFormat& format = rows[r]->Format;
      EXPECT_EQ(format != before[r], c.changed[r]) << c.name << ", row " << r;
      // The right edge of one cell is the left edge of the next, so crossed cells would show as a
      // width that is too small or negative.
      int32_t left = format.LeftEdge;
      for (int32_t k = 0; k < format.ValidCellCount(); ++k) {
        const int32_t right = format.Cells[size_t(k)].RightEdge;
        EXPECT_GE(right - left, MinDraggedCellWidth) << c.name << ", row " << r << " cell " << k;
        left = right;
      }
      if (c.sizeHandle) EXPECT_GT(format.Height, 0) << c.name << ", row " << r << " gets a least height";
      else EXPECT_EQ(format.Height, before[r].Height) << c.name << ", row " << r;
    }
    ASSERT_TRUE(doc.CanUndo()) << c.name;
    doc.Undo(true);
    for (size_t r = 0; r < rows.size(); ++r) EXPECT_TRUE(rows[r]->Format == before[r]) << c.name << ", undo, row " << r;
    EXPECT_FALSE(doc.CanUndo()) << c.name << ": one step";
  }
}

}  // namespace
}  // namespace tessarin::test
