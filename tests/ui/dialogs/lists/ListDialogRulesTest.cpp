/*
 * Tests the rules behind the list dialog on plain list levels, without a window. They tie a
 * level's number style, its text and its start number together, so that a change to one of them
 * adjusts the others. Further tests cover the indents, the formats remembered when a level
 * switches between number and bullet, and the choice of what a change applies to.
 */
#include "ui/dialogs/lists/ListDialogRules.h"

#include <gtest/gtest.h>

#include "foundation/UndefValue.h"

namespace tessarin::test {
namespace {

// In a level's text, the character with the code of a zero-based level stands for that level's
// number. Level 1 is thus the null character, which is why such texts are built from lists of
// characters: a plain literal would end at it.
constexpr char16_t L1 = 0, L2 = 1, L3 = 2;

TEST(ListDialogRulesTest, TheOwnNumberGoesBeforeAClosingMarkOnlyWhereItClosesANumber) {
  // Before a final mark, the character in front decides. In the fifth case that is the number of
  // level 2, which the mark belongs to, so the new number goes to the end. In the sixth it is the
  // number of a deeper level, so the new one goes between it and the full stop.
  const struct {
    std::u16string text;
    int32_t level;
    std::u16string want;
  } cases[] = {
      {u"", 0, {L1}},
      {u")", 0, {L1, u')'}},
      {u"a.", 0, {u'a', u'.', L1}},            // a letter and a full stop: after the stop
      {u"(.", 0, {u'(', L1, u'.'}},            // a mark before the stop: in front of it
      {{L1, u'.', L2, u'.'}, 2, {L1, u'.', L2, u'.', L3}},  // levels 1 and 2 are no separators
      {{L1, u'.', L3, u'.'}, 1, {L1, u'.', L3, L2, u'.'}},  // level 3's placeholder is one
      {{L1, u')'}, 0, {L1, u')'}},              // already there
  };
  for (const auto& c : cases) {
    std::u16string text = c.text;
    InsertOwnPlaceholder(text, c.level);
    // The text itself holds control characters, so its length is printed instead.
    EXPECT_EQ(text, c.want) << int(c.text.size()) << " level " << c.level;
  }
}

TEST(ListDialogRulesTest, NoneTakesTheNumberOutAndInsertingItBringsDecimalBack) {
  TListLevel level;
  level.NumberKind = 2;
  level.LevelText = {L1, L2, u'.'};
  // Choosing no number removes just this level's placeholder; the number of level 1 stays in the
  // text.
  ChooseNumberKind(level, 1, NoNumberKind);
  EXPECT_EQ(level.LevelText, (std::u16string{L1, u'.'}));
  EXPECT_EQ(level.NumberKind, NoNumberKind);

  int32_t caret = 1;
  // The number goes in at caret 1, and the caret moves behind it to 2. The result is true because
  // the style had to change from none back to decimal.
  EXPECT_TRUE(InsertLevelNumber(level, 1, 1, caret));
  EXPECT_EQ(level.LevelText, (std::u16string{L1, L2, u'.'}));
  EXPECT_EQ(caret, 2);
  EXPECT_EQ(level.NumberKind, 0);

  // Inserting a number already in the text moves it to the caret.
  caret = 3;
  // Taking the old placeholder out at index 0 moves the caret from 3 to 2; inserting it there
  // brings the caret back to 3. The style is untouched, so the result is false.
  EXPECT_FALSE(InsertLevelNumber(level, 1, 0, caret));
  EXPECT_EQ(level.LevelText, (std::u16string{L2, u'.', L1}));
  EXPECT_EQ(caret, 3);

  // Typing the own number away switches to "(None)"; typing elsewhere does not.
  EXPECT_FALSE(TakeLevelText(level, 1, {L2, u'-'}));
  EXPECT_TRUE(TakeLevelText(level, 1, {L1, u'-'}));
  EXPECT_EQ(level.NumberKind, NoNumberKind);

  // A style chosen for a start of 0 that it cannot show starts at 1.
  level.StartNumber = 0;
  // The text had lost its own number, so choosing a style also puts the placeholder back, here at
  // the end.
  ChooseNumberKind(level, 1, 1);
  EXPECT_EQ(level.StartNumber, 1);
  EXPECT_EQ(level.LevelText, (std::u16string{L1, u'-', L2}));
}

TEST(ListDialogRulesTest, StylesAndStartMinimums) {
  const std::vector<TNumberStyleItem> items = NumberStyleItems(0x409);
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(items.front().Text, u"(None)");
  EXPECT_EQ(items.front().Kind, NoNumberKind);
  EXPECT_EQ(items[1].Text, u"1, 2, 3, ...");
  EXPECT_EQ(items.back().Text, u"01, 02, 03, ...");
  EXPECT_EQ(items[6].Text.substr(0, 4), u"1st,");
  // The result is an index into the items, not a style code: 22 is the last of the ten, at index
  // 9, and an unlisted code gives -1.
  EXPECT_EQ(NumberStyleIndex(items, 22), 9);
  EXPECT_EQ(NumberStyleIndex(items, 23), -1);
  const struct {
    int32_t kind, minimum;
  } starts[] = {{0, 0}, {22, 0}, {NoNumberKind, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {7, 1}};
  for (const auto& c : starts) EXPECT_EQ(StartAtMinimum(c.kind), c.minimum) << c.kind;
}

TEST(ListDialogRulesTest, IndentsKeepTheOtherPositionAndUnsetOnesCountAsZero) {
  TListLevel level;
  level.ParFormat[ParValue::FirstIndent] = -360;
  level.ParFormat[ParValue::LeftIndent] = 720;
  // The first-line indent counts from the left indent, so the number stands at 720 - 360 = 360.
  // Moving the text to 1000 must change the first-line indent to -640 to hold the number there.
  SetTextIndent(level, 1000);
  EXPECT_EQ(NumberPosition(level), 360);
  EXPECT_EQ(level.ParFormat[ParValue::LeftIndent], 1000);
  // The text stays at 1000, so the first-line indent becomes 100 - 1000 = -900.
  SetNumberPosition(level, 100);
  EXPECT_EQ(level.ParFormat[ParValue::LeftIndent], 1000);
  EXPECT_EQ(level.ParFormat[ParValue::FirstIndent], -900);

  TListLevel unset;
  EXPECT_EQ(NumberPosition(unset), 0);
  SetNumberPosition(unset, 200);
  EXPECT_EQ(unset.ParFormat[ParValue::LeftIndent], 0);
  EXPECT_EQ(unset.ParFormat[ParValue::FirstIndent], 200);
}

TEST(ListDialogRulesTest, AnOutlineLevelSwitchedToBulletsAndBackGetsItsNumberBack) {
  TAutoList list;
  list.Kind = ListKind::Outline;
  list.Level(3).NumberKind = 4;
  list.Level(3).LevelText = {u'(', char16_t(3), u')'};
  list.Level(3).StartNumber = 7;
  TLevelMemory memory;
  memory.Bullets[3].NumberKind = BulletNumberKind;
  memory.Bullets[3].LevelText = u"o";
  // Switching stores the format being left in the memory and takes the other one from it, which is
  // how the start number 7 survives.
  SwitchLevelKind(list, 3, true, memory);
  EXPECT_EQ(list.Level(3).LevelText, u"o");
  list.Level(3).LevelText = u"+";  // the user's bullet is remembered in turn
  SwitchLevelKind(list, 3, false, memory);
  EXPECT_EQ(list.Level(3).NumberKind, 4);
  EXPECT_EQ(list.Level(3).StartNumber, 7);
  EXPECT_EQ(list.Level(3).LevelText, (std::u16string{u'(', char16_t(3), u')'}));
  SwitchLevelKind(list, 3, true, memory);
  EXPECT_EQ(list.Level(3).LevelText, u"+");
}

TEST(ListDialogRulesTest, ApplyChangesTo) {
  // A style outweighs a whole selected list, and both fix the choice. Otherwise the user may
  // choose, and the box starts at 0 with a selection or 1 without one.
  const struct {
    bool style, whole, selection;
    int32_t index;
    bool enabled;
  } cases[] = {{true, true, true, 0, false},   {false, true, false, 1, false}, {false, false, true, 0, true},
               {false, false, false, 1, true}};
  for (const auto& c : cases) {
    const TApplyToChoice choice = ChooseApplyTo(c.style, c.whole, c.selection);
    EXPECT_EQ(choice.Index, c.index) << c.style << c.whole << c.selection;
    EXPECT_EQ(choice.Enabled, c.enabled) << c.style << c.whole << c.selection;
  }
}

}  // namespace
}  // namespace tessarin::test
