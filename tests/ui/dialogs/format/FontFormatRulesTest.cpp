/*
 * Checks the rules behind the font dialog without building a form: which effects exclude each
 * other, how relief changes the colour, how amounts follow their kind, and which sample text the
 * preview uses. The effect rules modify a format in place, so the calls within a test build on
 * each other and their order matters. The amount and sample rules only compute a result from their
 * arguments.
 */
#include "ui/dialogs/format/FontFormatRules.h"

#include <gtest/gtest.h>

#include "foundation/UndefValue.h"

namespace tessarin {
namespace {

// The effects start at 0 instead of undefined, and the colour at automatic, which the relief rules
// need to show their change to white.
TCharFormat Plain() {
  TCharFormat format = UndefCharFormat();
  for (const int32_t index : {CharValue::Strike, CharValue::DoubleStrike, CharValue::SmallCaps, CharValue::AllCaps,
                              CharValue::Shadow, CharValue::Outline, CharValue::Emboss, CharValue::Engrave, CharValue::Script})
    format[index] = 0;
  format[CharValue::FontColor] = AutoColor;
  return format;
}

TEST(FontFormatRulesTest, TheBoxJustCheckedWinsAmongExclusiveEffects) {
  TCharFormat f = Plain();
  f[CharValue::Strike] = 1;
  f[CharValue::DoubleStrike] = 1;
  // With both values at 1 the flag decides: true keeps the double strikeout, false the single one.
  ResolveStrikeouts(f, true);
  EXPECT_EQ(f[CharValue::Strike], 0);
  EXPECT_EQ(f[CharValue::DoubleStrike], 1);
  f[CharValue::Strike] = 1;
  ResolveStrikeouts(f, false);
  EXPECT_EQ(f[CharValue::DoubleStrike], 0);

  SetScriptFromBox(f, 1, false);
  EXPECT_EQ(f[CharValue::Script], 1);
  SetScriptFromBox(f, 1, true);
  EXPECT_EQ(f[CharValue::Script], 2) << "subscript replaces superscript";
  // The last argument names the subscript box; unchecking it gives 0.
  SetScriptFromBox(f, 0, true);
  EXPECT_EQ(f[CharValue::Script], 0);

  SetCapsFromBox(f, 1, false, false);
  SetCapsFromBox(f, 1, true, false);
  EXPECT_EQ(f[CharValue::SmallCaps], 0);
  EXPECT_EQ(f[CharValue::AllCaps], 1);
  // A mixed box state passes through as undefined and is not turned into 0.
  SetCapsFromBox(f, UndefValue, true, true);
  EXPECT_EQ(f[CharValue::SmallCaps], UndefValue);
}

TEST(FontFormatRulesTest, RaisedAndSunkTextTurnsAutomaticColourWhiteAndBack) {
  TCharFormat f = Plain();
  SetReliefFromBox(f, CharValue::Emboss, 1);
  EXPECT_EQ(f[CharValue::FontColor], 0xFFFFFF);
  // Moving from emboss to engrave keeps the white; only the end of relief brings automatic back.
  SetReliefFromBox(f, CharValue::Engrave, 1);
  EXPECT_EQ(f[CharValue::Emboss], 0);
  EXPECT_EQ(f[CharValue::FontColor], 0xFFFFFF);
  SetReliefFromBox(f, CharValue::Engrave, 0);
  EXPECT_EQ(f[CharValue::FontColor], AutoColor);
  SetReliefFromBox(f, CharValue::Emboss, 1);
  SetShadowOutlineFromBox(f, CharValue::Shadow, 1);
  EXPECT_EQ(f[CharValue::Emboss], 0);
  EXPECT_EQ(f[CharValue::Engrave], 0);
  EXPECT_EQ(f[CharValue::FontColor], AutoColor) << "white text turns automatic with a shadow";
}

TEST(FontFormatRulesTest, KindsOfSpacingAndLocationKeepTheAmountAndItsSign) {
  const struct {
    // Kind 0 gives 0, 1 a positive and 2 a negative amount. A zero or undefined amount takes the
    // default, so 40 with kind 2 gives -40 but 0 with kind 1 gives 20.
    int32_t current, kind, want;
  } cases[] = {{0, 1, 20}, {UndefValue, 2, -20}, {40, 2, -40}, {-40, 1, 40}, {40, 0, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(AmountForKind(c.current, c.kind, DefaultSpacingTwips), c.want) << c.current << " kind " << c.kind;
  EXPECT_EQ(AmountForKind(0, 2, DefaultOffsetPoints), -3);
  EXPECT_EQ(KindOfAmount(-60), 2);
  EXPECT_EQ(KindOfAmount(UndefValue), -1);
  EXPECT_EQ(KerningFromBox(1, 32), 32);
  EXPECT_EQ(KerningFromBox(1, UndefValue), 20) << "10 points for a mixed size";
  EXPECT_EQ(KerningFromBox(0, 32), 0);
  // The edit value is in tenths of a point and is rounded to half points: 10.7 gives 21.4, so 21,
  // and 10.8 gives 21.6, so 22.
  EXPECT_EQ(SizeFromEditValue(105), 21);
  EXPECT_EQ(SizeFromEditValue(107), 21);
  EXPECT_EQ(SizeFromEditValue(108), 22);
}

TEST(FontFormatRulesTest, ThePreviewShowsTheFirstSampleThereIs) {
  EXPECT_EQ(FontPreviewSample(u"1", u"Selected", u"Arial"), u"1");
  EXPECT_EQ(FontPreviewSample(u"", u"  Selected ", u"Arial"), u"Selected");
  EXPECT_EQ(FontPreviewSample(u"", u"   ", u"Arial"), u"Arial");
  EXPECT_EQ(FontPreviewSample(u"", u"", u""), u"Preview");
  const std::u16string line = FontPreviewLine(u"a b");
  EXPECT_EQ(line, u"_______\u00A0\u00A0\u00A0a\u00A0b\u00A0\u00A0\u00A0_______");
  // The sample starts after FontPreviewMargin characters: seven underscores and three no-break
  // spaces.
  EXPECT_EQ(line.substr(FontPreviewMargin, 3), u"a\u00A0b");
}

}  // namespace
}  // namespace tessarin
