/*
 * Keyboard layouts are built from XKB names and checked for their language tags, for the choice of
 * the active layout and for translating between characters and key strokes. A key found in one
 * layout by KeyOf can be passed to CharOf with another layout's index, which shows what the same
 * physical key types there.
 */
#include "platform/qt/XkbKeyboardLayouts.h"

#include <gtest/gtest.h>

#include <string>

namespace tessarin {

TEST(XkbKeyboardLayoutsTest, LayoutsKnowTheirLanguagesAndTheActiveOneFollowsTheInputMethod) {
  std::string inputLanguage;
  // The unknown name is skipped, so "fr" has index 1 and "ru" index 2. The callback captures by
  // reference, so later assignments to inputLanguage are seen.
  TXkbKeyboardLayouts layouts({"us", "no-such-layout", "fr", "ru"}, [&inputLanguage] { return inputLanguage; }, "fr-FR");
  const std::vector<TKeyboardLayoutInfo> infos = layouts.Layouts();
  ASSERT_EQ(infos.size(), 3u);
  EXPECT_EQ(infos[0].Name, "us");
  EXPECT_EQ(infos[0].LanguageTag, "en-US");
  EXPECT_EQ(infos[1].LanguageTag, "fr-FR");
  EXPECT_EQ(infos[2].LanguageTag, "ru-RU");
  EXPECT_FALSE(infos[2].Description.empty());

  // Where the platform cannot say, the layout of the user's language counts as active.
  EXPECT_EQ(layouts.ActiveLayout(), 1);
  inputLanguage = "ru-RU";
  EXPECT_EQ(layouts.ActiveLayout(), 2);
  inputLanguage = "ru";
  EXPECT_EQ(layouts.ActiveLayout(), 2);
  // No layout serves German, so the user's language decides again.
  inputLanguage = "de-DE";
  EXPECT_EQ(layouts.ActiveLayout(), 1);
}

TEST(XkbKeyboardLayoutsTest, TheSameKeyTypesEachLayoutsCharacter) {
  TXkbKeyboardLayouts layouts({"us", "fr"}, nullptr, "");
  const auto q = layouts.KeyOf(0, U'q');
  ASSERT_TRUE(q.has_value());
  EXPECT_FALSE(q->Shift);
  EXPECT_EQ(layouts.CharOf(1, *q), U'a');
  const auto capitalQ = layouts.KeyOf(0, U'Q');
  ASSERT_TRUE(capitalQ.has_value());
  EXPECT_TRUE(capitalQ->Shift);
  EXPECT_EQ(layouts.CharOf(1, *capitalQ), U'A');
  EXPECT_EQ(layouts.KeyOf(0, U'\u00E9'), std::nullopt);  // no key of the US layout types é
  // An unknown key code or layout index gives 0.
  EXPECT_EQ(layouts.CharOf(1, TKeyStroke{9999, false}), 0u);
  EXPECT_EQ(layouts.CharOf(5, *q), 0u);
}

TEST(XkbKeyboardLayoutsTest, WithoutAnyUsableNameTheUsLayoutStandsIn) {
  TXkbKeyboardLayouts layouts({"no-such-layout"}, nullptr, "");
  ASSERT_EQ(layouts.Layouts().size(), 1u);
  EXPECT_EQ(layouts.Layouts()[0].Name, "us");
  EXPECT_EQ(layouts.ActiveLayout(), 0);
}

}  // namespace tessarin
