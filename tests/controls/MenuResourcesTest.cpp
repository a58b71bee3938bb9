/*
 * Checks the way from binary menu data through TMenuEntry trees to Qt menus, along with searching
 * by tag and the combined popup. Item, Open and Close build the data in memory, and WriteMenu
 * stores it as a resource file in a scratch folder. Captions flattens one level of a finished menu
 * for comparison. The resource folder is a global setting, so each test gets its own and TearDown
 * resets it.
 */
#include "controls/MenuResources.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "controls/WindowHelpers.h"
#include "foundation/Resources.h"
#include "foundation/ScratchFolders.h"
#include "support/TestPaths.h"

namespace tessarin {

namespace {

// Menu data in the resource format.
std::string Item(const std::string& caption, int32_t command) {
  // An item is a length byte, the caption and the command in four bytes, lowest first: command
  // 1001 is 0x3E9 and is stored as E9 03 00 00. A caption must stay shorter than 254 characters,
  // because 254 and 255 as a first byte open and close a level.
  std::string data(1, char(caption.size()));
  data += caption;
  for (int i = 0; i < 4; ++i) data += char(uint32_t(command) >> (8 * i) & 0xFF);
  return data;
}
// The level opened by this byte belongs to the item just before it.
const std::string Open(1, char(254));
const std::string Close(1, char(255));

std::vector<std::string> Captions(const QMenu& menu) {
  std::vector<std::string> captions;
  for (const QAction* action : menu.actions()) captions.push_back(action->isSeparator() ? "-" : action->text().toStdString());
  return captions;
}

class MenuResourcesTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(Dir.Path() / "_MENU");
    SetResourceFolder(Dir.Path());
  }
  void TearDown() override { SetResourceFolder({}); }
  void WriteMenu(const std::string& name, const std::string& data) {
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the folder is set again and the menu can be read.
    std::ofstream(Dir.Path() / "_MENU" / (name + ".bin"), std::ios::binary) << data;
    SetResourceFolder(Dir.Path());  // forgets what was read
  }

  test::TScratchDir Dir;
};

}  // namespace

TEST_F(MenuResourcesTest, ItemsNestWithSeparatorsAndRunTimeCaptions) {
  const std::string data = Item("&File", 0) + Open + Item("&Open", 1001) + Item("-", 0) + Item("Recent", 0) + Open +
                           Item("?", 1101) + Item("?", 1102) + Close + Close + Item("&Help", 0) + Open + Item("About", 9000) + Close;
  const std::vector<TMenuEntry> menu = ParseMenuData(data);
  const std::vector<TMenuEntry> expected = {
      {"&File", 0, {{"&Open", 1001, {}}, {"-", 0, {}}, {"Recent", 0, {{"?", 1101, {}}, {"?", 1102, {}}}}}},
      {"&Help", 0, {{"About", 9000, {}}}}};
  EXPECT_EQ(menu, expected);

  QMenu qmenu;
  AppendMenuEntries(qmenu, menu);
  EXPECT_EQ(Captions(qmenu), (std::vector<std::string>{"&File", "&Help"}));
  const QMenu* file = qmenu.actions()[0]->menu();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(Captions(*file), (std::vector<std::string>{"&Open", "-", "Recent"}));
  EXPECT_EQ(MenuItemTag(file->actions()[0]), 1001);
  EXPECT_EQ(Captions(*file->actions()[2]->menu()), (std::vector<std::string>{"?", "?"}));
}

// Damaged data never reads past its end nor recurses without bound; what was read before the
// damage stays.
TEST_F(MenuResourcesTest, DamagedDataKeepsWhatWasReadBeforeTheDamage) {
  // The cut item shows how the count comes about: "Two" takes 1 + 3 + 4 = 8 bytes, and with 6 of
  // them only half of its command is left, so it is dropped whole and "One" remains. Sub-items
  // with no item to belong to are skipped, and reading goes on behind them.
  const struct {
    const char* name;
    std::string data;
    size_t topItems;
  } cases[] = {
      {"cut inside a command", Item("One", 1) + Item("Two", 2).substr(0, 6), 1},
      {"sub-items before any item", Open + Item("Lost", 5) + Close + Item("Kept", 6), 1},
      {"a closing byte at the top ends the menu", Item("One", 1) + Close + Item("Two", 2), 1},
      {"an unclosed level", Item("One", 1) + Open + Item("Sub", 2), 1},
      {"nesting far too deep", Item("One", 1) + std::string(100000, char(254)) + Item("Deep", 3), 1},
      {"empty", "", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseMenuData(c.data).size(), c.topItems) << c.name;

  std::string deep = Item("L0", 0);
  // The data goes three levels deeper than allowed. The loop below follows the first sub-item
  // until there is none, and must stop after exactly MaxMenuDepth steps.
  for (int i = 1; i <= MaxMenuDepth + 3; ++i) deep += Open + Item("L" + std::to_string(i), i);
  const std::vector<TMenuEntry> menu = ParseMenuData(deep);
  int32_t depth = 0;
  for (const TMenuEntry* entry = &menu[0]; !entry->Items.empty(); entry = &entry->Items[0]) ++depth;
  EXPECT_EQ(depth, MaxMenuDepth);
}

// The paste-options and cell-alignment items share their sub-menu resources; sub-items of their
// own in the data give way to them.
TEST_F(MenuResourcesTest, SharedSubmenusReplaceTheItemsOwnSubItems) {
  // Command 3370 draws its sub-items from PASTEOPTIONS and 16119 from CELLALIGN. The captions "x"
  // and "y" and the sub-item 77 are there to be replaced. The third entry of the first resource is
  // 3370 again, which would recurse without end if it were followed.
  WriteMenu("PASTEOPTIONS", Item("Keep formatting", 3371) + Item("Text only", 3372) + Item("Again", 3370));
  WriteMenu("CELLALIGN", Item("Top", 16120));
  const std::vector<TMenuEntry> menu =
      ParseMenuData(Item("&Paste", 3360) + Item("x", 3370) + Open + Item("Own", 77) + Close + Item("y", 16119));
  ASSERT_EQ(menu.size(), 3u);
  EXPECT_EQ(menu[1].Caption, "Pa&ste Options");
  ASSERT_EQ(menu[1].Items.size(), 3u);
  EXPECT_EQ(menu[1].Items[0], (TMenuEntry{"Keep formatting", 3371, {}}));
  // The shared resource naming itself again is not followed a second time.
  EXPECT_TRUE(menu[1].Items[2].Items.empty());
  EXPECT_EQ(menu[2].Caption, "Cell Alignment");
  EXPECT_EQ(menu[2].Items, (std::vector<TMenuEntry>{{"Top", 16120, {}}}));
}

TEST_F(MenuResourcesTest, FindingByTagGoesDeepestAndLastFirst) {
  // Tag 7 is on a top item, on a sub-item of a later item, and on its own sub-item.
  QMenu menu;
  // Item A carries tag 7 and comes first, yet B1 is found, because the search starts with the last
  // item and looks into sub-menus. Tag 9 has a sub-menu without a match, so the item itself is
  // returned.
  AppendMenuEntries(menu, ParseMenuData(Item("A", 7) + Item("B", 0) + Open + Item("B1", 7) + Item("B2", 8) + Close +
                                        Item("C", 9) + Open + Item("C1", 10) + Close));
  const QAction* found = FindMenuItemByTag(menu, 7);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->text(), "B1");
  EXPECT_EQ(FindMenuItemByTag(menu, 10)->text(), "C1");
  EXPECT_EQ(FindMenuItemByTag(menu, 9)->text(), "C");
  EXPECT_EQ(FindMenuItemByTag(menu, 99), nullptr);
}

TEST_F(MenuResourcesTest, ShippedResourcesAndMissingOnes) {
  SetResourceFolder(test::CompiledResourceDir());
  EXPECT_EQ(ParseMenuResource("HSCRLBAR"), (std::vector<TMenuEntry>{{"&Hide", 6080, {}}}));
  QMenu menu;
  // A missing resource leaves the menu empty and is no error.
  LoadMenuResource(menu, "NOSUCHMENU");
  EXPECT_TRUE(menu.actions().isEmpty());
  QAction* item = menu.addAction("Bars");
  LoadSubmenuFromResource(*item, "HSCRLBAR");
  // Loading twice into the same item appends to its sub-menu and does not replace it, hence
  // "&Hide" appears twice.
  LoadSubmenuFromResource(*item, "HSCRLBAR");
  ASSERT_NE(item->menu(), nullptr);
  EXPECT_EQ(Captions(*item->menu()), (std::vector<std::string>{"&Hide", "&Hide"}));
}

TEST_F(MenuResourcesTest, ACombinedPopupJoinsMenusWithSeparators) {
  QMenu a;
  AppendMenuEntries(a, ParseMenuData(Item("A1", 1) + Item("A2", 2)));
  QMenu b;
  AppendMenuEntries(b, ParseMenuData(Item("B1", 3) + Item("B", 0) + Open + Item("Bsub", 4) + Close));
  int prepared = 0;
  // The sources are never shown themselves, so aboutToShow has to be raised for them; a menu that
  // fills itself in that signal would otherwise be copied in an old state.
  QObject::connect(&b, &QMenu::aboutToShow, [&prepared] { ++prepared; });
  // Null menus are skipped and leave no separator behind: with five places and two menus there is
  // just one, between A2 and B1.
  QMenu& combined = ShowCombinedPopupMenu(0, 0, {&a, nullptr, &b, nullptr, nullptr}, false);
  EXPECT_EQ(Captions(combined), (std::vector<std::string>{"A1", "A2", "-", "B1", "B"}));
  EXPECT_EQ(prepared, 1);
  EXPECT_EQ(MenuItemTag(combined.actions()[3]), 3);
  ASSERT_NE(combined.actions()[4]->menu(), nullptr);
  EXPECT_EQ(MenuItemTag(combined.actions()[4]->menu()->actions()[0]), 4);
  // The copy does what the original does.
  int triggered = 0;
  // This connection is made after the copy, so the copied item must pass its trigger on to the
  // original; handlers copied earlier would miss it.
  QObject::connect(a.actions()[1], &QAction::triggered, [&triggered] { ++triggered; });
  combined.actions()[1]->trigger();
  EXPECT_EQ(triggered, 1);
  EXPECT_EQ(CombinedPopupMenu(), &combined);
}

// The main form deletes the combined popup with itself; the program's end must not delete it again.
TEST_F(MenuResourcesTest, ACombinedPopupGoesWithTheMainForm) {
  QMenu a;
  AppendMenuEntries(a, ParseMenuData(Item("A1", 1)));
  // The form is made with new because its deletion is what the test is about. It is deleted while
  // still registered as the main form, and the global pointer is cleared right afterwards.
  auto* form = new QWidget;
  SetMainForm(form);
  ShowCombinedPopupMenu(0, 0, {&a}, false);
  ASSERT_NE(CombinedPopupMenu(), nullptr);
  delete form;
  SetMainForm(nullptr);
  EXPECT_EQ(CombinedPopupMenu(), nullptr);
}

}  // namespace tessarin
