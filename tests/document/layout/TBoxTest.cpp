/*
 * Tests the tree of boxes that pagination fills: how boxes grow within their limits, how a page is
 * snapshotted and restored, how freed boxes are reused, and how lines and points are found in the
 * tree. Apart from the line queries, the tests start from MakeChain, which builds one page down to
 * an empty text box, and then add what they need to it. Layout rectangles and pixel rectangles are
 * separate fields, so the hit tests set the latter by hand. Boxes refer to lines, rows and each
 * other by raw pointer, which makes the order of detaching and freeing matter.
 */
#include "document/layout/TBox.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "document/editing/TableQueries.h"
#include "document/layout/PaginationFixture.h"
#include "document/layout/PlaceParagraphs.h"
#include "document/model/TTableRow.h"

namespace tessarin::test {
namespace {

// Every box with its rectangle, used height and line slots, depth-first.
std::string DescribeTree(const TBox& box, int depth = 0) {
  // Left, Right and the insets are not in the text, so two equal texts speak only for flags,
  // vertical geometry, used height and lines.
  std::string text = std::string(size_t(depth), ' ') + std::to_string(box.Flags) + " " + std::to_string(box.Top) + "-" +
                     std::to_string(box.Bottom) + " u" + std::to_string(box.UsedHeight) + " [";
  for (const TLine* line : box.Lines)
    text += line ? std::to_string(line->Par->Index()) + "." + std::to_string(line->IndexInPar) + " " : "nil ";
  text += "]\n";
  for (const TBox* child : box.Children) text += DescribeTree(*child, depth + 1);
  return text;
}

// Plain pointers into one tree, with no cleanup of their own. A test ends with FreeBox(Page)
// unless, as in the snapshot test, the page was handed to the document.
struct TBoxChain {
  TPage* Page;
  TBox* Area;
  TBox* Text;
};

// page > section > column > area > text box, on a page of 15840 twips with 1440 margins.
TBoxChain MakeChain(TDoc& doc) {
  TPage* page = CreatePage(doc);
  page->Right = 12240;
  page->Bottom = 15840;
  page->InsetTop = page->InsetBottom = 1440;
  TBox* section = CreateBox(page, BoxKind::Box);
  section->Flags = BoxFlag::Section;
  // The section starts with no height just below the top margin, so what height it has later comes
  // from the growth of its content.
  section->Top = section->Bottom = 1440;
  section->Right = 12240;
  page->Children.push_back(section);
  TBox* column = CreateBox(section, BoxKind::Box);
  column->Flags = BoxFlag::Column;
  column->Right = 12240;
  // Each inset is 6120 - 720 = 5400, which leaves 12240 - 10800 = 1440 twips between them.
  column->InsetLeft = column->InsetRight = 12240 / 2 - 720;
  section->Children.push_back(column);
  TBox* area = column->GetNoteArea(Story::Main);
  TBox* text = CreateBox(area, BoxKind::Box);
  text->Flags = BoxFlag::Text;
  text->Right = area->Width();
  text->InsetLeft = area->InsetLeft;
  text->InsetRight = area->InsetRight;
  area->Children.push_back(text);
  return {page, area, text};
}

TEST_F(TPaginationTest, GrowingStopsAtTheHeightLimitUnlessForced) {
  TDoc& doc = Build("x\n");
  const struct {
    int32_t extra;
    bool force;
    bool result;
    int32_t granted;
  } cases[] = {{30, false, true, 30}, {60, false, false, 0}, {60, true, true, 50}};
  // With 50 of 100 used, 30 more fit and are granted in full. 60 do not fit: unforced the call
  // fails and grants 0, forced it succeeds with the remaining 50.
  for (const auto& c : cases) {
    TBoxChain chain = MakeChain(doc);
    chain.Text->Bottom = 50;
    chain.Text->HeightLimit = 100;
    // Starts at -1, so the 0 expected for the refused case must have been written by GrowBy.
    int32_t granted = -1;
    EXPECT_EQ(TBox::GrowBy(chain.Area, *chain.Text, c.extra, c.force, granted), c.result) << c.extra << c.force;
    EXPECT_EQ(granted, c.granted) << c.extra << c.force;
    EXPECT_EQ(chain.Text->Bottom, 50 + c.granted);
    FreeBox(chain.Page);
  }
  // Force shortens a request but does not lift the limit: with Bottom already at HeightLimit there
  // is nothing to grant, and the call fails.
  TBoxChain full = MakeChain(doc);
  full.Text->Bottom = 100;
  full.Text->HeightLimit = 100;
  int32_t granted = 0;
  EXPECT_FALSE(TBox::GrowBy(full.Area, *full.Text, 10, true, granted)) << "forced with no room left";
  FreeBox(full.Page);
}

TEST_F(TPaginationTest, PageNeverGrowsPastItsBottomMargin) {
  TDoc& doc = Build("x\n");
  TBoxChain chain = MakeChain(doc);
  int32_t granted = 0;
  // The room is 15840 - 2 * 1440 = 12960, taken in one step. The next twip is refused although the
  // test sets no limit on the text box, so the page's margin is what stops it.
  EXPECT_TRUE(TBox::GrowBy(chain.Area, *chain.Text, 12960, false, granted));
  EXPECT_FALSE(TBox::GrowBy(chain.Area, *chain.Text, 1, false, granted));
  EXPECT_EQ(chain.Text->Height(), 12960);
  // The text box's growth is carried up to the section: 1440 + 12960 = 14400, exactly the bottom
  // margin.
  EXPECT_EQ(chain.Page->Children.front()->Bottom, 15840 - 1440);
  FreeBox(chain.Page);
}

TEST_F(TPaginationTest, ExactRowHeightHoldsTheCell) {
  TDoc& doc = Build("x\n");
  TBoxChain chain = MakeChain(doc);
  TTableRow row;
  // A negative height is an exact one, its amount being the height, so -500 holds the row at 500
  // twips.
  row.Format.Height = -500;
  row.Format.CellCount = 1;
  TBox* table = CreateBox(chain.Area, BoxKind::Table);
  table->Flags = BoxFlag::Table;
  chain.Area->Children.push_back(table);
  auto* cell = static_cast<TCellBox*>(CreateBox(table, BoxKind::Cell));
  cell->Flags = BoxFlag::Area | BoxFlag::Cell;
  // The cell only points at the local row and its record, so row has to outlive the cell; the page
  // is freed before the function returns.
  cell->Row = &row;
  cell->CellRecord = &row.Format.Cells[0];
  table->Children.push_back(cell);
  TBox* text = CreateBox(cell, BoxKind::Box);
  text->Flags = BoxFlag::Text;
  cell->Children.push_back(text);
  int32_t granted = 0;
  // The cell is 500 high from the first growth on. Text of 240 and then 480 fits in it; a third
  // step would need 720, so it is refused and the height stays.
  EXPECT_TRUE(TBox::GrowBy(cell, *text, 240, false, granted));
  EXPECT_EQ(cell->Height(), 500);
  EXPECT_TRUE(TBox::GrowBy(cell, *text, 240, false, granted));
  EXPECT_FALSE(TBox::GrowBy(cell, *text, 240, false, granted)) << "the row is exactly 500 twips";
  EXPECT_EQ(cell->Height(), 500);
  FreeBox(chain.Page);
}

TEST_F(TPaginationTest, RestoringASnapshotGivesBackTheSameTree) {
  TDoc& doc = Build(Lines(3) + Lines(3) + Lines(2));
  SetPages(doc, 20);
  TBoxChain chain = MakeChain(doc);
  doc.Pages().emplace_back(chain.Page);
  TDocRange range;
  MakeDocRange(0, 0, 0, doc.Par(0).Length(), range);
  LayoutBox(*chain.Area, range);
  chain.Page->FootnoteNumber = 4;
  chain.Page->FootnoteRanges->SetRange(7, 0, 7, 3);
  const std::string before = DescribeTree(*chain.Page);
  chain.Page->PushSnapshot();

  MakeDocRange(1, 0, 2, doc.Par(2).Length(), range);
  LayoutBox(*chain.Area, range);
  chain.Area->GetNoteArea(Story::Footnotes);
  chain.Page->FootnoteNumber = 9;
  chain.Page->FootnoteRanges->SetRange(8, 0, 8, 1);
  // These asserts guard the test itself: had the second layout changed nothing, or not put
  // paragraph 2 into the text box, the checks after restoring would pass without proving anything.
  ASSERT_NE(DescribeTree(*chain.Page), before);
  ASSERT_TRUE(doc.Par(2).Lines().front()->Box);
  ASSERT_EQ(doc.Par(2).Lines().front()->Box, chain.Text);

  chain.Page->RestoreSnapshot();
  EXPECT_EQ(DescribeTree(*chain.Page), before);
  EXPECT_EQ(chain.Page->FootnoteNumber, 4);
  EXPECT_EQ(chain.Page->FootnoteRanges->GetRange(0).Start.Par, 7);
  EXPECT_EQ(doc.Par(2).Lines().front()->Box, nullptr) << "lines taken back lose their box" << (void*)chain.Text << " " << (void*)chain.Area << " " << doc.Par(2).Lines().front()->Box->Flags << " " << doc.Par(2).Lines().front()->Box->Lines.size() << " " << (void*)doc.Par(2).Lines().front()->Box->Parent;
  EXPECT_EQ(chain.Page->Snapshots.size(), 1u) << "the snapshot stays until dropped";
  chain.Page->DropSnapshot();
  EXPECT_TRUE(chain.Page->Snapshots.empty());
}

TEST_F(TPaginationTest, FreedBoxesAreReusedReset) {
  TDoc& doc = Build("x\n");
  TBoxChain chain = MakeChain(doc);
  chain.Text->UsedHeight = 77;
  TBox* text = chain.Text;
  // Detached first, so that the area keeps no pointer to a box that is about to be freed.
  chain.Area->Children.pop_back();
  FreeBox(text);
  // The same address comes back, so a field that was not reset would still show the old box's
  // value; UsedHeight was set to 77 to make that visible.
  TBox* again = CreateBox(chain.Area, BoxKind::Box);
  EXPECT_EQ(again, text);
  EXPECT_EQ(again->UsedHeight, 0);
  EXPECT_EQ(again->HeightLimit, FreeHeight);
  EXPECT_EQ(again->Story, AnyStory);
  // This box has the area as its parent but was not added to the area's Children, so it is freed
  // on its own.
  FreeBox(again);
  FreeBox(chain.Page);
}

TEST_F(TPaginationTest, EndOfRowBoxHasNoCellEdges) {
  TDoc& doc = Build("x\n");
  TBoxChain chain = MakeChain(doc);
  TTableRow row;
  row.Format.LeftEdge = 100;
  row.Format.CellCount = 2;
  row.Format.Cells[0].RightEdge = 1000;
  row.Format.Cells[1].RightEdge = 2500;
  auto* cell = static_cast<TCellBox*>(CreateBox(chain.Area, BoxKind::Cell));
  cell->Row = &row;
  const struct {
    int32_t index, left, right;
  } cases[] = {{0, 100, 1000}, {1, 1000, 2500}, {-1, NoCellEdge, NoCellEdge}};
  // A cell's left edge is the right edge of the cell before it, or the row's LeftEdge for the
  // first: cell 1 runs from 1000 to 2500. Index -1 marks the box at the row's end.
  for (const auto& c : cases) {
    cell->CellIndex = c.index;
    int32_t left = 0;
    int32_t right = 0;
    cell->GetCellEdges(left, right);
    EXPECT_EQ(left, c.left) << c.index;
    EXPECT_EQ(right, c.right) << c.index;
  }
  FreeBox(cell);
  FreeBox(chain.Page);
}

TEST_F(TPaginationTest, PointBetweenTwoTextBoxesFindsTheNearer) {
  TDoc& doc = Build("x\ny\n");
  TBoxChain chain = MakeChain(doc);
  Break(0, 1440);
  Break(1, 1440);
  TBox* upper = chain.Text;
  upper->PixelLeft = 0, upper->PixelTop = 0, upper->PixelRight = 100, upper->PixelBottom = 20;
  upper->Lines.push_back(doc.Par(0).Lines().front());
  TBox* lower = CreateBox(chain.Area, BoxKind::Box);
  lower->Flags = BoxFlag::Text;
  lower->PixelLeft = 0, lower->PixelTop = 40, lower->PixelRight = 100, lower->PixelBottom = 60;
  lower->Lines.push_back(doc.Par(1).Lines().front());
  chain.Area->Children.push_back(lower);
  chain.Area->PixelRight = 100, chain.Area->PixelBottom = 60;
  TBox* root = chain.Page->Children.front();
  // The gap runs from 20 to 40. At y 25 the upper box is 5 pixels away and the lower one 15; at y
  // 36 it is 16 against 4.
  EXPECT_EQ(TBox::FindBoxAtPoint(*root, 50, 25, 0, false, false), upper);
  EXPECT_EQ(TBox::FindBoxAtPoint(*root, 50, 36, 0, false, false), lower);
  EXPECT_EQ(TBox::FindBoxAtPoint(*root, 50, 45, 0, false, false), lower);
  upper->Lines.clear();
  lower->Lines.clear();
  FreeBox(chain.Page);
}

// A child box of the given flags, story and rectangle, appended to the parent.
TBox* AddBox(TBox& parent, uint8_t kind, uint16_t flags, uint8_t story, TRect rect) {
  TBox* box = CreateBox(&parent, kind);
  box->Flags = flags;
  box->Story = story;
  // Sets only the layout rectangle; the pixel rectangle that the hit tests rely on has to be set
  // separately.
  box->Left = rect.Left, box->Top = rect.Top, box->Right = rect.Right, box->Bottom = rect.Bottom;
  parent.Children.push_back(box);
  return box;
}

// A header area, main text and a footnote on one page, and a footer area; each text box holds
// the first line of its paragraph: 0 and 1 main text, 2 the note, 3 the header, 4 the footer.
TEST_F(TPaginationTest, LineQueriesKeepToTheirStories) {
  TDoc& doc = Build("a\nb\nc\nd\ne\n");
  for (int32_t p = 0; p < 5; ++p) Break(p, 1440);
  TPage* page = CreatePage(doc);
  const auto addText = [&](TBox& area, std::initializer_list<int32_t> pars) {
    TBox* text = AddBox(area, BoxKind::Box, BoxFlag::Text, area.Story, {});
    for (const int32_t p : pars) {
      TLine* line = doc.Par(p).Lines().front();
      // Links line and box both ways. The hit tests fill only the box's slots, and clear them
      // again before the page is freed.
      line->Box = text;
      text->Lines.push_back(line);
    }
    return text;
  };
  TBox* header = AddBox(*page, BoxKind::Box, BoxFlag::Area, Story::HeadersFooters, {});
  addText(*header, {3});
  TBox* section = AddBox(*page, BoxKind::Box, BoxFlag::Section, AnyStory, {});
  TBox* column = AddBox(*section, BoxKind::Box, BoxFlag::Column, AnyStory, {});
  addText(*column->GetNoteArea(Story::Main), {0, 1});
  addText(*column->GetNoteArea(Story::Footnotes), {2});
  TBox* footer = AddBox(*page, BoxKind::Box, BoxFlag::Area, Story::HeadersFooters, {});
  addText(*footer, {4});
  page->HeaderArea = header;
  page->FooterArea = footer;

  const auto parOf = [&doc](const TLine* line) {
    for (int32_t p = 0; p < doc.ParCount(); ++p)
      if (line && line->Par == &doc.Par(p)) return p;
    // A null line also ends up here, which is how the endnotes case, with no such line on the
    // page, comes to expect -1.
    return -1;
  };
  const struct {
    TStorySet stories;
    int32_t first, last;
  } cases[] = {{StorySet::Main, 0, 1},
               {StorySet::Footnotes, 2, 2},
               {StorySet::TextAndNotes, 0, 2},
               {StorySet::HeadersFooters, 3, 4},
               {StorySet::Endnotes, -1, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(parOf(page->FindFirstLine(c.stories)), c.first) << int(c.stories);
    EXPECT_EQ(parOf(page->FindLastLine(c.stories)), c.last) << int(c.stories);
  }
  // The status bar's line number counts the lines above on the same side of the header and
  // footer divide.
  const struct {
    int32_t par, number;
  } numbers[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {4, 1}};
  // The note has number 2 because both main text lines count as above it and the header's line
  // does not. The footer has number 1, as only the header line precedes it on its side.
  for (const auto& n : numbers) EXPECT_EQ(page->GetLineNumber(*doc.Par(n.par).Lines().front()), n.number) << n.par;
  FreeBox(page);
}

// A table part of two rows at the top of a column's main area: only the first box of a
// first-row cell starts the column.
TEST_F(TPaginationTest, IsAtTopInACellOnlyInTheFirstRowOfItsPart) {
  TDoc& doc = Build("x\n");
  Break(0, 1440);
  TBoxChain chain = MakeChain(doc);
  // The chain's own text box would otherwise be the area's first child and stand above the table.
  // The list is cleared at once because it still holds the freed pointer.
  FreeBox(chain.Text);
  chain.Area->Children.clear();
  TBox* table = AddBox(*chain.Area, BoxKind::Table, BoxFlag::Table, Story::Main, {0, 0, 1440, 600});
  const uint16_t firstRow = BoxFlag::Area | BoxFlag::Cell | BoxFlag::FirstRow;
  TBox* upper = AddBox(*table, BoxKind::Cell, firstRow, Story::Main, {0, 0, 1440, 300});
  TBox* lower = AddBox(*table, BoxKind::Cell, BoxFlag::Area | BoxFlag::Cell, Story::Main, {0, 300, 1440, 600});
  TBox* upperText = AddBox(*upper, BoxKind::Box, BoxFlag::Text, Story::Main, {});
  TBox* upperSecond = AddBox(*upper, BoxKind::Box, BoxFlag::Text, Story::Main, {});
  TBox* lowerText = AddBox(*lower, BoxKind::Box, BoxFlag::Text, Story::Main, {});
  EXPECT_TRUE(upperText->IsAtTop());
  EXPECT_FALSE(upperSecond->IsAtTop()) << "not the cell's first box";
  EXPECT_FALSE(lowerText->IsAtTop()) << "a cell of the part lies above";

  TLine* line = doc.Par(0).Lines().front();
  // A box counts as at the top only while nothing has been placed in it, so one line is enough to
  // end that. The slot is emptied again so that the later checks fail for their own reason.
  upperText->Lines.push_back(line);
  EXPECT_FALSE(upperText->IsAtTop()) << "holds a line";
  upperText->Lines.clear();

  // Text above the table in the area, or a section above on the page, ends the top.
  TBox* above = CreateBox(chain.Area, BoxKind::Box);
  above->Flags = BoxFlag::Text;
  chain.Area->Children.insert(chain.Area->Children.begin(), above);
  EXPECT_FALSE(upperText->IsAtTop());
  chain.Area->Children.erase(chain.Area->Children.begin());
  FreeBox(above);
  TBox* earlier = CreateBox(chain.Page, BoxKind::Box);
  earlier->Flags = BoxFlag::Section;
  chain.Page->Children.insert(chain.Page->Children.begin(), earlier);
  EXPECT_FALSE(upperText->IsAtTop());
  FreeBox(chain.Page);
}

TEST_F(TPaginationTest, CellContentFollowsTheVerticalAlignment) {
  TDoc& doc = Build("x\n");
  TBoxChain chain = MakeChain(doc);
  TCellRecord record;
  auto* cell = static_cast<TCellBox*>(
      AddBox(*chain.Area, BoxKind::Cell, BoxFlag::Area | BoxFlag::Cell, Story::Main, {0, 0, 1440, 1000}));
  cell->CellRecord = &record;
  cell->InsetTop = 50;
  cell->InsetBottom = 30;
  TBox* a = AddBox(*cell, BoxKind::Box, BoxFlag::Text, Story::Main, {0, 0, 1440, 200});
  TBox* b = AddBox(*cell, BoxKind::Box, BoxFlag::Table, Story::Main, {0, 0, 1440, 100});
  // Free height 1000 - 50 - 30 - 300 = 620.
  const struct {
    uint8_t align;
    int32_t topA, topB;
  } cases[] = {{0, 50, 250}, {1, 360, 560}, {2, 670, 870}};
  // Top alignment starts at the inset, 50, centring adds half the free height, 50 + 310 = 360, and
  // bottom alignment all of it, 50 + 620 = 670; b follows 200 below a. The same boxes are aligned
  // three times, so the result must not build on where the previous call left them.
  for (const auto& c : cases) {
    record.VAlign = c.align;
    cell->AlignContent();
    EXPECT_EQ(a->Top, c.topA) << int(c.align);
    EXPECT_EQ(a->Height(), 200) << int(c.align);
    EXPECT_EQ(b->Top, c.topB) << int(c.align);
    EXPECT_EQ(b->Height(), 100) << int(c.align);
  }
  FreeBox(chain.Page);
}

// Two cells side by side; the left cell's text reaches almost to the bottom, the right one's
// holds one line. A point low in the right cell is nearer the left text box, but the right
// cell holds it, so its text box answers.
TEST_F(TPaginationTest, HitTestInACellAnswersThatCellsText) {
  TDoc& doc = Build("x\ny\n");
  Break(0, 1440);
  Break(1, 1440);
  TBoxChain chain = MakeChain(doc);
  TBox* area = chain.Area;
  const auto pixels = [](TBox& box, TRect r) {
    box.PixelLeft = r.Left, box.PixelTop = r.Top, box.PixelRight = r.Right, box.PixelBottom = r.Bottom;
  };
  pixels(*area, {0, 0, 200, 100});
  // The chain's text box is still the area's first child. With an empty pixel rectangle and no
  // lines, it is not expected as an answer anywhere below.
  pixels(*chain.Text, {0, 0, 0, 0});
  TBox* table = AddBox(*area, BoxKind::Table, BoxFlag::Table, Story::Main, {});
  pixels(*table, {0, 0, 200, 100});
  TBox* left = AddBox(*table, BoxKind::Cell, BoxFlag::Area | BoxFlag::Cell, Story::Main, {});
  pixels(*left, {0, 0, 100, 100});
  TBox* right = AddBox(*table, BoxKind::Cell, BoxFlag::Area | BoxFlag::Cell, Story::Main, {});
  pixels(*right, {100, 0, 200, 100});
  TBox* leftText = AddBox(*left, BoxKind::Box, BoxFlag::Text, Story::Main, {});
  pixels(*leftText, {0, 0, 100, 90});
  leftText->Lines.push_back(doc.Par(0).Lines().front());
  TBox* rightText = AddBox(*right, BoxKind::Box, BoxFlag::Text, Story::Main, {});
  pixels(*rightText, {0, 0, 100, 20});
  rightText->Lines.push_back(doc.Par(1).Lines().front());
  const struct {
    int32_t x, y;
    const TBox* answer;
  } cases[] = {{50, 10, leftText}, {150, 10, rightText}, {105, 90, rightText}, {95, 95, leftText}};
  // At (105,90) the left text is 5 pixels away and the right one ends 70 pixels higher, yet the
  // cell around the point decides. (95,95) lies below the left text but still inside its cell.
  for (const auto& c : cases)
    EXPECT_EQ(TBox::FindBoxAtPoint(*area, c.x, c.y, 0, false, false), c.answer) << c.x << "," << c.y;
  // Filtered to the notes, the main text is no answer.
  EXPECT_EQ(TBox::FindBoxAtPoint(*area, 150, 10, StorySet::Footnotes, true, false), nullptr);
  leftText->Lines.clear();
  rightText->Lines.clear();
  FreeBox(chain.Page);
}

}  // namespace
}  // namespace tessarin::test
