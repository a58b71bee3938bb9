/*
 * Checks the list of document ranges that makes up a fragment: normalizing, subtracting, following
 * text edits, searching, list editing and reuse through a pool. Most tests are tables whose rows
 * are loaded into a fragment, run through one method and compared as text, so a failure shows the
 * ranges themselves. Two rules recur: a fragment reduced to nothing still holds one empty range,
 * and a method may be given the fragment itself or one of its own ranges as its argument.
 */
#include "document/model/TCompoundFragment.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace tessarin {

namespace {

TDocRange R(int32_t sp, int32_t so, int32_t fp, int32_t fo) { return {{sp, so}, {fp, fo}}; }

// Sets the count first and then overwrites each range through the reference GetRange returns, so
// nothing of the former content remains. The ranges go in as given, unsorted and possibly
// overlapping.
void Set(TCompoundFragment& f, std::initializer_list<TDocRange> ranges) {
  f.SetCount(int32_t(ranges.size()));
  int32_t i = 0;
  for (const TDocRange& r : ranges) f.GetRange(i++) = r;
}

std::string Text(const TDocRange& r) {
  return "(" + std::to_string(r.Start.Par) + "," + std::to_string(r.Start.Offset) + ")-(" +
         std::to_string(r.Finish.Par) + "," + std::to_string(r.Finish.Offset) + ")";
}

std::string Text(const TCompoundFragment& f) {
  std::string out;
  for (int32_t i = 0; i < f.Count(); ++i) out += (i ? " " : "") + Text(f.GetRange(i));
  return out;
}

}  // namespace

TEST(TCompoundFragmentTest, StartsAsOneAllZeroRange) {
  TCompoundFragment f;
  EXPECT_EQ(Text(f), "(0,0)-(0,0)");
  EXPECT_TRUE(f.IsSingleEmpty());
  EXPECT_FALSE(f.ColumnFlag());
  // The fragment's own Count, which counts ranges, hides that of the base class. The qualified
  // call counts bytes, and one range takes 32.
  EXPECT_EQ(f.TMemory::Count(), 32);
}

// Ranges that touch are merged as well as those that overlap: (0,0)-(0,5) and (0,5)-(0,9) become
// (0,0)-(0,9). Empty ranges go, unless all are empty; then the first one stays, so (0,3)-(0,3)
// survives and (0,7)-(0,7) does not.
TEST(TCompoundFragmentTest, NormalizeSortsMergesAndDropsEmptyRanges) {
  const struct { std::initializer_list<TDocRange> input; const char* expected; } cases[] = {
      {{R(0, 5, 0, 9), R(0, 0, 0, 5), R(1, 0, 1, 0)}, "(0,0)-(0,9)"},
      {{R(0, 3, 0, 3), R(0, 7, 0, 7)}, "(0,3)-(0,3)"},
      {{R(0, 0, 0, 9), R(0, 2, 0, 4)}, "(0,0)-(0,9)"},
      {{R(2, 0, 2, 3), R(0, 1, 0, 2)}, "(0,1)-(0,2) (2,0)-(2,3)"},
      {{R(0, 5, 1, 2), R(1, 1, 3, 0)}, "(0,5)-(3,0)"},
      {{R(0, 4, 0, 6), R(0, 1, 0, 2), R(0, 2, 0, 3), R(0, 8, 0, 8)}, "(0,1)-(0,3) (0,4)-(0,6)"},
      {{R(0, 2, 0, 2), R(0, 2, 0, 5)}, "(0,2)-(0,5)"},
      {{R(4, 4, 4, 4)}, "(4,4)-(4,4)"}};
  for (const auto& c : cases) {
    TCompoundFragment f;
    Set(f, c.input);
    f.Normalize();
    EXPECT_EQ(Text(f), c.expected);
  }
}

// A cut inside a range splits it in two, and an empty cut does not split at all. Cutting
// everything away leaves an empty range at the old finish, here (0,9)-(0,9), not at the start.
TEST(TCompoundFragmentTest, SubtractCutsHolesAndTrimsEnds) {
  const struct {
    std::initializer_list<TDocRange> from, cut;
    const char* expected;
  } cases[] = {
      {{R(0, 0, 0, 9)}, {R(0, 3, 0, 5)}, "(0,0)-(0,3) (0,5)-(0,9)"},
      {{R(0, 0, 0, 9)}, {R(0, 0, 0, 9)}, "(0,9)-(0,9)"},
      {{R(0, 0, 0, 9)}, {R(0, 0, 0, 4)}, "(0,4)-(0,9)"},
      {{R(0, 0, 0, 9)}, {R(0, 6, 1, 0)}, "(0,0)-(0,6)"},
      {{R(0, 0, 0, 5), R(0, 7, 0, 9)}, {R(0, 3, 0, 8)}, "(0,0)-(0,3) (0,8)-(0,9)"},
      {{R(0, 0, 0, 9)}, {R(0, 1, 0, 2), R(0, 5, 0, 6)}, "(0,0)-(0,1) (0,2)-(0,5) (0,6)-(0,9)"},
      {{R(0, 0, 0, 9)}, {R(1, 0, 1, 5)}, "(0,0)-(0,9)"},
      {{R(0, 0, 0, 9)}, {R(0, 4, 0, 4)}, "(0,0)-(0,9)"},
      {{R(0, 0, 3, 0)}, {R(1, 0, 2, 0)}, "(0,0)-(1,0) (2,0)-(3,0)"}};
  for (const auto& c : cases) {
    TCompoundFragment from, cut;
    Set(from, c.from);
    Set(cut, c.cut);
    from.Subtract(cut);
    EXPECT_EQ(Text(from), c.expected);
  }
  // Here the ranges to cut are the very ones being changed, so the method must not lose them while
  // it works.
  TCompoundFragment self;
  Set(self, {R(0, 0, 0, 9), R(1, 0, 1, 4)});
  self.Subtract(self);
  EXPECT_TRUE(self.IsSingleEmpty());
}

// An end at or before the position stays. An end at or behind the replaced stretch shifts by the
// difference in length: with 3 characters at offset 4 replaced by 1, offset 10 becomes 8 and 7
// becomes 5. Inside that stretch 6 becomes 4, and 5 becomes 4 too, because an end never falls
// before the position.
TEST(TCompoundFragmentTest, AdjustForReplaceMovesEndsInTheParagraphBehindThePosition) {
  const struct { TDocPos pos; int32_t oldLength, newLength; TDocPos end, expected; } cases[] = {
      {{2, 4}, 3, 1, {2, 10}, {2, 8}},
      {{2, 4}, 3, 1, {2, 6}, {2, 4}},   // inside the replaced stretch: into the new text
      {{2, 4}, 3, 1, {2, 5}, {2, 4}},
      {{2, 4}, 3, 1, {2, 7}, {2, 5}},   // right behind it: moves with the text
      {{2, 4}, 3, 1, {2, 4}, {2, 4}},   // at the position: stays
      {{2, 4}, 3, 1, {3, 10}, {3, 10}},
      {{2, 4}, 3, 1, {1, 10}, {1, 10}},
      {{0, 2}, 1, 4, {0, 3}, {0, 6}},
      {{0, 2}, 1, 4, {0, 5}, {0, 8}},
      {{0, 2}, 3, 0, {0, 4}, {0, 2}},
      {{0, 2}, 3, 0, {0, 9}, {0, 6}},
      {{0, 2}, 3, 5, {0, 4}, {0, 4}},
      {{0, 2}, 2, 2, {0, 3}, {0, 3}}};
  for (const auto& c : cases) {
    TCompoundFragment f;
    // The start at offset 0 lies at or before each tested position, so only the finish can move.
    f.SetRange(c.end.Par, 0, c.end.Par, c.end.Offset);
    f.AdjustForReplace(c.pos, c.oldLength, c.newLength);
    EXPECT_EQ(Text(f.GetRange(0)), Text(TDocRange{{c.end.Par, 0}, c.expected}))
        << "end " << c.end.Offset << " after replacing " << c.oldLength << " by " << c.newLength;
  }
  // Ends that meet after the change are merged.
  TCompoundFragment f;
  // Removing offsets 2 to 4 takes the first finish from 3 to 2 and the second start from 4 to 2,
  // so the two ranges touch.
  Set(f, {R(0, 0, 0, 3), R(0, 4, 0, 9)});
  f.AdjustForReplace({0, 2}, 2, 0);
  EXPECT_EQ(Text(f), "(0,0)-(0,7)");
}

// The deletion is applied first, and the insertion then works on the result. Replacing (0,2)-(0,5)
// by (0,2)-(0,4) first shrinks (0,3)-(0,4) to the caret (0,2), which then grows to (0,2)-(0,4).
TEST(TCompoundFragmentTest, AdjustForEditFollowsDeletionThenInsertion) {
  // A start at the insertion point stays while a finish there moves behind the new text, which is
  // why a caret grows. Across paragraphs the offset is rebased: after deleting (1,3)-(3,2),
  // position (3,5) becomes (1,6), as 5 - 2 + 3 = 6.
  const struct { TDocRange deleted, inserted, range; const char* expected; } cases[] = {
      // Typing at (3,2): a caret there grows over the text, a range ending before stays.
      {R(3, 2, 3, 2), R(3, 2, 3, 7), R(3, 2, 3, 2), "(3,2)-(3,7)"},
      {R(3, 2, 3, 2), R(3, 2, 3, 7), R(3, 0, 3, 1), "(3,0)-(3,1)"},
      {R(3, 2, 3, 2), R(3, 2, 3, 7), R(3, 0, 3, 2), "(3,0)-(3,7)"},
      {R(3, 2, 3, 2), R(3, 2, 3, 7), R(3, 2, 3, 4), "(3,2)-(3,9)"},
      {R(3, 2, 3, 2), R(3, 2, 3, 7), R(3, 4, 3, 6), "(3,9)-(3,11)"},
      {R(3, 2, 3, 2), R(3, 2, 3, 7), R(4, 1, 4, 2), "(4,1)-(4,2)"},
      // Deleting (1,3)-(1,8).
      {R(1, 3, 1, 8), R(1, 3, 1, 3), R(1, 5, 1, 10), "(1,3)-(1,5)"},
      {R(1, 3, 1, 8), R(1, 3, 1, 3), R(1, 0, 1, 4), "(1,0)-(1,3)"},
      {R(1, 3, 1, 8), R(1, 3, 1, 3), R(1, 8, 1, 8), "(1,3)-(1,3)"},
      {R(1, 3, 1, 8), R(1, 3, 1, 3), R(2, 0, 2, 1), "(2,0)-(2,1)"},
      // Deleting across paragraphs joins the rest of the last one onto the first.
      {R(1, 3, 3, 2), R(1, 3, 1, 3), R(3, 5, 4, 1), "(1,6)-(2,1)"},
      {R(1, 3, 3, 2), R(1, 3, 1, 3), R(2, 0, 2, 4), "(1,3)-(1,3)"},
      {R(1, 3, 3, 2), R(1, 3, 1, 3), R(0, 1, 5, 0), "(0,1)-(3,0)"},
      // Inserting two paragraph breaks' worth of text at (0,4).
      {R(0, 4, 0, 4), R(0, 4, 2, 1), R(0, 6, 1, 0), "(2,3)-(3,0)"},
      {R(0, 4, 0, 4), R(0, 4, 2, 1), R(0, 2, 0, 4), "(0,2)-(2,1)"},
      // Replacing three characters by two.
      {R(0, 2, 0, 5), R(0, 2, 0, 4), R(0, 0, 0, 9), "(0,0)-(0,8)"},
      {R(0, 2, 0, 5), R(0, 2, 0, 4), R(0, 3, 0, 4), "(0,2)-(0,4)"},
      // Nothing happens when both are the same range.
      {R(0, 1, 0, 3), R(0, 1, 0, 3), R(0, 2, 0, 9), "(0,2)-(0,9)"}};
  // The last row needs its own treatment in the method: deleting and reinserting (0,1)-(0,3) step
  // by step would pull the start of (0,2)-(0,9) back to (0,1).
  for (const auto& c : cases) {
    TCompoundFragment f;
    Set(f, {c.range});
    f.AdjustForEdit(c.deleted, c.inserted);
    EXPECT_EQ(Text(f), c.expected) << Text(c.range) << " after deleting " << Text(c.deleted) << " and inserting "
                                   << Text(c.inserted);
  }
  // The edit ranges may be the fragment's own.
  TCompoundFragment own;
  Set(own, {R(0, 2, 0, 2)});
  // The deleted range is a reference into the list that the call rewrites, so its old value has to
  // last until the adjustment is complete.
  own.AdjustForEdit(own.GetRange(0), R(0, 2, 0, 5));
  EXPECT_EQ(Text(own), "(0,2)-(0,5)");
}

TEST(TCompoundFragmentTest, ContainmentAndSearchesLookAtEveryRange) {
  TCompoundFragment f;
  Set(f, {R(0, 0, 0, 4), R(0, 2, 0, 9), R(2, 0, 2, 3)});
  // The first two ranges both contain this one, and the later index is expected.
  EXPECT_EQ(f.IndexOfContaining(R(0, 2, 0, 4)), 1);
  EXPECT_EQ(f.IndexOfContaining(R(0, 0, 0, 1)), 0);
  EXPECT_EQ(f.IndexOfContaining(R(2, 3, 2, 3)), 2);
  // The range lies within the outer bounds but in no single range, and that is not enough.
  EXPECT_EQ(f.IndexOfContaining(R(0, 1, 2, 1)), -1);

  TCompoundFragment inner;
  Set(inner, {R(2, 1, 2, 2), R(0, 5, 0, 9)});
  EXPECT_TRUE(f.ContainsFragment(inner));
  Set(inner, {R(2, 1, 2, 4)});
  EXPECT_FALSE(f.ContainsFragment(inner));

  EXPECT_TRUE(PosInFragment({0, 8}, f));
  // The plain test leaves out a range's finish; the Incl variant accepts it.
  EXPECT_FALSE(PosInFragment({2, 3}, f));
  EXPECT_TRUE(PosInFragmentIncl({2, 3}, f));
  EXPECT_FALSE(PosInFragmentIncl({1, 0}, f));

  TDocRange outer;
  f.GetOuterRange(outer);
  EXPECT_EQ(Text(outer), "(0,0)-(2,3)");
}

TEST(TCompoundFragmentTest, ListEditsKeepRangesWhole) {
  TCompoundFragment f;
  f.SetRange(1, 2, 3, 4);
  f.Insert(0, R(0, 0, 0, 1));
  f.Insert(2, R(5, 0, 5, 1));
  EXPECT_EQ(Text(f), "(0,0)-(0,1) (1,2)-(3,4) (5,0)-(5,1)");
  EXPECT_EQ(Text(f.LastRange()), "(5,0)-(5,1)");
  EXPECT_LT(f.CompareRanges(0, 1), 0);
  EXPECT_EQ(f.CompareRanges(1, 1), 0);
  f.ExchangeRanges(0, 2);
  EXPECT_GT(f.CompareRanges(0, 2), 0);
  f.Delete(1);
  EXPECT_EQ(Text(f), "(5,0)-(5,1) (0,0)-(0,1)");
  // Insert shifts or moves the memory this reference points into, so the value must be secured
  // before room is made.
  f.Insert(1, f.GetRange(0));  // a range of its own
  EXPECT_EQ(Text(f), "(5,0)-(5,1) (5,0)-(5,1) (0,0)-(0,1)");

  TCompoundFragment g;
  g.SetColumnFlag(true);
  g.AddRanges(f);
  // The zero range that g started with is kept, which makes 1 + 3. Adding does not normalize, and
  // the flag of g is not taken from f.
  EXPECT_EQ(g.Count(), 4);
  EXPECT_TRUE(g.ColumnFlag());
  // The source grows while it is read, so the number of ranges to copy has to be fixed beforehand:
  // 4 + 4.
  g.AddRanges(g);
  EXPECT_EQ(g.Count(), 8);

  TCompoundFragment copy;
  copy.Assign(g);
  EXPECT_TRUE(copy.SameRanges(g));
  EXPECT_TRUE(copy.ColumnFlag());
  copy.GetRange(3).Finish.Page = 77;  // layout caches do not make ranges differ
  EXPECT_TRUE(copy.SameRanges(g));
  copy.GetRange(3).Finish.Offset = 77;
  EXPECT_FALSE(copy.SameRanges(g));
  copy.Clear();
  EXPECT_TRUE(copy.IsSingleEmpty());
  EXPECT_FALSE(copy.ColumnFlag());
}

TEST(TCompoundFragmentTest, PooledFragmentComesBackAsOneZeroRange) {
  TFragmentPtr f = NewCompoundFragment();
  // The address is kept only for comparison, to show that the pool hands out the same object
  // again.
  TCompoundFragment* object = f.get();
  Set(*f, {R(0, 1, 0, 2), R(0, 3, 0, 4), R(0, 5, 0, 6), R(0, 7, 0, 8), R(1, 0, 1, 1)});
  f->SetColumnFlag(true);
  FreeCompoundFragment(std::move(f));
  TFragmentPtr again = NewCompoundFragment();
  EXPECT_EQ(again.get(), object);
  // Without a reset on the way through the pool, the next user would inherit five ranges and the
  // column flag.
  EXPECT_EQ(Text(*again), "(0,0)-(0,0)");
  EXPECT_FALSE(again->ColumnFlag());
  EXPECT_GE(again->Capacity(), 5 * 32);  // the buffer is kept
}

}  // namespace tessarin
