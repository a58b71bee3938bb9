/*
 * Checks free helper functions with tables of inputs and results: comparing edges with a
 * tolerance, ordering font table and index entries, snapping ruler positions and choosing a text
 * colour. The first tests depend on their arguments alone. Those on ModelHelpersOptionsTest also
 * depend on shared state, namely the options, the Alt key hook and the colour manager, so they set
 * it up themselves and take their fakes out again.
 */
#include "document/model/ModelHelpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "foundation/FormatRecords.h"
#include "foundation/UndefValue.h"
#include "foundation/Errors.h"
#include "foundation/GuiMetrics.h"
#include "foundation/TColorManager.h"
#include "support/OptionsFixture.h"

namespace tessarin {
namespace {

TEST(ModelHelpersTest, ToleranceTreatsEdgesWithinThreeTwipsAsOne) {
  // A distance of up to 3 counts as 0, a larger one is returned as a - b: 1000 and 997 give 0,
  // 1000 and 996 give 4. The two extreme pairs would overflow a plain subtraction and must stop at
  // INT_MIN or INT_MAX with the sign kept.
  const struct {
    int32_t a, b, diff;
    bool same;
  } cases[] = {
      {1000, 997, 0, true}, {1000, 996, 4, false}, {1000, 1003, 0, true}, {1000, 1004, -4, false},
      {5, 5, 0, true},      {INT_MIN, INT_MAX, INT_MIN, false},            {INT_MAX, INT_MIN, INT_MAX, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToleranceDiff(c.a, c.b), c.diff) << c.a << " " << c.b;
    EXPECT_EQ(SameWithinTolerance(c.a, c.b), c.same) << c.a << " " << c.b;
  }
  // 501 lies within 3 of both 500 and 502, so the result shows the search direction. 104 is 4 away
  // from 100 and comes back unchanged, as does any value when the list is empty.
  const std::vector<int32_t> edges{100, 500, 502};
  EXPECT_EQ(FindWithinTolerance(501, edges), 502);  // searched from the end
  EXPECT_EQ(FindWithinTolerance(103, edges), 100);
  EXPECT_EQ(FindWithinTolerance(104, edges), 104);
  EXPECT_EQ(FindWithinTolerance(7, {}), 7);
}

TEST(ModelHelpersTest, FontTableEntriesSortByTheirFileNumbers) {
  EXPECT_EQ(CompareFontTableEntries(3, 1), 2);
  EXPECT_EQ(CompareFontTableEntries(1, 3), -2);
  // At the limits the sign alone is checked, since the true difference does not fit into 32 bits.
  EXPECT_LT(CompareFontTableEntries(INT_MIN, INT_MAX), 0);
  EXPECT_GT(CompareFontTableEntries(INT_MAX, INT_MIN), 0);
}

// Code-unit order, with case folding of ASCII when asked.
class TFakeCollator final : public ITextCollator {
public:
  int32_t Compare(std::u16string_view a, std::u16string_view b, bool ignoreCase) const override {
    // Works on copies, because the views cannot be changed and the caller still needs the original
    // case for a second comparison.
    std::u16string x(a), y(b);
    if (ignoreCase) {
      for (auto* s : {&x, &y})
        for (char16_t& c : *s)
          if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    }
    // The standard fixes just the sign of this result, not its size.
    return x.compare(y);
  }
};

TEST(ModelHelpersTest, IndexEntriesCompareLevelByLevel) {
  const TFakeCollator collator;
  // Folding comes first: by code units "Banana" would sort before "apple", as B is 66 and a is 97.
  // When the folded texts are equal, the same values put "Apple" before "apple". Levels are split
  // at the colon, so "b" follows "a:z" on the first level alone.
  const struct {
    std::u16string a, b;
    int32_t result;
  } cases[] = {
      {u"apple", u"Apple", 1},         // equal ignoring case: the case decides
      {u"Apple", u"apple", -1},
      {u"apple", u"banana", -1},
      {u"Banana", u"apple", 1},        // case is ignored first
      {u"Fruit", u"Fruit:Apple", -1},  // fewer levels first
      {u"Fruit:Apple", u"Fruit", 1},
      {u"Fruit:apple", u"Fruit:Banana", -1},
      {u"b", u"a:z", 1},
      {u"a:b:c", u"a:b:c", 0},
      {u"", u"", 0},
      {u"", u"a", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareIndexEntries(c.a, c.b, collator), c.result)
        << std::string(c.a.begin(), c.a.end()) << " / " << std::string(c.b.begin(), c.b.end());
  }
}

class TFakeAltKey final : public IAltKeyState {
public:
  bool Down = false;
  bool AltDown() const override { return Down; }
};

class ModelHelpersOptionsTest : public test::TOptionsFixture {
protected:
  void TearDown() override {
    // The Alt fake is a local of its test; resetting the hook here, even after a failed assertion,
    // keeps later tests from calling a destroyed object.
    SetAltKeyState(nullptr);
    test::TOptionsFixture::TearDown();
  }
};

TEST_F(ModelHelpersOptionsTest, SnapRulerPositionPrefersNearMarksOverTheGrid) {
  Options().General.Measurements = 1;  // inches: a grid of 90 twips
  const std::vector<int32_t> none;
  // With marks {1000} and position 1045 the grid point 1080 is 35 away and the mark 45, yet the
  // mark wins because it is inside 96. In the last row 1030 and 970 are both 30 away, and the
  // entry from the list beats the extra mark.
  const struct {
    int32_t position;
    std::vector<int32_t> marks;
    int32_t extra, result;
  } cases[] = {
      {1000, {}, UndefValue, 994},           // 990 on the grid, 0.69 inch back in twips
      {1000, {1040}, UndefValue, 1040},      // inside the catch distance of 96
      {1000, {1200}, UndefValue, 994},       // the grid point is nearer
      {1045, {1000}, UndefValue, 1000},      // a mark inside 96 beats even a nearer grid point
      {1000, {UndefValue}, 1050, 1050},      // the extra mark counts, UndefValue entries do not
      {1000, {1060, 1030}, 1090, 1030},      // the nearest mark
      {1000, {1030}, 970, 1030},             // of equals the first
  };
  for (const auto& c : cases)
    EXPECT_EQ(SnapRulerPosition(c.position, c.extra, c.marks, false), c.result) << c.position;

  Options().General.Measurements = 2;  // points: a grid of 60 twips, halves go to the even point
  // 90 / 60 is 1.5 and rounds up to 2, while 150 / 60 is 2.5 and rounds down to 2, so both land on
  // 120.
  EXPECT_EQ(SnapRulerPosition(90, UndefValue, none, false), 120);
  EXPECT_EQ(SnapRulerPosition(150, UndefValue, none, false), 120);
  Options().General.Measurements = 0;  // centimetres
  // 992 twips are 1.75 cm.
  EXPECT_EQ(SnapRulerPosition(1000, UndefValue, none, false), 992);
}

TEST_F(ModelHelpersOptionsTest, SnapRulerPositionLeavesThePositionFreeWhileAltIsHeld) {
  const std::vector<int32_t> marks{1040};
  // With no key state installed, a call that asks for the Alt key throws instead of guessing.
  EXPECT_THROW(SnapRulerPosition(1000, UndefValue, marks, true), TNotAvailable);
  TFakeAltKey alt;
  SetAltKeyState(&alt);
  EXPECT_EQ(SnapRulerPosition(1000, UndefValue, marks, true), 1040);
  alt.Down = true;
  EXPECT_EQ(SnapRulerPosition(1000, UndefValue, marks, true), 1000);
  // Alt is still down here; passing false leaves the key out of account, so the mark catches
  // again.
  EXPECT_EQ(SnapRulerPosition(1000, UndefValue, marks, false), 1040);
}

class TFakeSystemColors final : public ISystemColors {
public:
  int32_t SysColor(int32_t) const override { return 0xFFFFFF; }
};

TEST_F(ModelHelpersOptionsTest, ResolveTextColorAdaptsToThePageWhenContrastIsOptimised) {
  TFakeSystemColors system;
  SetSystemColors(&system);
  // The manager is created, and later freed, here only if none existed, so one made elsewhere
  // survives this test.
  const bool made = !ColorManagerExists();
  if (made) CreateColorManager();
  TColorScheme dark;
  dark.Colors[size_t(TColorItem::PageBackground)] = 0x202020;
  ColorManager().SchemeChanged(dark);
  ColorManager().UseSchemePalette();

  // With the option off, an automatic background leaves the colour alone, but an explicit one such
  // as 0x101010 still adapts it.
  Options().Colors.SmrtClrs = false;
  EXPECT_EQ(ResolveTextColor(0x000000, AutoColor), 0x000000);
  EXPECT_EQ(ResolveTextColor(0x000000, 0x101010), int32_t(ColorOnBackground(0x000000, 0x101010)));
  Options().Colors.SmrtClrs = true;
  EXPECT_EQ(ResolveTextColor(0x000000, AutoColor), int32_t(ColorOnBackground(0x000000, 0x202020)));
  // Makes sure the comparison above means something: black on 0x202020 has to come out as a
  // different colour.
  EXPECT_NE(ResolveTextColor(0x000000, AutoColor), 0x000000);
  EXPECT_EQ(ResolveTextColor(0x0000FF, 0xFFFFFF), int32_t(ColorOnBackground(0x0000FF, 0xFFFFFF)));

  if (made) FreeColorManager();
  SetSystemColors(nullptr);
}

}  // namespace
}  // namespace tessarin
