/*
 * Checks how a menu item becomes the sender of a command: its tag is the action's data, and the
 * popup mark depends on whether its chain of menus ends at a menu bar. A click on a bound item
 * carries both to the command manager.
 */
#include "ui/commands/MenuItemSender.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "ui/commands/CommandFakes.h"

namespace tessarin {

// Nested menus are covered on both sides: First sits two levels below the bar and is no popup
// item, while Paste cells sits in a sub-menu of a context menu and is one.
TEST(MenuItemSenderTest, ItemsOfTheMenuBarAreNoPopupItems) {
  QMenuBar bar;
  QMenu* file = bar.addMenu("File");
  QMenu* recent = file->addMenu("Recent");
  QAction* save = file->addAction("Save");
  save->setData(180);
  QAction* first = recent->addAction("First");
  first->setData(90105);
  QMenu context;
  QAction* copy = context.addAction("Copy");
  copy->setData(3340);
  QMenu* paste = context.addMenu("Paste options");
  QAction* pasteCells = paste->addAction("Paste cells");
  pasteCells->setData(3383);

  const struct {
    QAction* item;
    int32_t tag;
    bool popup;
  } cases[] = {{save, 180, false}, {first, 90105, false}, {copy, 3340, true}, {pasteCells, 3383, true}};
  for (const auto& c : cases) {
    const TCommandSender sender = MenuItemSender(*c.item);
    EXPECT_EQ(sender.Tag, c.tag);
    EXPECT_EQ(sender.InPopupMenu, c.popup) << c.tag;
  }
}

TEST(MenuItemSenderTest, ABoundItemRunsItsCommandWithThePopupMark) {
  test::TFakeHandlers handlers;
  test::TFakeEnabling enabling;
  TCommandManager& manager = CreateCommandManager({&handlers, &enabling, nullptr, nullptr, [] { return 1; }, {}, {}});
  handlers.Manager = &manager;
  QMenu context;
  QAction* copy = context.addAction("Copy");
  copy->setData(3340);
  BindMenuItemToCommands(*copy);
  copy->trigger();
  // The bound item has to look up the manager at the moment of the click. From here on the local
  // reference is dead and must not be used.
  FreeCommandManager();
  copy->trigger();  // no manager: nothing runs
  ASSERT_EQ(handlers.Ran.size(), 1u);
  EXPECT_EQ(handlers.Ran[0].Id, 3340);
  EXPECT_TRUE(handlers.Ran[0].FromPopup);
}

}  // namespace tessarin
