/*
 * Checks the lists and the shown text of the zoom, style, font size and outline level boxes. Lists
 * are pairs of shown text and stored value; the update functions fill a box and then show the
 * value of the document's current format. A Format Brush, when passed, takes the place of the
 * document's format. Mixed values (UndefValue) and a missing document leave the text empty, but
 * whether the list survives differs from box to box.
 */
#include "ui/toolbars/BarCombo.h"

#include <gtest/gtest.h>

#include "document/model/TDoc.h"
#include "foundation/UndefValue.h"
#include "foundation/TStyle.h"
#include "support/DocBuilder.h"
#include "support/OptionsFixture.h"
#include "ui/commands/CommandServices.h"
#include "ui/toolbars/BarMetrics.h"

namespace tessarin {
namespace {

TEST(BarComboItemsTest, ZoomChoicesFollowTheViewMode) {
  const struct {
    int32_t mode;
    size_t count;
    QString last;
  } cases[] = {{0, 13, "Two Pages"}, {1, 10, "Text Width"}, {2, 9, "10%"}};
  for (const auto& c : cases) {
    const TComboItems items = ZoomBoxItems(c.mode);
    ASSERT_EQ(items.size(), c.count) << c.mode;
    EXPECT_EQ(items.front(), (std::pair<QString, int32_t>{"500%", 500})) << c.mode;
    EXPECT_EQ(items.back().first, c.last) << c.mode;
  }
  // The closing entry carries 131072 instead of a percentage, far above the 500 of the largest
  // zoom.
  EXPECT_EQ(ZoomBoxItems(1).back().second, 2 * 65536);
}

TEST(BarComboItemsTest, OutlineLevelsAndFontSizes) {
  const TComboItems levels = OutlineLevelItems();
  ASSERT_EQ(levels.size(), 10u);
  // Body text comes first in the list but has the highest value, 9, while Level 1 to Level 9 hold
  // 0 to 8. A row index therefore cannot serve as the level.
  EXPECT_EQ(levels[0], (std::pair<QString, int32_t>{"Body text", 9}));
  EXPECT_EQ(levels[9], (std::pair<QString, int32_t>{"Level 9", 8}));
  // Sizes are stored in half points, so 21 shows as 10.5.
  EXPECT_EQ(FontSizeItems({16, 21, 144}),
            (TComboItems{{"8", 16}, {"10.5", 21}, {"72", 144}}));
}

class BarComboTest : public test::TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    Doc = Builder.Build("Hello\n");
    // The order of adding fixes the indexes the tests use: Normal 0, Heading 1 1, Block Text 2. It
    // is deliberately not alphabetical, so sorting shows.
    for (const char* name : {"Normal", "Heading 1", "Block Text"}) {
      std::unique_ptr<TStyle> style = Doc->Styles().NewStyle();
      style->Name = name;
      style->DisplayName = name;
      Doc->Styles().Add(std::move(style));
    }
  }
  void TearDown() override {
    // The document goes first, while the options set up by the base fixture still exist.
    Doc.reset();
    TOptionsFixture::TearDown();
  }
  test::TDocBuilder Builder;
  std::unique_ptr<TDoc> Doc;
};

TEST_F(BarComboTest, ZoomBoxShowsTheDocumentsZoomAndKeepsItsItemsWithoutOne) {
  TCommandBarComboBox box;
  box.setEditable(true);
  Doc->View().InitViewMode(1);
  UpdateZoomBox(box, Doc.get());
  EXPECT_EQ(box.count(), 10);
  EXPECT_EQ(box.currentText(), "100%");
  // Without a document just the text is cleared; the ten choices stay. The style box, by contrast,
  // is emptied.
  UpdateZoomBox(box, nullptr);
  EXPECT_EQ(box.count(), 10);
  EXPECT_EQ(box.currentText(), "");
}

TEST_F(BarComboTest, StyleBoxListsTheSortedStylesAndShowsTheSelectionsStyle) {
  TCommandBarComboBox box;
  box.setEditable(true);
  Doc->CurParFormat()[ParValue::Style] = 0;
  UpdateStyleBox(box, Doc.get(), nullptr);
  ASSERT_EQ(box.count(), 3);
  EXPECT_EQ(box.itemText(0), "Block Text");
  // Sorting moves the rows, so the item data keeps the style's index in the document: row 0 is
  // Block Text with index 2.
  EXPECT_EQ(box.itemData(0).toInt(), 2);
  EXPECT_EQ(box.itemText(2), "Normal");
  const QString normal = "Normal";
  EXPECT_EQ(box.currentText(), normal);
  EXPECT_EQ(box.itemData(box.findText(normal)).toInt(), 0);

  Doc->CurParFormat()[ParValue::Style] = UndefValue;
  UpdateStyleBox(box, Doc.get(), nullptr);
  EXPECT_EQ(box.currentText(), "") << "mixed styles";

  // The Format Brush shows the style it picked up when the document has it.
  TBrushFormat brush;
  // The document's own style is still mixed at this point, so the text can come only from the
  // brush.
  brush.StyleName = Doc->Styles().Style(0).Name;
  EXPECT_EQ(StyleBoxText(Doc.get(), &brush), normal);
  brush.StyleName = "No such style";
  EXPECT_EQ(StyleBoxText(Doc.get(), &brush), "");

  UpdateStyleBox(box, nullptr, nullptr);
  EXPECT_EQ(box.count(), 0);
}

TEST_F(BarComboTest, StyleNamesWithAccentsShowAsTheirLetters) {
  // Names are kept as files carry them, one code-page byte a letter.
  const std::string stored = "\xDC" "berschrift \xE9";
  Doc->Styles().Style(2).Name = Doc->Styles().Style(2).DisplayName = stored;
  Doc->CurParFormat()[ParValue::Style] = 2;
  TCommandBarComboBox box;
  box.setEditable(true);
  UpdateStyleBox(box, Doc.get(), nullptr);
  const QString shown = QStringLiteral("Überschrift é");
  EXPECT_GE(box.findText(shown), 0);
  EXPECT_EQ(box.currentText(), shown);
  TBrushFormat brush;
  brush.StyleName = stored;
  EXPECT_EQ(StyleBoxText(Doc.get(), &brush), shown);
}

TEST_F(BarComboTest, SizeAndOutlineLevelFollowTheSelectionUnlessMixed) {
  Doc->CurCharFormat()[CharValue::Size] = 21;
  EXPECT_EQ(FontSizeBoxText(Doc.get(), nullptr), "10.5");
  Doc->CurCharFormat()[CharValue::Size] = UndefValue;
  EXPECT_EQ(FontSizeBoxText(Doc.get(), nullptr), "");
  TBrushFormat brush;
  brush.CharFormat[CharValue::Size] = 24;
  EXPECT_EQ(FontSizeBoxText(Doc.get(), &brush), "12");
  EXPECT_EQ(FontSizeBoxText(nullptr, nullptr), "");

  TCommandBarComboBox box;
  // FillForCommand chooses the items by Tag, so Tag has to be set first.
  box.Tag = BarCombo::OutlineLevel;
  box.FillForCommand();
  Doc->CurParFormat()[ParValue::OutlineLevel] = 2;
  UpdateOutlineLevelBox(box, Doc.get());
  EXPECT_EQ(box.currentText(), "Level 3");
  Doc->CurParFormat()[ParValue::OutlineLevel] = UndefValue;
  UpdateOutlineLevelBox(box, Doc.get());
  EXPECT_EQ(box.currentIndex(), -1);
}

}  // namespace
}  // namespace tessarin
