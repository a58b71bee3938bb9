/*
 * Checks the rules behind the paragraph dialog without opening a window; the calls read a
 * TParFormat or change it in place. The stored left indent is the body's edge, and with a negative
 * first indent the shown value is the sum of the two. Line spacing counts 240 units to the line
 * for multiples, positive twips for a minimum and negative twips for an exact height.
 */
#include "ui/dialogs/format/ParFormatRules.h"

#include <gtest/gtest.h>

#include "foundation/UndefValue.h"

namespace tessarin::test {
namespace {

TParFormat Indents(int32_t left, int32_t first) {
  TParFormat f = UndefParFormat();
  f[ParValue::LeftIndent] = left;
  f[ParValue::FirstIndent] = first;
  return f;
}

TEST(ParFormatRulesTest, HangingIndentsShowTheFirstLinesLeftEdgeAndKeepItThroughChanges) {
  TParFormat f = Indents(1440, -720);
  EXPECT_EQ(ShownLeftIndent(f), 720);
  EXPECT_EQ(FirstLineKindOf(f[ParValue::FirstIndent]), TFirstLineKind::Outdent);
  // Edge 720 plus the new outdent of 1080 puts the body at 1800; the returned kind is the one that
  // now applies.
  EXPECT_EQ(TypeFirstLineAmount(f, TFirstLineKind::Outdent, 1080), TFirstLineKind::Outdent);
  EXPECT_EQ(f[ParValue::LeftIndent], 1800);
  EXPECT_EQ(f[ParValue::FirstIndent], -1080);
  EXPECT_EQ(ShownLeftIndent(f), 720);

  // An amount of -1 means that none was given, and the kind then starts at 720 twips. Each row
  // begins with the edge at 720: Outdent moves the body to 720 + 720 = 1440, while None and Indent
  // leave it at 720. None ignores its amount.
  const struct {
    TFirstLineKind kind;
    int32_t amount, left, first;
  } kinds[] = {{TFirstLineKind::None, 720, 720, 0},
               {TFirstLineKind::Indent, -1, 720, 720},
               {TFirstLineKind::Indent, 360, 720, 360},
               {TFirstLineKind::Outdent, -1, 1440, -720}};
  for (const auto& c : kinds) {
    TParFormat g = Indents(1440, -720);
    ChooseFirstLineKind(g, c.kind, c.amount);
    EXPECT_EQ(g[ParValue::LeftIndent], c.left) << int32_t(c.kind) << " " << c.amount;
    EXPECT_EQ(g[ParValue::FirstIndent], c.first) << int32_t(c.kind) << " " << c.amount;
  }
  // An amount typed with no kind shown is an indent; an empty one is none.
  TParFormat plain = Indents(0, 0);
  EXPECT_EQ(TypeFirstLineAmount(plain, TFirstLineKind::None, 360), TFirstLineKind::Indent);
  EXPECT_EQ(TypeFirstLineAmount(plain, TFirstLineKind::Indent, -1), TFirstLineKind::None);
  EXPECT_EQ(plain[ParValue::FirstIndent], 0);
  // The inverse of ShownLeftIndent: 720 + 360 = 1080. An undefined first indent adds nothing.
  EXPECT_EQ(StoredLeftIndent(720, -360), 1080);
  EXPECT_EQ(StoredLeftIndent(720, UndefValue), 720);
}

TEST(ParFormatRulesTest, LineSpacingTable) {
  // Amounts are hundredths, of a line for multiples (300 * 100 / 240 = 125) and of a point
  // otherwise (280 / 20 = 14 pt, so 1400). With already set, 240 stays Multiple instead of turning
  // into Single. A zero that is no multiple counts as Exactly.
  const struct {
    int32_t spacing, multiple;
    bool already;
    TLineSpacingKind kind;
    int32_t amount;
  } cases[] = {{240, 1, false, TLineSpacingKind::Single, 100},   {360, 1, false, TLineSpacingKind::OneAndHalf, 150},
               {480, 1, false, TLineSpacingKind::Double, 200},   {300, 1, false, TLineSpacingKind::Multiple, 125},
               {240, 1, true, TLineSpacingKind::Multiple, 100},  {-280, 0, false, TLineSpacingKind::Exactly, 1400},
               {280, 0, false, TLineSpacingKind::AtLeast, 1400}, {0, 0, false, TLineSpacingKind::Exactly, 0}};
  for (const auto& c : cases) {
    TParFormat f = UndefParFormat();
    f[ParValue::LineSpacing] = c.spacing;
    f[ParValue::LineSpacingMultiple] = c.multiple;
    EXPECT_EQ(LineSpacingKindOf(f, c.already), c.kind) << c.spacing;
    EXPECT_EQ(LineSpacingAmount(f), c.amount) << c.spacing;
  }
  TParFormat f = UndefParFormat();
  EXPECT_EQ(LineSpacingKindOf(f, false), TLineSpacingKind::Unset);
  // From an undefined spacing, Multiple starts at three lines: 3 * 240 = 720.
  ChooseLineSpacingKind(f, TLineSpacingKind::Multiple);
  EXPECT_EQ(f[ParValue::LineSpacing], 720);
  EXPECT_EQ(f[ParValue::LineSpacingMultiple], 1);
  ChooseLineSpacingKind(f, TLineSpacingKind::Exactly);
  EXPECT_EQ(f[ParValue::LineSpacing], -240);
  TypeLineSpacingAmount(f, TLineSpacingKind::Exactly, 1400);
  EXPECT_EQ(f[ParValue::LineSpacing], -280);
  EXPECT_EQ(f[ParValue::LineSpacingMultiple], 0);
  TypeLineSpacingAmount(f, TLineSpacingKind::Multiple, 125);
  EXPECT_EQ(f[ParValue::LineSpacing], 300);
  EXPECT_EQ(f[ParValue::LineSpacingMultiple], 1);
}

TEST(ParFormatRulesTest, AutoSpacingIsReadInAnyCaseAndSmallNegativesBecomeAuto) {
  int32_t value = 0;
  // Case and surrounding blanks do not matter, but the whole word must match, so "Automatic"
  // fails.
  for (const char16_t* text : {u"Auto", u"auto", u"AUTO", u" Auto "}) {
    EXPECT_TRUE(ParseAutoSpacing(text, value)) << std::u16string(text).size();
    EXPECT_EQ(SpacingTwips(value), AutoSpacingTwips);
  }
  EXPECT_FALSE(ParseAutoSpacing(u"Automatic", value));
  EXPECT_EQ(SpacingTwips(-50), AutoSpacingTwips);  // -0.50 pt
  // The argument is in hundredths of a point: 600 is 6 pt, and 6 * 20 = 120 twips.
  EXPECT_EQ(SpacingTwips(600), 120);
  EXPECT_EQ(SpacingTwips(0), 0);
}

}  // namespace
}  // namespace tessarin::test
