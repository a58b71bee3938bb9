/*
 * Checks how the style manager builds its default style sheet, recognises built-in styles by name
 * and supplies a missing Normal style. The fixture provides the managers; the font manager is
 * consulted because a style stores its font as an index. Sheets made by hand get their styles
 * through NewStyle and a moved Add, then go to the manager, which changes them in place. Styles
 * refer to one another by position in the sheet, so many expected values are indices.
 */
#include "foundation/TStyleManager.h"

#include <gtest/gtest.h>

#include "FormatManagersFixture.h"

namespace tessarin {

namespace {

using TStyleManagerTest = test::TFormatManagersTest;

}  // namespace

TEST_F(TStyleManagerTest, TheDefaultSheetHoldsTheBuiltInStylesNewDocumentsNeed) {
  const TStyleList& sheet = StyleManager().DefaultStyles();
  ASSERT_EQ(sheet.Count(), 34);
  // A base of -1 means that the style rests on no other; TOC Title also has -1 for its next style.
  const struct { int32_t index; const char* name; int32_t builtIn, base, next; } cases[] = {
      {0, "Normal", 0, -1, 0},       {1, "Heading 1", 1, 0, 0},     {9, "Heading 9", 9, 0, 0},
      {10, "Header", 31, 0, 10},     {11, "Footer", 32, 0, 11},     {12, "TOC Title", 91, -1, -1},
      {13, "TOC 1", 19, -1, -1},     {22, "Index 1", 10, 0, 22},    {31, "Index Heading", 33, 0, 31},
      {32, "Footnote Text", 29, 0, 32}, {33, "Endnote Text", 43, 0, 33},
  };
  for (const auto& c : cases) {
    const TStyle& style = sheet.Style(c.index);
    EXPECT_EQ(style.Name, c.name) << c.index;
    EXPECT_EQ(style.DisplayName, c.name) << c.index;
    EXPECT_EQ(style.BuiltInId, c.builtIn) << c.name;
    EXPECT_EQ(style.BaseIndex, c.base) << c.name;
    EXPECT_EQ(style.NextIndex, c.next) << c.name;
    EXPECT_EQ(style.ParFormat[ParValue::Style], c.index) << c.name;
  }
  EXPECT_EQ(sheet.Style(0).CharFormat[CharValue::Font], FontManager().ArialIndex());
  EXPECT_EQ(sheet.Style(0).CharFormat[CharValue::Size], 20);
  // Outline and list levels count from 0, so Heading 3 stores 2.
  EXPECT_EQ(sheet.Style(3).ParFormat[ParValue::OutlineLevel], 2);
  EXPECT_EQ(sheet.Style(3).ParFormat[ParValue::ListLevel], 2);
  EXPECT_EQ(sheet.Style(15).ParFormat[ParValue::LeftIndent], 480);
  EXPECT_EQ(sheet.Style(24).ParFormat[ParValue::LeftIndent], 960);
  EXPECT_EQ(sheet.Style(24).ParFormat[ParValue::FirstIndent], -240);
  const TStyle& tocTitle = sheet.Style(12);
  EXPECT_EQ(tocTitle.CharFormat[CharValue::Size], 24);
  EXPECT_EQ(tocTitle.CharFormat[CharValue::Bold], 1);
  EXPECT_EQ(tocTitle.ParFormat[ParValue::Alignment], 1);
  EXPECT_EQ(tocTitle.ParFormat[ParValue::SpaceBefore], 120);
  EXPECT_EQ(sheet.Style(31).ParFormat[ParValue::SpaceAfter], 72);
}

TEST_F(TStyleManagerTest, BuiltInNamesAreRecognisedInAnyCase) {
  TStyleList sheet(nullptr);
  for (const char* name : {"heading 3", "My Style", "toc title", "HEADER", "Heading 10"}) {
    auto style = sheet.NewStyle();
    style->Name = name;
    sheet.Add(std::move(style));
  }
  StyleManager().IdentifyBuiltInStyles(sheet);
  // Names are rewritten to the standard spelling, and a recognised heading also gains its outline
  // level: heading 3 gives 3 - 1 = 2. Heading 10 lies beyond Heading 9, so matching the start of a
  // name is not enough.
  const struct { const char* name; int32_t id; int32_t outline; } expected[] = {
      {"Heading 3", 3, 2}, {"My Style", -1, UndefValue}, {"TOC Title", 91, UndefValue}, {"Header", 31, UndefValue},
      {"Heading 10", -1, UndefValue},
  };
  for (int32_t i = 0; i < sheet.Count(); ++i) {
    EXPECT_EQ(sheet.Style(i).Name, expected[i].name);
    EXPECT_EQ(sheet.Style(i).DisplayName, expected[i].name);
    EXPECT_EQ(sheet.Style(i).BuiltInId, expected[i].id) << expected[i].name;
    EXPECT_EQ(sheet.Style(i).ParFormat[ParValue::OutlineLevel], expected[i].outline) << expected[i].name;
  }
  // The new name would match Heading 1, so an id still at -1 shows that the flag held the pass
  // back.
  sheet.Style(1).Name = "heading 1";
  StyleManager().SuspendIdentify = true;
  StyleManager().IdentifyBuiltInStyles(sheet);
  EXPECT_EQ(sheet.Style(1).BuiltInId, -1);
  StyleManager().SuspendIdentify = false;
}

TEST_F(TStyleManagerTest, NormalIsAddedOnlyToSheetsWithoutIt) {
  TStyleList empty(nullptr);
  StyleManager().AddNormalStyle(empty);
  ASSERT_EQ(empty.Count(), 1);
  EXPECT_EQ(empty.Style(0).Name, "Normal");
  EXPECT_EQ(empty.Style(0).NextIndex, 0);
  EXPECT_EQ(empty.Style(0).CharFormat[CharValue::Size], 20);

  TStyleList own(nullptr);
  auto body = own.NewStyle();
  body->Name = "Body";
  own.Add(std::move(body));
  auto normal = own.NewStyle();
  // Lower case counts as Normal too, so no second one is added and the size of 28 survives.
  normal->Name = "normal";
  normal->CharFormat[CharValue::Size] = 28;
  own.Add(std::move(normal));
  StyleManager().AddNormalStyle(own);
  ASSERT_EQ(own.Count(), 2);
  EXPECT_EQ(own.Style(1).CharFormat[CharValue::Size], 28);

  TStyleList withoutNormal(nullptr);
  auto other = withoutNormal.NewStyle();
  other->Name = "Body";
  withoutNormal.Add(std::move(other));
  StyleManager().AddNormalStyle(withoutNormal);
  ASSERT_EQ(withoutNormal.Count(), 2);
  // The new style goes to the end, which keeps existing indices valid, and its next index has to
  // follow its real position, 1.
  EXPECT_EQ(withoutNormal.Style(1).Name, "Normal");
  EXPECT_EQ(withoutNormal.Style(1).NextIndex, 1);
}

}  // namespace tessarin
