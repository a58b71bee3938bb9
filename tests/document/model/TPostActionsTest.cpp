/*
 * Checks how the requests collected for after an edit are cleared, and how compound fragments
 * return to their pool. Both owners, the post actions and the revealed formatting, give up their
 * fragments on destruction, and the tests recognise them by address.
 */
#include "document/model/TPostActions.h"

#include <gtest/gtest.h>

#include "document/model/TRevealedFormatting.h"

namespace tessarin {

TEST(TPostActionsTest, ResetAsksForNothingButAFullRepaint) {
  TPostActions actions;
  // Each member gets a value other than its reset state first.
  actions.ReLayoutStart = 3;
  actions.RepaintRange = {{1, 2}, {1, 5}};
  actions.Selection->SetRange(0, 1, 0, 4);
  actions.Selection->SetColumnFlag(true);
  actions.ScrollX = 100;
  actions.Reset();
  EXPECT_EQ(actions.ReLayoutStart, UndefValue);
  EXPECT_TRUE(IsEmptyRange(actions.RepaintRange));
  EXPECT_TRUE(SameRange(actions.RepaintRange, NullRange));
  EXPECT_TRUE(actions.Selection->IsSingleEmpty());
  EXPECT_FALSE(actions.Selection->ColumnFlag());
  EXPECT_EQ(actions.ScrollX, UndefValue);
}

TEST(TPostActionsTest, OwnedFragmentsGoBackToThePool) {
  TCompoundFragment* selection = nullptr;
  {
    TPostActions actions;
    selection = actions.Selection.get();
  }
  TFragmentPtr next = NewCompoundFragment();
  EXPECT_EQ(next.get(), selection);

  TCompoundFragment* first = nullptr;
  {
    TRevealedFormatting revealed;
    first = &revealed.Add(2, 1);
    first->SetRange(0, 0, 0, 5);
    revealed.Add(3, 0);
    EXPECT_EQ(revealed.Count(), 2);
    EXPECT_EQ(revealed.Attribute(1), 3);
    EXPECT_EQ(revealed.Value(0), 1);
    EXPECT_EQ(&revealed.Fragment(0), first);
  }
  TFragmentPtr a = NewCompoundFragment();
  TFragmentPtr b = NewCompoundFragment();
  // The order in which the two fragments return is left open, so either of the two new ones may be
  // the old first.
  EXPECT_TRUE(a.get() == first || b.get() == first);
  EXPECT_TRUE(b->IsSingleEmpty());
}

}  // namespace tessarin
