/*
 * Checks column formatting on two levels: the plain functions that derive widths and spacing from
 * a TColumnSettings, and the TColumnEditForm dialog built on such settings. Both work on the same
 * page and the same equal-column settings, so expected values can be worked out by hand in twips,
 * 1440 to the inch. The dialog tests drive widgets directly and read the result back through
 * Columns(), mostly without showing the form. Their fixture sets inches and fixed system colours
 * before a form is built, and undoes the colours afterwards.
 */
#include "ui/dialogs/format/ColumnEditForm.h"

#include <QApplication>
#include <QMouseEvent>
#include <QToolButton>

#include <gtest/gtest.h>

#include "document/model/TDoc.h"
#include "foundation/TColorManager.h"
#include "foundation/UndefValue.h"
#include "foundation/TOptions.h"
#include "support/DocBuilder.h"
#include "support/OptionsFixture.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/dialogs/format/ColumnFormatRules.h"

namespace tessarin::test {
namespace {

TPageParams Page() {
  TPageParams p;
  SetDefaultPageParams(p);
  p.TextWidth = 9360;
  return p;
}

// Sets no individual widths; with EqualWidth on, they follow from count, spacing and page.
TColumnSettings Equal(int32_t count) {
  TColumnSettings c;
  c.ColumnCount = count;
  c.EqualWidth = 1;
  c.Spacing = 720;
  return c;
}

TEST(ColumnFormatRulesTest, PresetsExpansionAndSpacing) {
  UpdateColumnPresets(Page());
  const TColumnSettings& left = ColumnPresets()[ColumnPreset::Left];
  // One gap leaves 9360 - 720 = 8640 to share: a third is 2880 for the narrow column, two thirds
  // 5760 for the wide one.
  EXPECT_EQ(left.Columns[0].Width, (9360 - 720) / 3);
  EXPECT_EQ(left.Columns[1].Width, 2 * (9360 - 720) / 3);
  EXPECT_EQ(ColumnPresets()[ColumnPreset::Right].Columns[0].Width, 2 * (9360 - 720) / 3);
  EXPECT_TRUE(SameColumnFormat(Equal(2), ColumnPresets()[ColumnPreset::Two]));
  EXPECT_FALSE(SameColumnFormat(Equal(3), ColumnPresets()[ColumnPreset::Two]));

  // From 2 to 4 individual columns: four equal widths that stay editable one by one.
  TColumnSettings c = Equal(2);
  c.EqualWidth = 0;
  ExpandColumnWidths(c, Page());
  SetColumnCount(c, 4, Page());
  EXPECT_EQ(c.ColumnCount, 4);
  EXPECT_EQ(c.EqualWidth, 0);
  EXPECT_EQ(c.Columns[0].Width, c.Columns[3].Width);
  // Four columns have three gaps: (9360 - 2160) / 4 = 1800.
  EXPECT_EQ(c.Columns[0].Width, (9360 - 3 * 720) / 4);
  c.Columns[1].Width = 1000;
  // Reducing the count must keep widths already edited, whereas raising it above shared the text
  // width out anew.
  SetColumnCount(c, 3, Page());
  EXPECT_EQ(c.Columns[1].Width, 1000);

  TColumnSettings equal = Equal(3);
  // The spacing takes what the widths leave: (9360 - 3 * 3000) / 2 = 180. At 4000 the columns need
  // 12000, more than the page has, so the spacing stops at 0 instead of going negative.
  SetEqualColumnWidth(equal, 3000, 9360);
  EXPECT_EQ(equal.Spacing, 180);
  SetEqualColumnWidth(equal, 4000, 9360);
  EXPECT_EQ(equal.Spacing, 0);
}

class TWindowColors final : public ISystemColors {
public:
  int32_t SysColor(int32_t index) const override { return index == 8 ? 0 : 0xFFFFFF; }
};

// The preview draws its page in the print palette of the colour manager.
class ColumnEditFormTest : public TOptionsFixture {
protected:
  void SetUp() override {
    TOptionsFixture::SetUp();
    Options().General.Measurements = 1;  // inches
    SetSystemColors(&FColors);
    // A manager that already exists is used as it is; FMadeColors makes TearDown free only one
    // created here.
    if (!ColorManagerExists()) {
      CreateColorManager();
      FMadeColors = true;
    }
  }
  void TearDown() override {
    if (FMadeColors) FreeColorManager();
    // The registered pointer leads into this fixture, so it must be cleared before the fixture is
    // destroyed.
    SetSystemColors(nullptr);
    TOptionsFixture::TearDown();
  }
  TWindowColors FColors;
  bool FMadeColors = false;
};

TEST_F(ColumnEditFormTest, OneColumnHidesTheRowsExtrasAndPresetsKeepTheLine) {
  TColumnSettings one = Equal(1);
  // A line between columns means nothing for one column, but it is set so that the preset chosen
  // below can be seen to keep it.
  one.LineBetween = 1;
  TColumnEditForm form(nullptr, one, Page());
  EXPECT_EQ(form.windowTitle(), "Columns");
  EXPECT_TRUE(form.ColSpacingLbl->isHidden());
  EXPECT_TRUE(form.LineBetweenChkBx->isHidden());
  EXPECT_TRUE(form.EqualWidthChkBx->isHidden());
  EXPECT_FALSE(form.WidthEdts[0]->isEnabled());
  EXPECT_EQ(form.WidthEdts[0]->text(), "6.5\"");
  EXPECT_TRUE(form.PresetBtns[0]->isChecked());
  form.PresetClick(ColumnPreset::Three);
  EXPECT_EQ(form.Columns().ColumnCount, 3);
  EXPECT_EQ(form.Columns().LineBetween, 1);
  EXPECT_TRUE(form.PresetBtns[2]->isChecked());
  EXPECT_FALSE(form.PresetBtns[0]->isChecked());
  // With equal columns only the first row can be edited; its width sets the spacing.
  EXPECT_TRUE(form.WidthEdts[0]->isEnabled());
  EXPECT_FALSE(form.WidthEdts[1]->isEnabled());
  // A bare number is read in inches: 2 is 2880 twips, leaving (9360 - 8640) / 2 = 360 for each
  // gap. 4 inches would overfill the page, hence 0.
  form.WidthEdts[0]->setText("2");
  EXPECT_EQ(form.Columns().Spacing, (9360 - 3 * 2880) / 2);
  form.WidthEdts[0]->setText("4");
  EXPECT_EQ(form.Columns().Spacing, 0);
}

TEST_F(ColumnEditFormTest, ADoubleClickOnAPresetTakesItAndClosesAsOk) {
  TColumnEditForm form(nullptr, Equal(1), Page());
  QToolButton* three = form.PresetBtns[2];
  const QPointF at(three->rect().center());
  // No single click comes first, so the double click alone has to select the preset as well as
  // close the form.
  QMouseEvent press(QEvent::MouseButtonDblClick, at, three->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(three, &press);
  EXPECT_EQ(form.Columns().ColumnCount, 3);
  EXPECT_EQ(form.ModalResult(), 1);
}

TEST_F(ColumnEditFormTest, SixIndividualColumnsScrollAndMixedSectionsShowNothing) {
  TColumnEditForm form(nullptr, Equal(2), Page());
  form.ColCountUpDnEdt->setText("6");
  EXPECT_EQ(form.Columns().ColumnCount, 6);
  EXPECT_TRUE(form.ScrlBar->isHidden() == false);
  EXPECT_FALSE(form.ScrlBar->isEnabled());  // equal columns always start at column 1
  form.EqualWidthChkBx->click();
  EXPECT_EQ(form.Columns().EqualWidth, 0);
  EXPECT_TRUE(form.ScrlBar->isEnabled());
  // Rows show columns from the scroll position on: at 3, row 0 is column 4 and row 2 is column 6,
  // the last. An edit in row 1 therefore lands in Columns[4].
  form.ScrlBar->setValue(3);
  EXPECT_EQ(form.FirstShown(), 3);
  EXPECT_EQ(form.ColLbls[0]->text(), "4");
  EXPECT_TRUE(form.SpacingEdts[2]->parentWidget()->isHidden());  // the last column has no spacing
  form.WidthEdts[1]->setText("1");
  EXPECT_EQ(form.Columns().Columns[4].Width, 1440);

  TColumnSettings mixed = Equal(2);
  // UndefValue stands for a value that differs between sections. It must come back from Columns()
  // unchanged, not as some definite count.
  mixed.ColumnCount = UndefValue;
  mixed.EqualWidth = UndefValue;
  mixed.LineBetween = UndefValue;
  TColumnEditForm other(nullptr, mixed, Page());
  EXPECT_TRUE(other.ColCountUpDnEdt->text().isEmpty());
  EXPECT_TRUE(other.ColNoLbl->isHidden());
  EXPECT_TRUE(other.WidthEdts[0]->parentWidget()->isHidden());
  EXPECT_EQ(other.LineBetweenChkBx->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(other.EqualWidthChkBx->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(other.Columns().ColumnCount, UndefValue);
}

// Opened from the Sections page for its section the dialog offers that section alone; a count
// out of range is reported as it is typed; the preview follows the columns.
TEST_F(ColumnEditFormTest, OneSectionScopeImmediateCountMessageAndPreview) {
  TDocBuilder builder;
  std::unique_ptr<TDoc> doc = builder.Build("One{sect a}Two\n");
  // The flag is static, so it is reset right after construction to keep it from reaching later
  // forms. The form keeps its single scope after the reset.
  TColumnEditForm::OneSection() = true;
  TColumnEditForm form(doc.get(), Equal(1), Page());
  TColumnEditForm::OneSection() = false;
  ASSERT_EQ(form.ApplyToCmbBx->count(), 1);
  EXPECT_EQ(form.ApplyToCmbBx->currentText(), "This section");
  EXPECT_EQ(form.Scope(), ApplyToScope::ThisSection);
  EXPECT_FALSE(form.ApplyToCmbBx->isEnabled());

  form.show();
  // Taken before the count changes, as the baseline for the comparison below.
  const QImage single = form.PreviewImg->pixmap().toImage();
  ASSERT_FALSE(single.isNull());
  TypeOver(*form.ColCountUpDnEdt, QStringLiteral("3"));
  EXPECT_EQ(form.Columns().ColumnCount, 3);
  EXPECT_NE(form.PreviewImg->pixmap().toImage(), single) << "three columns drawn on the page";
  // The rejected 0 must leave the last valid count, 3, in the settings.
  const std::u16string message = MessageDuring([&] { TypeOver(*form.ColCountUpDnEdt, QStringLiteral("0")); });
  EXPECT_FALSE(message.empty()) << "told while typing, not only at OK";
  EXPECT_EQ(form.Columns().ColumnCount, 3);
  TypeOver(*form.ColCountUpDnEdt, QStringLiteral("2"));
  SaveScreenshot(form, QStringLiteral("ColumnsDialog"));
}

}  // namespace
}  // namespace tessarin::test
