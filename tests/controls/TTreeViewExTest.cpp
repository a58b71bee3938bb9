/*
 * Checks a tree control that is drawn as marked-up text in a hyper box. Nodes are turned into text
 * by BuildTreeText, each with a caption link and, if it has children, a fold link, and
 * ApplyTreeClick turns the id of a clicked link back into a fold or a selection. The first three
 * tests work on nodes without a widget; the last one scrolls a whole view, whose top row lives in
 * a variable of the caller.
 */
#include "controls/TTreeViewEx.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWheelEvent>

#include "controls/HyperBoxLayout.h"
#include "controls/THyperBox.h"
#include "controls/TScrollBarEx.h"

namespace tessarin {

namespace {

// 1 Styles { 2 Normal { 4 Body }, 3 Heading }, 5 Lists
void Fill(TTreeNodeEx& root) {
  // Add returns the new child, so deeper levels are built through the returned reference.
  TTreeNodeEx& styles = root.Add(1, "Styles");
  TTreeNodeEx& normal = styles.Add(2, "Normal");
  normal.Add(4, "Body");
  styles.Add(3, "Heading");
  root.Add(5, "Lists");
}

}  // namespace

TEST(TTreeViewExTest, FoldedNodesHideTheirChildrenFromTheRows) {
  TTreeNodeEx root;
  Fill(root);
  const struct {
    int32_t id, row;
  } open[] = {{1, 0}, {2, 1}, {4, 2}, {3, 3}, {5, 4}, {99, -1}};
  for (const auto& c : open) EXPECT_EQ(FindVisibleRow(root, c.id), c.row) << c.id;
  // Folding Normal hides Body, which then has row -1 just like an unknown id, and moves Heading up
  // from row 3 to 2. ExpandParents on Body unfolds Normal and brings Body back to row 2.
  root.FindNode(2)->Folded = true;
  EXPECT_EQ(FindVisibleRow(root, 4), -1);
  EXPECT_EQ(FindVisibleRow(root, 3), 2);
  root.FindNode(4)->ExpandParents();
  EXPECT_EQ(FindVisibleRow(root, 4), 2);
}

TEST(TTreeViewExTest, TheTextHasFoldLinksCaptionLinksAndTheSelectionColours) {
  TTreeNodeEx root;
  Fill(root);
  root.FindNode(2)->Folded = true;
  // The layout alone can collect the links from the text, so no widget is needed here.
  THyperBoxLayout box;
  box.Data = BuildTreeText(root, 3, TTreeColors{});
  box.CollectLinks();
  std::vector<int32_t> ids;
  for (const THyperBoxHLink& link : box.Links()) ids.push_back(link.Id);
  // Styles and Normal have fold links (-Id - 1); Body is hidden under the folded Normal.
  EXPECT_EQ(ids, (std::vector<int32_t>{-2, 1, -3, 2, 3, 5}));
  EXPECT_NE(box.Data.find(MakeHyperBoxLink(-3, "\x07")), std::string::npos) << "folded: the plus";
  EXPECT_NE(box.Data.find(MakeHyperBoxLink(-2, "\x06")), std::string::npos) << "expanded: the minus";
  EXPECT_NE(box.Data.find("\x0c\x0e" "224\x0e" + MakeHyperBoxLink(1, "Styles")), std::string::npos)
      << "the selected node's ancestor in bold and its colour";
  // Colours are written into the text as decimal numbers between marks, so 0xFF902A appears as
  // 16748586.
  EXPECT_NE(box.Data.find("\x10" + std::to_string(0xFF902A) + "\x10"), std::string::npos);
}

TEST(TTreeViewExTest, FoldingAwayTheSelectionSelectsTheFoldedNode) {
  TTreeNodeEx root;
  Fill(root);
  int32_t selected = 4;
  // -1 - 1 is the fold link of node 1 by the rule -Id - 1. The extra 1 keeps the fold link of a
  // node with id 0 (-1) apart from its caption link (0). The same id folds and unfolds in turn.
  EXPECT_EQ(ApplyTreeClick(root, selected, -1 - 1, false), TTreeClick::FoldChanged);
  EXPECT_TRUE(root.FindNode(1)->Folded);
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(ApplyTreeClick(root, selected, -1 - 1, false), TTreeClick::FoldChanged);
  EXPECT_EQ(selected, 1) << "unfolding keeps the selection";
  EXPECT_EQ(ApplyTreeClick(root, selected, 5, false), TTreeClick::Selected);
  EXPECT_EQ(selected, 5);
  EXPECT_EQ(ApplyTreeClick(root, selected, 5, true), TTreeClick::DoubleClicked);
  // A single click on the node already selected changes nothing, while a double click on it is
  // still reported.
  EXPECT_EQ(ApplyTreeClick(root, selected, 5, false), TTreeClick::None);
}

TEST(TTreeViewExTest, ATallTreeScrollsWithinItsHeight) {
  TTreeViewEx tree;
  tree.resize(200, 50);
  int32_t top = 0;
  tree.TopLineVar = &top;
  // In this flat tree the ids equal the row numbers, so top rows and node ids can be compared
  // directly.
  for (int32_t i = 0; i < 30; ++i) tree.Root().Add(i, "Node " + std::to_string(i));
  tree.MaxHeight = 100;
  tree.show();
  tree.Rebuild();
  const int32_t visible = tree.Box()->Layout().VisibleRows;
  EXPECT_LT(visible, 30);
  EXPECT_TRUE(tree.VertScrollBar()->isVisible());
  EXPECT_LE(tree.height(), 100);
  tree.ScrollToNode(20);
  // Scrolling goes only as far as needed: a node below the view becomes the last visible row, so
  // with 6 rows visible node 20 would give top row 15. A node above the view becomes the top row.
  EXPECT_EQ(top, 20 - visible + 1);
  tree.ScrollToNode(2);
  EXPECT_EQ(top, 2);
  tree.VertScrollBar()->SetPosition(5);
  EXPECT_EQ(top, 5);
  QWheelEvent wheel(QPointF(10, 10), tree.Box()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(tree.Box(), &wheel);
  EXPECT_EQ(top, 5 + QApplication::wheelScrollLines()) << "the wheel over the box moves the tree's bar";
}

}  // namespace tessarin
