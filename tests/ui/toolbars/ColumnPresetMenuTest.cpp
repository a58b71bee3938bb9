/*
 * Checks that the column preset menu is filled with eight pictured entries and that triggering one
 * sets the columns of the document's section.
 */
#include "ui/toolbars/ColumnPresetMenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "document/model/TDoc.h"
#include "foundation/TColorManager.h"
#include "support/DocBuilder.h"
#include "support/OptionsFixture.h"
#include "ui/dialogs/format/ColumnFormatRules.h"
#include "ui/toolbars/PictureMenuItems.h"

namespace tessarin::test {
namespace {

class TWhiteColors final : public ISystemColors {
public:
  // A fixed answer for each index, so the colours do not depend on the machine running the test.
  int32_t SysColor(int32_t index) const override { return index == 8 ? 0 : 0xFFFFFF; }
};

// The miniatures take the print palette's colours.
class ColumnPresetMenuTest : public TOptionsFixture {
protected:
  // The system colours are set before a colour manager is created. A manager that already exists
  // is used as it is, and FMadeColors records whether this fixture owns the one in use.
  ColumnPresetMenuTest() {
    SetSystemColors(&FColors);
    if (!ColorManagerExists()) {
      CreateColorManager();
      FMadeColors = true;
    }
  }
  ~ColumnPresetMenuTest() override {
    // Frees the manager only if the constructor made it, then clears the global pointer, because
    // FColors dies with the fixture.
    if (FMadeColors) FreeColorManager();
    SetSystemColors(nullptr);
  }
  TWhiteColors FColors;
  bool FMadeColors = false;
};

TEST_F(ColumnPresetMenuTest, ListsEightPresetPagesAndAClickSetsTheColumns) {
  TDocBuilder builder;
  auto doc = builder.Build("First paragraph\nSecond paragraph\n");
  QMenu menu;
  FillColumnPresetMenu(menu, doc.get());
  std::vector<QString> captions;
  for (const QAction* item : menu.actions()) {
    captions.push_back(item->text());
    EXPECT_FALSE(item->icon().isNull()) << item->text().toStdString() << " shows its page";
  }
  EXPECT_EQ(captions, (std::vector<QString>{"1 column", "2 columns", "3 columns", "4 columns", "5 columns",
                                            "6 columns", "Left", "Right"}));
  EXPECT_TRUE(UsesPictureItems(menu));

  // The first six entries stand in order of their column count, so index 2 gives three columns and
  // index 0 gives one.
  menu.actions().at(2)->trigger();
  EXPECT_EQ(doc->GetSectionFormat().ColumnCount, 3);
  menu.actions().at(0)->trigger();
  EXPECT_EQ(doc->GetSectionFormat().ColumnCount, 1);

  // The unequal presets keep their own widths.
  menu.actions().at(6)->trigger();
  const TColumnSettings columns = doc->GetSectionFormat();
  // EqualWidth at 0 makes the separate widths count, and Left makes the first column the narrower.
  EXPECT_EQ(columns.ColumnCount, 2);
  EXPECT_EQ(columns.EqualWidth, 0);
  EXPECT_LT(columns.Columns[0].Width, columns.Columns[1].Width);

  // Refilled on every opening; nothing without a document.
  FillColumnPresetMenu(menu, doc.get());
  // Filling replaces the old entries; appending would give 16.
  EXPECT_EQ(menu.actions().size(), 8);
  FillColumnPresetMenu(menu, nullptr);
  EXPECT_TRUE(menu.actions().isEmpty());
}

}  // namespace
}  // namespace tessarin::test
