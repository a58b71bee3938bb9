/*
 * Tests the heading list behind the document map, from building it out of paragraph outline levels
 * to showing, selecting, shifting and copying its items. Most tests need no document: they make
 * items from levels and set the Collapsed and Selected marks by hand. Levels count from 0, an
 * item's subtree is the run of deeper items after it, and the shown limit is the deepest level
 * still visible.
 */
#include "ui/controlboard/DocMapItems.h"

#include <gtest/gtest.h>

#include "document/editing/EditTestHelpers.h"
#include "document/model/TCompoundFragment.h"

namespace tessarin::test {
namespace {

// Items from levels alone; paragraphs 0, 2, 4, … (a body paragraph after each heading).
TDocMapItems ItemsOf(const std::vector<int32_t>& levels) {
  TDocMapItems items;
  for (size_t i = 0; i < levels.size(); ++i) {
    TDocMapItem item;
    item.Level = levels[i];
    item.Paragraph = int32_t(2 * i);
    // The index becomes a single digit, so the texts stay readable for up to ten items.
    item.Text = u"h" + std::u16string(1, char16_t(u'0' + i));
    items.Items.push_back(item);
  }
  return items;
}

TEST(DocMapItemsTest, IndexOfParagraphFindsTheLastShownHeadingBefore) {
  const TDocMapItems items = ItemsOf({1, 0, 3, 0});  // paragraphs 0, 2, 4, 6
  const struct {
    int32_t par, shown, index;
  } cases[] = {{0, 8, 0}, {1, 8, 0}, {5, 8, 2}, {5, 1, 1}, {9, 8, 3}, {0, 0, -1}, {3, 0, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(items.IndexOfParagraph(c.par, c.shown), c.index) << "par " << c.par << " L " << c.shown;
  EXPECT_EQ(TDocMapItems().IndexOfParagraph(3, 8), -1);
}

TEST(DocMapItemsTest, CollapsedHeadingsHideTheirSubtree) {
  TDocMapItems items = ItemsOf({0, 1, 2, 1, 0, 1});
  items.Items[1].Collapsed = true;
  // Collapsing item 1 hides item 2, the one deeper item after it. Item 3 has the same level and
  // ends the subtree.
  EXPECT_EQ(VisibleRows(items, 8), (std::vector<int32_t>{0, 1, 3, 4, 5}));
  EXPECT_EQ(VisibleRows(items, 0), (std::vector<int32_t>{0, 4}));
  items.Items[0].Collapsed = true;
  EXPECT_EQ(VisibleRows(items, 8), (std::vector<int32_t>{0, 4, 5}));
  EXPECT_EQ(VisibleFocus(items, 2), 0) << "the outermost collapsed ancestor stands for the item";
  EXPECT_EQ(VisibleFocus(items, 5), 5);
  // An index past the end is brought back to the last item.
  EXPECT_EQ(VisibleFocus(items, 99), 5);
}

TEST(DocMapItemsTest, SelectedCollapsedHeadingsTakeTheirHiddenSubtree) {
  TDocMapItems items = ItemsOf({0, 1, 2, 1, 0});
  items.Items[1].Selected = true;
  items.Items[1].Collapsed = true;
  items.Items[4].Selected = true;
  // Item 2 is not selected itself but comes along because it is hidden under item 1. Once item 1
  // is expanded, it is left out.
  EXPECT_EQ(SelectedItems(items), (std::vector<int32_t>{1, 2, 4}));
  items.Items[1].Collapsed = false;
  EXPECT_EQ(SelectedItems(items), (std::vector<int32_t>{1, 4}));
}

TEST(DocMapItemsTest, ShiftsStayWithinTheShownLevels) {
  const struct {
    const char* name;
    std::vector<int32_t> levels;
    int32_t delta, shown;
    bool can;
  } cases[] = {
      {"promote from level 2", {1, 2}, -1, 8, true},  {"promote level 1", {0, 1}, -1, 8, false},
      {"demote within L", {0, 1}, 1, 2, true},        {"demote past L", {0, 2}, 1, 2, false},
      {"L = 0 refuses promote", {0}, -1, 0, false},   {"L = 0 refuses demote", {0}, 1, 0, false},
  };
  for (const auto& c : cases) {
    TDocMapItems items = ItemsOf(c.levels);
    for (TDocMapItem& item : items.Items) item.Selected = true;
    // One item that cannot move refuses the whole shift: with levels 0 and 2, a limit of 2 and a
    // step of 1, the second would reach 3.
    EXPECT_EQ(CanShiftLevels(items, c.delta, c.shown), c.can) << c.name;
    if (c.can) {
      // A permitted check also stores the target level in each item, so the call changes the items
      // it is given.
      EXPECT_EQ(items.Items.back().NewLevel, c.levels.back() + c.delta) << c.name;
    }
  }
  TDocMapItems none = ItemsOf({1});
  EXPECT_FALSE(CanShiftLevels(none, -1, 8)) << "nothing selected";
}

TEST(DocMapItemsTest, ClipboardTextIndentsTheVisibleRows) {
  TDocMapItems items = ItemsOf({0, 1, 2, 0});
  items.Items[1].Collapsed = true;
  // One tab per level, and the line break stands between rows, with none after the last.
  EXPECT_EQ(MapClipboardText(items, 8), u"h0\r\n\th1\r\nh3");
  EXPECT_EQ(MapClipboardText(items, 0), u"h0\r\nh3");
  EXPECT_EQ(MapClipboardText(TDocMapItems(), 8), u"<No heading in document>");
}

class DocMapBuildTest : public TEditFixture {};

TEST_F(DocMapBuildTest, RebuildKeepsMarksOfTheSameHeadings) {
  auto doc = Doc("One\nbody\nTwo\nThree\n");
  for (const int32_t par : {0, 2, 3}) doc->Par(par).Format()[ParValue::OutlineLevel] = par == 3 ? 1 : 0;
  // Level 9 marks body text, so paragraph 1 gives no item and the count is 3.
  doc->Par(1).Format()[ParValue::OutlineLevel] = 9;
  bool changed = false;
  auto items = BuildDocMapItems(*doc, nullptr, &changed);
  EXPECT_TRUE(changed);
  ASSERT_EQ(items->Count(), 3);
  items->Items[1].Collapsed = true;
  items->TopRow = 1;
  // Kept for comparison alone, since the list itself is moved into the next call.
  TDocMapItems* before = items.get();
  items = BuildDocMapItems(*doc, std::move(items), &changed);
  EXPECT_FALSE(changed);
  EXPECT_EQ(items.get(), before) << "an unchanged outline keeps its list";
  doc->Par(3).Format()[ParValue::OutlineLevel] = 2;
  // The changed level makes a difference in the outline, yet the collapse mark and the top row are
  // carried over from the old list.
  items = BuildDocMapItems(*doc, std::move(items), &changed);
  EXPECT_TRUE(changed);
  EXPECT_TRUE(items->Items[1].Collapsed) << "the same paragraph and text keep the mark";
  EXPECT_EQ(items->TopRow, 1);
  EXPECT_EQ(items->Items[2].Level, 2);
}

TEST_F(DocMapBuildTest, FragmentOfHeadingsWithBodyCoversWholeParagraphs) {
  auto doc = Doc("One\nbody\nTwo\nmore\nlast\n");
  for (int32_t par = 0; par < 5; ++par) doc->Par(par).Format()[ParValue::OutlineLevel] = (par == 0 || par == 2) ? 0 : 9;
  auto items = BuildDocMapItems(*doc, nullptr);
  items->Items[0].Selected = true;
  TFragmentPtr fragment = NewCompoundFragment();
  SelectedFragment(*doc, *items, false, 8, *fragment);
  ASSERT_EQ(fragment->Count(), 1);
  // Without the body, the range ends at the start of the paragraph after the heading.
  EXPECT_EQ(fragment->GetRange(0).Finish.Par, 1);
  SelectedFragment(*doc, *items, true, 8, *fragment);
  // The same fragment is filled again and still holds one range, so each call replaces the earlier
  // content.
  ASSERT_EQ(fragment->Count(), 1);
  EXPECT_EQ(fragment->GetRange(0).Finish.Par, 2) << "the body runs to the next heading";
  items->Items[0].Selected = false;
  items->Items[1].Selected = true;
  SelectedFragment(*doc, *items, true, 8, *fragment);
  EXPECT_EQ(fragment->GetRange(0).Finish.Par, 4) << "the main text's last paragraph keeps its end";
}

}  // namespace
}  // namespace tessarin::test
