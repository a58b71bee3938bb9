/*
 * Checks ordering, containment, intersection and exclusive-or of document positions and ranges. A
 * position is a paragraph and an offset, plus a page and line that serve as a layout cache:
 * comparisons ignore the cache, while copies of a position carry it along. The tables build their
 * ranges with P and R and compare them through Text, so cache values are checked separately where
 * they matter.
 */
#include "document/model/DocPos.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tessarin {

namespace {

TDocPos P(int32_t par, int32_t offset, int32_t page = 0, int32_t line = 0) { return {par, offset, page, line}; }
TDocRange R(int32_t sp, int32_t so, int32_t fp, int32_t fo) { return {P(sp, so), P(fp, fo)}; }

// Page and Line are left out, so equal texts say nothing about the layout cache.
std::string Text(const TDocRange& r) {
  return "(" + std::to_string(r.Start.Par) + "," + std::to_string(r.Start.Offset) + ")-(" +
         std::to_string(r.Finish.Par) + "," + std::to_string(r.Finish.Offset) + ")";
}

}  // namespace

// The results are exactly -1, 0 and 1. The paragraph decides before the offset, so (4,0) comes
// after (3,99), and a paragraph of -1 sorts before the first one.
TEST(DocPosTest, ComparesByParagraphThenOffsetIgnoringLayoutCache) {
  const struct { TDocPos a, b; int expected; } cases[] = {
      {P(3, 5), P(3, 7), -1}, {P(4, 0), P(3, 99), 1}, {P(3, 7), P(3, 5), 1},
      {P(2, 4, 1, 9), P(2, 4, 7, 0), 0}, {P(0, 0), P(0, 0), 0}, {P(-1, 5), P(0, 0), -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(CompareDocPos(c.a, c.b), c.expected) << c.a.Par << "," << c.a.Offset << " vs " << c.b.Par << "," << c.b.Offset;
  }
}

// The half-open test leaves out the finish, so an empty range contains nothing, while the
// inclusive test still accepts its single position. Offsets matter only in the end paragraphs:
// (1,999) lies inside (0,2)-(2,1).
TEST(DocPosTest, RangeContainmentIsHalfOpenOrInclusive) {
  const struct { TDocRange range; TDocPos pos; bool in, incl; } cases[] = {
      {R(0, 2, 0, 6), P(0, 2), true, true},   {R(0, 2, 0, 6), P(0, 5), true, true},
      {R(0, 2, 0, 6), P(0, 6), false, true},  {R(0, 2, 0, 6), P(0, 1), false, false},
      {R(0, 2, 0, 6), P(0, 7), false, false}, {R(0, 2, 2, 1), P(1, 999), true, true},
      {R(1, 3, 1, 3), P(1, 3), false, true},  {R(1, 3, 1, 3), P(1, 4), false, false},
      {R(1, 3, 1, 3), P(1, 2), false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(PosInRange(c.pos, c.range), c.in) << Text(c.range) << " at " << c.pos.Offset;
    EXPECT_EQ(PosInRangeIncl(c.pos, c.range), c.incl) << Text(c.range) << " at " << c.pos.Offset;
  }
}

TEST(DocPosTest, MakersSetOnlyParAndOffset) {
  TDocRange r{P(9, 9, 4, 5), P(9, 9, 6, 7)};
  // The old page and line values survive, so a range that is reused keeps its former cache until
  // something else updates it.
  MakeDocRange(1, 2, 3, 4, r);
  EXPECT_EQ(Text(r), "(1,2)-(3,4)");
  EXPECT_EQ(r.Start.Page, 4);
  EXPECT_EQ(r.Finish.Line, 7);
  EXPECT_TRUE(IsEmptyRange(R(2, 3, 2, 3)));
  EXPECT_FALSE(IsEmptyRange(R(2, 3, 3, 3)));
  EXPECT_TRUE(SameRange(R(1, 2, 3, 4), TDocRange{P(1, 2, 8), P(3, 4, 0, 8)}));

  TDocRange fromLen;
  // The length is added to the offset within the same paragraph, 3 + 4 = 7, and the finish takes
  // over the start's page.
  RangeFromPosLen(P(5, 3, 2, 1), 4, fromLen);
  EXPECT_EQ(Text(fromLen), "(5,3)-(5,7)");
  EXPECT_EQ(fromLen.Finish.Page, 2);
}

// The result is written even when the function returns false. Two separate ranges then give a
// reversed one, such as (0,7)-(0,2), so the return value has to be tested before the range is
// used.
TEST(DocPosTest, IntersectionTakesLaterStartAndEarlierFinish) {
  const struct { TDocRange a, b; bool notEmpty; const char* expected; } cases[] = {
      {R(0, 0, 0, 5), R(0, 5, 0, 9), false, "(0,5)-(0,5)"},
      {R(0, 0, 0, 6), R(0, 5, 0, 9), true, "(0,5)-(0,6)"},
      {R(0, 5, 0, 9), R(0, 0, 0, 6), true, "(0,5)-(0,6)"},
      {R(0, 0, 3, 0), R(1, 2, 1, 4), true, "(1,2)-(1,4)"},
      {R(0, 0, 0, 2), R(0, 7, 0, 9), false, "(0,7)-(0,2)"},
      {R(2, 2, 2, 2), R(0, 0, 5, 0), false, "(2,2)-(2,2)"}};
  for (const auto& c : cases) {
    TDocRange result;
    EXPECT_EQ(IntersectRanges(c.a, c.b, &result), c.notEmpty) << Text(c.a) << " & " << Text(c.b);
    EXPECT_EQ(Text(result), c.expected) << Text(c.a) << " & " << Text(c.b);
    EXPECT_EQ(IntersectRanges(c.a, c.b), c.notEmpty);
  }
}

TEST(DocPosTest, IntersectionCopiesWholeEndsStartTiesFromAFinishTiesFromB) {
  // Equal starts: A's start with its layout cache; equal finishes: B's.
  const TDocRange a{P(0, 1, 11, 12), P(0, 8, 13, 14)};
  // Each end has a page of its own, so the page in the result tells which input it was copied
  // from.
  const TDocRange b{P(0, 1, 21, 22), P(0, 8, 23, 24)};
  TDocRange result;
  ASSERT_TRUE(IntersectRanges(a, b, &result));
  EXPECT_EQ(result.Start.Page, 11);
  EXPECT_EQ(result.Finish.Page, 23);
  // The result may be one of the arguments.
  TDocRange x = R(0, 0, 0, 6);
  ASSERT_TRUE(IntersectRanges(x, R(0, 5, 0, 9), &x));
  EXPECT_EQ(Text(x), "(0,5)-(0,6)");
}

// The stretches come out in document order whichever argument comes first. (0,6)-(2,0) and
// (1,0)-(3,1) share (1,0)-(2,0), which leaves (0,6)-(1,0) and (2,0)-(3,1). An empty range does not
// split the other, and ranges that merely touch are not joined.
TEST(DocPosTest, XorGivesStretchesCoveredByExactlyOne) {
  const struct { TDocRange a, b; int count; const char* first; const char* second; } cases[] = {
      {R(0, 0, 0, 6), R(0, 4, 0, 9), 2, "(0,0)-(0,4)", "(0,6)-(0,9)"},
      {R(0, 4, 0, 9), R(0, 0, 0, 6), 2, "(0,0)-(0,4)", "(0,6)-(0,9)"},
      {R(0, 0, 0, 9), R(0, 3, 0, 5), 2, "(0,0)-(0,3)", "(0,5)-(0,9)"},
      {R(0, 3, 0, 5), R(0, 0, 0, 9), 2, "(0,0)-(0,3)", "(0,5)-(0,9)"},
      {R(0, 2, 0, 5), R(0, 2, 0, 8), 1, "(0,5)-(0,8)", ""},
      {R(0, 2, 0, 8), R(0, 2, 0, 5), 1, "(0,5)-(0,8)", ""},
      {R(0, 2, 0, 8), R(0, 5, 0, 8), 1, "(0,2)-(0,5)", ""},
      {R(1, 2, 1, 8), R(1, 2, 1, 8), 0, "", ""},
      {R(0, 0, 0, 2), R(0, 5, 0, 7), 2, "(0,0)-(0,2)", "(0,5)-(0,7)"},
      {R(0, 5, 0, 7), R(0, 0, 0, 2), 2, "(0,0)-(0,2)", "(0,5)-(0,7)"},
      {R(0, 0, 0, 5), R(0, 5, 0, 7), 2, "(0,0)-(0,5)", "(0,5)-(0,7)"},
      {R(0, 3, 0, 3), R(0, 1, 0, 4), 1, "(0,1)-(0,4)", ""},
      {R(0, 1, 0, 4), R(0, 3, 0, 3), 1, "(0,1)-(0,4)", ""},
      {R(0, 3, 0, 3), R(0, 7, 0, 7), 0, "", ""},
      {R(0, 6, 2, 0), R(1, 0, 3, 1), 2, "(0,6)-(1,0)", "(2,0)-(3,1)"}};
  for (const auto& c : cases) {
    TDocRange r1{}, r2{};
    const int count = XorRanges(c.a, c.b, r1, r2);
    ASSERT_EQ(count, c.count) << Text(c.a) << " ^ " << Text(c.b);
    // The count says how many of the results have a meaning, so the others are not compared.
    if (count >= 1) {
      EXPECT_EQ(Text(r1), c.first) << Text(c.a) << " ^ " << Text(c.b);
    }
    if (count == 2) {
      EXPECT_EQ(Text(r2), c.second) << Text(c.a) << " ^ " << Text(c.b);
    }
  }
}

TEST(DocPosTest, XorResultsMayBeTheArguments) {
  TDocRange a = R(0, 0, 0, 6), b = R(0, 4, 0, 9);
  // The outputs are the inputs in swapped order. Writing the first stretch into b destroys its
  // finish (0,9), which the second stretch still needs, so both inputs must be read before either
  // is written.
  ASSERT_EQ(XorRanges(a, b, b, a), 2);
  EXPECT_EQ(Text(b), "(0,0)-(0,4)");
  EXPECT_EQ(Text(a), "(0,6)-(0,9)");
}

}  // namespace tessarin
